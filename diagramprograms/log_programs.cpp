#include "diagramprograms/log_programs.h"

#include <string>

#include "core/settings_store.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "scene/scene_writer.h"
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

void register_log_programs()
{
    register_routine(routine::e2_object::log_fence, [] {
        e2_object program;
        program.log_fence();
    });
    register_routine(routine::e2_object::striplog_3d, [] {
        // The borehole named when the command starts: making the program
        // object refreshes the borehole list, and the Borehole Manager then
        // writes its current row's name into the setting.
        const std::string name = read_setting_string("GENERAL", "BOREHOLE_NAME");
        e2_object program;
        program.striplog_3d(name);
    });
}
