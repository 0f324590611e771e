#include "plotfile/colour_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/error_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "plotfile/plot_services.h"
#include "plotfile/plot_writer.h"
#include "plotfile/xy_readers.h"

namespace {

// The colour-fill table files of the xy readers.
colour_table_routines file_routines()
{
    return {[](std::string& name) {
                return find_colour_table(name, 255, [](const std::string& question) {
                    return ask_yes_no(dialog_kind::warning, question, false);
                });
            },
            [](const std::string& name) {
                // A table cut at its capacity is drawn with a warning; one
                // that cannot be read ends the drawing.
                const io_error error = load_colour_fill_table(name);
                if (error.code == io_error_code::too_large) show_io_error(error, dialog_kind::warning);
                else if (error) throw std::runtime_error(error.text);
                const colour_fill_table& loaded = current_colour_fill_table();
                colour_table table;
                for (int i = 1; i <= loaded.count; ++i)
                    table.push_back({loaded.entries[i].low, loaded.entries[i].high, loaded.entries[i].colour});
                return table;
            }};
}

const colour_table_routines& table_routines()
{
    static const colour_table_routines files = file_routines();
    const colour_table_routines& installed = plot_hooks().colour_tables;
    return installed.find && installed.load ? installed : files;
}

// Levels this far above the number of contours all have the colour of
// the scale's top: the last band's component has passed 280 there even
// at its smallest step of 1, where every scheme's colour stops changing.
constexpr int64_t levels_beyond_scale = 300;

// More contour levels than this are not drawn: a plot cannot show them,
// and a damaged record must not keep the drawing busy for hours.
constexpr double max_contour_levels = 1e6;

// The interval is divided by 10 at most this often while it is settled.
constexpr int max_interval_reductions = 400;

xyz_point at_level(const xyz_point& p, const xyz_point& q, double z)
{
    const double f = (z - p.z) / (q.z - p.z);
    return {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), z};
}

// One side of a Sutherland-Hodgman clip: keeps the part with z >= limit
// (above) or z <= limit (below), boundary included.
std::vector<xyz_point> clip_polygon(const std::vector<xyz_point>& in, double limit, bool above)
{
    std::vector<xyz_point> out;
    if (in.empty()) return out;
    auto inside = [&](const xyz_point& p) { return above ? p.z >= limit : p.z <= limit; };
    const xyz_point* s = &in.back();
    for (const xyz_point& e : in) {
        const bool e_in = inside(e);
        const bool s_in = inside(*s);
        if (e_in) {
            if (!s_in) out.push_back(at_level(*s, e, limit));
            out.push_back(e);
        } else if (s_in) {
            out.push_back(at_level(*s, e, limit));
        }
        s = &e;
    }
    return out;
}

bool same_place(const xyz_point& a, const xyz_point& b) { return a.x == b.x && a.y == b.y; }

double twice_area(const std::vector<xyz_point>& p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const xyz_point& a = p[i];
        const xyz_point& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// A corner that can be drawn: numbers throughout and a value that is not
// the null value (the triangle list refuses those; a file may hold them).
bool drawable_corner(const xyz_point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !is_null_value(p.z);
}

// Triangle i of the list into t; true when all its corners can be drawn.
bool drawable_triangle(const TTriangleList& list, int64_t i, TTriangleRec& t)
{
    std::memcpy(&t, list.data() + i * static_cast<int64_t>(sizeof t), sizeof t);
    return drawable_corner(t.p1) && drawable_corner(t.p2) && drawable_corner(t.p3);
}

} // namespace

bool find_colour_table_file(std::string& name)
{
    const colour_table_routines& r = table_routines();
    if (!r.find || !r.load) return false;
    return r.find(name);
}

colour_table load_colour_table_file(const std::string& name)
{
    const colour_table_routines& r = table_routines();
    if (!r.load) return {};
    return r.load(name);
}

// Level colours

colour_level_scale::colour_level_scale(int32_t scheme, int64_t contours, int32_t false_colour, int32_t true_colour)
    : scheme_(scheme), false_colour_(false_colour), true_colour_(true_colour)
{
    levels_per_band_ = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(static_cast<double>(contours) / 5.0)));
    last_band_levels_ = contours - 4 * levels_per_band_;
    step_ = 255 / levels_per_band_;
    last_step_ = last_band_levels_ > 0 ? 255 / last_band_levels_ : 255;
}

int32_t colour_level_scale::colour(int64_t level) const
{
    if (level < 0) return bottom_colour();
    const int64_t band = std::min<int64_t>(5, level / levels_per_band_ + 1);
    const int64_t step = band == 5 ? last_step_ : step_;
    const int64_t v = std::max<int64_t>(0, step * (level - (band - 1) * levels_per_band_));
    return band_colour(static_cast<int>(band), v);
}

int32_t colour_level_scale::bottom_colour() const { return band_colour(1, 0); }

int32_t colour_level_scale::band_colour(int band, int64_t v) const
{
    switch (scheme_) {
    case 8:
        return band <= 3 ? false_colour_ : true_colour_;
    case 6:
    case 7: {
        const double grey = std::nearbyint(50.0 * static_cast<double>(v) / 255.0) + 50.0 * (band - 1);
        const int g = static_cast<int>(std::clamp(grey, 0.0, 255.0));
        return scheme_ == 6 ? windows_rgb(g, g, g) : windows_rgb(255 - g, 255 - g, 255 - g);
    }
    case 3: {
        if (v >= 256) return windows_rgb(255, 0, 255);
        const int c = static_cast<int>(v);
        switch (band) {
        case 1: return windows_rgb(255, c, 0);
        case 2: return windows_rgb(255 - c, 255, 0);
        case 3: return windows_rgb(0, 255, c);
        case 4: return windows_rgb(0, 255 - c, 255);
        default: return windows_rgb(c, 0, 255);
        }
    }
    default: {  // 2, and the schemes that have no colours of their own
        if (v >= 256) return windows_rgb(255, 0, 0);
        const int c = static_cast<int>(v);
        switch (band) {
        case 1: return windows_rgb(255 - c, 0, 255);
        case 2: return windows_rgb(0, c, 255);
        case 3: return windows_rgb(0, 255, 255 - c);
        case 4: return windows_rgb(c, 255, 0);
        default: return windows_rgb(255, 255 - c, 0);
        }
    }
    }
}

// Table clipping

std::vector<xyz_point> clip_triangle_to_range(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3,
                                              double low, double high)
{
    if (low > high) std::swap(low, high);
    const double z_lo = std::min({p1.z, p2.z, p3.z});
    const double z_hi = std::max({p1.z, p2.z, p3.z});
    if (!(z_hi >= low && z_lo <= high)) return {};
    std::vector<xyz_point> piece{p1, p2, p3};
    if (z_lo < low) piece = clip_polygon(piece, low, true);
    if (z_hi > high) piece = clip_polygon(piece, high, false);
    // A corner or an edge on the boundary comes out doubled.
    std::vector<xyz_point> out;
    for (const xyz_point& p : piece)
        if (out.empty() || !same_place(out.back(), p)) out.push_back(p);
    while (out.size() > 1 && same_place(out.front(), out.back())) out.pop_back();
    if (out.size() < 3 || twice_area(out) == 0) return {};
    return out;
}

// The colour-fill sink

void g_primal_object::fill_from_colour_table(int32_t layer, const colour_table& table)
{
    const int64_t count = triangles.Count();
    for (size_t e = 0; e < table.size(); ++e) {
        const colour_table_entry& entry = table[e];
        for (int64_t i = 0; i < count; ++i) {
            TTriangleRec t;
            if (!drawable_triangle(triangles, i, t)) continue;
            const std::vector<xyz_point> piece = clip_triangle_to_range(t.p1, t.p2, t.p3, entry.low, entry.high);
            for (size_t k = 1; k + 1 < piece.size(); ++k)
                draw_triangle_fill(entry.colour, layer, piece[0].x, piece[0].y, piece[k].x, piece[k].y,
                                   piece[k + 1].x, piece[k + 1].y);
        }
        status_progress(static_cast<double>(e + 1) / static_cast<double>(table.size()));
    }
}

void g_primal_object::fill_continuous_bands(int32_t layer, double z_min, double interval,
                                            const colour_level_scale& scale, int64_t contours)
{
    const int64_t count = triangles.Count();
    const int64_t top_level = contours + levels_beyond_scale;
    auto level_z = [&](int64_t k) { return z_min + static_cast<double>(k) * interval; };
    // The level of a value, kept within the levels whose colours differ.
    auto level_of = [&](double z) {
        const double k = std::floor((z - z_min) / interval) + 1;
        return static_cast<int64_t>(std::clamp(k, 0.0, static_cast<double>(top_level + 1)));
    };

    for (int64_t i = 0; i < count; ++i) {
        TTriangleRec t;
        if (!drawable_triangle(triangles, i, t)) continue;
        // a lowest, b middle, c highest corner.
        xyz_point a = t.p1, b = t.p2, c = t.p3;
        if (b.z < a.z) std::swap(a, b);
        if (c.z < b.z) std::swap(b, c);
        if (b.z < a.z) std::swap(a, b);

        if (c.z - a.z < 1e-57) {
            draw_triangle_fill(scale.colour(level_of(b.z)), layer, t.p1.x, t.p1.y, t.p2.x, t.p2.y, t.p3.x, t.p3.y);
            continue;
        }
        // The levels strictly between the lowest and the highest corner,
        // from the first that cuts the triangle to the last.
        const double first = std::clamp(std::floor((a.z - z_min) / interval) + 1, -2.0,
                                        static_cast<double>(top_level + 2));
        const double last = std::clamp(std::ceil((c.z - z_min) / interval) - 1, -2.0,
                                       static_cast<double>(top_level + 2));
        int64_t k1 = static_cast<int64_t>(first);
        int64_t k2 = static_cast<int64_t>(last);
        for (int n = 0; n < 2 && level_z(k1) <= a.z; ++n) ++k1;
        for (int n = 0; n < 2 && level_z(k1 - 1) > a.z; ++n) --k1;
        for (int n = 0; n < 2 && level_z(k2) >= c.z; ++n) --k2;
        for (int n = 0; n < 2 && level_z(k2 + 1) < c.z; ++n) ++k2;
        k1 = std::max<int64_t>(k1, 0);
        k2 = std::min(k2, top_level);
        if (k1 > k2) {
            // No level cuts it: the whole triangle lies in one band.
            draw_triangle_fill(scale.colour(level_of((a.z + c.z) / 2)), layer, t.p1.x, t.p1.y, t.p2.x, t.p2.y,
                               t.p3.x, t.p3.y);
            continue;
        }

        // Cut at each level in turn: the piece below a level is drawn in
        // that level's colour and the rest above it is cut again. A piece
        // lies between two cuts t0 < t1; its outline runs along the long
        // edge a-c on one side and along a-b-c on the other.
        auto long_side = [&](double z) { return at_level(a, c, z); };
        auto short_side = [&](double z) { return z <= b.z ? at_level(a, b, z) : at_level(b, c, z); };
        auto triangle = [&](int32_t colour, const xyz_point& p, const xyz_point& q, const xyz_point& r) {
            draw_triangle_fill(colour, layer, p.x, p.y, q.x, q.y, r.x, r.y);
        };
        auto quad = [&](int32_t colour, const xyz_point& p, const xyz_point& q, const xyz_point& r,
                        const xyz_point& s) { draw_quad_fill(colour, layer, p.x, p.y, q.x, q.y, r.x, r.y, s.x, s.y); };

        // Below the first cut.
        {
            const double t1 = level_z(k1);
            const int32_t colour = scale.colour(k1);
            if (t1 <= b.z) triangle(colour, a, long_side(t1), short_side(t1));
            else quad(colour, a, long_side(t1), short_side(t1), b);
        }
        // Between two cuts.
        for (int64_t k = k1; k < k2; ++k) {
            const double t0 = level_z(k);
            const double t1 = level_z(k + 1);
            const int32_t colour = scale.colour(k + 1);
            const xyz_point s0 = short_side(t0), l0 = long_side(t0), l1 = long_side(t1), s1 = short_side(t1);
            if (t0 < b.z && b.z < t1) {
                triangle(colour, s0, b, s1);
                quad(colour, s0, s1, l1, l0);
            } else {
                quad(colour, s0, l0, l1, s1);
            }
        }
        // Above the last cut.
        {
            const double t0 = level_z(k2);
            const int32_t colour = scale.colour(k2 + 1);
            if (t0 >= b.z) triangle(colour, short_side(t0), long_side(t0), c);
            else quad(colour, short_side(t0), long_side(t0), c, b);
        }
    }
}

void g_primal_object::draw_color_fill(int32_t layer, const colour_scale_fields& fill)
{
    if (triangles.Count() == 0 || fill.ContourInterval == 0) return;
    int32_t scheme = fill.ColorScheme;
    double z_min = fill.ZMin, z_max = fill.ZMax;
    const int32_t false_colour = fill.FalseColor, true_colour = fill.TrueColor;
    // A negative interval is the same spacing; one that is not a number
    // cannot be stepped.
    double interval = std::fabs(fill.ContourInterval);
    if (!std::isfinite(interval) || !std::isfinite(z_min) || !std::isfinite(z_max)) {
        status_message("The colour fill's range or contour interval is not a number; it is not drawn.");
        return;
    }
    if (z_min > z_max) std::swap(z_min, z_max);

    std::string table_file = fill.TableName;
    bool use_table = false;
    bool one_colour = false;  // the range is empty: no interval divides it
    colour_level_scale scale;
    int64_t contours = 0;
    for (int round = 0;; ++round) {
        round_range_to_interval(z_min, z_max, interval);
        const double range = z_max - z_min;
        if (range > 0 && range < interval) {
            for (int n = 0; n < max_interval_reductions && range < interval; ++n) interval /= 10;
            message_box(dialog_kind::information, "Contour interval has been adjusted to " + format_real(6, interval));
        }
        if (scheme == color_scheme_table && !find_colour_table_file(table_file)) scheme = color_scheme_cold_to_hot;
        if (scheme == color_scheme_logical) {
            z_min = -0.5;
            z_max = 1.5;
            interval = 0.5;
        }
        if (scheme == color_scheme_table) {
            use_table = true;
            break;
        }
        if (!(z_max - z_min > 0) || !(interval > 0) || z_max - z_min < interval) {
            one_colour = true;
            break;
        }
        const double n = std::trunc(std::fabs((z_max - z_min) / interval));
        if (n > max_contour_levels) {
            message_box(dialog_kind::error, "Error: Total contours = " + format_real(0, n) +
                                                " is too many to draw; the colour fill is not drawn.");
            return;
        }
        contours = static_cast<int64_t>(n);
        if (contours == 0) message_box(dialog_kind::error, "Error: Total contours = 0");
        if (std::nearbyint(static_cast<double>(contours) / 5.0) == 0) {
            interval /= 10;
            message_box(dialog_kind::information,
                        "Levels-per-band = 0.  Contour interval has been adjusted to " + format_real(6, interval));
            if (round < max_interval_reductions) continue;
            one_colour = true;
            break;
        }
        scale = colour_level_scale(scheme, contours, false_colour, true_colour);
        break;
    }

    if (use_table) {
        status_message("Loading color table ...");
        fill_from_colour_table(layer, load_colour_table_file(table_file));
    } else if (one_colour) {
        // Every triangle in the colour of the scale's bottom.
        status_message("Continuous contouring ...");
        const int32_t colour = colour_level_scale(scheme, 5, false_colour, true_colour).bottom_colour();
        const int64_t count = triangles.Count();
        for (int64_t i = 0; i < count; ++i) {
            TTriangleRec t;
            if (!drawable_triangle(triangles, i, t)) continue;
            draw_triangle_fill(colour, layer, t.p1.x, t.p1.y, t.p2.x, t.p2.y, t.p3.x, t.p3.y);
        }
    } else {
        status_message("Continuous contouring ...");
        fill_continuous_bands(layer, z_min, interval, scale, contours);
    }
    triangles.Clear();
    status_message("Done with triangles.");
}
