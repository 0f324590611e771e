/*
 * Reads the AQ_EXPORT options into one struct and declares the keys of both AQ_EXPORT and
 * EXTRACT_IDATA.
 */
#include "diagramprograms/point_export_options.h"

#include <vector>

namespace {

using aquifer_export_row = option_field<aquifer_export_options>;
constexpr aquifer_export_row aquifer_export_fields[] = {
    {"METHOD", &aquifer_export_options::method},
    {"DECIMALS", &aquifer_export_options::decimals},
    {"FILE_NAME", &aquifer_export_options::file},
    {"EDIT_FILE", &aquifer_export_options::edit_file},
};

const option_table_registration point_export_option_tables("aquifer export and extract idata", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, aquifer_export_fields, "AQ_EXPORT");
    // No section is passed here, because each row of extract_idata_fields names its own.
    append_declared_keys(keys, extract_idata_fields);
    return keys;
});

} // namespace

aquifer_export_options read_aquifer_export_options()
{
    aquifer_export_options o;
    // The dates need their own reader, as aquifer_export_fields has no row for them.
    o.dates = read_aquifer_date_options();
    read_options(o, aquifer_export_fields, "AQ_EXPORT");
    return o;
}
