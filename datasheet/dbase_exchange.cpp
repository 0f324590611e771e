/*
 * Carries a datasheet to and from dBase tables. The export runs fill(), whose entries can then be
 * edited, and ok(), which writes a scratch table record by record and puts it in place of the
 * target. The import runs scan(), which opens the table and lists its fields, and ok(), which
 * copies the checked ones into the grid from the reader that scan() left open. Both sides count on
 * position: entry k stands for sheet column k + 1 in the export and for table field k in the
 * import, so entries must not be reordered in between.
 */
#include "datasheet/dbase_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/import_rules.h"
#include "core/utilities_datasheet.h"
#include "platform/dbase_table.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

constexpr int dbf_export_columns = 99;

bool is_dbf_field_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Whether target can name the table: a file name that is no folder.
bool dbf_output_path_valid(const std::string& target)
{
    if (target.empty()) return false;
    const fs::path path(target);
    std::error_code ec;
    return path.has_filename() && !fs::is_directory(path, ec);
}

struct dbf_busy_scope {
    dbf_busy_scope() { begin_busy(); }
    ~dbf_busy_scope() { end_busy(); }
};

} // namespace

std::string dbf_field_name_from_title(const std::string& title, int& untitled_counter)
{
    if (title.empty()) return "UNTITLED" + int_to_text(untitled_counter++);
    const std::string upper = upper_case(title);
    std::string name;
    // The limit counts the characters kept, not those read: "Au (g/t)" gives "AUG/T", its blank
    // and brackets dropped.
    for (size_t i = 0; i < upper.size() && name.size() < 10; ++i) {
        const char c = upper[i];
        const bool keep = i == 0 ? is_dbf_field_letter(c)
                                 : is_dbf_field_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '/' || c == '_';
        if (keep) name += c;
    }
    return name;
}

void dbf_export_state::fill()
{
    context_.status("Creating field definitions...");
    entries.clear();
    last_titled_column = 0;
    const int last = std::min(dbf_export_columns, grid_.ColCount() - 1);
    for (int c = 1; c <= last; ++c) {
        const std::string& title = grid_.Cell(c, 0);
        entries.push_back({dbf_field_name_from_title(title, untitled_counter), true});
        if (!title.empty()) last_titled_column = c;
    }
}

dbf_export_state::outcome dbf_export_state::ok()
{
    // The table is written under a temporary name beside it and renamed
    // over the old one once complete.
    if (!dbf_output_path_valid(file_name)) {
        context_.error("The DBF output path is not valid.");
        return outcome::stay_open;
    }
    file_replacement replacement(file_name);
    if (!replacement.ready()) {
        context_.error("The DBF output path is not valid.");
        return outcome::stay_open;
    }
    const std::string& scratch = replacement.temporary();
    dbf_busy_scope busy;
    context_.status("   Adding fields to header...");
    std::vector<dbase_field> fields;
    // The export ends at the last titled column, and untitled ones before it are kept. With titles
    // in columns 1 and 3 only, three fields are written, the second as UNTITLED1 when the counter
    // starts at 1.
    const int columns = std::min<int>(last_titled_column, static_cast<int>(entries.size()));
    for (int k = 0; k < columns; ++k) {
        const dbf_export_entry& e = entries[static_cast<size_t>(k)];
        fields.push_back(e.numeric ? dbase_field{e.name, 'N', 19, 6} : dbase_field{e.name, 'C', 80, 0});
    }
    dbase_writer table;
    std::string failure = table.create(scratch, fields);
    if (failure.empty()) {
        context_.status("   Writing records...");
        const int rows = grid_.RowCount();
        for (int r = 1; r < rows; ++r) {
            context_.progress(static_cast<double>(r) / rows);
            bool any = false;
            // Rows without text in the exported columns give no record, so record numbers can fall
            // behind row numbers.
            for (int c = 1; c <= columns && !any; ++c) any = !grid_.Cell(c, r).empty();
            if (!any) continue;
            table.append_record();
            bool unreadable = false;
            std::string bad_text;
            for (int c = 1; c <= columns; ++c) {
                const std::string& cell = grid_.Cell(c, r);
                const size_t field = static_cast<size_t>(c - 1);
                if (fields[field].type == 'C') {
                    table.set_text(field, cell);
                    continue;
                }
                // A number as the sheet shows it: the locale's separators,
                // grouping only where it groups.
                double value = 0;
                if (try_str_to_real(cell, value)) {
                    table.set_number(field, value);
                } else {
                    // The field is left unset and the loop goes on, so the question below comes
                    // once per record however many cells fail; it shows the last of them.
                    unreadable = true;
                    bad_text = cell;
                }
            }
            if (unreadable && message_dialog(dialog_kind::confirmation,
                                             "Unable to save \"" + bad_text + "\" as  number. Abort?",
                                             dialog_button::yes | dialog_button::no,
                                             dialog_result::no) == dialog_result::yes)
                break;
        }
        // Closing can fail too, and its result decides whether commit() runs: the old file is
        // replaced only by a table that was closed without error.
        failure = table.close();
    }
    if (failure.empty())
        if (const std::string why = replacement.commit(); !why.empty())
            failure = "Cannot replace \"" + file_name + "\". " + why;
    if (failure.empty()) return outcome::written;
    context_.error(failure);
    return outcome::failed;
}

dbf_import_state::dbf_import_state(datasheet_grid& grid, text_width width, run_context& context)
    : grid_(grid), width_(std::move(width)), context_(context)
{
}

// Defined here because the unique_ptr needs the complete dbase_reader to delete it, and the header
// only declares that class.
dbf_import_state::~dbf_import_state() = default;

bool dbf_import_state::scan()
{
    entries.clear();
    table_ = std::make_unique<dbase_reader>();
    const std::string failure = table_->open(file_name);
    if (!failure.empty()) {
        table_.reset();
        context_.error(failure);
        return false;
    }
    // Fields of other types are listed as well, unchecked, so that an entry's index stays the
    // field's index in the table.
    for (const dbase_field& f : table_->fields())
        entries.push_back({f.name, f.type, f.width, f.decimals, f.type == 'C' || f.type == 'N'});
    return true;
}

void dbf_import_state::check_all(bool checked)
{
    for (dbf_import_entry& e : entries) e.checked = checked;
}

void dbf_import_state::close() { table_.reset(); }

dbf_import_state::outcome dbf_import_state::ok()
{
    focus_list = false;
    std::error_code ec;
    if (file_name.empty() || !fs::is_regular_file(file_name, ec)) {
        context_.error("The selected DBF file doesn't exist.");
        return outcome::stay_open;
    }
    const int checked = static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                                       [](const dbf_import_entry& e) { return e.checked; }));
    const int limit = grid_.ColCount() - 1;
    if (!table_ || checked <= 0 || checked >= limit) {
        context_.warn("The number of fields selected must be greater than 0 and less than " + int_to_text(limit));
        focus_list = true;
        return outcome::stay_open;
    }
    // Asked after the checks and before the first change to the grid, so a stop here leaves the
    // sheet's rows as they were. The answer is also false when the save failed.
    if (!datasheet_save_question(grid_)) return outcome::closed;
    grid_.Tag = 0;
    reset_datasheet_file_name();
    dbf_busy_scope busy;
    std::vector<size_t> fields;
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].checked) fields.push_back(k);
    // Checked fields are packed to the left: if only the second and fifth are checked, they fill
    // columns 1 and 2. Row 0 holds the titles, cut to 20 characters.
    for (size_t k = 0; k < fields.size(); ++k)
        grid_.SetCell(static_cast<int>(k) + 1, 0, entries[fields[k]].name.substr(0, 20));
    context_.status("Importing data to spreadsheet...");
    const uint32_t count = table_->record_count();
    for (uint32_t r = 1; r <= count; ++r) {
        context_.progress(static_cast<double>(r) / count);
        ensure_import_row(grid_, static_cast<int>(r));
        // The reader numbers records from 0, while row 0 of the sheet is taken by the titles, so
        // the first record lands in row 1.
        for (size_t k = 0; k < fields.size(); ++k)
            grid_.SetCell(static_cast<int>(k) + 1, static_cast<int>(r), table_->text(r - 1, fields[k]));
    }
    if (width_)
        for (int c = 1; c < grid_.ColCount(); ++c) {
            // The first data row sets the width, with a fifth added: 50 pixels ask for 60. A
            // column that is already wider keeps its width.
            const int wanted = static_cast<int>(std::nearbyint(width_(grid_.Cell(c, 1)) * 6.0 / 5.0));
            grid_.SetColWidth(c, std::max(grid_.ColWidth(c), wanted));
        }
    // The imported rows are in no datasheet file yet, so the sheet counts as modified and the save
    // question can come up before it is replaced.
    grid_.Tag = 1;
    return outcome::closed;
}
