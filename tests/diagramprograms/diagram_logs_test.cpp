// The logs added to diagrams: 2D logs along the stored profile line made
// 0.1 % longer at each end, 2D logs of the section's picked boreholes at
// their vertices' distances (the database left as it was), and the 3D
// logs' group in a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diagramprograms/e2_object.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_scene_test_support.h"

namespace {

using e2_test::replay_plot;
using replay_test::event;

struct DiagramLogs : e2_test::E2SceneFixture {
    void SetUp() override
    {
        E2SceneFixture::SetUp();
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", true);
        // Only the axis is drawn, in red, on the borehole's path; the
        // renderer's other options are left to their empty values.
        settings_store->write_bool("LOG2D", "PLOT_AXIS", true);
        settings_store->write_integer("LOG2D", "AXIS_COLUMN_POSITION", 0);
        settings_store->write_float("LOG2D", "AXIS_COLUMN_MARGIN", 0);
        settings_store->write_float("LOG2D", "AXIS_COLUMN_WIDTH", 0);
        settings_store->write_string("LOG2D", "AXIS_LTYPE", "SOLID/2/255");
        settings_store->write_float("LOG_PROFILE", "CLIP_DISTANCE", 100);
        settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
        settings_store->write_bool("LOG_CLIP", "ACTIVE", false);
        settings_store->write_float("LOG_CLIP", "TOP_ELEVATION", 0);
        settings_store->write_float("LOG_CLIP", "BASE_ELEVATION", 0);
        settings_store->write_integer("LOG2D", "VIEW_DIRECTION", 0);
    }
    void borehole(int id, double easting, double northing)
    {
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (" + std::to_string(id) + ", 'BH-" + std::to_string(id) + "', " +
            std::to_string(easting) + ", " + std::to_string(northing) + ", 10, 5, 1, 1, 0);");
    }
    // The x of every red (axis) line or run drawn into the diagram, each
    // once, after finishing it.
    std::vector<double> axis_positions(e2_object& e2)
    {
        const std::string file = e2.diagram->file_name;
        e2.diagram->finish(true, false, 1.0);
        e2.diagram.reset();
        std::vector<double> xs;
        for (const event& e : replay_plot(file)) {
            if ((e.kind != "line" && e.kind != "run") || e.colour != 255 || e.pts.empty()) continue;
            const double x = std::nearbyint(e.pts.front().x * 1000) / 1000;
            if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

TEST_F(DiagramLogs, ProfileLogsStandOnTheStoredLineLengthenedAtBothEnds)
{
    // The stored line (0, 0)-(1000, 0) becomes (-1, 0)-(1001, 0): distances
    // along it start 1 before the first end.
    store_profile_line(0, 0, 1000, 0);
    borehole(1, 0, 0);
    borehole(2, 500, 20);
    borehole(3, 1000, 0);
    dm->qLocation.close();
    dm->qLocation.open();
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "LithProfile");
    EXPECT_TRUE(e2.add_profile_logs());
    EXPECT_EQ(axis_positions(e2), (std::vector<double>{1, 501, 1001}));
}

TEST_F(DiagramLogs, NoLogsWithoutTheSwitch)
{
    settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", false);
    store_profile_line(0, 0, 1000, 0);
    borehole(1, 500, 0);
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (1000, 0);");
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "LithProfile");
    EXPECT_FALSE(e2.add_profile_logs());
    e2.add_section_logs();
    EXPECT_TRUE(axis_positions(e2).empty());
}

TEST_F(DiagramLogs, SectionLogsStandAtTheirVerticesDistancesAndLeaveTheDatabaseAlone)
{
    // Vertices (0, 0), (300, 400), (300, 1000): distances 0, 500, 1100.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (300, 400), (300, 1000);");
    borehole(1, 10, 5);
    borehole(2, 290, 430);
    borehole(3, 320, 990);
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "LithSection");
    e2.add_section_logs();
    EXPECT_EQ(axis_positions(e2), (std::vector<double>{0, 500, 1100}));
    // The collars stay where they are in the database.
    std::vector<std::vector<double>> collars;
    db_statement q = dm->connection().prepare("SELECT Easting, Northing FROM Location ORDER BY BhId");
    while (q.next_row()) collars.push_back({q.real(0), q.real(1)});
    EXPECT_EQ(collars, (std::vector<std::vector<double>>{{10, 5}, {290, 430}, {320, 990}}));
}

TEST_F(DiagramLogs, ABoreholeNearestTwoVerticesStandsAtBothDistances)
{
    // Vertices (0, 0), (300, 400), (0, 0): picks 1, 2, 1 at 0, 500, 1000.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (300, 400), (0, 0);");
    borehole(1, 10, 5);
    borehole(2, 290, 430);
    e2_object e2;
    e2.diagram = std::make_unique<diagram_object>(1, "LithSection");
    e2.add_section_logs();
    EXPECT_EQ(axis_positions(e2), (std::vector<double>{0, 500, 1000}));
}

TEST_F(DiagramLogs, ThreeDLogsMakeTheirGroupOnlyWhenSwitchedOn)
{
    for (const bool on : {false, true}) {
        settings_store->write_bool("PLOT_LOGS", "ADD_3D_LOGS", on);
        viewer_calls.clear();
        {
            e2_object e2;
            v3d_object scene;
            e2.add_3d_logs();
        }
        ASSERT_EQ(viewer_calls.size(), 1u);
        const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
        const bool has_logs = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("<GROUP Name=\"Logs\"") != std::string::npos;
        });
        EXPECT_EQ(has_logs, on);
    }
}

} // namespace
