#pragma once
// The command templates that the graphics language editor inserts from
// its Add menu, written so that each compiles as it is shown once its
// placeholders are replaced by values: COLOR with one integer colour
// value, COLOR_LEGEND with blank-separated fields, TEXT_TABLE rows of two
// fields.
#include <cstdint>
#include <string>
#include <vector>

struct kgl_template {
    const char* caption;   // the Add menu item
    const char* keyword;   // its help anchor in agl_syntax.htm
    // The text inserted; empty for the three items that ask first (Color,
    // Line Width + Style, Symbol).
    const char* text;
};

// The Add menu's items in menu order.
const std::vector<kgl_template>& kgl_templates();
// "agl_syntax.htm#" + keyword.
std::string kgl_help_topic(const kgl_template& item);

// "COLOR: n" with the colour value (red + 256 green + 65536 blue).
std::string kgl_color_template(int32_t colour);
// "LINESTYLE: n": the width for a solid line, -1 .. -4 for the dash
// styles 1 .. 4, 0 for any other style.
std::string kgl_linestyle_template(uint8_t style, int32_t width);
// "SYMBOL: X Y Size " + the number.
std::string kgl_symbol_template(int32_t number);
