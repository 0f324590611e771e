// The boreholes' striplogs on profiles, sections and in scenes: the 2D
// logs drawn into the plot where each borehole meets the cut, the 3D logs
// written into the current scene.
#include <exception>
#include <memory>

#include "boreholedb/data_module.h"
#include "boreholedb/well_picks.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/striplog_3d.h"

bool e2_object::add_profile_logs()
{
    if (!frame_options.add_2d_logs) return false;
    // The line as stored, not as clipped to the model: logs may stand
    // beyond the coloured part of the profile.
    profile_line line = read_profile_line();
    const double azimuth = azimuth_from_deltas(line.x2 - line.x1, line.y2 - line.y1);
    const double e = 0.001 * distance_2d(line.x1, line.y1, line.x2, line.y2);
    point_at_azimuth(line.x1, line.y1, line.x1, line.y1, azimuth - 180, e);
    point_at_azimuth(line.x2, line.y2, line.x2, line.y2, azimuth, e);
    if (!diagram) return true;
    try {
        borehole_object_2d logs(frame_options.logs_2d, context());
        logs.create_log_diagram(*diagram, 2, "", line.x1, line.y1, line.x2, line.y2, true);
    } catch (const std::exception& ex) {
        context().error(std::string("Error: ") + ex.what());
    }
    return true;
}

void e2_object::add_section_logs()
{
    if (!frame_options.add_2d_logs || !dm || !diagram) return;
    if (!pick_section_boreholes()) return;
    TWellPick& picks = WellPicks();
    std::unique_ptr<db_record_set> locations;
    try {
        locations = dm->OpenPickedLocations();
    } catch (const std::exception& e) {
        context().error(std::string("Error: The picked boreholes could not be read: ") + e.what());
        return;
    }
    if (!locations) return;
    // Each picked borehole moves, in this detached copy only, to its
    // vertex's distance along the section on the line Northing 0.
    const std::vector<xy_point> vertices = section_vertices();
    double s = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (i > 0) s += distance_2d(vertices[i - 1].x, vertices[i - 1].y, vertices[i].x, vertices[i].y);
        if (static_cast<int>(i) >= picks.Count()) continue;
        // A borehole picked for two vertices has a row for each.
        if (!locate_picked_row(*locations, picks, static_cast<int>(i))) continue;
        locations->edit();
        locations->field("Easting").set(s);
        locations->field("Northing").set(0.0);
        locations->post();
    }
    try {
        borehole_object_2d logs(frame_options.logs_2d, context());
        logs.straight_and_vertical = true;
        logs.location_data_set = locations.get();
        logs.create_log_diagram(*diagram, 3, "", 0, 0, s, 0, false);
    } catch (const std::exception& ex) {
        context().error(std::string("Error: ") + ex.what());
    }
}

void e2_object::add_3d_logs()
{
    if (!frame_options.add_3d_logs) return;
    borehole_object_3d logs(frame_options.logs_3d, context());
    logs.plot_logs(2, "Logs");
}
