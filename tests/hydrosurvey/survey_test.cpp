// Traverse reduction: the two passes' reach, forward shots and back-sights
// with their heights, zenith angles, shots between located stations,
// panels, unreadable rows, station gaps in the XYZ output, and the plan's
// and the scene's records.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/survey.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"

namespace {

class Survey : public hydrosurvey_fixture {
protected:
    datasheet_grid grid{18, 12};
    survey_options o;
    collecting_run_context context;
    void SetUp() override
    {
        hydrosurvey_fixture::SetUp();
        o.include_instrument_height = o.include_target_height = true;
    }
    // control, x, y, z, from, to, bearing, inclination, distance, hi, ht
    void row(int r, std::vector<std::string> cells)
    {
        for (size_t k = 0; k < cells.size(); ++k) grid.SetCell(1 + static_cast<int>(k), r, localize_separators(cells[k]));
    }
    const survey_station& at(const survey_object& s, int n) { return s.stations.at(n); }
};

TEST_F(Survey, TwoPassesForwardShotsAndBackSights)
{
    row(1, {"1", "1000", "2000", "100"});
    row(2, {"", "", "", "", "3", "4", "180", "0", "50"});        // solved in the second pass
    row(3, {"", "", "", "", "1", "2", "90", "0", "100", "1.5", "0.5"});
    row(4, {"", "", "", "", "2", "3", "0", "30", "200"});
    row(5, {"", "", "", "", "7", "6", "90", "0", "10"});          // far end of a chain
    row(6, {"", "", "", "", "6", "5", "90", "0", "10"});
    row(7, {"", "", "", "", "5", "4", "90", "10", "20", "1", "2"});  // a back-sight onto 4
    row(8, {"", "", "", "", "2", "1", "0", "0", "999"});          // onto the control station
    survey_object s(grid, o, context);
    ASSERT_EQ(s.allocate_stations(), 7);
    s.load_control_points();
    s.read_station_descriptions();
    s.reduce_shots();
    // 1 -> 2: 100 east, Z 100 + hi 1.5 - ht 0.5.
    EXPECT_NEAR(at(s, 2).x, 1100, 1e-9);
    EXPECT_NEAR(at(s, 2).y, 2000, 1e-9);
    EXPECT_NEAR(at(s, 2).z, 101, 1e-9);
    // 2 -> 3: 200 at 30 degrees up to the north.
    EXPECT_NEAR(at(s, 3).y, 2000 + 200 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(at(s, 3).z, 101 + 100, 1e-9);
    // 3 -> 4 in the second pass: 50 south.
    ASSERT_TRUE(at(s, 4).located);
    EXPECT_NEAR(at(s, 4).y, at(s, 3).y - 50, 1e-9);
    // 5 from the back-sight onto 4 (bearing 90, so 5 lies west of 4):
    // H = cos(-10°) 20, Z = Z4 + ht 2 + sin(-10°) 20 - hi 1.
    const double h = std::cos(-10 * M_PI / 180) * 20, v = std::sin(-10 * M_PI / 180) * 20;
    EXPECT_NEAR(at(s, 5).x, at(s, 4).x - h, 1e-9);
    EXPECT_NEAR(at(s, 5).z, at(s, 4).z + 2 + v - 1, 1e-9);
    // Row 6 came before row 7 in the second pass: 6 and 7 stay unknown.
    EXPECT_FALSE(at(s, 6).located);
    EXPECT_FALSE(at(s, 7).located);
    EXPECT_EQ(s.shots.size(), 4u) << "the shot onto the control station changes nothing";
    EXPECT_NEAR(at(s, 1).x, 1000, 0);
}

TEST_F(Survey, ZenithAnglesPanelsGapsAndUnreadableRows)
{
    o.normal_inclination = false;
    o.manual_decimals = true;
    o.xy_decimals = 3, o.z_decimals = 1;
    o.control_symbol = {5, 255};
    row(1, {"2", "0", "0", "10"});
    row(2, {"", "", "", "", "2", "4", "45", "90", "10"});  // zenith 90: horizontal
    row(3, {"", "", "", "", "4", "5", "x", "90", "10"});   // no bearing
    for (int k = 0; k < 3; ++k) grid.SetCell(14 + k, 4, std::to_string(2 + 2 * (k > 0)));
    grid.SetCell(14, 4, "2"), grid.SetCell(15, 4, "4"), grid.SetCell(16, 4, "2");
    grid.Tag = 0;
    survey_object s(grid, o, context);
    ASSERT_FALSE(s.reduce(true, false, false).failed());
    const std::vector<std::string> warnings = context.texts(report_severity::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("row 3 (shot 4 to 5"), std::string::npos) << warnings[0];
    // The SURVEY layout: stations 1 to 5, the gaps and 5 with the error text.
    EXPECT_EQ(grid.Cell(1, 4), "4");
    EXPECT_EQ(grid.Cell(3, 4), format_real(3, 10 * std::sin(M_PI / 4)));
    EXPECT_EQ(grid.Cell(5, 4), format_real(1, 10.0)) << "horizontal";
    EXPECT_EQ(grid.Cell(2, 2), "5/255") << "the control symbol";
    for (int gap : {1, 3, 5}) EXPECT_EQ(grid.Cell(6, gap), "Error: Unable to compute XYZ for this point.") << gap;
}

TEST_F(Survey, PanelsRepeatTheirThirdPointAndNoStationsIsAnError)
{
    row(1, {"1", "0", "0", "0"});
    row(2, {"2", "10", "0", "0"});
    row(3, {"3", "10", "10", "0"});
    grid.SetCell(14, 4, "1"), grid.SetCell(15, 4, "2"), grid.SetCell(16, 4, "3");
    survey_object s(grid, o, context);
    s.allocate_stations();
    s.load_control_points();
    s.read_station_descriptions();
    s.reduce_shots();
    ASSERT_EQ(s.panels.size(), 1u);
    EXPECT_EQ(s.panels[0].name, "1/2/3/3");
    EXPECT_EQ(s.panels[0].points[3].y, 10);
    datasheet_grid empty(18, 3);
    message_scope messages;
    survey_object none(empty, o, context);
    EXPECT_TRUE(none.reduce(true, true, true).failed());
    EXPECT_TRUE(messages.texts().empty()) << "the run context tells it";
    const std::vector<std::string> errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No Survey Stations"), std::string::npos) << errors[0];
}

TEST_F(Survey, ThePlanDrawsLinesAndOnlyNumberedLabels)
{
    row(1, {"1", "0", "0", "0"});
    row(2, {"", "", "", "", "1", "2", "90", "0", "100"});
    settings_store->write_bool("SURVEY_2D", "PLOT_STATION_NUMBERS", false);
    settings_store->write_bool("SURVEY_2D", "PLOT_ELEVATION_LABELS", true);
    settings_store->write_bool("SURVEY_2D", "PLOT_TRAVERSE_LABELS", true);
    survey_object s(grid, o, context);
    s.plan = read_survey_2d_options();
    ASSERT_FALSE(s.reduce(false, true, false).failed());
    const std::vector<std::string> lines = decoded(folder_ + "Surv1.tmp", "line", "x1,y1,x2,y2");
    ASSERT_EQ(lines.size(), 1u);
    std::istringstream line(lines[0]);
    double x1, y1, x2, y2;
    line >> x1 >> y1 >> x2 >> y2;
    EXPECT_NEAR(x2, 100, 1e-9);
    EXPECT_NEAR(y2, 0, 1e-9);
    // Without station numbers no station label at all; the shot's label.
    const std::vector<std::string> texts = decoded(folder_ + "Surv1.tmp", "text", "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "A=" + format_real(1, 90) + " I=" + format_real(1, 0) + " D=" + format_real(1, 100));
    EXPECT_EQ(decoded(folder_ + "Surv1.tmp", "symbol", "x").size(), 2u);
}

} // namespace
