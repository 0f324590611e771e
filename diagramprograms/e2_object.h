#pragma once
// The borehole diagram program object. The command dispatcher creates one
// for each borehole diagram command, calls one routine and frees it, so
// every command reads its options afresh. The object holds the options
// that the profile, section and fence programs share (colour fill,
// contours, the profile annotation, the location map), a copy of the
// project extents taken at construction, and the plot, model and model
// file that the current routine works on.
//
// Annotation sizes are entered in per cent: the tick, coordinate, label
// and title heights are stored multiplied by 0.01 x the project's diagram
// size, the location map's label size and offset by 0.01 x the XY
// diagonal of the project box.
//
// The profile frame (profile_frame.cpp): a traverse cut into equal steps,
// the surface profile sampled from a grid, the annotation above a panel,
// the title and the location maps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/style_records.h"

class db_record_set;
class diagram_object;
class e1_object;
class solid_model_object;
class wellmap_object;

// The cutoff that lets every defined value through (the missing value
// -1e27 lies below it).
inline constexpr double e2_no_cutoff = -9.99999e26;

// What a profile program adds to the shared order of run_profile.
struct profile_program {
    // The plot's name ("LithProfile", "SolidProfile", ...).
    std::string plot_name;
    // The node extent of the model or grid being cut; the traverse is
    // clipped to it.
    double data_x_min = 0, data_x_max = 0, data_y_min = 0, data_y_max = 0;
    // Draws the cells of the traverse into the diagram and advances the
    // x offset by the traverse length; false ends the program without
    // finishing the plot.
    std::function<bool(double x1, double y1, double x2, double y2, double& x_offset)> draw_cells;
    // The 2D logs along the traverse (may be empty).
    std::function<void(double x1, double y1, double x2, double y2)> add_logs;
    // The program's legend, after the model is freed (may be empty).
    std::function<void()> draw_legend;
};

class e2_object {
public:
    // Recomputes the X, Y, Z columns of the boreholes flagged NeedXYZCalc,
    // reads the shared options, copies the project extents, scales the
    // sizes, opens the stratigraphy types and creates g_e1_instance.
    // Missing settings give the getters' messages and their empty values.
    e2_object();
    virtual ~e2_object();
    e2_object(const e2_object&) = delete;
    e2_object& operator=(const e2_object&) = delete;

    // Every stratigraphy type, by G-Value (null without a project).
    std::unique_ptr<db_record_set> strat_types;
    bool include_colorfill = false;
    bool skip_low_colorfill = false;
    double colorfill_cutoff = 0;
    bool include_contours = false;
    bool skip_low_contours = false;
    double contour_cutoff = 0;
    bool color_legend_active = false;
    bool plot_panel_edges = false;
    bool plot_top_line = false;
    bool plot_ticks = false;
    double tick_size = 0;
    bool plot_coordinates = false;
    double coordinate_size = 0;
    int32_t coordinate_decimals = 0;
    bool plot_labels = false;
    double label_size = 0;
    std::string left_label;
    std::string right_label;
    bool plot_title = false;
    double title_size = 0;
    std::string title;
    bool include_location_map = false;
    TLineTypeRec traverse_line_type;
    bool label_endpoints = false;
    double map_label_size = 0;
    double map_label_offset = 0;
    bool include_map_boreholes = false;
    double diagram_size = 0;
    double title_y = 0;
    double g_min = 0;
    double g_max = 0;
    // The plot and the model of the current routine, which creates and
    // frees them; one left behind is freed with the object.
    std::unique_ptr<diagram_object> diagram;
    std::unique_ptr<solid_model_object> model;
    double project_x_min = 0;
    double project_x_max = 0;
    double project_y_min = 0;
    double project_y_max = 0;
    double project_z_min = 0;
    double project_z_max = 0;
    double map_diagonal = 0;
    std::string model_file;
    double vertical_exaggeration = 1;

    // Profile frame.

    // Cuts the traverse into m >= 2 equal steps, each no longer than half
    // the diagonal of one cell of cell_dx by cell_dy. False, setting
    // nothing, for a traverse shorter than 1e-7.
    bool plan_slice(double& length, double& step, double cell_dx, double cell_dy, double x1, double y1, double x2,
                    double y2, double& step_x, double& step_y);
    // Samples the grid along the traverse (clipped to the grid's node
    // extent widened by half a cell) into the temp file as records of
    // three doubles x, y, z, from the start to the end inclusive, then
    // smooths the interior values the given number of passes. False for
    // a missing grid (with a status line) or a traverse that misses it.
    bool sample_grid_profile(const std::string& grid_file, const std::string& temp_file, double x1, double y1,
                             double x2, double y2, int smoothing_passes, int32_t& record_count);
    // The grid along the traverse as one polyline in the current diagram,
    // x measured from (x1, y1) plus the x offset.
    bool draw_grid_profile_line(const std::string& grid_file, const TLineTypeRec& line_type, int smoothing_passes,
                                double x1, double y1, double x2, double y2, double x_offset);
    // The annotation of one panel (top line, ticks, end coordinates, end
    // labels, panel edges, the surface profile) and the title's baseline.
    // Always false; callers ignore it.
    bool draw_profile_frame(bool left_side, bool right_side, double x_left, double z_min, double x_right,
                            double z_max, double x1, double y1, double x2, double y2, bool include_surface_profile);
    // The title centred on x at the baseline of the last frame.
    void draw_title(double x);
    // The plot "IndexMap" with the red traverse and its end labels.
    void plot_profile_location_map(double x1, double y1, double x2, double y2);
    // The order every profile program shares, once the section locator
    // has placed the line: the PROFILE line clipped to the data, a new
    // diagram, the cells, the logs, the border over the elevation range
    // of PROFILE_BORDER DIMENSION_METHOD, the panel frame, the title
    // over the middle, the model freed, the legend, the plot finished and
    // shown at the vertical exaggeration, then the location map when it
    // is included. False when the cells could not be drawn.
    bool run_profile(const profile_program& program);
    // Open and close a location map: the plot "IndexMap" with the borehole
    // layer when the map includes it; its map border, saved and shown at
    // scale 1.
    void begin_location_map();
    void end_location_map();

    // Log programs (log_programs.cpp). LOG_FENCE: the 3D logs of every
    // enabled borehole in a new scene, in the group 3D_LOGS GROUP_TITLE,
    // with the lithology and stratigraphy legends of the columns drawn.
    // STRIPLOG_3D: the 3D log of the borehole of that name (GENERAL
    // BOREHOLE_NAME as the command starts) with the three pattern legends.
    // Both always true.
    bool log_fence();
    bool striplog_3d(const std::string& borehole_name);

private:
    std::unique_ptr<e1_object> e1_instance_;
    std::unique_ptr<wellmap_object> wellmap_;
};

// The elevation range of a profile's border by PROFILE_BORDER
// DIMENSION_METHOD: 0 the project's, 1 what the diagram holds so far,
// 2 MINIMUM_ELEVATION and MAXIMUM_ELEVATION, other 0 and 0.
void profile_vertical_range(const diagram_object& diagram, double& z_min, double& z_max);

// Clips the traverse to the rectangle of the data being cut; a traverse
// that misses it is left as it was.
void clip_traverse(double& x1, double& y1, double& x2, double& y2, double rect_x_min, double rect_x_max,
                   double rect_y_min, double rect_y_max);
