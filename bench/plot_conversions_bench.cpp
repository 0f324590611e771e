// The whole-plot conversions on a plot of 1,000,000 vertices (1,000
// polylines of 1,000 points): the DXF export and import beside GDAL's
// ogr2ogr between a shapefile of the same lines and DXF, the clip beside
// ogr2ogr -clipsrc, and 1,000,000 UTM points to degrees beside PROJ's
// cs2cs.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_clipper.h"
#include "plotfile/plot_transforms.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "bench/temp_user_folder.h"

namespace {

// Times the program's own conversions in this process and the outside tools as child processes, on
// inputs that all derive from vertex(). setup() writes those inputs once: a plot file for our
// side, a shapefile made through GeoJSON for ogr2ogr, and a text list of points for cs2cs. Every
// benchmark calls it first, so each can also run alone. The files live in one scratch folder under
// fixed names, which is how one step finds the output of another.
constexpr int lines = 1000;
constexpr int line_points = 1000;

std::string scratch(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / "plot_conversions_bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// UTM-like coordinates: easting 400,000 .. 600,000, northing 4,400,000 ...
xy_point vertex(int line, int i)
{
    return {400000 + 200.0 * i + 50 * std::sin(i * 0.1), 4400000 + 200.0 * line + 30 * std::cos(i * 0.07)};
}

void setup()
{
    // Only the first call does the work; later calls return at once and find the files and
    // settings in place.
    static bool done = false;
    if (done) return;
    done = true;
    use_temp_user_folder();
    settings_store = std::make_unique<ini_store>();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    const char* const S = "VSK2DXF";
    // export_plot_to_dxf() takes no arguments, so its files and options are set here; the
    // benchmarks rely on these same two names.
    settings_store->write_string(S, "INPUT_FILE", scratch("lines.vs6"));
    settings_store->write_string(S, "OUTPUT_FILE", scratch("ours.dxf"));
    settings_store->write_float(S, "EXAGGERATION", 1);
    settings_store->write_integer(S, "SEPARATE_LAYERS", 0);
    settings_store->write_string(S, "LAYER_NAME", "PLOT");
    settings_store->write_bool(S, "EXPORT_EXTENTS", true);
    for (const char* key : {"RESCALE", "EXPORT_ELEVATIONS", "EXPORT_COMMENTS", "PROCESS_OUTPUT", "ERROR_REPORT"})
        settings_store->write_bool(S, key, false);
    settings_store->write_bool("DXF_IMPORT", "SHOW_WARNINGS", false);
    settings_store->write_bool("DXF_IMPORT", "DXF_LAYERS", false);
    settings_store->write_bool("GENERAL", "NORTHERN_HEMISPHERE", true);
    settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
    // The zone and the hemisphere must agree with the +zone=13, without +south, that is passed to
    // cs2cs, or the two sides would convert different places.
    settings_store->write_integer("GENERAL", "UTM_ZONE", 13);

    diagram_object plot(1, scratch("lines.vs6"));
    for (int l = 0; l < lines; ++l) {
        // The point list is reused, so without this the second polyline would hold 2,000 points,
        // the third 3,000 and so on.
        plot.points.Clear();
        for (int i = 0; i < line_points; ++i) plot.points.Add(vertex(l, i));
        plot.write_polyline(0, TLineTypeRec{0, 1, 0}, imported_polyline_fields(0.0), true);
    }
    plot.finish(true, false, 1.0);

    // The same lines as GeoJSON, turned into a shapefile by ogr2ogr.
    std::ofstream json(scratch("lines.geojson"));
    // Seventeen digits carry a double through text unchanged; the default six would round
    // northings near 4,400,000 to tens of metres.
    json.precision(17);
    json << "{\"type\":\"FeatureCollection\",\"features\":[";
    for (int l = 0; l < lines; ++l) {
        json << (l ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":"
             << "\"LineString\",\"coordinates\":[";
        for (int i = 0; i < line_points; ++i) {
            const xy_point p = vertex(l, i);
            json << (i ? "," : "") << "[" << p.x << "," << p.y << "]";
        }
        json << "]}}";
    }
    json << "]}";
    // Closed here so that the whole text is on disk before ogr2ogr opens it.
    json.close();
    QProcess::execute("ogr2ogr", {"-f", "ESRI Shapefile", QString::fromStdString(scratch("lines.shp")),
                                  QString::fromStdString(scratch("lines.geojson"))});
    std::ofstream points(scratch("utm.txt"));
    points.precision(17);
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < line_points; ++i) {
            const xy_point p = vertex(l, i);
            // Easting before northing, the order in which cs2cs reads its input; the file is
            // closed when setup() returns.
            points << p.x << " " << p.y << "\n";
        }
}

// Returns false after marking the benchmark as an error. SkipWithError does not leave the calling
// function, so each caller must return on false before it reads any result.
bool run_outside(benchmark::State& state, const QString& program, const QStringList& args,
                 const std::string& input = {})
{
    // Checked first so that a missing tool is reported as such and not as a failed run.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError((program.toStdString() + " is not installed").c_str());
        return false;
    }
    QProcess process;
    if (!input.empty()) process.setStandardInputFile(QString::fromStdString(input));
    // The output goes straight to a file, so a million converted lines do not pass through this
    // process; each run overwrites the last.
    process.setStandardOutputFile(QString::fromStdString(scratch("outside.out")));
    process.start(program, args);
    // The limit is ten minutes, in milliseconds, in place of Qt's default of 30 seconds.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        state.SkipWithError((program.toStdString() + " failed").c_str());
        return false;
    }
    return true;
}

void BM_dxf_export_ours(benchmark::State& state)
{
    setup();
    for (auto _ : state) export_plot_to_dxf();
    state.counters["dxf_bytes"] = double(std::filesystem::file_size(scratch("ours.dxf")));
}
// Wall time on both sides, because the work of a child process does not appear in this process's
// CPU time.
BENCHMARK(BM_dxf_export_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_dxf_export_ogr2ogr(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        std::filesystem::remove(scratch("gdal.dxf"));
        std::filesystem::remove(scratch("gdal.dxf.tmp"));
        if (!run_outside(state, "ogr2ogr",
                         {"-f", "DXF", QString::fromStdString(scratch("gdal.dxf")),
                          QString::fromStdString(scratch("lines.shp"))}))
            return;
    }
    state.counters["dxf_bytes"] = double(std::filesystem::file_size(scratch("gdal.dxf")));
}
BENCHMARK(BM_dxf_export_ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_dxf_import_ours(benchmark::State& state)
{
    setup();
    // Exported before the timing starts, so the input exists even when the export benchmarks are
    // filtered out. Both importers read this same file.
    export_plot_to_dxf();
    for (auto _ : state)
        if (import_dxf_file(scratch("ours.dxf"), scratch("back.vs6")).empty()) state.SkipWithError("import failed");
    state.counters["plot_bytes"] = double(std::filesystem::file_size(scratch("back.vs6")));
}
BENCHMARK(BM_dxf_import_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_dxf_import_ogr2ogr(benchmark::State& state)
{
    setup();
    export_plot_to_dxf();
    for (auto _ : state) {
        // A shapefile is several files, and ogr2ogr refuses to write a layer that already exists,
        // so the parts of the previous iteration go first.
        for (const char* extension : {".shp", ".shx", ".dbf"}) std::filesystem::remove(scratch("back") + extension);
        if (!run_outside(state, "ogr2ogr",
                         {"-f", "ESRI Shapefile", QString::fromStdString(scratch("back.shp")),
                          QString::fromStdString(scratch("ours.dxf"))}))
            return;
    }
}
BENCHMARK(BM_dxf_import_ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The clip rectangle holds about a quarter of the plot.
constexpr double clip_x_min = 450000, clip_x_max = 550000, clip_y_min = 4450000, clip_y_max = 4550000;

void BM_clip_ours(benchmark::State& state)
{
    setup();
    // An empty result means failure. Lines and vertices both lie about 200 apart, so the rectangle
    // keeps roughly numbers 250 to 750 of each, half in either direction.
    for (auto _ : state)
        if (clip_plot_to_rectangle(scratch("lines.vs6"), clip_x_min, clip_y_min, clip_x_max, clip_y_max,
                                   scratch("clipped.vs6"))
                .empty())
            state.SkipWithError("clip failed");
}
BENCHMARK(BM_clip_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_clip_ogr2ogr(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        for (const char* extension : {".shp", ".shx", ".dbf"})
            std::filesystem::remove(scratch("clipped") + extension);
        // The bounds follow -clipsrc as x min, y min, x max, y max. The format 'f' with no
        // decimals writes 4450000 in full, where the default would give 4.45e+06; the bounds are
        // whole numbers, so nothing is lost.
        if (!run_outside(state, "ogr2ogr",
                         {"-f", "ESRI Shapefile", "-clipsrc", QString::number(clip_x_min, 'f', 0),
                          QString::number(clip_y_min, 'f', 0), QString::number(clip_x_max, 'f', 0),
                          QString::number(clip_y_max, 'f', 0), QString::fromStdString(scratch("clipped.shp")),
                          QString::fromStdString(scratch("lines.shp"))}))
            return;
    }
}
BENCHMARK(BM_clip_ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_utm_to_degrees_ours(benchmark::State& state)
{
    setup();
    // Reads and writes whole plot files, just as cs2cs reads and writes its text, so both times
    // include the file work.
    for (auto _ : state)
        if (convert_plot_utm_to_degrees(scratch("lines.vs6"), scratch("degrees.vs6"), false).empty())
            state.SkipWithError("conversion failed");
}
BENCHMARK(BM_utm_to_degrees_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_utm_to_degrees_cs2cs(benchmark::State& state)
{
    setup();
    // Nine decimals of a degree are about a tenth of a millimetre on the ground, so the printed
    // result keeps the precision of the conversion.
    for (auto _ : state)
        if (!run_outside(state, "cs2cs",
                         {"+proj=utm", "+zone=13", "+datum=WGS84", "+to", "+proj=longlat", "+datum=WGS84", "-f",
                          "%.9f"},
                         scratch("utm.txt")))
            return;
}
BENCHMARK(BM_utm_to_degrees_cs2cs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace


