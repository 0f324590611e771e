#pragma once
// The aquifer programs (aquifer_programs.cpp): the water tops and bases
// of one reading date or range gridded into three water grids in the
// project folder, then drawn as a grid map (AQ_PLAN, here) or a fence,
// model, profile or section (AQ_FENCE, AQ_MODEL, AQ_PROFILE, AQ_SECTION,
// e2_object routines). Each takes its options, read by its command, and
// the command's run context, and gives back its failure; one without a
// text has been told through the context.
#include <string>

#include "core/io_error.h"

class run_context;
struct aquifer_date_options;
struct aquifer_plan_options;

// The files of the water grids: the project folder's dates + "_top.grd",
// "_base.grd" and "_isopach.grd" (every "/" and "\\" of the dates an
// underscore).
struct water_grid_files {
    std::string top, base, thickness;
};

// The top and base elevations of the water-bearing intervals gridded over
// one set of gridding dimensions (the top's extents), and their
// difference. Too few points are a status line, no points a warning;
// both are failures without a text. The points pass through gridding's
// control_points.
io_error grid_water_levels(const aquifer_date_options& dates, run_context& context, water_grid_files& files);

// AQ_PLAN: the thickness (MAP_TYPE 0), top (1) or base (2) grid map; any
// other type shows nothing.
io_error aquifer_plan(const aquifer_plan_options& options, run_context& context);

// Registers the five programs under their routine ids.
void register_aquifer_programs();
