#pragma once
// The options of the datasheet's point-symbol maps (ARROW_MAP, BARMAP,
// BURSTMAP, PIEMAP, SPIDERMAP and SD_MAP), each read in one pass from its
// section when its command starts.
#include <array>
#include <cstdint>

#include "core/style_records.h"

inline constexpr int symbol_map_slot_count = 9;

// One value column of the bar, burst, pie and spider maps (keys C1_...
// to C9_..., PLOT_C1 to PLOT_C9); a map reads only the keys it has.
struct symbol_map_slot_options {
    int32_t column = 0;
    bool plot = false;
    int32_t colour = 0;      // bar, burst and pie maps
    double scaler = 0;       // bar and burst maps
    bool explode = false;    // pie map
    double maximum = 0;      // spider map
};
using symbol_map_slots_options = std::array<symbol_map_slot_options, symbol_map_slot_count>;

// The labels that the burst, pie and spider maps write beside their
// sectors and spokes.
struct symbol_map_label_options {
    bool plot_labels = false, radial = false;
    TFont2DRec font;
    double offset = 0;
};

// BURSTMAP.
struct burstmap_options {
    int32_t x_column = 0, y_column = 0;
    symbol_map_slots_options value_slots;
    symbol_map_label_options labels;
    double inner_radius = 0;
    bool autoscale = false;
    double max_radius = 0;
    bool symbol_index = false;
    double index_x_offset = 0, index_y_offset = 0;
};
burstmap_options read_burstmap_options();

// SPIDERMAP.
struct spidermap_options {
    int32_t x_column = 0, y_column = 0;
    symbol_map_slots_options value_slots;
    symbol_map_label_options labels;
    bool autoscale = false;
    double max_radius = 0;
    bool symbol_index = false;
    double index_x_offset = 0, index_y_offset = 0;
    bool fill_polygons = false;
    int32_t polyfill_colour = 0;
    bool plot_perimeter = false;
    TLineTypeRec perimeter_type;
    bool perimeter_circle = false;
    TLineTypeRec circle_type;
    bool fill_circle = false;
    int32_t circle_fill_colour = 0;
    bool plot_axes = false;
    TLineTypeRec axis_type;
};
spidermap_options read_spidermap_options();

// PIEMAP.
struct piemap_options {
    int32_t x_column = 0, y_column = 0;
    symbol_map_slots_options value_slots;
    double inner_radius = 0, outer_radius = 0;
    symbol_map_label_options labels;
};
piemap_options read_piemap_options();

// BARMAP (section BARCHART_MAP, the one its options dialog edits).
struct barmap_options {
    int32_t x_column = 0, y_column = 0;
    symbol_map_slots_options value_slots;
    double width = 0;
    bool plot_labels = false;
    double label_size = 0;
};
barmap_options read_barmap_options();

// ARROW_MAP.
struct arrow_map_options {
    int32_t x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0, style_column = 0;
    double head_size = 0;
    bool override_colours = false;
    TLineTypeRec line_style;
    bool omit_short = false;
    double minimum_length = 0;
    bool fill_heads = false;
};
arrow_map_options read_arrow_map_options();

// SD_MAP.
struct sd_map_options {
    int32_t strike_column = 0, dip_column = 0, x_column = 0, y_column = 0, colour_column = 0;
    double symbol_size = 0, label_size = 0;
    bool override_colours = false;
    int32_t symbol_colour = 0, line_thickness = 0;
};
sd_map_options read_sd_map_options();
