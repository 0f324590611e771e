// The solid-model engines: the slice cell split with its cutoff and
// triangle order, the walk along a cut (bands half a Z spacing below the
// nodes, the right edge at the length, nearest nodes clamped), the model
// loaded with its range or refused with the one-value screen, and the
// profile, section and fence programs over a model file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/grid_object.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/solid_model.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_slices.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/striplogs/scene_test_support.h"

namespace {

using e2_test::events_of;
using e2_test::replay_plot;
using replay_test::event;

// A plot's colour fills with their triangles, and its colour legends.
struct captured_fills {
    std::vector<colour_scale_fields> fills;
    std::vector<std::vector<TTriangleRec>> fill_triangles;
    std::vector<plot_color_legend_payload> legends;
};

struct colour_fill_sink : replay_test::recording_sink {
    captured_fills got;
    void draw_color_fill(int32_t layer, const colour_scale_fields& scale) override
    {
        got.fills.push_back(scale);
        std::vector<TTriangleRec> t;
        for (int64_t i = 0; i < triangles.Count(); ++i) t.push_back(triangles.GetTriangle(i));
        got.fill_triangles.push_back(t);
        recording_sink::draw_color_fill(layer, scale);
    }
    void draw_color_legend(const plot_color_legend_payload& legend) override
    {
        // Not drawn: its colour cells would replay as fills of their own.
        got.legends.push_back(legend);
    }
};

captured_fills replay_fills(const std::string& file)
{
    colour_fill_sink sink;
    sink.file_name = file;
    sink.replay();
    return sink.got;
}

// nx columns at x = 0, 10, ..; two rows y = 0, 10 alike; nz layers from
// z = 100 in steps of 20. Voxel (i, j, k) holds value(i, k).
solid_model_object line_model(int nx, int nz, double (*value)(int, int))
{
    solid_model_object m;
    m.x_min = 0, m.x_spacing = 10, m.nx = nx, m.x_max = 10.0 * (nx - 1);
    m.y_min = 0, m.y_spacing = 10, m.ny = 2, m.y_max = 10;
    m.z_min = 100, m.z_spacing = 20, m.nz = nz, m.z_max = 100 + 20.0 * (nz - 1);
    EXPECT_FALSE(m.initialize(0));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < nz; ++k) m.set_node(i, j, k, float(value(i, k)));
    return m;
}

double column_and_layer(int i, int k) { return 10 * i + k + 1; }

bool same_point(const xyz_point& a, const xyz_point& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

TEST(SliceCell, CornersAboveTheCutoffMakeTheTrianglesOfTheirSides)
{
    // Corners c1 near-bottom (0, 0), c2 near-top (0, 10), c3 far-top
    // (4, 10), c4 far-bottom (4, 0); cutoff 0, null -1e27 never inside.
    const double out = -1e27;
    struct row {
        const char* what;
        double g1, g2, g3, g4;
        std::vector<std::pair<int, int>> sides;  // corner numbers of each triangle in order
        double centre_value;
    };
    const std::vector<row> rows = {
        {"no corner inside", out, -5, 0, out, {}, 0},
        {"one corner", 7, out, out, out, {}, 0},
        {"two adjacent (near side)", 2, 4, out, out, {{1, 2}}, 3},
        {"two adjacent (top side)", out, 2, 6, out, {{2, 3}}, 4},
        {"two diagonal", 2, out, 6, out, {}, 0},
        {"three", 1, 2, 3, out, {{1, 2}, {2, 3}}, 2},
        {"four", 1, 2, 3, 6, {{1, 2}, {2, 3}, {3, 4}, {1, 4}}, 3},
    };
    for (const row& r : rows) {
        const xyz_point c[4] = {{0, 0, r.g1}, {0, 10, r.g2}, {4, 10, r.g3}, {4, 0, r.g4}};
        std::vector<triangle_record> t;
        split_slice_cell(c[0], c[1], c[2], c[3], 0, t);
        ASSERT_EQ(t.size(), r.sides.size()) << r.what;
        for (std::size_t n = 0; n < t.size(); ++n) {
            EXPECT_TRUE(same_point(t[n].p1, c[r.sides[n].first - 1])) << r.what << " triangle " << n;
            EXPECT_TRUE(same_point(t[n].p2, c[r.sides[n].second - 1])) << r.what << " triangle " << n;
            // The centre of the cell with the mean of the corners inside.
            EXPECT_TRUE(same_point(t[n].p3, {2, 5, r.centre_value})) << r.what << " triangle " << n;
        }
    }
}

TEST(SliceCell, TheCutoffItselfIsNotInside)
{
    std::vector<triangle_record> t;
    split_slice_cell({0, 0, 5}, {0, 1, 5}, {1, 1, 5.0001}, {1, 0, 5.0001}, 5, t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0].p1.z, 5.0001);
    EXPECT_DOUBLE_EQ(t[0].p3.z, 5.0001);
}

TEST(SliceWalk, TwoLayersGiveOneRowOfCellsHalfASpacingBelowTheNodes)
{
    // Five columns x = 0..40: half a cell diagonal is 7.07, so the cut of
    // 40 takes 6 steps of 6.667.
    const solid_model_object m = line_model(5, 2, column_and_layer);
    const double length = 40, step = 40.0 / 6;
    std::vector<triangle_record> t;
    collecting_run_context context;
    walk_model_slice(m, 0, 0, length, step, step, 0, 100, e2_no_cutoff, t, context);
    ASSERT_EQ(t.size(), 6u * 4u);
    // Each step's part of the length is the walk's progress, to the end.
    ASSERT_EQ(context.steps.size(), 6u);
    EXPECT_NEAR(context.steps[0], 1.0 / 6, 1e-12);
    EXPECT_NEAR(context.steps.back(), 1.0, 1e-12);
    double x_lo = 1e9, x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
    for (const triangle_record& r : t)
        for (const xyz_point& p : {r.p1, r.p2, r.p3}) {
            x_lo = std::min(x_lo, p.x), x_hi = std::max(x_hi, p.x);
            y_lo = std::min(y_lo, p.y), y_hi = std::max(y_hi, p.y);
        }
    // From x offset 100 to 100 + length; z(0) - 10 to z(1) - 10.
    EXPECT_DOUBLE_EQ(x_lo, 100);
    EXPECT_NEAR(x_hi, 140, 1e-9);
    EXPECT_DOUBLE_EQ(y_lo, 90);
    EXPECT_DOUBLE_EQ(y_hi, 110);
    // Step 2 runs from d = 13.33 (nearest column 1) to 20 (column 2).
    const triangle_record& near_side = t[2 * 4];
    EXPECT_NEAR(near_side.p1.x, 100 + 2 * step, 1e-9);
    EXPECT_DOUBLE_EQ(near_side.p1.z, column_and_layer(1, 0));
    EXPECT_DOUBLE_EQ(near_side.p2.z, column_and_layer(1, 1));
    const triangle_record& far_side = t[2 * 4 + 2];
    EXPECT_NEAR(far_side.p1.x, 100 + 3 * step, 1e-9);
    EXPECT_DOUBLE_EQ(far_side.p1.z, column_and_layer(2, 1));
    EXPECT_DOUBLE_EQ(far_side.p2.z, column_and_layer(2, 0));
}

TEST(SliceWalk, AStepPastTheLengthIsCutAtItAndNodesAreClampedToTheModel)
{
    // A step of 15 over a length of 40: the third step ends at 45, drawn
    // to 40; a cut that runs beyond the model uses its last column.
    const solid_model_object m = line_model(3, 3, column_and_layer);
    std::vector<triangle_record> t;
    collecting_run_context context;
    walk_model_slice(m, 0, 0, 40, 15, 15, 0, 0, e2_no_cutoff, t, context);
    ASSERT_EQ(t.size(), 3u * 2u * 4u);
    double x_hi = -1e9;
    for (const triangle_record& r : t) x_hi = std::max({x_hi, r.p1.x, r.p2.x});
    EXPECT_DOUBLE_EQ(x_hi, 40);
    // The far side of the last step (x = 45 clamps to column 2).
    // The last cell's third triangle: far-top, far-bottom, centre.
    const triangle_record& last_far = t[t.size() - 2];
    EXPECT_DOUBLE_EQ(last_far.p1.z, column_and_layer(2, 2));
    EXPECT_DOUBLE_EQ(last_far.p2.z, column_and_layer(2, 1));
}

double null_beyond_column_2(int i, int k) { return i > 2 ? -1e27 : 5 + k; }

TEST(SliceWalk, NullNodesStopTheFillAtTheEdgeOfTheDefinedModel)
{
    const solid_model_object m = line_model(6, 3, null_beyond_column_2);
    std::vector<triangle_record> t;
    collecting_run_context context;
    walk_model_slice(m, 0, 0, 50, 5, 5, 0, 0, e2_no_cutoff, t, context);
    ASSERT_FALSE(t.empty());
    for (const triangle_record& r : t)
        for (const xyz_point& p : {r.p1, r.p2, r.p3}) {
            EXPECT_GT(p.z, -9.99999e26);
            // Column 2 is nearest up to x = 25 (2.5 rounds to even); the
            // cell from 25 to 30 has its far corners null and keeps only
            // its near side's triangle, reaching the cell's centre.
            EXPECT_LE(p.x, 27.5);
        }
    std::size_t in_last_cell = 0;
    for (const triangle_record& r : t) in_last_cell += r.p1.x == 25 && r.p3.x == 27.5;
    EXPECT_EQ(in_last_cell, 2u) << "one triangle for each of the two layer pairs";
}

struct ModelEngines : e2_test::E2SceneFixture {
    void SetUp() override
    {
        E2SceneFixture::SetUp();
        settings_store->write_integer("COLORFILL", "COLOR_SCHEME", 2);
        settings_store->write_integer("COLORFILL", "TRUE_COLOR", 255);
        settings_store->write_integer("COLORFILL", "FALSE_COLOR", 0);
        settings_store->write_float("COLORFILL", "CONTOUR_INTERVAL", 5);
        settings_store->write_string("TABLES", "COLORFILL_TABLE", "");
        settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", false);
        const std::string s = "2D_COLOR_LEGEND";
        for (const char* key : {"WIDTH", "HEIGHT", "X_OFFSET", "Y_OFFSET", "TITLE_WIDTH", "TITLE_HEIGHT",
                                "CELL_WIDTH", "CELL_SPACING", "LEFT_MARGIN", "CENTER_MARGIN", "RIGHT_MARGIN"})
            settings_store->write_float(s, key, 10);
        for (const char* key : {"PLOT_TITLE", "PLOT_OUTLINES", "PLOT_TICKS", "MANUAL_DECIMALS", "PLOT_BORDER"})
            settings_store->write_bool(s, key, false);
        for (const char* key : {"BORDER_LTYPE", "OUTLINE_LTYPE", "TICK_LTYPE"})
            settings_store->write_string(s, key, "SOLID/1/0");
        settings_store->write_string(s, "TITLE", "");
        settings_store->write_integer(s, "DECIMALS", 1);
    }

    std::string save_model(const solid_model_object& m, const std::string& name = "model.mod")
    {
        const std::string file = project_folder() + "/" + name;
        EXPECT_FALSE(m.save_to_file(file));
        return file;
    }
};

double all_seven_and_a_half(int, int) { return 7.5; }

TEST_F(ModelEngines, AModelOfOneValueIsRefusedWithItsValue)
{
    const std::string file = save_model(line_model(3, 3, all_seven_and_a_half));
    e2_object e2;
    e2.model_file = file;
    EXPECT_FALSE(e2.load_model());
    EXPECT_EQ(e2.model, nullptr);
    const std::vector<std::string> texts = messages->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("All of the g-values within the solid model are equal to 7.5."),
              std::string::npos)
        << texts.back();

    // The profile engine ends before any plot exists.
    store_profile_line(0, 0, 20, 0);
    EXPECT_FALSE(e2.model_profile());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ModelEngines, AMissingModelNamesTheFile)
{
    e2_object e2;
    e2.model_file = project_folder() + "/absent.mod";
    EXPECT_FALSE(e2.load_model());
    EXPECT_EQ(e2.model, nullptr);
    const std::vector<std::string> texts = messages->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("absent.mod"), std::string::npos) << texts.back();
}

TEST_F(ModelEngines, LoadedModelHoldsTheRangeOfItsDefinedValues)
{
    const std::string file = save_model(line_model(6, 3, null_beyond_column_2));
    e2_object e2;
    e2.model_file = file;
    ASSERT_TRUE(e2.load_model());
    ASSERT_NE(e2.model, nullptr);
    EXPECT_DOUBLE_EQ(e2.g_min, 5);
    EXPECT_DOUBLE_EQ(e2.g_max, 7);
}

TEST_F(ModelEngines, ProfileIsColourFilledOverTheModelRangeWithItsLegendAndMap)
{
    // The stored line runs beyond the model (x 0..40) on both sides.
    store_profile_line(-20, 5, 60, 5);
    const std::string file = save_model(line_model(5, 4, column_and_layer));
    e2_object e2;
    e2.model_file = file;
    ASSERT_TRUE(e2.model_profile());
    EXPECT_TRUE(status_shows("Creating profile from solid model (" + file + ") ..."));
    ASSERT_EQ(shown.size(), 2u) << "the profile and its location map";
    EXPECT_EQ(std::filesystem::path(shown[0].file).stem().string().rfind("Prof", 0), 0u) << shown[0].file;

    const captured_fills plot = replay_fills(shown[0].file);
    ASSERT_EQ(plot.fills.size(), 1u);
    EXPECT_DOUBLE_EQ(plot.fills[0].ZMin, 1);
    EXPECT_DOUBLE_EQ(plot.fills[0].ZMax, 44);
    EXPECT_EQ(plot.fills[0].ColorScheme, 2);
    EXPECT_DOUBLE_EQ(plot.fills[0].ContourInterval, 5);
    // Clipped to the model: 6 steps over 40, 3 layer pairs, 4 triangles
    // a cell, from x 0 to 40 and z 90 to 150.
    const std::vector<TTriangleRec>& t = plot.fill_triangles[0];
    ASSERT_EQ(t.size(), 6u * 3u * 4u);
    double x_hi = -1e9, y_lo = 1e9, y_hi = -1e9;
    for (const TTriangleRec& r : t)
        for (const xyz_point& p : {r.p1, r.p2, r.p3})
            x_hi = std::max(x_hi, p.x), y_lo = std::min(y_lo, p.y), y_hi = std::max(y_hi, p.y);
    EXPECT_NEAR(x_hi, 40, 1e-9);
    EXPECT_DOUBLE_EQ(y_lo, 90);
    EXPECT_DOUBLE_EQ(y_hi, 150);
    ASSERT_EQ(plot.legends.size(), 1u);
    EXPECT_DOUBLE_EQ(plot.legends[0].ZMin, 1);
    EXPECT_DOUBLE_EQ(plot.legends[0].ZMax, 44);
    EXPECT_EQ(std::filesystem::path(shown[1].file).stem().string().rfind("Inde", 0), 0u) << shown[1].file;
}

TEST_F(ModelEngines, ProfileWithoutFillContoursOrLegendStillGetsItsTitle)
{
    settings_store->write_bool("COLORFILL", "INCLUDE_COLORFILL", false);
    settings_store->write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TITLE", true);
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    store_profile_line(0, 0, 40, 0);
    e2_object e2;
    e2.model_file = save_model(line_model(5, 4, column_and_layer));
    ASSERT_TRUE(e2.model_profile());
    ASSERT_EQ(shown.size(), 1u);
    const captured_fills plot = replay_fills(shown[0].file);
    EXPECT_TRUE(plot.fills.empty());
    EXPECT_TRUE(plot.legends.empty());
    const std::vector<event> texts = events_of(replay_plot(shown[0].file), "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Profile");
    EXPECT_NEAR(texts[0].pts[0].x, 20, 1e-9);
}

TEST_F(ModelEngines, ContoursFollowTheCutWhenIncluded)
{
    // Values rising with x by 10 a column: with interval 10 every contour
    // level crosses the cut as a vertical line.
    settings_store->write_bool("COLORFILL", "INCLUDE_COLORFILL", false);
    settings_store->write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 10);
    settings_store->write_float("CONTOURS", "LABELING_INTERVAL", 10);
    settings_store->write_bool("CONTOURS", "REGULAR_INTERVALS", true);
    settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", false);
    settings_store->write_integer("CONTOURS", "SMOOTHING_FACTOR", 0);
    settings_store->write_string("CONTOURS", "UNLABELED_LTYPE", "SOLID/1/255");
    settings_store->write_string("CONTOURS", "LABELED_LTYPE", "SOLID/1/255");
    settings_store->write_string("TABLES", "CONTOUR_LINE_TABLE", "");
    store_profile_line(0, 0, 40, 0);
    e2_object e2;
    e2.model_file = save_model(line_model(5, 4, column_and_layer));
    ASSERT_TRUE(e2.model_profile());
    ASSERT_EQ(shown.size(), 1u);
    // Levels 10, 20, 30, 40 cross columns 1 to 4 of the cut (values
    // 10 i + k + 1): red lines whose x lies within the model's 0 to 40.
    const std::vector<event> all = replay_plot(shown[0].file);
    std::size_t red = 0;
    for (const event& e : all) {
        if ((e.kind != "line" && e.kind != "run") || e.colour != 255) continue;
        ++red;
        for (const xy_point& p : e.pts) {
            EXPECT_GE(p.x, -1e-6);
            EXPECT_LE(p.x, 40 + 1e-6);
        }
    }
    EXPECT_GT(red, 0u) << "contour lines in the profile";
}

TEST_F(ModelEngines, SectionPanelsSpanTheModelAndAFailingPanelAbandonsIt)
{
    e2_object e2;
    const std::string file = save_model(line_model(5, 4, column_and_layer));
    sql("DELETE FROM Section;");
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (20, 0), (40, 0);");
    e2.model_file = file;
    ASSERT_TRUE(e2.model_section());
    EXPECT_TRUE(status_shows("Creating section from solid model (" + file + ") ..."));
    // The location map first, then the section.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::filesystem::path(shown[1].file).stem().string().rfind("Sect", 0), 0u) << shown[1].file;
    const captured_fills plot = replay_fills(shown[1].file);
    // One fill per panel, the second starting where the first ends.
    ASSERT_EQ(plot.fills.size(), 2u);
    double second_lo = 1e9;
    for (const TTriangleRec& r : plot.fill_triangles[1]) second_lo = std::min({second_lo, r.p1.x, r.p2.x, r.p3.x});
    EXPECT_NEAR(second_lo, 20, 1e-9);

    // A panel of no length ends the section unshown.
    shown.clear();
    sql("DELETE FROM Section;");
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (20, 0), (20, 0), (40, 0);");
    e2_object again;
    again.model_file = file;
    EXPECT_FALSE(again.model_section());
    for (const e2_test::shown_plot& p : shown)
        EXPECT_NE(std::filesystem::path(p.file).stem().string().rfind("Sect", 0), 0u) << p.file;
}

TEST_F(ModelEngines, FencePanelsForEveryRowSkippingOneOfNoLength)
{
    const std::string file = save_model(line_model(5, 4, column_and_layer));
    sql("DELETE FROM Fence;");
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 40, 0), (5, 0, 5, 0), (40, 0, 0, 0);");
    e2_object e2;
    e2.model_file = file;
    {
        v3d_object scene;
        ASSERT_TRUE(e2.model_fence());
        ASSERT_FALSE(scene.finish());
        expect_valid_scene(scene.scene_file());
    }
    EXPECT_TRUE(status_shows("Creating fence diagram from solid model (" + file + ") ..."));
    EXPECT_EQ(e2.model, nullptr);
    // The panel frame numbers each panel past the one before; the empty
    // panel takes its number but writes no grid.
    EXPECT_TRUE(std::filesystem::exists(project_folder() + "/Fence_1.grd"));
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_3.grd"));
    EXPECT_TRUE(std::filesystem::exists(project_folder() + "/Fence_5.grd"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::filesystem::path(shown.back().file).stem().string().rfind("Inde", 0), 0u);
}

TEST_F(ModelEngines, FenceRowsOutsideTheProjectAndModelAreClippedOrLeftOutWithAWarning)
{
    const std::string file = save_model(line_model(5, 4, column_and_layer));
    // The project's box: x 0 to 40, y -10 to 10 (the model's lies inside).
    project_dimension_values box;
    box.Xmin = 0, box.Xmax = 40, box.Ymin = -10, box.Ymax = 10;
    const auto saved = core_hooks().project_dimensions.current;
    core_hooks().project_dimensions.current = [&box] { return &box; };
    sql("DELETE FROM Fence;");
    // Inside; reaching a million west (clipped to x 0); far outside.
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 40, 0), (-1e6, 0, 40, 0), (1e7, 1e7, 2e7, 2e7);");
    e2_object e2;
    e2.model_file = file;
    {
        v3d_object scene;
        EXPECT_TRUE(e2.model_fence());
        EXPECT_FALSE(scene.finish());
    }
    core_hooks().project_dimensions.current = saved;
    // The clipped panel's grid spans the box, as the first one does.
    grid_object first, clipped;
    ASSERT_FALSE(first.load_from_file(project_folder() + "/Fence_1.grd"));
    ASSERT_FALSE(clipped.load_from_file(project_folder() + "/Fence_3.grd"));
    EXPECT_EQ(clipped.ncols, first.ncols);
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_5.grd"));
    bool warned = false;
    for (const std::string& t : messages->texts())
        warned = warned || t == "Fence rows reach outside the project and the model (X 0.0 to 40.0, Y -10.0 to 10.0). "
                                "Clipped to it: row(s) 2. Left out: row(s) 3.";
    EXPECT_TRUE(warned);
}

} // namespace
