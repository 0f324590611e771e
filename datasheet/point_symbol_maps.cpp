// The point-symbol maps (see point_symbol_maps.h).
#include "datasheet/point_symbol_maps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"

namespace {

constexpr int symbol_map_slots = 9;
constexpr int32_t symbol_map_white = 16777215;

bool symbol_map_number(const datasheet_grid& grid, int column, int row, double& value)
{
    return parse_coordinate_text(grid.Cell(column, row), value);
}

xy_point symbol_map_at(double x0, double y0, double azimuth, double distance)
{
    xy_point p;
    point_at_azimuth(p.x, p.y, x0, y0, azimuth, distance);
    return p;
}

// The X, Y extent of the rows whose X and Y cells are numbers.
struct symbol_map_extent {
    double x_min = 1e27, x_max = -1e27, y_min = 1e27, y_max = -1e27;
    bool any = false;
    void widen(double x, double y)
    {
        x_min = std::min(x_min, x), x_max = std::max(x_max, x);
        y_min = std::min(y_min, y), y_max = std::max(y_max, y);
        any = true;
    }
    double diagonal() const { return any ? std::hypot(x_max - x_min, y_max - y_min) : 0; }
};

// One value slot of the bar, burst, pie and spider maps.
struct symbol_map_slot {
    int column = 0;
    bool plot = false;
    int32_t colour = 0;
    double scaler = 0;
    bool explode = false;
    double maximum_value = 0;
    // The scan of its numeric cells.
    double min = 1e27, max = -1e27, range = 0;
};

enum class slot_extra { colour_scaler, colour_explode, maximum };

// Reads the map_slots' keys in the order of the section: the nine columns,
// the nine plot flags, then the per-map keys slot by slot.
std::array<symbol_map_slot, symbol_map_slots> read_symbol_map_slots(const std::string& s, slot_extra extra)
{
    std::array<symbol_map_slot, symbol_map_slots> map_slots;
    auto key = [](int i, const char* tail) { return "C" + std::to_string(i + 1) + tail; };
    for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].column = read_setting_integer(s, key(i, "_COLUMN"));
    for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].plot = read_setting_boolean(s, "PLOT_" + key(i, ""));
    if (extra == slot_extra::maximum) {
        for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].maximum_value = read_setting_real(s, key(i, "_MAX"));
        return map_slots;
    }
    for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].colour = read_setting_integer(s, key(i, "_COLOR"));
    if (extra == slot_extra::colour_scaler)
        for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].scaler = read_setting_real(s, key(i, "_SCALER"));
    else
        for (int i = 0; i < symbol_map_slots; ++i) map_slots[i].explode = read_setting_boolean(s, key(i, "_EXPLODE"));
    return map_slots;
}

int plotted_slot_count(const std::array<symbol_map_slot, symbol_map_slots>& map_slots)
{
    return static_cast<int>(std::count_if(map_slots.begin(), map_slots.end(), [](const symbol_map_slot& c) { return c.plot; }));
}

// A map of map_slots with none plotted has nothing to divide its symbol by.
bool refuse_without_slots(const std::array<symbol_map_slot, symbol_map_slots>& map_slots)
{
    if (plotted_slot_count(map_slots) > 0) return false;
    message_box(dialog_kind::error, "Select at least one column to plot.");
    status_done();
    return true;
}

// The extent of the usable rows and, with scan_slots, each plotted
// slot's minimum, maximum and range over them.
symbol_map_extent scan_symbol_map(const datasheet_grid& grid, int x_column, int y_column,
                                  std::array<symbol_map_slot, symbol_map_slots>& map_slots, bool scan_slots)
{
    symbol_map_extent e;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        e.widen(x, y);
        if (!scan_slots) continue;
        for (symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            c.min = std::min(c.min, v);
            c.max = std::max(c.max, v);
        }
    }
    for (symbol_map_slot& c : map_slots) c.range = std::fabs(c.max - c.min);
    return e;
}

// The key and label options that the burst and spider maps share.
struct radial_labels {
    bool plot_labels = false, radial = false;
    TFont2DRec font;
    double offset = 0;
};

void finish_symbol_map(diagram_object& plot, std::string& file)
{
    file = plot.file_name;
    plot.finish(true, true, 1.0);
}

} // namespace

std::string run_burstmap(const datasheet_grid& grid)
{
    const std::string s = "BURSTMAP";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    auto map_slots = read_symbol_map_slots(s, slot_extra::colour_scaler);
    radial_labels labels;
    labels.plot_labels = read_setting_boolean(s, "PLOT_LABELS");
    labels.radial = read_setting_boolean(s, "RADIAL_LABELS");
    read_setting_font_2d(s, "LABEL_FONT", labels.font);
    labels.offset = read_setting_real(s, "LABEL_OFFSET");
    double inner = read_setting_real(s, "INNER_RADIUS");
    const bool autoscale = read_setting_boolean(s, "AUTOSCALE");
    double max_radius = read_setting_real(s, "MAX_RADIUS");
    const bool symbol_index = read_setting_boolean(s, "SYMBOL_INDEX");
    const double index_x_offset = read_setting_real(s, "INDEX_X_OFFSET");
    const double index_y_offset = read_setting_real(s, "INDEX_Y_OFFSET");
    if (refuse_without_slots(map_slots)) return {};
    status_message("Computing coordinate range ...");
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, true);
    const double unit = e.diagonal() / 100;
    inner *= unit;
    max_radius *= unit;
    labels.offset *= unit;
    const double step = 360.0 / plotted_slot_count(map_slots);
    std::string file;
    diagram_object plot(1, "BurstMap");
    double limit = autoscale ? max_radius : 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        status_message("Row = " + int_to_text_grouped(row));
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
            if (autoscale) spoke = c.range == 0 ? 0 : (v - c.min) / c.range * limit;
            else spoke = v * c.scaler;
            plot.write_sector(0, true, x, y, inner, inner + spoke, b, b + step, c.colour, true, default_line_type, false,
                              1, default_line_type, 3.0);
            if (labels.plot_labels && spoke != 0) {
                const xy_point anchor = symbol_map_at(x, y, b + step / 2, inner + spoke);
                plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b + step / 2, limit - spoke + labels.offset,
                                        false, symbol_map_white, grid.Cell(c.column, 0), labels.radial);
            }
            b += step;
        }
    }
    plot.write_map_border();
    if (symbol_index) {
        const plot_extents_payload& x = plot.extents;
        const double reference = std::hypot(x.x_max - x.x_min, x.y_max - x.y_min);
        const double cx = x.x_max + index_x_offset / 100 * reference;
        const double cy = x.y_max + index_y_offset / 100 * reference;
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            if (!c.plot) continue;
            plot.write_sector(0, true, cx, cy, inner, inner + limit, b, b + step, c.colour, true, default_line_type,
                              false, 1, default_line_type, 3.0);
            const xy_point anchor = symbol_map_at(cx, cy, b + step / 2, inner + limit);
            plot.write_bearing_tick(0, labels.font, anchor.x, anchor.y, b + step / 2, labels.offset, false,
                                    symbol_map_white, grid.Cell(c.column, 0), labels.radial);
            b += step;
        }
    }
    finish_symbol_map(plot, file);
    return file;
}

std::string run_spidermap(const datasheet_grid& grid)
{
    const std::string s = "SPIDERMAP";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    auto map_slots = read_symbol_map_slots(s, slot_extra::maximum);
    radial_labels labels;
    labels.plot_labels = read_setting_boolean(s, "PLOT_LABELS");
    labels.radial = read_setting_boolean(s, "RADIAL_LABELS");
    read_setting_font_2d(s, "LABEL_FONT", labels.font);
    labels.offset = read_setting_real(s, "LABEL_OFFSET");
    const bool autoscale = read_setting_boolean(s, "AUTOSCALE");
    double max_radius = read_setting_real(s, "MAX_RADIUS");
    const bool symbol_index = read_setting_boolean(s, "SYMBOL_INDEX");
    const double index_x_offset = read_setting_real(s, "INDEX_X_OFFSET");
    const double index_y_offset = read_setting_real(s, "INDEX_Y_OFFSET");
    const bool fill_polygons = read_setting_boolean(s, "FILL_POLYGONS");
    const int32_t polyfill_colour = read_setting_integer(s, "POLYFILL_COLOR");
    const bool plot_perimeter = read_setting_boolean(s, "PLOT_PERIMETER");
    TLineTypeRec perimeter_type, circle_type, axis_type;
    read_setting_line_type(s, "PERIMETER_LTYPE", perimeter_type);
    const bool perimeter_circle = read_setting_boolean(s, "PERIMETER_CIRCLE");
    read_setting_line_type(s, "CIRCLE_LTYPE", circle_type);
    const bool fill_circle = read_setting_boolean(s, "FILL_CIRCLE");
    const int32_t circle_fill_colour = read_setting_integer(s, "CIRCLE_FILL_COLOR");
    const bool plot_axes = read_setting_boolean(s, "PLOT_AXES");
    read_setting_line_type(s, "AXIS_LTYPE", axis_type);
    if (refuse_without_slots(map_slots)) return {};
    if (!autoscale)
        for (int i = 0; i < symbol_map_slots; ++i)
            if (map_slots[i].plot && map_slots[i].maximum_value == 0) {
                message_box(dialog_kind::error, "The maximum of column " + std::to_string(i + 1) +
                                                    " must not be 0: the values are divided by it.");
                status_done();
                return {};
            }
    status_message("Computing coordinate range ...");
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, true);
    const double unit = e.diagonal() / 100;
    max_radius *= unit;
    labels.offset *= unit;
    const double step = 360.0 / plotted_slot_count(map_slots);
    std::string file;
    diagram_object plot(1, "SpiderMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        status_message("Row = " + int_to_text_grouped(row));
        if (perimeter_circle) {
            circle_fields circle;
            circle.Radius = max_radius;
            circle.Filled = fill_circle;
            circle.Border = true;
            circle.BorderStyle = circle_type;
            plot.write_circle(0, {x, y}, circle, circle_fill_colour, true);
        }
        plot.points.Clear();
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            double r = 0;
            if (autoscale) r = c.range == 0 ? 0 : max_radius * (v - c.min) / c.range;
            else r = v / c.maximum_value * max_radius;
            plot.points.Add(symbol_map_at(x, y, b, r));
            b += step;
        }
        if (plot.points.Count() > 0) {
            polyfill_fields fill;
            fill.FillBackground = fill_polygons;
            fill.BackgroundColour = polyfill_colour;
            fill.Border = plot_perimeter;
            plot.write_polyfill(0, perimeter_type, fill, true);
        }
        if (plot_axes) {
            b = 0;
            for (const symbol_map_slot& c : map_slots) {
                if (!c.plot) continue;
                const xy_point end = symbol_map_at(x, y, b, max_radius);
                plot.write_line(0, axis_type, x, y, end.x, end.y, true);
                b += step;
            }
        }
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
    finish_symbol_map(plot, file);
    return file;
}

std::string run_piemap(const datasheet_grid& grid)
{
    const std::string s = "PIEMAP";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    auto map_slots = read_symbol_map_slots(s, slot_extra::colour_explode);
    double inner = read_setting_real(s, "INNER_RADIUS");
    double outer = read_setting_real(s, "OUTER_RADIUS");
    radial_labels labels;
    labels.plot_labels = read_setting_boolean(s, "PLOT_LABELS");
    labels.radial = read_setting_boolean(s, "RADIAL_LABELS");
    read_setting_font_2d(s, "LABEL_FONT", labels.font);
    labels.offset = read_setting_real(s, "LABEL_OFFSET");
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, false);
    const double unit = e.diagonal() / 100;
    inner *= unit;
    outer *= unit;
    labels.offset *= unit;
    std::string file;
    diagram_object plot(1, "PieMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        status_message("Row = " + int_to_text_grouped(row));
        double sum = 0;
        int count = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (c.plot && symbol_map_number(grid, c.column, row, v)) sum += v, ++count;
        }
        if (count == 0 || sum == 0) continue;
        double b = 0;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            const double span = v / sum * 360;
            const xy_point centre = c.explode ? symbol_map_at(x, y, b + span / 2, outer / 2) : xy_point{x, y};
            plot.write_sector(0, true, centre.x, centre.y, inner, outer, b, b + span, c.colour, true, default_line_type,
                              false, 1, default_line_type, 3.0);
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
    finish_symbol_map(plot, file);
    return file;
}

std::string run_barmap(const datasheet_grid& grid)
{
    // The section its options dialog edits.
    const std::string s = "BARCHART_MAP";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    auto map_slots = read_symbol_map_slots(s, slot_extra::colour_scaler);
    double width = read_setting_real(s, "WIDTH");
    const bool plot_labels = read_setting_boolean(s, "PLOT_LABELS");
    double label_size = read_setting_real(s, "LABEL_SIZE");
    if (refuse_without_slots(map_slots)) return {};
    const symbol_map_extent e = scan_symbol_map(grid, x_column, y_column, map_slots, false);
    const double unit = e.diagonal() / 100;
    width *= unit;
    label_size *= unit;
    const double bar_width = width / plotted_slot_count(map_slots);
    std::string file;
    diagram_object plot(1, "BarMap");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x = 0, y = 0;
        if (!symbol_map_number(grid, x_column, row, x) || !symbol_map_number(grid, y_column, row, y)) continue;
        status_message("Row = " + int_to_text_grouped(row));
        double left = x - width / 2;
        for (const symbol_map_slot& c : map_slots) {
            double v = 0;
            if (!c.plot || !symbol_map_number(grid, c.column, row, v)) continue;
            const double h = v * c.scaler;
            plot.points.Clear();
            plot.points.Add({left, y});
            plot.points.Add({left, y + h});
            plot.points.Add({left + bar_width, y + h});
            plot.points.Add({left + bar_width, y});
            polyfill_fields fill;
            fill.FillBackground = true;
            fill.BackgroundColour = c.colour;
            plot.write_polyfill(0, default_line_type, fill, true);
            if (plot_labels)
                plot.write_label(0, 0, left + bar_width / 2, y - label_size / 2, 180, label_size, 1, 0, false,
                                 symbol_map_white, grid.Cell(c.column, 0));
            left += bar_width;
        }
    }
    finish_symbol_map(plot, file);
    return file;
}

std::string run_arrow_map(const datasheet_grid& grid)
{
    const std::string s = "ARROW_MAP";
    const int x1_column = read_setting_integer(s, "X1_COLUMN");
    const int y1_column = read_setting_integer(s, "Y1_COLUMN");
    const int x2_column = read_setting_integer(s, "X2_COLUMN");
    const int y2_column = read_setting_integer(s, "Y2_COLUMN");
    const int style_column = read_setting_integer(s, "STYLE_COLUMN");
    double head_size = read_setting_real(s, "HEAD_SIZE");
    const bool override_colours = read_setting_boolean(s, "OVERRIDE_COLORS");
    TLineTypeRec line_style;
    read_setting_line_type(s, "LINE_STYLE", line_style);
    const bool omit_short = read_setting_boolean(s, "OMIT_SHORT_ARROWS");
    const double minimum_length = read_setting_real(s, "MINIMUM_LENGTH");
    const bool fill_heads = read_setting_boolean(s, "FILL_HEADS");
    status_message("Creating arrow map ...");
    begin_busy();
    struct arrow {
        double x1, y1, x2, y2;
        int row;
    };
    std::vector<arrow> arrows;
    symbol_map_extent e;
    for (int row = 1; row < grid.RowCount(); ++row) {
        arrow a{0, 0, 0, 0, row};
        if (!symbol_map_number(grid, x1_column, row, a.x1) || !symbol_map_number(grid, y1_column, row, a.y1) ||
            !symbol_map_number(grid, x2_column, row, a.x2) || !symbol_map_number(grid, y2_column, row, a.y2))
            continue;
        e.widen(a.x1, a.y1);
        e.widen(a.x2, a.y2);
        arrows.push_back(a);
    }
    head_size *= (arrows.empty() ? 0 : std::max(e.x_max - e.x_min, e.y_max - e.y_min)) / 100;
    std::string file;
    diagram_object plot(1, "ArrowMap");
    for (const arrow& a : arrows) {
        TLineTypeRec line = line_style;
        if (!override_colours) parse_line_type(grid.Cell(style_column, a.row), line);
        const double length = std::hypot(a.x2 - a.x1, a.y2 - a.y1);
        if (length <= 1e-7) continue;
        if (omit_short && length < minimum_length) continue;
        plot.write_arrow(line, a.x1, a.y1, a.x2, a.y2, head_size, fill_heads);
    }
    end_busy();
    finish_symbol_map(plot, file);
    return file;
}

std::string run_sd_map(const datasheet_grid& grid)
{
    const std::string s = "SD_MAP";
    const int strike_column = read_setting_integer(s, "STRIKE_COLUMN");
    const int dip_column = read_setting_integer(s, "DIP_COLUMN");
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int colour_column = read_setting_integer(s, "COLOR_COLUMN");
    double symbol_size = read_setting_real(s, "SYMBOL_SIZE");
    double label_size = read_setting_real(s, "LABEL_SIZE");
    const bool override_colours = read_setting_boolean(s, "OVERRIDE_COLORS");
    const int32_t symbol_colour = read_setting_integer(s, "SYMBOL_COLOR");
    const int line_thickness = read_setting_integer(s, "LINE_THICKNESS");
    begin_busy();
    status_message("Scanning strike, dip, x, and y columns ...");
    struct strike_dip {
        double strike, dip, x, y;
        int32_t colour;
    };
    std::vector<strike_dip> records;
    double x_min = 1e27, x_max = -1e27;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& strike_text = grid.Cell(strike_column, row);
        if (strike_text.empty()) continue;
        strike_dip r{0, 0, 0, 0, 0};
        if (!symbol_map_number(grid, dip_column, row, r.dip) || !symbol_map_number(grid, x_column, row, r.x) ||
            !symbol_map_number(grid, y_column, row, r.y))
            continue;
        parse_azimuth(strike_text, r.strike);
        if (!parse_integer_field(grid.Cell(colour_column, row), r.colour)) r.colour = 0;
        records.push_back(r);
        x_min = std::min(x_min, r.x);
        x_max = std::max(x_max, r.x);
    }
    status_message("Creating strike & dip symbol map ...");
    const double unit = records.empty() ? 0 : (x_max - x_min) / 100;
    symbol_size *= unit;
    label_size *= unit;
    std::string file;
    diagram_object plot(1, "SDmap");
    for (const strike_dip& r : records) {
        TLineTypeRec line;
        line.style = 0;
        line.width = line_thickness;
        line.colour = override_colours ? symbol_colour : r.colour;
        plot.write_strike_dip_symbol(0, line, r.x, r.y, r.strike, r.dip, symbol_size, true, label_size);
    }
    end_busy();
    finish_symbol_map(plot, file);
    return file;
}

void register_point_symbol_map_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::arrow_map, [](datasheet_grid& grid) { run_arrow_map(grid); });
    register_routine(E::bar_map, [](datasheet_grid& grid) { run_barmap(grid); });
    register_routine(E::burst_map, [](datasheet_grid& grid) { run_burstmap(grid); });
    register_routine(E::pie_map, [](datasheet_grid& grid) { run_piemap(grid); });
    register_routine(E::spider_map, [](datasheet_grid& grid) { run_spidermap(grid); });
    register_routine(E::strike_dip_map, [](datasheet_grid& grid) { run_sd_map(grid); });
}
