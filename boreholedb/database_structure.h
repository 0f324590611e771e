#pragma once
// Project databases made from the data dictionary, and the check that
// compares an existing database with it table by table, column by column
// and index by index, adds what is missing and reports the rest. Nothing
// is ever removed from a database, and what the dictionary does not
// define is neither reported nor touched.
//
// On SQLite the column kinds are declared as: String and BitmapFile
// VARCHAR(n), Float REAL, Integer, Color, Pattern, Symbol and Boolean
// INTEGER, Datetime TEXT (ISO 8601), Memo TEXT, Blob BLOB. An
// auto-numbered primary key is INTEGER PRIMARY KEY AUTOINCREMENT;
// Nullable and Default are in the column definitions; a column's
// Description is kept in the table "ov_column_description". An index is
// named in the database by its table and its own name ("Interval.BhDepth");
// it allows null values when one of its columns does. A key that an
// existing table lacks is added by rebuilding the table in one
// transaction. Names from the dictionary are checked (letters, digits,
// "_" and "-") and always quoted.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"

class TdmDict;
class run_context;
class db_connection;
struct catalogue_table;

// The connection string of a project database: the prefix and the file.
extern const char* const project_connection_prefix;

// One foreign key waiting until every table exists.
struct TForeignKeyInfo {
    std::string table_name;
    std::string column_name;
    int column_type = 0;    // the kind's data type code (TdmDict::KindToDataType)
    int defined_size = 0;
    std::string related_table;
    std::string related_column;
};
// Related table name + table name, and the key, in the order met.
using foreign_key_queue = std::vector<std::pair<std::string, TForeignKeyInfo>>;

// The questions that creating a database asks its caller. Without a
// callable: no file is chosen, and an existing file is replaced only when
// the program's message routine is answered OK.
struct database_creation_calls {
    std::function<std::string()> choose_file;  // empty text: cancelled
    std::function<bool(const std::string& question)> confirm_replace;
};

// The database being made or checked: its connection and the tables
// created on it in this run.
struct database_catalog {
    explicit database_catalog(db_connection& connection) : db(connection) {}
    db_connection& db;
    std::unique_ptr<db_connection> owned;  // the connection CreateEmptyDatabase opened
};

// A table of the catalog while its columns are added: its definition so
// far, whether it exists in the database yet, and whether it must be
// rebuilt to take a new primary key.
struct structure_table;

// Asks for a file when the string is empty, checks and cleans the string
// (the provider must name the project engine, "Microsoft.Jet."), deletes
// an existing file after confirmation and creates the empty database.
bool CreateEmptyDatabase(TdmDict& dict, std::string& connection_string, std::unique_ptr<database_catalog>& catalog,
                         const database_creation_calls& calls = {});
// Creates a new database with every table of the dictionary; created is
// the cleaned connection string, empty when nothing was created. An error
// while the tables are made is returned (the half-made file removed).
io_error CreateDatabase(TdmDict& dict, const std::string& connection_string, std::string& created,
                        const database_creation_calls& calls = {});
// The steps, on the current rows of the dictionary. They throw
// data_set_error on a database error.
void CreateTable(TdmDict& dict, database_catalog& catalog, foreign_key_queue& queue);
void AddColumns(TdmDict& dict, structure_table& table, foreign_key_queue& queue);
void AddColumn(TdmDict& dict, structure_table& table, foreign_key_queue& queue);
void AddIndexes(TdmDict& dict, structure_table& table);
void AddIndex(TdmDict& dict, structure_table& table);
void CreateForeignKeys(TdmDict& dict, database_catalog& catalog, const foreign_key_queue& queue);

// Checks and repairs the database behind the connection; the report's
// lines, or the database error that stopped the check. The check's status
// line goes to the context.
io_result<std::vector<std::string>> CheckDatabaseStructure(db_connection& connection, TdmDict& dict,
                                                           run_context& context);
void CheckColumns(TdmDict& dict, structure_table& table, foreign_key_queue& queue, std::vector<std::string>& report);
void CheckIndexes(TdmDict& dict, structure_table& table, std::vector<std::string>& report);
void CheckIndexColumns(TdmDict& dict, const structure_table& table, std::vector<std::string>& report);
void report_column_property(std::vector<std::string>& report, const std::string& property,
                            const std::string& column, const std::string& value);

// What the structure check would add to the database, found without
// changing it and from the catalogue alone: tables, columns, indexes,
// primary keys of tables without one, and foreign keys. One text per
// fault ("no such table: Location", "no such column: Interval.Depth1",
// "no such index: Interval.BhDepth", "no primary key: Location.BhId",
// "no foreign key: Interval.BhId"); empty when nothing is missing. Throws
// data_set_error on a database or dictionary error.
std::vector<std::string> StructureFaults(db_connection& connection, TdmDict& dict);

// The name an index of the dictionary has in the database.
std::string database_index_name(const std::string& table, const std::string& index);

// Whether the table's Depth1 or Depth2 column refuses an empty value.
// Project databases made before a unit could be stored with one depth
// hold both as NOT NULL; they still open, and the writers of one-depth
// units name what such a database cannot take.
bool depth_columns_required(db_connection& connection, const std::string& table);
