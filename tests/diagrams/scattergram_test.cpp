// The scattergram: the points and axes read back from the plot file (the
// outside decoder for the points, the record reader for the rest), the
// cross-plot of the grid programs with its fixed symbols, logarithmic
// axes, the regression line and polynomial curve with their reports and
// refusals, connectors and smoothing, and the data it cannot plot.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <string>
#include <vector>

#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagrams/scattergram.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/plotfile/plotfile_test_support.h"

namespace {

using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;
using diagrams_test::of_type;

// A grid of (x, y) text pairs in columns 0 and 1, as the grid programs
// hand their cross-plots over; row 0 holds titles.
datasheet_cells two_columns(const std::vector<std::pair<std::string, std::string>>& rows)
{
    datasheet_cells d;
    d.row_count = static_cast<int>(rows.size()) + 1;
    d.cell = [rows](int column, int row) -> std::string {
        if (row == 0) return column == 0 ? "Observed" : "Modelled";
        const auto& r = rows[static_cast<size_t>(row - 1)];
        return column == 0 ? r.first : column == 1 ? r.second : std::string();
    };
    return d;
}

datasheet_cells numbers(const std::vector<std::pair<double, double>>& rows)
{
    std::vector<std::pair<std::string, std::string>> text;
    for (const auto& [x, y] : rows) text.push_back({std::to_string(x), std::to_string(y)});
    return two_columns(text);
}

struct scattergram_fixture : diagrams_test::diagrams_fixture {
    datasheet_cells cells;
    std::string file;

    void set(const std::string& key, const std::string& value)
    {
        settings_store->write_string("SCATTERGRAM", key, value);
    }
    // The cross-plot settings of the grid programs over columns 0 and 1.
    static void cross_plot(scattergram_object& s)
    {
        s.x_column = 0;
        s.y_column = 1;
        s.fixed_symbols = true;
        s.symbol_number = 3;
        s.symbol_color = 16711680;
        s.symbol_size = 2;
    }
    template <typename Configure>
    plot_contents run(Configure configure, bool expect_drawn = true)
    {
        file = folder + "scat.vs6";
        {
            diagram_object d(1, file);
            scattergram_object s(read_scattergram_options(), program_run_context());
            s.grid = &cells;
            s.diagram = &d;
            configure(s);
            EXPECT_EQ(s.plot(), expect_drawn);
            d.finish(true, false, 1.0);
        }
        return read_plot(file);
    }
};

TEST_F(scattergram_fixture, CrossPlotPointsDecodedAtTheirMappedPlaces)
{
    // x 1.3 .. 9.7 with a minor interval of 0.2 runs from 1.2 to 9.8 over
    // the width 100; y 2 .. 10 with 1 runs 2 .. 10 over the height 50.
    cells = numbers({{1.3, 2}, {5, 4}, {9.7, 10}});
    set("MANUAL_SUBDIVISIONS", "1");
    set("X_MINOR_SUBDIVISIONS", "0.2");
    set("X_MAJOR_SUBDIVISIONS", "1");
    set("Y_MINOR_SUBDIVISIONS", "1");
    set("Y_MAJOR_SUBDIVISIONS", "2");
    run(cross_plot);
    const QJsonObject decoded = diagrams_test::decode_plot(file);
    ASSERT_TRUE(decoded["error"].isNull());
    std::vector<QJsonObject> symbols;
    for (const QJsonValue& v : decoded["records"].toArray())
        if (v.toObject()["type"].toInt() == plot_symbol_type) symbols.push_back(v.toObject()["fields"].toObject());
    ASSERT_EQ(symbols.size(), 3u);
    const double x[] = {1.3, 5, 9.7}, y[] = {2, 4, 10};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(symbols[i]["x"].toDouble(), (x[i] - 1.2) / 8.6 * 100, 1e-9);
        EXPECT_NEAR(symbols[i]["y"].toDouble(), (y[i] - 2) / 8 * 50, 1e-9);
        EXPECT_EQ(symbols[i]["number"].toInt(), 3);
        EXPECT_DOUBLE_EQ(symbols[i]["width"].toDouble(), 2);  // 2 % of the width
        EXPECT_EQ(symbols[i]["line_type.colour"].toInt(), 16711680);
    }
}

TEST_F(scattergram_fixture, AxesTicksLabelsAndTitles)
{
    cells = numbers({{1.3, 2}, {5, 4}, {9.7, 10}});
    set("MANUAL_SUBDIVISIONS", "1");
    set("X_MINOR_SUBDIVISIONS", "0.2");
    set("X_MAJOR_SUBDIVISIONS", "2");
    set("Y_MINOR_SUBDIVISIONS", "1");
    set("Y_MAJOR_SUBDIVISIONS", "2");
    set("PLOT_BORDER_ANNOTATION", "1");
    set("PLOT_SOUTH_AXIS", "1");
    set("SOUTH_PLOT_TICKS", "1");
    set("SOUTH_PLOT_LABELS", "1");
    set("SOUTH_PLOT_TITLE", "1");
    set("PLOT_WEST_AXIS", "1");
    set("WEST_PLOT_LABELS", "1");
    set("PLOT_MAJOR_VERTS", "1");
    const plot_contents p = run(cross_plot);
    std::vector<plot_text_payload> south, west, titles;
    for (const record& r : of_type(p, plot_text_type)) {
        const auto t = r.as<plot_text_payload>();
        if (t.Text == "SOUTH title") titles.push_back(t);
        else if (std::fabs(t.x + 1) < 1e-9) west.push_back(t);  // left of the axis by 1 % of the width
        else south.push_back(t);
    }
    // South labels at the multiples of 2 within 1.2 .. 9.8, below the
    // ticks (2 % of the height = 1) by 1 % of the height; angle 90 gives
    // centred labels hanging from their anchor.
    ASSERT_EQ(south.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double v = 2.0 * static_cast<double>(i + 1);
        EXPECT_NEAR(south[i].x, (v - 1.2) / 8.6 * 100, 1e-9);
        EXPECT_NEAR(south[i].y, -1 - 0.5, 1e-9);
        EXPECT_NEAR(std::stod(south[i].Text), v, 1e-9);
        EXPECT_EQ(south[i].HAlign, 1);
        EXPECT_EQ(south[i].VAlign, 0);
        EXPECT_DOUBLE_EQ(south[i].TextHeight, 2);  // 2 % of the width
    }
    // West labels (no ticks): right-aligned and centred on the majors.
    ASSERT_EQ(west.size(), 5u);
    EXPECT_NEAR(west[0].y, 0, 1e-9);
    EXPECT_NEAR(west[4].y, 50, 1e-9);
    EXPECT_EQ(west[0].HAlign, 2);
    EXPECT_EQ(west[0].VAlign, 1);
    // The south title below everything drawn so far, centred.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].HAlign, 1);
    EXPECT_EQ(titles[0].VAlign, 0);
    EXPECT_LT(titles[0].y, -1.5);
    // Lines: 4 major verticals, 44 minor and 4 major south ticks, the
    // south and west axis lines (width 2, black).
    const auto lines = of_type(p, plot_line_type);
    int axis_lines = 0, major_ticks = 0;
    for (const record& r : lines) {
        const auto l = r.as<plot_line_payload>();
        if (l.LineType.width == 2 && std::fabs(l.y1 - l.y2) < 1e-12 && std::fabs(l.x2 - l.x1 - 100) < 1e-9)
            ++axis_lines;
        if (l.LineType.width == 2 && std::fabs(l.y2 + 1) < 1e-9) ++major_ticks;
    }
    EXPECT_EQ(axis_lines, 1);  // the south axis; the west one is vertical
    EXPECT_EQ(major_ticks, 4);
    EXPECT_EQ(lines.size(), 4u + 44u + 4u + 2u);
}

TEST_F(scattergram_fixture, LogarithmicAxisOverWholeDecades)
{
    cells = numbers({{0.5, 1}, {7, 2}, {100, 3}});
    set("LOG_X", "1");
    set("PLOT_BORDER_ANNOTATION", "1");
    set("PLOT_SOUTH_AXIS", "1");
    set("SOUTH_PLOT_LABELS", "1");
    const plot_contents p = run(cross_plot);
    std::vector<std::string> labels;
    std::vector<double> at;
    for (const record& r : of_type(p, plot_text_type)) {
        labels.push_back(r.as<plot_text_payload>().Text);
        at.push_back(r.as<plot_text_payload>().x);
    }
    // 0.5 .. 100 becomes 0.1 .. 1000: four decades of 25 units each.
    const std::vector<std::string> expected = {"0.1", "1", "10", "100", "1,000"};
    EXPECT_EQ(labels, expected);
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 25.0 * static_cast<double>(i), 1e-9);
    const auto symbols = of_type(p, plot_symbol_type);
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_NEAR(symbols[1].as<plot_symbol_payload>().x, (std::log10(7.0) + 1) * 25, 1e-9);
}

TEST_F(scattergram_fixture, NonPositiveValuesOnALogAxisAreRemovedOnlyWhenTheUserAgrees)
{
    cells = numbers({{-1, 1}, {0, 2}, {10, 3}, {100, 4}});
    set("LOG_X", "1");
    expect_messages = true;
    EXPECT_TRUE(run(cross_plot, false).drawings().empty());
    ASSERT_EQ(messages->questions.size(), 1u);
    EXPECT_EQ(messages->questions[0].text,
              "Values must be greater than 0.0 to use logarithmic scaling.\r\n\r\nDo you want to remove invalid "
              "points and continue?");
    messages->answer = dialog_result::yes;
    EXPECT_EQ(of_type(run(cross_plot), plot_symbol_type).size(), 2u);
}

TEST_F(scattergram_fixture, RegressionLineAndItsReport)
{
    set("PLOT_REGRESSION", "1");
    set("SHOW_REGRESSION_REPORT", "1");
    set("MANUAL_SUBDIVISIONS", "1");
    for (const char* k : {"X_MINOR_SUBDIVISIONS", "X_MAJOR_SUBDIVISIONS", "Y_MINOR_SUBDIVISIONS",
                          "Y_MAJOR_SUBDIVISIONS"})
        set(k, "1");
    expect_messages = true;
    struct row { const char* what; std::vector<std::pair<double, double>> p; double y_at_0, y_at_w; };
    const std::vector<row> rows = {
        // y = 2x over x 1..3, y 2..6: the line spans the diagram corner to corner.
        {"rising", {{1, 2}, {2, 4}, {3, 6}}, 0, 50},
        {"falling", {{1, 6}, {2, 4}, {3, 2}}, 50, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        messages->messages.clear();
        cells = numbers(r.p);
        const auto lines = of_type(run(cross_plot), plot_line_type);
        ASSERT_EQ(lines.size(), 1u);
        const auto l = lines[0].as<plot_line_payload>();
        EXPECT_NEAR(l.x1, 0, 1e-9);
        EXPECT_NEAR(l.y1, r.y_at_0, 1e-9);
        EXPECT_NEAR(l.x2, 100, 1e-9);
        EXPECT_NEAR(l.y2, r.y_at_w, 1e-9);
        EXPECT_EQ(l.LineType.colour, 255);
        ASSERT_EQ(messages->messages.size(), 1u);
        EXPECT_EQ(messages->messages[0].second, "Linear Regression Correlation Coefficient = 1.0");
    }
    // A line leaving the top ends where it crosses y max: with the range
    // fixed to 0..4 the line y = 2x ends at x = 2.
    set("MANUAL_RANGE", "1");
    set("X_MIN_RANGE", "0");
    set("X_MAX_RANGE", "4");
    set("Y_MIN_RANGE", "0");
    set("Y_MAX_RANGE", "4");
    cells = numbers({{0, 0}, {1, 2}, {2, 4}});
    const auto lines = of_type(run(cross_plot), plot_line_type);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].as<plot_line_payload>().x2, 50, 1e-9);
    EXPECT_NEAR(lines[0].as<plot_line_payload>().y2, 50, 1e-9);
    // All x equal: the message and no line; the points are still drawn.
    messages->messages.clear();
    set("MANUAL_RANGE", "0");
    cells = numbers({{2, 1}, {2, 3}, {2, 5}});
    const plot_contents same_x = run(cross_plot);
    EXPECT_TRUE(of_type(same_x, plot_line_type).empty());
    EXPECT_EQ(of_type(same_x, plot_symbol_type).size(), 3u);
    ASSERT_FALSE(messages->messages.empty());
    EXPECT_EQ(messages->messages[0].second, "Error: Correlation Coefficient = 0");
}

TEST_F(scattergram_fixture, PolynomialCurveTheReportAndThePointLimit)
{
    set("PLOT_POLYNOMIAL", "1");
    set("SHOW_POLYNOMIAL_REPORT", "1");
    expect_messages = true;
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i <= 10; ++i) p.push_back({i, i * i});
    cells = numbers(p);
    const plot_contents parabola = run(cross_plot);
    const auto curve = of_type(parabola, plot_line_type);
    EXPECT_GE(curve.size(), 50u);
    for (const record& r : curve) EXPECT_EQ(r.as<plot_line_payload>().LineType.colour, 16711680);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].second.rfind("Standard Deviation = 0.0\rEquation:\r   Y = ", 0), 0u)
        << messages->messages[0].second;

    // 501 points: the fit's refusal, no curve, the points still drawn.
    messages->messages.clear();
    p.clear();
    for (int i = 0; i < 501; ++i) p.push_back({i, i % 7});
    cells = numbers(p);
    const plot_contents refused = run(cross_plot);
    EXPECT_TRUE(of_type(refused, plot_line_type).empty());
    EXPECT_EQ(of_type(refused, plot_symbol_type).size(), 501u);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].second, "Error: Max points exceeded for nth regression routine.");
}

TEST_F(scattergram_fixture, ConnectorsAndSmoothing)
{
    cells = numbers({{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 4}});
    set("PLOT_CONNECTORS", "1");
    set("PLOT_SMOOTHIE", "1");
    set("SMOOTHING_FACTOR", "1");
    const auto lines = of_type(run(cross_plot), plot_polyline_type);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points().size(), 5u);
    const auto smooth = lines[1].points();
    ASSERT_EQ(smooth.size(), 3u);
    EXPECT_NEAR(smooth[0].y, (lines[0].points()[0].y + lines[0].points()[1].y + lines[0].points()[2].y) / 3, 1e-9);
    // Smoothed twice, five points leave one: no curve.
    set("SMOOTHING_FACTOR", "2");
    EXPECT_EQ(of_type(run(cross_plot), plot_polyline_type).size(), 1u);
}

TEST_F(scattergram_fixture, PointsThroughThePointMapLayer)
{
    const diagrams_test::sheet sheet{{
        {"X", "Y", "Name"},
        {"1", "2", "a"},
        {"3", "4", "b"},
        {"text", "4", "c"},
        {"5", "6", "d"},
    }};
    cells = sheet.cells();
    settings_store->write_string("SYMAP", "PLOT_SYMBOLS", "1");
    settings_store->write_string("SYMAP", "PLOT_UNISYM", "1");
    settings_store->write_string("SYMAP", "UNISYM_SYMBOL", "4/255");
    settings_store->write_string("SYMAP", "UNISYM_FIXED", "1");
    settings_store->write_string("SYMAP", "UNISYM_FIXED_SIZE", "1");
    set("MANUAL_SUBDIVISIONS", "1");
    for (const char* k : {"X_MINOR_SUBDIVISIONS", "X_MAJOR_SUBDIVISIONS", "Y_MINOR_SUBDIVISIONS",
                          "Y_MAJOR_SUBDIVISIONS"})
        set(k, "1");
    const auto symbols = of_type(run([](scattergram_object&) {}), plot_symbol_type);
    ASSERT_EQ(symbols.size(), 3u);
    // 1..5 over 100 and 2..6 over 50; sizes 1 % of the window's diagonal.
    EXPECT_NEAR(symbols[1].as<plot_symbol_payload>().x, 50, 1e-9);
    EXPECT_NEAR(symbols[1].as<plot_symbol_payload>().y, 25, 1e-9);
    EXPECT_NEAR(symbols[1].as<plot_symbol_payload>().Width, 0.01 * std::sqrt(100.0 * 100 + 50 * 50), 1e-9);
    EXPECT_EQ(symbols[1].as<plot_symbol_payload>().Index, 4);
}

TEST_F(scattergram_fixture, DataItCannotPlot)
{
    expect_messages = true;
    cells = two_columns({{"a", "1"}, {"", "2"}, {"3", "x"}});
    EXPECT_TRUE(run(cross_plot, false).drawings().empty());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].second, "No readable data has been found.");
    // One value on each axis: the axes get a length and the point a place.
    messages->messages.clear();
    cells = numbers({{3, 3}, {3, 3}});
    const auto symbols = of_type(run(cross_plot), plot_symbol_type);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_TRUE(std::isfinite(symbols[0].as<plot_symbol_payload>().x));
    EXPECT_TRUE(messages->messages.empty());
    // Bearings read as coordinates: 45N and 10W are 45 and -10.
    cells = two_columns({{"45N", "10W"}, {"50", "0"}});
    EXPECT_EQ(of_type(run(cross_plot), plot_symbol_type).size(), 2u);
}

TEST_F(scattergram_fixture, AnAxisOverOneValueIsWidenedByAMinorIntervalOnEachSide)
{
    // x is 2 in every row, a multiple of its minor interval 1: the axis
    // runs 1 .. 3 and the points stand in its middle. y = 0.5 rounds out
    // to 0 .. 1 by itself and stays so.
    struct row { const char* what; std::vector<std::pair<double, double>> p; double x, y; };
    const row rows[] = {
        {"x over one value", {{2, 1}, {2, 3}, {2, 5}}, 50, 0},
        {"y over one value on the interval", {{1, 4}, {3, 4}, {5, 4}}, 0, 25},
        {"y over one value off the interval", {{1, 0.5}, {3, 0.5}, {5, 0.5}}, 0, 25},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        cells = numbers(r.p);
        const auto symbols = of_type(run(cross_plot), plot_symbol_type);
        ASSERT_EQ(symbols.size(), 3u);
        const auto first = symbols[0].as<plot_symbol_payload>();
        EXPECT_TRUE(std::isfinite(first.x) && std::isfinite(first.y));
        EXPECT_NEAR(first.x, r.x, 1e-9);
        EXPECT_NEAR(first.y, r.y, 1e-9);
    }
}

} // namespace
