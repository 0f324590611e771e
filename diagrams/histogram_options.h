#pragma once
// The options of the histograms (UNIVARIATE's filters, HISTOGRAM) and of
// MULTIHIST, read in one pass when a command starts and handed to the
// histogram, which reads no setting itself.
#include <cstdint>
#include <string>

#include "core/style_records.h"

struct histogram_options {
    bool min_filter = false;
    double min_cutoff = 0;
    bool max_filter = false;
    double max_cutoff = 0;
    bool log_scale = false;
    bool log_automatic_bins = false;
    int32_t log_bin_number = 0;
    double log_bin_size = 0;
    bool log_bins_by_number = false;  // no menu's: the borehole track statistics set it
    bool linear_auto_bins = false;
    double linear_bin_width = 0;
    std::string primary_title;
    TFont2DRec primary_title_font;
    std::string secondary_title;
    TFont2DRec secondary_title_font;
    bool plot_statistics = false;
    TFont2DRec statistics_font;
    bool plot_x_axis_labels = false;
    TFont2DRec x_axis_font;
    bool plot_y_axis_labels = false;
    TFont2DRec y_axis_font;
    bool plot_percentages = false;
    int32_t color_scheme = 0;  // 0 one colour, 1 anomaly classes, 2 spectrum
    int32_t monochrome_color = 0;
    int32_t background_color = 0;
    int32_t slight_color = 0;
    int32_t moderate_color = 0;
    int32_t strong_color = 0;
    double max_sd = 0;
    bool verbose_statistics = false;
    bool confirm_range = false;
};
histogram_options read_histogram_options();

// HISTOGRAM: the column drawn and its histogram's options.
struct histogram_command_options {
    int32_t column = 0;
    histogram_options histogram;
};
histogram_command_options read_histogram_command_options();

struct multihist_options {
    int32_t starting_column = 0;
    int32_t ending_column = 0;
    int32_t diagrams_per_row = 0;
    double diagram_width = 0;
    double diagram_height = 0;
    // Each cell's histogram.
    histogram_options histogram;
};
multihist_options read_multihist_options();

// IDATA_HISTGRM, PDATA_HISTGRM, IDATA_STATS and PDATA_STATS: the type of
// the interval or point data, the statistics report's titles, the
// histogram's options and UNIVARIATE's filters.
struct borehole_track_options {
    int32_t track = 0;
    std::string primary_title, secondary_title;  // the statistics only
    histogram_options histogram;                 // its filters serve the statistics too
};
borehole_track_options read_idata_histogram_options();
borehole_track_options read_pdata_histogram_options();
borehole_track_options read_idata_statistics_options();
borehole_track_options read_pdata_statistics_options();
