/*
 * Lets a test write a plot file, or have a conversion write one, and then look at its contents as
 * a plain list. write_plot opens a writer on a file, hands it to the caller's function and
 * finishes the file. record_reader replays a file while it is being constructed, and its draw_
 * overrides append one record per call to a list that the test searches by kind. The fixture puts
 * a separate settings store, user folder and program folder in place around a test. A file has to
 * be finished before a reader is constructed on it.
 */
#pragma once
// What the tests of the whole-plot conversions share: settings from the
// installed menu definitions, small plots written through the plot
// writer, and a reader that keeps every record of a plot as it stands
// (compound kinds are not broken into primitives).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "plotfile/diagram_writer.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace conversion_test {

using test_env::source_root;

// One record of a plot: its kind, layer, points and the values that the
// tests look at, by name.
struct record {
    // The label given by the reader's draw_ method, such as "polyline"; of() compares it exactly.
    std::string kind;
    int32_t layer = 0;
    // Which colour this is depends on the kind: the fill of a circle, the background of a
    // polyfill, the line colour of a line, polyline or symbol. It stays 0 where the reader stores
    // none, as for a grid.
    int32_t colour = 0;
    // Kinds that cover a box, such as a grid or raster, hold two points here: the minimum corner,
    // then the maximum corner.
    std::vector<xy_point> pts;
    std::map<std::string, double> v;
    std::string text;
};

// The overrides only note what they are given and draw nothing. Data that does not come as an
// argument, such as points, triangles or table_rows, is read from the base object during the call.
class record_reader : public g_primal_object {
public:
    explicit record_reader(const std::string& plot)
        : g_primal_object(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym")
    {
        file_name = plot;
        // The replay calls the overrides from inside this constructor. That works because the base
        // and the records list are already built and virtual calls reach this class; overrides in
        // a class derived from this one would not be reached.
        error = replay();
    }
    io_error error;
    std::vector<record> records;
    // Returns copies in the order of the plot, and an empty list if the kind does not occur.
    std::vector<record> of(const std::string& kind) const
    {
        std::vector<record> out;
        for (const record& r : records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

    void draw_layer(const std::string& name, bool, uint8_t, int32_t id) override
    {
        // The layer's own id takes the place of the layer number, and its name goes into text.
        add({"layer", id, 0, {}, {}, name});
    }
    void draw_circle(int32_t layer, const xy_point& c, const circle_fields& f, int32_t fill) override
    {
        add({"circle", layer, fill, {c}, {{"r", f.Radius}, {"filled", f.Filled ? 1.0 : 0.0},
                                          {"border_colour", double(f.BorderStyle.colour)},
                                          {"border_width", double(f.BorderStyle.width)}}, ""});
    }
    void draw_color_legend(const plot_color_legend_payload& l) override
    {
        add({"color_legend", l.layer, 0, {{l.x_min, l.y_min}, {l.x_max, l.y_max}}, {}, l.Title});
    }
    void draw_color_fill(int32_t layer, const colour_scale_fields&) override
    {
        record r{"color_fill", layer, 0, {}, {}, ""};
        // Three points are stored per triangle, one triangle after another, so triangle i starts
        // at pts[3 * i] and two triangles give six points. The z values are dropped.
        for (int64_t i = 0; i < triangles.Count(); ++i) {
            const TTriangleRec t = triangles.GetTriangle(i);
            for (const xyz_point& p : {t.p1, t.p2, t.p3}) r.pts.push_back({p.x, p.y});
        }
        add(r);
    }
    void draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max, const grid_fields& g) override
    {
        add({"grid", layer, 0, {{x_min, y_min}, {x_max, y_max}},
             {{"x_minor", g.XMinorSpacing}, {"x_major", g.XMajorSpacing}, {"y_minor", g.YMinorSpacing},
              {"y_major", g.YMajorSpacing}}, ""});
    }
    void draw_line(int32_t layer, const TLineTypeRec& t, double x1, double y1, double x2, double y2) override
    {
        add({"line", layer, t.colour, {{x1, y1}, {x2, y2}}, {{"width", double(t.width)}}, ""});
    }
    void draw_pattern_legend(const plot_pattern_legend_payload& l) override
    {
        add({"pattern_legend", l.layer, 0, {{l.x_min, l.y_min}, {l.x_max, l.y_max}},
             {{"entries", double(legend_entries.Count())}}, ""});
    }
    void draw_polyfill(int32_t layer, const TLineTypeRec& t, const polyfill_fields& f) override
    {
        // The vertices are not among the arguments; all_points() copies them from the base object,
        // as it does for polylines.
        add({"polyfill", layer, f.BackgroundColour, all_points(), {{"outline_colour", double(t.colour)}}, ""});
    }
    void draw_polyline(int32_t layer, const TLineTypeRec& t, const polyline_fields& f) override
    {
        add({"polyline", layer, t.colour, all_points(),
             {{"width", double(t.width)}, {"z", f.Z}, {"caption_size", f.CaptionFontSize},
              {"caption_spacing", f.CaptionSpacing}, {"appendage_size", f.AppendageSize},
              {"appendage_spacing", f.AppendageSpacing}}, ""});
    }
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override
    {
        // Here and in draw_triangle_fill the colour comes before the layer, the reverse of the
        // record's order. Both are int32_t, so a mix-up would compile.
        add({"quad", layer, colour, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, {}, ""});
    }
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields&) override
    {
        // Only the length of the image data is kept, not the data itself.
        add({"raster", layer, 0, {{x_min, y_min}, {x_max, y_max}}, {{"bytes", double(raster_stream.size())}}, ""});
    }
    void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields&) override
    {
        add({"rectangle", layer, 0, {{x_min, y_min}, {x_max, y_max}}, {}, ""});
    }
    void draw_scalebar(int32_t layer, const xy_point& a, const xy_point& b, const scalebar_fields& f) override
    {
        add({"scalebar", layer, 0, {a, b},
             {{"char_size", f.CharSize}, {"tick_size", f.TickSize}, {"title_size", f.TitleCharSize},
              {"value1", f.Value1}}, ""});
    }
    void draw_symbol(int32_t layer, const TLineTypeRec& t, double x, double y, int32_t number, double width,
                     double height, double rotation, bool) override
    {
        add({"symbol", layer, t.colour, {{x, y}},
             {{"number", double(number)}, {"width", width}, {"height", height}, {"angle", rotation}}, ""});
    }
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool, int32_t, const std::string& text) override
    {
        add({"text", layer, colour, {{x, y}},
             {{"height", height}, {"angle", angle}, {"h_align", double(h_align)}, {"v_align", double(v_align)}},
             text});
    }
    void draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                         const text_table_fields&) override
    {
        add({"text_table", layer, 0, {{x_min, y_min}, {x_max, y_max}}, {{"rows", double(table_rows.Count())}}, ""});
    }
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override
    {
        add({"triangle", layer, colour, {{x1, y1}, {x2, y2}, {x3, y3}}, {}, ""});
    }

private:
    std::vector<xy_point> all_points()
    {
        std::vector<xy_point> out;
        for (int64_t i = 0; i < points.Count(); ++i) out.push_back(points.Get(i));
        return out;
    }
    void add(const record& r) { records.push_back(r); }
};

// Settings from the source tree's menu definitions and libraries, in a
// fresh user folder; the program state is put back afterwards.
struct conversion_fixture : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved;
    std::string saved_program_folder;
    void SetUp() override
    {
        // The store in use is moved aside before the new one replaces it, and TearDown moves it
        // back.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        folder = test_env::fresh_user_folder();
        saved_program_folder = program_folder;
        program_folder = source_root();
        {
            // The inner scope keeps messages raised by the defaults out of a test's own
            // message_scope. If the assertion fails, SetUp returns here and gtest skips the test
            // body but still runs TearDown, so what it restores must be saved above.
            message_scope defaults;
            ASSERT_FALSE(create_default_settings());
        }
        // The three table paths are written after the defaults, so a default cannot replace them.
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    // Joins without a separator, so folder has to end in one.
    std::string path(const std::string& name) const { return folder + name; }
};

inline TLineTypeRec line_type(int style, int width, int32_t colour) { return plotfile_test::lt(style, width, colour); }

// Writes a plot through a fresh writer: the function adds the records.
template <typename F>
void write_plot(const std::string& file, F&& add)
{
    // The writer is local and is destroyed on return, so the caller reads the file back only after
    // this call. Records must be added before finish.
    diagram_object plot(1, file);
    add(plot);
    plot.finish(true, false, 1.0);
}

inline void add_polyline(diagram_object& plot, int32_t layer, const std::vector<xy_point>& pts,
                         const TLineTypeRec& type = line_type(0, 1, 0))
{
    // The vertices reach write_polyline through the writer's own points list. Without Clear,
    // whatever the list still holds from an earlier line would come first in this one.
    plot.points.Clear();
    for (const xy_point& p : pts) plot.points.Add(p);
    plot.write_polyline(layer, type, imported_polyline_fields(0.0), true);
}

} // namespace conversion_test
