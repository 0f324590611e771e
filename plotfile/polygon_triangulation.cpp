#include "plotfile/polygon_triangulation.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {

// Device coordinates span 32 bits, so their differences take 33 and the
// products of two differences 66: exact in 128-bit integers.
using wide_int = __int128;

// Twice the signed area of (o, a, b): positive when b lies to the left of
// the direction from o to a.
wide_int integer_cross(const device_point& o, const device_point& a, const device_point& b)
{
    return wide_int(int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - wide_int(int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

// P inside or on the triangle (a, b, c) turning to the left.
bool inside_or_on(const device_point& a, const device_point& b, const device_point& c, const device_point& p)
{
    return integer_cross(b, c, p) >= 0 && integer_cross(c, a, p) >= 0 && integer_cross(a, b, p) >= 0;
}

// The vertices of the ear-clipping ring that are not strictly convex,
// bucketed by position so that an ear looks only at those near it.
class reflex_grid {
public:
    reflex_grid(std::span<const device_point> points, int64_t n, int64_t expected)
    {
        min_x_ = max_x_ = points[0].x;
        min_y_ = max_y_ = points[0].y;
        for (int64_t i = 1; i < n; ++i) {
            min_x_ = std::min<int64_t>(min_x_, points[size_t(i)].x);
            max_x_ = std::max<int64_t>(max_x_, points[size_t(i)].x);
            min_y_ = std::min<int64_t>(min_y_, points[size_t(i)].y);
            max_y_ = std::max<int64_t>(max_y_, points[size_t(i)].y);
        }
        const int64_t side = std::clamp<int64_t>(int64_t(std::sqrt(double(std::max<int64_t>(expected, 1)))), 1, 1024);
        columns_ = rows_ = side;
        buckets_.resize(size_t(columns_ * rows_));
        slot_.assign(size_t(n), -1);
        bucket_of_.assign(size_t(n), -1);
    }

    bool holds(int32_t node) const { return slot_[size_t(node)] >= 0; }

    void add(int32_t node, const device_point& p)
    {
        if (holds(node)) return;
        const int64_t b = bucket(column(p.x), row(p.y));
        std::vector<int32_t>& list = buckets_[size_t(b)];
        slot_[size_t(node)] = int32_t(list.size());
        bucket_of_[size_t(node)] = b;
        list.push_back(node);
    }

    void remove(int32_t node)
    {
        if (!holds(node)) return;
        std::vector<int32_t>& list = buckets_[size_t(bucket_of_[size_t(node)])];
        const int32_t at = slot_[size_t(node)];
        const int32_t moved = list.back();
        list[size_t(at)] = moved;
        slot_[size_t(moved)] = at;
        list.pop_back();
        slot_[size_t(node)] = -1;
        bucket_of_[size_t(node)] = -1;
    }

    // Calls f(node) for every held node in the buckets that the triangle
    // (a, b, c), turning to the left, may hold a point of (inside or on
    // it), until f answers true; answers whether it did. A bucket is
    // passed over when its rectangle lies wholly outside one edge: a long
    // thin ear across the grid then looks only at the buckets along it.
    template <typename F>
    bool any_in_triangle(const device_point& a, const device_point& b, const device_point& c, F&& f) const
    {
        const int64_t c0 = column(std::min({a.x, b.x, c.x})), c1 = column(std::max({a.x, b.x, c.x}));
        const int64_t r0 = row(std::min({a.y, b.y, c.y})), r1 = row(std::max({a.y, b.y, c.y}));
        const bool small = (c1 - c0 + 1) * (r1 - r0 + 1) <= 4;
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t col = c0; col <= c1; ++col) {
                const std::vector<int32_t>& list = buckets_[size_t(bucket(col, r))];
                if (list.empty()) continue;
                if (!small) {
                    // The bucket's rectangle, taken a little wide.
                    const int64_t x0 = min_x_ + col * (max_x_ - min_x_ + 1) / columns_;
                    const int64_t x1 = min_x_ + (col + 1) * (max_x_ - min_x_ + 1) / columns_;
                    const int64_t y0 = min_y_ + r * (max_y_ - min_y_ + 1) / rows_;
                    const int64_t y1 = min_y_ + (r + 1) * (max_y_ - min_y_ + 1) / rows_;
                    if (outside_edge(a, b, x0, y0, x1, y1) || outside_edge(b, c, x0, y0, x1, y1) ||
                        outside_edge(c, a, x0, y0, x1, y1))
                        continue;
                }
                for (const int32_t node : list)
                    if (f(node)) return true;
            }
        return false;
    }

private:
    // Every point of the rectangle strictly right of the direction from o
    // to e: its corner farthest to the left is.
    static bool outside_edge(const device_point& o, const device_point& e, int64_t x0, int64_t y0, int64_t x1,
                             int64_t y1)
    {
        const int64_t dx = int64_t(e.x) - o.x, dy = int64_t(e.y) - o.y;
        const int64_t px = dy > 0 ? x0 : x1, py = dx > 0 ? y1 : y0;
        return wide_int(dx) * (py - o.y) - wide_int(dy) * (px - o.x) < 0;
    }

    int64_t column(int64_t x) const
    {
        return std::clamp<int64_t>((x - min_x_) * columns_ / (max_x_ - min_x_ + 1), 0, columns_ - 1);
    }
    int64_t row(int64_t y) const
    {
        return std::clamp<int64_t>((y - min_y_) * rows_ / (max_y_ - min_y_ + 1), 0, rows_ - 1);
    }
    int64_t bucket(int64_t c, int64_t r) const { return r * columns_ + c; }

    int64_t min_x_, max_x_, min_y_, max_y_;
    int64_t columns_, rows_;
    std::vector<std::vector<int32_t>> buckets_;
    std::vector<int32_t> slot_;       // place of a node in its bucket, -1 when not held
    std::vector<int64_t> bucket_of_;
};

// Ring positions held in their order: the first held at or after a
// position (round the ring), in two levels of 64-bit words.
class position_set {
public:
    explicit position_set(size_t n) : words_((n + 63) / 64), summary_((words_.size() + 63) / 64) {}

    void insert(size_t k)
    {
        words_[k / 64] |= uint64_t(1) << (k % 64);
        summary_[k / 4096] |= uint64_t(1) << (k / 64 % 64);
    }
    void erase(size_t k)
    {
        uint64_t& word = words_[k / 64];
        word &= ~(uint64_t(1) << (k % 64));
        if (word == 0) summary_[k / 4096] &= ~(uint64_t(1) << (k / 64 % 64));
    }

    // The first held position at or after k, else the first held of all;
    // -1 when none is held.
    int64_t next_round(size_t k) const
    {
        const int64_t found = next_from(k);
        return found >= 0 || k == 0 ? found : next_from(0);
    }

private:
    int64_t next_from(size_t k) const
    {
        size_t w = k / 64;
        if (w >= words_.size()) return -1;
        if (const uint64_t rest = words_[w] & (~uint64_t(0) << (k % 64))) return int64_t(w * 64 + size_t(std::countr_zero(rest)));
        // The later words of this summary word, then the later summary words.
        size_t s = w / 64;
        uint64_t marks = (w % 64 == 63) ? 0 : summary_[s] & (~uint64_t(0) << (w % 64 + 1));
        while (marks == 0) {
            if (++s >= summary_.size()) return -1;
            marks = summary_[s];
        }
        w = s * 64 + size_t(std::countr_zero(marks));
        return int64_t(w * 64 + size_t(std::countr_zero(words_[w])));
    }

    std::vector<uint64_t> words_;
    std::vector<uint64_t> summary_;
};

// How many ring positions remain in a range of them (a Fenwick tree).
class position_counts {
public:
    explicit position_counts(size_t n) : tree_(n + 1, 0)
    {
        for (size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            if (const size_t up = i + (i & (~i + 1)); up <= n) tree_[up] += tree_[i];
        }
    }
    void erase(size_t k)
    {
        for (size_t i = k + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
    }
    // Positions held in [0, k).
    int64_t before(size_t k) const
    {
        int64_t sum = 0;
        for (size_t i = k; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }

private:
    std::vector<int64_t> tree_;
};

} // namespace

void TiPolyToTri::Triangulate(std::span<const device_point> points, TiTriList& triangles) const
{
    triangles.clear();
    int64_t n = int64_t(points.size());
    if (n > 0 && points[size_t(n - 1)] == points[0]) --n;
    if (n < 3 || n > INT32_MAX / 2) return;

    // The orientation by the shoelace over the whole ring.
    wide_int area = 0;
    for (int64_t i = 0; i < n; ++i) {
        const device_point& a = points[size_t(i)];
        const device_point& b = points[size_t((i + 1) % n)];
        area += wide_int(a.x) * b.y - wide_int(b.x) * a.y;
    }

    // The ring of positions: position k holds the vertex id[k]; removing a
    // position links its neighbours, which is what shifting the later
    // entries down does to the positions that follow.
    const size_t count = static_cast<size_t>(n);
    std::vector<int32_t> id(count), next(count), prev(count);
    for (int64_t k = 0; k < n; ++k) {
        id[size_t(k)] = int32_t(area > 0 ? k : n - 1 - k);
        next[size_t(k)] = int32_t((k + 1) % n);
        prev[size_t(k)] = int32_t((k + n - 1) % n);
    }
    const auto at = [&](int32_t node) -> const device_point& { return points[size_t(id[size_t(node)])]; };
    const auto convex = [&](int32_t node) {
        return integer_cross(at(prev[size_t(node)]), at(node), at(next[size_t(node)])) > 0;
    };

    int64_t reflex = 0;
    std::vector<uint8_t> is_convex(count);
    for (int32_t k = 0; k < n; ++k) {
        is_convex[size_t(k)] = convex(k);
        if (!is_convex[size_t(k)]) ++reflex;
    }
    reflex_grid grid(points, n, reflex);
    for (int32_t k = 0; k < n; ++k)
        if (!is_convex[size_t(k)]) grid.add(k, at(k));

    const auto ear = [&](int32_t u, int32_t v, int32_t w) {
        const device_point &a = at(u), &b = at(v), &c = at(w);
        if (integer_cross(a, b, c) <= 0) return false;  // reflex or flat: below the 1e-9 of twice the area
        return !grid.any_in_triangle(a, b, c, [&](int32_t node) {
            return node != u && node != v && node != w && inside_or_on(a, b, c, at(node));
        });
    };
    // Only a strictly convex corner can be an ear: the loop steps over the
    // others, counting them as the failed tests they would be.
    position_set convex_corners(count);
    for (int32_t k = 0; k < n; ++k)
        if (is_convex[size_t(k)]) convex_corners.insert(size_t(k));
    position_counts held(count);
    const auto refresh = [&](int32_t node) {
        if (convex(node)) {
            grid.remove(node);
            convex_corners.insert(size_t(node));
        } else {
            grid.add(node, at(node));
            convex_corners.erase(size_t(node));
        }
    };

    triangles.reserve(size_t(3 * (n - 2)));
    int64_t remaining = n;
    int64_t errors = 2 * remaining;
    int32_t v = int32_t(n - 1);
    while (remaining > 2) {
        // The tests from the corner after v up to the next convex corner
        // all fail; positions keep the ring's order, so the corners
        // between are the positions held between.
        const int32_t tip = next[size_t(v)];
        const int64_t corner = convex_corners.next_round(size_t(tip));
        if (corner < 0) break;  // every test fails until the count runs out
        const int64_t passed = corner >= tip ? held.before(size_t(corner)) - held.before(size_t(tip))
                                             : remaining - held.before(size_t(tip)) + held.before(size_t(corner));
        if (errors <= passed) break;  // not a simple polygon
        errors -= passed + 1;
        v = int32_t(corner);
        const int32_t u = prev[size_t(v)];
        const int32_t w = next[size_t(v)];
        if (!ear(u, v, w)) continue;
        triangles.push_back(at(u));
        triangles.push_back(at(v));
        triangles.push_back(at(w));
        grid.remove(v);
        convex_corners.erase(size_t(v));
        held.erase(size_t(v));
        next[size_t(u)] = w;
        prev[size_t(w)] = u;
        --remaining;
        errors = 2 * remaining;
        if (remaining > 2) {
            refresh(u);
            refresh(w);
        }
        // The position after u now holds w.
        v = w;
    }
}

namespace {

constexpr double tf_duplicate_tolerance = 1e-7;
constexpr double tf_collinear_tolerance = 1e-9;
// Where the searches for the smallest x start.
constexpr double tf_search_start = 1e27;

bool tf_same_point(const xy_point& a, const xy_point& b)
{
    return std::fabs(a.x - b.x) <= tf_duplicate_tolerance && std::fabs(a.y - b.y) <= tf_duplicate_tolerance;
}

double real_cross(const xy_point& o, const xy_point& a, const xy_point& p)
{
    return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
}

// P inside or on the triangle, whichever way it turns.
bool inside_either_way(const xy_point& a, const xy_point& b, const xy_point& c, const xy_point& p)
{
    const double c1 = real_cross(a, b, p), c2 = real_cross(b, c, p), c3 = real_cross(c, a, p);
    return (c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0);
}

} // namespace

TPrepPts TfPolyToTri::PreparePoints(std::span<const xy_point> points)
{
    TPrepPts kept;
    const size_t n = points.size();
    if (n == 0) return kept;
    kept.push_back({points[0].x, points[0].y, false});
    for (size_t i = 1; i < n; ++i)
        if (!tf_same_point(points[i], points[i - 1])) kept.push_back({points[i].x, points[i].y, false});
    if (n >= 2 && tf_same_point(points[n - 1], points[0])) kept.pop_back();

    const size_t m = kept.size();
    for (size_t i = 0; i < m; ++i) {
        const TPrepPt& a = kept[(i + m - 1) % m];
        TPrepPt& b = kept[i];
        const TPrepPt& c = kept[(i + 1) % m];
        const double dx1 = b.x - a.x, dx2 = c.x - a.x;
        if (dx1 * dx2 != 0)
            b.collinear = std::fabs((c.y - a.y) / dx2 - (b.y - a.y) / dx1) < tf_collinear_tolerance;
        else
            b.collinear = dx1 == dx2;
    }
    return kept;
}

void TfPolyToTri::Triangulate(std::span<const xy_point> points, TfTriList& triangles)
{
    triangles.clear();
    output_count_ = 0;
    const TPrepPts prepared = PreparePoints(points);
    TfPoints survivors;
    for (const TPrepPt& p : prepared)
        if (!p.collinear) survivors.push_back({p.x, p.y});
    if (survivors.size() < 3) return;
    triangles.reserve(3 * (survivors.size() - 2));

    // The working lists are rings of nodes over the survivors. A split
    // along a diagonal gives the part between its ends its own copies of
    // the two end nodes and links the ends directly in the rest, so no
    // list is ever copied. A list's head is its first vertex (index 0).
    std::vector<int32_t> vertex, next, prev;
    vertex.reserve(3 * survivors.size());
    for (size_t i = 0; i < survivors.size(); ++i) {
        if (!vertex.empty() && tf_same_point(survivors[i], survivors[size_t(vertex.back())])) continue;
        vertex.push_back(int32_t(i));
    }
    const int32_t first_count = int32_t(vertex.size());
    for (int32_t k = 0; k < first_count; ++k) {
        next.push_back((k + 1) % first_count);
        prev.push_back((k + first_count - 1) % first_count);
    }
    const auto at = [&](int32_t node) -> const xy_point& { return survivors[size_t(vertex[size_t(node)])]; };
    const auto new_node = [&](int32_t like) {
        vertex.push_back(vertex[size_t(like)]);
        next.push_back(-1);
        prev.push_back(-1);
        return int32_t(vertex.size() - 1);
    };

    struct working_list {
        int32_t head;
        int32_t size;
    };
    // The lists whose work waits for a split-off part to finish, the
    // latest on top: the order of a recursion.
    std::vector<working_list> waiting;
    working_list list{0, first_count};
    for (;;) {
        while (list.size > 2) {
            // The leftmost vertex, the first on ties.
            int32_t a = list.head, a_index = 0;
            double least = tf_search_start;
            for (int32_t k = 0, node = list.head; k < list.size; ++k, node = next[size_t(node)])
                if (at(node).x < least) {
                    least = at(node).x;
                    a = node;
                    a_index = k;
                }
            const int32_t p = prev[size_t(a)], q = next[size_t(a)];
            const xy_point &pp = at(p), &pa = at(a), &pq = at(q);

            // The leftmost other vertex inside or on the corner's triangle.
            int32_t b = -1, b_index = -1;
            least = tf_search_start;
            for (int32_t k = 0, node = list.head; k < list.size; ++k, node = next[size_t(node)]) {
                if (node == p || node == a || node == q) continue;
                const xy_point& c = at(node);
                if (c.x < least && inside_either_way(pp, pa, pq, c)) {
                    least = c.x;
                    b = node;
                    b_index = k;
                }
            }

            if (b < 0) {
                triangles.push_back(pp);
                triangles.push_back(pa);
                triangles.push_back(pq);
                output_count_ += 3;
                next[size_t(p)] = q;
                prev[size_t(q)] = p;
                if (a == list.head) list.head = q;
                --list.size;
                continue;
            }

            // Split along the diagonal: the vertices from the lower index
            // to the higher become a list of their own, the rest keeps
            // the diagonal.
            int32_t low = a, high = b, low_index = a_index, high_index = b_index;
            if (low_index > high_index) {
                std::swap(low, high);
                std::swap(low_index, high_index);
            }
            const int32_t low_copy = new_node(low), high_copy = new_node(high);
            const int32_t after_low = next[size_t(low)], before_high = prev[size_t(high)];
            next[size_t(low_copy)] = after_low;
            prev[size_t(after_low)] = low_copy;
            prev[size_t(high_copy)] = before_high;
            next[size_t(before_high)] = high_copy;
            next[size_t(high_copy)] = low_copy;
            prev[size_t(low_copy)] = high_copy;
            next[size_t(low)] = high;
            prev[size_t(high)] = low;
            const working_list part{low_copy, high_index - low_index + 1};
            list.size -= high_index - low_index - 1;
            waiting.push_back(list);
            list = part;
        }
        if (waiting.empty()) break;
        list = waiting.back();
        waiting.pop_back();
    }
}
