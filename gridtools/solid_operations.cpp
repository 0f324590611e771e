/*
 * Loads solid models, changes or measures their voxels, and writes a new model, a grid or a
 * report. The file operations share one path: load and check the inputs, compute in memory, and
 * save last, so a refused input leaves the output file untouched. The voxels form one float array
 * in which the layers of a column lie side by side, and column_of gives the loops direct access to
 * it. point_reach answers the distance questions of the filters and reserves from a search tree.
 * For the ore filter, column_intervals splits a column into ore and waste, and ore_filter_column
 * acts on those intervals.
 */
#include "gridtools/solid_operations.h"
#include "gridtools/report_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "platform/safe_file_write.h"
#include "plotfile/xy_readers.h"

namespace {

// Written where two-model arithmetic has no result. Being a float, it also keeps the return type
// of that lambda the same in each branch.
constexpr float null_voxel = -1e27f;

bool null_voxel_value(double v) { return is_null_value(v); }

float* column_of(solid_model_object& m, int32_t i, int32_t j)
{
    // Voxel (i, j, k) sits at (i x ny + j) x nz + k. With ny = 3 and nz = 10, column i = 2, j = 1
    // covers the indices 70 to 79. The factors are widened first, so a large model does not
    // overflow 32 bits.
    return m.voxels.data() + (std::size_t(i) * std::size_t(m.ny) + std::size_t(j)) * std::size_t(m.nz);
}
const float* column_of(const solid_model_object& m, int32_t i, int32_t j)
{
    return m.voxels.data() + (std::size_t(i) * std::size_t(m.ny) + std::size_t(j)) * std::size_t(m.nz);
}

// Every voxel through f(value, i, j, k) -> new value, columns outermost,
// the progress posted after each column.
template <class F>
void each_voxel(solid_model_object& m, run_context& context, F f)
{
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j) {
            // The new value goes straight back into the model, so f must not count on finding the
            // old value of a voxel already visited.
            float* c = column_of(m, i, j);
            for (int32_t k = 0; k < m.nz; ++k) c[k] = f(c[k], i, j, k);
        }
        // Posted once for each i, that is after ny columns. With nx = 50 it runs from 0 to 0.98
        // and does not reach 1 here.
        context.progress(double(i) / m.nx);
    }
}

io_error load_model(solid_model_object& m, const std::string& file)
{
    if (io_error e = m.load_from_file(file)) return e;
    // A file can load and still bring no voxels. Refusing it here lets the callers take column
    // pointers without testing again.
    if (!m.has_voxels()) return {io_error_code::bad_format, "The solid model file " + file + " holds no voxels."};
    return {};
}

io_error load_matching_grid(grid_object& g, const std::string& file, const solid_model_object& m)
{
    if (io_error e = g.load_from_file(file)) return e;
    // The callers index the grid's nodes with the model's i and j, so a grid of another size must
    // not get past this point.
    if (!grid_matches_solid(g, m))
        return {io_error_code::bad_value, "Solid and grid have different dimensions."};
    return {};
}

// A grid with the model's x and y lattice, all nodes 0.
grid_object grid_over(const solid_model_object& m)
{
    grid_object g;
    // The far edges are counted from the first node: x_min = 100, a spacing of 10 and nx = 5 end
    // at 140, as 5 nodes span 4 spacings.
    g.set_dimensions({m.x_min, m.x_min + (m.nx - 1) * m.x_spacing, m.x_spacing, m.nx, m.y_min,
                      m.y_min + (m.ny - 1) * m.y_spacing, m.y_spacing, m.ny});
    g.initialize(0);
    return g;
}

void add_report_line(std::string& text, const char* label, const std::string& value)
{
    text += label;
    text += value;
    text += '\n';
}

const char* const no_points_text = "No data points to measure distances from.";

} // namespace

// ---- point_reach ----

point_reach::point_reach(const std::vector<xyzg_point>& points, int dimensions) : dims_(dimensions == 2 ? 2 : 3)
{
    // In two dimensions the z of each point is stored as 0, and the queries do the same to theirs.
    // A dimensions value other than 2 means three.
    std::vector<std::array<double, 3>> pts;
    pts.reserve(points.size());
    for (const xyzg_point& p : points) pts.push_back({p.x, p.y, dims_ == 2 ? 0.0 : p.z});
    nodes_.reserve(pts.size());
    root_ = build(pts, 0, int32_t(pts.size()), 0);
}

int32_t point_reach::build(std::vector<std::array<double, 3>>& pts, int32_t lo, int32_t hi, int depth)
{
    // An empty range gives -1, which the searches read as "no subtree". A set without points
    // therefore has root -1.
    if (lo >= hi) return -1;
    // The splitting axis changes with the depth: x, y, x, y in two dimensions and x, y, z, x in
    // three.
    const int axis = depth % dims_;
    const int32_t mid = lo + (hi - lo) / 2;
    // Only the median has to be in its sorted place: what lies before it is not larger on this
    // axis, and what lies after it is not smaller. Of 7 points, number 3 becomes the node, 0 to 2
    // go left and 4 to 6 go right, which keeps the tree shallow.
    std::nth_element(pts.begin() + lo, pts.begin() + mid, pts.begin() + hi,
                     [axis](const auto& a, const auto& b) { return a[std::size_t(axis)] < b[std::size_t(axis)]; });
    // The node is remembered by its index, as the recursive calls below append more nodes before
    // its children are known.
    const int32_t index = int32_t(nodes_.size());
    nodes_.push_back({{pts[std::size_t(mid)][0], pts[std::size_t(mid)][1], pts[std::size_t(mid)][2]}, axis, -1, -1});
    const int32_t left = build(pts, lo, mid, depth + 1);
    const int32_t right = build(pts, mid + 1, hi, depth + 1);
    nodes_[std::size_t(index)].left = left;
    nodes_[std::size_t(index)].right = right;
    return index;
}

// Leaves out the square root, which is enough for comparing distances with each other. In two
// dimensions z plays no part.
double point_reach::squared(const double a[3], const double b[3]) const
{
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    if (dims_ == 2) return dx * dx + dy * dy;
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The cut-off search compares this rounded distance itself, so a point right at the limit is
// judged by the same figure as in a plain scan.
double point_reach::distance(const double a[3], const double b[3]) const { return std::sqrt(squared(a, b)); }

void point_reach::search_nearest(int32_t n, const double q[3], double& best) const
{
    if (n < 0) return;
    const node& nd = nodes_[std::size_t(n)];
    // best is a squared distance shared by the whole recursion; it starts at infinity and can only
    // shrink.
    best = std::min(best, squared(q, nd.p));
    const double diff = q[nd.axis] - nd.p[nd.axis];
    const int32_t near = diff < 0 ? nd.left : nd.right;
    const int32_t far = diff < 0 ? nd.right : nd.left;
    // The side holding the query point goes first, because a small best found there lets more of
    // the far sides be skipped.
    search_nearest(near, q, best);
    // Every point beyond the plane is at least |diff| away on this axis
    // alone, and the rounded sum of squares is never below its square.
    if (diff * diff <= best) search_nearest(far, q, best);
}

bool point_reach::search_within(int32_t n, const double q[3], double cutoff) const
{
    if (n < 0) return false;
    const node& nd = nodes_[std::size_t(n)];
    // One point within the cut-off settles the question, so the search ends at the first hit. A
    // distance equal to the cut-off counts as within.
    if (distance(q, nd.p) <= cutoff) return true;
    const double diff = q[nd.axis] - nd.p[nd.axis];
    const int32_t near = diff < 0 ? nd.left : nd.right;
    const int32_t far = diff < 0 ? nd.right : nd.left;
    if (search_within(near, q, cutoff)) return true;
    // Only sides surely beyond the cut-off are skipped (a margin far above
    // the rounding of the distance), so the answer is the full scan's.
    if (std::fabs(diff) > cutoff * (1 + 1e-9) + 1e-300) return false;
    return search_within(far, q, cutoff);
}

// Without points the answer is false whatever the cut-off, because the root is -1.
bool point_reach::any_within(double x, double y, double z, double cutoff) const
{
    const double q[3] = {x, y, dims_ == 2 ? 0.0 : z};
    return search_within(root_, q, cutoff);
}

double point_reach::nearest(double x, double y, double z) const
{
    // Infinity lies beyond each finite cut-off, so a caller that compares the result needs no
    // special case for an empty set.
    if (root_ < 0) return std::numeric_limits<double>::infinity();
    const double q[3] = {x, y, dims_ == 2 ? 0.0 : z};
    double best = std::numeric_limits<double>::infinity();
    search_nearest(root_, q, best);
    return std::sqrt(best);
}

// ---- Distance filters and reserves ----

io_error solid_distance_filter_columns(const datasheet_cells& sheet, int x_column, int y_column,
                                       const std::string& input_file, const std::string& output_file, double cutoff, run_context& context)
{
    context.status("Extracting data from spreadsheet into memory stream ...");
    std::vector<xyzg_point> points;
    // Row 0 is not read. A row counts only when both its x and its y cell can be parsed; the
    // others are passed over silently.
    for (int row = 1; row < sheet.row_count && sheet.cell; ++row) {
        double x = 0, y = 0;
        if (parse_coordinate_text(sheet.cell(x_column, row), x) && parse_coordinate_text(sheet.cell(y_column, row), y))
            points.push_back({x, y, 0, 0});
    }
    // Without points no column would be within reach and the whole model would be cleared, so this
    // is refused before the model is loaded.
    if (points.empty()) return {io_error_code::bad_value, no_points_text};
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Performing distance filtering ...");
    // Only x and y count here, so a single test decides for all layers of a column.
    const point_reach reach(points, 2);
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j)
            if (!reach.any_within(m.x_of_column(i), m.y_of_row(j), 0, cutoff))
                std::fill_n(column_of(m, i, j), m.nz, 0.0f);
        context.progress(double(i) / m.nx);
    }
    return m.save_to_file(output_file);
}

io_error solid_distance_filter_points(const std::vector<xyzg_point>& points, const std::string& input_file,
                                      const std::string& output_file, double cutoff, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Performing distance filtering ...");
    const point_reach reach(points, 3);
    each_voxel(m, context, [&](float v, int32_t i, int32_t j, int32_t k) {
        // The test is made for each voxel with its own z, so one column can be kept in part. A
        // voxel out of reach becomes 0, a null one included; the others keep their value.
        return reach.any_within(m.x_of_column(i), m.y_of_row(j), m.z_of_layer(k), cutoff) ? v : 0.0f;
    });
    return m.save_to_file(output_file);
}

distance_reserves classify_distance_reserves(const solid_model_object& m, const std::vector<xyzg_point>& points,
                                             double proven_cutoff, double probable_cutoff, double inferred_cutoff,
                                             bool use_tree, run_context& context)
{
    int64_t counts[4] = {};
    // Without use_tree the tree gets an empty list, which costs next to nothing, and the direct
    // scan below does the work.
    const point_reach reach(use_tree ? points : std::vector<xyzg_point>{}, 3);
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j) {
            const float* c = column_of(m, i, j);
            for (int32_t k = 0; k < m.nz; ++k) {
                // Only voxels above 0.01 count as material. The negated form also passes over NaN.
                if (!(c[k] > 0.01f)) continue;
                const double x = m.x_of_column(i), y = m.y_of_row(j), z = m.z_of_layer(k);
                double d = std::numeric_limits<double>::infinity();
                if (use_tree) {
                    d = reach.nearest(x, y, z);
                } else {
                    // The plain scan visits each point for each voxel. Its cost grows with the
                    // product of both counts, where the tree can skip whole branches.
                    for (const xyzg_point& p : points) {
                        const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
                        d = std::min(d, std::sqrt(dx * dx + dy * dy + dz * dz));
                    }
                }
                // Each voxel falls into exactly one class, the first whose cut-off it meets. With
                // cut-offs of 50, 100 and 200, a distance of 50 is proven, 120 is inferred and 250
                // goes to the fourth class. The cut-offs should rise in this order, or a later
                // class can never be reached.
                ++counts[d <= proven_cutoff ? 0 : d <= probable_cutoff ? 1 : d <= inferred_cutoff ? 2 : 3];
            }
        }
        context.progress(double(i) / m.nx);
    }
    // The classes are volumes, not counts: 30 voxels of 10 x 10 x 2 give 6000.
    const double voxel = m.x_spacing * m.y_spacing * m.z_spacing;
    return {double(counts[0]) * voxel, double(counts[1]) * voxel, double(counts[2]) * voxel,
            double(counts[3]) * voxel};
}

io_result<distance_reserves> solid_distance_reserves(const std::vector<xyzg_point>& points,
                                                     const std::string& model_file, double proven_cutoff,
                                                     double probable_cutoff, double inferred_cutoff,
                                                     run_context& context)
{
    // Without points each distance would be infinite and all the material would land in the last
    // class, so an empty list is refused.
    if (points.empty()) return io_error{io_error_code::bad_value, no_points_text};
    solid_model_object m;
    if (io_error e = load_model(m, model_file)) return e;
    context.status("Performing distance filtering ...");
    return classify_distance_reserves(m, points, proven_cutoff, probable_cutoff, inferred_cutoff, true, context);
}

// ---- Statistics ----

solid_statistics solid_model_statistics(const solid_model_object& m, const std::string& model_name, double factor, run_context& context)
{
    context.status("Evaluating " + model_name + " model statistics...");
    solid_statistics s;
    s.voxel_area = m.x_spacing * m.y_spacing;
    s.voxel_volume = s.voxel_area * m.z_spacing;
    // Position does not matter for these figures, so the array is read straight through without i,
    // j and k.
    for (const float voxel : m.voxels) {
        const double v = voxel;
        // Null voxels are only counted. They stay out of the sum, the mean, the extremes and the
        // volumes.
        if (null_voxel_value(v)) {
            ++s.null_count;
            continue;
        }
        s.sum += v;
        ++s.defined_count;
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
        // Zero, negative and very tiny values are left out of the non-zero figures but still count
        // in the sum and the mean.
        if (v > 1e-8) {
            ++s.non_zero_count;
            s.non_zero_volume += s.voxel_volume;
            s.minimum_above_zero = std::min(s.minimum_above_zero, v);
        }
        // The voxel value is taken as a percentage: a voxel of 200 with factor 2 and value 25 adds
        // 200 x 2 x 25 x 0.01 = 100.
        s.material_volume += s.voxel_volume * factor * v * 0.01;
    }
    // A model of nulls alone has a defined count of 0, and its mean is given as 0 instead of a
    // division by zero.
    s.mean = s.defined_count > 0 ? s.sum / double(s.defined_count) : 0;
    return s;
}

std::string solid_statistics_text(const solid_model_object& m, const std::string& model_name, bool output_percent,
                                  double conversion_factor, run_context& context)
{
    const solid_statistics s = solid_model_statistics(m, model_name, conversion_factor, context);
    context.status("Computing total voxels ...");
    // Widened before the first product: 2000 x 2000 x 1000 voxels make 4,000,000,000, more than 32
    // bits with a sign can hold.
    const int64_t total = int64_t(m.nx) * m.ny * m.nz;
    context.status("Generating report ...");
    const auto r = [](double v) { return format_real(6, v); };
    std::string t;
    t += "Solid Model Statistics\n";
    t += "----------------------\n";
    add_report_line(t, "   Model Name ............................. ", model_name);
    add_report_line(t, "   X-Minimum (western-most node) .......... ", r(m.x_min));
    add_report_line(t, "   X-Maximum (eastern-most node) .......... ", r(m.x_max));
    add_report_line(t, "   X-Spacing (east/west node spacing) ..... ", r(m.x_spacing));
    add_report_line(t, "   X-Nodes (east/west points) ............. ", int_to_text_grouped(m.nx));
    add_report_line(t, "   Y-Minimum (southern-most node) ......... ", r(m.y_min));
    add_report_line(t, "   Y-Maximum (northern-most node) ......... ", r(m.y_max));
    add_report_line(t, "   Y-Spacing (north/south node spacing) ... ", r(m.y_spacing));
    add_report_line(t, "   Y-Nodes (north/south points) ........... ", int_to_text_grouped(m.ny));
    add_report_line(t, "   Z-Minimum (lowest node) ................ ", r(m.z_min));
    add_report_line(t, "   Z-Maximum (highest node) ............... ", r(m.z_max));
    add_report_line(t, "   Z-Spacing (vertical) ................... ", r(m.z_spacing));
    add_report_line(t, "   Z-Nodes (vertical points) .............. ", int_to_text_grouped(m.nz));
    add_report_line(t, "   Voxel Volume ........................... ", r(s.voxel_volume));
    add_report_line(t, "   Total Voxels ........................... ", int_to_text_grouped(total));
    // The model volume covers the null voxels as well, as it comes from the full node count.
    add_report_line(t, "   Model Volume ........................... ", r(double(total) * s.voxel_volume));
    double cx = 0, cy = 0, cz = 0;
    // centroid fills the three values and returns whether there is a centre; without one the line
    // reads "NA".
    add_report_line(t, "   Center of Mass (x y z).................. ",
                    m.centroid(cx, cy, cz) ? r(cx) + "  " + r(cy) + "  " + r(cz) : std::string("NA"));
    add_report_line(t, "   Null Voxels............................. ", int_to_text(s.null_count));
    add_report_line(t, "   Minimum node value ..................... ", r(s.minimum));
    // A figure above 1e26 is taken to mean that no voxel was above zero, and "n/a" is printed in
    // its place.
    add_report_line(t, "   Minimum node value > 0 ................. ",
                    s.minimum_above_zero > 1e26 ? std::string("n/a") : r(s.minimum_above_zero));
    add_report_line(t, "   Maximum node value ..................... ", r(s.maximum));
    add_report_line(t, "   Mean node value ........................ ", r(s.mean));
    add_report_line(t, "   Sum of all node values ................. ", r(s.sum));
    add_report_line(t, "   Non-zero nodes ......................... ", int_to_text_grouped(s.non_zero_count));
    add_report_line(t, "   Non-Zero Volume ........................ ", r(s.non_zero_volume));
    if (output_percent) add_report_line(t, "   Material Volume ........................ ", r(s.material_volume));
    return t;
}

io_result<std::string> solid_statistics_report(const std::string& model_file, bool output_percent,
                                               double conversion_factor, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, model_file)) return e;
    const std::string text = solid_statistics_text(m, model_file, output_percent, conversion_factor, context);
    // The name is fixed, so each report takes the place of the one before it in the same folder.
    const std::string file = project_report_folder() + "Untitled.Txt";
    // The writer returns its failure as text, and an empty text means that the file was written.
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) return io_error{io_error_code::cannot_write, "Cannot create file \"" + file + "\". " + failure};
    // Opening the report depends on a hook that may not be set. The report is then still written
    // and its path returned.
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
    return file;
}

io_error run_solid_statistics(const solid_statistics_options& o, run_context& context)
{
    // The path of the report is dropped, and only the success or the failure goes on to the
    // caller.
    return solid_statistics_report(o.input_file, o.output_percent, o.conversion_factor, context).error;
}

// ---- Voxel arithmetic and filters ----

io_error solid_constant_math(int operation, const std::string& input_file, const std::string& output_file,
                             double constant, run_context& context)
{
    // The operation and the divisor are checked before the model is read, so a wrong call costs no
    // loading time.
    if (operation < 1 || operation > 4)
        return {io_error_code::bad_value, "Solid <-> constant math: operation " + int_to_text(operation) +
                                              " is not 1 (+), 2 (-), 3 (x) or 4 (/)."};
    if (operation == 4 && constant == 0)
        return {io_error_code::bad_value, "Solid <-> constant math: a division by 0 is not possible."};
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Performing solid <-> constant math ...");
    each_voxel(m, context, [&](float v, int32_t, int32_t, int32_t) {
        // A null voxel has no value to compute with and stays exactly as it was.
        if (null_voxel_value(v)) return v;
        // The arithmetic is done in double and rounded to float once at the end.
        const double d = v;
        switch (operation) {
        case 1: return float(d + constant);
        case 2: return float(d - constant);
        case 3: return float(d * constant);
        // Only operation 4 can arrive here, as the others have a case and the range was checked
        // above.
        default: return float(d / constant);
        }
    });
    return m.save_to_file(output_file);
}

io_error solid_density_conversion(const std::string& input_file, const std::string& output_file,
                                  double density_factor, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Performing solid density conversion ...");
    // Each value is multiplied by the volume of its voxel as well as by the factor: a value of 0.5
    // with factor 2.5 in a voxel of 200 becomes 250. The result therefore depends on the voxel
    // size.
    const double voxel = m.x_spacing * m.y_spacing * m.z_spacing;
    each_voxel(m, context, [&](float v, int32_t, int32_t, int32_t) {
        return null_voxel_value(v) ? v : float(double(v) * density_factor * voxel);
    });
    return m.save_to_file(output_file);
}

io_error solid_grid_filter(const std::string& input_solid, const std::string& input_grid,
                           const std::string& output_file, int operation, double upper_multiplier,
                           double lower_multiplier, double upper_value, double lower_value, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_solid)) return e;
    grid_object g;
    if (io_error e = load_matching_grid(g, input_grid, m)) return e;
    context.status("Performing single-grid filtering ...");
    each_voxel(m, context, [&](float v, int32_t i, int32_t j, int32_t k) {
        if (null_voxel_value(v)) return v;
        const double z = m.z_of_layer(k), s = g.nodes[std::size_t(i)][std::size_t(j)];
        // Operation 1 scales both sides of the surface, and a node exactly on it belongs to the
        // upper side.
        if (operation == 1) return float(double(v) * (z >= s ? upper_multiplier : lower_multiplier));
        // Operations 2 and 3 overwrite only one side each and leave a node on the surface alone.
        // With another operation number the values pass unchanged.
        if (operation == 2 && z > s) return float(upper_value);
        if (operation == 3 && z < s) return float(lower_value);
        return v;
    });
    return m.save_to_file(output_file);
}

io_error solid_two_grid_filter(const std::string& input_solid, const std::string& upper_grid,
                               const std::string& lower_grid, const std::string& output_file,
                               double upper_multiplier, double middle_multiplier, double lower_multiplier, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_solid)) return e;
    grid_object upper, lower;
    if (io_error e = load_matching_grid(upper, upper_grid, m)) return e;
    if (io_error e = load_matching_grid(lower, lower_grid, m)) return e;
    context.status("Performing double-grid filtering ...");
    each_voxel(m, context, [&](float v, int32_t i, int32_t j, int32_t k) {
        if (null_voxel_value(v)) return v;
        const double z = m.z_of_layer(k);
        // With the upper surface at 120 and the lower at 100, a node at 120 gets the upper
        // multiplier, one at 100 the middle and one at 99 the lower. The upper grid is tested
        // first, so it decides where the two surfaces cross.
        const double f = z >= upper.nodes[std::size_t(i)][std::size_t(j)]   ? upper_multiplier
                         : z >= lower.nodes[std::size_t(i)][std::size_t(j)] ? middle_multiplier
                                                                            : lower_multiplier;
        return float(double(v) * f);
    });
    return m.save_to_file(output_file);
}

io_error solid_boolean_filter(const std::string& input_file, const std::string& output_file, double lower_threshold,
                              double upper_threshold, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Performing solid boolean filter ...");
    each_voxel(m, context, [&](float v, int32_t, int32_t, int32_t) {
        // Both thresholds belong to the range. There is no test for nulls here, so a null outside
        // the thresholds becomes 0 like any other value, and the result holds only 0 and 1.
        return lower_threshold <= v && v <= upper_threshold ? 1.0f : 0.0f;
    });
    return m.save_to_file(output_file);
}

io_error solid_range_filter(const std::string& input_file, const std::string& output_file, bool lo_pass,
                            double lo_threshold, double lo_replacement, bool hi_pass, double hi_threshold,
                            double hi_replacement, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Applying range filter ...");
    each_voxel(m, context, [&](float v, int32_t, int32_t, int32_t) {
        if (null_voxel_value(v)) return v;
        // lo_pass lets low values through and replaces those above its threshold. The second test
        // sees the replaced value: with 10 replaced by 0 above, and 2 replaced by 5 below, a voxel
        // of 12 becomes 0 and then 5.
        if (lo_pass && v > lo_threshold) v = float(lo_replacement);
        if (hi_pass && v < hi_threshold) v = float(hi_replacement);
        return v;
    });
    return m.save_to_file(output_file);
}

io_error solid_ore_thickness_grid(const std::string& input_file, const std::string& output_file, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Converting solid to grid ...");
    grid_object g = grid_over(m);
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j) {
            const float* c = column_of(m, i, j);
            double sum = 0;
            for (int32_t k = 0; k < m.nz; ++k) sum += c[k];
            // In a model of ones and zeros this is the thickness of the ones: 6 such voxels at a
            // spacing of 2 give 12. Other values act as weights.
            g.nodes[std::size_t(i)][std::size_t(j)] = sum * m.z_spacing;
        }
        context.progress(double(i) / m.nx);
    }
    return g.save_to_file(output_file);
}

io_error solid_overburden_grid(const std::string& input_grid, const std::string& input_model,
                               const std::string& output_file, run_context& context)
{
    grid_object surface;
    if (io_error e = surface.load_from_file(input_grid)) return e;
    solid_model_object m;
    if (io_error e = load_model(m, input_model)) return e;
    // The surface nodes are read with the model's i and j below, so the two lattices have to
    // match.
    if (!grid_matches_solid(surface, m)) return {io_error_code::bad_value, "Solid and grid have different dimensions."};
    context.status("Converting solid to overburden grid ...");
    grid_object g = grid_over(m);
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j) {
            const float* c = column_of(m, i, j);
            // nz stands for "no ore in this column". The counting loop below then has no layer to
            // visit, and the node becomes 0.
            int32_t lowest = m.nz;
            for (int32_t k = 0; k < m.nz && lowest == m.nz; ++k)
                if (c[k] > 0.1f) lowest = k;
            const double s = surface.nodes[std::size_t(i)][std::size_t(j)];
            int32_t layers = 0;
            // Counts the layers above the lowest ore that are at or below the surface and are not
            // ore themselves. With ore in layers 2, 3 and 6 and the surface at layer 8, the layers
            // 4, 5, 7 and 8 count, which at a spacing of 2 gives 8.
            for (int32_t k = m.nz - 1; k >= lowest; --k)
                if (m.z_of_layer(k) <= s && c[k] < 0.1f) ++layers;
            g.nodes[std::size_t(i)][std::size_t(j)] = layers * m.z_spacing;
        }
        context.progress(double(i) / m.nx);
    }
    return g.save_to_file(output_file);
}

// ---- Ore and waste intervals ----

void column_intervals(const float* c, int32_t nz, std::vector<ore_interval>& ore, std::vector<ore_interval>& waste)
{
    // Both lists are emptied first, so a caller may pass the same vectors again for the next
    // column.
    ore.clear();
    waste.clear();
    std::vector<ore_interval> runs;
    // The walk goes from the top down and has no step of its own, as each branch lowers k by at
    // least one. Intervals hold layer numbers with both ends included, and top is never below
    // bottom.
    for (int32_t k = nz - 1; k >= 0;) {
        if (c[k] > 0.1f) {
            const int32_t top = k;
            while (k >= 0 && c[k] > 0.1f) --k;
            ore.push_back({top, k + 1});
        } else if (c[k] > -0.1f) {
            // A run has to start with a value above -0.1, but it then goes on through everything
            // up to 0.1, lower values included.
            const int32_t top = k;
            while (k >= 0 && c[k] <= 0.1f) --k;
            runs.push_back({top, k + 1});
        } else {
            --k;  // air above the ground
        }
    }
    // Without ore the waste list stays empty too, so the caller sees no intervals of either kind.
    if (ore.empty()) return;
    // Ore was collected from the top down, so the last entry is the deepest one.
    const int32_t lowest_ore_bottom = ore.back().bottom;
    // Waste beneath the deepest ore is dropped. With waste in layers 7 to 6, 3 and 1 to 0, and ore
    // in 5 to 4 and 2, the first two waste runs stay and 1 to 0 goes.
    for (const ore_interval& w : runs)
        if (w.top >= lowest_ore_bottom) waste.push_back(w);
}

void ore_filter_column(float* c, int32_t nz, double dz, int mode, double cutoff)
{
    std::vector<ore_interval> ore, waste;
    // The intervals are taken once, before a voxel changes. Clearing one ore interval therefore
    // does not affect how the next one is judged.
    column_intervals(c, nz, ore, waste);
    // Both ends belong to the interval, hence the + 1: layers 5 to 4 at a spacing of 2 are 4
    // thick.
    const auto thickness = [dz](const ore_interval& r) { return (r.top - r.bottom + 1) * dz; };
    const auto set = [c](const ore_interval& r, float v) { std::fill(c + r.bottom, c + r.top + 1, v); };
    double total_ore = 0, total_waste = 0;
    for (const ore_interval& r : ore) total_ore += thickness(r);
    for (const ore_interval& r : waste) total_waste += thickness(r);
    switch (mode) {
    case 1:
        // Mode 1 weighs all the waste against all the ore and clears the whole column when the
        // ratio is too high. The test for ore also keeps the division from a zero total.
        if (!ore.empty() && total_waste / total_ore > cutoff) std::fill(c, c + nz, 0.0f);
        break;
    case 2:
        // Mode 2 looks only at the waste lying directly on an ore interval, so at most one run
        // fits and the search stops there. Ore with no waste touching its top is kept.
        for (const ore_interval& r : ore)
            for (const ore_interval& w : waste)
                if (w.bottom == r.top + 1) {
                    if (thickness(w) / thickness(r) > cutoff) set(r, 0.0f);
                    break;
                }
        break;
    case 3:
        for (const ore_interval& r : ore) {
            // Mode 3 adds up all the waste above an ore interval but not the ore in between. With
            // waste in 7 to 6 and 3, the ore in 5 to 4 has a ratio of 1 and the ore in layer 2 a
            // ratio of 3, so a cut-off of 2 clears only the lower one.
            double above = 0;
            for (const ore_interval& w : waste)
                if (w.bottom > r.top) above += thickness(w);
            if (above / thickness(r) > cutoff) set(r, 0.0f);
        }
        break;
    case 4:
        // Mode 4 removes ore intervals thinner than the cut-off, each judged by itself. One
        // exactly as thick as the cut-off stays.
        for (const ore_interval& r : ore)
            if (thickness(r) < cutoff) set(r, 0.0f);
        break;
    case 5:
        // Mode 5 judges the column by its total ore. A column without ore has the total 0, so with
        // a positive cut-off it is filled with 0 as well.
        if (total_ore < cutoff) std::fill(c, c + nz, 0.0f);
        break;
    case 6:
        // Mode 6 turns thin waste into ore. Waste below the deepest ore is not in the list and so
        // is never filled.
        for (const ore_interval& w : waste)
            if (thickness(w) < cutoff) set(w, 1.0f);
        break;
    default: break;
    }
}

io_error solid_ore_filter(const std::string& input_file, const std::string& output_file, int mode, double cutoff,
                          bool use_surface, const std::string& surface_grid, bool* surface_mismatch, run_context& context)
{
    // Cleared before the first possible return, so the caller does not read a stale answer after a
    // failure.
    if (surface_mismatch) *surface_mismatch = false;
    if (mode < 1 || mode > 6)
        return {io_error_code::bad_value, "Ore filter mode " + int_to_text(mode) + " is not one of 1 to 6."};
    context.status("Implementing ore filter ...");
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    bool clipped = false;
    if (use_surface) {
        grid_object g;
        if (io_error e = g.load_from_file(surface_grid)) return e;
        // A surface that does not match is no failure: the flag tells the caller, and the filter
        // goes on without clipping.
        if (grid_matches_solid(g, m)) {
            context.status("Clipping nodes above surface ...");
            each_voxel(m, context, [&](float v, int32_t i, int32_t j, int32_t k) {
                // -1 marks air. column_intervals passes over a column's top values of -0.1 and
                // below, so the space above the ground is not counted as waste.
                return m.z_of_layer(k) > g.nodes[std::size_t(i)][std::size_t(j)] ? -1.0f : v;
            });
            clipped = true;
        } else if (surface_mismatch) {
            *surface_mismatch = true;
        }
    }
    for (int32_t i = 0; i < m.nx; ++i) {
        // The clipping has to be finished before this step, as the filter tells air from waste by
        // the values alone.
        for (int32_t j = 0; j < m.ny; ++j) ore_filter_column(column_of(m, i, j), m.nz, m.z_spacing, mode, cutoff);
        context.progress(double(i) / m.nx);
    }
    if (clipped) {
        context.status("Converting air voxels to waste voxels ...");
        // The air marks served only the filter and become 0 before saving. This is skipped without
        // clipping, so negative values then stay as the filter left them.
        each_voxel(m, context, [](float v, int32_t, int32_t, int32_t) { return v < -0.1f ? 0.0f : v; });
    }
    return m.save_to_file(output_file);
}

// ---- Two models, polygons ----

io_error solid_solid_math(int operation, const std::string& input_a, const std::string& input_b,
                          const std::string& output_file, run_context& context)
{
    if (operation < 1 || operation > 4)
        return {io_error_code::bad_value, "Solid <-> solid math: operation " + int_to_text(operation) +
                                              " is not 1 (+), 2 (-), 3 (x) or 4 (/)."};
    solid_model_object a, b;
    if (io_error e = load_model(a, input_a)) return e;
    if (io_error e = load_model(b, input_b)) return e;
    // The loop reads the second model with the indices of the first, so both need the same
    // lattice. The message names the files without their folders.
    if (!solids_match(a, b)) {
        namespace fs = std::filesystem;
        return {io_error_code::bad_value, "Solid model dimensions must match [" + fs::path(input_a).filename().string() +
                                              "," + fs::path(input_b).filename().string() + "]."};
    }
    context.status("Performing solid <-> solid math ...");
    // The result is built up in the first model, while the second is only read.
    each_voxel(a, context, [&](float va, int32_t i, int32_t j, int32_t k) {
        const float vb = column_of(b, i, j)[k];
        // One null is enough to make the result null, so a gap in either model remains a gap.
        if (null_voxel_value(va) || null_voxel_value(vb)) return null_voxel;
        const double x = va, y = vb;
        switch (operation) {
        case 1: return float(x + y);
        case 2: return float(x - y);
        case 3: return float(x * y);
        // A zero divisor yields a null for that voxel only, whereas solid_constant_math refuses a
        // zero constant outright.
        default: return y == 0 ? null_voxel : float(x / y);
        }
    });
    return a.save_to_file(output_file);
}

io_error solid_polygon_clip(const std::string& input_file, const std::string& output_file,
                            const std::string& polygon_file, bool zero_interior, run_context& context)
{
    solid_model_object m;
    if (io_error e = load_model(m, input_file)) return e;
    context.status("Clipping solid model ...");
    polystream_object polygon;
    polygon.load_from_file(polygon_file);
    // The size is in bytes, so it is divided by the record length to get the number of points;
    // fewer than 3 enclose no area.
    if (polygon.size() / xy_object::record_bytes < 3)
        return {io_error_code::bad_format, "The polygon file " + polygon_file + " holds no polygon (fewer than 3 points)."};
    // The polygon is tested once for each column, as only x and y matter. With zero_interior set
    // the columns inside are cleared, otherwise those outside, and a cleared column loses its
    // nulls too.
    for (int32_t i = 0; i < m.nx; ++i) {
        for (int32_t j = 0; j < m.ny; ++j)
            if (polygon.contains_point(m.x_of_column(i), m.y_of_row(j)) == zero_interior)
                std::fill_n(column_of(m, i, j), m.nz, 0.0f);
        context.progress(double(i) / m.nx);
    }
    return m.save_to_file(output_file);
}
