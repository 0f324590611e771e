/*
 * Draws datasheet lineations as line segments on a new diagram. Each row is parsed, filtered by
 * length and direction, and written in either the common style or its own. Drawing into a plot is
 * kept apart from opening and finishing one, so draw_lines can also serve a plot that its caller
 * owns.
 */
#include "diagrams/lineation_map.h"

#include <string>

#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/diagram_writer.h"

double axial_azimuth(double dx, double dy)
{
    double a = azimuth_from_deltas(dx, dy);
    // Folds opposite directions together, for azimuths of 0 to 360: 270 becomes 90 and 45 goes to
    // 225 and back to 45. Due north comes out as 180, not 0, so the result lies above 0 and up to
    // 180.
    if (a < 180) a += 180;
    if (a > 180) a -= 180;
    return a;
}

int lineation_object::draw_lines(g_object& plot, const datasheet_cells& sheet, const lineation_map_options& o)
{
    if (!sheet.cell) return 0;
    int written = 0;
    for (int row = 1; row < sheet.row_count; ++row) {
        double x1, y1, x2, y2;
        if (!parse_coordinate_text(sheet.cell(o.x1_column, row), x1) ||
            !parse_coordinate_text(sheet.cell(o.y1_column, row), y1) ||
            !parse_coordinate_text(sheet.cell(o.x2_column, row), x2) ||
            !parse_coordinate_text(sheet.cell(o.y2_column, row), y2))
            continue;
        const double length = distance_2d(x1, y1, x2, y2);
        // A line without length has no direction to filter on.
        if (is_negligible(length)) continue;
        // A fresh copy for each row keeps one row's style from carrying over to the next.
        TLineTypeRec line = o.line_style;
        if (!o.override_style) parse_line_type(sheet.cell(o.style_column, row), line);
        const double azimuth = axial_azimuth(x2 - x1, y2 - y1);
        // Both limits are inclusive: a minimum of 10 keeps a length of exactly 10.
        if (o.min_length_filter && length < o.min_length) continue;
        if (o.max_length_filter && length > o.max_length) continue;
        if (!azimuth_passes_filter(true, o.filter1, o.filter2, azimuth, o.filter1_min, o.filter1_max, o.filter2_min,
                                   o.filter2_max))
            continue;
        plot.write_line(0, line, x1, y1, x2, y2, true);
        ++written;
    }
    return written;
}

void lineation_object::draw_map(const datasheet_cells& sheet, const lineation_map_options& options,
                                run_context& context)
{
    context.status("Creating lineation map ...");
    begin_busy();
    diagram_object plot(1, "LineMap");
    draw_lines(plot, sheet, options);
    end_busy();
    plot.finish(true, true, 1.0);
}

io_error run_lineation_map(const datasheet_cells& sheet, const lineation_map_options& options, run_context& context)
{
    lineation_object map;
    map.draw_map(sheet, options, context);
    return {};
}
