#include "boreholedb/data_dictionary.h"

#include <filesystem>

#include "core/error_object.h"
#include "core/status.h"
#include "platform/database.h"

namespace {
// The tables of the dictionary with their creating statements.
struct table_definition {
    const char* name;
    const char* create_sql;
};

const table_definition dictionary_tables[] = {
    {"ProjectInfo",
     "CREATE TABLE ProjectInfo (ProjectInfoId INTEGER PRIMARY KEY AUTOINCREMENT, "
     "Item TEXT(50), Category TEXT(50), Value TEXT(255))"},
};

bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
bool table_present(const std::vector<std::string>& present, const char* name)
{
    for (const auto& p : present)
        if (same_name(p, name)) return true;
    return false;
}
} // namespace

std::string TdmDict::CreateDatabase(const std::string& file)
{
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        error_obj().Report(TErrorSeverity::error, "Error message: The database " + file + " already exists.", -1);
        return {};
    }
    db_connection db;
    bool ok = db.open(file, db_connection::open_mode::create) && db.execute("BEGIN");
    for (const auto& table : dictionary_tables)
        ok = ok && db.execute(table.create_sql);
    ok = ok && db.execute("COMMIT");
    if (!ok) {
        const std::string why = db.last_error();
        db.close();
        std::filesystem::remove(file, ec);
        error_obj().Report(TErrorSeverity::error, "Error message: " + why + "\r" + "Source: " + file, -1);
        return {};
    }
    return file;
}

std::vector<std::string> TdmDict::MissingTables(db_connection& connection)
{
    const std::vector<std::string> present = connection.table_names();
    std::vector<std::string> missing;
    for (const auto& table : dictionary_tables)
        if (!table_present(present, table.name)) missing.emplace_back(table.name);
    return missing;
}

std::vector<std::string> TdmDict::CheckDatabaseStructure(db_connection& connection)
{
    status_message("Checking database structure ");
    std::vector<std::string> report{"Tables Validated:"};
    const std::vector<std::string> present = connection.table_names();
    for (const auto& table : dictionary_tables) {
        if (table_present(present, table.name)) {
            report.push_back(std::string("  ") + table.name + " - verified");
        } else if (connection.execute(table.create_sql)) {
            report.push_back(std::string("  ") + table.name + " - added");
        } else {
            report.push_back(std::string("* ") + table.name + " - has errors *");
        }
    }
    status_done();
    return report;
}
