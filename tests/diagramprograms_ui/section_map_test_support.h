/*
 * Builds a fresh project through the global data module and seeds the global settings store, so
 * that the code under test finds its input where it normally looks. The boreholes are not part of
 * the set-up: a test that needs them asks for them, and they go in as plain SQL followed by a
 * refresh of the module. Results come back through the same connection, as rows of numbers ordered
 * by id.
 */
#pragma once
// What the tests of the section locator's map share: a project with
// boreholes, every setting the map reads, messages collected, and the
// Section and Fence rows read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"

namespace secloc_test {

using rows = std::vector<std::vector<double>>;

struct MapFixture : ::testing::Test {
    std::unique_ptr<message_scope> messages;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Map"));
        ASSERT_NE(project_data, nullptr);
        messages = std::make_unique<message_scope>();
        ini_store& s = *settings_store;
        // The profile set below runs from (10, 20) to (60, 20). Borehole A at (10, 10) is 10 away
        // from it, under this distance of 12.5, and B at (50, 50) is 30 away, over it.
        s.write_float("LOG_PROFILE", "CLIP_DISTANCE", 12.5);
        s.write_bool("SECLOC_OPTIONS", "AUTO_REDRAW", true);
        s.write_bool("SECLOC_OPTIONS", "LABEL_BOREHOLES", true);
        s.write_bool("SECLOC_OPTIONS", "PLOT_LOG_TRACES", true);
        s.write_bool("SECLOC_OPTIONS", "WARN_USER", true);
        s.write_bool("PANEL_SPACING", "FIXED", true);
        s.write_integer("PANEL_SPACING", "COUNTER", 5);
        s.write_float("PANEL_SPACING", "DISTANCE", 30);
        s.write_float("PROFILE", "X1", 10);
        s.write_float("PROFILE", "Y1", 20);
        s.write_float("PROFILE", "X2", 60);
        s.write_float("PROFILE", "Y2", 20);
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 5);
        set_project_rectangle(0, 0, 100, 100);
    }
    void TearDown() override
    {
        messages.reset();
        project_test::end_data_module();
    }

    // Writes straight through project_data, so the data module must have been started; SetUp
    // asserts that before it calls this.
    static void set_project_rectangle(double xmin, double ymin, double xmax, double ymax)
    {
        project_data->Xmin = xmin;
        project_data->Ymin = ymin;
        project_data->Xmax = xmax;
        project_data->Ymax = ymax;
    }
    void sql(const std::string& text)
    {
        // A failed assertion leaves only this helper: the calling test runs on, already marked as
        // failed.
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
    }
    // Boreholes A (10, 10) red and B (50, 50) blue enabled, C (30, 30)
    // disabled; B is inclined to the east.
    void add_boreholes()
    {
        // Colours hold red in the lowest byte: 255 is red, 16711680 (255 * 65536) is blue.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, Color) "
            "VALUES (1, 'A', 10, 10, 100, 20, 1, 1, 255), (2, 'Borehole_B12', 50, 50, 100, 40, 1, 2, 16711680), "
            "(3, 'C', 30, 30, 100, 20, 0, 1, 65280);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (2, 0, 90, -45);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    rows table(const std::string& sql_text) { return project_test::real_rows(dm->connection(), sql_text); }
    rows sections() { return table("SELECT X, Y FROM Section ORDER BY SectionId"); }
    rows fences() { return table("SELECT X1, Y1, X2, Y2 FROM Fence ORDER BY FenceId"); }
    bool message_contains(const std::string& part) const
    {
        for (const std::string& t : messages->texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace secloc_test
