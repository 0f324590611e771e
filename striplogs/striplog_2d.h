#pragma once
// The 2D striplog renderer: for each borehole a row of columns (depth bar,
// axis, lithology, stratigraphy, well construction, data tracks, ...)
// laid out side by side along the borehole path and written into a 2D
// plot. The renderer takes its layout and style as striplog_2d_options
// (read from the settings section LOG2D when a command starts);
// create_log_diagram chooses the boreholes, builds each path and calls
// the column drawers.
//
// Logs are drawn in section coordinates: plot x is the distance along a
// straight section line in plan, plot y is elevation. Each column follows
// the path at a fixed perpendicular offset from it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/borehole_options.h"
#include "boreholedb/borehole_path.h"
#include "core/style_records.h"

class bargraph_scaling_table;
class db_record_set;
class diagram_object;
class g_object;
class run_context;

// The column slots of the layout, in index order.
enum striplog_slot : int {
    slot_depthbar = 0,
    slot_axis = 1,
    slot_lith = 2,
    slot_lith_text = 3,
    slot_strat = 4,
    slot_strat_text = 5,
    slot_hydrostrat = 6,
    slot_hydrostrat_text = 7,
    slot_construction = 8,
    slot_construction_text = 9,
    slot_idata_1 = 10,  // 10, 12, 14, 16; their texts 11, 13, 15, 17
    slot_pdata_1 = 18,  // 18 to 21
    slot_fractures = 22,
    slot_fracture_text = 23,
    slot_aquifers = 24,
    slot_aquifer_text = 25,
    slot_vectors = 26,
    slot_vector_text = 27,
    slot_bitmaps = 28,
    slot_patterns = 29,
    slot_pattern_text = 30,
    slot_symbols = 31,
    slot_symbol_text = 32,
};
inline constexpr int striplog_slot_count = 33;

// The key stem of a slot ("DEPTHBAR", "IDATA_2_TEXT", ...); empty for the
// hydro-stratigraphy slots 6 and 7, which have no keys and are always off.
std::string striplog_slot_stem(int slot);

struct log_column {
    bool enabled = false;
    int32_t position = 0;
    double left = 0;
    double right = 0;
    double margin = 0;  // per cent of the diagram size as read, plot units in the renderer
    double width = 0;   // the same
    double centre = 0;
    std::string title;  // at most 80 characters in the renderer
    TFont2DRec title_font;
    double title_offset = 0;  // the same
    bool perimeter = false;
    TLineTypeRec perimeter_line_type;
    bool grid = false;
    int32_t grid_intervals = 0;
    TLineTypeRec grid_line_type;
    bool grid_foreground = false;
};

struct text_column_options {
    bool plot_depths = false;
    bool plot_thicknesses = false;
    bool plot_keywords = false;
    TFont2DRec font;
    bool plot_borders = false;
};

struct idata_track_options {
    int32_t track = 0;
    bool filter_data = false;
    bool remove_lows = false;
    double low_cutoff = 0;
    double low_replacement = 0;
    bool remove_highs = false;
    double high_cutoff = 0;
    double high_replacement = 0;
    int32_t scale_type = 0;  // 0 automatic, 1 manual, 2 scaling table
    std::string scale_table;
    bool clip = false;
    bool resample = false;
    double resample_interval = 0;
    bool weighted_average = false;
    int32_t fill_style = 0;
    int32_t fill_colour = 0;
    TPatternFillRec pattern;
    bool white_background = false;
    bool border = false;
    TLineTypeRec border_style;
    bool left_to_right = false;
    std::string type_name;
    double minimum = 0;
    double maximum = 0;
    text_column_options text;
    int32_t text_decimals = 0;
};

struct pdata_track_options {
    int32_t track = 0;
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
    double minimum = 0;
    double maximum = 0;
    TLineTypeRec line_type;
    bool fill = false;
    int32_t fill_colour = 0;
    bool line = false;
    std::string type_name;
    bool left_to_right = false;
};

struct tadpole_options {
    double radius = 0;  // as a column's margin
    int32_t fill_colour = 0;
    TLineTypeRec border_line_type;
    TLineTypeRec tail_line_type;
};

struct orientation_label_options {
    TFont2DRec font;
    std::string azimuth_prefix;
    std::string inclination_prefix;
    std::string separator;
};

// The location row of the borehole being drawn.
struct log_borehole {
    int64_t BhId = 0;
    std::string Name;
    double Easting = 0;
    double Northing = 0;
    double Elevation = 0;
    double TotalDepth = 0;
    int32_t Orientation = 1;
};

// A mapped plot point and whether it survives the profile clip.
struct log_point {
    double x = 0;
    double y = 0;
    bool visible = true;
};

// The options of a 2D striplog as the settings store holds them (section
// LOG2D, the scaling tables of TABLES, LOG_PROFILE CLIP_DISTANCE and the
// elevation window of LOG_CLIP), read in one pass by
// read_striplog_2d_options when a command starts. Lengths are per cent
// of the diagram size and fonts unscaled; the renderer scales them.
struct striplog_2d_options {
    // Every slot but the hydro-stratigraphy ones; the axis has no title or
    // perimeter, and only the data columns have a grid.
    std::array<log_column, striplog_slot_count> columns;
    bool plot_title = false;
    TFont2DRec title_font;
    double title_offset = 0;
    TLineTypeRec axis_line_type;
    bool automatic_depth_bar = false;
    double depth_bar_interval = 0;
    TFont2DRec depth_bar_font;
    text_column_options lithology_text;
    bool lithology_text_plot_comments = false;
    text_column_options stratigraphy_text, hydro_stratigraphy_text, construction_text;
    std::array<idata_track_options, 4> idata_tracks;
    std::array<pdata_track_options, 4> pdata_tracks;
    tadpole_options fracture_tadpoles;
    orientation_label_options fracture_labels;
    int32_t aquifer_colour = 0;
    bool aquifer_leader_lines = false;
    bool clip_aquifers = false;
    TFont2DRec aquifer_font;
    bool aquifer_rectangles = false;
    bool centre_aquifer_labels = false;
    tadpole_options vector_tadpoles;
    orientation_label_options vector_labels;
    bool pattern_borders = false;
    TFont2DRec pattern_font;
    TFont2DRec symbol_text_font;
    bool symbol_leaders = false;
    int32_t symbol_leader_colour = 0;
    int32_t view_direction = 0;
    double clip_distance = 0;
    bool clip_window_active = false;
    double base_elevation = 0;
    double top_elevation = 0;
    // The scheme of the diagram size that the lengths are per cent of.
    diagram_size_options diagram_size_scheme;
};

// Reads every option; missing keys are reported by the settings getters
// and take their empty values.
striplog_2d_options read_striplog_2d_options();

// A value range whose ends lie within 1e-7 of each other is widened to
// reach 0 (or to 0..1 when both are 0), so that bars and curves still
// have a width to scale to.
void complete_degenerate_range(double& minimum, double& maximum);

// The bar of an I-Data value across a column of the given width, for a
// completed range: scale types 0 and 1 scale the value linearly (with
// clip a value above the maximum counts as the maximum; a value below the
// minimum gives a negative length), scale type 2 takes the percent of the
// last table entry holding the value (0 when none does or there is no
// table); other scale types give 0.
double bar_length(int scale_type, bool clip, double minimum, double maximum, double width,
                  const bargraph_scaling_table* table, double value);

// The renderer draws with its options (the struct it derives from), with
// lengths and font heights scaled to the diagram and the track ranges
// completed, and reports through its run context.
class borehole_object_2d : public striplog_2d_options {
public:
    // The context must outlive the object.
    borehole_object_2d(const striplog_2d_options& options, run_context& context);
    // The same with the options read now and the program's context (the
    // section, profile and contact programs of diagramprograms/).
    borehole_object_2d();
    ~borehole_object_2d();
    borehole_object_2d(const borehole_object_2d&) = delete;
    borehole_object_2d& operator=(const borehole_object_2d&) = delete;

    // Draws the logs: mode 1 the borehole named (case-insensitive), 2
    // every enabled one, 3 the picked ones (their location rows get the
    // plot position of the collar in Easting and Northing); other modes
    // draw nothing. (x1, y1)-(x2, y2) is the section line in plan (mode 1
    // replaces it). With clip_to_profile the parts of a path beyond the
    // ends of the section segment or farther than the clip distance from
    // it are hidden. Database errors end the call (raised); the data sets
    // opened here are freed on every exit.
    void create_log_diagram(diagram_object& diagram, int mode, const std::string& name, double x1, double y1,
                            double x2, double y2, bool clip_to_profile);

    // Set by the constructor: a hundredth of the project's diagram size,
    // the factor of every length and font height above, and the depth
    // bar's intervals (chosen from the project's elevations with
    // AUTOMATIC_DEPTHBAR, else DEPTHBAR_INTERVAL and a fifth of it).
    double scale = 0;
    double major_depth_interval = 0;
    double minor_depth_interval = 0;

    // Public fields a caller may set before drawing.
    bool straight_and_vertical = false;
    // The borehole list (columns Name, Enabled, BhId, Easting, Northing,
    // Elevation, TotalDepth, Orientation); null means Tdm.qLocation.
    db_record_set* location_data_set = nullptr;
    // Every borehole's stratigraphy ordered by BhId and G-Value; null
    // means opened by create_log_diagram for the call.
    db_record_set* stratigraphy_data_set = nullptr;
    db_record_set* hydro_stratigraphy_data_set = nullptr;
    // Every borehole's well-construction rows; null means opened for the
    // call.
    db_record_set* construction_data_set = nullptr;

    // The drawing state of one borehole. draw_log sets it up from the
    // current location row; begin_borehole sets it up directly from a
    // row and a path (the column drawers then run without the borehole
    // list).
    void begin_borehole(g_object& writer, const log_borehole& borehole, std::unique_ptr<TWorm> path, int mode,
                        double x1, double y1, double x2, double y2, bool clip_to_profile);
    void end_borehole();

    // Geometry of the current borehole.
    log_point map_log_point(double depth, double offset) const;
    // x: distance along the section line (negative before its first end),
    // y: the station's Z; accepted in modes 1 and 3 always, in mode 2 only
    // when the foot lies on the segment.
    log_point project_on_section(const TPathStation& station, bool& accepted) const;
    bool is_clipped_by_profile(double px, double py) const;
    double log_text_angle(double depth) const;
    bool in_elevation_window(double z) const;
    bool clip_interval_to_window(TPathStation& a, TPathStation& b) const;
    bool window_start(TPathStation& station) const;

    // Path-following primitives; every record goes to layer 0.
    void add_log_point(double depth, double offset);
    void outline_log_band(double depth1, double depth2, double offset1, double offset2);
    void draw_path_line(const TLineTypeRec& line_type, double from_depth, double to_depth, double offset);
    void draw_log_line(const TLineTypeRec& line_type, double depth1, double offset1, double depth2,
                       double offset2);
    void draw_depth_tick(const TLineTypeRec& line_type, double depth, double offset1, double offset2);
    void draw_depth_ticks(const TLineTypeRec& line_type, double total_depth, double step, double offset1,
                          double offset2);
    void draw_column_verticals(const TLineTypeRec& line_type, double total_depth, double left, double right,
                               double step);
    void draw_column_grid(int slot);
    void draw_column_frame(int slot);
    void draw_log_label(const std::string& text, const TFont2DRec& font, int h_align, double depth, double offset,
                        int v_align);
    void draw_interval_label(bool borders, const std::string& text, const TFont2DRec& font, double top,
                             double bottom, double left, double right);
    // The labels of one text column, spread so that they do not overlap.
    struct interval_label {
        double top = 0, bottom = 0;
        std::string text;
    };
    void draw_interval_labels(bool borders, const std::vector<interval_label>& labels, const TFont2DRec& font,
                              double left, double right);
    void draw_log_title();

    // Column drawers.
    void draw_depth_bar();
    void draw_straight_depth_bar();
    void draw_path_depth_ticks();
    void draw_axis();
    void draw_lithology();
    void draw_lithology_text();
    void draw_stratigraphy();
    void draw_stratigraphy_text();
    void draw_construction();
    // I-Data track n (0 to 3: slots 10, 12, 14, 16) and its text column
    // (11, 13, 15, 17); P-Data track n (slots 18 to 21).
    void draw_idata_track(int n);
    void draw_idata_text(int n);
    void draw_pdata_track(int n);
    // A disc across the column by its inclination (0 at the left edge, 90
    // at the right) with a tail of three radii in the azimuth's plot
    // direction.
    void draw_tadpole(const tadpole_options& options, double left, double width, double depth, double azimuth,
                      double inclination);
    void draw_fractures();
    void draw_fracture_text();
    void draw_vectors();
    void draw_vector_text();
    void draw_aquifers();
    void draw_aquifer_text();
    void draw_bitmaps();
    void draw_patterns();
    void draw_pattern_text();
    void draw_symbols();
    void draw_symbol_text();

    // The columns of the current borehole in their fixed order, then the
    // title.
    void draw_columns();

    const log_borehole& current_borehole() const { return borehole_; }
    double path_increment() const;

private:
    // Scales the options, lays the columns out and completes the ranges.
    void prepare();
    void layout_columns();
    void complete_ranges();
    // False when the row has no collar or depth to draw along.
    bool draw_log(int mode, double x1, double y1, double x2, double y2, bool clip_to_profile);
    // The current borehole's records of a track, extracted by its BhId.
    // A resampling interval of 0 or less samples nothing: the column is
    // refused with a message, once for each track key of the object.
    template <class handler, class options>
    void extract_track(handler& h, const options& track, const std::string& key);
    std::vector<std::string> refused_interval_keys_;
    // Both orientation columns and their texts.
    void draw_orientation_column(int slot, db_record_set& rows, const tadpole_options& tadpoles);
    void draw_orientation_text(int slot, db_record_set& rows, const orientation_label_options& labels);
    // The depths of an aquifer row after CLIP_AQUIFERS, and its stations
    // after the window; false when the row is not drawn.
    bool aquifer_interval(db_record_set& rows, double& top, double& bottom, TPathStation& s1, TPathStation& s2) const;
    // The stations of an interval after the window; false when the window
    // drops it or either end lies beyond the profile clip.
    bool interval_stations(double top, double bottom, TPathStation& s1, TPathStation& s2) const;
    // Writes the current point list as a plain polyline.
    void write_point_list(const TLineTypeRec& line_type);
    void write_patterned_band(int32_t background, int32_t foreground, int32_t pattern_number,
                              int32_t pattern_thickness, double pattern_size);

    run_context* context_;
    g_object* writer_ = nullptr;
    log_borehole borehole_;
    std::unique_ptr<TWorm> path_;
    int mode_ = 0;
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    double box_x_min_ = 0, box_x_max_ = 0, box_y_min_ = 0, box_y_max_ = 0;
    bool clip_to_profile_ = false;
};
