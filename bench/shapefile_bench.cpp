// Shapefiles of 1,000,000 vertices (1,000 closed PolygonZ rings of 1,000
// points): written by our writer, and read and converted into a 2D plot
// (SHAPE2VSK), beside GDAL's ogr2ogr copying the same file into a new
// shapefile (a read and a write).
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotwindow/shapefile_reader.h"
#include "core/shapefile_writer.h"
#include "bench/temp_user_folder.h"

namespace {

// Measures shapefile writing, conversion and copying on one generated set of circles. write_rings
// is itself the timed work in the first case; the other two call it before their loops to lay down
// source.shp, so each can run alone. The conversion gets its file names and styles from the global
// settings_store, which is filled before the converter is created. The files share one folder
// under the temporary directory and stay there after the run.
constexpr int rings = 1000;
constexpr int ring_points = 1000;

std::string scratch(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / "shapefile_bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void write_rings(const std::string& file)
{
    TShapeDBFHeader fields;
    fields.AddField(1, "Ring", 'N', 8, 0);
    fields.AddField(1, "Name", 'C', 20, 0);
    TShapeFile out(file, fields);
    out.WriteHeader(5);
    std::vector<xy_point> points(ring_points);
    std::vector<double> z(ring_points);
    for (int r = 0; r < rings; ++r) {
        // Ring centres lie 1,000 apart, 40 to a row: ring 41 is centred on (1000, 1000). With a
        // radius of 400, neighbouring rings stay 200 apart and never overlap.
        const double cx = 1000.0 * (r % 40), cy = 1000.0 * (r / 40);
        for (int i = 0; i < ring_points - 1; ++i) {
            // The minus sign makes the ring run clockwise, the direction the shapefile format
            // gives outer rings. Dividing by 999 spreads the 999 distinct points over the full
            // circle.
            const double a = -2 * M_PI * i / (ring_points - 1);
            points[size_t(i)] = {cx + 400 * std::cos(a), cy + 400 * std::sin(a)};
            z[size_t(i)] = r + 0.001 * i;
        }
        // The closing point is copied, not computed, since the sine and cosine of a full turn can
        // differ from those of zero in the last digits and leave the ring open.
        points.back() = points.front();
        z.back() = z.front();
        // The attribute values follow the order of the AddField calls: Ring, then Name.
        out.AddShape(15, points, z, ring_points, {std::to_string(r), "ring " + std::to_string(r)});
    }
    if (out.Finish().failed()) std::abort();
}

void BM_write_ours(benchmark::State& state)
{
    for (auto _ : state) write_rings(scratch("ours.shp"));
    state.counters["shp_bytes"] = double(std::filesystem::file_size(scratch("ours.shp")));
}
BENCHMARK(BM_write_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_read_and_convert_ours(benchmark::State& state)
{
    write_rings(scratch("source.shp"));
    use_temp_user_folder();
    settings_store = std::make_unique<ini_store>();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    settings_store->write_string("SHAPE2VSK", "SHP_NAME", scratch("source.shp"));
    settings_store->write_string("SHAPE2VSK", "2D_OUTPUT", scratch("converted.vs6"));
    settings_store->write_string("SHAPE2VSK", "LINE_STYLE", "Solid/1/Black");
    for (const char* key : {"SYMBOL_COLOR", "SYMBOL_NUMBER", "POLY_BACKGROUND", "POLY_FOREGROUND", "FILL_TYPE",
                            "FILL_PATTERN"})
        settings_store->write_integer("SHAPE2VSK", key, 1);
    for (const char* key : {"SYMBOL_SIZE", "FILL_DENSITY"}) settings_store->write_string("SHAPE2VSK", key, "1");
    size_t blocks = 0;
    for (auto _ : state) {
        auto converter = TShape2Vsk::Create();
        if (!converter.ok() || !converter.value->Convert().value) state.SkipWithError("the conversion failed");
    }
    // Read again after the loop, so that counting the vertices costs no measured time.
    auto reader = TShapeReader::Create(scratch("source.shp"));
    if (reader.ok() && reader.value->ReadShapes().ok()) blocks = reader.value->blocks().size();
    // Takes one block off for each ring: 1,001,000 blocks give 1,000,000 vertices.
    state.counters["vertices"] = double(blocks - rings);
    state.counters["plot_bytes"] = double(std::filesystem::file_size(scratch("converted.vs6")));
}
BENCHMARK(BM_read_and_convert_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_copy_ogr2ogr(benchmark::State& state)
{
    const QString ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr.isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    write_rings(scratch("source.shp"));
    for (auto _ : state) {
        // ogr2ogr refuses to create a layer that already exists, so the last pass's output has to
        // go first.
        for (const char* extension : {".shp", ".shx", ".dbf"}) std::filesystem::remove(scratch("gdal") + extension);
        QProcess process;
        // ogr2ogr takes the destination before the source.
        process.start(ogr, {"-f", "ESRI Shapefile", QString::fromStdString(scratch("gdal.shp")),
                            QString::fromStdString(scratch("source.shp"))});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) state.SkipWithError("ogr2ogr failed");
    }
    state.counters["shp_bytes"] = double(std::filesystem::file_size(scratch("gdal.shp")));
}
// The work happens in a child process, whose processor time isn't counted here, so wall time is
// reported.
BENCHMARK(BM_copy_ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
