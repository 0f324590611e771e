// The viewer's solid kinds: the isosurface of a 200 x 200 x 200 model
// (marching tetrahedra with solid caps, colours and normals) beside
// scikit-image's marching_cubes on the same array (an outside python3
// run; its own timing of the call is the counter skimage_ms), and the
// voxels of a 100 x 100 x 100 model drawn per frame from the cached
// vertex batch and built from the lattice every frame (the drawing goes
// to a back-end that takes every call and does nothing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/scene_enums.h"

namespace {

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("solid_models_bench_" + name)).string();
}

double field(int i, int j, int k)
{
    const double dx = i - 100.0, dy = j - 100.0, dz = k - 100.0;
    return 70 - std::sqrt(dx * dx + dy * dy + dz * dz) + 6 * std::sin(i / 7.0) * std::cos(j / 9.0);
}

// The model text file and the same values as raw doubles, x fastest.
void write_model(const std::string& name, int n, bool raw)
{
    if (std::filesystem::exists(scratch(name + ".mod"))) return;
    FILE* text = std::fopen(scratch(name + ".mod").c_str(), "w");
    FILE* binary = raw ? std::fopen(scratch(name + ".f64").c_str(), "wb") : nullptr;
    for (int a = 0; a < 3; ++a) std::fprintf(text, "0\n%d\n1\n%d\n", n - 1, n - 1);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double v = field(i, j, k);
                std::fprintf(text, "%.9g\n", v);
                if (binary != nullptr) std::fwrite(&v, sizeof v, 1, binary);
            }
    std::fclose(text);
    if (binary != nullptr) std::fclose(binary);
}

void BM_isosurface_ours(benchmark::State& state)
{
    write_model("iso", 200, true);
    T3DIsoSurface surface(nullptr, "bench");
    surface.DataFile = scratch("iso.mod");
    surface.ColorScheme = gcCold2Hot;
    surface.Quality = cq64;
    surface.CapStyle = csSolid;
    surface.LoadData();
    surface.BuildColorTable();
    for (auto _ : state) benchmark::DoNotOptimize(surface.BuildSurface());
    double area = 0;
    for (int t = 0; t < surface.TriangleCount; ++t) {
        const float* v = &surface.IsoVertices[static_cast<size_t>(9 * t)];
        const double ax = v[3] - v[0], ay = v[4] - v[1], az = v[5] - v[2];
        const double bx = v[6] - v[0], by = v[7] - v[1], bz = v[8] - v[2];
        area += 0.5 * std::sqrt(std::pow(ay * bz - az * by, 2) + std::pow(az * bx - ax * bz, 2) +
                                std::pow(ax * by - ay * bx, 2));
    }
    state.counters["triangles"] = surface.TriangleCount;
    state.counters["area"] = area;
}
BENCHMARK(BM_isosurface_ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_isosurface_skimage(benchmark::State& state)
{
    write_model("iso", 200, true);
    std::ofstream py(scratch("mc.py"));
    py << "import sys, time\n"
          "import numpy as np\n"
          "from skimage import measure\n"
          "a = np.fromfile(sys.argv[1], dtype='<f8').reshape(200, 200, 200)\n"
          "t = time.perf_counter()\n"
          "v, f, _, _ = measure.marching_cubes(a, 0.0)\n"
          "t = time.perf_counter() - t\n"
          "print(t * 1000, len(f), measure.mesh_surface_area(v, f))\n";
    py.close();
    double ms = 0, faces = 0, area = 0;
    for (auto _ : state) {
        FILE* pipe = popen(("/usr/bin/python3 '" + scratch("mc.py") + "' '" + scratch("iso.f64") + "'").c_str(), "r");
        if (pipe == nullptr || std::fscanf(pipe, "%lf %lf %lf", &ms, &faces, &area) != 3)
            state.SkipWithError("python3 with skimage did not run");
        if (pipe != nullptr) pclose(pipe);
    }
    state.counters["skimage_ms"] = ms;
    state.counters["triangles"] = faces;
    state.counters["area"] = area;
}
BENCHMARK(BM_isosurface_skimage)->Unit(benchmark::kMillisecond)->Iterations(1);

class null_drawer : public TDrawBase {};

T3DSolidModel& voxel_model()
{
    static T3DSolidModel model(nullptr, "voxels");
    if (!model.Loaded) {
        write_model("voxels", 100, false);
        model.DataFile = scratch("voxels.mod");
        model.ModelType = mtVoxels;
        model.ColorScheme = gcCold2Hot;
        model.Quality = cq64;
        model.LoadData();
        model.BuildColorTable();
        model.ApplyColors();
    }
    return model;
}

void BM_voxels_cached(benchmark::State& state)
{
    T3DSolidModel& model = voxel_model();
    null_drawer drawer;
    model.Drawing(T3DSolidModel::voxels_drawing);   // built once, outside the frames
    for (auto _ : state) model.Draw(&drawer, false, 0);
    state.counters["vertices"] = static_cast<double>(model.Drawing(T3DSolidModel::voxels_drawing).size());
}
BENCHMARK(BM_voxels_cached)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_voxels_uncached(benchmark::State& state)
{
    T3DSolidModel& model = voxel_model();
    null_drawer drawer;
    solid_batch batch;
    for (auto _ : state) {
        model.BuildDrawing(T3DSolidModel::voxels_drawing, batch);
        batch.draw(drawer);
    }
    state.counters["vertices"] = static_cast<double>(batch.size());
}
BENCHMARK(BM_voxels_uncached)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
