// The grid base: the grid file reader (hand-worked header, node order,
// every way a file can be bad), node colours, colour-band triangles
// (areas checked by python against the exact strips), the triangle
// split, cell regions and the information lines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/support/test_env.h"
#include "viewer/scene/grid_file_reader.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"

namespace {

// A grid text file: header then values column after column.
std::string grid_text(double x0, double y0, int nx, int ny, double dx, double dy,
                      const std::function<double(int, int)>& value)
{
    std::ostringstream out;
    out.precision(17);
    out << x0 << "\n" << y0 << "\n" << nx << "\n" << ny << "\n" << dx << "\n" << dy << "\n";
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) out << value(i, j) << "\n";
    return out.str();
}

class GridBase : public ::testing::Test {
protected:
    void SetUp() override { folder = test_env::make_folder("grids"); }
    void TearDown() override
    {
        grid_hooks() = grid_services{};
        test_env::reset_services();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, text);
        return path;
    }
    // A grid of the kind loaded from a file of the given values.
    template <class T>
    std::unique_ptr<T> load(const std::string& text, int scheme = gcCold2Hot, int quality = cq16)
    {
        auto g = std::make_unique<T>(&node, "grid");
        g->DataFile = write("g" + std::to_string(++files) + ".grd", text);
        g->ColorScheme = scheme;
        g->Quality = quality;
        g->FillType = ftSolid;
        g->LoadData();
        return g;
    }
    std::string folder;
    scene_node node;
    int files = 0;
};

TEST_F(GridBase, ReaderFillsColumnsFromTheFirstRowUpwards)
{
    const auto r = parse_grid_text("0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n<FAULTS>\nx\n", "g.grd");
    ASSERT_FALSE(r.error) << r.error.text;
    EXPECT_EQ(r.value.nx, 2);
    EXPECT_EQ(r.value.ny, 1);
    EXPECT_EQ(r.value.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));

    auto g = load<T3DElevGrid>("0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
    ASSERT_TRUE(g->Loaded);
    EXPECT_EQ(g->XMax, 20);
    EXPECT_EQ(g->YMax, 5);
    const int order[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g->Nodes.at(order[k][0], order[k][1]).Value, k + 1);
    EXPECT_EQ(g->DataMin, 1);
    EXPECT_EQ(g->DataMax, 6);
    EXPECT_EQ(g->ColorMin, 1);   // no range in the scene: the data's
    EXPECT_EQ(g->ColorMax, 6);
}

TEST_F(GridBase, ReaderRefusesBadFilesNamingFileAndObject)
{
    struct row { const char* text; const char* reason; };
    const row rows[] = {
        {"0\n0\n2\n1\n10\n5\n1\n2\n3\n", "only 3 lines"},            // short
        {"0\n0\n1\n0\n1\n1\n1\nabc\n", "\"abc\" is not a valid"},    // bad number
        {"0\n0\n2000000000\n2000000000\n1\n1\n1\n", "2000000001 x 2000000001"},
        {"0\n0\n-1\n1\n1\n1\n1\n", "\"-1\" is not a valid node count"},
        {"0\n0\n1.5\n1\n1\n1\n1\n1\n1\n1\n", "\"1.5\" is not a valid node count"},
        {"0\n0\n", "Read beyond end of file"},
        {"", "Read beyond end of file"},
    };
    for (const row& r : rows) {
        message_scope messages;
        auto g = load<T3DFlatGrid>(r.text);
        EXPECT_FALSE(g->Loaded) << r.text;
        ASSERT_EQ(messages.messages.size(), 1u) << r.text;
        const std::string& m = messages.messages[0].second;
        EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
        EXPECT_NE(m.find(r.reason), std::string::npos) << m;
        EXPECT_NE(m.find(" - Unable to load grid " + g->DataFile + " in object grid"), std::string::npos) << m;
    }
    message_scope messages;
    auto g = std::make_unique<T3DFlatGrid>(&node, "grid");
    const auto missing = read_grid_file(folder + "/none.grd");
    EXPECT_EQ(missing.error.code, io_error_code::cannot_open);
    EXPECT_EQ(missing.error.text.rfind("I/O Error 2: Unable to open grid " + folder + "/none.grd - ", 0), 0u);
}

TEST_F(GridBase, AllNullGridLoadsAndShowsNothing)
{
    auto g = load<T3DElevGrid>(grid_text(0, 0, 2, 2, 1, 1, [](int, int) { return -1e27; }));
    ASSERT_TRUE(g->Loaded);
    EXPECT_EQ(g->DataMin, 1.7e308);
    EXPECT_EQ(g->DataMax, -1.7e308);
    g->BuildColorTable();
    EXPECT_FALSE(g->HasColorTable);
    g->ApplyColors();
    EXPECT_EQ(g->TriangleCount, 0);
    for (const TGridNode& n : g->Nodes.all()) EXPECT_EQ(n.NodeColor.alpha, 0);
}

TEST_F(GridBase, SceneColourRangeStaysUnlessEmpty)
{
    const std::string text = grid_text(0, 0, 1, 1, 1, 1, [](int i, int j) { return i + j; });
    auto g = std::make_unique<T3DFlatGrid>(&node, "grid");
    g->DataFile = write("r.grd", text);
    g->ColorMin = -10;
    g->ColorMax = 10;
    g->LoadData();
    EXPECT_EQ(g->ColorMin, -10);
    EXPECT_EQ(g->ColorRange, 20);
    g->ColorMin = g->ColorMax = 3;
    g->LoadData();
    EXPECT_EQ(g->ColorMin, 0);
    EXPECT_EQ(g->ColorMax, 2);
}

// Depths: the deepest value is the maximum and must take the last colour.
TEST_F(GridBase, AllNegativeGridColoursItsMaximum)
{
    auto g = load<T3DFlatGrid>(grid_text(0, 0, 1, 1, 1, 1, [](int i, int j) { return -100.0 - 10 * (i + 2 * j); }));
    g->BuildColorTable();
    g->ApplyColors();
    const TGridNode& top = g->Nodes.at(0, 0);   // -100, the maximum
    EXPECT_EQ(top.NodeColor.alpha, 1);
    EXPECT_EQ(gl_color_to_rgb(top.NodeColor), gl_color_to_rgb(g->ColorTable.GetInterval(16).Color));
}

TEST_F(GridBase, TransparencyAndFilterOnNodes)
{
    const std::string text = grid_text(0, 0, 2, 0, 1, 1, [](int i, int) { return i * 10.0; });
    // A ramp over 0 to 10: the node at 20 has no interval; at alpha 0.5 it
    // shows black, with a colour file it stays invisible.
    auto ramp = load<T3DElevGrid>(text);
    ramp->ColorMax = 10;
    ramp->BuildColorTable();
    ramp->Transparency = 0.5;
    ramp->ApplyColors();
    EXPECT_EQ(ramp->Nodes.at(2, 0).NodeColor.alpha, 0.5f);
    EXPECT_EQ(gl_color_to_rgb(ramp->Nodes.at(2, 0).NodeColor), 0);

    auto file = load<T3DElevGrid>(text, gcColorTable);
    file->ColorTableFile = write("c.tab", "0\t15\t255\n");
    file->BuildColorTable();
    file->Transparency = 0.5;
    file->ApplyColors();
    EXPECT_EQ(file->Nodes.at(1, 0).NodeColor.alpha, 0.5f);
    EXPECT_EQ(file->Nodes.at(2, 0).NodeColor.alpha, 0);

    file->Transparency = 1;
    file->FilterOn = true;
    file->FilterMin = 5;
    file->FilterMax = 15;
    file->ApplyColors();
    EXPECT_EQ(file->Nodes.at(0, 0).NodeColor.alpha, 0);
    EXPECT_EQ(file->Nodes.at(1, 0).NodeColor.alpha, 1);
    // The filter makes the grid see-through: drawn in the second pass.
    EXPECT_TRUE(file->SkipInPass(0));
    EXPECT_FALSE(file->SkipInPass(1));
}

TEST_F(GridBase, NudgeLiesJustPastTheBoundary)
{
    struct row { double boundary; float expected; };
    for (const row& r : {row{50, 50.000005f}, row{-50, -49.999995f}, row{0, 1e-7f}}) {
        EXPECT_FLOAT_EQ(nudge_past(r.boundary), r.expected) << r.boundary;
        EXPECT_GT(static_cast<double>(nudge_past(r.boundary)), r.boundary);
    }
    // A boundary that is no single: the nudge never rounds back onto it.
    for (double b : {0.1, 1.0 / 3, 16777217.0, 1e-30, -0.3})
        EXPECT_GT(static_cast<double>(nudge_past(b)), b) << b;
}

// The triangle 0, 50, 100 under 16 intervals over 0 to 100: every piece
// in one interval, every new vertex on the plane of the triangle, where
// the value crosses 6.25, 12.5, ...; together the whole triangle.
TEST_F(GridBase, SplitTriangleCutsAtEveryBoundary)
{
    T3DFlatGrid g(&node, "split");
    ASSERT_EQ(g.ColorTable.Generate(gcCold2Hot, cq16, 0, 100, {}), 17);
    g.SplitTriangle({0, 0, 0}, {1, 0, 50}, {0, 1, 100});
    ASSERT_GT(g.TriangleCount, 16);
    double area = 0;
    const auto plane = [](float x, float y) { return 50.0 * x + 100.0 * y; };
    for (int t = 0; t < g.TriangleCount; ++t) {
        const TGridTriangle& tri = g.Triangles[static_cast<size_t>(t)];
        ASSERT_GE(tri.index, 1);
        const double low = g.ColorTable.GetInterval(tri.index - 1).High;
        const double high = g.ColorTable.GetInterval(tri.index).High;
        for (const TGridVertex& v : tri.v) {
            EXPECT_NEAR(plane(v.x, v.y), v.value, 1e-3);
            EXPECT_GE(v.value, low - 1e-3);
            EXPECT_LE(v.value, high + 1e-3);
            // A new vertex lies on a boundary, a multiple of 6.25.
            if (v.value != 0 && v.value != 50 && v.value != 100) {
                EXPECT_NEAR(std::remainder(v.value, 6.25), 0, 1e-3) << v.value;
            }
        }
        const TGridVertex &a = tri.v[0], &b = tri.v[1], &c = tri.v[2];
        const double cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        // Facing up in the drawing's (x, elevation, y): clockwise in the
        // map's x-y plane, whose y is the drawing's third axis.
        EXPECT_LT(cross, 0);
        area += std::fabs(cross) / 2;
    }
    EXPECT_NEAR(area, 0.5, 1e-6);
}

// A colour file with a gap: the part in the gap is left out, the rest
// keeps its intervals, and the split ends.
TEST_F(GridBase, SplitLeavesGapsBetweenFileIntervalsOut)
{
    T3DFlatGrid g(&node, "gap");
    g.ColorTable.Clear();
    const std::string file = write("gap.tab", "0\t10\t255\n20\t30\t65280\n");
    ASSERT_EQ(g.ColorTable.LoadFromFile(file, gcColorTable).value, 2);
    g.SplitTriangle({0, 0, 12}, {1, 0, 25}, {0, 1, 5});
    double area[2] = {0, 0};
    for (int t = 0; t < g.TriangleCount; ++t) {
        const TGridTriangle& tri = g.Triangles[static_cast<size_t>(t)];
        ASSERT_GE(tri.index, 0);
        const TGridVertex &a = tri.v[0], &b = tri.v[1], &c = tri.v[2];
        area[tri.index] += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_GT(area[0], 0);
    EXPECT_GT(area[1], 0);
    EXPECT_LT(area[0] + area[1], 0.5 - 1e-3);
}

// z = x: each interval's band triangles add up to the interval's strip,
// summed by python's shoelace over the stored triangles.
TEST_F(GridBase, BandAreasAddUpToTheExactStrips)
{
    auto g = load<T3DFlatGrid>(grid_text(0, 0, 10, 4, 1, 1, [](int i, int) { return i * 1.0; }));
    g->ColorMin = 0;
    g->BuildColorTable();
    g->ApplyColors();
    ASSERT_GT(g->TriangleCount, 0);
    EXPECT_EQ(g->Triangles.size(), static_cast<size_t>(g->TriangleCount));
    std::ostringstream dump;
    dump.precision(9);
    for (const TGridTriangle& t : g->Triangles) {
        dump << t.index;
        for (const TGridVertex& v : t.v) dump << " " << v.x << " " << v.y;
        dump << "\n";
    }
    const std::string triangles = write("bands.txt", dump.str());
    test_env::write_file(folder + "/shoelace.py",
                         "import sys, collections\n"
                         "a = collections.defaultdict(float)\n"
                         "for line in open(sys.argv[1]):\n"
                         "    k, *p = line.split(); p = list(map(float, p))\n"
                         "    x, y = p[0::2], p[1::2]\n"
                         "    a[int(k)] += abs(sum(x[i]*y[(i+1)%3] - x[(i+1)%3]*y[i] for i in range(3))) / 2\n"
                         "for k in sorted(a): print(k, repr(a[k]))\n"
                         "print('total', repr(sum(a.values())))\n");
    const std::string out =
        test_env::command_output("/usr/bin/python3 '" + folder + "/shoelace.py' '" + triangles + "'");
    std::istringstream lines(out);
    std::string key;
    double value = 0;
    int intervals = 0;
    double total = -1;
    while (lines >> key >> value) {
        if (key == "total") {
            total = value;
            continue;
        }
        // Each interval 1 to 16 spans 10 / 16 in x over a height of 4.
        EXPECT_NEAR(value, 2.5, 2.5e-5) << "interval " << key;
        ++intervals;
    }
    EXPECT_EQ(intervals, 16);
    EXPECT_NEAR(total, 40, 40 * 1e-9);
}

TEST_F(GridBase, ThreeCornerCellFansFromTheMeanOfItsCorners)
{
    // Corner [1][1] missing: only the edges c1-c2 and c4-c1 give triangles.
    auto g = load<T3DElevGrid>(grid_text(0, 0, 1, 1, 2, 2, [](int i, int j) {
        return i == 1 && j == 1 ? -1e27 : 1.0 + i + 2 * j;
    }), gcSolid);
    g->SolidColor = {1, 0, 0, 1};
    g->BuildColorTable();
    g->ApplyColors();
    ASSERT_EQ(g->TriangleCount, 2);
    const float mean = (1.0f + 2.0f + 3.0f) / 3;
    for (const TGridTriangle& t : g->Triangles) {
        int centres = 0;
        for (const TGridVertex& v : t.v)
            if (v.x == 1 && v.y == 1) {
                EXPECT_FLOAT_EQ(v.value, mean);
                ++centres;
            }
        EXPECT_EQ(centres, 1);
    }
}

TEST_F(GridBase, CellRegionRules)
{
    struct row { int k[4]; int pieces[8]; int split; };
    const row rows[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {{1, 1, 1, 2}, {1, 1, 1, 2, 1, 1, 1, 1}, 0},   // three share
        {{1, 1, 2, 3}, {1, 1, 2, 3, 1, 1, 1, 1}, 0},   // one pair, two others
        {{1, 2, 3, 1}, {1, 2, 3, 1, 1, 1, 1, 1}, 0},
        {{1, 2, 1, 3}, {1, 2, 1, 3, 1, 1, 1, 1}, 0},   // diagonal pair, two others
        {{1, 1, 2, 2}, {1, 1, 2, 2, 1, 1, 2, 2}, 1},   // lower and upper pairs
        {{1, 2, 2, 1}, {1, 2, 2, 1, 1, 2, 2, 1}, 2},   // left and right pairs
        {{1, 2, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, 3},   // two diagonal pairs
        {{1, 2, 3, 4}, {1, 2, 3, 4, 1, 2, 3, 4}, 3},
        {{-1, 1, 1, 1}, {-1, 1, 1, 1, 1, 1, 1, 1}, 0}, // a null corner
    };
    for (const row& r : rows) {
        const cell_regions c = cell_region_indexes(r.k);
        for (int p = 0; p < 8; ++p) EXPECT_EQ(c.piece[p], r.pieces[p]) << r.k[0] << r.k[1] << r.k[2] << r.k[3] << " " << p;
        if (c.piece[4] != c.piece[5] || c.piece[5] != c.piece[6]) {
            EXPECT_EQ(c.diamond_split, r.split);
        }
    }
}

// A lithology cell with lower corners of one type and upper corners of
// another: two halves meeting halfway between the rows.
TEST_F(GridBase, LithologyCellSplitsHalfwayBetweenRows)
{
    TPatternList lith("Lithology");
    lith.AddPattern("Sand", 0x0000FF, true, 1);
    lith.AddPattern("Clay", 0x00FF00, true, 2);
    grid_hooks().pattern_table = [&](int type) { return type == 0 ? &lith : nullptr; };
    auto g = load<T3DFlatGrid>(grid_text(0, 0, 1, 1, 4, 2, [](int, int j) { return j == 0 ? 1.0 : 2.0; }),
                               gcLithology);
    g->BuildColorTable();
    ASSERT_TRUE(g->HasColorTable);
    g->ApplyColors();
    double area[2] = {0, 0};
    for (const TGridTriangle& t : g->Triangles) {
        ASSERT_GE(t.index, 0);
        for (const TGridVertex& v : t.v) {
            if (t.index == 0) {
                EXPECT_LE(v.y, 1.0f);
            } else {
                EXPECT_GE(v.y, 1.0f);
            }
            EXPECT_EQ(v.value, t.index + 1.0f);
        }
        const TGridVertex &a = t.v[0], &b = t.v[1], &c = t.v[2];
        area[t.index] += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_DOUBLE_EQ(area[0], 4);
    EXPECT_DOUBLE_EQ(area[1], 4);
}

TEST_F(GridBase, ElevationGridKeepsPiecesAboveTheRangeAndFlatGridDropsThem)
{
    const std::string text = grid_text(0, 0, 2, 1, 1, 1, [](int i, int) { return i * 10.0; });
    auto elev = load<T3DElevGrid>(text);
    auto flat = load<T3DFlatGrid>(text);
    for (T3DBaseGrid* g : {static_cast<T3DBaseGrid*>(elev.get()), static_cast<T3DBaseGrid*>(flat.get())}) {
        g->ColorMax = 10;
        g->BuildColorTable();
        g->ApplyColors();
    }
    const auto count_none = [](const T3DBaseGrid& g) {
        int n = 0;
        for (const TGridTriangle& t : g.Triangles) n += t.index < 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(count_none(*elev), 0);
    EXPECT_EQ(count_none(*flat), 0);
    EXPECT_EQ(elev->TriangleHeights.size(), elev->Triangles.size());
    EXPECT_EQ(gl_color_to_rgb(elev->TriangleColor(TGridTriangle{})), 0);
}

TEST_F(GridBase, InformationLines)
{
    auto g = load<T3DElevGrid>("100\n200\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
    std::vector<std::string> lines;
    g->AddInfoLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Minimum X = 100", "Maximum X = 120", "X Nodes = 3", "",
                                                "Minimum Y = 200", "Maximum Y = 205", "Y Nodes = 2", "",
                                                "Minimum Z = 1", "Maximum Z = 6"}));
    std::string shown;
    grid_hooks().show_statistics = [&](const std::string& name, const std::vector<std::string>& l) {
        shown = name + ":" + std::to_string(l.size());
    };
    g->ShowInfo();
    EXPECT_EQ(shown, "g1.grd:10");
}

} // namespace
