// SECTION_MAP (the sections of the land-grid table with township borders
// and labels, in the output units of the locators) and LEASE_MAP (lease
// polygons from four corners of the datasheet, patterned and captioned).
#include "hydrosurvey/land_maps.h"

#include <cmath>
#include <sstream>

#include "commands/program_routines.h"
#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/style_records.h"
#include "core/datasheet_grid.h"
#include "datasheet/tab_text.h"
#include "hydrosurvey/land_grid.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

namespace {

// Feet in a metre by the US survey foot (3937/1200), not the international foot: at an easting of
// 500,000 m the two differ by about 3.3 feet.
constexpr double land_feet_per_metre = 3.2808333333333333;

bool coordinate(const std::string& text, double& value) { return parse_coordinate_text(text, value); }

// A number of the land-grid table, in the file form whatever the locale.
double table_real(const std::string& text)
{
    double v = 0;
    // Text that does not read gives 0, which a caller cannot tell from a stored 0.
    return read_file_real(text, v) ? v : 0;
}

// Angle and horizontal alignment are the same for the labels of both maps; callers place stacked
// lines through y and v_align. The four numbers handed to write_text at the end are local and
// dropped.
void put_text(diagram_object& plot, double x, double y, const std::string& text, double height, int32_t v_align,
              int32_t colour, bool opaque, int32_t background)
{
    text_fields f;
    f.TextHeight = height;
    f.Angle = 90;
    f.HAlign = 1;
    f.VAlign = v_align;
    f.Foreground = colour;
    f.Opaque = opaque;
    f.Background = background;
    f.Text = text;
    double l = 0, t = 0, r = 0, b = 0;
    plot.write_text(0, {x, y}, f, l, t, r, b, true);
}

} // namespace

land_map_object::land_map_object(const land_map_options& options) : land_map_options(options)
{
    // A constructor returns no result, so a load failure is kept here and plot() returns it before
    // it looks at the sheet.
    load_error = load_tab_text_into_grid(sheet, table);
    sheet.Visible = false;
}

void land_map_object::to_output_units(double& x, double& y)
{
    // Units other than 2 and 3 leave the point in degrees.
    if (units != 2 && units != 3) return;
    // One zone has to serve the whole map: chosen point by point, corners on either side of 102
    // degrees west would fall in zones 13 and 14, whose eastings do not join up.
    if (automatic_zone && !zone_fixed) {
        zone = utm_zone_from_longitude(x);
        zone_fixed = true;
    }
    double e = 0, n = 0;
    std::string band;
    int used = 0, meridian = 0;
    if (!latlon_to_utm(datum, false, zone, x, y, true, e, n, band, used, meridian)) return;
    x = e + x_offset, y = n + y_offset;
    // The offsets were added in metres and are scaled along with the point: easting 500,000 with
    // x_offset 100 becomes 500,100 m, then 1,640,744.75 feet.
    if (units == 3) x *= land_feet_per_metre, y *= land_feet_per_metre;
}

std::string land_map_object::township_label_text(double range, double township) const
{
    // Writes the size of the number and turns its sign into a letter, zero counting as positive. A
    // fraction above 0.1 prints as a half, so -12.5 gives "12&1/2W" while 12.05 gives plain "12E".
    auto part = [this](const char* prefix, double v, char positive, char negative) {
        const double a = std::fabs(v), whole = std::trunc(a);
        std::string text = verbose_townships ? prefix : "";
        text += std::to_string(static_cast<long long>(whole));
        if (a - whole > 0.1) text += "&1/2";
        return text + (v >= 0 ? positive : negative);
    };
    const std::string r = part("R", range, 'E', 'W'), t = part("T", township, 'N', 'S');
    // Range -12.5 and township 3 give "3N,12&1/2W", or "12&1/2W,3N" with the Wyoming order; the
    // verbose form is "T3N,R12&1/2W".
    return wyoming ? r + "," + t : t + "," + r;
}

// Range, township, section (an integer above 0) and the eight corners.
bool land_map_object::row_values(int row, double& range, double& township, int& section, double c[8]) const
{
    double s = 0;
    // Columns 1 to 3 hold range, township and section, columns 4 to 11 the corners as longitude
    // and latitude by turns. On false the outputs may be partly filled, so callers skip the row.
    if (!read_file_coordinate(sheet.Cell(1, row), range) || !read_file_coordinate(sheet.Cell(2, row), township) ||
        !read_file_coordinate(sheet.Cell(3, row), s))
        return false;
    for (int k = 0; k < 8; ++k)
        if (!read_file_coordinate(sheet.Cell(4 + k, row), c[k])) return false;
    // The fraction is cut off and the sign is not tested; plot() itself passes over sections of 0
    // or below.
    section = static_cast<int>(s);
    return true;
}

// Measures the readable rows before the filter is applied, so label sizes do not change with the
// filter. It must run before drawing, as it sets the label heights and, with the automatic zone,
// makes plot()'s first conversion.
bool land_map_object::compute_extents()
{
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int row = 0; row < sheet.RowCount(); ++row) {
        double range, township, c[8];
        int section;
        if (!row_values(row, range, township, section, c)) continue;
        for (int k = 0; k < 4; ++k) {
            // The first corner starts the box; growing it from the initial zeros would pull the
            // point 0,0 into the extents.
            if (!any) x0 = x1 = c[0], y0 = y1 = c[1], any = true;
            x0 = std::min(x0, c[2 * k]), x1 = std::max(x1, c[2 * k]);
            y0 = std::min(y0, c[2 * k + 1]), y1 = std::max(y1, c[2 * k + 1]);
        }
    }
    if (!any) return false;
    // The lower corner goes first, so an automatic zone not yet fixed is taken from the table's
    // smallest longitude.
    to_output_units(x0, y0);
    to_output_units(x1, y1);
    // Sizes are percentages of the map's width in output units: a width of 20,000 with
    // section_size 1 gives labels 200 high.
    section_height = section_size / 100 * (x1 - x0);
    township_height = township_size / 100 * (x1 - x0);
    return true;
}

void land_map_object::draw_land_segment(diagram_object& plot, const TLineTypeRec& line, double x1, double y1,
                                        double x2, double y2, label_box& box)
{
    // Numbers below -180 are no longitude or latitude. The side is dropped before it can stretch
    // the label box or reach the projection.
    if (x1 < -180 || y1 < -180 || x2 < -180 || y2 < -180) return;
    // The box is widened in degrees, before the conversion, because plot() converts its centre
    // once at the end.
    box.widen(x1, y1);
    box.widen(x2, y2);
    to_output_units(x1, y1);
    to_output_units(x2, y2);
    plot.write_line(0, line, x1, y1, x2, y2, true);
}

io_error land_map_object::plot(run_context& context)
{
    if (load_error) return load_error;
    // The extents come before the diagram is created, so a table without a readable row leaves no
    // empty plot behind.
    if (!compute_extents()) {
        context.status("The land-grid table holds no section to draw.");
        return told_failure();
    }
    diagram_object map(1, "LandGrid");
    if (!map.has_plot()) return told_failure();
    for (int row = 0; row < sheet.RowCount(); ++row) {
        double range, township, c[8];
        int section;
        if (!row_values(row, range, township, section, c) || section <= 0 ||
            !land_section_passes_filter(range, township, limits, filter))
            continue;
        label_box box;
        box.widen(c[0], c[1]);
        // Offsets of each corner's longitude in c; its latitude is the next element.
        const int sw = 0, nw = 2, ne = 4, se = 6;
        auto side = [&](const TLineTypeRec& line, int a, int b) {
            draw_land_segment(map, line, c[a], c[a + 1], c[b], c[b + 1], box);
        };
        if (section_borders) {
            int count = 0, status = 0;
            // Column 13 counts the vertices of a detailed outline and column 14 lists them as
            // longitude and latitude separated by blanks. Without a readable count above 0 the
            // four straight sides are drawn instead. The loop stops at the count or at the end of
            // the text, whichever comes first.
            parse_integer_cell(sheet.Cell(13, row), count, status);
            if (status == 0 && count > 0) {
                std::istringstream stream(sheet.Cell(14, row));
                // The vertices reach write_polyline through the map's own point list, so the
                // previous section's points must be cleared first.
                map.points.Clear();
                std::string xt, yt;
                for (int k = 0; k < count && stream >> xt >> yt; ++k) {
                    double x = table_real(xt), y = table_real(yt);
                    box.widen(x, y);
                    to_output_units(x, y);
                    map.points.Add({x, y});
                }
                polyline_fields line;
                map.write_polyline(0, section_line, line, true);
            } else {
                side(section_line, sw, nw);
                side(section_line, nw, ne);
                side(section_line, ne, se);
                side(section_line, se, sw);
            }
        }
        if (township_borders) {
            // Sections are numbered back and forth from the north-east corner: 1 to 6 run west
            // along the top, 7 to 12 run back east, and 36 ends in the south-east. Section 6 thus
            // draws the north and west borders, section 15 none. The border is built from the
            // sections drawn, so a filtered-out edge section leaves a gap in it.
            const bool north = section >= 1 && section <= 6, south = section >= 31 && section <= 36;
            const bool west = section == 6 || section == 7 || section == 18 || section == 19 || section == 30 ||
                              section == 31;
            const bool east = section == 1 || section == 12 || section == 13 || section == 24 || section == 25 ||
                              section == 36;
            if (north) side(township_line, nw, ne);
            if (east) side(township_line, ne, se);
            if (west) side(township_line, sw, nw);
            if (south) side(township_line, sw, se);
        }
        // The box began at the south-west corner, which stays the label
        // point when nothing was drawn.
        double lx = (box.x0 + box.x1) / 2, ly = (box.y0 + box.y1) / 2;
        to_output_units(lx, ly);
        if (section_labels) {
            const std::string text = verbose_sections ? township_label_text(range, township) + ",S" +
                                                            std::to_string(section)
                                                      : std::to_string(section);
            // With acreages on, number and acres share the middle of the section: at
            // section_height 200 the number sits 50 above the centre and the acres, 150 high, 37.5
            // below it. The alignment code changes with the second line.
            put_text(map, lx, ly + section_height / 4, text, section_height, acreages ? 2 : 1, section_colour,
                     section_bg, section_bg_colour);
            if (acreages) {
                const double acres = table_real(sheet.Cell(12, row));
                const double h = 0.75 * section_height;
                put_text(map, lx, ly - h / 4, "(" + format_real(1, acres) + (verbose_sections ? " Acres" : "") + ")",
                         h, 0, section_colour, section_bg, section_bg_colour);
            }
        }
        // The south-east corner of section 16 is the middle of a six-by-six township, where
        // sections 15, 16, 21 and 22 meet. The label depends on that row: if it is missing or
        // filtered out, the township gets no label.
        if (section == 16 && township_labels) {
            double tx = c[se], ty = c[se + 1];
            to_output_units(tx, ty);
            put_text(map, tx, ty, township_label_text(range, township), township_height, 1, township_colour,
                     township_bg, township_bg_colour);
        }
    }
    map.finish(true, true, 1.0);
    return {};
}

void land_map_object::label_box::widen(double x, double y)
{
    // The first point sets both ends of the box, so the initial zeros never count as a position.
    if (!started) {
        x0 = x1 = x, y0 = y1 = y;
        started = true;
        return;
    }
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
}

io_error run_section_map(const land_map_options& options, run_context& context)
{
    land_map_object map(options);
    return map.plot(context);
}

io_error plot_leases(const datasheet_grid& grid, const lease_map_options& o, run_context& context)
{
    context.status("Plotting leases ...");
    // Both passes below use this same test, so a row that adds to the extents is also drawn. The
    // eight columns give x and y by turns, in the order in which the polygon is traced.
    auto corners = [&](int row, double c[8]) {
        for (int k = 0; k < 8; ++k)
            if (!coordinate(grid.Cell(o.corner[k], row), c[k])) return false;
        return true;
    };
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double c[8];
        if (!corners(row, c)) continue;
        for (int k = 0; k < 4; ++k) {
            if (!any) x0 = x1 = c[0], y0 = y1 = c[1], any = true;
            x0 = std::min(x0, c[2 * k]), x1 = std::max(x1, c[2 * k]);
            y0 = std::min(y0, c[2 * k + 1]), y1 = std::max(y1, c[2 * k + 1]);
        }
    }
    if (!any) {
        context.status("No datasheet row holds the four corners of a lease.");
        return told_failure();
    }
    // The text size is a percentage of the diagonal of the extents: leases spanning 3000 by 4000
    // have a diagonal of 5000, and size 2 gives text 100 high. The coordinates are used as they
    // stand, with no projection.
    const double h = o.text_size / 100 * std::hypot(x1 - x0, y1 - y0);
    diagram_object plot(1, "LeaseMap");
    if (!plot.has_plot()) return told_failure();
    // Kept across rows, because a row with an empty pattern cell still takes its border thickness
    // and colour from here.
    TPatternFillRec pattern;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double c[8];
        if (!corners(row, c)) continue;
        const std::string& cell = grid.Cell(o.pattern_column, row);
        if (cell.empty()) {
            // Only the number and the background; the rest stays as the
            // previous row left it.
            pattern.number = 0;
            pattern.background = colour_white;
        } else {
            parse_pattern(cell, pattern);
        }
        plot.points.Clear();
        for (int k = 0; k < 4; ++k) plot.points.Add({c[2 * k], c[2 * k + 1]});
        polyfill_fields fill;
        fill.FillBackground = o.fill;
        fill.BackgroundColour = pattern.background;
        fill.Border = true;
        fill.PatternFill = o.patterns;
        fill.PatternNumber = static_cast<int16_t>(pattern.number);
        fill.PatternSize = pattern.density;
        fill.PatternLineType = {0, pattern.thickness, pattern.foreground};
        plot.write_polyfill(0, {0, pattern.thickness, pattern.foreground}, fill, true);
        if (o.captions) {
            std::string caption = grid.Cell(o.caption_column, row);
            trim_leading_blanks(caption);
            // Lines run downwards from the second corner, centred between the first and third.
            // With h at 100 and that corner at y 5000, they stand at 4890, 4785 and 4680.
            double y = c[3] - 1.1 * h;
            const double x = (c[0] + c[4]) / 2;
            while (!caption.empty()) {
                std::string line;
                // The loop ends because take_token removes the piece it returns from the caption.
                take_token(caption, '^', line);
                put_text(plot, x, y, line, h, 2, o.text_colour, false, colour_white);
                y -= 1.05 * h;
            }
        }
    }
    plot.finish(true, true, 1.0);
    return {};
}

void register_land_map_routines()
{
    // The section map draws from the table named in its options, so the datasheet handed to the
    // handler is left unused.
    register_routine(routine::run_section_map, [](const land_map_options& options, datasheet_grid&,
                                                  run_context& context) { return run_section_map(options, context); });
    register_routine(routine::run_lease_map, [](const lease_map_options& options, datasheet_grid& grid,
                                                run_context& context) { return plot_leases(grid, options, context); });
}
