#pragma once
// The options of the exchange folder's file imports, read in one pass
// when the command starts (read_..._options) and handed to the import,
// which reads no setting itself.
#include <cstdint>
#include <string>

// PDATA_COLOG (section COLOG_IMPORT).
struct colog_options {
    std::string input_file;
    int32_t header_lines = 0;
    double missing_value = 0;  // stored for a value below -9999
};

// FUGRO2LITH.
struct fugro_lithology_options {
    std::string file;
};

// One value of a Fugro record stored as P-Data: whether it is, and the
// P-Data type it goes to.
struct fugro_track_option {
    bool included = false;
    int32_t type_id = 0;
};

// FUGRO2PDATA: the file and its four values in record order (cone tip,
// sleeve, friction ratio, pore pressure).
struct fugro_pdata_options {
    std::string file;
    fugro_track_option tracks[4];
};

// IHS_2_BM, with the replace mode of the exchange imports.
struct ihs_options {
    std::string file;
    bool clean_strat = false;
    int32_t replace_mode = 0;
};

// BH_2_BM: the folder of the borehole files, what becomes of negative
// values, the type tables loaded first and whether the folder's older
// project file gives the project dimensions.
struct bh_import_options {
    std::string folder;
    int32_t negative_behavior = 0;  // 0 keep, 1 discard, 2 replace
    double negative_replacement = 0;
    std::string strat_table, lith_table;
    bool dimensions = false;
};

// Which blocks a command-file run of the exchange imports takes in
// (BM_EXCHANGE INCLUDE_*), one switch per block.
struct exchange_block_choice {
    bool dimensions = false;
    bool lith_types = false;
    bool strat_types = false;
    bool hydro_strat_types = false;
    bool well_const_types = false;
    bool interval_types = false;
    bool point_types = false;
    bool locations = false;
    bool orientations = false;
    bool lithology = false;
    bool stratigraphy = false;
    bool hydro_stratigraphy = false;
    bool intervals = false;
    bool points = false;
    bool fractures = false;
    bool aquifers = false;
    bool symbols = false;
    bool patterns = false;
    bool bitmaps = false;
    bool vectors = false;
    bool well_construction = false;
    bool comments = false;
};

// TEXT_2_BM, XLS_2_BM and PEN_IMPORT: what becomes of boreholes the
// project has already, whether a block's first row holds the column
// titles, the depth multiplier, the root of a multi-file set's names,
// what becomes of negative Interval and Point values, and which blocks
// a command-file run imports.
struct exchange_import_options {
    int32_t replace_mode = 1;  // 1 keep, 2 replace, 3 ask, 4 a numbered name
    bool column_titles = true;
    bool multiply_depths = false;
    double depth_multiplier = 1;
    std::string root_name;
    int32_t negative_behavior = 0;  // 0 keep, 1 discard, 2 replace
    double negative_replacement = 0;
    exchange_block_choice blocks;
};

// Each switch: its key (section BM_EXCHANGE), the data type (block) it
// lets in, and its member.
struct exchange_block_switch {
    const char* key;
    const char* data_type;
    bool exchange_block_choice::*on;
};
extern const exchange_block_switch exchange_block_switches[22];

// BM_2_TEXT and BM_2_XLS: whether a block's first row holds the column
// titles, whether the one file written is opened afterwards, and the
// blocks written.
struct exchange_export_options {
    bool column_titles = true;
    bool edit_file = false;
    exchange_block_choice blocks;
};

// LAS_BULK_IMP (section LAS_BIMPORT): the folder of the LAS files, the
// requested curves (one text; a command file parts several by
// semicolons), whether a file finds its borehole by the well name (else
// by the API number) and whether a borehole that is not there is added.
struct las_bulk_options {
    std::string folder;
    std::string curves;
    bool link_name = true;
    bool add_wells = false;
};

// One optional value of a Tobin WCS record: kept (else neither stored
// nor commented), and given a Location column when kept.
struct tobin_value_option {
    bool kept = true;
    bool column = true;
};

// TOBIN2DB: the file, which parts make up a well's name after its API
// number, and for each optional value (in the order of
// tobin_optional_names) whether it is kept and given a column.
struct tobin_options {
    std::string input_file;
    bool name_lease = true;
    bool name_well_number = false;
    bool name_operator = false;
    tobin_value_option values[15];
};
// The display names of the optional values; the settings key of one is
// its name in upper case with blanks as "_", and that key + "_INCLUDE".
extern const char* const tobin_optional_names[15];

// OV99_2_BM: the datasheet file the choice of the file starts from.
struct ov99_options {
    std::string datasheet_file;
};

colog_options read_colog_options();
exchange_export_options read_exchange_export_options();
exchange_import_options read_exchange_import_options();
bh_import_options read_bh_import_options();
fugro_lithology_options read_fugro_lithology_options();
fugro_pdata_options read_fugro_pdata_options();
ihs_options read_ihs_options();
las_bulk_options read_las_bulk_options();
tobin_options read_tobin_options();
ov99_options read_ov99_options();
