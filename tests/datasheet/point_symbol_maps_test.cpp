// The point-symbol maps, read back from their plot files: sector radii
// and bearings of the burst and pie maps worked out by hand from the
// data extent, the bars, the spider polygon and axes, the arrows that
// are left out, the strike-and-dip circle, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "datasheet/point_symbol_maps.h"
#include "plotfile/plot_format.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/plotfile/plotfile_test_support.h"

namespace {

using plotfile_test::record;

double bearing_of(double x0, double y0, const xy_point& p)
{
    double b = std::atan2(p.x - x0, p.y - y0) * 180 / M_PI;
    if (b < -1e-9) b += 360;
    return b;
}

// A sector polyfill measured from its centre: the radius of its first
// point (on the outer arc), the smallest and largest radius, and the
// bearings its outer arc runs between.
struct sector_shape {
    double first_radius, r_min, r_max, from, to;
    int32_t colour;
};

sector_shape measure(const record& r, double x0, double y0)
{
    const std::vector<xy_point> p = r.points();
    sector_shape s{0, 1e300, -1e300, 0, 0, r.as<plot_polyfill_payload>().BackgroundColour};
    s.first_radius = std::hypot(p[0].x - x0, p[0].y - y0);
    s.from = bearing_of(x0, y0, p[0]);
    s.to = s.from;
    for (const xy_point& q : p) {
        const double d = std::hypot(q.x - x0, q.y - y0);
        s.r_min = std::min(s.r_min, d);
        s.r_max = std::max(s.r_max, d);
        if (std::fabs(d - s.first_radius) < 1e-6) {
            double b = bearing_of(x0, y0, q);
            if (b < s.from - 1e-6) b += 360;
            s.to = std::max(s.to, b);
        }
    }
    return s;
}

struct PointSymbolMaps : sheet_fixture {
    message_scope messages;
    collecting_run_context context;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
        settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
        settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", false);
    }
    void set(const std::string& s, const std::string& key, const std::string& value)
    {
        settings_store->write_string(s, key, value);
    }
    // The slot keys of a map: slots 1..9 on columns 3..11, those listed plotted.
    void plot_slots(const std::string& s, const std::vector<int>& plotted)
    {
        for (int i = 1; i <= 9; ++i) {
            const std::string c = "C" + std::to_string(i);
            set(s, c + "_COLUMN", std::to_string(i + 2));
            set(s, "PLOT_" + c, std::find(plotted.begin(), plotted.end(), i) != plotted.end() ? "1" : "0");
            set(s, c + "_COLOR", std::to_string(100 + i));
            set(s, c + "_SCALER", "1");
            set(s, c + "_EXPLODE", "0");
            set(s, c + "_MAX", "10");
        }
        set(s, "X_COLUMN", "1");
        set(s, "Y_COLUMN", "2");
        set(s, "LABEL_FONT", "Arial/3/0/90");
    }
    // Rows of X, Y and the slot values (columns 3 and up), titles A, B, ...
    static datasheet_grid sheet(const std::vector<std::vector<std::string>>& rows)
    {
        datasheet_grid g(12, static_cast<int>(rows.size()) + 1);
        for (int c = 3; c < 12; ++c) g.SetCell(c, 0, std::string(1, static_cast<char>('A' + c - 3)));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        return g;
    }
    static std::vector<record> of(const std::string& file, uint16_t type)
    {
        std::vector<record> out;
        for (const record& r : plotfile_test::read_plot(file).records)
            if (r.type == type) out.push_back(r);
        return out;
    }
};

TEST_F(PointSymbolMaps, BurstSectorsScaleBetweenTheSlotMinimumAndMaximum)
{
    // Extent (0, 0) to (30, 40): diagonal 50, so 1 % is 0.5.
    plot_slots("BURSTMAP", {1, 2, 3, 4, 5});
    set("BURSTMAP", "AUTOSCALE", "1");
    set("BURSTMAP", "INNER_RADIUS", "10");  // 5
    set("BURSTMAP", "MAX_RADIUS", "20");    // 10
    set("BURSTMAP", "LABEL_OFFSET", "4");   // 2
    set("BURSTMAP", "PLOT_LABELS", "1");
    set("BURSTMAP", "SYMBOL_INDEX", "0");
    const datasheet_grid g = sheet({{"0", "0", "1", "1", "1", "1", "1"}, {"x", "5"}, {"30", "40", "2", "3", "4", "5", "6"}});
    const std::string file = run_burstmap(read_burstmap_options(), g, context).file;
    ASSERT_FALSE(file.empty());
    const std::vector<record> sectors = of(file, plot_polyfill_type);
    ASSERT_EQ(sectors.size(), 10u);
    for (int k = 0; k < 5; ++k) {
        // Values at the slot minimum: no spoke beyond the inner radius.
        const sector_shape low = measure(sectors[k], 0, 0);
        EXPECT_NEAR(low.r_max, 5, 1e-9);
        EXPECT_NEAR(low.from, 72 * k, 1e-6) << k;
        EXPECT_NEAR(low.to, 72 * (k + 1), 1e-6) << k;
        const sector_shape high = measure(sectors[5 + k], 30, 40);
        EXPECT_NEAR(high.r_max, 15, 1e-9);
        EXPECT_NEAR(high.r_min, 5, 1e-9);
        EXPECT_NEAR(high.from, 72 * k, 1e-6) << k;
        EXPECT_EQ(high.colour, 101 + k);
    }
    // Labels only for the spokes that reach out: the second row's five.
    const std::vector<record> texts = of(file, plot_text_type);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].as<plot_text_payload>().Text, "A");
    EXPECT_EQ(texts[4].as<plot_text_payload>().Text, "E");
}

TEST_F(PointSymbolMaps, TheBurstKeySitsBeyondThePlotsCorner)
{
    plot_slots("BURSTMAP", {1, 2, 3});
    set("BURSTMAP", "AUTOSCALE", "1");
    set("BURSTMAP", "INNER_RADIUS", "10");  // 5
    set("BURSTMAP", "MAX_RADIUS", "20");    // 10
    set("BURSTMAP", "LABEL_OFFSET", "4");   // 2
    set("BURSTMAP", "PLOT_LABELS", "0");
    set("BURSTMAP", "SYMBOL_INDEX", "1");
    set("BURSTMAP", "INDEX_X_OFFSET", "10");
    set("BURSTMAP", "INDEX_Y_OFFSET", "-10");
    // Slot 3 holds no number in any row: its key sector is drawn all the same.
    const datasheet_grid g = sheet({{"0", "0", "1", "1"}, {"30", "40", "2", "4"}});
    const std::string file = run_burstmap(read_burstmap_options(), g, context).file;
    const std::vector<record> sectors = of(file, plot_polyfill_type);
    ASSERT_EQ(sectors.size(), 4u + 3u);
    // Two sectors a row, from bearing 0 to 240: the map reaches from
    // (5 sin 240, -5) on the first row's arcs of radius 5 to (45, 55) on
    // the second's of radius 15. The key's centre lies 10 % of that box's
    // diagonal right of and below its top right corner.
    const double d = 0.1 * std::hypot(45 - 5 * std::sin(240 * M_PI / 180), 60);
    for (int k = 0; k < 3; ++k) {
        const sector_shape key = measure(sectors[4 + k], 45 + d, 55 - d);
        EXPECT_NEAR(key.r_min, 5, 1e-9) << k;
        EXPECT_NEAR(key.r_max, 15, 1e-9) << k;
        EXPECT_NEAR(key.from, 120 * k, 1e-6) << k;
    }
    const std::vector<record> texts = of(file, plot_text_type);
    ASSERT_EQ(texts.size(), 3u) << "the key's titles only";
    EXPECT_EQ(texts[2].as<plot_text_payload>().Text, "C");
}

TEST_F(PointSymbolMaps, BurstWithoutAutoscaleTakesSignedSpokesAndTicksEndOnOneCircle)
{
    plot_slots("BURSTMAP", {2, 4});
    set("BURSTMAP", "AUTOSCALE", "0");
    set("BURSTMAP", "INNER_RADIUS", "10");  // 5
    set("BURSTMAP", "MAX_RADIUS", "20");
    set("BURSTMAP", "LABEL_OFFSET", "4");   // 2
    set("BURSTMAP", "PLOT_LABELS", "1");
    set("BURSTMAP", "SYMBOL_INDEX", "0");
    // Row 1 only sets the extent (its slots are empty).
    const datasheet_grid g = sheet({{"0", "0"}, {"30", "40", "", "3", "", "-4"}});
    const std::string file = run_burstmap(read_burstmap_options(), g, context).file;
    const std::vector<record> sectors = of(file, plot_polyfill_type);
    ASSERT_EQ(sectors.size(), 2u);
    const sector_shape a = measure(sectors[0], 30, 40), b = measure(sectors[1], 30, 40);
    EXPECT_NEAR(a.first_radius, 8, 1e-9);  // 5 + 3
    EXPECT_NEAR(a.from, 0, 1e-6);
    EXPECT_NEAR(a.to, 180, 1e-6);
    EXPECT_NEAR(b.first_radius, 1, 1e-9);  // 5 - 4: below the inner radius
    EXPECT_NEAR(b.from, 180, 1e-6);
    // The spoke limit is 5 + |-4| = 9: both ticks end at 5 + 9 + 2.
    const std::vector<record> ticks = of(file, plot_line_type);
    ASSERT_EQ(ticks.size(), 2u);
    for (const record& r : ticks) {
        const plot_line_payload l = r.as<plot_line_payload>();
        EXPECT_NEAR(std::hypot(l.x2 - 30, l.y2 - 40), 16, 1e-9);
    }
}

TEST_F(PointSymbolMaps, PieSpansFollowTheValuesAndAnExplodedSectorMoves)
{
    plot_slots("PIEMAP", {1, 2, 3});
    set("PIEMAP", "C2_EXPLODE", "1");
    set("PIEMAP", "INNER_RADIUS", "0");
    set("PIEMAP", "OUTER_RADIUS", "20");  // 10
    set("PIEMAP", "PLOT_LABELS", "0");
    set("PIEMAP", "LABEL_OFFSET", "0");
    const datasheet_grid g = sheet({{"0", "0", "0", "0", "0"}, {"30", "40", "1", "1", "2"}});
    const std::string file = run_piemap(read_piemap_options(), g, context).file;
    const std::vector<record> sectors = of(file, plot_polyfill_type);
    ASSERT_EQ(sectors.size(), 3u) << "a row of zeros draws nothing";
    const sector_shape first = measure(sectors[0], 30, 40), third = measure(sectors[2], 30, 40);
    EXPECT_NEAR(first.from, 0, 1e-6);
    EXPECT_NEAR(first.to, 90, 1e-6);
    EXPECT_NEAR(first.r_max, 10, 1e-9);
    EXPECT_NEAR(third.from, 180, 1e-6);
    EXPECT_NEAR(third.to, 360, 1e-6);
    // The second moves by half the outer radius along bearing 135.
    const double cx = 30 + 5 * std::sin(135 * M_PI / 180), cy = 40 + 5 * std::cos(135 * M_PI / 180);
    const sector_shape second = measure(sectors[1], cx, cy);
    EXPECT_NEAR(second.first_radius, 10, 1e-9);
    EXPECT_NEAR(second.from, 90, 1e-6);
    EXPECT_NEAR(second.to, 180, 1e-6);
}

TEST_F(PointSymbolMaps, BarsCloseUpOverMissingValues)
{
    plot_slots("BARCHART_MAP", {1, 3});
    set("BARCHART_MAP", "WIDTH", "10");  // 5 of the diagonal 50: bars 2.5 wide
    set("BARCHART_MAP", "PLOT_LABELS", "1");
    set("BARCHART_MAP", "LABEL_SIZE", "2");  // 1
    set("BARCHART_MAP", "C3_SCALER", "2");
    const datasheet_grid g = sheet({{"0", "0"}, {"30", "40", "", "", "-3"}});
    const std::string file = run_barmap(read_barmap_options(), g, context).file;
    const std::vector<record> bars = of(file, plot_polyfill_type);
    ASSERT_EQ(bars.size(), 1u);
    const std::vector<xy_point> p = bars[0].points();
    ASSERT_EQ(p.size(), 4u);
    // At the left place, downward for a negative height of -3 x 2.
    const double expected[4][2] = {{27.5, 40}, {27.5, 34}, {30, 34}, {30, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i].x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(p[i].y, expected[i][1], 1e-9) << i;
    }
    EXPECT_EQ(bars[0].as<plot_polyfill_payload>().BackgroundColour, 103);
    const std::vector<record> texts = of(file, plot_text_type);
    ASSERT_EQ(texts.size(), 1u);
    const plot_text_payload t = texts[0].as<plot_text_payload>();
    EXPECT_EQ(t.Text, "C");
    EXPECT_NEAR(t.x, 28.75, 1e-9);
    EXPECT_NEAR(t.y, 39.5, 1e-9);
    EXPECT_EQ(t.Angle, 180);
}

TEST_F(PointSymbolMaps, SpiderVerticesSkipMissingValuesButAxesDoNot)
{
    plot_slots("SPIDERMAP", {1, 2, 3});
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"AUTOSCALE", "0"}, {"MAX_RADIUS", "20"}, {"PLOT_LABELS", "0"}, {"LABEL_OFFSET", "0"},
             {"SYMBOL_INDEX", "0"}, {"FILL_POLYGONS", "1"}, {"POLYFILL_COLOR", "255"}, {"PLOT_PERIMETER", "1"},
             {"PERIMETER_LTYPE", "SOLID/1/0"}, {"PERIMETER_CIRCLE", "1"}, {"CIRCLE_LTYPE", "SOLID/1/0"},
             {"FILL_CIRCLE", "0"}, {"CIRCLE_FILL_COLOR", "0"}, {"PLOT_AXES", "1"}, {"AXIS_LTYPE", "DOT/1/0"}})
        set("SPIDERMAP", k, v);
    const datasheet_grid g = sheet({{"0", "0"}, {"30", "40", "5", "", "10"}});
    const std::string file = run_spidermap(read_spidermap_options(), g, context).file;
    // Row 1 has no values: its circle and axes but no polygon.
    const std::vector<record> polygons = of(file, plot_polyfill_type);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<xy_point> p = polygons[0].points();
    ASSERT_EQ(p.size(), 2u);
    // Radius 10 (20 % of 50): 5 / 10 of it at bearing 0, all of it at 120.
    EXPECT_NEAR(p[0].x, 30, 1e-9);
    EXPECT_NEAR(p[0].y, 45, 1e-9);
    EXPECT_NEAR(bearing_of(30, 40, p[1]), 120, 1e-6);
    EXPECT_NEAR(std::hypot(p[1].x - 30, p[1].y - 40), 10, 1e-9);
    const std::vector<record> axes = of(file, plot_line_type);
    ASSERT_EQ(axes.size(), 6u);
    const double bearings[3] = {0, 120, 240};
    for (int i = 0; i < 3; ++i) {
        const plot_line_payload l = axes[3 + i].as<plot_line_payload>();
        EXPECT_NEAR(bearing_of(30, 40, {l.x2, l.y2}), bearings[i], 1e-6);
        EXPECT_NEAR(std::hypot(l.x2 - 30, l.y2 - 40), 10, 1e-9);
    }
    EXPECT_EQ(of(file, plot_circle_type).size(), 2u);
}

TEST_F(PointSymbolMaps, ArrowsTooShortOrOfNoLengthAreLeftOut)
{
    const std::string s = "ARROW_MAP";
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"X1_COLUMN", "1"}, {"Y1_COLUMN", "2"}, {"X2_COLUMN", "3"}, {"Y2_COLUMN", "4"}, {"STYLE_COLUMN", "5"},
             {"HEAD_SIZE", "10"}, {"OVERRIDE_COLORS", "0"}, {"LINE_STYLE", "SOLID/1/0"}, {"OMIT_SHORT_ARROWS", "1"},
             {"MINIMUM_LENGTH", "2"}, {"FILL_HEADS", "1"}})
        set(s, k, v);
    const datasheet_grid g = sheet({{"0", "0", "10", "0", "DASH/3/255"},
                                    {"0", "5", "1", "5", "SOLID/1/0"},
                                    {"4", "4", "4", "4", "SOLID/1/0"},
                                    {"0", "x", "9", "9", "SOLID/1/0"}});
    const std::string file = run_arrow_map(read_arrow_map_options(), g, context).file;
    const std::vector<record> lines = of(file, plot_line_type);
    ASSERT_EQ(lines.size(), 1u);
    const plot_line_payload l = lines[0].as<plot_line_payload>();
    // The head is 10 % of the X range 10: the shaft ends 1 before the tip.
    EXPECT_NEAR(l.x2, 9, 1e-9);
    EXPECT_EQ(l.LineType.style, 1);
    EXPECT_EQ(l.LineType.colour, 255);
    ASSERT_EQ(of(file, plot_polyfill_type).size(), 1u);
}

TEST_F(PointSymbolMaps, StrikeAndDipSymbolsScaleByTheXRange)
{
    const std::string s = "SD_MAP";
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"STRIKE_COLUMN", "3"}, {"DIP_COLUMN", "4"}, {"X_COLUMN", "1"}, {"Y_COLUMN", "2"}, {"COLOR_COLUMN", "5"},
             {"SYMBOL_SIZE", "5"}, {"LABEL_SIZE", "2"}, {"OVERRIDE_COLORS", "0"}, {"SYMBOL_COLOR", "0"},
             {"LINE_THICKNESS", "2"}})
        set(s, k, v);
    // X of the drawn rows from 0 to 200: the symbol is 10, so a horizontal
    // bed's circle has the radius 5. A row without a strike or with a dip
    // that does not read is not drawn and widens nothing.
    const datasheet_grid g = sheet({{"0", "0", "N45E", "0", "255"},
                                    {"200", "0", "S10W", "30"},
                                    {"900", "0", "", "30"},
                                    {"-900", "50", "90", "x"}});
    std::string file = run_sd_map(read_sd_map_options(), g, context).file;
    std::vector<record> circles = of(file, plot_circle_type);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].as<plot_circle_payload>().Radius, 5, 1e-9);
    EXPECT_EQ(of(file, plot_text_type).size(), 1u) << "the inclined bed's dip label";
    const datasheet_grid flat = sheet({{"10", "0", "45", "0"}, {"10", "90", "45", "0"}});
    file = run_sd_map(read_sd_map_options(), flat, context).file;
    circles = of(file, plot_circle_type);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].as<plot_circle_payload>().Radius, 0) << "spread in Y only gives size 0";
}

// A map without a plotted slot, or a spider map that would divide by a
// zero maximum, is refused: told as an error, failed, and no plot file.
TEST_F(PointSymbolMaps, MapsWithoutPlottedSlotsOrWithAZeroMaximumAreRefused)
{
    const datasheet_grid g = sheet({{"0", "0", "1"}, {"30", "40", "2"}});
    for (const char* map : {"BARCHART_MAP", "BURSTMAP", "SPIDERMAP"}) plot_slots(map, {});
    const std::string none = "Select at least one column to plot.";
    const auto refused = [&](const symbol_map_outcome& outcome, const std::string& told) {
        EXPECT_TRUE(outcome.failure.failed());
        EXPECT_EQ(outcome.file, "");
        EXPECT_EQ(context.texts(report_severity::error), std::vector<std::string>{told});
        context.reports.clear();
    };
    refused(run_barmap(read_barmap_options(), g, context), none);
    refused(run_burstmap(read_burstmap_options(), g, context), none);
    refused(run_spidermap(read_spidermap_options(), g, context), none);
    plot_slots("SPIDERMAP", {1});
    set("SPIDERMAP", "AUTOSCALE", "0");
    set("SPIDERMAP", "C1_MAX", "0");
    refused(run_spidermap(read_spidermap_options(), g, context),
            "The maximum of column 1 must not be 0: the values are divided by it.");
    // The refusals reach the user through the context only (the fixture's
    // store lacks keys, whose messages are boxes of their own).
    for (const std::string& t : messages.texts()) {
        EXPECT_EQ(t.find("Select at least"), std::string::npos) << t;
        EXPECT_EQ(t.find("must not be 0"), std::string::npos) << t;
    }
}

} // namespace
