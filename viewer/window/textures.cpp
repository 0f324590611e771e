// Texture pixels from image files.
#include "viewer/window/textures.h"

#include <algorithm>
#include <cmath>

#include "core/raster/raster.h"

namespace {
// Turns picture files into RGBA pixels ready to become textures. Both load functions read the file
// through load_image, the clipped one cuts out its rectangle, and finish_texture then resamples
// the picture if needed and applies the mask colour. The size limit is a single static value
// shared by all loads, so it has to be set before loading for a larger or smaller limit to count.
// Failures come back as io_error values.
int& texture_size_limit()
{
    static int size = 1024;
    return size;
}

io_result<QImage> load_image(const std::string& file)
{
    io_result<QImage> loaded = load_picture_file(file);
    if (!loaded.ok()) return loaded;
    // A load can report success and still give an empty picture, which would have no size to
    // resample, so that case becomes an error here.
    if (loaded.value.isNull() || loaded.value.width() <= 0 || loaded.value.height() <= 0)
        return io_error{io_error_code::not_found, "Texture file not found or empty: " + file};
    return loaded;
}

io_result<texture_image> finish_texture(QImage image, int32_t mask_color, bool mask)
{
    const int limit = std::min(1024, max_texture_size());
    const bool keep = is_power_of_two(image.width()) && is_power_of_two(image.height()) &&
                      image.width() <= limit && image.height() <= limit;
    if (!keep) {
        // A 300 by 200 picture is stretched to 512 by 256. With a limit of 1024, a width of 1500
        // would go up to 2048 and is cut to 1024. The picture fills the whole texture, so s and t
        // keep their default of 1.
        const int width = std::min(next_power_of_two(image.width()), max_texture_size());
        const int height = std::min(next_power_of_two(image.height()), max_texture_size());
        try {
            image = resize_bitmap(image, width, height, sf_lanczos);
        } catch (const std::exception& e) {
            return io_error{io_error_code::bad_value, e.what()};
        }
    }
    texture_image texture;
    texture.width = image.width();
    texture.height = image.height();
    texture.pixels = bitmap_to_rgba_masked(image, mask_color, mask);
    return texture;
}
} // namespace

int max_texture_size() { return texture_size_limit(); }
// The floor of 1 keeps the target width and height in finish_texture above zero.
void set_max_texture_size(int size) { texture_size_limit() = std::max(size, 1); }

int next_power_of_two(int n)
{
    // Starts at 1, so zero and negative sizes give 1. Doubling stops at 2 to the 30th, the largest
    // power of two an int can hold.
    int power = 1;
    while (power < n && power <= (1 << 29)) power <<= 1;
    return power;
}

// Subtracting 1 flips the lowest set bit and those below it: 8 & 7 is 0, while 6 & 5 leaves 4.
// Zero would pass that test, hence n > 0.
bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

void swap_red_blue_24(uint8_t* pixels, int count)
{
    for (int i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

void bgr_to_rgba_masked(uint8_t* pixels, int count, int32_t mask_color, bool mask)
{
    const uint8_t mask_red = mask_color & 0xFF;
    const uint8_t mask_green = (mask_color >> 8) & 0xFF;
    const uint8_t mask_blue = (mask_color >> 16) & 0xFF;
    for (int i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * i;
        std::swap(p[0], p[2]);
        // Compared after the swap, so p[0] is already red, matching the low byte of the mask
        // colour.
        const bool masked = mask && p[0] == mask_red && p[1] == mask_green && p[2] == mask_blue;
        p[3] = masked ? 0 : 255;
    }
}

QImage bitmap_to_rgba_masked(const QImage& bitmap, int32_t mask_color, bool mask)
{
    // ARGB32 holds blue, green, red, alpha in memory on a little-endian
    // machine; the byte swap then gives exactly RGBA8888.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) bgr_to_rgba_masked(image.scanLine(y), image.width(), mask_color, mask);
    // This QImage only borrows the pixel memory of the local image. The copy gives the result its
    // own memory before that image is destroyed.
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGBA8888)
        .copy();
}

io_result<texture_image> load_texture(const std::string& file, int32_t mask_color, bool mask)
{
    io_result<QImage> loaded = load_image(file);
    if (!loaded.ok()) return loaded.error;
    return finish_texture(std::move(loaded.value), mask_color, mask);
}

io_result<texture_image> load_texture_clipped(const std::string& file, int32_t mask_color, bool mask, int left,
                                              int top, int width, int height)
{
    io_result<QImage> loaded = load_image(file);
    if (!loaded.ok()) return loaded.error;
    // The rectangle is passed as edges: left 10 and width 20 give a right edge of 30.
    const raster_rect part = clamp_source_rect({left, top, left + width, top + height}, loaded.value.width(),
                                               loaded.value.height());
    if (part.width() <= 0 || part.height() <= 0)
        return io_error{io_error_code::bad_value, "The clipping rectangle lies outside the image: " + file};
    return finish_texture(loaded.value.copy(part.left, part.top, part.width(), part.height()), mask_color, mask);
}
