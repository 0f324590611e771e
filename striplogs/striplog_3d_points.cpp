// The point and image columns of the 3D striplog: fractures as discs,
// vectors as arrows or shaft and cone, special symbols from the symbol
// library and the borehole's raster images standing beside the hole, cut
// to the clip window.
#include <cmath>

#include "boreholedb/borehole_path.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/run_context.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "striplogs/striplog_3d.h"

namespace {

// Draws the parts of the log that sit at single depths, and the raster images, from the borehole's
// rows in the data module. Each method walks a query through lpoint_rows, finds the place beside
// the hole for the row's depth and writes one element or group to the scene. Rows without a place
// in the column are skipped. Images work from two depths instead, and are cut in elevation and in
// pixels together so that the picture keeps its scale.
xyz_point lpoint_xyz(const TPathStation& s) { return {s.X, s.Y, s.Z}; }

// The borehole's rows of a module query, closed when the walk ends.
struct lpoint_rows {
    db_record_set& rows;
    bool open;
    // The query is opened while the members are set up and moved to its first row only if that
    // worked. If it did not, more gives false at once and the loops run zero times.
    lpoint_rows(db_record_set& r, int64_t bh_id) : rows(r), open(dm->OpenForBorehole(r, bh_id))
    {
        if (open) rows.first();
    }
    // Closing here covers every way out of a loop, and it lets write_vectors open the same query a
    // second time.
    ~lpoint_rows() { rows.close(); }
    bool more() const { return open && !rows.eof(); }
    double real(const char* field) { return rows.field(field).as_real(); }
    int32_t integer(const char* field) { return static_cast<int32_t>(rows.field(field).as_integer()); }
};

} // namespace

void borehole_object_3d::write_fractures()
{
    context_->status("Plotting fractures ...");
    v3d_object& out = scene();
    out.begin_group("Fractures");
    write_column_frame(fracture, true, false);
    for (lpoint_rows rows(dm->qFractureValues, borehole_.BhId); rows.more(); rows.rows.next()) {
        const double depth = rows.real("Depth");
        TPathStation centre;
        if (!column_point(fracture, depth, centre)) continue;
        disk_element disk;
        disk.name = format_file_real(1, depth);
        disk.centre = lpoint_xyz(centre);
        disk.azimuth = rows.real("Azimuth");
        disk.dip = rows.real("Inclination");
        disk.colour = rows.integer("Color");
        // With fixed dimensions each disc has the column's radius and one common thickness;
        // otherwise both come from the row, with Aperture as the thickness.
        disk.radius = fixed_fracture_dimensions ? fracture.radius : rows.real("Radius");
        disk.thickness = fixed_fracture_dimensions ? fracture_thickness : rows.real("Aperture");
        out.write_disk(disk);
    }
    out.end_group("Fractures");
}

void borehole_object_3d::write_vectors()
{
    context_->status("Plotting vectors ...");
    const double r = vector.radius;
    // The colours span the values of this borehole's vectors.
    double smallest = 0, largest = 0;
    init_min_max(smallest, largest);
    // A first walk is needed because automatic colours depend on the smallest and largest value.
    // It counts all the rows, including those that column_point later turns away.
    for (lpoint_rows rows(dm->qVectorValues, borehole_.BhId); rows.more(); rows.rows.next())
        update_min_max(smallest, largest, rows.real("Value"));
    const double range = std::fabs(largest - smallest);

    v3d_object& out = scene();
    out.begin_group("Vectors");
    write_column_frame(vector, true, false);
    for (lpoint_rows rows(dm->qVectorValues, borehole_.BhId); rows.more(); rows.rows.next()) {
        const double depth = rows.real("Depth"), value = rows.real("Value");
        TPathStation q;
        if (!column_point(vector, depth, q)) continue;
        // A fixed length is the column radius; a percentage takes a share of it, so 40 with a
        // radius of 0.5 gives 0.2; otherwise the value itself is the length.
        const double length = vector_fixed_length ? r : vector_percentage_based ? value * 0.01 * r : value;
        // column_point gave the place beside the hole; from here on the row's own direction
        // replaces the path's, so this has to come before the moves below.
        q.Azimuth = rows.real("Azimuth");
        q.Inclination = rows.real("Inclination");
        // The shaft stops one cone height short of the tip, which keeps the total at length: 2
        // with a cone of 0.5 gives a shaft of 1.5.
        const TPathStation shaft_end = moved(q, length - vector_cone_height);
        const TPathStation tip = moved(shaft_end, vector_cone_height);
        const int32_t colour = vector_fixed_colour       ? vector_colour
                               : vector_automatic_colour ? spectrum_colour(value, smallest, range)
                                                         : rows.integer("Color");
        const std::string name = format_file_real(2, depth);
        if (vector_variable_inclination) {
            out.write_single_cylinder(name, true, colour, lpoint_xyz(q), lpoint_xyz(shaft_end), vector_tube_radius / 2);
            out.write_cone(name, vector_cone_radius / 2, colour, lpoint_xyz(shaft_end), lpoint_xyz(tip));
        } else {
            arrow_element arrow;
            arrow.name = name;
            arrow.point = lpoint_xyz(q);
            arrow.azimuth = q.Azimuth;
            arrow.plunge = q.Inclination;
            arrow.length = length;
            arrow.radius = vector_tube_radius;
            arrow.colour = colour;
            out.write_arrow(arrow);
        }
    }
    out.end_group("Vectors");
}

void borehole_object_3d::write_symbols()
{
    v3d_object& out = scene();
    out.begin_group("Special Symbols");
    for (lpoint_rows rows(dm->qSymbolValues, borehole_.BhId); rows.more(); rows.rows.next()) {
        const double depth = rows.real("Depth");
        TPathStation p;
        if (!column_point(symbol, depth, p)) continue;
        const std::string comment = rows.rows.field("Comment").as_text();
        // The comment names the group, so begin and end must use the same text, even when it is
        // empty.
        out.begin_group(comment);
        symbol_3d_element s;
        s.centre = lpoint_xyz(p);
        s.symbol_number = rows.integer("SymbolTypeId");
        s.colour = rows.integer("Color");
        s.line_width = 1;
        s.size = symbol.radius;
        s.flat = false;
        s.azimuth = symbol.offset_direction;
        s.tilt = 0;
        // A library that cannot be read leaves the symbol without strokes.
        (void)out.write_symbol_3d(s);
        if (symbol_captions && !comment.empty()) write_entity_label(symbol, 1, comment, depth, depth);
        out.end_group(comment);
    }
    out.end_group("Special Symbols");
}

void borehole_object_3d::write_images()
{
    v3d_object& out = scene();
    const double d = image.offset_direction, D = image.offset_distance, r = image.radius;
    for (lpoint_rows rows(dm->qBitmapValues, borehole_.BhId); rows.more(); rows.rows.next()) {
        if (!rows.rows.field("DataOk").as_boolean()) continue;
        // The name is kept as stored; the picture is the file of that name
        // in the project folder (a name leading out of it reads nothing).
        const std::string file = rows.rows.field("Filename").as_text();
        const std::string picture = bitmap_file_in_project(project_folder(), file);
        context_->status("Plotting " + file + " (bitmap)...");
        int picture_width = 0, picture_height = 0;
        if (picture.empty() || !get_picture_size(picture, picture_width, picture_height)) {
            context_->status("Warning: the picture \"" + file + "\" cannot be read; it is left out.");
            continue;
        }
        TPathStation top = station_at(rows.real("Depth1Adj")), base = station_at(rows.real("Depth2Adj"));
        // Both ends are turned sideways before the clipping, so the corners can later be found by
        // moving straight out from whatever ends remain.
        for (TPathStation* s : {&top, &base}) {
            s->Azimuth += d;
            s->Inclination += 90;
        }
        const int32_t width = rows.integer("BitmapWidth"), height = rows.integer("BitmapHeight");
        pixel_rectangle pixels{0, 0, width, height};
        if (log_clip_active) {
            // Kept from before clip_interval, because the pixel arithmetic needs the elevations of
            // the whole picture and not those of the cut one.
            const double z_top = top.Z, z_base = base.Z;
            if (!clip_interval(base, top)) continue;
            // Both ends at one elevation give no pixels per unit of height.
            if (!(std::fabs(z_top - z_base) > 0)) {
                context_->status("Warning: the picture \"" + file +
                               "\" spans no elevation and cannot be clipped; it is left out.");
                continue;
            }
            // Turns elevation into pixel rows. A picture 1000 pixels high from elevation 100 down
            // to 50 has 20 per unit; a window from 90 to 60 then sets top to 200 and bottom to
            // 1000 - 200 = 800.
            const double per_unit = height / (z_top - z_base);
            if (top_elevation < z_top) pixels.top = static_cast<int32_t>(std::nearbyint((z_top - top_elevation) * per_unit));
            if (base_elevation > z_base)
                pixels.bottom = height - static_cast<int32_t>(std::nearbyint((base_elevation - z_base) * per_unit));
        }
        // The picture is two radii wide and centred on the offset distance: 2 with a radius of 0.5
        // puts its edges at 1.5 and 2.5.
        const xyz_point lower_inner = lpoint_xyz(moved(base, D - r)), upper_inner = lpoint_xyz(moved(top, D - r));
        const xyz_point upper_outer = lpoint_xyz(moved(top, D + r)), lower_outer = lpoint_xyz(moved(base, D + r));

        out.begin_group("Bitmap");
        bitmap_element bitmap;
        bitmap.name = file;
        bitmap.picture_file = picture;
        bitmap.mask_enabled = false;
        bitmap.mask_colour = 16777215;
        bitmap.corners[0] = upper_outer;
        bitmap.corners[1] = upper_inner;
        bitmap.corners[2] = lower_outer;
        bitmap.corners[3] = lower_inner;
        // The corners already stand at the clipped ends, so the pixels have to be cut to match, or
        // the whole picture would be squeezed into the smaller frame.
        if (log_clip_active)
            out.write_clip_bitmap(bitmap, pixels);
        else
            out.write_bitmap(bitmap);
        if (image_border) {
            out.begin_group("Border");
            const int32_t c = image_border_colour;
            const double w = image_border_radius;
            out.write_single_cylinder("Left", true, c, lower_inner, upper_inner, w);
            out.write_single_cylinder("Top", true, c, upper_inner, upper_outer, w);
            out.write_single_cylinder("Right", true, c, upper_outer, lower_outer, w);
            out.write_single_cylinder("Base", true, c, lower_outer, lower_inner, w);
            out.end_group("Border");
        }
        out.end_group("Bitmap");
    }
}
