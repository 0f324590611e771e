// The section locator: what each FENCELOC STYLE leaves in the profile
// settings and the Section and Fence tables in each mode, the map form
// reached through its hook (what it is handed, its answer, the Snap state
// kept), batch runs without a map, and point tables that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/globals.h"
#include "diagramprograms/section_locator.h"
#include "platform/database.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/support/test_env.h"

namespace {

using locator_rows = std::vector<std::vector<double>>;

struct SectionLocator : e2_test::E2Fixture {
    void SetUp() override
    {
        E2Fixture::SetUp();
        settings_store->write_integer("FENCELOC", "STYLE", 1);
        settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
        settings_store->write_bool("FENCELOC", "SNAP", true);
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", false);
        settings_store->write_float("PROFILE", "X1", 1);
        settings_store->write_float("PROFILE", "Y1", 2);
        settings_store->write_float("PROFILE", "X2", 3);
        settings_store->write_float("PROFILE", "Y2", 4);
        // A title line, a line with a missing value, a short line, then
        // the good lines with a comment after their fields.
        test_env::write_file(project_folder() + "/xy.tab",
                             "X\tY\n10\t20\tfirst\n-1e27\t5\n7\n30\t40\n50\t60\tlast\n");
        test_env::write_file(project_folder() + "/pairs.tab",
                             "X1\tY1\tX2\tY2\n0\t0\t100\t0\tone\n5\t\t6\t7\n100\t0\t100\t50\n");
        settings_store->write_string("TABLES", "XY_TABLE", "xy.tab");
        settings_store->write_string("TABLES", "XY_PAIR_TABLE", project_folder() + "/pairs.tab");
        // What an earlier run left.
        sql("INSERT INTO Section (X, Y) VALUES (-1, -2), (-3, -4);");
        sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (9, 9, 8, 8);");
    }
    void TearDown() override
    {
        batch_mode = false;
        E2Fixture::TearDown();
    }

    locator_rows table(const std::string& sql_text) { return project_test::real_rows(dm->connection(), sql_text); }
    locator_rows sections() { return table("SELECT X, Y FROM Section ORDER BY SectionId"); }
    locator_rows fences() { return table("SELECT X1, Y1, X2, Y2 FROM Fence ORDER BY FenceId"); }
    bool snap_setting() { return settings_store->read_bool("FENCELOC", "SNAP", false); }
};

const locator_rows old_sections{{-1, -2}, {-3, -4}};
const locator_rows old_fences{{9, 9, 8, 8}};

TEST_F(SectionLocator, EachStyleFillsItsStoreInEachMode)
{
    struct row {
        const char* what;
        int style;
        int mode;
        locator_rows section;
        locator_rows fence;
    };
    const locator_rows profile_fence{{1, 2, 3, 4}};
    const row cases[] = {
        // The profile line becomes the one fence panel whatever the mode;
        // the section is left as it was.
        {"style 2 profile", 2, 1, old_sections, profile_fence},
        {"style 2 section", 2, 2, old_sections, profile_fence},
        {"style 2 fence", 2, 3, old_sections, profile_fence},
        // The point tables in file order, unreadable lines dropped.
        {"style 3 section", 3, 2, {{10, 20}, {30, 40}, {50, 60}}, old_fences},
        {"style 3 fence", 3, 3, old_sections, {{0, 0, 100, 0}, {100, 0, 100, 50}}},
        // A profile always comes from PROFILE X1..Y2.
        {"style 3 profile", 3, 1, old_sections, old_fences},
        // The map (none here) would have located the lines.
        {"style 1 section", 1, 2, old_sections, old_fences},
    };
    for (const row& c : cases) {
        sql("DELETE FROM Section; DELETE FROM Fence;");
        sql("INSERT INTO Section (X, Y) VALUES (-1, -2), (-3, -4); INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (9, 9, 8, 8);");
        settings_store->write_integer("FENCELOC", "STYLE", c.style);
        EXPECT_TRUE(locate_section_lines(c.mode, false, false, true, 0, 0, 100, 100)) << c.what;
        EXPECT_EQ(sections(), c.section) << c.what;
        EXPECT_EQ(fences(), c.fence) << c.what;
        EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X2"), 3) << c.what;
    }
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];
}

TEST_F(SectionLocator, ATableWithAFieldThatIsNoNumberIsRefusedNamingIt)
{
    // The title line is passed over; the word below it is no coordinate.
    const std::string file = project_folder() + "/xy.tab";
    test_env::write_file(file, "X\tY\nnorth\teast\n");
    settings_store->write_integer("FENCELOC", "STYLE", 3);
    EXPECT_FALSE(locate_section_lines(2, false, false, true, 0, 0, 1, 1));
    EXPECT_EQ(sections(), old_sections) << "the table keeps its rows";
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(messages->texts()[0], "Error: Line 2 of \"" + file + "\": field 1 \"north\" is not a number.");
    messages->messages.clear();
}

TEST_F(SectionLocator, TheMapIsHandedTheCallAndItsAnswerIsTheResult)
{
    struct row {
        const char* what;
        int style;
        bool show_map;
        bool shown;
        bool answer;
    };
    const row cases[] = {
        {"style 1 confirmed", 1, false, true, true},
        {"style 1 cancelled", 1, false, true, false},
        {"style 2 checked on the map", 2, true, true, true},
        {"style 3 checked on the map and cancelled", 3, true, true, false},
        {"style 2 without the map", 2, false, false, false},
    };
    for (const row& c : cases) {
        std::vector<section_map_request> calls;
        locator_rows fence_when_shown;
        section_locator_hooks().show_map = [&](section_map_request& r) {
            calls.push_back(r);
            fence_when_shown = fences();
            r.snap = false;  // the user unchecks Snap
            return c.answer;
        };
        settings_store->write_integer("FENCELOC", "STYLE", c.style);
        settings_store->write_bool("FENCELOC", "SHOW_MAP", c.show_map);
        settings_store->write_bool("FENCELOC", "SNAP", true);
        const bool result = locate_section_lines(3, true, false, true, -5, -6, 70, 80);
        ASSERT_EQ(calls.size(), c.shown ? 1u : 0u) << c.what;
        EXPECT_EQ(result, c.shown ? c.answer : true) << c.what;
        // The Snap state the map left is kept, after a cancel too.
        EXPECT_EQ(snap_setting(), !c.shown) << c.what;
        if (!c.shown) continue;
        const section_map_request& r = calls[0];
        EXPECT_EQ(r.mode, 3) << c.what;
        EXPECT_TRUE(r.force_snap) << c.what;
        EXPECT_FALSE(r.show_swath) << c.what;
        EXPECT_TRUE(r.show_boreholes) << c.what;
        EXPECT_TRUE(r.snap) << c.what << ": the box starts checked from FENCELOC SNAP";
        EXPECT_EQ((std::vector<double>{r.x_min, r.y_min, r.x_max, r.y_max}), (std::vector<double>{-5, -6, 70, 80}))
            << c.what;
        // Styles 2 and 3 have written the table before the map opens.
        if (c.style == 2) EXPECT_EQ(fence_when_shown, (locator_rows{{1, 2, 3, 4}})) << c.what;
        if (c.style == 3) EXPECT_EQ(fence_when_shown.size(), 2u) << c.what;
    }
}

TEST_F(SectionLocator, BatchRunsShowNoMapAndSaySo)
{
    int shown = 0;
    section_locator_hooks().show_map = [&](section_map_request&) { return ++shown, false; };
    batch_mode = true;
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    EXPECT_TRUE(locate_section_lines(2, false, false, true, 0, 0, 1, 1));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(sections(), old_sections);
    EXPECT_TRUE(status_starts_with("The section locator map is not shown"));
    // Without a map form the same holds interactively.
    batch_mode = false;
    section_locator_hooks().show_map = nullptr;
    settings_store->write_bool("FENCELOC", "SNAP", false);
    EXPECT_TRUE(locate_section_lines(1, false, false, true, 0, 0, 1, 1));
    // SNAP is written back all the same.
    ASSERT_TRUE(settings_store->value_exists("FENCELOC", "SNAP"));
    EXPECT_FALSE(snap_setting());
}

TEST_F(SectionLocator, APointTableThatCannotBeReadEndsTheProgramNamingIt)
{
    const std::string missing = project_folder() + "/gone.tab";
    for (int mode : {2, 3}) {
        settings_store->write_string("TABLES", mode == 2 ? "XY_TABLE" : "XY_PAIR_TABLE", missing);
        settings_store->write_integer("FENCELOC", "STYLE", 3);
        messages->messages.clear();
        EXPECT_FALSE(locate_section_lines(mode, false, false, true, 0, 0, 1, 1)) << mode;
        ASSERT_EQ(messages->texts().size(), 1u) << mode;
        EXPECT_NE(messages->texts()[0].find(missing), std::string::npos) << messages->texts()[0];
        EXPECT_EQ(sections(), old_sections);
        EXPECT_EQ(fences(), old_fences);
    }
}

TEST_F(SectionLocator, EachProgramCallsTheLocatorWithItsModeFlagsAndArea)
{
    project_data->Xmin = 10;
    project_data->Ymin = 20;
    project_data->Xmax = 110;
    project_data->Ymax = 220;
    struct row {
        const char* command;
        bool plot_logs;
        int mode;
        bool force_snap, show_swath, show_boreholes;
        std::vector<double> area;
    };
    const std::vector<double> project{10, 20, 110, 220}, data{-1, -2, 3, 4};
    const row cases[] = {
        // The profile programs show the swath with their 2D logs.
        {"LITH_PROFILE", true, 1, false, true, true, project},
        {"STRAT_PROFILE", false, 1, false, false, true, project},
        {"LOG_PROFILE", false, 1, false, true, true, project},
        // SOLID_PROFILE shows the boreholes only with its logs, over the model.
        {"SOLID_PROFILE", true, 1, false, true, true, data},
        {"SOLID_PROFILE", false, 1, false, false, false, data},
        {"GRID_PROFILE", true, 1, false, false, false, data},
        {"LITH_SECTION", true, 2, false, false, true, project},
        {"PICK_STRAT", false, 2, true, false, true, project},
        {"SOLID_SECTION", false, 2, false, false, false, data},
        {"STRAT_EFENCE", false, 3, false, false, true, project},
        {"STRAT_XFENCE", false, 3, true, false, true, project},
        {"GRID_FENCE", false, 3, false, false, false, data},
        {"GRIDS_2_FENCE", false, 3, false, false, false, data},
    };
    for (const row& c : cases) {
        std::vector<section_map_request> calls;
        section_locator_hooks().show_map = [&](section_map_request& r) {
            calls.push_back(r);
            return true;
        };
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", c.plot_logs);
        EXPECT_TRUE(locate_lines_for(c.command, -1, -2, 3, 4)) << c.command;
        ASSERT_EQ(calls.size(), 1u) << c.command;
        const section_map_request& r = calls[0];
        EXPECT_EQ(r.mode, c.mode) << c.command;
        EXPECT_EQ(r.force_snap, c.force_snap) << c.command;
        EXPECT_EQ(r.show_swath, c.show_swath) << c.command;
        EXPECT_EQ(r.show_boreholes, c.show_boreholes) << c.command;
        EXPECT_EQ((std::vector<double>{r.x_min, r.y_min, r.x_max, r.y_max}), c.area) << c.command;
    }
    // A command that locates nothing is refused.
    messages->messages.clear();
    EXPECT_FALSE(locate_lines_for("GRIDMAP"));
    EXPECT_EQ(messages->texts(), (std::vector<std::string>{"Error: GRIDMAP locates no section lines."}));
}

} // namespace
