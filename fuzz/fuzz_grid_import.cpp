// Fuzz target of the GRID_IMPORT readers that take outside files: the
// first byte chooses the reader (ASCII XYZ, the older native grid, Surfer 6
// binary or ASCII, Surfer 7, ESRI ASCII, GXF, and DEM of each kind with
// each fill method), the rest is the file. Any input must give a grid
// whose node arrays match its counts or an error with a text and no grid.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gridtools/grid_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers' node counts grow with the input; 16 KiB keeps every
    // input (a DEM's nearest-point fill included) fast under the sanitizers.
    if (size < 1 || size > 16384) return 0;
    namespace F = grid_import_format;
    static const int32_t formats[] = {F::ascii_xyz, F::ov7, F::surfer_6, F::surfer_7, F::esri_ascii, F::gxf, F::dem};
    const uint8_t choice = data[0];
    grid_import_object import{grid_import_object::no_settings{}};
    import.input_file = "fuzz.in";
    import.output_file = "fuzz.grd";
    import.default_z = -1;
    import.dem_type = 1 + ((choice >> 3) & 3) % 3;
    import.dem_default_method = 1 + ((choice >> 5) & 3) % 3;
    import.dem_metric_output = (choice & 0x80) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const io_error e = import.read_bytes(formats[(choice & 7) % 7], bytes);
    if (e) {
        if (e.text.empty() || import.grid) __builtin_trap();
        return 0;
    }
    const grid_object* g = import.grid.get();
    if (!g || g->ncols < 1 || g->nrows < 1 || g->nodes.size() != std::size_t(g->ncols)) __builtin_trap();
    for (const auto& column : g->nodes)
        if (column.size() != std::size_t(g->nrows)) __builtin_trap();
    return 0;
}
