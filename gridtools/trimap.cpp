// Triangle-network contouring and the EZMAP map.
#include "gridtools/trimap.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_map.h"
#include "gridtools/background_layer.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/contour_table.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"

namespace {

uint64_t point_key(const tin_point& p)
{
    // The casts through uint32_t stop a negative y from sign-extending over the x half; (2, 3)
    // gives 0x0000000200000003, and two points share a key only when both coordinates match.
    return (uint64_t(uint32_t(p.x)) << 32) | uint64_t(uint32_t(p.y));
}

int32_t round_int(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The segments that end at each integer point, in ascending id order, with
// a cursor past the leading ids already taken (taken segments never come
// free again, so the first free id is found in amortised constant time).
class segment_end_index {
public:
    // The index keeps a reference, not a copy, so the vector must outlive it and keep its order
    // and size. Clearing a segment's free flag is enough to take it out of first_free; swapping
    // its start and end is harmless, as its id is filed under both points.
    explicit segment_end_index(const std::vector<tin_segment>& segments) : segments_(segments)
    {
        // Two different end points per segment is the most there can be, so the map doesn't rehash
        // while it fills.
        ends_.reserve(segments.size() * 2);
        for (size_t i = 0; i < segments.size(); ++i) {
            ends_[point_key(segments[i].start)].ids.push_back(int32_t(i));
            // A segment of no length is filed once, so an id stands at most once in a list. As i
            // rises the lists come out ascending, which the merge in count_segment_neighbours
            // needs.
            if (!(segments[i].end == segments[i].start)) ends_[point_key(segments[i].end)].ids.push_back(int32_t(i));
        }
    }
    const std::vector<int32_t>& ids_at(const tin_point& p) const
    {
        // A shared empty list lets an unknown point be answered by reference as well.
        static const std::vector<int32_t> none;
        const auto it = ends_.find(point_key(p));
        return it == ends_.end() ? none : it->second.ids;
    }
    // The first free segment other than except that ends at p, or -1.
    int32_t first_free(const tin_point& p, int32_t except = -1)
    {
        const auto it = ends_.find(point_key(p));
        if (it == ends_.end()) return -1;
        entry& e = it->second;
        while (e.cursor < e.ids.size() && !segments_[size_t(e.ids[e.cursor])].free) ++e.cursor;
        // The excepted id is passed over here without moving the cursor: it is still free, and a
        // later call without the exception must find it.
        for (size_t k = e.cursor; k < e.ids.size(); ++k) {
            const int32_t id = e.ids[k];
            if (id != except && segments_[size_t(id)].free) return id;
        }
        return -1;
    }

private:
    struct entry {
        std::vector<int32_t> ids;
        size_t cursor = 0;
    };
    // Read anew on each first_free call, so that segments taken since the index was built are
    // seen.
    const std::vector<tin_segment>& segments_;
    std::unordered_map<uint64_t, entry> ends_;
};

// Follows the line from its current end: the first free segment (in
// segment order) touching the end is taken, reversed when its end point
// touches, and its other end appended.
void extend_line(std::vector<tin_segment>& segments, segment_end_index& index, std::vector<tin_point>& line)
{
    // Each turn takes one segment, so the loop ends. For a ring A-B, B-C, C-A started as A, B it
    // appends C and then A, and stops there if no other free segment touches A; front and back are
    // then equal, which is how smooth_tin_line knows a ring.
    for (;;) {
        const tin_point at = line.back();
        const int32_t next = index.first_free(at);
        if (next < 0) return;
        tin_segment& s = segments[size_t(next)];
        // Taken before the next search, or first_free would return the same segment again and the
        // line would run back and forth on it.
        s.free = 0;
        line.push_back(s.start == at ? s.end : s.start);
    }
}

// The sum is made in double, so three large coordinates can't overflow an int32_t.
double mean3(int32_t a, int32_t b, int32_t c) { return (double(a) + double(b) + double(c)) / 3.0; }

// One averaging pass over the inner points: x values 0, 300, 900 turn the middle one into 400. The
// ends stay, so neighbouring lines that meet there still meet.
void smooth_open_pass(std::vector<tin_point>& line)
{
    // The means are taken from this copy; reading line itself would mix in the already smoothed
    // point before.
    const std::vector<tin_point> old = line;
    // Written as i + 1 < size because size - 1 would wrap round for an empty line.
    for (size_t i = 1; i + 1 < old.size(); ++i) {
        line[i].x = round_int(mean3(old[i - 1].x, old[i].x, old[i + 1].x));
        line[i].y = round_int(mean3(old[i - 1].y, old[i].y, old[i + 1].y));
    }
}

// Expects a line whose last point repeats its first. The repeat is dropped so that the closing
// point isn't weighted twice, each remaining point is averaged with its cyclic neighbours, and the
// ring is closed again with the smoothed first point.
void smooth_ring_pass(std::vector<tin_point>& line)
{
    line.pop_back();
    const std::vector<tin_point> old = line;
    const size_t n = old.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding n before taking 1 away keeps the unsigned index from wrapping: with n = 4, point
        // 0 has point 3 before it, and point 3 has point 0 after it.
        const tin_point& before = old[(i + n - 1) % n];
        const tin_point& after = old[(i + 1) % n];
        line[i].x = round_int(mean3(before.x, old[i].x, after.x));
        line[i].y = round_int(mean3(before.y, old[i].y, after.y));
    }
    line.push_back(line.front());
}

} // namespace

// The triangle step: V1-V2 crossings are accepted strictly inside the
// edge, V1-V3 and V2-V3 crossings with their ends, so a level equal to a
// corner value gives a segment through that corner.
bool tin_triangle_segment(const triangle_record& t, double level, tin_segment& segment)
{
    const xyz_point& v1 = t.p1;
    const xyz_point& v2 = t.p2;
    const xyz_point& v3 = t.p3;
    const double z1 = v1.z, z2 = v2.z, z3 = v3.z;
    // Flat triangles leave first: with three equal corners a level of the same value would meet
    // the whole face, not a line.
    if (std::fabs(z1 - z2) < 1e-6 && std::fabs(z2 - z3) < 1e-6) return false;
    if (level > std::max({z1, z2, z3}) || level < std::min({z1, z2, z3})) return false;
    // When two corners are exactly equal, the tiny term keeps the divisions below from being 0/0.
    // With z 10, 10, 20 and level 15, t12 becomes 5e10, well outside the edge, while t13 and t23
    // are both 0.5. At level 10 all three are 0, and the segment is the edge V1-V2 itself.
    const double g = (z1 == z2 || z2 == z3 || z1 == z3) ? 1e-10 : 0.0;
    const auto along = [](const xyz_point& a, const xyz_point& b, double t) {
        return std::pair<double, double>{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    std::pair<double, double> p, q;
    // Each t is the share of the way along its edge where the level lies. With z 0, 10, 20 and
    // level 5, t12 is 0.5, t13 is 0.25 and t23 is -0.5, so the segment runs from V1-V2 to V1-V3.
    const double t12 = (level - z1) / (z2 - z1 + g);
    const double t13 = (level - z1) / (z3 - z1 + g);
    const double t23 = (level - z2) / (z3 - z2 + g);
    // V1-V2 leaves out its ends so that a level through V1 or V2 is picked up once, by the other
    // two edges. With z 5, 0, 10 and level 5, t12 and t13 are 0 and t23 is 0.5: the segment runs
    // from V1 to the middle of V2-V3.
    if (t12 > 0 && t12 < 1) {
        p = along(v1, v2, t12);
        if (t13 >= 0 && t13 <= 1)
            q = along(v1, v3, t13);
        else if (t23 >= 0 && t23 <= 1)
            q = along(v2, v3, t23);
        else
            return false;
    } else if (t13 >= 0 && t13 <= 1) {
        p = along(v1, v3, t13);
        // A level that only touches the highest or lowest corner can end here: z 10, 0, 5 at level
        // 10 gives t13 = 0 but t23 = 2.
        if (!(t23 >= 0 && t23 <= 1)) return false;
        q = along(v2, v3, t23);
    } else {
        return false;
    }
    segment.start = {round_int(p.first), round_int(p.second)};
    segment.end = {round_int(q.first), round_int(q.second)};
    // Both working fields are reset because contour() passes the same segment object for one
    // triangle after another.
    segment.free = 1;
    segment.neighbours = 0;
    // The segment has been filled in even when this is false, so its content counts only after a
    // true result.
    return !(segment.start == segment.end);
}

// Free flags play no part in the count, and it isn't lowered as segments are taken later: it
// describes the network before joining. In a simple chain the inner segments have 2 neighbours and
// the two outer ones 1.
void count_segment_neighbours(std::vector<tin_segment>& segments)
{
    const segment_end_index index(segments);
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::vector<int32_t>& a = index.ids_at(segments[i].start);
        const std::vector<int32_t>& b = index.ids_at(segments[i].end);
        // Both lists ascend: count the ids of their union, less this one.
        int32_t count = 0;
        size_t ia = 0, ib = 0;
        // A merge of two sorted lists. For segment 2 with lists {0, 2, 5} and {2, 7} the union is
        // 0, 2, 5, 7, and without itself the count is 3.
        while (ia < a.size() || ib < b.size()) {
            int32_t id;
            if (ib >= b.size() || (ia < a.size() && a[ia] < b[ib]))
                id = a[ia++];
            else if (ia >= a.size() || b[ib] < a[ia])
                id = b[ib++];
            else {
                // An id in both lists is this segment or one that shares both its ends; both
                // cursors move, so it is counted once.
                id = a[ia++];
                ++ib;
            }
            if (id != int32_t(i)) ++count;
        }
        segments[i].neighbours = count;
    }
}

// Works on the caller's segments: it clears their free flags and may turn some round, so the
// vector must be filled afresh for the next level.
tin_level_lines join_tin_segments(std::vector<tin_segment>& segments)
{
    tin_level_lines out;
    count_segment_neighbours(segments);
    for (tin_segment& s : segments) {
        if (s.free && s.neighbours == 0) {
            out.isolated.emplace_back(s.start, s.end);
            s.free = 0;
        }
    }
    segment_end_index index(segments);
    // First pass: lines started at a segment with two neighbours that
    // touches another free segment; a segment that does not qualify never
    // will later (segments only get taken), so one forward scan suffices.
    for (size_t i = 0; i < segments.size(); ++i) {
        tin_segment& s = segments[i];
        if (!s.free || s.neighbours != 2) continue;
        // The segment itself is still free and ends at both points, so it has to be excepted.
        const int32_t at_start = index.first_free(s.start, int32_t(i));
        const int32_t at_end = index.first_free(s.end, int32_t(i));
        if (at_start < 0 && at_end < 0) continue;
        // The lower id wins when both ends have a free neighbour: 7 at the start and 4 at the end
        // give 4. A -1 must not reach std::min, where it would win.
        const int32_t partner = at_start < 0 ? at_end : at_end < 0 ? at_start : std::min(at_start, at_end);
        const tin_segment& p = segments[size_t(partner)];
        // extend_line grows a line only at its back, so the segment is turned until the partner
        // touches its end.
        if (p.start == s.start || p.end == s.start) std::swap(s.start, s.end);
        std::vector<tin_point> line{s.start, s.end};
        s.free = 0;
        // Nothing is added at the front; what is free there starts or joins another line. A chain
        // of segments 0, 1, 2, 3 gives one line from 1 through 0 and another from 2 through 3,
        // both starting at the point that 1 and 2 share.
        extend_line(segments, index, line);
        out.lines.push_back({std::move(line), false});
    }
    // Second pass: every segment still free starts a line.
    for (tin_segment& s : segments) {
        // These are segments whose neighbour count isn't 2, at chain ends or forks for example,
        // and those that had no free neighbour left in the first pass. They keep their stored
        // direction.
        if (!s.free) continue;
        std::vector<tin_point> line{s.start, s.end};
        s.free = 0;
        extend_line(segments, index, line);
        out.lines.push_back({std::move(line), true});
    }
    return out;
}

std::vector<tin_point> densify_tin_line(const std::vector<tin_point>& vertices)
{
    std::vector<tin_point> out;
    if (vertices.empty()) return out;
    out.reserve(vertices.size());
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
        const tin_point a = vertices[i];
        const tin_point b = vertices[i + 1];
        out.push_back(a);
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        // Rounded before the test, so a leg of 500.4 units counts as 500 and gets no extra points.
        const int64_t distance = static_cast<int64_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
        if (distance <= tin_densify_step) continue;
        // The bearing clockwise from +y: sin gives x, cos gives y.
        const double bearing = std::atan2(dx, dy);
        // The step is rounded once per leg. From (0, 0) to (960, 720) the distance is 1200, sin is
        // 0.8 and cos 0.6, so the step is (400, 300) and the whole division 1200 / 500 inserts two
        // points: (400, 300) and (800, 600).
        const int32_t step_x = round_int(std::sin(bearing) * tin_densify_step);
        const int32_t step_y = round_int(std::cos(bearing) * tin_densify_step);
        tin_point p = a;
        for (int64_t k = 0; k < distance / tin_densify_step; ++k) {
            p.x += step_x;
            p.y += step_y;
            out.push_back(p);
        }
    }
    // The loop adds only the start of each leg, so the final vertex is still due; a single vertex
    // comes back unchanged.
    out.push_back(vertices.back());
    return out;
}

// First-pass lines keep their ends and average the inner points; a
// second-pass line whose ends coincide is a ring and is averaged all
// round. Second-pass lines of fewer than three points are left out when
// smoothing, those of three points are kept as they are.
bool smooth_tin_line(std::vector<tin_point>& line, int32_t passes, bool second_pass)
{
    if (line.size() < 2) return false;
    // Without smoothing, second-pass lines of two points are written as well; the length rules
    // below apply only when there are passes.
    if (passes <= 0) return true;
    if (!second_pass) {
        if (line.size() == 2) return true;
        for (int32_t k = 0; k < passes; ++k) smooth_open_pass(line);
        return true;
    }
    if (line.size() < 3) return false;
    if (line.size() == 3) return true;
    for (int32_t k = 0; k < passes; ++k) {
        // The choice is the same in each pass: a ring pass closes the ring again, and an open pass
        // leaves both ends where they were.
        if (line.front() == line.back())
            smooth_ring_pass(line);
        else
            smooth_open_pass(line);
    }
    return true;
}

// ---------------------------------------------------------------------------

tricon_object::tricon_object(const tricon_options& options, run_context& context)
    : tricon_options(options), context_(&context)
{
}

tricon_object::tricon_object() : tricon_object(read_tricon_options(), program_run_context()) {}

// The inverse of the mapping in contour(), which must have set the range first: with x from 200 to
// 400, 15000 gives 300. On an axis of no width it gives the minimum.
double tricon_object::map_x(int32_t x) const { return double(x) / tin_integer_scale * (xmax_ - xmin_) + xmin_; }
double tricon_object::map_y(int32_t y) const { return double(y) / tin_integer_scale * (ymax_ - ymin_) + ymin_; }

void tricon_object::write_level_lines(const contour_level_record& record, const tin_level_lines& lines,
                                      g_object& plot) const
{
    const TLineTypeRec type = record.line_type();
    // Isolated segments go out as plain line records, without a caption or smoothing.
    for (const auto& [a, b] : lines.isolated) plot.write_line(-1, type, map_x(a.x), map_y(a.y), map_x(b.x), map_y(b.y), true);
    polyline_fields fields;
    // An empty caption stands for a level that isn't labelled or has no label text.
    fields.Caption = record.labelled && record.label.length > 0 ? record.label.str() : std::string();
    fields.CaptionFontColour = font_colour;
    fields.CaptionFontSize = font_size;
    fields.CaptionOpaque = opaque;
    fields.CaptionBackground = opaque_colour;
    fields.CaptionSpacing = label_spacing;
    fields.Z = 0;
    // The fixed slots of contour polylines, as the grid contour layer.
    fields.Smoothing = 0;
    fields.AppendageType = 0;
    // font_size has already been scaled to map units by contour() when labels are on.
    fields.AppendageSpacing = font_size;
    fields.AppendageSize = font_size / 2;
    fields.SymbolNumber = 14;
    for (const tin_level_lines::line& l : lines.lines) {
        std::vector<tin_point> points = densify_tin_line(l.vertices);
        // The length is judged after densifying, so a long two-point line may have gained enough
        // points to be smoothed and kept.
        if (points.size() < 2 || !smooth_tin_line(points, smoothing_passes, l.second_pass)) continue;
        // The point list belongs to the plot and is reused, so it must be emptied before each line
        // or the previous line's points would stay in it.
        plot.points.Clear();
        for (const tin_point& p : points) plot.points.Add({map_x(p.x), map_y(p.y)});
        plot.write_polyline(-1, type, fields, true);
    }
}

io_result<bool> tricon_object::contour(triangle_stream& stream, g_object& plot)
{
    context_->status("Integerizing triangle vertices ...");
    // The range starts inside out, so the first corner sets both limits.
    xmin_ = ymin_ = 1e308;
    xmax_ = ymax_ = -1e308;
    double zmin = 1e308, zmax = -1e308;
    for (size_t i = 1; i < stream.size(); ++i) {
        for (const xyz_point* p : {&stream[i].p1, &stream[i].p2, &stream[i].p3}) {
            xmin_ = std::min(xmin_, p->x);
            xmax_ = std::max(xmax_, p->x);
            ymin_ = std::min(ymin_, p->y);
            ymax_ = std::max(ymax_, p->y);
            // A corner without a z still counts for x and y, since it is mapped to integer units
            // like the others, but it must not stretch the z range that the levels come from.
            if (!is_null_value(p->z)) {
                zmin = std::min(zmin, p->z);
                zmax = std::max(zmax, p->z);
            }
        }
    }
    // With no z value found, zmax is still below zmin. This returns before any corner is changed,
    // and having nothing to contour counts as success.
    if (stream.size() < 2 || !(zmax >= zmin)) return true;
    // A range of no width maps every corner to 0 (no division by zero).
    const double xr = xmax_ - xmin_, yr = ymax_ - ymin_;
    for (size_t i = 1; i < stream.size(); ++i) {
        for (xyz_point* p : {&stream[i].p1, &stream[i].p2, &stream[i].p3}) {
            // With x from 200 to 400, 250 becomes 7500. The map coordinates in the stream are
            // overwritten, so whoever needs them has to read them before this call.
            p->x = xr > 0 ? std::nearbyint((p->x - xmin_) / xr * tin_integer_scale) : 0.0;
            p->y = yr > 0 ? std::nearbyint((p->y - ymin_) / yr * tin_integer_scale) : 0.0;
        }
    }

    context_->status("Contouring triangle network ...");
    context_->status("   Generating contour table ...");
    contour_table_options options;
    options.regular = regular_intervals != 0;
    options.table_file = contour_line_table;
    options.label_decimals = label_decimals;
    options.automatic_decimals = automatic_decimals;
    options.unlabelled_type = unlabelled_line_type;
    options.labelled_type = labelled_line_type;
    options.include_labels = include_labels;
    options.labelling_interval = labelling_interval;
    options.contour_interval = contour_interval;
    // The table passes through a temporary file: build_contour_table writes it and
    // read_contour_table_file reads it back as level records.
    const std::string table_name = make_temp_file_name("CONTAB");
    const io_error built = build_contour_table(options, table_name, zmax, zmin, *context_);
    // An io_error tests true when there is an error; the reading is then skipped and the building
    // error passed on.
    io_result<std::vector<contour_level_record>> table =
        built ? io_result<std::vector<contour_level_record>>(built) : read_contour_table_file(table_name);
    std::error_code ignored;
    // Removed before the error check so that a failed table leaves no file behind; a failure to
    // delete is ignored.
    std::filesystem::remove(table_name, ignored);
    if (!table) return table.error;

    if (include_labels) {
        const double diagonal = std::sqrt(xr * xr + yr * yr);
        // The sizes are percentages of the map diagonal: 2 on a diagonal of 500 becomes 10. The
        // results replace this object's own options, so a second call would scale them again;
        // contour_triangle_network makes a new object each time, and the caller's options stay as
        // they were.
        font_size *= 0.01 * diagonal;
        label_spacing *= 0.01 * diagonal;
    }

    std::vector<tin_segment> segments;
    for (const contour_level_record& record : table.value) {
        if (skip_zero_level && std::fabs(record.level) < 0.00001) continue;
        context_->status("Interval = " + format_real(6, record.level));
        segments.clear();
        tin_segment s;
        for (size_t i = 1; i < stream.size(); ++i) {
            const triangle_record& t = stream[i];
            // A corner without a value gives the triangle no crossing.
            if (is_null_value(t.p1.z) || is_null_value(t.p2.z) || is_null_value(t.p3.z)) continue;
            if (tin_triangle_segment(t, record.level, s)) segments.push_back(s);
        }
        if (!segments.empty()) write_level_lines(record, join_tin_segments(segments), plot);
        // Equal z values throughout would make this a division by zero.
        if (zmax > zmin) context_->progress((record.level - zmin) / (zmax - zmin));
        // Checked after a level has been written, so a cancelled plot holds whole levels only.
        if (context_->cancelled()) return false;
    }
    return true;
}

io_result<bool> contour_triangle_network(const tricon_options& options, triangle_stream& stream, g_object& plot,
                                         run_context& context)
{
    // Returns before the stream is touched, so the corners stay in map coordinates when contours
    // are off.
    if (!options.include_contours) return true;
    tricon_object tricon(options, context);
    return tricon.contour(stream, plot);
}

io_result<bool> contour_triangle_network(triangle_stream& stream, g_object& plot)
{
    return contour_triangle_network(read_tricon_options(), stream, plot, program_run_context());
}

// ---------------------------------------------------------------------------

trimap_services& trimap_hooks() { return layer_services<trimap_services>(); }

datasheet_cells sheet_cells_of(datasheet_grid* sheet)
{
    if (sheet) return cells_of_sheet(*sheet);
    const auto& utilities = core_hooks().project_dimensions.datasheet;
    // An unset hook gives empty cells; calling an empty std::function would throw.
    return utilities ? utilities() : datasheet_cells{};
}

trimap_object::trimap_object(const trimap_options& options, run_context& context)
    : trimap_options(options), context_(&context)
{
}

trimap_object::trimap_object() : trimap_object(read_trimap_options(), program_run_context()) {}

namespace {

// The shading of the stream's triangles as one colour-fill record.
void write_triangle_shading(const triangle_stream& stream, g_object& plot, double z_min, double z_max,
                            run_context& context)
{
    context.status("Color shading ...");
    plot.triangles.Clear();
    // Record 0 is skipped here as in the contouring. The corners must still be in map coordinates,
    // so this has to run before contour().
    for (size_t i = 1; i < stream.size(); ++i) plot.triangles.AddTriangle(stream[i].p1, stream[i].p2, stream[i].p3);
    plot.write_color_fill(-1, colorfill_scale(z_min, z_max), true);
    context.status("Triangles have been processed.");
}

} // namespace

// Reads the points, settles the intervals, then writes background, shading, network, contours,
// points, border and legend into one diagram. Without contours or colour fill the surface steps
// drop out and a point map remains.
bool trimap_object::run(datasheet_grid* sheet)
{
    run_context& context = *context_;
    const bool surface = include_contours || include_colorfill;
    // -1 stands for no z column, as a plain point map needs none.
    const int z = surface ? z_column : -1;
    const datasheet_cells cells = sheet_cells_of(sheet);
    point_extents extents;
    if (const io_error e = extract_datasheet_points(cells, x_column, y_column, z, control_points, extents, context)) {
        context.error(e);
        return false;
    }
    if (include_contours && control_points.size() < 4) {
        context.numbered_error(1055, "");
        return false;
    }
    if (surface) {
        // The intervals the confirmation settles on (the suggestion for this
        // data range, or what the user typed): the contours take those.
        const std::optional<suggested_intervals> confirmed =
            confirm_contour_intervals(intervals, extents.zmin, extents.zmax);
        // Declining the intervals ends the run before a diagram has been created.
        if (!confirmed) return false;
        contours.contour_interval = confirmed->contour;
        contours.labelling_interval = confirmed->labeling;
    }

    std::unique_ptr<diagram_object> plot;
    try {
        plot = std::make_unique<diagram_object>(1, "EzMap");
    } catch (const std::exception& e) {
        context.error(e.what());
        return false;
    }
    draw_background_bitmap(*plot);
    bool ok = true;
    if (surface) {
        // From here on a failure only clears ok, so that control still reaches finish() below.
        ok = decluster_points(control_points, read_decluster_switch_options(), context);
        if (ok && interpolate_edge_points) {
            if (const io_error e = add_edge_points(control_points)) {
                context.error(e);
                ok = false;
            }
        }
        triangle_stream stream;
        if (ok) {
            triangulate_points(control_points, stream, random);
            remove_super_triangle_points(control_points);
            // Shading and network come before the contours, because contouring leaves the stream
            // in integer units.
            if (include_colorfill) write_triangle_shading(stream, *plot, extents.zmin, extents.zmax, context);
            if (include_network) {
                list_stream triangles;
                // Passes the records after record 0 as raw bytes; the stream must hold at least
                // record 0, or size() - 1 would wrap round.
                triangles.assign(stream.data() + 1, int64_t((stream.size() - 1) * sizeof(triangle_record)));
                plot->write_triangle_edges(-1, network_style, triangles);
            }
            context.status("Contouring triangles ...");
            const io_result<bool> traced = contour_triangle_network(contours, stream, *plot, context);
            if (!traced.ok()) context.error(traced.error);
            // A cancelled run has no error but a false value, so it ends the map without an error
            // message.
            ok = traced.ok() && traced.value;
        }
    }
    if (ok) {
        // The points' own extents serve unless dimensioning picks another box; they also stay when
        // it is 1 but there are no current project dimensions.
        double x0 = extents.xmin, x1 = extents.xmax, y0 = extents.ymin, y1 = extents.ymax;
        if (dimensioning == 1) {
            if (const project_dimension_values* d = current_project_dimensions()) {
                x0 = d->Xmin;
                x1 = d->Xmax;
                y0 = d->Ymin;
                y1 = d->Ymax;
            }
        } else if (dimensioning == 3) {
            x0 = border_x_min;
            y0 = border_y_min;
            x1 = border_x_max;
            y1 = border_y_max;
        }
        const double diagonal = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        const auto& points = trimap_hooks().point_layer;
        if (points) {
            ok = points(cells, *plot, x_column, y_column, diagonal);
        } else {
            // A missing point layer isn't a failure: ok stays true, and the border and legend are
            // still written.
            context.status("The point layer is not available in this build.");
        }
    }
    if (ok) {
        plot->write_map_border();
        if (include_colorfill && colour_legend)
            write_map_color_legend(*plot, extents.zmin, extents.zmax);
        context.status("Cleaning memory ...");
    }
    // Reached after a failed or cancelled surface too, so the diagram is finished in either case;
    // the result tells the caller which it was.
    plot->finish(true, true, 1.0);
    plot.reset();
    context.status("Done with map.");
    return ok;
}
