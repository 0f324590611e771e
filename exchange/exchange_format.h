#pragma once
// The exchange block files: one table of the block kinds (the name the
// import chooses a block class by, the name the text readers and the
// workbook reader look for, the names the exports write), and the value
// forms and depth rules that every reader of a cell shares.
//
// Cells are read with "." as the decimal separator and no grouping,
// whatever the locale: any other form is not a number.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/style_records.h"

struct exchange_block_kind {
    const char* internal;      // the import's block class
    const char* text_source;   // exchange text file and multi-file set
    const char* sheet;         // workbook sheet; nullptr when the workbook has none
    const char* text_export;   // block written by the text exports
    const char* excel_export;  // sheet written by the workbook export; nullptr when none
};

// The twenty kinds in the readers' order.
std::span<const exchange_block_kind> exchange_block_kinds();

// The readers' block tables, "internal=source" in the readers' order: 20
// entries for the text forms, 19 for the workbook (no "Comments").
std::vector<std::string> text_block_table();
std::vector<std::string> excel_block_table();

// The two halves of a block table entry.
std::string block_internal_name(const std::string& entry);
std::string block_source_name(const std::string& entry);

// The blank marker of a real that is missing or not a number.
inline constexpr double exchange_missing_real = -1.7e308;
bool is_missing_real(double value);

// A real cell: "." decimal separator, no grouping, the whole cell (blanks
// around it allowed). False for an empty cell or any other text.
bool exchange_cell_real(const std::string& text, double& value);
// The value, or the blank marker when the cell holds no number.
double exchange_real_or_missing(const std::string& text);
// An integer cell (blanks around it allowed); the default otherwise.
int32_t exchange_cell_integer(const std::string& text, int32_t default_value);
bool exchange_cell_is_integer(const std::string& text, int32_t& value);

// The pattern fill of the type and pattern blocks: number (empty or below
// 1: 1), size (empty: 3.0; not a number: the blank marker), background
// (empty: white), foreground (empty: black), thickness (empty: 1).
TPatternFillRec parse_exchange_pattern(const std::string& number, const std::string& size,
                                             const std::string& background, const std::string& foreground,
                                             const std::string& thickness);
// The five parts from one cell split at "/" (missing parts empty).
TPatternFillRec parse_exchange_pattern_cell(const std::string& cell);

// Depth rules; limit is the borehole's stored total depth divided by the
// depth multiplier. False rejects the row.
bool exchange_point_depth_ok(double depth, double limit);
bool exchange_interval_depths(double& top, double& base, double limit, bool allow_negative);
// Either depth may be missing (the blank marker), not both.
bool exchange_strat_depths(double& top, double& base, double limit);
