// The element writers: a scene holding every kind, written under a
// comma-decimal locale with names that need escaping, validated against
// the viewer's DTD and read back by Python; the fixed layouts (cube
// edges, unindented pixels, two blanks before Enabled, fixed names), the
// extents that tanks and arrows widen, and symbols flat and upright
// against hand-worked strokes.
#include "core/number_text.h"
#include "plotfile/symbol_library.h"
#include "tests/striplogs/scene_test_support.h"

using namespace scene_test;

namespace {

TFont3DRec font(const char* name, int size, int32_t colour)
{
    TFont3DRec f;
    f.name.set(name);
    f.size = size;
    f.colour = colour;
    return f;
}

TEST_F(Scene, EveryElementKindValidatesUnderACommaLocaleWithAwkwardNames)
{
    comma_locale german;
    // "&", "<", two hyphens and characters beyond ISO-8859-1.
    const std::string awkward = "A&B <C> --x-- \xCE\xA9\xE2\x82\xAC";
    const std::string picture = project + "/photo.png";
    test_env::write_file(picture, "");
    std::string file;
    {
        v3d_object scene;
        scene.begin_group(awkward);
        scene.begin_group("Inner-");
        // A legend written in nested groups still lands in LEGENDS.
        scene.write_legend(awkward, 2, "", 0, 1234.5, 1, 0, 0, false);
        scene.write_legend_colors("Two colours", 3, "", -1, 1, 65280, 16711680, 2, 1, 2, true);
        scene.write_idata_legend("I-Data", 0, 10);
        scene.write_pdata_legend("P-Data", 0, 10);
        scene.write_lithology_legend();
        scene.write_model_legend("Model", 9, "", 0, 1, 34);
        scene.end_group("Inner-");
        scene.write_info(awkward);
        bitmap_element bitmap;
        bitmap.name = awkward;
        bitmap.picture_file = picture;
        bitmap.mask_enabled = true;
        bitmap.mask_colour = 16777215;
        bitmap.corners[0] = {0, 0, 0}, bitmap.corners[1] = {1, 0, 0}, bitmap.corners[2] = {1, 1, 0},
        bitmap.corners[3] = {0, 1, 0};
        scene.write_bitmap(bitmap);
        scene.write_clip_bitmap(bitmap, {1, 2, 30, 40});
        scene.begin_polygon(awkward, 255);
        scene.write_vertex({0, 0, 0});
        scene.write_vertex({1, 0, 0});
        scene.write_vertex({0, 1, 0});
        scene.end_polygon();
        scene.write_triangle(255, 1, true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        scene.write_triangle(255, 2, false, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        scene.write_quad("Quad", 255, 1, false, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
        scene.write_quad("Strip", 255, 1, true, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
        scene.write_single_cylinder("Tube", true, 255, {0, 0, 0}, {0, 0, 5}, 0.5);
        scene.write_cone("Cone", 2, 255, {0, 0, 0}, {0, 0, 3});
        scene.write_disk({"Disk", {5, 5, 5}, 45, 30, 255, 0.5, 2});
        scene.write_arrow({"Arrow", {1, 2, 3}, 90, 10, 5, 0.2, 255});
        cube_element cube;
        cube.faces = true;
        cube.face_colour = 65280;
        cube.x_min = 0, cube.x_max = 1, cube.y_min = 0, cube.y_max = 2, cube.z_min = 0, cube.z_max = 3;
        scene.write_cube(cube);
        scene.write_horizontal_tank("HTank", 255, 0.5, 1, {0, 0, 0}, {10, 0, 0});
        vertical_tank_element tank;
        tank.name = awkward;
        tank.colour = 255;
        tank.radius = 2;
        tank.height = 100;
        tank.base = {10, 20, 30};
        tank.label = true;
        tank.font = font("Arial", 10, 0);
        scene.write_vertical_tank(tank);
        scene.write_label_at({0, 0, 0}, {0, 0, 1}, "", font("Arial", 10, 0), false);
        g_scene_writer = &scene;
        v3d_object::write_label({0, 0, 0}, {0, 0, 1}, font("Arial", 10, 0), awkward);
        scene.begin_oblates("Oblates");
        scene.write_oblate({0, 0, 0}, 255, 1, 0.5);
        scene.end_oblates("Oblates");
        scene.end_group(awkward);
        file = finished(scene);
    }
    expect_valid(file);
    const std::vector<std::string> lines = raw_lines(file);
    const std::vector<std::string> elements = dump(file);

    // Names come back as written, and the comment of the group is legal.
    EXPECT_TRUE(contains_line(elements, "    GROUP Name=\"" + awkward + "\" Enabled=\"y\""));
    EXPECT_TRUE(contains_line(elements, "      INFO = " + awkward));
    // A trailing hyphen is kept apart from the comment's end.
    EXPECT_TRUE(contains_line(lines, "         </GROUP><!-- Inner-  -->"));
    // Comments hold no character references: "?" stands in.
    EXPECT_TRUE(contains_line(lines, "      </GROUP><!-- A&amp;B &lt;C&gt; - -x- - ?? -->"));
    // The legends stand in LEGENDS, indented as deep as the open groups.
    expect_block(elements, {"  LEGENDS", "    LEGEND Enabled=\"y\"", "      NAME = " + awkward});
    expect_block(lines, {"   <LEGENDS>", "            <LEGEND Enabled=\"y\">"});
    // Fixed layouts.
    EXPECT_TRUE(contains_line(lines, "<PIXELS LEFT=\"1\" TOP=\"2\" RIGHT=\"30\" BOTTOM=\"40\" />"));
    EXPECT_TRUE(contains_line(lines, "         <POLYGON  Enabled=\"y\">"));
    EXPECT_TRUE(contains_line(lines, "            <MASK_COLOR Enabled=\"y\" Red=\"255\" Green=\"255\" Blue=\"255\"/>"));
    EXPECT_TRUE(contains_line(elements, "        NAME = Triangle"));
    EXPECT_TRUE(contains_line(elements, "        NAME = Triangle Outline"));
    EXPECT_TRUE(contains_line(elements, "          PLUNGE = 60.000000"));
    EXPECT_TRUE(contains_line(elements, "        BITMAP_NAME = photo.png"));
    // An empty label writes nothing; the current writer's label is "Text".
    EXPECT_EQ(count_lines(elements, "      BMPTEXT Enabled=\"y\""), 1u);
    expect_block(elements, {"      BMPTEXT Enabled=\"y\"", "        NAME = Text"});
    // The tank's label: its name 1 % of the height above the top centre.
    expect_block(elements, {"            CAPTION = " + awkward, "            VERTEX_3D", "              X = 10.000000",
                            "              Y = 20.000000", "              Z = 131.000000", "            VERTEX_3D",
                            "              X = 10.000000", "              Y = 20.000000", "              Z = 130.000000"});
}

TEST_F(Scene, SimpleElementsUnderACommaLocale)
{
    comma_locale german;
    v3d_object scene;
    scene.write_real_element("VALUE", 1234.5);
    scene.write_color(255);
    scene.write_color(8388608);
    scene.write_fill_type(7, 2, 3);
    scene.write_location(1);
    scene.write_location(2);
    scene.write_location(5);
    scene.write_mask_color(false, 255);
    const std::string file = finished(scene);
    const std::vector<std::string> elements = dump(file);
    EXPECT_TRUE(contains_line(elements, "    VALUE = 1234.500000"));
    EXPECT_TRUE(contains_line(elements, "    COLOR Red=\"255\" Green=\"0\" Blue=\"0\""));
    EXPECT_TRUE(contains_line(elements, "    COLOR Red=\"0\" Green=\"0\" Blue=\"128\""));
    const std::vector<std::string> lines = raw_lines(file);
    expect_block(lines, {"      <FILL_TYPE Fill_Type=\"\">", "         <POINT_SIZE>2</POINT_SIZE>",
                         "         <LINE_WIDTH>3</LINE_WIDTH>", "      </FILL_TYPE>", "      <LOCATION LocType=\"Left\"/>",
                         "      <LOCATION LocType=\"Right\"/>", "      <LOCATION LocType=\"\"/>",
                         "      <MASK_COLOR Enabled=\"n\" Red=\"255\" Green=\"0\" Blue=\"0\"/>"});
}

TEST_F(Scene, CubeEdgesQuadSidesAndTheExtentsOfTanksAndArrows)
{
    std::string file;
    {
        v3d_object scene;
        cube_element cube;
        cube.edge_colour = 255;
        cube.edge_width = 2;
        cube.x_min = 0, cube.x_max = 1, cube.y_min = 0, cube.y_max = 2, cube.z_min = 0, cube.z_max = 3;
        scene.write_cube(cube);
        scene.write_quad("Quad", 0, 1, false, {0, 0, 9}, {1, 0, 9}, {1, 1, 9}, {0, 1, 9});
        file = finished(scene);
    }
    expect_valid(file);
    std::vector<std::string> vertices;
    for (const std::string& l : raw_lines(file))
        if (l.find("<VERTEX_3D>") != std::string::npos) vertices.push_back(l.substr(l.find('<')));
    // A, B, C, D at the base and A', B', C', D' at the top: the base ring,
    // the top ring and the four uprights.
    const xyz_point A{0, 0, 0}, B{0, 2, 0}, C{1, 2, 0}, D{1, 0, 0};
    const xyz_point A2{0, 0, 3}, B2{0, 2, 3}, C2{1, 2, 3}, D2{1, 0, 3};
    const xyz_point order[] = {A, B, B, C, C, D, D, A, A2, B2, B2, C2, C2, D2, D2, A2, A, A2, B, B2, C, C2, D, D2};
    ASSERT_EQ(vertices.size(), 24u + 8u);
    for (std::size_t k = 0; k < 24; ++k) EXPECT_EQ(vertices[k], vertex(order[k].x, order[k].y, order[k].z)) << k;
    // The outline of a quad closes from d back to a.
    EXPECT_EQ(vertices[30], vertex(0, 1, 9));
    EXPECT_EQ(vertices[31], vertex(0, 0, 9));

    struct extent_case {
        const char* what;
        std::function<void(v3d_object&)> write;
        scene_extents expected;
    };
    const extent_case cases[] = {
        {"horizontal tank: its ends and z +- radius",
         [](v3d_object& s) { s.write_horizontal_tank("T", 0, 1, 2, {0, 10, 5}, {10, 10, 5}); },
         {{0, 10, 3}, {10, 10, 7}}},
        {"vertical tank: the cylinder's box",
         [](v3d_object& s) {
             vertical_tank_element t;
             t.name = "V";
             t.base = {10, 20, 30};
             t.radius = 2;
             t.height = 5;
             s.write_vertical_tank(t);
         },
         {{8, 18, 30}, {12, 22, 35}}},
        {"arrow: its point", [](v3d_object& s) { s.write_arrow({"A", {1, 2, 3}, 0, 0, 50, 1, 0}); },
         {{1, 2, 3}, {1, 2, 3}}},
    };
    for (const extent_case& c : cases) {
        SCOPED_TRACE(c.what);
        v3d_object s;
        c.write(s);
        EXPECT_EQ(s.extents().min.x, c.expected.min.x);
        EXPECT_EQ(s.extents().min.y, c.expected.min.y);
        EXPECT_EQ(s.extents().min.z, c.expected.min.z);
        EXPECT_EQ(s.extents().max.x, c.expected.max.x);
        EXPECT_EQ(s.extents().max.y, c.expected.max.y);
        EXPECT_EQ(s.extents().max.z, c.expected.max.z);
        finished(s);
    }
}

TEST_F(Scene, SymbolsAreStrokesFlatOrUprightAndTilted)
{
    // Symbol 1: one stroke from the centre ten units to the right, and one
    // ten units up.
    std::vector<TSymbolRec> library(3);
    library[1].segment_count = 2;
    library[1].segments[0] = {0, 0, 10, 0};
    library[1].segments[1] = {0, 0, 0, 10};
    const std::string symbols = project + "/symbols.sym";
    save_symbol_library(symbols, library);
    settings_store->write_string("TABLES", "SYMBOL_TABLE", symbols);

    struct symbol_case {
        const char* what;
        bool flat;
        double azimuth, tilt;
        xyz_point right_end, up_end;  // the far ends of the two strokes
    };
    // Size 2: ten units are 2. Flat, the strokes turn with the azimuth in
    // the plane (azimuth 90 leaves them as they are, 0 turns right into
    // north). Upright, the symbol stands in the vertical plane of the
    // azimuth: the right stroke runs horizontally along the azimuth and
    // the up stroke straight up, whatever the azimuth.
    const symbol_case cases[] = {
        {"flat, azimuth 90", true, 90, 0, {102, 200, 50}, {100, 202, 50}},
        {"flat, azimuth 0", true, 0, 0, {100, 202, 50}, {98, 200, 50}},
        {"upright, azimuth 90", false, 90, 0, {102, 200, 50}, {100, 200, 52}},
        {"upright, azimuth 0", false, 0, 0, {100, 202, 50}, {100, 200, 52}},
        {"upright, azimuth 180", false, 180, 0, {100, 198, 50}, {100, 200, 52}},
        // Tilt 30 leans the symbol towards the azimuth: the right stroke
        // 120 degrees from the vertical (along 2 cos 30, down 2 sin 30),
        // the up stroke 30 (along 2 sin 30, up 2 cos 30).
        {"upright, tilt 30", false, 90, 30, {101.732051, 200, 49}, {101, 200, 51.732051}},
    };
    for (const symbol_case& c : cases) {
        SCOPED_TRACE(c.what);
        v3d_object scene;
        symbol_3d_element s;
        s.centre = {100, 200, 50};
        s.symbol_number = 1;
        s.colour = 255;
        s.line_width = 2;
        s.size = 2;
        s.flat = c.flat;
        s.azimuth = c.azimuth;
        s.tilt = c.tilt;
        EXPECT_FALSE(scene.write_symbol_3d(s));
        const std::string file = finished(scene);
        expect_valid(file);
        const std::vector<std::string> lines = raw_lines(file);
        expect_block(lines, {"      <LINES Enabled=\"y\">", "         <NAME>Symbol</NAME>",
                             "         <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>", "         <LINE_WIDTH>2</LINE_WIDTH>",
                             "         " + vertex(100, 200, 50),
                             "         " + vertex(c.right_end.x, c.right_end.y, c.right_end.z),
                             "         " + vertex(100, 200, 50), "         " + vertex(c.up_end.x, c.up_end.y, c.up_end.z),
                             "      </LINES>"});
    }

    // A symbol the library lacks: the reason, and an empty element.
    v3d_object scene;
    symbol_3d_element s;
    s.symbol_number = 7;
    const io_error e = scene.write_symbol_3d(s);
    EXPECT_NE(e.text.find("7"), std::string::npos) << e.text;
    expect_valid(finished(scene));
}

TEST_F(Scene, APictureFileMustExistAndBeARasterKind)
{
    test_env::write_file(project + "/photo.JPG", "");
    test_env::write_file(project + "/notes.txt", "");
    EXPECT_FALSE(v3d_object::check_picture_file(project + "/photo.JPG"));
    EXPECT_EQ(v3d_object::check_picture_file(project + "/notes.txt").text,
              project + "/notes.txt is not in a format that Orvane can read.");
    EXPECT_EQ(v3d_object::check_picture_file(project + "/absent.png").text,
              project + "/absent.png is not in a format that Orvane can read.");
}

TEST_F(Scene, OneWriterAtATimeIsTheCurrentWriter)
{
    EXPECT_EQ(g_scene_writer, nullptr);
    message_scope messages;
    {
        v3d_object first;
        EXPECT_EQ(g_scene_writer, &first);
        {
            v3d_object second;
            EXPECT_FALSE(second.is_open());
            EXPECT_EQ(g_scene_writer, &first);
        }
        // The refused writer says why when it is freed, and the first
        // writer's files are untouched by it.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("another 3D scene"), std::string::npos) << messages.texts()[0];
        EXPECT_TRUE(first.is_open());
        finished(first);
    }
    EXPECT_EQ(g_scene_writer, nullptr);
    EXPECT_EQ(viewer_calls.size(), 1u);
}

} // namespace
