// STRAT_EFENCE and its list files: the texts of GridList.tmp and
// PanelList.tmp and the readers' refusals naming file and line, the grid
// fence shapefile's records unit by unit, its rings (five vertices on a
// segment shorter than a step, split at missing nodes), an empty fence,
// the REMINDERS box and grids that vanished before the writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/shape_fence_options.h"
#include "diagramprograms/shape_fences.h"
#include "diagramprograms/strat_model.h"
#include "platform/safe_file_write.h"
#include "tests/diagramprograms/shapefile_test_support.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Writer and reader are checked against each other here: the text panel_list_text returns goes
// straight into parse_panel_list, so a change to the format on one side alone fails.
TEST(FenceLists, TextsCarryTheNamesColoursPathsAndLongReals)
{
    // Panel names use fixed notation with three decimals whatever the magnitude: 550.5 becomes
    // 550.500, and 1e6 is written in full without an exponent or grouping.
    EXPECT_EQ(panel_list_name(1200, 550, 1800, 550.5), "1200.000,550.000 to 1800.000,550.500");
    EXPECT_EQ(panel_list_name(-0.25, 3, 1e6, 0), "-0.250,3.000 to 1000000.000,0.000");
    const std::string panels = panel_list_text({{"a to b", 1200, -550, 0, 1.5}});
    // Each real has a line of its own with 15 significant digits and a four-digit exponent. A
    // blank stands where a minus sign would go, so 1200 starts with a space and -550 does not.
    EXPECT_EQ(panels, "a to b\r\n 1.20000000000000E+0003\r\n-5.50000000000000E+0002\r\n"
                      " 0.00000000000000E+0000\r\n 1.50000000000000E+0000\r\n");
    // A grid record is seven lines: name, colour as a decimal integer, top path, base path and
    // three empty ones.
    EXPECT_EQ(grid_list_text({{"Sand", 65280, "/p/sand_top.grd", "/p/sand_base.grd"}}),
              "Sand\r\n65280\r\n/p/sand_top.grd\r\n/p/sand_base.grd\r\n\r\n\r\n\r\n");

    std::vector<panel_list_entry> p;
    // An io_error converts to true when it holds a failure, so ASSERT_FALSE means the call
    // succeeded. The other tests rely on the same reading.
    ASSERT_FALSE(parse_panel_list(panels, "PanelList.tmp", p));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].name, "a to b");
    EXPECT_EQ(p[0].x1, 1200);
    EXPECT_EQ(p[0].y1, -550);
    EXPECT_EQ(p[0].y2, 1.5);
    std::vector<grid_list_entry> g;
    // LF line ends and a last record without its three empty lines.
    ASSERT_FALSE(parse_grid_list("Sand\n255\n/t.grd\n/b.grd\n\n\n\nClay\n-1\n/t2.grd\n/b2.grd\n", "GridList.tmp", g));
    // Two entries show that the three empty lines are taken as part of the first record and not as
    // the start of another. A negative colour is read as it stands.
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].colour, -1);
    EXPECT_EQ(g[1].base_path, "/b2.grd");
}

TEST(FenceLists, BadListsAreRefusedNamingFileAndLine)
{
    // One character over the limit is the smallest line that must be refused; the expected message
    // below also fixes the limit at 4096.
    const std::string long_line(fence_list_line_limit + 1, 'x');
    struct bad_case {
        bool grid;
        std::string text;
        std::string message;
    };
    const std::vector<bad_case> cases = {
        {true, "Sand\r\n255\r\n/t.grd\r\n", "L, line 3: the grid record is cut short."},
        {true, "Sand\r\nred\r\n/t.grd\r\n/b.grd\r\n", "L, line 2: \"red\" is no number."},
        {true, "Sand\r\n1.5\r\n/t.grd\r\n/b.grd\r\n", "L, line 2: \"1.5\" is no number."},
        {true, "Sand\r\n255\r\n" + long_line + "\r\n/b.grd\r\n", "L, line 3: the line is longer than 4096 characters."},
        {false, "P\r\n1\r\n2\r\n3\r\n", "L, line 4: the panel record is cut short."},
        {false, "P\r\n1\r\n2\r\n1,5\r\n4\r\n", "L, line 4: \"1,5\" is no number."},
        {false, "P\r\n1\r\n2\r\n3\r\n4\r\nQ\r\n1\r\nnan\r\n3\r\n4\r\n", "L, line 8: \"nan\" is no number."},
        {false, "P\r\n1\r\n2\r\n3\r\n1e999\r\n", "L, line 5: \"1e999\" is no number."},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both lists start with an old entry, so that a refused parse can be seen to empty its
        // output instead of leaving earlier or half-read records to the caller.
        std::vector<grid_list_entry> g{{"old", 0, "", ""}};
        std::vector<panel_list_entry> p{{"old", 0, 0, 0, 0}};
        const io_error e = c.grid ? parse_grid_list(c.text, "L", g) : parse_panel_list(c.text, "L", p);
        EXPECT_EQ(e.text, c.message);
        // Only the list that was parsed has to be empty; for the other one the second half of the
        // condition lets the check pass.
        EXPECT_TRUE(g.empty() || !c.grid);
        EXPECT_TRUE(p.empty() || c.grid);
    }
}

// Gives each test the stratigraphy units U1 to U3 and the program's settings. Grid files and Fence
// rows are left to the test, because which of them exist is what the tests vary.
struct ShapeFences : unit_grids_test::UnitGridsFixture {
    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        shapefile_test::write_fence_program_settings(*settings_store);
        settings_store->write_string("STRAT_EFENCE", "ESRI_FILE", shape_file());
        sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background) VALUES (1, 'U1', 1, 11), "
            "(2, 'U2', 2, 12), (3, 'U3', 3, 13);");
        batch_mode = false;
    }
    void TearDown() override
    {
        // batch_mode is a global that outlives the fixture, so it is put back here as well, in
        // case a test ends while it is on.
        batch_mode = false;
        UnitGridsFixture::TearDown();
    }
    static std::string folder() { return project_folder(); }
    static std::string shape_file() { return (fs::path(folder()) / "Panels.shp").string(); }
    // The option names Panels.shp but the set is read back as panels, in lower case. Where file
    // names are case-sensitive, the tests depend on the writer lowering the name.
    static std::string base() { return (fs::path(folder()) / "panels").string(); }
    // Flat grids over 0 .. 40 at spacing 10: the unit's top at 100 - 10 n,
    // its base 5 below.
    static void unit_grids(int n, bool with_base = true)
    {
        const double top = 100 - 10 * n;
        grid_object t = unit_grids_test::lattice(5, 5, 0, 0, 10, 10, [&](int, int) { return top; });
        ASSERT_FALSE(t.save_to_file(strat_model_builder::unit_grid_file("U" + std::to_string(n), "Top")));
        // Stopping here leaves a unit with a top and no base, the state that makes STRAT_EFENCE
        // ask whether to go on. A failed ASSERT in this helper ends only the helper, not the test
        // that called it.
        if (!with_base) return;
        grid_object b = unit_grids_test::lattice(5, 5, 0, 0, 10, 10, [&](int, int) { return top - 5; });
        ASSERT_FALSE(b.save_to_file(strat_model_builder::unit_grid_file("U" + std::to_string(n), "Base")));
    }
    static bool exists(const std::string& file)
    {
        // With an error_code the query does not throw, so a path that cannot be examined counts as
        // absent.
        std::error_code ec;
        return fs::exists(file, ec);
    }
    // STRAT_EFENCE with its options read as its command reads them.
    io_error efence()
    {
        // The options are read anew on every call, so a test can change a setting between two runs
        // and have it take effect.
        e2_object e2;
        return e2.strat_efence(read_strat_efence_options(), context);
    }
    collecting_run_context context;
};

TEST_F(ShapeFences, RecordsRunUnitByUnitWithEveryPanelInOrder)
{
    for (const int n : {1, 2, 3}) unit_grids(n);
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 20, 0), (20, 0, 20, 30);");
    ASSERT_FALSE(efence());
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    const auto rows = shapefile_test::dbf_rows(base() + ".dbf");
    // The name field of the dbf holds 20 characters, so the expected names are cut the same way:
    // the first panel reads back as "0.000,0.000 to 20.00".
    const std::string p1 = std::string("0.000,0.000 to 20.000,0.000").substr(0, 20);
    const std::string p2 = std::string("20.000,0.000 to 20.000,30.000").substr(0, 20);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {p1, "U1_Top"}, {p2, "U1_Top"}, {p1, "U2_Top"}, {p2, "U2_Top"}, {p1, "U3_Top"}, {p2, "U3_Top"}}));
    const auto rings = shapefile_test::rings(base() + ".shp");
    ASSERT_EQ(rings.size(), 6u);
    // Panel 1 of unit 1: samples at x 0, 10, 20 and the end again; the top
    // at 90 first to last, then the base at 85 back, then the first top.
    ASSERT_EQ(rings[0].size(), 9u);
    // The end point is added even where it falls on a step, hence 20 twice among the samples. Four
    // samples along the top, four along the base and the closing vertex make nine.
    const std::vector<double> x = {0, 10, 20, 20, 20, 20, 10, 0, 0};
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(rings[0][k].x, x[k]);
        EXPECT_EQ(rings[0][k].z, k < 4 || k == 8 ? 90 : 85) << k;
    }
    // The last ring is panel 2 of unit 3, whose top lies at 100 - 10 * 3 = 70.
    EXPECT_EQ(rings[5].front().z, 70);
    // The list files stay in the project folder.
    EXPECT_EQ(test_env::read_file(fs::path(folder()) / "GridList.tmp").substr(0, 8), "U1\r\n11\r\n");
    // The 29 characters are the 27 of the name and its line end: the list file keeps the full name
    // that the dbf cuts to 20.
    EXPECT_EQ(test_env::read_file(fs::path(folder()) / "PanelList.tmp").substr(0, 29),
              "0.000,0.000 to 20.000,0.000\r\n");
}

TEST_F(ShapeFences, ShortSegmentsMissingNodesAndAnEmptyFence)
{
    unit_grids(1);
    // A hole in the top grid at (20, 0).
    const std::string top_file = strat_model_builder::unit_grid_file("U1", "Top");
    // Node (2, 0) at spacing 10 is the point (20, 0). Only the top gets the hole; the base stays
    // whole, so one missing surface is enough to split a ring.
    grid_object top = unit_grids_test::lattice(5, 5, 0, 0, 10, 10,
                                               [](int i, int j) { return i == 2 && j == 0 ? NULL_NODE : 90.0; });
    ASSERT_FALSE(top.save_to_file(top_file));
    struct fence_case {
        const char* name;
        std::string fence;
        std::vector<std::size_t> ring_sizes;
    };
    // A ring has twice its samples plus one vertices. The first segment is 5 long, under the step
    // of 10, and keeps just its two ends: 5. The second is sampled at 0, 10, 20, 30, 40 and 40
    // again; without 20 the parts have 2 and 3 samples, giving 5 and 7.
    const std::vector<fence_case> cases = {
        {"shorter than a step: top start, top end, base end, base start, top start", "(0, 10, 3, 14)", {5}},
        {"split at the missing node, both parts with the same names", "(0, 0, 40, 0)", {5, 7}},
        {"an empty fence gives the headers only", "", {}},
    };
    for (const fence_case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM Fence;");
        if (!c.fence.empty()) sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES " + c.fence + ";");
        ASSERT_FALSE(efence());
        const auto rings = shapefile_test::rings(base() + ".shp");
        std::vector<std::size_t> sizes;
        for (const auto& r : rings) {
            sizes.push_back(r.size());
            for (const xyz_point& p : r) EXPECT_GT(p.z, -1e26) << "no missing value in a ring";
            EXPECT_EQ(r.front().x, r.back().x);
        }
        EXPECT_EQ(sizes, c.ring_sizes);
        const auto rows = shapefile_test::dbf_rows(base() + ".dbf");
        EXPECT_EQ(rows.size(), c.ring_sizes.size());
        // The split gives two records with equal attributes, not one record with two parts.
        if (c.ring_sizes.size() == 2) EXPECT_EQ(rows[0], rows[1]);
        // The main file header of a shapefile is 100 bytes, so this size means that no record
        // follows it.
        if (c.ring_sizes.empty()) EXPECT_EQ(test_env::read_file(base() + ".shp").size(), 100u);
    }
    // The short segment's ring, vertex by vertex.
    sql("DELETE FROM Fence;");
    // The last case above left the Fence table empty, so the short segment has to be put in again.
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 10, 3, 14);");
    ASSERT_FALSE(efence());
    const auto ring = shapefile_test::rings(base() + ".shp").at(0);
    const std::vector<std::vector<double>> expected = {{0, 10, 90}, {3, 14, 90}, {3, 14, 85}, {0, 10, 85}, {0, 10, 90}};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ((std::vector<double>{ring[k].x, ring[k].y, ring[k].z}), expected[k]) << k;
}

TEST_F(ShapeFences, MissingUnitGridsAskWithRemindersAndCancelWritesNoShapefile)
{
    unit_grids(1);
    // The incomplete unit sits between two complete ones, so U3 in the list file tells whether the
    // run went on past the question.
    unit_grids(2, false);
    unit_grids(3);
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 20, 0);");
    const std::string missing = strat_model_builder::unit_grid_file("U2", "Base");
    struct reminder_case {
        const char* name;
        bool reminders;
        bool batch;
        dialog_result answer;
        bool written;
        std::size_t questions;
    };
    // The third case would cancel if it were asked, so its shapefile shows that the question was
    // not put. The batch case supplies no answer, so its OK has to come from the batch rule, yet
    // the question is still recorded.
    for (const reminder_case& c : std::vector<reminder_case>{
             {"cancelled", true, false, dialog_result::cancel, false, 1},
             {"OK goes on without the unit", true, false, dialog_result::ok, true, 1},
             {"without reminders", false, false, dialog_result::cancel, true, 0},
             {"a batch run answers OK", true, true, dialog_result::none, true, 1},
         }) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // The set of the case before is removed, otherwise a cancelled run would seem to have
        // written one.
        for (const char* e : {".shp", ".shx", ".dbf"}) fs::remove(base() + e, ec);
        settings_store->write_bool("GENERAL", "REMINDERS", c.reminders);
        batch_mode = c.batch;
        message_scope scope(message_scope::batch_rule::collect_in_batch_mode);
        scope.answer = c.answer;
        EXPECT_EQ(!efence().failed(), c.written);
        // Batch mode goes off before the ASSERT below, which can leave the test at once.
        batch_mode = false;
        ASSERT_EQ(scope.questions.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(scope.questions[0].text, "The \"" + missing +
                                                   "\" grid model does not exist in this project folder.\r\r"
                                                   "Select OK to continue (without this unit) or Cancel to "
                                                   "terminate the process.");
            EXPECT_EQ(scope.questions[0].buttons, dialog_button::ok | dialog_button::cancel);
        }
        EXPECT_EQ(exists(base() + ".shp"), c.written);
        const std::string list = test_env::read_file(fs::path(folder()) / "GridList.tmp");
        EXPECT_EQ(list.find("U2\r\n"), std::string::npos);
        EXPECT_EQ(list.find("U3\r\n") != std::string::npos, c.written) << "a cancelled list ends where it stopped";
        // One panel through the two remaining units, U1 and U3, makes two records.
        if (c.written) EXPECT_EQ(shapefile_test::dbf_rows(base() + ".dbf").size(), 2u);
    }
}

TEST_F(ShapeFences, AShapefileThatCannotBeWrittenIsTheFailureForTheCommandToShow)
{
    unit_grids(1);
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 20, 0);");
    const std::string shapes = (fs::path(folder()) / "no_folder" / "panels.shp").string();
    settings_store->write_string("STRAT_EFENCE", "ESRI_FILE", shapes);
    message_scope scope;
    // The returned error is the only place where the failure may appear; the checks below look for
    // it in the context and in the message boxes and must not find it.
    const io_error e = efence();
    ASSERT_TRUE(e.failed());
    EXPECT_NE(e.text.find("panels"), std::string::npos) << e.text;
    // Told once, by the command: neither the context nor a box has it.
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    for (const auto& m : scope.messages) EXPECT_EQ(m.second.find("panels"), std::string::npos) << m.second;
    // The missing folder is not created on the way to the failure.
    EXPECT_FALSE(exists(fs::path(shapes).parent_path().string()));
}

TEST_F(ShapeFences, GridsThatVanishedAreWarnedAboutAndAnOlderSetStaysWhenAListIsBad)
{
    unit_grids(1);
    const std::string lists = folder();
    const std::string grid_list = (fs::path(lists) / "GridList.tmp").string();
    const std::string panel_list = (fs::path(lists) / "PanelList.tmp").string();
    const std::string gone = (fs::path(lists) / "gone_top.grd").string();
    // The lists are written by hand and given to the writer directly, since strat_efence would ask
    // about a missing grid before listing it. The unit G has a base that exists and only its top
    // is gone. write_file_safely returns an empty text on success.
    ASSERT_EQ(write_file_safely(grid_list, grid_list_text({{"G", 1, gone, strat_model_builder::unit_grid_file("U1", "Base")},
                                                           {"U1", 1, strat_model_builder::unit_grid_file("U1", "Top"),
                                                            strat_model_builder::unit_grid_file("U1", "Base")}})),
              "");
    ASSERT_EQ(write_file_safely(panel_list, panel_list_text({{"P", 0, 0, 20, 0}})), "");
    ASSERT_FALSE(e1_object().write_grid_fence_shapes(grid_list, panel_list, shape_file(), 0, context));
    // The exact order matters: the grids are looked up while the grid list is read, before the
    // panel list is opened. A vanished grid is reported as a status line and does not fail the
    // run.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Creating Dbf fields.", "Creating Shape files - " + shape_file(),
                                        "Opening grid list (" + grid_list + ") ...",
                                        "Warning: " + gone + " does not exist.",
                                        "Opening endpoint list (" + panel_list + ") ..."}));
    // G is left out altogether although its base is there; only U1 gets a record.
    EXPECT_EQ(shapefile_test::dbf_rows(base() + ".dbf"), (std::vector<std::vector<std::string>>{{"P", "U1_Top"}}));

    // A panel list cut short is an error naming it, and the set written
    // before stays whole.
    const std::string before = test_env::read_file(base() + ".shp");
    ASSERT_EQ(write_file_safely(panel_list, "P\r\n0\r\n"), "");
    message_scope scope;
    EXPECT_EQ(e1_object().write_grid_fence_shapes(grid_list, panel_list, shape_file(), 0, context).text,
              panel_list + ", line 2: the panel record is cut short.");
    EXPECT_TRUE(scope.messages.empty()) << "the command shows the failure";
    // Comparing the bytes shows that the failed run neither replaced nor truncated the earlier
    // shapefile.
    EXPECT_EQ(test_env::read_file(base() + ".shp"), before);
    // No working file with ovtmp in its name may remain in the folder, after the good run or the
    // failed one.
    for (const auto& entry : fs::directory_iterator(folder()))
        EXPECT_EQ(entry.path().filename().string().find("ovtmp"), std::string::npos) << entry.path();
}

} // namespace
