// The contact and structure maps over five holes: 3D_CONTACTS grids every
// unit with three points or more (before and after declustering) into
// its make_file_name grid, shows each as a wire ELEVGRID coloured over
// the grid's range, asks for the dimensions once or per unit, and keeps
// what it gridded when the dialog is cancelled; 2D_STRUCTURE and
// 3D_STRUCTURE need one point and colour the surface over the contacts'
// elevations.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/map_options.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/gridding/solid_test_support.h"

namespace {

namespace fs = std::filesystem;

using unit_grids_test::element_texts;

std::size_t cmt_count(const std::vector<std::string>& lines, const std::string& part)
{
    std::size_t n = 0;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

// Holes A to D at the corners of a 100 x 100 box and E at its centre,
// gridded by the closest point on the project's 2 x 2 lattice.
struct ContactMaps : unit_grids_test::BoxGriddingFixture {
    int dialogs = 0;
    int cancel_at = -1;

    void SetUp() override
    {
        BoxGriddingFixture::SetUp();
        ini_store& s = *settings_store;
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
        s.write_bool("GRIDMAP", "FLAT_SURFACE", false);
        s.write_float("GRIDMAP", "FLAT_SURFACE_ELEVATION", 0);
        s.write_bool("GRIDMAP", "BOOLEAN_COLORS", false);
        s.write_integer("GRIDMAP", "BOOLEAN_TRUE_COLOR", 255);
        s.write_integer("GRIDMAP", "BOOLEAN_FALSE_COLOR", 16777215);
        s.write_bool("GRIDMAP", "SKIRT", false);
        s.write_bool("GRIDMAP", "PLOT_3D_FAULTS", false);
        gridding_hooks().confirm_dimensions = [this](grid_size_form&) { return dialogs++ != cancel_at; };
        // Sand everywhere (tops at 100 less 0 to 4), Sand/Clay in four,
        // Gravel in A and B only, Silt in A, in F beside it and in D.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 0, 0, 100, 100, 1, 1), (2, 'B', 100, 0, 101, 100, 1, 1), (3, 'C', 0, 100, 102, 100, 1, 1), "
            "(4, 'D', 100, 100, 103, 100, 1, 1), (5, 'E', 50, 50, 104, 100, 1, 1), (6, 'F', 1, 1, 100, 100, 1, 1);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, "
            "PatternSize, PatternThick, ShowInLegend) VALUES (3, 'Sand', 10, 255, 0, 1, 1, 1, 1), "
            "(1, 'Sand/Clay', 20, 65280, 0, 1, 1, 1, 1), (4, 'Gravel', 40, 0, 0, 1, 1, 1, 1), "
            "(5, 'Silt', 50, 0, 0, 1, 1, 1, 1);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES "
            "(1, 3, 0, 10), (2, 3, 2, 10), (3, 3, 4, 10), (4, 3, 6, 10), (5, 3, 14, 20), "
            "(1, 1, 10, 40), (2, 1, 10, 40), (3, 1, 10, 40), (4, 1, 10, 25), "
            "(1, 4, 50, 60), (2, 4, 50, 60), (1, 5, 60, 70), (6, 5, 60, 70), (4, 5, 60, 70);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    std::vector<std::string> scene_lines()
    {
        EXPECT_EQ(viewer_calls.size(), 1u);
        if (viewer_calls.empty()) return {};
        expect_valid_scene(viewer_calls.back());
        return scene_test::raw_lines(viewer_calls.back());
    }
    // The engine tells the user through its context, never in a box.
    bool box_said(const std::string& text) const
    {
        for (const std::string& t : messages->texts()) EXPECT_EQ(t.find(text), std::string::npos) << t;
        for (const std::string& t : context.texts(report_severity::information))
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    io_error contacts(bool project_extents)
    {
        contacts_3d_options o;
        o.project_extents = project_extents;
        return e1_object().contacts_3d(o, context);
    }
    // The unit's structure with the GRIDMAP colours of SetUp.
    io_error structure(bool two_d, int32_t unit, bool top, const std::string& grid, bool boolean_colours = false)
    {
        structure_map_options o;
        o.unit = unit;
        o.face = top ? 1 : 0;
        o.grid_name = grid;
        o.boolean_colours = boolean_colours;
        o.true_colour = 255;
        o.false_colour = 16777215;
        return e1_object().structure_map(two_d, o, context);
    }
    collecting_run_context context;
};

TEST_F(ContactMaps, EveryUnitWithThreeContactsBecomesAWireSurface)
{
    struct {
        bool all_points;
        int dialogs;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& c : cases) {
        viewer_calls.clear();
        dialogs = 0;
        context.reports.clear();
        EXPECT_FALSE(contacts(c.all_points).failed());
        const auto lines = scene_lines();
        EXPECT_EQ(cmt_count(lines, "<ELEVGRID"), 2u) << c.all_points;
        EXPECT_EQ(cmt_count(lines, "<GROUP Name=\"Stratigraphic Contacts\""), 1u);
        EXPECT_EQ(element_texts(lines, "GRID_NAME"), (std::vector<std::string>{"Sand_.grd", "SandClay_.grd"}));
        EXPECT_EQ(cmt_count(lines, "Fill_Type=\"ftWire\""), 2u);
        EXPECT_EQ(dialogs, c.dialogs) << c.all_points;
        // Gravel has two contacts; of Silt's three, A's and F's fall into
        // one declustering cell.
        EXPECT_TRUE(box_said("Unable to generate surface for Gravel.  Only 2 point(s)."));
        EXPECT_TRUE(box_said("Unable to generate surface for Silt.  Only 2 point(s) after declustering."));
    }
    // The grid's range colours the surface: Sand's nodes are the corner
    // holes' tops 100, 99, 98, 97.
    grid_object sand;
    ASSERT_FALSE(sand.load_from_file(project_folder() + "/Sand_.grd"));
    EXPECT_DOUBLE_EQ(sand.get_node(0, 0), 100);
    EXPECT_DOUBLE_EQ(sand.get_node(1, 1), 97);
    EXPECT_TRUE(fs::is_regular_file(project_folder() + "/SandClay_.grd"));
    const auto lines = scene_test::raw_lines(viewer_calls.back());
    EXPECT_EQ(element_texts(lines, "MINIMUM_VALUE").front(), "97.000000");
    EXPECT_EQ(element_texts(lines, "MAXIMUM_VALUE").front(), "100.000000");
}

TEST_F(ContactMaps, ACancelledDimensionsDialogKeepsTheUnitsSoFar)
{
    cancel_at = 1;
    EXPECT_FALSE(contacts(false).failed());
    const auto lines = scene_lines();
    EXPECT_EQ(element_texts(lines, "GRID_NAME"), std::vector<std::string>{"Sand_.grd"});
    EXPECT_FALSE(fs::exists(project_folder() + "/SandClay_.grd"));
}

TEST_F(ContactMaps, StructureSurfaceIsColouredOverTheContactElevations)
{
    const std::string grid = project_folder() + "/sand_structure.grd";
    EXPECT_FALSE(structure(false, 3, true, grid, true).failed());
    const auto lines = scene_lines();
    EXPECT_EQ(cmt_count(lines, "<GROUP Name=\"Sand Structure\""), 1u);
    // Tops 100, 99, 98, 97 and E's 90: the contacts' range, not the
    // grid's 97 to 100.
    EXPECT_EQ(element_texts(lines, "MINIMUM_VALUE").front(), "90.000000");
    EXPECT_EQ(element_texts(lines, "MAXIMUM_VALUE").front(), "100.000000");
    EXPECT_TRUE(fs::is_regular_file(project_folder() + "/BCOLORS.TAB"));

    // Bases of Gravel: two points are enough; the 2D map is shown.
    const std::string gravel = project_folder() + "/gravel.grd";
    EXPECT_FALSE(structure(true, 4, false, gravel).failed());
    EXPECT_TRUE(fs::is_regular_file(gravel));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(viewer_calls.size(), 1u);
}

TEST_F(ContactMaps, StructureWithoutContactsWritesNothing)
{
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
        "PatternThick, ShowInLegend) VALUES (9, 'Peat', 60, 0, 0, 1, 1, 1, 1);");
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    const std::string grid = project_folder() + "/peat.grd";
    // The failure has been told: it has no text of its own.
    const io_error none = structure(false, 9, true, grid);
    EXPECT_TRUE(none.failed());
    EXPECT_EQ(none.text, "");
    EXPECT_TRUE(box_said("Unable to generate surface for Peat.  Only 0 point(s)."));
    EXPECT_FALSE(fs::exists(grid));
    EXPECT_TRUE(viewer_calls.empty());
    // A cancelled dimensions dialog ends without output too.
    cancel_at = 0;
    EXPECT_TRUE(structure(false, 3, true, grid).failed());
    EXPECT_FALSE(fs::exists(grid));
}

} // namespace
