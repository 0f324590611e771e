// The scattergram (see scattergram.h).
#include "diagrams/scattergram.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagrams/axis_steps.h"
#include "diagrams/polynomial_regression.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"

namespace {

// Compared with == in read_point against the result of cell_number, so it has to stay exactly the
// value that function gives for a cell without a number.
constexpr double no_number = -1.7e308;

// The values index the rows of both alignment tables and the arrays in draw_titles, so this order
// has to be kept in all of them.
enum side { west = 0, east = 1, south = 2, north = 3 };

// A value of a logarithmic axis: whole numbers with thousands
// separators from 1 up, smaller values with six decimals.
std::string format_axis_value(double v)
{
    // The fraction is cut off, not rounded: 1500.9 is written as 1500 with its separator.
    // draw_axis passes the decade limits, the low end times a power of ten.
    return v >= 1 ? int_to_text_grouped(static_cast<int64_t>(std::trunc(v))) : format_real(6, v);
}

// Label alignment (horizontal, vertical code) of an axis by its font angle.
void label_alignment(int side_index, double angle, int32_t& h, int32_t& v)
{
    // The tolerance lets an angle with a little rounding error find its column: 45.00000001 still
    // counts as 45. An angle such as 90 has no column here and takes the last one.
    auto is = [angle](double a) { return std::fabs(angle - a) < 1e-7; };
    // Each row is the row of the opposite side with 0 and 2 exchanged, so a change for west needs
    // its mirror in east, and likewise for south and north.
    static const int32_t table[4][5][2] = {
        // a = 0, 45, 135, 180, other
        {{1, 2}, {2, 1}, {2, 1}, {1, 0}, {2, 1}},  // west
        {{1, 0}, {0, 1}, {0, 1}, {1, 2}, {0, 1}},  // east
        {{2, 1}, {2, 1}, {0, 1}, {0, 1}, {1, 0}},  // south
        {{0, 1}, {0, 1}, {2, 1}, {2, 1}, {1, 2}},  // north
    };
    const int column = is(0) ? 0 : is(45) ? 1 : is(135) ? 2 : is(180) ? 3 : 4;
    h = table[side_index][column][0];
    v = table[side_index][column][1];
}

// Works like label_alignment but with other columns: 90 has its own, while 45 and 135 fall into
// the last, whose pair is the same for all four sides. Angles are compared exactly, so one that is
// off by rounding lands in that last column too.
void title_alignment(int side_index, double angle, int32_t& h, int32_t& v)
{
    static const int32_t table[4][4][2] = {
        // a = 0, 90, 180, other
        {{1, 2}, {2, 1}, {1, 0}, {0, 2}},  // west
        {{1, 0}, {0, 1}, {1, 2}, {0, 2}},  // east
        {{2, 1}, {1, 0}, {0, 1}, {0, 2}},  // south
        {{0, 1}, {1, 2}, {2, 1}, {0, 2}},  // north
    };
    const int column = angle == 0 ? 0 : angle == 90 ? 1 : angle == 180 ? 2 : 3;
    h = table[side_index][column][0];
    v = table[side_index][column][1];
}

// The decade range of a logarithmic axis over values min..max (> 0).
void decade_range(double& min, double& max)
{
    // trunc cuts toward zero, which rounds a negative logarithm up, so values below 1 need one
    // decade less. 30 has logarithm 1.48 and gives 10; 0.05 has -1.30, cut to -1 and lowered to
    // -2, and gives 0.01.
    min = min < 1 ? std::pow(10.0, std::trunc(std::log10(min)) - 1) : std::pow(10.0, std::trunc(std::log10(min)));
    // The mirror case: above 1 the cut rounds down and one decade is added, so 300 gives 1000 and
    // an exact 100 also gives 1000. 0.05 needs no addition, since the cut to -1 already gives 0.1.
    max = max > 1 ? std::pow(10.0, std::trunc(std::log10(max)) + 1) : std::pow(10.0, std::trunc(std::log10(max)));
    // Values that are all exactly 1 give 1 for both ends. The range then becomes 1 to 10, as its
    // logarithmic length is a divisor in the mapping.
    if (!(max > min)) max = min * 10;
}

} // namespace

// The options are copied into the base part, so fields overwritten by a caller or scaled during
// drawing leave the caller's record unchanged.
scattergram_object::scattergram_object(const scattergram_options& options, run_context& context)
    : scattergram_options(options), context_(context)
{
}

// Defined here rather than in the header because unique_ptr needs the complete TxyList to delete
// it, and the header only declares that class.
scattergram_object::~scattergram_object() = default;

// Needs the ranges from set_ranges, and x above 0 on a logarithmic axis. With limits 10 to 1000
// and a width of 100, lxr_ is 2 and x = 100 gives (2 - 1) * 100 / 2 = 50. On a linear axis from 0
// to 50, x = 20 gives 40.
double scattergram_object::map_x(double x) const
{
    return log_x ? (std::log10(x) - std::log10(xmin_)) * diagram_width / lxr_ : (x - xmin_) / xext_ * diagram_width;
}

double scattergram_object::map_y(double y) const
{
    return log_y ? (std::log10(y) - std::log10(ymin_)) * diagram_height / lyr_
                 : (y - ymin_) / yext_ * diagram_height;
}

// The inverse of map_x. The curve fits need it because plot replaces the stored values by diagram
// positions. With limits 10 to 1000 and a width of 100, position 50 gives 10 to the power 1 + 50 *
// 2 / 100, which is 100.
double scattergram_object::unmap_x(double x) const
{
    return log_x ? std::pow(10.0, std::log10(xmin_) + x * lxr_ / diagram_width) : x / diagram_width * xext_ + xmin_;
}

double scattergram_object::unmap_y(double y) const
{
    return log_y ? std::pow(10.0, std::log10(ymin_) + y * lyr_ / diagram_height)
                 : y / diagram_height * yext_ + ymin_;
}

// Builds the point list anew on each call, so plot can read once without filters and, if the user
// agrees, again with them. It reports an empty result itself.
bool scattergram_object::read_scattergram_points(bool log_filter_x, bool log_filter_y)
{
    context_.status("Extracting data from spreadsheet into memory stream ...");
    begin_busy();
    points_ = std::make_unique<TxyList>();
    // Slot 0 is a filler, so the points are numbered 1 to n_ and the loops over them start at 1.
    points_->Add({0, 0});  // the empty slot
    n_ = 0;
    // The limits start afresh as well; a second read must not keep those of points it now drops.
    init_min_max(xmin_, xmax_);
    init_min_max(ymin_, ymax_);
    // Row 0 is not read. A missing grid or cell function gives no rows and ends in the same error
    // as a sheet without numbers.
    for (int row = 1; grid != nullptr && grid->cell && row < grid->row_count; ++row) {
        double x = 0, y = 0;
        // A pair counts when both cells hold a number; otherwise the whole row is passed over.
        if (!parse_coordinate_text(grid->cell(x_column, row), x)) continue;
        if (!parse_coordinate_text(grid->cell(y_column, row), y)) continue;
        if ((log_filter_x && x <= 0) || (log_filter_y && y <= 0)) continue;
        // The limits belong to the range: a point exactly on one is kept.
        if (manual_range &&
            (x < x_min_range || x > x_max_range || y < y_min_range || y > y_max_range))
            continue;
        ++n_;
        points_->Add({x, y});
        update_min_max(xmin_, xmax_, x);
        update_min_max(ymin_, ymax_, y);
    }
    end_busy();
    // The given limits replace those of the data, so the axes span the whole manual range even
    // when the points fill a part of it.
    if (manual_range) {
        xmin_ = x_min_range;
        xmax_ = x_max_range;
        ymin_ = y_min_range;
        ymax_ = y_max_range;
    }
    xext_ = std::fabs(xmax_ - xmin_);
    yext_ = std::fabs(ymax_ - ymin_);
    if (n_ == 0) {
        context_.error("No readable data has been found.");
        return false;
    }
    return true;
}

// Order matters here: the intervals are chosen from the limits as read, the limits are then
// rounded out to decades or intervals, and the lengths are taken last. map_x and map_y are usable
// after this.
void scattergram_object::set_ranges()
{
    if (manual_subdivisions) {
        x_minor_ = x_minor_subdivisions;
        x_major_ = x_major_subdivisions;
        y_minor_ = y_minor_subdivisions;
        y_major_ = y_major_subdivisions;
    } else {
        // Intervals are computed for a logarithmic axis too, but its grid lines and ticks come
        // from the decades and don't use them.
        choose_axis_intervals(25, x_minor_, x_major_, xmin_, xmax_);
        choose_axis_intervals(25, y_minor_, y_major_, ymin_, ymax_);
    }
    if (log_x) {
        // Both ends become powers of ten, so the length in decades is a whole number apart from
        // rounding. Values from 20 to 700 give 10 to 1000 and a length of 2.
        decade_range(xmin_, xmax_);
        lxr_ = std::log10(xmax_) - std::log10(xmin_);
    } else if (x_minor_ > 0) {
        round_range_to_interval(xmin_, xmax_, x_minor_);
    }
    if (log_y) {
        decade_range(ymin_, ymax_);
        lyr_ = std::log10(ymax_) - std::log10(ymin_);
    } else if (y_minor_ > 0) {
        round_range_to_interval(ymin_, ymax_, y_minor_);
    }
    // A linear axis over one value that lies on the interval keeps no
    // length, which the mapping divides by: it is widened by one minor
    // interval on each side, so that the points stand in its middle.
    auto widen_flat = [](bool log, double& min, double& max, double minor) {
        if (log || max != min) return;
        // Without an interval a step of 1 is used. If all values are 5 and the interval is 2, the
        // axis runs from 3 to 7 and the points map to half its length.
        const double step = minor > 0 ? minor : 1;
        min -= step;
        max += step;
    };
    widen_flat(log_x, xmin_, xmax_, x_minor_);
    widen_flat(log_y, ymin_, ymax_, y_minor_);
    // The lengths set while reading are out of date once the limits have moved, and the linear
    // mapping divides by these.
    xext_ = std::fabs(xmax_ - xmin_);
    yext_ = std::fabs(ymax_ - ymin_);
}

// Reads the points, settles non-positive values with the user, fixes the ranges, turns the values
// into diagram positions and then draws layer by layer, the points last. Each return after reading
// releases the point list.
bool scattergram_object::plot()
{
    if (diagram == nullptr) return false;
    // The first read keeps non-positive values on purpose: their presence in the limits is what
    // leads to the question below.
    if (!read_scattergram_points(false, false)) {
        points_.reset();
        return false;
    }
    if ((log_x && xmin_ <= 0) || (log_y && ymin_ <= 0)) {
        points_.reset();
        const dialog_result answer = message_dialog(
            dialog_kind::confirmation,
            "Values must be greater than 0.0 to use logarithmic scaling.\r\n\r\nDo you want to remove invalid "
            "points and continue?",
            dialog_button::yes | dialog_button::no, dialog_result::no);
        // Any answer but yes gives up. After a yes the second read can still come back empty, when
        // no pair has the positive values needed, and it then reports that itself.
        if (answer != dialog_result::yes || !read_scattergram_points(log_x, log_y)) {
            points_.reset();
            return false;
        }
    }
    set_ranges();
    // Each record is overwritten in place: the filler in slot 0 makes record k begin at k *
    // record_bytes, and the seek follows Get so that Add writes there and not at the position the
    // read left. From here on the list holds diagram positions, which the polylines and symbols
    // use directly and the fits convert back.
    for (int64_t k = 1; k <= n_; ++k) {
        const xy_point p = points_->Get(k);
        points_->seek(k * TxyList::record_bytes);
        points_->Add({map_x(p.x), map_y(p.y)});
    }
    if (plot_border_annotation) draw_scattergram_frame();
    // No smoothing passes, so the line joins the points themselves in the order of their rows.
    if (plot_connectors) draw_scattergram_polyline(connector_ltype, 0);
    if (plot_smoothie) draw_scattergram_polyline(smoothie_ltype, smoothing_factor);
    if (plot_regression) draw_linear_regression();
    if (plot_polynomial) draw_polynomial_curve();
    draw_scattergram_points();
    points_.reset();
    return true;
}

// ---------------------------------------------------------------- frame

void scattergram_object::draw_scattergram_frame()
{
    const double w = diagram_width, h = diagram_height;
    // Sizes are percentages of the diagram. West and east ticks run sideways and scale with the
    // width, the others with the height: a size of 2 at width 500 becomes 10. The scaling is done
    // in place, so a second plot with the same object would scale again.
    west_axis.tick_size *= 0.01 * w;
    east_axis.tick_size *= 0.01 * w;
    south_axis.tick_size *= 0.01 * h;
    north_axis.tick_size *= 0.01 * h;
    // Text heights use the width on all four sides, so equal settings give equal letters whatever
    // the diagram's height.
    for (scatter_axis_settings* a : {&west_axis, &east_axis, &south_axis, &north_axis}) {
        a->label_font.height *= 0.01 * w;
        a->title_font.height *= 0.01 * w;
    }
    // The grid comes first so that the axes are drawn after it. The titles come last because they
    // are placed outside the extents the diagram has at that moment.
    draw_grid_lines();
    draw_axis(west, west_axis);
    draw_axis(east, east_axis);
    draw_axis(south, south_axis);
    draw_axis(north, north_axis);
    draw_titles();
}

void scattergram_object::draw_grid_lines()
{
    const double w = diagram_width, h = diagram_height;
    // Rounding is needed before the cast: a difference of logarithms may come out as 1.9999999,
    // which a plain cast would cut to 1 decade.
    const int nx = static_cast<int>(std::nearbyint(lxr_)), ny = static_cast<int>(std::nearbyint(lyr_));
    auto vertical = [&](const TLineTypeRec& t, double x) { diagram->write_line(0, t, x, 0, x, h, true); };
    auto horizontal = [&](const TLineTypeRec& t, double y) { diagram->write_line(0, t, 0, y, w, y, true); };
    if (plot_minor_verts) {
        if (log_x) {
            // Lines at 2 to 9 times the start of each decade. With two decades over a width of
            // 100, the line for 2 in the first stands at 0.301 * 100 / 2, about 15.05.
            for (int d = 0; d < nx; ++d)
                for (int j = 2; j <= 9; ++j) vertical(minor_vert_ltype, (d + std::log10(j)) * w / nx);
        } else {
            for (double v : axis_steps(xmin_, xmax_, x_minor_)) vertical(minor_vert_ltype, map_x(v));
        }
    }
    if (plot_major_verts) {
        if (log_x) {
            // Includes nx itself, so both edges of the frame get a line; the minor loop stops one
            // earlier because no decade begins at the far edge.
            for (int d = 0; d <= nx; ++d) vertical(major_vert_ltype, d * w / nx);
        } else {
            for (double v : axis_multiples(xmin_, xmax_, x_major_)) vertical(major_vert_ltype, map_x(v));
        }
    }
    if (plot_minor_hors) {
        if (log_y) {
            for (int d = 0; d < ny; ++d)
                for (int j = 2; j <= 9; ++j) horizontal(minor_hor_ltype, (d + std::log10(j)) * h / ny);
        } else {
            for (double v : axis_steps(ymin_, ymax_, y_minor_)) horizontal(minor_hor_ltype, map_y(v));
        }
    }
    if (plot_major_hors) {
        if (log_y) {
            for (int d = 0; d <= ny; ++d) horizontal(major_hor_ltype, d * h / ny);
        } else {
            for (double v : axis_multiples(ymin_, ymax_, y_major_)) horizontal(major_hor_ltype, map_y(v));
        }
    }
}

// Serves all four sides: base is the fixed coordinate of the axis line, along runs on it, and out
// gives the direction away from the frame. The tick sizes and font heights must already be scaled
// by draw_scattergram_frame.
void scattergram_object::draw_axis(int side_index, scatter_axis_settings& axis)
{
    if (!axis.plot_axis) return;
    const double w = diagram_width, h = diagram_height;
    const bool vertical = side_index == west || side_index == east;  // an axis along y
    const bool log = vertical ? log_y : log_x;
    const double length = vertical ? h : w;
    const int decades = static_cast<int>(std::nearbyint(vertical ? lyr_ : lxr_));
    const double lo = vertical ? ymin_ : xmin_, hi = vertical ? ymax_ : xmax_;
    const double minor = vertical ? y_minor_ : x_minor_, major = vertical ? y_major_ : x_major_;
    // Where the axis stands and which way its ticks point.
    const double base = side_index == west ? 0 : side_index == east ? w : side_index == south ? 0 : h;
    const double out = (side_index == west || side_index == south) ? -1 : 1;
    auto tick = [&](double along, double len, const TLineTypeRec& t) {
        if (vertical) diagram->write_line(0, t, base, along, base + out * len, along, true);
        else diagram->write_line(0, t, along, base, along, base + out * len, true);
    };
    auto position = [&](double v) { return vertical ? map_y(v) : map_x(v); };

    // Positions are collected before anything is drawn, so ticks and labels share them. major_at
    // and major_text grow together, since the label loop reads both with one index.
    std::vector<double> minor_at, major_at;
    std::vector<std::string> major_text;
    if (log) {
        const double step = length / decades;
        for (int d = 0; d <= decades; ++d) {
            major_at.push_back(d * step);
            // With a low end of 0.1 the labels are for 0.1, 1, 10 and so on. The end of the last
            // decade gets a label but no minor marks: two decades give 3 major and 16 minor
            // positions.
            major_text.push_back(format_axis_value(lo * std::pow(10.0, d)));
            if (d < decades)
                for (int j = 2; j <= 9; ++j) minor_at.push_back((d + std::log10(j)) * step);
        }
    } else {
        // The decimals come from the whole range and not from each value, so all labels of an axis
        // show the same number of them.
        const int decimals = vertical ? decimals_for_range(ymax_, ymin_) : decimals_for_range(xmax_, xmin_);
        for (double v : axis_steps(lo, hi, minor)) minor_at.push_back(position(v));
        for (double v : axis_multiples(lo, hi, major)) {
            major_at.push_back(position(v));
            major_text.push_back(format_real(decimals, v));
        }
    }
    if (axis.plot_ticks) {
        const TLineTypeRec thin = make_line_type(axis.tick_color, 1, 0), thick = make_line_type(axis.tick_color, 2, 0);
        for (double a : minor_at) tick(a, 0.75 * axis.tick_size, thin);
        for (double a : major_at) tick(a, axis.tick_size, thick);
    }
    if (axis.plot_labels) {
        // Labels begin beyond the ticks plus 1 percent of the diagram, or at that margin alone
        // when ticks are off. At width 500 a scaled tick of 10 gives a gap of 15.
        const double gap = (axis.plot_ticks ? axis.tick_size : 0) + (vertical ? 0.01 * w : 0.01 * h);
        int32_t ha = 0, va = 0;
        label_alignment(side_index, axis.label_font.angle, ha, va);
        for (size_t i = 0; i < major_at.size(); ++i) {
            const double x = vertical ? base + out * gap : major_at[i];
            const double y = vertical ? major_at[i] : base + out * gap;
            diagram->write_label(0, ha, x, y, axis.label_font.angle, axis.label_font.height, va,
                                 axis.label_font.colour, false, colour_white, major_text[i]);
        }
    }
    // The axis line itself depends on plot_axis alone and appears even when ticks and labels are
    // both off.
    const TLineTypeRec line = make_line_type(side_index == north ? axis.tick_color : 0, 2, 0);
    if (vertical) diagram->write_line(0, line, base, 0, base, h, true);
    else diagram->write_line(0, line, 0, base, w, base, true);
}

void scattergram_object::draw_titles()
{
    // A copy, so that all four titles are placed against the same box even if writing one enlarges
    // the diagram's extents.
    const plot_extents_payload e = diagram->extents;
    const double dx = 0.01 * diagram_width, dy = 0.01 * diagram_height;
    const double xc = (e.x_min + e.x_max) / 2, yc = (e.y_min + e.y_max) / 2;
    const scatter_axis_settings* axes[4] = {&west_axis, &east_axis, &south_axis, &north_axis};
    const double at[4][2] = {{e.x_min - dx, yc}, {e.x_max + dx, yc}, {xc, e.y_min - dy}, {xc, e.y_max + dy}};
    for (int i = 0; i < 4; ++i) {
        const scatter_axis_settings& a = *axes[i];
        // An axis that is switched off loses its title as well.
        if (!a.plot_axis || !a.plot_title) continue;
        int32_t ha = 0, va = 0;
        title_alignment(i, a.title_font.angle, ha, va);
        diagram->write_label(0, ha, at[i][0], at[i][1], a.title_font.angle, a.title_font.height, va,
                             a.title_font.colour, false, colour_white, a.title);
    }
}

// ---------------------------------------------------------------- curves and points

void scattergram_object::draw_scattergram_polyline(const TLineTypeRec& line_type, int passes)
{
    // Each pass replaces the line by the means of three neighbouring points and so shortens it by
    // two: 5 points become 3, then 1, and a third pass leaves nothing. The means are of diagram
    // positions, which on a logarithmic axis amounts to geometric means of the values.
    std::vector<xy_point> line;
    for (int64_t k = 1; k <= n_; ++k) line.push_back(points_->Get(k));
    for (int p = 0; p < passes && !line.empty(); ++p) {
        if (line.size() < 3) {
            line.clear();
            break;
        }
        std::vector<xy_point> next;
        for (size_t k = 0; k + 2 < line.size(); ++k)
            next.push_back({(line[k].x + line[k + 1].x + line[k + 2].x) / 3,
                            (line[k].y + line[k + 1].y + line[k + 2].y) / 3});
        line.swap(next);
    }
    // write_polyline takes its vertices from the diagram's own point list. It is emptied
    // beforehand to drop leftovers and afterwards so that the next user does not start with these.
    diagram->points.Clear();
    for (const xy_point& q : line) diagram->points.Add(q);
    diagram->write_polyline(0, line_type, polyline_fields{}, true);
    diagram->points.Clear();
}

// Fits y = a + b * x to the values, not to the positions, so the line is straight in the data and
// bends on a logarithmic axis.
void scattergram_object::draw_linear_regression()
{
    // The spreads below are small differences of large sums; where long double is wider than
    // double, fewer digits are lost in them.
    long double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (int64_t k = 1; k <= n_; ++k) {
        const xy_point p = points_->Get(k);
        const long double x = unmap_x(p.x), y = unmap_y(p.y);
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    const long double n = static_cast<long double>(n_);
    const long double s_xx = sxx - sx * sx / n;
    // A single point, or points that all share one x, have no spread in x, and the slope would
    // divide by zero.
    if (s_xx == 0) {
        context_.error("Error: Correlation Coefficient = 0");
        return;
    }
    // For (1,2), (2,4), (3,6) the spread s_xx is 14 - 36 / 3 = 2 and the mixed term is 28 - 72 / 3
    // = 4, so b = 2 and a = (12 - 12) / 3 = 0.
    const long double b = (sxy - sx * sy / n) / s_xx;
    const long double a = (sy - sx * b) / n;
    const long double s_yy = syy - sy * sy / n;
    // Points that all share one y have no spread in y and count as a perfect fit instead of
    // dividing by zero. The root gives the size without the sign, so a falling line reports a
    // positive number too.
    const double r = s_yy == 0 ? 1.0 : static_cast<double>(std::sqrt(std::fabs((sxy - sx * sy / n) * b / s_yy)));
    if (show_regression_report)
        context_.inform("Linear Regression Correlation Coefficient = " + format_real(2, r));
    const double slope = static_cast<double>(b), intercept = static_cast<double>(a);
    // The line's ends at the x limits, moved along it into the y range.
    auto end_at = [&](double x, double& ex, double& ey) {
        // With intercept 0, slope 2 and a y range of 0 to 10, the end at x = 10 would have y = 20;
        // it is moved to y = 10 at x = 5. A level line can't be moved this way, so it returns
        // false.
        ex = x;
        ey = intercept + slope * x;
        if (ey < ymin_ || (log_y && ey <= 0)) {
            if (slope == 0) return false;
            ey = ymin_;
            ex = (ymin_ - intercept) / slope;
        } else if (ey > ymax_) {
            if (slope == 0) return false;
            ey = ymax_;
            ex = (ymax_ - intercept) / slope;
        }
        return true;
    };
    double x1, y1, x2, y2;
    // A level line outside the y range has nowhere to be drawn.
    if (!end_at(xmin_, x1, y1) || !end_at(xmax_, x2, y2)) return;
    if (!log_x && !log_y) {
        diagram->write_line(0, regression_ltype, map_x(x1), map_y(y1), map_x(x2), map_y(y2), true);
        return;
    }
    const double p1 = map_x(x1), p2 = map_x(x2);
    // On a logarithmic axis the line is a curve, drawn as 20 pieces of equal width on the diagram;
    // between positions 0 and 100 each is 5 wide.
    for (int i = 0; i < 20; ++i) {
        const double xa = unmap_x(p1 + (p2 - p1) * i / 20), xb = unmap_x(p1 + (p2 - p1) * (i + 1) / 20);
        const double ya = intercept + slope * xa, yb = intercept + slope * xb;
        // On a logarithmic y axis a segment end at or below 0 has no place.
        if (log_y && (ya <= 0 || yb <= 0)) continue;
        diagram->write_line(0, regression_ltype, map_x(xa), map_y(ya), map_x(xb), map_y(yb), true);
    }
}

void scattergram_object::draw_polynomial_curve()
{
    TxyList values;
    // The same filler slot as in points_, so that the fit gets its values numbered from 1; the
    // curve it returns is read from 1 as well.
    values.Add({0, 0});
    for (int64_t k = 1; k <= n_; ++k) {
        const xy_point p = points_->Get(k);
        values.Add({unmap_x(p.x), unmap_y(p.y)});
    }
    TxyList curve;
    double standard_error = 0;
    std::string equation;
    if (!fit_polynomial_curve(values, curve, polynomial_order, xmin_, xmax_, ymin_, ymax_, standard_error,
                              equation, context_))
        return;
    if (show_polynomial_report)
        context_.inform("Standard Deviation = " + format_real(6, standard_error) + "\r" + "Equation:" + "\r" + "   " +
                        equation);
    const double w = diagram_width, h = diagram_height;
    // A segment is drawn when both its ends lie in the frame, edges included. There is no cutting
    // at the border, so a curve that leaves the frame stops at its last point inside.
    auto inside = [&](double x, double y) { return 0 <= x && x <= w && 0 <= y && y <= h; };
    bool have_previous = false;
    double px = 0, py = 0;
    for (int64_t k = 1; k < curve.Count(); ++k) {
        const xy_point c = curve.Get(k);
        // A point without a logarithm is passed over, and the next one connects to the last that
        // was mapped.
        if ((log_x && c.x <= 0) || (log_y && c.y <= 0)) continue;
        const double x = map_x(c.x), y = map_y(c.y);
        if (have_previous && inside(px, py) && inside(x, y))
            diagram->write_line(0, polynomial_ltype, px, py, x, y, true);
        px = x;
        py = y;
        have_previous = true;
    }
}

void scattergram_object::draw_scattergram_points()
{
    // Fixed symbols use the mapped points already in memory. Otherwise a point-map layer reads the
    // sheet again, row by row, and maps the values itself.
    if (fixed_symbols) {
        const double size = symbol_size * 0.01 * diagram_width;
        // Numbers outside 0 to 325 draw nothing; the test also keeps a negative number from
        // wrapping round in the cast to uint16_t.
        if (symbol_number < 0 || symbol_number > 325) return;
        for (int64_t k = 1; k <= n_; ++k) {
            const xy_point p = points_->Get(k);
            diagram->write_symbol(0, p,
                                  symbol_fields{.Index = static_cast<uint16_t>(symbol_number),
                                                .Line = make_line_type(symbol_color, 1, 0), .Height = size,
                                                .Width = size, .Angle = 0},
                                  true);
        }
        return;
    }
    if (!plot_symbols && !plot_labels) return;
    scattergram_point_plotting_object layer(*this, context_);
    layer.grid = grid;
    layer.writer = diagram;
    layer.z_column = 0;
    layer.width = diagram_width;
    layer.height = diagram_height;
    // The layer has its own copy of the ranges, so they must be final here; otherwise its symbols
    // would not lie on the curves.
    layer.xmin = xmin_;
    layer.ymin = ymin_;
    layer.xext = xext_;
    layer.yext = yext_;
    layer.log_x = log_x;
    layer.log_y = log_y;
    layer.lxr = lxr_;
    layer.lyr = lyr_;
    layer.window_set = true;
    // The frame's edges in diagram positions, 0 to the width and 0 to the height. The layer's
    // read_point does not test the manual range itself.
    layer.window_x_min = map_x(xmin_);
    layer.window_x_max = map_x(xmax_);
    layer.window_y_min = map_y(ymin_);
    layer.window_y_max = map_y(ymax_);
    layer.plot_points();
}

io_error make_scattergram(const datasheet_cells& grid, const scattergram_options& options, run_context& context)
{
    try {
        scattergram_object s(options, context);
        // Checked before the plot is created, so unusable columns leave no empty plot behind.
        if (!number_columns_usable(grid, {{s.x_column, "X Column"}, {s.y_column, "Y Column"}},
                                   " The scattergram was not drawn.", context))
            return told_failure();
        diagram_object plot(1, "Scat");
        s.grid = &grid;
        s.diagram = &plot;
        const bool drawn = s.plot();
        // The plot is finished before the result is looked at, so this also happens when nothing
        // was drawn.
        plot.finish(true, true, 1.0);
        return drawn ? io_error{} : told_failure();
    } catch (const std::exception& e) {
        // An exception derived from std::exception becomes a reported failure here and does not
        // reach the caller.
        context.error(e.what());
        return told_failure();
    }
}

// ---------------------------------------------------------------- point plotter

scattergram_point_plotting_object::scattergram_point_plotting_object(const scattergram_options& options,
                                                                     run_context& context)
    : pointmap_object(options.points, context)
{
    // The base takes over the point-map options with columns and switches of their own; these four
    // are then replaced by the scattergram's.
    x_column = options.x_column;
    y_column = options.y_column;
    plot_symbols = options.plot_symbols;
    plot_labels = options.plot_labels;
}

// The same formulas as map_x and map_y on the copied ranges, with z left alone. A change to one
// pair must be made in the other, or symbols and curves drift apart.
void scattergram_point_plotting_object::transform_point(double& x, double& y, double&)
{
    x = log_x ? (std::log10(x) - std::log10(xmin)) * width / lxr : (x - xmin) / xext * width;
    y = log_y ? (std::log10(y) - std::log10(ymin)) * height / lyr : (y - ymin) / yext * height;
}

bool scattergram_point_plotting_object::read_point(int row, double& x, double& y, double& z)
{
    x = cell_number(x_column, row);
    y = cell_number(y_column, row);
    if (x == no_number || y == no_number) return false;
    // The user may have agreed to drop these rows, but the layer reads the sheet afresh, so it has
    // to leave them out again before a logarithm is taken.
    if ((log_x && x <= 0) || (log_y && y <= 0)) return false;
    return read_z_and_place(row, x, y, z);
}
