// Small decoder of TGA (Targa) pictures.
#include <algorithm>
#include <vector>

#include "core/raster/bytes.h"
#include "core/raster/codecs.h"
#include "core/raster/pixels.h"

// Reads the header, the optional colour map and then the pixels, plain or run-length coded. The
// sizes are tested against the file's length before the bitmap is made.
QImage decode_tga(std::string_view bytes)
{
    const raster_bytes in{bytes, "TGA"};
    if (!in.holds(0, 18)) in.fail("its 18-byte header is incomplete");
    const int id_length = in.u8(0), map_type = in.u8(1), type = in.u8(2);
    const int map_first = in.u16(3), map_length = in.u16(5), map_bits = in.u8(7);
    const int width = in.u16(12), height = in.u16(14), bits = in.u8(16), descriptor = in.u8(17);
    // Types 9 to 11 are the run-length forms of 1 to 3: mapped, true colour and grey. Type 10 thus
    // becomes base type 2.
    const bool rle = type >= 9;
    const int base_type = rle ? type - 8 : type;
    if (base_type < 1 || base_type > 3 || map_type > 1)
        in.fail("its image type " + std::to_string(type) + " is not one this program reads");
    if (base_type == 1 && (map_type != 1 || bits != 8)) in.fail("a colour-mapped picture needs a map and 8-bit indices");
    if (base_type == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        in.fail(std::to_string(bits) + " bits a pixel is not a Targa true-colour pixel size");
    if (base_type == 3 && bits != 8 && bits != 16) in.fail(std::to_string(bits) + " bits a pixel is not a Targa grey pixel size");
    check_raster_size("TGA", width, height);

    uint64_t pos = 18 + uint64_t(id_length);
    std::vector<uint32_t> colour_map;
    // A map may come with a picture that does not use it. It is read all the same, because the
    // pixels start after it.
    if (map_type == 1) {
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
            in.fail(std::to_string(map_bits) + " bits is not a Targa colour map entry size");
        const int entry = (map_bits + 7) / 8;
        in.need(pos, uint64_t(map_length) * entry, "the colour map");
        for (int i = 0; i < map_length; ++i) {
            const uint8_t* p = in.at(pos + uint64_t(i) * entry);
            if (entry == 2) {
                // Two-byte colours are little-endian with five bits a channel, red on top. The
                // scaling takes 31 to 255 and 16 to 131; the highest bit is ignored.
                const uint32_t v = p[0] | p[1] << 8;
                colour_map.push_back(opaque_rgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31));
            } else {
                colour_map.push_back(opaque_rgb(p[2], p[1], p[0]));
            }
        }
        pos += uint64_t(map_length) * entry;
    }
    if (width == 0 || height == 0) return QImage();

    const int pixel_bytes = (bits + 7) / 8;
    const uint64_t total = uint64_t(width) * height;
    // The minimum keeps the subtraction from wrapping when the header's lengths point past the
    // end. A plain 100 by 100 picture at 24 bits needs 30000 bytes here, a run-length one at least
    // 79 packets of 4 bytes.
    const uint64_t available = bytes.size() - std::min<uint64_t>(pos, bytes.size());
    // A run-length packet of 1 + pixel_bytes bytes gives at most 128 pixels.
    if (rle ? available / (1 + pixel_bytes) * 128 < total : available < total * pixel_bytes)
        in.fail("its pixel data is shorter than the picture (truncated?)");
    // The low four descriptor bits count the alpha bits. When they are 0, the fourth byte of a
    // pixel is ignored and the pixel is opaque.
    const bool keep_alpha = (descriptor & 0x0F) != 0;

    const auto pixel = [&](const uint8_t* p) -> uint32_t {
        switch (base_type) {
        case 1: {
            // Indices count from map_first, and one outside the map gives black.
            const int index = p[0] - map_first;
            return index >= 0 && index < int(colour_map.size()) ? colour_map[index] : opaque_black;
        }
        case 3:
            return (bits == 16 && keep_alpha ? uint32_t(p[1]) << 24 : opaque_black) | uint32_t(p[0]) * 0x010101u;
        default: break;
        }
        if (pixel_bytes == 2) {
            const uint32_t v = p[0] | p[1] << 8;
            return opaque_rgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
        }
        const uint32_t a = pixel_bytes == 4 && keep_alpha ? p[3] : 255;
        return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };

    QImage image = make_raster_bitmap("TGA", width, height);
    const bool top_down = descriptor & 0x20, right_to_left = descriptor & 0x10;
    // Takes pixels by their number in file order and finds their place from the descriptor. In a
    // bottom-up picture 4 wide and 3 high, pixel 5 is row 1, column 1, and pixel 1 lands in the
    // bottom row.
    const auto store = [&](uint64_t n, uint32_t colour) {
        const int row = static_cast<int>(n / width), column = static_cast<int>(n % width);
        const int y = top_down ? row : height - 1 - row, x = right_to_left ? width - 1 - column : column;
        reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = colour;
    };
    uint64_t n = 0;
    while (n < total) {
        if (!rle) {
            in.need(pos, pixel_bytes, "a pixel");
            store(n++, pixel(in.at(pos)));
            pos += pixel_bytes;
            continue;
        }
        const int header = in.u8(pos++);
        // The low seven bits hold the count less one, so 0x83 is a run of 4. The count is cut to
        // the pixels still missing, which keeps a last packet that is too long inside the bitmap.
        // Packets may cross row ends.
        const uint64_t count = std::min<uint64_t>((header & 0x7F) + 1, total - n);
        if (header & 0x80) {
            in.need(pos, pixel_bytes, "a run");
            const uint32_t colour = pixel(in.at(pos));
            pos += pixel_bytes;
            for (uint64_t i = 0; i < count; ++i) store(n++, colour);
        } else {
            in.need(pos, count * pixel_bytes, "a packet of pixels");
            for (uint64_t i = 0; i < count; ++i, pos += pixel_bytes) store(n++, pixel(in.at(pos)));
        }
    }
    // Only for the layouts whose alpha was taken from the file; the others are opaque already.
    if (keep_alpha && (pixel_bytes == 4 || (base_type == 3 && bits == 16))) opaque_when_no_alpha(image);
    return image;
}
