// Column computations (see column_computations.h).
#include "datasheet/column_computations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/random_generator.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/column_statistics.h"
#include "datasheet/computation_options.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/grid_operations.h"
#include "datasheet/routine_ids.h"
#include "core/utilities_datasheet.h"
#include "diagrams/histogram.h"
#include "diagrams/routine_ids.h"

column_computation_services& column_computation_hooks()
{
    static column_computation_services hooks;
    return hooks;
}

namespace {

bool options_confirmed(const char* menu, datasheet_grid& grid)
{
    const auto& show = column_computation_hooks().show_options;
    return !show || show(menu, grid);
}

// A computed value as cell text; a result that is not finite (a sum of
// values near 1e308) leaves the cell empty rather than holding the text
// of an infinity.
std::string real_text(int decimals, double v) { return std::isfinite(v) ? format_real(decimals, v) : std::string(); }

bool no_data(double v) { return v < -9.99999e26; }

// The end of a computation that went over the whole sheet.
void computed(datasheet_grid& grid)
{
    grid.Tag = 1;
    refresh_grid(&grid);
}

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

void grid_column_constant_math(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_CONSTANT_MATH", grid)) return;
    const std::string s = "COLUMN_AND_CONSTANT_MATH";
    const int a_column = read_setting_integer(s, "COLUMN_A");
    const int b_column = read_setting_integer(s, "COLUMN_B");
    const double constant = read_setting_real(s, "CONSTANT");
    const int operation = read_setting_integer(s, "OPERATION");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Performing column & constant math ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double a = 0;
        if (!parse_coordinate_text(grid.Cell(a_column, row), a)) {
            grid.SetCell(b_column, row, std::string());
            continue;
        }
        double r = 0;
        switch (operation) {
        case 1: r = constant + a; break;
        case 2: r = a - constant; break;
        case 3: r = constant * a; break;
        case 4: r = constant == 0 ? 0 : a / constant; break;
        default: r = 0;
        }
        grid.SetCell(b_column, row, real_text(decimals, r));
    }
    computed(grid);
}

void grid_column_math(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_MATH", grid)) return;
    const std::string s = "COLUMN_MATH";
    const int a_column = read_setting_integer(s, "COLUMN_A");
    const int b_column = read_setting_integer(s, "COLUMN_B");
    const int c_column = read_setting_integer(s, "COLUMN_C");
    const int operation = read_setting_integer(s, "OPERATION");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Performing column & column math ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        const double a = str_to_real_def(grid.Cell(a_column, row), undefined_value);
        const double b = str_to_real_def(grid.Cell(b_column, row), undefined_value);
        if (no_data(a) || no_data(b)) grid.SetCell(c_column, row, std::string());
        else grid.SetCell(c_column, row, real_text(decimals, arithmetic(operation, a, b)));
    }
    computed(grid);
}

void grid_column_absolute(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_ABSOLUTE", grid)) return;
    const std::string s = "COLUMN_ABSOLUTE";
    const int input = read_setting_integer(s, "INPUT_COLUMN");
    const int output = read_setting_integer(s, "OUTPUT_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Computing absolute values ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(input, row).empty()) continue;
        const double v = str_to_real_def(grid.Cell(input, row), undefined_value);
        grid.SetCell(output, row, no_data(v) ? std::string() : real_text(decimals, std::fabs(v)));
    }
    computed(grid);
}

void grid_column_filter(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_FILTER", grid)) return;
    const std::string s = "COLUMN_FILTER";
    const int column = read_setting_integer(s, "COLUMN");
    const bool low = read_setting_boolean(s, "LOW_STOP_FILTER");
    const double low_cutoff = read_setting_real(s, "LOW_STOP_CUTOFF");
    const std::string low_text = read_setting_string(s, "LOW_STOP_REPLACEMENT");
    const bool high = read_setting_boolean(s, "HIGH_STOP_FILTER");
    const double high_cutoff = read_setting_real(s, "HIGH_STOP_CUTOFF");
    const std::string high_text = read_setting_string(s, "HIGH_STOP_REPLACEMENT");
    status_message("Filtering column data ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!try_str_to_real(grid.Cell(column, row), v)) continue;
        // Both tests look at the value read before either replacement.
        if (low && v < low_cutoff) grid.SetCell(column, row, low_text);
        if (high && v > high_cutoff) grid.SetCell(column, row, high_text);
    }
    computed(grid);
}

void grid_column_fix(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_FIX", grid)) return;
    const std::string s = "COLUMN_FIX";
    const int first = read_setting_integer(s, "STARTING_COLUMN");
    const int last = read_setting_integer(s, "ENDING_COLUMN");
    const int operation = read_setting_integer(s, "OPERATION");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Fixing column(s) ...");
    if (operation == 1)
        for (int column = first; column <= last; ++column)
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
                if (t.empty()) {
                    grid.SetCell(column, row, std::string());
                    continue;
                }
                const double v = str_to_real_def(t, undefined_value);
                grid.SetCell(column, row, no_data(v) ? std::string() : real_text(decimals, v));
            }
    computed(grid);
}

void increment_grid_column(datasheet_grid& grid)
{
    if (!options_confirmed("INCREMENT", grid)) return;
    const std::string s = "INCREMENT";
    const int column = read_setting_integer(s, "COLUMN");
    double value = read_setting_real(s, "INITIAL_VALUE");
    const double step = read_setting_real(s, "INCREMENT");
    const int decimals = read_setting_integer(s, "DECIMALS");
    int row = read_setting_integer(s, "STARTING_ROW");
    const int last = read_setting_integer(s, "ENDING_ROW");
    status_message("Initializing data column # " + int_to_text_grouped(column) + " ...");
    if (row < 1) row = 1;
    for (;;) {
        if (row >= grid.RowCount() - 1) {
            const int first_new = grid.RowCount();
            grid.SetRowCount(first_new + 10);
            for (int r = first_new; r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
        }
        grid.SetCell(column, row, real_text(decimals, value));
        ++row;
        if (row > grid.RowCount() - 1) break;
        value += step;
        if (row > last) break;
    }
    computed(grid);
}

void merge_grid_columns(datasheet_grid& grid)
{
    if (!options_confirmed("COLUMN_MERGE", grid)) return;
    const std::string s = "COLUMN_MERGE";
    const int a = read_setting_integer(s, "COLUMN_A");
    const int b = read_setting_integer(s, "COLUMN_B");
    const int c = read_setting_integer(s, "COLUMN_C");
    const std::string separator = read_setting_string(s, "SEPARATOR");
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& ta = grid.Cell(a, row);
        const std::string& tb = grid.Cell(b, row);
        if (ta.empty() && tb.empty()) continue;
        grid.SetCell(c, row, ta + separator + tb);
    }
    computed(grid);
}

namespace {

// The sort keys of rows 1..L (index 0 unused) and the quicksort over
// them; swaps exchange the keys and the row order, and the rows are
// moved once at the end.
struct row_sorter {
    bool numeric = true;
    bool ascending = true;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<int> order;  // order[r]: the original row now at row r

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
    double pivot_number = 0;
    std::string pivot_text;
};

} // namespace

void sort_grid_rows(datasheet_grid& grid)
{
    if (!options_confirmed("ROW_SORT", grid)) return;
    const std::string s = "ROW_SORT";
    const int index = read_setting_integer(s, "INDEX_COLUMN");
    row_sorter sorter;
    sorter.ascending = read_setting_boolean(s, "ASCENDING");
    sorter.numeric = read_setting_boolean(s, "NUMERIC");
    status_message("Locating last non-blank row ...");
    int last = 0;
    for (int row = grid.RowCount() - 1; row >= 1 && last == 0; --row)
        for (int column = 1; column < grid.ColCount(); ++column)
            if (!grid.Cell(column, row).empty()) {
                last = row;
                break;
            }
    status_message("Last non-blank row = " + int_to_text_grouped(last));
    status_message("Sorting ...");
    sorter.order.resize(static_cast<size_t>(last) + 1);
    for (int r = 0; r <= last; ++r) sorter.order[static_cast<size_t>(r)] = r;
    if (sorter.numeric) {
        sorter.numbers.resize(static_cast<size_t>(last) + 1);
        for (int r = 1; r <= last; ++r)
            sorter.numbers[static_cast<size_t>(r)] = str_to_real_def(grid.Cell(index, r), undefined_value);
    } else {
        sorter.texts.resize(static_cast<size_t>(last) + 1);
        for (int r = 1; r <= last; ++r) sorter.texts[static_cast<size_t>(r)] = upper_case(grid.Cell(index, r)).substr(0, 10);
    }
    if (last > 1) sorter.sort(1, last);
    // Column 0 (the row numbers) stays in place.
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(last) + 1);
    for (int r = 1; r <= last; ++r)
        for (int column = 1; column < grid.ColCount(); ++column) rows[static_cast<size_t>(r)].push_back(grid.Cell(column, r));
    for (int r = 1; r <= last; ++r) {
        auto& source = rows[static_cast<size_t>(sorter.order[static_cast<size_t>(r)])];
        for (int column = 1; column < grid.ColCount(); ++column)
            grid.SetCell(column, r, std::move(source[static_cast<size_t>(column - 1)]));
    }
    computed(grid);
}

void grid_column_statistics(datasheet_grid& grid)
{
    if (!options_confirmed("UNIVARIATE", grid)) return;
    const univariate_outcome outcome = run_univariate(read_univariate_options(), grid, program_run_context());
    status_done();
    if (!outcome.report.empty())
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(outcome.report);
}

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
    computed(grid);
}

void combine_line_colour(datasheet_grid& grid, int line_column, int colour_column, int output_column)
{
    static const char* const styles[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT"};
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& line = grid.Cell(line_column, row);
        const std::string& colour = grid.Cell(colour_column, row);
        if (line.empty() || colour.empty()) continue;
        TLineTypeRec t;
        parse_line_type(line, t);
        grid.SetCell(output_column, row,
                     std::string(styles[t.style < 5 ? t.style : 0]) + "/" + std::to_string(t.width) + "/" +
                         std::to_string(str_to_int_def(colour, 0)));
    }
    computed(grid);
}

void combine_symbol_colour_columns(datasheet_grid& grid)
{
    int first = grid.Selection.Left, colour = grid.Selection.Right, output = grid.Selection.Left;
    const auto& ask = column_computation_hooks().ask_symbol_colour_columns;
    if (!ask || !ask(grid, first, colour, output)) return;
    combine_symbol_colour(grid, first, colour, output);
}

void combine_line_colour_columns(datasheet_grid& grid)
{
    int first = grid.Selection.Left, colour = grid.Selection.Right, output = grid.Selection.Left;
    const auto& ask = column_computation_hooks().ask_line_colour_columns;
    if (!ask || !ask(grid, first, colour, output)) return;
    combine_line_colour(grid, first, colour, output);
}

namespace {

// The statistics pass that normalisation and standardisation share.
struct column_values {
    int64_t n = 0;
    double minimum = 1e27, maximum = -1e27, range = 0, mean = 0, variance = 0, std_dev = 0;
};

column_values column_value_statistics(const datasheet_grid& grid, int column)
{
    column_values s;
    status_message("Reading data from spreadsheet ...");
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
    status_message("Computing statistics ...");
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.variance = s.n > 1 ? squares / static_cast<double>(s.n - 1) : 0;
    s.std_dev = std::sqrt(s.variance);
    if (!(s.variance > 0)) show_error_screen(0, "No skew/kurstosis when variance = 0");
    return s;
}

// The four commands' end: modified, status done, no repaint of their own.
void command_done(datasheet_grid& grid)
{
    grid.Tag = 1;
    end_busy();
    status_done();
}

} // namespace

void run_normalize_column(datasheet_grid& grid)
{
    const std::string s = "NORMALIZE_COLUMN";
    const int input = read_setting_integer(s, "INPUT_COLUMN");
    const int output = read_setting_integer(s, "OUTPUT_COLUMN");
    const double low = read_setting_real(s, "MIN_VALUE");
    const double high = read_setting_real(s, "MAX_VALUE");
    const int decimals = read_setting_integer(s, "DECIMALS");
    begin_busy();
    const column_values stats = column_value_statistics(grid, input);
    // A range of 0 (one value, or all equal) has no normal form: the box
    // above has said so and the output column stays as it was.
    if (!(stats.range > 0)) {
        end_busy();
        status_done();
        return;
    }
    status_message("Normalizing data ...");
    const double span = std::fabs(high - low);
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!parse_coordinate_text(grid.Cell(input, row), v)) continue;
        grid.SetCell(output, row, real_text(decimals, (v - stats.minimum) / stats.range * span + low));
    }
    command_done(grid);
}

void run_standardize_column(datasheet_grid& grid)
{
    const std::string s = "STANDARDIZE_COLUMN";
    const int input = read_setting_integer(s, "INPUT_COLUMN");
    const int output = read_setting_integer(s, "OUTPUT_COLUMN");
    const bool absolutes = read_setting_boolean(s, "ABSOLUTES");
    const int decimals = read_setting_integer(s, "DECIMALS");
    begin_busy();
    const column_values stats = column_value_statistics(grid, input);
    if (!(stats.std_dev > 0)) {
        end_busy();
        status_done();
        return;
    }
    status_message("Standardizing data ...");
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v = 0;
        if (!parse_coordinate_text(grid.Cell(input, row), v)) continue;
        double z = (v - stats.mean) / stats.std_dev;
        if (absolutes) z = std::fabs(z);
        grid.SetCell(output, row, real_text(decimals, z));
    }
    command_done(grid);
}

namespace {

struct random_rows {
    int column = 0, first = 0, last = 0, decimals = 0;
};

random_rows read_random_rows(const std::string& s)
{
    random_rows r;
    r.column = read_setting_integer(s, "OUTPUT_COLUMN");
    r.first = read_setting_integer(s, "STARTING_ROW");
    r.last = read_setting_integer(s, "ENDING_ROW");
    r.decimals = read_setting_integer(s, "DECIMALS");
    return r;
}

// Seeds the generator, grows the sheet to hold the last row and writes
// the draws from the starting row on (the starting row always).
template <typename Draw>
void fill_random_rows(datasheet_grid& grid, const random_rows& r, Draw draw)
{
    status_message("Inserting random data into column # " + int_to_text_grouped(r.column) + " ...");
    seed_random_from_clock();
    while (r.last >= grid.RowCount()) grow_datasheet_rows(grid);
    const int first = std::max(1, r.first);
    int row = first;
    do {
        grid.SetCell(r.column, row, real_text(r.decimals, draw()));
        ++row;
    } while (row <= r.last && row <= grid.RowCount() - 1);
}

} // namespace

void run_random_column(datasheet_grid& grid)
{
    const std::string s = "RANDOM_COLUMN";
    const random_rows rows = read_random_rows(s);
    const double low = read_setting_real(s, "MIN_VALUE");
    const double high = read_setting_real(s, "MAX_VALUE");
    // An empty range has no steps to draw from.
    if (!(low != high)) {
        show_error_screen(0, "The minimum value must differ from the maximum value.");
        return;
    }
    begin_busy();
    const double step = std::fabs(high - low) / 10000;
    fill_random_rows(grid, rows, [&] { return low + random_below(10000) * step; });
    command_done(grid);
}

void run_random_normal_column(datasheet_grid& grid)
{
    const std::string s = "RANDOM_NORMAL_COLUMN";
    const random_rows rows = read_random_rows(s);
    const double mean = read_setting_real(s, "MEAN");
    const double sd = read_setting_real(s, "STANDARD_DEVIATION");
    begin_busy();
    fill_random_rows(grid, rows, [&] {
        double u = 0, v = 0, q = 0;
        do {
            u = 2 * random_fraction() - 1;
            v = 2 * random_fraction() - 1;
            q = u * u + v * v;
        } while (q >= 1 || q == 0);
        const double z = u * std::sqrt(-2 * std::log(q) / q);
        return z * sd + mean;
    });
    command_done(grid);
}

void run_random_column_for_grid(datasheet_grid& grid)
{
    settings_store->write_integer("RANDOM_COLUMN", "OUTPUT_COLUMN", grid.Col);
    if (!options_confirmed("RANDOM_COLUMN", grid)) return;
    run_random_column(grid);
    refresh_grid(&grid);
}

void run_random_normal_column_for_grid(datasheet_grid& grid)
{
    settings_store->write_integer("RANDOM_NORMAL_COLUMN", "OUTPUT_COLUMN", grid.Col);
    if (!options_confirmed("RANDOM_NORMAL_COLUMN", grid)) return;
    run_random_normal_column(grid);
    refresh_grid(&grid);
}

void register_column_routines()
{
    namespace R = routine;
    const auto cells_of = [](datasheet_grid& grid) {
        datasheet_cells cells;
        cells.row_count = grid.RowCount();
        cells.column_count = grid.ColCount();
        cells.cell = [&grid](int c, int r) { return grid.Cell(c, r); };
        return cells;
    };
    register_routine(R::univariate_statistics, run_univariate);
    register_routine(R::normalize_columns, [](datasheet_grid& grid) { run_normalize_column(grid); });
    register_routine(R::standardize_columns, [](datasheet_grid& grid) { run_standardize_column(grid); });
    register_routine(R::random_column, [](datasheet_grid& grid) { run_random_column(grid); });
    register_routine(R::random_n_column, [](datasheet_grid& grid) { run_random_normal_column(grid); });
    register_routine(R::run_line_statistics, run_linestat);
    register_routine(R::locate_point, [](datasheet_grid& grid, int x_column, int y_column, double easting,
                                         double northing) { locate_point(grid, x_column, y_column, easting, northing); });
    register_routine(R::run_histogram,
                     [cells_of](const histogram_command_options& o, datasheet_grid& grid, run_context& context) {
                         return make_histogram(cells_of(grid), o.column, o.histogram, context);
                     });
    register_routine(R::run_multi_histogram,
                     [cells_of](const multihist_options& o, datasheet_grid& grid, run_context& context) {
                         return make_multihistogram(cells_of(grid), o, context);
                     });
}
