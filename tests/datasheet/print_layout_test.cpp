// The page layout of a printed datasheet, with every character 10 pixels
// wide and "My" 20 pixels high: L = 30, m = 5, widths plus 10.
#include <gtest/gtest.h>

#include "datasheet/print_layout.h"

namespace {
// Checks how a datasheet is split into printed pages. Each test fills a small grid, flags the
// chosen columns and hands both to the layout with this text measure, the text height and the page
// size, then reads widths, last used cell and page list from the returned print_layout. The
// measure depends on nothing but the length of a text, so the expected numbers can be worked out
// by hand.
int ten_per_character(const std::string& text) { return int(text.size()) * 10; }

// Flags are indexed by the column number itself, hence the extra slot for column 0. A number above
// datasheet_print_columns would write past the end.
std::vector<bool> columns(std::initializer_list<int> chosen)
{
    std::vector<bool> out(datasheet_print_columns + 1, false);
    for (int c : chosen) out[c] = true;
    return out;
}
}  // namespace

TEST(PrintLayout, ProposedColumnsAreTheFilledOnes)
{
    datasheet_grid g(100, 4);
    g.SetCell(1, 0, "Title only in 3");
    g.SetCell(1, 2, "a");
    g.SetCell(3, 3, "b");
    g.SetCell(99, 1, "c");
    const std::vector<bool> p = proposed_print_columns(g);
    EXPECT_TRUE(p[1]);
    EXPECT_FALSE(p[2]);
    EXPECT_TRUE(p[3]);
    EXPECT_TRUE(p[99]);
    EXPECT_FALSE(p[4]);
}

TEST(PrintLayout, MeasuresWidthsAndLastCell)
{
    datasheet_grid g(120, 20);
    g.SetCell(1, 0, "X");
    g.SetCell(1, 5, "12345");
    g.SetCell(2, 0, "Long title");
    g.SetCell(2, 12, "1");
    g.SetCell(4, 15, "not chosen");
    g.SetCell(100, 19, "never printed");
    // Column 1 takes its width from "12345" (50 + 10), column 2 from its title (100 + 10). Row 15
    // is filled only in an unchosen column, so the last row stays 12.
    const print_layout p = lay_out_datasheet_pages(g, columns({1, 2, 3}), ten_per_character, 20, 1000, 1000);
    EXPECT_EQ(p.line, 30);
    EXPECT_EQ(p.inset, 5);
    EXPECT_EQ(p.widths[1], 60);
    EXPECT_EQ(p.widths[2], 110);
    EXPECT_EQ(p.widths[3], 10) << "a chosen empty column keeps its title width";
    EXPECT_EQ(p.widths[4], -1);
    EXPECT_EQ(p.last_column, 2);
    EXPECT_EQ(p.last_row, 12);
    EXPECT_EQ(p.number_width, 30);  // "12" + 10
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].columns, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.pages[0].first_row, 1);
    EXPECT_EQ(p.pages[0].last_row, 12);
}

TEST(PrintLayout, LinesPerPage)
{
    datasheet_grid g(10, 3);
    g.SetCell(1, 1, "a");
    struct {
        // The counts follow (height - 1) / 30 rounded down: 300 gives 9, because a page of exactly
        // ten lines holds one less, and 301 gives 10.
        int height, lines;
    } cases[] = {{300, 9}, {301, 10}, {329, 10}, {330, 10}, {331, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(lay_out_datasheet_pages(g, columns({1}), ten_per_character, 20, 500, c.height).lines_per_page,
                  c.lines)
            << c.height;
}

TEST(PrintLayout, RowBandsShareARowAndColumnBandsComeFirst)
{
    // Page 310 high: 10 lines, the title and 9 rows; 25 rows in three
    // columns of width 110 and a page 280 wide (row numbers 30).
    datasheet_grid g(100, 26);
    // r % 10 keeps each text at ten characters, so two-digit rows don't widen a column beyond 110.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 3; ++c) g.SetCell(c, r, "v" + std::to_string(c) + "_" + std::to_string(r % 10) + "xxxxxx");
    // 30 + 110 + 110 = 250 fits into 280, a third column doesn't. Nine rows per page with one
    // repeated make the bands advance by eight.
    const print_layout p = lay_out_datasheet_pages(g, columns({1, 2, 3}), ten_per_character, 20, 280, 310);
    ASSERT_EQ(p.widths[1], 110);
    struct {
        int first, last;
        std::vector<int> cols;
    } pages[] = {{1, 9, {1, 2}},   {1, 9, {3}},   {9, 17, {1, 2}}, {9, 17, {3}},
                 {17, 25, {1, 2}}, {17, 25, {3}}};
    ASSERT_EQ(p.pages.size(), std::size(pages));
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        EXPECT_EQ(p.pages[i].first_row, pages[i].first) << i;
        EXPECT_EQ(p.pages[i].last_row, pages[i].last) << i;
        EXPECT_EQ(p.pages[i].columns, pages[i].cols) << i;
        // Every row of a page fits under its title row.
        EXPECT_LE((p.pages[i].last_row - p.pages[i].first_row + 2) * p.line, 310) << i;
    }
}

TEST(PrintLayout, ColumnWiderThanThePageGetsAPageOfItsOwn)
{
    datasheet_grid g(100, 3);
    g.SetCell(1, 1, "a");
    g.SetCell(2, 1, std::string(80, 'w'));  // 810 wide
    g.SetCell(3, 2, "c");
    // Column 3 would fit beside column 1, but the order of columns is kept, so it starts a third
    // page.
    const print_layout p = lay_out_datasheet_pages(g, columns({1, 2, 3}), ten_per_character, 20, 400, 1000);
    ASSERT_EQ(p.pages.size(), 3u);
    EXPECT_EQ(p.pages[0].columns, std::vector<int>{1});
    EXPECT_EQ(p.pages[1].columns, std::vector<int>{2});
    EXPECT_EQ(p.pages[2].columns, std::vector<int>{3});
}

TEST(PrintLayout, NoRowsNoPages)
{
    datasheet_grid g(100, 5);
    g.SetCell(1, 0, "Title");
    // Neither a title nor data in an unchosen column counts as a row to print.
    g.SetCell(2, 2, "not chosen");
    EXPECT_TRUE(lay_out_datasheet_pages(g, columns({1}), ten_per_character, 20, 400, 400).pages.empty());
    EXPECT_TRUE(lay_out_datasheet_pages(g, columns({}), ten_per_character, 20, 400, 400).pages.empty());
}
