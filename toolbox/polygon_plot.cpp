/*
 * Copies the points of a table file into a new plot as one polygon with a border, and reports a
 * missing file, a plot that cannot start or an exception as an io_error.
 */
#include "toolbox/polygon_plot.h"

#include <filesystem>
#include <stdexcept>

#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"

io_error plot_polygon_table(const std::string& table_file, const TLineTypeRec& line_type, int32_t fill_colour,
                            const std::string& plot_name)
{
    if (!std::filesystem::is_regular_file(table_file))
        return {io_error_code::not_found, "The " + table_file + " file does not exist."};
    // What the reader or the plot writer throws as std::exception becomes a returned error, so
    // callers have only the io_error to test.
    try {
        polystream_object polygon;
        polygon.load_from_file(table_file);
        diagram_object plot(1, plot_name);
        if (!plot.has_plot()) return {io_error_code::cannot_write, "No plot could be started for the polygon."};
        plot.points.Clear();
        polygon.rewind();
        xy_point p;
        while (polygon.next_point(p)) plot.points.Add(p);
        polyfill_fields fill;
        fill.FillBackground = fill_colour != 16777215;
        fill.BackgroundColour = fill_colour;
        fill.Border = true;
        fill.PatternFill = false;
        plot.write_polyfill(0, line_type, fill, true);
        plot.points.Clear();
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}
