#pragma once
// GEOSTAT: experimental variograms of scattered XYZ points by direction
// (spokes) and separation (bands), turned into a rose grid of variogram
// value by direction and distance, a variogram profile plot, a grid of
// inverse-distance exponents and the grid interpolated with them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/run_context.h"

class datasheet_grid;

// The settings of section GEOSTAT (and GRIDMAP "2D").
struct geostat_settings {
    int32_t datasheet_source = 0;  // a two-way choice: 1 the datasheet, 0 the ASCII file
    int x_column = 1, y_column = 2, z_column = 3;
    std::string ascii_file;
    int ascii_x_column = 1, ascii_y_column = 2, ascii_z_column = 3, ascii_delimiter = 2;
    bool show_suggestions = false;
    double distance_increment = 0, distance_tolerance = 0, max_distance = 0;
    int spoke_increment = 0, spoke_tolerance = 0;
    std::string kriged_grid;
    double x_min_grid = 0, x_max_grid = 0, y_min_grid = 0, y_max_grid = 0, x_grid_spacing = 0;
    int search_wedges = 0, search_neighbors = 0;
    double min_exponent = 0, max_exponent = 0;
    std::string variogram_grid;
    bool smooth_variogram = false;
    int smoothing_size = 0, smoothing_passes = 0;
    int32_t two_d_map = 1;  // a two-way choice: 1 the 2D map, 0 the 3D surface
    idw_fault_options idw_faults;  // GRIDDING's fault switches, for the gridded rose
};
geostat_settings read_geostat_settings();

// One record of the pair file (24 bytes).
struct geostat_pair {
    double azimuth = 0;             // of the vector from the second point to the first
    double distance = 0;            // horizontal
    double squared_difference = 0;  // (z1 - z2)^2
};
static_assert(sizeof(geostat_pair) == 24);
geostat_pair geostat_pair_of(const xyz_point& first, const xyz_point& second);

struct geostat_band {
    double centre = 0, lower = 0, upper = 0;
    int32_t count = 0;
    double sum = 0, smallest = 1e27, largest = -1e27, mean = 0, monotone_mean = 0;
};
struct geostat_spoke {
    double centre = 0, lower = 0, upper = 0;
    std::vector<geostat_band> bands;
};

inline constexpr int geostat_max_spokes = 72;
inline constexpr int geostat_max_bands = 200;
inline constexpr int geostat_max_wedges = 12;
inline constexpr int geostat_max_neighbors = 25;

// The spokes (centres 0, increment, ... below 360) with their bands
// (centres 0, increment, ... not above max_distance); the error text when
// a 73rd spoke or a 201st band would be needed (empty on success).
std::string build_geostat_spokes(const geostat_settings& s, std::vector<geostat_spoke>& spokes);
// Whether the spoke window holds the azimuth: lower <= a <= upper, with a
// limit below 0 raised and one above 360 lowered by 360; a window whose
// limits were moved so that they no longer rise wraps through north.
bool spoke_window_holds(double lower, double upper, double azimuth);
// Adds the pair to every spoke and band that holds it (pairs farther
// than max_distance are left out).
void bin_geostat_pair(std::vector<geostat_spoke>& spokes, const geostat_pair& pair, double max_distance);
// Means of the bands with pairs, the monotone means along each spoke and
// the smallest and largest mean (1e27 and -1e27 when no band has pairs).
void finish_geostat_bands(std::vector<geostat_spoke>& spokes, double& smallest_mean, double& largest_mean);

// The suggested settings from the pairs whose azimuth is below 180.
struct geostat_suggestions {
    double spoke_increment = 0, spoke_tolerance = 0;
    double distance_increment = 0, distance_tolerance = 0, max_distance = 0;
};
std::string suggestions_text(const geostat_suggestions& s);

// The node nearest to (x, y); false when it lies outside the lattice.
bool nearest_node_value(grid_object& g, double x, double y, double& value);

// Inverse distance over the nearest points per search sector, each
// point's exponent read from the exponent grid at its offset from (x, y):
// wedges sectors of 360 / wedges degrees from north (a point on a border
// enters both), the nearest `neighbors` points of each. A point whose grid
// node lies outside the grid or holds a value below 0 (with
// positive_only: not above 0) takes no part; a point nearer than 1e-8
// gives its value. Distances above clamp_distance (when above 0) are
// lowered to it. With no weight the result is the weighted sum (0.0).
double sector_weighted_value(const std::vector<xyz_point>& points, double x, double y, int32_t wedges,
                             int32_t neighbors, grid_object& exponents, double clamp_distance, bool positive_only);
// Raises every node along each whole-degree ray from the origin (steps of
// the x spacing, out to max_distance) to at least the last node before it.
void raise_along_rays(grid_object& grid, double max_distance);
// The nodes at or above 0 mapped linearly onto max_exponent (the
// smallest) .. min_exponent (the largest); the others are left alone.
void variogram_to_exponents(grid_object& grid, double min_exponent, double max_exponent,
                            run_context& context = program_run_context());
// Sets every node farther than max_distance from the origin to the value;
// false when the run was cancelled (progress by column).
bool clip_outside_circle(grid_object& grid, double max_distance, double value,
                         run_context& context = program_run_context());

class geostat_object {
public:
    // Every line, message and step of the run goes to the context.
    explicit geostat_object(geostat_settings settings, run_context& context = program_run_context())
        : settings_(std::move(settings)), context_(&context) {}

    // The whole command; false when it stopped early (the reason told).
    bool run(datasheet_grid* grid);
    // The profile plot "Vario1" from the spokes and the rose grid.
    void draw_profiles();
    // The output interpolation at one location from the data points and
    // the rose grid of exponents.
    double node_value(double x, double y);

    // What a run builds, open to the caller.
    const geostat_settings& settings() const { return settings_; }
    std::vector<geostat_spoke> spokes;
    grid_object rose;
    std::vector<xyz_point> points;
    geostat_suggestions suggestions;

private:
    bool load_rose(const std::string& step);
    bool save_rose();
    // Tells the failure; true when there was one.
    bool told(const io_error& e);
    void fail(const std::string& text);
    geostat_settings settings_;
    run_context* context_;
};

// The GEOSTAT routine: runs a geostat_object over the datasheet grid;
// false when it stopped early (the reason told).
bool run_geostat(const geostat_settings& settings, datasheet_grid& grid, run_context& context);
