#pragma once
// The delimited text export (QU2TXT): every row of the datasheet that
// holds text, as 99 fields of columns 1 to 99, delimited by a comma
// (each field in double quotes), a blank or a TAB, or one field a line.
#include <string>

#include "core/io_error.h"
#include "datasheet/datasheet_file.h"
#include "core/datasheet_grid.h"
#include "datasheet/sheet_file_options.h"

class run_context;

inline constexpr int export_field_count = 99;

class export_object {
public:
    // The export: rows from 0 (titles) or 1 to the last; a row is written
    // when one of its cells holds text once trimmed (the cells examined
    // are stored back trimmed, which marks the sheet modified when one
    // changed). A delimiter outside 1..4 is refused before any file is
    // made. The status line goes to the context.
    io_error write_file(datasheet_grid& grid, const std::string& file_name, bool edit_file, bool remove_commas,
                        bool export_titles, int delimiter, run_context& context);
    // The cell's text for the file: commas removed when asked, TAB, CR and
    // LF as blanks, and for the comma form in double quotes with a quote
    // inside doubled.
    std::string cell_text(const datasheet_grid& grid, int column, int row);

    // What the last write changed or could not store.
    datasheet_write_report report;

private:
    bool remove_commas_ = false;
    int delimiter_ = 1;
};

// Runs export_object.write_file with these options.
io_error export_datasheet_text(datasheet_grid& grid, const text_export_options& options,
                               datasheet_write_report& report, run_context& context);
