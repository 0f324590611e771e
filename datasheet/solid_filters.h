#pragma once
// The solid utilities that do their voxel work themselves: SOLID_GFILT0
// replaces voxel values above and below a grid surface, SOLID_INIT
// creates a model of one value or of random values, TUBE_FILTER keeps or
// nulls the voxels near the 3D segments of the datasheet; and the shared
// display of a solid model that a utility produced.
#include <string>

class datasheet_grid;

// Shows the model as a 3D scene when GENERIC_BLOCK_DIAGRAM
// INCLUDE_BLOCK_DIAGRAM is set. Kind 31 (a 0/1 model) is shown with the
// voxel filter 0.1 to 1.0 without reading the file; any other kind with
// the colour range of the model's defined voxels.
void show_solid_block_diagram(const std::string& model_file, const std::string& title, int kind);

// One normally distributed value (polar method) from the program's
// random generator.
double normal_deviate(double mean, double deviation);

// The three commands. Each returns false after the message when it wrote
// no output model.
bool run_solid_gfilt0();
bool run_solid_init();
bool run_tube_filter(const datasheet_grid& grid);

void register_solid_filter_routines();
