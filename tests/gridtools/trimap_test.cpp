// Triangle-network contouring (the triangle step, joining, densifying,
// smoothing, the lines in a plot, gdal_contour of the same network) and
// the EZMAP map.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <cstdio>
#include <random>

#include "core/globals.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridtools/trimap.h"
#include "plotfile/plot_services.h"
#include "tests/gridtools/contour_options.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

using map_layer_test::layer_fixture;
using map_layer_test::source_root;

triangle_record tri(xyz_point a, xyz_point b, xyz_point c) { return {a, b, c}; }

// ---- The triangle step ----

struct step_case {
    const char* what;
    double z1, z2, z3, level;
    // When this is false, the row's p and q stay at their defaults and are not compared.
    bool found;
    // The order matters: p must be the segment's start and q its end. At level 15 the V1-V3
    // crossing, 15/20 of the way at (0,75), comes before the V2-V3 one, 5/10 of the way at
    // (50,50).
    tin_point p, q;
};

TEST(TinTriangleStep, CrossingsOfOneTriangle)
{
    // V1 (0,0), V2 (100,0), V3 (0,100); crossings worked by hand.
    const step_case cases[] = {
        {"V1-V2 and V1-V3", 0, 10, 20, 5, true, {50, 0}, {0, 25}},
        {"V1-V3 and V2-V3", 0, 10, 20, 15, true, {0, 75}, {50, 50}},
        {"level at V2: V1-V2 end refused, V2-V3 end taken", 0, 10, 20, 10, true, {0, 50}, {100, 0}},
        {"level at V1: V2-V3 has no crossing", 0, 10, 20, 0, false, {}, {}},
        {"level at V3: both ends on V3", 0, 10, 20, 20, false, {}, {}},
        {"above every corner", 0, 10, 20, 25, false, {}, {}},
        {"below every corner", 0, 10, 20, -1, false, {}, {}},
        {"flat within 1e-6", 5, 5 + 4e-7, 5 + 8e-7, 5 + 4e-7, false, {}, {}},
        {"two equal corners: guarded division", 0, 0, 10, 5, true, {0, 50}, {50, 50}},
    };
    // The checks in the loop are EXPECTs, so a failing row does not hide the rows after it; the
    // trace names the row.
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        tin_segment s;
        const bool found = tin_triangle_segment(tri({0, 0, c.z1}, {100, 0, c.z2}, {0, 100, c.z3}), c.level, s);
        EXPECT_EQ(found, c.found);
        // A refused triangle promises nothing about s, so the ends are read only when both the
        // step and the table report a segment.
        if (found && c.found) {
            EXPECT_EQ(s.start, c.p);
            EXPECT_EQ(s.end, c.q);
            // A new segment starts out free; joining clears the flag once the segment is used.
            EXPECT_EQ(s.free, 1);
        }
    }
}

TEST(TinTriangleStep, EndsRoundToIntegers)
{
    tin_segment s;
    // t12 = 1/3 of 100 gives 33.33.. on V1-V2; t13 = 1/6 of 100 on V1-V3.
    ASSERT_TRUE(tin_triangle_segment(tri({0, 0, 0}, {100, 0, 3}, {0, 100, 6}), 1, s));
    EXPECT_EQ(s.start, (tin_point{33, 0}));
    // 16.67 becomes 17 while 33.33 above becomes 33, so the ends are rounded to the nearest
    // integer, not truncated.
    EXPECT_EQ(s.end, (tin_point{0, 17}));
}

// ---- Joining ----

tin_segment seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return tin_segment{{x1, y1}, {x2, y2}, 1, 0}; }

TEST(TinJoining, NeighboursCountSegmentsMeetingAtEitherEnd)
{
    // The third segment is stored backwards and meets the second end to end, so the count has to
    // compare both ends of one segment with both ends of the other.
    std::vector<tin_segment> s = {seg(0, 0, 10, 0), seg(10, 0, 20, 0), seg(30, 0, 20, 0), seg(10, 0, 10, 10),
                                  seg(50, 50, 60, 60), seg(0, 1, 10, 1)};
    count_segment_neighbours(s);
    EXPECT_EQ(s[0].neighbours, 2);  // s1 and s3 at (10,0)
    EXPECT_EQ(s[1].neighbours, 3);  // s0, s3 at (10,0); s2 at (20,0)
    // Its (20,0) end meets s1; nothing else reaches (30,0).
    EXPECT_EQ(s[2].neighbours, 1);
    EXPECT_EQ(s[3].neighbours, 2);
    EXPECT_EQ(s[4].neighbours, 0);
    EXPECT_EQ(s[5].neighbours, 0);  // one unit off: ends must be identical
}

TEST(TinJoining, IsolatedSegmentsFirstAndSecondPass)
{
    // A chain of three segments (the last one reversed) and a lone one.
    std::vector<tin_segment> s = {seg(0, 0, 10, 0), seg(10, 0, 20, 0), seg(30, 0, 20, 0), seg(100, 100, 110, 100)};
    // Joining works on s itself and uses up the free flags, which are checked at the end of the
    // test.
    const tin_level_lines out = join_tin_segments(s);
    // The lone segment shares no end with another and is handed back apart from the lines, with
    // its ends as stored.
    ASSERT_EQ(out.isolated.size(), 1u);
    EXPECT_EQ(out.isolated[0].first, (tin_point{100, 100}));
    // The first pass starts at the middle segment, whose first partner
    // (s0) touches its start: it is reversed and the line runs west.
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_FALSE(out.lines[0].second_pass);
    EXPECT_EQ(out.lines[0].vertices, (std::vector<tin_point>{{20, 0}, {10, 0}, {0, 0}}));
    // What is left is a line of the second pass.
    EXPECT_TRUE(out.lines[1].second_pass);
    // s1 was used up by the first pass, so s2 finds no partner and keeps its stored direction. The
    // point (20,0) therefore ends up in both lines, which keeps the drawn chain unbroken.
    EXPECT_EQ(out.lines[1].vertices, (std::vector<tin_point>{{30, 0}, {20, 0}}));
    // Isolated segments are marked used too, not just those that went into a line.
    for (const tin_segment& t : s) EXPECT_EQ(t.free, 0);
}

TEST(TinJoining, RingClosesOnItsStart)
{
    // The second segment is stored against the direction of the walk, so the walk has to leave it
    // by its start point. Four segments give five vertices, the last repeating the first.
    std::vector<tin_segment> s = {seg(0, 0, 10, 0), seg(10, 10, 10, 0), seg(10, 10, 0, 10), seg(0, 10, 0, 0)};
    const tin_level_lines out = join_tin_segments(s);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_TRUE(out.isolated.empty());
    // s0's first partner is s1, at its end: no reversal; the walk goes
    // on from (10,0) through s1, s2 and s3 back to (0,0).
    EXPECT_EQ(out.lines[0].vertices, (std::vector<tin_point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(TinJoining, LongChainKeepsEverySegmentOnce)
{
    // 2000 segments of a zigzag, shuffled by a seeded generator: every
    // segment is used exactly once and the lines' legs add up.
    std::vector<tin_segment> s;
    // Each segment ends exactly where the next begins: i = 0 gives (0,0) to (10,7) and i = 1 gives
    // (10,7) to (20,0). Joining needs such identical ends.
    for (int32_t i = 0; i < 2000; ++i) s.push_back(seg(i * 10, (i % 2) * 7, (i + 1) * 10, ((i + 1) % 2) * 7));
    std::mt19937 generator(7);
    std::shuffle(s.begin(), s.end(), generator);
    const tin_level_lines out = join_tin_segments(s);
    // An isolated segment counts as one leg, and a line of n vertices as n - 1. The sum does not
    // depend on where the shuffle makes the lines break.
    size_t legs = out.isolated.size();
    for (const auto& l : out.lines) legs += l.vertices.size() - 1;
    EXPECT_EQ(legs, 2000u);
}

// ---- Densifying and smoothing ----

TEST(TinLines, DensifyInsertsPointsEvery500Units)
{
    // The first leg of 1200 gets points at 500 and 1000 and keeps a short rest of 200. The second
    // leg, (300, 400), is exactly 500 long and gets no insert, so no point is doubled at its end.
    EXPECT_EQ(densify_tin_line({{0, 0}, {0, 1200}, {300, 1600}}),
              (std::vector<tin_point>{{0, 0}, {0, 500}, {0, 1000}, {0, 1200}, {300, 1600}}));
    // Eastward at 90 degrees: sin gives the x step.
    EXPECT_EQ(densify_tin_line({{0, 0}, {1100, 0}}), (std::vector<tin_point>{{0, 0}, {500, 0}, {1000, 0}, {1100, 0}}));
    // At 45 degrees the step is (354, 354); 707 units give one insert.
    EXPECT_EQ(densify_tin_line({{0, 0}, {500, 500}}), (std::vector<tin_point>{{0, 0}, {354, 354}, {500, 500}}));
    // A line without a leg comes back unchanged.
    EXPECT_EQ(densify_tin_line({{5, 5}}), (std::vector<tin_point>{{5, 5}}));
}

// One call of smooth_tin_line: the line, its mode, and what must come back.
struct smooth_case {
    const char* what;
    std::vector<tin_point> line;
    int32_t passes;
    bool second_pass;
    // The expected return value, which says whether the line is to be drawn. The result is
    // compared only when this is true.
    bool written;
    std::vector<tin_point> result;
};

// The second-pass mode differs from the first in two ways shown here: once smoothing is on, it
// drops a line of two points, and it averages a ring across its closing point instead of holding
// the ends still.
TEST(TinLines, SmoothingByMode)
{
    // In one pass each average uses the points as they were before the pass. The third point's y
    // is (30+0+30)/3 = 20; taking the already smoothed 10 for its neighbour would give 13.
    const std::vector<tin_point> open = {{0, 0}, {30, 30}, {60, 0}, {90, 30}};
    // A ring repeats its first point as its last. Averaged all round, both copies must get the
    // same new value, or the ring would open.
    const std::vector<tin_point> ring = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}};
    const smooth_case cases[] = {
        {"one point", {{1, 1}}, 0, false, false, {}},
        {"no passes: second-pass 2 points kept", {{0, 0}, {9, 9}}, 0, true, true, {{0, 0}, {9, 9}}},
        {"first pass, 2 points unchanged", {{0, 0}, {9, 9}}, 2, false, true, {{0, 0}, {9, 9}}},
        {"second pass, 2 points dropped", {{0, 0}, {9, 9}}, 1, true, false, {}},
        {"second pass, 3 points unchanged", {{0, 0}, {30, 30}, {60, 0}}, 3, true, true, {{0, 0}, {30, 30}, {60, 0}}},
        // (0+30+60)/3 = 30, (0+30+0)/3 = 10; (30+60+90)/3 = 60, (30+0+30)/3 = 20.
        {"open line, one pass", open, 1, false, true, {{0, 0}, {30, 10}, {60, 20}, {90, 30}}},
        {"open second-pass line smooths like the first", open, 1, true, true, {{0, 0}, {30, 10}, {60, 20}, {90, 30}}},
        // Ring: (0,30)+(0,0)+(30,0) -> (10,10); (0,0)+(30,0)+(30,30) -> (20,10); ...
        {"ring averaged all round", ring, 1, true, true, {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}},
        {"ring in first-pass mode keeps its ends", ring, 1, false, true, {{0, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 0}}},
    };
    for (const smooth_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Smoothing rewrites the line in place, so it works on a copy of the const table row.
        std::vector<tin_point> line = c.line;
        const bool written = smooth_tin_line(line, c.passes, c.second_pass);
        EXPECT_EQ(written, c.written);
        if (c.written) EXPECT_EQ(line, c.result);
    }
}

// ---- The lines in a plot ----

struct TinContours : layer_fixture {
    void SetUp() override
    {
        // The base fixture goes first, because the lines below write through the settings store.
        layer_fixture::SetUp();
        contour_test::write_contour_options(*settings_store, (source_root() / "System" / "color_names.tab").string(),
                                            "", 10, 20);
        // Set after the option block is written, so that this value is the one that holds.
        set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    }
    // The network of a lattice of points over [0, size] with z = f(x, y).
    static triangle_stream lattice_network(int n, double size, double (*f)(double, double))
    {
        // n must be at least 2, since the spacing divides by n - 1: 11 points over 100 stand 10
        // apart. The points go in column by column, with y running fastest.
        std::vector<xyz_point> points;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double x = size * i / (n - 1), y = size * j / (n - 1);
                points.push_back({x, y, f(x, y)});
            }
        triangle_stream stream;
        // The triangulation draws on random numbers to jitter the points; the fixed seed gives the
        // same network on each run.
        triangulate_points(points, stream, seeded_random(3));
        return stream;
    }
};

TEST_F(TinContours, PlaneGivesStraightLinesAtEachLevel)
{
    // z = x over 0..100 on an 11 x 11 lattice, levels every 25 from 0:
    // each level is a straight line at x = level.
    triangle_stream stream = lattice_network(11, 100, [](double x, double) { return x; });
    set_real("CONTOURS", "CONTOUR_INTERVAL", 25);
    set_bool("CONTOURS", "INCLUDE_LABELS", true);
    // The labelling interval equals the contour interval, so each level's polylines carry a
    // caption; the checks below need it to tell the levels apart.
    set_real("CONTOURS", "LABELING_INTERVAL", 25);
    // A percentage of the diagonal: 2.0 on a 100 by 100 extent gives 0.02 * 141.42 = 2.83 map
    // units, as checked below.
    set_real("CONTOURS", "FONT_SIZE", 2.0);
    ASSERT_TRUE(contour_triangle_network(stream, *plot).value);
    // The stream is left in integer units.
    EXPECT_EQ(stream[1].p1.x, std::nearbyint(stream[1].p1.x));
    const QJsonObject decoded = finish_and_decode();
    const auto polylines = records_of(decoded, "polyline");
    std::map<std::string, int> per_level;
    for (const QJsonObject& r : polylines) {
        // The caption is the only thing used here to tell a record's level, because the elevation
        // field stays 0.
        const std::string caption = r.value("fields").toObject().value("caption").toString().toStdString();
        ++per_level[caption];
        const double level = std::stod(caption);
        for (const QJsonValue& v : r.value("blob").toArray())
            EXPECT_NEAR(v.toArray()[0].toDouble(), level, 100.0 / 30000 + 1e-9) << caption;
        // Labels are sized on the diagonal of the data extent.
        EXPECT_NEAR(field(r, "caption_height"), 0.02 * std::sqrt(2.0) * 100, 1e-9);
        EXPECT_DOUBLE_EQ(field(r, "elevation"), 0);
    }
    // Level 100 is not asked for here: it lies at the lattice's last column, where the jitter
    // decides how the line falls into pieces.
    EXPECT_TRUE(per_level.count("25.0") && per_level.count("50.0") && per_level.count("75.0"));
    // The pieces of each level add up to the full height, 100, once: no
    // segment is lost or drawn twice.
    std::map<std::string, double> length;
    for (const QJsonObject& r : polylines) {
        const QJsonArray points = r.value("blob").toArray();
        // Starts at 1, since each step measures the leg back to the previous point.
        for (qsizetype k = 1; k < points.size(); ++k)
            length[r.value("fields").toObject().value("caption").toString().toStdString()] +=
                std::hypot(points[k].toArray()[0].toDouble() - points[k - 1].toArray()[0].toDouble(),
                           points[k].toArray()[1].toDouble() - points[k - 1].toArray()[1].toDouble());
    }
    // Segments that joined nothing are written as line records without a caption. Their length
    // cannot be credited to a level and goes only into the total.
    double lines_length = 0;
    for (const QJsonObject& r : records_of(decoded, "line"))
        lines_length += std::hypot(field(r, "x2") - field(r, "x1"), field(r, "y2") - field(r, "y1"));
    double total = lines_length;
    for (const auto& [caption, l] : length) total += l;
    // Levels 25, 50, 75 and 100 (the jitter lifts the lattice's z above
    // 0 and its last column above 100).
    EXPECT_NEAR(total, 400, 0.05);
    // A level drawn twice would pass 100 here, even if a gap in another level kept the total at
    // 400.
    for (const auto& [caption, l] : length) EXPECT_LE(l, 100 + 0.05) << caption;
}

TEST_F(TinContours, LoneSegmentIsALineRecordWithoutLabel)
{
    // One triangle: level 5 crosses it once; the segment has no neighbour.
    triangle_stream stream = {triangle_record{}, tri({0, 0, 0}, {100, 0, 10}, {0, 100, 20})};
    set_real("CONTOURS", "CONTOUR_INTERVAL", 100);
    // With regular intervals off, the levels come from the table written below, so the interval of
    // 100 plays no part.
    settings_store->write_bool("CONTOURS", "REGULAR_INTERVALS", false);
    const std::string table = folder + "levels.tab";
    FILE* f = std::fopen(table.c_str(), "w");
    // One tab-separated row: the level, its line style and its caption. The 3 in the style is the
    // width expected at the end of the test.
    std::fputs("5\tSOLID/3/Red\tfive\n", f);
    // The file has to be closed before contouring, or the row could still sit in the stdio buffer
    // when the table is read.
    std::fclose(f);
    set_string("TABLES", "CONTOUR_LINE_TABLE", table);
    ASSERT_TRUE(contour_triangle_network(stream, *plot).value);
    const QJsonObject decoded = finish_and_decode();
    EXPECT_TRUE(records_of(decoded, "polyline").empty());
    const auto lines = records_of(decoded, "line");
    ASSERT_EQ(lines.size(), 1u);
    // The network's range maps back: (50, 0) to (0, 25), width 3.
    const double a[4] = {field(lines[0], "x1"), field(lines[0], "y1"), field(lines[0], "x2"), field(lines[0], "y2")};
    // Level 5 lies halfway from 0 to 10 on the first edge and a quarter of the way from 0 to 20 on
    // the second.
    EXPECT_NEAR(a[0], 50, 1e-9);
    EXPECT_NEAR(a[1], 0, 1e-9);
    EXPECT_NEAR(a[2], 0, 1e-9);
    EXPECT_NEAR(a[3], 25, 1e-9);
    EXPECT_DOUBLE_EQ(field(lines[0], "line_type.width"), 3);
}

TEST_F(TinContours, OffOrZeroLevelSkipped)
{
    triangle_stream stream = lattice_network(5, 10, [](double x, double y) { return x - y; });
    // Contouring rewrites the stream in integer units, so a copy is needed to show that a run with
    // contours off leaves it alone.
    const triangle_stream before = stream;
    set_bool("CONTOURS", "INCLUDE_CONTOURS", false);
    ASSERT_TRUE(contour_triangle_network(stream, *plot).value);
    // Compared byte for byte. This also means the second run below still starts from map units.
    EXPECT_EQ(std::memcmp(before.data(), stream.data(), before.size() * sizeof(triangle_record)), 0);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    set_bool("CONTOURS", "SKIP_ZERO_LEVEL", true);
    set_real("CONTOURS", "CONTOUR_INTERVAL", 5);
    ASSERT_TRUE(contour_triangle_network(stream, *plot).value);
    const QJsonObject decoded = finish_and_decode();
    // Levels -5 and 5 only (x - y = 0 is skipped): no line runs along
    // the diagonal x = y.
    for (const QJsonObject& r : records_of(decoded, "polyline"))
        for (const QJsonValue& v : r.value("blob").toArray())
            EXPECT_GT(std::fabs(v.toArray()[0].toDouble() - v.toArray()[1].toDouble()), 4.9);
    // Without this the loop above would pass on a plot that holds no contours at all.
    EXPECT_FALSE(records_of(decoded, "polyline").empty());
}

TEST_F(TinContours, RefusedIntervalIsAnError)
{
    triangle_stream stream = lattice_network(3, 10, [](double x, double) { return x; });
    // No series of levels can be stepped through with an interval of 0. The refusal must come back
    // as an error in the result, not as a plot without contours.
    set_real("CONTOURS", "CONTOUR_INTERVAL", 0);
    const io_result<bool> r = contour_triangle_network(stream, *plot);
    EXPECT_FALSE(r.ok());
}

// ---- Against gdal_contour of gdal_grid's linear grid ----

TEST_F(TinContours, RandomPointsAgreeWithGdal)
{
    // Both tools come from GDAL; a machine without them skips the comparison instead of failing
    // it.
    if (QStandardPaths::findExecutable("gdal_grid").isEmpty() || QStandardPaths::findExecutable("gdal_contour").isEmpty())
        GTEST_SKIP() << "gdal_grid or gdal_contour is not installed";
    std::mt19937_64 generator(2006);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<xyz_point> points;
    const std::string csv = folder + "points.csv";
    FILE* f = std::fopen(csv.c_str(), "w");
    std::fputs("x,y,z\n", f);
    for (int i = 0; i < 300; ++i) {
        // x is drawn before y, as the declarators are evaluated in order, so the seed fixes the
        // points completely.
        const double x = 1000 * u(generator), y = 1000 * u(generator);
        const double z = 50 * std::sin(x / 170) + 30 * std::cos(y / 130) + 0.02 * x;
        points.push_back({x, y, z});
        // Seventeen significant digits carry a double through text unchanged, so GDAL grids the
        // same numbers that are triangulated here.
        std::fprintf(f, "%.17g,%.17g,%.17g\n", x, y, z);
    }
    std::fclose(f);
    triangle_stream stream;
    triangulate_points(points, stream, seeded_random(11));
    set_real("CONTOURS", "CONTOUR_INTERVAL", 10);
    set_bool("CONTOURS", "INCLUDE_LABELS", true);
    set_real("CONTOURS", "LABELING_INTERVAL", 10);
    set_int("CONTOURS", "LABEL_DECIMALS", 3);
    ASSERT_TRUE(contour_triangle_network(stream, *plot).value);
    // The plot has to be complete on disk before the other process opens it.
    plot->finish();
    QProcess process;
    process.start("/usr/bin/python3",
                  {QString::fromStdString((source_root() / "tests/gridtools/compare_gdal_tin_contours.py").string()),
                   QString::fromStdString(csv), QString::fromStdString(plot->file_name),
                   QString::fromStdString((source_root() / "tests/plotfile/decode_plot.py").string()), "10"});
    // Waits up to five minutes. It also returns false when the interpreter could not be started,
    // so the exit code is read only from a process that really ran.
    ASSERT_TRUE(process.waitForFinished(300000));
    const std::string report = process.readAllStandardOutput().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << report << process.readAllStandardError().toStdString();
    // Printed on success as well, so the measured agreement can be read from the log.
    std::printf("%s", report.c_str());
}

// ---- EZMAP ----

struct EzMap : TinContours {
    std::vector<std::vector<std::string>> rows;  // x, y, z text cells
    // Files handed to the plot window, in order. A run that fails is expected to add none.
    std::vector<std::string> shown;
    int point_layer_calls = 0;
    double point_diagonal = 0;

    void SetUp() override
    {
        // The contour fixture writes its options first; the settings below then add to them or
        // replace them.
        TinContours::SetUp();
        // program_folder is a global, so its old value is kept for TearDown; otherwise later tests
        // would run with the source tree's folder.
        saved_program_folder = program_folder;
        program_folder = source_root().string() + "/";  // the error table of the source tree
        set_string("TABLES", "PATTERN_TABLE", (source_root() / "System" / "ov_pat.pat").string());
        set_string("TABLES", "SYMBOL_TABLE", (source_root() / "System" / "ov_sym.sym").string());
        set_string("TABLES", "COLORFILL_TABLE", "colours.tab");
        // These column numbers match the one-based columns that the datasheet hook below answers
        // for.
        set_int("MAP", "X_COLUMN", 1);
        set_int("MAP", "Y_COLUMN", 2);
        set_int("MAP", "Z_COLUMN", 3);
        // With 2 the point layer gets the diagonal of the data's own extent. The shading test
        // switches to 3 and then gives the limits itself.
        set_int("BORDER", "DIMENSIONING", 2);
        set_bool("COLORFILL", "INCLUDE_COLORFILL", false);
        set_int("COLORFILL", "COLOR_SCHEME", 3);
        set_real("COLORFILL", "CONTOUR_INTERVAL", 10);
        set_int("COLORFILL", "TRUE_COLOR", 255);
        set_int("COLORFILL", "FALSE_COLOR", 0);
        set_bool("COLORFILL", "CONFIRM_INTERVAL", false);
        set_bool("CONTOURS", "CONFIRM", false);
        // The optional layers start switched off, so that a plot holds just what a test turns on
        // and the order of its records can be checked.
        set_bool("EZMAP", "INTERPOLATE_EDGE_POINTS", false);
        set_bool("EZMAP", "INCLUDE_NETWORK", false);
        set_string("EZMAP", "NETWORK_STYLE", "SOLID/1/Blue");
        set_bool("2D_COLOR_LEGEND", "ACTIVE", false);
        set_bool("DECLUSTER", "DECLUSTER", false);
        set_bool("BACKGROUND", "INCLUDE", false);
        set_bool("MAP_BORDER", "PLOT_BORDER", false);
        // Stands in for the datasheet. The hook holds the fixture and reads rows when it is
        // called, so a test can add its rows after SetUp.
        core_hooks().project_dimensions.datasheet = [this] {
            datasheet_cells c;
            // Row 0 and column 0 hold no data, so each count is one more than the rows and columns
            // of values.
            c.row_count = int(rows.size()) + 1;
            c.column_count = 4;
            c.cell = [this](int column, int row) -> std::string {
                // Rows and columns count from 1, hence the - 1 on both indexes; anything outside
                // the data reads as an empty cell.
                if (row < 1 || row > int(rows.size()) || column < 1 || column > 3) return "";
                return rows[size_t(row - 1)][size_t(column - 1)];
            };
            return c;
        };
        // Records the file instead of opening a window, which is how the tests learn where the
        // plot went.
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            shown.push_back(file);
        };
        // Draws nothing. It notes the call and the diagonal, and returns true so that the run
        // carries on.
        trimap_hooks().point_layer = [this](const datasheet_cells&, g_object&, int, int, double diagonal) {
            ++point_layer_calls;
            point_diagonal = diagonal;
            return true;
        };
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down.
        program_folder = saved_program_folder;
        TinContours::TearDown();
    }
    std::string saved_program_folder;
    void add_row(double x, double y, double z) { rows.push_back({std::to_string(x), std::to_string(y), std::to_string(z)}); }
    // The kinds of record in the order they were drawn, with neighbouring repeats folded into one:
    // color_fill, line, line, polyline gives color_fill, line, polyline. A kind that returns after
    // another one is listed again. Bookkeeping records are left out.
    std::vector<std::string> kinds(const std::string& file)
    {
        plot->file_name = file;
        std::vector<std::string> out;
        const QJsonObject decoded = decode_file(file);
        for (const QJsonValue& r : decoded.value("records").toArray()) {
            const std::string k = r.toObject().value("kind").toString().toStdString();
            if (k != "signature" && k != "extents" && k != "layer" && (out.empty() || out.back() != k)) out.push_back(k);
        }
        return out;
    }
    QJsonObject decode_file(const std::string& file)
    {
        QProcess python;
        python.start("/usr/bin/python3", {QString::fromStdString((source_root() / "tests/plotfile/decode_plot.py").string()),
                                          QString::fromStdString(file)});
        python.waitForFinished(60000);
        // Output that is not JSON, as from a failed script, gives an empty object. The tests then
        // fail on their record counts.
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
};

TEST_F(EzMap, TooFewPointsForContoursIsError1055)
{
    // Three points make one triangle, which is enough for colour fill but not for contours.
    add_row(0, 0, 1);
    add_row(10, 0, 2);
    add_row(0, 10, 3);
    trimap_object map;
    EXPECT_FALSE(map.run(nullptr));
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(message_texts().empty());
    EXPECT_NE(message_texts().back().find("Too Few Points For Contours"), std::string::npos) << message_texts().back();
}

TEST_F(EzMap, TooFewPointsForContoursIsToldThroughTheRunContext)
{
    add_row(0, 0, 1);
    add_row(10, 0, 2);
    add_row(0, 10, 3);
    // Declared before the map that reports to it, so it is destroyed after it.
    collecting_run_context context;
    trimap_object map(read_trimap_options(), context);
    // Counted just before the run, so that the check below concerns this run's messages alone.
    const std::size_t messages_before = message_texts().size();
    EXPECT_FALSE(map.run(nullptr));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(message_texts().size(), messages_before) << "nothing is shown past the context";
    const std::vector<std::string> errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Too Few Points For Contours"), std::string::npos) << errors[0];
}

TEST_F(EzMap, ColourFillAloneTakesThreePoints)
{
    add_row(0, 0, 1);
    add_row(10, 0, 2);
    add_row(0, 10, 3);
    // Contours are what ask for more than three points; with them off, the same three rows as in
    // the error test are accepted.
    set_bool("CONTOURS", "INCLUDE_CONTOURS", false);
    set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    trimap_object map;
    EXPECT_TRUE(map.run(nullptr));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(kinds(shown[0]), (std::vector<std::string>{"color_fill"}));
    const auto fill = records_of(decode_file(shown[0]), "color_fill");
    ASSERT_EQ(fill.size(), 1u);
    // The fill's range is that of the data's z values, 1 to 3.
    EXPECT_DOUBLE_EQ(field(fill[0], "z_min"), 1);
    EXPECT_DOUBLE_EQ(field(fill[0], "z_max"), 3);
    EXPECT_EQ(point_layer_calls, 1);
    // The data spans 10 by 10, so the diagonal is the root of 100 + 100.
    EXPECT_NEAR(point_diagonal, std::sqrt(200.0), 1e-9);
}

TEST_F(EzMap, ShadingThenNetworkThenContours)
{
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) add_row(i * 25, j * 25, i * 25 + 0.3 * j);
    set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    set_bool("EZMAP", "INCLUDE_NETWORK", true);
    set_real("CONTOURS", "CONTOUR_INTERVAL", 30);
    set_int("BORDER", "DIMENSIONING", 3);
    set_real("BORDER", "X_MIN", 0);
    set_real("BORDER", "Y_MIN", 0);
    set_real("BORDER", "X_MAX", 300);
    set_real("BORDER", "Y_MAX", 400);
    trimap_object map;
    // Has to be set before run, which triangulates with it.
    map.random = seeded_random(5);
    ASSERT_TRUE(map.run(nullptr));
    ASSERT_EQ(shown.size(), 1u);
    // The shading, the network's edges (lines), then the contours.
    const std::vector<std::string> k = kinds(shown[0]);
    // Must stop the test when it fails, since the next lines index the first three kinds.
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0], "color_fill");
    EXPECT_EQ(k[1], "line");
    EXPECT_EQ(k[2], "polyline");
    // The diagonal of the 300 by 400 border set above, not of the data, which spans only 100 by
    // 100.
    EXPECT_DOUBLE_EQ(point_diagonal, 500);
    // The network was drawn in map units, before the contouring rewrote it.
    for (const QJsonObject& r : records_of(decode_file(shown[0]), "line")) EXPECT_LE(field(r, "x2"), 100 + 1e-9);
}

TEST_F(EzMap, ContoursTakeTheIntervalTheConfirmationSettles)
{
    // Unconfirmed, the interval suggested for the data range replaces the
    // stored one: a run from a stored 30 draws the same contours as a run
    // from the suggestion itself.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) add_row(i * 25, j * 25, i * 25 + 0.3 * j);
    set_bool("CONTOURS", "INCLUDE_LABELS", false);
    std::vector<size_t> lines;
    for (double stored : {30.0, 0.0}) {
        // The 0 is a marker, not an interval: the second time round it is replaced by the interval
        // the first run left in the settings.
        if (stored == 0) stored = settings_store->read_float("CONTOURS", "CONTOUR_INTERVAL", 0);
        ASSERT_GT(stored, 0);
        set_real("CONTOURS", "CONTOUR_INTERVAL", stored);
        trimap_object map;
        // Both runs need the same seed; a different jitter could change how the contours break
        // into polylines.
        map.random = seeded_random(5);
        ASSERT_TRUE(map.run(nullptr));
        lines.push_back(records_of(decode_file(shown.back()), "polyline").size());
    }
    // Shows that the first run really replaced the 30. If it had stayed, both runs would have
    // started alike and equal counts would prove nothing.
    EXPECT_NE(settings_store->read_float("CONTOURS", "CONTOUR_INTERVAL", 0), 30);
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(EzMap, UnreadableSheetEndsWithTheReadersMessage)
{
    // No rows were added, so the datasheet reports a row count of 1 and has no values to offer.
    trimap_object map;
    EXPECT_FALSE(map.run(nullptr));
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(message_texts().empty());
    EXPECT_NE(message_texts().back().find("Not enough readable data"), std::string::npos);
}

} // namespace
