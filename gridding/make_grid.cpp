#include "gridding/make_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string_view>
#include <vector>

#include "core/error_object.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/gridding_options.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/mlr_gridding.h"
#include "gridding/node_interpolators.h"
#include "gridding/trend_surface.h"
#include "platform/safe_file_write.h"
#include "plotfile/compound_writer.h"

// The steps of make_grid have names of their own so that they cannot meet
// another file's private helpers in the library's unity batches.
namespace make_grid_steps {

// The z range below which the points count as flat.
constexpr double flat_z_range = 0.00001;

grid_geometry geometry_of(const grid_dimensions& d)
{
    return {d.ncols, d.nrows, d.xmin, d.ymin, d.xspacing, d.yspacing};
}

io_error refusal(const std::string& text) { return {io_error_code::bad_value, text}; }

// Step 1: the node counts of the dimensions from their extents and
// spacings. Dimensions that do not make a lattice of at least one node
// per axis are refused with the field at fault.
io_error recompute_node_counts(grid_dimensions& d)
{
    struct axis {
        const char* name;
        double minimum, maximum, spacing;
        int32_t* count;
    };
    for (const axis& a : {axis{"x", d.xmin, d.xmax, d.xspacing, &d.ncols}, axis{"y", d.ymin, d.ymax, d.yspacing, &d.nrows}}) {
        const double steps = std::nearbyint((a.maximum - a.minimum) / a.spacing);
        if (!(a.spacing > 0) || !std::isfinite(a.spacing) || !std::isfinite(a.minimum) || !std::isfinite(steps) ||
            steps < 0 || steps >= 2147483646.0)
            return refusal(std::string("The gridding dimensions are no lattice: ") + a.name + " runs from " +
                           format_real(6, a.minimum) + " to " + format_real(6, a.maximum) + " with a spacing of " +
                           format_real(6, a.spacing) + ".");
        *a.count = static_cast<int32_t>(steps) + 1;
    }
    return {};
}

// A grid over dims with every node set to value. The allocation failure
// of a lattice too large is returned as its text.
io_result<bool> make_lattice_grid(grid_object& grid, const grid_dimensions& dims, double value)
{
    try {
        grid.set_dimensions(dims);
        grid.initialize(value);
    } catch (const std::exception& e) {
        return io_error{io_error_code::out_of_memory, e.what()};
    }
    return true;
}

io_error save_constant_grid(const std::string& file, const grid_dimensions& dims, double value)
{
    grid_object grid;
    if (io_result<bool> made = make_lattice_grid(grid, dims, value); !made) return made.error;
    return grid.save_to_file(file);
}

// True for success; a failure is told through the context.
bool told(const io_error& error, run_context& context)
{
    context.error(error);
    return !error;
}

// The saved points: 24-byte records of x, y and z, no header.
std::string original_points_file() { return user_folder + "original_points.tmp"; }

io_error save_original_points()
{
    const std::string file = original_points_file();
    const std::string_view bytes(reinterpret_cast<const char*>(control_points.data()),
                                 control_points.size() * sizeof(xyz_point));
    const std::string failure = write_file_safely(file, bytes);
    if (!failure.empty()) return {io_error_code::cannot_write, "Cannot create file \"" + file + "\". " + failure};
    return {};
}

io_error reload_original_points()
{
    const std::string file = original_points_file();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {io_error_code::not_found, "Cannot open file \"" + file + "\"."};
    if (size % sizeof(xyz_point) != 0)
        return {io_error_code::bad_format, "The saved points \"" + file + "\" are not whole records of x, y and z."};
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return {io_error_code::cannot_open, "Cannot open file \"" + file + "\"."};
    std::vector<xyz_point> points(size / sizeof(xyz_point));
    const size_t read = points.empty() ? 0 : std::fread(points.data(), sizeof(xyz_point), points.size(), in);
    std::fclose(in);
    if (read != points.size()) return {io_error_code::cannot_read, "Cannot read file \"" + file + "\"."};
    control_points = std::move(points);
    return {};
}

// Densification: each pass appends the centroid of every triangle of the
// points' network whose area is at least one lattice cell.
io_error densify_points(const gridding_context& c, run_context& context)
{
    const double cell = c.dimensions.xspacing * c.dimensions.yspacing;
    for (int32_t pass = 1; pass <= c.densification_passes; ++pass) {
        context.status("Densification pass #" + int_to_text(pass) + " ...");
        triangle_stream stream;
        triangulate_points(control_points, stream, c.random, context);
        remove_super_triangle_points(control_points);
        for (size_t t = 1; t < stream.size(); ++t) {
            const triangle_record& r = stream[t];
            if (triangle_area_heron(r.p1.x, r.p1.y, r.p2.x, r.p2.y, r.p3.x, r.p3.y) >= cell)
                control_points.push_back({(r.p1.x + r.p2.x + r.p3.x) / 3.0, (r.p1.y + r.p2.y + r.p3.y) / 3.0,
                                          (r.p1.z + r.p2.z + r.p3.z) / 3.0});
        }
        if (context.cancelled()) return {io_error_code::bad_value, ""};
    }
    if (!c.save_densification_points) return {};
    std::string text;
    for (const xyz_point& p : control_points)
        text += format_file_fixed(6, p.x) + '\t' + format_file_fixed(6, p.y) + '\t' + format_file_fixed(6, p.z) + '\n';
    const std::string failure = write_file_safely(c.densification_file, text);
    if (!failure.empty())
        return {io_error_code::cannot_write, "Cannot create file \"" + c.densification_file + "\". " + failure};
    return {};
}

// The smallest z above 0 of the control points (0 when there is none).
double smallest_positive_z()
{
    double smallest = 0;
    for (const xyz_point& p : control_points)
        if (p.z > 0 && (smallest == 0 || p.z < smallest)) smallest = p.z;
    return smallest;
}

// Every point takes the logarithm of its z; a point at or below 0, which
// has none, takes that of the smallest z above 0, the floor of the
// back-transformed grid.
void take_logarithms(double floor, run_context& context)
{
    context.status("Converting control points to logarithmic values ...");
    const double floor_log = std::log(floor);
    for (xyz_point& p : control_points) p.z = p.z > 0 ? std::log(p.z) : floor_log;
}

// Runs column(i) for every column of the grid in parallel blocks (the
// same values whatever the thread count); false when the user aborted.
bool columns_done(int32_t count, const std::function<void(int32_t)>& column, run_context& context)
{
    compute_columns_in_parallel(count, context, column);
    return !context.cancelled();
}

// Smoothing: every node becomes the inverse-squared-distance mean (in
// node units) of the defined nodes within its reach that no fault cuts off
// and of every control point, each at its nearest node.
io_error smooth_target(const std::string& target, int32_t f, int32_t passes, const std::vector<xyz_point>& points,
                       run_context& context)
{
    if (io_error e = grid_smooth_file(target, target, f, passes, &points, context)) return e;
    if (context.cancelled()) return {io_error_code::bad_value, ""};
    return {};
}

// Every defined node becomes exp of its value, never below the floor
// (a method may undershoot the smallest datum).
io_error back_transform(const std::string& target, double floor, run_context& context)
{
    context.status("Converting grid from logarithmic values back to original values ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(target)) return e;
    for (auto& column : grid.nodes)
        for (double& v : column) v = is_null_value(v) ? NULL_NODE : std::max(floor, std::exp(v));
    return grid.save_to_file(target);
}

// High fidelity: the residuals at the points' nearest nodes are gridded
// by inverse squared distance and added, until they vanish or stop
// changing (at most 20 corrections); then every such node takes its
// point's z, the later point winning. Null nodes take no correction and
// give no residual.
io_error apply_high_fidelity(const std::string& target, run_context& context)
{
    context.status("Applying high-fidelity filter ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(target)) return e;
    struct kept_point {
        double x, y, z;
        int32_t i, j;
        double residual;
    };
    std::vector<kept_point> kept;
    for (const xyz_point& p : control_points) {
        const int32_t i = grid.column_of_x(p.x), j = grid.row_of_y(p.y);
        if (i >= 0 && i < grid.ncols && j >= 0 && j < grid.nrows) kept.push_back({p.x, p.y, p.z, i, j, 0.0});
    }
    std::vector<const kept_point*> active;
    double previous = 1e27;
    for (int32_t iteration = 1;; ++iteration) {
        context.status("Computing residuals ...");
        double sum = 0;
        active.clear();
        for (kept_point& k : kept) {
            const double node = grid.nodes[size_t(k.i)][size_t(k.j)];
            if (!(node > NULL_NODE)) continue;
            k.residual = k.z - node;
            sum += std::fabs(k.residual);
            active.push_back(&k);
        }
        if (sum < 1e-6 || std::fabs(sum - previous) < 1e-6 || iteration > 20) break;
        previous = sum;
        context.status("Gridding residuals ...");
        const bool done = columns_done(grid.ncols, [&](int32_t i) {
            const double x = grid.x_of_column(i);
            for (int32_t j = 0; j < grid.nrows; ++j) {
                double& node = grid.nodes[size_t(i)][size_t(j)];
                if (!(node > NULL_NODE)) continue;
                const double y = grid.y_of_row(j);
                double sum_w = 0, sum_wr = 0;
                bool on_point = false;
                double correction = 0;
                for (const kept_point* k : active) {
                    const double d2 = (x - k->x) * (x - k->x) + (y - k->y) * (y - k->y);
                    if (std::fabs(d2) <= 1e-7) {
                        correction = k->residual;
                        on_point = true;
                        break;
                    }
                    sum_w += 1.0 / d2;
                    sum_wr += k->residual / d2;
                }
                if (!on_point) correction = sum_w > 0 ? sum_wr / sum_w : 0.0;
                node += correction;
            }
        }, context);
        if (!done) return {io_error_code::bad_value, ""};
    }
    for (const kept_point& k : kept) grid.nodes[size_t(k.i)][size_t(k.j)] = k.z;
    return grid.save_to_file(target);
}

// A k-d tree over the points' x and y that tells whether any point lies
// within a distance of a place. Each subtree is a range of order_ with its
// splitting point in the middle: the points before it are not beyond it on
// the axis, those after it not before it.
class planar_point_tree {
public:
    explicit planar_point_tree(const std::vector<xyz_point>& points) : points_(points), order_(points.size())
    {
        std::iota(order_.begin(), order_.end(), size_t{0});
        split(0, order_.size(), 0);
    }
    // Whether distance_2d to some point is at most r.
    bool any_within(double x, double y, double r) const { return search(0, order_.size(), 0, x, y, r); }

private:
    double coordinate(size_t index, int axis) const { return axis == 0 ? points_[index].x : points_[index].y; }

    void split(size_t first, size_t last, int axis)
    {
        if (last - first < 2) return;
        const size_t middle = first + (last - first) / 2;
        std::nth_element(order_.begin() + std::ptrdiff_t(first), order_.begin() + std::ptrdiff_t(middle),
                         order_.begin() + std::ptrdiff_t(last),
                         [&](size_t a, size_t b) { return coordinate(a, axis) < coordinate(b, axis); });
        split(first, middle, 1 - axis);
        split(middle + 1, last, 1 - axis);
    }

    bool search(size_t first, size_t last, int axis, double x, double y, double r) const
    {
        if (first >= last) return false;
        const size_t middle = first + (last - first) / 2;
        const xyz_point& p = points_[order_[middle]];
        if (distance_2d(x, y, p.x, p.y) <= r) return true;
        const double at = axis == 0 ? x : y, edge = axis == 0 ? p.x : p.y;
        // Every point across the split is at least |edge - at| away along
        // the axis, and so at least that far in the plane.
        if (at <= edge) {
            if (search(first, middle, 1 - axis, x, y, r)) return true;
            return edge - at <= r && search(middle + 1, last, 1 - axis, x, y, r);
        }
        if (search(middle + 1, last, 1 - axis, x, y, r)) return true;
        return at - edge <= r && search(first, middle, 1 - axis, x, y, r);
    }

    const std::vector<xyz_point>& points_;
    std::vector<size_t> order_;
};

io_error apply_max_distance(const std::string& target, const gridding_context& c, run_context& context)
{
    context.status("Applying maximum-distance filter ...");
    const double cutoff = plot_diagram_size() * c.max_distance_cutoff * 0.01;
    const double replacement = c.max_distance_null ? NULL_NODE : c.max_distance_replacement;
    grid_object grid;
    if (io_error e = grid.load_from_file(target)) return e;
    const planar_point_tree tree(control_points);
    const bool done = columns_done(grid.ncols, [&](int32_t i) {
        const double x = grid.x_of_column(i);
        for (int32_t j = 0; j < grid.nrows; ++j)
            if (!tree.any_within(x, grid.y_of_row(j), cutoff)) grid.nodes[size_t(i)][size_t(j)] = replacement;
    }, context);
    if (!done) return {io_error_code::bad_value, ""};
    return grid.save_to_file(target);
}

// Method 1: the network's grid saved to the file. False when the edge
// points failed (told) or the user aborted.
bool triangulation_step(const std::string& file, gridding_context& c, run_context& context)
{
    grid_object grid;
    if (io_result<bool> made = make_lattice_grid(grid, c.dimensions, 0.0); !made) return told(made.error, context);
    io_result<bool> filled =
        triangulation_grid(control_points, triangle_target_of(grid), c.trigrid, c.random, context);
    if (!filled) return told(filled.error, context);
    if (!filled.value) return false;
    return told(grid.save_to_file(file), context);
}

bool trend_step(const std::string& file, int32_t order, const grid_dimensions& dims, run_context& context)
{
    trend_object trend(context);
    return trend.grid_to_file(order, file, geometry_of(dims));
}

// Method 4: the residuals of the order, returned to data units, by
// inverse squared distance.
bool residuals_step(const std::string& file, const gridding_context& c, run_context& context)
{
    trend_object trend(context);
    if (!trend.compute_all_orders()) return false;
    if (!trend.residuals_to_points(c.residual_order, true)) return false;
    for (xyz_point& p : control_points) {
        p.x = p.x / trend.x_scale + trend.x_minimum;
        p.y = p.y / trend.y_scale + trend.y_minimum;
    }
    gridding_context squared = c;
    squared.inverse_exponent = 2;
    return inverse_distance_grid(file, squared, context);
}

bool directional_step(const std::string& file, const gridding_context& c, run_context& context)
{
    const double direction = c.dweight_direction;
    return told(grid_by_directional_weighting(file, "", geometry_of(c.dimensions), c.dweight_strength, direction, context), context);
}

// One method (10 excluded) into file; true when the file was written.
bool run_method(int32_t method, const std::string& file, gridding_context& c, run_context& context)
{
    const grid_geometry geometry = geometry_of(c.dimensions);
    switch (method) {
    case 1: return triangulation_step(file, c, context);
    case 2: return inverse_distance_grid(file, c, context);
    case 3: return trend_step(file, c.trend_order, c.dimensions, context);
    case 4: return residuals_step(file, c, context);
    case 5: return !krige_points(file, c.dimensions, c.kriging, context);  // tells its own failure
    case 6: return directional_step(file, c, context);
    case 7: return told(grid_by_distance_to_point(file, geometry, context), context);
    case 8: return told(grid_by_closest_point(file, geometry, context), context);
    case 9: return told(mlr_grid(file, c.dimensions, c.mlr, context), context);
    case 11: return told(grid_by_frequency(file, geometry, true, context), context);
    case 12: return told(grid_by_frequency(file, geometry, false, context), context);
    default: return false;
    }
}

// The hybrid's methods in their order, as method codes.
constexpr int32_t hybrid_methods[hybrid_method_count] = {1, 2, 9, 3, 5, 6, 8};

io_error hybrid_weight_refusal(const hybrid_options& h)
{
    if (h.total_weight() > 0) return {};
    return refusal("HYBRID: the enabled methods' weights add up to " + int_to_text(h.total_weight()) +
                   "; enable at least one of TRIANGULATION, INVERSE, MLR, TREND, KRIGING, DWEIGHT and "
                   "CLOSEST_POINT with a weight (its _WEIGHT setting) above 0.");
}

}  // namespace make_grid_steps

using namespace make_grid_steps;

namespace {

// The hybrid's flags and weights in its order.
constexpr bool hybrid_options::*hybrid_flags[hybrid_method_count] = {
    &hybrid_options::triangulation, &hybrid_options::inverse, &hybrid_options::mlr,          &hybrid_options::trend,
    &hybrid_options::kriging,       &hybrid_options::dweight, &hybrid_options::closest_point};
constexpr int32_t hybrid_options::*hybrid_weights[hybrid_method_count] = {
    &hybrid_options::triangulation_weight, &hybrid_options::inverse_weight, &hybrid_options::mlr_weight,
    &hybrid_options::trend_weight,         &hybrid_options::kriging_weight, &hybrid_options::dweight_weight,
    &hybrid_options::closest_point_weight};

} // namespace

bool hybrid_options::enabled(int32_t k) const { return this->*hybrid_flags[k]; }

int32_t hybrid_options::weight(int32_t k) const { return this->*hybrid_weights[k]; }

int64_t hybrid_options::total_weight() const
{
    int64_t total = 0;
    for (int32_t k = 0; k < hybrid_method_count; ++k)
        if (enabled(k)) total += weight(k);
    return total;
}

bool inverse_distance_grid(const std::string& target_file, const gridding_context& options, run_context& context)
{
    const io_result<bool> result =
        grid_by_inverse_distance(target_file, geometry_of(options.dimensions), options.sector_search, options.total_sectors,
                                 options.points_per_sector, options.inverse_exponent, options.idw_faults, context);
    if (!result) return told(result.error, context);
    return result.value;
}

bool hybrid_grid(const gridding_context& options, run_context& context)
{
    const hybrid_options& h = options.hybrid;
    if (io_error e = hybrid_weight_refusal(h)) return told(e, context);
    gridding_context c = options;
    int64_t total = 0;
    // The sum is built in a temporary file, so that the target holds the
    // hybrid only once it is complete.
    const std::string sum_file = make_temp_file_name("HY00");
    if (!told(save_constant_grid(sum_file, c.dimensions, 0.0), context)) return false;
    for (int32_t k = 0; k < hybrid_method_count; ++k) {
        if (!h.enabled(k)) continue;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "HY%02d", int(k + 1));
        const std::string file = make_temp_file_name(prefix);
        if (!run_method(hybrid_methods[k], file, c, context)) {
            if (context.cancelled()) return false;
            continue;
        }
        if (!told(grid_constant_math(3, file, file, h.weight(k), context), context)) continue;
        if (!told(grid_grid_math(1, sum_file, file, sum_file, context), context)) return false;
        total += h.weight(k);
    }
    if (total <= 0) {
        context.error(refusal("HYBRID: none of the enabled methods gave a grid; nothing was written."));
        return false;
    }
    const bool divided = told(grid_constant_math(4, sum_file, options.target_file, double(total), context), context);
    std::error_code ec;
    std::filesystem::remove(sum_file, ec);
    return divided;
}

bool make_grid(const std::string& output_file, const grid_dimensions& dims) { return make_grid(output_file, dims, {}); }

bool make_grid(const std::string& output_file, const grid_dimensions& dims, uniform_random random)
{
    gridding_context options = read_gridding_context();
    options.random = std::move(random);
    return make_grid(output_file, dims, std::move(options), program_run_context());
}

bool make_grid(const std::string& output_file, const grid_dimensions& dims, gridding_context c,
               run_context& context)
{
    c.dimensions = dims;
    if (io_error e = recompute_node_counts(c.dimensions)) return told(e, context);
    if (c.method < 1 || c.method > 12)
        return told(refusal("GRIDDING METHOD is " + int_to_text(c.method) + "; it must lie between 1 and 12."),
                    context);
    if (c.method == 10)
        if (io_error e = hybrid_weight_refusal(c.hybrid)) return told(e, context);
    if (control_points.empty()) return told(refusal("There are no control points to grid."), context);

    // Flat points, as given, grid to their common z (distance to point
    // measures distances, not z).
    if (c.method != 7) {
        context.status("Checking for flat surface ...");
        double zmin = control_points.front().z, zmax = zmin;
        for (const xyz_point& p : control_points) zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
        if (zmax - zmin < flat_z_range) return told(save_constant_grid(output_file, c.dimensions, zmin), context);
    }

    const double log_floor = c.logarithmic ? smallest_positive_z() : 0;
    if (c.logarithmic && log_floor <= 0)
        return told(refusal("LOGARITHMIC gridding needs a control point with z above 0; nothing was written."),
                    context);

    const bool enhance = c.polyenhance && c.method != 4;
    const bool points_replaced = c.logarithmic || c.densify || enhance;
    if (points_replaced)
        if (io_error e = save_original_points()) return told(e, context);

    if (c.densify)
        if (io_error e = densify_points(c, context)) return e.text.empty() ? false : told(e, context);
    if (c.logarithmic) take_logarithms(log_floor, context);

    // The enhancement grids the residuals of the trend into GRD3 and adds
    // the trend grid GRD2 back afterwards. The smoothing pulls the sum
    // towards the points' values, not their residuals.
    std::string trend_file, residual_file;
    std::vector<xyz_point> smoothing_points;
    c.target_file = output_file;
    if (enhance) {
        trend_file = make_temp_file_name("GRD2");
        residual_file = make_temp_file_name("GRD3");
        trend_object trend(context);
        const int32_t order = c.polyenhance_order;
        if (!trend.grid_to_file(order, trend_file, geometry_of(c.dimensions))) return false;
        smoothing_points = control_points;
        if (!trend.residuals_to_points(order, false)) return false;
        c.target_file = residual_file;
    }

    // A method that fails writes no grid, so the passes after it would
    // have nothing of this run to work on: make_grid stops there for every
    // method (within the hybrid a failing method is only left out).
    const bool written = c.method == 10 ? hybrid_grid(c, context) : run_method(c.method, c.target_file, c, context);
    if (!written) return false;

    if (enhance) {
        if (!told(grid_grid_math(1, residual_file, trend_file, output_file, context), context)) return false;
        c.target_file = output_file;
    } else {
        smoothing_points = control_points;
    }
    auto pass = [&context](const io_error& e) { return e.text.empty() ? !e : told(e, context); };
    if (c.smooth &&
        !pass(smooth_target(c.target_file, c.smoothing_filter_size, c.smoothing_passes, smoothing_points, context)))
        return false;
    if (c.logarithmic && !pass(back_transform(c.target_file, log_floor, context))) return false;
    if (c.high_fidelity) {
        if (points_replaced)
            if (io_error e = reload_original_points()) return told(e, context);
        if (!pass(apply_high_fidelity(c.target_file, context))) return false;
    }
    if (c.max_distance_filter && !pass(apply_max_distance(c.target_file, c, context))) return false;

    context.status("Done creating grid model - deleting temporary files...");
    std::error_code ec;
    for (const std::string& file : {trend_file, residual_file})
        if (!file.empty()) std::filesystem::remove(file, ec);
    return true;
}
