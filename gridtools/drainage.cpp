/*
 * Follows flow across a grid surface by stepping from point to point along the aspect, and builds
 * a count grid and a 3D diagram from the paths. Both start from slope and aspect grids, trace from
 * many nodes with the same tracer, and differ in what they keep: one counts where steps end, the
 * other smooths whole paths and lifts them onto the elevation. Pits can be filled first, since a
 * closed depression would stop or trap a path. Intermediate grids of the count run pass through
 * temporary files, so each stage must succeed before the next one loads its result.
 */
#include "gridtools/drainage.h"

#include <cmath>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/grid_object.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/routine_ids.h"
#include "gridtools/slope_maps.h"
#include "scene/scene_writer.h"

namespace {

// Ends paths that circle among three or more nodes, which the step-back test in trace does not
// notice.
constexpr int32_t most_flow_steps = 100;

// The column is the first index. Nothing is checked here, so callers must have established that
// both indices lie inside the grid.
double node_at(const grid_object& g, int32_t i, int32_t j)
{
    return g.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

// Written as a negation so that a value that is not a number counts as null as well.
bool is_null(double v) { return !(v > -9.99999e26); }

} // namespace

// ---- The flow tracer ----

flow_tracer::flow_tracer(const grid_object& slope, const grid_object& aspect, double min_dip, double max_dip)
    : slope_(slope), aspect_(aspect), min_dip_(min_dip), max_dip_(max_dip)
{
}

// The tracer holds references to both grids, so they must outlive it. Indices are worked out on
// the aspect grid and used on the slope grid too, which requires the two to have the same lattice.
std::vector<flow_step> flow_tracer::trace(int32_t column, int32_t row,
                                          const std::function<void(const flow_step&)>& on_step) const
{
    std::vector<flow_step> steps;
    const double step_length = aspect_.xspacing;
    // Both lengths come from the x spacing, also for moves along y. With a spacing of 10 a step is
    // 10 long and the step-back tolerance is 1.
    const double threshold = 0.1 * aspect_.xspacing;
    double x = aspect_.x_of_column(column), y = aspect_.y_of_row(row);
    // The start of the previous accepted step; none before the first.
    bool have_previous = false;
    double previous_x = 0, previous_y = 0;
    for (int32_t count = 1; count <= most_flow_steps; ++count) {
        const int32_t i = aspect_.column_of_x(x), j = aspect_.row_of_y(y);
        // Matters for the starting node only, since later points have already passed the narrower
        // test on the next point below.
        if (i < 0 || i >= aspect_.ncols || j < 0 || j >= aspect_.nrows) break;
        const double s = node_at(slope_, i, j), a = node_at(aspect_, i, j);
        if (is_null(s) || is_null(a) || s < min_dip_ || s > max_dip_) break;
        double next_x = 0, next_y = 0;
        point_at_azimuth(next_x, next_y, x, y, a, step_length);
        const int32_t ni = aspect_.column_of_x(next_x), nj = aspect_.row_of_y(next_y);
        if (ni < 1 || ni > aspect_.ncols - 1 || nj < 1 || nj > aspect_.nrows - 1) break;
        // Catches two nodes that point at each other. With a spacing of 10, a step east from (100,
        // 100) to (110, 100) followed by an aspect of due west leads back to (100, 100), so the
        // path ends with its first step alone.
        if (have_previous && std::fabs(next_x - previous_x) < threshold && std::fabs(next_y - previous_y) < threshold)
            break;
        const flow_step step{x, y, next_x, next_y};
        steps.push_back(step);
        if (on_step) on_step(step);
        have_previous = true;
        // Stored before x and y move on, so the next round compares against where this step began
        // and not where it ended.
        previous_x = x;
        previous_y = y;
        x = next_x;
        y = next_y;
    }
    return steps;
}

std::vector<xy_point> smoothed_flow_path(const std::vector<flow_step>& steps)
{
    std::vector<xy_point> out;
    if (steps.size() < 3) return out;
    std::vector<xy_point> vertices{{steps.front().x1, steps.front().y1}};
    for (const flow_step& s : steps) vertices.push_back({s.x2, s.y2});
    // Means are taken from the unsmoothed vertices, so one result does not feed the next. Vertices
    // (0, 0), (10, 0), (10, 10) and (20, 10) give about (6.67, 3.33) and (13.33, 6.67).
    for (size_t k = 1; k + 1 < vertices.size(); ++k)
        out.push_back({(vertices[k - 1].x + vertices[k].x + vertices[k + 1].x) / 3,
                       (vertices[k - 1].y + vertices[k].y + vertices[k + 1].y) / 3});
    return out;
}

void for_each_flow_seed(const grid_object& grid, int32_t spacing,
                        const std::function<void(int32_t column, int32_t row)>& visit)
{
    // A step of 0 would never leave the loops below. With 8 columns and a spacing of 3 the seeds
    // lie in columns 1, 4 and 7.
    const int32_t step = spacing < 1 ? 1 : spacing;
    for (int32_t i = 1; i <= grid.ncols - 1; i += step)
        for (int32_t j = 1; j <= grid.nrows - 1; j += step) visit(i, j);
}

// ---- Pit removal ----

bool remove_grid_pits(grid_object& grid, int32_t pass_limit)
{
    static const int32_t around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int32_t pass = 0; pass < pass_limit; ++pass) {
        bool changed = false;
        // Staying two nodes in from index 0 and from the count keeps neighbours within 1 to ncols
        // - 1 and 1 to nrows - 1, so the lookups need no bounds test and column and row 0 are not
        // read.
        for (int32_t i = 2; i <= grid.ncols - 2; ++i) {
            for (int32_t j = 2; j <= grid.nrows - 2; ++j) {
                const double v = node_at(grid, i, j);
                if (is_null(v)) continue;
                double sum = 0;
                bool below_one = false, above_one = false, null_beside = false;
                for (const auto& d : around) {
                    const double n = node_at(grid, i + d[0], j + d[1]);
                    if (is_null(n)) {
                        null_beside = true;
                        break;
                    }
                    sum += n;
                    below_one = below_one || v < n;
                    above_one = above_one || v > n;
                }
                // A node level with all its neighbours is not below any and stays, so flat areas
                // do not keep the passes going. After a null the sum is incomplete, which is why
                // such a node must be skipped.
                if (null_beside || above_one || !below_one) continue;
                // Later nodes of the same pass already see the new value. Two adjacent nodes at 0
                // within a rim of 8 become 7 and then 7.875, and the next pass lifts the first to
                // about 7.98: they creep toward the rim, hence the pass limit.
                grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] = sum / 8;
                changed = true;
            }
        }
        // Success takes a pass without changes, so a grid that had pits needs at least two passes.
        if (!changed) return true;
    }
    return false;
}

io_error remove_pits(const std::string& input_file, const std::string& output_file, run_context& context)
{
    grid_object grid;
    if (io_error e = grid.load_from_file(input_file)) return e;
    context.status("Removing pits (closed depressions) ...");
    if (!remove_grid_pits(grid))
        context.status("Pit removal stopped after 1000 passes: closed depressions with flat floors remain.");
    return grid.save_to_file(output_file);
}

// ---- Drainage count grid ----

io_error make_drainage_grid(const drainage_grid_options& o, run_context& context)
{
    // The command runs without its options dialog: say which setting is
    // missing rather than that a grid without a name cannot be found.
    if (o.input_grid.empty())
        return {io_error_code::bad_value, "No grid model is chosen for the drainage grid (DRAINVOL INPUT_GRID)."};
    const std::string pit_free = make_temp_file_name("DePit");
    if (io_error e = remove_pits(o.input_grid, pit_free, context)) return e;
    const std::string slope_file = make_temp_file_name("Slope");
    const std::string aspect_file = make_temp_file_name("Aspect");
    if (io_error e = compute_slope_aspect_grids(pit_free, slope_file, aspect_file, context)) return e;
    grid_object slope, aspect;
    if (io_error e = slope.load_from_file(slope_file)) return e;
    if (io_error e = aspect.load_from_file(aspect_file)) return e;
    grid_object count;
    count.set_dimensions({aspect.xmin, aspect.xmax, aspect.xspacing, aspect.ncols, aspect.ymin, aspect.ymax,
                          aspect.yspacing, aspect.nrows});
    // With options of 0 to 90 and slopes from 2.5 to 37 the window becomes 2.5 to 37. This relies
    // on the z range of the loaded slope grid.
    const double min_dip = std::max(o.min_dip, slope.zmin);
    const double max_dip = std::min(o.max_dip, slope.zmax);
    context.status("Isolating tubes ...");
    const flow_tracer tracer(slope, aspect, min_dip, max_dip);
    // No bounds test is needed, because the tracer accepts only steps ending inside the aspect
    // grid and the count grid has the same lattice. Only arrivals count: if columns 1 to 3 of a
    // row flow due east and the path stops at column 4, columns 2, 3 and 4 receive 1, 2 and 3.
    const auto add_step = [&count](const flow_step& s) {
        const int32_t i = count.column_of_x(s.x2), j = count.row_of_y(s.y2);
        count.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] += 1;
    };
    for (int32_t i = 1; i <= aspect.ncols - 1; ++i) {
        for (int32_t j = 1; j <= aspect.nrows - 1; ++j) tracer.trace(i, j, add_step);
        context.progress(static_cast<double>(i + 1) / aspect.ncols);
    }
    return count.save_to_file(o.output_grid);
}

// ---- 3D drainage diagram ----

io_result<std::vector<drainage_path>> flow_diagram_paths(const flow_diagram_options& o, run_context& context,
                                                         const std::function<int32_t()>& random_path_colour)
{
    std::string elevation_file = o.grid_file;
    if (o.remove_pits) {
        elevation_file = make_temp_file_name("NoPits");
        if (io_error e = remove_pits(o.grid_file, elevation_file, context)) return e;
    }
    slopemap_object map;
    if (io_error e = map.load_slope_aspect(o.grid_file, context)) return e;
    grid_object elevation;
    if (io_error e = elevation.load_from_file(elevation_file)) return e;
    context.status("Isolating tubes ...");
    const flow_tracer tracer(map.slope_grid, map.aspect_grid, o.min_dip, o.max_dip);
    std::vector<drainage_path> paths;
    // No seed has column -1, so the first seed reports progress; after that it is reported once
    // per column, as seeds come column by column.
    int32_t last_column = -1;
    for_each_flow_seed(map.aspect_grid, o.spacing, [&](int32_t column, int32_t row) {
        if (column != last_column) {
            last_column = column;
            context.progress(static_cast<double>(column + 1) / map.aspect_grid.ncols);
        }
        // The size is compared as a signed 64-bit number so that a negative min_segments lets
        // paths through instead of turning into a huge unsigned limit. A random colour is drawn
        // only for paths that are kept.
        const std::vector<flow_step> steps = tracer.trace(column, row);
        if (steps.size() < 3 || static_cast<int64_t>(steps.size()) < o.min_segments) return;
        drainage_path path;
        path.colour = o.monochrome ? o.colour : (random_path_colour ? random_path_colour() : random_colour());
        path.width = o.thickness;
        for (const xy_point& p : smoothed_flow_path(steps)) {
            const int32_t i = elevation.column_of_x(p.x), j = elevation.row_of_y(p.y);
            if (i < 0 || i >= elevation.ncols || j < 0 || j >= elevation.nrows) continue;
            const double z = node_at(elevation, i, j);
            // Leaving out a null node joins the points on either side directly; the path is not
            // split.
            if (!is_null(z)) path.vertices.push_back({p.x, p.y, z});
        }
        paths.push_back(std::move(path));
    });
    // The tracer refers to these grids, so they may be released only after the last seed has been
    // traced.
    map.free_grids();
    return paths;
}

io_error write_drainage_scene(const std::vector<drainage_path>& paths)
{
    v3d_object scene;
    g_scene_writer = &scene;
    scene.begin_group("Drainage");
    for (const drainage_path& path : paths) {
        scene.begin_polyline("Path", make_line_type(path.colour, path.width, 0));
        for (const xyz_point& p : path.vertices) scene.write_vertex(p);
        scene.end_polyline("Path");
    }
    scene.end_group("Drainage");
    // The calls above are not checked one by one; a failure of the scene reaches the caller
    // through this result.
    return scene.finish();
}

// ---- The programs ----

io_error run_flow_diagram(const flow_diagram_options& o, run_context& context)
{
    begin_busy();
    const io_result<std::vector<drainage_path>> paths = flow_diagram_paths(o, context);
    io_error e = paths.error;
    // A failed path computation keeps its own error and writes no scene; otherwise the scene's
    // result takes its place.
    if (paths.ok()) e = write_drainage_scene(paths.value);
    end_busy();
    return e;
}

io_error run_depit(const depit_options& o, run_context& context)
{
    begin_busy();
    const io_error e = remove_pits(o.input_grid, o.output_grid, context);
    end_busy();
    return e;
}

void register_drainage_routines()
{
    namespace R = routine;
    const auto slope_map = [](slope_map_kind kind) {
        // The kind is captured by value, so each registered routine keeps its own after this
        // function returns.
        return [kind](const slope_map_options& o, run_context& context) { return make_slope_map(kind, o, context); };
    };
    register_routine(R::run_downhill_map, slope_map(slope_map_kind::downhill));
    register_routine(R::run_uphill_map, slope_map(slope_map_kind::uphill));
    register_routine(R::run_sd_grid_map, slope_map(slope_map_kind::strike_dip));
    register_routine(R::run_flow_map, slope_map(slope_map_kind::flow));
    register_routine(R::run_flow_diagram, run_flow_diagram);
    register_routine(R::run_drainage_grid, [](const drainage_grid_options& o, run_context& context) {
        // The busy state is set around the call because make_drainage_grid has several early
        // returns; here end_busy is reached after each of them.
        begin_busy();
        const io_error e = make_drainage_grid(o, context);
        end_busy();
        return e;
    });
    register_routine(R::depit_grid, run_depit);
}
