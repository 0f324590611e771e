/*
 * Kriges a grid from the global control points. krige_points derives the direction and distance
 * classes and has krig_object sort the point pairs into them, write the observed variogram to a
 * file and fit six models to it by a simplex search; grid_by_kriging then reads the chosen model
 * back and solves one small linear system per node. The variogram file is the state the steps
 * share: two settings records, a pair of records for each model, the control points, then the
 * observed variogram. It must therefore be written completely before a model can be fitted,
 * compared or used.
 */
#include "gridding/kriging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/nearest_point_tree.h"
#include "gridding/node_interpolators.h"
#include "gridding/point_pairs.h"
#include "platform/safe_file_write.h"

namespace {

// Two records of class settings plus a pair for each of the six model kinds: 2 + 6 * 2 = 14. Kind
// 1 owns records 2 and 3, kind 6 records 12 and 13.
constexpr int32_t header_records = 14;
// Records go to and from disk as raw memory, three doubles each, so the size of the type is the
// file format. The assertion stops the build if the type ever changes size.
constexpr size_t record_bytes = sizeof(variogram_record);
static_assert(record_bytes == 24);

// The first record of a kind's pair: 2, 4, ... 12.
int32_t pair_record(int32_t kind) { return 2 + 2 * (kind - 1); }

io_error kind_error(int32_t kind)
{
    return {io_error_code::bad_value, "Variogram model kind " + int_to_text(kind) + " is not one of 1 to 6."};
}

// The whole variogram file, checked: a whole number of records, the 14
// fixed ones, and as many point records as record 0 counts.
io_result<std::vector<variogram_record>> read_variogram_file(const std::string& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return io_error{io_error_code::not_found, "Cannot open the variogram file \"" + file + "\": " + ec.message() + "."};
    const std::string foreign = "\"" + file + "\" is not a variogram file: ";
    if (size % record_bytes != 0)
        return io_error{io_error_code::bad_format, foreign + int_to_text(int64_t(size)) + " bytes are not a whole number of 24-byte records."};
    const uintmax_t count = size / record_bytes;
    if (count < static_cast<uintmax_t>(header_records))
        return io_error{io_error_code::bad_format, foreign + "it holds " + int_to_text(int64_t(count)) +
                                                       " records, fewer than the 14 fixed ones."};
    // The count comes from the file's size, so a huge file can ask for more memory than there is;
    // that becomes an error result instead of an exception.
    std::vector<variogram_record> records;
    try {
        records.resize(static_cast<size_t>(count));
    } catch (const std::exception&) {
        return io_error{io_error_code::out_of_memory, "Not enough memory to read the variogram file \"" + file + "\"."};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(records.data()), std::streamsize(count * record_bytes)))
        return io_error{io_error_code::cannot_read, "Cannot read the variogram file \"" + file + "\"."};
    // Both tests are negated so that a NaN count fails them too. A file with 100 points needs at
    // least 114 records; those beyond are the observed variogram, which may be empty.
    const double n = records[0][0];
    if (!(n >= 0) || !(n + header_records <= static_cast<double>(count)))
        return io_error{io_error_code::bad_format, foreign + "its point count " + format_real(1, n) + " does not fit its " +
                                                       int_to_text(int64_t(count)) + " records."};
    return records;
}

io_error write_variogram_records(const std::string& file, int32_t first, const variogram_record* records, int32_t count)
{
    // Opening for both reading and writing keeps the existing content and needs the file to exist:
    // this overwrites single records in place and cannot create a variogram file.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return {io_error_code::cannot_open, "Cannot open the variogram file \"" + file + "\" for writing."};
    // Record 4, the first of kind 2, starts at byte 4 * 24 = 96.
    out.seekp(std::streamoff(first) * std::streamoff(record_bytes));
    out.write(reinterpret_cast<const char*>(records), std::streamsize(count) * std::streamsize(record_bytes));
    // The flush comes before the test so that a failure of the buffered write is seen here and not
    // lost when the stream closes.
    out.flush();
    if (!out) return {io_error_code::cannot_write, "Cannot write the variogram file \"" + file + "\"."};
    return {};
}

// ------------------------------------------------------------------------
// The simplex fit.

using simplex_point = std::array<double, 5>;  // nugget, sill, angle, range1, range2

// The data of one fit and the function the simplex minimises. Observed records hold direction in
// degrees, distance and semivariance, in that order.
struct fit_problem {
    variogram_shape shape = variogram_shape::spherical;
    bool with_nugget = false;
    double lower = 0, upper = 0;  // range bounds
    const std::vector<variogram_record>* observed = nullptr;

    // Repairs the set in place, then sums the squared misfits.
    double misfit(simplex_point& p) const
    {
        // Negative nugget, sill and ranges are mirrored to positive. Since the caller's point is
        // changed, the simplex goes on with the repaired values, the ones the returned misfit
        // belongs to.
        for (int k : {0, 1, 3, 4}) p[static_cast<size_t>(k)] = std::fabs(p[static_cast<size_t>(k)]);
        // The loops below step by 180, so an infinite angle would never leave them and a very
        // large one would take too long or not move at all; the first is passed over and the
        // second reduced by fmod.
        if (std::isfinite(p[2])) {
            if (std::fabs(p[2]) > 1e6) p[2] = std::fmod(p[2], 180.0);
            while (p[2] < 0) p[2] += 180;
            while (p[2] > 180) p[2] -= 180;
        }
        for (int k : {3, 4}) {
            // A range outside the bounds is moved half the way back, not clamped. With an upper
            // bound of 900, 1100 becomes 1000 and is still outside, so evaluating the same point
            // again can move it further.
            double& r = p[static_cast<size_t>(k)];
            if (r > upper) r = (r + upper) / 2;
            else if (r < lower) r = (r + lower) / 2;
        }
        // range2 is kept just below range1, so the two axes cannot trade places during the search.
        // This has to follow the bounds step, which may change either of them.
        if (p[4] >= p[3]) p[4] = p[3] * 0.99999;
        // Without a nugget the value is capped at one hundredth of the sill rather than forced to
        // zero: sill 50 allows up to 0.5.
        if (!with_nugget && p[0] > p[1] / 100) p[0] = p[1] / 100;
        const variogram_parameters v{p[0], p[1], p[2], p[3], p[4]};
        double sum = 0;
        for (const variogram_record& r : *observed) {
            const double d = r[2] - variogram_model_value(shape, v, r[0], r[1]);
            sum += d * d;
        }
        return sum;
    }
};

// Minimises the misfit over five parameters with a simplex of six vertices. dmax and gmax, the
// largest observed distance and semivariance, set the scale of the starting vertices and of the
// tolerances. The result is the best point found, also when the steps run out before convergence.
simplex_point nelder_mead(const fit_problem& problem, double dmax, double gmax)
{
    constexpr int vertices = 6;
    std::array<simplex_point, vertices> v;
    v[0] = {0, gmax / 2, 0, dmax / 2, dmax / 4};
    v[5] = {problem.with_nugget ? gmax / 2 : 0, 2 * gmax, 179.999, dmax, dmax};
    // The vertices between the two ends take fractions (k + 1) / 6 of the way: k = 1 starts at 2/6
    // and k = 4 at 5/6.
    for (int k = 1; k <= 4; ++k)
        for (size_t q = 0; q < 5; ++q) v[static_cast<size_t>(k)][q] = v[0][q] + (v[5][q] - v[0][q]) * (k + 1) / 6.0;
    // One hundredth of the data's scale for nugget, sill and ranges, one degree for the angle.
    const simplex_point tolerance = {gmax / 100, gmax / 100, 1, dmax / 100, dmax / 100};
    std::array<double, vertices> f;
    // The evaluation also repairs the starting vertices; the last one, for instance, begins with
    // two equal ranges and leaves with range2 slightly smaller.
    for (int k = 0; k < vertices; ++k) f[static_cast<size_t>(k)] = problem.misfit(v[static_cast<size_t>(k)]);

    int best = 0, worst = 1;
    simplex_point centroid{};
    // Finds the best and worst vertex and the centroid of the five that are not the worst.
    // Starting from different indices with strict comparisons keeps best and worst apart even when
    // all misfits are equal.
    const auto rank = [&] {
        best = 0;
        worst = 1;
        for (int k = 0; k < vertices; ++k) {
            if (f[static_cast<size_t>(k)] < f[static_cast<size_t>(best)]) best = k;
            if (f[static_cast<size_t>(k)] > f[static_cast<size_t>(worst)]) worst = k;
        }
        centroid = {};
        for (int k = 0; k < vertices; ++k)
            if (k != worst)
                for (size_t q = 0; q < 5; ++q) centroid[q] += v[static_cast<size_t>(k)][q] / (vertices - 1);
    };
    // Converged when each vertex lies within the tolerance of the best one in each parameter. The
    // negated comparison makes a NaN count as not converged.
    const auto converged = [&] {
        for (const simplex_point& p : v)
            for (size_t q = 0; q < 5; ++q)
                if (!(std::fabs(p[q] - v[static_cast<size_t>(best)][q]) <= tolerance[q])) return false;
        return true;
    };
    // The point at fraction t on the line from a to b: 0 gives a, 1 gives b, and 2 goes as far
    // again past b, so 10 and 20 give 30.
    const auto along = [](const simplex_point& a, const simplex_point& b, double t) {
        simplex_point r;
        for (size_t q = 0; q < 5; ++q) r[q] = a[q] + (b[q] - a[q]) * t;
        return r;
    };

    for (int step = 1; step <= 50; ++step) {
        rank();
        if (converged()) break;
        // References into the arrays: assigning to w and fw replaces the worst vertex and its
        // misfit together, and the two must stay in step.
        simplex_point& w = v[static_cast<size_t>(worst)];
        double& fw = f[static_cast<size_t>(worst)];
        simplex_point reflected = along(w, centroid, 2.0);  // C + (C - worst)
        const double fr = problem.misfit(reflected);
        if (fr < f[static_cast<size_t>(best)]) {
            // The reflected point is taken before the expansion is tried, so a failed expansion
            // still leaves the improvement in place.
            w = reflected;
            fw = fr;
            simplex_point expanded = along(centroid, reflected, 2.0);  // R + (R - C)
            const double fe = problem.misfit(expanded);
            if (fe <= fr) w = expanded, fw = fe;
        } else if (fr <= fw) {
            w = reflected;
            fw = fr;
        } else {
            // Reflection did worse than the worst vertex, so the step turns inward to the middle
            // between that vertex and the centroid.
            simplex_point contracted = along(w, centroid, 0.5);
            const double fk = problem.misfit(contracted);
            if (fk <= fw) {
                w = contracted;
                fw = fk;
            } else {
                // A copy, because the loop rewrites the best vertex as well and its repair may
                // move it; the later vertices must still shrink toward the same point.
                const simplex_point b = v[static_cast<size_t>(best)];
                for (int k = 0; k < vertices; ++k) {
                    v[static_cast<size_t>(k)] = along(v[static_cast<size_t>(k)], b, 0.5);
                    f[static_cast<size_t>(k)] = problem.misfit(v[static_cast<size_t>(k)]);
                }
            }
        }
    }
    // The last step may have changed a vertex after the previous ranking. The centroid gets a
    // final try and is returned if it beats the best vertex; misfit repairs it first, hence the
    // copy.
    rank();
    simplex_point last = centroid;
    const double fc = problem.misfit(last);
    if (fc < f[static_cast<size_t>(best)]) return last;
    return v[static_cast<size_t>(best)];
}

// Solves a x = b (size m, row-major a) by Gauss-Jordan elimination with
// full pivoting; b becomes x. False when a pivot is zero against the
// matrix's scale (duplicate points make two rows equal).
bool solve_full_pivoting(std::vector<double>& a, std::vector<double>& b, int32_t m)
{
    // The pivot threshold is relative to the largest entry, so the test does not depend on the
    // units of the matrix. A matrix of zeros fails at the first step, as 0 is not greater than 0.
    double scale = 0;
    for (double v : a) scale = std::max(scale, std::fabs(v));
    const double negligible = scale * 1e-12;
    std::vector<int32_t> used(static_cast<size_t>(m), 0);
    const auto at = [&a, m](int32_t i, int32_t j) -> double& { return a[static_cast<size_t>(i * m + j)]; };
    for (int32_t step = 0; step < m; ++step) {
        // Starting below zero lets any number, even 0, become the candidate. If only NaN entries
        // are left, big stays -1 and the negated test below reports failure.
        double big = -1;
        int32_t row = 0, col = 0;
        for (int32_t j = 0; j < m; ++j) {
            if (used[static_cast<size_t>(j)]) continue;
            for (int32_t k = 0; k < m; ++k) {
                if (used[static_cast<size_t>(k)]) continue;
                if (std::fabs(at(j, k)) > big) big = std::fabs(at(j, k)), row = j, col = k;
            }
        }
        if (!(big > negligible)) return false;
        // The row swap below brings the pivot onto the diagonal at (col, col), so one flag retires
        // both that row and that column. Columns are not exchanged, which is why b ends up in the
        // order of the unknowns without reordering.
        used[static_cast<size_t>(col)] = 1;
        if (row != col) {
            for (int32_t k = 0; k < m; ++k) std::swap(at(row, k), at(col, k));
            std::swap(b[static_cast<size_t>(row)], b[static_cast<size_t>(col)]);
        }
        const double inverse = 1.0 / at(col, col);
        // Writing 1 before the scaling, and 0 before the elimination below, leaves parts of the
        // inverse in a. The matrix is spent after the call and has to be built again for the next
        // system.
        at(col, col) = 1;
        for (int32_t k = 0; k < m; ++k) at(col, k) *= inverse;
        b[static_cast<size_t>(col)] *= inverse;
        for (int32_t r = 0; r < m; ++r) {
            if (r == col) continue;
            const double factor = at(r, col);
            if (factor == 0) continue;
            at(r, col) = 0;
            for (int32_t k = 0; k < m; ++k) at(r, k) -= at(col, k) * factor;
            b[static_cast<size_t>(r)] -= b[static_cast<size_t>(col)] * factor;
        }
    }
    return true;
}

// What the nodes have in common. The threads share one instance and only read it; tree and points
// are borrowed and must outlive the node loop. The indices the tree returns refer to this same
// points list.
struct kriging_context {
    variogram_shape shape;
    variogram_parameters model;
    size_t neighbours = 2;
    const nearest_point_tree* tree = nullptr;
    const std::vector<xyz_point>* points = nullptr;
};

// Per-thread work space of the node loop.
struct kriging_work {
    // The buffers keep their capacity from node to node, which spares most allocations in the
    // loop.
    std::vector<near_point> found;
    std::vector<double> a, b, rhs;
};

// The substitute value when the kriging system gives no usable answer: the mean of the found
// points weighted by 1 / d2. Values 10 at d2 = 1 and 20 at d2 = 4 give (10 + 5) / 1.25 = 12.
double inverse_squared_distance(const kriging_context& c, const std::vector<near_point>& found)
{
    double weighted = 0, weights = 0;
    for (const near_point& n : found) {
        const double z = (*c.points)[n.index].z;
        // A point exactly on the node gives its own value and avoids the division by zero.
        if (n.d2 == 0) return z;
        weighted += z / n.d2;
        weights += 1 / n.d2;
    }
    return weights == 0 ? NULL_NODE : weighted / weights;
}

// Ordinary kriging of one node: the nearest points' covariances among themselves and to the node
// form a linear system whose solution is the weights. A singular system, a very large error
// measure or weights without a positive sum lead to the inverse-distance value, and the report
// says so.
double krige_node(const kriging_context& c, kriging_work& w, double x, double y, kriging_node_report& report)
{
    c.tree->nearest(x, y, c.neighbours, w.found);
    const std::vector<xyz_point>& points = *c.points;
    const int32_t n = static_cast<int32_t>(w.found.size());
    report = {};
    if (n == 0) return NULL_NODE;
    // One row and column more than points: the extra equation makes the weights sum to 1, and its
    // unknown is the Lagrange multiplier.
    const int32_t m = n + 1;
    const double total = c.model.nugget + c.model.sill;
    // Covariances are scaled so that nugget plus sill counts as 1; a model with neither keeps a
    // divisor of 1 instead of dividing by zero.
    const double divisor = total > 0 ? total : 1;
    const auto covariance = [&](double dx, double dy) {
        const double h = std::sqrt(dx * dx + dy * dy);
        // The covariance is what the variogram leaves of the total. With nugget 10 and sill 90 it
        // is 0.9 at distance zero and falls to 0 where the variogram reaches 100.
        return (total - variogram_model_value(c.shape, c.model, krig_object::axial_angle(dx, dy), h)) / divisor;
    };
    w.a.assign(static_cast<size_t>(m * m), 0.0);
    // Filling with 1 already sets the right side of the sum condition in the last place; the loop
    // overwrites only the first n entries. Likewise the corner of the matrix keeps its 0.
    w.b.assign(static_cast<size_t>(m), 1.0);
    for (int32_t i = 0; i < n; ++i) {
        const xyz_point& p = points[w.found[static_cast<size_t>(i)].index];
        for (int32_t j = 0; j < n; ++j) {
            const xyz_point& q = points[w.found[static_cast<size_t>(j)].index];
            // The diagonal takes the full total, not the model at distance zero, which would be
            // short by the nugget. A separate point at the same place gets the smaller value, so a
            // nugget keeps the two rows different.
            w.a[static_cast<size_t>(i * m + j)] = i == j ? total / divisor : covariance(q.x - p.x, q.y - p.y);
        }
        w.a[static_cast<size_t>(i * m + n)] = 1;
        w.a[static_cast<size_t>(n * m + i)] = 1;
        w.b[static_cast<size_t>(i)] = covariance(p.x - x, p.y - y);
    }
    // The solver turns b into the weights, but the error measure needs the right side as well.
    w.rhs = w.b;
    if (!solve_full_pivoting(w.a, w.b, m)) {
        report.fallback = true;
        report.error_measure = 0;
        return inverse_squared_distance(c, w.found);
    }
    // The sum runs to m and so includes the multiplier. The measure is the estimation variance in
    // percent of nugget plus sill: for a node on a control point and a zero nugget, explained is 1
    // and the measure 0. It is taken before negative weights are removed.
    double explained = 0;
    for (int32_t i = 0; i < m; ++i) explained += w.b[static_cast<size_t>(i)] * w.rhs[static_cast<size_t>(i)];
    report.error_measure = (1 - explained) * 100;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        double& weight = w.b[static_cast<size_t>(i)];
        // Negative weights are dropped and the rest rescaled by their sum, which keeps the value
        // between the smallest and largest neighbour. Weights 0.7, 0.5 and -0.2 become 0.7 / 1.2
        // and 0.5 / 1.2.
        if (weight < 0) weight = 0, report.weight_zeroed = true;
        sum += weight;
    }
    // The negated test also catches a NaN sum. Unlike the singular case above, the computed error
    // measure stays in the report.
    if (report.error_measure > 1000 || !(sum > 0)) {
        report.fallback = true;
        return inverse_squared_distance(c, w.found);
    }
    double value = 0;
    for (int32_t i = 0; i < n; ++i)
        value += w.b[static_cast<size_t>(i)] / sum * points[w.found[static_cast<size_t>(i)].index].z;
    return value;
}

} // namespace

// The order is tied to set_model: kinds come in pairs by shape, odd ones without and even ones
// with a nugget.
const char* variogram_model_name(int32_t kind)
{
    static const char* const names[6] = {"Spherical Without Nugget",   "Spherical With Nugget",
                                         "Exponential Without Nugget", "Exponential With Nugget",
                                         "Linear Without Nugget",      "Linear With Nugget"};
    return kind >= 1 && kind <= 6 ? names[kind - 1] : "Unknown Variogram";
}

// The semivariance of a model at distance t in a direction given in degrees. The range depends on
// the direction through an ellipse, and the nugget is added even at distance zero.
double variogram_model_value(variogram_shape shape, const variogram_parameters& p, double direction, double t)
{
    double phi = direction - p.angle;
    // Only negative angles need lifting, as sine and cosine take large positive ones. The
    // reduction and the finite test keep the loop from running very long or forever.
    if (std::isfinite(phi)) {
        if (phi < -1e6) phi = std::fmod(phi, 360.0);
        while (phi < 0) phi += 360;
    }
    phi *= std::numbers::pi / 180;
    const double s = std::sin(phi), co = std::cos(phi);
    // The radius of the ellipse in this direction. With range1 900 and range2 300 it is 300 along
    // p.angle and 900 at right angles to it. Both ranges zero would divide by zero, hence the
    // branch for root.
    const double root = p.range2 * p.range2 * s * s + p.range1 * p.range1 * co * co;
    const double r = root == 0 ? p.range1 : p.range1 * p.range2 / std::sqrt(root);
    double value;
    switch (shape) {
    case variogram_shape::spherical:
        // Rises to the sill exactly at the range: at half the range the factor is 0.75 - 0.0625 =
        // 0.6875.
        value = t <= r ? (1.5 * t / r - 0.5 * (t / r) * (t / r) * (t / r)) * p.sill : p.sill;
        break;
    case variogram_shape::exponential:
        // Approaches the sill without a break at the range, where it has reached about 63 percent
        // of it.
        value = p.sill * (1 - std::exp(-t / r));
        break;
    default:
        value = t <= r ? t * p.sill / r : p.sill;
        break;
    }
    value = std::min(value, p.sill) + p.nugget;
    return value < 0 ? 0 : value;
}

// Guards the fixed tables of observed_variograms: spoke and distance class serve there as array
// indices. The comparisons are negated so that NaN is refused as well. The automatic flag only
// changes the message, telling the user that the value was derived and not typed in.
io_error check_variogram_classes(const variogram_classes& k, bool automatic)
{
    const std::string derived = automatic ? " (from the grid's x extent, KRIG AUTOMATIC)" : "";
    if (!(k.spoke_increment >= 10) || !std::isfinite(k.spoke_increment))
        return {io_error_code::bad_value,
                "KRIG SPOKE_INCREMENT is " + format_real(2, k.spoke_increment) + derived +
                    ": the variogram tables hold 18 spokes, so the spoke increment must be at least 10 degrees."};
    if (!(k.distance_increment > 0) || !std::isfinite(k.distance_increment))
        return {io_error_code::bad_value, "KRIG DISTANCE_INCREMENT gives a distance increment of " +
                                              format_real(6, k.distance_increment) + derived +
                                              ": it must be greater than 0."};
    // The distance class is trunc(h / increment + 1), so with an increment of 50 a maximum below
    // 1000 keeps it at 20 or less. An infinite maximum fails this test too.
    if (!(k.maximum_distance < variogram_distance_classes * k.distance_increment))
        return {io_error_code::bad_value,
                "KRIG MAX_DISTANCE gives a maximum distance of " + format_real(6, k.maximum_distance) + derived +
                    ", 20 distance increments or more: the variogram tables hold 20 distance classes, so it must "
                    "stay below 20 times the distance increment (" +
                    format_real(6, k.distance_increment) + ")."};
    return {};
}

// The direction of a pair in degrees clockwise from the y axis, folded to 0 up to but not
// including 180 because a pair has no sense of direction: (1, 1) and (-1, -1) both give 45, (-1,
// 1) gives 135.
double krig_object::axial_angle(double dx, double dy)
{
    // Directions within about one degree of the x axis count as exactly 90. This also takes dy = 0
    // and two coinciding points, so the division below never has a zero divisor.
    if (std::fabs(dx) >= 60 * std::fabs(dy)) return 90;
    double a = std::atan(dx / dy) * 180 / std::numbers::pi;
    if (a < 0) a += 180;
    // Adding 180 to a tiny negative angle can round to 180 itself, which is the same axis as 0.
    if (a >= 180) a -= 180;
    return a;
}

spoke_finder::spoke_finder(double spoke_increment, double spoke_tolerance)
    : increment_(spoke_increment), tolerance_(spoke_tolerance)
{
    // Without usable settings no lookup table is built, and spoke() works out the angle for each
    // pair instead.
    if (!std::isfinite(increment_) || !std::isfinite(tolerance_) || !(increment_ >= 10)) return;
    // The class of the near-horizontal directions that axial_angle sets to 90; they have no useful
    // dx / dy.
    across_ = spoke_of_angle(90);
    // Every angle where the class can change: each centre's limits and
    // the start of the band below 180 that goes to no spoke.
    std::vector<double> rising{0}, falling{90};
    // Angles up to 90 have a positive dx / dy and those beyond a negative one, so each half gets
    // its own list. The ends 0, 90 and 180 are added separately, hence the strict comparisons.
    const auto add = [&](double a) {
        if (a > 0 && a < 90) rising.push_back(a);
        if (a > 90 && a < 180) falling.push_back(a);
    };
    // Two centres beyond the last spoke: at the smallest increment of 10 they reach 190, so limits
    // lying below 180 but belonging to a centre at or past it are included.
    for (int32_t k = 1; k <= variogram_spokes + 2; ++k) {
        add((k - 1) * increment_ + tolerance_);
        add((k - 1) * increment_ - tolerance_);
    }
    add(180 - tolerance_);
    rising.push_back(90);
    falling.push_back(180);
    constexpr double to_radians = std::numbers::pi / 180;
    // Turns the sorted angles of one half into limits on dx / dy and finds the spoke of each
    // interval between them. The tangent rises throughout either half, so the order is kept; there
    // is one limit more than there are spokes.
    const auto fill = [&](std::vector<double>& edges, branch& b, bool upper_half) {
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (size_t q = 0; q < edges.size(); ++q) {
            const double e = edges[q];
            // The end at 90 degrees is written as infinity, since the computed tangent there would
            // be a large finite number. The upper half uses e - 180, so that it runs from minus
            // infinity up to 0.
            if (upper_half)
                b.limits.push_back(q == 0 ? -std::numeric_limits<double>::infinity() : std::tan((e - 180) * to_radians));
            else
                b.limits.push_back(q + 1 == edges.size() ? std::numeric_limits<double>::infinity()
                                                         : std::tan(e * to_radians));
            // Between neighbouring limits the class does not change, so the middle of the interval
            // stands for all of it and stays clear of rounding at its ends.
            if (q + 1 < edges.size()) b.spokes.push_back(spoke_of_angle((e + edges[q + 1]) / 2));
        }
    };
    fill(rising, rising_, false);
    fill(falling, falling_, true);
    table_ = true;
    // The steps: a step is kept where no limit lies within it, widened far
    // beyond the rounding of |t| / (1 + |t|) and of the step's ends.
    for (branch* b : {&rising_, &falling_}) {
        const double sign = b == &rising_ ? 1 : -1;
        b->steps.assign(spoke_steps, -1);
        for (int32_t q = 0; q < spoke_steps; ++q) {
            // A step is an equal share of v = |t| / (1 + |t|), which maps all ratios into 0 to 1;
            // v / (1 - v) goes back. v = 0.5 is a ratio of 1, or 45 degrees.
            const double v0 = double(q) / spoke_steps, v1 = double(q + 1) / spoke_steps;
            const double lo = v0 / (1 - v0) * (1 - 1e-6) - 1e-9, hi = v1 / (1 - v1) * (1 + 1e-6) + 1e-9;
            bool clean = true;
            for (const double limit : b->limits)
                if (std::isfinite(limit) && std::fabs(limit) >= lo && std::fabs(limit) <= hi) clean = false;
            // The step keeps -1, which sends its ratios to the search in lookup. The first step is
            // always among these, as the limit 0 lies in it.
            if (!clean) continue;
            const double t = sign * (lo + hi) / 2;
            const auto above = std::upper_bound(b->limits.begin(), b->limits.end(), t);
            if (above == b->limits.begin() || above == b->limits.end()) continue;
            b->steps[size_t(q)] = b->spokes[size_t(above - b->limits.begin()) - 1];
        }
    }
}

// The fast path: one table access for most ratios. The test on v keeps the index inside the table
// when a huge ratio rounds to 1 or an infinite one gives NaN. Here 0 is a real answer, no spoke;
// only -1 means undecided.
int32_t spoke_finder::quick(const branch& b, double t, double dx, double dy) const
{
    const double a = std::fabs(t);
    const double v = a / (1 + a);
    const int32_t s = v < 1 ? b.steps[size_t(v * spoke_steps)] : -1;
    return s >= 0 ? s : lookup(b, t, dx, dy);
}

// The defining rule that the tables reproduce. Centres lie at (k - 1) times the increment; the
// loop takes the first one whose upper limit reaches the angle. With increment 20 and tolerance 5,
// 38 degrees stops at k = 3 (centre 40) and belongs to it, while 30 also stops there but is 10
// away and gets 0. At 177 the loop is skipped, k stays 1 and the result is 0.
int32_t spoke_finder::spoke_of_angle(double a) const
{
    int32_t k = 1;
    if (!(a >= 180 - tolerance_))
        while ((k - 1) * increment_ + tolerance_ < a) ++k;
    if (!(std::fabs(a - (k - 1) * increment_) < tolerance_)) return 0;
    return k > variogram_spokes ? 0 : k;
}

int32_t spoke_finder::lookup(const branch& b, double t, double dx, double dy) const
{
    // The first limit above t closes the interval and the one before it opens it. A ratio outside
    // the limits, or NaN, falls back to the angle.
    const auto above = std::upper_bound(b.limits.begin(), b.limits.end(), t);
    if (above == b.limits.begin() || above == b.limits.end())
        return spoke_of_angle(krig_object::axial_angle(dx, dy));
    // Near a limit the rounding of the angle decides: take the angle.
    const auto near = [t](double limit) {
        return std::isfinite(limit) && std::fabs(t - limit) <= 1e-9 * std::fabs(limit) + 1e-12;
    };
    if (near(*above) || near(*(above - 1))) return spoke_of_angle(krig_object::axial_angle(dx, dy));
    return b.spokes[size_t(above - b.limits.begin()) - 1];
}

// Gives the same class as spoke_of_angle(axial_angle(dx, dy)) but mostly without an arctangent,
// which matters as it runs once per accepted pair.
int32_t spoke_finder::spoke(double dx, double dy) const
{
    if (!table_) return spoke_of_angle(krig_object::axial_angle(dx, dy));
    // Must stay the same test as in axial_angle, or the table and the angle would disagree near
    // the x axis. It also rules out dy = 0 for the division.
    if (std::fabs(dx) >= 60 * std::fabs(dy)) return across_;
    const double t = dx / dy;
    if (t >= 0) return quick(rising_, t, dx, dy);
    if (t < 0) return quick(falling_, t, dx, dy);
    // Reached only when the ratio is NaN, which fails both comparisons.
    return spoke_of_angle(krig_object::axial_angle(dx, dy));
}

variogram_shape krig_object::shape() const
{
    return spherical ? variogram_shape::spherical : exponential ? variogram_shape::exponential : variogram_shape::linear;
}

double krig_object::variogram_value(double direction, double distance) const
{
    return variogram_model_value(shape(), parameters(), direction, distance);
}

// Selects a model and loads its parameters, together with the class settings, from the variogram
// file. The caller's class settings are overwritten by those in the file. An invalid kind changes
// nothing, but when the file cannot be read the shape flags have already been switched.
io_error krig_object::set_model(int32_t kind)
{
    if (kind < 1 || kind > 6) return kind_error(kind);
    spherical = kind <= 2;
    exponential = kind == 3 || kind == 4;
    linear = kind >= 5;
    with_nugget = kind % 2 == 0;
    io_result<std::vector<variogram_record>> read = read_variogram_file(variogram_file);
    if (!read) return read.error;
    const std::vector<variogram_record>& r = read.value;
    first_observed = static_cast<int32_t>(std::nearbyint(r[0][0] + header_records));
    // Spoke values are rounded to whole degrees here, whereas the file and the pair classes use
    // them unrounded: a tolerance of 7.5 reads back as 8.
    spoke_increment = std::nearbyint(r[0][1]);
    spoke_tolerance = std::nearbyint(r[0][2]);
    distance_increment = r[1][0];
    distance_tolerance = r[1][1];
    maximum_distance = r[1][2];
    const size_t pair = static_cast<size_t>(pair_record(kind));
    // The first record of the pair holds correlation, nugget and sill, the second angle, range1
    // and range2. fit_model and choose_best_model write the same layout.
    correlation = r[pair][0], nugget = r[pair][1], sill = r[pair][2];
    angle = r[pair + 1][0], range1 = r[pair + 1][1], range2 = r[pair + 1][2];
    record = r[pair + 1];
    return {};
}

io_result<std::vector<variogram_record>> krig_object::observed_records() const
{
    io_result<std::vector<variogram_record>> read = read_variogram_file(variogram_file);
    if (!read) return read.error;
    // first_observed may come from another file than this one.
    const size_t first = static_cast<size_t>(std::nearbyint(read.value[0][0] + header_records));
    // The reader has checked the point count against the file's length, so first is at most the
    // size and the result is empty when there are no observed records.
    return std::vector<variogram_record>(read.value.begin() + std::ptrdiff_t(first), read.value.end());
}

// Sorts the point pairs into direction and distance classes, writes the file and then fits and
// rates all six models. run must point to a context and the class settings must be filled before
// the call. Afterwards best_model holds the winner, and the models are to be read from the file.
io_error krig_object::observed_variograms()
{
    const variogram_classes classes{spoke_increment, spoke_tolerance, distance_increment, distance_tolerance,
                                    maximum_distance};
    if (io_error e = check_variogram_classes(classes, false)) return e;
    const std::vector<xyz_point>& points = control_points;
    const size_t n = points.size();
    run->status("Initializing variogram file ...");
    run->status("Variogram File = " + variogram_file);
    run->status("Spoke Spacing = " + format_real(1, spoke_increment));
    run->status("Spoke Tolerance = " + format_real(1, spoke_tolerance));
    run->status("Distance Increment = " + format_real(1, distance_increment));
    run->status("Distance Tolerance = " + format_real(1, distance_tolerance));
    run->status("Maximum Distance = " + format_real(1, maximum_distance));
    run->status("Total Points = " + int_to_text_grouped(int64_t(n)));

    std::vector<variogram_record> records;
    records.reserve(header_records + n + variogram_spokes * variogram_distance_classes);
    records.push_back({double(n), spoke_increment, spoke_tolerance});
    records.push_back({distance_increment, distance_tolerance, maximum_distance});
    // Places for the six model pairs, filled in later by fit_model and choose_best_model; they
    // keep the point records at their fixed position 14.
    for (int k = 0; k < 12; ++k) records.push_back({0, 1, 1});
    run->status("Scanning control points ...");
    for (const xyz_point& p : points) records.push_back({p.x, p.y, p.z});

    run->status("Calculating observed variograms ...");
    // Pairs (i, j > i) in array order; the rows are taken in blocks, each
    // row summed into its own table, and the rows' tables are added in row
    // order, so the sums do not depend on the thread count.
    constexpr size_t cells = size_t(variogram_spokes) * variogram_distance_classes;
    std::vector<int64_t> count(cells, 0);
    std::vector<double> sum(cells, 0.0);
    // Pairs closer than this are not counted: with increment 100 and tolerance 50, those below 50.
    const double smallest = std::fabs(distance_increment - distance_tolerance);
    const double sinc = spoke_increment, stol = spoke_tolerance, dinc = distance_increment, dtol = distance_tolerance;
    const double dmax = maximum_distance;
    const spoke_finder spokes(sinc, stol);
    // Only pairs nearer than the maximum distance count: the later points
    // of the cells around each point, in index order.
    const point_pair_cells near(points, dmax);
    // Sums the pairs of point i with the points after it, so a pair counts once. It clears its
    // table first, because the block's tables are used again for the next block.
    const auto row = [&](size_t i, int64_t* row_count, double* row_sum, std::vector<uint32_t>& candidates) {
        std::fill(row_count, row_count + cells, 0);
        std::fill(row_sum, row_sum + cells, 0.0);
        const xyz_point& p = points[i];
        near.later_candidates(i, candidates);
        for (const uint32_t j : candidates) {
            const double dx = points[j].x - p.x, dy = points[j].y - p.y, dz = points[j].z - p.z;
            const double h = std::sqrt(dx * dx + dy * dy);
            if (!(h < dmax && h >= smallest)) continue;
            // The distance class first: it is cheaper than the direction.
            const double c = std::trunc(h / dinc + 1);
            // The class centre is half an increment below c increments. With increment 100, a
            // distance of 130 gives c = 2 and centre 150, 20 away; it counts only if the tolerance
            // is larger than that.
            if (!(std::fabs(c * dinc - dinc / 2 - h) < dtol)) continue;
            // The checked settings keep k within 18 and c within 20.
            if (c < 1 || c > variogram_distance_classes) continue;
            const int32_t k = spokes.spoke(dx, dy);
            if (k == 0) continue;
            // One row of distance classes per spoke: spoke 3 and distance class 2 give 2 * 20 + 1
            // = 41.
            const size_t cell = size_t(k - 1) * variogram_distance_classes + size_t(c - 1);
            row_count[cell] += 1;
            row_sum[cell] += dz * dz;
        }
    };
    // The block bounds the memory to 256 tables however many points there are.
    const size_t block = 256;
    std::vector<int64_t> block_count(block * cells);
    std::vector<double> block_sum(block * cells);
    const int32_t threads = node_thread_count();
    for (size_t first = 0; first < n; first += block) {
        const size_t last = std::min(n, first + block);
        const int64_t rows = int64_t(last - first);
#ifdef _OPENMP
#pragma omp parallel num_threads(threads)
#endif
        {
            // Each thread has its own candidate list; the tables need no lock because a row writes
            // only to its own.
            std::vector<uint32_t> candidates;
#ifdef _OPENMP
#pragma omp for schedule(dynamic, 4)
#endif
            for (int64_t r = 0; r < rows; ++r)
                row(first + size_t(r), block_count.data() + size_t(r) * cells, block_sum.data() + size_t(r) * cells,
                    candidates);
        }
        for (size_t r = 0; r < size_t(rows); ++r)
            for (size_t cell = 0; cell < cells; ++cell) {
                count[cell] += block_count[r * cells + cell];
                sum[cell] += block_sum[r * cells + cell];
            }
        // Reported between the parallel sections, so from one thread.
        run->progress(double(last) / double(n));
    }
    (void)threads;
    for (int32_t k = 1; k <= variogram_spokes; ++k)
        for (int32_t c = 1; c <= variogram_distance_classes; ++c) {
            const size_t cell = size_t(k - 1) * variogram_distance_classes + size_t(c - 1);
            // A class with a single pair is left out. The semivariance is half the mean squared
            // difference: three pairs with a sum of 24 give 24 / 6 = 4. It is recorded at the
            // centre of the class, not at the pairs' mean distance.
            if (count[cell] >= 2)
                records.push_back({(k - 1) * sinc, c * dinc - dinc / 2, sum[cell] / (2.0 * double(count[cell]))});
        }

    // The file is written as a whole before the fits, which reread it and overwrite single records
    // in it.
    if (!write_file_safely(variogram_file, std::string_view(reinterpret_cast<const char*>(records.data()),
                                                            records.size() * record_bytes))
             .empty())
        return {io_error_code::cannot_write, "Cannot write the variogram file \"" + variogram_file + "\"."};

    // If no model gets a correlation above 0, kind 1 stands.
    best_correlation = 0;
    best_model = 1;
    for (int32_t kind = 1; kind <= 6; ++kind) {
        // Fitting has to come first: choose_best_model reads the parameters that fit_model has
        // stored in the file.
        if (io_error e = fit_model(kind)) return e;
        if (io_error e = choose_best_model(kind)) return e;
    }
    return {};
}

io_error krig_object::fit_model(int32_t kind)
{
    if (io_error e = set_model(kind)) return e;
    io_result<std::vector<variogram_record>> observed = observed_records();
    if (!observed) return observed.error;
    run->status(spherical ? "Fitting Spherical Variogram" : linear ? "Fitting Linear Variogram"
                                                                      : "Fitting Exponential Variogram");
    run->status(with_nugget ? "Nugget Allowed" : "Nugget Suppressed");
    // With no observed records there is nothing to fit. The message is shown, but the result is
    // not an error: the placeholder parameters stay in the file and the run goes on with them.
    if (observed.value.empty()) {
        run->error("Kriging Error #1023 (Unable To Start Simplex)");
        return {};
    }
    double dmax = 0, gmax = 0;
    for (const variogram_record& r : observed.value) dmax = std::max(dmax, r[1]), gmax = std::max(gmax, r[2]);
    fit_problem problem;
    problem.shape = shape();
    problem.with_nugget = with_nugget;
    // The ranges are steered toward the interval from a third of the largest observed distance to
    // that distance.
    problem.upper = dmax;
    problem.lower = dmax / 3;
    problem.observed = &observed.value;
    const simplex_point best = nelder_mead(problem, dmax, gmax);
    nugget = best[0], sill = best[1], angle = best[2], range1 = best[3], range2 = best[4];
    // The 0 stands where the correlation goes until choose_best_model has computed it.
    const variogram_record pair[2] = {{0, nugget, sill}, {angle, range1, range2}};
    return write_variogram_records(variogram_file, pair_record(kind), pair, 2);
}

// Rates a fitted model by its correlation with the observed variogram, stores the figure in the
// file and remembers the model if it leads so far.
io_error krig_object::choose_best_model(int32_t kind)
{
    if (io_error e = set_model(kind)) return e;
    io_result<std::vector<variogram_record>> observed = observed_records();
    if (!observed) return observed.error;
    const std::vector<variogram_record>& o = observed.value;
    const size_t n = o.size();
    correlation = 0;
    if (n >= 2) {
        std::vector<double> model(n);
        double mean_o = 0, mean_m = 0;
        for (size_t i = 0; i < n; ++i) {
            // The model is evaluated at the direction and distance of each observed record, so the
            // two series can be compared entry by entry.
            model[i] = variogram_value(o[i][0], o[i][1]);
            mean_o += o[i][2];
            mean_m += model[i];
        }
        mean_o /= double(n);
        mean_m /= double(n);
        double so = 0, sm = 0, cov = 0;
        for (size_t i = 0; i < n; ++i) {
            so += (o[i][2] - mean_o) * (o[i][2] - mean_o);
            sm += (model[i] - mean_m) * (model[i] - mean_m);
            cov += (o[i][2] - mean_o) * (model[i] - mean_m);
        }
        const double sd_o = std::sqrt(so / double(n - 1)), sd_m = std::sqrt(sm / double(n - 1));
        const double product = sd_o * sd_m;
        // The correlation in percent without its sign. If either series hardly varies the product
        // of the deviations is near zero, and 0 is used instead of dividing by it.
        correlation = product <= 0.00001 ? 0.0 : std::fabs(cov / double(n - 1) * 100 / product);
    }
    // Nugget and sill share a record with the correlation, so they are written back unchanged.
    const variogram_record first = {correlation, nugget, sill};
    if (io_error e = write_variogram_records(variogram_file, pair_record(kind), &first, 1)) return e;
    run->status("Percent Correlation = " + format_real(2, correlation));
    // The strict comparison lets the lower kind win a tie.
    if (correlation > best_correlation) {
        best_correlation = correlation;
        best_model = kind;
    }
    return {};
}

// Computes the nodes of a grid whose origin, spacing and counts are set, then writes the optional
// error file and the grid. The model comes from the variogram file; the neighbours come from the
// global control points, not from the copies in that file. error_file may be empty and reports
// null.
io_error interpolate_kriging(grid_object& grid, const std::string& variogram_file, int32_t kind,
                             const std::string& output_file, const std::string& error_file, int32_t neighbours,
                             std::vector<kriging_node_report>* reports, run_context& run)
{
    // The kriging system holds 2 to 10 neighbours; a count outside (a
    // settings file edited by hand) is brought to the nearer end, and the
    // status line says so.
    if (const int32_t used = std::clamp<int32_t>(neighbours, 2, 10); used != neighbours) {
        run.status("Kriging: " + int_to_text(neighbours) + " nearest points per node lie outside 2 to 10; " +
                       int_to_text(used) + " are used.");
        neighbours = used;
    }
    krig_object krig(variogram_file);
    if (io_error e = krig.set_model(kind)) return e;
    run.status("Kriging node values");
    run.status("Total Points = " + int_to_text_grouped(int64_t(control_points.size())));
    if (control_points.empty()) return {io_error_code::bad_value, "Kriging needs control points; there are none."};

    grid.ncols = std::max<int32_t>(grid.ncols, 0);
    grid.nrows = std::max<int32_t>(grid.nrows, 0);
    // The limits are node positions, so five columns at spacing 10 from 0 end at 40, not 50.
    grid.xmax = grid.xmin + (grid.ncols - 1) * grid.xspacing;
    grid.ymax = grid.ymin + (grid.nrows - 1) * grid.yspacing;
    const size_t node_total = size_t(grid.ncols) * size_t(grid.nrows);
    std::vector<kriging_node_report> node_reports;
    // Both large arrays are allocated before the parallel loop, so a shortage of memory is met
    // here and returned as an error.
    try {
        grid.nodes.assign(size_t(grid.ncols), std::vector<double>(size_t(grid.nrows), 0.0));
        node_reports.resize(node_total);
    } catch (const std::exception& e) {
        return {io_error_code::out_of_memory, std::string(e.what()) + " - creating grid"};
    }
    grid.zmin = 1e27;
    grid.zmax = -1e27;

    const nearest_point_tree tree(control_points);
    kriging_context context{krig.shape(), krig.parameters(), size_t(neighbours), &tree, &control_points};
    const int32_t threads = node_thread_count();
    const int32_t ncols = grid.ncols, nrows = grid.nrows;
    // Four columns per thread and block: the parallel section ends often enough for progress to be
    // reported from one thread.
    const int32_t block = std::max<int32_t>(threads, 1) * 4;
    for (int32_t first = 0; first < ncols; first += block) {
        const int32_t last = std::min(ncols, first + block);
#ifdef _OPENMP
#pragma omp parallel num_threads(threads)
#endif
        {
            kriging_work work;
#ifdef _OPENMP
#pragma omp for schedule(dynamic, 1)
#endif
            for (int32_t i = first; i < last; ++i) {
                const double x = grid.x_of_column(i);
                // A column and its stretch of the reports belong to one thread, so no locking is
                // needed. The reports run column by column: with 50 rows, node (2, 3) is entry
                // 103.
                std::vector<double>& column = grid.nodes[size_t(i)];
                for (int32_t j = 0; j < nrows; ++j)
                    column[size_t(j)] = krige_node(context, work, x, grid.y_of_row(j),
                                                   node_reports[size_t(i) * size_t(nrows) + size_t(j)]);
            }
        }
        // Dividing by one more than the columns keeps the progress below 1 while the files are
        // still to be written.
        run.progress(double(last) / double(ncols + 1));
    }
    // The threads stored the values directly in the arrays; this pass hands each of them to
    // set_node from a single thread.
    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) grid.set_node(i, j, grid.nodes[size_t(i)][size_t(j)]);

    if (!error_file.empty()) {
        // The error file is plain doubles, column by column, without a header. If it cannot be
        // written the function returns here, before the grid is saved or the reports are handed
        // over.
        std::vector<double> measures(node_total);
        for (size_t k = 0; k < node_total; ++k) measures[k] = node_reports[k].error_measure;
        const std::string failure = write_file_safely(
            error_file, std::string_view(reinterpret_cast<const char*>(measures.data()), node_total * sizeof(double)));
        if (!failure.empty()) return {io_error_code::cannot_write, "Cannot write \"" + error_file + "\". " + failure};
    }
    // The reports are moved out, so this has to follow the copying of the error measures.
    if (reports) *reports = std::move(node_reports);
    return grid.save_to_file(output_file);
}

// Carries only the geometry into a new grid; interpolate_kriging allocates the nodes and works out
// the upper limits.
io_error grid_by_kriging(const grid_dimensions& dims, const std::string& variogram_file, int32_t kind,
                         int32_t neighbours, const std::string& output_file, const std::string& error_file,
                         run_context& run)
{
    grid_object grid;
    grid.ncols = dims.ncols;
    grid.nrows = dims.nrows;
    grid.xmin = dims.xmin;
    grid.ymin = dims.ymin;
    grid.xspacing = dims.xspacing;
    grid.yspacing = dims.yspacing;
    return interpolate_kriging(grid, variogram_file, kind, output_file, error_file, neighbours, nullptr, run);
}

// The classes the variogram is built with. Automatic ones depend on the point count: for an extent
// of 1000, more than 8 points give 20 degrees and distance steps of 200, fewer give 30 degrees and
// steps of 100. Otherwise the distances are percentages of the extent. An extent of zero gives a
// zero increment, which check_variogram_classes refuses.
variogram_classes kriging_classes(const kriging_options& options, size_t point_count, double extent)
{
    variogram_classes k;
    if (options.automatic) {
        k.spoke_increment = point_count > 8 ? 20 : 30;
        k.distance_increment = (point_count > 8 ? 0.2 : 0.1) * extent;
        k.spoke_tolerance = k.spoke_increment * 0.25;
        k.distance_tolerance = k.distance_increment * 0.5;
        k.maximum_distance = extent;
    } else {
        k.spoke_increment = options.spoke_increment;
        k.spoke_tolerance = options.spoke_tolerance;
        k.distance_increment = extent * options.distance_increment * 0.01;
        k.distance_tolerance = extent * options.distance_tolerance * 0.01;
        k.maximum_distance = extent * options.max_distance * 0.01;
    }
    return k;
}

namespace {

void write_automatic_report(const std::string& best_line, const variogram_classes& k, double extent,
                            run_context& context)
{
    const auto with_share = [extent](double v) {
        // The share is measured against the x extent and shown as 0 when the extent is zero.
        return format_real(2, v) + " (" + format_real(2, extent == 0 ? 0.0 : v / extent * 100) + "%)";
    };
    std::string text = best_line + "\n";
    text += "Spoke Spacing ........ " + format_real(1, k.spoke_increment) + "\n";
    text += "Spoke Tolerance ...... " + format_real(1, k.spoke_tolerance) + "\n";
    text += "Distance Increment ... " + with_share(k.distance_increment) + "\n";
    text += "Distance Tolerance ... " + with_share(k.distance_tolerance) + "\n";
    text += "Maximum Distance ..... " + with_share(k.maximum_distance) + "\n";
    // The project folder gets its slash here, while user_folder is used as it stands.
    const std::string folder = project_folder().empty() ? user_folder : project_folder() + "/";
    const std::string file = folder + "Untitled.txt";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        context.error("Cannot create file \"" + file + "\". " + failure);
        // A report that cannot be written is only announced; the kriging itself carries on.
        return;
    }
    if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file);
}

} // namespace

// The whole run from the control points to the grid file. The settings are checked before the
// variogram file is created, so a bad value leaves nothing behind.
io_error krige_points(const std::string& target_file, const grid_dimensions& dims, const kriging_options& options,
                      run_context& context,
                      std::string* variogram_file)
{
    // A failure is told here and returned.
    const auto with_message_shown = [&context](io_error e) {
        context.error(e);
        return e;
    };
    // Column count times spacing, one spacing more than the distance between the first and last
    // node. All derived distances scale with it.
    const double extent = dims.ncols * dims.xspacing;
    const size_t n = control_points.size();
    // The automatic mode picks the model itself, so the configured type is tested only without it.
    if (!options.automatic && (options.variogram_type < 1 || options.variogram_type > 6))
        return with_message_shown({io_error_code::bad_value, "KRIG VARIOGRAM_TYPE is " + int_to_text(options.variogram_type) +
                                                    ": the variogram models are 1 to 6."});
    const variogram_classes classes = kriging_classes(options, n, extent);
    if (io_error e = check_variogram_classes(classes, options.automatic)) return with_message_shown(e);
    if (n == 0) return with_message_shown({io_error_code::bad_value, "Kriging needs control points; there are none."});

    krig_object krig(make_temp_file_name("Vgram01"));
    // observed_variograms and the fits report through this pointer, so it has to be set before
    // they run.
    krig.run = &context;
    // The name is handed out before the computation, so the caller has it even when a later step
    // fails. The file is not removed here.
    if (variogram_file) *variogram_file = krig.variogram_file;
    krig.spoke_increment = classes.spoke_increment;
    krig.spoke_tolerance = classes.spoke_tolerance;
    krig.distance_increment = classes.distance_increment;
    krig.distance_tolerance = classes.distance_tolerance;
    krig.maximum_distance = classes.maximum_distance;
    if (io_error e = krig.observed_variograms()) return with_message_shown(e);
    // All six models have been fitted in either mode; the setting only decides which one is used
    // for the grid.
    int32_t kind = options.variogram_type;
    if (options.automatic) {
        kind = krig.best_model;
        const std::string best_line = std::string("Best Variogram = ") + variogram_model_name(kind);
        context.status(best_line);
        if (options.automatic_report) write_automatic_report(best_line, classes, extent, context);
    }
    return with_message_shown(grid_by_kriging(dims, krig.variogram_file, kind, options.neighbors, target_file, "", context));
}
