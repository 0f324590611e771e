// Stratigraphy drawn straight from the borehole contacts: the contact
// fence joining each unit between the boreholes at a fence segment's ends
// (in a scene or a shapefile), the log section of the picked boreholes
// laid out on a line with each unit correlated between neighbours, and
// the plain hung log section. All work on detached copies of the picked
// boreholes' locations and stratigraphy, so nothing of the layout, the
// hang or the filled gaps reaches the database.
#include "diagramprograms/contact_sections.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/well_picks.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/picked_layout.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/shape_fences.h"
#include "diagramprograms/strat_programs.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"
#include "striplogs/striplog_2d.h"

namespace {

// One unit of the program object's list, copied so that the correlation
// may change its pattern colour in memory only.
struct contact_unit {
    int64_t id = 0;
    std::string name;
    int32_t background = 0;
    int32_t foreground = 0;
    int32_t pattern = 0;
    int32_t pattern_thick = 0;
    double pattern_size = 0;
};

std::vector<contact_unit> contact_unit_list(db_record_set* types)
{
    std::vector<contact_unit> units;
    if (!types) return units;
    for (types->first(); !types->eof(); types->next())
        units.push_back({types->field("StratTypeId").as_integer(), types->field("Name").as_text(),
                         static_cast<int32_t>(types->field("Background").as_integer()),
                         static_cast<int32_t>(types->field("Foreground").as_integer()),
                         static_cast<int32_t>(types->field("PatternTypeId").as_integer()),
                         static_cast<int32_t>(types->field("PatternThick").as_integer()),
                         types->field("PatternSize").as_real()});
    return units;
}

// The detached copies of the picked boreholes' rows, owned by a routine.
struct picked_sets {
    std::unique_ptr<db_record_set> locations;
    std::unique_ptr<db_record_set> stratigraphy;

    // A failure without a text when there is no database or no rows.
    io_error open()
    {
        if (!dm) return reported_failure();
        try {
            locations = dm->OpenPickedLocations();
            stratigraphy = dm->OpenPickedStratigraphy();
        } catch (const std::exception& e) {
            // The database's exception stops here.
            return {io_error_code::cannot_read, std::string("Error: The picked boreholes could not be read: ") + e.what()};
        }
        return locations && stratigraphy ? io_error{} : reported_failure();
    }
};

// The first row of the unit among the borehole's stratigraphy rows; false
// when it has none.
bool locate_unit_row(db_record_set& stratigraphy, int64_t borehole, int64_t unit)
{
    if (!stratigraphy.locate("BhId", borehole)) return false;
    for (; !stratigraphy.eof() && stratigraphy.field("BhId").as_integer() == borehole; stratigraphy.next())
        if (stratigraphy.field("StratTypeId").as_integer() == unit) return true;
    return false;
}

std::optional<double> contact_depth(db_record_set& rows, const char* field)
{
    db_field f = rows.field(field);
    if (f.is_null()) return std::nullopt;
    return f.as_real();
}

// ---- Joining a unit's contacts along a fence segment ----

struct fence_end {
    int64_t id = -1;
    std::string name;
};

struct unit_contacts {
    std::optional<xyz_point> top, base;
};

// A borehole's contacts of the unit in project coordinates, lowered by the
// hang: the stored contact coordinates less (project Elevation - picked
// Elevation). A depth without stored coordinates (a gap just filled)
// stands straight below the collar.
unit_contacts fence_contacts(picked_sets& sets, int64_t borehole, int64_t unit)
{
    unit_contacts c;
    if (borehole < 0 || !sets.locations->locate("BhId", borehole)) return c;
    const double picked_elevation = sets.locations->field("Elevation").as_real();
    double easting = 0, northing = 0, elevation = picked_elevation;
    try {
        std::unique_ptr<db_record_set> row = dm->OpenLocationRow(borehole);
        if (row && !row->eof()) {
            easting = row->field("Easting").as_real();
            northing = row->field("Northing").as_real();
            elevation = row->field("Elevation").as_real();
        }
    } catch (const std::exception&) {
    }
    const double offset = elevation - picked_elevation;
    db_record_set& rows = *sets.stratigraphy;
    if (!locate_unit_row(rows, borehole, unit)) return c;
    const auto point = [&](const char* depth_field, const char* x, const char* y, const char* z)
        -> std::optional<xyz_point> {
        const std::optional<double> depth = contact_depth(rows, depth_field);
        if (!depth) return std::nullopt;
        if (rows.field(x).is_null() || rows.field(y).is_null() || rows.field(z).is_null())
            return xyz_point{easting, northing, elevation - *depth - offset};
        return xyz_point{rows.field(x).as_real(), rows.field(y).as_real(), rows.field(z).as_real() - offset};
    };
    c.top = point("Depth1", "X1", "Y1", "Z1");
    c.base = point("Depth2", "X2", "Y2", "Z2");
    return c;
}

fence_end nearest_fence_end(double x, double y)
{
    fence_end end;
    end.id = dm->FindNearestBorehole(true, end.name, x, y);
    return end;
}

} // namespace

void warn_hanging_section(const hanging_section_options& o, run_context& context)
{
    if (batch_mode || !o.activated) return;
    const bool perimeter = o.include_border || o.plot_top_line || o.plot_title || o.plot_panel_edges ||
                           o.plot_coordinates || o.plot_labels;
    if (!perimeter) return;
    if (o.dimension_method != 1)
        context.warn("Perimeter options should be turned off\r\n"
                     "or the border dimensions set to automatic\r\n"
                     "when creating a hanging section.");
    else if (o.include_border)
        context.warn("Hanging section perimeter labels will show relative elevation\r\n"
                     "from the stratigraphic datum.");
}

namespace {

// The panel frames along the Section table's vertices, each from its
// previous vertex's distance to its own.
void draw_section_vertex_frames(e2_object& e2, double z_min, double z_max, bool surface)
{
    const std::vector<xy_point> vertices = section_vertices();
    double x_left = 0;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const xy_point& p = vertices[i - 1];
        const xy_point& v = vertices[i];
        const double x_right = x_left + distance_2d(p.x, p.y, v.x, v.y);
        e2.draw_profile_frame(i == 1, i + 1 == vertices.size(), x_left, z_min, x_right, z_max, p.x, p.y, v.x, v.y,
                              surface);
        x_left = x_right;
    }
}

// The picked boreholes' 2D logs straight down at their laid-out positions.
void draw_picked_logs(diagram_object& diagram, picked_sets& sets, double length, run_context& context)
{
    try {
        borehole_object_2d logs;
        logs.location_data_set = sets.locations.get();
        logs.stratigraphy_data_set = sets.stratigraphy.get();
        logs.straight_and_vertical = true;
        logs.create_log_diagram(diagram, 3, "", 0, 0, length, 0, false);
    } catch (const std::exception& e) {
        // The renderer's exception stops here; the section goes on.
        context.error(std::string("Error: ") + e.what());
    }
}

bool any_borehole_picked()
{
    TWellPick& picks = WellPicks();
    for (int k = 0; k < picks.Count(); ++k)
        if (picks.GetBhId(k) >= 0) return true;
    return false;
}

// Why a section picked no borehole at its vertices, told to the user: a
// command that makes nothing says so.
void tell_nothing_picked(const char* command)
{
    tell_nothing_made(command, "section",
                      section_vertices().empty() ? no_section_points_reason : why_no_enabled_borehole());
}

} // namespace

namespace {

// The order both sections of the laid-out picks share: the line located
// and its boreholes picked, the location map, the copies laid out and
// hung, the plot with the section's own drawing, the hanging warning, the
// frames at the section's vertices over the elevation range, the title
// over the middle, the border over the layout, the legend, the plot
// finished at the vertical exaggeration. A failure, without a plot, when
// the line or the picks fail.
io_error run_laid_out_section(e2_object& e2, const char* command, const char* plot_name,
                              const contact_section_options& options, run_context& context,
                              const std::function<void(picked_sets& sets, double length)>& draw,
                              const std::function<void()>& legend)
{
    if (io_error e = locate_lines_for(command, options.locator, context)) return e;
    if (!e2.pick_section_boreholes()) return reported_failure();
    if (!any_borehole_picked()) {
        tell_nothing_picked(command);
        return reported_failure();
    }
    if (e2.frame_options.include_location_map) e2.plot_section_location_map();
    picked_sets sets;
    if (io_error e = sets.open()) return e;
    double x_min = 0, y_min = 0, length = 0, y_max = 0;
    lay_out_picked_boreholes(false, x_min, y_min, length, y_max, 0, 0, *sets.locations);
    apply_hang_datum(*sets.stratigraphy, *sets.locations);
    e2.diagram = std::make_unique<diagram_object>(1, plot_name);
    draw(sets, length);
    sets = {};
    warn_hanging_section(options.hang, context);
    double z_min = 0, z_max = 0;
    profile_vertical_range(*e2.diagram, e2.frame_options, z_min, z_max);
    draw_section_vertex_frames(e2, z_min, z_max, options.surface_profile);
    e2.draw_title(length / 2);
    e2.diagram->write_profile_border(false, 0, 0, 0, length, 0);
    legend();
    e2.diagram->finish(true, true, e2.frame_options.vertical_exaggeration > 0 ? e2.frame_options.vertical_exaggeration : 1.0);
    e2.diagram.reset();
    return {};
}

} // namespace

io_error e2_object::log_section(const contact_section_options& options, run_context& context)
{
    return run_laid_out_section(
        *this, "LOG_SECTION", "LogSection", options, context,
        [&](picked_sets& sets, double length) { draw_picked_logs(*diagram, sets, length, context); },
        [this] { diagram->write_project_legends(frame_options.vertical_exaggeration); });
}

io_error e2_object::strat_xsect(const contact_section_options& options, run_context& context)
{
    return run_laid_out_section(
        *this, "STRAT_XSECT", "StratSection", options, context,
        [&](picked_sets& sets, double length) {
            // The correlation first: the log renderer rewrites the rows it
            // draws.
            if (options.correlate)
                correlate_units(*sets.locations, *sets.stratigraphy, options.correlation_type,
                                options.allow_pinch_outs);
            if (options.plot_logs) draw_picked_logs(*diagram, sets, length, context);
        },
        [this] { diagram->write_stratigraphy_legend_block(); });
}

void e2_object::correlate_units(db_record_set& locations, db_record_set& stratigraphy, int type, bool pinch_outs)
{
    if (!diagram) return;
    fill_strat_gaps(stratigraphy);
    std::vector<contact_unit> units = contact_unit_list(strat_types.get());
    // Type 2 draws the pattern in the fill colour.
    if (type == 2)
        for (contact_unit& u : units) u.foreground = u.background;

    struct section_contacts {
        std::optional<xy_point> top, base;
    };
    TWellPick& picks = WellPicks();
    const auto contacts_of = [&](int pick, int64_t unit, double& x) {
        section_contacts c;
        const int64_t borehole = picks.GetBhId(pick);
        if (!locate_picked_row(locations, picks, pick)) return c;
        x = locations.field("Easting").as_real();
        const double elevation = locations.field("Elevation").as_real();
        if (!locate_unit_row(stratigraphy, borehole, unit)) return c;
        if (const auto d = contact_depth(stratigraphy, "Depth1")) c.top = xy_point{x, elevation - *d};
        if (const auto d = contact_depth(stratigraphy, "Depth2")) c.base = xy_point{x, elevation - *d};
        return c;
    };
    const auto fill_polygon = [&](const contact_unit& u, const std::vector<xy_point>& ring) {
        polyfill_fields fill;
        fill.FillBackground = type == 3 || type == 4;
        fill.BackgroundColour = u.background;
        fill.Border = true;
        fill.PatternFill = type == 2 || type == 4;
        fill.PatternNumber = static_cast<int16_t>(u.pattern);
        fill.PatternLineType = make_line_type(u.foreground, u.pattern_thick, 0);
        fill.PatternSize = u.pattern_size;
        diagram->points.Clear();
        for (const xy_point& p : ring) diagram->points.Add(p);
        diagram->points.Add(ring.front());
        diagram->write_polyfill(0, default_line_type, fill, true);
        diagram->points.Clear();
    };
    const auto wedge = [&](const contact_unit& u, const std::vector<xy_point>& ring) {
        if (pinch_outs) fill_polygon(u, ring);
    };
    const auto line = [&](const xy_point& p, const xy_point& q) {
        diagram->write_line(0, default_line_type, p.x, p.y, q.x, q.y, true);
    };

    for (int k = 1; k < picks.Count(); ++k) {
        for (auto u = units.rbegin(); u != units.rend(); ++u) {
            double x_a = 0, x_b = 0;
            const section_contacts ca = contacts_of(k - 1, u->id, x_a);
            const section_contacts cb = contacts_of(k, u->id, x_b);
            const double x_mid = (x_a + x_b) / 2;
            const auto &ab = ca.base, &at = ca.top, &bt = cb.top, &bb = cb.base;
            if (ab && at && bt && bb) fill_polygon(*u, {*ab, *at, *bt, *bb});
            else if (ab && at && bt) wedge(*u, {*ab, *at, *bt});
            else if (ab && at && bb) wedge(*u, {*ab, *at, *bb});
            else if (ab && at && !bt && !bb) wedge(*u, {*ab, *at, {x_mid, (ab->y + at->y) / 2}});
            else if (ab && !at && bt && bb) wedge(*u, {*ab, *bt, *bb});
            else if (ab && !at && !bt && bb) line(*ab, *bb);
            else if (!ab && at && bt && bb) wedge(*u, {*at, *bt, *bb});
            else if (!ab && at && bt && !bb) line(*at, *bt);
            else if (!ab && !at && bt && bb) wedge(*u, {{x_mid, (bt->y + bb->y) / 2}, *bt, *bb});
        }
    }
}

io_error e2_object::write_contact_fence(const char* command, int output_kind, const contact_section_options& options,
                                        run_context& context)
{
    if (!dm) return reported_failure();
    const std::string& shape_file = options.shape_file;
    const std::vector<xy_pair> segments = fence_segments();
    // The output is written all the same, without panels: the user is
    // told why it is empty.
    if (segments.empty()) tell_nothing_made(command, "fence", no_fence_panels_reason);
    std::vector<std::pair<fence_end, fence_end>> ends;
    try {
        TWellPick& picks = WellPicks();
        picks.Clear();
        for (const xy_pair& s : segments) {
            ends.emplace_back(nearest_fence_end(s.x1, s.y1), nearest_fence_end(s.x2, s.y2));
            for (const fence_end& e : {ends.back().first, ends.back().second})
                if (e.id >= 0 && picks.IndexOf(static_cast<int32_t>(e.id)) < 0) picks.Add(static_cast<int32_t>(e.id));
        }
        picks.Save();
        // No panel end found an enabled borehole: nothing is joined.
        if (!segments.empty() && picks.Count() == 0) tell_nothing_made(command, "fence", why_no_enabled_borehole());
    } catch (const std::exception& e) {
        // The database's exception stops here.
        return {io_error_code::cannot_write, std::string("Error: The picked boreholes could not be saved: ") + e.what()};
    }
    picked_sets sets;
    if (io_error e = sets.open()) return e;
    fill_strat_gaps(*sets.stratigraphy);
    apply_hang_datum(*sets.stratigraphy, *sets.locations);

    const bool scene = output_kind == 1;
    std::unique_ptr<TShapeFile> shapes;
    if (!scene) {
        context.status("Creating Dbf fields.");
        const TShapeDBFHeader fields = fence_shape_fields("Panel_Name", "Strat_Unit");
        context.status("Creating Shape files - " + shape_file);
        shapes = std::make_unique<TShapeFile>(shape_file, fields);
        if (shapes->creation_error()) return shapes->creation_error();
        shapes->WriteHeader(5);
    }
    v3d_object* writer = scene ? g_scene_writer : nullptr;
    const bool surface_fence = scene && options.surface_fence;
    const std::vector<contact_unit> units = contact_unit_list(strat_types.get());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const xy_pair& s = segments[i];
        const fence_end& a = ends[i].first;
        const fence_end& b = ends[i].second;
        const std::string panel = a.name + " to " + b.name;
        if (writer) writer->begin_group(panel);
        for (const contact_unit& u : units) {
            if (writer) writer->begin_group(u.name);
            const unit_contacts ca = fence_contacts(sets, a.id, u.id);
            const unit_contacts cb = fence_contacts(sets, b.id, u.id);
            if (ca.top && ca.base && cb.top && cb.base) {
                if (writer) {
                    writer->begin_triangle_list(u.name, u.background);
                    for (const xyz_point& p : {*ca.base, *ca.top, *cb.base, *cb.top}) writer->write_vertex(p);
                    writer->end_triangle_list(u.name);
                } else if (shapes) {
                    std::vector<xy_point> points;
                    std::vector<double> z;
                    for (const xyz_point& p : {*ca.base, *ca.top, *cb.top, *cb.base, *ca.base}) {
                        points.push_back({p.x, p.y});
                        z.push_back(p.z);
                    }
                    shapes->AddShape(15, points, z, 5, {panel, u.name});
                }
            }
            if (writer) writer->end_group(u.name);
        }
        if (writer) {
            if (surface_fence) plot_surface_fence_panel(s.x1, s.y1, s.x2, s.y2);
            writer->end_group(panel);
        }
    }
    sets = {};
    if (shapes) return shapes->Finish();
    return {};
}

io_error e2_object::strat_xfence(const contact_section_options& options, run_context& context)
{
    if (io_error e = locate_lines_for("STRAT_XFENCE", options.locator, context)) return e;
    // A fence that could not be joined is told; the scene and the map are
    // made all the same, and the command fails.
    io_error fence;
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene;
        if (scene.is_open()) {
            scene.begin_group("Stratigraphy Fence");
            fence = write_contact_fence("STRAT_XFENCE", 1, options, context);
            context.error(fence);
            scene.end_group("Stratigraphy Fence");
            add_3d_logs();
            scene.write_stratigraphy_legend();
        }
    }
    if (frame_options.include_location_map) plot_fence_location_map();
    return fence.failed() ? reported_failure() : io_error{};
}

io_error e2_object::strat_exfence(const contact_section_options& options, run_context& context)
{
    if (io_error e = locate_lines_for("STRAT_EXFENCE", options.locator, context)) return e;
    return write_contact_fence("STRAT_EXFENCE", 2, options, context);
}

void register_contact_sections()
{
    namespace E2 = routine::e2_object;
    for (const auto& [id, program] :
         {std::pair{E2::strat_xfence, &e2_object::strat_xfence}, std::pair{E2::strat_xsect, &e2_object::strat_xsect},
          std::pair{E2::strat_exfence, &e2_object::strat_exfence}, std::pair{E2::log_section, &e2_object::log_section}})
        register_routine(id, [program = program](const contact_section_options& options, run_context& context) {
            e2_object e2;
            return (e2.*program)(options, context);
        });
    register_shape_fences();
}
