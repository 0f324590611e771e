/*
 * Ties option keys to the fields of plain structs, so that one table serves both to declare a key
 * and to read it. A table row gives a section, a key and the member it fills. The registration
 * object gathers the keys of these tables, and the read functions hand the same tables to the
 * reader. The Tobin item keys are built at run time from tobin_wcs_item_keys() in both places,
 * which keeps the declared keys and the keys read in step.
 */
#include "datasheet/sheet_file_options.h"

#include "commands/declared_options.h"
#include "datasheet/tobin_wcs.h"

namespace {

constexpr option_field<xls_exchange_options> xls_exchange_fields[] = {
    {"XLS2DATAGRID", "INPUT_FILE", &xls_exchange_options::input_file},
    {"XLS2DATAGRID", "INCLUDES_HEADER", &xls_exchange_options::includes_header},
    {"XLS2DATAGRID", "PROCESS_HEADER", &xls_exchange_options::process_header},
    {"XLS2DATAGRID", "DATASHEET", &xls_exchange_options::datasheet_number},
    {"DATAGRID2XLS", "HEADER", &xls_exchange_options::write_header},
};

constexpr option_field<datasheet_file_options> datasheet_file_fields[] = {
    {"GENERAL", "ATD_FILE_NAME", &datasheet_file_options::file_name},
};

constexpr option_field<text_export_options> text_export_fields[] = {
    {"QU2TXT", "OUTPUT_FILE", &text_export_options::output_file},
    {"QU2TXT", "DELIMITER", &text_export_options::delimiter},
    {"QU2TXT", "EXPORT_TITLES", &text_export_options::export_titles},
    {"QU2TXT", "REMOVE_COMMAS", &text_export_options::remove_commas},
    {"QU2TXT", "EDIT_FILE", &text_export_options::edit_file},
};

// Holds just the fixed key; the items depend on tobin_wcs_item_keys() and are filled in
// read_tobin_import_options().
constexpr option_field<tobin_import_options> tobin_import_fields[] = {
    {"TOBIN2GU", "INPUT_FILE", &tobin_import_options::input_file},
};
// An item's switch is its key; its column, the key and "_COLUMN".
constexpr option_field<tobin_item_choice> tobin_item_endings[] = {
    {"TOBIN2GU", "*", &tobin_item_choice::included},
    {"TOBIN2GU", "*_COLUMN", &tobin_item_choice::column},
};

generated_option_fields<tobin_item_choice> tobin_item_fields(const std::string& key)
{
    generated_option_fields<tobin_item_choice> fields;
    fields.add_stemmed(key, tobin_item_endings);
    return fields;
}

const option_table_registration sheet_file_tables("datasheet files", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, xls_exchange_fields);
    append_declared_keys(keys, datasheet_file_fields);
    append_declared_keys(keys, text_export_fields);
    append_declared_keys(keys, tobin_import_fields);
    // The generated table is a temporary that lives until the end of this statement, so what
    // fields() gives has to be used up within it.
    for (const std::string& key : tobin_wcs_item_keys()) append_declared_keys(keys, tobin_item_fields(key).fields());
    return keys;
});

} // namespace

xls_exchange_options read_xls_exchange_options() { return read_table(xls_exchange_fields); }

datasheet_file_options read_datasheet_file_options() { return read_table(datasheet_file_fields); }

text_export_options read_text_export_options() { return read_table(text_export_fields); }

tobin_import_options read_tobin_import_options()
{
    tobin_import_options options = read_table(tobin_import_fields);
    // One item is appended per key, in key order, so an item's index is also the index of its key.
    // The reference from emplace_back() is used up before the next append can move the items.
    for (const std::string& key : tobin_wcs_item_keys())
        read_options(options.items.emplace_back(), tobin_item_fields(key).fields());
    return options;
}
