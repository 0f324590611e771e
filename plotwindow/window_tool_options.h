#pragma once
// The options of the plot window's tools, each read in one pass when the
// tool starts its step (read_..._options) and handed to the routine that
// draws or writes, which reads no setting itself.
#include <cstdint>

#include "core/style_records.h"

// The measuring and digitizing tools (VISTRAL_MEASUREMENTS), read at
// every click.
struct measurement_settings {
    TLineTypeRec bearing_type, distance_type, perimeter_type, area_type, endpoint_type, polyline_type, polygon_type;
    int32_t bearing_decimals = 2, distance_decimals = 2, perimeter_decimals = 2, area_decimals = 2;
    int32_t point_decimals = 2, endpoint_decimals = 2, polyline_decimals = 2, polygon_decimals = 2;
    int32_t point_colour = 255;
    double point_size = 1.0;
    int32_t polygon_fill_colour = 16777215;
};
measurement_settings read_measurement_settings();

// The FIELDMAP settings of the calibrator; an increment that is not
// positive keeps its default. Without a settings store, the defaults.
struct fieldmap_settings {
    int32_t scroll_increments = 16;
    int32_t scale_increments = 10;
    bool black_and_white = false;
    double x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
};
fieldmap_settings read_fieldmap_settings();
