#pragma once
// The plot record writer: one writer per record kind of the 2D plot file
// (plot_format.h), each filling its payload, computing the object's box,
// widening the plot extents and appending the record (and its blob) to
// the record stream. It also opens existing plots, finishes plots by
// rewriting their extents record, measures texts in diagram units, and
// owns the primitive sinks through which plots are replayed.
//
// Replay: replay() reads the plot named by file_name record by record
// and hands every visible record to its sink, the record's fields in
// payload order and its blob in the list or stream of its kind. The base
// class draws the compound kinds (map grids, polylines with captions and
// embellishments, symbols, scale bars, legends, text tables, colour
// fills) as calls of the primitive sinks (lines, point runs, polyfills,
// triangle and quadrilateral fills, rasters, rectangles, circles and
// texts), which do nothing here but for the line and text sinks that
// widen the drawn box. A descendant that overrides the primitive sinks
// therefore receives every plot as primitives.
//
// Writers take the layer id first (-1 = the current layer, 0 = "Default")
// and the visible flag last. Writers with lists take the list's contents
// from the writer's own list (points, triangles, legend entries, table
// rows) and empty it after writing; with an empty list nothing is written.
//
// Texts are measured with plot_measuring_font (text_metrics.h).
// Boxes: x min, y min, x max, y max in diagram units, y upwards; the text
// rectangle's left, top, right, bottom are x min, y max, x max, y min.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "plotfile/colour_fill.h"
#include "plotfile/library_records.h"
#include "plotfile/plot_format.h"
#include "plotfile/record_file.h"
#include "plotfile/stream_lists.h"

class QPainter;
class pattern_object;
class symbol_object;

// The drawn box: one program-wide box that the base line and text sinks
// widen while a compound object is drawn for its box.
// A new layer id: the millisecond clock, but always later than every id
// handed out before in this run (by the writer and the object lists
// alike), so that two layers made in the same millisecond still differ.
int32_t new_layer_id();

void reset_drawn_box();
void widen_drawn_box(double x, double y);
void get_drawn_box(plot_box_tail& box);

// The counter-clockwise angle from the x axis (whole degrees) of a text
// angle measured clockwise from straight up.
int text_escapement(int angle);

// A real angle taken to whole degrees (halves to even). One too large for
// an integer is first brought into -360..360; one that is not finite
// gives 0.
int whole_degrees(double angle);

class g_primal_object : public file_object {
public:
    // Opens both libraries; their constructors raise std::runtime_error for
    // a missing or damaged file. Sets abort_requested to false.
    g_primal_object(const std::string& pattern_file, const std::string& symbol_file);
    ~g_primal_object() override;

    // Starts a new plot: the signature, the extents record (empty range)
    // and the layer "Default"; the current layer becomes 0.
    virtual void begin_plot(const std::string& file_name);
    // Loads the whole file, passes the signature record and, unless
    // keep_extents is set, requires the extents record and reads it into
    // extents. When the extents record is missing or cut short the error
    // is the text of error 1033 naming the file, and the position is at
    // the end (the caller then reads nothing). The position is left after
    // the extents record, or after the signature record with keep_extents.
    // A file that cannot be read raises std::runtime_error.
    virtual io_error open_plot(const std::string& file_name);
    // Writes the extents block over the stored extents record and moves
    // to the end of the stream.
    void update_extents_record();
    // update_extents_record, then save.
    virtual void finish();

    // Replays the plot named by file_name (the file is not changed).
    // Nothing is replayed when abort_requested is set or when the file is
    // not a plot (open_plot's error is returned); a record that runs past
    // the end of the file ends the replay with an error naming the file
    // and the record's offset; a record of a type the format does not know
    // is named on the status line and passed over. The replay stops after
    // the record during which status_aborted() became true. A file that
    // cannot be read raises std::runtime_error.
    virtual io_error replay();

    // Sinks: a record's fields without the box tail, the kind's fields
    // struct where it has one.
    // The base class widens the drawn box in draw_line and draw_text,
    // draws the compound kinds from primitives and leaves the other
    // primitive sinks empty.
    virtual void draw_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id);
    virtual void draw_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour);
    // The legends get their record (layer, corners and fields).
    virtual void draw_color_legend(const plot_color_legend_payload& legend);
    virtual void draw_color_fill(int32_t layer, const colour_scale_fields& scale);
    virtual void draw_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max,
                           const grid_fields& grid);
    virtual void draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2);
    virtual void draw_pattern_legend(const plot_pattern_legend_payload& legend);
    virtual void draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last);
    virtual void draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill);
    virtual void draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line);
    virtual void draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                                double y3, double x4, double y4);
    virtual void draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                             const raster_fields& raster);
    virtual void draw_rectangle(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                const rectangle_fields& rect);
    virtual void draw_scalebar(int32_t layer, const xy_point& start, const xy_point& end,
                               const scalebar_fields& bar);
    virtual void draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                             double width, double height, double rotation, bool draw);
    virtual void draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                           int32_t v_align, int32_t colour, bool opaque, int32_t background, const std::string& text);
    virtual void draw_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                 const text_table_fields& table);
    virtual void draw_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                    double x3, double y3);

    // The triangle list filled by the table's value ranges, entry after
    // entry: each triangle's part within an entry's range as one to three
    // triangle fills in the entry's colour (draw_color_fill with the
    // table scheme). The list is left as it is.
    void fill_from_colour_table(int32_t layer, const colour_table& table);

    // Writers.

    // id -1 takes a new id from the millisecond clock, made unique within
    // the program run (later than every id handed out before). The written
    // id becomes the current layer and is returned.
    int32_t write_layer(const std::string& name, bool visible, uint8_t reserved, int32_t id);
    void write_circle(int32_t layer, const xy_point& centre, const circle_fields& circle, int32_t fill_colour,
                      bool visible);
    // The legends' layer is resolved and their box set from the corners.
    void write_color_legend(const plot_color_legend_payload& legend, bool visible);
    // The triangles are the triangle list.
    void write_color_fill(int32_t layer, const colour_scale_fields& scale, bool visible);
    void write_grid(int32_t layer, double x_min, double x_max, double y_min, double y_max, const grid_fields& grid,
                    bool visible);
    // A line whose ends are at most 1e-7 apart in x and in y is not written;
    // the status line and log say so, and the caller goes on.
    void write_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2,
                    bool visible);
    // The entries are the legend entry list.
    void write_pattern_legend(const plot_pattern_legend_payload& legend, bool visible);
    // The polygon is the point list.
    void write_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill, bool visible);
    // The line is the point list; fewer than 2 points write nothing and
    // stay in the list.
    void write_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line, bool visible);
    // The image file's bytes are the blob; a missing, unreadable or empty
    // file raises load_file_stream's error and nothing is written.
    // The image file is raster.FileName.
    void write_raster_file(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                           const raster_fields& raster, bool visible);
    // The image bytes are written whole as the blob; null writes nothing.
    void write_raster_stream(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                             const raster_fields& raster, const std::string* image, bool visible);
    // The corners are stored normalised (min and max of each pair).
    void write_rectangle(int32_t layer, double x1, double y1, double x2, double y2, const rectangle_fields& rect,
                         bool visible);
    void write_scalebar(int32_t layer, const xy_point& start, const xy_point& end, const scalebar_fields& bar,
                        bool visible);
    // Nothing for an index outside 0..325; a symbol whose drawn box is not
    // valid shows "Bad Symbol:" with its values and is not written.
    void write_symbol(int32_t layer, const xy_point& at, const symbol_fields& symbol, bool visible);
    // Nothing for an empty text; the text is cut to 255 bytes (whole
    // characters) and the outputs receive its rotated rectangle.
    void write_text(int32_t layer, const xy_point& at, const text_fields& text, double& left, double& top,
                    double& right, double& bottom, bool visible);
    // The rows are the table row list.
    void write_text_table(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                          const text_table_fields& table, bool visible);
    void write_triangle_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                             double y3);
    void write_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2, double x3,
                         double y3, double x4, double y4);

    // Text measurement.

    // The sum of the characters' A + B + C widths of the measuring font at
    // the em size in device units; 0 (with "ERROR: TextWidth - " and the
    // reason on the status line) when the font is not available.
    int64_t text_width(int em_pixels, const std::string& text) const;
    // Width and cap height in diagram units of the text at that height.
    void text_size(const std::string& text, double height, double& width, double& cap_height) const;
    // The rotated text rectangle in diagram units (angle in whole degrees).
    void text_box(int angle, double height, int32_t h_align, int32_t v_align, const std::string& text, double x,
                  double y, double& left, double& top, double& right, double& bottom) const;
    // Prepares a device text: sets the canvas font (the measuring font,
    // regular) and moves the anchor from its alignment point to the top of
    // the character cell. The caller rotates the canvas by
    // text_escapement(angle) when it draws.
    void place_device_text(QPainter& canvas, int angle, double horz_units, double vert_units, double height,
                           int32_t h_align, int32_t v_align, const std::string& text, double& x, double& y) const;
    // The font height in pixels that place_device_text sets for a text of
    // the height in device units, signed; 0 when it rounds to nothing.
    static int device_font_height(double horz_units, double vert_units, double height);
    // Corrects a symbol's size for the vertical exaggeration at the angle.
    void correct_symbol_size(double& height, double& width, int angle) const;

    // False, leaving the box alone, when any of its limits is beyond
    // +-1e20 or not a number; otherwise sets its centre, widens the plot
    // extents by it, sets the flag to 1 and returns true.
    bool set_box(plot_box_tail& box);

    // The lists that carry blobs, and the raster stream of a replay.
    TPatLegendList legend_entries;
    std::string raster_stream;
    TTextList texts;
    TTextTableList table_rows;
    TTriangleList triangles;
    TxyList points;

    bool keep_extents = false;
    plot_extents_payload extents;
    double vertical_exaggeration = 1.0;
    int32_t current_layer_id = 0;

    // One payload block per record kind: the writers fill them, a replay or
    // a reader decodes into them.
    plot_layer_payload layer_rec;
    plot_triangle_fill_payload triangle_fill_rec;
    plot_quad_fill_payload quad_fill_rec;
    plot_polyfill_payload polyfill_rec;
    plot_text_payload text_rec;
    plot_circle_payload circle_rec;
    plot_pattern_legend_payload pattern_legend_rec;
    plot_scalebar_payload scalebar_rec;
    plot_symbol_payload symbol_rec;
    plot_raster_payload raster_rec;
    plot_line_payload line_rec;
    plot_polyline_payload polyline_rec;
    plot_text_table_payload text_table_rec;
    plot_grid_payload grid_rec;
    plot_color_fill_payload color_fill_rec;
    plot_color_legend_payload color_legend_rec;
    plot_rectangle_payload rectangle_rec;

    pattern_object& patterns() { return *patterns_; }
    symbol_object& symbols() { return *symbols_; }

protected:
    // The line and text outputs of the base compound drawings: while a box
    // is being measured they widen the drawn box as the base sinks do, so
    // that a descendant's sinks never see the measuring; otherwise they
    // call the (virtual) sinks.
    void emit_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2);
    void emit_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text);

    // The record's payload into its block, its blob into its list, and
    // the kind's sink when the record is visible.
    void replay_record(const plot_record_view& record);

    // Parts of the compound drawings.
    double text_width_at(const std::string& text, double height) const;
    // The height, from start, multiplied by 0.95 until the text is
    // narrower than the limit (at most 300 times).
    double fit_text_height(const std::string& text, double start, double limit) const;
    void fill_continuous_bands(int32_t layer, double z_min, double interval, const colour_level_scale& scale,
                               int64_t contours);
    void embellish_polyline(int32_t layer, const TLineTypeRec& line_type, const std::vector<xy_point>& p,
                            int64_t first, int64_t last, int32_t kind, double size, double spacing,
                            int32_t symbol_number);
    // A rectangle as a polyfill of its corners (bottom left, top left, top
    // right, bottom right); the point list is kept as it was.
    void draw_cell(int32_t layer, double x_min, double y_min, double x_max, double y_max, bool fill,
                   int32_t fill_colour, bool outline, const TLineTypeRec& outline_type, bool pattern,
                   int16_t pattern_number, const TLineTypeRec& pattern_type, double pattern_density);
    void draw_cell_outline(int32_t layer, const TLineTypeRec& type, double x_min, double y_min, double x_max,
                           double y_max);
    // The white box with its border under a legend or a text table.
    void draw_legend_frame(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                           const TLineTypeRec& border_type);
    // A legend's title and the line under it; returns its text height.
    double draw_legend_title(int32_t layer, double x_min, double x_max, double y_max, bool border,
                             const TLineTypeRec& border_type, const std::string& title, double title_width,
                             double title_height);

private:
    int32_t resolve_layer(int32_t layer) const { return layer == -1 ? current_layer_id : layer; }
    template <typename P>
    void write_payload(uint16_t type, const P& payload)
    {
        if constexpr (described_record<P>) {
            const std::string bytes = encode_fields(payload);
            write_record(type, bytes.data(), static_cast<uint16_t>(bytes.size()));
        } else {
            write_record(type, &payload, static_cast<uint16_t>(sizeof payload));
        }
    }
    void widen_extents(double x, double y);
    // A record whose blob is the point list: the blob size, the box of the
    // points and the visible flag set, then the record and the points; the
    // list is emptied.
    template <typename P>
    void write_point_record(uint16_t type, P& r, bool visible);
    void write_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max, const raster_fields& raster,
                      const std::string& image, bool visible);

    // The library's symbols as this writer first read them: a plot draws
    // the same few symbols many times.
    const TSymbolRec& cached_symbol(int32_t number);

    std::unique_ptr<pattern_object> patterns_;
    std::unique_ptr<symbol_object> symbols_;
    std::vector<std::optional<TSymbolRec>> symbol_cache_;
    bool measuring_ = false;
};
