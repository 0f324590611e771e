// Small decoder of PCX (PC Paintbrush) pictures.
#include <algorithm>
#include <vector>

#include "core/raster/bytes.h"
#include "core/raster/codecs.h"
#include "core/raster/pixels.h"

// Decodes a PCX picture into ARGB32. The header is checked first, then the palette is chosen, and
// then each line is unpacked into a buffer that holds its planes one after another, from which the
// pixels are put together. The read position and an unfinished run carry over from line to line.
// The claimed size is compared with the data before the bitmap is made, so a short file cannot ask
// for a huge one. Damage is thrown through raster_bytes::fail.
QImage decode_pcx(std::string_view bytes)
{
    const raster_bytes in{bytes, "PCX"};
    if (!in.holds(0, 128)) in.fail("its 128-byte header is incomplete");
    if (in.u8(0) != 10) in.fail("it does not start with the PCX mark");
    const int version = in.u8(1), encoding = in.u8(2), bits = in.u8(3), planes = in.u8(65);
    const int xmin = in.u16(4), ymin = in.u16(6), xmax = in.u16(8), ymax = in.u16(10);
    const uint32_t bytes_per_line = in.u16(66);
    if (encoding > 1) in.fail("its encoding " + std::to_string(encoding) + " is unknown");
    // The pixel loop has a branch for each of these layouts; a new one must be added in both
    // places.
    const bool supported = (bits == 1 && planes >= 1 && planes <= 4) || (bits == 2 && planes == 1) ||
                           (bits == 4 && planes == 1) || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!supported)
        in.fail(std::to_string(bits) + " bits in " + std::to_string(planes) + " planes is not a PCX pixel layout this "
                "program reads");
    if (xmax < xmin || ymax < ymin) in.fail("its picture window is reversed");
    // Both corners belong to the picture: xmin 0 and xmax 639 give a width of 640.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    check_raster_size("PCX", width, height);
    // Keeps the pixel loop inside each plane's part of the line buffer. Ten pixels of 1 bit need
    // (10 + 7) / 8 = 2 bytes.
    if (bytes_per_line < (uint64_t(width) * bits + 7) / 8) in.fail("its line length is shorter than the picture width");

    // The 256-colour palette sits in the last 769 bytes after the mark 12.
    bool vga_palette = false;
    uint64_t data_end = bytes.size();
    // The size test keeps the palette clear of the header. data_end then stops before the mark, so
    // palette bytes are not read as pixels.
    if (bits == 8 && planes == 1 && version >= 5 && bytes.size() >= 128 + 769 &&
        in.u8(bytes.size() - 769) == 12) {
        vga_palette = true;
        data_end = bytes.size() - 769;
    }
    const uint64_t line_bytes = uint64_t(planes) * bytes_per_line;
    const uint64_t total = line_bytes * height;
    // data_end is at least 128, so this cannot wrap. A full run gives 31.5 bytes for each byte of
    // data, which the test below rounds up to 32: 100 bytes yield at most 3150, under the bound of
    // 3200.
    const uint64_t available = data_end - 128;
    // Two bytes of run-length data give at most 63 bytes of picture.
    if (encoding == 1 ? available * 32 < total : available < total)
        in.fail("its pixel data is shorter than the picture (truncated?)");

    std::vector<uint32_t> palette(256, opaque_black);
    if (vga_palette) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = in.at(bytes.size() - 768 + 3 * i);
            palette[i] = opaque_rgb(p[0], p[1], p[2]);
        }
    } else if (bits == 8 && planes == 1) {
        // Without a palette at the end the values are taken as shades of grey.
        for (int i = 0; i < 256; ++i) palette[i] = opaque_rgb(i, i, i);
    } else if (bits * planes <= 4) {
        // Up to 16 colours come from the header, three bytes each from offset 16.
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = in.at(16 + 3 * i);
            palette[i] = opaque_rgb(p[0], p[1], p[2]);
        }
        // A black-and-white picture whose header gives no two colours.
        if (bits == 1 && planes == 1 && palette[0] == palette[1]) {
            palette[0] = opaque_rgb(0, 0, 0);
            palette[1] = opaque_rgb(255, 255, 255);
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
                // The low six bits are the count: 0xC5 0x07 stands for five bytes of 7. A count of
                // 0 uses up the value byte and writes nothing.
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
                // The left pixel is in the high half: 0x5A gives 5, then 10.
                dst[x] = palette[(x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4];
            } else if (bits == 2) {
                // The leftmost pixel has the highest bits: 0x1B gives 0, 1, 2, 3.
                dst[x] = palette[(line[x >> 2] >> (6 - 2 * (x & 3))) & 3];
            } else {
                // Plane p supplies bit p of the index. Pixel 10 is bit 5 of byte 1 in each plane,
                // and bits 1, 0, 1 from three planes make index 5.
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((line[p * bytes_per_line + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
                dst[x] = palette[index];
            }
        }
    }
    // Needs the finished picture, since a single pixel with alpha keeps the channel as it is.
    if (bits == 8 && planes == 4) opaque_when_no_alpha(image);
    return image;
}
