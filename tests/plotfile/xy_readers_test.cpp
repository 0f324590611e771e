// The xy, xy-pair and polygon readers on good and malformed tab files and
// on the project's Section and Fence tables, the polygon tests, and the
// colour-fill table with its limit of 100 entries and the search for a
// missing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/status.h"
#include "platform/database.h"
#include "plotfile/compound_writer.h"
#include "plotfile/plot_services.h"
#include "plotfile/xy_readers.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name) { return test_env::data_folder() + "xy/" + name; }

// The question the colour fill's own routines ask about a missing table.
bool ask_to_search(const std::string& question) { return ask_yes_no(dialog_kind::warning, question, false); }

// Rewinds first, so the list is complete wherever an earlier walk stopped, and leaves the stream
// at its end. The walk moves the stream's own position, hence the reference that is not const.
std::vector<xy_point> points_of(xy_object& xy)
{
    std::vector<xy_point> out;
    xy.rewind();
    xy_point p;
    while (xy.next_point(p)) out.push_back(p);
    return out;
}

std::vector<xy_pair> pairs_of(xy_pair_object& pairs)
{
    std::vector<xy_pair> out;
    pairs.rewind();
    xy_pair p;
    while (pairs.next_pair(p)) out.push_back(p);
    return out;
}

using plotfile_test::status_lines;


// Gives each test a folder, a recorder for messages and questions, and a status monitor whose
// lines land in panel. The monitor is reached through the global current_status_monitor, so SetUp
// keeps the old pointer and TearDown puts it back. A test that leaves a recorded message fails in
// TearDown; one that provokes messages on purpose has to clear them first.
struct reader_fixture : ::testing::Test {
    std::string folder;
    std::unique_ptr<message_scope> recorder;
    TStatusMonitor monitor;
    status_lines panel;
    TStatusMonitor* saved_monitor = nullptr;

    void SetUp() override
    {
        folder = test_env::make_folder("xy");
        recorder = std::make_unique<message_scope>();
        saved_monitor = current_status_monitor;
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
    }
    void TearDown() override
    {
        // monitor is a member and dies with the fixture, so the global must stop pointing at it
        // here.
        current_status_monitor = saved_monitor;
        // The streamed part is evaluated only when the expectation fails, so front() is called
        // when there is a message to show.
        EXPECT_TRUE(recorder->messages.empty()) << recorder->texts().front();
        recorder.reset();
        test_env::reset_services();
    }
    // Overwrites a file of the same name, so the loops can reuse one name for their cases.
    std::string file_with(const std::string& name, const std::string& text)
    {
        test_env::write_file(folder + name, text);
        return folder + name;
    }
};

// ---------------------------------------------------------------- xy files

TEST_F(reader_fixture, XyLinesAreKeptOnlyWithTwoValidNumbers)
{
    struct line_case {
        const char* what;
        const char* text;
        std::vector<xy_point> points;
    };
    // A typed form is accepted when one reading is left. In 12,5 a single digit follows the comma,
    // so it cannot be grouping. In 1.234,5 the later mark is the decimal one, giving 1234.5. In
    // 1,234,567 the comma repeats, so it groups. -1e27 parses as a number but counts as null, and
    // drops its line without an error, as an empty field does.
    const line_case cases[] = {
        {"two fields", "3\t4\n", {{3, 4}}},
        {"three fields", "3\t4\t5\n", {{3, 4}}},
        {"one field", "3\n", {}},
        {"empty X", "\t4\n", {}},
        {"empty Y", "3\t\n", {}},
        {"null value", "-1e27\t4\n", {}},
        {"title line", "X(Easting)\tY(Northing)\r\n3\t4\r\n", {{3, 4}}},
        {"blanks around the numbers", " 3.5 \t -4e2\n", {{3.5, -400}}},
        // As an older editor wrote what was typed: one reading only.
        {"older decimal comma", "12,5\t-0,125\n", {{12.5, -0.125}}},
        {"older decimal comma, grouped", "1.234,5\t7,25\n", {{1234.5, 7.25}}},
        {"older grouping", "1,234.5\t-2,000.5\n", {{1234.5, -2000.5}}},
        {"older grouping without decimals", "1,234,567\t0\n", {{1234567, 0}}},
        {"no line end", "7\t8", {{7, 8}}},
        {"CR LF", "7\t8\r\n9\t10\r\n", {{7, 8}, {9, 10}}},
        {"empty lines", "\n\n7\t8\n\n", {{7, 8}}},
        {"empty file", "", {}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, because loading adds to what the object already holds.
        xy_object xy;
        xy.load_from_file(file_with("case.tab", c.text));
        const auto p = points_of(xy);
        ASSERT_EQ(p.size(), c.points.size());
        EXPECT_EQ(xy.count, static_cast<int32_t>(c.points.size()));
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_DOUBLE_EQ(p[i].x, c.points[i].x);
            EXPECT_DOUBLE_EQ(p[i].y, c.points[i].y);
        }
    }
}

TEST_F(reader_fixture, XyFixturesGoodAndMalformed)
{
    xy_object traverse;
    traverse.load_from_file(fixture("traverse_crlf.tab"));
    const auto t = points_of(traverse);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[1].x, 1500.5);
    EXPECT_DOUBLE_EQ(t[1].y, 2250.25);
    EXPECT_DOUBLE_EQ(t[2].x, 2100);
    EXPECT_TRUE(panel.saw("Loading xy data " + fixture("traverse_crlf.tab") + " ..."));
    EXPECT_EQ(panel.lines.back(), "Done loading xy data from " + fixture("traverse_crlf.tab") + ".");

    // Its fourth line starts with a word: the file is refused, naming the
    // line and the field, and the stream keeps what it held.
    try {
        traverse.load_from_file(fixture("malformed.tab"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Line 4 of \"" + fixture("malformed.tab") + "\": field 1 \"abc\" is not a number");
    }
    // Both the walk and the count are checked, since a refused load must leave neither ahead of
    // the other.
    EXPECT_EQ(points_of(traverse).size(), 3u);
    EXPECT_EQ(traverse.count, 3);

    // A second load adds after the first, also after a walk.
    traverse.load_from_file(fixture("traverse_crlf.tab"));
    // points_of has just walked to the end, and the load still appends: 3 + 3 = 6.
    EXPECT_EQ(points_of(traverse).size(), 6u);
    EXPECT_EQ(traverse.count, 6);
}

// A field that is no number, or that an older editor's typed form leaves
// with two readings, refuses the whole file with the line and field named.
TEST_F(reader_fixture, PointTablesRefuseFieldsThatAreNoNumber)
{
    // In message the # holds the place of the file's path, which is filled in for each case
    // because the folder is made at run time.
    struct refusal_case {
        const char* what;
        bool pairs;
        const char* text;
        const char* message;  // after 'Line ... of "file": '
    };
    const refusal_case cases[] = {
        {"X a word", false, "1\t2\neast\t4\n", "Line 2 of \"#\": field 1 \"east\" is not a number"},
        {"Y a word", false, "3\tnorth\n", "Line 1 of \"#\": field 2 \"north\" is not a number"},
        {"a word beside an empty field", false, "1\t2\n\tnorth\n", "Line 2 of \"#\": field 2 \"north\" is not a number"},
        {"a title after the first line", false, "3\t4\nX\tY\n", "Line 2 of \"#\": field 1 \"X\" is not a number"},
        {"a first line of a word and a number", false, "X\t4\n", "Line 1 of \"#\": field 1 \"X\" is not a number"},
        {"two points", false, "1.2.3\t4\n", "Line 1 of \"#\": field 1 \"1.2.3\" is not a number"},
        {"comma and point mixed up", false, "1,2.3\t4\n", "Line 1 of \"#\": field 1 \"1,2.3\" is not a number"},
        {"1250 or 1.25", false, "1,250\t4\n",
         "Line 1 of \"#\": field 1 \"1,250\" can be read as two numbers; write it with \".\" as the decimal "
         "point and without grouping"},
        {"a pair with a word", true, "1\t2\t3\t4\n1\t2\tx\t4\n", "Line 2 of \"#\": field 3 \"x\" is not a number"},
        {"a pair with two readings", true, "1\t2\t3\t-2,000\n",
         "Line 1 of \"#\": field 4 \"-2,000\" can be read as two numbers; write it with \".\" as the decimal "
         "point and without grouping"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = file_with("refused.tab", c.text);
        xy_object xy;
        xy_pair_object pairs;
        std::string message;
        try {
            // One of the two objects is loaded and the other stays empty, so the sum of their
            // sizes below serves both kinds of case.
            if (c.pairs) pairs.load_from_file(file);
            else xy.load_from_file(file);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        std::string expected = c.message;
        expected.replace(expected.find('#'), 1, file);
        EXPECT_EQ(message, expected);
        EXPECT_EQ(xy.size() + pairs.size(), 0) << "a refused file adds nothing";
    }
}

// The tables read the same values whatever the locale: the file form is
// never read by the locale's separators, and an older file typed under a
// comma locale reads the same under a point locale.
TEST_F(reader_fixture, PointTablesReadTheSameUnderEveryLocale)
{
    const test_locales::separators_kept kept;
    const locale_separators locales[] = {{".", ","}, {",", "."}, {",", " "}, {".", ""}};
    // 1.234 is the telling field: with a point as the thousand separator it would be 1234, while
    // the file form makes it 1.234.
    const std::string file_form = file_with("file_form.tab", "1000.5\t2000.25\t1.234\t-0.5\r\n0.1\t1e3\t7\t8\r\n");
    // 1,2345 has four digits after the comma and so one reading; 1,234 would be refused as having
    // two.
    const std::string older = file_with("older.tab", "1000,5\t2000,25\t1,2345\t-0,5\r\n");
    for (const locale_separators& seps : locales) {
        SCOPED_TRACE("decimal " + seps.decimal + " thousand '" + seps.thousand + "'");
        set_locale_separators(seps);
        std::vector<double> read;
        xy_object xy;
        xy.load_from_file(file_form);
        for (const xy_point& p : points_of(xy)) read.insert(read.end(), {p.x, p.y});
        EXPECT_EQ(read, (std::vector<double>{1000.5, 2000.25, 0.1, 1000}));
        read.clear();
        // file_form gives two pairs and older gives one, so 12 values are expected, in that order.
        // A new object each time keeps one file from adding to the other.
        for (const std::string& file : {file_form, older}) {
            xy_pair_object pairs;
            pairs.load_from_file(file);
            for (const xy_pair& p : pairs_of(pairs)) read.insert(read.end(), {p.x1, p.y1, p.x2, p.y2});
        }
        // 1.234 never 1234; the older file typed under a comma locale.
        EXPECT_EQ(read, (std::vector<double>{1000.5, 2000.25, 1.234, -0.5, 0.1, 1000, 7, 8, 1000.5, 2000.25, 1.2345,
                                             -0.5}));
    }
}

// The installed point, pair, polygon and colour-fill tables give the same
// values under a point and a comma locale.
TEST_F(reader_fixture, TheInstalledTablesReadTheSameInBothLocales)
{
    const std::string samples = test_env::source_root() + "Samples/";
    // The lambda is run under each locale and its values come back as two lists, so it builds
    // fresh objects on each run; reused ones would add the second reading to the first. The colour
    // table is shared, but each load replaces it.
    const auto [plain, comma] = test_locales::read_in_both_locales([&] {
        std::vector<double> values;
        xy_object xy;
        xy.load_from_file(samples + "xy.tab");
        for (const xy_point& p : points_of(xy)) values.insert(values.end(), {p.x, p.y});
        xy_pair_object pairs;
        pairs.load_from_file(samples + "x1y1x2y2.tab");
        for (const xy_pair& p : pairs_of(pairs)) values.insert(values.end(), {p.x1, p.y1, p.x2, p.y2});
        xy_object polygon;  // the points as the file holds them, before any move
        polygon.load_from_file(samples + "polygon.tab");
        for (const xy_point& p : points_of(polygon)) values.insert(values.end(), {p.x, p.y});
        // The result converts to true for an error and for a warning, so false means that the
        // whole table was loaded.
        EXPECT_FALSE(load_colour_fill_table(samples + "color_fill.tab"));
        const colour_fill_table& t = current_colour_fill_table();
        for (int i = 1; i <= t.count; ++i)
            values.insert(values.end(), {t.entries[i].low, t.entries[i].high, double(t.entries[i].colour)});
        return values;
    });
    EXPECT_EQ(plain, comma);
    // 4 points, 3 pairs, 5 polygon corners and 5 colour bands.
    ASSERT_EQ(plain.size(), 8u + 12 + 10 + 15);
    // The offsets follow the order of reading: points fill 0 to 7, pairs 8 to 19, corners 20 to 29
    // and bands 30 to 44. The size check above must come first, or these indexes could run past
    // the end.
    EXPECT_EQ(plain[7], 2600);       // the last point's Y
    EXPECT_EQ(plain[8 + 11], 2600);  // the last pair's Y2
    EXPECT_EQ(plain[20 + 8], 800);   // the fifth corner's X
    EXPECT_EQ(plain[30 + 14], 255);  // the last band's colour
}

TEST_F(reader_fixture, MissingFilesRaiseNamingTheFile)
{
    xy_object xy;
    xy_pair_object pairs;
    polystream_object polygon;
    const std::string missing = folder + "missing.tab";
    // Holding the loads as functions lets one try block serve them. The colour reader returns its
    // error instead of throwing it, so its wrapper throws the text. The last load passes the
    // folder itself, which cannot be read as a table.
    for (auto load : std::vector<std::function<void()>>{[&] { xy.load_from_file(missing); },
                                                          [&] { pairs.load_from_file(missing); },
                                                          [&] { polygon.load_from_file(missing); },
                                                          [&] {
                                                              if (const io_error e = load_colour_fill_table(missing))
                                                                  throw std::runtime_error(e.text);
                                                          },
                                                          [&] { xy.load_from_file(folder); }}) {
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // folder is the start of each missing file's name and is itself the last name tried,
            // so one search serves every case.
            EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
        }
    }
}

TEST_F(reader_fixture, PairLinesNeedFourValidNumbers)
{
    struct pair_case {
        const char* what;
        const char* text;
        size_t pairs;
    };
    // A line is judged by its first four fields: a fifth is ignored, while a missing, empty or
    // null one drops the line without an error. Four words on the first line are a title.
    const pair_case cases[] = {
        {"four fields", "1\t2\t3\t4\n", 1},
        {"title line", "X1\tY1\tX2\tY2\n1\t2\t3\t4\n", 1},
        {"five fields", "1\t2\t3\t4\tname\n", 1},
        {"three fields", "1\t2\t3\n", 0},
        {"one null", "1\t2\t3\t-1e27\n", 0},
        {"one empty", "1\t\t3\t4\n", 0},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.what);
        xy_pair_object pairs;
        pairs.load_from_file(file_with("pairs.tab", c.text));
        EXPECT_EQ(pairs_of(pairs).size(), c.pairs);
    }

    xy_pair_object fence;
    fence.load_from_file(fixture("fence.tab"));
    const auto f = pairs_of(fence);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_DOUBLE_EQ(f[0].x2, 100);
    EXPECT_DOUBLE_EQ(f[0].y2, 0);
    EXPECT_DOUBLE_EQ(f[1].x1, 100);
    EXPECT_DOUBLE_EQ(f[1].y2, 100);
    EXPECT_EQ(panel.lines.back(), "Done loading xy pair data from " + fixture("fence.tab") + ".");
}

// ---------------------------------------------------------------- tables

struct table_fixture : reader_fixture {
    db_connection db;
    // The base SetUp runs first because it makes the folder that the database file goes into. A
    // failed open ends SetUp with a fatal failure, and the test body is then skipped.
    void SetUp() override
    {
        reader_fixture::SetUp();
        ASSERT_TRUE(db.open(folder + "project.sqlite", db_connection::open_mode::create));
        // The load and save calls take no connection argument; they find the project through this
        // pointer, which refers to the fixture's own db.
        set_project_connection(&db);
    }
};

// Table order means the order of the rows, not of X: 30, 10, 20 has to come back unsorted. Saving
// replaces the rows, which is why two points are read at the end after four rows were inserted.
TEST_F(table_fixture, SectionRowsInTableOrderAndSavedBack)
{
    ASSERT_TRUE(db.execute("CREATE TABLE Section (SectionId INTEGER PRIMARY KEY, X REAL, Y REAL)"));
    ASSERT_TRUE(db.execute("INSERT INTO Section (X, Y) VALUES (30, 3), (10, 1), (NULL, 5), (20, 2)"));
    xy_object xy;
    EXPECT_TRUE(xy.load_from_section_table());
    auto p = points_of(xy);
    ASSERT_EQ(p.size(), 3u);  // the row without X is not a point
    EXPECT_DOUBLE_EQ(p[0].x, 30);
    EXPECT_DOUBLE_EQ(p[1].x, 10);
    EXPECT_DOUBLE_EQ(p[2].y, 2);

    xy_object other;
    other.add_point(-1, -2);
    other.add_point(-3, -4);
    EXPECT_TRUE(other.save_to_section_table());
    xy_object reread;
    EXPECT_TRUE(reread.load_from_section_table());
    p = points_of(reread);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0].x, -1);
    EXPECT_DOUBLE_EQ(p[1].y, -4);
}

TEST_F(table_fixture, FenceRowsInTableOrderAndSavedBack)
{
    ASSERT_TRUE(db.execute("CREATE TABLE Fence (FenceId INTEGER PRIMARY KEY, X1 REAL, Y1 REAL, X2 REAL, Y2 REAL)"));
    ASSERT_TRUE(db.execute("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (5, 6, 7, 8), (1, 2, 3, 4)"));
    xy_pair_object pairs;
    EXPECT_TRUE(pairs.load_from_fence_table());
    auto f = pairs_of(pairs);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_DOUBLE_EQ(f[0].x1, 5);
    EXPECT_DOUBLE_EQ(f[1].y2, 4);

    xy_pair_object one;
    one.add_pair(9, 10, 11, 12);
    EXPECT_TRUE(one.save_to_fence_table());
    xy_pair_object reread;
    reread.load_from_fence_table();
    f = pairs_of(reread);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0].x2, 11);
}

// A missing table is answered with false, not with an exception.
TEST_F(table_fixture, AProjectWithoutTheTablesReadsAndSavesNothing)
{
    xy_object xy;
    EXPECT_FALSE(xy.load_from_section_table());
    EXPECT_EQ(xy.size(), 0);
    // A point is added so that the save has something to write; false then comes from the missing
    // table, not from an empty list.
    xy.add_point(1, 2);
    EXPECT_FALSE(xy.save_to_section_table());
    xy_pair_object pairs;
    EXPECT_FALSE(pairs.load_from_fence_table());
    EXPECT_FALSE(pairs.save_to_fence_table());
    EXPECT_EQ(db.table_names().size(), 0u);

    set_project_connection(nullptr);  // no project database at all
    EXPECT_FALSE(xy.load_from_section_table());
    EXPECT_FALSE(xy.save_to_section_table());
}

// ---------------------------------------------------------------- polygons

polystream_object polygon_of(const std::vector<xy_point>& corners)
{
    // Corners added one at a time are kept exactly, unlike those from load_from_file, which moves
    // them by a small step; the exact areas and crossings below depend on that. The ranges are
    // brought up to date once, after the last corner.
    polystream_object p;
    for (const xy_point& c : corners) p.add_point(c.x, c.y);
    p.update_ranges();
    return p;
}

TEST_F(reader_fixture, PolygonArea)
{
    struct area_case {
        const char* what;
        std::vector<xy_point> corners;
        double area;
    };
    // The two triangles differ in direction alone, so the area must not take its sign from it. The
    // repeated first point adds an edge of no length and no area. The L is 3 x 1 plus 1 x 2 = 5.
    // Fewer than three corners enclose nothing.
    const area_case cases[] = {
        {"triangle anticlockwise", {{0, 0}, {1, 0}, {0, 1}}, 0.5},
        {"triangle clockwise", {{0, 0}, {0, 1}, {1, 0}}, 0.5},
        {"square with the first point repeated", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 4},
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5},
        {"two points", {{0, 0}, {5, 5}}, 0},
        {"none", {}, 0},
    };
    for (const area_case& c : cases) EXPECT_DOUBLE_EQ(polygon_of(c.corners).area(), c.area) << c.what;
}

TEST_F(reader_fixture, PointInPolygonCountsTheCrossingsOfARayToTheRight)
{
    const polystream_object square = polygon_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const polystream_object closed = polygon_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const polystream_object l_shape = polygon_of({{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}});
    struct inside_case {
        const polystream_object* polygon;
        const char* what;
        double x, y;
        bool inside;
    };
    // An odd number of crossings means inside. From (20, 5) the ray meets the edge x = 30 once.
    // From (20, 20) it meets nothing, as that edge ends at y = 10 and the stem's edge x = 10 lies
    // to the left. From (-5, 5) it meets x = 0 and x = 10, which is even.
    const inside_case cases[] = {
        {&square, "centre", 5, 5, true},
        {&square, "left of it", -5, 5, false},
        {&square, "right of it", 15, 5, false},
        {&square, "above it", 5, 15, false},
        {&closed, "centre, closing point repeated", 5, 5, true},
        {&closed, "outside, closing point repeated", -1, 5, false},
        {&l_shape, "in the foot", 20, 5, true},
        {&l_shape, "in the notch", 20, 20, false},
        {&l_shape, "in the stem", 5, 25, true},
    };
    for (const inside_case& c : cases) EXPECT_EQ(c.polygon->contains_point(c.x, c.y), c.inside) << c.what;
    EXPECT_FALSE(polygon_of({}).contains_point(0, 0));
}

TEST_F(reader_fixture, ClippingASegmentToThePolygon)
{
    const polystream_object square = polygon_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct clip_case {
        const char* what;
        xy_point a, b;
        bool kept;
        xy_point a_after, b_after;
    };
    // Clipping applies when one end is inside: the outside end moves to the edge, so (5, 5)-(15,
    // 5) ends at (10, 5). With both ends outside the answer is false and the points stay put, even
    // where the middle of the segment runs through the square.
    const clip_case cases[] = {
        {"both inside", {2, 2}, {8, 8}, true, {2, 2}, {8, 8}},
        {"end outside", {5, 5}, {15, 5}, true, {5, 5}, {10, 5}},
        {"start outside", {5, -5}, {5, 5}, true, {5, 0}, {5, 5}},
        {"both outside, crossing", {-5, 5}, {15, 5}, false, {-5, 5}, {15, 5}},
        {"both outside, apart", {-5, -5}, {-1, -1}, false, {-5, -5}, {-1, -1}},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(c.what);
        // clip_segment changes its arguments, so it gets copies and the case table stays const.
        xy_point a = c.a, b = c.b;
        EXPECT_EQ(square.clip_segment(a, b), c.kept);
        EXPECT_NEAR(a.x, c.a_after.x, 1e-12);
        EXPECT_NEAR(a.y, c.a_after.y, 1e-12);
        EXPECT_NEAR(b.x, c.b_after.x, 1e-12);
        EXPECT_NEAR(b.y, c.b_after.y, 1e-12);
    }
    double x = 0, y = 0;
    // The first edge in polygon order, not the nearest: the bottom edge
    // (0,0)-(10,0) comes before the top edge.
    EXPECT_TRUE(square.first_crossing({5, 15}, {5, -5}, x, y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_FALSE(square.first_crossing({2, 2}, {8, 8}, x, y));
}

TEST_F(reader_fixture, LoadingAPolygonMovesItsPointsByATinySeededStep)
{
    set_polygon_jitter_seed(12345);
    polystream_object first;
    first.load_from_file(fixture("square.tab"));
    set_polygon_jitter_seed(12345);
    polystream_object second;
    second.load_from_file(fixture("square.tab"));
    EXPECT_EQ(panel.lines.back(), "Done loading polygon from " + fixture("square.tab") + ".");

    const auto p = points_of(first);
    const auto q = points_of(second);
    ASSERT_EQ(p.size(), 5u);
    const xy_point exact[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    bool moved = false;
    for (size_t i = 0; i < p.size(); ++i) {
        // At most 99 steps of 100 x 1e-11, never backwards.
        EXPECT_GE(p[i].x, exact[i].x);
        EXPECT_LE(p[i].x - exact[i].x, 99 * 100 * 1e-11 * (1 + 1e-9));
        EXPECT_GE(p[i].y, exact[i].y);
        EXPECT_LE(p[i].y - exact[i].y, 99 * 100 * 1e-11 * (1 + 1e-9));
        moved = moved || p[i].x != exact[i].x || p[i].y != exact[i].y;
        EXPECT_EQ(p[i].x, q[i].x);  // the same seed, the same steps
        EXPECT_EQ(p[i].y, q[i].y);
    }
    // The bounds above would also hold for points that had not moved, so at least one coordinate
    // has to differ.
    EXPECT_TRUE(moved);
    // The ranges are those of the moved points.
    EXPECT_DOUBLE_EQ(first.x_min, std::min({p[0].x, p[3].x, p[4].x}));
    EXPECT_DOUBLE_EQ(first.x_max, std::max(p[1].x, p[2].x));
    EXPECT_NEAR(first.y_max, 100, 1e-6);
    EXPECT_TRUE(first.contains_point(50, 50));
    // A step is at most 9.9e-8, so along sides of 400 in total the area can change by about 4e-5,
    // well inside the tolerance.
    EXPECT_NEAR(first.area(), 10000, 1e-3);
}

// Every load draws its steps from the seed afresh: the same file moves the
// same way whatever was loaded before it, so a run can be repeated.
TEST_F(reader_fixture, EveryLoadOfAPolygonMovesItTheSameWay)
{
    // The seed is set once for the whole test; the repeat must come from the loads themselves, not
    // from this call.
    set_polygon_jitter_seed(default_polygon_jitter_seed);
    polystream_object first;
    first.load_from_file(fixture("square.tab"));
    // The load in between uses up steps of its own. Were the sequence carried on from one load to
    // the next, the second square would move differently.
    polystream_object between;
    between.load_from_file(fixture("traverse_crlf.tab"));
    polystream_object again;
    again.load_from_file(fixture("square.tab"));
    const auto p = points_of(first);
    const auto q = points_of(again);
    ASSERT_EQ(p.size(), 5u);
    ASSERT_EQ(q.size(), 5u);
    bool moved = false;
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].x, q[i].x) << i;
        EXPECT_EQ(p[i].y, q[i].y) << i;
        // The file's corners are whole numbers, so a difference from the rounded value is the step
        // itself.
        moved = moved || p[i].x != std::round(p[i].x) || p[i].y != std::round(p[i].y);
    }
    EXPECT_TRUE(moved) << "the square's round corners are moved off";
}

// ---------------------------------------------------------------- colour table

TEST_F(reader_fixture, ColourTableEntriesFromTheLinesWithAFirstField)
{
    load_colour_fill_table(fixture("colours.tab"));
    const colour_fill_table& t = current_colour_fill_table();
    ASSERT_EQ(t.count, 4);  // the line with an empty first field is not counted
    struct entry_case {
        double low, high;
        int32_t colour;
    };
    const entry_case expected[] = {{0, 10, 255}, {10, 20, 65280}, {20, 30, 0}, {30, 40, 0}};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(t.entries[i].low, expected[i - 1].low);
        EXPECT_DOUBLE_EQ(t.entries[i].high, expected[i - 1].high);
        EXPECT_EQ(t.entries[i].colour, expected[i - 1].colour);
    }
    EXPECT_TRUE(panel.saw("Loading colorfill table from " + fixture("colours.tab") + " ..."));
}

// The bands are the file form of numbers under every locale; a band that
// is no number refuses the table with its line named.
TEST_F(reader_fixture, ColourTableNumbersInEveryLocale)
{
    const test_locales::separators_kept kept;
    const std::string file = file_with("bands.tab", "0.5\t1.25\t255\n1.25\t1000.5\t16711680\n");
    for (const locale_separators& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        SCOPED_TRACE(seps.decimal);
        set_locale_separators(seps);
        EXPECT_FALSE(load_colour_fill_table(file));
        const colour_fill_table& t = current_colour_fill_table();
        // Still 2 in the second round: a load replaces the table instead of adding to it.
        ASSERT_EQ(t.count, 2);
        EXPECT_EQ(t.entries[1].low, 0.5);
        EXPECT_EQ(t.entries[1].high, 1.25);
        EXPECT_EQ(t.entries[2].high, 1000.5);
        EXPECT_EQ(t.entries[2].colour, 16711680);
    }
    const std::string bad = file_with("bad_bands.tab", "0\t1\t255\nlow\t2\t0\n");
    const io_error refused = load_colour_fill_table(bad);
    EXPECT_EQ(refused.code, io_error_code::bad_format);
    EXPECT_EQ(refused.text, "Line 2 of \"" + bad + "\": field 1 \"low\" is not a number");
    // The refusal leaves the shared table empty: neither the good first line nor the two bands
    // loaded before it remain. The point readers differ here, as they keep their earlier contents.
    EXPECT_EQ(current_colour_fill_table().count, 0);
}

TEST_F(reader_fixture, ColourTableHoldsAtMostOneHundredEntries)
{
    struct limit_case {
        int lines;
        int count;
        bool warned;
    };
    // 100 and 101 pin the limit from both sides; 150 shows that the number left out is counted,
    // not fixed at one.
    const limit_case cases[] = {{99, 99, false}, {100, 100, false}, {101, 100, true}, {150, 100, true}};
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        // The colour 1000 + i tells which line an entry came from. With 101 lines entry 100 must
        // have colour 1099, so the surplus is dropped from the end.
        for (int i = 0; i < c.lines; ++i)
            text += std::to_string(i) + "\t" + std::to_string(i + 1) + "\t" + std::to_string(1000 + i) + "\n";
        const std::string file = file_with("table.tab", text);
        const io_error warning = load_colour_fill_table(file);
        const colour_fill_table& t = current_colour_fill_table();
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.entries[t.count].colour, 1000 + c.count - 1);
        EXPECT_EQ(t.entries[1].low, 0);
        EXPECT_TRUE(recorder->messages.empty()) << "the reader shows nothing itself";
        // A warning counts as failed although the first 100 entries are loaded and usable, so a
        // caller cannot take failed() to mean an empty table.
        ASSERT_EQ(warning.failed(), c.warned);
        if (c.warned) {
            EXPECT_EQ(warning.code, io_error_code::too_large);
            EXPECT_EQ(warning.text, "The color table " + file + " holds more than 100 entries; the last " +
                                        std::to_string(c.lines - 100) + " were not loaded.");
        }
    }
    // A new load starts from no entries.
    load_colour_fill_table(file_with("short.tab", "5\t6\t7\n"));
    EXPECT_EQ(current_colour_fill_table().count, 1);
}

TEST_F(reader_fixture, SearchingForAMissingColourTable)
{
    std::string name = fixture("colours.tab");
    EXPECT_TRUE(find_colour_table(name, 255, ask_to_search));  // exists: no question
    EXPECT_TRUE(recorder->questions.empty());

    const std::string other_folder = test_env::make_folder("elsewhere");
    const std::string missing = other_folder + "gone.tab";
    std::vector<colour_table_search> searches;
    std::string answer;
    // This dialog notes each request and hands back answer; an empty answer acts as Cancel. It
    // refers to local variables, so the hook is cleared before the test ends.
    plot_hooks().colour_table_search = [&](const colour_table_search& s, std::string& chosen) {
        searches.push_back(s);
        chosen = answer;
        return !answer.empty();
    };

    // No: false, no dialog.
    name = missing;
    recorder->answer = dialog_result::no;
    EXPECT_FALSE(find_colour_table(name, 255, ask_to_search));
    ASSERT_EQ(recorder->questions.size(), 1u);
    EXPECT_EQ(recorder->questions[0].kind, dialog_kind::warning);
    EXPECT_EQ(recorder->questions[0].text,
              "Unable to find the color table [" + missing + "].\r\nDo you want to search for the file?");
    EXPECT_EQ(recorder->questions[0].buttons, dialog_button::yes | dialog_button::no);
    EXPECT_TRUE(searches.empty());

    // Yes and a chosen file: the dialog starts in the missing name's folder.
    recorder->answer = dialog_result::yes;
    answer = fixture("colours.tab");
    EXPECT_TRUE(find_colour_table(name, 255, ask_to_search));
    EXPECT_EQ(name, fixture("colours.tab"));
    ASSERT_EQ(searches.size(), 1u);
    // initial_folder comes without the final slash that the test folder has.
    EXPECT_EQ(searches[0].initial_folder + "/", other_folder);
    EXPECT_EQ(searches[0].file_name, missing);
    EXPECT_EQ(searches[0].filter, "Color Table (*.tab)|*.tab|All Files (*.*)|*.*");
    EXPECT_TRUE(searches[0].hide_read_only);
    EXPECT_TRUE(searches[0].must_exist);

    // The chosen name is cut to the maximum length, never inside a character.
    name = missing;
    answer = "/tmp/t\xc3\xa9st.tab";  // the 7th and 8th bytes form one character
    // At 7 bytes the cut would fall after c3, the first half of the two-byte character. The whole
    // character is dropped, leaving the 6 bytes of /tmp/t.
    EXPECT_TRUE(find_colour_table(name, 7, ask_to_search));
    EXPECT_EQ(name, "/tmp/t");

    // Cancel: false, the name stays.
    name = missing;
    answer.clear();
    EXPECT_FALSE(find_colour_table(name, 255, ask_to_search));
    EXPECT_EQ(name, missing);

    // Yes without a dialog to show: false.
    plot_hooks().colour_table_search = nullptr;
    EXPECT_FALSE(find_colour_table(name, 255, ask_to_search));
    // TearDown fails on a recorded message, so those from this test are cleared.
    recorder->messages.clear();
}

TEST_F(reader_fixture, UnattendedSearchAnswersNo)
{
    std::vector<colour_table_search> searches;
    // The dialog would accept if it were reached, so false below shows that it was not.
    plot_hooks().colour_table_search = [&](const colour_table_search& s, std::string&) {
        searches.push_back(s);
        return true;
    };
    // batch_mode is global, so it is switched off right after the call. The EXPECT between the two
    // lines does not leave the test when it fails, as an ASSERT would.
    batch_mode = true;
    std::string name = folder + "gone.tab";
    EXPECT_FALSE(find_colour_table(name, 255, ask_to_search));
    batch_mode = false;
    EXPECT_TRUE(searches.empty());
    bool logged = false;
    for (const std::string& l : panel.lines) logged = logged || l.find("Unable to find the color table") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The question is the caller's: without one a missing table is not
// searched for and nothing is asked.
TEST_F(reader_fixture, WithoutAQuestionAMissingColourTableIsNotSearched)
{
    bool searched = false;
    // Assigns and returns true in one expression: the call is noted and the search would succeed
    // if it were made.
    plot_hooks().colour_table_search = [&](const colour_table_search&, std::string&) { return searched = true; };
    std::string name = folder + "gone.tab";
    EXPECT_FALSE(find_colour_table(name, 255, nullptr));
    std::vector<std::string> asked;
    // The recorder would answer yes, so false below comes from the caller's own callback, and the
    // recorder must not be asked.
    recorder->answer = dialog_result::yes;
    EXPECT_FALSE(find_colour_table(name, 255, [&](const std::string& q) {
        asked.push_back(q);
        return false;
    }));
    plot_hooks().colour_table_search = nullptr;
    EXPECT_FALSE(searched);
    EXPECT_TRUE(recorder->questions.empty());
    EXPECT_EQ(asked, std::vector<std::string>{"Unable to find the color table [" + name +
                                              "].\r\nDo you want to search for the file?"});
}

} // namespace
