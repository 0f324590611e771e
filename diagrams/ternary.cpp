/*
 * Draws a ternary diagram from three datasheet columns into one plot. run_ternary checks the
 * columns, turns the rows into positions in a triangle of side 1000 and hands them with the open
 * plot to ternary_object, whose run draws the parts in order. The density surface has to come
 * first, because it ends by painting white masks that would cover the frame, titles and samples.
 * Its contours and fill work on the extracted positions, while the sample symbols read the
 * datasheet again through the point-map class. A failed surface is kept in the failure member and
 * returned after the remaining parts are drawn.
 */
#include "diagrams/ternary.h"

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/node_interpolators.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_grid.h"
#include "gridtools/contour_intervals.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_clipper.h"

namespace {

// This is 0xFFFFFF: all three colour bytes are full, so the order of the channels does not matter.
constexpr int32_t ternary_white = 16777215;

// Positions are in units of the triangle of side 1000; the tables would have to be recomputed for
// another side.
struct ternary_text {
    const char* text;
    double x, y;
};

// The percentage labels, the interval-20 ones first and then those that
// interval 10 adds.
const ternary_text right_edge_labels[] = {{"20/80", 908, 180}, {"40/60", 807, 354}, {"60/40", 709, 525},
                                          {"80/20", 608, 699}, {"10/90", 958, 95},  {"30/70", 857, 267},
                                          {"50/50", 761, 438}, {"70/30", 658, 614}, {"90/10", 556, 788}};
const ternary_text left_edge_labels[] = {{"80/20", 93, 179},  {"60/40", 193, 354}, {"40/60", 292, 529},
                                         {"20/80", 393, 699}, {"90/10", 45, 94},   {"70/30", 143, 269},
                                         {"50/50", 243, 441}, {"30/70", 343, 616}, {"10/90", 444, 787}};
const ternary_text bottom_labels[] = {{"80/20", 201, -6}, {"60/40", 401, -6}, {"40/60", 601, -6},
                                      {"20/80", 801, -6}, {"90/10", 101, -6}, {"70/30", 301, -6},
                                      {"50/50", 501, -6}, {"30/70", 701, -6}, {"10/90", 901, -6}};

} // namespace

// Dividing by the sum lets percentages, fractions and raw amounts give the same place. For upper
// 20, left 30, right 50 and side 1000, s is 100, x = (1 - 0.3 - 0.1) * 1000 = 600 and y = 0.2 *
// 866 = 173.2. On false, x and y are left as they were.
bool ternary_placement(double upper, double left, double right, double side, double& x, double& y)
{
    const double s = upper + left + right;
    if (is_negligible(s)) return false;
    x = (1 - left / s - (upper / s) / 2) * side;
    y = (upper / s) * side * 0.866;
    return true;
}

// The base is built from the point options first and its three columns are replaced afterwards, so
// the base's x, y and z carry the upper, left and right components. transform_point relies on this
// order.
ternary_point_plotting_object::ternary_point_plotting_object(const ternary_options& options, run_context& context)
    : pointmap_object(options.points, context)
{
    x_column = options.upper_column;
    y_column = options.left_column;
    z_column = options.right_column;
}

void ternary_point_plotting_object::transform_point(double& x, double& y, double& z)
{
    // The start values matter: for a sum near 0 ternary_placement writes nothing, and the point
    // would fall on the left vertex (0, 0). read_point turns such rows down.
    double px = 0, py = 0;
    ternary_placement(x, y, z, scale, px, py);
    x = px, y = py, z = 0;
}

bool ternary_point_plotting_object::read_point(int row, double& x, double& y, double& z)
{
    const double u = cell_number(x_column, row), l = cell_number(y_column, row), r = cell_number(z_column, row);
    // The sum is tested when all three cells gave a number. With -1.7e308 in one of them the sum
    // would mean nothing, so that row goes straight to the base's own reading.
    if (u != -1.7e308 && l != -1.7e308 && r != -1.7e308 && is_negligible(u + l + r)) return false;
    return pointmap_object::read_point(row, x, y, z);
}

// Reading starts at row 1, so row 0 is not taken as data, and a grid without a cell function gives
// an empty list. A row with one unreadable cell is skipped without a message.
std::vector<xy_point> extract_ternary_points(const datasheet_cells& grid, const ternary_options& o,
                                             run_context& context)
{
    context.status("Extracting data from spreadsheet into memory stream ...");
    begin_busy();
    std::vector<xy_point> points;
    for (int row = 1; grid.cell && row < grid.row_count; ++row) {
        double u, l, r;
        if (!parse_coordinate_text(grid.cell(o.upper_column, row), u) ||
            !parse_coordinate_text(grid.cell(o.left_column, row), l) ||
            !parse_coordinate_text(grid.cell(o.right_column, row), r))
            continue;
        // Rows of zeros are dropped here. Components that cancel, such as 5, -5 and 0, pass this
        // test and are dropped by ternary_placement returning false.
        if (is_negligible(u) && is_negligible(l) && is_negligible(r)) continue;
        xy_point p;
        if (ternary_placement(u, l, r, 1000, p.x, p.y)) points.push_back(p);
    }
    end_busy();
    return points;
}

void ternary_object::write_grid_line(const TLineTypeRec& type, double t)
{
    const double a = 86.6 * t, e = (1 - 0.1 * t) * 866;
    writer.write_line(0, type, a / 1.73, a, 1000 - a / 1.73, a, true);
    writer.write_line(0, type, e / 1.73, e, (1 - 0.1 * t) * 1000, 0, true);
    writer.write_line(0, type, 100 * t + e / 1.7321, e, 100 * t, 0, true);
}

void ternary_object::write_frame()
{
    const ternary_options& o = options;
    if (o.plot_perimeter) {
        const TLineTypeRec& p = o.perimeter_ltype;
        writer.write_line(0, p, 1000, 0, 500, 866, true);
        writer.write_line(0, p, 500, 866, 0, 0, true);
        writer.write_line(0, p, 0, 0, 1000, 0, true);
        // The two slanted sides get a second stroke one unit further out, which thickens them; the
        // base keeps its single stroke.
        writer.write_line(0, p, -1, 0, 500, 867, true);
        writer.write_line(0, p, 500, 867, 1001, 0, true);
    }
    if (o.plot_ticks) {
        const TLineTypeRec tick = make_line_type(o.tick_color, 1, 0);
        for (int n = 1; n <= 9; ++n) {
            // Odd tenths get ticks at interval 10 alone. Other intervals keep the even tenths,
            // which matches the four labels per side chosen in write_titles_and_labels.
            if (n % 2 == 1 && o.division_interval != 10) continue;
            // Each n gives six ticks, two on each side, running inwards parallel to the other two
            // sides. a is the height of n tenths measured from the base and b the height measured
            // down from the top: n = 2 gives 173.2 and 692.8.
            const double a = 86.6 * n, b = (1 - 0.1 * n) * 866;
            writer.write_line(0, tick, a / 1.73, a, a / 1.73 + 25, a, true);
            const double xr = 1000 - a / 1.7321;
            writer.write_line(0, tick, xr, a, xr - 25, a, true);
            const double xl = b / 1.7321;
            writer.write_line(0, tick, xl, b, xl + 17, b - 30, true);
            const double xb = (1 - 0.1 * n) * 1000;
            writer.write_line(0, tick, xb, 0, xb - 30 / 1.75, 30, true);
            const double xe = 1000 - b / 1.7321;
            writer.write_line(0, tick, xe, b, xe - 17, b - 30, true);
            writer.write_line(0, tick, 100.0 * n, 0, 100.0 * n + 30 / 1.7321, 30, true);
        }
    }
    if (o.plot_minor_grid) {
        // Steps of 0.2 or 0.5 tenths, counted in integers so that the last
        // line is not lost to rounding.
        const int step = o.division_interval == 10 ? 2 : o.division_interval == 20 ? 5 : 0;
        if (step > 0)
            for (int k = step; k < 100; k += step) write_grid_line(o.minor_grid_ltype, k / 10.0);
    }
    // The major lines follow the minor ones so that they lie on top where both fall on the same
    // place, as k = 20 and t = 2 do. An interval other than 10 or 20 gives step 0 and no grid
    // lines, since a step of 0 would keep the loop from ending.
    if (o.plot_major_grid) {
        const int step = o.division_interval == 10 ? 1 : o.division_interval == 20 ? 2 : 0;
        if (step > 0)
            for (int t = step; t < 10; t += step) write_grid_line(o.major_grid_ltype, t);
    }
}

void ternary_object::write_titles_and_labels()
{
    const ternary_options& o = options;
    const auto label = [this](double x, double y, double angle, double height, int v_align, int32_t colour,
                              const std::string& text) {
        writer.write_label(0, 1, x, y, angle, height, v_align, colour, false, ternary_white, text);
    };
    // Font heights are per cent of the side of 1000, so a height of 3 becomes 30 plot units.
    const double primary = o.primary_title_font.height * 0.01 * 1000;
    const double secondary = o.secondary_title_font.height * 0.01 * 1000;
    const double vertex = o.vertex_title_font.height * 0.01 * 1000;
    // A secondary title takes the lower place at 950 and pushes the primary one up by 1.1 of its
    // own height: at 20 units the primary title goes to 972. Without it the primary title moves
    // down to 950.
    if (!o.secondary_title.empty()) {
        label(500, 950, 90, secondary, 2, o.secondary_title_font.colour, o.secondary_title);
        label(500, 950 + 1.1 * secondary, 90, primary, 2, o.primary_title_font.colour, o.primary_title);
    } else {
        label(500, 950, 90, primary, 2, o.primary_title_font.colour, o.primary_title);
    }
    label(0, -1.1 * vertex, 90, vertex, 2, o.vertex_title_font.colour, o.left_title);
    label(1000, -1.1 * vertex, 90, vertex, 2, o.vertex_title_font.colour, o.right_title);
    label(500, 880, 90, vertex, 2, o.vertex_title_font.colour, o.upper_title);
    if (!o.plot_labels) return;
    // Taking the first four entries works because each table starts with its labels for interval
    // 20; reordering a table would put wrong percentages on the diagram.
    const size_t count = o.division_interval == 10 ? 9 : 4;
    for (size_t k = 0; k < count; ++k) {
        const ternary_text& t = right_edge_labels[k];
        label(t.x, t.y, 153, 25, 2, o.label_color, t.text);
    }
    for (size_t k = 0; k < count; ++k) {
        const ternary_text& t = left_edge_labels[k];
        label(t.x, t.y, 30, 25, 2, o.label_color, t.text);
    }
    for (size_t k = 0; k < count; ++k) {
        const ternary_text& t = bottom_labels[k];
        label(t.x, t.y, 90, 25, 0, o.label_color, t.text);
    }
}

// Counts the samples into a grid file, reworks that file in place, draws it and masks what lies
// outside the triangle. A cancelled step returns false with failure unset, so the run can still
// succeed without a surface.
bool ternary_object::write_density_surface()
{
    const ternary_options& o = options;
    // Refused before the division below, which needs a positive count.
    if (o.grid_density <= 0) {
        context.error("TERNARY GRID_DENSITY is " + int_to_text(o.grid_density) +
                      "; the density surface needs at least 1 cell per side.");
        failure = told_failure();
        return false;
    }
    // The grid starts one cell outside the triangle's box and its size allows for a cell on either
    // side. A density of 50 gives c = 20, the origin (-20, -20), 1040 / 20 = 52 columns and 906 /
    // 20 = 45.3, rounded to 45 rows.
    const double c = 1000.0 / o.grid_density;
    grid_geometry geometry;
    geometry.xmin = -c, geometry.ymin = -c;
    geometry.xspacing = c, geometry.yspacing = c;
    geometry.ncols = static_cast<int32_t>(std::nearbyint((1000 + 2 * c) / c));
    geometry.nrows = static_cast<int32_t>(std::nearbyint((866 + 2 * c) / c));
    density_grid = make_temp_file_name("TGRD");

    // control_points is shared state and the gridding call is not passed a point list, so the
    // samples are put there first. Clearing it keeps points of earlier work out of the counts.
    control_points.clear();
    control_points.reserve(compositions.size());
    for (const xy_point& p : compositions) control_points.push_back({p.x, p.y, 1.0});
    io_error e = grid_by_frequency(density_grid, geometry, false);
    if (!e && o.smooth_grid) e = grid_smooth_file(density_grid, density_grid, o.smoothing_filter_size, o.smoothing_passes);
    if (!e) {
        // A small random amount on every node keeps the contourer off
        // levels that run exactly through nodes of equal counts.
        grid_object grid;
        e = grid.load_from_file(density_grid);
        if (!e) {
            // The seed comes from the clock, so the grid differs slightly between runs on the same
            // data. The amount added is 1 divided by a draw from 1 to 9999: a draw of 5000 adds
            // 0.0002, a draw of 1 adds a whole count.
            std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
            std::uniform_int_distribution<int> draw(1, 9999);
            for (int32_t i = 0; i < grid.ncols; ++i)
                for (int32_t j = 0; j < grid.nrows; ++j) grid.set_node(i, j, grid.get_node(i, j) + 1.0 / draw(random));
            e = grid.save_to_file(density_grid);
        }
    }
    // The range is scanned after the random amounts are saved, so it belongs to the values that
    // are contoured. An error from an earlier step is carried into the result and told once below.
    io_result<grid_z_range> range = e ? io_result<grid_z_range>(e) : scan_grid_z_range(density_grid);
    if (!range.ok()) {
        context.error(range.error);
        failure = told_failure();
        return false;
    }
    z_min = range.value.zmin, z_max = range.value.zmax;
    const std::optional<suggested_intervals> confirmed = confirm_contour_intervals(o.intervals, z_min, z_max);
    if (!confirmed) return false;
    // The fill goes in before the contours, which would otherwise be covered by it.
    if (o.include_colorfill && !draw_grid_color_fill(density_grid, writer)) return false;
    if (o.include_contours) {
        contour_layer_options lines = o.contour_lines;
        take_confirmed_intervals(lines, *confirmed);
        const io_result<bool> drawn = draw_grid_contours(lines, density_grid, writer, context);
        if (!drawn.ok()) {
            context.error(drawn.error);
            failure = told_failure();
            return false;
        }
        if (!drawn.value) return false;
    }
    // A copy of the plot so far clipped to the triangle, as its own plot
    // "Clipped"; the writer then takes up its own file again at its end.
    writer.update_extents_record();
    // The clipping call gets the plot by file name, so the extents and the records must be written
    // out before it.
    writer.save();
    clip_plot_to_triangle(writer.file_name, 1000, 0, 0, 0, 500, 866);
    if (const io_error reopened = writer.open_plot(writer.file_name)) {
        context.error(reopened);
        failure = told_failure();
        return false;
    }
    writer.seek(writer.size());
    // White masks over what lies outside the triangle inside the grid's
    // frame.
    const std::vector<std::vector<xy_point>> masks = {
        {{0, 0}, {0, 866}, {500, 866}},
        {{1000, 0}, {500, 866}, {1000, 866}},
        {{-c, -c}, {-c, 866 + c}, {0, 866 + c}, {0, -c}},
        {{1000, -c}, {1000, 866 + c}, {1000 + c, 866 + c}, {1000 + c, -c}},
        {{0, 866}, {0, 866 + c}, {1000, 866 + c}, {1000, 866}},
        {{0, -c}, {0, 0}, {1000, 0}, {1000, -c}},
    };
    // The two triangles cover the corners above the slanted sides and the four strips cover the
    // extra cell around the box. The writer's point list is shared, so it is emptied before each
    // mask and again after the last one.
    for (const auto& mask : masks) {
        writer.points.Clear();
        for (const xy_point& p : mask) writer.points.Add(p);
        writer.write_point_list_fill(0, ternary_white);
    }
    writer.points.Clear();
    return true;
}

io_error ternary_object::run()
{
    const ternary_options& o = options;
    bool density = false;
    if (o.include_contours || o.include_colorfill) density = write_density_surface();
    write_frame();
    write_titles_and_labels();
    if (o.plot_symbols || o.plot_point_labels) {
        // The grid, the writer and the size reference must be set before plot_points. The
        // reference of 1000 ties symbol sizes to the triangle's side, and scale has to match the
        // frame drawn above.
        ternary_point_plotting_object samples(o, context);
        samples.grid = &grid;
        samples.writer = &writer;
        samples.size_reference_set = true;
        samples.diagonal = 1000;
        samples.scale = 1000;
        samples.plot_points();
    }
    // z_min and z_max are filled by the density surface, so the legend depends on its success.
    if (density && o.include_colorfill && o.color_legend) write_map_color_legend(writer, z_min, z_max);
    return failure;
}

io_error run_ternary(const datasheet_cells& grid, const ternary_options& options, run_context& context)
{
    if (!number_columns_usable(grid,
                               {{options.upper_column, "Upper Component Column"},
                                {options.left_column, "Left Component Column"},
                                {options.right_column, "Right Component Column"}},
                               " The ternary diagram was not drawn.", context))
        return told_failure();
    std::vector<xy_point> points = extract_ternary_points(grid, options, context);
    if (points.empty()) {
        context.error("No readable data has been found.");
        return told_failure();
    }
    // The plot is created after the columns and points have been accepted, so refused input leaves
    // no empty plot. It is finished even when run reports a failure, which keeps the parts that
    // were drawn.
    diagram_object plot(1, "Ternary");
    io_error outcome;
    {
        ternary_object diagram(grid, plot, std::move(points), options, context);
        outcome = diagram.run();
    }
    plot.finish(true, true, 1.0);
    return outcome;
}
