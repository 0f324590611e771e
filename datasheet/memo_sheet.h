#pragma once
// The digitizer's data sheet: a small grid of text cells that results
// are appended to row by row. Row 0 holds the column numbers, column 0
// the row numbers, the tag is the modified flag. The frame that shows it
// (datasheet/ui/memo_frame.h) adds the dialogs, the save question and the
// clipboard.
#include <array>
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/datasheet_grid.h"

class run_context;

// The settings key of a data column's width, FIELDMAP COLUMN_01_WIDTH ..
// COLUMN_10_WIDTH.
std::string memo_sheet_width_key(int column);

class memo_sheet {
public:
    // Ten data columns; rows grow one at a time as results come.
    static constexpr int column_count = 11;
    static constexpr int initial_rows = 101;

    memo_sheet();

    datasheet_grid Grid;

    // Remembers the texts, forgets the file, numbers row 0 and gives
    // columns 1 to 10 their widths (the frame reads them from FIELDMAP);
    // the next result goes to row 1, column 1.
    void setup(const std::string& title, const std::string& default_extension, const std::string& filter,
               const std::array<int32_t, 10>& widths);
    // The next result row: one row added when it reaches the end.
    void new_row();
    // The text into the next cell of the result row (nothing when empty).
    void append_cell(const std::string& text);
    // The widths of columns 1 to 10 back into FIELDMAP; true when the
    // sheet holds changes (the caller asks whether to save them).
    bool close_sheet();
    // Empties every data cell; the output position stays, so the next
    // result follows the last one written. The status line goes to the
    // context.
    void clear(run_context& context);
    // "title (file)" with the file's name without its folder, or
    // "title (undefined)".
    std::string title_text() const;

    bool modified() const { return Grid.Tag != 0; }
    const std::string& file_name() const { return file_name_; }
    const std::string& default_extension() const { return extension_; }
    const std::string& filter() const { return filter_; }
    int output_row() const { return output_row_; }
    int output_column() const { return output_column_; }

    // The file's cells from row 1, column 1; the output position stays.
    io_error open(const std::string& file, run_context& context);
    // The used cells as tab text; the sheet is no longer modified.
    io_error save_as(const std::string& file, run_context& context);

private:
    void number_rows();

    std::string title_, extension_, filter_, file_name_;
    int output_row_ = 0;
    int output_column_ = 1;
};
