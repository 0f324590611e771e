// Separable resampling of 32-bit bitmaps with the stretch filters. The
// colours are filtered premultiplied by alpha, so that transparent
// pixels lend no colour to their neighbours.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {


// Normalised sinc, which is 1 at 0 and 0 at every other whole number. The test for 0 supplies the
// limit, as the formula would divide 0 by 0 there.
double sinc(double x)
{
    if (x == 0) return 1;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// The weight function takes a distance from the centre in kernel units and gives 0 at the radius
// and beyond. A new filter needs a radius that covers its whole weight function, because
// make_contributions looks no further for samples.
struct kernel {
    double radius;
    double (*weight)(double);
};

double linear_weight(double x)
{
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0;
}

// The cubic B-spline. At whole distances it gives 4/6 in the centre and 1/6 on either side, so it
// smooths even samples that coincide with the output pixels.
double spline_weight(double x)
{
    x = std::fabs(x);
    if (x < 1) return (4 - 6 * x * x + 3 * x * x * x) / 6;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
}

double lanczos_weight(double x)
{
    x = std::fabs(x);
    return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

// The Mitchell-Netravali cubic. Its outer part dips below 0, so a filtered value may overshoot the
// range of its inputs; pack_pixel clamps that.
double mitchell_weight(double x)
{
    constexpr double b = 1.0 / 3, c = 1.0 / 3;
    x = std::fabs(x);
    if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

// Nearest sampling has no kernel and would end in the exception here, so resample_window handles
// it before this call.
kernel kernel_of(int filter)
{
    switch (filter) {
    case sf_linear: return {1, linear_weight};
    case sf_spline: return {2, spline_weight};
    case sf_lanczos: return {3, lanczos_weight};
    case sf_mitchell: return {2, mitchell_weight};
    default: break;
    }
    throw std::runtime_error("Unknown stretch filter " + std::to_string(filter));
}

// The source samples and weights of each destination pixel of a window
// along one axis.
struct contributions {
    std::vector<int> first;    // first source index of each destination pixel
    std::vector<int> count;    // number of taps
    std::vector<float> weights; // count taps each, at offset index * max_taps
    int max_taps = 0;
};

// Halving 100 samples with the linear filter gives scale 2 and support 2. Output pixel 0 then has
// its centre at 0.5 and takes samples 0 to 2 with weights 0.75, 0.75 and 0.25, which are divided
// by their total of 1.75.
contributions make_contributions(int src_size, int dst_size, int window_start, int window_size, const kernel& k)
{
    contributions c;
    const double scale = double(src_size) / dst_size;
    // When reducing, the kernel widens with the scale so that every source sample contributes.
    // When enlarging, it keeps its own radius in source samples.
    const double stretch = std::max(1.0, scale);
    const double support = k.radius * stretch;
    c.max_taps = static_cast<int>(std::ceil(support * 2)) + 2;
    c.first.resize(window_size);
    c.count.resize(window_size);
    c.weights.assign(size_t(window_size) * c.max_taps, 0.0f);
    std::vector<double> w(c.max_taps);
    for (int i = 0; i < window_size; ++i) {
        // Pixel centres lie at half positions, hence the 0.5 on both sides. The position counts
        // from the start of the whole output, not of the window, so neighbouring windows of one
        // output fit together.
        const double centre = (window_start + i + 0.5) * scale - 0.5;
        int lo = static_cast<int>(std::ceil(centre - support));
        int hi = static_cast<int>(std::floor(centre + support));
        // Taps beyond the picture are dropped rather than repeated from the edge; the division by
        // the total makes up for the lost weight.
        lo = std::max(lo, 0);
        hi = std::min(hi, src_size - 1);
        if (hi - lo + 1 > c.max_taps) hi = lo + c.max_taps - 1;
        double total = 0;
        int n = 0;
        for (int j = lo; j <= hi; ++j) {
            w[n] = k.weight((j - centre) / stretch);
            total += w[n++];
        }
        if (n == 0 || std::fabs(total) < 1e-12) {
            // Nothing of the kernel fell on the source: take the nearest sample.
            lo = std::clamp(static_cast<int>(std::nearbyint(centre)), 0, src_size - 1);
            n = 1;
            w[0] = total = 1;
        }
        c.first[i] = lo;
        c.count[i] = n;
        // Weights that sum to 1 keep an area of one colour unchanged, whatever part of the kernel
        // was cut off.
        for (int t = 0; t < n; ++t) c.weights[size_t(i) * c.max_taps + t] = static_cast<float>(w[t] / total);
    }
    return c;
}

// Undoes the premultiplication and rounds to bytes. With a = 127.5 and r = 63.75 the factor is 2,
// which gives alpha 128 and red 128. An alpha that rounds to 0 returns early, so the division
// never sees a value near 0.
inline uint32_t pack_pixel(float a, float r, float g, float b)
{
    const auto to_byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    const uint32_t alpha = to_byte(a);
    if (alpha == 0) return 0;
    const float un = 255.0f / a;
    return (alpha << 24) | (to_byte(r * un) << 16) | (to_byte(g * un) << 8) | to_byte(b * un);
}

// Takes the source pixel under each output pixel's centre without blending, so no new colours
// arise. Reducing 4 columns to 2 picks columns 1 and 3. The products are 64-bit because position
// times size can exceed an int.
QImage resample_nearest(const QImage& src, int dst_width, int dst_height, int x0, int y0, int ww, int wh)
{
    QImage out = make_raster_bitmap("resampled", ww, wh);
    std::vector<int> xs(ww);
    for (int i = 0; i < ww; ++i)
        xs[i] = std::min(src.width() - 1,
                         static_cast<int>((int64_t(x0 + i) * 2 + 1) * src.width() / (int64_t(dst_width) * 2)));
    for (int j = 0; j < wh; ++j) {
        const int sy = std::min(src.height() - 1, static_cast<int>((int64_t(y0 + j) * 2 + 1) * src.height() /
                                                                   (int64_t(dst_height) * 2)));
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(j));
        for (int i = 0; i < ww; ++i) row[i] = in[xs[i]];
    }
    return out;
}

} // namespace

// The window is given in pixels of the full dst_width by dst_height output, and only that part is
// computed. It filters rows first and then columns, keeping just the filtered source rows that the
// vertical kernel can reach.
QImage resample_window(const QImage& source, int dst_width, int dst_height, int filter, int x0, int y0,
                       int window_width, int window_height)
{
    if (source.isNull() || source.width() == 0 || source.height() == 0)
        throw std::runtime_error("There is no picture to resample");
    if (dst_width <= 0 || dst_height <= 0 || window_width <= 0 || window_height <= 0 || x0 < 0 || y0 < 0 ||
        x0 + int64_t(window_width) > dst_width || y0 + int64_t(window_height) > dst_height)
        throw std::runtime_error("The resampling window lies outside the output");
    const QImage src = as_argb32(source);
    if (filter == sf_nearest) return resample_nearest(src, dst_width, dst_height, x0, y0, window_width, window_height);
    const kernel k = kernel_of(filter);
    // At equal size the pixels are copied, so that not even the spline softens them. The filter
    // has been looked up by now, so an unknown one fails at this size too.
    if (dst_width == src.width() && dst_height == src.height())
        return src.copy(x0, y0, window_width, window_height);

    const contributions cx = make_contributions(src.width(), dst_width, x0, window_width, k);
    const contributions cy = make_contributions(src.height(), dst_height, y0, window_height, k);
    QImage out = make_raster_bitmap("resampled", window_width, window_height);

    // Horizontally resampled source rows, premultiplied, in a ring as
    // deep as the vertical kernel is wide.
    const int ring = cy.max_taps;
    std::vector<float> rows(size_t(ring) * window_width * 4);
    // No source row has the number -1, so it marks an empty slot.
    std::vector<int> row_of_slot(ring, -1);
    std::vector<float> premultiplied(size_t(src.width()) * 4);
    // Filters one source row into dst, four floats per window pixel in the order alpha, red,
    // green, blue. The values stay unrounded and unclamped until the vertical pass is done.
    const auto horizontal = [&](int sy, float* dst) {
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
        for (int x = 0; x < src.width(); ++x) {
            const uint32_t p = in[x];
            const float a = float(p >> 24), f = a / 255.0f;
            float* q = &premultiplied[size_t(x) * 4];
            q[0] = a;
            q[1] = float((p >> 16) & 0xFF) * f;
            q[2] = float((p >> 8) & 0xFF) * f;
            q[3] = float(p & 0xFF) * f;
        }
        for (int i = 0; i < window_width; ++i) {
            const float* w = &cx.weights[size_t(i) * cx.max_taps];
            const float* q = &premultiplied[size_t(cx.first[i]) * 4];
            float a = 0, r = 0, g = 0, b = 0;
            for (int t = 0; t < cx.count[i]; ++t, q += 4) {
                a += w[t] * q[0];
                r += w[t] * q[1];
                g += w[t] * q[2];
                b += w[t] * q[3];
            }
            float* d = dst + size_t(i) * 4;
            d[0] = a;
            d[1] = r;
            d[2] = g;
            d[3] = b;
        }
    };

    std::vector<const float*> taps(cy.max_taps);
    for (int j = 0; j < window_height; ++j) {
        const int first = cy.first[j], n = cy.count[j];
        for (int t = 0; t < n; ++t) {
            const int sy = first + t;
            const int slot = sy % ring;
            float* buffer = &rows[size_t(slot) * window_width * 4];
            // Neighbouring output rows share most of their source rows, so a row still in its slot
            // is not filtered again.
            if (row_of_slot[slot] != sy) {
                horizontal(sy, buffer);
                row_of_slot[slot] = sy;
            }
            taps[t] = buffer;
        }
        const float* w = &cy.weights[size_t(j) * cy.max_taps];
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(j));
        for (int i = 0; i < window_width; ++i) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int t = 0; t < n; ++t) {
                const float* q = taps[t] + size_t(i) * 4;
                a += w[t] * q[0];
                r += w[t] * q[1];
                g += w[t] * q[2];
                b += w[t] * q[3];
            }
            row[i] = pack_pixel(a, r, g, b);
        }
    }
    return out;
}
