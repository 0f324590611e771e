// Vector routines, colour texts and vertex texts of the viewer.
#include "viewer/window/vector_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/message_box.h"
#include "core/number_text.h"
#include "viewer/window/viewer_text.h"

namespace {
constexpr double geometry_pi = 3.14159265358979323846;
// About 57.3: multiplying turns radians into degrees, dividing turns degrees into radians.
constexpr double degrees_per_radian = 180.0 / geometry_pi;
} // namespace

TVertex3d set_vertex(double x, double y, double z) { return {x, y, z}; }
TVector3f set_vertex_f(float x, float y, float z) { return {x, y, z}; }

TVertex3d vector_subtract(const TVertex3d& a, const TVertex3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVertex3d vector_add(const TVertex3d& a, const TVertex3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVertex3d scale_vector(const TVertex3d& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the arguments flips the
// sign. Parallel vectors give zero.
TVertex3d cross_product(const TVertex3d& a, const TVertex3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double vector_length(const TVertex3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TVertex3d normalize(const TVertex3d& v)
{
    const double length = vector_length(v);
    // Written as a negated comparison so that NaN is caught along with a zero length. The fallback
    // (1, 1, 1) is not of unit length.
    if (!(length > 1e-300)) return {1, 1, 1};
    return {v.x / length, v.y / length, v.z / length};
}

TVector3f normalize_to_single(const TVertex3d& v)
{
    const TVertex3d n = normalize(v);
    return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}

bool is_zero_vector(const TVertex3d& v) { return is_zero(v.x) && is_zero(v.y) && is_zero(v.z); }
// Equality is judged by is_zero on the difference, component by component, and opposition below on
// the sum: (0, 0, 1) and (0, 0, -1) add up to zero.
bool vectors_equal(const TVertex3d& a, const TVertex3d& b) { return is_zero_vector(vector_subtract(a, b)); }
bool vectors_opposite(const TVertex3d& a, const TVertex3d& b) { return is_zero_vector(vector_add(a, b)); }

// Gives a vector that is not parallel to the axis, for use in a cross product; it is not itself
// perpendicular. The diagonal serves unless the axis lies along it either way; then a vector with
// unequal components, shorter than one, takes its place.
TVertex3d perpendicular_seed(const TVertex3d& axis)
{
    const double d = 1.0 / std::sqrt(3.0);
    const TVertex3d diagonal{d, d, d};
    const TVertex3d unit = normalize(axis);
    if (vectors_equal(unit, diagonal) || vectors_opposite(unit, diagonal)) return {d * 0.9, d * 0.5, d * 0.7};
    return diagonal;
}

// The order of the points sets the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1), and
// swapping two points reverses it. Points on one line have a zero cross product and so get
// normalize's fallback.
TVertex3d triangle_normal(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3)
{
    return normalize(cross_product(vector_subtract(p1, p2), vector_subtract(p2, p3)));
}

TVector3f triangle_normal_f(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3)
{
    const TVertex3d n = triangle_normal(p1, p2, p3);
    return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}

// Half the length of the summed cross products of the corners, taken in cyclic order. For (0, 0,
// 0), (2, 0, 0), (0, 3, 0) only the middle product remains, (0, 0, 6), so the area is 3.
double triangle_area(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3)
{
    const TVertex3d sum =
        vector_add(vector_add(cross_product(p1, p2), cross_product(p2, p3)), cross_product(p3, p1));
    return vector_length(sum) / 2.0;
}

void swap_vertex_f(TVector3f& a, TVector3f& b) { std::swap(a, b); }

// Scales y alone, because y is the upward axis in the scene.
TVertex3d exaggerate_vertex(const TVertex3d& v, double factor) { return {v.x, v.y * factor, v.z}; }

double wrap_degrees(double angle)
{
    // Infinity and NaN come back unchanged; fmod would turn infinity into NaN. Finite angles end
    // within 0 to 360: -30 gives 330 and 725 gives 5.
    if (!std::isfinite(angle)) return angle;
    // A remainder first, so that a huge angle cannot loop for ever; the
    // loops then keep the rule (an angle of exactly 360 stays).
    if (angle > 720.0 || angle < -720.0) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360.0;
    while (angle > 360.0) angle -= 360.0;
    return angle;
}

// NaN fails both comparisons and is returned as it is.
double clamp_real(double value, double minimum, double maximum)
{
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

// Turns about x by a, then about y by b, both in radians; f is the z value after the first turn.
// With b = 0 and a quarter turn for a, (0, 1, 0) becomes (0, 0, 1).
TVertex3d rotate_by_two_angles(const TVertex3d& v, double b, double a)
{
    const double f = std::sin(a) * v.y + std::cos(a) * v.z;
    return {f * std::sin(b) + std::cos(b) * v.x, v.y * std::cos(a) - std::sin(a) * v.z,
            std::cos(b) * f - std::sin(b) * v.x};
}

// Map directions have up as their third part, the scene has it as y, so north moves to z.
TVertex3d map_direction_to_vertex(const map_direction& d) { return {d.east, d.up, d.north}; }

polar_pair polar_offset(double length, double angle) { return {std::sin(angle) * length, std::cos(angle) * length}; }

// Angles are in radians here, unlike direction_from_angles, which takes degrees. An angle of 0
// from the vertical points straight up, whatever the azimuth.
map_direction polar_to_xyz(double azimuth, double angle_from_vertical, double length)
{
    const double h = std::sin(angle_from_vertical) * length;
    return {std::sin(azimuth) * h, std::cos(azimuth) * h, length * std::cos(angle_from_vertical)};
}

map_direction direction_from_angles(double dip, double azimuth)
{
    const double d = dip / degrees_per_radian;
    const double a = azimuth / degrees_per_radian;
    return {std::cos(d) * std::sin(a), std::cos(d) * std::cos(a), std::sin(d)};
}

// Inverse of direction_from_angles, in degrees, with an upward direction giving a positive plunge.
// A zero vector returns false and leaves both outputs untouched.
bool angles_from_direction(double east, double north, double up, double& plunge, double& azimuth)
{
    const double length = std::sqrt(east * east + north * north + up * up);
    if (length == 0) return false;
    // Rounding can push the ratio just past 1, where asin would give NaN; hence the clamp.
    plunge = std::asin(std::clamp(up / length, -1.0, 1.0)) * degrees_per_radian;
    const double horizontal = std::sqrt(east * east + north * north);
    if (horizontal == 0) {
        azimuth = 0;
    } else if (east == 0) {
        azimuth = north >= 0 ? 0.0 : 180.0;
    } else {
        // asin covers -90 to 90 only, so southern directions are mirrored: east 1, north -1 gives
        // 45, then 135. East -1, north 1 gives -45, then 315.
        azimuth = std::asin(std::clamp(east / horizontal, -1.0, 1.0)) * degrees_per_radian;
        if (north < 0) azimuth = 180.0 - azimuth;
        if (azimuth >= 360.0) azimuth -= 360.0;
        if (azimuth < 0) azimuth += 360.0;
    }
    return true;
}

std::string gl_color_to_text(const TColor4f& color) { return std::to_string(gl_color_to_rgb(color)); }

// Reads the first token only. Text that is not a whole number shows a message and gives the marker
// colour with -1 in red, green and blue; a negative number gives the same marker silently.
TColor4f text_to_gl_color(const std::string& text)
{
    TColor4f result{-1, -1, -1, 1};
    std::string rest = text;
    std::string token;
    next_token(rest, token);
    int64_t value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // from_chars accepts a minus sign but no plus, so a plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (token.empty() || error != std::errc() || end != last) {
        message_box(dialog_kind::error, "'" + token + "' is not a valid integer value");
        return result;
    }
    if (value >= 0) result = rgb_to_gl_color(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF)));
    return result;
}

// The general real format: up to 15 significant digits, the current
// decimal separator.
std::string general_real_text(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    const std::string& decimal = current_locale_separators().decimal;
    // Whole numbers have no point and stay as they are; with a comma as separator 2.5 becomes
    // "2,5".
    const auto point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimal);
    return text;
}

std::string vertex_to_text(const TVertex3d& v)
{
    // Written as x, z, y, so the height comes last: {1, 2, 3} gives 1, 3, 2. text_to_vertex swaps
    // them back, so the two must change together.
    return general_real_text(v.x) + "\t" + general_real_text(v.z) + "\t" + general_real_text(v.y);
}

TVertex3d text_to_vertex(const std::string& text)
{
    std::string rest = text;
    // Each call takes its number off the front of rest, so these three lines must keep their
    // order.
    const double x = next_token_real(rest);
    const double y = next_token_real(rest);
    const double z = next_token_real(rest);
    return {x, z, y};
}
