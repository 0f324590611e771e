#pragma once
// Image files as texture pixels: loaded through core's raster layer,
// resampled to powers of two within OpenGL's limits, turned into
// red, green, blue, alpha bytes with an optional mask colour.
#include <cstdint>
#include <string>

#include <QImage>

#include "core/io_error.h"

struct texture_image {
    QImage pixels;    // Format_RGBA8888: bytes red, green, blue, alpha
    int width = 0;    // texture width and height in pixels
    int height = 0;
    double s = 1.0;   // texture extents
    double t = 1.0;
};

// OpenGL's maximum texture size, read when the view's context is made;
// 1024 until then.
int max_texture_size();
void set_max_texture_size(int size);

int next_power_of_two(int n);
bool is_power_of_two(int n);

// Bytes 0 and 2 of each 3-byte pixel exchanged.
void swap_red_blue_24(uint8_t* pixels, int count);
// 4-byte pixels blue, green, red, alpha become red, green, blue, alpha;
// with the mask a pixel of exactly the mask colour (packed RGB) gets
// alpha 0, every other pixel alpha 255.
void bgr_to_rgba_masked(uint8_t* pixels, int count, int32_t mask_color, bool mask);
// The same for a whole bitmap; the result is Format_RGBA8888.
QImage bitmap_to_rgba_masked(const QImage& bitmap, int32_t mask_color, bool mask);

// A file that does not exist or does not load gives an error.
io_result<texture_image> load_texture(const std::string& file, int32_t mask_color, bool mask);
// As load_texture, from the pixel rectangle (left, top, width, height)
// of the image; the rectangle is limited to the image.
io_result<texture_image> load_texture_clipped(const std::string& file, int32_t mask_color, bool mask, int left,
                                              int top, int width, int height);
