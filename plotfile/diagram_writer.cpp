/*
 * Wraps one plot file in a writer object whose life runs from create, through the record writing,
 * to finish. The has_plot_ flag that create sets links the two: finish saves and shows only when
 * it is true. The two file utilities follow the same path in mode 0, saving without showing.
 */
#include "plotfile/diagram_writer.h"

#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/plot_services.h"

diagram_object::diagram_object()
    : g_object(read_setting_string("TABLES", "PATTERN_TABLE"), read_setting_string("TABLES", "SYMBOL_TABLE"))
{
}

diagram_object::diagram_object(int mode, const std::string& name) : diagram_object()
{
    diagram_object::create(mode, name);
}

bool diagram_object::create(int mode, const std::string& name)
{
    // Cleared first, so a repeated create that opens nothing does not keep the earlier result.
    has_plot_ = false;
    if (mode == 0) {
        open_error_ = open_plot(name);
        has_plot_ = !open_error_.failed();
    } else if (mode == 1) {
        std::string plot_file;
        // The dot test comes first, so "rose.plt" is used as given even in batch mode.
        if (name.find('.') != std::string::npos) plot_file = name;
        else if (batch_mode) plot_file = read_setting_string("GENERAL", "2D_OUTPUT");
        else plot_file = make_temp_file_name(name);
        begin_plot(plot_file);
        has_plot_ = true;
    }
    return has_plot_;
}

void diagram_object::finish(bool update_extents, bool show, double scale)
{
    if (has_plot_) {
        if (update_extents) g_primal_object::finish();
        else save();
    }
    status_done();
    if (!show || !has_plot_) return;
    if (const auto& show = plot_hooks().show_plot_window) show(file_name, 0.9, 0.9, scale);
    else status_message("2D plot saved to " + file_name);
}

void add_border_annotation(const std::string& plot_file)
{
    status_message("Adding border annotation to " + plot_file + " ...");
    diagram_object diagram(0, plot_file);
    if (!diagram.has_plot()) return;
    diagram.update_extents_record();
    diagram.write_map_border();
    diagram.finish(true, false, 1.0);
}

io_error append_plot_file(const std::string& plot_file_a, const std::string& plot_file_b)
{
    status_message("Appending " + plot_file_b + " to " + plot_file_a + " ...");
    diagram_object diagram(0, plot_file_a);
    if (!diagram.has_plot()) return diagram.open_error();
    io_error failure = diagram.append_plot_file(plot_file_b);
    // Runs after a failed append too, so file A is saved again either way.
    diagram.finish(true, false, 1.0);
    return failure;
}

// For the rectangle (0, 0) to (10, 10), the segment (5, 5) to (15, 5) meets the second side at
// (10, 5) and gives true.
bool segment_crosses_rect(double start_x, double start_y, double end_x, double end_y, double x1, double y1, double x2,
                          double y2)
{
    const double sides[4][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& side : sides) {
        double x, y;
        if (segment_intersection(x, y, start_x, start_y, end_x, end_y, side[0], side[1], side[2], side[3]))
            return true;
    }
    return false;
}
