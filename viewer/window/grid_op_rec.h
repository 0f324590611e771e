#pragma once
// The settings of one plane of the reference cage (the six wall nodes of
// the scene tree), as the scene documents carry them in REFERENCE.
// Colours are packed RGB (red in the low byte).
#include <cstdint>

struct TGridOpRec {
    int32_t line_color = 0xFF0000;   // blue
    bool filled = false;
    int32_t fill_color = 0x00FFFF;   // yellow
    double transparency = 0.2;
    int32_t columns = 10;
    int32_t rows = 10;
};
