#pragma once
// The solid model programs (solid_programs.cpp) and the I-Data and P-Data
// model programs (data_model_programs.cpp). The data programs build or name
// a solid model of one interval-data or point-data track and show it six
// ways: a fence, a 3D model, a profile, a section, a plan map and a surface
// map; the model choice and value range below are what the six share.
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"
#include "diagramprograms/model_options.h"

class datasheet_grid;
class e1_object;
class e2_object;
class run_context;
class v3d_object;
struct solid_model_element;

// The legend a solid model scene ends with (generic_legend_options); a
// lithology volumetrics table that cannot be written is told through the
// context.
void write_generic_solid_legend(v3d_object& scene, const generic_legend_options& legend, const std::string& model_file,
                                double g_min, double g_max, run_context& context);

// The solid model programs over the model file their options name:
// SOLID_PROFILE and SOLID_SECTION (profile false), SOLID_FENCE (its group
// the model file name and " Fence") and SOLID_MODEL (a new model from XYZG
// points of the datasheet or a text file, or an existing one, shown in
// 3D). A model that cannot be read ends each with the loader's failure
// given back; a step that has told the user why it stopped gives a
// failure without a text.
io_error solid_cut(e2_object& e2, const solid_cut_options& options, bool profile);
io_error solid_fence(e2_object& e2, const solid_fence_options& options, run_context& context);
io_error solid_model(e2_object& e2, const solid_model_options& options, datasheet_grid& grid, run_context& context);

// A solid model scene element coloured cold to hot over low to high (the
// isosurface at low), the value filter off, the missing value -1e27.
solid_model_element cold_to_hot_model_element(const std::string& model_file, const std::string& name, bool isosurface,
                                              int voxel_style, double low, double high);

// The model a data program works on.
struct data_model_choice {
    int64_t track = 0;
    std::string model_file;
    // A P-Data model just built brings its samples' value range.
    bool range_known = false;
    double low = 0, high = 0;
};

// With new_model the model is built from the track (the builders say why
// they fail, and the result is then false), otherwise the old model is
// named.
bool choose_data_model(e1_object& e1, data_track_kind kind, const data_solid_options& options,
                       data_model_choice& choice);
// The value range of the chosen model: the builder's, or the lowest and
// highest defined voxel. The loader's failure when the model cannot be
// read.
io_error data_model_range(data_model_choice& choice);
// The name of the interval type (I-Data) or point type (P-Data); empty
// when there is no such type or no project.
std::string data_track_name(data_track_kind kind, int64_t track);

// What the six diagram kinds take of a model source.
struct data_model_source {
    // The commands' prefix: their section locator rows are prefix +
    // "_FENCE", "_PROFILE" and "_SECTION".
    std::string prefix;
    // The model choice; false ends the program.
    std::function<bool(e1_object& e1, const data_solid_options& options, data_model_choice& choice)> choose;
    // What the fence group, the 3D model and the legend are titled by.
    std::function<std::string(const data_model_choice& choice)> title;
    // The colour legend of the value range.
    std::function<void(v3d_object& scene, const std::string& title, double low, double high)> legend;
    // The status line before the surface map is shown.
    std::string surface_status;
};
// The source of an I-Data or P-Data track.
data_model_source data_track_source(data_track_kind kind);

// The six kinds, each with the options of its command. A failure is given
// back: a model that cannot be read with the loader's text, a step that
// has told the user why it stopped without one.
// Fence: the locator (mode 3), the model and its range, the group title +
// " Fence" around the model fence engine, closed also when the engine
// fails; the 3D logs and the legend only after a good engine.
io_error run_data_fence(e2_object& e2, const data_model_source& source, const data_model_options& options,
                        run_context& context);
// Model: the model and its range; with include_diagram the scene object
// title + " Model" (cold to hot, isosurface, voxel style), the 3D logs and
// the legend. Success also without the diagram.
io_error run_data_model(e2_object& e2, const data_model_source& source, const data_model_options& options,
                        run_context& context);
// Profile or section: the locator, the model and its range, the contour
// intervals confirmed (a cancel ends it), the engine.
io_error run_data_cut(e2_object& e2, const data_model_source& source, const data_model_options& options,
                      bool profile);
// Plan: the model, the horizontal slice the user picks saved as grid_name
// and shown as a 2D map with the datasheet grid. A failure when no slice
// was saved (nobody picked one, or the model cannot be read).
io_error run_data_plan(e1_object& e1, const data_model_source& source, const data_model_options& options,
                       datasheet_grid& grid);
// Surface: the model cut by surface_grid (surface_cut_rule::below_surface)
// saved as grid_name and shown as a 2D map when GRIDMAP 2D is 1, else as a
// 3D surface. A failure when a file cannot be read or the user aborted.
io_error run_data_surface(e1_object& e1, const data_model_source& source, const data_model_options& options,
                          run_context& context);

// Register the routines of SOLID_PROFILE, SOLID_SECTION, SOLID_FENCE and
// SOLID_MODEL, and of the twelve I-Data and P-Data commands.
void register_solid_programs();
void register_data_model_programs();
