#pragma once
// The stratigraphic programs (strat_programs.cpp) and the aquifer
// programs (aquifer_programs.cpp). register_strat_programs registers
// STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE, STRAT_MODEL and the six AQ_
// commands under their ids: each makes its program object, runs its
// routine and frees it. STRAT_PLAN and STRAT_SURFACE register with the
// plan maps.
#include <string>

#include "commands/program_routines.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"

void register_strat_programs();

// STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE and STRAT_MODEL with their
// options. Success when a diagram or scene was produced; a step that
// stopped the program has told the user why (the failure has no text).
io_error strat_profile(e2_object& e2, const strat_program_options& options, run_context& context);
io_error strat_section(e2_object& e2, const strat_program_options& options, run_context& context);
io_error strat_fence(e2_object& e2, const strat_program_options& options, run_context& context);
io_error strat_model(e2_object& e2, const strat_program_options& options, run_context& context);

// The warning box about a missing unit grid file (OK and Cancel); true
// when the user goes on without the unit. Unattended runs answer OK.
bool continue_without_unit(const std::string& file);

// Why no unit of the project could be drawn from its grids: "the project
// has no stratigraphic units" when it has none, else that no unit has both
// its top and its base grid in the project folder.
std::string why_no_unit_grids(size_t unit_count);

// A stratigraphic or aquifer fence panel's name: its end points with 2
// decimals in the file-number text (the same in every locale), separated
// by single blanks.
std::string strat_fence_panel_name(double x1, double y1, double x2, double y2);

// The path prefix of one run's water grids: the project folder, "/", the
// reading date (exact) or the first and last dates joined by "_to_",
// every "/" and "\" in the dates replaced by "_", and a closing "_".
std::string water_grid_prefix(const std::string& project_folder, bool exact, const std::string& target,
                              const std::string& min_date, const std::string& max_date);

// Registers a diagram program under its id: each call makes the program
// object, runs the routine and frees the object.
template <class Id>
void register_e2_program(const Id& id, bool (e2_object::*program)())
{
    register_routine(id, [program] {
        e2_object e2;
        (e2.*program)();
    });
}
