/*
 * Measures a line of text as a rotated rectangle in diagram units and implements the text object
 * that uses it. Loading, resizing and a change of vertical exaggeration all lead to UpdateBounds,
 * which calls rotated_text_box, stores the result in Bounds and then widens the owner. A resize
 * runs in order: BeginResize records the starting rectangle, DragHandle derives each rubber
 * rectangle from it, and EndResize turns the drag into a new height and anchor. The text, its
 * height and its alignments live in the text_fields base, which is copied as a whole to and from
 * records and style defaults.
 */
#include "plotfile/text_object.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/status.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"
#include "plotfile/text_metrics.h"

namespace {

// Sine and cosine of whole degrees, exact at the multiples of 90.
void sin_cos_degrees(int angle, double& s, double& c)
{
    // The remainder keeps the sign of the angle, so -90 is brought to 270 and still meets an exact
    // case.
    int a = angle % 360;
    if (a < 0) a += 360;
    // Computed values would leave tiny remainders, such as a cosine of about 6e-17 at 90 degrees,
    // and skew the box of ordinary horizontal text.
    switch (a) {
    case 0: s = 0; c = 1; return;
    case 90: s = 1; c = 0; return;
    case 180: s = 0; c = -1; return;
    case 270: s = -1; c = 0; return;
    default: break;
    }
    const double r = a * std::numbers::pi / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}

} // namespace

double text_advance_width(int em_pixels, const std::string& text)
{
    const plot_measuring_font& font = plot_measuring_font::instance();
    if (!font.ok()) {
        status_message("ERROR: TextWidth - " + font.error());
        return 0;
    }
    return static_cast<double>(font.text_width(text, em_pixels));
}

double min_of_four(double a, double b, double c, double d) { return std::min(std::min(a, b), std::min(c, d)); }
double max_of_four(double a, double b, double c, double d) { return std::max(std::max(a, b), std::max(c, d)); }

int measuring_screen_height()
{
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int h = screen->size().height();
            if (h > 0) return h;
        }
    }
    return 768;
}

void rotated_text_box(const std::string&, int, double height, int angle, int32_t h_align, int32_t v_align,
                      const std::string& text, double x, double y, double scale, double& left, double& top,
                      double& right, double& bottom)
{
    // Large heights are measured reduced by powers of ten and scaled
    // back, as a font on the screen can only be so large. A height that
    // is not finite measures as 0.
    double reduced = std::isfinite(height) ? height : 0.0;
    int n = 0;
    // On a screen 768 high the limit is 76.8, so a height of 500 is measured as 50 with n = 1, and
    // the results are multiplied by 10 once.
    const double limit = measuring_screen_height() / 10.0;
    while (limit < reduced) {
        reduced /= 10;
        ++n;
    }
    // m is the number of font pixels per diagram unit, and dividing by it later leads back to
    // diagram units. Below 36/2048 the coarse factor would give less than half a pixel and round
    // to an em of 0, so the fine one is used. A height of 0.5 gives 14.2, hence 14 pixels; a
    // height of 0.01 gives 20.
    const double m = reduced * 2048 >= 36 ? 256.0 / 9.0 : 2048.0;
    const double em = std::nearbyint(reduced * m);
    // The range check comes before the cast, since converting a double that does not fit into an
    // int is undefined.
    const int em_pixels = std::fabs(em) < 1e9 ? std::abs(static_cast<int>(em)) : 0;
    const device_text_metrics metrics = plot_measuring_font::instance().metrics(em_pixels);
    const double leading = metrics.external_leading + metrics.internal_leading;
    // As internal leading is ascent + descent - em, this equals em - descent - external leading.
    // It is the extent of the box across the line, while w is the extent along it.
    double o = metrics.ascent - leading;
    double w = text_advance_width(em_pixels, text);
    for (int i = 0; i < n; ++i) {
        o *= 10;
        w *= 10;
    }

    double s, c;
    sin_cos_degrees(angle, s, c);
    double tx = x, ty = y;
    // The line runs along (s, c) and the box extends from it along (c, -s): at 90 degrees, to the
    // right and downwards. Alignment 0 therefore has the anchor at the top left, and 1 and 2 move
    // the start back by half or all of the extent.
    if (v_align == 1) {
        tx = x - c * o / 2 / m;
        ty = y + s * o / 2 / m;
    } else if (v_align == 2) {
        tx = x - c * o / m;
        ty = y + s * o / m;
    }
    if (h_align == 1) {
        tx -= s * w / 2 / m;
        ty -= c * w / 2 / m;
    } else if (h_align == 2) {
        tx -= s * w / m;
        ty -= c * w / m;
    }
    // The other three corners, from the start point (tx, ty). The smallest and largest coordinates
    // of the four give an upright box around the rotated one. With no font, o and w are 0 and the
    // box shrinks to the anchor.
    const double x2 = tx + s * w / m, y2 = ty + c * w / m;
    const double x3 = tx + c * o / m, y3 = ty - s * o / m;
    const double x4 = tx + c * o / m + s * w / m, y4 = ty - s * o / m + c * w / m;
    left = min_of_four(tx, x2, x3, x4);
    right = max_of_four(tx, x2, x3, x4);
    bottom = min_of_four(ty, y2, y3, y4);
    top = max_of_four(ty, y2, y3, y4);

    if (std::fabs(scale - 1) > 1e-7 && scale > 0) {
        // A scale above 1 divides the box height and one below 1 multiplies its width, so either
        // way the box only shrinks. The aligned edge, or the anchor as centre, stays in place: at
        // scale 2 a top-aligned box keeps its top and loses the lower half.
        if (scale > 1) {
            const double l = (top - bottom) / scale;
            if (v_align == 0) bottom = top - l;
            else if (v_align == 1) {
                bottom = y - l / 2;
                top = bottom + l;
            } else if (v_align == 2) top = bottom + l;
        } else {
            const double l = (right - left) * scale;
            if (h_align == 0) right = left + l;
            else if (h_align == 1) {
                left = x - l / 2;
                right = left + l;
            } else if (h_align == 2) left = right - l;
        }
    }
}

TVsText::TVsText(int32_t layer, TVskList* owner) : TVSBase(layer, owner) {}

bool TVsText::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_text_payload>(payload);
    Layer = r.layer;
    AddPoint({r.x, r.y});
    // Copies all the shared text fields in one go. This must come before UpdateBounds, which
    // measures them.
    static_cast<text_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVsText::WriteTo(g_primal_object& writer)
{
    if (IsEmpty()) return false;
    // Receives the box that the writer works out; it is dropped here and Bounds stays as it was.
    double l, t, r, b;
    writer.write_text(Layer, Points[0], *this, l, t, r, b, Visible);
    return true;
}

void TVsText::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(), record_with<plot_text_payload>(static_cast<const text_fields&>(*this)));
}

void TVsText::ReadStyleDefaults(TCustomDefaults& store)
{
    // Starts from the current fields, so whatever read_style_fields leaves alone keeps its value.
    auto style = record_with<plot_text_payload>(static_cast<const text_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<text_fields&>(*this) = style;
}

void TVsText::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty()) return;
    renderer.draw_text(Layer, HAlign, Points[0].x, Points[0].y, TextHeight, Angle, VAlign, Foreground, Opaque,
                       Background, Text);
}

void TVsText::DrawHandles(vsk2can_object& renderer, bool vertex)
{
    // Measures again only when the exaggeration differs from the one last seen, not at every
    // drawing of the handles.
    if (std::fabs(renderer.vertical_exaggeration - CachedExaggeration) > 1e-7) {
        CachedExaggeration = renderer.vertical_exaggeration;
        UpdateBounds(1.0);
    }
    TVSBase::DrawHandles(renderer, vertex);
}

void TVsText::UpdateBounds(double scale)
{
    // Without an anchor there is no Points[0] to measure from.
    if (Count <= 0) {
        ResetBounds();
        return;
    }
    double l, t, r, b;
    rotated_text_box(FontName, FontStyle, TextHeight, whole_degrees(Angle), HAlign, VAlign, Text, Points[0].x,
                     Points[0].y, scale, l, t, r, b);
    set_world_rect(Bounds, l, t, r, b);
    widen_owner();
}

void TVsText::BeginResize(vsk2can_object& renderer)
{
    StartRect = bounds_to_device(renderer);
    DragRect = StartRect;
    renderer.overlay.clear();
    DrawRubberRect(renderer.overlay, DragRect);
}

void TVsText::DragHandle(rubber_overlay& overlay, int dx, int handle, int dy)
{
    // Starts from StartRect each time, so dx and dy must be the whole movement since BeginResize,
    // not the step since the last call.
    device_rect r = StartRect;
    // Handles count round the box from the top left: 0 top left, 1 top right, 2 bottom right, 3
    // bottom left.
    const bool moves_left = handle == 0 || handle == 3;
    const bool moves_top = handle == 0 || handle == 1;
    if (moves_left) r.left += dx;
    else r.right += dx;
    if (moves_top) r.top += dy;
    else r.bottom += dy;
    // A centred text grows on both sides.
    if (HAlign == 1) {
        if (moves_left) r.right -= dx;
        else r.left -= dx;
    }
    if (VAlign == 1) {
        if (moves_top) r.bottom -= dy;
        else r.top -= dy;
    }
    // Keeps the rectangle from closing up by moving the dragged side back. With the right side at
    // 100 and the left dragged to 97, the left goes to 92.
    if (r.right - r.left < 8) {
        if (HAlign == 1) {
            r.left -= 4;
            r.right += 4;
        } else if (moves_left) r.left = r.right - 8;
        else r.right = r.left + 8;
    }
    if (r.bottom - r.top < 8) {
        if (VAlign == 1) {
            r.top -= 4;
            r.bottom += 4;
        } else if (moves_top) r.top = r.bottom - 8;
        else r.bottom = r.top + 8;
    }
    DragRect = r;
    overlay.clear();
    DrawRubberRect(overlay, DragRect);
}

void TVsText::EndResize(int handle, double sx, double sy)
{
    if (Count <= 0) return;
    // The angle reduced by 90 while above 90, in one step: subtracting
    // 90 at a time never ends for a huge or infinite angle read from a
    // file.
    double a = std::isfinite(Angle) ? Angle : 0.0;
    if (a > 90) {
        a = std::fmod(a, 90.0);
        if (a == 0) a = 90;
    }
    const double s = std::sin(a * std::numbers::pi / 180.0);
    const double c = std::cos(a * std::numbers::pi / 180.0);
    // The height follows the drag across the line: sy when the text is nearer horizontal, sx when
    // nearer vertical. At 90 degrees d is sy, at 0 it is sx.
    const double d = s > c ? s * sy : c * sx;
    if (handle == 0 || handle == 1) TextHeight -= d;
    else if (handle == 2 || handle == 3) TextHeight += d;
    // The anchor moves only when the dragged side is the one it lies on. A centred text keeps its
    // anchor, in line with the rubber rectangle growing on both sides.
    if ((HAlign == 0 && (handle == 0 || handle == 3)) || (HAlign == 2 && (handle == 1 || handle == 2)))
        Points[0].x -= sx;
    if ((VAlign == 0 && (handle == 0 || handle == 1)) || (VAlign == 2 && (handle == 2 || handle == 3)))
        Points[0].y -= sy;
    UpdateBounds(1.0);
}
