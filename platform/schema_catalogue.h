#pragma once
// The schema catalogue of an SQLite database: its tables with their
// columns (table_info), indexes (index_list, index_xinfo) and foreign keys
// (foreign_key_list), and the one change SQLite cannot make in place: a
// table rebuilt under a new definition (to add a primary or foreign key),
// its rows copied over in one transaction.
//
// Names are always quoted in SQL text; values are bound.
#include <optional>
#include <string>
#include <vector>

class db_connection;

struct catalogue_column {
    std::string name;
    std::string declared_type;   // as written: "VARCHAR(50)", "REAL", ...
    std::string base_type;       // upper case, without the size: "VARCHAR"
    int size = 0;                // the size in parentheses, 0 when none
    bool not_null = false;
    std::optional<std::string> default_sql;  // the default as SQL text
    int primary_key_position = 0;            // 1-based position in the primary key, 0 when not in it
    bool auto_increment = false;
};

struct catalogue_index_column {
    std::string name;
    bool descending = false;
};

struct catalogue_index {
    std::string name;            // as SQLite holds it
    std::string sql;             // empty for the indexes SQLite makes itself
    bool unique = false;
    bool primary = false;        // the index of the primary key
    std::vector<catalogue_index_column> columns;
};

struct catalogue_foreign_key {
    std::string related_table;
    std::vector<std::string> columns;
    std::vector<std::string> related_columns;
};

struct catalogue_table {
    std::string name;
    std::vector<catalogue_column> columns;
    std::vector<catalogue_index> indexes;
    std::vector<catalogue_foreign_key> foreign_keys;

    // Names compare without regard to ASCII case, as SQLite compares them.
    const catalogue_column* column(const std::string& name) const;
    catalogue_column* column(const std::string& name);
    const catalogue_index* index(const std::string& name) const;
    // The primary key's columns in key order.
    std::vector<std::string> primary_key() const;
};

// "name" with inner quotes doubled.
std::string quote_identifier(const std::string& name);
// 'text' with inner quotes doubled.
std::string quote_text_literal(const std::string& text);
bool same_identifier(const std::string& a, const std::string& b);

// The CREATE TABLE statement of a table definition: its columns in order
// with their declared types, NOT NULL and DEFAULT, the primary key (a
// single INTEGER column with auto_increment as INTEGER PRIMARY KEY
// AUTOINCREMENT) and the foreign keys.
std::string create_table_sql(const catalogue_table& table, const std::string& as_name = {});

class schema_catalogue {
public:
    explicit schema_catalogue(db_connection& db) : db_(db) {}

    // The tables of the database, without SQLite's own.
    std::vector<std::string> table_names();
    // The table of that name (case-insensitive), empty when there is none.
    std::optional<catalogue_table> table(const std::string& name);

    // Replaces the table named desired.name by one made from desired:
    // creates it under a scratch name, copies the rows of the columns both
    // share, compares the row counts, drops the old table, renames the new
    // one and makes the old table's indexes and triggers again, all in one
    // transaction (foreign-key enforcement is off meanwhile and restored
    // after). On failure nothing has changed and the reason is returned.
    std::string rebuild_table(const catalogue_table& desired);

private:
    db_connection& db_;
};
