/*
 * Loads grid files, derives statistics or new node values from them and saves the result as
 * another grid file. The operations share one path: check the arguments, load, compare geometries
 * where two grids are combined, compute node by node and save last, so a refused run returns
 * before its output is written. Cheap operations go through change_nodes or map_nodes on the
 * calling thread, while resampling and smoothing spread their columns over threads with
 * compute_columns_in_parallel. Nodes are stored as nodes[column][row], and undefined ones hold a
 * large negative value. The operations test for it with different thresholds, so the choice of
 * null test is part of each operation's result.
 */
#include "gridding/grid_operations.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "plotfile/xy_readers.h"

namespace {

// The null tests the operations use, from the strictest to the loosest.
bool above_null(double v) { return v > NULL_NODE; }          // > -1e27
// A value of -9.999995e26 passes above_null but fails this test, and -5e26 passes this one but
// fails above_minus_1e26. A NaN fails all three, since comparisons with it are false.
bool not_null(double v) { return v > -9.99999e26; }          // the shared test
bool above_minus_1e26(double v) { return v > -1e26; }        // scan and get_node

io_error refused(const std::string& text) { return {io_error_code::bad_value, text}; }

// A new grid with the geometry of the input, every node 0.0, no faults.
grid_object grid_like(const grid_object& input)
{
    // Negative counts are taken as 0, which gives an empty grid.
    grid_object out;
    out.set_dimensions({input.xmin, input.xmax, input.xspacing, std::max(input.ncols, 0), input.ymin, input.ymax,
                        input.yspacing, std::max(input.nrows, 0)});
    return out;
}

// Applies change(value) to every node of the grid, column by column, with
// the progress per column.
template <class Change>
void change_nodes(grid_object& grid, run_context& context, const Change& change)
{
    // Works in place, so everything else the grid was loaded with, its faults included, stays in
    // the object that is saved.
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (double& v : grid.nodes[static_cast<size_t>(i)]) v = change(v);
        context.progress(static_cast<double>(i + 1) / std::max(grid.ncols, 1));
    }
}

// The same into a new grid of the input's geometry: out = change(in).
template <class Change>
grid_object map_nodes(const grid_object& input, run_context& context, const Change& change)
{
    // The input is left alone and the result carries geometry and nodes only; a caller that wants
    // the faults has to copy them itself.
    grid_object out = grid_like(input);
    for (int32_t i = 0; i < input.ncols; ++i) {
        const auto& src = input.nodes[static_cast<size_t>(i)];
        auto& dst = out.nodes[static_cast<size_t>(i)];
        for (size_t j = 0; j < src.size(); ++j) dst[j] = change(src[j]);
        context.progress(static_cast<double>(i + 1) / std::max(input.ncols, 1));
    }
    return out;
}

std::string name_only(const std::string& file) { return std::filesystem::path(file).filename().string(); }

io_error mismatch(const std::string& a, const std::string& b)
{
    return refused("Grid dimensions must match [" + name_only(a) + "," + name_only(b) + "].");
}

} // namespace

// Runs the columns in batches of one column per thread. Progress and cancelling are handled
// between batches on the calling thread, so a batch that has begun is completed. With 10 columns
// and 4 threads the batches are 0 to 3, 4 to 7 and 8 to 9, with progress 0.4, 0.8 and 1. The
// callback may write only to data of its own column, and with OpenMP it must not let an exception
// out, because one that leaves the parallel loop ends the program.
void compute_columns_in_parallel(int32_t count, run_context& context,
                                 const std::function<void(int32_t column)>& column)
{
    const int32_t threads = std::max<int32_t>(node_thread_count(), 1);
    for (int32_t first = 0; first < count; first += threads) {
        const int32_t last = std::min(count, first + threads);
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(static, 1)
#endif
        for (int32_t i = first; i < last; ++i) column(i);
        context.progress(static_cast<double>(last) / static_cast<double>(count));
        if (context.cancelled()) return;
    }
}

void compute_columns_in_parallel(int32_t count, const std::function<void(int32_t column)>& column)
{
    compute_columns_in_parallel(count, program_run_context(), column);
}

// ------------------------------------------------------------------------
// Statistics and scans.

io_result<grid_statistics> grid_file_statistics(const std::string& file_name, run_context& context)
{
    context.status("Evaluating " + file_name + " grid statistics...");
    grid_object grid;
    if (io_error e = grid.load_from_file(file_name)) return e;
    grid_statistics s;
    // The area one node stands for; the volume is the sum of z times this area over the defined
    // nodes.
    s.cell_area = grid.xspacing * grid.yspacing;
    for (const auto& column : grid.nodes)
        for (const double v : column) {
            if (is_null_value(v)) {
                ++s.null_count;
                continue;
            }
            s.sum += v;
            ++s.node_count;
            s.volume += v * s.cell_area;
            update_min_max(s.zmin, s.zmax, v);
            // Values up to 1e-8 count as zero here, so rounding residue cannot become the smallest
            // positive value.
            if (v > 1e-8 && v < s.smallest_positive) s.smallest_positive = v;
        }
    // Without defined nodes the mean keeps its initial value, which avoids dividing by 0.
    if (s.node_count > 0) s.mean = s.sum / static_cast<double>(s.node_count);
    context.status("Computing standard deviation ...");
    // A second pass is needed because the deviations are taken from the finished mean. The divisor
    // is n - 1, hence at least two nodes: for 1, 2 and 3 the mean is 2, the squares add up to 2,
    // and the deviation is the root of 2 / 2, which is 1.
    if (s.node_count > 1) {
        double squares = 0;
        for (const auto& column : grid.nodes)
            for (const double v : column)
                if (!is_null_value(v)) squares += (v - s.mean) * (v - s.mean);
        s.standard_deviation = std::sqrt(std::fabs(squares / static_cast<double>(s.node_count - 1)));
    }
    return s;
}

io_result<grid_z_range> scan_grid_z_range(const std::string& file_name, run_context& context)
{
    context.status("Scanning " + file_name + " to determine z range ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(file_name)) return e;
    grid_z_range range;
    // Only nodes above -1e26 count, a different test from the one in grid_file_statistics. If none
    // passes, the range keeps its initial values and those are reported and returned.
    for (const auto& column : grid.nodes)
        for (const double v : column)
            if (above_minus_1e26(v)) update_min_max(range.zmin, range.zmax, v);
    context.status("   Z_min = " + format_real(6, range.zmin));
    context.status("   Z_max = " + format_real(6, range.zmax));
    return range;
}

// ------------------------------------------------------------------------
// Methods of grid_object.

io_error grid_object::normalize_file(const std::string& input_file, const std::string& output_file,
                                     double new_minimum, double new_maximum, run_context& context)
{
    // The statistics load the file into a grid of their own; this object is filled only after the
    // checks, and then holds the normalised grid as well as saving it.
    const io_result<grid_statistics> stats = grid_file_statistics(input_file, context);
    if (!stats) return stats.error;
    const double old_range = std::fabs(stats.value.zmax - stats.value.zmin);
    // The old range is the divisor below, so a grid without defined nodes or without relief is
    // refused.
    if (stats.value.node_count == 0 || is_negligible(old_range))
        return refused("The grid " + name_only(input_file) +
                       " is flat (its z minimum equals its maximum): normalising it has no result.");
    const double new_range = std::fabs(new_maximum - new_minimum);
    context.status("Normalizing grid ...");
    if (io_error e = load_from_file(input_file)) return e;
    const double zlow = stats.value.zmin;
    // The old minimum maps to new_minimum in both directions. With old values 10 to 30, a node of
    // 15 gives d = 0.25: a new range of 0 to 100 makes it 25, and one of 100 to 0 makes it 75. The
    // range itself is absolute, so the sign has to be chosen here.
    const bool rising = new_maximum > new_minimum;
    change_nodes(*this, context, [&](double v) {
        if (!above_null(v)) return v;
        const double d = (v - zlow) / old_range;
        return rising ? new_minimum + d * new_range : new_minimum - d * new_range;
    });
    return save_to_file(output_file);
}

io_error grid_object::standardize_file(const std::string& input_file, const std::string& output_file, bool absolute,
                                       bool use_cutoff, double cutoff, run_context& context)
{
    const io_result<grid_statistics> stats = grid_file_statistics(input_file, context);
    if (!stats) return stats.error;
    // The deviation divides every node below, and it is computed only from two nodes on.
    if (stats.value.node_count < 2 || is_negligible(stats.value.standard_deviation))
        return refused("The grid " + name_only(input_file) +
                       " has a standard deviation of 0: standardising it has no result.");
    context.status("Standardizing grid ...");
    if (io_error e = load_from_file(input_file)) return e;
    const double mean = stats.value.mean, deviation = stats.value.standard_deviation;
    change_nodes(*this, context, [&](double v) {
        if (!above_null(v)) return v;
        // The absolute value is taken before the cutoff, and that order decides what survives.
        // With mean 50, deviation 10 and cutoff 1, a node of 35 has z = -1.5: with absolute set it
        // becomes 1.5 and stays, without it -1.5 lies below the cutoff and becomes 0.
        double z = (v - mean) / deviation;
        if (absolute) z = std::fabs(z);
        if (use_cutoff && z < cutoff) z = 0;
        return z;
    });
    return save_to_file(output_file);
}

bool grid_object::assign_nodes(const TGridData& values)
{
    // The values must have exactly this grid's columns and rows. All sizes are checked before the
    // first change, so a refused call leaves the nodes as they were.
    if (values.size() != static_cast<size_t>(std::max(ncols, 0))) return false;
    for (const auto& column : values)
        if (column.size() != static_cast<size_t>(std::max(nrows, 0))) return false;
    nodes.resize(values.size());
    for (int32_t i = 0; i < ncols; ++i) {
        nodes[static_cast<size_t>(i)].resize(values[static_cast<size_t>(i)].size());
        for (int32_t j = 0; j < nrows; ++j) set_node(i, j, values[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    }
    return true;
}

// The mean position of the nodes weighted by their z. A node at x = 0 with z 1 and one at x = 10
// with z 3 give x = 30 / 4 = 7.5.
bool grid_object::centroid(double& x, double& y) const
{
    if (ncols <= 0 || nrows <= 0 || nodes.empty()) return false;
    double s = 0, sx = 0, sy = 0;
    // Bounded by the stored columns as well as by the count, so a grid whose storage is shorter
    // than its dimensions is not read past its end.
    for (int32_t i = 0; i < ncols && static_cast<size_t>(i) < nodes.size(); ++i) {
        const auto& column = nodes[static_cast<size_t>(i)];
        for (int32_t j = 0; j < nrows && static_cast<size_t>(j) < column.size(); ++j) {
            const double v = column[static_cast<size_t>(j)];
            if (!above_null(v)) continue;
            s += v;
            sx += v * x_of_column(i);
            sy += v * y_of_row(j);
        }
    }
    // The sum is near 0 when no node is defined, and also when positive and negative values cancel
    // out; x and y are then left unchanged.
    if (is_negligible(s)) return false;
    x = sx / s;
    y = sy / s;
    return true;
}

bool grid_object::copy_faults(const grid_object& source)
{
    // A source without faults does not clear the faults this grid already has.
    if (source.faults.empty()) return false;
    faults = source.faults;
    has_faults = true;
    fault_count = source.fault_count;
    idw_fault_multiplier = source.idw_fault_multiplier;
    return true;
}

// ------------------------------------------------------------------------
// Node-by-node operations.

io_error round_grid_file(const std::string& input_file, const std::string& output_file, double increment, run_context& context)
{
    // The increment is a divisor. A negative one passes and leads to the same multiples: 1.3
    // rounds to 1.5 with 0.5 and with -0.5.
    if (!std::isfinite(increment) || increment == 0)
        return refused("Rounding needs an increment other than 0, not " + format_real(6, increment) + ".");
    grid_object grid;
    if (io_error e = grid.load_from_file(input_file)) return e;
    // nearbyint follows the current rounding mode, by default to the nearest whole number with
    // halves going to the even one. With an increment of 0.5, 1.3 gives 2.6, then 3, then 1.5,
    // while 1.25 gives 2.5, then 2, then 1.
    change_nodes(grid, context, [&](double v) { return above_null(v) ? increment * std::nearbyint(v / increment) : v; });
    return grid.save_to_file(output_file);
}

io_error grid_constant_math(int32_t operation, const std::string& input_file, const std::string& output_file,
                            double constant, run_context& context)
{
    context.status("Performing grid & constant math ...");
    context.status("   Input = " + input_file);
    context.status("   Constant = " + format_real(6, constant));
    context.status("   Output = " + output_file);
    // Refused before the input is read, so the division in the loop needs no test for zero.
    if (operation == 4 && constant == 0)
        return refused("Grid & constant math cannot divide by a constant of 0; nothing was written to " +
                       name_only(output_file) + ".");
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;
    grid_object out = map_nodes(input, context, [&](double v) {
        // Anything below -1e26 is written as NULL_NODE itself, so slightly different null values
        // come out uniform.
        if (v < -1e26) return NULL_NODE;
        // An operation code other than 1 to 4 gives 0 at each defined node.
        switch (operation) {
        case 1: return v + constant;
        case 2: return v - constant;
        case 3: return v * constant;
        case 4: return v / constant;
        default: return 0.0;
        }
    });
    return out.save_to_file(output_file);
}

io_error grid_grid_math(int32_t operation, const std::string& grid_a_file, const std::string& grid_b_file,
                        const std::string& output_file, run_context& context)
{
    context.status("Performing grid math ...");
    grid_object a, b;
    if (io_error e = a.load_from_file(grid_a_file)) return e;
    if (io_error e = b.load_from_file(grid_b_file)) return e;
    // Must come before the loop, which uses the first grid's counts to index both grids.
    if (!grids_match(a, b)) return mismatch(grid_a_file, grid_b_file);
    grid_object out = grid_like(a);
    for (int32_t i = 0; i < a.ncols; ++i) {
        for (int32_t j = 0; j < a.nrows; ++j) {
            const double va = a.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            const double vb = b.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            double r = 0;
            // A node that is null in either grid is null in the result; otherwise the null value
            // would enter the arithmetic as a huge number.
            if (!above_null(va) || !above_null(vb)) r = NULL_NODE;
            else switch (operation) {
                case 1: r = va + vb; break;
                case 2: r = va - vb; break;
                case 3: r = va * vb; break;
                // Dividing by an exact 0 gives 0, not a null node.
                case 4: r = vb == 0 ? 0.0 : va / vb; break;
                default: r = 0.0;
                }
            out.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] = r;
        }
        context.progress(static_cast<double>(i + 1) / std::max(a.ncols, 1));
    }
    return out.save_to_file(output_file);
}

io_error grid_absolute_values(const std::string& input_file, const std::string& output_file, run_context& context)
{
    context.status("Computing absolute values of grid nodes ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(input_file)) return e;
    // Nulls are passed through, since fabs would turn them into huge positive values that no null
    // test recognises.
    change_nodes(grid, context, [](double v) { return above_null(v) ? std::fabs(v) : v; });
    return grid.save_to_file(output_file);
}

io_error grid_density_conversion(const std::string& input_file, const std::string& output_file, double factor, run_context& context)
{
    context.status("Performing density conversion ...");
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;
    // Turns a value per unit area into an amount per cell. With spacings of 10 and 20 and a factor
    // of 0.5, k is 100, so a node of 0.3 becomes 30.
    const double k = input.xspacing * input.yspacing * factor;
    grid_object out = map_nodes(input, context, [&](double v) { return above_null(v) ? v * k : v; });
    return out.save_to_file(output_file);
}

io_error grid_range_filter(const std::string& input_file, const std::string& output_file, const range_filter& f, run_context& context)
{
    context.status("Performing grid filtering ...");
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;
    grid_object out = map_nodes(input, context, [&](double v) {
        if (!not_null(v)) return v;
        // The upper test comes first and the lower one sees its replacement. With values above 100
        // replaced by 0 and values below 5 replaced by 5, a node of 150 becomes 0 and then 5. A
        // value equal to a cutoff is kept.
        if (f.upper && v > f.upper_cutoff) v = f.upper_replacement;
        if (f.lower && v < f.lower_cutoff) v = f.lower_replacement;
        return v;
    });
    return out.save_to_file(output_file);
}

io_error grid_boolean_filter(const std::string& input_file, const std::string& output_file, double minimum,
                             double maximum, run_context& context)
{
    context.status("Performing boolean grid filtering ...");
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;
    // Both bounds belong to the interval. Nulls are not singled out: they lie outside any ordinary
    // interval and become 0, so the result marks them like other values out of range.
    grid_object out = map_nodes(input, context, [&](double v) { return minimum <= v && v <= maximum ? 1.0 : 0.0; });
    return out.save_to_file(output_file);
}

// ------------------------------------------------------------------------
// Resampling, distance classes, smoothing, clipping.

io_error resample_grid_file(const std::string& input_file, const std::string& output_file, int32_t sectors, run_context& context)
{
    // The upper limit keeps the whole-degree sector width below at 1 or more, so it can serve as a
    // divisor.
    if (sectors < 1 || sectors > 360)
        return refused("Resampling needs a sector count of 1 to 360, not " + int_to_text(sectors) + ".");
    const project_dimension_values* project = current_project_dimensions();
    if (!project) return refused("Resampling needs the project dimensions, and there are none.");
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;

    grid_object out;
    const int32_t ncols = std::max<int32_t>(project->Xnodes, 0), nrows = std::max<int32_t>(project->Ynodes, 0);
    // The new lattice comes from the project and not from the input. Its maximum is the position
    // of the last node, so 11 nodes at a spacing of 10 span 100.
    out.set_dimensions({project->Xmin, project->Xmin + (ncols - 1) * project->Xspacing, project->Xspacing, ncols,
                        project->Ymin, project->Ymin + (nrows - 1) * project->Yspacing, project->Yspacing, nrows});
    context.status("Resampling grid ...");

    // The defined input nodes, in column order.
    struct source_node {
        double x, y, z;
    };
    // Collected once, since each output node scans the whole list; undefined input nodes are
    // thereby out of the inner loop.
    std::vector<source_node> sources;
    for (int32_t i = 0; i < input.ncols; ++i)
        for (int32_t j = 0; j < input.nrows; ++j) {
            const double v = input.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (not_null(v)) sources.push_back({input.x_of_column(i), input.y_of_row(j), v});
        }

    // Whole-number division, which may leave some degrees over: 7 sectors are 51 wide and cover
    // azimuths 0 to 356.
    const int32_t width = 360 / sectors;
    // For each output node the nearest source in each sector is found, and these are averaged by
    // inverse squared distance. The threads share the source list for reading only and write to
    // separate columns of the output.
    compute_columns_in_parallel(out.ncols, context, [&](int32_t i) {
        struct slot {
            double d2 = 0, z = 0;
            bool used = false;
        };
        // Allocated per column, which keeps it private to the thread, and cleared for each node
        // instead of being allocated again.
        std::vector<slot> sector_nearest(static_cast<size_t>(sectors));
        const double x = out.x_of_column(i);
        for (int32_t j = 0; j < out.nrows; ++j) {
            const double y = out.y_of_row(j);
            std::fill(sector_nearest.begin(), sector_nearest.end(), slot{});
            bool coincident = false;
            double value = NULL_NODE;
            for (const source_node& s : sources) {
                const double d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
                // A source on the node itself gives its value directly; its distance of about 0
                // would otherwise be a divisor below.
                if (is_negligible(d2)) {
                    value = s.z;
                    coincident = true;
                    break;
                }
                // The whole-degree azimuth a lies in sector k when k w <= a
                // <= k w + w - 1: the sectors do not overlap, so k = a div
                // w when that sector exists (azimuths past the last one,
                // up to 360, belong to none).
                const int32_t a = static_cast<int32_t>(std::nearbyint(azimuth_between_points(x, y, s.x, s.y)));
                // With 7 sectors, azimuth 100 gives 100 / 51 = 1, and azimuth 358 gives 7, which
                // the next test drops.
                const int32_t k = a / width;
                if (a >= 0 && k < sectors) {
                    slot& sl = sector_nearest[static_cast<size_t>(k)];
                    // Of two sources equally far away the first in column order stays.
                    if (!sl.used || d2 < sl.d2) sl = {d2, s.z, true};
                }
            }
            if (!coincident) {
                // Squared distances of 4 and 16 with z 10 and 20 give (2.5 + 1.25) / (0.25 +
                // 0.0625) = 12. Empty sectors add nothing, and with no sector used the weights
                // stay 0 and the node becomes null.
                double weighted = 0, weights = 0;
                for (const slot& sl : sector_nearest)
                    if (sl.used) {
                        weighted += sl.z / sl.d2;
                        weights += 1.0 / sl.d2;
                    }
                value = is_negligible(weights) ? NULL_NODE : weighted / weights;
            }
            out.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] = value;
        }
    });
    return out.save_to_file(output_file);
}

io_result<std::array<double, 4>> grid_distance_qualification(const std::string& value_file,
                                                              const std::string& distance_file, double limit1,
                                                              double limit2, double limit3, run_context& context)
{
    context.status("Performing distance qualifications ...");
    grid_object values, distances;
    if (io_error e = values.load_from_file(value_file)) return e;
    if (io_error e = distances.load_from_file(distance_file)) return e;
    if (!grids_match(values, distances)) return mismatch(value_file, distance_file);
    std::array<double, 4> sums{0, 0, 0, 0};
    for (int32_t i = 0; i < values.ncols; ++i)
        for (int32_t j = 0; j < values.nrows; ++j) {
            const double node = values.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // Negative values count as 0, which covers the null nodes too.
            const double v = node >= 0 ? node : 0.0;
            const double d = distances.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // The tests run in order, so the limits are expected to ascend, and a distance equal
            // to a limit belongs to the nearer class. With limits 50, 100 and 200, a distance of
            // 100 adds to the second sum and 250 to the fourth. Written as a negated comparison, a
            // NaN distance falls into the first class.
            if (!(d > limit1)) sums[0] += v;
            else if (!(d > limit2)) sums[1] += v;
            else if (!(d > limit3)) sums[2] += v;
            else sums[3] += v;
        }
    return sums;
}

io_error grid_smooth_file(const std::string& input_file, const std::string& output_file, int32_t filter_size,
                          int32_t passes, const std::vector<xyz_point>* points, run_context& context)
{
    context.status("Smoothing grid ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(input_file)) return e;
    // The nearest node of every point, as reals: a point far outside the
    // lattice gives the extremes of int32.
    std::vector<std::array<double, 2>> point_nodes;
    if (points)
        for (const xyz_point& p : *points) point_nodes.push_back({double(grid.column_of_x(p.x)), double(grid.row_of_y(p.y))});
    // The square of offsets to visit; the circle given by reach then cuts it down. The radius is
    // about 1.56 times the filter size, so a square of twice the size always contains it.
    const int32_t half = 2 * std::max(filter_size, 0);
    // A squared radius in lattice steps. Filter size 1 gives 2.42, which takes in the diagonal
    // neighbours (2) but not the nodes two steps away (4); size 2 gives 9.68.
    const double reach = 2.0 * (1.1 * filter_size) * (1.1 * filter_size);
    const bool faulted = grid.has_faults && !grid.faults.empty();
    // A pass reads grid.nodes and writes here, so no node sees a neighbour already smoothed in the
    // same pass, and the threads can run in any order.
    TGridData next = grid.nodes;
    for (int32_t pass = 1; pass <= passes; ++pass) {
        context.status("Pass #" + int_to_text(pass) + "...");
        compute_columns_in_parallel(grid.ncols, context, [&](int32_t i) {
            const double xi = grid.x_of_column(i);
            for (int32_t j = 0; j < grid.nrows; ++j) {
                const double yj = grid.y_of_row(j);
                double weighted = 0, weights = 0;
                for (int32_t di = -half; di <= half; ++di) {
                    const int32_t a = i + di;
                    if (a < 0 || a >= grid.ncols) continue;
                    for (int32_t dj = -half; dj <= half; ++dj) {
                        const int32_t b = j + dj;
                        if (b < 0 || b >= grid.nrows) continue;
                        const double d2 = double(di) * di + double(dj) * dj;
                        if (d2 > reach) continue;
                        const double v = grid.nodes[static_cast<size_t>(a)][static_cast<size_t>(b)];
                        if (!above_null(v)) continue;
                        // A neighbour behind a fault has no influence. The node itself is exempt,
                        // as there is no line to test.
                        if (faulted && d2 > 0 && grid.crosses_fault(xi, yj, grid.x_of_column(a), grid.y_of_row(b)))
                            continue;
                        // Distances count lattice steps, not map units. The node and its direct
                        // neighbours weigh 1 and diagonal ones 0.5: a node of 10 with a direct
                        // neighbour of 20 and a diagonal one of 40 gives 50 / 2.5 = 20.
                        const double w = d2 == 0 ? 1.0 : 1.0 / d2;
                        weighted += w * v;
                        weights += w;
                    }
                }
                // The control points pull on each node without a limit of reach or a fault test,
                // in every pass. The list runs parallel to points and is empty when points is
                // null, so the pointer is not followed then.
                for (size_t k = 0; k < point_nodes.size(); ++k) {
                    // Subtracted as reals, because with a point at the extremes of int32 a
                    // whole-number difference could overflow.
                    const double ci = i - point_nodes[k][0], cj = j - point_nodes[k][1];
                    const double d2 = ci * ci + cj * cj;
                    const double w = d2 == 0 ? 1.0 : 1.0 / d2;
                    weighted += w * (*points)[k].z;
                    weights += w;
                }
                // A null node is filled when a defined neighbour or a control point contributes,
                // and stays null only without any weight.
                next[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    is_negligible(weights) ? NULL_NODE : weighted / weights;
            }
        });
        // The next pass starts from this result. The sizes agree, as next began as a copy of the
        // same nodes.
        grid.assign_nodes(next);
    }
    return grid.save_to_file(output_file);
}

io_error grid_polygon_clip(const std::string& input_file, const std::string& output_file,
                           const std::string& polygon_file, int32_t mode, double inside_value, double outside_value,
                           const std::string& inside_grid_file, const std::string& outside_grid_file, run_context& context)
{
    context.status("Clipping grid model ...");
    polystream_object polygon;
    // The polygon reader reports failure by exception; it is turned into an io_error here like the
    // other failures.
    try {
        polygon.load_from_file(polygon_file);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_open, e.what()};
    }
    grid_object input;
    if (io_error e = input.load_from_file(input_file)) return e;
    grid_object other;
    const std::string& other_file = mode == 3 ? inside_grid_file : outside_grid_file;
    // Only modes 3 and 4 take values from a second grid. It must match the input, because it is
    // indexed with the input's columns and rows.
    if (mode == 3 || mode == 4) {
        if (io_error e = other.load_from_file(other_file)) return e;
        if (!grids_match(input, other)) return mismatch(input_file, other_file);
    }
    grid_object out = grid_like(input);
    for (int32_t i = 0; i < input.ncols; ++i) {
        for (int32_t j = 0; j < input.nrows; ++j) {
            const size_t ci = static_cast<size_t>(i), rj = static_cast<size_t>(j);
            const bool inside = polygon.contains_point(input.x_of_column(i), input.y_of_row(j));
            double v = input.nodes[ci][rj];
            // Modes 1 and 3 replace the nodes inside the polygon, by a constant or by the other
            // grid, and modes 2 and 4 do the same outside. The remaining nodes keep the input
            // value, and so does the whole grid under another mode. Null nodes are replaced like
            // defined ones.
            if (inside && mode == 1) v = inside_value;
            else if (inside && mode == 3) v = other.nodes[ci][rj];
            else if (!inside && mode == 2) v = outside_value;
            else if (!inside && mode == 4) v = other.nodes[ci][rj];
            out.nodes[ci][rj] = v;
        }
        context.progress(static_cast<double>(i + 1) / std::max(input.ncols, 1));
    }
    // grid_like made the output without faults, so they are carried over before saving.
    out.copy_faults(input);
    return out.save_to_file(output_file);
}
