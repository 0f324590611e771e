#pragma once
// The plan and surface maps: LITH_PLAN, LITH_SURFACE, ISOPACH and
// ISOPACH_3D (e1_object routines, plan_maps.cpp), the discrete map of a
// type-coded grid they share, and the cut of a solid model by a surface.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"

class grid_object;
class run_context;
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

// Which layer of a model column a surface cut takes.
enum class surface_cut_rule {
    // The layer k whose band z(k) - dz / 2 to z(k) + dz holds the surface
    // (the lithology maps).
    band,
    // The layer k whose elevation lies at least one layer spacing below
    // the surface, s >= z(k) + dz (the data-model maps).
    below_surface,
};

// The output grid (the model's lattice) takes, at each model column and
// row, the voxel of the highest layer the rule picks at the nearest
// surface node: layers run upward and a later one overwrites. Nodes with
// no such layer, or whose nearest surface node lies outside the surface
// grid, keep their value. False when the user aborted (the grid is then
// partly cut). The context takes the progress and says when to stop.
bool cut_model_at_surface(const solid_model_object& model, const grid_object& surface, grid_object& output,
                          surface_cut_rule rule, run_context& context);
// The same under the program's run context.
bool cut_model_at_surface(const solid_model_object& model, const grid_object& surface, grid_object& output,
                          surface_cut_rule rule = surface_cut_rule::band);

// The model file cut by the surface grid file into a grid on the model's
// lattice (nodes start at 0.0), saved as grid_name, after the status line
// "Clipping model ...". A reader's or the writer's failure is given back,
// nothing saved; an abort is a failure the user needs no word about.
io_error cut_model_file_at_surface(const std::string& model_file, const std::string& surface_file,
                                   const std::string& grid_name, surface_cut_rule rule, run_context& context);
// The same under the program's run context, the failure shown there;
// false when there was one.
bool cut_model_file_at_surface(const std::string& model_file, const std::string& surface_file,
                               const std::string& grid_name, surface_cut_rule rule);

// Registers LITH_PLAN, LITH_SURFACE, ISOPACH and ISOPACH_3D.
void register_plan_maps();
