// Fuzz target of raster loading: the bytes go through the decoder their
// signature names, as stored pictures of plot files do, and through the
// decoders that files reach by their extension only (run-length and
// colour-mapped Targa files have no signature; GIF loads from files).
// Every input must give a picture or a std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include <QImage>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {

template <typename Decode>
void try_decode(Decode decode, std::string_view bytes)
{
    try {
        const QImage image = decode(bytes);
        if (!image.isNull() && image.format() != QImage::Format_ARGB32) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
}

} // namespace

// Pictures above 64 MiB of pixels are refused here: the decoders treat
// every size alike, and small limits keep each input quick.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    raster_max_pixel_bytes = int64_t(64) << 20;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const raster_kind kind = raster_kind_from_signature(bytes);
    if (kind != raster_wmf && kind != raster_emf) try_decode(load_bitmap_from_stream, bytes);
    if (kind == raster_unknown || kind == raster_tga) try_decode(load_tga_bitmap, bytes);
    if (kind == raster_gif) try_decode([](std::string_view b) { return decode_gif(b); }, bytes);
    return 0;
}
