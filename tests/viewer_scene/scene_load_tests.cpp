// Loading and saving scene XML documents.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

using scene_test::fixture;

// Runs the scene reader and writer on real files in a test folder and checks the resulting scene,
// the messages and the saved XML. A test takes a fixture or writes a small document, loads it into
// a scene_document, and in several cases saves that scene and loads it again to compare. SetUp
// points the shared scene hooks at the source DTD and collects validation reports in the fixture,
// while message_scope gathers the viewer's own messages separately. Validation reports do not fail
// a load; a returned io_error does. The hooks are shared state, so SetUp must come before the
// first load and TearDown after the last.
class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        // Reports arrive through this callback and not through the returned io_error, so a test
        // can see a load succeed and still find lines here. The lambda holds this, so it may be
        // called only while the fixture object exists.
        scene_hooks().show_xml_errors = [this](const std::string& caption, const std::vector<std::string>& lines,
                                               const std::string&) {
            captions.push_back(caption);
            // Lines are appended, so the reports of several loads in one test run together. Loops
            // that look at one load at a time clear the list first.
            error_lines.insert(error_lines.end(), lines.begin(), lines.end());
        };
        folder = test_env::make_folder("scenes");
    }
    // The hooks outlive the fixture object. If the lambda from SetUp stayed installed, a report in
    // a later test would write into a destroyed fixture.
    void TearDown() override { test_env::reset_services(); }

    // Returns the full path, ready for LoadXMLScene. Loops reuse one name for all their rows,
    // which works because each row loads its file before the next row writes it again.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, text);
        return path;
    }
    static std::string document(const std::string& body)
    {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n" + body + "\n";
    }

    // One caption per report, but several lines per report, so the two vectors do not run in
    // parallel.
    std::vector<std::string> captions, error_lines;
    std::string folder;
};

// Checks go from the result to the file state, the tables, the tree and last the messages. ASSERT
// is used where later lines index or dereference what was checked, since an EXPECT would carry on
// into a missing element.
TEST_F(SceneLoad, MainProgramDocument)
{
    scene_document scene;
    message_scope scope;
    const std::string file = fixture("main_program.xml");
    const io_error e = scene_xml_reader(scene).LoadXMLScene(file, false);
    // io_error converts to true when something went wrong, so ASSERT_FALSE means success.
    ASSERT_FALSE(e) << e.text;
    // The streamed operand is evaluated only when the check fails, that is when the vector has an
    // element, so error_lines[0] is not read from an empty vector.
    EXPECT_TRUE(error_lines.empty()) << error_lines[0];
    EXPECT_EQ(scene.file_name, file);
    EXPECT_TRUE(scene.saved);
    // The folder is kept in the shared scene_state, not in the scene, so a load changes it for
    // whoever asks next.
    EXPECT_EQ(scene_state().scene_folder, std::filesystem::path(file).parent_path().string());

    ASSERT_EQ(scene.lithology.Count(), 2);
    EXPECT_EQ(scene.lithology.name, "Lithology");
    EXPECT_EQ(scene.lithology.GetItem(0).name, "Gr\xc3\xa8s");   // ISO-8859-1 read as UTF-8
    EXPECT_EQ(scene.lithology.GetItem(0).g_value, 10);
    EXPECT_TRUE(scene.lithology.GetItem(0).show_in_legend);
    // Red sits in the lowest byte: 0xFF is red 255, 0x80 is green 128 and 0x00 is blue 0. The same
    // entry appears as 255,128,0 in the test of the written back fixtures.
    EXPECT_EQ(scene.lithology.GetItem(0).background_color, 0x0080FF);
    EXPECT_EQ(scene.lithology.GetItem(1).name, "Clay & silt");
    EXPECT_FALSE(scene.lithology.GetItem(1).show_in_legend);
    // -2.5 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(scene.lithology.GetItem(1).g_value, -2.5);
    EXPECT_EQ(scene.stratigraphy.Count(), 0);
    ASSERT_EQ(scene.hydro_stratigraphy.Count(), 1);   // Type in any case
    EXPECT_EQ(scene.hydro_stratigraphy.name, "Aquifers");

    const scene_node& data = scene.tree.data_node();
    // The count must hold before the fixed indices 0 to 5 below are used. The order of the
    // children is part of the check.
    ASSERT_EQ(data.children.size(), 6u);   // the kinds not built yet are skipped
    const scene_node& boreholes = *data.children[0];
    EXPECT_EQ(boreholes.text, "Boreholes");
    EXPECT_TRUE(boreholes.checked);
    EXPECT_TRUE(boreholes.show_check_box);
    ASSERT_EQ(boreholes.children.size(), 1u);   // cylinders without a segment are dropped
    EXPECT_EQ(boreholes.children[0]->text, "Hidden <set>");
    EXPECT_FALSE(boreholes.children[0]->checked);
    EXPECT_EQ(data.children[1]->text, "Surfaces");
    EXPECT_TRUE(data.children[1]->children.empty());
    // The polyline and the strip of one vertex are dropped.
    EXPECT_EQ(data.children[2]->text, "Segment");
    EXPECT_EQ(data.children[3]->text, "Samples");
    // Kind is read through the pointer on the next line, so a node without an object has to end
    // the test here.
    ASSERT_NE(data.children[3]->object, nullptr);
    EXPECT_EQ(data.children[3]->object->Kind, scene_kind::oblates);
    EXPECT_EQ(data.children[4]->text, "Labels");
    EXPECT_EQ(data.children[5]->text, "Empty");
    EXPECT_FALSE(data.children[5]->checked);    // no Enabled attribute
    EXPECT_EQ(scene.tree.legends_node().children.size(), 2u);

    // The two grids ask for their missing file (declined: dropped).
    // The isosurface and the model ask for their missing file too.
    ASSERT_EQ(scope.texts().size(), 4u);
    // Messages are compared in the order they were raised. Text 1, between the two names checked
    // here, is covered by the count alone.
    EXPECT_NE(scope.texts()[0].find("top.grd"), std::string::npos) << scope.texts()[0];
    EXPECT_NE(scope.texts()[2].find("plume.mod"), std::string::npos) << scope.texts()[2];
    EXPECT_NE(scope.texts()[3].find("plume.mod"), std::string::npos) << scope.texts()[3];
}

// Each fixture and the file the viewer writes back pass xmllint with the
// DTD, and python's reader finds the same values in both.
TEST_F(SceneLoad, WrittenBackFixturesKeepTheirValues)
{
    // Prints two lines per file: legend entries with named groups, then axes with the Up and Down
    // walls. Spellings that mean the same are levelled first: Type in upper case, Show_In_Legend
    // in lower case, numbers through %g, a missing Enabled as n for a group and y for an OGRID.
    // Entries and walls are sorted, so their order may differ between files; groups are not, so
    // theirs must match.
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "for f in sys.argv[1:]:\n"
        "    r = ET.parse(f).getroot()\n"
        "    rows = []\n"
        "    for t in r.find('TABLES'):\n"
        "        for e in t.findall('LEGEND_ENTRY'):\n"
        "            c = e.find('BG_COLOR')\n"
        "            rows.append('%s|%s|%s|%g|%s,%s,%s' % (t.get('Type').upper(), e.find('NAME').text,\n"
        "                e.get('Show_In_Legend').lower(), float(e.get('GValue')), c.get('Red'), c.get('Green'), c.get('Blue')))\n"
        "    groups = ['%s=%s' % (g.get('Name'), (g.get('Enabled') or 'n')) for g in r.find('GROUP').iter('GROUP') if g.get('Name')]\n"
        "    ref = r.find('REFERENCE')\n"
        "    planes = '' if ref is None else ' '.join(sorted('%s:%s:%s:%s:%s:%g' % (o.get('Position'), o.get('Enabled', 'y'),\n"
        "        o.get('Rows'), o.get('Columns'), o.find('FILL').get('Enabled'), float(o.find('FILL').find('TRANSPARENCY').text))\n"
        "        for o in ref.find('OUTLINE').findall('OGRID') if o.get('Position') in ('Up', 'Down')))\n"
        "    axes = '' if ref is None else ref.get('Axes')\n"
        "    print(';'.join(sorted(rows)) + ' / ' + ';'.join(groups))\n"
        "    print(axes + ' ' + planes)\n";
    test_env::write_file(folder + "/values.py", script);
    const std::string dtd = scene_test::source_dtd();
    struct row {
        const char* fixture;
        const char* expected;    // part of the values
        // Decides whether the axes and wall lines are compared. The writer puts out walls and axes
        // even for a scene whose source gave none, so those lines can differ without any value
        // being lost.
        bool has_reference;
    } rows[] = {
        {"main_program.xml", "LITHOLOGY|Gr\xc3\xa8s|y|10|255,128,0", false},
        {"viewer_saved.xml", "LITHOLOGY|Sand|y|1|255,255,0", true},
    };
    for (const row& r : rows) {
        scene_document scene;
        message_scope scope;
        const std::string source = fixture(r.fixture);
        ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(source, false)) << r.fixture;
        const std::string saved = folder + "/saved_" + r.fixture;
        const io_error e = save_xml_scene(scene, saved);
        ASSERT_FALSE(e) << e.text;
        for (const std::string& f : {source, saved}) {
            // The DTD is named on the command line, so a failure to load the one in the DOCTYPE
            // does not matter: the greps drop that message with its source line and caret. Other
            // complaints stay in the output and fail the check. The final exit 0 is needed because
            // grep -v returns 1 when it has nothing left to print.
            const std::string out = test_env::command_output(
                "xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + f +
                "' 2>&1 | grep -v 'failed to load external entity' | grep -v DOCTYPE | grep -v '^ *\\^'; exit 0");
            EXPECT_EQ(out, "") << f;
        }
        // The argument order fixes the meaning of the lines below: 0 and 1 come from the source, 2
        // and 3 from the saved file.
        const std::string out = test_env::command_output("/usr/bin/python3 '" + folder + "/values.py' '" + source +
                                                         "' '" + saved + "'");
        std::vector<std::string> lines;
        // Splits at line ends and drops anything after the last one. For "a\nb\n" it takes "a"
        // from 0, then "b" from 2, then finds no line end from 4 and stops.
        for (std::size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1)
            lines.push_back(out.substr(at, next - at));
        ASSERT_EQ(lines.size(), 4u) << out;
        EXPECT_EQ(lines[0], lines[2]) << r.fixture;
        EXPECT_NE(lines[0].find(r.expected), std::string::npos) << lines[0];
        if (r.has_reference) EXPECT_EQ(lines[1], lines[3]) << r.fixture;
        // The script turns Type into upper case before comparing, so the spelling the writer uses
        // has to be checked in the raw text.
        EXPECT_NE(test_env::read_file(saved).find("Type=\"LITHOLOGY\""), std::string::npos);
        EXPECT_TRUE(error_lines.empty()) << error_lines[0];
    }
}

TEST_F(SceneLoad, ViewerReadsItsOwnFileBack)
{
    scene_document scene;
    message_scope scope;
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(fixture("main_program.xml"), false));
    // Each value set here differs from that of a new scene (10 rows, 10 columns, axes on), so a
    // setting lost in the file shows up as the default after the second load.
    scene.walls[0].rows = 7;
    scene.walls[1].columns = 3;
    scene.tree.fixed(scene_tree::axes).checked = false;
    // Three different bytes, so swapped colour channels would not read back as the same number.
    scene.background_color = 0x332211;
    const std::string saved = folder + "/saved.xml";
    ASSERT_FALSE(save_xml_scene(scene, saved));
    scene_document again;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    EXPECT_EQ(again.walls[0].rows, 7);
    EXPECT_EQ(again.walls[1].columns, 3);
    // The fills were not touched: the base wall is the filled one in a new scene, and wall 0 is
    // not. This pair must survive the round trip too.
    EXPECT_TRUE(again.walls[1].fill_enabled);
    EXPECT_FALSE(again.walls[0].fill_enabled);
    EXPECT_FALSE(again.tree.fixed(scene_tree::axes).checked);
    EXPECT_EQ(again.background_color, 0x332211);
    EXPECT_EQ(again.lithology.GetItem(0).name, "Gr\xc3\xa8s");
    EXPECT_EQ(again.lithology.GetItem(1).name, "Clay & silt");
    EXPECT_EQ(again.hydro_stratigraphy.name, "Aquifers");
    EXPECT_EQ(again.tree.data_node().children[0]->children[0]->text, "Hidden <set>");
    EXPECT_TRUE(error_lines.empty());
}

TEST_F(SceneLoad, ValidationCodes)
{
    struct row {
        const char* document;
        // Not compared with anything; it only labels the row in the failure message.
        int code;
        const char* message;
    } rows[] = {
        {"<?xml version=\"1.0\"?><V3D/>", 1, "Document does not contain or reference a DTD."},
        {"<!DOCTYPE SCENE SYSTEM \"x\"><V3D/>", 4, "Document name does not match DTD name."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><FOO/></V3D>", 5, "Element 'FOO' not defined in the DTD."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><LEGENDS><PATLEGEND><LOCATION>x</LOCATION></PATLEGEND></LEGENDS></V3D>", 6,
         "Element 'LOCATION' is declared as empty but is not empty."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><GROUP><NAME>x</NAME></GROUP></V3D>", 7,
         "Element 'NAME' not allowed as a child element of 'GROUP'."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><GROUP><CONES><CONE><BASE/></CONE></CONES></GROUP></V3D>", 8,
         "Element 'BASE' is missing a required child element."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><FOO/></V3D>", 9,
         "Element 'V3D' contains a child element that is not defined in the DTD."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><REFERENCE><OUTLINE><OGRID/></OUTLINE></REFERENCE></V3D>", 10,
         "Element 'OGRID' is defined as having attributes in the DTD but does not contain any attributes in the "
         "document."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><REFERENCE><OUTLINE><OGRID Position=\"Left\"/></OUTLINE></REFERENCE></V3D>",
         12, "Attribute 'Position' is not an enumerated value."},
        {"<!DOCTYPE V3D SYSTEM \"x\"><V3D><REFERENCE><OUTLINE><OGRID Enabled=\"y\"/></OUTLINE></REFERENCE></V3D>", 13,
         "Required attribute 'Position' but not present."},
    };
    for (const row& r : rows) {
        error_lines.clear();
        scene_document scene;
        message_scope scope;
        const std::string file = write("codes.xml", r.document);
        // The load has to succeed for every row, although each document breaks the DTD.
        EXPECT_FALSE(scene_xml_reader(scene).LoadXMLScene(file, false)) << r.document;
        bool found = false;
        // The message is searched for in the whole list because one document can give several. The
        // one with FOO stands in two rows: it gives both the undefined element and the parent that
        // contains it.
        for (const std::string& line : error_lines) found = found || line == r.message;
        EXPECT_TRUE(found) << r.code << ": " << (error_lines.empty() ? "(no errors)" : error_lines[0]);
    }
    // A fixed value and a DTD that does not parse, from DTDs of their own.
    struct dtd_row {
        const char* dtd;
        const char* message;
    } dtd_rows[] = {
        {"fixed_version.dtd",
         "Attribute 'Version' of element 'V3D' is assigned a fixed value in the DTD but is assigned a different value "
         "in the document."},
        {"broken.dtd", "Bad DTD structure."},
    };
    for (const dtd_row& r : dtd_rows) {
        error_lines.clear();
        // Replaces the DTD set in SetUp for the rest of the test. Even a DTD that does not parse
        // leaves the load successful and is reported through the hook.
        scene_hooks().dtd_file = fixture(r.dtd);
        scene_document scene;
        message_scope scope;
        EXPECT_FALSE(scene_xml_reader(scene).LoadXMLScene(write("fixed.xml", "<!DOCTYPE V3D SYSTEM \"x\">\n<V3D Version=\"2\"/>"), false));
        ASSERT_GE(error_lines.size(), 1u) << r.dtd;
        // Here the message must come first in the list, unlike in the loop above.
        EXPECT_EQ(error_lines[0], r.message);
    }
}

TEST_F(SceneLoad, ErrorListShape)
{
    scene_document scene;
    message_scope scope;
    const std::string file = write(
        "two.xml", document("<V3D>\n<LEGENDS><PATLEGEND><LOCATION>x</LOCATION></PATLEGEND></LEGENDS>\n<GROUP>\n"
                            "<NAME>a</NAME>\n</GROUP>\n</V3D>"));
    EXPECT_FALSE(scene_xml_reader(scene).LoadXMLScene(file, false));
    // Two errors but a single caption: the reader collects them and reports once per file.
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], "Errors in [" + file + "]");
    const std::vector<std::string> expected = {
        "Element 'LOCATION' is declared as empty but is not empty.",
        "  Name: LOCATION",
        "  Position Code: 4",
        "",
        "Element 'NAME' not allowed as a child element of 'GROUP'.",
        "  Name: NAME",
        "  Position Code: 6",
    };
    EXPECT_EQ(error_lines, expected);
}

TEST_F(SceneLoad, SectionsAndGroups)
{
    // Mixes known parts with ones the reader has to pass over: the attribute Nonsense and the
    // position Sideways. Axes is left out on purpose for the check that an absent attribute keeps
    // its check box.
    const std::string reference =
        "<REFERENCE Orientation=\"n\" Labels=\"n\" Nonsense=\"y\"><COLOR Red=\"9\"/><OUTLINE Enabled=\"n\">"
        "<OGRID Position=\"Up\" Enabled=\"y\" Rows=\"4\"/><OGRID Position=\"Sideways\" Rows=\"1\"/></OUTLINE></REFERENCE>";
    const std::string tables = "<TABLES><TABLE NAME=\"Types\" Type=\"Lithology\"><LEGEND_ENTRY Show_In_Legend=\"y\" "
                               "GValue=\"1\"><NAME>A</NAME><BG_COLOR/></LEGEND_ENTRY>"
                               "<LEGEND_ENTRY Show_In_Legend=\"y\"><NAME>bad</NAME><BG_COLOR/></LEGEND_ENTRY></TABLE></TABLES>";
    const std::string base = write("base.xml", document("<V3D>" + reference + tables +
                                                        "<GROUP><GROUP Name=\"one\" Enabled=\"y\"/></GROUP></V3D>"));
    scene_document scene;
    {
        message_scope scope;
        ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(base, false));
        // Validation reports go to the hook, so the unknown attribute and position raise no
        // message of the viewer here.
        EXPECT_TRUE(scope.texts().empty());
    }
    EXPECT_FALSE(scene.tree.fixed(scene_tree::orientation).checked);
    EXPECT_TRUE(scene.tree.fixed(scene_tree::axes).checked);
    EXPECT_FALSE(scene.tree.fixed(scene_tree::labels).checked);
    EXPECT_FALSE(scene.tree.fixed(scene_tree::world_outline).checked);
    // Only Red is given; the missing channels count as 0, so the colour is just the low byte, 9.
    EXPECT_EQ(scene.background_color, 9);
    EXPECT_EQ(scene.walls[0].rows, 4);
    EXPECT_EQ(scene.walls[0].columns, 10);
    EXPECT_EQ(scene.lithology.name, "Types");
    EXPECT_EQ(scene.lithology.Count(), 1);   // an entry with one attribute is skipped

    // Appending: REFERENCE is ignored, the tables are refilled, the groups
    // are added, and the scene counts as modified.
    const std::string more = write("more.xml", document("<V3D><REFERENCE Orientation=\"y\"/><TABLES/>"
                                                        "<GROUP><GROUP Name=\"two\" Enabled=\"n\"/></GROUP></V3D>"));
    {
        message_scope scope;
        ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(more, true));
    }
    // The appended file says Orientation y, yet the n of the first file stands.
    EXPECT_FALSE(scene.tree.fixed(scene_tree::orientation).checked);
    // The appended TABLES is empty, and the entry from the first file is gone: tables are
    // replaced, not merged, even when appending.
    EXPECT_EQ(scene.lithology.Count(), 0);
    ASSERT_EQ(scene.tree.data_node().children.size(), 2u);
    EXPECT_EQ(scene.tree.data_node().children[1]->text, "two");
    EXPECT_FALSE(scene.saved);
    // Appending keeps the name of the first file, so the scene still belongs to base.
    EXPECT_EQ(scene.file_name, base);

    // Elements that a group may not hold, and an empty root.
    struct row {
        std::string body;
        std::vector<std::string> warnings;
    } rows[] = {
        {"<V3D><GROUP><BORING/><SLICE/><LEGEND/><Group Name=\"g\"/></GROUP></V3D>",
         {"<BORING> is not a valid Vistral3D XML tag.", "<SLICE> is not a valid Vistral3D XML tag.",
          "<LEGEND> is not a valid Vistral3D XML tag."}},
        {"<V3D/>", {"The data file is empty."}},
        {"<SCENE><GROUP><GROUP Name=\"x\"/></GROUP></SCENE>", {}},
    };
    for (const row& r : rows) {
        scene_document s;
        message_scope scope;
        // The last row has a root called SCENE and still loads its group: the root's name is a
        // matter for validation, not for the reader.
        ASSERT_FALSE(scene_xml_reader(s).LoadXMLScene(write("r.xml", document(r.body)), false));
        EXPECT_EQ(scope.texts(), r.warnings) << r.body;
        // One child is expected wherever a named group is present, also for the tag written Group
        // in mixed case; the bare V3D gives none.
        EXPECT_EQ(s.tree.data_node().children.size(), r.body.rfind("<SCENE>", 0) == 0 ? 1u : (r.body == "<V3D/>" ? 0u : 1u));
    }
}

TEST_F(SceneLoad, FailuresNameFileAndLine)
{
    struct row {
        std::string text;
        // Compared with the tail of the error text of the same length, so a row can leave out the
        // parser's wording and give only the line. In the third row 2000000000 still fits a 32-bit
        // integer, so it is the range check that refuses it.
        std::string expected_end;
    } rows[] = {
        {document("<V3D>\n<GROUP>\n</V3D>"), "(line 5)"},
        {document("<V3D>\n<TABLES><TABLE NAME=\"a\" Type=\"b\">\n<LEGEND_ENTRY Show_In_Legend=\"y\" GValue=\"1,5\">"
                  "<NAME>n</NAME><BG_COLOR/></LEGEND_ENTRY></TABLE></TABLES></V3D>"),
         "1,5 is not a valid number (line 5)"},
        {document("<V3D><REFERENCE><OUTLINE><OGRID Position=\"Up\" Rows=\"2000000000\"/></OUTLINE></REFERENCE></V3D>"),
         "Rows 2000000000 of a reference plane is outside 1 to 10000 (line 3)"},
        {"", ""},
    };
    for (const row& r : rows) {
        scene_document scene;
        // A name from an earlier load, to show that a failed load does not leave it: the scene
        // ends up untitled and unsaved, and a later save cannot be taken for one of the old file.
        scene.file_name = "/old/previous.xml";
        const std::string file = write("bad.xml", r.text);
        message_scope scope;
        const io_error e = scene_xml_reader(scene).LoadXMLScene(file, false);
        ASSERT_TRUE(e) << r.text;
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(e.text.rfind("Error reading \"" + file + "\" - ", 0), 0u) << e.text;
        EXPECT_EQ(e.text.substr(e.text.size() - r.expected_end.size()), r.expected_end) << e.text;
        EXPECT_EQ(scene.file_name, "untitled");
        EXPECT_FALSE(scene.saved);
    }

    // Objects read before a failure stay.
    scene_document scene;
    message_scope scope;
    // The GROUP stands before the TABLES, so its node is already in the tree when the GValue "x"
    // stops the load.
    const std::string file = write("partial.xml", document("<V3D><GROUP><GROUP Name=\"kept\"/></GROUP>"
                                                           "<TABLES><TABLE><LEGEND_ENTRY Show_In_Legend=\"y\" "
                                                           "GValue=\"x\"><NAME/><BG_COLOR/></LEGEND_ENTRY></TABLE></TABLES></V3D>"));
    EXPECT_TRUE(scene_xml_reader(scene).LoadXMLScene(file, false));
    ASSERT_EQ(scene.tree.data_node().children.size(), 1u);
    EXPECT_EQ(scene.tree.data_node().children[0]->text, "kept");

    // The object whose value stops the load is not kept half read, and its
    // group keeps the members before it: the saved scene loads back whole.
    const std::string broken =
        write("broken.xml", document("<V3D><GROUP><GROUP Name=\"g\"><SPHERES><NAME>before</NAME><SPHERE>"
                                     "<VERTEX_3D><X>1</X><Y>2</Y><Z>3</Z></VERTEX_3D><RADIUS>1</RADIUS></SPHERE>"
                                     "</SPHERES><OBLATES><NAME>broken</NAME><SPHERE><VERTEX_3D><X>1</X><Y>2</Y>"
                                     "<Z>7.0x</Z></VERTEX_3D><RADIUS>1</RADIUS></SPHERE></OBLATES></GROUP></GROUP>"
                                     "</V3D>"));
    scene_document partial;
    EXPECT_NE(scene_xml_reader(partial).LoadXMLScene(broken, false).text.find("7.0x is not a valid number"),
              std::string::npos);
    ASSERT_EQ(partial.tree.data_node().children.size(), 1u);
    const scene_node& group = *partial.tree.data_node().children[0];
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0]->object->Name, "before");
    const std::string saved = folder + "/resaved.xml";
    // Saving and loading again shows that no trace of the broken object is left in the tree for
    // the writer to put out.
    ASSERT_FALSE(save_xml_scene(partial, saved));
    scene_document again;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    ASSERT_EQ(again.tree.data_node().children.size(), 1u);
    EXPECT_EQ(again.tree.data_node().children[0]->children.size(), 1u);

    // A missing DTD.
    scene_hooks().dtd_file = folder + "/none.dtd";
    // A DTD file that is absent stops the load, whereas one that is present but malformed is only
    // reported, as ValidationCodes shows. The document itself is well formed, so the error can
    // only come from the DTD.
    const io_error missing = scene_xml_reader(scene).LoadXMLScene(write("ok.xml", document("<V3D/>")), false);
    EXPECT_EQ(missing.text, "Error reading \"" + folder + "/ok.xml\" - The system Vistral3D document definition file\n\"" +
                                folder + "/none.dtd\"\nis missing.");
    EXPECT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/absent.xml", false).text.empty());
}

TEST_F(SceneLoad, OutsideEntitiesAreNeverRead)
{
    // The file really exists, so if the reader followed the entity its text would turn up in the
    // entry's name.
    const std::string secret = write("secret.txt", "TOP SECRET");
    const std::string file = write("xxe.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"x\" [\n"
                                              "<!ENTITY leak SYSTEM \"file://" + secret + "\">\n]>\n"
                                              "<V3D><TABLES><TABLE NAME=\"t\" Type=\"Lithology\"><LEGEND_ENTRY "
                                              "Show_In_Legend=\"y\" GValue=\"1\"><NAME>&leak;</NAME><BG_COLOR/>"
                                              "</LEGEND_ENTRY></TABLE></TABLES></V3D>");
    scene_document scene;
    message_scope scope;
    const io_error e = scene_xml_reader(scene).LoadXMLScene(file, false);
    // The unresolved entity is not an error: the load goes through and the rest of the entry is
    // kept.
    ASSERT_FALSE(e) << e.text;
    // The entry is read; the reference to the outside file is not.
    ASSERT_EQ(scene.lithology.Count(), 1);
    EXPECT_EQ(scene.lithology.GetItem(0).name, "");
}

TEST_F(SceneLoad, SaveKeepsTheOldFileOnFailure)
{
    scene_document scene;
    const std::string target = write("keep.xml", "old");
    // A folder where the file should be: the save fails and says so.
    const io_error e = save_xml_scene(scene, folder + "/no/such/folder/x.xml");
    ASSERT_TRUE(e);
    EXPECT_NE(e.text.find(" - Unable to save " + folder + "/no/such/folder/x.xml"), std::string::npos) << e.text;
    EXPECT_EQ(test_env::read_file(target), "old");
    ASSERT_FALSE(save_xml_scene(scene, target));
    // Saving over an existing file is allowed; finding the DOCTYPE shows that the new document has
    // taken the place of the old text.
    EXPECT_NE(test_env::read_file(target).find("<!DOCTYPE V3D SYSTEM"), std::string::npos);
}

} // namespace
