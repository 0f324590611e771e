#pragma once
// The codecs behind core/raster/raster.h: in-memory decoders and
// encoders of each format, and the size checks they share. Used by the
// raster routines, their tests and the fuzz target.
#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>

// The largest picture any decoder accepts: at most 40000 pixels a side
// and 1 GiB of pixels at 4 bytes a pixel. The fuzz target lowers the
// second limit so that every input stays quick to decode.
inline constexpr int64_t raster_max_side = 40000;
extern int64_t raster_max_pixel_bytes;

// Throws when a picture of that size may not be made; names the format.
void check_raster_size(const char* format, int64_t width, int64_t height);
// A new ARGB32 bitmap after check_raster_size; throws when memory fails.
QImage make_raster_bitmap(const char* format, int width, int height);

// The save settings a decoder found in its source; -1 where none.
struct raster_source_info {
    int jpeg_format = -1;
    int tiff_compression = -1;
    int tiff_format = -1;
    int bmp_pixel_format = -1;
};

// Decoders: a null image for a picture without pixels, an ARGB32 image
// otherwise; errors are thrown as std::runtime_error.
QImage decode_bmp(std::string_view bytes, raster_source_info* info = nullptr);
QImage decode_tiff(std::string_view bytes, raster_source_info* info = nullptr);
QImage decode_jpeg(std::string_view bytes, raster_source_info* info = nullptr);
QImage decode_png(std::string_view bytes);
QImage decode_pcx(std::string_view bytes);
QImage decode_tga(std::string_view bytes);
QImage decode_gif(std::string_view bytes);

// Encoders: the file's bytes; bad settings are thrown.
std::string encode_bmp(const QImage& bitmap, int pixel_format);
std::string encode_tiff(const QImage& bitmap, int compression_code, int image_format, int resolution);
std::string encode_jpeg(const QImage& bitmap, int quality, int image_format);
struct png_save_settings;
std::string encode_png(const QImage& bitmap, const png_save_settings& settings);

// Resampling into a bitmap of dst_width x dst_height. Only the window
// [x0, x0 + window_width) x [y0, y0 + window_height) of that bitmap is
// computed and returned, so that a picture drawn far larger than the
// device costs no more than the visible part.
QImage resample_window(const QImage& source, int dst_width, int dst_height, int filter, int x0, int y0,
                       int window_width, int window_height);

// Pixel layout helpers shared by the encoders.
// The bitmap as ARGB32 (non-premultiplied).
QImage as_argb32(const QImage& bitmap);
// The sixteen colours of the standard 4-bit palette.
const QList<QRgb>& sixteen_colour_palette();
// 0..255 luminance of a colour (Rec. 601 weights, rounded).
int grey_of(uint32_t argb);
