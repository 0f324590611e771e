// The P-Data, aquifer and fracture extractors over a small project: a
// vertical hole, a straight inclined one and a disabled one that alone
// holds some data; the date comparisons; and the duplicate filter against
// a plain comparison of every pair.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "striplogs/point_extractors.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/extractor_test_support.h"

namespace {

using extractor_test::cos30;

class control_point_status : public status_panel {
public:
    std::vector<std::string> lines;
    void set_caption(const std::string& text) override { lines.push_back(text); }
    std::string caption() const override { return lines.empty() ? std::string() : lines.back(); }
    void repaint_now() override {}
    int count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& l : lines) n += l == text;
        return n;
    }
};

struct ControlPoints : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    control_point_status status;
    TStatusMonitor monitor;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("ControlPoints"));
        messages = std::make_unique<message_scope>();
        monitor.SetPanel(&status);
        current_status_monitor = &monitor;
        ini_store& s = *settings_store;
        extractor_test::let_every_point_through(s);
        // Inserted B first, listed A first (by name); C is disabled.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'B', 300, 100, 30, 40, 1, 2), (2, 'A', 100, 200, 50, 30, 1, 1), (3, 'C', 0, 0, 0, 10, 0, 1);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 90, -30);");
    }
    void TearDown() override
    {
        current_status_monitor = nullptr;
        messages.reset();
        control_points.clear();
        project_test::end_data_module();
    }
    void sql(const std::string& text) { extractor_test::run_sql(text); }
    std::string last_message() const { return messages->texts().empty() ? "" : messages->texts().back(); }
};

void expect_xyz(double x, double y, double z, double ex, double ey, double ez)
{
    EXPECT_NEAR(x, ex, 1e-9);
    EXPECT_NEAR(y, ey, 1e-9);
    EXPECT_NEAR(z, ez, 1e-9);
}

TEST_F(ControlPoints, PDataSamplesByDepthWithoutNullsOrDisabledHoles)
{
    sql("INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES "
        "(2, 1, 20, 8.0), (2, 1, 5, 4.0), (2, 1, 10, NULL), (1, 1, 10, 6.5), (3, 1, 1, 99), (3, 2, 1, 1.0);");
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(extract_pdata_points(1, points, r));
    ASSERT_EQ(points.size(), 3u);
    // A by depth (5 before 20), then B 10 down its 30-degree path.
    expect_xyz(points[0].x, points[0].y, points[0].z, 100, 200, 45);
    EXPECT_EQ(points[0].g, 4.0);
    expect_xyz(points[1].x, points[1].y, points[1].z, 100, 200, 30);
    EXPECT_EQ(points[1].g, 8.0);
    expect_xyz(points[2].x, points[2].y, points[2].z, 300 + 10 * cos30, 100, 25);
    EXPECT_EQ(r.gmin, 4.0);
    EXPECT_EQ(r.gmax, 8.0);
    EXPECT_NEAR(r.zmin, 25, 1e-9);
    EXPECT_NEAR(r.zmax, 45, 1e-9);
    EXPECT_TRUE(status.count("Loading elog data into memory ...") == 1);
    EXPECT_TRUE(status.count("Processing A ...") == 1);

    // Track 2 lives only in the disabled hole: nothing, and the outputs
    // stay as they were.
    r.xmin = 7;
    EXPECT_FALSE(extract_pdata_points(2, points, r));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(r.xmin, 7);
    EXPECT_EQ(last_message(), "No points located for p-data ...");
}

// The extractors give their points back and leave the gridding's arrays
// as they were; a failure is the caller's to show: its text comes back
// and nothing reaches the context or a message box.
TEST_F(ControlPoints, ExtractorsGiveTheirPointsBackAndTheirFailures)
{
    sql("INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (2, 1, 5, 4.0), (1, 1, 10, 6.5);"
        "INSERT INTO StratType (StratTypeId, Name) VALUES (5, 'Till'), (6, 'Void');"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 5, 5, 12.5);"
        "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES (1, 10, 45, 60, 2, 0.1);");
    const std::vector<xyz_point> old_control = {{8, 8, 8}};
    control_points = old_control;
    collecting_run_context context;

    const io_result<xyzg_point_set> gamma = pdata_points(1, read_xyzg_filter_options(), context);
    ASSERT_TRUE(gamma.ok()) << gamma.error.text;
    ASSERT_EQ(gamma.value.points.size(), 2u);
    expect_xyz(gamma.value.points[0].x, gamma.value.points[0].y, gamma.value.points[0].z, 100, 200, 45);
    EXPECT_EQ(gamma.value.ranges.gmax, 6.5);
    const io_result<xyz_point_set> till = strat_points(5, 3, context);
    ASSERT_TRUE(till.ok()) << till.error.text;
    ASSERT_EQ(till.value.points.size(), 1u);
    expect_xyz(till.value.points[0].x, till.value.points[0].y, till.value.points[0].z, 100, 200, 37.5);
    EXPECT_EQ(till.value.extents.zmin, 37.5);
    const io_result<fracture_point_set> discs = fracture_points_of_boreholes(context);
    ASSERT_TRUE(discs.ok()) << discs.error.text;
    ASSERT_EQ(discs.value.points.size(), 1u);
    EXPECT_EQ(discs.value.points[0].azimuth, 45);
    EXPECT_NEAR(discs.value.points[0].x, 300 + 10 * cos30, 1e-9);

    const io_result<xyz_point_set> none = strat_points(6, 2, context);
    EXPECT_TRUE(none.value.points.empty());
    EXPECT_EQ(none.error.text, "No points located for Void stratigraphy.");
    const io_result<xyzg_point_set> refused = idata_points(1, true, 0, read_xyzg_filter_options(), context);
    EXPECT_EQ(refused.error.text, "The resampling interval must be greater than zero.");
    const io_result<xyz_point_set> undated = water_points(1, {true, "whenever", "", ""}, context);
    EXPECT_EQ(undated.error.text, "The AQ_DATES TARGET value \"whenever\" is not a date.");

    ASSERT_EQ(control_points.size(), 1u);
    EXPECT_EQ(control_points[0].z, 8);
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();

    // Handed to the array for a gridding routine: the points go in, and a
    // failure is reported to the context and leaves the array empty.
    point_extents extents;
    ASSERT_TRUE(hand_to_control_points(strat_points(5, 3, context), extents, context));
    EXPECT_EQ(control_points.size(), 1u);
    EXPECT_EQ(extents.zmax, 37.5);
    EXPECT_FALSE(hand_to_control_points(strat_points(6, 2, context), extents, context));
    EXPECT_TRUE(control_points.empty());
    EXPECT_EQ(context.texts(report_severity::error), std::vector<std::string>{"No points located for Void stratigraphy."});
}

TEST(DateTexts, ComparedAsMoments)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2020-05-01", "2020-05-01 00:00", 0},
        {"2020-05-01T12:00:00", "2020-05-01 12:00", 0},
        {"2020-05-02", "2020-05-01 23:59", 1},
        {"2019-12-31", "2020-01-01", -1},
        {"2020-05-01 08:00", "2020-05-01 08:01", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(compare_date_texts(c.a, c.b), c.order) << c.a << " / " << c.b;

    const struct {
        const char* first;
        const char* second;
        const char* date;
        bool inside;
    } ranges[] = {
        {"2020-01-01", "2020-12-31", "2020-01-01", true},
        {"2020-01-01", "2020-12-31", "2020-12-31", true},
        {"2020-12-31", "2020-01-01", "2020-06-15", true},  // bounds in either order
        {"2020-01-01", "2020-12-31", "2021-01-01", false},
        {"2020-01-01", "2020-12-31 00:00", "2020-12-31 00:01", false},
    };
    for (const auto& c : ranges) EXPECT_EQ(date_text_in_range(c.first, c.second, c.date), c.inside) << c.date;

    EXPECT_THROW(compare_date_texts("soon", "2020-01-01"), std::invalid_argument);
    EXPECT_THROW(date_text_in_range("2020-01-01", "", "2020-01-01"), std::invalid_argument);
}

struct WaterPoints : ControlPoints {
    void SetUp() override
    {
        ControlPoints::SetUp();
        // A: two levels on 2020-05-01 (one with a time), one a month later
        // and one without a date; B: one on 2020-05-01; C (disabled) too.
        sql("INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES "
            "(2, 12, 18, '2020-06-01'), (2, 2, 8, '2020-05-01'), (2, 20, 24, '2020-05-01 00:00'),"
            "(2, 25, 28, NULL), (1, 10, 20, '2020-05-01'), (3, 1, 2, '2020-05-01');");
    }
    void dates(bool exact, const std::string& target, const std::string& low, const std::string& high)
    {
        ini_store& s = *settings_store;
        s.write_bool("AQ_DATES", "EXACT_DATE", exact);
        s.write_string("AQ_DATES", "TARGET", target);
        s.write_string("AQ_DATES", "MIN_DATE", low);
        s.write_string("AQ_DATES", "MAX_DATE", high);
    }
};

TEST_F(WaterPoints, ExactDateInEveryMode)
{
    dates(true, "2020-05-01", "", "");
    const struct {
        int mode;
        std::vector<std::array<double, 3>> points;
    } cases[] = {
        // Depth to water at the top station.
        {1, {{100, 200, 2}, {100, 200, 20}, {300 + 10 * cos30, 100, 10}}},
        // Elevation of the top.
        {2, {{100, 200, 48}, {100, 200, 30}, {300 + 10 * cos30, 100, 25}}},
        // Elevation of the base.
        {3, {{100, 200, 42}, {100, 200, 26}, {300 + 20 * cos30, 100, 20}}},
        // Thickness at the top station.
        {4, {{100, 200, 6}, {100, 200, 4}, {300 + 10 * cos30, 100, 5}}},
    };
    for (const auto& c : cases) {
        point_extents e;
        ASSERT_TRUE(extract_water_points(c.mode, e)) << c.mode;
        ASSERT_EQ(control_points.size(), c.points.size()) << c.mode;
        EXPECT_EQ(control_points.capacity(), control_points.size());
        for (size_t n = 0; n < c.points.size(); ++n)
            expect_xyz(control_points[n].x, control_points[n].y, control_points[n].z, c.points[n][0], c.points[n][1],
                       c.points[n][2]);
        EXPECT_NEAR(e.xmin, 100, 1e-9);
    }
    // The undated row is passed over with a status line, once a run.
    EXPECT_EQ(status.count("Aquifer row of A without a readable date passed over."), 4);
    // Another mode gives nothing, and the message names the target.
    point_extents untouched;
    EXPECT_FALSE(extract_water_points(5, untouched));
    EXPECT_TRUE(control_points.empty());
    EXPECT_EQ(last_message(), "No points located for \"2020-05-01\" date.");
}

TEST_F(WaterPoints, TheDatesHandedInDecideAndTheUndatedRowIsTheContextsStatus)
{
    dates(true, "2020-06-01", "", "");
    const aquifer_date_options may{true, "2020-05-01", "", ""};
    collecting_run_context context;
    point_extents e;
    ASSERT_TRUE(extract_water_points(1, e, may, context));
    EXPECT_EQ(control_points.size(), 3u) << "the three rows of 2020-05-01, not the one of June";
    EXPECT_EQ(context.texts(report_severity::status),
              std::vector<std::string>{"Aquifer row of A without a readable date passed over."});
    EXPECT_EQ(status.count("Aquifer row of A without a readable date passed over."), 0);
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
}

TEST_F(WaterPoints, DateRangesAndDatesThatAreNone)
{
    point_extents e;
    // Both ends included; the bounds may come in either order.
    for (const auto& [low, high, expected] : {std::tuple{"2020-05-01", "2020-06-01", 4u},
                                              std::tuple{"2020-06-01", "2020-05-01", 4u},
                                              std::tuple{"2020-05-02", "2020-06-01", 1u},
                                              std::tuple{"2020-05-01 00:01", "2020-05-31", 0u}}) {
        dates(false, "2020-05-01", low, high);
        EXPECT_EQ(extract_water_points(1, e), expected > 0) << low;
        EXPECT_EQ(control_points.size(), expected) << low;
    }
    EXPECT_EQ(last_message(), "No points located for \"2020-05-01\" date.");

    // A setting in use that is no date stops with its name; TARGET is not
    // read as a date in range mode.
    dates(false, "whenever", "2020-05-01", "later");
    control_points.push_back({1, 2, 3});
    EXPECT_FALSE(extract_water_points(1, e));
    EXPECT_TRUE(control_points.empty());
    EXPECT_EQ(last_message(), "The AQ_DATES MAX_DATE value \"later\" is not a date.");
    dates(true, "", "2020-05-01", "2020-06-01");
    EXPECT_FALSE(extract_water_points(1, e));
    EXPECT_EQ(last_message(), "The AQ_DATES TARGET value \"\" is not a date.");
}

TEST_F(ControlPoints, FracturesOfTwoHolesInListOrder)
{
    point_extents e;
    std::vector<fracture_point> discs;
    EXPECT_FALSE(extract_fracture_points(discs, e));
    EXPECT_EQ(last_message(), "No fractures in drill hole files.");
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES "
        "(1, 20, 45, 30, 2, 0.1), (2, 15, 90, 60, 3, 0.2), (2, 5, 180, 10, 4, 0.3), (3, 1, 0, 0, 1, 1);");
    discs.push_back({});
    ASSERT_TRUE(extract_fracture_points(discs, e));
    ASSERT_EQ(discs.size(), 3u);
    EXPECT_EQ(discs.capacity(), 3u);
    // A by depth, then B; C is disabled.
    const fracture_point& a1 = discs[0];
    expect_xyz(a1.x, a1.y, a1.z, 100, 200, 45);
    EXPECT_EQ(a1.azimuth, 180);
    EXPECT_EQ(a1.inclination, 10);
    EXPECT_EQ(a1.radius, 4);
    EXPECT_EQ(a1.aperture, 0.3);
    EXPECT_EQ(discs[1].azimuth, 90);
    const fracture_point& b = discs[2];
    expect_xyz(b.x, b.y, b.z, 300 + 20 * cos30, 100, 20);
    EXPECT_EQ(b.aperture, 0.1);
    EXPECT_NEAR(e.xmax, 300 + 20 * cos30, 1e-9);
    EXPECT_NEAR(e.zmin, 20, 1e-9);
    EXPECT_NEAR(e.zmax, 45, 1e-9);
}

TEST_F(ControlPoints, TheBoreholeListKeepsItsCurrentRow)
{
    ASSERT_TRUE(dm->qLocation.locate("Name", db_value(std::string("B"))));
    EXPECT_EQ(enabled_boreholes().size(), 2u);
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "B");
}

TEST_F(ControlPoints, TheFiltersAreReadOnceAndTheSummaryGoesToTheContext)
{
    // The range filter's limits are read only when it is on; the strata
    // switches only with IGNORE_POINTS, and their grids only when on.
    ini_store& s = *settings_store;
    s.write_bool("XYZG_FILTER", "FILTER", false);
    s.write_bool("XYZG_FILTER", "X_FILTER", true);
    s.write_bool("STRATABOUND", "IGNORE_POINTS", false);
    s.write_bool("STRATABOUND", "UPPER_FILTER", true);
    s.write_bool("SHOWFILTER", "ACTIVE", true);
    s.write_bool("DUPECHECK", "ACTIVE", true);
    const xyzg_filter_options o = read_xyzg_filter_options();
    EXPECT_FALSE(o.range.filter);
    EXPECT_FALSE(o.range.x_filter);
    EXPECT_FALSE(o.upper_filter);
    EXPECT_TRUE(o.superface_grid.empty());
    EXPECT_TRUE(o.show_filter);
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();

    // The object works from the options handed in: DUPECHECK turned off
    // after the read does not reach it, and the summary is information
    // for the context alone.
    s.write_bool("DUPECHECK", "ACTIVE", false);
    collecting_run_context context;
    {
        data_to_xyzg_object points(o, context);
        points.add_point(1, 2, 3, 4, "H");
        points.add_point(1, 2, 3, 5, "H");
        EXPECT_EQ(points.duplicates, 1);
    }
    EXPECT_EQ(context.texts(report_severity::status),
              std::vector<std::string>{"Duplicate Point Removed: Borehole ID = H"});
    const std::vector<std::string> summary = context.texts(report_severity::information);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("1 points have been removed by the duplicate point filter."), std::string::npos)
        << summary[0];
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    EXPECT_EQ(status.count("Duplicate Point Removed: Borehole ID = H"), 0);
}

TEST_F(ControlPoints, DuplicateFilterAgreesWithEveryPairCompared)
{
    settings_store->write_bool("DUPECHECK", "ACTIVE", true);
    // Clusters around cell corners, so that close points fall into
    // neighbouring cells; and points exactly at the distance, which stay.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> jitter(-1.5e-6, 1.5e-6);
    std::vector<xyzg_point> input;
    for (int n = 0; n < 3000; ++n) {
        const double base = 1000.0 + double(n % 40) * 1e-5;
        input.push_back({base + jitter(random), 2000.0 + jitter(random), -5.0 + jitter(random), double(n)});
    }
    input.push_back({1.0, 1.0, 1.0, 0});
    input.push_back({1.0 + 1e-6, 1.0, 1.0, 0});
    input.push_back({1.0, 1.0, 1.0 - 0.9e-6, 0});
    std::vector<xyzg_point> kept;
    for (const xyzg_point& p : input) {
        bool duplicate = false;
        for (const xyzg_point& q : kept)
            if (std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)) < 1e-6)
                duplicate = true;
        if (!duplicate) kept.push_back(p);
    }
    {
        data_to_xyzg_object points;
        for (const xyzg_point& p : input) points.add_point(p.x, p.y, p.z, p.g, "H");
        EXPECT_EQ(points.duplicates, int64_t(input.size() - kept.size()));
        EXPECT_EQ(status.count("Duplicate Point Removed: Borehole ID = H"), int(input.size() - kept.size()));
        ASSERT_EQ(points.points.size(), kept.size());
        for (size_t n = 0; n < kept.size(); ++n) EXPECT_EQ(points.points[n].g, kept[n].g) << n;
    }
    ASSERT_GT(kept.size(), 100u);
    ASSERT_LT(kept.size(), input.size() - 100);
}

} // namespace

namespace {

TEST_F(ControlPoints, ResampledDepthsOfIntervalsAndLithology)
{
    // A (collar at 50, vertical) holds one interval 10..20 of each kind.
    extractor_test::run_sql(
        "INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0);"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (2, 1, 10, 20, 1.0);"
        "INSERT INTO LithType (LithTypeId, Name, \"G-Value\") VALUES (1, 'Clay', 3);"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 1, 10, 20);");
    std::vector<xyzg_point> points;
    const auto depths = [&points] {
        std::vector<double> d;
        for (const xyzg_point& p : points) d.push_back(50 - p.z);
        return d;
    };
    xyzg_ranges r;
    // I-Data: the interval's end is not sampled; lithology: both ends are.
    ASSERT_TRUE(extract_idata_points(1, points, true, 5, r));
    EXPECT_EQ(depths(), (std::vector<double>{10, 15}));
    ASSERT_TRUE(extract_lith_points(true, 5, points, r));
    EXPECT_EQ(depths(), (std::vector<double>{10, 15, 20}));
    EXPECT_EQ(points.capacity(), points.size());
    EXPECT_EQ(r.gmin, 3);
}

TEST_F(ControlPoints, LithologyDepthsThatAreNoUsableDepthsAreRefusedBeforeSampling)
{
    // Each depth would keep the sampling down hole A going without end
    // (or for longer than any run): the extraction stops before it with
    // the hole and the depth named, sampled or not.
    extractor_test::run_sql("INSERT INTO LithType (LithTypeId, Name, \"G-Value\") VALUES (1, 'Clay', 3);");
    for (const char* depth : {"9e999", "-9e999", "1e308", "2e7"})
        for (const bool resample : {true, false}) {
            extractor_test::run_sql(std::string("DELETE FROM Lithology;"
                                                "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES "
                                                "(2, 1, 10, 20), (2, 1, 20, ") +
                                    depth + ");");
            std::vector<xyzg_point> points = {{1, 2, 3, 4}};
            xyzg_ranges r;
            EXPECT_FALSE(extract_lith_points(resample, 5, points, r)) << depth;
            EXPECT_TRUE(points.empty()) << depth;
            EXPECT_NE(last_message().find("Borehole A has a lithology depth of"), std::string::npos)
                << depth << ": " << last_message();
            EXPECT_NE(last_message().find("no usable depth"), std::string::npos) << last_message();
        }
    // The deepest depth taken still samples.
    extractor_test::run_sql("DELETE FROM Lithology;"
                            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 1, 9999990, 1e7);");
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(extract_lith_points(true, 5, points, r));
    EXPECT_EQ(points.size(), 3u);
}

TEST_F(ControlPoints, IDataDepthsThatAreNoUsableDepthsAreRefusedBeforeSampling)
{
    // A total depth or an interval depth that is no finite number, or far
    // beyond any hole, kept the sampling down hole A going without end.
    extractor_test::run_sql("INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0);");
    struct {
        const char *total, *depth2, *kind;
    } cases[] = {
        {"9e999", "20", "a total depth"},
        {"1e308", "20", "a total depth"},
        {"100", "9e999", "an i-data depth"},
        {"100", "1e308", "an i-data depth"},
    };
    for (const auto& c : cases) {
        extractor_test::run_sql(std::string("UPDATE Location SET TotalDepth = ") + c.total +
                                " WHERE BhId = 2; DELETE FROM Interval;"
                                "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (2, 1, 10, " +
                                c.depth2 + ", 1.0);");
        std::vector<xyzg_point> points = {{1, 2, 3, 4}};
        xyzg_ranges r;
        EXPECT_FALSE(extract_idata_points(1, points, true, 5, r)) << c.total << " " << c.depth2;
        EXPECT_TRUE(points.empty());
        EXPECT_NE(last_message().find(std::string("Borehole A has ") + c.kind + " of"), std::string::npos)
            << last_message();
    }
    // The deepest depths taken still sample; the sampling starts near the
    // interval's top and takes the multiples of the interval it took
    // before: 3 x 0.1 is just above 0.3 and taken, 6 x 0.1 is just above
    // 0.6, the interval's end, and not.
    struct {
        const char* rows;
        double interval;
        std::vector<double> depths;
    } sampled[] = {
        {"(2, 1, 9999990, 1e7, 1.0)", 5, {9999990, 9999995}},
        {"(2, 1, 0.3, 0.6, 2.0)", 0.1, {3 * 0.1, 4 * 0.1, 5 * 0.1}},
    };
    for (const auto& c : sampled) {
        extractor_test::run_sql(std::string("UPDATE Location SET TotalDepth = 1e7 WHERE BhId = 2; DELETE FROM Interval;"
                                            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES ") +
                                c.rows + ";");
        std::vector<xyzg_point> points;
        xyzg_ranges r;
        ASSERT_TRUE(extract_idata_points(1, points, true, c.interval, r)) << c.rows;
        ASSERT_EQ(points.size(), c.depths.size()) << c.rows;
        for (size_t i = 0; i < c.depths.size(); ++i) EXPECT_NEAR(50 - points[i].z, c.depths[i], 1e-9) << c.rows;
    }
}

} // namespace
