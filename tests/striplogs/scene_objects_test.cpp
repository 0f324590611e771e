// Scene objects from datasheet rows, read back from the finished scene
// by Python's XML parser: which rows are drawn and which skipped, the
// corner orders of panels and cube faces against hand-worked corners,
// tank labels and transparencies, sphere radii, the settings-driven
// triangles, floating bitmaps and drapes (with the raised grid read
// back), and the survey tube along the station table.
#include <filesystem>

#include "core/run_context.h"
#include "core/status.h"
#include "scene/scene_objects.h"
#include "scene/survey_stations.h"
#include "tests/striplogs/scene_tree_support.h"
#include "tests/support/test_env.h"

using namespace scene_test;
using namespace scene_tree;

namespace {

// Fixture for the tests that plot datasheet rows. Each call of scene_of builds one scene with a
// writer of its own, checks the result against the viewer's rules and hands back the parsed tree,
// so a test can call it several times and compare scenes that share nothing but the settings store
// and the project folder.
struct SceneObjects : Scene {
    // Writes the steps into a new scene and reads the finished document.
    template <class Steps>
    tree scene_of(Steps steps)
    {
        // Declared outside the inner block because it has to outlive the writer. The block ends
        // the writer's life before the scene is validated and parsed; while a writer is alive it
        // stays the current one, and a second one would be refused.
        std::string file;
        {
            v3d_object scene;
            steps(scene);
            file = finished(scene);
        }
        expect_valid(file);
        return tree(file);
    }
};

// Of the four rows two are drawn. An empty colour cell only falls back to black, while an empty
// coordinate ("Short") or one that is no number ("two") drops the whole row.
TEST_F(SceneObjects, TubesSkipIncompleteRowsAndDrawAnEmptyColourBlack)
{
    // title, colour, X1, Y1, Z1, X2, Y2, Z2
    const datasheet_cells sheet = sheet_of({
        {"Name", "Colour", "X1", "Y1", "Z1", "X2", "Y2", "Z2"},
        {"Red pipe", "255", "1", "2", "3", "4", "5", "6"},
        {"No colour", "", "10", "20S", "30", "40W", "50", "60"},
        {"Short", "255", "1", "2", "3", "4", "5", ""},
        {"Text", "255", "1", "two", "3", "4", "5", "6"},
    });
    // The eight numbers are column indexes in the order listed above the sheet; the group's name
    // and the tube radius follow. The radius comes from here and not from a cell, so both tubes
    // share it.
    tube_options o{0, 1, 2, 3, 4, 5, 6, 7, "Pipes", 0.25};
    const tree t = scene_of([&](v3d_object& s) { s.plot_tubes(sheet, o); });
    const std::vector<std::size_t> group = t.groups("Pipes");
    ASSERT_EQ(group.size(), 1u);
    // Bounding the search by the group's end counts only tubes written inside "Pipes", so a tube
    // outside its group would show up as a missing one.
    const std::vector<std::size_t> tubes = t.all("CYLINDERS", group[0], t.end_of(group[0]));
    // An ASSERT and not an EXPECT, since the lines below index both tubes and must not run with
    // fewer.
    ASSERT_EQ(tubes.size(), 2u);
    EXPECT_EQ(t.child_text(tubes[0], "NAME"), "Red pipe");
    EXPECT_EQ(t.elements[t.all("CAPPED", tubes[0])[0]].attributes, "Enabled=\"y\"");
    const std::vector<xyz_point> a = t.vertices(tubes[0]);
    ASSERT_EQ(a.size(), 2u);
    expect_point(a[0], {1, 2, 3});
    expect_point(a[1], {4, 5, 6});
    EXPECT_EQ(t.child_text(t.all("CYLINDER", tubes[0])[0], "RADIUS"), "0.250000");
    EXPECT_EQ(t.child_text(tubes[1], "NAME"), "No colour");
    EXPECT_EQ(t.elements[t.all("COLOR", tubes[1])[0]].attributes, "Red=\"0\" Green=\"0\" Blue=\"0\"");
    const std::vector<xyz_point> b = t.vertices(tubes[1]);
    // A trailing S or W turns the sign: "20S" in a Y cell reads as -20 and "40W" in an X cell as
    // -40.
    expect_point(b[0], {10, -20, 30});
    expect_point(b[1], {-40, 50, 60});
}

// Covers both kinds of panel with a single options object: the horizontal one takes four corners
// from the row, the upright one only two opposite ends.
TEST_F(SceneObjects, PanelsTakeTheirCornersInOrderAndNeedAPicture)
{
    panel_options o;
    o.picture_column = 0;
    o.name_column = 1;
    // Each corner takes three neighbouring columns after File and Name: corner 0 reads columns 2,
    // 3 and 4, corner 3 reads columns 11, 12 and 13.
    for (int k = 0; k < 4; ++k) {
        o.x_columns[k] = 2 + 3 * k;
        o.y_columns[k] = 3 + 3 * k;
        o.z_columns[k] = 4 + 3 * k;
    }
    o.group_name = "Panels";
    const std::string photo = project + "/photo.png";
    const datasheet_cells sheet = sheet_of({
        {"File", "Name", "X1", "Y1", "Z1", "X2", "Y2", "Z2", "X3", "Y3", "Z3", "X4", "Y4", "Z4"},
        {photo, "Floor", "0", "0", "5", "10", "0", "5", "10", "20", "5", "0", "20", "5"},
        {"", "No picture", "0", "0", "5", "10", "0", "5", "10", "20", "5", "0", "20", "5"},
    });
    // The second row has the same valid corners as the first and lacks only its picture, so the
    // empty cell alone must be what skips it.
    const tree h = scene_of([&](v3d_object& s) { s.plot_horizontal_panels(sheet, o); });
    std::vector<std::size_t> bitmaps = h.all("BITMAP");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(h.child_text(bitmaps[0], "NAME"), "Floor");
    EXPECT_EQ(h.child_text(bitmaps[0], "BITMAP_NAME"), "photo.png");
    // The mask is off: written disabled in the colour of -1.
    EXPECT_EQ(h.elements[h.all("MASK_COLOR", bitmaps[0])[0]].attributes.rfind("Enabled=\"n\"", 0), 0u);
    std::vector<xyz_point> c = h.vertices(bitmaps[0]);
    ASSERT_EQ(c.size(), 4u);
    // The sheet's corners come out in the order third, second, first, fourth. The sheet gives
    // (0,0), (10,0), (10,20), (0,20); the scene holds (10,20), (10,0), (0,0), (0,20). A picture is
    // hung on the corners by their order, so a change here would turn or mirror it.
    expect_point(c[0], {10, 20, 5});
    expect_point(c[1], {10, 0, 5});
    expect_point(c[2], {0, 0, 5});
    expect_point(c[3], {0, 20, 5});

    // Upright from (1, 2) at Z1 = 100 to (11, 12) at Z2 = 130, masked white.
    o.mask = true;
    // 16777215 is 255 in each of the three colour bytes, which the MASK_COLOR check below reads
    // back.
    o.mask_colour = 16777215;
    // This sheet has eight columns, yet the options still point corners three and four at columns
    // 8 to 13. The upright panel has to do without them, while the empty Y2 in "Broken" still
    // skips that row.
    const datasheet_cells upright = sheet_of({
        {"File", "Name", "X1", "Y1", "Z1", "X2", "Y2", "Z2"},
        {photo, "Wall", "1", "2", "100", "11", "12", "130"},
        {photo, "Broken", "1", "2", "100", "11", "", "130"},
    });
    scene_extents vertical_extents;
    // The extents are copied inside the lambda because the writer is gone once scene_of returns.
    const tree v = scene_of([&](v3d_object& s) {
        s.plot_vertical_panels(upright, o);
        vertical_extents = s.extents();
    });
    bitmaps = v.all("BITMAP");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(v.elements[v.all("MASK_COLOR", bitmaps[0])[0]].attributes,
              "Enabled=\"y\" Red=\"255\" Green=\"255\" Blue=\"255\"");
    c = v.vertices(bitmaps[0]);
    // The upright panel is spanned by its two ends: second end at the top, first end at the top,
    // first end at the base, second end at the base. Z1 gives the base for both ends and Z2 the
    // top, so 100 and 130 do not slope along the wall.
    expect_point(c[0], {11, 12, 130});
    expect_point(c[1], {1, 2, 130});
    expect_point(c[2], {1, 2, 100});
    expect_point(c[3], {11, 12, 100});
    expect_point(vertical_extents.min, {1, 2, 100});
    expect_point(vertical_extents.max, {11, 12, 130});
}

// Both tank kinds put each drawn row in a group named after its title, report progress through the
// status monitor and return whether the plot was drawn. A row without a radius or a height leaves
// no group behind.
TEST_F(SceneObjects, TanksAreOpaqueGroupsWithLabelsAboveThem)
{
    TStatusMonitor monitor;
    test_env::recording_panel panel;
    monitor.SetPanel(&panel);
    // The plot functions reach the monitor through this global, which points at a local object
    // here; it has to be cleared again before the test ends.
    current_status_monitor = &monitor;
    horizontal_tank_options h;
    h.title_column = 0;
    h.labels = true;
    h.font.name.set("Arial");
    h.font.size = 10;
    h.group_name = "Tanks";
    h.x1_column = 1, h.y1_column = 2, h.x2_column = 3, h.y2_column = 4, h.z_column = 5, h.radius_column = 6,
    h.colour_column = 7;
    const datasheet_cells sheet = sheet_of({
        {"Name", "X1", "Y1", "X2", "Y2", "Z", "R", "Colour"},
        {"Fuel", "0", "0", "10", "4", "2", "2", "65280"},
        {"No radius", "0", "0", "10", "4", "2", "", "65280"},
    });
    // Starts as false, so the check after the scene shows that the plot itself returned true.
    bool drawn = false;
    const tree t = scene_of([&](v3d_object& s) { drawn = s.plot_horizontal_tanks(sheet, h); });
    EXPECT_TRUE(drawn);
    // The text is compared letter for letter, underscore included; the vertical tanks below report
    // theirs with a blank.
    EXPECT_EQ(monitor.GetText(), "Plotting horizontal_tanks ....");
    const std::vector<std::size_t> rows = t.groups("Fuel");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(t.groups("No radius").empty());
    // The title names the group and the label, while the element inside carries a fixed name.
    const std::size_t tank = t.all("HTANK", rows[0])[0];
    EXPECT_EQ(t.child_text(tank, "NAME"), "Horizontal Tank");
    EXPECT_EQ(t.child_text(tank, "TRANSPARENCY"), "100.0");
    const std::vector<std::size_t> labels = t.all("TEXT_DATA", rows[0], t.end_of(rows[0]));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(t.child_text(labels[0], "CAPTION"), "Fuel");
    const std::vector<xyz_point> label = t.vertices(labels[0]);
    // The label sits over the middle of the tank: x is (0 + 10) / 2 = 5 and y is (0 + 4) / 2 = 2.
    // With Z and radius both 2, the text stands at 2 + 4.1 = 6.1 and the anchor at 2.
    expect_point(label[0], {5, 2, 2 + 2.05 * 2});  // the text
    expect_point(label[1], {5, 2, 2});             // the anchor

    // The labels member is left at its default here, which the last check of the test relies on
    // being off.
    vertical_tank_options v;
    v.title_column = 0;
    v.group_name = "Silos";
    v.x_column = 1, v.y_column = 2, v.z_column = 3, v.radius_column = 4, v.height_column = 5, v.colour_column = 6;
    const datasheet_cells silos = sheet_of({
        {"Name", "X", "Y", "Z", "R", "H", "Colour"},
        {"Silo", "100", "200", "10", "3", "12", "255"},
        {"Flat", "100", "200", "10", "3", "", "255"},
    });
    const tree u = scene_of([&](v3d_object& s) { drawn = s.plot_vertical_tanks(silos, v); });
    // Cleared as soon as the last plot has run. The text is read from the local monitor
    // afterwards, which does not need the global.
    current_status_monitor = nullptr;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(monitor.GetText(), "Plotting vertical tanks ....");
    const std::vector<std::size_t> tanks = u.all("VTANK");
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_EQ(u.child_text(tanks[0], "TRANSPARENCY"), "100.0");
    EXPECT_EQ(u.child_text(tanks[0], "HEIGHT"), "12.000000");
    EXPECT_EQ(u.groups("Silo").size(), 1u);
    // Labels are off: no text.
    EXPECT_TRUE(u.all("BMPTEXT").empty());
}

// Fills the settings section that read_picture_cube_options reads, so it has to run before that
// call. Only the width and the switch vary; depth and height stay at 2 and matter only when the
// dimensions are fixed.
void write_cube_settings(double fixed_width, bool fixed)
{
    const char* const keys[] = {"TITLE_COLUMN", "X_COLUMN",     "Y_COLUMN",    "Z_COLUMN",   "WIDTH_COLUMN",
                                "DEPTH_COLUMN", "HEIGHT_COLUMN", "TOP_COLUMN", "BASE_COLUMN", "WEST_COLUMN",
                                "EAST_COLUMN",  "SOUTH_COLUMN", "NORTH_COLUMN"};
    // The index of a key is also its column number, so the order of the keys must match the sheet:
    // TITLE_COLUMN is 0 for Name, NORTH_COLUMN is 12 for North.
    for (int k = 0; k < 13; ++k) settings_store->write_integer("PICCUBE", keys[k], k);
    settings_store->write_string("PICCUBE", "GROUP_NAME", "Cubes");
    settings_store->write_bool("PICCUBE", "FIXED_DIMENSIONS", fixed);
    settings_store->write_float("PICCUBE", "WIDTH", fixed_width);
    settings_store->write_float("PICCUBE", "DEPTH", 2);
    settings_store->write_float("PICCUBE", "HEIGHT", 2);
    settings_store->write_bool("PICCUBE", "TRANSPARENT", false);
    settings_store->write_integer("PICCUBE", "TRANSPARENT_COLOR", 0);
}

// Checks the faces by geometry first, each in its plane and across the full box, and then pins the
// exact corner order of the top face, which the first check cannot see.
TEST_F(SceneObjects, PictureCubeFacesLieInTheirPlanes)
{
    // The stored width is 0 while the dimensions are not fixed, so a box 10 wide can only come
    // from the sheet.
    write_cube_settings(0, false);
    const std::string p = project + "/p.png";
    // Centre (100, 200, 50), width 10 (x), depth 4 (y), height 6 (z).
    const datasheet_cells sheet = sheet_of({
        {"Name", "X", "Y", "Z", "W", "D", "H", "Top", "Base", "West", "East", "South", "North"},
        {"Box", "100", "200", "50", "10", "4", "6", p, p, p, p, p, p},
        {"Lid", "0", "0", "0", "1", "1", "1", "lid.png", "", "", "", "", ""},
        {"Sizeless", "0", "0", "0", "", "1", "1", p, p, p, p, p, p},
    });
    // Starts as true, and the scene's own switch is turned on before the plot, so reading false
    // afterwards proves that plotting cubes turns the cage off.
    bool cage = true;
    const tree t = scene_of([&](v3d_object& s) {
        s.cage().plot_cage = true;
        s.plot_picture_cubes(sheet, read_picture_cube_options());
        cage = s.cage().plot_cage;
    });
    EXPECT_FALSE(cage);
    EXPECT_TRUE(t.groups("Sizeless").empty());
    // at() throws when the group is absent, which fails the test at this point instead of reading
    // past an empty list.
    const std::size_t lid = t.groups("Lid").at(0);
    // Five of the six picture cells of "Lid" are empty, and a face without a picture is left out
    // while the rest of the cube is still drawn.
    const std::vector<std::size_t> lid_faces = t.all("BITMAP", lid, t.end_of(lid));
    ASSERT_EQ(lid_faces.size(), 1u);
    EXPECT_EQ(t.child_text(lid_faces[0], "NAME"), "Top");
    // A bare picture name lies in the project folder, beside the scene.
    EXPECT_EQ(t.child_text(lid_faces[0], "BITMAP_NAME"), "lid.png");

    const std::size_t box = t.groups("Box").at(0);
    const std::vector<std::size_t> faces = t.all("BITMAP", box, t.end_of(box));
    ASSERT_EQ(faces.size(), 6u);
    struct plane {
        const char* name;
        int axis;  // 0 x, 1 y, 2 z
        double at;
    };
    // Each plane is the centre plus or minus half a size: top 50 + 6 / 2 = 53, west 100 - 10 / 2 =
    // 95, south 200 - 4 / 2 = 198. The list also fixes the order in which the faces are written,
    // since the loop matches them by index.
    const plane planes[] = {{"Top", 2, 53}, {"Base", 2, 47}, {"West", 0, 95},
                            {"East", 0, 105}, {"South", 1, 198}, {"North", 1, 202}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(t.child_text(faces[f], "NAME"), planes[f].name);
        const std::vector<xyz_point> c = t.vertices(faces[f]);
        ASSERT_EQ(c.size(), 4u);
        // The starting limits lie far outside the box, so the first corner replaces both of them.
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (const xyz_point& q : c) {
            const double v[3] = {q.x, q.y, q.z};
            EXPECT_NEAR(v[planes[f].axis], planes[f].at, 1e-9) << planes[f].name;
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
        }
        // Each face spans the box along its other two axes.
        const double box_lo[3] = {95, 198, 47}, box_hi[3] = {105, 202, 53};
        // The face's own axis is skipped because there both limits equal the plane, as checked
        // above for every corner.
        for (int a = 0; a < 3; ++a) {
            if (a == planes[f].axis) continue;
            EXPECT_NEAR(lo[a], box_lo[a], 1e-9) << planes[f].name << " axis " << a;
            EXPECT_NEAR(hi[a], box_hi[a], 1e-9) << planes[f].name << " axis " << a;
        }
    }
    // The top's corners in the written order.
    const std::vector<xyz_point> top = t.vertices(faces[0]);
    // From the corner with the largest x and y the order goes to smaller x first, then smaller y.
    // The horizontal panels start at the same corner but run the other way round.
    expect_point(top[0], {105, 202, 53});
    expect_point(top[1], {95, 202, 53});
    expect_point(top[2], {95, 198, 53});
    expect_point(top[3], {105, 198, 53});

    // Fixed dimensions draw rows whose size cells are empty.
    write_cube_settings(8, true);
    // The options are read again inside the lambda, after the settings were rewritten, so this
    // scene sees the fixed sizes.
    const tree fixed = scene_of([&](v3d_object& s) { s.plot_picture_cubes(sheet, read_picture_cube_options()); });
    const std::size_t sizeless = fixed.groups("Sizeless").at(0);
    const std::vector<xyz_point> c = fixed.vertices(fixed.all("BITMAP", sizeless)[0]);
    // The fixed sizes 8, 2 and 2 around a centre at the origin put the first corner of the top
    // face at 8 / 2 = 4, 2 / 2 = 1 and 2 / 2 = 1.
    expect_point(c[0], {4, 1, 1});
}

// The same three rows are plotted twice: with radii and colours from the cells only the complete
// row is drawn, with both taken from the options all three are.
TEST_F(SceneObjects, SpheresScaleTheirRadiiAndSkipRowsWithoutAColour)
{
    sphere_options o;
    o.x_column = 0, o.y_column = 1, o.z_column = 2, o.colour_column = 3;
    // The scalers multiply the cells: 4 x 2 gives the horizontal radius 8, and 6 x 0.5 the
    // vertical radius 3. The horizontal radius is written first.
    o.horizontal_radius_column = 4, o.horizontal_scaler = 2;
    o.vertical_radius_column = 5, o.vertical_scaler = 0.5;
    o.group_name = "Balls";
    o.variable_colours = true;
    o.colour = 255;
    const datasheet_cells sheet = sheet_of({
        {"X", "Y", "Z", "Colour", "HR", "VR"},
        {"1", "2", "3", "65280", "4", "6"},
        {"1", "2", "3", "", "4", "6"},
        {"1", "2", "3", "65280", "", "6"},
    });
    tree t = scene_of([&](v3d_object& s) { s.plot_spheres(sheet, o); });
    ASSERT_EQ(t.all("OBLATES").size(), 1u);
    EXPECT_EQ(t.child_text(t.all("OBLATES")[0], "NAME"), "Balls");
    std::vector<std::size_t> spheres = t.all("SPHERE");
    ASSERT_EQ(spheres.size(), 1u);
    std::vector<std::size_t> radii = t.all("RADIUS", spheres[0], t.end_of(spheres[0]));
    EXPECT_EQ(t.elements[radii[0]].text, "8.000000");
    EXPECT_EQ(t.elements[radii[1]].text, "3.000000");
    // Colours keep red in the lowest byte, then green, then blue: 65280 is 255 x 256, so only
    // green is set.
    EXPECT_EQ(t.elements[t.all("COLOR", spheres[0])[0]].attributes, "Red=\"0\" Green=\"255\" Blue=\"0\"");

    // A uniform radius in the given colour needs neither radius nor colour cells.
    o.uniform_radius = true;
    // The scalers 2 and 0.5 are still set, yet both radii must come back as 1.5: a uniform radius
    // is used unscaled.
    o.radius = 1.5;
    o.variable_colours = false;
    t = scene_of([&](v3d_object& s) { s.plot_spheres(sheet, o); });
    spheres = t.all("SPHERE");
    ASSERT_EQ(spheres.size(), 3u);
    // The second sphere belongs to the row without a colour cell, which the first plot skipped; it
    // now appears in the red of colour 255.
    radii = t.all("RADIUS", spheres[1], t.end_of(spheres[1]));
    EXPECT_EQ(t.elements[radii[0]].text, "1.500000");
    EXPECT_EQ(t.elements[radii[1]].text, "1.500000");
    EXPECT_EQ(t.elements[t.all("COLOR", spheres[1])[0]].attributes, "Red=\"255\" Green=\"0\" Blue=\"0\"");
}

TEST_F(SceneObjects, TrianglesComeFromTheirSettingsAndAreAllNamedTriangle)
{
    const char* const keys[] = {"TITLE_COLUMN", "COLOR_COLUMN", "X1_COLUMN", "Y1_COLUMN", "Z1_COLUMN", "X2_COLUMN",
                                "Y2_COLUMN",    "Z2_COLUMN",    "X3_COLUMN", "Y3_COLUMN", "Z3_COLUMN"};
    // Shifted by one because column 0 of the sheet is the "#" column: TITLE_COLUMN is 1 and
    // Z3_COLUMN is 11.
    for (int k = 0; k < 11; ++k) settings_store->write_integer("3D_TRIANGLES", keys[k], k + 1);
    settings_store->write_integer("3D_TRIANGLES", "THICKNESS", 2);
    const datasheet_cells sheet = sheet_of({
        {"#", "Title", "Colour", "X1", "Y1", "Z1", "X2", "Y2", "Z2", "X3", "Y3", "Z3"},
        {"1", "Roof", "16711680", "0", "0", "0", "1", "0", "0", "0", "1", "1"},
        {"2", "Gap", "16711680", "0", "0", "0", "1", "0", "0", "0", "1", ""},
    });
    const tree t = scene_of([&](v3d_object& s) { s.plot_triangles(sheet, read_triangle_options()); });
    const std::size_t group = t.groups("Triangles").at(0);
    const std::vector<std::size_t> triangles = t.all("TRIANGLE", group, t.end_of(group));
    ASSERT_EQ(triangles.size(), 1u);
    // The row's title "Roof" does not reach the element; its name is fixed.
    EXPECT_EQ(t.child_text(triangles[0], "NAME"), "Triangle");
    // 16711680 is 255 x 65536, the highest of the three colour bytes, and so pure blue.
    EXPECT_EQ(t.elements[t.all("COLOR", triangles[0])[0]].attributes, "Red=\"0\" Green=\"0\" Blue=\"255\"");
    const std::vector<xyz_point> c = t.vertices(triangles[0]);
    expect_point(c[2], {0, 1, 1});
}

TEST_F(SceneObjects, AFloatingBitmapLiesFlatAtItsElevationOrIsRefused)
{
    // Both files exist and are empty, so only the extension can tell the accepted picture from the
    // refused one.
    test_env::write_file(project + "/map.png", "");
    test_env::write_file(project + "/points.xyz", "");
    floating_bitmap_options o;
    o.layer_name = "Air photo";
    o.picture_file = project + "/map.png";
    o.elevation = 250;
    // The corners hold only x and y; the single elevation supplies z for all four.
    o.corners[0] = {0, 0}, o.corners[1] = {100, 0}, o.corners[2] = {100, 50}, o.corners[3] = {0, 50};
    bool written = false;
    const tree t = scene_of([&](v3d_object& s) { written = s.write_floating_bitmap(o); });
    EXPECT_TRUE(written);
    const std::vector<std::size_t> bitmaps = t.all("BITMAP");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(t.child_text(bitmaps[0], "NAME"), "Air photo");
    EXPECT_EQ(t.child_text(bitmaps[0], "BITMAP_NAME"), "map.png");
    const std::vector<xyz_point> c = t.vertices(bitmaps[0]);
    // The corners are written in the order third, second, first, fourth, as for the horizontal
    // panels.
    expect_point(c[0], {100, 50, 250});
    expect_point(c[1], {100, 0, 250});
    expect_point(c[2], {0, 0, 250});
    expect_point(c[3], {0, 50, 250});

    message_scope messages;
    o.picture_file = project + "/points.xyz";
    // The variable written is still true from the first scene, so false shows that this call
    // refused. The scene around it must still be valid without the bitmap.
    const tree refused = scene_of([&](v3d_object& s) { written = s.write_floating_bitmap(o); });
    EXPECT_FALSE(written);
    EXPECT_TRUE(refused.all("BITMAP").empty());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{project + "/points.xyz is not in a format that Orvane can read."});
}

// Three drapes in turn: an offset too small to count uses the grid as it is, a larger one writes a
// shifted copy and drapes over that, and a grid that cannot be read gives no element at all.
TEST_F(SceneObjects, ADrapeRaisesACopyOfItsGridOnlyForAnOffsetThatCounts)
{
    write_grid("ground.grd", false);
    // One node without a value, which the raised copy keeps without one.
    {
        // Loading and saving return an error that is false on success, hence ASSERT_FALSE around
        // each step.
        grid_object g;
        ASSERT_FALSE(g.load_from_file(project + "/ground.grd"));
        g.set_node(1, 1, NULL_NODE);
        ASSERT_FALSE(g.save_to_file(project + "/ground.grd"));
    }
    test_env::write_file(project + "/ortho.png", "");
    settings_store->write_string("DRAPE", "LAYER_NAME", "Ortho");
    settings_store->write_string("DRAPE", "IMAGE_NAME", project + "/ortho.png");
    settings_store->write_bool("DRAPE", "TRANSPARENT", true);
    settings_store->write_integer("DRAPE", "TRANSPARENT_COLOR", 255);
    settings_store->write_string("DRAPE", "GRID_NAME", "ground.grd");
    // The copy takes the image's name, not the grid's: ortho.png gives ortho_ref.grd in the same
    // folder.
    const std::string raised = project + "/ortho_ref.grd";

    // The offset is not zero but too small to count, so no copy may appear on disk and the scene
    // names ground.grd itself.
    settings_store->write_float("DRAPE", "VERTICAL_OFFSET", 0.00005);
    bool written = false;
    scene_extents box;
    tree t = scene_of([&](v3d_object& s) {
        written = s.write_image_drape(read_drape_options());
        box = s.extents();
    });
    EXPECT_TRUE(written);
    EXPECT_FALSE(std::filesystem::exists(raised));
    std::vector<std::size_t> drapes = t.all("IMAGE_DRAPE");
    ASSERT_EQ(drapes.size(), 1u);
    EXPECT_EQ(t.elements[drapes[0]].attributes, "Enabled=\"y\"");
    EXPECT_EQ(t.child_text(drapes[0], "NAME"), "Ortho");
    EXPECT_EQ(t.child_text(drapes[0], "BITMAP_NAME"), "ortho.png");
    EXPECT_EQ(t.child_text(drapes[0], "GRID_NAME"), "ground.grd");
    EXPECT_EQ(t.child_text(drapes[0], "TRANSPARENCY"), "1.0");
    EXPECT_EQ(t.elements[t.all("MASK_COLOR", drapes[0])[0]].attributes,
              "Enabled=\"y\" Red=\"255\" Green=\"0\" Blue=\"0\"");
    // The grid's box: 100..120 by 200..240, nodes 10 to 18.
    expect_point(box.min, {100, 200, 10});
    expect_point(box.max, {120, 240, 18});

    // A negative offset lowers the surface and needs a copy just as a positive one would, so the
    // sign must not decide whether it counts.
    settings_store->write_float("DRAPE", "VERTICAL_OFFSET", -2.5);
    t = scene_of([&](v3d_object& s) {
        written = s.write_image_drape(read_drape_options());
        box = s.extents();
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(t.child_text(t.all("IMAGE_DRAPE")[0], "GRID_NAME"), "ortho_ref.grd");
    grid_object copy;
    ASSERT_FALSE(copy.load_from_file(raised));
    // The copy keeps the size, origin and spacing of the source grid; only the node values move.
    EXPECT_EQ(copy.ncols, 3);
    EXPECT_EQ(copy.nrows, 3);
    EXPECT_DOUBLE_EQ(copy.xmin, 100);
    EXPECT_DOUBLE_EQ(copy.yspacing, 20);
    EXPECT_NEAR(copy.get_node(0, 0), 10 - 2.5, 1e-9);
    EXPECT_NEAR(copy.get_node(2, 2), 18 - 2.5, 1e-9);
    // Adding the offset to the null marker would turn a gap into a real height, so a node without
    // a value has to be left alone.
    EXPECT_TRUE(is_null_value(copy.get_node(1, 1)));
    // The scene's box follows the shifted copy and not the source: 10 - 2.5 = 7.5 at the bottom
    // and 18 - 2.5 = 15.5 at the top.
    EXPECT_NEAR(box.min.z, 7.5, 1e-9);
    EXPECT_NEAR(box.max.z, 15.5, 1e-9);

    // A grid that cannot be read is shown and nothing is written.
    settings_store->write_string("DRAPE", "GRID_NAME", "absent.grd");
    // Collects the messages shown from here on, so the count of one below belongs to the failed
    // drape alone.
    message_scope messages;
    t = scene_of([&](v3d_object& s) { written = s.write_image_drape(read_drape_options()); });
    EXPECT_FALSE(written);
    EXPECT_TRUE(t.all("IMAGE_DRAPE").empty());
    EXPECT_EQ(messages.texts().size(), 1u);
}

// Runs the whole chain from the survey file through the station table to the tubes, and checks
// each tube against the pair of stations it joins.
TEST_F(SceneObjects, ASurveyTubeFollowsTheStationsStepByStep)
{
    comma_locale german;
    // A title line and a blank line are no records; the hole leans east.
    const std::string survey = project + "/survey.txt";
    // An inclination of -90 points straight down and a bearing of 90 points east, so the hole
    // starts upright and leans over by the record at depth 5.
    test_env::write_file(survey, "Depth\tBearing\tInclination\r\n0\t90\t-90\r\n5\t90\t-45\r\n\r\n");
    std::vector<survey_record> records;
    ASSERT_FALSE(read_survey_file(survey, records));
    collecting_run_context built;
    // Starts at (10, 20, 100) and goes to depth 10 in steps of 2.5, which gives stations at 0,
    // 2.5, 5, 7.5 and 10: five stations and four tubes between them.
    const survey_table table = build_survey_stations(records, {10, 20, 100}, 10, 2.5, built);
    const tree t = scene_of([&](v3d_object& s) { s.plot_survey_tube(table, 0.5); });
    const std::vector<survey_station>& stations = table.stations;
    ASSERT_EQ(stations.size(), 5u);
    const std::vector<std::size_t> tubes = t.all("CYLINDERS");
    ASSERT_EQ(tubes.size(), 4u);
    // Named in the file-number text whatever the locale.
    const char* const names[] = {"0.00 - 2.50", "2.50 - 5.00", "5.00 - 7.50", "7.50 - 10.00"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(t.child_text(tubes[k], "NAME"), names[k]);
        // The pieces of a survey tube are open at their ends, unlike the capped tubes drawn from a
        // datasheet.
        EXPECT_EQ(t.elements[t.all("CAPPED", tubes[k])[0]].attributes, "Enabled=\"n\"");
        EXPECT_EQ(t.child_text(t.all("CYLINDER", tubes[k])[0], "RADIUS"), "0.500000");
        const std::vector<xyz_point> ends = t.vertices(tubes[k]);
        // Each tube ends at the station where the next one starts, so the pieces join without
        // gaps.
        expect_point(ends[0], {stations[k].x, stations[k].y, stations[k].z});
        expect_point(ends[1], {stations[k + 1].x, stations[k + 1].y, stations[k + 1].z});
    }
    // Down the first step straight, then off toward the east.
    expect_point(t.vertices(tubes[0])[0], {10, 20, 100});
    // The first step of 2.5 is vertical, so only z changes: 100 - 2.5 = 97.5.
    expect_point(t.vertices(tubes[0])[1], {10, 20, 97.5});
    // A loose bound on purpose of direction only: two steps at 45 degrees would carry the hole
    // about 5 x 0.707 = 3.5 to the east, well past x = 11.
    EXPECT_GT(t.vertices(tubes[3])[1].x, 11);

    // A table without stations draws no tube.
    const tree none = scene_of([&](v3d_object& s) { s.plot_survey_tube(survey_table{}, 1); });
    EXPECT_TRUE(none.all("CYLINDERS").empty());
}

} // namespace
