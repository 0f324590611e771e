#include "diagrams/legend_options.h"

#include <string>
#include <vector>

#include "commands/declared_options.h"

namespace {

using L = legend_options;
constexpr option_field<L> legend_fields[] = {
    {"PLOT_LOGO", &L::plot_logo},
    {"LOGO_FILE", &L::logo_file},
    {"LOGO_WIDTH", &L::logo_width},
    {"LOGO_HEIGHT", &L::logo_height},
    {"PLOT_TITLE", &L::plot_title},
    {"PRIMARY_TITLE", &L::primary_title},
    {"SECONDARY_TITLE", &L::secondary_title},
    {"PLOT_ARROW", &L::plot_arrow},
    {"ARROW_ANGLE", &L::arrow_angle},
    {"ARROW_SIZE", &L::arrow_size},
    {"SIMPLE_ARROW", &L::simple_arrow},
    {"PLOT_Y_SCALE", &L::plot_y_scale},
    {"Y_SCALE_SIZE", &L::y_scale_size},
    {"PLOT_X_SCALE", &L::plot_x_scale},
    {"X_SCALE_SIZE", &L::x_scale_size},
    {"PLOT_SYMBOLS", &L::plot_symbols},
    {"PLOT_PATTERNS", &L::plot_patterns},
    {"PLOT_STRAT", &L::plot_strat},
    {"PLOT_LITH", &L::plot_lith},
    {"PLOT_COLORS", &L::plot_colors},
    {"PLOT_LINES", &L::plot_lines},
    {"PLOT_REVISIONS", &L::plot_revisions},
    {"OBJECT_WIDTH", &L::object_width},
    {"OBJECT_HEIGHT", &L::object_height},
    {"FONT_SIZE", &L::font_size},
    {"LEGEND_TO_RIGHT", &L::to_right},
    {"NEW_TITLE_COLUMN", &L::new_title_column},
    {"NEW_ARROW_COLUMN", &L::new_arrow_column},
    {"NEW_Y_SCALE_COLUMN", &L::new_y_scale_column},
    {"NEW_X_SCALE_COLUMN", &L::new_x_scale_column},
    {"NEW_SYMBOL_COLUMN", &L::new_symbol_column},
    {"NEW_PATTERN_COLUMN", &L::new_pattern_column},
    {"NEW_STRAT_COLUMN", &L::new_strat_column},
    {"NEW_LITH_COLUMN", &L::new_lith_column},
    {"NEW_COLOR_COLUMN", &L::new_color_column},
    {"NEW_LINES_COLUMN", &L::new_lines_column},
    {"NEW_REVISION_COLUMN", &L::new_revision_column},
    {"PLOT_DIVIDERS", &L::plot_dividers},
    {"Y_SCALE_TITLE", &L::y_scale_title},
    {"X_SCALE_TITLE", &L::x_scale_title},
    {"SYMBOL_TITLE", &L::symbol_title},
    {"PATTERN_TITLE", &L::pattern_title},
    {"STRAT_TITLE", &L::strat_title},
    {"LITH_TITLE", &L::lith_title},
    {"COLOR_TITLE", &L::color_title},
    {"LINES_TITLE", &L::lines_title},
    {"REVISION_TITLE", &L::revision_title},
    {"TABLES", "SYMBOL_INDEX_TABLE", &L::symbol_table},
    {"TABLES", "PATTERN_INDEX_TABLE", &L::pattern_table},
    {"TABLES", "COLOR_INDEX_TABLE", &L::color_table},
    {"TABLES", "LINE_STYLE_INDEX_TABLE", &L::line_style_table},
    {"LITH_SORTED_BY_G_VALUE", &L::lith_by_g_value},
    {"STRAT_SORTED_BY_G_VALUE", &L::strat_by_g_value},
};

using R = legend_options::revision_note;

generated_option_fields<R> revision_rows(int note)
{
    generated_option_fields<R> rows;
    rows.add(nullptr, "REVISION_" + std::to_string(note), &R::text);
    return rows;
}

const option_table_registration legend_tables("legend block", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, legend_fields, "LEGEND");
    for (int note = 1; note <= 7; ++note) append_declared_keys(keys, revision_rows(note).fields(), "LEGEND");
    return keys;
});

} // namespace

legend_options read_legend_options()
{
    legend_options o = read_table(legend_fields, "LEGEND");
    for (int note = 1; note <= 7; ++note) read_options(o.revisions[note - 1], revision_rows(note).fields(), "LEGEND");
    return o;
}
