/*
 * Spreads directions over a lattice of 67 by 67 nodes laid across the net and turns the sums into
 * a colour fill or contour lines. grid_density sizes a window of nodes, has add_direction add each
 * direction's weight inside it, and then rescales the sums to per cent or standard deviations.
 * contour_density sends the finished lattice through density_triangles, which splits the cells and
 * clips or cuts the pieces, and draws the resulting stream. A density with a refusal text carries
 * no usable values, so that text has to be tested first.
 */
#include "diagrams/stereonet_density.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/run_context.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/trimap.h"
#include "plotfile/compound_writer.h"

namespace {

constexpr double node_step = 0.02985075;   // 1 / 33.5 net radii
constexpr double node_first = 0.98507463;  // nodes 1 and 67 at -+ this
constexpr double cell_size = 14.928;       // plot units between nodes

// Node 34 is the centre of the net: 33 steps less node_first is 0 up to rounding.
double node_u(int i) { return (i - 1) * node_step - node_first; }

// Adds one direction (radians) to the lattice columns i_first to i_last.
void add_direction(stereo_density& d, const stereo_density_options& o, double azimuth, double colatitude,
                   int i_first, int i_last)
{
    // The distance from the centre in node steps. Adding the offset gives the low corner of the
    // window, not its middle: with k = 4 the offset is 30 and the size 8, so a vertical direction
    // covers nodes 30 to 38 around node 34.
    const double rho = 47.37 * std::sin(colatitude / 2);
    int i0 = static_cast<int>(std::nearbyint(rho * std::sin(azimuth))) + d.offset;
    int j0 = static_cast<int>(std::nearbyint(rho * std::cos(azimuth))) + d.offset;
    // Near the rim the window is pushed back into the lattice without shrinking. As size is at
    // most 66, both ends then lie within 1 to 67.
    for (int* s : {&i0, &j0}) {
        if (*s > 67 - d.size) *s = 67 - d.size;
        if (*s <= 0) *s = 1;
    }
    const double p = 1.5705 - colatitude;
    const double north = std::cos(p) * std::cos(azimuth), east = std::cos(p) * std::sin(azimuth), down = std::sin(p);
    const double r = o.equal_area ? 1.414 * std::sin(colatitude / 2) : std::tan(colatitude / 2);
    const double e = r * std::sin(azimuth), m = r * std::cos(azimuth);
    // Only columns of the caller's band are written, which lets the threads share the lattice
    // without a lock.
    for (int i = std::max(i0, i_first); i <= std::min(i0 + d.size, i_last); ++i)
        for (int j = j0; j <= j0 + d.size; ++j) {
            const double u = node_u(i), v = node_u(j);
            if (o.step_function) {
                // search_area is compared with a squared distance, so it acts as the squared
                // radius of the counting circle: 0.01 reaches 0.1 net radii.
                if ((u - e) * (u - e) + (v - m) * (v - m) <= o.search_area) d.L[i][j] += 1;
                continue;
            }
            const double t = std::sqrt(u * u + v * v);
            if (t >= 1.414) continue;
            // Turns the node back into a unit vector, with w its downward part and sigma its
            // horizontal part. The tests on t avoid a division by zero at the centre.
            const double w = 1 - 2 * (t / 1.414) * (t / 1.414);
            const double sigma = std::sqrt(std::max(0.0, 1 - w * w));
            const double nn = t > 0 ? v / t * sigma : 0, ne = t > 0 ? u / t * sigma : 0;
            // The cosine of the angle between node and direction. The weight is 1 where they
            // coincide and falls off with the angle: at a factor of 100, c = 0.954 gives about
            // 0.01.
            const double c = north * nn + east * ne + down * w;
            d.L[i][j] += std::exp((c - 1) * o.gaussian_factor);
        }
}

// A triangle appended to the stream with its far corners moved onto the
// primitive; dropped when all three lie outside it.
void clip_triangle(triangle_stream& stream, xyz_point a, xyz_point b, xyz_point c)
{
    const auto outside = [](const xyz_point& p) { return std::hypot(p.x - 500, p.y - 500) > 500; };
    if (outside(a) && outside(b) && outside(c)) return;
    // A corner outside keeps its value and moves along its bearing from the centre: (500, 1007)
    // becomes (500, 1000).
    for (xyz_point* p : {&a, &b, &c})
        if (outside(*p)) {
            const double bearing = azimuth_between_points(500, 500, p->x, p->y) * M_PI / 180;
            p->x = 500 + 500 * std::sin(bearing);
            p->y = 500 + 500 * std::cos(bearing);
        }
    triangle_record t;
    t.p1 = a;
    t.p2 = b;
    t.p3 = c;
    stream.push_back(t);
}

xyz_point at_level(const xyz_point& from, const xyz_point& to, double level)
{
    // Linear interpolation, which needs two different z values; the tests in cut_triangle see to
    // that. Between z 2 and z 6, level 3 lies a quarter of the way along.
    const double f = (level - from.z) / (to.z - from.z);
    return {from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), level};
}

// The part of the triangle at or above the level, through the clipping.
void cut_triangle(triangle_stream& stream, xyz_point a, xyz_point b, xyz_point c, double level)
{
    // The corners are copies, sorted by value so that the cases below depend only on where the
    // level falls.
    if (a.z > b.z) std::swap(a, b);
    if (a.z > c.z) std::swap(a, c);
    if (b.z > c.z) std::swap(b, c);
    const xyz_point &low = a, &middle = b, &high = c;
    if (level <= low.z) return clip_triangle(stream, a, b, c);
    if (high.z <= level) return;
    // An almost flat triangle is kept whole, as interpolating would divide by a difference close
    // to 0.
    if (high.z - low.z < 1e-6) return clip_triangle(stream, a, b, c);
    const xyz_point p1 = at_level(low, high, level);
    // With corner values 1, 3 and 5, level 4 leaves one triangle at the high corner. Level 2
    // removes only the low corner and leaves a four-sided piece, added as two triangles.
    if (level > middle.z) {
        clip_triangle(stream, high, p1, at_level(middle, high, level));
    } else {
        const xyz_point p2 = at_level(low, middle, level);
        clip_triangle(stream, high, p1, p2);
        clip_triangle(stream, high, middle, p2);
    }
}

} // namespace

stereo_density grid_density(const std::vector<stereo_direction>& directions, const stereo_density_options& o,
                            run_context& context)
{
    stereo_density d;
    const double n = static_cast<double>(directions.size());
    if (directions.empty()) {
        d.refusal = "No density: there are no directions.";
        return d;
    }
    // sigma is the root of a product with 0.5 - 1 / gaussian_factor, which is 0 at a factor of 2
    // and negative below it.
    if (o.std_units && !o.step_function && o.gaussian_factor <= 2) {
        d.refusal = "No density: standard deviations need a Gaussian weighting factor above 2.";
        return d;
    }
    context.status("Gridding ...");
    if (o.step_function) {
        // k is the half-width of the window in nodes: an area of 0.01 gives 0.1 / 0.02985 + 1 =
        // 4.35, cut to 4.
        d.k = static_cast<int>(std::trunc(std::sqrt(o.search_area) / node_step + 1));
        d.mirror_limit = 1.5705 - o.search_area * 1.5705;
    } else {
        // Solves the weight formula for the angle at which it has dropped to gaussian_min. With
        // 100 and 0.01, c is 0.954, alpha about 0.305 radians and k 7. The floor on c holds alpha
        // just under a right angle.
        double c = std::log(o.gaussian_min) / o.gaussian_factor + 1;
        if (c <= 0) c = 0.001;
        const double alpha = stereo_arccos(c);
        d.k = static_cast<int>(std::trunc(alpha / 0.046881 + 1));
        d.mirror_limit = 1.5705 - alpha;
    }
    d.size = 2 * d.k;
    d.offset = static_cast<int>(std::nearbyint(33.5 - d.k));
    if (d.size >= 67) d.size = 66;
    if (d.offset >= 33) d.offset = 32;

    // The lattice columns are shared out in bands, one thread each; every
    // node is summed in the order of the directions whatever the number of
    // threads, so the lattice does not depend on it. The calling thread
    // takes the first band and reports the progress.
    const auto band = [&](int i_first, int i_last, bool report) {
        for (size_t r = 0; r < directions.size(); ++r) {
            double azimuth = directions[r].azimuth, colatitude = directions[r].colatitude;
            add_direction(d, o, azimuth, colatitude, i_first, i_last);
            // A direction near the primitive counts at its antipode too.
            if (colatitude > d.mirror_limit) {
                // The opposite end lies outside the net, but its window still reaches nodes inside
                // the rim. Azimuth 350 and colatitude 80 add a second direction at 170 and about
                // 100.
                azimuth += 3.141592653589793;
                if (azimuth > 6.2832) azimuth -= 6.2832;
                colatitude = 3.141 - colatitude;
                add_direction(d, o, azimuth, colatitude, i_first, i_last);
            }
            if (report) context.progress((r + 1) / n);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    const int threads = directions.size() < 2000 ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> workers;
    // The integer bounds cover the 67 columns without gap or overlap: 8 threads get 1 to 8, 9 to
    // 16, 17 to 25 and so on to 59 to 67. The workers read size, offset and mirror_limit, so these
    // must be final by now.
    for (int t = 1; t < threads; ++t) workers.emplace_back(band, 1 + t * 67 / threads, (t + 1) * 67 / threads, false);
    band(1, 67 / threads, true);
    // All sums have to be complete before the rescaling below reads the lattice.
    for (std::thread& w : workers) w.join();

    if (o.std_units) {
        context.status("Calculating standard deviations ...");
        double sigma;
        if (o.step_function) {
            double q = 1 - M_PI * o.search_area;
            // q would reach 0 once search_area is 1 / pi; the floor keeps sigma above 0 for the
            // division.
            if (q <= 0) q = 0.0001;
            sigma = std::sqrt(n * M_PI * o.search_area * q);
        } else {
            sigma = std::sqrt((0.5 - 1 / o.gaussian_factor) * n / o.gaussian_factor);
        }
        // Nodes with next to no weight stay as they are, and sums below expected_points become 0.
        // For 100 directions and a Gaussian factor of 100 sigma is 0.7, so a sum of 2.4 against an
        // expected 1 gives 2.
        for (int i = 1; i <= 67; ++i)
            for (int j = 1; j <= 67; ++j)
                if (d.L[i][j] > 0.001) d.L[i][j] = std::max(0.0, (d.L[i][j] - o.expected_points) / sigma);
    } else {
        context.status("Calculating percentages ...");
        for (int i = 1; i <= 67; ++i)
            for (int j = 1; j <= 67; ++j) d.L[i][j] = d.L[i][j] / n * 100;
    }
    d.z_min = 1e308;
    d.z_max = -1e308;
    for (int i = 1; i <= 67; ++i)
        for (int j = 1; j <= 67; ++j) {
            d.z_min = std::min(d.z_min, d.L[i][j]);
            d.z_max = std::max(d.z_max, d.L[i][j]);
        }
    return d;
}

triangle_stream density_triangles(const stereo_density& d, bool skip_low, double low_cutoff, run_context& context)
{
    context.status("Subdividing grid into triangles ...");
    triangle_stream stream(1);
    // The cells include the zero border, because node 1 lies at 7.5, still inside the square of
    // the net, while node 0 lies at -7.5. Starting at node 1 would leave the outermost strip
    // uncovered.
    for (int i = 0; i <= 67; ++i) {
        for (int j = 0; j <= 67; ++j) {
            const double x0 = (i - 0.5) * cell_size, x1 = x0 + cell_size;
            const double y0 = (j - 0.5) * cell_size, y1 = y0 + cell_size;
            const xyz_point a{x0, y0, d.L[i][j]}, b{x0, y1, d.L[i][j + 1]}, c{x1, y1, d.L[i + 1][j + 1]},
                dd{x1, y0, d.L[i + 1][j]};
            // The centre takes the mean of the four corners, so neither diagonal of the cell is
            // preferred.
            const xyz_point m{x0 + 7.464, y0 + 7.464, (a.z + b.z + c.z + dd.z) / 4};
            const xyz_point corners[5] = {a, b, c, dd, a};
            for (int t = 0; t < 4; ++t) {
                if (skip_low) cut_triangle(stream, corners[t], corners[t + 1], m, low_cutoff);
                else clip_triangle(stream, corners[t], corners[t + 1], m);
            }
        }
        context.progress(i / 67.0);
    }
    return stream;
}

void contour_density(g_object& plot, const stereo_density& d, bool fill, bool skip_low, double low_cutoff,
                     const stereo_fill_style& style, const interval_confirmation_options& intervals,
                     run_context& context)
{
    if (!d.refusal.empty()) {
        context.status(d.refusal);
        return;
    }
    triangle_stream stream = density_triangles(d, skip_low, low_cutoff, context);
    // Nothing has been written to the plot yet, so returning without a confirmation leaves it
    // untouched.
    const std::optional<suggested_intervals> confirmed = confirm_contour_intervals(intervals, d.z_min, d.z_max);
    if (!confirmed) return;
    if (fill) {
        plot.triangles.Clear();
        // Starts at 1 to pass over the placeholder record.
        for (size_t i = 1; i < stream.size(); ++i) plot.triangles.AddTriangle(stream[i].p1, stream[i].p2, stream[i].p3);
        colour_scale_fields scale;
        // The colour interval the confirmation settled on (suggested for
        // the range, or the user's).
        scale.ContourInterval = confirmed->colour;
        scale.FalseColor = style.false_colour;
        scale.TrueColor = style.true_colour;
        scale.TableName = style.table;
        scale.ColorScheme = style.scheme;
        scale.ZMin = d.z_min;
        scale.ZMax = d.z_max;
        plot.write_color_fill(-1, scale, true);
        return;
    }
    tricon_object contours;
    contours.regular_intervals = true;
    contours.skip_zero_level = true;
    // A contouring error goes no further than a status line, and run carries on with the rest of
    // the plot.
    const io_result<bool> done = contours.contour(stream, plot);
    if (!done) context.status(done.error.text);
}
