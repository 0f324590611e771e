// Moving and scaling a plot file into another (see plot_transform.h).
#include "plotwindow/plot_transform.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "commands/program_routines.h"
#include "core/settings_store.h"
#include "plotfile/diagram_writer.h"
#include "plotwindow/routine_ids.h"

namespace {

// Reads the source plot as primitives and writes each, mapped, into the
// target writer.
class plot_transformer : public g_primal_object {
public:
    // The target is held by reference and must outlive this object; transform_plot declares it
    // first for that reason.
    plot_transformer(const std::string& pattern_file, const std::string& symbol_file, g_object& target)
        : g_primal_object(pattern_file, symbol_file), out_(target)
    {
    }

    // A coordinate is moved to the source origin, scaled, then shifted. To map 10 to 30 onto 100
    // to 200, x0 is 10, fx is 5 and ox is 100, so 20 becomes 150. The defaults change nothing.
    double x0 = 0, fx = 1, ox = 0, y0 = 0, fy = 1, oy = 0;

    double X(double x) const { return (x - x0) * fx + ox; }
    double Y(double y) const { return (y - y0) * fy + oy; }

    void draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id) override
    {
        // Layers keep their ids, so the layer numbers passed on with the primitives still match.
        out_.write_layer(name, visible, reserved, id);
    }
    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override
    {
        circle_fields c = circle;
        // A circle has one radius, which follows the x factor: radius 4 with fx 2 and fy 3 becomes
        // 8. The absolute value keeps the radius positive when a negative factor mirrors the plot.
        c.Radius = circle.Radius * std::fabs(fx);
        out_.write_circle(layer, {X(centre.x), Y(centre.y)}, c, fill_colour, true);
    }
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override
    {
        // The base class gets the line in source coordinates; only the writer gets mapped ones.
        g_primal_object::draw_line(layer, line_type, x1, y1, x2, y2);
        out_.write_line(layer, line_type, X(x1), Y(y1), X(x2), Y(y2), true);
    }
    void draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last) override
    {
        // The writer takes the vertices from its own points list, which is separate from the
        // reader's. It is emptied before the run and again after it, so no vertex leaks into the
        // next primitive. Both first and last belong to the run.
        out_.points.Clear();
        for (int64_t i = first; i <= last; ++i) {
            const xy_point p = points.Get(i);
            out_.points.Add({X(p.x), Y(p.y)});
        }
        out_.write_polyline(-1, line_type, bare_polyline_fields(), true);
        out_.points.Clear();
    }
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill) override
    {
        out_.points.Clear();
        // Unlike a point run, a fill uses the reader's whole points list.
        for (int64_t i = 0; i < points.Count(); ++i) {
            const xy_point p = points.Get(i);
            out_.points.Add({X(p.x), Y(p.y)});
        }
        out_.write_polyfill(layer, outline_type, fill, true);
    }
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override
    {
        out_.write_quad_fill(colour, layer, X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3), X(x4), Y(y4));
    }
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override
    {
        out_.write_triangle_fill(colour, layer, X(x1), Y(y1), X(x2), Y(y2), X(x3), Y(y3));
    }
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override
    {
        // Only the corners are mapped; the image data is handed over from the reader's stream.
        out_.write_raster_stream(layer, X(x_min), Y(y_min), X(x_max), Y(y_max), raster, &raster_stream, true);
    }
    void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields& rect) override
    {
        out_.write_rectangle(layer, X(x_min), Y(y_min), X(x_max), Y(y_max), rect, true);
    }
    void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number, double width,
                     double height, double rotation, bool draw) override
    {
        if (!draw) return;
        symbol_fields s;
        s.Index = static_cast<uint16_t>(number);
        s.Line = line_type;
        // Width and height follow their own axes, without the sign, while the angle is kept as it
        // was.
        s.Width = width * std::fabs(fx);
        s.Height = height * std::fabs(fy);
        s.Angle = rotation;
        out_.write_symbol(layer, {X(x), Y(y)}, s, true);
    }
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override
    {
        g_primal_object::draw_text(layer, h_align, x, y, height, angle, v_align, colour, opaque, background, text);
        // Text height follows the y factor alone: height 2 with fy 3 becomes 6. The angle is not
        // changed.
        out_.write_label(layer, h_align, X(x), Y(y), angle, height * std::fabs(fy), v_align, colour, opaque,
                         background, text);
    }

private:
    g_object& out_;
};

} // namespace

namespace {

bool transform_plot(const std::string& source_file, const std::string& target_file, bool by_factors, double x_offset,
                    double x_factor, double y_offset, double y_factor, double target_x_min, double target_y_min,
                    double target_x_max, double target_y_max)
{
    if (!std::filesystem::is_regular_file(source_file)) return false;
    const std::string patterns = read_setting_string("TABLES", "PATTERN_TABLE");
    const std::string symbols = read_setting_string("TABLES", "SYMBOL_TABLE");
    plot_extents_payload e;
    {
        // The source is checked before the target is begun, so that a
        // refused source leaves no target behind.
        g_primal_object probe(patterns, symbols);
        if (probe.open_plot(source_file).failed()) return false;
        e = probe.extents;
    }
    // Written as negated comparisons so that NaN extents are refused along with reversed ones. A
    // plot of zero width or height passes.
    if (!(e.x_max >= e.x_min) || !(e.y_max >= e.y_min)) return false;
    diagram_object target(1, target_file);
    if (!target.has_plot()) return false;
    plot_transformer source(patterns, symbols, target);
    // The source minimum is the origin in both modes. With factors, the offset is therefore where
    // that minimum lands, not a shift added to the old position: minimum 10, factor 2 and offset 0
    // put 10 at 0 and 30 at 40.
    source.x0 = e.x_min;
    source.y0 = e.y_min;
    if (by_factors) {
        source.fx = x_factor;
        source.ox = x_offset;
        source.fy = y_factor;
        source.oy = y_offset;
    } else {
        const double w = e.x_max - e.x_min, h = e.y_max - e.y_min;
        // A source 50 wide sent to 100 to 200 gets the factor 2. A source without width, such as
        // one vertical line, keeps the factor 1, which avoids a division by zero and places it at
        // the target minimum.
        source.fx = w > 0 ? (target_x_max - target_x_min) / w : 1;
        source.fy = h > 0 ? (target_y_max - target_y_min) / h : 1;
        source.ox = target_x_min;
        source.oy = target_y_min;
    }
    source.file_name = source_file;
    // The target is finished only after a complete replay.
    if (source.replay().failed()) return false;
    target.finish(true, false, 1.0);
    return true;
}

} // namespace

bool transform_plot_file(const std::string& source_file, const std::string& target_file, bool by_factors,
                         double x_offset, double x_factor, double y_offset, double y_factor, double target_x_min,
                         double target_y_min, double target_x_max, double target_y_max)
{
    // Callers get a plain true or false, which lets run_plot_montage go on to its next row instead
    // of being ended by an exception.
    try {
        return transform_plot(source_file, target_file, by_factors, x_offset, x_factor, y_offset, y_factor,
                              target_x_min, target_y_min, target_x_max, target_y_max);
    } catch (const std::exception&) {
        // A file that cannot be read, or libraries that cannot be opened.
        return false;
    }
}
