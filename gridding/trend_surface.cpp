/*
 * Fits polynomial surfaces of orders 1 to 6 to the shared control_points and evaluates them as
 * residuals, single values, a grid or a text report. The coefficient file is the link between
 * steps: initialise_file creates it with the scaling, each fit_order loads it, solves one order
 * and writes the table back, and the evaluating methods reload it through load_order. A fit must
 * therefore come before best_order, residual_pass or value_at. Fitting works on normalised points,
 * and results go back to data units by dividing by the scale and adding the minimum. The free
 * functions at the end each run one operation on a fresh trend_object.
 */
#include "gridding/trend_surface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "platform/safe_file_write.h"

namespace {

// 99 records of 8 bytes give 792; read_all and write_records both refuse a file of another size.
constexpr int32_t trend_file_bytes = trend_file_records * 8;

// Covers the orders 1 to 6 used here; 11 would give "th", but 21 would also give "th".
const char* ordinal_suffix(int32_t n)
{
    return n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
}

// Counts characters, not bytes, so the report's columns line up whatever
// separators the locale gives.
size_t text_width(const std::string& text)
{
    size_t n = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so skipping them
    // counts each character once. A two-byte no-break space used as a separator adds 1, not 2.
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

std::string pad_left(const std::string& text, size_t width)
{
    // Text already as wide as the column is returned whole, never cut. The test also keeps the
    // unsigned width - n from wrapping round to a huge count.
    const size_t n = text_width(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

// A residual that reads as a negative zero is shown without its sign.
std::string unsigned_zero(std::string text)
{
    // Without a digit from 1 to 9 the value was rounded to zero: "-0.00" becomes "0.00", while
    // "-0.01" keeps its sign.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return text;
}

// Lets 0 through as the request for the best order, so a caller must replace it through best_order
// before using it as a real order.
bool order_in_range(int32_t order, run_context& context)
{
    if (order >= 0 && order <= 6) return true;
    context.error("Trend surface order " + int_to_text(order) + " is not available: the orders are 1 to 6 (0: the best order).");
    return false;
}

} // namespace

// Order 2 gives 3 * 4 / 2 = 6 terms. Order 6 gives 28, the size of the terms buffers below and,
// with the unused entry 0, of c.
int32_t trend_term_count(int32_t order) { return (order + 1) * (order + 2) / 2; }

int32_t trend_block_start(int32_t order)
{
    // The blocks lie one after another from record 1, so the start is 1 plus the terms of all
    // lower orders: order 3 starts at 1 + 3 + 6 = 10.
    int32_t start = 1;
    for (int32_t k = 1; k < order; ++k) start += trend_term_count(k);
    return start;
}

// The terms of a lower order are a prefix of those of a higher one. At (0.5, 0.2) order 1 gives 1,
// 0.5, 0.2, and order 2 adds 0.25, 0.1, 0.04. This sequence fixes the meaning of each stored
// coefficient, so changing it would invalidate existing coefficient files.
void trend_terms(int32_t order, double x, double y, double* terms)
{
    int32_t t = 0;
    for (int32_t degree = 0; degree <= order; ++degree)
        for (int32_t y_power = 0; y_power <= degree; ++y_power) {
            // Starting from 1 and multiplying makes a power of 0 equal 1, even where x or y is 0.
            double value = 1;
            for (int32_t k = 0; k < degree - y_power; ++k) value *= x;
            for (int32_t k = 0; k < y_power; ++k) value *= y;
            terms[t++] = value;
        }
}

trend_object::trend_object() : trend_object(program_run_context()) {}

trend_object::trend_object(run_context& context)
    : coefficient_file(user_folder + "trend_surface_coefficients.cof"), context_(&context)
{
}

// Depends on order_in_use, term_count and c having been set together by load_order or fit_order.
// Before either has run, term_count is 0 and the result is 0. The result is still a normalised z;
// callers convert it.
double trend_object::fitted_value(double x, double y) const
{
    double terms[28];
    trend_terms(order_in_use, x, y, terms);
    double f = 0;
    for (int32_t i = 0; i < term_count; ++i) f += c[static_cast<size_t>(i + 1)] * terms[i];
    return f;
}

// Checks the size before reading, so a short or foreign file is named with its actual length and
// never partly taken over as coefficients.
bool trend_object::read_all(std::array<double, trend_file_records>& records)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(coefficient_file, ec);
    if (ec) {
        context_->error("Cannot read the trend coefficient file \"" + coefficient_file + "\": " + ec.message() + ".");
        return false;
    }
    if (size != static_cast<uintmax_t>(trend_file_bytes)) {
        context_->error("\"" + coefficient_file + "\" is not a trend coefficient file: it holds " + int_to_text(int64_t(size)) +
                   " bytes, not " + int_to_text(trend_file_bytes) + " (99 records of 8 bytes).");
        return false;
    }
    std::ifstream in(coefficient_file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(records.data()), trend_file_bytes)) {
        context_->error("Cannot read the trend coefficient file \"" + coefficient_file + "\".");
        return false;
    }
    return true;
}

// Overwrites count records in place from record first and leaves the rest of the file as it was.
// It never creates the file; initialise_file has to do that.
bool trend_object::write_records(int32_t first, const double* values, int32_t count)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(coefficient_file, ec);
    if (ec || size != static_cast<uintmax_t>(trend_file_bytes)) {
        context_->error("Cannot write the trend coefficient file \"" + coefficient_file +
                   "\": it is missing or not 99 records long.");
        return false;
    }
    // Opening for both input and output keeps the existing contents; output alone would truncate
    // the file and lose the scaling records.
    std::fstream out(coefficient_file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(first) * 8);
    out.write(reinterpret_cast<const char*>(values), std::streamsize(count) * 8);
    // Flushing before the test brings buffered write errors into the stream state, so they are
    // reported here instead of being lost at close.
    out.flush();
    if (!out) {
        context_->error("Cannot write the trend coefficient file \"" + coefficient_file + "\".");
        return false;
    }
    return true;
}

bool trend_object::initialise_file()
{
    context_->status("Initializing " + coefficient_file + " coefficients file ...");
    // The limits start beyond the expected data, at plus and minus 1e27, so the first point
    // replaces both.
    double lo[3] = {1e27, 1e27, 1e27}, hi[3] = {-1e27, -1e27, -1e27};
    for (const xyz_point& p : control_points) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    // The scales divide by each axis's range: a point set without one is
    // refused before the file is touched.
    if (control_points.empty()) {
        context_->error("A trend surface needs control points; there are none.");
        return false;
    }
    static const char* const axis[3] = {"x", "y", "z"};
    // The negated comparison also refuses a NaN range. The second test catches a range so tiny
    // that its reciprocal overflows to infinity.
    for (int k = 0; k < 3; ++k)
        if (!(hi[k] - lo[k] > 0) || !std::isfinite(1.0 / (hi[k] - lo[k]))) {
            context_->error(std::string("The control points have no range in ") + axis[k] + " (every " + axis[k] +
                       " is " + format_real(6, lo[k]) + "): a trend surface cannot be fitted.");
            return false;
        }
    // For x from 1000 to 3000 the scale is 1 / 2000 = 0.0005, so x = 1500 normalises to 500 *
    // 0.0005 = 0.25. The minimum maps to 0 and the maximum to 1.
    x_minimum = lo[0], x_maximum = hi[0], x_scale = 1.0 / (hi[0] - lo[0]);
    y_minimum = lo[1], y_maximum = hi[1], y_scale = 1.0 / (hi[1] - lo[1]);
    z_minimum = lo[2], z_maximum = hi[2], z_scale = 1.0 / (hi[2] - lo[2]);

    std::array<double, trend_file_records> records{};
    const double scaling[9] = {x_minimum, x_maximum, x_scale, y_minimum, y_maximum, y_scale,
                               z_minimum, z_maximum, z_scale};
    // The nine values must stay in the order load_order reads back from records 90 to 98.
    std::memcpy(records.data() + 90, scaling, sizeof scaling);
    if (!write_file_safely(coefficient_file,
                           std::string_view(reinterpret_cast<const char*>(records.data()), trend_file_bytes))
             .empty()) {
        context_->error("Cannot create the trend coefficient file \"" + coefficient_file + "\".");
        return false;
    }
    // Done only once the file exists, so any failure above leaves the points in data units. From
    // here on, the minimum and scale values are what convert them back.
    for (xyz_point& p : control_points)
        p = {(p.x - x_minimum) * x_scale, (p.y - y_minimum) * y_scale, (p.z - z_minimum) * z_scale};
    return true;
}

// Replaces the whole table except entry 0, which holds the residual sum and not a file record. For
// an order outside 1 to 6 the table and scaling are still refreshed, but c, term_count and
// order_in_use keep their previous values.
bool trend_object::load_order(int32_t order)
{
    context_->status("Loading coefficients and control points.  Order = " + int_to_text_grouped(order));
    std::array<double, trend_file_records> records;
    if (!read_all(records)) return false;
    for (int32_t i = 1; i <= 89; ++i) table[static_cast<size_t>(i)] = records[static_cast<size_t>(i)];
    x_minimum = records[90], x_maximum = records[91], x_scale = records[92];
    y_minimum = records[93], y_maximum = records[94], y_scale = records[95];
    z_minimum = records[96], z_maximum = records[97], z_scale = records[98];
    if (order >= 1 && order <= 6) {
        order_in_use = order;
        term_count = trend_term_count(order);
        const int32_t start = trend_block_start(order);
        for (int32_t i = 0; i < term_count; ++i) c[static_cast<size_t>(i + 1)] = table[static_cast<size_t>(start + i)];
    }
    return true;
}

// Accumulates the normal equations over all points, reduces the matrix to the identity so that b
// becomes the coefficients, then measures the correlation and saves. The points must already be
// normalised.
bool trend_object::fit_order(int32_t order)
{
    context_->status("Computing " + int_to_text(order) + ordinal_suffix(order) + " order polynomial equation ...");
    // Loading first brings in the blocks and correlations of the orders fitted earlier; save_order
    // writes the whole table, so without this they would be overwritten.
    if (!load_order(order)) return false;
    context_->status("Building coefficient matrix ...");
    const int32_t m = trend_term_count(order);
    std::vector<double> a(static_cast<size_t>(m * m), 0.0), b(static_cast<size_t>(m), 0.0);
    double terms[28];
    for (const xyz_point& p : control_points) {
        trend_terms(order, p.x, p.y, terms);
        for (int32_t i = 0; i < m; ++i) {
            b[static_cast<size_t>(i)] += terms[i] * p.z;
            for (int32_t j = 0; j < m; ++j) a[static_cast<size_t>(i * m + j)] += terms[i] * terms[j];
        }
    }

    context_->status("Solving for coefficients ...");
    const auto at = [&a, m](int32_t i, int32_t j) -> double& { return a[static_cast<size_t>(i * m + j)]; };
    for (int32_t p = 0; p < m; ++p) {
        // Held by value because the row division below changes at(p, p) to 1 partway through. With
        // no control points the matrix is all zeros, so the first pivot ends the fit before n is
        // used as a divisor.
        const double pivot = at(p, p);
        if (pivot == 0) {
            context_->numbered_error(1040, "Order " + int_to_text(order) + ", row " + int_to_text(p + 1) + ".");
            return false;
        }
        for (int32_t j = 0; j < m; ++j) at(p, j) /= pivot;
        b[static_cast<size_t>(p)] /= pivot;
        for (int32_t i = 0; i < m; ++i) {
            if (i == p) continue;
            // Taken before the row is changed, since the inner loop sets at(i, p) itself to 0.
            const double factor = at(i, p);
            for (int32_t j = 0; j < m; ++j) at(i, j) -= factor * at(p, j);
            b[static_cast<size_t>(i)] -= factor * b[static_cast<size_t>(p)];
        }
    }
    // Set before the sums below because fitted_value evaluates with these members.
    order_in_use = order;
    term_count = m;
    for (int32_t i = 0; i < m; ++i) c[static_cast<size_t>(i + 1)] = b[static_cast<size_t>(i)];

    double sz = 0, szz = 0, sf = 0, sff = 0;
    for (const xyz_point& p : control_points) {
        const double f = fitted_value(p.x, p.y);
        sz += p.z, szz += p.z * p.z, sf += f, sff += f * f;
    }
    const double n = static_cast<double>(control_points.size());
    // Sums of squares about the mean, for the observed z and for the fitted values; r is the
    // square root of their ratio.
    const double total = szz - sz * sz / n, explained = sff - sf * sf / n;
    const double ratio = total == 0 ? 1.0 : explained / total;
    // The absolute value keeps a ratio that rounding has pushed just below zero from giving NaN.
    const double r = std::sqrt(std::fabs(ratio));
    // Entry 84 belongs to order 1 and 89 to order 6; r = 0.9 is stored as 90.
    table[static_cast<size_t>(83 + order)] = r * 100;
    context_->status("Correlation coefficient = " + format_real(6, r));
    return save_order(order);
}

// Copies c into the order's block, then writes records 1 to 89 in one go, leaving record 0 and the
// scaling untouched. The table must therefore hold the other orders already, as it does after
// load_order.
bool trend_object::save_order(int32_t order)
{
    if (order >= 1 && order <= 6) {
        const int32_t start = trend_block_start(order);
        for (int32_t i = 0; i < trend_term_count(order); ++i)
            table[static_cast<size_t>(start + i)] = c[static_cast<size_t>(i + 1)];
    }
    context_->status("   Saving coefficients ...");
    return write_records(1, table.data() + 1, 89);
}

// The orders share one file that each fit reads and rewrites, so initialise_file has to come
// first. Afterwards control_points stay normalised.
bool trend_object::compute_all_orders()
{
    if (!initialise_file()) return false;
    for (int32_t order = 1; order <= 6; ++order)
        if (!fit_order(order)) return false;
    return true;
}

int32_t trend_object::best_order()
{
    context_->status("Determining best order ...");
    std::array<double, trend_file_records> records;
    if (!read_all(records)) return -99;
    int32_t best = 0;
    double largest = 0;
    // Compares order k + 1 with order k. Correlations of 50, 60, 85, 87, 88 and 89 give gains of
    // 10, 25, 2, 1 and 1, so the largest is at k = 2 and the result is 2. The strict comparison
    // keeps the earlier k on a tie.
    for (int32_t k = 1; k <= 5; ++k) {
        const double gain = records[static_cast<size_t>(84 + k)] - records[static_cast<size_t>(83 + k)];
        if (gain > largest) largest = gain, best = k;
    }
    if (best == 0) {
        context_->numbered_error(0, "Best Order = 0");
        return -99;
    }
    return std::min(best, 3);
}

// Shared by the statistics and the replacing of z. points_normalised must match the current state
// of control_points: true right after a fit, false for points in data units.
bool trend_object::residual_pass(int32_t order, bool points_normalised, bool replace_z)
{
    if (!order_in_range(order, *context_)) return false;
    if (order == 0) order = best_order();
    if (order <= 0) return false;
    if (!load_order(order)) return false;
    context_->status(replace_z ? "Computing residuals ..." : "Computing residual statistics ...");
    residual_minimum = 1e27;
    residual_maximum = -1e27;
    // Cleared after load_order, which leaves entry 0 alone, so a sum from an earlier pass does not
    // carry over.
    table[0] = 0;
    for (xyz_point& p : control_points) {
        // Works on a copy, so points in data units keep their x and y, and keep z unless it is
        // being replaced.
        xyz_point q = p;
        if (!points_normalised) q = {(p.x - x_minimum) * x_scale, (p.y - y_minimum) * y_scale, (p.z - z_minimum) * z_scale};
        const double f = fitted_value(q.x, q.y);
        // Positive where the point lies above the trend. With z_scale 0.01 and z_minimum 100, a
        // normalised z of 0.5 against a fit of 0.47 gives 150 - 147 = 3.
        const double residual = (q.z / z_scale + z_minimum) - (f / z_scale + z_minimum);
        table[0] += std::fabs(residual);
        residual_minimum = std::min(residual_minimum, residual);
        residual_maximum = std::max(residual_maximum, residual);
        if (replace_z) p.z = residual;
    }
    return true;
}

bool trend_object::residual_statistics(int32_t order, bool points_normalised)
{
    return residual_pass(order, points_normalised, false);
}

// Passes true for points_normalised, so it belongs after compute_all_orders and before the points
// return to data units.
bool trend_object::order_statistics(int32_t order, double& minimum, double& maximum, double& sum_of_absolute)
{
    if (!residual_statistics(order, true)) return false;
    minimum = residual_minimum;
    maximum = residual_maximum;
    sum_of_absolute = table[0];
    return true;
}

bool trend_object::residuals_to_points(int32_t order, bool points_normalised)
{
    return residual_pass(order, points_normalised, true);
}

// Rereads the coefficient file on each call. 0.0 is also the result for a refused order or a file
// that cannot be read.
double trend_object::value_at(int32_t order, double x, double y)
{
    if (!order_in_range(order, *context_)) return 0.0;
    if (order == 0) order = best_order();
    if (order <= 0) return 0.0;
    if (!load_order(order)) return 0.0;
    return fitted_value((x - x_minimum) * x_scale, (y - y_minimum) * y_scale) / z_scale + z_minimum;
}

bool trend_object::grid_to_file(int32_t order, const std::string& output_file, const grid_geometry& geometry)
{
    if (!order_in_range(order, *context_)) return false;
    // All six orders are fitted even when one is asked for, because best_order compares the
    // correlations of all of them.
    if (!compute_all_orders()) return false;
    if (order == 0) order = best_order();
    if (order <= 0) return false;
    if (!load_order(order)) return false;
    context_->status("Generating polynomial grid model.  Order = " + int_to_text(order) + " ...");
    grid_object grid;
    grid_dimensions dims;
    dims.xmin = geometry.xmin;
    dims.ymin = geometry.ymin;
    dims.xspacing = geometry.xspacing;
    dims.yspacing = geometry.yspacing;
    dims.ncols = std::max<int32_t>(geometry.ncols, 0);
    dims.nrows = std::max<int32_t>(geometry.nrows, 0);
    // Nodes sit on both edges, so the extent spans one interval fewer than there are columns: 11
    // columns at spacing 50 from 100 end at 600.
    dims.xmax = dims.xmin + (dims.ncols - 1) * dims.xspacing;
    dims.ymax = dims.ymin + (dims.nrows - 1) * dims.yspacing;
    try {
        grid.set_dimensions(dims);
    } catch (const std::exception& e) {
        context_->error(e.what());
        return false;
    }
    for (int32_t i = 0; i < grid.ncols; ++i) {
        // Nodes are in data units while the fit takes normalised coordinates; x is constant along
        // a column, so it is converted once per column.
        const double x = (grid.x_of_column(i) - x_minimum) * x_scale;
        for (int32_t j = 0; j < grid.nrows; ++j)
            grid.set_node(i, j, fitted_value(x, (grid.y_of_row(j) - y_minimum) * y_scale) / z_scale + z_minimum);
    }
    if (io_error e = grid.save_to_file(output_file)) {
        context_->error(e.text);
        return false;
    }
    // Undoes the normalising of initialise_file with the same minimum and scale.
    for (xyz_point& p : control_points)
        p = {p.x / x_scale + x_minimum, p.y / y_scale + y_minimum, p.z / z_scale + z_minimum};
    return true;
}

bool trend_object::write_report()
{
    if (!compute_all_orders()) return false;
    std::array<double, trend_file_records> records;
    if (!read_all(records)) return false;
    // Indexed by order, 1 to 6; element 0 is not used.
    double minimum[7], maximum[7], sum[7];
    for (int32_t order = 1; order <= 6; ++order)
        if (!order_statistics(order, minimum[order], maximum[order], sum[order])) return false;
    int width = 0, decimals = 0;
    // The number of decimals comes from the residual range of order 1 and is applied to the rows
    // of all orders.
    label_width_for_range(width, decimals, minimum[1], maximum[1]);

    std::string text = "\nTrend Surface Analysis Report\n\n"
                       "   Polynomial Correlation  Minimum    Maximum    Sum Of\n"
                       "     Order    Coefficient  Residual   Residual  Residuals\n"
                       "   ---------- ----------- ---------- ---------- ----------\n";
    static const char* const labels[6] = {"       1st       ", "       2nd       ", "       3rd       ",
                                          "       4th       ", "       5th       ", "       6th       "};
    for (int32_t order = 1; order <= 6; ++order) {
        text += labels[order - 1];
        text += pad_left(format_real(1, records[static_cast<size_t>(83 + order)]), 5) + "  ";
        for (double v : {minimum[order], maximum[order], sum[order]})
            text += pad_left(unsigned_zero(format_real(decimals, v)), 11);
        text += "\n";
    }
    // The separator is added only to the project folder; user_folder is used directly as a prefix,
    // as for coefficient_file.
    const std::string folder = project_folder().empty() ? user_folder : project_folder() + "/";
    const std::string file = folder + "TRENDREP.TXT";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        context_->error("Cannot create file \"" + file + "\". " + failure);
        return false;
    }
    return true;
}

bool trend_compute_all_orders()
{
    trend_object trend;
    return trend.compute_all_orders();
}

// Uses the coefficient file left by an earlier fit and takes control_points to be in data units,
// so points that a fit left normalised must be brought back to data units first.
bool trend_residuals(int32_t order)
{
    trend_object trend;
    return trend.residuals_to_points(order, false);
}

bool trend_report()
{
    trend_object trend;
    return trend.write_report();
}

bool trend_grid(int32_t order, const std::string& output_file, const grid_geometry& geometry)
{
    trend_object trend;
    return trend.grid_to_file(order, output_file, geometry);
}
