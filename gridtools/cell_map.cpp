/*
 * Draws a grid as numbers. draw_cell_map loads the file into a cellmap_object, whose draw method
 * goes over the nodes twice. The first pass finds the value range, which settles the automatic
 * decimals, the common text height and the colour scale. The second writes the texts and, when
 * asked, the frames, so the range has to be complete before anything is written.
 */
#include "gridtools/cell_map.h"

#include <cmath>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "plotfile/compound_writer.h"

namespace {

constexpr int32_t centred_on_node = 1;

// The height, from start, multiplied by 0.9 until the text's box at the
// angle is no wider than width_limit and no taller than height_limit.
// A height that reaches 0 fits anything, so the loop ends.
double shrink_cell_text(const g_object& plot, const std::string& text, int angle, double start, double width_limit,
                     double height_limit)
{
    double height = start;
    for (;;) {
        double left, top, right, bottom;
        plot.text_box(angle, height, centred_on_node, centred_on_node, text, 0, 0, left, top, right, bottom);
        // Put as a negated "too big" test, so an extent that is not a number counts as fitting and
        // ends the loop. From a start of 10 the heights tried are 10, 9, 8.1 and so on.
        if (!(right - left > width_limit || top - bottom > height_limit) || height == 0) return height;
        height *= 0.9;
    }
}

} // namespace

bool cellmap_object::draw(g_object& plot, run_context& context)
{
    if (!include) return true;
    context.status("Generating cell map ...");
    double smallest = 0, largest = 0;
    init_min_max(smallest, largest);
    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) update_min_max(smallest, largest, nodes[i][j]);
    if (auto_decimals) decimals = decimals_for_range(largest, smallest);

    const double width_limit = 0.8 * xspacing, height_limit = 0.8 * yspacing;
    const std::string largest_text = format_real(decimals, largest);
    const std::string smallest_text = format_real(decimals, smallest);
    const std::string& longer = smallest_text.size() > largest_text.size() ? smallest_text : largest_text;
    // The text with more characters stands in for the others here. One that still comes out too
    // wide is shrunk on its own in the node loop, which starts from this height and so never
    // exceeds it.
    const double common_height = shrink_cell_text(plot, longer, font_angle, height_limit, width_limit, height_limit);

    const double range = largest - smallest;
    TLineTypeRec frame;
    frame.style = 0;
    frame.width = 1;
    for (int32_t i = 0; i < ncols; ++i) {
        const double x = x_of_column(i);
        for (int32_t j = 0; j < nrows; ++j) {
            const double value = nodes[i][j];
            // Leaves out the frame together with the text, because both are written further down
            // in the same pass.
            if (no_zeroes && std::fabs(value) < 1e-9) continue;
            const double y = y_of_row(j);
            const std::string text = format_real(decimals, value);
            const double height = shrink_cell_text(plot, text, font_angle, common_height, width_limit, height_limit);
            const int32_t colour = monochrome_font ? font_color : spectrum_colour(value, smallest, range);
            plot.write_label(-1, centred_on_node, x, y, font_angle, height, centred_on_node, colour, opaque,
                             opaque_color, text);
            if (plot_borders) {
                frame.colour = monochrome_borders ? border_color : spectrum_colour(value, smallest, range);
                rectangle_fields cell;
                cell.LineType = frame;
                cell.FillBackground = false;
                cell.PatternFill = false;
                plot.write_rectangle(-1, x - xspacing / 2, y - yspacing / 2, x + xspacing / 2, y + yspacing / 2, cell,
                                     true);
            }
        }
        context.progress(static_cast<double>(i + 1) / ncols);
        // Asked once per column, so an abort leaves whole columns in the plot.
        if (context.cancelled()) return false;
    }
    return true;
}

bool draw_cell_map(const std::string& grid_file, const cell_map_options& options, g_object& plot,
                   run_context& context)
{
    cellmap_object map(options);
    // Tested before loading, so a layer that is switched off does not read the grid file.
    if (!map.include) return true;
    if (const io_error e = map.load_from_file(grid_file)) {
        context.error(e);
        // True although nothing was drawn: false is kept for the user's abort.
        return true;
    }
    return map.draw(plot, context);
}

bool draw_cell_map(const std::string& grid_file, g_object& plot)
{
    return draw_cell_map(grid_file, read_cell_map_options(), plot, program_run_context());
}
