// GIF pictures through giflib: the first image of the file on its
// logical screen, with the transparent colour of its graphic control.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/raster/codecs.h"

namespace {

// Turns the first image of a GIF held in memory into an ARGB32 picture the size of the logical
// screen. decode_gif opens giflib on a gif_source, and gif_read hands out its bytes and moves pos
// forward. The records are walked until an image descriptor comes, noting the transparent index on
// the way, and then the rows are read through the colour table. That order is fixed, since giflib
// goes through the stream once from front to back. giflib's errors leave as exceptions through
// gif_damaged, while gif_closer closes the handle.
struct gif_source {
    const char* data;
    size_t size;
    size_t pos;
};

int gif_read(GifFileType* gif, GifByteType* out, int count)
{
    auto* s = static_cast<gif_source*>(gif->UserData);
    if (count <= 0) return 0;
    // pos never passes size, so the subtraction cannot wrap. At the end of the data the count is
    // short or 0, which giflib takes as a read error.
    const size_t n = std::min<size_t>(size_t(count), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

struct gif_closer {
    GifFileType* gif;
    ~gif_closer()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void gif_damaged(int error)
{
    // GifErrorString gives null for a code it does not know, and a std::string must not be built
    // from null.
    const char* text = GifErrorString(error);
    throw std::runtime_error(std::string("The GIF picture is damaged: ") + (text ? text : "unknown error"));
}

} // namespace

QImage decode_gif(std::string_view bytes)
{
    gif_source source{bytes.data(), bytes.size(), 0};
    int error = 0;
    // DGifOpen already reads the signature and the screen descriptor through gif_read. The source
    // is declared before file so that it outlives the handle.
    gif_closer file{DGifOpen(&source, gif_read, &error)};
    if (!file.gif) gif_damaged(error);
    GifFileType* gif = file.gif;
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) gif_damaged(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            throw std::runtime_error("The GIF picture is damaged: it holds no image");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) gif_damaged(gif->Error);
            // block[0] is the length of the sub-block. Bit 0 of block[1] says whether block[4] is
            // a transparent index: flags 1 with index 5 give 5, flags 0 give -1. A later control
            // block ahead of the image replaces an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The sub-blocks must be drained until null, or the next record type would be read
            // from the middle of the extension.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) gif_damaged(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) gif_damaged(gif->Error);
        break;
    }

    const GifImageDesc& desc = gif->Image;
    // The image's own colour table goes before the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) throw std::runtime_error("The GIF picture is damaged: it has no colour table");
    check_raster_size("GIF", desc.Width, desc.Height);
    int width = gif->SWidth, height = gif->SHeight;
    // Without a usable screen size the extent of the image serves instead: Left 10 and Width 50
    // give a width of 60.
    if (width <= 0 || height <= 0) {
        width = desc.Left + desc.Width;
        height = desc.Top + desc.Height;
    }
    check_raster_size("GIF", width, height);
    if (width == 0 || height == 0 || desc.Width <= 0 || desc.Height <= 0) return QImage();

    // With 256 entries a pixel byte can index without a check; indices beyond the file's table
    // give opaque black.
    std::vector<uint32_t> colours(256, 0xFF000000u);
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(map->Colors[i].Red) << 16 | uint32_t(map->Colors[i].Green) << 8 |
                     map->Colors[i].Blue;
    if (transparent >= 0) colours[transparent] = 0;

    QImage image = make_raster_bitmap("GIF", width, height);
    image.fill(0);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // The image may stick out of the screen. Such pixels are dropped only after their row was
    // read, which keeps the stream in step.
    const auto put_row = [&](int row) {
        const int y = desc.Top + row;
        if (y < 0 || y >= height) return;
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int i = 0; i < desc.Width; ++i) {
            const int x = desc.Left + i;
            if (x >= 0 && x < width) dst[x] = colours[line[i]];
        }
    };
    const auto read_row = [&](int row) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) gif_damaged(gif->Error);
        put_row(row);
    };
    // Interlaced rows are stored in four passes. A height of 10 gives rows 0 and 8, then 4, then 2
    // and 6, then 1, 3, 5, 7 and 9.
    if (desc.Interlace) {
        static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = starts[pass]; row < desc.Height; row += steps[pass]) read_row(row);
    } else {
        for (int row = 0; row < desc.Height; ++row) read_row(row);
    }
    return image;
}
