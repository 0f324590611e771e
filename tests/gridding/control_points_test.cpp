// Control points from the datasheet and from text files, their average
// minimum distance, and declustering.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "tests/support/test_env.h"

namespace {

// The points, the settings store and the remembered grid dimensions outlive a single test. The
// fixture therefore moves the current store aside, works on an empty one, and puts everything back
// or clears it in TearDown.
struct ControlPoints : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        // Declustering works next to the remembered dimensions, and one test fills them with
        // made-up values that must not reach the next.
        remember_grid_dimensions({});
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// A datasheet of text rows; row 0 the titles.
datasheet_cells sheet_of(const std::vector<std::vector<std::string>>& rows)
{
    // The table is held by a shared pointer because the cell function outlives this call and may
    // be copied; the copies then read the same rows.
    auto table = std::make_shared<std::vector<std::vector<std::string>>>(rows);
    datasheet_cells cells;
    cells.row_count = int(rows.size());
    // The column comes first, then the row. A row shorter than the requested column yields an
    // empty text, but the row itself must be below row_count.
    cells.cell = [table](int column, int row) {
        const auto& r = (*table)[row];
        return column < int(r.size()) ? r[column] : std::string();
    };
    return cells;
}

TEST_F(ControlPoints, DatasheetRowsThatReadAsCoordinates)
{
    // Columns count from 0, so X, Y and Z are 1, 2 and 3. W and S make a value negative, N leaves
    // it positive, and the comma in 1,000.5 separates thousands. Row 2 fails on X, row 3 on its
    // empty Z and row 5 on everything, which leaves rows 1 and 4.
    const datasheet_cells sheet = sheet_of({
        {"#", "X", "Y", "Z"},
        {"1", "125.5W", " 40N ", "7"},
        {"2", "abc", "1", "2"},
        {"3", "10", "20S", ""},
        {"4", "1,000.5", "3S", "-4"},
        {"5", "", "", ""},
    });
    point_extents e;
    // The returned io_error converts to true on failure, so ASSERT_FALSE here means that the call
    // succeeded.
    ASSERT_FALSE(extract_datasheet_points(sheet, 1, 2, 3, control_points, e, program_run_context()));
    ASSERT_EQ(control_points.size(), 2u);
    EXPECT_EQ(control_points[0].x, -125.5);
    EXPECT_EQ(control_points[0].y, 40);
    EXPECT_EQ(control_points[0].z, 7);
    EXPECT_EQ(control_points[1].x, 1000.5);
    EXPECT_EQ(control_points[1].y, -3);
    EXPECT_EQ(e.xmin, -125.5);
    EXPECT_EQ(e.xmax, 1000.5);
    EXPECT_EQ(e.ymin, -3);
    EXPECT_EQ(e.zmin, -4);
    EXPECT_EQ(e.zmax, 7);

    // Without a Z column, row 3 counts too and z is not read.
    ASSERT_FALSE(extract_datasheet_points(sheet, 1, 2, -1, control_points, e, program_run_context()));
    // Three points and not five: an extraction replaces the list instead of adding to it.
    ASSERT_EQ(control_points.size(), 3u);
    EXPECT_EQ(control_points[1].x, 10);
    EXPECT_EQ(control_points[1].y, -20);
    EXPECT_EQ(control_points[0].z, 0);
    // With no z read, the extents keep their start values, a minimum above the maximum. Whoever
    // uses them must expect this reversed range.
    EXPECT_EQ(e.zmin, 1e27);
    EXPECT_EQ(e.zmax, -1e27);
}

// Each cell of a point is read and parsed once: a sheet of 50,000 points
// is walked once, not once to count and again to store.
TEST_F(ControlPoints, EachDatasheetCellIsReadOnce)
{
    const datasheet_cells rows = sheet_of({{"#", "X", "Y", "Z"}, {"1", "5", "6", "7"}, {"2", "x", "1", "2"},
                                           {"3", "8", "9", "10"}});
    // The counts sit behind a shared pointer, so reads made through a copy of the cell function
    // still land in the same map.
    auto reads = std::make_shared<std::map<std::pair<int, int>, int>>();
    datasheet_cells counted = rows;
    counted.cell = [rows, reads](int column, int row) {
        ++(*reads)[{column, row}];
        return rows.cell(column, row);
    };
    point_extents e;
    ASSERT_FALSE(extract_datasheet_points(counted, 1, 2, 3, control_points, e, program_run_context()));
    ASSERT_EQ(control_points.size(), 2u);
    EXPECT_EQ(control_points[1].z, 10);
    for (const auto& [cell, count] : *reads) EXPECT_EQ(count, 1) << cell.first << ", " << cell.second;
    // Row 2's X is no number: its Y and Z are not read.
    EXPECT_EQ(reads->size(), 7u);
}

TEST_F(ControlPoints, NoReadableRowIsAnError)
{
    // A point from before is put in so that the empty list afterwards proves the failed call
    // cleared it.
    control_points = {{1, 2, 3}};
    point_extents e;
    const io_error err = extract_datasheet_points(sheet_of({{"#", "X", "Y"}, {"1", "a", "b"}}), 1, 2, -1, control_points, e, program_run_context());
    EXPECT_EQ(err.text, "Not enough readable data has been found.\rThis program requires at least 1 point.");
    EXPECT_TRUE(control_points.empty());
    // The utilities datasheet of the core's services; none gives no rows.
    EXPECT_TRUE(extract_datasheet_points(1, 2, 3, control_points, e, program_run_context()).failed());
    // The overload without a sheet asks this hook for one, and must fail while no hook is set, as
    // the line above expects.
    core_hooks().project_dimensions.datasheet = [] { return sheet_of({{"#", "X", "Y"}, {"1", "4", "5"}}); };
    ASSERT_FALSE(extract_datasheet_points(1, 2, -1, control_points, e, program_run_context()));
    ASSERT_EQ(control_points.size(), 1u);
    EXPECT_EQ(control_points[0].y, 5);
}

TEST_F(ControlPoints, TextFilesOfBothDelimiterKinds)
{
    // Columns count from 1 here, unlike in the datasheet. Kind 2 treats a run of blanks as one
    // separator, kind 0 splits at tabs. The third case has the columns reversed, so "3 2 1" gives
    // x = 1 and z = 3. Blank lines and lines with an unreadable coordinate are passed over, extra
    // fields are ignored, and a last line without a line end still counts.
    const struct {
        const char* text;
        int kind;
        int x, y, z;
    } cases[] = {
        {"  1   2  3\r\n\r\n   \r\nbad 5 6\r\n4 5 6 extra\n7  8 9W", 2, 1, 2, 3},
        {"name\t1\t2\t3\r\n\r\nb\tbad\t5\t6\r\nc\t4\t5\t6\r\nd\t7\t8\t9W\r\n", 0, 2, 3, 4},
        {"3 2 1\n\n6 5 4\n9W 8 7\n", 2, 3, 2, 1},
    };
    for (const auto& c : cases) {
        const std::string file = folder + "points.txt";
        test_env::write_file(file, c.text);
        point_extents e;
        const io_error err = extract_ascii_points(file, c.x, c.y, c.z, c.kind, control_points, e, program_run_context());
        ASSERT_FALSE(err) << err.text;
        // The three files describe the same points, (1, 2, 3), (4, 5, 6) and (7, 8, -9), so one
        // set of checks serves them.
        ASSERT_EQ(control_points.size(), 3u) << c.text;
        EXPECT_EQ(control_points[0].x, 1);
        EXPECT_EQ(control_points[1].y, 5);
        EXPECT_EQ(control_points[2].z, -9);
        EXPECT_EQ(e.xmin, 1);
        EXPECT_EQ(e.xmax, 7);
        EXPECT_EQ(e.zmin, -9);
        EXPECT_EQ(e.zmax, 6);
    }
    point_extents e;
    test_env::write_file(folder + "empty.txt", "\r\n a b c\r\n");
    EXPECT_EQ(extract_ascii_points(folder + "empty.txt", 1, 2, 3, 2, control_points, e, program_run_context()).text,
              "Not enough readable data has been found.\rThis program requires at least 1 point.");
    // A file that cannot be opened has its own code, distinct from one that opens but holds no
    // usable row.
    EXPECT_EQ(extract_ascii_points(folder + "none.txt", 1, 2, 3, 2, control_points, e, program_run_context()).code, io_error_code::cannot_open);
    EXPECT_TRUE(control_points.empty());
}

TEST_F(ControlPoints, AverageMinimumDistanceDividesByTheCount)
{
    // A point looks for its nearest neighbour among the points after it, so the last one adds
    // nothing, yet the sum is still divided by the full count. Counting every neighbour would give
    // 10 / 3 in the third case instead of 7 / 3. Distance is measured in x and y: the points with
    // z 0 and 9 are coincident.
    const struct {
        std::vector<xyz_point> points;
        double average;
    } cases[] = {
        {{}, 0},
        {{{5, 5, 0}}, 0},
        // 3 (to the third point) + 4 (second to third), over 3 points.
        {{{0, 0, 0}, {3, 4, 0}, {3, 0, 0}}, 7.0 / 3},
        // Coincident points count with 0.
        {{{0, 0, 0}, {0, 0, 9}, {1, 0, 0}}, 1.0 / 3},
        {{{0, 0, 0}, {0, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        control_points = c.points;
        EXPECT_DOUBLE_EQ(average_minimum_point_distance(control_points, program_run_context()), c.average) << c.points.size();
    }
}

TEST_F(ControlPoints, DeclusterAveragesLaterPointsMore)
{
    // Resolution 2 over 0..10: nodes at 0, 5 and 10. Three points in the
    // cell of (0, 0): ((1 + 2) / 2 + 4) / 2 = 2.75; two identical points at
    // (10, 10) give their mean; 2.5 rounds to the even column 0.
    control_points = {{0, 0, 1}, {10, 10, 6}, {0.4, 0, 2}, {2.5, 0.1, 4}, {10, 10, 8}, {5, 0, -1}};
    // The value 123 is recognisable and fits none of the points, so a pass that stored its own
    // lattice as the last dimensions would show up at the end.
    remember_grid_dimensions({123, 124, 1, 2, 0, 1, 1, 2});
    message_scope messages;
    grid_object g;
    ASSERT_TRUE(g.decluster(control_points, 2, true, program_run_context()));
    // The results come back in the order of the lattice, not of the input: (5, 0) was entered last
    // and is second. They are placed at the nodes, so the point from x = 2.5 has left its own
    // position.
    ASSERT_EQ(control_points.size(), 3u);
    EXPECT_EQ(control_points[0].x, 0);
    EXPECT_EQ(control_points[0].y, 0);
    EXPECT_EQ(control_points[0].z, 2.75);
    EXPECT_EQ(control_points[1].x, 5);
    EXPECT_EQ(control_points[1].z, -1);
    EXPECT_EQ(control_points[2].x, 10);
    EXPECT_EQ(control_points[2].y, 10);
    EXPECT_EQ(control_points[2].z, 7);
    // Resolution is the number of cells along an axis, so there is one node more: 2 cells give 3
    // columns.
    EXPECT_EQ(g.ncols, 3);
    EXPECT_EQ(g.nrows, 3);
    EXPECT_EQ(last_grid_dimensions().xmin, 123) << "the pass leaves the last gridding dimensions alone";
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Declustering Results:\rOriginal Population = 6.\rPopulation After "
                                   "Deduping/Declustering = 3.\rPopulation Difference = 3.");
}

TEST_F(ControlPoints, DeclusterRefusesCellsWithoutSize)
{
    // Equal x in the third case gives a cell width of 0 / 5 = 0, and equal y does the same in the
    // fourth. In the last, 16384 / 2^20 is 1/64, while neighbouring doubles near 1e20 are 16384
    // apart, so adding the width would not move the coordinate.
    const struct {
        std::vector<xyz_point> points;
        int resolution;
        const char* message_part;
    } cases[] = {
        {{{0, 0, 1}, {1, 1, 2}}, 0, "DECLUSTER RESOLUTION is 0"},
        {{{0, 0, 1}, {1, 1, 2}}, -3, "DECLUSTER RESOLUTION is -3"},
        {{{4, 0, 1}, {4, 1, 2}}, 5, "no declustering cell along x"},
        {{{0, 7, 1}, {1, 7, 2}}, 5, "no declustering cell along y"},
        // A cell far below the coordinates' precision: the lattice cannot
        // be stepped.
        {{{1e20, 0, 1}, {1e20 + 16384, 1, 2}}, 1 << 20, "no declustering cell along x"},
    };
    for (const auto& c : cases) {
        control_points = c.points;
        message_scope messages;
        grid_object g;
        // The statistics are switched off in this call, but a refusal has to be reported all the
        // same.
        EXPECT_FALSE(g.decluster(control_points, c.resolution, false, program_run_context()));
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find(c.message_part), std::string::npos) << messages.texts()[0];
        // A refused pass must leave the points in place, since the caller still holds them.
        EXPECT_EQ(control_points.size(), c.points.size());
    }
}

TEST_F(ControlPoints, DeclusterPointsFollowsTheSettings)
{
    control_points = {{0, 0, 1}, {0, 0, 3}, {1, 1, 5}};
    settings_store->write_bool("DECLUSTER", "DECLUSTER", false);
    settings_store->write_integer("DECLUSTER", "RESOLUTION", 1);
    settings_store->write_bool("DECLUSTER", "SHOW_STATS", false);
    message_scope messages;
    // Switched off, the step reports success and leaves the points alone, so a caller can run it
    // without asking first. The options are read from the store again for the second call; that is
    // how the changed switch takes effect.
    EXPECT_TRUE(decluster_points(control_points, read_decluster_switch_options(), program_run_context()));
    EXPECT_EQ(control_points.size(), 3u);
    settings_store->write_bool("DECLUSTER", "DECLUSTER", true);
    EXPECT_TRUE(decluster_points(control_points, read_decluster_switch_options(), program_run_context()));
    ASSERT_EQ(control_points.size(), 2u);
    // The two points at (0, 0) merge to (1 + 3) / 2 = 2, and (1, 1) falls on the other corner of
    // the single cell, so it stays separate.
    EXPECT_EQ(control_points[0].z, 2);
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
