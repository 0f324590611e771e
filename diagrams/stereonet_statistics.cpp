/*
 * Reduces a set of directions to orientation statistics and formats them as report text. Each
 * direction becomes a unit vector (north, east, down) whose summed products form a 3 by 3 matrix;
 * the Jacobi solver diagonalises it in place, and the eigenvectors of the largest and smallest
 * eigenvalues become the mean lineation and the pole of the best-fit circle. The report takes the
 * finished results, so the statistics must run first. Angles stay in radians until the report, and
 * nothing is kept between calls.
 */
#include "diagrams/stereonet_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/run_context.h"

namespace {

constexpr double stereo_half_pi = 1.5705;  // the plunge's pi/2 as the stereonet has always used it
constexpr double stereo_degrees = 0.017453293;

// A direction of an eigenvector (north, east, down), reported by its
// downward end: azimuth and plunge in radians.
void eigen_direction(double x, double y, double z, double& azimuth, double& plunge)
{
    // Rounding can leave a component just beyond 1, where the square root in stereo_arccos would
    // give NaN.
    if (z >= 1) z = 0.9999;
    if (z <= -1) z = -0.9999;
    plunge = stereo_half_pi - stereo_arccos(std::fabs(z));
    // The horizontal length of a unit vector is cos(plunge), so x over it is the cosine of the
    // azimuth; y picks the half circle, and an upward vector is turned by pi. For (0.5, -0.5,
    // -0.7071) a is about 0.786 and the azimuth 3.141 - 0.786 = 2.355, or 135 degrees.
    const double a = stereo_arccos(std::clamp(x / std::cos(plunge), -1.0, 1.0));
    if (z < 0 && y < 0) azimuth = 3.141 - a;
    else if (z < 0 && y > 0) azimuth = a + 3.141;
    else if (z >= 0 && y < 0) azimuth = 6.282 - a;
    else azimuth = a;
}

} // namespace

// Uses arcsin(x) = 2 atan(x / (1 + sqrt(1 - x * x))), whose divisor is never below 1, so x = 1 and
// x = -1 need no special case. Beyond them the result is NaN.
double stereo_arccos(double x) { return 1.5707963267948966 - 2 * std::atan(x / (1 + std::sqrt(1 - x * x))); }

void jacobi_eigen(jacobi_record& r)
{
    const int n = r.n;
    r.error = 0;
    if (n < 1) r.error = 1;
    if (r.tolerance <= 1e-7) r.error = 2;
    if (r.max_sweeps < 1) r.error = 3;
    // The order guard keeps the symmetry test inside the 11 by 11 array. On an error from these
    // checks V, d and sweeps stay as the caller left them.
    if (r.error == 0 && n <= 10)
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j)
                if (std::fabs(r.A[i][j] - r.A[j][i]) > 1e-7) r.error = 4;
    if (n > 10) r.error = 1;
    if (r.error != 0) return;

    for (auto& row : r.V) std::fill(std::begin(row), std::end(row), 0.0);
    for (int i = 1; i <= n; ++i) r.V[i][i] = 1;
    r.sweeps = 0;
    auto& A = r.A;
    auto& V = r.V;
    bool converged = false;
    do {
        ++r.sweeps;
        double s_sum = 0;
        for (int i = 1; i <= n; ++i) s_sum += A[i][i] * A[i][i];
        converged = true;
        for (int i = 1; i <= n - 1; ++i)
            for (int j = i + 1; j <= n; ++j) {
                // The threshold scales with the diagonal's squares at the start of the sweep. One
                // rotation is enough to require another sweep, because it can enlarge elements
                // already passed.
                if (!(std::fabs(A[i][j]) > r.tolerance * s_sum)) continue;
                converged = false;
                double c, s;
                if (std::fabs(A[i][i] - A[j][j]) > 1e-7) {
                    // Of the two roots of t * t + 2 * h * t - 1 = 0 this takes the smaller, so a
                    // turn never exceeds 45 degrees. With diagonal 2 and 1 and off-diagonal 1, h
                    // is 0.5 and t 0.618, and the diagonal becomes 2.618 and 0.382.
                    const double h = (A[i][i] - A[j][j]) / (2 * A[i][j]);
                    const double t = h < 0 ? -h - std::sqrt(h * h + 1) : -h + std::sqrt(h * h + 1);
                    c = 1 / std::sqrt(t * t + 1);
                    s = c * t;
                } else {
                    c = std::sqrt(0.5);
                    s = A[i][j] < 0 ? -std::sqrt(0.5) : std::sqrt(0.5);
                }
                // Copies, since the next three assignments each need the values from before the
                // rotation.
                const double aii = A[i][i], ajj = A[j][j], aij = A[i][j];
                A[i][i] = c * c * aii + 2 * c * s * aij + s * s * ajj;
                A[j][j] = s * s * aii - 2 * c * s * aij + c * c * ajj;
                A[i][j] = A[j][i] = (ajj - aii) * c * s + (c * c - s * s) * aij;
                for (int k = 1; k <= n; ++k) {
                    if (k == i || k == j) continue;
                    const double aik = A[i][k], ajk = A[j][k];
                    A[i][k] = A[k][i] = c * aik + s * ajk;
                    A[j][k] = A[k][j] = -s * aik + c * ajk;
                }
                // V starts as the identity and takes the same row rotations as A, which is what
                // makes row k the eigenvector of A[k][k].
                for (int k = 1; k <= n; ++k) {
                    const double vik = V[i][k], vjk = V[j][k];
                    V[i][k] = c * vik + s * vjk;
                    V[j][k] = -s * vik + c * vjk;
                }
            }
    } while (!converged && r.sweeps <= r.max_sweeps);
    for (int i = 1; i <= n; ++i) r.d[i] = A[i][i];
    // With max_sweeps = 100, a hundred sweeps that each rotate lead to a 101st, and reaching it
    // sets error 5; d and V are filled even then.
    if (r.sweeps > r.max_sweeps) r.error = 5;
}

stereonet_results stereonet_statistics(const std::vector<stereo_direction>& directions, run_context& context)
{
    stereonet_results out;
    out.n = static_cast<int>(directions.size());
    context.status("Calculating statistics ...");
    if (out.n <= 2) {
        context.error("Warning: Unable to compute statistics.  At least 3 points required for statistical "
                      "calculations.");
        return out;
    }
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (const stereo_direction& d : directions) {
        const double p = stereo_half_pi - d.colatitude;
        const double x = std::cos(p) * std::cos(d.azimuth), y = std::cos(p) * std::sin(d.azimuth), z = std::sin(p);
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
    }
    jacobi_record j;
    j.n = 3;
    j.A[1][1] = sxx;
    j.A[1][2] = j.A[2][1] = sxy;
    j.A[1][3] = j.A[3][1] = sxz;
    j.A[2][2] = syy;
    j.A[2][3] = j.A[3][2] = syz;
    j.A[3][3] = szz;
    j.max_sweeps = 100;
    j.tolerance = 1e-6;
    jacobi_eigen(j);

    // Ranks by value; of equal values the higher index ranks first.
    int order[3] = {3, 2, 1};
    std::stable_sort(std::begin(order), std::end(order), [&](int a, int b) { return j.d[a] > j.d[b]; });
    const double sum = j.d[1] + j.d[2] + j.d[3];
    // Dividing by the sum makes the three shares add up to 1, whatever the number of directions.
    out.e1 = j.d[order[0]] / sum;
    out.e2 = j.d[order[1]] / sum;
    out.e3 = j.d[order[2]] / sum;

    const auto direction = [&](int k, double& azimuth, double& plunge) {
        eigen_direction(j.V[k][1], j.V[k][2], j.V[k][3], azimuth, plunge);
    };
    direction(order[0], out.mean_azimuth, out.mean_plunge);
    double pole_azimuth = 0, pole_plunge = 0;
    direction(order[2], pole_azimuth, pole_plunge);
    // The plane is perpendicular to its pole, so its strike lies a quarter turn on, with the dip
    // to the right. A pole at azimuth 5.5 gives 7.0705, wrapped to 0.7885.
    out.circle_azimuth = pole_azimuth + stereo_half_pi;
    if (out.circle_azimuth >= 6.282) out.circle_azimuth -= 6.282;
    out.circle_dip = stereo_half_pi - pole_plunge;

    out.ln12 = std::log(out.e1 / out.e2);
    out.ln23 = std::log(out.e2 / out.e3);
    // The negated test also catches NaN, as from 0 / 0 when e2 and e3 are both zero, and keeps the
    // divisor of k above zero.
    if (!(out.ln23 >= 0.00001)) out.ln23 = 0.00001;
    out.k = out.ln12 / out.ln23;
    // The resultant's length depends on the sense of each vector, unlike the matrix, where
    // opposite vectors count alike. Three perpendicular directions give a length of 1.732, a
    // variance of 0.4226 and an rbar of 0.5774.
    out.spherical_variance = (out.n - std::sqrt(sx * sx + sy * sy + sz * sz)) / out.n;
    out.rbar = 1 - out.spherical_variance;
    out.computed = true;
    return out;
}

std::vector<std::pair<std::string, std::string>> stereonet_report_rows(const stereonet_results& r, bool equal_area,
                                                                 run_context& context)
{
    context.status("Creating statistical report ...");
    const auto deg = [](double radians) { return format_real(1, radians / stereo_degrees); };
    // A ratio or logarithm can be infinite when an eigenvalue is zero; such values are shown as
    // n/a.
    const auto num = [](double v, int decimals) {
        return std::isfinite(v) ? format_real(decimals, v) : std::string("n/a");
    };
    return {
        {"Projection:", equal_area ? "Schmidt (Equal Area)" : "Wulff (Equal Angle)"},
        {"Number of Sample Points:", int_to_text_grouped(r.n)},
        {"Mean Lineation Azimuth:", deg(r.mean_azimuth)},
        {"Mean Lineation Plunge:", deg(r.mean_plunge)},
        {"Great Circle Azimuth:", deg(r.circle_azimuth)},
        {"Great Circle Plunge:", deg(r.circle_dip)},
        {"1st Eigenvalue:", num(r.e1, 3)},
        {"2nd Eigenvalue:", num(r.e2, 3)},
        {"3rd Eigenvalue:", num(r.e3, 3)},
        {"LN ( E1 / E2 ):", num(r.ln12, 3)},
        {"LN ( E2 / E3 ):", num(r.ln23, 3)},
        {"(LN(E1/E2)] / (LN(E2/E3)):", num(r.k, 3)},
        {"Spherical Variance:", num(r.spherical_variance, 4)},
        {"Rbar:", num(r.rbar, 4)},
    };
}
