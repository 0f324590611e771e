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
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "plotfile/diagram_writer.h"

lineation_grid_options lineation_grid_options::from_settings()
{
    lineation_grid_options o;
    o.x1_column = read_setting_integer("LINGRID", "X1_COLUMN");
    o.y1_column = read_setting_integer("LINGRID", "Y1_COLUMN");
    o.x2_column = read_setting_integer("LINGRID", "X2_COLUMN");
    o.y2_column = read_setting_integer("LINGRID", "Y2_COLUMN");
    // The key keeps its stored spelling.
    o.include_frequency = read_setting_boolean("LINGRID", "INCLUDE_FEQUENCY_GRID");
    o.frequency_op = read_setting_integer("LINGRID", "FREQUENCY_GRID_OP_TYPE");
    o.frequency_weight = read_setting_real("LINGRID", "FREQUENCY_GRID_WEIGHT");
    o.include_length = read_setting_boolean("LINGRID", "INCLUDE_LENGTH_GRID");
    o.length_op = read_setting_integer("LINGRID", "LENGTH_GRID_OP_TYPE");
    o.length_weight = read_setting_real("LINGRID", "LENGTH_GRID_WEIGHT");
    o.include_intersection = read_setting_boolean("LINGRID", "INCLUDE_INTERSECTION_GRID");
    o.intersection_op = read_setting_integer("LINGRID", "INTERSECTION_GRID_OP_TYPE");
    o.intersection_weight = read_setting_real("LINGRID", "INTERSECTION_GRID_WEIGHT");
    o.output_grid = read_setting_string("LINGRID", "OUTPUT_GRID");
    o.create_diagram = read_setting_boolean("GRIDMAP", "CREATE_DIAGRAM");
    return o;
}

void lineation_crossing_grid(grid_object& grid, const std::vector<lineation_record>& lines, bool lengths)
{
    grid.initialize(0.0);
    const double hx = grid.xspacing / 2, hy = grid.yspacing / 2;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        status_progress(static_cast<double>(i) / grid.ncols);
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

void lineation_intersection_grid(grid_object& grid, const std::vector<lineation_record>& lines)
{
    grid.initialize(0.0);
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
        status_progress(static_cast<double>(i) / static_cast<double>(n));
        const lineation_record& a = lines[i];
        for (size_t k = i + 1; k < n; ++k) {
            const lineation_record& b = lines[k];
            double x, y;
            if (!segment_intersection(x, y, a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)) continue;
            const int32_t c = grid.column_of_x(x), r = grid.row_of_y(y);
            if (c < 0 || c >= grid.ncols || r < 0 || r >= grid.nrows) continue;
            grid.set_node(c, r, grid.get_node(c, r) + 1.0);
        }
    }
}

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
    if (!e && std::fabs(weight - 1.0) > 0.001) e = grid_constant_math(3, component_file, component_file, weight);
    if (!e) e = merge ? grid_grid_math(1, output_file, component_file, output_file) : copy_file(component_file, output_file);
    return e;
}

int linegrid_object::load(const datasheet_cells& cells)
{
    status_message("Loading lineation data into memory ...");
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
        if (lines.empty()) {
            xmin = std::min(l.x1, l.x2), xmax = std::max(l.x1, l.x2);
            ymin = std::min(l.y1, l.y2), ymax = std::max(l.y1, l.y2);
        } else {
            xmin = std::min({xmin, l.x1, l.x2}), xmax = std::max({xmax, l.x1, l.x2});
            ymin = std::min({ymin, l.y1, l.y2}), ymax = std::max({ymax, l.y1, l.y2});
        }
        lines.push_back(l);
    }
    status_message(int_to_text_grouped(static_cast<int64_t>(lines.size())) + " Total Lineations");
    return static_cast<int>(lines.size());
}

namespace {

// Builds one component grid in the temporary file and merges it into the
// output grid; false (the error shown) when a step failed.
template <typename Build>
bool lineation_component(const grid_dimensions& dims, const std::string& temp, int operation, double weight,
                         const std::string& output, bool merge, Build build)
{
    grid_object grid;
    grid.set_dimensions(dims);
    build(grid);
    io_error e = grid.save_to_file(temp);
    if (!e) e = merge_lineation_component(temp, operation, weight, output, merge);
    delete_file(temp);
    if (e) show_io_error(e);
    return !e;
}

} // namespace

void linegrid_object::run(const datasheet_cells& cells, datasheet_grid* sheet)
{
    begin_busy();
    load(cells);
    if (lines.empty()) {
        end_busy();
        message_box(dialog_kind::error, "No lines were found in the data set.");
        lines.clear();
        status_done();
        return;
    }
    control_points.clear();
    control_points.reserve(lines.size() * 2);
    for (const lineation_record& l : lines) {
        control_points.push_back({l.x1, l.y1, 0});
        control_points.push_back({l.x2, l.y2, 0});
    }
    end_busy();
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    if (!set_grid_dimensions(x0, x1, y0, y1)) {
        lines.clear();
        return;
    }
    const grid_dimensions dims = gridding_dimensions;
    const std::string temp = user_folder + "LG001.TMP";
    const lineation_grid_options& o = options;
    bool written = false, ok = true;
    begin_busy();
    if (o.include_frequency) {
        status_message("Creating frequency grid ...");
        ok = lineation_component(dims, temp, o.frequency_op, o.frequency_weight, o.output_grid, false,
                                 [this](grid_object& g) { lineation_crossing_grid(g, lines, false); });
        written = ok;
    }
    if (ok && o.include_length) {
        status_message("Creating length grid ...");
        ok = lineation_component(dims, temp, o.length_op, o.length_weight, o.output_grid, written,
                                 [this](grid_object& g) { lineation_crossing_grid(g, lines, true); });
        written = written || ok;
    }
    if (ok && o.include_intersection) {
        status_message("Creating intersection grid ...");
        ok = lineation_component(dims, temp, o.intersection_op, o.intersection_weight, o.output_grid, written,
                                 [this](grid_object& g) { lineation_intersection_grid(g, lines); });
    }
    lines.clear();
    end_busy();
    status_done();
    if (!ok || !o.create_diagram) return;
    const io_result<grid_z_range> range = scan_grid_z_range(o.output_grid);
    if (!range.ok()) {
        show_io_error(range.error);
        return;
    }
    if (range.value.zmax - range.value.zmin < 1e-6) {
        message_dialog(dialog_kind::error, "Sorry ... There is nothing to map.", dialog_button::ok, dialog_result::ok,
                       std::nullopt, "ERROR: Nothing To Map");
        return;
    }
    if (read_setting_boolean("GRIDMAP", "CREATE_DIAGRAM"))
        show_grid_map(sheet, read_setting_boolean("GRIDMAP", "2D"), o.output_grid);
}

void run_lineation_grids(const datasheet_cells& cells, datasheet_grid* sheet)
{
    linegrid_object lg;
    lg.run(cells, sheet);
}
