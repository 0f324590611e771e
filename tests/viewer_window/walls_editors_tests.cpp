// The editors behind the wall options and compass-label dialogs.
#include <gtest/gtest.h>

#include "viewer/window/walls_editors.h"

namespace {

TEST(WallEditor, BaseWallOfANewSceneShowsItsFill)
{
    TGridOpRec base;
    // A default record has its fill off, as the last check of this test shows with the Top wall.
    base.fill_enabled = true;   // as the scene makes the Base wall
    const world_grid_editor editor("Base", base);
    EXPECT_EQ(editor.caption(), "World Grid Options - Base");
    EXPECT_EQ(editor.line_color, 0xFF0000);   // blue, packed with red in the low byte
    EXPECT_TRUE(editor.fill_enabled);
    EXPECT_TRUE(editor.fill_controls_enabled());
    EXPECT_EQ(editor.fill_color, 0x00FFFF);   // yellow
    EXPECT_EQ(editor.alpha_position, 20);
    EXPECT_EQ(editor.rows, 10);
    EXPECT_EQ(editor.columns, 10);
    // The fill controls follow the record's fill flag, so a wall without a fill opens with them
    // disabled.
    EXPECT_FALSE(world_grid_editor("Top", TGridOpRec{}).fill_controls_enabled());
}

TEST(WallEditor, ShowsColoursAndOpacityRounded)
{
    // Channels are scaled by 255 and rounded, and the slider is the opacity in percent. 0.125 and
    // 0.375 are exact in binary, so 12.5 and 37.5 are true ties: rounding half up would give 13
    // for the first.
    struct row {
        TColor4f line;
        double opacity;
        int32_t packed;
        int slider;
    } rows[] = {
        {{0.5f, 0.2f, 1, 0.3f}, 0.2, 0xFF3380, 20},   // 127.5 to 128, 51, 255; alpha is not shown
        {{0, 0, 0, 1}, 0.125, 0x000000, 12},          // 12.5 to the even 12
        {{1, 1, 1, 1}, 0.375, 0xFFFFFF, 38},          // 37.5 to the even 38
        {{0, 1, 0, 1}, 1.0, 0x00FF00, 100},
        {{0, 0, 0, 1}, 0.0, 0, 0},
    };
    for (const row& r : rows) {
        TGridOpRec wall;
        wall.line_color = r.line;
        wall.fill_color = r.line;
        wall.fill_opacity = r.opacity;
        const world_grid_editor editor("West", wall);
        EXPECT_EQ(editor.line_color, r.packed) << r.opacity;
        EXPECT_EQ(editor.fill_color, r.packed) << r.opacity;
        EXPECT_EQ(editor.alpha_position, r.slider) << r.opacity;
    }
}

TEST(WallEditor, StoreWritesEveryValueWithOpaqueColours)
{
    TGridOpRec wall;
    // The record starts with alphas of 0.4 and 0.5, so the 1.0 expected below can only come from
    // store, not from values left standing.
    wall.line_color = {0.1f, 0.2f, 0.3f, 0.4f};
    wall.fill_color = {0.5f, 0.5f, 0.5f, 0.5f};
    world_grid_editor editor("North", wall);
    editor.line_color = 0x0000FF;   // red
    editor.fill_color = 0x336699;
    editor.fill_enabled = true;
    editor.alpha_position = 45;
    editor.rows = 1;
    editor.columns = 100;
    // Edits stay in the editor until store copies them into the record. A caller that skips this
    // call keeps the old wall.
    editor.store(wall);
    EXPECT_FLOAT_EQ(wall.line_color.red, 1.0f);
    EXPECT_FLOAT_EQ(wall.line_color.green, 0.0f);
    EXPECT_FLOAT_EQ(wall.line_color.alpha, 1.0f);
    // Red is the low byte, so 0x336699 gives red 0x99 and blue 0x33.
    EXPECT_FLOAT_EQ(wall.fill_color.red, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(wall.fill_color.green, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(wall.fill_color.blue, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(wall.fill_color.alpha, 1.0f);
    EXPECT_TRUE(wall.fill_enabled);
    EXPECT_DOUBLE_EQ(wall.fill_opacity, 0.45);
    EXPECT_EQ(wall.rows, 1);
    EXPECT_EQ(wall.columns, 100);
}

TEST(CompassLabels, Defaults)
{
    // A new set needs no setup: the four sides have single letters, while top and base have whole
    // words.
    const compass_labels l;
    EXPECT_EQ(l.north, "N");
    EXPECT_EQ(l.south, "S");
    EXPECT_EQ(l.east, "E");
    EXPECT_EQ(l.west, "W");
    EXPECT_EQ(l.top, "Top");
    EXPECT_EQ(l.base, "Base");
}

} // namespace
