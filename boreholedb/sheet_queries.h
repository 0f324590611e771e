#pragma once
// The queries and typed fields of the Borehole Manager's table sheets,
// built from the data dictionary: the columns of one table for one
// borehole, and a field object per active column (required, displayed,
// editable or computed), with a lookup field before every foreign key
// into a table other than Location. Names from the dictionary are checked
// before they go into SQL text, and quoted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_set.h"

class TdmDict;
class db_connection;
class sheet_query;

// A field object of a sheet query: what the sheet shows and edits of one
// column (the record set's own field holds the value).
class TField {
public:
    virtual ~TField() = default;
    std::string field_name;
    std::string component_name;
    std::string display_label;
    std::string display_format;
    std::string edit_format;
    std::string default_expression;
    db_field_kind kind = db_field_kind::text;
    int size = 0;           // characters of a text field
    int display_width = 0;  // characters shown; 0: the size
    bool visible = true;
    bool read_only = false;
    bool required = false;
    bool auto_increment = false;
    bool memo = false;
};
// The kinds of column whose cells the sheets draw and edit their own way.
class TColorField : public TField {};
class TSymbolField : public TField {};
class TPatternField : public TField {};
class TBitmapFileField : public TField {};
// A text column looked up in a related table through a key column.
class TLookupField : public TField {
public:
    std::shared_ptr<sheet_query> lookup_data_set;
    std::string lookup_key_fields;
    std::string lookup_result_field;
    std::string key_fields;
};

// A sheet query: the record set (not opened) and its field objects in
// column order.
class sheet_query {
public:
    sheet_query(std::string name, std::string sql) : query(std::move(name), std::move(sql)) {}
    db_record_set query;
    std::vector<std::unique_ptr<TField>> fields;
    // The field object of that name, or null.
    TField* field(const std::string& name) const;
};

// The query "qrym" + table over the table's first column, its active
// columns and BhId; filtered by the parameter BhId when the table has such
// a column; ordered by G-Value for the two stratigraphy tables (which join
// their type table) and else by the table's preferred-sort index. Posts go
// to the table by its primary key. Raises data_set_error when the table is
// not in the dictionary or a name cannot be used in SQL.
std::unique_ptr<sheet_query> BuildSheetQuery(TdmDict& dict, const std::string& table, db_connection& connection,
                                             db_record_set::hook after_insert = nullptr);
// Adds the field objects of the table's active columns to the query,
// lookup fields (with their own lookup queries) before foreign keys.
void CreateFields(TdmDict& dict, const std::string& table, sheet_query& data_set);
// The field object of the dictionary's current Field row (null for a kind
// without one), added to the data set.
TField* CreateField(TdmDict& dict, sheet_query& data_set);
// The lookup field of the current Field row, a foreign key; null for one
// into Location.
TField* CreateLookupField(TdmDict& dict, sheet_query& data_set);
// The names of two Field rows found by their identifiers, and the result
// row's Size (names left empty when not found).
void ForeignFieldNames(TdmDict& dict, int64_t key_field_id, int64_t result_field_id, std::string& key_field_name,
                       std::string& result_field_name, int& result_field_size);

// A table or column name of the dictionary in brackets for SQL text;
// raises data_set_error for one that cannot be quoted so.
std::string bracketed_sql_name(const std::string& name);
