// Fuzz target of the header-less TAB table reader: any bytes fill a grid
// within the cell limit or give an error with a text, and the used part
// written again reads back to the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/run_context.h"
#include "datasheet/tab_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    datasheet_grid grid(2, 2);
    collecting_run_context context;
    const io_error error = read_tab_text_into_grid(grid, bytes, "fuzz.tab", context);
    if (error) {
        if (error.text.empty()) std::abort();
        return 0;
    }
    if ((long long)grid.RowCount() * grid.ColCount() > datasheet_max_cells) std::abort();
    datasheet_write_report report;
    const std::string text = tab_text_of_grid(grid, report);
    datasheet_grid back(2, 2);
    if (read_tab_text_into_grid(back, text, "again.tab", context)) std::abort();
    int last_row = 0, width = 0;
    grid_used_extent(grid, last_row, width);
    for (int r = 1; r <= last_row; ++r)
        for (int c = 1; c <= width; ++c)
            if (back.Cell(c, r) != grid.Cell(c, r)) std::abort();
    return 0;
}
