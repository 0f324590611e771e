// The tables of the 2D striplog's options. The keys of a column, a text
// column, a data track and the tadpoles are made from their stem
// ("LITH", "IDATA_2", "FRACTURES"): in a key ending below, '*' stands for
// the stem. The options are read in the order of these rows.
#include <span>
#include <string>
#include <vector>

#include "commands/declared_options.h"
#include "striplogs/striplog_2d.h"

namespace {

// Both the declaration of the keys and their reading pass this section, so the two cannot drift
// apart. A row that starts with two strings, such as the "LOG_CLIP" ones, puts its own section
// before the key.
const char* const log2d_options_section = "LOG2D";

using log2d_column_row = option_field<log_column>;
// The stem may stand at either end of a key: for "LITH" the first row gives PLOT_LITH and the
// second LITH_COLUMN_POSITION.
constexpr log2d_column_row log2d_column_fields[] = {
    {"PLOT_*", &log_column::enabled},
    {"*_COLUMN_POSITION", &log_column::position},
    {"*_COLUMN_MARGIN", &log_column::margin},
    {"*_COLUMN_WIDTH", &log_column::width},
};
// Every column but the axis.
constexpr log2d_column_row log2d_titled_column_fields[] = {
    {"*_COLUMN_TITLE", &log_column::title},
    {"*_COLUMN_TITLE_FONT", &log_column::title_font},
    {"*_COLUMN_TITLE_OFFSET", &log_column::title_offset},
    {"*_COLUMN_PERIMETER", &log_column::perimeter},
    {"*_COLUMN_PERIMETER_LTYPE", &log_column::perimeter_line_type},
};
// The I-Data and P-Data tracks, the fractures and the vectors.
constexpr log2d_column_row log2d_grid_column_fields[] = {
    {"*_GRID", &log_column::grid},
    {"*_GRID_INTERVALS", &log_column::grid_intervals},
    {"*_GRID_LTYPE", &log_column::grid_line_type},
    {"*_GRID_FOREGROUND", &log_column::grid_foreground},
};

// Decides by slot number whether a column gets the four grid rows. The tests lean on how the slots
// are numbered, so a change in that order has to be followed here.
bool log2d_slot_has_grid(int slot)
{
    // The I-Data tracks sit on every second slot, the P-Data tracks on four slots in a row.
    // Offsets 0, 2, 4 and 6 from slot_idata_1 pass; offset 3 is inside the range but 3 % 2 is 1,
    // so that slot gets no grid.
    return (slot >= slot_idata_1 && slot <= slot_idata_1 + 6 && (slot - slot_idata_1) % 2 == 0) ||
           (slot >= slot_pdata_1 && slot < slot_pdata_1 + 4) || slot == slot_fractures || slot == slot_vectors;
}

// The hydro-stratigraphy slots have no keys.
bool log2d_slot_has_keys(int slot) { return slot != slot_hydrostrat && slot != slot_hydrostrat_text; }

// Gathers the rows of one column in a single list, so that they are read together before the next
// slot. The axis ends up with 4 rows, a plain titled column with 4 + 5 = 9, and one with a grid,
// such as the fractures, with 13.
void log2d_add_column_rows(generated_option_fields<log_column>& rows, int slot)
{
    // The same stem goes into all the tables below, which keeps the keys of one column under one
    // name.
    const std::string stem = striplog_slot_stem(slot);
    rows.add_stemmed(stem, log2d_column_fields);
    if (slot != slot_axis) rows.add_stemmed(stem, log2d_titled_column_fields);
    if (log2d_slot_has_grid(slot)) rows.add_stemmed(stem, log2d_grid_column_fields);
}

using log2d_text_row = option_field<text_column_options>;
// Serves two kinds of owner: the four text columns with the stems below, and the text part of each
// I-Data track, where the stem "IDATA_2" gives IDATA_2_TEXT_FONT.
constexpr log2d_text_row log2d_text_fields[] = {
    {"*_TEXT_PLOT_DEPTHS", &text_column_options::plot_depths},
    {"*_TEXT_PLOT_THICKNESSES", &text_column_options::plot_thicknesses},
    {"*_TEXT_PLOT_KEYWORDS", &text_column_options::plot_keywords},
    {"*_TEXT_FONT", &text_column_options::font},
    {"*_TEXT_PLOT_BORDERS", &text_column_options::plot_borders},
};
// Runs parallel to the array of targets in walk_striplog_2d_rows: entry k here fills entry k
// there. Reordering one without the other would put a column's settings into its neighbour.
constexpr const char* log2d_text_stems[] = {"LITH", "STRAT", "HYDROSTRAT", "CONSTRUCTION"};

using log2d_idata_row = option_field<idata_track_options>;
// The scale table is the one row that names another section: for the second track its key is
// IDATA_2_SCALE_TABLE under "TABLES", while the track's other keys stay in the common section.
constexpr log2d_idata_row log2d_idata_fields[] = {
    {"*_TEXT_DECIMALS", &idata_track_options::text_decimals},
    {"*_TRACK", &idata_track_options::track},
    {"*_FILTER_DATA", &idata_track_options::filter_data},
    {"*_REMOVE_LOWS", &idata_track_options::remove_lows},
    {"*_LOW_CUTOFF", &idata_track_options::low_cutoff},
    {"*_LOW_REPLACEMENT", &idata_track_options::low_replacement},
    {"*_REMOVE_HIGHS", &idata_track_options::remove_highs},
    {"*_HIGH_CUTOFF", &idata_track_options::high_cutoff},
    {"*_HIGH_REPLACEMENT", &idata_track_options::high_replacement},
    {"*_SCALE_TYPE", &idata_track_options::scale_type},
    {"TABLES", "*_SCALE_TABLE", &idata_track_options::scale_table},
    {"*_MIN", &idata_track_options::minimum},
    {"*_MAX", &idata_track_options::maximum},
    {"*_CLIP", &idata_track_options::clip},
    {"*_RESAMPLE", &idata_track_options::resample},
    {"*_RESAMPLE_INTERVAL", &idata_track_options::resample_interval},
    {"*_WEIGHTED_AVERAGE", &idata_track_options::weighted_average},
    {"*_FILL_STYLE", &idata_track_options::fill_style},
    {"*_FILL_COLOR", &idata_track_options::fill_colour},
    {"*_PATTERN", &idata_track_options::pattern},
    {"*_WHITE_BACKGROUND", &idata_track_options::white_background},
    {"*_BORDER", &idata_track_options::border},
    {"*_BORDER_STYLE", &idata_track_options::border_style},
    {"*_LEFT_TO_RIGHT", &idata_track_options::left_to_right},
};

using log2d_pdata_row = option_field<pdata_track_options>;
// Many endings are the same as in the I-Data table. The keys stay distinct through the stem alone,
// as in IDATA_1_MIN and PDATA_1_MIN.
constexpr log2d_pdata_row log2d_pdata_fields[] = {
    {"*_TRACK", &pdata_track_options::track},
    {"*_FILTER_DATA", &pdata_track_options::filter_data},
    {"*_REMOVE_LOWS", &pdata_track_options::remove_lows},
    {"*_LOW_CUTOFF", &pdata_track_options::low_cutoff},
    {"*_LOW_REPLACEMENT", &pdata_track_options::low_replacement},
    {"*_REMOVE_HIGHS", &pdata_track_options::remove_highs},
    {"*_HIGH_CUTOFF", &pdata_track_options::high_cutoff},
    {"*_HIGH_REPLACEMENT", &pdata_track_options::high_replacement},
    {"*_RESAMPLE", &pdata_track_options::resample},
    {"*_RESAMPLE_INTERVAL", &pdata_track_options::resample_interval},
    {"*_WEIGHTED_AVERAGE", &pdata_track_options::weighted_average},
    {"*_AUTOSCALE", &pdata_track_options::autoscale},
    {"*_MIN", &pdata_track_options::minimum},
    {"*_MAX", &pdata_track_options::maximum},
    {"*_LTYPE", &pdata_track_options::line_type},
    {"*_FILL", &pdata_track_options::fill},
    {"*_FILL_COLOR", &pdata_track_options::fill_colour},
    {"*_LINE", &pdata_track_options::line},
    {"*_LEFT_TO_RIGHT", &pdata_track_options::left_to_right},
};

// Tracks count from 0 in the arrays and from 1 in the keys: ("IDATA", 1) gives "IDATA_2".
std::string log2d_track_stem(const char* kind, int n) { return std::string(kind) + "_" + std::to_string(n + 1); }

using log2d_tadpole_row = option_field<tadpole_options>;
// Used with the stems "FRACTURES" and "VECTORS", so a new row here adds a key to both.
constexpr log2d_tadpole_row log2d_tadpole_fields[] = {
    {"*_TADPOLE_RADIUS", &tadpole_options::radius},
    {"*_TADPOLE_FILL_COLOR", &tadpole_options::fill_colour},
    {"*_TADPOLE_BORDER_LTYPE", &tadpole_options::border_line_type},
    {"*_TADPOLE_TAIL_LTYPE", &tadpole_options::tail_line_type},
};
using log2d_label_row = option_field<orientation_label_options>;
// The stems that go with these rows are "FRACTURE_TEXT" and "VECTOR_TEXT", in the singular, unlike
// those of the tadpoles: the font's key is FRACTURE_TEXT_FONT.
constexpr log2d_label_row log2d_orientation_label_fields[] = {
    {"*_FONT", &orientation_label_options::font},
    {"*_AZIMUTH_PREFIX", &orientation_label_options::azimuth_prefix},
    {"*_INCLINATION_PREFIX", &orientation_label_options::inclination_prefix},
    {"*_SEPARATOR", &orientation_label_options::separator},
};

using log2d_row = option_field<striplog_2d_options>;
// These keys hold no '*' and belong to the diagram as a whole. They pass through add_stemmed like
// the others so that the walk can hand over one kind of list.
constexpr log2d_row log2d_title_fields[] = {
    {"PLOT_TITLE", &striplog_2d_options::plot_title},
    {"TITLE_FONT", &striplog_2d_options::title_font},
    {"TITLE_OFFSET", &striplog_2d_options::title_offset},
    {"AXIS_LTYPE", &striplog_2d_options::axis_line_type},
    {"AUTOMATIC_DEPTHBAR", &striplog_2d_options::automatic_depth_bar},
    {"DEPTHBAR_INTERVAL", &striplog_2d_options::depth_bar_interval},
    {"DEPTHBAR_FONT", &striplog_2d_options::depth_bar_font},
};
// A table of its own because the value lives in striplog_2d_options and not in
// text_column_options, yet its place in the reading order is right after the lithology's text
// rows.
constexpr log2d_row log2d_lithology_comment_field[] = {
    {"LITH_TEXT_PLOT_COMMENTS", &striplog_2d_options::lithology_text_plot_comments},
};
constexpr log2d_row log2d_aquifer_fields[] = {
    {"AQUIFERS_COLOR", &striplog_2d_options::aquifer_colour},
    {"PLOT_AQUIFER_RECTANGLES", &striplog_2d_options::aquifer_rectangles},
    {"CLIP_AQUIFERS", &striplog_2d_options::clip_aquifers},
    {"PLOT_AQUIFER_LEADER_LINES", &striplog_2d_options::aquifer_leader_lines},
    {"AQUIFER_FONT", &striplog_2d_options::aquifer_font},
    {"CENTER_AQUIFER_LABELS", &striplog_2d_options::centre_aquifer_labels},
};
// Mixes sections: the clip distance comes from "LOG_PROFILE" and the three values of the clip
// window from "LOG_CLIP"; the remaining rows use the common section.
constexpr log2d_row log2d_pattern_and_view_fields[] = {
    {"PLOT_PATTERN_BORDERS", &striplog_2d_options::pattern_borders},
    {"PATTERN_FONT", &striplog_2d_options::pattern_font},
    {"SYMBOL_TEXT_FONT", &striplog_2d_options::symbol_text_font},
    {"SYMBOL_TEXT_PLOT_LEADERS", &striplog_2d_options::symbol_leaders},
    {"SYMBOL_TEXT_LEADER_COLOR", &striplog_2d_options::symbol_leader_colour},
    {"LOG_PROFILE", "CLIP_DISTANCE", &striplog_2d_options::clip_distance},
    {"VIEW_DIRECTION", &striplog_2d_options::view_direction},
    {"LOG_CLIP", "ACTIVE", &striplog_2d_options::clip_window_active},
    {"LOG_CLIP", "TOP_ELEVATION", &striplog_2d_options::top_elevation},
    {"LOG_CLIP", "BASE_ELEVATION", &striplog_2d_options::base_elevation},
};

// Every row in reading order: `each` gets the rows and the part of s
// they fill.
template <class each_rows>
void walk_striplog_2d_rows(striplog_2d_options& s, const each_rows& each)
{
    // Columns are stored by slot number, so the loop index picks both the stem and the target. A
    // slot without keys is passed over and its entry in s.columns is left as it was constructed.
    for (int slot = 0; slot < striplog_slot_count; ++slot) {
        if (!log2d_slot_has_keys(slot)) continue;
        generated_option_fields<log_column> rows;
        log2d_add_column_rows(rows, slot);
        each(rows, &s.columns[size_t(slot)]);
    }
    // The list of rows is a temporary that ends with this statement, as in the calls below. `each`
    // therefore has to be done with the rows when it returns.
    each(generated_option_fields<striplog_2d_options>().add_stemmed("", log2d_title_fields), &s);

    // In the order of log2d_text_stems; the pointers lead into s, so reading through them fills
    // the caller's options.
    text_column_options* texts[] = {&s.lithology_text, &s.stratigraphy_text, &s.hydro_stratigraphy_text,
                                    &s.construction_text};
    for (int k = 0; k < 4; ++k) {
        each(generated_option_fields<text_column_options>().add_stemmed(log2d_text_stems[k], log2d_text_fields), texts[k]);
        // k == 0 is "LITH", the one text column with a switch for comments.
        if (k == 0) each(generated_option_fields<striplog_2d_options>().add_stemmed("", log2d_lithology_comment_field), &s);
    }

    // Each turn reads a track and then its text under the same stem, so the text of IDATA_1 comes
    // before the track rows of IDATA_2.
    for (int n = 0; n < 4; ++n) {
        const std::string stem = log2d_track_stem("IDATA", n);
        each(generated_option_fields<idata_track_options>().add_stemmed(stem, log2d_idata_fields), &s.idata_tracks[size_t(n)]);
        each(generated_option_fields<text_column_options>().add_stemmed(stem, log2d_text_fields), &s.idata_tracks[size_t(n)].text);
    }
    for (int n = 0; n < 4; ++n)
        each(generated_option_fields<pdata_track_options>().add_stemmed(log2d_track_stem("PDATA", n), log2d_pdata_fields),
             &s.pdata_tracks[size_t(n)]);

    each(generated_option_fields<tadpole_options>().add_stemmed("FRACTURES", log2d_tadpole_fields), &s.fracture_tadpoles);
    each(generated_option_fields<orientation_label_options>().add_stemmed("FRACTURE_TEXT", log2d_orientation_label_fields),
         &s.fracture_labels);
    // The aquifer rows stand between the fractures and the vectors to keep the reading order,
    // although their target is s, as with the title rows.
    each(generated_option_fields<striplog_2d_options>().add_stemmed("", log2d_aquifer_fields), &s);
    each(generated_option_fields<tadpole_options>().add_stemmed("VECTORS", log2d_tadpole_fields), &s.vector_tadpoles);
    each(generated_option_fields<orientation_label_options>().add_stemmed("VECTOR_TEXT", log2d_orientation_label_fields),
         &s.vector_labels);
    each(generated_option_fields<striplog_2d_options>().add_stemmed("", log2d_pattern_and_view_fields), &s);
}

// Lists the keys by the same walk that reads them, so a row added to a table above is declared and
// read without a second list to maintain.
const option_table_registration striplog_2d_tables("striplog 2d", [] {
    std::vector<declared_key> keys;
    // Stands in as a target for the walk. The callback ignores the pointer it gets and takes just
    // the rows, so no value is filled in here.
    striplog_2d_options unread;
    walk_striplog_2d_rows(unread, [&keys](const auto& rows, auto*) { append_declared_keys(keys, rows.fields(), log2d_options_section); });
    return keys;
});

} // namespace

// Starts from the values a new striplog_2d_options has and lets the walk fill them part by part;
// the type of each target follows from the rows passed along with it.
striplog_2d_options read_striplog_2d_options()
{
    striplog_2d_options o;
    walk_striplog_2d_rows(o, [](const auto& rows, auto* target) { read_options(*target, rows.fields(), log2d_options_section); });
    // The size scheme has no row in the tables above and comes from its own reader.
    o.diagram_size_scheme = read_diagram_size_options();
    return o;
}
