// Unit fills between two grids: the patterned polygon of a layer on a
// profile or section panel, and its curtain of triangles on a fence panel.
#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/grid_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/unit_solids.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

// An index off the grid is pulled to the edge: with 10 columns, -3 becomes 0 and 12 becomes 9. The
// inner max keeps the upper bound from falling below the lower one when count is 0, which
// std::clamp does not allow.
int32_t clamped_index(int32_t index, int32_t count) { return std::clamp(index, 0, std::max(count - 1, 0)); }

bool fill_node_present(const grid_object& g, int32_t i, int32_t j)
{
    // The sign tests come first because a negative index cast to size_t would turn into a huge
    // one. The stored vectors are measured, not ncols and nrows, so a grid without nodes is caught
    // here.
    return i >= 0 && j >= 0 && std::size_t(i) < g.nodes.size() && std::size_t(j) < g.nodes[std::size_t(i)].size();
}

} // namespace

double grid_value_nearest(const grid_object& grid, double x, double y)
{
    // Clamping gives a point outside the grid the value of the nearest edge node, where
    // sample_grid_weighted reports it as missing.
    const int32_t i = clamped_index(grid.column_of_x(x), grid.ncols);
    const int32_t j = clamped_index(grid.row_of_y(y), grid.nrows);
    return fill_node_present(grid, i, j) ? grid.nodes[std::size_t(i)][std::size_t(j)] : NULL_NODE;
}

double grid_value_weighted(const grid_object& grid, double x, double y)
{
    const int32_t c = clamped_index(grid.column_of_x(x), grid.ncols);
    const int32_t r = clamped_index(grid.row_of_y(y), grid.nrows);
    const weighted_window w = window_weighted_mean(grid, c, r, x, y);
    // On a node the sum already is the node's value, so it is not divided.
    if (w.on_node) return w.sum;
    // Zero weights mean that the whole window is missing. A missing nearest node alone does not
    // matter here: its defined neighbours still give a mean.
    return w.weights > 0 ? w.sum / w.weights : NULL_NODE;
}

bool e2_object::fill_between_grids(double& x_offset, const grid_object& top, double x1, double y1, double x2,
                                   double y2, const grid_object& base, const TPatternFillRec& pattern,
                                   int smoothing_passes, const unit_fill_options& style)
{
    const bool fill_background = style.fill_background;
    const bool plot_patterns = style.plot_patterns;
    const bool plot_outlines = style.plot_outlines;
    const int32_t outline_width = style.outline_width;

    double length = 0, step = 0, step_x = 0, step_y = 0;
    // Both early returns come before x_offset is moved or a point is added, so a failed call
    // leaves the panel position as it was.
    if (!plan_slice(length, step, top.xspacing, top.yspacing, x1, y1, x2, y2, step_x, step_y)) return false;
    if (!diagram) return false;
    // The count is rounded, and the end point is sampled apart from it. With length 100 and step
    // 30, m is 3: samples for k = 0, 1 and 2, then (x2, y2).
    const auto m = int64_t(std::nearbyint(length / step));
    profile_samples top_samples, base_samples;
    const auto sample = [&](double x, double y) {
        top_samples.push_back({x, y, grid_value_nearest(top, x, y)});
        base_samples.push_back({x, y, grid_value_nearest(base, x, y)});
    };
    // Each position is worked out from k instead of being added up, so rounding errors do not
    // build up along the line.
    for (int64_t k = 0; k < m; ++k) sample(x1 + double(k) * step_x, y1 + double(k) * step_y);
    sample(x2, y2);
    if (smoothing_passes > 0) {
        smooth_profile(top_samples, smoothing_passes);
        smooth_profile(base_samples, smoothing_passes);
    }

    const TLineTypeRec outline = make_line_type(0, outline_width, 0);
    // Patterns drawn without a filled background take the background colour for their lines; in
    // the other cases the foreground colour is used.
    const int32_t pattern_colour = plot_patterns && !fill_background ? pattern.background : pattern.foreground;
    polyfill_fields fill;
    fill.FillBackground = fill_background;
    fill.BackgroundColour = pattern.background;
    fill.Border = plot_outlines;
    fill.PatternFill = plot_patterns;
    fill.PatternNumber = int16_t(pattern.number);
    fill.PatternLineType = make_line_type(pattern_colour, pattern.thickness, 0);
    fill.PatternSize = pattern.density;

    // Turns a plan position into panel coordinates: the distance along the segment plus x_offset
    // across, the grid value up. With an offset of 500, a sample 30 along lands at 530. x_offset
    // is captured by reference, so it must not change until the last polygon is written.
    const auto along = [&](const xyz_point& p) {
        bool on_segment = false;
        double distance = 0, z = 0;
        project_point_on_segment(on_segment, distance, z, x1, y1, x2, y2, p.x, p.y, p.z);
        return xy_point{x_offset + distance, z};
    };
    // One polygon per run of samples that both grids define: a missing
    // node would put a vertex at -1e27.
    for (const auto& [first, end] : defined_runs(top_samples, base_samples)) {
        diagram->points.Clear();
        for (std::size_t k = first; k < end; ++k) diagram->points.Add(along(top_samples[k]));
        // The outline runs along the top, back along the base and returns to its first point: the
        // run [2, 5) gives top 2, 3, 4, base 4, 3, 2 and top 2 again. The test before the
        // decrement lets the unsigned k reach index 0 without wrapping.
        for (std::size_t k = end; k-- > first;) diagram->points.Add(along(base_samples[k]));
        diagram->points.Add(along(top_samples[first]));
        diagram->write_polyfill(0, outline, fill, true);
    }
    diagram->points.Clear();
    // The offset grows by the full segment length even when no run was drawn, so the next segment
    // still starts at its right place.
    x_offset += distance_2d(x1, y1, x2, y2);
    return true;
}

bool e2_object::fill_aquifer_profile(double& x_offset, const grid_object& top, double x1, double y1, double x2,
                                     double y2, const grid_object& base)
{
    // One smoothing pass, with the pattern and the options read afresh on each call.
    return fill_between_grids(x_offset, top, x1, y1, x2, y2, base, read_aquifer_pattern_option(), 1,
                              read_unit_fill_options());
}

int e2_object::write_panel_between_grids(const std::string& name, const grid_object& top, double x1, double y1,
                                         double x2, double y2, const grid_object& base, int32_t colour,
                                         int smoothing_passes)
{
    double length = 0, step = 0, step_x = 0, step_y = 0;
    // The result is 1 on this path too, so it does not tell whether a panel was written.
    if (!plan_traverse_steps(length, step, top.xspacing, top.yspacing, x1, y1, x2, y2, step_x, step_y)) return 1;
    profile_samples top_samples, base_samples;
    // Takes the weighted mean, where fill_between_grids takes the nearest node's value.
    sample_segment(top, base, grid_value_weighted, x1, y1, x2, y2, length, step, step_x, step_y, smoothing_passes,
                   top_samples, base_samples);
    if (g_scene_writer) write_sample_strips(*g_scene_writer, name, colour, top_samples, base_samples);
    return 1;
}
