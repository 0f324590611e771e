/*
 * Writes 3D logs of boreholes into the scene that g_scene_writer points to. Construction turns the
 * column settings into scene units, then settles the data ranges and then the depth intervals.
 * plot_logs reads the borehole list once, builds a path for each borehole to be drawn, and
 * brackets write_borehole_log with begin_borehole and end_borehole. The part writers share
 * borehole_ and path_: they turn depths into stations on the path, step sideways to their column
 * and test against the clip window. They need an open project, dm, as well as the scene.
 */
#include "striplogs/striplog_3d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "striplogs/log_clip_window.h"

namespace {

const char* const log3d_section = "LOG3D";

// The value a project-information item that is missing or no number
// counts as.
constexpr double log3d_unreadable_number = -1.7e308;

// The number of steps k >= 0 with k * step <= total (a little rounding
// in the quotient is forgiven); none for a step that is not positive.
int64_t log3d_step_count(double total, double step)
{
    // Written as negated comparisons so that a NaN also gives 0. A total of 100 with a step of 30
    // gives 4 steps: 0, 30, 60 and 90. The 1e-9 matters for quotients such as 0.3 / 0.1, which
    // comes out just under 3 and would lose its last step.
    if (!(step > 0) || !(total >= 0)) return 0;
    return static_cast<int64_t>(std::floor(total / step + 1e-9)) + 1;
}

// A depth of a down-hole row, or nothing when the field is empty.
bool log3d_depth_of(db_record_set& rows, const char* field, double& depth)
{
    // An empty field leaves `depth` untouched, so callers set it beforehand and go by the returned
    // flag.
    db_field f = rows.field(field);
    if (f.is_null()) return false;
    depth = f.as_real();
    return true;
}

xyz_point log3d_xyz(const TPathStation& s) { return {s.X, s.Y, s.Z}; }

// A column's distances as the settings hold them (per cent of the
// diagram size) in scene units.
void log3d_scale_column(log_type& c, double scale)
{
    // Multiplies in place: a second call on the same column would scale it twice.
    c.offset_distance *= scale;
    c.radius *= scale;
}

void log3d_set_edges(log_type& c)
{
    // Has to follow the scaling, as the edges are not scaled themselves. An offset of 10 with a
    // radius of 2 gives edges at 8 and 12.
    c.inner_edge = c.offset_distance - c.radius;
    c.outer_edge = c.offset_distance + c.radius;
}

// With the data filtered, a range end beyond its cutoff becomes the
// replacement.
template <class Data>
void log3d_filter_range(Data& d)
{
    // Each end is treated on its own and has its own switch. With a low cutoff of 5 and a
    // replacement of 6, a minimum of 3 becomes 6 while a minimum of 5 stays. The template serves
    // I-Data and P-Data, whose fields share these names.
    if (!d.filter_data) return;
    if (d.remove_lows && d.min < d.low_cutoff) d.min = d.low_replacement;
    if (d.remove_highs && d.max > d.high_cutoff) d.max = d.high_replacement;
}

// One row of the borehole list as the walk reads it.
struct log3d_list_row {
    // Filled from the query before any drawing starts. has_collar turns false when the easting,
    // northing, elevation or total depth is null, and the numbers read from such a row are then
    // not used for drawing.
    log_borehole_3d borehole;
    bool enabled = false;
    bool has_collar = false;
};

} // namespace

// ---- Construction ----

borehole_object_3d::borehole_object_3d() : borehole_object_3d(read_striplog_3d_options(), program_run_context()) {}

// The options are copied into the base class, so the scaling below leaves the caller's set in per
// cent. The context is kept as a pointer and has to outlive this object.
borehole_object_3d::borehole_object_3d(const striplog_3d_options& options, run_context& context)
    : striplog_3d_options(options), context_(&context)
{
    // Comes first because scale_to_diagram multiplies by it.
    diagram_size = project_diagram_size(diagram_size_scheme);
    scale_to_diagram();
    scan_ranges();
    derive_depth_intervals();
}

borehole_object_3d::~borehole_object_3d() = default;

// Runs once, from the constructor. The members are overwritten with scene units, and the code
// after this point uses them without a further factor.
void borehole_object_3d::scale_to_diagram()
{
    // Per cent to scene units: with a diagram size of 2000, k is 20 and a radius of 1.5 becomes
    // 30.
    const double k = 0.01 * diagram_size;
    for (log_type* c : {&depth_bar, &lithology, &stratigraphy, &construction, &fracture, &aquifer, &vector, &image,
                        &pattern, &symbol})
        log3d_scale_column(*c, k);
    for (idata_column& c : idata) log3d_scale_column(c.column, k);
    for (pdata_column& c : pdata) log3d_scale_column(c.column, k);
    // Lengths that belong to no single column but are held in per cent as well. A new length of
    // that kind has to be added here, or it would be used unscaled.
    for (double* d : {&title_offset, &axis_radius, &tick_width, &depth_bar_label_offset, &vector_tube_radius,
                      &vector_cone_radius, &vector_cone_height, &image_border_radius, &column_title_offset,
                      &entity_label_offset})
        *d *= k;

    // Every column but the depth bar gets its edges.
    for (log_type* c : {&lithology, &stratigraphy, &construction, &fracture, &aquifer, &vector, &image, &symbol,
                        &pattern})
        log3d_set_edges(*c);
    for (idata_column& c : idata) log3d_set_edges(c.column);
    for (pdata_column& c : pdata) log3d_set_edges(c.column);
}

void borehole_object_3d::scan_ranges()
{
    context_->status("Scanning all logs to determine curve and/or bargraph ranges.");
    for (idata_column& c : idata) {
        // A column that is not plotted is spared the scan and keeps the range from its settings.
        if (!c.column.plot) continue;
        // With scale_type 0 the data module is asked for the track's range; otherwise, or without
        // an open project, the configured min and max stand. The filter comes afterwards in both
        // cases, so the cutoffs apply to configured ranges too.
        if (c.data.scale_type == 0 && dm) dm->GetIntervalTypeRange(c.data.track, c.data.track_name, c.data.min, c.data.max);
        log3d_filter_range(c.data);
    }
    for (pdata_column& c : pdata) {
        if (!c.column.plot) continue;
        // Here the autoscale flag decides what scale_type 0 decides for I-Data.
        if (c.data.autoscale && dm) dm->GetPointTypeRange(c.data.track, c.data.track_name, c.data.min, c.data.max);
        log3d_filter_range(c.data);
    }
}

void borehole_object_3d::derive_depth_intervals()
{
    if (automatic_depth_bar) {
        // Both ends keep the marker value when no project is open, and choose_axis_intervals is
        // called with it all the same.
        double z_min = log3d_unreadable_number, z_max = log3d_unreadable_number;
        if (dm) {
            z_min = dm->GetProjectInfoReal("Dimensions", "Zmin", log3d_unreadable_number);
            z_max = dm->GetProjectInfoReal("Dimensions", "Zmax", log3d_unreadable_number);
        }
        choose_axis_intervals(40, minor_depth_interval, major_depth_interval, z_min, z_max);
    } else {
        // The fixed setting gives the major interval and the minor one is a fifth of it: 50 gives
        // minor ticks every 10.
        major_depth_interval = depth_bar_interval;
        minor_depth_interval = depth_bar_interval / 5;
    }
    // Tick ends are distances from the depth bar's line, on its negative side. A scaled tick_width
    // of 4 gives major ticks from -4 to 0 and minor ones from -2 to 0.
    if (depth_bar.plot) {
        major_tick_inner = -tick_width;
        major_tick_outer = 0;
        minor_tick_inner = -tick_width / 2;
        minor_tick_outer = 0;
    }
}

// ---- The walk over the boreholes ----

v3d_object& borehole_object_3d::scene() const
{
    // The part writers get the scene through here, so a call made while none is being written ends
    // in an exception and not in a null dereference.
    if (g_scene_writer == nullptr) throw std::logic_error("No scene is being written.");
    return *g_scene_writer;
}

// Mode 1 draws the one borehole called `name`; mode 2 draws all enabled boreholes inside a group
// called `name`. Other modes, or no scene, do nothing.
void borehole_object_3d::plot_logs(int mode, const std::string& name)
{
    if ((mode != 1 && mode != 2) || g_scene_writer == nullptr) return;
    v3d_object& out = *g_scene_writer;
    if (!dm) {
        // Without a project, mode 2 still writes its group, empty; mode 1 writes nothing.
        if (mode == 2) {
            out.begin_group(name);
            out.end_group(name);
        }
        return;
    }

    // One list read at the start, in the borehole list's order.
    std::vector<log3d_list_row> rows;
    {
        // The rows are copied out and the query is closed before the first log is drawn, so the
        // drawing does not depend on its position. BhId settles the order of equal names. If the
        // query does not open, the list stays empty.
        db_record_set list("qLog3dBoreholes", "SELECT BhId, Name, Enabled, Easting, Northing, Elevation, TotalDepth "
                                              "FROM Location ORDER BY [Name] COLLATE NOCASE, BhId");
        list.set_connection(&dm->connection());
        if (list.open()) {
            for (list.first(); !list.eof(); list.next()) {
                log3d_list_row r;
                r.borehole.BhId = list.field("BhId").as_integer();
                r.borehole.Name = list.field("Name").as_text();
                r.borehole.Elevation = list.field("Elevation").as_real();
                r.borehole.TotalDepth = list.field("TotalDepth").as_real();
                r.enabled = list.field("Enabled").as_boolean();
                r.has_collar = true;
                for (const char* f : {"Easting", "Northing", "Elevation", "TotalDepth"})
                    if (list.field(f).is_null()) r.has_collar = false;
                rows.push_back(r);
            }
        }
        list.close();
    }

    // The borehole list's current row is put back when the walk ends.
    db_record_set& location = dm->qLocation;
    // The tests run from left to right, so BhId is not read unless there is a current row. The -1
    // below is a filler that is not used while had_row is false.
    const bool had_row = location.active() && !location.eof() && !location.field("BhId").is_null();
    const int64_t current = had_row ? location.field("BhId").as_integer() : -1;
    // Does its work in the destructor, so the row is put back on each return from here on and also
    // when a part of a log throws.
    struct restore_row {
        Tdm& data;
        bool had_row;
        int64_t current;
        ~restore_row()
        {
            // Checks again that the list is active, as it may have been closed during the walk.
            if (had_row && data.qLocation.active()) data.qLocation.locate("BhId", current);
        }
    } restore{*dm, had_row, current};

    auto write_one = [this](const log3d_list_row& r) {
        // A borehole without its collar or depth has no path to follow.
        if (!r.has_collar) return;
        std::unique_ptr<TWorm> path;
        try {
            // A path that cannot be built costs just this borehole: the reason goes to the status
            // line and the walk goes on with the next one.
            path = CreateBoreholePath(*dm, r.borehole.BhId);
        } catch (const std::exception& e) {
            context_->status("Warning: the path of \"" + r.borehole.Name + "\" could not be built: " + e.what());
            return;
        }
        // Releases the path however the drawing ends. It is declared before begin_borehole so that
        // the path is covered from the moment it is handed over.
        struct end_log {
            borehole_object_3d& self;
            ~end_log() { self.end_borehole(); }
        } end{*this};
        begin_borehole(r.borehole, std::move(path));
        write_borehole_log();
    };

    if (mode == 1) {
        // The name has to match exactly, including case, and Enabled is not looked at. Of several
        // boreholes with the same name the one with the lowest BhId is drawn, because the list is
        // sorted that way.
        for (const log3d_list_row& r : rows) {
            if (r.borehole.Name != name) continue;
            write_one(r);
            break;
        }
        return;
    }
    out.begin_group(name);
    for (const log3d_list_row& r : rows)
        if (r.enabled) write_one(r);
    out.end_group(name);
}

// Takes over ownership of the path and keeps a copy of the borehole's values. Both are needed
// before a part is written.
void borehole_object_3d::begin_borehole(const log_borehole_3d& borehole, std::unique_ptr<TWorm> path)
{
    borehole_ = borehole;
    path_ = std::move(path);
}

// Drops the path and leaves the values in borehole_ until the next begin_borehole replaces them.
void borehole_object_3d::end_borehole() { path_.reset(); }

// The 0 returned without a path is handled by the users: log3d_step_count then gives no steps and
// write_interval draws a single piece.
double borehole_object_3d::path_increment() const { return path_ ? path_->increment() : 0.0; }

// The parts are written in a fixed order inside the borehole's group, each behind its own switch.
// The columns of I-Data and P-Data are numbered from 1 in their names, so idata[0] is "I-Data #1".
void borehole_object_3d::write_borehole_log()
{
    v3d_object& out = scene();
    context_->status("Creating \"" + borehole_.Name + "\" log diagram ...");
    out.begin_group(borehole_.Name);
    if (plot_title) write_title();
    if (depth_bar.plot) write_depth_bar();
    if (plot_axis) write_axis();
    if (lithology.plot) write_lithology();
    if (stratigraphy.plot) write_stratigraphy();
    if (construction.plot) write_well_construction();
    for (size_t i = 0; i < idata.size(); ++i)
        if (idata[i].column.plot) write_idata_column("I-Data #" + std::to_string(i + 1), idata[i]);
    for (size_t i = 0; i < pdata.size(); ++i)
        if (pdata[i].column.plot) write_pdata_column("P-Data #" + std::to_string(i + 1), pdata[i]);
    if (fracture.plot) write_fractures();
    if (aquifer.plot) write_aquifers();
    if (vector.plot) write_vectors();
    if (image.plot) write_images();
    if (pattern.plot) write_patterns();
    if (symbol.plot) write_symbols();
    out.end_group(borehole_.Name);
}

// ---- The clip window ----

bool borehole_object_3d::in_clip_window(double z) const
{
    // z is an elevation and not a depth: the window is given by a base and a top elevation. It is
    // built from the members at each call and holds no state.
    return log_clip_window{log_clip_active, base_elevation, top_elevation}.contains(z);
}

bool borehole_object_3d::clip_interval(TPathStation& a, TPathStation& b) const
{
    // The stations are passed on by reference. The callers here go by the returned flag and do not
    // use a and b afterwards.
    return log_clip_window{log_clip_active, base_elevation, top_elevation}.clip(a, b);
}

bool borehole_object_3d::first_station_in_window(TPathStation& station) const
{
    // path_ is tested first, as the window's search dereferences it.
    return path_ && log_clip_window{log_clip_active, base_elevation, top_elevation}.first_station(
                        *path_, borehole_.TotalDepth, station);
}

// ---- Column geometry ----

TPathStation borehole_object_3d::station_at(double depth) const
{
    TPathStation s;
    if (path_) path_->PositionAtDepth(s, depth);
    // Set after the path has filled the station, so that it carries the depth asked for, even
    // without a path.
    s.Depth = depth;
    return s;
}

// Steps off the path at a right angle: `direction` is added to the azimuth and 90 to the
// inclination, so an inclination of -90 becomes 0. The point starts as a copy of the turned
// station, which lets moved() carry on along the same sideways line.
TPathStation borehole_object_3d::beside(const TPathStation& station, double direction, double distance)
{
    TPathStation turned = station;
    turned.Azimuth += direction;
    turned.Inclination += 90;
    TPathStation point = turned;
    step_along_station(turned, point, distance);
    return point;
}

// Steps along the heading stored in the point itself. A negative distance goes backwards, which
// write_entity_label uses to reach the inner side of a column.
TPathStation borehole_object_3d::moved(const TPathStation& point, double distance)
{
    TPathStation to = point;
    step_along_station(point, to, distance);
    return to;
}

// The point is filled in whatever the answer is. The window is tested at the station on the path,
// so the answer for a given depth does not depend on how far out the column lies.
bool borehole_object_3d::column_point(const log_type& column, double depth, TPathStation& point) const
{
    const TPathStation s = station_at(depth);
    point = beside(s, column.offset_direction, column.offset_distance);
    return in_clip_window(s.Z);
}

void borehole_object_3d::write_column_polyline(const TLineTypeRec& line_type, double direction, double distance)
{
    v3d_object& out = scene();
    out.begin_polyline("Polyline", line_type);
    // Vertices stand at multiples of the path increment, from 0 up to the total depth, so the line
    // follows the bends of the borehole. Points outside the window are left out; without a path
    // the polyline is empty.
    const int64_t n = log3d_step_count(borehole_.TotalDepth, path_increment());
    for (int64_t k = 0; k < n; ++k) {
        const TPathStation p = beside(station_at(double(k) * path_increment()), direction, distance);
        if (in_clip_window(p.Z)) out.write_vertex(log3d_xyz(p));
    }
    out.end_polyline("Polyline");
}

void borehole_object_3d::write_horizontal_line(const log_type& column, const TLineTypeRec& line_type, double depth)
{
    const TPathStation s = station_at(depth);
    // One test at the path decides for the whole line, so it is drawn across the full column or
    // not at all.
    if (!in_clip_window(s.Z)) return;
    v3d_object& out = scene();
    out.begin_lines("Horizontal Line", line_type.colour, line_type.width);
    out.write_vertex(log3d_xyz(beside(s, column.offset_direction, column.offset_distance - column.radius)));
    out.write_vertex(log3d_xyz(beside(s, column.offset_direction, column.offset_distance + column.radius)));
    out.end_lines("Horizontal Line");
}

// `side` chooses where the label hangs: 0 at the inner edge, 1 at the centre line with the text
// beyond the outer edge, other values at the outer edge. With a radius of 2 and a label offset of
// 1, side 0 has its anchor at -2 and text at -3, side 1 at 0 and 3, the rest at 2 and 3.
void borehole_object_3d::write_entity_label(const log_type& column, int side, const std::string& caption, double a,
                                            double b)
{
    TPathStation sa = station_at(a), sb = station_at(b);
    if (log_clip_active && !clip_interval(sa, sb)) return;
    TPathStation c;
    // Taken from the middle of the whole interval, not of the part inside the window. The answer
    // of column_point is not needed, as the test above has already decided.
    column_point(column, (a + b) / 2, c);
    const double r = column.radius, gap = r + entity_label_offset;
    TPathStation anchor = c, text = c;
    if (side == 0) {
        anchor = moved(c, -r);
        text = moved(c, -gap);
    } else if (side == 1) {
        text = moved(c, gap);
    } else {
        anchor = moved(c, r);
        text = moved(c, gap);
    }
    scene().write_label_at(log3d_xyz(anchor), log3d_xyz(text), caption, entity_label_font, entity_label_leaders);
}

void borehole_object_3d::write_interval(const log_type& column, int32_t colour, double top, double base, double width,
                                        int kind, bool label, const std::string& caption)
{
    // Intervals thinner than 0.001 are left out together with their label.
    if (std::fabs(base - top) < 0.001) return;
    TPathStation st = station_at(top), sb = station_at(base);
    // Compares the plan positions of the two ends. It is done before clip_interval, which takes
    // both stations by non-const reference and so could change them.
    const bool vertical = distance_2d(st.X, st.Y, sb.X, sb.Y) <= 0.0001;
    if (log_clip_active && !clip_interval(st, sb)) return;
    // Written ahead of the cylinders and without regard to the width, so an interval of width 0
    // still shows its caption.
    if (label) write_entity_label(column, 1, caption, top, base);

    v3d_object& out = scene();
    // Draws one stretch between two depths. Kind 0 gives each cylinder a name made from its
    // depths; other kinds write it without one.
    auto piece = [&](double t1, double t2) {
        TPathStation p1, p2;
        const bool in1 = column_point(column, t1, p1), in2 = column_point(column, t2, p2);
        if (!in1 || !in2 || width == 0) return;
        if (kind == 0) {
            out.write_single_cylinder(format_file_real(6, t1) + " - " + format_file_real(6, t2), true, colour,
                                      log3d_xyz(p1), log3d_xyz(p2), width);
        } else {
            out.write_cylinder(colour, log3d_xyz(p1), log3d_xyz(p2), width);
        }
    };
    const double step = path_increment();
    // A straight vertical interval needs a single cylinder. A step of 0 has to leave here too: in
    // the loop below t would stay at `top` and never reach `base`.
    if (vertical || !(step > 0)) {
        piece(top, base);
        return;
    }
    // Follows a bent path in pieces of one path increment, the last one cut at the base: 10 to 35
    // with a step of 10 gives 10-20, 20-30 and 30-35. Computing t from k keeps rounding errors
    // from adding up.
    for (int64_t k = 0;; ++k) {
        const double t = top + double(k) * step;
        if (!(t < base)) break;
        piece(t, std::min(t + step, base));
    }
}

// Draws what surrounds a column's data. Borders and vertical dividers need both the caller's
// permission and the setting; the axis line, title and horizontal dividers depend on the settings
// alone.
void borehole_object_3d::write_column_frame(const log_type& column, bool borders_allowed, bool dividers_allowed)
{
    v3d_object& out = scene();
    const double d = column.offset_direction, D = column.offset_distance, r = column.radius;
    if (column_axes) write_column_polyline(make_line_type(column_axis_colour, 1, 0), d, D);
    if (!column.title.empty()) {
        TPathStation s;
        // The title hangs at the first station inside the window, so it stays with the visible
        // part of a clipped log.
        if (first_station_in_window(s)) {
            const TPathStation anchor = beside(s, d, D);
            TPathStation up = anchor;
            // beside() has already added 90 to the inclination. Another 90 turns the heading out
            // of the sideways line, so the text is set off from the column's end and not across
            // its neighbours.
            up.Inclination += 90;
            const TPathStation text = moved(up, column_title_offset);
            out.begin_group("Column Title");
            out.write_label_at(log3d_xyz(anchor), log3d_xyz(text), column.title, column_title_font,
                               column_title_leaders);
            out.end_group("Column Title");
        }
    }
    // The test for a positive interval keeps the loop from running forever. The total depth itself
    // gets no divider: 100 with an interval of 25 gives lines at 0, 25, 50 and 75.
    if (horizontal_dividers && major_depth_interval > 0) {
        for (int64_t k = 0;; ++k) {
            const double t = double(k) * major_depth_interval;
            if (!(t < borehole_.TotalDepth)) break;
            write_horizontal_line(column, horizontal_divider_line_type, t);
        }
    }
    // A count of divisions below 1 gives no step across the column: no
    // dividers are drawn then.
    if (dividers_allowed && vertical_dividers && vertical_subdivisions > 0) {
        out.begin_group("Vertical Dividers");
        // The loop includes both edges, so n divisions give n + 1 lines: a radius of 6 with 4
        // divisions has a step of 3 and lines at -6, -3, 0, 3 and 6 from the column's centre.
        const double step = 2 * r / vertical_subdivisions;
        for (int k = 0; k <= vertical_subdivisions; ++k)
            write_column_polyline(vertical_divider_line_type, d, D - r + k * step);
        out.end_group("Vertical Dividers");
    }
    if (borders_allowed && column_borders) {
        out.begin_group("Border");
        write_column_polyline(column_border_line_type, d, D - r);
        write_column_polyline(column_border_line_type, d, D + r);
        write_horizontal_line(column, column_border_line_type, 0);
        write_horizontal_line(column, column_border_line_type, borehole_.TotalDepth);
        out.end_group("Border");
    }
}

// ---- Parts of a log ----

void borehole_object_3d::write_title()
{
    TPathStation first;
    if (!first_station_in_window(first)) return;
    // Depth 0 puts the title at the collar. With the window active, the drop from the collar to
    // the first visible station serves as the depth: an elevation of 500 and a station at 450 give
    // 50.
    const double t = log_clip_active ? std::fabs(borehole_.Elevation - first.Z) : 0.0;
    TPathStation s = station_at(t);
    // title_offset is already in scene units here. The automatic offset is one per cent of the
    // diagram size, which is 20 for a size of 2000.
    s.Z += title_auto_offset ? 0.01 * diagram_size : title_offset;
    scene().write_label_at(log3d_xyz(s), log3d_xyz(s), borehole_.Name, title_font, true);
}

void borehole_object_3d::write_axis()
{
    v3d_object& out = scene();
    if (axis_polyline) {
        out.begin_group("Axis");
        // Direction 0 and distance 0 leave the polyline on the path itself.
        write_column_polyline(make_line_type(axis_colour, axis_polyline_thickness, 0), 0, 0);
        out.end_group("Axis");
        return;
    }
    out.begin_cylinders("Axis", true);
    const double step = path_increment();
    const int64_t n = log3d_step_count(borehole_.TotalDepth, step);
    TPathStation previous;
    for (int64_t k = 0; k < n; ++k) {
        const TPathStation s = station_at(double(k) * step);
        // Each cylinder joins two neighbouring stations, so the first station draws nothing.
        // `previous` moves on even past stations outside the window; otherwise the first visible
        // cylinder would bridge the gap.
        if (k > 0 && in_clip_window(s.Z)) out.write_cylinder(axis_colour, log3d_xyz(previous), log3d_xyz(s), axis_radius);
        previous = s;
    }
    out.end_cylinders("Axis");
}

void borehole_object_3d::write_depth_bar()
{
    v3d_object& out = scene();
    const double d = depth_bar.offset_direction, D = depth_bar.offset_distance;
    write_column_frame(depth_bar, false, false);
    out.begin_group("Depth Bar");
    write_column_polyline(make_line_type(0, 1, 0), d, D);

    // Draws one set of ticks, with both ends measured from the bar at distance D. An interval that
    // is not positive gives no steps and so an empty set.
    auto ticks = [&](double interval, int32_t width, double inner, double outer) {
        out.begin_lines("Ticks", 0, width);
        const int64_t n = log3d_step_count(borehole_.TotalDepth, interval);
        for (int64_t k = 0; k < n; ++k) {
            const TPathStation s = station_at(double(k) * interval);
            if (!in_clip_window(s.Z)) continue;
            out.write_segment(log3d_xyz(beside(s, d, D + inner)), log3d_xyz(beside(s, d, D + outer)));
        }
        out.end_lines("Ticks");
    };
    // Minor ticks go first and are thinner; where both kinds fall on the same depth, the major
    // tick is written after the minor one.
    ticks(minor_depth_interval, 1, minor_tick_inner, minor_tick_outer);
    ticks(major_depth_interval, 2, major_tick_inner, major_tick_outer);

    out.begin_text("Depth Labels", depth_bar_font, false);
    const int64_t n = log3d_step_count(borehole_.TotalDepth, major_depth_interval);
    for (int64_t k = 0; k < n; ++k) {
        const double t = double(k) * major_depth_interval;
        const TPathStation s = station_at(t);
        if (!in_clip_window(s.Z)) continue;
        // Labels stand beyond the inner end of the major ticks: with D at 10, a tick width of 2
        // and a label offset of 1 they are at 7. Anchor and text are the same point.
        const xyz_point at = log3d_xyz(beside(s, d, D + major_tick_inner - depth_bar_label_offset));
        out.write_text_item(format_file_real(0, t), at, at);
    }
    out.end_text("Depth Labels");
    out.end_group("Depth Bar");
}

void borehole_object_3d::write_lithology()
{
    // Rows with one depth missing are skipped here, as open ends are not allowed. The caption is
    // the row's name, with the comment after a colon when comments are switched on and there is
    // one.
    write_typed_intervals("Lithology", lithology, dm->qLithValues, dm->qLithTypeValues, &Tdm::LocateLithType,
                          "LithTypeId", false, [this](db_record_set& rows) {
                              std::string caption = rows.field("Name").as_text();
                              const std::string comment = rows.field("Comment").as_text();
                              if (lithology_comments && !comment.empty()) caption += ": " + comment;
                              return caption;
                          });
}

void borehole_object_3d::write_stratigraphy()
{
    // Shares the routine with the lithology but accepts open ends and uses the name alone as
    // caption.
    write_typed_intervals("Stratigraphy", stratigraphy, dm->qStratValues, dm->qStratTypeValues, &Tdm::LocateStratType,
                          "StratTypeId", true, [](db_record_set& rows) { return rows.field("Name").as_text(); });
}

// Draws a column whose rows refer to a type by its id. `types` has to be the record set that
// `locate` positions, since the width and colour are read from it straight after the call. A
// borehole without rows returns before the group begins, so it leaves no empty column.
void borehole_object_3d::write_typed_intervals(const char* group, const log_type& column, db_record_set& rows,
                                               db_record_set& types, bool (Tdm::*locate)(int64_t),
                                               const char* type_field, bool open_ends,
                                               const std::function<std::string(db_record_set&)>& caption)
{
    if (!dm->OpenForBorehole(rows, borehole_.BhId)) return;
    // Closes the rows on every way out once they have been opened, exceptions included.
    struct close_rows {
        db_record_set& rows;
        ~close_rows() { rows.close(); }
    } closer{rows};
    rows.first();
    if (rows.eof()) return;
    v3d_object& out = scene();
    out.begin_group(group);
    write_column_frame(column, false, false);
    for (; !rows.eof(); rows.next()) {
        double d1 = 0, d2 = 0;
        const bool has1 = log3d_depth_of(rows, "Depth1", d1), has2 = log3d_depth_of(rows, "Depth2", d2);
        if (!has1 && !has2) continue;
        if (!has1 || !has2) {
            // An open top starts at the collar, an open base ends at the
            // total depth, where the column allows them.
            if (!open_ends) continue;
            // With a total depth of 80, a row holding just a base of 30 runs from 0 to 30, and one
            // holding just a top of 30 runs from 30 to 80.
            if (!has1) d1 = 0;
            if (!has2) d2 = borehole_.TotalDepth;
        }
        // A row whose type is not found is left out, as it would have neither width nor colour.
        if (!((*dm).*locate)(rows.field(type_field).as_integer())) continue;
        // The fill percentage narrows the cylinder within the column: 50 with a radius of 4 gives
        // 2. Width and colour are copied before `types` is closed.
        const double width = types.field("FillPercent").as_real() * 0.01 * column.radius;
        const int32_t colour = static_cast<int32_t>(types.field("Background").as_integer());
        types.close();
        write_interval(column, colour, d1, d2, width, 0, column.label_intervals, caption(rows));
    }
    out.end_group(group);
}

void borehole_object_3d::write_well_construction()
{
    // The rows in the order they were entered.
    db_record_set rows("qLog3dConstruction",
                       "SELECT WellConstructionId, BhId, WellConstTypeId, Depth1, Depth2, Diameter1, Diameter2 "
                       "FROM [WellConstruction] WHERE BhId = :BhId ORDER BY BhId, WellConstructionId");
    rows.set_connection(&dm->connection());
    rows.set_param("BhId", borehole_.BhId);
    if (!rows.open()) return;
    rows.first();
    if (rows.eof()) return;
    v3d_object& out = scene();
    out.begin_group("Well Construction");
    write_column_frame(construction, false, false);

    // The first pass finds the largest diameter among the rows with both depths. The widths below
    // are relative to it, so it has to be complete before the second pass draws anything.
    double largest = 0;
    for (; !rows.eof(); rows.next()) {
        double d1 = 0, d2 = 0;
        if (!log3d_depth_of(rows, "Depth1", d1) || !log3d_depth_of(rows, "Depth2", d2)) continue;
        largest = std::max({largest, rows.field("Diameter1").as_real(), rows.field("Diameter2").as_real()});
    }
    for (rows.first(); !rows.eof(); rows.next()) {
        double d1 = 0, d2 = 0;
        if (!log3d_depth_of(rows, "Depth1", d1) || !log3d_depth_of(rows, "Depth2", d2)) continue;
        if (!(std::fabs(d1 - d2) > 1e-7)) continue;
        if (!dm->LocateWellConstType(rows.field("WellConstTypeId").as_integer())) continue;
        db_record_set& type = dm->qWellConstTypeValues;
        const std::string type_name = type.field("Name").as_text();
        const int32_t colour = static_cast<int32_t>(type.field("Background").as_integer());
        type.close();
        // Without any diameter above 0 there is nothing to scale by: the
        // rows keep their labels and draw no cylinders.
        const double diameter = std::max(rows.field("Diameter1").as_real(), rows.field("Diameter2").as_real());
        // The larger of a row's two diameters counts, and the widest row fills half the column's
        // radius. With a radius of 10 and a largest diameter of 8, a diameter of 4 gives 10 * 4 /
        // 8 * 0.5 = 2.5.
        const double width = largest > 0 ? construction.radius * diameter / largest * 0.5 : 0.0;
        const std::string group =
            type_name + " (" + format_file_real(2, d1) + " to " + format_file_real(2, d2) + ")";
        out.begin_group(group);
        // Goes into a group of its own with the depths in the name, which tells apart rows of the
        // same type. The label carries the type's name alone.
        write_interval(construction, colour, d1, d2, width, 0, construction.label_intervals, type_name);
        out.end_group(group);
    }
    rows.close();
    out.end_group("Well Construction");
}

void borehole_object_3d::write_aquifers()
{
    // No colour field is named, so all rows get aquifer_colour; their captions come from "Date".
    write_captioned_intervals("Aquifers", aquifer, dm->qAquiferValues, "Date", aquifer_captions, nullptr,
                              aquifer_colour);
}

void borehole_object_3d::write_patterns()
{
    // Each row brings its own colour from "Background", so the 0 at the end is not used.
    write_captioned_intervals("Special Patterns", pattern, dm->qPatternValues, "Comment", pattern_captions,
                              "Background", 0);
}

// Draws rows that carry their caption themselves and need no type. The group and the column's
// frame are written before the rows are opened, so unlike write_typed_intervals a borehole without
// rows still shows an empty column.
void borehole_object_3d::write_captioned_intervals(const char* group, const log_type& column, db_record_set& rows,
                                                   const char* caption_field, bool captions,
                                                   const char* colour_field, int32_t colour)
{
    v3d_object& out = scene();
    out.begin_group(group);
    write_column_frame(column, true, false);
    if (dm->OpenForBorehole(rows, borehole_.BhId)) {
        for (rows.first(); !rows.eof(); rows.next()) {
            double d1 = 0, d2 = 0;
            if (!log3d_depth_of(rows, "Depth1", d1) || !log3d_depth_of(rows, "Depth2", d2)) continue;
            TPathStation a = station_at(d1), b = station_at(d2);
            // Tested before the row's group begins, so an interval rejected by the window leaves
            // no empty group behind.
            if (!clip_interval(a, b)) continue;
            const std::string caption = rows.field(caption_field).as_text();
            const int32_t c = colour_field ? static_cast<int32_t>(rows.field(colour_field).as_integer()) : colour;
            out.begin_group(caption);
            // The cylinder takes the column's full radius. An empty caption switches the label
            // off, whatever the setting says.
            write_interval(column, c, d1, d2, column.radius, 0, captions && !caption.empty(), caption);
            out.end_group(caption);
        }
    }
    rows.close();
    out.end_group(group);
}
