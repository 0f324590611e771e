// Our contour lines beside gdal_contour's on the same grid (written as an
// ESRI ASCII grid whose cell centres are our nodes), compared by
// compare_gdal_contours.py under Debian's python3.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <random>

#include "tests/gridtools/contour_test_support.h"

namespace {

using contour_test::contour_fixture;
using contour_test::make_grid;

// The grid as ESRI ASCII: rows from the top, cell centres on the nodes.
void write_esri_ascii(const grid_object& g, const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "ncols %d\nnrows %d\nxllcenter %.17g\nyllcenter %.17g\ncellsize %.17g\nNODATA_value -9999\n",
                 g.ncols, g.nrows, g.xmin, g.ymin, g.xspacing);
    for (int32_t j = g.nrows - 1; j >= 0; --j) {
        for (int32_t i = 0; i < g.ncols; ++i) std::fprintf(out, "%.17g ", g.nodes[std::size_t(i)][std::size_t(j)]);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

struct contour_gdal : contour_fixture {};

TEST_F(contour_gdal, levels_agree_with_gdal_contour)
{
    if (QStandardPaths::findExecutable("gdal_contour").isEmpty()) GTEST_SKIP() << "gdal_contour is not installed";
    // Hills and a valley, with map coordinates.
    const int32_t nc = 90, nr = 70;
    std::vector<std::vector<double>> columns(nc, std::vector<double>(nr));
    for (int32_t i = 0; i < nc; ++i)
        for (int32_t j = 0; j < nr; ++j)
            columns[std::size_t(i)][std::size_t(j)] = 100 + 40 * std::sin(i / 11.0) * std::cos(j / 8.0) +
                                                      25 * std::exp(-((i - 60) * (i - 60) + (j - 20) * (j - 20)) / 60.0) +
                                                      0.4 * j;
    grid_object g = make_grid(columns, 25.0, 512000, 6150000);

    // Our layer jitters the nodes (seeded here); GDAL reads the jittered
    // grid, so both trace the same values.
    contour_grid_object layer(read_contour_layer_options());
    static_cast<grid_object&>(layer) = g;
    const std::string grd = folder + "hills.grd";
    ASSERT_FALSE(g.save_to_file(grd));
    std::mt19937_64 generator(20061);
    layer.random_source = [&generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(generator); };
    ASSERT_FALSE(layer.load_from_file(grd));
    write_esri_ascii(layer, folder + "hills.asc");

    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 7.5);
    settings_store->write_integer("CONTOURS", "SMOOTHING_FACTOR", 0);
    contour_grid_object fresh(read_contour_layer_options());
    static_cast<grid_object&>(fresh) = static_cast<const grid_object&>(layer);
    fresh.plot_writer = writer.get();
    ASSERT_TRUE(fresh.draw_contours(program_run_context()).value);
    writer->finish();

    QStringList arguments = {QString::fromStdString(contour_test::source_root + "tests/gridtools/compare_gdal_contours.py"),
                             QString::fromStdString(folder + "hills.asc"), QString::fromStdString(writer->file_name),
                             QString::fromStdString(contour_test::source_root + "tests/plotfile/decode_plot.py")};
    // The levels inside the z range: multiples of 7.5.
    for (double level = 7.5 * std::ceil(layer.zmin / 7.5); level <= layer.zmax; level += 7.5)
        arguments << QString::number(level, 'g', 17);
    QProcess process;
    process.start(contour_test::python, arguments);
    ASSERT_TRUE(process.waitForFinished(300000));
    const std::string report = process.readAllStandardOutput().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << report << process.readAllStandardError().toStdString();
    std::printf("%s", report.c_str());
}

} // namespace
