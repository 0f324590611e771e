// The sections and fences drawn from the borehole contacts: the
// correlation's table of cases and its fills, the hanging-section
// warnings, LOG_SECTION's logs at the laid-out distances within its
// frames, the contact fence in a scene and in a shapefile, and the grid
// fence shapefile of STRAT_EFENCE with its list files. The database keeps
// its rows throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "boreholedb/well_picks.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/contact_sections.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/picked_layout.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/shape_fences.h"
#include "diagramprograms/strat_model.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "tests/diagramprograms/shapefile_test_support.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A contact section run as its command runs it: the options read now, the
// failure shown through the program's context; false when it failed.
bool shown_outcome(const io_error& failure)
{
    // The outcome is handed to the context in every case, before it is tested, so a caller gets
    // nothing but true or false back. A test that wants the wording of a failure has to collect it
    // around the call, as the message_scope loops below do.
    program_run_context().error(failure);
    return !failure.failed();
}
// Takes a pointer to member so that log_section and strat_xsect run through the same steps. The
// options are read at the moment of the call, so a test has to write its settings first; a later
// write has no effect on that run.
bool run_section(e2_object& e2, io_error (e2_object::*program)(const contact_section_options&, run_context&),
                 const char* command)
{
    return shown_outcome((e2.*program)(read_contact_section_options(command), program_run_context()));
}
// The contact fence of the command, into the scene (kind 1) or the file.
bool write_fence(e2_object& e2, const char* command, int kind, const std::string& file = {})
{
    // The options come from the settings, and the file name is then put over whatever was read.
    // Kind 1 callers leave the file out, which makes it an empty name.
    contact_section_options options = read_contact_section_options(command);
    options.shape_file = file;
    return shown_outcome(e2.write_contact_fence(command, kind, options, program_run_context()));
}

using replay_test::event;

// A missing depth is stored as this and cleared in the detached copies.
constexpr double cs_missing = 999;

// The common ground of the tests here: SetUp writes a plain baseline of settings (no hanging, no
// border, no legends, correlation type 1 with pinch-outs) and each test changes just what it
// examines. The tables are filled through the helpers, and the derived fixtures run this SetUp
// before adding their own rows.
struct ContactSections : unit_grids_test::UnitGridsFixture {
    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        write_border_off();
        for (const char* s : {"HANG", "FILL_GAPS"}) settings_store->write_bool(s, "ACTIVATED", false);
        settings_store->write_integer("HANG", "HANG_INDEX", 0);
        settings_store->write_bool("LOG_SECTION", "CORRELATE", true);
        settings_store->write_integer("LOG_SECTION", "CORRELATION_TYPE", 1);
        settings_store->write_bool("LOG_SECTION", "ALLOW_PINCHOUTS", true);
        settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", false);
        settings_store->write_bool("PLOT_LOGS", "ADD_3D_LOGS", false);
        settings_store->write_bool("SURFACE_FENCE", "INCLUDE", false);
        shapefile_test::write_fence_program_settings(*settings_store);
        for (const char* s : {"2D_LEGEND_STRATIGRAPHY", "2D_LEGEND_LITHOLOGY", "2D_LEGEND_CONSTRUCTION"})
            settings_store->write_bool(s, "ACTIVE", false);
        // The 2D logs draw only their axis, in red.
        settings_store->write_bool("LOG2D", "PLOT_AXIS", true);
        // With position, margin and width all at zero the axis line falls exactly on the distance
        // of its log. That is why red_x can be compared with plain values such as 0, 500 and 1600;
        // a margin here would shift them all.
        settings_store->write_integer("LOG2D", "AXIS_COLUMN_POSITION", 0);
        settings_store->write_float("LOG2D", "AXIS_COLUMN_MARGIN", 0);
        settings_store->write_float("LOG2D", "AXIS_COLUMN_WIDTH", 0);
        // The 255 in this line type is the colour by which red_x and red_tops find the axis lines
        // in a replayed plot, so the three have to change together.
        settings_store->write_string("LOG2D", "AXIS_LTYPE", "SOLID/2/255");
        settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
        settings_store->write_bool("LOG_CLIP", "ACTIVE", false);
        settings_store->write_integer("LOG2D", "VIEW_DIRECTION", 0);
        batch_mode = false;
    }
    void TearDown() override
    {
        // batch_mode outlives the fixture, so it is cleared here as well as in SetUp; a test that
        // ends early with it set would otherwise pass it on to the next one.
        batch_mode = false;
        UnitGridsFixture::TearDown();
    }
    void borehole(int id, double easting, double northing, double elevation, double total_depth = 50,
                  bool enabled = true)
    {
        // The numbers go into the statement as text through std::to_string, which keeps six
        // decimals. A coordinate that needs more would be stored rounded, and exact comparisons on
        // it could then fail.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (" + std::to_string(id) + ", 'BH-" + std::to_string(id) + "', " +
            std::to_string(easting) + ", " + std::to_string(northing) + ", " + std::to_string(elevation) + ", " +
            std::to_string(total_depth) + ", " + (enabled ? "1" : "0") + ", 1, 0);");
    }
    // Units 1 .. n named U1 ...; colours 100 + id, patterns 200 + id.
    void units(int n)
    {
        // Backgrounds and foregrounds lie in separate ranges, so a colour found in a plot tells
        // both the unit and its role: 102 is the background of unit 2 and 202 its foreground.
        for (int id = 1; id <= n; ++id)
            sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background, Foreground, PatternTypeId, "
                "PatternSize, PatternThick) VALUES (" + std::to_string(id) + ", 'U" + std::to_string(id) + "', " +
                std::to_string(id) + ", " + std::to_string(100 + id) + ", " + std::to_string(200 + id) + ", 3, 2, 1);");
    }
    // A contact row with its coordinates straight below the collar.
    void contact(int borehole_id, int unit, double top, double base, double x = 0, double y = 0, double collar = 0)
    {
        // Z1 and Z2 are the collar less the depths: collar 90 with top 5 and base 25 gives 85 and
        // 65. Tests that work from the depths alone leave out x, y and collar, and their stored
        // coordinates then mean nothing.
        sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2, X1, Y1, Z1, X2, Y2, Z2) VALUES (" +
            std::to_string(borehole_id) + ", " + std::to_string(unit) + ", " + std::to_string(top) + ", " +
            std::to_string(base) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
            std::to_string(collar - top) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
            std::to_string(collar - base) + ");");
    }
    void pick(const std::vector<int>& ids)
    {
        // The order of the ids is the order along the section, so {1, 2} makes borehole 1 the left
        // side. The old picks are cleared first, and Save comes last, before anything opens the
        // picked rows from the database.
        TWellPick& picks = WellPicks();
        picks.Clear();
        for (const int id : ids) picks.Add(id);
        picks.Save();
    }
    static void clear_missing(db_record_set& rows)
    {
        // The test for equality is exact, which works because 999 is stored without rounding. A
        // real contact at a depth of 999 would be cleared too, so no test may use that depth. Just
        // the depths are emptied; the coordinates of the row stay as they were inserted.
        for (rows.first(); !rows.eof(); rows.next())
            for (const char* f : {"Depth1", "Depth2"})
                if (rows.field(f).as_real() == cs_missing) {
                    rows.edit();
                    rows.field(f).clear();
                    rows.post();
                }
    }
    std::vector<event> finished_plot(e2_object& e2)
    {
        // The name is copied out first because the diagram that holds it is destroyed two lines
        // on. Finishing and destroying it come before the replay, which has to read a complete
        // file.
        const std::string file = e2.diagram->file_name;
        e2.diagram->finish(true, false, 1.0);
        e2.diagram.reset();
        return e2_test::replay_plot(file);
    }
    // The correlation of the picks 1, 2 drawn into a fresh plot.
    std::vector<event> correlation()
    {
        // Calls correlate_units directly, with no section locator in between, so the picks must
        // already be saved. The depths are cleared and the boreholes laid out before the
        // correlation, which works on these two record sets. The settings are read on each call,
        // so a loop can change them between calls.
        e2_object e2;
        std::unique_ptr<db_record_set> locations = dm->OpenPickedLocations();
        std::unique_ptr<db_record_set> strat = dm->OpenPickedStratigraphy();
        clear_missing(*strat);
        double x_min, y_min, x_max, y_max;
        lay_out_picked_boreholes(false, x_min, y_min, x_max, y_max, 0, 0, *locations);
        e2.diagram = std::make_unique<diagram_object>(1, "StratSection");
        const contact_section_options o = read_contact_section_options("STRAT_XSECT");
        e2.correlate_units(*locations, *strat, o.correlation_type, o.allow_pinch_outs);
        return finished_plot(e2);
    }
    std::string stored_rows(const std::string& query)
    {
        // Every value is followed by a comma and every row by a semicolon, so two rows of one
        // column read "201,;202,;". An empty result gives an empty string.
        std::string out;
        db_statement q = dm->connection().prepare(query);
        while (q.next_row()) {
            for (int i = 0; i < q.column_count(); ++i) out += q.text(i) + ",";
            out += ";";
        }
        return out;
    }
};

// The polygons and lines of a correlation as texts "fill x,y x,y ..." and
// "line x,y x,y", rounded to 0.001.
std::vector<std::string> cs_shapes(const std::vector<event>& events)
{
    std::vector<std::string> out;
    const auto p = [](const xy_point& q) {
        char text[64];
        // Adding 0.0 turns a negative zero into a positive one. Without it a point at -0.0 would
        // print as "-0.000" and fail to match an expected "0.000", though the two are equal as
        // numbers.
        std::snprintf(text, sizeof text, "%.3f,%.3f", q.x + 0.0, q.y + 0.0);
        return std::string(text);
    };
    for (const event& e : events) {
        // Events of other kinds are dropped, and the rest keep the order in which they were drawn.
        // The texts also keep the order of the points, so a polygon that starts at another corner
        // or runs the other way does not match.
        if (e.kind != "polyfill" && e.kind != "line") continue;
        std::string text = e.kind == "polyfill" ? "fill" : "line";
        for (const xy_point& q : e.pts) text += " " + p(q);
        out.push_back(text);
    }
    return out;
}

TEST_F(ContactSections, CorrelationDrawsTheTableOfCasesWithAndWithoutPinchOuts)
{
    // A at distance 0, B at 100, both collars at 100. A: top 10, base 20
    // (AT 0,90; AB 0,80); B: top 12, base 30 (BT 100,88; BB 100,70).
    units(1);
    borehole(1, 0, 0, 100);
    borehole(2, 100, 0, 100);
    pick({1, 2});
    struct correlation_case {
        // Which contacts are present: the first letter is the borehole, the second is t for the
        // top of the unit and b for its base.
        bool ab, at, bt, bb;
        std::vector<std::string> with_pinch_outs;
        std::vector<std::string> without;
    };
    const std::string AB = "0.000,80.000", AT = "0.000,90.000", BT = "100.000,88.000", BB = "100.000,70.000";
    // Four contacts make a quadrilateral and three a triangle. A unit present on one side ends
    // halfway, at the mean of its elevations: (90 + 80) / 2 = 85 for A, (88 + 70) / 2 = 79 for B,
    // both at distance 50. Two bases or two tops are joined by a line, even without pinch-outs. A
    // base facing a top draws nothing.
    const std::vector<correlation_case> cases = {
        {true, true, true, true, {"fill " + AB + " " + AT + " " + BT + " " + BB + " " + AB},
         {"fill " + AB + " " + AT + " " + BT + " " + BB + " " + AB}},
        {true, true, true, false, {"fill " + AB + " " + AT + " " + BT + " " + AB}, {}},
        {true, true, false, true, {"fill " + AB + " " + AT + " " + BB + " " + AB}, {}},
        {true, true, false, false, {"fill " + AB + " " + AT + " 50.000,85.000 " + AB}, {}},
        {true, false, true, true, {"fill " + AB + " " + BT + " " + BB + " " + AB}, {}},
        {true, false, false, true, {"line " + AB + " " + BB}, {"line " + AB + " " + BB}},
        {false, true, true, true, {"fill " + AT + " " + BT + " " + BB + " " + AT}, {}},
        {false, true, true, false, {"line " + AT + " " + BT}, {"line " + AT + " " + BT}},
        {false, false, true, true, {"fill 50.000,79.000 " + BT + " " + BB + " 50.000,79.000"}, {}},
        {true, false, true, false, {}, {}},
        {false, true, false, true, {}, {}},
        {false, false, false, false, {}, {}},
    };
    for (const correlation_case& c : cases) {
        const std::string name = std::string(c.ab ? "AB " : "") + (c.at ? "AT " : "") + (c.bt ? "BT " : "") +
                                 (c.bb ? "BB" : "");
        SCOPED_TRACE(name);
        // The contacts alone are replaced for each case; the unit, the boreholes and the picks
        // stay from above. An absent contact goes in as 999 and becomes empty when correlation()
        // clears its copy.
        sql("DELETE FROM Stratigraphy;");
        contact(1, 1, c.at ? 10 : cs_missing, c.ab ? 20 : cs_missing);
        contact(2, 1, c.bt ? 12 : cs_missing, c.bb ? 30 : cs_missing);
        for (const bool pinch : {true, false}) {
            settings_store->write_bool("LOG_SECTION", "ALLOW_PINCHOUTS", pinch);
            EXPECT_EQ(cs_shapes(correlation()), pinch ? c.with_pinch_outs : c.without)
                << (pinch ? "with pinch-outs" : "without");
        }
    }
}

TEST_F(ContactSections, CorrelationRunsFromTheDeepestUnitAndFillsByItsType)
{
    units(2);
    borehole(1, 0, 0, 100);
    borehole(2, 100, 0, 100);
    contact(1, 1, 0, 10);
    contact(1, 2, 10, 20);
    contact(2, 1, 0, 12);
    contact(2, 2, 12, 25);
    pick({1, 2});
    // Types 3 and 4 fill the background, types 2 and 4 draw the pattern, and type 1 does neither.
    // Type 2 has no background behind its pattern and draws the pattern in the background colour,
    // 102 in place of 202. Type 7 comes out like type 1.
    struct fill_case {
        int type;
        const char* fill;     // background fill
        const char* pattern;  // pattern on
        int32_t pattern_colour;
    };
    // Unit 2 (background 102, foreground 202) comes first.
    for (const fill_case& c : std::vector<fill_case>{{1, "0", "0", 202}, {2, "0", "1", 102}, {3, "1", "0", 202},
                                                     {4, "1", "1", 202}, {7, "0", "0", 202}}) {
        SCOPED_TRACE(c.type);
        settings_store->write_integer("LOG_SECTION", "CORRELATION_TYPE", c.type);
        std::vector<event> fills = e2_test::events_of(correlation(), "polyfill");
        ASSERT_EQ(fills.size(), 2u);
        // The event carries the background colour of the unit even for the types that leave the
        // background unfilled, so the colour identifies the unit in every case.
        EXPECT_EQ(fills[0].colour, 102) << "the deepest unit first";
        EXPECT_EQ(fills[1].colour, 101);
        const std::string& line = fills[0].line;
        EXPECT_NE(line.find(std::string(" fill=") + c.fill + " "), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(" pattern=") + c.pattern + " #3 " +
                            replay_test::line_type_text(make_line_type(c.pattern_colour, 1, 0))),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(" outline=1 " + replay_test::line_type_text(default_line_type)), std::string::npos)
            << line;
    }
    // Type 2 swaps the pattern colour for the background. Had that been written back, unit 2 would
    // now read 102 here instead of 202.
    EXPECT_EQ(stored_rows("SELECT Foreground FROM StratType ORDER BY StratTypeId"), "201,;202,;")
        << "the unit list changes in memory only";
}

TEST_F(ContactSections, HangingSectionWarningsShowOnlyInInteractiveRuns)
{
    struct warning_case {
        const char* name;
        bool hang;
        int method;
        bool border;
        const char* option;  // a PROFILE_OPTIONS switch set, or none
        bool batch;
        std::string expected;
    };
    const std::string first = "Perimeter options should be turned off\r\nor the border dimensions set to "
                              "automatic\r\nwhen creating a hanging section.";
    const std::string second =
        "Hanging section perimeter labels will show relative elevation\r\nfrom the stratigraphic datum.";
    // While hanging in an interactive run, automatic dimensions (method 1) with the border give
    // the second text. Methods 0 and 2 give the first text as soon as the border or a perimeter
    // option is on. Automatic dimensions with an option but no border give none, and neither does
    // a batch run or a section that does not hang.
    const std::vector<warning_case> cases = {
        {"automatic border", true, 1, true, nullptr, false, second},
        {"fixed dimensions with a perimeter option", true, 0, false, "PLOT_TITLE", false, first},
        {"fixed dimensions with the border", true, 2, true, nullptr, false, first},
        {"automatic dimensions, an option, no border", true, 1, false, "PLOT_LABELS", false, ""},
        {"nothing on the perimeter", true, 0, false, nullptr, false, ""},
        {"not hanging", false, 0, true, "PLOT_TOP_LINE", false, ""},
        {"batch run", true, 0, true, "PLOT_TITLE", true, ""},
        {"batch run, automatic border", true, 1, true, nullptr, true, ""},
    };
    for (const warning_case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_store->write_bool("HANG", "ACTIVATED", c.hang);
        settings_store->write_integer("PROFILE_BORDER", "DIMENSION_METHOD", c.method);
        settings_store->write_bool("PROFILE_BORDER", "INCLUDE_BORDER", c.border);
        // Every switch is written for each case, so one set by an earlier case is turned off
        // again. With a null option all five are off, and the null test comes first because a
        // std::string must not be compared with a null pointer.
        for (const char* key : {"PLOT_TOP_LINE", "PLOT_TITLE", "PLOT_PANEL_EDGES", "PLOT_COORDINATES", "PLOT_LABELS"})
            settings_store->write_bool("PROFILE_OPTIONS", key, c.option && std::string(key) == c.option);
        batch_mode = c.batch;
        collecting_run_context context;
        warn_hanging_section(read_hanging_section_options(), context);
        // Reset right after the call and before the checks, since the ASSERT below leaves the test
        // at once when it fails.
        batch_mode = false;
        if (c.expected.empty()) {
            EXPECT_TRUE(context.reports.empty());
        } else {
            ASSERT_EQ(context.reports.size(), 1u);
            EXPECT_EQ(context.reports[0].first, report_severity::warning);
            EXPECT_EQ(context.reports[0].second, c.expected);
        }
    }
}

// The picks of these tests come from the rows of Section, where each vertex takes its nearest
// borehole; pick() is not used. A test that wants other picks changes the Section table.
struct LogSectionCase : ContactSections {
    // Section (0, 0) - (300, 400) - (300, 1000); boreholes near the
    // vertices at (0, 0), (300, 400), (600, 400): the logs stand at the
    // distances between the picks (500, 800), the frames at the vertices'
    // (500, 1100).
    void SetUp() override
    {
        ContactSections::SetUp();
        units(2);
        // The first leg is a 3-4-5 triangle, the root of 300² + 400², so 500 long. The second runs
        // 600 north, which puts the last vertex at 1100. Whole numbers let the tests compare
        // distances exactly.
        sql("INSERT INTO Section (X, Y) VALUES (0, 0), (300, 400), (300, 1000);");
        borehole(1, 0, 0, 100);
        borehole(2, 300, 400, 80);
        borehole(3, 600, 400, 90);
        // This borehole gets no contacts at all. It shows what happens to a pick without the datum
        // unit when the section hangs, and to a pair in which one side has nothing to correlate.
        borehole(4, 300, 1500, 70);
        contact(1, 1, 0, 10, 0, 0, 100);
        contact(1, 2, 10, 30, 0, 0, 100);
        contact(2, 1, 0, 5, 300, 400, 80);
        contact(2, 2, 5, 20, 300, 400, 80);
        contact(3, 1, 0, 25, 600, 400, 90);
        // Borehole 4 is nearest no vertex: (300, 1000) finds 3 at 671 and
        // 4 at 500, so the third pick is 4; 3 is left out.
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // The x of every red (log axis) line, and the x and the z range of
    // every black vertical line (panel edges).
    static std::vector<double> red_x(const std::vector<event>& events)
    {
        // Rounded to 0.001 and kept once, so an axis drawn in several pieces counts as one log.
        // Two logs at the same distance would count as one too. The result is sorted and says
        // nothing of the drawing order.
        std::vector<double> xs;
        for (const event& e : events)
            if ((e.kind == "line" || e.kind == "run") && e.colour == 255 && !e.pts.empty()) {
                const double x = std::nearbyint(e.pts.front().x * 1000) / 1000;
                if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
            }
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // The top of each red axis line: its collar's plot elevation.
    static std::vector<double> red_tops(const std::vector<event>& events)
    {
        // One entry for each red event, repeated values included, so the number of entries also
        // shows that each axis is a single line. The start value lies below any elevation used
        // here.
        std::vector<double> tops;
        for (const event& e : events)
            if ((e.kind == "line" || e.kind == "run") && e.colour == 255 && !e.pts.empty()) {
                double top = -1e300;
                for (const xy_point& p : e.pts) top = std::max(top, p.y);
                tops.push_back(top);
            }
        return tops;
    }
    // The black horizontal lines as {first x, second x, y}. Lines whose two points have the same x
    // are left out, so a line without length never counts as a top line.
    static std::vector<std::vector<double>> top_lines(const std::vector<event>& events)
    {
        std::vector<std::vector<double>> out;
        for (const event& e : events)
            if (e.kind == "line" && e.colour == 0 && e.pts.size() == 2 && e.pts[0].y == e.pts[1].y &&
                e.pts[0].x != e.pts[1].x)
                out.push_back({e.pts[0].x, e.pts[1].x, e.pts[0].y});
        return out;
    }
    static std::vector<std::vector<double>> edges(const std::vector<event>& events)
    {
        // Each entry is {x, first y, second y} in the order drawn. A black line of no length would
        // be listed here, so an empty result proves that no edge was drawn at all.
        std::vector<std::vector<double>> out;
        for (const event& e : events)
            if (e.kind == "line" && e.colour == 0 && e.pts.size() == 2 && e.pts[0].x == e.pts[1].x)
                out.push_back({e.pts[0].x, e.pts[0].y, e.pts[1].y});
        return out;
    }
};

TEST_F(LogSectionCase, LogsStandAtThePicksDistancesAndFramesAtTheVertices)
{
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_PANEL_EDGES", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TOP_LINE", true);
    struct range_case {
        int method;
        double bottom, top;
    };
    for (const range_case& c : std::vector<range_case>{{2, -20, 80}, {3, 0, 0}}) {
        SCOPED_TRACE(c.method);
        settings_store->write_integer("PROFILE_BORDER", "DIMENSION_METHOD", c.method);
        // The plots of both methods would otherwise gather in the same list, and the check for
        // exactly one would fail on the second pass.
        shown.clear();
        e2_object e2;
        ASSERT_TRUE(run_section(e2, &e2_object::log_section, "LOG_SECTION"));
        ASSERT_EQ(shown.size(), 1u);
        const std::vector<event> plot = e2_test::replay_plot(shown[0].file);
        // Picks 1 (0, 0), 2 (300, 400), 4 (300, 1500): 0, 500, 1600.
        EXPECT_EQ(red_x(plot), (std::vector<double>{0, 500, 1600}));
        // The top lines at the range's top over each vertex panel; the
        // edges from its bottom to its top (none drawn when they have no
        // length).
        EXPECT_EQ(top_lines(plot), (std::vector<std::vector<double>>{{0, 500, c.top}, {500, 1100, c.top}}));
        // 500 appears twice because each panel draws both of its own edges: the first panel at 0
        // and 500, the second at 500 and 1100.
        const std::vector<std::vector<double>> panel_edges = {
            {0, c.bottom, c.top}, {500, c.bottom, c.top}, {500, c.bottom, c.top}, {1100, c.bottom, c.top}};
        EXPECT_EQ(edges(plot), c.top > c.bottom ? panel_edges : std::vector<std::vector<double>>{});
    }
    // Laying out the section places the boreholes by distance, which must stay in the working
    // copies: borehole 4 is drawn at 1600 but keeps its easting of 300 in the table.
    EXPECT_EQ(stored_rows("SELECT Easting, Northing, Elevation FROM Location ORDER BY BhId"),
              "0.0,0.0,100.0,;300.0,400.0,80.0,;600.0,400.0,90.0,;300.0,1500.0,70.0,;");
}

TEST_F(LogSectionCase, ABoreholeNearestTwoVerticesIsDrawnTwiceAtTwoDistances)
{
    // Vertices (0, 0), (300, 400), (10, 10): picks 1, 2, 1 at 0, 500 and
    // 1000, each pick of 1 hung and correlated from its own row.
    sql("DELETE FROM Section;");
    // The last vertex is nearest borehole 1, at (0, 0). The distance runs from pick to pick, so
    // the second leg is 500 and the log stands at 1000; the vertices themselves are only about 486
    // apart.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (300, 400), (10, 10);");
    {
        e2_object e2;
        ASSERT_TRUE(run_section(e2, &e2_object::log_section, "LOG_SECTION"));
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(red_x(e2_test::replay_plot(shown[0].file)), (std::vector<double>{0, 500, 1000}));
    settings_store->write_bool("LOG_SECTION", "ALLOW_PINCHOUTS", false);
    shown.clear();
    {
        e2_object e2;
        ASSERT_TRUE(run_section(e2, &e2_object::strat_xsect, "STRAT_XSECT"));
    }
    ASSERT_EQ(shown.size(), 1u);
    // Unit 2 (elevations 90 to 70 in 1, 75 to 60 in 2) joins 1 to 2 and
    // 2 back to 1.
    const std::vector<std::string> shapes = cs_shapes(e2_test::replay_plot(shown[0].file));
    // The matching polygons are counted because the plot holds others as well, such as those of
    // unit 1. Each runs left base, left top, right top, right base and back to the start.
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(),
                         "fill 0.000,70.000 0.000,90.000 500.000,75.000 500.000,60.000 0.000,70.000"),
              1);
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(),
                         "fill 500.000,60.000 500.000,75.000 1000.000,90.000 1000.000,70.000 500.000,60.000"),
              1);
}

TEST_F(LogSectionCase, HangingPutsTheDatumTopAtZeroAndKeepsTheOthers)
{
    settings_store->write_bool("HANG", "ACTIVATED", true);
    settings_store->write_integer("HANG", "HANG_INDEX", 2);
    e2_object e2;
    ASSERT_TRUE(run_section(e2, &e2_object::log_section, "LOG_SECTION"));
    ASSERT_EQ(shown.size(), 1u);
    // Unit 2's top: 10 in borehole 1, 5 in 2; borehole 4 has no unit 2 and
    // keeps its collar at 70.
    std::vector<double> tops = red_tops(e2_test::replay_plot(shown[0].file));
    // Hanging puts the top of the datum at 0, so a collar stands as high as the datum is deep.
    // Sorting makes the check independent of the order in which the logs are drawn.
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, (std::vector<double>{5, 10, 70}));
}

TEST_F(LogSectionCase, ACancelledLocatorEndsWithoutAPlot)
{
    section_locator_hooks().show_map = [](section_map_request&) { return false; };
    settings_store->write_bool("FENCELOC", "SHOW_MAP", true);
    for (const int which : {0, 1}) {
        e2_object e2;
        EXPECT_FALSE(which == 0 ? run_section(e2, &e2_object::log_section, "LOG_SECTION")
                                : run_section(e2, &e2_object::strat_xsect, "STRAT_XSECT"));
    }
    // The hook is shared by the whole program and has to be taken out again before the test ends.
    // The loop uses EXPECT and not ASSERT, so a failed check still reaches this line.
    section_locator_hooks().show_map = nullptr;
    EXPECT_TRUE(shown.empty());
}

TEST_F(LogSectionCase, ASectionThatPicksNoBoreholeSaysWhyAndDrawsNothing)
{
    // Nothing here undoes a change before the next case, so the changes add up. Emptying Section
    // comes last, since every case after it would run without any points.
    std::vector<nothing_to_draw> cases = borehole_removals();
    cases.push_back({"DELETE FROM Section;", "the Section table holds no points (locate the section first)."});
    for (const nothing_to_draw& c : cases) {
        sql(c.change);
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        for (const std::string command : {"LOG_SECTION", "STRAT_XSECT"}) {
            // Made anew for each command and before the run, so the last text cannot be one left
            // by the command before.
            message_scope scope;
            e2_object e2;
            EXPECT_FALSE(command == "LOG_SECTION" ? run_section(e2, &e2_object::log_section, "LOG_SECTION")
                                                  : run_section(e2, &e2_object::strat_xsect, "STRAT_XSECT"))
                << command;
            // The last word, after any of the locator's own.
            ASSERT_FALSE(scope.texts().empty()) << c.change;
            EXPECT_EQ(scope.texts().back(), command + " makes no section: " + c.why) << c.change;
        }
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(LogSectionCase, StratSectionCorrelatesTheHungUnits)
{
    settings_store->write_bool("HANG", "ACTIVATED", true);
    settings_store->write_integer("HANG", "HANG_INDEX", 2);
    settings_store->write_bool("LOG_SECTION", "ALLOW_PINCHOUTS", false);
    e2_object e2;
    ASSERT_TRUE(run_section(e2, &e2_object::strat_xsect, "STRAT_XSECT"));
    ASSERT_EQ(shown.size(), 1u);
    // Pair 1-2: unit 2 from (0, 0)-(0, -20) to (500, 0)-(500, -15), unit 1
    // above; pair 2-4: 4 lacks unit 2 and its unit 1 has no rows at all.
    const std::vector<std::string> shapes = cs_shapes(e2_test::replay_plot(shown[0].file));
    // Each borehole is shifted by the elevation of its own datum top, 90 in borehole 1 and 75 in
    // 2. Unit 2 then starts at 0 on both sides, and unit 1 rests on it with its tops at 10 and 5,
    // the depths of the datum.
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(),
                         "fill 0.000,-20.000 0.000,0.000 500.000,0.000 500.000,-15.000 0.000,-20.000"),
              1);
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(),
                         "fill 0.000,0.000 0.000,10.000 500.000,5.000 500.000,0.000 0.000,0.000"),
              1);
}

struct ContactFence : ContactSections {
    void SetUp() override
    {
        ContactSections::SetUp();
        units(3);
        // Collars at elevation 100 (1), 90 (2), 80 (3); a disabled 9 next
        // to the first end. Unit 3 is missing in borehole 3, and its base
        // in 2 has no stored coordinates: it stands below the collar.
        borehole(1, 0, 0, 100);
        borehole(2, 100, 0, 90);
        borehole(3, 100, 100, 80);
        // It lies 1 from the fence end at (1, 1) and borehole 1 lies about 1.41 from it. By
        // distance alone 9 would be picked; being disabled keeps it out.
        borehole(9, 1, 0, 50, 50, false);
        contact(1, 1, 0, 10, 0, 0, 100);
        contact(1, 2, 10, 30, 0, 0, 100);
        contact(1, 3, 30, 40, 0, 0, 100);
        contact(2, 1, 0, 5, 100, 0, 90);
        contact(2, 2, 5, 25, 100, 0, 90);
        contact(2, 3, 25, 35, 100, 0, 90);
        // With Z2 empty the base has to come from the collar and the depth: 90 - 35 = 55, a value
        // the scene test below expects among its vertices.
        sql("UPDATE Stratigraphy SET X2 = NULL, Y2 = NULL, Z2 = NULL WHERE BhId = 2 AND StratTypeId = 3;");
        contact(3, 1, 0, 8, 100, 100, 80);
        contact(3, 2, 8, 12, 100, 100, 80);
        // Two segments sharing borehole 2.
        sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (1, 1, 99, 1), (99, 2, 99, 99);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
};

TEST_F(ContactFence, SceneJoinsEachUnitBetweenTheEndsAndPicksEachBoreholeOnce)
{
    std::vector<std::string> lines;
    {
        e2_object e2;
        v3d_object scene;
        ASSERT_TRUE(write_fence(e2, "STRAT_XFENCE", 1));
        lines = finished_lines(scene);
    }
    // Borehole 2 is an end of both panels, yet it is saved once, at the place where it first
    // occurs.
    EXPECT_EQ(stored_rows("SELECT BhId FROM WellPick ORDER BY rowid"), "1,;2,;3,;");
    std::vector<std::string> groups;
    for (const std::string& l : lines) {
        static const std::regex name("<GROUP Name=\"([^\"]*)\"");
        std::smatch m;
        if (std::regex_search(l, m, name)) groups.push_back(m[1]);
    }
    // Unit 3 keeps its group in the second panel although borehole 3 lacks it. Just the strip is
    // left out, which gives three strips plus two.
    EXPECT_EQ(groups, (std::vector<std::string>{"BH-1 to BH-2", "U1", "U2", "U3", "BH-2 to BH-3", "U1", "U2", "U3"}));
    // Strips A base, A top, B base, B top at the rows' Z1 and Z2; unit 3
    // of the second panel gets none.
    EXPECT_EQ(unit_grids_test::triangle_list_sizes(lines), (std::vector<int>{4, 4, 4, 4, 4}));
    // Read in fours, one strip each. The first is unit 1 between boreholes 1 and 2: base 90 and
    // top 100, then base 85 and top 90. The last is unit 2 between 2 and 3: 65, 85, 68, 72.
    EXPECT_EQ(unit_grids_test::vertex_z(lines),
              (std::vector<double>{90, 100, 85, 90, 70, 90, 65, 85, 60, 70, 55, 65, 85, 90, 72, 80, 65, 85, 68, 72}));
}

TEST_F(ContactFence, HungFenceShapefileHasFiveVertexRingsWithTheDatumTopAtZero)
{
    settings_store->write_bool("HANG", "ACTIVATED", true);
    settings_store->write_integer("HANG", "HANG_INDEX", 2);
    const std::string file = (fs::path(project_folder()) / "Contact_Fence.shp").string();
    e2_object e2;
    ASSERT_TRUE(write_fence(e2, "STRAT_EXFENCE", 2, file));
    // The set is looked for under a name in lower case, although the command was given
    // "Contact_Fence.shp". On a file system that tells case apart the two are different files.
    const std::string base = (fs::path(project_folder()) / "contact_fence").string();
    const std::vector<std::vector<xyz_point>> rings = shapefile_test::rings(base + ".shp");
    // Rings A base, A top, B top, B base, A base; offsets 90, 85 and 72.
    const std::vector<std::vector<double>> z = {
        {0, 10, 5, 0, 0}, {-20, 0, 0, -20, -20}, {-30, -20, -20, -30, -30}, {0, 5, 8, 0, 0}, {-20, 0, 0, -4, -20}};
    ASSERT_EQ(rings.size(), z.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        ASSERT_EQ(rings[r].size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(rings[r][k].z, z[r][k], 1e-9) << r << " " << k;
    }
    const std::vector<std::vector<double>> xy = {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {0, 0}};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(rings[0][k].x, xy[k][0]);
        EXPECT_EQ(rings[0][k].y, xy[k][1]);
    }
    // One row for each ring, in the same order. Unit 3 of the second panel has neither a ring nor
    // a row, so the two files stay in step.
    EXPECT_EQ(shapefile_test::dbf_rows(base + ".dbf"), (std::vector<std::vector<std::string>>{{"BH-1 to BH-2", "U1"},
                                                                                 {"BH-1 to BH-2", "U2"},
                                                                                 {"BH-1 to BH-2", "U3"},
                                                                                 {"BH-2 to BH-3", "U1"},
                                                                                 {"BH-2 to BH-3", "U2"}}));
    EXPECT_EQ(stored_rows("SELECT Elevation FROM Location ORDER BY BhId"), "100.0,;90.0,;80.0,;50.0,;");
    // Names containing "ovtmp" must be gone from the project folder once the set is written.
    for (const auto& entry : fs::directory_iterator(project_folder()))
        EXPECT_EQ(entry.path().filename().string().find("ovtmp"), std::string::npos) << entry.path();

    // An empty fence replaces the set with one of headers only.
    sql("DELETE FROM Fence;");
    e2_object again;
    ASSERT_TRUE(write_fence(again, "STRAT_EXFENCE", 2, file));
    // A shapefile begins with a header of 100 bytes, so this size means that it holds no shape and
    // that the five rings of the first run are gone.
    EXPECT_EQ(test_env::read_file(base + ".shp").size(), 100u);
    EXPECT_TRUE(shapefile_test::dbf_rows(base + ".dbf").empty());
}

TEST_F(ContactFence, AFenceWithoutPanelsOrEnabledEndsIsWrittenEmptyAndSaysWhy)
{
    const std::string file = (fs::path(project_folder()) / "Empty_Fence.shp").string();
    const std::string base = (fs::path(project_folder()) / "empty_fence").string();
    // As with the sections, the changes add up from case to case, and the emptied Fence table
    // comes last.
    std::vector<nothing_to_draw> cases = borehole_removals();
    cases.push_back({"DELETE FROM Fence;", "the Fence table holds no panels (locate the fence first)."});
    for (const nothing_to_draw& c : cases) {
        sql(c.change);
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        for (const std::string command : {"STRAT_XFENCE", "STRAT_EXFENCE"}) {
            message_scope scope;
            {
                e2_object e2;
                if (command == "STRAT_XFENCE") {
                    v3d_object scene;
                    // An empty fence still counts as a success, unlike an empty section, which
                    // returns false. The scene or the shapefile is written without shapes and the
                    // reason is given as a message.
                    EXPECT_TRUE(write_fence(e2, command.c_str(), 1));
                    EXPECT_TRUE(unit_grids_test::triangle_list_sizes(finished_lines(scene)).empty()) << c.change;
                } else {
                    EXPECT_TRUE(write_fence(e2, command.c_str(), 2, file));
                    // The headers alone.
                    EXPECT_EQ(test_env::read_file(base + ".shp").size(), 100u) << c.change;
                    EXPECT_TRUE(shapefile_test::dbf_rows(base + ".dbf").empty()) << c.change;
                }
            }
            // The scope was opened outside the inner block, so it also holds anything reported up
            // to the point where the program object is destroyed.
            ASSERT_FALSE(scope.texts().empty()) << command << " " << c.change;
            EXPECT_EQ(scope.texts().back(), command + " makes no fence: " + c.why) << c.change;
        }
    }
}

} // namespace
