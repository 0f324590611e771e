/*
 * Holds the state behind the section locator's map and turns mouse positions into a profile line,
 * section points or fence panels, depending on mode. initialize() loads the stored lines and sets
 * the view, and resize() supplies the image size from which the scale follows. Presses, moves and
 * releases either feed a zoom or leave the position that click() converts to world coordinates and
 * may snap to a borehole. Section points and panels stay in memory until accept() clips and stores
 * them, while a profile goes to the settings as soon as its second point is set.
 */
#include "diagramprograms/ui/section_map_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_report.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "diagramprograms/section_locator.h"
#include "plotfile/xy_readers.h"

namespace {

// Two points closer than this in both x and y are the same point.
constexpr double same_point = 1e-7;

// Compares each axis separately instead of measuring a distance; a difference of exactly the
// tolerance still counts as the same point.
bool points_coincide(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) <= same_point && std::fabs(y1 - y2) <= same_point;
}

// The segment clipped to the rectangle, running the way it ran before
// (the clip may hand back a segment crossing two sides end for end).
void clip_keeping_direction(map_segment& c, double x1, double x2, double y1, double y2, bool& visible, bool& clipped)
{
    // The direction is taken before the clip changes the ends. A negative dot product afterwards
    // means the ends were exchanged: a segment from x = 10 to 0 handed back as 2 to 8 gives 6 *
    // -10 = -60, so it is turned round to run from 8 to 2.
    const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    clip_segment_to_rect(c.x1, c.y1, c.x2, c.y2, x1, x2, y1, y2, visible, clipped);
    if (visible && (c.x2 - c.x1) * dx + (c.y2 - c.y1) * dy < 0) {
        std::swap(c.x1, c.x2);
        std::swap(c.y1, c.y2);
    }
}

// Clips a segment to the project rectangle in place; true when it was
// clipped or misses the rectangle (a missed segment stays as it was).
bool clip_to_project(map_segment& s, const map_window& r)
{
    // The clip runs on a copy, so the caller's segment changes only when a visible part was really
    // cut. A miss also returns true, which lets accept() warn about it.
    map_segment c = s;
    bool visible = false, clipped = false;
    clip_keeping_direction(c, r.xmin, r.xmax, r.ymin, r.ymax, visible, clipped);
    if (!visible) return true;
    if (clipped) s = c;
    return clipped;
}

// The number of enabled boreholes; none when the project cannot say.
int enabled_boreholes()
{
    // A failing database counts as zero boreholes, which makes initialize() switch the borehole
    // display off instead of stopping the map from opening.
    if (!dm) return 0;
    try {
        return dm->EnabledBoreholeCount();
    } catch (const std::exception&) {
        return 0;
    }
}

// Without loaded project dimensions the caller's own rectangle is used; accept() passes the map
// area.
map_window project_rectangle(const map_window& fallback)
{
    if (!project_data) return fallback;
    const project_dimension_values& d = *project_data;
    return {d.Xmin, d.Ymin, d.Xmax, d.Ymax};
}

} // namespace

// Names of up to ten bytes stay whole; longer ones keep their last ten, so "Borehole-000123"
// becomes "...ole-000123".
std::string map_borehole_label(const std::string& name)
{
    if (name.size() <= 10) return name;
    return "..." + name.substr(name.size() - 10);
}

// The mode, area and snap flags must be set beforehand, because the stored lines are loaded by
// mode and pass through the same snapping as clicked ones. Calling it again discards the points
// and panels in memory.
void section_map_state::initialize()
{
    swath = read_setting_real("LOG_PROFILE", "CLIP_DISTANCE");
    if (show_boreholes && enabled_boreholes() == 0) show_boreholes = false;
    points.clear();
    panels.clear();
    if (mode == 2) {
        // Loading through add_section_point() also drops a stored point that coincides with the
        // one before it.
        xy_object stored;
        if (stored.load_from_section_table()) {
            stored.rewind();
            xy_point p;
            while (stored.next_point(p)) add_section_point({p.x, p.y});
        }
    } else if (mode == 3) {
        xy_pair_object stored;
        if (stored.load_from_fence_table()) {
            stored.rewind();
            xy_pair p;
            while (stored.next_pair(p)) add_panel({p.x1, p.y1}, {p.x2, p.y2});
        }
    }
    awaiting_start = true;
    const double dx = std::fabs(area.xmax - area.xmin) / 10;
    const double dy = std::fabs(area.ymax - area.ymin) / 10;
    // The view leaves a tenth of the area free on each side: an area from 0 to 1000 is shown from
    // -100 to 1100. zoom_out() returns to this view through initial_view.
    view = {area.xmin - dx, area.ymin - dy, area.xmax + dx, area.ymax + dy};
    compute_scale();
    initial_view = view;
    caption = mode == 1 ? "Profile Location" : mode == 2 ? "Section Location" : "Fence Location";
    auto_redraw = read_setting_boolean("SECLOC_OPTIONS", "AUTO_REDRAW");
    label_boreholes = read_setting_boolean("SECLOC_OPTIONS", "LABEL_BOREHOLES");
    plot_log_traces = read_setting_boolean("SECLOC_OPTIONS", "PLOT_LOG_TRACES");
    warn_user = read_setting_boolean("SECLOC_OPTIONS", "WARN_USER");
}

void section_map_state::form_show()
{
    const double d = std::hypot(view.xmax - view.xmin, view.ymax - view.ymin);
    // The step is a twentieth of the power of ten found in the view's diagonal: 1500 gives 1000 *
    // 0.05 = 50. A zero diagonal has no logarithm and gives a step of 0. The view must already be
    // set, and later zooms leave the step alone.
    swath_step = d > 0 ? std::pow(10.0, std::trunc(std::log10(d))) * 0.05 : 0;
}

// Reports whether the scale changed since the last call and clears the flag. A change made in
// between, such as by a zoom, is therefore reported here too.
bool section_map_state::resize(int width, int height)
{
    image_width = width;
    image_height = height;
    compute_scale();
    const bool changed = scale_changed;
    scale_changed = false;
    return changed;
}

void section_map_state::compute_scale()
{
    // Until the image has a size and a resolution the previous scale stays, which avoids a
    // division by zero.
    if (image_width <= 0 || image_height <= 0 || ppi <= 0) return;
    // The scale is in world units per inch, and the larger ratio wins so that the whole view fits.
    // A view of 1200 by 600 on an image of 960 by 960 pixels at 96 per inch gives max(120, 60) =
    // 120.
    const double s = std::max((view.xmax - view.xmin) / (image_width / ppi), (view.ymax - view.ymin) / (image_height / ppi));
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!(s > 0) || !std::isfinite(s)) return;
    if (s != scale) scale_changed = true;
    scale = s;
}

pixel_point section_map_state::to_pixel(double x, double y) const
{
    // Image rows count downwards while world y grows upwards, so y is measured from the bottom
    // edge. With a scale of 120, 96 pixels per inch and 960 rows, a point 600 right of and 300
    // above the view's corner lands at column 480, row 720.
    return {static_cast<int>(std::nearbyint((x - view.xmin) / scale * ppi)),
            static_cast<int>(std::nearbyint(image_height - (y - view.ymin) / scale * ppi))};
}

map_point section_map_state::to_world(int px, int py) const
{
    // The inverse of to_pixel() without its rounding, so a world point that goes to a pixel and
    // back can shift by up to about half a pixel.
    return {px / ppi * scale + view.xmin, (image_height - py) / ppi * scale + view.ymin};
}

void section_map_state::snap_point(map_point& p) const
{
    // Either flag is enough to snap. Without a database or any location record the point is left
    // as it is.
    if (!(force_snap || snap_checked) || !dm || dm->qLocation.record_count() == 0) return;
    std::string name;
    int64_t id = -1;
    try {
        id = dm->FindNearestBorehole(true, name, p.x, p.y);
    } catch (const std::exception&) {
        return;  // a search the database refuses leaves the point
    }
    // With no enabled borehole the point stays where it was clicked.
    if (id < 0 || !dm->qLocation.locate("BhId", db_value{id})) return;
    // Takes the collar's recorded coordinates, not the clicked ones, so lines snapped to one
    // borehole share exactly the same point. The location list stays on the record that locate()
    // found.
    p = {dm->qLocation.field("Easting").as_real(), dm->qLocation.field("Northing").as_real()};
}

// Snapping comes before the comparison, so two clicks near one borehole count as a repeat and the
// second is refused. Only the last point is compared; a section may come back to an earlier one.
bool section_map_state::add_section_point(map_point p)
{
    snap_point(p);
    if (!points.empty() && points_coincide(p.x, p.y, points.back().x, points.back().y)) return false;
    points.push_back(p);
    return true;
}

// Both ends are snapped separately, and preset and stored panels pass through here as well as
// clicked ones. Unlike section points, coinciding ends are not tested for.
void section_map_state::add_panel(map_point start, map_point end)
{
    snap_point(start);
    snap_point(end);
    panels.push_back({start.x, start.y, end.x, end.y});
}

// The profile has no member of its own: it is written to the settings at once, and segments() and
// accept() get it back through read_profile_line().
void section_map_state::set_profile(map_point start, map_point end)
{
    snap_point(start);
    snap_point(end);
    write_profile({start.x, start.y, end.x, end.y});
}

void section_map_state::write_profile(const map_segment& s)
{
    settings_store->write_float("PROFILE", "X1", s.x1);
    settings_store->write_float("PROFILE", "Y1", s.y1);
    settings_store->write_float("PROFILE", "X2", s.x2);
    settings_store->write_float("PROFILE", "Y2", s.y2);
}

// Works from the position that mouse_pressed() stored, so the press must come first. While a zoom
// is armed the click belongs to the zoom and the empty result asks for no drawing. The caller does
// the drawing that the returned flags call for.
map_click_result section_map_state::click()
{
    map_click_result r;
    if (zoom_armed) return r;
    const map_point p = to_world(mouse_down.x, mouse_down.y);
    if (mode == 2) {
        // A refused repeat gets no cross, and the lines need redrawing only from the second point
        // on, since one point makes no segment.
        r.draw_x = add_section_point(p);
        r.redraw_lines = r.draw_x && points.size() >= 2;
        return r;
    }
    const char* what = mode == 1 ? "profile" : "panel";
    // A profile or panel takes two clicks. The first only remembers the start; for a profile it
    // also hands back the old line to be erased, although the settings keep that line until the
    // second click replaces it.
    if (awaiting_start) {
        if (mode == 1) {
            const profile_line old = read_profile_line();
            r.erase_profile = true;
            r.erased = {old.x1, old.y1, old.x2, old.y2};
        }
        line_start = p;
        r.draw_x = true;
        caption = std::string("Click on ") + what + " end-point ...";
        awaiting_start = false;
        return r;
    }
    line_end = p;
    if (mode == 1)
        set_profile(line_start, line_end);
    else
        add_panel(line_start, line_end);
    r.redraw_lines = true;
    caption = std::string("Click on ") + what + " starting-point ...";
    awaiting_start = true;
    return r;
}

std::string section_map_state::pointer_text(int px, int py) const
{
    // Dragging is tested first because the zoom stays armed during the drag, and the other order
    // would hide this text.
    if (zoom_dragging) return "ZOOM: Drag cursor to opposite corner and release mouse button.";
    if (zoom_armed) return "ZOOM: Move cursor to a corner of the area to be enlarged and hold down mouse button.";
    const map_point w = to_world(px, py);
    return "X = " + format_real(6, w.x) + "  Y = " + format_real(6, w.y);
}

// Only arms the zoom. mouse_pressed() then starts the rectangle, mouse_moved() stretches it, and
// mouse_released() applies it and disarms the zoom.
void section_map_state::zoom_in()
{
    zoom_armed = true;
    status_message("ZOOM: Move cursor to a corner of the area to be enlarged and hold down the mouse button.");
}

void section_map_state::mouse_pressed(int px, int py)
{
    if (!zoom_armed) {
        mouse_down = {px, py};
        return;
    }
    status_message("ZOOM: Drag cursor to opposite corner and release the mouse button.");
    zoom_dragging = true;
    // Starts with no size, so a release on the same pixel can be told from a real drag.
    zoom_rect = {px, py, px, py};
}

void section_map_state::mouse_moved(int px, int py)
{
    if (!zoom_dragging) return;
    zoom_rect.right = px;
    zoom_rect.bottom = py;
}

bool section_map_state::mouse_released(int px, int py)
{
    if (!zoom_dragging) return false;
    zoom_rect.right = px;
    zoom_rect.bottom = py;
    if (zoom_rect.left == zoom_rect.right && zoom_rect.top == zoom_rect.bottom) {
        // A click without a drag enlarges by 2 about the point.
        const int cx = zoom_rect.left, cy = zoom_rect.top;
        // A quarter of the image each way makes a rectangle half as wide and half as high. In an
        // image of 800 by 600, a click at 400, 300 gives 200 to 600 by 150 to 450.
        zoom_rect = {cx - image_width / 4, cy - image_height / 4, cx + image_width / 4, cy + image_height / 4};
    }
    zoom_dragging = false;
    zoom_armed = false;
    status_message("");
    // The views are compared, not the scales, because a zoom can move the view while the scale
    // stays equal, and the map must be redrawn then too.
    const map_window before = view;
    set_scale_to_zoom_size();
    return view.xmin != before.xmin || view.xmax != before.xmax || view.ymin != before.ymin ||
           view.ymax != before.ymax;
}

void section_map_state::set_scale_to_zoom_size()
{
    // Both corners must be converted before the view is replaced, since to_world() depends on the
    // current view and scale.
    const map_point a = to_world(zoom_rect.left, zoom_rect.top);
    const map_point b = to_world(zoom_rect.right, zoom_rect.bottom);
    // A drag along a single row or column encloses no area, so the view stays as it was.
    if (a.x == b.x || a.y == b.y) return;
    // The drag may run in any direction and pixel rows run against world y, so the corners are
    // sorted to keep each minimum below its maximum.
    view = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    compute_scale();
}

// Returns straight to the view set by initialize(), however many zooms were made since.
void section_map_state::zoom_out()
{
    view = initial_view;
    compute_scale();
}

// Removes the last point or panel, including ones loaded by initialize(). It does nothing for a
// profile or an empty list, and a start point already clicked for the next panel stays pending.
void section_map_state::undo()
{
    if (mode == 2 && !points.empty()) points.pop_back();
    if (mode == 3 && !panels.empty()) panels.pop_back();
}

// Also forgets a panel or profile start still waiting for its end. The profile in the settings,
// the view and the swath stay untouched.
void section_map_state::reset()
{
    points.clear();
    panels.clear();
    awaiting_start = true;
}

// Text that is not a number gives a swath of 0.
void section_map_state::swath_typed(const std::string& text) { swath = str_to_real_def(text, 0); }

// Moves by the step that form_show() worked out, so that call has to come first.
std::string section_map_state::spin_up()
{
    swath += swath_step;
    return format_real(3, swath);
}

std::string section_map_state::spin_down()
{
    swath -= swath_step;
    // Stops at zero, so a step larger than the remaining swath cannot make it negative.
    if (swath < 0) swath = 0;
    return format_real(3, swath);
}

std::string section_map_state::swath_text() const { return format_real(6, swath); }

// Places parallel panels from the low border upwards. A count above 0 selects a fixed number of
// panels; a count of 0 selects spacing by step, which must then be positive for the loop to end.
void section_map_state::add_axis_panels(bool north_south, double step, int count)
{
    const double low = north_south ? area.xmin : area.ymin;
    const double high = north_south ? area.xmax : area.ymax;
    const auto add_at = [&](double v) {
        if (north_south)
            add_panel({v, area.ymin}, {v, area.ymax});
        else
            add_panel({area.xmin, v}, {area.xmax, v});
    };
    // For 0 to 100 with five panels the step is 25, giving 0, 25, 50, 75 and 100; the last comes
    // from the border value itself, so rounding in the multiplication cannot move it.
    if (count > 0) {
        // A fixed number: the last panel lies on the far border exactly.
        for (int i = 0; i < count; ++i) add_at(i == count - 1 ? high : low + i * step);
        return;
    }
    // Each position is computed from the border, so rounding errors do not add up. From 0 to 100
    // with a step of 30 the panels stand at 0, 30, 60 and 90, with none on the far border.
    for (int i = 0; low + i * step <= high; ++i) add_at(low + i * step);
}

// Walks along one diagonal of the area and lays a panel at right angles to it at each step. As
// with the axis panels, a count of 0 means spacing by step.
void section_map_state::add_diagonal_panels(bool from_top_left, double step, int count)
{
    const double sx = area.xmin, sy = from_top_left ? area.ymax : area.ymin;
    const double ex = area.xmax, ey = from_top_left ? area.ymin : area.ymax;
    const double length = std::hypot(ex - sx, ey - sy);
    if (!(length > 0)) return;
    const double a = azimuth_from_deltas(ex - sx, ey - sy);
    double a_minus = a - 90, a_plus = a + 90;
    normalize_azimuth(a_minus);
    normalize_azimuth(a_plus);
    const double wx = 0.001 * std::fabs(area.xmax - area.xmin), wy = 0.001 * std::fabs(area.ymax - area.ymin);
    // The clip rectangle is a thousandth of each side larger than the area all round, so a panel
    // may end slightly outside: 1 unit for a side of 1000.
    const double rx1 = std::min(area.xmin, area.xmax) - wx, rx2 = std::max(area.xmin, area.xmax) + wx;
    const double ry1 = std::min(area.ymin, area.ymax) - wy, ry2 = std::max(area.ymin, area.ymax) + wy;
    // Starts at 1 because a panel through the corner itself would have next to no length. For a
    // diagonal of 100, a count of 4 with step 20 gives 20, 40, 60 and 80; spacing by 30 gives 30,
    // 60 and 90.
    for (int i = 1; count > 0 ? i <= count : i * step < length; ++i) {
        const double t = i * step;
        double px = 0, py = 0;
        point_at_azimuth(px, py, sx, sy, a, t);
        map_segment s;
        // Twice the diagonal in each direction reaches past the clip rectangle from any point on
        // the walk, so the clip alone decides where the panel ends.
        point_at_azimuth(s.x1, s.y1, px, py, a_minus, 2 * length);
        point_at_azimuth(s.x2, s.y2, px, py, a_plus, 2 * length);
        bool visible = false, clipped = false;
        clip_keeping_direction(s, rx1, rx2, ry1, ry2, visible, clipped);
        if (visible) add_panel({s.x1, s.y1}, {s.x2, s.y2});
    }
}

// Every check comes before the first panel is added, so a refused preset leaves the fence
// unchanged. An accepted one adds to the existing panels and does not replace them.
bool section_map_state::add_preset_panels(panel_preset preset)
{
    const bool fixed = read_setting_boolean("PANEL_SPACING", "FIXED");
    const int counter = read_setting_integer("PANEL_SPACING", "COUNTER");
    const double distance = read_setting_real("PANEL_SPACING", "DISTANCE");
    const bool axis = preset == panel_preset::ns || preset == panel_preset::ew || preset == panel_preset::grid;
    const bool diagonal = preset == panel_preset::ne_sw || preset == panel_preset::nw_se || preset == panel_preset::hatch;
    // A spacing that gives no step would never end the loops.
    if ((axis || diagonal) && !fixed && !(distance > 0)) {
        message_box(dialog_kind::error,
                    "Error: PANEL_SPACING DISTANCE must be above 0 when the panels are spaced by distance.");
        return false;
    }
    // The spacing divides by counter - 1, so a single panel would mean a division by zero.
    if (axis && fixed && counter < 2) {
        message_box(dialog_kind::error, "Error: PANEL_SPACING COUNTER must be at least 2 for N/S and E/W panels.");
        return false;
    }
    // A counter of 0 would be taken by add_diagonal_panels() as a request for spacing by step.
    if (diagonal && fixed && counter < 1) {
        message_box(dialog_kind::error, "Error: PANEL_SPACING COUNTER must be at least 1 for NE/SW and NW/SE panels.");
        return false;
    }
    const map_window& r = area;
    const double xmid = (r.xmin + r.xmax) / 2, ymid = (r.ymin + r.ymax) / 2;
    const double length = std::hypot(r.xmax - r.xmin, r.ymax - r.ymin);
    // The panels the preset would add, counted before any is made: a tiny
    // distance or a huge counter would make more than a fence plot can
    // draw legibly (or memory can hold).
    {
        // Must agree with the loops that make the panels. An extent of 100 at distance 30 gives
        // floor(3.33) + 1 = 4 axis panels; a diagonal of 100 at 25 gives ceil(4) - 1 = 3, as the
        // far corner is left out. The count stays a double so that a huge number cannot overflow
        // an int.
        const auto family = [&](double extent) -> double {
            if (fixed) return counter;
            return axis ? std::floor(std::fabs(extent) / distance) + 1 : std::ceil(length / distance) - 1;
        };
        double count = 0;
        if (preset == panel_preset::ns || preset == panel_preset::grid) count += family(r.xmax - r.xmin);
        if (preset == panel_preset::ew || preset == panel_preset::grid) count += family(r.ymax - r.ymin);
        if (diagonal) count += family(length) * (preset == panel_preset::hatch ? 2 : 1);
        if (!(count <= most_preset_panels)) {
            message_box(dialog_kind::error, "Error: PANEL_SPACING gives " + format_file_real(0, count) +
                                                " panels; a fence holds at most " + std::to_string(most_preset_panels) +
                                                ". Choose a larger DISTANCE or a smaller COUNTER.");
            return false;
        }
    }
    const auto ns = [&] { add_axis_panels(true, fixed ? (r.xmax - r.xmin) / (counter - 1) : distance, fixed ? counter : 0); };
    const auto ew = [&] { add_axis_panels(false, fixed ? (r.ymax - r.ymin) / (counter - 1) : distance, fixed ? counter : 0); };
    const auto diag = [&](bool top_left) {
        // Dividing by counter + 1 spreads the panels evenly between the two corners without
        // putting one on either.
        add_diagonal_panels(top_left, fixed ? length / (counter + 1) : distance, fixed ? counter : 0);
    };
    switch (preset) {
    // The name refers to the borders: these panels lie on the north and south edges and run west
    // to east.
    case panel_preset::ns_borders:
        add_panel({r.xmin, r.ymax}, {r.xmax, r.ymax});
        add_panel({r.xmin, r.ymin}, {r.xmax, r.ymin});
        break;
    case panel_preset::ew_borders:
        add_panel({r.xmin, r.ymin}, {r.xmin, r.ymax});
        add_panel({r.xmax, r.ymin}, {r.xmax, r.ymax});
        break;
    case panel_preset::cross:
        add_panel({r.xmin, ymid}, {r.xmax, ymid});
        add_panel({xmid, r.ymin}, {xmid, r.ymax});
        break;
    case panel_preset::diagonal:
        add_panel({r.xmin, r.ymin}, {r.xmax, r.ymax});
        add_panel({r.xmin, r.ymax}, {r.xmax, r.ymin});
        break;
    case panel_preset::ns: ns(); break;
    case panel_preset::ew: ew(); break;
    // The walk starts at the top left, so the panels across it run from north-east to south-west
    // in a square area; in other shapes they stay at right angles to the diagonal.
    case panel_preset::ne_sw: diag(true); break;
    case panel_preset::nw_se: diag(false); break;
    case panel_preset::grid:
        ns();
        ew();
        break;
    case panel_preset::hatch:
        diag(true);
        diag(false);
        break;
    }
    return true;
}

// Checks the lines, clips them to the project rectangle and stores them, and only then saves the
// swath and sets result. A refusal returns false before either of those, but clipping already done
// on the points or panels stays.
bool section_map_state::accept()
{
    const map_window rect = project_rectangle(area);
    if (mode == 1) {
        const profile_line l = read_profile_line();
        if (points_coincide(l.x1, l.y1, l.x2, l.y2)) {
            show_error_screen(0, "Error: The profile has zero length.");
            return false;
        }
        map_segment s{l.x1, l.y1, l.x2, l.y2};
        const map_segment before = s;
        if (clip_to_project(s, rect)) {
            // clip_to_project() also returns true for a profile wholly outside, which it leaves
            // unchanged, so the settings are written only when an end really moved.
            if (s.x1 != before.x1 || s.y1 != before.y1 || s.x2 != before.x2 || s.y2 != before.y2)
                write_profile(s);
            if (warn_user)
                message_box(dialog_kind::warning, "Error: One or more profile endpoints reside outside the project "
                                                  "area.\nProfile truncated accordingly.");
        }
    } else if (mode == 2) {
        if (points.size() < 2) {
            show_error_screen(0, "Less than 2 points selected.");
            return false;
        }
        bool any = false;
        // Neighbouring segments share a point, so the clipped end of one is the start of the next,
        // which is read afresh here. That keeps the polyline connected.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            map_segment s{points[i].x, points[i].y, points[i + 1].x, points[i + 1].y};
            if (!clip_to_project(s, rect)) continue;
            any = true;
            points[i] = {s.x1, s.y1};
            points[i + 1] = {s.x2, s.y2};
        }
        if (any && warn_user)
            message_box(dialog_kind::warning, "Error: One or more section endpoints outside the project area.\n"
                                              "Section truncated accordingly.");
        if (dm) dm->qSection.close();
        xy_object rows;
        for (const map_point& p : points) rows.add_point(p.x, p.y);
        if (!rows.save_to_section_table()) {
            message_box(dialog_kind::error, "Error: The section points could not be stored in the Section table.");
            return false;
        }
    } else {
        if (panels.empty()) {
            show_error_screen(0, "No panels selected.");
            return false;
        }
        bool any = false;
        // The clip stands to the left of the ||, so it runs for every panel; the other way round,
        // the first clipped panel would stop the rest from being clipped.
        for (map_segment& s : panels) any = clip_to_project(s, rect) || any;
        if (any && warn_user)
            message_box(dialog_kind::warning, "Error: One or more fence panel endpoints outside the project area.\n"
                                              "Panels truncated accordingly.");
        if (dm) dm->qFence.close();
        xy_pair_object rows;
        for (const map_segment& s : panels) rows.add_pair(s.x1, s.y1, s.x2, s.y2);
        if (!rows.save_to_fence_table()) {
            message_box(dialog_kind::error, "Error: The fence panels could not be stored in the Fence table.");
            return false;
        }
    }
    // Saved for all three kinds of line, and only once the checks and any table save have
    // succeeded.
    settings_store->write_float("LOG_PROFILE", "CLIP_DISTANCE", swath);
    result = true;
    return true;
}

// The one source of lines for drawing. A profile gives one segment as the settings hold it, even
// before a click; a section of n points gives n - 1, and none for fewer than two points.
std::vector<map_segment> section_map_state::segments() const
{
    std::vector<map_segment> out;
    if (mode == 1) {
        const profile_line l = read_profile_line();
        out.push_back({l.x1, l.y1, l.x2, l.y2});
    } else if (mode == 2) {
        // Adding 1 to i avoids subtracting from an unsigned size, which would wrap round for an
        // empty list.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            out.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
    } else {
        out = panels;
    }
    return out;
}

// The band reaches the swath distance to either side of the line and ends flush with it. A line
// from 0, 0 to 100, 0 with a swath of 10 has its corners at y = -10 and 10, at x = 0 and x = 100.
std::vector<map_point> section_map_state::swath_polygon(const map_segment& s) const
{
    const double a = azimuth_from_deltas(s.x2 - s.x1, s.y2 - s.y1);
    double a_plus = a + 90, a_minus = a - 90;
    normalize_azimuth(a_plus);
    normalize_azimuth(a_minus);
    std::vector<map_point> corners(4);
    // The corners go round the rectangle, both at the start and then both at the end with the
    // sides reversed; keeping the same side order at the end would make the outline cross itself.
    point_at_azimuth(corners[0].x, corners[0].y, s.x1, s.y1, a_plus, swath);
    point_at_azimuth(corners[1].x, corners[1].y, s.x1, s.y1, a_minus, swath);
    point_at_azimuth(corners[2].x, corners[2].y, s.x2, s.y2, a_minus, swath);
    point_at_azimuth(corners[3].x, corners[3].y, s.x2, s.y2, a_plus, swath);
    return corners;
}
