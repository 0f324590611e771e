/*
 * Draws one or two data columns of the datasheet against a shared date column as a framed time
 * graph in a new plot. For each series, run_hydrograph gathers the records with their ranges,
 * sorts them by date, derives a scale and hands all three to the drawer. The scale comes from
 * widened ranges, and the tick, label, curve, symbol and bar positions are computed from it. The
 * side titles, keys, main title and border must follow the series, because they are placed from
 * the plot's extents at that moment. A date that cannot be read ends the command by an exception,
 * and the plot file is then deleted.
 */
#include "hydrosurvey/hydrograph.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "commands/program_routines.h"
#include "core/date_text.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

namespace {

// In date_steps this limit turns minute steps into hours and hours into days, and doubles day
// steps. It also stops the value tick loop in draw_series. Monthly steps do not use it.
constexpr int most_steps = 10000;
// The label sizes and bar widths of the menu's small, medium and large.
constexpr double label_sizes[3] = {0.04, 0.08, 0.12}, bar_widths[3] = {0.02, 0.04, 0.08};

// The date of a row that does not read as one ends the command.
struct bad_date {
    // The grid row as gather counts it, starting at 1, and the trimmed but uncut cell text; both
    // go into the error message.
    int row;
    std::string text;
};

// The limits start reversed, so the first number sets both ends. With no numbers the minimum stays
// above the maximum, which run_hydrograph takes as nothing to draw.
struct ranges {
    double date_min = 1e27, date_max = -1e27;
    double value_min = 1e27, value_max = -1e27;
};

// Reads the rows from 1 on into records in grid order. Rows without a date are passed over, an
// unreadable date throws bad_date, and a cell that is no finite number is counted in not_numbers.
std::vector<hydrograph_record> gather(const datasheet_grid& grid, int date_column, int column, ranges& r,
                                      int& not_numbers)
{
    std::vector<hydrograph_record> records;
    not_numbers = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        std::string date = grid.Cell(date_column, row);
        std::string trimmed_date = date;
        trim_text(trimmed_date);
        if (trimmed_date.empty()) continue;
        // The untrimmed text is cut, so leading spaces count towards the 40 bytes. The cut text is
        // both parsed and stored, which bounds the copy into the record and lets its length fit a
        // byte.
        date = date.substr(0, 40);
        QDateTime when;
        if (!read_date_time_text(date, when)) throw bad_date{row, trimmed_date};
        const double day = date_time_to_days(when);
        // The date range takes in rows whose value is blank or no number. Both series read the
        // same date column, so they get the same date range and their curves line up; moving this
        // below the value checks would give each series its own.
        r.date_min = std::min(r.date_min, day);
        r.date_max = std::max(r.date_max, day);
        std::string cell = grid.Cell(column, row);
        trim_text(cell);
        if (cell.empty()) continue;
        double value = 0;
        // An infinite value would make the span infinite and leave no usable scale, so it is
        // counted with the text cells.
        if (!try_str_to_real(cell, value) || !std::isfinite(value)) {
            ++not_numbers;
            continue;
        }
        hydrograph_record record;
        record.text_length = static_cast<uint8_t>(date.size());
        std::memcpy(record.text, date.data(), date.size());
        record.date = day;
        record.value = value;
        records.push_back(record);
        r.value_min = std::min(r.value_min, value);
        r.value_max = std::max(r.value_max, value);
    }
    return records;
}

// Moves each end out by 1 per cent of the span; 0 to 100 becomes -1 to 101.
void widen(double& lo, double& hi)
{
    const double by = (hi - lo) * 0.01;
    lo -= by;
    hi += by;
}

// The widened date limits d0 and d1, the value limits v0 and v1, their spans D and V, and t0, the
// first value tick. D and V must not be 0, since X and Y divide by them.
struct series_scale {
    double d0, d1, v0, v1, D, V, interval, t0;
    int decimals;
};

// Keeps references to the plot and the options, so both must outlive it. Call draw_series for the
// series first and annotate once afterwards.
class hydrograph_drawer {
public:
    // Sizes outside 1 to 3 are clamped before they index the tables: 0 gives the small label size
    // 0.04, and 9 the large one, 0.12.
    hydrograph_drawer(diagram_object& plot, const hydrograph_options& o)
        : plot_(plot), o_(o), s_(label_sizes[std::clamp(o.label_size, 1, 3) - 1]),
          w_(bar_widths[std::clamp(o.bar_size, 1, 3) - 1])
    {
    }

    // Maps a date to plot units from the frame's left edge. With limits -2.02 and 102.02 and a
    // width of 10, date 50 gives 52.02 / 104.04 * 10 = 5.
    double X(const series_scale& sc, double date) const { return (date - sc.d0) / sc.D * o_.width; }
    double Y(const series_scale& sc, double value) const { return (value - sc.v0) / sc.V * o_.height; }

    void line(const TLineTypeRec& type, double x1, double y1, double x2, double y2)
    {
        plot_.write_line(0, type, x1, y1, x2, y2, true);
    }
    void text(double x, double y, const std::string& t, double height, double angle, int h_align, int v_align,
              int32_t colour)
    {
        if (t.empty()) return;
        text_fields fields;
        fields.TextHeight = height;
        fields.Angle = angle;
        fields.HAlign = h_align;
        fields.VAlign = v_align;
        fields.Foreground = colour;
        fields.Text = t;
        double l = 0, tp = 0, r = 0, b = 0;
        plot_.write_text(0, {x, y}, fields, l, tp, r, b, true);
    }
    void bar(const TPatternFillRec& pattern, double x1, double y1, double x2, double y2)
    {
        // The point list belongs to the plot and is used again for the next bar; without the
        // clearing, the corners of earlier bars would join this polygon.
        plot_.points.Clear();
        for (const xy_point p : {xy_point{x1, y1}, xy_point{x1, y2}, xy_point{x2, y2}, xy_point{x2, y1}})
            plot_.points.Add(p);
        polyfill_fields fill;
        fill.FillBackground = true;
        fill.BackgroundColour = pattern.background;
        fill.Border = true;
        fill.PatternFill = true;
        fill.PatternNumber = static_cast<int16_t>(pattern.number);
        fill.PatternLineType = make_line_type(pattern.foreground, pattern.thickness, 0);
        fill.PatternSize = pattern.density;
        plot_.write_polyfill(0, make_line_type(pattern.foreground, 1, 0), fill, true);
    }

    // The first series has its value axis at the left and its dates below the frame, the second at
    // the right and above. The records must be sorted by date for the curve.
    void draw_series(const hydrograph_series_options& so, const series_scale& sc,
                     const std::vector<hydrograph_record>& records)
    {
        const double s = s_, h = s / 2, W = o_.width, H = o_.height;
        const TLineTypeRec colour_line = make_line_type(so.colour, 1, 0);
        // The small addition keeps a tick that lies on the upper limit: 0.3 / 0.1 comes out just
        // below 3 in binary and would lose its last tick. When no multiple of the interval lies in
        // the range the count is negative and the loop does not run.
        const int ticks = static_cast<int>(std::floor((sc.v1 - sc.t0) / sc.interval + 1e-9));
        for (int i = 0; i <= ticks && i <= most_steps; ++i) {
            const double t = sc.t0 + i * sc.interval;
            const double y = Y(sc, t);
            if (so.first) {
                line(colour_line, -h, y, 0, y);
                text(-1.5 * h, y, format_real(sc.decimals, t), s, 90, 2, 1, so.colour);
            } else {
                line(colour_line, W + h, y, W, y);
                text(W + 1.5 * h, y, format_real(sc.decimals, t), s, 90, 0, 1, so.colour);
            }
        }
        // A copy, because date_steps may change the style to a coarser one.
        int tick_style = o_.tick_style;
        for (double c : date_steps(tick_style, o_.tick_interval, sc.d0, sc.d1, records)) {
            const double x = X(sc, c);
            if (so.first) line(TLineTypeRec{}, x, 0, x, -h);
            else line(TLineTypeRec{}, x, H, x, H + h);
        }
        // After the call this holds the style really used, so that date_label writes the text that
        // suits the steps.
        int label_style = o_.label_style;
        const std::vector<double> labels = date_steps(label_style, o_.label_interval, sc.d0, sc.d1, records);
        for (size_t i = 0; i < labels.size(); ++i) {
            const double c = labels[i];
            const double x = X(sc, c), y = so.first ? -1.6 * s : H + s;
            // In style 1 there is one mark for each record in the same order, so the index of the
            // label is also that of its record.
            const std::string t = date_label(label_style, label_style == 1 ? &records[i] : nullptr, c);
            if (!so.tilt) text(x, y, t, s, 0, so.first ? 2 : 0, 1, so.colour);
            else text(x, y, t, s, so.first ? 150 : 30, 0, so.first ? 1 : 2, so.colour);
        }
        if (so.curve) {
            const TLineTypeRec curve = make_line_type(so.colour, so.curve_width, 0);
            for (size_t i = 1; i < records.size(); ++i)
                line(curve, X(sc, records[i - 1].date), Y(sc, records[i - 1].value), X(sc, records[i].date),
                     Y(sc, records[i].value));
        }
        // The range is tested before the cast to 16 bits without sign, where -1 would turn into
        // 65535.
        if (so.points && so.symbol.number >= 0 && so.symbol.number <= 325)
            for (const hydrograph_record& r : records)
                plot_.write_symbol(0, {X(sc, r.date), Y(sc, r.value)},
                                   symbol_fields{.Index = static_cast<uint16_t>(so.symbol.number), .Line = colour_line,
                                                 .Height = s, .Width = s, .Angle = 0},
                                   true);
        if (so.bars)
            for (const hydrograph_record& r : records) {
                const double x = X(sc, r.date), y = Y(sc, r.value);
                // Bars stand on the frame's lower edge, which is v0 and not the value 0, so bars
                // of negative values rise from there too.
                bar(so.pattern, x - w_ / 2, 0, x + w_ / 2, y);
            }
    }

    // Titles and keys come from the options alone, so a series that was left out for lack of a
    // range still gets them.
    void annotate()
    {
        const double s = s_, W = o_.width, H = o_.height;
        rectangle_fields frame;
        plot_.write_rectangle(0, 0, 0, W, H, frame, true);
        plot_extents_payload e = plot_.extents;
        double left = e.x_min, right = e.x_max, bottom = e.y_min, top = e.y_max;
        widen(left, right);
        widen(bottom, top);
        const hydrograph_series_options& d1 = o_.series[0];
        const hydrograph_series_options& d2 = o_.series[1];
        auto decorated = [](const hydrograph_series_options& so) { return so.bars ? "-" + so.title + "-" : so.title; };
        if (d1.curve) line(make_line_type(d1.colour, d1.curve_width, 0), left - 0.5 * s, 0, left - 0.5 * s, H);
        if (d1.bars) bar(d1.pattern, left - 0.7 * s, 0, left - 0.3 * s, H);
        text(left - 2 * s, (bottom + top) / 2, decorated(d1), s, 0, 1, 1, d1.colour);
        if (d2.curve) line(make_line_type(d2.colour, d2.curve_width, 0), right + 0.4 * s, 0, right + 0.4 * s, H);
        if (d2.bars) bar(d2.pattern, right + 0.3 * s, 0, right + 0.7 * s, H);
        text(right + 2 * s, (bottom + top) / 2, decorated(d2), s, 180, 1, 1, d2.colour);
        text((left + right) / 2, top, o_.title, 2 * s, 90, 1, 2, 0);
        // The extents are taken again after the titles and keys are written, so that the border is
        // fitted to them as well.
        e = plot_.extents;
        left = e.x_min, right = e.x_max, bottom = e.y_min, top = e.y_max;
        widen(left, right);
        widen(bottom, top);
        rectangle_fields border;
        plot_.write_rectangle(0, left, bottom, right, top, border, true);
    }

private:
    diagram_object& plot_;
    const hydrograph_options& o_;
    double s_, w_;  // the label size and the bar width
};

// Tick and label intervals that cannot step: reported, and that style
// draws no marks.
bool usable_interval(int style, double interval, const char* what, run_context& context)
{
    // Style 1 marks the records' own dates and needs no interval. Styles outside 1 to 5 draw no
    // marks, so there is nothing to warn about.
    if (style == 1 || style < 1 || style > 5) return true;
    if (!(interval > 0) || (style == 5 && std::nearbyint(interval) < 1)) {
        context.warn(std::string("The hydrograph's ") + what +
                     " interval must be greater than 0 (a whole number of months of at least 1 for monthly steps); "
                     "no " + what + "s are drawn.");
        return false;
    }
    return true;
}

}  // namespace

// Quicksort in place by date; lo and hi are both included and must be valid indices. Records of
// equal date may change their order.
void hydrograph_sort(std::vector<hydrograph_record>& records, int lo, int hi)
{
    const double pivot = records[static_cast<size_t>((lo + hi) / 2)].date;
    int i = lo, j = hi;
    while (i <= j) {
        while (records[static_cast<size_t>(i)].date < pivot) ++i;
        while (records[static_cast<size_t>(j)].date > pivot) --j;
        // Equal indices pass too, so that i and j step past each other and the loop ends. Dates 3,
        // 1, 2 have pivot 1: the first swap gives 1, 3, 2, and only the last two are sorted
        // further.
        if (i <= j) {
            std::swap(records[static_cast<size_t>(i)], records[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (lo < j) hydrograph_sort(records, lo, j);
    if (i < hi) hydrograph_sort(records, i, hi);
}

// The first row whose bound lies strictly below the span wins, so the rows must stay in falling
// order. A span of 104.04 gives 20, one of exactly 100 gives 10, and 0.5 or less gives 0.1.
double value_tick_interval(double span)
{
    const std::pair<double, double> table[] = {{5000, 500}, {1000, 200}, {500, 100}, {200, 50}, {100, 20},
                                               {50, 10},    {20, 5},     {10, 2},    {5, 1},    {2, 0.5},
                                               {0.5, 0.2}};
    for (const auto& [above, interval] : table)
        if (span > above) return interval;
    return 0.1;
}

// Returns the marks for one date axis, in days. The stepped styles give marks from d0 up to but
// not including d1; style 1 gives the records' dates as they stand.
std::vector<double> date_steps(int& style, double interval, double d0, double d1,
                               const std::vector<hydrograph_record>& records)
{
    std::vector<double> marks;
    if (style == 1) {
        for (const hydrograph_record& r : records) marks.push_back(r.date);
        return marks;
    }
    if (style >= 2 && style <= 4) {
        // A step of 0 would divide by zero below and never advance; the negated test also catches
        // a NaN.
        if (!(interval > 0)) return marks;
        double step = 0;
        if (style == 2) {
            // Only the unit changes, not the number: 1 minute over 30 days would be 43200 steps,
            // so it becomes 1 hour with 720.
            if ((d1 - d0) / (interval / 1440) > most_steps) style = 3;
            else step = interval / 1440;
        }
        // These are separate tests and not an else chain, so a style raised just above is taken up
        // here, and once more below for days.
        if (style == 3) {
            if ((d1 - d0) / (interval / 24) > most_steps) style = 4;
            else step = interval / 24;
        }
        if (style == 4) {
            step = interval;
            while ((d1 - d0) / step > most_steps) step *= 2;
        }
        double c = std::trunc(d0);
        // Counted steps from the day's start, so that rounding does not drift.
        const double start = c;
        // Steps count from midnight, so marks fall on round times: with d0 at 100.3 and 6-hour
        // steps, 100 and 100.25 are passed over and 100.5 is the first mark.
        long k = 0;
        while (c < d0) c = start + ++k * step;
        while (c < d1) {
            marks.push_back(c);
            c = start + ++k * step;
        }
        return marks;
    }
    if (style == 5) {
        const int months = static_cast<int>(std::nearbyint(interval));
        if (months < 1) return marks;
        QDate day = days_to_date_time(d0).date();
        // Goes back to the first of the month and then forward to the first one not before d0.
        // From 15 March with an interval of 3 the marks are 1 April, 1 July and so on.
        day = QDate(day.year(), day.month(), 1);
        while (date_time_to_days(QDateTime(day, QTime(0, 0), Qt::UTC)) < d0) day = day.addMonths(1);
        for (double c = date_time_to_days(QDateTime(day, QTime(0, 0), Qt::UTC)); c < d1;
             c = date_time_to_days(QDateTime(day, QTime(0, 0), Qt::UTC))) {
            marks.push_back(c);
            day = day.addMonths(months);
        }
    }
    return marks;
}

// Style 1 repeats the text of the datasheet. Style 2 shows the time alone, style 4 the date alone,
// and styles 3 and 5 add the time to the date unless it is midnight.
std::string date_label(int style, const hydrograph_record* record, double date)
{
    const QLocale locale;
    const QDateTime when = days_to_date_time(date);
    switch (style) {
    case 1: return record ? record->date_text() : std::string();
    case 2: return locale.toString(when.time(), QLocale::LongFormat).toStdString();
    case 4: return locale.toString(when.date(), QLocale::ShortFormat).toStdString();
    case 3:
    case 5: {
        std::string text = locale.toString(when.date(), QLocale::ShortFormat).toStdString();
        if (when.time() != QTime(0, 0)) text += " " + locale.toString(when.time(), QLocale::LongFormat).toStdString();
        return text;
    }
    default: return {};
    }
}

// A series without a range is skipped and the frame and titles are still drawn, so success does
// not mean that a curve exists.
io_error run_hydrograph(const hydrograph_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Creating hydrograph ...");
    std::string plot_file;
    try {
        diagram_object plot(1, "Hydrograph");
        // Kept outside the try block, because the plot object is already destroyed when a handler
        // runs.
        plot_file = plot.file_name;
        hydrograph_drawer drawer(plot, o);
        // Only the warning matters here; date_steps itself returns no marks for such intervals.
        // Checking before the loop reports each style once and not once per series.
        usable_interval(o.tick_style, o.tick_interval, "tick", context);
        usable_interval(o.label_style, o.label_interval, "label", context);
        for (const hydrograph_series_options& so : o.series) {
            context.status("Extracting data ...");
            ranges r;
            int not_numbers = 0;
            std::vector<hydrograph_record> records = gather(grid, o.date_column, so.column, r, not_numbers);
            if (not_numbers > 0)
                context.warn(int_to_text_grouped(not_numbers) + " value cells of column " + int_to_text(so.column) +
                             " are no numbers; their rows are left out.");
            // Equal values throughout, or a single date, would give a span of 0 and a division by
            // zero in X or Y.
            if (records.empty() || !(r.value_min < r.value_max) || !(r.date_min < r.date_max)) continue;
            context.status("Sorting ...");
            // At least two records are left here. Two need no sorting, since the single segment
            // between them is the same in either order.
            if (records.size() >= 3) hydrograph_sort(records, 0, static_cast<int>(records.size()) - 1);
            series_scale sc{r.date_min, r.date_max, r.value_min, r.value_max, 0, 0, 0, 0, 0};
            widen(sc.d0, sc.d1);
            widen(sc.v0, sc.v1);
            // The second widening works on the widened span: -1 to 101 becomes -2.02 to 102.02,
            // which keeps the extreme points off the frame.
            widen(sc.d0, sc.d1);
            widen(sc.v0, sc.v1);
            sc.D = std::fabs(sc.d1 - sc.d0);
            sc.V = std::fabs(sc.v1 - sc.v0);
            sc.interval = value_tick_interval(sc.V);
            sc.decimals = sc.interval < 1 ? 1 : 0;
            // Truncation goes towards 0, so a positive v0 lands at or below itself and the loop
            // adds the missing step: 47 with interval 10 gives 40, then 50. A negative one, -47,
            // gives -40 at once.
            sc.t0 = std::trunc(sc.v0 / sc.interval) * sc.interval;
            while (sc.t0 < sc.v0) sc.t0 += sc.interval;
            drawer.draw_series(so, sc, records);
        }
        drawer.annotate();
        plot.finish(true, true, 1.0);
    } catch (const bad_date& e) {
        // No unfinished plot is left behind.
        std::error_code ec;
        // The error code form of remove does not throw, so the bad row is still reported when the
        // file cannot be deleted.
        if (!plot_file.empty()) std::filesystem::remove(plot_file, ec);
        return {io_error_code::bad_value, "Row " + int_to_text(e.row) + ": '" + e.text +
                                              "' is not a valid date and time. The hydrograph is not drawn."};
    } catch (const std::exception& e) {
        return {io_error_code::bad_value, e.what()};
    }
    return {};
}

void register_hydrograph_routine()
{
    register_routine(routine::run_hydrograph, run_hydrograph);
}
