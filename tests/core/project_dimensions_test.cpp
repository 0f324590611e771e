/*
 * Project extents, grid spacings and node counts are checked here against hand-worked numbers and
 * against slow reference walks. Points go first through average_minimum_distance; the borehole and
 * datasheet scans turn its average, or a fixed node count, into spacings, and the widening,
 * cleaning, statistics and preview steps work on the project_dimension_values that result. The
 * tests share process-wide state: the number separators, the abort and termination flags and the
 * current status monitor. The fixture puts the separators and the abort flag into a known state
 * before a test, and the test that swaps the monitor restores it itself.
 */
#include "core/project_dimensions.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/status.h"
#include "tests/support/test_env.h"

namespace {

// Tests of this fixture start with the same number separators and no pending abort, whatever ran
// before them in the same process. An abort flag left set would end the next walk after its first
// counted point.
class ProjectDimensions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A point for decimals and a comma for groups: expected texts such as "1,331,000.0" and
        // the reading of settings such as "0.25" depend on this pair.
        set_locale_separators({".", ","});
        abort_requested = false;
    }
    void TearDown() override { test_env::reset_services(); }
};

// The walks written the plain way: every point against every later point,
// summed in list order.
average_distance_result borehole_reference(const std::vector<xy_point>& p)
{
    // This walk follows the rule for boreholes: a neighbour no more than 1e-7 away is passed over
    // and the search goes on to the next one. The last point has no later neighbour, so n distinct
    // points give n - 1 distances. Points at x = 0, 4 and 5 give 4 and 1, a count of 2 and a sum
    // of 5.
    average_distance_result r;
    for (std::size_t j = 0; j < p.size(); ++j) {
        // 1e27 stands for "no neighbour found". It must stay above the distances that occur,
        // because the test after the inner loop counts a point just when something smaller has
        // replaced it.
        double best = 1e27;
        for (std::size_t k = j + 1; k < p.size(); ++k) {
            const double d = distance_2d(p[j].x, p[j].y, p[k].x, p[k].y);
            if (d < best && std::fabs(d) > 1e-7) best = d;
        }
        if (best < 1e27) {
            r.counted += 1;
            r.sum += best;
        }
    }
    return r;
}

// The same walk under the datasheet rule: a coincident later point is accepted as a neighbour at
// distance 0, so it raises the count and adds nothing to the sum. That pulls the average down,
// where the borehole rule would look further.
average_distance_result datasheet_reference(const std::vector<xy_point>& p)
{
    average_distance_result r;
    for (std::size_t j = 0; j < p.size(); ++j) {
        double best = 1e27;
        for (std::size_t k = j + 1; k < p.size(); ++k)
            best = std::min(best, distance_2d(p[k].x, p[k].y, p[j].x, p[j].y));
        // A point without a later neighbour still holds 1e27 here and fails this test, so the last
        // point of the list stays out of the count.
        if (best <= 1e26) {
            r.counted += 1;
            r.sum += best;
        }
    }
    return r;
}

// Random points with repeats and points on a coarse lattice, so that ties
// and coincident points occur.
std::vector<xy_point> random_points(std::size_t n, unsigned seed)
{
    // The seed fixes the generator's sequence, so the size and seed printed by a failing test are
    // enough to make the same points again with the same library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    // Lattice steps 0 to 20 times 50 give coordinates from 0 to 1000, that is 441 places, so large
    // sets are bound to hit some of them repeatedly. Of the ten kinds, 0 repeats an earlier point,
    // 1 and 2 take a lattice place and 3 to 9 take free coordinates.
    std::uniform_int_distribution<int> lattice(0, 20), kind(0, 9);
    std::vector<xy_point> points;
    for (std::size_t i = 0; i < n; ++i) {
        const int k = kind(random);
        // The check for an empty list keeps the remainder from dividing by zero. If the very first
        // draw is kind 0, it falls through to the lattice branch, so the list still ends up with n
        // points.
        if (k == 0 && !points.empty()) points.push_back(points[random() % points.size()]);
        else if (k <= 2) points.push_back({lattice(random) * 50.0, lattice(random) * 50.0});
        else points.push_back({coordinate(random), coordinate(random)});
    }
    return points;
}

// The sums are compared with EXPECT_EQ, not with a tolerance. Floating-point addition depends on
// order, so the fast walk has to find the same distances and also add them in list order; adding
// them place by place could change the last bits and fail here.
TEST_F(ProjectDimensions, IndexedWalkGivesTheBruteForceSumExactly)
{
    // Sizes 0 and 1 have no pair at all and must give a count and a sum of 0; the larger sizes
    // make lattice ties and repeats common.
    for (std::size_t n : {0u, 1u, 2u, 3u, 9u, 17u, 200u, 1500u, 4000u}) {
        for (unsigned seed : {1u, 7u, 2026u}) {
            const auto points = random_points(n, seed);
            const auto fast_b = average_minimum_distance(points, coincident_rule::ignore);
            const auto slow_b = borehole_reference(points);
            EXPECT_EQ(fast_b.counted, slow_b.counted) << n << " points, seed " << seed;
            EXPECT_EQ(fast_b.sum, slow_b.sum) << n << " points, seed " << seed;
            const auto fast_d = average_minimum_distance(points, coincident_rule::count_as_zero);
            const auto slow_d = datasheet_reference(points);
            EXPECT_EQ(fast_d.counted, slow_d.counted) << n << " points, seed " << seed;
            EXPECT_EQ(fast_d.sum, slow_d.sum) << n << " points, seed " << seed;
        }
    }
}

TEST_F(ProjectDimensions, IndexedWalkOnClusteredAndCollinearPoints)
{
    // The spread of scales is the point: neighbours 0.001 apart near x = 1e6, an outlier more than
    // a million units away and a ring of radius 3 round the origin. An index that divides the
    // extent evenly gets very uneven cells from this.
    std::vector<xy_point> points;
    for (int i = 0; i < 300; ++i) points.push_back({1e6 + i * 1e-3, 5.0});  // a tight line
    // These 50 copies also coincide with the first point of the line, which stands 300 places
    // earlier in the list. Under the ignore rule that point must skip them and take the line's
    // next point instead.
    for (int i = 0; i < 50; ++i) points.push_back({1e6, 5.0});             // one spot, many times
    points.push_back({-1e6, -1e6});                                        // a far outlier
    for (int i = 0; i < 100; ++i) points.push_back({std::cos(i) * 3, std::sin(i) * 3});
    EXPECT_EQ(average_minimum_distance(points, coincident_rule::ignore).sum, borehole_reference(points).sum);
    EXPECT_EQ(average_minimum_distance(points, coincident_rule::count_as_zero).sum,
              datasheet_reference(points).sum);
}

// Stacked points: the walk gathers equal coordinates into one place, so
// each case is held to the brute-force definition under both rules.
TEST_F(ProjectDimensions, StackedPointsGiveTheBruteForceSum)
{
    // A point list with the text that SCOPED_TRACE prints when one of its comparisons fails.
    struct stacked_case {
        const char* what;
        std::vector<xy_point> points;
    };
    std::vector<stacked_case> cases;
    cases.push_back({"2000 points at one place", std::vector<xy_point>(2000, xy_point{0, 0})});
    {
        // Five clusters of 300 copies each, interleaved, with a few loose
        // points between them.
        std::vector<xy_point> p;
        const xy_point centres[] = {{0, 0}, {10, 0}, {10, 10}, {1e6, -3}, {-2.5, 7.25}};
        // The index (i * 7) % 5 visits the centres in the order 0, 2, 4, 1, 3, so copies of one
        // place are never adjacent in the list. The 1500 steps give 300 copies of each centre. The
        // first of the 15 loose points, at i = 0, falls on the centre at the origin.
        for (int i = 0; i < 1500; ++i) {
            p.push_back(centres[(i * 7) % 5]);
            if (i % 100 == 0) p.push_back({i * 0.5, -i * 0.25});
        }
        cases.push_back({"five interleaved clusters and loose points", p});
    }
    {
        // Points of one cluster apart by less than the coincidence distance,
        // and +0 beside -0.
        std::vector<xy_point> p;
        // The offsets reach 6e-9 in x and 2e-9 in y, so two of these points are at most about
        // 6.3e-9 apart. The borehole rule treats them as coincident although their coordinates
        // differ; the datasheet rule adds their tiny distances as they are.
        for (int i = 0; i < 800; ++i) p.push_back({5 + (i % 7) * 1e-9, 5 - (i % 3) * 1e-9});
        // +0 and -0 compare equal but have different bits, so gathering points by the bits of
        // their coordinates would split this one place into several.
        for (int i = 0; i < 200; ++i) p.push_back({i % 2 ? 0.0 : -0.0, i % 3 ? -0.0 : 0.0});
        // Standing last, this point gives the earlier ones a later neighbour beyond 1e-7: 0.5 away
        // for a cluster point at (5, 5).
        p.push_back({5.5, 5});
        cases.push_back({"a cluster within 1e-7 and signed zeros", p});
    }
    {
        // The last copy of each place comes first, then the rest: the place
        // stops counting as later long before its copies are walked.
        std::vector<xy_point> p;
        for (int i = 0; i < 600; ++i) p.push_back({static_cast<double>(i % 3), 0});
        std::reverse(p.begin(), p.end());
        // Added after the reversal, so it is the last point and even the final copy at x = 0 still
        // has a later neighbour, about 0.7071 away.
        p.push_back({0.5, 0.5});
        cases.push_back({"copies in reverse order", p});
    }
    for (const stacked_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fast_b = average_minimum_distance(c.points, coincident_rule::ignore);
        const auto slow_b = borehole_reference(c.points);
        EXPECT_EQ(fast_b.counted, slow_b.counted);
        EXPECT_EQ(fast_b.sum, slow_b.sum);
        const auto fast_d = average_minimum_distance(c.points, coincident_rule::count_as_zero);
        const auto slow_d = datasheet_reference(c.points);
        EXPECT_EQ(fast_d.counted, slow_d.counted);
        EXPECT_EQ(fast_d.sum, slow_d.sum);
    }
    // By hand: every borehole at one collar has no neighbour to count; as
    // datasheet points, all but the last count 0.
    const auto one_place = average_minimum_distance(cases[0].points, coincident_rule::ignore);
    EXPECT_EQ(one_place.counted, 0);
    const auto one_place_sheet = average_minimum_distance(cases[0].points, coincident_rule::count_as_zero);
    EXPECT_EQ(one_place_sheet.counted, 1999);
    EXPECT_EQ(one_place_sheet.sum, 0.0);
}

// The first two points coincide. Ignoring that, both find the third point at 50, so the average is
// 100 / 2 = 50. Counted as zero, the distances are 0 and 50 and the average is 50 / 2 = 25. The
// count is 2 either way, since the last point has no later neighbour.
TEST_F(ProjectDimensions, CoincidentPointsByRule)
{
    const std::vector<xy_point> points = {{0, 0}, {0, 0}, {30, 40}};
    const auto boreholes = average_minimum_distance(points, coincident_rule::ignore);
    EXPECT_EQ(boreholes.counted, 2);
    EXPECT_DOUBLE_EQ(boreholes.average(), 50.0);
    const auto sheet = average_minimum_distance(points, coincident_rule::count_as_zero);
    EXPECT_EQ(sheet.counted, 2);
    EXPECT_DOUBLE_EQ(sheet.average(), 25.0);
    // Only coincident points: nothing counts, and the average is 0, not 0/0.
    const auto same = average_minimum_distance({{3, 3}, {3, 3}}, coincident_rule::ignore);
    EXPECT_EQ(same.counted, 0);
    EXPECT_EQ(same.average(), 0.0);
}

// The flag is set before the walk starts, yet one distance is still counted, so a stopped walk has
// something to report. The walk also clears the flag; otherwise the next walk would stop at once
// too.
TEST_F(ProjectDimensions, AbortRequestedStopsTheWalkAndIsCleared)
{
    const auto points = random_points(100, 3);
    abort_requested = true;
    const auto r = average_minimum_distance(points, coincident_rule::ignore);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.counted, 1);
    EXPECT_FALSE(abort_requested);
}

// Two further ways to stop a walk, each with the same result as the abort flag: one counted point
// and aborted set. They differ in what remains afterwards, as termination_requested must still be
// set when the walk returns.
TEST_F(ProjectDimensions, TheMonitorsCancelAndASigtermStopTheWalk)
{
    struct stop_case {
        const char* name;
        bool cancel_on_monitor, sigterm;
    };
    for (const stop_case c : {stop_case{"Cancel", true, false}, stop_case{"SIGTERM", false, true}}) {
        TStatusMonitor monitor;
        TStatusMonitor* previous = current_status_monitor;
        // The global now points to a local object, so the previous pointer has to go back before
        // this round of the loop ends and the monitor is destroyed.
        current_status_monitor = &monitor;
        if (c.cancel_on_monitor) monitor.SetState(TStatusState::aborted);
        termination_requested = c.sigterm;
        const auto r = average_minimum_distance(random_points(100, 4), coincident_rule::count_as_zero);
        // Read before the reset on the next line; afterwards it could no longer be told whether
        // the walk had left the request standing.
        const bool still_requested = termination_requested;
        termination_requested = false;
        current_status_monitor = previous;
        EXPECT_TRUE(r.aborted) << c.name;
        EXPECT_EQ(r.counted, 1) << c.name;
        // The request to end stays for the command-file run around it.
        EXPECT_EQ(still_requested, c.sigterm) << c.name;
    }
}

// With the stop requested beforehand, the scan has just the distance from x = 0 to x = 4 and uses
// it as the average. A full walk would give (4 + 1) / 2 = 2.5, so 4.0 shows that the cancelled
// walk's partial result is used and not thrown away.
TEST_F(ProjectDimensions, CancelledBoreholeScanUsesTheFirstDistance)
{
    const std::vector<borehole_location> rows = {{true, 0, 0}, {true, 4, 0}, {true, 5, 0}};
    abort_requested = true;
    const auto r = scan_borehole_rows({}, true, rows, {0, 0, 0}, {5, 0, 10}, dimension_scan_options{});
    EXPECT_TRUE(r.aborted);
    EXPECT_DOUBLE_EQ(r.average, 4.0);
    EXPECT_FALSE(abort_requested);
}

// Three boreholes in a row 10 apart, average distance, resolution 0.25,
// 25 vertical nodes, no cleaning.
TEST_F(ProjectDimensions, BoreholeScanThreeInARow)
{
    const std::vector<borehole_location> rows = {{true, 0, 0}, {true, 10, 0}, {true, 20, 0}};
    const auto r = scan_borehole_rows({}, false, rows, {0, 0, -50}, {20, 0, 0}, dimension_scan_options{});
    ASSERT_TRUE(r.has_average);
    EXPECT_DOUBLE_EQ(r.average, 10.0);  // the last borehole has no later neighbour
    project_dimension_values d = r.dims;
    EXPECT_DOUBLE_EQ(d.Xmin, 0);
    EXPECT_DOUBLE_EQ(d.Xmax, 20);
    // The average distance 10 times the resolution 0.25.
    EXPECT_DOUBLE_EQ(d.Xspacing, 2.5);
    EXPECT_DOUBLE_EQ(d.Ymin, -10);  // the flat Y axis gets half the X extent each side
    EXPECT_DOUBLE_EQ(d.Ymax, 10);
    EXPECT_DOUBLE_EQ(d.Yspacing, 2.5);
    EXPECT_DOUBLE_EQ(d.Zmin, -50);
    EXPECT_DOUBLE_EQ(d.Zmax, 0);
    // 25 nodes bound 24 intervals, so the depth of 50 is divided by 24, not by 25.
    EXPECT_DOUBLE_EQ(d.Zspacing, 50.0 / 24);
    const auto s = compute_dimension_statistics(d);
    ASSERT_TRUE(s.valid) << s.status;
    // 20 / 2.5 gives 8 intervals and so 9 nodes; the statistics write the node counts back into d.
    EXPECT_EQ(d.Xnodes, 9);
    EXPECT_EQ(d.Ynodes, 9);
    EXPECT_EQ(d.Znodes, 25);
}

// The second argument chooses between enabled rows and all rows. Without the disabled row at x = 5
// the one distance is 10; with it there are two distances of 5.
TEST_F(ProjectDimensions, BoreholeScanTakesEnabledOrAll)
{
    const std::vector<borehole_location> rows = {{true, 0, 0}, {false, 5, 0}, {true, 10, 0}};
    const dimension_scan_options o;
    EXPECT_DOUBLE_EQ(scan_borehole_rows({}, false, rows, {0, 0, 0}, {10, 10, 10}, o).average, 10.0);
    EXPECT_DOUBLE_EQ(scan_borehole_rows({}, true, rows, {0, 0, 0}, {10, 10, 10}, o).average, 5.0);
}

// A count of n nodes is divided into n - 1 intervals: 11 nodes over 100 give 10, 21 over 200 give
// 10, and 6 vertical nodes over 10 give 2. The other rows cover text that is no usable count.
TEST_F(ProjectDimensions, BoreholeScanFixedNodes)
{
    struct row {
        const char *fx, *fy, *v;
        double xspacing, yspacing, zspacing;
    } rows[] = {
        {"11", "21", "6", 10, 10, 2},
        {"abc", "0", "0", 100.0 / 9, 200.0 / 9, 1},  // unreadable or not positive: 10 nodes; V <= 0: 10 intervals
        {"1", "2", "1", 100, 200, 10},                 // one node: one interval, never a division by 0
    };
    for (const auto& c : rows) {
        dimension_scan_options o;
        o.average_distance = false;
        o.fixed_x_nodes = c.fx;
        o.fixed_y_nodes = c.fy;
        o.vertical_resolution = c.v;
        // No boreholes are passed, so the spacings can come from nothing but the given corners and
        // the node counts.
        const auto r = scan_borehole_rows({}, true, {}, {0, 0, 0}, {100, 200, 10}, o);
        EXPECT_FALSE(r.has_average);
        EXPECT_DOUBLE_EQ(r.dims.Xspacing, c.xspacing) << c.fx;
        EXPECT_DOUBLE_EQ(r.dims.Yspacing, c.yspacing) << c.fy;
        EXPECT_DOUBLE_EQ(r.dims.Zspacing, c.zspacing) << c.v;
    }
}

TEST_F(ProjectDimensions, ZeroAverageDistanceNeverLeavesAZeroSpacing)
{
    // One borehole: no distance at all, so the spacing falls back to ten
    // intervals of the (widened) extent.
    const auto r = scan_borehole_rows({}, true, {{true, 5, 5}}, {5, 5, 0}, {5, 5, 0}, dimension_scan_options{});
    EXPECT_EQ(r.average, 0.0);
    EXPECT_DOUBLE_EQ(r.dims.Xmin, 4);
    EXPECT_DOUBLE_EQ(r.dims.Xmax, 6);
    EXPECT_DOUBLE_EQ(r.dims.Xspacing, 0.2);
    EXPECT_DOUBLE_EQ(r.dims.Yspacing, 0.2);
    EXPECT_GT(r.dims.Zspacing, 0);
    project_dimension_values d = r.dims;
    EXPECT_TRUE(compute_dimension_statistics(d).valid);
}

// A flat axis is widened on each side by half the extent of an axis that is not flat. In the first
// row Y spans 100, so X goes from 5 to 5 - 50 = -45 and 5 + 50 = 55. Where X and Y could both
// serve, as for the flat Z, X is taken: 50 each side, not 25. If nothing has an extent, each side
// gets 1.
TEST_F(ProjectDimensions, WidenFlatAxes)
{
    struct row {
        project_dimension_values in;
        double xmin, xmax, ymin, ymax, zmin, zmax;
    };
    auto box = [](double x0, double x1, double y0, double y1, double z0, double z1) {
        project_dimension_values d;
        d.Xmin = x0, d.Xmax = x1, d.Ymin = y0, d.Ymax = y1, d.Zmin = z0, d.Zmax = z1;
        return d;
    };
    const row rows[] = {
        {box(5, 5, 0, 100, 0, 10), -45, 55, 0, 100, 0, 10},  // flat X from Y
        {box(5, 5, 7, 7, 0, 10), 0, 10, 2, 12, 0, 10},       // flat X and Y from Z
        {box(0, 100, 0, 50, 3, 3), 0, 100, 0, 50, -47, 53},  // flat Z from X
        {box(5, 5, 7, 7, 3, 3), 4, 6, 6, 8, 2, 4},           // a point: +-1
        {box(0, 10, 0, 20, 0, 30), 0, 10, 0, 20, 0, 30},     // nothing flat
    };
    for (const auto& c : rows) {
        project_dimension_values d = c.in;
        widen_flat_axes(d);
        EXPECT_DOUBLE_EQ(d.Xmin, c.xmin);
        EXPECT_DOUBLE_EQ(d.Xmax, c.xmax);
        EXPECT_DOUBLE_EQ(d.Ymin, c.ymin);
        EXPECT_DOUBLE_EQ(d.Ymax, c.ymax);
        EXPECT_DOUBLE_EQ(d.Zmin, c.zmin);
        EXPECT_DOUBLE_EQ(d.Zmax, c.zmax);
    }
}

// With cleaning on, the spacing 9.7466 becomes 10 and the borders move outwards to multiples of
// it: 1.234 down to 0 and 98.7 up to 100. Borders already on a multiple, such as Y from 0 to 50,
// stay where they are.
TEST_F(ProjectDimensions, CleaningRoundsSpacingsAndBorders)
{
    project_dimension_values d;
    d.Xmin = 1.234, d.Xmax = 98.7, d.Xnodes = 10, d.Xspacing = 9.7466;
    d.Ymin = 0, d.Ymax = 50, d.Ynodes = 5, d.Yspacing = 9.7466;
    d.Zmin = 0, d.Zmax = 10, d.Znodes = 5, d.Zspacing = 2;
    dimension_scan_options o;
    project_dimension_values unchanged = d;
    apply_margins_and_clean(unchanged, o);
    EXPECT_EQ(unchanged, d) << "without Clean Data nothing changes, margins included";
    o.clean_numbers = true;
    apply_margins_and_clean(d, o);
    EXPECT_DOUBLE_EQ(d.Xspacing, 10);
    EXPECT_DOUBLE_EQ(d.Yspacing, 10);
    EXPECT_DOUBLE_EQ(d.Zspacing, 2);
    EXPECT_DOUBLE_EQ(d.Xmin, 0);
    EXPECT_DOUBLE_EQ(d.Xmax, 100);
    EXPECT_DOUBLE_EQ(d.Ymin, 0);
    EXPECT_DOUBLE_EQ(d.Ymax, 50);
    EXPECT_DOUBLE_EQ(d.Zmin, 0);
    EXPECT_DOUBLE_EQ(d.Zmax, 10);
}

// The margin is added before the borders are rounded outwards. 10 % of 50 is 5, so X becomes -5 to
// 35 and Y -5 to 45; on a spacing of 10 these end at -10 to 40 and -10 to 50. Z has neither an
// extent nor a spacing, and its spacing must come back as 0.
TEST_F(ProjectDimensions, MarginsWidenByPercentOfTheDiagonal)
{
    project_dimension_values d;
    d.Xmin = 0, d.Xmax = 30, d.Xnodes = 4;
    d.Ymin = 0, d.Ymax = 40;
    d.Zmin = 0, d.Zmax = 0, d.Zspacing = 0;
    dimension_scan_options o;
    o.clean_numbers = true;
    o.horizontal_margin = "10";  // 10 % of the diagonal 50
    o.vertical_margin = "0";
    apply_margins_and_clean(d, o);
    EXPECT_DOUBLE_EQ(d.Xspacing, 10);  // 40 / 4 nodes gives the fine interval 10
    EXPECT_DOUBLE_EQ(d.Xmin, -10);
    EXPECT_DOUBLE_EQ(d.Xmax, 40);
    EXPECT_DOUBLE_EQ(d.Ymin, -10);
    EXPECT_DOUBLE_EQ(d.Ymax, 50);
    EXPECT_DOUBLE_EQ(d.Zspacing, 0);
}

// Builds a datasheet from rows of text. Row 0 is the title row and data starts at row 1, which is
// why row_count is one more than the number of rows. Columns count from 1 as well.
datasheet_cells sheet_of(const std::vector<std::vector<std::string>>& rows)
{
    datasheet_cells sheet;
    sheet.row_count = static_cast<int>(rows.size()) + 1;
    // The rows are captured by value because the returned sheet outlives the argument. A row
    // number must stay below row_count, since the vector is indexed without a check; a column past
    // the end of a short row reads as empty text.
    sheet.cell = [rows](int column, int row) -> std::string {
        if (row < 1 || column < 1) return "title";
        const auto& r = rows[static_cast<std::size_t>(row - 1)];
        return static_cast<std::size_t>(column) <= r.size() ? r[static_cast<std::size_t>(column - 1)] : "";
    };
    return sheet;
}

// The row of letters is skipped, leaving points at x = 0, 10 and 20 with an average distance of
// 10. Times 0.5 that is a spacing of 5, and 20 / 5 + 1 gives 5 nodes. The vertical resolution is a
// node count: 3 nodes over 1 to 3 make 2 intervals of 1.
TEST_F(ProjectDimensions, DatasheetScanAverageDistance)
{
    const auto sheet = sheet_of({{"0", "0", "1"}, {"10", "0", "2"}, {"x", "y", "z"}, {"20", "0", "3"}});
    dimension_scan_options o;
    o.horizontal_resolution = "0.5";
    o.vertical_resolution = "3";
    const auto r = scan_datasheet_cells({}, sheet, datasheet_scan_settings{}, o, {});
    ASSERT_TRUE(r.has_average);
    EXPECT_DOUBLE_EQ(r.average, 10);
    EXPECT_DOUBLE_EQ(r.dims.Xmin, 0);
    EXPECT_DOUBLE_EQ(r.dims.Xmax, 20);
    EXPECT_DOUBLE_EQ(r.dims.Xspacing, 5);
    EXPECT_EQ(r.dims.Xnodes, 5);
    EXPECT_DOUBLE_EQ(r.dims.Ymin, -10);
    EXPECT_DOUBLE_EQ(r.dims.Ymax, 10);
    EXPECT_DOUBLE_EQ(r.dims.Yspacing, 5);
    EXPECT_DOUBLE_EQ(r.dims.Zmin, 1);
    EXPECT_DOUBLE_EQ(r.dims.Zmax, 3);
    EXPECT_DOUBLE_EQ(r.dims.Zspacing, 1);
    EXPECT_EQ(r.dims.Znodes, 3);
}

// The one counted distance is 0, so a spacing derived from the average would be 0 too and the
// later division by it would fail. The scan has to fall back to a positive spacing that the
// statistics accept.
TEST_F(ProjectDimensions, DatasheetCoincidentPointsGiveZeroWithoutDividingByIt)
{
    const auto sheet = sheet_of({{"7", "7", "1"}, {"7", "7", "5"}});
    const auto r = scan_datasheet_cells({}, sheet, datasheet_scan_settings{}, dimension_scan_options{}, {});
    EXPECT_EQ(r.average, 0.0);
    project_dimension_values d = r.dims;
    EXPECT_GT(d.Xspacing, 0);
    EXPECT_GT(d.Yspacing, 0);
    EXPECT_TRUE(compute_dimension_statistics(d).valid);
}

// A single point is flat on all three axes, so each is widened by 1 on both sides to an extent of
// 2. The default of 25 nodes then gives 2 / 24.
TEST_F(ProjectDimensions, DatasheetFixedNodesOverOnePointWidensByOne)
{
    const auto sheet = sheet_of({{"5", "7", "3"}});
    dimension_scan_options o;
    o.average_distance = false;
    const auto r = scan_datasheet_cells({}, sheet, datasheet_scan_settings{}, o, {});
    EXPECT_DOUBLE_EQ(r.dims.Xmin, 4);
    EXPECT_DOUBLE_EQ(r.dims.Xmax, 6);
    EXPECT_DOUBLE_EQ(r.dims.Ymin, 6);
    EXPECT_DOUBLE_EQ(r.dims.Ymax, 8);
    EXPECT_DOUBLE_EQ(r.dims.Zmin, 2);
    EXPECT_DOUBLE_EQ(r.dims.Zmax, 4);
    EXPECT_DOUBLE_EQ(r.dims.Xspacing, 2.0 / 24);
    EXPECT_DOUBLE_EQ(r.dims.Zspacing, 2.0 / 24);
}

// With scan_z off the Z limits in start must survive the scan. The rows have two cells, so a scan
// that read the third column anyway would find empty text there.
TEST_F(ProjectDimensions, DatasheetScanKeepsUnscannedAxes)
{
    project_dimension_values start;
    start.Zmin = -5, start.Zmax = 5, start.Zspacing = 1;
    datasheet_scan_settings s;
    s.scan_z = false;
    dimension_scan_options o;
    o.average_distance = false;
    o.vertical_resolution = "11";
    const auto r = scan_datasheet_cells(start, sheet_of({{"0", "0"}, {"10", "20"}}), s, o, {});
    EXPECT_DOUBLE_EQ(r.dims.Zmin, -5);
    EXPECT_DOUBLE_EQ(r.dims.Zmax, 5);
    EXPECT_DOUBLE_EQ(r.dims.Xmax, 10);
    EXPECT_DOUBLE_EQ(r.dims.Ymax, 20);
}

// A row_count of 10002 is one title row and 10001 data rows, and the question is asked with that
// second number. The answer no skips the distance walk: the extents found in the cells are kept,
// while the spacing stays as it was in start.
TEST_F(ProjectDimensions, DatasheetSlowQuestionDeclinedKeepsOnlyExtents)
{
    datasheet_cells sheet;
    sheet.row_count = 10002;
    sheet.cell = [](int column, int row) { return std::to_string(column == 3 ? 1 : row * column); };
    // -1 can't be a number of points, so it would show that the question was never asked.
    int64_t asked = -1;
    const project_dimension_values start;
    const auto r = scan_datasheet_cells(start, sheet, datasheet_scan_settings{}, dimension_scan_options{},
                                        [&](int64_t n) {
                                            asked = n;
                                            return false;
                                        });
    EXPECT_EQ(asked, 10001);
    EXPECT_TRUE(r.declined);
    EXPECT_FALSE(r.has_average);
    EXPECT_DOUBLE_EQ(r.dims.Xmin, 1);
    EXPECT_DOUBLE_EQ(r.dims.Xmax, 10001);
    EXPECT_DOUBLE_EQ(r.dims.Xspacing, start.Xspacing);
}

// The interval count is rounded to the nearest whole number, a half going to the even one, and
// then 1 is added: 10.5 becomes 10 and 11 nodes, 11.5 becomes 12 and 13 nodes, 9.5 becomes 10 and
// 11 nodes. A spacing of 0 gives one node, and a quotient too large for a double is held at
// INT32_MAX.
TEST_F(ProjectDimensions, NodeCountsRoundHalfToEven)
{
    struct row {
        double max;
        int32_t nodes;
    } rows[] = {{100, 11}, {105, 11}, {115, 13}, {95, 11}};
    for (const auto& c : rows) EXPECT_EQ(node_count(0, c.max, 10), c.nodes) << c.max;
    EXPECT_EQ(node_count(0, 10, 0), 1);
    EXPECT_EQ(node_count(0, 1e300, 1e-300), INT32_MAX);
}

// The rows stand in the order in which the statistics look at the fields: minimum, maximum and
// spacing of X, then of Y, then of Z. A change in that order changes which message the user gets
// when several values are missing.
TEST_F(ProjectDimensions, FirstUndefinedValueIsNamed)
{
    struct row {
        double project_dimension_values::*field;
        const char* status;
    } rows[] = {
        {&project_dimension_values::Xmin, "X-MINIMUM IS UNDEFINED"},
        {&project_dimension_values::Xmax, "X-MAXIMUM IS UNDEFINED"},
        {&project_dimension_values::Xspacing, "X-SPACING IS UNDEFINED"},
        {&project_dimension_values::Ymin, "Y-MINIMUM IS UNDEFINED"},
        {&project_dimension_values::Ymax, "Y-MAXIMUM IS UNDEFINED"},
        {&project_dimension_values::Yspacing, "Y-SPACING IS UNDEFINED"},
        {&project_dimension_values::Zmin, "Z-MINIMUM IS UNDEFINED"},
        {&project_dimension_values::Zmax, "Z-MAXIMUM IS UNDEFINED"},
        {&project_dimension_values::Zspacing, "Z-SPACING IS UNDEFINED"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        project_dimension_values d;
        // This one and every later one undefined: the first is named.
        for (std::size_t k = i; k < std::size(rows); ++k) d.*rows[k].field = undefined_value;
        const auto s = compute_dimension_statistics(d);
        EXPECT_FALSE(s.valid);
        EXPECT_EQ(s.status, rows[i].status);
    }
    // Spacings that are defined but not positive are reported in axis order as well: Y before Z,
    // and X before both once it is bad too.
    project_dimension_values d;
    d.Yspacing = 0;
    d.Zspacing = -1;
    EXPECT_EQ(compute_dimension_statistics(d).status, "Y-SPACING <= 0");
    d.Xspacing = -2;
    EXPECT_EQ(compute_dimension_statistics(d).status, "X-SPACING <= 0");
}

// With 11 nodes an axis the products are 121 and 1,331. The areas and volumes are those products
// times one cell: 121 * 100 = 12,100 and 1,331 * 1,000 = 1,331,000, not the 10,000 and 1,000,000
// of the bare extents.
TEST_F(ProjectDimensions, StatisticsAndRangeChecks)
{
    project_dimension_values d;  // 0..100 by 10 on every axis
    auto s = compute_dimension_statistics(d);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.Xnodes, (display_value{false, "11"}));
    EXPECT_EQ(s.GridNodes, (display_value{false, "121"}));
    EXPECT_EQ(s.SolidNodes, (display_value{false, "1,331"}));
    EXPECT_EQ(s.CellArea, (display_value{false, "100.0"}));
    EXPECT_EQ(s.GridArea, (display_value{false, "12,100.0"}));
    EXPECT_EQ(s.VoxelVolume, (display_value{false, "1,000.0"}));
    EXPECT_EQ(s.SolidVolume, (display_value{false, "1,331,000.0"}));
    EXPECT_EQ(s.ProjectSize2D.text, format_real(6, std::sqrt(20000.0)));
    EXPECT_EQ(s.ProjectSize3D.text, format_real(6, std::sqrt(30000.0)));
    EXPECT_EQ(s.Xmidpoint, "50.0");
    d.Xmax = 2468.5;  // a grouped text still reads back
    EXPECT_EQ(str_to_real_def(format_real(6, d.Xmax), 0), 2468.5);

    d.Xmax = 99990;  // 10000 nodes
    d.Ymax = 0;      // a single node, a zero range
    s = compute_dimension_statistics(d);
    EXPECT_EQ(s.Xnodes, (display_value{true, "Error (# > 10000)"}));
    EXPECT_EQ(s.Ynodes, (display_value{true, "Error (# <= 1)"}));
    EXPECT_EQ(s.Yrange, (display_value{true, "Error (# <= 0)"}));
    EXPECT_TRUE(s.valid) << "range errors are shown, they do not make the dimensions invalid";

    // Both limits are exclusive: 1,000,000 and 2 are refused for the range from 2 to 1,000,000,
    // and 999,999 is shown.
    EXPECT_EQ(show_count_in_range(1000000, 2, 1000000), (display_value{true, "Error (# > 1000000)"}));
    EXPECT_EQ(show_count_in_range(2, 2, 1000000), (display_value{true, "Error (# <= 2)"}));
    EXPECT_EQ(show_count_in_range(999999, 2, 1000000), (display_value{false, "999,999"}));
    EXPECT_EQ(show_positive_measure(1e-8).error, true);
    EXPECT_EQ(show_positive_measure(-3), (display_value{false, "-3.0"}));
}

// The preview counts intervals, not nodes: 100 / 10 gives 10 for each direction, where the
// statistics give 11. The memory is 1,000 voxels at 8 bytes each.
TEST_F(ProjectDimensions, PreviewOfEqualRanges)
{
    project_dimension_values d;  // 0..100 by 10
    const auto p = compute_project_preview(d, 300, 300);
    EXPECT_EQ(p.counts_text,
              "10 East/West Nodes x 10 North/South Nodes x 10 Vertical Nodes = 1,000 Total Voxels");
    EXPECT_EQ(p.memory_text, "Memory = 8,000 bytes");
    ASSERT_EQ(p.lines.size(), 66u);  // 11 lines per direction on each of the three faces, two each
    // The first x line: (0, 0, 0) to (0, 0, 100); the far corner projects
    // to (1.5, 1.5), so the scale is 1.5 and z = 100 lies 200 pixels up.
    EXPECT_EQ(p.lines[0].x1, 0);
    EXPECT_EQ(p.lines[0].y1, 300);
    EXPECT_EQ(p.lines[0].x2, 0);
    EXPECT_EQ(p.lines[0].y2, 100);
    EXPECT_EQ(p.lines[0].rgb, 0x808080u);
    // Doubling the width doubles the scale, so z = 100 now lies 600 / 1.5 = 400 pixels up while
    // the base stays at 300. The line ends at -100, above the top edge, and isn't cut off there.
    const auto wider = compute_project_preview(d, 600, 300);
    EXPECT_EQ(wider.lines[0].y2, 300 - 400);
}

// A zero spacing, a box without any extent and an undefined limit must each give an empty line
// list while the text is still filled in. The zero spacing is shown as 0 nodes, which makes the
// product 0 instead of dividing by it.
TEST_F(ProjectDimensions, PreviewWithoutUsableDimensionsDrawsNothing)
{
    project_dimension_values zero_spacing;
    zero_spacing.Yspacing = 0;
    project_dimension_values flat;
    flat.Xmax = flat.Ymax = flat.Zmax = 0;
    project_dimension_values undefined;
    undefined.Zmin = undefined_value;
    for (const auto& d : {zero_spacing, flat, undefined}) {
        const auto p = compute_project_preview(d, 200, 100);
        EXPECT_TRUE(p.lines.empty());
        EXPECT_FALSE(p.counts_text.empty());
    }
    EXPECT_EQ(compute_project_preview(zero_spacing, 10, 10).counts_text,
              "10 East/West Nodes x 0 North/South Nodes x 10 Vertical Nodes = 0 Total Voxels");
}

} // namespace
