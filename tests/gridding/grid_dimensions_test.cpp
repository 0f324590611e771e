// The gridding dimensions from the settings: the three methods, the
// project copy, the confirmation, the counts, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "tests/support/test_env.h"

namespace {

// Sets a known baseline before each test: method 2 with 51 nodes and scaler 1, no dialog and no
// project copy. The remembered dimensions are emptied too, because method 3 takes its extents from
// them and would otherwise depend on the test before.
struct GridDimensions : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings("2", "51", "1");
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        remember_grid_dimensions({});
    }
    void TearDown() override
    {
        control_points.clear();
        remember_grid_dimensions({});
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // The values are stored as texts, as they would stand in a settings file, which lets the cases
    // pass odd ones such as 1e-300 unchanged.
    void settings(const std::string& method, const std::string& density, const std::string& scaler)
    {
        settings_store->write_string("GRIDSIZE", "DIMENSIONING_METHOD", method);
        settings_store->write_string("GRIDSIZE", "NODE_DENSITY", density);
        settings_store->write_string("GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", scaler);
    }
};

TEST_F(GridDimensions, SpacingsStepTheMaximaAndGiveTheCounts)
{
    control_points = {{0, 0, 0}, {3, 4, 0}, {3, 0, 0}};   // average minimum distance 7/3
    // Method 2 divides the larger extent by the density less one: 100 / 50 = 2, or 30 / 10 = 3,
    // where x then steps 0, 3, 6, 9, 12 past its maximum of 10 and has 5 columns. Method 1
    // multiplies the average minimum distance by the scaler: 7/3 times 1.2857 gives 3. In the last
    // case y has no extent and gets a single row.
    const struct {
        const char* method;
        const char* density;
        const char* scaler;
        double xmin, xmax, ymin, ymax;
        double spacing, stepped_xmax, stepped_ymax;
        int32_t ncols, nrows;
    } cases[] = {
        {"2", "51", "1", 0, 100, 0, 50, 2, 100, 50, 51, 26},
        {"2", "11", "1", 0, 10, 0, 30, 3, 12, 30, 5, 11},
        // Spacing 3 over 0 to 100 steps to 102: 35 columns.
        {"1", "0", "1.2857142857142858", 0, 100, 0, 3, 3, 102, 3, 35, 2},
        {"2", "2", "0", -5, 5, 10, 10, 10, 5, 10, 2, 1},
    };
    for (const auto& c : cases) {
        settings(c.method, c.density, c.scaler);
        // The extents are passed by reference and changed by the call, so the constant cases are
        // copied first.
        double xmin = c.xmin, xmax = c.xmax, ymin = c.ymin, ymax = c.ymax;
        message_scope messages;
        ASSERT_TRUE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value()) << (messages.texts().empty() ? "" : messages.texts()[0]);
        // A tolerance is needed because 7/3 times the scaler is not exactly 3 in binary.
        EXPECT_NEAR(last_grid_dimensions().xspacing, c.spacing, 1e-12);
        EXPECT_EQ(last_grid_dimensions().yspacing, last_grid_dimensions().xspacing);
        EXPECT_NEAR(last_grid_dimensions().xmax, c.stepped_xmax, 1e-9);
        EXPECT_NEAR(last_grid_dimensions().ymax, c.stepped_ymax, 1e-9);
        EXPECT_EQ(last_grid_dimensions().ncols, c.ncols);
        EXPECT_EQ(last_grid_dimensions().nrows, c.nrows);
        // The caller's maxima are moved out to the last node while the minima stay, so the points
        // remain inside the grid.
        EXPECT_EQ(xmax, last_grid_dimensions().xmax);
        EXPECT_EQ(ymin, c.ymin);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(GridDimensions, MethodThreeStartsFromTheCurrentDimensions)
{
    settings("3", "5", "1");
    // The order is minimum, maximum, spacing and count, for x and then for y: 10 to 18 by 1 has 9
    // nodes, 20 to 30 has 11. A density of 5 means 4 intervals.
    remember_grid_dimensions({10, 18, 1, 9, 20, 30, 1, 11});
    // These extents are far from the remembered ones, so the results below show that method 3
    // overwrites what the caller passed in.
    double xmin = 0, xmax = 1000, ymin = 0, ymax = 1000;
    ASSERT_TRUE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    EXPECT_EQ(xmin, 10);
    // The larger of 8 / 4 and 10 / 4; x steps from 10 past 18 to 20.
    EXPECT_EQ(last_grid_dimensions().xspacing, 2.5);
    EXPECT_EQ(xmax, 20);
    EXPECT_EQ(ymin, 20);
    EXPECT_EQ(ymax, 30);
    EXPECT_EQ(last_grid_dimensions().ncols, 5);
    EXPECT_EQ(last_grid_dimensions().nrows, 5);
}

TEST_F(GridDimensions, HardwireCopiesTheProjectDimensions)
{
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
    project_dimension_values project;
    project.Xmin = 100;
    project.Xmax = 200;
    project.Xspacing = 25;
    // A wrong count on purpose: (200 - 100) / 25 + 1 is 5, so 99 must not come through. For y, 20
    // / 4 + 1 gives 6.
    project.Xnodes = 99;
    project.Ymin = -10;
    project.Ymax = 10;
    project.Yspacing = 4;
    // The hook returns the address of the local record, so the spacing set to 0 further down is
    // seen by the next call without setting the hook again.
    core_hooks().project_dimensions.current = [&project] { return &project; };
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    ASSERT_TRUE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    EXPECT_EQ(xmin, 100);
    EXPECT_EQ(xmax, 200);
    EXPECT_EQ(ymin, -10);
    EXPECT_EQ(last_grid_dimensions().ncols, 5) << "the counts are computed again";
    EXPECT_EQ(last_grid_dimensions().nrows, 6);
    // Here the spacings of x and y may differ, 25 and 4, while the three methods use one spacing
    // for both.
    EXPECT_EQ(last_grid_dimensions().yspacing, 4);

    project.Xspacing = 0;
    message_scope messages;
    EXPECT_FALSE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("X-Spacing of the project dimensions"), std::string::npos);
    // The refusal comes before the new dimensions are remembered, so the previous good ones stay
    // in force.
    EXPECT_EQ(last_grid_dimensions().xspacing, 25) << "kept as it was";
}

TEST_F(GridDimensions, TheDialogConfirmsEditsOrCancels)
{
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    grid_size_form shown;
    // The form is copied before it is edited, so shown holds the texts the dialog was opened with
    // and the later checks see the edits.
    gridding_hooks().confirm_dimensions = [&shown](grid_size_form& form) {
        shown = form;
        form.Xspacing = "5";
        form.Ymax = "1,000.5";
        return true;
    };
    double xmin = 0, xmax = 100, ymin = 0, ymax = 50;
    ASSERT_TRUE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    EXPECT_EQ(shown.Xspacing, "2.0");
    EXPECT_EQ(shown.Xmax, "100.0");
    EXPECT_EQ(shown.Xnodes, "51");
    EXPECT_EQ(shown.Ynodes, "26");
    EXPECT_EQ(shown.TotalNodes, "1,326");
    EXPECT_EQ(last_grid_dimensions().xspacing, 5);
    EXPECT_EQ(last_grid_dimensions().ncols, 21);
    // Confirmed values are not stepped to a whole number of cells: 1000.5 / 2 is 500.25, which
    // gives 501 rows, and the maximum stays 1000.5 instead of moving to 1002.
    EXPECT_EQ(last_grid_dimensions().ymax, 1000.5);
    EXPECT_EQ(ymax, 1000.5);
    EXPECT_EQ(last_grid_dimensions().nrows, 501);

    gridding_hooks().confirm_dimensions = [](grid_size_form&) { return false; };
    // With y now reaching 1000.5 the method would compute a spacing of 1000.5 / 50 = 20.01, so the
    // 5 found afterwards shows that a cancelled dialog stores nothing.
    xmax = 7;
    EXPECT_FALSE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    EXPECT_EQ(last_grid_dimensions().xspacing, 5) << "cancel changes nothing more";

    // A confirmed form with an unreadable field is refused like a cancelled one, but with a
    // message that names the field and the dialog.
    gridding_hooks().confirm_dimensions = [](grid_size_form& form) {
        form.Yspacing = "none";
        return true;
    };
    message_scope messages;
    EXPECT_FALSE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("Y-Spacing of the Grid Dimensions dialog"), std::string::npos);
}

// Settings that give no spacing are refused with a message naming them.
TEST_F(GridDimensions, SettingsWithoutASpacingAreRefused)
{
    // In the third case the two points differ in z alone, so their distance is 0. Method 3 fails
    // because the remembered dimensions are empty. In the last case the step would be 16384 / 4 =
    // 4096, less than half the gap between doubles near 1e20, so adding it changes nothing and the
    // maximum could not be reached by stepping.
    const struct {
        const char* method;
        const char* density;
        const char* scaler;
        std::vector<xyz_point> points;
        double xmin, xmax, ymin, ymax;
        const char* message_part;
    } cases[] = {
        {"1", "51", "0", {{0, 0, 0}, {1, 1, 0}}, 0, 1, 0, 1, "AVE_MIN_DISTANCE_SCALER is 0.0"},
        {"1", "51", "-2", {{0, 0, 0}, {1, 1, 0}}, 0, 1, 0, 1, "AVE_MIN_DISTANCE_SCALER is -2.0"},
        {"1", "51", "1", {{3, 3, 0}, {3, 3, 1}}, 3, 3, 3, 3, "average minimum distance is 0"},
        {"2", "1", "1", {}, 0, 10, 0, 10, "NODE_DENSITY is 1"},
        {"2", "-4", "1", {}, 0, 10, 0, 10, "NODE_DENSITY is -4"},
        {"2", "51", "1", {}, 5, 5, 7, 7, "extents of the control points are 0"},
        {"3", "51", "1", {}, 0, 10, 0, 10, "extents of the current gridding dimensions are 0"},
        {"0", "51", "1", {}, 0, 10, 0, 10, "DIMENSIONING_METHOD is 0; it must be 1, 2 or 3."},
        {"4", "51", "1", {}, 0, 10, 0, 10, "DIMENSIONING_METHOD is 4"},
        {"1", "2", "1e-300", {{0, 0, 0}, {1, 0, 0}}, 0, 1, 0, 1, "too small for the extents"},
        {"2", "5", "1", {}, 1e20, 1e20 + 16384, 0, 0, "too small for the extents"},
    };
    for (const auto& c : cases) {
        settings(c.method, c.density, c.scaler);
        control_points = c.points;
        // Clearing them for each case gives method 3 its zero extents and makes the count of 0 at
        // the end show that a refusal stored nothing.
        remember_grid_dimensions({});
        double xmin = c.xmin, xmax = c.xmax, ymin = c.ymin, ymax = c.ymax;
        message_scope messages;
        EXPECT_FALSE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value()) << c.message_part;
        ASSERT_EQ(messages.texts().size(), 1u) << c.message_part;
        EXPECT_NE(messages.texts()[0].find(c.message_part), std::string::npos) << messages.texts()[0];
        EXPECT_EQ(last_grid_dimensions().ncols, 0);
    }
}

TEST(GridSizeForm, NodeCountsOfTheTexts)
{
    // A count is the number of whole steps plus one: 1,000 / 0.5 + 1 = 2,001 and 10 / 2.5 + 1 = 5,
    // together 10,005. A spacing of 0 or an unreadable text gives 0 nodes and so a total of 0. A
    // step larger than the extent leaves one node, and a negative spacing is passed through as it
    // falls: 10 / -5 + 1 = -1.
    const struct {
        const char *xmin, *xmax, *xs, *ymin, *ymax, *ys;
        const char *xnodes, *ynodes, *total;
    } cases[] = {
        {"0", "100", "2", "0", "50", "2", "51", "26", "1,326"},
        {"0", "100", "0", "0", "50", "2", "0", "26", "0"},
        {"x", "100", "2", "0", "50", "2", "0", "26", "0"},
        {"0", "1,000", "0.5", "0", "10", "2.5", "2,001", "5", "10,005"},
        {"0", "1", "3", "0", "10", "-5", "1", "-1", "-1"},
    };
    for (const auto& c : cases) {
        grid_size_form f;
        f.Xmin = c.xmin;
        f.Xmax = c.xmax;
        f.Xspacing = c.xs;
        f.Ymin = c.ymin;
        f.Ymax = c.ymax;
        f.Yspacing = c.ys;
        // The counts are derived from the six texts, so these must be filled in before the call.
        f.update_form();
        EXPECT_EQ(f.Xnodes, c.xnodes) << c.xmin << " " << c.xmax << " " << c.xs;
        EXPECT_EQ(f.Ynodes, c.ynodes);
        EXPECT_EQ(f.TotalNodes, c.total);
    }
}

} // namespace
