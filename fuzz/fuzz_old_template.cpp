// Fuzz target of the old template reader: any bytes set up at most the
// largest column index a sheet holds, with the stratigraphy lines built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datasheet/datasheet_file.h"
#include "datasheet/old_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool strat : {false, true}) {
        datasheet_grid grid(2, 2);
        io_result<old_template_result> result = apply_old_template(grid, bytes, "fuzz.tem", strat);
        if (!result) {
            if (result.error.text.empty()) std::abort();
            continue;
        }
        if (grid.ColCount() > datasheet_max_column_index + 1) std::abort();
        if (result.value.column_count < 1 || result.value.column_count > grid.ColCount()) std::abort();
        if (!strat && !result.value.stratigraphy_table.empty()) std::abort();
    }
    return 0;
}
