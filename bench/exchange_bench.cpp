// The grid export of a 4000 x 4000 grid to the ESRI ASCII grid and the
// Surfer 7 binary grid, beside gdal_translate making the same two files
// from a float64 GeoTIFF of the same nodes in the same run. Our writers
// start from the grid in memory; gdal_translate reads its input, so its
// times include that read. The import half: our Surfer 7 reader on our
// file beside gdal_translate turning that file into a GeoTIFF.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/grid_object.h"
#include "gridtools/grid_export.h"
#include "gridtools/surfer7_grid.h"
#include "bench/peak_memory.h"

namespace {

constexpr int32_t side = 4000;

const std::filesystem::path& scratch()
{
    static const std::filesystem::path folder = [] {
        const auto f = std::filesystem::temp_directory_path() / "exchange_bench";
        std::filesystem::create_directories(f);
        // The grids of a run (about 900 MB) go with it.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / "exchange_bench", ignored);
        });
        return f;
    }();
    return folder;
}

const grid_object& surface()
{
    static const grid_object g = [] {
        grid_object s;
        s.set_dimensions({0, side - 1.0, 1, side, 0, side - 1.0, 1, side});
        for (int32_t i = 0; i < side; ++i)
            for (int32_t j = 0; j < side; ++j)
                s.nodes[i][j] = (i + j) % 997 == 0 ? NULL_NODE : 50 * std::sin(i / 97.0) * std::cos(j / 61.0) + 0.2 * i;
        s.zmin = -50, s.zmax = 850;
        return s;
    }();
    return g;
}

grid_export_object exporter(const std::string& name)
{
    grid_export_object o{grid_export_object::options_tag{}};
    o.output_file = (scratch() / name).string();
    o.xy_decimals = 3;
    o.z_decimals = 3;
    return o;
}

// The GeoTIFF that gdal_translate starts from, made once from our ESRI file.
const std::string& gdal_input()
{
    static const std::string tif = [] {
        const std::string asc = (scratch() / "source.asc").string();
        const std::string out = (scratch() / "source.tif").string();
        if (exporter("source.asc").write_esri_ascii(surface())) return std::string();
        const std::string command = "gdal_translate -q -ot Float64 " + asc + " " + out;
        return std::system(command.c_str()) == 0 ? out : std::string();
    }();
    return tif;
}

void BM_esri_ascii_ours(benchmark::State& state)
{
    const grid_export_object o = exporter("ours.asc");
    bench_memory::reset_peak();
    for (auto _ : state)
        if (io_error e = o.write_esri_ascii(surface())) state.SkipWithError(e.text.c_str());
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_esri_ascii_ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_surfer_7_ours(benchmark::State& state)
{
    const grid_export_object o = exporter("ours.grd7");
    bench_memory::reset_peak();
    for (auto _ : state)
        if (io_error e = o.write_surfer_7(surface())) state.SkipWithError(e.text.c_str());
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_surfer_7_ours)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs gdal_translate with these arguments once an iteration, through GNU
// time for its own peak memory.
void run_gdal_translate(benchmark::State& state, const std::string& arguments)
{
    const bench_memory::measured_run measured((scratch() / "peak.txt").string());
    const std::string command = measured.command_prefix() + "gdal_translate -q " + arguments;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_translate failed");
    state.counters["peer_peak_mb"] = measured.peak_mb();
    state.SetItemsProcessed(state.iterations() * side * side);
}

void gdal_translate_to(benchmark::State& state, const char* driver, const std::string& name)
{
    if (gdal_input().empty()) {
        state.SkipWithError("gdal_translate could not make its input");
        return;
    }
    run_gdal_translate(state, std::string("-of ") + driver + " " + gdal_input() + " " + (scratch() / name).string());
}

void BM_esri_ascii_gdal_translate(benchmark::State& state) { gdal_translate_to(state, "AAIGrid", "gdal.asc"); }
BENCHMARK(BM_esri_ascii_gdal_translate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_surfer_7_gdal_translate(benchmark::State& state) { gdal_translate_to(state, "GS7BG", "gdal.grd7"); }
BENCHMARK(BM_surfer_7_gdal_translate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_read_surfer_7_ours(benchmark::State& state)
{
    const grid_export_object o = exporter("read.grd7");
    if (io_error e = o.write_surfer_7(surface())) {
        state.SkipWithError(e.text.c_str());
        return;
    }
    bench_memory::reset_peak();
    for (auto _ : state) {
        TSurfer7_grid g;
        const io_result<bool> read = g.read_file(o.output_file);
        if (!read.ok() || !read.value) state.SkipWithError("cannot read our Surfer 7 file");
        g.blank_to_null(NULL_NODE);
        benchmark::DoNotOptimize(g.nodes[0][0]);
    }
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_read_surfer_7_ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_read_surfer_7_gdal_translate(benchmark::State& state)
{
    const grid_export_object o = exporter("read.grd7");
    if (io_error e = o.write_surfer_7(surface())) {
        state.SkipWithError(e.text.c_str());
        return;
    }
    run_gdal_translate(state, "-of GTiff " + o.output_file + " " + (scratch() / "from_surfer.tif").string());
}
BENCHMARK(BM_read_surfer_7_gdal_translate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
