#pragma once
// The options of the contour layer and of the contour interval
// confirmation, each read in one pass (read_contour_layer_options,
// read_interval_confirmation_options) and handed to the engine, which
// reads no setting itself.
//
// The confirmation stores the intervals it settles on and gives them
// back; a caller that read the layer options before it puts them into
// those options (with_confirmed_intervals), so the lines are traced at
// the confirmed intervals as when the layer read them after it.
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "core/style_records.h"

// CONTOURS and TABLES CONTOUR_LINE_TABLE: what the contour layer draws.
struct contour_layer_options {
    double contour_interval = 0;
    double labelling_interval = 0;
    TLineTypeRec unlabelled_line_type;
    bool include_labels = false;
    TLineTypeRec labelled_line_type;
    int32_t font_colour = 0;
    double font_size = 0;  // per cent of the x extent
    bool opaque = false;
    int32_t opaque_colour = 0;
    bool automatic_decimals = false;
    int32_t label_decimals = 0;
    double label_spacing = 0;  // per cent of the x extent
    int32_t smoothing_passes = 0;
    bool regular_intervals = true;
    std::string contour_line_table;
    bool skip_zero_level = false;
    bool skip_low_values = false;
    double low_cutoff = 0;  // a level at or below it is skipped when skip_low_values
    bool omit_faulted_segments = false;
};

// What the interval confirmation reads: whether the contour and colour
// fill intervals are asked for, the colour scheme (a Boolean fill has
// interval 1; some schemes show no colour interval) and the intervals
// stored now, which stand in batch mode.
struct interval_confirmation_options {
    bool include_contours = false;
    bool confirm_contours = false;
    bool include_labels = false;
    bool regular_intervals = false;
    bool include_colour_fill = false;
    bool confirm_colour_interval = false;
    int32_t colour_scheme = 0;
    double stored_contour_interval = 0;
    double stored_labelling_interval = 0;
    double stored_colour_interval = 0;
};

contour_layer_options read_contour_layer_options();
interval_confirmation_options read_interval_confirmation_options();
