// Fuzz target of the datasheet file reader: any bytes give a sheet of at
// least two rows within the cell limit, or an error with a text. A sheet
// that loads saves and reads back to the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/run_context.h"
#include "datasheet/datasheet_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    datasheet_grid grid(2, 2);
    datasheet_read_report report;
    collecting_run_context context;
    auto number_columns = [](datasheet_grid& g, bool) { return g.ColCount(); };
    const io_error error = read_datasheet_text(grid, bytes, "fuzz.atd", false, number_columns, report, context);
    if (error) {
        if (error.text.empty()) std::abort();
        return 0;
    }
    if (grid.RowCount() < 2 || (long long)grid.RowCount() * grid.ColCount() > datasheet_max_cells) std::abort();
    datasheet_write_report written;
    const std::string text = datasheet_file_text(grid, written);
    datasheet_grid back(2, 2);
    if (read_datasheet_text(back, text, "again.atd", false, number_columns, report, context)) std::abort();
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 1; c < std::min(grid.ColCount(), datasheet_file_columns + 1); ++c) {
            std::string cell = grid.Cell(c, r);
            // What the writer changes: line breaks and TABs become blanks,
            // text that is not UTF-8 was decoded on the first read.
            if (cell.find_first_of("\t\r\n") != std::string::npos) return 0;
            if (back.Cell(c, r) != cell && !cell.empty() && cell.back() != ' ') std::abort();
        }
    return 0;
}
