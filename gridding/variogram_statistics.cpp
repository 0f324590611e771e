/*
 * Computes the numbers behind the variogram tools in three parts that share no data: moments of a
 * value list, the envelope of an experimental variogram, and distances between pairs of points.
 * The envelope loop takes the largest semivariance as range and sill, has the polynomial hook fit
 * a curve over the pairs up to it, and uses that curve's own maximum as the next range. The
 * distance report visits the pairs in one double loop, gathers sums and extremes in blocks, and
 * formats them as text, which the datasheet entry point writes to disk and opens. Values must be
 * added before the statistics are computed.
 */
#include "gridding/variogram_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "platform/safe_file_write.h"
#include "plotfile/stream_lists.h"

variogram_services& variogram_hooks() { return layer_services<variogram_services>(); }

void univariate_object::add(double value)
{
    values_.push_back(value);
    ++count;
}

// The fields are worked out afresh from the stored values, so this may be called again after more
// values are added. The sums run over the stored values but the divisors use the public count, so
// the two must stay equal.
void univariate_object::compute(run_context& context)
{
    init_min_max(minimum, maximum);
    total = 0;
    for (const double v : values_) {
        update_min_max(minimum, maximum, v);
        total += v;
    }
    range = std::fabs(maximum - minimum);
    mean = count > 0 ? total / count : 0.0;
    context.status("Computing statistics ...");
    // A second pass is needed because the deviations are taken from the finished mean. For 2, 4, 6
    // the mean is 4, s2 is 8 and s4 is 32, so the variance is 8 / 2 = 4, the skewness 0 and the
    // kurtosis 32 / (16 * 3) - 3, about -2.33.
    double s2 = 0, s3 = 0, s4 = 0;
    for (const double v : values_) {
        const double d = v - mean;
        s2 += d * d;
        s3 += d * d * d;
        s4 += d * d * d * d;
    }
    skewness = 0;
    kurtosis = 0;
    // Leaves before the n - 1 division, which would divide by zero for a single value.
    if (count < 2) {
        variance = 0;
        standard_deviation = 0;
        return;
    }
    variance = s2 / (count - 1);
    standard_deviation = std::sqrt(variance);
    if (variance != 0) {
        skewness = s3 / (standard_deviation * standard_deviation * standard_deviation * count);
        kurtosis = s4 / (variance * variance * count) - 3.0;
    } else {
        context.numbered_error(0, "No skew/kurstosis when variance = 0");
    }
}

namespace {

// The first point (after skip records) with the largest y above 0.
void largest_positive(TxyList& list, int64_t skip, double& x, double& y)
{
    x = 0;
    y = 0;
    for (int64_t i = skip; i < list.Count(); ++i) {
        const xy_point p = list.Get(i);
        // The strict comparison keeps the first of equal maxima. With no positive y both results
        // stay 0, which fit_envelope_curve recognises by its test for a sill above 0.
        if (p.y > y) {
            x = p.x;
            y = p.y;
        }
    }
}

// The pairs whose x is not above the limit, in input order.
void collect_up_to(TxyList& pairs, double limit, TxyList& out)
{
    out.Clear();
    for (int64_t i = 0; i < pairs.Count(); ++i) {
        const xy_point p = pairs.Get(i);
        // The limit is inclusive, so the pair that set the range still takes part in the fit up to
        // that range.
        if (p.x <= limit) out.Add(p);
    }
}

// Asks the hook for a polynomial sampled from distance 0 to range and from 0 to sill. The curve is
// replaced only on success; on false it keeps what it held.
bool fit(TxyList& points, TxyList& curve, int order, double range, double sill)
{
    const auto& f = variogram_hooks().fit_polynomial;
    if (!f) return false;
    // A fit that cannot exist (fewer distinct distances after the lead
    // record than coefficients) is not asked for: the fit would only say
    // so, once for every class of a table.
    std::vector<double> xs;
    for (int64_t i = 1; i < points.Count(); ++i) xs.push_back(points.Get(i).x);
    std::sort(xs.begin(), xs.end());
    // An order-2 fit needs three distinct distances: 10, 10, 20 holds only two and is turned down
    // here. The sort must come first, since unique drops only neighbouring duplicates.
    if (std::unique(xs.begin(), xs.end()) - xs.begin() < order + 1) return false;
    TxyList fitted;
    // Callers read record 1 as the first real sample, so a result with only the lead record counts
    // as no fit.
    if (!f(points, fitted, order, 0.0, range, 0.0, sill) || fitted.Count() < 2) return false;
    curve.Clear();
    for (int64_t i = 0; i < fitted.Count(); ++i) curve.Add(fitted.Get(i));
    return true;
}

// The point is added twice because the first copy stands in for the lead record a fitted curve
// has. Record 1 is then the line's start in both kinds of curve, and the nugget can be read the
// same way.
void straight_line(TxyList& curve, const xy_point& p, double range, double sill)
{
    curve.Clear();
    curve.Add(p);
    curve.Add(p);
    curve.Add({range, sill});
}

} // namespace

void fit_envelope_curve(TxyList& pairs, double& range, double& sill, TxyList& curve, double& nugget,
                        double max_distance)
{
    largest_positive(pairs, 0, range, sill);
    curve.Clear();
    TxyList collected;
    bool fitted = false;
    if (sill > 0) {
        // Each repeat moves the range inwards by more than 1 %; a range
        // that shrinks towards nothing leaves too few pairs to fit, which
        // ends the loop. The cap only guards against a fit that keeps
        // finding ever smaller maxima.
        for (int step = 0; step < 10000; ++step) {
            const double remembered = range, remembered_sill = sill;
            collect_up_to(pairs, range, collected);
            TxyList next;
            // A failed fit ends the search with the range, sill and curve of the last pass that
            // succeeded, or with the raw maximum if none did.
            if (!fit(collected, next, 2, range, sill)) {
                range = remembered;
                sill = remembered_sill;
                break;
            }
            double new_range = 0, new_sill = 0;
            // Skips record 0, the lead record, which is not a point of the curve.
            largest_positive(next, 1, new_range, new_sill);
            curve.Clear();
            for (int64_t i = 0; i < next.Count(); ++i) curve.Add(next.Get(i));
            fitted = true;
            range = new_range;
            sill = new_sill;
            // Goes on only while the range shrinks by more than 1 %: from 100 to 98 repeats, since
            // 99 > 98, while from 100 to 99.5 stops. A range that grows also stops.
            if (!(remembered - remembered / 100.0 > range)) break;
        }
    }
    if (fitted) {
        bool turns_down = false;
        // Starts at record 2 so that the first comparison is between two samples and not with the
        // lead record.
        for (int64_t i = 2; i < curve.Count() && !turns_down; ++i)
            turns_down = curve.Get(i).y < curve.Get(i - 1).y;
        if (turns_down) {
            collect_up_to(pairs, range, collected);
            TxyList line;
            xy_point p{0, 0};
            // Record 1 of the order-1 curve is its sample at the lower limit, distance 0. Without
            // such a fit the line starts at the origin and the nugget becomes 0.
            if (fit(collected, line, 1, range, sill)) p = line.Get(1);
            straight_line(curve, p, range, sill);
        }
    } else {
        straight_line(curve, {0, 0}, range, sill);
    }
    // Record 1 exists on every path: an accepted fit has at least two records and the straight
    // line has three.
    nugget = curve.Get(1).y;
    // Reading moved the stream's position: append at its end.
    curve.seek(curve.size());
    curve.Add({max_distance, sill});
}

// ---- POINT_DISTANCE_STATS ----

namespace {

struct distance_block {
    int64_t count = 0;
    double minimum = 1e27, maximum = -1e27, sum = 0, minimum_sum = 0;
    void add(double v)
    {
        ++count;
        update_min_max(minimum, maximum, v);
        sum += v;
    }
};

std::string r1(double v) { return format_real(1, v); }

// A population without members has no extremes or means to write.
void value_lines(std::string& t, const distance_block& b, bool with_average_minimum, int64_t points)
{
    // A counted distance implies at least two points, so this test also keeps the points - 1
    // divisor below from being zero.
    const bool empty = b.count == 0;
    t += "   Minimum ........... " + (empty ? std::string("n/a") : r1(b.minimum)) + "\n";
    t += "   Maximum ........... " + (empty ? std::string("n/a") : r1(b.maximum)) + "\n";
    t += "   Average ........... " + (empty ? std::string("n/a") : r1(b.sum / double(b.count))) + "\n";
    if (with_average_minimum)
        t += "   Average Minimum ... " + (empty ? std::string("n/a") : r1(b.minimum_sum / double(points - 1))) + "\n";
}

} // namespace

std::string point_distance_report(const std::vector<xyz_point>& points, run_context& context)
{
    const int64_t n = static_cast<int64_t>(points.size());
    distance_block length, horizontal, vertical, bearing, inclination;
    for (int64_t i = 0; i < n; ++i) {
        double least_length = 1e27, least_horizontal = 1e27, least_vertical = 1e27;
        const xyz_point& a = points[static_cast<size_t>(i)];
        // Starting at i + 1 takes each pair once: 4 points give 6 combinations.
        for (int64_t j = i + 1; j < n; ++j) {
            const xyz_point& b = points[static_cast<size_t>(j)];
            double az = 0, inc = 0, len = 0;
            points_to_azimuth_inclination(b, a, az, inc, len);
            const double h = distance_2d(a.x, a.y, b.x, b.y);
            const double v = std::fabs(a.z - b.z);
            length.add(len);
            bearing.add(az);
            inclination.add(inc);
            if (len < least_length) least_length = len;
            // Points straight above one another have no horizontal distance to count, so this
            // population can be smaller than the number of combinations. Two points differing only
            // in z by 15 add 15 to the vertical block and leave the horizontal one at n/a.
            if (h > 1e-7) {
                horizontal.add(h);
                if (h < least_horizontal) least_horizontal = h;
            }
            if (v > 1e-7) {
                vertical.add(v);
                if (v < least_vertical) least_vertical = v;
            }
        }
        // The starting value 1e27 survives when no distance was counted, as for the last point,
        // which has no later partner. Adding it would swamp the sum.
        if (least_length < 1e26) length.minimum_sum += least_length;
        if (least_horizontal < 1e26) horizontal.minimum_sum += least_horizontal;
        if (least_vertical < 1e26) vertical.minimum_sum += least_vertical;
        if (n > 0) context.progress(double(i) / double(n));
    }
    std::string t = "\n";
    t += "Combinations ......... " + int_to_text(length.count) + "\n\n";
    t += "3D Distance:\n\n";
    value_lines(t, length, true, n);
    t += "\nHorizontal Distance:\n\n";
    t += "   Population (D>0) .. " + int_to_text(horizontal.count) + "\n";
    value_lines(t, horizontal, true, n);
    t += "\nVertical Distance:\n\n";
    t += "   Population (D>0) .. " + int_to_text(vertical.count) + "\n";
    value_lines(t, vertical, true, n);
    t += "\nAzimuth:\n\n";
    value_lines(t, bearing, false, n);
    t += "\nInclination:\n\n";
    value_lines(t, inclination, false, n);
    t += "\n";
    return t;
}

bool run_point_distance_stats(int x_column, int y_column, int z_column, bool /*include_z*/, run_context& context)
{
    point_extents extents;
    std::vector<xyz_point> points;
    // This call returns true on failure, the reverse of the function it is used in.
    if (extract_datasheet_points(x_column, y_column, z_column, points, extents, context)) {
        context.error("Error: Unable to extract XYZ points.");
        return false;
    }
    const std::string text = point_distance_report(points, context);
    const std::string folder = project_folder();
    // A slash is added only to a project folder that lacks one; the user folder is joined as it
    // stands and must already end in one.
    const std::string file =
        (folder.empty() ? user_folder : folder.back() == '/' ? folder : folder + "/") + "Untitled.txt";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        context.error("Cannot create file \"" + file + "\". " + failure);
        return false;
    }
    // Opening the report is optional: without the hook the written file still counts as success.
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
    return true;
}
