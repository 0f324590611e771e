// The histogram: its columns (classes and counts) read back from the plot
// file by the outside decoder, the axes and statistics markers read back
// by the plot record reader, the colour schemes, and the settings and
// lists that are refused before anything is drawn.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "diagrams/diagram_services.h"
#include "diagrams/histogram.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_services.h"
#include "plotfile/stream_lists.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/plotfile/plotfile_test_support.h"

namespace {

using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;
using diagrams_test::of_type;

struct histogram_fixture : diagrams_test::diagrams_fixture {
    TRealList list;

    // The histogram of the values drawn into a new plot file; the plot's
    // file name.
    std::string plot(const std::vector<double>& values, bool expect_drawn = true)
    {
        list.Clear();
        for (double v : values) list.Add(v);
        const std::string file = folder + "hist.vs6";
        diagram_object d(1, file);
        histogram_object h;
        h.values = &list;
        h.diagram = &d;
        EXPECT_EQ(h.plot(), expect_drawn);
        d.finish(true, false, 1.0);
        return file;
    }
    static std::vector<std::string> texts(const plot_contents& p)
    {
        std::vector<std::string> out;
        for (const record& r : of_type(p, plot_text_type)) out.push_back(r.as<plot_text_payload>().Text);
        return out;
    }
};

// A column as the decoder reads it: x from, x to, height, fill colour.
struct column {
    double x1, x2, height;
    int colour;
};

std::vector<column> decoded_columns(const std::string& file)
{
    std::vector<column> out;
    const QJsonObject plot = diagrams_test::decode_plot(file);
    EXPECT_TRUE(plot["error"].isNull()) << plot["error"].toString().toStdString();
    for (const QJsonValue& v : plot["records"].toArray()) {
        const QJsonObject r = v.toObject();
        if (r["type"].toInt() != plot_polyfill_type) continue;
        const QJsonArray points = r["blob"].toArray();
        EXPECT_EQ(points.size(), 4);
        if (points.size() != 4) continue;
        const QJsonArray a = points[0].toArray(), b = points[1].toArray(), c = points[2].toArray();
        EXPECT_EQ(a[1].toDouble(), 0);  // every column stands on the baseline
        out.push_back({a[0].toDouble(), c[0].toDouble(), b[1].toDouble(), r["fields"]["fill_colour"].toInt()});
    }
    return out;
}

TEST_F(histogram_fixture, ClassesAndCountsReadBackByTheDecoder)
{
    // Values 1, 2, 2, 3, 9, bin width 2: hi = 1 + (trunc(8 / 2) + 1) * 2
    // = 11, rounded to multiples of 2 the axis runs 0 to 12 (s = 12); the
    // bins [0,2) ... [10,12) hold 1, 3, 0, 0, 1, 0. The tallest column is
    // half the axis: k = 0.5 * 12 / 3 = 2 per value.
    const std::vector<column> counts = decoded_columns(plot({1, 2, 2, 3, 9}));
    ASSERT_EQ(counts.size(), 3u);
    const column expected[] = {{0, 2, 2, 12632256}, {2, 4, 6, 12632256}, {8, 10, 2, 12632256}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(counts[i].x1, expected[i].x1);
        EXPECT_DOUBLE_EQ(counts[i].x2, expected[i].x2);
        EXPECT_DOUBLE_EQ(counts[i].height, expected[i].height);
        EXPECT_EQ(counts[i].colour, expected[i].colour);
    }

    // In per cent the counts are 0.2, 0.6, 0, 0, 0.2: the same shape (the
    // tallest column is still half the axis), labelled in per cent.
    settings_store->write_string("HISTOGRAM", "PLOT_PERCENTAGES", "1");
    settings_store->write_string("HISTOGRAM", "PLOT_Y_AXIS_LABELS", "1");
    const std::string file = plot({1, 2, 2, 3, 9});
    const std::vector<column> shares = decoded_columns(file);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_DOUBLE_EQ(shares[1].height, 6);
    const std::vector<std::string> labels = texts(read_plot(file));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0.0"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "1"), labels.end());  // no count labels
}

TEST_F(histogram_fixture, ValuesOnTheUpperEdgeGoToTheNextBin)
{
    // Width 1 over 0, 1, 1, 2: bins [0,1) [1,2) [2,3) hold 1, 2, 1.
    settings_store->write_string("HISTOGRAM", "LINEAR_BIN_WIDTH", "1");
    const std::vector<column> c = decoded_columns(plot({0, 1, 1, 2}));
    ASSERT_EQ(c.size(), 3u);
    const double k = 0.5 * 3 / 2;  // axis 0..3, tallest 2
    EXPECT_DOUBLE_EQ(c[0].height, 1 * k);
    EXPECT_DOUBLE_EQ(c[1].height, 2 * k);
    EXPECT_DOUBLE_EQ(c[2].height, 1 * k);
}

TEST_F(histogram_fixture, LogarithmicAxisRunsOverWholeDecades)
{
    // 0.5 to 500 runs from 0.1 to 1000: four decades over s = 999.9.
    settings_store->write_string("HISTOGRAM", "LOG_SCALE", "1");
    settings_store->write_string("HISTOGRAM", "LOG_BIN_SIZE", "50");
    settings_store->write_string("HISTOGRAM", "PLOT_X_AXIS_LABELS", "1");
    const plot_contents p = read_plot(plot({0.5, 5, 50, 120, 500}));
    std::vector<std::pair<double, std::string>> majors;
    for (const record& r : of_type(p, plot_text_type)) {
        const auto t = r.as<plot_text_payload>();
        majors.push_back({t.x, t.Text});
        EXPECT_EQ(t.HAlign, 1);
        EXPECT_EQ(t.VAlign, 0);
        EXPECT_EQ(t.Angle, 90);
    }
    const double s = 1000 - 0.1;
    const std::vector<std::pair<double, std::string>> expected = {
        {0, "0.1"}, {s / 4, "1"}, {s / 2, "10"}, {3 * s / 4, "100"}, {s, "1,000"}};
    ASSERT_EQ(majors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(majors[i].first, expected[i].first, 1e-9);
        EXPECT_EQ(majors[i].second, expected[i].second);
    }
    // Bins of width 50 from 0.1: the first [0.1, 50.1) holds 0.5, 5 and
    // 50, mapped by the decades: T(v) = (log10 v + 1) * s / 4.
    const std::vector<column> c = decoded_columns(folder + "hist.vs6");
    ASSERT_FALSE(c.empty());
    EXPECT_NEAR(c[0].x1, 0, 1e-9);
    EXPECT_NEAR(c[0].x2, (std::log10(50.1) + 1) * s / 4, 1e-9);
}

TEST_F(histogram_fixture, AnomalyClassColoursFollowTheBinCentres)
{
    // -1 and 1 eight times each with -2.2 and 2.2: mean 0 and
    // SD = sqrt((16 + 2 * 4.84) / 17) = 1.229; bins of 0.5.
    std::vector<double> v;
    for (int i = 0; i < 8; ++i) {
        v.push_back(-1);
        v.push_back(1);
    }
    v.push_back(2.2);
    v.push_back(-2.2);
    settings_store->write_string("HISTOGRAM", "COLOR_SCHEME", "1");
    settings_store->write_string("HISTOGRAM", "LINEAR_BIN_WIDTH", "0.5");
    const std::vector<column> c = decoded_columns(plot(v));
    ASSERT_EQ(c.size(), 4u);
    const double sd = std::sqrt((16 + 2 * 4.84) / 17);
    for (const column& col : c) {
        const double m = (col.x1 + col.x2) / 2;
        const double z = std::fabs(m) / sd;
        const int want = z <= 1 ? 65280 : z <= 2 ? 65535 : z <= 3 ? 33023 : 255;
        EXPECT_EQ(col.colour, want) << "bin centre " << m;
    }
    // The axis runs -2.5 .. 2.5: the column of -2.2 (centre -2.25) is
    // slightly anomalous, that of -1 (centre -0.75) background.
    EXPECT_EQ(c[1].colour, 65280);
    EXPECT_EQ(c[0].colour, 65535);
}

TEST_F(histogram_fixture, StatisticsMarkersStandAtTheMeanAndItsDeviations)
{
    settings_store->write_string("HISTOGRAM", "PLOT_STATISTICS", "1");
    settings_store->write_string("HISTOGRAM", "VERBOSE_STATISTICS", "1");
    settings_store->write_string("HISTOGRAM", "PRIMARY_TITLE", "Gold");
    const plot_contents p = read_plot(plot({1, 2, 2, 3, 9}));
    // Mean 3.4, SD sqrt(41.2 / 4) = 3.2094: markers M-1SD .. M+2SD lie in
    // the axis 0..12; M-2SD, M-3SD and M+3SD do not.
    const double mean = 3.4, sd = std::sqrt(41.2 / 4);
    std::vector<std::string> names;
    for (const record& r : of_type(p, plot_text_type)) {
        const auto t = r.as<plot_text_payload>();
        if (t.Text == "Mean") EXPECT_NEAR(t.x, mean, 1e-12);
        if (t.Text == "M+2SD") EXPECT_NEAR(t.x, mean + 2 * sd, 1e-12);
        if (t.Text == "M+1SD") EXPECT_EQ(t.Foreground, 255);
        names.push_back(t.Text);
    }
    for (const char* shown : {"M-1SD", "Mean", "M+1SD", "M+2SD", "Background", "Standard Deviation", "Gold"})
        EXPECT_NE(std::find(names.begin(), names.end(), shown), names.end()) << shown;
    for (const char* hidden : {"M-2SD", "M-3SD", "M+3SD"})
        EXPECT_EQ(std::find(names.begin(), names.end(), hidden), names.end()) << hidden;
    // The border comes last.
    ASSERT_FALSE(p.records.empty());
    EXPECT_EQ(p.records.back().type, plot_rectangle_type);
}

TEST_F(histogram_fixture, TheRangeDialogWidensTheAxis)
{
    settings_store->write_string("HISTOGRAM", "CONFIRM_RANGE", "1");
    diagrams_hooks().confirm_histogram_range = [](double& lo, double& hi) {
        lo = -4;
        hi = 20;
    };
    const std::vector<column> c = decoded_columns(plot({1, 2, 2, 3, 9}));
    ASSERT_EQ(c.size(), 3u);
    // From -4 in steps of 2: 1 lies in [0, 2), 2, 2, 3 in [2, 4).
    EXPECT_DOUBLE_EQ(c[0].x1, 0);
    // The axis runs -4..22 now: k = 0.5 * 26 / 3.
    EXPECT_DOUBLE_EQ(c[1].height, 3 * 0.5 * 26 / 3);
}

TEST_F(histogram_fixture, RefusedSettingsAndListsDrawNothing)
{
    struct row { const char* what; std::vector<std::pair<std::string, std::string>> settings;
                 std::vector<double> values; std::string message; };
    const std::vector<row> rows = {
        {"filters crossed", {{"UNIVARIATE/MIN_FILTER", "1"}, {"UNIVARIATE/MAX_FILTER", "1"},
                             {"UNIVARIATE/MIN_FILTER_CUTOFF", "5"}, {"UNIVARIATE/MAX_FILTER_CUTOFF", "5"}},
         {1, 2, 3}, "The minimum filter value must be smaller than the maximum filter value."},
        {"bin width 0", {{"HISTOGRAM/LINEAR_BIN_WIDTH", "0"}}, {1, 2, 3}, "The bin width must be greater than 0."},
        {"log bin width 0", {{"HISTOGRAM/LOG_SCALE", "1"}, {"HISTOGRAM/LOG_BIN_SIZE", "0"}}, {1, 2, 3},
         "The bin width must be greater than 0."},
        {"one value", {}, {7}, "Error: Attempting to compute statistics with less than two points."},
    };
    expect_messages = true;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        diagrams_test::write_diagram_settings(*settings_store);
        for (const auto& [key, value] : r.settings) {
            const auto slash = key.find('/');
            settings_store->write_string(key.substr(0, slash), key.substr(slash + 1), value);
        }
        messages->messages.clear();
        const plot_contents p = read_plot(plot(r.values, false));
        EXPECT_TRUE(p.drawings().empty());
        ASSERT_FALSE(messages->messages.empty());
        EXPECT_NE(messages->messages.back().second.find(r.message), std::string::npos)
            << messages->messages.back().second;
    }
}

TEST_F(histogram_fixture, LogarithmicBinsByNumberHaveEqualRatios)
{
    // 0.5 .. 1000: the axis runs 0.1 to 1000 (s = 999.9, 4 decades), and
    // 4 bins by number are the decades themselves; 1000, the top of the
    // axis, goes into the last bin.
    settings_store->write_string("HISTOGRAM", "LOG_SCALE", "1");
    settings_store->write_string("HISTOGRAM", "LOG_BIN_NUMBER", "4");
    list.Clear();
    for (double v : {0.5, 2.0, 3.0, 9.99, 50.0, 1000.0}) list.Add(v);
    const std::string file = folder + "bins.vs6";
    {
        diagram_object d(1, file);
        histogram_object h;
        h.log_bins_by_number = true;
        h.values = &list;
        h.diagram = &d;
        EXPECT_TRUE(h.plot());
        d.finish(true, false, 1.0);
    }
    const std::vector<column> c = decoded_columns(file);
    ASSERT_EQ(c.size(), 4u);
    const double s = 999.9, step = s / 4, k = 0.5 * s / 3;
    const double counts[] = {1, 3, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c[i].x1, i * step, 1e-9);
        EXPECT_NEAR(c[i].x2, (i + 1) * step, 1e-9);
        EXPECT_NEAR(c[i].height, counts[i] * k, 1e-9);
    }
}

TEST_F(histogram_fixture, EqualValuesWithAutomaticBinsAreRefused)
{
    // The automatic width is a tenth of a standard deviation of 0.
    settings_store->write_string("HISTOGRAM", "LINEAR_AUTO_BINS", "1");
    expect_messages = true;
    const plot_contents p = read_plot(plot({5, 5, 5, 5}, false));
    EXPECT_TRUE(p.drawings().empty());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].second, "The bin width must be greater than 0.");
}

// The plots the commands show, in order.
struct shown_plots {
    std::vector<std::string> files;
    shown_plots()
    {
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            files.push_back(file);
        };
    }
};

// HISTOGRAM as its branch runs it: the options read from the settings.
void draw_histogram_command(const datasheet_cells& cells)
{
    const histogram_command_options o = read_histogram_command_options();
    (void)make_histogram(cells, o.column, o.histogram, program_run_context());
}

TEST_F(histogram_fixture, TheHistogramCommandDrawsItsColumnAsHist)
{
    diagrams_test::sheet grid{{{"Gold", "Silver"}, {"1", "x"}, {"2", ""}, {"2", "y"}, {"3", ""}, {"9", ""}}};
    settings_store->write_integer("HISTOGRAM", "INPUT_COLUMN", 1);
    shown_plots shown;
    draw_histogram_command(grid.cells());
    ASSERT_EQ(shown.files.size(), 1u);
    EXPECT_NE(std::filesystem::path(shown.files[0]).filename().string().rfind("Hist", 0), std::string::npos);
    const std::vector<column> c = decoded_columns(shown.files[0]);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_DOUBLE_EQ(c[1].height, 6);

    // A column without a number: its error screen and no plot.
    expect_messages = true;
    settings_store->write_integer("HISTOGRAM", "INPUT_COLUMN", 2);
    draw_histogram_command(grid.cells());
    EXPECT_EQ(shown.files.size(), 1u);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_NE(messages->messages[0].second.find("No Numbers In The Column"), std::string::npos);
}

TEST_F(histogram_fixture, MultihistPlacesCellsInRowsGoingDown)
{
    // Five columns, two per row, cells 10 wide and 8 high; column 4 has
    // no number and keeps an empty frame.
    diagrams_test::sheet grid{{{"A", "B", "C", "D", "E"}}};
    for (int r = 0; r < 6; ++r)
        grid.rows.push_back({std::to_string(r), std::to_string(r * r), std::to_string(10 - r), "-",
                             std::to_string(r % 3)});
    settings_store->write_integer("MULTIHIST", "STARTING_COLUMN", 1);
    settings_store->write_integer("MULTIHIST", "ENDING_COLUMN", 5);
    settings_store->write_integer("MULTIHIST", "DIAGRAMS_PER_ROW", 2);
    settings_store->write_float("MULTIHIST", "DIAGRAM_WIDTH", 10);
    settings_store->write_float("MULTIHIST", "DIAGRAM_HEIGHT", 8);
    settings_store->write_string("HISTOGRAM", "LINEAR_BIN_WIDTH", "1");
    expect_messages = true;
    shown_plots shown;
    (void)make_multihistogram(grid.cells(), read_multihist_options(), program_run_context());
    ASSERT_EQ(shown.files.size(), 1u);
    EXPECT_NE(std::filesystem::path(shown.files[0]).filename().string().rfind("MHST", 0), std::string::npos);
    ASSERT_EQ(messages->messages.size(), 1u);  // column 4's error screen

    const plot_contents p = read_plot(shown.files[0]);
    struct cell { double x0, y0, x1, y1; };
    const cell cells[] = {{0, -8, 10, 0}, {10, -8, 20, 0}, {0, -16, 10, -8}, {10, -16, 20, -8}, {0, -24, 10, -16}};
    // The frames come first in each cell, in column order.
    std::vector<plot_rectangle_payload> frames;
    for (const record& r : of_type(p, plot_rectangle_type)) {
        const auto f = r.as<plot_rectangle_payload>();
        for (const cell& c : cells)
            if (std::fabs(f.x_min - c.x0) < 1e-9 && std::fabs(f.y_min - c.y0) < 1e-9 &&
                std::fabs(f.x_max - c.x1) < 1e-9 && std::fabs(f.y_max - c.y1) < 1e-9)
                frames.push_back(f);
    }
    // Each frame is written once; a cell with a histogram also holds the
    // histogram's border, scaled onto the frame.
    EXPECT_EQ(frames.size(), 9u);
    // Every column polygon lies inside one of the cells that hold a
    // histogram, and each of those cells holds some.
    int in_cell[5] = {};
    for (const record& r : of_type(p, plot_polyfill_type)) {
        cell b{1e300, 1e300, -1e300, -1e300};
        for (const xy_point& q : r.points()) {
            b.x0 = std::min(b.x0, q.x);
            b.y0 = std::min(b.y0, q.y);
            b.x1 = std::max(b.x1, q.x);
            b.y1 = std::max(b.y1, q.y);
        }
        for (int k = 0; k < 5; ++k)
            if (b.x0 >= cells[k].x0 - 1e-9 && b.x1 <= cells[k].x1 + 1e-9 && b.y0 >= cells[k].y0 - 1e-9 &&
                b.y1 <= cells[k].y1 + 1e-9) {
                ++in_cell[k];
                break;
            }
    }
    EXPECT_EQ(in_cell[3], 0);
    for (int k : {0, 1, 2, 4}) EXPECT_GT(in_cell[k], 0) << k;
    int fills = 0;
    for (int k = 0; k < 5; ++k) fills += in_cell[k];
    EXPECT_EQ(fills, static_cast<int>(of_type(p, plot_polyfill_type).size()));
    // The titles are the column titles.
    const std::vector<std::string> t = texts(p);
    for (const char* title : {"A", "B", "C", "E"}) EXPECT_NE(std::find(t.begin(), t.end(), title), t.end()) << title;
    // The cell plots were temporary files, gone now.
    for (const std::string& f : temp_files_made())
        if (f.find("para") != std::string::npos) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST_F(histogram_fixture, TheRangeFormRefusesConfirmsOrResets)
{
    using R = hist_range_form_state::ok_result;
    struct row {
        const char* what;
        std::string minimum, maximum;
        dialog_result answer;
        R result;
        bool asked;
        double taken_min, taken_max;
    };
    const row rows[] = {
        {"minimum not below maximum", "5", "5", dialog_result::yes, R::refused, false, 1, 9},
        {"wider than the data", "0", "12", dialog_result::yes, R::accepted, false, 0, 12},
        {"the data range itself", "1", "9", dialog_result::no, R::accepted, false, 1, 9},
        {"narrower, Yes", "2", "9", dialog_result::yes, R::accepted, true, 2, 9},
        {"narrower, No", "0", "8.5", dialog_result::no, R::reset, true, 1, 9},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        message_scope scope;
        scope.answer = r.answer;
        hist_range_form_state form(1, 9);
        EXPECT_EQ(form.minimum_text, "1");
        EXPECT_EQ(form.maximum_text, "9");
        form.minimum_text = r.minimum;
        form.maximum_text = r.maximum;
        EXPECT_EQ(form.ok_click(), r.result);
        EXPECT_TRUE(scope.messages.empty() || r.asked);
        ASSERT_EQ(scope.questions.size(), r.asked ? 1u : 0u);
        if (r.asked)
            EXPECT_EQ(scope.questions[0].text,
                      "Your range settings are smaller than the data set. Do you want to continue?");
        EXPECT_EQ(form.minimum, r.taken_min);
        EXPECT_EQ(form.maximum, r.taken_max);
        if (r.result == R::reset) {
            EXPECT_EQ(form.minimum_text, "1.0");
            EXPECT_EQ(form.maximum_text, "9.0");
        }
    }
}

} // namespace
