// Polynomial regression (see polynomial_regression.h).
#include "diagrams/polynomial_regression.h"

#include <cmath>
#include <memory>

#include "core/run_context.h"
#include "core/number_text.h"
#include "plotfile/stream_lists.h"

namespace {

// An absolute limit, not scaled to the matrix. The basis values lie within -1..1, so the sums it
// is compared with grow with the number of points, not with the size of x.
constexpr double pivot_tolerance = 1e-7;

} // namespace

// False for fewer than two points, so fit_polynomial_curve goes on to fit() with those and gets
// the zero polynomial instead of an error. The upper bound is tested before the arrays are read.
bool TPolyfit::all_x_equal() const
{
    if (point_count < 2 || point_count > max_points) return false;
    for (int i = 2; i <= point_count; ++i)
        if (x_values[i] != x_values[1]) return false;
    return true;
}

void TPolyfit::fit()
{
    const int n = point_count;
    const int m = coefficient_count;
    status = fit_ok;
    // Later tests overwrite earlier ones: one point with three coefficients ends as
    // fewer_points_than_coefficients, not too_few_points.
    if (n < 2) status = too_few_points;
    if (m <= 0) status = no_coefficients;
    if (n < m) status = fewer_points_than_coefficients;
    // Cleared before the early return, so value_at and equation work on zeros after a refused fit,
    // also when the object is used again.
    for (double& c : coefficients) c = 0;
    for (auto& row : basis)
        for (double& v : row) v = 0;
    standard_error = 0;
    if (status != fit_ok) return;
    // The arrays hold no more (fit_polynomial_curve refuses such fits
    // before they get here).
    if (n > max_points || m > max_coefficients) {
        status = no_coefficients;
        return;
    }
    double x_lo = x_values[1], x_hi = x_values[1];
    for (int i = 2; i <= n; ++i) {
        x_lo = std::min(x_lo, x_values[i]);
        x_hi = std::max(x_hi, x_values[i]);
    }
    // Equal x values would divide by zero below. The negated test is also true when the first x is
    // NaN.
    if (!(x_hi > x_lo)) {
        status = singular_system;
        return;
    }
    // For x from 10 to 30, scale is 2 / 20 = 0.1 and offset is -40 * 0.1 / 2 = -2, so 10 maps to
    // -1 and 30 to 1.
    scale = 2 / (x_hi - x_lo);
    offset = -(x_hi + x_lo) * scale / 2;
    for (int i = 1; i <= n; ++i) {
        const double u = offset + scale * x_values[i];
        mapped_x[i] = u;
        y_copy[i] = y_values[i];
        basis[i][1] = 1;
        if (m > 1) basis[i][2] = u;
        // The Chebyshev recurrence: u = 0.5 gives 1, 0.5, then 2 * 0.5 * 0.5 - 1 = -0.5.
        for (int k = 3; k <= m; ++k) basis[i][k] = 2 * u * basis[i][k - 1] - basis[i][k - 2];
    }
    double a[max_coefficients + 1][max_coefficients + 1] = {};
    double b[max_coefficients + 1] = {};
    for (int j = 1; j <= m; ++j) {
        // The matrix is symmetric, so the sums are formed for k >= j and mirrored.
        for (int k = j; k <= m; ++k) {
            double s = 0;
            for (int i = 1; i <= n; ++i) s += basis[i][j] * basis[i][k];
            a[j][k] = a[k][j] = s;
        }
        double s = 0;
        for (int i = 1; i <= n; ++i) s += basis[i][j] * y_copy[i];
        b[j] = s;
    }
    double* c = coefficients;
    bool singular = false;
    // With one coefficient a[1][1] is n and b[1] the sum of y, so the result is the mean.
    if (m == 1) {
        if (std::fabs(a[1][1]) >= pivot_tolerance) c[1] = b[1] / a[1][1];
        else singular = true;
    } else {
        for (int p = 1; p <= m - 1 && !singular; ++p) {
            // The largest magnitude in the column; the first such row on
            // ties.
            int pivot = p;
            for (int r = p + 1; r <= m; ++r)
                if (std::fabs(a[r][p]) > std::fabs(a[pivot][p])) pivot = r;
            if (pivot != p) {
                for (int k = 1; k <= m; ++k) std::swap(a[p][k], a[pivot][k]);
                std::swap(b[p], b[pivot]);
            } else if (std::fabs(a[p][p]) < pivot_tolerance) {
                singular = true;
                break;
            }
            for (int r = p + 1; r <= m; ++r) {
                if (std::fabs(a[r][p]) <= pivot_tolerance) continue;
                const double f = -a[r][p] / a[p][p];
                for (int k = 1; k <= m; ++k) a[r][k] += f * a[p][k];
                b[r] += f * b[p];
            }
        }
        // The elimination loop stops at column m - 1, so the last pivot is tested here before back
        // substitution divides by it.
        if (!singular && std::fabs(a[m][m]) < pivot_tolerance) singular = true;
        if (!singular)
            for (int j = m; j >= 1; --j) {
                // Runs from the last row up, because row j needs c[j + 1] to c[m] already solved.
                double s = b[j];
                for (int k = j + 1; k <= m; ++k) s -= a[j][k] * c[k];
                c[j] = s / a[j][j];
            }
    }
    if (singular) {
        for (double& v : coefficients) v = 0;
        status = singular_system;
        return;
    }
    double squares = 0;
    // Must come before the conversion below, while c still holds the Chebyshev coefficients that
    // belong to basis.
    for (int i = 1; i <= n; ++i) {
        double value = 0;
        for (int k = 1; k <= m; ++k) value += c[k] * basis[i][k];
        fitted[i] = value;
        residuals[i] = value - y_values[i];
        squares += residuals[i] * residuals[i];
    }
    // With as many points as coefficients no degrees of freedom are left, and n - m would divide
    // by zero.
    standard_error = n == m ? 0 : std::sqrt(squares / (n - m));

    // [x^p] T_j(scale x + offset) by the Chebyshev recurrence; t[j][p].
    double t[max_coefficients][max_coefficients] = {};
    // With scale 0.1 and offset -2, T_1 is 0.1x - 2 and the recurrence gives T_2 = 0.02x^2 - 0.8x
    // + 7.
    t[0][0] = 1;
    if (m > 1) {
        t[1][0] = offset;
        t[1][1] = scale;
    }
    for (int j = 2; j < m; ++j)
        for (int p = 0; p <= j; ++p)
            t[j][p] = (p > 0 ? 2 * scale * t[j - 1][p - 1] : 0) + 2 * offset * t[j - 1][p] - t[j - 2][p];
    // In place: the power p only reads the Chebyshev coefficients of
    // degree p and up.
    for (int p = 0; p < m; ++p) {
        double s = 0;
        for (int j = p; j < m; ++j) s += c[j + 1] * t[j][p];
        coefficients[p + 1] = s;
    }
}

std::string TPolyfit::equation() const
{
    // The sign is written apart from the magnitude, so a positive first term also shows its plus
    // after "Y = ".
    auto signed_term = [](double v) { return std::string(v >= 0 ? " + " : " - ") + format_real(6, std::fabs(v)); };
    std::string text = "Y = ";
    for (int k = 2; k <= coefficient_count; ++k) {
        text += signed_term(coefficients[k]) + "X";
        if (k > 2) text += "^" + format_real(1, k - 1);
    }
    return text + signed_term(coefficients[1]);
}

double TPolyfit::value_at(double x) const
{
    // Needs the power-series form that fit() leaves at its end; power carries x^(j-1) from term to
    // term.
    double y = coefficients[1];
    double power = 1;
    for (int j = 2; j <= coefficient_count; ++j) {
        power *= x;
        y += coefficients[j] * power;
    }
    return y;
}

bool fit_polynomial_curve(TxyList& points, TxyList& curve, int order, double x_min, double x_max, double y_min,
                          double y_max, double& standard_error, std::string& equation, run_context& context)
{
    // Record 0 is not a point. A stream without even that record gives -1, which is clamped to 0
    // below.
    const int64_t n = points.Count() - 1;
    if (n > TPolyfit::max_points) {
        context.error("Error: Max points exceeded for nth regression routine.");
        return false;
    }
    if (order < 1 || order > TPolyfit::max_coefficients - 1) {
        context.error("Error: The polynomial order must be 1 to 10.");
        return false;
    }
    // The basis array alone is 501 by 12 doubles, about 48 kB, so the object lives on the heap.
    auto fit = std::make_unique<TPolyfit>();
    fit->points = &points;
    fit->point_count = static_cast<int32_t>(std::max<int64_t>(n, 0));
    fit->coefficient_count = order + 1;
    for (int k = 1; k <= fit->point_count; ++k) {
        const xy_point p = points.Get(k);
        fit->x_values[k] = p.x;
        fit->y_values[k] = p.y;
    }
    if (fit->all_x_equal()) {
        context.error("Error: All points have the same x value; no polynomial can be fitted.");
        return false;
    }
    fit->fit();
    curve.Clear();
    curve.Add({0, 0});  // the empty slot
    for (int k = 1; k <= 100; ++k) {
        // The last step is k - 1 = 99, so x_max itself is not sampled: a range of 0 to 10 ends at
        // 9.9.
        const double x = x_min + (k - 1) * (x_max - x_min) / 100;
        const double y = fit->value_at(x);
        if (y_min <= y && y <= y_max && x_min <= x && x <= x_max) curve.Add({x, y});
    }
    standard_error = fit->standard_error;
    equation = fit->equation();
    return true;
}
