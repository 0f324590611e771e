// ASCII2ATD's import of a 1,000,000-line comma file (five fields a line:
// an id, three reals and a quoted name) into a datasheet of six columns,
// beside pandas' read_csv of the same file as an outside run timed by
// itself (the python start and import of pandas left out).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "datasheet/ascii_import.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"

namespace {

constexpr int line_count = 1'000'000;

// The first call writes the file and later calls return the stored path, so both benchmarks read
// the same data.
const std::string& data_file()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "ascii_import_bench.csv").string();
        std::ofstream out(p, std::ios::binary);
        // The fixed seed makes repeated runs with the same standard library produce the same
        // numbers.
        std::mt19937 engine(17);
        std::uniform_real_distribution<double> value(-1000, 1000);
        char line[160];
        for (int i = 0; i < line_count; ++i) {
            // The longest line is about 48 characters, so the 160-byte buffer never truncates and
            // n is the exact length to write.
            const int n = std::snprintf(line, sizeof line, "%d,%.3f,%.3f,%.3f,\"Well %d\"\n", i, value(engine),
                                        value(engine), value(engine), i % 977);
            out.write(line, n);
        }
        return p;
    }();
    return path;
}

void BM_ascii2atd(benchmark::State& state)
{
    // Fetched before the loop so that writing the file stays out of the timing.
    const std::string& file = data_file();
    for (auto _ : state) {
        datasheet_grid grid(6, 2);
        AsciiImportObject importer;
        collecting_run_context context;
        // A true result from import_file counts as failure.
        if (importer.import_file(grid, file, 1, ",", false, false, 1, context)) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(grid.Cell(5, line_count));
        state.counters["rows"] = grid.RowCount();
    }
}
BENCHMARK(BM_ascii2atd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The benchmark's own time includes starting python and importing pandas; compare pandas_ms
// instead, which the script measures around read_csv alone.
void BM_pandas_read_csv(benchmark::State& state)
{
    const std::string& file = data_file();
    const std::string script =
        "import sys, time, pandas\n"
        "t = time.perf_counter()\n"
        "f = pandas.read_csv(sys.argv[1], header=None, dtype=str, keep_default_na=False)\n"
        "print('%.3f %d' % ((time.perf_counter() - t) * 1000, len(f)))\n";
    const std::string script_file = (std::filesystem::temp_directory_path() / "ascii_import_bench.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete before
    // python opens it.
    std::ofstream(script_file) << script;
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script_file + " " + file).c_str(), "r");
        double ms = 0;
        int rows = 0;
        // The script prints, for example, "812.345 1000000", read as ms and rows; fewer than two
        // numbers marks the run as failed.
        if (p == nullptr || std::fscanf(p, "%lf %d", &ms, &rows) != 2) state.SkipWithError("no output from pandas");
        if (p != nullptr) pclose(p);
        // Assigned, not summed, so the report shows the last of the three iterations.
        state.counters["pandas_ms"] = ms;
        state.counters["rows"] = rows;
    }
    std::filesystem::remove(script_file);
}
BENCHMARK(BM_pandas_read_csv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Written out instead of using BENCHMARK_MAIN so the shared data file can be removed after the
// last benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(data_file());
    return 0;
}
