/*
 * Holds the decisions behind creating, comparing, backing up and restoring projects, apart from
 * any window. new_project_type_tables supplies matching query and insert texts, and copy_type_rows
 * runs one such pair between two open databases, matching fields to parameters purely by position.
 * The folder comparison and the file name functions work on paths and text; among them only
 * same_project_folder and project_backups look at the disk. Database errors leave as exceptions,
 * while file system errors lead to a fallback or an empty result.
 */
#include "boreholemanager/project_maintenance.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "core/services.h"
#include "platform/database.h"

namespace fs = std::filesystem;

boreholemanager_services& boreholemanager_hooks() { return layer_services<boreholemanager_services>(); }

namespace {

// One column list serves both the query and the insert, so field i of a row belongs to parameter i
// + 1. Keep the VALUES list in the same order when a column is added. ORDER BY 9 means the ninth
// selected column, G-Value, so a column put before it changes the sort.
type_table_copy pattern_table(const std::string& table, const std::string& check_box)
{
    const std::string columns =
        "[Name], [PatternTypeId], [PatternSize], [PatternThick], [Background], [Foreground], [FillPercent], "
        "[Density], [G-Value]";
    return {table, "SELECT " + columns + " FROM [" + table + "] ORDER BY 9 ",
            "INSERT INTO [" + table + "](" + columns +
                ")  VALUES(:Name , :PatternTypeId , :PatternSize , :PatternThick , :Background , :Foreground , "
                ":FillPercent , :Density , :GValue  )",
            check_box};
}

type_table_copy name_table(const std::string& table, const std::string& check_box)
{
    const std::string columns = "[Name], [MinValue], [MaxValue], [Units], [DetectionLimit], [RangeChecking]";
    return {table, "SELECT " + columns + " FROM [" + table + "] ",
            "INSERT INTO [" + table + "](" + columns +
                ")  VALUES(:Name , :MinValue , :MaxValue , :Units , :DetectionLimit , :RangeChecking )",
            check_box};
}

// Chooses the bind call by how this value is stored in this row, not by the column's declared
// type, so nulls stay null and an integer does not turn into text. Parameters count from 1 and
// columns from 0, hence the two separate numbers.
void bind_column(db_statement& insert, int index, const db_statement& row, int column)
{
    switch (row.stored_as(column)) {
    case db_statement::storage::null: insert.bind_null(index); break;
    case db_statement::storage::integer: insert.bind(index, row.integer(column)); break;
    case db_statement::storage::real: insert.bind(index, row.real(column)); break;
    case db_statement::storage::blob: insert.bind_blob(index, row.text(column)); break;
    default: insert.bind(index, row.text(column)); break;
    }
}

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, so each byte goes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

fs::path canonical_folder(const std::string& name)
{
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a folder
    // not yet created can still be compared. If it fails, the path is only tidied as text.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(name), ec), ec);
    if (ec) p = fs::path(name).lexically_normal();
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // Trailing separators are gone by now, so "/data/site/" and "/data/site" give the same path;
    // the root "/" keeps its single character.
    return fs::path(text);
}

} // namespace

const std::vector<type_table_copy>& new_project_type_tables()
{
    static const std::vector<type_table_copy> tables = {
        pattern_table("LithType", "chkLith"),
        pattern_table("StratType", "chkStrat"),
        pattern_table("HydroStratType", "chkHydroStrat"),
        pattern_table("WellConstructionType", "chkWellConst"),
        name_table("IntervalType", "chkInterval"),
        name_table("PointType", "chkPoint"),
    };
    return tables;
}

int copy_type_rows(db_connection& from, db_connection& to, const std::string& query, const std::string& insert,
                   bool first_only)
{
    db_statement rows = from.prepare(query);
    if (!rows.valid()) throw std::runtime_error(from.last_error());
    db_statement command = to.prepare(insert);
    if (!command.valid()) throw std::runtime_error(to.last_error());
    int copied = 0;
    while (rows.next_row()) {
        // The insert is prepared once and run again for each row, so it has to be reset before new
        // values are bound.
        command.reset();
        // The smaller count keeps the loop inside both statements when a query returns more fields
        // than the insert has parameters.
        const int fields = std::min(rows.column_count(), command.parameter_count());
        for (int i = 0; i < fields; ++i) {
            if (i == 0 && first_only)
                command.bind(1, std::string("Undefined"));
            else
                bind_column(command, i + 1, rows, i);
        }
        if (!command.run()) throw std::runtime_error(to.last_error());
        ++copied;
        if (first_only) break;
    }
    // The loop also ends when a read fails, so the failure is told apart from the end of the rows
    // here. Rows inserted before it are not taken back by this function.
    if (rows.failed()) throw std::runtime_error(from.last_error());
    return copied;
}

bool same_project_folder(const std::string& a, const std::string& b)
{
    // An empty name equals only another empty name; without this it would be resolved against the
    // current directory.
    if (a.empty() || b.empty()) return a == b;
    std::error_code ec;
    // Comparing existing folders as files recognises one folder reached by two different paths. If
    // that comparison reports an error, the names decide.
    if (fs::is_directory(a, ec) && fs::is_directory(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec) return same;
    }
    return canonical_folder(a) == canonical_folder(b);
}

std::vector<std::string> project_backups(const std::string& backup_folder, const std::string& database_file)
{
    const fs::path database(database_file);
    const std::string stem = database.stem().string();
    const std::string extension = lower(database.extension().string());
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a backup folder that cannot be opened gives an end iterator, and so an
    // empty list instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(backup_folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test makes sure that three characters follow the stem before they are read as
        // digits. For the stem "Site" and ".db" the shortest match is 4 + 3 + 3 = 10 characters,
        // as in "Site007.db". The stem is compared with regard to case, the extension without.
        if (name.size() < stem.size() + 3 + extension.size() || name.compare(0, stem.size(), stem) != 0) continue;
        std::string rest = name.substr(stem.size());
        if (!std::all_of(rest.begin(), rest.begin() + 3, [](char c) { return c >= '0' && c <= '9'; })) continue;
        rest = lower(rest.substr(3));
        if (rest == extension || rest == ".bak" + extension) names.push_back(name);
    }
    // A directory is read in no particular order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::string safety_copy_name(const std::string& backup_file)
{
    const fs::path file(backup_file);
    const std::string name = file.filename().string();
    const std::string extension = file.extension().string();
    const QString q = QString::fromStdString(name);
    const int at = q.lastIndexOf(QString::fromStdString(extension), -1, Qt::CaseInsensitive);
    // "Site007.db" becomes "Site007.bak.db", a form project_backups lists as well.
    const std::string bak = at < 0 ? name + ".bak" : name.substr(0, static_cast<size_t>(at)) + ".bak" + name.substr(static_cast<size_t>(at));
    return (file.parent_path() / bak).string();
}

std::string with_extension(const std::string& file, const std::string& extension)
{
    fs::path p(file);
    if (lower(p.extension().string()) == lower(extension)) return file;
    // Only the last extension is replaced: "a.b.txt" with ".db" gives "a.b.db".
    p.replace_extension(extension);
    return p.string();
}
