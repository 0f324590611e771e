// Univariate statistics (see univariate_statistics.h).
#include "diagrams/univariate_statistics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/compensated_sum.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "plotfile/stream_lists.h"
#include "platform/safe_file_write.h"

namespace {

// Infinities, NaN and the null marker are kept out, as one of them would spoil the sums, the
// extremes and the sort.
bool usable_value(double v) { return std::isfinite(v) && !is_null_value(v); }

// The class of a value: the first interval mean - k SD < x <= mean + k SD
// (k = 1..4) that holds it, else the last.
int anomaly_class(double x, double mean, double sd)
{
    // With no spread the intervals are empty and each value would end in the last class, so all go
    // to the first. Otherwise, for mean 10 and sd 2, 13 misses (8, 12] and falls in (6, 14], class
    // 1. The lower bound is open: 12 is class 0 but 8 is class 1.
    if (sd == 0) return 0;
    for (int k = 1; k <= 4; ++k)
        if (mean - k * sd < x && x <= mean + k * sd) return k - 1;
    return 4;
}

} // namespace


// Filters the list in place, then fills the result fields from what is left. The caller's list is
// changed even when too few values remain. A null list returns false without a message.
bool univar_object::compute(run_context& context)
{
    if (values == nullptr) return false;
    std::vector<double> kept;
    const int64_t count = values->Count();
    kept.reserve(static_cast<size_t>(count));
    bool rewrite = false;
    for (int64_t i = 0; i < count; ++i) {
        const double v = values->Get(i);
        if (!usable_value(v)) {
            rewrite = true;
            continue;
        }
        // Values equal to a cutoff stay. Filtered values count as rejected, while the unusable
        // ones above are dropped uncounted.
        if ((min_filter && v < min_cutoff) || (max_filter && v > max_cutoff)) {
            ++rejected;
            rewrite = true;
            continue;
        }
        kept.push_back(v);
    }
    if (rewrite || min_filter || max_filter) {
        values->Clear();
        for (double v : kept) values->Add(v);
    }
    const int64_t n = static_cast<int64_t>(kept.size());
    // Cleared before the size test, so that after a failed call report_text does not print results
    // of an earlier one.
    computed_ = false;
    if (n < 2) {
        context.error("Error: Attempting to compute statistics with less than two points.");
        return false;
    }
    population = static_cast<int32_t>(n);
    compensated_sum sx, sxx;
    double lo, hi;
    init_min_max(lo, hi);
    for (double v : kept) {
        sx.add(v);
        sxx.add(v * v);
        update_min_max(lo, hi, v);
    }
    const double dn = static_cast<double>(n);
    minimum = lo;
    maximum = hi;
    // The compensated mean, corrected once by the mean offset from it.
    mean = sx.value() / dn;
    compensated_sum offsets;
    for (double v : kept) offsets.add(v - mean);
    mean += offsets.value() / dn;
    // The deviations from the mean in a second pass: the difference of
    // the two accumulated sums cancels for data far from zero with a small
    // spread (northings, say) and can even come out negative.
    compensated_sum squares;
    for (double v : kept) squares.add((v - mean) * (v - mean));
    // Dividing by n - 1 is why two values are needed. For 2, 4 and 6 the mean is 4, the squares
    // add up to 8, the variance is 4 and the standard error is sqrt(4 / 3), about 1.155.
    variance = squares.value() / (dn - 1);
    // A rounded mean can leave a tiny variance for equal values; an exact 0 makes the tests for
    // zero deviation here and in anomaly_class work.
    if (lo == hi) variance = 0;
    std_dev = std::sqrt(variance);
    std_error = std::sqrt(variance / dn);
    range = std::fabs(maximum - minimum);
    sum = sx.value();
    sum_of_squares = sxx.value();

    std::vector<double> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    // Five values take index 2; four take the average of indexes 1 and 2.
    median = (n % 2 == 1) ? sorted[static_cast<size_t>(n / 2)]
                          : (sorted[static_cast<size_t>(n / 2 - 1)] + sorted[static_cast<size_t>(n / 2)]) / 2;

    skewness = 0;
    kurtosis = 0;
    // Without spread z would divide by 0, so skewness and kurtosis stay 0.
    if (std_dev > 0) {
        compensated_sum s3, s4;
        for (double v : kept) {
            const double z = (v - mean) / std_dev;
            s3.add(z * z * z);
            s4.add(z * z * z * z);
        }
        skewness = s3.value() / dn;
        // Subtracting 3 gives the excess kurtosis, which is 0 for a normal distribution.
        kurtosis = s4.value() / dn - 3;
    }
    for (int k = 1; k <= 4; ++k) {
        // The arrays are indexed by the number of deviations, so element 0 is not set here.
        mean_minus_sd[k] = mean - k * std_dev;
        mean_plus_sd[k] = mean + k * std_dev;
    }
    std::fill(std::begin(class_counts), std::end(class_counts), 0);
    // Each value falls in exactly one class, so the five counts add up to the population.
    for (double v : kept) ++class_counts[anomaly_class(v, mean, std_dev)];
    computed_ = true;
    return true;
}

// Builds the text from the stored results, so compute has to run first. Otherwise it gives a short
// notice with the list's present count, or 0 without a list.
std::string univar_object::report_text(const std::string& first_title, const std::string& second_title) const
{
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    auto real = [](double v) { return format_real(6, v); };
    if (!first_title.empty()) line(first_title);
    if (!second_title.empty()) line(second_title);
    line("");
    line("Univariate Statistics:");
    line("");
    if (!computed_) {
        line("   The statistics could not be computed: fewer than two values remained.");
        line("   Population ........... " + int_to_text(static_cast<int64_t>(values ? values->Count() : 0)));
        return out;
    }
    line("   Population ........... " + int_to_text(population));
    line("   Minimum Value ........ " + real(minimum));
    line("   Maximum Value ........ " + real(maximum));
    line("   Range ................ " + real(range));
    line("   Mean ................. " + real(mean));
    line("   Standard Deviation ... " + real(std_dev));
    line("   Standard Error ....... " + real(std_error));
    line("   Median ............... " + real(median));
    line("   Sum .................. " + real(sum));
    line("   Sum of Squares ....... " + real(sum_of_squares));
    line("   Variance ............. " + real(variance));
    line("   Skewness ............. " + real(skewness));
    line("   Kurtosis ............. " + real(kurtosis));
    line("");
    for (int k = 1; k <= 4; ++k) line("   Mean - " + std::to_string(k) + " Std.Dev ..... " + real(mean_minus_sd[k]));
    for (int k = 1; k <= 4; ++k) line("   Mean + " + std::to_string(k) + " Std.Dev ..... " + real(mean_plus_sd[k]));
    line("");
    static const char* const classes[5] = {
        "   Background Population ............. ", "   Slightly Anomalous Population ..... ",
        "   Moderately Anomalous Population ... ", "   Strongly Anomalous Population ..... ",
        "   Extremely Anomalous Population .... "};
    for (int c = 0; c < 5; ++c) line(classes[c] + int_to_text(class_counts[c]));
    line("");
    // The note about filters appears when they removed something; a filter that rejected no value
    // is not mentioned.
    if ((min_filter || max_filter) && rejected > 0) {
        line("Note: This report only depicts data points whose values are");
        if (min_filter) line("      greater than " + real(min_cutoff));
        if (max_filter) line(std::string(min_filter ? "      and " : "      ") + "less than " + real(max_cutoff));
        line("      as defined by user-specified filter(s).");
        line("");
        line("      " + int_to_text_grouped(rejected) + " " + (rejected == 1 ? "point was" : "points were") +
             " not included within this report.");
    }
    return out;
}

bool univar_object::report(const std::string& file_name, const std::string& first_title,
                           const std::string& second_title) const
{
    // An empty result from the write counts as success.
    return write_file_safely(file_name, report_text(first_title, second_title)).empty();
}

bool column_to_real_list(const datasheet_cells& grid, int column, TRealList*& list)
{
    // Uses the program-wide run context for callers that have none of their own.
    return column_to_real_list(grid, column, list, program_run_context());
}

// On success the caller receives the new list and must free it; on failure list is null. Reading
// starts at row 1, and cells that are no numbers are skipped without a message, so positions in
// the list do not correspond to rows.
bool column_to_real_list(const datasheet_cells& grid, int column, TRealList*& list, run_context& context)
{
    list = nullptr;
    context.status("Extracting data from spreadsheet column #" + int_to_text_grouped(column) +
                   " into memory stream ...");
    begin_busy();
    auto values = std::make_unique<TRealList>();
    for (int row = 1; row < grid.row_count; ++row) {
        double v = 0;
        if (grid.cell && parse_coordinate_text(grid.cell(column, row), v)) values->Add(v);
    }
    end_busy();
    if (values->Count() > 0) {
        // Ownership leaves the unique_ptr here; on the failing path it frees the empty list
        // itself.
        list = values.release();
        return true;
    }
    context.numbered_error(1058, "Column #" + int_to_text_grouped(column) + " holds no numbers.");
    return false;
}
