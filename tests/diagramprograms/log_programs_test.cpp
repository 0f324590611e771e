// The 2D log programs' own steps: a cancelled section locator ends
// LOG_PROFILE without a plot, STRIPLOG_2D of a name that matches no
// borehole shows an empty plot at scale 1, and its routine draws the
// borehole it is handed (the logs themselves are the
// renderer's, tested with it and end to end).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "commands/program_routines.h"
#include "core/run_context.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "diagramprograms/log_programs.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "striplogs/striplog_2d.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

struct LogPrograms : e2_test::E2Fixture {
    // Vertical boreholes (BhId, Name, Easting) 30 deep from elevation 50
    // at northing 200; their logs show only the title.
    void add_boreholes(const std::vector<std::string>& rows)
    {
        std::string values;
        for (const std::string& row : rows) values += (values.empty() ? "(" : ", (") + row + ", 200, 50, 30, 1, 1)";
        ASSERT_TRUE(dm->connection().execute(
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) "
            "VALUES " + values + ";"));
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        settings_store->write_bool("LOG2D", "PLOT_TITLE", true);
        settings_store->write_string("LOG2D", "TITLE_FONT", "Arial/2/0/90");
        settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
    }
    // The texts of the one plot shown.
    std::vector<std::string> shown_texts()
    {
        std::vector<std::string> texts;
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty()) return texts;
        replay_test::recording_sink plot;
        plot.file_name = shown[0].file;
        plot.replay();
        for (const auto& t : plot.of("text")) texts.push_back(t.text);
        return texts;
    }
};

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
    log_program_options options = read_log_profile_options();
    const project_dimension_values box = *project_data;
    const io_error outcome = e2_object(options.frame, box, program_run_context()).log_profile(options, box);
    EXPECT_TRUE(outcome.failed()) << "a cancelled locator fails the command";
    EXPECT_TRUE(outcome.text.empty()) << "with nothing more to tell";
    section_locator_hooks().show_map = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(LogPrograms, AStriplogOfANameThatMatchesNoBoreholeIsAnEmptyPlot)
{
    add_boreholes({"1, 'BH-1', 100"});
    log_program_options options = read_striplog_program_options(false);
    options.borehole_name = "nobody";
    const project_dimension_values box = *project_data;
    EXPECT_FALSE(e2_object(options.frame, box, program_run_context()).striplog_2d(options).failed());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].scale, 1);
    replay_test::recording_sink plot;
    plot.file_name = shown[0].file;
    plot.replay();
    EXPECT_TRUE(plot.of("text").empty());
    EXPECT_TRUE(plot.of("polyline").empty());

    shown.clear();
    options.borehole_name = "bh-1";
    EXPECT_FALSE(e2_object(options.frame, box, program_run_context()).striplog_2d(options).failed());
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"BH-1"})
        << "the title of the borehole found without regard to case";
}

TEST_F(LogPrograms, TheStriplog2DRoutineDrawsTheBoreholeItIsHanded)
{
    // The command's branch reads GENERAL BOREHOLE_NAME as the command
    // starts and hands the name over; the routine reads the setting no
    // more, so a name written there later (the Borehole Manager writes its
    // current row's when the list is refreshed) changes nothing. The
    // borehole drawn becomes the list's current row and the setting's name.
    add_boreholes({"1, 'BH-1', 100", "2, 'BH-2', 300"});
    settings_store->write_string("GENERAL", "BOREHOLE_NAME", "BH-1");
    register_log_programs();
    const auto* striplog = find_routine(routine::e2_object::striplog_2d);
    ASSERT_NE(striplog, nullptr);
    log_program_options options = read_striplog_program_options(false);
    options.borehole_name = "bh-2";
    collecting_run_context context;
    EXPECT_FALSE((*striplog)(options, *project_data, context).failed());
    for (std::string_view name : {routine::e2_object::log_fence.name, routine::e2_object::striplog_3d.name,
                                  routine::e2_object::log_profile.name, routine::e2_object::striplog_2d.name})
        unregister_routine(name);

    EXPECT_EQ(shown_texts(), std::vector<std::string>{"BH-2"});
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "BH-2");
    EXPECT_EQ(settings_store->read_string("GENERAL", "BOREHOLE_NAME", ""), "bh-2");
}

} // namespace
