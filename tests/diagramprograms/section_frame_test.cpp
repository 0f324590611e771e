// The section frame: panels laid side by side along the Section table's
// vertices with their frames and title, a section abandoned by a failing
// panel, the picked boreholes of the vertices and their end points, and
// the section location map's labels at right angles to the end segments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boreholedb/well_picks.h"
#include "diagramprograms/e2_object.h"
#include "core/solid_model.h"
#include "platform/database.h"
#include "plotfile/diagram_writer.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

using e2_test::events_of;
using e2_test::replay_plot;
using replay_test::event;

struct SectionFrame : e2_test::E2Fixture {
    void SetUp() override
    {
        E2Fixture::SetUp();
        write_border_off();
    }
    void vertices(const std::vector<std::pair<double, double>>& points)
    {
        sql("DELETE FROM Section;");
        for (const auto& [x, y] : points)
            sql("INSERT INTO Section (X, Y) VALUES (" + std::to_string(x) + ", " + std::to_string(y) + ");");
    }
    void borehole(int id, double easting, double northing, bool enabled)
    {
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (" + std::to_string(id) + ", 'BH-" + std::to_string(id) + "', " +
            std::to_string(easting) + ", " + std::to_string(northing) + ", 10, 5, " + (enabled ? "1" : "0") +
            ", 1, 0);");
    }
    std::vector<int64_t> well_pick_rows()
    {
        std::vector<int64_t> out;
        db_statement q = dm->connection().prepare("SELECT BhId FROM WellPick ORDER BY rowid");
        while (q.next_row()) out.push_back(q.integer(0));
        return out;
    }
};

struct placed_text {
    std::string text;
    double x, y;
};

std::vector<placed_text> texts_of(const std::vector<event>& all)
{
    std::vector<placed_text> out;
    for (const event& t : events_of(all, "text")) out.push_back({t.text, t.pts.at(0).x, t.pts.at(0).y});
    return out;
}

TEST_F(SectionFrame, PanelsLieSideBySideWithTheirFramesAndTheTitleInTheMiddle)
{
    // Panels 0..500 and 500..1100.
    vertices({{0, 0}, {300, 400}, {300, 1000}});
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_COORDINATES", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_LABELS", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TITLE", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_PANEL_EDGES", true);
    settings_store->write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 5);
    e2_object e2;
    e2.model = std::make_unique<solid_model_object>();
    struct panel {
        double xp, yp, x, y, x_offset;
    };
    std::vector<panel> panels;
    std::vector<std::string> order;
    section_program p;
    p.plot_name = "Section";
    p.z_bottom = 0;
    p.z_top = 100;
    p.draw_cells = [&](double xp, double yp, double x, double y, double& x_offset) {
        panels.push_back({xp, yp, x, y, x_offset});
        x_offset += std::hypot(x - xp, y - yp);
        order.push_back("cells");
        return true;
    };
    p.add_logs = [&] { order.push_back("logs"); };
    p.draw_legend = [&] {
        EXPECT_EQ(e2.model, nullptr) << "the model is freed before the legend";
        order.push_back("legend");
    };
    ASSERT_TRUE(e2.run_section(p));
    EXPECT_EQ(order, (std::vector<std::string>{"cells", "cells", "logs", "legend"}));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ((std::vector<double>{panels[0].xp, panels[0].yp, panels[0].x, panels[0].y, panels[0].x_offset}),
              (std::vector<double>{0, 0, 300, 400, 0}));
    EXPECT_EQ((std::vector<double>{panels[1].xp, panels[1].yp, panels[1].x, panels[1].y, panels[1].x_offset}),
              (std::vector<double>{300, 400, 300, 1000, 500}));

    // The location map opens first, then the section at the exaggeration.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0].scale, 1);
    EXPECT_DOUBLE_EQ(shown[1].scale, 5);
    const std::vector<event> all = replay_plot(shown[1].file);
    // Every interior vertex gets its coordinates once, at the left edge
    // of the panel starting there; the labels stand at the section's ends.
    std::vector<std::string> at_0, at_500, at_1100, at_550;
    for (const placed_text& t : texts_of(all)) {
        if (std::abs(t.x) < 1e-9) at_0.push_back(t.text);
        else if (std::abs(t.x - 500) < 1e-9) at_500.push_back(t.text);
        else if (std::abs(t.x - 1100) < 1e-9) at_1100.push_back(t.text);
        else if (std::abs(t.x - 550) < 1e-9) at_550.push_back(t.text);
        else ADD_FAILURE() << t.text << " at " << t.x;
    }
    EXPECT_EQ(at_0, (std::vector<std::string>{"0", "0", "A"}));
    EXPECT_EQ(at_500, (std::vector<std::string>{"400", "300"}));
    EXPECT_EQ(at_1100, (std::vector<std::string>{"1,000", "300", "B"}));  // grouped, as the locale writes it
    EXPECT_EQ(at_550, (std::vector<std::string>{"Profile"}));
    // Both edges of both panels.
    std::vector<double> edges;
    for (const event& l : events_of(all, "line")) edges.push_back(l.pts.at(0).x);
    EXPECT_EQ(edges, (std::vector<double>{0, 500, 500, 1100}));
}

TEST_F(SectionFrame, AFailingPanelAbandonsTheSectionAndAShortOneDrawsNoPanel)
{
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    vertices({{0, 0}, {300, 400}, {300, 1000}});
    {
        e2_object e2;
        e2.model = std::make_unique<solid_model_object>();
        int calls = 0;
        section_program p;
        p.plot_name = "Section";
        bool legend = false;
        p.draw_cells = [&](double, double, double, double, double& x_offset) {
            x_offset += 500;
            return ++calls < 2;
        };
        p.draw_legend = [&] { legend = true; };
        EXPECT_FALSE(e2.run_section(p));
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(legend);
        EXPECT_TRUE(shown.empty()) << "an abandoned section is not shown";
        EXPECT_EQ(e2.diagram, nullptr);
        EXPECT_EQ(e2.model, nullptr);
    }
    // One vertex: no panel, but the section is still finished.
    vertices({{10, 10}});
    e2_object e2;
    section_program p;
    p.plot_name = "Section";
    p.draw_cells = [&](double, double, double, double, double&) {
        ADD_FAILURE() << "no panel";
        return true;
    };
    EXPECT_TRUE(e2.run_section(p));
    EXPECT_EQ(shown.size(), 1u);
    // ... and the user is told that no line is located.
    bool said = false;
    for (const std::string& t : messages->texts())
        said = said || t.find("No section line is located: the Section table holds 1 of the 2 points") !=
                           std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(SectionFrame, LocationMapLabelsStandAtRightAnglesToTheEndSegments)
{
    // A box of 300 by 400 (diagonal 500): label size 2% = 10, offset 1% = 5.
    project_data->Xmin = 0;
    project_data->Xmax = 300;
    project_data->Ymin = 0;
    project_data->Ymax = 400;
    // The labels do not depend on LABEL_ENDPOINTS.
    settings_store->write_bool("PROFILE_MAP", "LABEL_ENDPOINTS", false);
    struct row {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<placed_text> labels;
        std::size_t polylines;
    };
    const row cases[] = {
        // North from (100, 0), then east: the left label 5 east of the
        // start, the right one 5 south of the end.
        {"two segments", {{100, 0}, {100, 200}, {250, 200}}, {{"A", 105, 0}, {"B", 250, 195}}, 1},
        // A lone vertex: only the right label, at right angles to the
        // direction from the origin (north-east) to it.
        {"one vertex", {{30, 30}}, {{"B", 30 + 5 / std::sqrt(2.0), 30 - 5 / std::sqrt(2.0)}}, 0},
    };
    for (const row& c : cases) {
        vertices(c.points);
        shown.clear();
        e2_object e2;
        e2.plot_section_location_map();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(shown[0].scale, 1.0);
        const std::vector<event> all = replay_plot(shown[0].file);
        const std::vector<placed_text> labels = texts_of(all);
        ASSERT_EQ(labels.size(), c.labels.size()) << c.what;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.labels[i].text) << c.what;
            EXPECT_NEAR(labels[i].x, c.labels[i].x, 1e-9) << c.what << " " << labels[i].text;
            EXPECT_NEAR(labels[i].y, c.labels[i].y, 1e-9) << c.what << " " << labels[i].text;
        }
        const std::vector<event> runs = events_of(all, "run");
        ASSERT_EQ(runs.size(), c.polylines) << c.what;
        if (c.polylines == 1) {
            // The traverse line type of PROFILE_MAP, through every vertex.
            EXPECT_NE(runs[0].line.find("dash/2/#FF0000"), std::string::npos) << runs[0].line;
            ASSERT_EQ(runs[0].pts.size(), 3u);
            EXPECT_DOUBLE_EQ(runs[0].pts[2].x, 250);
        }
    }
}

TEST_F(SectionFrame, PickedBoreholesFollowTheVerticesInOrder)
{
    borehole(1, 0, 0, true);
    borehole(2, 1000, 0, true);
    borehole(3, 500, 0, false);  // nearest to the middle, but disabled
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    vertices({{10, 10}, {490, 0}, {20, -5}, {990, 3}});
    e2_object e2;
    ASSERT_TRUE(e2.pick_section_boreholes());
    // One per vertex; borehole 1 is nearest to two of them.
    const std::vector<int64_t> picked{1, 1, 1, 2};
    ASSERT_EQ(WellPicks().Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WellPicks().GetBhId(i), picked[std::size_t(i)]);
    EXPECT_EQ(well_pick_rows(), picked);

    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    e2.picked_end_points(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{0, 0, 1000, 0}));

    // Without an enabled borehole every vertex picks -1, and the end
    // points are left as they were.
    sql("UPDATE Location SET Enabled = 0;");
    ASSERT_TRUE(e2.pick_section_boreholes());
    ASSERT_EQ(WellPicks().Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WellPicks().GetBhId(i), -1);
    // The table keeps only picks of boreholes that exist.
    EXPECT_TRUE(well_pick_rows().empty());
    x1 = y1 = x2 = y2 = 7;
    e2.picked_end_points(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{7, 7, 7, 7}));
}

} // namespace
