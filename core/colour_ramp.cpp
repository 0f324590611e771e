// The two-colour ramp.
#include "core/colour_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // Halves and more go away from zero.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<int64_t>(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(quotient);
}

void rgb_to_hsv(int32_t color, int32_t& hue, uint8_t& saturation, uint8_t& value)
{
    const int32_t r = color & 0xFF;
    const int32_t g = (color >> 8) & 0xFF;
    const int32_t b = (color >> 16) & 0xFF;
    const int32_t v = std::max({r, g, b});
    const int32_t delta = v - std::min({r, g, b});
    value = static_cast<uint8_t>(v);
    const int32_t s = v == 0 ? 0 : MulDiv(delta, 255, v);
    saturation = static_cast<uint8_t>(s);
    if (s == 0) {
        hue = 0;
        return;
    }
    int32_t h = 0;
    if (r == v)
        h = MulDiv(g - b, 60, delta);
    else if (g == v)
        h = MulDiv(b - r, 60, delta) + 120;
    else
        h = MulDiv(r - g, 60, delta) + 240;
    if (h < 0) h += 360;
    hue = h;
}

int32_t hsv_to_rgb(int32_t hue, uint8_t saturation, uint8_t value)
{
    const int32_t v = value;
    const int32_t s = saturation;
    int32_t red = v, green = v, blue = v;
    if (s != 0) {
        // The remainders and quotients truncate toward zero, as the
        // colour's integer arithmetic does.
        const int32_t h = hue % 360;
        const int32_t f = h % 60;
        const int32_t sector = h / 60;
        const int32_t p = v - (v * s) / 255;
        const int32_t q = v - (v * s * f) / 15300;          // 15300 = 255 x 60
        const int32_t t = v - (v * s * (60 - f)) / 15300;
        switch (sector) {
        case 0: red = v, green = t, blue = p; break;
        case 1: red = q, green = v, blue = p; break;
        case 2: red = p, green = v, blue = t; break;
        case 3: red = p, green = q, blue = v; break;
        case 4: red = t, green = p, blue = v; break;
        case 5: red = v, green = p, blue = q; break;
        default: red = 0, green = 0, blue = 0; break;
        }
    }
    // Each component goes in as its low byte.
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

TColorRange::TColorRange(int32_t low_color, int32_t high_color, double low_value, double high_value)
{
    rgb_to_hsv(low_color, low_hue_, low_saturation_, low_value_);
    rgb_to_hsv(high_color, high_hue_, high_saturation_, high_value_);
    range_ = high_value - low_value;
    base_ = low_value;
    hue_span_ = high_hue_ - low_hue_;
    saturation_span_ = static_cast<int32_t>(high_saturation_) - low_saturation_;
    value_span_ = static_cast<int32_t>(high_value_) - low_value_;
}

namespace {

// Round half to even in extended precision, held to the 32-bit range so
// that an absurd x gives an absurd colour rather than undefined
// behaviour; a NaN gives 0.
int32_t round_component(long double x)
{
    if (std::isnan(x)) return 0;
    const long double r = std::nearbyint(x);
    constexpr long double lowest = -2147483648.0L;
    constexpr long double highest = 2147483647.0L;
    return static_cast<int32_t>(std::clamp(r, lowest, highest));
}

// Sums that pass the 32-bit range wrap, as the colour arithmetic does.
int32_t wrapping_sum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

int32_t TColorRange::ColorOf(double x) const
{
    const long double a = (static_cast<long double>(x) - base_) / range_;
    const int32_t h = wrapping_sum(round_component(a * hue_span_), low_hue_);
    // Saturation and value are bytes: they keep the low byte of the sum.
    const auto s = static_cast<uint8_t>(wrapping_sum(round_component(a * saturation_span_), low_saturation_));
    const auto v = static_cast<uint8_t>(wrapping_sum(round_component(a * value_span_), low_value_));
    return hsv_to_rgb(h, s, v);
}
