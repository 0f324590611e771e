// The profile frame of e2_object: the slice plan of a traverse, the
// surface profile sampled from a grid, the annotation above a panel, the
// title and the location maps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "boreholedb/project_dimensions.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/geometry.h"
#include "core/error_object.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "core/solid_model.h"
#include "core/grid_object.h"
#include "gridtools/location_map.h"
#include "plotfile/diagram_writer.h"

namespace {

// Profile texts are centred horizontally on their point. The frame's rows
// stand on their base line (vertical alignment 2); the location map's end
// labels are centred on theirs (1). Black, not opaque, on white.
constexpr int32_t frame_text_h_align = 1;
constexpr int32_t frame_text_v_align = 2;
constexpr int32_t map_label_v_align = 1;
constexpr int32_t frame_text_background = 0xFFFFFF;

// One record of the surface profile file: a point on the traverse and the
// grid value there.
struct profile_sample {
    double x = 0;
    double y = 0;
    double z = 0;
};
// Three 8-byte doubles, x, y and z at offsets 0, 8 and 16. The writer and the reader below both
// rely on this layout, so a new field means changing the size and both functions together.
constexpr std::size_t profile_sample_bytes = 24;

void write_profile_sample(std::ofstream& out, const profile_sample& s)
{
    char record[profile_sample_bytes];
    std::memcpy(record, &s.x, 8);
    std::memcpy(record + 8, &s.y, 8);
    std::memcpy(record + 16, &s.z, 8);
    out.write(record, sizeof record);
}

// Gives false at the end of the file and also for an incomplete last record; s keeps its former
// value then, since the fields are copied only after a full read.
bool read_profile_sample(std::ifstream& in, profile_sample& s)
{
    char record[profile_sample_bytes];
    if (!in.read(record, sizeof record)) return false;
    std::memcpy(&s.x, record, 8);
    std::memcpy(&s.y, record + 8, 8);
    std::memcpy(&s.z, record + 16, 8);
    return true;
}

// One smoothing pass from the file into the pass file: the first and the
// last record copied, every interior z the mean of its own and its two
// neighbours' z values. Records are streamed, so that a long traverse
// over a fine grid needs no memory for its samples.
bool smooth_profile_pass(const std::string& from, const std::string& to)
{
    // An empty file gives an empty pass file and still counts as success; with one or two records
    // there is no interior, and they are copied unchanged.
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    profile_sample previous, current, next;
    if (read_profile_sample(in, current)) {
        write_profile_sample(out, current);
        previous = current;
        if (read_profile_sample(in, current)) {
            while (read_profile_sample(in, next)) {
                profile_sample smoothed = current;
                smoothed.z = (previous.z + current.z + next.z) / 3;
                write_profile_sample(out, smoothed);
                // previous takes the unsmoothed record, so each mean is built from input values
                // only. For z values 3, 9, 0, 6 the pass writes 3, 4, 5, 6; carrying the smoothed
                // 4 forward would turn the third value into 3.33.
                previous = current;
                current = next;
            }
            write_profile_sample(out, current);
        }
    }
    // Writes are buffered, so a full disk may show only here; the flush has to come before the
    // result is taken.
    return static_cast<bool>(out.flush());
}

// Heights stacked above a panel are divided by the vertical exaggeration;
// one that is not positive counts as 1, as in the profile border.
double exaggeration_divisor_of(double exaggeration) { return exaggeration > 0 ? exaggeration : 1.0; }

void write_frame_text(g_object& plot, double x, double y, double height, int32_t v_align, const std::string& text)
{
    plot.write_label(0, frame_text_h_align, x, y, 90, height, v_align, 0, false, frame_text_background, text);
}

// The plot file of a location map in batch mode: beside GENERAL
// 2D_OUTPUT, named after it with "_IndexMap" before its extension, so that
// the map does not overwrite the diagram just written there.
std::string batch_index_map_file(const std::string& output)
{
    // "out/section.vs6" becomes "out/section_IndexMap.vs6", and a name without an extension gets
    // ".vs6".
    const std::filesystem::path path(output);
    const std::string extension = path.has_extension() ? path.extension().string() : std::string(".vs6");
    return (path.parent_path() / (path.stem().string() + "_IndexMap" + extension)).string();
}

} // namespace

// Reads back what sample_grid_profile leaves in its file, in traverse order. A file that cannot be
// opened gives an empty vector, with no error told.
std::vector<xyz_point> read_grid_profile_samples(const std::string& file)
{
    std::vector<xyz_point> samples;
    std::ifstream in(file, std::ios::binary);
    profile_sample s;
    while (read_profile_sample(in, s)) samples.push_back({s.x, s.y, s.z});
    return samples;
}

void clip_traverse(double& x1, double& y1, double& x2, double& y2, double rect_x_min, double rect_x_max,
                   double rect_y_min, double rect_y_max)
{
    // Neither flag is handed on. A caller that must know whether the line meets the rectangle has
    // to call clip_segment_to_rect itself, as sample_grid_profile does.
    bool visible = false;
    bool clipped = false;
    clip_segment_to_rect(x1, y1, x2, y2, rect_x_min, rect_x_max, rect_y_min, rect_y_max, visible, clipped);
}

void profile_vertical_range(const diagram_object& diagram, const diagram_frame_options& options, double& z_min,
                            double& z_max)
{
    switch (options.border_dimension_method) {
    case 0: {
        // The current dimensions, which a routine may have changed since
        // the program object was made.
        const project_dimension_values dims = project_data
                                                  ? static_cast<const project_dimension_values&>(*project_data)
                                                  : project_dimension_values{};
        z_min = dims.Zmin;
        z_max = dims.Zmax;
        break;
    }
    // Takes the extents as they stand at the time of the call, which is why run_profile asks for
    // the range only after the cells and the logs have been drawn.
    case 1:
        z_min = diagram.extents.y_min;
        z_max = diagram.extents.y_max;
        break;
    case 2:
        z_min = options.border_minimum_elevation;
        z_max = options.border_maximum_elevation;
        break;
    // An unknown method gives the empty range 0 to 0 rather than leaving the caller's variables
    // untouched.
    default:
        z_min = 0;
        z_max = 0;
        break;
    }
}

// Divides the traverse into equal steps that end exactly on its far end, and gives the step both
// as a length and as an x and y displacement. The four results are written only on success; after
// false they keep what the caller had in them.
bool plan_traverse_steps(double& length, double& step, double cell_dx, double cell_dy, double x1, double y1,
                         double x2, double y2, double& step_x, double& step_y)
{
    const double azimuth = azimuth_from_deltas(x2 - x1, y2 - y1);
    const double traverse_length = distance_2d(x1, y1, x2, y2);
    // A traverse of no length has no direction to step in. The negated comparison also turns away
    // a length that is not a number.
    if (!(traverse_length >= 1e-7)) return false;
    // Half a cell diagonal as the longest step keeps the samples dense enough for the lattice.
    // Cells of 30 by 40 have a diagonal of 50, so half is 25. A traverse of 110 starts the search
    // at m = 3 (4.4 rounded down, less 1), passes 36.7 and 27.5, and stops at m = 5 with a step of
    // 22.
    const double half = 0.5 * std::sqrt(cell_dx * cell_dx + cell_dy * cell_dy);
    // A lattice without spacing cannot be stepped through.
    if (!(half > 0) || !std::isfinite(half) || !std::isfinite(traverse_length)) return false;
    // The fewest steps m >= 2, each no longer than half a cell diagonal;
    // the search starts just below the quotient so that a long traverse
    // over small cells does not count up from 2.
    double m = std::max(2.0, std::floor(traverse_length / half) - 1);
    while (traverse_length / m > half) m += 1;
    length = traverse_length;
    step = traverse_length / m;
    // Starting from the origin makes the resulting point the displacement of one step, ready to be
    // added to any position.
    point_at_azimuth(step_x, step_y, 0, 0, azimuth, step);
    return true;
}

bool e2_object::plan_slice(double& length, double& step, double cell_dx, double cell_dy, double x1, double y1,
                           double x2, double y2, double& step_x, double& step_y)
{
    context().status("Creating slice: X1=" + format_real(6, x1) + " Y1=" + format_real(6, y1) +
                     " X2=" + format_real(6, x2) + " Y2=" + format_real(6, y2));
    return plan_traverse_steps(length, step, cell_dx, cell_dy, x1, y1, x2, y2, step_x, step_y);
}

// Clips the traverse to the grid, steps along it and writes one record per step to temp_file, then
// smooths that file in place. record_count stays 0 on every failure and is set only when the file
// is complete. The ends are taken by value, so the clipping does not reach the caller. A traverse
// that misses the grid gives false without a message.
bool e2_object::sample_grid_profile(const std::string& grid_file, const std::string& temp_file, double x1, double y1,
                                    double x2, double y2, int smoothing_passes, int32_t& record_count)
{
    record_count = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(grid_file, ec)) {
        context().status("Error: Surface profile grid model (" + grid_file + ") does not exist.");
        return false;
    }
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) {
        context().error(e);
        return false;
    }
    bool visible = false;
    bool clipped = false;
    // The limits are widened by half a cell because a node stands for the cell around it: nodes
    // from 0 to 100 at a spacing of 10 cover -5 to 105.
    clip_segment_to_rect(x1, y1, x2, y2, grid.xmin - grid.xspacing / 2, grid.xmax + grid.xspacing / 2,
                         grid.ymin - grid.yspacing / 2, grid.ymax + grid.yspacing / 2, visible, clipped);
    if (!visible) return false;
    double length = 0, step = 0, step_x = 0, step_y = 0;
    if (!plan_slice(length, step, grid.xspacing, grid.yspacing, x1, y1, x2, y2, step_x, step_y)) return false;

    const auto write_failed = [&](const std::string& file) {
        context().error(io_error{io_error_code::cannot_write, "Unable to write the surface profile file \"" + file + "\"."});
        return false;
    };
    int32_t count = 0;
    {
        // The block closes the stream before the smoothing passes reopen the file and rename
        // another over it.
        std::ofstream out(temp_file, std::ios::binary | std::ios::trunc);
        double x = x1, y = y1, d = 0;
        // d is a running sum and may end slightly above length through rounding; the tolerance
        // keeps the sample at the far end. A length of 110 in steps of 22 gives six samples, at 0
        // to 110. A failed stream ends the loop early, and the flush below then reports it.
        while (out && d - length <= 0.0001) {
            // A point on the widened outer edge can fall just outside the lattice and is moved to
            // the nearest node. The inner max keeps the upper bound from dropping below 0 for a
            // grid without columns, which std::clamp does not allow.
            const int32_t column = std::clamp(grid.column_of_x(x), 0, std::max(grid.ncols - 1, 0));
            const int32_t row = std::clamp(grid.row_of_y(y), 0, std::max(grid.nrows - 1, 0));
            write_profile_sample(out, {x, y, grid.get_node(column, row)});
            ++count;
            x += step_x;
            y += step_y;
            d += step;
            context().progress(d / length);
        }
        if (!out.flush()) return write_failed(temp_file);
    }
    if (smoothing_passes > 0) {
        // One pass file name serves all passes: each pass ends by renaming it over temp_file, so
        // the next pass reads the smoothed values and the final result is found under the caller's
        // name.
        const std::string pass_file = make_temp_file_name("SurfProfileTemp");
        for (int pass = 0; pass < smoothing_passes; ++pass) {
            if (!smooth_profile_pass(temp_file, pass_file)) {
                std::filesystem::remove(pass_file, ec);
                return write_failed(pass_file);
            }
            std::filesystem::rename(pass_file, temp_file, ec);
            if (ec) {
                std::filesystem::remove(pass_file, ec);
                return write_failed(temp_file);
            }
        }
    }
    record_count = count;
    return true;
}

// Samples the grid into a temporary file and draws it as distance along the traverse against grid
// value. The result tells whether sampling worked, not whether a line was drawn: a profile of
// missing values only still gives true.
bool e2_object::draw_grid_profile_line(const std::string& grid_file, const TLineTypeRec& line_type,
                                       int smoothing_passes, double x1, double y1, double x2, double y2,
                                       double x_offset)
{
    if (!diagram) return false;
    const std::string temp_file = make_temp_file_name("SurfProfile");
    int32_t count = 0;
    const bool sampled = sample_grid_profile(grid_file, temp_file, x1, y1, x2, y2, smoothing_passes, count);
    if (sampled) {
        diagram->points.Clear();
        // Missing grid values break the line: each run of defined values
        // is a polyline of its own.
        const auto flush = [&] {
            // A run of a single defined value has no segment to draw and is dropped.
            if (diagram->points.Count() >= 2) diagram->write_polyline(0, line_type, bare_polyline_fields(), true);
            diagram->points.Clear();
        };
        std::ifstream in(temp_file, std::ios::binary);
        profile_sample s;
        while (read_profile_sample(in, s)) {
            if (is_null_value(s.z)) {
                flush();
                continue;
            }
            // The distance is measured from the caller's unclipped start, so a grid covering only
            // part of the traverse is drawn in its proper place: if the grid begins 30 along the
            // line, the first point lies at x_offset + 30.
            diagram->points.Add({x_offset + distance_2d(x1, y1, s.x, s.y), s.z});
        }
        flush();
    }
    std::error_code ec;
    // Done after failures too, since sampling may stop with the file partly written. The error
    // code form does not throw, and ec is ignored.
    std::filesystem::remove(temp_file, ec);
    return sampled;
}

// Stacks the rows upwards from z_max: ticks, two coordinate rows, end labels, title. A row that is
// switched off takes no space. It also sets title_y, which draw_title needs, so it has to run
// first.
bool e2_object::draw_profile_frame(bool left_side, bool right_side, double x_left, double z_min, double x_right,
                                   double z_max, double x1, double y1, double x2, double y2,
                                   bool include_surface_profile)
{
    if (!diagram) return false;
    g_object& plot = *diagram;
    // Offsets above the panel are divided because run_profile hands the same factor to finish for
    // the whole diagram. With a factor of 2, z_max 100, tick_size 4 and coordinate_size 5, the
    // tick is 2 high and the rows stand at 102.2 and 104.95, with the labels at 107.7.
    const double ve = exaggeration_divisor_of(frame_options.vertical_exaggeration);
    const double tick = tick_size / ve;
    if (include_surface_profile) {
        // The result is ignored on purpose of the flow here: without a surface line the rest of
        // the frame is still drawn.
        draw_grid_profile_line(frame_options.surface_profile_grid, frame_options.surface_profile_line_style,
                               frame_options.surface_profile_smoothing, x1, y1, x2, y2, x_left);
    }

    double y = frame_options.plot_ticks ? z_max + 1.1 * tick : z_max + 0.01 * diagram_size;
    const double coordinate_row_1 = y;
    if (frame_options.plot_coordinates) y += 1.1 * coordinate_size / ve;
    const double coordinate_row_2 = y;
    if (frame_options.plot_coordinates) y += 1.1 * coordinate_size / ve;
    const double label_row = y;
    if (frame_options.plot_labels) y += 1.1 * label_size / ve;
    if (frame_options.plot_title) title_y = y;

    if (frame_options.plot_top_line) plot.write_line(0, default_line_type, x_left, z_max, x_right, z_max, true);
    if (frame_options.plot_ticks) {
        plot.write_line(0, default_line_type, x_left, z_max, x_left, z_max + tick, true);
        // The left tick does not depend on a flag, the right one does. Panels drawn side by side
        // with right_side set only for the last get one tick and one pair of coordinates at each
        // shared edge.
        if (right_side) plot.write_line(0, default_line_type, x_right, z_max, x_right, z_max + tick, true);
    }
    if (frame_options.plot_coordinates) {
        const auto text = [&](double value) { return format_real(frame_options.coordinate_decimals, value); };
        // The y coordinate stands in the lower row and x above it, at both ends.
        write_frame_text(plot, x_left, coordinate_row_1, coordinate_size, frame_text_v_align, text(y1));
        write_frame_text(plot, x_left, coordinate_row_2, coordinate_size, frame_text_v_align, text(x1));
        if (right_side) {
            write_frame_text(plot, x_right, coordinate_row_1, coordinate_size, frame_text_v_align, text(y2));
            write_frame_text(plot, x_right, coordinate_row_2, coordinate_size, frame_text_v_align, text(x2));
        }
    }
    if (frame_options.plot_panel_edges) {
        plot.write_line(0, default_line_type, x_left, z_min, x_left, z_max, true);
        plot.write_line(0, default_line_type, x_right, z_min, x_right, z_max, true);
    }
    if (frame_options.plot_labels) {
        if (left_side) write_frame_text(plot, x_left, label_row, label_size, frame_text_v_align, frame_options.left_label);
        if (right_side) write_frame_text(plot, x_right, label_row, label_size, frame_text_v_align, frame_options.right_label);
    }
    return false;
}

// Uses the height that draw_profile_frame stored in title_y. It is separate from the frame so that
// the caller can choose x, for example the middle of the whole width.
void e2_object::draw_title(double x)
{
    if (!diagram || !frame_options.plot_title) return;
    write_frame_text(*diagram, x, title_y, title_size, frame_text_v_align, frame_options.title);
}

// Replaces the current diagram with the map's own, so a diagram still being drawn must be finished
// before this call. Each call needs a matching end_location_map, which writes the map out and
// releases both the diagram and the borehole layer.
void e2_object::begin_location_map()
{
    wellmap_.reset();
    const std::string output = batch_mode ? frame_options.batch_2d_output : std::string();
    diagram = std::make_unique<diagram_object>(1, output.empty() ? std::string("IndexMap") : batch_index_map_file(output));
    if (frame_options.include_map_boreholes) {
        wellmap_ = std::make_unique<wellmap_object>(frame_options.map_boreholes, context());
        wellmap_->draw_boreholes(*diagram);
    }
}

void e2_object::end_location_map()
{
    if (!diagram) return;
    diagram->write_map_border();
    wellmap_.reset();
    // A map has no vertical exaggeration, hence 1.0 where a profile passes its own factor.
    diagram->finish(true, true, 1.0);
    diagram.reset();
}

void e2_object::plot_profile_location_map(double x1, double y1, double x2, double y2)
{
    // A quarter turn from the traverse sets the labels beside the line instead of on it. Both ends
    // use the same offset, so both labels lie on the same side.
    const double azimuth = azimuth_from_deltas(x2 - x1, y2 - y1) + 90;
    double dx = 0, dy = 0;
    point_at_azimuth(dx, dy, 0, 0, azimuth, map_label_offset);
    begin_location_map();
    // The traverse is always a wide red line, so that it stands out from
    // the borehole layer.
    diagram->write_line(0, make_line_type(255, 3, 0), x1, y1, x2, y2, true);
    if (frame_options.label_endpoints) {
        write_map_label(x1 + dx, y1 + dy, frame_options.left_label);
        write_map_label(x2 + dx, y2 + dy, frame_options.right_label);
    }
    end_location_map();
}

void e2_object::write_map_label(double x, double y, const std::string& text)
{
    if (diagram) write_frame_text(*diagram, x, y, map_label_size, map_label_v_align, text);
}

// Draws one profile from start to finish. The program supplies the cells, and optionally logs and
// a legend, as callbacks; all the drawing callbacks get the clipped line. The steps depend on each
// other: cells give the width, cells and logs come before the vertical range, the range is needed
// by the frame, and the frame by the title.
bool e2_object::run_profile(const profile_program& program)
{
    profile_line line = read_profile_line();
    clip_traverse(line.x1, line.y1, line.x2, line.y2, program.data_x_min, program.data_x_max, program.data_y_min,
                  program.data_y_max);
    diagram = std::make_unique<diagram_object>(1, program.plot_name);
    // draw_cells sets this to the right edge of what it drew; it then serves as the right side of
    // the frame, and half of it as the centre of the title.
    double x_offset = 0;
    if (!program.draw_cells || !program.draw_cells(line.x1, line.y1, line.x2, line.y2, x_offset)) {
        // Not finished: nothing is shown.
        diagram.reset();
        // The model is released on this path as well, and the location map is not drawn either.
        model.reset();
        return false;
    }
    if (program.add_logs) program.add_logs(line.x1, line.y1, line.x2, line.y2);
    double z_min = 0, z_max = 0;
    profile_vertical_range(*diagram, frame_options, z_min, z_max);
    diagram->write_profile_border(true, distance_2d(line.x1, line.y1, line.x2, line.y2), line.x1, line.y1, line.x2,
                                  line.y2);
    draw_profile_frame(true, true, 0, z_min, x_offset, z_max, line.x1, line.y1, line.x2, line.y2,
                       frame_options.surface_profile);
    draw_title(x_offset / 2);
    // The model is no longer needed once the cells and the frame are drawn. draw_legend runs after
    // this and must not rely on it.
    model.reset();
    if (program.draw_legend) program.draw_legend();
    diagram->finish(true, true, exaggeration_divisor_of(frame_options.vertical_exaggeration));
    diagram.reset();
    // Comes last because the map takes over the diagram member. It shows the clipped line, that
    // is, the part of the traverse the profile covers.
    if (frame_options.include_location_map) plot_profile_location_map(line.x1, line.y1, line.x2, line.y2);
    return true;
}
