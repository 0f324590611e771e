// The contour layer on a 2000 x 2000 grid with 50 levels (traced, thinned,
// written into a plot and the plot finished), beside GDAL's gdal_contour
// on the same grid in the same run (raw doubles through a VRT whose pixel
// centres are our nodes, GeoJSON written) as an outside run: start, read,
// trace, write. Each reports the size of what it wrote.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>
#include <sstream>
#include <string>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridtools/contour_grid.h"
#include "plotfile/plot_writer.h"
#include "tests/gridtools/contour_options.h"

namespace {

constexpr int32_t nodes_per_side = 2000;
constexpr double spacing = 10;
constexpr int level_count = 50;

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("contour_bench_" + name)).string();
}

// Hills and valleys over a slope, with a seeded jitter of its own so that
// no node sits on a level; the z range is about 0 to 250.
const grid_object& surface()
{
    static const grid_object g = [] {
        grid_object grid;
        grid_dimensions d;
        d.ncols = d.nrows = nodes_per_side;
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
        return grid;
    }();
    return g;
}

double interval() { return (surface().zmax - surface().zmin) / (level_count + 0.5); }

void set_options()
{
    user_folder = std::filesystem::temp_directory_path().string() + "/";
    settings_store = std::make_unique<ini_store>();
    contour_test::write_contour_options(*settings_store, std::string(OV_SOURCE_DIR) + "/System/color_names.tab", "",
                                        interval(), interval() * 5);
    // Labels every fifth level, sized by the map, thin black lines.
    ini_store& s = *settings_store;
    s.write_bool("CONTOURS", "INCLUDE_LABELS", true);
    s.write_string("CONTOURS", "LABELED_LTYPE", "SOLID/2/Black");
    s.write_float("CONTOURS", "FONT_SIZE", 1.0);
    s.write_bool("CONTOURS", "OPAQUE", false);
    s.write_bool("CONTOURS", "AUTOMATIC_DECIMALS", true);
    s.write_float("CONTOURS", "LABEL_SPACING", 20.0);
}

void BM_contours_ours(benchmark::State& state)
{
    set_options();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    for (auto _ : state) {
        g_primal_object writer(system + "ov_pat.pat", system + "ov_sym.sym");
        writer.begin_plot(scratch("ours.vs6"));
        contour_grid_object layer;
        static_cast<grid_object&>(layer) = surface();
        layer.plot_writer = &writer;
        const auto r = layer.draw_contours();
        if (!r.ok() || !r.value) state.SkipWithError("contouring failed");
        writer.finish();
        state.PauseTiming();
        state.counters["plot_bytes"] = double(std::filesystem::file_size(scratch("ours.vs6")));
        state.ResumeTiming();
    }
    state.counters["threads"] = contour_thread_count();
    state.counters["levels"] = level_count;
}
BENCHMARK(BM_contours_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

void BM_contours_gdal(benchmark::State& state)
{
    const QString gdal = QStandardPaths::findExecutable("gdal_contour");
    if (gdal.isEmpty()) {
        state.SkipWithError("gdal_contour is not installed");
        return;
    }
    const std::string grid = scratch("grid.vrt");
    write_raw_grid(surface(), scratch("grid.raw"), grid);
    // The levels of our regular table that lie in the z range: multiples
    // of the interval.
    QStringList levels;
    const double ci = interval();
    for (double level = ci * std::ceil(surface().zmin / ci); level <= surface().zmax; level += ci)
        levels << QString::number(level, 'g', 17);
    for (auto _ : state) {
        std::filesystem::remove(scratch("gdal.geojson"));
        QProcess process;
        QStringList arguments = {"-q", "-a", "level", "-f", "GeoJSON", "-fl"};
        arguments << levels << QString::fromStdString(grid) << QString::fromStdString(scratch("gdal.geojson"));
        process.start(gdal, arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) state.SkipWithError("gdal_contour failed");
    }
    state.counters["levels"] = levels.size();
    state.counters["geojson_bytes"] = double(std::filesystem::file_size(scratch("gdal.geojson")));
}
BENCHMARK(BM_contours_gdal)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
