/*
 * Works on whole grids: each utility loads its input, changes the node values and saves the
 * result, or passes the file names on to the grid operations. The slope chain goes through
 * temporary files: compute_first_derivative writes a dip and a direction for each node,
 * read_first_derivative loads the pairs, and assign_from_derivative puts one of the two back into
 * the nodes. These three must agree on the order, columns outside and rows inside. Values at or
 * below -9.99999e26 count as null.
 */
#include "gridtools/grid_utilities.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridtools/routine_ids.h"

namespace {

std::string file_name_only(const std::string& file) { return std::filesystem::path(file).filename().string(); }

// Cleaning up must not hide the result of the run, so a failed removal is ignored and an empty
// name, meaning no file was made, is skipped.
void erase_file(const std::string& file)
{
    std::error_code ignored;
    if (!file.empty()) std::filesystem::remove(file, ignored);
}

// The dips and dip directions of a first-derivative file, node by node.
io_error read_first_derivative(const std::string& file, const grid_object& grid, std::vector<double>& values)
{
    // Two doubles for each node: 3 columns by 4 rows make 24 values. A shorter file fails the read
    // below.
    const size_t count = 2 * static_cast<size_t>(grid.ncols) * static_cast<size_t>(grid.nrows);
    std::ifstream in(file, std::ios::binary);
    values.assign(count, 0.0);
    if (!in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(double))))
        return {io_error_code::cannot_read, "Cannot read the first-derivative file \"" + file + "\"."};
    return {};
}

// Every node from its dip (index 0) or dip direction (index 1), the dip
// converted by the factor unless it is null.
void assign_from_derivative(grid_object& grid, const std::vector<double>& values, int index, double factor)
{
    // Walks the pairs in the order they were written. With 4 rows, column 1 and row 2 start at k =
    // 2 x (1 x 4 + 2) = 12, so the dip is at 12 and the direction at 13.
    size_t k = 0;
    for (int32_t i = 0; i < grid.ncols; ++i)
        for (int32_t j = 0; j < grid.nrows; ++j, k += 2) {
            const double v = values[k + static_cast<size_t>(index)];
            grid.set_node(i, j, v <= -9.99999e26 ? NULL_NODE : v * factor);
        }
}

// Units 2 stretches a first-derivative dip of 90 to 100, so 45 gives 50. Units 3 multiplies by pi
// / 180, so 90 gives about 1.571. Other units leave the dip as it is.
double dip_factor(int32_t units, bool second_derivative)
{
    if (units == 2) return second_derivative ? 1.0 / 90.0 : 1.0 / 0.9;
    if (units == 3) return 0.017453292519943295;
    return 1.0;
}

} // namespace

// ---- Removal of small areas ----

void grid_min_area_filter_object::filter(grid_object& grid, double min_value, double min_area, run_context& context)
{
    // A flood fill over the four direct neighbours. A patch starts at a node above min_value and
    // spreads over nodes at or above it; its values are put back only if it is large enough, and
    // other nodes that are not null end as 0.
    const int32_t ncols = grid.ncols, nrows = grid.nrows;
    const double cell_area = grid.xspacing * grid.yspacing;
    const auto index = [nrows](int32_t i, int32_t j) { return static_cast<size_t>(i) * nrows + j; };
    std::vector<uint8_t> visited(static_cast<size_t>(ncols) * nrows, 0);
    // The original values are kept apart, because the nodes are zeroed next while the fill still
    // compares and restores them.
    const TGridData input = grid.nodes;
    const auto value = [&input](int32_t i, int32_t j) { return input[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
    const auto is_null = [](double v) { return v <= -9.99999e26; };
    for (auto& column : grid.nodes)
        for (double& v : column)
            if (!is_null(v)) v = 0;

    // An explicit stack lets a patch grow to many nodes without deep recursion.
    std::vector<std::pair<int32_t, int32_t>> stack, members;
    // Up, right, down, left.
    static const int32_t steps[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int32_t i = 0; i < ncols; ++i) {
        for (int32_t j = 0; j < nrows; ++j) {
            if (visited[index(i, j)] || is_null(value(i, j)) || !(value(i, j) > min_value)) continue;
            double area = 0;
            members.clear();
            stack.assign(1, {i, j});
            // Nodes are marked when pushed, not when popped; otherwise two neighbours could push
            // the same node and its area would count twice.
            visited[index(i, j)] = 1;
            while (!stack.empty()) {
                const auto [c, r] = stack.back();
                stack.pop_back();
                area += cell_area;
                // A node equal to min_value adds area and links parts of a patch, but is not
                // restored and stays 0.
                if (value(c, r) > min_value) members.push_back({c, r});
                for (const auto& s : steps) {
                    const int32_t nc = c + s[0], nr = r + s[1];
                    if (nc < 0 || nc >= ncols || nr < 0 || nr >= nrows || visited[index(nc, nr)]) continue;
                    const double v = value(nc, nr);
                    if (is_null(v) || !(v >= min_value)) continue;
                    visited[index(nc, nr)] = 1;
                    stack.push_back({nc, nr});
                }
            }
            // The limit itself is not enough: with cells of 100 and a min_area of 300, three cells
            // are dropped and four are kept.
            if (area > min_area)
                for (const auto& m : members)
                    grid.nodes[static_cast<size_t>(m.first)][static_cast<size_t>(m.second)] = value(m.first, m.second);
        }
        context.progress(static_cast<double>(i + 1) / ncols);
    }
}

io_error grid_min_area_filter_object::run(run_context& context) const
{
    context.status("Removing small areas ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(input_file)) return e;
    filter(grid, min_value, min_area, context);
    return grid.save_to_file(output_file);
}

io_error grid_min_area_filter_object::run() const { return run(program_run_context()); }

// ---- Density and limit filter ----

io_error grid_density_object::run(run_context&) const
{
    return grid_density_conversion(input_grid, output_grid, density_factor);
}

io_error grid_limit_filter_object::run(run_context& context) const
{
    context.status("Performing grid filtering ...");
    grid_object a, b;
    if (io_error e = a.load_from_file(grid_a)) return e;
    if (io_error e = b.load_from_file(grid_b)) return e;
    // Has to come before the loop, which indexes the second grid with the dimensions of the first.
    if (!grids_match(a, b))
        return {io_error_code::bad_value,
                "Grid dimensions must match [" + file_name_only(grid_a) + "," + file_name_only(grid_b) + "]."};
    for (int32_t i = 0; i < a.ncols; ++i) {
        for (int32_t j = 0; j < a.nrows; ++j) {
            const double va = a.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            const double vb = b.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // Nulls take part as very low numbers: the minimum is null where either node is, the
            // maximum takes the other node's value. The result goes into the first grid, which is
            // then saved.
            a.set_node(i, j, low_pass != 0 ? std::min(va, vb) : std::max(va, vb));
        }
        context.progress(static_cast<double>(i + 1) / a.ncols);
    }
    return a.save_to_file(grid_c);
}

// ---- Slope, aspect and second derivative ----

io_result<std::string> compute_first_derivative(grid_object& grid, run_context& context)
{
    // On success the file belongs to the caller, who has to delete it.
    const std::string file = make_temp_file_name("SLP");
    std::vector<double> values;
    values.reserve(2 * static_cast<size_t>(grid.ncols) * grid.nrows);
    for (int32_t i = 0; i < grid.ncols; ++i) {
        // The last column has no right neighbour and takes the left one: of 5 columns, i = 4 uses
        // 3. The rows do the same below.
        const int32_t ib = i + 1 < grid.ncols ? i + 1 : i - 1;
        for (int32_t j = 0; j < grid.nrows; ++j) {
            const int32_t jc = j + 1 < grid.nrows ? j + 1 : j - 1;
            const double za = grid.get_node(i, j), zb = grid.get_node(ib, j), zc = grid.get_node(i, jc);
            double dip = NULL_NODE, direction = NULL_NODE;
            if (ib >= 0 && jc >= 0 && za > -9.99999e26 && zb > -9.99999e26 && zc > -9.99999e26)
                plane_from_three_points({grid.x_of_column(i), grid.y_of_row(j), za},
                                        {grid.x_of_column(ib), grid.y_of_row(j), zb},
                                        {grid.x_of_column(i), grid.y_of_row(jc), zc}, dip, direction);
            // Pushed for null nodes too, since a pair is found by its position alone.
            values.push_back(dip);
            values.push_back(direction);
        }
        context.progress(static_cast<double>(i + 1) / grid.ncols);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    out.close();
    if (!out) {
        erase_file(file);
        return io_error{io_error_code::cannot_write, "Cannot write the first-derivative file \"" + file + "\"."};
    }
    return file;
}

io_error compute_slope_aspect_grids(const slope_aspect_options& o, run_context& context)
{
    context.status("Loading " + o.input_file + " ...");
    grid_object grid;
    if (io_error e = grid.load_from_file(o.input_file)) return e;

    context.status("Computing first derivative...");
    const io_result<std::string> first = compute_first_derivative(grid, context);
    if (!first.ok()) return first.error;
    std::string second_file;
    // Each way out from here on goes through this, so the temporary files are removed on failure
    // as well. It captures by reference and so sees second_file once that is set; until then the
    // name is empty and is skipped.
    const auto finish = [&](io_error e) {
        erase_file(first.value);
        erase_file(second_file);
        return e;
    };
    std::vector<double> values;
    if (io_error e = read_first_derivative(first.value, grid, values)) return finish(e);

    context.status("Computing slope...");
    assign_from_derivative(grid, values, 0, dip_factor(o.units, false));
    if (o.calc_slope)
        if (io_error e = grid.save_to_file(o.slope_grid)) return finish(e);

    context.status("Computing aspect...");
    // Filled from the values read earlier, not from the nodes, which hold the scaled slope by now.
    assign_from_derivative(grid, values, 1, 1.0);
    if (o.calc_aspect)
        if (io_error e = grid.save_to_file(o.aspect_grid)) return finish(e);

    if (!o.derivative_grid.empty()) {
        context.status("Initializing 2nd-derivative model...");
        // The second pass differentiates the dips themselves, so they are put back without the
        // units factor, which is applied to its result alone.
        assign_from_derivative(grid, values, 0, 1.0);
        context.status("Computing second-derivative grid");
        const io_result<std::string> second = compute_first_derivative(grid, context);
        if (!second.ok()) return finish(second.error);
        // Set before the read, so that a failed read still gets the file removed.
        second_file = second.value;
        std::vector<double> second_values;
        if (io_error e = read_first_derivative(second_file, grid, second_values)) return finish(e);
        assign_from_derivative(grid, second_values, 0, dip_factor(o.units, true));
        if (o.calc_derivative)
            if (io_error e = grid.save_to_file(o.derivative_grid)) return finish(e);
    }
    return finish({});
}

// The units and the second-derivative members keep the defaults of slope_aspect_options.
io_error compute_slope_aspect_grids(const std::string& input_file, const std::string& slope_grid,
                                    const std::string& aspect_grid, run_context& context)
{
    slope_aspect_options o;
    o.input_file = input_file;
    o.calc_slope = o.calc_aspect = true;
    o.slope_grid = slope_grid;
    o.aspect_grid = aspect_grid;
    return compute_slope_aspect_grids(o, context);
}

io_error run_grid_absolute(const grid_absolute_options& o, run_context&)
{
    return grid_absolute_values(o.input_file, o.output_file);
}

void register_grid_utility_routines()
{
    namespace R = routine;
    register_routine(R::grid_absolute, run_grid_absolute);
    register_routine(R::grid_density,
                     [](const grid_density_object& o, run_context& context) { return o.run(context); });
    register_routine(R::grid_min_area_filter,
                     [](const grid_min_area_filter_object& o, run_context& context) { return o.run(context); });
    register_routine(R::grid_limit_filter,
                     [](const grid_limit_filter_object& o, run_context& context) { return o.run(context); });
    // The function is overloaded; the lambda's parameters pick the version that takes the options.
    register_routine(R::grid_slope_aspect, [](const slope_aspect_options& o, run_context& context) {
        return compute_slope_aspect_grids(o, context);
    });
}
