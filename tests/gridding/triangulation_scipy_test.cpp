// The network beside scipy.spatial.Delaunay (Qhull) on the same points,
// under Debian's own python3.
#include "gridding/triangulation.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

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

const char* const python = "/usr/bin/python3";

bool scipy_available()
{
    QProcess process;
    process.start(python, {"-c", "import scipy.spatial"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

using triple = std::tuple<int32_t, int32_t, int32_t>;

// The triangles scipy finds for the points, as ascending positions.
std::set<triple> scipy_triangles(const std::vector<xyz_point>& points, const std::string& folder)
{
    const std::string file = folder + "points.txt";
    {
        FILE* out = std::fopen(file.c_str(), "w");
        for (const auto& p : points) std::fprintf(out, "%.17g %.17g\n", p.x, p.y);
        std::fclose(out);
    }
    const char* script =
        "import sys, numpy\n"
        "from scipy.spatial import Delaunay\n"
        "points = numpy.loadtxt(sys.argv[1], ndmin=2)\n"
        "for t in Delaunay(points).simplices:\n"
        "    print(*sorted(int(v) for v in t))\n";
    QProcess process;
    process.start(python, {"-c", script, QString::fromStdString(file)});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::istringstream lines(process.readAllStandardOutput().toStdString());
    std::set<triple> result;
    int32_t a, b, c;
    while (lines >> a >> b >> c) result.insert({a, b, c});
    return result;
}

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
        const std::vector<xyz_point> points = layout(c.kind, c.seed, c.n);
        const std::set<triple> theirs = scipy_triangles(points, folder);
        ASSERT_FALSE(theirs.empty());

        // The stream of triangulate_points, its vertices found back by
        // place: positions after the three super-triangle points.
        std::vector<xyz_point> work = points;
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(c.seed));
        std::map<std::pair<double, double>, int32_t> position;
        for (size_t i = 0; i < points.size(); ++i) position[{points[i].x, points[i].y}] = static_cast<int32_t>(i);
        std::set<triple> ours;
        for (size_t k = 1; k < stream.size(); ++k) {
            const int32_t a = position.at({stream[k].p1.x, stream[k].p1.y});
            const int32_t b = position.at({stream[k].p2.x, stream[k].p2.y});
            const int32_t t = position.at({stream[k].p3.x, stream[k].p3.y});
            EXPECT_TRUE(a < b && b < t) << "vertices not in ascending order";
            ours.insert({a, b, t});
        }
        EXPECT_EQ(ours.size(), stream.size() - 1);
        EXPECT_EQ(ours, theirs);
    }
}
