// DRAWDOWN_KT3D's side of the exchange with the outside kriging program:
// the start-point lines, the water-level and pumping files with their
// refusals and the separation of coincident points, KT3D.par against a
// golden typed from the file's table, the run of a stand-in program found
// without regard to case, the reading of its output with short and bad
// lines, the particle datasheet, and the tracks of the 3D scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "hydrosurvey/kt3d.h"
#include "hydrosurvey/kt3d_options.h"
#include "scene/scene_writer.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"
#include "tests/striplogs/scene_validation.h"

namespace fs = std::filesystem;

namespace {

// Drives TKT3D against temporary folders, with shell scripts standing in for the kriging program.
// The fixture puts the output names in the settings store and engine() builds a TKT3D from that
// store, so a setting counts only if written before engine() is called. Some tests go through
// LoadData, WriteParameters, RunKriging and ReadResults one by one, others through
// run_drawdown_kt3d, and the scene test fills the particles itself. Tests that change
// program_folder or batch_mode, which are global, put them back. file_lines drops one trailing
// carriage return per line and gives no lines for a file that cannot be opened.
std::vector<std::string> file_lines(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class Kt3d : public hydrosurvey_fixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use its settings_store and
        // folder_.
        hydrosurvey_fixture::SetUp();
        const std::string s = "DRAWDOWN_KT3D";
        settings_store->write_string(s, "WL_GRIDNAME", folder_ + "wl.grd");
        settings_store->write_string(s, "WLV_GRIDNAME", folder_ + "wlv.grd");
        settings_store->write_string(s, "PTRACK_NAME", folder_ + "tracks.atd");
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
    }
    // Columns 1 to 4 are x, y, water level and pumping rate. An empty text leaves that value out,
    // so one row can be a level point, a pumping point, both or neither.
    void row(int r, const std::string& x, const std::string& y, const std::string& level, const std::string& q)
    {
        grid.SetCell(1, r, x);
        grid.SetCell(2, r, y);
        grid.SetCell(3, r, level);
        grid.SetCell(4, r, q);
    }
    void write_user_file(const std::string& name, const std::string& text) { test_env::write_file(folder_ + name, text); }
    // An engine over the options the store holds now, as the command
    // reads them when it starts.
    // Its lattice is 0..20 by 0..10 every 10 units, as PrepareGrid would
    // leave it.
    TKT3D engine()
    {
        TKT3D k(read_kt3d_options(), context);
        k.dims = {0, 20, 10, 3, 0, 10, 10, 2};
        return k;
    }
    datasheet_grid grid{6, 12};
    // Shared by every engine of a test, so reports add up over several runs.
    collecting_run_context context;
};

}  // namespace

TEST(Kt3dStartPoints, FirstTwoFields)
{
    // The second field counts only when a separator follows it: "100 200" gives nothing, "100 200
    // 5" gives "100 200 ". Leading and repeated blanks or tabs are skipped, and each field comes
    // back with one space after it.
    struct row {
        const char *line, *fields;
    } rows[] = {
        {"100 200 5", "100 200 "},      {"100\t\t200 ", "100 200 "}, {"  100   200   x", "100 200 "},
        {"100 200", ""},                {"100", ""},                 {"", ""},
        {" \t ", ""},                   {"1 2 3 4", "1 2 "},
    };
    for (const row& r : rows) EXPECT_EQ(first_two_fields(r.line), r.fields) << "'" << r.line << "'";
}

TEST_F(Kt3d, PointFilesCountsAndTheSeparationOfCoincidentPoints)
{
    // Four levels, three pumping values; row 1 has both.
    row(1, "10", "5", "100.5", "30");
    row(2, "105.2E", "5", "99", "");
    row(3, "0", "0", "98", "12");
    row(4, "20", "10", "97", "8");
    // An x that is no number leaves the whole row out. Otherwise there would be five levels and
    // four pumping values, and the line counts below would be 10 and 5.
    row(5, "x", "10", "96", "1");
    TKT3D k = engine();
    // A fixed draw in place of the random one makes the shift of coincident points predictable. It
    // must be set before LoadData, which does the shifting.
    k.random_1_to_99 = [] { return 50; };
    // LoadData returns an io_error, which is true on failure, so ASSERT_FALSE means that it
    // worked.
    ASSERT_FALSE(k.LoadData(grid));
    const auto dat = file_lines(TKT3D::user_file("KT3D.dat"));
    ASSERT_EQ(dat.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(dat.begin(), dat.begin() + 5),
              (std::vector<std::string>{"Irregular Spaced Water Level Data", "3", "XLocation", "YLocation", "Primary"}));
    // h = the diagonal of 0..105.2 x 0..10 over 100; each k is 50.
    const double h = std::hypot(105.2, 10.0) / 100;
    char expected[128];
    std::snprintf(expected, sizeof expected, "%.6f %.6f %.6f", 10 + h / 50, 5 + h / 50, 100.5);
    EXPECT_EQ(dat[5], expected);
    // Row 2 has no pumping value, so it is not moved, and it is written in short form instead of
    // with six decimals.
    EXPECT_EQ(dat[6], "105.2 5 99") << "the numbers as read, not the cell text";
    std::snprintf(expected, sizeof expected, "%.6f %.6f %.6f", 0 + h / 50, 0 + h / 50, 98.0);
    EXPECT_EQ(dat[7], expected);
    const auto q = file_lines(TKT3D::user_file("Q.dat"));
    ASSERT_EQ(q.size(), 4u);
    // Q.dat opens with its number of points, where KT3D.dat has a title, a column count and the
    // column names.
    EXPECT_EQ(q[0], "3");
    std::snprintf(expected, sizeof expected, "%.6f %.6f %.6f", 10 - h / 50, 5 - h / 50, 30.0);
    EXPECT_EQ(q[1], expected);

    // Each case breaks one rule and meets the other two. With 3 levels and 1 pump only the minimum
    // fails, with 4 and 4 only the excess of levels over pumps, and with 5 and 0 only the need for
    // a pumping point.
    struct refusal {
        int levels, pumps;
        const char* message;
    } refusals[] = {
        {3, 1, "Kriging requires a minimum of 4 water level points."},
        {4, 4, "Partical Tracking requires that the water level points exceed the pumping points by 1."},
        {5, 0, "Partical Tracking requires at least 1 pumping point."},
    };
    for (const refusal& r : refusals) {
        datasheet_grid sheet(6, 12);
        for (int i = 1; i <= 5; ++i) {
            sheet.SetCell(1, i, std::to_string(i * 3));
            sheet.SetCell(2, i, std::to_string(i));
            sheet.SetCell(3, i, i <= r.levels ? "10" : "");
            sheet.SetCell(4, i, i <= r.pumps ? "1" : "");
        }
        TKT3D t = engine();
        const io_error refused = t.LoadData(sheet);
        EXPECT_TRUE(refused.failed()) << r.message;
        EXPECT_EQ(refused.text, r.message);
    }
}

TEST_F(Kt3d, StartPointTablesAndTheParameterFile)
{
    settings_store->write_bool("DRAWDOWN_KT3D", "PTRACK_FORWARD", true);
    settings_store->write_bool("DRAWDOWN_KT3D", "PTRACK_FORWARD_PREDICT", true);
    settings_store->write_string("DRAWDOWN_KT3D", "PTRACK_FORWARD_XY_TABLE", folder_ + "starts.txt");
    for (int i = 1; i <= 5; ++i) row(i, std::to_string(i * 3), std::to_string(i), "10", i == 1 ? "2" : "");
    // "x y" lines with nothing after the second field give no start point.
    test_env::write_file(folder_ + "starts.txt", "100 200\r\n300 400\r\n");
    {
        TKT3D k = engine();
        ASSERT_FALSE(k.LoadData(grid));
        // LoadData changes the engine's own copy of the options, so the fallback shows in
        // k.options while the store still asks for start points.
        EXPECT_FALSE(k.options.forward_predict) << "forward tracking falls back to PARTICLES";
        EXPECT_FALSE(fs::exists(TKT3D::user_file("ptrack.in")));
    }
    // The blank line is passed over and the tab after 400 closes the second field, so two start
    // points result.
    test_env::write_file(folder_ + "starts.txt", "100 200 1\r\n\r\n300\t400\t\r\n");
    // This engine has read its options with forward tracking on. The store is switched to backward
    // further down, but k stays forward for the last check.
    TKT3D k = engine();
    ASSERT_FALSE(k.LoadData(grid));
    EXPECT_TRUE(k.options.forward_predict);
    EXPECT_EQ(file_lines(TKT3D::user_file("ptrack.in")), (std::vector<std::string>{"2", "100 200 ", "300 400 "}));

    // The golden holds the file's table with nx 21 from 900 by 25, ny 17
    // from 4900 by 25, 5 points and the tracking defaults, backward.
    // The tracking values are the command's options, read as it starts.
    settings_store->write_bool("DRAWDOWN_KT3D", "PTRACK_FORWARD", false);
    settings_store->write_integer("DRAWDOWN_KT3D", "STEPS", 100);
    settings_store->write_float("DRAWDOWN_KT3D", "TRANSMISSIVITY", 1000);
    settings_store->write_float("DRAWDOWN_KT3D", "POROSITY", 0.25);
    settings_store->write_float("DRAWDOWN_KT3D", "STEP_SIZE", 10);
    settings_store->write_integer("DRAWDOWN_KT3D", "PARTICLES", 8);
    settings_store->write_float("DRAWDOWN_KT3D", "PTRACK_BACK_INNER_RADIUS", 10);
    settings_store->write_integer("DRAWDOWN_KT3D", "PTRACK_BACK_CIRCLES", 1);
    TKT3D backward = engine();
    ASSERT_FALSE(backward.LoadData(grid));
    // Set after LoadData so that it replaces the small lattice from engine(): (1400 - 900) / 25 +
    // 1 = 21 and (5300 - 4900) / 25 + 1 = 17.
    backward.dims = {900, 1400, 25, 21, 4900, 5300, 25, 17};
    ASSERT_FALSE(backward.WriteParameters());
    // Compared as whole texts, so spacing counts as well as values. This has to come before
    // k.WriteParameters, which writes to the same KT3D.par.
    EXPECT_EQ(test_env::read_file(TKT3D::user_file("KT3D.par")),
              test_env::read_file(test_env::data_folder() + "/kt3d_par_golden.txt"));
    // Forward from start points: iback 2 and nparticles -1.
    ASSERT_FALSE(k.WriteParameters());
    // Index 26 is the 27th line. After iback come steps, transmissivity, porosity, step size,
    // nparticles, inner radius and circles.
    EXPECT_EQ(file_lines(TKT3D::user_file("KT3D.par"))[26].substr(0, 40), "2 100 1000.00 0.2500 10.00 -1 10.00 1   ");
}

TEST_F(Kt3d, TheProgramIsFoundInAnyCaseAndItsOutputBecomesGridsAndTracks)
{
    // A stand-in that copies its answers into the folder it is given.
    const std::string bin = test_env::make_folder("bin");
    // Four heading lines, then one line per node with the estimate and its variance.
    write_user_file("answer.out", "head\nhead\nhead\nhead\n1 0.1\n2 0.2\n3 0.3\n4 0.4\n5 0.5\n6 0.6\n");
    write_user_file("answer.trk", "1 1 0\n9 1 1\n19 9 2\nbad line\n0 0 0\n");
    // The answers lie in folder_ and the script copies them after changing to its first argument,
    // so this works only if the program is started with that folder.
    test_env::write_file(bin + "Kt3d_L1_App.EXE", "#!/bin/sh\ncd \"$1\" && cp answer.out kt3d.out && cp answer.trk ptrack.out\n");
    // The script needs execute permission, or a POSIX system will not start it.
    fs::permissions(bin + "Kt3d_L1_App.EXE", fs::perms::owner_all);
    const std::string saved_program_folder = program_folder;
    program_folder = bin;
    for (int i = 1; i <= 5; ++i) row(i, std::to_string(i * 4), std::to_string(i * 2), "10", i == 1 ? "2" : "");
    settings_store->write_integer("DRAWDOWN_KT3D", "PTRACK_COLOR", 1);
    TKT3D k = engine();
    ASSERT_FALSE(k.LoadData(grid));
    ASSERT_TRUE(k.RunKriging());
    bool tracks = false;
    ASSERT_FALSE(k.ReadResults(tracks));
    EXPECT_TRUE(tracks);
    program_folder = saved_program_folder;
    grid_object wl, wlv;
    ASSERT_FALSE(wl.load_from_file(folder_ + "wl.grd"));
    ASSERT_FALSE(wlv.load_from_file(folder_ + "wlv.grd"));
    // Column-fastest: node (i, j) is line 4 + j * 3 + i.
    EXPECT_EQ(wl.get_node(2, 0), 3);
    EXPECT_EQ(wl.get_node(0, 1), 4);
    EXPECT_EQ(wlv.get_node(2, 1), 0.6);
    // The range covers the estimates alone; with the variances it would start at 0.1.
    EXPECT_EQ(k.z_min, 1);
    EXPECT_EQ(k.z_max, 6);
    // The bad line is named and left out; the rest are particles.
    const auto warnings = context.texts(report_severity::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the first is line 4"), std::string::npos) << warnings[0];
    ASSERT_EQ(k.particles.size(), 4u);
    // Elevations from the nearest node, clamped into the grid.
    EXPECT_EQ(k.particles[1].elevation, wl.get_node(1, 0));
    EXPECT_EQ(k.particles[2].elevation, wl.get_node(2, 1)) << "(19, 9) is nearest node (2, 1)";
    const auto sheet = file_lines(folder_ + "tracks.atd");
    // Five columns with 14 header lines each, the two header tags and four particles make 76
    // lines, so the data begin at index 72.
    ASSERT_EQ(sheet.size(), 5u * 14 + 2 + 4);
    EXPECT_EQ(sheet[0], "<HEADER>");
    EXPECT_EQ(sheet[6], "    Easting");
    EXPECT_EQ(sheet[71], "</HEADER>");
    EXPECT_EQ(sheet[72].substr(0, 30), "1.000000\t1.000000\t1.000000\t0.0");
    EXPECT_EQ(sheet[72].back(), '\t');
}

TEST_F(Kt3d, FailuresOfTheProgramOfferItsLog)
{
    const std::string bin = test_env::make_folder("bin");
    test_env::write_file(bin + "KT3D_L1_APP", "#!/bin/sh\necho 'no convergence' > \"$1/screen.out\"\nexit 1\n");
    fs::permissions(bin + "KT3D_L1_APP", fs::perms::owner_all);
    const std::string saved_program_folder = program_folder;
    program_folder = bin;
    for (int i = 1; i <= 5; ++i) row(i, std::to_string(i * 4), std::to_string(i * 2), "10", i == 1 ? "2" : "");
    std::string viewed;
    // A static can be used in the lambda below without being captured. It is pointed at this run's
    // viewed, which has to live until the hook has been called.
    static std::string* seen = nullptr;
    seen = &viewed;
    core_hooks().view_import_errors = [](const std::string& file) { *seen = file; };
    const kt3d_outcome done = run_drawdown_kt3d(read_kt3d_options(), grid, context);
    program_folder = saved_program_folder;
    EXPECT_TRUE(done.error.failed());
    // Tells a failed program from a program that ran but left damaged output; only the first is a
    // case for offering the log.
    EXPECT_TRUE(done.program_failed);
    message_scope messages;
    messages.answer = dialog_result::yes;
    EXPECT_FALSE(offer_kriging_log(context));
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Failed while processing the data.\r\n\r\nDo you want to see the error log?");
    // The script wrote screen.out, but the log is shown as screen.txt, with the same content.
    EXPECT_EQ(viewed, TKT3D::user_file("screen.txt"));
    EXPECT_EQ(test_env::read_file(viewed), "no convergence\n");
    EXPECT_FALSE(fs::exists(folder_ + "wl.grd"));
}

TEST_F(Kt3d, SceneTracksByStyle)
{
    std::string project = test_env::make_folder("Project");
    // make_folder ends its path with a separator, and the project folder is passed on without one.
    project.pop_back();
    test_env::write_file(database_file_of(project), "");
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->SetProjectFolder(project);
    scene_hooks().start_viewer = [](const std::string&) {};
    settings_store->write_string("GENERAL", "3D_OUTPUT", folder_ + "kt3d.xml");
    settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
    settings_store->write_bool("DRAWDOWN_KT3D", "3D_SURFACE", false);
    settings_store->write_bool("DRAWDOWN_KT3D", "3D_PATHS", true);
    settings_store->write_bool("DRAWDOWN_KT3D", "3D_PATH_LEGEND", false);
    batch_mode = true;
    // Two tracks of three and two particles; the last two share a time.
    for (const int style : {0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        settings_store->write_integer("DRAWDOWN_KT3D", "3D_PATH_STYLE", style);
        TKT3D k = engine();
        // Fields are x, y, elevation, time and colour. The times run 0, 1, 2, 0, 0: the drop from
        // 2 to 0 starts a new track in every style, while the repeated 0 splits again only in the
        // line and cylinder styles.
        k.particles = {{0, 0, 1, 0, 255}, {1, 0, 1, 1, 255}, {2, 0, 1, 2, 255}, {5, 5, 1, 0, 255}, {6, 5, 1, 0, 255}};
        // No data are loaded in this test, so the extents are given by hand to fit the particles.
        k.x_min = 0, k.x_max = 6, k.y_min = 0, k.y_max = 5;
        message_scope messages;
        EXPECT_FALSE(k.Draw3D());
        for (const std::string& t : messages.texts()) ADD_FAILURE() << t;
        for (const auto& [severity, t] : context.reports)
            if (severity != report_severity::status) ADD_FAILURE() << t;
        const std::string file = folder_ + "kt3d.xml";
        ASSERT_TRUE(fs::exists(file));
        expect_valid_scene(file);
        const std::string text = test_env::read_file(file);
        auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        switch (style) {
        case 0:
            // A track of one particle still gets its Path group but has no step to draw, hence
            // three groups and only two line sets.
            EXPECT_EQ(count("<LINES"), 2) << "two steps of the first track";
            EXPECT_EQ(count("Name=\"Path\""), 3) << "tracks: 0-2, 3, 4";
            break;
        case 1:
            EXPECT_EQ(count("<CYLINDERS"), 3);
            // The closing bracket keeps this search from also counting the "<CYLINDERS" groups.
            EXPECT_EQ(count("<CYLINDER>"), 2);
            break;
        case 2:
            EXPECT_EQ(count("<OBLATES"), 2) << "time 0 again after 2 starts the second";
            EXPECT_EQ(count("<SPHERE>"), 5);
            break;
        case 3: EXPECT_EQ(count("<CONE>"), 2) << "the two steps of the first track"; break;
        }
        // Without this the next style could pass the existence check on the file left by the
        // previous one.
        fs::remove(file);
    }
    batch_mode = false;
    global_obj.reset();
}

TEST_F(Kt3d, ADamagedKrigedFileFailsTheRunNamingItsLineAndMakesNoGrid)
{
    // A stand-in whose kt3d.out has a line without the variance at node 2.
    const std::string bin = test_env::make_folder("bin");
    write_user_file("answer.out", "head\nhead\nhead\nhead\n1 0.1\n2 *\n3 0.3\n4 0.4\n5 0.5\n6 0.6\n");
    test_env::write_file(bin + "KT3D_L1_APP", "#!/bin/sh\ncd \"$1\" && cp answer.out kt3d.out\n");
    fs::permissions(bin + "KT3D_L1_APP", fs::perms::owner_all);
    const std::string saved_program_folder = program_folder;
    program_folder = bin;
    for (int i = 1; i <= 5; ++i) row(i, std::to_string(i * 4), std::to_string(i * 2), "10", i == 1 ? "2" : "");
    const kt3d_outcome done = run_drawdown_kt3d(read_kt3d_options(), grid, context);
    program_folder = saved_program_folder;
    EXPECT_FALSE(done.program_failed) << "the program ran; its output is damaged";
    EXPECT_EQ(done.error.text, "Line 6 of \"" + TKT3D::user_file("KT3D.out") +
                                   "\" does not begin with an estimate and a variance: \"2 *\". No grid is made.");
    EXPECT_FALSE(fs::exists(folder_ + "wl.grd"));
    EXPECT_FALSE(fs::exists(folder_ + "wlv.grd"));
    // A damaged output comes back as text in done.error and is not reported to the context as
    // well, so it is not shown twice.
    EXPECT_TRUE(context.texts(report_severity::error).empty()) << "the command shows it, once";
}

TEST_F(Kt3d, AParticleDatasheetThatCannotBeWrittenFailsTheRunButTheTracksAreStillDrawn)
{
    const std::string bin = test_env::make_folder("bin");
    write_user_file("answer.out", "head\nhead\nhead\nhead\n1 0.1\n2 0.2\n3 0.3\n4 0.4\n5 0.5\n6 0.6\n");
    write_user_file("answer.trk", "1 1 0\n9 1 1\n19 9 2\n");
    test_env::write_file(bin + "KT3D_L1_APP", "#!/bin/sh\ncd \"$1\" && cp answer.out kt3d.out && cp answer.trk ptrack.out\n");
    fs::permissions(bin + "KT3D_L1_APP", fs::perms::owner_all);
    const std::string saved_program_folder = program_folder;
    program_folder = bin;
    for (int i = 1; i <= 5; ++i) row(i, std::to_string(i * 4), std::to_string(i * 2), "10", i == 1 ? "2" : "");
    // The datasheet's folder does not exist.
    settings_store->write_string("DRAWDOWN_KT3D", "PTRACK_NAME", folder_ + "no such folder/tracks.atd");
    settings_store->write_bool("DRAWDOWN_KT3D", "2D_DIAGRAM", true);
    settings_store->write_bool("DRAWDOWN_KT3D", "2D_CONTOURS", false);
    settings_store->write_bool("DRAWDOWN_KT3D", "3D_DIAGRAM", false);
    settings_store->write_string("GENERAL", "2D_OUTPUT", folder_ + "kt3d.vs6");
    settings_store->write_bool("GENERAL", "2D_DISPLAY", false);
    batch_mode = true;
    const kt3d_outcome done = run_drawdown_kt3d(read_kt3d_options(), grid, context);
    batch_mode = false;
    program_folder = saved_program_folder;
    EXPECT_TRUE(done.error.failed());
    // Failed with an empty text means that the message has already gone to the context, where the
    // single error below is found, and the caller has nothing left to show.
    EXPECT_TRUE(done.error.text.empty()) << "told already: " << done.error.text;
    const auto errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such folder/tracks.atd"), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::exists(folder_ + "wl.grd"));
    // Two steps of the one track are drawn.
    EXPECT_EQ(decoded(folder_ + "kt3d.vs6", "line", "x1").size(), 2u);
}
