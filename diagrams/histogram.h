#pragma once
// The histogram of a list of reals drawn into a 2D plot: equal-width
// columns over a linear or logarithmic value axis, coloured in one
// colour, by anomaly class or by a spectrum, annotated axes, markers at
// the mean and at one to three standard deviations about it, optional
// bands of the anomaly classes, titles and a border. Its statistics come
// from univar_object.
//
// Use: create with its options (read_histogram_options) and a run
// context, set values and diagram, plot, free; the caller then finishes
// the plot.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/histogram_options.h"

class TRealList;
class diagram_object;
class run_context;
struct datasheet_cells;

class histogram_object : public histogram_options {
public:
    // Its steps and messages go to the context.
    histogram_object(const histogram_options& options, run_context& context);
    // The options read from the settings store and the program's run
    // context: for the grid statistics and the borehole track statistics.
    histogram_object();

    TRealList* values = nullptr;        // borrowed
    diagram_object* diagram = nullptr;  // borrowed

    // Draws into diagram (not finished). False, with nothing drawn, when
    // the filter cutoffs or the bin width are refused (told through the
    // context) or the statistics cannot be computed (fewer than two values).
    bool plot();

private:
    run_context& context_;
};

// HISTOGRAM: the histogram of the column HISTOGRAM/INPUT_COLUMN as the
// plot "Hist", finished and shown whatever the drawing's result. Nothing
// when the column holds no number (error screen 1058).
// False (told) when nothing was drawn.
io_error make_histogram(const datasheet_cells& grid, int32_t column, const histogram_options& options,
                        run_context& context);

// MULTIHIST: the histograms of a run of columns in one plot "MHST", a
// row of cells after another going downward from y = 0, each cell framed
// and holding its column's histogram (titled by the column title) scaled
// into it. A cell whose column holds no number, or whose histogram is
// refused, keeps its empty frame.
class multihist_object : public multihist_options {
public:
    multihist_object(const multihist_options& options, run_context& context)
        : multihist_options(options), context_(context)
    {
    }
    const datasheet_cells* grid = nullptr;  // borrowed
    // A cell whose scaled histogram cannot be added fails the run (told).
    io_error run();

private:
    run_context& context_;
};
io_error make_multihistogram(const datasheet_cells& grid, const multihist_options& options, run_context& context);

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
