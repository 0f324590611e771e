#pragma once
// The options of the aquifer programs (AQ_PLAN, AQ_FENCE, AQ_MODEL,
// AQ_PROFILE, AQ_SECTION), the fracture programs (FRAC_FENCE, FRAC_MODEL,
// FRAC_PROFILE, FRAC_SECTION, FRAC_PLAN, FRAC_SURFACE, FRAC2GU, FRAC2TXT)
// and LITH_2_IDATA, each a struct read by its command when it starts and
// handed to the routine, which reads no setting itself.
#include <cstdint>
#include <string>

#include "commands/declared_options.h"
#include "gridtools/contour_options.h"
#include "striplogs/point_extractors.h"

// The water grids' reading date or range (AQ_DATES); AQ_PROFILE and
// AQ_SECTION take nothing else.
// AQ_PLAN: the thickness (MAP_TYPE 0), top (1) or base (2) grid map.
struct aquifer_plan_options {
    aquifer_date_options dates;
    int32_t map_type = 0;
};
// AQ_FENCE: the panels' colour, with SURFACE_FENCE INCLUDE the surface
// fence over each.
struct aquifer_fence_options {
    aquifer_date_options dates;
    int32_t colour = 0;
    bool surface_fence = false;
};
// AQ_MODEL: the colour of the water body.
struct aquifer_model_options {
    aquifer_date_options dates;
    int32_t colour = 0;
};
aquifer_plan_options read_aquifer_plan_options();
aquifer_fence_options read_aquifer_fence_options();
aquifer_model_options read_aquifer_model_options();

// FRAC_SOLID with SOLID_SMOOTH: the fracture model every fracture
// program works on, a new one built into NEW_MODEL_NAME or the old one
// OLD_MODEL_NAME.
struct fracture_model_options {
    int32_t new_model = 0;  // a choice: 1 a new model, 0 the old one
    std::string new_model_name, old_model_name;
    bool negate_nodes = false, smooth = false;
    int32_t smooth_horizontal = 0, smooth_vertical = 0, smooth_passes = 0;
    bool builds_model() const { return new_model != 0; }
    // The model file that the options name.
    const std::string& model_file() const { return builds_model() ? new_model_name : old_model_name; }
    // FRAC_PROFILE and FRAC_SECTION: the interval confirmation before the
    // cut (read_fracture_cut_options).
    interval_confirmation_options intervals;
};
fracture_model_options read_fracture_model_options();
fracture_model_options read_fracture_cut_options();

// FRAC_MODEL: the scene of the model, with its title, surface and voxel
// style, only with INCLUDE_DIAGRAM.
struct fracture_scene_options {
    bool include_diagram = false;
    std::string title;
    bool isosurface = false;
    int32_t voxel_style = 0;
};
fracture_scene_options read_fracture_scene_options();

// FRAC_PLAN (GRID_NAME, the slice's grid) and FRAC_SURFACE (SURFACE_GRID
// cutting the model, GRID_NAME the cut's grid), each mapped in 2D or 3D
// by GRIDMAP 2D.
struct fracture_map_options {
    std::string surface_grid;  // FRAC_SURFACE only
    std::string grid_name;
    int32_t map_2d = 0;
};
fracture_map_options read_fracture_plan_options();
fracture_map_options read_fracture_surface_options();

// FRAC2GU: the decimals of the datasheet's numbers.
struct fracture_sheet_options {
    int32_t decimals = 0;
};
inline constexpr option_field<fracture_sheet_options> fracture_sheet_fields[] = {
    {"FRAC2GU", "DECIMALS", &fracture_sheet_options::decimals},
};
// Inline: FRAC2GU's command is the datasheet's, which reaches the program
// only through the routine registry.
inline fracture_sheet_options read_fracture_sheet_options()
{
    fracture_sheet_options o;
    read_options(o, fracture_sheet_fields);
    return o;
}

// FRAC2TXT: the text file, its delimiter's character code and decimals,
// and whether it is opened in the editor.
struct fracture_text_options {
    std::string output_file;
    int32_t delimiter = 0, decimals = 0;
    bool view_in_editor = false;
};
fracture_text_options read_fracture_text_options();

// LITH_2_IDATA: the lithology value table and the I-Data track written.
struct lith_to_idata_options {
    std::string table_name;
    int32_t track = 0;
};
lith_to_idata_options read_lith_to_idata_options();
