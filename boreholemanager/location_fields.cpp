/*
 * Keeps the data dictionary's list of Location fields in step with the user's choices and the real
 * table, and checks the texts of a new field. The functions that list, register or remove fields
 * put cdTable on the Location row, refresh cdField and then walk or search it, so they move
 * cursors that all users of the dictionary share. For a new field, validate_new_field completes
 * the texts in place and must come before add_new_location_field, which tests the name and adds
 * the definition. Exceptions from the dictionary pass through to the caller.
 */
#include "boreholemanager/location_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "boreholedb/data_dictionary.h"
#include "core/number_text.h"
#include "platform/database.h"

namespace {

std::string trimmed_field_text(std::string text)
{
    trim_text(text);
    return text;
}

bool same_field_name(const std::string& a, const std::string& b) { return lower_case(a) == lower_case(b); }

// Opens cdTable on first use and leaves it on the Location row, on which the callers' work with
// cdField rests. When this is false they return without changing anything.
bool locate_location_table(TdmDict& dict)
{
    if (!dict.cdTable.active()) dict.cdTable.open();
    return dict.cdTable.locate("TableName", ds_value(std::string("Location")), true);
}

// The position in this array is the type_index of new_field_texts. The bounds in field_type_name,
// field_type_index and validate_new_field repeat its length, so a new entry needs all of them
// changed.
constexpr const char* type_names[4] = {"Datetime", "Float", "Integer", "String"};

// Words SQLite reserves: a column of such a name needs quoting wherever
// it appears, so new fields may not take one.
const char* const keywords[] = {
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
    "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE", "COLUMN",
    "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT",
    "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
    "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB", "GROUP", "GROUPS",
    "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER", "INSERT", "INSTEAD",
    "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST", "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED",
    "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS",
    "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE",
    "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT",
    "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO",
    "TRANSACTION", "TRIGGER", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING", "VACUUM", "VALUES", "VIEW",
    "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT"};

} // namespace

bool read_fixed_number(const std::string& text, double& value)
{
    return read_file_real(trimmed_field_text(text), value);
}

std::string delete_borehole_question(const std::string& name)
{
    return "Delete all the information for \"" + name + "\"?\rThe data is not recoverable.";
}

std::vector<optional_field_item> optional_field_items()
{
    std::vector<optional_field_item> items;
    TdmDict& dict = get_data_dictionary();
    if (!locate_location_table(dict)) return items;
    dict.RefreshDataSet(dict.cdField);
    for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next()) {
        if (dict.cdField.boolean("IsRequired") && dict.cdField.boolean("IsOV")) continue;
        if (!dict.cdField.boolean("IsEditable")) continue;
        const std::string name = dict.cdField.text("FieldName");
        if (same_field_name(name, "Comments") || same_field_name(name, "SymbolTypeId")) continue;
        // Hidden fields are listed too, with their flag in the item, so that
        // store_optional_field_items can switch them on again.
        items.push_back({dict.cdField.integer("FieldId"), name, dict.cdField.text("ShortDesc"),
                         dict.cdField.boolean("IsDisplayed")});
    }
    return items;
}

void store_optional_field_items(const std::vector<optional_field_item>& items)
{
    TdmDict& dict = get_data_dictionary();
    if (!locate_location_table(dict)) return;
    for (const optional_field_item& item : items) {
        if (!dict.cdField.locate("FieldId", ds_value(item.field_id))) continue;
        dict.cdField.edit();
        dict.cdField.set_boolean("IsDisplayed", item.displayed);
        dict.cdField.set_text("ShortDesc", item.short_desc);
        // A refused post is cancelled so that the set is out of its edit before the next locate;
        // the remaining items are still stored.
        if (!dict.cdField.post()) dict.cdField.cancel();
    }
}

void register_location_fields(db_connection& connection)
{
    TdmDict& dict = get_data_dictionary();
    if (!locate_location_table(dict)) return;
    dict.RefreshDataSet(dict.cdField);
    std::vector<std::string> known;
    for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next()) known.push_back(dict.cdField.text("FieldName"));
    std::vector<query_field_definition> fields;
    // LIMIT 0 gives the column names and declared types without reading a row. If the statement
    // does not prepare, the loop body never runs and nothing is registered.
    db_statement probe = connection.prepare("SELECT * FROM Location LIMIT 0");
    for (int i = 0; probe.valid() && i < probe.column_count(); ++i) {
        const std::string name = probe.column_name(i);
        if (std::any_of(known.begin(), known.end(), [&](const std::string& k) { return same_field_name(k, name); }))
            continue;
        const std::string declared = upper_case(probe.declared_type(i));
        query_field_definition f;
        f.name = name;
        f.display_name = name;
        // The type is found by looking for a part of the declared text, and the first match wins:
        // BIGINT is an integer, DOUBLE a float, DATETIME a date. A column that matches nothing,
        // such as a BLOB, is not registered.
        if (declared.find("INT") != std::string::npos) f.type = query_field_type::integer;
        else if (declared.find("BOOL") != std::string::npos) f.type = query_field_type::boolean;
        else if (declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
                 declared.find("DOUB") != std::string::npos)
            f.type = query_field_type::float_number;
        else if (declared.find("DATE") != std::string::npos) f.type = query_field_type::date_time;
        else if (declared.find("CHAR") != std::string::npos || declared.find("TEXT") != std::string::npos) {
            f.type = query_field_type::text;
            const size_t open = declared.find('(');
            // atoi reads the digits after the bracket and stops at the first other character:
            // VARCHAR(80) gives 80, plain TEXT gives 50, and a bracket without a number gives 0,
            // raised to 1.
            f.size = open == std::string::npos ? 50 : std::max(1, std::atoi(declared.c_str() + open + 1));
        } else {
            continue;
        }
        fields.push_back(f);
    }
    if (!fields.empty()) dict.AddFieldDefinitions("Location", fields, false);
}

std::vector<std::string> remove_uncreated_fields(const std::vector<optional_field_item>& items,
                                                 const std::vector<std::string>& location_columns)
{
    std::vector<std::string> removed;
    TdmDict& dict = get_data_dictionary();
    if (!locate_location_table(dict)) return removed;
    dict.RefreshDataSet(dict.cdField);
    for (const optional_field_item& item : items) {
        if (!dict.cdField.locate("FieldId", ds_value(item.field_id))) continue;
        const std::string name = dict.cdField.text("FieldName");
        // A field whose column exists in Location stays in the dictionary; only definitions
        // without a column go on to be removed.
        if (std::any_of(location_columns.begin(), location_columns.end(),
                        [&](const std::string& c) { return same_field_name(c, name); }))
            continue;
        if (dict.cdField.remove()) removed.push_back(name);
    }
    dict.RefreshDataSet(dict.cdField);
    return removed;
}

// An index out of range gives an empty name, which add_new_location_field would pass on to the
// dictionary, so the type must have been validated before.
const char* field_type_name(int index) { return index >= 0 && index < 4 ? type_names[index] : ""; }

int field_type_index(const std::string& type_name)
{
    // Type names must match exactly, case included, unlike field names. The -1 for an unknown name
    // is what validate_new_field reports as a missing type.
    for (int i = 0; i < 4; ++i)
        if (type_name == type_names[i]) return i;
    return -1;
}

void new_field_name_exit(new_field_texts& texts)
{
    // The label, and through it the description, takes the name as typed; only afterwards is the
    // name reduced to identifier characters. In the other order the label would lose what the
    // reduction removes.
    if (!texts.field_name.empty() && trimmed_field_text(texts.label).empty()) texts.label = texts.field_name;
    if (trimmed_field_text(texts.description).empty()) texts.description = texts.label;
    texts.field_name = identifier_chars_only(texts.field_name);
}

std::vector<std::string> validate_new_field(new_field_texts& texts)
{
    // Name and label fill each other, so either one is enough. With only the label "Casing" typed,
    // the name is built from it and the description becomes "Casing"; with both empty the first
    // message appears.
    if (texts.field_name.empty() && !trimmed_field_text(texts.label).empty()) texts.field_name = identifier_chars_only(texts.label);
    if (!texts.field_name.empty() && trimmed_field_text(texts.label).empty()) texts.label = texts.field_name;
    if (trimmed_field_text(texts.description).empty()) texts.description = texts.label;
    std::vector<std::string> problems;
    if (texts.field_name.empty() || trimmed_field_text(texts.label).empty()) problems.push_back("You must enter a Display Label.");
    if (texts.type_index < 0 || texts.type_index > 3) problems.push_back("You must choose a Field Type.");
    return problems;
}

std::string new_field_name_problem(const std::string& name, const std::vector<std::string>& location_columns)
{
    // One leading character plus up to 49 more allows names of 1 to 50 characters; an empty name
    // fails here too.
    static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]{0,49}");
    if (!std::regex_match(name, identifier))
        return "The name must be a letter or underscore followed by at most 49 letters, digits or underscores.";
    // The keyword list is in capitals, so the name is raised to match: "order" is refused, while
    // "order_no" passes because whole words are compared.
    const std::string upper = upper_case(name);
    for (const char* k : keywords)
        if (upper == k) return "'" + name + "' is a reserved word of the database.";
    for (const std::string& c : location_columns)
        if (same_field_name(c, name)) return "The Location table already has a field '" + c + "'.";
    return "";
}

std::string add_new_location_field(const new_field_texts& texts, const std::vector<std::string>& location_columns)
{
    // validate_new_field does not look at reserved words, length or duplicates, so this test must
    // stay ahead of the dictionary call.
    const std::string problem = new_field_name_problem(texts.field_name, location_columns);
    if (!problem.empty()) return "The field could not be added.\r" + problem;
    TdmDict& dict = get_data_dictionary();
    if (!dict.AddFieldDefinition("Location", texts.field_name, texts.label, texts.description,
                                 field_type_name(texts.type_index), true, 50))
        return "The field could not be added.";
    return "";
}
