// Fuzz target of the viewer's colour-table files: the bytes are read as a
// colour file and as a type table; each table is looked up at its bounds
// and used to split a triangle across its whole range. Lookups must give
// an interval that holds the value, and the split must end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/message_box.h"
#include "fuzz/fuzz_scratch.h"
#include "viewer/scene/colour_tables.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/surface_grids.h"

namespace {

const std::string& table_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_viewer_colours");
    return name;
}

void check(int scheme)
{
    T3DFlatGrid grid(nullptr, "fuzz");
    const auto r = grid.ColorTable.LoadFromFile(table_file(), scheme);
    if (r.error) return;
    const TColorTable& t = grid.ColorTable;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const TColorInterval& c : t.intervals()) {
        for (double v : {c.Low, c.High}) {
            const int k = t.IndexOf(v);
            if (k >= 0 && !(t.GetInterval(k).Low <= v && v < t.GetInterval(k).High)) std::abort();
            if (k != t.linear_range(v)) std::abort();
        }
        low = std::min(low, c.Low);
        high = std::max(high, c.High);
    }
    if (t.Count() == 0 || !(high > low) || std::fabs(low) > 1e30 || std::fabs(high) > 1e30) return;
    // A few hundred intervals at most are split through.
    if (t.Count() > 300) return;
    grid.SplitTriangle({0, 0, static_cast<float>(low)}, {1, 0, static_cast<float>((low + high) / 2)},
                       {0, 1, static_cast<float>(high)});
    if (grid.TriangleCount > 1000000) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(table_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    message_scope quiet;
    check(gcColorTable);
    check(gcLithTable);
    return 0;
}
