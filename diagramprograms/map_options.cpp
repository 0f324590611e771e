/*
 * Ties settings, each a section and a key, to members of the option structs, and fills those
 * structs when a command asks for them. The tables serve twice: the registration objects gather
 * their keys into declared lists, and the read functions pass the same rows to read_table or
 * read_options, so a row added to a table is both declared and read. Rows that name no section
 * take the command's name as their section. Members that no table covers for a given command keep
 * the defaults of their struct.
 */
#include "diagramprograms/map_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

constexpr option_field<discrete_map_options> discrete_map_fields[] = {
    {"DISCRETE_MAP", "PLOT_BACKGROUND", &discrete_map_options::plot_background},
    {"DISCRETE_MAP", "PLOT_PATTERNS", &discrete_map_options::plot_patterns},
    {"DISCRETE_MAP", "PLOT_BORDERS", &discrete_map_options::plot_borders},
    {"DISCRETE_MAP", "BEVEL_EDGES", &discrete_map_options::bevel_edges},
    {"DISCRETE_MAP", "BORDER_STYLE", &discrete_map_options::border_style},
};

// Read from the command's own section.
constexpr option_field<type_map_options> plan_map_fields[] = {
    {"GRID_NAME", &type_map_options::grid_name},
};
// Neither row names a section, so for LITH_SURFACE they stand for SURFACE_GRID and GRID_NAME in
// the section LITH_SURFACE.
constexpr option_field<type_map_options> surface_map_fields[] = {
    {"SURFACE_GRID", &type_map_options::surface_grid},
    {"GRID_NAME", &type_map_options::grid_name},
};
// Used as section names when the keys are declared. The readers take whatever command they are
// given and do not consult this list, so a new plan map command must be added here as well for its
// GRID_NAME to be declared.
constexpr const char* plan_map_commands[] = {"LITH_PLAN", "STRAT_PLAN"};
constexpr const char* surface_map_commands[] = {"LITH_SURFACE", "STRAT_SURFACE"};

constexpr option_field<isopach_options> isopach_fields[] = {
    {"ISOPACH", "SUPERFACE", &isopach_options::superface},
    {"ISOPACH", "SUBFACE", &isopach_options::subface},
    {"ISOPACH", "SAVE_GRID", &isopach_options::save_grid},
    {"ISOPACH", "GRID_NAME", &isopach_options::grid_name},
};

// The two units come from the same ISOPACH keys as in isopach_fields, so renaming one there means
// renaming it here too.
constexpr option_field<isopach_3d_options> isopach_3d_fields[] = {
    {"ISOPACH", "SUPERFACE", &isopach_3d_options::superface},
    {"ISOPACH", "SUBFACE", &isopach_3d_options::subface},
    {"PEEKABOO_MODE", "ACTIVE", &isopach_3d_options::remove_thin_parts},
    {"PEEKABOO_MODE", "CUTOFF", &isopach_3d_options::cutoff},
};

// Passes on 5 discrete map rows, 2 plan rows (one key for two commands), 4 surface rows (two keys
// for two commands) and 4 rows for each isopach table, 19 in all. ISOPACH SUPERFACE and SUBFACE
// are among them twice, once from each isopach table.
const option_table_registration plan_map_tables("plan maps", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, discrete_map_fields);
    for (const char* command : plan_map_commands) append_declared_keys(keys, plan_map_fields, command);
    for (const char* command : surface_map_commands) append_declared_keys(keys, surface_map_fields, command);
    append_declared_keys(keys, isopach_fields);
    append_declared_keys(keys, isopach_3d_fields);
    return keys;
});

constexpr option_field<contacts_3d_options> contacts_3d_fields[] = {
    {"3DCONTACTS", "ALL_POINTS", &contacts_3d_options::project_extents},
};

// The unit, its face and the grid from the command's own section.
constexpr option_field<structure_map_options> structure_map_fields[] = {
    {"STRAT_UNIT", &structure_map_options::unit},
    {"SUPERFACE", &structure_map_options::face},
    {"GRID_NAME", &structure_map_options::grid_name},
    {"GRIDMAP", "FLAT_SURFACE", &structure_map_options::flat},
    {"GRIDMAP", "FLAT_SURFACE_ELEVATION", &structure_map_options::flat_elevation},
    {"GRIDMAP", "BOOLEAN_COLORS", &structure_map_options::boolean_colours},
    {"GRIDMAP", "BOOLEAN_FALSE_COLOR", &structure_map_options::false_colour},
    {"GRIDMAP", "BOOLEAN_TRUE_COLOR", &structure_map_options::true_colour},
    {"GRIDMAP", "SKIRT", &structure_map_options::skirt},
};
constexpr const char* structure_map_commands[] = {"2D_STRUCTURE", "3D_STRUCTURE"};

const option_table_registration contact_map_tables("contact maps", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, contacts_3d_fields);
    // The first three rows yield different keys for each command, while the GRIDMAP rows name
    // their own section and are passed twice, unchanged.
    for (const char* command : structure_map_commands) append_declared_keys(keys, structure_map_fields, command);
    return keys;
});

constexpr option_field<hanging_section_options> hanging_fields[] = {
    {"HANG", "ACTIVATED", &hanging_section_options::activated},
    {"PROFILE_BORDER", "INCLUDE_BORDER", &hanging_section_options::include_border},
    {"PROFILE_BORDER", "DIMENSION_METHOD", &hanging_section_options::dimension_method},
    {"PROFILE_OPTIONS", "PLOT_TOP_LINE", &hanging_section_options::plot_top_line},
    {"PROFILE_OPTIONS", "PLOT_TITLE", &hanging_section_options::plot_title},
    {"PROFILE_OPTIONS", "PLOT_PANEL_EDGES", &hanging_section_options::plot_panel_edges},
    {"PROFILE_OPTIONS", "PLOT_COORDINATES", &hanging_section_options::plot_coordinates},
    {"PROFILE_OPTIONS", "PLOT_LABELS", &hanging_section_options::plot_labels},
};

using contact_row = option_field<contact_section_options>;
// Both sections of the laid-out picks.
constexpr contact_row laid_out_section_fields[] = {
    {"SURFACE_PROFILE", "INCLUDE", &contact_section_options::surface_profile},
};
// Read for STRAT_XSECT alone. LOG_SECTION is here the name of a section that STRAT_XSECT borrows
// its correlation settings from; the command LOG_SECTION does not read these rows.
constexpr contact_row correlated_section_fields[] = {
    {"PLOT_LOGS", "ADD_2D_LOGS", &contact_section_options::plot_logs},
    {"LOG_SECTION", "CORRELATE", &contact_section_options::correlate},
    {"LOG_SECTION", "CORRELATION_TYPE", &contact_section_options::correlation_type},
    {"LOG_SECTION", "ALLOW_PINCHOUTS", &contact_section_options::allow_pinch_outs},
};
constexpr contact_row scene_fence_fields[] = {
    {"SURFACE_FENCE", "INCLUDE", &contact_section_options::surface_fence},
};
constexpr contact_row shape_fence_fields[] = {
    {"STRAT_EXFENCE", "ESRI_FILE", &contact_section_options::shape_file},
};

// The section locator's keys are not added here, although read_contact_section_options reads them
// through read_section_locator_options.
const option_table_registration contact_section_tables("contact sections", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, hanging_fields);
    append_declared_keys(keys, laid_out_section_fields);
    append_declared_keys(keys, correlated_section_fields);
    append_declared_keys(keys, scene_fence_fields);
    append_declared_keys(keys, shape_fence_fields);
    return keys;
});

} // namespace

hanging_section_options read_hanging_section_options() { return read_table(hanging_fields); }

// The command name is compared exactly, including case. STRAT_XSECT passes two of the tests and so
// gets the hanging, surface profile, log and correlation options; a name that matches none gets
// the locator options and defaults for the rest. The tables are read into the same object one
// after another, each adding its own members.
contact_section_options read_contact_section_options(const std::string& command)
{
    contact_section_options o;
    o.locator = read_section_locator_options();
    if (command == "LOG_SECTION" || command == "STRAT_XSECT") {
        o.hang = read_hanging_section_options();
        read_options(o, laid_out_section_fields);
    }
    if (command == "STRAT_XSECT") read_options(o, correlated_section_fields);
    if (command == "STRAT_XFENCE") read_options(o, scene_fence_fields);
    if (command == "STRAT_EXFENCE") read_options(o, shape_fence_fields);
    return o;
}

discrete_map_options read_discrete_map_options() { return read_table(discrete_map_fields); }

type_map_options read_plan_map_options(const std::string& command)
{
    type_map_options o;
    read_options(o, plan_map_fields, command);
    o.map = read_discrete_map_options();
    // True when the name begins with STRAT_: rfind with position 0 can match only at the start, so
    // STRAT_PLAN gives 0 and LITH_PLAN gives npos. For LITH_PLAN the modeling options stay at
    // their defaults.
    if (command.rfind("STRAT_", 0) == 0) o.modeling = read_strat_modeling_options();
    return o;
}

type_map_options read_surface_map_options(const std::string& command)
{
    type_map_options o;
    read_options(o, surface_map_fields, command);
    o.map = read_discrete_map_options();
    // The same prefix test as for the plan maps: STRAT_SURFACE loads the modeling options,
    // LITH_SURFACE leaves them at their defaults.
    if (command.rfind("STRAT_", 0) == 0) o.modeling = read_strat_modeling_options();
    return o;
}

isopach_options read_isopach_options() { return read_table(isopach_fields); }

isopach_3d_options read_isopach_3d_options() { return read_table(isopach_3d_fields); }

contacts_3d_options read_contacts_3d_options() { return read_table(contacts_3d_fields); }

// The command decides just where the unit, face and grid name come from. The GRIDMAP settings are
// shared, so 2D_STRUCTURE and 3D_STRUCTURE see the same values for them.
structure_map_options read_structure_map_options(const std::string& command)
{
    structure_map_options o;
    read_options(o, structure_map_fields, command);
    return o;
}
