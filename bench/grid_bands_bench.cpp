// The viewer's colour bands of a 1000 x 1000 grid across 64 intervals
// (node colours, band triangles with their splits, the list cut to size)
// beside gdal_contour -p with the same levels on the same nodes written as
// an ASCII grid (one thread each: GDAL_NUM_THREADS=1, and our band build
// is serial), as an outside run: start, read, polygonize, write GeoJSON.
// The band areas of both sides are compared per interval by python3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "viewer/scene/scene_enums.h"
#include "viewer/scene/surface_grids.h"

namespace {

constexpr int nodes = 1000;
constexpr double spacing = 10;

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("grid_bands_bench_" + name)).string();
}

double surface(int i, int j)
{
    return 120 + 60 * std::sin(i / 97.0) * std::cos(j / 71.0) + 25 * std::sin((i + 2 * j) / 33.0) + 0.02 * (i + j);
}

// Our grid file and the same nodes as an ASCII grid whose cell centres
// are the nodes (its rows run from the north).
void write_inputs()
{
    static bool written = false;
    if (written) return;
    written = true;
    std::ofstream grd(scratch("surface.grd"));
    grd.precision(17);
    grd << 0 << "\n" << 0 << "\n" << nodes - 1 << "\n" << nodes - 1 << "\n" << spacing << "\n" << spacing << "\n";
    for (int i = 0; i < nodes; ++i)
        for (int j = 0; j < nodes; ++j) grd << surface(i, j) << "\n";
    std::ofstream asc(scratch("surface.asc"));
    asc.precision(17);
    asc << "ncols " << nodes << "\nnrows " << nodes << "\nxllcorner " << -spacing / 2 << "\nyllcorner "
        << -spacing / 2 << "\ncellsize " << spacing << "\n";
    for (int j = nodes - 1; j >= 0; --j) {
        for (int i = 0; i < nodes; ++i) asc << (i ? " " : "") << surface(i, j);
        asc << "\n";
    }
}

std::map<int, double> our_areas;
std::string gdal_levels;

void BM_bands_ours(benchmark::State& state)
{
    write_inputs();
    T3DFlatGrid grid(nullptr, "bench");
    grid.DataFile = scratch("surface.grd");
    grid.LoadData();
    grid.FillType = ftSolid;
    grid.ColorScheme = gcCold2Hot;
    grid.Quality = cq64;
    grid.BuildColorTable();
    for (auto _ : state) {
        grid.ApplyColors();
        benchmark::DoNotOptimize(grid.TriangleCount);
    }
    state.counters["triangles"] = grid.TriangleCount;
    our_areas.clear();
    for (const TGridTriangle& t : grid.Triangles)
        our_areas[t.index] += std::fabs((t.v[1].x - t.v[0].x) * double(t.v[2].y - t.v[0].y) -
                                        (t.v[2].x - t.v[0].x) * double(t.v[1].y - t.v[0].y)) / 2;
    // The interval bounds between the colour minimum and maximum.
    std::ostringstream levels;
    levels.precision(17);
    for (int k = 1; k < grid.ColorTable.Count() - 1; ++k) levels << " " << grid.ColorTable.GetInterval(k).High;
    gdal_levels = levels.str();
}
BENCHMARK(BM_bands_ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_bands_gdal(benchmark::State& state)
{
    write_inputs();
    if (std::system("command -v gdal_contour > /dev/null") != 0) {
        state.SkipWithError("gdal_contour is not installed");
        return;
    }
    const std::string out = scratch("bands.geojson");
    const std::string command = "GDAL_NUM_THREADS=1 gdal_contour -q -p -amin amin -amax amax -fl" + gdal_levels +
                                " '" + scratch("surface.asc") + "' '" + out + "'";
    for (auto _ : state) {
        std::filesystem::remove(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_contour failed");
    }
    // Band areas of GDAL's polygons (outer rings less holes) beside ours,
    // matched by their lower bound.
    std::ofstream py(scratch("areas.py"));
    py << "import json, sys\n"
          "def ring(r):\n"
          "    return sum(r[i][0]*r[i+1][1]-r[i+1][0]*r[i][1] for i in range(len(r)-1))/2\n"
          "d = json.load(open(sys.argv[1]))\n"
          "for f in d['features']:\n"
          "    g = f['geometry']; polys = g['coordinates'] if g['type']=='MultiPolygon' else [g['coordinates']]\n"
          "    a = sum(abs(ring(p[0])) - sum(abs(ring(h)) for h in p[1:]) for p in polys)\n"
          "    print(repr(f['properties']['amin']), repr(a))\n";
    py.close();
    FILE* pipe = popen(("/usr/bin/python3 '" + scratch("areas.py") + "' '" + out + "'").c_str(), "r");
    std::map<double, double> gdal;
    double amin = 0, area = 0;
    while (pipe != nullptr && std::fscanf(pipe, "%lf %lf", &amin, &area) == 2) gdal[amin] += area;
    if (pipe != nullptr) pclose(pipe);
    // Our interval k spans [High(k - 1), High(k)); GDAL's band with that
    // lower bound is the same strip.
    double worst = 0, total_ours = 0, total_gdal = 0;
    std::istringstream levels(gdal_levels);
    double low = 0;
    int k = 2;
    while (levels >> low) {
        const auto it = gdal.lower_bound(low - 1e-9);
        if (it != gdal.end() && std::fabs(it->first - low) < 1e-6 && our_areas.count(k) != 0)
            worst = std::max(worst, std::fabs(our_areas[k] - it->second) / std::max(it->second, 1.0));
        ++k;
    }
    for (const auto& [key, a] : our_areas) total_ours += a;
    for (const auto& [key, a] : gdal) total_gdal += a;
    state.counters["worst_band_relative_difference"] = worst;
    state.counters["ours_total_area"] = total_ours;
    state.counters["gdal_total_area"] = total_gdal;
}
BENCHMARK(BM_bands_gdal)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
