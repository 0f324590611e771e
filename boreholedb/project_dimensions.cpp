#include "boreholedb/project_dimensions.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/database.h"

std::unique_ptr<TProjectDataDB> project_data;

namespace {

constexpr const char* category = "Dimensions";

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The shortest text that reads back as the same double.
std::string real_text(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

bool parse_real(const std::string& text, double& value)
{
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

bool parse_count(const std::string& text, int32_t& value)
{
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

struct item_ref {
    const char* name;
    double project_dimension_values::*real;
    int32_t project_dimension_values::*count;
};

const item_ref items[] = {
    {"Xmin", &project_dimension_values::Xmin, nullptr},
    {"Xmax", &project_dimension_values::Xmax, nullptr},
    {"Xspacing", &project_dimension_values::Xspacing, nullptr},
    {"Xnodes", nullptr, &project_dimension_values::Xnodes},
    {"Ymin", &project_dimension_values::Ymin, nullptr},
    {"Ymax", &project_dimension_values::Ymax, nullptr},
    {"Yspacing", &project_dimension_values::Yspacing, nullptr},
    {"Ynodes", nullptr, &project_dimension_values::Ynodes},
    {"Zmin", &project_dimension_values::Zmin, nullptr},
    {"Zmax", &project_dimension_values::Zmax, nullptr},
    {"Zspacing", &project_dimension_values::Zspacing, nullptr},
    {"Znodes", nullptr, &project_dimension_values::Znodes},
};

} // namespace

TProjectDataDB::TProjectDataDB(db_connection& connection) : connection_(connection) { Load(); }

void TProjectDataDB::Load()
{
    if (!connection_.is_open()) return;
    for (const auto& item : items) {
        db_statement q = connection_.prepare("SELECT Value FROM ProjectInfo WHERE Category = ? AND Item = ? "
                                             "ORDER BY ProjectInfoId LIMIT 1");
        if (!q.valid()) return;
        q.bind(1, std::string(category)).bind(2, std::string(item.name));
        if (!q.next_row() || q.is_null(0)) continue;
        const std::string text = q.text(0);
        if (item.real) parse_real(text, this->*item.real);
        else parse_count(text, this->*item.count);
    }
}

bool TProjectDataDB::Save()
{
    if (!connection_.is_open()) return false;
    bool ok = connection_.execute("BEGIN");
    for (const auto& item : items) {
        const std::string value = item.real ? real_text(this->*item.real) : std::to_string(this->*item.count);
        db_statement update = connection_.prepare("UPDATE ProjectInfo SET Value = ? WHERE Category = ? AND Item = ?");
        if (!update.valid()) {
            ok = false;
            break;
        }
        update.bind(1, value).bind(2, std::string(category)).bind(3, std::string(item.name));
        if (!update.run()) {
            ok = false;
            break;
        }
        if (connection_.changes() > 0) continue;
        db_statement insert = connection_.prepare("INSERT INTO ProjectInfo (Item, Category, Value) VALUES (?, ?, ?)");
        if (!insert.valid()) {
            ok = false;
            break;
        }
        insert.bind(1, std::string(item.name)).bind(2, std::string(category)).bind(3, value);
        if (!insert.run()) {
            ok = false;
            break;
        }
    }
    connection_.execute(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

void rebuild_project_dimensions(db_connection& connection)
{
    project_data.reset();
    project_data = std::make_unique<TProjectDataDB>(connection);
}

void save_project_dimensions()
{
    if (project_data) project_data->Save();
}

void free_project_dimensions() { project_data.reset(); }
