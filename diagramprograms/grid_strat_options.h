#pragma once
// The options of the programs over unit grids listed in the utilities
// datasheet (GRIDS_2_FENCE, GRIDS_2_STACK, GRIDS_2_STRAT, GRIDS_2_LOGS),
// each read in one pass when its command starts and handed to the
// routine, which reads no setting itself. The column options are the
// datasheet's column numbers.
#include <cstdint>

#include "diagramprograms/section_locator.h"

// The columns of a unit's title, top grid, base grid and colour
// (GRIDS_TO_STRAT), which GRIDS_2_FENCE and GRIDS_2_STRAT share.
struct unit_grid_columns {
    int32_t title = 0;
    int32_t top = 0;
    int32_t base = 0;
    int32_t colour = 0;
};

// GRIDS_2_FENCE: the unit columns, the smoothing of GRIDS_TO_FENCE and
// the section locator's options.
struct grids_to_fence_options {
    unit_grid_columns columns;
    int32_t smoothing_passes = 0;
    section_locator_options locator;
};
grids_to_fence_options read_grids_to_fence_options();

// GRIDS_2_STACK: the grid column, the first sheet's elevation and the
// drop between sheets, the perimeter tubes, and the GRIDMAP colours.
struct grids_to_stack_options {
    int32_t grid_column = 0;
    double top_elevation = 0;
    double spacing = 0;
    bool perimeter = false;
    bool boolean_colours = false;
    int32_t true_colour = 0;
    int32_t false_colour = 0;
};
grids_to_stack_options read_grids_to_stack_options();

// GRIDS_2_STRAT: the unit columns, those of the minimum thickness and
// the offset, and how the units are raised apart.
struct grids_to_strat_options {
    unit_grid_columns columns;
    int32_t cutoff_column = 0;
    int32_t offset_column = 0;
    bool explode = false;
    bool uniform_spacing = false;
    double separation_distance = 0;
};
grids_to_strat_options read_grids_to_strat_options();

// GRIDS_2_LOGS: the unit name and grid columns, and whether known depths
// are replaced (asking first with prompt).
struct grids_to_logs_options {
    int32_t name_column = 0;
    int32_t top_column = 0;
    int32_t base_column = 0;
    bool overwrite = false;
    bool prompt = false;
};
grids_to_logs_options read_grids_to_logs_options();
