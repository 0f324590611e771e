// The contour layer's plot file, byte for byte, against plots kept in
// tests/data/contour_plots: surfaces with several levels, labels, null
// nodes, a fault, smoothing and a low cutoff, traced on one and on
// several threads, with the plot held in memory or spilled to its
// temporary. Any change in how the layer traces, holds or writes its
// lines that alters a single byte of the plot shows here. And the store
// the traced lines wait in gives back every point bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "plotfile/plot_format.h"
#include "plotfile/record_file.h"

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
    // The plot's bytes; complete: whether every level is to be drawn (else
    // the run is to stop on an abort).
    std::string draw_bytes(const plot_bytes_case& c, int32_t threads, bool complete = true)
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
        contour_grid_object layer(read_contour_layer_options());
        static_cast<grid_object&>(layer) = g;
        layer.plot_writer = writer.get();
        const io_result<bool> r = layer.draw_contours(program_run_context());
        EXPECT_TRUE(r.ok()) << r.error.text;
        EXPECT_EQ(r.value, complete);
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
        const size_t saved = file_object::spill_threshold();
        for (int32_t threads : {1, 3})
            for (size_t spill : {size_t(0), size_t(4096)}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, spill threshold " << spill);
                file_object::set_spill_threshold(spill);
                const std::string plot = draw_bytes(c, threads);
                file_object::set_spill_threshold(saved);
                EXPECT_EQ(plot.size(), expected.size());
                EXPECT_TRUE(plot == expected);
            }
    }
}

// Aborts the run when the status line is given the count-th level.
struct plot_bytes_abort_at_level : test_env::status_capture {
    int left;
    explicit plot_bytes_abort_at_level(int count) : left(count) {}
    void set_caption(const std::string& text) override
    {
        status_capture::set_caption(text);
        if (text.rfind("Interval = ", 0) == 0 && --left == 0) current_status_monitor->SetState(TStatusState::aborted);
    }
};

TEST_F(contour_plot_bytes, an_abort_on_several_threads_keeps_the_levels_written_before_it_and_no_later_one)
{
    const plot_bytes_case c = {"labels_nulls.vs6", true, 0, false, 0, false, false};
    const std::string whole = test_env::read_file(test_env::source_root() + "tests/data/contour_plots/" + c.golden);
    std::string cut;
    {
        plot_bytes_abort_at_level abort_at(3);
        cut = draw_bytes(c, 4, false);
    }
    // After the signature and the extents (which the finish writes for
    // what was drawn) the cut plot is the start of the whole one.
    const std::size_t body = 2 * plot_record_header_size + sizeof(plot_signature_payload) + sizeof(plot_extents_payload);
    ASSERT_GT(cut.size(), body + 1000);
    ASSERT_LT(cut.size(), whole.size() / 2);
    EXPECT_TRUE(whole.compare(body, cut.size() - body, cut, body) == 0);
    const std::vector<QJsonObject> records = decode_plot(writer->file_name);
    std::set<double> levels;
    for (const QJsonObject& r : records) levels.insert(r.value("fields").toObject().value("elevation").toDouble());
    EXPECT_LE(levels.size(), 3u);
}

TEST(contour_level_lines_store, every_point_comes_back_bit_for_bit)
{
    // Values of every kind, near each other as traced points are and far
    // apart, over lines long enough to run across many blocks.
    std::mt19937_64 random(114);
    std::uniform_real_distribution<double> step(-10, 10);
    const double odd[] = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -1e-310, 1e300, -1e300,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::max(), 6100000.0};
    std::vector<std::vector<xy_point>> expected;
    std::vector<bool> two_point;
    contour_level_lines store;
    for (int n = 0; n < 400; ++n) {
        std::vector<xy_point> line;
        const std::size_t count = n % 7 == 0 ? 2 : std::size_t(random() % 3000) + 1;
        double x = 500000 + step(random) * 1000, y = 6100000 + step(random) * 1000;
        for (std::size_t k = 0; k < count; ++k) {
            if (random() % 50 == 0)
                line.push_back({odd[random() % 10], odd[random() % 10]});
            else
                line.push_back({x += step(random), y += step(random)});
            store.add_point(line.back());
        }
        store.end_line(n % 7 == 0);
        expected.push_back(line);
        two_point.push_back(n % 7 == 0);
    }
    contour_level_lines moved = std::move(store);
    EXPECT_TRUE(store.empty());
    ASSERT_EQ(moved.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const contour_level_lines::line line = moved[n];
        EXPECT_EQ(line.two_point, two_point[n]);
        ASSERT_EQ(line.points.size(), expected[n].size());
        std::size_t k = 0;
        for (const xy_point& p : line.points) {
            ASSERT_EQ(std::bit_cast<uint64_t>(p.x), std::bit_cast<uint64_t>(expected[n][k].x)) << n << " " << k;
            ASSERT_EQ(std::bit_cast<uint64_t>(p.y), std::bit_cast<uint64_t>(expected[n][k].y)) << n << " " << k;
            ++k;
        }
        EXPECT_EQ(std::bit_cast<uint64_t>(line.points[1 % line.points.size()].y),
                  std::bit_cast<uint64_t>(expected[n][1 % expected[n].size()].y));
    }
    // Emptied, it takes new lines from the start.
    moved.clear();
    moved.add_point({1, 2});
    moved.end_line(false);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ((*moved[0].points.begin()).y, 2);
}

} // namespace
