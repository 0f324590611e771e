// The lookup type tables of TdmLoad: type lines of reference table files,
// keyword files, the same table of another project database, and the
// index lists of names to ids.
#include <QString>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/real_conversion.h"
#include "core/run_context.h"
#include "exchange/borehole_text_file.h"
#include "exchange/load_data_module.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

// The text form follows the stored type of the value, not the declared type of the column. NULL
// gives an empty text, which leaves an empty field in an exported type line.
std::string bh_cell_text(const db_statement& s, int column)
{
    switch (s.stored_as(column)) {
    case db_statement::storage::null: return {};
    case db_statement::storage::integer: return int_to_text(s.integer(column));
    case db_statement::storage::real: return format_file_real_exact(s.real(column));
    default: return s.text(column);
    }
}

std::string bh_trimmed(std::string text)
{
    trim_text(text);
    return text;
}

// ---- Lines of outside text files ----

bool load_exchange_text(const std::string& file, std::string& text)
{
    // A failed read returns before any decoding, so false means that the file could not be read,
    // never that its encoding was odd.
    if (!read_whole_file(file, text)) return false;
    // Text that is UTF-8 already stays where it was read.
    if (!is_valid_utf8(text)) text = decode_file_text(text);
    return true;
}

bool load_exchange_lines(const std::string& file, std::vector<std::string>& lines)
{
    std::string text;
    if (!load_exchange_text(file, text)) return false;
    // The lines are replaced only after a good read; on failure the caller's vector keeps what it
    // held.
    lines = split_lines(text);
    // A byte-order mark is no part of the first line's text.
    if (!lines.empty() && lines.front().rfind("\xEF\xBB\xBF", 0) == 0) lines.front().erase(0, 3);
    return true;
}

// ---- Numbers of the exchange text files ----

bool bh_read_real(const std::string& text, double& value)
{
    const std::string t = bh_trimmed(text);
    // Blank text is no number: the result is false and value stays untouched, so the caller picks
    // its own default.
    if (t.empty()) return false;
    return read_file_real(t, value);
}

// ---- Type index lists ----

void type_name_list::add(const std::string& name, int id)
{
    names_.push_back(name);
    ids_.push_back(id);
    // Both push_backs come first, so size() - 1 is the position of the new entry. The key is
    // case-folded: "Sand" and "SAND" give the same key, while names_ keeps the spelling given.
    positions_.emplace(QString::fromStdString(name).toCaseFolded().toStdString(), size() - 1);
}

// Renames the entry at position i, which must be in range since nothing checks it here; its id
// stays. The whole index is built anew because the old name's key has to go, and another entry may
// share that key.
void type_name_list::set_name(int i, const std::string& name)
{
    names_[static_cast<size_t>(i)] = name;
    positions_.clear();
    for (int k = 0; k < size(); ++k)
        positions_.emplace(QString::fromStdString(names_[static_cast<size_t>(k)]).toCaseFolded().toStdString(), k);
}

// Gives the position in the list, not the type id, or -1 when no name matches. Case does not
// matter, as the key is folded in the same way as in add.
int type_name_list::find(const std::string& name) const
{
    const auto it = positions_.find(QString::fromStdString(name).toCaseFolded().toStdString());
    return it == positions_.end() ? -1 : it->second;
}

// ---- Type lines ----

void TdmLoad::ParseTypeLine(const std::string& line, TGeoTypeRec& record)
{
    // Starting from a fresh record keeps values of an earlier line from leaking into this one.
    // Each take_token call then cuts the next field off rest, so the order of the calls is the
    // column order: name, pattern, fill percentage, density, G value.
    record = TGeoTypeRec{};
    std::string rest = line, field;
    take_token(rest, '\t', field);
    record.Name = first_characters(bh_trimmed(field), exchange_name_width);
    take_token(rest, '\t', field);
    parse_pattern_text(bh_trimmed(field), record.Pattern);
    take_token(rest, '\t', field);
    // Text that is no integer gives 100. Likewise an unreadable density becomes 1.0 and an
    // unreadable G value -1.0, so a line with the fields "Sand", "5/2/0/255/1", "80" and two empty
    // ones ends as 80, 1.0 and -1.0.
    record.FillPercent = str_to_int_def(bh_trimmed(field), 100);
    take_token(rest, '\t', field);
    double value = 0;
    record.Density = bh_read_real(field, value) ? value : 1.0;
    take_token(rest, '\t', field);
    record.GValue = bh_read_real(field, value) ? value : -1.0;
}

void TdmLoad::ImportTypesFromTab(const std::string& file, load_type_table table, bool update_existing)
{
    std::vector<std::string> lines;
    if (!load_exchange_lines(file, lines)) throw std::runtime_error("Cannot read the file " + file + ".");
    for (const std::string& line : lines) {
        // A blank line would otherwise be saved as a type with an empty name.
        if (bh_trimmed(line).empty()) continue;
        TGeoTypeRec record;
        ParseTypeLine(line, record);
        SaveGeoType(record, table, update_existing);
    }
}

// Writes the table in the field order that ParseTypeLine reads, one line per type in key order. A
// NULL becomes an empty field, so on reading back it takes the default there, for example 100 for
// FillPercent. A blank file name does nothing and raises no error.
void TdmLoad::ExportTypesToTab(const std::string& file, load_type_table table)
{
    const std::string target = bh_trimmed(file);
    if (target.empty()) return;
    db_connection& db = connection();
    db_statement s = db.prepare(std::string("SELECT Name, PatternTypeId, PatternSize, Background, Foreground, "
                                            "PatternThick, FillPercent, Density, [G-Value] FROM ") +
                                exchange_quoted_name(load_type_table_name(table)) + " ORDER BY " + exchange_quoted_name(load_type_key_name(table)));
    if (!s.valid()) throw database_error(db.last_error());
    std::string out;
    while (s.next_row()) {
        out += bh_cell_text(s, 0) + "\t" + bh_cell_text(s, 1) + "/" + bh_cell_text(s, 2) + "/" + bh_cell_text(s, 3) + "/" +
               bh_cell_text(s, 4) + "/" + bh_cell_text(s, 5) + "\t" + bh_cell_text(s, 6) + "\t" + bh_cell_text(s, 7) + "\t" +
               bh_cell_text(s, 8) + "\t\r\n";
    }
    // next_row() also ends the loop on an error, so this check must come before the write: a read
    // that broke off then never replaces an existing file with a partial table.
    if (s.failed()) throw database_error(db.last_error());
    // The result is the error message; empty means the file was written.
    const std::string problem = write_file_safely(target, out);
    if (!problem.empty()) throw std::runtime_error(problem);
}

// Reads a keyword file: a first line that starts with <KEY99>, then one type per line. Density and
// GValue have no field here and keep the defaults of TGeoTypeRec. SaveGeoType gets false for
// update_existing.
void TdmLoad::ImportTypesFromKeyFile(const std::string& file, load_type_table table)
{
    std::vector<std::string> lines;
    if (!load_exchange_lines(file, lines)) throw std::runtime_error("Cannot read the file " + file + ".");
    if (lines.empty() || lines.front().rfind("<KEY99>", 0) != 0)
        throw std::runtime_error(file + " is not a valid Strivex Key Word file.");
    for (size_t i = 1; i < lines.size(); ++i) {
        if (bh_trimmed(lines[i]).empty()) continue;
        std::string rest = lines[i], field;
        TGeoTypeRec record;
        take_token(rest, '\t', field);
        record.Name = first_characters(bh_trimmed(field), exchange_name_width);
        take_token(rest, '\t', field);
        parse_pattern_text(bh_trimmed(field), record.Pattern);
        // The fifth element of the pattern is the fill percentage here;
        // the thickness follows the '/' of the last field.
        record.FillPercent = record.Pattern.thickness;
        take_token(rest, '/', field);
        take_token(rest, '/', field);
        // This overwrites the value just copied to FillPercent, so the copy has to come first.
        // With the pattern "5/2/0/255/80" and the last field "0/3", FillPercent is 80; the first
        // call above takes the "0", the second the "3", which becomes the thickness. Text that is
        // no integer gives 1.
        record.Pattern.thickness = str_to_int_def(bh_trimmed(field), 1);
        SaveGeoType(record, table, false);
    }
}

// Copies the types whose names the project lacks from a database the user picks; types already
// present are left alone. Cancelling the choice, or a database without such a table, ends the
// import without an error.
void TdmLoad::ImportTypesFromDatabase(const std::string& table_name, load_type_table table)
{
    std::string file;
    if (!dm || !dm->ChooseDatabaseFile(file) || bh_trimmed(file).empty()) return;
    db_connection other;
    if (!other.open(file, db_connection::open_mode::existing)) throw database_error(other.last_error());
    // The other project is only read.
    other.execute("PRAGMA query_only = ON");
    std::string source;
    for (const std::string& name : other.table_names())
        if (same_text_ci(name, table_name)) {
            // The spelling found in the other database is kept, for the query and for the error
            // messages.
            source = name;
            break;
        }
    if (source.empty()) return;
    db_statement rows = other.prepare("SELECT * FROM " + exchange_quoted_name(source) + " ORDER BY 1");
    if (!rows.valid()) throw database_error(other.last_error());

    db_connection& db = connection();
    const std::string target = load_type_table_name(table);
    const std::vector<std::string> target_fields = db.column_names(target);
    // Drops the cached names so that the first FindTypeId below sees the table as it is now.
    forget_type_index(table);
    int name_column = -1;
    for (int c = 0; c < rows.column_count(); ++c)
        if (same_text_ci(rows.column_name(c), "Name")) {
            name_column = c;
            break;
        }
    if (name_column < 0) throw database_error("Field 'Name' not found in " + source + ".");
    while (rows.next_row()) {
        const std::string name = rows.text(name_column);
        if (FindTypeId(table, name) >= 0) continue;
        // Every field position but the id's: the source field named like
        // the target's field at that position.
        std::vector<std::string> fields;
        std::vector<int> source_columns;
        // Position 0 is the id, which is left out so that the target assigns its own. Names decide
        // which value goes where: with a source of Id, Name, Density and a target of Id, Density,
        // Name, position 1 is Density from source column 2 and position 2 is Name from source
        // column 1. Target fields beyond the source's column count are not in the INSERT and take
        // their defaults.
        for (int position = 1; position < rows.column_count(); ++position) {
            if (static_cast<size_t>(position) >= target_fields.size())
                throw database_error("Field index " + std::to_string(position) + " out of range in " + target + ".");
            const std::string& field = target_fields[static_cast<size_t>(position)];
            int found = -1;
            for (int c = 0; c < rows.column_count(); ++c)
                if (same_text_ci(rows.column_name(c), field)) {
                    found = c;
                    break;
                }
            if (found < 0) throw database_error("Field '" + field + "' not found in " + source + ".");
            fields.push_back(field);
            source_columns.push_back(found);
        }
        // Builds the column list and the numbered parameters side by side; three fields give "?1,
        // ?2, ?3".
        std::string columns, marks;
        for (size_t k = 0; k < fields.size(); ++k) {
            columns += (k ? ", " : "") + exchange_quoted_name(fields[k]);
            marks += (k ? ", ?" : "?") + std::to_string(k + 1);
        }
        db_statement insert =
            db.prepare("INSERT INTO " + exchange_quoted_name(target) + " (" + columns + ") VALUES (" + marks + ")");
        if (!insert.valid()) throw database_error(db.last_error());
        for (size_t k = 0; k < source_columns.size(); ++k) {
            const int c = source_columns[k];
            const int at = static_cast<int>(k) + 1;
            // Binding by stored type carries integers and reals over without a detour through text
            // and keeps NULL apart from an empty text. Parameters count from 1, hence k + 1.
            switch (rows.stored_as(c)) {
            case db_statement::storage::null: insert.bind_null(at); break;
            case db_statement::storage::integer: insert.bind(at, rows.integer(c)); break;
            case db_statement::storage::real: insert.bind(at, rows.real(c)); break;
            default: insert.bind(at, rows.text(c)); break;
            }
        }
        if (!insert.run()) throw database_error(db.last_error());
        // The new name must be known to the next FindTypeId, or a name that occurs twice in the
        // source would be inserted twice.
        forget_type_index(table);
    }
    if (rows.failed()) throw database_error(other.last_error());
}

namespace {

// A given name wins, trimmed; a blank one means the named file in the project folder. Without a
// project folder the bare name is left, which is relative to the current directory.
std::string default_type_file(const std::string& file, const char* name)
{
    const std::string given = bh_trimmed(file);
    if (!given.empty()) return given;
    std::string folder = project_folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

bool type_file_exists(const std::string& file)
{
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing. A folder of that name counts as missing too.
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace

void TdmLoad::LoadStratTab(const std::string& file, bool update_existing, run_context& context)
{
    const std::string path = default_type_file(file, "Stratigraphy.Tab");
    // Checked before the import so that the message names the table and the path that was really
    // tried, which may be the default one.
    if (!type_file_exists(path)) throw database_error("Error: Stratigraphy table (" + path + ") does not exist.");
    context.status("Loading stratigraphy table from " + path + " ...");
    ImportTypesFromTab(path, load_type_table::strat, update_existing);
}

void TdmLoad::LoadLithTab(const std::string& file, bool update_existing, run_context& context)
{
    // Works as LoadStratTab does, with the lithology table and its own default file name.
    const std::string path = default_type_file(file, "Lithology.Tab");
    if (!type_file_exists(path)) throw database_error("Error: Lithology table (" + path + ") does not exist.");
    context.status("Loading lithology table from " + path + " ...");
    ImportTypesFromTab(path, load_type_table::lith, update_existing);
}

// Builds a snapshot that the caller owns; later changes to the table do not reach it. Positions
// follow the name order of the query. Names are cut to exchange_type_width, so a longer name has
// to be cut the same way before find can match it.
std::unique_ptr<type_name_list> TdmLoad::LoadTypeIndex(const std::string& id_field, const std::string& table)
{
    auto list = std::make_unique<type_name_list>();
    db_connection& db = connection();
    db_statement s =
        db.prepare("SELECT " + exchange_quoted_name(id_field) + ", [Name] FROM " + exchange_quoted_name(table) + " ORDER BY [Name]");
    if (!s.valid()) throw database_error(db.last_error());
    while (s.next_row()) list->add(first_characters(s.text(1), exchange_type_width), static_cast<int>(s.integer(0)));
    if (s.failed()) throw database_error(db.last_error());
    return list;
}
