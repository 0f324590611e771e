/*
 * Settles the lines along which a profile, section or fence program will cut, and leaves them in
 * settings or project tables for that program to read. A command name selects a row of
 * locator_calls, which gives the mode, the flags and the area to show; locate_section_lines then
 * fills a table if the style asks for it and shows the map if one is wanted. Callers get back only
 * whether to go on, not the lines themselves. The overloads without an options argument read the
 * options, pass them down and save the Snap state afterwards.
 */
#include "diagramprograms/section_locator.h"

#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "boreholedb/project_dimensions.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagramprograms/section_options.h"
#include "plotfile/xy_readers.h"

namespace {

// A point table named without a folder lies in the project folder.
std::string point_table_path(const std::string& name)
{
    // With the project folder /p, lines.dat becomes /p/lines.dat, while sub/lines.dat already has
    // a folder and stays as it is. An empty name stays empty, so it does not turn into the path of
    // the folder itself.
    if (name.empty() || project_folder().empty() || std::filesystem::path(name).has_parent_path()) return name;
    return project_folder() + "/" + name;
}

// The PROFILE line as the one row of the Fence table.
bool store_profile_as_fence(const profile_line& line, run_context& context)
{
    // The line's two end points make one fence panel, so the table is saved from a list with a
    // single pair.
    xy_pair_object pairs;
    pairs.add_pair(line.x1, line.y1, line.x2, line.y2);
    if (pairs.save_to_fence_table()) return true;
    context.error("Error: The profile line could not be stored in the Fence table.");
    return false;
}

// The section vertices (mode 2) or fence panels (mode 3) of a point table
// in place of the table's rows.
bool store_point_table(int mode, const section_locator_options& options, run_context& context)
{
    // Anything but 2 is treated as a fence, so the caller must let only modes 2 and 3 through.
    const bool section = mode == 2;
    const std::string file = point_table_path(section ? options.xy_table : options.xy_pair_table);
    // Failure arrives in two ways: a std::runtime_error, or false from the save. Both end in a
    // message and a false return, so the caller need not tell them apart.
    try {
        bool stored = false;
        if (section) {
            xy_object points;
            points.load_from_file(file);
            stored = points.save_to_section_table();
        } else {
            xy_pair_object pairs;
            pairs.load_from_file(file);
            stored = pairs.save_to_fence_table();
        }
        if (stored) return true;
        context.error(std::string("Error: The lines of ") + file + " could not be stored in the " +
                      (section ? "Section" : "Fence") + " table.");
    } catch (const std::runtime_error& e) {
        context.error(std::string("Error: ") + e.what() + ".");
    }
    return false;
}

using locator_flag = section_locator_call::flag;

// The columns are command, mode, forced snap, log swath, boreholes and project area. AQ_PROFILE,
// for instance, locates a profile without forced snap, shows the swath only with ADD_2D_LOGS,
// always shows the boreholes and covers the project's extents. Rows ending in false rely on the
// extents their caller passes. A command must have a row here or locate_lines_for refuses it, and
// names must be unique because the search stops at the first match.
const section_locator_call locator_calls[] = {
    {"AQ_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"FRAC_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"IDATA_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"LITH_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"PDATA_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"STRAT_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::on, true},
    {"LOG_PROFILE", 1, false, locator_flag::on, locator_flag::on, true},
    {"SOLID_PROFILE", 1, false, locator_flag::plot_logs, locator_flag::plot_logs, false},
    {"GRID_PROFILE", 1, false, locator_flag::off, locator_flag::off, false},
    {"FRAC_SECTION", 2, false, locator_flag::off, locator_flag::on, true},
    {"IDATA_SECTION", 2, false, locator_flag::off, locator_flag::on, true},
    {"LITH_SECTION", 2, false, locator_flag::off, locator_flag::on, true},
    {"PDATA_SECTION", 2, false, locator_flag::off, locator_flag::on, true},
    {"STRAT_SECTION", 2, false, locator_flag::off, locator_flag::on, true},
    // Lines that must run from borehole to borehole snap.
    {"AQ_SECTION", 2, true, locator_flag::off, locator_flag::on, true},
    {"LOG_SECTION", 2, true, locator_flag::off, locator_flag::on, true},
    {"STRAT_XSECT", 2, true, locator_flag::off, locator_flag::on, true},
    {"PICK_STRAT", 2, true, locator_flag::off, locator_flag::on, true},
    {"SOLID_SECTION", 2, false, locator_flag::off, locator_flag::off, false},
    {"AQ_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"FRAC_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"IDATA_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"LITH_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"PDATA_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"STRAT_FENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"STRAT_EFENCE", 3, false, locator_flag::off, locator_flag::on, true},
    {"STRAT_XFENCE", 3, true, locator_flag::off, locator_flag::on, true},
    {"STRAT_EXFENCE", 3, true, locator_flag::off, locator_flag::on, true},
    {"GRID_FENCE", 3, false, locator_flag::off, locator_flag::off, false},
    {"SOLID_FENCE", 3, false, locator_flag::off, locator_flag::off, false},
    {"GRIDS_2_FENCE", 3, false, locator_flag::off, locator_flag::off, false},
};

// The plot_logs value is settled at the time of the call from the options given, while on and off
// are fixed by the row.
bool locator_flag_value(locator_flag flag, const section_locator_options& options)
{
    if (flag == locator_flag::plot_logs) return options.add_2d_logs;
    return flag == locator_flag::on;
}

} // namespace

section_locator_services& section_locator_hooks() { return layer_services<section_locator_services>(); }

profile_line read_profile_line()
{
    // The keys are read separately, so one that is missing does not affect the other three.
    profile_line line;
    line.x1 = read_setting_real("PROFILE", "X1");
    line.y1 = read_setting_real("PROFILE", "Y1");
    line.x2 = read_setting_real("PROFILE", "X2");
    line.y2 = read_setting_real("PROFILE", "Y2");
    return line;
}

bool locate_section_lines(int mode, bool force_snap, bool show_swath, bool show_boreholes, double x_min,
                          double y_min, double x_max, double y_max, section_locator_options& options,
                          run_context& context)
{
    // The tables are filled before the map is considered, so styles 2 and 3 take effect even when
    // no map appears. A failed store ends the call before any map is shown.
    const profile_line line{options.x1, options.y1, options.x2, options.y2};
    const int style = options.style;
    // This does not look at the mode: a section or profile program run with style 2 also writes
    // its line to the Fence table.
    if (style == 2 && !store_profile_as_fence(line, context)) return false;
    // Style 3 has no point table for mode 1, so a profile passes this step without storing
    // anything and goes on with the PROFILE settings.
    if (style == 3 && (mode == 2 || mode == 3) && !store_point_table(mode, options, context)) return false;
    // Style 1 means the map itself is the source of the lines, so it goes on to the map even when
    // show_map is off. Style 3 with show_map off returns here, right after its table is stored.
    if (style != 1 && !options.show_map) return true;

    const auto& show = section_locator_hooks().show_map;
    // This counts as success: the program goes on with whatever the stores hold, perhaps lines
    // from an earlier run. The Snap state in the options is left alone.
    if (batch_mode || !show) {
        context.status("The section locator map is not shown without a window: the stored lines are used.");
        return true;
    }
    // The request carries data both ways: the form reads the mode, flags and area from it and
    // leaves its Snap state in it.
    section_map_request request;
    request.snap = options.snap;
    request.mode = mode;
    request.force_snap = force_snap;
    request.show_swath = show_swath;
    request.show_boreholes = show_boreholes;
    request.x_min = x_min;
    request.y_min = y_min;
    request.x_max = x_max;
    request.y_max = y_max;
    const bool located = show(request);
    // The Snap check box's state is kept whatever the user chose.
    options.snap = request.snap;
    // False here means the map was not confirmed. Rows stored above for style 2 or 3 are not
    // rolled back by this function.
    return located;
}

bool locate_section_lines(int mode, bool force_snap, bool show_swath, bool show_boreholes, double x_min,
                          double y_min, double x_max, double y_max)
{
    // The options live only for this call. They go down by reference, so the Snap state set by the
    // inner call can be saved afterwards.
    section_locator_options options = read_section_locator_options();
    const bool located = locate_section_lines(mode, force_snap, show_swath, show_boreholes, x_min, y_min, x_max,
                                              y_max, options, program_run_context());
    // Saved before the result is returned and without testing it, so a cancelled map still keeps
    // its Snap state.
    keep_section_locator_snap(options);
    return located;
}

const section_locator_call* find_section_locator_call(const std::string& command)
{
    // The comparison is exact, including case. The pointer given back leads into the constant
    // table, so it stays valid while the program runs and must not be freed.
    for (const section_locator_call& call : locator_calls)
        if (command == call.command) return &call;
    return nullptr;
}

bool locate_lines_for(const std::string& command, const project_dimension_values& box,
                      section_locator_options& options, run_context& context, double data_x_min,
                      double data_y_min, double data_x_max, double data_y_max)
{
    const section_locator_call* call = find_section_locator_call(command);
    if (!call) {
        context.error("Error: " + command + " locates no section lines.");
        return false;
    }
    // The caller's extents are the starting point, and the project's box replaces them when the
    // row asks for it. AQ_SECTION therefore ignores the data values, while GRID_FENCE uses them
    // and would show an area of 0, 0, 0, 0 if its caller left them at their defaults.
    double x_min = data_x_min, y_min = data_y_min, x_max = data_x_max, y_max = data_y_max;
    if (call->project_area) {
        x_min = box.Xmin;
        y_min = box.Ymin;
        x_max = box.Xmax;
        y_max = box.Ymax;
    }
    // The row's flags become plain booleans here. For SOLID_PROFILE with add_2d_logs set, both the
    // swath and the boreholes are shown; without it, neither is.
    return locate_section_lines(call->mode, call->force_snap, locator_flag_value(call->show_swath, options),
                                locator_flag_value(call->show_boreholes, options), x_min, y_min, x_max, y_max,
                                options, context);
}

bool locate_lines_for(const std::string& command, double data_x_min, double data_y_min, double data_x_max,
                      double data_y_max)
{
    section_locator_options options = read_section_locator_options();
    // The dimension values are copied out of the project data. Without a project, a default box
    // stands in, so the pointer is not followed when null.
    const project_dimension_values box =
        project_data ? static_cast<const project_dimension_values&>(*project_data) : project_dimension_values{};
    const bool located =
        locate_lines_for(command, box, options, program_run_context(), data_x_min, data_y_min, data_x_max, data_y_max);
    // A command without a row was turned away before any map could change the Snap state, so
    // nothing is written back for it.
    if (find_section_locator_call(command)) keep_section_locator_snap(options);
    return located;
}
