// Univariate statistics (see univariate_statistics.h).
#include "diagrams/univariate_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/message_box.h"
#include "plotfile/stream_lists.h"

namespace {

bool usable_value(double v) { return std::isfinite(v) && !is_null_value(v); }

// The class of a value: the first interval mean - k SD < x <= mean + k SD
// (k = 1..4) that holds it, else the last.
int anomaly_class(double x, double mean, double sd)
{
    if (sd == 0) return 0;
    for (int k = 1; k <= 4; ++k)
        if (mean - k * sd < x && x <= mean + k * sd) return k - 1;
    return 4;
}

} // namespace

bool univar_object::compute()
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
    if (n < 2) {
        message_box(dialog_kind::error, "Error: Attempting to compute statistics with less than two points.");
        return false;
    }
    population = static_cast<int32_t>(n);
    double sx = 0, sxx = 0, lo, hi;
    init_min_max(lo, hi);
    for (double v : kept) {
        sx += v;
        sxx += v * v;
        update_min_max(lo, hi, v);
    }
    const double dn = static_cast<double>(n);
    minimum = lo;
    maximum = hi;
    mean = sx / dn;
    // The accumulated form can come out a rounding step below zero for
    // equal values; a variance is never negative.
    variance = std::max(0.0, (sxx - sx * sx / dn) / (dn - 1));
    if (lo == hi) variance = 0;
    std_dev = std::sqrt(variance);
    std_error = std::sqrt(variance / dn);
    range = std::fabs(maximum - minimum);
    sum = sx;
    sum_of_squares = sxx;

    std::vector<double> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    median = (n % 2 == 1) ? sorted[static_cast<size_t>(n / 2)]
                          : (sorted[static_cast<size_t>(n / 2 - 1)] + sorted[static_cast<size_t>(n / 2)]) / 2;

    skewness = 0;
    kurtosis = 0;
    if (std_dev > 0) {
        double s3 = 0, s4 = 0;
        for (double v : kept) {
            const double z = (v - mean) / std_dev;
            s3 += z * z * z;
            s4 += z * z * z * z;
        }
        skewness = s3 / dn;
        kurtosis = s4 / dn - 3;
    }
    for (int k = 1; k <= 4; ++k) {
        mean_minus_sd[k] = mean - k * std_dev;
        mean_plus_sd[k] = mean + k * std_dev;
    }
    std::fill(std::begin(class_counts), std::end(class_counts), 0);
    for (double v : kept) ++class_counts[anomaly_class(v, mean, std_dev)];
    return true;
}
