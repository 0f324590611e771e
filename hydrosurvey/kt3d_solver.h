#pragma once
// The kriging program KT3D_L1_APP that DRAWDOWN_KT3D starts: it reads the
// parameter file KT3D.par, the water-level points (KT3D.dat), the pumping
// points (Q.dat) and, for forward tracking from a table, the start points
// (ptrack.in) in the folder it is given; krigs the water level over the
// parameter file's grid; tracks particles along the kriged gradient; and
// writes kt3d.out (estimate and kriging variance per node), ptrack.out
// (x, y and time per particle position, track after track), kt3d.dbg and
// its log screen.out.
//
// The kriging is simple or ordinary kriging over all points with the
// nested variogram of the parameter file (nugget, spherical, exponential
// and Gaussian structures, anisotropic by the first structure's
// azimuth and ranges) and the drift terms it switches on: x, y, x², y²,
// xy and the pumping term Q, the sum of each pumping point's rate times
// the logarithm of the distance to it (the cone of a pumping well). Drift
// terms in z have no meaning on a map and are left out.
//
// Particles move by midpoint steps of the parameter file's step size
// with the seepage velocity v = -T grad h / porosity: along v when
// tracking forward, against it when tracking back from the pumping
// points. A step takes the time step size / |v|. A track ends after its
// step count, when it leaves the grid, where the gradient vanishes, or
// (forward) when it reaches a pumping point.
//
// Nothing here depends on the rest of the suite: the program is a stand-
// alone executable beside OV2006.
#include <array>
#include <string>
#include <vector>

namespace kt3d {

struct variogram_structure {
    int type = 1;  // 1 spherical, 2 exponential, 3 Gaussian
    double cc = 1, azimuth = 0, a_hmax = 1, a_hmin = 1;
};

// What the program reads of KT3D.par (the text before each line's "\").
struct parameters {
    std::string data_file, debug_file, output_file;
    int column_x = 1, column_y = 2, column_value = 3;
    double trim_min = -1e21, trim_max = 1e21;
    int option = 0;
    int nx = 0, ny = 0;
    double xmn = 0, xsiz = 1, ymn = 0, ysiz = 1;
    int ndmin = 1, ndmax = 1;
    int ktype = 1;
    double skmean = 0;
    // x, y, z, xx, yy, zz, xy, xz, yz, Q
    std::array<int, 10> drift{};
    double nugget = 0;
    std::vector<variogram_structure> structures;
    int iback = 1, steps = 0, particles = 0, circles = 1;
    double transmissivity = 1, porosity = 1, step_size = 1, inner_radius = 1;
};

struct point {
    double x = 0, y = 0, value = 0;
};

// Parses the parameter file's text; an empty error means success.
parameters read_parameters(const std::string& text, std::string& error);
// The points of a data file in the three-line-header form (title, column
// count, one name per column), taking the parameter file's columns and
// leaving out values outside the trimming limits.
std::vector<point> read_data_points(const std::string& text, const parameters& p, std::string& error);
// Q.dat: the count, then x, y and rate per line. ptrack.in: the count,
// then x and y per line (value 0).
std::vector<point> read_counted_points(const std::string& text, int columns, std::string& error);

// The kriged water level over a set of points.
class kriged_surface {
public:
    // Sets the system up and factors it; an empty error means success.
    std::string build(const parameters& p, const std::vector<point>& data, const std::vector<point>& pumping);
    // The estimate by the dual form (cheap, smooth between the points).
    double estimate(double x, double y) const;
    // Estimate and kriging variance by the kriging weights of the point.
    void estimate_and_variance(double x, double y, double& value, double& variance) const;
    // The gradient of the estimate (central differences).
    void gradient(double x, double y, double& gx, double& gy) const;

    // The drift terms in use, by name ("x", "y", "xx", "yy", "xy", "Q").
    std::vector<std::string> drift_names;
    // Water-level points that shared a location and were averaged.
    int merged_points = 0;

private:
    double covariance(double dx, double dy) const;
    void drift_values(double x, double y, double* f) const;
    void solve(std::vector<double>& b) const;

    parameters p_;
    std::vector<point> data_, pumping_;
    std::vector<int> terms_;
    double xc_ = 0, yc_ = 0, scale_ = 1, c0_ = 0;
    int n_ = 0, m_ = 0;
    std::vector<double> lu_;
    std::vector<int> pivot_;
    std::vector<double> dual_;
};

struct track_point {
    double x = 0, y = 0, time = 0;
};

// The tracks from the start points (or, without them, from the circles
// around each pumping point), each beginning at time 0.
std::vector<std::vector<track_point>> track_particles(const kriged_surface& surface, const parameters& p,
                                                      const std::vector<point>& pumping,
                                                      const std::vector<point>& starts);

// The whole run in a folder; writes screen.out and returns the exit status
// (0 on success; kt3d.out is left only then).
int run_in_folder(const std::string& folder);

} // namespace kt3d
