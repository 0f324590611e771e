// The contour layer drawn into a plot and read back by decode_plot.py:
// closed and open lines, two-point lines, caption slots, the border
// randomising, the node jitter, refusals and thread independence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/status.h"
#include "tests/gridtools/contour_test_support.h"

namespace {

namespace fs = std::filesystem;
using contour_test::contour_fixture;
using contour_test::make_grid;
using contour_test::record_points;

// n x n nodes of value 0 with one node of 10.
grid_object one_peak(int32_t n, int32_t pi, int32_t pj)
{
    std::vector<std::vector<double>> columns(std::size_t(n), std::vector<double>(std::size_t(n), 0.0));
    columns[std::size_t(pi)][std::size_t(pj)] = 10;
    return make_grid(columns);
}

bool is_closed(const std::vector<std::pair<double, double>>& p)
{
    return p.size() > 2 && p.front() == p.back();
}

struct contour_layer : contour_fixture {
    void use_table(const std::string& text)
    {
        const std::string name = folder + "levels.tab";
        test_env::write_file(name, text);
        settings_store->write_string("TABLES", "CONTOUR_LINE_TABLE", name);
        settings_store->write_bool("CONTOURS", "REGULAR_INTERVALS", false);
    }
    bool temporary_tables_left() const
    {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("CONT", 0) == 0) return true;
        return false;
    }
};

TEST_F(contour_layer, a_closed_line_round_one_node_starts_on_the_first_crossed_side)
{
    use_table("5\tSOLID/1/Red\n");
    const auto records = draw(one_peak(5, 2, 2));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].value("type").toInt(), 44);
    const auto p = record_points(records[0]);
    ASSERT_TRUE(is_closed(p));
    // The scan's first cell with a crossed side is (1, 1), on its north
    // side: halfway between nodes (1, 2) and (2, 2).
    EXPECT_NEAR(p.front().first, 1.5, 1e-12);
    EXPECT_NEAR(p.front().second, 2.0, 1e-12);
    // The loop lies round the node and is symmetric about x = 2.
    for (const auto& [x, y] : p) {
        EXPECT_LE(std::hypot(x - 2, y - 2), 0.5 + 1e-9);
        bool mirrored = false;
        for (const auto& [u, v] : p) mirrored = mirrored || (std::fabs(u - (4 - x)) < 1e-9 && std::fabs(v - y) < 1e-9);
        EXPECT_TRUE(mirrored) << x << " " << y;
    }
    EXPECT_FALSE(temporary_tables_left());
}

TEST_F(contour_layer, a_loop_reaching_into_the_first_column_is_closed)
{
    // The node (1, 2) is one cell from the left border: its loop runs
    // through cells of column 0, which the walk enters (the scan for
    // starts does not), so it comes back to its start and is closed.
    use_table("5\tSOLID/1/Red\n");
    const auto records = draw(one_peak(5, 1, 2));
    ASSERT_EQ(records.size(), 1u);
    const auto p = record_points(records[0]);
    EXPECT_TRUE(is_closed(p));
    double least_x = 10;
    for (const auto& [x, y] : p) {
        // (the border nodes are raised by 1e-5 where they equal their
        // neighbour)
        EXPECT_LE(std::hypot(x - 1, y - 2), 0.5 + 1e-5);
        least_x = std::min(least_x, x);
    }
    EXPECT_NEAR(least_x, 0.5, 1e-5);
}

TEST_F(contour_layer, a_line_of_two_points_is_a_line_record_without_label)
{
    // One cell, spacing 100, SW high: the level 9.9 leaves its first
    // triangle near SW and the second crossing is thinned away.
    use_table("9.9\tDOT/2/Red\tlabelled\n");
    const auto records = draw(make_grid({{10, 0}, {0, 0}}, 100));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("type").toInt(), 43);
    const QJsonObject f = records[0].value("fields").toObject();
    EXPECT_EQ(f.value("line_type.style").toInt(), 2);
    EXPECT_EQ(f.value("line_type.width").toInt(), 2);
    EXPECT_EQ(f.value("line_type.colour").toInt(), 255);
    const auto p = record_points(records[0]);
    EXPECT_NEAR(p[0].first, 0, 1e-9);
    EXPECT_NEAR(p[0].second, 1, 1e-3);
    EXPECT_NEAR(p[1].first, 50 - 50 * 7.4 / 7.5, 1e-3);
    EXPECT_NEAR(p[1].second, 50 - 50 * 7.4 / 7.5, 1e-3);
}

TEST_F(contour_layer, polylines_carry_the_caption_slots)
{
    // x ramp 0..20 over 3 x 3 nodes, spacing 10: the level 5 is the line
    // x = 5, labelled; font size 2 % and label spacing 25 % of 20.
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 5);
    settings_store->write_float("CONTOURS", "LABELING_INTERVAL", 10);
    settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", true);
    const auto records = draw(make_grid({{0, 0, 0}, {10, 10, 10}, {20, 20, 20}}, 10));
    std::map<double, QJsonObject> by_level;
    for (const auto& r : records) {
        ASSERT_EQ(r.value("type").toInt(), 44);
        by_level[r.value("fields").toObject().value("elevation").toDouble()] = r;
    }
    ASSERT_TRUE(by_level.count(5) && by_level.count(10) && by_level.count(15));
    const QJsonObject unlabelled = by_level[5].value("fields").toObject();
    EXPECT_EQ(unlabelled.value("caption").toString(), "");
    EXPECT_EQ(unlabelled.value("line_type.style").toInt(), 0);
    EXPECT_EQ(unlabelled.value("line_type.colour").toInt(), 16711680);
    const QJsonObject f = by_level[10].value("fields").toObject();
    EXPECT_EQ(f.value("caption").toString(), "10.0");
    EXPECT_EQ(f.value("line_type.style").toInt(), 1);
    EXPECT_EQ(f.value("line_type.width").toInt(), 2);
    EXPECT_EQ(f.value("line_type.colour").toInt(), 255);
    EXPECT_EQ(f.value("caption_colour").toInt(), 255);
    EXPECT_DOUBLE_EQ(f.value("caption_height").toDouble(), 0.4);
    EXPECT_EQ(f.value("caption_opaque").toInt(), 1);
    EXPECT_EQ(f.value("caption_background").toInt(), 65535);
    EXPECT_DOUBLE_EQ(f.value("caption_spacing").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(f.value("elevation").toDouble(), 10.0);
    EXPECT_EQ(f.value("smoothing").toInt(), 0);
    EXPECT_EQ(f.value("embellishment").toInt(), 0);
    EXPECT_DOUBLE_EQ(f.value("embellishment_size").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(f.value("embellishment_spacing").toDouble(), 0.4);
    EXPECT_EQ(f.value("symbol_number").toInt(), 14);
    // In a linear field every crossing lies on the line itself (but for
    // the border nodes raised by 5e-5 where they equal their neighbour).
    for (const auto& [x, y] : record_points(by_level[5])) EXPECT_NEAR(x, 5, 1e-4);
}

TEST_F(contour_layer, null_nodes_carry_no_lines)
{
    std::vector<std::vector<double>> columns(5, std::vector<double>(5));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) columns[std::size_t(i)][std::size_t(j)] = i + j;
    columns[2][2] = NULL_NODE;
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 0.5);
    const auto records = draw(make_grid(columns));
    ASSERT_FALSE(records.empty());
    for (const auto& r : records)
        for (const auto& [x, y] : record_points(r)) EXPECT_GE(std::hypot(x - 2, y - 2), 0.7) << x << " " << y;
}

TEST_F(contour_layer, skip_low_values_ends_lines_at_cells_below_the_cutoff)
{
    std::vector<std::vector<double>> columns(6, std::vector<double>(6));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) columns[std::size_t(i)][std::size_t(j)] = 10 + i + j;
    columns[0][3] = 1;  // below the cutoff, on the left border
    settings_store->write_bool("CONTOURS", "SKIP_LOW_VALUES", true);
    settings_store->write_float("CONTOURS", "LOW_CUTOFF", 5);
    const auto records = draw(make_grid(columns));
    ASSERT_FALSE(records.empty());
    for (const auto& r : records)
        for (const auto& [x, y] : record_points(r))
            EXPECT_FALSE(x < 1 && y > 2 && y < 4 && !(std::fabs(x - 1) < 1e-9)) << x << " " << y;
}

TEST_F(contour_layer, zero_levels_and_the_low_cutoff_are_skipped)
{
    // 0 is skipped as the zero level, -1 as at the cutoff; only 1 is drawn.
    use_table("Level\tType\n0\tSOLID/1/Red\n-1\tSOLID/1/Red\n1\tSOLID/1/Blue\n");
    std::vector<std::vector<double>> columns(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) columns[std::size_t(i)][std::size_t(j)] = 2.0 * (i - 1) + 0.1 * j;
    settings_store->write_bool("CONTOURS", "SKIP_ZERO_LEVEL", true);
    settings_store->write_bool("CONTOURS", "SKIP_LOW_VALUES", true);
    settings_store->write_float("CONTOURS", "LOW_CUTOFF", -1);
    const auto records = draw(make_grid(columns));
    for (const auto& r : records) {
        const QJsonObject f = r.value("fields").toObject();
        EXPECT_EQ(f.value("line_type.colour").toInt(), 16711680);
    }
    EXPECT_FALSE(records.empty());
}

TEST_F(contour_layer, refused_intervals_and_empty_tables_draw_nothing)
{
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 0);
    io_result<bool> r;
    auto records = draw(one_peak(5, 2, 2), &r);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.text.find("CONTOUR_INTERVAL"), std::string::npos);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(temporary_tables_left());

    writer->begin_plot(folder + "second.vs6");
    use_table("Level\tLine type\tLabel\n");
    records = draw(one_peak(5, 2, 2), &r);
    EXPECT_TRUE(r.ok() && r.value);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(temporary_tables_left());
}

TEST_F(contour_layer, a_missing_table_file_is_an_error_naming_it)
{
    use_table("");
    settings_store->write_string("TABLES", "CONTOUR_LINE_TABLE", folder + "missing.tab");
    io_result<bool> r;
    const auto records = draw(one_peak(5, 2, 2), &r);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.text.find("missing.tab"), std::string::npos);
    EXPECT_TRUE(records.empty());
}

// Through the program's run context (the status line's Cancel) and
// through a context of its own: the level in hand is written, then the
// drawing ends, and the run tells its steps to that context only.
TEST_F(contour_layer, an_abort_stops_after_the_level_in_hand)
{
    use_table("5\tSOLID/1/Red\n7\tSOLID/1/Red\n");
    for (const bool own_context : {false, true}) {
        SCOPED_TRACE(own_context ? "own context" : "program context");
        if (own_context) writer->begin_plot(folder + "own.vs6");
        test_env::status_capture status;
        collecting_run_context context;
        if (own_context)
            context.cancel = true;
        else
            current_status_monitor->SetState(TStatusState::aborted);
        io_result<bool> r;
        const auto records = draw(one_peak(7, 3, 3), &r, own_context ? &context : nullptr);
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.value);
        ASSERT_FALSE(records.empty());
        for (const auto& rec : records)
            EXPECT_EQ(rec.value("fields").toObject().value("elevation").toDouble(), 5.0);
        if (!own_context) continue;
        const std::vector<std::string> lines = context.texts(report_severity::status);
        // One level's line, the first one's ("Interval = 5.0" in the locale's form).
        const auto is_level_line = [](const std::string& l) { return l.rfind("Interval = ", 0) == 0; };
        ASSERT_EQ(std::count_if(lines.begin(), lines.end(), is_level_line), 1) << testing::PrintToString(lines);
        EXPECT_EQ(std::find_if(lines.begin(), lines.end(), is_level_line)->rfind("Interval = 5", 0), 0u);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Creating contours ..."), 1);
        EXPECT_TRUE(context.steps.empty());  // no level finished before the cancel
    }
}

TEST_F(contour_layer, border_runs_of_equal_nodes_are_raised_but_for_their_last)
{
    contour_grid_object layer(read_contour_layer_options());
    static_cast<grid_object&>(layer) = make_grid({{3, 7, 1}, {3, 8, 2}, {3, 9, 2}, {4, 9, 2}});
    layer.contour_interval = 1;  // epsilon 1e-5
    const double e = 1e-5;
    layer.check_perimeter();
    EXPECT_FALSE(layer.flat_perimeter);
    layer.randomize_edges();
    // Bottom row 3 3 3 4; top row 1 2 2 2; right column 4 9 2; left
    // column 3 7 1 (its first node already raised by the bottom row).
    const double want[4][3] = {{3 + e, 7, 1}, {3 + e, 8, 2 + e}, {3, 9, 2 + e}, {4, 9, 2}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(layer.nodes[i][j], want[i][j]) << i << "," << j;

    static_cast<grid_object&>(layer) = make_grid({{1, 1, 1}, {1, 5, 1 + 5e-8}, {1, 1, 1}});
    layer.check_perimeter();
    EXPECT_TRUE(layer.flat_perimeter);
}

TEST_F(contour_layer, the_jitter_adds_a_thousandth_of_the_range_to_every_node)
{
    grid_object g = make_grid({{0, 10, NULL_NODE}, {20, 30, 40}});
    const std::string file = folder + "g.grd";
    ASSERT_FALSE(g.save_to_file(file));
    contour_grid_object layer(read_contour_layer_options());
    int counter = 0;
    layer.random_source = [&counter] { return 0.125 * counter++; };  // 0, 1/8, 2/8, ...
    ASSERT_FALSE(layer.load_from_file(file));
    // Range 40: 0.04 x r, rows outer and columns inner.
    const double amount = 0.04;
    EXPECT_DOUBLE_EQ(layer.nodes[0][0], 0);
    EXPECT_DOUBLE_EQ(layer.nodes[1][0], 20 + amount * 0.125);
    EXPECT_DOUBLE_EQ(layer.nodes[0][1], 10 + amount * 0.25);
    EXPECT_DOUBLE_EQ(layer.nodes[1][1], 30 + amount * 0.375);
    EXPECT_LT(layer.nodes[0][2], -9.99999e26);  // still a null node
    EXPECT_DOUBLE_EQ(layer.nodes[1][2], 40 + amount * 0.625);
    EXPECT_EQ(counter, 6);
}

// Without a source of its own the jitter comes from the grid: two loads
// of one file give the same nodes bit for bit, a grid that differs in one
// node gets other draws, and every draw stays within a thousandth of the
// range.
TEST_F(contour_layer, the_jitter_of_one_grid_is_the_same_on_every_load)
{
    std::vector<std::vector<double>> columns(30, std::vector<double>(20));
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) columns[std::size_t(i)][std::size_t(j)] = (i * 7 + j * 3) % 11;
    const std::string file = folder + "g.grd", other_file = folder + "other.grd";
    grid_object g = make_grid(columns);
    ASSERT_FALSE(g.save_to_file(file));
    columns[29][19] = std::fmod(columns[29][19] + 1, 11);  // the range stays 0 to 10
    grid_object other = make_grid(columns);
    ASSERT_FALSE(other.save_to_file(other_file));
    const contour_layer_options options = read_contour_layer_options();
    contour_grid_object first(options), second(options), third(options);
    ASSERT_FALSE(first.load_from_file(file));
    ASSERT_FALSE(second.load_from_file(file));
    ASSERT_FALSE(third.load_from_file(other_file));
    size_t same = 0, changed = 0, same_as_other = 0;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            const double a = first.nodes[std::size_t(i)][std::size_t(j)];
            const double b = second.nodes[std::size_t(i)][std::size_t(j)];
            const double c = third.nodes[std::size_t(i)][std::size_t(j)];
            const double base = g.nodes[std::size_t(i)][std::size_t(j)];
            if (std::memcmp(&a, &b, sizeof a) == 0) ++same;
            if (a != base) ++changed;
            if (a - base == c - other.nodes[std::size_t(i)][std::size_t(j)]) ++same_as_other;
            EXPECT_GE(a, base);
            EXPECT_LT(a, base + 10.0 / 1000);
        }
    EXPECT_EQ(same, 600u);
    EXPECT_GT(changed, 590u);
    EXPECT_LT(same_as_other, 10u);
}

TEST_F(contour_layer, a_grid_file_that_does_not_load_is_an_error)
{
    collecting_run_context context;
    const auto r = draw_grid_contours(read_contour_layer_options(), folder + "none.grd", *writer, context);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.text.find("none.grd"), std::string::npos);
}

TEST_F(contour_layer, the_plot_does_not_depend_on_the_thread_count)
{
    // A smooth surface with a closed high, faults and labels: many lines
    // of every kind.
    std::vector<std::vector<double>> columns(80, std::vector<double>(60));
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 60; ++j)
            columns[std::size_t(i)][std::size_t(j)] = 50 * std::sin(i / 9.0) * std::cos(j / 7.0) + 0.3 * i;
    grid_object g = make_grid(columns, 2.5);
    g.has_faults = true;
    g.faults = {{40, -5, 120, 160}};
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 4);
    settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", true);
    settings_store->write_integer("CONTOURS", "SMOOTHING_FACTOR", 2);
    std::string plots[2];
    const int32_t threads[2] = {1, 5};
    for (int k = 0; k < 2; ++k) {
        set_contour_thread_count(threads[k]);
        writer->begin_plot(folder + "threads" + std::to_string(k) + ".vs6");
        contour_grid_object layer(read_contour_layer_options());
        static_cast<grid_object&>(layer) = g;
        layer.plot_writer = writer.get();
        ASSERT_TRUE(layer.draw_contours(program_run_context()).value);
        writer->finish();
        plots[k] = test_env::read_file(writer->file_name);
    }
    EXPECT_GT(plots[0].size(), 100000u);
    EXPECT_TRUE(plots[0] == plots[1]);
}

} // namespace
