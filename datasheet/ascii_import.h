#pragma once
// ASCII2ATD: a delimited text file into the utilities datasheet, one line
// a row, with an optional title line and decimation.
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"
#include "datasheet/import_options.h"

class datasheet_grid;

// The fields of a comma text: fields separated by commas; blanks and
// control characters before a field are skipped; an unquoted field also
// ends at a blank or control character; a field that begins with a double
// quote runs to its closing quote (or the end) and a doubled quote inside
// stands for one; a comma at the very end adds one empty field.
std::vector<std::string> split_comma_text(std::string_view text);

// The line cut at every separator: each separator ends one field, so two
// in a row give an empty field; an empty last field (the line ends with
// the separator) is not added; at most max_fields fields.
inline constexpr int separated_field_limit = 101;
std::vector<std::string_view> split_separated_line(std::string_view line, char separator,
                                                   int max_fields = separated_field_limit);

class AsciiImportObject {
public:
    // The import: the sheet's row count becomes the line count + 1, the
    // taken lines fill rows 1, 2, 3 ... (format 1 comma, 2 blank, 3 tab,
    // 4 the first character of delimiter). A format outside 1..4, an
    // empty delimiter with format 4 and an interval below 1 are refused
    // before the sheet is touched, as is a file that cannot be read.
    io_error import_file(datasheet_grid& grid, const std::string& file_name, int format, const std::string& delimiter,
                         bool includes_header, bool process_header, int decimation_interval, run_context& context);
};

// The ASCII2ATD command: a sheet with unsaved changes is offered a save
// first (Cancel ends the command, nothing changed), then the import, and
// the sheet marked modified once anything was written; the failure is
// given back.
io_error run_ascii_import(const ascii_import_options& options, datasheet_grid& grid, run_context& context);
