/*
 * Turns a 2D plot into a 3D scene. convert_plot_to_3d copies the options into a converter, loads
 * the grid, opens a scene group and calls replay(), which drives the converter's drawing
 * overrides. Those turn plan positions into scene points and hand lines, polygons, disks, bitmaps
 * and labels to the writer found through g_scene_writer. Heights come from elevation_at, either
 * one fixed elevation or a value taken from the grid plus an offset. Options must be set before
 * the grid is loaded, and the grid before replay starts. Failures travel back as io_error, while a
 * picture or symbol that cannot be used is reported on the status line and skipped.
 */
#include "plotwindow/convert/plot_to_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagramprograms/routine_ids.h"
#include "core/grid_object.h"
#include "platform/safe_file_write.h"
#include "plotfile/symbol_library.h"
#include "scene/scene_writer.h"

namespace {

// The index of the lattice line nearest to the fraction f of a spacing,
// the lower one when f lies half-way, held within 0..count - 1.
int32_t clamped_nearest(double f, int32_t count)
{
    // Written as a negated comparison because a NaN fails every comparison; it ends here instead
    // of reaching the integer cast below.
    if (!(f > 0)) return 0;  // also for a fraction that is not a number
    const double last = static_cast<double>(count - 1);
    // Clamping happens before the cast, so a huge fraction cannot overflow int32_t.
    if (f >= last) return count - 1;
    // Rounds halves down: 2.5 gives ceil(2.0) = 2, while 2.6 gives ceil(2.1) = 3.
    return static_cast<int32_t>(std::ceil(f - 0.5));
}

// The drawing methods are handed no writer; they look it up here on each call and draw nothing
// when it is null.
v3d_object* scene() { return g_scene_writer; }

// Writes the bytes as the file, through a temporary name beside it.
io_error write_whole_file(const std::string& file, const std::string& bytes)
{
    const std::string failure = write_file_safely(file, bytes);
    if (!failure.empty()) return {io_error_code::cannot_write, "Unable to write [" + file + "]. " + failure};
    return {};
}

} // namespace

// Accepts both slash styles, since a plot may carry a path from another platform: "C:\maps\a.bmp"
// gives "a.bmp". A path that ends in a separator, or names only "." or "..", gives an empty
// string, which draw_raster takes as a reason to leave the picture out.
std::string raster_base_name(const std::string& file_name)
{
    const size_t slash = file_name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") return {};
    return base;
}

ov2dto3d_object::ov2dto3d_object(const std::string& pattern_file, const std::string& symbol_file,
                                 run_context& context)
    : g_primal_object(pattern_file, symbol_file), context_(context)
{
}

// Reports to the program's own run context, for callers that have none to pass.
ov2dto3d_object::ov2dto3d_object(const std::string& pattern_file, const std::string& symbol_file)
    : ov2dto3d_object(pattern_file, symbol_file, program_run_context())
{
}

// Defined here, where grid_object is a complete type, because the owned grid is deleted through a
// unique_ptr.
ov2dto3d_object::~ov2dto3d_object() = default;

// Must run before load_grid, which reads floating and grid_name. The input file and the table
// names are not taken over here; convert_plot_to_3d passes them separately.
void ov2dto3d_object::use_options(const plot_to_scene_options& o)
{
    floating = o.floating;
    elevation = o.elevation;
    grid_name = o.grid_name;
    offset = o.offset;
    font = o.font;
    group_title = o.group_title;
}

io_error ov2dto3d_object::load_grid()
{
    // A floating plot lies at one fixed elevation, so no grid file is opened and a bad grid name
    // does no harm.
    if (floating) return {};
    auto grid = std::make_unique<grid_object>();
    if (io_error e = grid->load_from_file(grid_name)) return e;
    // Nodes are indexed by column first, and elevation_at relies on at least one column and one
    // row when it computes ncols - 1 and nrows - 1.
    if (grid->ncols < 1 || grid->nrows < 1 || grid->nodes.size() < static_cast<size_t>(grid->ncols))
        return {io_error_code::bad_format, "The grid [" + grid_name + "] holds no nodes."};
    set_grid(std::move(grid));
    return {};
}

// Takes ownership and releases the former grid. The size checks of load_grid are not repeated, so
// a grid handed in directly must already have at least one column and one row.
void ov2dto3d_object::set_grid(std::unique_ptr<grid_object> grid) { grid_ = std::move(grid); }

// Scans the whole grid, so it costs columns times rows per call and serves only as the last resort
// of elevation_at. The strict comparison keeps the first of equally distant nodes, in column
// order. With no defined node the result is NULL_NODE.
double ov2dto3d_object::nearest_defined_node(double x, double y) const
{
    const grid_object& g = *grid_;
    double best = std::numeric_limits<double>::infinity();
    double value = NULL_NODE;
    for (int32_t i = 0; i < g.ncols; ++i) {
        const double dx = x - g.x_of_column(i);
        for (int32_t j = 0; j < g.nrows; ++j) {
            const double v = g.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (is_null_value(v)) continue;
            const double dy = y - g.y_of_row(j);
            const double d2 = dx * dx + dy * dy;
            if (d2 < best) {
                best = d2;
                value = v;
            }
        }
    }
    return value;
}

// Tries the cheap sources first: inside the grid a weighted mean of the surrounding nodes, outside
// it the nearest edge node, and the full scan only when those are null. The offset applies to grid
// values alone, not to the fixed elevation.
double ov2dto3d_object::elevation_at(double x, double y) const
{
    if (!draped()) return elevation;
    const grid_object& g = *grid_;
    auto node = [&](int32_t i, int32_t j) { return g.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
    const bool inside = x >= g.x_of_column(0) && x <= g.x_of_column(g.ncols - 1) && y >= g.y_of_row(0) &&
                        y <= g.y_of_row(g.nrows - 1);
    // Averages the block of up to 3 by 3 nodes around the point, weighting each by 1 / distance
    // squared. With 10 at distance 1 and 20 at distance 2, the weights are 1 and 0.25, giving 15 /
    // 1.25 = 12.
    if (inside) {
        const int32_t c = g.column_of_x(x), r = g.row_of_y(y);
        double weights = 0, sum = 0;
        for (int32_t i = std::max(c - 1, 0); i <= std::min(c + 1, g.ncols - 1); ++i)
            for (int32_t j = std::max(r - 1, 0); j <= std::min(r + 1, g.nrows - 1); ++j) {
                const double v = node(i, j);
                if (is_null_value(v)) continue;
                const double dx = x - g.x_of_column(i), dy = y - g.y_of_row(j);
                const double d2 = dx * dx + dy * dy;
                // A point exactly on a node takes that node's value; going on would divide by
                // zero.
                if (d2 == 0) return v + offset;
                weights += 1 / d2;
                sum += v / d2;
            }
        if (weights > 0) return sum / weights + offset;
    } else {
        // A spacing of zero or less cannot be divided by, so the first column stands in. A NaN
        // coordinate also comes to this branch, because it fails the inside test.
        const int32_t i = g.xspacing > 0 ? clamped_nearest((x - g.xmin) / g.xspacing, g.ncols) : 0;
        const int32_t j = g.yspacing > 0 ? clamped_nearest((y - g.ymin) / g.yspacing, g.nrows) : 0;
        const double v = node(i, j);
        if (!is_null_value(v)) return v + offset;
    }
    const double v = nearest_defined_node(x, y);
    // A grid of nothing but null nodes leaves the point at the null value.
    return is_null_value(v) ? v : v + offset;
}

// Gives the points between a and b at multiples of the grid's x spacing, so that a long line
// follows the surface instead of cutting through it. With a spacing of 4 and a length of 10 they
// lie 4 and 8 from a. The list excludes a, and callers write both ends themselves. It is empty
// when the plot is not draped or the line is no longer than one spacing.
std::vector<xyz_point> ov2dto3d_object::intermediate_points(const xy_point& a, const xy_point& b) const
{
    std::vector<xyz_point> out;
    if (!draped()) return out;
    const double s = grid_->xspacing;
    const double length = distance_2d(a.x, a.y, b.x, b.y);
    if (!(s > 0) || !(length > s) || !std::isfinite(length)) return out;
    const double azimuth = azimuth_between_points(a.x, a.y, b.x, b.y);
    // Counted steps, so that a spacing far below the coordinates' own
    // resolution still ends.
    const double steps = std::floor(length / s);
    // Bounds the memory and time one line can take; beyond this count the line is drawn straight
    // between its ends.
    if (!(steps < 1e7)) return out;
    for (int64_t k = 1; k <= static_cast<int64_t>(steps); ++k) {
        const double d = static_cast<double>(k) * s;
        if (d > length) break;
        xy_point p;
        point_at_azimuth(p.x, p.y, a.x, a.y, azimuth, d);
        out.push_back(scene_point(p.x, p.y));
    }
    return out;
}

// Only the centre is given a height, so the disk stays untilted even over a sloping grid. Its
// thickness follows its size: a radius of 10 gives 0.5.
void ov2dto3d_object::draw_circle(int32_t, const xy_point& centre, const circle_fields& circle, int32_t)
{
    if (!scene()) return;
    disk_element disk;
    disk.name = "Circle";
    disk.centre = scene_point(centre.x, centre.y);
    disk.radius = circle.Radius;
    disk.thickness = circle.Radius / 20;
    disk.colour = circle.BorderStyle.colour;
    disk.azimuth = 0;
    disk.dip = 0;
    scene()->write_disk(disk);
}

void ov2dto3d_object::draw_line(int32_t, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    if (!scene()) return;
    const xyz_point p = scene_point(x1, y1), q = scene_point(x2, y2);
    const std::vector<xyz_point> between = intermediate_points({x1, y1}, {x2, y2});
    // Without points in between, one plain line element is enough; otherwise the vertices must be
    // written in order between begin_polyline and end_polyline.
    if (between.empty()) {
        scene()->write_line("Line", line_type.colour, line_type.width, p, q);
        return;
    }
    scene()->begin_polyline("Line", line_type);
    scene()->write_vertex(p);
    for (const xyz_point& m : between) scene()->write_vertex(m);
    scene()->write_vertex(q);
    scene()->end_polyline("Line");
}

void ov2dto3d_object::draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& fill)
{
    // The base class handles the record first; the point list is read only afterwards.
    g_primal_object::draw_polyfill(layer, outline_type, fill);
    if (!scene() || points.Count() == 0) return;
    scene()->begin_polygon("Polygon", fill.BackgroundColour);
    for (int64_t i = 0; i < points.Count(); ++i) {
        const xy_point p = points.Get(i);
        scene()->write_vertex(scene_point(p.x, p.y));
    }
    // Repeats the first vertex to close the outline.
    const xy_point first = points.Get(0);
    scene()->write_vertex(scene_point(first.x, first.y));
    scene()->end_polygon();
}

void ov2dto3d_object::draw_polyline(int32_t layer, const TLineTypeRec& line_type, const polyline_fields& line)
{
    // The captions and appendages reach the text, symbol and fill sinks;
    // the point list is then the line as the captions left it.
    g_primal_object::draw_polyline(layer, line_type, line);
    if (!scene() || points.Count() == 0) return;
    scene()->begin_polyline("Polyline", line_type);
    xy_point previous = points.Get(0);
    scene()->write_vertex(scene_point(previous.x, previous.y));
    for (int64_t i = 1; i < points.Count(); ++i) {
        const xy_point p = points.Get(i);
        // Each stretch is subdivided from the previous vertex, and only then is its end written,
        // which keeps the vertices in order along the line.
        for (const xyz_point& m : intermediate_points(previous, p)) scene()->write_vertex(m);
        scene()->write_vertex(scene_point(p.x, p.y));
        previous = p;
    }
    scene()->end_polyline("Polyline");
}

// Splits the quad into four triangles around the mean of its corners, so the middle gets a height
// of its own. Corners (0,0), (4,0), (4,2), (0,2) meet at (2,1). The corners must be given in order
// around the outline.
void ov2dto3d_object::draw_quad_fill(int32_t colour, int32_t layer, double x1, double y1, double x2, double y2,
                                     double x3, double y3, double x4, double y4)
{
    const double cx = (x1 + x2 + x3 + x4) / 4, cy = (y1 + y2 + y3 + y4) / 4;
    draw_triangle_fill(colour, layer, x1, y1, x2, y2, cx, cy);
    draw_triangle_fill(colour, layer, x2, y2, x3, y3, cx, cy);
    draw_triangle_fill(colour, layer, x3, y3, x4, y4, cx, cy);
    draw_triangle_fill(colour, layer, x4, y4, x1, y1, cx, cy);
}

void ov2dto3d_object::draw_raster(int32_t layer, double x_min, double y_min, double x_max, double y_max,
                                  const raster_fields& raster)
{
    g_primal_object::draw_raster(layer, x_min, y_min, x_max, y_max, raster);
    if (!scene()) return;
    const std::string base = raster_base_name(raster.FileName);
    if (base.empty()) {
        context_.status("The raster image [" + raster.FileName + "] has no usable file name: it is left out.");
        return;
    }
    std::string picture = raster.FileName;
    std::error_code ec;
    // The error_code overload makes a failed lookup count as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(picture, ec)) {
        // The plot keeps the picture's bytes: they stand in for the file.
        const std::string folder = project_folder();
        if (folder.empty() || raster_stream.empty()) {
            context_.status("The raster image [" + raster.FileName + "] cannot be found: it is left out.");
            return;
        }
        picture = folder + (folder.back() == '/' ? "" : "/") + "copy_of_" + base;
        if (io_error e = write_whole_file(picture, raster_stream)) {
            context_.status(e.text);
            return;
        }
    }
    bitmap_element bitmap;
    bitmap.name = base;
    bitmap.picture_file = picture;
    bitmap.mask_enabled = false;
    bitmap.mask_colour = 0xFFFFFF;
    // The corners run around the rectangle from the minimum x and y, each with its own height.
    bitmap.corners[0] = scene_point(x_min, y_min);
    bitmap.corners[1] = scene_point(x_max, y_min);
    bitmap.corners[2] = scene_point(x_max, y_max);
    bitmap.corners[3] = scene_point(x_min, y_max);
    scene()->write_bitmap(bitmap);
}

// Draws the symbol as separate lines, which therefore follow the grid as other lines do. Segment
// coordinates are in tenths of the symbol's size: x1 = 5 with a width of 2 lies 1 to the right of
// x. The last two arguments have no effect here.
void ov2dto3d_object::draw_symbol(int32_t layer, const TLineTypeRec& line_type, double x, double y, int32_t number,
                                  double width, double height, double, bool)
{
    if (number < 0 || number > symbol_library_max_number) return;
    auto found = symbol_segments_.find(number);
    if (found == symbol_segments_.end()) {
        std::vector<TSegmentRec> segments;
        try {
            symbols().load_symbol(number);
            const TSymbolRec& s = symbols().symbol;
            const int count = std::min<int>(s.segment_count, library_max_segments);
            segments.assign(s.segments, s.segments + count);
        } catch (const std::runtime_error& e) {
            context_.status(e.what());
        }
        // A failed load is stored as an empty list too, so the message appears once per number and
        // later uses draw nothing.
        found = symbol_segments_.emplace(number, std::move(segments)).first;
    }
    for (const TSegmentRec& s : found->second)
        draw_line(layer, line_type, x + s.x1 * width / 10, y + s.y1 * height / 10, x + s.x2 * width / 10,
                  y + s.y2 * height / 10);
}

// Only position and text are taken from the plot; the font comes from the options, and the label
// starts and ends at the same anchor.
void ov2dto3d_object::draw_text(int32_t, int32_t, double x, double y, double, double, int32_t, int32_t, bool,
                                int32_t, const std::string& text)
{
    if (!scene() || text.empty()) return;
    const xyz_point anchor = scene_point(x, y);
    v3d_object::write_label(anchor, anchor, font, text);
}

void ov2dto3d_object::draw_triangle_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2,
                                         double x3, double y3)
{
    if (!scene()) return;
    scene()->write_triangle(colour, 1, true, scene_point(x1, y1), scene_point(x2, y2), scene_point(x3, y3));
}

io_error convert_plot_to_3d(const plot_to_scene_options& options, run_context& context)
{
    context.status("Converting Vistral/2D file to Vistral/3D file ...");
    io_error failure;
    try {
        ov2dto3d_object converter(options.tables.pattern_table, options.tables.symbol_table, context);
        converter.file_name = options.input_file;
        converter.use_options(options);
        // The grid first: a grid that cannot be read begins no scene.
        failure = converter.load_grid();
        if (!failure) {
            // The group is closed and the writer finished even when replay fails. The replay error
            // comes first in the result, and an error from finish() is returned only if replay
            // succeeded.
            v3d_object writer;
            writer.begin_group(converter.group_title);
            failure = converter.replay();
            writer.end_group(converter.group_title);
            const io_error finished = writer.finish();
            if (!failure) failure = finished;
        }
    } catch (const std::exception& e) {
        // Exceptions stop here, so callers have only the io_error to check.
        failure = {io_error_code::cannot_read, e.what()};
    }
    return failure;
}

// Takes the stored options but replaces their input file with the given plot. The status line is
// completed on failure as well.
io_error convert_plot_to_3d(const std::string& plot_file)
{
    plot_to_scene_options options = read_plot_to_scene_options();
    options.input_file = plot_file;
    const io_error failure = convert_plot_to_3d(options, program_run_context());
    status_done();
    return failure;
}

void register_plot_to_scene_routine()
{
    // The options are read each time the routine runs, not when it is registered, so later changes
    // to them take effect.
    register_routine(routine::e1_object::plot_to_3d, [](run_context& context) {
        const io_error failure = convert_plot_to_3d(read_plot_to_scene_options(), context);
        return failure;
    });
}
