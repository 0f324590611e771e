// The three-point problem over datasheet rows and the contour map of one
// triangle, read back from the plot file it writes.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagrams/three_point.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

using diagrams_test::of_type;
using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;

// The solver's output cells land in a map instead of a sheet, so a test can also see which cells
// were not written. The map is not cleared between calls of solve: a second call adds its cells to
// those of the first and overwrites where the columns agree.
struct three_point_rows : diagrams_test::diagrams_fixture {
    // The cells written, by (column, row).
    std::map<std::pair<int, int>, std::string> written;
    // The count comes straight from compute and stands for the rows solved. The lambda files each
    // cell under column, then row, the same key order that at looks up.
    int solve(const diagrams_test::sheet& s, const three_point_options& o = {})
    {
        threepoint_object solver;
        return solver.compute(s.cells(), o, [this](int c, int r, const std::string& t) { written[{c, r}] = t; });
    }
    std::string at(int column, int row) const
    {
        const auto it = written.find({column, row});
        return it == written.end() ? "<none>" : it->second;
    }
};

// Nine cells of a row from three points.
std::vector<std::string> row_of(std::initializer_list<const char*> cells) { return {cells.begin(), cells.end()}; }

// The sheet is solved twice into the same map, first with the dip direction in the default columns
// 10 and 11, then with the strike in columns 12 and 13, so that one loop can compare both results
// of a row.
TEST_F(three_point_rows, DirectionAndDipAgainstHandWorkedPlanes)
{
    // z = -x - y falls fastest towards (1, 1): dip direction 45, dip
    // atan(sqrt 2) = 54.7356, right-hand strike 315. z = -x dips 45 east.
    // Points in a line (plan and height) give no normal: dip 0 and the
    // direction 90 (dip direction) or 0 (strike).
    struct plane_case {
        // The order is x1, y1, z1, x2, y2, z2, x3, y3, z3, which matches the default columns 1 to
        // 9. In the second case z is 0 at the origin, -10 at (10, 0) and 0 at (0, 10), so it falls
        // only eastward: the dip is atan(10 / 10) = 45 towards 90.
        std::vector<std::string> cells;
        const char* dip;
        const char* dip_direction;
        const char* strike;
    } cases[] = {
        {row_of({"0", "0", "0", "1", "0", "-1", "0", "1", "-1"}), "54.7", "45.0", "315.0"},
        {row_of({"0", "0", "0", "10", "0", "-10", "0", "10", "0"}), "45.0", "90.0", "0.0"},
        {row_of({"0", "0", "0", "1", "1", "1", "2", "2", "2"}), "0.0", "90.0", "0.0"},
        // Hemisphere letters: 10W is -10, so the plane is the first one
        // mirrored east-west (dip direction 315).
        {row_of({"0", "0", "0", "1W", "0", "-1", "0", "1N", "-1"}), "54.7", "315.0", "225.0"},
    };
    diagrams_test::sheet s;
    // Row 0 is left empty, so that case i stands in sheet row i + 1. The comparison loop below
    // counts on this shift.
    s.rows.push_back({});
    for (const plane_case& c : cases) s.rows.push_back(c.cells);
    // The row whose points lie in a line counts as solved too: it gets the fallback figures and is
    // not skipped.
    EXPECT_EQ(solve(s), 4);
    three_point_options strike;
    // With the flag off the direction column receives the strike, which is the dip direction less
    // 90 brought into the range from 0 to 360: 45 - 90 = -45 becomes 315, 315 - 90 is 225 and 90 -
    // 90 stays 0.
    strike.dip_direction = false;
    strike.strike_column = 12;
    strike.dip_column = 13;
    solve(s, strike);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(at(10, row), cases[i].dip_direction);
        EXPECT_EQ(at(11, row), cases[i].dip);
        EXPECT_EQ(at(12, row), cases[i].strike);
        EXPECT_EQ(at(13, row), cases[i].dip);
    }
}

TEST_F(three_point_rows, RowsWithAMissingOrNonNumericCellAreLeftAlone)
{
    diagrams_test::sheet s;
    // The first data row has an empty z3 and the second a letter for y2. The good row comes last,
    // which shows that a row left alone does not end the run.
    s.rows = {{},
              row_of({"0", "0", "0", "1", "0", "-1", "0", "1", ""}),
              row_of({"0", "0", "0", "1", "x", "-1", "0", "1", "-1"}),
              row_of({"0", "0", "0", "1", "0", "-1", "0", "1", "-1"})};
    EXPECT_EQ(solve(s), 1);
    // The two cells are the direction and the dip of the good row. The size shows that the other
    // rows got nothing at all, not even an empty text.
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(at(10, 3), "45.0");
}

TEST_F(three_point_rows, MissingOptionsTakeTheirDefaultsWithoutAMessage)
{
    // A new store holds no keys, so each option read from it has to come from its default.
    settings_store = std::make_unique<ini_store>();
    const three_point_options o = three_point_options::from_settings();
    EXPECT_EQ(o.x1, 1);
    EXPECT_EQ(o.z3, 9);
    EXPECT_EQ(o.strike_column, 10);
    EXPECT_EQ(o.dip_column, 11);
    EXPECT_TRUE(o.dip_direction);
    // Stored values take over key by key, and the text "0" turns the flag off.
    settings_store->write_string("3POINT", "STRIKE_COLUMN", "20");
    settings_store->write_string("3POINT", "DIP_DIRECTION", "0");
    const three_point_options set = three_point_options::from_settings();
    EXPECT_EQ(set.strike_column, 20);
    EXPECT_FALSE(set.dip_direction);
    EXPECT_TRUE(messages->messages.empty());
}

// No fixture restores anything here, so the test puts the separators back itself. The checks are
// EXPECT and not ASSERT because a failing ASSERT would return before the restoring line, and later
// tests would run with these separators.
TEST(ThreePointText, OneDecimalWithAPointAndNoGrouping)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({",", "."});
    EXPECT_EQ(one_decimal_text(12345.64), "12345.6");
    // The rounding takes the number as it stands: 359.96 goes up to 360.0 and is not wrapped round
    // to 0.0.
    EXPECT_EQ(one_decimal_text(359.96), "360.0");
    // Once the value rounds to zero its sign has to go as well, or the text would read "-0.0".
    EXPECT_EQ(one_decimal_text(-0.01), "0.0");
    set_locale_separators(saved);
}

// The quotient is rounded up and multiplied back: 101 / 25 = 4.04 goes to 5 and gives 125, while
// -30 / 25 = -1.2 goes to -1 and gives -25. Rounding away from zero would give -50, which lies
// below the point. An exact multiple such as 100 is its own level.
TEST(ThreePointLevels, FirstLevelIsTheSmallestMultipleAtOrAbove)
{
    const struct {
        double z, interval, expected;
    } cases[] = {{100, 25, 100}, {101, 25, 125}, {-10, 25, 0}, {-30, 25, -25}, {3, 10, 10}, {0, 7, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(first_level_at_or_above(c.z, c.interval), c.expected) << c.z;
}

// Draws one triangle into a plot file and hands back the path, so that the tests judge the records
// in the file. A test takes the options, changes single fields where it needs to, calls draw and
// reads the file.
struct three_point_map : diagrams_test::diagrams_fixture {
    // Plain contours, labelled contours, symbols and elevations each get a colour of their own, by
    // which the tests tell the records apart. With the intervals 25 and 50 every second level is
    // labelled. Symbols, elevations and statistics are not switched on here; a test that wants
    // them sets the flag.
    three_point_contour_options options(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                        double y3, double z3)
    {
        three_point_contour_options o;
        o.x1 = x1, o.y1 = y1, o.z1 = z1, o.x2 = x2, o.y2 = y2, o.z2 = z2, o.x3 = x3, o.y3 = y3, o.z3 = z3;
        o.contour_interval = 25;
        o.label_interval = 50;
        o.contour_style.colour = 255;
        o.labeled_contour_style.colour = 65280;
        o.labeled_contour_style.width = 2;
        o.contour_label_size = 3;
        o.symbol_number = 5;
        o.symbol_colour = 16711680;
        o.symbol_size = 2;
        o.elevation_colour = 128;
        o.elevation_size = 4;
        return o;
    }
    // The file name is the same on each call, so a test has to read one plot before it draws the
    // next. The argument expect is the return value wanted from the drawing, and the path comes
    // back either way.
    std::string draw(const three_point_contour_options& o, bool expect = true)
    {
        const std::string file = folder + "three.vs6";
        diagram_object d(1, file);
        collecting_run_context context;
        EXPECT_EQ(draw_three_point_contours(d, true, o, context), expect);
        // The plot is finished before the path is returned, because the callers read the file at
        // once.
        d.finish(true, false, 1.0);
        return file;
    }
    // The keys have to be in the store before read_statistics_legend_options runs, and under the
    // section name that is passed to it.
    void legend_settings()
    {
        const std::pair<const char*, const char*> keys[] = {
            {"LEGEND_WIDTH", "40"}, {"LEGEND_HEIGHT", "30"}, {"LEGEND_X_OFFSET", "5"}, {"LEGEND_Y_OFFSET", "0"},
            {"LEGEND_BORDER_LTYPE", "SOLID/1/0"}, {"LEGEND_PLOT_TITLE", "1"}, {"LEGEND_TITLE", "Plane"},
            {"LEGEND_TITLE_COLOR", "0"}, {"LEGEND_PLOT_HOR_DIVIDERS", "0"}, {"LEGEND_HOR_DIVIDER_LTYPE", "SOLID/1/0"},
            {"LEGEND_PLOT_VERT_DIVIDER", "0"}, {"LEGEND_VERT_DIVIDER_LTYPE", "SOLID/1/0"},
            {"LEFT_JUSTIFICATION", "0"}, {"LEFT_COLOR", "0"}, {"RIGHT_JUSTIFICATION", "2"}, {"RIGHT_COLOR", "0"},
            {"LEGEND_PLOT_BORDER", "1"}};
        for (const auto& [k, v] : keys) settings_store->write_string("3POINT_CONTOUR", k, v);
    }
};

TEST_F(three_point_map, LevelsSegmentsAndTheOneLabelledLevel)
{
    // z = 100 + 0.5 x + y over L (0, 0, 100), M (100, 0, 150), H (0, 100,
    // 200). Level 100 is the lowest point only and draws nothing; 125 runs
    // from (0, 25) on L-H to (50, 0) on L-M; 150 equals the middle point
    // and takes the L-M edge, ending at M; 175 ends on M-H at (50, 50).
    // The points are given out of order to exercise the sorting.
    const plot_contents p = read_plot(draw(options(0, 100, 200, 100, 0, 150, 0, 0, 100)));
    // Five multiples of 25 lie in the range from 100 to 200, but only three draw a line: 200, like
    // 100, meets the triangle in a single corner.
    const std::vector<record> lines = of_type(p, plot_line_type);
    ASSERT_EQ(lines.size(), 3u);
    // The first end of each segment lies on the low-high edge, here x = 0, and the second on an
    // edge through the middle point. The order of the ends matters because the label's angle is
    // taken from the first end to the second.
    const struct {
        double x1, y1, x2, y2;
        int colour;
    } expected[] = {{0, 25, 50, 0, 255}, {0, 50, 100, 0, 65280}, {0, 75, 50, 50, 255}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto l = lines[i].as<plot_line_payload>();
        EXPECT_NEAR(l.x1, expected[i].x1, 1e-9);
        EXPECT_NEAR(l.y1, expected[i].y1, 1e-9);
        EXPECT_NEAR(l.x2, expected[i].x2, 1e-9);
        EXPECT_NEAR(l.y2, expected[i].y2, 1e-9);
        EXPECT_EQ(l.LineType.colour, expected[i].colour);
    }
    const std::vector<record> texts = of_type(p, plot_text_type);
    ASSERT_EQ(texts.size(), 1u);
    const auto label = texts[0].as<plot_text_payload>();
    // The range 100 to 200 is labelled with one decimal.
    EXPECT_EQ(label.Text, "150" + current_locale_separators().decimal + "0");
    EXPECT_DOUBLE_EQ(label.x, 50);
    // The label sits at the middle of its segment: (0, 50) and (100, 0) give (50, 25). The
    // direction 100 east and 50 south is azimuth 116.57, which is below 180, so the label is not
    // turned.
    EXPECT_DOUBLE_EQ(label.y, 25);
    // Pa (0, 50) to Pb (100, 0): azimuth 90 + atan(0.5).
    EXPECT_NEAR(label.Angle, 90 + std::atan(0.5) * 180 / M_PI, 1e-9);
    EXPECT_DOUBLE_EQ(label.TextHeight, 3);  // plot units, not scaled
    EXPECT_TRUE(label.Opaque);
    EXPECT_EQ(label.Background, colour_white);
    EXPECT_EQ(label.HAlign, 1);
    EXPECT_EQ(label.VAlign, 1);
    // The triangle: one unfilled outline through L, M and H.
    const std::vector<record> fills = of_type(p, plot_polyfill_type);
    ASSERT_EQ(fills.size(), 1u);
    const auto outline = fills[0].as<plot_polyfill_payload>();
    EXPECT_FALSE(outline.FillBackground);
    EXPECT_TRUE(outline.Border);
    EXPECT_EQ(outline.LineType.colour, colour_black);
    EXPECT_EQ(outline.LineType.width, 1);
}

TEST_F(three_point_map, LabelsAboveSouthAreTurnedToReadUpright)
{
    // Pa (100, 50) on L-H, Pb = M (50, 0): the segment runs south-west
    // (azimuth 225) and its label is written at 45.
    const plot_contents p = read_plot(draw(options(100, 100, 100, 50, 0, 150, 100, 0, 200)));
    // Of the levels that draw a line only 150 is a multiple of 50, hence the single text. Its
    // azimuth is above 180, so 180 is taken off: 225 - 180 = 45.
    const std::vector<record> texts = of_type(p, plot_text_type);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].as<plot_text_payload>().Angle, 45, 1e-9);
}

TEST_F(three_point_map, LabelledLevelsMatchWithinTheRelativeTolerance)
{
    // Levels 0.1, 0.2, ... are sums of 0.1 and miss the multiples of 0.3
    // by a rounding error; a ten-thousandth of the level absorbs it.
    three_point_contour_options o = options(0, 0, 0, 10, 0, 0.5, 0, 10, 1);
    // In doubles 0.1 + 0.1 + 0.1 is 0.30000000000000004, so an exact comparison with 0.3 would
    // lose this label. The tolerance at 0.3 is 0.00003, far less than the step of 0.1, so a
    // neighbouring level cannot be taken for a labelled one.
    o.contour_interval = 0.1;
    o.label_interval = 0.3;
    const plot_contents p = read_plot(draw(o));
    std::vector<double> labelled;
    for (const record& r : of_type(p, plot_line_type)) {
        const auto l = r.as<plot_line_payload>();
        // The level meets the low-high edge at y = 10 z.
        if (l.LineType.colour == 65280) labelled.push_back(l.y1 / 10);
    }
    ASSERT_EQ(labelled.size(), 3u);
    const double expected[] = {0.3, 0.6, 0.9};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(labelled[i], expected[i], 1e-9);
    // The range ends at 0 and 1, which are corners and add no line. This holds for the top as
    // well, although ten sums of 0.1 come to slightly less than 1.
    EXPECT_EQ(of_type(p, plot_line_type).size(), 9u);  // 0.1 to 0.9
    EXPECT_EQ(of_type(p, plot_text_type).size(), 3u);
}

TEST_F(three_point_map, NoLevelInsideTheRangeDrawsOnlyTheTriangle)
{
    // The elevations run from 3 to 5, and the first multiple of 10 at or above 3 is 10, past the
    // top. The drawing still has to return true.
    three_point_contour_options o = options(0, 0, 3, 10, 0, 4, 0, 10, 5);
    o.contour_interval = 10;
    o.label_interval = 10;
    const plot_contents p = read_plot(draw(o));
    EXPECT_TRUE(of_type(p, plot_line_type).empty());
    EXPECT_TRUE(of_type(p, plot_text_type).empty());
    EXPECT_EQ(of_type(p, plot_polyfill_type).size(), 1u);
}

TEST_F(three_point_map, SymbolsAndElevationLabelsArePlacedByTheirCornerOfTheBox)
{
    // Sizes in per cent of the box diagonal.
    struct placement {
        // The label is expected at x + wx * w + sx * s and y + hy * h + sy * s, with w and h the
        // measured text size and s the symbol size. With -0.5, 0, -1, -0.5 it is shifted by half
        // its width in x, and by its full height plus half a symbol in y.
        double x, y, z;
        // The label's offset in units of w, h and s.
        double wx, sx, hy, sy;
    };
    // The offsets depend on which sides of the bounding box a point touches. Each case lists its
    // points by rising elevation, so the records can be compared with the table by index.
    const struct {
        const char* what;
        placement points[3];  // low, middle, high
    } cases[] = {
        {"right triangle",
         {{0, 0, 100, -0.5, 0, -1, -0.5},       // x minimum and y minimum
          {100, 0, 150, -0.5, 0, -1, -0.5},     // x maximum and y minimum
          {0, 100, 200, -0.5, 0, 0.5, 0}}},     // x minimum and y maximum
        {"east point",
         {{0, 0, 100, -0.5, 0, -1, -0.5},
          {100, 50, 150, 0, 0, 0.5, 0},         // x maximum only
          {0, 100, 200, -0.5, 0, 0.5, 0}}},
        {"inner point",
         {{0, 0, 100, -0.5, 0, -1, -0.5},
          {50, 50, 150, 0, 0.5, 0, 0.5},        // neither
          {100, 100, 200, -0.5, 0, 0, 0.5}}},   // x maximum and y maximum
        {"west point",
         {{50, 0, 100, -0.5, 0, -1, -0.5},      // y minimum only
          {0, 50, 150, -1, -0.5, -0.5, 0},      // x minimum only
          {100, 100, 200, -0.5, 0, 0, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        three_point_contour_options o = options(c.points[0].x, c.points[0].y, c.points[0].z, c.points[1].x,
                                                c.points[1].y, c.points[1].z, c.points[2].x, c.points[2].y,
                                                c.points[2].z);
        // No multiple of 1000 lies between 100 and 200, so there are no contour labels and the
        // texts in the file are the three elevations alone.
        o.contour_interval = o.label_interval = 1000;
        o.plot_symbols = o.plot_elevations = true;
        const std::string file = draw(o);
        double x_min = 1e9, x_max = -1e9, y_min = 1e9, y_max = -1e9;
        for (const placement& q : c.points) {
            x_min = std::min(x_min, q.x), x_max = std::max(x_max, q.x);
            y_min = std::min(y_min, q.y), y_max = std::max(y_max, q.y);
        }
        const double d = std::hypot(x_max - x_min, y_max - y_min);
        // Each case has a box of 100 by 100, so d is 141.42, the symbol size 2.83 and the text
        // height 5.66. The contour label size, by contrast, is used unscaled.
        const double s = 2 * 0.01 * d, height = 4 * 0.01 * d;
        const plot_contents p = read_plot(file);
        const std::vector<record> symbols = of_type(p, plot_symbol_type);
        const std::vector<record> texts = of_type(p, plot_text_type);
        ASSERT_EQ(symbols.size(), 3u);
        ASSERT_EQ(texts.size(), 3u);
        // The second diagram serves only to measure texts, as w and h depend on the text itself.
        // It has its own file name, so it stays clear of the plot under test.
        diagram_object measure(1, folder + "measure.vs6");
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const placement& q = c.points[i];
            const auto sym = symbols[i].as<plot_symbol_payload>();
            EXPECT_DOUBLE_EQ(sym.x, q.x);
            EXPECT_DOUBLE_EQ(sym.y, q.y);
            EXPECT_DOUBLE_EQ(sym.Width, s);
            EXPECT_EQ(sym.Index, 5);
            EXPECT_EQ(sym.Line.colour, 16711680);
            const auto t = texts[i].as<plot_text_payload>();
            double w = 0, h = 0;
            measure.text_size(t.Text, height, w, h);
            EXPECT_EQ(t.Text, std::to_string(static_cast<int>(q.z)) + current_locale_separators().decimal + "0");
            EXPECT_NEAR(t.x, q.x + q.wx * w + q.sx * s, 1e-9);
            EXPECT_NEAR(t.y, q.y + q.hy * h + q.sy * s, 1e-9);
            EXPECT_DOUBLE_EQ(t.TextHeight, height);
            EXPECT_EQ(t.Foreground, 128);
            EXPECT_FALSE(t.Opaque);
            EXPECT_EQ(t.HAlign, 0);
            EXPECT_EQ(t.VAlign, 2);
        }
    }
}

TEST_F(three_point_map, LegendRowsEqualTheHandWorkedPlane)
{
    // z = 100 + 0.5 x + y: the gradient (0.5, 1) gives dip atan(|g|) and
    // the dip direction down the gradient, 180 + atan(0.5); strike 90 less.
    legend_settings();
    // The gradient's length is 1.118, which gives a dip of 48.19. The dip direction is 206.57 and
    // the strike 116.57.
    three_point_contour_options o = options(0, 0, 100, 100, 0, 150, 0, 100, 200);
    o.plot_statistics = true;
    o.legend = read_statistics_legend_options("3POINT_CONTOUR");
    const QJsonObject plot = diagrams_test::decode_plot(draw(o));
    std::vector<std::pair<std::string, std::string>> rows;
    for (const QJsonValue& v : plot["records"].toArray()) {
        const QJsonObject r = v.toObject();
        // The legend's rows are stored in a text table record, whose blob is a list of pairs of
        // label and value. Records of other types are passed over.
        if (r["type"].toInt() != plot_text_table_type) continue;
        for (const QJsonValue& row : r["blob"].toArray()) {
            const QJsonArray pair = row.toArray();
            rows.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
    }
    const double dip = std::atan(std::hypot(0.5, 1.0)) * 180 / M_PI;
    const double direction = 180 + std::atan(0.5) * 180 / M_PI;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, "Strike:");
    EXPECT_EQ(rows[1].first, "Dip:");
    EXPECT_EQ(rows[2].first, "Dip Direction:");
    const double values[] = {direction - 90, dip, direction};
    for (size_t i = 0; i < 3; ++i) {
        std::string text = rows[i].second;
        // The values may carry a decimal comma, which std::stod would not read in the C locale.
        // All three are below 1,000, so no grouping separator can be mistaken for a decimal one.
        for (char& ch : text)
            if (ch == ',') ch = '.';
        EXPECT_NEAR(std::stod(text), values[i], 0.0005) << rows[i].second;
    }
}

TEST_F(three_point_map, FlatTrianglesAndEmptyIntervalsMakeNoPlot)
{
    expect_messages = true;
    // Each row breaks one rule only. In the fourth, 20 / 0.00001 gives 2,000,000 contour levels;
    // in the last the contour interval is harmless with 4 steps, and the label interval gives 2 /
    // 0.000001 = 2,000,000.
    const struct {
        double z1, z2, z3, contour, label;
        const char* message;
    } cases[] = {
        {50, 50, 50, 25, 50, "Error: Triangle is flat."},
        {10, 20, 30, 0, 50, "The contour interval and the label interval must be greater than 0."},
        {10, 20, 30, 25, -5, "The contour interval and the label interval must be greater than 0."},
        // Millions of levels, or steps below the rounding of the elevations.
        {10, 20, 30, 0.00001, 50, "The contour interval gives more than 100,000 levels"},
        {1e6, 1e6 + 1, 1e6 + 2, 0.5, 0.000001, "The label interval gives more than 100,000 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The messages of the case before are dropped, so that texts.back() below belongs to this
        // case.
        messages->messages.clear();
        const std::string s = "3POINT_CONTOUR";
        // std::to_string writes six decimals, just enough for the smallest interval here,
        // 0.000001. A smaller one would be stored as zero and meet the message for intervals that
        // are not greater than 0.
        const std::pair<const char*, std::string> keys[] = {
            {"X1", "0"}, {"Y1", "0"}, {"Z1", std::to_string(c.z1)}, {"X2", "10"}, {"Y2", "0"},
            {"Z2", std::to_string(c.z2)}, {"X3", "0"}, {"Y3", "10"}, {"Z3", std::to_string(c.z3)},
            {"CONTOUR_INTERVAL", std::to_string(c.contour)}, {"CONTOUR_STYLE", "SOLID/1/0"},
            {"LABEL_INTERVAL", std::to_string(c.label)}, {"LABELED_CONTOUR_STYLE", "SOLID/2/0"},
            {"CONTOUR_LABEL_SIZE", "2"}, {"PLOT_SYMBOLS", "1"}, {"SYMBOL_NUMBER", "5/0"}, {"SYMBOL_SIZE", "2"},
            {"PLOT_ELEVATIONS", "1"}, {"ELEVATION_COLOR", "0"}, {"ELEVATION_SIZE", "2"}, {"PLOT_STATISTICS", "0"}};
        for (const auto& [k, v] : keys) settings_store->write_string(s, k, v);
        // This test goes the whole way from stored settings to the run, not through draw, because
        // the refusal has to come before a plot file appears in the folder.
        EXPECT_TRUE(run_three_point_contour(read_three_point_contour_options(), program_run_context()).failed());
        const std::vector<std::string> texts = messages->texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(c.message), std::string::npos) << texts.back();
        // Nothing was written to the user folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".vs6") << entry.path();
    }
}

} // namespace
