// LOG_FENCE's scene of a synthetic project of 2,000 vertical boreholes
// (a 50 x 40 lattice, 60 m deep, twelve lithology intervals each, the
// installed LOG3D defaults: title, depth bar, the axis as a tube of one
// cylinder a metre, and the lithology column),
// written by e2_object::log_fence, beside VTK (python3-vtk9) writing the
// same tubes: the scene's every CYLINDER as a line segment with its
// radius and colour, through vtkTubeFilter with the viewer's eight sides,
// into a zlib-compressed binary .vtp (log_fence_scene_bench_vtk.py). Both
// sizes are recorded (scene_file_mb, vtk_file_mb) with the cylinder
// count; the VTK time is the tube filter and the writer, not the reading
// of our scene.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/exchange_bench_support.h"
#include "boreholedb/data_module.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagramprograms/e2_object.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int columns = 50, rows = 40, intervals = 12;
constexpr double depth = 60;
std::string scratch_root;
std::string scene_file;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "log_fence_scene_bench", name); }

void run_sql(const std::string& sql)
{
    if (!dm->connection().execute(sql)) throw std::runtime_error(dm->connection().last_error());
}

// The project: six lithology types and the boreholes with their
// intervals, whose thicknesses vary from hole to hole.
void make_project()
{
    const std::string folder = scratch("Fence");
    start_bench_data_module(scratch_root, folder);
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    fs::copy_file(std::string(OV_SOURCE_DIR) + "/System/color_names.tab", user_folder + "color_names.tab",
                  fs::copy_options::overwrite_existing);
    settings_store = std::make_unique<ini_store>(user_folder + "MenuSettings.ini");
    if (!create_default_settings().text.empty()) throw std::runtime_error("no default settings");
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder);
    scene_file = folder + "/fence.xml";
    settings_store->write_string("GENERAL", "3D_OUTPUT", scene_file);

    std::string sql = "BEGIN;";
    const char* names[] = {"SAND", "GRAVEL", "CLAY", "SILT", "TILL", "ROCK"};
    const int colours[] = {65535, 8421504, 255, 16776960, 65280, 16711680};
    for (int t = 0; t < 6; ++t)
        sql += "INSERT INTO LithType (LithTypeId, Name, \"G-Value\", Background, FillPercent) VALUES (" +
               std::to_string(t + 1) + ", '" + names[t] + "', " + std::to_string(t + 1) + ", " +
               std::to_string(colours[t]) + ", " + std::to_string(60 + 8 * t) + ");";
    int id = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            ++id;
            sql += "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
                   "VALUES (" + std::to_string(id) + ", 'BH" + std::to_string(id) + "', " +
                   std::to_string(100.0 * i) + ", " + std::to_string(125.0 * j) + ", " +
                   std::to_string(400.0 + (i * 7 + j * 3) % 40) + ", " + std::to_string(depth) + ", 1, 1);";
            double top = 0;
            for (int k = 0; k < intervals; ++k) {
                const double base =
                    k + 1 == intervals ? depth : top + depth / intervals * (0.6 + 0.8 * ((id * 13 + k * 7) % 10) / 10.0);
                sql += "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (" + std::to_string(id) +
                       ", " + std::to_string(1 + (id + k) % 6) + ", " + std::to_string(top) + ", " +
                       std::to_string(std::min(base, depth)) + ");";
                top = std::min(base, depth);
            }
        }
    run_sql(sql + "COMMIT;");
    if (dm->RefreshDatabase() != 1) throw std::runtime_error("the project was not read again");
    // The viewer is not started; the scene stays in the project folder.
    scene_hooks().start_viewer = [](const std::string&) {};
}

void log_fence_scene_ours(benchmark::State& state)
{
    make_project();
    for (auto _ : state) {
        e2_object program;
        program.log_fence(read_log_fence_options());
    }
    std::error_code ec;
    const auto size = fs::file_size(scene_file, ec);
    if (ec) state.SkipWithError("no scene was written");
    state.counters["scene_file_mb"] = ec ? 0.0 : double(size) / 1e6;
    state.counters["boreholes"] = columns * rows;
}
BENCHMARK(log_fence_scene_ours)->Iterations(1)->Unit(benchmark::kMillisecond);

void log_fence_scene_vtk(benchmark::State& state)
{
    const QString script = QString::fromStdString(std::string(OV_SOURCE_DIR) + "/bench/log_fence_scene_bench_vtk.py");
    const std::string out = scratch("fence.vtp");
    QStringList result;
    for (auto _ : state) {
        QProcess vtk;
        vtk.start("/usr/bin/python3", {script, QString::fromStdString(scene_file), QString::fromStdString(out)});
        if (!vtk.waitForFinished(600000) || vtk.exitCode() != 0) {
            state.SkipWithError(("VTK (python3-vtk9) did not run: " + vtk.readAllStandardError().toStdString()).c_str());
            break;
        }
        // Seconds, cylinders and bytes of the .vtp.
        result = QString::fromUtf8(vtk.readAllStandardOutput()).simplified().split(' ');
        state.SetIterationTime(result.value(0).toDouble());
    }
    std::error_code ec;
    state.counters["cylinders"] = result.value(1).toDouble();
    state.counters["vtk_file_mb"] = result.value(2).toDouble() / 1e6;
    dm.reset();
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(log_fence_scene_vtk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
