#pragma once
// The XML export of the whole project database: one document in which
// every borehole (Location row) holds its down-hole rows and the tables
// without a borehole follow at the root, and an XML schema of it with the
// office-data annotations that desktop database programs read when they
// import it. Both come from the data dictionary: the tables and columns,
// the nesting by foreign keys, the indexes and the column kinds.
#include <string>
#include <vector>

#include "core/io_error.h"

class run_context;

class TdmDict;
class db_connection;

// One exported table: its name, the exported columns in brackets
// separated by ", ", and whether it has a column BhId.
struct TTableItem {
    std::string table_name;
    std::string field_list;
    bool has_borehole = false;
    // The dictionary kind of each exported column, in order.
    std::vector<std::string> kinds;
};
// One exported foreign-key column: its table and the related table.
struct TfkTables {
    std::string table_name;
    std::string related_table;
};

// The tables in TableName order and the foreign keys sorted by related
// table then table (without regard to case); with shipped_only, only the
// tables and columns the program ships. A column named like a table whose
// rows nest in the same element (Location's Orientation, the path mode)
// is left out: the document could not tell the two apart. Raises
// data_set_error for a name that cannot go into SQL.
void BuildExportLists(TdmDict& dict, std::vector<TfkTables>& foreign_keys, std::vector<TTableItem>& tables,
                      bool shipped_only);
// The XML document of the tables, referring to the schema file (the XML
// file's name with ".xsd") when with_schema is set. Raises
// std::runtime_error when Location is not among the tables or the
// database refuses a query.
// Each table's or borehole's step is told through the context.
std::string WriteXml(const std::string& xml_file, const std::vector<TTableItem>& tables, bool with_schema,
                     db_connection& connection, run_context& context);
// The schema document of the dictionary's tables.
std::string WriteSchema(TdmDict& dict, const std::vector<TfkTables>& foreign_keys, bool shipped_only,
                        run_context& context);
// Writes the XML file (when write_data) and the schema beside it with the
// extension ".xsd" (when write_schema); each file is replaced only once it
// is complete.
io_error ExportXml(TdmDict& dict, const std::string& xml_file, bool write_data, bool write_schema,
                   db_connection& connection, bool shipped_only, run_context& context);
// The same under the program's run context, for the data converter form.
io_error ExportXml(TdmDict& dict, const std::string& xml_file, bool write_data, bool write_schema,
                   db_connection& connection, bool shipped_only);
