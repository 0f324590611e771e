#pragma once
// The data dictionary module: creates project databases and checks their
// structure against the dictionary of tables.
#include <string>
#include <vector>

class db_connection;

class TdmDict {
public:
    // Creates a new database file with every table of the dictionary.
    // Returns the created file's name, empty when nothing was created (the
    // reason is reported through the error object).
    static std::string CreateDatabase(const std::string& file);
    // Compares the open database with the dictionary and adds what is
    // missing; nothing is ever removed. Returns the report lines.
    static std::vector<std::string> CheckDatabaseStructure(db_connection& connection);
    // The dictionary tables that the open database lacks.
    static std::vector<std::string> MissingTables(db_connection& connection);
};
