/*
 * Binds setting keys to the members of two option structs. Each table serves two ends: read_table
 * fills a struct from its rows, and the registration lists the same rows as declared keys, so one
 * new row covers both. The structs are returned by value, so a setting written later does not
 * reach a struct already read.
 */
#include "gridtools/contour_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using contour_layer_row = option_field<contour_layer_options>;
// The line table is the one row from the TABLES section; the others come from CONTOURS.
constexpr contour_layer_row contour_layer_fields[] = {
    {"CONTOURS", "CONTOUR_INTERVAL", &contour_layer_options::contour_interval},
    {"CONTOURS", "LABELING_INTERVAL", &contour_layer_options::labelling_interval},
    {"CONTOURS", "UNLABELED_LTYPE", &contour_layer_options::unlabelled_line_type},
    {"CONTOURS", "INCLUDE_LABELS", &contour_layer_options::include_labels},
    {"CONTOURS", "LABELED_LTYPE", &contour_layer_options::labelled_line_type},
    {"CONTOURS", "FONT_COLOR", &contour_layer_options::font_colour},
    {"CONTOURS", "FONT_SIZE", &contour_layer_options::font_size},
    {"CONTOURS", "OPAQUE", &contour_layer_options::opaque},
    {"CONTOURS", "OPAQUE_COLOR", &contour_layer_options::opaque_colour},
    {"CONTOURS", "AUTOMATIC_DECIMALS", &contour_layer_options::automatic_decimals},
    {"CONTOURS", "LABEL_DECIMALS", &contour_layer_options::label_decimals},
    {"CONTOURS", "LABEL_SPACING", &contour_layer_options::label_spacing},
    {"CONTOURS", "SMOOTHING_FACTOR", &contour_layer_options::smoothing_passes},
    {"CONTOURS", "REGULAR_INTERVALS", &contour_layer_options::regular_intervals},
    {"TABLES", "CONTOUR_LINE_TABLE", &contour_layer_options::contour_line_table},
    {"CONTOURS", "SKIP_ZERO_LEVEL", &contour_layer_options::skip_zero_level},
    {"CONTOURS", "SKIP_LOW_VALUES", &contour_layer_options::skip_low_values},
    {"CONTOURS", "LOW_CUTOFF", &contour_layer_options::low_cutoff},
    {"CONTOURS", "OMIT_FAULTED_SEGMENTS", &contour_layer_options::omit_faulted_segments},
};

using interval_confirmation_row = option_field<interval_confirmation_options>;
// CONTOUR_INTERVAL occurs under two sections, so the section decides whether a row fills the
// contour or the colour interval. Four CONTOURS keys also stand in the table above and must be
// kept alike in both.
constexpr interval_confirmation_row interval_confirmation_fields[] = {
    {"CONTOURS", "INCLUDE_CONTOURS", &interval_confirmation_options::include_contours},
    {"CONTOURS", "CONFIRM", &interval_confirmation_options::confirm_contours},
    {"CONTOURS", "INCLUDE_LABELS", &interval_confirmation_options::include_labels},
    {"CONTOURS", "REGULAR_INTERVALS", &interval_confirmation_options::regular_intervals},
    {"COLORFILL", "INCLUDE_COLORFILL", &interval_confirmation_options::include_colour_fill},
    {"COLORFILL", "CONFIRM_INTERVAL", &interval_confirmation_options::confirm_colour_interval},
    {"COLORFILL", "COLOR_SCHEME", &interval_confirmation_options::colour_scheme},
    {"CONTOURS", "CONTOUR_INTERVAL", &interval_confirmation_options::stored_contour_interval},
    {"CONTOURS", "LABELING_INTERVAL", &interval_confirmation_options::stored_labelling_interval},
    {"COLORFILL", "CONTOUR_INTERVAL", &interval_confirmation_options::stored_colour_interval},
};

// Constructed during this file's static initialisation. The tables it lists are constexpr, so they
// are ready whenever the lambda runs.
const option_table_registration contour_layer_tables("contour layer", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, contour_layer_fields);
    append_declared_keys(keys, interval_confirmation_fields);
    return keys;
});

} // namespace

contour_layer_options read_contour_layer_options() { return read_table(contour_layer_fields); }

// Read this before confirm_contour_intervals, which takes the stored intervals from this struct
// and then overwrites the settings they came from.
interval_confirmation_options read_interval_confirmation_options() { return read_table(interval_confirmation_fields); }
