// The programs over unit grids listed in the datasheet: cells naming
// files outside the project refused; GRIDS_2_STRAT's accumulating raises
// (the "_offset.grd" copies read back node by node against the listed
// grids plus the hand-worked offsets), GRIDS_2_STACK's elevations and
// colour ranges, GRIDS_2_FENCE's locator extent and panel names, and
// GRIDS_2_LOGS' depths (collar elevation minus the nearest node, worked
// by hand) with OVERWRITE, PROMPT, unknown units, boreholes outside a
// grid and the rows it must leave alone.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "commands/command_services.h"
#include "commands/strat_type_cache.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/grid_strat_options.h"
#include "diagramprograms/grid_strat_programs.h"
#include "diagramprograms/section_locator.h"
#include "platform/database.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"

namespace {

namespace fs = std::filesystem;
using unit_grids_test::element_texts;
using unit_grids_test::lattice;

// The NAME of every element of that kind, in document order.
std::vector<std::string> gsp_names_of(const std::vector<std::string>& lines, const std::string& element)
{
    std::vector<std::string> out;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
        if (lines[k].find("<" + element) != std::string::npos) {
            const auto names = element_texts({lines[k + 1]}, "NAME");
            out.push_back(names.empty() ? std::string() : names.front());
        }
    return out;
}

bool gsp_has_group(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& l : lines)
        if (l.find("<GROUP Name=\"" + name + "\"") != std::string::npos) return true;
    return false;
}

bool gsp_said(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

struct GridStratPrograms : unit_grids_test::UnitGridsFixture {
    datasheet_grid sheet{8, 1};
    // Where the programs report; nothing reaches the message boxes or the
    // status line.
    collecting_run_context context;

    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        ini_store& s = *settings_store;
        s.write_bool("GRIDMAP", "BOOLEAN_COLORS", false);
        s.write_integer("GRIDMAP", "BOOLEAN_TRUE_COLOR", 255);
        s.write_integer("GRIDMAP", "BOOLEAN_FALSE_COLOR", 16777215);
        s.write_bool("GRIDMAP", "PLOT_3D_FAULTS", false);
        s.write_bool("GRIDS_TO_STACK", "INCLUDE_PERIMETER", false);
        s.write_integer("FENCELOC", "STYLE", 1);
        s.write_bool("FENCELOC", "SHOW_MAP", false);
        s.write_bool("FENCELOC", "SNAP", false);
        // The locator's options are read as GRIDS_2_FENCE starts, the
        // profile line among them.
        for (const char* key : {"X1", "Y1", "X2", "Y2"}) s.write_float("PROFILE", key, 0);
        for (int c = 1; c < 8; ++c) sheet.SetCell(c, 0, "C" + std::to_string(c));
    }
    void TearDown() override
    {
        section_locator_hooks().show_map = nullptr;
        UnitGridsFixture::TearDown();
    }
    // A 3 x 2 grid of the project folder: node (i, j) = base + i + 10 j.
    std::string grid_file(const std::string& name, double base, double x0 = 0)
    {
        grid_object g = lattice(3, 2, x0, 0, 50, 100, [=](int i, int j) { return base + i + 10 * j; });
        const std::string file = project_folder() + "/" + name;
        EXPECT_FALSE(g.save_to_file(file));
        return file;
    }
    void row(int r, const std::vector<std::string>& cells)
    {
        if (sheet.RowCount() <= r) sheet.SetRowCount(r + 1);
        for (std::size_t c = 0; c < cells.size(); ++c) sheet.SetCell(int(c) + 1, r, cells[c]);
    }
    // The messages reported (not the status lines), and the status lines.
    std::vector<std::string> said() const
    {
        std::vector<std::string> out;
        for (const auto& [severity, text] : context.reports)
            if (severity != report_severity::status) out.push_back(text);
        return out;
    }
    std::vector<std::string> status_lines() const { return context.texts(report_severity::status); }
    // The columns of the datasheet rows: title 1, top 2, base 3, colour 4,
    // cutoff 5, offset 6.
    static grids_to_strat_options strat_options(bool explode, bool uniform, double separation)
    {
        grids_to_strat_options o;
        o.columns = {1, 2, 3, 4};
        o.cutoff_column = 5, o.offset_column = 6;
        o.explode = explode, o.uniform_spacing = uniform, o.separation_distance = separation;
        return o;
    }
    static grids_to_fence_options fence_options()
    {
        grids_to_fence_options o;
        o.columns = {1, 2, 3, 4};
        o.locator = read_section_locator_options();
        return o;
    }
    // Grid column 1, from 100 down by 25, Boolean colours.
    static grids_to_stack_options stack_options()
    {
        grids_to_stack_options o;
        o.grid_column = 1, o.top_elevation = 100, o.spacing = 25;
        o.boolean_colours = true, o.true_colour = 255, o.false_colour = 16777215;
        return o;
    }
    // Runs GRIDS_2_STRAT and gives the finished scene's lines.
    std::vector<std::string> strat(bool explode, bool uniform, double separation)
    {
        v3d_object scene;
        EXPECT_FALSE(e1_object().grids_to_strat_model(sheet, strat_options(explode, uniform, separation), context));
        return finished_lines(scene);
    }
    // A file of the project folder that starts as a grid and then holds a
    // node that is no number.
    std::string damaged_grid(const std::string& name)
    {
        const std::string file = project_folder() + "/" + name;
        FILE* f = std::fopen(file.c_str(), "w");
        EXPECT_TRUE(f);
        if (f) {
            std::fputs("0\r\n0\r\n2\r\n1\r\n50\r\n100\r\n1\r\n2\r\nnode\r\n", f);
            std::fclose(f);
        }
        return file;
    }
};

TEST_F(GridStratPrograms, GridCellsNamingFilesOutsideTheProjectAreRefused)
{
    const std::string folder = fs::path(project_folder()).lexically_normal().string();
    struct {
        const char* cell;
        std::string expected;  // empty: refused
    } cases[] = {
        {"top.grd", folder + "/top.grd"},
        {" sub\\top.grd ", folder + "/sub/top.grd"},
        {"sub/../top.grd", folder + "/top.grd"},
        {"../x.grd", ""},
        {"sub/../../x.grd", ""},
        {"/etc/x.grd", ""},
        {"..", ""},
    };
    for (const auto& c : cases) {
        context.reports.clear();
        row(1, {"Unit", c.cell});
        EXPECT_EQ(sheet_grid_file(sheet, 2, 1, context), c.expected) << c.cell;
        if (c.expected.empty())
            EXPECT_EQ(context.texts(report_severity::warning),
                      std::vector<std::string>{"Row 1, column 2 (\"C2\"): \"" + std::string(c.cell) +
                                               "\" names a file outside the project folder; the row is skipped."})
                << c.cell;
        else
            EXPECT_EQ(said(), std::vector<std::string>{}) << c.cell;
    }
    context.reports.clear();
    row(1, {"Unit", ""});
    EXPECT_EQ(sheet_grid_file(sheet, 2, 1, context), "");
    EXPECT_TRUE(context.reports.empty());
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(GridStratPrograms, TheInstalledMenusDeclareEveryOptionTheProgramsRead)
{
    // The defaults built from Tables/menus.txt hold every key the seven
    // programs, their branches and the grid surfaces they draw read.
    unit_grids_test::build_installed_defaults();
    const std::pair<const char*, const char*> keys[] = {
        {"GRIDS_TO_STRAT", "TITLE_COLUMN"}, {"GRIDS_TO_STRAT", "SUPERFACE_COLUMN"},
        {"GRIDS_TO_STRAT", "SUBFACE_COLUMN"}, {"GRIDS_TO_STRAT", "COLOR_COLUMN"},
        {"GRIDS_TO_STRAT", "CUTOFF_COLUMN"}, {"GRIDS_TO_STRAT", "OFFSET_COLUMN"}, {"GRIDS_TO_STRAT", "EXPLODE"},
        {"GRIDS_TO_STRAT", "UNIFORM_SPACING"}, {"GRIDS_TO_STRAT", "SEPARATION_DISTANCE"},
        {"GRIDS_TO_FENCE", "SMOOTHING"}, {"GRIDS_TO_STACK", "TOP_ELEVATION"}, {"GRIDS_TO_STACK", "SPACING"},
        {"GRIDS_TO_STACK", "GRID_COLUMN"}, {"GRIDS_TO_STACK", "INCLUDE_PERIMETER"},
        {"GRIDS_2_LOGS", "UNIT_NAME_COLUMN"}, {"GRIDS_2_LOGS", "SUPERFACE_COLUMN"},
        {"GRIDS_2_LOGS", "SUBFACE_COLUMN"}, {"GRIDS_2_LOGS", "OVERWRITE"}, {"GRIDS_2_LOGS", "PROMPT"},
        {"3DCONTACTS", "ALL_POINTS"}, {"2D_STRUCTURE", "STRAT_UNIT"}, {"2D_STRUCTURE", "SUPERFACE"},
        {"2D_STRUCTURE", "GRID_NAME"}, {"3D_STRUCTURE", "STRAT_UNIT"}, {"3D_STRUCTURE", "SUPERFACE"},
        {"3D_STRUCTURE", "GRID_NAME"}, {"GRIDMAP", "FLAT_SURFACE"}, {"GRIDMAP", "FLAT_SURFACE_ELEVATION"},
        {"GRIDMAP", "BOOLEAN_COLORS"}, {"GRIDMAP", "BOOLEAN_TRUE_COLOR"}, {"GRIDMAP", "BOOLEAN_FALSE_COLOR"},
        {"GRIDMAP", "SKIRT"}, {"GRIDMAP", "SKIRT_FRAME_RADIUS"}, {"GRID_PERIMETER", "COLOR"},
        {"GRID_PERIMETER", "RADIUS"}, {"FENCELOC", "STYLE"},
    };
    for (const auto& [section, key] : keys) EXPECT_TRUE(settings_store->value_exists(section, key)) << section << " " << key;
    EXPECT_EQ(settings_store->read_integer("GRIDS_TO_STRAT", "SUBFACE_COLUMN", 0), 3);
    EXPECT_TRUE(settings_store->read_bool("2D_STRUCTURE", "SUPERFACE", false));
}

TEST_F(GridStratPrograms, OffsetCopiesAreNamedAfterTheGridWithoutItsExtension)
{
    EXPECT_EQ(offset_grid_name("/p/top.grd"), "/p/top_offset.grd");
    EXPECT_EQ(offset_grid_name("/p/unit.a.grd"), "/p/unit.a_offset.grd");
    EXPECT_EQ(offset_grid_name("/p.grd/top"), "/p.grd/top_offset.grd");
}

TEST_F(GridStratPrograms, ExplodedUnitsRiseByTheAccumulatedOffset)
{
    grid_file("a_top.grd", 100), grid_file("a_base.grd", 90);
    grid_file("b_top.grd", 80), grid_file("b_base.grd", 70);
    grid_file("c_top.grd", 60), grid_file("c_base.grd", 50);
    struct {
        const char* what;
        bool uniform;
        double separation;
        double raise[3];
    } cases[] = {
        {"uniform spacing of 10", true, 10, {10, 20, 30}},
        {"offsets 10, 20 and 5 from the column", false, 99, {10, 30, 35}},
    };
    for (const auto& c : cases) {
        row(1, {"A", "a_top.grd", "a_base.grd", "255", "0.5", "10"});
        row(2, {"B", "b_top.grd", "b_base.grd", "65280", "1", "20"});
        row(3, {"C", "c_top.grd", "c_base.grd", "0", "0", "5"});
        const auto lines = strat(true, c.uniform, c.separation);
        EXPECT_EQ(gsp_names_of(lines, "STRATUNIT"), (std::vector<std::string>{"A", "B", "C"})) << c.what;
        EXPECT_TRUE(gsp_has_group(lines, "Stratigraphic Model"));
        const auto tops = element_texts(lines, "TOP_GRID");
        ASSERT_EQ(tops.size(), 3u) << c.what;
        EXPECT_EQ(tops[0], "a_top_offset.grd");
        EXPECT_EQ(element_texts(lines, "BASE_GRID")[2], "c_base_offset.grd");
        EXPECT_EQ(element_texts(lines, "HEIGHT"), (std::vector<std::string>{"0.500000", "1.000000", "0.000000"}));
        const char* names[3] = {"a", "b", "c"};
        for (int u = 0; u < 3; ++u)
            for (const char* face : {"_top", "_base"}) {
                grid_object listed, raised;
                const std::string stem = project_folder() + "/" + names[u] + face;
                ASSERT_FALSE(listed.load_from_file(stem + ".grd"));
                ASSERT_FALSE(raised.load_from_file(stem + "_offset.grd"));
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 2; ++j)
                        EXPECT_DOUBLE_EQ(raised.get_node(i, j), listed.get_node(i, j) + c.raise[u])
                            << c.what << " " << stem;
            }
    }
    // Without EXPLODE the listed grids themselves are shown.
    const auto lines = strat(false, true, 10);
    EXPECT_EQ(element_texts(lines, "TOP_GRID")[1], "b_top.grd");
}

TEST_F(GridStratPrograms, StratRowsWithBadCellsOrMissingGridsAreSkipped)
{
    grid_file("a_top.grd", 100), grid_file("a_base.grd", 90);
    row(1, {"NoNumber", "a_top.grd", "a_base.grd", "0", "thin", "0"});
    row(2, {"Outside", "../a_top.grd", "a_base.grd", "0", "1", "0"});
    row(3, {"Missing", "a_top.grd", "gone.grd", "0", "1", "0"});
    row(4, {"BadOffset", "a_top.grd", "a_base.grd", "0", "1", ""});
    row(5, {"", "a_top.grd", "a_base.grd", "0", "1", "0"});
    row(6, {"Kept", "a_top.grd", "a_base.grd", "0", "1", "7"});
    const auto lines = strat(true, false, 0);
    EXPECT_EQ(gsp_names_of(lines, "STRATUNIT"), std::vector<std::string>{"Kept"});
    const auto texts = context.texts(report_severity::warning);
    EXPECT_TRUE(gsp_said(texts, "Row 1, column 5 (\"C5\"): the minimum thickness \"thin\" is no number"));
    EXPECT_TRUE(gsp_said(texts, "Row 2, column 2 (\"C2\"): \"../a_top.grd\" names a file outside"));
    EXPECT_TRUE(gsp_said(texts, "Row 4, column 6 (\"C6\"): the offset is empty"));
    EXPECT_TRUE(gsp_said(status_lines(), "Warning: " + project_folder() + "/gone.grd does not exist."));
    // Skipped rows are no failure, and nothing went past the context.
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(messages->texts().empty());
    // The one unit drawn is raised by its own offset only.
    grid_object raised;
    ASSERT_FALSE(raised.load_from_file(project_folder() + "/a_top_offset.grd"));
    EXPECT_DOUBLE_EQ(raised.get_node(0, 0), 107);
    EXPECT_FALSE(fs::exists(fs::path(project_folder()).parent_path() / "a_top_offset.grd"));
}

TEST_F(GridStratPrograms, StackedSheetsDropBySpacingAndColourOverTheirOwnRange)
{
    grid_file("s1.grd", 10), grid_file("s2.grd", 20), grid_file("s3.grd", 30);
    row(1, {"s1.grd"});
    row(2, {""});
    row(3, {"s2.grd"});
    row(4, {"s3.grd"});
    v3d_object scene;
    EXPECT_FALSE(e1_object().grids_to_stack(sheet, stack_options(), context));
    const auto lines = finished_lines(scene);
    EXPECT_EQ(element_texts(lines, "ELEVATION"), (std::vector<std::string>{"100.000000", "75.000000", "50.000000"}));
    EXPECT_EQ(element_texts(lines, "GRID_NAME"), (std::vector<std::string>{"s1.grd", "s2.grd", "s3.grd"}));
    // Nodes base + i + 10 j over 3 x 2: the range is base to base + 12.
    EXPECT_EQ(element_texts(lines, "MINIMUM_VALUE"),
              (std::vector<std::string>{"10.000000", "20.000000", "30.000000"}));
    EXPECT_EQ(element_texts(lines, "MAXIMUM_VALUE"),
              (std::vector<std::string>{"22.000000", "32.000000", "42.000000"}));
    // Boolean colours through the colour table of the project folder.
    EXPECT_TRUE(fs::is_regular_file(project_folder() + "/BCOLORS.TAB"));
}

TEST_F(GridStratPrograms, FenceIsLocatedOverTheTopGridsAndNamesItsPanels)
{
    grid_file("a_top.grd", 100, 0), grid_file("a_base.grd", 90, 0);
    grid_file("b_top.grd", 80, 500), grid_file("b_base.grd", 70, 500);
    row(1, {"A", "a_top.grd", "a_base.grd", "255"});
    row(2, {"B", "b_top.grd", "b_base.grd", "65280"});
    row(3, {"C", "c_top.grd", "a_base.grd", "0"});
    row(4, {"D", "a_top.grd", "../a_base.grd", "0"});
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 100, 0), (20, 50, 20.125, 100);");
    std::optional<section_map_request> asked;
    section_locator_hooks().show_map = [&](section_map_request& r) {
        asked = r;
        return true;
    };
    v3d_object scene;
    EXPECT_FALSE(e1_object().grids_to_fence(sheet, fence_options(), context));
    const auto lines = finished_lines(scene);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->mode, 3);
    EXPECT_EQ(asked->x_min, 0);
    EXPECT_EQ(asked->x_max, 600);
    EXPECT_EQ(asked->y_min, 0);
    EXPECT_EQ(asked->y_max, 100);
    // The names have 2 decimals in the file-number text (20.125 to the
    // even 20.12).
    const std::string first = "0.00 0.00 100.00 0.00";
    const std::string second = "20.00 50.00 20.12 100.00";
    const auto names = gsp_names_of(lines, "TRI_LIST");
    // A hangs one curtain on each panel; B's grids lie 500 east, beyond
    // both panels, so B draws none there.
    EXPECT_EQ(std::count(names.begin(), names.end(), first), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), second), 1);
    for (const char* group : {"Stratigraphic Fence", "A", "B"}) EXPECT_TRUE(gsp_has_group(lines, group)) << group;
    EXPECT_FALSE(gsp_has_group(lines, "C"));
    EXPECT_FALSE(gsp_has_group(lines, "D"));
    // The refused cell is reported once, though both passes read the row.
    const auto texts = said();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("\"../a_base.grd\" names a file") != std::string::npos; }),
              1);
    EXPECT_TRUE(gsp_said(context.texts(report_severity::warning),
                         "Warning: " + project_folder() + "/c_top.grd does not exist."));
    EXPECT_TRUE(gsp_said(status_lines(), "Warning: " + project_folder() + "/c_top.grd does not exist."));
}

TEST_F(GridStratPrograms, FenceWithoutAReadableTopGridLocatesNothing)
{
    row(1, {"A", "none.grd", "none.grd", "0"});
    bool asked = false;
    section_locator_hooks().show_map = [&](section_map_request&) { return asked = true; };
    // The failure is the command's to show.
    const io_error failed = e1_object().grids_to_fence(sheet, fence_options(), context);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.text, "Error: None of the listed top grids could be read.");
    EXPECT_FALSE(asked);
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_EQ(messages->texts(), std::vector<std::string>{});
}

TEST_F(GridStratPrograms, AGridThatCannotBeReadIsToldAndFailsTheRunAfterTheOtherRows)
{
    // Each program over one good row and one damaged grid: the reader's
    // error names the file, the good row is still made, and the run fails
    // with nothing more to say.
    grid_file("a_top.grd", 100), grid_file("a_base.grd", 90);
    damaged_grid("bad.grd");
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 100, 0);");
    section_locator_hooks().show_map = [](section_map_request&) { return true; };
    struct {
        const char* what;
        std::vector<std::string> good_row, bad_row;
        std::function<io_error()> run;
        const char* element;  // one of them per good row
    } cases[] = {
        {"GRIDS_2_STACK", {"a_top.grd"}, {"bad.grd"},
         [&] { return e1_object().grids_to_stack(sheet, stack_options(), context); }, "ELEVATION"},
        {"GRIDS_2_STRAT", {"A", "a_top.grd", "a_base.grd", "0", "1", "0"}, {"B", "bad.grd", "a_base.grd", "0", "1", "0"},
         [&] { return e1_object().grids_to_strat_model(sheet, strat_options(true, true, 10), context); }, "STRATUNIT"},
        {"GRIDS_2_FENCE", {"A", "a_top.grd", "a_base.grd", "0"}, {"B", "a_top.grd", "bad.grd", "0"},
         [&] { return e1_object().grids_to_fence(sheet, fence_options(), context); }, "TRI_LIST"},
    };
    for (const auto& c : cases) {
        sheet.SetRowCount(1);
        row(1, c.good_row);
        row(2, c.bad_row);
        context.reports.clear();
        messages->messages.clear();
        std::vector<std::string> lines;
        {
            v3d_object scene;
            const io_error failed = c.run();
            EXPECT_TRUE(failed.failed()) << c.what;
            EXPECT_EQ(failed.text, "") << c.what;
            lines = finished_lines(scene);
        }
        const auto errors = context.texts(report_severity::error);
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_TRUE(gsp_said(errors, "bad.grd")) << c.what << ": " << errors.front();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find("<" + std::string(c.element)) != std::string::npos; }),
                  1)
            << c.what;
        EXPECT_TRUE(messages->texts().empty()) << c.what;
    }
}

// Three boreholes on the grids' nodes and one beside them; Sand is logged
// in A (with a comment and a second interval), Gravel in A and B.
struct GridsToLogs : GridStratPrograms {
    void SetUp() override
    {
        GridStratPrograms::SetUp();
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (1, 'A', 0, 0, 120, 100, 1, 1, 0), (2, 'B', 52, 97, 130, 100, 1, 1, 0), "
            "(3, 'C', 400, 0, 100, 100, 1, 1, 0), (4, 'D', 100, 100, 100, 100, 0, 1, 0);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, "
            "PatternSize, PatternThick, ShowInLegend) VALUES (3, 'Sand', 10, 255, 0, 1, 1, 1, 1), "
            "(1, 'Clay', 20, 65280, 0, 1, 1, 1, 1), (4, 'Gravel', 40, 0, 0, 1, 1, 1, 1);"
            "INSERT INTO Stratigraphy (StratId, BhId, StratTypeId, Depth1, Depth2, Comment) VALUES "
            "(10, 1, 3, 5, 12, 'keep me'), (11, 1, 3, 30, 35, 'second'), (12, 1, 4, 50, 60, 'gravel'), "
            "(13, 2, 4, 50, 60, NULL);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        command_hooks().strat_types = [] { return strat_type_records(*dm); };
        ini_store& s = *settings_store;
        s.write_integer("GRIDS_2_LOGS", "UNIT_NAME_COLUMN", 1);
        s.write_integer("GRIDS_2_LOGS", "SUPERFACE_COLUMN", 2);
        s.write_integer("GRIDS_2_LOGS", "SUBFACE_COLUMN", 3);
        s.write_bool("GRIDS_2_LOGS", "OVERWRITE", false);
        s.write_bool("GRIDS_2_LOGS", "PROMPT", false);
        // Nodes at x 0, 50, 100 and y 0, 100: value base + i + 10 j.
        grid_file("sand_top.grd", 110), grid_file("sand_base.grd", 100);
        grid_file("clay_top.grd", 100), grid_file("clay_base.grd", 70);
        row(1, {"sand", "sand_top.grd", "sand_base.grd"});
        row(2, {"CLAY", "clay_top.grd", "clay_base.grd"});
        row(3, {"Shale", "clay_top.grd", "clay_base.grd"});
    }
    struct strat_row {
        int64_t bh, type;
        std::optional<double> d1, d2;
        std::string comment;
        bool operator==(const strat_row&) const = default;
        friend void PrintTo(const strat_row& r, std::ostream* os)
        {
            const auto depth = [](const std::optional<double>& d) { return d ? std::to_string(*d) : "null"; };
            *os << "{" << r.bh << ", " << r.type << ", " << depth(r.d1) << ", " << depth(r.d2) << ", \"" << r.comment
                << "\"}";
        }
    };
    std::vector<strat_row> rows()
    {
        std::vector<strat_row> out;
        db_statement q = dm->connection().prepare(
            "SELECT BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy ORDER BY BhId, StratTypeId, StratId");
        while (q.next_row())
            out.push_back({q.integer(0), q.integer(1), q.is_null(2) ? std::nullopt : std::optional(q.real(2)),
                           q.is_null(3) ? std::nullopt : std::optional(q.real(3)), q.is_null(4) ? "" : q.text(4)});
        return out;
    }
    // GRIDS_2_LOGS with the options as the settings hold them when it
    // starts.
    io_error logs() { return e1_object().grids_to_logs(sheet, read_grids_to_logs_options(), context); }
    std::vector<int64_t> marked()
    {
        std::vector<int64_t> out;
        db_statement q = dm->connection().prepare("SELECT BhId FROM Location WHERE NeedXYZCalc <> 0 ORDER BY BhId");
        while (q.next_row()) out.push_back(q.integer(0));
        return out;
    }
};

TEST_F(GridsToLogs, DepthsAreTheCollarLessTheNearestNodeAndOnlyNamedUnitsChange)
{
    struct {
        const char* what;
        bool overwrite, prompt;
        std::optional<double> sand_top_a, sand_base_a;
    } cases[] = {
        // A keeps its logged Sand; B and C get what the grids give.
        {"OVERWRITE off", false, false, 5, 12},
        // A at node (0, 0): 120 - 110 and 120 - 100.
        {"OVERWRITE on", true, false, 10, 20},
        // Nobody answers the question: No keeps the old depths.
        {"OVERWRITE and PROMPT", true, true, 5, 12},
    };
    for (const auto& c : cases) {
        sql("UPDATE Stratigraphy SET Depth1 = 5, Depth2 = 12 WHERE StratId = 10; DELETE FROM Stratigraphy WHERE "
            "StratId > 13; UPDATE Location SET NeedXYZCalc = 0;");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        settings_store->write_bool("GRIDS_2_LOGS", "OVERWRITE", c.overwrite);
        settings_store->write_bool("GRIDS_2_LOGS", "PROMPT", c.prompt);
        messages->messages.clear();
        context.reports.clear();
        ASSERT_TRUE(dm->qLocation.locate("Name", db_value(std::string("B"))));
        // An unknown unit is told, and is no failure of the run.
        EXPECT_FALSE(logs()) << c.what;
        // The borehole list is left where it was.
        EXPECT_EQ(dm->qLocation.field("Name").as_text(), "B") << c.what;
        // B at (52, 97) takes node (1, 1): Sand 121 / 111, Clay 111 / 81,
        // below a collar of 130. C lies outside every grid.
        const std::vector<strat_row> expected = {
            {1, 1, 120 - 100.0, 120 - 70.0, ""},
            {1, 3, c.sand_top_a, c.sand_base_a, "keep me"},
            {1, 3, 30, 35, "second"},
            {1, 4, 50, 60, "gravel"},
            {2, 1, 130 - 111.0, 130 - 81.0, ""},
            {2, 3, 130 - 121.0, 130 - 111.0, ""},
            {2, 4, 50, 60, ""},
        };
        EXPECT_EQ(rows(), expected) << c.what;
        EXPECT_EQ(marked(), (std::vector<int64_t>{1, 2, 3})) << c.what;
        const auto texts = said();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) {
                                    return t.find("Error: Unable to locate \"Shale\" within stratigraphy table.") !=
                                           std::string::npos;
                                }),
                  1)
            << c.what;
        // The question is a dialog of its own.
        EXPECT_EQ(gsp_said(messages->texts(), "Log: A\r\rUnit = sand (TOP)\r\rOld Depth = " + format_real(2, 5) +
                                                  "\r\rNew Top = " + format_real(2, 10)),
                  c.prompt)
            << c.what;
        EXPECT_TRUE(gsp_said(status_lines(), "Formation = CLAY Borehole = B Superface = " + format_real(3, 19)));
    }
}

TEST_F(GridsToLogs, ARunThatWritesNoLogSaysWhyAndChangesNothing)
{
    const std::vector<strat_row> before = rows();
    std::vector<nothing_to_draw> cases = borehole_removals();
    // No change: the datasheet's names are cleared.
    cases.push_back({"", "the datasheet's unit name column (UNIT_NAME_COLUMN 1) names no unit."});
    for (const nothing_to_draw& c : cases) {
        const bool first = &c == &cases[0];
        if (!c.change.empty()) {
            sql(c.change);
            ASSERT_EQ(dm->RefreshDatabase(), 1);
        } else {
            sheet.SetRowCount(1);
            sheet.SetRowCount(4);
        }
        context.reports.clear();
        EXPECT_FALSE(logs()) << c.change;
        const auto texts = said();
        ASSERT_FALSE(texts.empty()) << c.change;
        EXPECT_EQ(texts.back(), "GRIDS_2_LOGS makes no logs: " + c.why) << c.change;
        // The disabled boreholes keep their rows.
        EXPECT_EQ(rows(), first ? before : std::vector<strat_row>{}) << c.change;
        EXPECT_TRUE(marked().empty()) << c.change;
    }
}

TEST_F(GridsToLogs, MissingNodesAndGridsGiveNoDepth)
{
    grid_object holes = lattice(3, 2, 0, 0, 50, 100, [](int i, int j) { return i == 1 && j == 1 ? NULL_NODE : 90.0; });
    ASSERT_FALSE(holes.save_to_file(project_folder() + "/holes.grd"));
    grid_object deep = lattice(3, 2, 0, 0, 50, 100, [](int, int) { return 40.0; });
    ASSERT_FALSE(deep.save_to_file(project_folder() + "/deep.grd"));
    settings_store->write_bool("GRIDS_2_LOGS", "OVERWRITE", true);
    sheet.SetRowCount(1);
    // Clay: A's top from node (0, 0), no base (the grid is missing), so
    // a unit with only its top; B's node is missing. Gravel: the top cell
    // is refused, so the logged tops stay and only the bases change.
    row(1, {"Clay", "holes.grd", "nowhere.grd"});
    row(2, {"Gravel", "../outside.grd", "deep.grd"});
    EXPECT_FALSE(logs());
    const std::vector<strat_row> expected = {
        {1, 1, 120 - 90.0, std::nullopt, ""},
        {1, 3, 5, 12, "keep me"},
        {1, 3, 30, 35, "second"},
        {1, 4, 50, 120 - 40.0, "gravel"},
        {2, 4, 50, 130 - 40.0, ""},
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(marked(), (std::vector<int64_t>{1, 2, 3}));
    const auto texts = said();
    // One message for the missing grid, however many boreholes ask for it.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const std::string& t) {
                                return t.find("Error: " + project_folder() + "/nowhere.grd does not exist.") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_TRUE(gsp_said(texts, "\"../outside.grd\" names a file outside the project folder"));
    EXPECT_FALSE(gsp_said(texts, "Borehole B, unit Clay"));
}

TEST_F(GridsToLogs, NodesThatAreNoElevationAndBasesAboveTopsAreRefusedByName)
{
    // A samples node (0, 0), B node (1, 1).
    const auto node_of = [](double at_a, double at_b) {
        return [=](int i, int j) { return i == 0 && j == 0 ? at_a : i == 1 && j == 1 ? at_b : 90.0; };
    };
    ASSERT_FALSE(lattice(3, 2, 0, 0, 50, 100, node_of(std::nan(""), 1e20)).save_to_file(project_folder() + "/odd.grd"));
    ASSERT_FALSE(lattice(3, 2, 0, 0, 50, 100, node_of(INFINITY, 60)).save_to_file(project_folder() + "/inf.grd"));
    ASSERT_FALSE(lattice(3, 2, 0, 0, 50, 100, node_of(60, 70)).save_to_file(project_folder() + "/low.grd"));
    settings_store->write_bool("GRIDS_2_LOGS", "OVERWRITE", true);
    sheet.SetRowCount(1);
    // Clay: both tops are no elevation, the bases are good. Sand: the
    // tops lie below the bases (A 60 below, base 20; B 60, base 19).
    // Gravel: A's base is infinite, B's is fine.
    row(1, {"Clay", "odd.grd", "clay_base.grd"});
    row(2, {"Sand", "low.grd", "sand_base.grd"});
    row(3, {"Gravel", "", "inf.grd"});
    EXPECT_FALSE(logs());
    const std::vector<strat_row> expected = {
        {1, 1, std::nullopt, 120 - 70.0, ""},
        {1, 3, 5, 12, "keep me"},
        {1, 3, 30, 35, "second"},
        {1, 4, 50, 60, "gravel"},
        {2, 1, std::nullopt, 130 - 81.0, ""},
        {2, 4, 50, 130 - 60.0, ""},
    };
    EXPECT_EQ(rows(), expected);
    const auto texts = context.texts(report_severity::warning);
    for (const char* line : {"Borehole A, unit Clay: the superface grid", "Borehole B, unit Clay: the superface grid",
                             "Borehole A, unit Gravel: the subface grid", "Borehole A, unit Sand: the base depth",
                             "Borehole B, unit Sand: the base depth"})
        EXPECT_TRUE(gsp_said(texts, line)) << line;
    EXPECT_TRUE(gsp_said(texts, "gives 1e+20, which is no plausible elevation; the depth was not stored."));
    EXPECT_FALSE(gsp_said(texts, "NOT NULL"));
}

TEST_F(GridsToLogs, AGridThatCannotBeReadIsToldOnceAndFailsTheRunAfterTheOtherUnits)
{
    damaged_grid("bad.grd");
    sheet.SetRowCount(1);
    row(1, {"Clay", "bad.grd", "clay_base.grd"});
    const io_error failed = logs();
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.text, "");
    // The bases were stored at A and B all the same.
    const std::vector<strat_row> expected = {
        {1, 1, std::nullopt, 120 - 70.0, ""},
        {1, 3, 5, 12, "keep me"},
        {1, 3, 30, 35, "second"},
        {1, 4, 50, 60, "gravel"},
        {2, 1, std::nullopt, 130 - 81.0, ""},
        {2, 4, 50, 60, ""},
    };
    EXPECT_EQ(rows(), expected);
    const auto errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(gsp_said(errors, "bad.grd")) << errors.front();
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(GridsToLogs, ADatabaseThatIsNotOpenFailsTheRunWithItsReason)
{
    // The borehole list closed, as before a project is opened.
    sheet.SetRowCount(1);
    row(1, {"Clay", "clay_top.grd", "clay_base.grd"});
    dm->qLocation.close();
    const io_error failed = logs();
    EXPECT_EQ(failed.text, "The project database is not open.");
    EXPECT_TRUE(said().empty());
    EXPECT_TRUE(messages->texts().empty());
}

} // namespace
