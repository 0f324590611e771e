// Depth resampling (see resampler.h).
#include "datasheet/resampler.h"

#include <charconv>
#include <string>

#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/column_computations.h"
#include "datasheet/datasheet_file.h"
#include "core/datasheet_grid.h"
#include "datasheet/grid_operations.h"

namespace {

// Marks a cell that gave no number. It is compared by exact equality, which works because this
// same constant is handed out as the default when a text does not read.
constexpr double resample_missing = undefined_value;
const char* const resample_order_message = "The ending depth must be greater than the starting depth.";

bool resample_is_missing(double v) { return v == resample_missing; }

double resample_cell(const datasheet_grid& grid, int col, int row)
{
    return str_to_real_def(grid.Cell(col, row), resample_missing);
}

bool resample_blank(const std::string& text)
{
    // An empty text is blank too, since the search then finds nothing.
    return text.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

TResampler::TResampler(datasheet_grid& grid, bool intervals, bool linear, double starting_depth, double ending_depth,
                       int depth_decimals, int value_decimals, double interval)
    : grid_(grid), depth_columns_(intervals ? 2 : 1), linear_(linear), start_(starting_depth), end_(ending_depth),
      interval_(interval), depth_decimals_(depth_decimals), value_decimals_(value_decimals)
{
}

// Works in stages: find the depth rows and the last used column, read the samples into memory,
// build the output depths, compute every new value into out, and only then write to the sheet.
// Each early return comes before the first write, so a refused or skipped run leaves the cells as
// they were.
io_result<bool> TResampler::run()
{
    if (start_ >= end_) return io_error{io_error_code::bad_value, resample_order_message};
    const int D = depth_columns_;
    // The rows with depths and the last used column of any of them.
    std::vector<int> depth_rows;
    // C only grows. Each row is searched from the right end down to the column after the current
    // C, and text that is not a number still counts as use.
    int C = D;
    for (int r = 1; r < grid_.RowCount(); ++r) {
        bool has_depth = false;
        for (int c = 1; c <= D; ++c) has_depth = has_depth || !resample_blank(grid_.Cell(c, r));
        if (!has_depth) continue;
        depth_rows.push_back(r);
        for (int c = grid_.ColCount() - 1; c > C; --c)
            if (!resample_blank(grid_.Cell(c, r))) {
                C = c;
                break;
            }
    }
    if (C == D || depth_rows.empty()) return false;

    // The samples: kept only when one of their values reads.
    samples_.clear();
    for (int r : depth_rows) {
        std::vector<double> s(static_cast<size_t>(C));
        // Sheet column c is kept at index c - 1, so s[0] is the depth that places the sample and,
        // with two depth columns, s[1] is the bottom.
        for (int c = 1; c <= C; ++c) s[static_cast<size_t>(c - 1)] = resample_cell(grid_, c, r);
        if (D == 2 && resample_is_missing(s[0]) && resample_is_missing(s[1])) continue;
        // An interval without a top is placed at its bottom.
        if (D == 2 && resample_is_missing(s[0])) s[0] = s[1];
        if (resample_is_missing(s[0])) continue;
        bool any_value = false;
        for (int j = D; j < C; ++j) any_value = any_value || !resample_is_missing(s[static_cast<size_t>(j)]);
        if (any_value) samples_.push_back(std::move(s));
    }
    if (samples_.empty()) return false;
    const size_t K = samples_.size() - 1;

    // The output depths, by repeated addition.
    std::vector<double> depths;
    double d = start_;
    // The number of rows allowed shrinks as the sheet gets wider; a sheet without columns is
    // counted as one column to avoid dividing by 0. The limit also ends the loop below when the
    // interval is too small to move d.
    const long long cell_limit = datasheet_max_cells / (grid_.ColCount() > 0 ? grid_.ColCount() : 1);
    while (d <= end_) {
        if (static_cast<long long>(depths.size()) + 2 > cell_limit) {
            return io_error{io_error_code::too_large, "The resampled table would hold more rows than a datasheet can."};
        }
        depths.push_back(d);
        d += interval_;
    }
    // From 10 to 20 by 5 the depths are 10, 15 and 20, and d is left at 25. In interval mode that
    // is the bottom of the last row, 20 to 25.
    const double beyond = d;
    const int n = static_cast<int>(depths.size());

    std::vector<std::vector<std::string>> out(static_cast<size_t>(C - D), std::vector<std::string>(depths.size()));
    for (int j = D; j < C; ++j) {
        auto& column = out[static_cast<size_t>(j - D)];
        auto v = [&](size_t k) { return samples_[k][static_cast<size_t>(j)]; };
        auto z = [&](size_t k) { return samples_[k][0]; };
        // pos is kept from one output depth to the next and only moves forward, which relies on
        // the samples standing in order of increasing depth.
        size_t pos = 0;
        double last = v(0);
        for (size_t i = 0; i < depths.size(); ++i) {
            const double at = depths[i];
            double result = resample_missing;
            if (linear_) {
                // Remembered before pos moves on: last fills in when pos ends on a final sample
                // that has no value but lies exactly at the wanted depth.
                if (!resample_is_missing(v(pos))) last = v(pos);
                while (pos < K && (z(pos) < at || resample_is_missing(v(pos)))) ++pos;
                // pos looks for a valued sample at this depth or deeper, and lo looks back from it
                // for a valued one at this depth or shallower. They stop at the last and first
                // sample even if those do not qualify, so the values are tested again below.
                size_t lo = pos;
                while (lo > 0 && (z(lo) > at || resample_is_missing(v(lo)))) --lo;
                if (lo != pos && at != z(pos)) {
                    // Depth 15 between value 2 at 10 and value 4 at 20 gives 2 + 2 * 5 / 10 = 3.
                    // The test for different depths keeps the divisor from being 0.
                    if (!resample_is_missing(v(lo)) && !resample_is_missing(v(pos)) && z(pos) != z(lo))
                        result = v(lo) + (v(pos) - v(lo)) * (at - z(lo)) / (z(pos) - z(lo));
                    else if (!resample_is_missing(v(pos)))
                        result = v(pos);
                    else
                        result = v(lo);
                } else {
                    // This also serves depths outside the samples: above a first or below a last
                    // sample that has a value, that value is held and no slope is carried on.
                    result = !resample_is_missing(v(pos)) ? v(pos) : last;
                }
            } else {
                while (z(pos) < at && pos < K) ++pos;
                // Missing values are not stepped over here as they are in linear mode: if the
                // sample at pos has none, the cell stays empty even when a shallower sample has
                // one.
                if (!resample_is_missing(v(pos))) {
                    size_t lo = pos;
                    while (lo > 0 && z(lo) > at) --lo;
                    // Between samples at 10 and 20, depth 14 takes the shallower one (4 against 6)
                    // and depth 15 the deeper one (5 against 5).
                    if (lo != pos && at != z(pos))
                        result = (at - z(lo)) >= (z(pos) - at) ? v(pos) : v(lo);
                    else
                        result = v(pos);
                }
            }
            if (!resample_is_missing(result)) column[i] = format_fixed(value_decimals_, result);
        }
    }

    // Makes room for title row 0, the n depths and one closing row. The old samples may be
    // overwritten now, because every result is already held in out.
    grid_.SetRowCount(n + 2);
    for (int i = 0; i < n; ++i) {
        grid_.SetCell(1, i + 1, format_fixed(depth_decimals_, depths[static_cast<size_t>(i)]));
        if (D == 2)
            grid_.SetCell(2, i + 1,
                          format_fixed(depth_decimals_, i + 1 < n ? depths[static_cast<size_t>(i + 1)] : beyond));
        for (int j = D; j < C; ++j) grid_.SetCell(j + 1, i + 1, out[static_cast<size_t>(j - D)][static_cast<size_t>(i)]);
        grid_.SetCell(0, i + 1, int_to_text_grouped(i + 1));
    }
    // The resample_blank row at the end.
    for (int c = 0; c <= C; ++c) grid_.SetCell(c, n + 1, "");
    grid_.SetCell(0, n + 1, int_to_text_grouped(n + 1));
    return true;
}

void resample_grid_rows(datasheet_grid& grid, bool intervals, run_context& context)
{
    // In interval mode the range runs from the first readable top in column 1 to the last readable
    // bottom in column 2. Rows whose depth does not read are passed over at both ends.
    const int depth_column = intervals ? 2 : 1;
    double start = resample_missing, end = resample_missing;
    for (int r = 1; r < grid.RowCount(); ++r) {
        double v = 0;
        if (try_str_to_real(grid.Cell(1, r), v)) {
            start = v;
            break;
        }
    }
    for (int r = grid.RowCount() - 1; r >= 1; --r) {
        double v = 0;
        if (try_str_to_real(grid.Cell(depth_column, r), v)) {
            end = v;
            break;
        }
    }
    if (start >= end) {
        context.error(resample_order_message);
        return;
    }
    if (resample_is_missing(start) || resample_is_missing(end)) {
        context.error("No valid depth data has been found in this table.");
        return;
    }
    // Stored before the options are shown, so the menu can offer this table's range. The options
    // are read only after the menu returns, which lets the user's changes count.
    write_setting_real("RESAMPLE", "STARTING_DEPTH", start);
    write_setting_real("RESAMPLE", "ENDING_DEPTH", end);
    const auto& show = column_computation_hooks().show_options;
    // With no hook installed the run goes ahead without asking.
    if (show && !show("RESAMPLE", grid)) return;
    context.error(resample_grid(read_depth_resample_options(), intervals, grid, context));
}

io_error resample_grid(const depth_resample_options& o, bool intervals, datasheet_grid& grid, run_context&)
{
    // The series would never pass the ending depth.
    if (!(o.interval > 0)) return {io_error_code::bad_value, "The resampling interval must be greater than 0."};
    io_result<bool> rewritten;
    {
        // Method 1 is linear; any other number selects the nearest sample.
        TResampler resampler(grid, intervals, o.method == 1, o.starting_depth, o.ending_depth, o.depth_decimals,
                             o.value_decimals, o.interval);
        rewritten = resampler.run();
        if (rewritten.value) refresh_grid(&grid);
    }
    // The sheet counts as modified after any run, also one that was refused.
    grid.Tag = 1;
    refresh_grid(&grid);
    return rewritten.error;
}

void resample_grid_depths(datasheet_grid& grid) { resample_grid_rows(grid, false, program_run_context()); }
void resample_grid_intervals(datasheet_grid& grid) { resample_grid_rows(grid, true, program_run_context()); }
