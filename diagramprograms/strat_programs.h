#pragma once
// The stratigraphic and aquifer programs' routines registered under their
// ids (STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE, STRAT_MODEL and the
// AQ_ commands): each makes its program object, runs its routine and
// frees it. STRAT_PLAN and STRAT_SURFACE register with the plan maps.
#include <string>

void register_strat_programs();
void register_aquifer_programs();

// A stratigraphic or aquifer fence panel's name: its end points with 2
// decimals, separated by single blanks.
std::string strat_fence_panel_name(double x1, double y1, double x2, double y2);

// The path prefix of one run's water grids: the project folder, "/", the
// reading date (exact) or the first and last dates joined by "_to_",
// every "/" and "\" in the dates replaced by "_", and a closing "_".
std::string water_grid_prefix(const std::string& project_folder, bool exact, const std::string& target,
                              const std::string& min_date, const std::string& max_date);
