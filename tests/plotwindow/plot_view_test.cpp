// The view formulas of the plot window, against values worked by hand at
// 100 pixels an inch (so that one inch is 100 pixels and scales read
// easily): pixel and world mapping, the 1/200 margin, Stretch, Best Fit
// with and without exaggeration, the zoom rectangle, the magnifier's
// source rectangle and the exaggeration dialog's text.
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "plotwindow/plot_view.h"

namespace {

constexpr int P = 100;

plot_view view_of(double x_min, double x_max, double y_min, double y_max)
{
    plot_view v;
    v.x_min = x_min;
    v.x_max = x_max;
    v.y_min = y_min;
    v.y_max = y_max;
    return v;
}

TEST(PlotView, PixelsAndWorldCoordinates)
{
    plot_view v = view_of(0, 200, 0, 100);
    v.stretch(400, 400, P);
    ASSERT_DOUBLE_EQ(v.horizontal_scale, 50);
    ASSERT_DOUBLE_EQ(v.vertical_scale, 25);
    struct pixel_case {
        int px, py;
        double x, y;
    };
    // world x = (px - 1) / P * 50; world y = (400 - py - 1) / P * 25.
    for (const pixel_case& c : {pixel_case{1, 399, 0, 0}, {101, 299, 50, 25}, {201, 99, 100, 75}, {0, 400, -0.5, -0.25}}) {
        EXPECT_DOUBLE_EQ(v.world_x(c.px, P), c.x) << c.px;
        EXPECT_DOUBLE_EQ(v.world_y(c.py, P), c.y) << c.py;
    }
    // The other way adds no pixel back: x 50 is pixel 100, y 75 is row 100.
    EXPECT_EQ(v.pixel_x(50, P), 100);
    EXPECT_EQ(v.pixel_y(75, P), 100);
    EXPECT_EQ(v.pixel_x(v.world_x(101, P), P), 100);
    // Halves go to the even neighbour.
    plot_view unit = view_of(0, 4, 0, 4);
    unit.horizontal_scale = unit.vertical_scale = 100;  // one unit a pixel
    unit.image_height = 10;
    EXPECT_EQ(unit.pixel_x(2.5, P), 2);
    EXPECT_EQ(unit.pixel_x(3.5, P), 4);
    EXPECT_EQ(unit.pixel_x(-2.5, P), -2);
    EXPECT_EQ(unit.pixel_y(0.5, P), 10);  // 9.5
    // A zero scale holds the pixel at the end of the range instead of
    // overflowing.
    unit.horizontal_scale = 0;
    EXPECT_EQ(unit.pixel_x(1, P), 2147483647);
}

TEST(PlotView, ExtentsGetAMarginOfOneTwoHundredth)
{
    plot_view v;
    v.from_extents({0, 200, 0, 100});
    EXPECT_DOUBLE_EQ(v.x_min, -1);
    EXPECT_DOUBLE_EQ(v.x_max, 201);
    EXPECT_DOUBLE_EQ(v.y_min, -0.5);
    EXPECT_DOUBLE_EQ(v.y_max, 100.5);
    EXPECT_DOUBLE_EQ(v.visible_width, 202);
    EXPECT_DOUBLE_EQ(v.visible_height, 101);
}

TEST(PlotView, StretchFillsTheImageAndSetsTheTolerance)
{
    plot_view v = view_of(0, 200, 0, 100);
    v.stretch(400, 200, P);
    EXPECT_DOUBLE_EQ(v.horizontal_scale, 50);
    EXPECT_DOUBLE_EQ(v.vertical_scale, 50);
    v.stretch(400, 400, P);
    EXPECT_DOUBLE_EQ(v.scale_ratio(), 2);
    // The handle half-size is 100 div 24 = 4 pixels.
    EXPECT_DOUBLE_EQ(v.tolerance_x, 4 * 50.0 / 100);
    EXPECT_DOUBLE_EQ(v.tolerance_y, 4 * 25.0 / 100);
    // A control of no size keeps finite scales.
    v.stretch(0, 0, P);
    EXPECT_DOUBLE_EQ(v.horizontal_scale, 200 / 0.01);
}

TEST(PlotView, BestFitKeepsTheExaggeration)
{
    struct fit_case {
        double width, height, ve;
        double horizontal, vertical;
    };
    // Image 400 x 400 at P = 100: 4 inches each way.
    const fit_case cases[] = {
        {200, 100, 1, 50, 50},      // wide: the width fits, so does the height
        {100, 200, 1, 50, 50},      // tall: the height fits
        {200, 100, 2, 50, 25},      // VE 2: width fits, height 100 / 25 = 4 inches, as tall as wide
        {200, 100, 0.5, 50, 100},   // VE 0.5: height squeezed to 1 inch
        {100, 200, 0.5, 25, 50},    // VE 0.5, tall: both fit
        {100, 200, 3, 150, 50},     // VE 3: the height fits, 200 x 3 across-units over 4 inches
        {400, 50, 8, 100, 12.5},    // VE 8, a section: both fit, 50 x 8 = 400 = the width
    };
    for (const fit_case& c : cases) {
        plot_view v = view_of(0, c.width, 0, c.height);
        v.exaggeration = c.ve;
        v.best_fit(true, 400, 400, P, nullptr);
        EXPECT_TRUE(v.keep_aspect);
        EXPECT_DOUBLE_EQ(v.horizontal_scale, c.horizontal) << c.width << " x " << c.height << " VE " << c.ve;
        EXPECT_DOUBLE_EQ(v.vertical_scale, c.vertical) << c.width << " x " << c.height << " VE " << c.ve;
        EXPECT_NEAR(v.scale_ratio(), c.ve, 1e-12);
    }
}

TEST(PlotView, BestFitWithExaggerationStartsFromTheObjects)
{
    const auto objects = [] { return view_extents{10, 110, 0, 50}; };
    plot_view v = view_of(-1, 201, -1, 101);
    v.exaggeration = 2;
    v.best_fit(false, 400, 400, P, objects);
    // Widened by 1/20 of 100 and of 50 on each side.
    EXPECT_DOUBLE_EQ(v.x_min, 5);
    EXPECT_DOUBLE_EQ(v.x_max, 115);
    EXPECT_DOUBLE_EQ(v.y_min, -2.5);
    EXPECT_DOUBLE_EQ(v.y_max, 52.5);
    EXPECT_DOUBLE_EQ(v.horizontal_scale, 110 / 4.0);
    EXPECT_DOUBLE_EQ(v.vertical_scale, 110 / 8.0);
    // Without exaggeration, or keeping the view, the view stays.
    for (const auto& [ve, keep] : {std::pair{1.0, false}, std::pair{2.0, true}}) {
        plot_view w = view_of(-1, 201, -1, 101);
        w.exaggeration = ve;
        w.best_fit(keep, 400, 400, P, objects);
        EXPECT_DOUBLE_EQ(w.x_min, -1);
        EXPECT_DOUBLE_EQ(w.y_max, 101);
    }
}

TEST(PlotView, ZoomRectangle)
{
    plot_view v = view_of(0, 200, 0, 100);
    v.stretch(400, 400, P);
    // Drawn from the lower left to the upper right or the other way: the
    // same window, x 50 to 150, y 25 to 75.
    for (const auto& [a, b] : {std::pair{std::pair{101, 299}, std::pair{301, 99}},
                               std::pair{std::pair{301, 99}, std::pair{101, 299}}}) {
        plot_view z = v;
        ASSERT_TRUE(z.zoom_to_rect(a.first, a.second, b.first, b.second, 400, 400, P));
        EXPECT_DOUBLE_EQ(z.x_min, 50);
        EXPECT_DOUBLE_EQ(z.x_max, 150);
        EXPECT_DOUBLE_EQ(z.y_min, 25);
        EXPECT_DOUBLE_EQ(z.y_max, 75);
        EXPECT_DOUBLE_EQ(z.horizontal_scale, 25);
        EXPECT_DOUBLE_EQ(z.vertical_scale, 12.5);  // stretched: keep-aspect is clear
    }
    plot_view fitted = v;
    fitted.keep_aspect = true;
    ASSERT_TRUE(fitted.zoom_to_rect(101, 299, 301, 99, 400, 400, P));
    EXPECT_DOUBLE_EQ(fitted.horizontal_scale, 25);
    EXPECT_DOUBLE_EQ(fitted.vertical_scale, 25);
    // No width or no height: nothing changes.
    for (const auto& [a, b] : {std::pair{std::pair{101, 50}, std::pair{101, 300}},
                               std::pair{std::pair{10, 200}, std::pair{300, 200}}}) {
        plot_view same = v;
        EXPECT_FALSE(same.zoom_to_rect(a.first, a.second, b.first, b.second, 400, 400, P));
        EXPECT_DOUBLE_EQ(same.x_min, 0);
        EXPECT_DOUBLE_EQ(same.x_max, 200);
        EXPECT_DOUBLE_EQ(same.horizontal_scale, 50);
    }
}

TEST(PlotView, MagnifierSourceRectangle)
{
    struct mag_case {
        double m;
        magnifier_rect r;
    };
    // A 300 x 300 magnifier at (10, 20).
    const mag_case cases[] = {
        {2, {85, 95, 235, 245}},          // shrink (300 - 150) / 2 = 75
        {3, {110, 120, 210, 220}},        // (300 - 100) / 2 = 100
        {4, {122, 132, 198, 208}},        // (300 - 75) / 2 = 112.5, to even 112
        {0.5, {-140, -130, 460, 470}},    // (300 - 600) / 2 = -150: a region twice its size
    };
    for (const mag_case& c : cases) EXPECT_EQ(magnifier_source(10, 20, 300, 300, c.m), c.r) << c.m;
}

TEST(PlotView, ExaggerationTexts)
{
    struct text_case {
        const char* text;
        double value;
    };
    for (const text_case& c : {text_case{"2.5", 2.5}, {"0", 1.0}, {"", 1.0}, {"steep", 1.0}, {"10", 10}})
        EXPECT_DOUBLE_EQ(exaggeration_from_text(c.text), c.value) << c.text;
    EXPECT_EQ(exaggeration_text(2), "2.000");
    EXPECT_EQ(exaggeration_panel_text(1.0 / 3), "VE: 0.33");
    EXPECT_EQ(exaggeration_panel_text(2), "VE: 2.00");
    EXPECT_EQ(exaggeration_panel_text(1234.5), "VE: 1234.50");  // no grouping
    // The locale's decimal separator, read back by the dialog.
    set_locale_separators({",", "."});
    EXPECT_EQ(exaggeration_text(2.5), "2,500");
    EXPECT_DOUBLE_EQ(exaggeration_from_text(exaggeration_text(2.5)), 2.5);
    set_locale_separators({".", ","});
}

} // namespace
