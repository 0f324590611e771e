// The scene elements that name grid and solid model files: grid surfaces
// with their 3D faults, perimeter tubes and skirt, vertical grids, solid
// models and stratigraphic units. The
// viewer reads the files itself; the writer loads each once to widen the
// scene extents and to draw what hangs from a grid.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "platform/safe_file_write.h"
#include "plotfile/compound_writer.h"
#include "scene/scene_writer.h"

namespace {

// Where a file named without a folder lies: the project folder.
std::string in_project_folder(const std::string& path)
{
    // Only a bare name is completed: "top.grd" gets the project folder, while "grids/top.grd"
    // already has a parent folder and stays as it is. An empty name stays empty.
    if (path.empty() || std::filesystem::path(path).has_parent_path()) return path;
    return project_folder() + "/" + path;
}

// The top point T(i, j) of a grid node: its value, or the elevation of a
// flat surface.
xyz_point grid_top(grid_object& grid, bool flat, double elevation, int32_t i, int32_t j)
{
    // For a flat surface the nodes are not read; every point takes the one elevation, and the grid
    // supplies only x and y.
    return {grid.x_of_column(i), grid.y_of_row(j), flat ? elevation : grid.get_node(i, j)};
}

} // namespace

// The surface element is written before the grid is loaded, so it stays in the scene even when the
// load fails. Errors do not stop the routine: the first is kept and returned once the group is
// closed.
io_error v3d_object::write_grid_surface(const grid_surface_element& s)
{
    io_error first;
    std::string colour_table = s.colour_table_file;
    int scheme = s.scheme_code;
    // True and false colours replace both the caller's colour table and the scheme. The table is
    // written into the project folder under a fixed name, so each such surface rewrites the same
    // file.
    if (s.boolean_colours) {
        // A grid of 0 and 1 in the false and the true colour.
        colour_table = project_folder() + "/BCOLORS.TAB";
        // Each line holds a lower bound, an upper bound and a colour. A node of 0 falls between
        // -0.5 and 0.5 and gets the false colour; a node of 1 falls between 0.5 and 1.5 and gets
        // the true one.
        const std::string table = "-0.5 0.5 " + int_to_text(s.false_colour) + "\r\n0.5 1.5 " +
                                  int_to_text(s.true_colour) + "\r\n";
        // The result is the reason for a failure, empty on success. After a failure the surface is
        // still written and the error is returned at the end.
        const std::string why = write_file_safely(colour_table, table);
        if (!why.empty())
            first = {io_error_code::cannot_write, "Unable to write the colour table file \"" + colour_table + "\": " + why};
        // Scheme 0 is gcColorTable, the scheme that goes with the table file just written.
        scheme = 0;
    }

    begin_group(s.name);
    open_element(s.flat ? "FLATGRID" : "ELEVGRID", "Enabled=\"y\"");
    write_text_element("NAME", s.flat ? "Flat Grid" : "Elevation Grid");
    write_text_element("GRID_NAME", linked_file_name(in_project_folder(s.grid_file)));
    write_fill_type(s.fill_code, 1, 1);
    write_color_scheme(scheme, linked_file_name(in_project_folder(colour_table)), s.colour1, s.minimum, s.maximum, navy, red);
    write_flag_element("SMOOTH_FILL", true);
    if (s.flat) write_real_element("ELEVATION", s.elevation);
    close_element(s.flat ? "FLATGRID" : "ELEVGRID");

    grid_object grid;
    const std::string grid_path = in_project_folder(s.grid_file);
    // An io_error tests true when it holds an error, so !loaded below means the grid was read.
    const io_error loaded = grid.load_from_file(grid_path);
    if (!loaded) widen_extents_by(grid, s.flat);
    // This stands outside the load test because the elevation is known without the file: a flat
    // surface widens the z range even when its grid cannot be read.
    if (s.flat) update_min_max(extents_.min.z, extents_.max.z, s.elevation);
    if (loaded) {
        // An earlier colour table error takes precedence over the load error.
        if (!first) first = loaded;
    } else {
        // Faults, perimeter and skirt are drawn from the loaded grid, so they are skipped after a
        // failed load. They lie inside the surface's group.
        if (options_.surfaces.plot_faults) write_3d_faults(grid, s.flat, s.elevation);
        if (s.perimeter) write_grid_perimeter(grid, s.flat, s.elevation);
        if (s.skirt) write_grid_skirt(grid, s.flat, s.elevation);
    }
    end_group(s.name);
    return first;
}

void v3d_object::write_3d_faults(grid_object& grid, bool flat, double elevation)
{
    // Tested before the group is opened, so a grid without faults adds no empty group.
    if (!grid.has_faults || grid.faults.empty()) return;
    begin_group("Fault Segments");
    const int32_t colour = options_.surfaces.fault_colour;
    // On a flat surface a fault is a line at the surface's elevation. On a relief surface it
    // becomes an upright panel, since a single line could not follow the changing heights.
    if (flat) {
        begin_lines("Segment", colour, options_.surfaces.fault_line_width);
        for (const fault_segment& f : grid.faults) write_segment({f.x1, f.y1, elevation}, {f.x2, f.y2, elevation});
        end_lines("Segment");
    } else {
        // Vertical panels over the z range of the defined nodes.
        double z_min = 0, z_max = 0;
        init_min_max(z_min, z_max);
        // Nodes at or below the limit count as undefined. Nodes of 100, 140 and -1e27 give panels
        // from 100 to 140; counting the last one would stretch the panels and the scene far down.
        for (const auto& column : grid.nodes)
            for (double z : column)
                if (z > -9.99999e26) update_min_max(z_min, z_max, z);
        for (const fault_segment& f : grid.faults)
            write_quad("Panel", colour, 1, true, {f.x1, f.y1, z_min}, {f.x1, f.y1, z_max}, {f.x2, f.y2, z_max},
                       {f.x2, f.y2, z_min});
    }
    end_group("Fault Segments");
}

void v3d_object::write_grid_perimeter(grid_object& grid, bool flat, double elevation)
{
    begin_cylinders("Perimeter", true);
    if (flat) {
        const int32_t colour = options_.surfaces.perimeter_colour;
        // The setting is a percentage of the diagram size: 0.5 at a size of 2000 gives a radius of
        // 10, so the tubes keep their proportion in small and large projects.
        const double radius = options_.surfaces.perimeter_radius * plot_diagram_size() * 0.01;
        const double x0 = grid.x_of_column(0), x1 = grid.x_of_column(grid.ncols - 1);
        const double y0 = grid.y_of_row(0), y1 = grid.y_of_row(grid.nrows - 1);
        // The four tubes run from the south-west corner north, then east, south and back west,
        // each starting where the one before ended.
        write_cylinder(colour, {x0, y0, elevation}, {x0, y1, elevation}, radius);
        write_cylinder(colour, {x0, y1, elevation}, {x1, y1, elevation}, radius);
        write_cylinder(colour, {x1, y1, elevation}, {x1, y0, elevation}, radius);
        write_cylinder(colour, {x1, y0, elevation}, {x0, y0, elevation}, radius);
    }
    end_cylinders("Perimeter");
}

// Curtains from the four edges down to a base level, a base plate,
// divider tubes at the edge nodes and a frame of tubes.
void v3d_object::write_grid_skirt(grid_object& grid, bool flat, double elevation)
{
    const bool autobase = options_.surfaces.skirt_autobase;
    const double base_elevation = options_.surfaces.skirt_base_elevation;
    const bool fill_background = options_.surfaces.skirt_fill_background;
    const int32_t background_colour = options_.surfaces.skirt_background_colour;
    const bool fill_base = options_.surfaces.skirt_fill_base;
    const int32_t base_colour = options_.surfaces.skirt_base_colour;
    const bool frame = options_.surfaces.skirt_frame;
    const bool frame_corners = options_.surfaces.skirt_frame_corners;
    const bool frame_top = options_.surfaces.skirt_frame_top;
    const bool frame_base = options_.surfaces.skirt_frame_base;
    const int32_t frame_colour = options_.surfaces.skirt_frame_colour;
    const double frame_radius_setting = options_.surfaces.skirt_frame_radius;
    const bool dividers = options_.surfaces.skirt_dividers;
    const int32_t divider_colour = options_.surfaces.skirt_divider_colour;
    const double divider_radius_setting = options_.surfaces.skirt_divider_radius;
    const bool bevel = options_.surfaces.skirt_bevel;
    const double bevel_offset = options_.surfaces.skirt_bevel_offset;

    const double size = plot_diagram_size();
    const double frame_radius = frame_radius_setting * size * 0.01;
    const double divider_radius = divider_radius_setting * size * 0.01;
    // The bevel moves the foot of the skirt outward on all four sides, again as a percentage of
    // the size: 2 at a size of 500 gives 10. With 0 the curtains hang straight down.
    const double b = bevel ? bevel_offset * size * 0.01 : 0.0;

    begin_group("Skirt");
    // With autobase the skirt ends at the lowest value the grid records; otherwise it ends at the
    // elevation from the settings.
    const double base = autobase ? grid.zmin : base_elevation;
    const int32_t nx = grid.ncols, ny = grid.nrows;
    const double X0 = grid.x_of_column(0), X1 = grid.x_of_column(nx - 1);
    const double Y0 = grid.y_of_row(0), Y1 = grid.y_of_row(ny - 1);
    // A single column or row has no steps along it.
    const double ey = ny > 1 ? (Y1 - Y0 + 2 * b) / (ny - 1) : 0.0;
    // Base points are spread over the edge as widened by the bevel. With X from 0 to 100, 11
    // columns and b = 5, the step is 110 / 10 = 11, so the points run from -5 to 105 and their
    // count matches the nodes above.
    const double ex = nx > 1 ? (X1 - X0 + 2 * b) / (nx - 1) : 0.0;
    const auto T = [&](int32_t i, int32_t j) { return grid_top(grid, flat, elevation, i, j); };
    // g and h give the base coordinate below row or column k. For k = 0 they start at the bevelled
    // corner, and at the last index they reach the opposite one.
    const auto g = [&](int32_t k) { return Y0 - b + k * ey; };
    const auto h = [&](int32_t k) { return X0 - b + k * ex; };

    if (fill_background) {
        begin_group("Colored Panels");
        // The four points must go round the panel's outline. The sides below start at different
        // corners, but each keeps its neighbours adjacent; exchanging two points would cross the
        // panel over itself.
        const auto panel = [&](const xyz_point& A, const xyz_point& B, const xyz_point& C, const xyz_point& D) {
            write_quad("Panel", background_colour, 1, true, A, B, C, D);
        };
        begin_group("Western Panels");
        // There is one panel between each pair of neighbouring nodes, hence ny - 1 of them. A grid
        // with a single row has none here.
        for (int32_t k = 0; k <= ny - 2; ++k)
            panel({X0 - b, g(k), base}, {X0 - b, g(k) + ey, base}, T(0, k + 1), T(0, k));
        end_group("Western Panels");
        begin_group("Northern Panels");
        for (int32_t k = 0; k <= nx - 2; ++k)
            panel(T(k, ny - 1), {h(k), Y1 + b, base}, {h(k) + ex, Y1 + b, base}, T(k + 1, ny - 1));
        end_group("Northern Panels");
        begin_group("Eastern Panels");
        for (int32_t k = 0; k <= ny - 2; ++k)
            panel(T(nx - 1, k), T(nx - 1, k + 1), {X1 + b, g(k) + ey, base}, {X1 + b, g(k), base});
        end_group("Eastern Panels");
        begin_group("Southern Panels");
        for (int32_t k = 0; k <= nx - 2; ++k)
            panel({h(k), Y0 - b, base}, T(k, 0), T(k + 1, 0), {h(k) + ex, Y0 - b, base});
        end_group("Southern Panels");
        // The base plate is part of the coloured panels, so its switch has an effect only while
        // the background fill is on.
        if (fill_base) {
            begin_group("Base Panel");
            write_quad("Panel", base_colour, 1, true, {X0 - b, Y0 - b, base}, {X0 - b, Y1 + b, base},
                       {X1 + b, Y1 + b, base}, {X1 + b, Y0 - b, base});
            end_group("Base Panel");
        }
        end_group("Colored Panels");
    }

    if (dividers) {
        begin_cylinders("Subdividers", true);
        const auto tube = [&](const xyz_point& p, const xyz_point& q) {
            write_cylinder(divider_colour, p, q, divider_radius);
        };
        // The west and east rows stop before the last grid row because the north row covers all
        // columns, both northern corners included. The south row likewise leaves its last node to
        // the east row.
        for (int32_t k = 0; k <= ny - 2; ++k) tube({X0 - b, g(k), base}, T(0, k));
        for (int32_t k = 0; k <= nx - 1; ++k) tube(T(k, ny - 1), {h(k), Y1 + b, base});
        for (int32_t k = 0; k <= ny - 2; ++k) tube(T(nx - 1, k), {X1 + b, g(k), base});
        for (int32_t k = 0; k <= nx - 2; ++k) tube({h(k), Y0 - b, base}, T(k, 0));
        end_cylinders("Subdividers");
    }

    if (frame) {
        begin_group("Frame");
        const auto tube = [&](const xyz_point& p, const xyz_point& q) {
            write_cylinder(frame_colour, p, q, frame_radius);
        };
        // Corners, top and base have separate switches, and each opens and closes its own cylinder
        // block inside the Frame group.
        if (frame_corners) {
            begin_cylinders("Corners", true);
            tube({X0 - b, Y0 - b, base}, T(0, 0));
            tube({X0 - b, Y1 + b, base}, T(0, ny - 1));
            tube({X1 + b, Y1 + b, base}, T(nx - 1, ny - 1));
            tube({X1 + b, Y0 - b, base}, T(nx - 1, 0));
            end_cylinders("Corners");
        }
        if (frame_top) {
            begin_cylinders("Top", true);
            // The top follows every edge node, so its tubes trace the relief. The base is level
            // and straight, so four tubes from corner to corner are enough there.
            for (int32_t k = 0; k <= ny - 2; ++k) tube(T(0, k), T(0, k + 1));
            for (int32_t k = 0; k <= nx - 2; ++k) tube(T(k, ny - 1), T(k + 1, ny - 1));
            for (int32_t k = 0; k <= ny - 2; ++k) tube(T(nx - 1, k), T(nx - 1, k + 1));
            for (int32_t k = 0; k <= nx - 2; ++k) tube(T(k, 0), T(k + 1, 0));
            end_cylinders("Top");
        }
        if (frame_base) {
            begin_cylinders("Base", true);
            const xyz_point sw{X0 - b, Y0 - b, base}, nw{X0 - b, Y1 + b, base};
            const xyz_point ne{X1 + b, Y1 + b, base}, se{X1 + b, Y0 - b, base};
            tube(sw, nw);
            tube(nw, ne);
            tube(ne, se);
            tube(se, sw);
            end_cylinders("Base");
        }
        end_group("Frame");
    }
    end_group("Skirt");
}

// Writes the model either as an isosurface or as voxels or points, then loads the file to widen
// the extents. The element is already in the scene when that load fails; the error is only passed
// back.
io_error v3d_object::write_solid_model(const solid_model_element& m)
{
    if (m.isosurface) {
        open_element("ISOSURFACE", "Enabled=\"y\"");
        write_text_element("NAME", m.name);
        write_text_element("MODEL_NAME", linked_file_name(in_project_folder(m.model_file)));
        open_element("DRAW_TYPE", "Draw_Type=\"dsSolid\"");
        write_integer_element("LINE_WIDTH", 1);
        close_element("DRAW_TYPE");
        // The colour range is written as passed. For a range given as 8 to 2, COLOR_SCHEME holds 8
        // as its minimum, and only the ISOLEVEL below is sorted, to 2.
        write_color_scheme(m.scheme_code, m.colour_table_file, red, m.minimum, m.maximum, navy, red);
        write_flag_element("SMOOTH_FILL", true);
        // Callers pass the range in either order; the surface is its lower end.
        write_real_element("ISOLEVEL", std::min(m.minimum, m.maximum));
        write_real_element("NULL_VALUE", m.null_value);
        // This element carries an attribute and a plain value on one line, so it is written raw,
        // with the indent put in front by hand.
        write_raw_line(indent() + "<CAP_SCHEME Style=\"csContoured\">0.05</CAP_SCHEME>");
        write_transparency(1.0);
        close_element("ISOSURFACE");
    } else {
        open_element("MODEL3D", "Enabled=\"y\"");
        write_text_element("NAME", m.name);
        write_text_element("MODEL_NAME", linked_file_name(in_project_folder(m.model_file)));
        // Types other than 1 and 2 write an empty Model_Type attribute.
        const char* type = m.model_type == 1 ? "mtVoxels" : m.model_type == 2 ? "mtPoints" : "";
        open_element("MODEL_TYPE", std::string("Model_Type=\"") + type + "\"");
        write_integer_element("POINT_SIZE", 1);
        write_integer_element("LINE_WIDTH", 1);
        close_element("MODEL_TYPE");
        write_color_scheme(m.scheme_code, m.colour_table_file, red, m.minimum, m.maximum, navy, red);
        write_flag_element("SMOOTH_FILL", true);
        // The filter and its limits are written even when it is off; only the Enabled attribute
        // changes.
        open_element("FILTER", m.filter ? "Enabled=\"y\"" : "Enabled=\"n\"");
        write_real_element("MINIMUM_VALUE", m.filter_minimum);
        write_real_element("MAXIMUM_VALUE", m.filter_maximum);
        close_element("FILTER");
        write_transparency(1.0);
        close_element("MODEL3D");
    }
    return widen_extents_by_model(in_project_folder(m.model_file));
}

// Writes the element for a grid hung upright between two corners. Nothing is loaded here, so there
// is no error to return.
void v3d_object::write_vertical_grid(const std::string& name, const std::string& grid_file,
                                     const std::string& colour_table_file, int scheme_code, const xyz_point& corner1,
                                     const xyz_point& corner2, double minimum, double maximum)
{
    open_element("VERTGRID", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_text_element("GRID_NAME", linked_file_name(in_project_folder(grid_file)));
    write_fill_type(0, 1, 1);
    write_color_scheme(scheme_code, linked_file_name(in_project_folder(colour_table_file)), red, minimum, maximum,
                       navy, red);
    write_flag_element("SMOOTH_FILL", true);
    write_transparency(1.0);
    write_corners(corner1, corner2);
    close_element("VERTGRID");
}

// A unit is described by its top and base grids, which the viewer joins; no geometry is drawn
// here.
io_error v3d_object::write_strat_unit(const std::string& name, const std::string& top_grid_file,
                                      const std::string& base_grid_file, bool sides, int32_t colour,
                                      bool smooth_fill, double transparency, double minimum_thickness,
                                      double minimum_thickness_transparency)
{
    open_element("STRATUNIT", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_text_element("TOP_GRID", linked_file_name(in_project_folder(top_grid_file)));
    write_text_element("BASE_GRID", linked_file_name(in_project_folder(base_grid_file)));
    write_flag_element("SIDES", sides);
    write_color(colour);
    write_fill_type(0, 1, 1);
    write_flag_element("SMOOTH_FILL", smooth_fill);
    write_transparency(transparency);
    // MIN_THICK has a transparency of its own, nested beside the thickness it applies to. It is
    // separate from the unit's transparency written just before.
    open_element("MIN_THICK");
    write_real_element("HEIGHT", minimum_thickness);
    write_transparency(minimum_thickness_transparency);
    close_element("MIN_THICK");
    close_element("STRATUNIT");
    // Both grids are loaded before either result is looked at, so a top that fails does not keep
    // the base from widening the extents.
    const io_error top = widen_extents_by_grid(in_project_folder(top_grid_file), false);
    const io_error base = widen_extents_by_grid(in_project_folder(base_grid_file), false);
    // When both loads fail, the error of the top grid is the one returned.
    return top ? top : base;
}
