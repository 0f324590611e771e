/*
 * Turns datasheet lineations into a single grid file and, if asked, maps it. The run loads the
 * rows into memory, sizes a lattice from their end points, then builds up to three component grids
 * in turn. Each passes through a temporary file, where it is rescaled and weighted, before it is
 * copied to or added to the output file. The components therefore share one lattice, and the first
 * one written has to replace the output while later ones add to it.
 */
#include "diagrams/lineation_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "plotfile/diagram_writer.h"

// Tests each line against each node's cell, so the work grows with columns times rows times lines.
// A line running through five cells counts in all five, and with lengths on it adds its whole
// length to each, not the part inside the cell.
void lineation_crossing_grid(grid_object& grid, const std::vector<lineation_record>& lines, bool lengths,
                             run_context& context)
{
    grid.initialize(0.0);
    // Half a spacing on either side makes the cell: with a spacing of 10, the node at 50 covers 45
    // to 55. Neighbouring cells share a side.
    const double hx = grid.xspacing / 2, hy = grid.yspacing / 2;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        context.progress(static_cast<double>(i) / grid.ncols);
        const double x = grid.x_of_column(i);
        for (int32_t j = 0; j < grid.nrows; ++j) {
            const double y = grid.y_of_row(j);
            double value = 0;
            for (const lineation_record& l : lines)
                if (segment_crosses_rect(l.x1, l.y1, l.x2, l.y2, x - hx, y - hy, x + hx, y + hy))
                    value += lengths ? l.length : 1.0;
            grid.set_node(i, j, value);
        }
    }
}

void lineation_intersection_grid(grid_object& grid, const std::vector<lineation_record>& lines,
                                 run_context& context)
{
    // The zero start matters here, since crossings are added to what a node already holds and
    // nodes without one are not touched again.
    grid.initialize(0.0);
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
        context.progress(static_cast<double>(i) / static_cast<double>(n));
        const lineation_record& a = lines[i];
        // Starting after i takes each pair once and never pairs a line with itself: 4 lines give 6
        // tests.
        for (size_t k = i + 1; k < n; ++k) {
            const lineation_record& b = lines[k];
            double x, y;
            if (!segment_intersection(x, y, a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)) continue;
            const int32_t c = grid.column_of_x(x), r = grid.row_of_y(y);
            // The lattice need not cover every crossing, so one whose nearest node falls outside
            // is dropped before the node is read or written.
            if (c < 0 || c >= grid.ncols || r < 0 || r >= grid.nrows) continue;
            grid.set_node(c, r, grid.get_node(c, r) + 1.0);
        }
    }
}

// Works on the component file in place, so the caller must not need its raw values afterwards.
// Each step runs only if the one before succeeded, which keeps a half-processed component out of
// the output.
io_error merge_lineation_component(const std::string& component_file, int operation, double weight,
                                   const std::string& output_file, bool merge)
{
    io_error e;
    if (operation == 1) {
        grid_object g;
        e = g.normalize_file(component_file, component_file, 0.0, 1.0);
    } else if (operation == 2) {
        grid_object g;
        e = g.standardize_file(component_file, component_file, false, false, 0.0);
    }
    // The weight has to follow the rescaling, which would otherwise cancel it: a normalised
    // component with weight 2 ends up spanning 0 to 2. A weight of 1.0005 is skipped as being 1,
    // while 1.002 is applied.
    if (!e && std::fabs(weight - 1.0) > 0.001) e = grid_constant_math(3, component_file, component_file, weight);
    if (!e) e = merge ? grid_grid_math(1, output_file, component_file, output_file) : copy_file(component_file, output_file);
    return e;
}

// Replaces the lines of any earlier load. Row 0 is passed over, and a sheet without a cell reader
// yields no lines.
int linegrid_object::load(const datasheet_cells& cells)
{
    context_->status("Loading lineation data into memory ...");
    lines.clear();
    const lineation_grid_options& o = options;
    for (int row = 1; cells.cell && row < cells.row_count; ++row) {
        lineation_record l;
        if (!parse_coordinate_text(cells.cell(o.x1_column, row), l.x1) ||
            !parse_coordinate_text(cells.cell(o.y1_column, row), l.y1) ||
            !parse_coordinate_text(cells.cell(o.x2_column, row), l.x2) ||
            !parse_coordinate_text(cells.cell(o.y2_column, row), l.y2))
            continue;
        l.length = distance_2d(l.x1, l.y1, l.x2, l.y2);
        // The first line kept seeds the ranges, because the members' zeros or an earlier load's
        // values would stretch them. The test is on the list and not the row number, as leading
        // rows may have been skipped.
        if (lines.empty()) {
            xmin = std::min(l.x1, l.x2), xmax = std::max(l.x1, l.x2);
            ymin = std::min(l.y1, l.y2), ymax = std::max(l.y1, l.y2);
        } else {
            xmin = std::min({xmin, l.x1, l.x2}), xmax = std::max({xmax, l.x1, l.x2});
            ymin = std::min({ymin, l.y1, l.y2}), ymax = std::max({ymax, l.y1, l.y2});
        }
        lines.push_back(l);
    }
    context_->status(int_to_text_grouped(static_cast<int64_t>(lines.size())) + " Total Lineations");
    return static_cast<int>(lines.size());
}

namespace {

// Builds one component grid in the temporary file and merges it into the
// output grid; the error of a step that failed.
template <typename Build>
io_error lineation_component(const grid_dimensions& dims, const std::string& temp, int operation, double weight,
                         const std::string& output, bool merge, Build build)
{
    grid_object grid;
    // The builders take their spacing and node counts from the grid, so the dimensions must be set
    // before build is called.
    grid.set_dimensions(dims);
    build(grid);
    io_error e = grid.save_to_file(temp);
    if (!e) e = merge_lineation_component(temp, operation, weight, output, merge);
    // Deleted after a failure too; the next component reuses the same file name.
    delete_file(temp);
    return e;
}

} // namespace

io_error linegrid_object::run(const datasheet_cells& cells, datasheet_grid* sheet)
{
    run_context& context = *context_;
    begin_busy();
    load(cells);
    if (lines.empty()) {
        end_busy();
        context.error("No lines were found in the data set.");
        return told_failure();
    }
    // The lines' ends size the grid.
    std::vector<xyz_point> ends;
    ends.reserve(lines.size() * 2);
    for (const lineation_record& l : lines) {
        ends.push_back({l.x1, l.y1, 0});
        ends.push_back({l.x2, l.y2, 0});
    }
    end_busy();
    // Local copies go to the sizing call, so the members keep the data's own ranges.
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    const std::optional<grid_dimensions> chosen =
        set_grid_dimensions(read_grid_size_options(), context, ends, x0, x1, y0, y1);
    if (!chosen) {
        lines.clear();
        return {};
    }
    const grid_dimensions dims = *chosen;
    const std::string temp = user_folder + "LG001.TMP";
    const lineation_grid_options& o = options;
    bool written = false;
    io_error e;
    begin_busy();
    if (o.include_frequency) {
        context.status("Creating frequency grid ...");
        // The first component is never merged, so whatever an earlier run left in the output file
        // is replaced and not added to.
        e = lineation_component(dims, temp, o.frequency_op, o.frequency_weight, o.output_grid, false,
                                [this, &context](grid_object& g) { lineation_crossing_grid(g, lines, false, context); });
        written = !e;
    }
    if (!e && o.include_length) {
        context.status("Creating length grid ...");
        // The flag picks copy or add: with frequency off this grid starts the output, with it on
        // the lengths are added to the frequencies.
        e = lineation_component(dims, temp, o.length_op, o.length_weight, o.output_grid, written,
                                [this, &context](grid_object& g) { lineation_crossing_grid(g, lines, true, context); });
        written = written || !e;
    }
    if (!e && o.include_intersection) {
        context.status("Creating intersection grid ...");
        e = lineation_component(dims, temp, o.intersection_op, o.intersection_weight, o.output_grid, written,
                                [this, &context](grid_object& g) { lineation_intersection_grid(g, lines, context); });
    }
    // The lines are no longer needed, since the map is drawn from the output file.
    lines.clear();
    end_busy();
    if (e || !o.create_diagram) return e;
    const io_result<grid_z_range> range = scan_grid_z_range(o.output_grid);
    if (!range.ok()) return range.error;
    // A flat grid, such as one where every node is 0, has no range to map; this still counts as
    // success.
    if (range.value.zmax - range.value.zmin < 1e-6) {
        // The grid is written; only its map is left out.
        message_dialog(dialog_kind::error, "Sorry ... There is nothing to map.", dialog_button::ok, dialog_result::ok,
                       std::nullopt, "ERROR: Nothing To Map");
        return {};
    }
    show_grid_map(sheet, o.map_in_2d, o.output_grid);
    return {};
}

io_error run_lineation_grids(const datasheet_cells& cells, datasheet_grid* sheet, const lineation_grid_options& options,
                             run_context& context)
{
    linegrid_object lg(options, context);
    return lg.run(cells, sheet);
}
