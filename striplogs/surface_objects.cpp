/*
 * Turns a text command file into a 3D scene: the keyword of a line either changes a drawing option
 * or draws an object with the options as they stand at that moment. The public function opens the
 * reader and the scene and lends both to a builder, whose loop takes the fields after the keyword
 * from that reader and writes shapes to that scene. Object heights come through one ground lookup
 * that falls back on the fixed elevation, so the grid has to be loaded before the commands run.
 * Building outlines pass through two working files on their way to the roof triangulation.
 */
#include "striplogs/surface_objects.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/style_records.h"
#include "core/text_file_reader.h"
#include "core/grid_object.h"
#include "striplogs/polygon_file_triangulation.h"
#include "scene/scene_options.h"
#include "scene/scene_writer.h"

namespace {

// The options of the command file: each keyword sets one, and every later
// object of its kind uses it. A run starts from these defaults.
struct surface_object_options {
    int32_t building_wall_colour = 32768;
    int32_t building_roof_colour = 12632256;
    double building_height = 10.0;
    bool building_labels = true;
    std::string building_label_font = "Arial";
    int32_t building_label_colour = 0;
    int32_t building_label_size = 10;
    bool building_label_leader = true;
    double building_label_x_offset = 0.0;
    double building_label_y_offset = 0.0;
    // Measured from the base of the building, not from its roof: with the defaults a label stands
    // 50 above the ground, which is 40 above a roof at 10.
    double building_label_height = 50.0;
    double cone_radius = 10.0;
    double cone_height = 25.0;
    int32_t cone_colour = 65535;
    double cylinder_radius = 10.0;
    double cylinder_height = 50.0;
    int32_t cylinder_colour = 16711680;
    std::string label_font = "Arial";
    int32_t label_colour = 0;
    int32_t label_size = 12;
    double label_height = 50.0;
    bool label_leader = true;
    int32_t oblate_colour = 255;
    double oblate_h_radius = 1.0;
    double oblate_v_radius = 1.0;
    int32_t road_colour = 8421504;
    // Half of what ROAD_WIDTH: gives, because both edges are set out from the centre line; the
    // default is thus a road 2.0 wide.
    double road_half_width = 1.0;
    // Added to the ground height at every road corner, so the road can be lifted off the surface
    // it follows.
    double road_offset = 0.0;
    int32_t wall_colour = 255;
    double wall_height = 1.0;
};

// The most pieces one pair of road points is cut into over a surface.
constexpr double max_road_pieces = 100000;

// LABEL texts stand this far east and north of their anchor.
constexpr double marker_label_offset = 10.0;

TFont3DRec surface_label_font(const std::string& name, int32_t size, int32_t colour)
{
    TFont3DRec font;
    font.name.set(name);
    font.size = size;
    font.colour = colour;
    return font;
}

// A font name is the rest of its line; the blank that separates it from
// the keyword (and any after it) is no part of the name.
std::string font_name_of(std::string_view rest)
{
    // Blanks inside the name stay: "  Times New Roman " gives "Times New Roman". A rest that is
    // empty or all blanks gives an empty name.
    const std::size_t first = rest.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = rest.find_last_not_of(' ');
    return std::string(rest.substr(first, last - first + 1));
}

// The error number comes in as an argument because a clean-up call before the throw may change
// errno. Zero is turned into EIO so that the exception does not carry a code meaning success.
[[noreturn]] void raise_work_file_error(int error, const std::string& file)
{
    throw std::system_error(error ? error : EIO, std::generic_category(), "Cannot write the file \"" + file + "\"");
}

// Each point takes 16 bytes, x then y, as the machine holds a double, with no header and no count.
// The reader therefore has to use the same layout and finds the number of points from the length.
// An empty list leaves an empty file.
void write_work_points(const std::string& file, const std::vector<xy_point>& points)
{
    // Binary mode matters: in text mode some platforms change bytes that happen to look like line
    // ends, which would spoil the numbers.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) raise_work_file_error(errno, file);
    for (const xy_point& p : points) {
        unsigned char bytes[16];
        std::memcpy(bytes, &p.x, 8);
        std::memcpy(bytes + 8, &p.y, 8);
        if (std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes) {
            // Saved before fclose, which may set errno itself.
            const int e = errno;
            std::fclose(f);
            raise_work_file_error(e, file);
        }
    }
    // Buffered bytes may reach the disk only now, so a full disk can first show up here; ignoring
    // the result would pass off a cut file as complete.
    if (std::fclose(f) != 0) raise_work_file_error(errno, file);
}

// Reads what write_work_points lays down until fewer than 16 bytes are left; a shorter tail is
// dropped, so 40 bytes give two points.
std::vector<xy_point> read_work_points(const std::string& file)
{
    std::vector<xy_point> points;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                "Cannot open the file \"" + file + "\"");
    unsigned char bytes[16];
    while (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
        xy_point p;
        std::memcpy(&p.x, bytes, 8);
        std::memcpy(&p.y, bytes + 8, 8);
        points.push_back(p);
    }
    // A short read ends the loop both at the end of the file and on a failure, and ferror tells
    // them apart. It has to be asked before fclose, after which the stream may not be used.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw std::system_error(EIO, std::generic_category(), "Cannot read the file \"" + file + "\"");
    return points;
}

// Carries out the commands one after the other. It keeps the reader, the scene and the context by
// reference, so all three must outlive it, while the options, the surface and the list of open
// groups last for the builder's life. load_surface belongs before run, or every object stands on
// the elevation.
class surface_object_builder {
public:
    // The two working file names are made once and used again by each building, whose outline
    // overwrites the previous one.
    surface_object_builder(askii_object& reader, v3d_object& scene, bool warp, double elevation, run_context& context)
        : reader_(reader), scene_(scene), context_(context), warp_(warp), elevation_(elevation)
    {
        polygon_file_ = make_temp_file_name("PolyPts");
        triangle_file_ = make_temp_file_name("TriPts");
    }

    // Loads the surface grid; a grid that does not load is reported and
    // every ground height is then the elevation.
    void load_surface(const std::string& grid_file)
    {
        // With warp off the grid file is not opened at all, and surface_loaded_ stays false, which
        // sends ground to the elevation.
        if (!warp_) return;
        if (const io_error e = surface_.load_from_file(grid_file)) {
            context_.error(e);
            return;
        }
        surface_loaded_ = true;
    }

    // Each turn works on a line that has already been read: the first is fetched ahead of the
    // loop, later ones at the bottom of it. An object command may read further lines, so after
    // apply the reader can stand well below the line the turn began with.
    void run()
    {
        context_.status("Reading commands ...");
        reader_.read_line();
        while (!reader_.end_of_file()) {
            std::string keyword;
            reader_.read_field_upper(keyword);
            // A line without a keyword shows no status and matches nothing in apply, so it is
            // passed over.
            if (!keyword.empty()) context_.status("processing " + keyword);
            // Leaves the loop rather than the method, so that groups still open are closed below.
            if (keyword == "HALT:") break;
            apply(keyword);
            // An object that read its coordinate list to the end of the
            // file ends the run.
            if (reader_.end_of_file()) break;
            reader_.read_line();
            pump_events();
        }
        // Groups the file left open are closed, innermost first, so that
        // the scene stays a complete document.
        while (!open_groups_.empty()) end_group(open_groups_.back());
    }

private:
    // Scene and stack change together, so open_groups_ mirrors the groups the command file opened.
    // Buildings, roads and walls write their own groups straight to the scene and close them
    // within the same command, and so stay out of the stack.
    void begin_group(const std::string& name)
    {
        scene_.begin_group(name);
        open_groups_.push_back(name);
    }

    // Closes the innermost group, under the name given; with none open
    // there is nothing to close.
    void end_group(const std::string& name)
    {
        // A surplus GROUP_END: stops here; otherwise the scene would get an end without a start
        // and pop_back would act on an empty vector.
        if (open_groups_.empty()) return;
        // The name has to be used before the pop: run passes a reference to the last element of
        // open_groups_, which pop_back destroys.
        scene_.end_group(name);
        open_groups_.pop_back();
    }

    // What earlier field reads have left of the line, as a copy: building, road and wall go on
    // using the name while they read their coordinate lines. Blanks are not trimmed here, unlike
    // in font names.
    std::string rest_of_line() const { return std::string(reader_.current_line()); }

    int32_t read_colour()
    {
        std::string field;
        reader_.read_field(field);
        return colour_from_name(field);
    }

    // Runs one command. The keyword is in upper case and is compared whole, with its colon; one
    // that matches nothing changes nothing and raises no message. An option holds from its line
    // on: CONE_RADIUS: 5 acts on each later CONE: until it is set again, and not on cones already
    // drawn.
    void apply(const std::string& k)
    {
        surface_object_options& o = options_;
        if (k == "BUILDING_WALL_COLOR:") o.building_wall_colour = read_colour();
        else if (k == "BUILDING_ROOF_COLOR:") o.building_roof_colour = read_colour();
        else if (k == "BUILDING_HEIGHT:") o.building_height = reader_.read_real();
        else if (k == "BUILDING_LABELS:") o.building_labels = reader_.read_boolean();
        else if (k == "BUILDING_LABEL_FONT:") o.building_label_font = font_name_of(reader_.current_line());
        else if (k == "BUILDING_LABEL_COLOR:") o.building_label_colour = read_colour();
        else if (k == "BUILDING_LABEL_SIZE:") o.building_label_size = reader_.read_integer();
        else if (k == "BUILDING_LABEL_LEADER:") o.building_label_leader = reader_.read_boolean();
        else if (k == "BUILDING_LABEL_X_OFFSET:") o.building_label_x_offset = reader_.read_real();
        else if (k == "BUILDING_LABEL_Y_OFFSET:") o.building_label_y_offset = reader_.read_real();
        else if (k == "BUILDING_LABEL_HEIGHT:") o.building_label_height = reader_.read_real();
        else if (k == "CONE_RADIUS:") o.cone_radius = reader_.read_real();
        else if (k == "CONE_HEIGHT:") o.cone_height = reader_.read_real();
        else if (k == "CONE_COLOR:") o.cone_colour = read_colour();
        else if (k == "CYLINDER_RADIUS:") o.cylinder_radius = reader_.read_real();
        else if (k == "CYLINDER_HEIGHT:") o.cylinder_height = reader_.read_real();
        else if (k == "CYLINDER_COLOR:") o.cylinder_colour = read_colour();
        else if (k == "LABEL_FONT:") o.label_font = font_name_of(reader_.current_line());
        else if (k == "LABEL_COLOR:") o.label_colour = read_colour();
        else if (k == "LABEL_SIZE:") o.label_size = reader_.read_integer();
        else if (k == "LABEL_HEIGHT:") o.label_height = reader_.read_real();
        else if (k == "LABEL_LEADER:") o.label_leader = reader_.read_boolean();
        else if (k == "OBLATE_COLOR:") o.oblate_colour = read_colour();
        else if (k == "OBLATE_H_RADIUS:") o.oblate_h_radius = reader_.read_real();
        else if (k == "OBLATE_V_RADIUS:") o.oblate_v_radius = reader_.read_real();
        else if (k == "ROAD_COLOR:") o.road_colour = read_colour();
        else if (k == "ROAD_WIDTH:") o.road_half_width = reader_.read_real() * 0.5;
        else if (k == "ROAD_OFFSET:") o.road_offset = reader_.read_real();
        else if (k == "WALL_COLOR:") o.wall_colour = read_colour();
        else if (k == "WALL_HEIGHT:") o.wall_height = reader_.read_real();
        else if (k == "BUILDING:") building(rest_of_line());
        else if (k == "ROAD:") road(rest_of_line());
        else if (k == "WALL:") wall(rest_of_line());
        else if (k == "CONE:") cone();
        else if (k == "CYLINDER:") cylinder();
        else if (k == "OBLATE:") oblate();
        else if (k == "LABEL:") label();
        else if (k == "GROUP_START:") begin_group(rest_of_line());
        else if (k == "GROUP_END:") end_group(rest_of_line());
    }

    // The ground under (x, y): the nearest node of the surface grid, or
    // the elevation off the grid, on a node without a value, or with warp
    // off.
    double ground(double x, double y)
    {
        if (!surface_loaded_) return elevation_;
        const int32_t i = surface_.column_of_x(x);
        const int32_t j = surface_.row_of_y(y);
        // A point off the grid can give an index outside it, so the range is checked before the
        // node is fetched: with 10 columns, i may be 0 to 9.
        if (i < 0 || j < 0 || i >= surface_.ncols || j >= surface_.nrows) return elevation_;
        const double z = surface_.get_node(i, j);
        return is_null_value(z) ? elevation_ : z;
    }

    // The x and y lines after an object line, up to one whose text holds
    // "END:" (which is otherwise ignored) or the end of the file. Lines
    // left empty by a comment hold no point.
    template <class Each>
    void read_coordinates(Each each)
    {
        // Points are handed over one by one in file order, so a caller can draw while reading.
        // When the file ends without an END: line, the points read so far stand.
        for (;;) {
            reader_.read_line();
            if (reader_.end_of_file()) return;
            // The test is on an upper-case copy and finds the text anywhere in the line, so
            // "Road_End:" closes the list as well as "END:".
            if (upper_case(std::string(reader_.current_line())).find("END:") != std::string::npos) return;
            if (reader_.current_line().find_first_not_of(' ') == std::string_view::npos) continue;
            const double x = reader_.read_real();
            const double y = reader_.read_real();
            each(xy_point{x, y});
        }
    }

    // For objects that need all points at once, such as a building's centre and its closing wall;
    // a wall draws as it reads and does without the list.
    std::vector<xy_point> coordinate_list()
    {
        std::vector<xy_point> points;
        read_coordinates([&](const xy_point& p) { points.push_back(p); });
        return points;
    }

    // Draws a level block: all walls share one base height, taken from the ground under the mean
    // of the corners, so a building on a slope does not follow it. The coordinate lines are read
    // first because that base depends on all of them.
    void building(const std::string& name)
    {
        const surface_object_options& o = options_;
        context_.status("Rendering " + name + "...");
        const std::vector<xy_point> outline = coordinate_list();
        // The triangulation takes its polygon from a file by name, so the outline has to be
        // complete on disk before it is called.
        write_work_points(polygon_file_, outline);

        double cx = 0, cy = 0;
        for (const xy_point& p : outline) cx += p.x, cy += p.y;
        // This is the mean of the corners, not the centre of the area: (0,0), (10,0), (10,20) and
        // (0,20) give (5,10). Without points the division is skipped and the centre stays at
        // (0,0), from which neither a wall nor a label is drawn.
        if (!outline.empty()) cx /= double(outline.size()), cy /= double(outline.size());
        const double base = ground(cx, cy);
        const double top = base + o.building_height;

        scene_.begin_group(name);
        scene_.begin_group("Walls");
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const xy_point& p = outline[i];
            // The remainder closes the outline: with four corners the last, i = 3, is joined to (3
            // + 1) % 4 = 0. The file therefore need not repeat the first point.
            const xy_point& q = outline[(i + 1) % outline.size()];
            scene_.write_quad("Wall Panel", o.building_wall_colour, 1, true, {p.x, p.y, top}, {p.x, p.y, base},
                              {q.x, q.y, base}, {q.x, q.y, top});
        }
        scene_.end_group("Walls");

        double area = 0;
        triangulate_polygon_file(polygon_file_, triangle_file_, area, context_);
        // The triangles come back in the 16-byte point layout, three points in a row for each
        // triangle; only x and y are stored, and the roof height is added below.
        const std::vector<xy_point> corners = read_work_points(triangle_file_);
        scene_.begin_group("Roof");
        // Written as i + 2 < size because size - 2 would wrap round to a huge number for an empty
        // list. An incomplete last triangle is left out: seven points give those starting at 0 and
        // 3.
        for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
            scene_.write_triangle(o.building_roof_colour, 1, true, {corners[i].x, corners[i].y, top},
                                  {corners[i + 1].x, corners[i + 1].y, top}, {corners[i + 2].x, corners[i + 2].y, top});
        scene_.end_group("Roof");
        scene_.write_info("Area = " + format_real(1, area));

        // An outline without points has no centre to label.
        if (o.building_labels && !outline.empty())
            scene_.write_label_at({cx, cy, base},
                                  {cx + o.building_label_x_offset, cy + o.building_label_y_offset,
                                   base + o.building_label_height},
                                  name, surface_label_font(o.building_label_font, o.building_label_size,
                                                           o.building_label_colour),
                                  o.building_label_leader);
        scene_.end_group(name);
    }

    // The edge points at which the last segment ended. Until a first segment has set any, there is
    // nothing to connect to.
    struct road_ends {
        bool any = false;
        xy_point left, right;
    };

    // One road segment from s to t heading along azimuth a, and the
    // connector that fills the bend from the previous segment's ends.
    void road_segment(const xy_point& s, const xy_point& t, double a, road_ends& previous)
    {
        const surface_object_options& o = options_;
        const double h = o.road_half_width;
        xy_point l1, r1, l2, r2;
        // The edges lie h to either side, square to the heading: going north (a = 0) from (5, 5)
        // with h = 1, the left corner is at x = 4 and the right one at x = 6.
        point_at_azimuth(l1.x, l1.y, s.x, s.y, a - 90.0, h);
        point_at_azimuth(r1.x, r1.y, s.x, s.y, a + 90.0, h);
        point_at_azimuth(l2.x, l2.y, t.x, t.y, a - 90.0, h);
        point_at_azimuth(r2.x, r2.y, t.x, t.y, a + 90.0, h);
        // Each corner takes the ground under itself, so a segment may tilt across the road as well
        // as along it. Ends kept from the previous segment hold x and y only, and their height is
        // looked up again here.
        auto corner = [&](const xy_point& p) { return xyz_point{p.x, p.y, o.road_offset + ground(p.x, p.y)}; };
        const xyz_point L1 = corner(l1), R1 = corner(r1), L2 = corner(l2), R2 = corner(r2);
        scene_.write_quad("Segment", o.road_colour, 1, true, L1, L2, R2, R1);
        // On a straight run the new corners fall on the old ones and no connector is needed; the
        // tolerance of 1% of the half width absorbs rounding. Turning from north to east at (0,0)
        // with h = 1 moves the left corner from (-1,0) to (0,1), about 1.41, and the gap is
        // filled.
        if (previous.any && distance_2d(previous.left.x, previous.left.y, l1.x, l1.y) >= 0.01 * h &&
            distance_2d(previous.right.x, previous.right.y, r1.x, r1.y) >= 0.01 * h)
            scene_.write_quad("Connector", o.road_colour, 1, true, corner(previous.left), L1, R1,
                              corner(previous.right));
        // Recorded whether or not a connector was drawn, since the next segment joins on to this
        // one.
        previous.any = true;
        previous.left = l2;
        previous.right = r2;
    }

    // Draws the centre line pair by pair. One road_ends record runs through all pairs, which is
    // what lets a bend at a file point be filled; fewer than two points give an empty group.
    void road(const std::string& name)
    {
        context_.status("Rendering " + name + "...");
        scene_.begin_group(name);
        const std::vector<xy_point> points = coordinate_list();
        write_work_points(polygon_file_, points);
        // Over a surface the road follows the ground in pieces no longer
        // than the grid's x spacing; without a usable grid each pair is
        // one segment at the elevation.
        const bool follow = surface_loaded_ && std::isfinite(surface_.xspacing) && surface_.xspacing > 0;
        road_ends previous;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const xy_point& p = points[i];
            const xy_point& q = points[i + 1];
            const double a = azimuth_from_deltas(q.x - p.x, q.y - p.y);
            if (!follow) {
                road_segment(p, q, a, previous);
                continue;
            }
            const double d = distance_2d(p.x, p.y, q.x, q.y);
            // An infinite distance stays infinite when halved, so such a pair is skipped before
            // the loop.
            if (!std::isfinite(d)) continue;
            // Halved until it fits, which gives equal pieces that end on the second point: a pair
            // 100 long over a spacing of 30 goes 100, 50, 25 and makes 4 pieces.
            double step = d;
            while (step > surface_.xspacing) step *= 0.5;
            // Two equal points have no length and no heading. The pair is skipped and the previous
            // ends are kept, so the road goes on from them.
            if (step == 0) continue;
            // The count is a power of two, so under the limit of 100000 the longest run is 65536
            // pieces; the next step, 131072, is drawn as one segment.
            const double pieces = std::nearbyint(d / step);
            // A pair far longer than the grid could make millions of pieces
            // (a mistyped coordinate); it is drawn as one segment.
            if (pieces > max_road_pieces) {
                road_segment(p, q, a, previous);
                continue;
            }
            xy_point s = p;
            // Each piece starts at the computed end of the one before, so neighbours share their
            // edge points and road_segment adds no connector within a pair.
            for (double k = 0; k < pieces; ++k) {
                xy_point t;
                point_at_azimuth(t.x, t.y, s.x, s.y, a, step);
                road_segment(s, t, a, previous);
                s = t;
            }
        }
        scene_.end_group(name);
    }

    // Draws a panel from the previous point to each new one while the list is being read, so a
    // single point draws nothing. Each end stands on its own ground; between them the foot and the
    // top of the panel run straight, whatever the surface does there.
    void wall(const std::string& name)
    {
        const surface_object_options& o = options_;
        scene_.begin_group(name);
        bool first = true;
        xy_point previous;
        double previous_ground = 0;
        read_coordinates([&](const xy_point& p) {
            const double g = ground(p.x, p.y);
            if (!first)
                scene_.write_quad("Wall Panel", o.wall_colour, 1, true, {previous.x, previous.y, previous_ground},
                                  {previous.x, previous.y, previous_ground + o.wall_height},
                                  {p.x, p.y, g + o.wall_height}, {p.x, p.y, g});
            first = false;
            previous = p;
            // Kept with the point so that the next panel starts at exactly the height this one
            // ended at.
            previous_ground = g;
        });
        scene_.end_group(name);
    }

    // The two numbers have to be read before the name, which is whatever is left of the line after
    // them; cylinder, oblate and label rely on the same order. The cone runs from the ground up by
    // its height, by default from 100 to 125.
    void cone()
    {
        const double x = reader_.read_real();
        const double y = reader_.read_real();
        const std::string name = rest_of_line();
        const double g = ground(x, y);
        scene_.write_cone(name, options_.cone_radius, options_.cone_colour, {x, y, g},
                          {x, y, g + options_.cone_height});
    }

    // Stands on the ground like the cone; the one ground height under the axis serves the whole
    // foot.
    void cylinder()
    {
        const double x = reader_.read_real();
        const double y = reader_.read_real();
        const std::string name = rest_of_line();
        const double g = ground(x, y);
        scene_.write_single_cylinder(name, true, options_.cylinder_colour, {x, y, g},
                                     {x, y, g + options_.cylinder_height}, options_.cylinder_radius);
    }

    // Placed at the ground height itself, with no lift by its vertical radius.
    void oblate()
    {
        const double x = reader_.read_real();
        const double y = reader_.read_real();
        const std::string name = rest_of_line();
        scene_.write_oblate_object({x, y, ground(x, y)}, options_.oblate_colour, options_.oblate_h_radius,
                                   options_.oblate_v_radius, name);
    }

    // The anchor is on the ground and the text beside and above it: with the default height, a
    // label at (500, 200) over ground 100 has its text at (510, 210, 150).
    void label()
    {
        const surface_object_options& o = options_;
        const double x = reader_.read_real();
        const double y = reader_.read_real();
        const std::string text = rest_of_line();
        const double g = ground(x, y);
        scene_.write_label_at({x, y, g}, {x + marker_label_offset, y + marker_label_offset, g + o.label_height}, text,
                              surface_label_font(o.label_font, o.label_size, o.label_colour), o.label_leader);
    }

    askii_object& reader_;
    v3d_object& scene_;
    run_context& context_;
    bool warp_;
    double elevation_;
    grid_object surface_;
    // Set only after a grid has loaded with warp on; ground and road both branch on it before they
    // touch surface_.
    bool surface_loaded_ = false;
    surface_object_options options_;
    std::string polygon_file_, triangle_file_;
    // Names of the GROUP_START: groups not yet ended, outermost first.
    std::vector<std::string> open_groups_;
};

} // namespace

// Opens the input before it creates the scene, so an input that cannot be opened leaves no scene
// begun. A std::system_error from the working files is not caught here and goes on to the caller.
io_error build_surface_objects(const surfaceobj_options& options, const scene_options& scene_settings,
                               run_context& context)
{
    const std::string& input_file = options.input;
    std::error_code ec;
    // With the error_code argument the test does not throw; a path that cannot be examined counts
    // as missing, and so does a directory.
    if (input_file.empty() || !std::filesystem::is_regular_file(input_file, ec))
        return {io_error_code::not_found, "The input file [" + input_file + "] does not exist."};
    context.status("Opening input file [" + input_file + "]...");
    // A field that cannot be read is written to the status line and the
    // log with the file and line; its value is the reader's and reading
    // goes on.
    askii_object reader;
    if (io_error e = reader.open_file(input_file)) return e;
    auto scene = std::make_unique<v3d_object>(scene_settings, context);
    // finish is also the way to get the reason why the scene could not be created.
    if (!scene->is_open()) return scene->finish();
    {
        // The builder holds references to the reader and the scene, so its scope ends before the
        // one is closed and the other finished.
        surface_object_builder builder(reader, *scene, options.warp, options.elevation, context);
        builder.load_surface(options.surface);
        builder.run();
    }
    reader.close_file();
    return scene->finish();
}

bool build_surface_objects(const std::string& input_file, bool warp, const std::string& surface_grid_file,
                           double elevation)
{
    run_context& context = program_run_context();
    // The braces fill the options by position, so this list has to follow the order of the members
    // in surfaceobj_options.
    const io_error failure =
        build_surface_objects({input_file, warp, surface_grid_file, elevation}, read_scene_options(), context);
    context.error(failure);
    return !failure;
}
