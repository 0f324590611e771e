#pragma once
// The compound plot writer: the plot record writer with the drawings that
// many diagram programs share, each written as ordinary records through
// the primitive writers: legend boxes beside the plot, the three project
// legends (lithology, stratigraphy, well construction), the map border
// with its four annotated axes, the profile border with its elevation and
// distance axes, arcs, arrows, spokes with bearing labels, sectors,
// strike-and-dip symbols, triangle edges, filled point lists, framed
// messages, and the appending of one plot file to another.
//
// Angles are azimuths: degrees clockwise from north. A point at azimuth A
// and distance D from (x0, y0) is (x0 + D sin A, y0 + D cos A). Text
// angles and alignments are those of the text record: 90 is ordinary
// horizontal text; horizontal alignment 0 left, 1 centre, 2 right;
// vertical alignment 0 top, 1 middle, 2 base line.
//
// The options come from the settings store: the legends from the sections
// 2D_LEGEND_LITHOLOGY, 2D_LEGEND_STRATIGRAPHY and 2D_LEGEND_CONSTRUCTION,
// the map border from MAP_BORDER and BORDER, the profile border from
// PROFILE_BORDER and PROFILE_OPTIONS/VERTICAL_EXAGGERATION.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "plotfile/plot_writer.h"

class db_connection;
class list_stream;

// What the plot writers and the xy readers need of the project, which
// lives in a layer above them; that layer fills these in at start-up as
// plot_hooks().project (plotfile/plot_services.h).
struct plot_project_services {
    // The project's reference length for sizing diagram elements. Without
    // it the length is worked out from the project dimensions and the
    // GENERAL settings DIAGRAM_UNIT_SCHEME and CUSTOM_DIAGRAM_SIZE.
    std::function<double()> diagram_size;
};

// The project's reference length (see plot_project_services).
double plot_diagram_size();

// A rectangle: x min, y min, x max, y max.
struct plot_rect {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
};

// The three project legends.
enum class project_legend { lithology, stratigraphy, construction };

// Where the label of a strike-and-dip symbol goes for the label bearing L
// (whole degrees): turn K is added to L and the label lies F symbol sizes
// from the symbol's centre. False for a bearing outside 0..360 (the label
// then goes on the centre).
bool strike_dip_label_offset(int bearing, double& turn, double& factor);

// The polyline fields of a plain line: no caption, no smoothing, no
// appendages (arcs and converted paths).
polyline_fields bare_polyline_fields();

class g_object : public g_primal_object {
public:
    using g_primal_object::g_primal_object;

    // A box beside the plot in per cent of the extents' width W and
    // height H: it starts W * x offset / 100 right of the extents, is
    // W * width / 100 wide, H * height / 100 high, centred vertically on
    // the extents and raised by H * y offset / 100.
    plot_rect extent_box_percent(double width_percent, double height_percent, double x_offset_percent,
                                 double y_offset_percent) const;

    // A polyline through the points at the radius from start to end
    // azimuth, one every step degrees, and then at the end azimuth itself.
    // A step that is not positive gives the start and the end point only.
    void write_arc(int32_t layer, const TLineTypeRec& line_type, double x, double y, double radius,
                   double start_azimuth, double end_azimuth, double step);
    // A line from the tail to the base of the head and the head as a
    // triangle bordered with the line type (filled in its colour when
    // filled), on layer 0. Nothing when tail and tip coincide.
    void write_arrow(const TLineTypeRec& line_type, double tail_x, double tail_y, double tip_x, double tip_y,
                     double head_size, bool filled);
    // A line along the azimuth from radius 1 to radius 2, on layer 0.
    void write_radial_line(const TLineTypeRec& line_type, double x, double y, double azimuth, double radius1,
                           double radius2);
    // A spoke from the centre to the radius in the font's colour (layer 0)
    // and the label at its end (the given layer), placed by the azimuth.
    void write_bearing_tick(int32_t layer, const TFont2DRec& font, double x, double y, double azimuth, double radius,
                            bool label_opaque, int32_t label_background, const std::string& label,
                            bool rotate_labels);
    // A polyfill of the current point list in the colour, without border
    // or pattern.
    void write_point_list_fill(int32_t layer, int32_t colour);
    // The text at (0, 0), height 10, angle 45, in a frame; layer 0.
    void write_message(const std::string& text);
    // Appends every record of the other plot file after its extents
    // record and widens the X and Y extents by the other file's. Gives
    // back the failure when the other file's records do not fit in memory
    // (nothing is appended then; the caller shows it).
    io_error append_plot_file(const std::string& other_file);

    // A pattern legend of the project's types in the box (layer 0), with
    // the options of the legend's section; nothing when the project has
    // no types shown in legends.
    void write_lithology_legend(const plot_rect& box);
    void write_stratigraphy_legend(const plot_rect& box);
    void write_construction_legend(const plot_rect& box);
    void write_legend(project_legend which, const plot_rect& box);
    // The legend in its own box beside the plot when its section's ACTIVE
    // is set.
    void write_lithology_legend_block();
    void write_stratigraphy_legend_block();
    void write_construction_legend_block();
    // The active legends side by side; the exaggeration is kept in the
    // writer and divides the legend title heights.
    void write_project_legends(double exaggeration);

    // The map border: grid, the axes named by the BORDER options and a
    // frame around everything; layer 0. Nothing unless MAP_BORDER/
    // PLOT_BORDER is set; error 1052 for a box without width.
    void write_map_border();
    // The elevation axes at both sides of the plot and, with
    // HORIZONTAL_AXIS, the distance axis below it (the X axis and, in
    // profile mode, the Y axis under it); layer 0.
    void write_profile_border(bool profile_mode, double section_length, double x1, double y1, double x2, double y2);

    // A strike line with its dip tick and the dip as a label; a value
    // below 0.1 (horizontal) is a circle with a cross on layer 0.
    void write_strike_dip_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, double azimuth,
                                 double value, double size, bool label, double label_height);
    // The three edges of every whole 72-byte triangle of the stream
    // (three xyz corners each).
    void write_triangle_edges(int32_t layer, const TLineTypeRec& line_type, const list_stream& triangles);
    // One visible text.
    void write_label(int32_t layer, int32_t h_align, double x, double y, double angle, double height,
                     int32_t v_align, int32_t colour, bool opaque, int32_t background, const std::string& text);
    // A wedge (inner radius below 0.00001) or an annular segment between
    // the two azimuths, the smaller first, as one polyfill.
    void write_sector(int32_t layer, bool fill, double x, double y, double inner_radius, double outer_radius,
                      double azimuth1, double azimuth2, int32_t fill_colour, bool border,
                      const TLineTypeRec& border_type, bool pattern, int16_t pattern_number,
                      const TLineTypeRec& pattern_type, double pattern_size);

private:
    plot_rect legend_box(const std::string& section) const;
};

// The entries of a project legend as the database holds them: the rows of
// the type table shown in legends, in the legend's order. A missing
// database or table gives no rows.
struct legend_type_row {
    int32_t background = 0;
    int32_t foreground = 0;
    int32_t pattern = 0;
    double density = 0;
    int32_t line_width = 0;
    std::string name;
};
std::vector<legend_type_row> read_legend_types(project_legend which);
