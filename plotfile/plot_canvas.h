#pragma once
// The canvas renderer of the 2D plot: a plot record writer whose
// primitive sinks paint on a QPainter. The compound sinks (polylines,
// grids, legends, tables, colour fills, symbols, scale bars) are the
// writer's own and reach the canvas through these primitives.
//
// Diagram coordinates become device pixels through the plot's lower-left
// corner, a scale in diagram units per inch on each axis, an offset in
// inches and the device's pixels per inch; device rows count down from
// the top, so y is turned over against the bottom of the clip rectangle.
//
// Used two ways: replay() draws a whole plot file (file_name) onto the
// canvas; or the plot objects call the sinks one by one with their own
// record values. Every drawing goes through the plain QPainter calls
// (lines, polylines, polygons, ellipses, points, texts and images), so
// any paint device can receive it.
//
// The editable plot objects draw through it (plot_object_base.h), and
// their rubber bands go to its overlay.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QPen>

#include "plotfile/plot_writer.h"
#include "plotfile/polygon_triangulation.h"

class QPainter;
class QPoint;

// A device rectangle, four 32-bit integers; right and bottom lie just
// outside it.
struct device_rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const device_rect&, const device_rect&) = default;
};

// The rubber bands of a move or resize under way. The plot window paints
// them over its picture after every change; drawing one figure again
// replaces nothing, so an object clears what it showed before it adds
// the figures of the new position.
struct rubber_figure {
    enum kind_t { rectangle, line, ellipse } kind = rectangle;
    device_rect rect;  // rectangle, ellipse; a line runs from (left, top) to (right, bottom)
    friend bool operator==(const rubber_figure&, const rubber_figure&) = default;
};

class rubber_overlay {
public:
    void clear() { figures_.clear(); }
    void add_rect(const device_rect& r) { figures_.push_back({rubber_figure::rectangle, r}); }
    void add_ellipse(const device_rect& r) { figures_.push_back({rubber_figure::ellipse, r}); }
    void add_line(const device_point& a, const device_point& b)
    {
        figures_.push_back({rubber_figure::line, {a.x, a.y, b.x, b.y}});
    }
    const std::vector<rubber_figure>& figures() const { return figures_; }
    // Navy pen of width 2, no fill.
    void paint(QPainter& painter) const;

private:
    std::vector<rubber_figure> figures_;
};

// The triangles of the fills too large for one polygon call, shared by
// the renderers of one banded replay: every band of such a fill needs the
// same triangles, and the first band to reach it cuts them while the
// others wait for them instead of cutting them again. Rings are told
// apart by their points, not by a hash alone. Beyond a total of
// max_points kept corners a ring is cut by the band that needs it.
class shared_fill_triangles {
public:
    explicit shared_fill_triangles(size_t max_points = size_t(1) << 23) : max_points_(max_points) {}
    // The triangles of the ring as TiPolyToTri cuts them.
    void triangulate(const std::vector<device_point>& ring, TiTriList& triangles);

private:
    struct entry {
        std::vector<device_point> ring;
        std::shared_future<TiTriList> triangles;
    };
    std::mutex lock_;
    std::unordered_multimap<uint64_t, std::shared_ptr<const entry>> entries_;
    size_t kept_points_ = 0;
    size_t max_points_;
};

// A Windows colour value (red in the lowest byte) as a Qt colour.
QColor windows_colour(int32_t colour);
// The pen of a line type: its style, its width in pixels, its colour.
QPen line_type_pen(const TLineTypeRec& line_type);

class vsk2can_object : public g_primal_object {
public:
    vsk2can_object(const std::string& pattern_file, const std::string& symbol_file);

    // The canvas must outlive the drawing; null draws nothing.
    void set_canvas(QPainter* canvas) { canvas_ = canvas; }
    QPainter* canvas() const { return canvas_; }

    // The plot's lower-left corner: set by the caller, or by a replay
    // from the file's extents record unless keep_extents is set.
    double plot_min_x = 0;
    double plot_min_y = 0;
    double horizontal_scale = 1;  // diagram units per inch
    double vertical_scale = 1;
    double horizontal_offset = 0;  // inches added before the conversion to pixels
    double vertical_offset = 0;
    double pixels_per_inch = 96;  // along x, and along y unless vertical_pixels_per_inch is set
    // The bottom reference of y while clip_rect is still to be taken from
    // the canvas (direct drawing without a clip rectangle).
    int device_height = 0;

    // Device pixels per inch along y; 0 takes pixels_per_inch.
    double vertical_pixels_per_inch = 0;
    // Solid polygon fills are skipped (hatching and outlines are drawn).
    bool outline_only = false;
    // The device rectangle of culling and the bottom reference of y. A
    // negative top means "from the canvas": the next replay takes the
    // canvas's clip box (and direct drawing culls against it meanwhile).
    device_rect clip_rect{0, -99, 0, 0};
    // The device rows [band_top, band_bottom) a banded replay paints on
    // this canvas (its painter is clipped to them): a polygon fill wholly
    // above or below them, its outline and hatching lines included, is
    // passed over before its points are converted. No band while
    // band_bottom <= band_top.
    int32_t band_top = 0;
    int32_t band_bottom = 0;
    // Set when a drawing reached across the band's edges whose pixels a
    // clip there could change: an opaque text's background at an angle
    // (the painter lays a turned rectangle out from where the clip cuts
    // it). The band's pixels then need a replay onto the whole picture.
    bool band_needs_whole_replay = false;
    // Where the bands of one replay share the triangles of their large
    // fills; null cuts them here.
    std::shared_ptr<shared_fill_triangles> shared_triangles;
    // Text heights are converted with the horizontal scale.
    bool text_height_by_x_scale = false;
    // The screen's logical pixels per inch (at creation), against which
    // line widths in points become device widths.
    int32_t logical_pixels_per_inch;

    // World to device: ((x - plot_min_x) / scale + offset) * pixels per
    // inch; a value beyond +-2147483647 (or not a number, as from a zero
    // scale) is held at +-1073741823.5; then rounded, halves to even.
    // x is that + 1, y is the bottom of the clip rectangle - that - 1.
    virtual int32_t x_to_device(double x) const;
    virtual int32_t y_to_device(double y) const;
    // A line width in points as device pixels: MulDiv(width, y pixels per
    // inch, logical_pixels_per_inch), at least 1.
    int32_t device_pen_width(int32_t width) const;
    double y_pixels_per_inch() const { return vertical_pixels_per_inch > 0 ? vertical_pixels_per_inch : pixels_per_inch; }

    // Pen black, solid, width 1; brush black and clear; a clip rectangle
    // with a negative top becomes the canvas's clip box.
    void reset_canvas_state();
    // The canvas state reset, the plot file_name replayed, the state reset
    // again.
    io_error replay() override;
    // The base's open; without keep_extents the file's lower-left corner
    // becomes plot_min_x and plot_min_y.
    io_error open_plot(const std::string& file_name) override;

    // Solid fills of more points are drawn triangle by triangle.
    static constexpr int64_t largest_polygon_call = 16384;
    // The triangles a solid fill of these device points is drawn with when
    // it has more points than one polygon call takes (through
    // shared_triangles when set); false, with no triangles, for a fill
    // drawn in one call.
    bool large_fill_triangles(const std::vector<device_point>& device, TiTriList& triangles);

    rubber_overlay overlay;

    void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour) override;
    void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2) override;
    void draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last) override;
    void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill) override;
    void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                        double y3, double x4, double y4) override;
    void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                     const raster_fields& raster) override;
    void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields& rect) override;
    void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override;
    void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                            double y3) override;

private:
    // The clip rectangle, or while it is to be taken from the canvas the
    // canvas's clip box.
    device_rect culling_rect() const;
    int32_t bottom_reference() const;
    void set_line_pen(const TLineTypeRec& line_type);
    // A polygon of the corners in the colour, no outline; then pen solid
    // and brush clear.
    void fill_corners(int32_t colour, const QPoint* corners, int count);
    void fill_polygon(int32_t layer, const TLineTypeRec& outline_type, bool solid, int32_t fill_colour, bool border,
                      bool hatched, int32_t pattern_number, const TLineTypeRec& pattern_type, double density);
    void hatch_polygon(int32_t pattern_number, const TLineTypeRec& pattern_type, double density);

    QPainter* canvas_ = nullptr;
    // The text alignment last set (0 left, 1 centre, 2 right): a text of
    // another alignment keeps it, as a canvas keeps its alignment.
    int32_t text_alignment_ = 0;
    TiTriList triangles_;
    std::vector<device_point> device_points_;
    std::vector<device_point> ring_points_;
};
