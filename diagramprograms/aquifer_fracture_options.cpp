/*
 * Ties setting names to struct members in constant tables, one row for each section, key and
 * member, and reads the options of the aquifer, fracture and lithology programs through them. Each
 * table serves twice: a registration object declares its keys, and a reader function fills a
 * struct from it. A new setting therefore needs a member and a row, and both uses follow. The
 * aquifer readers add the dates, which come from a reader of their own.
 */
#include "diagramprograms/aquifer_fracture_options.h"

#include <vector>

namespace {

constexpr option_field<aquifer_plan_options> aquifer_plan_fields[] = {
    {"AQ_PLAN", "MAP_TYPE", &aquifer_plan_options::map_type},
};
constexpr option_field<aquifer_fence_options> aquifer_fence_fields[] = {
    {"AQ_FENCE", "COLOR", &aquifer_fence_options::colour},
    {"SURFACE_FENCE", "INCLUDE", &aquifer_fence_options::surface_fence},
};
constexpr option_field<aquifer_model_options> aquifer_model_fields[] = {
    {"AQ_MODEL", "COLOR", &aquifer_model_options::colour},
};

using fracture_model_row = option_field<fracture_model_options>;
// One struct is filled from two sections: the SMOOTH switch lies in FRAC_SOLID, its sizes and
// iterations in SOLID_SMOOTH. Both model names are read whatever NEW_MODEL is, and model_file()
// picks: 1 gives new_model_name, 0 old_model_name.
constexpr fracture_model_row fracture_model_fields[] = {
    {"FRAC_SOLID", "NEW_MODEL", &fracture_model_options::new_model},
    {"FRAC_SOLID", "NEW_MODEL_NAME", &fracture_model_options::new_model_name},
    {"FRAC_SOLID", "OLD_MODEL_NAME", &fracture_model_options::old_model_name},
    {"FRAC_SOLID", "NEGATE_NODES", &fracture_model_options::negate_nodes},
    {"FRAC_SOLID", "SMOOTH", &fracture_model_options::smooth},
    {"SOLID_SMOOTH", "HORIZONTAL_SIZE", &fracture_model_options::smooth_horizontal},
    {"SOLID_SMOOTH", "VERTICAL_SIZE", &fracture_model_options::smooth_vertical},
    {"SOLID_SMOOTH", "ITERATIONS", &fracture_model_options::smooth_passes},
};
using fracture_scene_row = option_field<fracture_scene_options>;
constexpr fracture_scene_row fracture_scene_fields[] = {
    {"FRAC_MODEL", "INCLUDE_DIAGRAM", &fracture_scene_options::include_diagram},
    {"FRAC_MODEL", "TITLE", &fracture_scene_options::title},
    {"FRAC_MODEL", "ISOSURFACE", &fracture_scene_options::isosurface},
    {"FRAC_MODEL", "VOXEL_STYLE", &fracture_scene_options::voxel_style},
};
// GRIDMAP 2D is a choice: 1 the 2D map, 0 the 3D surface.
using fracture_map_row = option_field<fracture_map_options>;
// The plan table has no row for surface_grid, so that member stays empty after
// read_fracture_plan_options.
constexpr fracture_map_row fracture_plan_fields[] = {
    {"FRAC_PLAN", "GRID_NAME", &fracture_map_options::grid_name},
    {"GRIDMAP", "2D", &fracture_map_options::map_2d},
};
constexpr fracture_map_row fracture_surface_fields[] = {
    {"FRAC_SURFACE", "SURFACE_GRID", &fracture_map_options::surface_grid},
    {"FRAC_SURFACE", "GRID_NAME", &fracture_map_options::grid_name},
    {"GRIDMAP", "2D", &fracture_map_options::map_2d},
};
using fracture_text_row = option_field<fracture_text_options>;
constexpr fracture_text_row fracture_text_fields[] = {
    {"FRAC2TXT", "OUTPUT_FILE", &fracture_text_options::output_file},
    {"FRAC2TXT", "DELIMITER", &fracture_text_options::delimiter},
    {"FRAC2TXT", "DECIMALS", &fracture_text_options::decimals},
    {"FRAC2TXT", "VIEW_IN_EDITOR", &fracture_text_options::view_in_editor},
};
constexpr option_field<lith_to_idata_options> lith_to_idata_fields[] = {
    {"LITH2IDATA", "TABLE_NAME", &lith_to_idata_options::table_name},
    {"LITH2IDATA", "TRACK", &lith_to_idata_options::track},
};

// AQ_DATES is the point extractors' table.
const option_table_registration aquifer_tables("aquifer programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, aquifer_plan_fields);
    append_declared_keys(keys, aquifer_fence_fields);
    append_declared_keys(keys, aquifer_model_fields);
    return keys;
});
const option_table_registration fracture_tables("fracture programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, fracture_model_fields);
    append_declared_keys(keys, fracture_scene_fields);
    append_declared_keys(keys, fracture_plan_fields);
    append_declared_keys(keys, fracture_surface_fields);
    // This table stands in the header beside its inline reader, yet its keys are declared here
    // with the other fracture tables.
    append_declared_keys(keys, fracture_sheet_fields);
    append_declared_keys(keys, fracture_text_fields);
    return keys;
});
const option_table_registration lith_to_idata_table("lith to idata", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, lith_to_idata_fields);
    return keys;
});

// O and the row count are deduced from the table, so a caller names only the table. O must have a
// dates member; no row of the aquifer tables points to it, so the second read leaves the dates
// alone.
template <class O, std::size_t N>
O read_with_dates(const option_field<O> (&fields)[N])
{
    O o;
    o.dates = read_aquifer_date_options();
    read_options(o, fields);
    return o;
}

} // namespace

aquifer_plan_options read_aquifer_plan_options() { return read_with_dates(aquifer_plan_fields); }
aquifer_fence_options read_aquifer_fence_options() { return read_with_dates(aquifer_fence_fields); }
aquifer_model_options read_aquifer_model_options() { return read_with_dates(aquifer_model_fields); }
fracture_model_options read_fracture_model_options() { return read_table(fracture_model_fields); }

fracture_model_options read_fracture_cut_options()
{
    // Starts from the plain model options and adds the intervals; read_fracture_model_options
    // leaves them at their defaults, so the cutting programs need this reader.
    fracture_model_options o = read_fracture_model_options();
    o.intervals = read_interval_confirmation_options();
    return o;
}
fracture_scene_options read_fracture_scene_options() { return read_table(fracture_scene_fields); }
fracture_map_options read_fracture_plan_options() { return read_table(fracture_plan_fields); }
fracture_map_options read_fracture_surface_options() { return read_table(fracture_surface_fields); }
fracture_text_options read_fracture_text_options() { return read_table(fracture_text_fields); }
lith_to_idata_options read_lith_to_idata_options() { return read_table(lith_to_idata_fields); }
