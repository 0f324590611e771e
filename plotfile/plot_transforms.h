#pragma once
// Whole-plot coordinate transforms: a plot file is replayed record by
// record and every record is written again, with its points and sizes
// transformed, into a new plot file. TGConvert copies (its transforms
// leave values alone); TGTransForm rescales and shifts, TGUTM2LL turns
// UTM into longitude and latitude, TGLL2UTM the reverse.
//
// Layer records are not copied: the destination holds only its "Default"
// layer, while every primitive keeps the layer id it had.
#include <memory>
#include <string>

#include "plotfile/diagram_writer.h"

class TGConvert : public diagram_object {
public:
    // Opens the source (mode 0) on itself and a new plot (mode 1) on the
    // destination name as destination.
    TGConvert(const std::string& source_file, const std::string& destination_file);
    ~TGConvert() override;

    virtual void transform_point(double& x, double& y);
    virtual void transform_y_distance(double& value);
    virtual void transform_x_distance(double& value);

    // The writer of the new plot; the caller finishes it.
    diagram_object& destination() { return *destination_; }

    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override;
    void draw_color_legend(const plot_color_legend_payload& legend) override;
    void draw_color_fill(int32_t layer, const colour_scale_fields& scale) override;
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
    std::unique_ptr<diagram_object> destination_;
};

// x' = (x - source x minimum) / x factor + x origin, and so for y;
// distances are divided by the factor of their axis.
class TGTransForm : public TGConvert {
public:
    using TGConvert::TGConvert;
    void transform_point(double& x, double& y) override;
    void transform_y_distance(double& value) override;
    void transform_x_distance(double& value) override;

    double x_origin = 0, y_origin = 0, x_factor = 1, y_factor = 1;
};

// Metres of UTM to degrees of longitude (x) and latitude (y), with the
// GENERAL settings NORTHERN_HEMISPHERE, UTM_DATUM and UTM_ZONE read at
// creation; distances become degrees (/ 111086).
class TGUTM2LL : public TGConvert {
public:
    TGUTM2LL(const std::string& source_file, const std::string& destination_file);
    void transform_point(double& x, double& y) override;
    void transform_y_distance(double& value) override;
    void transform_x_distance(double& value) override;

    bool northern_hemisphere = true;
    int32_t ellipsoid_code = 23;
    int32_t zone = 13;
};

// Degrees to UTM easting and northing, in metres or US survey feet
// (GENERAL UTM_DATUM, UTM_AUTOZONE, UTM_ZONE, UTM_METRIC). With the
// automatic zone the first point replayed fixes the zone for the whole
// plot, so that a plot across a zone boundary stays in one zone.
class TGLL2UTM : public TGConvert {
public:
    TGLL2UTM(const std::string& source_file, const std::string& destination_file);
    void transform_point(double& x, double& y) override;
    void transform_y_distance(double& value) override;
    void transform_x_distance(double& value) override;

    int32_t ellipsoid_code = 23;
    bool automatic_zone = true;
    int32_t zone = -99;  // -99 until the first point chooses it
    bool metric = true;
};

// Degrees per metre used for distances by both map transforms.
inline constexpr double metres_per_degree = 111086.0;

// Rescales the source into the destination. Scale based: the origins as
// given and the factors 1 / scaler; otherwise the source's extents map
// onto the rectangle x min..x max, y min..y max. False (with the reason
// shown) when the source is no plot or the factors are unusable.
bool transform_plot_file(const std::string& source_file, const std::string& destination_file, bool scale_based,
                         double x_origin, double x_scaler, double y_origin, double y_scaler, double x_min,
                         double y_min, double x_max, double y_max);

// The plot window's UTM to degrees and degrees to UTM items: converts
// the file into a new plot named from the word ("Degrees", "UTM") and
// shows it. The name of the new plot is returned (empty on failure).
std::string convert_plot_utm_to_degrees(const std::string& source_file, const std::string& word, bool show);
std::string convert_plot_degrees_to_utm(const std::string& source_file, const std::string& word, bool show);
