// The 2D log programs' own steps: a cancelled section locator ends
// LOG_PROFILE without a plot, and STRIPLOG_2D of a name that matches no
// borehole shows an empty plot at scale 1 (the logs themselves are the
// renderer's, tested with it and end to end).
#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

using LogPrograms = e2_test::E2Fixture;

TEST_F(LogPrograms, ACancelledLocatorEndsTheLogProfileWithoutAPlot)
{
    int asked = 0;
    section_locator_hooks().show_map = [&](section_map_request& request) {
        ++asked;
        EXPECT_EQ(request.mode, 1);
        EXPECT_TRUE(request.show_swath) << "the map shows the band the logs are drawn in";
        EXPECT_TRUE(request.show_boreholes);
        return false;
    };
    batch_mode = false;
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    e2_object e2;
    EXPECT_FALSE(e2.log_profile());
    section_locator_hooks().show_map = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(LogPrograms, AStriplogOfANameThatMatchesNoBoreholeIsAnEmptyPlot)
{
    ASSERT_TRUE(dm->connection().execute(
        "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
        "VALUES (1, 'BH-1', 100, 200, 50, 30, 1, 1);"));
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    settings_store->write_bool("LOG2D", "PLOT_TITLE", true);
    settings_store->write_string("LOG2D", "TITLE_FONT", "Arial/2/0/90");
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
    e2_object e2;
    EXPECT_TRUE(e2.striplog_2d("nobody"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].scale, 1);
    replay_test::recording_sink plot;
    plot.file_name = shown[0].file;
    plot.replay();
    EXPECT_TRUE(plot.of("text").empty());
    EXPECT_TRUE(plot.of("polyline").empty());

    shown.clear();
    e2_object again;
    EXPECT_TRUE(again.striplog_2d("bh-1"));
    ASSERT_EQ(shown.size(), 1u);
    replay_test::recording_sink drawn;
    drawn.file_name = shown[0].file;
    drawn.replay();
    ASSERT_EQ(drawn.of("text").size(), 1u) << "the title of the borehole found without regard to case";
    EXPECT_EQ(drawn.of("text")[0].text, "BH-1");
}

} // namespace
