#pragma once
// The solid utilities that do their voxel work themselves: SOLID_GFILT0
// replaces voxel values above and below a grid surface, SOLID_INIT
// creates a model of one value or of random values, TUBE_FILTER keeps or
// nulls the voxels near the 3D segments of the datasheet; and the shared
// display of a solid model that a utility produced.
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct block_diagram_options;
struct solid_gfilter_options;
struct solid_init_options;
struct tube_filter_options;

// Shows the model as a 3D scene when the options include it. Kind 31 (a
// 0/1 model) is shown with the voxel filter 0.1 to 1.0 without reading
// the file; any other kind with the colour range of the model's defined
// voxels. A model or scene that fails is told through the context.
void show_solid_block_diagram(const block_diagram_options& options, const std::string& model_file,
                              const std::string& title, int kind, run_context& context);
// The same with GENERIC_BLOCK_DIAGRAM read now and the program's context,
// for the utility runners, which have not moved to declared options.
void show_solid_block_diagram(const std::string& model_file, const std::string& title, int kind);

// One normally distributed value (polar method) from the program's
// random generator.
double normal_deviate(double mean, double deviation);

// The three commands, each with its options (datasheet/computation_options.h).
// Each fails when it wrote no output model, its reason told through the
// context or given in the error; SOLID_INIT also when its dimensions form
// is cancelled or the run is.
io_error run_solid_gfilt0(const solid_gfilter_options& options, run_context& context);
io_error run_solid_init(const solid_init_options& options, run_context& context);
io_error run_tube_filter(const tube_filter_options& options, const datasheet_grid& grid, run_context& context);

void register_solid_filter_routines();
