#include "diagramprograms/log_programs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "boreholedb/data_module.h"
#include "core/settings_store.h"
#include "core/project_dimensions.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/striplog_3d.h"

io_error e2_object::log_fence(const log_program_options& options)
{
    // The writer is the current scene writer while it lives; freeing it
    // finishes the scene and hands it to the viewer (or shows why not).
    v3d_object scene(options.scene, context());
    if (!scene.is_open()) return told_failure();
    {
        borehole_object_3d logs(options.logs_3d, context());
        logs.plot_logs(2, options.group_title);
    }
    if (options.lithology_legend) scene.write_lithology_legend();
    if (options.stratigraphy_legend) scene.write_stratigraphy_legend();
    return {};
}

io_error e2_object::striplog_3d(const log_program_options& options)
{
    v3d_object scene(options.scene, context());
    if (!scene.is_open()) return told_failure();
    {
        borehole_object_3d logs(options.logs_3d, context());
        logs.plot_logs(1, options.borehole_name);
    }
    // Each legend is written when its own INCLUDE setting is on.
    scene.write_lithology_legend();
    scene.write_stratigraphy_legend();
    scene.write_well_construction_legend();
    return {};
}

io_error e2_object::striplog_2d(const log_program_options& options)
{
    diagram = std::make_unique<diagram_object>(1, "StripLog");
    {
        borehole_object_2d logs(options.logs_2d, context());
        logs.create_log_diagram(*diagram, 1, options.borehole_name, 0, 0, 1, 0, false);
    }
    diagram->finish(true, true, 1.0);
    diagram.reset();
    return {};
}

io_error e2_object::log_profile(log_program_options& options, const project_dimension_values& box)
{
    if (io_error e = locate_lines_for("LOG_PROFILE", options.locator, context())) return e;
    // The traverse is used as located (the map may have moved it): the
    // data to cut is a box around the line with room on every side, so the
    // shared clip leaves it whole.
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
    const striplog_2d_options& logs_2d = options.logs_2d;
    program.add_logs = [this, &logs_2d](double x1, double y1, double x2, double y2) {
        borehole_object_2d logs(logs_2d, context());
        logs.create_log_diagram(*diagram, 2, "", x1, y1, x2, y2, true);
    };
    program.draw_legend = [this] { diagram->write_project_legends(frame_options.vertical_exaggeration); };
    if (!run_profile(program)) return told_failure();
    return {};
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
    namespace E = routine::e2_object;
    register_routine(E::log_fence, [](log_program_options& options, const project_dimension_values& box,
                                      run_context& context) {
        return e2_object(options.frame, box, context).log_fence(options);
    });
    register_routine(E::striplog_3d, [](log_program_options& options, const project_dimension_values& box,
                                        run_context& context) {
        e2_object program(options.frame, box, context);
        make_borehole_current(options.borehole_name);
        return program.striplog_3d(options);
    });
    register_routine(E::striplog_2d, [](log_program_options& options, const project_dimension_values& box,
                                        run_context& context) {
        e2_object program(options.frame, box, context);
        make_borehole_current(options.borehole_name);
        return program.striplog_2d(options);
    });
    register_routine(E::log_profile, [](log_program_options& options, const project_dimension_values& box,
                                        run_context& context) {
        return e2_object(options.frame, box, context).log_profile(options, box);
    });
}
