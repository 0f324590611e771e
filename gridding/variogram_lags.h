#pragma once
// The experimental semivariograms of GEOSTAT_3D (XYZG points, classes by
// inclination, bearing and distance) and GEOSTAT_2D (XYZ points, classes
// by bearing and distance): the pair files, the lag files with their
// class lists, and the 3D range table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/run_context.h"

struct geostat_2d_options;
struct geostat_3d_options;

// 3D pair record (32 bytes).
struct pair_3d {
    double inclination = 0;  // arcsine of dz / length, positive when the second point is higher
    double bearing = 0;      // of the horizontal part, first to second, folded into 0..180
    double length = 0;       // 3D distance
    double semivariance = 0; // 0.5 (g1 - g2)^2
};
static_assert(sizeof(pair_3d) == 32);
// 2D pair record (24 bytes).
struct pair_2d {
    double bearing = 0;  // first to second, folded into 0..180
    double distance = 0;
    double semivariance = 0;
};
static_assert(sizeof(pair_2d) == 24);

// A bearing above 180 loses 180; a 3D pair folded so also negates its
// inclination, so that one line through space falls in one class.
pair_3d pair_3d_of(const xyzg_point& first, const xyzg_point& second);
pair_2d pair_2d_of(const xyz_point& first, const xyz_point& second);

struct parent_class {
    double centre = 0, lower = 0, upper = 0;
    int32_t first = 0, last = -1;  // the run of child classes
};
struct distance_class {
    double centre = 0, lower = 0, upper = 0, sum = 0;
    int32_t count = 0;
    double mean = 0, monotone_mean = 0;
};

// The class lists of one lag file: every parent owns a contiguous run of
// children and every parent has the full set.
struct lag_classes {
    bool three_d = false;
    std::vector<parent_class> inclinations;  // 3D only
    std::vector<parent_class> bearings;
    std::vector<distance_class> distances;
    // Over all distance classes, set by finish and by loading.
    double smallest_mean = 0, largest_mean = 0;
    // The increments of the lists as built (0 when loaded from a file).
    double inclination_increment = 0, bearing_increment = 0, distance_increment = 0;
};

struct lag_limits {
    double inclination_increment = 0, inclination_tolerance = 0;
    double azimuth_increment = 0, azimuth_tolerance = 0;
    double distance_increment = 0, distance_tolerance = 0, max_distance = 0;
};
// Builds the classes: 3D inclinations -90, -90 + increment, ... not above
// 90 and bearings 0 .. not above 180; 2D bearings 0 .. below 180;
// distances 0 .. not above max_distance. An increment that is not above 0
// (or would give more than a million classes) is refused with its key.
io_error build_lag_classes(bool three_d, const lag_limits& limits, lag_classes& classes);
// Adds the pair to every distance class whose chain of limits holds it
// (lower <= value <= upper at every level). The classes are found by
// arithmetic from the increments, then checked against their limits.
void add_pair_3d(lag_classes& classes, const pair_3d& pair);
void add_pair_2d(lag_classes& classes, const pair_2d& pair);
// The indices of the distance classes add_pair_2d adds the pair to, in
// its order, appended to out.
void pair_2d_classes(const lag_classes& classes, const pair_2d& pair, std::vector<uint32_t>& out);
// The distance classes of 2D pairs looked up in a table made once from
// the classes' limits: every limit of the bearings and of the distances,
// sorted, splits its axis into the limits themselves and the open spans
// between them, and each pair of pieces lists the classes that hold it.
// A pair gets the classes that pair_2d_classes gives it, in its order.
class pair_2d_class_table {
public:
    explicit pair_2d_class_table(const lag_classes& classes);
    // False when the table would be too large for the classes; then
    // pair_2d_classes is the way.
    bool usable() const { return !start_.empty(); }
    void classes_of(const pair_2d& pair, std::vector<uint32_t>& out) const;

    // The sorted limits of one axis and, for equal steps between the first
    // and the last, the first limit of each step, so that a value's place
    // among the limits is found from its step.
    struct axis {
        std::vector<double> limits;
        std::vector<uint32_t> first;
        double scale = 0;
        // 2k + 1 for the limit k itself, 2k for the span below it; a value
        // that is not a number falls below every limit.
        size_t piece_of(double v) const;
        size_t pieces() const { return 2 * limits.size() + 1; }
    };

private:
    axis bearings_, distances_;
    std::vector<uint32_t> start_;  // per piece pair, bearing-major
    std::vector<uint32_t> items_;
};
// Counts below minimum_pairs become 0 (means 0); the others get mean and
// the monotone mean along their bearing class; the mean range is set.
void finish_lag_classes(lag_classes& classes, int32_t minimum_pairs);

// The lag file text: header, counts and records, one value a line.
std::string lag_file_text(const lag_classes& classes);
// Reads a lag file's text; a first line of the other kind gives
// "Error: <file> file is not a valid 3-D lag file." (or "2-D"); a count
// that the remaining lines cannot hold, a value that is no number or a
// child run outside its list names the file and line.
io_error parse_lag_text(std::string_view text, const std::string& file_name, bool three_d, lag_classes& classes);
io_error load_lag_file(const std::string& file_name, bool three_d, lag_classes& classes,
                       run_context& context = program_run_context());

// The range table lines of the loaded 3D classes (fitted ranges).
std::string range_table_text(lag_classes& classes, double max_distance);

// Perimeter points of GEOSTAT_2D: points_per_edge along each side of the
// extent of the points, each valued by the inverse-squared-distance mean
// of the original points.
void add_perimeter_points(std::vector<xyz_point>& points, int32_t points_per_edge);
// One densification pass: the centroids of the triangles whose area is at
// least min_area are appended.
void densify_once(std::vector<xyz_point>& points, double min_area);

struct point_extents;
// Fills control_points from the datasheet or the ASCII file of the
// options; an extraction failure or fewer than 3 points is shown and
// gives false.
bool extract_points_2d(const geostat_2d_options& o, point_extents& extents,
                       run_context& context = program_run_context());

// The commands: each step switched by its option, the first failure ends
// the chain. False when a step failed (told through the context).
bool geostat_3d(const geostat_3d_options& options, run_context& context = program_run_context());
bool geostat_2d(const geostat_2d_options& options, run_context& context = program_run_context());
