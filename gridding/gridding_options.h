#pragma once
// The options of the gridding front end, declared once as tables and
// read in one pass when a gridding command starts: make_grid's sections
// GRIDDING, TREND_RESIDUALS, TRIGRID, KRIG, HYBRID and MLR. The engines
// (make_grid and the methods it runs) take them as arguments and read no
// setting themselves.
#include "gridding/make_grid.h"

// Every option make_grid runs with, each method's included.
gridding_context read_gridding_context();
kriging_options read_kriging_options();
hybrid_options read_hybrid_options();
mlr_grid_options read_mlr_grid_options();
