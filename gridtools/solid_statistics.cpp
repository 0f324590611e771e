/*
 * Compares sheet samples with the voxel at their position and plots a solid model's voxel values.
 * The cross-plot and residual commands share one path: load the model, walk the sheet rows from
 * row 1, look up the nearest voxel, then hand the collected pairs or cell edits to the plot or the
 * grid. Collecting is kept apart from showing and writing, so the functions that gather values
 * change neither sheet nor model. The histogram goes another way and reads the model file as text,
 * without building a model object.
 */
#include "gridtools/solid_statistics.h"

#include <cmath>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "gridding/grid_statistics.h"
#include "core/solid_model.h"
#include "gridtools/sheet_access.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

// The voxel at the node nearest to (x, y, z), clamped to the lattice.
float nearest_voxel(const solid_model_object& m, double x, double y, double z)
{
    // Both callers check has_voxels first, since the lookup itself does not. A sample outside the
    // model is not rejected but takes an edge voxel's value.
    return m.get_node(m.column_of_x(x), m.row_of_y(y), m.layer_of_z(z));
}

} // namespace

// Each pair is the sheet value first, the model value second. The correlation stays unset when
// kgram_correlation returns false, which the caller shows as "n/a".
solid_kgram_pairs solid_kgram_values(const solid_model_object& m, const datasheet_cells& sheet, int32_t x_column,
                                     int32_t y_column, int32_t z_column, int32_t g_column)
{
    solid_kgram_pairs out;
    if (!m.has_voxels() || !sheet.cell) return out;
    for (int row = 1; row < sheet.row_count; ++row) {
        double v[4];
        const int32_t columns[4] = {x_column, y_column, z_column, g_column};
        bool all = true;
        // Stops at the first blank or unreadable cell, so v is complete only when all is still
        // true.
        for (int c = 0; c < 4 && all; ++c) {
            const std::string text = sheet.cell(columns[c], row);
            all = !text.empty() && try_str_to_real(text, v[c]);
        }
        if (!all) continue;
        const double model_value = nearest_voxel(m, v[0], v[1], v[2]);
        if (is_null_value(model_value)) continue;
        out.pairs.push_back({v[3], model_value});
    }
    double r = 0;
    if (kgram_correlation(out.pairs, r)) out.correlation = r;
    return out;
}

io_error run_solid_kgram(const solid_kgram_options& o, const datasheet_cells& sheet)
{
    const kgram_symbol look{o.symbol.number, o.symbol.colour, o.symbol_size};
    solid_model_object m;
    // A model that does not load fails the command, and its cross-plot is
    // still drawn, without points.
    const io_error loaded = m.load_from_file(o.solid_name);
    // Drops whatever a failed load left behind, so the pair list comes out empty.
    if (loaded) m = solid_model_object();
    const solid_kgram_pairs result = solid_kgram_values(m, sheet, o.x_column, o.y_column, o.z_column, o.g_column);
    // The pairs are copies, so the voxels can be released before the plot is shown.
    m = solid_model_object();
    show_kgram_plot("Kgram", result.pairs, look,
                    "Correlation Coefficient = " +
                        (result.correlation ? format_real(6, *result.correlation) : std::string("n/a")));
    return loaded;
}

// Rows with an unreadable coordinate or observed value get no edit and keep what their output
// cells held.
std::vector<sheet_cell_edit> solid_residual_edits(const solid_model_object& m, const datasheet_cells& sheet,
                                                  int32_t x_column, int32_t y_column, int32_t z_column,
                                                  int32_t g_observed_column, int32_t g_predicted_column,
                                                  int32_t residuals_column)
{
    std::vector<sheet_cell_edit> edits;
    // A model that did not load predicts nothing.
    if (!sheet.cell || !m.has_voxels()) return edits;
    for (int row = 1; row < sheet.row_count; ++row) {
        double x = 0, y = 0, z = 0, g = 0;
        if (!parse_coordinate_text(sheet.cell(x_column, row), x) || !parse_coordinate_text(sheet.cell(y_column, row), y) ||
            !parse_coordinate_text(sheet.cell(z_column, row), z) ||
            !parse_coordinate_text(sheet.cell(g_observed_column, row), g))
            continue;
        const double model_value = nearest_voxel(m, x, y, z);
        if (is_null_value(model_value)) {
            // No prediction, so no residual either.
            edits.push_back({g_predicted_column, row, "NAN"});
            edits.push_back({residuals_column, row, "NAN"});
        } else {
            edits.push_back({g_predicted_column, row, format_real(6, model_value)});
            // Observed minus predicted: 2.5 in the sheet over a voxel of 2.0 gives 0.5, so a
            // positive residual means the model is too low there.
            edits.push_back({residuals_column, row, format_real(6, g - model_value)});
        }
    }
    return edits;
}

io_error run_solid_residuals(const solid_residual_options& o, datasheet_grid& grid, const datasheet_cells& sheet)
{
    solid_model_object m;
    if (io_error e = m.load_from_file(o.solid_name)) return e;
    const std::vector<sheet_cell_edit> edits =
        solid_residual_edits(m, sheet, o.x_column, o.y_column, o.z_column, o.g_observed_column,
                             o.g_predicted_column, o.residuals_column);
    // Every edit is worked out before the first is written, so an output column that is also an
    // input cannot affect later rows.
    for (const sheet_cell_edit& e : edits) grid.SetCell(e.column, e.row, e.text);
    if (!edits.empty()) mark_sheet_changed(grid);
    return {};
}

// Takes at most one value per line, in file order; lines that do not read as a number and null
// voxels are left out.
std::vector<double> solid_histogram_values(std::string_view file_text)
{
    std::vector<double> values;
    const std::vector<std::string> lines = split_lines(file_text);
    // The first twelve lines, indexes 0 to 11, are skipped and never counted as values.
    for (std::size_t n = 12; n < lines.size(); ++n) {
        const std::size_t first = lines[n].find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // Trimming also removes the carriage return of a CRLF file: in "  1.5 \r" first is 2 and
        // last is 4, leaving "1.5".
        const std::size_t last = lines[n].find_last_not_of(" \t\r");
        // Model files write "." whatever the locale.
        const std::string text = lines[n].substr(first, last - first + 1);
        double v = 0;
        if (read_file_real(text, v) && !is_null_value(v)) values.push_back(v);
    }
    return values;
}

// Only an unreadable file is an error; one that yields no values still reaches the plot, with an
// empty list.
io_error run_solid_histogram(const solid_histogram_options& o, run_context& context)
{
    const std::string& file = o.input_file;
    context.status("Extracting nodes into histogram input array ...");
    std::string bytes;
    if (!read_whole_file(file, bytes)) return {io_error_code::not_found, "Error: " + file + " solid model does not exist."};
    const std::vector<double> values = solid_histogram_values(bytes);
    context.status("Creating histogram...");
    show_histogram_plot("Histogram", values);
    return {};
}
