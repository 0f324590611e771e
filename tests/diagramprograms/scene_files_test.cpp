// APPEND_3D and CAGE: hand-written scenes joined and validated by
// xmllint against the viewer's DTD, their legends and groups in order;
// inputs that are no scene, not well formed, or hostile; the viewer hand-
// off; and CAGE's calls on the scene writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/scene_files.h"
#include "tests/striplogs/scene_validation.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace scene_files_test {

// The head takes up exactly three lines, which fixes the line numbers in the parser messages
// expected below.
const char* const head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                         "<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n<V3D>\n";

// A scene as the writer lays it out, with the given tables, LEGENDS
// element (or none) and groups.
std::string scene(const std::string& tables, const std::string& legends, const std::string& groups)
{
    return std::string(head) + "   <TABLES>\n" + tables + "   </TABLES>\n" + legends + groups + "</V3D>\n";
}

std::string legend(const std::string& name) { return "      <LEGEND Enabled=\"y\"><NAME>" + name + "</NAME></LEGEND>\n"; }
// The outer group has no Name, so the listing below passes over it and reports only the inner one.
std::string group(const std::string& name)
{
    return "   <GROUP>\n      <GROUP Name=\"" + name + "\" Enabled=\"y\">\n      </GROUP>\n   </GROUP>\n";
}
std::string scene_files_table(const std::string& name) { return "      <TABLE NAME=\"" + name + "\" Type=\"X\">\n      </TABLE>\n"; }

// Reads the result with a second XML parser, independent of the code under test, and returns
// tables, then legends, then groups, each kind in document order. Trailing newlines are stripped
// so that the text can be compared directly.
std::string python_listing(const std::string& file)
{
    // Legend names and group names in document order, as Python reads them.
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "print(' '.join(['T:' + t.get('NAME') for t in r.iter('TABLE')] +"
        " ['L:' + l.findtext('NAME') for l in r.iter('LEGEND')] +"
        " ['G:' + g.get('Name') for g in r.iter('GROUP') if g.get('Name')]))\n";
    const std::string script_file = test_env::make_folder("py") + "list.py";
    test_env::write_file(script_file, script);
    int status = 0;
    // Errors are sent into the same output so that a Python traceback appears in the failure
    // message.
    std::string out = test_env::command_output("/usr/bin/python3 '" + script_file + "' '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void expect_valid(const std::string& file) { expect_valid_scene(file); }

// Gives each test a folder for the two inputs and the result, an empty settings store in place of
// the shared one, and a viewer hook that only notes the file it was given.
struct AppendScenes : ::testing::Test {
    std::string folder;
    std::vector<std::string> viewer_calls;
    std::unique_ptr<ini_store> saved;
    collecting_run_context context;
    io_error failure;

    void SetUp() override
    {
        test_env::fresh_user_folder();
        // The shared store is set aside here and has to be moved back in TearDown, or later tests
        // would run on this fixture's settings.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        folder = test_env::make_folder("scenes");
        settings_store->write_string("APPEND_3D", "INPUT_FILE_1", folder + "a.xml");
        settings_store->write_string("APPEND_3D", "INPUT_FILE_2", folder + "b.xml");
        settings_store->write_string("APPEND_3D", "OUTPUT_FILE", folder + "joined.xml");
        settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
        scene_file_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
        batch_mode = false;
    }
    void TearDown() override
    {
        batch_mode = false;
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // APPEND_3D with its options read as it starts.
    io_error append() { return scene_files::append_3d(scene_files::read_append_3d_options(), context); }
    // Writes both inputs and runs the command. The path comes back even if the command failed, so
    // callers must look at failure or at the file itself.
    std::string join(const std::string& a, const std::string& b)
    {
        test_env::write_file(folder + "a.xml", a);
        test_env::write_file(folder + "b.xml", b);
        failure = append();
        return folder + "joined.xml";
    }
};

TEST_F(AppendScenes, LegendsAndGroupsOfBothFilesJoinFirstFileFirst)
{
    struct join_case {
        const char* what;
        std::string a, b;
        const char* listing;
    };
    // The listings never contain T:B: the tables of the first file are kept and those of the
    // second are dropped, while legends and groups are taken from both.
    const join_case cases[] = {
        {"both with legends", scene(scene_files_table("A"), "   <LEGENDS>\n" + legend("a1") + legend("a2") + "</LEGENDS>\n", group("ga")),
         scene(scene_files_table("B"), "   <LEGENDS>\n" + legend("b1") + "</LEGENDS>\n", group("gb")),
         "T:A L:a1 L:a2 L:b1 G:ga G:gb"},
        {"an empty first LEGENDS", scene(scene_files_table("A"), "   <LEGENDS/>\n", group("ga")),
         scene(scene_files_table("B"), "   <LEGENDS>\n" + legend("b1") + "</LEGENDS>\n", group("gb")), "T:A L:b1 G:ga G:gb"},
        {"an empty second LEGENDS", scene(scene_files_table("A"), "   <LEGENDS>\n" + legend("a1") + "</LEGENDS>\n", group("ga")),
         scene(scene_files_table("B"), "   <LEGENDS/>\n", group("gb")), "T:A L:a1 G:ga G:gb"},
        // A file without LEGENDS keeps its groups, whichever it is.
        {"no second LEGENDS", scene(scene_files_table("A"), "   <LEGENDS>\n" + legend("a1") + "</LEGENDS>\n", group("ga")),
         scene(scene_files_table("B"), "", group("gb")), "T:A L:a1 G:ga G:gb"},
        {"no first LEGENDS", scene(scene_files_table("A"), "", group("ga")),
         scene(scene_files_table("B"), "   <LEGENDS>\n" + legend("b1") + "</LEGENDS>\n", group("gb")), "T:A L:b1 G:ga G:gb"},
        {"neither has LEGENDS", scene("", "", group("ga")), scene("", "", group("gb")), "G:ga G:gb"},
    };
    for (const join_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a result left by the previous case would satisfy the check that the file
        // exists.
        fs::remove(folder + "joined.xml");
        const std::string file = join(c.a, c.b);
        ASSERT_TRUE(fs::exists(file));
        expect_valid(file);
        EXPECT_EQ(python_listing(file), c.listing);
        const std::string text = test_env::read_file(file);
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << text;
        EXPECT_NE(text.find("<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">"), std::string::npos) << text;
    }
    // Outside batch mode the viewer starts on every result.
    EXPECT_EQ(viewer_calls, std::vector<std::string>(std::size(cases), folder + "joined.xml"));
}

TEST_F(AppendScenes, TextOutsideLatin1SurvivesAsCharacterReferences)
{
    const std::string a = scene("", "   <LEGENDS>\n" + legend("&#937; &amp; &lt;") + "</LEGENDS>\n", "");
    // FC is the single ISO-8859-1 byte for u with diaeresis. Python prints UTF-8, so it is
    // expected back as C3 BC, and the Omega of the first file, number 937, as CE A9.
    const std::string b = scene("", "   <LEGENDS>\n" + legend("M\xFC" "ller") + "</LEGENDS>\n", "");
    const std::string file = join(a, b);
    expect_valid(file);
    EXPECT_EQ(python_listing(file), "L:\xCE\xA9 & < L:M\xC3\xBCller");
}

TEST_F(AppendScenes, InBatchModeTheViewerStartsOnlyWithThreeDDisplay)
{
    batch_mode = true;
    const std::string a = scene("", "   <LEGENDS/>\n", group("ga"));
    join(a, a);
    EXPECT_TRUE(fs::exists(folder + "joined.xml"));
    // Batch mode holds back only the viewer: the joined file has been written all the same.
    EXPECT_TRUE(viewer_calls.empty());
    settings_store->write_bool("GENERAL", "3D_DISPLAY", true);
    join(a, a);
    // A single entry is expected, from the second call, because the options are read afresh for
    // each run.
    EXPECT_EQ(viewer_calls, std::vector<std::string>{folder + "joined.xml"});
}

TEST_F(AppendScenes, InputsThatAreNoSceneEndTheCommandWithTheirNameAndWriteNothing)
{
    const std::string good = scene("", "   <LEGENDS/>\n", group("g"));
    struct bad_case {
        const char* what;
        std::string a, b;
        std::string message_part;  // besides the offending file's name
        bool names_second;
    };
    const bad_case cases[] = {
        {"another root", "<?xml version=\"1.0\"?>\n<PLOT/>\n", good, "its root element is <PLOT>, not <V3D>", false},
        {"not well formed", good, std::string(head) + "   <GROUP>\n</V3D>\n", "(line 5)", true},
        {"empty", "", good, "is not well formed", false},
        // An element name that ISO-8859-1 cannot hold.
        {"a name outside ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-3\"?>\n<V3D>\n   <LE\xFFGENDS/>\n</V3D>\n", good,
         "cannot be written in ISO-8859-1", false},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier result is put in place so that the last check can show it untouched: a
        // failing run must not open or empty the output file.
        test_env::write_file(folder + "joined.xml", "the previous result");
        join(c.a, c.b);
        ASSERT_TRUE(failure.failed());
        const std::string text = failure.text;
        EXPECT_NE(text.find(folder + (c.names_second ? "b.xml" : "a.xml")), std::string::npos) << text;
        EXPECT_NE(text.find(c.message_part), std::string::npos) << text;
        EXPECT_EQ(test_env::read_file(folder + "joined.xml"), "the previous result");
    }
    // A missing input names itself.
    fs::remove(folder + "b.xml");
    // a.xml still holds the unwritable name of the last case, yet the message has to name b.xml,
    // so the missing input must be noticed before anything is converted for output.
    failure = append();
    EXPECT_NE(failure.text.find(folder + "b.xml"), std::string::npos) << failure.text;
    EXPECT_TRUE(viewer_calls.empty());
    // The engine shows nothing itself: the command shows the failure.
    EXPECT_TRUE(context.texts(report_severity::error).empty());
}

TEST_F(AppendScenes, EntitiesAreNeitherExpandedNorFetched)
{
    const std::string secret = folder + "secret.txt";
    test_env::write_file(secret, "SECRET-CONTENT");
    // An external entity naming a local file, and an internal one.
    const std::string hostile = "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D [\n<!ENTITY leak SYSTEM \"file://" + secret +
                                "\">\n<!ENTITY word \"expanded\">\n]>\n<V3D>\n   <LEGENDS>\n" +
                                legend("&leak;&word;") + "</LEGENDS>\n</V3D>\n";
    // The file with the entity declarations goes second, so its legend has to move into a document
    // whose DOCTYPE lacks them.
    const std::string file = join(scene("", "   <LEGENDS/>\n", ""), hostile);
    const std::string text = test_env::read_file(file);
    EXPECT_EQ(text.find("SECRET-CONTENT"), std::string::npos) << text;
    // Neither the file's content nor the internal entity's text may turn up, so the references are
    // dropped rather than replaced.
    EXPECT_EQ(text.find("expanded"), std::string::npos) << text;
    // The joined document declares no entity, so it holds no reference.
    expect_valid(file);
}

// CAGE on a recording scene writer.
struct recording_scene final : scene_output {
    // A reference, because the destructor records its own entry: the list has to outlive the scene
    // for the test to see it.
    std::vector<std::string>& calls;
    explicit recording_scene(std::vector<std::string>& c) : calls(c) {}
    ~recording_scene() override { calls.push_back("freed"); }
    void begin_group(const std::string& name) override { calls.push_back("begin " + name); }
    void end_group(const std::string& name) override { calls.push_back("end " + name); }
    void plot_prismgram(datasheet_grid&, const prismgram_options&) override {}
    void plot_urchingram(datasheet_grid&, const urchingram_options&) override {}
    void write_stratigraphy_legend() override { calls.push_back("strat legend"); }
    void set_cage_dimension_method(int method) override { calls.push_back("method " + std::to_string(method)); }
    void plot_perimeter_cage() override { calls.push_back("cage"); }
    void set_plot_cage(bool plot) override { calls.push_back(plot ? "plot cage on" : "plot cage off"); }
};

TEST(Cage, DrawsOneCageOverItsOwnBoxAndFreesTheScene)
{
    std::vector<std::string> calls;
    // The routine makes the scene that cage() asks for. The lambda holds a reference to the local
    // list, so it must be unregistered before the test returns.
    register_routine(routine::v3d_object::create,
                     [&calls]() -> std::unique_ptr<scene_output> { return std::make_unique<recording_scene>(calls); });
    scene_files::cage();
    // The order matters: the dimension method has to be set before the cage that uses it is drawn,
    // and the plot cage switch goes off after that but before the scene is freed, which leaves a
    // single cage.
    EXPECT_EQ(calls, (std::vector<std::string>{"method 2", "cage", "plot cage off", "freed"}));
    unregister_routine(routine::v3d_object::create.name);
}

} // namespace scene_files_test
