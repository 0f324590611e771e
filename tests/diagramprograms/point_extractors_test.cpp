// The XYZG extractors: datasheet rows with coordinate suffixes, the row
// step, the inclusive range filter, text files with both delimiters and
// field orders, and the refusal of fewer than two points.
#include "striplogs/point_extractors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "tests/support/test_env.h"

namespace {

// Presents a table of strings as a datasheet. Its first row counts in row_count, so titles take
// row 0 as they do in a sheet.
datasheet_cells cells_of_rows(const std::vector<std::vector<std::string>>& rows)
{
    // The callback outlives this function and perhaps the caller's table, so it shares ownership
    // of a copy.
    auto table = std::make_shared<std::vector<std::vector<std::string>>>(rows);
    datasheet_cells cells;
    cells.row_count = int(rows.size());
    cells.cell = [table](int column, int row) {
        const auto& r = (*table)[size_t(row)];
        // A column past the end of a short row reads as an empty cell. The row is not checked and
        // must stay below row_count.
        return column < int(r.size()) ? r[size_t(column)] : std::string();
    };
    return cells;
}

class PointExtractors : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Off by default, so points are dropped for their range only after range_filter().
        settings_store->write_bool("XYZG_FILTER", "FILTER", false);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // Filters on g alone, with both limits given. A second call simply overwrites the first.
    void range_filter(double g_min, double g_max)
    {
        auto& s = *settings_store;
        s.write_bool("XYZG_FILTER", "FILTER", true);
        for (const char* k : {"X_FILTER", "Y_FILTER", "Z_FILTER"}) s.write_bool("XYZG_FILTER", k, false);
        s.write_bool("XYZG_FILTER", "G_FILTER", true);
        // No x, y or z in the rows is 0, so these limits would reject every row if a filter that
        // is switched off were still applied.
        for (const char* k : {"X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"}) s.write_float("XYZG_FILTER", k, 0);
        s.write_float("XYZG_FILTER", "G_MIN", g_min);
        s.write_float("XYZG_FILTER", "G_MAX", g_max);
    }
};

// Column 0 holds the row number, so fields 1 to 4 are X, Y, Z and G, and a row's index equals its
// "#" cell.
const std::vector<std::vector<std::string>> rows = {
    {"#", "X", "Y", "Z", "G"},     {"1", "10E", "20N", "-5", "1.5"}, {"2", "11", "21", "-6", "x"},
    {"3", "12W", "22S", "-7", "3"}, {"4", "13", "23", "-8", "4"},     {"5", "14", "24", "-9", "5"},
};

TEST_F(PointExtractors, DatasheetRowsStepAndSuffixes)
{
    // The caller's points are replaced.
    std::vector<xyzg_point> points = {{9, 9, 9, 9}};
    xyzg_ranges r;
    ASSERT_TRUE(extract_xyzg_datasheet_points(cells_of_rows(rows), 1, 2, 3, 4, 1, points, r));
    ASSERT_EQ(points.size(), 4u);  // row 2 has no readable g
    // Row 2 was dropped, so the second point is row 3, where the suffixes W and S make 12 and 22
    // negative.
    EXPECT_EQ(points[1].x, -12);
    EXPECT_EQ(points[1].y, -22);
    EXPECT_EQ(r.xmin, -12);
    EXPECT_EQ(r.xmax, 14);
    EXPECT_EQ(r.gmin, 1.5);
    EXPECT_EQ(r.gmax, 5);
    // The depths are negative, so the largest is row 1's -5.
    EXPECT_EQ(r.zmax, -5);
    // Every second row from row 1: rows 1, 3 and 5.
    ASSERT_TRUE(extract_xyzg_datasheet_points(cells_of_rows(rows), 1, 2, 3, 4, 2, points, r));
    // The step counts rows, not points found: row 2 is stepped over and its unreadable g plays no
    // part.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].g, 5);
}

TEST_F(PointExtractors, RangeFilterKeepsItsLimits)
{
    // The readable g values are 1.5, 3, 4 and 5. Both limits equal a value in the rows, so two
    // points remain only if the limits themselves are kept.
    range_filter(3, 4);
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    message_scope messages;
    ASSERT_TRUE(extract_xyzg_datasheet_points(cells_of_rows(rows), 1, 2, 3, 4, 1, points, r));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].g, 3);
    EXPECT_EQ(points[1].g, 4);
    // One point left is not enough.
    range_filter(5, 9);
    EXPECT_FALSE(extract_xyzg_datasheet_points(cells_of_rows(rows), 1, 2, 3, 4, 1, points, r));
    EXPECT_EQ(points.size(), 1u);
    // The scope covers both calls, so this is one message in all and the successful extraction
    // must add none.
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(PointExtractors, TextFilesOfBothDelimiters)
{
    // Delimiter 2 splits at runs of spaces: leading blanks and a fifth field do no harm, and "bad
    // line" is skipped, which leaves 3 of 4 lines. Delimiter 1 splits at tabs only, so the line
    // with spaces has no four fields and 2 remain.
    const struct {
        const char* text;
        int delimiter;
        size_t count;
    } cases[] = {
        {"  1   2  3 4\n5 6 7 8\nbad line\n9 10 11 12 13\r\n", 2, 3},
        {"1\t2\t3\t4\n5\t6\t7\t8\n1 2 3 4\n", 1, 2},
    };
    for (const auto& c : cases) {
        const std::string file = folder + "points.txt";
        test_env::write_file(file, c.text);
        std::vector<xyzg_point> points;
        xyzg_ranges r;
        ASSERT_TRUE(extract_xyzg_ascii_points(file, 1, 2, 3, 4, c.delimiter, points, r)) << c.text;
        ASSERT_EQ(points.size(), c.count);
        // Both texts have 5 6 7 8 as their second readable line, so one check serves both.
        EXPECT_EQ(points[1].x, 5);
        EXPECT_EQ(points[1].g, 8);
    }
    // Fields in another order: g first.
    const std::string file = folder + "swapped.txt";
    test_env::write_file(file, "40 1 2 3\n80 5 6 7\n");
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    // The numbers name the fields of x, y, z and g in that order, then the delimiter. With g in
    // field 1, "40 1 2 3" gives x 1 and g 40.
    ASSERT_TRUE(extract_xyzg_ascii_points(file, 2, 3, 4, 1, 2, points, r));
    EXPECT_EQ(points[0].g, 40);
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(r.gmax, 80);
}

TEST_F(PointExtractors, MissingFileOrOnePointFails)
{
    message_scope messages;
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    EXPECT_FALSE(extract_xyzg_ascii_points(folder + "none.txt", 1, 2, 3, 4, 2, points, r));
    EXPECT_TRUE(points.empty());
    const std::string file = folder + "one.txt";
    test_env::write_file(file, "1 2 3 4\n");
    EXPECT_FALSE(extract_xyzg_ascii_points(file, 1, 2, 3, 4, 2, points, r));
    // Questions and messages are added together, so the test asks for a notice of each failure
    // without fixing which kind it is.
    EXPECT_EQ(messages.questions.size() + messages.messages.size() >= 2, true);
}

} // namespace
