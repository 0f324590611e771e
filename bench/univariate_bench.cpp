// Univariate statistics and the histogram of 10,000,000 seeded values
// beside numpy on the same array: the statistics (mean, sample variance,
// median, moment skewness and kurtosis, the anomaly classes) and the
// bin counts of the histogram's half-open bins. numpy runs as an outside
// program on the array written as raw doubles, and times its own work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "diagrams/histogram.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"

namespace {

// Each benchmark here works on the one array that values() builds on first use. The project's own
// code takes a TRealList copy of it, while numpy gets a raw binary dump through a temporary file.
// Both sides report mean and sd as counters, so a run shows that they worked on the same data as
// well as how long each took.
constexpr int value_count = 10000000;

const std::vector<double>& values()
{
    static const std::vector<double> v = [] {
        // The fixed seed gives the same array on every run. The standard leaves the algorithm of
        // normal_distribution open, so another standard library may yield other values.
        std::mt19937_64 random(20061);
        std::normal_distribution<double> normal(250, 40);
        std::vector<double> out(value_count);
        for (double& x : out) x = normal(random);
        return out;
    }();
    return v;
}

void fill(TRealList& list)
{
    list.Clear();
    for (double v : values()) list.Add(v);
}

// The list is filled before the loop, so copying the values is not timed, while a new stats object
// in each pass starts from fresh state.
void BM_statistics(benchmark::State& state)
{
    TRealList list;
    fill(list);
    for (auto _ : state) {
        univar_object stats;
        stats.values = &list;
        benchmark::DoNotOptimize(stats.compute(program_run_context()));
        state.counters["mean"] = stats.mean;
        state.counters["sd"] = stats.std_dev;
    }
}
BENCHMARK(BM_statistics)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_histogram(benchmark::State& state)
{
    // The trailing slash lets file names be appended directly.
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    settings_store = std::make_unique<ini_store>();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    for (const char* k : {"MIN_FILTER", "MAX_FILTER"}) settings_store->write_bool("UNIVARIATE", k, false);
    // The numpy script divides by the same width of 2; change both together or the bin work no
    // longer matches.
    settings_store->write_string("HISTOGRAM", "LINEAR_BIN_WIDTH", "2");
    settings_store->write_bool("HISTOGRAM", "PLOT_STATISTICS", true);
    const std::string file = (std::filesystem::temp_directory_path() / "univariate_bench.vs6").string();
    TRealList list;
    fill(list);
    for (auto _ : state) {
        // The diagram is declared before the histogram that points to it, so it is destroyed after
        // it. Creating and finishing it are timed too, whereas numpy_bins_ms covers the counting
        // alone.
        diagram_object plot(1, file);
        histogram_object h;
        h.values = &list;
        h.diagram = &plot;
        benchmark::DoNotOptimize(h.plot());
        plot.finish(true, false, 1.0);
    }
    std::filesystem::remove(file);
    settings_store.reset();
}
BENCHMARK(BM_histogram)->Unit(benchmark::kMillisecond)->Iterations(1);

// numpy on the same values: the statistics and the bin counts of width 2
// from the rounded minimum, timed inside python.
void BM_numpy(benchmark::State& state)
{
    const std::string data = (std::filesystem::temp_directory_path() / "univariate_bench.f64").string();
    {
        // The inner block closes the stream, so all 80,000,000 bytes are written out before python
        // opens the file.
        std::ofstream out(data, std::ios::binary);
        out.write(reinterpret_cast<const char*>(values().data()),
                  static_cast<std::streamsize>(values().size() * sizeof(double)));
    }
    // The array is loaded before the first clock reading, so file access stays out of both times.
    // For the bins, a minimum of 101.3 gives lo = 100, and a value of 103.9 falls in bin 3.9 // 2
    // = 1.
    const std::string script =
        "import numpy, time, sys\n"
        "v = numpy.fromfile(sys.argv[1])\n"
        "t = time.perf_counter()\n"
        "m = v.mean(); s = v.std(ddof=1); med = numpy.median(v)\n"
        "z = (v - m) / s; sk = (z ** 3).mean(); ku = (z ** 4).mean() - 3\n"
        "t1 = time.perf_counter()\n"
        "lo = numpy.floor(v.min() / 2) * 2\n"
        "c = numpy.bincount(((v - lo) // 2).astype(numpy.int64))\n"
        "t2 = time.perf_counter()\n"
        "print('%.3f %.3f %.10g %.10g' % ((t1 - t) * 1000, (t2 - t1) * 1000, m, s))\n";
    const std::string script_file = (std::filesystem::temp_directory_path() / "univariate_bench.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run.
    std::ofstream(script_file) << script;
    for (auto _ : state) {
        const std::string command = "/usr/bin/python3 " + script_file + " " + data;
        FILE* p = popen(command.c_str(), "r");
        double stats_ms = 0, bins_ms = 0, mean = 0, sd = 0;
        if (p != nullptr) {
            // A python error goes to stderr, not into the pipe, so it shows here as fewer than
            // four numbers read.
            if (std::fscanf(p, "%lf %lf %lf %lf", &stats_ms, &bins_ms, &mean, &sd) != 4) state.SkipWithError("no output");
            pclose(p);
        }
        state.counters["numpy_statistics_ms"] = stats_ms;
        state.counters["numpy_bins_ms"] = bins_ms;
        state.counters["mean"] = mean;
        state.counters["sd"] = sd;
    }
    std::filesystem::remove(data);
    std::filesystem::remove(script_file);
}
BENCHMARK(BM_numpy)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace


