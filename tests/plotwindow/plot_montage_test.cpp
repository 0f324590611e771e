// Plots and scenes assembled from files: the plot montage read back
// record by record, the scene montage's line merge (and xmllint on its
// output), the raster appended under or over a plot, and raster plots
// from a datasheet with lettered coordinates.
#include <gtest/gtest.h>

#include <QImage>

#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "plotfile/plot_services.h"
#include "plotwindow/plot_montage.h"
#include "scene/scene_writer.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

using table = std::vector<std::vector<std::string>>;

// A datasheet of the rows (row 0 the titles; column 0 the row number).
datasheet_cells sheet_of(const table& rows)
{
    // The cell reader outlives this call, and callers pass temporary tables, so it co-owns a heap
    // copy of the rows; copies of the reader share that one table.
    auto held = std::make_shared<table>(rows);
    datasheet_cells cells;
    // The title row is counted: a table with titles and two data rows gives 3, and an empty table
    // gives 0.
    cells.row_count = static_cast<int>(rows.size());
    // The width is fixed at six whatever the rows hold. The scene tables have two columns, so
    // cells past the end of a row must read as empty text and not index past the vector.
    cells.column_count = 6;
    cells.cell = [held](int column, int row) -> std::string {
        if (row < 0 || row >= int(held->size())) return {};
        const auto& r = (*held)[size_t(row)];
        return column >= 0 && column < int(r.size()) ? r[size_t(column)] : std::string();
    };
    return cells;
}

// Gives each test a project folder with a current global_obj, and replaces the window and viewer
// hooks by recorders, so a test can check which files would have been shown and in what order.
struct Montage : conversion_fixture {
    std::string project;
    // Both lists grow in call order and are not emptied between runs in one test. A test that
    // checks a second run has to clear them first.
    std::vector<std::string> shown, viewer_calls;

    void SetUp() override
    {
        conversion_fixture::SetUp();
        project = test_env::make_folder("Project");
        // The last character of the folder name is dropped because the tests put their own "/"
        // between the project and a file name.
        project.pop_back();
        // The database file and the hook that accepts it are in place before SetProjectFolder is
        // called. The file is empty, so nothing here may depend on its contents.
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // The hook captures the fixture itself, so it must not be called after the fixture is
        // gone. Only the file name is kept; the three numbers are ignored.
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            shown.push_back(file);
        };
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
    }
    void TearDown() override
    {
        // The global object goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        global_obj.reset();
        conversion_fixture::TearDown();
    }
    // Saves a small image in the project folder and returns its full path. Tests that want the
    // relative form use the bare name instead. Qt picks the format from the file's extension.
    std::string picture(const std::string& name)
    {
        const std::string file = project + "/" + name;
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot be used
        // in a function that returns a string.
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }
};

// Checks that the points lie in the rectangle, its border included, with 1e-9 of slack for
// rounding. An empty list passes, so check the number of points first.
void expect_within(const std::vector<xy_point>& pts, double x0, double y0, double x1, double y1)
{
    for (const xy_point& p : pts) {
        EXPECT_GE(p.x, x0 - 1e-9);
        EXPECT_LE(p.x, x1 + 1e-9);
        EXPECT_GE(p.y, y0 - 1e-9);
        EXPECT_LE(p.y, y1 + 1e-9);
    }
}

TEST_F(Montage, EachPlotLandsInItsRectangle)
{
    // Two plots with the same extents; the second one's file name is
    // relative to the project folder.
    write_plot(path("a.vs6"), [](diagram_object& p) { add_polyline(p, 0, {{0, 0}, {50, 100}, {100, 0}}); });
    write_plot(project + "/b.vs6", [](diagram_object& p) { add_polyline(p, 0, {{0, 0}, {100, 100}}); });
    // Row 2 has no file name. It must add no plot and raise no error, which is why the test
    // expects two polylines from three rows.
    const table rows = {
        {"", "File", "XMin", "YMin", "XMax", "YMax"},
        {"1", path("a.vs6"), "0", "0", "1", "1"},
        {"2", "", "", "", "", ""},
        {"3", "b.vs6", "10", "20", "30", "60"},
    };
    // The numbers are datasheet columns: 1 for the file, then 2 to 5 for XMin, YMin, XMax and
    // YMax. The last flag turns on the messages about files that do not exist.
    montage_fields fields{1, 2, 3, 4, 5, true};
    collecting_run_context context;
    const io_result<std::string> montage = run_plot_montage(sheet_of(rows), fields, context);
    ASSERT_TRUE(montage) << montage.error.text;
    const std::string& out = montage.value;
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    // The montage is handed to the plot window once, under the same name that the call returns.
    EXPECT_EQ(shown, std::vector<std::string>{out});
    record_reader reader(out);
    ASSERT_FALSE(reader.error) << reader.error.text;
    const std::vector<record> lines = reader.of("polyline");
    ASSERT_EQ(lines.size(), 2u);
    // The unit square case: the first plot squeezed into 0..1.
    ASSERT_EQ(lines[0].pts.size(), 3u);
    expect_within(lines[0].pts, 0, 0, 1, 1);
    // The apex (50, 100) in extents of 0 to 100 lies half-way across and at the top, so in the
    // unit square it becomes (0.5, 1).
    EXPECT_NEAR(lines[0].pts[1].x, 0.5, 1e-9);
    EXPECT_NEAR(lines[0].pts[1].y, 1, 1e-9);
    ASSERT_EQ(lines[1].pts.size(), 2u);
    // The second plot is scaled separately in x and y: (0, 0) goes to (10, 20), and (100, 100) to
    // (10 + 20, 20 + 40) = (30, 60).
    EXPECT_NEAR(lines[1].pts[0].x, 10, 1e-9);
    EXPECT_NEAR(lines[1].pts[0].y, 20, 1e-9);
    EXPECT_NEAR(lines[1].pts[1].x, 30, 1e-9);
    EXPECT_NEAR(lines[1].pts[1].y, 60, 1e-9);
}

TEST_F(Montage, AMissingPlotIsReportedAndPassedOver)
{
    write_plot(path("a.vs6"), [](diagram_object& p) { add_polyline(p, 0, {{0, 0}, {10, 10}}); });
    const std::string gone = path("gone.vs6");
    const table rows = {{"", "File", "XMin", "YMin", "XMax", "YMax"},
                        {"1", gone, "0", "0", "1", "1"},
                        {"2", path("a.vs6"), "0", "0", "1", "1"}};
    // The flag changes only what is reported. With it the absent file gives exactly one error,
    // without it none, and both runs return a montage.
    for (const bool notify : {true, false}) {
        collecting_run_context context;
        const io_result<std::string> out = run_plot_montage(sheet_of(rows), montage_fields{1, 2, 3, 4, 5, notify}, context);
        // A missing file is passed over: the montage of the others does not fail.
        ASSERT_TRUE(out);
        const std::vector<std::string> errors = context.texts(report_severity::error);
        if (notify) EXPECT_EQ(errors, std::vector<std::string>{"Error: \"" + gone + "\" file does not exist."});
        else EXPECT_TRUE(errors.empty());
        // The one polyline comes from row 2, so the failed first row did not end the loop over the
        // rows.
        EXPECT_EQ(record_reader(out.value).of("polyline").size(), 1u);
    }
}

// Scene documents as the scene writer lays them out.
std::vector<std::string> scene_lines(const std::string& legends, const std::string& body)
{
    // The merge works on whole lines, so each tag it looks for stands on a line of its own here.
    // An empty legend name gives the short form "<LEGENDS/>", any other name an opening line, one
    // legend and a closing line.
    std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<V3D>", "   <TABLES>",
                                      "   </TABLES>"};
    if (legends.empty()) {
        lines.push_back("   <LEGENDS/>");
    } else {
        lines.push_back("   <LEGENDS>");
        lines.push_back("      <LEGEND Enabled=\"y\"><NAME>" + legends + "</NAME></LEGEND>");
        // The closing tag has no indent although the opening one has three spaces. The scene
        // writer's own output has the same shape, as the test with real scenes below relies on.
        lines.push_back("</LEGENDS>");
    }
    lines.push_back("   <GROUP Name=\"" + body + "\" Enabled=\"y\">");
    lines.push_back("   </GROUP>");
    lines.push_back("</V3D>");
    return lines;
}

TEST(SceneMerge, LegendsAreMergedAndBodiesFollowEachOther)
{
    struct row {
        const char* a_legend;
        const char* b_legend;
        std::vector<std::string> legends;
    } cases[] = {
        {"Porosity", "", {"Porosity"}},
        {"Porosity", "Depth", {"Porosity", "Depth"}},
        {"", "Depth", {"Depth"}},
        {"", "", {}},
    };
    // The cases cover a legend in both scenes, in either one and in neither, so the short and the
    // long form of the block meet in each combination.
    for (const row& r : cases) {
        const auto merged = merge_scene_lines(scene_lines(r.a_legend, "A"), "a.xml", scene_lines(r.b_legend, "B"),
                                              "b.xml");
        ASSERT_FALSE(merged.error) << merged.error.text;
        const std::vector<std::string>& c = merged.value;
        std::vector<std::string> legends, groups;
        for (const std::string& line : c) {
            const size_t at = line.find("<NAME>");
            // "<NAME>" is six characters long: the legend starts at + 6, and the same 6 comes off
            // the length up to the closing tag.
            if (at != std::string::npos) legends.push_back(line.substr(at + 6, line.find("</NAME>") - at - 6));
            // Takes the single character after the first quote, which is enough because the groups
            // here are named "A" and "B".
            if (line.find("<GROUP Name=") != std::string::npos) groups.push_back(line.substr(line.find('"') + 1, 1));
        }
        // The order counts too: the first scene's legends come before the second's.
        EXPECT_EQ(legends, r.legends) << r.a_legend << "+" << r.b_legend;
        EXPECT_EQ(groups, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(c.back(), "</V3D>");
        // Two documents go in, but one closing tag of each kind may come out. The count for
        // LEGENDS holds even when both scenes have only "<LEGENDS/>", so the merged block is
        // always written in the long form.
        EXPECT_EQ(std::count(c.begin(), c.end(), "</V3D>"), 1);
        EXPECT_EQ(std::count(c.begin(), c.end(), "</LEGENDS>"), 1);
    }
}

TEST(SceneMerge, ADocumentWithoutItsTagLinesIsNamed)
{
    const std::vector<std::string> good = scene_lines("L", "A");
    std::vector<std::string> no_end = good;
    // Takes off the last line, "</V3D>", and leaves the legends block whole, so only the end tag
    // can be the cause of the error.
    no_end.pop_back();
    const std::vector<std::string> no_legends = {"<V3D>", "</V3D>"};
    // The legends block is opened and never closed, and the document has no end tag either.
    std::vector<std::string> open_legends = {"<V3D>", "<LEGENDS>", "<LEGEND/>"};
    struct row {
        std::vector<std::string> a, b;
        const char* named;
    } cases[] = {
        {good, no_end, "b.xml"}, {no_end, good, "a.xml"}, {good, no_legends, "b.xml"},
        {no_legends, good, "a.xml"}, {good, open_legends, "b.xml"},
    };
    // Each case pairs one sound document with one damaged one. The error has to name the damaged
    // file whether it comes first or second, so that the user knows which scene to look at.
    for (const row& r : cases) {
        const auto merged = merge_scene_lines(r.a, "a.xml", r.b, "b.xml");
        ASSERT_TRUE(merged.error) << r.named;
        EXPECT_NE(merged.error.text.find(r.named), std::string::npos) << merged.error.text;
    }
}

TEST_F(Montage, SceneMontageWritesAWellFormedSceneAndHandsItOn)
{
    auto write_scene = [](const std::string& file, const std::vector<std::string>& lines) {
        std::string text;
        // Lines end in CR LF, as in the documents of the scene writer.
        for (const std::string& l : lines) text += l + "\r\n";
        test_env::write_file(file, text);
    };
    write_scene(project + "/one.xml", scene_lines("Porosity", "A"));
    write_scene(path("two.xml"), scene_lines("", "B"));
    write_scene(path("three.xml"), scene_lines("Depth", "C"));
    const std::string out = path("montage.xml");
    // The output already exists, so the run also shows that an older montage is replaced and not
    // added to.
    test_env::write_file(out, "an older montage");
    // The first scene is given by its bare name and is found in the project folder; the other two
    // have full paths.
    const table rows = {{"", "File"}, {"1", "one.xml"}, {"2", path("two.xml")}, {"3", path("three.xml")}};
    collecting_run_context context;
    // The call returns an io_error, which is true on failure, so ASSERT_FALSE means that the
    // montage was written.
    ASSERT_FALSE(run_scene_montage(sheet_of(rows), montage_3d_fields{1, out, true}, context));
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_EQ(viewer_calls, std::vector<std::string>{out});
    // xmllint has to be on the path: a command that cannot be run gives a status other than 0 and
    // fails the check as well.
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + out + "'").c_str()), 0);
    const std::string text = test_env::read_file(out);
    for (const char* part : {"<NAME>Porosity</NAME>", "<NAME>Depth</NAME>", "<GROUP Name=\"A\"", "<GROUP Name=\"B\"",
                             "<GROUP Name=\"C\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The Depth legend belongs to the third scene, yet it must stand before the first scene's
    // group: legends are gathered in one block ahead of all the bodies.
    EXPECT_LT(text.find("Depth"), text.find("<GROUP Name=\"A\""));

    // A damaged scene stops the montage and leaves the output alone.
    write_scene(path("bad.xml"), {"<V3D>", "   <GROUP>"});
    // Forgets the viewer call of the good run; otherwise the check that the failed run starts no
    // viewer could not hold.
    viewer_calls.clear();
    // The sound scene comes first, so the failure arises after one scene has already been
    // accepted. The output must still be the earlier montage, byte for byte.
    const table damaged = {{"", "File"}, {"1", "one.xml"}, {"2", path("bad.xml")}};
    const io_error failure = run_scene_montage(sheet_of(damaged), montage_3d_fields{1, out, true}, context);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure.text.find("bad.xml"), std::string::npos) << failure.text;
    EXPECT_EQ(test_env::read_file(out), text);
    EXPECT_TRUE(viewer_calls.empty());
}

TEST_F(Montage, ScenesOfTheSceneWriterMergeIntoAValidScene)
{
    // Two scenes as the program writes them, the second one's empty
    // legends block written short as "<LEGENDS/>".
    auto write = [&](const std::string& group, bool legend) {
        // Each call writes a complete scene through the writer: the group is opened, filled and
        // closed before finish, and the file is used only after finish has reported no error.
        v3d_object scene;
        scene.begin_group(group);
        scene.write_line("Edge", 255, 1, {0, 0, 0}, {1, 1, 1});
        if (legend) scene.write_legend("Porosity", 2, "", 0, 10, 1, 0, 0, false);
        scene.end_group(group);
        EXPECT_FALSE(scene.finish());
        const std::string file = path(group + ".xml");
        // Each scene is moved to a name of its own, so both are there for the merge.
        fs::rename(scene.scene_file(), file);
        return file;
    };
    const std::string a = write("First", true);
    const std::string b = write("Second", false);
    std::string text = test_env::read_file(b);
    const size_t open = text.find("   <LEGENDS>\r\n</LEGENDS>");
    // Without this stop a changed layout of the writer would give npos, and the replace below
    // would throw instead of failing with a clear message.
    ASSERT_NE(open, std::string::npos);
    text.replace(open, std::string("   <LEGENDS>\r\n</LEGENDS>").size(), "   <LEGENDS/>");
    test_env::write_file(b, text);
    viewer_calls.clear();

    const std::string out = path("joined.xml");
    collecting_run_context context;
    ASSERT_FALSE(
        run_scene_montage(sheet_of({{"", "File"}, {"1", a}, {"2", b}}), montage_3d_fields{1, out, true}, context));
    int status = 0;
    const std::string dtd = source_root() + "app/vistrex3d2006/Vistrex3D2006.dtd";
    // The joined scene is checked against the viewer's DTD and not only for form. Error output is
    // folded into the report so that a failure shows what xmllint objected to.
    const std::string report =
        test_env::command_output("xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    const std::string joined = test_env::read_file(out);
    EXPECT_NE(joined.find("<NAME>Porosity</NAME>"), std::string::npos);
    EXPECT_LT(joined.find("<GROUP Name=\"First\""), joined.find("<GROUP Name=\"Second\""));
}

TEST_F(Montage, TheRasterLiesUnderOrOverTheHost)
{
    const std::string host = path("host.vs6");
    write_plot(host, [](diagram_object& p) { add_polyline(p, 0, {{0, 0}, {10, 10}}); });
    const std::string image = picture("air.png");
    for (const bool first : {true, false}) {
        const std::string out = path(first ? "under.vs6" : "over.vs6");
        collecting_run_context context;
        ASSERT_FALSE(append_raster({host, image, out, first, {1, 2, 8, 9}}, context));
        record_reader reader(out);
        ASSERT_FALSE(reader.error) << reader.error.text;
        std::vector<std::string> order;
        // Only these two kinds matter for the order; other records in the plot are skipped. A
        // record that comes earlier in the file lies under the later ones.
        for (const record& r : reader.records)
            if (r.kind == "raster" || r.kind == "polyline") order.push_back(r.kind);
        EXPECT_EQ(order, first ? (std::vector<std::string>{"raster", "polyline"})
                               : (std::vector<std::string>{"polyline", "raster"}));
        // at(0) throws if there is no raster, where [0] would be undefined.
        const record raster = reader.of("raster").at(0);
        // Whole numbers this small are exact in a double, so plain equality will do. The rectangle
        // {1, 2, 8, 9} comes back as the corners (1, 2) and (8, 9).
        EXPECT_EQ(raster.pts[0].x, 1);
        EXPECT_EQ(raster.pts[1].y, 9);
        // The plot holds the image file's full contents, as its byte count equals the size of the
        // file.
        EXPECT_EQ(raster.v.at("bytes"), double(test_env::read_file(image).size()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{path("under.vs6"), path("over.vs6")}));
    // The host is not changed.
    EXPECT_EQ(record_reader(host).of("raster").size(), 0u);

    collecting_run_context context;
    // For an absent image the error is only returned: nothing goes to the context, and no output
    // file is begun.
    const io_error failure = append_raster({host, path("none.png"), path("x.vs6"), true, {0, 0, 1, 1}}, context);
    EXPECT_EQ(failure.text, "The raster image file [" + path("none.png") + "] does not exist.");
    EXPECT_TRUE(context.reports.empty());
    EXPECT_FALSE(fs::exists(path("x.vs6")));
}

TEST_F(Montage, RasterPlotsFromTheDatasheetTakeLetteredCoordinates)
{
    picture("a.png");
    const std::string b = picture("b.png");
    raster_to_plot_options options;
    // 0 takes the rasters from the datasheet; 1, further down, takes input_file and box instead.
    options.single_file = 0;
    // Cells as a user of this locale types them.
    const std::string point = current_locale_separators().decimal;
    const table rows = {
        {"", "File", "XMin", "YMin", "XMax", "YMax"},
        {"1", "a.png", "12" + point + "5E", "7" + point + "1S", "20W", "3N"},
        {"2", "missing.png", "0", "0", "1", "1"},
        {"3", b, "0", "zero", "1", "1"},
        {"4", "  ", "0", "0", "1", "1"},
        {"5", b, "1", "2", "3", "4"},
    };
    collecting_run_context context;
    const std::string out = raster_to_plot(sheet_of(rows), options, context).value;
    EXPECT_EQ(shown, std::vector<std::string>{out});
    const std::vector<record> rasters = record_reader(out).of("raster");
    // Rows 1 and 5 give rasters. Row 2 names an absent file, row 3 has "zero" for a number and row
    // 4 only blanks for a name; each is left out without stopping the rows after it.
    ASSERT_EQ(rasters.size(), 2u);
    // E and N keep the sign, W and S turn it: 12.5E is 12.5, 7.1S is -7.1, 20W is -20 and 3N is 3.
    EXPECT_EQ(rasters[0].pts[0].x, 12.5);
    EXPECT_EQ(rasters[0].pts[0].y, -7.1);
    EXPECT_EQ(rasters[0].pts[1].x, -20);
    EXPECT_EQ(rasters[0].pts[1].y, 3);
    EXPECT_EQ(rasters[1].pts[1].y, 4);

    // One file in the rectangle of RECTANGLE_DIMENSIONS.
    options.single_file = 1;
    options.input_file = b;
    options.box = {5, 0, 0, 50};
    // The sheet is empty, so the one raster can only come from the options.
    const std::vector<record> single = record_reader(raster_to_plot(sheet_of({}), options, context).value).of("raster");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].pts[0].x, 5);
    EXPECT_EQ(single[0].pts[1].y, 50);
}

} // namespace
