// Both triangulators: hand-worked triangle lists, areas, rings given open
// or closed, degenerate and self-crossing input, and the output order
// against plain reference loops that copy their lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "plotfile/polygon_triangulation.h"

namespace {

using ipts = std::vector<device_point>;
using rpts = std::vector<xy_point>;

// The integer ear clipping as its plain loop: every remaining vertex
// tested, the index list shifted on each removal.
TiTriList reference_integer(const ipts& p)
{
    TiTriList out;
    int64_t n = int64_t(p.size());
    if (n > 0 && p[size_t(n - 1)] == p[0]) --n;
    if (n < 3) return out;
    long double area = 0;
    for (int64_t i = 0; i < n; ++i) {
        const device_point &a = p[size_t(i)], &b = p[size_t((i + 1) % n)];
        area += (long double)a.x * b.y - (long double)b.x * a.y;
    }
    std::vector<int64_t> V(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) V[size_t(i)] = area > 0 ? i : n - 1 - i;
    const auto cross = [](const device_point& o, const device_point& a, const device_point& b) {
        return (long double)(int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
               (long double)(int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
    };
    int64_t nv = n, count = 2 * nv, v = nv - 1;
    while (nv > 2) {
        if (count-- <= 0) break;
        int64_t u = v;
        if (u >= nv) u = 0;
        v = u + 1;
        if (v >= nv) v = 0;
        int64_t w = v + 1;
        if (w >= nv) w = 0;
        const device_point &A = p[size_t(V[size_t(u)])], &B = p[size_t(V[size_t(v)])], &C = p[size_t(V[size_t(w)])];
        bool ear = cross(A, B, C) >= 1e-9L;
        for (int64_t k = 0; ear && k < nv; ++k) {
            if (k == u || k == v || k == w) continue;
            const device_point& P = p[size_t(V[size_t(k)])];
            if (cross(B, C, P) >= 0 && cross(C, A, P) >= 0 && cross(A, B, P) >= 0) ear = false;
        }
        if (!ear) continue;
        out.insert(out.end(), {A, B, C});
        V.erase(V.begin() + v);
        --nv;
        count = 2 * nv;
    }
    return out;
}

// The real triangulator as its plain recursion over copied lists.
void reference_real_step(std::vector<xy_point> L, TfTriList& out)
{
    const auto cross = [](const xy_point& o, const xy_point& a, const xy_point& p) {
        return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
    };
    while (L.size() > 2) {
        const int n = int(L.size());
        int a = 0;
        double least = 1e27;
        for (int i = 0; i < n; ++i)
            if (L[size_t(i)].x < least) {
                least = L[size_t(i)].x;
                a = i;
            }
        const int p = (a + n - 1) % n, q = (a + 1) % n;
        int b = -1;
        least = 1e27;
        for (int i = 0; i < n; ++i) {
            if (i == p || i == a || i == q) continue;
            const xy_point& c = L[size_t(i)];
            const double c1 = cross(L[size_t(p)], L[size_t(a)], c), c2 = cross(L[size_t(a)], L[size_t(q)], c),
                         c3 = cross(L[size_t(q)], L[size_t(p)], c);
            const bool inside = (c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0);
            if (inside && c.x < least) {
                least = c.x;
                b = i;
            }
        }
        if (b < 0) {
            out.insert(out.end(), {L[size_t(p)], L[size_t(a)], L[size_t(q)]});
            L.erase(L.begin() + a);
            continue;
        }
        if (a > b) std::swap(a, b);
        std::vector<xy_point> L2(L.begin() + a, L.begin() + b + 1);
        L.erase(L.begin() + a + 1, L.begin() + b);
        reference_real_step(std::move(L2), out);
    }
}

TfTriList reference_real(const rpts& points)
{
    TfTriList out;
    rpts survivors;
    for (const TPrepPt& p : TfPolyToTri::PreparePoints(points))
        if (!p.collinear) survivors.push_back({p.x, p.y});
    if (survivors.size() < 3) return out;
    rpts L;
    for (const xy_point& p : survivors)
        if (L.empty() || std::fabs(p.x - L.back().x) > 1e-7 || std::fabs(p.y - L.back().y) > 1e-7) L.push_back(p);
    reference_real_step(L, out);
    return out;
}

template <typename P>
double triangle_area(const P& a, const P& b, const P& c)
{
    return std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x)) / 2;
}

template <typename P>
double total_area(const std::vector<P>& t)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) sum += triangle_area(t[i], t[i + 1], t[i + 2]);
    return sum;
}

template <typename P>
double ring_area(const std::vector<P>& p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const P &a = p[i], &b = p[(i + 1) % p.size()];
        sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::fabs(sum) / 2;
}

bool same(const TfTriList& a, const TfTriList& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

ipts to_int(const rpts& r)
{
    ipts out;
    for (const xy_point& p : r) out.push_back({int32_t(p.x), int32_t(p.y)});
    return out;
}

rpts to_real(const ipts& p)
{
    rpts out;
    for (const device_point& q : p) out.push_back({double(q.x), double(q.y)});
    return out;
}

const rpts square_ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const rpts l_shape = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

ipts ti(const ipts& p)
{
    TiTriList t;
    TiPolyToTri().Triangulate(p, t);
    return t;
}

TfTriList tf(const rpts& p)
{
    TfTriList t;
    TfPolyToTri().Triangulate(p, t);
    return t;
}

// A simple star of seeded random radii around the origin.
ipts star(int n, uint64_t seed, double r0, double r1)
{
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> radius(r0, r1);
    ipts p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, r = radius(g);
        p.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
    }
    return p;
}

// Teeth one unit wide and apart, of seeded random heights, on a bar: the
// cut takes the teeth, then fans the bar from its two far corners across
// a long run of flat corners.
ipts comb(int teeth, uint64_t seed)
{
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int32_t> height(5, 60);
    ipts p;
    for (int32_t k = 0; k < teeth; ++k) {
        const int32_t x = 2 * k, h = 10 + height(g);
        p.insert(p.end(), {{x, 10}, {x, h}, {x + 1, h}, {x + 1, 10}});
    }
    p.push_back({2 * teeth, 0});
    p.push_back({0, 0});
    return p;
}

} // namespace

TEST(PolygonTriangulation, ASquareGivesTheseTwoTriangles)
{
    // Worked by hand. Integer: the first corner tried is (3, 0, 1), then
    // the loop continues from 1. Real: the leftmost vertex (the first of
    // the two at x = 0) with its neighbours, then the leftmost of the rest.
    EXPECT_EQ(ti(to_int(square_ring)), (ipts{{0, 10}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(same(tf(square_ring), {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}}));
    // Clockwise: the integer index list runs backwards, and its triangles
    // still turn left.
    ipts clockwise = to_int(square_ring);
    std::reverse(clockwise.begin(), clockwise.end());
    const ipts t = ti(clockwise);
    ASSERT_EQ(t.size(), 6u);
    for (size_t i = 0; i < t.size(); i += 3)
        EXPECT_GT(int64_t(t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - int64_t(t[i + 1].y - t[i].y) * (t[i + 2].x - t[i].x), 0);
}

TEST(PolygonTriangulation, AnLShapeGivesTrianglesInsideItThatAddUpToItsArea)
{
    const auto inside_l = [](double x, double y) { return (x > 0 && x < 20 && y > 0 && y < 10) || (x > 0 && x < 10 && y > 0 && y < 30); };
    const ipts t = ti(to_int(l_shape));
    const TfTriList f = tf(l_shape);
    ASSERT_EQ(t.size(), 12u);
    ASSERT_EQ(f.size(), 12u);
    EXPECT_DOUBLE_EQ(total_area(t), 400);
    EXPECT_DOUBLE_EQ(total_area(f), 400);
    for (size_t i = 0; i < 12; i += 3) {
        EXPECT_TRUE(inside_l((t[i].x + t[i + 1].x + t[i + 2].x) / 3.0, (t[i].y + t[i + 1].y + t[i + 2].y) / 3.0));
        EXPECT_TRUE(inside_l((f[i].x + f[i + 1].x + f[i + 2].x) / 3, (f[i].y + f[i + 1].y + f[i + 2].y) / 3));
    }
}

TEST(PolygonTriangulation, ClosedAndOpenRingsGiveTheSameTriangles)
{
    for (const rpts& ring : {square_ring, l_shape, to_real(star(50, 7, 50, 100))}) {
        rpts closed = ring;
        closed.push_back(ring.front());
        EXPECT_EQ(ti(to_int(closed)), ti(to_int(ring)));
        EXPECT_TRUE(same(tf(closed), tf(ring)));
        EXPECT_NEAR(total_area(tf(ring)), ring_area(ring), 1e-9 * ring_area(ring));
        EXPECT_NEAR(total_area(ti(to_int(ring))), ring_area(ring), 1e-9 * ring_area(ring));
    }
    // The orientation of an open ring comes from its closing edge too: a
    // sum over consecutive pairs alone calls this ring clockwise.
    const ipts open = {{100, 0}, {110, 0}, {110, 10}, {100, 10}};
    const ipts t = ti(open);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_DOUBLE_EQ(total_area(t), 100);
}

TEST(PolygonTriangulation, CollinearAndDuplicatePointsAreCleanedBeforeTheRealCut)
{
    EXPECT_TRUE(tf({{0, 0}, {1, 1}, {2, 2}}).empty()) << "three collinear points";
    EXPECT_TRUE(ti({{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_TRUE(tf({{0, 0}, {0, 5}, {0, 9}}).empty()) << "vertical ones";
    EXPECT_TRUE(tf({}).empty());
    EXPECT_TRUE(ti({{1, 1}, {2, 2}}).empty());

    // Flags are set on the cleaned list before any point goes: (1, 0) and
    // (2, 0) both lie on the bottom edge; the repeated (3, 0) and the
    // closing point are dropped first.
    const TPrepPts prepared =
        TfPolyToTri::PreparePoints(rpts{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0.00000005}, {3, 3}, {0, 0}});
    ASSERT_EQ(prepared.size(), 5u);
    const bool flags[] = {false, true, true, false, false};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(prepared[i].collinear, flags[i]) << i;
    const TfTriList t = tf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0.00000005}, {3, 3}, {0, 0}});
    EXPECT_TRUE(same(t, {{3, 3}, {0, 0}, {3, 0}}));
}

TEST(PolygonTriangulation, ASelfCrossingRingEnds)
{
    // A bow tie, and a ring of random points crossing itself everywhere.
    const rpts bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    ti(to_int(bow));
    tf(bow);
    std::mt19937_64 g(99);
    std::uniform_int_distribution<int32_t> c(-1000, 1000);
    ipts tangle;
    for (int i = 0; i < 3000; ++i) tangle.push_back({c(g), c(g)});
    // Only the ears of simple rings are bound to the plain loop's; here
    // the loop must just end, with no more triangles than a ring can have.
    EXPECT_LE(ti(tangle).size(), 3 * (tangle.size() - 2));
    const TfTriList f = tf(to_real(tangle));
    EXPECT_LE(f.size(), 3 * (tangle.size() - 2));
}

TEST(PolygonTriangulation, TheBucketedEarTestGivesThePlainLoopsTriangles)
{
    // Degenerate rings: collinear runs, repeated points, spikes, a comb,
    // rings touching themselves, both orientations; and simple stars.
    std::vector<ipts> rings = {
        {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}},
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}},
        {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}},
        {{0, 0}, {4, 0}, {4, 8}, {3, 8}, {3, 1}, {2, 1}, {2, 8}, {1, 8}, {1, 1}, {0, 1}},
        {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}},
        {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}, {1, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {3, 3}},
        {{5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {6, 0}, {6, 6}, {3, 3}, {3, 3}, {0, 6}},
        {{-1000000000, -1000000000}, {1000000000, -1000000000}, {1000000000, 1000000000}, {0, 0}, {-1000000000, 1000000000}},
        star(500, 1, 500, 1000),
        star(2000, 2, 1900, 2000),
        star(1000, 3, 1, 3),  // rounded to a few pixels: many repeats and flat runs
        comb(300, 4),
        comb(1, 5),
        // Flat corners all along the bottom, between two bars of teeth.
        [] {
            ipts p = comb(40, 6);
            p.pop_back();
            for (int32_t x = 79; x > 0; --x) p.push_back({x, 0});
            p.push_back({0, 0});
            return p;
        }(),
    };
    const size_t count = rings.size();
    for (size_t i = 0; i < count; ++i) {
        ipts reversed = rings[i];
        std::reverse(reversed.begin(), reversed.end());
        rings.push_back(reversed);
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        EXPECT_EQ(ti(rings[i]), reference_integer(rings[i])) << "ring " << i;
        EXPECT_TRUE(same(tf(to_real(rings[i])), reference_real(to_real(rings[i])))) << "ring " << i;
    }
    // Simple rings are covered exactly.
    for (const ipts& s : {star(500, 1, 500, 1000), star(2000, 2, 1900, 2000), comb(300, 4)}) {
        EXPECT_DOUBLE_EQ(total_area(ti(s)), ring_area(s));
        EXPECT_NEAR(total_area(tf(to_real(s))), ring_area(s), 1e-9 * ring_area(s));
    }
}

TEST(PolygonTriangulation, TheRealCutSplitsAlongDiagonalsInTheRecursionsOrder)
{
    // The leftmost corner's triangle holds another vertex: the ring is
    // split along the diagonal, the part between first.
    const rpts notch = {{0, 5}, {10, 0}, {4, 5}, {10, 10}};
    const TfTriList t = tf(notch);
    EXPECT_TRUE(same(t, reference_real(notch)));
    EXPECT_DOUBLE_EQ(total_area(t), ring_area(notch));
    for (uint64_t seed = 10; seed < 20; ++seed) {
        const rpts s = to_real(star(300, seed, 100, 1000));
        EXPECT_TRUE(same(tf(s), reference_real(s))) << seed;
    }
}
