#pragma once
// The histogram of a list of reals drawn into a 2D plot: equal-width
// columns over a linear or logarithmic value axis, coloured in one
// colour, by anomaly class or by a spectrum, annotated axes, markers at
// the mean and at one to three standard deviations about it, optional
// bands of the anomaly classes, titles and a border. Its statistics come
// from univar_object.
//
// Use: create (reads UNIVARIATE and HISTOGRAM), set values and diagram,
// plot, free; the caller then finishes the plot.
#include <cstdint>
#include <string>

#include "core/style_records.h"

class TRealList;
class diagram_object;

class histogram_object {
public:
    // Reads the settings.
    histogram_object();

    TRealList* values = nullptr;        // borrowed
    diagram_object* diagram = nullptr;  // borrowed

    bool min_filter = false;
    double min_cutoff = 0;
    bool max_filter = false;
    double max_cutoff = 0;
    bool log_scale = false;
    bool log_automatic_bins = false;
    int32_t log_bin_number = 0;
    double log_bin_size = 0;
    bool log_bins_by_number = false;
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

    // Draws into diagram (not finished). False, with nothing drawn, when
    // the filter cutoffs or the bin width are refused (an error box says
    // why) or the statistics cannot be computed (fewer than two values).
    bool plot();
};
