/*
 * Turns a grid file into a plot of arrows, strike and dip symbols or flow lines. make_slope_map
 * first has load_slope_aspect derive the slope and aspect grids by way of two temporary files,
 * then lets one writer draw them into the plot. The writers read the grids and slope statistics
 * kept in the slopemap_object, so loading has to succeed before them and free_grids has to come
 * after.
 */
#include "gridtools/slope_maps.h"

#include <cmath>
#include <vector>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridtools/drainage.h"
#include "gridtools/grid_utilities.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"

namespace {

// Both ends count as inside: with a window of 10 to 30, a slope of 30 passes and 30.5 does not.
// The first test refuses a node without a slope whatever min_dip is.
bool slope_in_window(double slope, double min_dip, double max_dip)
{
    return slope > -9.99999e26 && slope >= min_dip && slope <= max_dip;
}

} // namespace

slopemap_object::slopemap_object()
    : slope_grid_file(make_temp_file_name("SlopeGrid")), aspect_grid_file(make_temp_file_name("AspectGrid"))
{
}

// Both grids are computed and saved first, then read back one by one. The first failure is
// returned at once, which can leave the slope grid loaded without its aspect grid.
io_error slopemap_object::load_slope_aspect(const std::string& input_file, run_context& context)
{
    if (io_error e = compute_slope_aspect_grids(input_file, slope_grid_file, aspect_grid_file, context)) return e;
    if (io_error e = slope_grid.load_from_file(slope_grid_file)) return e;
    context.status("Done loading " + slope_grid_file);
    // The statistics cover the whole grid, not the dip window, so narrowing the window leaves the
    // lengths and colours of the remaining arrows unchanged.
    slope_minimum = slope_grid.zmin;
    slope_maximum = slope_grid.zmax;
    slope_range = std::fabs(slope_maximum - slope_minimum);
    if (io_error e = aspect_grid.load_from_file(aspect_grid_file)) return e;
    context.status("Done loading " + aspect_grid_file);
    return {};
}

void slopemap_object::free_grids()
{
    slope_grid = grid_object();
    aspect_grid = grid_object();
}

void slopemap_object::write_arrow_map(g_object& plot, const slope_map_options& o, bool uphill,
                                      run_context& context) const
{
    const double spacing = aspect_grid.xspacing;
    const TLineTypeRec fixed = make_line_type(o.line_color, o.line_thickness, 0);
    for (int32_t i = 0; i < aspect_grid.ncols; ++i) {
        for (int32_t j = 0; j < aspect_grid.nrows; ++j) {
            const double s = slope_grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (!slope_in_window(s, o.min_dip, o.max_dip)) continue;
            // With a spacing of 50 the full length is 40; where the steepest slope is 30, a slope
            // of 15 gives a scaled arrow of 20.
            double length = 0.8 * spacing;
            // Scaled by the steepest slope, so that no arrow is longer than
            // 0.8 spacings (over the slope range, a grid of nearly one
            // slope would give arrows without bound).
            if (!o.fixed_length && slope_maximum > 0) length = std::fabs(s / slope_maximum) * length;
            double a = aspect_grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (uphill) {
                a += 180;
                normalize_azimuth(a);
            }
            // Tail and head lie half a length from the node in opposite directions, which centres
            // the arrow on it: an azimuth of 30 puts the tail at 210.
            double back = a + 180;
            normalize_azimuth(back);
            const double x = aspect_grid.x_of_column(i), y = aspect_grid.y_of_row(j);
            double tail_x = 0, tail_y = 0, head_x = 0, head_y = 0;
            point_at_azimuth(tail_x, tail_y, x, y, back, length / 2);
            point_at_azimuth(head_x, head_y, x, y, a, length / 2);
            const TLineTypeRec line =
                o.fixed_colors ? fixed
                               : make_line_type(spectrum_colour(s, slope_minimum, slope_range), o.line_thickness, 0);
            plot.write_arrow(line, tail_x, tail_y, head_x, head_y, 0.1 * spacing, true);
        }
        context.progress(static_cast<double>(i + 1) / aspect_grid.ncols);
    }
}

// min_dip and max_dip are not read here; nodes are left out for missing values alone.
void slopemap_object::write_strike_dip_map(g_object& plot, const slope_map_options& o, run_context& context) const
{
    const double spacing = aspect_grid.xspacing;
    for (int32_t i = 0; i < aspect_grid.ncols; ++i) {
        for (int32_t j = 0; j < aspect_grid.nrows; ++j) {
            const double s = slope_grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            const double a = aspect_grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // A node beside a null node has neither slope nor aspect.
            if (!(s > -9.99999e26) || !(a > -9.99999e26)) continue;
            // The fixed scale gives a dip the same colour on every strike and dip map, where the
            // arrow maps scale to the slopes of their own grid.
            const int32_t colour = o.fixed_colors ? o.line_color : spectrum_colour(s, 0, 90);
            plot.write_strike_dip_symbol(-1, make_line_type(colour, o.line_thickness, 0), aspect_grid.x_of_column(i),
                                         aspect_grid.y_of_row(j), a - 90, s, 0.4 * spacing, false, 0);
        }
        context.progress(static_cast<double>(i + 1) / aspect_grid.ncols);
    }
}

void slopemap_object::write_flow_map(g_object& plot, const slope_map_options& o, run_context& context)
{
    const flow_tracer tracer(slope_grid, aspect_grid, o.min_dip, o.max_dip);
    const TLineTypeRec line = make_line_type(o.line_color, o.line_thickness, 0);
    // No column has this number, so the first seed reports progress too; later seeds report only
    // when the column changes.
    int32_t last_column = -1;
    for_each_flow_seed(aspect_grid, o.spacing, [&](int32_t column, int32_t row) {
        if (column != last_column) {
            last_column = column;
            context.progress(static_cast<double>(column + 1) / aspect_grid.ncols);
        }
        const std::vector<xy_point> path = smoothed_flow_path(tracer.trace(column, row));
        if (path.size() < 2) return;
        // The plot's point list is reused for each path and write_polyline is handed no points, so
        // without this clear a line would carry on from the one before.
        plot.points.Clear();
        for (const xy_point& p : path) plot.points.Add(p);
        plot.write_polyline(-1, line, imported_polyline_fields(0.0), true);
    });
}

io_error make_slope_map(slope_map_kind kind, const slope_map_options& options, run_context& context)
{
    struct map_names {
        const char* plot;
        const char* first_status;
    };
    // The rows follow the order of the slope_map_kind enumerators, whose value is the index:
    // strike_dip is 2 and picks SD_MAP. A new kind needs a row at its own place.
    static const map_names names[] = {
        {"SlopeMap", "Creating downhill arrow map ..."},
        {"SlopeMap", "Creating downhill arrow map ..."},
        {"SD_MAP", "Creating strike/dip map ..."},
        {"FlowMap", "Creating flow map ..."},
    };
    const map_names& name = names[static_cast<int>(kind)];
    begin_busy();
    context.status(name.first_status);
    slopemap_object map;
    if (io_error e = map.load_slope_aspect(options.input_file, context)) {
        end_busy();
        return e;
    }
    try {
        diagram_object plot(1, name.plot);
        context.status("Creating map ...");
        switch (kind) {
        case slope_map_kind::downhill: map.write_arrow_map(plot, options, false, context); break;
        case slope_map_kind::uphill: map.write_arrow_map(plot, options, true, context); break;
        case slope_map_kind::strike_dip: map.write_strike_dip_map(plot, options, context); break;
        case slope_map_kind::flow: map.write_flow_map(plot, options, context); break;
        }
        map.free_grids();
        end_busy();
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        // A plot writer that cannot start (its libraries missing).
        end_busy();
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}
