/*
 * Reduces each datasheet row to an azimuth and a colatitude in radians and draws the results on a
 * net centred at (500, 500). run_stereonet builds a stereo_object and calls run, which loads the
 * records once and gives the same directions to the statistics, the density and the great circles.
 * The point symbols read the sheet a second time and pass through transform_point instead, so that
 * method and load have to convert alike. The order of the steps in run is the order of drawing:
 * fill, net, contours, great circles, mean, points, then legends, title and overlay.
 */
#include "diagrams/stereonet.h"

#include <cmath>
#include <filesystem>

#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagrams/legend_block.h"
#include "diagrams/rose_diagram.h"
#include "diagrams/stereonet_density.h"
#include "gridding/grid_map.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"
#include "plotwindow/kgl_compiler.h"

namespace {

constexpr double stereo_rad = 0.017453293;
// Handed to str_to_real_def as the default, so that load can tell a cell without a number from one
// that holds a real 0.
constexpr double no_reading = -1.7e308;

double azimuth_radians(double degrees)
{
    normalize_azimuth(degrees);
    return degrees * stereo_rad;
}

void stereo_line(g_object& w, const TLineTypeRec& line, double x1, double y1, double x2, double y2)
{
    w.write_line(0, line, x1, y1, x2, y2, true);
}

} // namespace

xy_point stereo_project(bool equal_area, double colatitude, double azimuth)
{
    // Colatitude 0 is the centre of the net. Azimuth 0 points up and 90 degrees to the right,
    // hence the sine for x and the cosine for y. On the equal-angle net, colatitude 60 at azimuth
    // 90 gives r = 500 * tan 30 = 288.7, the point (788.7, 500).
    const double r = equal_area ? 701.344 * std::sin(colatitude / 2) : 500 * std::tan(colatitude / 2);
    return {500 + r * std::sin(azimuth), 500 + r * std::cos(azimuth)};
}

// Both angles are overwritten in place. beta is the horizontal angle from the strike to the line
// and p is the line's plunge. For azimuth 90 (strike 0), dip 60 and rake 45 degrees, beta = atan(1
// * 0.5) = 26.6 and p = arccos(0.7071 / 0.8944) = 37.8, so the line trends 26.6 with a colatitude
// of 52.2.
void rake_to_line(double& azimuth, double& dip, double rake)
{
    const double a = azimuth, d = dip;
    double r = rake;
    // The tangent runs away and changes sign at a right angle; the snapped value stays on the side
    // where it is still positive and takes the first branch.
    if (r > 1.5703 && r < 1.5706) r = 1.57;
    double beta, p;
    if (r <= 1.5703) {
        beta = std::atan(std::tan(r) * std::cos(d));
        p = stereo_arccos(std::cos(r) / std::cos(beta));
    } else {
        // Above 90 degrees the plunge equals that of the supplementary rake, so p comes from r2.
        // beta takes the cosine of the unmirrored r, which is negative and puts it past 90
        // degrees: rake 135 on a dip of 60 keeps p = 37.8 and gives beta = 153.4.
        double r2 = 1.5708 - (r - 1.5708);
        // A rake within a few ten-thousandths of 90 degrees mirrors to just
        // above the right angle of these constants, where the tangent
        // changes sign and the line would land up-dip: it is snapped as
        // the rakes just below are.
        if (r2 > 1.5703) r2 = 1.57;
        const double beta2 = std::atan(std::tan(r2) * std::cos(d));
        p = stereo_arccos(std::cos(r2) / std::cos(beta2));
        beta = stereo_arccos(std::cos(r) / std::cos(p));
    }
    // The azimuth came in as the dip direction; taking off a right angle gives the strike from
    // which beta is measured.
    double trend = beta + a - 1.5708;
    if (trend > 6.282) trend -= 6.282;
    else if (trend < 0) trend += 6.282;
    azimuth = trend;
    dip = 1.5708 - p;
}

// Traces the plane as a polyline with one point per whole degree of bearing over the half turn
// from the strike. Each point plunges at the plane's apparent dip along its bearing: a dip of 45
// and strike 0, seen along bearing 30, gives atan(1 * 0.5) = 26.6 degrees.
void draw_great_circle(g_object& w, bool equal_area, const TLineTypeRec& line, double dip, double strike)
{
    const auto rim = [](double bearing) {
        const double b = bearing * stereo_rad;
        return xy_point{500 + 500 * std::sin(b), 500 + 500 * std::cos(b)};
    };
    const xy_point p0 = rim(strike), end = rim(strike + 180);
    // From about 89 degrees on, the trace is drawn as a straight diameter, which also keeps the
    // tangent in the loop from growing without bound.
    if (dip > 1.5531) {
        stereo_line(w, line, p0.x, p0.y, end.x, end.y);
        return;
    }
    xy_point previous = p0;
    const int first = static_cast<int>(std::nearbyint(strike)) + 1;
    for (int a = first; a <= first + 179; ++a) {
        const double apparent = std::atan(std::tan(dip) * std::sin((a - strike) * stereo_rad));
        const xy_point p = stereo_project(equal_area, 1.5705 - apparent, a * stereo_rad);
        // A radius above about 500.005 means that the bearing has run past the end of the strike
        // line, so the arc is closed at the rim point. This can happen on the equal-angle net when
        // the strike was rounded up: 10.6 starts at bearing 12 and would end at 191, beyond 190.6.
        if ((p.x - 500) * (p.x - 500) + (p.y - 500) * (p.y - 500) > 250005) {
            stereo_line(w, line, previous.x, previous.y, end.x, end.y);
            return;
        }
        stereo_line(w, line, previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    // The last bearing can fall short of the end point, and a steep plane still plunges noticeably
    // there. For strike 10.4 the loop stops at 190, where a dip of 88 has an apparent dip of about
    // 11 degrees; without this segment the arc would end inside the rim.
    if (dip > 1.0) stereo_line(w, line, previous.x, previous.y, end.x, end.y);
}

bool append_agl_file(g_object& w, const std::string& file_name, const plot_library_tables& libraries,
                     run_context& context)
{
    const std::string parasite = make_temp_file_name("agl_parasite");
    // The records compiled before a bad line are still drawn on the net; the
    // bad line fails the command.
    const io_error compiled = compile_kgl({file_name, parasite, libraries}, context);
    std::error_code ec;
    // With an error and no file there is nothing to append. The error code argument keeps the
    // existence test from throwing.
    if (compiled && !std::filesystem::exists(parasite, ec)) {
        context.error("The overlay [" + file_name + "] was not added: " + compiled.text);
        return false;
    }
    if (compiled) context.error("The overlay [" + file_name + "] was added up to its error: " + compiled.text);
    if (const io_error e = w.append_plot_file(parasite)) {
        context.error(e);
        return false;
    }
    // A compile error still gives false after a partial plot was appended, so that run reports the
    // failure.
    return !compiled;
}

// Replaces x and y by plot coordinates; z is read only as the rake and is left unchanged. The
// cases repeat those of load, so that a symbol falls on the same direction that the statistics and
// the density used. For another data type the point stays as it was.
void stereo_point_plotting_object::transform_point(double& x, double& y, double& z)
{
    switch (data_type) {
    case 1:
        x = azimuth_radians(x - (right_hand_rule ? 90 : 180));
        y *= stereo_rad;
        break;
    case 2:
        x = azimuth_radians(x);
        y = (90 - y) * stereo_rad;
        break;
    case 3:
        x = azimuth_radians(x + (right_hand_rule ? 90 : 0));
        y *= stereo_rad;
        rake_to_line(x, y, z * stereo_rad);
        break;
    default: return;
    }
    const xy_point p = stereo_project(equal_area, y, x);
    x = p.x;
    y = p.y;
}

std::vector<stereo_record> stereo_object::load() const
{
    std::vector<stereo_record> out;
    if (!grid || !grid->cell) return out;
    context_->status("Loading data into memory stream ...");
    const auto number = [](const std::string& text, double& value) {
        value = str_to_real_def(text, no_reading);
        return value != no_reading;
    };
    // Row 0 is not read. Skipped rows leave no gap in the result, so the index of a record is not
    // its row number.
    for (int row = 1; row < grid->row_count; ++row) {
        const std::string strike = grid->cell(strike_column, row), dip = grid->cell(dip_column, row);
        if (strike.empty() || dip.empty()) continue;
        double azimuth = 0, angle = 0;
        parse_azimuth(strike, azimuth);
        if (!number(dip, angle)) continue;
        stereo_record r;
        switch (data_type) {
        case 1:
            // A plane is stored as its pole. By the right-hand rule the strike less 90 is the
            // pole's trend; otherwise the cell is taken as the dip direction and the trend is its
            // opposite. The pole's colatitude equals the dip: strike 40 and dip 60 become trend
            // -50, that is 310, and colatitude 60.
            r.azimuth = azimuth_radians(azimuth - (right_hand_rule ? 90 : 180));
            r.colatitude = angle * stereo_rad;
            break;
        case 2:
            r.azimuth = azimuth_radians(azimuth);
            r.colatitude = (90 - angle) * stereo_rad;
            break;
        case 3: {
            const std::string rake_text = grid->cell(rake_column, row);
            double rake = 0;
            // The continue applies to the row loop, not the switch, so a row without a usable rake
            // adds no record.
            if (rake_text.empty() || !number(rake_text, rake)) continue;
            // rake_to_line expects the dip direction: the strike plus 90 by the right-hand rule,
            // otherwise the cell itself.
            r.azimuth = azimuth_radians(azimuth + (right_hand_rule ? 90 : 0));
            r.colatitude = angle * stereo_rad;
            rake_to_line(r.azimuth, r.colatitude, rake * stereo_rad);
            break;
        }
        default: return out;
        }
        if (plot_great_circles) {
            // The common line is set first; only a great_circle_style of 0 goes on to parse the
            // row's own line cell.
            r.line = great_circle_line;
            if (!great_circle_style) parse_line_type(grid->cell(great_circle_line_column, row), r.line);
        }
        out.push_back(r);
    }
    context_->status(int_to_text_grouped(static_cast<int64_t>(out.size())) + " Total data points.");
    return out;
}

void stereo_object::background(g_object& w) const
{
    context_->status("Plotting hemisphere background ...");
    const TLineTypeRec& line = background_line;
    // The test for a positive spacing matters here and below, because a spacing of 0 would never
    // advance the loop.
    if (plot_azimuth_lines && azimuth_line_spacing > 0)
        for (int b = 0; b <= 360; b += azimuth_line_spacing) {
            const xy_point p = stereo_project(equal_area, 1.57079637, b * stereo_rad);
            stereo_line(w, line, 500, 500, p.x, p.y);
        }
    if (plot_dip_circles && dip_circle_spacing > 0)
        for (int c = dip_circle_spacing; c <= 90; c += dip_circle_spacing) {
            // At azimuth 90 the whole distance from the centre lies along x, so p.x - 500 is the
            // circle's radius in the chosen projection.
            const xy_point p = stereo_project(equal_area, c * stereo_rad, 90 * stereo_rad);
            w.write_arc(0, line, 500, 500, p.x - 500, 0, 360, 1);
        }
    if (plot_small_circles && small_circle_spacing > 0) {
        for (int dip = small_circle_spacing; dip <= 90; dip += small_circle_spacing) {
            // Strikes 0 and 180 dip to opposite sides, so each pair is mirrored about the
            // north-south line. At a dip of 90 both become that line.
            draw_great_circle(w, equal_area, line, dip * stereo_rad, 0);
            draw_great_circle(w, equal_area, line, dip * stereo_rad, 180);
        }
        // A circle centred 500 / cos b from the middle of the net with radius 500 * tan b meets
        // the rim at right angles, b degrees from north or south. For b = 60 the centre is 1000
        // away, the radius 866 and h 30 degrees. The loop stops at 89 because the cosine vanishes
        // at 90; the straight line after it stands for that case.
        for (int b = small_circle_spacing; b <= 89; b += small_circle_spacing) {
            const double br = b * stereo_rad;
            const double h = std::asin(std::cos(br)) / stereo_rad;
            w.write_arc(0, line, 500, 500 + 500 / std::cos(br), 500 * std::tan(br), 180 - h, 180 + h, 1);
            w.write_arc(0, line, 500, 500 - 500 / std::cos(br), 500 * std::tan(br), -h, h, 1);
        }
        stereo_line(w, line, 0, 500, 1000, 500);
    }
    if (plot_perimeter) w.write_arc(0, line, 500, 500, 500, 0, 360, 1);
    if (plot_tick_marks) {
        const double ticks[6][4] = {{490, 500, 510, 500},  {500, 510, 500, 490},   {500, 1002, 500, 1016},
                                    {-2, 500, -16, 500},   {500, -2, 500, -16},    {1002, 500, 1016, 500}};
        for (const auto& t : ticks) stereo_line(w, line, t[0], t[1], t[2], t[3]);
    }
    if (plot_north_label) {
        stereo_line(w, line, 490, 1015, 490, 1040);
        stereo_line(w, line, 490, 1040, 510, 1015);
        stereo_line(w, line, 510, 1015, 510, 1040);
    }
}

io_error stereo_object::run()
{
    run_context& context = *context_;
    if (data_type < 1 || data_type > 3) {
        context.warn("The data type must be 1 (planes), 2 (lines) or 3 (rakes).");
        return told_failure();
    }
    // The rake column counts only for data type 3; the other types pass -1 in its place.
    if (grid && !number_columns_usable(*grid,
                                       {{strike_column, "Strike or Trend Column", true},
                                        {dip_column, "Dip or Plunge Column"},
                                        {data_type == 3 ? rake_column : -1, "Rake Column"}},
                                       " The stereonet was not drawn.", context))
        return told_failure();
    // No return stands between here and end_busy, which keeps the two paired; later failures are
    // collected in complete.
    begin_busy();
    const std::vector<stereo_record> records = load();
    std::vector<stereo_direction> directions;
    for (const stereo_record& r : records) directions.push_back({r.azimuth, r.colatitude});
    diagram_object plot(1, "Stereonet");
    const stereonet_results stats = stereonet_statistics(directions, context);

    stereo_density density;
    if (include_contours || include_colorfill) {
        stereo_density_options o;
        o.step_function = step_function;
        o.search_area = search_area;
        o.gaussian_factor = gaussian_factor;
        o.gaussian_min = gaussian_min;
        o.std_units = std_units;
        o.expected_points = expected_points;
        o.equal_area = equal_area;
        density = grid_density(directions, o, context);
        if (!density.refusal.empty()) context.warn(density.refusal);
    }
    // A refused density drops the fill, the contours and the colour legend, while the rest of the
    // plot is still drawn.
    const bool has_density = (include_contours || include_colorfill) && density.refusal.empty();
    const stereo_fill_style fill{fill_false_colour, fill_true_colour, fill_table, fill_scheme};
    // The fill is written before the net so that it does not cover the net's lines. With both fill
    // and contours wanted, contour_density runs twice and confirms the intervals each time.
    if (include_colorfill && has_density)
        contour_density(plot, density, true, skip_low_values, low_cutoff, fill, intervals, context);
    background(plot);
    if (include_contours && has_density)
        contour_density(plot, density, false, skip_low_values, low_cutoff, fill, intervals, context);
    if (plot_great_circles) {
        context_->status("Plotting great circles ...");
        // Each record is taken as the pole of a plane, so its azimuth plus 90 is the strike and
        // its colatitude the dip: 310 and 60 give 400, the same bearing as 40, and dip 60. For
        // lines and rakes this is the plane perpendicular to the line.
        for (const stereo_record& r : records)
            draw_great_circle(plot, equal_area, r.line, r.colatitude, r.azimuth / stereo_rad + 90);
    }
    if (stats.computed && best_fit_circle) {
        context_->status("Plotting best fit great circle ...");
        draw_great_circle(plot, equal_area, best_fit_line, stats.circle_dip, stats.circle_azimuth / stereo_rad);
    }
    if (stats.computed && plot_mean) {
        context_->status("Plotting mean lineation vector ...");
        const xy_point p = stereo_project(equal_area, 1.5705 - stats.mean_plunge, stats.mean_azimuth);
        // The size is a percentage of the net's diameter of 1000 units, so 2 gives 20.
        const double size = mean_symbol_size / 100 * 1000;
        symbol_fields symbol;
        // A negative number is raised to 0 first, since the unsigned 16-bit cast would wrap it to
        // a large index.
        symbol.Index = static_cast<uint16_t>(std::max(0, mean_symbol.number));
        symbol.Width = symbol.Height = size;
        symbol.Angle = 0;
        symbol.Line.colour = mean_symbol.colour;
        symbol.Line.width = 1;
        plot.write_symbol(0, p, symbol, true);
        if (!mean_label.empty()) {
            context_->status("Plotting mean lineation label ...");
            plot.write_label(0, 0, p.x + size / 2, p.y + size / 2, 90, mean_label_size / 100 * 1000, 2,
                             mean_label_colour, false, 16777215, mean_label);
        }
    }
    if (plot_points) {
        stereo_point_plotting_object points(point_layer, *context_);
        points.x_column = strike_column;
        points.y_column = dip_column;
        points.z_column = data_type == 3 ? rake_column : 0;
        points.grid = grid;
        points.writer = &plot;
        points.data_type = data_type;
        points.right_hand_rule = right_hand_rule;
        points.equal_area = equal_area;
        // transform_point yields net coordinates, so the window is the square around the net and
        // not a range of the sheet's own values.
        points.window_set = true;
        points.window_x_min = points.window_y_min = 0;
        points.window_x_max = points.window_y_max = 1000;
        points.plot_points();
    }
    if (include_colorfill && colour_legend && has_density) write_map_color_legend(plot, density.z_min, density.z_max);
    if (stats.computed && plot_statistics) {
        const plot_rect box = statistics_legend_box(plot, legend);
        write_statistics_legend(plot, legend, box, stereonet_report_rows(stats, equal_area, context));
    }
    if (plot_title && (title_position == 1 || title_position == 2)) {
        context_->status("Plotting title ...");
        // Height and position follow the plot's extents as they stand at this point, before the
        // symbol index and the overlay are added. A title_size of 3 on a plot 1200 wide gives a
        // height of 36.
        const double h = title_size * 0.01 * (plot.extents.x_max - plot.extents.x_min);
        const bool above = title_position == 1;
        plot.write_label(0, 1, 500, above ? plot.extents.y_max + h / 2 : plot.extents.y_min - h / 2, 90, h,
                         above ? 2 : 0, title_colour, false, 16777215, title);
    }
    // A legend or an overlay that is not added fails the command; the
    // stereonet itself is still finished and shown.
    bool complete = true;
    if (plot_symbol_index) {
        if (const io_error e = append_legend(plot, legend_block, context)) {
            context.error(e);
            complete = false;
        }
    }
    if (overlay && !append_agl_file(plot, overlay_file, overlay_libraries, context)) complete = false;
    end_busy();
    plot.finish(true, true, 1.0);
    return complete ? io_error() : told_failure();
}

io_error run_stereonet(const datasheet_cells& sheet, const stereo_options& options, run_context& context)
{
    stereo_object stereo(options, context);
    // Only the address is kept, so the sheet has to outlive the object; here both are used within
    // this one call.
    stereo.grid = &sheet;
    return stereo.run();
}
