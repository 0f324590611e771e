#pragma once
// Clipping a plot to an axis-parallel rectangle (mode 1) or a triangle
// (mode 2): the source plot is replayed and every primitive that lies in
// the region is written, cut where its kind allows, into a new plot.
//
// Lines and scale bars are cut to the rectangle (in triangle mode to the
// triangle's bounding box); polygons are cut to the rectangle, and in
// triangle mode kept whole when a vertex lies in the triangle. Polylines
// become one record per run inside the region. Circles, symbols and
// texts are kept by their anchor; legends, tables, grids, rectangles and
// rasters by their box.
#include <memory>
#include <string>
#include <vector>

#include "plotfile/diagram_writer.h"

class TClipVsk : public g_primal_object {
public:
    // The libraries of TABLES PATTERN_TABLE and SYMBOL_TABLE, the source
    // as the file to replay, and a new plot (mode 1) on the destination
    // name.
    TClipVsk(const std::string& source_file, const std::string& destination_name);
    ~TClipVsk() override;

    diagram_object& destination() { return *destination_; }

    // The source's extents; false when it is no plot.
    bool read_source_extents(double& x_min, double& y_min, double& x_max, double& y_max);
    // False, leaving the box alone, unless every minimum is below its
    // maximum and below the source plot's corresponding maximum.
    bool set_clip_box(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max);
    // Triangle mode with the triangle's bounding box as the rectangle.
    void set_clip_triangle(double x1, double y1, double x2, double y2, double x3, double y3);

    // The clipping rules, open to tests.
    bool inside(double x, double y) const;
    bool box_touches(double x_min, double y_min, double x_max, double y_max) const;
    bool box_encloses_region(double x_min, double y_min, double x_max, double y_max) const;
    // Cohen-Sutherland against the clip rectangle; the ends are moved in
    // place. False when nothing of the segment is in the rectangle.
    bool clip_segment(double& x1, double& y1, double& x2, double& y2) const;
    // The polygon cut to the region (rectangle mode) or kept whole when a
    // vertex is in the triangle (triangle mode).
    std::vector<xy_point> clip_polygon(const std::vector<xy_point>& polygon) const;

    int32_t mode = 1;
    double clip_x_min = 0, clip_x_max = 0, clip_y_min = 0, clip_y_max = 0;
    double clip_z_min = -1e27, clip_z_max = 1e27;
    double tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0, tx3 = 0, ty3 = 0;

    void draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id) override;
    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override;
    void draw_color_legend(const plot_color_legend_payload& legend) override;
    void draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                   const grid_fields& grid) override;
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override;
    void draw_pattern_legend(const plot_pattern_legend_payload& legend) override;
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill) override;
    void draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line) override;
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override;
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override;
    void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields& rect) override;
    void draw_scalebar(int32_t layer, const xy_point& start, const xy_point& end, const scalebar_fields& bar) override;
    void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number, double width,
                     double height, double rotation, bool draw) override;
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override;
    void draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                         const text_table_fields& table) override;
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override;

private:
    void write_fan(int32_t colour, int32_t layer, const std::vector<xy_point>& polygon);
    void flush_piece(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line);
    std::unique_ptr<diagram_object> destination_;
};

// The CLIP command and the plot window: the clipped copy (a temporary
// file named from "Clipped", or GENERAL 2D_OUTPUT in batch mode) is
// finished and shown. An unusable rectangle writes nothing and says so.
// The clipped plot's file name is returned (empty when none was made).
// destination_name names the new plot ("Clipped" by default).
std::string clip_plot_to_rectangle(const std::string& plot_file, double x_min, double y_min, double x_max,
                                   double y_max, const std::string& destination_name = "Clipped");
// For other subsystems: the clipped copy is finished without showing it.
std::string clip_plot_to_triangle(const std::string& plot_file, double x1, double y1, double x2, double y2,
                                  double x3, double y3);
