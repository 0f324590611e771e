#pragma once
// The solid model programs (solid_programs.cpp) and the I-Data and P-Data
// model programs (data_model_programs.cpp). The data programs build or name
// a solid model of one interval-data or point-data track and show it six
// ways: a fence, a 3D model, a profile, a section, a plan map and a surface
// map; the model choice and value range below are what the six share.
#include <cstdint>
#include <functional>
#include <string>

class datasheet_grid;
class e1_object;
class e2_object;
class v3d_object;
struct solid_model_element;

// The legend a solid model scene ends with, by LEGEND_3D 3D_LEGEND_TYPE
// when INCLUDE_GENERIC_LEGEND is set: 0 the colour legend of the value
// range (cold to hot), 1 the stratigraphy legend, 2 the lithology
// volumetrics of the model file and the lithology legend, any other value
// nothing.
void write_generic_solid_legend(v3d_object& scene, const std::string& model_file, double g_min, double g_max);

// A solid model scene element coloured cold to hot over low to high (the
// isosurface at low), the value filter off, the missing value -1e27.
solid_model_element cold_to_hot_model_element(const std::string& model_file, const std::string& name, bool isosurface,
                                              int voxel_style, double low, double high);

enum class data_track_kind { idata, pdata };

// The model a data program works on.
struct data_model_choice {
    int64_t track = 0;
    std::string model_file;
    // A P-Data model just built brings its samples' value range.
    bool range_known = false;
    double low = 0, high = 0;
};

// IDATA_SOLID or PDATA_SOLID TRACK, NEW_MODEL, NEW_MODEL_NAME and
// OLD_MODEL_NAME: with NEW_MODEL the model is built from the track (the
// builders say why they fail, and the result is then false), otherwise the
// old model is named.
bool choose_data_model(e1_object& e1, data_track_kind kind, data_model_choice& choice);
// The value range of the chosen model: the builder's, or the lowest and
// highest defined voxel. False, with the loader's message, when the model
// cannot be read.
bool data_model_range(data_model_choice& choice);
// The name of the interval type (I-Data) or point type (P-Data); empty
// when there is no such type or no project.
std::string data_track_name(data_track_kind kind, int64_t track);

// What the six diagram kinds take of a model source.
struct data_model_source {
    // The commands' prefix: their own sections are prefix + "_MODEL",
    // "_PLAN" and "_SURFACE", their section locator rows prefix +
    // "_FENCE", "_PROFILE" and "_SECTION".
    std::string prefix;
    // The model choice; false ends the program.
    std::function<bool(e1_object& e1, data_model_choice& choice)> choose;
    // What the fence group, the 3D model and the legend are titled by.
    std::function<std::string(const data_model_choice& choice)> title;
    // The colour legend of the value range.
    std::function<void(v3d_object& scene, const std::string& title, double low, double high)> legend;
    // The status line before the surface map is shown.
    std::string surface_status;
};
// The source of an I-Data or P-Data track.
data_model_source data_track_source(data_track_kind kind);

// The six kinds. Fence: the locator (mode 3), the model and its range, the
// group title + " Fence" around the model fence engine, closed also when
// the engine fails; the 3D logs and the legend only after a good engine.
bool run_data_fence(e2_object& e2, const data_model_source& source);
// Model: the model and its range; with INCLUDE_DIAGRAM the scene object
// title + " Model" (cold to hot, ISOSURFACE, VOXEL_STYLE), the 3D logs and
// the legend. True also without the diagram.
bool run_data_model(e2_object& e2, const data_model_source& source);
// Profile or section: the locator, the model and its range, the contour
// intervals confirmed (a cancel ends it with false), the engine.
bool run_data_cut(e2_object& e2, const data_model_source& source, bool profile);
// Plan: the model, the horizontal slice the user picks saved as GRID_NAME
// and shown as a 2D map with the datasheet grid. Always false.
bool run_data_plan(e1_object& e1, const data_model_source& source, datasheet_grid& grid);
// Surface: the model cut by SURFACE_GRID (surface_cut_rule::below_surface)
// saved as GRID_NAME and shown as a 2D map when GRIDMAP 2D is 1, else as a
// 3D surface. False when a file cannot be read or the user aborted.
bool run_data_surface(const data_model_source& source);

// Register the routines of SOLID_PROFILE, SOLID_SECTION, SOLID_FENCE and
// SOLID_MODEL, and of the twelve I-Data and P-Data commands.
void register_solid_programs();
void register_data_model_programs();
