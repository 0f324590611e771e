#pragma once
// The CONTOURS options the contour layer reads, written into a settings
// store for the tests and the benchmark: regular levels, no labels, no
// smoothing, no low cutoff, labelled lines dashed red, unlabelled solid
// blue. Colour names are looked up in the given colour-name table.
#include <string>

#include "core/ini_store.h"

namespace contour_test {

inline void write_contour_options(ini_store& s, const std::string& colour_table, const std::string& line_table,
                                  double contour_interval, double labelling_interval)
{
    s.write_string("TABLES", "COLOR_NAME_TABLE", colour_table);
    s.write_string("TABLES", "CONTOUR_LINE_TABLE", line_table);
    s.write_float("CONTOURS", "CONTOUR_INTERVAL", contour_interval);
    s.write_float("CONTOURS", "LABELING_INTERVAL", labelling_interval);
    s.write_string("CONTOURS", "UNLABELED_LTYPE", "SOLID/1/Blue");
    s.write_bool("CONTOURS", "INCLUDE_LABELS", false);
    s.write_string("CONTOURS", "LABELED_LTYPE", "DASH/2/Red");
    s.write_integer("CONTOURS", "FONT_COLOR", 255);
    s.write_float("CONTOURS", "FONT_SIZE", 2.0);
    s.write_bool("CONTOURS", "OPAQUE", true);
    s.write_integer("CONTOURS", "OPAQUE_COLOR", 65535);
    s.write_bool("CONTOURS", "AUTOMATIC_DECIMALS", false);
    s.write_integer("CONTOURS", "LABEL_DECIMALS", 1);
    s.write_float("CONTOURS", "LABEL_SPACING", 25.0);
    s.write_integer("CONTOURS", "SMOOTHING_FACTOR", 0);
    s.write_bool("CONTOURS", "REGULAR_INTERVALS", true);
    s.write_bool("CONTOURS", "SKIP_ZERO_LEVEL", false);
    s.write_bool("CONTOURS", "SKIP_LOW_VALUES", false);
    s.write_float("CONTOURS", "LOW_CUTOFF", 0.0);
    s.write_bool("CONTOURS", "OMIT_FAULTED_SEGMENTS", false);
}

} // namespace contour_test
