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

colog_options read_colog_options();
bh_import_options read_bh_import_options();
fugro_lithology_options read_fugro_lithology_options();
fugro_pdata_options read_fugro_pdata_options();
ihs_options read_ihs_options();
