// The Theis well function against the exponential integral, the single-
// well calculator's table, settings and diagram, and the drawdown grid
// node by node against a sum worked out with std::expint.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "hydrosurvey/drawdown.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"

namespace fs = std::filesystem;

namespace {

// E1(u) = -Ei(-u).
double e1(double u) { return -std::expint(-u); }

// The drawdown of one well in US units, worked from the textbook form
// s = 114.6 Q W(u) / T with u = 1.8701 r² S / (T t), W = E1.
double textbook_drawdown(double r, double q, double t, double s, double days)
{
    // E1 is positive, so the leading minus makes a drawdown negative, a depth below the static
    // level. For r 50, q 500, t 10000, s 0.0001 and 30 days, u is about 1.56e-6, W about 12.79 and
    // the result about -73.3.
    return -114.6 * q * e1(1.8701 * r * r * s / (t * days)) / t;
}

}  // namespace

TEST(TheisWellFunction, AgreesWithTheExponentialIntegral)
{
    // Values of E1 by scipy.special.exp1.
    struct row {
        long double u;
        double e1;
        // The bound is absolute. Rows below u = 1 allow 2e-7, while rows from 1 up allow 5e-5 of
        // the value itself: at u = 5 that is 5e-5 * 0.0012 = 6e-8. One fixed bound would be too
        // loose for the large u, where E1 is tiny.
        double tolerance;
    } rows[] = {
        {0.5L, 0.5597735947761608, 2e-7},
        {1.0L, 0.21938393439552062, 5e-5 * 0.22},  // u = 1 takes the rational branch
        {5.0L, 0.0011482955912753257, 5e-5 * 0.0012},
        {1e-8L, e1(1e-8), 2e-7},
        {0.999L, e1(0.999), 2e-7},
        {20.0L, e1(20), 5e-5 * e1(20)},
    };
    collecting_run_context context;
    for (const row& r : rows) {
        bool failed = false;
        const long double w = theis_well_function(r.u, failed, context);
        EXPECT_FALSE(failed);
        EXPECT_NEAR(double(w), r.e1, r.tolerance) << double(r.u);
    }
    // Near the limit e^u is still held and W is 0 to this precision.
    bool failed = false;
    // W is about e^-11356 / 11356 here, far below the smallest double, so the cast gives exactly 0
    // and no tolerance is needed.
    EXPECT_EQ(double(theis_well_function(11356.0L, failed, context)), 0.0);
    EXPECT_FALSE(failed);
    // One context served every call above, so this covers all of them.
    EXPECT_TRUE(context.reports.empty());
}

// Each case has its own context, so the counts of 1 and 2 errors belong to a single call. The
// returned value is ignored: after a failure only the flag and the reports count.
TEST(TheisWellFunction, ZeroAndPowersBeyondTheLimitFailWithTheirMessages)
{
    {
        message_scope messages;
        collecting_run_context context;
        bool failed = false;
        theis_well_function(11356.5L, failed, context);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(messages.texts().empty());
        const auto errors = context.texts(report_severity::error);
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the start of the text, so this tests the
        // beginning of the message and leaves its remainder open.
        EXPECT_EQ(errors[0].rfind("Error: Attempting to take a number to a power greater than 11,356.", 0), 0u);
    }
    {
        message_scope messages;
        collecting_run_context context;
        bool failed = false;
        theis_well_function(0.0L, failed, context);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(messages.texts().empty());
        const auto errors = context.texts(report_severity::error);
        ASSERT_EQ(errors.size(), 2u) << "error 256, then the power-limit message";
        EXPECT_EQ(errors[1].rfind("Error: Attempting to take a number to a power greater than 11,356.", 0), 0u);
    }
}

TEST(TheisDrawdown, PointsOnTheWellThicknessAndNegligibleProducts)
{
    collecting_run_context context;
    double s = 1;
    // Isotropic: the textbook form.
    ASSERT_TRUE(theis_drawdown(s, 30, 40, 0, 0, 0.5, 500, 10000, 10000, 1e-4, 100, 30, context));
    // The offsets 30 and 40 give the distance 50. The tolerance is relative, one millionth of the
    // result.
    EXPECT_NEAR(s, textbook_drawdown(50, 500, 10000, 1e-4, 30), 1e-6 * std::fabs(s));
    // On the well: the drawdown at the well radius.
    ASSERT_TRUE(theis_drawdown(s, 7, 9, 7, 9, 0.5, 500, 10000, 10000, 1e-4, 100, 30, context));
    // This is about -126.09, deeper than the thickness of 100 passed in. theis_drawdown therefore
    // doesn't limit its result to the thickness; the calculator's table and the grid nodes do show
    // that limit.
    EXPECT_NEAR(s, textbook_drawdown(0.5, 500, 10000, 1e-4, 30), 1e-6 * std::fabs(s));
    // Anisotropic: v = dx² Ty + dy² Tx, K = 114.6 / sqrt(Tx Ty).
    ASSERT_TRUE(theis_drawdown(s, 30, 40, 0, 0, 0.5, 500, 4000, 9000, 1e-4, 100, 30, context));
    // v is 8,100,000 + 6,400,000 = 14,500,000 and sqrt(tt) is 6000. With Tx = Ty = T, v / tt
    // becomes r² / T and the root becomes T, which is the textbook form again.
    const double v = 900.0 * 9000 + 1600.0 * 4000, tt = 4000.0 * 9000;
    EXPECT_NEAR(s, -114.6 / std::sqrt(tt) * 500 * e1(1.8701 * v * 1e-4 / (30 * tt)), 1e-6 * std::fabs(s));
    // Thickness 0 gives 0 however large W is.
    ASSERT_TRUE(theis_drawdown(s, 1, 0, 0, 0, 0.5, 500, 10000, 10000, 1e-4, 0, 30, context));
    EXPECT_EQ(s, 0);
    // A negligible product: false and 0, without a message.
    message_scope messages;
    // A value other than 0 goes in, so the 0 checked below must have been written by the call.
    s = 5;
    EXPECT_FALSE(theis_drawdown(s, 1, 0, 0, 0, 0.5, 500, 1e-4, 1e-4, 1e-4, 100, 30, context));
    EXPECT_EQ(s, 0);
    // Here both transmissivities are 1 and the duration of 1e-8 alone makes the product
    // negligible; in the call before, it was the transmissivities.
    EXPECT_FALSE(theis_drawdown(s, 1, 0, 0, 0, 0.5, 500, 1, 1, 1e-4, 100, 1e-8, context));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(context.reports.empty());
}

class DrawdownCalculator : public hydrosurvey_fixture {
protected:
    // Takes the inputs as texts, the way the edits hold them. Their order must match the index
    // constants of drawdown_calculator, such as well_radius and thickness, because the tests also
    // read texts through those.
    void fill(bool imperial, const char* q, const char* r, const char* t, const char* s, const char* b,
              const char* days, const char* increment)
    {
        calculator.imperial = imperial;
        calculator.texts = {q, r, t, s, b, days, increment};
    }
    drawdown_calculator calculator;
    collecting_run_context context;
};

TEST_F(DrawdownCalculator, ImperialAndMetricTables)
{
    // Rows worked with scipy.special.exp1 (two decimals).
    fill(true, "500", "0.5", "10000", "0.0001", "200", "30", "10");
    calculator.compute_drawdown(context);
    EXPECT_EQ(calculator.table[0][0], "Distance");
    EXPECT_EQ(calculator.table[0][1], "Drawdown");
    struct row {
        int index;
        const char *distance, *drawdown;
    };
    for (const row& r : {row{1, "0.00", "-126.09"}, row{2, "10.00", "-91.76"}, row{3, "20.00", "-83.81"},
                         row{49, "480.00", "-47.39"}}) {
        // The expected number goes through format_real like the table's own text, so the
        // comparison doesn't depend on how that function writes numbers. Row 1 shows distance 0
        // but holds the drawdown at the well radius, the -126.09 of a distance of 0.5.
        EXPECT_EQ(calculator.table[std::size_t(r.index)][0], format_real(2, std::stod(r.distance)));
        EXPECT_EQ(calculator.table[std::size_t(r.index)][1], format_real(2, std::stod(r.drawdown))) << r.index;
    }
    // Metric: distances in metres, the result back in metres.
    fill(false, "2000", "0.15", "150", "0.0002", "40", "10", "10");
    calculator.compute_drawdown(context);
    EXPECT_EQ(calculator.table[1][1], format_real(2, -31.23));
    EXPECT_EQ(calculator.table[2][1], format_real(2, -18.39));
    EXPECT_EQ(calculator.table[49][0], format_real(2, 480));
    EXPECT_EQ(calculator.table[49][1], format_real(2, -6.57));
    // Deeper than the saturated thickness: the thickness (in metres here).
    fill(false, "2000", "0.15", "150", "0.0002", "25", "10", "10");
    calculator.compute_drawdown(context);
    // With a thickness of 40 this row was -31.23, which is past 25 and is now cut to -25. Row 2 at
    // -18.39 lies within the thickness and stays as it was.
    EXPECT_EQ(calculator.table[1][1], format_real(2, -25));
    EXPECT_EQ(calculator.table[2][1], format_real(2, -18.39));
}

TEST_F(DrawdownCalculator, BadInputsAreReplacedAfterTheirErrorAndSmallProductsAreReported)
{
    struct row {
        const char *radius, *thickness;
        // The index in texts of the edit that compute_drawdown must overwrite; replacement is the
        // text expected there afterwards.
        std::size_t replaced;
        const char* replacement;
    } rows[] = {{"0", "100", drawdown_calculator::well_radius, "0.5"},
                {"abc", "100", drawdown_calculator::well_radius, "0.5"},
                {"0.5", "-3", drawdown_calculator::thickness, "100"}};
    for (const row& r : rows) {
        fill(true, "500", r.radius, "10000", "0.0001", r.thickness, "30", "10");
        message_scope messages;
        // The context lives through all three rows and keeps the earlier errors, so each pass
        // counts from here and expects exactly one more.
        const std::size_t errors_before = context.texts(report_severity::error).size();
        calculator.compute_drawdown(context);
        EXPECT_EQ(calculator.texts[r.replaced], r.replacement);
        EXPECT_TRUE(messages.texts().empty()) << "the run context tells it";
        const std::vector<std::string> errors = context.texts(report_severity::error);
        ASSERT_EQ(errors.size(), errors_before + 1);
        EXPECT_NE(errors.back().find(r.replaced == drawdown_calculator::well_radius ? "Well Radius Not Positive"
                                                                                     : "Saturated Thickness Not Positive"),
                  std::string::npos)
            << errors.back();
        EXPECT_NE(calculator.table[1][1], format_real(2, 0)) << "computed with the replacement";
    }
    // A transmissivity of 0 makes the product negligible, the case where theis_drawdown returns
    // false without a report. compute_drawdown has to tell it instead, with one warning for the
    // whole table and not one for each row.
    fill(true, "500", "0.5", "0", "0.0001", "100", "30", "10");
    message_scope messages;
    calculator.compute_drawdown(context);
    EXPECT_TRUE(messages.texts().empty());
    ASSERT_EQ(context.texts(report_severity::warning).size(), 1u) << "a table of zeros is not silent";
    EXPECT_EQ(calculator.table[5][1], format_real(2, 0));
}

TEST_F(DrawdownCalculator, TheFormOpensOverTheValuesOfTheCommandAndFailsWhenItIsNotThere)
{
    drawdown_calculator_options values;
    values.imperial = false;
    values.pumping_rate = 12.5, values.well_radius = 0.25, values.transmissivity = 300, values.storativity = 0.002;
    values.thickness = 20, values.duration = 7, values.increments = 5;
    // These start out different from what is expected, empty texts and imperial true, so the
    // checks fail if the hook is never called.
    std::array<std::string, drawdown_calculator::edit_count> shown{};
    bool shown_imperial = true;
    // Takes the place of the real form: it records what the calculator was filled with and types
    // one new duration. Returning from it counts as closing the form.
    drawdown_hooks().show_form = [&](drawdown_calculator& form) {
        shown = form.texts;
        shown_imperial = form.imperial;
        form.texts[drawdown_calculator::duration] = "9";
    };
    EXPECT_TRUE(run_drawdown_calc(values));
    EXPECT_FALSE(shown_imperial);
    const std::array<std::string, drawdown_calculator::edit_count> expected = {
        format_real(6, 12.5), format_real(6, 0.25), format_real(6, 300), format_real(6, 0.002),
        format_real(6, 20),   format_real(6, 7),    format_real(6, 5)};
    EXPECT_EQ(shown, expected);
    // The form's values are stored as it closes.
    EXPECT_EQ(read_setting_real("DRAWDOWN", "DURATION"), 9);
    // The key is spelled TRANSMISIVITY, unlike the member transmissivity. Writer and reader must
    // agree on that spelling, or the value is looked up under another key.
    EXPECT_EQ(read_setting_real("DRAWDOWN", "TRANSMISIVITY"), 300);
    EXPECT_FALSE(read_setting_boolean("DRAWDOWN", "IMPERIAL_UNITS"));

    drawdown_hooks().show_form = nullptr;
    message_scope messages;
    // Without a hook the command fails and says so through the message box; run_drawdown_calc
    // receives no run context to report to.
    EXPECT_FALSE(run_drawdown_calc(values)) << "a form that is not there fails the command";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"DRAWDOWN_CALC is not available in this build."});
}

TEST_F(DrawdownCalculator, SettingsRoundTripAndUnitCaptions)
{
    fill(false, "12.5", "0.2", "300", "not a number", "20", "7", "5");
    calculator.store_settings();
    // A text that can't be read as a number is stored as -1.7e308.
    EXPECT_EQ(read_setting_real("DRAWDOWN", "STORATIVITY"), -1.7e308);
    EXPECT_FALSE(read_setting_boolean("DRAWDOWN", "IMPERIAL_UNITS"));
    // A second calculator makes sure the values come from the settings and not from the first
    // one's memory.
    drawdown_calculator again;
    again.load_settings(read_drawdown_calculator_options());
    EXPECT_FALSE(again.imperial);
    EXPECT_EQ(again.texts[drawdown_calculator::pumping_rate], format_real(6, 12.5));
    EXPECT_EQ(again.texts[drawdown_calculator::transmissivity], format_real(6, 300));
    EXPECT_EQ(again.unit_captions().transmissivity, "Square Meters Per Day");
    EXPECT_EQ(again.unit_captions().units_panel, "Units = Meters");
    // Setting the flag is enough to change the captions: unit_captions works them out from
    // imperial at each call.
    again.imperial = true;
    EXPECT_EQ(again.unit_captions().pumping_rate, "Gallons Per Minute");
    EXPECT_EQ(again.unit_captions().transmissivity, "Gallons/Day/Foot");
}

TEST_F(DrawdownCalculator, TheDiagramMirrorsTheConeAroundTheWell)
{
    settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", false);
    // An increment of 0.4 below the radius of 0.5: rows 1 and 2 are left out
    // of both halves.
    fill(true, "500", "0.5", "10000", "0.0001", "200", "30", "0.4");
    calculator.compute_drawdown(context, read_drawdown_diagram_options());
    const std::string plot = folder_ + "Draw1.tmp";
    ASSERT_TRUE(fs::exists(plot));
    // The static level from the mirrored left end to the last distance.
    const auto lines = hydrosurvey_fixture::decoded(plot, "line", "x1,y1,x2,y2");
    ASSERT_EQ(lines.size(), 1u);
    std::istringstream line(lines[0]);
    double x1, y1, x2, y2;
    line >> x1 >> y1 >> x2 >> y2;
    // Row 49 is the last distance, 48 * 0.4 = 19.2, so the level runs from -19.2 to 19.2.
    EXPECT_NEAR(x1, -48 * 0.4, 1e-9);
    EXPECT_NEAR(x2, 48 * 0.4, 1e-9);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 0);
    const auto fills = hydrosurvey_fixture::decoded(plot, "polyfill", "blob_size");
    ASSERT_EQ(fills.size(), 2u);
    // 2 corners and the 47 rows from distance 0.8 on.
    EXPECT_EQ(fills[0], std::to_string((2 + 47) * 16));
    // Each point takes 16 bytes, two doubles. Rows 1 and 2 lie at 0 and 0.4, inside the radius,
    // which leaves rows 3 to 49: 47 points and 2 corners, 49 * 16 = 784 bytes for each half.
    EXPECT_EQ(fills[1], std::to_string((2 + 47) * 16));
    const auto wells = hydrosurvey_fixture::decoded(plot, "rectangle", "x_min,x_max,y_max");
    ASSERT_EQ(wells.size(), 1u);
    // The well is as wide as its radius on either side of 0, and its top is at the static level.
    EXPECT_EQ(wells[0], "-0.5 0.5 0.0");
}

TEST_F(DrawdownCalculator, TheBorderIsDrawnOverThePlotsExtentsAndTheUsersDimensioningComesBack)
{
    settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", true);
    settings_store->write_integer("BORDER", "DIMENSIONING", 3);
    const drawdown_diagram_options options = read_drawdown_diagram_options();
    EXPECT_TRUE(options.plot_border);
    EXPECT_EQ(options.border_dimensioning, 3);
    fill(true, "500", "0.5", "10000", "0.0001", "200", "30", "10");
    calculator.compute_drawdown(context, options);
    ASSERT_TRUE(fs::exists(folder_ + "Draw1.tmp"));
    // Still the user's 3 after a run that drew the border.
    EXPECT_EQ(read_setting_integer("BORDER", "DIMENSIONING"), 3);
    // Any report other than a status fails the test with its own text, so a failing run names its
    // cause.
    for (const auto& [severity, text] : context.reports)
        if (severity != report_severity::status) ADD_FAILURE() << text;
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Creating diagram ..."});
}

class DrawdownGrid : public hydrosurvey_fixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below already use its folder_.
        hydrosurvey_fixture::SetUp();
        settings_store->write_string("DRAWDOWN_SURFACE", "OUTPUT_FILE", folder_ + "drawdown.grd");
        settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
    }
    // Cell 0 goes to column 1, and SetCell takes the column before the row. Cells beyond the given
    // list keep what they held, so a short list changes only the start of a row.
    void add_well(int row, const std::vector<std::string>& cells)
    {
        for (int c = 0; c < int(cells.size()); ++c) grid.SetCell(c + 1, row, cells[std::size_t(c)]);
    }
    // Computes the grid and reads it back from the output file, so the node checks cover the saved
    // model. The dimensions are assigned after extract_wells and so hold whatever the wells would
    // give: 100 / 25 + 1 = 5 columns and 50 / 25 + 1 = 3 rows.
    grid_object computed(drawdown_object& d)
    {
        EXPECT_TRUE(d.extract_wells(grid));
        // Nodes every 25 units over 0..100 and 0..50.
        d.dims = {0, 100, 25, 5, 0, 50, 25, 3};
        EXPECT_TRUE(d.compute_grid());
        grid_object g;
        EXPECT_FALSE(g.load_from_file(folder_ + "drawdown.grd"));
        return g;
    }
    datasheet_grid grid{12, 10};
    collecting_run_context context;
};

TEST_F(DrawdownGrid, OneWellIsItsLevelPlusItsDrawdownAndItsNodeUsesTwiceTheRadius)
{
    // x, y, level, rate, radius, T, S, thickness, days; a trailing E reads.
    add_well(1, {"50E", "25", "300", "500", "0.5", "10000", "0.0001", "150", "30"});
    add_well(2, {"n/a", "25", "300", "500", "0.5", "10000", "0.0001", "150", "30"});
    drawdown_object d(read_drawdown_grid_options(), context);
    grid_object g = computed(d);
    ASSERT_EQ(d.wells.size(), 1u) << "the row with an unreadable cell is skipped";
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            const double r = std::hypot(i * 25.0 - 50, j * 25.0 - 25);
            // Node (2, 1) lies on the well, where r is 0 and the logarithm in W would have no
            // finite value. Twice the radius, 1, gives about -118.1 there, so the node is near
            // 181.9.
            const double s = textbook_drawdown(r > 0 ? r : 2 * 0.5, 500, 10000, 1e-4, 30);
            EXPECT_NEAR(g.get_node(i, j), 300 + std::max(s, -150.0), 1e-6) << i << " " << j;
        }
}

TEST_F(DrawdownGrid, MetricWellsSumTheirDrawdownsOverTheInverseSquareLevel)
{
    settings_store->write_bool("DRAWDOWN_SURFACE", "IMPERIAL_UNITS", false);
    // Two wells at one place (the first gives the level there) and a far one
    // whose thin aquifer clamps its drawdown at 2 m.
    add_well(1, {"0", "0", "100", "1000", "0.2", "200", "0.0002", "30", "20"});
    // At node (0, 0) this well's level of 90 is ignored in favour of the first well's 100, but its
    // drawdown is still added.
    add_well(2, {"0", "0", "90", "1000", "0.2", "200", "0.0002", "30", "20"});
    add_well(3, {"100", "50", "120", "3000", "0.2", "200", "0.0002", "2", "20"});
    drawdown_object d(read_drawdown_grid_options(), context);
    grid_object g = computed(d);
    const double ft = 3.2808333333333333;
    struct w {
        double x, y, z, q, r, t, s, b, days;
    };
    const w wells[] = {{0, 0, 100, 1000, 0.2, 200, 2e-4, 30, 20},
                       {0, 0, 90, 1000, 0.2, 200, 2e-4, 30, 20},
                       {100, 50, 120, 3000, 0.2, 200, 2e-4, 2, 20}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            const double x = i * 25.0, y = j * 25.0;
            double level = 0, sz = 0, sw = 0;
            bool on = false;
            for (const w& e : wells) {
                const double d2 = (x - e.x) * (x - e.x) + (y - e.y) * (y - e.y);
                // Stops at the first well on the node, which also avoids dividing by a squared
                // distance of 0.
                if (d2 == 0) {
                    level = e.z;
                    on = true;
                    break;
                }
                sz += e.z / d2;
                sw += 1 / d2;
            }
            // At node (2, 1) all three wells have the squared distance 3125, so the level is (100
            // + 90 + 120) / 3 = 103.33. Node (4, 2) lies on the third well and takes its 120.
            double node = on ? level : sz / sw;
            for (const w& e : wells) {
                const double r = std::hypot(x - e.x, y - e.y) * ft;
                const double rr = r > 0 ? r : 2 * e.r * ft;
                // Distance, rate and transmissivity are brought to the US units that
                // textbook_drawdown expects, and the last factor, the inverse of ft, turns its
                // feet back into metres.
                const double s = textbook_drawdown(rr, e.q * 0.264172, e.t * 80.412742525, e.s, e.days) *
                                 0.3048006096012192;
                // Each well is limited to its own thickness before the sum, so the third lowers a
                // node by 2 at most while the others still count in full.
                node += std::max(s, -e.b);
            }
            EXPECT_NEAR(g.get_node(i, j), node, 1e-6) << i << " " << j;
        }
}

TEST_F(DrawdownGrid, RefusalsLeaveNoGrid)
{
    // The last row exceeds the power limit even on the well itself: with r = 1, u is 1.8701 * 1e9
    // / 0.001, about 1.87e12, against a limit of 11,356.
    struct row {
        const char* what;
        std::vector<std::string> well;
        bool has_output;
        const char* message_start;
    } rows[] = {
        {"a blank output name", {"0", "0", "1", "1", "1", "1", "1", "1", "1"}, false,
         "Error: The name of the grid model that is to be created is blank."},
        {"no readable row", {"x", "0", "1", "1", "1", "1", "1", "1", "1"}, true,
         "Not enough readable data has been found.\rThis program requires at least 1 well."},
        {"a negligible transmissivity", {"0", "0", "100", "500", "0.5", "0.0001", "0.0001", "10", "30"}, true,
         "The transmissivity or the pumping duration of the well of row 1"},
        {"a storativity beyond the power limit", {"0", "0", "100", "500", "0.5", "1", "1e9", "10", "0.001"}, true,
         "Error: Attempting to take a number to a power greater than 11,356."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears away a grid from an earlier pass, which would otherwise make the check for a
        // missing file fail.
        fs::remove(folder_ + "drawdown.grd");
        add_well(1, r.well);
        settings_store->write_string("DRAWDOWN_SURFACE", "OUTPUT_FILE", r.has_output ? folder_ + "drawdown.grd" : "");
        // A second, sound well gives the grid its extent.
        add_well(2, {"100", "50", "100", "500", "0.5", "10000", "0.0001", "10", "30"});
        // Only the first cell is overwritten, which is enough to make the second row unreadable.
        // The "no readable row" case needs this, as the sound well would otherwise satisfy the
        // minimum of one.
        if (!r.has_output || r.well[0] == "x") add_well(2, {"x"});
        collecting_run_context told;
        const io_error failure = run_drawdown_grid(read_drawdown_grid_options(), grid, told);
        EXPECT_TRUE(failure.failed()) << "no grid model fails the command";
        EXPECT_FALSE(fs::exists(folder_ + "drawdown.grd"));
        // The reason is given back, or told before a failure without a text.
        const std::vector<std::string> errors = told.texts(report_severity::error);
        // The text of the returned error comes first; only when it is empty does the last reported
        // error count as the reason.
        const std::string reason = !failure.text.empty() ? failure.text : errors.empty() ? "" : errors.back();
        EXPECT_EQ(reason.rfind(r.message_start, 0), 0u) << reason;
    }
}
