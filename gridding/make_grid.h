#pragma once
// The gridding front end: every 2D gridding command turns the current
// control points (control_points.h) over the current gridding dimensions
// (grid_dimensions.h) into a grid file through make_grid.
//
// make_grid reads its options once (gridding_context), refuses settings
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

#include "gridding/kriging.h"
#include "gridding/triangulation.h"

// The options make_grid reads at its start (sections GRIDDING, KRIG,
// TREND_RESIDUALS and TRIGRID), and the file the method grids into.
struct gridding_context {
    int32_t method = 0;             // GRIDDING METHOD, 1 to 12
    double inverse_exponent = 2;    // INVERSE_EXPONENT
    bool sector_search = false;     // SECTOR_SEARCH
    int32_t total_sectors = 8;      // TOTAL_SECTORS
    int32_t points_per_sector = 3;  // POINTS_PER_SECTOR
    kriging_options kriging;        // section KRIG
    int32_t trend_order = 1;        // TREND_ORDER (method 3)
    int32_t residual_order = 0;     // TREND_RESIDUALS ORDER (method 4; 0 the best)
    trigrid_options trigrid;        // section TRIGRID (method 1)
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

    // The file the method writes.
    std::string target_file;
    // The z jitter of the triangulations (empty: seeded from the clock).
    uniform_random random;
};

// Reads every option of the context from the settings store.
gridding_context read_gridding_context();

// The methods the hybrid combines, in the order it runs them (the
// temporary files "HY01" to "HY07").
inline constexpr int32_t hybrid_method_count = 7;
// Section HYBRID: per method its flag (TRIANGULATION, INVERSE, MLR, TREND,
// KRIGING, DWEIGHT, CLOSEST_POINT) and its weight (the same names with
// "_WEIGHT").
struct hybrid_options {
    bool enabled[hybrid_method_count] = {};
    int32_t weight[hybrid_method_count] = {};
    // The sum of the enabled methods' weights.
    int64_t total_weight() const;
};
hybrid_options read_hybrid_options();

// Grids control_points into output_file with the method and passes of
// settings section GRIDDING and its companions. True when the grid file
// was written; the steps show their own messages.
bool make_grid(const std::string& output_file);
// The same with the triangulations' jitter drawn from random (repeatable
// runs).
bool make_grid(const std::string& output_file, uniform_random random);

// Method 2: grid_by_inverse_distance over gridding_dimensions with the
// context's sector search and INVERSE_EXPONENT into target_file. False
// when it was refused (shown), failed (shown) or aborted.
bool inverse_distance_grid(const std::string& target_file, const gridding_context& context);

// Method 10: the weighted mean of the enabled methods' grids in the
// context's target file. A method that fails adds neither its grid nor its
// weight; a node null in any added grid is null. False, with a message
// naming the settings and nothing written, when the enabled weights add up
// to 0 or less, or when no method gave a grid.
bool hybrid_grid(const gridding_context& context);
