// The lithology volumetrics of a 256 x 256 x 256 solid model holding 20
// lithology types (and 5 % missing voxels): lithology_volumes' one pass
// over the voxels, beside numpy counting the same float32 voxels type by
// type (np.count_nonzero(abs(v - g) < 0.0001), in float64 like ours) as
// an outside run (start, read, count). The counters give both volumes'
// largest difference, which must be 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "scene/scene_writer.h"

namespace {

// At 256 a side the model holds 16,777,216 voxels, so the float32 file handed to python is 64 MiB.
constexpr int32_t side = 256;
constexpr int type_count = 20;

// Both scratch files get fixed names, so two runs at the same time on one machine would overwrite
// each other's.
std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("volumetrics_bench_" + name)).string();
}

// Puts a fresh ini_store in the global settings_store. It is called from model()'s initialiser, so
// this happens once and before the first solid_model_object exists.
void settings()
{
    user_folder = std::filesystem::temp_directory_path().string() + "/";
    settings_store = std::make_unique<ini_store>();
    for (const char* key : {"ALGORITHM", "DWEIGHT_DIRECTION", "DWEIGHT_STRENGTH", "IDW_HOR_INCREMENT", "IDW_VERT_INCREMENT"})
        settings_store->write_integer("MOD", key, 0);
    settings_store->write_string("MOD", "IDW_HORIZONTAL_EXPONENT", "2");
    settings_store->write_string("MOD", "IDW_VERTICAL_EXPONENT", "2");
    settings_store->write_bool("MOD", "IDW_ALL_POINTS", false);
    settings_store->write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 0);
    settings_store->write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 0);
}

// Layers of the 20 types that undulate with x and y, a seeded 2 % of
// voxels of a random type, 5 % missing; spacings 2.5, 2.5 and 0.5.
const solid_model_object& model()
{
    // Built on the first call and shared by both benchmarks; each calls model() ahead of its
    // timing loop, so the build is not timed.
    static const solid_model_object m = [] {
        settings();
        solid_model_object s;
        s.nx = s.ny = s.nz = side;
        s.x_spacing = s.y_spacing = 2.5;
        s.z_spacing = 0.5;
        // 256 nodes span 255 spacings: 255 * 2.5 = 637.5 in x and y, 255 * 0.5 = 127.5 in z.
        s.x_max = (side - 1) * s.x_spacing;
        s.y_max = (side - 1) * s.y_spacing;
        s.z_max = (side - 1) * s.z_spacing;
        s.initialize(-1e27f);
        std::mt19937_64 generator(2006);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int32_t i = 0; i < side; ++i)
            for (int32_t j = 0; j < side; ++j)
                for (int32_t k = 0; k < side; ++k) {
                    // One draw picks the voxel's branch and only the random-type branch draws
                    // again, so changing the loop order or a threshold changes the voxels that
                    // follow.
                    const double r = u(generator);
                    float value;
                    // Below 0.05 the voxel keeps the fill value of initialize; the next 0.02 get a
                    // random type. Otherwise the layer comes from k: at i = 0 and k = 128 it is
                    // 128 * 20 / 256 = 10, plus 20, modulo 20 = 10, so type 11. The added 20 keeps
                    // fmod's argument positive, since the wave can take off up to 2.
                    if (r < 0.05) value = -1e27f;
                    else if (r < 0.07) value = float(1 + int(u(generator) * type_count));
                    else value = float(1 + int(std::fmod(k * type_count / double(side) + 2 * std::sin(i / 40.0) *
                                                                                             std::cos(j / 30.0) + 20, 20)));
                    s.set_node(i, j, k, value);
                }
        return s;
    }();
    return m;
}

// The types 1 to 20 the model stores, so type t sits at index t - 1 here and in the volumes
// compared below.
std::vector<double> gvalues()
{
    std::vector<double> g;
    for (int t = 1; t <= type_count; ++t) g.push_back(t);
    return g;
}

void ours(benchmark::State& state)
{
    const solid_model_object& m = model();
    std::vector<double> volumes;
    for (auto _ : state) {
        volumes = lithology_volumes(m, gvalues(), program_run_context());
        benchmark::DoNotOptimize(volumes.data());
    }
    double total = 0;
    for (double v : volumes) total += v;
    // Summed after the loop, from the last iteration's volumes, so the addition is not timed.
    state.counters["total_volume"] = total;
}

// Writing the files and computing our own volumes happen before the loop; the timed part is the
// python process from start to exit and the parsing of its output.
void numpy(benchmark::State& state)
{
    const solid_model_object& m = model();
    const std::string voxels = scratch("voxels.f32"), script = scratch("count.py");
    {
        // The enclosing block closes both streams, which flushes them to disk before python opens
        // the files.
        std::ofstream out(voxels, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m.voxels.data()), std::streamsize(m.voxels.size() * sizeof(float)));
        std::ofstream py(script);
        // The voxel volume goes into the script as text at the stream's default six digits: 2.5 *
        // 2.5 * 0.5 = 3.125 survives exactly, but a product needing more digits would be rounded
        // and show up as a difference. The printed repr reads back as the same double.
        py << "import sys, time\nimport numpy as np\n"
              "v = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)\n"
              "t = time.perf_counter()\n"
              "vol = " << m.x_spacing * m.y_spacing * m.z_spacing << "\n"
              "for g in range(1, " << type_count + 1 << "):\n"
              "    print(repr(np.count_nonzero(np.abs(v - g) < 0.0001) * vol))\n"
              "print('seconds', time.perf_counter() - t)\n";
    }
    const std::vector<double> mine = lithology_volumes(m, gvalues(), program_run_context());
    double largest = 0, seconds = 0;
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script + " " + voxels).c_str(), "r");
        std::string out;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
        std::istringstream lines(out);
        std::string word;
        // The script prints one volume a line in type order, so line t belongs to mine[t]. A
        // missing line leaves theirs at 0 and counts as a difference of the whole volume.
        for (int t = 0; t < type_count; ++t) {
            double theirs = 0;
            lines >> theirs;
            largest = std::max(largest, std::abs(theirs - mine[std::size_t(t)]));
        }
        // The word takes the label "seconds" in front of the number.
        lines >> word >> seconds;
    }
    state.counters["largest_difference"] = largest;
    // The last iteration's count alone, timed inside the script after the file was read, unlike
    // the benchmark's own time.
    state.counters["numpy_count_ms"] = seconds * 1000;
    std::filesystem::remove(voxels);
    std::filesystem::remove(script);
}

} // namespace

BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(numpy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
