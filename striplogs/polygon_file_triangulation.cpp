#include "striplogs/polygon_file_triangulation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "core/geometry.h"
#include "core/run_context.h"

namespace {

struct plan_record {
    double x = 0;
    double y = 0;
};
static_assert(sizeof(plan_record) == 16);

struct polygon_file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using polygon_file_handle = std::unique_ptr<std::FILE, polygon_file_closer>;

[[noreturn]] void raise_polygon_file_error(int error, const char* what, const std::string& file)
{
    throw std::system_error(error ? error : EIO, std::generic_category(), std::string(what) + " \"" + file + "\"");
}

std::vector<plan_record> read_plan_records(const std::string& file)
{
    polygon_file_handle f(std::fopen(file.c_str(), "rb"));
    if (!f) raise_polygon_file_error(errno, "Cannot open the polygon file", file);
    std::vector<plan_record> records;
    unsigned char bytes[16];
    for (;;) {
        const std::size_t got = std::fread(bytes, 1, sizeof bytes, f.get());
        // A trailing piece shorter than a record is no record.
        if (got < sizeof bytes) break;
        plan_record r;
        std::memcpy(&r.x, bytes, 8);
        std::memcpy(&r.y, bytes + 8, 8);
        records.push_back(r);
    }
    if (std::ferror(f.get())) raise_polygon_file_error(errno, "Cannot read the polygon file", file);
    return records;
}

void write_plan_record(std::FILE* f, const plan_record& r, const std::string& file)
{
    unsigned char bytes[16];
    std::memcpy(bytes, &r.x, 8);
    std::memcpy(bytes + 8, &r.y, 8);
    if (std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes)
        raise_polygon_file_error(errno, "Cannot write the file", file);
}

polygon_file_handle create_plan_file(const std::string& file)
{
    polygon_file_handle f(std::fopen(file.c_str(), "wb"));
    if (!f) raise_polygon_file_error(errno, "Cannot create the file", file);
    return f;
}

void close_plan_file(polygon_file_handle& f, const std::string& file)
{
    const int failed = std::fclose(f.release());
    if (failed != 0) raise_polygon_file_error(errno, "Cannot write the file", file);
}

void write_plan_records(const std::string& file, const std::vector<plan_record>& records)
{
    polygon_file_handle f = create_plan_file(file);
    for (const plan_record& r : records) write_plan_record(f.get(), r, file);
    close_plan_file(f, file);
}

// The smaller angle between two azimuths, in degrees.
double polygon_azimuth_gap(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

double polygon_edge_azimuth(const plan_record& from, const plan_record& to)
{
    return azimuth_from_deltas(to.x - from.x, to.y - from.y);
}

// Even-odd rule against the ring of records: an edge toggles when exactly
// one of its ends lies strictly above p and its x at p's height lies
// strictly to the right of p.
bool polygon_inside_ring(const std::vector<plan_record>& ring, double px, double py)
{
    const std::size_t m = ring.size();
    if (m == 0) return false;
    bool inside = false;
    for (std::size_t k = 0; k < m; ++k) {
        const plan_record& a = ring[k == 0 ? m - 1 : k - 1];
        const plan_record& b = ring[k];
        if ((a.y > py) == (b.y > py)) continue;
        const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > px) inside = !inside;
    }
    return inside;
}

// Twice the signed area of the triangle: positive when it turns
// counter-clockwise.
double polygon_ear_turn(const plan_record& a, const plan_record& b, const plan_record& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// q lies inside the triangle when the three triangles it makes with the
// sides add up to the triangle's area within a thousandth of it; a
// triangle without area holds no point.
bool polygon_inside_ear(const plan_record& a, const plan_record& b, const plan_record& c, const plan_record& q)
{
    const double area = triangle_area_heron(a.x, a.y, b.x, b.y, c.x, c.y);
    if (area == 0) return false;
    const double parts = triangle_area_heron(q.x, q.y, b.x, b.y, c.x, c.y) +
                         triangle_area_heron(a.x, a.y, q.x, q.y, c.x, c.y) +
                         triangle_area_heron(a.x, a.y, b.x, b.y, q.x, q.y);
    return std::fabs(area - parts) / area < 0.001;
}

bool polygon_same_point(const plan_record& p, const plan_record& q) { return p.x == q.x && p.y == q.y; }

// Each corner of the candidate, moved a tenth of the way towards its
// centroid, lies inside the cleaned outline: the candidate lies on the
// polygon's side of its corners. The point is interpolated directly, so
// that a corner moving along an axis-parallel side stays exactly on it
// (going round through an azimuth would push it a rounding error to
// either side, and the even-odd rule would then decide by that error).
bool polygon_ear_corners_inside(const std::vector<plan_record>& outline, const plan_record& a, const plan_record& b,
                    const plan_record& c)
{
    const double gx = (a.x + b.x + c.x) / 3.0;
    const double gy = (a.y + b.y + c.y) / 3.0;
    for (const plan_record* p : {&a, &b, &c}) {
        const double x = p->x + 0.1 * (gx - p->x);
        const double y = p->y + 0.1 * (gy - p->y);
        if (!polygon_inside_ring(outline, x, y)) return false;
    }
    return true;
}

} // namespace

void triangulate_polygon_file(const std::string& polygon_file, const std::string& triangle_file, double& area)
{
    triangulate_polygon_file(polygon_file, triangle_file, area, program_run_context());
}

void triangulate_polygon_file(const std::string& polygon_file, const std::string& triangle_file, double& area,
                              run_context& context)
{
    context.status("Subdividing polygon (" + polygon_file + ") into triangles (" + triangle_file + ").");
    context.status("Computing F1 resolution ...");
    std::vector<plan_record> ring = read_plan_records(polygon_file);
    area = 0;

    double resolution = 0;
    if (!ring.empty()) {
        double x_min = ring[0].x, x_max = ring[0].x, y_min = ring[0].y, y_max = ring[0].y;
        for (const plan_record& r : ring) {
            x_min = std::fmin(x_min, r.x), x_max = std::fmax(x_max, r.x);
            y_min = std::fmin(y_min, r.y), y_max = std::fmax(y_max, r.y);
        }
        resolution = 0.001 * distance_2d(x_min, y_min, x_max, y_max);
        // An open outline is closed with a copy of its first point.
        if (distance_2d(ring.front().x, ring.front().y, ring.back().x, ring.back().y) > resolution)
            ring.push_back(ring.front());
    }

    // Counter-clockwise order; the area of the closed ring.
    double signed_area = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        signed_area += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    signed_area *= 0.5;
    area = std::fabs(signed_area);
    if (signed_area < 0) std::reverse(ring.begin(), ring.end());

    // A vertex whose two edges run the same way (within 0.01 degrees) lies
    // on a straight run and adds nothing. The edges are those of the ring
    // as it stands before any is dropped; the first and the last two
    // vertices stay.
    const std::size_t n = ring.size();
    std::vector<bool> drop(n, false);
    std::size_t dropped = 0;
    for (std::size_t j = 2; j + 2 <= n; ++j) {
        const double ahead = polygon_edge_azimuth(ring[j - 1], ring[j]);
        const double behind = polygon_edge_azimuth(ring[j - 2], ring[j - 1]);
        if (polygon_azimuth_gap(ahead, behind) <= 0.01) {
            drop[j - 1] = true;
            ++dropped;
        }
    }
    if (dropped > 0) {
        context.status(std::to_string(dropped) + " redundant points removed.");
        std::vector<plan_record> kept;
        kept.reserve(n - dropped);
        for (std::size_t i = 0; i < n; ++i)
            if (!drop[i]) kept.push_back(ring[i]);
        ring.swap(kept);
    }
    write_plan_records(polygon_file, ring);

    // The cleaned outline stays fixed for the inside tests while the ring
    // shrinks ear by ear.
    const std::vector<plan_record> outline = ring;
    context.status("Final Vertex Count = " + std::to_string(outline.size()));

    // Rounding leaves collinear corners a turn of either sign, tiny
    // against the extent.
    const double turn_tolerance = 1e-6 * resolution * resolution;
    polygon_file_handle triangles = create_plan_file(triangle_file);
    auto add_triangle = [&](const plan_record& a, const plan_record& b, const plan_record& c) {
        for (const plan_record* p : {&a, &b, &c}) write_plan_record(triangles.get(), *p, triangle_file);
    };
    while (ring.size() > 2) {
        const std::size_t m = ring.size();
        if (m == 3) {
            add_triangle(ring[0], ring[1], ring[2]);
            break;
        }
        bool clipped = false;
        for (std::size_t j = 0; j < m && !clipped; ++j) {
            const std::size_t jb = (j + 1) % m, jc = (j + 2) % m;
            const plan_record corner_a = ring[j];
            const plan_record corner_b = ring[jb];
            const plan_record corner_c = ring[jc];
            if (!polygon_ear_corners_inside(outline, corner_a, corner_b, corner_c)) continue;
            // The ring is counter-clockwise, so an ear turns that way too
            // (or has no area, as one made with the closing vertex may). A
            // clockwise candidate lies outside the outline however its
            // corner points happen to fall.
            if (polygon_ear_turn(corner_a, corner_b, corner_c) < -turn_tolerance) continue;
            bool holds_vertex = false;
            for (std::size_t k = 0; k < m && !holds_vertex; ++k) {
                if (k == j || k == jb || k == jc) continue;
                // A vertex on a corner (the closing copy of the first) is
                // that corner, not a vertex inside the ear.
                if (polygon_same_point(ring[k], corner_a) || polygon_same_point(ring[k], corner_b) || polygon_same_point(ring[k], corner_c))
                    continue;
                holds_vertex = polygon_inside_ear(corner_a, corner_b, corner_c, ring[k]);
            }
            if (holds_vertex) continue;
            add_triangle(corner_a, corner_b, corner_c);
            ring.erase(ring.begin() + std::ptrdiff_t(jb));
            clipped = true;
        }
        // No ear: the outline crosses itself; the rest stays uncovered.
        if (!clipped) break;
    }
    close_plan_file(triangles, triangle_file);
}
