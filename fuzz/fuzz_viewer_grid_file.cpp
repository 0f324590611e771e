// Fuzz target of the viewer's grid-file reader: the bytes are a grid text
// file, read, loaded into an elevation grid and a flat grid, coloured by a
// banded ramp and triangulated. A read must give exactly the header's
// node count; whatever loads must colour and band without fault.
// The same bytes are read as a solid model file too: a read must give the
// header's node count, and a small model is loaded into an isosurface and
// built with contoured caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/message_box.h"
#include "fuzz/fuzz_scratch.h"
#include "viewer/scene/grid_file_reader.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/model_file_reader.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/surface_grids.h"

namespace {

const std::string& grid_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_viewer_grid");
    return name;
}

template <class T>
void load_and_band(int scheme)
{
    T grid(nullptr, "fuzz");
    grid.DataFile = grid_file();
    grid.ColorScheme = scheme;
    grid.Quality = cq64;
    grid.FillType = ftSolid;
    grid.LoadData();
    if (!grid.Loaded) return;
    grid.BuildColorTable();
    grid.ApplyColors();
    if (grid.TriangleCount != static_cast<int32_t>(grid.Triangles.size())) std::abort();
}

// The model reader on the same bytes; true when the model is small enough
// to build its surface here.
bool model_checks(const std::string& text)
{
    const auto m = parse_model_text(text);
    if (m.error) return true;
    const size_t nodes = (m.value.x.count + 1ULL) * (m.value.y.count + 1ULL) * (m.value.z.count + 1ULL);
    if (m.value.values.size() != nodes) std::abort();
    // Caps may be banded 4096 times a face: small models keep every input
    // quick under the sanitizers.
    return nodes <= 512;
}

void load_and_build_surface()
{
    T3DIsoSurface surface(nullptr, "fuzz");
    surface.DataFile = grid_file();
    surface.ColorScheme = gcCold2Hot;
    surface.Quality = cq16;
    surface.CapStyle = csContoured;
    surface.LoadData();
    if (!surface.Loaded) return;
    surface.IsoLevel = (surface.DataMin + surface.DataMax) / 2;
    surface.BuildColorTable();
    surface.ApplyColors();
    if (surface.IsoVertices.size() != static_cast<size_t>(surface.TriangleCount) * 9) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool small_model = model_checks(text);
    const auto r = parse_grid_text(text, "fuzz.grd");
    bool small_grid = true;
    if (!r.error) {
        const auto& g = r.value;
        if (g.values.size() != static_cast<size_t>(g.nx + 1LL) * static_cast<size_t>(g.ny + 1LL)) std::abort();
        // The format has no size limit; the banding is capped here so that
        // every input runs quickly under the sanitizers.
        small_grid = g.values.size() <= 4096;
    }
    if (!small_grid && !small_model) return 0;
    {
        std::ofstream out(grid_file(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    message_scope quiet;
    if (small_grid) {
        load_and_band<T3DElevGrid>(gcCold2Hot);
        load_and_band<T3DFlatGrid>(gcHot2Cold);
    }
    if (small_model) load_and_build_surface();
    return 0;
}
