// The stereonet's Gaussian point density of 100,000 seeded directions on
// its 69 by 69 lattice (gridded in bands of lattice columns), beside numpy
// computing the same weights at the same nodes from every direction (no
// window), timed inside python. The counters give numpy's time and the
// largest difference of the two lattices in per cent of the largest node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "diagrams/stereonet_density.h"

namespace {

// Grids one seeded set of directions with grid_density and sets the result beside a direct numpy
// summation. The first case only times our gridding. The second writes the directions and our
// lattice to temporary files, runs a generated python script on them and turns the three numbers
// it prints into counters. The factor is passed into both sides from here, but the 0.01 cut-off
// and the 69 by 69 size are written out in the script and must be kept in step by hand.
constexpr int direction_count = 100000;
constexpr double factor = 100;

const std::vector<stereo_direction>& directions()
{
    static const std::vector<stereo_direction> d = [] {
        std::mt19937_64 random(20061216);
        std::normal_distribution<double> trend(1.0, 0.4), colatitude(0.6, 0.25);
        std::vector<stereo_direction> out(direction_count);
        for (stereo_direction& x : out) {
            // Adding a full turn before fmod lifts negative draws into range: -0.2 becomes 6.0832,
            // while 1.0 becomes 7.2832 and wraps back to 1.0.
            x.azimuth = std::fmod(trend(random) + 6.2832, 6.2832);
            // The upper limit lies just under a quarter turn and is the same 1.5705 from which the
            // script subtracts the colatitude.
            x.colatitude = std::clamp(colatitude(random), 0.0, 1.5705);
        }
        return out;
    }();
    return d;
}

stereo_density_options options()
{
    stereo_density_options o;
    o.gaussian_factor = factor;
    o.gaussian_min = 0.01;
    return o;
}

void BM_gaussian_density(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(grid_density(directions(), options(), program_run_context()).z_max);
}
BENCHMARK(BM_gaussian_density)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_numpy(benchmark::State& state)
{
    const auto tmp = std::filesystem::temp_directory_path();
    const std::string data = (tmp / "stereonet_bench.f64").string(), ours = (tmp / "stereonet_bench_ours.f64").string();
    {
        // Both streams close at the end of this block, so the files are complete before python
        // opens them.
        std::ofstream out(data, std::ios::binary);
        for (const stereo_direction& d : directions()) {
            out.write(reinterpret_cast<const char*>(&d.azimuth), sizeof(double));
            out.write(reinterpret_cast<const char*>(&d.colatitude), sizeof(double));
        }
        const stereo_density density = grid_density(directions(), options(), program_run_context());
        std::ofstream lattice(ours, std::ios::binary);
        // sizeof gives the whole lattice only while L is an array member and not a pointer. The
        // script needs exactly 69 * 69 = 4,761 doubles, or its reshape fails.
        lattice.write(reinterpret_cast<const char*>(density.L), sizeof density.L);
    }
    // Node 34 is the centre, as 33 * 0.02985075 - 0.98507463 is about 0. A node at distance t2
    // from it gets the vertical component w = 1 - 2 * (t2 / 1.414)², which is 1 at the centre and
    // about 0 at t2 = 1. The mirror mask is only counted for the third printed number and does not
    // enter L.
    const std::string script =
        "import numpy, time, sys\n"
        "d = numpy.fromfile(sys.argv[1]).reshape(-1, 2)\n"
        "ours = numpy.fromfile(sys.argv[2]).reshape(69, 69)\n"
        "t = time.perf_counter()\n"
        "az, co = d[:, 0], d[:, 1]\n"
        "p = 1.5705 - co\n"
        "x, y, z = numpy.cos(p) * numpy.cos(az), numpy.cos(p) * numpy.sin(az), numpy.sin(p)\n"
        "mirror = co > 1.5705 - numpy.arccos(numpy.log(0.01) / " + std::to_string(factor) + " + 1)\n"
        "u = (numpy.arange(69) - 1) * 0.02985075 - 0.98507463\n"
        "L = numpy.zeros((69, 69))\n"
        "for i in range(1, 68):\n"
        "    for j in range(1, 68):\n"
        "        t2 = numpy.hypot(u[i], u[j])\n"
        "        if t2 >= 1.414: continue\n"
        "        w = 1 - 2 * (t2 / 1.414) ** 2; s = numpy.sqrt(max(0.0, 1 - w * w))\n"
        "        n, e = (u[j] / t2 * s, u[i] / t2 * s) if t2 > 0 else (0.0, 0.0)\n"
        "        c = x * n + y * e + z * w\n"
        "        L[i, j] = numpy.exp((c - 1) * " + std::to_string(factor) + ").sum()\n"
        "L = L / len(d) * 100\n"
        "t1 = time.perf_counter()\n"
        "print('%.3f %.6f %d' % ((t1 - t) * 1000, numpy.abs(L - ours).max() / L.max() * 100, mirror.sum()))\n";
    const std::string script_file = (tmp / "stereonet_bench.py").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes the script before
    // popen starts python.
    std::ofstream(script_file) << script;
    for (auto _ : state) {
        // The order matters: the script reads the directions from its first argument and our
        // lattice from its second.
        const std::string command = "/usr/bin/python3 " + script_file + " " + data + " " + ours;
        FILE* p = popen(command.c_str(), "r");
        double ms = 0, difference = 0, mirrored = 0;
        if (p != nullptr) {
            if (std::fscanf(p, "%lf %lf %lf", &ms, &difference, &mirrored) != 3) state.SkipWithError("no output");
            pclose(p);
        }
        state.counters["numpy_ms"] = ms;
        state.counters["max_difference_percent"] = difference;
        state.counters["mirrored"] = mirrored;
    }
    for (const std::string& f : {data, ours, script_file}) std::filesystem::remove(f);
}
BENCHMARK(BM_numpy)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
