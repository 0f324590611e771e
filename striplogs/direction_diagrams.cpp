// Direction diagrams from rows of the utilities datasheet: pointers
// (an arrow at each point), urchingrams (arrows from one centre) and
// prismgrams (a wedge over a range of azimuths and inclinations).
//
// Each makes two passes over the rows: the first finds the range of the
// lengths for colouring by value, the second draws.
#include <cmath>

#include "boreholedb/project_dimensions.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "striplogs/routine_ids.h"
#include "scene/scene_objects.h"
#include "scene/scene_writer.h"

namespace {

// A sheet without a cell function hands the parser an empty text, because calling an empty
// std::function would throw. The result tells whether the cell's text could be read as a number.
bool direction_number(const datasheet_cells& sheet, int column, int row, double& value)
{
    return parse_coordinate_text(sheet.cell ? sheet.cell(column, row) : std::string(), value);
}

// Reads one row's cells into values, each at the position of its column in the list. It stops at
// the first cell that fails, leaving the values after it unset, so callers use them only after
// true.
template <std::size_t N>
bool direction_numbers(const datasheet_cells& sheet, int row, const int (&columns)[N], double (&values)[N])
{
    for (std::size_t k = 0; k < N; ++k)
        if (!direction_number(sheet, columns[k], row, values[k])) return false;
    return true;
}

// How a row's colour is chosen: the fixed colour, the spectrum over the
// range of the first pass, or the row's colour cell (0 when it holds no
// number).
struct direction_colouring {
    // The fixed colour wins over the spectrum, and the spectrum over the colour cell. The plots
    // fill these four fields by position, so their order here has to match those initialisers.
    bool fixed = false;
    int32_t colour = 0;
    bool automatic = false;
    int colour_column = 0;
    // The range starts inverted so that the first length taken replaces both ends.
    double minimum = 1e27, maximum = -1e27;

    // The value has to be on the same scale as the lengths of the first pass: the raw cell for
    // pointers, the multiplied length for the other two diagrams.
    int32_t of_row(const datasheet_cells& sheet, int row, double value) const
    {
        if (fixed) return colour;
        // The spectrum takes the low end and the width of the range, not its high end: lengths
        // from 2 to 10 are passed as 2 and 8.
        if (automatic) return spectrum_colour(value, minimum, maximum - minimum);
        int32_t c = 0;
        parse_integer_field(sheet.cell ? sheet.cell(colour_column, row) : std::string(), c);
        return c;
    }
};

// The azimuth turned half a circle.
double direction_opposite_azimuth(double azimuth) { return azimuth >= 180 ? azimuth - 180 : azimuth + 180; }

// A tube from the base and a cone on its end: the tube runs length -
// cone height from the base, the cone the cone height on from there.
void write_direction_arrow(v3d_object& scene, const xyz_point& base, double azimuth, double inclination,
                           double length, double cone_height, double tube_radius, double cone_radius,
                           int32_t colour)
{
    // With a length of 10 and a cone height of 3 the tube ends 7 from the base and the tip lies at
    // 10, so the whole arrow measures the length given.
    const xyz_point shaft_end = offset_point_3d(base, azimuth, inclination, length - cone_height);
    const xyz_point tip = offset_point_3d(shaft_end, azimuth, inclination, cone_height);
    scene.write_single_cylinder("Cylinder", true, colour, base, shaft_end, tube_radius);
    scene.write_cone("Cone", cone_radius, colour, shaft_end, tip);
}

} // namespace

// Rows whose position or direction cannot be read are passed over. The range for the colours comes
// only from rows that also have a readable length, so the two passes may take different rows.
void v3d_object::plot_pointers(const datasheet_cells& sheet, const pointer_options& o)
{
    // The sizes in the options are percentages of the project's diagram size: with a size of 2000,
    // a cone height of 5 becomes 100.
    const double s = project_diagram_size();
    const double c = s * o.cone_height * 0.01;
    const double r = s * o.cone_radius * 0.01;
    const double t = s * o.tube_radius * 0.01;
    const double fixed = s * o.length * 0.01;
    const xyz_point label_offset{s * o.label_offset.x * 0.01, s * o.label_offset.y * 0.01,
                                 s * o.label_offset.z * 0.01};
    // The columns a pointer cannot be drawn without. The length is not among them, so that
    // pointers of fixed length also come from rows that have none.
    const int placed[] = {o.x_column, o.y_column, o.z_column, o.direction_column, o.inclination_column};
    const int measured[] = {o.x_column,         o.y_column,          o.z_column,
                            o.direction_column, o.inclination_column, o.length_column};

    direction_colouring colouring{o.fixed_colour, o.colour, o.automatic_colour, o.colour_column};
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[6];
        // The raw cell is taken, without the multiplier, since the drawing pass asks for its
        // colour by the raw cell too.
        if (direction_numbers(sheet, row, measured, v)) update_min_max(colouring.minimum, colouring.maximum, v[5]);
    }

    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[5];
        if (!direction_numbers(sheet, row, placed, v)) continue;
        // The length cell is read even when the length is fixed, because the automatic colour
        // still follows the measured value.
        double cell = 0;
        direction_number(sheet, o.length_column, row, cell);
        // A measured length is scaled by the multiplier and not by the diagram size: a cell of 15
        // with a multiplier of 2 draws 30.
        const double length = o.fixed_length ? fixed : o.multiplier * cell;
        const int32_t colour = colouring.of_row(sheet, row, cell);
        const xyz_point base{v[0], v[1], v[2]};
        const std::string title = sheet.cell ? sheet.cell(o.title_column, row) : std::string();
        begin_group(title);
        write_direction_arrow(*this, base, v[3], v[4], length, c, t, r, colour);
        if (o.labels) {
            // Two cone radii above the base, moved by the label offset.
            const xyz_point text{base.x + label_offset.x, base.y + label_offset.y,
                                 base.z + 2 * r + label_offset.z};
            write_label_at(base, text, title, o.font, true);
        }
        // The groups nest, so the row's group closes before the group of the whole diagram, each
        // under the name it was opened with.
        end_group(title);
    }
    end_group(o.group_name);
}

// Every arrow starts at the origin, and the sizes are used as given, not as percentages of the
// diagram size. A row needs all three numbers, so both passes take the same rows.
void v3d_object::plot_urchingram(const datasheet_cells& sheet, const urchingram_options& o)
{
    const int columns[] = {o.direction_column, o.inclination_column, o.length_column};
    direction_colouring colouring{o.fixed_color, o.color, o.automatic_color, o.color_column};
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[3];
        // The range covers the multiplied lengths, as the colour is looked up by them below: a
        // cell of 5 with a multiplier of 10 counts as 50.
        if (direction_numbers(sheet, row, columns, v))
            update_min_max(colouring.minimum, colouring.maximum, v[2] * o.multiplier);
    }
    const xyz_point origin{0, 0, 0};
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[3];
        if (!direction_numbers(sheet, row, columns, v)) continue;
        const double length = v[2] * o.multiplier;
        const int32_t colour = colouring.of_row(sheet, row, length);
        // The sheet gives no title here, so the group is named after the row's direction.
        const std::string name = "Azi=" + format_file_fixed(1, v[0]) + " Inc=" + format_file_fixed(1, v[1]);
        begin_group(name);
        // The arrow is its length long with the cone beyond it.
        write_direction_arrow(*this, origin, v[0], v[1], length + o.cone_height, o.cone_height, o.tube_radius,
                              o.cone_radius, colour);
        // The opposite direction needs both changes: azimuth 30 with inclination -20 becomes 210
        // with 20. The second arrow keeps the length and colour of the first and stays in its
        // group.
        if (o.bidirectional)
            write_direction_arrow(*this, origin, direction_opposite_azimuth(v[0]), -v[1], length + o.cone_height,
                                  o.cone_height, o.tube_radius, o.cone_radius, colour);
        end_group(name);
    }
    end_group(o.group_name);
}

namespace {

// The four sides from the origin and the top, flat or bevelled to an apex
// along the mean direction.
void write_direction_prism(v3d_object& scene, double min_azimuth, double max_azimuth, double min_inclination,
                           double max_inclination, double length, int32_t colour, bool bevel_top, double bevel_factor)
{
    const xyz_point o{0, 0, 0};
    // The corners go round the opening in order, each differing from the one before in either
    // azimuth or inclination. The triangles below join neighbours, so another order would make the
    // sides cross.
    const xyz_point p1 = offset_point_3d(o, min_azimuth, min_inclination, length);
    const xyz_point p2 = offset_point_3d(o, min_azimuth, max_inclination, length);
    const xyz_point p3 = offset_point_3d(o, max_azimuth, max_inclination, length);
    const xyz_point p4 = offset_point_3d(o, max_azimuth, min_inclination, length);
    scene.write_triangle(colour, 1, true, o, p1, p2);
    scene.write_triangle(colour, 1, true, o, p2, p3);
    scene.write_triangle(colour, 1, true, o, p3, p4);
    scene.write_triangle(colour, 1, true, o, p4, p1);
    if (bevel_top) {
        // The apex lies at the length times the bevel factor from the origin: a length of 10 with
        // a factor of 1.2 puts it at 12. The vector serves as a point because the prism starts at
        // the origin.
        const xyz_point v = vector_from_azimuth((min_azimuth + max_azimuth) / 2,
                                                (min_inclination + max_inclination) / 2, length * bevel_factor);
        scene.write_triangle(colour, 1, true, v, p1, p2);
        scene.write_triangle(colour, 1, true, v, p2, p3);
        scene.write_triangle(colour, 1, true, v, p3, p4);
        scene.write_triangle(colour, 1, true, v, p4, p1);
    } else {
        // The flat top is two triangles that share the diagonal from p1 to p3.
        scene.write_triangle(colour, 1, true, p1, p2, p3);
        scene.write_triangle(colour, 1, true, p1, p3, p4);
    }
}

} // namespace

void v3d_object::plot_prismgram(const datasheet_cells& sheet, const prismgram_options& o)
{
    // The inclinations come before the azimuths here, while write_direction_prism takes the
    // azimuths first. The indices into v below depend on this order.
    const int columns[] = {o.min_inclination_column, o.max_inclination_column, o.min_azimuth_column,
                           o.max_azimuth_column, o.length_column};
    direction_colouring colouring{o.fixed_color, o.color, o.automatic_color, o.color_column};
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[5];
        if (direction_numbers(sheet, row, columns, v))
            update_min_max(colouring.minimum, colouring.maximum, v[4] * o.multiplier);
    }
    begin_group(o.group_name);
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[5];
        if (!direction_numbers(sheet, row, columns, v)) continue;
        const double min_inclination = v[0], max_inclination = v[1], min_azimuth = v[2], max_azimuth = v[3];
        const double length = v[4] * o.multiplier;
        const int32_t colour = colouring.of_row(sheet, row, length);
        const std::string name = "Inc=" + format_file_fixed(1, min_inclination) + " to " +
                                 format_file_fixed(1, max_inclination) + " Azi=" + format_file_fixed(1, min_azimuth) +
                                 " to " + format_file_fixed(1, max_azimuth);
        begin_group(name);
        write_direction_prism(*this, min_azimuth, max_azimuth, min_inclination, max_inclination, length, colour,
                              o.bevel_top, o.bevel_factor);
        if (o.bidirectional) {
            // Both azimuths turn together, by the side their mean lies on.
            const double turn = (min_azimuth + max_azimuth) / 2 >= 180 ? -180 : 180;
            // The negated inclinations keep their places, so 10 to 30 is passed as -10 to -30 with
            // the larger one first. The prism needs only the pair of limits and their mean.
            write_direction_prism(*this, min_azimuth + turn, max_azimuth + turn, -min_inclination, -max_inclination,
                                  length, colour, o.bevel_top, o.bevel_factor);
        }
        end_group(name);
    }
    end_group(o.group_name);
}
