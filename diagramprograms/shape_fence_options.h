#pragma once
// The options of STRAT_EFENCE, read by its command when it starts and
// handed to the program, which reads no setting itself.
#include <cstdint>
#include <string>

#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_model_options.h"

// The section locator's options; the smoothing passes of the panel
// profiles (STRAT_EFENCE SMOOTHING) and the shapefile to write
// (ESRI_FILE); whether the unit surfaces are gridded again from the
// contacts first (STRATMOD INTERPOLATE_SURFACES) and whether a unit whose
// grid is missing is asked about (GENERAL REMINDERS).
struct strat_efence_options {
    section_locator_options locator;
    int32_t smoothing_passes = 0;
    std::string shape_file;
    bool interpolate_surfaces = false;
    // Read only when the surfaces are gridded again.
    strat_modeling_options modeling;
    bool reminders = false;
};
strat_efence_options read_strat_efence_options();
