// Rotation matrices, the fit of the world box and the navigation state.
#include "viewer/window/ui/view_navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/number_text.h"
#include "viewer/scene/scene_object.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace {
constexpr double view_pi = 3.14159265358979323846;
double radians(double degrees) { return degrees * view_pi / 180.0; }

// The smaller of the two, or 1 when that is 0.
double smaller_or_one(double a, double b)
{
    const double m = std::min(a, b);
    return is_zero(m) ? 1.0 : m;
}

// The format must take an int precision followed by a double, as "%.*f" does. Text beyond 63
// characters is cut.
std::string printf_text(const char* format, int decimals, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, decimals, value);
    return buffer;
}
} // namespace

view_matrix identity_matrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

view_matrix rotation_y_matrix(double degrees)
{
    // The half turn makes azimuth 180 the identity, so azimuth 0 looks from the opposite side.
    const double a = radians(degrees + 180.0);
    const double c = std::cos(a), s = std::sin(a);
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

view_matrix rotation_x_matrix(double degrees)
{
    const double a = radians(degrees);
    const double c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

// Computes b times a. For the row vectors of vector_times_matrix this applies b first and a
// second, so the argument order matters to each caller.
view_matrix matrix_multiply(const view_matrix& a, const view_matrix& b)
{
    view_matrix product{};
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += b[r * 4 + k] * a[k * 4 + j];
            product[r * 4 + j] = sum;
        }
    return product;
}

view_matrix rotation_from_angles(double azimuth, double tilt)
{
    // Azimuth turns first, then tilt, so the tilt is about the screen's horizontal axis.
    return matrix_multiply(rotation_x_matrix(tilt), rotation_y_matrix(azimuth));
}

// Laid out for row vectors: 90 degrees about z takes (1, 0, 0) to (0, 1, 0). It turns the opposite
// way to rotation_x_matrix, so d degrees about x here equals -d there. The axis may have any
// length, as it is normalized first.
view_matrix rotation_about_axis(const TVertex3d& axis, double degrees)
{
    const TVertex3d n = normalize(axis);
    const double x = n.x, y = n.y, z = n.z;
    const double a = radians(degrees);
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    return {c + t * x * x,     t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, c + t * y * y,     t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, c + t * z * z,     0,
            0,                 0,                 0,                 1};
}

std::array<double, 4> vector_times_matrix(const std::array<double, 4>& v, const view_matrix& m)
{
    std::array<double, 4> out{};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) out[j] += v[k] * m[k * 4 + j];
    return out;
}

const std::array<preset_view, 14> preset_views = {{
    {"Above", "North-West", 315, 30},
    {"Above", "South-West", 225, 30},
    {"Above", "North-East", 45, 30},
    {"Above", "South-East", 135, 30},
    {"Below", "North-West", 315, -30},
    {"Below", "South-West", 225, -30},
    {"Below", "North-East", 45, -30},
    {"Below", "South-East", 135, -30},
    {"Plan View", "Above", 180, 90},
    {"Plan View", "Below", 0, -90},
    {"Compass Points", "North", 0, 0},
    {"Compass Points", "South", 180, 0},
    {"Compass Points", "East", 90, 0},
    {"Compass Points", "West", 270, 0},
}};

std::string exaggeration_number_text(double exaggeration)
{
    int n = 0;
    // Small values get more decimals: 0.05 has a rounded logarithm of -1 and prints with 3 as
    // 0.050, while 2.5 prints as 2.50. Zero, negative and infinite values keep n at 0 and so get 2
    // decimals.
    if (exaggeration > 0 && std::isfinite(exaggeration)) n = static_cast<int>(std::lround(std::log10(exaggeration)));
    const int decimals = n >= 0 ? 2 : std::min(2 - n, 8);
    return printf_text("%.*f", decimals, exaggeration);
}

// Widens flat sides of the caller's box in place, then derives the scale and shift that centre it
// on the origin.
scene_fit fix_scene_extents(TSceneExtent& box, bool stretch, double exaggeration)
{
    double lx = box.x_max - box.x_min;
    double ly = box.elevation_max - box.elevation_min;
    const double lz = box.northing_max - box.northing_min;
    if (is_zero(lx)) {
        // Half the smaller other side goes on each end: x from 5 to 5 with sides of 10 and 20
        // becomes 0 to 10. Without this the divisions below would be by zero.
        const double h = smaller_or_one(ly, lz) / 2;
        box.x_min -= h;
        box.x_max += h;
        lx = h;
    }
    if (is_zero(ly)) {
        const double h = smaller_or_one(lx, lz) / 2;
        box.elevation_min -= h;
        box.elevation_max += h;
        ly = h;
    }
    if (is_zero(lz)) {
        const double h = smaller_or_one(lx, ly) / 2;
        box.northing_min -= h;
        box.northing_max += h;
    }
    scene_fit fit;
    double sx = 1.0 / (box.x_max - box.x_min);
    double sy = 1.0 / (box.elevation_max - box.elevation_min);
    double sz = 1.0 / (box.northing_max - box.northing_min);
    // Both horizontal axes take the smaller scale, so the plan keeps its shape and its longer side
    // spans 1.
    sx = sz = std::min(sx, sz);
    fit.exaggeration = exaggeration;
    // Makes the height span 1 as well, ignoring the exaggeration passed in: 200 across and 20 high
    // give (1/20) / (1/200) = 10.
    if (stretch) fit.exaggeration = sy / sx;
    sy = sx;
    fit.scale[0] = sx;
    fit.scale[1] = sy;
    fit.scale[2] = sz;
    fit.translation[0] = -(box.x_min + box.x_max) * sx / 2;
    // scale[1] leaves the exaggeration out while this shift includes it, so elevations must be
    // multiplied by both to end up centred.
    fit.translation[1] = -(fit.exaggeration * sy * (box.elevation_min + box.elevation_max)) / 2;
    fit.translation[2] = -(box.northing_min + box.northing_max) * sz / 2;
    const std::string number = exaggeration_number_text(fit.exaggeration);
    fit.label = "Vertical Exag. = " + number;
    fit.hint = "Vertical Exageration = " + number;
    return fit;
}

// The positions are tied to zoom_box_choice: 0 to 3 are fixed zooms, 4 and 5 are factors.
const std::array<const char*, 6> zoom_items = {"400%", "200%", "100%", "50%", "+ (1.5X)", "- (0.75)"};

bool view_navigation::SetZoom(double value)
{
    if (is_negligible(value - zoom)) return false;
    zoom = value;
    return true;
}

void view_navigation::ZoomBy(double factor) { SetZoom(zoom * factor); }

std::string view_navigation::zoom_text() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f%%", zoom * 100);
    return buffer;
}

void view_navigation::apply_incremental(const view_matrix& increment)
{
    // The increment acts after the current rotation, so it turns about the screen's axes, not the
    // scene's.
    rotation = matrix_multiply(increment, rotation);
}

// Shrinks the longer direction: 800 x 400 gives aspect_x 0.5 and aspect_y 1. An empty size keeps
// the previous values.
void view_navigation::set_aspect(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const double r = static_cast<double>(width) / height;
    if (r > 1) {
        aspect_x = 1 / r;
        aspect_y = 1;
    } else {
        aspect_x = 1;
        aspect_y = r;
    }
}

// Switches the mode for this drag only, keeping the old one for mouse_up; the right button wins
// over shift. Returns true when a zoom band starts.
bool view_navigation::mouse_down(int x, int y, bool right_button, bool shift)
{
    dragging = true;
    last_x = x;
    last_y = y;
    saved_mode = mode;
    if (right_button)
        mode = mouse_mode::pan;
    else if (shift)
        mode = mouse_mode::zoom_box;
    if (mode != mouse_mode::zoom_box) return false;
    band = {x, y, x, y};
    return true;
}

bool view_navigation::mouse_move(int x, int y, int viewport_width, int viewport_height)
{
    if (!dragging) return false;
    bool changed = false;
    switch (mode) {
    case mouse_mode::zoom_box:
        band.x2 = x;
        band.y2 = y;
        return false;
    case mouse_mode::pan:
        if (viewport_width > 0 && viewport_height > 0) {
            // The viewport is 2 units wide, and dividing by aspect and zoom keeps the scene under
            // the pointer. y is subtracted below because window y grows downwards.
            pan_x += 2.0 * (x - last_x) / (viewport_width * aspect_x * zoom);
            pan_y -= 2.0 * (y - last_y) / (viewport_height * aspect_y * zoom);
            changed = true;
        }
        break;
    case mouse_mode::rotate: {
        const double dx = x - last_x, dy = y - last_y;
        const double angle = std::sqrt(dx * dx + dy * dy);
        if (angle > 0) {
            // The axis lies in the screen at right angles to the drag, with one degree per pixel:
            // a move of (3, 4) turns by 5 degrees.
            apply_incremental(rotation_about_axis({-dy, -dx, 0}, angle));
            changed = true;
        }
        break;
    }
    case mouse_mode::none:
        break;
    }
    last_x = x;
    last_y = y;
    return changed;
}

bool view_navigation::mouse_up(int viewport_width, int viewport_height)
{
    if (!dragging) return false;
    dragging = false;
    if (mode == mouse_mode::zoom_box) {
        const int a = std::max(std::abs(band.x2 - band.x1), std::abs(band.y2 - band.y1));
        const double e = viewport_width / aspect_x;
        const double l = viewport_height / aspect_y;
        // A click without a drag zooms by 1.5. The zoom has to be set before the pan lines, which
        // divide by the new value.
        SetZoom(a > 0 ? zoom * e / a : zoom * 1.5);
        if (e > 0 && l > 0) {
            pan_x -= 2 * ((band.x1 + band.x2) / 2.0 - e / 2) / e / zoom;
            pan_y -= 2 * (l / 2 - (band.y1 + band.y2) / 2.0) / l / zoom;
        }
        mode = mouse_mode::rotate;
    }
    // Gives back the mode from before a temporary one. If the zoom box was already the mode,
    // drawing a box uses it up and rotate stays.
    if (saved_mode != mouse_mode::zoom_box) mode = saved_mode;
    return true;
}

void view_navigation::arrow_key(arrow key)
{
    switch (key) {
    case arrow::left: apply_incremental(rotation_about_axis({0, 1, 0}, -1)); break;
    case arrow::right: apply_incremental(rotation_about_axis({0, 1, 0}, 1)); break;
    case arrow::up: apply_incremental(rotation_about_axis({1, 0, 0}, -1)); break;
    case arrow::down: apply_incremental(rotation_about_axis({1, 0, 0}, 1)); break;
    }
}

bool view_navigation::zoom_key(char character)
{
    if (character == '+') ZoomBy(1.5);
    else if (character == '-') ZoomBy(0.75);
    else return false;
    return true;
}

bool view_navigation::zoom_box_choice(int index, const std::string& typed)
{
    static constexpr double item_zooms[] = {4, 2, 1, 0.5};
    if (index >= 0 && index <= 3) {
        SetZoom(item_zooms[index]);
        return true;
    }
    if (index == 4) return ZoomBy(1.5), true;
    if (index == 5) return ZoomBy(0.75), true;
    if (typed.empty()) return false;
    // Only the first character counts, so "-50" is one step out, not a zoom of 50%.
    if (typed[0] == '+') return ZoomBy(1.5), true;
    if (typed[0] == '-') return ZoomBy(0.75), true;
    std::string text;
    for (char c : typed)
        if (c != '%') text.push_back(c);
    text = remove_thousand_separators(text);
    double value = 0;
    // A zoom of 0 would divide the pan and zoom-box steps by 0: refused
    // like text that is no number.
    if (!try_str_to_real(text, value) || !std::isfinite(value) || value == 0) return false;
    // Typed values are percentages: "150%" sets 1.5.
    SetZoom(std::fabs(value) / 100);
    return true;
}

// Resets the zoom but keeps the pan and the mouse mode; zoom_out resets those and keeps the
// rotation.
void view_navigation::select_view(double azimuth, double tilt)
{
    rotation = rotation_from_angles(azimuth, tilt);
    zoom = 1.0;
}

void view_navigation::zoom_out()
{
    zoom = 1.0;
    pan_x = pan_y = 0;
    mode = mouse_mode::rotate;
}

TVertex3d spin_axis(char button)
{
    switch (button) {
    case 'X': return {1, 0, 0};
    case 'Z': return {0, 0, -1};
    default: return {0, 1, 0};
    }
}

// 2 frames per second give 500 ms; 0 or less counts as 1 and gives 1000.
int spin_interval_ms(int frames_per_second) { return 1000 / std::max(frames_per_second, 1); }
