#pragma once
// The gridding front end: every 2D gridding command turns the current
// control points (control_points.h) over the current gridding dimensions
// (grid_dimensions.h) into a grid file through make_grid.
//
// make_grid takes its options (gridding_context), refuses settings
// it cannot run (an unknown METHOD, a hybrid without weight, gridding
// dimensions that are no lattice, no control points) with one message and
// nothing written, then runs the passes that change the points (saving
// them to "original_points.tmp" in the user folder first when a pass
// changes them, densification, the logarithm, the polynomial enhancement
// that leaves residuals), one of the twelve methods into the target file
// (the output file, or the "GRD3" temporary file of the enhancement, whose
// "GRD2" trend grid is added back into the output file), and the passes
// that change the grid (smoothing towards the control points, the
// back-transform of the logarithm, high fidelity, the maximum-distance
// filter). Points that are flat in z (a range below 0.00001), as they are
// given, grid to their common z in the output file for every method but
// distance to point, before any pass.
//
// The control points are left as the passes made them (the logarithm,
// densification, the residuals of method 4 or of the enhancement, the edge
// points and jitter of method 1); with HIGH_FIDELITY they are the saved
// points again.
#include <cstdint>
#include <string>

#include "core/grid_object.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/kriging.h"
#include "gridding/mlr_gridding.h"
#include "gridding/triangulation.h"

class run_context;

// The methods the hybrid combines, in the order it runs them (the
// temporary files "HY01" to "HY07").
inline constexpr int32_t hybrid_method_count = 7;
// Section HYBRID: per method its flag (TRIANGULATION, INVERSE, MLR, TREND,
// KRIGING, DWEIGHT, CLOSEST_POINT) and its weight (the same names with
// "_WEIGHT").
struct hybrid_options {
    bool triangulation = false, inverse = false, mlr = false, trend = false, kriging = false, dweight = false,
         closest_point = false;
    int32_t triangulation_weight = 0, inverse_weight = 0, mlr_weight = 0, trend_weight = 0, kriging_weight = 0,
            dweight_weight = 0, closest_point_weight = 0;
    // The flag and the weight of the k-th method in the hybrid's order.
    bool enabled(int32_t k) const;
    int32_t weight(int32_t k) const;
    // The sum of the enabled methods' weights.
    int64_t total_weight() const;
};

// The options of make_grid (sections GRIDDING, KRIG, TREND_RESIDUALS,
// TRIGRID, HYBRID and MLR, read in one pass by read_gridding_context,
// gridding/gridding_options.h), and the file the method grids into.
struct gridding_context {
    int32_t method = 0;             // GRIDDING METHOD, 1 to 12
    double inverse_exponent = 2;    // INVERSE_EXPONENT
    bool sector_search = false;     // SECTOR_SEARCH
    int32_t total_sectors = 8;      // TOTAL_SECTORS
    int32_t points_per_sector = 3;  // POINTS_PER_SECTOR
    idw_fault_options idw_faults;   // IDW_FAULTED, IDW_FAULT_MULTIPLIER (method 2)
    // How the points are thinned and the dimensions chosen before a
    // command grids them (sections DECLUSTER, GRIDSIZE and PROJECT).
    decluster_options decluster;
    grid_size_options grid_size;
    int32_t dweight_direction = 0;  // DWEIGHT_DIRECTION (method 6)
    int32_t dweight_strength = 2;   // DWEIGHT_STRENGTH (method 6)
    kriging_options kriging;        // section KRIG
    int32_t trend_order = 1;        // TREND_ORDER (method 3)
    int32_t residual_order = 0;     // TREND_RESIDUALS ORDER (method 4; 0 the best)
    trigrid_options trigrid;        // section TRIGRID (method 1)
    hybrid_options hybrid;          // section HYBRID (method 10)
    mlr_grid_options mlr;           // section MLR (method 9)
    bool polyenhance = false;       // POLYENHANCE
    int32_t polyenhance_order = 1;  // POLYENHANCE_ORDER
    bool smooth = false;            // SMOOTH
    int32_t smoothing_filter_size = 1;  // SMOOTHING_FILTER_SIZE
    int32_t smoothing_passes = 1;   // SMOOTHING_PASSES
    bool logarithmic = false;       // LOGARITHMIC
    bool high_fidelity = false;     // HIGH_FIDELITY
    bool densify = false;           // DENSIFY
    int32_t densification_passes = 1;  // DENSIFICATION_PASSES
    bool save_densification_points = false;  // SAVE_DENSIFICATION_POINTS
    std::string densification_file;          // DENSIFICATION_FILE
    bool max_distance_filter = false;        // MAX_DISTANCE_FILTER
    double max_distance_cutoff = 10;         // MAX_DISTANCE_CUTOFF, % of the diagram size
    bool max_distance_null = true;           // MAX_DISTANCE_NULL
    double max_distance_replacement = 0;     // MAX_DISTANCE_REPLACEMENT

    // The lattice of the run, as make_grid was handed it (node counts
    // recomputed from its extents).
    grid_dimensions dimensions;
    // The file the method writes.
    std::string target_file;
    // The z jitter of the triangulations (empty: seeded from the clock).
    uniform_random random;
};

// Grids control_points over dims (the node counts recomputed from its
// extents) into output_file with the method and passes of the options.
// True when the grid file was written; a refusal or a failure is told
// through the context (nothing more to show), and the status lines and
// Cancel go through it too.
bool make_grid(const std::string& output_file, const grid_dimensions& dims, gridding_context options,
               run_context& context);
// The same with the options of the settings store and the program's run
// context: the callers in other folders that have not yet read the
// options themselves.
bool make_grid(const std::string& output_file, const grid_dimensions& dims);
// The same with the triangulations' jitter drawn from random (repeatable
// runs).
bool make_grid(const std::string& output_file, const grid_dimensions& dims, uniform_random random);

// Method 2: grid_by_inverse_distance over the options' dimensions with the
// context's sector search and INVERSE_EXPONENT into target_file. False
// when it was refused, failed (both told) or cancelled.
bool inverse_distance_grid(const std::string& target_file, const gridding_context& options, run_context& context);

// Method 10: the weighted mean of the enabled methods' grids in the
// options' target file. A method that fails adds neither its grid nor its
// weight; a node null in any added grid is null. False, with a message
// naming the settings and nothing written, when the enabled weights add up
// to 0 or less, or when no method gave a grid.
bool hybrid_grid(const gridding_context& options, run_context& context);
