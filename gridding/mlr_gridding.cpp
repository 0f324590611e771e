/*
 * Grids scattered control points by fitting, at each node, a distance-weighted plane to what one
 * global plane leaves of the values. mlr_grid turns the settings into engine options, loads the
 * faults and writes the results. mlr_engine scales points, faults and lattice to common units,
 * sorts the points by x, takes out the global plane and hands the nodes to one of two variants.
 * The plain one fits the points of a moving window, which relies on the x order. The other weighs
 * all points by direction and cuts off those behind faults. Both read the shared engine_run and
 * return values row by row from the origin.
 */
#include "gridding/mlr_gridding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "platform/safe_file_write.h"

namespace {

// Compared with a squared distance in normalised units, so it reaches about 0.00316 of the larger
// extent: with points spanning 1000 units, a node within about 3.16 units of a point takes that
// point's value.
constexpr double coincidence_d2 = 1e-5;
constexpr const char* insufficient_data = "Insufficient Data";

// A working point in normalised units: x', y', the residual of value'
// from the global plane, and the point's own value for a node that falls
// on it.
struct mlr_row {
    // Holds the scaled value, 0 to 1, until mlr_engine subtracts the global plane from it.
    double x = 0, y = 0, residual = 0;
    double value = 0;
};

// The 3 x 4 normal system of the design vector (1, a1, a2) against the
// right-hand side a3, in extended precision.
struct normal_system {
    // Column 3 is the right-hand side. m[0][0] collects the sum of the weights, which callers test
    // for 0 before they solve.
    long double m[3][4] = {};

    // Fills only the upper triangle and the right-hand side, so mirror must run after the last add
    // and before solve, which reads the lower triangle too.
    void add(double w, double a1, double a2, double rhs)
    {
        const long double a[4] = {1.0L, a1, a2, rhs};
        for (int j = 0; j < 3; ++j)
            for (int k = j; k < 4; ++k) m[j][k] += static_cast<long double>(w) * a[j] * a[k];
    }
    void mirror()
    {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < j; ++k) m[j][k] = m[k][j];
    }
    // Crout elimination without pivoting; false on a zero pivot.
    bool solve(long double s[3])
    {
        // The system is factored in place, so anything needed from the sums must be read before
        // this call. Example with weight 1: values 1, 3 and 4 at (0,0), (1,0) and (0,1) give the
        // rows 3 1 1 8, 1 1 0 3 and 1 0 1 4, and the solution 1, 2, 3, the plane 1 + 2 a1 + 3 a2.
        if (m[0][0] == 0) return false;
        for (int k = 1; k < 4; ++k) m[0][k] /= m[0][0];
        for (int i = 1; i < 3; ++i) {
            for (int j = i; j < 3; ++j) {
                long double sum = 0;
                for (int k = 0; k < i; ++k) sum += m[j][k] * m[k][i];
                m[j][i] -= sum;
            }
            if (m[i][i] == 0) return false;
            // k runs on to column 3, so the right-hand side is reduced together with the matrix
            // and only the back substitution remains.
            for (int k = i + 1; k < 4; ++k) {
                long double sum = 0;
                for (int l = 0; l < i; ++l) sum += m[i][l] * m[l][k];
                m[i][k] = (m[i][k] - sum) / m[i][i];
            }
        }
        s[2] = m[2][3];
        s[1] = m[1][3] - m[1][2] * s[2];
        s[0] = m[0][3] - m[0][1] * s[1] - m[0][2] * s[2];
        return true;
    }
};

// Hoare partition around the middle element's x', swapping whole rows;
// the smaller side recursed, the larger one looped, so the depth stays
// logarithmic.
void sort_by_x(std::vector<mlr_row>& rows, int64_t lo, int64_t hi)
{
    while (lo < hi) {
        int64_t i = lo, j = hi;
        // A copy of the x', since the swaps below may move the pivot's row. The scans stop at
        // values equal to it, which keeps both indices inside the range; rows of equal x' may
        // change their order.
        const double pivot = rows[static_cast<size_t>(lo + (hi - lo) / 2)].x;
        while (i <= j) {
            while (rows[static_cast<size_t>(j)].x > pivot) --j;
            while (rows[static_cast<size_t>(i)].x < pivot) ++i;
            if (i <= j) {
                std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            sort_by_x(rows, lo, j);
            lo = i;
        } else {
            sort_by_x(rows, i, hi);
            hi = j;
        }
    }
}

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t round_half_even(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The two failures differ in reach: no_points leaves one node null, zero_pivot makes the whole run
// fail.
enum class rosette_outcome { built, no_points, zero_pivot };

// The rosette of one node over the points (offsets from the node, the
// residuals). A direction whose fit keeps no weight (every point cut off
// by faults) leaves the node without a fit, as the local fit would.
rosette_outcome node_rosette(const std::vector<mlr_row>& points, const std::vector<char>& blocked, double x, double y,
                             double increment, double factor, double x_spacing, double y_spacing,
                             std::vector<double>& rosette)
{
    // Only half a turn is fitted, since a direction and its opposite are the same axis. An
    // increment of 10 gives 18 directions and a rosette of 37 entries, the last one for a bearing
    // that rounds to a full 360 degrees.
    const int32_t t = round_half_even(360.0 / (2 * increment));
    rosette.assign(static_cast<size_t>(std::max(round_half_even(360.0 / increment), 0) + 1), 0.0);
    std::vector<double> u(points.size()), v(points.size());
    double high = -1e300, low = 1e300;
    for (int32_t k = 0; k < t; ++k) {
        const double theta = degrees_to_radians(k * increment);
        const double c = std::cos(theta), s = std::sin(theta);
        double largest = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const double dx = points[i].x - x, dy = points[i].y - y;
            // The offsets are turned by theta, so u runs along the direction under test and v
            // across it.
            u[i] = dx * c - dy * s;
            v[i] = dx * s + dy * c;
            largest = std::max(largest, std::sqrt(u[i] * u[i] + v[i] * v[i]));
        }
        normal_system system;
        std::vector<double> w(points.size(), 0.0);
        for (size_t i = 0; i < points.size(); ++i) {
            if (!blocked.empty() && blocked[i]) continue;
            // Raising an offset below 1 to a factor above 1 shrinks it, so points along u count as
            // nearer than those across: with factor 2, a u of 0.1 weighs like 0.01.
            w[i] = mlr_weight(std::pow(std::fabs(u[i]), factor), v[i], x_spacing, y_spacing, largest);
            system.add(w[i], u[i], v[i], points[i].residual);
        }
        system.mirror();
        if (system.m[0][0] == 0) return rosette_outcome::no_points;
        // The weighted mean of the residuals, taken before solve overwrites the right-hand side.
        const long double mean = system.m[0][3] / system.m[0][0];
        long double sol[3];
        if (!system.solve(sol)) return rosette_outcome::zero_pivot;
        // The score compares the weighted variation of the fitted plane about the mean with the
        // sum of the squared weighted residuals. It is large in a direction where the plane tilts
        // strongly for the size of the residuals.
        long double spread = 0, misfit = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (!blocked.empty() && blocked[i]) continue;
            const long double f = sol[0] + sol[1] * u[i] + sol[2] * v[i];
            spread += w[i] * (f - mean) * (f - mean);
            const long double wr = w[i] * points[i].residual;
            misfit += wr * wr;
        }
        // Residuals all 0 (data on a plane): every direction fits alike.
        const double score = misfit == 0 ? 0.0 : static_cast<double>(std::sqrt(spread / misfit));
        rosette[static_cast<size_t>(k)] = score;
        high = std::max(high, score);
        low = std::min(low, score);
    }
    if (t > 0 && high - low >= 1e-5) {
        // The second half turn repeats the first. With 18 directions, entry 27 takes entry 9, and
        // entry 36 takes entry 18, itself copied from entry 0 just before, so j has to run
        // upwards.
        for (size_t j = static_cast<size_t>(t); j < rosette.size(); ++j) rosette[j] = rosette[j - static_cast<size_t>(t)];
    } else {
        // Scores that hardly differ show no preferred direction, so the rosette becomes neutral
        // and leaves the weights of the local fit as they are.
        std::fill(rosette.begin(), rosette.end(), 1.0);
    }
    return rosette_outcome::built;
}

// The normalised state both variants work on. It keeps a reference to the options, which must
// outlive it; the parallel variant only reads it while the nodes run.
struct engine_run {
    engine_run(const mlr_engine_options& options, run_context* context) : o(options), progress(context) {}
    const mlr_engine_options& o;
    run_context* progress;  // null: no progress to report
    std::vector<mlr_row> rows;
    std::vector<fault_segment> faults;  // normalised
    double xmin = 0, ymin = 0, vmin = 0, scale = 1, vrange = 1;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;  // normalised origin and spacings
    long double c0 = 0, c1 = 0, c2 = 0;     // the global plane
    // With an increment of 10, t is 18 and 19 entries are reported per fitted node.
    int32_t t = 0;                          // rosette entries reported: t + 1

    double node_x(int32_t c) const { return x0 + c * dx; }
    double node_y(int32_t r) const { return y0 + r * dy; }
    double plane(double x, double y) const { return static_cast<double>(c0 + c1 * x + c2 * y); }
    double to_value(double normalised) const { return normalised * vrange + vmin; }
};

// The local fit of a node at (x, y) to the candidates (the indices given,
// or every point when null): faults cut points off (blocked), and a
// rosette multiplies each weight by its sector's entry. A node whose
// weights sum to 0 gets no fit (null, fitted false). False on a zero
// pivot.
bool local_fit(const engine_run& run, const std::vector<int64_t>* subset, const std::vector<char>& blocked,
               const std::vector<double>* rosette, double x, double y, double& value, bool& fitted)
{
    const std::vector<mlr_row>& p = run.rows;
    const size_t count = subset ? subset->size() : p.size();
    const auto index = [&](size_t k) { return subset ? static_cast<size_t>((*subset)[k]) : k; };
    double largest = 0;
    for (size_t k = 0; k < count; ++k) {
        const mlr_row& pt = p[index(k)];
        // Points cut off by faults still count towards the largest distance.
        largest = std::max(largest, std::hypot(pt.x - x, pt.y - y));
    }
    normal_system system;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = index(k);
        if (!blocked.empty() && blocked[i]) continue;
        const double ex = p[i].x - x, ey = p[i].y - y;
        double w = mlr_weight(ex, ey, run.dx, run.dy, largest);
        // The angle increment must be the one the rosette was built with, or the sector index
        // would not match its entries.
        if (rosette) w *= (*rosette)[static_cast<size_t>(mlr_sector(ex, ey, run.o.angle_increment))];
        system.add(w, ex, ey, p[i].residual);
    }
    system.mirror();
    fitted = false;
    value = NULL_NODE;
    if (system.m[0][0] == 0) return true;
    long double s[3];
    if (!system.solve(s)) return false;
    // The offsets are measured from the node, so the constant term alone is the fitted residual
    // there and the slopes drop out. The global plane is added back before the result returns to
    // the units of the values.
    value = run.to_value(static_cast<double>(s[0]) + run.plane(x, y));
    fitted = true;
    return true;
}

// The first candidate within the coincidence distance, in sorted order.
const mlr_row* coincident_point(const engine_run& run, const std::vector<int64_t>* subset, double x, double y)
{
    const size_t count = subset ? subset->size() : run.rows.size();
    for (size_t k = 0; k < count; ++k) {
        const mlr_row& pt = run.rows[subset ? static_cast<size_t>((*subset)[k]) : k];
        // The point's own value is returned without a fit. Where several points are close enough,
        // the first in x order wins, not the nearest.
        if ((pt.x - x) * (pt.x - x) + (pt.y - y) * (pt.y - y) < coincidence_d2) return &pt;
    }
    return nullptr;
}

// The plain variant: the window search over the x-sorted points, its
// radii carried from column to column and row to row, its sweep position
// from node to node within a row.
io_error plain_nodes(engine_run& run, mlr_engine_output& out)
{
    const mlr_engine_options& o = run.o;
    const std::vector<mlr_row>& p = run.rows;
    const int64_t n = static_cast<int64_t>(p.size());
    // Held to one less than the number of points: with 5 points and a minimum of 8, the window
    // looks for 4. A minimum of 0 or less never starts the search, so nodes stay null.
    const int32_t target = std::max<int32_t>(0, std::min<int64_t>(o.minimum_points, n - 1));
    // Half-widths in normalised units; the starting 1.0 reaches across the whole extent of the
    // points. Column c also writes slot c + 1, so there must be more slots than columns.
    std::vector<double> radius(static_cast<size_t>(o.ncols) + 2, 1.0);
    const std::vector<double> no_rosette(static_cast<size_t>(run.t) + 1, 0.0);
    std::vector<int64_t> hits;
    const double total = static_cast<double>(o.ncols) * o.nrows;
    for (int32_t r = 0; r < o.nrows; ++r) {
        const double y = run.node_y(r);
        int64_t saved = 0;
        for (int32_t c = 0; c < o.ncols; ++c) {
            if (run.progress) run.progress->progress((c + static_cast<double>(o.ncols) * r) / total);
            const double x = run.node_x(c);
            int64_t found = 0, scans = 0, pos = saved;
            double h = radius[static_cast<size_t>(c)];
            hits.clear();
            // The search ends on exactly the target count, or after four scans on any larger one.
            // Too few points keep the window growing until the scan limit or until its size
            // overflows.
            while (found != target && !(scans > 3 && found > target) && scans < 4000) {
                // A window that found too few will grow and needs points further left again. One
                // that found too many shrinks, so the sweep can go on from where it stands.
                if (found <= target) pos = saved;
                while (pos < n && p[static_cast<size_t>(pos)].x <= x - h) ++pos;
                hits.clear();
                for (int64_t q = pos; q < n && p[static_cast<size_t>(q)].x < x + h; ++q)
                    if (p[static_cast<size_t>(q)].y > y - h && p[static_cast<size_t>(q)].y < y + h) hits.push_back(q);
                found = static_cast<int64_t>(hits.size());
                // The next column starts from the window just used here, while the corrected size
                // below stays in this column's slot. Since each column overwrites its right
                // neighbour's slot, that correction carries to the next row only in column 0.
                radius[static_cast<size_t>(c) + 1] = h;
                // The count is taken to grow with the window's area, so the size changes by the
                // square root: 40 points found for a target of 10 give 0.5, half the width and a
                // quarter of the area.
                double ratio = std::sqrt(static_cast<double>(target) / static_cast<double>(std::max<int64_t>(found, 1)));
                // A window that found nothing while looking for one point
                // would keep its size for ever: it doubles.
                if (found == 0 && ratio <= 1.0) ratio = 2.0;
                radius[static_cast<size_t>(c)] = h * ratio;
                h = radius[static_cast<size_t>(c)];
                ++scans;
                if (!std::isfinite(h)) break;
            }
            // Within a row x grows, so the next node starts its sweep here instead of at the first
            // point; a new row starts at 0 again.
            saved = pos;

            double value = NULL_NODE;
            bool fitted = false;
            // A fit on a zero pivot, as candidates on one line can give, ends the whole run, while
            // a node without candidates only becomes null.
            if (const mlr_row* on = coincident_point(run, &hits, x, y)) value = on->value;
            else if (!local_fit(run, &hits, {}, nullptr, x, y, value, fitted))
                return {io_error_code::bad_value, insufficient_data};
            out.values.push_back(value);
            // The plain variant has no rosette, so the report gets zeros. Nodes that were not
            // fitted add nothing, so a block's position in the report does not tell its node.
            if (fitted && o.rosette_report) out.rosettes.insert(out.rosettes.end(), no_rosette.begin(), no_rosette.end());
        }
    }
    return {};
}

// The directional/faulted variant: every node on its own, in parallel.
io_error directional_nodes(engine_run& run, mlr_engine_output& out)
{
    const mlr_engine_options& o = run.o;
    const size_t count = static_cast<size_t>(o.ncols) * static_cast<size_t>(std::max(o.nrows, 0));
    const size_t width = static_cast<size_t>(run.t) + 1;
    std::vector<double> values(count, NULL_NODE);
    // Chars rather than bools: vector<bool> packs its entries into shared words, and threads
    // writing neighbouring nodes would collide.
    std::vector<char> fitted(count, 0), failed(count, 0);
    std::vector<double> reported(o.rosette_report ? count * width : 0, 0.0);
    // Each call writes only the slots of its own node, so no locking is needed. The cast holds
    // because mlr_engine has already refused more than INT32_MAX nodes.
    compute_columns_in_parallel(static_cast<int32_t>(count), [&](int32_t node) {
        const size_t k = static_cast<size_t>(node);
        const double x = run.node_x(node % o.ncols), y = run.node_y(node / o.ncols);
        if (const mlr_row* on = coincident_point(run, nullptr, x, y)) {
            values[k] = on->value;
            return;
        }
        std::vector<char> blocked;
        if (!run.faults.empty()) {
            blocked.resize(run.rows.size());
            for (size_t i = 0; i < run.rows.size(); ++i)
                blocked[i] = mlr_path_blocked(x, y, run.rows[i].x, run.rows[i].y, run.faults) ? 1 : 0;
        }
        std::vector<double> rosette;
        const rosette_outcome built =
            node_rosette(run.rows, blocked, x, y, o.angle_increment, o.anisotropy_factor, run.dx, run.dy, rosette);
        // The node keeps its initial null and does not count as a failure.
        if (built == rosette_outcome::no_points) return;
        bool done = false;
        bool ok = built == rosette_outcome::built;
        if (ok) ok = local_fit(run, nullptr, blocked, &rosette, x, y, values[k], done);
        failed[k] = ok ? 0 : 1;
        fitted[k] = done ? 1 : 0;
        if (done && o.rosette_report)
            std::copy(rosette.begin(), rosette.begin() + static_cast<std::ptrdiff_t>(std::min(width, rosette.size())),
                      reported.begin() + static_cast<std::ptrdiff_t>(k * width));
    });
    // A failure inside the parallel loop can only be marked, so it is turned into an error here,
    // before any value reaches the output.
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return {io_error_code::bad_value, insufficient_data};
    out.values = std::move(values);
    // The rosettes are gathered serially afterwards, so the report follows node order however the
    // threads ran.
    if (o.rosette_report)
        for (size_t k = 0; k < count; ++k)
            if (fitted[k])
                out.rosettes.insert(out.rosettes.end(), reported.begin() + static_cast<std::ptrdiff_t>(k * width),
                                    reported.begin() + static_cast<std::ptrdiff_t>((k + 1) * width));
    return {};
}

// Orientation values are integers of coordinates scaled by 1000.
int64_t rounded(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// The cross product is twice the area of the triangle of point and fault ends, near 0 when the
// three are in line. The separate test in y admits a point just beside a nearly vertical fault,
// whose x range is too narrow to hold it.
bool lies_on(double px, double py, const fault_segment& f)
{
    if (std::fabs((f.x1 - px) * (f.y2 - py) - (f.y1 - py) * (f.x2 - px)) >= 1e-5) return false;
    const bool within_x = std::min(f.x1, f.x2) <= px && px <= std::max(f.x1, f.x2);
    const bool vertical_within_y =
        std::fabs(f.x1 - f.x2) < 1e-5 && std::min(f.y1, f.y2) <= py && py <= std::max(f.y1, f.y2);
    return within_x || vertical_within_y;
}

} // namespace

// Weights fall off with the inverse of the distance, scaled by the largest one: with a largest
// distance of 0.5, a point at 0.1 weighs 5 and one at 0.5 weighs 1. The rosette passes an offset
// already raised to its power as p.
double mlr_weight(double p, double q, double x_spacing, double y_spacing, double largest_distance)
{
    if (std::fabs(p) < x_spacing / 100 && std::fabs(q) < y_spacing / 100) return -1;
    const double d = std::sqrt(p * p + q * q);
    if (d < 1e-5) return -1;
    return largest_distance / d;
}

int32_t mlr_sector(double dx, double dy, double increment)
{
    // Due east and due west share this sector. With an increment of 10 it is 9, while a point just
    // off due east gets 27; both entries agree because the rosette repeats after half a turn.
    if (dy == 0) return round_half_even(90.0 / increment);
    // The bearing runs from 0 to 360 with north at 180: a point straight up from the node falls in
    // sector 18 at an increment of 10.
    const double bearing = std::atan2(dx, dy) * 180.0 / std::numbers::pi + 180.0;
    return round_half_even(bearing / increment);
}

bool mlr_path_blocked(double node_x, double node_y, double point_x, double point_y,
                      const std::vector<fault_segment>& faults)
{
    const double nx = node_x * 1000, ny = node_y * 1000, px = point_x * 1000, py = point_y * 1000;
    for (const fault_segment& f : faults) {
        // A node or point on a fault belongs to both sides, so the path counts as open. This ends
        // the loop, so faults later in the list are not tested, while an earlier one may already
        // have blocked the path.
        if (lies_on(point_x, point_y, f) || lies_on(node_x, node_y, f)) return false;
        const double x1 = f.x1 * 1000, y1 = f.y1 * 1000, x2 = f.x2 * 1000, y2 = f.y2 * 1000;
        // Signed areas at the four corners of the quadrilateral point, fault start, node, fault
        // end, whose diagonals are the path and the fault. The diagonals cross when all corners
        // turn the same way. Node (0,0), point (1,0) and a fault from (0.5,-0.5) to (0.5,0.5) give
        // -500000 four times: blocked. An area that rounds to 0 fits either sign, so a path that
        // just touches a fault's end is blocked too.
        const int64_t o1 = rounded((ny - py) * x1 + (py - y1) * nx + (y1 - ny) * px);
        const int64_t o2 = rounded(px * (y1 - y2) + x1 * (y2 - py) + (py - y1) * x2);
        const int64_t o3 = rounded(nx * (y2 - y1) + (y1 - ny) * x2 + x1 * (ny - y2));
        const int64_t o4 = rounded(x2 * (py - ny) + px * (ny - y2) + nx * (y2 - py));
        if ((o1 >= 0 && o2 >= 0 && o3 >= 0 && o4 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0 && o4 <= 0)) return true;
    }
    return false;
}

io_result<mlr_engine_output> mlr_engine(const std::vector<xyz_point>& points,
                                        const std::vector<fault_segment>* faults, const mlr_engine_options& o,
                                        run_context* progress)
{
    const bool directional = o.variant == mlr_variant::directional_faulted;
    // Written as a negated comparison so that a NaN increment is refused as well; the rosette
    // divides by it.
    if (directional && !(o.angle_increment > 0))
        return io_error{io_error_code::bad_value, "Trend analysis requires an angle of rotation increment"};
    if (points.empty()) return io_error{io_error_code::bad_value, "There are no control points to grid."};
    // Widened before multiplying, so the product itself cannot overflow.
    if (o.ncols < 0 || o.nrows < 0 || static_cast<int64_t>(o.ncols) * o.nrows > INT32_MAX)
        return io_error{io_error_code::too_large, "The MLR grid has too many nodes."};

    engine_run run(o, progress);
    double xmin = 9.223372036854775808e18, ymin = xmin, vmin = xmin;
    double xmax = -9.223372036854775808e18, ymax = xmax, vmax = xmax;
    for (const xyz_point& p : points) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        vmin = std::min(vmin, p.z), vmax = std::max(vmax, p.z);
    }
    // One scale serves both axes, so angles and relative distances survive: an extent of 2000 by
    // 500 becomes 1 by 0.25.
    run.scale = std::max(xmax - xmin, ymax - ymin);
    run.vrange = vmax - vmin;
    if (!(run.scale > 0) || !std::isfinite(run.scale))
        return io_error{io_error_code::bad_value,
                        "The control points have no extent in x or y: MLR gridding cannot scale them."};
    if (!(run.vrange > 0) || !std::isfinite(run.vrange))
        return io_error{io_error_code::bad_value,
                        "The control points all have one value: MLR gridding cannot scale them."};
    run.xmin = xmin, run.ymin = ymin, run.vmin = vmin;
    run.rows.reserve(points.size());
    for (const xyz_point& p : points)
        run.rows.push_back({(p.x - xmin) / run.scale, (p.y - ymin) / run.scale, (p.z - vmin) / run.vrange, p.z});
    // Faults get the same shift and scale as the points, since the path test compares the two
    // directly.
    if (directional && faults)
        for (const fault_segment& f : *faults)
            run.faults.push_back({(f.x1 - xmin) / run.scale, (f.y1 - ymin) / run.scale, (f.x2 - xmin) / run.scale,
                                  (f.y2 - ymin) / run.scale});
    run.x0 = (o.x_origin - xmin) / run.scale;
    run.y0 = (o.y_origin - ymin) / run.scale;
    run.dx = o.x_spacing / run.scale;
    run.dy = o.y_spacing / run.scale;
    run.t = o.angle_increment > 0 ? std::max(round_half_even(360.0 / (2 * o.angle_increment)), 0) : 0;

    sort_by_x(run.rows, 0, static_cast<int64_t>(run.rows.size()) - 1);

    // The global plane; a zero pivot leaves it at 0.
    normal_system plane;
    for (const mlr_row& p : run.rows) plane.add(1.0, p.x, p.y, p.residual);
    plane.mirror();
    long double c[3];
    if (plane.solve(c)) run.c0 = c[0], run.c1 = c[1], run.c2 = c[2];
    // The local fits work on these remainders; local_fit adds the same plane back. Where the plane
    // could not be solved its coefficients are 0 and the scaled values stay as they are.
    for (mlr_row& p : run.rows) p.residual -= run.plane(p.x, p.y);

    mlr_engine_output out;
    out.values.reserve(static_cast<size_t>(o.ncols) * static_cast<size_t>(o.nrows));
    if (io_error e = directional ? directional_nodes(run, out) : plain_nodes(run, out)) return e;
    return out;
}

// ------------------------------------------------------------------------
// The front end.

namespace {

std::string rosette_text(const std::vector<double>& values)
{
    // The file form whatever the locale: a report file, read back by
    // programs as much as by people.
    std::string text;
    for (const double v : values) text += format_file_real_exact(v) + "\r\n";
    return text;
}

} // namespace

io_error mlr_grid(const std::string& target_file, const grid_dimensions& dims, const mlr_grid_options& options,
                  run_context& context)
{
    mlr_engine_options o;
    o.minimum_points = options.minimum_points;
    const bool directional = options.directional;
    const double factor = options.anisotropy_factor;
    const int32_t angle = options.anisotropy_angle;
    const bool faulted = options.faulted;
    o.rosette_report = options.rosette_report;
    const bool directional_run = directional && factor > 1.0;
    o.anisotropy_factor = directional_run ? factor : 1.0;
    // A faulted run without anisotropy also takes the directional variant, which refuses an
    // increment of 0, so it gets 10 degrees and a neutral factor of 1. In a plain run the 10 only
    // sets the length of the report's blocks.
    o.angle_increment = directional_run ? angle : 10;
    o.variant = directional_run || faulted ? mlr_variant::directional_faulted : mlr_variant::plain;

    // Kept until the end: the engine reads its faults through a pointer, and they are copied into
    // the finished grid.
    grid_object fault_source;
    if (faulted)
        if (io_error e = fault_source.load_fault_file(true)) return e;

    o.ncols = dims.ncols;
    o.nrows = dims.nrows;
    o.x_origin = dims.xmin;
    o.y_origin = dims.ymin;
    o.x_spacing = dims.xspacing;
    o.y_spacing = dims.yspacing;

    const auto failure = [](const io_error& e) {
        return io_error{e.code, e.text + "\nUnable to create MLR-based model."};
    };
    io_result<mlr_engine_output> result;
    grid_object grid;
    // Any standard exception from the engine or from sizing the grid is reported as out of memory,
    // with its own text.
    try {
        result = mlr_engine(control_points, faulted ? &fault_source.faults : nullptr, o, &context);
        if (!result) return failure(result.error);
        grid.set_dimensions(dims);
    } catch (const std::exception& e) {
        return failure({io_error_code::out_of_memory, e.what()});
    }
    // The engine stores its values row by row, so one running index matches these loops only while
    // the rows stay the outer one.
    size_t k = 0;
    for (int32_t r = 0; r < grid.nrows; ++r)
        for (int32_t c = 0; c < grid.ncols; ++c) grid.set_node(c, r, result.value.values[k++]);
    if (faulted) grid.copy_faults(fault_source);
    // The grid is saved before the report, so a report that cannot be written returns an error
    // although the grid file is already there.
    if (io_error e = grid.save_to_file(target_file)) return e;

    if (o.rosette_report) {
        // The report sits beside the grid under the same name, with its extension replaced by
        // .txt.
        const std::string report = std::filesystem::path(target_file).replace_extension(".txt").string();
        const std::string written = write_file_safely(report, rosette_text(result.value.rosettes));
        if (!written.empty())
            return {io_error_code::cannot_write, written + " - Unable to write the rosette report \"" + report + "\""};
        if (gridding_hooks().open_document) gridding_hooks().open_document(report);
    }
    return {};
}
