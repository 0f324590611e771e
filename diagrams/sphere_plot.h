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
#include "diagrams/sheet_diagram_options.h"

struct datasheet_cells;
class g_object;
class run_context;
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

// The samples as point-map symbols and labels at their projected places;
// a hidden point is moved outside the window.
class sphere_point_plotting_object : public pointmap_object {
public:
    // The point-map options, then X := the longitude column and Y and Z
    // := the latitude column.
    sphere_point_plotting_object(const pointmap_options& points, run_context& context, int longitude_column,
                                 int latitude_column);
    void transform_point(double& x, double& y, double& z) override;

    sphere_view view;
};

class sphere_object {
public:
    // The steps and the refused spacings are reported through the context.
    sphere_object(sphere_2d_options o, run_context& context) : options(std::move(o)), context_(&context) {}

    // The viewer position, then everything into the writer.
    io_error draw(g_object& writer);
    // A new plot "Sphere", drawn, finished and shown; an outline file
    // that cannot be read ends the drawing with its error, and the plot
    // is finished without being shown.
    io_error run();

    const datasheet_cells* grid = nullptr;
    sphere_2d_options options;
    sphere_view view;

private:
    void write_graticule(g_object& writer);
    io_error write_outline(g_object& writer, int layer);
    void write_polylines(g_object& writer);

    run_context* context_;
};

// SPHERE2D.
io_error run_sphere_2d(const datasheet_cells& grid, const sphere_2d_options& options, run_context& context);

// ---- The 3D scene ----

// The point at the longitude and latitude on the sphere of the radius
// round the centroid.
xyz_point sphere_point(const xyz_point& centroid, double longitude, double latitude, double radius);

// Writes the group "Sphere" into the scene, its steps and refused
// spacings reported through the context; an outline file that cannot be
// read ends it with the error (the group is still closed).
io_error write_sphere_scene(v3d_object& scene, const datasheet_cells& grid, const sphere_3d_options& o,
                            run_context& context);

// SPHERE3D: the scene written and closed; an outline file that cannot be
// read gives its error.
io_error run_sphere_3d(const datasheet_cells& grid, const sphere_3d_options& options, run_context& context);
