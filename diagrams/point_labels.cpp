// The label stage of the point-map layer: up to eight labels per point
// from datasheet columns, as boxes, radial labels or stacks, framed,
// joined to the point by a pointer or a leader, and moved to a free place
// when the overplotting mask is on (see point_map.h).
#include <cmath>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagrams/overplotting_mask.h"
#include "diagrams/point_map.h"
#include "plotfile/compound_writer.h"

namespace {

xy_point at_azimuth(const xy_point& q, double azimuth, double distance)
{
    xy_point r;
    point_at_azimuth(r.x, r.y, q.x, q.y, azimuth, distance);
    return r;
}

// The bearing runs from q to r; swapping the two turns it round by 180 degrees.
double azimuth_to(const xy_point& q, const xy_point& r) { return azimuth_from_deltas(r.x - q.x, r.y - q.y); }

xy_point middle(const xy_point& q, const xy_point& r) { return {(q.x + r.x) / 2, (q.y + r.y) / 2}; }

// The vertical shift of a box label, in box heights, by its direction.
double box_shift(int azimuth)
{
    // Counted from the anchored lower edge. At 0 the box starts half a height above the anchor, at
    // 180 its top ends half a height below it (-1.5 + 1), and at 90 and 270 it is centred. The
    // diagonals mirror each other: one spans -0.225 to 0.775, the other -0.775 to 0.225.
    switch (azimuth) {
    case 0: return 0.5;
    case 180: return -1.5;
    case 90:
    case 270: return -0.5;
    case 45:
    case 315: return -0.225;
    default: return -0.775;  // 135, 225
    }
}

} // namespace

// The corners a, b, c, d run lower left, lower right, upper right, upper left. The side whose
// middle is nearest the point wins; on a tie it is the earlier of left, bottom, right, top.
// side_middle is set even without a pointer, since leaders end there.
std::vector<xy_point> pointmap_object::frame_polygon(const xy_point& point, const xy_point& a, const xy_point& b,
                                                     const xy_point& c, const xy_point& d,
                                                     xy_point& side_middle) const
{
    const xy_point middles[4] = {middle(a, d), middle(a, b), middle(b, c), middle(d, c)};
    int side = 0;
    double nearest = distance_2d(point.x, point.y, middles[0].x, middles[0].y);
    for (int i = 1; i < 4; ++i) {
        const double dist = distance_2d(point.x, point.y, middles[i].x, middles[i].y);
        if (dist < nearest) {
            nearest = dist;
            side = i;
        }
    }
    side_middle = middles[side];
    if (!perimeter_pointer) return {a, b, c, d, a};
    // The two tables belong together: a side's corner list starts at its first end and finishes at
    // its second, or the outline would cross itself. For the left side it runs point, p1, d, c, b,
    // a, p2, point. The pointer's base is 0.4 font sizes wide.
    const xy_point ends[4][2] = {{d, a}, {a, b}, {b, c}, {d, c}};
    const xy_point& m = side_middle;
    const xy_point p1 = at_azimuth(m, azimuth_to(m, ends[side][0]), 0.2 * font_size);
    const xy_point p2 = at_azimuth(m, azimuth_to(m, ends[side][1]), 0.2 * font_size);
    const xy_point corners[4][4] = {{d, c, b, a}, {a, d, c, b}, {b, a, d, c}, {d, a, b, c}};
    std::vector<xy_point> polygon{point, p1};
    for (const xy_point& q : corners[side]) polygon.push_back(q);
    polygon.push_back(p2);
    polygon.push_back(point);
    return polygon;
}

void pointmap_object::write_frame_fill(const std::vector<xy_point>& polygon, const label_item& item)
{
    // The writer's point list is shared between calls; points left in it would join this outline.
    writer->points.Clear();
    for (const xy_point& q : polygon) writer->points.Add(q);
    writer->write_polyfill(0, make_line_type(frame_color, frame_thickness, 0),
                           polyfill_fields{.FillBackground = item.opaque, .BackgroundColour = item.background,
                                           .Border = perimeter_frame, .PatternFill = false, .PatternNumber = 1,
                                           .PatternLineType = default_line_type, .PatternSize = 3.0},
                           true);
}

void pointmap_object::write_leader(const xy_point& from, const xy_point& to)
{
    writer->write_line(0, make_line_type(leader_color, leader_thickness, 0), from.x, from.y, to.x, to.y, true);
}

// Places one label in an upright box 1.5 text heights high. With the point at (0, 0), offset 4, w
// 10 and h 2, azimuth 90 gives the box from (4, -1.5) to (14, 1.5), and azimuth 0 the one from
// (-5, 5.5) to (5, 8.5).
void pointmap_object::box_label(double px, double py, const std::string& text, double w, double h, int azimuth,
                                const label_item& item)
{
    const double fs = font_size, h15 = 1.5 * h;
    const xy_point point{px, py};
    xy_point a, b, c, d;
    // Up to 180 the lower left corner is anchored, beyond that the lower right one, so the box
    // grows away from the point.
    if (azimuth <= 180) {
        a = at_azimuth(point, azimuth, offset);
        b = {a.x + w, a.y};
        c = {b.x, b.y + h15};
        d = {c.x - w, c.y};
    } else {
        b = at_azimuth(point, azimuth, offset);
        c = {b.x, b.y + h15};
        d = {c.x - w, c.y};
        a = {d.x, d.y - h15};
    }
    for (xy_point* q : {&a, &b, &c, &d}) {
        if (azimuth == 0 || azimuth == 180) q->x -= w / 2;
        q->y += box_shift(azimuth) * h15;
    }
    if (mask_ != nullptr) {
        // The search moves just these two opposite corners and records the box it settles on, so
        // later labels avoid it; b and d are rebuilt afterwards. It fails only on cancellation,
        // which aborted_ passes to draw_labels before anything is written.
        if (!mask_->find_free_place(a.x, a.y, px, py, c.x, c.y, *context_)) {
            aborted_ = true;
            return;
        }
        b = {c.x, a.y};
        d = {a.x, c.y};
    }
    xy_point m;
    write_frame_fill(frame_polygon(point, a, b, c, d, m), item);
    if (perimeter_leader) write_leader(point, m);
    writer->write_label(0, 0, a.x + 0.15 * fs, a.y + 0.25 * h, 90, fs, 2, item.foreground, false, colour_white,
                        text);
}

// Draws the label as a strip along its azimuth, p1 and p3 being the near corners. It neither asks
// nor feeds the mask, so it stays on its bearing.
void pointmap_object::radial_label(double px, double py, const std::string& text, double w, double h, int azimuth,
                                   const label_item& item)
{
    const double fs = font_size;
    const xy_point point{px, py};
    // Both near corners lie at distance offset, turned by phi to either side, which makes the
    // strip narrower than 1.5 h. With h and offset both 4, phi is atan(3 / 4), about 36.87
    // degrees, and the width 2 * 4 * 0.6 = 4.8 instead of 6.
    const double phi = std::atan2(0.75 * h, offset) * 180 / 3.14159265358979323846;
    const xy_point p1 = at_azimuth(point, azimuth + phi, offset);
    const xy_point p2 = at_azimuth(p1, azimuth, w);
    const xy_point p3 = at_azimuth(point, azimuth - phi, offset);
    const xy_point p4 = at_azimuth(p3, azimuth, w);
    const xy_point m = middle(p1, p3);
    std::vector<xy_point> polygon;
    if (perimeter_pointer) {
        const xy_point b1 = at_azimuth(m, azimuth_to(m, p3), 0.2 * h);
        const xy_point b2 = at_azimuth(m, azimuth_to(m, p1), 0.2 * h);
        polygon = {point, b1, p3, p4, p2, p1, b2, point};
    } else {
        polygon = {p1, p2, p4, p3, p1};
    }
    write_frame_fill(polygon, item);
    if (perimeter_leader) write_leader(point, m);
    double bearing = 0, distance = 0;
    xy_point start;
    double angle = azimuth;
    // Beyond 180 the text would read upside down, so it starts at the far corner p4 and runs back
    // towards the point: azimuth 270 is written at angle 90. The shift (distance - h) / 2 centres
    // it across the strip.
    if (azimuth <= 180) {
        azimuth_distance(bearing, distance, p1.x, p1.y, p3.x, p3.y);
        start = at_azimuth(at_azimuth(p1, bearing, (distance - h) / 2), azimuth, 0.1 * fs);
    } else {
        azimuth_distance(bearing, distance, p4.x, p4.y, p2.x, p2.y);
        angle = azimuth - 180;
        start = at_azimuth(at_azimuth(p4, bearing, (distance - h) / 2), angle, 0.1 * fs);
    }
    writer->write_label(0, 0, start.x, start.y, angle, fs, 2, item.foreground, false, colour_white, text);
}

// Draws a point's labels as rows of one block, centred below it unless the mask moves it. Three
// entries with font size 2, widest 10 and offset 1 at (0, 0) span (-5, -7) to (5, -1), with row
// tops at -1, -3 and -5. False means the search was cancelled and nothing was written.
bool pointmap_object::stacked_labels(double px, double py, const std::vector<stacked_entry>& stack, double widest)
{
    const double fs = font_size;
    const xy_point point{px, py};
    const double height = static_cast<double>(stack.size()) * fs;
    const xy_point t = at_azimuth(point, 180, offset);
    xy_point bl{t.x - widest / 2, t.y - height}, tr{t.x - widest / 2 + widest, t.y};
    if (mask_ != nullptr && !mask_->find_free_place(bl.x, bl.y, px, py, tr.x, tr.y, *context_)) return false;
    const xy_point tl{bl.x, tr.y}, br{tr.x, bl.y};
    xy_point m;
    const std::vector<xy_point> polygon = frame_polygon(point, bl, br, tr, tl, m);
    const double left = bl.x, right = tr.x, top = tr.y;
    for (size_t k = 0; k < stack.size(); ++k) {
        const stacked_entry& e = stack[k];
        const double yk = top - static_cast<double>(k) * fs;
        if (e.opaque) {
            writer->points.Clear();
            writer->points.Add({left, yk});
            writer->points.Add({right, yk});
            writer->points.Add({right, yk - fs});
            writer->points.Add({left, yk - fs});
            writer->write_point_list_fill(0, e.background);
        }
        writer->write_label(0, 0, left + 0.2 * fs, yk - 0.1 * fs, 90, fs, 0, e.foreground, false, colour_white,
                            e.text);
    }
    // The outline follows the row fills so that they do not cover it. It contains the pointer,
    // which therefore shows only together with the frame.
    if (perimeter_frame) {
        writer->points.Clear();
        for (const xy_point& q : polygon) writer->points.Add(q);
        writer->write_polyline(0, make_line_type(frame_color, frame_thickness, 0), polyline_fields{}, true);
        writer->points.Clear();
    }
    if (perimeter_leader) write_leader(point, m);
    return true;
}

// Scales font_size and offset in place, so a second call on the same values would scale them
// twice. Row 0 is skipped: a row_count of 5 labels rows 1 to 4.
void pointmap_object::draw_labels(double scale)
{
    context_->status("Plotting Labels");
    font_size *= scale;
    offset *= scale;
    aborted_ = false;
    const int rows = grid->row_count;
    for (int row = 1; row < rows; ++row) {
        context_->progress(static_cast<double>(row) / rows);
        const row_point& q = point_of(row);
        if (q.found) {
            const double x = q.x, y = q.y;
            std::vector<stacked_entry> stack;
            double widest = 0;
            for (int n = 1; n <= 8 && !aborted_; ++n) {
                const label_item& item = labels[n];
                if (!item.plot) continue;
                std::string text = cell_text(item.column, row);
                // Tested before the prefix and suffix are added, or an empty cell would show these
                // alone.
                if (text.empty()) continue;
                text = item.prefix + text + item.suffix;
                double w = 0, h = 0;
                writer->text_size(text, font_size, w, h);
                w += 0.2 * font_size;
                // Item 8 becomes 0 and not 360, because box_shift has a case for 0 and azimuths
                // above 180 take the other layout.
                const int azimuth = n == 8 ? 0 : 45 * n;
                if (orientation == 1) box_label(x, y, text, w, h, azimuth, item);
                else if (orientation == 2) radial_label(x, y, text, w, h, azimuth, item);
                else if (orientation == 3) {
                    stack.push_back({text, item.foreground, item.opaque, item.background});
                    widest = std::max(widest, w);
                }
            }
            // The stack waits for the last item, as its block needs the widest text and the number
            // of rows.
            if (orientation == 3 && !stack.empty() && !stacked_labels(x, y, stack, widest)) aborted_ = true;
        }
        if (aborted_ || context_->cancelled()) break;
    }
}
