/*
 * Turns the rows of the data dictionary into the SQL query of a sheet and the field objects that
 * go with it. BuildSheetQuery makes the query; CreateFields then adds the fields to it, and a
 * foreign key can bring a nested query of the related table. All this walks shared cursors of the
 * dictionary, so code that moves them to another table must bring them back before its caller goes
 * on. Table and field names are checked before they enter the SQL.
 */
#include "boreholedb/sheet_queries.h"

#include "boreholedb/data_dictionary.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"

namespace {

constexpr const char* float_display_format = "#,##0.0######";
constexpr const char* float_edit_format = "##0.0######";
constexpr int widest_text_display = 220;

bool plain_identifier(const std::string& name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The table part of a column reference: bare when it is a plain
// identifier, as the sheets have always written it.
std::string table_reference(const std::string& table)
{
    return plain_identifier(table) ? table : bracketed_sql_name(table);
}

// The query and the field list both go by this test. A column with none of the four flags gets no
// field, though the query still takes it when it is the first column or BhId.
bool active_row(const TdmDict& dict)
{
    const memory_data_set& f = dict.cdField;
    return f.boolean("IsRequired") || f.boolean("IsDisplayed") || f.boolean("IsEditable") || f.boolean("IsComputed");
}

} // namespace

std::string bracketed_sql_name(const std::string& name)
{
    // Refuses a name rather than escaping it, because a bracket would end the quoting early.
    // Blanks and single hyphens pass: G-Value becomes [G-Value], while A--B throws.
    if (name.empty() || name.find_first_of("[]\"';\r\n") != std::string::npos || name.find("--") != std::string::npos)
        throw data_set_error("The name '" + name + "' cannot be used in a query.");
    return "[" + name + "]";
}

TField* sheet_query::field(const std::string& name) const
{
    for (const auto& f : fields)
        if (same_text_ci(f->field_name, name)) return f.get();
    return nullptr;
}

namespace {

std::unique_ptr<sheet_query> build_query(TdmDict& dict, const std::string& table, db_connection& connection,
                                         db_record_set::hook after_insert, const std::string& name)
{
    dict.LocateTable(table);
    memory_data_set& fields = dict.cdField;
    std::string sql;
    std::string key;
    bool has_borehole = false;
    for (fields.first(); !fields.eof(); fields.next()) {
        // Hides the parameter of the same name, which is the name of the query and is used again
        // after the loop.
        const std::string name = fields.text("FieldName");
        // Taken before the flags are tested, so a key that is not shown still serves for updates.
        if (key.empty() && fields.boolean("IsPrimaryKey")) key = name;
        // The first row is selected whatever its flags. The continue also keeps it from setting
        // has_borehole, so a table whose first column is BhId is not filtered by borehole.
        if (sql.empty()) {
            sql = "Select " + bracketed_sql_name(name);
            continue;
        }
        const bool borehole = same_text_ci(name, "BhId");
        if (!active_row(dict) && !borehole) continue;
        has_borehole = has_borehole || borehole;
        sql += ", " + table_reference(table) + "." + bracketed_sql_name(name);
    }
    if (sql.empty()) throw data_set_error("Table '" + table + "' has no columns in the data dictionary.");
    sql += "\r\n From " + bracketed_sql_name(table);
    const bool strat = same_text_ci(table, "Stratigraphy");
    const bool hydro = same_text_ci(table, "HydroStratigraphy");
    if (strat) sql += " INNER JOIN [StratType] ON Stratigraphy.StratTypeId=StratType.StratTypeId";
    if (hydro)
        sql += " INNER JOIN [HydroStratType] ON HydroStratigraphy.HydroStratTypeId=HydroStratType.HydroStratTypeId";
    // The caller has to bind :BhId. A table Samples with the columns SampleId, BhId and Depth, the
    // last one displayed, gives Select [SampleId], Samples.[BhId], Samples.[Depth] From [Samples]
    // and this condition.
    if (has_borehole) sql += "\r\n Where ([BhId] = :BhId) ";
    if (strat || hydro) {
        sql += "\r\n Order by [G-Value]";
    } else {
        dict.RefreshDataSet(dict.cdIndex);
        for (dict.cdIndex.first(); !dict.cdIndex.eof(); dict.cdIndex.next()) {
            // The first preferred index decides and the break ends the search; its fields A and B
            // give Order by [A], [B]. Without such an index the rows have no stated order.
            if (!dict.cdIndex.boolean("IsPreferredSort")) continue;
            dict.RefreshDataSet(dict.cdIndexFields);
            std::string order;
            for (dict.cdIndexFields.first(); !dict.cdIndexFields.eof(); dict.cdIndexFields.next())
                order += (order.empty() ? "\r\n Order by " : ", ") +
                         bracketed_sql_name(dict.cdIndexFields.text("Field"));
            sql += order;
            break;
        }
    }
    auto query = std::make_unique<sheet_query>(name, sql);
    query->query.set_connection(&connection);
    if (!key.empty()) query->query.set_update_table(table, key);
    query->query.after_insert = std::move(after_insert);
    return query;
}

} // namespace

std::unique_ptr<sheet_query> BuildSheetQuery(TdmDict& dict, const std::string& table, db_connection& connection,
                                             db_record_set::hook after_insert)
{
    return build_query(dict, table, connection, std::move(after_insert), "qrym" + table);
}

void CreateFields(TdmDict& dict, const std::string& table, sheet_query& data_set)
{
    dict.LocateTable(table);
    memory_data_set& fields = dict.cdField;
    for (fields.first(); !fields.eof(); fields.next()) {
        if (!active_row(dict)) continue;
        // The lookup field goes in ahead of its key field. CreateLookupField may visit other
        // tables but returns to this row, which CreateField and the next step of the loop depend
        // on.
        if (fields.boolean("IsForeignKey")) CreateLookupField(dict, data_set);
        CreateField(dict, data_set);
    }
}

TField* CreateField(TdmDict& dict, sheet_query& data_set)
{
    const memory_data_set& row = dict.cdField;
    const std::string kind = row.text("ColType");
    std::unique_ptr<TField> field;
    // Stays text for String, BitmapFile and Memo. Color, Symbol and Pattern are integers in
    // storage and differ by their field class.
    db_field_kind storage = db_field_kind::text;
    if (kind == "Integer") {
        field = std::make_unique<TField>();
        storage = db_field_kind::integer;
    } else if (kind == "Float") {
        field = std::make_unique<TField>();
        field->display_format = float_display_format;
        field->edit_format = float_edit_format;
        storage = db_field_kind::real;
    } else if (kind == "String") {
        field = std::make_unique<TField>();
    } else if (kind == "Color") {
        field = std::make_unique<TColorField>();
        storage = db_field_kind::integer;
    } else if (kind == "Symbol") {
        field = std::make_unique<TSymbolField>();
        storage = db_field_kind::integer;
    } else if (kind == "Pattern") {
        field = std::make_unique<TPatternField>();
        storage = db_field_kind::integer;
    } else if (kind == "BitmapFile") {
        field = std::make_unique<TBitmapFileField>();
    } else if (kind == "Boolean") {
        field = std::make_unique<TField>();
        storage = db_field_kind::boolean;
    } else if (kind == "Datetime") {
        field = std::make_unique<TField>();
        storage = db_field_kind::date_time;
    } else if (kind == "Memo") {
        field = std::make_unique<TField>();
        field->memo = true;
    } else if (kind == "Blob") {
        field = std::make_unique<TField>();
        storage = db_field_kind::blob;
    } else if (!row.boolean("IsAutoInc")) {
        return nullptr;
    } else {
        field = std::make_unique<TField>();
    }
    // Comes after the types and before storage is used, so an auto-increment column is an integer
    // whatever its ColType.
    if (row.boolean("IsAutoInc")) {
        field->auto_increment = true;
        storage = db_field_kind::integer;
    }
    field->kind = storage;
    if (kind == "String" || kind == "BitmapFile") {
        field->size = static_cast<int>(row.integer("Size"));
        // Limits the shown width, not the length: a size of 255 gets width 220, a size of 50
        // leaves the width as it is.
        if (field->size > widest_text_display) field->display_width = widest_text_display;
    }
    const std::string table = dict.cdTable.text("TableName");
    field->field_name = row.text("FieldName");
    field->display_label = row.text("ShortDesc");
    field->component_name = identifier_chars_only(table + field->field_name);
    field->visible = row.boolean("IsDisplayed");
    field->read_only = row.boolean("IsPrimaryKey") || !row.boolean("IsEditable");
    field->required = row.boolean("IsRequired");
    field->default_expression = row.text("DefaultValue");
    // Has to come before the move below, which leaves field empty.
    data_set.query.define_field(field->field_name, storage, field->required ? db_field_flag::required : 0u,
                                field->default_expression);
    data_set.fields.push_back(std::move(field));
    return data_set.fields.back().get();
}

TField* CreateLookupField(TdmDict& dict, sheet_query& data_set)
{
    const int64_t related_id = dict.cdField.integer("ForeignTableId");
    dict.cdForeignTable.open();
    TdmDict::LocateById(dict.cdForeignTable, related_id);
    if (dict.cdForeignTable.eof()) return nullptr;
    const std::string related = dict.cdForeignTable.text("TableName");
    if (same_text_ci(related, "Location")) return nullptr;

    // Copied out now because building the lookup moves the dictionary's cursors to the related
    // table.
    const std::string table = dict.cdTable.text("TableName");
    const int64_t field_id = dict.cdField.integer("FieldId");
    const std::string key_field = dict.cdField.text("FieldName");
    const int64_t foreign_key_id = dict.cdField.integer("ForeignFieldId");
    const int64_t foreign_result_id = dict.cdField.integer("ForeignResultFieldId");
    db_connection* connection = data_set.query.connection();
    std::shared_ptr<sheet_query> lookup;
    if (connection) {
        lookup = build_query(dict, related, *connection, nullptr, "qryFk" + related);
        // Calls back into this function for the foreign keys of the related table, so lookups can
        // nest.
        CreateFields(dict, related, *lookup);
    }
    // The table goes first, then the row in it, which puts the cursors back for the caller.
    dict.LocateTable(table);
    TdmDict::LocateById(dict.cdField, field_id);

    auto field = std::make_unique<TLookupField>();
    std::string key_name, result_name;
    int result_size = 0;
    ForeignFieldNames(dict, foreign_key_id, foreign_result_id, key_name, result_name, result_size);
    field->component_name = data_set.query.name() + related;
    // Named after the related table, not the key: a key LithTypeId referring to LithType gives a
    // field LithType, with LithTypeId in key_fields. Unlike in CreateField, nothing is defined in
    // the query for it.
    field->field_name = related;
    field->display_label = related;
    field->size = result_size;
    field->read_only = false;
    field->lookup_data_set = lookup;
    field->lookup_key_fields = key_name;
    field->lookup_result_field = result_name;
    field->key_fields = key_field;
    data_set.fields.push_back(std::move(field));
    return data_set.fields.back().get();
}

void ForeignFieldNames(TdmDict& dict, int64_t key_field_id, int64_t result_field_id, std::string& key_field_name,
                       std::string& result_field_name, int& result_field_size)
{
    memory_data_set& f = dict.cdForeignField;
    // Cleared first, so an id that is not found leaves an empty name and size 0.
    key_field_name.clear();
    result_field_name.clear();
    result_field_size = 0;
    // Lifted so that the search is not held to the filtered rows; set again below, with the cursor
    // on the first row.
    f.set_filtered(false);
    bool key_found = false, result_found = false;
    for (f.first(); !f.eof() && !(key_found && result_found); f.next()) {
        const int64_t id = f.integer("FieldId");
        if (id == key_field_id) {
            key_field_name = f.text("FieldName");
            key_found = true;
        }
        // A separate test rather than an else, because one field can be both key and result.
        if (id == result_field_id) {
            result_field_name = f.text("FieldName");
            result_field_size = static_cast<int>(f.integer("Size"));
            result_found = true;
        }
    }
    f.set_filtered(true);
    f.first();
}
