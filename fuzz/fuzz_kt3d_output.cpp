// Fuzz target of the files that pass between DRAWDOWN_KT3D and its kriging
// program: the first two bytes give a grid of 1 to 64 by 1 to 64 nodes,
// the rest is read as kt3d.out, as ptrack.out, and by the program's own
// readers as KT3D.par, a data file and a counted point file. The node
// reader never yields more nodes than the grid holds, estimates and
// variances stay paired, and an error stops it with no warning.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hydrosurvey/kt3d.h"
#include "hydrosurvey/kt3d_solver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int nx = 1 + data[0] % 64, ny = 1 + data[1] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    {
        std::istringstream in(text);
        const kriged_nodes nodes = read_kriged_nodes(in, nx, ny, "kt3d.out");
        if (nodes.estimates.size() != nodes.variances.size()) std::abort();
        if (nodes.estimates.size() > static_cast<size_t>(nx) * ny) std::abort();
        if (!nodes.error.empty() && !nodes.warning.empty()) std::abort();
    }
    {
        std::istringstream in(text);
        const track_lines tracks = read_track_lines(in, "ptrack.out");
        if (tracks.particles.size() > text.size()) std::abort();
    }
    std::string error;
    const kt3d::parameters p = kt3d::read_parameters(text, error);
    if (error.empty() && (p.nx < 1 || p.ny < 1 || !(p.xsiz > 0) || !(p.ysiz > 0))) std::abort();
    error.clear();
    kt3d::read_data_points(text, kt3d::parameters{}, error);
    error.clear();
    kt3d::read_counted_points(text, 3, error);
    return 0;
}
