/*
 * Turns borehole locations or datasheet cells into a project's grid extents, spacings and node
 * counts, checks such values for display and sketches the resulting box. Both scans take the same
 * path: extents first, then spacings from an average nearest distance or from fixed node counts,
 * then widen_flat_axes, fill_missing_spacing and finally apply_margins_and_clean. The order
 * matters, because each step works on the extents and spacings the one before it left. The average
 * comes from a k-d tree over the distinct places of the points. A scan works on a copy of the
 * starting values and hands it back in its result.
 */
#include "core/project_dimensions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/status.h"

// Null when no hook is installed, so callers test the pointer before using it.
project_dimension_values* current_project_dimensions()
{
    const auto& hooks = core_hooks().project_dimensions;
    return hooks.current ? hooks.current() : nullptr;
}

// Does nothing when no save hook is installed.
void save_current_project_dimensions()
{
    const auto& save = core_hooks().project_database.save_project_dimensions;
    if (save) save();
}

namespace {

// Converting a double outside the range of int32_t is undefined in C++, so the bounds are tested
// before the cast: NaN gives 0 and 1e12 gives 2147483647. The cast cuts off a fraction, which is
// why the callers round first.
int32_t clamp_to_int32(double value)
{
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A product that does not fit becomes the limit of its sign instead of wrapping around, so an
// enormous grid still shows an enormous count.
int64_t saturating_product(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

// Intervals of the vertical resolution V: 10 when V is not positive, one
// interval for a single node, V - 1 otherwise.
int vertical_intervals(int v)
{
    if (v <= 0) return 10;
    return v == 1 ? 1 : v - 1;
}

// A fixed node count from its text: 10 when not a number or not positive.
int fixed_node_count(const std::string& text)
{
    const int n = str_to_int_def(text, 10);
    return n > 0 ? n : 10;
}

// The horizontal resolution factor; an unreadable one means the spacing
// is the average distance itself.
double horizontal_factor(const std::string& text)
{
    // With undefined_value as the default, unreadable text can be told from a typed number. A
    // typed 0 passes through and makes the spacing 0, which fill_missing_spacing then replaces.
    const double h = str_to_real_def(text, undefined_value);
    return h == undefined_value ? 1.0 : h;
}

double margin_percent(const std::string& text)
{
    const double m = str_to_real_def(text, undefined_value);
    return m == undefined_value ? 0.0 : m;
}

// Rounds by way of text: format_real writes the value and str_to_real_def reads it back, so the
// two have to agree on the locale's separators. If the text cannot be read back, the value stays
// as it was.
double round_to_decimals(double value, int decimals)
{
    return str_to_real_def(format_real(decimals, value), value);
}

// An axis left without a positive spacing (a flat axis widened after its
// spacing was taken, or an average distance of 0) is divided into the
// given number of intervals, so no count divides by zero.
void fill_missing_spacing(double min, double max, double& spacing, int32_t& nodes, int intervals)
{
    // A usable spacing keeps its node count too. Otherwise an axis from 0 to 50 with 10 intervals
    // gets a spacing of 5 and 11 nodes.
    if (spacing > 1e-7) return;
    spacing = std::fabs(max - min) / std::max(intervals, 1);
    nodes = node_count(min, max, spacing);
}

} // namespace

// The intervals, rounded to a whole number, plus one: 0 to 100 at 25 has 4 intervals and 5 nodes.
// At 30 the quotient 3.33 becomes 3, so there are 4 nodes and the last stands at 90, not at the
// maximum. A spacing that is zero, negative or NaN gives 1.
int32_t node_count(double min, double max, double spacing)
{
    if (!(spacing > 0)) return 1;
    const double n = std::nearbyint((max - min) / spacing);
    return clamp_to_int32(n + 1.0);
}

// Checks and statistics

display_value show_dimension_error(const std::string& detail)
{
    // The leading true marks the text as an error; the show functions below set false for a value
    // that may be shown.
    return {true, "Error (# " + detail + ")"};
}

display_value show_count_in_range(int64_t value, int64_t low, int64_t high)
{
    // The lower bound is itself refused: an axis with a single node and low 1 reads "Error (# <=
    // 1)".
    if (value <= low) return show_dimension_error("<= " + int_to_text(low));
    if (value >= high) return show_dimension_error("> " + int_to_text(high));
    return {false, int_to_text_grouped(value)};
}

display_value show_positive_measure(double value)
{
    if (is_negligible(value)) return show_dimension_error("<= 0");
    return {false, format_real(6, value)};
}

// Refreshes the three node counts in d and builds the display texts from them. The checks run in
// order and return at the first failure, so status names one problem only, and on such a return
// the counts in d are untouched and valid has not been set to true.
dimension_statistics compute_dimension_statistics(project_dimension_values& d)
{
    dimension_statistics s;
    struct check {
        double value;
        const char* text;
    };
    const check undefined_checks[] = {
        {d.Xmin, "X-MINIMUM IS UNDEFINED"}, {d.Xmax, "X-MAXIMUM IS UNDEFINED"},
        {d.Xspacing, "X-SPACING IS UNDEFINED"}, {d.Ymin, "Y-MINIMUM IS UNDEFINED"},
        {d.Ymax, "Y-MAXIMUM IS UNDEFINED"}, {d.Yspacing, "Y-SPACING IS UNDEFINED"},
        {d.Zmin, "Z-MINIMUM IS UNDEFINED"}, {d.Zmax, "Z-MAXIMUM IS UNDEFINED"},
        {d.Zspacing, "Z-SPACING IS UNDEFINED"},
    };
    for (const auto& c : undefined_checks) {
        if (c.value == undefined_value) {
            s.status = c.text;
            return s;
        }
    }
    // Written as a negated comparison so that a NaN spacing is stopped here as well.
    if (!(d.Xspacing > 0)) {
        s.status = "X-SPACING <= 0";
        return s;
    }
    if (!(d.Yspacing > 0)) {
        s.status = "Y-SPACING <= 0";
        return s;
    }
    if (!(d.Zspacing > 0)) {
        s.status = "Z-SPACING <= 0";
        return s;
    }
    d.Xnodes = node_count(d.Xmin, d.Xmax, d.Xspacing);
    d.Ynodes = node_count(d.Ymin, d.Ymax, d.Yspacing);
    d.Znodes = node_count(d.Zmin, d.Zmax, d.Zspacing);

    // The products are taken in 64 bits and saturate, because each count can reach the int32_t
    // limit: 3,000,000 nodes on each axis would make 2.7e19, beyond the 9.2e18 that int64_t holds.
    const int64_t grid_nodes = saturating_product(d.Xnodes, d.Ynodes);
    const int64_t solid_nodes = saturating_product(grid_nodes, d.Znodes);
    const double cell_area = d.Xspacing * d.Yspacing;
    const double voxel_volume = cell_area * d.Zspacing;

    s.Xnodes = show_count_in_range(d.Xnodes, 1, 10000);
    s.Ynodes = show_count_in_range(d.Ynodes, 1, 10000);
    s.Znodes = show_count_in_range(d.Znodes, 1, 10000);
    s.Xrange = show_positive_measure(d.Xmax - d.Xmin);
    s.Yrange = show_positive_measure(d.Ymax - d.Ymin);
    s.Zrange = show_positive_measure(d.Zmax - d.Zmin);
    s.GridNodes = show_count_in_range(grid_nodes, 2, 1000000);
    s.CellArea = show_positive_measure(cell_area);
    // Each node stands for a whole cell: 11 by 11 nodes at a spacing of 10 give 121 cells of 100,
    // an area of 12100. The solid volume counts voxels in the same way.
    s.GridArea = show_positive_measure(static_cast<double>(grid_nodes) * cell_area);
    s.SolidNodes = show_count_in_range(solid_nodes, 2, 1000000000);
    s.VoxelVolume = show_positive_measure(voxel_volume);
    s.SolidVolume = show_positive_measure(static_cast<double>(solid_nodes) * voxel_volume);
    s.ProjectSize2D = show_positive_measure(distance_2d(d.Xmin, d.Ymin, d.Xmax, d.Ymax));
    s.ProjectSize3D = show_positive_measure(distance_3d({d.Xmin, d.Ymin, d.Zmin}, {d.Xmax, d.Ymax, d.Zmax}));
    s.Xmidpoint = format_real(6, (d.Xmin + d.Xmax) / 2);
    s.Ymidpoint = format_real(6, (d.Ymin + d.Ymax) / 2);
    s.Zmidpoint = format_real(6, (d.Zmin + d.Zmax) / 2);
    s.valid = true;
    return s;
}

// Average minimum distance

namespace {

// Points with equal coordinates stand at one place. Every distance from a
// place equals the distance from each of its points, so the nearest later
// point of j is found among the last points of the places: a place holds
// a point after j exactly when its last point comes after j. A thousand
// boreholes at one collar then cost one point of the search, not a
// thousand.
struct point_places {
    std::vector<uint32_t> last_points;   // the last point of each place
    std::vector<bool> later_twin;        // per point: a later point shares its place
};

// Sorting brings the points of one place next to each other, the latest at the end. With points 0,
// 3 and 7 at one place, 0 and 3 are marked in later_twin and 7 goes into last_points. Only exactly
// equal coordinates make a place; points that are merely close stay separate.
point_places gather_places(const std::vector<xy_point>& points)
{
    point_places g;
    const std::size_t n = points.size();
    g.later_twin.assign(n, false);
    struct entry {
        double x, y;
        uint32_t index;
    };
    // A point with a coordinate that is not finite is a place of its own:
    // its distances are not 0 even to a point with the same coordinates.
    std::vector<entry> finite;
    finite.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y))
            finite.push_back({points[i].x, points[i].y, static_cast<uint32_t>(i)});
        else
            g.last_points.push_back(static_cast<uint32_t>(i));
    }
    // A NaN would break the strict ordering that std::sort requires, which is another reason to
    // keep such points out of this list. The index decides between equal coordinates, so the end
    // of each run is its latest point.
    std::sort(finite.begin(), finite.end(), [](const entry& a, const entry& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.index < b.index;
    });
    for (std::size_t s = 0; s < finite.size(); ++s) {
        const bool same_as_next =
            s + 1 < finite.size() && finite[s + 1].x == finite[s].x && finite[s + 1].y == finite[s].y;
        if (same_as_next) g.later_twin[finite[s].index] = true;
        else g.last_points.push_back(finite[s].index);
    }
    return g;
}

// A k-d tree over the last points of the places whose nodes also hold the
// largest point index below them, so that a search for the nearest point
// after j skips every subtree of earlier points.
class later_point_tree {
public:
    // The members are moved in, but the points are held by reference, so they have to outlive the
    // tree and stay unchanged while it is in use.
    later_point_tree(const std::vector<xy_point>& points, std::vector<uint32_t> members)
        : points_(points), order_(std::move(members))
    {
        nodes_.reserve(2 * order_.size() / leaf_size + 2);
        if (!order_.empty()) build(0, order_.size(), 0);
    }

    // The smallest distance from point j to a later point (1e27 when
    // none); with coincident_rule::ignore, distances of 1e-7 or less are
    // passed over.
    double nearest_later(std::size_t j, coincident_rule rule) const
    {
        double best = 1e27;
        if (!nodes_.empty()) visit(0, j, rule, best);
        return best;
    }

private:
    static constexpr std::size_t leaf_size = 8;
    struct node {
        double minx, maxx, miny, maxy;
        std::size_t max_index;
        std::size_t begin, end;
        // Both stay -1 in a leaf; visit tests left alone, since build sets the two together.
        int left = -1, right = -1;
        bool tiny = false;  // no wider nor higher than 3e-7
    };

    // Appends the node for the members from begin up to but not including end, then builds its two
    // halves, and returns the node's position in nodes_. A node is appended before its children,
    // so the root has position 0, where nearest_later starts.
    int build(std::size_t begin, std::size_t end, int depth)
    {
        node n{};
        n.minx = n.miny = std::numeric_limits<double>::infinity();
        n.maxx = n.maxy = -std::numeric_limits<double>::infinity();
        n.max_index = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const xy_point& p = points_[order_[i]];
            n.minx = std::min(n.minx, p.x);
            n.maxx = std::max(n.maxx, p.x);
            n.miny = std::min(n.miny, p.y);
            n.maxy = std::max(n.maxy, p.y);
            n.max_index = std::max<std::size_t>(n.max_index, order_[i]);
        }
        n.begin = begin;
        n.end = end;
        n.tiny = n.maxx - n.minx <= 3e-7 && n.maxy - n.miny <= 3e-7;
        const int id = static_cast<int>(nodes_.size());
        nodes_.push_back(n);
        // Each split halves the count, so even four billion members come down to leaf size after
        // about 29 levels; the depth limit is only a backstop.
        if (end - begin <= leaf_size || depth > 64) return id;
        const bool split_x = (n.maxx - n.minx) >= (n.maxy - n.miny);
        const std::size_t mid = begin + (end - begin) / 2;
        // Partitioning around the median is enough, since leaves are scanned whole and need no
        // order. Members equal to the median may fall on either side, which does no harm because
        // each half measures its own box. Splitting the longer side keeps the boxes compact, and
        // compact boxes are skipped more often.
        std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(begin),
                         order_.begin() + static_cast<std::ptrdiff_t>(mid),
                         order_.begin() + static_cast<std::ptrdiff_t>(end), [&](uint32_t a, uint32_t b) {
                             return split_x ? points_[a].x < points_[b].x : points_[a].y < points_[b].y;
                         });
        const int left = build(begin, mid, depth + 1);
        const int right = build(mid, end, depth + 1);
        // The children are stored through the position, because n is only a copy and the recursive
        // calls may have reallocated nodes_, which would leave a reference taken earlier dangling.
        nodes_[static_cast<std::size_t>(id)].left = left;
        nodes_[static_cast<std::size_t>(id)].right = right;
        return id;
    }

    // No point of the box is nearer than this: the coordinate differences
    // to the box are never larger than those to a point inside it, and
    // the rounding of distance_2d keeps that order.
    double box_distance(const node& n, const xy_point& p) const
    {
        // Clamping finds the nearest spot of the box: for a box from 0 to 10 and p.x at 14, cx is
        // 10. A point inside the box is its own nearest spot and gives distance 0.
        const double cx = std::clamp(p.x, n.minx, n.maxx);
        const double cy = std::clamp(p.y, n.miny, n.maxy);
        return distance_2d(p.x, p.y, cx, cy);
    }

    // No point of the box is farther than this, by the same argument.
    double far_corner_distance(const node& n, const xy_point& p) const
    {
        const double fx = std::fabs(n.minx - p.x) > std::fabs(n.maxx - p.x) ? n.minx : n.maxx;
        const double fy = std::fabs(n.miny - p.y) > std::fabs(n.maxy - p.y) ? n.miny : n.maxy;
        return distance_2d(p.x, p.y, fx, fy);
    }

    // Lowers best to the smallest permitted distance from point j to a later member under this
    // node. The same best is carried through all branches, so a find in one of them prunes the
    // others.
    void visit(int id, std::size_t j, coincident_rule rule, double& best) const
    {
        // Nothing is nearer than a distance of 0.
        if (best == 0) return;
        const node& n = nodes_[static_cast<std::size_t>(id)];
        if (n.max_index <= j) return;
        const xy_point& p = points_[j];
        // A box that lies wholly within the coincidence distance holds
        // only points that the ignore rule passes over. Only a box narrower
        // than twice that distance can; the others skip the test.
        if (rule == coincident_rule::ignore && n.tiny && far_corner_distance(n, p) <= 1e-7) return;
        if (n.left < 0) {
            for (std::size_t i = n.begin; i < n.end; ++i) {
                const std::size_t k = order_[i];
                // A leaf can mix earlier and later members. The test also keeps point j from
                // meeting itself at distance 0.
                if (k <= j) continue;
                const double d = distance_2d(p.x, p.y, points_[k].x, points_[k].y);
                if (rule == coincident_rule::ignore) {
                    if (d < best && std::fabs(d) > 1e-7) best = d;
                } else if (d < best) {
                    best = d;
                }
            }
            return;
        }
        const node& a = nodes_[static_cast<std::size_t>(n.left)];
        const node& b = nodes_[static_cast<std::size_t>(n.right)];
        const double da = box_distance(a, p);
        const double db = box_distance(b, p);
        // The nearer child is searched first, because the second test then sees the best it found.
        // With da 2, db 9 and a best of 5 after the left child, the right child is skipped.
        if (da <= db) {
            if (da <= best) visit(n.left, j, rule, best);
            if (db <= best) visit(n.right, j, rule, best);
        } else {
            if (db <= best) visit(n.right, j, rule, best);
            if (da <= best) visit(n.left, j, rule, best);
        }
    }

    const std::vector<xy_point>& points_;
    std::vector<uint32_t> order_;
    std::vector<node> nodes_;
};

} // namespace

// Each point is measured only to the nearest point after it, so no pair is counted from both ends
// and the last point adds nothing. Points at x = 0, 10 and 13 on one line give 10 and 3, a sum of
// 13 with 2 counted. The result therefore depends on the order of the points: 10, 0, 13 would give
// 3 and 13.
average_distance_result average_minimum_distance(const std::vector<xy_point>& points, coincident_rule rule,
                                                 const std::function<double(std::size_t)>& progress_fraction)
{
    average_distance_result r;
    point_places places = gather_places(points);
    // Only last_points is moved away; later_twin is still read in the loop.
    const later_point_tree tree(points, std::move(places.last_points));
    const std::size_t n = points.size();
    for (std::size_t j = 0; j < n; ++j) {
        // A later point at the same place is at distance 0: the nearest
        // when coincident points count, passed over when they are ignored.
        const double best = rule == coincident_rule::count_as_zero && places.later_twin[j]
                                ? 0.0
                                : tree.nearest_later(j, rule);
        // A best still at 1e27 means that no later point qualified, and such a point must not
        // enter the sum.
        const bool counts = rule == coincident_rule::ignore ? best < 1e27 : best <= 1e26;
        if (counts) {
            r.counted += 1;
            r.sum += best;
        }
        // status_progress puts the monitor back to running, so an abort
        // is looked for first.
        if (abort_requested || status_aborted()) {
            // The request is cleared once it is taken, so that it does not stop the next
            // computation too. The sum and count reached so far stay in the result.
            abort_requested = false;
            r.aborted = true;
            break;
        }
        // Reports at points 0, 256, 512 and so on and at the last one, which keeps the cost of
        // reporting small beside the search.
        if (j % 256 == 0 || j + 1 == n)
            status_progress(progress_fraction ? progress_fraction(j)
                                              : static_cast<double>(j) / static_cast<double>(n));
    }
    return r;
}

// Scans

void widen_flat_axes(project_dimension_values& d)
{
    // Gives a flat axis the extent of another axis, centred on its old position: with X from 0 to
    // 100 and Y flat at 40, Y becomes -10 to 90. All three extents are measured before anything
    // changes, so a flat axis copies a scanned extent and not one that was itself just widened.
    const double ex = std::fabs(d.Xmax - d.Xmin);
    const double ey = std::fabs(d.Ymax - d.Ymin);
    const double ez = std::fabs(d.Zmax - d.Zmin);
    auto widen = [](double& min, double& max, double amount) {
        min -= amount;
        max += amount;
    };
    const bool x_usable = ex > 1e-6, y_usable = ey > 1e-6, z_usable = ez > 1e-6;
    if (ex < 1e-6) {
        if (y_usable) widen(d.Xmin, d.Xmax, ey / 2);
        else if (z_usable) widen(d.Xmin, d.Xmax, ez / 2);
    }
    if (ey < 1e-6) {
        if (x_usable) widen(d.Ymin, d.Ymax, ex / 2);
        else if (z_usable) widen(d.Ymin, d.Ymax, ez / 2);
    }
    if (ez < 1e-6) {
        if (x_usable) widen(d.Zmin, d.Zmax, ex / 2);
        else if (y_usable) widen(d.Zmin, d.Zmax, ey / 2);
    }
    // With all three axes flat there is no extent to borrow, so each grows by 1 to both sides: a
    // single borehole at 500 gets 499 to 501.
    if (std::fabs(d.Xmax - d.Xmin) < 1e-6 && std::fabs(d.Ymax - d.Ymin) < 1e-5 && std::fabs(d.Zmax - d.Zmin) < 1e-6) {
        widen(d.Xmin, d.Xmax, 1);
        widen(d.Ymin, d.Ymax, 1);
        widen(d.Zmin, d.Zmax, 1);
    }
}

// Adds the margins, rounds the extents, chooses new spacings and fits the extents to them. With
// clean_numbers off nothing is done at all, and the margins are left out too.
void apply_margins_and_clean(project_dimension_values& d, const dimension_scan_options& options)
{
    if (!options.clean_numbers) return;
    // Both margins are percentages of one diagonal, measured before any extent moves, so the
    // horizontal margin does not enlarge the vertical one. Extents of 200 by 200 by 100 have a
    // diagonal of 300, and a margin of 10 percent adds 30 to each side.
    const double diagonal = distance_3d({d.Xmin, d.Ymin, d.Zmin}, {d.Xmax, d.Ymax, d.Zmax});
    const double h = margin_percent(options.horizontal_margin) * 0.01 * diagonal;
    d.Xmin -= h;
    d.Ymin -= h;
    d.Xmax += h;
    d.Ymax += h;
    const double v = diagonal * (margin_percent(options.vertical_margin) * 0.01);
    d.Zmin -= v;
    d.Zmax += v;

    auto round_axis = [](double& min, double& max, double& spacing) {
        // The decimals are taken from the range before either end is rounded, so both ends are
        // rounded alike. The spacing, a fraction of the range, keeps one decimal more.
        const int k = decimals_for_range(max, min);
        min = round_to_decimals(min, k);
        max = round_to_decimals(max, k);
        spacing = round_to_decimals(spacing, k + 1);
    };
    round_axis(d.Xmin, d.Xmax, d.Xspacing);
    round_axis(d.Ymin, d.Ymax, d.Yspacing);
    round_axis(d.Zmin, d.Zmax, d.Zspacing);

    double fine = 0, coarse = 0;
    choose_axis_intervals(d.Xnodes, fine, coarse, d.Xmin, d.Xmax);
    d.Xspacing = fine;
    // Cells become square in plan: Y takes the spacing chosen for X, whatever its own was.
    d.Yspacing = d.Xspacing;
    // The rounded Z spacing serves only for this test. One that has become negligible is set to 0;
    // any other is replaced by the interval chosen for the Z range.
    if (std::fabs(d.Zspacing) <= 1e-7) {
        d.Zspacing = 0;
    } else {
        choose_axis_intervals(d.Znodes, fine, coarse, d.Zmin, d.Zmax);
        d.Zspacing = fine;
    }
    // These calls have to follow the choice of spacings, which they take as their intervals.
    round_range_to_interval(d.Xmin, d.Xmax, d.Xspacing);
    round_range_to_interval(d.Ymin, d.Ymax, d.Yspacing);
    round_range_to_interval(d.Zmin, d.Zmax, d.Zspacing);
}

// The extents come ready made in min and max; the rows supply only the positions for the average
// distance, and rows that are not enabled are left out unless all is set. The result begins as a
// copy of start, so what is not computed here keeps its former value.
dimension_scan_result scan_borehole_rows(const project_dimension_values& start, bool all,
                                         const std::vector<borehole_location>& rows, const xyz_point& min,
                                         const xyz_point& max, const dimension_scan_options& options)
{
    dimension_scan_result result;
    project_dimension_values& d = result.dims;
    d = start;
    d.Xmin = min.x;
    d.Ymin = min.y;
    d.Zmin = min.z;
    d.Xmax = max.x;
    d.Ymax = max.y;
    d.Zmax = max.z;
    const double h = horizontal_factor(options.horizontal_resolution);
    const int v = str_to_int_def(options.vertical_resolution, 0);

    // The average path leaves these at 10 for fill_missing_spacing, which needs a number of
    // intervals when the average gives no usable spacing; the fixed path replaces them.
    int x_intervals = 10, y_intervals = 10;
    if (options.average_distance) {
        status_message("Computing average minimum distance between boreholes ...");
        std::vector<xy_point> points;
        // Holds the row each point came from, so that progress runs over all rows, including those
        // left out: a point taken from row 7 of 10 reports 0.7.
        std::vector<std::size_t> record;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (!all && !rows[r].enabled) continue;
            points.push_back({rows[r].easting, rows[r].northing});
            record.push_back(r);
        }
        const double total = static_cast<double>(rows.size());
        // Boreholes at one location are passed over, since their zero distances would pull down
        // the average and with it the spacing.
        const auto walk = average_minimum_distance(points, coincident_rule::ignore, [&](std::size_t j) {
            return static_cast<double>(record[j]) / total;
        });
        result.has_average = true;
        result.average = walk.average();
        // An abort does not end the scan: the average of the points measured so far still sets the
        // spacing, and the caller learns of it from this flag.
        result.aborted = walk.aborted;
        d.Xspacing = d.Yspacing = result.average * h;
        d.Xnodes = node_count(d.Xmin, d.Xmax, d.Xspacing);
        d.Ynodes = node_count(d.Ymin, d.Ymax, d.Yspacing);
    } else {
        d.Xnodes = fixed_node_count(options.fixed_x_nodes);
        d.Ynodes = fixed_node_count(options.fixed_y_nodes);
        // Eleven nodes make 10 intervals, so X from 0 to 100 gets a spacing of 10. The lower limit
        // of 1 keeps a single node from causing a division by zero.
        x_intervals = std::max(d.Xnodes - 1, 1);
        y_intervals = std::max(d.Ynodes - 1, 1);
        d.Xspacing = std::fabs(d.Xmax - d.Xmin) / x_intervals;
        d.Yspacing = std::fabs(d.Ymax - d.Ymin) / y_intervals;
    }
    widen_flat_axes(d);
    fill_missing_spacing(d.Xmin, d.Xmax, d.Xspacing, d.Xnodes, x_intervals);
    fill_missing_spacing(d.Ymin, d.Ymax, d.Yspacing, d.Ynodes, y_intervals);

    // Z is measured after the widening, so a flat Z axis already has its new extent here and needs
    // no call of fill_missing_spacing.
    const double z_range = std::fabs(d.Zmax - d.Zmin);
    d.Zspacing = z_range / vertical_intervals(v);
    d.Znodes = d.Zspacing > 0 ? clamp_to_int32(std::nearbyint(z_range / d.Zspacing)) : 1;

    apply_margins_and_clean(d, options);
    return result;
}

// Finds the extents in the sheet's columns and then follows the steps of the borehole scan. An
// axis that is not scanned keeps the extent it had in start, though the widening and cleaning at
// the end may still change it.
dimension_scan_result scan_datasheet_cells(const project_dimension_values& start, const datasheet_cells& sheet,
                                           const datasheet_scan_settings& settings,
                                           const dimension_scan_options& options,
                                           const std::function<bool(int64_t n)>& confirm_slow)
{
    dimension_scan_result result;
    project_dimension_values& d = result.dims;
    d = start;
    // The range starts inverted, so the first number read becomes both minimum and maximum.
    if (settings.scan_x) init_min_max(d.Xmin, d.Xmax);
    if (settings.scan_y) init_min_max(d.Ymin, d.Ymax);
    if (settings.scan_z) init_min_max(d.Zmin, d.Zmax);

    std::vector<xy_point> points;
    bool found_x = false, found_y = false, found_z = false;
    // Row 0 is not read. Without a cell function the loop reads nothing, and the scanned axes fall
    // back to their former extents below.
    for (int row = 1; row < sheet.row_count && sheet.cell; ++row) {
        double x = 0, y = 0, z = 0;
        bool has_x = false, has_y = false;
        if (settings.scan_x && parse_coordinate_text(sheet.cell(settings.x_column, row), x)) {
            update_min_max(d.Xmin, d.Xmax, x);
            has_x = found_x = true;
        }
        if (settings.scan_y && parse_coordinate_text(sheet.cell(settings.y_column, row), y)) {
            update_min_max(d.Ymin, d.Ymax, y);
            has_y = found_y = true;
        }
        if (settings.scan_z && parse_coordinate_text(sheet.cell(settings.z_column, row), z)) {
            update_min_max(d.Zmin, d.Zmax, z);
            found_z = true;
        }
        // A row that lacks one coordinate still stretches the extent of the other, but it is no
        // point for the distances.
        if (settings.scan_x && settings.scan_y && has_x && has_y) points.push_back({x, y});
    }
    // An axis with no number in its column keeps its former extent rather
    // than the empty range 1e27 .. -1e27.
    if (settings.scan_x && !found_x) {
        d.Xmin = start.Xmin;
        d.Xmax = start.Xmax;
    }
    if (settings.scan_y && !found_y) {
        d.Ymin = start.Ymin;
        d.Ymax = start.Ymax;
    }
    if (settings.scan_z && !found_z) {
        d.Zmin = start.Zmin;
        d.Zmax = start.Zmax;
    }

    const double h = horizontal_factor(options.horizontal_resolution);
    const int v = str_to_int_def(options.vertical_resolution, 0);
    int x_intervals = 10, y_intervals = 10, z_intervals = vertical_intervals(v);
    if (settings.scan_x && settings.scan_y && options.average_distance) {
        const auto n = static_cast<int64_t>(points.size());
        // Exactly 10000 points go ahead without a question, as does any number when no
        // confirm_slow is given. After a refusal the result holds the new extents beside the old
        // spacings and node counts, so a caller has to look at declined first.
        if (n > 10000 && confirm_slow && !confirm_slow(n)) {
            result.declined = true;
            return result;
        }
        status_message("Computing average minimum distance between points ...");
        const double rows = std::max(sheet.row_count, 1);
        // Unlike the borehole scan, this one counts points at the same place: nearest distances of
        // 0, 10 and 20 enter as a sum of 30 over 3 points, so repeated positions make the spacing
        // finer.
        const auto walk = average_minimum_distance(points, coincident_rule::count_as_zero, [&](std::size_t j) {
            return static_cast<double>(j) / rows;
        });
        result.has_average = true;
        result.average = walk.average();
        result.aborted = walk.aborted;
        d.Xspacing = result.average * h;
        d.Xnodes = node_count(d.Xmin, d.Xmax, d.Xspacing);
        d.Yspacing = d.Xspacing;
        d.Ynodes = node_count(d.Ymin, d.Ymax, d.Yspacing);
        d.Zspacing = std::fabs(d.Zmax - d.Zmin) / z_intervals;
        d.Znodes = node_count(d.Zmin, d.Zmax, d.Zspacing);
    } else {
        d.Xnodes = fixed_node_count(options.fixed_x_nodes);
        d.Ynodes = fixed_node_count(options.fixed_y_nodes);
        x_intervals = std::max(d.Xnodes - 1, 1);
        y_intervals = std::max(d.Ynodes - 1, 1);
        d.Xspacing = std::fabs(d.Xmax - d.Xmin) / x_intervals;
        d.Yspacing = std::fabs(d.Ymax - d.Ymin) / y_intervals;
        // On this path the vertical resolution is the node count itself: "5" gives 5 nodes and 4
        // intervals, so Z from 0 to 100 gets a spacing of 25 before any cleaning.
        d.Znodes = str_to_int_def(options.vertical_resolution, 10);
        z_intervals = vertical_intervals(d.Znodes);
        d.Zspacing = std::fabs(d.Zmax - d.Zmin) / z_intervals;
    }
    widen_flat_axes(d);
    fill_missing_spacing(d.Xmin, d.Xmax, d.Xspacing, d.Xnodes, x_intervals);
    fill_missing_spacing(d.Ymin, d.Ymax, d.Yspacing, d.Ynodes, y_intervals);
    // Z is filled here too, because in this scan its spacing was taken before the widening.
    fill_missing_spacing(d.Zmin, d.Zmax, d.Zspacing, d.Znodes, z_intervals);
    apply_margins_and_clean(d, options);
    return result;
}

// Preview sketch

project_preview compute_project_preview(const project_dimension_values& d, int width, int height)
{
    // The two texts are made first, so they are there even when the box cannot be drawn: each
    // check that fails afterwards returns p with its texts and no lines.
    project_preview p;
    const double xr = d.Xmax - d.Xmin, yr = d.Ymax - d.Ymin, zr = d.Zmax - d.Zmin;
    auto intervals = [](double range, double spacing) -> int64_t {
        if (!(spacing > 0) || range == undefined_value || spacing == undefined_value) return 0;
        return clamp_to_int32(std::nearbyint(range / spacing));
    };
    const int64_t nx = intervals(xr, d.Xspacing), ny = intervals(yr, d.Yspacing), nz = intervals(zr, d.Zspacing);
    const int64_t voxels = saturating_product(saturating_product(nx, ny), nz);
    p.counts_text = int_to_text_grouped(nx) + " East/West Nodes x " + int_to_text_grouped(ny) +
                    " North/South Nodes x " + int_to_text_grouped(nz) + " Vertical Nodes = " +
                    int_to_text_grouped(voxels) + " Total Voxels";
    // Eight bytes for each voxel: 100 by 100 by 50 is 500,000 voxels and 4,000,000 bytes.
    p.memory_text = "Memory = " + int_to_text_grouped(saturating_product(8, voxels)) + " bytes";

    const double values[] = {d.Xmin, d.Xmax, d.Xspacing, d.Ymin, d.Ymax, d.Yspacing, d.Zmin, d.Zmax, d.Zspacing};
    for (double value : values)
        if (value == undefined_value || !std::isfinite(value)) return p;
    if (!(d.Xspacing > 0) || !(d.Yspacing > 0) || !(d.Zspacing > 0)) return p;
    // Limits each axis to 10000 steps, which keeps the walks below finite and the list of lines
    // bounded, as each step adds two lines.
    if (xr / d.Xspacing > 10000 || yr / d.Yspacing > 10000 || zr / d.Zspacing > 10000) return p;
    // One divisor, the largest range, serves all three axes, so the sketch keeps the proportions
    // of the project.
    double r = xr;
    if (yr > r) r = yr;
    if (zr > r) r = zr;
    if (!(r > 0)) return p;
    // An oblique view: X runs to the right, Z upward, and Y recedes along the diagonal at half its
    // length. In a cube the corner with all three maxima lands at (1.5, 1.5).
    auto project = [&](double x, double y, double z) {
        return xy_point{(x - d.Xmin) / r + 0.5 * (y - d.Ymin) / r, (z - d.Zmin) / r + 0.5 * (y - d.Ymin) / r};
    };
    const xy_point o = project(d.Xmin, d.Ymin, d.Zmin);
    const xy_point f = project(d.Xmax, d.Ymax, d.Zmax);
    // The larger side of the projected box is stretched over the longer side of the picture: with
    // s at 1.5 and m at 300, a projected 0.75 lies 150 pixels from the origin.
    const double s = std::max(f.x - o.x, f.y - o.y);
    if (!(s > 0)) return p;
    const double m = std::max(width, height);
    auto line = [&](double x1, double y1, double z1, double x2, double y2, double z2, uint32_t rgb) {
        const xy_point a = project(x1, y1, z1), b = project(x2, y2, z2);
        // Subtracting from height turns the upward axis into pixel rows counted from the top.
        p.lines.push_back({static_cast<int>(std::nearbyint((a.x - o.x) / s * m)),
                           height - static_cast<int>(std::nearbyint((a.y - o.y) / s * m)),
                           static_cast<int>(std::nearbyint((b.x - o.x) / s * m)),
                           height - static_cast<int>(std::nearbyint((b.y - o.y) / s * m)), rgb});
    };
    constexpr uint32_t grey = 0x808080, silver = 0xC0C0C0, black = 0x000000;
    // Each walk draws its first line before testing, so a range shorter
    // than the spacing still shows the lines at the minimum. The steps are
    // taken as multiples of the spacing so that no sum drifts past the end.
    for (int64_t i = 0;; ++i) {
        const double x = d.Xmin + static_cast<double>(i) * d.Xspacing;
        // For 0 to 100 at 30 the lines stand at 0, 30, 60 and 90; none is added at the maximum
        // itself.
        if (i > 0 && !(x <= d.Xmax)) break;
        // Uprights on the front face, where Y is at its minimum, then lines running back across
        // the top.
        line(x, d.Ymin, d.Zmin, x, d.Ymin, d.Zmax, grey);
        line(x, d.Ymin, d.Zmax, x, d.Ymax, d.Zmax, black);
    }
    // Level lines on the front face, each continued back along the side where X is at its maximum.
    for (int64_t i = 0;; ++i) {
        const double z = d.Zmin + static_cast<double>(i) * d.Zspacing;
        if (i > 0 && !(z <= d.Zmax)) break;
        line(d.Xmin, d.Ymin, z, d.Xmax, d.Ymin, z, grey);
        line(d.Xmax, d.Ymin, z, d.Xmax, d.Ymax, z, silver);
    }
    // Lines across the top and uprights on the X-maximum side. The three walks together cover the
    // front, top and right faces, the ones this view shows.
    for (int64_t i = 0;; ++i) {
        const double y = d.Ymin + static_cast<double>(i) * d.Yspacing;
        if (i > 0 && !(y <= d.Ymax)) break;
        line(d.Xmin, y, d.Zmax, d.Xmax, y, d.Zmax, black);
        line(d.Xmax, y, d.Zmin, d.Xmax, y, d.Zmax, silver);
    }
    return p;
}
