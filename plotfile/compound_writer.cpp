/*
 * Builds compound drawings (arcs, arrows, sectors, dip symbols, legends, borders) out of the
 * simpler write calls of g_object, and appends one plot to another. Polygons and polylines pass
 * through the shared list points: a method clears it, fills it, calls write_polyline or
 * write_polyfill, and clears it again. Legends pass through legend_entries in the same way, and
 * take their title scaling from vertical_exaggeration, which write_project_legends sets first.
 * Sizes and switches come from the settings store, mostly as percentages of a diagonal or of the
 * extents. Drawing can widen the extents, so several methods take their positions from them before
 * they write anything.
 */
#include "plotfile/compound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/error_report.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/database.h"
#include "core/global_obj.h"
#include "plotfile/plot_services.h"

namespace {

// Coordinate differences up to this size count as no change; write_profile_border uses it to leave
// out a horizontal axis whose two end values are the same.
constexpr double flat_tolerance = 1e-7;
constexpr int map_border_box_error = 1052;

// The label table of the strike-and-dip symbol: bearings first to last
// (whole degrees), the turn added to the bearing and the distance factor.
struct label_offset_row {
    // Both ends are inclusive. The rows cover 0 to 360 without gaps or overlaps, so a whole
    // bearing in that range matches exactly one row; keep it so when a row is changed.
    int first, last;
    double turn, factor;
};
// A bearing of 95 falls in the row 91 to 100, with turn -15 and factor 0.7: the label goes at
// azimuth 80, at 0.7 times the symbol size from the centre.
constexpr label_offset_row strike_dip_label_rows[] = {
    {0, 0, 65, 0.6},       {1, 10, 70, 0.6},      {11, 20, 65, 0.7},     {21, 30, 65, 0.8},
    {31, 40, 65, 0.9},     {41, 50, 60, 1.0},     {51, 60, 60, 1.1},     {61, 70, 55, 1.1},
    {71, 80, 60, 1.0},     {81, 90, -20, 0.6},    {91, 100, -15, 0.7},   {101, 110, -20, 0.8},
    {111, 120, -25, 0.9},  {121, 150, -30, 1.0},  {151, 170, -35, 1.0},  {171, 180, -40, 1.0},
    {181, 190, -40, 1.0},  {191, 200, -45, 1.2},  {201, 210, -45, 1.1},  {211, 220, -50, 1.2},
    {221, 230, -50, 1.1},  {231, 240, -55, 1.1},  {241, 260, -55, 1.0},  {261, 280, -60, 1.0},
    {281, 290, -55, 1.0},  {291, 310, -60, 1.0},  {311, 320, -60, 0.9},  {321, 330, -60, 0.7},
    {331, 340, -65, 0.7},  {341, 350, -65, 0.6},  {351, 360, -55, 0.5},
};

// The section of each project legend.
const char* legend_section(project_legend which)
{
    switch (which) {
    case project_legend::lithology: return "2D_LEGEND_LITHOLOGY";
    case project_legend::stratigraphy: return "2D_LEGEND_STRATIGRAPHY";
    case project_legend::construction: return "2D_LEGEND_CONSTRUCTION";
    }
    // Reached only by a value outside the three enumerators; the caller then gets an empty section
    // name rather than a null pointer.
    return "";
}

// The type table of each legend and the column that orders it.
const char* legend_table(project_legend which)
{
    switch (which) {
    case project_legend::lithology: return "LithType";
    case project_legend::stratigraphy: return "StratType";
    case project_legend::construction: return "WellConstructionType";
    }
    return "";
}

// The result is pasted into the SQL text as it stands, so it must remain a fixed string. The
// brackets keep the hyphen in the column name from being read as a minus sign; the other two
// tables sort by name without regard to case.
const char* legend_order(project_legend which)
{
    return which == project_legend::stratigraphy ? "[G-Value]" : "[Name] COLLATE NOCASE";
}

xy_point at_azimuth(double x0, double y0, double azimuth, double distance)
{
    xy_point p;
    point_at_azimuth(p.x, p.y, x0, y0, azimuth, distance);
    return p;
}

// A divisor that is never zero: a vertical exaggeration that is not
// positive counts as none.
double exaggeration_divisor(double exaggeration) { return exaggeration > 0 ? exaggeration : 1.0; }

} // namespace

// A routine set in plot_hooks() takes precedence over the settings. Otherwise scheme 2 gives the
// plan diagonal, 3 a fixed size from the settings, and other numbers the diagonal through the
// whole block: dimensions of 300 by 400 by 1200 give 500 under scheme 2 and 1300 by default.
double plot_diagram_size()
{
    if (const auto& size = plot_hooks().project.diagram_size) return size();
    // Default dimensions stand in when no project dimensions are current, so the pointer below can
    // be used without a further null test.
    project_dimension_values defaults;
    const project_dimension_values* dims = current_project_dimensions();
    if (dims == nullptr) dims = &defaults;
    switch (read_setting_integer("GENERAL", "DIAGRAM_UNIT_SCHEME")) {
    case 2: return distance_2d(dims->Xmin, dims->Ymin, dims->Xmax, dims->Ymax);
    case 3: return read_setting_real("GENERAL", "CUSTOM_DIAGRAM_SIZE");
    default:
        return distance_3d(xyz_point{dims->Xmin, dims->Ymin, dims->Zmin}, xyz_point{dims->Xmax, dims->Ymax, dims->Zmax});
    }
}

// Returns false for a bearing outside 0 to 360 and then leaves turn and factor as they were, so
// the caller must have its own fallback.
bool strike_dip_label_offset(int bearing, double& turn, double& factor)
{
    for (const label_offset_row& row : strike_dip_label_rows) {
        if (bearing >= row.first && bearing <= row.last) {
            turn = row.turn;
            factor = row.factor;
            return true;
        }
    }
    return false;
}

// Returns the types flagged for the legend, in drawing order. With no project connection or no
// such table the list is quietly empty; a query that cannot be prepared also gives an empty list,
// but posts a status message.
std::vector<legend_type_row> read_legend_types(project_legend which)
{
    std::vector<legend_type_row> rows;
    db_connection* db = project_connection();
    if (db == nullptr || !db->has_table(legend_table(which))) return rows;
    // The column order here fixes the indexes 0 to 5 used in the loop below; change the two
    // together.
    db_statement q = db->prepare(std::string("SELECT Background, Foreground, PatternTypeId, PatternSize, "
                                             "PatternThick, Name FROM ") +
                                 legend_table(which) + " WHERE ShowInLegend <> 0 ORDER BY " + legend_order(which));
    if (!q.valid()) {
        status_message(std::string("The legend types of the table ") + legend_table(which) +
                       " cannot be read: " + db->last_error());
        return rows;
    }
    while (q.next_row()) {
        legend_type_row r;
        r.background = static_cast<int32_t>(q.integer(0));
        r.foreground = static_cast<int32_t>(q.integer(1));
        r.pattern = static_cast<int32_t>(q.integer(2));
        r.density = q.real(3);
        r.line_width = static_cast<int32_t>(q.integer(4));
        r.name = q.text(5);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Boxes

plot_rect g_object::extent_box_percent(double width_percent, double height_percent, double x_offset_percent,
                                       double y_offset_percent) const
{
    // Places a box to the right of the extents, centred on their height and then shifted by the y
    // offset. For extents of 0 to 200 by 0 to 100, width 10, height 50, x offset 5 and y offset 0,
    // the box runs from 210 to 230 in x and from 25 to 75 in y.
    const double w = extents.x_max - extents.x_min;
    const double h_all = extents.y_max - extents.y_min;
    plot_rect box;
    box.x_min = extents.x_max + w * x_offset_percent / 100;
    box.x_max = box.x_min + w * width_percent / 100;
    const double h = h_all * height_percent / 100;
    // Half of the unused height goes below the box, which is what centres it; a height of 100
    // percent leaves nothing to share out and the box spans the full extents.
    box.y_min = extents.y_min + h_all * y_offset_percent / 100 + (h_all - h) / 2;
    box.y_max = box.y_min + h;
    return box;
}

// The result depends on the extents at the moment of the call, so a box asked for after something
// else has been drawn may lie further right.
plot_rect g_object::legend_box(const std::string& section) const
{
    const double width = read_setting_real(section, "WIDTH");
    const double height = read_setting_real(section, "HEIGHT");
    const double x_offset = read_setting_real(section, "X_OFFSET");
    const double y_offset = read_setting_real(section, "Y_OFFSET");
    return extent_box_percent(width, height, x_offset, y_offset);
}

// Simple drawings

namespace {
// True when stepping from `from` to `to` by `step` ends in a sensible
// number of points; a step of 0 or less, one that the values are too large
// to notice, or more than a million steps are refused.
bool bounded_steps(double from, double to, double step)
{
    // The limit keeps a tiny step or a huge span from filling the point list without end. The test
    // from + step > from catches values so large that adding the step changes nothing, which would
    // make the callers' loops run forever; NaN fails the comparisons and is refused as well.
    constexpr double most_steps = 1e6;
    return step > 0 && std::isfinite(from) && std::isfinite(to) && from + step > from &&
           (to - from) / step <= most_steps;
}
} // namespace

// A polyline with no caption, smoothing, appendages or symbols: every field is empty, zero or
// false.
polyline_fields bare_polyline_fields()
{
    return polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 0, .CaptionOpaque = false,
                           .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0, .AppendageType = 0,
                           .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0};
}

void g_object::write_arc(int32_t layer, const TLineTypeRec& line_type, double x, double y, double radius,
                         double start_azimuth, double end_azimuth, double step)
{
    // Points left over from an earlier drawing would otherwise become part of this arc.
    points.Clear();
    if (bounded_steps(start_azimuth, end_azimuth, step)) {
        for (double a = start_azimuth; a <= end_azimuth; a += step) points.Add(at_azimuth(x, y, a, radius));
    } else {
        // When the steps are refused, the arc shrinks to a straight line between its two ends.
        points.Add(at_azimuth(x, y, start_azimuth, radius));
    }
    // The end is added on its own because the step need not divide the span: 0 to 100 by 30 gives
    // 0, 30, 60, 90 and then 100.
    points.Add(at_azimuth(x, y, end_azimuth, radius));
    write_polyline(layer, line_type, bare_polyline_fields(), true);
    points.Clear();
}

void g_object::write_arrow(const TLineTypeRec& line_type, double tail_x, double tail_y, double tip_x, double tip_y,
                           double head_size, bool filled)
{
    // The head is a triangle whose base lies head_size back from the tip and is head_size wide.
    // With the tail at (0, 0), the tip at (10, 0) and a head of 2, the base centre is (8, 0) and
    // the corners are (8, -1), (8, 1) and (10, 0).
    const double length = std::hypot(tail_x - tip_x, tail_y - tip_y);
    // Without a length there is no direction, and the divisions below would be by zero. The
    // negated test also turns away NaN coordinates.
    if (!(length > 0)) return;
    // Unit vector from the tip towards the tail, and its perpendicular.
    const double ux = (tail_x - tip_x) / length, uy = (tail_y - tip_y) / length;
    const double nx = -uy, ny = ux;
    const double base_x = tip_x + ux * head_size, base_y = tip_y + uy * head_size;
    const double half = head_size / 2;
    // The shaft stops at the base of the head rather than at the tip, so that it does not run
    // through a head that is left unfilled.
    write_line(0, line_type, tail_x, tail_y, base_x, base_y, true);
    points.Clear();
    points.Add({base_x + nx * half, base_y + ny * half});
    points.Add({base_x - nx * half, base_y - ny * half});
    points.Add({tip_x, tip_y});
    // The border is drawn in either case; filled only decides whether the inside takes the line
    // colour.
    write_polyfill(0, line_type, polyfill_fields{.FillBackground = filled, .BackgroundColour = line_type.colour,
                   .Border = true, .PatternFill = false, .PatternNumber = 0, .PatternLineType = default_line_type,
                   .PatternSize = 0}, true);
    points.Clear();
}

// Both radii are measured from (x, y) along the same azimuth, so the line leaves a gap of radius1
// around the centre.
void g_object::write_radial_line(const TLineTypeRec& line_type, double x, double y, double azimuth, double radius1,
                                 double radius2)
{
    const xy_point p1 = at_azimuth(x, y, azimuth, radius1);
    const xy_point p2 = at_azimuth(x, y, azimuth, radius2);
    write_line(0, line_type, p1.x, p1.y, p2.x, p2.y, true);
}

void g_object::write_bearing_tick(int32_t layer, const TFont2DRec& font, double x, double y, double azimuth,
                                  double radius, bool label_opaque, int32_t label_background,
                                  const std::string& label, bool rotate_labels)
{
    // Works on the method's own copy of the azimuth. The comparison with 180 below, which picks
    // the half of the circle, depends on it.
    normalize_azimuth(azimuth);
    const xy_point end = at_azimuth(x, y, azimuth, radius);
    write_line(0, make_line_type(font.colour, 1, 0), x, y, end.x, end.y, true);

    // These defaults serve ticks pointing to the right, whose label starts at the tick end. The
    // text angle is measured like an azimuth, so 90 gives level text.
    int32_t h_align = 0, v_align = 1;
    double angle = 90;
    if (rotate_labels) {
        // Ticks in the left half would carry upside-down text if it followed the azimuth, so the
        // text is turned by 180 and anchored at its other end: azimuth 270 gives angle 90 with
        // h_align 2.
        if (azimuth > 180) {
            h_align = 2;
            angle = azimuth - 180;
        } else {
            angle = azimuth;
        }
    } else {
        // The remainder of a negative number is negative in C++, so 360 is added and the remainder
        // taken again: -10 becomes 350, and 360 becomes 0. The ladder below relies on 0 to 359.
        const int a = ((whole_degrees(azimuth) % 360) + 360) % 360;
        // Level labels are anchored on the side that faces the tick, so that they grow away from
        // the circle. Straight up and straight down are centred; an azimuth of 200 takes h_align 2
        // and v_align 0, which puts the text below and to the left of the tick end.
        if (a == 0) {
            h_align = 1;
            v_align = 2;
        } else if (a <= 30) {
            v_align = 2;
        } else if (a <= 150) {
            v_align = 1;
        } else if (a <= 179) {
            v_align = 0;
        } else if (a == 180) {
            h_align = 1;
            v_align = 0;
        } else if (a <= 210) {
            h_align = 2;
            v_align = 0;
        } else if (a <= 330) {
            h_align = 2;
            v_align = 1;
        } else {
            h_align = 2;
            v_align = 2;
        }
    }
    write_label(layer, h_align, end.x, end.y, angle, font.height, v_align, font.colour, label_opaque,
                label_background, label);
}

void g_object::write_point_list_fill(int32_t layer, int32_t colour)
{
    // The caller must have put the outline in points beforehand. The list is not cleared here,
    // unlike in the methods that build their own outline.
    write_polyfill(layer, default_line_type, polyfill_fields{.FillBackground = true, .BackgroundColour = colour,
                   .Border = false, .PatternFill = false, .PatternNumber = 0, .PatternLineType = default_line_type,
                   .PatternSize = 0}, true);
}

void g_object::write_message(const std::string& text)
{
    // write_text hands back the bounds of the text it placed, and the frame is drawn along them;
    // the text must therefore be written first.
    double left = 0, top = 0, right = 0, bottom = 0;
    write_text(0, {0, 0}, text_fields{.TextHeight = 10, .Angle = 45, .HAlign = 1, .VAlign = 2, .Foreground = colour_black,
               .Opaque = false, .Background = colour_white, .Text = text}, left, top, right, bottom, true);
    // An empty text has no bounds worth framing.
    if (text.empty()) return;
    points.Clear();
    points.Add({left, top});
    points.Add({right, top});
    points.Add({right, bottom});
    points.Add({left, bottom});
    // The first corner is repeated because a polyline does not close itself.
    points.Add({left, top});
    write_polyline(0, default_line_type, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 0,
                   .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                   .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0}, true);
    points.Clear();
}

void g_object::write_label(int32_t layer, int32_t h_align, double x, double y, double angle, double height,
                           int32_t v_align, int32_t colour, bool opaque, int32_t background, const std::string& text)
{
    // The bounds are required by write_text but are of no use to callers of this method, so they
    // are dropped.
    double left, top, right, bottom;
    write_text(layer, {x, y}, text_fields{.TextHeight = height, .Angle = angle, .HAlign = h_align, .VAlign = v_align,
               .Foreground = colour, .Opaque = opaque, .Background = background, .Text = text}, left, top, right,
               bottom, true);
}

void g_object::write_sector(int32_t layer, bool fill, double x, double y, double inner_radius, double outer_radius,
                            double azimuth1, double azimuth2, int32_t fill_colour, bool border,
                            const TLineTypeRec& border_type, bool pattern, int16_t pattern_number,
                            const TLineTypeRec& pattern_type, double pattern_size)
{
    // The azimuths may come in either order, and the piece always runs upwards from the smaller to
    // the larger. So 350 and 10 give the 340 degrees from 10 to 350, not the 20 degrees across
    // north.
    const double first = std::min(azimuth1, azimuth2);
    const double second = std::max(azimuth1, azimuth2);
    points.Clear();
    // Degree steps along both arcs; a span too wide to step keeps its ends.
    const bool stepped = bounded_steps(first, second, 1);
    // The outline runs forwards along the outer arc and back along the inner one, so that it does
    // not cross itself. From 10 to 12.5 the outer arc gets 10, 11, 12 and 12.5, and the inner arc
    // 12.5, 11.5, 10.5 and 10. The strict comparisons keep the end points, which are added
    // separately, from appearing twice.
    if (stepped)
        for (double a = first; a < second; a += 1) points.Add(at_azimuth(x, y, a, outer_radius));
    else
        points.Add(at_azimuth(x, y, first, outer_radius));
    points.Add(at_azimuth(x, y, second, outer_radius));
    // With practically no inner radius the inner arc would be a heap of points at the centre; a
    // single centre point makes the piece a plain wedge.
    if (inner_radius < 0.00001) {
        points.Add({x, y});
    } else {
        if (stepped)
            for (double a = second; a > first; a -= 1) points.Add(at_azimuth(x, y, a, inner_radius));
        else
            points.Add(at_azimuth(x, y, second, inner_radius));
        points.Add(at_azimuth(x, y, first, inner_radius));
    }
    write_polyfill(layer, border_type, polyfill_fields{.FillBackground = fill, .BackgroundColour = fill_colour,
                   .Border = border, .PatternFill = pattern, .PatternNumber = pattern_number,
                   .PatternLineType = pattern_type, .PatternSize = pattern_size}, true);
    points.Clear();
}

void g_object::write_strike_dip_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y,
                                       double azimuth, double value, double size, bool label, double label_height)
{
    // Values below 0.1 count as flat: a circle of diameter size with a cross in it replaces the
    // strike line and tick, and no label is written even when one is asked for.
    if (value < 0.1) {
        write_circle(0, {x, y}, circle_fields{.Radius = size / 2, .Filled = false, .Border = true, .BorderStyle = line_type},
                     colour_white, true);
        write_line(0, line_type, x - size / 2, y, x + size / 2, y, true);
        write_line(0, line_type, x, y - size / 2, x, y + size / 2, true);
        return;
    }
    // The strike line reaches size to both sides of the centre, so its full length is twice size;
    // the tick leaves at a right angle, clockwise from the azimuth, and is 0.75 of size long.
    const xy_point back = at_azimuth(x, y, azimuth - 180, size);
    const xy_point front = at_azimuth(x, y, azimuth, size);
    write_line(layer, line_type, back.x, back.y, front.x, front.y, true);
    const xy_point tick = at_azimuth(x, y, azimuth + 90, 0.75 * size);
    write_line(layer, line_type, x, y, tick.x, tick.y, true);
    if (!label) return;

    // Values below 1 keep one decimal, so that 0.4 is not shown as 0.
    const std::string text = format_real(value >= 1 ? 0 : 1, value);
    // The label table is keyed on the direction of the tick, not on the strike. For azimuth 300
    // the sum 390 becomes 30, whose row has turn 65 and factor 0.8, so the label goes at azimuth
    // 95 and 0.8 of size. Exactly 360 is kept, as the last row covers it.
    double bearing = azimuth + 90;
    if (bearing > 360) bearing -= 360;
    double turn = 0, factor = 0;
    // The centre of the symbol is the fallback when the table has no row for the bearing.
    xy_point at{x, y};
    if (strike_dip_label_offset(whole_degrees(bearing), turn, factor))
        at = at_azimuth(x, y, bearing + turn, factor * size);
    write_label(0, 0, at.x, at.y, 90, label_height, 2, colour_black, false, colour_white, text);
}

void g_object::write_triangle_edges(int32_t layer, const TLineTypeRec& line_type, const list_stream& triangles)
{
    // The stream is read as an array of packed-together TTriangleRec records; the whole-number
    // division ignores an incomplete record at the end.
    const int64_t count = triangles.size() / static_cast<int64_t>(sizeof(TTriangleRec));
    for (int64_t i = 0; i < count; ++i) {
        TTriangleRec t;
        // Copying the bytes into a local record avoids reading a TTriangleRec through a pointer
        // into raw bytes, which need not be aligned for it.
        std::memcpy(&t, triangles.data() + i * static_cast<int64_t>(sizeof t), sizeof t);
        // Triangles are drawn independently, so an edge shared by two of them is written twice.
        write_line(layer, line_type, t.p1.x, t.p1.y, t.p2.x, t.p2.y, true);
        write_line(layer, line_type, t.p2.x, t.p2.y, t.p3.x, t.p3.y, true);
        write_line(layer, line_type, t.p3.x, t.p3.y, t.p1.x, t.p1.y, true);
    }
}

// Appending

io_error g_object::append_plot_file(const std::string& other_file)
{
    status_message("Appending " + other_file + " to " + file_name + " ...");
    // The other plot gets its own object, so opening it does not disturb the position or extents
    // of this one; a failure to open returns before this plot has been changed.
    g_object other(read_setting_string("TABLES", "PATTERN_TABLE"), read_setting_string("TABLES", "SYMBOL_TABLE"));
    if (io_error failure = other.open_plot(other_file)) return failure;
    const std::string_view image = other.image();
    // Copying starts where open_plot left the position; the bytes before it are not carried over.
    const uint64_t from = other.position();
    std::string copied;
    try {
        // The minimum keeps substr from throwing when the position lies beyond the end; nothing is
        // copied then. The copy is made before the first write, so running out of memory leaves
        // this plot unchanged.
        copied.assign(image.substr(static_cast<size_t>(std::min<uint64_t>(from, image.size()))));
    } catch (const std::bad_alloc&) {
        return {io_error_code::out_of_memory, "Error: Not enough memory to perform graphics insertion."};
    }
    // The current position may be anywhere, and writing there would overwrite existing content.
    seek(size());
    write_stream(copied);
    // The extents blocks are packed: their fields are copied out by value,
    // never bound to references.
    const double x_min = extents.x_min, x_max = extents.x_max, y_min = extents.y_min, y_max = extents.y_max;
    const double other_x_min = other.extents.x_min, other_x_max = other.extents.x_max;
    const double other_y_min = other.extents.y_min, other_y_max = other.extents.y_max;
    // The new extents are the smallest rectangle around both plots.
    extents.x_min = std::min(x_min, other_x_min);
    extents.x_max = std::max(x_max, other_x_max);
    extents.y_min = std::min(y_min, other_y_min);
    extents.y_max = std::max(y_max, other_y_max);
    // Must come after the four assignments above, as it puts the merged extents into the record.
    update_extents_record();
    return {};
}

// Project legends

void g_object::write_lithology_legend(const plot_rect& box) { write_legend(project_legend::lithology, box); }
void g_object::write_stratigraphy_legend(const plot_rect& box) { write_legend(project_legend::stratigraphy, box); }
void g_object::write_construction_legend(const plot_rect& box) { write_legend(project_legend::construction, box); }

void g_object::write_legend(project_legend which, const plot_rect& box)
{
    // Entries from another legend would otherwise show up in this one, as the list is shared.
    legend_entries.Clear();
    for (const legend_type_row& r : read_legend_types(which))
        legend_entries.AddEntry(r.background, r.foreground, r.pattern, r.density, r.line_width, r.name);

    const std::string section = legend_section(which);
    plot_pattern_legend_payload legend;
    legend.x_min = box.x_min;
    legend.y_min = box.y_min;
    legend.x_max = box.x_max;
    legend.y_max = box.y_max;
    legend.PlotBorder = read_setting_boolean(section, "PLOT_BORDER");
    read_setting_line_type(section, "BORDER_LTYPE", legend.BorderLtype);
    legend.PlotTitle = read_setting_boolean(section, "PLOT_TITLE");
    legend.Title = read_setting_string(section, "TITLE");
    legend.PlotPatterns = read_setting_boolean(section, "PLOT_PATTERNS");
    legend.TitleWidth = read_setting_real(section, "TITLE_WIDTH");
    // Heights are stretched by the vertical exaggeration when displayed, so the title height is
    // divided by it: 5 at an exaggeration of 10 is written as 0.5. vertical_exaggeration must
    // already hold the value for this drawing.
    legend.TitleHeight = read_setting_real(section, "TITLE_HEIGHT") / exaggeration_divisor(vertical_exaggeration);
    legend.CellWidth = read_setting_real(section, "CELL_WIDTH");
    legend.CellSpacing = read_setting_real(section, "CELL_SPACING");
    legend.LeftMargin = read_setting_real(section, "LEFT_MARGIN");
    legend.CenterMargin = read_setting_real(section, "CENTER_MARGIN");
    legend.RightMargin = read_setting_real(section, "RIGHT_MARGIN");
    legend.PlotDividers = read_setting_boolean(section, "PLOT_DIVIDERS");
    legend.FillBG = read_setting_boolean(section, "FILL_BACKGROUND");
    // The payload carries only layout and title; the rows come from legend_entries, which must
    // stay filled until this call returns.
    write_pattern_legend(legend, true);
    legend_entries.Clear();
}

// Does nothing unless the legend is switched on, so it can be called unconditionally. The same
// holds for the two methods that follow.
void g_object::write_lithology_legend_block()
{
    if (!read_setting_boolean("2D_LEGEND_LITHOLOGY", "ACTIVE")) return;
    write_lithology_legend(legend_box("2D_LEGEND_LITHOLOGY"));
}

void g_object::write_stratigraphy_legend_block()
{
    if (!read_setting_boolean("2D_LEGEND_STRATIGRAPHY", "ACTIVE")) return;
    write_stratigraphy_legend(legend_box("2D_LEGEND_STRATIGRAPHY"));
}

void g_object::write_construction_legend_block()
{
    if (!read_setting_boolean("2D_LEGEND_CONSTRUCTION", "ACTIVE")) return;
    write_construction_legend(legend_box("2D_LEGEND_CONSTRUCTION"));
}

// Draws the active legends side by side in the fixed order lithology, stratigraphy, construction.
// A single legend keeps the width from its own box, while two or more share one width.
void g_object::write_project_legends(double exaggeration)
{
    // Stays set on the object afterwards; write_legend reads it for the title height.
    vertical_exaggeration = exaggeration;
    const project_legend order[] = {project_legend::lithology, project_legend::stratigraphy,
                                    project_legend::construction};
    std::vector<project_legend> active;
    for (project_legend which : order)
        if (read_setting_boolean(legend_section(which), "ACTIVE")) active.push_back(which);
    if (active.empty()) return;
    // Each of the three calls tests its own ACTIVE setting, so just the one active legend is drawn
    // here.
    if (active.size() == 1) {
        write_lithology_legend_block();
        write_stratigraphy_legend_block();
        write_construction_legend_block();
        return;
    }
    // Every box from the extents before any legend widens them.
    std::vector<plot_rect> boxes;
    // The shared width is the largest WIDTH, taken as a percentage of the diagram size rather than
    // of the extents. Widths of 10 and 15 at a diagram size of 1000 give 150 for both.
    double common_width = 0;
    const double size = plot_diagram_size();
    for (project_legend which : active) {
        boxes.push_back(legend_box(legend_section(which)));
        common_width = std::max(common_width, read_setting_real(legend_section(which), "WIDTH") / 100 * size);
    }
    // Only the first legend's horizontal offset counts; the others follow without a gap, while
    // each keeps its own vertical position. Starting at 500 with a common width of 150, the boxes
    // run 500 to 650 and 650 to 800.
    double left = boxes.front().x_min;
    for (size_t i = 0; i < active.size(); ++i) {
        plot_rect box = boxes[i];
        box.x_min = left;
        box.x_max = left + common_width;
        write_legend(active[i], box);
        left = box.x_max;
    }
}

// Borders

void g_object::write_map_border()
{
    // The switch lives in the section MAP_BORDER, while the settings that shape the border are
    // read from BORDER.
    if (!read_setting_boolean("MAP_BORDER", "PLOT_BORDER")) return;
    status_message("Adding border annotation ...");
    const std::string s = "BORDER";
    const std::string western_title = read_setting_string(s, "WESTERN_TITLE");
    const std::string eastern_title = read_setting_string(s, "EASTERN_TITLE");
    const std::string southern_title = read_setting_string(s, "SOUTHERN_TITLE");
    const std::string northern_title = read_setting_string(s, "NORTHERN_TITLE");
    const double title_percent = read_setting_real(s, "TITLE_SIZE");
    const int32_t title_colour = read_setting_integer(s, "TITLE_COLOR");
    const bool west = read_setting_boolean(s, "PLOT_WEST_AXIS");
    const bool east = read_setting_boolean(s, "PLOT_EAST_AXIS");
    const bool south = read_setting_boolean(s, "PLOT_SOUTH_AXIS");
    const bool north = read_setting_boolean(s, "PLOT_NORTH_AXIS");
    TLineTypeRec border_type;
    read_setting_line_type(s, "BORDER_LTYPE", border_type);
    const double tick_percent = read_setting_real(s, "TICK_SIZE");
    const double label_percent = read_setting_real(s, "TICK_LABEL_SIZE");
    const int32_t label_colour = read_setting_integer(s, "LABEL_COLOR");
    const bool automatic_decimals = read_setting_boolean(s, "AUTOMATIC_DECIMALS");
    const int32_t decimals = read_setting_integer(s, "DECIMAL_PLACES");
    const bool horizontal_dividers = read_setting_boolean(s, "HORIZONTAL_DIVIDERS");
    const bool vertical_dividers = read_setting_boolean(s, "VERTICAL_DIVIDERS");
    TLineTypeRec divider_type;
    read_setting_line_type(s, "DIVIDER_STYLE", divider_type);
    const int dimensioning = read_setting_integer(s, "DIMENSIONING");
    const double x_min_setting = read_setting_real(s, "X_MIN");
    const double x_max_setting = read_setting_real(s, "X_MAX");
    const double y_min_setting = read_setting_real(s, "Y_MIN");
    const double y_max_setting = read_setting_real(s, "Y_MAX");
    const double horz_margin = read_setting_real(s, "HORZ_MARGIN");
    const double vert_margin = read_setting_real(s, "VERT_MARGIN");
    const bool manual_intervals = read_setting_boolean(s, "MANUAL_INTERVALS");
    const double x_minor = read_setting_real(s, "X_MINOR");
    const double x_major = read_setting_real(s, "X_MAJOR");
    const double y_minor = read_setting_real(s, "Y_MINOR");
    const double y_major = read_setting_real(s, "Y_MAJOR");

    // Dimensioning 1 frames the project dimensions, 2 the current extents, and other numbers the
    // limits typed into the settings.
    plot_rect box;
    if (dimensioning == 1) {
        project_dimension_values defaults;
        const project_dimension_values* dims = current_project_dimensions();
        if (dims == nullptr) dims = &defaults;
        box = {dims->Xmin, dims->Ymin, dims->Xmax, dims->Ymax};
    } else if (dimensioning == 2) {
        box = {extents.x_min, extents.y_min, extents.x_max, extents.y_max};
    } else {
        box = {x_min_setting, y_min_setting, x_max_setting, y_max_setting};
    }
    // Taken before the margins are added, so label, tick and title sizes do not change with the
    // margins.
    const double d = distance_2d(box.x_min, box.y_min, box.x_max, box.y_max);
    // A box without width cannot carry an axis. Written as a negation so that NaN limits end here
    // too.
    if (!(box.x_min < box.x_max)) {
        show_error_screen(map_border_box_error, "");
        return;
    }
    // Both margins are percentages of the diagonal, not of the side they extend: for a box of 300
    // by 400 the diagonal is 500, and 2 percent adds 10 at each end.
    box.x_min -= d * horz_margin / 100;
    box.x_max += d * horz_margin / 100;
    box.y_min -= d * vert_margin / 100;
    box.y_max += d * vert_margin / 100;

    // One switch per direction governs major and minor lines alike, and both use the same line
    // type. The grid is written before the axes, so they come later in the plot.
    if (horizontal_dividers || vertical_dividers)
        write_grid(0, box.x_min, box.x_max, box.y_min, box.y_max,
                   grid_fields{.XMinorSpacing = x_minor, .XMajorSpacing = x_major, .YMinorSpacing = y_minor,
                               .YMajorSpacing = y_major, .PlotMajorHorz = horizontal_dividers,
                               .PlotMinorHorz = horizontal_dividers, .PlotMajorVert = vertical_dividers,
                               .PlotMinorVert = vertical_dividers, .VertMinorLineType = divider_type,
                               .VertMajorLineType = divider_type, .HorzMinorLineType = divider_type,
                               .HorzMajorLineType = divider_type, .AutoIntervals = !manual_intervals},
                   true);

    const double label_size = label_percent * d / 100;
    const double tick_size = tick_percent * d / 100;
    const double title_size = title_percent * d / 100;
    // Draws one side from (x1, y1) to (x2, y2), labelled from v1 to v2; the sides differ in
    // nothing but these arguments, so shared styling belongs here.
    auto axis = [&](double x1, double y1, double x2, double y2, double v1, double v2, const std::string& title,
                    bool labels_right, double tick_interval, double label_interval) {
        write_scalebar(0, {x1, y1}, {x2, y2}, scalebar_fields{.Value1 = v1, .Value2 = v2, .ReferenceLength = d,
                       .AxisLineType = border_type, .LabelFG = label_colour, .LabelOpaque = false,
                       .LabelBG = colour_white, .LabelsRight = labels_right, .EndCaption = "", .CharSize = label_size,
                       .LabelsParallel = true, .TickSize = tick_size, .ManualIntervals = manual_intervals,
                       .TickInterval = tick_interval, .LabelInterval = label_interval, .TitleFG = title_colour,
                       .TitleOpaque = false, .TitleBG = colour_white, .TitleCharSize = title_size,
                       .TitleParallel = true, .Title = title, .PlotLabels = true,
                       .ManualDecimals = !automatic_decimals, .Decimals = decimals, .Clip = true, .TickStyle = 1},
                       true);
    };
    // The axes run upwards or to the right, and the label side is seen along that direction. West
    // and north therefore take their labels on the left, east and south on the right, which puts
    // them outside the box in all four cases.
    if (west)
        axis(box.x_min, box.y_min, box.x_min, box.y_max, box.y_min, box.y_max, western_title, false, y_minor, y_major);
    if (north)
        axis(box.x_min, box.y_max, box.x_max, box.y_max, box.x_min, box.x_max, northern_title, false, x_minor,
             x_major);
    if (east)
        axis(box.x_max, box.y_min, box.x_max, box.y_max, box.y_min, box.y_max, eastern_title, true, y_minor, y_major);
    if (south)
        axis(box.x_min, box.y_min, box.x_max, box.y_min, box.x_min, box.x_max, southern_title, true, x_minor,
             x_major);

    // The outer frame goes last because it is measured from the extents as they stand after the
    // axes have been written, with a gap of half a percent of the diagonal.
    const double frame_gap = d / 200;
    write_rectangle(0, extents.x_min - frame_gap, extents.y_min - frame_gap, extents.x_max + frame_gap,
                    extents.y_max + frame_gap, rectangle_fields{.LineType = make_line_type(colour_black, 1, 0),
                    .FillBackground = false, .BackgroundColour = colour_white, .PatternFill = false, .PatternNumber = 0,
                    .PatternLineType = default_line_type, .PatternSize = 0}, true);
}

void g_object::write_profile_border(bool profile_mode, double section_length, double x1, double y1, double x2,
                                    double y2)
{
    const std::string s = "PROFILE_BORDER";
    const bool include = read_setting_boolean(s, "INCLUDE_BORDER");
    const double font_percent = read_setting_real(s, "FONT_SIZE");
    const double horizontal_tick_percent = read_setting_real(s, "HORIZONTAL_TICK_SIZE");
    const double vertical_tick_percent = read_setting_real(s, "VERTICAL_TICK_SIZE");
    const bool horizontal_axis = read_setting_boolean(s, "HORIZONTAL_AXIS");
    const bool manual_x = read_setting_boolean(s, "MANUAL_X_INTERVALS");
    const double x_tick_interval = read_setting_real(s, "X_TICK_INTERVAL");
    const double x_label_interval = read_setting_real(s, "X_LABEL_INTERVAL");
    const bool manual_y = read_setting_boolean(s, "MANUAL_Y_INTERVALS");
    const double y_tick_interval = read_setting_real(s, "Y_TICK_INTERVAL");
    const double y_label_interval = read_setting_real(s, "Y_LABEL_INTERVAL");
    const int method = read_setting_integer(s, "DIMENSION_METHOD");
    const double minimum_elevation = read_setting_real(s, "MINIMUM_ELEVATION");
    const double maximum_elevation = read_setting_real(s, "MAXIMUM_ELEVATION");
    const double ve = exaggeration_divisor(read_setting_real("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION"));
    if (!include) return;

    // The vertical range comes from the project dimensions for method 0, from the extents for 1
    // and from the two elevation settings for 2.
    double z_min, z_max;
    if (method == 0) {
        project_dimension_values defaults;
        const project_dimension_values* dims = current_project_dimensions();
        if (dims == nullptr) dims = &defaults;
        z_min = dims->Zmin;
        z_max = dims->Zmax;
    } else if (method == 1) {
        z_min = extents.y_min;
        z_max = extents.y_max;
    } else if (method == 2) {
        z_min = minimum_elevation;
        z_max = maximum_elevation;
    } else {
        // Any other method frames 0 to 0, as the profile and section
        // frames do, so that border and frame agree.
        z_min = 0;
        z_max = 0;
    }

    const double size = plot_diagram_size();
    const double font = size * font_percent / 100;
    // Ticks on the horizontal axis are drawn vertically and would be stretched by the
    // exaggeration, so they are divided by it: 2 percent of 1000 at an exaggeration of 10 gives 2.
    // Ticks on the vertical axes lie level and keep their full size.
    const double horizontal_tick = size * horizontal_tick_percent / 100 / ve;
    const double vertical_tick = size * vertical_tick_percent / 100;
    const double d = distance_2d(extents.x_min, extents.y_min, extents.x_max, extents.y_max);
    // Both edges are fixed before the first bar is written; the left bar's labels could otherwise
    // change the extents from which the right bar is placed.
    const double left = extents.x_min, right = extents.x_max;

    auto bar = [&](double sx, double sy, double ex, double ey, double v1, double v2, bool labels_right,
                   const std::string& caption, double tick_size, bool manual, double tick_interval,
                   double label_interval) {
        write_scalebar(0, {sx, sy}, {ex, ey}, scalebar_fields{.Value1 = v1, .Value2 = v2, .ReferenceLength = d,
                       .AxisLineType = default_line_type, .LabelFG = colour_black, .LabelOpaque = false,
                       .LabelBG = colour_white, .LabelsRight = labels_right, .EndCaption = caption, .CharSize = font,
                       .LabelsParallel = true, .TickSize = tick_size, .ManualIntervals = manual,
                       .TickInterval = tick_interval, .LabelInterval = label_interval, .TitleFG = colour_black,
                       .TitleOpaque = false, .TitleBG = colour_white, .TitleCharSize = font, .TitleParallel = true,
                       .Title = "", .PlotLabels = true, .ManualDecimals = false, .Decimals = 1, .Clip = false,
                       .TickStyle = 2}, true);
    };
    // The elevations serve both as coordinates and as label values. The labels of the left bar go
    // left and those of the right bar go right, away from the section.
    bar(left, z_min, left, z_max, z_min, z_max, false, "", vertical_tick, manual_y, y_tick_interval,
        y_label_interval);
    bar(right, z_min, right, z_max, z_min, z_max, true, "", vertical_tick, manual_y, y_tick_interval,
        y_label_interval);

    // With equal end values there is no range to divide into labels, so the method stops after the
    // vertical bars.
    if (!horizontal_axis || !(std::fabs(x1 - x2) > flat_tolerance)) return;
    // In profile mode positions run along the section while labels show map coordinates. A section
    // of length 500 from (1000, 2000) to (1300, 2400) has its axis drawn from 0 to 500 and
    // labelled 1000 to 1300; the second axis below it is labelled 2000 to 2400.
    const double from = profile_mode ? 0 : x1;
    const double to = profile_mode ? section_length : x2;
    // The gap below the section is one and a half character heights, divided by the exaggeration
    // because it is a vertical distance.
    const double y_axis = z_min - 1.5 * font / ve;
    bar(from, y_axis, to, y_axis, x1, x2, true, profile_mode ? "X" : "", horizontal_tick, manual_x, x_tick_interval,
        x_label_interval);
    if (profile_mode && std::fabs(y1 - y2) > flat_tolerance) {
        // Leaves room for the ticks and labels of the axis above. horizontal_tick already includes
        // the division by the exaggeration and must not be divided again: with z_min 0, font 20,
        // exaggeration 10 and ticks of 2, the first axis lies at -3 and this one at -11.
        const double lower = z_min - 4 * horizontal_tick - 1.5 * font / ve;
        bar(from, lower, to, lower, y1, y2, true, "Y", horizontal_tick, manual_x, x_tick_interval, x_label_interval);
    }
}
