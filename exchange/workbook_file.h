#pragma once
// Reading workbooks from outside: .xlsx read directly from its zip
// archive (libzip, libxml2), .xls through the reader program
// ov_xls_reader (xls_reader_process.h), all sheets at once. Each sheet is read
// as its used range (from the first to the last row and column that a
// cell names), every cell turned into text.
//
// Entry sizes are checked before inflating: a part larger than
// workbook_part_limit is refused, and so is a cell reference beyond the
// format's own sheet size. Only the first workbook_read_max_rows rows and
// workbook_read_max_columns columns of an .xlsx sheet are read.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "exchange/xls_reader_process.h"

inline constexpr size_t workbook_part_limit = size_t{64} << 20;
inline constexpr int workbook_max_rows = 1048576;
inline constexpr int workbook_max_columns = 16384;
// The part of a sheet that is read: the sheet size of an .xls workbook,
// which the reader program's sheets never exceed. An .xlsx cell beyond it
// is not stored, and a warning names the sheet and the farthest cell.
inline constexpr int workbook_read_max_rows = xls_wire_max_rows;
inline constexpr int workbook_read_max_columns = xls_wire_max_columns;

// The used range of a sheet: its rows in order, each holding the cells
// of its columns (cells beyond a row's own are empty).
struct workbook_range {
    std::vector<std::vector<std::string>> rows;
    int columns = 0;
    // Per cell of rows, true where the cell held a number (its text then
    // has "." as its decimal point whatever the locale).
    std::vector<std::vector<bool>> numbers;
    // The sheet's row and column (from 1) of the range's first cell.
    int first_row = 1;
    int first_column = 1;
};

class run_context;

class workbook_file {
public:
    workbook_file();
    ~workbook_file();
    workbook_file(const workbook_file&) = delete;
    workbook_file& operator=(const workbook_file&) = delete;

    // Opens the workbook (".xls" through the reader program, anything
    // else as .xlsx).
    io_error open(const std::string& file);
    // The same from the bytes of an .xlsx file (the name is for messages).
    io_error open_xlsx_bytes(const std::string& bytes, const std::string& name);
    const std::vector<std::string>& sheet_names() const { return names_; }
    // Reads sheet index into range. A sheet that names cells beyond the
    // rows and columns read is read up to them, with a warning of the
    // context that says how far it reaches.
    io_error read_sheet(size_t index, workbook_range& range, run_context& context);
    // The same under the program's run context, for the datasheet's
    // workbook reader in datasheet/.
    io_error read_sheet(size_t index, workbook_range& range);
    // A smaller limit on the size of a part (a fuzz target's time cap).
    void set_part_limit(size_t bytes) { part_limit_ = bytes; }
    // Other limits on the .xls reader program (tests).
    void set_xls_reader_limits(const xls_reader_limits& limits) { xls_limits_ = limits; }

private:
    struct xlsx;
    struct xls;
    io_error read_xlsx_sheet(size_t index, workbook_range& range, run_context& context);
    io_error read_xls_sheet(size_t index, workbook_range& range);
    io_error load_xlsx();

    std::string file_;
    size_t part_limit_ = workbook_part_limit;
    xls_reader_limits xls_limits_;
    std::vector<std::string> names_;
    std::unique_ptr<xlsx> xlsx_;
    std::unique_ptr<xls> xls_;
};
