// The histogram (see histogram.h).
#include "diagrams/histogram.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <cmath>
#include <vector>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "plotfile/plot_transforms.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagrams/axis_steps.h"
#include "diagrams/diagram_services.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"

namespace {

TLineTypeRec solid_line(int32_t colour, int32_t width = 1) { return make_line_type(colour, width, 0); }

// The y tick intervals (minor, major) for the tallest count.
void count_axis_intervals(double tallest, double& minor, double& major)
{
    // A count of 37 passes the rows up to 25 and stops at the one up to 100, giving a minor tick
    // at every count and a labelled one at every 10. The rows must stay in ascending order, since
    // the first match wins.
    const double r = std::nearbyint(tallest);
    struct row { double upto, minor, major; };
    static const row rows[] = {{5, 1, 1},        {10, 1, 2},       {25, 1, 5},        {100, 1, 10},
                               {250, 5, 20},     {500, 5, 25},     {1000, 10, 100},   {2500, 20, 200}};
    for (const row& t : rows)
        if (r <= t.upto) {
            minor = t.minor;
            major = t.major;
            return;
        }
    // Taller columns than the table knows: intervals chosen for the axis.
    choose_axis_intervals(50, minor, major, 0, tallest);
}

// The drawing of one histogram once the range and bin width are known.
class histogram_drawing {
public:
    // Holds references only, so the histogram object, the values and the diagram must outlive it.
    // draw sets the scale fields first, and the private steps rely on them.
    histogram_drawing(const histogram_object& h, TRealList& values, diagram_object& d, run_context& context)
        : h_(h), values_(values), d_(d), context_(context)
    {
    }

    // Here lo and hi are the range to cover, and w is the bin width, or the number of bins when
    // logarithmic bins are set by number.
    void draw(double lo, double hi, double mean, double sd, double w);

private:
    // Converts a data value to a plot x. A linear axis uses the value itself; a logarithmic one
    // spreads its decades evenly from 0 to s_. With an axis from 1 to 1000, s_ is 999 and r_ is 3,
    // so 10 lands at 333. On a logarithmic axis the value must be above 0.
    double T(double v) const { return h_.log_scale ? (std::log10(v) - std::log10(lo_)) * s_ / r_ : v; }
    void text(double x, double y, double height, double angle, int32_t h_align, int32_t v_align, int32_t colour,
              bool opaque, const std::string& t)
    {
        d_.write_label(0, h_align, x, y, angle, height, v_align, colour, opaque, colour_white, t);
    }
    void x_axis();
    void y_axis();
    void columns(double mean, double sd);
    void statistics(double mean, double sd);
    void titles_and_border();

    const histogram_object& h_;
    TRealList& values_;
    diagram_object& d_;
    run_context& context_;
    // lo_ and hi_ are the axis ends after rounding, r_ the number of decades, s_ the axis length
    // in plot units, u_ the minor tick length, and k_ the plot height of one unit of count.
    double lo_ = 0, hi_ = 0, r_ = 1, s_ = 0, u_ = 0, w_ = 1, k_ = 1, tallest_ = 0;
    // Parallel arrays, one entry per bin. lower_ has to ascend, because the counting searches it
    // by bisection.
    std::vector<double> lower_, upper_, count_;
};

void histogram_drawing::draw(double lo, double hi, double mean, double sd, double w)
{
    if (h_.log_scale) {
        // Zero and negative minimums have no logarithm, so the axis starts from a small positive
        // value instead.
        if (lo <= 0) lo = 0.01;
        // Moves the start down to a power of ten. Truncation goes toward zero, so values below 1
        // need one more step down: 35 gives 10, while 0.05 has a logarithm of about -1.3,
        // truncated to -1, and gives 0.01.
        lo = lo < 1 ? std::pow(10.0, std::trunc(std::log10(lo)) - 1) : std::pow(10.0, std::trunc(std::log10(lo)));
        const double lh = std::log10(hi);
        // Moves the end up to a power of ten unless it already is one: 350 gives 1000 and 1000
        // stays. Below 1, truncation already rounds upward, so 0.05 gives 0.1.
        hi = (hi > 1 && lh != std::trunc(lh)) ? std::pow(10.0, std::trunc(lh) + 1) : std::pow(10.0, std::trunc(lh));
        r_ = std::log10(hi) - std::log10(lo);
        // Written as a negated test so that it also catches a range that is not a number, as
        // happens with a negative maximum. A range from 10 to 10 comes here too and becomes 10 to
        // 100.
        if (!(r_ > 0)) {
            // Every value below 1 in one decade: one decade upward.
            hi = lo * 10;
            r_ = 1;
        }
    } else {
        round_range_to_interval(lo, hi, w);
    }
    lo_ = lo;
    hi_ = hi;
    w_ = w;
    // On a logarithmic axis this is still the plain difference of the ends; it only sets the
    // drawing size onto which the decades are spread. Text heights and margins are fractions of
    // it.
    s_ = std::fabs(hi - lo);
    u_ = 0.005 * s_;

    // The bins and their counts.
    bool last_takes_top = false;
    if (h_.log_scale && h_.log_bins_by_number) {
        // A number of bins of equal ratios: equally spaced positions on
        // the axis, their values as edges; the last bin ends at hi and
        // also takes the values equal to it.
        const int64_t bins = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(w)));
        // Four bins over 1 to 10000 give a spacing of 9999 / 4 on the axis, and the edges come out
        // at 1, 10, 100, 1000 and 10000.
        w = s_ / static_cast<double>(bins);
        const double log_lo = std::log10(lo);
        auto edge = [&](double e) { return std::pow(10.0, log_lo + (e - lo) * r_ / s_); };
        for (int64_t k = 0; k < bins; ++k) {
            lower_.push_back(edge(lo + static_cast<double>(k) * w));
            // The last edge is set to hi directly, because a computed one could miss it by a
            // rounding error and the test for the top value compares exactly.
            upper_.push_back(k + 1 == bins ? hi : edge(lo + static_cast<double>(k + 1) * w));
        }
        last_takes_top = true;
    } else {
        // Bins of equal value width, also used on a logarithmic axis when the bins are not set by
        // number. Each edge is computed from k, so rounding does not build up. The last bin may
        // reach past hi: 0 to 10 with width 3 starts bins at 0, 3, 6 and 9.
        for (int64_t k = 0;; ++k) {
            const double lower = lo + static_cast<double>(k) * w;
            if (!(lower < hi)) break;
            lower_.push_back(lower);
            upper_.push_back(lower + w);
        }
    }
    w_ = w;
    count_.assign(lower_.size(), 0);
    const int64_t n = values_.Count();
    for (int64_t i = 0; i < n; ++i) {
        const double v = values_.Get(i);
        // The last bin whose lower edge is at or below the value.
        const auto above = std::upper_bound(lower_.begin(), lower_.end(), v);
        // The value lies below the first edge and belongs to no bin.
        if (above == lower_.begin()) continue;
        const size_t b = static_cast<size_t>(above - lower_.begin()) - 1;
        const bool top = last_takes_top && b + 1 == lower_.size() && v == upper_[b];
        // Bins include their lower edge and exclude the upper one, so a value on a shared edge
        // counts once, in the bin to its right. With edges 1, 10, 100 and 1000, the value 10 goes
        // into the second bin.
        if (v < upper_[b] || top) count_[b] += 1;
    }
    // The divisor is the length of the whole list, including values that fell into no bin, so the
    // fractions can add up to less than 1.
    if (h_.plot_percentages && n > 0)
        for (double& c : count_) c /= static_cast<double>(n);
    context_.status("Computing maximum column height ...");
    tallest_ = 0;
    for (double c : count_) tallest_ = std::max(tallest_, c);
    // No value in any bin (all outside a logarithmic axis): a scale of
    // one count, so the axes still stand.
    k_ = 0.5 * s_ / (tallest_ > 0 ? tallest_ : 1);

    if (h_.plot_x_axis_labels) x_axis();
    if (h_.plot_y_axis_labels) y_axis();
    columns(mean, sd);
    if (h_.plot_statistics) statistics(mean, sd);
    // Comes last because the titles and the border are placed from the extents of what has been
    // drawn.
    titles_and_border();
}

void histogram_drawing::x_axis()
{
    context_.status("Annotating x-axis ...");
    // Font heights are per cent of the axis length, so the lettering keeps its proportion whatever
    // the data's units.
    const double hx = h_.x_axis_font.height / 100 * s_;
    const int32_t colour = h_.x_axis_font.colour;
    if (!h_.log_scale) {
        double minor = 0, major = 0;
        choose_axis_intervals(50, minor, major, lo_, hi_);
        for (double x : axis_multiples(lo_, hi_, minor)) d_.write_line(0, default_line_type, x, 0, x, -u_, true);
        for (double x : axis_multiples(lo_, hi_, major)) {
            d_.write_line(0, default_line_type, x, 0, x, -1.5 * u_, true);
            text(x, -2 * u_, hx, 90, 1, 0, colour, false, format_real(6, x));
        }
        return;
    }
    // r_ is a difference of logarithms and may be off by a rounding error, hence the rounding to a
    // whole number of decades.
    const int decades = static_cast<int>(std::nearbyint(r_));
    const double step = s_ / decades;
    for (int i = 0; i <= decades; ++i) {
        const double x = i * step;
        d_.write_line(0, default_line_type, x, 0, x, -1.5 * u_, true);
        const double value = lo_ * std::pow(10.0, i);
        const std::string label =
            value >= 1 ? int_to_text_grouped(static_cast<int64_t>(std::trunc(value))) : format_real(6, value);
        text(x, -2 * u_, hx, 90, 1, 0, colour, false, label);
        // Minor ticks stand at 2 to 9 times the start of the decade, so 2 lies about 0.3 of the
        // way along. The last major tick closes the axis and has no decade after it.
        if (i < decades)
            for (int j = 2; j <= 9; ++j) {
                const double xm = x + std::log10(static_cast<double>(j)) * step;
                d_.write_line(0, default_line_type, xm, 0, xm, -u_, true);
            }
    }
}

void histogram_drawing::y_axis()
{
    context_.status("Annotating y-axis ...");
    const double hy = h_.y_axis_font.height / 100 * s_;
    const int32_t colour = h_.y_axis_font.colour;
    double minor = 0, major = 0;
    // Percentages are held as fractions of 1, for which the whole-number table of counts would be
    // far too coarse.
    if (h_.plot_percentages) choose_axis_intervals(50, minor, major, tallest_, 0);
    else count_axis_intervals(tallest_, minor, major);
    const double left = T(lo_), right = T(hi_);
    d_.write_line(0, default_line_type, left, 0, left, tallest_ * k_, true);
    d_.write_line(0, default_line_type, right, 0, right, tallest_ * k_, true);
    const TLineTypeRec ticks = solid_line(colour);
    for (double v : axis_multiples(0, tallest_, minor)) {
        // Ticks point outward from both vertical axes, so they do not run into the columns.
        d_.write_line(0, ticks, left - u_, v * k_, left, v * k_, true);
        d_.write_line(0, ticks, right, v * k_, right + u_, v * k_, true);
    }
    for (double v : axis_multiples(0, tallest_, major)) {
        d_.write_line(0, ticks, left - 1.5 * u_, v * k_, left, v * k_, true);
        d_.write_line(0, ticks, right, v * k_, right + 1.5 * u_, v * k_, true);
        const std::string label = h_.plot_percentages ? format_real(2, v * 100)
                                                      : int_to_text_grouped(static_cast<int64_t>(std::nearbyint(v)));
        text(left - 2 * u_, v * k_, hy, 90, 2, 1, colour, false, label);
        text(right + 2 * u_, v * k_, hy, 90, 0, 1, colour, false, label);
    }
}

void histogram_drawing::columns(double mean, double sd)
{
    context_.status("Plotting individual columns ...");
    d_.write_line(0, default_line_type, T(lo_), 0, T(hi_), 0, true);
    for (size_t b = 0; b < count_.size(); ++b) {
        const double c = count_[b];
        // Empty bins draw nothing, not even a flat outline.
        if (!(c > 0)) continue;
        // The bin is coloured by its arithmetic middle, also on a logarithmic axis.
        const double m = (lower_[b] + upper_[b]) / 2;
        int32_t colour = h_.monochrome_color;
        if (h_.color_scheme == 1) {
            // The tests run from the outermost band inward, so each later one can assume the
            // earlier ones failed. With a mean of 50 and a deviation of 10, a middle of 25 is
            // above 20 but not above 30 and takes the moderate colour.
            if (m <= mean - 3 * sd || m > mean + 3 * sd) colour = h_.strong_color;
            else if (m <= mean - 2 * sd || m > mean + 2 * sd) colour = h_.moderate_color;
            else if (m <= mean - sd || m > mean + sd) colour = h_.slight_color;
            else colour = h_.background_color;
        } else if (h_.color_scheme == 2) {
            // The colour follows the distance from the mean in standard deviations, on a scale
            // from 0 to 2. A deviation of 0 would divide by zero, so the distance is then taken as
            // 0.
            colour = spectrum_colour(sd > 0 ? std::fabs(m - mean) / sd : 0, 0, 2);
        }
        const double x1 = T(lower_[b]), x2 = T(upper_[b]);
        // write_polyfill is not handed the outline; it goes through the diagram's own point list,
        // which must be emptied for each column.
        d_.points.Clear();
        d_.points.Add({x1, 0});
        d_.points.Add({x1, c * k_});
        d_.points.Add({x2, c * k_});
        d_.points.Add({x2, 0});
        d_.write_polyfill(0, default_line_type,
                          polyfill_fields{.FillBackground = true, .BackgroundColour = colour, .Border = true,
                                          .PatternFill = false, .PatternNumber = 1,
                                          .PatternLineType = default_line_type, .PatternSize = 3.0},
                          true);
    }
}

void histogram_drawing::statistics(double mean, double sd)
{
    const double hs = h_.statistics_font.height * 0.01 * s_;
    const int32_t colour = h_.statistics_font.colour;
    const int d = decimals_for_range(lo_, hi_);
    // The marker lines end two text heights above the tallest column, which leaves room for the
    // band lines at 0.5 and 1.5 text heights.
    const double y = tallest_ * k_ + 2 * hs;
    struct marker { const char* name; double value; };
    const marker markers[] = {{"M-3SD", mean - 3 * sd}, {"M-2SD", mean - 2 * sd}, {"M-1SD", mean - sd},
                              {"Mean", mean},           {"M+1SD", mean + sd},     {"M+2SD", mean + 2 * sd},
                              {"M+3SD", mean + 3 * sd}};
    for (const marker& m : markers) {
        // Skips markers off the axis. On a logarithmic axis this also keeps values of zero or less
        // away from the logarithm in T.
        if (!(lo_ <= m.value && m.value <= hi_)) continue;
        const double x = T(m.value);
        d_.write_line(0, solid_line(colour), x, 0, x, y, true);
        text(x, y, hs, 90, 1, 2, colour, false, "(" + format_real(d, m.value) + ")");
        text(x, y + hs, hs, 90, 1, 2, colour, false, m.name);
    }
    if (!h_.verbose_statistics) return;
    // f is the height of the band's line above the tallest column, in text heights. The standard
    // deviation line sits at 1.5 so that it does not cover the background line at 0.5.
    struct band { const char* name; double from, to, f; };
    const band bands[] = {{"Standard Deviation", mean, mean + sd, 1.5},
                          {"Strongly Anomalous", lo_, mean - 3 * sd, 0.5},
                          {"Anomalous", mean - 3 * sd, mean - 2 * sd, 0.5},
                          {"Slightly Anomalous", mean - 2 * sd, mean - sd, 0.5},
                          {"Background", mean - sd, mean + sd, 0.5},
                          {"Slightly Anomalous", mean + sd, mean + 2 * sd, 0.5},
                          {"Anomalous", mean + 2 * sd, mean + 3 * sd, 0.5},
                          {"Strongly Anomalous", mean + 3 * sd, hi_, 0.5}};
    for (const band& b : bands) {
        // Bands wholly off the axis are dropped, and the rest are cut to it. On an axis from 0
        // with a mean of 15 and a deviation of 10, the band from -15 to -5 is skipped and the one
        // from -5 to 5 is drawn from 0 to 5.
        if (b.to < lo_ || b.from > hi_) continue;
        const double x1 = T(std::clamp(b.from, lo_, hi_)), x2 = T(std::clamp(b.to, lo_, hi_));
        const double yb = tallest_ * k_ + b.f * hs;
        d_.write_line(0, default_line_type, x1, yb, x2, yb, true);
        // Four short strokes turn the ends of the line into arrowheads pointing outward.
        d_.write_line(0, default_line_type, x1, yb, x1 + u_, yb + u_, true);
        d_.write_line(0, default_line_type, x1, yb, x1 + u_, yb - u_, true);
        d_.write_line(0, default_line_type, x2, yb, x2 - u_, yb + u_, true);
        d_.write_line(0, default_line_type, x2, yb, x2 - u_, yb - u_, true);
        double width = 0, height = 0;
        d_.text_size(b.name, hs, width, height);
        const double mid = (x1 + x2) / 2;
        // A name wider than its band is turned and lifted by four text heights, so it does not
        // spread over the neighbouring bands.
        if (width <= std::fabs(x2 - x1)) text(mid, yb, hs, 90, 1, 1, colour, true, b.name);
        else text(mid, yb + 4 * hs, hs, 0, 0, 1, colour, true, b.name);
    }
}

void histogram_drawing::titles_and_border()
{
    const double centre = (T(lo_) + T(hi_)) / 2;
    // Taken after the axes, columns and statistics are drawn, so the titles clear all of them.
    double top = d_.extents.y_max;
    if (!h_.secondary_title.empty()) {
        const double h2 = h_.secondary_title_font.height / 100 * s_;
        text(centre, top + 0.25 * h2, h2, 90, 1, 2, h_.secondary_title_font.colour, false, h_.secondary_title);
        // Lifts the primary title over the secondary one: a text height of 2 moves it up by 0.5
        // plus 2.2. Without a secondary title it starts right at the top.
        top += 0.25 * h2 + 1.1 * h2;
    }
    if (!h_.primary_title.empty()) {
        const double h1 = h_.primary_title_font.height / 100 * s_;
        text(centre, top, h1, 90, 1, 2, h_.primary_title_font.colour, false, h_.primary_title);
    }
    context_.status("Adding border ...");
    // A reference read after the titles are written, so the border follows the extents as they
    // stand at that point.
    const plot_extents_payload& e = d_.extents;
    d_.write_rectangle(0, e.x_min - 0.02 * s_, e.y_min - 0.02 * tallest_ * k_, e.x_max + 0.02 * s_,
                       e.y_max + 0.02 * tallest_ * k_,
                       rectangle_fields{.LineType = default_line_type, .FillBackground = false,
                                        .BackgroundColour = colour_white, .PatternFill = false, .PatternNumber = 1,
                                        .PatternLineType = default_line_type, .PatternSize = 3.0},
                       true);
}

} // namespace

histogram_object::histogram_object(const histogram_options& options, run_context& context)
    : histogram_options(options), context_(context)
{
}

// For callers without options or a context of their own: it reads the stored settings and reports
// through the program-wide context.
histogram_object::histogram_object() : histogram_object(read_histogram_options(), program_run_context()) {}

// The caller sets values and diagram beforehand, keeps ownership of both, and finishes the diagram
// afterwards whatever the result. A missing pointer returns false without a message.
bool histogram_object::plot()
{
    if (values == nullptr || diagram == nullptr) return false;
    if (min_filter && max_filter && min_cutoff >= max_cutoff) {
        context_.error("The minimum filter value must be smaller than the maximum filter value.");
        return false;
    }
    const bool by_number = log_scale && log_bins_by_number;
    // Bins by number count as automatic here, so the width setting is not checked when it will not
    // be used.
    const bool automatic = by_number || (log_scale ? log_automatic_bins : linear_auto_bins);
    const double width_setting = log_scale ? log_bin_size : linear_bin_width;
    if (!automatic && !(width_setting > 0)) {
        context_.error("The bin width must be greater than 0.");
        return false;
    }
    univar_object stats;
    // The cutoffs act through the statistics, which supply the range, the mean and the deviation.
    // The drawing gets the full list and leaves out what falls outside its bins.
    stats.values = values;
    stats.min_filter = min_filter;
    stats.min_cutoff = min_cutoff;
    stats.max_filter = max_filter;
    stats.max_cutoff = max_cutoff;
    if (!stats.compute(context_)) return false;

    double lo = stats.minimum, hi = stats.maximum;
    // Asked after the statistics, because the range on offer is theirs, and before the bin count
    // is worked out from it. A logarithmic axis never asks.
    if (!log_scale && confirm_range && diagrams_hooks().confirm_histogram_range)
        diagrams_hooks().confirm_histogram_range(lo, hi);
    // With bins by number the drawing takes the count in place of a width.
    const double w = by_number ? static_cast<double>(log_bin_number) : automatic ? stats.std_dev / 10 : width_setting;
    // The negated test also refuses a width that is not a number.
    if (!(w > 0) || !std::isfinite(w)) {
        // Every value equal: the automatic width is 0.
        context_.error("The bin width must be greater than 0.");
        return false;
    }
    // Only an edited range can be reversed, since the computed minimum does not exceed the
    // maximum.
    if (!log_scale && !(hi >= lo)) {
        context_.error("The minimum filter value must be smaller than the maximum filter value.");
        return false;
    }
    // Adds a full bin beyond the last whole one. From 0 to 9 with width 3 the end becomes 12,
    // because a 9 on the upper edge of the last bin would otherwise not be counted.
    if (!log_scale) hi = lo + (std::trunc((hi - lo) / w) + 1) * w;
    histogram_drawing(*this, *values, *diagram, context_).draw(lo, hi, stats.mean, stats.std_dev, w);
    return true;
}

io_error make_histogram(const datasheet_cells& grid, int32_t column, const histogram_options& options,
                        run_context& context)
{
    TRealList* raw = nullptr;
    if (!column_to_real_list(grid, column, raw, context)) return told_failure();
    // column_to_real_list hands back a bare pointer on success; from here on the list is freed on
    // every way out.
    const std::unique_ptr<TRealList> list(raw);
    diagram_object plot(1, "Hist");
    bool drawn = false;
    {
        histogram_object h(options, context);
        h.values = list.get();
        h.diagram = &plot;
        drawn = h.plot();
    }
    plot.finish(true, true, 1.0);
    return drawn ? io_error{} : told_failure();
}


namespace {

// A temporary file of this run, removed when the cell is done.
struct scratch_plot {
    // Only the name is made here; whoever opens a plot under it has to finish that plot before
    // this object goes.
    explicit scratch_plot(const std::string& prefix) : name(make_temp_file_name(prefix)) {}
    ~scratch_plot()
    {
        // The error code overload keeps a missing file from throwing inside a destructor.
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
    std::string name;
};

} // namespace

io_error multihist_object::run()
{
    io_error outcome;
    diagram_object plot(1, "MHST");
    int i = 1;
    double top = 0;
    // A setting of zero or less would otherwise start a new row before every diagram.
    const int per_row = std::max(1, diagrams_per_row);
    for (int c = starting_column; grid != nullptr && c <= ending_column; ++c) {
        // Rows run downward from y = 0. With three per row, a width of 10 and a height of 8, the
        // fourth column fills x from 0 to 10 and y from -16 to -8.
        if (i > per_row) {
            top -= diagram_height;
            i = 1;
        }
        const double x0 = (i - 1) * diagram_width, x1 = x0 + diagram_width;
        const double y0 = top - diagram_height, y1 = top;
        // The frame is drawn before the column is read, so a column without a histogram still
        // shows an empty cell.
        plot.write_rectangle(0, x0, y0, x1, y1,
                             rectangle_fields{.LineType = default_line_type, .FillBackground = false,
                                              .BackgroundColour = colour_white, .PatternFill = false,
                                              .PatternNumber = 1, .PatternLineType = default_line_type,
                                              .PatternSize = 3.0},
                             true);
        TRealList* raw = nullptr;
        if (column_to_real_list(*grid, c, raw, context_)) {
            const std::unique_ptr<TRealList> list(raw);
            // Declared outside the block below, so both files remain until the finished histogram
            // has been scaled and appended.
            const scratch_plot cell("parasite1"), scaled("parasite2");
            bool drawn = false;
            {
                diagram_object part(1, cell.name);
                histogram_object h(histogram, context_);
                h.values = list.get();
                h.diagram = &part;
                // Row 0 of the column serves as the title, replacing the one in the options. A
                // table without a cell function gives an empty title.
                h.primary_title = grid->cell ? grid->cell(c, 0) : std::string();
                h.secondary_title.clear();
                drawn = h.plot();
                part.finish(true, false, 1.0);
            }
            if (drawn && transform_plot_file(cell.name, scaled.name, false, 0, 1, 0, 1, x0, y0, x1, y1)) {
                const io_error e = plot.append_plot_file(scaled.name);
                if (e.failed()) {
                    context_.error(e);
                    // The failure is remembered, but the remaining columns are still drawn and the
                    // plot is finished.
                    outcome = told_failure();
                }
            }
        }
        // Advances even when nothing was drawn, so each column keeps its place in the layout.
        ++i;
    }
    plot.finish(true, true, 1.0);
    return outcome;
}

io_error make_multihistogram(const datasheet_cells& grid, const multihist_options& options, run_context& context)
{
    multihist_object m(options, context);
    m.grid = &grid;
    return m.run();
}


hist_range_form_state::hist_range_form_state(double data_min, double data_max)
    : data_minimum(data_min), data_maximum(data_max), minimum_text(format_real_significant(15, data_min)),
      maximum_text(format_real_significant(15, data_max)), minimum(data_min), maximum(data_max)
{
}

hist_range_form_state::ok_result hist_range_form_state::ok_click()
{
    // Text that cannot be read as a number counts as 0.
    const double a = str_to_real_def(minimum_text, 0);
    const double b = str_to_real_def(maximum_text, 0);
    // An empty or reversed range is turned down with the texts and the stored range unchanged.
    if (a >= b) return ok_result::refused;
    // Asks only if the range cuts off data. For data from 2 to 50, a range of 0 to 60 passes
    // silently, while 5 to 60 needs a yes.
    if (!(a <= data_minimum && b >= data_maximum)) {
        const dialog_result answer =
            message_dialog(dialog_kind::confirmation,
                           "Your range settings are smaller than the data set. Do you want to continue?",
                           dialog_button::yes | dialog_button::no, dialog_result::yes);
        if (answer != dialog_result::yes) {
            // Declining puts the data range back into the two texts; minimum and maximum are not
            // touched.
            minimum_text = format_real(6, data_minimum);
            maximum_text = format_real(6, data_maximum);
            return ok_result::reset;
        }
    }
    // The only place where the edited range is stored, so callers should read it after an accepted
    // result.
    minimum = a;
    maximum = b;
    return ok_result::accepted;
}
