#pragma once
// The small statistical tools of the variogram programs: the univariate
// statistics of a list of values, the envelope fit of an experimental
// variogram (range, sill, nugget and a modelled curve) and the point
// distance report of POINT_DISTANCE_STATS.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/run_context.h"

class TxyList;

// Values appended in order; compute() fills the statistics.
class univariate_object {
public:
    void add(double value);
    // Minimum, maximum, range, mean, the n - 1 variance, its standard
    // deviation, skewness and kurtosis (excess). A variance of 0 shows
    // "No skew/kurstosis when variance = 0" and leaves skewness and
    // kurtosis 0. Fewer than two values give a variance of 0 without the
    // message (there is no spread to measure). Its stage goes to the
    // context's status line.
    void compute(run_context& context = program_run_context());

    const std::vector<double>& values() const { return values_; }
    int32_t count = 0;
    double minimum = 1e27, maximum = -1e27, range = 0, mean = 0, total = 0;
    double variance = 0, standard_deviation = 0, skewness = 0, kurtosis = 0;

private:
    std::vector<double> values_;
};

// Where the XYZG points of a 3D variogram come from.
struct xyzg_source {
    bool datasheet = false;
    int x_column = 0, y_column = 0, z_column = 0, g_column = 0;
    std::string file;
    int delimiter_kind = 0;
    int sampling_interval = 1;
};

// What the variogram code needs of the layers above it, filled at start-up;
// reset_services() (core/services.h) empties it.
struct variogram_services {
    // The least-squares polynomial of the order through the points after
    // the lead record, sampled into curve (with its own lead record)
    // between the x limits and kept inside both ranges; false when there
    // is no fit. Without it no curve is fitted.
    std::function<bool(TxyList& points, TxyList& curve, int order, double x_min, double x_max, double y_min,
                       double y_max)>
        fit_polynomial;
    // Fills points from the utilities datasheet or a delimited text file,
    // through the XYZG range filter; false, with the reason shown, when
    // fewer than two points were found. Without it nothing is extracted.
    std::function<bool(const xyzg_source& source, std::vector<xyzg_point>& points)> extract_xyzg_points;
};
variogram_services& variogram_hooks();

// Fits the envelope of the (distance, semivariance) pairs: the range
// moves inwards by order-2 fits over the pairs up to it until it moves by
// no more than 1 %; a fit that turns down before the range is replaced by
// the straight line P, P, (range, sill), P being the order-1 fit at
// distance 0; nugget is the y of the curve's second point; the curve
// ends with (max_distance, sill). The curve's record 0 is the fit's lead
// record. Without a positive semivariance, or when no fit is possible,
// the curve is the straight line through what was found.
void fit_envelope_curve(TxyList& pairs, double& range, double& sill, TxyList& curve, double& nugget,
                        double max_distance);

// The POINT_DISTANCE_STATS report of the points given (every pair once).
std::string point_distance_report(const std::vector<xyz_point>& points,
                                  run_context& context = program_run_context());

// POINT_DISTANCE_STATS: extracts the datasheet points, writes the report
// as "Untitled.txt" in the project folder (the user folder without one)
// and opens it. The include-z flag has no effect. An extraction failure
// tells "Error: Unable to extract XYZ points." and gives false, as does a
// report that cannot be written.
bool run_point_distance_stats(int x_column, int y_column, int z_column, bool include_z, run_context& context);
