// The contour layer's plot file, byte for byte, against plots kept in
// tests/data/contour_plots: surfaces with several levels, labels, null
// nodes, a fault, smoothing and a low cutoff, traced on one and on
// several threads. Any change in how the layer traces, holds or writes
// its lines that alters a single byte of the plot shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/gridtools/contour_test_support.h"

namespace {

using namespace contour_test;

struct plot_bytes_case {
    const char* golden;
    bool labels;
    int32_t smoothing;
    bool skip_low_values;
    double low_cutoff;
    bool faulted;
    bool omit_faulted;
};

// Two hills and a valley over a slope, with a patch of null nodes inside,
// a null node on the west border and one in a corner; no node sits on a
// level of interval 3.
grid_object plot_bytes_surface()
{
    std::vector<std::vector<double>> columns(61, std::vector<double>(47));
    for (int i = 0; i < 61; ++i)
        for (int j = 0; j < 47; ++j)
            columns[std::size_t(i)][std::size_t(j)] =
                40 * std::sin(i / 7.0) * std::cos(j / 6.0) + 15 * std::sin((i + 2 * j) / 11.0) + 0.4 * i + 0.0137;
    for (int i = 25; i < 31; ++i)
        for (int j = 18; j < 22; ++j) columns[std::size_t(i)][std::size_t(j)] = NULL_NODE;
    columns[0][20] = NULL_NODE;
    columns[60][46] = NULL_NODE;
    return make_grid(columns, 2.5, 1000, 2000);
}

struct contour_plot_bytes : contour_fixture {
    std::string draw_bytes(const plot_bytes_case& c, int32_t threads)
    {
        grid_object g = plot_bytes_surface();
        if (c.faulted) {
            g.has_faults = true;
            g.faults = {{1040, 1990, 1120, 2130}, {1100, 2000, 1160, 2050}};
        }
        settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 3);
        settings_store->write_float("CONTOURS", "LABELING_INTERVAL", 15);
        settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", c.labels);
        settings_store->write_integer("CONTOURS", "SMOOTHING_FACTOR", c.smoothing);
        settings_store->write_bool("CONTOURS", "SKIP_LOW_VALUES", c.skip_low_values);
        settings_store->write_float("CONTOURS", "LOW_CUTOFF", c.low_cutoff);
        settings_store->write_bool("CONTOURS", "OMIT_FAULTED_SEGMENTS", c.omit_faulted);
        set_contour_thread_count(threads);
        writer->begin_plot(folder + "bytes" + std::to_string(threads) + ".vs6");
        contour_grid_object layer;
        static_cast<grid_object&>(layer) = g;
        layer.plot_writer = writer.get();
        const io_result<bool> r = layer.draw_contours();
        EXPECT_TRUE(r.ok() && r.value) << r.error.text;
        writer->finish();
        return test_env::read_file(writer->file_name);
    }
};

TEST_F(contour_plot_bytes, the_plot_equals_the_kept_plot_on_any_thread_count)
{
    const plot_bytes_case cases[] = {
        {"labels_nulls.vs6", true, 0, false, 0, false, false},
        {"labels_nulls_smoothed_faulted.vs6", true, 2, false, 0, true, false},
        {"cutoff_omit_faulted.vs6", false, 1, true, 5.5, true, true},
    };
    for (const plot_bytes_case& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string expected =
            test_env::read_file(test_env::source_root() + "tests/data/contour_plots/" + c.golden);
        ASSERT_GT(expected.size(), 10000u);
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(threads);
            const std::string plot = draw_bytes(c, threads);
            EXPECT_EQ(plot.size(), expected.size());
            EXPECT_TRUE(plot == expected);
        }
    }
}

} // namespace
