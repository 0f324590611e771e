// The deviated borehole survey: the stations in the datasheet columns
// and the sheet's growth, the plan and section plots read back from the
// plot file, and the failures of the survey file and the increment. The
// stations themselves are the survey station table's (its own tests).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/import_options.h"
#include "datasheet/borehole_survey.h"
#include "core/datasheet_grid.h"
#include "plotfile/plot_format.h"
#include "scene/scene_options.h"
#include "scene/survey_stations.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Sine and cosine of 45 degrees. A hole inclined at -45 moves sideways and down by this share of
// its length.
const double r2 = std::sqrt(0.5);

struct BoreholeSurvey : sheet_fixture {
    message_scope messages;
    collecting_run_context context;
    scene_options scene;
    std::string survey;
    void SetUp() override
    {
        // The base must be set up first, because the survey path below is built from its folder.
        sheet_fixture::SetUp();
        survey = folder + "/survey.tab";
        const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
        settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        // Only the path is set here. Each test writes the file itself, and the failure test relies
        // on it not existing yet.
        settings_store->write_string("TABLES", "BOREHOLE_SURVEY_TABLE", survey);
        const std::string s = "BOREHOLE_SURVEY";
        settings_store->write_float(s, "COLLAR_X", 1000);
        settings_store->write_float(s, "COLLAR_Y", 2000);
        settings_store->write_float(s, "COLLAR_Z", 500);
        // A depth of 10 in steps of 5 gives three stations, at 0, 5 and 10, unless a test changes
        // these settings.
        settings_store->write_float(s, "TOTAL_DEPTH", 10);
        settings_store->write_float(s, "INCREMENT", 5);
        settings_store->write_bool(s, "SAVE_DATA", true);
        settings_store->write_integer(s, "DECIMALS", 3);
        settings_store->write_bool(s, "CREATE_DIAGRAM", false);
        settings_store->write_integer(s, "ORIENTATION", 1);
        settings_store->write_float(s, "WIDTH", 2);
    }
    // The command's survey with the options of the store.
    io_error survey_into(datasheet_grid& grid)
    {
        return run_borehole_survey(read_borehole_survey_options(), scene, grid, context);
    }
    std::vector<std::string> row(const datasheet_grid& g, int r)
    {
        std::vector<std::string> out;
        // Starts at column 1, since column 0 holds the row number and the survey fills columns 1
        // to 8.
        for (int c = 1; c <= 8; ++c) out.push_back(g.Cell(c, r));
        return out;
    }
};

using cells = std::vector<std::string>;

TEST_F(BoreholeSurvey, StationsGoIntoTheEightColumns)
{
    // A comment line and a blank line are no records.
    test_env::write_file(survey, "Depth\tBearing\tInclination\r\n0\t90\t-45\t\r\n\r\n");
    datasheet_grid grid(10, 11);
    // Column 9 lies to the right of the survey's columns and row 5 lies below its three stations.
    // Both must keep their text, unlike the text import, which replaces the whole sheet.
    grid.SetCell(9, 1, "other");
    grid.SetCell(1, 5, "old");
    ASSERT_FALSE(survey_into(grid));
    // The streamed text is evaluated only when the check fails, so texts()[0] is not read from an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.texts()[0];
    EXPECT_EQ(row(grid, 0), (cells{"Depth", "X", "Y", "Z", "H-Distance", "True Depth", "Bearing", "Inclination"}));
    // The hole heads east at 45 degrees down, so X and the horizontal distance grow, Y stays at
    // 2,000 and Z falls from the collar's 500.
    EXPECT_EQ(row(grid, 1), (cells{"0.0", "1,000.0", "2,000.0", "500.0", "0.0", "0.0", "90.0", "-45.0"}));
    // 5 / sqrt(2) = 3.5355, 10 / sqrt(2) = 7.0711
    EXPECT_EQ(row(grid, 2), (cells{"5.0", "1,003.536", "2,000.0", "496.464", "3.536", "3.536", "90.0", "-45.0"}));
    EXPECT_EQ(row(grid, 3), (cells{"10.0", "1,007.071", "2,000.0", "492.929", "7.071", "7.071", "90.0", "-45.0"}));
    EXPECT_EQ(grid.Cell(9, 1), "other");
    EXPECT_EQ(grid.Cell(1, 5), "old");
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(BoreholeSurvey, TheSheetGrowsOnlyWhenTheStationsDoNotFit)
{
    // With no records in the file the hole goes straight down from the collar, so the station at
    // depth 49 has Z = 500 - 49 = 451.
    test_env::write_file(survey, "");
    settings_store->write_float("BOREHOLE_SURVEY", "TOTAL_DEPTH", 49);
    settings_store->write_float("BOREHOLE_SURVEY", "INCREMENT", 1);
    datasheet_grid small(9, 21);
    ASSERT_FALSE(survey_into(small));
    // Depths 0 to 49 make 50 stations, and the title row brings the count to 51, more than the 21
    // rows of this sheet.
    EXPECT_EQ(small.RowCount(), 51);
    EXPECT_EQ(small.Cell(0, 50), "50");
    EXPECT_EQ(small.Cell(1, 50), "49.0");
    EXPECT_EQ(small.Cell(4, 50), "451.0");
    datasheet_grid big(9, 101);
    big.SetCell(1, 51, "kept");
    ASSERT_FALSE(survey_into(big));
    // The stations fit, so the sheet is neither grown nor cut to 51 rows, and row 51 just below
    // them keeps its text.
    EXPECT_EQ(big.RowCount(), 101);
    EXPECT_EQ(big.Cell(1, 50), "49.0");
    EXPECT_EQ(big.Cell(1, 51), "kept");
}

TEST_F(BoreholeSurvey, PlanAndSectionPlotsDrawTheCollarAndTheStations)
{
    test_env::write_file(survey, "0\t90\t-45\n");
    settings_store->write_bool("BOREHOLE_SURVEY", "SAVE_DATA", false);
    settings_store->write_bool("BOREHOLE_SURVEY", "CREATE_DIAGRAM", true);
    // Orientation 1 plots X and Y, 2 plots X and Z, and 3 plots Y and Z. The value 7 plots the
    // same points as 1 but has a reference of 0. For 2 both ranges are 10 * r2, so the diagonal is
    // 10; for 1 and 3 one range is zero and the diagonal is the other, about 7.071.
    struct {
        int orientation;
        double reference;  // the diagonal of the plotted ranges
        double first_x, first_y, last_x, last_y;
    } cases[] = {
        {1, 10 * r2, 1000, 2000, 1000 + 10 * r2, 2000},
        {2, 10.0, 1000, 500, 1000 + 10 * r2, 500 - 10 * r2},
        {3, 10 * r2, 2000, 500, 2000, 500 - 10 * r2},
        {7, 0, 1000, 2000, 1000 + 10 * r2, 2000},
    };
    for (const auto& c : cases) {
        settings_store->write_integer("BOREHOLE_SURVEY", "ORIENTATION", c.orientation);
        datasheet_grid grid(9, 5);
        // The object is used directly here, because the path of the plot file is read from it
        // after the run.
        dh_deviated_survey_object survey_object(read_borehole_survey_options(), scene, context);
        survey_object.grid = &grid;
        ASSERT_FALSE(survey_object.run());
        EXPECT_EQ(grid.Cell(1, 1), "") << "no data written";
        const auto plot = plotfile_test::read_plot(survey_object.plot_file);
        std::vector<plot_symbol_payload> symbols;
        std::vector<plot_line_payload> lines;
        for (const auto& r : plot.records) {
            if (r.type == plot_symbol_type) symbols.push_back(r.as<plot_symbol_payload>());
            if (r.type == plot_line_type) lines.push_back(r.as<plot_line_payload>());
        }
        // One symbol for each of the three stations, in order from the collar down. Both counts
        // are fatal checks because the entries are indexed below.
        ASSERT_EQ(symbols.size(), 3u) << c.orientation;
        ASSERT_GE(lines.size(), 2u) << c.orientation;
        EXPECT_EQ(symbols[0].Index, 15);
        EXPECT_EQ(symbols[0].Line.colour, 32768);
        // Symbol sizes follow the diagonal: 3 percent at the collar and 2 percent at the last
        // station, so 0.3 and 0.2 for orientation 2. With the reference of 0 they have no size.
        EXPECT_NEAR(symbols[0].Width, 0.03 * c.reference, 1e-9) << c.orientation;
        EXPECT_NEAR(symbols[0].x, c.first_x, 1e-6);
        EXPECT_NEAR(symbols[0].y, c.first_y, 1e-6);
        EXPECT_EQ(symbols[2].Index, 14);
        EXPECT_EQ(symbols[2].Line.colour, 255);
        EXPECT_NEAR(symbols[2].Height, 0.02 * c.reference, 1e-9) << c.orientation;
        EXPECT_NEAR(symbols[2].x, c.last_x, 1e-6) << c.orientation;
        EXPECT_NEAR(symbols[2].y, c.last_y, 1e-6) << c.orientation;
        // The path: blue, width 2, from station to station.
        EXPECT_EQ(lines[0].LineType.colour, 16711680);
        EXPECT_EQ(lines[0].LineType.width, 2);
        // The second line starts at the middle station, which is halfway along a straight hole
        // with even steps: (1000 + 1007.071) / 2 = 1003.536 in the plan.
        EXPECT_NEAR(lines[1].x1, (c.first_x + c.last_x) / 2, 1e-6) << c.orientation;
        EXPECT_NEAR(lines[1].x2, c.last_x, 1e-6) << c.orientation;
        EXPECT_NEAR(lines[1].y2, c.last_y, 1e-6) << c.orientation;
    }
}

TEST_F(BoreholeSurvey, FailuresAreGivenBackAndWriteNothing)
{
    datasheet_grid grid(9, 5);
    const io_error missing = survey_into(grid);  // the survey file does not exist
    ASSERT_TRUE(missing.failed());
    EXPECT_NE(missing.text.find("survey.tab"), std::string::npos) << missing.text;
    // Not even the titles of row 0 are written when the survey file cannot be read.
    EXPECT_EQ(grid.Cell(1, 0), "");
    // The survey file must exist from here on, or the run would fail on it again and not on the
    // increment.
    test_env::write_file(survey, "0\t0\t-90\n");
    settings_store->write_float("BOREHOLE_SURVEY", "INCREMENT", 0);
    EXPECT_EQ(survey_into(grid).text, "The value of the increment is too small");
    // Neither failure marked the sheet as changed.
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_TRUE(messages.messages.empty()) << "the engine shows nothing itself";
}

} // namespace
