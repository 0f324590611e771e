// The unit solids: panel strips between two grids along a segment, the
// thin-node clipping, a unit's top, base and side curtains with its
// volume and mass in the current scene, and the unit volume itself. Each
// reports through the run context it is handed; a grid that does not
// read or write is given back, not shown.
#include "diagramprograms/unit_solids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/error_object.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/strat_model.h"
#include "gridding/grid_operations.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

// The unknown density of a stratigraphy type, and the mass of such a unit.
constexpr double unknown_density = -1.7e308;

bool solid_file_exists(const std::string& file)
{
    // The error_code overload makes a failed query count as no file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

bool grid_has_node(const grid_object& g, int32_t i, int32_t j)
{
    // An index must lie inside the lattice and inside the stored vectors, as the two can differ
    // when nodes are not filled. The sign tests precede the casts to size_t.
    return i >= 0 && j >= 0 && i < g.ncols && j < g.nrows && std::size_t(i) < g.nodes.size() &&
           std::size_t(j) < g.nodes[std::size_t(i)].size();
}

double node_or_missing(const grid_object& g, int32_t i, int32_t j)
{
    // Callers can loop over another grid's lattice or a window without bounds checks of their own,
    // since a node that is not there reads as missing.
    return grid_has_node(g, i, j) ? g.nodes[std::size_t(i)][std::size_t(j)] : NULL_NODE;
}

// The nearest column or row, or -1 when it lies outside the lattice: a
// point more than half a spacing beyond the grid has no value there.
int32_t nearest_index(double offset, double spacing, int32_t count)
{
    // With spacing 10 and 5 columns, an offset of 44 gives column 4, while 46 rounds to 5 and is
    // outside. An offset of -4 rounds to zero and still belongs to column 0.
    const double q = std::nearbyint(offset / spacing);
    // The range is tested on the double, because casting a value that int32_t cannot hold is
    // undefined. The finite test catches the infinity or NaN that a spacing of 0 gives.
    if (!std::isfinite(q) || q < 0 || q > double(count - 1)) return -1;
    return int32_t(q);
}

// The density of the unit on the list's current row, unknown for an
// empty field.
double unit_density(db_record_set& units)
{
    const db_field d = units.field("Density");
    // Only a null field means unknown; a stored 0 is a density like another and leads to a mass of
    // 0.
    return d.is_null() ? unknown_density : d.as_real();
}

bool locate_solid_unit(db_record_set& units, int64_t type)
{
    // Moves the list's current row, and the field reads that follow depend on it. Read what is
    // needed from one unit before locating the next.
    return units.locate("StratTypeId", db_value(type));
}

} // namespace

weighted_window window_weighted_mean(const grid_object& grid, int32_t c, int32_t r, double x, double y)
{
    weighted_window w;
    // The bounds cut the window at the grid's edges: around the corner node (0, 0) just four nodes
    // are left of nine. A grid without columns gives no turn of the loop.
    for (int32_t i = std::max(c - 1, 0); i <= std::min(c + 1, grid.ncols - 1); ++i)
        for (int32_t j = std::max(r - 1, 0); j <= std::min(r + 1, grid.nrows - 1); ++j) {
            const double v = node_or_missing(grid, i, j);
            // A missing node would drag the mean towards -1e27.
            if (is_null_value(v)) continue;
            const double dx = x - grid.x_of_column(i), dy = y - grid.y_of_row(j);
            const double d2 = dx * dx + dy * dy;
            // This exact match prevents a division by zero in the weights. What was summed so far
            // is dropped, and the node's value is returned as the sum with weight 1.
            if (d2 == 0) return {1, v, true};
            // Nodes of 10 and 20 at distances 1 and 2 weigh 1 and 0.25. The weights add up to 1.25
            // and the sum to 15, from which the caller gets a mean of 12.
            w.weights += 1 / d2;
            w.sum += v / d2;
        }
    return w;
}

double sample_grid_weighted(const grid_object& grid, double x, double y)
{
    if (grid.ncols <= 0 || grid.nrows <= 0) return NULL_NODE;
    const int32_t c = nearest_index(x - grid.xmin, grid.xspacing, grid.ncols);
    const int32_t r = nearest_index(y - grid.ymin, grid.yspacing, grid.nrows);
    // Outside the lattice there is no value; the index is not clamped as it is in
    // grid_value_weighted.
    if (c < 0 || r < 0) return NULL_NODE;
    // Holes in the grid stay holes: a missing nearest node makes the sample missing, even if its
    // neighbours could give a mean.
    if (is_null_value(node_or_missing(grid, c, r))) return NULL_NODE;
    const weighted_window w = window_weighted_mean(grid, c, r, x, y);
    if (w.on_node) return w.sum;
    // Guards the division when no usable weight is left.
    return is_negligible(w.weights) ? NULL_NODE : w.sum / w.weights;
}

void smooth_profile(profile_samples& samples, int passes, run_context& context)
{
    // Fewer than three samples have no interior one to change, but the status line still counts
    // the passes.
    if (samples.size() < 3) {
        for (int p = 1; p <= passes; ++p) context.status("Smoothing: Pass #" + int_to_text_grouped(p));
        return;
    }
    // The new values are collected apart, so that each mean uses its left neighbour as it was
    // before the pass and not the value just computed.
    std::vector<double> next(samples.size());
    for (int p = 1; p <= passes; ++p) {
        context.status("Smoothing: Pass #" + int_to_text_grouped(p));
        // Written as i + 1 < size because size - 1 would wrap for an empty vector of unsigned
        // length.
        for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
            double sum = 0;
            int count = 0;
            for (std::size_t k = i - 1; k <= i + 1; ++k)
                if (!is_null_value(samples[k].z)) {
                    sum += samples[k].z;
                    ++count;
                }
            // A missing sample counts neither in the sum nor in the count. With 10, missing, 20
            // the middle one becomes 15, so a pass also closes gaps: each defined stretch can grow
            // by one interior sample at either end.
            next[i] = count > 0 ? sum / count : NULL_NODE;
        }
        for (std::size_t i = 1; i + 1 < samples.size(); ++i) samples[i].z = next[i];
    }
}

void smooth_profile(profile_samples& samples, int passes) { smooth_profile(samples, passes, program_run_context()); }

std::vector<std::pair<std::size_t, std::size_t>> defined_runs(const profile_samples& top, const profile_samples& base)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // The profiles are paired by index, so only the length they share is searched.
    const std::size_t n = std::min(top.size(), base.size());
    const auto defined = [&](std::size_t i) { return !is_null_value(top[i].z) && !is_null_value(base[i].z); };
    for (std::size_t i = 0; i < n;) {
        if (!defined(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && defined(end)) ++end;
        // A lone sample spans no area and is dropped. If samples 0, 1, 3, 5, 6 and 7 of eight are
        // defined, the runs are [0, 2) and [5, 8).
        if (end - i >= 2) runs.emplace_back(i, end);
        // The sample at end is undefined or past the last one, so the search can go on there. It
        // moves on each time because sample i itself was defined.
        i = end;
    }
    return runs;
}

void write_sample_strips(v3d_object& scene, const std::string& name, int32_t colour, const profile_samples& top,
                         const profile_samples& base)
{
    // Each run gets a list of its own, so no triangle stretches across a gap.
    for (const auto& [first, end] : defined_runs(top, base)) {
        scene.begin_triangle_list(name, colour);
        for (std::size_t k = first; k < end; ++k) {
            // The order top, then base makes the zigzag that the strip is built from: a run of 4
            // samples gives 8 vertices, and so 6 triangles. Swapping or grouping them would break
            // the strip.
            scene.write_vertex(top[k]);
            scene.write_vertex(base[k]);
        }
        scene.end_triangle_list(name);
    }
}

void sample_segment(const grid_object& top, const grid_object& base,
                    double (*value)(const grid_object&, double, double), double x1, double y1, double x2, double y2,
                    double length, double step, double step_x, double step_y, int smoothing_passes,
                    profile_samples& top_samples, profile_samples& base_samples, run_context& context)
{
    // Samples are appended and the vectors are not cleared, so the caller hands in empty ones.
    // Both get a sample for the same point, which keeps their indices paired for defined_runs.
    const auto sample = [&](double x, double y) {
        top_samples.push_back({x, y, value(top, x, y)});
        base_samples.push_back({x, y, value(base, x, y)});
    };
    double x = x1, y = y1;
    // The step must be above 0 whenever the length is not negative, or d would never pass the
    // length. With length 25 and step 10 the loop samples at 0, 10 and 20, and the line below adds
    // the end point.
    for (double d = 0; d <= length; d += step, x += step_x, y += step_y) sample(x, y);
    sample(x2, y2);
    // Smoothing comes after the end point is added, so that both ends of the segment are kept and
    // only samples between them change.
    if (smoothing_passes > 0) {
        smooth_profile(top_samples, smoothing_passes, context);
        smooth_profile(base_samples, smoothing_passes, context);
    }
}

void sample_segment(const grid_object& top, const grid_object& base,
                    double (*value)(const grid_object&, double, double), double x1, double y1, double x2, double y2,
                    double length, double step, double step_x, double step_y, int smoothing_passes,
                    profile_samples& top_samples, profile_samples& base_samples)
{
    sample_segment(top, base, value, x1, y1, x2, y2, length, step, step_x, step_y, smoothing_passes, top_samples,
                   base_samples, program_run_context());
}

std::string clipped_grid_name(const std::string& file)
{
    // Only the file's own name is searched: a folder named "x.grd" would
    // otherwise send the clipped grid into a folder that does not exist.
    const std::size_t name_start = file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1;
    // Lower case serves the search alone; the result is cut from the name as given.
    // "grids/Clay_Top.GRD" becomes "grids/Clay_Top_clipped.GRD". The position counts from
    // name_start, which is why that is added back below.
    const std::size_t at = lower_case(file.substr(name_start)).find(".grd");
    if (at == std::string::npos) return file + "_clipped";
    return file.substr(0, name_start + at) + "_clipped" + file.substr(name_start + at);
}

bool clip_thin_nodes(grid_object& top, grid_object& base, double minimum_thickness)
{
    bool clipped = false;
    for (int32_t i = 0; i < top.ncols; ++i)
        for (int32_t j = 0; j < top.nrows; ++j) {
            // Nodes are paired by column and row, not by position, so both grids need the same
            // origin and spacing.
            if (!grid_has_node(top, i, j) || !grid_has_node(base, i, j)) continue;
            double& t = top.nodes[std::size_t(i)][std::size_t(j)];
            double& b = base.nodes[std::size_t(i)][std::size_t(j)];
            // The absolute difference is tested, so a top slightly below its base is clipped too,
            // while one far below it stays. With a minimum of 0.5, nodes at 100 and 99.75 go and
            // nodes at 100 and 99.5 stay. A minimum of 0 clips nothing.
            if (std::fabs(t - b) < minimum_thickness) {
                t = NULL_NODE;
                b = NULL_NODE;
                clipped = true;
            }
        }
    // The flags are only ever raised here: a grid that had missing nodes before keeps its mark
    // when nothing is clipped.
    if (clipped) {
        top.has_null_nodes = true;
        base.has_null_nodes = true;
    }
    return clipped;
}

bool e1_object::write_panel_strip(const std::string& panel_name, const grid_object& top, const grid_object& base,
                                  double x1, double y1, double x2, double y2, const TPatternFillRec& fill,
                                  int smoothing_passes, run_context& context)
{
    // The finer of the two spacings sets the step, so the traverse does not skip over nodes in the
    // denser direction.
    const double step = std::min(top.xspacing, top.yspacing);
    const double azimuth = degrees_to_radians(azimuth_from_deltas(x2 - x1, y2 - y1));
    const double length = distance_2d(x1, y1, x2, y2);
    // The azimuth counts from north, so its sine gives the x part and its cosine the y part. Due
    // east, at 90 degrees, step_x is the whole step and step_y is practically 0.
    const double step_x = step * std::sin(azimuth), step_y = step * std::cos(azimuth);
    profile_samples top_samples, base_samples;
    // A lattice without spacing is sampled at the two ends only.
    const bool steps = step > 0 && std::isfinite(step) && std::isfinite(length);
    // A step of 0 with the real length would keep the loop in sample_segment running forever; a
    // length of -1 keeps it from starting.
    sample_segment(top, base, sample_grid_weighted, x1, y1, x2, y2, steps ? length : -1, step, step_x, step_y,
                   smoothing_passes, top_samples, base_samples, context);
    if (g_scene_writer) write_sample_strips(*g_scene_writer, panel_name, fill.background, top_samples, base_samples);
    return true;
}

bool e1_object::write_panel_strip(const std::string& panel_name, const grid_object& top, const grid_object& base,
                                  double x1, double y1, double x2, double y2, const TPatternFillRec& fill,
                                  int smoothing_passes)
{
    return write_panel_strip(panel_name, top, base, x1, y1, x2, y2, fill, smoothing_passes, program_run_context());
}

double grid_pair_volume(const grid_object& top, const grid_object& base)
{
    double sum = 0;
    for (int32_t i = 0; i < top.ncols; ++i)
        for (int32_t j = 0; j < top.nrows; ++j) {
            const double t = node_or_missing(top, i, j), b = node_or_missing(base, i, j);
            // The thickness is signed, so nodes where the base lies above the top reduce the sum.
            // Each node stands for a whole cell: top 105 over base 100 with spacings of 10 adds 5
            // x 10 x 10 = 500.
            if (!is_null_value(t) && !is_null_value(b)) sum += (t - b) * top.xspacing * top.yspacing;
        }
    return sum;
}

io_error e1_object::write_surfaces_and_sides(const std::string& top_file, const std::string& base_file,
                                             const grid_object& top, const grid_object& base,
                                             const TPatternFillRec& fill, run_context& context)
{
    // Holds the first failure while the rest is still written, so that the scene's groups are
    // closed whatever happens.
    io_error failure;
    v3d_object* scene = g_scene_writer;
    if (scene) {
        // The pairs hold references to the file names, which outlive the loop. The surfaces are
        // described by file, not by the grids in memory, so the files must already match top and
        // base.
        for (const auto& [group, file] : {std::pair<const char*, const std::string&>{"Top", top_file},
                                          std::pair<const char*, const std::string&>{"Base", base_file}}) {
            grid_surface_element surface;
            surface.name = group;
            surface.grid_file = file;
            surface.fill_code = 0;
            surface.scheme_code = 1;
            surface.colour1 = fill.background;
            // When the scan fails, the element keeps its default range and the surface is written
            // all the same.
            if (const io_result<grid_z_range> range = scan_grid_z_range(file)) {
                surface.minimum = range.value.zmin;
                surface.maximum = range.value.zmax;
            }
            // The write happens for both surfaces; a later failure does not replace the first.
            if (io_error e = scene->write_grid_surface(surface); e && !failure) failure = std::move(e);
        }
        context.status("Creating edge polygons ...");
        scene->begin_group("Sides");
    }
    // The edges are the positions of the outermost nodes, hence one spacing fewer than columns: 11
    // columns of 10 from 1000 end at 1100.
    const double x_min = top.xmin, x_max = top.xmin + (top.ncols - 1) * top.xspacing;
    const double y_min = top.ymin, y_max = top.ymin + (top.nrows - 1) * top.yspacing;
    // The strips go without smoothing, so the curtains keep the sampled heights of the surfaces'
    // edges.
    write_panel_strip("West", top, base, x_min, y_min, x_min, y_max, fill, 0, context);
    write_panel_strip("North", top, base, x_min, y_max, x_max, y_max, fill, 0, context);
    write_panel_strip("East", top, base, x_max, y_max, x_max, y_min, fill, 0, context);
    write_panel_strip("South", top, base, x_min, y_min, x_max, y_min, fill, 0, context);
    // Closes the group opened above under the same condition, so begin and end stay paired.
    if (scene) scene->end_group("Sides");
    return failure;
}

void e1_object::write_surfaces_and_sides(const std::string& top_file, const std::string& base_file,
                                         const grid_object& top, const grid_object& base, const TPatternFillRec& fill)
{
    run_context& context = program_run_context();
    // The result is handed on whether or not it holds a failure.
    context.error(write_surfaces_and_sides(top_file, base_file, top, base, fill, context));
}

io_result<bool> e1_object::write_unit_solid(int64_t upper_type, int64_t lower_type, db_record_set& units, bool clip,
                                            double minimum_thickness, run_context& context)
{
    // False means that there is nothing to build, because a unit or a grid file is absent. A file
    // that is there but fails to load or save comes back as an io_error.
    if (!locate_solid_unit(units, upper_type)) return false;
    std::string top_file = strat_model_builder::unit_grid_file(units.field("Name").as_text(), "Top");
    if (!locate_solid_unit(units, lower_type)) return false;
    // The solid reaches from the top of the upper unit to the base of the lower one, so the two
    // names may come from different rows.
    std::string base_file = strat_model_builder::unit_grid_file(units.field("Name").as_text(), "Base");

    grid_object top, base;
    const bool have_top = solid_file_exists(top_file), have_base = solid_file_exists(base_file);
    // Tested ahead of loading, so an absent grid is an ordinary false and not a read error.
    if (!have_top || !have_base) return false;
    if (io_error e = top.load_from_file(top_file)) return e;
    if (io_error e = base.load_from_file(base_file)) return e;

    // Clipping alters the grids in memory only if asked for, and new files are written only if a
    // node was really changed.
    if (clip && clip_thin_nodes(top, base, minimum_thickness)) {
        const std::string clipped_top = clipped_grid_name(top_file), clipped_base = clipped_grid_name(base_file);
        if (io_error e = top.save_to_file(clipped_top)) return e;
        if (io_error e = base.save_to_file(clipped_base)) return e;
        // From here on the names point to the clipped files, since the scene's surfaces refer to
        // files and must agree with the side curtains cut from the grids in memory.
        top_file = clipped_top;
        base_file = clipped_base;
    }

    // The list still stands on the lower unit; the solid takes its name, colours and pattern from
    // the upper one.
    locate_solid_unit(units, upper_type);
    const std::string name = units.field("Name").as_text();
    const int32_t background = int32_t(units.field("Background").as_integer());
    const TPatternFillRec fill =
        make_pattern(int32_t(units.field("PatternTypeId").as_integer()), background,
                     int32_t(units.field("Foreground").as_integer()), units.field("PatternSize").as_real(),
                     int32_t(units.field("PatternThick").as_integer()));
    v3d_object* scene = g_scene_writer;
    if (scene) scene->begin_group(name);
    // A failure is kept until the group is closed and the volume written, and returned only then.
    io_error written = write_surfaces_and_sides(top_file, base_file, top, base, fill, context);

    // The volume is that of the unclipped unit grid files.
    double volume = 0, mass = 0;
    // The volume comes first in the test, so its status lines are posted even without a scene. It
    // is worked out from the files named by the units, which the clipping left alone.
    if (compute_unit_volume(upper_type, lower_type, volume, mass, units, context) && scene) {
        scene->write_info("Volume = " + format_real(0, volume));
        // The exact comparison holds because the constant is passed on unchanged, never calculated
        // with.
        scene->write_info(mass != unknown_density ? "Mass   = " + format_real(0, mass)
                                                  : std::string("Mass   = missing density value"));
    }
    if (scene) scene->end_group(name);
    if (written) return written;
    return true;
}

bool e1_object::compute_unit_volume(int64_t upper_type, int64_t lower_type, double& volume, double& mass,
                                    db_record_set& units, run_context& context)
{
    // On each false return volume and mass keep the caller's values.
    if (!locate_solid_unit(units, upper_type)) return false;
    const std::string top_file = strat_model_builder::unit_grid_file(units.field("Name").as_text(), "Top");
    if (!locate_solid_unit(units, lower_type)) return false;
    const std::string base_file = strat_model_builder::unit_grid_file(units.field("Name").as_text(), "Base");
    grid_object top, base;
    // A base file is not tried once the top has failed. The error itself is dropped, and the
    // warning names both files because either may be the cause.
    if (top.load_from_file(top_file) || base.load_from_file(base_file)) {
        context.status("WARNING: No grid created for -");
        context.status("  " + fs::path(top_file).filename().string() + " or");
        context.status("  " + fs::path(base_file).filename().string());
        return false;
    }
    context.status("Computing volume ...");
    // Finding the base name moved the list to the lower unit; the density used for the whole solid
    // is that of the upper one.
    locate_solid_unit(units, upper_type);
    const double sum = grid_pair_volume(top, base);
    const double density = unit_density(units);
    volume = sum;
    // A volume of 500 with density 2 gives a mass of 1000. The unknown mark is passed on instead
    // of multiplied, as the product would no longer equal it and would be printed as a mass.
    mass = density != unknown_density ? sum * density : unknown_density;
    return true;
}
