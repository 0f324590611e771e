// Fuzz target of the grid file, the solid model file and the fault
// polyline file: the bytes are read as a grid file and as a solid model
// file (from memory, as load_from_file reads a file whole) and, written to
// a scratch file, as a fault polyline file through the text-file reader. Any input must give a grid whose node arrays match its
// counts or an error with a text (likewise a model and its voxels); a grid
// that loads must save and load again to the same lattice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "fuzz/fuzz_scratch.h"
#include "core/grid_object.h"
#include "core/solid_model.h"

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
    // Small grids go through a save and a second load: the same counts and
    // faults. The file keeps 15 significant digits, so a longer number
    // read from the input is rounded once; the lattice written again from
    // the second load must then come back as it is.
    if (int64_t(g.ncols) * g.nrows > 4096) return;
    if (g.save_to_file(grid_file())) return;
    grid_object again;
    if (again.load_from_file(grid_file()) || again.ncols != g.ncols || again.nrows != g.nrows ||
        again.faults.size() != g.faults.size())
        __builtin_trap();
    if (again.save_to_file(grid_file())) return;
    grid_object third;
    if (third.load_from_file(grid_file()) || !grids_match(again, third)) __builtin_trap();
}

void check_solid(std::string_view bytes)
{
    solid_model_object m;
    const io_error e = m.load_from_text(bytes, "fuzz.mod");
    if (e) {
        if (e.text.empty() || m.has_voxels()) __builtin_trap();
        return;
    }
    if (m.nx < 1 || m.ny < 1 || m.nz < 1 || m.voxels.size() != std::size_t(m.nx) * m.ny * m.nz) __builtin_trap();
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
    // The solid model reads its modelling options when it is made.
    settings_store = std::make_unique<ini_store>();
    for (const char* key : {"ALGORITHM", "IDW_HORIZONTAL_EXPONENT", "IDW_VERTICAL_EXPONENT", "DWEIGHT_DIRECTION",
                            "DWEIGHT_STRENGTH", "IDW_ALL_POINTS", "IDW_HOR_INCREMENT", "IDW_VERT_INCREMENT"})
        settings_store->write_string("MOD", key, "0");
    settings_store->write_string("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", "0");
    settings_store->write_string("SOLID_RESOLUTION", "VERTICAL_DENSITY", "0");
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
    check_solid(bytes);
    check_faults(bytes);
    return 0;
}
