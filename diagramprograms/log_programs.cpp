#include "diagramprograms/log_programs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "boreholedb/data_module.h"
#include "core/settings_store.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/striplog_3d.h"

bool e2_object::log_fence()
{
    // The writer is the current scene writer while it lives; freeing it
    // finishes the scene and hands it to the viewer (or shows why not).
    v3d_object scene;
    if (!scene.is_open()) return true;
    {
        borehole_object_3d logs;
        logs.plot_logs(2, read_setting_string("3D_LOGS", "GROUP_TITLE"));
    }
    if (read_setting_boolean("LOG3D", "LITH_PLOT")) scene.write_lithology_legend();
    if (read_setting_boolean("LOG3D", "STRAT_PLOT")) scene.write_stratigraphy_legend();
    return true;
}

bool e2_object::striplog_3d(const std::string& borehole_name)
{
    v3d_object scene;
    if (!scene.is_open()) return true;
    {
        borehole_object_3d logs;
        logs.plot_logs(1, borehole_name);
    }
    // Each legend is written when its own INCLUDE setting is on.
    scene.write_lithology_legend();
    scene.write_stratigraphy_legend();
    scene.write_well_construction_legend();
    return true;
}

bool e2_object::striplog_2d(const std::string& borehole_name, const striplog_2d_options& options)
{
    diagram = std::make_unique<diagram_object>(1, "StripLog");
    {
        borehole_object_2d logs(options, program_run_context());
        logs.create_log_diagram(*diagram, 1, borehole_name, 0, 0, 1, 0, false);
    }
    diagram->finish(true, true, 1.0);
    diagram.reset();
    return true;
}

bool e2_object::log_profile()
{
    if (!locate_lines_for("LOG_PROFILE")) return false;
    // The traverse is used as located: the data to cut is a box around
    // the line with room on every side, so the shared clip leaves it whole.
    const profile_line line = read_profile_line();
    const double room = 1 + distance_2d(line.x1, line.y1, line.x2, line.y2);
    profile_program program;
    program.plot_name = "LogProfile";
    program.data_x_min = std::min(line.x1, line.x2) - room;
    program.data_x_max = std::max(line.x1, line.x2) + room;
    program.data_y_min = std::min(line.y1, line.y2) - room;
    program.data_y_max = std::max(line.y1, line.y2) + room;
    program.draw_cells = [](double x1, double y1, double x2, double y2, double& x_offset) {
        x_offset += distance_2d(x1, y1, x2, y2);
        return true;
    };
    program.add_logs = [this](double x1, double y1, double x2, double y2) {
        borehole_object_2d logs;
        logs.create_log_diagram(*diagram, 2, "", x1, y1, x2, y2, true);
    };
    program.draw_legend = [this] { diagram->write_project_legends(vertical_exaggeration); };
    return run_profile(program);
}

namespace {

// The single striplogs draw the borehole that GENERAL BOREHOLE_NAME names,
// read when the command starts (making the program object may refresh the
// borehole list, and the Borehole Manager then writes its current row's
// name into the setting). That borehole becomes the list's current row, so
// the command's branch keeps it and the setting still names it afterwards;
// a name the list does not hold leaves the row and the setting as they are.
// The 2D striplog takes the name without regard to case, so the row is
// found the same way when no name matches exactly.
void make_borehole_current(const std::string& name)
{
    if (dm && !name.empty() && dm->qLocation.active() && !dm->qLocation.editing()) {
        db_record_set& list = dm->qLocation;
        if (!list.locate("Name", db_value(name))) {
            const int start = list.row_index();
            const std::string wanted = upper_case(name);
            list.first();
            while (!list.eof() && upper_case(list.field("Name").as_text()) != wanted) list.next();
            if (list.eof()) {
                list.first();
                for (int i = 0; i < start && !list.eof(); ++i) list.next();
            }
        }
    }
    if (settings_store) settings_store->write_string("GENERAL", "BOREHOLE_NAME", name);
}

} // namespace

void register_log_programs()
{
    register_routine(routine::e2_object::log_fence, [] {
        e2_object program;
        program.log_fence();
    });
    register_routine(routine::e2_object::striplog_3d, [] {
        const std::string name = read_setting_string("GENERAL", "BOREHOLE_NAME");
        e2_object program;
        make_borehole_current(name);
        program.striplog_3d(name);
    });
    register_routine(routine::e2_object::striplog_2d, [](const std::string& name, const striplog_2d_options& options) {
        e2_object program;
        make_borehole_current(name);
        program.striplog_2d(name, options);
    });
    register_routine(routine::e2_object::log_profile, [] {
        e2_object program;
        program.log_profile();
    });
}
