/*
 * Turns a replayed plot into comparable text and values. The base class's replay breaks the
 * records of a file into primitive calls; each override of the recording sink packs its call into
 * an event, formats it with the small text helpers and passes it to one private method that stores
 * it and can request an abort. Tests then read the events directly, or hand their lines to the
 * golden-file check. The line format is shared by all golden files, so changing a helper changes
 * every one of them.
 */
#pragma once
// What the replay tests share: a recording sink that turns every
// primitive call into one line of text (and keeps it as an event for
// the tests that look at values), golden files of those lines, and small
// helpers for writing plots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.h"
#include "plotfile/plot_writer.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/golden_files.h"

namespace replay_test {

// Prints a number the same way each time for the golden files: at most six decimals, without
// trailing zeros, so 2.50 gives "2.5" and 3 gives "3". Differences beyond the sixth decimal mostly
// vanish.
inline std::string num(double v)
{
    // Handled first, because the library's own text for NaN can differ between platforms, sign
    // included.
    if (std::isnan(v)) return "nan";
    // Half of the last decimal place: anything smaller would print as zeros, possibly with a minus
    // sign.
    if (std::fabs(v) < 5e-7) return "0";
    char buf[64];
    // Large values switch to six significant digits, so 1e20 gives "1e+20". With %.6f a value such
    // as 1e300 would need over 300 characters and be cut off by the buffer.
    if (std::fabs(v) >= 1e9) std::snprintf(buf, sizeof buf, "%.6g", v);
    else std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // Numbers with an exponent are left alone; stripping zeros from "1.5e+10" would turn it into
    // "1.5e+1".
    if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // Catches a negative value at the limit above that still rounds to zero in print.
    if (s == "-0") s = "0";
    return s;
}

// Red is the lowest byte of the stored colour, so 0x0000FF is written #FF0000, in the usual red,
// green, blue order.
inline std::string colour_text(int32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 255, (c >> 8) & 255, (c >> 16) & 255);
    return buf;
}

// Gives style/width/colour, such as "solid/1/#000000". A style past the five named ones is written
// with its number, so an odd record still gives a readable line.
inline std::string line_type_text(const TLineTypeRec& t)
{
    static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot"};
    const std::string style = t.style < 5 ? names[t.style] : "style" + std::to_string(t.style);
    return style + "/" + std::to_string(t.width) + "/" + colour_text(t.colour);
}

inline std::string point_text(const xy_point& p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

using plotfile_test::lt;

// One primitive call.
struct event {
    std::string kind;  // layer, line, run, polyfill, quad, triangle, text, circle, raster, rectangle
    int32_t layer = 0;
    // The line, fill or text colour, depending on the kind; it stays 0 for layers and rasters.
    int32_t colour = 0;
    // In plot units. Circles and texts have one point, rectangles two opposite corners, and layers
    // and rasters none.
    std::vector<xy_point> pts;
    // The layer's name, the text drawn or the raster's image bytes.
    std::string text;
    // Filled in for texts only, as are the alignments.
    double height = 0, angle = 0;
    int32_t h_align = 0, v_align = 0;
    std::string line;  // the whole call as text
};

// Overrides every primitive sink and nothing else, so that the base
// class breaks every compound record into primitives.
class recording_sink : public g_primal_object {
public:
    // Loads the same pattern and symbol files as the writers in the tests, so symbols are drawn
    // from the same definitions.
    recording_sink()
        : g_primal_object(plotfile_test::system_folder() + "ov_pat.pat",
                          plotfile_test::system_folder() + "ov_sym.sym")
    {
    }

    // In call order. Replaying again appends, so a test that reuses the sink clears the list
    // first.
    std::vector<event> events;

    // Lets tests work out expected positions with the very width the base class measures, as for
    // the column boundary of a text table.
    double text_width_at_public(const std::string& text, double height) const { return text_width_at(text, height); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const event& e : events) out.push_back(e.line);
        return out;
    }
    // Returns copies in call order, so the result stays valid when the events are cleared for the
    // next case.
    std::vector<event> of(const std::string& kind) const
    {
        std::vector<event> out;
        for (const event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    void draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id) override
    {
        event e;
        e.kind = "layer";
        e.layer = id;
        e.text = name;
        e.line = "layer " + std::to_string(id) + " \"" + name + "\" visible=" + std::to_string(visible) +
                 " reserved=" + std::to_string(reserved);
        add(e);
    }
    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override
    {
        const double x = centre.x, y = centre.y;
        event e;
        e.kind = "circle";
        e.layer = layer;
        e.colour = fill_colour;
        e.pts = {{x, y}};
        e.line = "circle L" + std::to_string(layer) + " " + point_text({x, y}) + " r=" + num(circle.Radius) +
                 " filled=" + std::to_string(circle.Filled) + " " + colour_text(fill_colour) +
                 " perimeter=" + std::to_string(circle.Border) + " " + line_type_text(circle.BorderStyle);
        add(e);
    }
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override
    {
        event e;
        e.kind = "line";
        e.layer = layer;
        e.colour = line_type.colour;
        e.pts = {{x1, y1}, {x2, y2}};
        e.line = "line L" + std::to_string(layer) + " " + line_type_text(line_type) + " " + point_text({x1, y1}) +
                 " " + point_text({x2, y2});
        add(e);
    }
    // Records a stretch of the current polyline. The call brings no layer, so the event's layer
    // stays 0 and the line shows none.
    void draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last) override
    {
        event e;
        e.kind = "run";
        e.colour = line_type.colour;
        e.line = "run " + line_type_text(line_type) + " [" + std::to_string(first) + ".." + std::to_string(last) + "]";
        // Both ends are included. The points are copied now because the base class's list is
        // changed and emptied as the replay goes on.
        for (int64_t i = first; i <= last; ++i) {
            e.pts.push_back(points.Get(i));
            e.line += " " + point_text(e.pts.back());
        }
        add(e);
    }
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& polygon_fill) override
    {
        const bool fill = polygon_fill.FillBackground, outline = polygon_fill.Border, pattern = polygon_fill.PatternFill;
        const int32_t fill_colour = polygon_fill.BackgroundColour;
        const int16_t pattern_number = polygon_fill.PatternNumber;
        const TLineTypeRec& pattern_type = polygon_fill.PatternLineType;
        const double pattern_density = polygon_fill.PatternSize;
        event e;
        e.kind = "polyfill";
        e.layer = layer;
        e.colour = fill_colour;
        // Tests search this text for pieces such as " fill=1 " and "pattern=1 #12", so the wording
        // and the blanks around it matter.
        e.line = "polyfill L" + std::to_string(layer) + " fill=" + std::to_string(fill) + " " +
                 colour_text(fill_colour) + " outline=" + std::to_string(outline) + " " +
                 line_type_text(outline_type) + " pattern=" + std::to_string(pattern) + " #" +
                 std::to_string(pattern_number) + " " + line_type_text(pattern_type) + " density=" +
                 num(pattern_density);
        // The outline is not passed as an argument; it is whatever the points list holds at the
        // time of the call.
        for (int64_t i = 0; i < points.Count(); ++i) {
            e.pts.push_back(points.Get(i));
            e.line += " " + point_text(e.pts.back());
        }
        add(e);
    }
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override
    {
        fill("quad", colour, layer, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
    }
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override
    {
        fill("triangle", colour, layer, {{x1, y1}, {x2, y2}, {x3, y3}});
    }
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override
    {
        const std::string& name = raster.FileName;
        const plot_clip_rect& clip = raster.ClippingRect;
        const bool clipped = raster.Clipped, border = raster.Border, stretch = raster.Stretch;
        const TLineTypeRec& border_type = raster.BorderLineType;
        event e;
        e.kind = "raster";
        e.layer = layer;
        // Keeps the bytes themselves, as the stream is emptied after the record. The line gives
        // only their number, which keeps binary data out of the golden files.
        e.text = raster_stream;
        e.line = "raster L" + std::to_string(layer) + " \"" + name + "\" " + point_text({x_min, y_min}) + " " +
                 point_text({x_max, y_max}) + " clipped=" + std::to_string(clipped) + " clip=" +
                 std::to_string(clip.left) + "," + std::to_string(clip.top) + "," + std::to_string(clip.right) + "," +
                 std::to_string(clip.bottom) + " border=" + std::to_string(border) + " " +
                 line_type_text(border_type) + " stretch=" + std::to_string(stretch) +
                 " bytes=" + std::to_string(raster_stream.size());
        add(e);
    }
    void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields& rect) override
    {
        const TLineTypeRec& line_type = rect.LineType;
        const bool fill = rect.FillBackground, pattern = rect.PatternFill;
        const int32_t fill_colour = rect.BackgroundColour, pattern_number = rect.PatternNumber;
        const TLineTypeRec& pattern_type = rect.PatternLineType;
        const double pattern_density = rect.PatternSize;
        event e;
        e.kind = "rectangle";
        e.layer = layer;
        e.colour = fill_colour;
        // The corners are kept in the order they arrive, without sorting.
        e.pts = {{x_min, y_min}, {x_max, y_max}};
        e.line = "rectangle L" + std::to_string(layer) + " " + line_type_text(line_type) + " " +
                 point_text({x_min, y_min}) + " " + point_text({x_max, y_max}) + " fill=" + std::to_string(fill) +
                 " " + colour_text(fill_colour) + " pattern=" + std::to_string(pattern) + " #" +
                 std::to_string(pattern_number) + " " + line_type_text(pattern_type) + " density=" +
                 num(pattern_density);
        add(e);
    }
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override
    {
        event e;
        e.kind = "text";
        e.layer = layer;
        e.colour = colour;
        e.pts = {{x, y}};
        e.text = text;
        e.height = height;
        e.angle = angle;
        e.h_align = h_align;
        e.v_align = v_align;
        e.line = "text L" + std::to_string(layer) + " \"" + text + "\" " + point_text({x, y}) + " h=" + num(height) +
                 " angle=" + num(angle) + " align=" + std::to_string(h_align) + "/" + std::to_string(v_align) + " " +
                 colour_text(colour) + " opaque=" + std::to_string(opaque) + " " + colour_text(background);
        add(e);
    }

    // Stops the replay after the given number of primitives.
    int abort_after = -1;

private:
    // Shared by quads and triangles, which differ only in name and number of corners.
    void fill(const char* kind, int32_t colour, int32_t layer, std::vector<xy_point> pts)
    {
        event e;
        e.kind = kind;
        e.layer = layer;
        e.colour = colour;
        // The argument is empty after the move, so the line below is built from the event's own
        // points.
        e.pts = std::move(pts);
        e.line = std::string(kind) + " L" + std::to_string(layer) + " " + colour_text(colour);
        for (const xy_point& p : e.pts) e.line += " " + point_text(p);
        add(e);
    }
    // Every event passes through here, which makes the size of the list the count of primitives so
    // far.
    void add(const event& e)
    {
        events.push_back(e);
        // Equality makes the request once, on the given primitive: with 2, the layer call and the
        // first stroke are stored and then the abort is set. The default of -1 turns it off, and
        // without a status monitor nothing is requested. Primitives of the record being replayed
        // still arrive afterwards.
        if (abort_after >= 0 && static_cast<int>(events.size()) == abort_after && current_status_monitor != nullptr)
            current_status_monitor->SetState(TStatusState::aborted);
    }
};

// The area of a filled event's polygon.
inline double area_of(const event& e)
{
    // Sums the cross products of successive corners. For (0, 0), (10, 0), (0, 10) that is 0 + 100
    // + 0, halved to 50.
    double sum = 0;
    for (size_t i = 0; i < e.pts.size(); ++i) {
        const xy_point& a = e.pts[i];
        // The remainder joins the last corner back to the first.
        const xy_point& b = e.pts[(i + 1) % e.pts.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    // Clockwise corners give a negative sum, so the sign is dropped; fewer than three points give
    // 0.
    return std::fabs(sum) / 2;
}

// Golden files under tests/data/plot_replay, one line of the replay a
// line, checked by the tests' golden-file checker (OV_UPDATE_GOLDEN=1
// rewrites them).
inline std::filesystem::path golden_folder()
{
    return std::filesystem::path(test_env::source_root()) / "tests" / "data" / "plot_replay";
}

// Ends each line, the last included, with a newline, so the golden file must end in one too. The
// name serves both as the file's name in the folder and, with its prefix, as the label passed to
// the checker.
inline void expect_golden(const std::vector<std::string>& lines, const std::string& name)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    golden::expect_text((golden_folder() / name).string(), text, "plot_replay/" + name);
}

using plotfile_test::status_capture;
using plotfile_test::status_lines;

} // namespace replay_test
