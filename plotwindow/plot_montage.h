#pragma once
// Plots assembled from files: the plot montage (every plot listed in the
// datasheet rescaled into its own rectangle), the scene montage (scene
// documents listed in the datasheet joined line by line, their legends
// merged), a raster image appended under or over a plot, and raster
// images as the raster records of a new plot.
//
// A file cell that is not an absolute path lies in the project folder.
#include <string>
#include <vector>

#include "core/io_error.h"
#include "plotwindow/routine_ids.h"

struct datasheet_cells;

// The cell's file: as it stands when absolute, else in the project folder.
std::string montage_file_of_cell(const std::string& cell);

// MONTAGE: the plot written (a temporary "Montage" file), finished and
// shown; its name is returned.
std::string run_plot_montage(const datasheet_cells& sheet, const montage_fields& fields);

// Two scene documents' lines merged: a's lines up to its legends, the
// legends of both, a's body, b's body, "</V3D>". A document without the
// tag lines the merge needs is an error naming it.
io_result<std::vector<std::string>> merge_scene_lines(const std::vector<std::string>& a, const std::string& a_name,
                                                      const std::vector<std::string>& b, const std::string& b_name);

// MONTAGE_3D: the listed scenes merged into the output file (written
// under a temporary name and renamed), then handed to the 3D viewer. A
// document that cannot be merged stops the run with its message; the
// output is then not written. False when nothing was written.
bool run_scene_montage(const datasheet_cells& sheet, const montage_3d_fields& fields);

// APPEND_RASTER: the raster image in the rectangle combined with the host
// plot (under it when raster first, else over it) into the output plot,
// which is then shown. False (with the message shown) on failure.
bool append_raster(const std::string& host_file, const std::string& raster_file, const std::string& output_file,
                   bool raster_first, double x_min, double y_min, double x_max, double y_max);

// BITMAP_2_VSK with the RASTER2VSK options: one image in the
// RECTANGLE_DIMENSIONS rectangle, or one per usable datasheet row. The
// plot ("TRAS", GENERAL 2D_OUTPUT in batch mode) is finished and shown;
// its name is returned.
std::string raster_to_plot(const datasheet_cells& sheet);

// Registers the four routines of the commands MONTAGE, MONTAGE_3D,
// APPEND_RASTER and BITMAP_2_VSK.
void register_plot_montage_routines();
