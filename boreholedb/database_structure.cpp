/*
 * Builds a SQLite project database from the tables, fields and indexes of the data dictionary, and
 * compares an existing database with them, adding what is absent. The dictionary's data sets act
 * as cursors: the current cdTable row decides which fields and indexes are read, so a caller
 * positions a row before calling the next routine down. A structure_table carries the database
 * side of that table through the column, rebuild and index steps, in that order. Foreign keys are
 * collected in a queue and applied last, with one rebuild per table. Inner routines fail by
 * throwing data_set_error, which the entry points turn into an io_error and the TdmDict methods
 * into a reported message.
 */
#include "boreholedb/database_structure.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>

#include "boreholedb/data_dictionary.h"
#include "core/number_text.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/status.h"
#include "platform/database.h"
#include "platform/schema_catalogue.h"

// A file name is appended directly, so the text has to end with "Data Source=".
// CreateEmptyDatabase takes the string apart again and refuses it unless the Provider item
// contains "Microsoft.Jet.".
const char* const project_connection_prefix = "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=";

// The working state for one table. While exists is false, AddColumn only collects columns in def,
// and afterwards it alters the real table. Setting rebuild asks the caller to recreate the table
// from def, because the change cannot be made by adding a column.
struct structure_table {
    database_catalog& catalog;
    catalogue_table def;
    bool exists = false;
    bool rebuild = false;
    catalogue_index checked_index;  // the database's index that CheckIndexColumns compares
};

namespace {

// SQLite has no place of its own for column descriptions, so they are kept in this ordinary table,
// keyed by table and column name.
constexpr const char* description_table = "ov_column_description";

// Names from the dictionary reach SQL text only when they are made of
// letters, digits, "_" and "-" (and are quoted even then).
const std::string& checked_name(const std::string& name)
{
    // An empty name is refused as well. The cast to unsigned char below is needed because isalnum
    // is undefined for negative char values, which bytes above 127 can be.
    bool ok = !name.empty();
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) ok = false;
    if (!ok) throw data_set_error("The name '" + name + "' of the data dictionary cannot be used in the database.");
    return name;
}

// Maps a dictionary kind to the type written in the SQL: String with size 50 gives VARCHAR(50),
// while Color and Boolean are both plain INTEGER. The size counts only for the two text kinds. An
// unknown kind throws, so a new kind has to be added here before a table can use it.
std::string declared_type(const std::string& kind, int64_t size)
{
    if (kind == "String" || kind == "BitmapFile") return "VARCHAR(" + std::to_string(size) + ")";
    if (kind == "Float") return "REAL";
    if (kind == "Integer" || kind == "Color" || kind == "Pattern" || kind == "Symbol" || kind == "Boolean")
        return "INTEGER";
    if (kind == "Datetime" || kind == "Memo") return "TEXT";
    if (kind == "Blob") return "BLOB";
    throw data_set_error("Bad Field Type: " + kind);
}

// Cuts at the bracket, so VARCHAR(50) becomes VARCHAR. Without a bracket find gives npos and
// substr returns the whole text, so INTEGER stays as it is. This lets type and size be compared
// separately.
std::string base_type(const std::string& declared) { return declared.substr(0, declared.find('(')); }

bool is_text_kind(const std::string& kind) { return kind == "String" || kind == "BitmapFile"; }

// A boolean text as the dictionary writes defaults: -1 when it is none.
int truth_value(std::string text)
{
    // Lower-casing first makes "True", "YES" and "no" match the fixed spellings below.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "yes" || text == "-1" || text == "1") return 1;
    if (text == "false" || text == "no" || text == "0") return 0;
    return -1;
}

// The text may be pasted unquoted into SQL, so parsing is not enough: the character list also
// shuts out words such as "inf", hexadecimal forms and blanks.
bool is_number(const std::string& text)
{
    double value = 0;
    return read_file_real(text, value) && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

std::string without_double_quotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// The SQL literal of a dictionary default: numbers as numbers, a
// Boolean's truth as 1 or 0, anything else as a quoted text.
std::string default_literal(const std::string& kind, const std::string& value)
{
    // Double quotes are dropped before the kind is looked at, so "Yes" in quotes on a Boolean
    // gives 1, and "12" on an Integer gives 12. On a String the same 12 becomes a quoted text. A
    // Boolean text that is no known truth word falls through to the number and text rules.
    const std::string text = without_double_quotes(value);
    if (kind == "Boolean" && truth_value(text) >= 0) return std::to_string(truth_value(text));
    if (kind != "String" && kind != "BitmapFile" && kind != "Memo" && is_number(text)) return text;
    return quote_text_literal(text);
}

// The default of a column as text: a quoted literal without its quotes.
std::string default_text(const catalogue_column& c)
{
    // No default and an empty default both come out as an empty text.
    if (!c.default_sql) return {};
    const std::string& sql = *c.default_sql;
    if (sql.size() >= 2 && sql.front() == '\'' && sql.back() == '\'') {
        std::string out;
        // Walks between the outer quotes and folds each doubled quote into one: 'it''s' gives
        // it's, because after the first inner quote is copied the index skips its twin.
        for (size_t i = 1; i + 1 < sql.size(); ++i) {
            out += sql[i];
            if (sql[i] == '\'' && sql[i + 1] == '\'') ++i;
        }
        return out;
    }
    return sql;
}

// Turns a refused statement into an exception, so that a sequence of steps stops at the first
// failure and an open work_transaction rolls back.
void run(db_connection& db, const std::string& sql)
{
    if (!db.execute(sql)) throw data_set_error(db.last_error());
}

// One transaction over a step of the work, rolled back unless committed
// (a table's rebuild runs between two of them: it needs its own).
class work_transaction {
public:
    // If BEGIN fails the constructor throws, the object never exists and its destructor does not
    // run, so no ROLLBACK is sent for a transaction that was not opened.
    explicit work_transaction(db_connection& db) : db_(db) { run(db_, "BEGIN"); }
    ~work_transaction()
    {
        // Uses execute and not run, because this may happen while another exception is unwinding,
        // and a second one thrown from a destructor would end the program.
        if (open_) db_.execute("ROLLBACK");
    }
    void commit()
    {
        open_ = false;
        run(db_, "COMMIT");
    }

private:
    db_connection& db_;
    bool open_ = true;
};

void ensure_description_table(db_connection& db)
{
    // NOCASE on both key columns makes lookups and replacements ignore the case of ASCII letters,
    // in line with how SQLite treats table and column names.
    run(db, std::string("CREATE TABLE IF NOT EXISTS ") + quote_identifier(description_table) +
                " (TableName TEXT NOT NULL COLLATE NOCASE, ColumnName TEXT NOT NULL COLLATE NOCASE, "
                "Description TEXT, PRIMARY KEY (TableName, ColumnName))");
}

std::string read_description(db_connection& db, const std::string& table, const std::string& column)
{
    // A database without the description table is a normal case and reads as an empty description;
    // so does a column that has no row in it.
    if (!db.has_table(description_table)) return {};
    db_statement q = db.prepare(std::string("SELECT Description FROM ") + quote_identifier(description_table) +
                                " WHERE TableName = ?1 AND ColumnName = ?2");
    q.bind(1, table).bind(2, column);
    return q.next_row() ? q.text(0) : std::string();
}

void write_description(db_connection& db, const std::string& table, const std::string& column,
                       const std::string& description)
{
    ensure_description_table(db);
    // The primary key over both names makes this an insert for a new column and a replacement for
    // a known one, so there is at most one description per column.
    db_statement q = db.prepare(std::string("INSERT OR REPLACE INTO ") + quote_identifier(description_table) +
                                " (TableName, ColumnName, Description) VALUES (?1, ?2, ?3)");
    q.bind(1, table).bind(2, column).bind(3, description);
    if (!q.run()) throw data_set_error(db.last_error());
}

// The kind name of the current Field row.
std::string field_kind(TdmDict& dict) { return dict.cdField.text("ColType"); }

// The related table and column of the current Field row's foreign key.
void foreign_target(TdmDict& dict, std::string& table, std::string& column)
{
    // Works from the ids on the current cdField row. The related table is located first, then
    // cdForeignField is refreshed and searched for the column. An id that is not found leaves an
    // empty name, and that ends in the exception below, not in a half-described key.
    TdmDict::LocateById(dict.cdForeignTable, dict.cdField.integer("ForeignTableId"));
    table = dict.cdForeignTable.eof() ? std::string() : dict.cdForeignTable.text("TableName");
    dict.RefreshDataSet(dict.cdForeignField);
    TdmDict::LocateById(dict.cdForeignField, dict.cdField.integer("ForeignFieldId"));
    column = dict.cdForeignField.eof() ? std::string() : dict.cdForeignField.text("FieldName");
    if (table.empty() || column.empty())
        throw data_set_error("The foreign key of column '" + dict.cdField.text("FieldName") +
                             "' names no table or column of the data dictionary.");
}

// Describes the foreign key of the current cdField row as belonging to the given table. Both
// related names are checked here because they come from other dictionary rows than the ones the
// callers have already checked.
TForeignKeyInfo foreign_key_info(TdmDict& dict, const std::string& table, int size)
{
    TForeignKeyInfo key;
    key.table_name = table;
    key.column_name = dict.cdField.text("FieldName");
    key.column_type = TdmDict::KindToDataType(field_kind(dict));
    key.defined_size = size;
    foreign_target(dict, key.related_table, key.related_column);
    checked_name(key.related_table);
    checked_name(key.related_column);
    return key;
}

int fixed_or_size(TdmDict& dict)
{
    return dict.cdField.boolean("IsFixed") ? 0 : static_cast<int>(dict.cdField.integer("Size"));
}

// Fills the placeholders from left to right. A %d takes text just like %s, so numbers must be
// passed through std::to_string. Placeholders beyond the five arguments become empty, and surplus
// arguments are ignored.
void add_line(std::vector<std::string>& report, const char* format, const std::string& a, const std::string& b = {},
              const std::string& c = {}, const std::string& d = {}, const std::string& e = {})
{
    // The formats hold only %s in order; filled by hand so that no text
    // from the database is ever read as a format.
    std::string out;
    const std::string* args[] = {&a, &b, &c, &d, &e};
    int next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            // Arguments are appended whole and not scanned again, so a percent sign inside a
            // column name or default value stays literal.
            out += next < 5 ? *args[next++] : std::string();
            ++p;
        } else {
            out += *p;
        }
    }
    report.push_back(out);
}

} // namespace

// Index names in SQLite are shared by the whole database, not kept per table, so the table name
// goes in front. Creating, checking and finding indexes all have to build the name here, otherwise
// an existing index would look absent.
std::string database_index_name(const std::string& table, const std::string& index) { return table + "." + index; }

// ---- creating -----------------------------------------------------------

bool CreateEmptyDatabase(TdmDict&, std::string& connection_string, std::unique_ptr<database_catalog>& catalog,
                         const database_creation_calls& calls)
{
    if (connection_string.empty()) {
        const std::string file = calls.choose_file ? calls.choose_file() : std::string();
        // Without a chosen file, or without a chooser at all, the call ends quietly: false and no
        // message.
        if (file.empty()) return false;
        connection_string = project_connection_prefix + file;
    }
    std::vector<std::pair<std::string, std::string>> items;
    size_t start = 0;
    // Splits at semicolons. For "A=1;B=2" the first item runs from 0 to 3, the second from 4 to 7,
    // then start is 8 and the loop ends. The min turns npos into the text's length for the last
    // item, and empty items, as after a trailing semicolon, are dropped.
    while (start <= connection_string.size()) {
        const size_t end = std::min(connection_string.find(';', start), connection_string.size());
        const std::string item = connection_string.substr(start, end - start);
        if (!item.empty()) {
            // Only the first equals sign separates, so a value may contain more of them. An item
            // without one becomes a name with an empty value.
            const size_t eq = item.find('=');
            items.emplace_back(item.substr(0, eq), eq == std::string::npos ? std::string() : item.substr(eq + 1));
        }
        start = end + 1;
    }
    // The first item with the name wins, whatever its case. An absent name gives an empty text,
    // the same as an empty value.
    const auto value_of = [&](const char* name) {
        for (const auto& [n, v] : items)
            if (same_identifier(n, name)) return v;
        return std::string();
    };
    const std::string provider = value_of("Provider");
    if (provider.empty() || provider.find("Microsoft.Jet.") == std::string::npos) {
        message_box(dialog_kind::error, "Database must be Access (Jet).");
        return false;
    }
    const std::string file = value_of("Data Source");
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        const std::string question = "The database: " + file + " already exists. Delete it?";
        // The caller's own question is used when there is one, otherwise a dialog whose default is
        // cancel. Anything but consent leaves the old file untouched and returns false.
        const bool replace = calls.confirm_replace
                                 ? calls.confirm_replace(question)
                                 : message_dialog(dialog_kind::warning, question,
                                                  dialog_button::ok | dialog_button::cancel,
                                                  dialog_result::cancel) == dialog_result::ok;
        if (!replace) return false;
        // The result is kept in ec and examined before the new file is opened, so a file that
        // could not be removed is reported and not opened.
        std::filesystem::remove(file, ec);
    }
    std::string cleaned;
    for (const auto& [n, v] : items) {
        if (same_identifier(n, "Persist Security Info")) continue;
        if (!cleaned.empty()) cleaned += ";";
        cleaned += n + "=" + v;
    }
    // The caller's string is replaced by the rebuilt one, without the "Persist Security Info" item
    // and without empty items. CreateDatabase passes this text on as the created connection
    // string.
    connection_string = cleaned;

    auto owned = std::make_unique<db_connection>();
    // The order matters: open is tried only when there is a file name and ec holds no failure from
    // the exists or remove call above. The choice of the message below follows the same order.
    if (file.empty() || ec || !owned->open(file, db_connection::open_mode::create)) {
        const std::string why = file.empty() ? std::string("The connection string names no Data Source.")
                                : ec         ? ec.message()
                                             : owned->last_error();
        error_obj().Report(TErrorSeverity::error, "Error message: " + why + "\rError number: 0\rSource: " + file +
                                                      "\rHelpFile: \rHelpContext: 0");
        return false;
    }
    // The catalog is made from the connection first and then takes ownership of it. Moving the
    // unique_ptr does not move the connection itself, so its address stays valid.
    catalog = std::make_unique<database_catalog>(*owned);
    catalog->owned = std::move(owned);
    return true;
}

// Success is signalled by a non-empty created text together with an empty error. When
// CreateEmptyDatabase returns false, because the user declined or because it has already shown its
// message, both come back empty, so a caller must look at created as well.
io_error CreateDatabase(TdmDict& dict, const std::string& connection_string, std::string& created,
                        const database_creation_calls& calls)
{
    created.clear();
    std::string cleaned = connection_string;
    std::unique_ptr<database_catalog> catalog;
    if (!CreateEmptyDatabase(dict, cleaned, catalog, calls)) return {};
    // Copied now because the failure path needs the name after the catalog, and the connection in
    // it, are gone.
    const std::string file = catalog->db.file();
    try {
        // A new file: nothing to lose if the machine stops half-way, so the
        // tables are made without waiting for the disk after each one.
        run(catalog->db, "PRAGMA synchronous = OFF");
        ensure_description_table(catalog->db);
        foreign_key_queue queue;
        dict.RefreshDataSet(dict.cdTable);
        for (dict.cdTable.first(); !dict.cdTable.eof(); dict.cdTable.next()) {
            // One transaction per dictionary table: an exception in CreateTable skips the commit
            // and rolls that table back before the handler deletes the file.
            work_transaction work(catalog->db);
            CreateTable(dict, *catalog, queue);
            work.commit();
        }
        // Runs after the loop, when the tables the keys point to have been made, and outside a
        // work_transaction because rebuilding needs its own.
        CreateForeignKeys(dict, *catalog, queue);
        run(catalog->db, std::string("PRAGMA synchronous = ") + catalog->db.durable_synchronous());
    } catch (const std::exception& e) {
        // Closes the connection before the file is removed; on Windows an open file generally
        // cannot be deleted. A failure to delete is ignored, so that the original error is the one
        // returned.
        catalog.reset();
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return {io_error_code::cannot_write, "The database " + file + " could not be created: " + e.what()};
    }
    created = cleaned;
    return {};
}

// Creates the table of the current cdTable row. The caller provides the transaction, and later has
// to hand the queue to CreateForeignKeys, since the table is made here without its foreign keys.
void CreateTable(TdmDict& dict, database_catalog& catalog, foreign_key_queue& queue)
{
    structure_table table{catalog, {}, false, false, {}};
    table.def.name = checked_name(dict.cdTable.text("TableName"));
    // With exists still false this sends no CREATE or ALTER for the table; it fills def and the
    // queue and stores the descriptions.
    AddColumns(dict, table, queue);
    // SQLite makes a table with its columns and primary key in one
    // statement: the table is created once its columns are known.
    run(catalog.db, create_table_sql(table.def));
    table.exists = true;
    table.rebuild = false;
    // Indexes need the real table, so they come after the CREATE statement.
    AddIndexes(dict, table);
}

void AddColumns(TdmDict& dict, structure_table& table, foreign_key_queue& queue)
{
    dict.RefreshDataSet(dict.cdField);
    for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next()) AddColumn(dict, table, queue);
}

// Adds the current cdField row to the table in one of three ways: collected for a table not yet
// created, marked for a rebuild when it is a key column, or added at once by ALTER TABLE. In each
// case def is kept in step, because later checks and a rebuild read it.
void AddColumn(TdmDict& dict, structure_table& table, foreign_key_queue& queue)
{
    memory_data_set& f = dict.cdField;
    const std::string kind = field_kind(dict);
    catalogue_column c;
    c.name = checked_name(f.text("FieldName"));
    c.declared_type = declared_type(kind, f.integer("Size"));
    c.base_type = base_type(c.declared_type);
    c.size = is_text_kind(kind) ? static_cast<int>(f.integer("Size")) : 0;
    c.not_null = f.boolean("IsRequired");
    c.auto_increment = f.boolean("IsAutoInc");
    // An auto-increment column gets its value from the database, so a dictionary default on it is
    // ignored. An empty default text means no default, not an empty string.
    if (!c.auto_increment && !f.text("DefaultValue").empty()) c.default_sql = default_literal(kind, f.text("DefaultValue"));
    if (f.boolean("IsPrimaryKey")) {
        // Key columns are numbered in the order the fields are read. With no key yet, other
        // positions are 0 and the result is 1; with one key column at 1 it is 2.
        int position = 1;
        for (const auto& other : table.def.columns)
            position = std::max(position, other.primary_key_position + 1);
        c.primary_key_position = position;
    }
    db_connection& db = table.catalog.db;
    if (!table.exists) {
        table.def.columns.push_back(c);
    } else if (c.primary_key_position > 0) {
        // A new key column: the table is rebuilt with it.
        table.def.columns.push_back(c);
        table.rebuild = true;
    } else {
        // Rows that are already there have no value for a required column
        // without a default: it is added allowing nulls.
        catalogue_column added = c;
        // SQLite refuses ADD COLUMN with NOT NULL unless there is a default that is not null, so
        // the constraint is kept only together with a default.
        if (!added.default_sql) added.not_null = false;
        std::string sql = "ALTER TABLE " + quote_identifier(table.def.name) + " ADD COLUMN " +
                          quote_identifier(added.name) + " " + added.declared_type;
        if (added.not_null) sql += " NOT NULL";
        if (added.default_sql) sql += " DEFAULT " + *added.default_sql;
        run(db, sql);
        table.def.columns.push_back(added);
    }
    write_description(db, table.def.name, c.name, f.text("ShortDesc"));
    if (f.boolean("IsForeignKey")) {
        TForeignKeyInfo key = foreign_key_info(dict, table.def.name, fixed_or_size(dict));
        // The queue's text is the related table's name followed by this table's. std::move is only
        // a cast, and the joined text is a finished temporary before emplace_back takes the key
        // over, so key is still whole when it is read.
        queue.emplace_back(key.related_table + key.table_name, std::move(key));
    }
}

void AddIndexes(TdmDict& dict, structure_table& table)
{
    dict.RefreshDataSet(dict.cdIndex);
    // Primary indexes are skipped because the primary key is already part of the CREATE TABLE
    // statement.
    for (dict.cdIndex.first(); !dict.cdIndex.eof(); dict.cdIndex.next())
        if (!dict.cdIndex.boolean("IsPrimary")) AddIndex(dict, table);
}

// Creates the index of the current cdIndex row. Its columns follow the order of cdIndexFields, for
// example "A", "B" DESC when only the second is not ascending.
void AddIndex(TdmDict& dict, structure_table& table)
{
    const std::string index = checked_name(dict.cdIndex.text("IndexName"));
    dict.RefreshDataSet(dict.cdIndexFields);
    std::string columns;
    for (dict.cdIndexFields.first(); !dict.cdIndexFields.eof(); dict.cdIndexFields.next()) {
        if (!columns.empty()) columns += ", ";
        columns += quote_identifier(checked_name(dict.cdIndexFields.text("Field")));
        if (!dict.cdIndexFields.boolean("IsAscending")) columns += " DESC";
    }
    if (columns.empty()) throw data_set_error("The index '" + index + "' of table '" + table.def.name + "' has no columns.");
    run(table.catalog.db, std::string("CREATE ") + (dict.cdIndex.boolean("IsUnique") ? "UNIQUE " : "") + "INDEX " +
                              quote_identifier(database_index_name(table.def.name, index)) + " ON " +
                              quote_identifier(table.def.name) + " (" + columns + ")");
}

// SQLite cannot add a foreign key to an existing table, so the table is rebuilt from a definition
// that includes it. Call this with no work_transaction open.
void CreateForeignKeys(TdmDict&, database_catalog& catalog, const foreign_key_queue& queue)
{
    schema_catalogue schema(catalog.db);
    std::vector<std::string> tables;
    for (const auto& entry : queue) {
        const auto& key = entry.second;
        // Collects the distinct tables that own queued keys, in queue order, ignoring case, so
        // that a table with three new keys is rebuilt once and not three times.
        if (std::none_of(tables.begin(), tables.end(), [&](const std::string& t) { return same_identifier(t, key.table_name); }))
            tables.push_back(key.table_name);
    }
    // Each table takes all its new keys in one rebuild.
    for (const auto& table : tables) {
        std::optional<catalogue_table> def = schema.table(table);
        if (!def) throw data_set_error("no such table: " + table);
        for (const auto& entry : queue) {
            const auto& key = entry.second;
            if (!same_identifier(key.table_name, table)) continue;
            // A key counts as present when its first column and its related table match. New keys
            // are added to the same list, so a key queued twice is also added only once.
            const bool present = std::any_of(def->foreign_keys.begin(), def->foreign_keys.end(), [&](const auto& fk) {
                return !fk.columns.empty() && same_identifier(fk.columns[0], key.column_name) &&
                       same_identifier(fk.related_table, key.related_table);
            });
            if (!present) def->foreign_keys.push_back({key.related_table, {key.column_name}, {key.related_column}});
        }
        // rebuild_table returns the failure as text, and an empty text means success.
        if (const std::string failure = schema.rebuild_table(*def); !failure.empty()) throw data_set_error(failure);
    }
}

// ---- checking -----------------------------------------------------------

void report_column_property(std::vector<std::string>& report, const std::string& property, const std::string& column,
                            const std::string& value)
{
    add_line(report, "  * column '%s' property: '%s' is incorrectly set to %s", column, property, value);
}

// Absent tables, columns, indexes and keys are added and descriptions corrected, while most other
// differences are only reported. Each step commits on its own, so after an error the steps already
// committed remain, but the caller gets the error in place of the report.
io_result<std::vector<std::string>> CheckDatabaseStructure(db_connection& connection, TdmDict& dict,
                                                           run_context& context)
{
    context.status("Checking database structure ");
    std::vector<std::string> report{"Tables Validated:"};
    database_catalog catalog(connection);
    schema_catalogue schema(connection);
    foreign_key_queue queue;
    try {
        dict.cdTable.open();
        for (dict.cdTable.first(); !dict.cdTable.eof(); dict.cdTable.next()) {
            const std::string name = dict.cdTable.text("TableName");
            std::optional<catalogue_table> present = schema.table(checked_name(name));
            if (!present) {
                work_transaction work(connection);
                CreateTable(dict, catalog, queue);
                work.commit();
                report.push_back("  " + name + " - added");
                continue;
            }
            // The table's line is written provisionally and its position remembered, because the
            // verdict is known only after the checks have appended their own lines below it.
            const size_t line = report.size();
            report.push_back("  " + name);
            structure_table table{catalog, *present, true, false, {}};
            {
                work_transaction work(connection);
                CheckColumns(dict, table, queue, report);
                work.commit();
            }
            // The column step has committed by now, which leaves the connection free for the
            // rebuild's own transaction. The definition is then read back so the index check
            // compares what is really in the database.
            if (table.rebuild) {
                if (const std::string failure = schema.rebuild_table(table.def); !failure.empty())
                    throw data_set_error(failure);
                table.def = *schema.table(name);
                table.rebuild = false;
            }
            {
                work_transaction work(connection);
                CheckIndexes(dict, table, report);
                work.commit();
            }
            // If nothing followed the table's line it is "verified". Any added line marks it as
            // having errors, even one that tells of a column or index just added.
            report[line] = report.size() == line + 1 ? "  " + name + " - verified" : "* " + name + " - has errors *";
        }
        CreateForeignKeys(dict, catalog, queue);
    } catch (const std::exception& e) {
        return io_error{io_error_code::cannot_write,
                        "The structure of the database " + connection.file() + " could not be checked: " + e.what()};
    }
    return report;
}

// Goes through the current table's dictionary fields. Type, size, auto-increment and default
// differences are reported and left alone. Columns that exist only in the database are not
// mentioned.
void CheckColumns(TdmDict& dict, structure_table& table, foreign_key_queue& queue, std::vector<std::string>& report)
{
    memory_data_set& f = dict.cdField;
    db_connection& db = table.catalog.db;
    dict.RefreshDataSet(f);
    for (f.first(); !f.eof(); f.next()) {
        const std::string field = checked_name(f.text("FieldName"));
        const std::string kind = field_kind(dict);
        const catalogue_column* found = table.def.column(field);
        if (!found) {
            AddColumn(dict, table, queue);
            add_line(report, "    column '%s' added to table '%s'", field, table.def.name);
            continue;
        }
        const catalogue_column column = *found;
        const std::string expected_type = base_type(declared_type(kind, f.integer("Size")));
        // The size is looked at only when the type agrees: VARCHAR(40) against a String of 50 is a
        // wrong size, whereas INTEGER gets just the wrong-type line.
        if (column.base_type != expected_type) {
            add_line(report, "  * column '%s' is the wrong type, field should be: %s ", column.name, kind);
        } else if (is_text_kind(kind) && column.size != f.integer("Size")) {
            add_line(report, "  * column '%s' is the wrong size, field length should be: %d not %d ", column.name,
                     std::to_string(f.integer("Size")), std::to_string(column.size));
        }
        const std::string description = read_description(db, table.def.name, column.name);
        if (description != f.text("ShortDesc")) {
            // Reported with the old text first, then overwritten, so a second check finds the
            // description in order.
            report_column_property(report, "Description", column.name, description);
            write_description(db, table.def.name, column.name, f.text("ShortDesc"));
        }
        const bool auto_number = f.boolean("IsAutoInc");
        if (auto_number != column.auto_increment)
            report_column_property(report, "AutoIncrement", column.name, column.auto_increment ? "True" : "False");
        if (!auto_number && !f.text("DefaultValue").empty()) {
            const std::string current = without_double_quotes(default_text(column));
            const std::string wanted = without_double_quotes(f.text("DefaultValue"));
            // Quotes are ignored, and Booleans are compared by meaning: a stored 1 equals "Yes" in
            // the dictionary. The test for >= 0 keeps two different unknown words, which both give
            // -1, from counting as equal.
            const bool same = current == f.text("DefaultValue") || current == wanted ||
                              (kind == "Boolean" && truth_value(current) >= 0 &&
                               truth_value(current) == truth_value(wanted));
            if (!same) report_column_property(report, "Default", column.name, current);
        }
        if (f.boolean("IsPrimaryKey")) {
            const std::vector<std::string> key = table.def.primary_key();
            if (!key.empty()) {
                if (key.front() != field)
                    add_line(report, "  **column '%s' should be the Primary Key for table '%s', instead it is '%s'**",
                             field, table.def.name, key.front());
            } else {
                // The table has no primary key at all. It is set in def only, and the caller's
                // rebuild puts it in the database. Auto-increment is kept only for an INTEGER
                // column, the one type SQLite allows it on.
                catalogue_column* c = table.def.column(field);
                c->primary_key_position = 1;
                c->auto_increment = auto_number && c->base_type == "INTEGER";
                table.rebuild = true;
            }
        }
        if (f.boolean("IsForeignKey")) {
            TForeignKeyInfo key = foreign_key_info(dict, table.def.name, fixed_or_size(dict));
            const catalogue_foreign_key* existing = nullptr;
            for (const auto& fk : table.def.foreign_keys)
                if (!fk.columns.empty() && same_identifier(fk.columns[0], field)) existing = &fk;
            // A key into another table or column is reported but not replaced. Only a column
            // without any foreign key is queued, to be added after all tables have been checked.
            if (existing) {
                if (!same_identifier(existing->related_table, key.related_table))
                    add_line(report,
                             "  **column '%s' should be a Foreign Key for table '%s' into '%s', instead it is to '%s'**",
                             field, table.def.name, key.related_table, existing->related_table);
                else if (!same_identifier(existing->related_columns[0], key.related_column))
                    add_line(report,
                             "  **column '%s' should be a Foreign Key for table '%s' into '%s.%s', instead it is to "
                             "'%s'**",
                             field, table.def.name, key.related_table, key.related_column,
                             existing->related_columns[0]);
            } else {
                queue.emplace_back(key.related_table + key.table_name, std::move(key));
            }
        }
    }
}

// Runs after the columns are settled, because the null check reads their not_null flags from
// table.def and a new index may need a column that was just added.
void CheckIndexes(TdmDict& dict, structure_table& table, std::vector<std::string>& report)
{
    memory_data_set& ix = dict.cdIndex;
    dict.RefreshDataSet(ix);
    for (ix.first(); !ix.eof(); ix.next()) {
        if (ix.boolean("IsPrimary")) continue;
        const std::string name = checked_name(ix.text("IndexName"));
        const catalogue_index* found = table.def.index(database_index_name(table.def.name, name));
        if (!found) {
            // A freshly made index comes straight from the dictionary, so its further checks are
            // skipped.
            AddIndex(dict, table);
            add_line(report, "    index '%s' added to table '%s'", name, table.def.name);
            continue;
        }
        const bool unique = ix.boolean("IsUnique");
        if (found->unique != unique) {
            add_line(report, unique ? "  * index '%s' should be an unique index, but is not. "
                                    : "  * index '%s' should not be an unique index, but it is. ",
                     name);
        } else {
            // An index has no null setting of its own in SQLite, so it is derived: one nullable
            // column among those indexed is enough to allow nulls. This is compared only when the
            // uniqueness already agrees.
            bool allows_nulls = false;
            for (const auto& c : found->columns)
                if (const catalogue_column* col = table.def.column(c.name); col && !col->not_null) allows_nulls = true;
            if (ix.boolean("AllowNulls") && !allows_nulls)
                add_line(report, "  * index '%s' should allow null values, but does not. ", name);
            else if (!ix.boolean("AllowNulls") && allows_nulls)
                add_line(report, "  * index '%s' should not allow null values, but does.", name);
        }
        // CheckIndexColumns takes the database side from here and the dictionary side from the
        // current cdIndex row, so both must describe the same index when it is called.
        table.checked_index = *found;
        CheckIndexColumns(dict, table, report);
    }
}

// Compares the columns pairwise in order, since an index on A,B is not the same as one on B,A. The
// first mismatch reports the whole wanted list and ends the comparison; a wrong direction is
// reported per column and the loop goes on.
void CheckIndexColumns(TdmDict& dict, const structure_table& table, std::vector<std::string>& report)
{
    memory_data_set& fields = dict.cdIndexFields;
    dict.RefreshDataSet(fields);
    const std::string index = dict.cdIndex.text("IndexName");
    std::string wanted;
    for (const auto& n : dict.index_field_names()) wanted += (wanted.empty() ? "" : ",") + n;
    const auto& columns = table.checked_index.columns;
    size_t position = 0;
    bool wrong_columns = false;
    for (fields.first(); !fields.eof(); fields.next(), ++position) {
        const std::string name = fields.text("Field");
        if (position >= columns.size() || !same_identifier(columns[position].name, name)) {
            add_line(report, "  **the index '%s' should be indexed on [%s]", index, wanted);
            wrong_columns = true;
            break;
        }
        const bool ascending = fields.boolean("IsAscending");
        if (ascending && columns[position].descending)
            add_line(report, "  **the index field '%s.%s' should be indexed ascending.", index, name);
        else if (!ascending && !columns[position].descending)
            add_line(report, "  **the index field '%s.%s' should be indexed descending.", index, name);
    }
    // Catches surplus columns in the database. With A,B wanted and A,B,C found, the loop ends at
    // position 2 while there are 3 columns. After a mismatch this is skipped, so the same line
    // does not appear twice.
    if (!wrong_columns && columns.size() > position)
        add_line(report, "  **the index '%s' should be indexed on [%s]", index, wanted);
}

// ---- the check on open ---------------------------------------------------

std::vector<std::string> StructureFaults(db_connection& connection, TdmDict& dict)
{
    std::vector<std::string> faults;
    schema_catalogue schema(connection);
    dict.cdTable.open();
    for (dict.cdTable.first(); !dict.cdTable.eof(); dict.cdTable.next()) {
        const std::string name = dict.cdTable.text("TableName");
        const std::optional<catalogue_table> table = schema.table(name);
        if (!table) {
            faults.push_back("no such table: " + name);
            // An absent table gives one fault; its fields and indexes are not listed as well.
            continue;
        }
        const bool has_key = !table->primary_key().empty();
        memory_data_set& f = dict.cdField;
        dict.RefreshDataSet(f);
        for (f.first(); !f.eof(); f.next()) {
            const std::string field = f.text("FieldName");
            if (!table->column(field)) {
                faults.push_back("no such column: " + name + "." + field);
                continue;
            }
            // has_key belongs to the whole table, so a table with any primary key passes, and one
            // without gets a fault for each key field in the dictionary.
            if (f.boolean("IsPrimaryKey") && !has_key) faults.push_back("no primary key: " + name + "." + field);
            if (f.boolean("IsForeignKey") &&
                std::none_of(table->foreign_keys.begin(), table->foreign_keys.end(), [&](const auto& fk) {
                    return !fk.columns.empty() && same_identifier(fk.columns[0], field);
                }))
                faults.push_back("no foreign key: " + name + "." + field);
        }
        memory_data_set& ix = dict.cdIndex;
        dict.RefreshDataSet(ix);
        for (ix.first(); !ix.eof(); ix.next()) {
            const std::string index = database_index_name(name, ix.text("IndexName"));
            if (!ix.boolean("IsPrimary") && !table->index(index)) faults.push_back("no such index: " + index);
        }
    }
    return faults;
}

// ---- what the data module calls -----------------------------------------

std::string TdmDict::CreateDatabase(const std::string& file)
{
    std::string created;
    io_error failure;
    try {
        // The leading :: is required here and in the two methods below, because inside the class
        // the member of the same name hides the free function.
        failure = ::CreateDatabase(get_data_dictionary(), project_connection_prefix + file, created);
    } catch (const std::exception& e) {
        failure = {io_error_code::cannot_write, "The database " + file + " could not be created: " + e.what()};
    }
    if (failure) {
        report_io_error(failure, TErrorSeverity::error);
        return {};
    }
    return created.empty() ? std::string() : file;
}

std::vector<std::string> TdmDict::CheckDatabaseStructure(db_connection& connection)
{
    io_result<std::vector<std::string>> result;
    try {
        result = ::CheckDatabaseStructure(connection, get_data_dictionary(), program_run_context());
    } catch (const std::exception& e) {
        result = io_error{io_error_code::cannot_write, e.what()};
    }
    // Reached after success and failure alike, so the status text set by the check is ended before
    // any error is shown.
    status_done();
    if (!result) {
        report_io_error(result.error, TErrorSeverity::error);
        // An empty list means failure: a completed check has at least its heading line.
        return {};
    }
    return result.value;
}

std::vector<std::string> TdmDict::StructureFaults(db_connection& connection)
{
    std::vector<std::string> faults;
    try {
        // The list is assigned only when the check returns normally, so faults found before an
        // exception are dropped with it.
        faults = ::StructureFaults(connection, get_data_dictionary());
    } catch (const std::exception&) {
        // A dictionary that cannot be read names no fault.
    }
    return faults;
}

// Tells whether DEPTH1 or DEPTH2, in any letter case, is declared NOT NULL in the table. A table
// with neither column, or one that does not exist, yields no matching row and so false.
bool depth_columns_required(db_connection& connection, const std::string& table)
{
    db_statement columns = connection.prepare("SELECT name, \"notnull\" FROM pragma_table_info(?1)");
    if (!columns.valid()) return false;
    columns.bind(1, table);
    bool required = false;
    while (columns.next_row()) {
        const std::string name = upper_case(columns.text(0));
        if ((name == "DEPTH1" || name == "DEPTH2") && columns.integer(1) != 0) required = true;
    }
    return required;
}
