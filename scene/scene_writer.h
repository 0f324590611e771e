#pragma once
// The 3D scene writer: every 3D result of the main program reaches the 3D
// viewer as one scene XML document written by a v3d_object.
//
// The document is written element by element while it is built, as
// indented text, and nothing of it is kept in memory. Legends belong in
// the LEGENDS section, which comes before the objects, although routines
// add them at any time: the head of the document and every legend go to
// the main scene file, the object tree to the group file (a temporary
// file of this run in the user folder, make_temp_file_name), and
// finishing appends the group file to the main one and deletes it. The main scene file is written under a temporary name beside its
// destination (untitled.xml in the project folder, or GENERAL 3D_OUTPUT in
// batch mode) and renamed over it when the document is complete, so a
// failed run leaves the previous scene as it was.
//
// The file declares ISO-8859-1: characters beyond it are written as
// character references. Reals are written in fixed notation with "." and
// no grouping whatever the locale.
//
// A failed write does not throw: the writer keeps the first failure
// (error()), writes nothing more, and finish() returns it and hands
// nothing to the viewer.
//
// Files the scene links (grids, models, pictures) are named relative to
// the scene's folder when they lie inside it, otherwise by their full
// path: the viewer joins bare names to the scene's folder.
//
// Creating a writer makes it the current writer g_scene_writer; freeing
// it clears that. A second writer while one is alive is refused (the two
// would share the fixed backup file name).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/style_records.h"
#include "scene/scene_options.h"

class run_context;

// What the layers above hand the scene writer, reached through
// scene_hooks(); reset_services() empties it.
struct scene_services {
    // Starts the 3D viewer on a finished scene file. Empty: the viewer
    // beside the program (start_3d_viewer) when it is installed, otherwise
    // the status line and log say where the scene was written.
    std::function<void(const std::string& scene_file)> start_viewer;
};
scene_services& scene_hooks();

// A grid surface: a group named name holding the grid file as an
// ELEVGRID (or, flat, a FLATGRID at the elevation), then the grid's 3D
// faults (GRIDMAP PLOT_3D_FAULTS), its perimeter tubes and its skirt.
struct grid_surface_element {
    std::string name;
    std::string grid_file;      // a bare name lies in the project folder
    bool flat = false;
    double elevation = 0;
    // A grid of 0 and 1 drawn in two colours through BCOLORS.TAB.
    bool boolean_colours = false;
    int32_t false_colour = 0;
    int32_t true_colour = 0;
    int fill_code = 0;          // 0 ftSolid, 1 ftWire, 2 ftPoints, 3 ftHidden
    int scheme_code = 0;        // colour scheme codes of write_color_scheme
    std::string colour_table_file;
    int32_t colour1 = 255;      // the scheme's first colour
    double minimum = 0;
    double maximum = 0;
    bool skirt = false;
    bool perimeter = false;
};

// A solid model: an ISOSURFACE at the lower of the two range values, or a
// MODEL3D of voxels (model type 1) or points (2) with its display filter.
struct solid_model_element {
    std::string model_file;     // a bare name lies in the project folder
    std::string name;
    bool isosurface = false;
    int model_type = 1;
    std::string colour_table_file;
    int scheme_code = 0;
    double minimum = 0;
    double maximum = 0;
    bool filter = false;
    double filter_minimum = 0;
    double filter_maximum = 0;
    double null_value = -1e27;
};

// The box of everything written that widens the extents; it starts empty
// (minimum 1e27, maximum -1e27 on each axis).
struct scene_extents {
    xyz_point min{1e27, 1e27, 1e27};
    xyz_point max{-1e27, -1e27, -1e27};
};

// A picture on a rectangle of four corners, with an optional mask colour
// drawn transparent; a clipped bitmap adds the pixel rectangle it shows.
struct pixel_rectangle {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct bitmap_element {
    std::string name;
    std::string picture_file;
    bool mask_enabled = false;
    int32_t mask_colour = 0;
    xyz_point corners[4];
};

// A box: its faces as a cube of the base rectangle and height, its twelve
// edges as lines.
struct cube_element {
    bool faces = false;
    int32_t face_colour = 0;
    bool edges = true;
    int32_t edge_colour = 0;
    int32_t edge_width = 1;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
};

struct vertical_tank_element {
    std::string name;
    int32_t colour = 0;
    double transparency = 1;
    xyz_point base;
    double radius = 0;
    double height = 0;
    bool label = false;
    TFont3DRec font;
    bool leader_lines = false;
};

struct arrow_element {
    std::string name;
    xyz_point point;
    double azimuth = 0, plunge = 0, length = 0, radius = 0;
    int32_t colour = 0;
};

struct disk_element {
    std::string name;
    xyz_point centre;
    double azimuth = 0, dip = 0;
    int32_t colour = 0;
    double thickness = 0, radius = 0;
};

// A symbol of the symbol library (TABLES SYMBOL_TABLE) as 3D strokes of
// size per ten symbol units: flat in the horizontal plane turned by the
// azimuth, or upright facing along the azimuth and tilted from the
// vertical by tilt degrees.
struct symbol_3d_element {
    xyz_point centre;
    int symbol_number = 0;
    int32_t colour = 0;
    int32_t line_width = 1;
    double size = 1;
    bool flat = true;
    double azimuth = 0;
    double tilt = 0;
};

class file_replacement;
class grid_object;
class solid_model_object;
struct datasheet_cells;
struct tube_options;
struct panel_options;
struct horizontal_tank_options;
struct vertical_tank_options;
struct sphere_options;
struct floating_bitmap_options;
struct picture_cube_options;
struct triangle_options;
struct drape_options;
struct pointer_options;
struct prismgram_options;
struct urchingram_options;
struct survey_table;

// The volume of the voxels of each G-Value (within 0.0001; NaN matches
// nothing), in one pass over the model: the voxel volume added once per
// matching voxel, so each sum is the one a pass per type gives.
std::vector<double> lithology_volumes(const solid_model_object& model, const std::vector<double>& gvalues,
                                      run_context& context);

class v3d_object {
public:
    // The colours of the colour schemes that callers do not choose.
    static constexpr int32_t red = 255;
    static constexpr int32_t navy = 8388608;

    // Creates both files and writes the head of the document; the current
    // output is then the group file at depth 2. A file that cannot be
    // created leaves the writer closed with the reason in error(); a
    // caller that hands that reason on takes it with finish(), so that the
    // destructor does not tell it a second time. The writer works with the options given and says what it has to say
    // through the context, which must outlive it.
    v3d_object(const scene_options& options, run_context& context);
    // The same with the options read now and the program's context, for
    // the callers that do not read their options themselves yet.
    v3d_object();
    // finish() when it has not run; a failure it gives is shown then.
    // Clears g_scene_writer when it is this writer.
    ~v3d_object();
    v3d_object(const v3d_object&) = delete;
    v3d_object& operator=(const v3d_object&) = delete;

    // Completes the document (closing tags, the group file appended and
    // deleted, the main file renamed into place), copies it to
    // vs3d_backup.xml in the project folder and starts the viewer on it
    // (in batch mode only with GENERAL 3D_DISPLAY). The first failure of
    // the document is returned and nothing is handed on; a failed backup
    // copy is returned too, after the hand-off. Runs once.
    io_error finish();

    bool is_open() const { return current_ != nullptr; }
    const io_error& error() const { return error_; }
    // The destination of the document and the group file.
    const std::string& scene_file() const { return main_name_; }
    const std::string& group_file() const { return group_name_; }
    const scene_extents& extents() const { return extents_; }
    int depth() const { return depth_; }
    cage_settings& cage() { return options_.cage; }
    // How the document names a file it links: relative to the scene's
    // folder when inside it, otherwise the full path.
    std::string linked_file_name(const std::string& path) const;

    // ---- Document, nesting and text ----

    void use_main_file();
    void use_group_file();
    // One line written to the current output as it stands (callers may add
    // their own lines between the writer's elements).
    void write_raw_line(const std::string& line);
    // indent "<" name [" " attributes] ">"; the depth grows by one. The
    // attribute text is written unchanged: callers build it with its
    // quotes (Enabled="y").
    void open_element(const std::string& name, const std::string& attributes = {});
    // The depth shrinks by one; indent "</" name ">".
    void close_element(const std::string& name);
    // Three blanks a level; empty at depth 0 or below.
    std::string indent() const;
    // The five XML special characters as entities; control characters that
    // XML cannot hold become blanks; everything else is copied.
    static std::string escape_xml(const std::string& text);

    void widen_extents(const xyz_point& point);
    // The grid's x and y range and, unless flat, its z range.
    io_error widen_extents_by_grid(const std::string& grid_file, bool flat);
    // Each axis's range one node spacing beyond the model's.
    io_error widen_extents_by_model(const std::string& model_file);

    // ---- Simple elements (one line each) ----

    void write_text_element(const std::string& name, const std::string& value);
    void write_integer_element(const std::string& name, int64_t value);
    void write_real_element(const std::string& name, double value);
    void write_transparency(double value);
    void write_flag_element(const std::string& name, bool flag);
    // Windows colour value (negative: a system colour); empty name: COLOR.
    void write_color(int32_t colour, const std::string& name = {});
    void write_location(int location_code);
    void write_mask_color(bool enabled, int32_t colour);
    void write_vertex(const xyz_point& point);
    // Written at the start of the line, without indentation.
    void write_pixels(const pixel_rectangle& pixels);
    void write_info(const std::string& text);
    void begin_group(const std::string& name);
    // Closes the group and names it in a comment.
    void end_group(const std::string& name);

    // ---- Composite elements ----

    void write_font(const std::string& font_name, int32_t size, int32_t colour);
    void write_fill_type(int fill_code, int32_t point_size, int32_t line_width);
    void begin_lines(const std::string& name, int32_t colour, int32_t line_width);
    void write_corners(const xyz_point& p1, const xyz_point& p2);
    void write_rectangle(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, const xyz_point& p4);
    void write_bitmap(const bitmap_element& bitmap);
    void write_clip_bitmap(const bitmap_element& bitmap, const pixel_rectangle& pixels);
    void write_segment(const xyz_point& p, const xyz_point& q);
    void end_lines(const std::string& name);
    void write_line(const std::string& name, int32_t colour, int32_t line_width, const xyz_point& p,
                    const xyz_point& q);
    // A polyline in the line type's colour and width; vertices follow.
    void begin_polyline(const std::string& name, const TLineTypeRec& line_type);
    void end_polyline(const std::string& name);
    void begin_polygon(const std::string& name, int32_t colour);
    void end_polygon();
    void begin_triangle_list(const std::string& name, int32_t colour);
    void end_triangle_list(const std::string& name);
    // Filled: a triangle strip a, b, d, c; otherwise the four sides.
    void write_quad(const std::string& name, int32_t colour, int32_t line_width, bool filled, const xyz_point& a,
                    const xyz_point& b, const xyz_point& c, const xyz_point& d);
    // Filled: a TRIANGLE named "Triangle"; otherwise the outline as LINES
    // "Triangle Outline".
    void write_triangle(int32_t colour, int32_t line_width, bool filled, const xyz_point& a, const xyz_point& b,
                        const xyz_point& c);
    void begin_cylinders(const std::string& name, bool capped);
    void write_cylinder(int32_t colour, const xyz_point& end1, const xyz_point& end2, double radius);
    void end_cylinders(const std::string& name);
    void write_single_cylinder(const std::string& name, bool capped, int32_t colour, const xyz_point& end1,
                               const xyz_point& end2, double radius);
    void write_cone(const std::string& name, double radius, int32_t colour, const xyz_point& base,
                    const xyz_point& top);
    void write_disk(const disk_element& disk);
    void begin_oblates(const std::string& name);
    void write_oblate(const xyz_point& centre, int32_t colour, double horizontal_radius, double vertical_radius);
    void end_oblates(const std::string& name);
    void write_oblate_object(const xyz_point& centre, int32_t colour, double horizontal_radius,
                             double vertical_radius, const std::string& name);
    void write_arrow(const arrow_element& arrow);
    void write_cube(const cube_element& cube);
    void write_horizontal_tank(const std::string& name, int32_t colour, double transparency, double radius,
                               const xyz_point& end1, const xyz_point& end2);
    void write_vertical_tank(const vertical_tank_element& tank);
    // A text group in a 3D font; items of caption, text position and
    // leader anchor follow.
    void begin_text(const std::string& name, const TFont3DRec& font, bool leader_lines);
    void write_text_item(const std::string& caption, const xyz_point& text_position, const xyz_point& anchor);
    void end_text(const std::string& name);
    // A text group named with the text holding the one item; nothing for
    // an empty text.
    void write_label_at(const xyz_point& anchor, const xyz_point& text_position, const std::string& text,
                        const TFont3DRec& font, bool leader_lines);
    // A text group "Text" with leader lines, through g_scene_writer.
    static void write_label(const xyz_point& anchor, const xyz_point& text_position, const TFont3DRec& font,
                            const std::string& caption);
    // A symbol library that cannot be read, or a symbol it lacks, is
    // returned; the LINES element then holds no strokes.
    io_error write_symbol_3d(const symbol_3d_element& symbol);
    // Nothing when the file exists and is a raster kind the program reads;
    // otherwise the reason.
    static io_error check_picture_file(const std::string& file_name);

    // ---- Perimeter cage ----

    // The group "Perimeter Cage" around the box of the cage options'
    // dimension method. A method other than 0 to 2, a spacing of zero or
    // less, or the scene extents of an empty scene draw nothing and say
    // why on the status line.
    void plot_perimeter_cage();

    // ---- Colour schemes and legends ----

    // One TABLE of all lithology (1), stratigraphy (2) or well
    // construction (3) types of the project database.
    void write_pattern_table(int table_kind);
    void write_color_scheme(int scheme_code, const std::string& colour_table_file, int32_t colour1, double minimum,
                            double maximum, int32_t colour2, int32_t colour3);
    void write_lithology_legend();
    void write_stratigraphy_legend();
    void write_well_construction_legend();
    // A colour legend (red, navy, red); scheme codes 4 and 5 write the
    // lithology or stratigraphy pattern legend instead.
    void write_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                      double minimum, double maximum, int location_code, double horizontal_offset,
                      double vertical_offset, bool frame);
    // The same with red, colour2 and colour3.
    void write_legend_colors(const std::string& name, int scheme_code, const std::string& colour_table_file,
                             double minimum, double maximum, int32_t colour2, int32_t colour3, int location_code,
                             double horizontal_offset, double vertical_offset, bool frame);
    // Cold-to-hot legends styled by IDATA_LEGEND or PDATA_LEGEND.
    void write_idata_legend(const std::string& name, double minimum, double maximum);
    void write_pdata_legend(const std::string& name, double minimum, double maximum);
    // The volume and mass of each lithology type shown in legends, as
    // notes in the group "Lithology Volumetrics". A model that cannot be
    // loaded is returned and nothing is written.
    io_error write_lithology_volumetrics(const std::string& model_file);
    // A colour legend placed by the I-Data placement (data kinds 31, 33),
    // the P-Data placement (34) or at location 0 (any other kind).
    void write_model_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                            double minimum, double maximum, int data_kind);

    // ---- Grid and model elements ----

    // A grid that cannot be loaded, or BCOLORS.TAB that cannot be written,
    // is returned; the elements naming the file are written all the same.
    io_error write_grid_surface(const grid_surface_element& surface);
    // A model that cannot be loaded is returned; the element is written.
    io_error write_solid_model(const solid_model_element& model);
    // An upright grid (distance along against elevation) stood between
    // corner 1 (its first column and last row) and corner 2 (its last
    // column and first row): the viewer puts the grid's first and last
    // nodes on the corners. Scheme codes as in write_color_scheme (red,
    // navy, red). The corners widen the extents.
    void write_vertical_grid(const std::string& name, const std::string& grid_file,
                             const std::string& colour_table_file, int scheme_code, const xyz_point& corner1,
                             const xyz_point& corner2, double minimum, double maximum);
    // A stratigraphic unit between a top and a base grid; where the unit is
    // thinner than the minimum thickness it is drawn with the second
    // transparency. The extents are widened by both grids (x, y and z); a
    // grid that cannot be loaded is returned, the element written all the
    // same.
    io_error write_strat_unit(const std::string& name, const std::string& top_grid_file,
                              const std::string& base_grid_file, bool sides, int32_t colour, bool smooth_fill,
                              double transparency, double minimum_thickness, double minimum_thickness_transparency);

    // ---- Objects from datasheet rows (scene_objects.h) ----
    //
    // Each draws one object per data row inside a group. Numeric cells
    // are read as coordinates (a trailing S or W negative); a row is drawn
    // only when every number it needs is there, others are skipped. A
    // colour cell that is empty reads as 0.

    // A capped tube per row from point 1 to point 2.
    void plot_tubes(const datasheet_cells& sheet, const tube_options& options);
    // A picture per row with a picture file, on the four corners
    // (horizontal) or on the upright rectangle from point 1 to point 2
    // between the two elevations (vertical).
    void plot_horizontal_panels(const datasheet_cells& sheet, const panel_options& options);
    void plot_vertical_panels(const datasheet_cells& sheet, const panel_options& options);
    bool plot_horizontal_tanks(const datasheet_cells& sheet, const horizontal_tank_options& options);
    bool plot_vertical_tanks(const datasheet_cells& sheet, const vertical_tank_options& options);
    // Boxes of up to six pictures. No perimeter cage is drawn for the
    // scene afterwards.
    void plot_picture_cubes(const datasheet_cells& sheet, const picture_cube_options& options);
    void plot_spheres(const datasheet_cells& sheet, const sphere_options& options);
    void plot_triangles(const datasheet_cells& sheet, const triangle_options& options);
    // False, having said why, when the picture is not one the program
    // reads; nothing is written then.
    bool write_floating_bitmap(const floating_bitmap_options& options);
    // The picture over its grid, raised by the vertical offset through a
    // copy of the grid beside the picture. False, having said why, when the
    // picture or the grid cannot be read or the raised copy written.
    bool write_image_drape(const drape_options& options);
    // A deviated hole as a chain of uncapped tubes in random colours, one
    // per depth step of the station table; a table without stations
    // writes nothing.
    void plot_survey_tube(const survey_table& stations, double radius);

    // ---- Direction diagrams from datasheet rows ----

    // An arrow at each row's point along its direction and inclination.
    void plot_pointers(const datasheet_cells& sheet, const pointer_options& options);
    // Arrows from the origin, one per row (and its opposite when
    // bidirectional).
    void plot_urchingram(const datasheet_cells& sheet, const urchingram_options& options);
    // A wedge from the origin per row over its range of azimuths and
    // inclinations.
    void plot_prismgram(const datasheet_cells& sheet, const prismgram_options& options);

private:
    using legend_place = scene_legend_place;

    void widen_extents_by(const grid_object& grid, bool flat);
    std::FILE* create_scene_file(const std::string& name, bool temporary_name);
    void put_line(const std::string& line);
    void fail(io_error error);
    void write_pattern_legend(const pattern_legend_settings& legend, const char* type, const char* title);
    legend_place place_apart(const legend_place& wanted) const;
    struct legend_style {
        TFont3DRec font;
        int decimals = 0;
        double scaler = 1.0;
    };
    void write_legend_with_colours(const std::string& name, int scheme_code, const std::string& colour_table_file,
                                   double minimum, double maximum, int32_t colour2, int32_t colour3,
                                   const legend_place& place, bool frame);
    void write_colour_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                             double minimum, double maximum, int32_t colour2, int32_t colour3,
                             const legend_place& place, bool frame, const legend_style& style);
    void write_data_legend(const data_legend_settings& legend, const std::string& name, double minimum, double maximum);
    void write_3d_faults(grid_object& grid, bool flat, double elevation);
    void write_grid_perimeter(grid_object& grid, bool flat, double elevation);
    void write_grid_skirt(grid_object& grid, bool flat, double elevation);
    void hand_to_viewer();

    scene_options options_;
    run_context* context_;
    // The places of the legends written so far, for placing pattern
    // legends apart.
    std::vector<legend_place> legend_places_;

    std::string main_name_, group_name_;
    // The main file is written under its replacement's temporary name.
    std::unique_ptr<file_replacement> main_replacement_;
    std::FILE* main_ = nullptr;
    std::FILE* group_ = nullptr;
    std::FILE* current_ = nullptr;
    io_error error_;
    bool finished_ = false;
    scene_extents extents_;
    int depth_ = 0;
};

// The current scene writer: set when a writer is created, cleared when it
// is freed; element writers of other subsystems write through it. Null
// when none.
extern v3d_object* g_scene_writer;
