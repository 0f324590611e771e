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
// the title and the location maps. The section frame (section_frame.cpp):
// the panels along the section line side by side, the picked boreholes of
// the line and its location map. The fence frame (fence_frame.cpp): the
// panel grids of a model fence, the surface fence panel and the fence
// location map. GRID_PROFILE and GRID_FENCE (grid_programs.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "diagramprograms/section_options.h"

class datasheet_grid;
class run_context;
struct project_dimension_values;
class db_record_set;
class diagram_object;
class e1_object;
class grid_object;
class solid_model_object;
class run_context;
class wellmap_object;
struct contact_section_options;
struct striplog_2d_options;
struct strat_modeling_options;
struct unit_fill_options;
class run_context;
struct aquifer_date_options;
struct aquifer_fence_options;
struct aquifer_model_options;
struct fracture_map_options;
struct fracture_model_options;
struct fracture_scene_options;
struct fracture_sheet_options;
struct fracture_text_options;
struct strat_efence_options;
struct pick_contacts_options;

// A copy of the project's box (its dimensions), empty without a project.
project_dimension_values open_project_box();

class e2_object;
// For the programs whose commands do not yet hand in the frame's options:
// recomputes the X, Y, Z columns of the boreholes flagged NeedXYZCalc,
// then runs the program on an object of the options read now (missing
// settings give the getters' messages and their empty values) and the
// open project's box, reporting through the context. A borehole that
// cannot be recomputed has been told, and is the outcome: the program
// does not run on stale coordinates.
io_error run_on_current_coordinates(run_context& context, const std::function<io_error(e2_object&)>& program);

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

// What a section program adds to the shared order of run_section.
struct section_program {
    // The plot's name ("Section", "LithSection", ...).
    std::string plot_name;
    // The elevations of every panel's frame and of the section border.
    double z_bottom = 0, z_top = 0;
    // Draws the cells of one panel, from the previous vertex to this one,
    // and advances the x offset by their distance; false abandons the
    // section.
    std::function<bool(double xp, double yp, double x, double y, double& x_offset)> draw_cells;
    // The 2D logs along the section (may be empty).
    std::function<void()> add_logs;
    // The program's legend, after the model is freed (may be empty).
    std::function<void()> draw_legend;
};

// The vertices of the section line, the rows of the Section table in
// order.
std::vector<xy_point> section_vertices();

// The segments of the fence, the rows of the Fence table in order.
struct xy_pair;
std::vector<xy_pair> fence_segments();

// A program that ends without its output says why, in one form for every
// program: the error message "<command> makes no <output>: <why>.".
void tell_nothing_made(const std::string& command, const std::string& output, const std::string& why);
void tell_nothing_made(const std::string& command, const std::string& output, const std::string& why,
                       run_context& context);
// The reasons that the programs give.
inline constexpr const char* no_section_points_reason =
    "the Section table holds no points (locate the section first)";
inline constexpr const char* no_fence_panels_reason = "the Fence table holds no panels (locate the fence first)";
// Why a program found no enabled borehole: "the project has no boreholes"
// when its list is empty, else "none of the project's boreholes is
// enabled".
std::string why_no_enabled_borehole();

// The rows of the Fence table as the panels of a model fence, each
// clipped to the box given (the project's and the model's extents); a row
// wholly outside it is left out. One warning names the rows clipped and
// left out. False when there is no Fence table.
class xy_pair_object;
bool load_fence_panels(xy_pair_object& panels, double x_min, double x_max, double y_min, double y_max);
bool load_fence_panels(xy_pair_object& panels, double x_min, double x_max, double y_min, double y_max,
                       run_context& context);

// The records of a surface profile file that sample_grid_profile wrote:
// each a point of the traverse (x, y) and the grid value there (z).
std::vector<xyz_point> read_grid_profile_samples(const std::string& file);

// The project folder's "Fence_" n ".grd" for the next panel of a fence
// run: the counter goes up by one, and again while that file exists, so
// files of earlier runs are never overwritten.
std::string next_fence_panel_file(int32_t& panel_counter);

// The plan of plan_slice without its status line.
bool plan_traverse_steps(double& length, double& step, double cell_dx, double cell_dy, double x1, double y1,
                         double x2, double y2, double& step_x, double& step_y);

class e2_object {
public:
    // Takes the options, copies the project box, scales the sizes, opens
    // the stratigraphy types and makes the e1_object of its routines; the
    // object reports through the context, which outlives it.
    e2_object(const diagram_frame_options& options, const project_dimension_values& box, run_context& context);
    // The object of the tests and tools that run a program alone: the
    // coordinates recomputed as run_on_current_coordinates does, but
    // without its outcome; the options read now, the open project's box,
    // the program's context.
    e2_object();
    virtual ~e2_object();
    e2_object(const e2_object&) = delete;
    e2_object& operator=(const e2_object&) = delete;

    // Every stratigraphy type, by G-Value (null without a project).
    std::unique_ptr<db_record_set> strat_types;
    // What the object derives from its options: the low cut-offs (none
    // unless their switch is on) and the sizes scaled to the project; every
    // other option is read from frame_options.
    double colorfill_cutoff = 0;
    double contour_cutoff = 0;
    double tick_size = 0;
    double coordinate_size = 0;
    double label_size = 0;
    double title_size = 0;
    double map_label_size = 0;
    double map_label_offset = 0;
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
    // The options the object was made with, as entered (sizes in per cent).
    diagram_frame_options frame_options;
    // Where the object reports.
    run_context& context() const { return *context_; }
    // The e1_object the object made, for the routines that run e1_object
    // operations (the model sources, the unit solids, the shape fences).
    e1_object& e1() const { return *e1_instance_; }
    // Why the current routine made nothing when its model file was to
    // blame (it cannot be read, or holds one value only), for its command
    // to report; the routines that fill it show nothing of it themselves.
    io_error model_failure;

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

    // Section frame.

    // The picked-borehole list filled from the section line: for every
    // vertex in order the nearest enabled borehole (-1 when there is
    // none), then saved to the table WellPick. False, with a message,
    // when the database refuses.
    bool pick_section_boreholes();
    // Easting and Northing of the first and the last picked borehole; an
    // output whose borehole is not found is left as it was.
    void picked_end_points(double& x1, double& y1, double& x2, double& y2);
    // The plot "IndexMap" with the section line in the traverse line type
    // and the end labels at right angles to the first and last segments.
    void plot_section_location_map();
    // The order every section program shares, once the section locator
    // has placed the line and the model is loaded: the location map
    // first, a new diagram, one panel per pair of consecutive vertices of
    // the Section table (cells, then the panel frame), the logs, the
    // border, the title over the middle, the model freed, the legend, the
    // plot finished and shown at the vertical exaggeration. Cells that
    // fail abandon the section: the plot is saved without its extents and
    // not shown, and the result is false.
    bool run_section(const section_program& program);

    // Fence frame.

    // One panel of a model fence from the loaded model into the current
    // scene: the panel grid file (numbered by next_fence_panel_file), and
    // a group named by the panel's end points holding its outline, its
    // vertical grid and, with SURFACE_FENCE INCLUDE, its surface profile.
    // The grid has a row per model layer and a column per slice step plus
    // one, the last at the panel's end. A lithology model names the grid
    // by its full path and colours it by lithology; a solid model names it
    // by file name, cold to hot. The counter goes up once more after the
    // panel. False, writing nothing, for a panel of no length.
    bool model_fence_panel(double x1, double y1, double x2, double y2, int32_t& panel_counter, bool lithology);
    // The profile of SURFACE_FENCE GRID_NAME along the panel as a chain of
    // cylinders in the current scene, with the optional sides and base.
    // False when the grid is missing or the panel misses it.
    bool plot_surface_fence_panel(double x1, double y1, double x2, double y2);
    // The same in the style given.
    bool plot_surface_fence_panel(const surface_fence_options& style, double x1, double y1, double x2, double y2);
    // The plot "IndexMap" with every Fence row as a red line 3 wide.
    void plot_fence_location_map();

    // Unit fills between grids (unit_fills.cpp).

    // The area between the two grids along the traverse as patterned
    // polygons in the current diagram, x measured from (X1, Y1) plus the
    // x offset: the nearest nodes at the plan_slice steps (with the top
    // grid's spacings) and at the end, smoothed, one polygon per run of
    // samples both grids define, styled by the unit fill options. Advances
    // the x offset by the traverse length; false for a traverse shorter
    // than 1e-7 or no diagram.
    bool fill_between_grids(double& x_offset, const grid_object& top, double x1, double y1, double x2, double y2,
                            const grid_object& base, const TPatternFillRec& pattern, int smoothing_passes,
                            const unit_fill_options& style);
    // The same with AQ_PROFILE PATTERN, one smoothing pass and the unit
    // fill options read now (for the aquifer profiles).
    bool fill_aquifer_profile(double& x_offset, const grid_object& top, double x1, double y1, double x2, double y2,
                              const grid_object& base);
    // A curtain of triangle strips between the two grids along the panel
    // into the current scene, from the weighted node values at the
    // plan_slice steps, split where a sample is missing. Nothing for a
    // panel shorter than 1e-7. Always 1.
    int write_panel_between_grids(const std::string& name, const grid_object& top, double x1, double y1, double x2,
                                  double y2, const grid_object& base, int32_t colour, int smoothing_passes);

    // Log programs (log_programs.cpp). LOG_FENCE: the 3D logs of every
    // enabled borehole in a new scene, in the group 3D_LOGS GROUP_TITLE,
    // with the lithology and stratigraphy legends of the columns drawn.
    // STRIPLOG_3D: the 3D log of the options' borehole with the three
    // pattern legends. A scene that could not be begun gives
    // told_failure() (its writer says why).
    io_error log_fence(const log_program_options& options);
    io_error striplog_3d(const log_program_options& options);
    // STRIPLOG_2D: the 2D log of the options' borehole in the plot
    // "StripLog", finished at scale 1; a name that matches no borehole
    // gives an empty plot.
    io_error striplog_2d(const log_program_options& options);
    // LOG_PROFILE: the 2D logs of the enabled boreholes within the clip
    // distance of the profile line, projected onto it and hidden beyond
    // it, in the plot "LogProfile" with the shared profile frame, title,
    // border, the project's legends and the location map. told_failure()
    // when the section locator stopped it.
    io_error log_profile(log_program_options& options, const project_dimension_values& box);

    // Solid-model engines (model_slices.cpp).

    // Loads model_file into model with g_min and g_max of its defined
    // values. False, without a model, when it cannot be read (the error is
    // shown) or all its values are equal (the error screen says so).
    bool load_model();
    // The same load, the reason for no model given back instead of shown:
    // the reader's error (naming the file and line) or the one value.
    io_error read_model();
    // One straight cut through the loaded model into the diagram: the
    // colour fill of the slice cells' triangles above the colour-fill
    // cutoff, the contours of those above the contour cutoff; advances
    // the x offset by the cut's length. False when the cut has no length.
    bool draw_model_slice(double& x_offset, double x1, double y1, double x2, double y2);
    // The programs over model_file: a profile along the PROFILE line
    // clipped to the model, a section along the Section table, and a
    // fence panel in the current scene for every Fence row.
    bool model_profile();
    bool model_section();
    bool model_fence();
    // A profile program of that plot name over the loaded model's node
    // extent.
    profile_program model_profile_program(const std::string& plot_name) const;
    // A section program of that plot name from the loaded model's bottom
    // to one Z spacing above its top layer.
    section_program model_section_program(const std::string& plot_name) const;
    // The colour legend of the cut's value range beside the plot.
    void draw_model_color_legend();
    // A model fence panel for every row of the Fence table, counted from 0;
    // a panel of no length is skipped.
    void run_model_fence_panels(bool lithology);

    // Lithology programs (lith_programs.cpp): LITH_PROFILE, LITH_SECTION,
    // LITH_FENCE and LITH_MODEL over the lithology model source, over the
    // box given: the lines located (the locator leaves its Snap state in
    // the options), the model source named (and built), the model loaded
    // and cut or shown. A model file that could not be loaded gives the
    // reader's reason; a step that has told why it stopped gives
    // told_failure().
    io_error lith_profile(lith_program_options& options, const project_dimension_values& box);
    io_error lith_section(lith_program_options& options, const project_dimension_values& box);
    io_error lith_fence(lith_program_options& options, const project_dimension_values& box);
    io_error lith_model(const lith_program_options& options, const project_dimension_values& box);
    // The cells of one straight cut through the loaded lithology model,
    // each coloured by its corners' lithology types; advances the x offset
    // by the distance between the ends.
    bool draw_lithology_slice(double& x_offset, double x1, double y1, double x2, double y2);
    // The model file loaded after the status line caption + " (" file
    // ") ...". A file that cannot be loaded gives false with the reason in
    // model_failure (shown by nobody here).
    bool load_lith_model_file(const std::string& file, const std::string& status_caption);

    // Logs added to diagrams (diagram_logs.cpp), switched by PLOT_LOGS
    // ADD_2D_LOGS and ADD_3D_LOGS.

    // The 2D logs of the enabled boreholes projected onto the stored
    // PROFILE line, lengthened by 0.1 % at each end, clipped to it. False
    // when ADD_2D_LOGS is off.
    bool add_profile_logs();
    // The 2D logs of the boreholes picked for the section's vertices, each
    // drawn straight down at its vertex's distance along the section.
    void add_section_logs();
    // The 3D logs of the enabled boreholes as the group "Logs" of the
    // current scene.
    void add_3d_logs();

    // Stratigraphic programs (strat_programs.cpp) over the unit grid
    // files of the stratigraphic model, each unit in G-Value order.

    // The unit's top and base grids loaded into the two outputs: 0 both
    // loaded, 1 go on without this unit, 2 stop the command. A missing
    // file is asked about with GENERAL REMINDERS (OK goes on, anything
    // else stops; unattended the answer is OK), passed over silently
    // without it; a file that does not load is posted through the context
    // and passed over.
    int open_unit_grids(const std::string& unit_name, grid_object& top, grid_object& base, bool reminders,
                        run_context& context);
    // With interpolate_surfaces (STRATMOD INTERPOLATE_SURFACES) the unit
    // surfaces gridded again from the contacts under the modelling rules.
    // Fails when the gridding dimensions were refused or the modelling told
    // an error.
    io_error rebuild_unit_surfaces(bool interpolate_surfaces, const strat_modeling_options& modeling,
                                   run_context& context);

    // Aquifer programs (aquifer_programs.cpp) over the water grids of
    // grid_water_levels (aquifer_programs.h), with their options and the
    // command's context. Each gives back its failure; one without a text
    // has been told.
    io_error aquifer_fence(const aquifer_fence_options& options, run_context& context);
    io_error aquifer_model(const aquifer_model_options& options, run_context& context);
    io_error aquifer_profile(const aquifer_date_options& dates, run_context& context);
    io_error aquifer_section(const aquifer_date_options& dates, run_context& context);
    // Contact-joining fences and correlated log sections
    // (contact_sections.cpp) over the picked boreholes' detached copies,
    // laid out, hung and gap-filled by picked_layout.h.

    // The fence from the contacts: for every Fence row the units joined
    // between the enabled boreholes nearest its two ends. Kind 1 into the
    // current scene (a group per panel, a group per unit, a strip of two
    // triangles A base, A top, B base, B top), kind 2 as PolygonZ records
    // of the shapefile named (Panel_Name, Strat_Unit). The picked list is
    // refilled with the ends' boreholes. The failure when the shapefile
    // (the options' shape file) cannot be written. Without a Fence row, or
    // when no end finds an enabled borehole, the scene or the shapefile is
    // written without panel strips and a message naming the command says
    // why.
    io_error write_contact_fence(const char* command, int output_kind, const contact_section_options& options,
                                 run_context& context);
    // Each contact section gives back its failure for the command to show.
    // STRAT_XFENCE: the contact fence in a new scene with the 3D logs and
    // the stratigraphy legend, then the fence location map.
    io_error strat_xfence(const contact_section_options& options, run_context& context);
    // STRAT_XSECT: the picked boreholes of the section laid out by their
    // distances, hung, correlated and logged in the plot "StratSection".
    io_error strat_xsect(const contact_section_options& options, run_context& context);
    // The correlation of every unit between each pair of successive picks
    // into the current diagram (deepest unit first): polygons, pinch-out
    // wedges when they are allowed, contact lines; the correlation type
    // decides the fills.
    void correlate_units(db_record_set& locations, db_record_set& stratigraphy, int correlation_type,
                         bool pinch_outs);
    // STRAT_EXFENCE: the contact fence as the options' shapefile.
    io_error strat_exfence(const contact_section_options& options, run_context& context);
    // LOG_SECTION: the picked boreholes' 2D logs side by side at their
    // distances, optionally hung, in the plot "LogSection".
    io_error log_section(const contact_section_options& options, run_context& context);
    // STRAT_EFENCE (shape_fences.cpp): every unit's grids cut along every
    // Fence row into the options' shapefile, through the project folder's
    // GridList.tmp and PanelList.tmp. The failure for the command to show:
    // a list that cannot be written or read, a shapefile that cannot be
    // written; one without a text has been told (a cancelled locator, a
    // refused rebuild, Cancel for a missing unit grid).
    io_error strat_efence(const strat_efence_options& options, run_context& context);
    // PICK_STRAT (contact_picker.cpp): the picked boreholes of the section
    // laid out and logged in the plot "Profile", then the contact picker
    // over it. told_failure() when the section was not located or an
    // error was told on the way.
    io_error pick_strat(const pick_contacts_options& options);

    // Fracture programs (fracture_programs.cpp), with their options and
    // the command's context. Each gives back its failure; one without a
    // text has been told.

    // The fracture model: every voxel over the fractures' extents holds
    // its distance to the nearest fracture disc (0 on a disc, null with no
    // fracture), smoothed with the options' SMOOTH and negated with
    // NEGATE_NODES. Fails when there are no fractures ("Unable to extract
    // fracture data."), the dimensions dialog is cancelled or a step
    // fails.
    io_error build_fracture_model(const fracture_model_options& options, const std::string& file,
                                  run_context& context);
    // model_file by the options: the new model built, or the old one named.
    io_error choose_fracture_model(const fracture_model_options& options, run_context& context);
    // FRAC_FENCE, FRAC_MODEL, FRAC_PROFILE, FRAC_SECTION, FRAC_PLAN and
    // FRAC_SURFACE over the fracture model. FRAC_PLAN without a slice
    // taken shows nothing and does not fail.
    io_error fracture_fence(const fracture_model_options& options, run_context& context);
    io_error fracture_model(const fracture_model_options& options, const fracture_scene_options& diagram,
                            run_context& context);
    io_error fracture_profile(const fracture_model_options& options, run_context& context);
    io_error fracture_section(const fracture_model_options& options, run_context& context);
    io_error fracture_plan(const fracture_model_options& options, const fracture_map_options& map,
                           run_context& context);
    io_error fracture_surface(const fracture_model_options& options, const fracture_map_options& map,
                              run_context& context);
    // FRAC2GU: every enabled borehole's fracture rows into the grid.
    io_error fractures_to_sheet(datasheet_grid& grid, const fracture_sheet_options& options);
    // FRAC2TXT: the fracture points as a delimited text file.
    io_error fractures_to_text(const fracture_text_options& options, run_context& context);

private:
    // A location map label centred on its point.
    void write_map_label(double x, double y, const std::string& text);

    // While it lives, the object reports through a child of its context
    // that holds panel `panel` (from 0) of `panels` equal parts of the
    // run's progress: each panel of a section counts from 0 to 1 in its
    // own part.
    class panel_step {
    public:
        panel_step(e2_object& object, int64_t panel, int64_t panels)
            : object_(object), outer_(object.context_),
              step_(*outer_, double(panel) / double(panels), double(panel + 1) / double(panels))
        {
            object_.context_ = &step_;
        }
        ~panel_step() { object_.context_ = outer_; }
        panel_step(const panel_step&) = delete;
        panel_step& operator=(const panel_step&) = delete;

    private:
        e2_object& object_;
        run_context* outer_;
        child_run_context step_;
    };

    std::unique_ptr<e1_object> e1_instance_;
    std::unique_ptr<wellmap_object> wellmap_;
    run_context* context_ = nullptr;
    // The surface fence of the panels that a program hands in; without it
    // a panel reads SURFACE_FENCE as it is drawn.
    const surface_fence_options* surface_fence_ = nullptr;
};

// The elevation range of a profile's border by PROFILE_BORDER
// DIMENSION_METHOD: 0 the project's, 1 what the diagram holds so far,
// 2 MINIMUM_ELEVATION and MAXIMUM_ELEVATION, other 0 and 0.
void profile_vertical_range(const diagram_object& diagram, const diagram_frame_options& options, double& z_min,
                            double& z_max);

// Clips the traverse to the rectangle of the data being cut; a traverse
// that misses it is left as it was.
void clip_traverse(double& x1, double& y1, double& x2, double& y2, double rect_x_min, double rect_x_max,
                   double rect_y_min, double rect_y_max);
