// The graphics language compiler on a file of 1,000,000 lines: 500
// polylines of 1,000 vertices each (with their keyword and closing blank
// lines), then single LINE: commands with a colour change every 1,000
// lines. Reports the plot's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotwindow/kgl_compiler.h"

namespace {

const std::string kgl_system_folder = std::string(OV_SOURCE_DIR) + "/System/";

// Returns the path of the file it fills. The polylines take 500 x 1,002 = 501,000 lines, so the
// second loop adds 499,000: 499 COLOR: lines and 498,501 LINE: commands.
std::string write_large_agl(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    long lines = 0;
    char buf[128];
    for (int l = 0; l < 500; ++l) {
        out << "POLYLINE:\n";
        for (int i = 0; i < 1000; ++i) {
            // Each polyline lies 10 above the last and y repeats every 7 vertices: for l = 2, y
            // runs from 20.25 to 26.25.
            std::snprintf(buf, sizeof buf, "%d.5 %d.25\n", i, l * 10 + i % 7);
            out << buf;
        }
        out << "   \n";
        lines += 1002;
    }
    for (long i = 0; lines < 1000000; ++i, ++lines) {
        if (i % 1000 == 0) {
            // The remainder keeps the colour within 24 bits: i = 453000 gives 16761000, while i =
            // 454000 wraps to 20784.
            out << "COLOR: " << (i * 37) % 16777216 << "\n";
            // The loop header still advances both counters, so a colour line counts towards the
            // million.
            continue;
        }
        std::snprintf(buf, sizeof buf, "LINE: %ld 0 %ld 100 { segment %ld\n", i, i + 1, i);
        out << buf;
    }
    return file.string();
}

void BM_compile_million_lines(benchmark::State& state)
{
    // The settings and the input are made before the timed loop, so their cost stays out of the
    // result.
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "PATTERN_TABLE", kgl_system_folder + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", kgl_system_folder + "ov_sym.sym");
    const auto folder = std::filesystem::temp_directory_path();
    const std::string input = write_large_agl(folder / "kgl_bench.agl");
    const std::string output = (folder / "kgl_bench.vs6").string();
    for (auto _ : state) {
        if (!compile_kgl_file(input, output)) state.SkipWithError("the compile failed");
    }
    // Both sizes must be read before the files are removed below.
    state.counters["plot_MB"] = static_cast<double>(std::filesystem::file_size(output)) / 1e6;
    state.counters["agl_MB"] = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    settings_store.reset();
}
BENCHMARK(BM_compile_million_lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
