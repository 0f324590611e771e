// The 3D tube of a deviated hole: one cylinder from each station to the
// next, in a scene that xmllint checks against the installed DTD; and
// the failures that write no element.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/message_box.h"
#include "striplogs/scene_writer.h"
#include "striplogs/survey_stations.h"
#include "tests/striplogs/scene_test_support.h"

namespace {

using namespace scene_test;

TEST_F(Scene, TheSurveyTubeJoinsTheStations)
{
    // Due east, 45 degrees down from the collar: stations every 5 m to 10 m.
    const std::string survey = project + "/survey.tab";
    test_env::write_file(survey, "0\t90\t-45\t\r\n");
    v3d_object scene;
    ASSERT_TRUE(plot_survey_tube(scene, {100, 200, 50}, survey, 10, 5, 3));
    const std::string file = finished(scene);
    expect_valid(file);
    const std::vector<std::string> lines = raw_lines(file);
    const double d = 5 * std::sqrt(0.5);
    expect_block(lines, {"      <CYLINDERS Enabled=\"y\">", "         <NAME>Borehole Survey</NAME>",
                         "         <TRANSPARENCY>1.0</TRANSPARENCY>", "         <CAPPED Enabled=\"y\"/>"});
    EXPECT_EQ(count_lines(lines, "         <CYLINDER>"), 2u);
    const std::string red = "            <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>";
    // The width is the tube's diameter.
    expect_block(lines, {red, "            " + vertex(100, 200, 50), "            " + vertex(100 + d, 200, 50 - d),
                         "            <RADIUS>1.500000</RADIUS>"});
    expect_block(lines, {red, "            " + vertex(100 + d, 200, 50 - d),
                         "            " + vertex(100 + 2 * d, 200, 50 - 2 * d)});
    EXPECT_DOUBLE_EQ(scene.extents().max.x, 100 + 2 * d);
    EXPECT_DOUBLE_EQ(scene.extents().min.z, 50 - 2 * d);
}

TEST_F(Scene, ASurveyTubeThatCannotBeBuiltWritesNothing)
{
    message_scope messages;
    const std::string survey = project + "/survey.tab";
    test_env::write_file(survey, "");
    v3d_object scene;
    EXPECT_FALSE(plot_survey_tube(scene, {0, 0, 0}, project + "/absent.tab", 10, 1, 1));
    EXPECT_FALSE(plot_survey_tube(scene, {0, 0, 0}, survey, 10, -1, 1));
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_NE(messages.messages[0].second.find("absent.tab"), std::string::npos);
    EXPECT_EQ(messages.messages[1].second, "The value of the increment is too small");
    const std::vector<std::string> lines = raw_lines(finished(scene));
    EXPECT_EQ(count_lines(lines, "         <NAME>Borehole Survey</NAME>"), 0u);
}

} // namespace
