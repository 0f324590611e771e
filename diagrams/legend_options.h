#pragma once
// The options of the legend block (LEGEND and the four index tables named
// in TABLES), read in one pass when the legend is asked for and handed to
// the block, which reads no setting itself.
#include <cstdint>
#include <string>

struct legend_options {
    bool plot_logo = false;
    std::string logo_file;
    double logo_width = 0, logo_height = 0;
    bool plot_title = false;
    std::string primary_title, secondary_title;
    bool plot_arrow = false;
    double arrow_angle = 0, arrow_size = 0;
    bool simple_arrow = false;
    bool plot_y_scale = false;
    double y_scale_size = 0;
    bool plot_x_scale = false;
    double x_scale_size = 0;
    bool plot_symbols = false, plot_patterns = false, plot_strat = false, plot_lith = false, plot_colors = false,
         plot_lines = false, plot_revisions = false;
    // LEGEND REVISION_1 to REVISION_7.
    struct revision_note {
        std::string text;
    };
    revision_note revisions[7];
    double object_width = 0, object_height = 0, font_size = 0;
    int32_t to_right = 1;  // LEGEND_TO_RIGHT: 1 to the right of the plot, 0 below it
    bool new_title_column = false, new_arrow_column = false, new_y_scale_column = false, new_x_scale_column = false,
         new_symbol_column = false, new_pattern_column = false, new_strat_column = false, new_lith_column = false,
         new_color_column = false, new_lines_column = false, new_revision_column = false;
    bool plot_dividers = false;
    std::string y_scale_title, x_scale_title, symbol_title, pattern_title, strat_title, lith_title, color_title,
        lines_title, revision_title;
    std::string symbol_table, pattern_table, color_table, line_style_table;
    bool lith_by_g_value = false, strat_by_g_value = false;
};
legend_options read_legend_options();
