/*
 * Supplies the geometry, hit tests, handle marks and drag bands that the editable plot objects
 * share, and keeps line types and clip rectangles in a settings store. Points and Count are the
 * source data and UpdateBounds derives Bounds from them, so code that changes points has to run it
 * before hit tests, handles or drags see the change. A drag runs as BeginMove, DragMove and
 * EndMove: the first two work on device rectangles, and only the last alters the points. The owner
 * list is widened by each new box and lends its hit tolerance.
 */
#include "plotfile/plot_object_base.h"

#include <QPainter>
#include <QString>

#include <cmath>
#include <map>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "plotfile/plot_object_list.h"

int handle_half_size = 4;
int32_t size_drag_handle_colour = 255;
int32_t vertex_handle_colour = 65280;

// Integer division turns 96 pixels per inch into 4, the same as the initial value; the lower limit
// of 1 keeps marks visible when the resolution is below 24.
void init_handle_half_size(int pixels_per_inch) { handle_half_size = std::max(1, pixels_per_inch / 24); }

void set_world_rect(world_rect& r, double left, double top, double right, double bottom)
{
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
}

bool points_collinear(const xy_point& a, const xy_point& b, const xy_point& c, double tolerance)
{
    // Twice the signed area of the triangle: (0,0), (4,0), (0,3) gives 12. The tolerance is thus
    // compared with an area, not a distance, so one value is stricter for points that lie far
    // apart.
    const double twice_area = a.x * b.y + b.x * c.y + c.x * a.y - b.y * c.x - b.x * a.y - a.x * c.y;
    return std::fabs(twice_area) <= tolerance;
}

// Even-odd rule: counts the edges that a ray from p towards larger x crosses, and an odd count
// means inside. Starting j at n - 1 adds the closing edge, so the first vertex need not be
// repeated at the end.
bool point_in_polygon(const xy_point& p, const xy_point* v, int n)
{
    if (n < 3 || !v) return false;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Each edge includes its lower end and excludes its upper one, so a ray through a shared
        // vertex is not counted twice. Horizontal edges fail both tests, which also keeps the
        // division below from having a zero divisor.
        if (((v[i].y <= p.y && p.y < v[j].y) || (v[j].y <= p.y && p.y < v[i].y)) &&
            (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) > p.x - v[i].x)
            inside = !inside;
    }
    return inside;
}

double line_distance(const xy_point& a, const xy_point& b, const xy_point& p)
{
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // The negated test also catches a NaN length, which a comparison with zero would let through.
    if (!(length > 0)) return NAN;
    // Positive to the left of the direction from a to b, with y upwards: a (0,0), b (10,0), p
    // (3,2) gives 20 / 10 = 2.
    return ((a.y - b.y) * p.x + (b.x - a.x) * p.y + (b.y * a.x - a.y * b.x)) / length;
}

bool point_near_line(const xy_point& a, const xy_point& b, const xy_point& p, double tolerance)
{
    const double d = line_distance(a, b, p);
    return !std::isnan(d) && std::fabs(d) <= tolerance;
}

// Complements point_near_line, which treats the line as endless. A segment more than ten times
// longer in one direction is checked in that direction alone: for (0,0) to (100,5), 50 < 100
// leaves only x, so a point slightly above the thin y range still passes.
bool point_within_segment_span(const xy_point& a, const xy_point& b, const xy_point& p)
{
    const double dx = std::fabs(a.x - b.x);
    const double dy = std::fabs(a.y - b.y);
    const bool in_x = std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
    const bool in_y = std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    if (10 * dy < dx) return in_x;
    if (dy > 10 * dx) return in_y;
    return in_x && in_y;
}

TVSBase::TVSBase(int32_t layer, TVskList* owner) : Owner(owner), Layer(layer) {}

TVSBase::~TVSBase() = default;

bool TVSBase::HitTest(double x, double y)
{
    // The inverted box of an object without points fails here, as no x is both at least 1e27 and
    // at most -1e27.
    return Visible && x >= Bounds.left && x <= Bounds.right && y >= Bounds.bottom && y <= Bounds.top;
}

// Handles are numbered clockwise from the top left: 0, 1, 2, 3. HandleCursor relies on this order,
// and dx and dy are the tolerances in each direction.
int TVSBase::HitHandle(double dx, double dy, double x, double y)
{
    if (!Visible) return -1;
    auto near = [](double a, double b, double t) { return std::fabs(a - b) <= t; };
    if (near(x, Bounds.left, dx)) {
        if (near(y, Bounds.top, dy)) return 0;
        if (near(y, Bounds.bottom, dy)) return 3;
        // Nothing is lost by leaving early: the right-hand corners have the same two y values,
        // which have just failed.
        return -1;
    }
    if (near(x, Bounds.right, dx)) {
        if (near(y, Bounds.top, dy)) return 1;
        if (near(y, Bounds.bottom, dy)) return 2;
    }
    return -1;
}

bool TVSBase::InsideRect(const world_rect& r)
{
    return Visible && Bounds.left >= r.left && Bounds.right <= r.right && Bounds.bottom >= r.bottom &&
           Bounds.top <= r.top;
}

void TVSBase::DrawHandles(vsk2can_object& renderer, bool vertex)
{
    if (IsEmpty() || !Visible) return;
    DrawHandleMark(renderer, {Bounds.left, Bounds.top}, false, vertex);
    DrawHandleMark(renderer, {Bounds.right, Bounds.top}, false, vertex);
    DrawHandleMark(renderer, {Bounds.right, Bounds.bottom}, false, vertex);
    DrawHandleMark(renderer, {Bounds.left, Bounds.bottom}, false, vertex);
}

void TVSBase::UpdateBounds(double)
{
    if (Count <= 0) {
        ResetBounds();
        return;
    }
    // All four sides start at the first point, so left <= right and bottom <= top hold throughout
    // and one else-if per axis is enough.
    double left = Points[0].x, right = left, top = Points[0].y, bottom = top;
    for (int i = 1; i < Count; ++i) {
        const xy_point& p = Points[static_cast<size_t>(i)];
        if (p.x < left) left = p.x;
        else if (p.x > right) right = p.x;
        if (p.y < bottom) bottom = p.y;
        else if (p.y > top) top = p.y;
    }
    set_world_rect(Bounds, left, top, right, bottom);
    // The owner's extents only grow here; after a move they still include the former position.
    widen_owner();
}

bool TVSBase::IsEmpty() { return Count == 0 || Bounds.left > Bounds.right || Bounds.top < Bounds.bottom; }

// Only the last point is compared, so a closed outline may return to its first point. Bounds stays
// as it was until UpdateBounds runs.
int TVSBase::AddPoint(const xy_point& p)
{
    if (Count > 0) {
        const xy_point& last = Points[static_cast<size_t>(Count - 1)];
        if (p.x == last.x && p.y == last.y) return Count - 1;
    }
    // The array doubles when full, so that reading a long line costs a
    // few copies, not one per added point; it starts small, as most
    // objects hold one or two points.
    if (static_cast<size_t>(Count) >= Points.size()) Points.resize(std::max<size_t>(4, Points.size() * 2));
    Points[static_cast<size_t>(Count)] = p;
    return Count++;
}

void TVSBase::DeleteVertex(int) {}

// Opposite corners share a diagonal cursor. Any other number, including the -1 of HitHandle, means
// that the whole object is moved.
plot_cursor TVSBase::HandleCursor(int handle, int& drag_mode)
{
    if (handle == 0 || handle == 2) {
        drag_mode = drag_mode_resize;
        return plot_cursor::size_nwse;
    }
    if (handle == 1 || handle == 3) {
        drag_mode = drag_mode_resize;
        return plot_cursor::size_nesw;
    }
    drag_mode = drag_mode_move;
    return plot_cursor::arrow;
}

void TVSBase::BeginMove(vsk2can_object& renderer)
{
    StartRect = bounds_to_device(renderer);
    DragRect = StartRect;
    renderer.overlay.clear();
    DrawRubberRect(renderer.overlay, DragRect);
}

void TVSBase::DragMove(rubber_overlay& overlay, int dx, int dy)
{
    overlay.clear();
    // Offsets are applied to the fixed StartRect, not to the previous DragRect, so successive
    // mouse moves don't add up.
    DragRect = {StartRect.left + dx, StartRect.top + dy, StartRect.right + dx, StartRect.bottom + dy};
    DrawRubberRect(overlay, DragRect);
}

void TVSBase::EndMove(double dx, double dy)
{
    for (int i = 0; i < Count; ++i) {
        // The offset is start minus end, hence the subtraction: a drag from 10 to 15 passes -5,
        // and x grows by 5.
        Points[static_cast<size_t>(i)].x -= dx;
        Points[static_cast<size_t>(i)].y -= dy;
    }
    UpdateBounds(1.0);
}

namespace {
std::map<std::string, property_editor>& property_editors()
{
    // Built on the first call, so an editor can be registered even during static initialisation of
    // another unit.
    static std::map<std::string, property_editor> editors;
    return editors;
}
} // namespace

// A later registration replaces the earlier one for that class, and an empty function withdraws
// it.
void register_property_editor(const std::string& class_name, property_editor editor)
{
    if (editor) property_editors()[class_name] = std::move(editor);
    else property_editors().erase(class_name);
}

bool TVSBase::EditProperties(TVS2DFrm* window)
{
    const auto found = property_editors().find(ClassName());
    return found != property_editors().end() && found->second(*this, window);
}

void TVSBase::DrawHandleMark(vsk2can_object& renderer, const xy_point& p, bool first, bool vertex)
{
    QPainter* canvas = renderer.canvas();
    if (!canvas) return;
    const int x = renderer.x_to_device(p.x);
    const int y = renderer.y_to_device(p.y);
    const int h = handle_half_size;
    int32_t colour = vertex ? vertex_handle_colour : size_drag_handle_colour;
    // Turns 255 into 65280 and the reverse, so with the initial colours a first mark takes the
    // colour of the other handle kind.
    if (first) colour ^= 0xFFFF;
    canvas->save();
    // Not-xor on the raster: the mark's pixels become the inverse of
    // colour xor canvas, so a second mark restores them.
    canvas->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Smoothed edges would blend with the canvas, and a second mark could then not restore those
    // pixels.
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(windows_colour(colour));
    const QRect r(x - h, y - h, 2 * h, 2 * h);
    if (vertex) canvas->drawEllipse(r);
    else canvas->drawRect(r);
    canvas->restore();
}

device_rect TVSBase::bounds_to_device(const vsk2can_object& renderer) const
{
    return {renderer.x_to_device(Bounds.left), renderer.y_to_device(Bounds.top), renderer.x_to_device(Bounds.right),
            renderer.y_to_device(Bounds.bottom)};
}

void TVSBase::widen_owner_by(const world_rect& r)
{
    if (Owner) Owner->WidenBounds(r);
}

// Without an owner only exact hits count. With one, the value follows the scale of the list's last
// Draw.
double TVSBase::hit_tolerance() const { return Owner ? Owner->HitTolerance : 0.0; }

// A negative count becomes 0. Storage never shrinks, so raising the count again within it brings
// back old points, which the caller has to overwrite.
void TVSBase::set_count(int n)
{
    Count = std::max(0, n);
    if (Points.size() < static_cast<size_t>(Count)) Points.resize(static_cast<size_t>(Count));
}

void write_line_type_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                             const TLineTypeRec& value)
{
    store.WriteString(section, key, line_type_to_text(value));
}

void write_clip_rect_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                             const plot_clip_rect& value)
{
    store.WriteInteger(section, key + ".Left", value.left);
    store.WriteInteger(section, key + ".Top", value.top);
    store.WriteInteger(section, key + ".Right", value.right);
    store.WriteInteger(section, key + ".Bottom", value.bottom);
}

// Each side falls back on its own, so a partly stored rectangle mixes stored and default sides.
plot_clip_rect read_clip_rect_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                                      const plot_clip_rect& default_value)
{
    return {store.ReadInteger(section, key + ".Left", default_value.left),
            store.ReadInteger(section, key + ".Top", default_value.top),
            store.ReadInteger(section, key + ".Right", default_value.right),
            store.ReadInteger(section, key + ".Bottom", default_value.bottom)};
}

TLineTypeRec read_line_type_default(TCustomDefaults& store, const std::string& section, const std::string& key,
                                    const TLineTypeRec& default_value)
{
    const std::string text = store.ReadString(section, key, "");
    if (text.empty()) return default_value;
    // A value edited into something else than "STYLE/width/colour" with a
    // known style and a whole width gives the default.
    {
        const size_t first = text.find('/');
        if (first == std::string::npos) return default_value;
        const QString style = QString::fromStdString(text.substr(0, first)).trimmed().toUpper();
        if (style != "SOLID" && style != "DASH" && style != "DOT" && style != "DASHDOT" && style != "DASHDOTDOT")
            return default_value;
        const size_t second = text.find('/', first + 1);
        bool whole = false;
        // With no second slash the rest of the text is the width. For "DASH/2/255" this cuts out
        // "2"; for "DASH/" it yields nothing, the conversion fails and the default is returned.
        QString::fromStdString(text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                                   : second - first - 1))
            .trimmed()
            .toInt(&whole);
        if (!whole) return default_value;
    }
    // "STYLE/width/colour". A colour written as a number is taken as it
    // is; only a colour name needs the colour-name table.
    const size_t a = text.find('/');
    const size_t b = a == std::string::npos ? a : text.find('/', a + 1);
    if (b != std::string::npos) {
        const QString colour = QString::fromStdString(text.substr(b + 1)).trimmed();
        bool number = false;
        const int value = colour.toInt(&number);
        if (number) {
            TLineTypeRec t;
            // The "/0" keeps the text in its three-part form; the colour parsed from it is
            // replaced at once by the number read above.
            parse_line_type(text.substr(0, b) + "/0", t);
            t.colour = value;
            return t;
        }
    }
    TLineTypeRec t;
    parse_line_type(text, t);
    return t;
}

TLineTypeRec plain_line_type(int32_t width)
{
    TLineTypeRec t;
    t.style = 0;
    t.width = width;
    t.colour = 0;
    return t;
}

std::string short_text(const std::string& text)
{
    short_string255 s;
    s.set(text);
    return s.str();
}
