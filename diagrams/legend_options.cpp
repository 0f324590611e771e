/*
 * Ties the legend's setting keys to the fields of legend_options and fills that structure from the
 * settings store. One static table serves two users: the registration object, which declares the
 * keys, and read_legend_options, which reads them. The numbered revision notes sit outside the
 * table because their keys are built at run time, so both users follow it with the same loop over
 * the notes.
 */
#include "diagrams/legend_options.h"

#include <string>
#include <vector>

#include "commands/declared_options.h"

namespace {

using LB = legend_options;
// A row with two strings names its own section first; a row with one falls under the LEGEND
// section handed over by both users. A field without a row here is neither declared nor read and
// keeps its initialiser.
constexpr option_field<LB> legend_block_fields[] = {
    {"PLOT_LOGO", &LB::plot_logo},
    {"LOGO_FILE", &LB::logo_file},
    {"LOGO_WIDTH", &LB::logo_width},
    {"LOGO_HEIGHT", &LB::logo_height},
    {"PLOT_TITLE", &LB::plot_title},
    {"PRIMARY_TITLE", &LB::primary_title},
    {"SECONDARY_TITLE", &LB::secondary_title},
    {"PLOT_ARROW", &LB::plot_arrow},
    {"ARROW_ANGLE", &LB::arrow_angle},
    {"ARROW_SIZE", &LB::arrow_size},
    {"SIMPLE_ARROW", &LB::simple_arrow},
    {"PLOT_Y_SCALE", &LB::plot_y_scale},
    {"Y_SCALE_SIZE", &LB::y_scale_size},
    {"PLOT_X_SCALE", &LB::plot_x_scale},
    {"X_SCALE_SIZE", &LB::x_scale_size},
    {"PLOT_SYMBOLS", &LB::plot_symbols},
    {"PLOT_PATTERNS", &LB::plot_patterns},
    {"PLOT_STRAT", &LB::plot_strat},
    {"PLOT_LITH", &LB::plot_lith},
    {"PLOT_COLORS", &LB::plot_colors},
    {"PLOT_LINES", &LB::plot_lines},
    {"PLOT_REVISIONS", &LB::plot_revisions},
    {"OBJECT_WIDTH", &LB::object_width},
    {"OBJECT_HEIGHT", &LB::object_height},
    {"FONT_SIZE", &LB::font_size},
    {"LEGEND_TO_RIGHT", &LB::to_right},
    {"NEW_TITLE_COLUMN", &LB::new_title_column},
    {"NEW_ARROW_COLUMN", &LB::new_arrow_column},
    {"NEW_Y_SCALE_COLUMN", &LB::new_y_scale_column},
    {"NEW_X_SCALE_COLUMN", &LB::new_x_scale_column},
    {"NEW_SYMBOL_COLUMN", &LB::new_symbol_column},
    {"NEW_PATTERN_COLUMN", &LB::new_pattern_column},
    {"NEW_STRAT_COLUMN", &LB::new_strat_column},
    {"NEW_LITH_COLUMN", &LB::new_lith_column},
    {"NEW_COLOR_COLUMN", &LB::new_color_column},
    {"NEW_LINES_COLUMN", &LB::new_lines_column},
    {"NEW_REVISION_COLUMN", &LB::new_revision_column},
    {"PLOT_DIVIDERS", &LB::plot_dividers},
    {"Y_SCALE_TITLE", &LB::y_scale_title},
    {"X_SCALE_TITLE", &LB::x_scale_title},
    {"SYMBOL_TITLE", &LB::symbol_title},
    {"PATTERN_TITLE", &LB::pattern_title},
    {"STRAT_TITLE", &LB::strat_title},
    {"LITH_TITLE", &LB::lith_title},
    {"COLOR_TITLE", &LB::color_title},
    {"LINES_TITLE", &LB::lines_title},
    {"REVISION_TITLE", &LB::revision_title},
    {"TABLES", "SYMBOL_INDEX_TABLE", &LB::symbol_table},
    {"TABLES", "PATTERN_INDEX_TABLE", &LB::pattern_table},
    {"TABLES", "COLOR_INDEX_TABLE", &LB::color_table},
    {"TABLES", "LINE_STYLE_INDEX_TABLE", &LB::line_style_table},
    {"LITH_SORTED_BY_G_VALUE", &LB::lith_by_g_value},
    {"STRAT_SORTED_BY_G_VALUE", &LB::strat_by_g_value},
};

using revision = legend_options::revision_note;

// Builds the single row of one note, so 3 gives the key REVISION_3. The member pointer is relative
// to the note and not to the whole options, which lets the same row shape fill whichever array
// element the caller passes.
generated_option_fields<revision> revision_rows(int note)
{
    generated_option_fields<revision> rows;
    rows.add(nullptr, "REVISION_" + std::to_string(note), &revision::text);
    return rows;
}

const option_table_registration legend_tables("legend block", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, legend_block_fields, "LEGEND");
    for (int note = 1; note <= 7; ++note) append_declared_keys(keys, revision_rows(note).fields(), "LEGEND");
    return keys;
});

} // namespace

legend_options read_legend_options()
{
    legend_options o = read_table(legend_block_fields, "LEGEND");
    // Keys count from 1 and the array from 0: REVISION_1 fills revisions[0] and REVISION_7 fills
    // revisions[6]. The upper bound must stay within the array's size and agree with the loop that
    // declares the keys.
    for (int note = 1; note <= 7; ++note) read_options(o.revisions[note - 1], revision_rows(note).fields(), "LEGEND");
    return o;
}
