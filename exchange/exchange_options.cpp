/*
 * Turns stored settings into the plain option structs that the imports and exports are handed.
 * Constant tables tie a section and key to a struct member, and each reader applies its tables to
 * a fresh struct and returns it by value. The same tables feed one registration that declares
 * their keys, so a key added to a table is both read and declared. Two tables are generated at run
 * time, from the block switches and from the Tobin display names. Reading changes no settings,
 * except that the exchange import's reader may first write missing block switches.
 */
#include "exchange/exchange_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"

// Each row's key is read into the member beside it, so a row with the wrong member would compile
// and quietly switch another block. Import and export read the same keys, which means one stored
// value, such as INCLUDE_LITHOLOGY, governs both directions.
const exchange_block_switch exchange_block_switches[22] = {
    {"INCLUDE_PROJECT_DIMENSIONS", "Dimensions", &exchange_block_choice::dimensions},
    {"INCLUDE_LITHOLOGY_TABLE", "Lith Type", &exchange_block_choice::lith_types},
    {"INCLUDE_STRAT_UNITS", "Strat Type", &exchange_block_choice::strat_types},
    {"INCLUDE_HYDROSTRAT_UNITS", "HydroStrat Type", &exchange_block_choice::hydro_strat_types},
    {"INCLUDE_WELLCONST_UNITS", "Well Const Type", &exchange_block_choice::well_const_types},
    {"INCLUDE_IDAT_TITLES", "Interval Type", &exchange_block_choice::interval_types},
    {"INCLUDE_PDAT_TITLES", "Point Type", &exchange_block_choice::point_types},
    {"INCLUDE_LOCATIONS", "Location", &exchange_block_choice::locations},
    {"INCLUDE_ORIENTATIONS", "Orientation", &exchange_block_choice::orientations},
    {"INCLUDE_LITHOLOGY", "Lithology", &exchange_block_choice::lithology},
    {"INCLUDE_STRATIGRAPHY", "Stratigraphy", &exchange_block_choice::stratigraphy},
    {"INCLUDE_HYDROSTRATIGRAPHY", "HydroStratigraphy", &exchange_block_choice::hydro_stratigraphy},
    {"INCLUDE_IDAT", "Interval", &exchange_block_choice::intervals},
    {"INCLUDE_PDAT", "Point", &exchange_block_choice::points},
    {"INCLUDE_FRACTURES", "Fracture", &exchange_block_choice::fractures},
    {"INCLUDE_AQUIFERS", "Aquifer", &exchange_block_choice::aquifers},
    {"INCLUDE_SYMBOLS", "Symbol", &exchange_block_choice::symbols},
    {"INCLUDE_PATTERNS", "Pattern", &exchange_block_choice::patterns},
    {"INCLUDE_BITMAPS", "Bitmap", &exchange_block_choice::bitmaps},
    {"INCLUDE_VECTORS", "Vector", &exchange_block_choice::vectors},
    {"INCLUDE_WELL_CONSTRUCTION", "Well Construction", &exchange_block_choice::well_construction},
    {"INCLUDE_COMMENTS", "Comments", &exchange_block_choice::comments},
};

// The position in this list is also the index into tobin_options::values, and the text is the
// source of the settings keys. Reordering it moves values to other members, and rewording a name
// changes the keys under which existing settings are found. The length must stay in step with
// values[15] and with the loops to 15 below.
const char* const tobin_optional_names[15] = {
    "API Number", "Completion Date", "County",   "Data Source", "Field",  "Generation", "Last Update", "Lease",
    "Metadata",   "Location Type",   "Operator", "Status",      "State",  "Tobin Grid", "Well Number",
};

namespace {

// The member's type decides what a row reads: here a string, an int32_t and a double go through
// one table type, with no type written in the row.
constexpr option_field<colog_options> colog_fields[] = {
    {"COLOG_IMPORT", "INPUT_FILE", &colog_options::input_file},
    {"COLOG_IMPORT", "HEADER_LINES", &colog_options::header_lines},
    {"COLOG_IMPORT", "MISSING_VALUE", &colog_options::missing_value},
};

constexpr option_field<fugro_lithology_options> fugro_lithology_fields[] = {
    {"FUGRO2LITH", "FILE_NAME", &fugro_lithology_options::file},
};

// Holds just the file; the four track values are nested structs with their own tables, because a
// row's member pointer reaches a direct member only.
constexpr option_field<fugro_pdata_options> fugro_pdata_fields[] = {
    {"FUGRO2PDATA", "FILE_NAME", &fugro_pdata_options::file},
};
// One value's keys, in record order.
constexpr option_field<fugro_track_option> fugro_track_fields[4][2] = {
    {{"FUGRO2PDATA", "INCLUDE_TIP_DATA", &fugro_track_option::included},
     {"FUGRO2PDATA", "TIP_TRACK", &fugro_track_option::type_id}},
    {{"FUGRO2PDATA", "INCLUDE_SLEEVE_DATA", &fugro_track_option::included},
     {"FUGRO2PDATA", "SLEEVE_TRACK", &fugro_track_option::type_id}},
    {{"FUGRO2PDATA", "INCLUDE_F_RATIO_DATA", &fugro_track_option::included},
     {"FUGRO2PDATA", "F_RATIO_TRACK", &fugro_track_option::type_id}},
    {{"FUGRO2PDATA", "INCLUDE_PIEZO_DATA", &fugro_track_option::included},
     {"FUGRO2PDATA", "PIEZO_TRACK", &fugro_track_option::type_id}},
};

// REPLACE_MODE comes from section BM_EXCHANGE and is the same stored value that
// exchange_import_fields reads. The structs start it differently, however: 0 in ihs_options and 1
// in exchange_import_options.
constexpr option_field<ihs_options> ihs_fields[] = {
    {"IHS_2_BM", "FILE_NAME", &ihs_options::file},
    {"IHS_2_BM", "CLEANSTRAT", &ihs_options::clean_strat},
    {"BM_EXCHANGE", "REPLACE_MODE", &ihs_options::replace_mode},
};

// The two NEGATIVE_ keys lie in section GENERAL and are read by the exchange import as well, so a
// change to either setting reaches both commands.
constexpr option_field<bh_import_options> bh_import_fields[] = {
    {"BM_EXCHANGE", "BH_IMPORT_FOLDER", &bh_import_options::folder},
    {"GENERAL", "NEGATIVE_BEHAVIOR", &bh_import_options::negative_behavior},
    {"GENERAL", "NEGATIVE_REPLACEMENT", &bh_import_options::negative_replacement},
    {"BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", &bh_import_options::dimensions},
};

// The block switches are not listed here, since they are members of the nested blocks struct and
// the reader applies them separately.
constexpr option_field<exchange_import_options> exchange_import_fields[] = {
    {"BM_EXCHANGE", "REPLACE_MODE", &exchange_import_options::replace_mode},
    {"BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", &exchange_import_options::column_titles},
    {"BM_EXCHANGE", "MULTIPLY_DEPTHS", &exchange_import_options::multiply_depths},
    {"BM_EXCHANGE", "DEPTH_MULTIPLIER", &exchange_import_options::depth_multiplier},
    {"BM_EXCHANGE", "ROOT_NAME", &exchange_import_options::root_name},
    {"GENERAL", "NEGATIVE_BEHAVIOR", &exchange_import_options::negative_behavior},
    {"GENERAL", "NEGATIVE_REPLACEMENT", &exchange_import_options::negative_replacement},
};

// One row per block switch.
generated_option_fields<exchange_block_choice> block_choice_fields()
{
    // Built from exchange_block_switches rather than written out again, so a switch added there is
    // declared, read by the import and read by the export without a change here.
    generated_option_fields<exchange_block_choice> rows;
    for (const exchange_block_switch& s : exchange_block_switches) rows.add("BM_EXCHANGE", s.key, s.on);
    return rows;
}

constexpr option_field<exchange_export_options> exchange_export_fields[] = {
    {"BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", &exchange_export_options::column_titles},
    {"BM_EXCHANGE", "EDIT_FILE", &exchange_export_options::edit_file},
};

constexpr option_field<las_bulk_options> las_bulk_fields[] = {
    {"LAS_BIMPORT", "DATA_FOLDER", &las_bulk_options::folder},
    {"LAS_BIMPORT", "CURVE", &las_bulk_options::curves},
    {"LAS_BIMPORT", "LINK_NAME", &las_bulk_options::link_name},
    {"LAS_BIMPORT", "ADD_WELLS", &las_bulk_options::add_wells},
};

constexpr option_field<tobin_options> tobin_fields[] = {
    {"TOBIN2DB", "INPUT_FILE", &tobin_options::input_file},
    {"TOBIN2DB", "NAME_LEASE", &tobin_options::name_lease},
    {"TOBIN2DB", "NAME_WELL_NUMBER", &tobin_options::name_well_number},
    {"TOBIN2DB", "NAME_OPERATOR", &tobin_options::name_operator},
};

// The two keys of one optional value, '*' standing for its name's key.
constexpr option_field<tobin_value_option> tobin_value_endings[] = {
    {"TOBIN2DB", "*", &tobin_value_option::kept},
    {"TOBIN2DB", "*_INCLUDE", &tobin_value_option::column},
};

// The keys of optional value i.
generated_option_fields<tobin_value_option> tobin_value_fields(int i)
{
    // The name becomes a key stem: "Tobin Grid" turns into "TOBIN GRID" and then "TOBIN_GRID". The
    // index i must lie within 0 to 14, as nothing checks it here.
    std::string stem = upper_case(tobin_optional_names[i]);
    for (char& c : stem)
        if (c == ' ') c = '_';
    generated_option_fields<tobin_value_option> rows;
    // The stem takes the place of '*', so "TOBIN_GRID" gives the key TOBIN_GRID for kept and
    // TOBIN_GRID_INCLUDE for column.
    rows.add_stemmed(stem, tobin_value_endings);
    return rows;
}

constexpr option_field<ov99_options> ov99_option_fields[] = {
    {"GENERAL", "ATD_FILE_NAME", &ov99_options::datasheet_file},
};

// A namespace-scope object, so the registration happens during static initialization, before any
// reader is called from main. The lambda collects keys from the same tables the readers use; a new
// table has to be appended here too, or its keys are read without being declared. Keys shared by
// two tables, such as BM_EXCHANGE REPLACE_MODE, are appended once for each.
const option_table_registration exchange_import_tables("exchange imports", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, bh_import_fields);
    append_declared_keys(keys, colog_fields);
    append_declared_keys(keys, fugro_lithology_fields);
    append_declared_keys(keys, fugro_pdata_fields);
    // Each track is one row of the two-dimensional array, an ordinary table of two keys, so this
    // adds eight keys in all.
    for (const auto& track : fugro_track_fields) append_declared_keys(keys, track);
    append_declared_keys(keys, ihs_fields);
    append_declared_keys(keys, exchange_import_fields);
    // The generated table is a temporary that lives until the end of this statement, which is long
    // enough for the keys to be appended. Do not keep the result of fields() beyond it.
    append_declared_keys(keys, block_choice_fields().fields());
    append_declared_keys(keys, exchange_export_fields);
    append_declared_keys(keys, las_bulk_fields);
    append_declared_keys(keys, tobin_fields);
    // Fifteen names with two keys each add thirty keys.
    for (int i = 0; i < 15; ++i) append_declared_keys(keys, tobin_value_fields(i).fields());
    append_declared_keys(keys, ov99_option_fields);
    return keys;
});

} // namespace

colog_options read_colog_options() { return read_table(colog_fields); }

fugro_lithology_options read_fugro_lithology_options() { return read_table(fugro_lithology_fields); }

// Reads the file first and then each track into its own nested struct, which is why this reader
// cannot be a single read_table call.
fugro_pdata_options read_fugro_pdata_options()
{
    fugro_pdata_options o;
    read_options(o, fugro_pdata_fields);
    // The table index and the track index are the same number, so the record order of
    // fugro_track_fields decides which track gets which keys: index 1 reads the SLEEVE keys into
    // tracks[1].
    for (int i = 0; i < 4; ++i) read_options(o.tracks[i], fugro_track_fields[i]);
    return o;
}

bh_import_options read_bh_import_options()
{
    bh_import_options o;
    read_options(o, bh_import_fields);
    // The type tables are named only when the user chose one: no menu
    // gives them a default, and an absent one means none, without a word.
    if (settings_store) {
        // These two keys stand in no option table, so the registration above does not declare
        // them. Without a settings store both names keep their initial empty value.
        o.strat_table = settings_store->read_string("TABLES", "STRATIGRAPHY_TABLE", "");
        o.lith_table = settings_store->read_string("TABLES", "LITHOLOGY_TABLE", "");
    }
    return o;
}

ihs_options read_ihs_options() { return read_table(ihs_fields); }

exchange_import_options read_exchange_import_options()
{
    // In a dialog run the function returns before the switches are read, and all the members of
    // blocks are still false. The caller must then fill them itself.
    exchange_import_options o;
    read_options(o, exchange_import_fields);
    // The block switches choose the blocks of a command-file run only (a
    // dialog maps them otherwise). A switch missing from the settings is
    // written there as off, so it counts as off from then on.
    if (!batch_mode) return o;
    // This has to come before the read below, so that the first run and later ones see the same
    // stored value. It leaves a switch that exists alone, whether it is on or off.
    if (settings_store)
        for (const exchange_block_switch& s : exchange_block_switches)
            if (!settings_store->value_exists("BM_EXCHANGE", s.key)) settings_store->write_bool("BM_EXCHANGE", s.key, false);
    // The nested struct is passed as the target, because the generated rows point to members of
    // exchange_block_choice and not of the import options.
    read_options(o.blocks, block_choice_fields().fields());
    return o;
}

exchange_export_options read_exchange_export_options()
{
    exchange_export_options o;
    read_options(o, exchange_export_fields);
    // Unlike the import, the export reads the switches in dialog runs as well, and it writes no
    // missing ones into the settings.
    read_options(o.blocks, block_choice_fields().fields());
    return o;
}

las_bulk_options read_las_bulk_options() { return read_table(las_bulk_fields); }

tobin_options read_tobin_options()
{
    tobin_options o;
    read_options(o, tobin_fields);
    // Index i picks both the name that yields the keys and the member that receives them, so the
    // two arrays must keep one order.
    for (int i = 0; i < 15; ++i) read_options(o.values[i], tobin_value_fields(i).fields());
    return o;
}

ov99_options read_ov99_options() { return read_table(ov99_option_fields); }
