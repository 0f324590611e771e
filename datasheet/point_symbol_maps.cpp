// The point-symbol maps (see point_symbol_maps.h).
#include "datasheet/point_symbol_maps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/datasheet_grid.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/point_map_options.h"
#include "datasheet/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"

namespace {

// Must stay equal to symbol_map_slot_count, as symbol_map_slots_of indexes arrays of both sizes
// with one loop.
constexpr int symbol_map_slots = 9;
// 0xFFFFFF, all 24 colour bits set; the labels of the slot maps are written in this colour.
constexpr int32_t symbol_map_white = 16777215;

// Reads one cell as a number. False means that the cell is not usable, and the callers then skip
// the row or the slot instead of plotting a zero.
bool symbol_map_number(const datasheet_grid& grid, int column, int row, double& value)
{
    return parse_coordinate_text(grid.Cell(column, row), value);
}

// The point at a distance from (x0, y0) along an azimuth in degrees. The maps use it for label
// anchors, axis ends, polygon corners and exploded slices.
xy_point symbol_map_at(double x0, double y0, double azimuth, double distance)
{
    xy_point p;
    point_at_azimuth(p.x, p.y, x0, y0, azimuth, distance);
    return p;
}

// The X, Y extent of the rows whose X and Y cells are numbers.
struct symbol_map_extent {
    // The limits start inverted, so the first point replaces all four of them.
    double x_min = 1e27, x_max = -1e27, y_min = 1e27, y_max = -1e27;
    bool any = false;
    void widen(double x, double y)
    {
        x_min = std::min(x_min, x), x_max = std::max(x_max, x);
        y_min = std::min(y_min, y), y_max = std::max(y_max, y);
        any = true;
    }
    // The length that the slot maps take as 100 percent for their sizes. Without the test of any,
    // an empty extent would give a huge length from the inverted start values; with it the sizes
    // become 0.
    double diagonal() const { return any ? std::hypot(x_max - x_min, y_max - y_min) : 0; }
};

// One value slot of the bar, burst, pie and spider maps: its options and
// the scan of its numeric cells.
struct symbol_map_slot : symbol_map_slot_options {
    // A slot without a numeric cell keeps the inverted limits, and its range then comes out as
    // 2e27. The drawing loops pass over such a slot, so that range is not used.
    double min = 1e27, max = -1e27, range = 0;
};
using symbol_map_slot_array = std::array<symbol_map_slot, symbol_map_slots>;

// Copies the options of each slot into a record that also has room for the scan results.
symbol_map_slot_array symbol_map_slots_of(const symbol_map_slots_options& options)
{
    symbol_map_slot_array map_slots;
    // The cast assigns only the options part, which leaves min, max and range at their start
    // values for the scan.
    for (int i = 0; i < symbol_map_slots; ++i) static_cast<symbol_map_slot_options&>(map_slots[i]) = options[i];
    return map_slots;
}

// The number of shares that a full circle or a bar group is divided into. It can be 0, so callers
// that divide by it call refuse_without_slots first.
int plotted_slot_count(const symbol_map_slot_array& map_slots)
{
    return static_cast<int>(std::count_if(map_slots.begin(), map_slots.end(), [](const symbol_map_slot& c) { return c.plot; }));
}

// A map of map_slots with none plotted has nothing to divide its symbol
// by: told as an error, and the map fails.
bool refuse_without_slots(const symbol_map_slot_array& map_slots, run_context& context)
{
    if (plotted_slot_count(map_slots) > 0) return false;
    context.error("Select at least one column to plot.");
    return true;
}

// The extent of the usable rows and, with scan_slots, each plotted
// slot's minimum, maximum and range over them.
symbol_map_extent scan_symbol_map(const datasheet_grid& grid, int x_column, int y_column,
                                  symbol_map_slot_array& map_slots, bool scan_slots)
{
    symbol_map_extent e;
    // Row 0 holds the column titles, which the maps use as label texts, so the data starts at row
    // 1.
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        // A row needs both coordinates. The drawing loops apply the same test, so the scan covers
        // the same rows that are drawn.
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        e.widen(x, y);
        if (!scan_slots) continue;
        for (symbol_map_slot& c : map_slots) {
            double v = 0;
            // A cell that is not a number drops out for its own slot only; the other slots of the
            // row still count.
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            c.min = std::min(c.min, v);
            c.max = std::max(c.max, v);
        }
    }
    for (symbol_map_slot& c : map_slots) c.range = std::fabs(c.max - c.min);
    return e;
}

// Closes a finished plot and hands back its file name. The failure member of the outcome keeps its
// default, and that is what the registered routines return.
symbol_map_outcome finish_symbol_map(diagram_object& plot)
{
    symbol_map_outcome outcome;
    outcome.file = plot.file_name;
    plot.finish(true, true, 1.0);
    return outcome;
}

// The outcome for a refusal whose message has already gone to the context; call it only after
// context.error.
symbol_map_outcome refused_symbol_map() { return {told_failure(), {}}; }

} // namespace

// Draws at each point a ring of equal-angle sectors, one for each plotted slot, whose length
// beyond the inner radius shows the value. The data is scanned first, because the sizes depend on
// the extent and, with autoscale, the lengths depend on the range of each column.
symbol_map_outcome run_burstmap(const burstmap_options& o, const datasheet_grid& grid, run_context& context)
{
    const int x_column = o.x_column;
    const int y_column = o.y_column;
    auto map_slots = symbol_map_slots_of(o.value_slots);
    symbol_map_label_options labels = o.labels;
    double inner = o.inner_radius;
    const bool autoscale = o.autoscale;
    double max_radius = o.max_radius;
    const bool symbol_index = o.symbol_index;
    const double index_x_offset = o.index_x_offset;
    const double index_y_offset = o.index_y_offset;
    // Has to come before the step is computed, which divides by the number of plotted slots.
    if (refuse_without_slots(map_slots, context)) return refused_symbol_map();
    context.status("Computing coordinate range ...");
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, true);
    // One percent of the extent's diagonal. With a diagonal of 5000, an inner radius option of 2
    // becomes 100 map units. A single point, or none, gives 0.
    const double unit = e.diagonal() / 100;
    inner *= unit;
    max_radius *= unit;
    labels.offset *= unit;
    const double step = 360.0 / plotted_slot_count(map_slots);
    diagram_object plot(1, "BurstMap");
    // With autoscale the limit is the same for all rows; otherwise it is worked out again for each
    // row below.
    double limit = autoscale ? max_radius : 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        context.status("Row = " + int_to_text_grouped(row));
        // The row's limit is its largest scaled value plus the inner radius. With values 5 and 8,
        // a scaler of 2 and an inner radius of 10 it is 8 * 2 + 10 = 26. It serves to line up the
        // labels and does not shorten any sector.
        if (!autoscale) {
            limit = 0;
            for (const symbol_map_slot& c : map_slots) {
                double v = 0;
                if (c.plot && symbol_map_number(grid, c.column, row, v))
                    limit = std::max(limit, std::fabs(v) * c.scaler + inner);
            }
        }
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            double spoke = 0;
            // Autoscale maps the column's minimum to 0 and its maximum to the limit: with a
            // minimum of 10, a maximum of 30 and a limit of 50, the value 20 gives 25. A column
            // whose values are all equal has range 0 and gets 0 instead of a division by zero.
            if (autoscale) spoke = c.range == 0 ? 0 : (v - c.min) / c.range * limit;
            else spoke = v * c.scaler;
            plot.write_sector(0, true, x, y, inner, inner + spoke, b, b + step, c.colour, true, default_line_type, false,
                              1, default_line_type, 3.0);
            // A sector of zero length gets no label; with autoscale that includes the row holding
            // the column's minimum.
            if (labels.plot_labels && spoke != 0) {
                // The label starts at the middle of the sector's outer edge. Passing limit - spoke
                // makes up for the sector's length, so the distances add up to inner + limit +
                // offset for each sector of the row.
                const xy_point anchor = symbol_map_at(x, y, b + step / 2, inner + spoke);
                plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b + step / 2, limit - spoke + labels.offset,
                                        false, symbol_map_white, grid.Cell(c.column, 0), labels.radial);
            }
            b += step;
        }
    }
    plot.write_map_border();
    // The index is a key symbol placed from the upper right corner of the plot's extents, moved by
    // offsets in percent of their diagonal. It comes after the rows and the border, so the extents
    // are those of the drawn map and not of the data points alone.
    if (symbol_index) {
        const plot_extents_payload& x = plot.extents;
        const double reference = std::hypot(x.x_max - x.x_min, x.y_max - x.y_min);
        // x refers to the plot's own extents, so the centre is fixed here, before the index
        // sectors are written.
        const double cx = x.x_max + index_x_offset / 100 * reference;
        const double cy = x.y_max + index_y_offset / 100 * reference;
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            if (!c.plot) continue;
            // The index sectors all have the same radius, since they show which direction and
            // colour belong to which column and not a value.
            plot.write_sector(0, true, cx, cy, inner, inner + limit, b, b + step, c.colour, true, default_line_type,
                              false, 1, default_line_type, 3.0);
            const xy_point anchor = symbol_map_at(cx, cy, b + step / 2, inner + limit);
            plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b + step / 2, labels.offset, false,
                                    symbol_map_white, grid.Cell(c.column, 0), labels.radial);
            b += step;
        }
    }
    return finish_symbol_map(plot);
}

// Draws at each point a polygon with one corner for each value, set on spokes at equal angles,
// with an optional circle, axes and labels. The value's distance from the centre is a share of
// max_radius, taken from the column's range with autoscale or from the slot's own maximum without
// it.
symbol_map_outcome run_spidermap(const spidermap_options& o, const datasheet_grid& grid, run_context& context)
{
    const int x_column = o.x_column;
    const int y_column = o.y_column;
    auto map_slots = symbol_map_slots_of(o.value_slots);
    symbol_map_label_options labels = o.labels;
    const bool autoscale = o.autoscale;
    double max_radius = o.max_radius;
    const bool symbol_index = o.symbol_index;
    const double index_x_offset = o.index_x_offset;
    const double index_y_offset = o.index_y_offset;
    const bool fill_polygons = o.fill_polygons;
    const int32_t polyfill_colour = o.polyfill_colour;
    const bool plot_perimeter = o.plot_perimeter;
    const TLineTypeRec& perimeter_type = o.perimeter_type;
    const bool perimeter_circle = o.perimeter_circle;
    const TLineTypeRec& circle_type = o.circle_type;
    const bool fill_circle = o.fill_circle;
    const int32_t circle_fill_colour = o.circle_fill_colour;
    const bool plot_axes = o.plot_axes;
    const TLineTypeRec& axis_type = o.axis_type;
    if (refuse_without_slots(map_slots, context)) return refused_symbol_map();
    // Only the fixed scale divides by the slot maximum, so autoscale skips this test. It runs
    // before the plot is created, and unplotted slots may keep a maximum of 0. The message counts
    // columns from 1, like the keys.
    if (!autoscale)
        for (int i = 0; i < symbol_map_slots; ++i)
            if (map_slots[i].plot && map_slots[i].maximum == 0) {
                context.error("The maximum of column " + std::to_string(i + 1) +
                              " must not be 0: the values are divided by it.");
                return refused_symbol_map();
            }
    context.status("Computing coordinate range ...");
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, true);
    const double unit = e.diagonal() / 100;
    max_radius *= unit;
    labels.offset *= unit;
    const double step = 360.0 / plotted_slot_count(map_slots);
    diagram_object plot(1, "SpiderMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        context.status("Row = " + int_to_text_grouped(row));
        // The circle has the radius of a full-scale value, so a corner lying on it has reached the
        // column's maximum.
        if (perimeter_circle) {
            circle_fields circle;
            circle.Radius = max_radius;
            circle.Filled = fill_circle;
            circle.Border = true;
            circle.BorderStyle = circle_type;
            plot.write_circle(0, {x, y}, circle, circle_fill_colour, true);
        }
        // The plot's point list is shared by all rows and write_polyfill takes no points of its
        // own, so the corners of the row before must go first.
        plot.points.Clear();
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            double r = 0;
            // With max_radius 100, a column from 10 to 30 puts the value 25 at 75. Without
            // autoscale and with a slot maximum of 50, the same value lies at 50. The range test
            // avoids dividing by zero for a constant column.
            if (autoscale) r = c.range == 0 ? 0 : max_radius * (v - c.min) / c.range;
            else r = v / c.maximum * max_radius;
            plot.points.Add(symbol_map_at(x, y, b, r));
            b += step;
        }
        // A row without a usable value gets no polygon, but its circle, axes and labels are still
        // drawn when they are switched on.
        if (plot.points.Count() > 0) {
            polyfill_fields fill;
            fill.FillBackground = fill_polygons;
            fill.BackgroundColour = polyfill_colour;
            fill.Border = plot_perimeter;
            plot.write_polyfill(0, perimeter_type, fill, true);
        }
        // The axes depend on the plotted slots and not on the row's values, so each symbol has the
        // full set, all of length max_radius. The bearing starts again from 0.
        if (plot_axes) {
            b = 0;
            for (const symbol_map_slot& c : map_slots) {
                if (!c.plot) continue;
                const xy_point end = symbol_map_at(x, y, b, max_radius);
                plot.write_line(0, axis_type, x, y, end.x, end.y, true);
                b += step;
            }
        }
        // The labels start at the ends of the axes, at max_radius, whatever the values are, and so
        // line up around the symbol.
        if (labels.plot_labels) {
            b = 0;
            for (const symbol_map_slot& c : map_slots) {
                if (!c.plot) continue;
                const xy_point anchor = symbol_map_at(x, y, b, max_radius);
                plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b, labels.offset, false, symbol_map_white,
                                        grid.Cell(c.column, 0), labels.radial);
                b += step;
            }
        }
    }
    plot.write_map_border();
    // Here the index consists of the column titles alone. Each tick starts at the index centre and
    // its length includes max_radius, so the titles stand as far out as those of a map symbol.
    if (symbol_index) {
        const plot_extents_payload& x = plot.extents;
        const double reference = std::hypot(x.x_max - x.x_min, x.y_max - x.y_min);
        const double cx = x.x_max + index_x_offset / 100 * reference;
        const double cy = x.y_max + index_y_offset / 100 * reference;
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            if (!c.plot) continue;
            plot.write_bearing_tick(0, labels.font, cx, cy, b, max_radius + labels.offset, false, symbol_map_white,
                                    grid.Cell(c.column, 0), labels.radial);
            b += step;
        }
    }
    return finish_symbol_map(plot);
}

// Draws a pie at each point, each slice being a value's share of the row's sum. It divides by that
// sum and not by the slot count, so it does not call refuse_without_slots; with nothing plotted,
// each row is passed over at the count test.
symbol_map_outcome run_piemap(const piemap_options& o, const datasheet_grid& grid, run_context& context)
{
    const int x_column = o.x_column;
    const int y_column = o.y_column;
    auto map_slots = symbol_map_slots_of(o.value_slots);
    double inner = o.inner_radius;
    double outer = o.outer_radius;
    symbol_map_label_options labels = o.labels;
    // The slices need no column minimum or range, so only the coordinates are scanned.
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, false);
    const double unit = e.diagonal() / 100;
    inner *= unit;
    outer *= unit;
    labels.offset *= unit;
    diagram_object plot(1, "PieMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        context.status("Row = " + int_to_text_grouped(row));
        double sum = 0;
        int count = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (c.plot && symbol_map_number(grid, c.column, row, v)) sum += v, ++count;
        }
        // The sum is the divisor below. A row whose values are all zero, or cancel out as 5 and -5
        // do, is skipped along with rows that have no numbers.
        if (count == 0 || sum == 0) continue;
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            // Values of 2, 3 and 5 sum to 10 and give 72, 108 and 180 degrees.
            const double span = v / sum * 360;
            // An exploded slice moves out by half the outer radius along its own middle bearing;
            // the other slices stay centred on the point.
            const xy_point centre = c.explode ? symbol_map_at(x, y, b + span / 2, outer / 2) : xy_point{x, y};
            plot.write_sector(0, true, centre.x, centre.y, inner, outer, b, b + span, c.colour, true, default_line_type,
                              false, 1, default_line_type, 3.0);
            // A slice thinner than a thousandth of a degree gets no label, and the bearing does
            // not move on for it.
            if (std::fabs(span) >= 0.001) {
                if (labels.plot_labels) {
                    const xy_point anchor = symbol_map_at(centre.x, centre.y, b + span / 2, outer);
                    plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b + span / 2, labels.offset, false,
                                            symbol_map_white, grid.Cell(c.column, 0), labels.radial);
                }
                b += span;
            }
        }
    }
    return finish_symbol_map(plot);
}

// Draws a group of bars at each point, standing on the point's Y and centred on its X. The width
// option covers the whole group, while the heights are values times the slot's scaler in map
// units, independent of the extent.
symbol_map_outcome run_barmap(const barmap_options& o, const datasheet_grid& grid, run_context& context)
{
    const int x_column = o.x_column;
    const int y_column = o.y_column;
    auto map_slots = symbol_map_slots_of(o.value_slots);
    double width = o.width;
    const bool plot_labels = o.plot_labels;
    double label_size = o.label_size;
    // Guards the division of the group width by the number of plotted slots.
    if (refuse_without_slots(map_slots, context)) return refused_symbol_map();
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, false);
    const double unit = e.diagonal() / 100;
    width *= unit;
    label_size *= unit;
    // With a group width of 30 map units and three plotted slots, each bar is 10 wide, and at X =
    // 100 the first one starts at 85.
    const double bar_width = width / plotted_slot_count(map_slots);
    diagram_object plot(1, "BarMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        context.status("Row = " + int_to_text_grouped(row));
        double left = x - width / 2;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            // A slot without a number in this row takes no width, so the bars after it close up.
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            // A negative value gives a negative height, and the bar then hangs below the point's
            // Y.
            const double h = v * c.scaler;
            // The four corners go through the plot's shared point list, so it is emptied for each
            // bar.
            plot.points.Clear();
            plot.points.Add({left, y});
            plot.points.Add({left, y + h});
            plot.points.Add({left + bar_width, y + h});
            plot.points.Add({left + bar_width, y});
            polyfill_fields fill;
            fill.FillBackground = true;
            fill.BackgroundColour = c.colour;
            plot.write_polyfill(0, default_line_type, fill, true);
            // The column title is anchored at the middle of the bar's width, half a label size
            // below its base.
            if (plot_labels)
                plot.write_label(0, 0, left + bar_width / 2, y - label_size / 2, 180, label_size, 1, 0, false,
                                 symbol_map_white, grid.Cell(c.column, 0));
            left += bar_width;
        }
    }
    return finish_symbol_map(plot);
}

// Draws an arrow from the first to the second point of each row. The rows are collected before any
// is drawn, because the head size depends on the extent of all of them.
symbol_map_outcome run_arrow_map(const arrow_map_options& o, const datasheet_grid& grid, run_context& context)
{
    const int x1_column = o.x1_column;
    const int y1_column = o.y1_column;
    const int x2_column = o.x2_column;
    const int y2_column = o.y2_column;
    const int style_column = o.style_column;
    double head_size = o.head_size;
    const bool override_colours = o.override_colours;
    const TLineTypeRec& line_style = o.line_style;
    const bool omit_short = o.omit_short;
    const double minimum_length = o.minimum_length;
    const bool fill_heads = o.fill_heads;
    context.status("Creating arrow map ...");
    // Paired with end_busy below. There is no return between the two, and one added there would
    // have to call end_busy itself.
    begin_busy();
    struct arrow {
        double x1, y1, x2, y2;
        // Kept so that the drawing loop can find the row's style cell; skipped rows make the
        // position in the list differ from the grid row.
        int row;
    };
    std::vector<arrow> arrows;
    symbol_map_extent e;
    for (int row = 1; row < grid.RowCount(); ++row) {
        arrow a{0, 0, 0, 0, row};
        if (!symbol_map_number(grid, x1_column, row, a.x1) || !symbol_map_number(grid, y1_column, row, a.y1) ||
            !symbol_map_number(grid, x2_column, row, a.x2) || !symbol_map_number(grid, y2_column, row, a.y2))
            continue;
        // Both ends count, so the extent covers the whole arrows and not just their starting
        // points.
        e.widen(a.x1, a.y1);
        e.widen(a.x2, a.y2);
        arrows.push_back(a);
    }
    // The head size is a percentage of the longer side of the extent, not of the diagonal: 3 on an
    // extent of 2000 by 500 gives 60. The test for an empty list keeps the inverted start limits
    // out of the result.
    head_size *= (arrows.empty() ? 0 : std::max(e.x_max - e.x_min, e.y_max - e.y_min)) / 100;
    diagram_object plot(1, "ArrowMap");
    for (const arrow& a : arrows) {
        // A fresh copy for each arrow, so a style parsed from one row does not carry over to the
        // next.
        TLineTypeRec line = line_style;
        if (!override_colours) parse_line_type(grid.Cell(style_column, a.row), line);
        const double length = std::hypot(a.x2 - a.x1, a.y2 - a.y1);
        // An arrow whose ends practically coincide has no direction to draw a head in, so it is
        // left out whatever omit_short says.
        if (length <= 1e-7) continue;
        // The minimum length is compared in map units as entered; unlike the head size it is not
        // scaled by the extent.
        if (omit_short && length < minimum_length) continue;
        plot.write_arrow(line, a.x1, a.y1, a.x2, a.y2, head_size, fill_heads);
    }
    end_busy();
    return finish_symbol_map(plot);
}

// Draws a strike and dip symbol at each usable row. As in the arrow map, the rows are collected
// first, since the symbol and label sizes depend on the X range of all records.
symbol_map_outcome run_sd_map(const sd_map_options& o, const datasheet_grid& grid, run_context& context)
{
    const int strike_column = o.strike_column;
    const int dip_column = o.dip_column;
    const int x_column = o.x_column;
    const int y_column = o.y_column;
    const int colour_column = o.colour_column;
    double symbol_size = o.symbol_size;
    double label_size = o.label_size;
    const bool override_colours = o.override_colours;
    const int32_t symbol_colour = o.symbol_colour;
    const int line_thickness = o.line_thickness;
    begin_busy();
    context.status("Scanning strike, dip, x, and y columns ...");
    struct strike_dip {
        double strike, dip, x, y;
        int32_t colour;
    };
    std::vector<strike_dip> records;
    double x_min = 1e27, x_max = -1e27;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& strike_text = grid.Cell(strike_column, row);
        // The strike is text for parse_azimuth and not necessarily a plain number, so it is tested
        // here only for being present; dip, X and Y must be numbers.
        if (strike_text.empty()) continue;
        strike_dip r{0, 0, 0, 0, 0};
        if (!symbol_map_number(grid, dip_column, row, r.dip) || !symbol_map_number(grid, x_column, row, r.x) ||
            !symbol_map_number(grid, y_column, row, r.y))
            continue;
        parse_azimuth(strike_text, r.strike);
        // A colour cell that is not an integer does not drop the row; its colour becomes 0.
        if (!parse_integer_field(grid.Cell(colour_column, row), r.colour)) r.colour = 0;
        records.push_back(r);
        // Widened only after the row has passed the tests, so skipped rows do not affect the
        // symbol size.
        x_min = std::min(x_min, r.x);
        x_max = std::max(x_max, r.x);
    }
    context.status("Creating strike & dip symbol map ...");
    // One percent of the X range alone: with X from 1000 to 6000, a size option of 2 becomes 100
    // map units. Records that share one X give a unit of 0. An empty list is tested first because
    // the limits are then still inverted.
    const double unit = records.empty() ? 0 : (x_max - x_min) / 100;
    symbol_size *= unit;
    label_size *= unit;
    diagram_object plot(1, "SDmap");
    for (const strike_dip& r : records) {
        TLineTypeRec line;
        line.style = 0;
        line.width = line_thickness;
        // One colour for the whole map when overriding, otherwise the one read from the record's
        // own row.
        line.colour = override_colours ? symbol_colour : r.colour;
        plot.write_strike_dip_symbol(0, line, r.x, r.y, r.strike, r.dip, symbol_size, true, label_size);
    }
    end_busy();
    return finish_symbol_map(plot);
}

// Ties each map to its routine id. The lambdas pass on only the failure part of the outcome; a
// caller that needs the plot file's name has to call the run function directly.
void register_point_symbol_map_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::arrow_map, [](const arrow_map_options& o, datasheet_grid& grid, run_context& context) {
        return run_arrow_map(o, grid, context).failure;
    });
    register_routine(E::bar_map, [](const barmap_options& o, datasheet_grid& grid, run_context& context) {
        return run_barmap(o, grid, context).failure;
    });
    register_routine(E::burst_map, [](const burstmap_options& o, datasheet_grid& grid, run_context& context) {
        return run_burstmap(o, grid, context).failure;
    });
    register_routine(E::pie_map, [](const piemap_options& o, datasheet_grid& grid, run_context& context) {
        return run_piemap(o, grid, context).failure;
    });
    register_routine(E::spider_map, [](const spidermap_options& o, datasheet_grid& grid, run_context& context) {
        return run_spidermap(o, grid, context).failure;
    });
    register_routine(E::strike_dip_map, [](const sd_map_options& o, datasheet_grid& grid, run_context& context) {
        return run_sd_map(o, grid, context).failure;
    });
}
