#pragma once
// What every import into the utilities datasheet shares: reading the
// outside file with the program's standard file errors, growing the
// sheet before a row past its end is written, writing numbers and
// titles, reading number fields, naming the place of a bad line, and the
// busy state with its status line around the whole import.
//
// The rules: cells are written from column 1 (column 0 holds the row
// numbers); row 0 gets the titles the import names and other titles stay;
// an import never clears the sheet; before a row beyond the last one is
// written the sheet grows by 1000 rows (grow_datasheet_rows, which
// renumbers column 0 and marks the sheet modified).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"

class run_context;

class datasheet_grid;

// The file's bytes. An empty name gives error #1025, a file that cannot be
// opened (or a folder) error #1026 and one that cannot be read to its end
// a read error, each naming the file, for the caller to tell.
io_result<std::string> read_import_bytes(const std::string& file_name);
// The file's lines without their line ends (LF, CR LF and lone CR alike),
// each decoded as UTF-8 when valid and otherwise from Windows-1252; the
// errors as read_import_bytes.
io_result<std::vector<std::string>> read_import_lines(const std::string& file_name);

// The place of a bad input line for a message: File "name", line n.
std::string import_place(const std::string& file_name, int64_t line_number);

// Before row is written: while it lies beyond the sheet's last row the
// sheet grows by 1000 rows. True when it grew (the sheet is then marked
// modified by the growth).
bool ensure_import_row(datasheet_grid& grid, int row);

// A number rounded to decimals with the locale's separators and grouping,
// trailing zeros cut to one decimal (format_real).
void set_import_real(datasheet_grid& grid, int column, int row, double value, int decimals);
// A whole number, plain or with thousand separators.
void set_import_integer(datasheet_grid& grid, int column, int row, int64_t value, bool grouped = false);
// Titles into row 0 from first_column on.
void set_import_titles(datasheet_grid& grid, int first_column, std::initializer_list<const char*> titles);

// A number field as the imports read it (str_to_real_def): -1.7e308 when
// it cannot be read.
double import_real_field(const std::string& text);

// The busy state of one import: begin_busy and the status line (none for
// an empty text, told through the context) on construction; end_busy when
// it ends, also when the import ends early or throws. The status line's
// progress ends with the command that runs the import.
class import_busy_scope {
public:
    import_busy_scope(run_context& context, const std::string& status_text);
    ~import_busy_scope();
    import_busy_scope(const import_busy_scope&) = delete;
    import_busy_scope& operator=(const import_busy_scope&) = delete;
    // The progress fraction (0 to 1); repeated equal percentages are not
    // sent again, so a loop may call it for every line.
    void progress(double fraction);

private:
    run_context& context_;
    int last_percent_ = -1;
};

// Numbers in instrument files are written with "." and without grouping,
// whatever the locale: the text (blanks around it allowed, a leading "+"
// too) read as a real or as an integer; false when it is not one.
bool parse_file_real(std::string_view text, double& value);
bool parse_file_integer(std::string_view text, int64_t& value);
// A real of an instrument file, -1.7e308 when it cannot be read.
double import_file_real(std::string_view text);

// Blank-separated numbers read one after another across the lines of a
// file, the way a record that may run over several lines is read; after a
// record the rest of its last line can be dropped.
class import_token_reader {
public:
    // Reads lines[first_line] on; line numbers count from 1.
    import_token_reader(const std::vector<std::string>& lines, std::size_t first_line)
        : lines_(lines), line_(first_line) {}
    // The next token, or false at the end of the lines.
    bool next(std::string_view& token);
    // The rest of the current line is not read.
    void skip_rest_of_line();
    // Whether only blanks are left.
    bool at_end();
    // The number (from 1) of the line the last token came from.
    int64_t line_number() const { return static_cast<int64_t>(token_line_) + 1; }

private:
    const std::vector<std::string>& lines_;
    std::size_t line_ = 0;
    std::size_t pos_ = 0;
    std::size_t token_line_ = 0;
};
