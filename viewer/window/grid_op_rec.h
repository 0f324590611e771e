#pragma once
// The settings of one wall of the reference cage: the six wall nodes
// "Top", "Base", "West", "North", "East" and "South" of the scene tree
// (positions 4 to 9) each have one; the scene holds them in that order
// (scene_document::walls) and the wall's visibility is its node's check
// box. A new record draws a 10 by 10 blue grid with no fill; its fill is
// yellow at 20 % opacity once enabled (the scene enables it for "Base").
#include <cstdint>

#include "viewer/window/draw_base.h"

struct TGridOpRec {
    TColor4f line_color{0, 0, 1, 1};     // blue
    bool fill_enabled = false;
    TColor4f fill_color{1, 1, 0, 1};     // yellow
    double fill_opacity = 0.2;           // 0 transparent to 1 opaque
    int32_t columns = 10;
    int32_t rows = 10;
};
