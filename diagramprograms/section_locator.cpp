#include "diagramprograms/section_locator.h"

#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "commands/declared_options.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "plotfile/xy_readers.h"

namespace {

constexpr option_field<profile_line> profile_fields[] = {
    {"PROFILE", "X1", &profile_line::x1},
    {"PROFILE", "Y1", &profile_line::y1},
    {"PROFILE", "X2", &profile_line::x2},
    {"PROFILE", "Y2", &profile_line::y2},
};

constexpr option_field<section_locator_options> locator_fields[] = {
    {"FENCELOC", "STYLE", &section_locator_options::style},
    {"FENCELOC", "SHOW_MAP", &section_locator_options::show_map},
    {"FENCELOC", "SNAP", &section_locator_options::snap},
    {"TABLES", "XY_TABLE", &section_locator_options::xy_table},
    {"TABLES", "XY_PAIR_TABLE", &section_locator_options::xy_pair_table},
    {"PLOT_LOGS", "ADD_2D_LOGS", &section_locator_options::add_2d_logs},
};

const option_table_registration section_locator_tables("section locator", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, profile_fields);
    append_declared_keys(keys, locator_fields);
    return keys;
});

// A point table named without a folder lies in the project folder.
std::string point_table_path(const std::string& name)
{
    if (name.empty() || project_folder().empty() || std::filesystem::path(name).has_parent_path()) return name;
    return project_folder() + "/" + name;
}

// The PROFILE line as the one row of the Fence table.
io_error store_profile_as_fence(const profile_line& line)
{
    xy_pair_object pairs;
    pairs.add_pair(line.x1, line.y1, line.x2, line.y2);
    if (pairs.save_to_fence_table()) return {};
    return {io_error_code::cannot_write, "Error: The profile line could not be stored in the Fence table."};
}

// The section vertices (mode 2) or fence panels (mode 3) of a point table
// in place of the table's rows.
io_error store_point_table(int mode, const section_locator_options& options)
{
    const bool section = mode == 2;
    const std::string file = point_table_path(section ? options.xy_table : options.xy_pair_table);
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
        if (stored) return {};
        return {io_error_code::cannot_write, std::string("Error: The lines of ") + file +
                                                 " could not be stored in the " + (section ? "Section" : "Fence") +
                                                 " table."};
    } catch (const std::runtime_error& e) {
        // The reader's exception stops here: it names the file and line.
        return {io_error_code::cannot_read, std::string("Error: ") + e.what() + "."};
    }
}

using locator_flag = section_locator_call::flag;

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

bool locator_flag_value(locator_flag flag, const section_locator_options& options)
{
    if (flag == locator_flag::plot_logs) return options.add_2d_logs;
    return flag == locator_flag::on;
}

} // namespace

section_locator_services& section_locator_hooks() { return layer_services<section_locator_services>(); }

profile_line read_profile_line()
{
    profile_line line;
    read_options(line, profile_fields);
    return line;
}

section_locator_options read_section_locator_options()
{
    section_locator_options o;
    read_options(o, locator_fields);
    o.profile = read_profile_line();
    return o;
}

io_error locate_section_lines(const section_locator_options& options, section_map_request where,
                              run_context& context)
{
    section_map_request& request = where;
    request.snap = options.snap;
    // The Snap check box's state is kept whatever happens.
    const auto finish = [&](io_error result) {
        if (settings_store) settings_store->write_bool("FENCELOC", "SNAP", request.snap);
        return result;
    };

    const int mode = request.mode;
    if (options.style == 2)
        if (io_error e = store_profile_as_fence(options.profile)) return finish(e);
    if (options.style == 3 && (mode == 2 || mode == 3))
        if (io_error e = store_point_table(mode, options)) return finish(e);
    if (options.style != 1 && !options.show_map) return finish({});

    const auto& show = section_locator_hooks().show_map;
    if (batch_mode || !show) {
        context.status("The section locator map is not shown without a window: the stored lines are used.");
        return finish({});
    }
    // A cancelled map needs no word.
    return finish(show(request) ? io_error{} : io_error{io_error_code::bad_value, {}});
}

const section_locator_call* find_section_locator_call(const std::string& command)
{
    for (const section_locator_call& call : locator_calls)
        if (command == call.command) return &call;
    return nullptr;
}

bool locate_lines_for(const std::string& command, double data_x_min, double data_y_min, double data_x_max,
                      double data_y_max)
{
    run_context& context = program_run_context();
    const io_error failure = locate_lines_for(command, read_section_locator_options(), context, data_x_min,
                                              data_y_min, data_x_max, data_y_max);
    context.error(failure);
    return !failure.failed();
}

io_error locate_lines_for(const std::string& command, const section_locator_options& options, run_context& context,
                          double data_x_min, double data_y_min, double data_x_max, double data_y_max)
{
    const section_locator_call* call = find_section_locator_call(command);
    if (!call) return {io_error_code::bad_value, "Error: " + command + " locates no section lines."};
    double x_min = data_x_min, y_min = data_y_min, x_max = data_x_max, y_max = data_y_max;
    if (call->project_area) {
        const project_dimension_values dims = project_data
                                                  ? static_cast<const project_dimension_values&>(*project_data)
                                                  : project_dimension_values{};
        x_min = dims.Xmin;
        y_min = dims.Ymin;
        x_max = dims.Xmax;
        y_max = dims.Ymax;
    }
    section_map_request where;
    where.mode = call->mode;
    where.force_snap = call->force_snap;
    where.show_swath = locator_flag_value(call->show_swath, options);
    where.show_boreholes = locator_flag_value(call->show_boreholes, options);
    where.x_min = x_min;
    where.y_min = y_min;
    where.x_max = x_max;
    where.y_max = y_max;
    return locate_section_lines(options, where, context);
}
