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
#include "plotwindow/plotwindow_options.h"

struct datasheet_cells;
class run_context;

// The cell's file: as it stands when absolute, else in the project folder.
std::string montage_file_of_cell(const std::string& cell);

// MONTAGE: the plot written (a temporary "Montage" file), finished and
// shown; its name is returned. A listed plot that cannot be appended is
// told through the context and the rest go on; the plot made of the
// others is shown and the outcome is a failure.
io_result<std::string> run_plot_montage(const datasheet_cells& sheet, const montage_fields& fields,
                                        run_context& context);

// Two scene documents' lines merged: a's lines up to its legends, the
// legends of both, a's body, b's body, "</V3D>". A document without the
// tag lines the merge needs is an error naming it.
io_result<std::vector<std::string>> merge_scene_lines(const std::vector<std::string>& a, const std::string& a_name,
                                                      const std::vector<std::string>& b, const std::string& b_name);

// MONTAGE_3D: the listed scenes merged into the output file (written
// under a temporary name and renamed), then handed to the 3D viewer when
// the fields say so. A document that cannot be read or merged stops the
// run with its error; the output is then not written. A sheet that lists
// no scene is told through the context and fails too.
io_error run_scene_montage(const datasheet_cells& sheet, const montage_3d_fields& fields, run_context& context);

// APPEND_RASTER: the raster image in the rectangle combined with the host
// plot (under it when raster first, else over it) into the output plot,
// which is then shown. The failure (a missing image, a plot that cannot
// be read or written) is returned and nothing is shown.
io_error append_raster(const append_raster_options& options, run_context& context);

// BITMAP_2_VSK: one image in the options' rectangle, or one per usable
// datasheet row. The plot ("TRAS", GENERAL 2D_OUTPUT in batch mode) is
// finished and shown; its name is returned. An image that cannot be
// written is told through the context and ends the rows; the rows
// written before it are kept and shown, and the outcome is a failure.
io_result<std::string> raster_to_plot(const datasheet_cells& sheet, const raster_to_plot_options& options,
                                      run_context& context);

// Registers the four routines of the commands MONTAGE, MONTAGE_3D,
// APPEND_RASTER and BITMAP_2_VSK.
void register_plot_montage_routines();
