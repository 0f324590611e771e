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

#include "core/grid_object.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_test_support.h"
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

} // namespace unit_grids_test
