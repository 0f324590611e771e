/*
 * Solves three-point problems in two ways. threepoint_object::compute takes nine numbers from each
 * datasheet row and passes the direction and dip of their plane to a cell-writing callback.
 * run_three_point_contour checks its options, opens a plot and has draw_three_point_contours sort
 * the points by elevation, outline the triangle and draw each level as a straight line between two
 * edges. Both ways take the plane from the same two geometry routines. The check has to pass
 * before any drawing, because the level loops and the divisions rely on positive intervals and a
 * triangle that is not flat.
 */
#include "diagrams/three_point.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "diagrams/rose_diagram.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"

// Without a settings store the built-in defaults are returned.
three_point_options three_point_options::from_settings()
{
    three_point_options o;
    if (!settings_store) return o;
    const ini_store& s = *settings_store;
    const std::string sec = "3POINT";
    // Each key is paired with the address of its member in o, so one loop reads them all and
    // passes the member's present value as the default.
    std::pair<const char*, int*> columns[] = {
        {"X1_COLUMN", &o.x1}, {"Y1_COLUMN", &o.y1}, {"Z1_COLUMN", &o.z1},         {"X2_COLUMN", &o.x2},
        {"Y2_COLUMN", &o.y2}, {"Z2_COLUMN", &o.z2}, {"X3_COLUMN", &o.x3},         {"Y3_COLUMN", &o.y3},
        {"Z3_COLUMN", &o.z3}, {"STRIKE_COLUMN", &o.strike_column}, {"DIP_COLUMN", &o.dip_column}};
    for (auto& [key, value] : columns) *value = s.read_integer(sec, key, *value);
    o.dip_direction = s.read_bool(sec, "DIP_DIRECTION", o.dip_direction);
    return o;
}

std::string one_decimal_text(double value)
{
    // The cells of direction and dip keep the decimal point in every locale.
    return format_file_fixed(1, value);
}

// Returns 0 when the sheet has no cell function or the callback is empty. Row 0 is not read.
int threepoint_object::compute(const datasheet_cells& sheet, const three_point_options& o,
                               const sheet_cell_writer& write)
{
    if (!sheet.cell || !write) return 0;
    const int columns[9] = {o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x3, o.y3, o.z3};
    int written = 0;
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[9];
        bool complete = true;
        // Stops at the first cell that is no number. The rest of v is then unset, so the row must
        // be left before v is used.
        for (int i = 0; i < 9 && complete; ++i) complete = parse_coordinate_text(sheet.cell(columns[i], row), v[i]);
        if (!complete) continue;
        const xyz_point p1{v[0], v[1], v[2]}, p2{v[3], v[4], v[5]}, p3{v[6], v[7], v[8]};
        double dip = 0, direction = 0;
        // The option decides what goes into the strike column: the dip direction, or the
        // right-hand-rule strike 90 degrees before it. A plane dipping towards 120 gives 120 or
        // 30.
        if (o.dip_direction)
            plane_from_three_points(p1, p2, p3, dip, direction);
        else
            plane_attitude_from_points(p1, p2, p3, dip, direction);
        write(o.strike_column, row, one_decimal_text(direction));
        write(o.dip_column, row, one_decimal_text(dip));
        ++written;
    }
    return written;
}

// trunc rounds towards zero, so the first guess can lie on either side of z and the loops correct
// it. For z = 12 and interval 5 it starts at 10 and rises to 15. For z = -7 it starts at -5, drops
// to -10 and comes back to -5. An interval of 0 would keep the loops from ending.
double first_level_at_or_above(double z, double interval)
{
    double c = std::trunc(z / interval) * interval;
    while (c > z) c -= interval;
    while (c < z) c += interval;
    return c;
}

namespace {

// The tolerance is absolute, in map units.
bool same_within(double a, double b) { return std::fabs(a - b) <= 1e-6; }

// Where an elevation label goes by the point's place on the box of the
// three points; the x-minimum cases first, then the x-maximum ones.
xy_point elevation_label_at(const xyz_point& p, double x_min, double x_max, double y_min, double y_max, double w,
                            double h, double s)
{
    // Corners are tested before sides, so a point at two extremes gets the corner offset. The last
    // return serves a point strictly inside the box, such as (5, 4) with the others at (0, 0) and
    // (10, 10). w and h are the text's size, s the symbol's.
    const bool left = same_within(p.x, x_min), right = same_within(p.x, x_max);
    const bool top = same_within(p.y, y_max), bottom = same_within(p.y, y_min);
    if (left && top) return {p.x - w / 2, p.y + h / 2};
    if (left && bottom) return {p.x - w / 2, p.y - h - s / 2};
    if (left) return {p.x - s / 2 - w, p.y - h / 2};
    if (right && top) return {p.x - w / 2, p.y + s / 2};
    if (right && bottom) return {p.x - w / 2, p.y - s / 2 - h};
    if (right) return {p.x, p.y + h / 2};
    if (top) return {p.x - w / 2, p.y + s / 2};
    if (bottom) return {p.x - w / 2, p.y - s / 2 - h};
    return {p.x + s / 2, p.y + s / 2};
}

} // namespace

bool three_point_contour_input_ok(const three_point_contour_options& o, run_context& context)
{
    // The comparisons are negated so that an interval that is not a number is refused too.
    if (!(o.contour_interval > 0) || !(o.label_interval > 0)) {
        context.warn("The contour interval and the label interval must be greater than 0.");
        return false;
    }
    const double range = std::max({o.z1, o.z2, o.z3}) - std::min({o.z1, o.z2, o.z3});
    if (range == 0) {
        context.error("Error: Triangle is flat.");
        return false;
    }
    // An interval tiny against the range would draw millions of levels
    // (and one below the rounding of the elevations never reaches the
    // next level): refused before anything is drawn.
    constexpr double most_levels = 100000;
    // Both intervals are held to the limit because each drives a loop. A range of 50 passes with
    // an interval of 0.001 (50,000 levels) and is refused with 0.0001 (500,000).
    for (const auto& [interval, name] : {std::pair{o.contour_interval, "contour"}, std::pair{o.label_interval, "label"}})
        if (!(range / interval <= most_levels)) {
            context.warn(std::string("The ") + name +
                         " interval gives more than 100,000 levels over the range of the three elevations (" +
                         format_real(6, range) + " by " + format_real(6, interval) + "): choose a larger interval.");
            return false;
        }
    return true;
}

bool draw_three_point_contours(g_object& plot, bool labels, const three_point_contour_options& o,
                               run_context& context)
{
    if (!three_point_contour_input_ok(o, context)) return false;
    xyz_point lo{o.x1, o.y1, o.z1}, mid{o.x2, o.y2, o.z2}, hi{o.x3, o.y3, o.z3};
    // The first two swaps bring the lowest point into lo, the third orders the other two.
    // Elevations 30, 10, 20 become 10, 30, 20 and then 10, 20, 30. The interpolation below depends
    // on this order.
    if (lo.z > mid.z) std::swap(lo, mid);
    if (lo.z > hi.z) std::swap(lo, hi);
    if (mid.z > hi.z) std::swap(mid, hi);
    const double c0 = first_level_at_or_above(lo.z, o.contour_interval);
    double x_min, x_max, y_min, y_max;
    init_min_max(x_min, x_max);
    init_min_max(y_min, y_max);
    for (const xyz_point& p : {lo, mid, hi}) {
        update_min_max(x_min, x_max, p.x);
        update_min_max(y_min, y_max, p.y);
    }
    const double l0 = first_level_at_or_above(lo.z, o.label_interval);
    const int decimals = decimals_for_range(hi.z, lo.z);
    // Symbol and elevation text sizes are per cent of the box diagonal: 2 per cent of a diagonal
    // of 200 is 4 map units.
    const double diagonal = distance_2d(x_min, y_min, x_max, y_max);
    const double symbol_size = o.symbol_size * 0.01 * diagonal;
    const double elevation_size = o.elevation_size * 0.01 * diagonal;

    // The triangle as an unfilled outline.
    plot.points.Clear();
    for (const xyz_point& p : {lo, mid, hi}) plot.points.Add(xy_point{p.x, p.y});
    TLineTypeRec border;
    border.style = 0;
    border.width = 1;
    border.colour = colour_black;
    polyfill_fields outline;
    outline.FillBackground = false;
    outline.BackgroundColour = colour_white;
    outline.Border = true;
    outline.PatternFill = false;
    plot.write_polyfill(0, border, outline, true);

    // The levels from c0 in steps of the interval below the highest
    // point; counted from c0 so that rounding does not add up.
    for (int64_t k = 0;; ++k) {
        const double c = c0 + static_cast<double>(k) * o.contour_interval;
        // A level through the highest point would shrink to a dot, so the loop ends below it.
        if (!(c < hi.z)) break;
        if (c < lo.z) continue;
        bool labelled = false;
        if (labels) {
            // The match allows 0.01 per cent of the level, because c and l are built from
            // different steps and may differ by rounding. At c = 200 it is 0.02; at c = 0 the two
            // must be equal.
            const double t = std::fabs(0.0001 * c);
            // The labelled levels rise with j: those below c - t cannot
            // match, so the scan starts just under them.
            const double skip = std::floor((c - t - l0) / o.label_interval) - 1;
            // With c = 200, l0 = 100 and a label interval of 50, skip is floor(1.9996) - 1 = 0,
            // and j = 2 finds 200. The cap of 9e18 keeps the conversion within the range of
            // int64_t, and a negative skip starts at 0.
            for (int64_t j = skip > 0 ? static_cast<int64_t>(std::min(skip, 9e18)) : 0;; ++j) {
                const double l = l0 + static_cast<double>(j) * o.label_interval;
                if (j > 0 && l > hi.z) break;
                if (l > c + t) break;
                if (l >= c - t && l <= c + t) {
                    labelled = true;
                    break;
                }
            }
        }
        // Each level crosses the edge from lo to hi at pa and one of the two other edges at pb.
        // With elevations 100, 120 and 150, level 130 gives f = 0.6 and, on the edge from mid to
        // hi, g = 10 / 30. The divisor here is not 0, since flat triangles were refused.
        const double f = (c - lo.z) / (hi.z - lo.z);
        const xy_point pa{lo.x + (hi.x - lo.x) * f, lo.y + (hi.y - lo.y) * f};
        xy_point pb;
        if (c > mid.z) {
            if (hi.z == mid.z) continue;
            const double g = (c - mid.z) / (hi.z - mid.z);
            pb = {mid.x + (hi.x - mid.x) * g, mid.y + (hi.y - mid.y) * g};
        } else {
            // When mid is as low as lo, a level reaching this branch runs along their common edge,
            // which the outline already shows. Leaving it out also avoids dividing by 0.
            if (mid.z == lo.z) continue;
            const double g = (c - lo.z) / (mid.z - lo.z);
            pb = {lo.x + (mid.x - lo.x) * g, lo.y + (mid.y - lo.y) * g};
        }
        // A level exactly at a single lowest point has both ends there and would give a line
        // without length or direction.
        if (pa.x == pb.x && pa.y == pb.y) continue;
        if (!labelled) {
            plot.write_line(0, o.contour_style, pa.x, pa.y, pb.x, pb.y, true);
            continue;
        }
        plot.write_line(0, o.labeled_contour_style, pa.x, pa.y, pb.x, pb.y, true);
        double angle = azimuth_from_deltas(pb.x - pa.x, pb.y - pa.y);
        // Halving the circle gives a line the same label angle whichever end comes first: 230
        // becomes 50.
        if (angle > 180) angle -= 180;
        plot.write_label(0, 1, (pa.x + pb.x) / 2, (pa.y + pb.y) / 2, angle, o.contour_label_size, 1, colour_black,
                         true, colour_white, format_real(decimals, c));
    }

    if (o.plot_symbols) {
        for (const xyz_point& p : {lo, mid, hi}) {
            symbol_fields symbol;
            // A negative number becomes 0 here; the unsigned conversion alone would wrap it to a
            // large index.
            symbol.Index = static_cast<uint16_t>(std::max(0, o.symbol_number));
            symbol.Width = symbol.Height = symbol_size;
            symbol.Angle = 0;
            symbol.Line.colour = o.symbol_colour;
            symbol.Line.width = 1;
            symbol.Line.style = 0;
            plot.write_symbol(0, {p.x, p.y}, symbol, true);
        }
    }
    if (o.plot_elevations) {
        for (const xyz_point& p : {lo, mid, hi}) {
            const std::string text = format_real(decimals, p.z);
            double w = 0, h = 0;
            plot.text_size(text, elevation_size, w, h);
            const xy_point at = elevation_label_at(p, x_min, x_max, y_min, y_max, w, h, symbol_size);
            plot.write_label(0, 0, at.x, at.y, 90, elevation_size, 2, o.elevation_colour, false, colour_white, text);
        }
    }
    if (o.plot_statistics) {
        double dip = 0, dip_direction = 0, dip2 = 0, strike = 0;
        plane_from_three_points(lo, mid, hi, dip, dip_direction);
        // The right-hand-rule strike: the dip direction less 90 degrees.
        plane_attitude_from_points(lo, mid, hi, dip2, strike);
        const plot_rect box = statistics_legend_box(plot, o.legend);
        write_statistics_legend(plot, o.legend, box,
                                {{"Strike:", format_real(3, strike)},
                                 {"Dip:", format_real(3, dip)},
                                 {"Dip Direction:", format_real(3, dip_direction)}});
    }
    return true;
}

io_error run_three_point_contour(const three_point_contour_options& o, run_context& context)
{
    // Refused input makes no plot at all.
    if (!three_point_contour_input_ok(o, context)) return told_failure();
    diagram_object plot(1, "ThreePoint");
    // The result can be dropped, since a false return comes from the same check on the same
    // options that has just passed.
    draw_three_point_contours(plot, true, o, context);
    plot.finish(true, true, 1.0);
    return {};
}
