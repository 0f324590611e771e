// TIFF pictures through libtiff, read from and written to memory. Both
// byte orders load; the first image of the file is the picture.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {

// The largest single buffer libtiff may take for one picture.
constexpr tmsize_t tiff_single_allocation_limit = tmsize_t(256) << 20;

// The file in memory: read from data, or written into out.
struct tiff_memory {
    // Exactly one of data and out is set, and that decides the direction for the callbacks below.
    // Neither is owned, so the bytes or the string must outlive the open TIFF.
    const char* data = nullptr;
    std::string* out = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    // Stays empty until tiff_error stores something, which the callers test to choose between
    // libtiff's reason and their own.
    char message[512] = {0};
};

// Gives fewer bytes than asked for near the end and 0 from the end on. A seek may have put pos
// past the size, so that is tested before the subtraction.
tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* m = static_cast<tiff_memory*>(handle);
    if (count < 0 || !m->data || m->pos >= m->size) return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), m->size - m->pos);
    std::memcpy(buffer, m->data + m->pos, n);
    m->pos += n;
    return static_cast<tmsize_t>(n);
}

// Writes at pos, over existing bytes or past the end. After a seek beyond the end, the resize
// fills the gap with zeros.
tmsize_t tiff_write(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* m = static_cast<tiff_memory*>(handle);
    if (count < 0 || !m->out) return -1;
    try {
        if (m->out->size() < m->pos + uint64_t(count)) m->out->resize(m->pos + uint64_t(count));
        std::memcpy(m->out->data() + m->pos, buffer, static_cast<size_t>(count));
    } catch (...) {
        // A failed allocation is reported as -1, since a C++ exception must not travel through
        // libtiff's C code.
        return -1;
    }
    m->pos += uint64_t(count);
    return count;
}

toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<tiff_memory*>(handle);
    // While writing, the end is the current length of the string, which grows with each write.
    const uint64_t end = m->out ? m->out->size() : m->size;
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = m->pos;
    else if (whence == SEEK_END) base = end;
    // Offsets arrive unsigned; a negative one wraps around.
    const uint64_t target = base + offset;
    // From position 100 an offset of -20 wraps around to 80, as wanted. From position 10 it wraps
    // to a huge number, which this limit of 2^40 turns into an error.
    if (target > (uint64_t(1) << 40)) return static_cast<toff_t>(-1);
    m->pos = target;
    return target;
}

// Nothing to close: the memory belongs to the caller, who still needs it after TIFFClose.
int tiff_close(thandle_t) { return 0; }

toff_t tiff_size(thandle_t handle)
{
    auto* m = static_cast<tiff_memory*>(handle);
    return m->out ? m->out->size() : m->size;
}

// When reading, libtiff gets the caller's bytes directly and needs no copy. When writing, the 0
// makes it use the read and write callbacks, because the string may move as it grows.
int tiff_map(thandle_t handle, void** base, toff_t* size)
{
    auto* m = static_cast<tiff_memory*>(handle);
    if (!m->data) return 0;
    *base = const_cast<char*>(m->data);
    *size = m->size;
    return 1;
}

void tiff_unmap(thandle_t, void*, toff_t) {}

// Keeps the first error of a picture: later ones tend to follow from it.
int tiff_error(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* m = static_cast<tiff_memory*>(user);
    if (m && !m->message[0]) {
        char text[400];
        std::vsnprintf(text, sizeof text, format, args);
        std::snprintf(m->message, sizeof m->message, "%s%s%s", module ? module : "", module ? ": " : "", text);
    }
    // A nonzero result tells libtiff that the message is dealt with, so its global handler does
    // not report it as well.
    return 1;
}

// Warnings are dropped in the same way; they neither stop the decoding nor occupy the place of the
// first error.
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Gives null when libtiff refuses the file, with the reason in memory.message. The address of
// memory serves both the file callbacks and the error handler, so it must stay valid until
// TIFFClose.
TIFF* tiff_open(tiff_memory& memory, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) throw std::runtime_error("The TIFF codec cannot be set up");
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_error, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_warning, &memory);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tiff_single_allocation_limit);
    TIFF* tif = TIFFClientOpenExt("picture", mode, &memory, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                  tiff_map, tiff_unmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// Closes the file on every way out, exceptions included. Declare it after the tiff_memory it uses,
// so that it is destroyed first: closing may still call back into that memory.
struct tiff_closer {
    TIFF* tif;
    ~tiff_closer()
    {
        if (tif) TIFFClose(tif);
    }
};

[[noreturn]] void tiff_damaged(const tiff_memory& m, const char* fallback)
{
    throw std::runtime_error(std::string("The TIFF picture is damaged: ") + (m.message[0] ? m.message : fallback));
}

// Gives the code with which encode_tiff would save the picture again. Compressions that it cannot
// write become LZW.
int compression_code_of(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return tc_none;
    case COMPRESSION_PACKBITS: return tc_packbits;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3: return tc_group3_1d;
    case COMPRESSION_CCITTFAX4: return tc_group4;
    default: return tc_lzw;  // saved again without loss
    }
}

// Depths are rounded up to the next format that can be saved: 2-bit grey becomes if_gray16. Grey
// deeper than 8 bits becomes if_gray256, and grey with an alpha sample counts as true colour
// because it has two samples.
int image_format_of(uint16_t photometric, uint16_t bits, uint16_t samples)
{
    if (samples == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK))
        return bits == 1 ? if_black_white : bits <= 4 ? if_gray16 : if_gray256;
    if (photometric == PHOTOMETRIC_PALETTE) return bits <= 4 ? if_colors16 : if_colors256;
    return if_true_colour;
}

} // namespace

// Decodes through libtiff's RGBA interface, which brings the many sample layouts to one form. When
// info is given, it is filled before the pixels are read, so it is set for an empty picture too.
QImage decode_tiff(std::string_view bytes, raster_source_info* info)
{
    tiff_memory memory;
    memory.data = bytes.data();
    memory.size = bytes.size();
    tiff_closer file{tiff_open(memory, "r")};
    if (!file.tif) tiff_damaged(memory, "it cannot be opened");
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(file.tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(file.tif, TIFFTAG_IMAGELENGTH, &height))
        tiff_damaged(memory, "it has no picture size");
    check_raster_size("TIFF", width, height);
    if (info) {
        uint16_t compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_RGB, bits = 1, samples = 1;
        // The defaulted calls supply the standard's value when a tag is absent. Photometric has no
        // default, so it is chosen from the number of samples.
        TIFFGetFieldDefaulted(file.tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(file.tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(file.tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (!TIFFGetField(file.tif, TIFFTAG_PHOTOMETRIC, &photometric))
            photometric = samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
        info->tiff_compression = compression_code_of(compression);
        info->tiff_format = image_format_of(photometric, bits, samples);
    }
    if (width == 0 || height == 0) return QImage();
    char why[1024] = {0};
    // Asks first whether libtiff can convert this layout at all; if not, the reason it puts into
    // why goes into the exception.
    if (!TIFFRGBAImageOK(file.tif, why)) tiff_damaged(memory, why);
    QImage image = make_raster_bitmap("TIFF", static_cast<int>(width), static_cast<int>(height));
    // libtiff fills the raster as one block without gaps between rows, so any padding in the
    // bitmap would shift every row after the first.
    if (image.bytesPerLine() != qsizetype(width) * 4) throw std::logic_error("unexpected bitmap row length");
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    // The orientation asks for the top row first, as the bitmap stores it; the last argument makes
    // libtiff stop at the first error.
    if (!TIFFReadRGBAImageOriented(file.tif, width, height, raster, ORIENTATION_TOPLEFT, 1))
        tiff_damaged(memory, "its pixels cannot be read");
    // libtiff gives A B G R from the top byte down, with the colours
    // multiplied by alpha; the bitmap wants A R G B, not multiplied.
    const uint64_t count = uint64_t(width) * height;
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        const uint32_t a = TIFFGetA(p);
        uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        // Divides with rounding: red 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Alpha
        // 255 needs no change and alpha 0 would divide by zero. The minimum holds colours that
        // exceed their alpha at 255.
        if (a != 255 && a != 0) {
            r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
            b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        }
        raster[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return image;
}

// Builds the whole file in a string. Alpha is not stored: the true-colour format writes three
// samples, and the others work from grey or palette values.
std::string encode_tiff(const QImage& bitmap, int compression_code, int image_format, int resolution)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        throw std::runtime_error("There is no picture to save");
    uint16_t compression = 0;
    switch (compression_code) {
    case tc_none: compression = COMPRESSION_NONE; break;
    case tc_packbits: compression = COMPRESSION_PACKBITS; break;
    case tc_group3_1d: compression = COMPRESSION_CCITTFAX3; break;
    case tc_group4: compression = COMPRESSION_CCITTFAX4; break;
    case tc_lzw: compression = COMPRESSION_LZW; break;
    default: throw std::runtime_error("TIFF compression code " + std::to_string(compression_code) + " is unknown");
    }
    if (image_format < if_black_white || image_format > if_true_colour)
        throw std::runtime_error("TIFF image format " + std::to_string(image_format) + " is unknown");
    if (resolution <= 0) throw std::runtime_error("The TIFF resolution must be positive");
    // The fax compressions hold black and white only.
    if (compression_code == tc_group3_1d || compression_code == tc_group4) image_format = if_black_white;

    const QImage argb = as_argb32(bitmap);
    const int width = argb.width(), height = argb.height();
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    // Stays null unless a palette format is chosen; the row loop relies on that.
    QImage indexed;
    QList<QRgb> palette;
    switch (image_format) {
    case if_black_white:
        bits = 1;
        // With this photometric a set bit is black, which matches the row loop, where dark pixels
        // set their bit.
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
    case if_gray16: bits = 4; break;
    case if_gray256: break;
    case if_colors16:
    case if_colors256: {
        bits = image_format == if_colors16 ? 4 : 8;
        photometric = PHOTOMETRIC_PALETTE;
        // Alpha is dropped before the colours are matched, so the match depends on the colours
        // alone.
        const QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
        indexed = image_format == if_colors16
                      ? opaque.convertToFormat(QImage::Format_Indexed8, sixteen_colour_palette(), Qt::ThresholdDither)
                      : opaque.convertToFormat(QImage::Format_Indexed8);
        palette = indexed.colorTable();
        break;
    }
    default:
        samples = 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    }

    std::string out;
    tiff_memory memory;
    memory.out = &out;
    tiff_closer file{tiff_open(memory, "w")};
    if (!file.tif) throw std::runtime_error(std::string("The TIFF picture cannot be written: ") + memory.message);
    TIFF* tif = file.tif;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Set before the Group 3 options and the predictor, since libtiff knows those tags only once
    // their codec is chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(0));  // 1-D coding
    // LZW finds repeats; on a photograph or a shaded map the differences
    // between neighbours repeat far more than the samples do. libtiff
    // differences whole 8-bit samples only, and a palette index minus its
    // neighbour means nothing, so grey and RGB pictures take the predictor.
    if (compression == COMPRESSION_LZW && bits == 8 && photometric != PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(resolution));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(resolution));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Strips of about 256 KB: libtiff's own choice of 8 KB is a single
    // row of a wide picture, and LZW starts its table afresh in each strip.
    const uint64_t row_bytes = std::max<uint64_t>(1, uint64_t(TIFFScanlineSize64(tif)));
    const auto strip_rows =
        static_cast<uint32_t>(std::clamp<uint64_t>((uint64_t(256) << 10) / row_bytes, 1, uint64_t(height)));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, strip_rows));
    std::vector<uint16_t> colour_map;
    if (photometric == PHOTOMETRIC_PALETTE) {
        // The map holds n reds, then n greens, then n blues, in 16 bits. Multiplying by 257 takes
        // 255 to exactly 65535. Entries beyond the palette stay black.
        const size_t n = size_t(1) << bits;
        colour_map.assign(3 * n, 0);
        for (size_t i = 0; i < n && i < size_t(palette.size()); ++i) {
            colour_map[i] = static_cast<uint16_t>(qRed(palette[i]) * 257);
            colour_map[n + i] = static_cast<uint16_t>(qGreen(palette[i]) * 257);
            colour_map[2 * n + i] = static_cast<uint16_t>(qBlue(palette[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, colour_map.data(), colour_map.data() + n, colour_map.data() + 2 * n);
    }

    // Rounded up to whole bytes: 10 pixels take 2 bytes at 1 bit and 5 bytes at 4 bits.
    std::vector<unsigned char> row(static_cast<size_t>((uint64_t(width) * bits * samples + 7) / 8));
    for (int y = 0; y < height; ++y) {
        // The formats below 8 bits only set bits with |=, so the previous row must be cleared
        // first.
        std::fill(row.begin(), row.end(), 0);
        const auto* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        const uint8_t* index = indexed.isNull() ? nullptr : indexed.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            switch (image_format) {
            case if_black_white:
                // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1.
                if (grey_of(src[x]) < 128) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                break;
            case if_gray16: {
                // Rounds to the nearest of 16 levels: 128 gives 2047 / 255 = 8 and 255 gives 15.
                // Even pixels go into the high half of the byte.
                const int v = (grey_of(src[x]) * 15 + 127) / 255;
                row[x >> 1] |= static_cast<unsigned char>((x & 1) ? v : v << 4);
                break;
            }
            case if_gray256: row[x] = static_cast<unsigned char>(grey_of(src[x])); break;
            case if_colors16: row[x >> 1] |= static_cast<unsigned char>((x & 1) ? index[x] & 0x0F : index[x] << 4); break;
            case if_colors256: row[x] = index[x]; break;
            default:
                row[3 * x] = static_cast<unsigned char>(src[x] >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(src[x]);
            }
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
            throw std::runtime_error(std::string("The TIFF picture cannot be written: ") +
                                     (memory.message[0] ? memory.message : "a row was refused"));
    }
    // TIFFClose returns nothing, so the last data is flushed here, where a failure can still be
    // reported.
    if (!TIFFFlush(tif))
        throw std::runtime_error(std::string("The TIFF picture cannot be written: ") +
                                 (memory.message[0] ? memory.message : "it cannot be finished"));
    TIFFClose(tif);
    // Keeps tiff_closer from closing the file a second time. The explicit close comes before the
    // return so that the string is complete.
    file.tif = nullptr;
    return out;
}
