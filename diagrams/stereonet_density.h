#pragma once
// The point density of stereonet directions on the net: a 69 by 69
// lattice filled by a Gaussian weighting or a counting circle, in per cent
// or in standard deviations, cut into triangles (clipped to the primitive
// circle, or cut at the low cut-off) for the colour fill and the contours.
#include <string>
#include <vector>

#include "diagrams/stereonet_statistics.h"
#include "gridding/triangulation.h"

class g_object;
class run_context;
struct interval_confirmation_options;

struct stereo_density_options {
    bool step_function = false;
    double search_area = 0.01;  // of the counting circle, in squared net radii
    double gaussian_factor = 100, gaussian_min = 0.01;
    bool std_units = false;
    double expected_points = 0;
    bool equal_area = true;
};

struct stereo_density {
    // L[i][j]: i east, j north; nodes 1 to 67 carry values, the border
    // rows and columns stay 0.
    double L[69][69] = {};
    int k = 0, size = 0, offset = 0;
    double mirror_limit = 0;
    double z_min = 0, z_max = 0;  // over nodes 1 to 67
    std::string refusal;          // why there is no density (empty: there is one)
};

// The lattice of the directions; progress after every direction, through
// the context.
stereo_density grid_density(const std::vector<stereo_direction>& directions, const stereo_density_options& o,
                            run_context& context);
// The lattice cut into triangles (a placeholder record first): every cell
// into four about its centre, clipped to the primitive, or first cut at
// low_cutoff when skip_low.
triangle_stream density_triangles(const stereo_density& density, bool skip_low, double low_cutoff,
                                  run_context& context);
// How the colour fill is coloured (COLORFILL, TABLES COLORFILL_TABLE).
// Its interval is the one the confirmation of the intervals stores.
struct stereo_fill_style {
    int32_t false_colour = 0, true_colour = 0;
    std::string table;
    int32_t scheme = 0;
};
// The colour fill (fill) or the contours of the density into the plot,
// after the intervals are confirmed; nothing when they are not. The fill
// takes the colour interval the confirmation settles on.
void contour_density(g_object& plot, const stereo_density& density, bool fill, bool skip_low, double low_cutoff,
                     const stereo_fill_style& style, const interval_confirmation_options& intervals,
                     run_context& context);
