#include "plotwindow/measurement.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_services.h"

namespace {

constexpr int32_t measure_white = 0xFFFFFF;

measurement_drawing measure_mark(int px, int py)
{
    measurement_drawing d;
    d.kind = measurement_drawing::what::mark;
    d.px = px;
    d.py = py;
    return d;
}

measurement_drawing measure_segment(double x1, double y1, double x2, double y2, const TLineTypeRec& type)
{
    measurement_drawing d;
    d.kind = measurement_drawing::what::segment;
    d.x1 = x1;
    d.y1 = y1;
    d.x2 = x2;
    d.y2 = y2;
    d.line_type = type;
    return d;
}

std::string measure_xy_text(int decimals, double x, double y) { return format_real(decimals, x) + " " + format_real(decimals, y); }

std::vector<std::string> measure_tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string token;
    while (in >> token) out.push_back(token);
    return out;
}

constexpr double measure_undefined = -1.7e308;

std::vector<double> measure_numbers(const std::string& line)
{
    std::vector<double> out;
    const std::vector<std::string> tokens = measure_tokens(line);
    for (const std::string& t : tokens)
        if (t.find(':') == std::string::npos) out.push_back(str_to_real_def(t, measure_undefined));
    return out;
}

bool measure_is_vertex_line(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const unsigned char c = static_cast<unsigned char>(line[first]);
    return !std::isalpha(c);
}

} // namespace

std::string measurement_title(int mode, int kind)
{
    switch (mode) {
    case 6: return "Bearing Calculator";
    case 7: return "Distance Calculator";
    case 8: return "Perimeter Calculator";
    case 9: return "Area Calculator";
    case 10:
        switch (kind) {
        case 1: return "Digitize Point";
        case 3: return "Digitize Line";
        case 4: return "Digitize Polyine";
        case 5: return "DigitizePolygon";
        default: return "";
        }
    default: return "";
    }
}

std::string measurement_instruction(int mode, int kind, bool first_point_pending)
{
    if (mode == 10 && kind == 1) return first_point_pending ? "" : "Click on point.";
    if (mode < 6 || mode > 10) return "";
    if (!first_point_pending) return "Click on STARTING point.";
    if (mode == 6 || mode == 7 || (mode == 10 && kind == 3)) return "Click on ENDING point.";
    if (mode == 8 || mode == 9) return "Click twice to close polygon.";
    return "Click twice to close polyline.";
}

void measurement_tool::reset()
{
    pending_ = false;
    have_previous_ = false;
    area_sum_ = perimeter_ = 0;
    polygon_pixels_.clear();
}

measurement_click_result measurement_tool::finish(int mode, int kind, double visible_width,
                                                  const measurement_settings& settings)
{
    if (!pending_ || mode < 6 || mode > 10) return {};
    return click(mode, kind, prev_x_, prev_y_, prev_px_, prev_py_, visible_width, settings);
}

measurement_click_result measurement_tool::click(int mode, int kind, double x, double y, int px, int py,
                                                 double visible_width, const measurement_settings& s)
{
    measurement_click_result out;
    const bool closing = pending_ && have_previous_ && std::abs(px - prev_px_) < 3 && std::abs(py - prev_py_) < 3;
    const double xp = prev_x_, yp = prev_y_;
    auto remember = [&] {
        prev_x_ = x;
        prev_y_ = y;
        prev_px_ = px;
        prev_py_ = py;
        have_previous_ = true;
    };

    if (mode == 6 || mode == 7 || (mode == 10 && kind == 3)) {
        if (!pending_) {
            first_x_ = x;
            first_y_ = y;
            out.drawings.push_back(measure_mark(px, py));
            pending_ = true;
        } else {
            if (mode == 6)
                out.lines.push_back("Bearing: " +
                                    format_real(s.bearing_decimals, azimuth_between_points(first_x_, first_y_, x, y)));
            else if (mode == 7)
                out.lines.push_back("Distance: " +
                                    format_real(s.distance_decimals, distance_2d(first_x_, first_y_, x, y)));
            else
                out.lines.push_back("Line: " + measure_xy_text(s.endpoint_decimals, first_x_, first_y_) + " " +
                                    measure_xy_text(s.endpoint_decimals, x, y));
            const TLineTypeRec& type = mode == 6 ? s.bearing_type : mode == 7 ? s.distance_type : s.endpoint_type;
            out.drawings.push_back(measure_segment(first_x_, first_y_, x, y, type));
            out.drawings.push_back(measure_mark(px, py));
            pending_ = false;
        }
        remember();
        return out;
    }

    if (mode == 8 || mode == 9) {
        const TLineTypeRec& type = mode == 8 ? s.perimeter_type : s.area_type;
        if (!pending_) {
            first_x_ = x;
            first_y_ = y;
            perimeter_ = 0;
            area_sum_ = 0;
            out.drawings.push_back(measure_mark(px, py));
            pending_ = true;
        } else if (!closing) {
            out.drawings.push_back(measure_segment(xp, yp, x, y, type));
            perimeter_ += distance_2d(xp, yp, x, y);
            area_sum_ += (xp + x) * (yp - y);
        } else {
            out.drawings.push_back(measure_segment(x, y, first_x_, first_y_, type));
            perimeter_ += distance_2d(x, y, first_x_, first_y_);
            area_sum_ += (x + first_x_) * (y - first_y_);
            if (mode == 8)
                out.lines.push_back("Perimeter: " + format_real(s.perimeter_decimals, perimeter_));
            else
                out.lines.push_back("Area: " + format_real(s.area_decimals, std::abs(area_sum_ / 2)));
            pending_ = false;
        }
        remember();
        return out;
    }

    if (mode != 10) return out;
    if (kind == 1) {
        out.lines.push_back("Point: " + measure_xy_text(s.point_decimals, x, y));
        const double half = s.point_size * visible_width / 200.0;
        const TLineTypeRec type = make_line_type(s.point_colour, 1, 0);
        out.drawings.push_back(measure_segment(x - half, y - half, x + half, y + half, type));
        out.drawings.push_back(measure_segment(x - half, y + half, x + half, y - half, type));
        remember();
        return out;
    }
    if (kind == 4) {
        if (!pending_) {
            out.drawings.push_back(measure_mark(px, py));
            out.lines.push_back("Polyline:");
            out.lines.push_back(measure_xy_text(s.polyline_decimals, x, y));
            pending_ = true;
        } else if (!closing) {
            out.drawings.push_back(measure_segment(xp, yp, x, y, s.polyline_type));
            out.lines.push_back(measure_xy_text(s.polyline_decimals, x, y));
        } else {
            out.drawings.push_back(measure_mark(px, py));
            out.lines.push_back("End-Polyline:");
            pending_ = false;
        }
        remember();
        return out;
    }
    if (kind == 5) {
        const bool filled = s.polygon_fill_colour != measure_white;
        if (!pending_) {
            first_x_ = x;
            first_y_ = y;
            polygon_pixels_.clear();
            if (filled) polygon_pixels_.emplace_back(px, py);
            out.drawings.push_back(measure_mark(px, py));
            out.lines.push_back("Polygon:");
            out.lines.push_back(measure_xy_text(s.polygon_decimals, x, y));
            pending_ = true;
        } else if (!closing) {
            out.drawings.push_back(measure_segment(xp, yp, x, y, s.polygon_type));
            if (filled) polygon_pixels_.emplace_back(px, py);
            out.lines.push_back(measure_xy_text(s.polygon_decimals, x, y));
        } else {
            if (!filled || polygon_pixels_.size() < 2) {
                out.drawings.push_back(measure_segment(x, y, first_x_, first_y_, s.polygon_type));
            } else {
                measurement_drawing d;
                d.kind = measurement_drawing::what::filled_polygon;
                d.pixels = polygon_pixels_;
                d.pixels.emplace_back(px, py);
                d.fill_colour = s.polygon_fill_colour;
                d.line_type = s.polygon_type;
                out.drawings.push_back(std::move(d));
            }
            polygon_pixels_.clear();
            out.lines.push_back("End-Polygon:");
            pending_ = false;
        }
        remember();
        return out;
    }
    return out;
}

std::string measurement_clipboard_text(const std::vector<std::string>& lines, bool numeric_only)
{
    std::string out;
    bool first_line = true;
    for (const std::string& line : lines) {
        std::string kept;
        for (const std::string& token : measure_tokens(line)) {
            const std::string t = number_text_without_grouping(token);
            if (numeric_only && t.find(':') != std::string::npos) continue;
            if (!kept.empty()) kept += numeric_only ? '\t' : ' ';
            kept += t;
        }
        if (kept.empty()) continue;
        if (!first_line) out += "\r\n";
        out += kept;
        first_line = false;
    }
    return out;
}

std::string measurement_file_text(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::string line : lines) {
        for (char& c : line)
            if (c == ' ') c = '\t';
        out += line + "\n";
    }
    return out;
}

data_plot_options data_plot_options_of(const measurement_settings& s, const plot_library_tables& tables)
{
    data_plot_options o;
    o.tables = tables;
    o.fill_colour = s.polygon_fill_colour;
    o.polygon_type = s.polygon_type;
    o.polyline_type = s.polyline_type;
    o.endpoint_type = s.endpoint_type;
    o.point_colour = s.point_colour;
    o.point_size = s.point_size;
    return o;
}

io_error data_to_plot(const std::vector<std::string>& lines, const std::string& plot_file,
                      const data_plot_options& options, run_context& context)
{
    context.status("Creating " + plot_file + " ...");
    try {
        g_object writer(options.tables.pattern_table, options.tables.symbol_table);
        writer.begin_plot(plot_file);
        // The vertices following a Polygon: or Polyline: line, up to its end
        // line (which is taken too) or the first line that is no vertex.
        xy_point first{};
        auto read_vertices = [&](size_t& i, const char* end_label) {
            writer.points.Clear();
            while (i + 1 < lines.size() && measure_is_vertex_line(lines[i + 1])) {
                ++i;
                const std::vector<double> v = measure_numbers(lines[i]);
                const xy_point p{v.size() > 0 ? v[0] : measure_undefined, v.size() > 1 ? v[1] : measure_undefined};
                if (writer.points.Count() == 0) first = p;
                writer.points.Add(p);
            }
            if (i + 1 < lines.size() && lines[i + 1].find(end_label) != std::string::npos) ++i;
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.find("Polygon:") != std::string::npos && line.find("End-Polygon:") == std::string::npos) {
                read_vertices(i, "End-Polygon:");
                if (writer.points.Count() > 0) {
                    writer.points.Add(first);
                    const bool filled = options.fill_colour != measure_white;
                    polyfill_fields fill;
                    fill.FillBackground = filled;
                    fill.BackgroundColour = options.fill_colour;
                    fill.Border = true;
                    fill.PatternFill = false;
                    writer.write_polyfill(0, options.polygon_type, fill, true);
                }
                writer.points.Clear();
            } else if (line.find("Polyline:") != std::string::npos &&
                       line.find("End-Polyline:") == std::string::npos) {
                read_vertices(i, "End-Polyline:");
                writer.write_polyline(0, options.polyline_type, bare_polyline_fields(), true);
                writer.points.Clear();
            } else if (line.find("Line:") != std::string::npos) {
                const std::vector<double> v = measure_numbers(line);
                if (v.size() >= 4) writer.write_line(0, options.endpoint_type, v[0], v[1], v[2], v[3], true);
            } else if (line.find("Point:") != std::string::npos) {
                const std::vector<double> v = measure_numbers(line);
                if (v.size() >= 2) {
                    const double s = options.point_size;
                    const TLineTypeRec type = make_line_type(options.point_colour, 1, 0);
                    writer.write_line(0, type, v[0] - s, v[1] - s, v[0] + s, v[1] + s, true);
                    writer.write_line(0, type, v[0] - s, v[1] + s, v[0] + s, v[1] - s, true);
                }
            }
        }
        writer.finish();
    } catch (const std::exception& e) {
        return io_error{io_error_code::cannot_write, e.what()};
    }
    return {};
}

io_error create_diagram_from_data(const std::vector<std::string>& lines, const data_plot_options& options,
                                  run_context& context)
{
    const std::string layer = make_temp_file_name("layer");
    io_error e = data_to_plot(lines, layer, options, context);
    if (!e.failed()) {
        if (const auto& show = plot_hooks().show_plot_window) show(layer, 0.7, 0.7, 1.0);
    }
    std::error_code ec;
    std::filesystem::remove(layer, ec);
    return e;
}

io_error append_data_to_plot(const std::vector<std::string>& lines, const data_plot_options& options,
                             const std::function<io_error(const std::string& file)>& save_current,
                             run_context& context)
{
    const std::string layer = make_temp_file_name("layer");
    io_error e = data_to_plot(lines, layer, options, context);
    std::string apnd;
    if (!e.failed()) {
        apnd = make_temp_file_name("apnd");
        e = save_current(apnd);
        if (!e.failed()) e = append_plot_file(apnd, layer);
        if (!e.failed()) {
            if (const auto& show = plot_hooks().show_plot_window) show(apnd, 0.7, 0.7, 1.0);
        }
    }
    std::error_code ec;
    std::filesystem::remove(layer, ec);
    if (!apnd.empty()) std::filesystem::remove(apnd, ec);
    return e;
}
