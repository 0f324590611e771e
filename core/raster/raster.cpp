/*
 * Turns image files or image bytes into QImages, draws them, resizes them and saves them. Loading
 * picks a codec by extension or by first bytes, and the codec modules do the decoding; drawing
 * decodes stored bytes, works out the target rectangle and then resamples just what the painter
 * can show where possible. Saving encodes the whole picture in memory before the file is written.
 * Helpers low in the chain throw plain reasons, and the outer file and resize routines add the
 * file name or output size, so a reason is worded once. The size limits and pixel helpers shared
 * with the codecs also live here.
 */
#include "core/raster/raster.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/raster/codecs.h"
#include "core/settings_store.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

// Files larger than this are not read into memory.
constexpr uintmax_t max_stream_bytes = uintmax_t(1) << 30;

// The extension with its dot, in upper case, or empty when there is none. A dot before the last
// slash belongs to a folder: "scans.bmp/page" has no extension, while "scans/page.bmp" gives
// ".BMP".
std::string upper_extension(const std::string& file_name)
{
    const size_t slash = file_name.find_last_of("/\\");
    const size_t dot = file_name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = file_name.substr(dot);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool starts_with_bytes(std::string_view s, std::initializer_list<unsigned> bytes, size_t at = 0)
{
    // Input too short for the pattern is no match rather than an error, so an empty stream falls
    // through to raster_unknown and the loop below never reads past the end.
    if (s.size() < at + bytes.size()) return false;
    size_t i = at;
    for (unsigned b : bytes)
        if (static_cast<unsigned char>(s[i++]) != b) return false;
    return true;
}

// The file's bytes; failures are thrown with the plain reason.
std::string read_file_bytes(const std::string& file_name)
{
    std::error_code ec;
    if (!fs::exists(file_name, ec)) throw std::runtime_error("The file does not exist");
    if (!fs::is_regular_file(file_name, ec)) throw std::runtime_error("The name is not that of a file");
    const uintmax_t size = fs::file_size(file_name, ec);
    // Must come before the size limit: on failure file_size returns the largest uintmax_t, which
    // would otherwise be reported as a file over 1 GiB.
    if (ec) throw std::runtime_error("The file's size cannot be read: " + ec.message());
    if (size > max_stream_bytes) throw std::runtime_error("The file is larger than 1 GiB");
    std::ifstream in(file_name, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("The file cannot be opened: ") + std::strerror(errno));
    // The buffer is allocated only after the limit has been checked, so a huge file is refused
    // without taking its memory.
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that became shorter after its size was taken gives fewer bytes than expected and is
    // refused, so decoders never see a tail of padding zeros.
    if (static_cast<uintmax_t>(in.gcount()) != size) throw std::runtime_error("The file cannot be read");
    if (bytes.empty()) throw std::runtime_error("Couldn't create the stream");
    return bytes;
}

// Used for files only. Unlike load_bitmap_from_stream it decodes GIF, throws for an unknown kind
// and lets BMP errors through, so a file load can say why it failed.
QImage decode_kind(raster_kind kind, std::string_view bytes, raster_source_info* info)
{
    switch (kind) {
    case raster_bmp: return decode_bmp(bytes, info);
    case raster_tiff: return decode_tiff(bytes, info);
    case raster_jpeg: return decode_jpeg(bytes, info);
    case raster_png: return decode_png(bytes);
    case raster_pcx: return decode_pcx(bytes);
    case raster_tga: return decode_tga(bytes);
    case raster_gif: return decode_gif(bytes);
    case raster_wmf:
    case raster_emf: return load_metafile_bitmap(bytes);
    case raster_unknown: break;
    }
    throw std::runtime_error("The file is in no picture format that can be read");
}

// Loads a file by its extension; an extension of no kind is decided by
// the first bytes. Errors are thrown without the file name.
QImage load_file_picture(const std::string& file_name, raster_source_info* info)
{
    const std::string bytes = read_file_bytes(file_name);
    raster_kind kind = raster_kind_from_extension(file_name);
    // The signature is only a fallback. PNG bytes in a file named "a.bmp" still go to the BMP
    // decoder, while the same bytes in "a.dat" are recognised as PNG.
    if (kind == raster_unknown) kind = raster_kind_from_signature(bytes);
    QImage image = decode_kind(kind, bytes, info);
    if (!image.isNull() && (image.width() == 0 || image.height() == 0)) return QImage();
    return image;
}

// Alpha is overwritten, not blended: a fully transparent pixel shows whatever colour it has
// stored. The result is RGB32, which lets QPainter copy pixels without mixing in the background.
QImage opaque_copy(const QImage& image)
{
    QImage out = as_argb32(image);
    for (int y = 0; y < out.height(); ++y) {
        // as_argb32 may return an image that shares its pixels with the caller's; the non-const
        // scanLine detaches it first, so the caller's picture keeps its alpha.
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] |= 0xFF000000u;
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

// Draws the picture opaquely into target, resampled with the Mitchell
// filter. When the painter only translates, just the part of target
// that lands on the device is resampled; a scaling or rotating painter
// gets the whole picture and scales it itself.
void paint_picture(QPainter& canvas, const QImage& picture, const raster_rect& target)
{
    if (target.width() <= 0 || target.height() <= 0 || picture.isNull()) return;
    const QTransform t = canvas.worldTransform();
    QPaintDevice* device = canvas.device();
    // A shift by a fraction of a pixel cannot be matched by an integer window, so it takes the
    // general path below.
    const bool whole_pixels = std::nearbyint(t.dx()) == t.dx() && std::nearbyint(t.dy()) == t.dy();
    if (device && t.type() <= QTransform::TxTranslate && whole_pixels) {
        // From here visible is in device pixels, while target and the final drawImage position
        // stay in the painter's own coordinates; dx and dy convert between them.
        const int dx = static_cast<int>(t.dx()), dy = static_cast<int>(t.dy());
        QRect visible = QRect(target.left + dx, target.top + dy, target.width(), target.height())
                            .intersected(QRect(0, 0, device->width(), device->height()));
        // clipBoundingRect is in painter coordinates, hence the translation. It is only the
        // bounding box and is rounded outwards, so it may take in too much but cuts off nothing;
        // the painter still applies the exact clip.
        if (canvas.hasClipping())
            visible = visible.intersected(canvas.clipBoundingRect().toAlignedRect().translated(dx, dy));
        if (visible.isEmpty()) return;
        // Offset of the visible part inside the scaled picture. With target.left 10, dx -30 and
        // width 100, the target starts at device x -20, visible starts at 0 and x0 is 20; drawing
        // at 10 + 20 = 30 lands on device x 0 again.
        const int x0 = visible.left() - (target.left + dx), y0 = visible.top() - (target.top + dy);
        // The full target size is passed along with the window, so the scale is that of the whole
        // picture and a partial repaint lines up with what was drawn before.
        const QImage part = resample_window(picture, target.width(), target.height(), sf_mitchell, x0, y0,
                                            visible.width(), visible.height());
        canvas.drawImage(QPoint(target.left + x0, target.top + y0), opaque_copy(part));
        return;
    }
    // save and restore keep the smoothing hint from leaking into the caller's later drawing.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(QRect(target.left, target.top, target.width(), target.height()), opaque_copy(picture));
    canvas.restore();
}

std::string saving_error(const std::exception& e, const std::string& file)
{
    return std::string(e.what()) + ": saving [" + file + "].";
}

// The text "%s - output width=%d height=%d" of a failed resize.
std::string resize_error_text(const char* reason, int width, int height)
{
    return std::string(reason) + " - output width=" + std::to_string(width) + " height=" + std::to_string(height);
}

// write_file_safely reports by return value: an empty text is success, anything else is the
// reason. It is turned into an exception here so that the savers have one error path for encoding
// and writing.
void write_picture(const std::string& file, const std::string& bytes)
{
    const std::string why = write_file_safely(file, bytes);
    if (!why.empty()) throw std::runtime_error("The file cannot be written (" + why + ")");
}

} // namespace

// ---- Shared by the codecs ----

int64_t raster_max_pixel_bytes = int64_t(1) << 30;

// Throws unless both sides and the pixel total at 4 bytes each are within limits. With the initial
// limit of 1 GiB, 16384 x 16384 is exactly 1073741824 bytes and passes, while 20000 x 20000 needs
// 1600000000 and is refused. Zero sides pass.
void check_raster_size(const char* format, int64_t width, int64_t height)
{
    // The sides are tested before the product, so the multiplication sees only bounded,
    // non-negative values and cannot overflow int64_t.
    if (width >= 0 && height >= 0 && width <= raster_max_side && height <= raster_max_side &&
        width * height * 4 <= raster_max_pixel_bytes)
        return;
    const int64_t mib = raster_max_pixel_bytes >> 20;
    // Whole GiB are written as such: 1024 MiB becomes "1 GiB", 1536 stays "1536 MiB". The text
    // follows raster_max_pixel_bytes, which is a variable and may be changed.
    const std::string limit = mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB" : std::to_string(mib) + " MiB";
    throw std::runtime_error(std::string("The ") + format + " picture is " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels; a picture may have at most " +
                             std::to_string(raster_max_side) + " pixels a side and " + limit + " of pixels");
}

// The pixels are uninitialised, so a decoder must write each one or fill the image first. A zero
// side gives a null image without an error; a null image for positive sides is taken as lack of
// memory.
QImage make_raster_bitmap(const char* format, int width, int height)
{
    check_raster_size(format, width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull() && width > 0 && height > 0)
        throw std::runtime_error(std::string("There is not enough memory for the ") + format + " picture of " +
                                 std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return image;
}

// An image already in ARGB32 comes back as a shared copy, not a deep one; Qt separates the two
// when either is modified through a non-const call.
QImage as_argb32(const QImage& bitmap)
{
    if (bitmap.format() == QImage::Format_ARGB32) return bitmap;
    return bitmap.convertToFormat(QImage::Format_ARGB32);
}

// Integer luminance with rounding; alpha is ignored. The weights add up to 1000, so white stays
// 255, and pure red gives (299 * 255 + 500) / 1000 = 76.
int grey_of(uint32_t argb)
{
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// ---- Kinds ----

raster_kind raster_kind_from_extension(const std::string& file_name)
{
    const std::string ext = upper_extension(file_name);
    if (ext == ".BMP") return raster_bmp;
    if (ext == ".TIF" || ext == ".TIFF") return raster_tiff;
    if (ext == ".JPG" || ext == ".JPEG") return raster_jpeg;
    if (ext == ".PNG") return raster_png;
    if (ext == ".PCX") return raster_pcx;
    if (ext == ".TGA") return raster_tga;
    if (ext == ".GIF") return raster_gif;
    if (ext == ".WMF") return raster_wmf;
    if (ext == ".EMF") return raster_emf;
    return raster_unknown;
}

raster_kind raster_kind_from_signature(std::string_view stream)
{
    // Ten bytes are enough for the longest test, four bytes starting at offset 6.
    const std::string_view s = stream.substr(0, std::min<size_t>(stream.size(), 10));
    if (starts_with_bytes(s, {'B', 'M'})) return raster_bmp;
    if (starts_with_bytes(s, {'I', 'I', 42, 0}) || starts_with_bytes(s, {'M', 'M', 0, 42})) return raster_tiff;
    if (starts_with_bytes(s, {0xFF, 0xD8, 0xFF}) || starts_with_bytes(s, {'J', 'F', 'I', 'F'}, 6) ||
        starts_with_bytes(s, {'J', 'F', 'X', 'X'}, 6) || starts_with_bytes(s, {'E', 'x', 'i', 'f'}, 6))
        return raster_jpeg;
    if (starts_with_bytes(s, {137, 'P', 'N', 'G'})) return raster_png;
    if (starts_with_bytes(s, {10, 5})) return raster_pcx;
    // A TGA file with other leading bytes is not recognised here and can be read only through its
    // extension.
    if (starts_with_bytes(s, {0, 0, 2})) return raster_tga;
    if (starts_with_bytes(s, {'G', 'I', 'F'})) return raster_gif;
    if (starts_with_bytes(s, {0xD7, 0xCD, 0xC6, 0x9A})) return raster_wmf;
    if (starts_with_bytes(s, {1, 0, 0, 0})) return raster_emf;
    return raster_unknown;
}

// ---- Loading ----

io_result<QImage> load_picture_file(const std::string& file_name)
{
    std::error_code ec;
    // Tested before loading because read_file_bytes would report a missing file as an error, and
    // here it has to be a plain null picture.
    if (!fs::exists(file_name, ec)) return QImage();
    try {
        return load_file_picture(file_name, nullptr);
    } catch (const std::exception& e) {
        return io_error{io_error_code::bad_format, std::string(e.what()) + ": loading [" + file_name + "]."};
    } catch (...) {
        return io_error{io_error_code::bad_format, "The picture could not be read: loading [" + file_name + "]."};
    }
}

QImage load_picture_file_info(const std::string& file_name, int& jpeg_format, int& tiff_compression,
                              int& tiff_format, int& bmp_pixel_format)
{
    std::error_code ec;
    if (!fs::exists(file_name, ec)) return QImage();
    raster_source_info info;
    QImage image;
    try {
        image = load_file_picture(file_name, &info);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("There is not enough memory for the picture: loading [" + file_name + "].");
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + ": loading [" + file_name + "].");
    }
    // A negative field means the decoder reported nothing, so the caller's value stays. The
    // outputs are assigned only after a successful load; an exception or a missing file leaves
    // them untouched.
    if (info.jpeg_format >= 0) jpeg_format = info.jpeg_format;
    if (info.tiff_compression >= 0) tiff_compression = info.tiff_compression;
    if (info.tiff_format >= 0) tiff_format = info.tiff_format;
    if (info.bmp_pixel_format >= 0) bmp_pixel_format = info.bmp_pixel_format;
    return image;
}

// Decodes the whole picture just to learn its size, so it costs as much as loading it. On false,
// width and height keep their old values.
bool get_picture_size(const std::string& file_name, int& width, int& height)
{
    const QImage image = load_picture_file(file_name).value;
    if (image.isNull()) return false;
    width = image.width();
    height = image.height();
    return true;
}

std::string load_file_stream(const std::string& file_name)
{
    try {
        return read_file_bytes(file_name);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + " - Attempting to load " + file_name);
    }
}

QImage load_bitmap_from_stream(std::string_view stream)
{
    switch (raster_kind_from_signature(stream)) {
    case raster_bmp: return load_bmp_bitmap(stream);
    case raster_tiff: return load_tiff_bitmap(stream);
    case raster_jpeg: return load_jpeg_bitmap(stream);
    case raster_png: return load_png_bitmap(stream);
    case raster_pcx: return load_pcx_bitmap(stream);
    case raster_tga: return load_tga_bitmap(stream);
    case raster_wmf:
    // Stored metafile bytes therefore end in an exception, not in a null picture, and the draw
    // routines pass it on.
    case raster_emf: return load_metafile_bitmap(stream);
    // GIF bytes are recognised but give no picture here, although decode_kind reads GIF files.
    case raster_gif:
    case raster_unknown: break;
    }
    return QImage();
}

QImage load_bmp_bitmap(std::string_view stream)
{
    try {
        return decode_bmp(stream);
    } catch (...) {
        return QImage();
    }
}

QImage load_tiff_bitmap(std::string_view stream) { return decode_tiff(stream); }
QImage load_jpeg_bitmap(std::string_view stream) { return decode_jpeg(stream); }
QImage load_png_bitmap(std::string_view stream) { return decode_png(stream); }
QImage load_pcx_bitmap(std::string_view stream) { return decode_pcx(stream); }
QImage load_tga_bitmap(std::string_view stream) { return decode_tga(stream); }

QImage load_metafile_bitmap(std::string_view)
{
    throw std::runtime_error("Metafile pictures (WMF, EMF) cannot be drawn in this build");
}

// ---- Drawing ----

raster_rect fit_picture_rect(const raster_rect& rect, int picture_width, int picture_height, bool stretch)
{
    raster_rect out = rect;
    if (stretch || picture_width <= 0 || picture_height <= 0) return out;
    const double aspect = double(picture_width) / double(picture_height);
    // rect width / rect height > picture aspect, without dividing by a
    // zero height.
    if (int64_t(rect.width()) * picture_height > int64_t(picture_width) * rect.height())
        out.right = rect.left + static_cast<int>(std::nearbyint(rect.height() * aspect));
    else
        out.bottom = rect.top + static_cast<int>(std::nearbyint(rect.width() / aspect));
    return out;
}

// A source wholly outside the picture comes out inverted, not empty: 120 to 150 on a picture 100
// wide becomes 120 to 100, width -20. Callers must test for sizes of zero or less.
raster_rect clamp_source_rect(const raster_rect& source, int picture_width, int picture_height)
{
    raster_rect out = source;
    out.left = std::max(out.left, 0);
    out.top = std::max(out.top, 0);
    out.right = std::min(out.right, picture_width);
    out.bottom = std::min(out.bottom, picture_height);
    return out;
}

void draw_picture_stream(QPainter& canvas, std::string_view stream, const raster_rect& rect, bool stretch,
                         raster_rect& drawn)
{
    const QImage picture = load_bitmap_from_stream(stream);
    if (picture.isNull()) return;
    // Set before painting, so the caller learns the rectangle even when clipping leaves nothing to
    // draw.
    drawn = fit_picture_rect(rect, picture.width(), picture.height(), stretch);
    paint_picture(canvas, picture, drawn);
}

void draw_picture_stream_part(QPainter& canvas, std::string_view stream, const raster_rect& source,
                              const raster_rect& rect, bool stretch, raster_rect& drawn)
{
    const QImage picture = load_bitmap_from_stream(stream);
    if (picture.isNull()) return;
    const raster_rect part = clamp_source_rect(source, picture.width(), picture.height());
    // This must precede copy: QImage::copy takes a null rectangle as the whole image, so an empty
    // part could otherwise draw the full picture.
    if (part.width() <= 0 || part.height() <= 0) return;
    const QImage piece = picture.copy(part.left, part.top, part.width(), part.height());
    // The aspect ratio kept is that of the cut-out piece, not of the whole picture.
    drawn = fit_picture_rect(rect, piece.width(), piece.height(), stretch);
    paint_picture(canvas, piece, drawn);
}

QImage resize_bitmap(const QImage& bitmap, int width, int height, int filter)
{
    try {
        // The checks throw inside the try block so that their reasons also get the size added, as
        // in "The output size must be positive - output width=0 height=50".
        if (bitmap.isNull()) throw std::runtime_error("There is no bitmap to resize");
        if (width <= 0 || height <= 0) throw std::runtime_error("The output size must be positive");
        check_raster_size("resized", width, height);
        return resample_window(bitmap, width, height, filter, 0, 0, width, height);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(resize_error_text("Out of memory", width, height));
    } catch (const std::exception& e) {
        throw std::runtime_error(resize_error_text(e.what(), width, height));
    }
}

// ---- Saving ----

png_save_settings read_png_save_settings()
{
    png_save_settings s;
    s.compression = read_setting_integer("VSK2PNG", "PNG_COMPRESSION");
    s.transparent = read_setting_boolean("VSK2PNG", "PNG_TRANSPARENT");
    s.transparent_colour = read_setting_integer("VSK2PNG", "PNG_TRANS_COLOR");
    s.use_background = read_setting_boolean("VSK2PNG", "PNG_BG");
    s.background_colour = read_setting_integer("VSK2PNG", "PNG_BG_COLOR");
    s.progressive = read_setting_boolean("VSK2PNG", "PNG_PROGRESSIVE");
    return s;
}

bool save_bitmap_bmp_file(const QImage& bitmap, const std::string& file, int pixel_format)
{
    try {
        // The argument is evaluated first, so encoding is finished before write_picture touches
        // the disk; an encoder error leaves an existing file as it was. The other savers rely on
        // the same order.
        write_picture(file, encode_bmp(bitmap, pixel_format));
    } catch (const std::exception& e) {
        throw std::runtime_error(saving_error(e, file));
    }
    return true;
}

bool save_bitmap_tiff_file(const QImage& bitmap, const std::string& file, int compression_code,
                           int image_format, int resolution)
{
    try {
        write_picture(file, encode_tiff(bitmap, compression_code, image_format, resolution));
    } catch (const std::exception& e) {
        throw std::runtime_error(saving_error(e, file));
    }
    return true;
}

bool save_bitmap_jpeg_file(const QImage& bitmap, const std::string& file, int quality, int image_format)
{
    try {
        write_picture(file, encode_jpeg(bitmap, quality, image_format));
    } catch (const std::exception& e) {
        throw std::runtime_error(saving_error(e, file));
    }
    return true;
}

bool save_bitmap_png_file(const QImage& bitmap, const std::string& file, const png_save_settings& settings)
{
    try {
        write_picture(file, encode_png(bitmap, settings));
    } catch (const std::exception& e) {
        throw std::runtime_error(saving_error(e, file));
    }
    return true;
}

bool save_bitmap_file(const std::string& file, const QImage& bitmap, int jpeg_quality, int jpeg_format,
                      int tiff_compression, int tiff_format, int bmp_pixel_format)
{
    // Tested before the extension: no picture gives false even for a name that would otherwise be
    // refused with an exception.
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0) return false;
    switch (raster_kind_from_extension(file)) {
    case raster_bmp: return save_bitmap_bmp_file(bitmap, file, bmp_pixel_format);
    case raster_tiff: return save_bitmap_tiff_file(bitmap, file, tiff_compression, tiff_format, 96);
    case raster_jpeg: return save_bitmap_jpeg_file(bitmap, file, jpeg_quality, jpeg_format);
    // The settings are read anew for each save, so a change in the store applies to the next PNG.
    case raster_png: return save_bitmap_png_file(bitmap, file, read_png_save_settings());
    // Also reached by kinds that can be loaded but not saved, such as PCX, TGA and GIF.
    default: break;
    }
    throw std::runtime_error("Pictures are saved as BMP, TIFF, JPEG or PNG; the extension of the name names none "
                             "of them: saving [" + file + "].");
}
