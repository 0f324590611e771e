#pragma once
// The globe with geographic data from the datasheet: SPHERE2D draws the
// Earth seen from a viewer above a chosen longitude and latitude (or a
// plain longitude-latitude map) with graticule, world outlines, polylines
// and point symbols and labels; SPHERE3D writes nested spherical shells,
// graticule, outlines, polylines, points and labels as a 3D scene.
// Longitudes and latitudes are in degrees, east and north positive.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/point_map.h"

struct datasheet_cells;
class g_object;
class v3d_object;

// ---- World outlines ----

// The line-break record of an outline file.
inline constexpr int16_t outline_break_marker = -32627;

// One 4-byte record: longitude and latitude in minutes of arc.
struct outline_record {
    int16_t longitude = 0, latitude = 0;
    bool is_break() const { return longitude == outline_break_marker; }
};

// The five outline layers: name and file under the program folder.
struct outline_layer {
    const char* name;
    const char* file;
};
extern const outline_layer world_outline_layers[5];

// The program folder's file of the layer.
std::string world_outline_path(int layer);
// All whole records of the file; a trailing part record is ignored.
io_result<std::vector<outline_record>> read_world_outline(const std::string& file);

// ---- The 2D view ----

// The orthographic view of the globe (radius 3432) from a viewer at
// distance 33432 above a longitude and latitude, or the plain map.
struct sphere_view {
    static constexpr double globe_radius = 3432;
    static constexpr double viewer_distance = 33432;
    // The distance from the viewer to the horizon.
    static double horizon_distance();
    // The radius of the visible disc.
    static double disc_radius();

    sphere_view() = default;
    sphere_view(bool spherical, bool transparent, double viewer_longitude, double viewer_latitude);

    // The plot position of a point in degrees; false when it is hidden
    // beyond the horizon (never without the projection or with
    // transparency).
    bool project(double longitude, double latitude, double& x, double& y) const;

    bool spherical = true;
    bool transparent = false;
    double lon0 = 0, lat0 = 0; // radians
    xyz_point viewer;
};

// The viewer's longitude and latitude from a canned location such as
// "Paris (2.35, 48.85)": the text between "(" and ")" split at its first
// ","; an unreadable part gives -1.7e308. False, and the values left as
// they were, without "(" or ",".
bool parse_canned_location(const std::string& text, double& longitude, double& latitude);

struct sphere_2d_options {
    bool spherical_projection = true;
    bool manual_viewer_position = false;
    double viewer_longitude = 0, viewer_latitude = 0;
    std::string canned_location;
    bool transparent = false;
    bool plot_longitude_lines = false, plot_latitude_lines = false;
    TLineTypeRec longitude_line_ltype, latitude_line_ltype;
    int longitude_line_spacing = 30, latitude_line_spacing = 30;
    bool plot_outline[5] = {false, false, false, false, false};
    TLineTypeRec outline_ltype[5];
    int point_x_column = 0, point_y_column = 0;
    bool plot_polylines = false;
    int polyline_x_column = 0, polyline_y_column = 0;
    TLineTypeRec polyline_ltype;
    bool plot_symbols = false;      // SYMAP/PLOT_SYMBOLS
    bool plot_point_labels = false; // RADLAB/PLOT_LABELS

    static sphere_2d_options from_settings();
};

// The samples as point-map symbols and labels at their projected places;
// a hidden point is moved outside the window.
class sphere_point_plotting_object : public pointmap_object {
public:
    // The point-map options, then X := SPHERE2D/POINT_X_COLUMN and Y and Z
    // := SPHERE2D/POINT_Y_COLUMN.
    sphere_point_plotting_object();
    void transform_point(double& x, double& y, double& z) override;

    sphere_view view;
};

class sphere_object {
public:
    explicit sphere_object(sphere_2d_options o) : options(std::move(o)) {}

    // The viewer position, then everything into the writer.
    io_error draw(g_object& writer);
    // A new plot "Sphere", drawn, finished and shown; an outline file
    // that cannot be read is shown and ends the command.
    void run();

    const datasheet_cells* grid = nullptr;
    sphere_2d_options options;
    sphere_view view;

private:
    void write_graticule(g_object& writer);
    io_error write_outline(g_object& writer, int layer);
    void write_polylines(g_object& writer);
};

void run_sphere_2d(const datasheet_cells& grid);

// ---- The 3D scene ----

struct sphere_3d_options {
    bool plot_points = false;
    int point_x_column = 0, point_y_column = 0;
    bool point_fixed_color = true;
    int point_color = 255, point_color_column = 0;
    bool point_fixed_size = true;
    double point_size = 50;
    int point_size_column = 0;
    bool point_fixed_radius = true;
    double point_radius = 6400;
    int point_radius_column = 0;
    bool plot_labels = false;
    int label_column = 0;
    TFont3DRec font;
    double label_radius = 7000;
    bool plot_leaders = false;
    bool plot_polylines = false;
    int polyline_x_column = 0, polyline_y_column = 0;
    bool polyline_fixed_color = true;
    int polyline_color = 0, polyline_color_column = 0;
    int polyline_thickness = 1;
    bool polyline_fixed_radius = true;
    double polyline_radius = 6400;
    int polyline_radius_column = 0;
    // Ionosphere, Mesosphere, Stratosphere, Ozone Layer, Tropopause,
    // Troposphere, Crust, Outer Core, Inner Core.
    bool plot_shell[9] = {};
    double shell_radius[9] = {};
    int shell_color[9] = {};
    bool plot_longitude_lines = false;
    int longitude_line_color = 0, longitude_thickness = 1;
    double longitude_line_spacing = 30;
    bool plot_latitude_lines = false;
    int latitude_line_color = 0, latitude_thickness = 1;
    double latitude_line_spacing = 30;
    bool plot_outline[5] = {};
    int outline_color[5] = {};
    int outline_thickness[5] = {1, 1, 1, 1, 1};
    xyz_point centroid;
    double resolution = 5;

    static sphere_3d_options from_settings();
};

// The point at the longitude and latitude on the sphere of the radius
// round the centroid.
xyz_point sphere_point(const xyz_point& centroid, double longitude, double latitude, double radius);

// Writes the group "Sphere" into the scene; an outline file that cannot
// be read ends it with the error (the group is still closed).
io_error write_sphere_scene(v3d_object& scene, const datasheet_cells& grid, const sphere_3d_options& o);

void run_sphere_3d(const datasheet_cells& grid);
