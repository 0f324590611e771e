#pragma once
// Univariate statistics of a list of reals: population, range, mean,
// sample variance and standard deviation (divisor n - 1), median, moment
// skewness and excess kurtosis, the mean plus and minus one to four
// standard deviations and the five anomaly classes. The histogram, the
// grid and solid statistics programs create one, hand it a list, compute
// and read the result fields.
#include <cstdint>
#include <string>

class TRealList;
class run_context;
struct datasheet_cells;

class univar_object {
public:
    univar_object() = default;

    // Borrowed: the caller fills the list, hands it over, and frees it
    // after this object. compute rewrites it when a filter is on or when
    // it holds values that are no numbers (see compute).
    TRealList* values = nullptr;
    bool min_filter = false;
    double min_cutoff = 0;
    bool max_filter = false;
    double max_cutoff = 0;

    int32_t population = 0;
    // Removed by the filters; accumulates over repeated computations.
    int32_t rejected = 0;
    double minimum = 0;
    double maximum = 0;
    double range = 0;
    double mean = 0;
    double sum = 0;
    double variance = 0;
    double std_dev = 0;
    double std_error = 0;
    double median = 0;
    double sum_of_squares = 0;
    double skewness = 0;
    double kurtosis = 0;
    double mean_minus_sd[5] = {};  // [1..4]
    double mean_plus_sd[5] = {};   // [1..4]
    // Background, slightly, moderately, strongly, extremely anomalous.
    int32_t class_counts[5] = {};

    // Filters the list (values below min_cutoff or above max_cutoff, a
    // value at a cutoff stays), then computes every result field. Values
    // that are not finite or are the null value (-1e27) are taken out of
    // the list first, so they never reach a sum. Fewer than two values
    // left: the error "Error: Attempting to compute statistics with less
    // than two points." through the context, false, and no result field
    // changes. When every value is equal the standard deviation is 0:
    // skewness and kurtosis are then 0 and every value is background.
    bool compute(run_context& context);

    // Writes the report of the last computation to the file (created or
    // overwritten): the titles that are not empty, the statistics, the
    // mean plus and minus one to four standard deviations, the class
    // populations and, when a filter removed values, a note that says
    // which. After a computation that failed (fewer than two values) the
    // titles are followed by that failure instead of statistics. Gives
    // false when the file cannot be written.
    bool report(const std::string& file_name, const std::string& first_title,
                const std::string& second_title) const;
    // The report's text (what report writes).
    std::string report_text(const std::string& first_title, const std::string& second_title) const;

private:
    bool computed_ = false;
};

// The readable numbers of one datasheet column (rows 1 to the last, as
// parse_coordinate_text reads them: a trailing S or W makes them
// negative; empty and text cells are skipped) in row order. True with a
// new list that the caller owns; a column without a single number is
// numbered error 1058 through the context (the program's shows its error
// screen), gives false and leaves list null. The step is reported
// through the context.
bool column_to_real_list(const datasheet_cells& grid, int column, TRealList*& list, run_context& context);
// The same under the program's run context: for the datasheet's column
// statistics.
bool column_to_real_list(const datasheet_cells& grid, int column, TRealList*& list);
