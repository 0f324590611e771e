// The tag-text scene files: the flat kinds' records as written line by
// line, a scene of every kind written and read back under both decimal
// separators, a hand-written file with its reference block, heads, groups
// and commas, and bad files with their questions and messages.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/message_box.h"
#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "viewer/scene/borings.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/xml_scene_writer.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_reader.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace fs = std::filesystem;

namespace {

// Splits at '\n' and drops one trailing '\r', so CRLF and LF text give the same list. A line end
// at the very end adds no empty last entry: "a\r\nb\r\n" gives {"a", "b"}, which is why the
// expected lists below need no blank closing line.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Builds a scene object without the reader, so a test can set its fields directly. The node is
// made first because the object takes a pointer to it, and the node then owns the object. The
// returned reference is valid only as long as that node stays in the tree.
template <class T>
T& add(scene_node& parent, const std::string& name, bool checked = true)
{
    scene_node* node = parent.add_child(name);
    node->show_check_box = true;
    node->checked = checked;
    node->object = std::make_unique<T>(node, name);
    // The node holds its object through a base pointer. The cast is unchecked, but the object was
    // made as T on the line before.
    return static_cast<T&>(*node->object);
}

// Gives each test its own folder and puts back the process-wide state that loads and separator
// changes leave behind. Tests can then run in any order without seeing each other's extent,
// decimal setting or files.
class TagText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so tests of this fixture that reuse a file
        // name such as hand.v3d or solid.v3d do not meet in one place.
        folder_ = fs::path(::testing::TempDir()) / ("tag_text_" + std::string(::testing::UnitTest::GetInstance()
                                                                                  ->current_test_info()
                                                                                  ->name()));
        // Clears what an earlier run may have left if it ended before TearDown. A stale model or
        // image file would otherwise make a file that should be missing turn up.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The extent is a global that loading a scene changes, and several tests below check it.
        // It is kept by value here and restored in TearDown.
        saved_world_ = g_world_extent;
    }
    void TearDown() override
    {
        g_world_extent = saved_world_;
        // Tests that loop over the decimal signs end with ',' set. The point goes back here and
        // not in the test body, so it also happens when an ASSERT leaves the test early.
        set_locale_separators({".", ","});
        test_env::reset_services();
        fs::remove_all(folder_);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (folder_ / name).string();
        // Binary mode keeps the "\r\n" in the texts as it stands; text mode on Windows would turn
        // it into "\r\r\n". The stream is a temporary, so it is closed at the end of this
        // statement and the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path folder_;
    TSceneExtent saved_world_;
};

// ---- The flat kinds' records, line by line ----

TEST_F(TagText, FlatRecordsAsWritten)
{
    scene_document scene;
    scene_node& data = scene.tree.data_node();
    // One object with the arguments for WriteText and the exact lines it must give. The objects
    // are held by plain pointer and belong to the nodes of the scene above, which outlives the
    // list.
    struct record_case {
        T3DBase* object;
        // The expected lines show how the level becomes tabs. Levels 1 and 2 both put the head at
        // the margin and the fields one tab in; level 3 moves each one tab further. The end line
        // stands at the field indentation, not under the head.
        int level;
        bool enabled;
        std::vector<std::string> lines;
    };
    auto& line = add<T3DLine>(data, "fault");
    line.Color = rgb_to_gl_color(255);
    line.LineWidth = 2;
    line.Start = {1.5, -3, 2};  // easting, elevation, northing
    line.End = {10, 4.25, 20};
    auto& polygon = add<T3DPolygon>(data, "lease");
    polygon.Color = rgb_to_gl_color(0x00FF00);
    polygon.Transparency = 0.5;
    polygon.Vertices = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    // The azimuth goes out with the 90 degrees added again: 260 in the object is written as 350.
    // The caption ends the item line in quotes, so it may hold blanks.
    auto& text = add<T3DText>(data, "labels");
    text.FontName = "Liberation Sans";
    text.Wire = true;
    text.Depth = 0.25f;
    // The object keeps the file's azimuth less 90.
    text.Items = {{"Well 1", {{100, 5, 200}, 2, 260, 45, rgb_to_gl_color(0xFF0000)}}};
    auto& note = add<T3DInfo>(data, "made by hand");
    auto& cube = add<T3DHeightCube>(data, "box");
    cube.Color = rgb_to_gl_color(0x808080);
    cube.Height = 12.5;
    // Corner i is (i, 0, 10 i) in the object. As the file puts the elevation last, corner 2 is
    // written as 2, 20, 0.
    for (int i = 0; i < 4; ++i) cube.Corners[i] = {double(i), 0, double(10 * i)};
    auto& labels = add<TBmpText>(data, "tags");
    labels.FontName = "Arial";
    labels.FontSize = 12;
    labels.LeaderLines = true;
    // The second item has an empty caption on purpose: bitmap labels write it as a pair of quotes
    // and keep the item.
    labels.Items = {{"A", {{1, 2, 3}, 0, 0, 0, rgb_to_gl_color(0)}}, {"", {{4, 5, 6}, 0, 0, 0, rgb_to_gl_color(255)}}};

    // Points change their order on the way out: the object's (x, y, z) is written as x, z, y,
    // because y is the elevation in memory and the third number in the file. The line's start
    // {1.5, -3, 2} therefore becomes 1.5, 2, -3. Colours are written as plain decimal integers, so
    // 0x00FF00 appears as 65280.
    const std::vector<record_case> cases = {
        {&line, 1, true, {"<LINE> <ON> fault", "\t255", "\t2", "\t1.5\t2\t-3", "\t10\t20\t4.25", "\t</LINE>"}},
        {&polygon, 3, false,
         {"\t<POLYGON> <OFF> lease", "\t\t65280", "\t\t0.5", "\t\t0\t2\t1", "\t\t3\t5\t4", "\t\t6\t8\t7",
          "\t\t</POLYGON>"}},
        {&text, 1, true,
         {"<TEXT> <ON> labels", "\t\"Liberation Sans\"", "\tY", "\t0.25", "\t1",
          "\t100\t200\t5\t2\t350\t45\t16711680\t\"Well 1\"", "\t</TEXT>"}},
        {&note, 2, true, {"<INFO> made by hand", "\t</INFO>"}},
        {&cube, 1, true,
         {"<HT_CUBE> <ON> box", "\t8421504", "\t1", "\t12.5", "\t0\t0\t0", "\t1\t10\t0", "\t2\t20\t0", "\t3\t30\t0",
          "\t</HT_CUBE>"}},
        {&labels, 1, true,
         {"<BMPTEXT> <ON> tags", "\t\"Arial\"", "\t12", "\t1", "\tY", "\t1\t3\t2\t0\t\"A\"", "\t4\t6\t5\t255\t\"\"",
          "\t</BMPTEXT>"}},
    };
    // Reals keep '.' under a ',' setting.
    for (const char* decimal : {".", ","}) {
        // The other separator is swapped as well, so the decimal sign and the grouping sign are
        // never the same character.
        set_locale_separators({decimal, decimal[0] == ',' ? "." : ","});
        for (const record_case& c : cases) {
            std::ostringstream out;
            {
                // WriteText is called inside the English number scope, as the caller's part of the
                // work. The inner block ends the scope before the comparison, so the ',' setting
                // is back in force for the next case.
                english_number_format_scope english;
                c.object->WriteText(out, c.level, c.enabled);
            }
            EXPECT_EQ(lines_of(out.str()), c.lines) << c.lines.front() << " with decimal " << decimal;
        }
    }
}

TEST_F(TagText, TextItemsReadBackWithTheirAzimuthAndDropEmptyCaptions)
{
    scene_node node;
    T3DText text(&node, "t");
    // An azimuth of 0 in the file becomes 0 - 90, which is kept as 270 and not as a negative
    // angle. The numbers 100, 200, 5 are easting, northing and elevation, so 5 ends up in y and
    // 200 in z.
    text.AddRecord("100\t200\t5\t2\t0\t45\t16711680\t\"Well 1\"", 0);
    text.AddRecord("1\t2\t3\t1\t90\t0\t0\t\"\"", 1);
    // Two records were added but one item remains: 3D text drops an item whose caption is empty.
    ASSERT_EQ(text.Items.size(), 1u);
    EXPECT_EQ(text.Items[0].caption, "Well 1");
    EXPECT_FLOAT_EQ(text.Items[0].rec.azimuth, 270);
    EXPECT_FLOAT_EQ(text.Items[0].rec.plunge, 45);
    EXPECT_DOUBLE_EQ(text.Items[0].rec.position.y, 5);   // elevation
    EXPECT_DOUBLE_EQ(text.Items[0].rec.position.z, 200); // northing
    EXPECT_EQ(gl_color_to_rgb(text.Items[0].rec.color), 0xFF0000);

    TBmpText labels(&node, "b");
    // The caption here has no quotes. The label is still kept, with an empty caption, unlike the
    // 3D text item above.
    labels.AddRecord("1\t2\t3\t255\tno caption", 0);
    ASSERT_EQ(labels.Items.size(), 1u);
    EXPECT_EQ(labels.Items[0].caption, "");

    T3DPolyline line(&node, "p");
    // A coordinate that is no number throws instead of giving a default value. During a load the
    // same kind of fault reaches the user as a question; the bad-file cases further down show that
    // side.
    EXPECT_THROW(line.AddRecord("1\tx\t3", 0), scene_error);
}

// ---- A scene of every kind, written and read back ----

void fill_every_kind(scene_document& scene, const std::string& image)
{
    // The values set from here on differ from one another and include some awkward ones, so a
    // swapped or lost field shows up in the comparison. The round-trip test also finds objects by
    // their place under the Data node: a kind added in the middle shifts the indexes it uses.
    scene.background_color = 0x102030;
    scene.tree.fixed(scene_tree::axes).checked = false;
    // This wall is the one whose keys start with "Base." in the reference block; walls[0] is the
    // one called Top.
    scene.walls[1].fill_enabled = true;
    scene.walls[1].fill_opacity = 0.75;
    scene.walls[2].columns = 7;
    scene.walls[3].line_color = rgb_to_gl_color(0x0000FF);
    scene_node& data = scene.tree.data_node();
    // The name holds a slash and the word GROUP, so it would break if the reader took it for a
    // path or a tag. It has to come back as the text of a single node.
    auto& group = add<T3DGroup>(data, "Wells/GROUP A");
    // The new group is the last child only until something else is added to the Data node, so its
    // node is fetched at once. The boring and the tubes go below it.
    scene_node& inner = *data.children.back();
    auto& boring = add<T3DBoring>(inner, "path");
    boring.TubeRadius = 2.5;
    boring.RightPanel = true;
    boring.LeftColor = rgb_to_gl_color(255);
    boring.RightColor = rgb_to_gl_color(0xFF00);
    // The second station sets the lower end of the scene: its elevation of -20.125 less the radius
    // of 2.5 gives -22.625, which the round-trip test expects as the minimum.
    boring.Stations = {{rgb_to_gl_color(1), {1, 2, 3}, {1, 2, 3}, 0.5, 0.25, 2.5},
                       {rgb_to_gl_color(2), {1, -20.125, 3}, {1, -20.125, 3}, 1, 2, 2.5}};
    // Added unticked, so that an <OFF> mark inside a ticked group is part of the round trip.
    auto& tubes = add<T3DRadiusBoring>(inner, "tubes", false);
    tubes.Capped = false;
    tubes.Segments = {{rgb_to_gl_color(0x123456), {0, 0, 0}, {0, -5, 0}, 0.75}};
    (void)group;
    auto& vtank = add<T3DVTank>(data, "vtank");
    vtank.Color = rgb_to_gl_color(0x00FFFF);
    vtank.Transparency = 0.4;
    vtank.Height = 8;
    vtank.Radius = 2;
    vtank.Base = {5, 1, 6};
    auto& htank = add<T3DHTank>(data, "htank");
    htank.Radius = 1.5;
    htank.End1 = {0, 10, 0};
    htank.End2 = {4, 10, 0};
    auto& cones = add<T3DCones>(data, "cones");
    cones.Radius = 3;
    cones.Filled = false;
    cones.Cones = {{rgb_to_gl_color(9), {1, 2, 3}, {1, 12, 3}}};
    auto& spheres = add<T3DSpheres>(data, "spheres");
    spheres.Items = {{rgb_to_gl_color(10), {7, 8, 9}, 4, 4}};
    auto& oblates = add<T3DOblates>(data, "oblates");
    oblates.Items = {{rgb_to_gl_color(11), {7, 8, 9}, 4, 1.5}};
    auto& disks = add<T3DDisks>(data, "disks");
    disks.Disks = {{rgb_to_gl_color(12), {1, 2, 3}, 0.5, 0.25, 6, 0}};
    auto& line = add<T3DLine>(data, "line");
    line.LineWidth = 3;
    line.Start = {0.1, 0.2, 0.3};
    // A large, a small negative and a nine-digit value, to show that the number format keeps them
    // all exactly. The first also sets the scene's largest x.
    line.End = {1e6, -1e-3, 123456.789};
    auto& polyline = add<T3DPolyline>(data, "polyline");
    polyline.Vertices = {{0, 0, 0}, {1, 1, 1}};
    auto& lines = add<T3DLines>(data, "lines");
    lines.Vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    auto& polygon = add<T3DPolygon>(data, "polygon");
    polygon.Transparency = 0.3;
    polygon.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto& triangle = add<T3DTriangle>(data, "triangle");
    triangle.Corners[1] = {1, 0, 0};
    triangle.Corners[2] = {0, 0, 1};
    auto& strip = add<T3DTriangleList>(data, "strip");
    strip.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    auto& cube = add<T3DHeightCube>(data, "cube");
    cube.Height = 3;
    auto& text = add<T3DText>(data, "text");
    // A comma inside the quoted caption must stay text, also when the comma is the decimal sign.
    text.Items = {{"caption, with comma", {{1, 2, 3}, 1.5, 10, 20, rgb_to_gl_color(7)}}};
    auto& bmptext = add<TBmpText>(data, "bmptext");
    bmptext.Items = {{"x", {{1, 2, 3}, 0, 0, 0, rgb_to_gl_color(7)}}};
    auto& picture = add<T3DBitmap>(data, "picture");
    picture.ImageName = image;
    picture.MaskColor = 0xFFFFFF;
    // The two bits of i choose the corner: 0 to 3 give (0, 0), (1, 0), (0, 1) and (1, 1) in x and
    // z, all at elevation 0.
    for (int i = 0; i < 4; ++i) picture.Corners[i] = {double(i & 1), 0, double(i >> 1)};
    auto& clipped = add<T3DBitmapClipped>(data, "clipped");
    clipped.ImageName = image;
    clipped.Left = clipped.Top = 0;
    clipped.Right = clipped.Bottom = 1;
    add<T3DInfo>(data, "a note");
    add<T3DLegendItem>(data, "swatch").Value = 4321;
}

TEST_F(TagText, EveryKindReadsBackTheSameUnderBothSeparators)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The two bitmap objects name this file, so it has to exist before the scene is read back. It
    // is a real image, since the reloaded clipped bitmap must not be marked invalid.
    ASSERT_TRUE(image.save(QString::fromStdString((folder_ / "pic.bmp").string()), "BMP"));
    for (const char* decimal : {".", ","}) {
        SCOPED_TRACE(decimal);
        set_locale_separators({decimal, decimal[0] == ',' ? "." : ","});
        scene_document scene;
        fill_every_kind(scene, (folder_ / "pic.bmp").string());
        const std::string file = (folder_ / "every.v3d").string();
        // Save and Load return an io_error that counts as true when something went wrong, hence
        // the ASSERT_FALSE for success throughout these tests.
        ASSERT_FALSE(TV3DFile(scene).Save(file));
        // A finished save must not leave a temporary file next to the scene.
        EXPECT_FALSE(fs::exists(file + ".tmp"));

        scene_document again;
        message_scope messages;
        ASSERT_FALSE(TV3DFile(again).Load(file, 0));
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(messages.messages.empty()) << messages.texts().front();
        // The scene is turned into text before and after the trip and the texts are compared,
        // which covers every field the format holds. A value the writer leaves out would be
        // missing on both sides, so the checks below look at the reloaded objects themselves.
        const std::string first = TV3DFile(scene).SceneText();
        // A clipped bitmap comes back as a plain one, so its record is the same.
        EXPECT_EQ(TV3DFile(again).SceneText(), first);

        // Independent checks of a few values and of the tree.
        // A group below the Data node ends at the left margin.
        EXPECT_NE(first.find("\t</RBORING>\r\n</GROUP>\r\n"), std::string::npos);
        EXPECT_NE(first.find("Base.Alpha=0.75\r\n"), std::string::npos);
        // The wall's opacity of 0.75 must not be written with a comma in the pass where the comma
        // is the decimal sign.
        EXPECT_EQ(first.find("0,75"), std::string::npos);
        EXPECT_EQ(again.background_color, 0x102030);
        EXPECT_FALSE(again.tree.fixed(scene_tree::axes).checked);
        EXPECT_TRUE(again.walls[1].fill_enabled);
        EXPECT_DOUBLE_EQ(again.walls[1].fill_opacity, 0.75);
        EXPECT_EQ(again.walls[2].columns, 7);
        scene_node& data = again.tree.data_node();
        // All top-level objects came back, in the order in which fill_every_kind added them. This
        // must be an ASSERT: the indexes and unchecked casts below rely on it.
        ASSERT_EQ(data.children.size(), 20u);
        scene_node& group = *data.children[0];
        EXPECT_EQ(group.text, "Wells/GROUP A");
        ASSERT_EQ(group.children.size(), 2u);
        EXPECT_FALSE(group.children[1]->checked);
        const auto& boring = static_cast<const T3DBoring&>(*group.children[0]->object);
        ASSERT_EQ(boring.Stations.size(), 2u);
        EXPECT_DOUBLE_EQ(boring.Stations[1].first.y, -20.125);
        EXPECT_DOUBLE_EQ(boring.Stations[1].radius, 2.5);
        const auto& htank = static_cast<const T3DHTank&>(*data.children[2]->object);
        EXPECT_DOUBLE_EQ(htank.End1.y, 10);
        const auto& line = static_cast<const T3DLine&>(*data.children[7]->object);
        EXPECT_DOUBLE_EQ(line.End.z, 123456.789);
        EXPECT_DOUBLE_EQ(line.End.y, -1e-3);
        const auto& disks = static_cast<const T3DDisks&>(*data.children[6]->object);
        ASSERT_EQ(disks.Disks.size(), 1u);
        EXPECT_DOUBLE_EQ(disks.Disks[0].thickness, 0);  // a flat disk stays
        // Compared with a small tolerance, while the thickness above has to be exactly 0.
        EXPECT_NEAR(disks.Disks[0].azimuth, 0.5, 1e-12);
        EXPECT_EQ(data.children[16]->object->Kind, scene_kind::bitmap);
        EXPECT_EQ(data.children[17]->object->Kind, scene_kind::bitmap);
        EXPECT_FALSE(data.children[17]->object->Invalid);
        EXPECT_FALSE(data.children[18]->checked);  // notes are never ticked
        EXPECT_EQ(static_cast<const T3DLegendItem&>(*data.children[19]->object).Value, 4321);
        // The loading box: the highest point is the line's end, the lowest
        // the boring's station less its tube radius.
        EXPECT_DOUBLE_EQ(g_world_extent.x_max, 1e6);
        EXPECT_DOUBLE_EQ(g_world_extent.elevation_min, -22.625);
        EXPECT_EQ(again.file_name, file);
    }
}

TEST_F(TagText, SavingRefusesKindsWithoutRecordAndKeepsTheOldFile)
{
    scene_document scene;
    // An arrow has no record in this format. One such object makes the whole save fail, although
    // the line beside it could be written.
    add<T3DArrow>(scene.tree.data_node(), "north arrow");
    add<T3DLine>(scene.tree.data_node(), "line");
    const std::string file = write("kept.v3d", "old contents");
    const io_error error = TV3DFile(scene).Save(file);
    ASSERT_TRUE(error);
    EXPECT_NE(error.text.find("\"north arrow\" (ARROW)"), std::string::npos) << error.text;
    std::ifstream in(file);
    // The refusal must leave the existing file as it was. Opening the target for writing before
    // the scene is known to be writable would already have emptied it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
}

// ---- A hand-written file ----

const char* const hand_file =
    "<REFERENCE>\r\n"
    "Background=255\r\n"
    "Orientation=0\r\n"
    "Top=1\r\n"
    "Top.Filled=1\r\n"
    "Top.Alpha=0,50\r\n"
    "Top.Rows=4\r\n"
    "Nonsense=3\r\n"
    "</REFERENCE>\r\n"
    "\r\n"
    "<GROUP> <OFF> Wells/GROUP A\r\n"
    "\t<LINE> first\r\n"
    "\t\t65280\r\n"
    "\t\t1,5\r\n"
    "\t\t0,5\t1\t2\r\n"
    "\t\t3\t4\t5\r\n"
    "\t\t</LINE>\r\n"
    "\t<BILLBOARD> <ON> skipped\r\n"
    "\t\t\"pic.bmp\"\r\n"
    "\t\t-1\r\n"
    "\t\t2\r\n"
    "\t\t0\t0\t0\r\n"
    "\t\t0\t0\t1\r\n"
    "\t\t</BILLBOARD>\r\n"
    "</GROUP>\r\n"
    "<INFO> a note\r\n"
    "\t</INFO>\r\n"
    "<SPHERES> <OFF> balls\r\n"
    "\t1\r\n"
    "\t255\t1\t2\t3\t4\r\n"
    "\t65280\t5\t6\t7\t8,5\r\n"
    "\t</SPHERES>\r\n";

TEST_F(TagText, HandWrittenFileWithReferenceBlockGroupsAndCommas)
{
    scene_document scene;
    message_scope messages;
    const std::string file = write("hand.v3d", hand_file);
    ASSERT_FALSE(TV3DFile(scene).Load(file, 0));
    // Neither the unknown key "Nonsense" in the reference block nor the skipped billboard gives a
    // message.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(scene.background_color, 255);
    EXPECT_FALSE(scene.tree.fixed(scene_tree::orientation).checked);
    EXPECT_TRUE(scene.walls[0].fill_enabled);
    // The file says "0,50" and the line's width is "1,5", while the decimal sign set is a point:
    // the reader takes a comma as decimal sign whatever the setting is.
    EXPECT_DOUBLE_EQ(scene.walls[0].fill_opacity, 0.5);
    EXPECT_EQ(scene.walls[0].rows, 4);
    scene_node& data = scene.tree.data_node();
    ASSERT_EQ(data.children.size(), 3u);
    scene_node& group = *data.children[0];
    EXPECT_EQ(group.text, "Wells/GROUP A");
    EXPECT_FALSE(group.checked);
    ASSERT_EQ(group.children.size(), 1u);  // the billboard is skipped
    EXPECT_TRUE(group.children[0]->checked);  // a head without a tick mark
    const auto& line = static_cast<const T3DLine&>(*group.children[0]->object);
    EXPECT_FLOAT_EQ(line.LineWidth, 1.5f);
    EXPECT_DOUBLE_EQ(line.Start.x, 0.5);
    // The start is written as 0,5, 1, 2. The third number is the elevation and so lands in y.
    EXPECT_DOUBLE_EQ(line.Start.y, 2);
    EXPECT_EQ(data.children[1]->text, "a note");
    EXPECT_FALSE(data.children[1]->checked);
    EXPECT_FALSE(data.children[2]->checked);
    EXPECT_EQ(data.children[2]->text, "balls");
    const auto& balls = static_cast<const T3DSpheres&>(*data.children[2]->object);
    // The record's first field is 1, yet both item lines are read: the items run on until the end
    // line.
    ASSERT_EQ(balls.Items.size(), 2u);
    EXPECT_DOUBLE_EQ(balls.Items[1].radius, 8.5);
    // The higher ball has its centre at elevation 7 and a radius of 8.5, so the top is 15.5. The
    // spheres are marked <OFF> and still widen the box.
    EXPECT_DOUBLE_EQ(g_world_extent.elevation_max, 7 + 8.5);  // Z is the elevation
}

TEST_F(TagText, RecordsOfKindsNotReadHereAreSkippedAndNamed)
{
    // Mixes two kinds this reader cannot build, one inside a group and one at the top level, with
    // records it can. Reading has to pick up again at the right line after each skipped record.
    const std::string file = write("models.v3d",
                                   "<GROUP> <ON> g\r\n"
                                   "<MORPH_MODEL> <ON> m\r\n\t\"model.dat\"\r\n\t0\r\n\t</MORPH_MODEL>\r\n"
                                   "</MODEL3D>\r\n"
                                   "<LINE> l\r\n\t1\r\n\t1\r\n\t0\t0\t0\r\n\t1\t1\t1\r\n\t</LINE>\r\n"
                                   "</GROUP>\r\n"
                                   "<STRATUNIT> u\r\n\t1\r\n\t</STRATUNIT>\r\n"
                                   "<INFO> after\r\n\t</INFO>\r\n");
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(TV3DFile(scene).Load(file, 0));
    // Both kinds share one message, in the order in which they appear in the file. The load as a
    // whole still succeeds.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "These scene records are not available in this build and were skipped: <MORPH_MODEL>, <STRATUNIT>.");
    const scene_node& data = scene.tree.data_node();
    ASSERT_EQ(data.children.size(), 2u);
    // The end of a model that is not open does not close the group round it.
    ASSERT_EQ(data.children[0]->children.size(), 1u);
    EXPECT_EQ(data.children[0]->children[0]->text, "l");
    EXPECT_EQ(data.children[1]->text, "after");
}

TEST_F(TagText, AppendSkipsTheReferenceBlockAndKeepsTheScene)
{
    scene_document scene;
    scene.background_color = 7;
    add<T3DLine>(scene.tree.data_node(), "kept");
    const std::string file = write("hand.v3d", hand_file);
    // The second argument chooses the mode: 0 reads the file with its reference block, 1 adds its
    // records to the scene that is there.
    ASSERT_FALSE(TV3DFile(scene).Load(file, 1));
    EXPECT_EQ(scene.background_color, 7);
    // The file has Orientation=0 and Background=255. Neither may reach a scene that is only being
    // added to.
    EXPECT_TRUE(scene.tree.fixed(scene_tree::orientation).checked);
    // One object was there and the file brings three at the top level: the group, the note and the
    // spheres.
    EXPECT_EQ(scene.tree.data_node().children.size(), 4u);
    EXPECT_EQ(scene.tree.data_node().children[0]->text, "kept");
    // After an append the scene no longer matches a file on disk, so it counts as unsaved.
    EXPECT_FALSE(scene.saved);
}

// ---- Grids and legends ----

TEST_F(TagText, GridsAndLegendsReadAndReadBackAsTheSameSceneXml)
{
    // 3 columns, 2 rows: x 0, 10, 20; y 0, 5; values 1 to 6.
    write("small.grd", "0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
    // The records name small.grd without a folder, and it lies beside the scene file. Decimal
    // commas and points are mixed on purpose. The last grid points to a file that does not exist,
    // and the drape's photo is missing too.
    const std::string file = write(
        "grids.v3d",
        "<LEGEND> <ON> Depth\r\n\t1\r\n\t\"\"\r\n\t0\r\n\t100\r\n\t10\r\n\t2\r\n\t\"Arial\"\r\n\t9\r\n\t1\r\n\t255\r\n"
        "\t2\r\n\t0,5\r\n\t1\r\n\t1,25\r\n\t</LEGEND>\r\n"
        "<ELEVGRID> <ON> Top\r\n\t\"small.grd\"\r\n\t1\r\n\t0\r\n\t\"\"\r\n\t2\r\n\t5\r\n\tY\r\n\tN\r\n\t0\r\n\t0\r\n"
        "\t65280\r\n\t0.75\r\n\t3\r\n\t2\r\n\t</ELEVGRID>\r\n"
        "<FLATGRID> <OFF> Flat\r\n\t\"small.grd\"\r\n\t1\r\n\t0\r\n\t\"\"\r\n\t0\r\n\t0\r\n\tN\r\n\tY\r\n\t1,5\r\n"
        "\t5.5\r\n\t255\r\n\t1\r\n\t-12.5\r\n\t2\r\n\t1\r\n\t</FLATGRID>\r\n"
        "<VERTGRID> <ON> Wall\r\n\t\"small.grd\"\r\n\t1\r\n\t1\r\n\t\"\"\r\n\t0\r\n\t0\r\n\t0\t0\t50\r\n\t30\t40\t10\r\n"
        "\tN\r\n\tN\r\n\t0\r\n\t0\r\n\t1\r\n\t1\r\n\t1\r\n\t</VERTGRID>\r\n"
        "<TRANSP_IMAGE_DRAPE> <ON> Photo\r\n\t\"photo.bmp\"\r\n\t\"small.grd\"\r\n\t0.5\r\n\t0\r\n"
        "\t</TRANSP_IMAGE_DRAPE>\r\n"
        "<ELEVGRID> <ON> Lost\r\n\t\"missing.grd\"\r\n\t1\r\n\t0\r\n\t\"\"\r\n\t0\r\n\t0\r\n\tN\r\n\tN\r\n\t0\r\n\t0\r\n"
        "\t0\r\n\t1\r\n\t1\r\n\t1\r\n\t</ELEVGRID>\r\n");
    scene_document scene;
    message_scope messages;
    // "No" declines to abort, so the load goes on after each fault and the good records can be
    // checked.
    messages.answer = dialog_result::no;
    ASSERT_FALSE(TV3DFile(scene).Load(file, 0));
    // The photo is not there, and the lost grid's data neither.
    std::string all;
    // The questions are joined into one text because the missing photo raises its own; the checks
    // do not depend on which comes first.
    for (const auto& q : messages.questions) all += q.text + "\n";
    EXPECT_NE(all.find("loading surface model "), std::string::npos) << all;
    EXPECT_NE(all.find("missing.grd\r\n has occured"), std::string::npos) << all;
    EXPECT_NE(all.find("has occured loading ELEVGRID: Lost in file ["), std::string::npos) << all;

    // The legend's record stands at the top level of the file like the others, but its node goes
    // below the legends node and not below Data.
    ASSERT_EQ(scene.tree.legends_node().children.size(), 1u);
    const auto& legend = static_cast<const T3DLegend&>(*scene.tree.legends_node().children[0]->object);
    EXPECT_TRUE(scene.tree.legends_node().children[0]->checked);
    EXPECT_DOUBLE_EQ(legend.Maximum(), 100);
    EXPECT_EQ(legend.Decimals(), 2);
    EXPECT_EQ(legend.FontColor(), 255);
    EXPECT_FLOAT_EQ(legend.VerticalOffset, 0.5f);
    EXPECT_FLOAT_EQ(legend.Scaler, 1.25f);
    EXPECT_FALSE(legend.Frame());  // the record ends before its frame line

    const scene_node& data = scene.tree.data_node();
    // Top, Flat, Wall and Photo. The drape stays although its photo is missing, while the grid
    // without data is dropped.
    ASSERT_EQ(data.children.size(), 4u);
    const auto& top = static_cast<const T3DElevGrid&>(*data.children[0]->object);
    EXPECT_TRUE(top.Loaded);
    EXPECT_DOUBLE_EQ(top.ColorMax, 5);
    EXPECT_TRUE(top.SmoothFill);
    EXPECT_DOUBLE_EQ(top.Transparency, 0.75);
    EXPECT_FLOAT_EQ(top.PointSize, 3);
    const auto& flat = static_cast<const T3DFlatGrid&>(*data.children[1]->object);
    EXPECT_FALSE(data.children[1]->checked);
    EXPECT_FLOAT_EQ(flat.Elevation, -12.5f);
    EXPECT_DOUBLE_EQ(flat.FilterMin, 1.5);
    const auto& wall = static_cast<const T3DVerticalGrid&>(*data.children[2]->object);
    // Corner A is written as 0, 0, 50 and corner B as 30, 40, 10, so y takes the last number of
    // each and z the middle one.
    EXPECT_DOUBLE_EQ(wall.CornerA.y, 50);  // file Z is the elevation
    EXPECT_DOUBLE_EQ(wall.CornerB.z, 40);
    EXPECT_EQ(data.children[3]->object->Kind, scene_kind::transparent_image_drape);
    EXPECT_EQ(static_cast<const T3DDrapeGrid&>(*data.children[3]->object).MaskColor, 0);
    // The lowest point comes from the flat grid's elevation, although that grid is marked <OFF>;
    // the highest comes from corner A of the vertical grid.
    EXPECT_DOUBLE_EQ(g_world_extent.elevation_min, -12.5);
    EXPECT_DOUBLE_EQ(g_world_extent.elevation_max, 50);

    // Written and read again: the same scene, as scene XML tells.
    const std::string again_file = (folder_ / "again.v3d").string();
    ASSERT_FALSE(TV3DFile(scene).Save(again_file));
    scene_document again;
    ASSERT_FALSE(TV3DFile(again).Load(again_file, 0));
    // The two scenes are compared through the XML writer, a second path that does not use the text
    // records. Comparing tag text with tag text would not show a field that the text writer leaves
    // out.
    ASSERT_FALSE(save_xml_scene(scene, (folder_ / "first.xml").string()));
    ASSERT_FALSE(save_xml_scene(again, (folder_ / "second.xml").string()));
    const std::string first_xml = test_env::read_file((folder_ / "first.xml").string());
    // Makes sure the XML holds the grids at all; two files that both lack them would also be
    // equal.
    EXPECT_NE(first_xml.find("<ELEVGRID"), std::string::npos);
    EXPECT_EQ(test_env::read_file((folder_ / "second.xml").string()), first_xml);
}

// ---- Bad files ----

TEST_F(TagText, BadFilesGiveTheirQuestionsAndMessages)
{
    struct bad_case {
        const char* label;
        std::string text;
        // The answer given to each question of the load: yes aborts it, no goes on with the next
        // record.
        dialog_result answer;
        std::vector<std::string> expected;  // parts of the messages and questions, in order
        size_t objects;                     // data nodes left
    };
    // The object counts tell what becomes of a faulty record. A bad colour is reported but the
    // line stays, while a bad integer drops the spheres and only the line after them is read.
    // Answering yes to the bad cone leaves nothing, as the line after it is not read. A missing
    // end line keeps the object, so the triangle and the note make 2. A record that stops before
    // its required fields is dropped. An unknown tag is skipped without a message.
    const std::vector<bad_case> cases = {
        {"colour abc", "<LINE> l\r\n\tabc\r\n\t1\r\n\t0\t0\t0\r\n\t1\t1\t1\r\n\t</LINE>\r\n", dialog_result::no,
         {"'abc' is not a valid integer value"}, 1},
        {"bad integer drops the record",
         "<SPHERES> s\r\n\tone\r\n\t255\t1\t2\t3\t4\r\n\t</SPHERES>\r\n<LINE> l\r\n\t1\r\n\t1\r\n\t0\t0\t0\r\n\t1\t1\t1\r\n"
         "\t</LINE>\r\n",
         dialog_result::no,
         {"Error: 'one' is not a valid integer value\r\n has occured loading SPHERES: s in file [", "] on line 1."},
         1},
        {"bad item real, abort",
         "<CONES> c\r\n\t1\r\n\t1\r\n\t255\t1\tx\t3\t4\t5\t6\r\n\t</CONES>\r\n<LINE> l\r\n\t1\r\n\t1\r\n\t0\t0\t0\r\n"
         "\t1\t1\t1\r\n\t</LINE>\r\n",
         dialog_result::yes, {"'x' is not a valid floating point value"}, 0},
        {"missing end line", "<TRIANGLE> t\r\n\t1\r\n\t1\r\n\t0\t0\t0\r\n\t1\t0\t0\r\n\t0\t0\t1\r\n<INFO> next\r\n",
         dialog_result::no, {"Missing record end </TRIANGLE> at line 6.\r\n\r\nDo you want to abort?"}, 2},
        {"record cut short", "<HT_CUBE> h\r\n\t1\r\n\t1\r\n", dialog_result::no,
         {"the record ends before its field line 3"}, 0},
        {"bmptext without text", "<BMPTEXT> b\r\n\t\"Arial\"\r\n\t10\r\n\t1\r\n\tN\r\n\t</BMPTEXT>\r\n",
         dialog_result::no, {"No text in BMPTEXT"}, 0},
        {"reference without terminator", "<REFERENCE>\r\nBackground=1\r\n<LINE> l\r\n", dialog_result::no,
         {"  is missing the Refernce Terminator: </REFERENCE>"}, 0},
        {"unknown tag", "<WHATEVER> x\r\n\t1\r\n\t</WHATEVER>\r\n<INFO> n\r\n\t</INFO>\r\n", dialog_result::no, {}, 1},
        {"huge item count in text", std::string("<POLYLINE> p\r\n\t1\r\n\t1\r\n") + "\t1\t2\t3\r\n", dialog_result::no,
         {"Missing record end </POLYLINE> at line 4."}, 1},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_document scene;
        message_scope messages;
        messages.answer = c.answer;
        const std::string file = write("bad.v3d", c.text);
        // Even an aborted load returns no error here: faults inside the records are settled by
        // questions, and the error result is left for files that cannot be read as a scene.
        EXPECT_FALSE(TV3DFile(scene).Load(file, 0));
        std::string all;
        // Messages come first and questions after them, so the order in this text is by list and
        // not by time. The expected parts have to follow that order.
        for (const std::string& t : messages.texts()) all += t + "\n";
        for (const auto& q : messages.questions) all += q.text + "\n";
        size_t at = 0;
        for (const std::string& part : c.expected) {
            // The search starts where the last part was found, which enforces the order of the
            // parts. After a miss the position stays, so one missing part does not make the later
            // ones fail too.
            const size_t found = all.find(part, at);
            EXPECT_NE(found, std::string::npos) << "'" << part << "' in: " << all;
            if (found != std::string::npos) at = found;
        }
        if (c.expected.empty()) {
            EXPECT_TRUE(messages.messages.empty()) << all;
        }
        EXPECT_EQ(scene.tree.data_node().children.size(), c.objects);
    }
}

TEST_F(TagText, FilesThatEndTheLoad)
{
    struct end_case {
        const char* label;
        std::string text;  // empty: no file
        io_error_code code;
        std::string message;
    };
    // A bad value in the reference block ends the load with bad_format, while a bad field in an
    // object's record only asks a question. Whole numbers are strict: 2.5 rows are refused and not
    // rounded.
    const std::vector<end_case> cases = {
        {"no file", "", io_error_code::not_found, ""},
        {"empty file", "-", io_error_code::bad_format, "ERROR - The file ["},
        {"background no integer", "<REFERENCE>\r\nBackground=blue\r\n</REFERENCE>\r\n", io_error_code::bad_format,
         "'blue' is not a valid integer value"},
        {"rows no integer", "<REFERENCE>\r\nTop.Rows=2.5\r\n</REFERENCE>\r\n", io_error_code::bad_format,
         "'2.5' is not a valid integer value"},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_document scene;
        std::string file = (folder_ / "missing.v3d").string();
        // A text of "-" stands for a file that exists but has no bytes. The first case keeps the
        // path missing.v3d, which this test does not write.
        if (!c.text.empty()) file = write("end.v3d", c.text == "-" ? std::string() : c.text);
        const io_error error = TV3DFile(scene).Load(file, 0);
        EXPECT_EQ(error.code, c.code);
        EXPECT_NE(error.text.find(c.message), std::string::npos) << error.text;
    }
}

} // namespace

// ---- Solid models, their slices and isosurfaces ----

namespace {

// A 3 x 2 x 2 lattice: x 0, 10, 20; y 0, 5; z -4, 0; node value i + j + 2k.
std::string small_model_text()
{
    // The header gives four numbers for each axis: lowest, highest, spacing and last node index.
    // For x that is 0, 20, 10, 2, so the last index is one less than the number of nodes.
    std::string s = "0\n20\n10\n2\n0\n5\n5\n1\n-4\n0\n4\n1\n";
    // The values follow with x running fastest, then y, then z. There are 3 * 2 * 2 = 12 of them,
    // from 0 at the first node to 2 + 1 + 2 = 5 at the last. The filter limits and the isosurface
    // level in the scene below lie inside that range.
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) s += std::to_string(i + j + 2 * k) + "\n";
    return s;
}

// A container's own fields come first, then its slices as nested records, then its end line. The
// model holds two slices and the isosurface one, and both use block.mod. The line at the end shows
// whether the containers were closed properly.
const char* const solid_file =
    "<MODEL3D> <ON> Block\r\n"
    "\t\"block.mod\"\r\n\t4\r\n\t0\r\n\t\"\"\r\n\t0\r\n\t5\r\n\tY\r\n\tY\r\n\t0,5\r\n\t4,5\r\n"
    "\t255\r\n\t0,75\r\n\t3\r\n\t2\r\n"
    "\t<SLICE> <OFF> Level\r\n"
    "\t\t0\r\n\t\t1\r\n\t\t0\r\n\t\t1\r\n\t\tN\r\n\t\tY\r\n\t\t1\r\n\t\t3\r\n\t\t0,5\r\n\t\t2\r\n\t\t1\r\n"
    "\t\t</SLICE>\r\n"
    "\t<SLICE> <ON> Wall\r\n"
    "\t\t1\r\n\t\t2\r\n\t\t0\r\n\t\t0\r\n\t\tY\r\n\t\tN\r\n\t\t0\r\n\t\t0\r\n\t\t1\r\n\t\t1\r\n\t\t1\r\n"
    "\t\t</SLICE>\r\n"
    "\t</MODEL3D>\r\n"
    "<ISOSURFACE> <ON> Shell\r\n"
    "\t\"block.mod\"\r\n\t1\r\n\t1\r\n\t0\r\n\t\"\"\r\n\t0\r\n\t5\r\n\tN\r\n\t2,5\r\n\t65280\r\n\t1\r\n\t1\r\n"
    "\t<SLICE> <ON> Inside\r\n"
    "\t\t2\r\n\t\t1\r\n\t\t0\r\n\t\t1\r\n\t\tN\r\n\t\tN\r\n\t\t0\r\n\t\t0\r\n\t\t1\r\n\t\t1\r\n\t\t1\r\n"
    "\t\t</SLICE>\r\n"
    "\t</ISOSURFACE>\r\n"
    "<LINE> <ON> after\r\n\t0\r\n\t1\r\n\t0\t0\t0\r\n\t1\t1\t1\r\n\t</LINE>\r\n";

} // namespace

TEST_F(TagText, ModelsAndIsosurfacesHoldTheirSlicesAndReadBack)
{
    // The model file has to be there before the load, because the model is read from it as its
    // record is read.
    write("block.mod", small_model_text());
    const std::string file = write("solid.v3d", solid_file);
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(TV3DFile(scene).Load(file, 0));
    ASSERT_TRUE(messages.questions.empty()) << messages.questions.front().text;

    const scene_node& data = scene.tree.data_node();
    ASSERT_EQ(data.children.size(), 3u);  // the line after the containers is no child of theirs
    const scene_node& block = *data.children[0];
    const auto& model = static_cast<const T3DSolidModel&>(*block.object);
    EXPECT_EQ(model.Kind, scene_kind::solid_model);
    EXPECT_TRUE(model.Loaded);
    EXPECT_EQ(model.ModelType, 4);
    EXPECT_TRUE(model.SmoothFill);
    EXPECT_TRUE(model.FilterOn);
    EXPECT_DOUBLE_EQ(model.FilterMin, 0.5);
    EXPECT_DOUBLE_EQ(model.FilterMax, 4.5);
    EXPECT_DOUBLE_EQ(model.Transparency, 0.75);
    EXPECT_FLOAT_EQ(model.PointSize, 3);
    // Colour 255 gives full red: the red part is in the lowest byte of the file's number.
    EXPECT_FLOAT_EQ(model.SolidColor.red, 1);
    ASSERT_EQ(block.children.size(), 2u);
    const auto& level = static_cast<const T3DSlice&>(*block.children[0]->object);
    EXPECT_FALSE(block.children[0]->checked);
    // A slice has no lattice of its own and refers to the object of the node it lies under, so
    // that object must exist before the slice is read.
    EXPECT_EQ(level.ParentModel, &model);
    EXPECT_EQ(level.SliceType, stHorz);
    EXPECT_EQ(level.SliceIndex, 1);
    EXPECT_EQ(level.FillType, ftSolid);
    EXPECT_DOUBLE_EQ(level.FilterMax, 3);
    EXPECT_DOUBLE_EQ(level.Transparency, 0.5);
    EXPECT_FLOAT_EQ(level.PointSize, 2);
    EXPECT_EQ(block.children[1]->image_index, 22);  // a north-south slice
    EXPECT_EQ(block.children[1]->text, "Wall");

    const scene_node& shell = *data.children[1];
    const auto& iso = static_cast<const T3DIsoSurface&>(*shell.object);
    EXPECT_EQ(iso.Kind, scene_kind::isosurface);
    EXPECT_EQ(iso.DrawStyle, 1);
    EXPECT_EQ(iso.CapStyle, 1);
    EXPECT_DOUBLE_EQ(iso.IsoLevel, 2.5);
    // The level of 2.5 lies between the node values 0 and 5, so the surface has to cross the
    // lattice. An empty vertex list would mean it was never computed.
    EXPECT_FALSE(iso.IsoVertices.empty());  // the surface is built
    ASSERT_EQ(shell.children.size(), 1u);
    EXPECT_EQ(static_cast<const T3DSlice&>(*shell.children[0]->object).ParentModel, &iso);
    EXPECT_EQ(data.children[2]->object->Kind, scene_kind::line);

    // The model's box grows by half a spacing; the isosurface's does not,
    // and the line reaches 1 in elevation.
    EXPECT_NEAR(g_world_extent.x_min, -5, 1e-6);
    EXPECT_NEAR(g_world_extent.x_max, 25, 1e-6);
    EXPECT_NEAR(g_world_extent.elevation_min, -6, 1e-6);
    EXPECT_NEAR(g_world_extent.elevation_max, 2, 1e-6);

    // Written: containers close after their children at the field
    // indentation; read again, the same scene XML.
    const std::string text = TV3DFile(scene).SceneText();
    EXPECT_NE(text.find("\t</SLICE>\r\n\t</MODEL3D>\r\n<ISOSURFACE> <ON> Shell\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t</SLICE>\r\n\t</ISOSURFACE>\r\n<LINE>"), std::string::npos) << text;
    // Saved in the same folder as block.mod, so the second load can find the model there.
    const std::string again_file = (folder_ / "again.v3d").string();
    ASSERT_FALSE(TV3DFile(scene).Save(again_file));
    scene_document again;
    ASSERT_FALSE(TV3DFile(again).Load(again_file, 0));
    // The message scope has been open since the first load, so this covers both loads.
    EXPECT_TRUE(messages.questions.empty());
    ASSERT_FALSE(save_xml_scene(scene, (folder_ / "first.xml").string()));
    ASSERT_FALSE(save_xml_scene(again, (folder_ / "second.xml").string()));
    const std::string first_xml = test_env::read_file((folder_ / "first.xml").string());
    EXPECT_NE(first_xml.find("<SLICE"), std::string::npos);
    EXPECT_EQ(test_env::read_file((folder_ / "second.xml").string()), first_xml);
}

TEST_F(TagText, AModelThatDoesNotLoadTakesItsSlicesWithIt)
{
    // No model file: the model fails, and so do its slices (they have no
    // lattice); the records after its end are read into the Data node.
    const std::string file = write("solid.v3d", solid_file);
    scene_document scene;
    message_scope messages;
    messages.answer = dialog_result::no;
    ASSERT_FALSE(TV3DFile(scene).Load(file, 0));
    std::vector<std::string> questions;
    // Besides the offers to browse for the missing file.
    for (const auto& q : messages.questions)
        if (q.text.find("has been moved") == std::string::npos) questions.push_back(q.text);
    // One question for each record that fails, in file order: Block, its slices Level and Wall,
    // then Shell and its slice Inside. A failed parent does not silence its slices; each of them
    // reports for itself.
    ASSERT_EQ(questions.size(), 5u);
    EXPECT_NE(questions[0].find("loading 3D model "), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find("block.mod\r\n has occured loading MODEL3D: Block in file ["), std::string::npos)
        << questions[0];
    EXPECT_NE(questions[1].find("loading SLICE: Level"), std::string::npos) << questions[1];
    EXPECT_NE(questions[1].find("a slice needs the 3D model it lies in"), std::string::npos) << questions[1];
    EXPECT_NE(questions[3].find("loading ISOSURFACE: Shell"), std::string::npos) << questions[3];
    EXPECT_NE(questions[4].find("loading SLICE: Inside"), std::string::npos) << questions[4];
    // The nodes of the failed model and isosurface are gone together with their slices, and only
    // the line is left.
    ASSERT_EQ(scene.tree.data_node().children.size(), 1u);
    EXPECT_EQ(scene.tree.data_node().children[0]->object->Kind, scene_kind::line);
}

TEST_F(TagText, AMorphingModelIsWrittenAsTheIsosurfaceOfItsModel)
{
    write("block.mod", small_model_text());
    write("later.mod", small_model_text());
    scene_document scene;
    // The steps name their model files without a folder. No load has run that could set the scene
    // folder, so the test sets it.
    scene_state().scene_folder = folder_.string();
    scene_node* node = scene.tree.data_node().add_child("Flow");
    node->show_check_box = true;
    node->checked = true;
    node->object = std::make_unique<T3DMorphModel>(node, "Flow");
    auto& morph = static_cast<T3DMorphModel&>(*node->object);
    morph.IsoLevel = 2.5;
    morph.Steps = {{"block.mod", 2}, {"later.mod", 0}};
    morph.StepCount = 2;
    morph.TotalFrames = 4;
    // Comes after the steps, the level and the frame count are set. The model must count as loaded
    // afterwards, since the save below writes the isosurface of the model it holds.
    morph.Rewind();
    ASSERT_TRUE(morph.Loaded);
    const std::string file = (folder_ / "morph.v3d").string();
    ASSERT_FALSE(TV3DFile(scene).Save(file));
    scene_document again;
    message_scope messages;
    ASSERT_FALSE(TV3DFile(again).Load(file, 0));
    EXPECT_TRUE(messages.questions.empty());
    ASSERT_EQ(again.tree.data_node().children.size(), 1u);
    const auto& iso = static_cast<const T3DIsoSurface&>(*again.tree.data_node().children[0]->object);
    // The trip goes one way: the file holds an ordinary isosurface of the first step's model at
    // the same level. The second step is not in it.
    EXPECT_EQ(iso.Kind, scene_kind::isosurface);
    EXPECT_EQ(file_name_only(iso.DataFile), "block.mod");
    EXPECT_DOUBLE_EQ(iso.IsoLevel, 2.5);
    EXPECT_TRUE(iso.Loaded);
}

TEST_F(TagText, LinkedFilesNameEachLoadedOrExistingFileOnce)
{
    write("block.mod", small_model_text());
    // The file exists but has no bytes, so it cannot be read as an image. It still has to be
    // listed, because existing is enough.
    write("pic.bmp", "");
    const std::string file = write(
        "linked.v3d", std::string(solid_file) +
                          "<BITMAP> <ON> Photo\r\n\t\"pic.bmp\"\r\n\t-1\r\n\t0\t0\t0\r\n\t1\t0\t0\r\n\t1\t1\t0\r\n"
                          "\t0\t1\t0\r\n\t</BITMAP>\r\n"
                          "<BITMAP> <ON> Gone\r\n\t\"gone.bmp\"\r\n\t-1\r\n\t0\t0\t0\r\n\t1\t0\t0\r\n\t1\t1\t0\r\n"
                          "\t0\t1\t0\r\n\t</BITMAP>\r\n");
    scene_document scene;
    message_scope messages;
    // The missing gone.bmp may raise questions; "no" lets the load go on to the end.
    messages.answer = dialog_result::no;
    // The reader is kept in a variable because LinkedFiles is asked of the same object that did
    // the load.
    TV3DFile reader(scene);
    ASSERT_FALSE(reader.Load(file, 0));
    // The model and the isosurface share their file; the missing image is
    // left out; the slices link nothing of their own.
    const std::vector<std::string> expected{"linked.v3d", "block.mod", "pic.bmp"};
    // LinkedFiles gives bare file names with the scene file first. linked_file_paths below works
    // on the tree alone, so it gives full paths and leaves the scene file out.
    EXPECT_EQ(reader.LinkedFiles(file), expected);
    const std::vector<std::string> paths = linked_file_paths(scene.tree);
    ASSERT_EQ(paths.size(), 2u);
    // Compared as paths and not as strings, so doubled separators make no difference.
    EXPECT_EQ(fs::path(paths[0]), folder_ / "block.mod");
    EXPECT_EQ(fs::path(paths[1]), folder_ / "pic.bmp");
}
