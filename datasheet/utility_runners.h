#pragma once
// The runners of the utility commands that hand datasheet rows, grids and
// solid models to the engines of the layers below: the 3D scene objects
// built from datasheet rows (DISC_PLOT, DRAPE, FLOAT, FLOWLINES, H_PANELS,
// V_PANELS, H_TANKS, V_TANKS, PERIMETER_3D, PIC_CUBE, POINTERS, SPHERES,
// TRIANGLES_3D, TUBES), the triangulation map EZMAP, the grid utilities
// (GRID_*) and the solid utilities (SOLID_*).
//
// Each command's branch reads its options when the command starts (the
// tables of datasheet/utility_runner_options.h), runs its engine and shows
// the result: the scene is finished and handed to the viewer by its
// writer, a grid is mapped when GRIDMAP CREATE_DIAGRAM is set, a solid
// model is shown with show_solid_block_diagram. A failed engine is shown,
// fails its command, and nothing is displayed after it. The runners that
// read datasheet columns refuse a column option that names no data column
// of the sheet before anything is written.
#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct scene_options;
struct disc_plot_options;
struct flowline_options;
struct perimeter_options;

// The three scene runners that walk the rows themselves; each gives back
// the refusal of a column or the failure of its scene.
//
// DISC_PLOT: a disk per row whose X, Y, Z, direction and dip cells are
// numbers, in the group GROUP_NAME.
io_error run_disc_plot(const disc_plot_options& options, const datasheet_grid& sheet, const scene_options& scene,
                       run_context& context);
// FLOWLINES (section FLOWLINE): consecutive rows of one path number are a
// chain of cylinders "Path# N" in the group "Flowlines"; a number that
// comes back after another path starts an element of the same name. Rows
// whose path cell is empty are left out; a row whose X, Y or Z is not a
// number is left out and named in a warning at the end.
io_error run_flowlines(const flowline_options& options, const datasheet_grid& sheet, const scene_options& scene,
                       run_context& context);
// PERIMETER_3D: a vertical curtain (a triangle strip "Perimeter") along
// the rows whose X and Y are numbers, from Z_MAX down to Z_MIN.
io_error run_perimeter_3d(const perimeter_options& options, const datasheet_grid& sheet, const scene_options& scene,
                          run_context& context);

// Registers every runner's branch under its e3_object id
// (datasheet/routine_ids.h).
void register_utility_runner_routines();
