#pragma once
// Ordinary kriging of control_points with an anisotropic variogram model:
// the observed semivariances by direction ("spoke") and distance class,
// six variogram models fitted to them by a simplex search, the choice of
// the best one, and the node loop over the N nearest points.
//
// The variogram file carries everything from the observed variograms to
// the node loop: records of three little-endian doubles (24 bytes), no
// header beyond them:
//   0        point count n, spoke increment, spoke tolerance
//   1        distance increment, distance tolerance, maximum distance
//   2 - 13   per model kind 1 to 6 two records: (percent correlation,
//            nugget, sill) and (angle, range1, range2); (0, 1, 1) twice
//            before fitting
//   14 ...   the n points as (x, y, z)
//   14 + n   the observed semivariances (direction, distance, value)
// A file whose size is not a whole number of records, or that holds fewer
// records than its point count asks for, is refused with its name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"

struct grid_dimensions;

class grid_object;

// The observed semivariance tables: 18 spokes by 20 distance classes.
inline constexpr int32_t variogram_spokes = 18;
inline constexpr int32_t variogram_distance_classes = 20;

// Model kinds 1 to 6: spherical, exponential, linear, each without and
// with nugget. Their names as shown: "Spherical Without Nugget", ...
const char* variogram_model_name(int32_t kind);

// One observed (or any) variogram-file record.
using variogram_record = std::array<double, 3>;

// The five parameters of a variogram model.
struct variogram_parameters {
    double nugget = 1, sill = 1, angle = 0, range1 = 1, range2 = 1;
};

enum class variogram_shape { spherical, exponential, linear };

// The semivariance of the model at a distance in a direction (degrees).
// The range is range2 along angle and range1 across it, elliptical in
// between; the value is capped at the sill, the nugget added, never below 0.
double variogram_model_value(variogram_shape shape, const variogram_parameters& p, double direction,
                             double distance);

// The class settings of the observed variograms: increments, tolerances
// (degrees for spokes, data units for distances) and the largest distance.
struct variogram_classes {
    double spoke_increment = 20, spoke_tolerance = 5;
    double distance_increment = 1, distance_tolerance = 0.5, maximum_distance = 1;
};

// The settings that keep every counted pair within the 18 x 20 tables: a
// spoke increment of at least 10 degrees and a maximum distance below 20
// distance increments (a positive distance increment). The error names the
// KRIG setting at fault (with automatic, the class settings derived from
// the grid's extent).
io_error check_variogram_classes(const variogram_classes& classes, bool automatic);

// The spoke (1 to 18) of a point pair's offset in the observed
// variograms, 0 when the pair falls in none: the axial angle's first spoke
// whose upper limit (spoke centre + tolerance) is not below it, kept when
// the angle lies within the tolerance of that spoke's centre. Offsets
// whose tangent lies clearly between two class limits are classed by a
// table of the limits' tangents, without the arc tangent; the others, near
// a limit, through the angle itself, so that every pair gets the spoke the
// angle gives.
class spoke_finder {
public:
    spoke_finder(double spoke_increment, double spoke_tolerance);
    int32_t spoke(double dx, double dy) const;
    // The spoke of an axial angle (degrees).
    int32_t spoke_of_angle(double angle) const;

private:
    struct branch {
        std::vector<double> limits;  // tangents, ascending; the first / last may be infinite
        std::vector<int32_t> spokes; // spokes[q] between limits[q] and limits[q + 1]
        // By |t| / (1 + |t|) in equal steps: the spoke where the step holds
        // no limit, -1 where it does.
        std::vector<int32_t> steps;
    };
    int32_t lookup(const branch& b, double t, double dx, double dy) const;
    int32_t quick(const branch& b, double t, double dx, double dy) const;
    static constexpr int32_t spoke_steps = 1024;
    double increment_, tolerance_;
    bool table_ = false;
    int32_t across_ = 0;  // the spoke of an offset at 90 degrees
    branch rising_, falling_;  // tangents >= 0 (0 to 90 degrees), < 0 (90 to 180)
};

class krig_object {
public:
    explicit krig_object(std::string file) : variogram_file(std::move(file)) {}

    // Writes the variogram file from control_points and the class
    // settings, then fits and rates the six models (best_model and
    // best_correlation). Class settings beyond the tables are refused
    // before the file is written.
    io_error observed_variograms();
    // Sets the kind's flags and reads its parameters and the file's class
    // settings (the spoke increment and tolerance rounded to whole numbers).
    io_error set_model(int32_t kind);
    // The semivariance of the current model.
    double variogram_value(double direction, double distance) const;
    // The direction of (dx, dy) in degrees, 0 to 180, from +y towards +x;
    // 90 when |dx| >= 60 |dy|.
    static double axial_angle(double dx, double dy);
    // The simplex fit of the kind, written to its records. Without any
    // observed record, the box "Kriging Error #1023 (Unable To Start
    // Simplex)" (an error told to the run context) and the parameters
    // stay as they were.
    io_error fit_model(int32_t kind);
    // Rates the kind's model by the correlation of model and observed
    // semivariances and keeps the best (an earlier kind on ties).
    io_error choose_best_model(int32_t kind);
    // The observed records of the file (set_model first).
    io_result<std::vector<variogram_record>> observed_records() const;

    variogram_parameters parameters() const { return {nugget, sill, angle, range1, range2}; }
    variogram_shape shape() const;

    std::string variogram_file;
    variogram_record record{};
    bool spherical = true, linear = false, exponential = false, with_nugget = false;
    int32_t first_observed = 14;
    double spoke_increment = 20, spoke_tolerance = 5;
    double distance_increment = 1, distance_tolerance = 0.5, maximum_distance = 1;
    double correlation = 0;
    double nugget = 1, sill = 1, angle = 0, range1 = 1, range2 = 1;
    double best_correlation = 0;
    int32_t best_model = 1;
    // Where the steps' status lines, progress and the fit's error go.
    run_context* run = &program_run_context();
};

// What the neighbour loop found at one node (for tests and comparisons).
struct kriging_node_report {
    double error_measure = 0;
    bool fallback = false;       // inverse distance took the node
    bool weight_zeroed = false;  // a negative weight was set to 0
};

// Grids control_points into grid (its geometry fields set; xmax, ymax and
// the nodes follow) with the model kind of the variogram file and the N
// nearest points (N clamped to 2..10, a status line to the run context naming a count
// brought in; fewer when there are fewer points;
// nearer first, the earlier point first on equal distances). Nodes are
// computed in parallel by column. With an error file name, the error
// measure of every node is written there as 8-byte records, column by
// column. The grid is saved to output_file. reports, when given, gets one
// entry per node, column by column.
io_error interpolate_kriging(grid_object& grid, const std::string& variogram_file, int32_t kind,
                             const std::string& output_file, const std::string& error_file, int32_t neighbours,
                             std::vector<kriging_node_report>* reports = nullptr,
                             run_context& run = program_run_context());

// A grid over dims, kriged and saved.
io_error grid_by_kriging(const grid_dimensions& dims, const std::string& variogram_file, int32_t kind,
                         int32_t neighbours,
                         const std::string& output_file, const std::string& error_file,
                         run_context& run = program_run_context());

// The kriging settings of section KRIG.
struct kriging_options {
    bool automatic = true, automatic_report = false;
    int32_t variogram_type = 1, neighbors = 8;
    double spoke_increment = 20, spoke_tolerance = 5;
    double distance_increment = 20, distance_tolerance = 10, max_distance = 100;  // per cent of the extent
};

// The class settings of a run: with automatic, from the point count and
// the extent E (more than 8 points: spokes of 20 degrees and distance
// classes of E / 5, otherwise 30 degrees and E / 10; tolerances a quarter
// of the spoke and half the distance increment; maximum distance E);
// otherwise the options' degrees and per cent of E.
variogram_classes kriging_classes(const kriging_options& options, size_t point_count, double extent);

// The kriging step of make_grid: class settings (automatic or from the
// options), the variogram file (a temporary file of the user folder), the
// model (the best or VARIOGRAM_TYPE) and the grid into target_file. A
// refusal or failure is told through the context and returned; nothing is
// written then.
// variogram_file, when given, receives the variogram file's name.
io_error krige_points(const std::string& target_file, const grid_dimensions& dims, const kriging_options& options,
                      run_context& context,
                      std::string* variogram_file = nullptr);
