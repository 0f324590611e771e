#pragma once
// The contour table: the levels a contour layer traces, each with its line
// type and label, built from the regular contour and labelling intervals
// or read from a contour-line table file, and kept for the run in a
// temporary file of fixed 280-byte records ("CONTAB" temporary name). The
// grid contour layer and the triangle-network contouring share it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "plotfile/stream_lists.h"

class run_context;

// One level of the table file, little-endian, packed, 280 bytes.
#pragma pack(push, 1)
struct contour_level_record {
    double level = 0;
    uint8_t labelled = 0;  // 0 or 1
    uint8_t padding1[3] = {};
    int32_t line_colour = 0;  // Windows RGB value
    uint8_t line_style = 0;   // 0 SOLID, 1 DASH, 2 DOT, 3 DASHDOT, 4 DASHDOTDOT
    uint8_t padding2[3] = {};
    int32_t line_width = 1;
    short_string255 label;

    TLineTypeRec line_type() const { return TLineTypeRec{line_style, line_width, line_colour}; }
    void set_line_type(const TLineTypeRec& type);
};
#pragma pack(pop)
static_assert(sizeof(contour_level_record) == 280);

inline constexpr std::size_t contour_record_bytes = sizeof(contour_level_record);

// The options build_contour_table works from.
struct contour_table_options {
    bool regular = true;             // levels at the contour interval, else from the table file
    std::string table_file;          // the contour-line table file
    int32_t label_decimals = 0;
    bool automatic_decimals = false;  // label decimals from the z range
    TLineTypeRec unlabelled_type;
    TLineTypeRec labelled_type;
    bool include_labels = false;
    double labelling_interval = 0;
    double contour_interval = 0;
};

// The levels of a contour-line table file's text: one level a line, TAB
// separated: level, line type in its settings text form (style/width/
// colour), optional label; anything after the third field is ignored. A
// line whose first field is empty is skipped; levels are numbers in the
// file form whatever the locale (read_table_number_field: an older typed
// number that reads one way only is taken too); a level that is not a
// number reads as -1.7e308, which every level filter removes (so a
// heading line does no harm). The label is cut to 255 bytes (whole
// characters); a record is labelled when its label is not empty.
std::vector<contour_level_record> parse_contour_line_table(std::string_view bytes);

// The regular levels: from the largest level at or below zmin (reached
// from the contour interval by whole steps) up to zmax by repeated
// addition; labelled where a label level (multiples of the labelling
// interval from zmin on) lies within 1e-6. An error, and no levels, when
// the contour interval (or with labels the labelling interval) is zero,
// negative or not a number, or when the interval is so small that the z
// range would hold more than max_regular_levels levels.
inline constexpr int64_t max_regular_levels = 1000000;
io_result<std::vector<contour_level_record>> regular_contour_levels(const contour_table_options& options,
                                                                    double zmax, double zmin);

// Writes the table file output_file: the regular levels or those of the
// contour-line table file, in that order. With automatic decimals the
// label decimals come from decimals_for_range(zmax, zmin). An error when
// an interval is refused, the table file cannot be read or the output
// cannot be written; a status line through the context names each step.
io_error build_contour_table(const contour_table_options& options, const std::string& output_file, double zmax,
                             double zmin, run_context& context);

// The records of a table file written by build_contour_table. An error
// when it cannot be read or its size is not a whole number of records.
io_result<std::vector<contour_level_record>> read_contour_table_file(const std::string& file_name);
