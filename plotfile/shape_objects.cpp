/*
 * Implements plot shapes defined by a centre point (circle, symbol) or by two corners (rectangle,
 * raster, grid). Loading copies the layer, points, style fields and visibility from a record and
 * then computes Bounds, which hit tests and resizing rely on. A resize runs BeginResize, then
 * DragHandle for each move, then EndResize: the first two work on a device rectangle for the
 * rubber outline, and only the last changes the shape. Handles 0 to 3 are the top left, top right,
 * bottom right and bottom left corners. Style defaults travel through a payload record filled from
 * the object's own fields.
 */
#include "plotfile/shape_objects.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "plotfile/plot_writer.h"

// Circle.

bool TVSCircle::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_circle_payload>(payload);
    Layer = r.layer;
    AddPoint({r.x, r.y});
    // Assigns only the circle_fields part of the object. The fill colour is kept in
    // TVSBase::Background instead, so loading, writing and both style methods carry it separately.
    static_cast<circle_fields&>(*this) = r;
    TVSBase::Background = r.fill_colour;
    Visible = r.box.visible != 0;
    // Must follow the point and the fields, because the bounds come from Points[0] and Radius.
    UpdateBounds(1.0);
    return true;
}

bool TVSCircle::WriteTo(g_primal_object& writer)
{
    // Without a centre there is nothing to write, and false tells the caller that no record was
    // made.
    if (Count <= 0) return false;
    writer.write_circle(Layer, Points[0], *this, TVSBase::Background, Visible);
    return true;
}

void TVSCircle::WriteStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_circle_payload>(static_cast<const circle_fields&>(*this));
    style.fill_colour = TVSBase::Background;
    write_style_fields(store, ClassName(), style);
}

void TVSCircle::ReadStyleDefaults(TCustomDefaults& store)
{
    // Filled from the circle first, so a field that read_style_fields leaves alone keeps its
    // present value when the record is copied back.
    auto style = record_with<plot_circle_payload>(static_cast<const circle_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<circle_fields&>(*this) = style;
    TVSBase::Background = style.fill_colour;
}

void TVSCircle::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    renderer.draw_circle(Layer, Points[0], *this, TVSBase::Background);
}

void TVSCircle::UpdateBounds(double)
{
    if (Count <= 0) {
        ResetBounds();
        return;
    }
    const xy_point c = Points[0];
    // The order is left, top, right, bottom, with top the larger y. Centre (5, 5) and Radius 2
    // give 3, 7, 7, 3.
    set_world_rect(Bounds, c.x - Radius, c.y + Radius, c.x + Radius, c.y - Radius);
    widen_owner();
}

void TVSCircle::BeginResize(vsk2can_object& renderer)
{
    // StartRect stays fixed during the drag; DragHandle derives every outline from it, so its
    // offsets are totals since the start and rounding does not add up.
    StartRect = bounds_to_device(renderer);
    DragRect = StartRect;
    renderer.overlay.clear();
    renderer.overlay.add_ellipse(DragRect);
}

// Turns the two offsets into one change of radius. An outward move on either axis is enough to
// grow, even when the other goes inwards: handle 0 with dx = -6 and dy = 2 grows by (6 + 2) / 2 =
// 4 pixels on each side.
void TVSCircle::DragHandle(rubber_overlay& overlay, int dx, int handle, int dy)
{
    // Screen y grows downwards: a corner moving outwards on either axis
    // grows the circle.
    bool grow = false;
    switch (handle) {
    case 0: grow = dx < 0 || dy < 0; break;
    case 1: grow = dx > 0 || dy < 0; break;
    case 2: grow = dx > 0 || dy > 0; break;
    case 3: grow = dx < 0 || dy > 0; break;
    default: break;
    }
    int c = (std::abs(dx) + std::abs(dy)) / 2;
    if (!grow) c = -c;
    DragRect = {StartRect.left - c, StartRect.top - c, StartRect.right + c, StartRect.bottom + c};
    // Also catches a rectangle turned inside out by shrinking too far; the outline then becomes a
    // 4 by 4 pixel circle around the starting centre.
    if (DragRect.right - DragRect.left < 4) {
        const int cx = (StartRect.left + StartRect.right) / 2;
        const int cy = (StartRect.top + StartRect.bottom) / 2;
        DragRect = {cx - 2, cy - 2, cx + 2, cy + 2};
    }
    overlay.clear();
    overlay.add_ellipse(DragRect);
}

// sx and sy are in plot units and run from the new position to the old one, so their signs are
// opposite to a movement: dragging the left side outwards gives sx > 0, the top side sy < 0. The
// size of the change is averaged as in DragHandle.
void TVSCircle::EndResize(int handle, double sx, double sy)
{
    // Plot y grows upwards.
    bool grow = false;
    switch (handle) {
    case 0: grow = sx > 0 || sy < 0; break;
    case 1: grow = sx < 0 || sy < 0; break;
    case 2: grow = sx < 0 || sy > 0; break;
    case 3: grow = sx > 0 || sy > 0; break;
    default: break;
    }
    const double d = (std::fabs(sx) + std::fabs(sy)) / 2;
    if (grow) Radius += d;
    else {
        Radius -= d;
        // Bounds still holds the old circle here, so this is a fifth of the old radius. Radius 10
        // with d = 14 would give -4 and becomes 20 / 10 = 2.
        if (Radius < 0) Radius = (Bounds.right - Bounds.left) / 10;
    }
    UpdateBounds(1.0);
}

// Symbol.

bool TVSSymbol::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_symbol_payload>(payload);
    Layer = r.layer;
    AddPoint({r.x, r.y});
    // Copies just the style and size fields; Width and Height must be in place before UpdateBounds
    // below.
    static_cast<symbol_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSSymbol::WriteTo(g_primal_object& writer)
{
    if (Count <= 0) return false;
    writer.write_symbol(Layer, Points[0], *this, Visible);
    return true;
}

void TVSSymbol::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(), record_with<plot_symbol_payload>(static_cast<const symbol_fields&>(*this)));
}

void TVSSymbol::ReadStyleDefaults(TCustomDefaults& store)
{
    // Starts from the symbol's current fields for the same reason as in the circle: what the store
    // does not change survives the copy back.
    auto style = record_with<plot_symbol_payload>(static_cast<const symbol_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<symbol_fields&>(*this) = style;
}

void TVSSymbol::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    renderer.draw_symbol(Layer, Line, Points[0].x, Points[0].y, Index, Width, Height, Angle, true);
}

void TVSSymbol::UpdateBounds(double)
{
    if (Count <= 0) {
        ResetBounds();
        return;
    }
    const xy_point c = Points[0];
    // The point is the centre, so half the size goes to each side: x = 10 and Width = 4 span 8 to
    // 12. Angle does not enter into the bounds.
    set_world_rect(Bounds, c.x - Width / 2, c.y + Height / 2, c.x + Width / 2, c.y - Height / 2);
    widen_owner();
}

void TVSSymbol::BeginResize(vsk2can_object& renderer)
{
    StartRect = bounds_to_device(renderer);
    DragRect = StartRect;
    renderer.overlay.clear();
    DrawRubberRect(renderer.overlay, DragRect);
}

// The opposite sides move by the mirrored offset, so the outline stays centred on the symbol. From
// {100, 100, 120, 120}, handle 2 with dx = 5 and dy = 3 gives {95, 97, 125, 123}.
void TVSSymbol::DragHandle(rubber_overlay& overlay, int dx, int handle, int dy)
{
    const device_rect s = StartRect;
    device_rect r = s;
    switch (handle) {
    case 0: r = {s.left + dx, s.top + dy, s.right - dx, s.bottom - dy}; break;
    case 1: r = {s.left - dx, s.top + dy, s.right + dx, s.bottom - dy}; break;
    case 2: r = {s.left - dx, s.top - dy, s.right + dx, s.bottom + dy}; break;
    case 3: r = {s.left + dx, s.top - dy, s.right - dx, s.bottom + dy}; break;
    default: break;
    }
    // Width and height are limited separately, so squeezing one axis to its 4 pixel minimum leaves
    // the other as dragged.
    if (r.right - r.left < 4) {
        const int cx = (s.left + s.right) / 2;
        r.left = cx - 2;
        r.right = cx + 2;
    }
    if (r.bottom - r.top < 4) {
        const int cy = (s.top + s.bottom) / 2;
        r.top = cy - 2;
        r.bottom = cy + 2;
    }
    DragRect = r;
    overlay.clear();
    DrawRubberRect(overlay, DragRect);
}

// Only the size changes; the centre in Points[0] stays. The left handles add sx and the right ones
// subtract it, the top handles subtract sy and the bottom ones add it, because the offsets run
// from new to old position.
void TVSSymbol::EndResize(int handle, double sx, double sy)
{
    if (handle == 0 || handle == 3) Width += sx;
    else if (handle == 1 || handle == 2) Width -= sx;
    if (handle == 0 || handle == 1) Height -= sy;
    else if (handle == 2 || handle == 3) Height += sy;
    UpdateBounds(1.0);
}

// The kinds on two corners.

void corner_object::take_corners(double x_min, double y_min, double x_max, double y_max)
{
    // Restarting the count makes these two points the first and second. The others rely on this
    // order: Points[0] holds the left x and the top (larger) y, Points[1] the right x and the
    // bottom y.
    Count = 0;
    AddPoint({x_min, y_max});
    AddPoint({x_max, y_min});
}

void corner_object::BeginResize(vsk2can_object& renderer)
{
    StartRect = bounds_to_device(renderer);
    DragRect = StartRect;
    renderer.overlay.clear();
    DrawRubberRect(renderer.overlay, DragRect);
}

// Unlike a symbol, only the two sides meeting at the handle move and the opposite corner stays
// put. The outline is not held to a minimum size.
void corner_object::DragHandle(rubber_overlay& overlay, int dx, int handle, int dy)
{
    device_rect r = StartRect;
    switch (handle) {
    case 0: r.left += dx; r.top += dy; break;
    case 1: r.right += dx; r.top += dy; break;
    case 2: r.right += dx; r.bottom += dy; break;
    case 3: r.left += dx; r.bottom += dy; break;
    default: break;
    }
    DragRect = r;
    overlay.clear();
    DrawRubberRect(overlay, DragRect);
}

// The top right and bottom left handles have no point of their own, so they change one coordinate
// in each: handle 1 takes the right x from Points[1] and the top y from Points[0]. Subtracting
// turns the new-to-old offset into the move; a right side at 10 with sx = -3 goes to 13.
void corner_object::EndResize(int handle, double sx, double sy)
{
    if (Count < 2) return;
    switch (handle) {
    case 0: Points[0].x -= sx; Points[0].y -= sy; break;
    case 1: Points[1].x -= sx; Points[0].y -= sy; break;
    case 2: Points[1].x -= sx; Points[1].y -= sy; break;
    case 3: Points[0].x -= sx; Points[1].y -= sy; break;
    default: break;
    }
    UpdateBounds(1.0);
}

// Rectangle.

bool TVSRectangle::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_rectangle_payload>(payload);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    static_cast<rectangle_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    // Decided after the bounds are set, so the caller learns when the record gave an empty shape;
    // circles, symbols and rasters report true regardless.
    return !IsEmpty();
}

bool TVSRectangle::WriteTo(g_primal_object& writer)
{
    if (Count < 2) return false;
    writer.write_rectangle(Layer, Points[0].x, Points[0].y, Points[1].x, Points[1].y, *this, Visible);
    return true;
}

void TVSRectangle::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(),
                       record_with<plot_rectangle_payload>(static_cast<const rectangle_fields&>(*this)));
}

void TVSRectangle::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_rectangle_payload>(static_cast<const rectangle_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<rectangle_fields&>(*this) = style;
}

// Only the outline counts as a hit, not the inside. With a box from 0 to 10 on both axes and a
// tolerance of 0.5, (5, 0.3) lies on the bottom edge while (5, 5) misses. The widened box is
// tested first, which spares the four edge tests for distant points.
bool TVSRectangle::HitTest(double x, double y)
{
    if (!Visible) return false;
    const double t = hit_tolerance();
    const world_rect& b = Bounds;
    if (x < b.left - t || x > b.right + t || y < b.bottom - t || y > b.top + t) return false;
    const xy_point p{x, y};
    const xy_point tl{b.left, b.top}, tr{b.right, b.top}, br{b.right, b.bottom}, bl{b.left, b.bottom};
    // A box of zero width or height has edges of no length: a point
    // within the tolerance of the box is then on it.
    if (b.left == b.right || b.top == b.bottom) return true;
    return point_near_line(tl, tr, p, t) || point_near_line(tr, br, p, t) || point_near_line(br, bl, p, t) ||
           point_near_line(bl, tl, p, t);
}

void TVSRectangle::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    // Taken from both corners to give smallest x, smallest y, largest x, largest y as loaded.
    renderer.draw_rectangle(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this);
}

// Raster.

TVSRaster::TVSRaster(int32_t layer, TVskList* owner) : corner_object(layer, owner) { Points.resize(2); }

// Sets the frame and the style fields only. Image is not touched here, so the picture bytes have
// to be put there separately.
bool TVSRaster::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_raster_payload>(payload);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    static_cast<raster_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSRaster::WriteTo(g_primal_object& writer)
{
    if (IsEmpty() || Count < 2) return false;
    try {
        writer.write_raster_stream(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this, &Image, Visible);
    } catch (const std::exception& e) {
        // Keeps the original text and adds what was being done; whatever standard exception came
        // in, a runtime_error goes out.
        throw std::runtime_error(std::string(e.what()) + " - saving bitmap.");
    }
    return true;
}

void TVSRaster::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(), record_with<plot_raster_payload>(static_cast<const raster_fields&>(*this)));
}

void TVSRaster::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_raster_payload>(static_cast<const raster_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<raster_fields&>(*this) = style;
}

void TVSRaster::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    // draw_raster gets the picture through this renderer member rather than an argument, so it has
    // to be filled before the call. Clearing it afterwards keeps the bytes from being taken for
    // another raster's.
    renderer.raster_stream = Image;
    renderer.draw_raster(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this);
    renderer.raster_stream.clear();
}

// Map grid.

bool TVSGrid::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_grid_payload>(payload);
    Layer = r.layer;
    // The corners go in as minimum x, minimum y, maximum x, maximum y, an order unlike that of the
    // grid's write and draw calls.
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    static_cast<grid_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return !IsEmpty();
}

bool TVSGrid::WriteTo(g_primal_object& writer)
{
    if (Count < 2) return false;
    // Both x values come first, then both y values, smaller before larger. The raster calls
    // alternate x and y instead; as all four are plain numbers, a mix-up would still compile.
    writer.write_grid(Layer, Points[0].x, Points[1].x, Points[1].y, Points[0].y, *this, Visible);
    return true;
}

void TVSGrid::WriteStyleDefaults(TCustomDefaults& store)
{
    // A copy, so switching its spacing flag below affects the stored defaults and not this grid.
    auto style = record_with<plot_grid_payload>(static_cast<const grid_fields&>(*this));
    // A new grid always starts with automatic spacings.
    style.AutoIntervals = true;
    write_style_fields(store, ClassName(), style);
}

void TVSGrid::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_grid_payload>(static_cast<const grid_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    // Brings in the spacing flag along with the other fields, so a grid given the stored defaults
    // takes its setting from there.
    static_cast<grid_fields&>(*this) = style;
}

void TVSGrid::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.draw_grid(Layer, Points[0].x, Points[1].x, Points[1].y, Points[0].y, *this);
}
