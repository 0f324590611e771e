/*
 * Binds settings keys to the members of the option structs through constant tables and fills each
 * struct from the settings in one pass. The tables serve twice: the read functions hand them to
 * read_table or read_options, and the registration object lists their keys section by section, so
 * a key is spelled in one place. The histogram options have a single table, and the multi-column
 * and borehole readers nest the result in their own structs.
 */
#include "diagrams/histogram_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using H = histogram_options;
// Entries with two texts name their own section; the others take the section passed along with the
// table. log_bins_by_number has no entry, so reading leaves it false for a caller to set.
constexpr option_field<H> histogram_fields[] = {
    {"UNIVARIATE", "MIN_FILTER", &H::min_filter},
    {"UNIVARIATE", "MIN_FILTER_CUTOFF", &H::min_cutoff},
    {"UNIVARIATE", "MAX_FILTER", &H::max_filter},
    {"UNIVARIATE", "MAX_FILTER_CUTOFF", &H::max_cutoff},
    {"LOG_SCALE", &H::log_scale},
    {"LOG_AUTOMATIC_BINS", &H::log_automatic_bins},
    {"LOG_BIN_NUMBER", &H::log_bin_number},
    {"LOG_BIN_SIZE", &H::log_bin_size},
    {"LINEAR_AUTO_BINS", &H::linear_auto_bins},
    {"LINEAR_BIN_WIDTH", &H::linear_bin_width},
    {"PRIMARY_TITLE", &H::primary_title},
    {"PRIMARY_TITLE_FONT", &H::primary_title_font},
    {"SECONDARY_TITLE", &H::secondary_title},
    {"SECONDARY_TITLE_FONT", &H::secondary_title_font},
    {"PLOT_STATISTICS", &H::plot_statistics},
    {"STATISTICS_FONT", &H::statistics_font},
    {"PLOT_X_AXIS_LABELS", &H::plot_x_axis_labels},
    {"X_AXIS_FONT", &H::x_axis_font},
    {"PLOT_Y_AXIS_LABELS", &H::plot_y_axis_labels},
    {"Y_AXIS_FONT", &H::y_axis_font},
    {"PLOT_PERCENTAGES", &H::plot_percentages},
    {"COLOR_SCHEME", &H::color_scheme},
    {"MONOCHROME_COLOR", &H::monochrome_color},
    {"BACKGROUND_COLOR", &H::background_color},
    {"SLIGHT_COLOR", &H::slight_color},
    {"MODERATE_COLOR", &H::moderate_color},
    {"STRONG_COLOR", &H::strong_color},
    {"MAX_SD", &H::max_sd},
    {"VERBOSE_STATISTICS", &H::verbose_statistics},
    {"CONFIRM_RANGE", &H::confirm_range},
};

struct input_column {
    int32_t column = 0;
};
constexpr option_field<input_column> input_column_fields[] = {{"HISTOGRAM", "INPUT_COLUMN", &input_column::column}};

using M = multihist_options;
constexpr option_field<M> multihist_fields[] = {
    {"STARTING_COLUMN", &M::starting_column}, {"ENDING_COLUMN", &M::ending_column},
    {"DIAGRAMS_PER_ROW", &M::diagrams_per_row}, {"DIAGRAM_WIDTH", &M::diagram_width},
    {"DIAGRAM_HEIGHT", &M::diagram_height},
};

using B = borehole_track_options;
// Carries no section, because the same key is read under four of them, one for each borehole
// reader.
constexpr option_field<B> track_fields[] = {{"TRACK", &B::track}};
constexpr option_field<B> report_title_fields[] = {
    {"PRIMARY_TITLE", &B::primary_title},
    {"SECONDARY_TITLE", &B::secondary_title},
};
constexpr const char* track_histogram_sections[] = {"IDATA_HISTOGRAM", "PDATA_HISTOGRAM"};
constexpr const char* track_statistics_sections[] = {"IDATA_STATS", "PDATA_STATS"};

borehole_track_options read_track_options(const char* section, bool statistics)
{
    borehole_track_options o = read_table(track_fields, section);
    // The report's own titles, separate from those inside o.histogram; for the two histogram
    // sections they stay empty.
    if (statistics) read_options(o, report_title_fields, section);
    o.histogram = read_histogram_options();
    return o;
}

// Built during static initialization. A table or section read below must also be appended here for
// its keys to be declared; the HISTOGRAM keys are listed once although several readers share them.
const option_table_registration histogram_tables("histograms", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, histogram_fields, "HISTOGRAM");
    append_declared_keys(keys, input_column_fields);
    append_declared_keys(keys, multihist_fields, "MULTIHIST");
    for (const char* section : track_histogram_sections) append_declared_keys(keys, track_fields, section);
    for (const char* section : track_statistics_sections) {
        append_declared_keys(keys, track_fields, section);
        append_declared_keys(keys, report_title_fields, section);
    }
    return keys;
});

} // namespace

histogram_options read_histogram_options() { return read_table(histogram_fields, "HISTOGRAM"); }

histogram_command_options read_histogram_command_options()
{
    // Aggregate initialization follows the member order of the struct: column, then histogram.
    return {read_table(input_column_fields).column, read_histogram_options()};
}

multihist_options read_multihist_options()
{
    multihist_options o = read_table(multihist_fields, "MULTIHIST");
    // Must follow read_table, which returns a whole struct with histogram still at its defaults;
    // the assignment above would overwrite an earlier one.
    o.histogram = read_histogram_options();
    return o;
}

borehole_track_options read_idata_histogram_options() { return read_track_options("IDATA_HISTOGRAM", false); }
borehole_track_options read_pdata_histogram_options() { return read_track_options("PDATA_HISTOGRAM", false); }
borehole_track_options read_idata_statistics_options() { return read_track_options("IDATA_STATS", true); }
borehole_track_options read_pdata_statistics_options() { return read_track_options("PDATA_STATS", true); }
