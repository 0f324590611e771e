#include <gtest/gtest.h>

#include "core/ui/window_layout.h"

TEST(WindowLayout, TileGridByWindowCount)
{
    struct { int n, columns, rows; } cases[] = {
        {1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {9, 3, 3}, {10, 4, 3},
    };
    for (const auto& c : cases) {
        const tile_grid g = tile_grid_for(c.n);
        EXPECT_EQ(g.columns, c.columns) << c.n;
        EXPECT_EQ(g.rows, c.rows) << c.n;
    }
}

TEST(WindowLayout, TilingFourAndFiveWindows)
{
    const window_rect area{0, 0, 1000, 700};
    EXPECT_EQ(tile_windows(4, area), (std::vector<window_rect>{
                                         {0, 0, 500, 350}, {500, 0, 500, 350}, {0, 350, 500, 350}, {500, 350, 500, 350}}));
    // 1000 div 3 = 333: the third cell still fits (999 <= 1000), the fourth wraps.
    EXPECT_EQ(tile_windows(5, {10, 20, 1000, 700}),
              (std::vector<window_rect>{{10, 20, 333, 350}, {343, 20, 333, 350}, {676, 20, 333, 350},
                                        {10, 370, 333, 350}, {343, 370, 333, 350}}));
}

TEST(WindowLayout, CascadeSteps)
{
    EXPECT_EQ(cascade_windows(3, {0, 0, 1000, 800}, 96),
              (std::vector<window_rect>{{0, 0, 800, 640}, {24, 24, 800, 640}, {48, 48, 800, 640}}));
    EXPECT_TRUE(cascade_windows(0, {0, 0, 10, 10}, 96).empty());
}

TEST(WindowLayout, AWindowPlacedOverAnotherStaysOnTheWorkArea)
{
    // A 1600 x 900 work area below a 40-pixel panel.
    const window_rect area{0, 40, 1600, 900};
    struct place_case {
        window_rect anchor;
        int width, height;
        window_rect placed;
    };
    const place_case cases[] = {
        // Centred over a window in the middle.
        {{400, 240, 800, 500}, 800, 600, {400, 190, 800, 600}},
        // A window low on the screen: moved up so that all of it shows.
        {{600, 700, 800, 600}, 800, 600, {600, 340, 800, 600}},
        // A window partly off the left edge: pulled in.
        {{-300, 100, 400, 300}, 800, 600, {0, 40, 800, 600}},
        // Larger than the work area: cut to it.
        {{0, 40, 1600, 900}, 2000, 1200, {0, 40, 1600, 900}},
    };
    for (const place_case& c : cases)
        EXPECT_EQ(place_within(c.width, c.height, c.anchor, area), c.placed)
            << c.anchor.left << "," << c.anchor.top;
}
