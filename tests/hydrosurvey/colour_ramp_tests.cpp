// The two-colour ramp: MulDiv's rounding, the integer HSV conversions and
// ColorOf, against hand-worked values.
#include <gtest/gtest.h>

#include "core/colour_ramp.h"

namespace {

int32_t rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

TEST(ColourRamp, MulDivRoundsHalvesAwayFromZero)
{
    struct row {
        int32_t a, b, c, expected;
    } rows[] = {
        {1, 1, 2, 1},     {-1, 1, 2, -1},  {3, 1, 2, 2},   {-3, 1, 2, -2},
        {5, 1, -2, -3},   {-5, 1, -2, 3},  {7, 1, 3, 2},   {8, 1, 3, 3},
        {-8, 1, 3, -3},   {3, 255, 10, 77},  // 76.5: away from zero, not to the even 76
        {1, 60, 120, 1},  {-1, 60, 120, -1},
        // 64-bit product: 2^31 - 1 squared over itself.
        {2147483647, 2147483647, 2147483647, 2147483647},
        {1, 1, 0, -1},                      // no divisor
        {2147483647, 4, 1, -1},             // does not fit 32 bits
    };
    for (const row& r : rows) EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << " " << r.b << " " << r.c;
}

TEST(ColourRamp, RgbToHsv)
{
    struct row {
        int32_t color;
        int32_t hue;
        int saturation, value;
    } rows[] = {
        {rgb(255, 0, 0), 0, 255, 255},
        {rgb(0, 255, 0), 120, 255, 255},
        {rgb(0, 0, 255), 240, 255, 255},
        {rgb(255, 255, 0), 60, 255, 255},    // red and green tie: red decides
        {rgb(0, 255, 255), 180, 255, 255},   // green and blue tie: green decides
        {rgb(255, 0, 255), 300, 255, 255},   // red: MulDiv(-255, 60, 255) + 360
        {rgb(128, 128, 128), 0, 0, 128},     // grey
        {rgb(0, 0, 0), 0, 0, 0},
        {rgb(10, 7, 7), 0, 77, 10},          // S = MulDiv(3, 255, 10), 76.5 up
        {rgb(120, 1, 0), 1, 255, 120},       // H = MulDiv(1, 60, 120), 0.5 up
        {rgb(120, 0, 1), 359, 255, 120},     // -0.5 goes to -1, then 359
        {rgb(200, 100, 50), 20, 191, 200},   // S 191.25, H 20
        {static_cast<int32_t>(0xAB0000FF), 0, 255, 255},  // the top byte is ignored
    };
    for (const row& r : rows) {
        int32_t hue = -1;
        uint8_t saturation = 1, value = 1;
        rgb_to_hsv(r.color, hue, saturation, value);
        EXPECT_EQ(hue, r.hue) << std::hex << r.color;
        EXPECT_EQ(saturation, r.saturation) << std::hex << r.color;
        EXPECT_EQ(value, r.value) << std::hex << r.color;
    }
}

TEST(ColourRamp, HsvToRgbBySector)
{
    struct row {
        int32_t hue;
        int saturation, value;
        int32_t expected;
    } rows[] = {
        {0, 0, 77, rgb(77, 77, 77)},          // grey whatever the hue
        {250, 0, 77, rgb(77, 77, 77)},
        {24, 255, 255, rgb(255, 102, 0)},     // sector 0: t = 255 - 153
        {90, 255, 255, rgb(128, 255, 0)},     // sector 1: q = 255 - 127 (127.5 truncated)
        {120, 255, 255, rgb(0, 255, 0)},      // sector 2
        {200, 255, 255, rgb(0, 170, 255)},    // sector 3: q = 255 - 85
        {260, 255, 255, rgb(85, 0, 255)},     // sector 4: t = 255 - 170
        {300, 255, 255, rgb(255, 0, 255)},    // sector 5
        {360, 255, 255, rgb(255, 0, 0)},      // the hue wraps
        {400, 255, 255, rgb(255, 170, 0)},    // 40: t = 255 - 85
        {20, 191, 200, rgb(200, 101, 51)},    // t = 200 - 99, p = 200 - 149
        {0, 128, 255, rgb(255, 127, 127)},
        // A negative remainder stays in sector 0 down to -59 ...
        {-30, 255, 255, rgb(255, 129, 0)},    // t = 255 - 382 = -127, its low byte 129
        // ... and gives black from -60.
        {-60, 255, 255, rgb(0, 0, 0)},
        {-300, 255, 255, rgb(0, 0, 0)},
    };
    for (const row& r : rows)
        EXPECT_EQ(hsv_to_rgb(r.hue, static_cast<uint8_t>(r.saturation), static_cast<uint8_t>(r.value)), r.expected)
            << r.hue << " " << r.saturation << " " << r.value;
}

TEST(ColourRamp, ColorOfHandWorked)
{
    const int32_t red = rgb(255, 0, 0), blue = rgb(0, 0, 255), white = rgb(255, 255, 255);
    struct row {
        int32_t low, high;
        double low_value, high_value, x;
        int32_t expected;
    } rows[] = {
        // Red to blue runs numerically through yellow, green and cyan.
        {red, blue, 0, 100, 0, red},
        {red, blue, 0, 100, 10, rgb(255, 102, 0)},   // hue 24
        {red, blue, 0, 100, 25, rgb(255, 255, 0)},   // hue 60
        {red, blue, 0, 100, 50, rgb(0, 255, 0)},     // hue 120
        {red, blue, 0, 100, 75, rgb(0, 255, 255)},   // hue 180
        {red, blue, 0, 100, 100, blue},
        // Blue to red over a falling hue.
        {blue, red, 0, 100, 50, rgb(0, 255, 0)},
        // The saturation interpolates up and down: 127.5 to 128, -127.5 to -128.
        {white, red, 0, 100, 50, rgb(255, 127, 127)},
        {red, white, 0, 100, 50, rgb(255, 128, 128)},
        // Halves go to the even neighbour: value 250 + round(2.5) = 252.
        {rgb(250, 250, 250), white, 0, 2, 1, rgb(252, 252, 252)},
        // A grey end has hue 0: grey to blue starts its hue at 0 (red side).
        {rgb(128, 128, 128), blue, 0, 100, 25, rgb(160, 160, 120)},  // H 60, S 64, V 160
        // A falling value range: the low colour belongs to the low value.
        {red, blue, 100, 0, 100, red},
        {red, blue, 100, 0, 0, blue},
        // Outside the range every component extrapolates; hue -60 is black.
        {red, blue, 0, 100, -25, rgb(0, 0, 0)},
        {red, blue, 0, 100, 125, rgb(255, 0, 255)},  // hue 300
    };
    for (const row& r : rows) {
        const TColorRange ramp(r.low, r.high, r.low_value, r.high_value);
        EXPECT_EQ(ramp.ColorOf(r.x), r.expected)
            << std::hex << r.low << " " << r.high << std::dec << " " << r.low_value << ".." << r.high_value
            << " at " << r.x;
    }
}

TEST(ColourRamp, EqualEndsGiveOneColourEverywhere)
{
    // The integer conversion there and back gives (200, 101, 51) for
    // (200, 100, 50); the ramp gives that for every x of the range.
    const TColorRange ramp(rgb(200, 100, 50), rgb(200, 100, 50), -3, 7);
    for (double x : {-3.0, -1.25, 0.0, 2.5, 6.999, 7.0}) EXPECT_EQ(ramp.ColorOf(x), rgb(200, 101, 51)) << x;
    const TColorRange green(rgb(0, 255, 0), rgb(0, 255, 0), 0, 1);
    EXPECT_EQ(green.ColorOf(0.37), rgb(0, 255, 0));
}

} // namespace
