// The walls of the reference cage in scene documents: OUTLINE and OGRID
// reading case by case, and all six walls saved and read back (checked by
// xmllint against the DTD and by python's xml.etree).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/reference_walls.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

using scene_test::snippet;

// A wall as text: check box, rows x columns, line colour, fill flag, fill
// colour, opacity; colours as their four singles.
std::string colour_text(const TColor4f& c)
{
    std::ostringstream out;
    out << c.red << "," << c.green << "," << c.blue << "," << c.alpha;
    return out.str();
}
std::string wall_text(const scene_document& scene, int wall)
{
    const TGridOpRec& w = scene.walls[static_cast<std::size_t>(wall)];
    std::ostringstream out;
    out << (scene.tree.fixed(scene_tree::top + wall).checked ? "on" : "off") << " " << w.rows << "x" << w.columns
        << " line " << colour_text(w.line_color) << " fill " << (w.fill_enabled ? "y" : "n") << " "
        << colour_text(w.fill_color) << " " << w.fill_opacity;
    return out.str();
}

TEST(ReferenceWalls, PositionNames)
{
    const char* const nodes[] = {"Top", "Base", "West", "North", "East", "South"};
    const char* const xml[] = {"Up", "Down", "West", "North", "East", "South"};
    const scene_document scene;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(scene.tree.fixed(scene_tree::top + i).text, nodes[i]);
        EXPECT_STREQ(wall_xml_position(i), xml[i]);
        EXPECT_EQ(wall_of_xml_position(xml[i]), i);
    }
    for (const char* none : {"Top", "Base", "up", "DOWN", "west", "", " Up"}) EXPECT_EQ(wall_of_xml_position(none), -1) << none;
}

TEST(ReferenceWalls, NewSceneDefaults)
{
    const scene_document scene;
    // Base is filled; every wall is blue 10 by 10 with a yellow fill at 0.2.
    EXPECT_EQ(wall_text(scene, 1), "on 10x10 line 0,0,1,1 fill y 1,1,0,1 0.2");
    for (int wall : {0, 2, 3, 4, 5}) EXPECT_EQ(wall_text(scene, wall), "on 10x10 line 0,0,1,1 fill n 1,1,0,1 0.2");
}

TEST(ReferenceWalls, OgridCases)
{
    // Each OUTLINE is read into a new scene; the walls named are compared
    // as text, all others must stay as a new scene has them.
    struct row {
        const char* outline;
        int wall;               // the wall to look at
        const char* expected;
    } rows[] = {
        // "Top" is a node text, not a position name: nothing changes.
        {"<OUTLINE><OGRID Position=\"Top\" Rows=\"3\" Enabled=\"y\"/></OUTLINE>", -1, ""},
        {"<OUTLINE><OGRID Position=\"up\" Rows=\"3\"/></OUTLINE>", -1, ""},
        // "Up" is the wall whose node reads "Top"; Enabled is y when absent.
        {"<OUTLINE><OGRID Position=\"Up\" Rows=\"3\" Columns=\"4\"/></OUTLINE>", 0,
         "on 3x4 line 0,0,1,1 fill n 1,1,0,1 0.2"},
        // No Rows or Columns: 10 by 10.
        {"<OUTLINE><OGRID Position=\"West\" Enabled=\"n\"/></OUTLINE>", 2, "off 10x10 line 0,0,1,1 fill n 1,1,0,1 0.2"},
        {"<OUTLINE><OGRID Position=\"North\" Enabled=\"Yes\"/></OUTLINE>", 3, "on 10x10 line 0,0,1,1 fill n 1,1,0,1 0.2"},
        // Colours take alpha 1; a FILL without Enabled turns the fill off.
        {"<OUTLINE><OGRID Position=\"East\"><COLOR Red=\"255\" Green=\"0\" Blue=\"51\"/>"
         "<FILL><COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/><TRANSPARENCY>0.5</TRANSPARENCY></FILL></OGRID></OUTLINE>",
         4, "on 10x10 line 1,0,0.2,1 fill n 0,1,0,1 0.5"},
        // The opacity is clamped to 0..1.
        {"<OUTLINE><OGRID Position=\"South\"><FILL Enabled=\"y\"><TRANSPARENCY>1.5</TRANSPARENCY></FILL></OGRID></OUTLINE>",
         5, "on 10x10 line 0,0,1,1 fill y 1,1,0,1 1"},
        {"<OUTLINE><OGRID Position=\"South\"><FILL Enabled=\"y\"><TRANSPARENCY>-0.2</TRANSPARENCY></FILL></OGRID></OUTLINE>",
         5, "on 10x10 line 0,0,1,1 fill y 1,1,0,1 0"},
        // Without a FILL the base wall keeps its fill.
        {"<OUTLINE><OGRID Position=\"Down\" Rows=\"2\"/></OUTLINE>", 1, "on 2x10 line 0,0,1,1 fill y 1,1,0,1 0.2"},
        {"<OUTLINE><OGRID Position=\"Down\"><FILL Enabled=\"n\"/></OGRID></OUTLINE>", 1,
         "on 10x10 line 0,0,1,1 fill n 1,1,0,1 0.2"},
        // Children are read in order: the last colour wins; unknown ones
        // and children of other names are ignored.
        {"<OUTLINE><OGRID Position=\"Up\"><COLOR Red=\"255\"/><WHATEVER/><COLOR Green=\"255\"/></OGRID>"
         "<GRID Position=\"Up\" Rows=\"5\"/></OUTLINE>",
         0, "on 10x10 line 0,1,0,1 fill n 1,1,0,1 0.2"},
        // The last OGRID of a position wins.
        {"<OUTLINE><OGRID Position=\"Up\" Rows=\"5\"/><OGRID Position=\"Up\" Columns=\"6\" Enabled=\"n\"/></OUTLINE>", 0,
         "off 10x6 line 0,0,1,1 fill n 1,1,0,1 0.2"},
    };
    const scene_document fresh;
    for (const row& r : rows) {
        scene_document scene;
        const snippet doc(r.outline);
        ASSERT_NE(doc.root(), nullptr) << r.outline;
        read_reference_node(doc.root(), scene);
        for (int wall = 0; wall < 6; ++wall) {
            if (wall == r.wall)
                EXPECT_EQ(wall_text(scene, wall), r.expected) << r.outline;
            else
                EXPECT_EQ(wall_text(scene, wall), wall_text(fresh, wall)) << r.outline << " wall " << wall;
        }
    }
}

TEST(ReferenceWalls, OutlineCheckBoxFromEveryAttribute)
{
    struct row {
        const char* outline;
        bool before;
        bool after;
    } rows[] = {
        {"<OUTLINE Enabled=\"n\"/>", true, false},
        {"<OUTLINE Enabled=\"Y\"/>", false, true},
        {"<OUTLINE/>", true, true},             // no attribute: the check box stays
        {"<OUTLINE/>", false, false},
        {"<OUTLINE Shown=\"yes\"/>", false, true},   // any attribute counts
        {"<OUTLINE Enabled=\"y\" Other=\"n\"/>", true, false},   // the last one decides
    };
    for (const row& r : rows) {
        scene_document scene;
        scene.tree.fixed(scene_tree::world_outline).checked = r.before;
        const snippet doc(r.outline);
        read_reference_node(doc.root(), scene);
        EXPECT_EQ(scene.tree.fixed(scene_tree::world_outline).checked, r.after) << r.outline;
    }
}

TEST(ReferenceWalls, BadCountsStopTheReadBeforeTheWallChanges)
{
    struct row {
        const char* outline;
        const char* message;
    } rows[] = {
        {"<OUTLINE>\n<OGRID Position=\"Up\" Enabled=\"n\" Rows=\"ten\"/></OUTLINE>", "'ten' is not a valid integer value"},
        {"<OUTLINE>\n<OGRID Position=\"Up\" Enabled=\"n\" Columns=\"0\"/></OUTLINE>",
         "Columns 0 of a reference plane is outside 1 to 10000"},
        {"<OUTLINE>\n<OGRID Position=\"Up\" Enabled=\"n\" Rows=\"10001\"/></OUTLINE>",
         "Rows 10001 of a reference plane is outside 1 to 10000"},
        {"<OUTLINE>\n<OGRID Position=\"Up\" Enabled=\"n\" Rows=\"\"/></OUTLINE>", "'' is not a valid integer value"},
    };
    for (const row& r : rows) {
        scene_document scene;
        scene.tree.fixed(scene_tree::top).checked = true;
        const snippet doc(r.outline);
        try {
            read_reference_node(doc.root(), scene);
            ADD_FAILURE() << "no error for " << r.outline;
        } catch (const scene_error& e) {
            EXPECT_EQ(e.text(), r.message);
            EXPECT_EQ(e.line(), 2);
        }
        EXPECT_TRUE(scene.tree.fixed(scene_tree::top).checked) << r.outline;
        EXPECT_EQ(scene.walls[0].rows, 10);
    }
}

class WallsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        scene_hooks().show_xml_errors = [this](const std::string&, const std::vector<std::string>& lines,
                                               const std::string&) {
            errors.insert(errors.end(), lines.begin(), lines.end());
        };
        folder = test_env::make_folder("walls");
    }
    void TearDown() override { test_env::reset_services(); }
    std::vector<std::string> errors;
    std::string folder;
};

TEST_F(WallsRoundTrip, AllSixWallsKeepTheirSettings)
{
    scene_document scene;
    scene.tree.fixed(scene_tree::world_outline).checked = true;
    for (int i = 0; i < 6; ++i) {
        TGridOpRec& w = scene.walls[static_cast<std::size_t>(i)];
        w.rows = 1 + i;
        w.columns = 100 - i;
        w.line_color = rgb_to_gl_color(0x010203 * (i + 1));
        w.fill_enabled = i % 2 == 0;
        w.fill_color = rgb_to_gl_color(0x102030 + i);
        w.fill_opacity = i / 5.0;
        scene.tree.fixed(scene_tree::top + i).checked = i != 3;
    }
    const std::string saved = folder + "/walls.xml";
    message_scope messages;
    ASSERT_FALSE(save_xml_scene(scene, saved));

    // Outside readers: the DTD accepts the file, and python finds each
    // wall's values under its position name.
    const std::string lint = test_env::command_output("xmllint --noout --nonet --dtdvalid '" + scene_test::source_dtd() +
                                                      "' '" + saved + "' 2>&1; echo status $?");
    EXPECT_EQ(lint, "status 0\n");
    test_env::write_file(folder + "/walls.py",
                         "import sys, xml.etree.ElementTree as ET\n"
                         "o = ET.parse(sys.argv[1]).getroot().find('REFERENCE').find('OUTLINE')\n"
                         "print(o.get('Enabled'))\n"
                         "for g in o.findall('OGRID'):\n"
                         "    c, f = g.find('COLOR'), g.find('FILL')\n"
                         "    fc = f.find('COLOR')\n"
                         "    print(g.get('Position'), g.get('Enabled'), g.get('Rows'), g.get('Columns'),\n"
                         "          c.get('Red'), c.get('Green'), c.get('Blue'), f.get('Enabled'),\n"
                         "          fc.get('Red'), fc.get('Green'), fc.get('Blue'), '%.4f' % float(f.find('TRANSPARENCY').text))\n");
    const std::string values = test_env::command_output("/usr/bin/python3 '" + folder + "/walls.py' '" + saved + "'");
    EXPECT_EQ(values,
              "y\n"
              "Up y 1 100 3 2 1 y 48 32 16 0.0000\n"
              "Down y 2 99 6 4 2 n 49 32 16 0.2000\n"
              "West y 3 98 9 6 3 y 50 32 16 0.4000\n"
              "North n 4 97 12 8 4 n 51 32 16 0.6000\n"
              "East y 5 96 15 10 5 y 52 32 16 0.8000\n"
              "South y 6 95 18 12 6 n 53 32 16 1.0000\n");

    scene_document again;
    // A scene read into a window whose walls were changed gets the file's.
    for (TGridOpRec& w : again.walls) w.fill_opacity = 0.9, w.fill_enabled = true;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    EXPECT_TRUE(errors.empty()) << errors[0];
    for (int i = 0; i < 6; ++i) EXPECT_EQ(wall_text(again, i), wall_text(scene, i)) << i;
    EXPECT_TRUE(again.tree.fixed(scene_tree::world_outline).checked);
}

} // namespace
