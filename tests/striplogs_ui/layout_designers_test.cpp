// The logic of the 2D and 3D striplog layout designers without a window:
// packing, drops and sizing of the 2D columns; placing, dragging, squaring,
// snapping and aligning the 3D handles; and the LOG2D and LOG3D keys that
// hold both layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/ui/striplog_2d_layout.h"
#include "striplogs/ui/striplog_3d_layout.h"
#include "tests/support/test_env.h"

namespace {

struct LayoutDesigners : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        saved_program_folder = program_folder;
        program_folder = test_env::source_root();
        open_settings();
        // The installed defaults of every option, as the program starts with.
        messages = std::make_unique<message_scope>();
        ASSERT_FALSE(var_ini_object().build().failed());
    }
    void TearDown() override
    {
        messages.reset();
        settings_store.reset();
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    std::string saved_program_folder;
    std::unique_ptr<message_scope> messages;
};

int column_of(const char* stem)
{
    const int i = log2d_column_of_stem(stem);
    EXPECT_GE(i, 0) << stem;
    return i;
}

// Only the named columns on, at the given positions, in the store.
void store_2d_columns(const std::vector<std::pair<const char*, int>>& on)
{
    for (const log2d_column_entry& c : log2d_columns()) settings_store->write_bool("LOG2D", std::string("PLOT_") + c.stem, false);
    for (const auto& [stem, left] : on) {
        settings_store->write_bool("LOG2D", std::string("PLOT_") + stem, true);
        settings_store->write_integer("LOG2D", std::string(stem) + "_COLUMN_POSITION", left);
    }
}

int saved_position(const char* stem)
{
    return settings_store->read_integer("LOG2D", std::string(stem) + "_COLUMN_POSITION", -99999);
}

std::vector<std::string> stems_in_order(const striplog_2d_layout& layout)
{
    std::vector<std::string> stems;
    for (int i : layout.visible_order()) stems.push_back(log2d_columns()[static_cast<size_t>(i)].stem);
    return stems;
}

} // namespace

TEST_F(LayoutDesigners, TheColumnTableMatchesTheRenderersSlotsByStem)
{
    // The renderer has two slots more (the hydro-stratigraphy pair, with no
    // keys); every other slot is one of the designer's columns by its stem,
    // and the menus of the columns are the installed option blocks.
    std::set<std::string> renderer;
    for (int s = 0; s < striplog_slot_count; ++s)
        if (!striplog_slot_stem(s).empty()) renderer.insert(striplog_slot_stem(s));
    std::set<std::string> designer;
    for (const log2d_column_entry& c : log2d_columns()) designer.insert(c.stem);
    EXPECT_EQ(designer.size(), 31u);
    EXPECT_EQ(designer, renderer);
    EXPECT_EQ(log2d_columns()[log2d_axis_column].stem, std::string("AXIS"));
    EXPECT_EQ(log2d_column_options(column_of("PDATA_3")).caption, "P-Data Curve #3 Options");
    EXPECT_EQ(log2d_column_options(column_of("IDATA_2_TEXT")).menu, "LOG2D_IDATA_2_TEXT");
}

TEST_F(LayoutDesigners, TwoDimensionalPackingDropsAndSizing)
{
    // Depths, Axis and Lithology stored at 100, 40 and 70; then an action.
    struct drop_case {
        const char* name;
        const char* dragged;  // nullptr: only the load
        int dx;
        std::vector<std::string> order;
        std::vector<int> lefts;  // of order
    };
    const std::vector<drop_case> cases = {
        {"loaded", nullptr, 0, {"AXIS", "LITH", "DEPTHBAR"}, {25, 30, 49}},
        // Depths' left edge 49 - 21 = 28 lies between Axis (25) and Lithology (30).
        {"between two columns", "DEPTHBAR", -21, {"AXIS", "DEPTHBAR", "LITH"}, {25, 30, 49}},
        {"left of all", "LITH", -10, {"LITH", "AXIS", "DEPTHBAR"}, {25, 44, 49}},
        {"right of all", "AXIS", 100, {"LITH", "DEPTHBAR", "AXIS"}, {25, 44, 63}},
        {"a small move keeps the order", "LITH", 3, {"AXIS", "LITH", "DEPTHBAR"}, {25, 30, 49}},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.name);
        store_2d_columns({{"DEPTHBAR", 100}, {"AXIS", 40}, {"LITH", 70}});
        striplog_2d_layout layout;
        layout.load();
        if (c.dragged) {
            const int i = column_of(c.dragged);
            layout.move_by(i, c.dx);
            layout.drop(i);
            EXPECT_EQ(layout.current(), i);
        }
        EXPECT_EQ(stems_in_order(layout), c.order);
        layout.save();
        for (size_t k = 0; k < c.order.size(); ++k) EXPECT_EQ(saved_position(c.order[k].c_str()), c.lefts[k]) << c.order[k];
    }
}

TEST_F(LayoutDesigners, ShiftSizingAPanelPushesTheLaterPositionsAndKeepsTheOrder)
{
    store_2d_columns({{"DEPTHBAR", 100}, {"AXIS", 40}, {"LITH", 70}});
    striplog_2d_layout layout;
    layout.load();
    const int axis = column_of("AXIS");
    // Sizing only above 20 pixels.
    EXPECT_FALSE(layout.size_to(axis, 20));
    EXPECT_EQ(layout.at(axis).width, 5);
    ASSERT_TRUE(layout.size_to(axis, 35));
    layout.drop(axis);
    layout.save();
    EXPECT_EQ(stems_in_order(layout), (std::vector<std::string>{"AXIS", "LITH", "DEPTHBAR"}));
    EXPECT_EQ(saved_position("AXIS"), 25);
    EXPECT_EQ(saved_position("LITH"), 30 + 30);
    EXPECT_EQ(saved_position("DEPTHBAR"), 49 + 30);
    // No width is saved: a new designer packs with the table's widths again.
    striplog_2d_layout again;
    again.load();
    EXPECT_EQ(again.at(axis).width, 5);
    EXPECT_EQ(again.at(column_of("LITH")).left, 30);
}

TEST_F(LayoutDesigners, CheckAllRestoresTheIndexOrderAndUncheckAllKeepsTheAxis)
{
    // Every column on in reverse order.
    std::vector<std::pair<const char*, int>> reversed;
    for (int i = 0; i < log2d_column_count; ++i) reversed.push_back({log2d_columns()[static_cast<size_t>(i)].stem, 1000 - i});
    store_2d_columns(reversed);
    settings_store->write_bool("LOG2D", "PLOT_TITLE", false);
    striplog_2d_layout layout;
    layout.load();
    EXPECT_EQ(layout.visible_order().front(), log2d_column_count - 1);
    layout.set_current(7);

    layout.check_all();
    EXPECT_TRUE(layout.title());
    EXPECT_EQ(layout.current(), 0);
    int left = striplog_2d_layout::packed_left;
    for (int i = 0; i < log2d_column_count; ++i) {
        EXPECT_TRUE(layout.at(i).checked) << i;
        EXPECT_EQ(layout.at(i).left, left) << log2d_columns()[static_cast<size_t>(i)].stem;
        left += log2d_columns()[static_cast<size_t>(i)].width;
    }
    // "LOG TITLE" stands half its width left of the Axis panel.
    EXPECT_EQ(layout.title_left(60), 25 + 19 - 30);

    layout.uncheck_all();
    EXPECT_FALSE(layout.title());
    for (int i = 0; i < log2d_column_count; ++i) EXPECT_EQ(layout.at(i).checked, i == log2d_axis_column) << i;
    layout.lay_out();
    layout.save();
    EXPECT_TRUE(read_setting_boolean("LOG2D", "PLOT_AXIS"));
    EXPECT_FALSE(read_setting_boolean("LOG2D", "PLOT_LITH"));
    EXPECT_FALSE(read_setting_boolean("LOG2D", "PLOT_TITLE"));
    EXPECT_EQ(saved_position("AXIS"), 25);
}

TEST_F(LayoutDesigners, TwoDimensionalTreeEditsOfABoxOrPositionReachThePreview)
{
    store_2d_columns({{"DEPTHBAR", 100}, {"AXIS", 40}, {"LITH", 70}});
    striplog_2d_layout layout;
    layout.load();
    struct tree_case {
        const char* key;
        int value;
        std::vector<std::string> order;
    };
    const std::vector<tree_case> cases = {
        {"PLOT_STRAT", 1, {"AXIS", "LITH", "DEPTHBAR", "STRAT"}},
        {"STRAT_COLUMN_POSITION", 0, {"STRAT", "AXIS", "LITH", "DEPTHBAR"}},
        {"PLOT_LITH", 0, {"STRAT", "AXIS", "DEPTHBAR"}},
        {"DEPTHBAR_COLUMN_POSITION", 30, {"STRAT", "DEPTHBAR", "AXIS"}},
    };
    settings_store->write_integer("LOG2D", "STRAT_COLUMN_POSITION", 500);
    for (const tree_case& c : cases) {
        SCOPED_TRACE(c.key);
        settings_store->write_integer("LOG2D", c.key, c.value);
        EXPECT_TRUE(layout.tree_value_changed("LOG2D", c.key));
        EXPECT_EQ(stems_in_order(layout), c.order);
    }
    EXPECT_FALSE(layout.tree_value_changed("LOG2D", "LITH_COLUMN_WIDTH"));
    EXPECT_FALSE(layout.tree_value_changed("LOG3D", "PLOT_LITH"));
}

TEST_F(LayoutDesigners, ThreeDimensionalHandleToolsOfTheScreen)
{
    struct dpi_case { int dpi, size; };
    for (const dpi_case& c : std::vector<dpi_case>{{96, 6}, {120, 7}, {144, 9}, {72, 4}})
        EXPECT_EQ(handle_size_for(c.dpi), c.size) << c.dpi;
    // A 20 × 20 handle with 6-pixel corner squares.
    struct corner_case { int x, y, mode; };
    for (const corner_case& c : std::vector<corner_case>{{0, 0, 1}, {6, 6, 1}, {7, 6, 0}, {14, 0, 2}, {20, 6, 2},
                                                          {19, 19, 3}, {14, 14, 3}, {0, 14, 4}, {6, 20, 4},
                                                          {10, 10, 0}, {0, 10, 0}, {10, 0, 0}})
        EXPECT_EQ(handle_corner_at(c.x, c.y, 20, 20, 6), c.mode) << c.x << "," << c.y;
    // An unselected handle only moves; a small one keeps a middle to move by.
    EXPECT_EQ(handle_corner_at(0, 0, 20, 20, log3d_no_corners), 0);
    struct side_case { int w, h, side; };
    for (const side_case& c : std::vector<side_case>{{20, 20, 6}, {17, 17, 5}, {10, 10, 3}, {40, 12, 4}})
        EXPECT_EQ(handle_corner_side(c.w, c.h, 6), c.side) << c.w << "x" << c.h;
    EXPECT_EQ(handle_corner_at(5, 5, 10, 10, handle_corner_side(10, 10, 6)), 0);
}

TEST_F(LayoutDesigners, SnappingRoundsToWholeDegreesThenToTheNearest45)
{
    struct snap_case { double direction; int snapped; };
    const std::vector<snap_case> cases = {
        {0, 0}, {23, 0}, {23.4, 0}, {23.6, 45}, {30, 45}, {68, 45}, {69, 90}, {113, 90}, {114, 135},
        {158, 135}, {159, 180}, {203, 180}, {204, 225}, {248, 225}, {249, 270}, {293, 270}, {294, 315},
        {338, 315}, {338.4, 315}, {339, 0}, {359.9, 0}, {360, 0},
    };
    for (const snap_case& c : cases) EXPECT_EQ(snap_to_45(c.direction), c.snapped) << c.direction;
}

namespace {
struct ThreeDLayout : LayoutDesigners {
    void SetUp() override
    {
        LayoutDesigners::SetUp();
        // Only the lithology and stratigraphy and the patterns on.
        for (const log3d_item_entry& e : log3d_items()) settings_store->write_bool("LOG3D", std::string(e.stem) + "_PLOT", false);
        for (const char* stem : {"LITH", "STRAT", "PATTERN"}) settings_store->write_bool("LOG3D", std::string(stem) + "_PLOT", true);
        write_setting_real("LOG3D", "LITH_OFFSET_DIRECTION", 90);
        write_setting_real("LOG3D", "LITH_OFFSET_DISTANCE", 2.0);
        write_setting_real("LOG3D", "LITH_COLUMN_RADIUS", 0.5);
        layout.set_axis_centre(200, 150);
        layout.load();
    }
    static double stored(const char* stem, const char* suffix)
    {
        return read_setting_real("LOG3D", std::string(stem) + suffix);
    }
    // Drags the handle of item i by its centre so that its centre lands at
    // (x, y) of the preview.
    void move_centre_to(int i, int x, int y)
    {
        const auto& r = layout.at(i).rect;
        const int px = r.width / 2, py = r.height / 2;
        ASSERT_EQ(layout.press(i, px, py, log3d_no_corners), 0);
        layout.drag_to(px + x - r.centre_x(), py + y - r.centre_y());
        layout.release();
    }
    striplog_3d_layout layout;
};
constexpr int lith_item = 1;
} // namespace

TEST_F(ThreeDLayout, AnItemLoadsAsAHandleAtItsDirectionAndDistance)
{
    // 90 degrees, 2.0 units and radius 0.5: a 10-pixel handle centred 20
    // pixels right of the axis centre.
    const auto& r = layout.at(lith_item).rect;
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 10);
    EXPECT_EQ(r.centre_x(), 220);
    EXPECT_EQ(r.centre_y(), 150);
    EXPECT_DOUBLE_EQ(layout.at(lith_item).distance, 20);
    EXPECT_NEAR(layout.radius_of(lith_item), 0.5, 1e-12);
    EXPECT_TRUE(layout.at(lith_item).checked);
    EXPECT_FALSE(layout.at(0).checked);
}

TEST_F(ThreeDLayout, AReleaseWritesTheDirectionSnappedOrExactAndTheDistanceAtOnce)
{
    // 30 degrees clockwise from north, 40 pixels out: x = 40 sin 30 = 20,
    // y = 40 cos 30 = 34.64 above the axis.
    const int x = 220, y = 150 - 35;
    const double exact = std::atan2(20.0, 35.0) * 180 / M_PI;
    const double distance = std::hypot(20.0, 35.0);
    struct snap_case { bool snap; double direction; };
    for (const snap_case& c : std::vector<snap_case>{{true, 45}, {false, exact}}) {
        SCOPED_TRACE(c.snap);
        layout.set_snap(c.snap);
        move_centre_to(lith_item, x, y);
        EXPECT_NEAR(stored("LITH", "_OFFSET_DIRECTION"), c.direction, 1e-9);
        EXPECT_NEAR(stored("LITH", "_OFFSET_DISTANCE"), distance * 0.1, 1e-9);
        // Moved, not sized: the 10-pixel handle keeps its radius.
        EXPECT_NEAR(stored("LITH", "_COLUMN_RADIUS"), 0.5, 1e-12);
        if (c.snap) {
            // Placed again on the 45-degree ray at the same distance.
            EXPECT_NEAR(layout.at(lith_item).rect.centre_x(), 200 + distance * std::sin(M_PI / 4), 1.0);
            EXPECT_NEAR(layout.at(lith_item).rect.centre_y(), 150 - distance * std::cos(M_PI / 4), 1.0);
        } else {
            EXPECT_EQ(layout.at(lith_item).rect.centre_x(), x);
            EXPECT_EQ(layout.at(lith_item).rect.centre_y(), y);
        }
    }
    // Other items' keys are untouched until the form saves.
    EXPECT_DOUBLE_EQ(stored("STRAT", "_OFFSET_DIRECTION"), 90);
}

TEST_F(ThreeDLayout, AClickWithoutADragWritesNothing)
{
    // 30 degrees, 2.0 units: the centre rounded to whole pixels would give
    // another azimuth and distance.
    write_setting_real("LOG3D", "LITH_OFFSET_DIRECTION", 30);
    layout.load();
    layout.set_snap(false);
    for (int mode_x : {5, 0}) {
        layout.press(lith_item, mode_x, mode_x, 3);
        layout.drag_to(mode_x, mode_x);
        layout.release();
        EXPECT_DOUBLE_EQ(stored("LITH", "_OFFSET_DIRECTION"), 30);
        EXPECT_DOUBLE_EQ(stored("LITH", "_OFFSET_DISTANCE"), 2.0);
        EXPECT_DOUBLE_EQ(stored("LITH", "_COLUMN_RADIUS"), 0.5);
        EXPECT_EQ(layout.at(lith_item).rect.width, 10);
    }
}

TEST_F(ThreeDLayout, CornerDragsSizeTheHandleAndTheReleaseSquaresItToAtLeast17Pixels)
{
    // The 10-pixel handle's bottom-right corner dragged out by (14, 6): a
    // 24 × 16 handle, squared to 16 and so to 17 pixels, radius 0.85.
    ASSERT_EQ(layout.press(lith_item, 9, 9, 6), 3);
    layout.drag_to(15, 12);
    layout.drag_to(23, 15);
    EXPECT_EQ(layout.at(lith_item).rect.width, 24);
    EXPECT_EQ(layout.at(lith_item).rect.height, 16);
    layout.release();
    EXPECT_EQ(layout.at(lith_item).rect.width, 17);
    EXPECT_EQ(layout.at(lith_item).rect.height, 17);
    EXPECT_NEAR(stored("LITH", "_COLUMN_RADIUS"), 0.85, 1e-12);

    // The top-left corner dragged in by (-20, -30): 37 × 47, squared to 37
    // about its centre.
    const auto before = layout.at(lith_item).rect;
    ASSERT_EQ(layout.press(lith_item, 1, 1, 6), 1);
    layout.drag_to(-19, -29);
    EXPECT_EQ(layout.at(lith_item).rect.left, before.left - 20);
    EXPECT_EQ(layout.at(lith_item).rect.width, 37);
    EXPECT_EQ(layout.at(lith_item).rect.height, 47);
    const int cx = layout.at(lith_item).rect.centre_x(), cy = layout.at(lith_item).rect.centre_y();
    layout.set_snap(false);
    layout.release();
    EXPECT_EQ(layout.at(lith_item).rect.width, 37);
    EXPECT_EQ(layout.at(lith_item).rect.centre_x(), cx);
    EXPECT_EQ(layout.at(lith_item).rect.centre_y(), cy);
    EXPECT_NEAR(stored("LITH", "_COLUMN_RADIUS"), 1.85, 1e-12);
}

TEST_F(ThreeDLayout, AlignPutsTheVisibleItemsInARowAwayFromTheAxis)
{
    write_setting_real("LOG3D", "DEPTHBAR_OFFSET_DISTANCE", 7.5);
    layout.align(180, 1.5);
    struct row_case { const char* stem; double distance; };
    for (const row_case& c : std::vector<row_case>{{"LITH", 0}, {"STRAT", 1.5}, {"PATTERN", 3.0}}) {
        EXPECT_NEAR(stored(c.stem, "_OFFSET_DISTANCE"), c.distance, 1e-12) << c.stem;
        EXPECT_DOUBLE_EQ(stored(c.stem, "_OFFSET_DIRECTION"), 180) << c.stem;
    }
    // An item that is not visible keeps its offset.
    EXPECT_DOUBLE_EQ(stored("DEPTHBAR", "_OFFSET_DISTANCE"), 7.5);
    // The last one 30 pixels below the axis.
    const int pattern = 16;
    EXPECT_EQ(layout.at(pattern).rect.centre_x(), 200);
    EXPECT_EQ(layout.at(pattern).rect.centre_y(), 180);
}

TEST_F(ThreeDLayout, AnEditedOffsetOrRadiusPlacesItsHandleAgain)
{
    struct edit_case {
        const char* key;
        double value;
        int centre_x, centre_y, side;
    };
    const std::vector<edit_case> cases = {
        {"LITH_OFFSET_DIRECTION", 0, 200, 130, 10},    // north: 20 pixels up
        {"LITH_OFFSET_DISTANCE", 3.5, 200, 115, 10},   // 35 pixels up
        {"LITH_COLUMN_RADIUS", 1.0, 200, 115, 20},     // 20 pixels about the same centre
        {"LITH_OFFSET_DIRECTION", 270, 165, 150, 20},  // west
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.key);
        write_setting_real("LOG3D", c.key, c.value);
        EXPECT_TRUE(layout.tree_value_changed("LOG3D", c.key));
        const auto& r = layout.at(lith_item).rect;
        EXPECT_EQ(r.centre_x(), c.centre_x);
        EXPECT_EQ(r.centre_y(), c.centre_y);
        EXPECT_EQ(r.width, c.side);
        EXPECT_EQ(r.height, c.side);
    }
    EXPECT_FALSE(layout.tree_value_changed("LOG3D", "LITH_COLUMN_TITLE"));
    EXPECT_FALSE(layout.tree_value_changed("LOG2D", "LITH_OFFSET_DIRECTION"));
    // The box edited in the tree hides the handle.
    settings_store->write_bool("LOG3D", "LITH_PLOT", false);
    EXPECT_TRUE(layout.tree_value_changed("LOG3D", "LITH_PLOT"));
    EXPECT_FALSE(layout.at(lith_item).checked);
}

TEST_F(ThreeDLayout, SaveWritesEveryItemAndUncheckAllKeepsTheAxis)
{
    layout.set_axis(false);
    layout.set_snap(false);
    layout.uncheck_all();
    EXPECT_FALSE(layout.title());
    EXPECT_FALSE(layout.axis());
    layout.save();
    for (const log3d_item_entry& e : log3d_items())
        EXPECT_FALSE(read_setting_boolean("LOG3D", std::string(e.stem) + "_PLOT")) << e.stem;
    EXPECT_FALSE(read_setting_boolean("LOG3D", "PLOT_AXIS"));
    EXPECT_FALSE(settings_store->read_bool("3D_LAYOUT", "SNAP_TO_45", true));

    // Check All shows every handle at its stored offset; the axis box stays.
    layout.check_all();
    EXPECT_TRUE(layout.title());
    EXPECT_FALSE(layout.axis());
    for (int i = 0; i < log3d_item_count; ++i) EXPECT_TRUE(layout.at(i).checked) << i;
    EXPECT_EQ(layout.at(lith_item).rect.centre_x(), 220);
    layout.save();
    EXPECT_TRUE(read_setting_boolean("LOG3D", "SYMBOL_PLOT"));
    EXPECT_NEAR(stored("LITH", "_OFFSET_DISTANCE"), 2.0, 1e-12);
}
