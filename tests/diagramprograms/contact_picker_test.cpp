// The contact picker's logic without a window: the world-pixel
// transforms and best fit, picking (the nearest log, the depth, the
// checked contacts), adjusting, the compass pans, the realignment of the
// grid with an edited unit list and the correlation; then, on a project,
// loading and saving the picks and PICK_STRAT's plot and hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/commands.h"
#include "boreholedb/well_picks.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "diagramprograms/contact_picker.h"
#include "diagramprograms/e2_object.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The model is set up with three units, so every grid row has seven columns: the borehole's name,
// then top and base for each unit. The unit at index u has its top in column 1 + 2u and its base
// in column 2 + 2u, so B, at index 1, takes columns 3 and 4.
struct ContactPickerLogic : ::testing::Test {
    contact_picker_model m;
    void SetUp() override
    {
        // Depth cells are read with these separators, so they are set before any test touches the
        // grid.
        set_locale_separators({".", ","});
        m.set_units({{1, "A", 255}, {2, "B", 65280}, {3, "C", 16711680}});
    }
    void TearDown() override
    {
        // The separators are global, not part of the model, and the cell-reading test changes
        // them; they are put back so that the next test reads "12.5" as expected.
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
    // Two logs at x 0 and 10, collars at 100 and 90.
    void two_logs()
    {
        // Each position is an id, a name, the log's x and its collar elevation. Position i belongs
        // to grid row i + 1, because row 0 holds the titles; a new position needs its row as well.
        m.positions = {{1, "BH-1", 0, 100}, {2, "BH-2", 10, 90}};
        // The column count comes from the units, so set_units has to run first. The resize gives
        // blank cells only to the rows it adds.
        m.grid.resize(3, std::vector<std::string>(m.col_count()));
        m.grid[1][0] = "BH-1";
        m.grid[2][0] = "BH-2";
    }
    std::vector<std::string> row(int r) const { return m.grid[r]; }
};

TEST_F(ContactPickerLogic, WorldAndPixelsAtTwoScalesAndBestFit)
{
    // 100 x 50 world units on 200 x 100 pixels at 100 ppi: 50 units per
    // inch both ways; on 400 x 100 pixels 25 across, 50 down, and best fit
    // takes 50 for both, widening the x range to 200.
    struct scale_case {
        // The scales are world units per inch. The point x, y in world units has to land on pixel
        // px, py and come back from it.
        int width, height;
        bool best_fit;
        double x_scale, y_scale, x_range;
        double x, y;
        int px, py;
    };
    // In the first case 200 pixels at 100 ppi are 2 inches, so 100 units give 50 per inch. World x
    // 25 is half an inch, pixel 50; world y 10 is 20 pixels above the bottom of a 100-pixel image,
    // and since pixels count down from the top that is 80. With best fit x starts at -50, so x 25
    // lies 75 units in, at pixel 150.
    const scale_case cases[] = {
        {200, 100, false, 50, 50, 100, 25, 10, 50, 80},
        {400, 100, false, 25, 50, 100, 25, 10, 100, 80},
        // Best fit widens the x range about the centre: -50 to 150.
        {400, 100, true, 50, 50, 200, 25, 10, 150, 80},
    };
    for (const scale_case& c : cases) {
        contact_picker_model v;
        v.view_x_min = 0, v.view_y_min = 0, v.view_x_max = 100, v.view_y_max = 50;
        v.x_range = 100, v.y_range = 50;
        v.image_width = c.width, v.image_height = c.height, v.ppi = 100;
        v.best_fit = c.best_fit;
        // The scales follow from the ranges, the image size and the ppi, so rescale has to come
        // after all of them and before any transform. With best fit it also changes x_range, which
        // is why the range is checked afterwards.
        v.rescale();
        EXPECT_DOUBLE_EQ(v.x_scale, c.x_scale) << c.width << c.best_fit;
        EXPECT_DOUBLE_EQ(v.y_scale, c.y_scale);
        EXPECT_DOUBLE_EQ(v.x_range, c.x_range);
        EXPECT_EQ(v.pixel_x(c.x), c.px);
        EXPECT_EQ(v.pixel_y(c.y), c.py);
        // The way back is exact here because each chosen point falls on a whole pixel.
        EXPECT_DOUBLE_EQ(v.world_x(c.px), c.x);
        EXPECT_DOUBLE_EQ(v.world_y(c.py), c.y);
    }
}

TEST_F(ContactPickerLogic, TheExtentsAreWidenedByAFraction200OfTheirWidth)
{
    // The margin is 400 / 200 = 2 and is used on all four sides. The height of 150 plays no part:
    // its own two-hundredth would be 0.75, but y still goes from -50 to -52 and from 100 to 102.
    m.set_extents(0, -50, 400, 100);
    EXPECT_DOUBLE_EQ(m.view_x_min, -2);
    EXPECT_DOUBLE_EQ(m.view_x_max, 402);
    EXPECT_DOUBLE_EQ(m.view_y_min, -52);
    EXPECT_DOUBLE_EQ(m.view_y_max, 102);
}

TEST_F(ContactPickerLogic, ZoomTakesTheRectanglesCornersUnlessItIsFlat)
{
    // With 100 units on 100 pixels, one pixel is one unit: world x equals the pixel, and world y
    // is 100 less the pixel.
    m.view_x_min = 0, m.view_y_min = 0, m.x_range = 100, m.y_range = 100;
    m.image_width = m.image_height = 100, m.ppi = 100;
    m.rescale();
    // Both corners have x 10, so the rectangle has no width and could give no scale; it is refused
    // and the view stays as it was.
    EXPECT_FALSE(m.zoom_to_rectangle(10, 10, 10, 50));
    EXPECT_DOUBLE_EQ(m.x_range, 100);
    // The corners come in as bottom right, then top left, so they have to be sorted. Pixels 10 to
    // 60 give x 10 to 60, and pixel rows 80 and 30 give y 20 and 70.
    ASSERT_TRUE(m.zoom_to_rectangle(60, 80, 10, 30));
    EXPECT_DOUBLE_EQ(m.view_x_min, 10);
    EXPECT_DOUBLE_EQ(m.view_x_max, 60);
    EXPECT_DOUBLE_EQ(m.view_y_min, 20);
    EXPECT_DOUBLE_EQ(m.view_y_max, 70);
    // The zoom rescales by itself: 50 units now fill the one inch of image, with no call to
    // rescale from here.
    EXPECT_DOUBLE_EQ(m.x_scale, 50);
}

TEST_F(ContactPickerLogic, AClickSetsTheCheckedContactsOfTheNearestLog)
{
    two_logs();
    // At 1 ppi, 20 units on 20 pixels and 100 on 100 make one pixel one unit, with x starting at
    // -5. Pixel 14 is therefore world x 9, and pixel row 25 is world y 75.
    m.view_x_min = -5, m.view_y_min = 0, m.x_range = 20, m.y_range = 100;
    m.image_width = 20, m.image_height = 100, m.ppi = 1;
    m.rescale();
    // x 5 lies as far from both logs: the first is taken.
    EXPECT_EQ(m.nearest_position(5), 0);
    // Here BH-1 is 5.01 away and BH-2 only 4.99, so the second log wins as soon as the tie is
    // broken.
    EXPECT_EQ(m.nearest_position(5.01), 1);
    // A model without logs answers -1, which must not be used as an index into the positions.
    EXPECT_EQ(contact_picker_model().nearest_position(3), -1);

    // A's base and B's top checked: one click at pixel (14, 25), world
    // (9, 75) on BH-2 with its collar at 90, sets both to 15.
    m.checked = {false, true, true, false, false, false};
    // The flags leave out the name column, so flag i stands for grid column i + 1: flags 1 and 2
    // are reported as columns 2 and 3.
    std::vector<int> set;
    // The result is the position's index, 1 for BH-2, while the depths are written to grid row 2.
    EXPECT_EQ(m.pick(14, 25, &set), 1);
    EXPECT_EQ(set, (std::vector<int>{2, 3}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"BH-2", "", "15.0", "15.0", "", "", ""}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"BH-1", "", "", "", "", "", ""}));
}

TEST_F(ContactPickerLogic, TheDepthOfAClick)
{
    two_logs();
    struct depth_case {
        bool hang;
        double y;
        double depth;
    };
    // When the logs hang, their collars lie at world y 0 and the depth is -y, held at 0 for clicks
    // above that line. Otherwise the depth is the collar less y and may be negative, as 90 - 95 =
    // -5.
    const depth_case cases[] = {
        {false, 75, 15},  // collar 90 - 75
        {false, 95, -5},  // above the collar without hanging
        {true, -12.5, 12.5},
        {true, 3, 0},  // above the collar line when hung
        {true, 0, 0},
    };
    for (const depth_case& c : cases) {
        m.hang_from_kb = c.hang;
        EXPECT_DOUBLE_EQ(m.pick_depth(1, c.y), c.depth) << c.hang << " " << c.y;
    }
    m.hang_from_kb = true;
    // The caption is given no log, so it can show a depth only when all logs hang from y 0;
    // otherwise it shows the world y itself as an elevation.
    EXPECT_EQ(m.caption_at(-12.345), "Contact Picker: Depth = 12.35");
    m.hang_from_kb = false;
    EXPECT_EQ(m.caption_at(-12.345), "Contact Picker: Elevation = -12.35");
}

TEST_F(ContactPickerLogic, AdjustingSkipsTheFirstUnitAndUnitsWithoutABase)
{
    two_logs();
    // Two decimals are an upper limit: the adjusted 11 is written as 11.0, not 11.00, and 19.5
    // stays 19.5.
    m.decimals = 2;
    // BH-1: A 0-10, B 12-20 (gap closed at 11), C 19-30 (overlap with the
    // adjusted B base: 19.5). BH-2: B has no base, C's top stays since its
    // upper neighbour has none.
    m.grid[1] = {"BH-1", "0", "10", "12", "20", "19", "30"};
    m.grid[2] = {"BH-2", "1", "4", "6", "", "8", "9"};
    // Each contact between neighbours moves to the mean of the upper base and the lower top: (10 +
    // 12) / 2 = 11 and (20 + 19) / 2 = 19.5. The outer cells "0" and "30" keep their text as
    // entered. In BH-2 the gap from 4 to 6 stays open because B has no base.
    m.adjust_contacts();
    EXPECT_EQ(row(1), (std::vector<std::string>{"BH-1", "0", "11.0", "11.0", "19.5", "19.5", "30"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"BH-2", "1", "4", "6", "", "8", "9"}));
}

TEST_F(ContactPickerLogic, CompassSectorsAndPans)
{
    struct sector_case {
        // Azimuths run clockwise from north; dx counts views to the east and dy views to the
        // north.
        double azimuth;
        int dx, dy;
    };
    // The values sit on both sides of each sector's edge. Azimuths act as if rounded to whole
    // degrees: 23.4 is still north, 23.6 is north-east, and 359.6 comes round to north again.
    const sector_case sectors[] = {{0, 0, 1},    {23, 0, 1},    {23.4, 0, 1},  {23.6, 1, 1}, {24, 1, 1},
                                   {72, 1, 1},   {73, 1, 0},    {113, 1, 0},   {114, 1, -1}, {158, 1, -1},
                                   {159, 0, -1}, {203, 0, -1},  {204, -1, -1}, {248, -1, -1}, {249, -1, 0},
                                   {293, -1, 0}, {294, -1, 1},  {338, -1, 1},  {339, 0, 1},  {359.6, 0, 1}};
    for (const sector_case& c : sectors) {
        const compass_pan pan = contact_picker_model::compass_direction(c.azimuth);
        EXPECT_EQ(pan.dx, c.dx) << c.azimuth;
        EXPECT_EQ(pan.dy, c.dy) << c.azimuth;
    }
    // A 90-pixel compass: 20 pixels east of the centre pans half a view,
    // 40 pixels north a whole one.
    m.view_x_min = 0, m.view_y_min = 0, m.view_x_max = 100, m.view_y_max = 60, m.x_range = 100, m.y_range = 60;
    m.image_width = 100, m.image_height = 60, m.ppi = 100;
    m.rescale();
    // The arguments are the click and then the compass's size, so the centre is at (45, 45). Half
    // of the x range of 100 moves the view from 0 to 50 and leaves y alone.
    compass_pan pan = m.compass_click(65, 45, 90, 90);
    EXPECT_FALSE(pan.whole);
    EXPECT_DOUBLE_EQ(m.view_x_min, 50);
    EXPECT_DOUBLE_EQ(m.view_y_min, 0);
    // Pixel rows count downwards, so row 5 is 40 pixels north of the centre. The pan starts from
    // the view the last click left: x stays at 50 while y goes up by the whole range of 60.
    pan = m.compass_click(45, 5, 90, 90);
    EXPECT_TRUE(pan.whole);
    EXPECT_DOUBLE_EQ(m.view_x_min, 50);
    EXPECT_DOUBLE_EQ(m.view_y_min, 60);
    EXPECT_DOUBLE_EQ(m.view_y_max, 120);
}

TEST_F(ContactPickerLogic, RealignmentAfterUnitsAddedRemovedAndSwapped)
{
    // The cells hold labels instead of depths, so the test can follow each one; realigning moves
    // text and does not read it as numbers.
    two_logs();
    m.grid[1] = {"BH-1", "a1", "a2", "b1", "b2", "c1", "c2"};
    m.grid[2] = {"BH-2", "", "x", "", "", "", "y"};
    struct realign_case {
        std::vector<picker_unit> list;
        std::vector<std::string> titles;
        std::vector<std::string> row1;
    };
    const realign_case cases[] = {
        // D added between A and B.
        {{{1, "A", 0}, {4, "D", 0}, {2, "B", 0}, {3, "C", 0}},
         {"Borehole", "A Top", "A Base", "D Top", "D Base", "B Top", "B Base", "C Top", "C Base"},
         {"BH-1", "a1", "a2", "", "", "b1", "b2", "c1", "c2"}},
        // B removed: its columns end at the right.
        {{{1, "A", 0}, {3, "C", 0}},
         {"Borehole", "A Top", "A Base", "C Top", "C Base", "B Top", "B Base"},
         {"BH-1", "a1", "a2", "c1", "c2", "b1", "b2"}},
        // A and C swapped.
        {{{3, "C", 0}, {2, "B", 0}, {1, "A", 0}},
         {"Borehole", "C Top", "C Base", "B Top", "B Base", "A Top", "A Base"},
         {"BH-1", "c1", "c2", "b1", "b2", "a1", "a2"}},
    };
    for (const realign_case& c : cases) {
        // realign changes the grid, the units and the checked flags, so each case starts from its
        // own copy.
        contact_picker_model r = m;
        r.realign(c.list);
        EXPECT_EQ(r.grid[0], c.titles);
        EXPECT_EQ(r.grid[1], c.row1);
        EXPECT_EQ(r.grid[2].size(), c.titles.size());
        // The flags follow the new unit list, not the grid's width. With B removed there are four
        // flags, although the grid keeps seven columns and B's texts at the right.
        EXPECT_EQ(r.checked.size(), 2 * c.list.size());
        EXPECT_EQ(r.units.size(), c.list.size());
    }
    contact_picker_model r = m;
    r.realign({{3, "C", 0}, {2, "B", 0}, {1, "A", 0}});
    // Empty cells move with their unit too: A's base "x" goes from column 2 to column 6, and C's
    // base "y" from column 6 to column 2.
    EXPECT_EQ(r.grid[2], (std::vector<std::string>{"BH-2", "", "y", "", "", "", "x"}));
}

TEST_F(ContactPickerLogic, CorrelationFillsOnlyWhereBothRowsHoldTopAndBase)
{
    two_logs();
    // A: both complete (fill, top line, base line); B: BH-2 lacks its base
    // (a top line only); C: nothing in BH-2.
    m.grid[1] = {"BH-1", "0", "10", "10", "20", "20", "30"};
    m.grid[2] = {"BH-2", "0", "5", "5", "", "", ""};
    // Depths become elevations below each log's own collar, 100 for BH-1 and 90 for BH-2.
    const std::vector<correlation_figure> f = m.correlation();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].kind, correlation_figure::fill);
    EXPECT_EQ(f[0].colour, 255);
    // The corners go round the outline: BH-1's base 100 - 10 = 90 and top 100, then BH-2's top 90
    // and base 90 - 5 = 85. Listing top before base on both logs would make the sides cross.
    EXPECT_EQ(std::vector<double>(f[0].y, f[0].y + 4), (std::vector<double>{90, 100, 90, 85}));
    EXPECT_EQ(std::vector<double>(f[0].x, f[0].x + 4), (std::vector<double>{0, 0, 10, 10}));
    EXPECT_EQ(f[1].kind, correlation_figure::line);
    // The width tells the two lines apart: 3 for a unit's top, 1 for its base.
    EXPECT_EQ(f[1].width, 3);
    EXPECT_EQ(f[2].width, 1);
    EXPECT_EQ(f[2].y[1], 85);
    EXPECT_EQ(f[3].kind, correlation_figure::line);
    EXPECT_EQ(f[3].colour, 65280);
    EXPECT_EQ(f[3].width, 3);
    // B's tops are at depth 10 under collar 100 and depth 5 under collar 90. Its missing base in
    // BH-2 costs it the fill and the base line but not this one.
    EXPECT_EQ(f[3].y[0], 90);
    EXPECT_EQ(f[3].y[1], 85);
}

TEST_F(ContactPickerLogic, CellsAreReadWithTheLocalesSeparators)
{
    // ok and value answer different questions: a blank cell is readable but holds no depth, while
    // "deep" is not readable at all. Saving needs the difference, to clear a depth in one case and
    // refuse the borehole in the other.
    struct cell_case {
        std::string decimal, thousand, text;
        bool ok;
        std::optional<double> value;
    };
    const cell_case cases[] = {
        {".", ",", "1,234.5", true, 1234.5}, {",", ".", "1.234,5", true, 1234.5}, {".", ",", "", true, {}},
        {".", ",", "  ", true, {}},          {".", ",", "deep", false, {}},       {".", ",", "12.5", true, 12.5},
    };
    for (const cell_case& c : cases) {
        set_locale_separators({c.decimal, c.thousand});
        // The flag starts out true, so the "deep" case passes only if cell_depth itself clears it.
        bool ok = true;
        const auto v = contact_picker_model::cell_depth(c.text, ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// On a project: the grid loaded from the database and saved back.
struct ContactPickerProject : unit_grids_test::UnitGridsFixture {
    void SetUp() override
    {
        // The base fixture comes first, as the statements below need its open project.
        UnitGridsFixture::SetUp();
        set_locale_separators({".", ","});
        for (int id = 1; id <= 4; ++id)
            sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background) VALUES (" + std::to_string(id) +
                ", 'U" + std::to_string(id) + "', " + std::to_string(id) + ", " + std::to_string(100 + id) + ");");
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "NeedXYZCalc) VALUES (1, 'BH-1', 0, 0, 100, 60, 1, 1, 0), (2, 'BH-2', 300, 400, 80, 60, 1, 1, 0), "
            "(3, 'BH-3', 900, 400, 90, 60, 1, 1, 0);");
        // BH-1: U2 twice (the later row at 30-40 shows), a comment on U1,
        // and a row of U4, which the picker's list leaves out (as after
        // Edit Formations removed it).
        sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2, Comment) VALUES "
            "(1, 1, 0, 10, 'soil'), (1, 2, 10, 20, 'upper'), (1, 3, 20, 30, NULL), (1, 2, 30, 40, 'lower'), "
            "(1, 4, 40, 50, 'old'), (2, 1, 0, 5, NULL), (2, 3, 5, 25, 'sand');");
        // The section runs through all three holes, while the picks below name only the first two;
        // the grid therefore shows two boreholes and PICK_STRAT's profile three.
        sql("INSERT INTO Section (X, Y) VALUES (0, 0), (300, 400), (900, 400);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        TWellPick& picks = WellPicks();
        picks.Clear();
        for (int id : {1, 2}) picks.Add(id);
        picks.Save();
    }
    void TearDown() override
    {
        set_locale_separators({".", ","});
        UnitGridsFixture::TearDown();
    }
    // The units are set before the picks are loaded because they decide the columns. U4 is left
    // out on purpose, so its stored row has no place in the grid.
    contact_picker_model loaded()
    {
        contact_picker_model m;
        m.set_units({{1, "U1", 101}, {2, "U2", 102}, {3, "U3", 103}});
        std::unique_ptr<db_record_set> locations = dm->OpenPickedLocations();
        m.load_picks(*locations, dm->connection());
        return m;
    }
    // type1 is SQLite's storage class of Depth1, which shows that a depth was stored as a number
    // and not as the cell's text. A missing depth reads as an empty string.
    struct strat_row {
        int64_t unit;
        std::string depth1, depth2, type1, comment;
        bool operator==(const strat_row&) const = default;
    };
    std::vector<strat_row> rows(int64_t borehole)
    {
        std::vector<strat_row> out;
        db_statement q = dm->connection().prepare(
            "SELECT StratTypeId, Depth1, Depth2, typeof(Depth1), ifnull(Comment, '') FROM Stratigraphy WHERE BhId = ?1 "
            "ORDER BY StratTypeId, Depth1");
        q.bind(1, borehole);
        while (q.next_row()) out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4)});
        return out;
    }
};

TEST_F(ContactPickerProject, TheGridShowsThePicksRowsWithTheLaterRowOfARepeatedUnit)
{
    const contact_picker_model m = loaded();
    ASSERT_EQ(m.row_count(), 3);
    EXPECT_EQ(m.grid[0], (std::vector<std::string>{"Borehole", "U1 Top", "U1 Base", "U2 Top", "U2 Base", "U3 Top",
                                                    "U3 Base"}));
    // U2 has rows at 10-20 and 30-40 but only one pair of columns, so the earlier row is hidden.
    EXPECT_EQ(m.grid[1], (std::vector<std::string>{"BH-1", "0.0", "10.0", "30.0", "40.0", "20.0", "30.0"}));
    EXPECT_EQ(m.grid[2], (std::vector<std::string>{"BH-2", "0.0", "5.0", "", "", "5.0", "25.0"}));
    ASSERT_EQ(m.positions.size(), 2u);
    EXPECT_EQ(m.positions[1].name, "BH-2");
}

TEST_F(ContactPickerProject, SavingKeepsTheRowsTheGridCannotShowAndTheComments)
{
    contact_picker_model m = loaded();
    // The thousands separator belongs to the cell only: "1,234.5" has to reach the table as the
    // number 1234.5.
    m.grid[1] = {"BH-1", "0", "1,234.5", "", "", "20", "30"};  // U2's shown row goes
    m.grid[2] = {"BH-2", "0", "6.5", "6.5", "9", "", ""};      // U2 new, U3 goes
    std::vector<std::string> messages;
    ASSERT_TRUE(m.save_picks(dm->connection(), messages)) << ::testing::PrintToString(messages);
    EXPECT_TRUE(messages.empty());
    // Blanking U2 deletes the shown row at 30-40, while the hidden one at 10-20 stays with its
    // comment. U4's row is gone, since that unit is not in the picker's list. U1 keeps "soil"
    // although its base changed.
    EXPECT_EQ(rows(1), (std::vector<strat_row>{{1, "0.0", "1234.5", "real", "soil"},
                                               {2, "10.0", "20.0", "real", "upper"},
                                               {3, "20.0", "30.0", "real", ""}}));
    // A comment stays with its unit's row: U3's "sand" goes when U3 is blanked and does not pass
    // to the new U2.
    EXPECT_EQ(rows(2), (std::vector<strat_row>{{1, "0.0", "6.5", "real", ""}, {2, "6.5", "9.0", "real", ""}}));
    // The contacts' coordinates are due again.
    db_statement q = dm->connection().prepare("SELECT NeedXYZCalc FROM Location WHERE BhId = 1");
    ASSERT_TRUE(q.next_row());
    // SetUp stored 0 here, so the 1 comes from the save.
    EXPECT_EQ(q.integer(0), 1);
}

TEST_F(ContactPickerProject, ACellThatIsNoNumberLeavesItsBoreholeAsItWas)
{
    contact_picker_model m = loaded();
    const std::vector<strat_row> before = rows(1);
    // Column 5 is the top of U3, the title the message has to name.
    m.grid[1][5] = "twenty";
    m.grid[2] = {"BH-2", "0", "7", "", "", "7", "25"};
    std::vector<std::string> messages;
    // Each borehole is saved or refused by itself. The result is false because of BH-1, yet BH-2's
    // new depths are in the table, so false does not mean that nothing was written.
    EXPECT_FALSE(m.save_picks(dm->connection(), messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("BH-1"), std::string::npos);
    EXPECT_NE(messages[0].find("U3 Top"), std::string::npos);
    EXPECT_EQ(rows(1), before);
    EXPECT_EQ(rows(2), (std::vector<strat_row>{{1, "0.0", "7.0", "real", ""}, {3, "7.0", "25.0", "real", "sand"}}));

}

TEST_F(ContactPickerProject, AUnitWithOneDepthIsStoredUnlessTheDatabaseRequiresBoth)
{
    contact_picker_model m = loaded();
    // U2 gets a top at 8 and no base.
    m.grid[2] = {"BH-2", "0", "7", "8", "", "7", "25"};
    std::vector<std::string> messages;
    EXPECT_TRUE(m.save_picks(dm->connection(), messages)) << ::testing::PrintToString(messages);
    EXPECT_EQ(rows(2), (std::vector<strat_row>{{1, "0.0", "7.0", "real", ""},
                                               {2, "8.0", "", "real", ""},
                                               {3, "7.0", "25.0", "real", "sand"}}));

    // A project made when the table held both depths as required: the
    // borehole is left as it was and the unit named.
    ASSERT_TRUE(dm->connection().execute(
        "DROP TABLE Stratigraphy; CREATE TABLE Stratigraphy (StratId INTEGER PRIMARY KEY AUTOINCREMENT, BhId INTEGER "
        "NOT NULL, StratTypeId INTEGER NOT NULL, Depth1 FLOAT NOT NULL, Depth2 FLOAT NOT NULL, Comment VARCHAR(255), "
        "X1 FLOAT, Y1 FLOAT, Z1 FLOAT, X2 FLOAT, Y2 FLOAT, Z2 FLOAT);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 1, 0, 5);"));
    // The rows are read after the table is rebuilt, so they hold just the one row inserted above.
    // The model still has the half-filled U2, and saving it again now meets the NOT NULL columns.
    const std::vector<strat_row> before = rows(2);
    messages.clear();
    EXPECT_FALSE(m.save_picks(dm->connection(), messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("BH-2"), std::string::npos);
    EXPECT_NE(messages[0].find("U2 Base is empty, and this project database requires both depths"), std::string::npos)
        << messages[0];
    EXPECT_EQ(rows(2), before);
}

TEST_F(ContactPickerProject, PickStratDrawsTheSectionAndHandsItToThePicker)
{
    register_boreholedb_commands();
    // Hanging the logs puts every collar at 0, so the elevations handed over are 0 and not the
    // stored 100, 80 and 90.
    settings_store->write_bool("PICK_CONTACTS", "HANG_FROM_KB", true);
    settings_store->write_integer("PICK_CONTACTS", "LOG_SPACING", 1);
    settings_store->write_float("PICK_CONTACTS", "MANUAL_SPACING", 0);
    std::string shown_file;
    std::vector<double> eastings, elevations;
    contact_picker_hooks().show_contact_picker = [&](const std::string& file, db_record_set& locations) {
        shown_file = file;
        for (locations.first(); !locations.eof(); locations.next()) {
            eastings.push_back(locations.field("Easting").as_real());
            elevations.push_back(locations.field("Elevation").as_real());
        }
        const std::vector<picker_unit> units = picker_units_from_cache();
        // An ASSERT in a lambda leaves only the lambda; it guards the index below but does not end
        // the test.
        ASSERT_EQ(units.size(), 4u);
        EXPECT_EQ(units[1].name, "U2");
        // The cache gives all four units in order, and SetUp gave each a background of 100 plus
        // its id.
        EXPECT_EQ(units[1].background, 102);
    };
    {
        e2_object e2;
        EXPECT_FALSE(e2.pick_strat(read_pick_contacts_options()).failed());
    }
    ASSERT_FALSE(shown_file.empty());
    EXPECT_TRUE(std::filesystem::exists(shown_file));
    EXPECT_FALSE(e2_test::replay_plot(shown_file).empty());
    std::filesystem::remove(shown_file);
    // Uniform spacing: three times the deepest hole (60) over two gaps.
    EXPECT_EQ(eastings, (std::vector<double>{0, 90, 180}));
    EXPECT_EQ(elevations, (std::vector<double>{0, 0, 0}));
    // The database is open again afterwards.
    EXPECT_TRUE(dm->connection().is_open());

    // Unattended: the plot (GENERAL 2D_OUTPUT) and no picker, the line in
    // the log.
    const std::string batch_plot =
        (std::filesystem::path(dm->connection().file()).parent_path() / "batch_profile.vs6").string();
    settings_store->write_string("GENERAL", "2D_OUTPUT", batch_plot);
    // The hook is still in place, so a name that stays empty proves the picker was not called.
    shown_file.clear();
    batch_mode = true;
    {
        e2_object e2;
        EXPECT_FALSE(e2.pick_strat(read_pick_contacts_options()).failed());
    }
    // batch_mode is a global; it is reset before the checks so that later tests do not run
    // unattended.
    batch_mode = false;
    EXPECT_TRUE(shown_file.empty());
    EXPECT_TRUE(status_shows(picker_not_shown_text));
    EXPECT_TRUE(std::filesystem::exists(batch_plot));
    std::filesystem::remove(batch_plot);
}

} // namespace
