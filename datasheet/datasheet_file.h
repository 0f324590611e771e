#pragma once
// The datasheet file (.atd): an optional header block of one 14-line
// block per column (index, title, width, type letter) between "<HEADER>"
// and "</HEADER>", then one TAB-separated line per data row, CR LF line
// ends. The list of recently used datasheet files, "atd_history.txt" in
// the user folder, names one file per line, the latest first.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/datasheet_grid.h"
#include "datasheet/sheet_file_options.h"

class run_context;

// Data columns a file's rows carry: the reader takes 101 fields a line.
inline constexpr int datasheet_file_columns = 101;
// The largest column index a header may name.
inline constexpr int datasheet_max_column_index = 250;
// A file that would need more cells than this is refused rather than
// taking the machine's memory.
inline constexpr long long datasheet_max_cells = 40'000'000;

// What a writer changed or could not store, for the caller to show.
struct datasheet_write_report {
    // Cells whose TAB, CR or LF characters were written as blanks.
    int changed_cells = 0;
    // The first cell holding data that the file cannot take (empty: none).
    std::string first_lost_cell;
    // The last column the file takes.
    int column_limit = datasheet_file_columns;
    // The warning to show, empty when there is nothing to say.
    std::string warning() const;
};

// A cell's text with TAB, CR and LF as blanks; counts a changed cell.
std::string cell_text_for_line(const std::string& text, int& changed_cells);

// The header block ("<HEADER>" to "</HEADER>", CR LF after each line)
// of every column 1..ColCount-1 with the current type letters.
void append_datasheet_header(std::string& out, const datasheet_grid& grid, datasheet_write_report& report);

// The whole file's bytes for the grid with the current type letters.
std::string datasheet_file_text(const datasheet_grid& grid, datasheet_write_report& report);

// Writes the grid to the file (replaced only once the new file is
// complete); then the modified flag becomes 0 and the name goes to the
// top of the recent list. On failure neither changes. The status lines
// go to the context.
io_error save_datasheet_file(datasheet_grid& grid, const datasheet_file_options& options,
                             datasheet_write_report& report, run_context& context);

// The answer of the old template import: the sheet's new column count,
// 0 when the user gave up the load.
using template_import = std::function<int(datasheet_grid& grid, bool strat_flag)>;

// What a read found that the user should know, and whether the file had
// a header.
struct datasheet_read_report {
    bool has_header = false;
    int data_lines = 0;
    // "file, line N: ..." for every header value that was ignored.
    std::vector<std::string> problems;
};

// Reads a datasheet file's bytes into the grid (which the caller has
// cleared to two rows). Without a header the template import sets the
// columns up; its 0 gives back the not_supported code ("cancelled"). The
// status lines and progress go to the context.
io_error read_datasheet_text(datasheet_grid& grid, std::string_view bytes, const std::string& file_name,
                             bool strat_flag, const template_import& import_template,
                             datasheet_read_report& report, run_context& context);

// save_datasheet_file with its warning and its failure told through the
// context; true when the sheet was saved.
bool save_datasheet_file_reporting(datasheet_grid& grid, const datasheet_file_options& options, run_context& context);
// The same with GENERAL/ATD_FILE_NAME under the program's run context.
bool save_datasheet_file_reporting(datasheet_grid& grid);

// The question before a modified sheet (tag 1) is replaced or closed,
// "Do you want to save the modified data?" with Yes, No and Cancel: true
// to go on. Yes saves to GENERAL/ATD_FILE_NAME (no name: the project
// folder's "Untitled.atd"); a save that fails keeps the sheet (false).
bool datasheet_save_question(datasheet_grid& grid);

// Reads the file into the grid as the utilities frame does: status lines
// and the header's problems through the context, the busy state, the
// recent list, the project-folder question, the modified flag. The
// failure is returned: a file that is missing or cannot be read, or one
// too large, each named; a template import the user gave up has been
// told already (told_failure()). The sheet is then empty.
io_error load_datasheet_file(datasheet_grid& grid, const datasheet_file_options& options, bool strat_flag,
                             run_context& context);
// The same with GENERAL/ATD_FILE_NAME under the program's run context,
// its failure shown there. True when the sheet was loaded.
bool load_datasheet_file(datasheet_grid& grid, bool strat_flag);

// user_folder + "atd_history.txt".
std::string datasheet_history_file_name();
// Moves or adds the name to the top of the recent list (a listed name
// that differs only in letter case is replaced).
io_error add_to_datasheet_history(const std::string& file_name);
// The names of the recent list, latest first.
std::vector<std::string> datasheet_history();
