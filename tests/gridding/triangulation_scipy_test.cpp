// The network beside scipy.spatial.Delaunay (Qhull) on the same points,
// under Debian's own python3.
#include "gridding/triangulation.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// An absolute path bypasses PATH, so an interpreter of some other environment is not picked up.
// The availability probes and the checking scripts share this constant, which means a probe that
// passes vouches for the same python that does the work.
const char* const python = "/usr/bin/python3";

bool scipy_available()
{
    // waitForFinished gives false both when the process cannot start and when 60 seconds run out.
    // An exit code means something only after a normal exit, hence the check in between; a failed
    // import ends python with a nonzero code.
    QProcess process;
    process.start(python, {"-c", "import scipy.spatial"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

using triple = std::tuple<int32_t, int32_t, int32_t>;

// The triangles scipy finds for the points, as ascending positions.
std::set<triple> scipy_triangles(const std::vector<xyz_point>& points, const std::string& folder)
{
    // The name is joined without a separator, so folder has to end in one. Later cases overwrite
    // the same file.
    const std::string file = folder + "points.txt";
    {
        FILE* out = std::fopen(file.c_str(), "w");
        // Seventeen significant digits bring a double back unchanged, so both sides triangulate
        // identical coordinates. The line number is the point's position, and z is left out
        // because the network depends on x and y alone.
        for (const auto& p : points) std::fprintf(out, "%.17g %.17g\n", p.x, p.y);
        // Closing flushes the buffer, which must happen before python opens the file.
        std::fclose(out);
    }
    // Sorting the three indices makes a triangle independent of its winding and starting vertex.
    // One line per triangle is what the reading loop below expects.
    const char* script =
        "import sys, numpy\n"
        "from scipy.spatial import Delaunay\n"
        "points = numpy.loadtxt(sys.argv[1], ndmin=2)\n"
        "for t in Delaunay(points).simplices:\n"
        "    print(*sorted(int(v) for v in t))\n";
    QProcess process;
    process.start(python, {"-c", script, QString::fromStdString(file)});
    // The fatal ASSERT forms need a void function, so failures here are only recorded. A script
    // that prints nothing leaves the result empty, and the caller's ASSERT_FALSE stops the test
    // there.
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::istringstream lines(process.readAllStandardOutput().toStdString());
    // A set drops the order in which the triangles were listed, which differs between the two
    // programs.
    std::set<triple> result;
    int32_t a, b, c;
    while (lines >> a >> b >> c) result.insert({a, b, c});
    return result;
}

// The same seed gives the same points on each run with one standard library. Braced lists evaluate
// from left to right, so x, y and z take their draws in that order.
std::vector<xyz_point> layout(const std::string& kind, uint64_t seed, int n)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> spread(0.0, 1.0);
    std::vector<xyz_point> points;
    for (int k = 0; k < n; ++k) {
        if (kind == "uniform") {
            points.push_back({u(generator) * 1000, u(generator) * 1000, u(generator)});
        } else if (kind == "clusters") {
            // Points are dealt to five centres in turn: cluster 4 lies at (800, 90), cluster 3 at
            // (600, 0). The spread of 15 is small beside the gaps, which leaves long thin
            // triangles between clusters.
            const int cluster = k % 5;
            points.push_back({200.0 * cluster + 15 * spread(generator), 90.0 * (cluster % 3) + 15 * spread(generator),
                              u(generator)});
        } else if (kind == "long") {
            points.push_back({u(generator) * 1e5, u(generator) * 3, u(generator)});
        } else {  // map coordinates: large offsets, a small extent
            points.push_back({512000 + u(generator) * 2500, 6150000 + u(generator) * 1800, u(generator)});
        }
    }
    return points;
}

} // namespace

TEST(TriangulationScipy, SeededRandomPointsGiveScipysTriangleSet)
{
    if (!scipy_available()) GTEST_SKIP() << "python3 with scipy is not installed";
    const std::string folder = test_env::make_folder("triangulation_scipy");
    struct {
        const char* kind;
        uint64_t seed;
        int n;
    } cases[] = {{"uniform", 1, 3000}, {"uniform", 2, 10}, {"clusters", 3, 2000}, {"long", 4, 1500},
                 {"map", 5, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.n));
        // This copy stays as generated, because triangulate_points puts points in front of its
        // vector and changes z. Random points are in general position, so their Delaunay
        // triangulation is unique and the two sets can be compared directly.
        const std::vector<xyz_point> points = layout(c.kind, c.seed, c.n);
        const std::set<triple> theirs = scipy_triangles(points, folder);
        ASSERT_FALSE(theirs.empty());

        // The stream of triangulate_points, its vertices found back by
        // place: positions after the three super-triangle points.
        std::vector<xyz_point> work = points;
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(c.seed));
        // Looking up by exact doubles works because x and y pass through the triangulation
        // unchanged. A vertex that is no input point, such as a super-triangle corner, makes at()
        // throw. The points must be distinct, since a repeated place would keep only its last
        // position.
        std::map<std::pair<double, double>, int32_t> position;
        for (size_t i = 0; i < points.size(); ++i) position[{points[i].x, points[i].y}] = static_cast<int32_t>(i);
        std::set<triple> ours;
        // Record 0 is the placeholder, so triangles start at 1.
        for (size_t k = 1; k < stream.size(); ++k) {
            const int32_t a = position.at({stream[k].p1.x, stream[k].p1.y});
            const int32_t b = position.at({stream[k].p2.x, stream[k].p2.y});
            const int32_t t = position.at({stream[k].p3.x, stream[k].p3.y});
            EXPECT_TRUE(a < b && b < t) << "vertices not in ascending order";
            ours.insert({a, b, t});
        }
        // Equal sizes show that no triangle was streamed twice, which the set alone would hide.
        EXPECT_EQ(ours.size(), stream.size() - 1);
        EXPECT_EQ(ours, theirs);
    }
}

namespace {

// The fractions module belongs to python's standard library, so the exact test can run where scipy
// is absent.
bool python_available()
{
    QProcess process;
    process.start(python, {"-c", "import fractions"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Checks the triangles in exact rational arithmetic (python's fractions
// on the doubles as they are): no triangle is flat, no point lies strictly
// inside a triangle's circumcircle, and the areas add up to the hull's.
std::string exact_check(const std::vector<xyz_point>& points, const std::vector<index_triangle>& triangles,
                        const std::string& folder)
{
    const std::string file = folder + "network.txt";
    {
        FILE* out = std::fopen(file.c_str(), "w");
        // The count tells the script where the points end and the triangles begin.
        std::fprintf(out, "%zu\n", points.size());
        // Hexadecimal floats carry every bit, and float.fromhex followed by Fraction keeps them
        // without rounding.
        for (const auto& p : points) std::fprintf(out, "%a %a\n", p.x, p.y);
        for (const auto& t : triangles) std::fprintf(out, "%d %d %d\n", t.a, t.b, t.c);
        std::fclose(out);
    }
    // orient is twice the signed area: (0,0), (1,0), (0,1) gives 1. The sign of incircle holds
    // only for counter-clockwise corners, hence the swap of b and c. A triangle's own corners and
    // other points on its circle give 0 and are not counted. The shoelace sum of the hull is
    // doubled as well, so both areas compare without halving.
    const char* script =
        "import sys\n"
        "from fractions import Fraction as F\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "n = int(lines[0])\n"
        "P = [tuple(F(float.fromhex(v)) for v in lines[1 + i].split()) for i in range(n)]\n"
        "T = [tuple(int(v) for v in l.split()) for l in lines[1 + n:] if l.strip()]\n"
        "def orient(a, b, c):\n"
        "    return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0])\n"
        "def incircle(a, b, c, d):\n"
        "    m = [(p[0] - d[0], p[1] - d[1]) for p in (a, b, c)]\n"
        "    l = [x * x + y * y for x, y in m]\n"
        "    return (l[0] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]) + l[1] * (m[2][0] * m[0][1] - m[0][0] * m[2][1])\n"
        "            + l[2] * (m[0][0] * m[1][1] - m[1][0] * m[0][1]))\n"
        "flat = inside = 0\n"
        "area = F(0)\n"
        "for a, b, c in T:\n"
        "    o = orient(P[a], P[b], P[c])\n"
        "    if o == 0:\n"
        "        flat += 1\n"
        "        continue\n"
        "    if o < 0: b, c = c, b\n"
        "    area += abs(o)\n"
        "    inside += sum(1 for d in P if incircle(P[a], P[b], P[c], d) > 0)\n"
        "S = sorted(set(P))\n"
        "def chain(points):\n"
        "    h = []\n"
        "    for p in points:\n"
        "        while len(h) >= 2 and orient(h[-2], h[-1], p) <= 0: h.pop()\n"
        "        h.append(p)\n"
        "    return h[:-1]\n"
        "hull = chain(S) + chain(S[::-1])\n"
        "hull_area = abs(sum(hull[i][0] * hull[(i + 1) % len(hull)][1] - hull[(i + 1) % len(hull)][0] * hull[i][1]\n"
        "                    for i in range(len(hull))))\n"
        "print('flat', flat, 'inside', inside, 'area', 'equal' if area == hull_area else 'differs')\n";
    QProcess process;
    process.start(python, {"-c", script, QString::fromStdString(file)});
    EXPECT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // trimmed removes the newline of print, so the caller can compare the whole text.
    return process.readAllStandardOutput().trimmed().toStdString();
}

} // namespace

// Points a few units in the last place apart near the line through two
// far points, points on one circle and on a lattice: rounded tests would
// misjudge sides and circles here; the network is Delaunay in exact
// arithmetic and covers the hull once.
TEST(TriangulationExact, NearlyDegeneratePointsGiveAnExactDelaunayNetwork)
{
    if (!python_available()) GTEST_SKIP() << "python3 is not installed";
    const std::string folder = test_env::make_folder("triangulation_exact");
    // Doubles from 0.5 up to 1 are spaced 2^-53 apart, so the offsets of 5u and 3u below are exact
    // and the cluster spans only 40 by 24 such steps.
    const double u = std::ldexp(1.0, -53);
    std::vector<std::pair<std::string, std::vector<xyz_point>>> cases;
    {
        std::vector<xyz_point> p;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) p.push_back({0.5 + i * 5 * u, 0.5 + j * 3 * u, 0});
        p.push_back({12, 12, 0});
        p.push_back({24, 24, 0});
        p.push_back({24.00000000000001, 23.99999999999999, 0});
        p.push_back({17.300000000000001, 17.299999999999997, 0});
        cases.emplace_back("near a line", p);
    }
    {
        std::vector<xyz_point> p;
        for (int k = 0; k < 60; ++k) {
            // The step is a sixtieth of a full turn, so k = 60 would repeat the first point.
            // Rounding puts the points slightly off the true circle, and the script judges them
            // where they really lie.
            const double angle = k * 0.1047197551196598;
            p.push_back({1000 + 250 * std::cos(angle), 2000 + 250 * std::sin(angle), 0});
        }
        p.push_back({1000, 2000, 0});
        cases.emplace_back("on a circle", p);
    }
    {
        std::vector<xyz_point> p;
        // Rounding makes the steps uneven, but x depends on i alone and y on j alone. Each cell is
        // therefore an exact rectangle with its four corners on one circle.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) p.push_back({4.1e5 + i * 0.1, 6.3e6 + j * 0.1, 0});
        cases.emplace_back("lattice at map coordinates", p);
    }
    for (const auto& [name, points] : cases) {
        SCOPED_TRACE(name);
        const auto triangles = delaunay_triangles(points);
        EXPECT_FALSE(triangles.empty());
        EXPECT_EQ(exact_check(points, triangles, folder), "flat 0 inside 0 area equal");
    }
}
