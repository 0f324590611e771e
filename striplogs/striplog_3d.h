#pragma once
// The 3D striplog builder: each borehole becomes a group of scene elements
// that follow its path: the name, a depth bar, the hole's axis and the
// logged columns, each running along the hole at its own sideways offset
// and with its own radius.
//
// The builder takes the whole layout (the settings section LOG3D and the
// clip window LOG_CLIP, read when the command starts), scans the value
// ranges of the data columns it draws and derives the depth-bar intervals. plot_logs
// then writes one borehole by name, or every enabled borehole inside one
// group, through the current scene writer g_scene_writer.
//
// A column's point at a depth lies beside the hole: from the path station
// at that depth, turned by the column's offset direction in azimuth and
// by 90 degrees in inclination, moved by the column's offset distance. For
// a vertical hole that is a horizontal step toward the hole's azimuth
// plus the offset direction.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/borehole_options.h"
#include "boreholedb/borehole_path.h"
#include "core/style_records.h"
#include "striplogs/scaling_table.h"

class Tdm;
class db_record_set;
class run_context;
class v3d_object;

// The placement of one column.
struct log_type {
    bool plot = false;
    double offset_direction = 0;  // degrees added to the hole's azimuth
    double offset_distance = 0;   // scaled
    double radius = 0;            // scaled
    std::string title;            // empty for none
    bool label_intervals = false;
    double inner_edge = 0;        // offset distance - radius
    double outer_edge = 0;        // offset distance + radius
};

// The settings of one I-Data column.
struct idata_type {
    int32_t track = 0;  // IntervalTypeId
    bool filter_data = false;
    bool remove_lows = false;
    double low_cutoff = 0;
    double low_replacement = 0;
    bool remove_highs = false;
    double high_cutoff = 0;
    double high_replacement = 0;
    bool resample = false;
    double resample_interval = 0;
    bool weighted_average = false;
    int32_t scale_type = 0;  // 0 database range, 1 MIN and MAX, 2 scaling table
    double min = 0;
    double max = 0;
    bool clip = false;
    std::string scale_table;
    int32_t fill_style = 0;
    int32_t fill_colour = 0;
    int32_t shape = 0;  // 1 tubes, 2 cylinders, 3 spheres, 4 oblates
    bool tube_left_to_right = false;
    std::string track_name;
    int32_t decimals = 0;
};

// The settings of one P-Data column.
struct pdata_type {
    int32_t track = 0;  // PointTypeId
    bool filter_data = false;
    bool remove_lows = false;
    double low_cutoff = 0;
    double low_replacement = 0;
    bool remove_highs = false;
    double high_cutoff = 0;
    double high_replacement = 0;
    bool resample = false;
    double resample_interval = 0;
    bool weighted_average = false;
    bool autoscale = false;
    double min = 0;
    double max = 0;
    TLineTypeRec line_type;
    bool fill = false;
    int32_t fill_colour = 0;
    bool line = false;
    bool discs = false;
    bool disc_monochrome = false;
    int32_t disc_colour = 0;
    std::string track_name;
};

struct idata_column {
    log_type column;
    idata_type data;
};

struct pdata_column {
    log_type column;
    pdata_type data;
};

// The value range a data column is drawn over for one borehole.
struct data_range {
    double min = 0;
    double max = 0;
    double range = 0;
};

// The Location row of the borehole being written.
struct log_borehole_3d {
    int64_t BhId = 0;
    std::string Name;
    double Elevation = 0;
    double TotalDepth = 0;
};

// The options of the 3D striplog (LOG3D, the clip window LOG_CLIP and the
// I-Data scaling tables of TABLES), as the settings hold them: distances
// and radii in per cent of the project's diagram size. A column's or a
// track's keys carry its prefix (LITH_PLOT, IDATA_2_TRACK).
struct striplog_3d_options {
    bool plot_title = false;
    TFont3DRec title_font;
    bool title_auto_offset = false;
    double title_offset = 0;
    bool plot_axis = false;
    double axis_radius = 0;
    int32_t axis_colour = 0;
    bool axis_polyline = false;
    int32_t axis_polyline_thickness = 1;
    log_type depth_bar;
    bool automatic_depth_bar = false;
    double depth_bar_interval = 0;
    TFont3DRec depth_bar_font;
    double depth_bar_label_offset = 0;
    double tick_width = 0;
    log_type stratigraphy;
    log_type lithology;
    bool lithology_comments = false;
    log_type construction;
    std::array<idata_column, 4> idata;
    std::array<pdata_column, 4> pdata;
    log_type fracture;
    bool fixed_fracture_dimensions = false;
    double fracture_thickness = 0;
    log_type aquifer;
    int32_t aquifer_colour = 0;
    bool aquifer_captions = false;
    log_type vector;
    bool vector_fixed_length = false;
    bool vector_percentage_based = false;
    double vector_tube_radius = 0;
    double vector_cone_radius = 0;
    double vector_cone_height = 0;
    bool vector_fixed_colour = false;
    int32_t vector_colour = 0;
    bool vector_automatic_colour = false;
    bool vector_variable_inclination = false;
    log_type image;
    bool image_border = false;
    int32_t image_border_colour = 0;
    double image_border_radius = 0;
    log_type symbol;
    bool symbol_captions = false;
    log_type pattern;
    bool pattern_captions = false;
    bool column_axes = false;
    int32_t column_axis_colour = 0;
    bool column_borders = false;
    TLineTypeRec column_border_line_type;
    bool horizontal_dividers = false;
    TLineTypeRec horizontal_divider_line_type;
    bool vertical_dividers = false;
    TLineTypeRec vertical_divider_line_type;
    int32_t vertical_subdivisions = 0;
    TFont3DRec column_title_font;
    double column_title_offset = 0;
    bool column_title_leaders = false;
    TFont3DRec entity_label_font;
    double entity_label_offset = 0;
    bool entity_label_leaders = false;
    bool log_clip_active = false;
    double base_elevation = 0;
    double top_elevation = 0;
    // The scheme of the diagram size that the lengths are per cent of.
    diagram_size_options diagram_size_scheme;
};

// Every option, read when the command starts.
striplog_3d_options read_striplog_3d_options();

class borehole_object_3d : public striplog_3d_options {
public:
    // Takes the options (the distances then scaled to the diagram size),
    // scans the data columns' ranges and derives the depth intervals and
    // the column edges; reports go to the context.
    borehole_object_3d(const striplog_3d_options& options, run_context& context);
    // The same with the options read now and the program's context.
    borehole_object_3d();
    ~borehole_object_3d();
    borehole_object_3d(const borehole_object_3d&) = delete;
    borehole_object_3d& operator=(const borehole_object_3d&) = delete;

    // Mode 1: the log of the first borehole (in name order) whose Name
    // equals name. Mode 2: a group named name holding the log of every
    // enabled borehole. Other modes write nothing; nothing is written
    // without a current scene writer. The boreholes are read into one list
    // first and walked by BhId, so each is written once whatever the data
    // columns do to the borehole list; the list's current row is put back
    // where it was.
    void plot_logs(int mode, const std::string& name);

    // ---- The clip window (LOG_CLIP) ----

    // True when clipping is off or BASE_ELEVATION <= z <= TOP_ELEVATION.
    bool in_clip_window(double z) const;
    // Orders the two stations upward (a the lower); false when the
    // interval lies wholly above or below the window, otherwise a's Z
    // raised to the base and b's lowered to the top where they pass them.
    bool clip_interval(TPathStation& a, TPathStation& b) const;
    // The first path station from the collar down that lies in the window,
    // its Z raised by one path increment; false when the hole reaches
    // below the window or its total depth first.
    bool first_station_in_window(TPathStation& station) const;

    // ---- The borehole being written ----

    // Sets up the drawing state from a row and its path (the drawers then
    // run without the borehole list); end_borehole frees the path.
    void begin_borehole(const log_borehole_3d& borehole, std::unique_ptr<TWorm> path);
    void end_borehole();
    // The parts of the log in their fixed order, inside the borehole's
    // group.
    void write_borehole_log();
    const log_borehole_3d& current_borehole() const { return borehole_; }
    double path_increment() const;

    // ---- Column geometry ----

    // The path station at the depth.
    TPathStation station_at(double depth) const;
    // The point beside the station at the distance, turned by the
    // direction in azimuth and by 90 degrees in inclination; the point
    // keeps the turned azimuth and inclination.
    static TPathStation beside(const TPathStation& station, double direction, double distance);
    // A point moved from a displaced point along its own direction.
    static TPathStation moved(const TPathStation& point, double distance);
    // The column's centre point at the depth; true when the hole's point
    // there lies in the clip window.
    bool column_point(const log_type& column, double depth, TPathStation& point) const;
    // A polyline "Polyline" along the hole at the sideways distance, one
    // vertex per path increment (those in the window when clipping).
    void write_column_polyline(const TLineTypeRec& line_type, double direction, double distance);
    // The line "Horizontal Line" across the column at the depth, when the
    // hole's point there lies in the window.
    void write_horizontal_line(const log_type& column, const TLineTypeRec& line_type, double depth);
    void write_column_frame(const log_type& column, bool borders_allowed, bool dividers_allowed);
    // The depth interval as cylinders of the radius width along the
    // column: one piece on a vertical stretch, otherwise one per path
    // increment; kind 0 a capped cylinder per piece named "top - base",
    // any other kind CYLINDER items of an element the caller opened.
    void write_interval(const log_type& column, int32_t colour, double top, double base, double width, int kind,
                        bool label, const std::string& caption);
    // A label beside the column at the middle of the interval: side 0 at
    // the inner edge (text toward the hole), 1 from the centre, 2 at the
    // outer edge.
    void write_entity_label(const log_type& column, int side, const std::string& caption, double a, double b);

    // ---- Parts of a log ----

    void write_title();
    void write_axis();
    void write_depth_bar();
    void write_lithology();
    void write_stratigraphy();
    void write_well_construction();
    void write_aquifers();
    void write_patterns();

    // ---- Data columns ----

    // One I-Data track as tubes, cylinders, spheres or oblates in the
    // group, with the column's frame and the optional interval labels.
    // Scale type 2 without its scaling table tells so and writes nothing.
    void write_idata_column(const std::string& group, const idata_column& c);
    // One P-Data track as a filled curve, a trace and discs in the group;
    // nothing when the borehole has no record of the track.
    void write_pdata_column(const std::string& group, const pdata_column& c);
    // The column's range: min and max of (almost) equal value are widened
    // to reach 0 (to 1 from 0 itself).
    static data_range column_range(double min, double max);
    // Scale type 2: loads the column's scaling table; false, after the
    // message, when it cannot be found or read.
    bool load_scale_table(const idata_column& c);
    // The half length of an I-Data bar: the scaled share of the column
    // radius (scale types 0 and 1), or the scaling table's percent of it.
    double idata_bar_length(const idata_column& c, const data_range& range, double g) const;
    int32_t idata_colour(const idata_column& c, const data_range& range, double g) const;
    // The share of the column radius a P-Data value reaches, never cut.
    static double pdata_scaled(const data_range& range, double radius, double g);

    // ---- Point and image columns ----

    void write_fractures();
    void write_vectors();
    void write_symbols();
    void write_images();

    // ---- Derived when the builder is made ----

    double major_depth_interval = 0;
    double minor_depth_interval = 0;
    double diagram_size = 0;
    // The tick ends relative to the depth bar's offset distance.
    double major_tick_inner = 0, major_tick_outer = 0, minor_tick_inner = 0, minor_tick_outer = 0;

private:
    // The distances and radii from per cent of the diagram size to scene
    // units, then the column edges.
    void scale_to_diagram();
    void scan_ranges();
    void derive_depth_intervals();
    v3d_object& scene() const;
    // The rows of a down-hole table in the window as intervals of the
    // column's radius, each in a group named by its caption field, inside
    // the group with the column's frame; coloured by the colour field, or
    // the colour without one.
    // The borehole's rows of a module query as intervals sized by their
    // type's FillPercent and coloured by its Background, inside the group
    // with the column's frame; nothing without rows. Rows whose type is
    // missing are left out; with open ends a missing top or base depth
    // runs from the collar or to the total depth.
    void write_typed_intervals(const char* group, const log_type& column, db_record_set& rows, db_record_set& types,
                               bool (Tdm::*locate)(int64_t), const char* type_field, bool open_ends,
                               const std::function<std::string(db_record_set&)>& caption);
    void write_captioned_intervals(const char* group, const log_type& column, db_record_set& rows,
                                   const char* caption_field, bool captions, const char* colour_field,
                                   int32_t colour);

    // The parts of a P-Data column.
    struct pdata_track;
    void write_filled_curve(const pdata_column& c, const pdata_track& track);
    void write_log_trace(const pdata_column& c, const pdata_track& track);
    void write_discs(const pdata_column& c, const pdata_track& track);

    run_context* context_;
    log_borehole_3d borehole_;
    std::unique_ptr<TWorm> path_;
    bargraph_scaling_table scale_table_;
};
