#pragma once
// The DXF export of a plot: an ASCII drawing of the R12 kind (HEADER,
// TABLES, BLOCKS and ENTITIES; lines and polylines as POLYLINE, VERTEX
// and SEQEND). The writer replays the plot and turns every primitive
// into entities; the compound kinds reach it as primitives.
//
// The options are VSK2DXF's (dxf_export_options). The drawing is written
// to a temporary file beside the output and renamed over it when
// complete, so a failed export leaves an older drawing as it was.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "platform/safe_file_write.h"
#include "plotfile/plot_writer.h"
#include "plotwindow/plotwindow_options.h"

class run_context;

class TDXF_Obj : public g_primal_object {
public:
    // The options' files, settings and libraries; the steps go to the
    // context's status line.
    TDXF_Obj(const dxf_export_options& options, run_context& context);
    // The VSK2DXF options read now, on the program's context.
    TDXF_Obj();
    // Abandons a drawing that was begun and not ended: nothing reaches
    // the output name.
    ~TDXF_Obj() override;

    std::string input_file, output_file;

    // Opens the input plot, computes the sizes and writes everything up
    // to the ENTITIES section's header. A plot that cannot be read or a
    // drawing that cannot be created is the error.
    io_error BeginDrawing();
    // Writes the end of the file and puts the drawing in place.
    io_error EndDrawing();

    // The DXF colour index of a colour (red in the low byte).
    static int colour_index(int32_t colour);
    // The 23-character form of a real: sign or blank, d.dddddddddddddd,
    // E, sign, four exponent digits.
    static std::string real_text(double value);

    // Settings.
    bool rescale = false;
    double horizontal_scale = 1, vertical_scale = 1, x_origin = 0, y_origin = 0;
    double exaggeration = 1;
    bool export_elevations = false;
    double default_elevation = 0;
    int layer_mode = 0;
    std::string layer_name = "0", root_name = "Layer";
    bool export_comments = false, export_extents = true;
    enum kind { arcs, lines, patterns_kind, polylines, solids, symbols_kind, text, kind_count };
    bool export_kind[kind_count] = {true, true, true, true, true, true, true};
    std::string kind_layer[kind_count];

    void draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id) override;
    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override;
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override;
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill) override;
    void draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line) override;
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override;
    void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number, double width,
                     double height, double rotation, bool draw) override;
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override;
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override;

private:
    void group(int code, const std::string& value);
    void group(int code, int value);
    void real(int code, double value);
    void x_group(int code, double x) { real(code, x / h_scale_ + x_origin_); }
    void y_group(int code, double y) { real(code, y / v_scale_ + y_origin_); }
    void elevation(int code, double z);
    void comment(const std::string& text);
    bool exported(kind k) const { return layer_mode != 1 || export_kind[k]; }
    // The entity layer of a kind for a primitive on the plot layer id.
    std::string layer_of(kind k, int32_t layer_id) const;
    void polyline_header(const std::string& layer, const TLineTypeRec& type, bool closed, double z);
    void vertex(const std::string& layer, double x, double y, double z);
    // A two-vertex polyline whose header is on layer and whose vertices
    // are on the polyline layer, as every VERTEX of the drawing is.
    void segment(const std::string& layer, const std::string& vertex_layer, const TLineTypeRec& type, double x1,
                 double y1, double x2, double y2, double z);
    void hatch(const std::string& layer, const std::string& vertex_layer, const polyfill_fields& fill,
               const std::vector<xy_point>& polygon);
    void flush(bool force);

    double h_scale_ = 1, v_scale_ = 1, x_origin_ = 0, y_origin_ = 0;
    double h_factor_ = 1, v_factor_ = 1;
    double plot_width_ = 0, plot_height_ = 0, width_unit_ = 0, pattern_unit_ = 0;
    std::vector<std::pair<std::string, int32_t>> plot_layers_;
    std::map<int32_t, TSymbolRec> symbol_cache_;
    std::string buffer_;
    std::optional<file_replacement> replacement_;
    std::FILE* file_ = nullptr;
    bool write_failed_ = false;
    run_context* context_;
};

// The VSK2DXF command: exports the options' input to their output and,
// with process_output, opens the drawing. The failure is returned; no
// drawing reaches the output name then.
io_error export_plot_to_dxf(const dxf_export_options& options, run_context& context);
// The same with the VSK2DXF options read now, on the program's context,
// the failure shown (the plot window's File menu, the benchmarks).
void export_plot_to_dxf();
