#include "exchange/exchange_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/settings_store.h"

namespace {

constexpr option_field<colog_options> colog_fields[] = {
    {"COLOG_IMPORT", "INPUT_FILE", &colog_options::input_file},
    {"COLOG_IMPORT", "HEADER_LINES", &colog_options::header_lines},
    {"COLOG_IMPORT", "MISSING_VALUE", &colog_options::missing_value},
};

constexpr option_field<fugro_lithology_options> fugro_lithology_fields[] = {
    {"FUGRO2LITH", "FILE_NAME", &fugro_lithology_options::file},
};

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

constexpr option_field<ihs_options> ihs_fields[] = {
    {"IHS_2_BM", "FILE_NAME", &ihs_options::file},
    {"IHS_2_BM", "CLEANSTRAT", &ihs_options::clean_strat},
    {"BM_EXCHANGE", "REPLACE_MODE", &ihs_options::replace_mode},
};

constexpr option_field<bh_import_options> bh_import_fields[] = {
    {"BM_EXCHANGE", "BH_IMPORT_FOLDER", &bh_import_options::folder},
    {"GENERAL", "NEGATIVE_BEHAVIOR", &bh_import_options::negative_behavior},
    {"GENERAL", "NEGATIVE_REPLACEMENT", &bh_import_options::negative_replacement},
    {"BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", &bh_import_options::dimensions},
};

const option_table_registration exchange_import_tables("exchange imports", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, bh_import_fields);
    append_declared_keys(keys, colog_fields);
    append_declared_keys(keys, fugro_lithology_fields);
    append_declared_keys(keys, fugro_pdata_fields);
    for (const auto& track : fugro_track_fields) append_declared_keys(keys, track);
    append_declared_keys(keys, ihs_fields);
    return keys;
});

} // namespace

colog_options read_colog_options() { return read_table(colog_fields); }

fugro_lithology_options read_fugro_lithology_options() { return read_table(fugro_lithology_fields); }

fugro_pdata_options read_fugro_pdata_options()
{
    fugro_pdata_options o;
    read_options(o, fugro_pdata_fields);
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
        o.strat_table = settings_store->read_string("TABLES", "STRATIGRAPHY_TABLE", "");
        o.lith_table = settings_store->read_string("TABLES", "LITHOLOGY_TABLE", "");
    }
    return o;
}

ihs_options read_ihs_options() { return read_table(ihs_fields); }
