#pragma once
// The numerical work of the stereonet: the orientation tensor of the
// loaded directions and its eigen analysis by cyclic Jacobi rotations, the
// mean lineation, the best-fit great circle, the shape ratios and the
// spherical variance, and the report's rows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class run_context;

// A symmetric matrix of order 1 to 10 (rows and columns 1 to n; index 0
// unused) and what the solver leaves in it: the eigenvalues on A's
// diagonal and in d, eigenvector k as row k of V.
struct jacobi_record {
    int n = 0;
    double A[11][11] = {};
    int max_sweeps = 100;
    double tolerance = 1e-6;
    double V[11][11] = {};
    double d[11] = {};
    int sweeps = 0;
    // 0 ok, 1 n < 1, 2 tolerance <= 1e-7, 3 maximum sweeps < 1, 4 A not
    // symmetric, 5 not converged.
    uint8_t error = 0;
};
void jacobi_eigen(jacobi_record& r);

// One direction: azimuth and colatitude (from the downward vertical), in
// radians.
struct stereo_direction {
    double azimuth = 0;
    double colatitude = 0;
};

struct stereonet_results {
    bool computed = false;  // false with fewer than 3 directions
    int n = 0;
    double mean_azimuth = 0, mean_plunge = 0;   // radians
    double circle_azimuth = 0, circle_dip = 0;  // radians
    double e1 = 0, e2 = 0, e3 = 0;
    double ln12 = 0, ln23 = 0, k = 0;
    double spherical_variance = 0, rbar = 0;
};

// The statistics; with fewer than 3 directions the warning is shown and
// nothing is computed.
stereonet_results stereonet_statistics(const std::vector<stereo_direction>& directions, run_context& context);
// The report's rows, angles in degrees.
std::vector<std::pair<std::string, std::string>> stereonet_report_rows(const stereonet_results& r, bool equal_area,
                                                                 run_context& context);
// The arc cosine of the stereonet, with pi/2 at full precision.
double stereo_arccos(double x);
