/*
 * Draws a globe from datasheet rows and world outline files, either as a flat plot or as a 3D
 * scene. The 2D path copies the options into an object, settles the viewer position, builds the
 * view from it and then sends graticule, outlines, polylines and points through that one
 * projection, so the view must be set before anything is projected. The 3D path turns longitude,
 * latitude and radius into scene coordinates round a centroid and tests no point for visibility.
 * Both share the outline reader and the marker for an unreadable cell, and both stop at the first
 * outline file that fails.
 */
#include "diagrams/sphere_plot.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

namespace {

// Marks a cell or text without a number. Callers compare with == against this exact value, so it
// must be passed on unchanged and never enter arithmetic before the test.
constexpr double sphere_unreadable = -1.7e308;
constexpr double sphere_degrees = 0.017453292519943295;

// A cell as a number, -1.7e308 when it is none.
double sphere_cell(const datasheet_cells& grid, int column, int row)
{
    double v = sphere_unreadable;
    // A grid without a cell function reads as having no numbers, so callers need no separate check
    // before reading a coordinate.
    if (!grid.cell || !parse_coordinate_text(grid.cell(column, row), v)) return sphere_unreadable;
    return v;
}

std::string sphere_trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Once one non-blank character is known to exist, the search from the end below must succeed
    // too, so its result needs no check.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The values first, first + step, ... up to last (inclusive, within
// rounding); none for a step that is not positive.
std::vector<double> sphere_steps(double first, double last, double step)
{
    std::vector<double> v;
    // Written as !(step > 0) so that a NaN is refused as well; a zero or negative step would never
    // pass the end of the range and the loop would not stop.
    if (!(step > 0) || !std::isfinite(step)) return v;
    for (int k = 0;; ++k) {
        // Multiplying afresh each time keeps rounding errors from adding up, and the 1e-9 margin
        // below keeps the end value in. From -180 to 180 by 30 this gives 13 values, with both
        // -180 and 180 among them.
        const double x = first + k * step;
        if (x > last + 1e-9) break;
        v.push_back(x);
    }
    return v;
}

// Only reports the value. Leaving the lines out is up to the caller, either by skipping the loop
// or because sphere_steps returns nothing for such a step.
void refuse_spacing(run_context& context, const std::string& section, const std::string& key, double value)
{
    context.error(section + " " + key + " is " + format_real(6, value) +
                  "; the lines need a spacing above 0, so they are left out.");
}

// The order must match the shell array in the 3D options, since one index picks both the name and
// the settings.
const char* const shell_names[9] = {"Ionosphere", "Mesosphere", "Stratosphere", "Ozone Layer", "Tropopause",
                                    "Troposphere", "Crust",     "Outer Core",   "Inner Core"};
// Index of "Crust" in shell_names. The radius of this shell also carries the 3D graticule and
// outlines.
constexpr int crust_shell = 6;

} // namespace

// The order must match the outline arrays of both the 2D and 3D options: a layer number picks the
// file here and the switch and line style there.
const outline_layer world_outline_layers[5] = {{"Coastlines", "Tables/earth_01.dat"},
                                               {"Islands", "Tables/earth_02.dat"},
                                               {"Rivers", "Tables/earth_03.dat"},
                                               {"Countries", "Tables/earth_04.dat"},
                                               {"States", "Tables/earth_05.dat"}};

std::string world_outline_path(int layer)
{
    // The two parts are joined with no separator between them, so the folder text has to end with
    // its own. The layer must be 0 to 4, as it is not checked.
    return program_folder + world_outline_layers[layer].file;
}

io_result<std::vector<outline_record>> read_world_outline(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return io_error{std::filesystem::exists(file) ? io_error_code::cannot_open : io_error_code::not_found,
                        "Cannot open the world outline file \"" + file + "\"."};
    std::vector<outline_record> records;
    unsigned char b[4];
    // A read that gets fewer than 4 bytes fails and ends the loop, which is how a trailing part
    // record is dropped without an error.
    while (in.read(reinterpret_cast<char*>(b), 4)) {
        outline_record r;
        // Low byte first, whatever the byte order of the machine. Going through uint16_t to
        // int16_t restores the sign: bytes 8D 80 make 32909, which becomes -32627, the break
        // marker.
        r.longitude = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        r.latitude = static_cast<int16_t>(static_cast<uint16_t>(b[2] | (b[3] << 8)));
        records.push_back(r);
    }
    // Reaching the end of the file also makes the read fail but does not set bad(), so only a real
    // input error is reported here. Records read before it are then discarded.
    if (in.bad()) return io_error{io_error_code::cannot_read, "Cannot read the world outline file \"" + file + "\"."};
    return records;
}

// ---- 2D ----

double sphere_view::horizon_distance()
{
    // Length of the tangent from the viewer to the globe, from the right triangle with the globe's
    // radius: sqrt(33432² - 3432²) is about 33255.4.
    return std::sqrt(viewer_distance * viewer_distance - globe_radius * globe_radius);
}

double sphere_view::disc_radius()
{
    // The tangent points form a circle slightly smaller than the globe's own outline. By similar
    // triangles its radius is 3432 * 33255.4 / 33432, about 3413.9, and points projected from the
    // visible side stay inside it.
    return globe_radius * horizon_distance() / viewer_distance;
}

sphere_view::sphere_view(bool spherical_, bool transparent_, double viewer_longitude, double viewer_latitude)
    : spherical(spherical_), transparent(transparent_), lon0(viewer_longitude * sphere_degrees),
      lat0(viewer_latitude * sphere_degrees)
{
    // The axes put longitude 0 on +y, 90 east on +x and north on +z. project() must use the same
    // layout, because it subtracts this position from the point's.
    viewer = {viewer_distance * std::cos(lat0) * std::sin(lon0), viewer_distance * std::cos(lat0) * std::cos(lon0),
              viewer_distance * std::sin(lat0)};
}

bool sphere_view::project(double longitude, double latitude, double& x, double& y) const
{
    if (!spherical) {
        x = longitude, y = latitude;
        return true;
    }
    // The point's offset from the viewer is turned onto the screen's right and up axes. Both axes
    // are perpendicular to the line of sight, so the viewer's own position cancels out, the
    // globe's centre lands on 0, 0 and distance causes no shrinking.
    const double lon = longitude * M_PI / 180, lat = latitude * M_PI / 180;
    const double dx = globe_radius * std::cos(lat) * std::sin(lon) - viewer.x;
    const double dy = globe_radius * std::cos(lat) * std::cos(lon) - viewer.y;
    const double dz = globe_radius * std::sin(lat) - viewer.z;
    x = dx * std::cos(lon0) - dy * std::sin(lon0);
    y = -dx * std::sin(lat0) * std::sin(lon0) - dy * std::sin(lat0) * std::cos(lon0) + dz * std::cos(lat0);
    // A point farther away than the horizon lies behind the globe. With the viewer over 0, 0, the
    // point at longitude 90 on the equator is about 33608 away, more than 33255.4, so it is
    // hidden. x and y are filled in even then.
    return transparent || std::sqrt(dx * dx + dy * dy + dz * dz) <= horizon_distance();
}

bool parse_canned_location(const std::string& text, double& longitude, double& latitude)
{
    const size_t open = text.find('(');
    if (open == std::string::npos) return false;
    // The search starts at the opening bracket, so an earlier ")" is ignored. Without a closing
    // one, the rest of the text is taken.
    const size_t close = text.find(')', open);
    const std::string inside = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    const size_t comma = inside.find(',');
    if (comma == std::string::npos) return false;
    double lon = sphere_unreadable, lat = sphere_unreadable;
    if (!parse_coordinate_text(sphere_trimmed(inside.substr(0, comma)), lon)) lon = sphere_unreadable;
    if (!parse_coordinate_text(sphere_trimmed(inside.substr(comma + 1)), lat)) lat = sphere_unreadable;
    // The outputs are written only after both brackets and comma have been dealt with, so text
    // that fails those tests leaves the caller's position as it was.
    longitude = lon, latitude = lat;
    return true;
}

sphere_point_plotting_object::sphere_point_plotting_object(const pointmap_options& points, run_context& context,
                                                           int longitude_column, int latitude_column)
    : pointmap_object(points, context)
{
    // These replace the columns after the base class has been built from the point-map options, so
    // the globe's own column choice wins.
    x_column = longitude_column;
    y_column = latitude_column;
    z_column = y_column;
}

void sphere_point_plotting_object::transform_point(double& x, double& y, double& z)
{
    double px = 0, py = 0;
    // The substitute position lies well beyond the window of -4000 to 4000 that draw() sets for
    // the projected globe. Without the projection nothing is hidden, so this branch is not taken.
    if (!view.project(x, y, px, py)) px = -20000, py = -20000;
    x = px, y = py;
}

void sphere_object::write_graticule(g_object& writer)
{
    // Draws one short chord of a graticule line. A chord with either end hidden is dropped whole
    // rather than cut at the horizon, so a line can stop up to one 5 degree step short of the
    // disc's edge.
    const auto segment = [&](const TLineTypeRec& type, double lon1, double lat1, double lon2, double lat2) {
        double x1, y1, x2, y2;
        if (!view.project(lon1, lat1, x1, y1) || !view.project(lon2, lat2, x2, y2)) return;
        // On the projected globe the latitude line at 90 shrinks to a single point, and its chords
        // are skipped here. On the plain map the same line has real length and is drawn.
        if (distance_2d(x1, y1, x2, y2) < 1e-7) return;
        writer.write_line(0, type, x1, y1, x2, y2, true);
    };
    const sphere_2d_options& o = options;
    if (o.plot_longitude_lines) {
        context_->status("Plotting longitude lines ...");
        if (o.longitude_line_spacing <= 0)
            refuse_spacing(*context_, "SPHERE2D", "LONGITUDE_LINE_SPACING", o.longitude_line_spacing);
        // A spacing refused just above gives an empty list here, so nothing is drawn for it.
        for (const double lon : sphere_steps(-180, 180, o.longitude_line_spacing))
            for (int lat = -90; lat < 90; lat += 5) segment(o.longitude_line_ltype, lon, lat, lon, lat + 5);
    }
    if (o.plot_latitude_lines) {
        context_->status("Plotting latitude lines ...");
        if (o.latitude_line_spacing <= 0) {
            refuse_spacing(*context_, "SPHERE2D", "LATITUDE_LINE_SPACING", o.latitude_line_spacing);
        } else {
            // At least one line, even when the first lies beyond 90.
            double lat = o.latitude_line_spacing - 90.0;
            // With a spacing of 30 the lines fall at -60, -30, 0, 30, 60 and 90; the south pole is
            // not among them.
            do {
                for (int lon = -180; lon < 180; lon += 5) segment(o.latitude_line_ltype, lon, lat, lon + 5, lat);
                lat += o.latitude_line_spacing;
            } while (lat <= 90);
        }
    }
}

namespace {

// The runs of visible points in the writer's point list: a run of two or
// more points becomes a polyline, a shorter one is dropped.
struct sphere_run {
    // The run has no storage of its own: it borrows the writer's shared point list, so callers
    // clear that list first and nothing else may add points while a run is open.
    g_object& writer;
    const TLineTypeRec& type;
    void add(double x, double y) { writer.points.Add({x, y}); }
    void end()
    {
        if (writer.points.Count() >= 2) writer.write_polyline(0, type, polyline_fields{}, true);
        writer.points.Clear();
    }
};

} // namespace

io_error sphere_object::write_outline(g_object& writer, int layer)
{
    const std::string file = world_outline_path(layer);
    context_->status(std::string("Plotting ") + world_outline_layers[layer].name + " (" + file + ") ...");
    const io_result<std::vector<outline_record>> records = read_world_outline(file);
    if (!records.ok()) return records.error;
    writer.points.Clear();
    sphere_run run{writer, options.outline[layer].ltype};
    for (const outline_record& r : records.value) {
        double x, y;
        // The break test comes first so that a marker is never projected as a coordinate. Minutes
        // become degrees by dividing by 60, so 141 gives 2.35. A hidden point also ends the run,
        // which keeps a line from jumping across the globe to where it reappears.
        if (!r.is_break() && view.project(r.longitude / 60.0, r.latitude / 60.0, x, y))
            run.add(x, y);
        else
            run.end();
    }
    // The last run may end with the file rather than with a break record, so it has to be flushed
    // here.
    run.end();
    return {};
}

void sphere_object::write_polylines(g_object& writer)
{
    context_->status("Plotting polylines ...");
    writer.points.Clear();
    sphere_run run{writer, options.polyline_ltype};
    // Rows are read from 1, leaving out row 0. A row with an unreadable coordinate separates two
    // polylines, as does a hidden point; without a grid there are no rows.
    for (int row = 1; grid && row < grid->row_count; ++row) {
        const double lon = sphere_cell(*grid, options.polyline_x_column, row);
        const double lat = sphere_cell(*grid, options.polyline_y_column, row);
        double x, y;
        if (lon != sphere_unreadable && lat != sphere_unreadable && view.project(lon, lat, x, y))
            run.add(x, y);
        else
            run.end();
    }
    run.end();
}

io_error sphere_object::draw(g_object& writer)
{
    sphere_2d_options& o = options;
    // The result is ignored on purpose of the flow: text that cannot be split leaves the longitude
    // and latitude already in the options in use. The object's own copy of the options is updated.
    if (!o.manual_viewer_position) parse_canned_location(o.canned_location, o.viewer_longitude, o.viewer_latitude);
    view = sphere_view(o.spherical_projection, o.transparent, o.viewer_longitude, o.viewer_latitude);
    if (o.spherical_projection)
        writer.write_arc(0, make_line_type(0, 1, 0), 0, 0, sphere_view::disc_radius(), 0, 360, 1);
    write_graticule(writer);
    // A failing layer returns at once, so the later layers, the polylines and the points are not
    // drawn, while what was already written stays in the writer.
    for (int layer = 0; layer < 5; ++layer)
        if (o.outline[layer].plot)
            if (io_error e = write_outline(writer, layer)) return e;
    if (o.plot_polylines) write_polylines(writer);
    if (o.plot_symbols || o.plot_point_labels) {
        sphere_point_plotting_object points(o.points, *context_, o.point_x_column, o.point_y_column);
        // The grid, the writer and the finished view are handed over after construction and must
        // all be in place before plot_points() is called.
        points.grid = grid;
        points.writer = &writer;
        points.view = view;
        if (o.spherical_projection) {
            points.window_set = true;
            points.window_x_min = points.window_y_min = -4000;
            points.window_x_max = points.window_y_max = 4000;
        }
        points.plot_points();
    }
    return {};
}

io_error sphere_object::run()
{
    diagram_object plot(1, "Sphere");
    // The error is held rather than returned at once, so that the plot is finished on both paths.
    const io_error e = draw(plot);
    // A drawing that ended early leaves the plot unshown.
    plot.finish(true, !e, 1.0);
    return e;
}

io_error run_sphere_2d(const datasheet_cells& grid, const sphere_2d_options& options, run_context& context)
{
    // The object takes its own copy of the options, so the position worked out in draw() does not
    // reach the caller's. The grid is only pointed to and has to outlive the call.
    sphere_object sphere(options, context);
    sphere.grid = &grid;
    return sphere.run();
}

// ---- 3D ----

xyz_point sphere_point(const xyz_point& c, double longitude, double latitude, double radius)
{
    // Here 90 degrees east falls on -x, the opposite of the 2D view's axes: with centroid 0, 0, 0
    // and radius 6400, longitude 90 on the equator gives -6400, 0, 0. Do not mix coordinates from
    // the two.
    const double lon = longitude * sphere_degrees, lat = latitude * sphere_degrees;
    return {c.x - radius * std::cos(lat) * std::sin(lon), c.y + radius * std::cos(lat) * std::cos(lon),
            c.z + radius * std::sin(lat)};
}

namespace {

io_error sphere_scene_body(v3d_object& scene, const datasheet_cells& grid, const sphere_3d_options& o,
                           run_context& context)
{
    for (int k = 0; k < 9; ++k)
        if (o.shell[k].plot)
            scene.write_oblate_object(o.centroid, o.shell[k].colour, o.shell[k].radius, o.shell[k].radius,
                                      shell_names[k]);
    // Taken whether or not the crust shell itself is plotted, since the graticule and outlines lie
    // on this radius.
    const double crust = o.shell[crust_shell].radius;
    // The resolution is the step in degrees between the vertices along a graticule line; 5 gives
    // 37 vertices from pole to pole. A refused value drops both sets of lines but not the rest of
    // the scene.
    const bool resolution_ok = o.resolution > 0 && std::isfinite(o.resolution);
    if ((o.plot_longitude_lines || o.plot_latitude_lines) && !resolution_ok)
        refuse_spacing(context, "SPHERE3D", "RESOLUTION", o.resolution);
    if (o.plot_longitude_lines && resolution_ok) {
        context.status("Plotting longitude lines ...");
        if (!(o.longitude_line_spacing > 0)) refuse_spacing(context, "SPHERE3D", "LONGITUDE_LINE_SPACING", o.longitude_line_spacing);
        scene.begin_group("Longitude Lines");
        const TLineTypeRec type = make_line_type(o.longitude_line_color, o.longitude_thickness, 0);
        for (const double lon : sphere_steps(-180, 180, o.longitude_line_spacing)) {
            const std::string name = "Longitude = " + format_real(1, lon);
            scene.begin_polyline(name, type);
            for (const double lat : sphere_steps(-90, 90, o.resolution))
                scene.write_vertex(sphere_point(o.centroid, lon, lat, crust));
            scene.end_polyline(name);
        }
        scene.end_group("Longitude Lines");
    }
    if (o.plot_latitude_lines && resolution_ok) {
        context.status("Plotting latitude lines ...");
        if (!(o.latitude_line_spacing > 0)) refuse_spacing(context, "SPHERE3D", "LATITUDE_LINE_SPACING", o.latitude_line_spacing);
        scene.begin_group("Latitude Lines");
        const TLineTypeRec type = make_line_type(o.latitude_line_color, o.latitude_thickness, 0);
        // Unlike the 2D graticule, a first line beyond 90 is not drawn: a spacing of 200 would
        // start at 110, so the list is empty and the group holds no lines.
        for (const double lat : sphere_steps(o.latitude_line_spacing - 90, 90, o.latitude_line_spacing)) {
            const std::string name = "Latitude = " + format_real(1, lat);
            scene.begin_polyline(name, type);
            for (const double lon : sphere_steps(-180, 180, o.resolution))
                scene.write_vertex(sphere_point(o.centroid, lon, lat, crust));
            scene.end_polyline(name);
        }
        scene.end_group("Latitude Lines");
    }
    for (int layer = 0; layer < 5; ++layer) {
        if (!o.outline[layer].plot) continue;
        const std::string file = world_outline_path(layer);
        const std::string name = world_outline_layers[layer].name;
        context.status("Plotting " + name + " (" + file + ") ...");
        const io_result<std::vector<outline_record>> records = read_world_outline(file);
        // The file is read before the layer's group is opened, so this return leaves no group of
        // its own open; the caller closes the outer one.
        if (!records.ok()) return records.error;
        const TLineTypeRec type = make_line_type(o.outline[layer].colour, o.outline[layer].thickness, 0);
        scene.begin_group(name);
        // A run of fewer than two records makes no line.
        std::vector<xyz_point> run;
        // Vertices are collected first because a polyline, once begun in the scene, cannot be
        // dropped for being too short.
        const auto end_run = [&] {
            if (run.size() >= 2) {
                scene.begin_polyline("Polyline", type);
                for (const xyz_point& p : run) scene.write_vertex(p);
                scene.end_polyline("Polyline");
            }
            run.clear();
        };
        for (const outline_record& r : records.value) {
            if (r.is_break())
                end_run();
            else
                run.push_back(sphere_point(o.centroid, r.longitude / 60.0, r.latitude / 60.0, crust));
        }
        end_run();
        scene.end_group(name);
    }
    if (o.plot_polylines) {
        context.status("Plotting polylines ...");
        bool open = false;
        for (int row = 1; grid.cell && row < grid.row_count; ++row) {
            const double lon = sphere_cell(grid, o.polyline_x_column, row);
            const double lat = sphere_cell(grid, o.polyline_y_column, row);
            const double radius =
                o.polyline_fixed_radius ? o.polyline_radius : sphere_cell(grid, o.polyline_radius_column, row);
            // An unreadable radius breaks the line just as a missing coordinate does. The open
            // flag makes sure several such rows in succession close the polyline only once.
            if (lon == sphere_unreadable || lat == sphere_unreadable || radius == sphere_unreadable) {
                if (open) scene.end_polyline("Polyline");
                open = false;
                continue;
            }
            if (!open) {
                // Colour belongs to the whole polyline, so it is read from the row that opens it
                // and colour cells further down are ignored. An unreadable cell falls back to the
                // fixed colour.
                int colour = o.polyline_color;
                if (!o.polyline_fixed_color) {
                    const double c = sphere_cell(grid, o.polyline_color_column, row);
                    if (c != sphere_unreadable) colour = real_to_int_checked(c);
                }
                scene.begin_polyline("Polyline", make_line_type(colour, o.polyline_thickness, 0));
                open = true;
            }
            scene.write_vertex(sphere_point(o.centroid, lon, lat, radius));
        }
        if (open) scene.end_polyline("Polyline");
    }
    // The radius of each row's point, also the anchor of its label.
    const auto point_radius = [&](int row) {
        return o.point_fixed_radius ? o.point_radius : sphere_cell(grid, o.point_radius_column, row);
    };
    if (o.plot_points) {
        context.status("Plotting points ...");
        scene.begin_oblates("Points");
        for (int row = 1; grid.cell && row < grid.row_count; ++row) {
            const double lon = sphere_cell(grid, o.point_x_column, row);
            const double lat = sphere_cell(grid, o.point_y_column, row);
            if (lon == sphere_unreadable || lat == sphere_unreadable) continue;
            int colour = o.point_color;
            if (!o.point_fixed_color) {
                const double c = sphere_cell(grid, o.point_color_column, row);
                // An unreadable colour cell gives 0 here, not the fixed point colour as it does
                // for polylines.
                colour = c == sphere_unreadable ? 0 : real_to_int_checked(c);
            }
            const double size = o.point_fixed_size ? o.point_size : sphere_cell(grid, o.point_size_column, row);
            const double radius = point_radius(row);
            // A size or radius cell that holds no number gives no point.
            if (size == sphere_unreadable || radius == sphere_unreadable) continue;
            scene.write_oblate(sphere_point(o.centroid, lon, lat, radius), colour, size, size);
        }
        scene.end_oblates("Points");
    }
    if (o.plot_labels) {
        context.status("Plotting labels ...");
        scene.begin_text("Labels", o.font, o.plot_leaders);
        // Labels use the points' coordinate columns but do not depend on points being plotted.
        // Size is not tested, so a row with an unreadable size still gets its label.
        for (int row = 1; grid.cell && row < grid.row_count; ++row) {
            const double lon = sphere_cell(grid, o.point_x_column, row);
            const double lat = sphere_cell(grid, o.point_y_column, row);
            const double radius = point_radius(row);
            if (lon == sphere_unreadable || lat == sphere_unreadable || radius == sphere_unreadable) continue;
            // The text sits at the label radius and its anchor at the point's radius, on the same
            // line from the centroid; with 7000 and 6400 they are 600 apart. The cell is called
            // directly here, which the loop's test of grid.cell allows.
            scene.write_text_item(sphere_trimmed(grid.cell(o.label_column, row)),
                                  sphere_point(o.centroid, lon, lat, o.label_radius),
                                  sphere_point(o.centroid, lon, lat, radius));
        }
        scene.end_text("Labels");
    }
    return {};
}

} // namespace

io_error write_sphere_scene(v3d_object& scene, const datasheet_cells& grid, const sphere_3d_options& o,
                            run_context& context)
{
    scene.begin_group("Sphere");
    // The body can return early on an outline error, so its result is kept until the group has
    // been closed.
    const io_error e = sphere_scene_body(scene, grid, o, context);
    scene.end_group("Sphere");
    return e;
}

io_error run_sphere_3d(const datasheet_cells& grid, const sphere_3d_options& options, run_context& context)
{
    v3d_object scene;
    return write_sphere_scene(scene, grid, options, context);
}
