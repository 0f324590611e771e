/*
 * Turns scattered points into point pairs, sorts the pairs into overlapping windows of direction
 * and distance, and writes the pairs and the window means to files. In 2D the points go through
 * the shared control_points, where perimeter points and triangle centres may join them; the 3D
 * path keeps its own list. Classes must be built before a pair is added and finished after the
 * last one, since finishing turns sums into means and clears thin classes. When both 2D steps are
 * on, the classes are filled while the pair file is written, with worker threads finding the pairs
 * and one thread adding them in file order. Each command runs its enabled steps in order and stops
 * at the first that fails.
 */
#include "gridding/variogram_lags.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "core/run_context.h"
#include "core/number_text.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/node_interpolators.h"
#include "gridding/point_pairs.h"
#include "gridding/routine_ids.h"
#include "gridding/triangulation.h"
#include "gridding/variogram_files.h"
#include "gridding/variogram_plots.h"
#include "gridding/variogram_statistics.h"
#include "platform/safe_file_write.h"
#include "plotfile/stream_lists.h"

namespace {

// Degrees per radian, for the arcsine in pair_3d_of.
constexpr double degrees = 180.0 / 3.14159265358979323846;
// Caps each list of centres and also the product of the lists, so a tiny increment ends in an
// error instead of an endless loop and class indices fit in 32 bits.
constexpr int64_t most_classes = 1000000;

} // namespace

// Describes the line through two points without regard to which comes first in direction: bearings
// above 180 are turned round and the inclination changes sign with them. A vector of bearing 270
// and inclination 30 becomes bearing 90 and inclination -30.
pair_3d pair_3d_of(const xyzg_point& first, const xyzg_point& second)
{
    const double dx = second.x - first.x, dy = second.y - first.y, dz = second.z - first.z;
    pair_3d p;
    p.length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Rounding can push dz / length just past 1, where the arcsine is not a number, hence the
    // clamp. Coincident points have length 0 and get inclination 0 instead of 0 / 0.
    p.inclination = p.length > 0 ? std::asin(std::clamp(dz / p.length, -1.0, 1.0)) * degrees : 0.0;
    p.bearing = azimuth_from_deltas(dx, dy);
    if (p.bearing > 180) {
        p.bearing -= 180;
        p.inclination = -p.inclination;
    }
    const double dg = first.g - second.g;
    // Half the squared difference: values 5 and 2 give 0.5 * 9 = 4.5. The order of the points does
    // not matter.
    p.semivariance = 0.5 * dg * dg;
    return p;
}

namespace {

// Fills in all but the distance, which the caller must set. Opposite directions share one bearing,
// so 200 becomes 20, while exactly 180 stays 180.
void bearing_and_semivariance(double dx, double dy, const xyz_point& first, const xyz_point& second, pair_2d& p)
{
    p.bearing = azimuth_from_deltas(dx, dy);
    if (p.bearing > 180) p.bearing -= 180;
    const double dz = first.z - second.z;
    p.semivariance = 0.5 * dz * dz;
}

// The pair of two points when their distance is not above max_distance;
// the bearing and semivariance are only worked out for a pair kept.
bool pair_2d_within(const xyz_point& first, const xyz_point& second, double max_distance, pair_2d& p)
{
    const double dx = second.x - first.x, dy = second.y - first.y;
    p.distance = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a distance that is not a number is refused too. The
    // distance is already stored in p at this point, even when the pair is refused.
    if (!(p.distance <= max_distance)) return false;
    bearing_and_semivariance(dx, dy, first, second, p);
    return true;
}

} // namespace

// Goes through the same steps as the pairs of the pair file, with no limit on the distance. If the
// pair is refused, its distance is already set and only the bearing and semivariance are left to
// fill in.
pair_2d pair_2d_of(const xyz_point& first, const xyz_point& second)
{
    pair_2d p;
    // Only a distance that is not a number is refused.
    if (!pair_2d_within(first, second, std::numeric_limits<double>::infinity(), p))
        bearing_and_semivariance(second.x - first.x, second.y - first.y, first, second, p);
    return p;
}

namespace {

// The centres start, start + increment, ... while the test holds.
template <class Keep>
io_error centres(double start, double increment, const char* key, Keep keep, std::vector<double>& out)
{
    out.clear();
    // An increment of 0 or below would never move past the end of the range, and the negated test
    // catches a value that is not a number as well.
    if (!(increment > 0) || !std::isfinite(increment))
        return {io_error_code::bad_value, std::string("Error: ") + key + " must be above 0."};
    // Each centre is worked out from k, not by adding to the one before, so rounding errors do not
    // pile up. From 0 in steps of 30 while below 180, this gives 0, 30, 60, 90, 120 and 150.
    for (int64_t k = 0; keep(start + double(k) * increment); ++k) {
        if (k >= most_classes)
            return {io_error_code::too_large, std::string("Error: ") + key + " gives more than " +
                                                  int_to_text(most_classes) + " classes."};
        out.push_back(start + double(k) * increment);
    }
    return {};
}

// The candidates k of a list of centres start + k increment whose limits
// could hold v, widened by one on each side for rounding; the caller
// checks the stored limits.
void candidate_range(double v, double start, double increment, double tolerance, int32_t count, int32_t& lo,
                     int32_t& hi)
{
    // With lo above hi the callers' loops run zero times; this stays the answer for an empty list
    // or a value that is not finite.
    lo = 1;
    hi = 0;
    if (count <= 0 || !(increment > 0) || !std::isfinite(v)) return;
    // For v = 47, start 0, increment 30 and tolerance 15, a is floor(32 / 30) - 1 = 0 and b is
    // floor(62 / 30) + 1 = 3. Of centres 0 to 90 only 60, with limits 45 and 75, then passes the
    // caller's check.
    const double a = std::floor((v - tolerance - start) / increment) - 1;
    const double b = std::floor((v + tolerance - start) / increment) + 1;
    // Ranges wholly outside the list are dropped while still in floating point, so the conversions
    // below see only values that fit 32 bits.
    if (b < 0 || a > count - 1) return;
    lo = int32_t(std::max(0.0, a));
    hi = int32_t(std::min(double(count - 1), b));
}

// Both limits belong to the window, so a value on a shared border counts in both: 45 lies in
// 15..45 and in 45..75. A value that is not a number lies in none.
bool holds(double lower, double upper, double v) { return lower <= v && v <= upper; }

// Half the width of the window, equal to the tolerance it was built with up to rounding, which the
// widening in candidate_range absorbs.
double tolerance_of(const parent_class& c) { return (c.upper - c.lower) / 2; }

// Hands each distance class of the bearing that holds the distance to
// each (by its index in the distance list).
template <class Each>
void classes_in_bearing(const lag_classes& c, const parent_class& bearing, double distance, Each each)
{
    // last is inclusive, and last = first - 1 marks a bearing without distance classes.
    const int32_t n = bearing.last - bearing.first + 1;
    if (n <= 0) return;
    // The search relies on a bearing's distance classes lying side by side in the list, evenly
    // spaced from the first one. The k found is local to the bearing, so first is added to get the
    // list index.
    const distance_class& d0 = c.distances[size_t(bearing.first)];
    int32_t lo = 0, hi = 0;
    candidate_range(distance, d0.centre, c.distance_increment, (d0.upper - d0.lower) / 2, n, lo, hi);
    for (int32_t k = lo; k <= hi; ++k) {
        const distance_class& d = c.distances[size_t(bearing.first + k)];
        if (holds(d.lower, d.upper, distance)) each(size_t(bearing.first + k));
    }
}

// Searches the bearings first..last: the children of one inclination in 3D, the whole list in 2D.
// Windows may overlap, so a pair can be handed on under several bearings, in rising order of
// index. That order is what the other ways of finding classes must match.
template <class Each>
void classes_in_bearings(const lag_classes& c, int32_t first, int32_t last, double bearing, double distance,
                         Each each)
{
    const int32_t n = last - first + 1;
    if (n <= 0) return;
    const parent_class& b0 = c.bearings[size_t(first)];
    int32_t lo = 0, hi = 0;
    candidate_range(bearing, b0.centre, c.bearing_increment, tolerance_of(b0), n, lo, hi);
    for (int32_t k = lo; k <= hi; ++k) {
        const parent_class& b = c.bearings[size_t(first + k)];
        if (holds(b.lower, b.upper, bearing)) classes_in_bearing(c, b, distance, each);
    }
}

} // namespace

// Builds a tree stored in flat lists: each inclination names its range of bearings and each
// bearing its range of distances. On an error the lists are still empty, because they are filled
// only after the checks have passed.
io_error build_lag_classes(bool three_d, const lag_limits& l, lag_classes& c)
{
    c = {};
    c.three_d = three_d;
    // The single 0 makes the loop over inclinations run once in 2D, where no inclination class is
    // stored.
    std::vector<double> incl{0}, bear, dist;
    if (three_d) {
        if (io_error e = centres(-90, l.inclination_increment, "INCLINATION_INCREMENT",
                                 [](double v) { return v <= 90; }, incl))
            return e;
    }
    // 3D has a class centred on 180 and 2D stops short of it: an increment of 30 gives seven
    // bearings in 3D (0 to 180) and six in 2D (0 to 150).
    if (io_error e = three_d ? centres(0, l.azimuth_increment, "AZIMUTH_INCREMENT",
                                       [](double v) { return v <= 180; }, bear)
                             : centres(0, l.azimuth_increment, "AZIMUTH_INCREMENT",
                                       [](double v) { return v < 180; }, bear))
        return e;
    const double max_distance = l.max_distance;
    if (io_error e = centres(0, l.distance_increment, "DISTANCE_INCREMENT",
                             [max_distance](double v) { return v <= max_distance; }, dist))
        return e;
    // Each list holds at most a million centres, so the product is at most 1e18 and fits 64 bits.
    // Increments giving 7 inclinations, 7 bearings and 6 distances make 294 classes.
    if (int64_t(incl.size()) * int64_t(bear.size()) * int64_t(dist.size()) > most_classes)
        return {io_error_code::too_large,
                "Error: the increments give more than " + int_to_text(most_classes) + " distance classes."};
    // The class search divides by these increments. The lag file does not carry them and
    // parse_lag_text does not set them, so pairs are to be added only to classes built here.
    c.inclination_increment = l.inclination_increment;
    c.bearing_increment = l.azimuth_increment;
    c.distance_increment = l.distance_increment;
    // The size of a child list before its children are appended is the index of the first child.
    // With 7 bearings per inclination, the first inclination gets bearings 0..6 and the second
    // 7..13, so the order of these pushes matters.
    for (const double ic : incl) {
        if (three_d)
            c.inclinations.push_back({ic, ic - l.inclination_tolerance, ic + l.inclination_tolerance,
                                      int32_t(c.bearings.size()), int32_t(c.bearings.size() + bear.size()) - 1});
        for (const double bc : bear) {
            c.bearings.push_back({bc, bc - l.azimuth_tolerance, bc + l.azimuth_tolerance, int32_t(c.distances.size()),
                                  int32_t(c.distances.size() + dist.size()) - 1});
            for (const double dc : dist) c.distances.push_back({dc, dc - l.distance_tolerance, dc + l.distance_tolerance});
        }
    }
    return {};
}

// Adds the pair to each distance class whose inclination, bearing and distance windows all hold
// it. With overlapping tolerances one pair counts several times, and with gaps between the windows
// it may count nowhere.
void add_pair_3d(lag_classes& c, const pair_3d& p)
{
    const int32_t n = int32_t(c.inclinations.size());
    if (n == 0) return;
    const parent_class& i0 = c.inclinations[0];
    int32_t lo = 0, hi = 0;
    candidate_range(p.inclination, i0.centre, c.inclination_increment, tolerance_of(i0), n, lo, hi);
    for (int32_t k = lo; k <= hi; ++k) {
        const parent_class& ic = c.inclinations[size_t(k)];
        if (holds(ic.lower, ic.upper, p.inclination))
            classes_in_bearings(c, ic.first, ic.last, p.bearing, p.length, [&c, &p](size_t k) {
                ++c.distances[k].count;
                c.distances[k].sum += p.semivariance;
            });
    }
}

// 2D classes have no inclinations, so the whole bearing list is searched as one range.
void add_pair_2d(lag_classes& c, const pair_2d& p)
{
    classes_in_bearings(c, 0, int32_t(c.bearings.size()) - 1, p.bearing, p.distance, [&c, &p](size_t k) {
        ++c.distances[k].count;
        c.distances[k].sum += p.semivariance;
    });
}

// Appends to out without clearing it, since row_pairs_2d gathers the classes of a whole row in one
// list. The indices come in the order in which add_pair_2d visits them.
void pair_2d_classes(const lag_classes& c, const pair_2d& p, std::vector<uint32_t>& out)
{
    classes_in_bearings(c, 0, int32_t(c.bearings.size()) - 1, p.bearing, p.distance,
                        [&out](size_t k) { out.push_back(uint32_t(k)); });
}

namespace {

// The sorted limits of the classes and the steps to find a value among
// them; left empty where a limit is not a number (it cannot be sorted).
pair_2d_class_table::axis axis_of(const auto& list)
{
    pair_2d_class_table::axis a;
    for (const auto& c : list) {
        if (std::isnan(c.lower) || std::isnan(c.upper)) return {};
        a.limits.push_back(c.lower);
        a.limits.push_back(c.upper);
    }
    std::sort(a.limits.begin(), a.limits.end());
    a.limits.erase(std::unique(a.limits.begin(), a.limits.end()), a.limits.end());
    // Infinite limits would leave no finite step width, so they also give an empty axis and the
    // pairs are then searched for class by class.
    if (a.limits.empty() || !std::isfinite(a.limits.front()) || !std::isfinite(a.limits.back())) return {};
    // Cuts the span of the limits into four equal steps per limit, so few limits share a step.
    // Windows 15 to each side of 0, 30 and 60 have the limits -15, 15, 45 and 75, giving 16 steps
    // over a range of 90.
    const size_t steps = 4 * a.limits.size();
    const double range = a.limits.back() - a.limits.front();
    // A range of 0 means a single limit; scale 0 then puts each value into step 0 instead of
    // dividing by zero.
    a.scale = range > 0 ? double(steps) / range : 0;
    // The step of a value rises with the value, so every limit before the
    // first of a value's step lies below the value.
    const auto step = [&a, steps](double v) { return std::min(size_t((v - a.limits.front()) * a.scale), steps - 1); };
    a.first.assign(steps, 0);
    size_t k = 0;
    // first[s] becomes the first limit whose step is not below s. With limits -15, 15, 45 and 75
    // in steps 0, 5, 10 and 15, first is 0 for step 0, then 1 up to step 5, 2 up to step 10 and 3
    // for the rest.
    for (size_t s = 0; s < steps; ++s) {
        while (k < a.limits.size() && step(a.limits[k]) < s) ++k;
        a.first[s] = uint32_t(k);
    }
    return a;
}

// Whether the class holds every value of the piece: a limit, or the open
// span between two neighbouring limits (no limit lies inside it, so all
// its values are held alike); the spans below the first and above the
// last limit lie in no class.
bool holds_piece(double lower, double upper, const std::vector<double>& limits, size_t piece)
{
    // Odd pieces 2k + 1 are limit k itself and even pieces 2k the open span just below limit k.
    // With limits -15, 15, 45 and 75, piece 5 is exactly 45 and piece 6 the values between 45 and
    // 75.
    const size_t k = piece / 2;
    if (piece % 2 == 1) return holds(lower, upper, limits[k]);
    if (k == 0 || k == limits.size()) return false;
    // It is enough to compare the ends of the span. The window 45..75 holds piece 6, since 45 <=
    // 45 and 75 <= 75.
    return lower <= limits[k - 1] && limits[k] <= upper;
}

} // namespace

// Needs an axis with at least one limit. With limits -15, 15, 45 and 75, the value 47 falls in
// step 11, starts at limit 3 (75) and gives piece 6; the value 45 hits limit 2 and gives piece 5.
size_t pair_2d_class_table::axis::piece_of(double v) const
{
    // Values that are not numbers also go to piece 0, which no class holds, in agreement with
    // holds().
    if (!(v >= limits.front())) return 0;
    if (v > limits.back()) return 2 * limits.size();
    // The starting limit is never past the right one, so walking upwards is enough. The walk ends
    // inside the list because v is not above the last limit here.
    size_t k = first[std::min(size_t((v - limits.front()) * scale), first.size() - 1)];
    while (limits[k] < v) ++k;
    return limits[k] == v ? 2 * k + 1 : 2 * k;
}

pair_2d_class_table::pair_2d_class_table(const lag_classes& c) : bearings_(axis_of(c.bearings)), distances_(axis_of(c.distances))
{
    // Returning early leaves start_ unfilled, and classes_of must not be called then; pairs_2d
    // asks usable() first.
    if (c.three_d || bearings_.limits.empty() || distances_.limits.empty()) return;
    // The table is worked out over every piece pair and class: left off
    // where that is more work than the pairs would save.
    if (double(bearings_.pieces()) * double(distances_.pieces()) * double(c.distances.size() + 1) > 3e7) return;
    // The classes of piece pair q are items_[start[q]] up to but not including items_[start[q +
    // 1]], hence the leading 0 and one more entry than there are piece pairs.
    std::vector<uint32_t> start{0};
    for (size_t bp = 0; bp < bearings_.pieces(); ++bp)
        for (size_t dp = 0; dp < distances_.pieces(); ++dp) {
            // Going through the bearings and their distances in list order gives each piece pair
            // its classes in the same order as pair_2d_classes.
            for (const parent_class& b : c.bearings) {
                if (!holds_piece(b.lower, b.upper, bearings_.limits, bp)) continue;
                for (int32_t k = b.first; k <= b.last; ++k) {
                    const distance_class& d = c.distances[size_t(k)];
                    if (holds_piece(d.lower, d.upper, distances_.limits, dp)) items_.push_back(uint32_t(k));
                }
            }
            start.push_back(uint32_t(items_.size()));
        }
    start_ = std::move(start);
}

void pair_2d_class_table::classes_of(const pair_2d& p, std::vector<uint32_t>& out) const
{
    // Must number the piece pairs as the constructor's loops do, with the bearing piece outside
    // and the distance piece inside.
    const size_t piece = bearings_.piece_of(p.bearing) * distances_.pieces() + distances_.piece_of(p.distance);
    out.insert(out.end(), items_.begin() + start_[piece], items_.begin() + start_[piece + 1]);
}

// Call once, after the last pair. Counts below the minimum are cleared here, so pairs added later
// would start from a lost count.
void finish_lag_classes(lag_classes& c, int32_t minimum_pairs)
{
    c.smallest_mean = 1e27;
    c.largest_mean = -1e27;
    for (const parent_class& b : c.bearings) {
        // The running maximum starts afresh for each bearing and passes over classes with too few
        // pairs. Means 2, 5, 4 and 7 along the distance give monotone means 2, 5, 5 and 7.
        double monotone = 0;
        for (int32_t k = b.first; k <= b.last; ++k) {
            distance_class& d = c.distances[size_t(k)];
            // The test for 0 is needed on its own: a minimum of 0 would otherwise let an empty
            // class through to the division. The sum of a cleared class is kept and goes to the
            // lag file.
            if (d.count < minimum_pairs || d.count == 0) {
                d.count = 0;
                d.mean = d.monotone_mean = 0;
            } else {
                d.mean = d.sum / d.count;
                monotone = std::max(d.mean, monotone);
                d.monotone_mean = monotone;
            }
            // Cleared classes enter with their mean of 0, as they do when parse_lag_text works out
            // the extremes from the file.
            update_min_max(c.smallest_mean, c.largest_mean, d.mean);
        }
    }
}

// ---- Lag files ----

namespace {

// Written as the first line and compared letter for letter on reading, so changing the text makes
// existing lag files unreadable.
const char* header_of(bool three_d) { return three_d ? "3D LAGS - VERSION 1.0" : "2D LAGS - VERSION 1.0"; }

void add_real(std::string& t, double v)
{
    std::string s = format_long_real(v);
    // Drops the padding in front of the number; a text of blanks alone is kept as it is.
    const size_t first = s.find_first_not_of(' ');
    t += first == std::string::npos ? s : s.substr(first);
    t += '\n';
}

void add_int(std::string& t, int64_t v)
{
    t += std::to_string(v);
    t += '\n';
}

// Writes the number of classes and then five lines for each. read_parents counts on the same five
// lines in the same order.
void add_parents(std::string& t, const std::vector<parent_class>& list)
{
    add_int(t, int64_t(list.size()));
    for (const parent_class& p : list) {
        add_real(t, p.centre);
        add_real(t, p.lower);
        add_real(t, p.upper);
        add_int(t, p.first);
        add_int(t, p.last);
    }
}

// The lines of a lag file, read in order; every failure names the file
// and the line.
class lag_reader {
public:
    // Keeps only a view of the text, so the caller's string must outlive the reader.
    lag_reader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

    bool line(std::string& out)
    {
        if (at_ >= text_.size()) return false;
        size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        out.assign(text_.substr(at_, end - at_));
        // Accepts files whose lines end in a carriage return and a line feed.
        if (!out.empty() && out.back() == '\r') out.pop_back();
        // After a last line without a line feed this lies one past the end of the text, which is
        // why the end is tested with >= and not ==.
        at_ = end + 1;
        ++number_;
        return true;
    }
    // Lines left, counted without reading them.
    size_t remaining_lines() const
    {
        if (at_ >= text_.size()) return 0;
        const std::string_view rest = text_.substr(at_);
        // Counts line feeds, plus one for a last line that has none.
        return size_t(std::count(rest.begin(), rest.end(), '\n')) + (rest.back() == '\n' ? 0 : 1);
    }
    io_error fail(const std::string& what) const
    {
        return {io_error_code::bad_format, "Error: " + file_ + " line " + std::to_string(number_) + ": " + what};
    }
    io_error real(double& v)
    {
        std::string s;
        if (!line(s)) return end_error();
        trim_text(s);
        if (!read_file_real(s, v)) return fail("\"" + s + "\" is not a number.");
        return {};
    }
    io_error integer(int64_t& v)
    {
        std::string s;
        if (!line(s)) return end_error();
        trim_text(s);
        if (!read_file_integer64(s, v)) return fail("\"" + s + "\" is not a whole number.");
        return {};
    }
    // A count of records of lines_each lines that the rest can hold.
    io_error count(int64_t& n, size_t lines_each)
    {
        if (io_error e = integer(n)) return e;
        // Checked before the caller resizes its list, so a damaged count cannot ask for a huge
        // allocation. A count of 1000 distance classes needs 7000 more lines.
        if (n < 0 || uint64_t(n) > remaining_lines() / lines_each)
            return fail("the count " + std::to_string(n) + " is more than the rest of the file holds.");
        return {};
    }
    io_error end_error() const
    {
        return {io_error_code::bad_format, "Error: " + file_ + " ends early, after line " + std::to_string(number_) + "."};
    }

private:
    std::string_view text_;
    std::string file_;
    size_t at_ = 0;
    int number_ = 0;
};

io_error read_parents(lag_reader& r, std::vector<parent_class>& list)
{
    int64_t n = 0;
    if (io_error e = r.count(n, 5)) return e;
    list.resize(size_t(n));
    for (parent_class& p : list) {
        int64_t first = 0, last = 0;
        if (io_error e = r.real(p.centre)) return e;
        if (io_error e = r.real(p.lower)) return e;
        if (io_error e = r.real(p.upper)) return e;
        if (io_error e = r.integer(first)) return e;
        if (io_error e = r.integer(last)) return e;
        // last may be first - 1, the form in which build_lag_classes stores a class without
        // children.
        if (first < 0 || last < first - 1 || last > INT32_MAX) return r.fail("the child classes are out of order.");
        p.first = int32_t(first);
        p.last = int32_t(last);
    }
    return {};
}

// Keeps later loops over first..last inside the child list. A last of -1 marks an empty range and
// is passed over before the conversion to an unsigned size, which would make it huge.
bool children_inside(const std::vector<parent_class>& list, size_t child_count)
{
    for (const parent_class& p : list)
        if (p.last >= 0 && size_t(p.last) >= child_count) return false;
    return true;
}

} // namespace

// The sections run from parent to child, with no inclination section in 2D, and each distance
// class takes seven lines. Any change here has to be made in parse_lag_text as well.
std::string lag_file_text(const lag_classes& c)
{
    std::string t = header_of(c.three_d);
    t += '\n';
    if (c.three_d) add_parents(t, c.inclinations);
    add_parents(t, c.bearings);
    add_int(t, int64_t(c.distances.size()));
    for (const distance_class& d : c.distances) {
        add_real(t, d.centre);
        add_real(t, d.lower);
        add_real(t, d.upper);
        add_real(t, d.sum);
        add_int(t, d.count);
        add_real(t, d.mean);
        add_real(t, d.monotone_mean);
    }
    return t;
}

// Fills c as it reads, so after an error c holds whatever came before the bad line and should not
// be used.
io_error parse_lag_text(std::string_view text, const std::string& file_name, bool three_d, lag_classes& c)
{
    c = {};
    c.three_d = three_d;
    lag_reader r(text, file_name);
    std::string first;
    // For an empty text nothing is read and first stays empty, so the header check below reports
    // the file.
    r.line(first);
    if (first != header_of(three_d))
        return {io_error_code::bad_format,
                "Error: " + file_name + " file is not a valid " + (three_d ? "3-D" : "2-D") + " lag file."};
    if (three_d)
        if (io_error e = read_parents(r, c.inclinations)) return e;
    if (io_error e = read_parents(r, c.bearings)) return e;
    int64_t n = 0;
    if (io_error e = r.count(n, 7)) return e;
    c.distances.resize(size_t(n));
    for (distance_class& d : c.distances) {
        int64_t count = 0;
        if (io_error e = r.real(d.centre)) return e;
        if (io_error e = r.real(d.lower)) return e;
        if (io_error e = r.real(d.upper)) return e;
        if (io_error e = r.real(d.sum)) return e;
        if (io_error e = r.integer(count)) return e;
        if (count < 0 || count > INT32_MAX) return r.fail("the pair count is out of range.");
        d.count = int32_t(count);
        if (io_error e = r.real(d.mean)) return e;
        if (io_error e = r.real(d.monotone_mean)) return e;
    }
    // Can only be checked now, because each list of children comes after its parents in the file.
    if (!children_inside(c.inclinations, c.bearings.size()) || !children_inside(c.bearings, c.distances.size()))
        return {io_error_code::bad_format, "Error: " + file_name + " names classes that it does not hold."};
    // The extremes are not in the file and are worked out again from the stored means.
    c.smallest_mean = 1e27;
    c.largest_mean = -1e27;
    for (const distance_class& d : c.distances) update_min_max(c.smallest_mean, c.largest_mean, d.mean);
    return {};
}

io_error load_lag_file(const std::string& file_name, bool three_d, lag_classes& classes, run_context& context)
{
    context.status("Loading lag data ...");
    std::string all;
    if (!read_whole_file(file_name, all)) return {io_error_code::not_found, "Cannot open file \"" + file_name + "\"."};
    const io_error e = parse_lag_text(all, file_name, three_d, classes);
    return e;
}

// Fits one envelope curve per bearing of each inclination to the means by distance, and writes one
// line with the direction limits and the fitted range. Classes without inclinations, as in 2D,
// give an empty text.
std::string range_table_text(lag_classes& c, double max_distance)
{
    std::string t;
    for (const parent_class& ic : c.inclinations)
        for (int32_t b = ic.first; b <= ic.last; ++b) {
            const parent_class& bc = c.bearings[size_t(b)];
            TxyList pairs, curve;
            for (int32_t k = bc.first; k <= bc.last; ++k)
                pairs.Add({c.distances[size_t(k)].centre, c.distances[size_t(k)].mean});
            double range = 0, sill = 0, nugget = 0;
            fit_envelope_curve(pairs, range, sill, curve, nugget, max_distance);
            // The limits written lie 11 inside the stored ones on each side: a window of 15 to 45
            // is written as 26 and 34.
            t += format_real(1, ic.lower + 11) + "\t" + format_real(1, ic.upper - 11) + "\t" +
                 format_real(1, bc.lower + 11) + "\t" + format_real(1, bc.upper - 11) + "\t" + format_real(1, range) +
                 "\n";
        }
    return t;
}

// ---- Perimeter points and densification ----

void add_perimeter_points(std::vector<xyz_point>& points, int32_t per_edge)
{
    if (points.empty() || per_edge < 2) return;
    // The copy keeps the added points from influencing the values of later ones, and stays valid
    // while points grows and moves in memory.
    const std::vector<xyz_point> original = points;
    double xmin = 1e27, xmax = -1e27, ymin = 1e27, ymax = -1e27;
    for (const xyz_point& p : original) {
        update_min_max(xmin, xmax, p.x);
        update_min_max(ymin, ymax, p.y);
    }
    // Weights each original point by one over its squared distance, and a point right at the
    // location gives its own value, which avoids a division by zero. Values 10 at distance 1 and
    // 20 at distance 2 give (10 + 5) / 1.25 = 12.
    auto value_at = [&original](double x, double y) {
        double weighted = 0, weights = 0;
        for (const xyz_point& p : original) {
            const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
            if (d2 == 0) return p.z;
            weighted += p.z / d2;
            weights += 1 / d2;
        }
        return weighted / weights;
    };
    // per_edge counts both corners, so there is one step fewer: 5 points over a width of 100 are
    // 25 apart, at 0, 25, 50, 75 and 100. The half step in the loop tests keeps rounding from
    // losing or adding an end point.
    const double sx = (xmax - xmin) / (per_edge - 1), sy = (ymax - ymin) / (per_edge - 1);
    // A flat extent along one axis has no steps to walk along it.
    if (sx > 0)
        for (int64_t k = 0; xmin + double(k) * sx <= xmax + sx / 2; ++k) {
            const double x = xmin + double(k) * sx;
            points.push_back({x, ymin, value_at(x, ymin)});
            points.push_back({x, ymax, value_at(x, ymax)});
        }
    if (sy > 0 && ymin + sy < ymax - sy)
        for (int64_t k = 1; ymin + double(k) * sy <= (ymax - sy) - sy / 2; ++k) {
            // The corners already came with the lower and upper edges, so the sides run from one
            // step above ymin to one step below ymax: for 0 to 100 in steps of 25, at 25, 50 and
            // 75.
            const double y = ymin + double(k) * sy;
            points.push_back({xmin, y, value_at(xmin, y)});
            points.push_back({xmax, y, value_at(xmax, y)});
        }
}

// Adds the centre of each triangle that is large enough, with the mean of its corner values. The
// new points take part only in the next pass, which triangulates again.
void densify_once(std::vector<xyz_point>& points, double min_area)
{
    if (points.size() < 3) return;
    // Triangulation works on a copy, so points changes only by the centres appended to it.
    std::vector<xyz_point> work = points;
    triangle_stream stream;
    triangulate_points(work, stream, seeded_random(1));
    // Starts at 1: record 0 of the stream is not used as a triangle.
    for (size_t k = 1; k < stream.size(); ++k) {
        const triangle_record& t = stream[k];
        const double a = distance_2d(t.p1.x, t.p1.y, t.p2.x, t.p2.y);
        const double b = distance_2d(t.p2.x, t.p2.y, t.p3.x, t.p3.y);
        const double c = distance_2d(t.p3.x, t.p3.y, t.p1.x, t.p1.y);
        const double s = (a + b + c) / 2;
        // The area from the three sides: 3, 4 and 5 give s = 6 and the root of 6 * 3 * 2 * 1 = 36,
        // which is 6. For very thin triangles rounding can make the product negative, hence the 0.
        const double area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - c)));
        if (area >= min_area)
            points.push_back({(t.p1.x + t.p2.x + t.p3.x) / 3, (t.p1.y + t.p2.y + t.p3.y) / 3,
                              (t.p1.z + t.p2.z + t.p3.z) / 3});
    }
}

// ---- The commands ----

namespace {

// Values at or below 0 have no logarithm and pass through unchanged: 100 becomes 2, while 0 stays
// 0.
double log_value(bool convert, double v) { return convert && v > 0 ? std::log10(v) : v; }

bool enough_points(size_t n, run_context& context)
{
    if (n >= 3) return true;
    context.error("Not enough points to generate variogram.  Only " + int_to_text(int64_t(n)) +
                                        " point(s) after declustering.");
    return false;
}

bool pairs_3d(const geostat_3d_options& o, run_context& context)
{
    const auto& extract = variogram_hooks().extract_xyzg_points;
    xyzg_source source{o.datasheet_source != 0,
                       o.datasheet_source ? o.x_column : o.ascii_x_column,
                       o.datasheet_source ? o.y_column : o.ascii_y_column,
                       o.datasheet_source ? o.z_column : o.ascii_z_column,
                       o.datasheet_source ? o.g_column : o.ascii_g_column,
                       o.ascii_file,
                       o.ascii_delimiter,
                       o.sampling_interval};
    std::vector<xyzg_point> points;
    // An extraction hook that was never set is reported in the same way as one that fails.
    if (!extract || !extract(source, points)) {
        context.error("Error: Unable to extract XYZ points.");
        return false;
    }
    if (!enough_points(points.size(), context)) return false;
    for (xyzg_point& p : points) p.g = log_value(o.convert_to_log10, p.g);
    context.status("Creating pair file ...");
    record_file_writer<pair_3d> out(o.variopair_file_name);
    // Stops before any pair is worked out if the file could not be opened.
    if (told(context, out.error())) return false;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Starting at i + 1 takes each pair once and no point with itself: 4 points give 6 pairs.
        for (size_t j = i + 1; j < n; ++j) {
            const pair_3d p = pair_3d_of(points[i], points[j]);
            if (p.length <= o.max_distance) out.add(p);
        }
        context.progress(double(i + 1) / double(n));
    }
    // Closing is checked too, as an error in writing the last pairs may only show up there.
    return !told(context, out.close());
}

} // namespace

// Leaves its result in the shared control_points, which pairs_2d goes on to change and copy.
bool extract_points_2d(const geostat_2d_options& o, point_extents& extents, run_context& context)
{
    const io_error e = o.datasheet_source
                           ? extract_datasheet_points(o.x_column, o.y_column, o.z_column, control_points, extents, context)
                           : extract_ascii_points(o.ascii_file, o.ascii_x_column, o.ascii_y_column, o.ascii_z_column,
                                                  o.ascii_delimiter, control_points, extents, context);
    if (e) {
        context.error("Error: Unable to extract XYZ points.");
        return false;
    }
    return enough_points(control_points.size(), context);
}

namespace {

// The pairs of one row of the plain double loop (point i with every
// later point within the maximum distance, in index order) and, with
// classes, the distance classes of each pair in pair order and how many
// each pair has.
struct pair_row_2d {
    std::vector<pair_2d> pairs;
    std::vector<uint32_t> classes;
    std::vector<uint8_t> class_counts;
    // Stays false when the class lists are missing or incomplete; take_row_2d then ignores them.
    bool classes_listed = false;
};

// The classes to add the pairs to: the lag classes and, where usable, their
// table.
struct pair_classes_2d {
    // Null when only the pair file is wanted. Neither pointer owns what it points to, so both
    // objects must outlive the pair loops.
    lag_classes* lags = nullptr;
    // May be null while lags is set; the classes of each pair are then searched for with
    // pair_2d_classes.
    const pair_2d_class_table* table = nullptr;
};

// Reads the points, cells and classes and writes only to row and candidates, so threads can run it
// side by side as long as each has its own buffers.
void row_pairs_2d(const std::vector<xyz_point>& points, const point_pair_cells& cells, double max_distance,
                  const pair_classes_2d& lags, size_t i, std::vector<uint32_t>& candidates, pair_row_2d& row)
{
    cells.later_candidates(i, candidates);
    row.pairs.clear();
    row.classes.clear();
    row.class_counts.clear();
    row.classes_listed = false;
    pair_2d p;
    // The candidates are only a first choice, so each distance is still tested against the
    // maximum.
    for (const uint32_t j : candidates)
        if (pair_2d_within(points[i], points[j], max_distance, p)) row.pairs.push_back(p);
    if (!lags.lags) return;
    for (const pair_2d& q : row.pairs) {
        const size_t before = row.classes.size();
        if (lags.table) lags.table->classes_of(q, row.classes);
        else pair_2d_classes(*lags.lags, q, row.classes);
        // A pair lies in more than 255 classes only with tolerances of
        // hundreds of increments: those rows are added pair by pair.
        if (row.classes.size() - before > 255) return;
        row.class_counts.push_back(uint8_t(row.classes.size() - before));
    }
    // Set last, so a row given up halfway keeps the flag false and its partial lists go unused.
    row.classes_listed = true;
}

// Writes the row's pairs and adds them to the classes, in the order of the
// pair file, as the lag step reading it would add them.
void take_row_2d(record_file_writer<pair_2d>& out, const pair_classes_2d& lags, const pair_row_2d& row)
{
    // Must run on one thread at a time and row by row: it changes the file and the class sums, and
    // sums of floating-point numbers depend on the order of adding.
    out.add(row.pairs);
    lag_classes* const classes = lags.lags;
    if (!classes) return;
    if (!row.classes_listed) {
        for (const pair_2d& p : row.pairs) add_pair_2d(*classes, p);
        return;
    }
    // k walks once through the flat list of classes while class_counts tells how many of them
    // belong to each pair. Counts of 2, 0 and 1 give entries 0 and 1 to the first pair and entry 2
    // to the third.
    const uint32_t* k = row.classes.data();
    for (size_t q = 0; q < row.pairs.size(); ++q)
        for (uint8_t m = row.class_counts[q]; m > 0; --m, ++k) {
            distance_class& d = classes->distances[*k];
            ++d.count;
            d.sum += row.pairs[q].semivariance;
        }
}

// Below about this many candidate pairs the rows are worked out on the
// calling thread: starting threads would cost more than the pairs.
constexpr double fewest_threaded_pairs = 50000;

// The rows one after the other on the calling thread.
void plain_pairs_2d(const std::vector<xyz_point>& points, const point_pair_cells& cells, double max_distance,
                    const pair_classes_2d& classes, record_file_writer<pair_2d>& out, run_context& context)
{
    // Row and candidates live outside the loop so that their memory is used again for each point.
    pair_row_2d row;
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < points.size(); ++i) {
        row_pairs_2d(points, cells, max_distance, classes, i, candidates, row);
        take_row_2d(out, classes, row);
        context.progress(double(i + 1) / double(points.size()));
    }
}

// The rows on threads: workers take the rows in turn and fill a ring of
// slots, while the calling thread writes and adds each row in order as
// soon as it is done, so that the file is written while later rows are
// worked out.
void threaded_pairs_2d(const std::vector<xyz_point>& points, const point_pair_cells& cells, double max_distance,
                       const pair_classes_2d& classes, int32_t workers, record_file_writer<pair_2d>& out,
                       run_context& context)
{
#ifdef _OPENMP
    const int64_t n = int64_t(points.size());
    // Row r uses slot r % ring, so the finished rows held in memory stay limited however many
    // points there are. With 4 workers there are 64 slots, and row 70 shares slot 6 with row 6.
    const int64_t ring = int64_t(workers) * 16;
    std::vector<pair_row_2d> rows(static_cast<size_t>(ring));
    const std::unique_ptr<std::atomic<int64_t>[]> done(new std::atomic<int64_t>[size_t(ring)]);
    // -1 is no row number, so the writer cannot take an unused slot for a finished row 0.
    for (int64_t s = 0; s < ring; ++s) done[size_t(s)].store(-1);
    std::atomic<int64_t> next{0}, taken{0};
#pragma omp parallel num_threads(workers + 1)
    {
        // The runtime may grant fewer threads than asked for. With a single one there would be no
        // worker to fill the slots and the writer would wait for ever, so it does all the rows
        // itself.
        if (omp_get_num_threads() < 2) {
            plain_pairs_2d(points, cells, max_distance, classes, out, context);
        } else if (omp_get_thread_num() == 0) {
            for (int64_t r = 0; r < n; ++r) {
                std::atomic<int64_t>& slot = done[size_t(r % ring)];
                // Waits until the slot holds exactly row r. The acquire pairs with the worker's
                // release store, so the whole row is visible before it is read.
                for (int64_t v = slot.load(std::memory_order_acquire); v != r; v = slot.load(std::memory_order_acquire))
                    slot.wait(v, std::memory_order_acquire);
                take_row_2d(out, classes, rows[size_t(r % ring)]);
                // Only now may the slot be filled again, so this must follow take_row_2d. Several
                // workers can be waiting for different slots, hence notify_all.
                taken.store(r + 1, std::memory_order_release);
                taken.notify_all();
                context.progress(double(r + 1) / double(n));
            }
        } else {
            std::vector<uint32_t> candidates;
            // Rows are handed out in rising order, so the row the writer waits for is already with
            // a worker or is the next to be handed out. The slots therefore cannot all fill up
            // with later rows while an earlier one is held back.
            for (int64_t r = next.fetch_add(1); r < n; r = next.fetch_add(1)) {
                // The slot is free once the row that held it is written.
                for (int64_t t = taken.load(std::memory_order_acquire); t + ring <= r;
                     t = taken.load(std::memory_order_acquire))
                    taken.wait(t, std::memory_order_acquire);
                row_pairs_2d(points, cells, max_distance, classes, size_t(r), candidates, rows[size_t(r % ring)]);
                // Publishes the row, so it has to come after the row is complete. Only the writer
                // waits on this value, so one wake-up is enough.
                done[size_t(r % ring)].store(r, std::memory_order_release);
                done[size_t(r % ring)].notify_one();
            }
        }
    }
#else
    (void)workers;
    plain_pairs_2d(points, cells, max_distance, classes, out, context);
#endif
}

template <class Options>
lag_limits limits_of(const Options& o)
{
    lag_limits limits;
    // A compile-time test, so the inclination fields are asked for only with the 3D options. For
    // 2D they keep their defaults and no inclination classes are made from them.
    if constexpr (std::is_same_v<Options, geostat_3d_options>) {
        limits.inclination_increment = o.inclination_increment;
        limits.inclination_tolerance = o.inclination_tolerance;
    }
    limits.azimuth_increment = o.azimuth_increment;
    limits.azimuth_tolerance = o.azimuth_tolerance;
    limits.distance_increment = o.distance_increment;
    limits.distance_tolerance = o.distance_tolerance;
    limits.max_distance = o.max_distance;
    return limits;
}

// Writes the pair file. With classes, every pair is also added to them as
// it is written, in the file's order, so that the lag step need not read
// the file back.
bool pairs_2d(const geostat_2d_options& o, lag_classes* classes, run_context& context)
{
    point_extents extents;
    if (!extract_points_2d(o, extents, context)) return false;
    // Perimeter points come before densifying, so the triangles also reach out to the added edge.
    if (o.add_perimeter_points) add_perimeter_points(control_points, o.perimeter_points);
    if (o.densify) {
        // Each pass triangulates the result of the one before, including its new centres.
        for (int pass = 0; pass < o.densify_passes; ++pass) densify_once(control_points, last_grid_dimensions().xspacing);
        if (o.densify_save_points) {
            std::string text;
            for (const xyz_point& p : control_points)
                text += fixed_6(p.x) + "\t" + fixed_6(p.y) + "\t" + fixed_6(p.z) + "\n";
            if (told(context, write_text_file(o.densify_file_name, text))) return false;
        }
    }
    // The logarithm is applied to a copy, so control_points and the saved points keep the original
    // values.
    std::vector<xyz_point> points = control_points;
    for (xyz_point& p : points) p.z = log_value(o.convert_to_log10, p.z);
    context.status("Creating pair file ...");
    record_file_writer<pair_2d> out(o.variopair_file_name);
    if (told(context, out.error())) return false;
    const size_t n = points.size();
    const point_pair_cells cells(points, o.max_distance);
    const int32_t threads = std::max<int32_t>(node_thread_count(), 1);
    std::unique_ptr<pair_2d_class_table> table;
    if (classes) table = std::make_unique<pair_2d_class_table>(*classes);
    // A table that was not built is passed on as null, and the classes are then found by
    // searching.
    const pair_classes_2d lags{classes, table && table->usable() ? table.get() : nullptr};
    // Counts all pairs, not only the near ones, and does so in floating point to avoid integer
    // overflow. 316 points make 49770 pairs and stay on one thread, while 317 make 50086 and use
    // the workers.
    if (threads > 1 && double(n) * double(n - 1) / 2 > fewest_threaded_pairs)
        threaded_pairs_2d(points, cells, o.max_distance, lags, threads, out, context);
    else
        plain_pairs_2d(points, cells, o.max_distance, lags, out, context);
    return !told(context, out.close());
}

// Makes the lag file either from the pair file or, when added is given, from classes that already
// hold all the pairs. Both ways meet at finish_lag_classes, so the minimum count and the means
// follow the same rules.
template <class Pair, class Options>
bool lags(run_context& context, bool three_d, const Options& o, lag_classes* added = nullptr)
{
    context.status("Computing semivariances ...");
    const lag_limits limits = limits_of(o);
    lag_classes classes;
    // Moves the classes out of the caller's object, which must not be used for them afterwards.
    if (added) classes = std::move(*added);
    else if (told(context, build_lag_classes(three_d, limits, classes))) return false;
    const io_error read = added ? io_error{} : read_records_file<Pair>(
        o.variopair_file_name,
        [&classes](const Pair& p) {
            if constexpr (std::is_same_v<Pair, pair_3d>) add_pair_3d(classes, p);
            else add_pair_2d(classes, p);
        },
        [&context](double f) { context.progress(f); });
    if (told(context, read)) return false;
    finish_lag_classes(classes, o.minimum_pairs_per_lag);
    // Classes filled while the pair file was written go to a lag file
    // written in place, as that pair file was: the old lag file no longer
    // matches the new pairs, so a replacement that keeps it on failure
    // (and waits for the disk) would keep nothing of use.
    const std::string text = lag_file_text(classes);
    if (told(context, added ? write_text_file_in_place(o.variolag_file_name, text) : write_text_file(o.variolag_file_name, text)))
        return false;
    return true;
}

// Reads the lag file back from disk, so the table can also be made from a lag file of an earlier
// run.
bool range_table(const geostat_3d_options& o, run_context& context)
{
    lag_classes classes;
    if (told(context, load_lag_file(o.variolag_file_name, true, classes, context))) return false;
    return !told(context, write_text_file(o.range_table_name, range_table_text(classes, o.max_distance)));
}

} // namespace

bool geostat_3d(const geostat_3d_options& o, run_context& context)
{
    // A step that is switched off counts as done, and the first failure keeps the later ones from
    // running. With pairs off and lags on, the lag step reads whatever pair file already has the
    // given name.
    bool ok = (!o.compute_variopairs || pairs_3d(o, context)) &&
              (!o.compute_variolags || lags<pair_3d>(context, true, o)) &&
              (!o.plots.plot_variograms || plot_variograms_3d(o, context)) &&
              (!o.create_range_table || range_table(o, context));
    return ok;
}

bool geostat_2d(const geostat_2d_options& options, run_context& context)
{
    geostat_2d_options o = options;
    // With both steps the classes are filled while the pair file is
    // written; classes that cannot be built leave the lag step to report
    // it as before.
    lag_classes classes;
    // build_lag_classes returns an error that tests true on failure, so added is true only when
    // both steps are on and the classes were built.
    const bool added = o.compute_variopairs && o.compute_variolags && !build_lag_classes(false, limits_of(o), classes);
    // The pair step must succeed before the lag step takes over the same classes: after a failure
    // they may hold only part of the pairs, and && then keeps them from being written.
    bool ok = (!o.compute_variopairs || pairs_2d(o, added ? &classes : nullptr, context)) &&
              (!o.compute_variolags || lags<pair_2d>(context, false, o, added ? &classes : nullptr)) &&
              (!o.compute_variomodel || build_variogram_model(o, context)) &&
              (!o.plots.plot_variograms || plot_variograms_2d(o, context)) &&
              (!o.plot_variosurface || write_variogram_scene(o, context)) &&
              (!o.krig_grid_model || grid_variogram_data(o, context));
    return ok;
}
