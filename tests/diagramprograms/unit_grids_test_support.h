#pragma once
// What the tests of the unit solids, the fills between grids and the plan
// maps share: the diagram program fixture with the scene settings and a
// recording viewer, small grids built node by node, and readers of the
// vertices and triangle lists of a finished scene.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/grid_object.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/variable_table.h"
#include "gridding/control_points.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/striplogs/scene_test_support.h"

namespace unit_grids_test {

// cols x rows nodes from (x0, y0) at the spacings, node (i, j) = f(i, j).
inline grid_object lattice(int32_t cols, int32_t rows, double x0, double y0, double dx, double dy,
                           const std::function<double(int, int)>& f)
{
    grid_dimensions d;
    d.xmin = x0, d.xmax = x0 + (cols - 1) * dx, d.xspacing = dx, d.ncols = cols;
    d.ymin = y0, d.ymax = y0 + (rows - 1) * dy, d.yspacing = dy, d.nrows = rows;
    grid_object g;
    g.set_dimensions(d);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) g.set_node(i, j, f(i, j));
    return g;
}

// The z of every vertex of the scene, in document order.
inline std::vector<double> vertex_z(const std::vector<std::string>& lines)
{
    static const std::regex z("<Z>([^<]*)</Z>");
    std::vector<double> out;
    for (const std::string& l : lines) {
        std::smatch m;
        if (l.find("<VERTEX_3D>") != std::string::npos && std::regex_search(l, m, z)) out.push_back(std::stod(m[1]));
    }
    return out;
}

// The vertex count of each triangle list, in document order.
inline std::vector<int> triangle_list_sizes(const std::vector<std::string>& lines)
{
    std::vector<int> sizes;
    bool inside = false;
    for (const std::string& l : lines) {
        if (l.find("<TRI_LIST") != std::string::npos) {
            sizes.push_back(0);
            inside = true;
        } else if (l.find("</TRI_LIST>") != std::string::npos) {
            inside = false;
        } else if (inside && l.find("<VERTEX_3D>") != std::string::npos) {
            ++sizes.back();
        }
    }
    return sizes;
}

struct UnitGridsFixture : e2_test::E2Fixture {
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        E2Fixture::SetUp();
        scene_test::write_scene_settings(*settings_store);
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
    }
    void TearDown() override
    {
        test_env::reset_services();
        E2Fixture::TearDown();
    }
    // The changes that leave a project of boreholes without one to draw,
    // each on top of the one before, and the reason a program then gives
    // (after "<COMMAND> makes no <output>: "); a test adds the reasons of
    // its own tables after them.
    struct nothing_to_draw {
        std::string change;
        std::string why;
    };
    static std::vector<nothing_to_draw> borehole_removals()
    {
        return {{"UPDATE Location SET Enabled = 0;", "none of the project's boreholes is enabled."},
                {"DELETE FROM Stratigraphy; DELETE FROM Location;", "the project has no boreholes."}};
    }
    // Finishes the writer, checks the document against the DTD and gives
    // its lines.
    std::vector<std::string> finished_lines(v3d_object& scene)
    {
        const io_error e = scene.finish();
        EXPECT_FALSE(e) << e.text;
        expect_valid_scene(scene.scene_file());
        return scene_test::raw_lines(scene.scene_file());
    }
};

// Boreholes on the 2 x 2 nodes of a hardwired project lattice over a
// 100 x 100 box, gridded by the closest point, declustered in 2 x 2 cells.
struct BoxGriddingFixture : UnitGridsFixture {
    project_dimension_values box;
    std::function<project_dimension_values*()> saved_dimensions;

    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        ini_store& s = *settings_store;
        solid_test::write_creation_options(s);
        s.write_bool("DECLUSTER", "DECLUSTER", true);
        s.write_integer("DECLUSTER", "RESOLUTION", 2);
        s.write_bool("DECLUSTER", "SHOW_STATS", false);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("GRIDDING", "METHOD", 8);
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 1);
        box = {0, 100, 100, 2, 0, 100, 100, 2, 0, 100, 10, 11};
        saved_dimensions = core_hooks().project_dimensions.current;
        core_hooks().project_dimensions.current = [this] { return &box; };
    }
    void TearDown() override
    {
        control_points.clear();
        core_hooks().project_dimensions.current = saved_dimensions;
        UnitGridsFixture::TearDown();
    }
};

// The text of every <tag> element of a scene, in document order.
inline std::vector<std::string> element_texts(const std::vector<std::string>& lines, const std::string& tag)
{
    const std::regex element("<" + tag + ">([^<]*)</" + tag + ">");
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_search(l, m, element)) out.push_back(m[1]);
    }
    return out;
}

// The settings store filled with the defaults of the installed
// Tables/menus.txt of the source tree, as a first start makes them.
inline void build_installed_defaults()
{
    const std::string installed = program_folder;
    program_folder = test_env::source_root();
    settings_store->clear();
    const io_error built = create_default_settings();
    program_folder = installed;
    ASSERT_FALSE(built) << built.text;
}

} // namespace unit_grids_test
