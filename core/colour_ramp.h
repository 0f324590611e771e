#pragma once
// The two-colour ramp both programs share: the main program colours
// particle tracks by travel time with it, the viewer the bands of a colour
// legend in its two-colour mode. The end colours are turned into hue,
// saturation and value with integer arithmetic, the three components are
// interpolated linearly over the value range and turned back into a
// colour, so that every build gives the same colour for the same input.
//
// A colour is the Windows colour value red + 256 x green + 65536 x blue;
// the top byte is ignored.
#include <cstdint>

// a * b / c in 64 bits, rounded to the nearest integer with halves away
// from zero; -1 when c is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Hue 0..359 (0 for a grey), saturation and value 0..255.
void rgb_to_hsv(int32_t color, int32_t& hue, uint8_t& saturation, uint8_t& value);
// Any hue: it is taken modulo 360 with the sign of the hue, and a hue
// whose remainder is -60 or below gives black.
int32_t hsv_to_rgb(int32_t hue, uint8_t saturation, uint8_t value);

class TColorRange {
public:
    // The low colour belongs to the low value. A range of 0 is the
    // caller's to avoid.
    TColorRange(int32_t low_color, int32_t high_color, double low_value, double high_value);

    // The colour of x. The hue runs numerically from the low hue to the
    // high hue (red to blue passes through green), and x outside the range
    // extrapolates every component.
    int32_t ColorOf(double x) const;

private:
    int32_t low_hue_ = 0;
    int32_t high_hue_ = 0;
    int32_t hue_span_ = 0;
    uint8_t low_saturation_ = 0;
    uint8_t high_saturation_ = 0;
    int32_t saturation_span_ = 0;
    uint8_t low_value_ = 0;
    uint8_t high_value_ = 0;
    int32_t value_span_ = 0;
    double range_ = 0;
    double base_ = 0;
};
