#include "gridding/triangulation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/node_interpolators.h"
#include "platform/system_info.h"

namespace {

// ------------------------------------------------------------------------
// Exact orientation and in-circle tests. Each is first evaluated in double
// precision with a bound on its rounding error; when the bound cannot
// decide the sign, the determinant is evaluated exactly in expansion
// arithmetic (sums of non-overlapping doubles, most significant last).

constexpr double half_ulp = 0x1p-53;
constexpr double orient_error_bound = (3.0 + 16.0 * half_ulp) * half_ulp;
constexpr double incircle_error_bound = (10.0 + 96.0 * half_ulp) * half_ulp;

using expansion = std::vector<double>;

inline void two_sum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void fast_two_sum(double a, double b, double& x, double& y)
{
    x = a + b;
    y = b - (x - a);
}

inline void two_product(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

expansion exact_difference(double a, double b)
{
    const double x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    const double y = (a - av) + (bv - b);
    if (y != 0) return {y, x};
    return {x};
}

// e + b, zeros left out.
expansion grow(const expansion& e, double b)
{
    expansion h;
    h.reserve(e.size() + 1);
    double q = b;
    for (const double component : e) {
        double sum, error;
        two_sum(q, component, sum, error);
        q = sum;
        if (error != 0) h.push_back(error);
    }
    if (q != 0 || h.empty()) h.push_back(q);
    return h;
}

expansion add(const expansion& e, const expansion& f)
{
    expansion h = e;
    for (const double component : f) h = grow(h, component);
    return h;
}

expansion scale(const expansion& e, double b)
{
    expansion h;
    h.reserve(2 * e.size());
    double q, error;
    two_product(e[0], b, q, error);
    if (error != 0) h.push_back(error);
    for (size_t i = 1; i < e.size(); ++i) {
        double high, low, sum;
        two_product(e[i], b, high, low);
        two_sum(q, low, sum, error);
        if (error != 0) h.push_back(error);
        fast_two_sum(high, sum, q, error);
        if (error != 0) h.push_back(error);
    }
    if (q != 0 || h.empty()) h.push_back(q);
    return h;
}

expansion multiply(const expansion& e, const expansion& f)
{
    expansion h{0.0};
    for (const double component : f) h = add(h, scale(e, component));
    return h;
}

expansion negated(expansion e)
{
    for (double& component : e) component = -component;
    return e;
}

double sign_of(const expansion& e) { return e.back(); }

double orient_exact(const xyz_point& a, const xyz_point& b, const xyz_point& c)
{
    const expansion left = multiply(exact_difference(a.x, c.x), exact_difference(b.y, c.y));
    const expansion right = multiply(exact_difference(a.y, c.y), exact_difference(b.x, c.x));
    return sign_of(add(left, negated(right)));
}

// Positive when a, b, c turn counter-clockwise, negative when clockwise,
// 0 when they are collinear.
double orient(const xyz_point& a, const xyz_point& b, const xyz_point& c)
{
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    double sum;
    if (left > 0) {
        if (right <= 0) return det;
        sum = left + right;
    } else if (left < 0) {
        if (right >= 0) return det;
        sum = -left - right;
    } else {
        return det;
    }
    const double bound = orient_error_bound * sum;
    if (det >= bound || -det >= bound) return det;
    return orient_exact(a, b, c);
}

double incircle_exact(const xyz_point& a, const xyz_point& b, const xyz_point& c, const xyz_point& d)
{
    const expansion adx = exact_difference(a.x, d.x), ady = exact_difference(a.y, d.y);
    const expansion bdx = exact_difference(b.x, d.x), bdy = exact_difference(b.y, d.y);
    const expansion cdx = exact_difference(c.x, d.x), cdy = exact_difference(c.y, d.y);
    const auto lift = [](const expansion& dx, const expansion& dy) { return add(multiply(dx, dx), multiply(dy, dy)); };
    const auto cross = [](const expansion& x1, const expansion& y2, const expansion& x2, const expansion& y1) {
        return add(multiply(x1, y2), negated(multiply(x2, y1)));
    };
    const expansion a_term = multiply(lift(adx, ady), cross(bdx, cdy, cdx, bdy));
    const expansion b_term = multiply(lift(bdx, bdy), cross(cdx, ady, adx, cdy));
    const expansion c_term = multiply(lift(cdx, cdy), cross(adx, bdy, bdx, ady));
    return sign_of(add(add(a_term, b_term), c_term));
}

// Positive when d lies strictly inside the circle through a, b, c (in
// counter-clockwise order), negative outside, 0 on it.
double incircle(const xyz_point& a, const xyz_point& b, const xyz_point& c, const xyz_point& d)
{
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = incircle_error_bound * permanent;
    if (det > bound || -det > bound) return det;
    return incircle_exact(a, b, c, d);
}

bool same_place(const xyz_point& a, const xyz_point& b) { return a.x == b.x && a.y == b.y; }

bool usable(const xyz_point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// ------------------------------------------------------------------------
// Incremental Delaunay insertion with triangle adjacency. The hull is
// closed by ghost triangles, which share the vertex `outside` (a point at
// infinity): ghost (a, b, outside) lies beyond the hull edge from a to b,
// to its left. A point conflicts with a triangle when it lies strictly
// inside its circumcircle; with a ghost, when it lies strictly beyond its
// edge or inside the edge itself. A new point is located by walking
// towards it from a triangle of a vertex inserted near it (or of the last
// insertion), the triangles it conflicts with are removed (they form a
// star-shaped cavity around it) and the cavity is filled with triangles
// from the point to each of its boundary edges.

constexpr int32_t outside = -1;

struct mesh_triangle {
    int32_t v[3];  // counter-clockwise
    int32_t n[3];  // n[k]: the neighbour across the edge opposite v[k]
    bool live;
};

class delaunay_mesh {
public:
    // The points from `first` on are the ones to insert.
    delaunay_mesh(const std::vector<xyz_point>& points, size_t first);

    // Starts the mesh with the counter-clockwise triangle (a, b, c).
    void start(int32_t a, int32_t b, int32_t c);
    // Inserts point p; false when a point at the same place is in the
    // mesh already.
    bool insert(int32_t p);
    // The finite triangles, ascending within each, sorted.
    std::vector<index_triangle> triangles() const;

private:
    const std::vector<xyz_point>& points_;
    std::vector<mesh_triangle> triangles_;
    std::vector<int32_t> free_;
    std::vector<uint32_t> mark_;  // the insertion that tested a triangle
    std::vector<uint8_t> conflict_;
    uint32_t epoch_ = 0;
    int32_t last_ = 0;  // a live finite triangle near the last insertion

    // Where walks start: a coarse lattice of buckets over the points'
    // extent, each holding the last vertex inserted in it, and for every
    // vertex a live triangle that has it.
    std::vector<int32_t> corner_of_;
    std::vector<int32_t> bucket_;
    int32_t bucket_columns_ = 1, bucket_rows_ = 1;
    double bucket_x0_ = 0, bucket_y0_ = 0, bucket_width_ = 1, bucket_height_ = 1;
    int32_t bucket_of(const xyz_point& p) const;
    void remember(int32_t vertex, int32_t t);
    int32_t walk_start(const xyz_point& p) const;

    struct boundary_edge {
        int32_t from, to;      // in the order of the removed triangle
        int32_t neighbour;     // the triangle that stays beyond the edge
        int32_t neighbour_slot;
    };
    std::vector<int32_t> cavity_;
    std::vector<boundary_edge> boundary_;
    std::vector<std::pair<int32_t, int32_t>> made_;  // (first vertex, new triangle)

    bool is_ghost(const mesh_triangle& t) const { return t.v[0] == outside || t.v[1] == outside || t.v[2] == outside; }
    bool in_conflict(int32_t t, int32_t p) const;
    int32_t locate(int32_t p, bool& duplicate) const;
    int32_t linear_locate(int32_t p, bool& duplicate) const;
    int32_t new_triangle();
    int32_t slot_towards(int32_t t, int32_t neighbour) const;
};

delaunay_mesh::delaunay_mesh(const std::vector<xyz_point>& points, size_t first)
    : points_(points), corner_of_(points.size(), -1)
{
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    size_t count = 0;
    for (size_t i = first; i < points.size(); ++i) {
        if (!usable(points[i])) continue;
        xmin = std::min(xmin, points[i].x), xmax = std::max(xmax, points[i].x);
        ymin = std::min(ymin, points[i].y), ymax = std::max(ymax, points[i].y);
        ++count;
    }
    // About two points a bucket.
    const double side = std::ceil(std::sqrt(static_cast<double>(count) / 2.0));
    if (count > 0 && side >= 2 && xmax > xmin && ymax > ymin) {
        bucket_columns_ = bucket_rows_ = static_cast<int32_t>(std::min(side, 4096.0));
        bucket_x0_ = xmin, bucket_y0_ = ymin;
        bucket_width_ = (xmax - xmin) / bucket_columns_, bucket_height_ = (ymax - ymin) / bucket_rows_;
    }
    bucket_.assign(static_cast<size_t>(bucket_columns_) * static_cast<size_t>(bucket_rows_), -1);
    // n points make at most 2 n triangles with the ghosts.
    triangles_.reserve(2 * count + 8);
    mark_.reserve(2 * count + 8);
    conflict_.reserve(2 * count + 8);
}

int32_t delaunay_mesh::bucket_of(const xyz_point& p) const
{
    const auto index = [](double offset, double size, int32_t n) {
        const double k = std::floor(offset / size);
        return static_cast<int32_t>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
    };
    return index(p.x - bucket_x0_, bucket_width_, bucket_columns_) * bucket_rows_ +
           index(p.y - bucket_y0_, bucket_height_, bucket_rows_);
}

void delaunay_mesh::remember(int32_t vertex, int32_t t)
{
    if (vertex != outside) corner_of_[static_cast<size_t>(vertex)] = t;
}

int32_t delaunay_mesh::walk_start(const xyz_point& p) const
{
    const int32_t home = bucket_of(p);
    const int32_t column = home / bucket_rows_, row = home % bucket_rows_;
    for (int32_t ring = 0; ring <= 2; ++ring)
        for (int32_t i = column - ring; i <= column + ring; ++i)
            for (int32_t j = row - ring; j <= row + ring; ++j) {
                if (std::max(std::abs(i - column), std::abs(j - row)) != ring) continue;
                if (i < 0 || j < 0 || i >= bucket_columns_ || j >= bucket_rows_) continue;
                const int32_t vertex = bucket_[static_cast<size_t>(i) * bucket_rows_ + j];
                if (vertex < 0) continue;
                int32_t t = corner_of_[static_cast<size_t>(vertex)];
                if (t < 0 || !triangles_[t].live) continue;
                const mesh_triangle& tri = triangles_[t];
                for (int k = 0; k < 3; ++k)
                    if (tri.v[k] == outside) t = tri.n[k];  // the finite triangle beside the ghost
                return t;
            }
    return last_;
}

bool delaunay_mesh::in_conflict(int32_t t, int32_t p) const
{
    const mesh_triangle& tri = triangles_[t];
    const xyz_point& q = points_[p];
    if (!is_ghost(tri)) return incircle(points_[tri.v[0]], points_[tri.v[1]], points_[tri.v[2]], q) > 0;
    int k = 0;
    while (tri.v[k] != outside) ++k;
    const xyz_point& a = points_[tri.v[(k + 1) % 3]];
    const xyz_point& b = points_[tri.v[(k + 2) % 3]];
    const double side = orient(a, b, q);
    if (side != 0) return side > 0;
    // On the line of the hull edge: a conflict only strictly inside it.
    if (a.x != b.x) return (q.x > std::min(a.x, b.x)) && (q.x < std::max(a.x, b.x));
    return (q.y > std::min(a.y, b.y)) && (q.y < std::max(a.y, b.y));
}

void delaunay_mesh::start(int32_t a, int32_t b, int32_t c)
{
    triangles_.clear();
    triangles_.push_back({{a, b, c}, {1, 2, 3}, true});
    // The ghosts beyond the edges b-c, c-a and a-b.
    triangles_.push_back({{c, b, outside}, {3, 2, 0}, true});
    triangles_.push_back({{a, c, outside}, {1, 3, 0}, true});
    triangles_.push_back({{b, a, outside}, {2, 1, 0}, true});
    last_ = 0;
    for (const int32_t v : {a, b, c}) {
        remember(v, 0);
        bucket_[static_cast<size_t>(bucket_of(points_[v]))] = v;
    }
}

int32_t delaunay_mesh::slot_towards(int32_t t, int32_t neighbour) const
{
    const mesh_triangle& tri = triangles_[t];
    for (int k = 0; k < 3; ++k)
        if (tri.n[k] == neighbour) return k;
    return -1;
}

int32_t delaunay_mesh::linear_locate(int32_t p, bool& duplicate) const
{
    duplicate = false;
    for (int32_t t = 0; t < static_cast<int32_t>(triangles_.size()); ++t) {
        const mesh_triangle& tri = triangles_[t];
        if (!tri.live) continue;
        for (const int32_t v : tri.v)
            if (v != outside && same_place(points_[v], points_[p])) {
                duplicate = true;
                return -1;
            }
    }
    for (int32_t t = 0; t < static_cast<int32_t>(triangles_.size()); ++t)
        if (triangles_[t].live && in_conflict(t, p)) return t;
    duplicate = true;  // no conflict at all: nothing to insert
    return -1;
}

int32_t delaunay_mesh::locate(int32_t p, bool& duplicate) const
{
    duplicate = false;
    const xyz_point& q = points_[p];
    int32_t t = walk_start(q);
    // A walk in a Delaunay triangulation always ends; the bound guards
    // against a mesh that is not one.
    const size_t limit = triangles_.size() + 16;
    int start_edge = 0;
    for (size_t step = 0; step < limit; ++step) {
        const mesh_triangle& tri = triangles_[t];
        if (is_ghost(tri)) return t;
        int32_t next = -1;
        for (int e = 0; e < 3; ++e) {
            const int k = (start_edge + e) % 3;
            if (orient(points_[tri.v[(k + 1) % 3]], points_[tri.v[(k + 2) % 3]], q) < 0) {
                next = tri.n[k];
                break;
            }
        }
        if (next < 0) {
            for (const int32_t v : tri.v)
                if (same_place(points_[v], q)) {
                    duplicate = true;
                    return -1;
                }
            return t;
        }
        t = next;
        start_edge = (start_edge + 1) % 3;
    }
    return linear_locate(p, duplicate);
}

int32_t delaunay_mesh::new_triangle()
{
    if (!free_.empty()) {
        const int32_t t = free_.back();
        free_.pop_back();
        return t;
    }
    triangles_.push_back({});
    return static_cast<int32_t>(triangles_.size() - 1);
}

bool delaunay_mesh::insert(int32_t p)
{
    bool duplicate = false;
    const int32_t first = locate(p, duplicate);
    if (duplicate || first < 0) return false;

    if (++epoch_ == 0) {  // the marks wrapped round: start them afresh
        std::fill(mark_.begin(), mark_.end(), 0);
        epoch_ = 1;
    }
    mark_.resize(triangles_.size(), 0);
    conflict_.resize(triangles_.size(), 0);
    const auto test = [&](int32_t t) {
        if (mark_[t] != epoch_) {
            mark_[t] = epoch_;
            conflict_[t] = in_conflict(t, p) ? 1 : 0;
        }
        return conflict_[t] != 0;
    };

    cavity_.clear();
    boundary_.clear();
    mark_[first] = epoch_;
    conflict_[first] = 1;
    cavity_.push_back(first);
    for (size_t i = 0; i < cavity_.size(); ++i) {
        const int32_t t = cavity_[i];
        for (int k = 0; k < 3; ++k) {
            const int32_t neighbour = triangles_[t].n[k];
            const bool seen = mark_[neighbour] == epoch_;
            if (test(neighbour)) {
                if (!seen) cavity_.push_back(neighbour);
                continue;
            }
            const mesh_triangle& tri = triangles_[t];
            boundary_.push_back({tri.v[(k + 1) % 3], tri.v[(k + 2) % 3], neighbour, slot_towards(neighbour, t)});
        }
    }

    for (const int32_t t : cavity_) {
        triangles_[t].live = false;
        free_.push_back(t);
    }
    made_.clear();
    for (const boundary_edge& edge : boundary_) {
        const int32_t t = new_triangle();
        mesh_triangle& tri = triangles_[t];
        tri.v[0] = edge.from;
        tri.v[1] = edge.to;
        tri.v[2] = p;
        tri.n[2] = edge.neighbour;
        tri.n[0] = tri.n[1] = -1;
        tri.live = true;
        triangles_[edge.neighbour].n[edge.neighbour_slot] = t;
        made_.emplace_back(edge.from, t);
        if (edge.from != outside && edge.to != outside) last_ = t;
        remember(edge.from, t);
        remember(edge.to, t);
    }
    // The new triangles meet each other across the edges from p: the one
    // that starts at `to` lies across the edge (to, p) of the one that
    // ends there.
    std::sort(made_.begin(), made_.end());
    for (const auto& [from, t] : made_) {
        const int32_t to = triangles_[t].v[1];
        const auto it =
            std::lower_bound(made_.begin(), made_.end(), std::make_pair(to, std::numeric_limits<int32_t>::min()));
        if (it == made_.end() || it->first != to) continue;  // cannot happen in a star-shaped cavity
        const int32_t next = it->second;
        triangles_[t].n[0] = next;
        triangles_[next].n[1] = t;
    }
    remember(p, last_);
    bucket_[static_cast<size_t>(bucket_of(points_[p]))] = p;
    return true;
}

std::vector<index_triangle> delaunay_mesh::triangles() const
{
    std::vector<index_triangle> result;
    result.reserve(triangles_.size());
    for (const mesh_triangle& tri : triangles_) {
        if (!tri.live || is_ghost(tri)) continue;
        int32_t v[3] = {tri.v[0], tri.v[1], tri.v[2]};
        std::sort(v, v + 3);
        result.push_back({v[0], v[1], v[2]});
    }
    std::sort(result.begin(), result.end(), [](const index_triangle& l, const index_triangle& r) {
        if (l.a != r.a) return l.a < r.a;
        if (l.b != r.b) return l.b < r.b;
        return l.c < r.c;
    });
    return result;
}

// The mesh of points[first..] and how many points it holds; no mesh (and
// the count of distinct points) when they are all collinear.
struct mesh_result {
    std::vector<index_triangle> triangles;
    int64_t vertices = 0;
};

mesh_result build_mesh(const std::vector<xyz_point>& points, size_t first,
                       const std::function<void(size_t position)>& progress = {})
{
    mesh_result result;
    const size_t n = points.size();
    // The first triangle: the first usable point, the first one elsewhere
    // and the first one off their line.
    size_t a = first;
    while (a < n && !usable(points[a])) ++a;
    size_t b = a + 1;
    while (b < n && (!usable(points[b]) || same_place(points[b], points[a]))) ++b;
    size_t c = b + 1;
    while (c < n && (!usable(points[c]) || orient(points[a], points[b], points[c]) == 0)) ++c;
    if (c >= n) {
        std::vector<std::pair<double, double>> places;
        for (size_t i = first; i < n; ++i)
            if (usable(points[i])) places.emplace_back(points[i].x, points[i].y);
        std::sort(places.begin(), places.end());
        result.vertices = std::unique(places.begin(), places.end()) - places.begin();
        return result;
    }
    delaunay_mesh mesh(points, first);
    if (orient(points[a], points[b], points[c]) > 0)
        mesh.start(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c));
    else
        mesh.start(static_cast<int32_t>(a), static_cast<int32_t>(c), static_cast<int32_t>(b));
    result.vertices = 3;
    for (size_t i = first; i < n; ++i) {
        if (i != a && i != b && i != c && usable(points[i]) && mesh.insert(static_cast<int32_t>(i)))
            ++result.vertices;
        if (progress) progress(i);
    }
    result.triangles = mesh.triangles();
    return result;
}

struct point_ranges {
    double xmin, xmax, ymin, ymax, zmin, zmax;
};

point_ranges ranges_of(const std::vector<xyz_point>& points)
{
    point_ranges r{};
    init_min_max(r.xmin, r.xmax);
    init_min_max(r.ymin, r.ymax);
    init_min_max(r.zmin, r.zmax);
    for (const xyz_point& p : points) {
        update_min_max(r.xmin, r.xmax, p.x);
        update_min_max(r.ymin, r.ymax, p.y);
        update_min_max(r.zmin, r.zmax, p.z);
    }
    return r;
}

} // namespace

int64_t triangle_count(const triangle_stream& stream)
{
    return stream.empty() ? 0 : static_cast<int64_t>(stream.size()) - 1;
}

std::vector<index_triangle> delaunay_triangles(const std::vector<xyz_point>& points, size_t first)
{
    return build_mesh(points, first).triangles;
}

uniform_random clock_seeded_random()
{
    const auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return seeded_random(seed);
}

uniform_random seeded_random(uint64_t seed)
{
    return [generator = std::mt19937_64(seed)]() mutable {
        return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    };
}

void triangulate_points(std::vector<xyz_point>& points, triangle_stream& stream, uniform_random random,
                        run_context& context)
{
    if (!random) random = clock_seeded_random();
    const size_t n = points.size();
    context.status("Scanning " + int_to_text_grouped(static_cast<int64_t>(n)) + " points ...");
    point_ranges r = ranges_of(points);
    if (n == 0) r = {};

    const double jitter = (r.zmax - r.zmin) / 100000.0;
    points.insert(points.begin(), 3, xyz_point{});
    for (size_t i = 3; i < points.size(); ++i) points[i].z += random() * jitter;
    const double d = 2.0 * std::max(std::fabs(r.xmax - r.xmin), std::fabs(r.ymax - r.ymin));
    const double cx = (r.xmin + r.xmax) / 2.0, cy = (r.ymin + r.ymax) / 2.0;
    points[0] = {cx, cy + d, 0.0};
    points[1] = {cx - d, cy - d, 0.0};
    points[2] = {cx + d, cy - d, 0.0};

    context.status("Initializing triplet array ...");
    context.status("Generating network ...");
    const double total = static_cast<double>(points.size());
    const mesh_result mesh = build_mesh(points, 3, [total, &context](size_t position) {
        context.progress(static_cast<double>(position) / total);
    });

    context.status("Saving triangulation network ...");
    stream.clear();
    stream.reserve(mesh.triangles.size() + 1);
    stream.push_back(triangle_record{});
    for (const index_triangle& t : mesh.triangles) stream.push_back({points[t.a], points[t.b], points[t.c]});

    // The construction's triangles with the super-triangle's corners: a
    // triangulation of m points and the three corners around them has
    // 2 m + 1 triangles; a super-triangle of no size holds none.
    const int64_t count = d > 0 ? 2 * mesh.vertices + 1 : 0;
    context.status("Done creating " + std::to_string(count) + " triangle network.");
}

void remove_super_triangle_points(std::vector<xyz_point>& points)
{
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(3, points.size())));
}

io_error add_edge_points(std::vector<xyz_point>& points, run_context& context)
{
    context.status("Interpolating edge points ...");
    if (points.empty()) return {};
    const point_ranges r = ranges_of(points);
    const double dx = r.xmax - r.xmin, dy = r.ymax - r.ymin;

    const std::string file = make_temp_file_name("EdgePnts");
    const auto fail = [&file](io_error_code code, const std::string& what) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return io_error(code, what + " the edge point file \"" + file + "\".");
    };
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return fail(io_error_code::cannot_write, "Unable to create");
    const bool written = std::fwrite(points.data(), sizeof(xyz_point), points.size(), out) == points.size();

    static constexpr double fractions[16][2] = {
        {0, 0}, {0, 0.25}, {0, 0.5}, {0, 0.75}, {0, 1}, {0.25, 1}, {0.5, 1}, {0.75, 1},
        {1, 1}, {1, 0.75}, {1, 0.5}, {1, 0.25}, {1, 0}, {0.75, 0}, {0.5, 0}, {0.25, 0},
    };
    std::vector<xyz_point> edge;
    edge.reserve(16);
    for (int k = 0; k < 16; ++k) {
        context.progress(k / 16.0);
        const double x = r.xmin + fractions[k][0] * dx, y = r.ymin + fractions[k][1] * dy;
        double weighted = 0, weights = 0;
        bool exact = false;
        double z = 0;
        for (const xyz_point& p : points) {
            const double distance = distance_2d(x, y, p.x, p.y);
            if (distance == 0) {
                z = p.z;
                exact = true;
                break;
            }
            weighted += p.z / distance;
            weights += 1.0 / distance;
        }
        if (!exact) z = weights > 0 ? weighted / weights : 0.0;
        edge.push_back({x, y, z});
    }
    context.progress(1.0);
    const bool appended = std::fwrite(edge.data(), sizeof(xyz_point), edge.size(), out) == edge.size();
    if (std::fclose(out) != 0 || !written || !appended) return fail(io_error_code::cannot_write, "Unable to write");

    context.status("Adding interpolated edge points...");
    std::vector<xyz_point> read(points.size() + edge.size());
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return fail(io_error_code::cannot_open, "Unable to open");
    const size_t got = std::fread(read.data(), sizeof(xyz_point), read.size(), in);
    const bool more = std::fgetc(in) != EOF;
    std::fclose(in);
    if (got != read.size() || more) return fail(io_error_code::cannot_read, "Unable to read back");
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    points = std::move(read);
    return {};
}

namespace {

// Heron's area from the three sides, as triangle_area_heron takes it.
double heron_of_sides(double a, double b, double c)
{
    const double s = (a + b + c) / 2.0;
    const double product = s * (s - a) * (s - b) * (s - c);
    return product > 0 ? std::sqrt(product) : 0.0;
}

// point_in_triangle for one triangle and many points, with the triangle's
// sides and area taken once: the same distances (distance_2d gives the
// same bits either way round), the same areas summed in the same order,
// so the same answer at every point.
class triangle_inside_test {
public:
    triangle_inside_test(double x1, double y1, double x2, double y2, double x3, double y3)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), x3_(x3), y3_(y3), d12_(distance_2d(x1, y1, x2, y2)),
          d23_(distance_2d(x2, y2, x3, y3)), d31_(distance_2d(x3, y3, x1, y1)), area_(heron_of_sides(d12_, d23_, d31_))
    {
    }
    bool holds(double px, double py) const
    {
        if (area_ == 0) return false;
        // The Heron sum exceeds the area by twice the negative parts of the
        // signed sub-areas, which three cross products give without a root.
        // Where that excess is clear of the tolerance by more than the
        // rounding of Heron's formula can move it, it decides as the Heron
        // test would; only nodes near the tolerance's edge take that test.
        // Every distance is at most `reach` (sides at most twice that), so
        // each of the four Heron areas, of semi-perimeter at most 3 reach,
        // is within 9 reach^2 * sqrt(68 u) ~ 8e-7 reach^2 of its exact
        // value; `rounding` takes 25 times their sum.
        const double dx1 = x1_ - px, dy1 = y1_ - py, dx2 = x2_ - px, dy2 = y2_ - py, dx3 = x3_ - px, dy3 = y3_ - py;
        const double s1 = dx2 * dy3 - dx3 * dy2, s2 = dx3 * dy1 - dx1 * dy3, s3 = dx1 * dy2 - dx2 * dy1;
        const double twice_area = s1 + s2 + s3;
        const double negative = twice_area > 0 ? std::max(-s1, 0.0) + std::max(-s2, 0.0) + std::max(-s3, 0.0)
                                               : std::max(s1, 0.0) + std::max(s2, 0.0) + std::max(s3, 0.0);
        const double reach = std::max({std::fabs(dx1) + std::fabs(dy1), std::fabs(dx2) + std::fabs(dy2),
                                       std::fabs(dx3) + std::fabs(dy3)});
        const double rounding = 8e-5 * reach * reach;
        // In halves of the signed areas: the excess 2 N is `negative`, the
        // tolerance 0.001 A is 0.0005 |twice_area|.
        const double tolerance = 0.0005 * std::fabs(twice_area);
        if (negative + rounding < tolerance) return true;
        if (negative - rounding > tolerance) return false;
        const double p1 = distance_2d(px, py, x1_, y1_), p2 = distance_2d(px, py, x2_, y2_),
                     p3 = distance_2d(px, py, x3_, y3_);
        const double sum = heron_of_sides(p2, d23_, p3) + heron_of_sides(p1, p3, d31_) + heron_of_sides(d12_, p2, p1);
        return std::fabs(sum - area_) <= 0.001 * area_;
    }

private:
    double x1_, y1_, x2_, y2_, x3_, y3_;
    double d12_, d23_, d31_, area_;
};

} // namespace

bool interpolate_by_triangles(const triangle_stream& stream, const triangle_grid_target& target,
                              double default_z, bool fill_undefined, run_context& context)
{
    const int32_t ncols = std::max<int32_t>(target.ncols, 0), nrows = std::max<int32_t>(target.nrows, 0);
    const double xmax = target.xmin + (ncols - 1) * target.xspacing;
    const double ymax = target.ymin + (nrows - 1) * target.yspacing;
    context.status("X: " + format_real(6, target.xmin) + " to " + format_real(6, xmax) + " " +
                   int_to_text_grouped(ncols) + " nodes.");
    context.status("Y: " + format_real(6, target.ymin) + " to " + format_real(6, ymax) + " " +
                   int_to_text_grouped(nrows) + " nodes.");
    const int64_t count = triangle_count(stream);
    context.status("Total Triangles = " + std::to_string(count));

    // Nodes column by column, as the grid keeps them.
    const size_t cells = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
    // A node's value is kept only once a triangle claims it; the others
    // take theirs at the end. Each band clears its own columns of the
    // claims before it fills them (below), so the pages of these arrays
    // are first touched on the bands' threads, side by side, rather than
    // all on this one, and in huge pages where the kernel gives them.
    const std::unique_ptr<double[]> nodes(new double[cells]);
    const std::unique_ptr<uint8_t[]> claimed(new uint8_t[cells]);
    ask_huge_pages(nodes.get(), cells * sizeof(double));
    ask_huge_pages(claimed.get(), cells);
    const auto node_x = [&](int32_t i) { return target.xmin + i * target.xspacing; };
    const auto node_y = [&](int32_t j) { return target.ymin + j * target.yspacing; };

    // The nodes a triangle can hold lie in its box, widened for the area
    // tolerance of point_in_triangle; the first triangle that holds a node
    // gives its value.
    const auto index_range = [](double low, double high, double origin, double spacing, int32_t n) {
        if (!(spacing > 0) || !std::isfinite(spacing)) return std::pair<int32_t, int32_t>(0, n - 1);
        const double first = std::ceil((low - origin) / spacing), last = std::floor((high - origin) / spacing);
        const auto clamp = [n](double v) { return static_cast<int32_t>(std::clamp(v, -1.0, static_cast<double>(n))); };
        return std::pair<int32_t, int32_t>(std::max(clamp(first), 0), std::min(clamp(last), n - 1));
    };
    context.status("Interpolating node values based on triangles ...");
    // The columns are cut into one band per thread; each band takes the
    // triangles in the stream's order, so every node is still given by the
    // first triangle that holds it. The bands run through the whole stream
    // without meeting: a barrier after every few triangles kept threads
    // waiting, and spinning, while the slowest band caught up, which on a
    // busy machine took the cores the bands needed. Band 0 runs on the
    // calling thread and gives the progress and polls the context's cancel every 1024
    // triangles (and once at the end); the other bands stop when it has
    // seen an abort.
    const int32_t threads = std::clamp<int32_t>(node_thread_count(), 1, std::max<int32_t>(ncols, 1));
    std::atomic<bool> aborted{false};
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(static, 1)
#endif
    for (int32_t band = 0; band < threads; ++band) {
        const int32_t band_first = static_cast<int32_t>(int64_t(ncols) * band / threads);
        const int32_t band_last = static_cast<int32_t>(int64_t(ncols) * (band + 1) / threads) - 1;
        const size_t band_cells_first = static_cast<size_t>(band_first) * static_cast<size_t>(nrows);
        const size_t band_cells_end = static_cast<size_t>(band_last + 1) * static_cast<size_t>(nrows);
        std::fill(claimed.get() + band_cells_first, claimed.get() + band_cells_end, uint8_t(0));
        for (int64_t k = 1; k <= count; ++k) {
            if (k % 1024 == 0) {
                if (band == 0) {
                    context.progress(static_cast<double>(k) / static_cast<double>(count));
                    if (context.cancelled()) aborted = true;
                }
                if (aborted.load(std::memory_order_relaxed)) break;
            }
            const triangle_record& t = stream[static_cast<size_t>(k)];
            const double x1 = t.p1.x, y1 = t.p1.y, z1 = t.p1.z;
            const double x2 = t.p2.x, y2 = t.p2.y, z2 = t.p2.z;
            const double x3 = t.p3.x, y3 = t.p3.y, z3 = t.p3.z;
            const double a = (y1 - y3) * (z2 - z3) - (z1 - z3) * (y2 - y3);
            const double b = (z1 - z3) * (x2 - x3) - (z2 - z3) * (x1 - x3);
            const double c = (y2 - y3) * (x1 - x3) - (y1 - y3) * (x2 - x3);
            if (c == 0) continue;
            const double low_x = std::min({x1, x2, x3}), high_x = std::max({x1, x2, x3});
            const double low_y = std::min({y1, y2, y3}), high_y = std::max({y1, y2, y3});
            const double margin = 0.01 * std::max(high_x - low_x, high_y - low_y);
            auto [i0, i1] = index_range(low_x - margin, high_x + margin, target.xmin, target.xspacing, ncols);
            i0 = std::max(i0, band_first);
            i1 = std::min(i1, band_last);
            if (i0 > i1) continue;
            const auto [j0, j1] = index_range(low_y - margin, high_y + margin, target.ymin, target.yspacing, nrows);
            const triangle_inside_test inside(x1, y1, x2, y2, x3, y3);
            for (int32_t i = i0; i <= i1; ++i) {
                const double x = node_x(i);
                for (int32_t j = j0; j <= j1; ++j) {
                    const size_t cell = static_cast<size_t>(i) * static_cast<size_t>(nrows) + static_cast<size_t>(j);
                    if (claimed[cell]) continue;
                    const double y = node_y(j);
                    if (!inside.holds(x, y)) continue;
                    nodes[cell] = (a * x2 + b * y2 + c * z2 - a * x - b * y) / c;
                    claimed[cell] = 1;
                }
            }
        }
    }
    context.progress(1.0);
    if (aborted || context.cancelled()) return false;

    if (fill_undefined) {
        for (size_t cell = 0; cell < cells; ++cell)
            if (!claimed[cell]) nodes[cell] = null_value;
        context.status("Computing undefined node z values ...");
        for (int32_t i = 0; i < ncols; ++i) {
            context.progress(static_cast<double>(i) / static_cast<double>(ncols));
            if (context.cancelled()) return false;
            const double x = node_x(i);
            for (int32_t j = 0; j < nrows; ++j) {
                double& node = nodes[static_cast<size_t>(i) * static_cast<size_t>(nrows) + static_cast<size_t>(j)];
                if (!(node < -1e26)) continue;
                const double y = node_y(j);
                double weighted = 0, weights = 0;
                bool exact = false;
                for (int64_t k = 1; k <= count && !exact; ++k) {
                    const triangle_record& t = stream[static_cast<size_t>(k)];
                    for (const xyz_point* v : {&t.p1, &t.p2, &t.p3}) {
                        const double d2 = (v->x - x) * (v->x - x) + (v->y - y) * (v->y - y);
                        if (d2 == 0) {
                            node = v->z;
                            exact = true;
                            break;
                        }
                        weighted += v->z / d2;
                        weights += 1.0 / d2;
                    }
                }
                if (!exact && weights > 0) node = weighted / weights;
            }
        }
    }

    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) {
            const size_t cell = static_cast<size_t>(i) * static_cast<size_t>(nrows) + static_cast<size_t>(j);
            target.set_node(i, j, fill_undefined || claimed[cell] ? nodes[cell] : default_z);
        }
    return true;
}

io_result<bool> triangulation_grid(std::vector<xyz_point>& points, const triangle_grid_target& target,
                                   const trigrid_options& options, uniform_random random, run_context& context)
{
    if (!points.empty()) {
        context.status("Checking for flat surface ...");
        const point_ranges r = ranges_of(points);
        if (r.zmax - r.zmin < 0.00001) {
            for (int32_t i = 0; i < target.ncols; ++i)
                for (int32_t j = 0; j < target.nrows; ++j) target.set_node(i, j, r.zmin);
            return true;
        }
    }
    if (options.add_edge_points)
        if (io_error error = add_edge_points(points, context)) return error;
    triangle_stream stream;
    triangulate_points(points, stream, std::move(random), context);
    const bool filled = interpolate_by_triangles(stream, target, options.default_z, options.add_edge_points, context);
    remove_super_triangle_points(points);
    return filled;
}
