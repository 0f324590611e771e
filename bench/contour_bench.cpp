// The contour layer on grids of 1000², 2000² and 4000² nodes with 50
// levels (traced, thinned, written into a plot and the plot finished),
// beside GDAL's gdal_contour on the same nodes in the same run (raw
// doubles through a VRT whose pixel centres are our nodes, GeoJSON
// written) as an outside run: start, read, trace, write. Each iteration
// runs both; the counters are the medians of the iterations' times, the
// peak resident memory of each side (ours: the whole process from before
// the nodes are made until the plot is finished, so the nodes count as
// gdal_contour's raster does) and the size of what each wrote. GRIDMAP's
// road from a 3000² grid file at 100 levels runs beside it the same way.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/loaded_grid_scope.h"
#include "core/settings_store.h"
#include "gridding/grid_operations.h"
#include "core/run_context.h"
#include "gridtools/contour_grid.h"
#include "plotfile/plot_writer.h"
#include "tests/gridtools/contour_options.h"
#include "bench/temp_user_folder.h"

namespace {

constexpr double spacing = 10;
constexpr int level_count = 50;

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("contour_bench_" + name)).string();
}

// Hills and valleys over a slope, with a seeded jitter of its own so that
// no node sits on a level; the z range grows with the side (about 0 to
// 250 at 2000²). The nodes are made in the grid given, so that no second
// copy of them is held.
void fill_surface(grid_object& grid, int32_t side)
{
    grid_dimensions d;
    d.ncols = d.nrows = side;
    d.xmin = 500000;
    d.ymin = 6100000;
    d.xspacing = d.yspacing = spacing;
    d.xmax = d.xmin + (d.ncols - 1) * spacing;
    d.ymax = d.ymin + (d.nrows - 1) * spacing;
    grid.set_dimensions(d);
    std::mt19937_64 generator(2006);
    std::uniform_real_distribution<double> u(0.0, 1e-3);
    for (int32_t i = 0; i < d.ncols; ++i)
        for (int32_t j = 0; j < d.nrows; ++j)
            grid.set_node(i, j, 120 + 60 * std::sin(i / 97.0) * std::cos(j / 71.0) +
                                    25 * std::sin((i + 2 * j) / 33.0) + 0.02 * (i + j) + u(generator));
}

double interval_of(const grid_object& g) { return (g.zmax - g.zmin) / (level_count + 0.5); }

void set_options(double interval)
{
    use_temp_user_folder();
    settings_store = std::make_unique<ini_store>();
    contour_test::write_contour_options(*settings_store, std::string(OV_SOURCE_DIR) + "/System/color_names.tab", "",
                                        interval, interval * 5);
    // Labels every fifth level, sized by the map, thin black lines.
    ini_store& s = *settings_store;
    s.write_bool("CONTOURS", "INCLUDE_LABELS", true);
    s.write_string("CONTOURS", "LABELED_LTYPE", "SOLID/2/Black");
    s.write_float("CONTOURS", "FONT_SIZE", 1.0);
    s.write_bool("CONTOURS", "OPAQUE", false);
    s.write_bool("CONTOURS", "AUTOMATIC_DECIMALS", true);
    s.write_float("CONTOURS", "LABEL_SPACING", 20.0);
}

// The grid for GDAL: its nodes as raw little-endian doubles, rows from
// the top, described by a VRT whose pixel centres are our nodes.
void write_raw_grid(const grid_object& g, const std::string& raw, const std::string& vrt)
{
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    std::vector<double> row(std::size_t(g.ncols));
    for (int32_t j = g.nrows - 1; j >= 0; --j) {
        for (int32_t i = 0; i < g.ncols; ++i) row[std::size_t(i)] = g.nodes[std::size_t(i)][std::size_t(j)];
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size() * sizeof(double)));
    }
    std::ofstream v(vrt, std::ios::trunc);
    char transform[200];
    std::snprintf(transform, sizeof transform, "%.17g, %.17g, 0, %.17g, 0, %.17g", g.xmin - g.xspacing / 2,
                  g.xspacing, g.ymax + g.yspacing / 2, -g.yspacing);
    v << "<VRTDataset rasterXSize=\"" << g.ncols << "\" rasterYSize=\"" << g.nrows << "\">\n"
      << "  <GeoTransform>" << transform << "</GeoTransform>\n"
      << "  <VRTRasterBand dataType=\"Float64\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
      << "    <SourceFilename relativeToVRT=\"0\">" << raw << "</SourceFilename>\n"
      << "    <ImageOffset>0</ImageOffset><PixelOffset>8</PixelOffset><LineOffset>" << g.ncols * 8
      << "</LineOffset><ByteOrder>LSB</ByteOrder>\n"
      << "  </VRTRasterBand>\n</VRTDataset>\n";
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The contour levels of the grid at the interval, as gdal_contour's -fl
// list: every multiple of the interval within the grid's z range.
QStringList gdal_levels(const grid_object& g, double interval)
{
    QStringList levels;
    for (double level = interval * std::ceil(g.zmin / interval); level <= g.zmax; level += interval)
        levels << QString::number(level, 'g', 17);
    return levels;
}

// gdal_contour over grid.vrt with the levels, GeoJSON written; its time
// and peak resident memory added to the lists.
void run_gdal_contour(benchmark::State& state, const QString& gdal, const QStringList& levels,
                      std::vector<double>& gdal_ms, double& gdal_peak)
{
    std::filesystem::remove(scratch("gdal.geojson"));
    QProcess process;
    QStringList arguments = {"-q", "-a", "level", "-f", "GeoJSON", "-fl"};
    arguments << levels << QString::fromStdString(scratch("grid.vrt")) << QString::fromStdString(scratch("gdal.geojson"));
    const bench_memory::measured_run measured(scratch("gdal.rss"));
    QElapsedTimer clock;
    clock.start();
    process.start(measured.time_program(), measured.argument_list<QStringList>() << gdal << arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) state.SkipWithError("gdal_contour failed");
    gdal_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    gdal_peak = std::max(gdal_peak, measured.peak_mb());
}

// Both sides' medians, peaks and output sizes, and the levels.
void pair_counters(benchmark::State& state, const std::vector<double>& ours_ms, double ours_peak, const char* plot,
                   qsizetype levels, const std::vector<double>& gdal_ms, double gdal_peak)
{
    state.counters["ours_ms"] = median(ours_ms);
    state.counters["ours_peak_mb"] = ours_peak;
    state.counters["plot_bytes"] = double(std::filesystem::file_size(scratch(plot)));
    state.counters["levels"] = double(levels);
    if (gdal_ms.empty()) return;
    state.counters["gdal_ms"] = median(gdal_ms);
    state.counters["ratio"] = median(gdal_ms) / median(ours_ms);
    state.counters["peer_peak_mb"] = gdal_peak;
    state.counters["geojson_bytes"] = double(std::filesystem::file_size(scratch("gdal.geojson")));
}

// One size: per iteration our layer on fresh nodes, then gdal_contour on
// the same nodes with the levels of our regular table that lie in the z
// range (multiples of the interval).
void BM_contours(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    const QString gdal = QStandardPaths::findExecutable("gdal_contour");
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    QStringList levels;
    double interval = 0;
    {
        grid_object g;
        fill_surface(g, side);
        interval = interval_of(g);
        levels = gdal_levels(g, interval);
        if (!gdal.isEmpty()) write_raw_grid(g, scratch("grid.raw"), scratch("grid.vrt"));
    }
    set_options(interval);
    std::vector<double> ours_ms, gdal_ms;
    double ours_peak = 0, gdal_peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        bench_memory::reset_peak();
        QElapsedTimer clock;
        {
            contour_grid_object layer(read_contour_layer_options());
            fill_surface(layer, side);
            clock.start();
            g_primal_object writer(system + "ov_pat.pat", system + "ov_sym.sym");
            writer.begin_plot(scratch("ours.vs6"));
            layer.plot_writer = &writer;
            const auto r = layer.draw_contours(program_run_context());
            if (!r.ok() || !r.value) state.SkipWithError("contouring failed");
            writer.finish();
            ours_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        ours_peak = std::max(ours_peak, bench_memory::peak_mb());
        if (gdal.isEmpty()) continue;
        run_gdal_contour(state, gdal, levels, gdal_ms, gdal_peak);
    }
    pair_counters(state, ours_ms, ours_peak, "ours.vs6", levels.size(), gdal_ms, gdal_peak);
    state.counters["threads"] = contour_thread_count();
    for (const char* name : {"ours.vs6", "gdal.geojson", "grid.raw", "grid.vrt"})
        std::filesystem::remove(scratch(name));
}
BENCHMARK(BM_contours)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// GRIDMAP's road from a grid file: the z range read, then the contour
// layer loading the same file (read once in the command's scope) and
// drawing 100 levels; beside gdal_contour on the same nodes (raw doubles
// through a VRT) with the same levels. The grid file is written once
// before the iterations.
void BM_gridmap_contours_file(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    const QString gdal = QStandardPaths::findExecutable("gdal_contour");
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    const std::string grid_file = scratch("gridmap.grd");
    QStringList levels;
    double interval = 0;
    {
        grid_object g;
        fill_surface(g, side);
        interval = (g.zmax - g.zmin) / 100.5;
        levels = gdal_levels(g, interval);
        if (g.save_to_file(grid_file)) state.SkipWithError("the grid file could not be written");
        if (!gdal.isEmpty()) write_raw_grid(g, scratch("grid.raw"), scratch("grid.vrt"));
    }
    set_options(interval);
    std::vector<double> ours_ms, gdal_ms;
    double ours_peak = 0, gdal_peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        bench_memory::reset_peak();
        QElapsedTimer clock;
        clock.start();
        {
            const loaded_grid_scope read_once(grid_file);
            const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
            if (!range.ok()) state.SkipWithError("the grid file could not be read");
            g_primal_object writer(system + "ov_pat.pat", system + "ov_sym.sym");
            writer.begin_plot(scratch("gridmap.vs6"));
            const auto r = draw_grid_contours(read_contour_layer_options(), grid_file, writer, program_run_context());
            if (!r.ok() || !r.value) state.SkipWithError("contouring failed");
            writer.finish();
        }
        ours_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        ours_peak = std::max(ours_peak, bench_memory::peak_mb());
        if (gdal.isEmpty()) continue;
        run_gdal_contour(state, gdal, levels, gdal_ms, gdal_peak);
    }
    pair_counters(state, ours_ms, ours_peak, "gridmap.vs6", levels.size(), gdal_ms, gdal_peak);
    for (const char* name : {"gridmap.vs6", "gridmap.grd", "gdal.geojson", "grid.raw", "grid.vrt"})
        std::filesystem::remove(scratch(name));
}
BENCHMARK(BM_gridmap_contours_file)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
