// The DXF vertex extraction (DXF_2_XYZA) on a drawing of 1,000,000
// vertices (1,000 LWPOLYLINEs of 1,000 UTM points) written to delimited
// text, beside GDAL's ogr2ogr -f CSV of the same drawing (geometry as
// WKT) as an outside run.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/dxf_vertices.h"

namespace {

constexpr int polylines = 1000;
constexpr int polyline_points = 1000;

// Creates the folder on every call, which does nothing once it exists, so no caller has to prepare
// it first.
std::string scratch(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / "dxf_vertices_bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Both benchmarks call this ahead of their timed loops. The flag lets only the first call write
// the drawing, so either can run alone.
void setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    settings_store = std::make_unique<ini_store>();
    std::FILE* f = std::fopen(scratch("lines.dxf").c_str(), "wb");
    if (!f) return;
    std::fputs("  0\nSECTION\n  2\nENTITIES\n", f);
    for (int l = 0; l < polylines; ++l) {
        // The handle after group 5 is hexadecimal and differs for each polyline, from 100 up to
        // 4E7 for the last. Group 90 announces the vertex count and must match the pairs written
        // below; group 38 is the elevation, 0 to 49, so polyline 120 lies at 20.
        std::fprintf(f, "  0\nLWPOLYLINE\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n%d\n 70\n0\n 38\n%d\n",
                     0x100 + l, polyline_points, l % 50);
        // Vertex 0 of polyline 0 is 400000.000, 4400030.000. Each further polyline is the same
        // curve moved 200 north, so they never cross.
        for (int i = 0; i < polyline_points; ++i)
            std::fprintf(f, " 10\n%.3f\n 20\n%.3f\n", 400000 + 200.0 * i + 50 * std::sin(i * 0.1),
                         4400000 + 200.0 * l + 30 * std::cos(i * 0.07));
    }
    std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
    std::fclose(f);
}

void BM_dxf_vertices_ours(benchmark::State& state)
{
    setup();
    int64_t written = 0;
    for (auto _ : state)
        written = extract_dxf_vertices(nullptr, scratch("lines.dxf"), true, 1, 1, 3, 2, 1, ',', scratch("ours.txt"),
                                       program_run_context())
                      .written;
    state.counters["vertices"] = double(written);
    // The size of the drawing read, not of the text written.
    state.counters["dxf_bytes"] = double(std::filesystem::file_size(scratch("lines.dxf")));
}
BENCHMARK(BM_dxf_vertices_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_dxf_vertices_ogr2ogr(benchmark::State& state)
{
    setup();
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    for (auto _ : state) {
        // ogr2ogr does not replace an existing CSV by default, so the previous pass's output has
        // to go first.
        std::filesystem::remove(scratch("gdal.csv"));
        QProcess process;
        // The destination comes before the source. Without GEOMETRY=AS_WKT the CSV would hold
        // attributes only and no coordinates.
        process.start("ogr2ogr", {"-f", "CSV", "-lco", "GEOMETRY=AS_WKT", QString::fromStdString(scratch("gdal.csv")),
                                  QString::fromStdString(scratch("lines.dxf"))});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            // Returning here, rather than only leaving the loop, also skips the file size below,
            // which throws when there is no CSV.
            state.SkipWithError("ogr2ogr failed");
            return;
        }
    }
    state.counters["csv_bytes"] = double(std::filesystem::file_size(scratch("gdal.csv")));
}
// Wall-clock time is needed because the conversion runs in a child process, whose work this
// process's CPU time would miss.
BENCHMARK(BM_dxf_vertices_ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
