// Polygon files cut into triangle files: the closing point, the
// orientation, straight-run vertices, and the triangles of squares, an L,
// a U and a crossing outline checked against their hand-worked areas and
// the shoelace formula, each triangle inside the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/status.h"
#include "striplogs/polygon_file_triangulation.h"
#include "tests/support/test_env.h"

namespace {

struct pt {
    double x, y;
};
using pts = std::vector<pt>;

void write_points(const std::string& file, const pts& points)
{
    std::string bytes;
    for (const pt& p : points) {
        char record[16];
        std::memcpy(record, &p.x, 8);
        std::memcpy(record + 8, &p.y, 8);
        bytes.append(record, 16);
    }
    test_env::write_file(file, bytes);
}

pts read_points(const std::string& file)
{
    const std::string bytes = test_env::read_file(file);
    EXPECT_EQ(bytes.size() % 16, 0u);
    pts points;
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        pt p;
        std::memcpy(&p.x, bytes.data() + at, 8);
        std::memcpy(&p.y, bytes.data() + at + 8, 8);
        points.push_back(p);
    }
    return points;
}

double signed_area(const pt& a, const pt& b, const pt& c)
{
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Plain crossing-number test, independent of the code under test.
bool inside(const pts& polygon, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if ((polygon[i].y > y) != (polygon[j].y > y) &&
            x < polygon[j].x + (y - polygon[j].y) * (polygon[i].x - polygon[j].x) / (polygon[i].y - polygon[j].y))
            in = !in;
    return in;
}

struct Triangulation : ::testing::Test {
    std::string folder, polygon, triangles;
    TStatusMonitor monitor;
    test_env::recording_panel panel;
    TStatusMonitor* previous = nullptr;

    void SetUp() override
    {
        folder = test_env::make_folder("Polygons");
        polygon = folder + "PolyPts.tmp";
        triangles = folder + "TriPts.tmp";
        monitor.SetPanel(&panel);
        previous = current_status_monitor;
        current_status_monitor = &monitor;
    }
    void TearDown() override { current_status_monitor = previous; }

    // The triangles of the outline, and its area.
    std::vector<std::array<pt, 3>> run(const pts& outline, double& area)
    {
        write_points(polygon, outline);
        area = -1;
        triangulate_polygon_file(polygon, triangles, area);
        const pts corners = read_points(triangles);
        EXPECT_EQ(corners.size() % 3, 0u);
        std::vector<std::array<pt, 3>> out;
        for (std::size_t i = 0; i + 2 < corners.size(); i += 3) out.push_back({corners[i], corners[i + 1], corners[i + 2]});
        // The working copy beside the polygon file never outlives the call.
        EXPECT_FALSE(std::filesystem::exists(polygon + ".tmp"));
        return out;
    }
};

pts reversed(pts p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

pts closed(pts p)
{
    p.push_back(p.front());
    return p;
}

TEST_F(Triangulation, TheUnitSquareInEitherTurnAndEitherEndingGivesTwoCoveringTrianglesAndOneFlat)
{
    const pts square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const struct {
        const char* what;
        pts outline;
    } cases[] = {
        {"open, counter-clockwise", square},
        {"closed, counter-clockwise", closed(square)},
        {"open, clockwise", reversed(square)},
        {"closed, clockwise", closed(reversed(square))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double area = 0;
        const auto tris = run(c.outline, area);
        EXPECT_DOUBLE_EQ(area, 1.0);
        ASSERT_EQ(tris.size(), 3u);
        int flat = 0;
        double covered = 0;
        for (const auto& t : tris) {
            const double a = signed_area(t[0], t[1], t[2]);
            // Every triangle turns counter-clockwise, whatever the outline.
            EXPECT_GE(a, 0);
            if (a == 0) ++flat;
            covered += a;
        }
        EXPECT_EQ(flat, 1);
        EXPECT_NEAR(covered, 1.0, 1e-12);
    }
}

TEST_F(Triangulation, ALastPointNearTheFirstClosesTheOutlineAndAFarOneIsJoinedBack)
{
    // The 10 x 10 square's diagonal of about 14.14 gives a resolution of
    // about 0.0141: a last point 0.0005 from the first closes the ring as
    // it is, one 0.1 away gets the first point appended, and so does the
    // open outline.
    const struct {
        const char* what;
        pts outline;
        const char* count;
    } cases[] = {
        {"near", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.0005, 0}}, "Final Vertex Count = 5"},
        {"far", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.1}}, "Final Vertex Count = 6"},
        {"open", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "Final Vertex Count = 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel.lines.clear();
        double area = 0;
        const auto tris = run(c.outline, area);
        EXPECT_NEAR(area, 100.0, 0.01);
        EXPECT_NE(std::find(panel.lines.begin(), panel.lines.end(), c.count), panel.lines.end());
        double covered = 0;
        for (const auto& t : tris) covered += signed_area(t[0], t[1], t[2]);
        EXPECT_NEAR(covered, area, 1e-9);
    }
}

TEST_F(Triangulation, APointOnAStraightSideIsDroppedAndSaidSo)
{
    double area = 0;
    const auto tris = run({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, area);
    EXPECT_DOUBLE_EQ(area, 4.0);
    EXPECT_NE(std::find(panel.lines.begin(), panel.lines.end(), "1 redundant points removed."), panel.lines.end());
    EXPECT_NE(std::find(panel.lines.begin(), panel.lines.end(), "Final Vertex Count = 5"), panel.lines.end());
    double covered = 0;
    for (const auto& t : tris) {
        covered += signed_area(t[0], t[1], t[2]);
        for (const pt& p : t) EXPECT_FALSE(p.x == 1 && p.y == 0) << "the mid-side point stays out";
    }
    EXPECT_NEAR(covered, 4.0, 1e-12);
}

TEST_F(Triangulation, ConcaveOutlinesAreCoveredWithoutTheirNotches)
{
    const struct {
        const char* what;
        pts outline;
        double area;
        std::size_t positive;
    } cases[] = {
        // 3 x 3 less the 2 x 2 upper right.
        {"L of six corners", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5.0, 4},
        // 3 wide, 3 high, with a 1 x 2 notch from the top.
        {"U of eight corners", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 7.0, 0},
        {"U clockwise", reversed({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}), 7.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double area = 0;
        const auto tris = run(c.outline, area);
        EXPECT_DOUBLE_EQ(area, c.area);
        double covered = 0;
        std::size_t positive = 0;
        for (const auto& t : tris) {
            const double a = signed_area(t[0], t[1], t[2]);
            EXPECT_GE(a, 0);
            if (a > 0) {
                ++positive;
                const double gx = (t[0].x + t[1].x + t[2].x) / 3, gy = (t[0].y + t[1].y + t[2].y) / 3;
                EXPECT_TRUE(inside(c.outline, gx, gy)) << "triangle centred at " << gx << ", " << gy;
            }
            covered += a;
        }
        // Triangles inside the outline that add up to its area cover it once.
        EXPECT_NEAR(covered, c.area, 1e-9);
        if (c.positive) EXPECT_EQ(positive, c.positive);
    }
}

// A ring of n points about the origin at radii given by radius(i).
template <class Radius>
pts ring_of(int n, Radius radius)
{
    pts out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = radius(i);
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

double shoelace(const pts& p)
{
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const pt& a = p[i];
        const pt& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return 0.5 * s;
}

TEST_F(Triangulation, SpikyAndJaggedOutlinesAreCoveredCompletelyByCounterClockwiseTriangles)
{
    // The closing copy of the first point does not block the ears at that
    // point, and no clockwise triangle (outside the outline) is taken
    // however the corner points fall among dense spikes.
    uint32_t seed = 12345;
    // Spikes of random depth: every vertex turns, so none is dropped as
    // lying on a straight run.
    auto jitter = [&seed](int i) {
        seed = seed * 1664525u + 1013904223u;
        return (i % 2 ? 50.0 : 65.0) + 10.0 * double(seed >> 8) / double(1u << 24);
    };
    const struct {
        const char* what;
        pts outline;
    } cases[] = {
        {"star of six spikes", ring_of(12, [](int i) { return i % 2 ? 3.0 : 10.0; })},
        {"fine star", ring_of(200, [](int i) { return i % 2 ? 2.0 : 10.0; })},
        {"jagged ring of 600 points", ring_of(600, jitter)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double area = 0;
        const auto tris = run(c.outline, area);
        EXPECT_NEAR(area, shoelace(c.outline), 1e-9 * area);
        double covered = 0;
        for (const auto& t : tris) {
            const double a = signed_area(t[0], t[1], t[2]);
            EXPECT_GE(a, -1e-9);
            covered += a;
        }
        EXPECT_NEAR(covered, area, 1e-9 * area);
        // A full cover of a ring of n vertices and its closing copy.
        EXPECT_EQ(tris.size(), c.outline.size() - 1);
    }
}

TEST_F(Triangulation, ACrossingOutlineKeepsWhatWasFoundAndTinyOnesGiveNothing)
{
    double area = 0;
    // A bow tie: its two lobes cancel in the signed area.
    const auto bow = run({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, area);
    EXPECT_NEAR(area, 0.0, 1e-12);
    for (const auto& t : bow) EXPECT_GE(signed_area(t[0], t[1], t[2]), 0);

    for (const pts& few : {pts{}, pts{{5, 5}}}) {
        const auto none = run(few, area);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(area, 0.0);
        EXPECT_TRUE(std::filesystem::exists(triangles));
    }
}

TEST_F(Triangulation, AMissingPolygonFileOrAnUnwritableTriangleFileThrowsNamingIt)
{
    double area = 0;
    try {
        triangulate_polygon_file(folder + "none.tmp", triangles, area);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("none.tmp"), std::string::npos) << e.what();
    }
    write_points(polygon, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_THROW(triangulate_polygon_file(polygon, folder + "no/such/folder/TriPts.tmp", area), std::system_error);
}

} // namespace
