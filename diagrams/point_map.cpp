// The point-map layer: options, point reading, the scan and the symbol
// modes (see point_map.h; the labels are in point_labels.cpp).
#include "diagrams/point_map.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/settings_store.h"  // parse_symbol
#include "diagrams/overplotting_mask.h"
#include "platform/text_encoding.h"
#include "plotfile/compound_writer.h"
#include "platform/safe_file_write.h"

namespace {

// Marks a cell that does not read as a number. It is compared with ==, so it must travel unchanged
// from str_to_real_def to the test; arithmetic on it in between would hide the failure.
constexpr double unreadable = -1.7e308;

bool is_bearing_letter(char c) { return c == 'E' || c == 'N' || c == 'S' || c == 'W'; }

// A coordinate cell: a quadrant bearing (N30E) or a number.
double coordinate_of(const std::string& cell)
{
    // Upper case lets n30e pass as a bearing. The cell must not be empty, because front and back
    // of an empty string are undefined; read_point rejects empty cells first.
    const std::string text = upper_case(cell);
    // Both ends must be letters, so 1E5 and 12E go to the number branch.
    if (is_bearing_letter(text.front()) && is_bearing_letter(text.back())) {
        double azimuth = 0;
        parse_azimuth(text, azimuth);
        return azimuth;
    }
    return str_to_real_def(text, unreadable);
}

} // namespace

pointmap_object::pointmap_object(const pointmap_options& options, run_context& context)
    : pointmap_options(options), context_(&context)
{
}

pointmap_object::pointmap_object() : pointmap_object(read_pointmap_options(), program_run_context()) {}

pointmap_object::~pointmap_object() = default;

void pointmap_object::transform_point(double&, double&, double&) {}

std::string pointmap_object::cell_text(int column, int row) const
{
    if (grid == nullptr || !grid->cell) return {};
    return grid->cell(column, row);
}

double pointmap_object::cell_number(int column, int row) const
{
    return str_to_real_def(cell_text(column, row), unreadable);
}

// Rejects a row as soon as X or Y is blank or unreadable, then leaves the rest to
// read_z_and_place, which also transforms x and y. The outputs may already be changed when it
// returns false, so only the result tells whether they count.
bool pointmap_object::read_point(int row, double& x, double& y, double& z)
{
    const std::string xt = cell_text(x_column, row);
    if (xt.empty()) return false;
    const std::string yt = cell_text(y_column, row);
    if (yt.empty()) return false;
    x = coordinate_of(xt);
    y = coordinate_of(yt);
    if (x == unreadable || y == unreadable) return false;
    return read_z_and_place(row, x, y, z);
}

bool pointmap_object::read_z_and_place(int row, double& x, double& y, double& z)
{
    // A z_column below 1 means no Z column: z becomes 0 and the test for an all-zero row is
    // skipped, so a point at 0, 0 is kept.
    if (z_column >= 1) {
        z = cell_number(z_column, row);
        if (z == unreadable) return false;
        if (is_negligible(x) && is_negligible(y) && is_negligible(z)) return false;
    } else {
        z = 0;
    }
    transform_point(x, y, z);
    // The window is tested after the transform, so its limits are plot coordinates; points on its
    // edge count as inside.
    if (window_set)
        return window_x_min <= x && x <= window_x_max && window_y_min <= y && y <= window_y_max;
    return true;
}

void pointmap_object::scale_mode_limits(bool fixed, bool linear, double& min, double& max) const
{
    // Turns per cent limits into plot units in the caller's own variables: with a diagonal of 500,
    // limits 1 and 4 become 5 and 20. Fixed and linear modes do not use the limits. The drawing
    // methods call this once, before their loops, since a second call would scale the limits
    // again.
    if (fixed || linear) return;
    min = 0.01 * min * diagonal;
    max = 0.01 * max * diagonal;
}

double pointmap_object::scaled_size(bool fixed, double fixed_size, bool linear, double scaler, double min,
                                    double max, double value) const
{
    if (fixed) return 0.01 * fixed_size * diagonal;
    if (linear) return value * scaler;
    // Interpolates between the scaled limits: limits 5 and 20, zmin_ 10, zr_ 40 and value 30 give
    // 15 * 20 / 40 + 5 = 12.5. plot_points replaces a zero zr_ so that this division holds.
    return (max - min) * (value - zmin_) / zr_ + min;
}

void pointmap_object::draw_symbol(double x, double y, int32_t number, int32_t colour, double size)
{
    // The range test makes the cast to uint16_t below lossless; a number outside it draws nothing
    // and reserves nothing in the mask.
    if (number < 0 || number > 325) return;
    writer->write_symbol(0, {x, y},
                         symbol_fields{.Index = static_cast<uint16_t>(number), .Line = make_line_type(colour, 1, 0),
                                       .Height = size, .Width = size, .Angle = 0},
                         true);
    // Reserves 80 per cent of the symbol's width and height: size 10 at 100, 50 blocks 96 to 104
    // by 46 to 54. mask_ is null unless auto_offset is on.
    if (mask_ != nullptr) mask_->add_box(x - 0.4 * size, y - 0.4 * size, x + 0.4 * size, y + 0.4 * size);
}

void pointmap_object::draw_circles()
{
    context_->status("Plotting circles ...");
    scale_mode_limits(circsym_fixed, circsym_linear, circsym_min, circsym_max);
    // Covers the same rows as the scan in plot_points, 1 to row_count - 1, so point_of stays
    // within row_points_.
    for (int row = 1; row < grid->row_count; ++row) {
        const row_point& q = point_of(row);
        if (!q.found) continue;
        const double x = q.x, y = q.y, z = q.z;
        int32_t colour = monochrome_circsym_color;
        if (!monochrome_circsym) {
            const std::string c = cell_text(circsym_color_column, row);
            if (!c.empty()) colour = str_to_int_def(c, 0);
        }
        double value = 0;
        if (!circsym_fixed) {
            value = cell_number(circsym_z_column, row);
            // An unreadable size value falls back on the point's z and the circle is still drawn;
            // draw_uniform_symbols skips such a row instead.
            if (value == unreadable) value = z;
        }
        const double size = scaled_size(circsym_fixed, circsym_fixed_size, circsym_linear, circsym_scaler,
                                        circsym_min, circsym_max, value);
        writer->write_circle(0, {x, y},
                             circle_fields{.Radius = size, .Filled = fill_circsym, .Border = true,
                                           .BorderStyle = make_line_type(colour, circsym_perimeter_thickness, 0)},
                             colour, true);
        if (mask_ != nullptr) mask_->add_box(x - 0.01 * xr_, y - 0.01 * xr_, x + 0.01 * xr_, y + 0.01 * xr_);
    }
}

void pointmap_object::draw_uniform_symbols()
{
    context_->status("Plotting uniform symbols ...");
    scale_mode_limits(unisym_fixed, unisym_linear, unisym_min, unisym_max);
    for (int row = 1; row < grid->row_count; ++row) {
        const row_point& q = point_of(row);
        if (!q.found) continue;
        const double x = q.x, y = q.y;
        double value = 0;
        if (!unisym_fixed) {
            value = cell_number(unisym_z_column, row);
            if (value == unreadable) continue;
        }
        draw_symbol(x, y, unisym_symbol.number, unisym_symbol.colour,
                    scaled_size(unisym_fixed, unisym_fixed_size, unisym_linear, unisym_scaler, unisym_min,
                                unisym_max, value));
    }
}

void pointmap_object::draw_column_symbols()
{
    context_->status("Plotting column-defined symbols ...");
    scale_mode_limits(colmsym_fixed, colmsym_linear, colmsym_min, colmsym_max);
    for (int row = 1; row < grid->row_count; ++row) {
        const row_point& q = point_of(row);
        if (!q.found) continue;
        const double x = q.x, y = q.y, z = q.z;
        const std::string cell = cell_text(colmsym_symbol_column, row);
        if (cell.empty()) continue;
        int32_t number = 0, colour = 0;
        parse_symbol(cell, number, colour);
        double value = 0;
        if (!colmsym_fixed) {
            value = cell_number(colmsym_z_column, row);
            if (value == unreadable) value = z;
        }
        draw_symbol(x, y, number, colour,
                    scaled_size(colmsym_fixed, colmsym_fixed_size, colmsym_linear, colmsym_scaler, colmsym_min,
                                colmsym_max, value));
    }
}

bool pointmap_object::load_range_table(std::vector<symbol_range_entry>& table)
{
    context_->status("Loading range table from " + symbol_range_table + " ...");
    std::string bytes;
    if (bool opened = false; !read_whole_file(symbol_range_table, bytes, opened)) {
        context_->error(std::string(opened ? "Error: Cannot read the symbol range table "
                                                : "Error: Cannot open the symbol range table ") +
                                 symbol_range_table + ".");
        return false;
    }
    symbol_ranges read = read_symbol_range_table(bytes);
    if (read.cut)
        context_->error("The symbol range table " + symbol_range_table + " has more than " +
                                 int_to_text(static_cast<int64_t>(symbol_ranges::max_entries)) +
                                 " lines; the first " +
                                 int_to_text(static_cast<int64_t>(symbol_ranges::max_entries)) + " are used.");
    table = std::move(read.entries);
    return true;
}

void pointmap_object::draw_table_symbols()
{
    std::vector<symbol_range_entry> table;
    if (!load_range_table(table)) return;
    context_->status("Plotting table-based symbols ...");
    for (int row = 1; row < grid->row_count; ++row) {
        const row_point& q = point_of(row);
        if (!q.found) continue;
        const std::string cell = cell_text(tabsym_z_column, row);
        if (cell.empty()) continue;
        const double value = str_to_real_def(cell, unreadable);
        // Both ends of a range count and the loop goes on after a match, so value 10 with ranges 0
        // to 10 and 10 to 20 draws two symbols, in table order. The entry's size is per cent of
        // the diagonal: 2 at a diagonal of 500 gives 10.
        for (const symbol_range_entry& e : table)
            if (e.minimum <= value && value <= e.maximum)
                draw_symbol(q.x, q.y, e.symbol, e.colour, 0.01 * e.size * diagonal);
    }
}

bool pointmap_object::plot_points()
{
    if (grid == nullptr || writer == nullptr) return false;
    context_->status("Scanning control points ...");
    double x_lo, x_hi, y_lo, y_hi;
    if (window_set) {
        x_lo = window_x_min;
        x_hi = window_x_max;
        y_lo = window_y_min;
        y_hi = window_y_max;
    } else {
        init_min_max(x_lo, x_hi);
        init_min_max(y_lo, y_hi);
    }
    init_min_max(zmin_, zmax_);
    int64_t points = 0;
    // Indexed by the row number itself, with slot 0 unused. The lower bound of 1 keeps a negative
    // row_count from turning into a huge size_t.
    row_points_.assign(static_cast<size_t>(std::max(grid->row_count, 1)), row_point{});
    for (int row = 1; row < grid->row_count; ++row) {
        row_point& q = row_points_[static_cast<size_t>(row)];
        q.found = read_point(row, q.x, q.y, q.z);
        if (!q.found) continue;
        const double x = q.x, y = q.y;
        ++points;
        if (plot_symbols) {
            // Widens one value range shared by three modes, so equal values stand at the same
            // relative place in each: columns running 2 to 8 and 5 to 20 share 2 to 20. Disabled
            // and fixed modes add nothing.
            auto widen = [&](bool on, bool fixed, int32_t column) {
                if (!on || fixed) return;
                const double v = cell_number(column, row);
                if (v != unreadable) update_min_max(zmin_, zmax_, v);
            };
            widen(plot_unisym, unisym_fixed, unisym_z_column);
            widen(plot_colmsym, colmsym_fixed, colmsym_z_column);
            widen(plot_circsym, circsym_fixed, circsym_z_column);
        }
        if (!window_set) {
            update_min_max(x_lo, x_hi, x);
            update_min_max(y_lo, y_hi, y);
        }
    }
    // Without a point the ranges stay empty: no extent.
    xr_ = points > 0 || window_set ? std::fabs(x_hi - x_lo) : 0;
    yr_ = points > 0 || window_set ? std::fabs(y_hi - y_lo) : 0;
    zr_ = std::fabs(zmax_ - zmin_);
    // When all values are equal the range is zero. With 1 instead, scaled_size can divide, and
    // since value - zmin_ is 0 it returns the lower limit.
    if (zr_ == 0) zr_ = 1;
    context_->status("Total points = " + int_to_text_grouped(points));

    context_->status("Plotting points ...");
    // Must come before the mask and the drawing calls, which derive their sizes from diagonal.
    // Ranges of 300 and 400 give 500; a reference set by the caller is kept.
    if (!size_reference_set) diagonal = std::sqrt(xr_ * xr_ + yr_ * yr_);
    std::unique_ptr<mask_object_type> mask;
    if (auto_offset) {
        context_->status("   Using automatic overplotting prevention algorithm ...");
        mask = std::make_unique<mask_object_type>();
        mask->ring_step = 0.01 * diagonal;
        mask_ = mask.get();
    }
    if (plot_symbols) {
        // Symbols are drawn before labels, so the mask already holds their boxes when draw_labels
        // starts.
        if (plot_circsym) draw_circles();
        if (plot_unisym) draw_uniform_symbols();
        if (plot_colmsym) draw_column_symbols();
        if (plot_tabsym) draw_table_symbols();
    }
    if (plot_labels) draw_labels(0.01 * diagonal);
    // mask_ only borrows the local mask, which is freed on return, so it must not outlive this
    // call.
    mask_ = nullptr;
    row_points_.clear();
    return true;
}
