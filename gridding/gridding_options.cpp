/*
 * Ties the keys of the gridding settings to the fields of the option structures through constant
 * tables, one row for a key and the member that receives it. The same tables serve twice: a
 * registration object lists their keys for the declared options under the name "gridding", and the
 * readers below fill the structures from them. read_gridding_context is the widest reader: it
 * fills the front end's own fields first and then gathers the sub-structures of the single
 * methods. A section name is written both at the registration and in a reader, and the two must
 * agree.
 */
#include "gridding/gridding_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "gridding/engine_options.h"

// A namespace of its own: the tables' names cannot meet another file's in
// the library's unity batches.
namespace gridding_option_tables {

using gridding_row = option_field<gridding_context>;
// Rows with one name belong to the section passed along with the table, GRIDDING. The row for
// residual_order names its own section, TREND_RESIDUALS, and so sits in this table although its
// key ORDER lives elsewhere.
constexpr gridding_row gridding_fields[] = {
    {"METHOD", &gridding_context::method},
    {"INVERSE_EXPONENT", &gridding_context::inverse_exponent},
    {"SECTOR_SEARCH", &gridding_context::sector_search},
    {"TOTAL_SECTORS", &gridding_context::total_sectors},
    {"POINTS_PER_SECTOR", &gridding_context::points_per_sector},
    {"DWEIGHT_DIRECTION", &gridding_context::dweight_direction},
    {"DWEIGHT_STRENGTH", &gridding_context::dweight_strength},
    {"TREND_ORDER", &gridding_context::trend_order},
    {"TREND_RESIDUALS", "ORDER", &gridding_context::residual_order},
    {"POLYENHANCE", &gridding_context::polyenhance},
    {"POLYENHANCE_ORDER", &gridding_context::polyenhance_order},
    {"SMOOTH", &gridding_context::smooth},
    {"SMOOTHING_FILTER_SIZE", &gridding_context::smoothing_filter_size},
    {"SMOOTHING_PASSES", &gridding_context::smoothing_passes},
    {"LOGARITHMIC", &gridding_context::logarithmic},
    {"HIGH_FIDELITY", &gridding_context::high_fidelity},
    {"DENSIFY", &gridding_context::densify},
    {"DENSIFICATION_PASSES", &gridding_context::densification_passes},
    {"SAVE_DENSIFICATION_POINTS", &gridding_context::save_densification_points},
    {"DENSIFICATION_FILE", &gridding_context::densification_file},
    {"MAX_DISTANCE_FILTER", &gridding_context::max_distance_filter},
    {"MAX_DISTANCE_CUTOFF", &gridding_context::max_distance_cutoff},
    {"MAX_DISTANCE_NULL", &gridding_context::max_distance_null},
    {"MAX_DISTANCE_REPLACEMENT", &gridding_context::max_distance_replacement},
};

using trigrid_row = option_field<trigrid_options>;
constexpr trigrid_row trigrid_fields[] = {
    {"ADD_EDGE_POINTS", &trigrid_options::add_edge_points},
    {"DEFAULT_Z", &trigrid_options::default_z},
};

using kriging_row = option_field<kriging_options>;
// The three distance settings and MAX_DISTANCE's companion rows are stored as given;
// kriging_classes later takes the distances as percentages of the grid's x extent, so 5 on an
// extent of 2000 means 100. With AUTOMATIC on, the variogram type, spoke and distance rows are not
// used, while NEIGHBORS still is.
constexpr kriging_row kriging_fields[] = {
    {"AUTOMATIC", &kriging_options::automatic},
    {"AUTOMATIC_REPORT", &kriging_options::automatic_report},
    {"VARIOGRAM_TYPE", &kriging_options::variogram_type},
    {"NEIGHBORS", &kriging_options::neighbors},
    {"SPOKE_INCREMENT", &kriging_options::spoke_increment},
    {"SPOKE_TOLERANCE", &kriging_options::spoke_tolerance},
    {"DISTANCE_INCREMENT", &kriging_options::distance_increment},
    {"DISTANCE_TOLERANCE", &kriging_options::distance_tolerance},
    {"MAX_DISTANCE", &kriging_options::max_distance},
};

using hybrid_row = option_field<hybrid_options>;
// The first seven rows switch methods on and the last seven hold their weights in the same order,
// so a further method needs a row in both halves.
constexpr hybrid_row hybrid_fields[] = {
    {"TRIANGULATION", &hybrid_options::triangulation},
    {"INVERSE", &hybrid_options::inverse},
    {"MLR", &hybrid_options::mlr},
    {"TREND", &hybrid_options::trend},
    {"KRIGING", &hybrid_options::kriging},
    {"DWEIGHT", &hybrid_options::dweight},
    {"CLOSEST_POINT", &hybrid_options::closest_point},
    {"TRIANGULATION_WEIGHT", &hybrid_options::triangulation_weight},
    {"INVERSE_WEIGHT", &hybrid_options::inverse_weight},
    {"MLR_WEIGHT", &hybrid_options::mlr_weight},
    {"TREND_WEIGHT", &hybrid_options::trend_weight},
    {"KRIGING_WEIGHT", &hybrid_options::kriging_weight},
    {"DWEIGHT_WEIGHT", &hybrid_options::dweight_weight},
    {"CLOSEST_POINT_WEIGHT", &hybrid_options::closest_point_weight},
};

using mlr_row = option_field<mlr_grid_options>;
constexpr mlr_row mlr_fields[] = {
    {"MINIMUM_POINTS", &mlr_grid_options::minimum_points},
    {"DIRECTIONAL", &mlr_grid_options::directional},
    {"ANISOTROPY_FACTOR", &mlr_grid_options::anisotropy_factor},
    {"ANISOPTROPY_ANGLE", &mlr_grid_options::anisotropy_angle},
    {"FAULTED", &mlr_grid_options::faulted},
    {"ROSETTE_REPORT", &mlr_grid_options::rosette_report},
};

// A new table needs a line here and a read_table or read_options call with the same section name;
// with only one of them its keys are either declared but not read, or read but not declared.
const option_table_registration gridding_tables("gridding", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, gridding_fields, "GRIDDING");
    append_declared_keys(keys, trigrid_fields, "TRIGRID");
    append_declared_keys(keys, kriging_fields, "KRIG");
    append_declared_keys(keys, hybrid_fields, "HYBRID");
    append_declared_keys(keys, mlr_fields, "MLR");
    return keys;
});

} // namespace gridding_option_tables


kriging_options read_kriging_options() { return read_table(gridding_option_tables::kriging_fields, "KRIG"); }

hybrid_options read_hybrid_options() { return read_table(gridding_option_tables::hybrid_fields, "HYBRID"); }

mlr_grid_options read_mlr_grid_options() { return read_table(gridding_option_tables::mlr_fields, "MLR"); }

// read_options fills the existing object in place, whereas the sub-structures are returned whole
// and assigned. The last three come from readers with tables of their own, so their keys are not
// declared above.
gridding_context read_gridding_context()
{
    gridding_context c;
    read_options(c, gridding_option_tables::gridding_fields, "GRIDDING");
    c.kriging = read_kriging_options();
    c.trigrid = read_table(gridding_option_tables::trigrid_fields, "TRIGRID");
    c.hybrid = read_hybrid_options();
    c.mlr = read_mlr_grid_options();
    c.idw_faults = read_idw_fault_options();
    c.decluster = read_decluster_switch_options();
    c.grid_size = read_grid_size_options();
    return c;
}
