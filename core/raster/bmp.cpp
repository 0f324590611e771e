// BMP files: device-independent bitmaps with the core, info and later
// headers; 1, 4, 8, 16, 24 and 32 bits a pixel, uncompressed, RLE or
// with bit fields. Written with an info header, bottom-up.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "core/raster/raster.h"
#include "core/raster/bytes.h"
#include "core/raster/codecs.h"

namespace {

// Turns BMP bytes into a 32-bit ARGB QImage and back. decode_bmp has read_header gather the header
// into a bmp_header, refuses depth and compression pairs it cannot handle, loads the palette, then
// lets decode_rle walk run-length data or unpacks plain rows itself, with channel extracting
// masked colours. encode_bmp reduces the picture to the chosen depth, then appends headers, masks,
// palette and rows, in the order that the offset from put_file_and_info_header assumes. The
// decoder counts on in.fail not returning.
constexpr uint32_t bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6;

// One colour channel described by a bit mask.
struct channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit channel(uint32_t m = 0) : mask(m)
    {
        // A zero mask would make the shift count 32, which is undefined for a 32-bit value, so
        // shift and max stay 0 and get must answer with its fallback before dividing.
        if (!mask) return;
        shift = std::countr_zero(mask);
        // For the mask 0x07E0 the shift is 5 and max is 63.
        max = mask >> shift;
    }
    // The channel's value scaled to 0..255; fallback when there is no mask.
    uint32_t get(uint32_t pixel, uint32_t fallback) const
    {
        if (!mask) return fallback;
        const uint32_t v = (pixel & mask) >> shift;
        // Adding max / 2 rounds to the nearest value: a 5-bit 16 becomes (4080 + 15) / 31 = 132.
        // The product is 64-bit because a wide mask can leave up to 32 bits in v.
        return static_cast<uint32_t>((uint64_t(v) * 255 + max / 2) / max);
    }
};

struct bmp_header {
    int64_t width = 0, height = 0;
    bool top_down = false;
    int bits = 0;
    uint32_t compression = bi_rgb;
    uint32_t colours_used = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool has_masks = false;
    uint64_t palette_offset = 0;
    int palette_entry_size = 4;
};

bmp_header read_header(const raster_bytes& in)
{
    // Eighteen bytes cover the 14-byte file header and the header size that is read next.
    if (!in.holds(0, 18) || in.data[0] != 'B' || in.data[1] != 'M') in.fail("it has no BMP file header");
    bmp_header h;
    const uint32_t header_size = in.u32(14);
    // The 12-byte core header has 16-bit dimensions, no compression or colour count, and palette
    // entries of three bytes, so the other fields keep their defaults.
    if (header_size == 12) {
        h.width = in.u16(18);
        h.height = in.u16(20);
        h.bits = in.u16(24);
        h.palette_offset = 14 + 12;
        h.palette_entry_size = 3;
        return h;
    }
    if (header_size < 40 || header_size > 0x10000) in.fail("its info header size " + std::to_string(header_size) + " is unknown");
    in.need(14, header_size, "the info header");
    h.width = in.i32(18);
    const int32_t height = in.i32(22);
    h.top_down = height < 0;
    // Widening before the negation matters for -2147483648, whose positive counterpart does not
    // fit in 32 bits. From here on the height is not negative; only top_down keeps the sign.
    h.height = h.top_down ? -int64_t(height) : height;
    h.bits = in.u16(28);
    h.compression = in.u32(30);
    h.colours_used = in.u32(46);
    uint64_t after = 14 + header_size;
    if (h.compression == bi_bitfields || h.compression == bi_alphabitfields) {
        const int count = h.compression == bi_alphabitfields ? 4 : 3;
        h.has_masks = true;
        // Headers this long contain the masks themselves, so the palette still starts right after
        // the header. Alpha is read only from 56 bytes on; otherwise its mask stays 0.
        if (header_size >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = in.u32(54 + 4 * i);
            if (header_size >= 56) h.masks[3] = in.u32(66);
        } else {
            // After a shorter header the masks stand between header and palette, which pushes the
            // palette back by 12 or 16 bytes.
            for (int i = 0; i < count; ++i) h.masks[i] = in.u32(after + 4 * i);
            after += 4 * count;
        }
    }
    h.palette_offset = after;
    return h;
}

// The pixel format of the save settings that a file of this kind has.
int pixel_format_of(const bmp_header& h)
{
    switch (h.bits) {
    case 1: return pf_1bit;
    case 4: return pf_4bit;
    case 8: return pf_8bit;
    // Six green bits mark the 5-6-5 layout; 16-bit files with another green mask, or with no
    // masks, are reported as 15-bit.
    case 16: return h.has_masks && h.masks[1] == 0x07E0 ? pf_16bit : pf_15bit;
    case 24: return pf_24bit;
    default: return pf_32bit;
    }
}

// Reads byte pairs: a non-zero count repeats the value, a zero count makes the value an escape
// code. Pixels that the data skips keep the fill decode_bmp gave the image beforehand.
void decode_rle(const raster_bytes& in, uint64_t pos, const bmp_header& h, const std::array<uint32_t, 256>& palette,
                QImage& image)
{
    const bool four = h.compression == bi_rle4;
    const int width = image.width(), height = image.height();
    int x = 0, y = 0;  // y counts rows from the bottom
    const auto put = [&](int index) {
        // Pixels past the right edge or above the top are dropped, yet x still advances, so an
        // overlong run is cut off rather than wrapped into the next row.
        if (x < width && y < height)
            reinterpret_cast<uint32_t*>(image.scanLine(height - 1 - y))[x] = palette[index & 0xFF];
        ++x;
    };
    for (;;) {
        if (!in.holds(pos, 2)) {
            // Data that stops after the last row was closed is accepted without an end-of-bitmap
            // code; stopping earlier is an error.
            if (y >= height) return;
            in.fail("its run-length data ends before the picture does");
        }
        const int count = in.u8(pos), value = in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            // In RLE4 the two halves of the value alternate: count 5 with value 0x12 gives the
            // indexes 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // move right and up
            x += in.u8(pos);
            y += in.u8(pos + 1);
            pos += 2;
        } else {  // a run of literal pixels, padded to a 16-bit boundary
            // Here value is at least 3. Five RLE4 pixels take 3 bytes and one of padding, so pos
            // moves on by 4.
            const uint64_t bytes = four ? (uint64_t(value) + 1) / 2 : value;
            in.need(pos, bytes, "a literal run");
            for (int i = 0; i < value; ++i) {
                const int b = in.u8(pos + (four ? i / 2 : i));
                put(four ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            pos += bytes + (bytes & 1);
        }
        // y equal to height is still allowed, because an end-of-bitmap code may follow the last
        // end-of-line.
        if (y > height) return;
    }
}

} // namespace

// Checks come before the bitmap is made. A picture without width or height gives a null QImage,
// but info has received its pixel format by then.
QImage decode_bmp(std::string_view bytes, raster_source_info* info)
{
    const raster_bytes in{bytes, "BMP"};
    const bmp_header h = read_header(in);
    if (h.width < 0) in.fail("its width is negative");
    switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: in.fail(std::to_string(h.bits) + " bits a pixel is not a BMP pixel size");
    }
    const bool rle = h.compression == bi_rle8 || h.compression == bi_rle4;
    if (h.compression == bi_rle8 && h.bits != 8) in.fail("RLE8 data needs 8 bits a pixel");
    if (h.compression == bi_rle4 && h.bits != 4) in.fail("RLE4 data needs 4 bits a pixel");
    if (h.has_masks && h.bits != 16 && h.bits != 32) in.fail("bit fields need 16 or 32 bits a pixel");
    if (h.compression != bi_rgb && !rle && !h.has_masks)
        in.fail("its compression " + std::to_string(h.compression) + " is not one this program reads");
    // decode_rle counts rows from the bottom and does not look at top_down.
    if (rle && h.top_down) in.fail("run-length data cannot be stored top-down");
    check_raster_size("BMP", h.width, h.height);
    if (info) info->bmp_pixel_format = pixel_format_of(h);
    if (h.width == 0 || h.height == 0) return QImage();

    // The palette: as many entries as the file says, at most 256 and at
    // most what the pixel size can index; the others are black.
    std::array<uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    if (h.bits <= 8) {
        // A count of 0 means the full palette of 2, 16 or 256 entries. A larger claim is cut: 300
        // colours at 8 bits become 256.
        uint64_t count = h.colours_used ? h.colours_used : (uint64_t(1) << h.bits);
        count = std::min<uint64_t>(count, uint64_t(1) << h.bits);
        in.need(h.palette_offset, count * h.palette_entry_size, "the colour palette");
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = in.at(h.palette_offset + i * h.palette_entry_size);
            // Entries are stored blue, green, red. A fourth byte, where there is one, is skipped
            // and the colour is made opaque.
            palette[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }

    const uint64_t data_offset = in.u32(10);
    if (data_offset >= bytes.size()) in.fail("its pixel data starts beyond the end of the file");
    const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const uint64_t stride = (uint64_t(width) * h.bits + 31) / 32 * 4;
    // Run-length data has no length that follows from the size, so decode_rle checks its bounds as
    // it reads.
    if (!rle) in.need(data_offset, stride * height, "the pixel data");

    QImage image = make_raster_bitmap("BMP", width, height);
    if (rle) {
        image.fill(palette[0]);
        decode_rle(in, data_offset, h, palette, image);
        return image;
    }

    channel red, green, blue, alpha;
    if (h.bits == 16) {
        // Without masks, 16-bit pixels are 5-5-5 with the top bit unused; the empty alpha mask
        // then makes get return 255, opaque.
        red = channel(h.has_masks ? h.masks[0] : 0x7C00);
        green = channel(h.has_masks ? h.masks[1] : 0x03E0);
        blue = channel(h.has_masks ? h.masks[2] : 0x001F);
        alpha = channel(h.has_masks ? h.masks[3] : 0);
    } else if (h.bits == 32) {
        red = channel(h.has_masks ? h.masks[0] : 0x00FF0000);
        green = channel(h.has_masks ? h.masks[1] : 0x0000FF00);
        blue = channel(h.has_masks ? h.masks[2] : 0x000000FF);
        alpha = channel(h.has_masks ? h.masks[3] : 0xFF000000);
    }
    bool any_alpha = false;
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = in.at(data_offset + stride * row);
        // Rows are stored bottom-up unless the height was negative, so file row 0 normally lands
        // on the last scan line.
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(h.top_down ? row : height - 1 - row));
        for (int x = 0; x < width; ++x) {
            switch (h.bits) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: dst[x] = palette[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4]; break;
            case 8: dst[x] = palette[src[x]]; break;
            case 24:
                dst[x] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
                break;
            default: {
                const uint32_t p = h.bits == 16 ? uint32_t(src[2 * x]) | uint32_t(src[2 * x + 1]) << 8
                                                : uint32_t(src[4 * x]) | uint32_t(src[4 * x + 1]) << 8 |
                                                      uint32_t(src[4 * x + 2]) << 16 | uint32_t(src[4 * x + 3]) << 24;
                const uint32_t a = alpha.get(p, 255);
                // One non-zero alpha anywhere is enough to keep the alpha values of the whole
                // picture as stored.
                any_alpha = any_alpha || a != 0;
                dst[x] = a << 24 | red.get(p, 0) << 16 | green.get(p, 0) << 8 | blue.get(p, 0);
            }
            }
        }
    }
    // Many writers leave the fourth byte of 32-bit pixels zero: such a
    // picture is opaque, not wholly transparent.
    if ((h.bits == 16 || h.bits == 32) && alpha.mask && !any_alpha) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
        }
    }
    return image;
}

// The order matters: encode_bmp converts 4-bit pictures against this table, and the positions
// become the indexes stored in the file.
const QList<QRgb>& sixteen_colour_palette()
{
    static const QList<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

namespace {

// Writes the 54 bytes before any masks. The caller must then append exactly extra bytes of masks,
// palette_count entries of four bytes and image_size bytes of pixels, or the sizes and offset
// written here are wrong.
void put_file_and_info_header(std::string& out, int width, int height, int bits, uint32_t compression,
                              uint32_t extra, uint32_t palette_count, uint64_t image_size)
{
    const uint64_t offset = 14 + 40 + extra + uint64_t(palette_count) * 4;
    const uint64_t file_size = offset + image_size;
    // The file stores its size in 32 bits. Checking the total also covers offset and image_size,
    // which are smaller parts of it.
    if (file_size > 0xFFFFFFFFu) throw std::runtime_error("The picture is too large for a BMP file");
    out.reserve(static_cast<size_t>(file_size));
    out += "BM";
    put_u32(out, static_cast<uint32_t>(file_size));
    put_u32(out, 0);
    put_u32(out, static_cast<uint32_t>(offset));
    put_u32(out, 40);
    put_u32(out, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which is why encode_bmp writes the last scan line
    // first.
    put_u32(out, static_cast<uint32_t>(height));
    put_u16(out, 1);
    put_u16(out, static_cast<uint32_t>(bits));
    put_u32(out, compression);
    put_u32(out, static_cast<uint32_t>(image_size));
    put_u32(out, 3780);  // 96 pixels an inch
    put_u32(out, 3780);
    put_u32(out, palette_count);
    put_u32(out, 0);
}

} // namespace

std::string encode_bmp(const QImage& bitmap, int pixel_format)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        throw std::runtime_error("There is no picture to save");
    int bits = 0;
    switch (pixel_format) {
    case pf_1bit: bits = 1; break;
    case pf_4bit: bits = 4; break;
    case pf_8bit: bits = 8; break;
    case pf_15bit:
    case pf_16bit: bits = 16; break;
    case pf_24bit: bits = 24; break;
    case pf_device:
    case pf_32bit: bits = 32; break;
    default: throw std::runtime_error("BMP pixel format " + std::to_string(pixel_format) + " is unknown");
    }
    const QImage argb = as_argb32(bitmap);
    const int width = argb.width(), height = argb.height();
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t image_size = stride * height;

    // Palette pictures: the colours without their alpha, mapped to a
    // palette of 2, 16 or up to 256 colours.
    QImage indexed;
    QList<QRgb> palette;
    if (bits <= 8) {
        const QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
        // Threshold dithering picks the nearest colour for each pixel, without a dither pattern or
        // spread error.
        if (bits == 1)
            indexed = opaque.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
        else if (bits == 4)
            indexed = opaque.convertToFormat(QImage::Format_Indexed8, sixteen_colour_palette(), Qt::ThresholdDither);
        else
            indexed = opaque.convertToFormat(QImage::Format_Indexed8);
        // Taken from the converted image, since the pixel indexes refer to its own table; it stays
        // empty above 8 bits, and so does the palette in the file.
        palette = indexed.colorTable();
        if (palette.size() > (1 << bits)) throw std::runtime_error("The palette of the picture is too large");
    }

    std::string out;
    // Plain 16-bit data means 5-5-5, so only the 5-6-5 format needs its three masks, 12 bytes,
    // written after the header. read_header finds them there.
    const uint32_t masks_size = pixel_format == pf_16bit ? 12 : 0;
    put_file_and_info_header(out, width, height, bits, masks_size ? bi_bitfields : bi_rgb, masks_size,
                             static_cast<uint32_t>(palette.size()), image_size);
    if (masks_size) {
        put_u32(out, 0xF800);
        put_u32(out, 0x07E0);
        put_u32(out, 0x001F);
    }
    for (QRgb c : palette) {
        put_u8(out, qBlue(c));
        put_u8(out, qGreen(c));
        put_u8(out, qRed(c));
        put_u8(out, 0);
    }
    std::string row(static_cast<size_t>(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        // The 4-bit branch ORs into the row, so indexes left from the previous row would mix in;
        // clearing also keeps the padding bytes zero.
        std::fill(row.begin(), row.end(), '\0');
        auto* r = reinterpret_cast<uint8_t*>(row.data());
        if (bits <= 8) {
            const uint8_t* src = indexed.constScanLine(y);
            if (bits == 1) {
                // Format_Mono already packs the leftmost pixel into the highest bit, as BMP does,
                // so whole bytes can be copied: a width of 10 takes 2.
                std::copy(src, src + (width + 7) / 8, r);
            } else if (bits == 4) {
                // The even pixel fills the high half: indexes 3 and 10 become 0x3A.
                for (int x = 0; x < width; ++x) r[x >> 1] |= (x & 1) ? src[x] & 0x0F : uint8_t(src[x] << 4);
            } else {
                std::copy(src, src + width, r);
            }
        } else {
            const auto* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint32_t p = src[x];
                const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                if (bits == 16) {
                    // Low bits are cut, not rounded. Red 255, green 128, blue 0 gives 0xFC00 as
                    // 5-6-5 and 0x7E00 as 5-5-5.
                    const uint32_t v = pixel_format == pf_16bit
                                           ? (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3
                                           : (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
                    r[2 * x] = static_cast<uint8_t>(v);
                    r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                } else if (bits == 24) {
                    r[3 * x] = static_cast<uint8_t>(blue);
                    r[3 * x + 1] = static_cast<uint8_t>(green);
                    r[3 * x + 2] = static_cast<uint8_t>(red);
                } else {
                    r[4 * x] = static_cast<uint8_t>(blue);
                    r[4 * x + 1] = static_cast<uint8_t>(green);
                    r[4 * x + 2] = static_cast<uint8_t>(red);
                    // Alpha goes into the fourth byte, where decode_bmp looks for it. A picture
                    // whose alpha is zero throughout therefore reads back as opaque.
                    r[4 * x + 3] = static_cast<uint8_t>(p >> 24);
                }
            }
        }
        out += row;
    }
    return out;
}
