/*
 * Checks typed record lists that keep their records as packed bytes in a stream with one current
 * position. Adding writes at that position and reading moves it, so the outcome of an Add depends
 * on the call before it. The lists of numbers, points and triangles also keep running minimum and
 * maximum values, which adding widens and which clearing, replacing or recomputing sets anew. On
 * top of the points stand polygon area, containment, first crossing and segment clipping, tested
 * on small shapes whose answers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "plotfile/stream_lists.h"

namespace {

// Adds the points in order and leaves the position at the end, so a following Add appends. The
// last point need not repeat the first: the closing side is implied.
TxyList polygon(std::initializer_list<xy_point> points)
{
    TxyList list;
    for (const xy_point& p : points) list.Add(p);
    return list;
}

// The square 0..4 by 0..4, counter-clockwise.
TxyList four_square()
{
    return polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
}

// A U open at the top: the notch 2..4 by 2..6 lies outside.
TxyList u_shape()
{
    return polygon({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}});
}

// A square standing on a corner: its corners lie on the levels of
// rays through the centre.
TxyList diamond()
{
    return polygon({{2, 0}, {4, 2}, {2, 4}, {0, 2}});
}

std::vector<uint8_t> stream_bytes(const list_stream& list)
{
    return std::vector<uint8_t>(list.data(), list.data() + list.size());
}

// Reads a value from a byte offset by copying, which needs no alignment. Nothing is checked, so
// offset plus the size of T must stay within the list.
template <typename T>
T at(const list_stream& list, int64_t offset)
{
    T value;
    std::memcpy(&value, list.data() + offset, sizeof value);
    return value;
}

// Allows a few units in the last place, since crossings and clipped ends are computed rather than
// copied.
void expect_list_point(const xy_point& actual, double x, double y)
{
    EXPECT_DOUBLE_EQ(actual.x, x);
    EXPECT_DOUBLE_EQ(actual.y, y);
}

// A square with a V cut down from its top to the inner corner (2, 2).
TxyList v_notch()
{
    return polygon({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}});
}

} // namespace

// Records and their bytes

TEST(StreamListRecords, EveryListGrowsByItsRecordSize)
{
    TRealList reals;
    reals.Add(1);
    reals.Add(2);
    TxyList points;
    points.Add({1, 2});
    points.Add({3, 4});
    TLine3dList lines;
    lines.Add({1, 2, 3}, {4, 5, 6});
    lines.Add({1, 2, 3}, {4, 5, 6});
    TPatLegendList legend;
    legend.AddEntry(1, 2, 3, 4, 5, "a");
    legend.AddEntry(1, 2, 3, 4, 5, "b");
    TTextList texts;
    texts.Add("a");
    texts.Add("b");
    TTextTableList rows;
    rows.AddRow("a", "b");
    rows.AddRow("c", "d");
    TTriangleList triangles;
    triangles.AddTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    triangles.AddTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});

    // The record sizes follow from the fields: 8 bytes a double, so 16 for a point, 48 for two 3D
    // points and 72 for three. A text takes 256, a length byte and 255 characters, and a table row
    // two of those. Two records were added to each list, hence the factor of 2 below.
    struct row {
        const char* list;
        int64_t size, count, expected_record;
    } rows_of[] = {
        {"TRealList", reals.size(), reals.Count(), 8},
        {"TxyList", points.size(), points.Count(), 16},
        {"TLine3dList", lines.size(), lines.Count(), 48},
        {"TPatLegendList", legend.size(), legend.Count(), 296},
        {"TTextList", texts.size(), texts.Count(), 256},
        {"TTextTableList", rows.size(), rows.Count(), 512},
        {"TTriangleList", triangles.size(), triangles.Count(), 72},
    };
    for (const row& r : rows_of) {
        SCOPED_TRACE(r.list);
        EXPECT_EQ(r.size, 2 * r.expected_record);
        EXPECT_EQ(r.count, 2);
    }
    EXPECT_EQ(points.record_size(), 16);
    EXPECT_EQ(triangles.record_size(), 72);
}

TEST(StreamListRecords, CountIgnoresATrailingPartRecord)
{
    TxyList points;
    // Forty bytes are two points of 16 and half of a third, which must not be counted.
    const uint8_t bytes[40] = {};
    points.assign(bytes, sizeof bytes);
    EXPECT_EQ(points.Count(), 2);
    TTextList texts;
    // The same 40 bytes are less than one text record of 256, so the list counts as empty and
    // reading gives an empty text.
    texts.assign(bytes, 40);
    EXPECT_EQ(texts.Count(), 0);
    EXPECT_EQ(texts.Get(0), "");
}

TEST(StreamListRecords, PointAndTriangleBytesAreLittleEndianDoublesInOrder)
{
    TxyList points;
    points.Add({1.5, -2});
    // 1.5 = 0x3FF8000000000000, -2 = 0xC000000000000000
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};
    EXPECT_EQ(stream_bytes(points), expected);

    TTriangleList triangles;
    triangles.AddTriangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    // The corners lie one after another, each as x, y, z, so double i holds i + 1.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(at<double>(triangles, 8 * i), i + 1.0) << "double " << i;

    TLine3dList lines;
    lines.Add({1, 2, 3}, {4, 5, 6});
    for (int i = 0; i < 6; ++i) EXPECT_EQ(at<double>(lines, 8 * i), i + 1.0) << "double " << i;
}

TEST(StreamListRecords, PatternLegendEntryLayout)
{
    TPatLegendList legend;
    legend.AddEntry(0x00FF0000, 0x000000FF, 17, 2.5, 3, "Sand");
    ASSERT_EQ(legend.size(), 296);
    const uint8_t* b = legend.data();
    // Colours as Windows values: blue 0x00FF0000 is the bytes 00 00 FF 00.
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b + 4, b + 8), (std::vector<uint8_t>{0xFF, 0, 0, 0}));
    EXPECT_EQ(at<int32_t>(legend, 8), 17);
    // These 12 bytes lie between the pattern and the density, which starts at 24. They must be
    // written as zeros, not as whatever memory held.
    for (int i = 12; i < 24; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(at<double>(legend, 24), 2.5);
    EXPECT_EQ(at<int32_t>(legend, 32), 3);
    // The name begins here with its length byte; its characters start at 37.
    EXPECT_EQ(b[36], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 37), 4), "Sand");
    // Covers the 251 unused characters of the name, up to byte 291, and the four bytes that fill
    // the record to 296.
    for (int i = 41; i < 296; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;

    const TPatLegendRec entry = legend.Get(0);
    EXPECT_EQ(entry.background, 0x00FF0000);
    EXPECT_EQ(entry.foreground, 0x000000FF);
    EXPECT_EQ(entry.pattern, 17);
    EXPECT_EQ(entry.density, 2.5);
    EXPECT_EQ(entry.line_width, 3);
    EXPECT_EQ(entry.name.str(), "Sand");
}

TEST(StreamListRecords, TextAndTableRowLayout)
{
    TTextList texts;
    texts.Add("abc");
    texts.Add("de");
    EXPECT_EQ(texts.data()[0], 3);
    // The second record starts at 256 with its own length byte, whatever the length of the first
    // text.
    EXPECT_EQ(texts.data()[256], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(texts.data() + 257), 2), "de");
    EXPECT_EQ(texts.Get(0), "abc");
    EXPECT_EQ(texts.Get(1), "de");

    TTextTableList rows;
    rows.AddRow("Depth", "12.5 m");
    EXPECT_EQ(rows.data()[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows.data() + 1), 5), "Depth");
    // The right-hand text always starts at 256, half way through the 512-byte row.
    EXPECT_EQ(rows.data()[256], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows.data() + 257), 6), "12.5 m");
    const TTextTableRec row = rows.Get(0);
    EXPECT_EQ(row.left.str(), "Depth");
    EXPECT_EQ(row.right.str(), "12.5 m");
}

// The length is one byte, so 255 is the most it can hold. A text too long is cut there, or earlier
// if the cut would split a UTF-8 character: 254 + 2 bytes keeps 254, while 253 + 2 fits exactly.
TEST(StreamListRecords, ShortStringsKeep255BytesAndWholeCharacters)
{
    struct row {
        const char* name;
        std::string text, stored;
    } cases[] = {
        {"short", "Clay", "Clay"},
        {"exactly 255", std::string(255, 'a'), std::string(255, 'a')},
        {"cut at 255", std::string(300, 'b'), std::string(255, 'b')},
        // 254 ASCII bytes and a 2-byte character would need 256 bytes.
        {"not inside a character", std::string(254, 'c') + "\xC3\xA9", std::string(254, 'c')},
        {"character that fits", std::string(253, 'd') + "\xC3\xA9", std::string(253, 'd') + "\xC3\xA9"},
        {"empty", "", ""},
    };
    for (const row& r : cases) {
        SCOPED_TRACE(r.name);
        TTextList texts;
        texts.Add(r.text);
        EXPECT_EQ(texts.Get(0), r.stored);
        EXPECT_EQ(texts.data()[0], r.stored.size());
    }
}

TEST(StreamListRecords, TextFromAnotherCodePageIsReadAsWindows1252)
{
    // "Caf\xE9" is "Café" in Windows-1252 and not valid UTF-8.
    short_string255 s;
    // Filled by hand and assigned as raw bytes, so the text does not pass through Add. Only the
    // first four characters are set; the length keeps the rest from being read.
    s.length = 4;
    std::memcpy(s.chars, "Caf\xE9", 4);
    TTextList texts;
    texts.assign(&s, sizeof s);
    // The single byte E9 comes back as the two UTF-8 bytes C3 A9, so the text given is one byte
    // longer than the text stored.
    EXPECT_EQ(texts.Get(0), "Caf\xC3\xA9");
}

// Positions

TEST(StreamListPosition, ReadingAPointThenAddingOverwritesTheNext)
{
    TxyList points = polygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    // Get(3) reads bytes 48 to 63 and leaves the position at 64, the start of record 4. The Add
    // that follows therefore overwrites (4, 4), and the count stays 6.
    expect_list_point(points.Get(3), 3, 3);
    points.Add({9, 9});
    EXPECT_EQ(points.Count(), 6);
    expect_list_point(points.Get(4), 9, 9);
    expect_list_point(points.Get(5), 5, 5);

    // To append after a read, the position must first be moved back to the end.
    points.seek(points.size());
    points.Add({7, 7});
    EXPECT_EQ(points.Count(), 7);
    expect_list_point(points.Get(6), 7, 7);
}

TEST(StreamListPosition, ReadNextWalksTheRecords)
{
    TxyList points = polygon({{1, 2}, {3, 4}});
    points.seek(0);
    expect_list_point(points.ReadNext(), 1, 2);
    expect_list_point(points.ReadNext(), 3, 4);
    expect_list_point(points.ReadNext(), 0, 0);  // past the end
    // The failed third read did not move the position: it stays at 2 x 16.
    EXPECT_EQ(points.position(), 32);

    TTextTableList rows;
    rows.AddRow("a", "b");
    rows.AddRow("c", "d");
    // Reading row 0 leaves the position at 512, so the next read gives row 1.
    rows.Get(0);
    EXPECT_EQ(rows.ReadNext().left.str(), "c");
}

TEST(StreamListPosition, RecordsOutsideTheListReadAsZero)
{
    TxyList points = polygon({{1, 2}});
    // An index below zero or past the end gives a record of zeros rather than an error, so a
    // caller cannot tell it from a real point at (0, 0).
    expect_list_point(points.Get(-1), 0, 0);
    expect_list_point(points.Get(5), 0, 0);
    TTriangleList triangles;
    const TTriangleRec t = triangles.GetTriangle(0);
    EXPECT_EQ(t.p3.z, 0);
}

TEST(StreamListPosition, AddingPastTheEndFillsTheGapWithZeros)
{
    TRealList values;
    values.Add(1);
    // The list holds 8 bytes, and 24 is the start of record 3. The Add writes bytes 24 to 31, and
    // bytes 8 to 23 become two zero values, which makes the count 4.
    values.seek(24);
    values.Add(4);
    EXPECT_EQ(values.Count(), 4);
    EXPECT_EQ(values.Get(1), 0);
    EXPECT_EQ(values.Get(2), 0);
    EXPECT_EQ(values.Get(3), 4);
}

TEST(StreamListPosition, CopyFromReplacesAllBytes)
{
    TTextTableList source;
    source.AddRow("a", "b");
    source.AddRow("c", "d");
    // The copy must take all of the source although its position is at the start.
    source.seek(0);
    TTextTableList target;
    target.AddRow("old", "old");
    target.AddRow("old", "old");
    target.AddRow("old", "old");
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(stream_bytes(target), stream_bytes(source));
    EXPECT_EQ(target.Count(), 2);
    // With the position at the end, an Add straight after the copy appends.
    EXPECT_EQ(target.position(), target.size());
    EXPECT_EQ(target.Get(1).right.str(), "d");

    TTextTableList empty;
    // Copying from an empty list is a success, not a failure, and empties the target.
    ASSERT_TRUE(target.CopyFrom(empty));
    EXPECT_EQ(target.Count(), 0);
    // Copying a list onto itself must not clear it before its bytes are read.
    ASSERT_TRUE(source.CopyFrom(source));
    EXPECT_EQ(source.Count(), 2);
}

TEST(StreamListPosition, ClearEmptiesTheItemLists)
{
    TLine3dList lines;
    lines.Add({1, 2, 3}, {4, 5, 6});
    // Clear is called through the base class, and must have its full effect there too.
    TItemList& as_item_list = lines;
    as_item_list.Clear();
    EXPECT_EQ(lines.Count(), 0);
    // Had the position stayed at 48, the next Add would have put zeros in front of its record, and
    // record 0 would read as 0 instead of 7.
    EXPECT_EQ(lines.position(), 0);
    lines.Add({7, 8, 9}, {1, 1, 1});
    EXPECT_EQ(lines.Get(0).p1.x, 7);
}

// Running ranges

TEST(StreamListRanges, RealListRange)
{
    TRealList values;
    // An empty list has its range turned inside out, minimum above maximum. The first value then
    // replaces both: 3 is below 1e27 and above -1e27. Code that uses a range must allow for the
    // list being empty.
    EXPECT_EQ(values.minimum(), 1e27);
    EXPECT_EQ(values.maximum(), -1e27);
    values.Add(3);
    EXPECT_EQ(values.minimum(), 3);
    EXPECT_EQ(values.maximum(), 3);
    values.Add(-2);
    values.Add(7.5);
    EXPECT_EQ(values.minimum(), -2);
    EXPECT_EQ(values.maximum(), 7.5);
    EXPECT_EQ(values.Get(1), -2);
    values.Clear();
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.minimum(), 1e27);
    EXPECT_EQ(values.maximum(), -1e27);
}

TEST(StreamListRanges, PointListRanges)
{
    TxyList points;
    EXPECT_EQ(points.x_min(), 1e27);
    EXPECT_EQ(points.x_max(), -1e27);
    EXPECT_EQ(points.y_min(), 1e27);
    EXPECT_EQ(points.y_max(), -1e27);
    points.Add({2, -1});
    points.Add({-3, 5});
    points.Add({1, 0});
    EXPECT_EQ(points.x_min(), -3);
    EXPECT_EQ(points.x_max(), 2);
    EXPECT_EQ(points.y_min(), -1);
    EXPECT_EQ(points.y_max(), 5);
    points.Clear();
    EXPECT_EQ(points.x_min(), 1e27);
    EXPECT_EQ(points.y_max(), -1e27);
    // Had Clear left the old range, x_min would still be -3 here.
    points.Add({10, 20});
    EXPECT_EQ(points.x_min(), 10);
    EXPECT_EQ(points.x_max(), 10);
}

TEST(StreamListRanges, OverwritingWidensAndRecomputeShrinks)
{
    TxyList points = polygon({{0, 0}, {8, 0}, {1, 1}});
    // Moves the position to record 1, so the following Add replaces that point.
    points.Get(0);
    points.Add({2, 3});  // overwrites (8, 0)
    // Adding compares only the new point with the range and does not notice that the point which
    // gave the 8 is gone.
    EXPECT_EQ(points.x_max(), 8);  // widened only
    EXPECT_EQ(points.y_max(), 3);
    // Goes through the points now held, (0, 0), (2, 3) and (1, 1), so the maximum of x falls to 2.
    points.RecomputeRanges();
    EXPECT_EQ(points.x_min(), 0);
    EXPECT_EQ(points.x_max(), 2);
    EXPECT_EQ(points.y_min(), 0);
    EXPECT_EQ(points.y_max(), 3);
}

TEST(StreamListRanges, ReplacedContentsGiveNewRanges)
{
    TxyList source = polygon({{-5, 1}, {5, 2}});
    TxyList points = polygon({{100, 100}});
    // Raw bytes do not pass through Add, so the ranges have to be taken from the new contents; the
    // old point at 100 may leave no trace.
    points.assign(source.data(), source.size());
    EXPECT_EQ(points.x_min(), -5);
    EXPECT_EQ(points.x_max(), 5);
    EXPECT_EQ(points.y_min(), 1);
    EXPECT_EQ(points.y_max(), 2);

    TRealList values;
    const double raw[] = {4, -1, 2};
    values.assign(raw, sizeof raw);
    EXPECT_EQ(values.minimum(), -1);
    EXPECT_EQ(values.maximum(), 4);
}

TEST(StreamListRanges, TriangleListRanges)
{
    TTriangleList triangles;
    EXPECT_EQ(triangles.z_min(), 1e27);
    EXPECT_EQ(triangles.z_max(), -1e27);
    // The extremes are spread over the corners, so a range that looked at only one or two of them
    // would be wrong: x peaks at the second corner, y at the third, and the lowest z is at the
    // first.
    triangles.AddTriangle({0, 1, 10}, {4, -2, 20}, {1, 3, 15});
    EXPECT_EQ(triangles.x_min(), 0);
    EXPECT_EQ(triangles.x_max(), 4);
    EXPECT_EQ(triangles.y_min(), -2);
    EXPECT_EQ(triangles.y_max(), 3);
    EXPECT_EQ(triangles.z_min(), 10);
    EXPECT_EQ(triangles.z_max(), 20);
    const TTriangleRec t = triangles.GetTriangle(0);
    EXPECT_EQ(t.p2.y, -2);
    EXPECT_EQ(t.p3.z, 15);

    // The base class call must reset the x, y and z ranges as well as the bytes.
    TItemList& as_item_list = triangles;
    as_item_list.Clear();
    EXPECT_EQ(triangles.Count(), 0);
    EXPECT_EQ(triangles.x_min(), 1e27);
    EXPECT_EQ(triangles.y_max(), -1e27);
    EXPECT_EQ(triangles.z_max(), -1e27);
}

TEST(StreamListRanges, TriangleWithANullCornerIsNotAdded)
{
    // The null is tried at each corner in turn, as one null is enough to drop the whole triangle.
    for (int corner = 0; corner < 3; ++corner) {
        SCOPED_TRACE(corner);
        TTriangleList triangles;
        triangles.AddTriangle({0, 0, 1}, {1, 0, 2}, {0, 1, 3});
        xyz_point p[3] = {{50, 50, 5}, {60, 50, 5}, {50, 60, 5}};
        p[corner].z = null_value;
        triangles.AddTriangle(p[0], p[1], p[2]);
        EXPECT_EQ(triangles.Count(), 1);
        // The ranges must not widen either: the dropped triangle reaches x = 60, and its remaining
        // corners have z = 5.
        EXPECT_EQ(triangles.x_max(), 1);
        EXPECT_EQ(triangles.z_max(), 3);
    }
    TTriangleList triangles;
    // A z of -9e26 is extreme but still a value, so the test for null must not take it for one.
    triangles.AddTriangle({0, 0, -9e26}, {1, 0, 0}, {0, 1, 0});  // not null
    EXPECT_EQ(triangles.Count(), 1);
    EXPECT_EQ(triangles.z_min(), -9e26);
}

TEST(StreamListRanges, CopiedTrianglesBringTheirRanges)
{
    TTriangleList source;
    source.AddTriangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    TTriangleList target;
    // These ranges are wider than those of the source in every direction. If the copy merged
    // ranges instead of replacing them, they would stay at -100 and 100.
    target.AddTriangle({-100, -100, -100}, {100, 100, 100}, {0, 0, 0});
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(target.x_min(), 1);
    EXPECT_EQ(target.x_max(), 7);
    EXPECT_EQ(target.y_min(), 2);
    EXPECT_EQ(target.y_max(), 8);
    EXPECT_EQ(target.z_min(), 3);
    EXPECT_EQ(target.z_max(), 9);
}

// Polygon area

TEST(StreamListArea, HandWorkedAreas)
{
    // The area comes out positive whichever way round the points run, and a repeated first point
    // adds nothing. Fewer than three points give 0. In the map case products of coordinates reach
    // about 3.5e12 while the area is only 5000, so lost digits would show.
    struct row {
        const char* name;
        std::vector<xy_point> points;
        double area;
    } cases[] = {
        {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
        {"right triangle 4 by 3", {{0, 0}, {4, 0}, {0, 3}}, 6},
        {"first point repeated at the end", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1},
        // 6 x 6 less the 2 x 4 notch
        {"concave U", {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, 28},
        {"map coordinates 100 by 50",
         {{500000, 7000000}, {500100, 7000000}, {500100, 7000050}, {500000, 7000050}},
         5000},
        {"two points", {{0, 0}, {5, 5}}, 0},
        {"one point", {{3, 3}}, 0},
        {"empty", {}, 0},
    };
    for (const row& r : cases) {
        SCOPED_TRACE(r.name);
        TxyList list;
        for (const xy_point& p : r.points) list.Add(p);
        EXPECT_DOUBLE_EQ(list.Area(), r.area);
    }
}

TEST(StreamListArea, AreaLeavesThePositionAlone)
{
    TxyList list = four_square();
    // Leaves the position at 32, half way through the list, where Area must leave it.
    list.Get(1);
    EXPECT_EQ(list.Area(), 16);
    EXPECT_EQ(list.position(), 32);
}

// Containment

TEST(StreamListContains, PointsAgainstPolygons)
{
    // Points on a side or a corner count as inside. A gap between two corners on the same level is
    // not a side: (3, 6) lies between the tips of the U and is outside, as is (2, 4) between those
    // of the V.
    struct row {
        const char* name;
        TxyList (*shape)();
        xy_point p;
        bool inside;
    } cases[] = {
        {"square centre", four_square, {2, 2}, true},
        {"right of square", four_square, {5, 2}, false},
        {"left of square", four_square, {-1, 2}, false},
        {"above square", four_square, {2, 5}, false},
        {"just outside the right side", four_square, {4.001, 2}, false},
        {"just inside the right side", four_square, {3.999, 2}, true},
        {"on left side", four_square, {0, 2}, true},
        {"on right side", four_square, {4, 2}, true},
        {"on bottom side", four_square, {2, 0}, true},
        {"on top side", four_square, {2, 4}, true},
        {"corner 0 0", four_square, {0, 0}, true},
        {"corner 4 4", four_square, {4, 4}, true},
        // Rays through the centre meet the corner (4, 2).
        {"diamond centre", diamond, {2, 2}, true},
        {"diamond near its left corner", diamond, {0.5, 2}, true},
        {"diamond near its right corner", diamond, {3.5, 2}, true},
        {"right of the diamond on the corner's level", diamond, {4.5, 2}, false},
        // The ray touches the inner corner (2, 2) from above.
        {"V notch, left of the inner corner", v_notch, {1, 2}, true},
        {"V notch, right of the inner corner", v_notch, {3, 2}, true},
        {"V notch, in the notch", v_notch, {2, 3}, false},
        {"V notch, in the notch on the top corners' level", v_notch, {2, 4}, false},
        {"V notch, inner corner", v_notch, {2, 2}, true},
        {"diamond's empty corner region", diamond, {0.5, 0.5}, false},
        {"diamond side", diamond, {3, 1}, true},
        {"U left arm", u_shape, {1, 4}, true},
        {"U right arm", u_shape, {5, 4}, true},
        {"U notch", u_shape, {3, 4}, false},
        {"U base", u_shape, {3, 1}, true},
        {"U notch floor", u_shape, {3, 2}, true},
        {"U open top of the notch", u_shape, {3, 6}, false},
        // The ray runs along the notch floor through two inner corners.
        {"U left arm on the floor's level", u_shape, {1, 2}, true},
        {"U right arm on the floor's level", u_shape, {5, 2}, true},
        {"inner corner", u_shape, {4, 2}, true},
    };
    for (const row& r : cases) {
        SCOPED_TRACE(r.name);
        // The shape is built afresh for each row, so nothing the list keeps from one test can help
        // the next.
        TxyList list = r.shape();
        EXPECT_EQ(list.ContainsPoint(r.p), r.inside);
    }
}

TEST(StreamListContains, ClosedRingAndFewPoints)
{
    // A ring with the first point repeated, as rectangles are built.
    TxyList ring = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    EXPECT_TRUE(ring.ContainsPoint({2, 2}));
    EXPECT_TRUE(ring.ContainsPoint({1, 0}));
    // The point is level with the bottom side and with the repeated corner, whose closing side has
    // no length. Neither may be counted as enclosing it.
    EXPECT_FALSE(ring.ContainsPoint({5, 0}));

    TxyList empty;
    EXPECT_FALSE(empty.ContainsPoint({0, 0}));
    TxyList one = polygon({{1, 1}});
    // Fewer than three points enclose nothing, not even the point itself or, below, the middle of
    // the line between two points.
    EXPECT_FALSE(one.ContainsPoint({1, 1}));
    TxyList two = polygon({{0, 0}, {4, 4}});
    EXPECT_FALSE(two.ContainsPoint({2, 2}));
}

TEST(StreamListContains, MapCoordinates)
{
    TxyList list = polygon({{500000, 7000000}, {500100, 7000000}, {500100, 7000050}, {500000, 7000050}});
    EXPECT_TRUE(list.ContainsPoint({500050, 7000025}));
    EXPECT_TRUE(list.ContainsPoint({500100, 7000025}));
    // One centimetre outside, if the units are metres, must still be told apart from on the side,
    // although the coordinates run to seven million. A tolerance scaled to their size has to stay
    // below 0.01.
    EXPECT_FALSE(list.ContainsPoint({500100.01, 7000025}));
    EXPECT_FALSE(list.ContainsPoint({500050, 6999999.99}));
}

TEST(StreamListContains, ChangedListIsTestedAfresh)
{
    TxyList list = four_square();
    // Asked before the change on purpose: whatever the list keeps from this answer must not
    // survive the refill.
    EXPECT_FALSE(list.ContainsPoint({6, 2}));

    // Cleared and refilled with a larger square.
    list.Clear();
    for (const xy_point& p : {xy_point{0, 0}, {8, 0}, {8, 8}, {0, 8}}) list.Add(p);
    EXPECT_TRUE(list.ContainsPoint({6, 2}));

    // Points appended to the end.
    TxyList growing = polygon({{0, 0}, {4, 0}, {4, 4}});
    // The triangle lies below the line y = x, so (1, 3) is outside until the fourth corner turns
    // it into a square.
    EXPECT_FALSE(growing.ContainsPoint({1, 3}));
    growing.Add({0, 4});
    EXPECT_TRUE(growing.ContainsPoint({1, 3}));

    // Bytes written over a point, past the ranges kept so far.
    TxyList written = four_square();
    EXPECT_FALSE(written.ContainsPoint({10, 2}));
    const xy_point far_corner{12, 0};
    // Offset 16 is the second point, so (4, 0) becomes (12, 0) without going through Add.
    written.seek(16);
    written.write(&far_corner, sizeof far_corner);
    // The side from (12, 0) to (4, 4) is at x = 11 where y = 0.5, so 10 is inside. The old ranges
    // ended at x = 4 and would have ruled the point out. At y = 2 the side is already at x = 8,
    // which is why another point is asked for here.
    EXPECT_TRUE(written.ContainsPoint({10, 0.5}));
    EXPECT_EQ(written.x_max(), 12);
}

TEST(StreamListContains, ContainmentRecomputesOverwrittenRanges)
{
    TxyList list = polygon({{0, 0}, {8, 0}, {8, 4}, {0, 4}});
    // Puts the position at record 1, so the two Adds replace (8, 0) and (8, 4) and the rectangle
    // shrinks to 4 by 4.
    list.Get(0);
    list.Add({4, 0});
    list.Add({4, 4});
    EXPECT_EQ(list.x_max(), 8);
    EXPECT_FALSE(list.ContainsPoint({6, 2}));
    EXPECT_TRUE(list.ContainsPoint({3, 2}));
    // Asking for containment has brought the ranges up to date, so the call changes what x_max
    // gives even though no point was touched.
    EXPECT_EQ(list.x_max(), 4);
    EXPECT_EQ(list.position(), 48);  // containment leaves the position alone
}

// Crossings

TEST(StreamListCrossing, FirstCrossingInEdgeOrder)
{
    // The crossing given is the first in the order of the edges, not the nearest to a: from (-2,
    // 2) the left side is closer, but the right side comes earlier. An end of the segment that
    // only touches a side is no crossing. Along the bottom the answer is (0, 0), from the bottom
    // edge itself; the next edge, the right side, meets the segment at (4, 0).
    struct row {
        const char* name;
        xy_point a, b;
        bool found;
        xy_point crossing;
    } cases[] = {
        {"out through the right side", {2, 2}, {6, 2}, true, {4, 2}},
        {"in through the bottom", {1, -1}, {1, 1}, true, {1, 0}},
        // Edges in order: bottom, right, top, then the closing left side.
        {"through both sides, right side comes first", {-2, 2}, {6, 2}, true, {4, 2}},
        {"through top and bottom, bottom comes first", {2, 6}, {2, -2}, true, {2, 0}},
        {"through the corner 4 4", {2, 2}, {6, 6}, true, {4, 4}},
        {"along the bottom past both corners", {-1, 0}, {5, 0}, true, {0, 0}},
        {"wholly inside", {1, 1}, {3, 3}, false, {}},
        {"wholly outside", {5, 5}, {7, 5}, false, {}},
        {"ending on a side", {2, 2}, {4, 2}, false, {}},
        {"starting on a side", {4, 2}, {6, 2}, false, {}},
        {"along the bottom inside a side", {1, 0}, {3, 0}, false, {}},
    };
    for (const row& r : cases) {
        SCOPED_TRACE(r.name);
        const TxyList list = four_square();
        // No row expects (-99, -99), so a call that returns true without setting the point is
        // caught.
        xy_point crossing{-99, -99};
        EXPECT_EQ(list.FirstCrossing(r.a, r.b, crossing), r.found);
        if (r.found) expect_list_point(crossing, r.crossing.x, r.crossing.y);
    }
}

TEST(StreamListCrossing, TooFewPointsHaveNoEdges)
{
    xy_point crossing;
    TxyList empty;
    EXPECT_FALSE(empty.FirstCrossing({0, 0}, {1, 1}, crossing));
    // The point lies on the segment, but a single point has no edge to cross.
    TxyList one = polygon({{0.5, 0.5}});
    EXPECT_FALSE(one.FirstCrossing({0, 0}, {1, 1}, crossing));
    // Two points do make an edge here, unlike in containment and clipping, which need three.
    TxyList two = polygon({{0, 1}, {1, 0}});
    ASSERT_TRUE(two.FirstCrossing({0, 0}, {1, 1}, crossing));
    expect_list_point(crossing, 0.5, 0.5);
}

// Clipping

TEST(StreamListClip, SegmentsAgainstPolygons)
{
    // At least one end must be inside. The part kept runs from that end to the first place where
    // the segment leaves the polygon, even if it enters again further on, and a and b keep their
    // order. Touching an inner corner ends it only if the segment goes outside there: through (2,
    // 2) one row goes on to (0, 4) and another stops. A segment that starts on a side and goes
    // straight out would keep a single point and is dropped.
    struct row {
        const char* name;
        TxyList (*shape)();
        xy_point a, b;
        bool kept;
        xy_point clipped_a, clipped_b;
    } cases[] = {
        {"inside to outside", four_square, {2, 2}, {6, 2}, true, {2, 2}, {4, 2}},
        {"outside to inside", four_square, {2, -2}, {2, 2}, true, {2, 0}, {2, 2}},
        {"both inside", four_square, {1, 1}, {3, 2}, true, {1, 1}, {3, 2}},
        {"inside to a side", four_square, {1, 1}, {4, 1}, true, {1, 1}, {4, 1}},
        // Both ends outside: dropped, even where the segment crosses.
        {"across the square", four_square, {-2, 2}, {6, 2}, false, {}, {}},
        {"beside the square", four_square, {5, 0}, {5, 4}, false, {}, {}},
        {"out through a corner", four_square, {2, 2}, {6, 6}, true, {2, 2}, {4, 4}},
        {"from a side inwards and out", four_square, {0, 2}, {6, 2}, true, {0, 2}, {4, 2}},
        {"from a side straight out", four_square, {4, 2}, {6, 2}, false, {}, {}},
        // From the left arm the segment leaves at x = 2, re-enters at
        // x = 4 and leaves again at x = 6.
        {"left arm across the notch", u_shape, {1, 4}, {7, 4}, true, {1, 4}, {2, 4}},
        {"right arm into the notch", u_shape, {5, 4}, {3, 4}, true, {5, 4}, {4, 4}},
        {"from the notch into the right arm", u_shape, {3, 4}, {5, 4}, true, {4, 4}, {5, 4}},
        // Through the inner corner (2, 2) from the base into the left arm,
        // staying inside, then out through the left side.
        {"past an inner corner", u_shape, {3, 1}, {-1, 5}, true, {3, 1}, {0, 4}},
        // Through the inner corner (2, 2) from the base into the notch.
        {"into the notch at a corner", u_shape, {1, 1}, {3, 3}, true, {1, 1}, {2, 2}},
        {"along the notch floor and out", u_shape, {1, 2}, {8, 2}, true, {1, 2}, {6, 2}},
    };
    for (const row& r : cases) {
        SCOPED_TRACE(r.name);
        TxyList list = r.shape();
        // Copies, because ClipSegment moves the ends in place.
        xy_point a = r.a, b = r.b;
        const bool kept = list.ClipSegment(a, b);
        EXPECT_EQ(kept, r.kept);
        // A dropped segment has no ends to compare; a wrong result has already been reported
        // above.
        if (!kept || !r.kept) continue;
        expect_list_point(a, r.clipped_a.x, r.clipped_a.y);
        expect_list_point(b, r.clipped_b.x, r.clipped_b.y);
    }
}

TEST(StreamListClip, ClippedEndLiesOnTheSlantedSide)
{
    // The side from (10, 0) to (0, 7): x / 10 + y / 7 = 1.
    TxyList triangle = polygon({{0, 0}, {10, 0}, {0, 7}});
    xy_point a{1, 1}, b{9, 6};
    ASSERT_TRUE(triangle.ClipSegment(a, b));
    expect_list_point(a, 1, 1);
    // Hand-worked: a + s (8, 5) on the side gives s = 53 / 106 = 0.5.
    EXPECT_NEAR(b.x, 5, 1e-12);
    EXPECT_NEAR(b.y, 3.5, 1e-12);
    // The computed end is rounded and may fall a hair beyond the slanted side, yet it must still
    // count as lying on it.
    EXPECT_TRUE(triangle.ContainsPoint(b));

    TxyList skew = polygon({{0, 0}, {3, 0}, {0, 7}});
    xy_point c{0.3, 0.3}, d{2.9, 1.7};
    ASSERT_TRUE(skew.ClipSegment(c, d));
    // Here the side is x / 3 + y / 7 = 1 and the crossing, near (2.39, 1.42), has no exact binary
    // value. The end is therefore put into the equation of the side instead of being compared with
    // fixed numbers.
    EXPECT_NEAR(d.x / 3 + d.y / 7, 1, 1e-12);
    EXPECT_TRUE(skew.ContainsPoint(d));
}

TEST(StreamListClip, TooFewPointsKeepNothing)
{
    xy_point a{0, 0}, b{1, 1};
    // The segment coincides with the only edge, but two points enclose no area, so nothing is
    // kept.
    TxyList two = polygon({{0, 0}, {1, 1}});
    EXPECT_FALSE(two.ClipSegment(a, b));
    TxyList empty;
    EXPECT_FALSE(empty.ClipSegment(a, b));
}
