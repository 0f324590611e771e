#pragma once
// The options of the model and unit programs, read in one pass when a
// command starts (the read_..._options functions, called by the command
// branches) and handed to the engines with the run context: the engines
// read no setting themselves.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "diagramprograms/strat_model_options.h"
#include "gridtools/contour_options.h"
#include "scene/scene_options.h"

// GRID_PROFILE: the grid, its smoothing and its line.
struct grid_profile_options {
    std::string grid_file;
    int32_t smoothing_passes = 0;
    TLineTypeRec line_type;
};
grid_profile_options read_grid_profile_options();

// GRID_FENCE: the grid of SURFACE_FENCE and the scene the panels go to.
struct grid_fence_options {
    std::string grid_file;
    scene_options scene;
};
grid_fence_options read_grid_fence_options();

// The legend a solid model scene ends with (LEGEND_3D): with include, by
// type 0 the colour legend of the value range, 1 the stratigraphy legend,
// 2 the lithology volumetrics and legend, any other value nothing.
struct generic_legend_options {
    bool include = false;
    int32_t type = 0;
};

// SOLID_PROFILE and SOLID_SECTION (S_PROFILE and S_SECTION MODEL_NAME).
struct solid_cut_options {
    std::string model_file;
    // The confirmation of the intervals that the cut's contours take.
    interval_confirmation_options intervals;
};
solid_cut_options read_solid_cut_options(bool profile);

// SOLID_FENCE: its model, its legend and its scene.
struct solid_fence_options {
    std::string model_file;
    generic_legend_options legend;
    scene_options scene;
};
solid_fence_options read_solid_fence_options();

// SOLID_MODEL: the XYZG points (GENERIC_SOLID), the modelling (MOD), the
// diagram (GENERIC_BLOCK_DIAGRAM), its legend and its scene.
// The two choices of a pair of radio buttons (DATASHEET_SOURCE and
// NEW_MODEL) are whole numbers, non-zero for the first.
struct solid_model_options {
    int32_t datasheet_source = 0;
    int32_t x_column = 0, y_column = 0, z_column = 0, g_column = 0;
    std::string ascii_file;
    int32_t ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_g_column = 0;
    int32_t ascii_delimiter = 0;
    int32_t row_step = 0;  // DECIMATION_INTERVAL
    int32_t new_model = 0;
    std::string new_model_name, old_model_name;
    int32_t algorithm = 0;
    bool logarithmic = false;
    bool include_diagram = false;
    bool isosurface = false;
    int32_t voxel_style = 0;
    generic_legend_options legend;
    scene_options scene;
};
solid_model_options read_solid_model_options();

// The I-Data and P-Data model programs (IDATA_... and PDATA_...).
enum class data_track_kind { idata, pdata };
enum class data_program { fence, model, profile, section, plan, surface };

// The model of IDATA_SOLID or PDATA_SOLID: with new_model non-zero (the
// first of its radio buttons) it is built from the track, otherwise the
// old model is named.
struct data_solid_options {
    int32_t track = 0;
    int32_t new_model = 0;
    std::string new_model_name, old_model_name;
};

// One data program's options: the model, and those of its own section.
struct data_model_options {
    data_solid_options solid;
    // _MODEL: the scene object of the model.
    bool include_diagram = false;
    bool isosurface = false;
    int32_t voxel_style = 0;
    // _PLAN and _SURFACE: the grid written; _SURFACE: the cutting surface
    // and GRIDMAP 2D (1: the map in 2D, else a 3D surface).
    std::string grid_name;
    std::string surface_grid;
    int32_t gridmap_2d = 0;
    // The fence's and the model's scene.
    scene_options scene;
    // _PROFILE and _SECTION: the confirmation of the cut's intervals.
    interval_confirmation_options intervals;
};
data_model_options read_data_model_options(data_track_kind kind, data_program program);

// How a unit is filled between its grids on a profile or section
// (STRAT_PROFILE): background, patterns, outlines and their width.
struct unit_fill_options {
    bool fill_background = false;
    bool plot_patterns = false;
    bool plot_outlines = false;
    int32_t outline_width = 0;
};
unit_fill_options read_unit_fill_options();

// STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE and STRAT_MODEL.
enum class strat_program { profile, section, fence, model };
struct strat_program_options {
    bool reminders = false;             // GENERAL REMINDERS: ask about a missing unit grid
    bool interpolate_surfaces = false;  // STRATMOD INTERPOLATE_SURFACES
    int32_t smoothing_passes = 0;       // STRAT_PROFILE SMOOTHING_PASSES, STRAT_FENCE SMOOTHING
    unit_fill_options fill;             // profile and section
    bool surface_fence = false;         // fence: SURFACE_FENCE INCLUDE
    bool save_model = false;            // model: STRAT_MODEL SAVE_MODEL and MODEL_NAME
    std::string model_name;
    bool peekaboo = false;              // model: PEEKABOO_MODE ACTIVE and CUTOFF
    double peekaboo_cutoff = 0;
    scene_options scene;                // fence and model
    strat_modeling_options modeling;    // the rules of the rebuilt unit surfaces
};
strat_program_options read_strat_program_options(strat_program program);

// AQ_PROFILE PATTERN: the water fill of the aquifer profiles.
TPatternFillRec read_aquifer_pattern_option();
