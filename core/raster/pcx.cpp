// Small decoders of PCX (PC Paintbrush) and TGA (Targa) pictures.
#include <algorithm>
#include <vector>

#include "core/raster/bytes.h"
#include "core/raster/codecs.h"

namespace {

constexpr uint32_t opaque_black = 0xFF000000u;

inline uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return opaque_black | r << 16 | g << 8 | b; }

// Sets every pixel opaque when none of them had any alpha: a fourth
// channel of zeros is an unused byte, not a transparent picture.
void opaque_when_no_alpha(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] >> 24) return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] |= opaque_black;
    }
}

} // namespace

QImage decode_pcx(std::string_view bytes)
{
    const raster_bytes in{bytes, "PCX"};
    if (!in.holds(0, 128)) in.fail("its 128-byte header is incomplete");
    if (in.u8(0) != 10) in.fail("it does not start with the PCX mark");
    const int version = in.u8(1), encoding = in.u8(2), bits = in.u8(3), planes = in.u8(65);
    const int xmin = in.u16(4), ymin = in.u16(6), xmax = in.u16(8), ymax = in.u16(10);
    const uint32_t bytes_per_line = in.u16(66);
    if (encoding > 1) in.fail("its encoding " + std::to_string(encoding) + " is unknown");
    const bool supported = (bits == 1 && planes >= 1 && planes <= 4) || (bits == 2 && planes == 1) ||
                           (bits == 4 && planes == 1) || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!supported)
        in.fail(std::to_string(bits) + " bits in " + std::to_string(planes) + " planes is not a PCX pixel layout this "
                "program reads");
    if (xmax < xmin || ymax < ymin) in.fail("its picture window is reversed");
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    check_raster_size("PCX", width, height);
    if (bytes_per_line < (uint64_t(width) * bits + 7) / 8) in.fail("its line length is shorter than the picture width");

    // The 256-colour palette sits in the last 769 bytes after the mark 12.
    bool vga_palette = false;
    uint64_t data_end = bytes.size();
    if (bits == 8 && planes == 1 && version >= 5 && bytes.size() >= 128 + 769 &&
        in.u8(bytes.size() - 769) == 12) {
        vga_palette = true;
        data_end = bytes.size() - 769;
    }
    const uint64_t line_bytes = uint64_t(planes) * bytes_per_line;
    const uint64_t total = line_bytes * height;
    const uint64_t available = data_end - 128;
    // Two bytes of run-length data give at most 63 bytes of picture.
    if (encoding == 1 ? available * 32 < total : available < total)
        in.fail("its pixel data is shorter than the picture (truncated?)");

    std::vector<uint32_t> palette(256, opaque_black);
    if (vga_palette) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = in.at(bytes.size() - 768 + 3 * i);
            palette[i] = rgb(p[0], p[1], p[2]);
        }
    } else if (bits == 8 && planes == 1) {
        for (int i = 0; i < 256; ++i) palette[i] = rgb(i, i, i);
    } else if (bits * planes <= 4) {
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = in.at(16 + 3 * i);
            palette[i] = rgb(p[0], p[1], p[2]);
        }
        // A black-and-white picture whose header gives no two colours.
        if (bits == 1 && planes == 1 && palette[0] == palette[1]) {
            palette[0] = rgb(0, 0, 0);
            palette[1] = rgb(255, 255, 255);
        }
    }

    QImage image = make_raster_bitmap("PCX", width, height);
    std::vector<uint8_t> line(static_cast<size_t>(line_bytes));
    uint64_t pos = 128;
    int run = 0;
    uint8_t run_value = 0;
    for (int y = 0; y < height; ++y) {
        // Runs may go on from one line into the next.
        for (uint64_t i = 0; i < line_bytes;) {
            if (run > 0) {
                line[i++] = run_value;
                --run;
                continue;
            }
            if (pos >= data_end) in.fail("its pixel data ends before the picture does (truncated?)");
            const uint8_t b = in.u8(pos++);
            if (encoding == 1 && (b & 0xC0) == 0xC0) {
                if (pos >= data_end) in.fail("its pixel data ends inside a run (truncated?)");
                run = b & 0x3F;
                run_value = in.u8(pos++);
            } else {
                line[i++] = b;
            }
        }
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 8 && planes >= 3) {
                const uint32_t r = line[x], g = line[bytes_per_line + x], b = line[2 * bytes_per_line + x];
                const uint32_t a = planes == 4 ? line[3 * bytes_per_line + x] : 255;
                dst[x] = a << 24 | r << 16 | g << 8 | b;
            } else if (bits == 8) {
                dst[x] = palette[line[x]];
            } else if (bits == 4) {
                dst[x] = palette[(x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4];
            } else if (bits == 2) {
                dst[x] = palette[(line[x >> 2] >> (6 - 2 * (x & 3))) & 3];
            } else {
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((line[p * bytes_per_line + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
                dst[x] = palette[index];
            }
        }
    }
    if (bits == 8 && planes == 4) opaque_when_no_alpha(image);
    return image;
}

QImage decode_tga(std::string_view bytes)
{
    const raster_bytes in{bytes, "TGA"};
    if (!in.holds(0, 18)) in.fail("its 18-byte header is incomplete");
    const int id_length = in.u8(0), map_type = in.u8(1), type = in.u8(2);
    const int map_first = in.u16(3), map_length = in.u16(5), map_bits = in.u8(7);
    const int width = in.u16(12), height = in.u16(14), bits = in.u8(16), descriptor = in.u8(17);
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
    if (map_type == 1) {
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
            in.fail(std::to_string(map_bits) + " bits is not a Targa colour map entry size");
        const int entry = (map_bits + 7) / 8;
        in.need(pos, uint64_t(map_length) * entry, "the colour map");
        for (int i = 0; i < map_length; ++i) {
            const uint8_t* p = in.at(pos + uint64_t(i) * entry);
            if (entry == 2) {
                const uint32_t v = p[0] | p[1] << 8;
                colour_map.push_back(rgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31));
            } else {
                colour_map.push_back(rgb(p[2], p[1], p[0]));
            }
        }
        pos += uint64_t(map_length) * entry;
    }
    if (width == 0 || height == 0) return QImage();

    const int pixel_bytes = (bits + 7) / 8;
    const uint64_t total = uint64_t(width) * height;
    const uint64_t available = bytes.size() - std::min<uint64_t>(pos, bytes.size());
    // A run-length packet of 1 + pixel_bytes bytes gives at most 128 pixels.
    if (rle ? available / (1 + pixel_bytes) * 128 < total : available < total * pixel_bytes)
        in.fail("its pixel data is shorter than the picture (truncated?)");
    const bool keep_alpha = (descriptor & 0x0F) != 0;

    const auto pixel = [&](const uint8_t* p) -> uint32_t {
        switch (base_type) {
        case 1: {
            const int index = p[0] - map_first;
            return index >= 0 && index < int(colour_map.size()) ? colour_map[index] : opaque_black;
        }
        case 3:
            return (bits == 16 && keep_alpha ? uint32_t(p[1]) << 24 : opaque_black) | uint32_t(p[0]) * 0x010101u;
        default: break;
        }
        if (pixel_bytes == 2) {
            const uint32_t v = p[0] | p[1] << 8;
            return rgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
        }
        const uint32_t a = pixel_bytes == 4 && keep_alpha ? p[3] : 255;
        return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };

    QImage image = make_raster_bitmap("TGA", width, height);
    const bool top_down = descriptor & 0x20, right_to_left = descriptor & 0x10;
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
    if (keep_alpha && (pixel_bytes == 4 || (base_type == 3 && bits == 16))) opaque_when_no_alpha(image);
    return image;
}
