// JPEG pictures through libjpeg(-turbo). Its errors leave by longjmp:
// the functions that arm setjmp hold only plain data, the bitmap and
// buffers belong to their callers. Any JPEG stream loads, with or
// without a JFIF or Exif marker.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {

// libjpeg's working memory for one picture (the coefficients of a
// progressive picture live here besides the bitmap).
constexpr long jpeg_memory_limit = 512L << 20;

// Error manager and jump target in one record, so that a callback given only the libjpeg object
// can find both. jpeg_read_head, jpeg_read_pixels and jpeg_write_all each arm jump anew, because a
// jump buffer is dead once the function that set it has returned.
struct jpeg_failure {
    jpeg_error_mgr manager;  // first, so the manager pointer is the whole record
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Serves as error_exit, which must not return to libjpeg. The text is formatted before the jump,
// while the error's code and parameters are at hand, and the caller reads it from message
// afterwards.
void jpeg_fail(j_common_ptr info)
{
    auto* f = reinterpret_cast<jpeg_failure*>(info->err);
    f->manager.format_message(info, f->message);
    std::longjmp(f->jump, 1);
}

// Warnings are passed over, but for the end of the data in the middle
// of the picture: libjpeg would fill the rest with grey.
void jpeg_note(j_common_ptr info, int level)
{
    // Warnings arrive with a negative level, trace messages with 0 or more.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(info);
}

// Takes the place of libjpeg's default, which prints to stderr.
void jpeg_print_nothing(j_common_ptr) {}

// jpeg_std_error fills the whole manager, so the replacements must follow it. This has to be done
// before the libjpeg object is created, as creation can already report an error.
void init_failure(jpeg_failure* f)
{
    jpeg_std_error(&f->manager);
    f->manager.error_exit = jpeg_fail;
    f->manager.emit_message = jpeg_note;
    f->manager.output_message = jpeg_print_nothing;
    f->message[0] = '\0';
}

// Lives in decode_jpeg, outside the functions that longjmp leaves, so its destructor runs on
// failure too. info.err points into failure, so a reader must stay where it is once set up.
struct jpeg_reader {
    jpeg_decompress_struct info{};
    jpeg_failure failure{};
    bool created = false;
    ~jpeg_reader()
    {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool jpeg_read_head(jpeg_reader* r, const unsigned char* data, unsigned long size)
{
    if (setjmp(r->failure.jump)) return false;
    jpeg_create_decompress(&r->info);
    r->created = true;
    // The memory manager exists only after jpeg_create_decompress, so the limit cannot be set
    // earlier.
    r->info.mem->max_memory_to_use = jpeg_memory_limit;
    // libjpeg keeps the pointer and copies nothing: the bytes must stay alive until
    // jpeg_read_pixels is done.
    jpeg_mem_src(&r->info, data, size);
    jpeg_read_header(&r->info, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so jpeg_read_pixels does that
    // step. For the rest the byte order is that of ARGB32 in memory, with alpha filled as 255. The
    // choice must fall between jpeg_read_header, which sets a default, and jpeg_start_decompress,
    // which uses it.
    if (r->info.jpeg_color_space == JCS_CMYK || r->info.jpeg_color_space == JCS_YCCK) {
        r->info.out_color_space = JCS_CMYK;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        r->info.out_color_space = JCS_EXT_BGRA;
#else
        r->info.out_color_space = JCS_EXT_ARGB;
#endif
    }
    return true;
}

// Decodes into the rows of the bitmap; CMYK pictures go through
// cmyk_row (width * 4 bytes) and are turned into RGB.
bool jpeg_read_pixels(jpeg_reader* r, unsigned char** rows, unsigned char* cmyk_row)
{
    if (setjmp(r->failure.jump)) return false;
    jpeg_decompress_struct* info = &r->info;
    jpeg_start_decompress(info);
    const bool cmyk = info->out_color_space == JCS_CMYK;
    // Adobe's CMYK pictures store the inks inverted.
    const bool inverted = info->saw_Adobe_marker;
    while (info->output_scanline < info->output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
        const JDIMENSION y = info->output_scanline;
        JSAMPROW row = cmyk ? cmyk_row : rows[y];
        // A call that delivers no row would leave output_scanline unchanged and the loop without
        // an end.
        if (jpeg_read_scanlines(info, &row, 1) != 1) jpeg_fail(reinterpret_cast<j_common_ptr>(info));
        if (!cmyk) continue;
        auto* out = reinterpret_cast<uint32_t*>(rows[y]);
        for (JDIMENSION x = 0; x < info->output_width; ++x) {
            unsigned c = cmyk_row[4 * x], m = cmyk_row[4 * x + 1], ye = cmyk_row[4 * x + 2], k = cmyk_row[4 * x + 3];
            // Example without the marker: cyan 55 and black 127 become 200 and 128, and red is
            // (200 * 128 + 127) / 255 = 100. Adding 127 rounds to the nearest value.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            // Here 255 means no ink.
            const uint32_t red = (c * k + 127) / 255, green = (m * k + 127) / 255, blue = (ye * k + 127) / 255;
            out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return true;
}

[[noreturn]] void jpeg_damaged(const char* message)
{
    throw std::runtime_error(std::string("The JPEG picture is damaged: ") + message);
}

} // namespace

QImage decode_jpeg(std::string_view bytes, raster_source_info* info)
{
    if (bytes.empty()) jpeg_damaged("it is empty");
    // unsigned long has 32 bits on some platforms, where a larger size would be cut off by the
    // cast below.
    if (bytes.size() > 0xFFFFFFFFu) jpeg_damaged("it is too large");
    jpeg_reader r;
    init_failure(&r.failure);
    r.info.err = &r.failure.manager;
    if (!jpeg_read_head(&r, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size())))
        jpeg_damaged(r.failure.message);
    const int64_t width = r.info.image_width, height = r.info.image_height;
    // Comes before the bitmap is made, so a header alone cannot cause a huge allocation.
    check_raster_size("JPEG", width, height);
    if (info) info->jpeg_format = r.info.num_components == 1 ? if_gray256 : if_true_colour;
    if (width == 0 || height == 0) return QImage();
    QImage image = make_raster_bitmap("JPEG", static_cast<int>(width), static_cast<int>(height));
    std::vector<unsigned char*> rows(static_cast<size_t>(height));
    // libjpeg writes straight into the bitmap through these pointers, so the image must not be
    // copied or detached until decoding ends.
    for (int y = 0; y < height; ++y) rows[y] = image.scanLine(y);
    std::vector<unsigned char> cmyk_row(static_cast<size_t>(width) * 4);
    if (!jpeg_read_pixels(&r, rows.data(), cmyk_row.data())) jpeg_damaged(r.failure.message);
    return image;
}

namespace {

struct jpeg_writer {
    jpeg_compress_struct info{};
    jpeg_failure failure{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
    ~jpeg_writer()
    {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool jpeg_write_all(jpeg_writer* w, int width, int height, int components, int quality, unsigned char** rows)
{
    if (setjmp(w->failure.jump)) return false;
    jpeg_create_compress(&w->info);
    w->created = true;
    // A null buffer with size 0 makes libjpeg allocate the output itself and enlarge it as needed.
    jpeg_mem_dest(&w->info, &w->buffer, &w->size);
    w->info.image_width = static_cast<JDIMENSION>(width);
    w->info.image_height = static_cast<JDIMENSION>(height);
    w->info.input_components = components;
    w->info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, which must therefore be set before. They also
    // overwrite quality and density, so those two come after.
    jpeg_set_defaults(&w->info);
    jpeg_set_quality(&w->info, quality, TRUE);
    w->info.density_unit = 1;  // pixels an inch
    w->info.X_density = 96;
    w->info.Y_density = 96;
    jpeg_start_compress(&w->info, TRUE);
    while (w->info.next_scanline < w->info.image_height) {
        JSAMPROW row = rows[w->info.next_scanline];
        jpeg_write_scanlines(&w->info, &row, 1);
    }
    // Writes what is still pending and stores the final buffer and size; encode_jpeg may use them
    // only after a result of true.
    jpeg_finish_compress(&w->info);
    return true;
}

} // namespace

std::string encode_jpeg(const QImage& bitmap, int quality, int image_format)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        throw std::runtime_error("There is no picture to save");
    if (image_format < if_black_white || image_format > if_true_colour)
        throw std::runtime_error("JPEG image format " + std::to_string(image_format) + " is unknown");
    // This is libjpeg's own limit for a side, tested here before any pixels are copied.
    if (bitmap.width() > 65500 || bitmap.height() > 65500)
        throw std::runtime_error("A JPEG picture may have at most 65500 pixels a side");
    // Relies on the order of the format constants: those from if_black_white to if_gray256 are all
    // written as one grey component.
    const bool grey = image_format <= if_gray256;
    const int components = grey ? 1 : 3;
    const QImage argb = as_argb32(bitmap);
    const int width = argb.width(), height = argb.height();
    // The cast comes first so that the product is formed in size_t: 60000 * 60000 * 3 does not fit
    // an int.
    std::vector<unsigned char> pixels(size_t(width) * height * components);
    std::vector<unsigned char*> rows(height);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        unsigned char* dst = &pixels[size_t(y) * width * components];
        rows[y] = dst;
        for (int x = 0; x < width; ++x) {
            if (grey) {
                dst[x] = static_cast<unsigned char>(grey_of(src[x]));
            } else {
                // Red, green and blue are taken from the value, not from memory order: 0xFF102030
                // gives 0x10, 0x20, 0x30. Alpha is dropped.
                dst[3 * x] = static_cast<unsigned char>(src[x] >> 16);
                dst[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
                dst[3 * x + 2] = static_cast<unsigned char>(src[x]);
            }
        }
    }
    jpeg_writer w;
    init_failure(&w.failure);
    w.info.err = &w.failure.manager;
    // Quality is clamped, not refused: 0 becomes 1 and 150 becomes 100.
    if (!jpeg_write_all(&w, width, height, components, std::clamp(quality, 1, 100), rows.data()))
        throw std::runtime_error(std::string("The JPEG picture cannot be written: ") + w.failure.message);
    // The string takes its copy before w is destroyed and its buffer freed.
    return std::string(reinterpret_cast<const char*>(w.buffer), w.size);
}
