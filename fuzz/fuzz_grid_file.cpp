// Fuzz target of the grid file and the fault polyline file: the bytes are
// read as a grid file (from memory, as load_from_file reads a file whole)
// and, written to a scratch file, as a fault polyline file through the
// text-file reader. Any input must give a grid whose node arrays match its
// counts or an error with a text; a grid that loads must save and load
// again to the same lattice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "gridding/grid_object.h"

namespace {

const std::string& fault_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_faults");
    return name;
}

const std::string& grid_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_grid");
    return name;
}

void check_grid(std::string_view bytes)
{
    grid_object g;
    const io_error e = g.load_from_text(bytes, "fuzz.grd");
    if (e) {
        if (e.text.empty() || !g.nodes.empty()) __builtin_trap();
        return;
    }
    if (g.ncols < 1 || g.nrows < 1 || g.nodes.size() != std::size_t(g.ncols)) __builtin_trap();
    for (const auto& column : g.nodes)
        if (column.size() != std::size_t(g.nrows)) __builtin_trap();
    if (g.fault_count != int32_t(g.faults.size())) __builtin_trap();
    // Small grids go through a save and a second load.
    if (int64_t(g.ncols) * g.nrows > 4096) return;
    if (g.save_to_file(grid_file())) return;
    grid_object again;
    if (again.load_from_file(grid_file()) || !grids_match(g, again) || again.faults.size() != g.faults.size())
        __builtin_trap();
}

void check_faults(std::string_view bytes)
{
    {
        std::ofstream out(fault_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::vector<fault_segment> segments;
    const io_error e = read_fault_polylines(fault_file(), segments);
    if (e && e.text.empty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit([] {
        std::remove(fault_file().c_str());
        std::remove(grid_file().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_grid(bytes);
    check_faults(bytes);
    return 0;
}
