/*
 * Cuts a stored plot down to a rectangle or a triangle by replaying it into a second plot: the
 * draw sinks test or cut the figures they are handed and write what remains to destination_. The
 * region must be set before the replay, and the destination finished after it. Bulk data does not
 * come as sink arguments but through the inherited members points, legend_entries, table_rows and
 * raster_stream, which belong to the record being replayed. Layer numbers pass through unchanged,
 * so figures and layer records still match.
 */
#include "plotfile/plot_clipper.h"

#include <algorithm>
#include <cmath>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/geometry.h"
#include "core/settings_store.h"
#include "core/status.h"

// The source is only named here; read_source_extents or the replay opens it later, so a bad path
// does not show until then.
TClipVsk::TClipVsk(const std::string& source_file, const std::string& destination_name)
    : g_primal_object(read_setting_string("TABLES", "PATTERN_TABLE"), read_setting_string("TABLES", "SYMBOL_TABLE")),
      destination_(std::make_unique<diagram_object>(1, destination_name))
{
    file_name = source_file;
}

// A destination that was not finished (a failed or abandoned clip) is
// dropped, so that no half-written plot is left under its name.
TClipVsk::~TClipVsk() { destination_->discard(); }

// Opens the source on each call and takes the extents that opening left in the base. On failure
// the four outputs stay unset, so a caller must test the result before reading them.
bool TClipVsk::read_source_extents(double& x_min, double& y_min, double& x_max, double& y_max)
{
    if (open_plot(file_name).failed()) return false;
    x_min = extents.x_min;
    y_min = extents.y_min;
    x_max = extents.x_max;
    y_max = extents.y_max;
    return true;
}

// The limits are stored after the last test, so a refused box leaves the earlier region as it was.
// Mind the argument order: both x limits come first, unlike the corner order of
// read_source_extents.
bool TClipVsk::set_clip_box(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max)
{
    double sx_min, sy_min, sx_max, sy_max;
    if (!read_source_extents(sx_min, sy_min, sx_max, sy_max)) return false;
    // Written so that a value that is not a number refuses the box.
    if (!(x_min < x_max && y_min < y_max && z_min < z_max)) return false;
    // The comparison is strict: with a source reaching x = 100, a box starting at 100 is refused,
    // while one from 90 to 150 passes and keeps its 150 untrimmed.
    if (!(x_min < sx_max && y_min < sy_max)) return false;
    // Plot writers never set the z range; an empty one refuses nothing.
    if (extents.z_min <= extents.z_max && !(z_min < extents.z_max)) return false;
    clip_x_min = x_min;
    clip_x_max = x_max;
    clip_y_min = y_min;
    clip_y_max = y_max;
    clip_z_min = z_min;
    clip_z_max = z_max;
    return true;
}

// The clip limits take the triangle's bounding box, because clip_segment, box_encloses_region and
// the trimming of grids and rectangles read those limits in either mode; inside() alone tests the
// triangle itself.
void TClipVsk::set_clip_triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    mode = 2;
    tx1 = x1, ty1 = y1, tx2 = x2, ty2 = y2, tx3 = x3, ty3 = y3;
    clip_x_min = std::min({x1, x2, x3});
    clip_x_max = std::max({x1, x2, x3});
    clip_y_min = std::min({y1, y2, y3});
    clip_y_max = std::max({y1, y2, y3});
}

// Points on the edge of the box count as inside, which lets points just cut to a limit pass again.
// A mode other than 1 or 2 accepts all points.
bool TClipVsk::inside(double x, double y) const
{
    if (mode == 1) return clip_x_min <= x && x <= clip_x_max && clip_y_min <= y && y <= clip_y_max;
    if (mode == 2) return point_in_triangle(tx1, ty1, tx2, ty2, tx3, ty3, x, y);
    return true;
}

// Looks at the four corners and nothing else. A box of -5 to 15 on both axes around a region of 0
// to 10 has no corner inside and gives false, which is why grids and rectangles also ask
// box_encloses_region.
bool TClipVsk::box_touches(double x_min, double y_min, double x_max, double y_max) const
{
    return inside(x_min, y_min) || inside(x_min, y_max) || inside(x_max, y_max) || inside(x_max, y_min);
}

// The corners are sorted first, so a box given with swapped corners is judged alike. Equal edges
// count as enclosing.
bool TClipVsk::box_encloses_region(double x_min, double y_min, double x_max, double y_max) const
{
    const double lo_x = std::min(x_min, x_max), hi_x = std::max(x_min, x_max);
    const double lo_y = std::min(y_min, y_max), hi_y = std::max(y_min, y_max);
    return lo_x <= clip_x_min && hi_x >= clip_x_max && lo_y <= clip_y_min && hi_y >= clip_y_max;
}

// Cohen-Sutherland clipping that moves the ends in place. In a region of 0 to 10 on both axes,
// (-5, 0) to (15, 10) has slope 0.5: the first end moves to (0, 2.5), then the second to (10,
// 7.5). On false the ends may already have been moved, so callers hand in copies they can lose.
bool TClipVsk::clip_segment(double& x1, double& y1, double& x2, double& y2) const
{
    // One bit for each side passed: 1 left, 2 right, 4 above, 8 below. Two bits mean a corner
    // area, and 0 means inside or on the edge.
    auto outcode = [this](double x, double y) {
        int code = 0;
        if (x < clip_x_min) code |= 1;
        else if (x > clip_x_max) code |= 2;
        if (y < clip_y_min) code |= 8;
        else if (y > clip_y_max) code |= 4;
        return code;
    };
    // Both slopes are taken once, since moving an end along the line does not change them. The 0
    // avoids a division by zero and does no harm: a vertical segment beyond the left or right
    // limit has that bit at both ends and is rejected before m is used.
    const double m = x1 != x2 ? (y2 - y1) / (x2 - x1) : 0;
    const double k = y1 != y2 ? (x2 - x1) / (y2 - y1) : 0;
    int c1 = outcode(x1, y1), c2 = outcode(x2, y2);
    // Each step puts one end on a side's line; a handful of steps settle
    // any segment, and rounding can never make the loop run on.
    for (int step = 0; step < 16; ++step) {
        if (c1 == 0 && c2 == 0) return true;
        // A common bit puts both ends beyond the same side, so no part can cross the region.
        if ((c1 & c2) != 0) return false;
        const bool first = c1 != 0;
        const int code = first ? c1 : c2;
        // The first end serves as the base point even when the second one moves; by then it lies
        // on the segment's line, so the slopes hold from there.
        const double ax = x1, ay = y1;
        double x = first ? x1 : x2, y = first ? y1 : y2;
        if (code & 1) {
            x = clip_x_min;
            y = (clip_x_min - ax) * m + ay;
        } else if (code & 2) {
            x = clip_x_max;
            y = (clip_x_max - ax) * m + ay;
        }
        // For an end in a corner area, such as code 9, this replaces the point found for the x
        // side. If the new point is still beyond that side, its fresh outcode brings it back in
        // the next step.
        if (code & 8) {
            x = (clip_y_min - ay) * k + ax;
            y = clip_y_min;
        } else if (code & 4) {
            x = (clip_y_max - ay) * k + ax;
            y = clip_y_max;
        }
        // Huge coordinates can overflow in the products above; such a segment is dropped rather
        // than written with an infinite end.
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (first) {
            x1 = x, y1 = y;
            c1 = outcode(x1, y1);
        } else {
            x2 = x, y2 = y;
            c2 = outcode(x2, y2);
        }
    }
    return c1 == 0 && c2 == 0;
}

// With a triangle region nothing is cut: the polygon is returned whole if one of its corners is
// inside, otherwise empty. With a box, each side in turn cuts the result of the side before. For
// example, a right limit of 5 turns (0,0), (10,0), (0,10) into (0,0), (5,0), (5,5), (0,10).
std::vector<xy_point> TClipVsk::clip_polygon(const std::vector<xy_point>& polygon) const
{
    if (mode == 2) {
        for (const xy_point& p : polygon)
            if (inside(p.x, p.y)) return polygon;
        return {};
    }
    // Sutherland-Hodgman: x >= x min, y <= y max, x <= x max, y >= y min.
    enum side { left, top, right, bottom };
    auto kept = [this](side s, const xy_point& p) {
        switch (s) {
        case left: return p.x >= clip_x_min;
        case top: return p.y <= clip_y_max;
        case right: return p.x <= clip_x_max;
        default: return p.y >= clip_y_min;
        }
    };
    // Called just for edges with one end kept and the other not, so the two ends differ along the
    // tested axis and the divisor is not zero. The cut coordinate is set to the limit itself, free
    // of rounding.
    auto crossing = [this](side s, const xy_point& a, const xy_point& b) {
        if (s == left || s == right) {
            const double c = s == left ? clip_x_min : clip_x_max;
            return xy_point{c, a.y + (c - a.x) * (b.y - a.y) / (b.x - a.x)};
        }
        const double c = s == top ? clip_y_max : clip_y_min;
        return xy_point{a.x + (c - a.y) * (b.x - a.x) / (b.y - a.y), c};
    };
    std::vector<xy_point> in = polygon, out;
    for (side s : {left, top, right, bottom}) {
        out.clear();
        // Fewer than three corners enclose no area, and the test also keeps in.back() from being
        // called on an empty list.
        if (in.size() <= 2) return {};
        // Starting from the last corner makes the closing edge the first one tested.
        xy_point start = in.back();
        for (const xy_point& p : in) {
            const bool p_kept = kept(s, p), s_kept = kept(s, start);
            if (p_kept) {
                if (!s_kept) out.push_back(crossing(s, start, p));
                out.push_back(p);
            } else if (s_kept) {
                out.push_back(crossing(s, start, p));
            }
            start = p;
        }
        std::swap(in, out);
    }
    if (in.size() <= 2) return {};
    return in;
}

// Sinks

void TClipVsk::draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id)
{
    // The new plot starts with its own "Default" layer.
    if (id == 0) return;
    destination_->write_layer(name, visible, reserved, id);
}

void TClipVsk::draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour)
{
    // The centre alone decides, and the circle is then written whole, even where its rim leaves
    // the region.
    if (inside(centre.x, centre.y)) destination_->write_circle(layer, centre, circle, fill_colour, true);
}

void TClipVsk::draw_color_legend(const plot_color_legend_payload& legend)
{
    if (box_touches(legend.x_min, legend.y_min, legend.x_max, legend.y_max))
        destination_->write_color_legend(legend, true);
}

void TClipVsk::draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                         const grid_fields& grid)
{
    // What is kept is trimmed to the clip limits: a grid from 0 to 100 over a region from 20 to 50
    // is written as 20 to 50.
    if (!box_touches(x_min, y_min, x_max, y_max) && !box_encloses_region(x_min, y_min, x_max, y_max)) return;
    destination_->write_grid(layer, std::max(x_min, clip_x_min), std::min(x_max, clip_x_max),
                             std::max(y_min, clip_y_min), std::min(y_max, clip_y_max), grid, true);
}

void TClipVsk::draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    // The coordinates are by-value parameters, so the clip may shorten them in place before they
    // are written.
    if (clip_segment(x1, y1, x2, y2)) destination_->write_line(layer, line_type, x1, y1, x2, y2, true);
}

void TClipVsk::draw_pattern_legend(const plot_pattern_legend_payload& legend)
{
    if (legend_entries.Count() == 0 || !box_touches(legend.x_min, legend.y_min, legend.x_max, legend.y_max)) return;
    // The payload does not hold the entries, so the destination's own list must be filled before
    // the write.
    destination_->legend_entries.CopyFrom(legend_entries);
    destination_->write_pattern_legend(legend, true);
}

namespace {

std::vector<xy_point> clipper_points_of(TxyList& list)
{
    std::vector<xy_point> out(static_cast<size_t>(list.Count()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = list.Get(static_cast<int64_t>(i));
    return out;
}

} // namespace

void TClipVsk::draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill)
{
    const std::vector<xy_point> clipped = clip_polygon(clipper_points_of(points));
    // The destination's point list is touched only once a ring with an area is left; the write
    // then takes its corners from that list.
    if (clipped.size() <= 2) return;
    TxyList& out = destination_->points;
    out.Clear();
    for (const xy_point& p : clipped) out.Add(p);
    destination_->write_polyfill(layer, outline_type, fill, true);
}

// Ends the run gathered in the destination's point list. A run of a single point is dropped, and
// an empty one does nothing, so callers may flush without checking; the list is cleared either way
// for the next run.
void TClipVsk::flush_piece(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    TxyList& piece = destination_->points;
    if (piece.Count() >= 2) destination_->write_polyline(layer, line_type, line, true);
    piece.Clear();
}

// One polyline may become several. With a region of 0 to 10, the points (5,5), (15,5), (15,8),
// (5,8) give the run (5,5), (10,5) and, after the stretch outside, the run (10,8), (5,8).
void TClipVsk::draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    TxyList& piece = destination_->points;
    piece.Clear();
    const int64_t n = points.Count();
    bool have_previous = false;
    xy_point q{};
    for (int64_t i = 0; i < n; ++i) {
        const xy_point p = points.Get(i);
        const bool p_in = inside(p.x, p.y);
        // A first point outside adds nothing; the run then starts where a later segment enters.
        if (!have_previous) {
            if (p_in) piece.Add(p);
        } else {
            const bool q_in = inside(q.x, q.y);
            double ax = q.x, ay = q.y, bx = p.x, by = p.y;
            if (q_in && p_in) {
                piece.Add(p);
            } else if (q_in) {
                // Leaving: the exit point ends this run.
                if (clip_segment(ax, ay, bx, by)) piece.Add({bx, by});
                flush_piece(layer, line_type, line);
            } else if (p_in) {
                // Entering: a new run starts at the entry point.
                flush_piece(layer, line_type, line);
                if (clip_segment(ax, ay, bx, by)) piece.Add({ax, ay});
                piece.Add(p);
            } else {
                // Both outside: the segment may still cross the region.
                flush_piece(layer, line_type, line);
                // A segment that merely touches a corner of the box is cut down to a single point,
                // which the second test leaves out.
                if (clip_segment(ax, ay, bx, by) && (ax != bx || ay != by)) {
                    piece.Add({ax, ay});
                    piece.Add({bx, by});
                    flush_piece(layer, line_type, line);
                }
            }
        }
        // The uncut source point starts the next segment; the clip worked on the copies, so q and
        // p were not moved.
        q = p;
        have_previous = true;
    }
    flush_piece(layer, line_type, line);
}

// Splits the ring into a fan of n - 2 triangles around its last corner, which fits a convex ring
// such as a triangle cut by a box. Corners 0 to 3 give the triangles 3, 1, 0 and 3, 2, 1.
void TClipVsk::write_fan(int32_t colour, int32_t layer, const std::vector<xy_point>& polygon)
{
    const size_t n = polygon.size();
    if (n <= 2) return;
    const xy_point& last = polygon[n - 1];
    for (size_t i = 0; i + 2 < n; ++i)
        destination_->write_triangle_fill(colour, layer, last.x, last.y, polygon[i + 1].x, polygon[i + 1].y,
                                          polygon[i].x, polygon[i].y);
}

void TClipVsk::draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                              double y3, double x4, double y4)
{
    // Cutting can leave more than four corners, so the result goes out as triangles; even an uncut
    // quad becomes two.
    write_fan(colour, layer, clip_polygon({{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}));
}

void TClipVsk::draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                  double x3, double y3)
{
    write_fan(colour, layer, clip_polygon({{x1, y1}, {x2, y2}, {x3, y3}}));
}

void TClipVsk::draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                           const raster_fields& raster)
{
    // Kept whole when the image's rectangle overlaps the clip rectangle.
    const double lo_x = std::min(x_min, x_max), hi_x = std::max(x_min, x_max);
    // The sorted limits serve the overlap test alone. The corners are written in the order they
    // came, so an image given with swapped corners keeps them.
    const double lo_y = std::min(y_min, y_max), hi_y = std::max(y_min, y_max);
    const bool overlaps = lo_x <= clip_x_max && hi_x >= clip_x_min && lo_y <= clip_y_max && hi_y >= clip_y_min;
    if (!overlaps && !box_touches(x_min, y_min, x_max, y_max)) return;
    destination_->write_raster_stream(layer, x_min, y_min, x_max, y_max, raster, &raster_stream, true);
}

void TClipVsk::draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                              const rectangle_fields& rect)
{
    // A rectangle larger than the region is written with the clip limits as its new edges.
    if (!box_touches(x_min, y_min, x_max, y_max) && !box_encloses_region(x_min, y_min, x_max, y_max)) return;
    destination_->write_rectangle(layer, std::max(x_min, clip_x_min), std::max(y_min, clip_y_min),
                                  std::min(x_max, clip_x_max), std::min(y_max, clip_y_max), rect, true);
}

void TClipVsk::draw_scalebar(int32_t layer, const xy_point& start, const xy_point& end, const scalebar_fields& bar)
{
    double x1 = start.x, y1 = start.y, x2 = end.x, y2 = end.y;
    // The bar is cut like a line, but its other fields are passed on as they were.
    if (clip_segment(x1, y1, x2, y2)) destination_->write_scalebar(layer, {x1, y1}, {x2, y2}, bar, true);
}

void TClipVsk::draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                           double width, double height, double rotation, bool)
{
    if (!inside(x, y)) return;
    // The sink receives loose values while the writer takes a record, so the fields are gathered
    // again. The insertion point alone decided above; the symbol's size plays no part.
    symbol_fields f;
    f.Index = static_cast<uint16_t>(number);
    f.Line = line_type;
    f.Width = width;
    f.Height = height;
    f.Angle = rotation;
    destination_->write_symbol(layer, {x, y}, f, true);
}

void TClipVsk::draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                         int32_t v_align, int32_t colour, bool opaque, int32_t background, const std::string& text)
{
    // Note that write_label takes the angle before the height, the reverse of this sink's order.
    if (inside(x, y))
        destination_->write_label(layer, h_align, x, y, angle, height, v_align, colour, opaque, background, text);
}

void TClipVsk::draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                               const text_table_fields& table)
{
    if (table_rows.Count() == 0 || !box_touches(x_min, y_min, x_max, y_max)) return;
    // As with the legend entries, the rows travel in a shared list and must be in the destination
    // before the table is written.
    destination_->table_rows.CopyFrom(table_rows);
    destination_->write_text_table(layer, x_min, y_min, x_max, y_max, table, true);
}

// Whole clips

namespace {

// An empty name tells the caller that the replay failed and the error was shown; the destination
// is then left unfinished for the clipper's destructor to discard.
std::string finish_clip(TClipVsk& clipper, bool show)
{
    if (io_error failure = clipper.replay()) {
        show_io_error(failure);
        return {};
    }
    clipper.destination().finish(true, show, 1.0);
    return clipper.destination().file_name;
}

// The clipper lives inside run, so an exception destroys it, and with it the unfinished
// destination, before the message is shown here. The result is then an empty name, as for other
// failures.
template <typename Run>
std::string guarded_clip(Run&& run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        show_error_screen(0, e.what());
        return {};
    }
}

} // namespace

std::string clip_plot_to_rectangle(const std::string& plot_file, double x_min, double y_min, double x_max,
                                   double y_max, const std::string& destination_name)
{
    return guarded_clip([&]() -> std::string {
        TClipVsk clipper(plot_file, destination_name.empty() ? std::string("Clipped") : destination_name);
        double a, b, c, d;
        if (!clipper.read_source_extents(a, b, c, d)) {
            // read_source_extents tells only that opening failed, so the file is opened again to
            // get the error to show.
            show_io_error(clipper.open_plot(plot_file));
            return {};
        }
        // The z range is wide enough to hold ordinary plots, leaving x and y to decide.
        if (!clipper.set_clip_box(x_min, x_max, y_min, y_max, -1e27, 1e27)) {
            show_error_screen(0, "Invalid clipping points.");
            return {};
        }
        return finish_clip(clipper, true);
    });
}

std::string clip_plot_to_triangle(const std::string& plot_file, double x1, double y1, double x2, double y2,
                                  double x3, double y3)
{
    // The source is not opened beforehand as for a rectangle, so one that cannot be read is
    // reported by the replay in finish_clip.
    return guarded_clip([&] {
        TClipVsk clipper(plot_file, "Clipped");
        clipper.set_clip_triangle(x1, y1, x2, y2, x3, y3);
        return finish_clip(clipper, false);
    });
}
