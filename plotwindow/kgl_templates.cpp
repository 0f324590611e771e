/*
 * Supplies the command lines an editor inserts, from a fixed table or, where a value must be asked
 * for first, from a function. Table items with an empty text get their line from the colour, line
 * style or symbol function once that value is known.
 */
#include "plotwindow/kgl_templates.h"

const std::vector<kgl_template>& kgl_templates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. '&' marks a caption's access key.
    static const std::vector<kgl_template> items = {
        {"C&ircle", "CIRCLE", "CIRCLE: x y radius"},
        {"&Color...", "COLOR", ""},
        {"Colo&r Legend", "COLOR_LEGEND",
         "COLOR_LEGEND: x_min y_min x_max y_max z_min z_max contour_interval title"},
        {"&Grid", "GRID", "GRID: x_min y_min x_max y_max major_x_spacing major_y_spacing minor_x_spacing minor_y_spacing"},
        {"&Label", "LABEL", "LABEL: x y size caption"},
        {"Lin&e", "LINE", "LINE: x1 y1 x2 y2"},
        {"Li&ne Width + Style...", "LINESTYLE", ""},
        {"Lit&hology Legend", "LITH_LEGEND", "LITH_LEGEND: x_min y_min x_max y_max"},
        {"Poly&fill", "POLYFILL", "POLYFILL: pattern density\n"},
        {"&Polygon", "POLYGON", "POLYGON:\n"},
        {"Pol&yline", "POLYLINE", "POLYLINE:\n"},
        {"&Quadfill", "QUADFILL", "QUADFILL: x1 y1 x2 y2 x3 y3 x4 y4"},
        {"Ras&ter", "RASTER", "RASTER: x_min y_min x_max y_max file_name"},
        {"Scale&bar", "SCALEBAR", "SCALEBAR: x1 y1 x2 y2 min max increment caption"},
        {"Str&atigraphy Legend", "STRAT_LEGEND", "STRAT_LEGEND: x_min y_min x_max y_max"},
        {"&Symbol", "SYMBOL", ""},
        {"Te&xt Table", "TEXT_TABLE",
         "TEXT_TABLE: x_min y_min x_max y_max title\ncaption_1 text_1\ncaption_2 text_2\ncaption_3 text_3"},
        {"Tric&olor", "TRICOLOR", "TRICOLOR: z_min z_max contour_interval\nx1 y1 z1 x2 y2 z2 x3 y3 z3"},
        {"Tri&fill", "TRIFILL", "TRIFILL: x1 y1 x2 y2 x3 y3"},
    };
    return items;
}

std::string kgl_help_topic(const kgl_template& item) { return std::string("agl_syntax.htm#") + item.keyword; }

// The mask keeps the three colour bytes and drops a sign: -1 becomes 16777215.
std::string kgl_color_template(int32_t colour) { return "COLOR: " + std::to_string(colour & 0xFFFFFF); }

std::string kgl_linestyle_template(uint8_t style, int32_t width)
{
    // The sign separates widths from dash styles: style 0 with width 3 gives 3, style 2 gives -2
    // whatever the width, style 7 stays 0.
    int n = 0;
    if (style == 0) n = width;
    else if (style >= 1 && style <= 4) n = -static_cast<int>(style);
    return "LINESTYLE: " + std::to_string(n);
}

std::string kgl_symbol_template(int32_t number) { return "SYMBOL: X Y Size " + std::to_string(number); }
