/*
 * Loads, saves, draws and edits objects made of vertices. A line or scale bar takes both end
 * points from its record, while a polyline or polygon record brings only fields, so the vertices
 * have to be added afterwards; they reach a writer or renderer through its points list. A drag
 * starts with BeginMove or BeginResize, which copy the vertices in device units, goes on with
 * DragMove or DragHandle, which change only the copy, and ends with EndMove or EndResize, which
 * change Points in diagram units, drop the copies and update the bounds.
 */
#include "plotfile/line_objects.h"

#include <cmath>

#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"

namespace {

constexpr double collinear_tolerance = 1e-14;
constexpr double equal_tolerance = 1e-7;

// Compares each axis on its own: a difference of 5e-8 in x still counts as equal, one of 2e-7 does
// not. A NaN coordinate makes the points unequal.
bool near_equal(const xy_point& a, const xy_point& b)
{
    return std::fabs(a.x - b.x) <= equal_tolerance && std::fabs(a.y - b.y) <= equal_tolerance;
}

} // namespace

// Line.

bool TVSLine::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_line_payload>(payload);
    Layer = r.layer;
    LineType = r.LineType;
    AddPoint({r.x1, r.y1});
    AddPoint({r.x2, r.y2});
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSLine::WriteTo(g_primal_object& writer)
{
    if (Count < 2) return false;
    writer.write_line(Layer, LineType, Points[0].x, Points[0].y, Points[1].x, Points[1].y, Visible);
    return true;
}

void TVSLine::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(), record_with<plot_line_payload>(static_cast<const line_fields&>(*this)));
}

void TVSLine::ReadStyleDefaults(TCustomDefaults& store)
{
    // Starts from the present fields, so a field that read_style_fields leaves alone comes back
    // unchanged.
    auto style = record_with<plot_line_payload>(static_cast<const line_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<line_fields&>(*this) = style;
}

bool TVSLine::HitTest(double x, double y)
{
    if (!Visible) return false;
    const double t = hit_tolerance();
    // A cheap rejection before the segments are walked. It relies on Bounds being current, which
    // is why the edits below end with UpdateBounds.
    if (x < Bounds.left - t || x > Bounds.right + t || y < Bounds.bottom - t || y > Bounds.top + t) return false;
    const xy_point p{x, y};
    for (int i = 0; i + 1 < Count; ++i) {
        const xy_point& a = Points[static_cast<size_t>(i)];
        const xy_point& b = Points[static_cast<size_t>(i + 1)];
        if (point_within_segment_span(a, b, p) && point_near_line(a, b, p, t)) return true;
    }
    return false;
}

// Gives the index of the first vertex whose distance is at most dx across and dy upwards, or -1.
// With dx = 0.5 and x = 10, a vertex at 10.4 can match and one at 10.6 cannot; where handles
// overlap, the lower index wins.
int TVSLine::HitHandle(double dx, double dy, double x, double y)
{
    if (!Visible) return -1;
    for (int i = 0; i < Count; ++i) {
        const xy_point& v = Points[static_cast<size_t>(i)];
        if (std::fabs(x - v.x) <= dx && std::fabs(y - v.y) <= dy) return i;
    }
    return -1;
}

void TVSLine::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.draw_line(Layer, LineType, Points[0].x, Points[0].y, Points[1].x, Points[1].y);
}

void TVSLine::DrawHandles(vsk2can_object& renderer, bool vertex)
{
    if (!Visible || IsEmpty()) return;
    for (int i = 0; i < Count; ++i) DrawHandleMark(renderer, Points[static_cast<size_t>(i)], i == 0, vertex);
}

void TVSLine::DeleteVertex(int index)
{
    // Two vertices are the least that stay, so a plain line refuses every deletion.
    if (index < 0 || index >= Count || Count <= 2) return;
    Points.erase(Points.begin() + index);
    --Count;
    // Points can be longer than Count, for instance after TVSPolyfill::UpdateBounds has lowered
    // Count, so the unused tail is cut off here.
    Points.resize(static_cast<size_t>(Count));
    UpdateBounds(1.0);
}

plot_cursor TVSLine::HandleCursor(int handle, int& drag_mode)
{
    // A handle of -1, as HitHandle gives for a miss, falls through to moving the whole object.
    if (handle >= 0 && handle < Count) {
        drag_mode = drag_mode_resize;
        return plot_cursor::size_all;
    }
    drag_mode = drag_mode_move;
    return plot_cursor::arrow;
}

void TVSLine::show_drag_points(rubber_overlay& overlay) const
{
    overlay.clear();
    const size_t n = DragPoints.size();
    for (size_t i = 0; i + 1 < n; ++i) DrawRubberLine(overlay, DragPoints[i], DragPoints[i + 1]);
    // With two points the closing edge would only repeat the line already drawn.
    if (closed() && n > 2) DrawRubberLine(overlay, DragPoints[n - 1], DragPoints[0]);
}

void TVSLine::BeginResize(vsk2can_object& renderer)
{
    // StartPoints stays fixed during the drag as the origin for the offsets, while DragPoints
    // follows the mouse. Both have one entry per vertex, and the drag methods do nothing when
    // their sizes differ.
    StartPoints.resize(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        StartPoints[static_cast<size_t>(i)] = {renderer.x_to_device(Points[static_cast<size_t>(i)].x),
                                               renderer.y_to_device(Points[static_cast<size_t>(i)].y)};
    DragPoints = StartPoints;
    show_drag_points(renderer.overlay);
}

void TVSLine::BeginMove(vsk2can_object& renderer) { BeginResize(renderer); }

void TVSLine::DragMove(rubber_overlay& overlay, int dx, int dy)
{
    if (Count < 2 || DragPoints.size() != StartPoints.size()) return;
    // The offset counts from the start of the drag, not from the last call: a point at 100 dragged
    // with dx = 3 and then dx = 5 ends at 105, not 108.
    for (size_t i = 0; i < DragPoints.size(); ++i) DragPoints[i] = {StartPoints[i].x + dx, StartPoints[i].y + dy};
    show_drag_points(overlay);
}

void TVSLine::DragHandle(rubber_overlay& overlay, int dx, int vertex, int dy)
{
    if (vertex < 0 || static_cast<size_t>(vertex) >= DragPoints.size() || DragPoints.size() != StartPoints.size())
        return;
    const size_t v = static_cast<size_t>(vertex);
    DragPoints[v] = {StartPoints[v].x + dx, StartPoints[v].y + dy};
    show_drag_points(overlay);
}

void TVSLine::release_drag()
{
    StartPoints.clear();
    DragPoints.clear();
}

void TVSLine::EndMove(double dx, double dy)
{
    // The offset is subtracted, so a positive dx moves the object towards smaller x: 10 becomes 8
    // for dx = 2.
    for (int i = 0; i < Count; ++i) {
        Points[static_cast<size_t>(i)].x -= dx;
        Points[static_cast<size_t>(i)].y -= dy;
    }
    release_drag();
    UpdateBounds(1.0);
}

void TVSLine::EndResize(int vertex, double x, double y)
{
    // (x, y) is the new position itself, not an offset. An index outside the vertices moves
    // nothing, but the drag still ends and the bounds are still updated.
    if (vertex >= 0 && vertex < Count) Points[static_cast<size_t>(vertex)] = {x, y};
    release_drag();
    UpdateBounds(1.0);
}

// Polyline.

bool TVSPolyline::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_polyline_payload>(payload);
    Layer = r.layer;
    static_cast<line_fields&>(*this) = r;
    static_cast<polyline_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    return true;
}

void TVSPolyline::fill_point_list(g_primal_object& writer) const
{
    writer.points.Clear();
    // Stops at Count, not at Points.size(), so entries beyond the vertices in use stay out.
    for (int i = 0; i < Count; ++i) writer.points.Add(Points[static_cast<size_t>(i)]);
}

bool TVSPolyline::WriteTo(g_primal_object& writer)
{
    if (Count < 2) return false;
    fill_point_list(writer);
    // The list belongs to the writer and outlives this call, so it is emptied on failure too
    // before the exception goes on to the caller.
    try {
        writer.write_polyline(Layer, LineType, *this, Visible);
    } catch (...) {
        writer.points.Clear();
        throw;
    }
    writer.points.Clear();
    return true;
}

void TVSPolyline::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(),
                       record_with<plot_polyline_payload>(static_cast<const line_fields&>(*this),
                                                          static_cast<const polyline_fields&>(*this)));
}

void TVSPolyline::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_polyline_payload>(static_cast<const line_fields&>(*this),
                                                    static_cast<const polyline_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<line_fields&>(*this) = style;
    static_cast<polyline_fields&>(*this) = style;
    // A new polyline starts without a caption, smoothing or decorations,
    // whatever the last one edited had.
    const polyline_fields plain;
    Caption = plain.Caption;
    Smoothing = plain.Smoothing;
    AppendageType = plain.AppendageType;
}

void TVSPolyline::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    fill_point_list(renderer);
    renderer.draw_polyline(Layer, LineType, *this);
    renderer.points.Clear();
}

// Polygon.

bool TVSPolyfill::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_polyfill_payload>(payload);
    Layer = r.layer;
    static_cast<line_fields&>(*this) = r;
    static_cast<polyfill_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    return true;
}

bool TVSPolyfill::WriteTo(g_primal_object& writer)
{
    // Fewer than three vertices enclose no area, so no record is written.
    if (Count < 3) return false;
    fill_point_list(writer);
    try {
        writer.write_polyfill(Layer, LineType, *this, Visible);
    } catch (...) {
        writer.points.Clear();
        throw;
    }
    writer.points.Clear();
    return true;
}

void TVSPolyfill::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(),
                       record_with<plot_polyfill_payload>(static_cast<const line_fields&>(*this),
                                                          static_cast<const polyfill_fields&>(*this)));
}

void TVSPolyfill::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_polyfill_payload>(static_cast<const line_fields&>(*this),
                                                    static_cast<const polyfill_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<line_fields&>(*this) = style;
    static_cast<polyfill_fields&>(*this) = style;
}

bool TVSPolyfill::HitTest(double x, double y)
{
    // Calls the base test directly and so passes over TVSLine::HitTest: a point well inside the
    // polygon counts as a hit, not just one near an edge.
    return TVSBase::HitTest(x, y) && point_in_polygon({x, y}, Points.data(), Count);
}

void TVSPolyfill::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    fill_point_list(renderer);
    renderer.draw_polyfill(Layer, LineType, *this);
    renderer.points.Clear();
}

void TVSPolyfill::UpdateBounds(double scale)
{
    // The outline closes itself, so a repeated first vertex at the end is surplus: A, B, C, A
    // leaves Count at 3. The loop also compares the first vertex with itself, so a polygon whose
    // points all coincide ends with Count 0.
    TVSBase::UpdateBounds(scale);
    while (Count > 0 && near_equal(Points[static_cast<size_t>(Count - 1)], Points[0])) --Count;
}

int TVSPolyfill::AddPoint(const xy_point& p)
{
    // After (0,0) and (1,0), the point (2,0) takes the place of (1,0) and Count stays 2. The
    // result is 0 whenever no vertex was added, so it cannot serve as proof of a new one.
    if (Count > 1 && points_collinear(Points[static_cast<size_t>(Count - 2)], Points[static_cast<size_t>(Count - 1)],
                                      p, collinear_tolerance)) {
        Points[static_cast<size_t>(Count - 1)] = p;
        return 0;
    }
    // Also catches a repeat of the only vertex so far, which the test above passes over because it
    // needs two.
    if (Count >= 1 && near_equal(p, Points[static_cast<size_t>(Count - 1)])) return 0;
    return TVSBase::AddPoint(p);
}

// Scale bar.

bool TVSScalebar::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_scalebar_payload>(payload);
    Layer = r.layer;
    AddPoint({r.start_x, r.start_y});
    AddPoint({r.end_x, r.end_y});
    static_cast<scalebar_fields&>(*this) = r;
    // The record's visible flag is kept, so that a hidden scale bar stays
    // hidden when its plot is opened again.
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSScalebar::WriteTo(g_primal_object& writer)
{
    if (IsEmpty() || Count < 2) return false;
    writer.write_scalebar(Layer, Points[0], Points[1], *this, Visible);
    return true;
}

void TVSScalebar::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    // Has to come before the drawing call, so that the box read back afterwards covers this bar
    // alone.
    reset_drawn_box();
    renderer.draw_scalebar(Layer, Points[0], Points[1], *this);
    plot_box_tail drawn;
    get_drawn_box(drawn);
    // Only a box with its edges in order may widen the owner's extents.
    if (Owner && drawn.x_min <= drawn.x_max && drawn.y_min <= drawn.y_max) {
        world_rect r;
        set_world_rect(r, drawn.x_min, drawn.y_max, drawn.x_max, drawn.y_min);
        widen_owner_by(r);
    }
}

void TVSScalebar::WriteStyleDefaults(TCustomDefaults& store)
{
    // The standard values go into this copy, so the bar being edited keeps its own tick size and
    // title.
    auto style = record_with<plot_scalebar_payload>(static_cast<const scalebar_fields&>(*this));
    // A new scale bar starts with the standard tick size and title, not
    // those of the last bar edited.
    style.TickSize = 1.5;
    style.Title = "Title";
    write_style_fields(store, ClassName(), style);
}

void TVSScalebar::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_scalebar_payload>(static_cast<const scalebar_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<scalebar_fields&>(*this) = style;
}
