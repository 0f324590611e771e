// Reading and writing the tag-text scene files.
#include "viewer/scene/tag_text_reader.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/message_box.h"
#include "platform/safe_file_write.h"
#include "viewer/scene/borings.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/strat_units.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_records.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace fs = std::filesystem;

namespace {

// Used for the reference block, the </GROUP> lines and the breaks inside messages. Load splits at
// the line feed and drops a carriage return before it, so text written with this pair reads back
// without stray characters.
const char* const line_break = "\r\n";

// ---- Values of field lines ----

int32_t strict_integer(const std::string& line)
{
    // Only the first token of the line counts, so whatever follows the number is ignored. The
    // whole token must be digits with an optional sign: "12" passes, while "12.5", "12a", an empty
    // line and a value beyond 32 bits throw.
    const std::string token = first_token(line);
    int32_t value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over by hand. A
    // lone "+" then leaves an empty range, which from_chars reports as an error.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (token.empty() || error != std::errc() || end != last) throw scene_error("'" + token + "' is not a valid integer value");
    return value;
}

double opacity(const std::string& line) { return text_to_unit_float(line); }
float line_width(const std::string& line)
{
    // An out-of-range width is brought to the nearest limit of the flat view instead of failing
    // the record, so a file can't ask for a line thinner or thicker than those limits.
    return static_cast<float>(text_to_real_clamped(line, flat_view().line_width_min, flat_view().line_width_max));
}
std::string text_field(const std::string& line) { return quoted_or_token(line); }

// ',' read as the decimal point: every comma before the first double
// quote becomes '.', so captions and file names keep theirs.
std::string with_point(std::string line)
{
    // For example 1,5 "a,b" becomes 1.5 "a,b". Everything from the first quote on is left as it
    // is, so numbers that need the conversion have to stand before any quoted text on the line.
    const auto quote = line.find('"');
    std::replace(line.begin(), quote == std::string::npos ? line.end() : line.begin() + static_cast<long>(quote), ',',
                 '.');
    return line;
}

std::string lower(std::string s)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold for letters outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // A line of blanks only has no first character to keep, so it gives an empty string here.
    // After this test the search for the last character can't fail.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// ---- Field readers of the kinds ----

template <class T>
std::unique_ptr<T3DBase> make(scene_node* node)
{
    // One instance of this template serves as the create function of a record table row. The name
    // is left empty because read_records sets Name right after the object is made.
    return std::make_unique<T>(node, std::string());
}

void read_bitmap(T3DBase& o, const record_fields& f)
{
    auto& b = static_cast<T3DBitmap&>(o);
    b.ImageName = text_field(f[0]);
    // The token reader takes a string it can change, so it works on a copy and the stored field
    // line stays as it was read.
    std::string rest = f[1];
    b.MaskColor = next_token_int(rest);
    for (int i = 0; i < 4; ++i) b.Corners[i] = text_to_vertex(f[2 + i]);
}

void complete_bitmap(T3DBase& o)
{
    auto& b = static_cast<T3DBitmap&>(o);
    b.LoadImage();
    for (const TVertex3d& c : b.Corners) extent_add_point(g_load_extent, c);
}

void read_line(T3DBase& o, const record_fields& f)
{
    auto& l = static_cast<T3DLine&>(o);
    l.Color = text_to_gl_color(f[0]);
    l.LineWidth = line_width(f[1]);
    l.Start = text_to_vertex(f[2]);
    l.End = text_to_vertex(f[3]);
}

void complete_line(T3DBase& o)
{
    auto& l = static_cast<T3DLine&>(o);
    extent_add_point(g_load_extent, l.Start);
    extent_add_point(g_load_extent, l.End);
}

void read_polyline(T3DBase& o, const record_fields& f)
{
    auto& p = static_cast<T3DPolyline&>(o);
    p.Color = text_to_gl_color(f[0]);
    // Polylines, line sets and polygons share this reader. Their second field line has two
    // meanings: a transparency for a polygon, a line width for the other two.
    if (p.Kind == scene_kind::polygon) {
        p.SetTransparency(opacity(f[1]));
    } else {
        p.LineWidth = line_width(f[1]);
    }
}

void complete_polyline(T3DBase& o)
{
    auto& p = static_cast<T3DPolyline&>(o);
    // The vertices come from the item lines, which are added after the field lines are read. That
    // is why the extent and the polygon normals are worked out in this completing step and not in
    // read_polyline.
    for (const TVertex3d& v : p.Vertices) extent_add_point(g_load_extent, v);
    if (p.Kind == scene_kind::polygon) static_cast<T3DPolygon&>(p).CalcNormals();
}

void read_triangle(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<T3DTriangle&>(o);
    t.Color = text_to_gl_color(f[0]);
    t.SetTransparency(opacity(f[1]));
    for (int i = 0; i < 3; ++i) t.Corners[i] = text_to_vertex(f[2 + i]);
}

void complete_triangle(T3DBase& o)
{
    auto& t = static_cast<T3DTriangle&>(o);
    for (const TVertex3d& c : t.Corners) extent_add_point(g_load_extent, c);
    t.CalcNormal();
}

void read_triangle_list(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<T3DTriangleList&>(o);
    t.Color = text_to_gl_color(f[0]);
    t.SetTransparency(opacity(f[1]));
}

void complete_triangle_list(T3DBase& o)
{
    auto& t = static_cast<T3DTriangleList&>(o);
    // A vertex marked as having no elevation stays in the list but is kept out of the load extent,
    // where its marker value would otherwise stretch the box. The y coordinate is the elevation
    // here.
    for (const TVertex3d& v : t.Vertices)
        if (!is_null_elevation(v.y)) extent_add_point(g_load_extent, v);
    t.CalcNormals();
}

void read_height_cube(T3DBase& o, const record_fields& f)
{
    auto& c = static_cast<T3DHeightCube&>(o);
    c.Color = text_to_gl_color(f[0]);
    c.SetTransparency(opacity(f[1]));
    c.Height = text_to_real(f[2]);
    for (int i = 0; i < 4; ++i) c.Corners[i] = text_to_vertex(f[3 + i]);
}

void complete_height_cube(T3DBase& o)
{
    // The box takes in the base corners and the cube's top.
    auto& c = static_cast<T3DHeightCube&>(o);
    for (const TVertex3d& v : c.Corners) {
        // Each corner gives two heights. A corner at y 10 with Height 5 adds the point at 10 and
        // then the elevation 15, so a sloping base is covered corner by corner.
        extent_add_point(g_load_extent, v);
        extent_add_elevation(g_load_extent, v.y + c.Height);
    }
}

void read_text(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<T3DText&>(o);
    t.FontName = text_field(f[0]);
    t.Wire = text_is_true(f[1]);
    t.Depth = static_cast<float>(text_to_real(f[2]));
    t.SetTransparency(opacity(f[3]));
}

void complete_text(T3DBase& o)
{
    for (const text_item& item : static_cast<T3DText&>(o).Items) extent_add_point(g_load_extent, item.rec.position);
}

void read_bitmap_text(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<TBmpText&>(o);
    t.FontName = text_field(f[0]);
    t.FontSize = strict_integer(f[1]);
    t.SetTransparency(opacity(f[2]));
    t.LeaderLines = text_is_true(f[3]);
}

void complete_bitmap_text(T3DBase& o)
{
    auto& t = static_cast<TBmpText&>(o);
    // A bitmap text without items fails the record, which makes read_records offer to abort and
    // remove the node. A T3DText without items is accepted by complete_text and just adds nothing
    // to the extent.
    if (t.Items.empty()) throw scene_error("No text in BMPTEXT");
    for (const text_item& item : t.Items) extent_add_point(g_load_extent, item.rec.position);
}

void read_none(T3DBase&, const record_fields&) {}

void read_legend_item(T3DBase& o, const record_fields& f)
{
    std::string rest = f[0];
    static_cast<T3DLegendItem&>(o).Value = next_token_int(rest);
}

void read_boring(T3DBase& o, const record_fields& f)
{
    auto& b = static_cast<T3DBoring&>(o);
    b.TubeRadius = text_to_real(f[0]);
    b.LeftColor = text_to_gl_color(f[1]);
    b.RightColor = text_to_gl_color(f[2]);
    b.LeftPanel = text_is_true(f[3]);
    b.RightPanel = text_is_true(f[4]);
}

void complete_boring(T3DBase& o)
{
    auto& b = static_cast<T3DBoring&>(o);
    // The record holds one tube radius for the whole boring, while each station carries its own.
    // The stations don't exist yet when read_boring runs, so the radius is handed to them here.
    for (boring_station& s : b.Stations) {
        s.radius = b.TubeRadius;
        extent_add_sphere(g_load_extent, s.first, b.TubeRadius);
    }
}

void read_radius_boring(T3DBase& o, const record_fields& f)
{
    static_cast<T3DRadiusBoring&>(o).Capped = text_is_true(f[0]);
}

void complete_radius_boring(T3DBase& o)
{
    // Unlike T3DBoring, each segment brings its own radius from its item line, so nothing has to
    // be copied before the extent is widened.
    for (const shape_segment& s : static_cast<T3DRadiusBoring&>(o).Segments) {
        extent_add_sphere(g_load_extent, s.start, s.radius);
        extent_add_sphere(g_load_extent, s.end, s.radius);
    }
}

void read_vertical_tank(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<T3DVTank&>(o);
    t.Color = text_to_gl_color(f[0]);
    t.SetTransparency(opacity(f[1]));
    t.Height = text_to_real(f[2]);
    t.Radius = text_to_real(f[3]);
    t.Base = text_to_vertex(f[4]);
}

void complete_vertical_tank(T3DBase& o)
{
    auto& t = static_cast<T3DVTank&>(o);
    // Two opposite corners are enough to span the tank's box. With Base (10, 0, 20), Radius 2 and
    // Height 5 they are (8, 0, 18) and (12, 5, 22), since height runs along y.
    extent_add_point(g_load_extent, {t.Base.x - t.Radius, t.Base.y, t.Base.z - t.Radius});
    extent_add_point(g_load_extent, {t.Base.x + t.Radius, t.Base.y + t.Height, t.Base.z + t.Radius});
}

void read_horizontal_tank(T3DBase& o, const record_fields& f)
{
    auto& t = static_cast<T3DHTank&>(o);
    t.Color = text_to_gl_color(f[0]);
    t.SetTransparency(opacity(f[1]));
    t.Radius = text_to_real(f[2]);
    t.End1 = text_to_vertex(f[3]);
    t.End2 = text_to_vertex(f[4]);
}

void complete_horizontal_tank(T3DBase& o)
{
    // The record holds the axis ends lowered by the radius.
    auto& t = static_cast<T3DHTank&>(o);
    // The shift has to come before the extent is widened, or the box would be built around the
    // lowered ends and lie one radius too deep.
    t.ShiftEnds(false);
    extent_add_sphere(g_load_extent, t.End1, t.Radius);
    extent_add_sphere(g_load_extent, t.End2, t.Radius);
}

void read_disks(T3DBase& o, const record_fields& f) { o.SetTransparency(opacity(f[0])); }

void complete_disks(T3DBase& o)
{
    for (const shape_disk& d : static_cast<T3DDisks&>(o).Disks) extent_add_sphere(g_load_extent, d.centre, d.radius);
}

void read_cones(T3DBase& o, const record_fields& f)
{
    auto& c = static_cast<T3DCones&>(o);
    c.Radius = text_to_real(f[0]);
    // The file holds a fill type number but only the difference between wire and not wire is kept:
    // every integer other than ftWire counts as filled.
    c.Filled = strict_integer(f[1]) != ftWire;
}

void complete_cones(T3DBase& o)
{
    auto& c = static_cast<T3DCones&>(o);
    for (const shape_cone& cone : c.Cones) {
        extent_add_point(g_load_extent, cone.apex);
        extent_add_sphere(g_load_extent, cone.base, c.Radius);
    }
}

void read_spheres(T3DBase& o, const record_fields& f)
{
    static_cast<T3DSpheres&>(o).FillType = strict_integer(f[0]);
}

void complete_spheres(T3DBase& o)
{
    // Spheres and oblates both end here. The larger radius is used for the bounding sphere, so a
    // flattened or stretched shape is still covered: radius 3 with vertical radius 5 is taken as
    // 5, a little wide but not too small.
    for (const shape_sphere& s : static_cast<T3DSpheres&>(o).Items)
        extent_add_sphere(g_load_extent, s.centre, std::max(s.radius, s.vertical_radius));
}

// ---- Grids ----

std::string file_text(const std::string& path) { return ::quoted(file_name_only(path)); }

// The data loads, or the record fails naming the file.
void grid_loaded(bool loaded, const T3DBaseGrid& g)
{
    if (!loaded) throw scene_error("loading surface model " + g.DataFile);
}

// Lines 1 to 6 of every grid: data file, fill type, colour scheme,
// colour-table file, colour minimum and maximum.
void read_grid_colouring(T3DBaseGrid& g, const record_fields& f)
{
    // The field lines carry no names and are known by position only. write_grid_colouring must
    // therefore write the same six values in the same order, or every later field of the record
    // would be read as something else.
    g.DataFile = text_field(f[0]);
    g.FillType = strict_integer(f[1]);
    g.ColorScheme = strict_integer(f[2]);
    g.ColorTableFile = text_field(f[3]);
    g.ColorMin = text_to_real(f[4]);
    g.ColorMax = text_to_real(f[5]);
    // The range isn't stored in the file. It is derived from the two limits, so 10 and 35 give 25,
    // and it has to be worked out again whenever either limit changes.
    g.ColorRange = g.ColorMax - g.ColorMin;
}

// Smooth fill, filter on, filter minimum and maximum from line first.
void read_grid_filter(T3DBaseGrid& g, const record_fields& f, size_t first)
{
    // The start is passed in because the four lines don't sit at the same place in every record:
    // they begin at 6 for ELEVGRID, FLATGRID and MODEL3D, but at 8 for VERTGRID, where two corners
    // come first.
    g.SmoothFill = text_is_true(f[first]);
    g.FilterOn = text_is_true(f[first + 1]);
    g.FilterMin = text_to_real(f[first + 2]);
    g.FilterMax = text_to_real(f[first + 3]);
}

// ELEVGRID and FLATGRID share their first twelve lines.
void read_grid_head(T3DBaseGrid& g, const record_fields& f)
{
    read_grid_colouring(g, f);
    read_grid_filter(g, f, 6);
    g.SolidColor = text_to_gl_color(f[10]);
    g.SetTransparency(opacity(f[11]));
}

void write_grid_colouring(const T3DBaseGrid& g, std::ostream& file, int level)
{
    // Same order as read_grid_colouring. ColorRange is left out because the reader derives it from
    // the two limits.
    write_record_field(file, level, file_text(g.DataFile));
    write_record_field(file, level, std::to_string(g.FillType));
    write_record_field(file, level, std::to_string(g.ColorScheme));
    write_record_field(file, level, file_text(g.ColorTableFile));
    write_record_field(file, level, general_real_text(g.ColorMin));
    write_record_field(file, level, general_real_text(g.ColorMax));
}

void write_grid_filter(const T3DBaseGrid& g, std::ostream& file, int level)
{
    write_record_field(file, level, bool_to_yn(g.SmoothFill));
    write_record_field(file, level, bool_to_yn(g.FilterOn));
    write_record_field(file, level, general_real_text(g.FilterMin));
    write_record_field(file, level, general_real_text(g.FilterMax));
}

void write_grid_head(const T3DBaseGrid& g, std::ostream& file, int level)
{
    write_grid_colouring(g, file, level);
    write_grid_filter(g, file, level);
    write_record_field(file, level, gl_color_to_text(g.SolidColor));
    write_record_field(file, level, general_real_text(g.Transparency));
}

float point_size(const std::string& line)
{
    return static_cast<float>(text_to_real_clamped(line, flat_view().point_size_min, flat_view().line_width_max));
}

void read_elevation_grid(T3DBase& o, const record_fields& f)
{
    auto& g = static_cast<T3DElevGrid&>(o);
    read_grid_head(g, f);
    // ELEVGRID keeps its point size as a whole number, so a value such as 2.5 fails the record
    // here, while FLATGRID reads the same setting as a real.
    g.PointSize = static_cast<float>(strict_integer(f[12]));
    g.LineWidth = line_width(f[13]);
}

void complete_elevation(T3DBase& o)
{
    // The load result is turned into an exception, so a grid whose data can't be loaded is taken
    // out of the tree by read_records like a record with a bad field.
    grid_loaded(complete_elevation_grid(o, nullptr), static_cast<T3DBaseGrid&>(o));
}

void write_elevation_grid(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& g = static_cast<T3DElevGrid&>(o);
    // The caption of the tree node is written in preference to the object's own Name, which serves
    // only when the object has no node.
    write_record_head(file, level, "ELEVGRID", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_grid_head(g, file, level);
    // Rounded to the nearest whole number because read_elevation_grid accepts nothing else: a size
    // of 2.6 is written as 3 and comes back as 3.
    write_record_field(file, level, std::to_string(static_cast<int>(std::lround(g.PointSize))));
    write_record_field(file, level, general_real_text(g.LineWidth));
    write_record_end(file, level, "ELEVGRID");
}

void read_flat_grid(T3DBase& o, const record_fields& f)
{
    auto& g = static_cast<T3DFlatGrid&>(o);
    read_grid_head(g, f);
    g.Elevation = static_cast<float>(text_to_real(f[12]));
    g.PointSize = static_cast<float>(text_to_real(f[13]));
    g.LineWidth = line_width(f[14]);
}

void complete_flat(T3DBase& o) { grid_loaded(complete_flat_grid(o, nullptr), static_cast<T3DBaseGrid&>(o)); }

void write_flat_grid(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& g = static_cast<T3DFlatGrid&>(o);
    write_record_head(file, level, "FLATGRID", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_grid_head(g, file, level);
    write_record_field(file, level, general_real_text(g.Elevation));
    write_record_field(file, level, general_real_text(g.PointSize));
    write_record_field(file, level, general_real_text(g.LineWidth));
    write_record_end(file, level, "FLATGRID");
}

void read_vertical_grid(T3DBase& o, const record_fields& f)
{
    auto& g = static_cast<T3DVerticalGrid&>(o);
    read_grid_colouring(g, f);
    g.CornerA = text_to_vertex(f[6]);
    g.CornerB = text_to_vertex(f[7]);
    read_grid_filter(g, f, 8);
    g.SetTransparency(opacity(f[12]));
    g.PointSize = point_size(f[13]);
    g.LineWidth = line_width(f[14]);
}

void complete_vertical(T3DBase& o)
{
    grid_loaded(complete_vertical_grid(o, nullptr), static_cast<T3DBaseGrid&>(o));
}

void write_vertical_grid(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& g = static_cast<T3DVerticalGrid&>(o);
    write_record_head(file, level, "VERTGRID", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    // The colouring and filter parts are written separately because the corners go between them,
    // matching the order in read_vertical_grid.
    write_grid_colouring(g, file, level);
    write_record_field(file, level, vertex_to_text(g.CornerA));
    write_record_field(file, level, vertex_to_text(g.CornerB));
    write_grid_filter(g, file, level);
    write_record_field(file, level, general_real_text(g.Transparency));
    write_record_field(file, level, general_real_text(g.PointSize));
    write_record_field(file, level, general_real_text(g.LineWidth));
    write_record_end(file, level, "VERTGRID");
}

std::unique_ptr<T3DBase> make_transparent_drape(scene_node* node)
{
    // T3DDrapeGrid serves two kinds of record. The general factory can't pass a kind, so this one
    // does, and write_drape later picks the tag and the number of lines from it.
    return std::make_unique<T3DDrapeGrid>(node, std::string(), scene_kind::transparent_image_drape);
}

void read_drape(T3DBase& o, const record_fields& f)
{
    auto& g = static_cast<T3DDrapeGrid&>(o);
    g.BitmapFile = text_field(f[0]);
    g.DataFile = text_field(f[1]);
    g.SetTransparency(opacity(f[2]));
    // IMAGE_DRAPE has three field lines and TRANSP_IMAGE_DRAPE four, the last being the mask
    // colour. The number of lines read tells the two apart without asking for the kind.
    if (f.size() > 3) {
        std::string rest = f[3];
        g.MaskColor = next_token_int(rest);
    }
}

void complete_drape(T3DBase& o) { grid_loaded(complete_drape_grid(o, nullptr), static_cast<T3DBaseGrid&>(o)); }

void write_drape(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& g = static_cast<T3DDrapeGrid&>(o);
    // The tag and the extra mask colour line must be decided by the same test. A fourth line under
    // IMAGE_DRAPE would stand where the reader expects the end line.
    const bool masked = o.Kind == scene_kind::transparent_image_drape;
    const char* tag = masked ? "TRANSP_IMAGE_DRAPE" : "IMAGE_DRAPE";
    write_record_head(file, level, tag, enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_record_field(file, level, file_text(g.BitmapFile));
    write_record_field(file, level, file_text(g.DataFile));
    write_record_field(file, level, general_real_text(g.Transparency));
    if (masked) write_record_field(file, level, std::to_string(g.MaskColor));
    write_record_end(file, level, tag);
}

// ---- Legends ----

void read_legend(T3DBase& o, const record_fields& f)
{
    auto& l = static_cast<T3DLegend&>(o);
    l.SetColorScheme(static_cast<uint8_t>(strict_integer(f[0])));
    l.SetColorTableFile(text_field(f[1]));
    l.SetMinimum(text_to_real(f[2]));
    l.SetMaximum(text_to_real(f[3]));
    l.SetInterval(text_to_real(f[4]));
    l.SetDecimals(strict_integer(f[5]));
    l.SetFontName(text_field(f[6]));
    l.SetFontSize(strict_integer(f[7]));
    l.SetFontStyle(static_cast<uint8_t>(strict_integer(f[8])));
    l.SetFontColor(strict_integer(f[9]));
    l.SetLocation(static_cast<uint8_t>(strict_integer(f[10])));
    l.VerticalOffset = static_cast<float>(text_to_real(f[11]));
    l.HorizontalOffset = static_cast<float>(text_to_real(f[12]));
    l.Scaler = static_cast<float>(text_to_real(f[13]));
    // Older files end before the frame flag: frame off.
    l.SetFrame(f.size() > 14 && text_is_true(f[14]));
    l.Invalid = true;
}

void write_legend(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& l = static_cast<T3DLegend&>(o);
    write_record_head(file, level, "LEGEND", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    // All fifteen field lines are written, the frame flag included, although the reader is content
    // with the first fourteen.
    write_record_field(file, level, std::to_string(l.ColorScheme()));
    write_record_field(file, level, file_text(l.ColorTableFile()));
    write_record_field(file, level, general_real_text(l.Minimum()));
    write_record_field(file, level, general_real_text(l.Maximum()));
    write_record_field(file, level, general_real_text(l.Interval()));
    write_record_field(file, level, std::to_string(l.Decimals()));
    write_record_field(file, level, ::quoted(l.FontName()));
    write_record_field(file, level, std::to_string(l.FontSize()));
    write_record_field(file, level, std::to_string(l.FontStyle()));
    write_record_field(file, level, std::to_string(l.FontColor()));
    write_record_field(file, level, std::to_string(l.Location()));
    write_record_field(file, level, general_real_text(l.VerticalOffset));
    write_record_field(file, level, general_real_text(l.HorizontalOffset));
    write_record_field(file, level, general_real_text(l.Scaler));
    write_record_field(file, level, bool_to_yn(l.Frame()));
    write_record_end(file, level, "LEGEND");
}

// ---- Solid models, slices and isosurfaces ----

// The model's data, or the record fails naming the file.
void model_loaded(const T3DSolidModel& m)
{
    // LoadData gives no result that is used here; the Loaded flag it leaves behind decides. The
    // exception makes read_records drop the node, so a model without data doesn't stay in the
    // tree.
    if (!m.Loaded) throw scene_error("loading 3D model " + m.DataFile);
}

void read_solid_model(T3DBase& o, const record_fields& f)
{
    auto& m = static_cast<T3DSolidModel&>(o);
    m.DataFile = text_field(f[0]);
    m.ModelType = strict_integer(f[1]);
    m.ColorScheme = strict_integer(f[2]);
    m.ColorTableFile = text_field(f[3]);
    m.ColorMin = text_to_real(f[4]);
    m.ColorMax = text_to_real(f[5]);
    m.ColorRange = m.ColorMax - m.ColorMin;
    read_grid_filter(m, f, 6);
    m.SolidColor = text_to_gl_color(f[10]);
    m.SetTransparency(opacity(f[11]));
    m.PointSize = static_cast<float>(text_to_real(f[12]));
    m.LineWidth = line_width(f[13]);
}

void complete_model(T3DBase& o)
{
    auto& m = static_cast<T3DSolidModel&>(o);
    // The order matters: the extent and the colours depend on the loaded data, so the check comes
    // straight after loading, and the colour table is built before the colours are applied from
    // it.
    m.LoadData();
    model_loaded(m);
    widen_load_extent_by_model(m);
    m.BuildColorTable();
    m.ApplyColors();
}

void write_solid_model(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    // No end line is written here. A model is a container, so write_node first writes the records
    // below it, such as slices, and then closes it.
    auto& m = static_cast<T3DSolidModel&>(o);
    write_record_head(file, level, "MODEL3D", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_record_field(file, level, file_text(m.DataFile));
    write_record_field(file, level, std::to_string(m.ModelType));
    write_record_field(file, level, std::to_string(m.ColorScheme));
    write_record_field(file, level, file_text(m.ColorTableFile));
    write_record_field(file, level, general_real_text(m.ColorMin));
    write_record_field(file, level, general_real_text(m.ColorMax));
    write_grid_filter(m, file, level);
    write_record_field(file, level, gl_color_to_text(m.SolidColor));
    write_record_field(file, level, general_real_text(m.Transparency));
    write_record_field(file, level, general_real_text(m.PointSize));
    write_record_field(file, level, general_real_text(m.LineWidth));
}

void read_slice(T3DBase& o, const record_fields& f)
{
    // A slice has its own field order and none of the file name, colour table or colour limit
    // lines of the grids, so the shared grid readers don't fit and each line is read by its own
    // position.
    auto& s = static_cast<T3DSlice&>(o);
    s.SliceType = strict_integer(f[0]);
    s.SliceIndex = strict_integer(f[1]);
    s.ColorScheme = strict_integer(f[2]);
    s.FillType = strict_integer(f[3]);
    s.SmoothFill = text_is_true(f[4]);
    s.FilterOn = text_is_true(f[5]);
    s.FilterMin = text_to_real(f[6]);
    s.FilterMax = text_to_real(f[7]);
    s.SetTransparency(opacity(f[8]));
    s.PointSize = static_cast<float>(text_to_real(f[9]));
    s.LineWidth = line_width(f[10]);
}

void complete_slice(T3DBase& o)
{
    // A slice shows its parent's lattice; one outside a model (or below a
    // model whose data did not load) has nothing to show.
    auto& s = static_cast<T3DSlice&>(o);
    if (s.ParentModel == nullptr) throw scene_error("a slice needs the 3D model it lies in");
    // Passes on the type that read_slice has just stored, after the test for a parent, because the
    // orientation is set against the parent's lattice.
    s.SetOrientation(s.SliceType);
}

void write_slice(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    auto& s = static_cast<T3DSlice&>(o);
    write_record_head(file, level, "SLICE", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_record_field(file, level, std::to_string(s.SliceType));
    write_record_field(file, level, std::to_string(s.SliceIndex));
    write_record_field(file, level, std::to_string(s.ColorScheme));
    write_record_field(file, level, std::to_string(s.FillType));
    write_record_field(file, level, bool_to_yn(s.SmoothFill));
    write_record_field(file, level, bool_to_yn(s.FilterOn));
    write_record_field(file, level, general_real_text(s.FilterMin));
    write_record_field(file, level, general_real_text(s.FilterMax));
    write_record_field(file, level, general_real_text(s.Transparency));
    write_record_field(file, level, general_real_text(s.PointSize));
    write_record_field(file, level, general_real_text(s.LineWidth));
    write_record_end(file, level, "SLICE");
}

void read_isosurface(T3DBase& o, const record_fields& f)
{
    // The isosurface lists a cap style and an iso level and has no filter lines, so from the
    // second line on its positions differ from those of the solid model, and the two layouts must
    // not be mixed up.
    auto& s = static_cast<T3DIsoSurface&>(o);
    s.DataFile = text_field(f[0]);
    s.DrawStyle = strict_integer(f[1]);
    s.CapStyle = strict_integer(f[2]);
    s.ColorScheme = strict_integer(f[3]);
    s.ColorTableFile = text_field(f[4]);
    s.ColorMin = text_to_real(f[5]);
    s.ColorMax = text_to_real(f[6]);
    s.ColorRange = s.ColorMax - s.ColorMin;
    s.SmoothFill = text_is_true(f[7]);
    s.IsoLevel = text_to_real(f[8]);
    s.SolidColor = text_to_gl_color(f[9]);
    s.SetTransparency(opacity(f[10]));
    s.LineWidth = line_width(f[11]);
}

void complete_iso(T3DBase& o)
{
    auto& s = static_cast<T3DIsoSurface&>(o);
    s.LoadData();
    model_loaded(s);
    // The bounds are passed as x, z and then y, with the elevation last. Keep this order when
    // changing the call, since six plain numbers in the wrong order would compile just as well.
    extent_add_bounds(g_load_extent, s.XMin, s.XMax, s.ZMin, s.ZMax, s.YMin, s.YMax);
    s.BuildColorTable();
    s.ApplyColors();
}

// A morphing model is written as the isosurface of the model file it
// shows.
void write_isosurface(T3DBase& o, std::ostream& file, int level, bool enabled)
{
    // Like write_solid_model this stops before the end line, which write_node adds after the
    // children.
    auto& s = static_cast<T3DIsoSurface&>(o);
    write_record_head(file, level, "ISOSURFACE", enabled, o.Node != nullptr ? o.Node->text : o.Name);
    write_record_field(file, level, file_text(s.DataFile));
    write_record_field(file, level, std::to_string(s.DrawStyle));
    write_record_field(file, level, std::to_string(s.CapStyle));
    write_record_field(file, level, std::to_string(s.ColorScheme));
    write_record_field(file, level, file_text(s.ColorTableFile));
    write_record_field(file, level, general_real_text(s.ColorMin));
    write_record_field(file, level, general_real_text(s.ColorMax));
    write_record_field(file, level, bool_to_yn(s.SmoothFill));
    write_record_field(file, level, general_real_text(s.IsoLevel));
    write_record_field(file, level, gl_color_to_text(s.SolidColor));
    write_record_field(file, level, general_real_text(s.Transparency));
    write_record_field(file, level, general_real_text(s.LineWidth));
}

// The record table. The kinds not listed (BILLBOARD among them) are
// skipped up to their end line.
const tag_text_record_kind record_table[] = {
    {scene_kind::bitmap, make<T3DBitmap>, read_bitmap, 6, 0, false, complete_bitmap},
    {scene_kind::line, make<T3DLine>, read_line, 4, 0, false, complete_line},
    {scene_kind::polyline, make<T3DPolyline>, read_polyline, 2, 0, true, complete_polyline},
    {scene_kind::lines, make<T3DLines>, read_polyline, 2, 0, true, complete_polyline},
    {scene_kind::polygon, make<T3DPolygon>, read_polyline, 2, 0, true, complete_polyline},
    {scene_kind::triangle, make<T3DTriangle>, read_triangle, 5, 0, false, complete_triangle},
    {scene_kind::triangle_list, make<T3DTriangleList>, read_triangle_list, 2, 0, true, complete_triangle_list},
    {scene_kind::height_cube, make<T3DHeightCube>, read_height_cube, 7, 0, false, complete_height_cube},
    {scene_kind::text, make<T3DText>, read_text, 4, 0, true, complete_text},
    {scene_kind::bitmap_text, make<TBmpText>, read_bitmap_text, 4, 0, true, complete_bitmap_text},
    {scene_kind::info, make<T3DInfo>, read_none, 0, 0, false, nullptr},
    {scene_kind::legend_item, make<T3DLegendItem>, read_legend_item, 1, 0, false, nullptr},
    {scene_kind::boring, make<T3DBoring>, read_boring, 5, 0, true, complete_boring},
    {scene_kind::radius_boring, make<T3DRadiusBoring>, read_radius_boring, 1, 0, true, complete_radius_boring},
    {scene_kind::vertical_tank, make<T3DVTank>, read_vertical_tank, 5, 0, false, complete_vertical_tank},
    {scene_kind::horizontal_tank, make<T3DHTank>, read_horizontal_tank, 5, 0, false, complete_horizontal_tank},
    {scene_kind::disks, make<T3DDisks>, read_disks, 1, 0, true, complete_disks},
    {scene_kind::cones, make<T3DCones>, read_cones, 2, 0, true, complete_cones},
    {scene_kind::spheres, make<T3DSpheres>, read_spheres, 1, 0, true, complete_spheres},
    {scene_kind::oblates, make<T3DOblates>, read_spheres, 1, 0, true, complete_spheres},
    {scene_kind::elevation_grid, make<T3DElevGrid>, read_elevation_grid, 14, 0, false, complete_elevation,
     write_elevation_grid},
    {scene_kind::flat_grid, make<T3DFlatGrid>, read_flat_grid, 15, 0, false, complete_flat, write_flat_grid},
    {scene_kind::vertical_grid, make<T3DVerticalGrid>, read_vertical_grid, 15, 0, false, complete_vertical,
     write_vertical_grid},
    {scene_kind::image_drape, make<T3DDrapeGrid>, read_drape, 3, 0, false, complete_drape, write_drape},
    {scene_kind::transparent_image_drape, make_transparent_drape, read_drape, 4, 0, false, complete_drape,
     write_drape},
    {scene_kind::legend, make<T3DLegend>, read_legend, 15, 1, false, nullptr, write_legend},
    {scene_kind::solid_model, make<T3DSolidModel>, read_solid_model, 14, 0, false, complete_model, write_solid_model,
     true},
    {scene_kind::slice, make<T3DSlice>, read_slice, 11, 0, false, complete_slice, write_slice},
    {scene_kind::isosurface, make<T3DIsoSurface>, read_isosurface, 12, 0, false, complete_iso, write_isosurface, true},
};

// ---- Record heads ----

struct record_head {
    // For an ordinary record this is the text between the brackets, with its case kept, because
    // the end line is later searched for with the same spelling. For a container end it is in
    // lower case.
    std::string tag;
    std::string name;
    // Stays true unless the head line carries <OFF>, so a head without either marker counts as
    // ticked.
    bool ticked = true;
    bool container_end = false;
};

bool is_container_end(const std::string& line, std::string& tag)
{
    // The whole line, apart from blanks around it and letter case, has to be the end tag. A line
    // with more text on it isn't taken as a container end.
    const std::string t = lower(trimmed(line));
    for (const char* end : {"</group>", "</model3d>", "</isosurface>"})
        if (t == end) {
            // Cuts off the two leading and the one closing character: "</group>" has 8 characters,
            // so 5 are taken from position 2, which gives "group".
            tag = t.substr(2, t.size() - 3);
            return true;
        }
    return false;
}

// From line i on: the next head; i then points after it.
bool next_head(const std::vector<std::string>& lines, size_t& i, record_head& head)
{
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Cleared for every line, so that nothing from a line that turned out not to be a head is
        // carried into the next one.
        head = record_head{};
        // This test has to come before the general one below, which passes over lines starting a
        // tag with a slash and would lose the container ends.
        if (is_container_end(line, head.tag)) {
            head.container_end = true;
            head.ticked = false;
            ++i;
            return true;
        }
        const auto open = line.find('<');
        const auto close = line.find('>');
        // Blank lines and stray text between records are passed over here. The bracket may stand
        // anywhere in the line, so the tabs in front of nested records do no harm.
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        if (open + 1 < line.size() && line[open + 1] == '/') continue;
        head.tag = line.substr(open + 1, close - open - 1);
        std::string rest = line.substr(close + 1);
        // The marker is removed so that it doesn't end up in the name; 5 and 4 are the lengths of
        // the two markers. "<LINE><OFF> North road" gives the tag LINE, not ticked, and the name
        // "North road". If both occur, <OFF> decides.
        if (const auto off = rest.find("<OFF>"); off != std::string::npos) {
            head.ticked = false;
            rest.erase(off, 5);
        } else if (const auto on = rest.find("<ON>"); on != std::string::npos) {
            rest.erase(on, 4);
        }
        head.name = trimmed(rest);
        ++i;
        return true;
    }
    return false;
}

std::string field_text(const std::string& line) { return with_point(trimmed(line)); }

// Any "</" counts, whatever tag follows it. No field or item line may therefore contain these two
// characters, even inside a quoted caption, as the record would be taken to end there.
bool holds_end(const std::string& line) { return line.find("</") != std::string::npos; }

bool ask_abort(const std::string& text)
{
    // Any answer other than yes lets the load go on with the next record.
    return message_dialog(dialog_kind::error, text, dialog_button::yes | dialog_button::no, dialog_result::yes) ==
           dialog_result::yes;
}

// The reference nodes 1 to 10 and the walls among them (tree positions 4
// to 9).
bool is_wall(int position) { return position >= scene_tree::top && position <= scene_tree::south; }

std::string opacity_text(double value)
{
    char buffer[32];
    // Two decimals are kept, so an opacity of 0.333 is saved as 0.33. The decimal sign of snprintf
    // follows the C locale, and the only caller, SceneText, holds an English number format while
    // it runs.
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

} // namespace

const tag_text_record_kind* tag_text_record(T3DObjectKind kind)
{
    // A null result isn't an error. The reader skips a record without a row, and write_node falls
    // back on the object's own WriteText.
    for (const tag_text_record_kind& row : record_table)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The load extent is a global that the completing functions widen record by record. Making a
// reader empties it, so a second reader must not be made while another one is still loading.
TV3DFile::TV3DFile(scene_document& scene) : scene_(scene) { extent_reset_empty(g_load_extent); }

// Mode 1 adds to the present scene, any other mode replaces it. Only problems with the file or its
// reference block are returned as errors. Trouble in a single record is settled by dialogs, and
// Load still reports success then, even after the user has chosen to abort.
io_error TV3DFile::Load(const std::string& file, int mode)
{
    file_ = file;
    aborted_ = false;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {io_error_code::not_found, std::string()};
    std::string bytes;
    if (!read_whole_file(file, bytes))
        return {io_error_code::cannot_read, "Read error -  Unable to open file [" + file + "]"};
    std::vector<std::string> lines;
    {
        // Splits at line feeds and drops one carriage return before each, so both kinds of line
        // ending are read. A last line without an ending is kept, and an ending at the very end of
        // the file adds no empty line after it.
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
    }
    // Up to here the scene hasn't been touched, so a file that is not there, can't be opened or is
    // empty leaves the present scene as it was.
    if (lines.empty()) return {io_error_code::bad_format, "ERROR - The file [" + file + "] is empty."};

    const bool append = mode == 1;
    // Must be taken before clear_scene, after which it would no longer tell whether there was
    // anything in the scene. finish_load needs the earlier state.
    const bool was_empty = scene_.tree.data_node().children.empty() && scene_.tree.legends_node().children.empty();
    if (!append) scene_.tree.clear_scene();
    const fs::path path(file);
    // Set before any record is read, because linked_path resolves names without a folder against
    // it. A bare file name leaves it empty, and linked_path then returns such names unchanged.
    // Appending a file moves it to that file's folder as well.
    scene_state().scene_folder = path.has_parent_path() ? path.parent_path().string() : std::string();

    // Reals with '.' (',' is turned into '.' line by line).
    english_number_format_scope english;
    size_t first = 0;
    bool records = true;
    // The block counts only when its tag is exactly the first line. Otherwise first stays 0 and
    // the whole file is read as records.
    if (lines[0] == "<REFERENCE>") {
        size_t end = 1;
        while (end < lines.size() && lines[end].find("</REFERENCE>") == std::string::npos) ++end;
        // Without the terminator every remaining line was taken as part of the block, so no
        // records can follow. The settings are still read and the load is finished in the usual
        // way.
        if (end == lines.size()) {
            message_box(dialog_kind::error, file + "  is missing the Refernce Terminator: </REFERENCE>");
            records = false;
        }
        try {
            // When appending, the block is read but not applied, so the present scene keeps its
            // own background and walls. A bad Background, Columns or Rows value still fails the
            // load in that case.
            read_reference(lines, end, !append);
        } catch (const scene_error& e) {
            // In replace mode the old scene is already cleared by now, so its file name must not
            // stay and invite saving over the old file. When appending, the name remains right.
            if (!append) scene_.file_name = "untitled";
            scene_.saved = false;
            return {io_error_code::bad_format, "Error reading \"" + file + "\" - " + e.message()};
        }
        first = end + 1;
    }
    if (records) read_records(lines, first);

    scene_.finish_load(file, append, was_empty);
    return {};
}

void TV3DFile::read_reference(const std::vector<std::string>& lines, size_t end, bool apply)
{
    // Starts at 1 to step over the opening tag. Lines without an equals sign and keys that match
    // nothing are ignored.
    for (size_t i = 1; i < end && i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = with_point(line.substr(equals + 1));
        if (key == "Background") {
            // The number is parsed before apply is looked at, so a malformed one is reported even
            // when the value isn't going to be used.
            const int32_t colour = strict_integer(value);
            if (apply) scene_.background_color = colour;
            continue;
        }
        for (int position = scene_tree::orientation; position <= scene_tree::labels; ++position) {
            const std::string& caption = scene_.tree.fixed(position).text;
            // A key equal to a node's caption sets its tick. The captions are therefore part of
            // the file format: with a changed caption, lines saved under the old one would no
            // longer match.
            if (key == caption) {
                if (apply) scene_.tree.fixed(position).checked = !value.empty() && value[0] == '1';
                break;
            }
            if (!is_wall(position) || key.size() <= caption.size() || key.compare(0, caption.size(), caption) != 0 ||
                key[caption.size()] != '.')
                continue;
            // The walls array starts at the top wall, so tree positions 4 to 9 become indexes 0 to
            // 5.
            TGridOpRec& wall = scene_.walls[static_cast<size_t>(position - scene_tree::top)];
            // A key made of the caption, a dot and "Rows" gives "Rows" here. The one extra
            // character skipped is the dot that the test above has made sure of.
            const std::string part = key.substr(caption.size() + 1);
            if (part == "Columns" || part == "Rows") {
                const int32_t count = strict_integer(value);
                if (apply) (part == "Columns" ? wall.columns : wall.rows) = count;
            } else if (apply && part == "Line") {
                wall.line_color = text_to_gl_color(value);
            } else if (apply && part == "Fill") {
                wall.fill_color = text_to_gl_color(value);
            } else if (apply && part == "Filled") {
                wall.fill_enabled = !value.empty() && value[0] == '1';
            } else if (apply && part == "Alpha") {
                wall.fill_opacity = opacity(value);
            }
            // The caption has matched, so the search ends even if the part after the dot is
            // unknown, and that line then has no effect.
            break;
        }
    }
}

void TV3DFile::read_records(const std::vector<std::string>& lines, size_t start)
{
    // Keyed by tag, so the message lists the tags in sorted order and gives a number only for
    // those met more than once, as in "<A> (3), <B>". One message at the end stands for all of
    // them.
    std::map<std::string, int> skipped;  // tag: how many
    read_records(lines, start, skipped);
    if (skipped.empty()) return;
    std::string list;
    for (const auto& [tag, count] : skipped) {
        if (!list.empty()) list += ", ";
        list += "<" + tag + ">";
        if (count > 1) list += " (" + std::to_string(count) + ")";
    }
    message_box(dialog_kind::warning,
                "These scene records are not available in this build and were skipped: " + list + ".");
}

void TV3DFile::read_records(const std::vector<std::string>& lines, size_t start, std::map<std::string, int>& skipped)
{
    // This is the container now open. Groups and container records move it down, a matching end
    // line moves it back up, and a container that isn't closed takes in the records after it.
    scene_node* parent = &scene_.tree.data_node();
    size_t i = start;
    record_head head;
    while (!aborted_ && next_head(lines, i, head)) {
        // For example, a "</model3d>" met while a group inside the model is open is ignored, and
        // the group stays the parent.
        if (head.container_end) {
            // Only the end of the open container closes it.
            if (parent != &scene_.tree.data_node() && parent->parent != nullptr && parent->object != nullptr &&
                parent->object->Kind == element_kind(head.tag))
                parent = parent->parent;
            continue;
        }
        const T3DObjectKind kind = element_kind(head.tag);
        // A group has no field lines and no end line of its own to check here, so its node is made
        // from the head alone and becomes the parent at once.
        if (kind == scene_kind::group) {
            scene_node* node = parent->add_child(head.name);
            node->show_check_box = true;
            node->checked = head.ticked;
            node->object = std::make_unique<T3DGroup>(node, head.name);
            parent = node;
            continue;
        }
        const tag_text_record_kind* row = tag_text_record(kind);
        if (row == nullptr) {
            // Skipped up to its end line; the kinds this build does not
            // read are named once the load is done.
            if (kind != scene_kind::none && kind != scene_kind::billboard) ++skipped[head.tag];
            while (i < lines.size() && !holds_end(lines[i])) ++i;
            if (i < lines.size()) ++i;
            continue;
        }
        // Legends go below their own node whatever container is open, so a legend inside a group
        // doesn't stay in that group.
        scene_node& owner = kind == scene_kind::legend ? scene_.tree.legends_node() : *parent;
        scene_node* node = owner.add_child(head.name);
        const bool note = kind == scene_kind::info || kind == scene_kind::legend_item;
        node->show_check_box = !note;
        // A legend is ticked even if its head says <OFF>. Info and legend item records are notes:
        // they get no check box and stay unticked.
        node->checked = kind == scene_kind::legend || (!note && head.ticked);
        // The node is put in the tree before its fields are read, since the object is created for
        // a node. Each failure below must therefore take the node out again.
        node->object = row->create(node);
        node->object->Name = head.name;
        try {
            std::vector<std::string> field_lines;
            const size_t field_start = i;
            // For a legend this is 15 less 1, so 14 lines are required. If the end line comes as
            // the fifteenth, the loop stops without error and read_legend sees the shorter list.
            const size_t required = static_cast<size_t>(row->field_count - row->optional_fields);
            for (int f = 0; f < row->field_count; ++f) {
                const bool missing = i >= lines.size() || holds_end(lines[i]);
                if (missing && field_lines.size() >= required) break;
                if (missing) throw scene_error("the record ends before its field line " + std::to_string(f + 1));
                field_lines.push_back(field_text(lines[i]));
                ++i;
            }
            const record_fields fields(std::move(field_lines));
            try {
                row->read_fields(*node->object, fields);
            } catch (const scene_error&) {
                // Moves the position back from the end of the fields to the one last asked for, so
                // the message points near the bad value. Reading goes on from there, and next_head
                // passes over the remaining lines that hold no tag.
                i = field_start + fields.last();
                throw;
            }
            // Every line up to the next "</" is one item, handed to the object with a number
            // counted from 0. They must be in place before the completing function runs, because
            // that walks the finished lists.
            if (row->items) {
                size_t count = 0;
                while (i + count < lines.size() && !holds_end(lines[i + count])) ++count;
                for (size_t k = 0; k < count; ++k, ++i)
                    node->object->AddRecord(with_point(lines[i]), static_cast<int>(k));
            }
            if (row->complete != nullptr) row->complete(*node->object);
        } catch (const scene_error& e) {
            const bool abort = ask_abort("Error: " + e.text() + line_break + " has occured loading " + head.tag + ": " + head.name + " in file [" + file_ +
                                         "] on line " + std::to_string(i) + "." + line_break + line_break +
                                         "Do you want to abort?");
            // Removing the node also drops its object, so a half-read record leaves nothing in the
            // tree. Records loaded before it stay, even when the user aborts.
            owner.remove_child(node);
            if (abort) aborted_ = true;
            continue;
        }
        if (row->container) {
            // The records up to its end line belong to it.
            parent = node;
            continue;
        }
        // The end line. A line that is the next record's head is not
        // taken for it, so that record is read.
        if (i >= lines.size() || lines[i].find("/" + head.tag) == std::string::npos) {
            if (ask_abort("Missing record end </" + head.tag + "> at line " + std::to_string(i) + "." + line_break +
                          line_break + "Do you want to abort?"))
                aborted_ = true;
            // With "<LINE>" standing where the end line should be, the position isn't moved and
            // the next round reads that line as a head. Any other text is stepped over below.
            if (i < lines.size() && lines[i].find('<') != std::string::npos && lines[i].find("</") == std::string::npos)
                continue;
        }
        ++i;
    }
}

std::string TV3DFile::SceneText()
{
    // Held while the text is built, as Load does while reading, so both sides agree on the point
    // as decimal sign.
    english_number_format_scope english;
    std::ostringstream out;
    out << "<REFERENCE>" << line_break;
    out << "Background=" << scene_.background_color << line_break;
    for (int position = scene_tree::orientation; position <= scene_tree::labels; ++position) {
        const scene_node& node = scene_.tree.fixed(position);
        // Writes the same keys that read_reference looks for: the caption alone for the tick, and
        // for a wall the caption, a dot and the name of the part. A key changed here has to be
        // changed there too.
        out << node.text << '=' << (node.checked ? 1 : 0) << line_break;
        if (!is_wall(position)) continue;
        const TGridOpRec& wall = scene_.walls[static_cast<size_t>(position - scene_tree::top)];
        out << node.text << ".Line=" << gl_color_to_rgb(wall.line_color) << line_break;
        out << node.text << ".Filled=" << (wall.fill_enabled ? 1 : 0) << line_break;
        out << node.text << ".Fill=" << gl_color_to_rgb(wall.fill_color) << line_break;
        out << node.text << ".Alpha=" << opacity_text(wall.fill_opacity) << line_break;
        out << node.text << ".Columns=" << wall.columns << line_break;
        out << node.text << ".Rows=" << wall.rows << line_break;
    }
    out << "</REFERENCE>" << line_break << line_break;
    // Objects that can't be written are gathered over the whole tree, so the user gets one message
    // naming each of them instead of learning of them one at a time.
    std::vector<std::string> refused;
    for (const auto& child : scene_.tree.legends_node().children) write_node(out, *child, refused);
    for (const auto& child : scene_.tree.data_node().children) write_node(out, *child, refused);
    if (!refused.empty()) {
        std::string list;
        for (const std::string& r : refused) list += (list.empty() ? "" : ", ") + r;
        // The text built so far is given up. Save turns this exception into an error and leaves
        // the file alone, so no scene is saved with objects left out unnoticed.
        throw scene_error("the tag-text format cannot hold " + list);
    }
    return out.str();
}

void TV3DFile::write_node(std::ostream& out, scene_node& node, std::vector<std::string>& refused)
{
    // A node without an object is left out together with everything below it.
    if (node.object == nullptr) return;
    const int level = node.level();
    if (node.object->Kind == scene_kind::group) {
        write_record_head(out, level, "GROUP", node.checked, node.text);
        for (const auto& child : node.children) write_node(out, *child, refused);
        // A group at level 1 closes without a tab, one at level 3 with two. The lower limit of 0
        // matters because a negative number turned into size_t would ask for an enormous string.
        out << std::string(static_cast<size_t>(std::max(0, level - 1)), '\t') << "</GROUP>" << line_break;
        return;
    }
    // The record is built apart from the output, so one that fails halfway through its fields
    // leaves no fragment in the scene text.
    std::ostringstream record;
    // A morphing model is written as the isosurface it shows.
    const T3DObjectKind kind = node.object->Kind == scene_kind::morph_model ? T3DObjectKind{scene_kind::isosurface} : node.object->Kind;
    const tag_text_record_kind* row = tag_text_record(kind);
    try {
        // Kinds with a writer in the table use it; the rest write themselves through WriteText.
        // Either may throw scene_error to say that the format can't hold the object.
        if (row != nullptr && row->write != nullptr) {
            row->write(*node.object, record, level, node.checked);
        } else {
            node.object->WriteText(record, level, node.checked);
        }
    } catch (const scene_error&) {
        refused.push_back("\"" + node.text + "\" (" + kind_element_name(node.object->Kind) + ")");
        // The children of a refused node aren't visited, so they are neither written nor named in
        // the message.
        return;
    }
    out << record.str();
    // Only containers have their children written, since the reader gives other records no way to
    // hold any.
    if (row == nullptr || !row->container) return;
    for (const auto& child : node.children) write_node(out, *child, refused);
    // The kind used for writing is taken, not the node's own. A morphing model was opened as
    // ISOSURFACE and has to be closed with the same tag.
    write_record_end(out, level, kind_element_name(kind));
}

io_error TV3DFile::Save(const std::string& file)
{
    std::string text;
    try {
        // The whole text is made before the file is touched, so a scene that can't be written
        // leaves an earlier file on disk unchanged.
        text = SceneText();
    } catch (const scene_error& e) {
        return {io_error_code::cannot_write, "Unable to save " + file + " - " + e.text()};
    }
    // An empty string from the write means success; anything else is the reason for the failure
    // and is passed on to the user.
    if (const std::string failure = write_file_safely(file, text); !failure.empty())
        return {io_error_code::cannot_write, "I/O Error: Unable to save file " + file + " - " + failure};
    return {};
}

namespace {

// A name without a folder lies in the scene folder.
std::string linked_path(const std::string& name)
{
    // A name that already has a slash or backslash is taken as it stands, even if its path is a
    // relative one.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return name;
    const std::string& folder = scene_state().scene_folder;
    return folder.empty() ? name : (fs::path(folder) / name).string();
}

bool linked_file_exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The two lists run in step: names[k] is the file name of paths[k]. The name without its folder
// decides what is a duplicate, so of two files with the same name in different folders only the
// first is kept.
struct linked_list {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    void add(const std::string& file)
    {
        // Callers may pass unset file names, such as an empty base grid, without testing them
        // first.
        if (file.empty()) return;
        const std::string path = linked_path(file);
        const std::string name = file_name_only(path);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
        names.push_back(name);
        paths.push_back(path);
    }
    void add_existing(const std::string& file)
    {
        // The disk is asked here and not in add, which takes the caller's word that the file
        // belongs in the list.
        if (linked_file_exists(linked_path(file))) add(file);
    }
};

void add_grid_files(linked_list& list, const T3DBaseGrid& g)
{
    // A loaded grid lists its data file without a look at the disk. The colour table is listed
    // only when the grid has one and the file can be found.
    if (g.Loaded) list.add(g.DataFile);
    if (g.HasColorTable) list.add_existing(g.ColorTableFile);
}

void add_linked_files(linked_list& list, const scene_node& node)
{
    if (node.object != nullptr) {
        T3DBase& o = *node.object;
        switch (o.Kind) {
        case scene_kind::bitmap:
        case scene_kind::clip_bitmap: list.add_existing(static_cast<T3DBitmap&>(o).ImageName); break;
        case scene_kind::image_drape:
        case scene_kind::transparent_image_drape: {
            const auto& d = static_cast<T3DDrapeGrid&>(o);
            // A drape names its image instead of a colour table, so it doesn't go through
            // add_grid_files.
            if (d.Loaded) list.add(d.DataFile);
            list.add_existing(d.BitmapFile);
            break;
        }
        case scene_kind::elevation_grid:
        case scene_kind::flat_grid:
        case scene_kind::vertical_grid:
        case scene_kind::solid_model:
        case scene_kind::isosurface: add_grid_files(list, static_cast<T3DBaseGrid&>(o)); break;
        case scene_kind::legend: list.add_existing(static_cast<T3DLegend&>(o).ColorTableFile()); break;
        case scene_kind::strat_unit: {
            const auto& u = static_cast<T3DStratUnit&>(o);
            // Both grids are listed without a check on the disk, so one that has gone still
            // appears. Names that are empty are dropped by add.
            list.add(u.TopGridFile);
            list.add(u.BaseGridFile);
            break;
        }
        case scene_kind::morph_model: {
            const auto& m = static_cast<T3DMorphModel&>(o);
            // The files of all the steps are listed, although the tag-text format writes only the
            // one step now shown.
            for (const TMorphStep& step : m.Steps) list.add_existing(step.FileName);
            list.add_existing(m.ColorTableFile);
            break;
        }
        default: break;
        }
    }
    // Children are visited even when the node itself has no object, as for the two root nodes from
    // which linked_file_paths starts.
    for (const auto& child : node.children) add_linked_files(list, *child);
}

} // namespace

std::vector<std::string> linked_file_paths(const scene_tree& tree)
{
    linked_list list;
    // Legends come first, so the order of the result is fixed, and a file used by both a legend
    // and a data object stands at the legend's place.
    add_linked_files(list, tree.legends_node());
    add_linked_files(list, tree.data_node());
    return list.paths;
}

std::vector<std::string> TV3DFile::LinkedFiles(const std::string& file) const
{
    // The scene file itself opens the list. Linked files with the same name as the scene file are
    // then found to be present already and aren't added again.
    std::vector<std::string> names{file_name_only(file)};
    for (const std::string& path : linked_file_paths(scene_.tree)) {
        const std::string name = file_name_only(path);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}
