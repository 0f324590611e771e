// Column computations (see column_computations.h).
#include "datasheet/column_computations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/random_generator.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/utilities_datasheet.h"
#include "datasheet/column_statistics.h"
#include "datasheet/computation_options.h"
#include "datasheet/routine_ids.h"
#include "diagrams/histogram.h"
#include "diagrams/routine_ids.h"

namespace {

// A computed value as cell text; a result that is not finite (a sum of
// values near 1e308) leaves the cell empty rather than holding the text
// of an infinity.
std::string real_text(int decimals, double v) { return std::isfinite(v) ? format_real(decimals, v) : std::string(); }

// The test is a threshold and not an equality, so a rounded marker value is still caught. A cell
// that really holds a number this low counts as missing as well.
bool no_data(double v) { return v < -9.99999e26; }

// A division by zero gives 0 and not an empty cell, and so does an unknown operation code.
double arithmetic(int operation, double a, double b)
{
    switch (operation) {
    case 1: return a + b;
    case 2: return a - b;
    case 3: return a * b;
    case 4: return b == 0 ? 0 : a / b;
    default: return 0;
    }
}

} // namespace

// The cell is the left operand of the subtraction and the division: with the constant 4, a cell of
// 10 gives 6 for operation 2 and 2.5 for operation 4. A cell that does not parse clears the output
// cell, so no older result is left beside it. Row 0 is not touched.
void apply_column_constant_math(const column_constant_math_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Performing column & constant math ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double a = 0;
        if (!parse_coordinate_text(grid.Cell(o.a_column, row), a)) {
            grid.SetCell(o.b_column, row, std::string());
            continue;
        }
        double r = 0;
        switch (o.operation) {
        case 1: r = o.constant + a; break;
        case 2: r = a - o.constant; break;
        case 3: r = o.constant * a; break;
        case 4: r = o.constant == 0 ? 0 : a / o.constant; break;
        default: r = 0;
        }
        grid.SetCell(o.b_column, row, real_text(o.decimals, r));
    }
    grid.Tag = 1;
}

// Both operands are read into numbers before the output is written, so the output column may be
// one of the inputs. If either operand is missing the output cell is cleared.
void apply_column_math(const column_math_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Performing column & column math ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        const double a = str_to_real_def(grid.Cell(o.a_column, row), undefined_value);
        const double b = str_to_real_def(grid.Cell(o.b_column, row), undefined_value);
        if (no_data(a) || no_data(b)) grid.SetCell(o.c_column, row, std::string());
        else grid.SetCell(o.c_column, row, real_text(o.decimals, arithmetic(o.operation, a, b)));
    }
    grid.Tag = 1;
}

void apply_column_absolute(const column_absolute_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Computing absolute values ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        // An empty input leaves the output cell as it was, whereas text that is no number clears
        // it below.
        if (grid.Cell(o.input, row).empty()) continue;
        const double v = str_to_real_def(grid.Cell(o.input, row), undefined_value);
        grid.SetCell(o.output, row, no_data(v) ? std::string() : real_text(o.decimals, std::fabs(v)));
    }
    grid.Tag = 1;
}

// A value equal to a cutoff stays, and cells that are no number are passed over.
void apply_column_filter(const column_filter_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Filtering column data ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!try_str_to_real(grid.Cell(o.column, row), v)) continue;
        // Both tests look at the value read before either replacement.
        if (o.low && v < o.low_cutoff) grid.SetCell(o.column, row, o.low_text);
        // Written second, so the high text wins when the cutoffs overlap: with low 10 and high 5,
        // a value of 7 meets both tests and ends with the high text.
        if (o.high && v > o.high_cutoff) grid.SetCell(o.column, row, o.high_text);
    }
    grid.Tag = 1;
}

// Operation 1 is the one that changes cells. It rewrites each filled cell of the columns first to
// last as a plain number: with a comma as thousand separator and 2 decimals, "1, 234.567" becomes
// "1234.57".
void apply_column_fix(const column_fix_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Fixing column(s) ...");
    if (o.operation == 1)
        for (int column = o.first; column <= o.last; ++column)
            for (int row = 1; row < grid.RowCount(); ++row) {
                const std::string& cell = grid.Cell(column, row);
                if (cell.empty()) continue;
                // Blanks, TABs and the thousand separator go (the comma of
                // an English locale; where the comma is the decimal
                // separator it stays, so that 1,5 keeps its value).
                std::string t;
                for (char ch : cell)
                    if (ch != ' ' && ch != '\t') t += ch;
                const std::string& thousand = current_locale_separators().thousand;
                if (!thousand.empty())
                    for (size_t at = t.find(thousand); at != std::string::npos; at = t.find(thousand, at))
                        t.erase(at, thousand.size());
                // A cell of nothing but blanks and separators ends up truly empty.
                if (t.empty()) {
                    grid.SetCell(column, row, std::string());
                    continue;
                }
                // Text that is still no number after the stripping is cleared, so labels in the
                // chosen columns are lost.
                const double v = str_to_real_def(t, undefined_value);
                grid.SetCell(column, row, no_data(v) ? std::string() : real_text(o.decimals, v));
            }
    grid.Tag = 1;
}

// Writes an arithmetic series down the column: initial 5, step 2 and rows 1 to 3 give 5, 7, 9. The
// end is tested after a write, so the starting row is filled even when the last row lies before
// it.
void apply_increment(const increment_options& o, datasheet_grid& grid, run_context& context)
{
    double value = o.initial;
    int row = o.first_row;
    context.status("Initializing data column # " + int_to_text_grouped(o.column) + " ...");
    if (row < 1) row = 1;
    for (;;) {
        // Reaching the last row adds ten more and numbers them in column 0, so the series can run
        // past the old end. With 5 rows, writing row 4 grows the sheet to 15.
        if (row >= grid.RowCount() - 1) {
            const int first_new = grid.RowCount();
            grid.SetRowCount(first_new + 10);
            for (int r = first_new; r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
        }
        grid.SetCell(o.column, row, real_text(o.decimals, value));
        ++row;
        if (row > grid.RowCount() - 1) break;
        // The step is added to the unrounded value; the decimals affect the cell text alone, so
        // rounding does not build up down the column.
        value += o.step;
        if (row > o.last_row) break;
    }
    grid.Tag = 1;
}

void apply_column_merge(const column_merge_options& o, datasheet_grid& grid)
{
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& ta = grid.Cell(o.a_column, row);
        const std::string& tb = grid.Cell(o.b_column, row);
        // Rows with both cells empty keep their output cell. With one cell empty the separator is
        // still written: "A" and an empty cell with "-" give "A-".
        if (ta.empty() && tb.empty()) continue;
        grid.SetCell(o.c_column, row, ta + o.separator + tb);
    }
    grid.Tag = 1;
}

namespace {

// The sort keys of rows 1..L (index 0 unused) and the quicksort over
// them; swaps exchange the keys and the row order, and the rows are
// moved once at the end.
struct row_sorter {
    // Decides which key list is used: numbers when true, texts when false. The other list stays
    // empty, so this must be set before the keys are filled.
    bool numeric = true;
    bool ascending = true;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<int> order;  // order[r]: the original row now at row r

    // Strict, so the scan stops at a key equal to the pivot and stays within the part being
    // sorted. The sort direction is settled here and in the opposite test, which leaves the
    // partition loop the same for both directions.
    bool before(int i) const
    {
        if (numeric) return ascending ? numbers[i] < pivot_number : numbers[i] > pivot_number;
        const int c = std::strcmp(texts[i].c_str(), pivot_text.c_str());
        return ascending ? c < 0 : c > 0;
    }
    bool after(int j) const
    {
        if (numeric) return ascending ? numbers[j] > pivot_number : numbers[j] < pivot_number;
        const int c = std::strcmp(texts[j].c_str(), pivot_text.c_str());
        return ascending ? c > 0 : c < 0;
    }
    // Key and row number move together, so that order still tells which original row each key
    // belongs to.
    void swap_rows(int i, int j)
    {
        if (numeric) std::swap(numbers[i], numbers[j]);
        else std::swap(texts[i], texts[j]);
        std::swap(order[i], order[j]);
    }
    // Hoare partition on the middle key; the smaller side is sorted by
    // recursion and the larger one by the loop, so the depth stays
    // logarithmic while every swap is the one the plain recursion makes.
    void sort(int low, int high)
    {
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (numeric) pivot_number = numbers[mid];
            else pivot_text = texts[mid];
            int i = low, j = high;
            while (i <= j) {
                while (before(i)) ++i;
                while (after(j)) --j;
                if (i <= j) {
                    swap_rows(i, j);
                    ++i;
                    --j;
                }
            }
            if (j - low < high - i) {
                if (low < j) sort(low, j);
                low = i;
            } else {
                if (i < high) sort(i, high);
                high = j;
            }
        }
    }

private:
    // The pivot is a copy and belongs to the partition in progress. A recursive call overwrites
    // it, which is possible because recursion starts after the partition has ended and the loop
    // sets the pivot anew before comparing again.
    double pivot_number = 0;
    std::string pivot_text;
};

} // namespace

void apply_row_sort(const row_sort_options& o, datasheet_grid& grid, run_context& context)
{
    row_sorter sorter;
    sorter.ascending = o.ascending;
    sorter.numeric = o.numeric;
    context.status("Locating last non-blank row ...");
    // Searched from the bottom up, ignoring column 0, whose row numbers would make every row look
    // filled. An empty sheet leaves 0, and then nothing is sorted or moved. Blank rows above the
    // last filled one are sorted with the rest.
    int last = 0;
    for (int row = grid.RowCount() - 1; row >= 1 && last == 0; --row)
        for (int column = 1; column < grid.ColCount(); ++column)
            if (!grid.Cell(column, row).empty()) {
                last = row;
                break;
            }
    context.status("Last non-blank row = " + int_to_text_grouped(last));
    context.status("Sorting ...");
    sorter.order.resize(static_cast<size_t>(last) + 1);
    for (int r = 0; r <= last; ++r) sorter.order[static_cast<size_t>(r)] = r;
    if (sorter.numeric) {
        sorter.numbers.resize(static_cast<size_t>(last) + 1);
        // Blank and non-numeric keys all get the same value, so those rows compare as equal and
        // sort together.
        for (int r = 1; r <= last; ++r)
            sorter.numbers[static_cast<size_t>(r)] = str_to_real_def(grid.Cell(o.index_column, r), undefined_value);
    } else {
        sorter.texts.resize(static_cast<size_t>(last) + 1);
        // The key is the first 10 bytes in upper case, so case is ignored and longer texts may
        // tie: "SAMPLE-0010" and "SAMPLE-0011" both give "SAMPLE-001". Tied rows do not keep their
        // original order.
        for (int r = 1; r <= last; ++r)
            sorter.texts[static_cast<size_t>(r)] = upper_case(grid.Cell(o.index_column, r)).substr(0, 10);
    }
    if (last > 1) sorter.sort(1, last);
    // Column 0 (the row numbers) stays in place.
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(last) + 1);
    // The cells are copied out first, because the loop below overwrites rows that are still needed
    // as sources.
    for (int r = 1; r <= last; ++r)
        for (int column = 1; column < grid.ColCount(); ++column) rows[static_cast<size_t>(r)].push_back(grid.Cell(column, r));
    for (int r = 1; r <= last; ++r) {
        // Row r takes the original row order[r]: an order of 3, 1, 2 puts old row 3 first. Each
        // original row occurs once in the order, so its texts can be moved out. Column 0 was not
        // copied, hence the column - 1.
        auto& source = rows[static_cast<size_t>(sorter.order[static_cast<size_t>(r)])];
        for (int column = 1; column < grid.ColCount(); ++column)
            grid.SetCell(column, r, std::move(source[static_cast<size_t>(column - 1)]));
    }
    grid.Tag = 1;
}

// Keeps the symbol's number and swaps its own colour for the one in the colour column. A row with
// either cell empty keeps its output cell, and a colour that is no whole number counts as 0.
void combine_symbol_colour(datasheet_grid& grid, int symbol_column, int colour_column, int output_column)
{
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& symbol = grid.Cell(symbol_column, row);
        const std::string& colour = grid.Cell(colour_column, row);
        if (symbol.empty() || colour.empty()) continue;
        int32_t number = 0, old_colour = 0;
        parse_symbol(symbol, number, old_colour);
        grid.SetCell(output_column, row, ints_to_slash_text(number, str_to_int_def(colour, 0)));
    }
    grid.Tag = 1;
}

void combine_line_colour(datasheet_grid& grid, int line_column, int colour_column, int output_column)
{
    // The position of a name is its style number, so the order must not change.
    static const char* const styles[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT"};
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& line = grid.Cell(line_column, row);
        const std::string& colour = grid.Cell(colour_column, row);
        if (line.empty() || colour.empty()) continue;
        TLineTypeRec t;
        parse_line_type(line, t);
        // The line's own colour is dropped: style 1 with width 2 and the colour cell 255 gives
        // "DASH/2/255". A style number outside the table is written as SOLID.
        grid.SetCell(output_column, row,
                     std::string(styles[t.style < 5 ? t.style : 0]) + "/" + std::to_string(t.width) + "/" +
                         std::to_string(str_to_int_def(colour, 0)));
    }
    grid.Tag = 1;
}

namespace {

// The statistics pass that normalisation and standardisation share.
struct column_values {
    int64_t n = 0;
    // The extremes start beyond ordinary data so that the first value replaces both.
    double minimum = 1e27, maximum = -1e27, range = 0, mean = 0, variance = 0, std_dev = 0;
    bool spread = true;  // false: no variance, told as an error
};

// Reads the column once and keeps the numbers, since the variance needs the mean first. It is the
// sample variance, divided by n - 1: 2, 4, 6 give a mean of 4, a variance of 4 and a deviation of
// 2.
column_values column_value_statistics(const datasheet_grid& grid, int column, run_context& context)
{
    column_values s;
    context.status("Reading data from spreadsheet ...");
    std::vector<double> values;
    double sum = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!parse_coordinate_text(grid.Cell(column, row), v)) continue;
        values.push_back(v);
        sum += v;
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
    }
    s.n = static_cast<int64_t>(values.size());
    s.range = std::fabs(s.maximum - s.minimum);
    s.mean = s.n > 0 ? sum / static_cast<double>(s.n) : 0;
    context.status("Computing statistics ...");
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.variance = s.n > 1 ? squares / static_cast<double>(s.n - 1) : 0;
    s.std_dev = std::sqrt(s.variance);
    // Written as a negation so that a variance that is not a number is refused too. The error is
    // told here, so the callers return a failure without another message.
    if (!(s.variance > 0)) {
        context.error("No skew/kurstosis when variance = 0");
        s.spread = false;
    }
    return s;
}

} // namespace

io_error normalize_column(const normalize_column_options& o, datasheet_grid& grid, run_context& context)
{
    // Each return below needs its own end_busy to match this call.
    begin_busy();
    const column_values stats = column_value_statistics(grid, o.input, context);
    // A range of 0 (one value, or all equal) has no normal form: the
    // error above has said so and the output column stays as it was.
    if (!(stats.range > 0)) {
        end_busy();
        return told_failure();
    }
    context.status("Normalizing data ...");
    const double span = std::fabs(o.high - o.low);
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!parse_coordinate_text(grid.Cell(o.input, row), v)) continue;
        // Shifts and stretches the data range onto the target: with data from 10 to 30 and a
        // target of 0 to 100, 15 gives 5 / 20 * 100 = 25. The statistics are complete by now, so
        // the output may overwrite the input column.
        grid.SetCell(o.output, row, real_text(o.decimals, (v - stats.minimum) / stats.range * span + o.low));
    }
    grid.Tag = 1;
    end_busy();
    // Without a single number in the column the range is still 2e27, from the starting extremes,
    // and passes the test above. No cell is then written, and spread turns the result into a
    // failure.
    return stats.spread ? io_error{} : told_failure();
}

io_error standardize_column(const standardize_column_options& o, datasheet_grid& grid, run_context& context)
{
    begin_busy();
    const column_values stats = column_value_statistics(grid, o.input, context);
    // Guards the division below; one value, or equal values, have a deviation of 0.
    if (!(stats.std_dev > 0)) {
        end_busy();
        return told_failure();
    }
    context.status("Standardizing data ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!parse_coordinate_text(grid.Cell(o.input, row), v)) continue;
        // The distance from the mean in deviations: with mean 4 and deviation 2, a cell of 1 gives
        // -1.5, or 1.5 when absolutes are asked for. Cells that are no number leave their output
        // cell alone.
        double z = (v - stats.mean) / stats.std_dev;
        if (o.absolutes) z = std::fabs(z);
        grid.SetCell(o.output, row, real_text(o.decimals, z));
    }
    grid.Tag = 1;
    end_busy();
    return {};
}

namespace {

// Seeds the generator, grows the sheet to hold the last row and writes
// the draws from the starting row on (the starting row always).
template <typename Options, typename Draw>
void fill_random_rows(datasheet_grid& grid, const Options& r, run_context& context, Draw draw)
{
    context.status("Inserting random data into column # " + int_to_text_grouped(r.column) + " ...");
    // Seeding from the clock makes a repeated run give other numbers. The growth loop that follows
    // relies on each call adding rows, or it would not end.
    seed_random_from_clock();
    while (r.last_row >= grid.RowCount()) grow_datasheet_rows(grid);
    // A starting row below 1 is raised to 1, so row 0 is not overwritten.
    const int first = std::max(1, r.first_row);
    int row = first;
    do {
        grid.SetCell(r.column, row, real_text(r.decimals, draw()));
        ++row;
    } while (row <= r.last_row && row <= grid.RowCount() - 1);
    grid.Tag = 1;
}

} // namespace

io_error fill_random_column(const random_column_options& o, datasheet_grid& grid, run_context& context)
{
    // An empty range has no steps to draw from.
    if (!(o.low != o.high)) {
        context.error("The minimum value must differ from the maximum value.");
        return told_failure();
    }
    // Comes after the range check, so the early return above has no busy state to end.
    begin_busy();
    // Splits the range into 10000 steps, and each value is the low end plus a whole number of
    // them. From 0 to 10 the step is 0.001, so a draw of 2500 gives 2.5.
    const double step = std::fabs(o.high - o.low) / 10000;
    fill_random_rows(grid, o, context, [&] { return o.low + random_below(10000) * step; });
    end_busy();
    return {};
}

io_error fill_random_normal_column(const random_normal_column_options& o, datasheet_grid& grid, run_context& context)
{
    begin_busy();
    fill_random_rows(grid, o, context, [&] {
        double u = 0, v = 0, q = 0;
        // The polar method: points are drawn in a square and kept when inside the unit circle. A q
        // of 0 is rejected as well, since its logarithm and the division by it are undefined.
        do {
            u = 2 * random_fraction() - 1;
            v = 2 * random_fraction() - 1;
            q = u * u + v * v;
        } while (q >= 1 || q == 0);
        // With u and v both 0.5, q is 0.5 and z about 0.83; a mean of 10 and a deviation of 2 then
        // give about 11.67. The second normal value that v could supply is not used, so each row
        // draws afresh.
        const double z = u * std::sqrt(-2 * std::log(q) / q);
        return z * o.deviation + o.mean;
    });
    end_busy();
    return {};
}

void register_column_routines()
{
    namespace R = routine;
    // Wraps the grid for the histogram routines. The counts are taken at the time of the call
    // while the cells are read through a reference, so the wrapper must not outlive the grid.
    const auto cells_of = [](datasheet_grid& grid) {
        datasheet_cells cells;
        cells.row_count = grid.RowCount();
        cells.column_count = grid.ColCount();
        cells.cell = [&grid](int c, int r) { return grid.Cell(c, r); };
        return cells;
    };
    register_routine(R::univariate_statistics, run_univariate);
    register_routine(R::normalize_columns, normalize_column);
    register_routine(R::standardize_columns, standardize_column);
    register_routine(R::random_column, fill_random_column);
    register_routine(R::random_n_column, fill_random_normal_column);
    register_routine(R::run_line_statistics, run_linestat);
    register_routine(R::locate_point, [](datasheet_grid& grid, int x_column, int y_column, double easting,
                                         double northing) { locate_point(grid, x_column, y_column, easting, northing); });
    // The wrapper is captured by copy, because the registered routine is called after this
    // function has returned.
    register_routine(R::run_histogram,
                     [cells_of](const histogram_command_options& o, datasheet_grid& grid, run_context& context) {
                         return make_histogram(cells_of(grid), o.column, o.histogram, context);
                     });
    register_routine(R::run_multi_histogram,
                     [cells_of](const multihist_options& o, datasheet_grid& grid, run_context& context) {
                         return make_multihistogram(cells_of(grid), o, context);
                     });
}
