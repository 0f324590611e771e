// Scene objects drawn from rows of the utilities datasheet: tubes, picture
// panels, tanks, picture cubes, spheres and triangles; the floating
// bitmap and the image drape placed from settings; the survey tube of a
// deviated hole.
#include <cmath>
#include <filesystem>
#include <random>

#include "commands/declared_options.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "scene/scene_objects.h"
#include "scene/scene_writer.h"
#include "scene/survey_stations.h"

std::string object_file_in_project(const std::string& path)
{
    // Only absolute paths are left alone. "images/a.png" becomes a path under the project folder,
    // unlike in in_project_folder, where any folder in the name is enough to keep it unchanged.
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return project_folder() + "/" + path;
}

namespace {

std::string object_cell(const datasheet_cells& sheet, int column, int row)
{
    // A sheet without a cell function reads as empty cells, so the callers need no test of their
    // own.
    return sheet.cell ? sheet.cell(column, row) : std::string();
}

// A coordinate cell: false when it is empty or not a number.
bool object_number(const datasheet_cells& sheet, int column, int row, double& value)
{
    return parse_coordinate_text(object_cell(sheet, column, row), value);
}

// Every listed coordinate cell of the row is a number.
template <std::size_t N>
bool object_numbers(const datasheet_cells& sheet, int row, const int (&columns)[N], double (&values)[N])
{
    // Stops at the first cell that is not a number and leaves the values after it unset, so
    // callers must not use the array after a false result. The shared N makes the compiler insist
    // on as many columns as values.
    for (std::size_t k = 0; k < N; ++k)
        if (!object_number(sheet, columns[k], row, values[k])) return false;
    return true;
}

// A colour cell: 0 when it is empty.
int32_t object_colour(const datasheet_cells& sheet, int column, int row)
{
    int32_t colour = 0;
    // The parse result is ignored on purpose: a row is not dropped for its colour cell alone.
    // plot_spheres checks the result itself where a colour is required.
    parse_integer_field(object_cell(sheet, column, row), colour);
    return colour;
}

std::string object_text(const datasheet_cells& sheet, int column, int row)
{
    std::string text;
    parse_text_field(object_cell(sheet, column, row), text);
    return text;
}

xyz_point object_point(double x, double y, double z) { return {x, y, z}; }

using picture_cube_row = option_field<picture_cube_options>;
// Ties each settings key to the member it fills. The same table declares the keys at start-up and
// reads them in read_picture_cube_options, so an option added here is covered in both places.
constexpr picture_cube_row picture_cube_fields[] = {
    {"GROUP_NAME", &picture_cube_options::group_name},
    {"TITLE_COLUMN", &picture_cube_options::title_column},
    {"X_COLUMN", &picture_cube_options::x_column},
    {"Y_COLUMN", &picture_cube_options::y_column},
    {"Z_COLUMN", &picture_cube_options::z_column},
    {"WIDTH_COLUMN", &picture_cube_options::width_column},
    {"DEPTH_COLUMN", &picture_cube_options::depth_column},
    {"HEIGHT_COLUMN", &picture_cube_options::height_column},
    {"TOP_COLUMN", &picture_cube_options::top_column},
    {"BASE_COLUMN", &picture_cube_options::base_column},
    {"WEST_COLUMN", &picture_cube_options::west_column},
    {"EAST_COLUMN", &picture_cube_options::east_column},
    {"SOUTH_COLUMN", &picture_cube_options::south_column},
    {"NORTH_COLUMN", &picture_cube_options::north_column},
    {"FIXED_DIMENSIONS", &picture_cube_options::fixed_dimensions},
    {"WIDTH", &picture_cube_options::width},
    {"DEPTH", &picture_cube_options::depth},
    {"HEIGHT", &picture_cube_options::height},
    {"TRANSPARENT", &picture_cube_options::mask},
    {"TRANSPARENT_COLOR", &picture_cube_options::mask_colour},
};

using triangle_row = option_field<triangle_options>;
constexpr triangle_row triangle_fields[] = {
    {"TITLE_COLUMN", &triangle_options::title_column}, {"COLOR_COLUMN", &triangle_options::colour_column},
    {"X1_COLUMN", &triangle_options::x1_column},       {"Y1_COLUMN", &triangle_options::y1_column},
    {"Z1_COLUMN", &triangle_options::z1_column},       {"X2_COLUMN", &triangle_options::x2_column},
    {"Y2_COLUMN", &triangle_options::y2_column},       {"Z2_COLUMN", &triangle_options::z2_column},
    {"X3_COLUMN", &triangle_options::x3_column},       {"Y3_COLUMN", &triangle_options::y3_column},
    {"Z3_COLUMN", &triangle_options::z3_column},       {"THICKNESS", &triangle_options::thickness},
};

using drape_row = option_field<drape_options>;
constexpr drape_row drape_fields[] = {
    {"LAYER_NAME", &drape_options::layer_name},
    {"IMAGE_NAME", &drape_options::image_file},
    {"TRANSPARENT", &drape_options::mask},
    {"TRANSPARENT_COLOR", &drape_options::mask_colour},
    {"GRID_NAME", &drape_options::grid_file},
    {"VERTICAL_OFFSET", &drape_options::vertical_offset},
};

// The constant is built during static initialisation and registers the keys of all three tables.
// The prefixes have to equal those passed to read_options at the end, or the keys declared and the
// keys read would differ.
const option_table_registration scene_object_tables("scene objects", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, picture_cube_fields, "PICCUBE");
    append_declared_keys(keys, triangle_fields, "3D_TRIANGLES");
    append_declared_keys(keys, drape_fields, "DRAPE");
    return keys;
});

} // namespace

// Draws one cylinder per row between two points, all with the radius from the options. Rows count
// from 1, so row 0 is not drawn, and a sheet with a row count of 1 gives an empty group.
void v3d_object::plot_tubes(const datasheet_cells& sheet, const tube_options& o)
{
    begin_group(o.group_name);
    // The order of the columns fixes the meaning of v: 0 to 2 are the first end, 3 to 5 the
    // second.
    const int columns[] = {o.x1_column, o.y1_column, o.z1_column, o.x2_column, o.y2_column, o.z2_column};
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[6];
        const std::string title = object_cell(sheet, o.title_column, row);
        const int32_t colour = object_colour(sheet, o.colour_column, row);
        // A single missing or unreadable coordinate drops the whole tube; the rows after it are
        // still drawn.
        if (!object_numbers(sheet, row, columns, v)) continue;
        write_single_cylinder(title, true, colour, object_point(v[0], v[1], v[2]), object_point(v[3], v[4], v[5]),
                              o.radius);
    }
    end_group(o.group_name);
}

void v3d_object::plot_horizontal_panels(const datasheet_cells& sheet, const panel_options& o)
{
    // Without a mask the colour is passed on as -1, whatever the options hold.
    const int32_t mask_colour = o.mask ? o.mask_colour : -1;
    int columns[12];
    // Lays the columns out point by point: point k takes slots 3k to 3k + 2, so the third point is
    // read from slots 6, 7 and 8.
    for (int k = 0; k < 4; ++k) {
        columns[3 * k] = o.x_columns[k];
        columns[3 * k + 1] = o.y_columns[k];
        columns[3 * k + 2] = o.z_columns[k];
    }
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        bitmap_element b;
        b.picture_file = object_cell(sheet, o.picture_column, row);
        double v[12];
        // The picture name is tested first, so the coordinates are parsed only for rows that have
        // a picture. v holds usable numbers only below this line.
        if (b.picture_file.empty() || !object_numbers(sheet, row, columns, v)) continue;
        b.picture_file = object_file_in_project(b.picture_file);
        b.name = object_cell(sheet, o.name_column, row);
        b.mask_enabled = o.mask;
        b.mask_colour = mask_colour;
        const auto corner = [&v](int k) { return object_point(v[3 * k], v[3 * k + 1], v[3 * k + 2]); };
        // The panel's points go out in the order 2, 1, 0, 3, the same order write_floating_bitmap
        // uses. A different order would turn or mirror the picture.
        b.corners[0] = corner(2);
        b.corners[1] = corner(1);
        b.corners[2] = corner(0);
        b.corners[3] = corner(3);
        write_bitmap(b);
    }
    end_group(o.group_name);
}

void v3d_object::plot_vertical_panels(const datasheet_cells& sheet, const panel_options& o)
{
    const int32_t mask_colour = o.mask ? o.mask_colour : -1;
    // Two points are enough for an upright panel: v[2] is Z1 and v[5] is Z2, and they serve as
    // heights for both ends.
    const int columns[] = {o.x_columns[0], o.y_columns[0], o.z_columns[0],
                           o.x_columns[1], o.y_columns[1], o.z_columns[1]};
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        bitmap_element b;
        b.picture_file = object_cell(sheet, o.picture_column, row);
        double v[6];
        if (b.picture_file.empty() || !object_numbers(sheet, row, columns, v)) continue;
        b.picture_file = object_file_in_project(b.picture_file);
        b.name = object_cell(sheet, o.name_column, row);
        b.mask_enabled = o.mask;
        b.mask_colour = mask_colour;
        // Upright from point 1 to point 2, Z1 the lower edge and Z2 the upper.
        b.corners[0] = object_point(v[3], v[4], v[5]);
        // With point 1 at (0, 0, 10) and point 2 at (50, 0, 30), the corners are (50, 0, 30), (0,
        // 0, 30), (0, 0, 10) and (50, 0, 10): along the upper edge first, then back along the
        // lower one.
        b.corners[1] = object_point(v[0], v[1], v[5]);
        b.corners[2] = object_point(v[0], v[1], v[2]);
        b.corners[3] = object_point(v[3], v[4], v[2]);
        write_bitmap(b);
        for (const xyz_point& c : b.corners) widen_extents(c);
    }
    end_group(o.group_name);
}

// Each tank gets a group of its own, named by its title, which holds the tank and its label. Rows
// that cannot be read are skipped without a message, and the result is true in any case.
bool v3d_object::plot_horizontal_tanks(const datasheet_cells& sheet, const horizontal_tank_options& o)
{
    context_->status("Plotting horizontal_tanks ....");
    // There is one z column for both ends, so the tank always lies level.
    const int columns[] = {o.x1_column, o.y1_column, o.x2_column, o.y2_column, o.z_column, o.radius_column};
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[6];
        if (!object_numbers(sheet, row, columns, v)) continue;
        const int32_t colour = object_colour(sheet, o.colour_column, row);
        const std::string title = object_cell(sheet, o.title_column, row);
        const double radius = v[5];
        begin_group(title);
        write_horizontal_tank("Horizontal Tank", colour, 100.0, radius, object_point(v[0], v[1], v[4]),
                              object_point(v[2], v[3], v[4]));
        if (o.labels) {
            // The label is anchored midway between the two ends and raised by 2.05 radii: with z =
            // 100 and a radius of 10 it stands at 120.5, so larger tanks get more distance.
            const xyz_point anchor = object_point((v[0] + v[2]) / 2, (v[1] + v[3]) / 2, v[4]);
            write_label_at(anchor, object_point(anchor.x, anchor.y, anchor.z + 2.05 * radius), title, o.font, true);
        }
        end_group(title);
    }
    end_group(o.group_name);
    return true;
}

bool v3d_object::plot_vertical_tanks(const datasheet_cells& sheet, const vertical_tank_options& o)
{
    context_->status("Plotting vertical tanks ....");
    const int columns[] = {o.x_column, o.y_column, o.z_column, o.radius_column, o.height_column};
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[5];
        if (!object_numbers(sheet, row, columns, v)) continue;
        // The element is made anew for each row, so nothing carries over from the tank before.
        vertical_tank_element t;
        t.name = object_cell(sheet, o.title_column, row);
        t.colour = object_colour(sheet, o.colour_column, row);
        t.transparency = 100.0;
        t.base = object_point(v[0], v[1], v[2]);
        t.radius = v[3];
        t.height = v[4];
        // The label is left to write_vertical_tank, which gets the switch, font and leader lines
        // with the element; the horizontal tanks write theirs in the loop.
        t.label = o.labels;
        t.font = o.font;
        t.leader_lines = true;
        write_vertical_tank(t);
    }
    end_group(o.group_name);
    return true;
}

// Draws each cube as up to six pictures, one per face, around a centre point. The sizes come
// either from the options for all cubes or from three cells of the row.
void v3d_object::plot_picture_cubes(const datasheet_cells& sheet, const picture_cube_options& o)
{
    // This changes the object's own options and is not put back at the end, so the cage stays off
    // for whatever reads the setting afterwards.
    options_.cage.plot_cage = false;
    const int centre_columns[] = {o.x_column, o.y_column, o.z_column};
    const int size_columns[] = {o.width_column, o.depth_column, o.height_column};
    // The faces in the order they are written.
    const char* const faces[] = {"Top", "Base", "West", "East", "South", "North"};
    // Names, columns and the corner table below share the index f, so the order Top, Base, West,
    // East, South, North must be kept in all three.
    const int face_columns[] = {o.top_column, o.base_column, o.west_column,
                                o.east_column, o.south_column, o.north_column};
    const std::string& group = o.group_name;
    const bool fixed = o.fixed_dimensions;
    // Width, depth and height stand in the same order as in size_columns and apply to x, y and z
    // in turn.
    const double fixed_size[] = {o.width, o.depth, o.height};
    const bool mask = o.mask;
    const int32_t mask_colour = o.mask_colour;
    const int title_column = o.title_column;

    begin_group(group);
    for (int row = 1; row < sheet.row_count; ++row) {
        double c[3];
        if (!object_numbers(sheet, row, centre_columns, c)) continue;
        double size[3];
        // With fixed dimensions the size cells are not read, so a row with empty sizes is still
        // drawn.
        if (fixed) {
            for (int k = 0; k < 3; ++k) size[k] = fixed_size[k];
        } else if (!object_numbers(sheet, row, size_columns, size)) {
            // A cube without its three sizes has no shape to draw.
            continue;
        }
        const double x = c[0], y = c[1], z = c[2];
        // The row gives the centre, so half of each size goes to either side: x = 100 with a width
        // of 20 spans 90 to 110.
        const double w = size[0] / 2, d = size[1] / 2, h = size[2] / 2;
        const auto at = object_point;
        // One row per face. On the four sides the first two corners lie on the upper edge and the
        // last two below them in reverse, so every picture stands upright and its outline does not
        // cross.
        const xyz_point corners[6][4] = {
            {at(x + w, y + d, z + h), at(x - w, y + d, z + h), at(x - w, y - d, z + h), at(x + w, y - d, z + h)},
            {at(x + w, y + d, z - h), at(x - w, y + d, z - h), at(x - w, y - d, z - h), at(x + w, y - d, z - h)},
            {at(x - w, y - d, z + h), at(x - w, y + d, z + h), at(x - w, y + d, z - h), at(x - w, y - d, z - h)},
            {at(x + w, y + d, z + h), at(x + w, y - d, z + h), at(x + w, y - d, z - h), at(x + w, y + d, z - h)},
            {at(x + w, y - d, z + h), at(x - w, y - d, z + h), at(x - w, y - d, z - h), at(x + w, y - d, z - h)},
            {at(x - w, y + d, z + h), at(x + w, y + d, z + h), at(x + w, y + d, z - h), at(x - w, y + d, z - h)},
        };
        const std::string title = object_cell(sheet, title_column, row);
        begin_group(title);
        for (int f = 0; f < 6; ++f) {
            bitmap_element b;
            b.picture_file = object_cell(sheet, face_columns[f], row);
            // A face without a picture is left open while the others are drawn. A cube with no
            // pictures at all still leaves its empty group.
            if (b.picture_file.empty()) continue;
            b.picture_file = object_file_in_project(b.picture_file);
            b.name = faces[f];
            b.mask_enabled = mask;
            b.mask_colour = mask_colour;
            for (int k = 0; k < 4; ++k) b.corners[k] = corners[f][k];
            write_bitmap(b);
        }
        end_group(title);
    }
    end_group(group);
}

// Writes all spheres into one oblate block, each with a horizontal and a vertical radius; a
// uniform radius sets both to the same value.
void v3d_object::plot_spheres(const datasheet_cells& sheet, const sphere_options& o)
{
    const int centre_columns[] = {o.x_column, o.y_column, o.z_column};
    const int radius_columns[] = {o.horizontal_radius_column, o.vertical_radius_column};
    begin_oblates(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double c[3];
        if (!object_numbers(sheet, row, centre_columns, c)) continue;
        double horizontal = o.radius, vertical = o.radius;
        if (!o.uniform_radius) {
            double r[2];
            if (!object_numbers(sheet, row, radius_columns, r)) continue;
            // The scalers act only on radii read from the sheet: a scaler of 2 and a cell of 3
            // give 6. The uniform radius is used as it is.
            horizontal = o.horizontal_scaler * r[0];
            vertical = o.vertical_scaler * r[1];
        }
        int32_t colour = o.colour;
        // With variable colours, a colour cell that cannot be parsed drops the sphere. Otherwise
        // the cell is not looked at and all spheres take the colour from the options.
        if (o.variable_colours && !parse_integer_field(object_cell(sheet, o.colour_column, row), colour)) continue;
        write_oblate(object_point(c[0], c[1], c[2]), colour, horizontal, vertical);
    }
    end_oblates(o.group_name);
}

void v3d_object::plot_triangles(const datasheet_cells& sheet, const triangle_options& o)
{
    const int title_column = o.title_column;
    const int colour_column = o.colour_column;
    // Nine columns give three points in the order in which write_triangle takes them, three slots
    // to a point.
    const int columns[] = {o.x1_column, o.y1_column, o.z1_column, o.x2_column, o.y2_column,
                           o.z2_column, o.x3_column, o.y3_column, o.z3_column};
    const int thickness = o.thickness;
    begin_group("Triangles");
    for (int row = 1; row < sheet.row_count; ++row) {
        // The title is read but every triangle is named "Triangle".
        (void)object_text(sheet, title_column, row);
        double v[9];
        if (!object_numbers(sheet, row, columns, v)) continue;
        write_triangle(object_colour(sheet, colour_column, row), thickness, true, object_point(v[0], v[1], v[2]),
                       object_point(v[3], v[4], v[5]), object_point(v[6], v[7], v[8]));
    }
    end_group("Triangles");
}

bool v3d_object::write_floating_bitmap(const floating_bitmap_options& o)
{
    const std::string picture = object_file_in_project(o.picture_file);
    // The picture is checked before anything is written, so a false result leaves the scene as it
    // was.
    if (io_error e = check_picture_file(picture)) {
        context_->error(e);
        return false;
    }
    bitmap_element b;
    b.name = o.layer_name;
    b.picture_file = picture;
    b.mask_enabled = o.mask;
    b.mask_colour = o.mask_colour;
    // The settings supply only x and y for the corners; all four lie at the one elevation. The
    // corners are reordered as for the horizontal panels.
    const int order[] = {2, 1, 0, 3};
    for (int k = 0; k < 4; ++k) b.corners[k] = object_point(o.corners[order[k]].x, o.corners[order[k]].y, o.elevation);
    write_bitmap(b);
    // The extents have to take in the picture, which may lie outside the data drawn so far.
    for (const xyz_point& c : b.corners) widen_extents(c);
    return true;
}

// Checks the picture, loads the grid, saves a raised copy of it when an offset is set, and only
// then writes the element. Each failure is reported and returns false before the scene is touched.
bool v3d_object::write_image_drape(const drape_options& o)
{
    const std::string& layer = o.layer_name;
    const std::string image = object_file_in_project(o.image_file);
    const bool mask = o.mask;
    const int32_t mask_colour = o.mask_colour;
    // Not const, because the name of the raised copy replaces it when there is an offset. The
    // element below must name the grid the picture really lies on.
    std::string grid_file = object_file_in_project(o.grid_file);
    const double offset = o.vertical_offset;
    if (io_error e = check_picture_file(image)) {
        context_->error(e);
        return false;
    }
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) {
        context_->error(e);
        return false;
    }
    // Offsets up to 0.0001 either way count as none: the original grid is linked and no file is
    // written.
    if (std::fabs(offset) > 0.0001) {
        // The picture lies on a copy of the grid raised by the offset;
        // nodes without a value stay without one.
        grid_object raised;
        grid_dimensions d;
        d.xmin = grid.xmin, d.xmax = grid.xmax, d.xspacing = grid.xspacing, d.ncols = grid.ncols;
        d.ymin = grid.ymin, d.ymax = grid.ymax, d.yspacing = grid.yspacing, d.nrows = grid.nrows;
        // The copy takes over the grid's dimensions first and is then filled with NULL_NODE, so
        // the loop writes into nodes that already exist.
        raised.set_dimensions(d);
        raised.initialize(NULL_NODE);
        for (int32_t i = 0; i < grid.ncols; ++i)
            for (int32_t j = 0; j < grid.nrows; ++j) {
                const double node = grid.get_node(i, j);
                raised.set_node(i, j, is_null_value(node) ? NULL_NODE : node + offset);
            }
        std::filesystem::path raised_file(image);
        // The copy lies beside the picture, not beside the grid: "maps/photo.jpg" gives
        // "maps/photo_ref.grd". The name depends on the picture alone, not on the grid or the
        // offset.
        raised_file.replace_extension();
        grid_file = raised_file.string() + "_ref.grd";
        // The viewer reads the grid from disk, so the copy must be saved before an element can
        // refer to it.
        if (io_error e = raised.save_to_file(grid_file)) {
            context_->error(e);
            return false;
        }
        // From here on the raised grid counts, so that the extents widened at the end include the
        // offset.
        grid = raised;
    }
    open_element("IMAGE_DRAPE", "Enabled=\"y\"");
    write_text_element("NAME", layer);
    write_text_element("BITMAP_NAME", linked_file_name(image));
    write_text_element("GRID_NAME", linked_file_name(grid_file));
    write_transparency(1.0);
    write_mask_color(mask, mask_colour);
    close_element("IMAGE_DRAPE");
    widen_extents_by(grid, false);
    return true;
}

// Draws the hole as a chain of cylinders from depth 0 downward, one fewer than there are stations.
// A table with a single station draws nothing.
void v3d_object::plot_survey_tube(const survey_table& stations, double radius)
{
    if (stations.stations.empty()) return;
    // The generator is seeded afresh on each call, so the colours differ from run to run. They
    // only tell neighbouring pieces apart and carry no data.
    std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int32_t> colour(0, 9999998);
    survey_station previous;
    // The chain starts from the position looked up at depth 0, which gives the first cylinder its
    // upper end.
    survey_station_at_depth(stations, 0, previous);
    const std::size_t count = stations.stations.size();
    double depth = 0;
    for (std::size_t k = 1; k < count; ++k) {
        // Depths advance by the table's step and are not read from the stations: a step of 10 with
        // four stations gives pieces ending at 10, 20 and 30.
        depth += stations.step;
        survey_station here;
        survey_station_at_depth(stations, depth, here);
        write_single_cylinder(format_file_fixed(2, previous.depth) + " - " + format_file_fixed(2, depth), false, colour(engine),
                              object_point(previous.x, previous.y, previous.z), object_point(here.x, here.y, here.z),
                              radius);
        // The lower end of this piece becomes the upper end of the next, which keeps the tube
        // without gaps.
        previous = here;
    }
}

// Starts from the defaults of the type and lets read_options fill in the members listed in the
// table. The two readers below work the same way with their own tables and prefixes.
picture_cube_options read_picture_cube_options()
{
    picture_cube_options o;
    read_options(o, picture_cube_fields, "PICCUBE");
    return o;
}

triangle_options read_triangle_options()
{
    triangle_options o;
    read_options(o, triangle_fields, "3D_TRIANGLES");
    return o;
}

drape_options read_drape_options()
{
    drape_options o;
    read_options(o, drape_fields, "DRAPE");
    return o;
}
