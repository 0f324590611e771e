/*
 * Ties the settings of the four grid-list programs to their option structs through tables of
 * section, key and member. The same tables serve twice: the registration declares their keys, and
 * the read functions fill the structs from them. A key added to a table is therefore both declared
 * and read, while a new table must be added in both places.
 */
#include "diagramprograms/grid_strat_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// Read for the fence program as well as for GRIDS_TO_STRAT, so both share one set of column
// settings.
constexpr option_field<unit_grid_columns> unit_column_fields[] = {
    {"GRIDS_TO_STRAT", "TITLE_COLUMN", &unit_grid_columns::title},
    {"GRIDS_TO_STRAT", "SUPERFACE_COLUMN", &unit_grid_columns::top},
    {"GRIDS_TO_STRAT", "SUBFACE_COLUMN", &unit_grid_columns::base},
    {"GRIDS_TO_STRAT", "COLOR_COLUMN", &unit_grid_columns::colour},
};

constexpr option_field<grids_to_fence_options> grids_to_fence_fields[] = {
    {"GRIDS_TO_FENCE", "SMOOTHING", &grids_to_fence_options::smoothing_passes},
};

// The three BOOLEAN keys sit under GRIDMAP, not under this program's own section, so a change to
// them there also reaches the stack.
constexpr option_field<grids_to_stack_options> grids_to_stack_fields[] = {
    {"GRIDS_TO_STACK", "GRID_COLUMN", &grids_to_stack_options::grid_column},
    {"GRIDS_TO_STACK", "TOP_ELEVATION", &grids_to_stack_options::top_elevation},
    {"GRIDS_TO_STACK", "SPACING", &grids_to_stack_options::spacing},
    {"GRIDMAP", "BOOLEAN_COLORS", &grids_to_stack_options::boolean_colours},
    {"GRIDMAP", "BOOLEAN_TRUE_COLOR", &grids_to_stack_options::true_colour},
    {"GRIDMAP", "BOOLEAN_FALSE_COLOR", &grids_to_stack_options::false_colour},
    {"GRIDS_TO_STACK", "INCLUDE_PERIMETER", &grids_to_stack_options::perimeter},
};

constexpr option_field<grids_to_strat_options> grids_to_strat_fields[] = {
    {"GRIDS_TO_STRAT", "CUTOFF_COLUMN", &grids_to_strat_options::cutoff_column},
    {"GRIDS_TO_STRAT", "OFFSET_COLUMN", &grids_to_strat_options::offset_column},
    {"GRIDS_TO_STRAT", "EXPLODE", &grids_to_strat_options::explode},
    {"GRIDS_TO_STRAT", "UNIFORM_SPACING", &grids_to_strat_options::uniform_spacing},
    {"GRIDS_TO_STRAT", "SEPARATION_DISTANCE", &grids_to_strat_options::separation_distance},
};

constexpr option_field<grids_to_logs_options> grids_to_logs_fields[] = {
    {"GRIDS_2_LOGS", "UNIT_NAME_COLUMN", &grids_to_logs_options::name_column},
    {"GRIDS_2_LOGS", "SUPERFACE_COLUMN", &grids_to_logs_options::top_column},
    {"GRIDS_2_LOGS", "SUBFACE_COLUMN", &grids_to_logs_options::base_column},
    {"GRIDS_2_LOGS", "OVERWRITE", &grids_to_logs_options::overwrite},
    {"GRIDS_2_LOGS", "PROMPT", &grids_to_logs_options::prompt},
};

// The section locator's keys are its own table's.
const option_table_registration grid_strat_tables("grid strat programs", [] {
    // Every table above must be appended here, or its keys would be read without being declared.
    std::vector<declared_key> keys;
    append_declared_keys(keys, unit_column_fields);
    append_declared_keys(keys, grids_to_fence_fields);
    append_declared_keys(keys, grids_to_stack_fields);
    append_declared_keys(keys, grids_to_strat_fields);
    append_declared_keys(keys, grids_to_logs_fields);
    return keys;
});

} // namespace

// Fills one struct from three sources: the shared columns, its own table and the section locator's
// settings.
grids_to_fence_options read_grids_to_fence_options()
{
    grids_to_fence_options o;
    read_options(o.columns, unit_column_fields);
    read_options(o, grids_to_fence_fields);
    o.locator = read_section_locator_options();
    return o;
}

grids_to_stack_options read_grids_to_stack_options() { return read_table(grids_to_stack_fields); }

// The columns are a nested struct with a table of their own type, so two reads are needed where a
// single table could use read_table.
grids_to_strat_options read_grids_to_strat_options()
{
    grids_to_strat_options o;
    read_options(o.columns, unit_column_fields);
    read_options(o, grids_to_strat_fields);
    return o;
}

grids_to_logs_options read_grids_to_logs_options() { return read_table(grids_to_logs_fields); }
