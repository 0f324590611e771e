// PNG pictures through libpng. libpng reports errors by longjmp: the
// functions that arm setjmp hold only plain data, and the C++ objects
// (the bitmap, the output text) belong to their callers.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {

// Reads PNG bytes into an ARGB32 picture and writes a picture as 8-bit RGB PNG, with libpng
// reaching memory through callbacks. decode_png checks the size between png_read_header and
// png_read_rows, before the bitmap is made. encode_png copies the pixels into RGB rows and hands
// them to png_write_all in a png_write_job. A libpng error goes to png_fail, which stores the text
// here and jumps to the function that last armed jump; that one returns false and its caller
// throws with the text.
struct png_failure {
    std::jmp_buf jump;
    char message[256];
};

// libpng requires that its error callback does not return. The text is copied before the jump
// because libpng may have built it in a local buffer; beyond 255 characters it is cut.
void png_fail(png_structp png, png_const_charp text)
{
    auto* f = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", text ? text : "unknown error");
    std::longjmp(f->jump, 1);
}

// Without a callback of its own libpng would print warnings to stderr.
void png_ignore_warning(png_structp, png_const_charp) {}

struct png_source {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void png_read_bytes(png_structp png, png_bytep out, size_t count)
{
    auto* s = static_cast<png_source*>(png_get_io_ptr(png));
    // pos never exceeds size, so the subtraction cannot wrap. png_error does not return, so the
    // copy below is reached only when enough bytes are left.
    if (count > s->size - s->pos) png_error(png, "the data ends before the picture does (truncated?)");
    std::memcpy(out, s->data + s->pos, count);
    s->pos += count;
}

// libpng holds a pointer to failure, so a reader must stay in place while png exists. The
// destructor also covers a failure before info was made, and a png that is still null.
struct png_reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_failure failure{};
    ~png_reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and sets the transformations to 8-bit BGRA (ARGB32
// in memory). False with the failure's message on an error.
bool png_read_header(png_reader* r, png_source* source, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(r->failure.jump)) return false;
    r->info = png_create_info_struct(r->png);
    // png_create_info_struct reports failure by null and not through png_fail, so the error is
    // raised here.
    if (!r->info) png_error(r->png, "out of memory");
    png_set_read_fn(r->png, source, png_read_bytes);
    // Must come before png_read_info, which tests the header against these limits.
    png_set_user_limits(r->png, static_cast<png_uint_32>(raster_max_side), static_cast<png_uint_32>(raster_max_side));
    png_read_info(r->png, r->info);
    *width = png_get_image_width(r->png, r->info);
    *height = png_get_image_height(r->png, r->info);
    const int colour_type = png_get_color_type(r->png, r->info);
    // Turns palette pictures into RGB, grey of fewer than 8 bits into 8 bits, and a tRNS chunk
    // into alpha. Grey stays grey, hence the separate step for it below.
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r->png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(r->png);
    // Adds an alpha of 255 only where the rows have none; alpha from the file or from tRNS is
    // kept.
    png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(r->png);
    png_set_filler(r->png, 0xFF, PNG_FILLER_BEFORE);
#endif
    // Makes png_read_image run all passes of an interlaced picture. Like the settings above, it
    // has to precede png_read_update_info.
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    // The rows of the bitmap have room for four bytes a pixel, 400 for a width of 100. Any other
    // length stops here, before libpng writes into them.
    if (png_get_rowbytes(r->png, r->info) != size_t(*width) * 4) png_error(r->png, "unexpected row layout");
    return true;
}

bool png_read_rows(png_reader* r, png_bytepp rows)
{
    // The jump armed in png_read_header ended with that function, so it is set again.
    if (setjmp(r->failure.jump)) return false;
    png_read_image(r->png, rows);
    return true;
}

[[noreturn]] void png_damaged(const char* message)
{
    throw std::runtime_error(std::string("The PNG picture is damaged: ") + message);
}

} // namespace

QImage decode_png(std::string_view bytes)
{
    png_reader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.failure, png_fail, png_ignore_warning);
    if (!r.png) throw std::runtime_error("The PNG reader cannot be created");
    // libpng keeps a pointer to this source, which must last through both the header and the rows.
    png_source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    png_uint_32 width = 0, height = 0;
    if (!png_read_header(&r, &source, &width, &height)) png_damaged(r.failure.message);
    check_raster_size("PNG", width, height);
    if (width == 0 || height == 0) return QImage();
    QImage image = make_raster_bitmap("PNG", static_cast<int>(width), static_cast<int>(height));
    // All row pointers are handed over together, because the passes of an interlaced picture
    // return to the same rows.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.scanLine(static_cast<int>(y));
    if (!png_read_rows(&r, rows.data())) png_damaged(r.failure.message);
    return image;
}

namespace {

struct png_sink {
    std::string* out;
    bool out_of_memory;
};

void png_write_bytes(png_structp png, png_bytep data, size_t count)
{
    auto* s = static_cast<png_sink*>(png_get_io_ptr(png));
    // An exception must not travel through libpng's C code. The flag puts png_error off until the
    // handler has ended, as a longjmp out of the handler would skip the end of the exception.
    try {
        s->out->append(reinterpret_cast<const char*>(data), count);
    } catch (...) {
        s->out_of_memory = true;
    }
    if (s->out_of_memory) png_error(png, "out of memory");
}

// The output is a string in memory, so there is nothing to flush.
void png_flush_nothing(png_structp) {}

struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_failure failure{};
    ~png_writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Holds plain values and a borrowed row array, so that png_write_all has no destructor for a
// longjmp to skip.
struct png_write_job {
    png_uint_32 width, height;
    int level;
    bool interlaced;
    bool transparent;
    png_color_16 transparent_colour;
    bool background;
    png_color_16 background_colour;
    png_bytepp rows;
};

bool png_write_all(png_writer* w, png_sink* sink, const png_write_job* job)
{
    if (setjmp(w->failure.jump)) return false;
    w->info = png_create_info_struct(w->png);
    if (!w->info) png_error(w->png, "out of memory");
    png_set_write_fn(w->png, sink, png_write_bytes, png_flush_nothing);
    png_set_compression_level(w->png, job->level);
    // The file is RGB without an alpha channel. The header goes first, and the optional chunks
    // must be set before png_write_info, which writes them.
    png_set_IHDR(w->png, w->info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB,
                 job->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (job->transparent) {
        png_color_16 colour = job->transparent_colour;
        // In an RGB picture tRNS names one colour that readers show as transparent. The null and 0
        // stand for the alpha list that only palette pictures have.
        png_set_tRNS(w->png, w->info, nullptr, 0, &colour);
    }
    if (job->background) {
        png_color_16 colour = job->background_colour;
        png_set_bKGD(w->png, w->info, &colour);
    }
    png_write_info(w->png, w->info);
    // Goes through the rows once for each pass when the picture is interlaced, which is why it
    // takes all of them.
    png_write_image(w->png, job->rows);
    png_write_end(w->png, w->info);
    return true;
}

// The lowest byte is red, the reverse of the ARGB pixels: 0xFF8000 gives red 0, green 128 and blue
// 255.
png_color_16 png_colour_of(int32_t colour)
{
    png_color_16 c{};
    c.red = static_cast<png_uint_16>(colour & 0xFF);
    c.green = static_cast<png_uint_16>((colour >> 8) & 0xFF);
    c.blue = static_cast<png_uint_16>((colour >> 16) & 0xFF);
    return c;
}

} // namespace

std::string encode_png(const QImage& bitmap, const png_save_settings& settings)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        throw std::runtime_error("There is no picture to save");
    // The settings 0, 1 and 2 index these zlib levels, so the range check below must come before
    // the lookup.
    static const int levels[] = {1, 6, 9};
    if (settings.compression < 0 || settings.compression > 2)
        throw std::runtime_error("PNG compression " + std::to_string(settings.compression) +
                                 " is unknown (0 low, 1 medium, 2 high)");
    const QImage argb = as_argb32(bitmap);
    const int width = argb.width(), height = argb.height();
    // The product is formed in size_t, since width * height * 3 can exceed an int.
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        unsigned char* dst = &pixels[size_t(y) * width * 3];
        rows[y] = dst;
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped without blending: a transparent pixel keeps the colour stored under
            // it.
            dst[3 * x] = static_cast<unsigned char>(src[x] >> 16);
            dst[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
            dst[3 * x + 2] = static_cast<unsigned char>(src[x]);
        }
    }
    std::string out;
    png_sink sink{&out, false};
    png_writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.failure, png_fail, png_ignore_warning);
    if (!w.png) throw std::runtime_error("The PNG writer cannot be created");
    const png_write_job job{static_cast<png_uint_32>(width),
                            static_cast<png_uint_32>(height),
                            levels[settings.compression],
                            settings.progressive,
                            settings.transparent,
                            png_colour_of(settings.transparent_colour),
                            settings.use_background,
                            png_colour_of(settings.background_colour),
                            rows.data()};
    // On failure out may hold the start of a file; the throw discards it.
    if (!png_write_all(&w, &sink, &job))
        throw std::runtime_error(std::string("The PNG picture cannot be written: ") + w.failure.message);
    return out;
}
