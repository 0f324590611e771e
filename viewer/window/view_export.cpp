// Tiles, pages and pictures of the 3D view.
#include "viewer/window/view_export.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/raster/raster.h"

namespace {

// Repeated halving sets the tile size: 1000 against a limit of 400 gives 500, then 250. An odd
// size drops its remainder on the way, so the tile count has to be worked out afterwards from the
// result. Size and limit must be at least 1.
int halved_to_fit(int size, int limit)
{
    while (size > limit && size > 1) size /= 2;
    return size;
}

// Rounds up for positive a and b: 1001 over 250 is 1250 / 250 = 5, where plain division gives 4
// and loses the last pixel.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

void put16(std::string& s, uint16_t v)
{
    // Low byte first, as BMP headers store numbers whatever the machine's own byte order.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

bool layout_tiles(int width, int height, int max_viewport_width, int max_viewport_height, tile_layout& layout)
{
    // Cleared before the checks, so a refused layout has a count of 0 and tile_walk returns no
    // tiles for it.
    layout = tile_layout{};
    if (width <= 0 || height <= 0 || max_viewport_width <= 0 || max_viewport_height <= 0) return false;
    layout.width = width;
    layout.height = height;
    layout.tile_width = halved_to_fit(width, max_viewport_width);
    layout.tile_height = halved_to_fit(height, max_viewport_height);
    layout.across = ceil_div(width, layout.tile_width);
    layout.down = ceil_div(height, layout.tile_height);
    return true;
}

std::vector<view_tile> tile_walk(const tile_layout& layout, int margin)
{
    std::vector<view_tile> tiles;
    if (layout.count() <= 0) return tiles;
    margin = std::max(margin, 0);
    tiles.reserve(static_cast<size_t>(layout.count()));
    // The view square's x of the output's pixel column line i (0 at the
    // left edge), and its y of the pixel row line j (0 at the top).
    const double w = layout.width, h = layout.height;
    const auto square_x = [w](int i) { return -1 + 2 * i / w; };
    // The sign is reversed because pixel rows count downwards while y in the square grows upwards.
    const auto square_y = [h](int j) { return 1 - 2 * j / h; };
    int number = 0;
    for (int c = 0; c < layout.across; ++c)
        for (int r = 0; r < layout.down; ++r) {
            view_tile t;
            t.number = ++number;
            t.column = c + 1;
            t.row = r + 1;
            t.x = c * layout.tile_width;
            t.y = r * layout.tile_height;
            // With an output width of 1001 and tiles of 250, the fifth tile starts at x = 1000 and
            // keeps 1 pixel.
            t.width = std::min(layout.tile_width, layout.width - t.x);
            t.height = std::min(layout.tile_height, layout.height - t.y);
            t.margin = margin;
            t.rendered_width = layout.tile_width + 2 * margin;
            t.rendered_height = layout.tile_height + 2 * margin;
            // The same pixel scale in every tile, a clipped one included.
            t.left = square_x(t.x - margin);
            // Takes the full tile width, not t.width: a box cut to the clipped width would stretch
            // the last column over the whole viewport.
            t.right = square_x(t.x + layout.tile_width + margin);
            t.top = square_y(t.y - margin);
            t.bottom = square_y(t.y + layout.tile_height + margin);
            tiles.push_back(t);
        }
    return tiles;
}

picture_tile_frame& current_picture_tile()
{
    // Every caller gets this same object, so values set for one tile stay in force until they are
    // overwritten.
    static picture_tile_frame frame;
    return frame;
}

void single_ortho_depth(double panel_near, double panel_far, double& near_plane, double& far_plane)
{
    const double d = panel_far - panel_near;
    // With d = far - near, one projection scales depth by -2 / d, and two by 4 / d^2. A box from
    // d^2 / 4 to -d^2 / 4 scales by -2 / (-d^2 / 2), the same value; near must stay above far to
    // keep the sign.
    near_plane = d * d / 4;
    far_plane = -near_plane;
}

bool layout_print(int printable_width, int printable_height, int dpi_x, int dpi_y, int view_width, int view_height,
                  int quality, int max_viewport_width, int max_viewport_height, int screen_pixels_per_inch,
                  print_layout& p)
{
    p = print_layout{};
    if (printable_width <= 0 || printable_height <= 0 || dpi_x <= 0 || dpi_y <= 0 || view_width <= 0 ||
        view_height <= 0 || quality <= 0 || max_viewport_width <= 0 || max_viewport_height <= 0 ||
        screen_pixels_per_inch <= 0)
        return false;
    const double r = static_cast<double>(view_width) / view_height;
    p.page_width = printable_width;
    p.page_height = printable_height;
    // Shrinks the side that is too long for the view's aspect. A 4800 x 6600 page and a 4:3 view
    // would need a width of 8800, so the width stays and the height becomes 3600.
    if (p.page_width >= p.page_height * r) p.page_width = static_cast<int>(std::nearbyint(p.page_height * r));
    else p.page_height = static_cast<int>(std::nearbyint(p.page_width / r));
    // A very long, thin view can round one side to 0, which would leave nothing to divide into
    // tiles.
    if (p.page_width <= 0 || p.page_height <= 0) return false;
    p.render_resolution = std::max(dpi_x, dpi_y);
    while (p.render_resolution > quality && p.render_resolution > 1) p.render_resolution /= 2;
    const auto axis = [&](int page, int dpi, int limit, int& tile, int& count, int& printed) {
        // Each axis converts with its own printer resolution, so a printer with unequal
        // resolutions still gets square rendered pixels.
        tile = static_cast<int>(std::nearbyint(static_cast<double>(p.render_resolution) * page / dpi));
        tile = halved_to_fit(std::max(tile, 1), limit);
        // Rounds to nearest rather than up, since halving may have dropped a pixel: 2401 rendered
        // pixels with tiles of 1200 give 2.0008, hence 2 tiles and no third one for the remainder.
        count = std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(page) * p.render_resolution /
                                                             (static_cast<double>(dpi) * tile))));
        printed = page / count;
    };
    axis(p.page_width, dpi_x, max_viewport_width, p.tile_width, p.across, p.printed_tile_width);
    axis(p.page_height, dpi_y, max_viewport_height, p.tile_height, p.down, p.printed_tile_height);
    p.font_scale = static_cast<double>(p.render_resolution) / screen_pixels_per_inch;
    return true;
}

void save_view_image(const QImage& picture, const std::string& file, const view_image_settings& s)
{
    switch (s.kind) {
    case view_image_kind::bmp:
        if (s.bmp_format != pf_24bit && s.bmp_format != pf_32bit)
            throw std::runtime_error("BMP pixel format " + std::to_string(s.bmp_format) + " is not offered");
        save_bitmap_bmp_file(picture, file, s.bmp_format);
        break;
    case view_image_kind::jpeg: save_bitmap_jpeg_file(picture, file, s.jpeg_quality, if_true_colour); break;
    case view_image_kind::png: {
        png_save_settings png;
        png.compression = s.png_compression;
        png.progressive = s.png_progressive;
        png.transparent = s.png_transparent;
        png.transparent_colour = s.png_transparent_colour;
        save_bitmap_png_file(picture, file, png);
        break;
    }
    case view_image_kind::tiff:
        // Both TIFF settings are checked before the writer is called, so a refused value throws
        // without starting a file.
        if (s.tiff_compression != tc_none && s.tiff_compression != tc_packbits)
            throw std::runtime_error("TIFF compression " + std::to_string(s.tiff_compression) + " is not offered");
        if (s.tiff_colour_format < if_gray256 || s.tiff_colour_format > if_true_colour)
            throw std::runtime_error("TIFF colour format " + std::to_string(s.tiff_colour_format) + " is not offered");
        save_bitmap_tiff_file(picture, file, s.tiff_compression, s.tiff_colour_format, 96);
        break;
    }
}

int capture_width(int view_width)
{
    // Takes at most three steps down: 1023 becomes 1020, whose 3060 bytes a row need no padding. A
    // view narrower than 4 pixels gives 0, which bmp_file_image refuses.
    int width = std::max(view_width, 0);
    while (width > 0 && (3 * width) % 4 != 0) --width;
    return width;
}

std::string bmp_file_image(const std::vector<unsigned char>& rgb_rows, int width, int height)
{
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
    // The rows are copied as one block, so a width that would need padding bytes is refused here;
    // capture_width supplies a suitable one.
    if (width <= 0 || height <= 0 || (3 * width) % 4 != 0 || rgb_rows.size() < bytes)
        throw std::runtime_error("The frame's pixels do not fill a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
    std::string s;
    s += "BM";
    put32(s, bytes + 54);
    put32(s, 0);
    // The pixels start after the 14-byte file header and the 40-byte information header.
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    // A positive height marks the rows as bottom-up, the order in which they arrive.
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, bytes);
    for (int i = 0; i < 4; ++i) put32(s, 0);
    const size_t start = s.size();
    s.append(reinterpret_cast<const char*>(rgb_rows.data()), bytes);
    // Works on the copy behind the headers, leaving the caller's pixels unchanged.
    for (size_t i = start; i + 2 < s.size(); i += 3) std::swap(s[i], s[i + 2]);
    return s;
}
