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
struct datasheet_cells;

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

// HISTOGRAM: the histogram of the column HISTOGRAM/INPUT_COLUMN as the
// plot "Hist", finished and shown whatever the drawing's result. Nothing
// when the column holds no number (error screen 1058).
void make_histogram(const datasheet_cells& grid);

// MULTIHIST: the histograms of a run of columns in one plot "MHST", a
// row of cells after another going downward from y = 0, each cell framed
// and holding its column's histogram (titled by the column title) scaled
// into it. A cell whose column holds no number, or whose histogram is
// refused, keeps its empty frame.
class multihist_object {
public:
    // Reads MULTIHIST.
    multihist_object();
    const datasheet_cells* grid = nullptr;  // borrowed
    int32_t starting_column = 0;
    int32_t ending_column = 0;
    int32_t diagrams_per_row = 0;
    double diagram_width = 0;
    double diagram_height = 0;
    void run();
};
void make_multihistogram(const datasheet_cells& grid);

// The state of the "Set Histogram Range" form over the data minimum and
// maximum; the form shows the two texts and hands the OK button here.
class hist_range_form_state {
public:
    enum class ok_result {
        refused,    // minimum not below maximum: beep, focus on Minimum
        reset,      // the range was narrower and the user said No
        accepted,   // the form closes with minimum and maximum
    };
    hist_range_form_state(double data_minimum, double data_maximum);
    double data_minimum, data_maximum;
    // The edits' texts (general float text when shown).
    std::string minimum_text, maximum_text;
    // The values taken on OK.
    double minimum, maximum;
    // OK: validates the texts, asks the question when the range is
    // narrower than the data, and gives what the form does next.
    ok_result ok_click();
};
