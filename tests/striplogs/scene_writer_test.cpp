// The scene writer: every document is read by xmllint and by Python's XML
// parser (scene_dump.py), and its elements are compared with hand-written
// expectations: the skeleton and indents, escaping and the code page,
// number forms, colours, grid surfaces with faults, perimeter and skirt,
// solid models, legends, the extents and the hand-off to the viewer.
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/file_size_limit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "core/general_routines.h"

using namespace scene_test;

namespace {

// ---------------------------------------------------------------------------
// The document

TEST_F(Scene, AnEmptySceneIsTheSkeletonAndIsHandedOn)
{
    test_env::write_file(project + "/untitled.xml", "the previous scene");
    // The DOCTYPE names the viewer's DTD as it is spelt where it is installed.
    program_folder = test_env::make_folder("viewer");
    test_env::write_file(program_folder + "Vistrex3D2006.dtd", "");
    std::string file;
    {
        v3d_object scene;
        ASSERT_TRUE(scene.is_open()) << scene.error().text;
        EXPECT_EQ(scene.depth(), 2);
        // The previous scene stays until the new one is complete.
        EXPECT_EQ(test_env::read_file(project + "/untitled.xml"), "the previous scene");
        file = finished(scene);
    }
    EXPECT_EQ(file, project + "/untitled.xml");
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
        "<!DOCTYPE V3D SYSTEM \"" + program_folder + "Vistrex3D2006.dtd\">",
        "<V3D>",
        "   <TABLES>",
        "      <TABLE NAME=\"Lithology\" Type=\"LITHOLOGY\">",
        "      </TABLE>",
        "      <TABLE NAME=\"Stratigraphy\" Type=\"STRATIGRAPHY\">",
        "      </TABLE>",
        "      <TABLE NAME=\"Well-Construction\" Type=\"WELL-CONSTRUCTION\">",
        "      </TABLE>",
        "   </TABLES>",
        "   <LEGENDS>",
        "</LEGENDS>",
        "   <GROUP>",
        "   </GROUP>",
        "</V3D>",
    };
    EXPECT_EQ(raw_lines(file), expected);
    // The reviewed golden file, byte for byte, with the viewer's folder
    // in place of @VIEWER_FOLDER@.
    std::string golden = test_env::read_file(std::string(OV_SOURCE_DIR) + "/tests/striplogs/empty_scene.golden.xml");
    golden.replace(golden.find("@VIEWER_FOLDER@"), 15, program_folder);
    EXPECT_EQ(test_env::read_file(file), golden);
    expect_valid(file);
    // The backup is a copy: both files hold the document.
    EXPECT_EQ(test_env::read_file(project + "/vs3d_backup.xml"), test_env::read_file(file));
    EXPECT_EQ(viewer_calls, std::vector<std::string>{file});
    // No temporary file is left beside the scene.
    for (const auto& entry : fs::directory_iterator(project))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(Scene, GroupsNestLegendsLandInTheirSectionAndGroupsCloseWithTheirName)
{
    v3d_object scene;
    scene.begin_group("Outer");
    scene.begin_group("Inner--part");
    scene.write_oblate_object({1, 2, 3}, 255, 0.5, 0.25, "Ball");
    // Written while two groups are open: indented by that depth in LEGENDS.
    scene.write_legend("Porosity", 2, "", 0, 10, 1, 0, 0, false);
    scene.end_group("Inner--part");
    scene.end_group("Outer");
    const std::string file = finished(scene);
    const std::vector<std::string> lines = raw_lines(file);
    expect_block(lines, {"   <LEGENDS>", "            <LEGEND Enabled=\"y\">", "               <NAME>Porosity</NAME>"});
    expect_block(lines, {"            </LEGEND>", "</LEGENDS>", "   <GROUP>", "      <GROUP Name=\"Outer\" Enabled=\"y\">",
                         "         <GROUP Name=\"Inner--part\" Enabled=\"y\">",
                         "            <OBLATES Enabled=\"y\">", "               <NAME>Ball</NAME>"});
    // Two hyphens in a row cannot stand in a comment.
    expect_block(lines, {"            </OBLATES>", "         </GROUP><!-- Inner- -part -->", "      </GROUP><!-- Outer -->",
                         "   </GROUP>", "</V3D>"});
    const std::vector<std::string> elements = dump(file);
    expect_block(elements, {"  LEGENDS", "    LEGEND Enabled=\"y\"", "      NAME = Porosity"});
    expect_block(elements, {"  GROUP", "    GROUP Name=\"Outer\" Enabled=\"y\"", "      GROUP Name=\"Inner--part\" Enabled=\"y\"",
                            "        OBLATES Enabled=\"y\"", "          NAME = Ball"});
}

TEST_F(Scene, TextIsEscapedAndWrittenInTheDeclaredCodePage)
{
    struct text_case {
        std::string text;    // UTF-8 in memory (or Windows-1252 bytes)
        std::string bytes;   // as the document holds it
        std::string decoded; // as an XML reader gives it back (UTF-8)
    };
    const text_case cases[] = {
        {"Well A & B", "Well A &amp; B", "Well A & B"},
        {"<x> \"q\" 'a'", "&lt;x&gt; &quot;q&quot; &apos;a&apos;", "<x> \"q\" 'a'"},
        {"Bohrung M\xC3\xBC" "ller", "Bohrung M\xFCller", "Bohrung M\xC3\xBCller"},
        {"\xCE\xA9 5 \xE2\x82\xAC", "&#937; 5 &#8364;", "\xCE\xA9 5 \xE2\x82\xAC"},
        {"\x93Q\x94", "&#8220;Q&#8221;", "\xE2\x80\x9CQ\xE2\x80\x9D"},
        {"bell\x07", "bell ", "bell"},
    };
    v3d_object scene;
    for (const text_case& c : cases) {
        scene.write_text_element("CAPTION", c.text);
        scene.begin_group(c.text);
        scene.end_group(c.text);
    }
    const std::string file = finished(scene);
    const std::vector<std::string> lines = raw_lines(file);
    const std::vector<std::string> elements = dump(file);
    for (const text_case& c : cases) {
        EXPECT_TRUE(contains_line(lines, "      <CAPTION>" + c.bytes + "</CAPTION>")) << c.bytes;
        EXPECT_TRUE(contains_line(lines, "      <GROUP Name=\"" + c.bytes + "\" Enabled=\"y\">")) << c.bytes;
        EXPECT_TRUE(contains_line(elements, "    CAPTION = " + c.decoded)) << c.decoded;
        std::string attribute = c.decoded;
        if (attribute == "bell") attribute = "bell ";
        EXPECT_TRUE(contains_line(elements, "    GROUP Name=\"" + attribute + "\" Enabled=\"y\"")) << attribute;
    }
}

TEST_F(Scene, NumbersHaveAPointAndNoGroupingInEveryLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous_locale = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    set_locale_separators({",", "."});
    struct number_case {
        double value;
        const char* real6;
        const char* real1;
    };
    const number_case cases[] = {
        {1234.5, "1234.500000", "1234.5"},  {-0.25, "-0.250000", "-0.2"},
        {1234567.125, "1234567.125000", "1234567.1"}, {0, "0.000000", "0.0"},
        {1e-7, "0.000000", "0.0"},           {-1e27, "-1000000000000000013287555072.000000", "-1000000000000000013287555072.0"},
        // halves: exact ones to the even digit, others as their binary value lies
        {0.75, "0.750000", "0.8"},           {0.0000015, "0.000002", "0.0"},
        {-2.5, "-2.500000", "-2.5"},         {-98765.4321, "-98765.432100", "-98765.4"},
        // a negative that rounds to zero has no sign
        {-1e-7, "0.000000", "0.0"},          {-0.04, "-0.040000", "0.0"},
    };
    {
        v3d_object scene;
        for (const number_case& c : cases) {
            scene.write_real_element("VALUE", c.value);
            scene.write_transparency(c.value);
            scene.write_integer_element("COUNT", 1234567);
        }
        scene.write_vertex({1234.5, -0.25, 0});
        const std::string file = finished(scene);
        const std::vector<std::string> lines = raw_lines(file);
        for (const number_case& c : cases) {
            EXPECT_TRUE(contains_line(lines, std::string("      <VALUE>") + c.real6 + "</VALUE>")) << c.real6;
            EXPECT_TRUE(contains_line(lines, std::string("      <TRANSPARENCY>") + c.real1 + "</TRANSPARENCY>"))
                << c.real1;
        }
        EXPECT_TRUE(contains_line(lines, "      <COUNT>1234567</COUNT>"));
        EXPECT_TRUE(contains_line(lines, "      " + vertex(1234.5, -0.25, 0)));
        EXPECT_TRUE(contains_line(lines, "      <VERTEX_3D><X>1234.500000</X><Y>-0.250000</Y><Z>0.000000</Z></VERTEX_3D>"));
    }
    set_locale_separators({".", ","});
    std::setlocale(LC_NUMERIC, previous_locale.c_str());
}

TEST_F(Scene, AnElementHoldingAValueThatIsNotFiniteIsLeftOutAndNamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct bad_case {
        const char* what;
        std::function<void(v3d_object&)> write;
        const char* logged;
    };
    const std::vector<bad_case> cases = {
        {"a vertex of a triangle list",
         [&](v3d_object& s) {
             s.begin_triangle_list("Strip", 255);
             s.write_vertex({0, 0, 0});
             s.write_vertex({1, nan, 0});
             s.write_vertex({1, 1, 0});
             s.end_triangle_list("Strip");
         },
         "TRI_LIST \"Strip\" was left out of the scene: it holds a value that is not a number."},
        {"a cylinder's radius",
         [&](v3d_object& s) { s.write_single_cylinder("Tube", false, 0, {0, 0, 0}, {0, 0, 5}, inf); },
         "CYLINDERS \"Tube\" was left out of the scene: it holds a value that is not a number."},
        {"an end of a cylinder",
         [&](v3d_object& s) { s.write_single_cylinder("Tube", false, 0, {0, 0, -inf}, {0, 0, 5}, 1); },
         "CYLINDERS \"Tube\" was left out of the scene: it holds a value that is not a number."},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        test_env::status_capture status;
        v3d_object scene;
        scene.begin_group("Objects");
        c.write(scene);
        // The next element is written as usual.
        scene.begin_triangle_list("Kept", 255);
        scene.write_vertex({2, 2, 2});
        scene.end_triangle_list("Kept");
        scene.end_group("Objects");
        const std::string file = finished(scene);
        expect_valid(file);
        const std::string text = test_env::read_file(file);
        for (const char* word : {"NAN", "INF", "nan", "inf"}) EXPECT_EQ(text.find(word), std::string::npos) << word;
        EXPECT_EQ(text.find("Strip"), std::string::npos);
        EXPECT_EQ(text.find("Tube"), std::string::npos);
        EXPECT_NE(text.find(vertex(2, 2, 2)), std::string::npos);
        EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), c.logged), status.lines.end());
        // The extents hold only the kept vertex and the finite ones.
        EXPECT_TRUE(std::isfinite(scene.extents().min.z));
        EXPECT_TRUE(std::isfinite(scene.extents().max.z));
    }
}

TEST_F(Scene, ColoursAreWrittenAsTheirRedGreenAndBlue)
{
    struct colour_case {
        int32_t colour;
        const char* line;
    };
    const colour_case cases[] = {
        {255, "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>"},
        {8388608, "<COLOR Red=\"0\" Green=\"0\" Blue=\"128\"/>"},
        {0x00CCBBAA, "<COLOR Red=\"170\" Green=\"187\" Blue=\"204\"/>"},
        // System colours: the window background and the window text.
        {int32_t(0x80000005u), "<COLOR Red=\"255\" Green=\"255\" Blue=\"255\"/>"},
        {int32_t(0x80000008u), "<COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>"},
    };
    v3d_object scene;
    for (const colour_case& c : cases) scene.write_color(c.colour);
    scene.write_color(65280, "BG_COLOR");
    const std::string file = finished(scene);
    const std::vector<std::string> lines = raw_lines(file);
    for (const colour_case& c : cases) EXPECT_TRUE(contains_line(lines, std::string("      ") + c.line)) << c.line;
    EXPECT_TRUE(contains_line(lines, "      <BG_COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>"));
}

TEST_F(Scene, TextsLinesPolylinesAndOblatesAndTheExtentsTheyWiden)
{
    v3d_object scene;
    TFont3DRec font;
    font.name.set("Courier New");
    font.size = 14;
    font.colour = 8388608;
    scene.begin_text("Labels", font, true);
    scene.write_text_item("BH-1", {10, 20, 35}, {10, 20, 30});
    scene.end_text("Labels");
    scene.write_line("", 65280, 2, {0, 0, 0}, {5, -5, 1});
    scene.begin_polyline("Trace", make_line_type(16711680, 3, 0));
    scene.write_vertex({1, 1, 1});
    scene.write_vertex({2, 2, 2});
    scene.end_polyline("Trace");
    scene.write_oblate_object({50, 60, 70}, 255, 4, 2, "Ball");
    EXPECT_EQ(scene.extents().min.x, 0);
    EXPECT_EQ(scene.extents().min.y, -5);
    EXPECT_EQ(scene.extents().min.z, 0);
    EXPECT_EQ(scene.extents().max.x, 54);
    EXPECT_EQ(scene.extents().max.y, 64);
    EXPECT_EQ(scene.extents().max.z, 72);
    const std::string file = finished(scene);
    const std::vector<std::string> lines = raw_lines(file);
    // The polyline passes its attribute text with a blank before it.
    EXPECT_TRUE(contains_line(lines, "      <POLYLINE  Enabled=\"y\">"));
    expect_block(dump(file), {
        "    BMPTEXT Enabled=\"y\"",
        "      NAME = Labels",
        "      FONT",
        "        NAME = Courier New",
        "        SIZE = 14",
        "        COLOR Red=\"0\" Green=\"0\" Blue=\"128\"",
        "      TRANSPARENCY = 1.0",
        "      LEADER_LINES Enabled=\"y\"",
        "      TEXT_DATA",
        "        CAPTION = BH-1",
        "        VERTEX_3D",
        "          X = 10.000000",
        "          Y = 20.000000",
        "          Z = 35.000000",
        "        VERTEX_3D",
        "          X = 10.000000",
        "          Y = 20.000000",
        "          Z = 30.000000",
        "    LINES Enabled=\"y\"",
        "      NAME",
        "      COLOR Red=\"0\" Green=\"255\" Blue=\"0\"",
        "      LINE_WIDTH = 2",
        "      VERTEX_3D",
        "        X = 0.000000",
        "        Y = 0.000000",
        "        Z = 0.000000",
        "      VERTEX_3D",
        "        X = 5.000000",
        "        Y = -5.000000",
        "        Z = 1.000000",
        "    POLYLINE Enabled=\"y\"",
        "      NAME = Trace",
        "      COLOR Red=\"0\" Green=\"0\" Blue=\"255\"",
        "      LINE_WIDTH = 3",
        "      VERTEX_3D",
        "        X = 1.000000",
        "        Y = 1.000000",
        "        Z = 1.000000",
        "      VERTEX_3D",
        "        X = 2.000000",
        "        Y = 2.000000",
        "        Z = 2.000000",
        "    OBLATES Enabled=\"y\"",
        "      NAME = Ball",
        "      FILL_TYPE Fill_Type=\"ftSolid\"",
        "        POINT_SIZE = 1",
        "        LINE_WIDTH = 1",
        "      SPHERE",
        "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
        "        VERTEX_3D",
        "          X = 50.000000",
        "          Y = 60.000000",
        "          Z = 70.000000",
        "        RADIUS = 4.000000",
        "        RADIUS = 2.000000",
    });
}

TEST_F(Scene, CallersMayWriteWholeLinesBetweenElements)
{
    v3d_object scene;
    scene.begin_group("Mine");
    scene.write_raw_line(scene.indent() + "<INFO>own line</INFO>");
    scene.end_group("Mine");
    const std::string file = finished(scene);
    expect_block(raw_lines(file), {"      <GROUP Name=\"Mine\" Enabled=\"y\">", "         <INFO>own line</INFO>",
                                   "      </GROUP><!-- Mine -->"});
}

// ---------------------------------------------------------------------------
// Files that cannot be written and the hand-off

TEST_F(Scene, TheObjectTreeWaitsInATemporaryFileOfTheRunsOwn)
{
    // Files of the user's that bear the names scratch files once had.
    test_env::write_file(project + "/parasite.xml", "the user's own file");
    std::string group;
    {
        v3d_object scene;
        ASSERT_TRUE(scene.is_open()) << scene.error().text;
        group = scene.group_file();
        EXPECT_EQ(fs::path(group).parent_path().string() + "/", user_folder);
        EXPECT_TRUE(fs::exists(group));
        EXPECT_EQ(std::count(temp_files_made().begin(), temp_files_made().end(), group), 1);
        scene.begin_group("Kept");
        scene.end_group("Kept");
        const std::string file = finished(scene);
        expect_block(raw_lines(file), {"   <GROUP>", "      <GROUP Name=\"Kept\" Enabled=\"y\">"});
    }
    EXPECT_FALSE(fs::exists(group));
    EXPECT_EQ(test_env::read_file(project + "/parasite.xml"), "the user's own file");
}

TEST_F(Scene, TwoProcessesWritingScenesIntoOneFolderEachGetAWholeScene)
{
    // Two programs on one user folder write their scenes to two outputs of
    // one project folder at the same time: group by group in turn, then the
    // first finishes while the second is still open, then the second.
    batch_mode = true;
    int to_second[2], to_first[2];
    ASSERT_EQ(::pipe(to_second), 0);
    ASSERT_EQ(::pipe(to_first), 0);
    const auto write_scene = [&](bool second, const std::string& output, const std::string& name) {
        settings_store->write_string("GENERAL", "3D_OUTPUT", output);
        const int in = second ? to_second[0] : to_first[0];
        const int out = second ? to_first[1] : to_second[1];
        char token = 0;
        v3d_object scene;
        if (!scene.is_open()) return false;
        for (int i = 0; i < 200; ++i) {
            if (second && ::read(in, &token, 1) != 1) return false;
            scene.begin_group(name + std::to_string(i));
            scene.end_group(name + std::to_string(i));
            if (::write(out, "x", 1) != 1) return false;
            if (!second && ::read(in, &token, 1) != 1) return false;
        }
        if (second && ::read(in, &token, 1) != 1) return false;
        const bool written = !scene.finish();
        if (!second && ::write(out, "x", 1) != 1) return false;
        return written;
    };
    const std::string first = project + "/first.xml", second = project + "/second.xml";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(to_second[1]);
        ::close(to_first[0]);
        ::_exit(write_scene(true, second, "Second") ? 0 : 1);
    }
    // Each side holds only its own ends, so that one that stops ends the
    // other's wait.
    ::close(to_second[0]);
    ::close(to_first[1]);
    EXPECT_TRUE(write_scene(false, first, "First"));
    ::close(to_second[1]);
    ::close(to_first[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const auto& [file, name] : {std::pair{first, std::string("First")}, std::pair{second, std::string("Second")}}) {
        SCOPED_TRACE(file);
        expect_valid(file);
        const std::vector<std::string> lines = raw_lines(file);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find("<GROUP Name=\"" + name) != std::string::npos; }),
                  200);
        EXPECT_EQ(lines.back(), "</V3D>");
    }
    batch_mode = false;
}

TEST_F(Scene, AMissingProjectFolderOrGroupFileWritesNothing)
{
    // The user folder, where the group file goes, is gone.
    fs::remove_all(user_folder);
    test_env::write_file(project + "/untitled.xml", "the previous scene");
    {
        v3d_object scene;
        EXPECT_FALSE(scene.is_open());
        EXPECT_EQ(scene.error().code, io_error_code::cannot_write);
        EXPECT_NE(scene.error().text.find("File Name = " + user_folder + "V3DG"), std::string::npos)
            << scene.error().text;
        scene.begin_group("Lost");
        const io_error e = scene.finish();
        EXPECT_TRUE(e);
    }
    EXPECT_EQ(test_env::read_file(project + "/untitled.xml"), "the previous scene");
    EXPECT_FALSE(fs::exists(project + "/vs3d_backup.xml"));
    EXPECT_TRUE(viewer_calls.empty());
    for (const auto& entry : fs::directory_iterator(project))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    fs::remove_all(project);
    message_scope messages;
    {
        v3d_object scene;
        EXPECT_FALSE(scene.is_open());
        EXPECT_EQ(scene.error().text, "Error: Project directory (" + project + ") does not exist.");
    }
    // Freeing a writer that was never finished shows its failure.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Error: Project directory (" + project + ") does not exist.");
    EXPECT_TRUE(viewer_calls.empty());
}

TEST_F(Scene, AWriteThatFailsKeepsThePreviousSceneAndHandsNothingOn)
{
    test_env::write_file(project + "/untitled.xml", "the previous scene");
    // The temporaries of earlier runs in this process stay until it ends:
    // only this write's own are looked at.
    const std::size_t made_before = temp_files_made().size();
    io_error e;
    {
        v3d_object scene;
        ASSERT_TRUE(scene.is_open());
        // Files may grow no further than 4096 bytes while the objects go out.
        file_size_limit limit(4096);
        scene.begin_group("Many");
        for (int i = 0; i < 2000; ++i) scene.write_vertex({1, 2, 3});
        scene.end_group("Many");
        limit.lift();
        EXPECT_FALSE(scene.is_open());
        e = scene.finish();
    }
    EXPECT_EQ(e.code, io_error_code::cannot_write);
    EXPECT_NE(e.text.find(user_folder + "V3DG"), std::string::npos) << e.text;
    EXPECT_EQ(test_env::read_file(project + "/untitled.xml"), "the previous scene");
    EXPECT_FALSE(fs::exists(project + "/vs3d_backup.xml"));
    const std::vector<std::string>& made = temp_files_made();
    ASSERT_GT(made.size(), made_before);
    for (std::size_t k = made_before; k < made.size(); ++k) EXPECT_FALSE(fs::exists(made[k])) << made[k];
    EXPECT_TRUE(viewer_calls.empty());
    for (const auto& entry : fs::directory_iterator(project))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// A scene that cannot be put in place (its folder is missing, or a folder
// stands in its way) is an error naming the file; the backup, which
// follows the scene, keeps the previous scene, nothing is handed on and
// no temporary is left.
TEST_F(Scene, ASceneThatCannotBePutInPlaceLeavesTheBackupAsItWas)
{
    struct place_case {
        const char* name;
        std::string output;
        std::string expected;
    };
    const place_case cases[] = {
        {"missing folder", project + "/missing/scene.xml", "File Name = " + project + "/missing/scene.xml"},
        {"folder in the way", project + "/taken.xml", "Unable to replace the scene file \"" + project + "/taken.xml\""},
    };
    fs::create_directories(project + "/taken.xml/inside");
    batch_mode = true;
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_calls.clear();
        test_env::write_file(project + "/vs3d_backup.xml", "the previous scene");
        settings_store->write_string("GENERAL", "3D_OUTPUT", c.output);
        settings_store->write_bool("GENERAL", "3D_DISPLAY", true);
        io_error e;
        {
            v3d_object scene;
            scene.write_oblate_object({0, 0, 0}, 255, 1, 1, "Ball");
            e = scene.finish();
        }
        EXPECT_EQ(e.code, io_error_code::cannot_write);
        EXPECT_NE(e.text.find(c.expected), std::string::npos) << e.text;
        EXPECT_EQ(test_env::read_file(project + "/vs3d_backup.xml"), "the previous scene");
        EXPECT_TRUE(viewer_calls.empty());
        for (const auto& entry : fs::directory_iterator(project))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    EXPECT_TRUE(fs::is_directory(project + "/taken.xml/inside"));
    batch_mode = false;
}

TEST_F(Scene, TheViewerStartsInBatchModeOnlyWithThreeDDisplay)
{
    struct hand_off_case {
        bool batch;
        bool display;
        bool started;
    };
    const hand_off_case cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const hand_off_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << ", 3D_DISPLAY " << c.display);
        viewer_calls.clear();
        batch_mode = c.batch;
        const std::string output = project + "/batch scene.xml";
        settings_store->write_string("GENERAL", "3D_OUTPUT", output);
        settings_store->write_bool("GENERAL", "3D_DISPLAY", c.display);
        fs::remove(project + "/vs3d_backup.xml");
        std::string file;
        {
            v3d_object scene;
            scene.write_oblate_object({0, 0, 0}, 255, 1, 1, "Ball");
            file = finished(scene);
        }
        EXPECT_EQ(file, c.batch ? output : project + "/untitled.xml");
        EXPECT_EQ(test_env::read_file(project + "/vs3d_backup.xml"), test_env::read_file(file));
        EXPECT_EQ(viewer_calls.size(), c.started ? 1u : 0u);
        if (c.started && !viewer_calls.empty()) {
            EXPECT_EQ(viewer_calls[0], file);
        }
    }
}

TEST_F(Scene, AViewerThatIsNotInstalledIsLoggedAndTheSceneKept)
{
    scene_hooks().start_viewer = {};
    program_folder = test_env::make_folder("no viewer here");
    test_env::status_capture status;
    std::string file;
    {
        v3d_object scene;
        file = finished(scene);
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(contains_line(status.lines, "The 3D viewer " + program_folder + "Vistrex3D2006 is not installed; the scene is in " +
                                                file + "."));
}

TEST_F(Scene, FreeingTheCurrentWriterClearsTheCurrentWriter)
{
    {
        auto scene = std::make_unique<v3d_object>();
        g_scene_writer = scene.get();
    }
    EXPECT_EQ(g_scene_writer, nullptr);
}

// ---------------------------------------------------------------------------
// Grid surfaces

TEST_F(Scene, GridSurfacesAreFlatOrElevationGrids)
{
    struct surface_case {
        bool flat;
        const char* element;
        const char* name;
        double z_min, z_max; // the extents after the surface
    };
    const surface_case cases[] = {
        {true, "FLATGRID", "Flat Grid", -50, -50},
        {false, "ELEVGRID", "Elevation Grid", 10, 18},
    };
    write_grid("top.grd", false);
    for (const surface_case& c : cases) {
        SCOPED_TRACE(c.element);
        v3d_object scene;
        grid_surface_element s;
        s.name = "Top & Base";
        s.grid_file = "top.grd";  // in the project folder
        s.flat = c.flat;
        s.elevation = -50;
        s.fill_code = 1;
        s.scheme_code = 2;
        s.colour_table_file = "/tables/rainbow.clr";
        s.colour1 = 65280;
        s.minimum = 10;
        s.maximum = 18;
        EXPECT_FALSE(scene.write_grid_surface(s));
        EXPECT_EQ(scene.extents().min.x, 100);
        EXPECT_EQ(scene.extents().max.x, 120);
        EXPECT_EQ(scene.extents().min.y, 200);
        EXPECT_EQ(scene.extents().max.y, 240);
        EXPECT_EQ(scene.extents().min.z, c.z_min);
        EXPECT_EQ(scene.extents().max.z, c.z_max);
        const std::string file = finished(scene);
        std::vector<std::string> expected = {
            "    GROUP Name=\"Top & Base\" Enabled=\"y\"",
            std::string("      ") + c.element + " Enabled=\"y\"",
            std::string("        NAME = ") + c.name,
            "        GRID_NAME = top.grd",
            "        FILL_TYPE Fill_Type=\"ftWire\"",
            "          POINT_SIZE = 1",
            "          LINE_WIDTH = 1",
            "        COLOR_SCHEME Scheme=\"gcCold2Hot\"",
            "          FILENAME = /tables/rainbow.clr",
            "          COLOR Red=\"0\" Green=\"255\" Blue=\"0\"",
            "          COLOR Red=\"0\" Green=\"0\" Blue=\"128\"",
            "          COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
            "          MIN_MAX_INTERVAL",
            "            MINIMUM_VALUE = 10.000000",
            "            MAXIMUM_VALUE = 18.000000",
            "            INTERVAL = 5.000000",
            "        SMOOTH_FILL Enabled=\"y\"",
        };
        if (c.flat) expected.push_back("        ELEVATION = -50.000000");
        const std::vector<std::string> elements = dump(file);
        expect_block(elements, expected);
        // Nothing else is drawn with it.
        EXPECT_EQ(elements.back(), expected.back());
        EXPECT_TRUE(contains_line(raw_lines(file), "      </GROUP><!-- Top &amp; Base -->"));
    }
}

TEST_F(Scene, BooleanColoursDrawTheGridThroughTheirOwnTable)
{
    write_grid("flags.grd", false);
    v3d_object scene;
    grid_surface_element s;
    s.name = "Flags";
    s.grid_file = project + "/flags.grd";
    s.boolean_colours = true;
    s.false_colour = 255;
    s.true_colour = 16711680;
    s.scheme_code = 2;
    s.colour_table_file = "ignored.clr";
    EXPECT_FALSE(scene.write_grid_surface(s));
    const std::string file = finished(scene);
    EXPECT_EQ(test_env::read_file(project + "/BCOLORS.TAB"), "-0.5 0.5 255\r\n0.5 1.5 16711680\r\n");
    expect_block(dump(file), {"        COLOR_SCHEME Scheme=\"gcColorTable\"", "          FILENAME = BCOLORS.TAB"});
}

TEST_F(Scene, AGridThatCannotBeLoadedIsReportedAndTheDocumentStaysWhole)
{
    v3d_object scene;
    grid_surface_element s;
    s.name = "Missing";
    s.grid_file = "nowhere.grd";
    s.perimeter = true;
    const io_error e = scene.write_grid_surface(s);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find(project + "/nowhere.grd"), std::string::npos) << e.text;
    const std::string file = finished(scene);
    EXPECT_FALSE(contains_line(dump(file), "      NAME = Perimeter"));
}

TEST_F(Scene, FaultsAreLinesOnAFlatGridAndPanelsOnAnElevationGrid)
{
    settings_store->write_bool("GRIDMAP", "PLOT_3D_FAULTS", true);
    write_grid("faulted.grd", true);
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "elevation");
        const std::vector<std::string> lines = scene_with(surface("Faulted", "faulted.grd", flat, 5));
        if (flat) {
            expect_block(lines, {
                "         <GROUP Name=\"Fault Segments\" Enabled=\"y\">",
                "            <LINES Enabled=\"y\">",
                "               <NAME>Segment</NAME>",
                "               <COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>",
                "               <LINE_WIDTH>3</LINE_WIDTH>",
                "               " + vertex(100, 200, 5),
                "               " + vertex(120, 240, 5),
                "               " + vertex(105, 210, 5),
                "               " + vertex(115, 230, 5),
                "            </LINES>",
                "         </GROUP><!-- Fault Segments -->",
            });
        } else {
            // A vertical panel over the nodes' z range (10 to 18), as a
            // strip a, b, d, c.
            expect_block(lines, {
                "            <TRI_LIST Enabled=\"y\">",
                "               <NAME>Panel</NAME>",
                "               <COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>",
                "               <TRANSPARENCY>1.0</TRANSPARENCY>",
                "               " + vertex(100, 200, 10),
                "               " + vertex(100, 200, 18),
                "               " + vertex(120, 240, 10),
                "               " + vertex(120, 240, 18),
                "            </TRI_LIST>",
            });
            EXPECT_EQ(count_lines(lines, "               <NAME>Panel</NAME>"), 2u);
        }
    }
}

TEST_F(Scene, ThePerimeterTubesFollowAFlatGridsOutline)
{
    write_grid("outline.grd", false);
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "elevation");
        grid_surface_element s = surface("Outline", "outline.grd", flat, 7);
        s.perimeter = true;
        const std::vector<std::string> lines = scene_with(s);
        expect_block(lines, {"         <CYLINDERS Enabled=\"y\">", "            <NAME>Perimeter</NAME>",
                             "            <TRANSPARENCY>1.0</TRANSPARENCY>", "            <CAPPED Enabled=\"y\"/>"});
        if (!flat) {
            // An elevation grid's perimeter element stays empty.
            EXPECT_EQ(count_lines(lines, "            <CYLINDER>"), 0u);
            continue;
        }
        EXPECT_EQ(count_lines(lines, "            <CYLINDER>"), 4u);
        // Radius 0.5 % of the diagram size 1000.
        EXPECT_EQ(count_lines(lines, "               <RADIUS>5.000000</RADIUS>"), 4u);
        // Each tube is its colour, its two ends and its radius.
        const std::string blue = "               <COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/>";
        expect_block(lines, {blue, "               " + vertex(100, 200, 7), "               " + vertex(100, 240, 7)});
        expect_block(lines, {blue, "               " + vertex(100, 240, 7), "               " + vertex(120, 240, 7),
                             "               <RADIUS>5.000000</RADIUS>"});
        expect_block(lines, {blue, "               " + vertex(120, 240, 7), "               " + vertex(120, 200, 7)});
        expect_block(lines, {blue, "               " + vertex(120, 200, 7), "               " + vertex(100, 200, 7),
                             "               <RADIUS>5.000000</RADIUS>", "            </CYLINDER>",
                             "         </CYLINDERS>"});
    }
}

TEST_F(Scene, TheSkirtHangsFromTheEdgesToTheBase)
{
    write_grid("skirt.grd", false);
    const auto skirt_of = [&](bool flat) {
        grid_surface_element s = surface("Block", "skirt.grd", flat, 30);
        s.skirt = true;
        return scene_with(s);
    };

    // With every flag off the skirt is an empty group.
    expect_block(skirt_of(false), {"         <GROUP Name=\"Skirt\" Enabled=\"y\">", "         </GROUP><!-- Skirt -->"});

    // The base at the grid's z minimum, no bevel: the western curtain of the
    // 3 x 3 grid is two quads under the first column's nodes.
    settings_store->write_bool("GRIDMAP", "SKIRT_AUTOBASE", true);
    settings_store->write_bool("GRIDMAP", "SKIRT_FILL_BACKGROUND", true);
    std::vector<std::string> lines = skirt_of(false);
    expect_block(lines, {"               <GROUP Name=\"Western Panels\" Enabled=\"y\">",
                         "                  <TRI_LIST Enabled=\"y\">", "                     <NAME>Panel</NAME>",
                         "                     <COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>",
                         "                     <TRANSPARENCY>1.0</TRANSPARENCY>",
                         "                     " + vertex(100, 200, 10), "                     " + vertex(100, 220, 10),
                         "                     " + vertex(100, 200, 10), "                     " + vertex(100, 220, 11),
                         "                  </TRI_LIST>", "                  <TRI_LIST Enabled=\"y\">",
                         "                     <NAME>Panel</NAME>", "                     <COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>",
                         "                     <TRANSPARENCY>1.0</TRANSPARENCY>",
                         "                     " + vertex(100, 220, 10), "                     " + vertex(100, 240, 10),
                         "                     " + vertex(100, 220, 11), "                     " + vertex(100, 240, 12),
                         "                  </TRI_LIST>", "               </GROUP><!-- Western Panels -->"});
    // A base plate only comes with the curtains.
    EXPECT_FALSE(contains_line(lines, "               <GROUP Name=\"Base Panel\" Enabled=\"y\">"));
    settings_store->write_bool("GRIDMAP", "SKIRT_FILL_BASE", true);
    settings_store->write_bool("GRIDMAP", "SKIRT_FILL_BACKGROUND", false);
    lines = skirt_of(false);
    EXPECT_FALSE(contains_line(lines, "               <GROUP Name=\"Base Panel\" Enabled=\"y\">"));
    EXPECT_FALSE(contains_line(lines, "            <GROUP Name=\"Colored Panels\" Enabled=\"y\">"));

    // A bevel of 5 % of the diagram size 1000: the base rectangle lies 50
    // outside the outline; a flat surface's frame hangs from its elevation.
    settings_store->write_bool("GRIDMAP", "SKIRT_AUTOBASE", false);
    settings_store->write_string("GRIDMAP", "SKIRT_BASE_ELEVATION", "-100");
    settings_store->write_bool("GRIDMAP", "SKIRT_BEVEL", true);
    settings_store->write_string("GRIDMAP", "SKIRT_BEVEL_OFFSET", "5");
    settings_store->write_bool("GRIDMAP", "SKIRT_FRAME", true);
    settings_store->write_bool("GRIDMAP", "SKIRT_FRAME_BASE", true);
    settings_store->write_bool("GRIDMAP", "SKIRT_FRAME_CORNERS", true);
    settings_store->write_string("GRIDMAP", "SKIRT_FRAME_RADIUS", "0.2");
    lines = skirt_of(true);
    const std::string sw = vertex(50, 150, -100), nw = vertex(50, 290, -100);
    const std::string ne = vertex(170, 290, -100), se = vertex(170, 150, -100);
    expect_block(lines, {"                  <NAME>Base</NAME>", "                  <TRANSPARENCY>1.0</TRANSPARENCY>",
                         "                  <CAPPED Enabled=\"y\"/>", "                  <CYLINDER>",
                         "                     <COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>", "                     " + sw,
                         "                     " + nw, "                     <RADIUS>2.000000</RADIUS>"});
    const std::vector<std::string> base_tubes(std::find(lines.begin(), lines.end(), "                  <NAME>Base</NAME>"),
                                              lines.end());
    for (const auto& [from, to] : {std::pair{nw, ne}, std::pair{ne, se}, std::pair{se, sw}})
        expect_block(base_tubes, {"                     <COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>",
                                  "                     " + from, "                     " + to});
    expect_block(lines, {"                  <NAME>Corners</NAME>"});
    expect_block(lines, {"                     " + sw, "                     " + vertex(100, 200, 30)});
    expect_block(lines, {"                     " + ne, "                     " + vertex(120, 240, 30)});
}

TEST_F(Scene, DividersStandAtTheEdgeNodes)
{
    write_grid("dividers.grd", false);
    settings_store->write_bool("GRIDMAP", "SKIRT_DIVIDERS", true);
    settings_store->write_string("GRIDMAP", "SKIRT_BASE_ELEVATION", "0");
    grid_surface_element s = surface("Block", "dividers.grd", false, 0);
    s.skirt = true;
    const std::vector<std::string> lines = scene_with(s);
    // West 2, north 3, east 2, south 2: the corner (0, 0) twice.
    EXPECT_EQ(count_lines(lines, "               <CYLINDER>"), 9u);
    EXPECT_EQ(count_lines(lines, "                  " + vertex(100, 200, 10)), 2u);
    expect_block(lines, {"                  " + vertex(120, 240, 18), "                  " + vertex(120, 240, 0)});
}

// ---------------------------------------------------------------------------
// Solid models

TEST_F(Scene, SolidModelsAreIsosurfacesOrVoxelAndPointModels)
{
    solid_model_object model;
    model.x_min = 0, model.x_max = 40, model.x_spacing = 10, model.nx = 5;
    model.y_min = 100, model.y_max = 120, model.y_spacing = 5, model.ny = 5;
    model.z_min = -30, model.z_max = 0, model.z_spacing = 10, model.nz = 4;
    ASSERT_FALSE(model.initialize(1.5f));
    ASSERT_FALSE(model.save_to_file(project + "/porosity.mod"));

    struct model_case {
        bool isosurface;
        int model_type;
        bool filter;
        double minimum, maximum;
        std::vector<std::string> expected;
    };
    const model_case cases[] = {
        {true, 1, false, 0.3, 0.1,
         {"    ISOSURFACE Enabled=\"y\"", "      NAME = Porosity", "      MODEL_NAME = porosity.mod",
          "      DRAW_TYPE Draw_Type=\"dsSolid\"", "        LINE_WIDTH = 1", "      COLOR_SCHEME Scheme=\"gcHot2Cold\"",
          "        FILENAME", "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"", "        COLOR Red=\"0\" Green=\"0\" Blue=\"128\"",
          "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"", "        MIN_MAX_INTERVAL", "          MINIMUM_VALUE = 0.300000",
          "          MAXIMUM_VALUE = 0.100000", "          INTERVAL = 5.000000", "      SMOOTH_FILL Enabled=\"y\"",
          // The surface lies at the lower of the two range values.
          "      ISOLEVEL = 0.100000", "      NULL_VALUE = -1000000000000000013287555072.000000",
          "      CAP_SCHEME Style=\"csContoured\" = 0.05", "      TRANSPARENCY = 1.0"}},
        {true, 1, false, 0.1, 0.3, {"      ISOLEVEL = 0.100000"}},
        {false, 1, true, 0.1, 0.3,
         {"    MODEL3D Enabled=\"y\"", "      NAME = Porosity", "      MODEL_NAME = porosity.mod",
          "      MODEL_TYPE Model_Type=\"mtVoxels\"", "        POINT_SIZE = 1", "        LINE_WIDTH = 1",
          "      COLOR_SCHEME Scheme=\"gcHot2Cold\""}},
        {false, 2, false, 0.1, 0.3,
         {"      MODEL_TYPE Model_Type=\"mtPoints\"", "        POINT_SIZE = 1", "        LINE_WIDTH = 1"}},
        {false, 2, true, 0.1, 0.3,
         {"      SMOOTH_FILL Enabled=\"y\"", "      FILTER Enabled=\"y\"", "        MINIMUM_VALUE = 0.150000",
          "        MAXIMUM_VALUE = 0.250000", "      TRANSPARENCY = 1.0"}},
        {false, 1, false, 0.1, 0.3, {"      FILTER Enabled=\"n\""}},
    };
    for (const model_case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isosurface ? "isosurface" : "model") << " type " << c.model_type
                                        << " filter " << c.filter << " range " << c.minimum << " " << c.maximum);
        v3d_object scene;
        solid_model_element m;
        m.model_file = "porosity.mod";
        m.name = "Porosity";
        m.isosurface = c.isosurface;
        m.model_type = c.model_type;
        m.scheme_code = 3;
        m.minimum = c.minimum;
        m.maximum = c.maximum;
        m.filter = c.filter;
        m.filter_minimum = 0.15;
        m.filter_maximum = 0.25;
        scene.write_oblate_object({20, 110, 50}, 255, 1, 1, "Marker");
        EXPECT_FALSE(scene.write_solid_model(m));
        // One node spacing beyond the model on every axis; the marker above
        // it keeps the top.
        EXPECT_EQ(scene.extents().min.x, -10);
        EXPECT_EQ(scene.extents().max.x, 50);
        EXPECT_EQ(scene.extents().min.y, 95);
        EXPECT_EQ(scene.extents().max.y, 125);
        EXPECT_EQ(scene.extents().min.z, -40);
        EXPECT_EQ(scene.extents().max.z, 51);
        const std::string file = finished(scene);
        expect_block(dump(file), c.expected);
    }
}

TEST_F(Scene, LinkedFilesAreNamedRelativeToTheSceneOrByTheirFullPathAndAMissingModelIsReported)
{
    v3d_object scene;
    solid_model_element m;
    m.model_file = project + "/models/absent.mod";
    m.name = "Absent";
    const io_error e = scene.write_solid_model(m);
    EXPECT_TRUE(e);
    EXPECT_NE(e.text.find("absent.mod"), std::string::npos) << e.text;
    // Outside the scene's folder: the full path.
    m.model_file = "/elsewhere/far.mod";
    EXPECT_TRUE(scene.write_solid_model(m));
    bitmap_element picture;
    picture.name = "Photo";
    picture.picture_file = project + "/../pictures/photo.png";
    scene.write_bitmap(picture);
    const std::string file = finished(scene);
    const std::vector<std::string> elements = dump(file);
    EXPECT_TRUE(contains_line(elements, "      MODEL_NAME = models/absent.mod"));
    EXPECT_TRUE(contains_line(elements, "      MODEL_NAME = /elsewhere/far.mod"));
    EXPECT_TRUE(contains_line(elements, "      BITMAP_NAME = " + fs::path(project).parent_path().string() +
                                            "/pictures/photo.png"));
}

// ---------------------------------------------------------------------------
// Legends

TEST_F(Scene, ModelLegendsArePlacedByTheirDataKind)
{
    struct legend_case {
        int data_kind;
        const char* location;
        const char* vertical;
        const char* horizontal;
    };
    const legend_case cases[] = {
        {31, "Left", "-2.000000", "3.500000"},
        {33, "Left", "-2.000000", "3.500000"},
        {34, "Right", "8.000000", "7.000000"},
        {32, "", "0.000000", "0.000000"},
    };
    for (const legend_case& c : cases) {
        SCOPED_TRACE(c.data_kind);
        v3d_object scene;
        scene.write_model_legend("Grade", 2, "", 0, 100, c.data_kind);
        const std::string file = finished(scene);
        expect_block(dump(file), {
            "    LEGEND Enabled=\"y\"",
            "      NAME = Grade",
            "      COLOR_SCHEME Scheme=\"gcCold2Hot\"",
            "        FILENAME",
            "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
            "        COLOR Red=\"0\" Green=\"0\" Blue=\"128\"",
            "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
            "        MIN_MAX_INTERVAL",
            "          MINIMUM_VALUE = 0.000000",
            "          MAXIMUM_VALUE = 100.000000",
            "          INTERVAL = 5.000000",
            "      DECIMALS = 2",
            "      FONT",
            "        NAME = Arial",
            "        SIZE = 12",
            "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"",
            std::string("      LOCATION LocType=\"") + c.location + "\"",
            std::string("      VERTICAL_OFFSET = ") + c.vertical,
            std::string("      HORIZONTAL_OFFSET = ") + c.horizontal,
            "      SCALER = 1.000000",
            "      FRAME Enabled=\"n\"",
            "  GROUP",
        });
    }
}

TEST_F(Scene, LegendDecimalsAndIntervalsMayComeFromTheRange)
{
    settings_store->write_bool("LEGEND_3D", "AUTO_DECIMALS", true);
    settings_store->write_bool("LEGEND_3D", "AUTOMATIC_INTERVALS", true);
    double fine = 0, coarse = 0;
    choose_axis_intervals(10, fine, coarse, 0, 100);
    v3d_object scene;
    scene.write_model_legend("Grade", 2, "", 0, 100, 31);
    const std::vector<std::string> elements = dump(finished(scene));
    EXPECT_TRUE(contains_line(elements, "      DECIMALS = " + std::to_string(decimals_for_range(0, 100))));
    std::ostringstream interval;
    interval.setf(std::ios::fixed);
    interval.precision(6);
    interval << std::min(fine, coarse);
    EXPECT_TRUE(contains_line(elements, "          INTERVAL = " + interval.str()));
}

TEST_F(Scene, LithologyAndStratigraphySchemesWritePatternLegends)
{
    v3d_object scene;
    scene.begin_group("Model");
    scene.write_model_legend("Lithology model", 4, "", 0, 10, 33);
    // The stratigraphy legend is not included.
    scene.write_model_legend("Strat model", 5, "", 0, 10, 33);
    scene.end_group("Model");
    const std::string file = finished(scene);
    const std::vector<std::string> elements = dump(file);
    expect_block(elements, {
        "  LEGENDS",
        "    PATLEGEND Enabled=\"y\" Type=\"LITHOLOGY\"",
        "      NAME = Lithology",
        "      FONT",
        "        NAME = Arial",
        "        SIZE = 12",
        "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"",
        "      LOCATION LocType=\"Right\"",
        "      VERTICAL_OFFSET = 1.250000",
        "      HORIZONTAL_OFFSET = 4.000000",
        "      SCALER = 1.500000",
        "      FRAME Enabled=\"n\"",
        "  GROUP",
    });
    EXPECT_FALSE(contains_line(elements, "      NAME = Strat model"));
    EXPECT_FALSE(contains_line(elements, "      NAME = Stratigraphy"));
}

} // namespace
