#pragma once
// Raster pictures: the kind of an image file or of image bytes, loading
// into a 32-bit bitmap (QImage::Format_ARGB32, owned by the caller; a
// null QImage is "no picture"), drawing stored image bytes into a
// rectangle, resampling, and saving as BMP, TIFF, JPEG or PNG.
//
// Image bytes come from outside (files, blobs of plot files): every
// decoder checks sizes, counts and offsets against the bytes it has and
// refuses pictures above 40000 pixels a side or 1 GiB of pixels.
// Decoders and encoders report failures as std::runtime_error; the file
// routines add the file name to the text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/io_error.h"

class QImage;
class QPainter;

// The kind of a raster, one byte.
enum raster_kind : uint8_t {
    raster_unknown = 0,
    raster_bmp = 1,
    raster_tiff = 2,
    raster_jpeg = 3,
    raster_png = 4,
    raster_pcx = 5,
    raster_tga = 6,
    raster_gif = 7,
    raster_wmf = 8,
    raster_emf = 9,
};

// Pixel formats of BMP files, in the numbering the save settings use.
// pf_device and pf_32bit both mean the bitmap's own 32-bit form.
enum bmp_pixel_format : int {
    pf_device = 0,
    pf_1bit = 1,
    pf_4bit = 2,
    pf_8bit = 3,
    pf_15bit = 4,
    pf_16bit = 5,
    pf_24bit = 6,
    pf_32bit = 7,
};

// Image formats (pixel layouts) of TIFF and JPEG pictures, in the order
// of the export dialog's list. JPEG knows two of them: the three grey
// and black-and-white formats save grey, the others colour.
enum raster_image_format : int {
    if_black_white = 0,  // 1 bit a pixel
    if_gray16 = 1,       // 4 bits of grey
    if_gray256 = 2,      // 8 bits of grey
    if_colors16 = 3,     // 4-bit palette
    if_colors256 = 4,    // 8-bit palette
    if_true_colour = 5,  // 24-bit RGB
};

// TIFF compression codes of the save settings.
enum tiff_compression_code : int {
    tc_none = 0,
    tc_packbits = 1,
    tc_group3_1d = 2,  // black and white only
    tc_group4 = 4,     // black and white only
    tc_lzw = 7,
};

// The TIFF compressions offered to the user, in list order, and the
// code of each list position.
inline constexpr std::array<const char*, 5> tiff_compression_names = {
    "Group 3 1d (B/W)", "Group 4 (B/W)", "none (color)", "Packbits (color)", "LZW"};
inline constexpr std::array<int, 5> tiff_compression_codes = {tc_group3_1d, tc_group4, tc_none, tc_packbits,
                                                              tc_lzw};

// Resampling filters of resize_bitmap.
enum stretch_filter : int {
    sf_nearest = 0,
    sf_linear = 2,
    sf_spline = 4,   // cubic B-spline
    sf_lanczos = 5,  // Lanczos, three lobes
    sf_mitchell = 6, // Mitchell-Netravali, B = C = 1/3
};

// A rectangle in device pixels; right and bottom are exclusive.
struct raster_rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const raster_rect&, const raster_rect&) = default;
};

// The PNG writer's settings. Colours are colour values with red in the
// lowest byte.
struct png_save_settings {
    int compression = 1;              // 0 low, 1 medium, 2 high
    bool transparent = false;         // the transparent colour is marked as such
    int32_t transparent_colour = 0xFFFFFF;
    bool use_background = false;      // the background colour is recorded
    int32_t background_colour = 0xFFFFFF;
    bool progressive = false;         // interlaced
};

// By the file name's extension in any case: .BMP, .TIF/.TIFF, .JPG/.JPEG,
// .PNG, .PCX, .TGA, .GIF, .WMF, .EMF; any other extension is unknown.
raster_kind raster_kind_from_extension(const std::string& file_name);

// By the first bytes, tested in the order of the kinds: "BM"; "II" 42 0
// or "MM" 0 42 (TIFF of either byte order); a JPEG start of image
// (FF D8 FF) or JFIF, JFXX or Exif at bytes 6 to 9; 137 "PNG"; 10 5
// (PCX); 0 0 2 (TGA); "GIF"; D7 CD C6 9A (placeable WMF); 1 0 0 0 (EMF).
raster_kind raster_kind_from_signature(std::string_view stream);

// The picture of a file, its codec chosen by the extension (by the
// first bytes when the extension names no kind). A missing file gives
// no picture and no error; a load error gives no picture and the
// error's text + ": loading [" + file name + "]."
io_result<QImage> load_picture_file(const std::string& file_name);

// As load_picture_file, but load errors are thrown to the caller. Also
// returns the source's own save settings: for BMP its pixel format, for
// TIFF its compression code and image format, for JPEG its image
// format; the outputs of other kinds are left unchanged.
QImage load_picture_file_info(const std::string& file_name, int& jpeg_format, int& tiff_compression,
                              int& tiff_format, int& bmp_pixel_format);

// The size of a picture file through load_picture_file; false when no
// picture came back.
bool get_picture_size(const std::string& file_name, int& width, int& height);

// The bytes of a file. Any failure (an empty file is "Couldn't create
// the stream") is thrown with " - Attempting to load " + file name added.
std::string load_file_stream(const std::string& file_name);

// Decodes image bytes by their signature. Unknown kinds and GIF give no
// picture; decoder errors are thrown, but for BMP, whose errors give no
// picture.
QImage load_bitmap_from_stream(std::string_view stream);

// One decoder each, from the start of the bytes. An empty picture gives
// no picture; errors are thrown (load_bmp_bitmap gives no picture).
QImage load_bmp_bitmap(std::string_view stream);
QImage load_tiff_bitmap(std::string_view stream);
QImage load_jpeg_bitmap(std::string_view stream);
QImage load_png_bitmap(std::string_view stream);
QImage load_pcx_bitmap(std::string_view stream);
QImage load_tga_bitmap(std::string_view stream);
// Metafiles are recognised but cannot be drawn in this build: throws.
QImage load_metafile_bitmap(std::string_view stream);

// The rectangle a picture of that size takes in rect: all of it with
// stretch; otherwise the picture keeps its aspect ratio, anchored at the
// left and top: when rect is relatively wider than the picture its right
// edge becomes left + round(height * picture aspect), otherwise its
// bottom becomes top + round(width / picture aspect).
raster_rect fit_picture_rect(const raster_rect& rect, int picture_width, int picture_height, bool stretch);

// A source rectangle limited to a picture of that size.
raster_rect clamp_source_rect(const raster_rect& source, int picture_width, int picture_height);

// Decodes the stored picture (load_bitmap_from_stream) and draws it
// opaquely, resampled with the Mitchell filter, into fit_picture_rect of
// rect; drawn becomes that rectangle. No picture draws nothing and
// leaves drawn unchanged. Decoder errors are thrown.
void draw_picture_stream(QPainter& canvas, std::string_view stream, const raster_rect& rect, bool stretch,
                         raster_rect& drawn);

// The same with the part of the picture inside source (limited to the
// picture by clamp_source_rect); an empty part draws nothing.
void draw_picture_stream_part(QPainter& canvas, std::string_view stream, const raster_rect& source,
                              const raster_rect& rect, bool stretch, raster_rect& drawn);

// A new bitmap of the given size into which the source is resampled
// with the filter. Failures are thrown with the text
// "<reason> - output width=<width> height=<height>".
QImage resize_bitmap(const QImage& bitmap, int width, int height, int filter);

// Saves by the file name's extension: BMP in the pixel format, TIFF with
// the compression code and image format at 96 pixels an inch, JPEG with
// the quality (1 to 100) and image format, PNG with the user's PNG
// export settings (read_png_save_settings). No picture gives false.
// Any other extension, a bad setting or a failed write is thrown; the
// old file is kept when the write fails.
bool save_bitmap_file(const std::string& file, const QImage& bitmap, int jpeg_quality, int jpeg_format,
                      int tiff_compression, int tiff_format, int bmp_pixel_format);

// The single-format writers behind save_bitmap_file; each returns true
// or throws.
bool save_bitmap_bmp_file(const QImage& bitmap, const std::string& file, int pixel_format);
// Codes 2 and 4 always save black and white; the resolution is in
// pixels an inch.
bool save_bitmap_tiff_file(const QImage& bitmap, const std::string& file, int compression_code,
                           int image_format, int resolution);
bool save_bitmap_jpeg_file(const QImage& bitmap, const std::string& file, int quality, int image_format);
bool save_bitmap_png_file(const QImage& bitmap, const std::string& file, const png_save_settings& settings);

// The PNG export settings of the settings store (section VSK2PNG):
// PNG_COMPRESSION, PNG_TRANSPARENT, PNG_TRANS_COLOR, PNG_BG,
// PNG_BG_COLOR and PNG_PROGRESSIVE.
png_save_settings read_png_save_settings();
