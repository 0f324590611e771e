// The section frame of e2_object: a section is a row of panels, one per
// pair of consecutive vertices of the Section table, laid side by side
// along one axis of accumulated distance; the picked boreholes tied to
// its vertices; and its location map.
#include <exception>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/well_picks.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "core/solid_model.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"

std::vector<xy_point> section_vertices()
{
    xy_object table;
    table.load_from_section_table();
    table.rewind();
    std::vector<xy_point> vertices;
    xy_point p;
    while (table.next_point(p)) vertices.push_back(p);
    return vertices;
}

namespace {

// The Easting and Northing of a borehole's Location row; false when the
// row is not there.
bool borehole_collar(int32_t borehole, double& easting, double& northing)
{
    if (!dm) return false;
    try {
        std::unique_ptr<db_record_set> row = dm->OpenLocationRow(borehole);
        if (!row) return false;
        easting = row->field("Easting").as_real();
        northing = row->field("Northing").as_real();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool e2_object::pick_section_boreholes()
{
    if (!dm) return false;
    TWellPick& picks = WellPicks();
    try {
        picks.Clear();
        for (const xy_point& v : section_vertices()) {
            std::string name;
            picks.Add(static_cast<int32_t>(dm->FindNearestBorehole(true, name, v.x, v.y)));
        }
        picks.Save();
    } catch (const std::exception& e) {
        context().error(std::string("Error: The picked boreholes could not be saved: ") + e.what());
        return false;
    }
    return true;
}

void e2_object::picked_end_points(double& x1, double& y1, double& x2, double& y2)
{
    TWellPick& picks = WellPicks();
    if (picks.Count() < 1) return;
    borehole_collar(picks.GetBhId(0), x1, y1);
    borehole_collar(picks.GetBhId(picks.Count() - 1), x2, y2);
}

void e2_object::plot_section_location_map()
{
    const std::vector<xy_point> vertices = section_vertices();
    begin_location_map();
    diagram->points.Clear();
    for (const xy_point& v : vertices) diagram->points.Add(v);
    if (diagram->points.Count() >= 2) diagram->write_polyline(0, frame_options.traverse_line_type, bare_polyline_fields(), true);
    diagram->points.Clear();
    // The end labels stand at right angles to the first and the last
    // segment (a lone vertex: to the direction from the origin to it).
    xy_point previous{0, 0};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const xy_point& v = vertices[i];
        const double azimuth = azimuth_from_deltas(v.x - previous.x, v.y - previous.y) + 90;
        double dx = 0, dy = 0;
        point_at_azimuth(dx, dy, 0, 0, azimuth, map_label_offset);
        if (i == 1) write_map_label(previous.x + dx, previous.y + dy, frame_options.left_label);
        if (i + 1 == vertices.size()) write_map_label(v.x + dx, v.y + dy, frame_options.right_label);
        previous = v;
    }
    end_location_map();
}

bool e2_object::run_section(const section_program& program)
{
    if (frame_options.include_location_map) plot_section_location_map();
    diagram = std::make_unique<diagram_object>(1, program.plot_name);
    const std::vector<xy_point> vertices = section_vertices();
    // Without a line the section has no panels: the plot is still made,
    // but the user is told why it holds only its frame.
    if (vertices.size() < 2)
        context().warn("No section line is located: the Section table holds " + std::to_string(vertices.size()) +
                       " of the 2 points a line needs, so the section has no panels. "
                       "Pick the line on the map of the section locator.");
    const bool surface_profile = frame_options.surface_profile;
    double x_offset = 0;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const xy_point& p = vertices[i - 1];
        const xy_point& v = vertices[i];
        const double x_left = x_offset;
        const panel_step step(*this, int64_t(i - 1), int64_t(vertices.size() - 1));
        if (!program.draw_cells || !program.draw_cells(p.x, p.y, v.x, v.y, x_offset)) {
            // Abandoned: saved as it stands and not shown.
            model.reset();
            diagram->finish(false, false, 1.0);
            diagram.reset();
            return false;
        }
        draw_profile_frame(i == 1, i + 1 == vertices.size(), x_left, program.z_bottom, x_offset, program.z_top, p.x,
                           p.y, v.x, v.y, surface_profile);
    }
    if (program.add_logs) program.add_logs();
    diagram->write_profile_border(false, 0, 0, program.z_bottom, x_offset, program.z_top);
    draw_title(x_offset / 2);
    model.reset();
    if (program.draw_legend) program.draw_legend();
    diagram->finish(true, true, frame_options.vertical_exaggeration > 0 ? frame_options.vertical_exaggeration : 1.0);
    diagram.reset();
    return true;
}
