// The shared readers and writers of the scene documents.
#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"

namespace {

using scene_test::snippet;

// Feeds short XML fragments, each parsed by a snippet, to the scene readers, and checks the values
// they return as well as what they leave alone or fall back to when an element or attribute is
// missing, misspelt or unreadable. Some readers return the value itself, others fill a structure
// and may report whether the item is good. The last test runs the path the other way round:
// writers add elements under a parent node and the same readers take them in again. The tests
// share no data of their own, and the fixture resets the services after each one.
class XmlShared : public ::testing::Test {
protected:
    // GoogleTest runs this even when a failed ASSERT has ended the test early, so the reset is not
    // skipped.
    void TearDown() override { test_env::reset_services(); }
};

TEST_F(XmlShared, Colours)
{
    // Red sits in the lowest byte, green in the next and blue in the third, so Blue 128 (0x80)
    // gives 0x800000. The last row shows that channels are limited to 0..255 and not wrapped: 300
    // becomes 255, -5 becomes 0, and with Blue 1 the result is 0x0100FF.
    struct row {
        const char* xml;
        int32_t expected;
    } rows[] = {
        {"<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>", 0x0000FF},
        {"<COLOR Blue=\"128\"/>", 0x800000},                      // missing channels are 0
        {"<COLOR Red=\"x\" Green=\"16\" Blue=\"\"/>", 0x001000},  // unreadable channels are 0
        {"<COLOR Red=\"300\" Green=\"-5\" Blue=\"1\"/>", 0x0100FF},
    };
    for (const row& r : rows) {
        const snippet s(r.xml);
        EXPECT_EQ(xml_read_color(s.root()), r.expected) << r.xml;
    }
    // Enabled "n" gives -1 whatever the channels say, and without the attribute the mask is on.
    // Unlike in a COLOR, a missing or unreadable channel counts as 255 here: Red 1 with a bad
    // green and no blue gives 0xFFFF01.
    struct mask_row {
        const char* xml;
        int32_t expected;
    } masks[] = {
        {"<MASK_COLOR Enabled=\"n\" Red=\"1\" Green=\"2\" Blue=\"3\"/>", -1},
        {"<MASK_COLOR/>", 0xFFFFFF},
        {"<MASK_COLOR Enabled=\"y\" Red=\"1\" Green=\"bad\"/>", 0xFFFF01},
    };
    for (const mask_row& r : masks) {
        const snippet s(r.xml);
        EXPECT_EQ(xml_read_mask_color(s.root()), r.expected) << r.xml;
    }
}

TEST_F(XmlShared, VerticesSwapAxes)
{
    // The members start with three different values, so one the reader does not touch can be told
    // from one it sets.
    TVertex3d v{7, 8, 9};
    const snippet s("<VERTEX_3D><X>1</X><Z>3.5</Z></VERTEX_3D>");
    ASSERT_TRUE(xml_read_vertex(s.root(), v));
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 3.5);   // Z is the elevation
    EXPECT_EQ(v.z, 9);     // Y missing: the northing stays
    const snippet empty("<VERTEX_3D/>");
    // A vertex without a single coordinate is reported as not read.
    EXPECT_FALSE(xml_read_vertex(empty.root(), v));
    const snippet other("<POINT><X>1</X></POINT>");
    // The element's own name counts too: a POINT is refused although it has an X.
    EXPECT_FALSE(xml_read_vertex(other.root(), v));
    // The line break puts X on the second line, which the error text must name. A decimal comma
    // makes the whole number invalid; it is not cut short to 1.
    const snippet bad("<VERTEX_3D>\n<X>1,5</X></VERTEX_3D>");
    try {
        xml_read_vertex(bad.root(), v);
        // Reached only when the reader did not throw.
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_EQ(e.message(), "1,5 is not a valid number (line 2)");
    }
    scene_corners corners;
    // Three vertices do not make a rectangle, and the fourth child, a NAME, is not counted as a
    // corner.
    const snippet three("<R><VERTEX_3D><X>1</X></VERTEX_3D><VERTEX_3D><X>2</X></VERTEX_3D>"
                        "<VERTEX_3D><X>3</X></VERTEX_3D><NAME/></R>");
    EXPECT_FALSE(xml_read_rectangle(three.root(), corners));
}

TEST_F(XmlShared, EnumeratedSubElements)
{
    // The readers take different output arguments, so each row wraps its call in a lambda without
    // captures, which converts to the one function pointer type. A missing or unknown name is no
    // error but gives a default: ftSolid, mtVoxels, dsSolid, csSolid or stHorz. Names belong to
    // their own list, so ftHidden is unknown as a fill while dsHidden is a valid draw type.
    struct row {
        const char* xml;
        int (*read)(const xmlNode*);
        int expected;
    } rows[] = {
        {"<FILL_TYPE Fill_Type=\"ftWire\"/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_fill_type(e, p, l); }, ftWire},
        {"<FILL_TYPE Fill_Type=\"ftPoints\"/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_fill_type(e, p, l); }, ftPoints},
        {"<FILL_TYPE Fill_Type=\"ftHidden\"/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_fill_type(e, p, l); }, ftSolid},
        {"<FILL_TYPE/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_fill_type(e, p, l); }, ftSolid},
        {"<MODEL_TYPE Model_Type=\"mtPoints\"/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_model_type(e, p, l); }, mtPoints},
        {"<MODEL_TYPE Model_Type=\"\"/>", [](const xmlNode* e) { double p = 0, l = 0; return xml_read_model_type(e, p, l); }, mtVoxels},
        {"<DRAW_TYPE Draw_Type=\"dswireframe\"/>", [](const xmlNode* e) { double l = 0; return xml_read_draw_type(e, l); }, dsSolid},
        {"<DRAW_TYPE Draw_Type=\"dsHidden\"/>", [](const xmlNode* e) { double l = 0; return xml_read_draw_type(e, l); }, dsHidden},
        {"<CAP_SCHEME Style=\"csContoured\">0.05</CAP_SCHEME>", [](const xmlNode* e) { double i = 0; return xml_read_cap_scheme(e, i); }, csContoured},
        {"<CAP_SCHEME Style=\"csFancy\"/>", [](const xmlNode* e) { double i = 0; return xml_read_cap_scheme(e, i); }, csSolid},
        {"<ORIENTATION SliceOrientation=\"stEast\"/>", [](const xmlNode* e) { int32_t i = 0; return xml_read_orientation(e, i); }, stEast},
        {"<ORIENTATION/>", [](const xmlNode* e) { int32_t i = 0; return xml_read_orientation(e, i); }, stHorz},
    };
    for (const row& r : rows) {
        const snippet s(r.xml);
        EXPECT_EQ(r.read(s.root()), r.expected) << r.xml;
    }
    // The values that come with them.
    double point = 0, line = 0;
    // The width stands before the size here, the reverse of the reader's arguments, so the values
    // must be matched by element name and not by position.
    const snippet model("<MODEL_TYPE Model_Type=\"mtWireFrame\"><LINE_WIDTH>2</LINE_WIDTH><POINT_SIZE>4</POINT_SIZE></MODEL_TYPE>");
    EXPECT_EQ(xml_read_model_type(model.root(), point, line), mtWireFrame);
    EXPECT_EQ(point, 4);
    EXPECT_EQ(line, 2);
    double interval = 0;
    // The interval is the text of the element itself, not of a child.
    const snippet cap("<CAP_SCHEME Style=\"csContoured\">0.05</CAP_SCHEME>");
    xml_read_cap_scheme(cap.root(), interval);
    EXPECT_DOUBLE_EQ(interval, 0.05);
    int32_t index = 0;
    // An unreadable slice number throws, whereas a missing orientation name quietly becomes
    // stHorz.
    const snippet slice("<ORIENTATION SliceOrientation=\"stNorth\"><SLICE_INDEX>x</SLICE_INDEX></ORIENTATION>");
    EXPECT_THROW(xml_read_orientation(slice.root(), index), scene_error);
}

TEST_F(XmlShared, ColourSchemes)
{
    // Without a QUALITY element the quality follows from the scheme: cqLowest for the two
    // stratigraphy schemes, cq64 for the others here. The spelling "Stratigarphy" has to be
    // accepted as well as the right one, while unknown, missing or wrongly cased names become
    // gcCold2Hot.
    struct row {
        const char* scheme;
        int expected;
        int quality;
    } rows[] = {
        {"Scheme=\"gcStratYable\"", gcCold2Hot, cq64},
        {"", gcCold2Hot, cq64},
        {"Scheme=\"gcStratigarphy\"", gcStratigraphy, cqLowest},
        {"Scheme=\"gcStratigraphy\"", gcStratigraphy, cqLowest},
        {"Scheme=\"gcHydro-Stratigarphy\"", gcHydroStratigraphy, cqLowest},
        {"Scheme=\"gcContinuous\"", gcContinuous, cq64},
        {"Scheme=\"gcsolid\"", gcCold2Hot, cq64},
    };
    for (const row& r : rows) {
        const snippet s(std::string("<COLOR_SCHEME ") + r.scheme + "/>");
        // Made anew for each row, because the reader leaves members alone that the XML does not
        // give.
        scene_color_scheme scheme;
        xml_read_color_scheme(s.root(), scheme);
        EXPECT_EQ(scheme.scheme, r.expected) << r.scheme;
        EXPECT_EQ(scheme.quality, r.quality) << r.scheme;
    }
    const snippet full(
        "<COLOR_SCHEME Scheme=\"gcColorTable\"><FILENAME>t.clr</FILENAME>"
        "<COLOR Red=\"1\"/><COLOR Red=\"2\"/><COLOR Red=\"3\"/><COLOR Red=\"4\"/>"
        "<MIN_MAX_INTERVAL><MAXIMUM_VALUE>9</MAXIMUM_VALUE></MIN_MAX_INTERVAL>"
        "<QUALITY QualityType=\"cq16\"/></COLOR_SCHEME>");
    scene_color_scheme scheme;
    // A value other than 0 shows that a missing minimum is kept and not cleared.
    scheme.minimum = -4;
    xml_read_color_scheme(full.root(), scheme);
    EXPECT_EQ(scheme.file_name, "t.clr");
    // The colours have no names in the XML; their order alone makes them solid, low and high.
    EXPECT_EQ(scheme.solid_color, 1);
    EXPECT_EQ(scheme.low_color, 2);
    EXPECT_EQ(scheme.high_color, 3);   // a fourth colour is ignored
    EXPECT_EQ(scheme.minimum, -4);     // missing: unchanged
    EXPECT_EQ(scheme.maximum, 9);
    EXPECT_EQ(scheme.quality, cq16);
}

TEST_F(XmlShared, ItemsAndTheirGoodness)
{
    // A step is good when it has a name and a readable count of 0 or more.
    scene_model_step step;
    for (const auto& [xml, good] : std::vector<std::pair<const char*, bool>>{
             {"<MODEL_STEP MNAME=\"a.mod\" STEPS=\"0\"/>", true},
             {"<MODEL_STEP MNAME=\"a.mod\" STEPS=\"x\"/>", false},
             {"<MODEL_STEP MNAME=\"\" STEPS=\"3\"/>", false},
             {"<MODEL_STEP MNAME=\"a.mod\" STEPS=\"-2\"/>", false}}) {
        const snippet s(xml);
        EXPECT_EQ(xml_read_model_step(s.root(), step), good) << xml;
    }
    const snippet bad_steps("<MODEL_STEP MNAME=\"a\" STEPS=\"many\"/>");
    xml_read_model_step(bad_steps.root(), step);
    // An unreadable count is stored as -1, which no good step can have.
    EXPECT_EQ(step.steps, -1);

    scene_sphere sphere;
    const snippet one_radius("<SPHERE><VERTEX_3D><X>1</X></VERTEX_3D><RADIUS>2</RADIUS></SPHERE>");
    ASSERT_TRUE(xml_read_sphere(one_radius.root(), sphere));
    // A single radius serves for both directions; when there are more, the second is the vertical
    // one and a third is ignored.
    EXPECT_EQ(sphere.vertical_radius, 2);
    const snippet three_radii(
        "<SPHERE><VERTEX_3D><X>1</X></VERTEX_3D><RADIUS>2</RADIUS><RADIUS>3</RADIUS><RADIUS>9</RADIUS></SPHERE>");
    ASSERT_TRUE(xml_read_sphere(three_radii.root(), sphere));
    EXPECT_EQ(sphere.radius, 2);
    EXPECT_EQ(sphere.vertical_radius, 3);
    const snippet no_vertex("<SPHERE><RADIUS>2</RADIUS></SPHERE>");
    // The sphere still holds the centre read before, but that does not make an element without a
    // vertex good.
    EXPECT_FALSE(xml_read_sphere(no_vertex.root(), sphere));

    scene_cylinder cylinder;
    const snippet two("<CYLINDER><VERTEX_3D><X>1</X></VERTEX_3D><VERTEX_3D><X>2</X></VERTEX_3D><RADIUS>1</RADIUS></CYLINDER>");
    EXPECT_TRUE(xml_read_cylinder(two.root(), cylinder));
    const snippet three("<CYLINDER><VERTEX_3D><X>1</X></VERTEX_3D><VERTEX_3D><X>2</X></VERTEX_3D>"
                        "<VERTEX_3D><X>3</X></VERTEX_3D><RADIUS>1</RADIUS></CYLINDER>");
    // A third end spoils a cylinder, unlike the surplus radius of a sphere.
    EXPECT_FALSE(xml_read_cylinder(three.root(), cylinder));

    scene_text_item item;
    // The angles must be present, but 0 is a valid value: the two texts differ only in the PLUNGE
    // element.
    const snippet no_plunge("<TEXT_ITEM><VERTEX_3D><X>1</X></VERTEX_3D><AZIMUTH>0</AZIMUTH><CAPTION>A</CAPTION></TEXT_ITEM>");
    EXPECT_FALSE(xml_read_text_item(no_plunge.root(), item));
    const snippet whole("<TEXT_ITEM><VERTEX_3D><X>1</X></VERTEX_3D><AZIMUTH>0</AZIMUTH><PLUNGE>0</PLUNGE><CAPTION>A</CAPTION></TEXT_ITEM>");
    EXPECT_TRUE(xml_read_text_item(whole.root(), item));

    scene_pixels pixels;
    // An edge that is missing or unreadable becomes -1, so it cannot be mistaken for position 0.
    const snippet partial("<PIXELS LEFT=\"4\" TOP=\"x\" RIGHT=\"12\"/>");
    xml_read_pixels(partial.root(), pixels);
    EXPECT_EQ(pixels.left, 4);
    EXPECT_EQ(pixels.top, -1);
    EXPECT_EQ(pixels.right, 12);
    EXPECT_EQ(pixels.bottom, -1);

    // Starts as true so that the reader has to clear it: a filter without children is off even
    // when its attribute says "y".
    bool enabled = true;
    double lo = 0, hi = 0;
    const snippet childless("<FILTER Enabled=\"y\"/>");
    xml_read_filter(childless.root(), enabled, lo, hi);
    EXPECT_FALSE(enabled);

    scene_font font;
    font.name = "Arial";
    const snippet style("<FONT><SIZE>12</SIZE><FONT_STYLE fsBold=\"y\" fsItalic=\"n\" fsStrikeOut=\"Y\"/></FONT>");
    xml_read_font(style.root(), font);
    EXPECT_EQ(font.name, "Arial");
    EXPECT_EQ(font.size, 12);
    // Bold gives 1 and strike-out 8, together 9; an upper-case "Y" counts, and the "n" for italic
    // adds nothing.
    EXPECT_EQ(font.style, 1 | 8);
}

TEST_F(XmlShared, NamesAndTables)
{
    EXPECT_EQ(section_kind("GROUP"), 4);
    // Section names are case-sensitive, and an unknown one gives 0.
    EXPECT_EQ(section_kind("group"), 0);
    EXPECT_EQ(table_type_from_text("hydro-stratigraphy"), 3);
    EXPECT_EQ(table_type_from_text("WELL-CONSTRUCTION"), 2);
    // Table names ignore case but need their hyphen: with a space the name is unknown and falls
    // back to 1.
    EXPECT_EQ(table_type_from_text("Well Construction"), 1);
    EXPECT_EQ(table_type_text(3), "Hydro-Stratigraphy");
    EXPECT_EQ(table_type_text(4), "");
    EXPECT_TRUE(text_is_yes("Yes"));
    EXPECT_FALSE(text_is_yes(""));

    TPatternList list("Lithology");
    list.AddPattern("Sand", 0x00FFFF, true, 10);
    EXPECT_EQ(list.GetItem(0).name, "Sand");
    try {
        list.GetItem(1);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Index [1] is out of range.");
    }
}

TEST_F(XmlShared, WrittenItemsReadBack)
{
    const snippet holder("<P/>");
    // The writers below all get this node as parent and return the element they wrote, which goes
    // straight to the matching reader.
    xmlNode* p = holder.root();
    // The members of each item differ from one another, so swapped ones would show. The caption
    // holds characters that XML must escape.
    scene_sphere sphere{0x123456, {1, 2, 3}, 4, 5};
    scene_cylinder cylinder{0x10, {1, 2, 3}, {4, 5, 6}, 0.5};
    scene_text_item item{{1, 2, 3}, 1.5, 90, 10, 0xFF, "Caption <1> & 2"};
    scene_font font{"Liberation Sans", 14, 2 | 4, 0xABCDEF};
    scene_sphere r_sphere;
    scene_cylinder r_cylinder;
    scene_text_item r_item;
    scene_font r_font;
    ASSERT_TRUE(xml_read_sphere(xml_write_sphere(p, sphere), r_sphere));
    ASSERT_TRUE(xml_read_cylinder(xml_write_cylinder(p, cylinder), r_cylinder));
    ASSERT_TRUE(xml_read_text_item(xml_write_text_item(p, item), r_item));
    xml_read_font(xml_write_font(p, font), r_font);
    EXPECT_EQ(r_sphere.color, sphere.color);
    // The reader takes y from the Z element, so the writer has to swap the axes in the same way
    // for 2 to return here.
    EXPECT_EQ(r_sphere.centre.y, 2);
    EXPECT_EQ(r_sphere.vertical_radius, 5);
    EXPECT_EQ(r_cylinder.end2.z, 6);
    EXPECT_EQ(r_item.caption, item.caption);
    EXPECT_EQ(r_item.plunge, 10);
    EXPECT_EQ(r_font.name, font.name);
    EXPECT_EQ(r_font.style, font.style);
    EXPECT_EQ(r_font.color, font.color);
    int32_t no_mask = 0;
    EXPECT_EQ(no_mask = xml_read_mask_color(xml_write_mask_color(p, -1)), -1);
    EXPECT_EQ(xml_read_mask_color(xml_write_mask_color(p, 0x0A0B0C)), 0x0A0B0C);
    double interval = -1;
    EXPECT_EQ(xml_read_cap_scheme(xml_write_cap_scheme(p, csNone, 2.5), interval), csNone);
    // The interval is written and read even for a style other than csContoured.
    EXPECT_EQ(interval, 2.5);
    // No INTERVAL unless above 0.
    xmlNode* range = xml_write_min_max_interval(p, 0, 1, 0);
    EXPECT_EQ(xml_child(range, "INTERVAL"), nullptr);
    xmlNode* scheme = xml_write_color_scheme(p, gcColorTable, "/data/tables/colours.clr", cq32, 5, 1, 2, 3, 0, 10);
    scene_color_scheme r_scheme;
    xml_read_color_scheme(scheme, r_scheme);
    // Only the file name survives the trip, not the folder.
    EXPECT_EQ(r_scheme.file_name, "colours.clr");
    EXPECT_EQ(r_scheme.quality, cq32);
    EXPECT_EQ(r_scheme.interval, 5);
    EXPECT_EQ(r_scheme.high_color, 3);
}

} // namespace
