#pragma once
// The modelling rules of the stratigraphic model builder (strat_model.h):
// onlap, and the flat baseplate under one unit. The programs that grid the
// unit surfaces read them when their command starts and hand them in.
#include <cstdint>

struct strat_modeling_options {
    bool onlap = false;                // STRAT_MODELING ONLAP
    bool baseplate = false;            // BASEPLATE ACTIVE
    int32_t baseplate_unit = 0;        // BASEPLATE STRAT_UNIT: the StratTypeId that gets the plate
    double baseplate_elevation = 0;    // BASEPLATE ELEVATION
};
strat_modeling_options read_strat_modeling_options();
