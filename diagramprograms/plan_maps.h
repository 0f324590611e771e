#pragma once
// The plan and surface maps: LITH_PLAN, LITH_SURFACE, ISOPACH and
// ISOPACH_3D (e1_object routines, plan_maps.cpp), the discrete map of a
// type-coded grid they share, and the cut of a solid model by a surface.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class grid_object;
class solid_model_object;

// The pieces of one bevelled cell between four nodes. Vertices: the
// corners 0 SW, 1 NW, 2 NE, 3 SE, the edge midpoints 4 W, 5 N, 6 E, 7 S
// and 8 the centre. Each piece names the corner whose value it takes.
struct bevel_piece {
    std::vector<int> vertices;
    int corner = 0;
};
struct bevel_cell {
    std::vector<bevel_piece> pieces;
    // Border segments as pairs of vertices.
    std::vector<std::pair<int, int>> borders;
};
// The pieces of a cell whose corners hold these (rounded) values; a
// missing corner equals only another missing corner.
const bevel_cell& bevel_cell_of(double sw, double nw, double ne, double se);

// The output grid (the model's lattice) takes, at each model column and
// row, the voxel of the highest layer k whose band z(k) - dz / 2 to
// z(k) + dz holds the nearest surface node; nodes with no such layer, or
// whose nearest surface node lies outside the surface grid, keep their
// value. False when the user aborted (the grid is then partly cut).
bool cut_model_at_surface(const solid_model_object& model, const grid_object& surface, grid_object& output);
// The cut of the fracture, I-Data and P-Data surface maps: for each layer
// from the bottom up, each output node whose nearest surface node lies at
// least one Z spacing above the layer takes that layer's voxel, so the
// highest such layer wins. Nodes whose nearest surface node is off the
// surface grid (or null) keep their value. False when the user aborted.
bool cut_model_below_surface(const solid_model_object& model, const grid_object& surface, grid_object& output);
using surface_cut = bool (*)(const solid_model_object& model, const grid_object& surface, grid_object& output);
// The model file where the surface grid file cuts it (the cut after the
// status line "Clipping model ..."), on the model's columns and rows
// (0 where the cut takes no layer), saved as the grid. False when a file
// does not load (its message shown), the cut was aborted (nothing saved)
// or the grid could not be written.
bool cut_model_file_at_surface(const std::string& model_file, const std::string& surface_file,
                               const std::string& grid_name, surface_cut cut = cut_model_at_surface);

// Registers LITH_PLAN, LITH_SURFACE, ISOPACH and ISOPACH_3D.
void register_plan_maps();
