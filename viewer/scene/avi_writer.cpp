// The RIFF AVI writer.
#include "viewer/scene/avi_writer.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/raster/codecs.h"
#include "core/raster/raster.h"
#include "viewer/scene/scene_object.h"

namespace fs = std::filesystem;

namespace {

// Byte offsets of the values patched when the movie is complete.
constexpr uint64_t riff_size_at = 4;
// These offsets hold only while write_headers emits the same fields in the same order. The RIFF
// head and the list head take 12 bytes each and the avih chunk head 8, so its data starts at 32
// and its fifth value lies at 32 + 4 * 4 = 48.
constexpr uint64_t avih_total_frames_at = 48;
constexpr uint64_t avih_buffer_size_at = 60;
constexpr uint64_t strh_length_at = 140;
constexpr uint64_t strh_buffer_size_at = 144;
// The list's size field sits directly before the "movi" code, which is at 220.
constexpr uint64_t movi_size_at = 216;
// RIFF sizes and index offsets are 32-bit, which bounds the whole file.
constexpr uint64_t riff_limit = 0xFFFFFFFFull;

void put16(std::string& s, uint16_t v)
{
    // RIFF is little-endian, so the bytes are taken by shifting and come out the same on any host.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Copies exactly four characters, so shorter codes need padding, as the blank in "AVI " shows.
void put_code(std::string& s, const char* code) { s.append(code, 4); }

std::string hex8(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", code);
    return text;
}

// As this never returns, the checks in AddFrame can go straight on to the next step.
[[noreturn]] void frame_failed(uint32_t code) { throw scene_error("Failed to add frame to AVI. Err=" + hex8(code)); }

// A size of 0 is allowed in an uncompressed bitmap header and is worked out here, three bytes a
// pixel.
uint32_t image_size(const avi_bitmap_header& h)
{
    return h.size_image != 0 ? h.size_image : static_cast<uint32_t>(h.width) * static_cast<uint32_t>(h.height) * 3;
}

} // namespace

// Checks nothing itself; BeginStream refuses unsuitable dimensions. A 640 by 480 frame gives a
// size of 921600.
avi_bitmap_header avi_frame_header(int width, int height)
{
    avi_bitmap_header h;
    h.width = width;
    h.height = height;
    h.size_image = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
    return h;
}

// Returned by reference so that a dialog can be installed by assignment. While none is set,
// BeginStream goes ahead with the current settings.
std::function<bool(avi_compression&)>& avi_compression_dialog()
{
    static std::function<bool(avi_compression&)> dialog;
    return dialog;
}

TAVIGenerator::TAVIGenerator(const std::string& file_name) : file_name_(file_name)
{
    std::string extension = fs::path(file_name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Checked before the removal below, so a wrongly named file is left untouched. The extension
    // was lowered first, so ".AVI" passes too.
    if (extension != ".avi") throw scene_error("The output file must have an AVI extension.");
    std::error_code ec;
    fs::remove(file_name, ec);
    // Opened for reading and writing instead of appending, because finish goes back to fill in
    // values near the start.
    file_ = std::make_unique<std::fstream>(file_name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!*file_) throw scene_error("Failed to create AVI video work file");
}

TAVIGenerator::~TAVIGenerator()
{
    // finish can throw, for instance when memory runs out, and an exception leaving a destructor
    // would end the program.
    try {
        finish();
    } catch (...) {
        // A destructor reports nothing; the frames written stay in the file.
    }
}

bool TAVIGenerator::BeginStream(int frames_per_second, const avi_bitmap_header& header)
{
    // A width divisible by 4 also makes the row of width * 3 bytes divisible by 4, so the rows
    // need none of the padding that bitmaps otherwise have.
    if (header.width <= 0 || header.height <= 0 || header.width % 4 != 0 || header.height % 4 != 0)
        throw scene_error("The dimensions of the bitmap must be multiples of 4");
    // The product is tested in 64 bits before the 32-bit size is compared, so an oversized frame
    // cannot wrap round to a plausible value. A second call on an open stream is refused as well.
    if (stream_ || frames_per_second <= 0 || header.bit_count != 24 ||
        static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) * 3 > riff_limit / 2 ||
        image_size(header) != static_cast<uint32_t>(header.width) * static_cast<uint32_t>(header.height) * 3)
        throw scene_error("AVI Stream Creation Failed");
    header_ = header;
    header_.size_image = image_size(header);
    rate_ = frames_per_second;
    // The choice of compression; cancelled, there is no stream to write to.
    avi_compression chosen = compression_;
    const auto& dialog = avi_compression_dialog();
    // Having no dialog counts as consent. After a cancel the headers are still written and true is
    // returned; it is AddFrame that then fails with the no-stream code.
    compressed_ = !dialog || dialog(chosen);
    if (compressed_) {
        chosen.jpeg_quality = std::clamp(chosen.jpeg_quality, 1, 100);
        if (chosen.codec != avi_compression::uncompressed && chosen.codec != avi_compression::motion_jpeg)
            throw scene_error("AVI Compressed Stream format setting failed.");
        compression_ = chosen;
    }
    write_headers();
    stream_ = true;
    return true;
}

// Builds the 224-byte head in memory and writes it in one go. Totals not known yet get provisional
// values, which finish overwrites in place.
void TAVIGenerator::write_headers()
{
    const bool jpeg = compression_.codec == avi_compression::motion_jpeg;
    const uint32_t width = static_cast<uint32_t>(header_.width), height = static_cast<uint32_t>(header_.height);
    std::string s;
    put_code(s, "RIFF");
    put32(s, 0);  // patched
    put_code(s, "AVI ");
    put_code(s, "LIST");
    // Counts everything from the "hdrl" code to the end of the stream format: 192 bytes, from
    // offset 20 to 212. A field added below must be added to this sum, and to the inner list's sum
    // if it lies there.
    put32(s, 4 + 8 + 56 + 8 + 4 + 8 + 56 + 8 + 40);
    put_code(s, "hdrl");
    put_code(s, "avih");
    put32(s, 56);
    // Rounded down: 25 frames a second give 40000, 30 give 33333. The exact rate is the stream
    // header's rate over scale.
    put32(s, static_cast<uint32_t>(1000000 / rate_));  // microseconds a frame
    put32(s, header_.size_image * static_cast<uint32_t>(rate_));
    put32(s, 0);      // padding granularity
    put32(s, 0x10);   // has an index
    put32(s, 0);      // total frames, patched
    put32(s, 0);      // initial frames
    put32(s, 1);      // streams
    put32(s, header_.size_image);  // suggested buffer size, patched
    put32(s, width);
    put32(s, height);
    for (int i = 0; i < 4; ++i) put32(s, 0);
    put_code(s, "LIST");
    put32(s, 4 + 8 + 56 + 8 + 40);
    put_code(s, "strl");
    put_code(s, "strh");
    put32(s, 56);
    put_code(s, "vids");
    if (jpeg) put_code(s, "MJPG");
    else put32(s, 0);
    put32(s, 0);      // flags
    put16(s, 0);      // priority
    put16(s, 0);      // language
    put32(s, 0);      // initial frames
    put32(s, 1);      // scale
    put32(s, static_cast<uint32_t>(rate_));
    put32(s, 0);      // start
    put32(s, 0);      // length, patched
    put32(s, header_.size_image);  // suggested buffer size, patched
    put32(s, 0xFFFFFFFF);  // quality: the codec's default
    put32(s, 0);      // sample size: varies
    put16(s, 0);
    put16(s, 0);
    put16(s, static_cast<uint16_t>(width));
    put16(s, static_cast<uint16_t>(height));
    put_code(s, "strf");
    put32(s, 40);
    put32(s, 40);
    put32(s, width);
    // A positive height declares the rows bottom-up, the order in which AddFrame takes them.
    put32(s, height);
    put16(s, 1);
    put16(s, 24);
    if (jpeg) put_code(s, "MJPG");
    else put32(s, 0);
    put32(s, header_.size_image);
    for (int i = 0; i < 4; ++i) put32(s, 0);
    put_code(s, "LIST");
    put32(s, 4);  // patched
    // Taken before the code is appended, because index offsets and the list's size both count from
    // the "movi" code itself.
    movi_start_ = s.size();
    put_code(s, "movi");
    file_->seekp(0);
    file_->write(s.data(), static_cast<std::streamsize>(s.size()));
    if (!*file_) throw scene_error("AVI Stream Creation Failed");
}

bool TAVIGenerator::AddFrame(const void* bits, size_t size)
{
    if (!stream_ || !compressed_) frame_failed(avi_error_no_stream);
    // The caller passes the full uncompressed bitmap even when JPEG is chosen; the encoding
    // happens here.
    if (bits == nullptr || size != header_.size_image) frame_failed(avi_error_frame_size);
    std::string data;
    const bool jpeg = compression_.codec == avi_compression::motion_jpeg;
    if (jpeg) {
        // The bitmap's rows run bottom-up in blue, green, red order.
        QImage image(header_.width, header_.height, QImage::Format_RGB888);
        const auto* source = static_cast<const unsigned char*>(bits);
        const size_t row_bytes = static_cast<size_t>(header_.width) * 3;
        for (int y = 0; y < header_.height; ++y) {
            const unsigned char* row = source + static_cast<size_t>(header_.height - 1 - y) * row_bytes;
            unsigned char* out = image.scanLine(y);
            for (int x = 0; x < header_.width; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        }
        try {
            data = encode_jpeg(image, compression_.jpeg_quality, if_true_colour);
        } catch (const std::exception&) {
            frame_failed(avi_error_encode);
        }
    }
    const char* payload = jpeg ? data.data() : static_cast<const char*>(bits);
    const uint32_t payload_size = static_cast<uint32_t>(jpeg ? data.size() : size);
    // RIFF chunks start at even offsets. A payload of 4001 bytes occupies 4002, while the chunk
    // head still states 4001.
    const uint32_t padded = payload_size + (payload_size & 1);
    file_->seekp(0, std::ios::end);
    const uint64_t at = static_cast<uint64_t>(file_->tellp());
    // The chunk, the index entry still to come and the index's own head.
    const uint64_t after = at + 8 + padded + 16ull * (index_.size() + 1) + 8;
    // Refused before anything is written, so the movie so far still has room for its index and can
    // be finished.
    if (after > riff_limit) frame_failed(avi_error_too_large);
    std::string head;
    // Stream 00, with "dc" marking compressed and "db" uncompressed frames; finish has to use the
    // same codes in the index.
    put_code(head, jpeg ? "00dc" : "00db");
    put32(head, payload_size);
    file_->write(head.data(), 8);
    file_->write(payload, payload_size);
    if (padded != payload_size) file_->put('\0');
    if (!*file_) frame_failed(avi_error_write);
    // Recorded only after the write succeeded, so a failed frame does not enter the index. The
    // first frame starts at 224, which gives the offset 224 - 220 = 4.
    index_.push_back({static_cast<uint32_t>(at - movi_start_), payload_size});
    largest_frame_ = std::max(largest_frame_, payload_size);
    ++frames_;
    return true;
}

// Resets the file at the end, which makes a further call return at once. A stream in a failed
// state is left as it is.
void TAVIGenerator::finish()
{
    if (!file_ || !*file_) return;
    if (!stream_) return;  // a file without a stream is left empty
    file_->seekp(0, std::ios::end);
    // Measured before the index is written, because the index follows the movie list and does not
    // belong to its size.
    const uint64_t movi_end = static_cast<uint64_t>(file_->tellp());
    std::string index;
    const bool jpeg = compression_.codec == avi_compression::motion_jpeg;
    put_code(index, "idx1");
    put32(index, static_cast<uint32_t>(16 * index_.size()));
    for (const index_entry& e : index_) {
        put_code(index, jpeg ? "00dc" : "00db");
        put32(index, 0x10);  // a key frame
        put32(index, e.offset);
        put32(index, e.size);
    }
    file_->write(index.data(), static_cast<std::streamsize>(index.size()));
    const uint64_t end = static_cast<uint64_t>(file_->tellp());
    const auto patch = [this](uint64_t at, uint32_t value) {
        std::string s;
        put32(s, value);
        file_->seekp(static_cast<std::streamoff>(at));
        file_->write(s.data(), 4);
    };
    // The largest chunk is known only now; the raw frame size is the lower bound, even for a movie
    // without frames.
    const uint32_t buffer = std::max(largest_frame_, header_.size_image);
    // The RIFF size leaves out its own code and size field, 8 bytes together.
    patch(riff_size_at, static_cast<uint32_t>(end - 8));
    patch(avih_total_frames_at, static_cast<uint32_t>(frames_));
    patch(avih_buffer_size_at, buffer);
    patch(strh_length_at, static_cast<uint32_t>(frames_));
    patch(strh_buffer_size_at, buffer);
    patch(movi_size_at, static_cast<uint32_t>(movi_end - movi_start_));
    file_->flush();
    file_.reset();
}

namespace {

QImage load_frame(const std::string& file)
{
    // Turns both kinds of failure, a reported error and an empty picture, into a scene_error, so
    // callers get an image with content or an exception.
    io_result<QImage> loaded = load_picture_file(file);
    if (loaded.error.failed() || loaded.value.isNull())
        throw scene_error(loaded.error.failed() ? loaded.error.text : "The frame [" + file + "] does not load.");
    return loaded.value;
}

// Bottom-up rows of blue, green, red.
std::vector<unsigned char> frame_bits_of(const QImage& image)
{
    // Fixes the layout at three bytes a pixel whatever format the file had.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::vector<unsigned char> bits(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
        // QImage may pad its rows to four bytes, so each is fetched by scan line, while the output
        // is packed without gaps.
        const unsigned char* in = rgb.constScanLine(h - 1 - y);
        unsigned char* out = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return bits;
}

} // namespace

// Resized frames replace their own files. If one fails, those before it have already been
// rewritten.
void fit_movie_frames(const std::vector<std::string>& frames, int width, int height, int pixel_format)
{
    for (const std::string& file : frames) {
        const QImage frame = load_frame(file);
        // Frames all have the view's size: either none or all are resized.
        if (frame.width() == width && frame.height() == height) return;
        const QImage fitted = resize_bitmap(frame, width, height, sf_linear);
        try {
            save_bitmap_bmp_file(fitted, file, pixel_format);
        } catch (const std::exception& e) {
            throw scene_error(std::string(e.what()) + ": Unable to create the frame [" + file + "].");
        }
    }
}

void write_movie_from_frames(const std::string& avi_file, int rate, const std::vector<std::string>& frames)
{
    // Returns before the writer exists, because its constructor deletes a movie of the same name.
    if (frames.empty()) return;
    TAVIGenerator avi(avi_file);
    const QImage first = load_frame(frames.front());
    const avi_bitmap_header header = avi_frame_header(first.width(), first.height());
    if (!avi.BeginStream(rate, header)) return;
    for (size_t k = 0; k < frames.size(); ++k) {
        const QImage frame = k == 0 ? first : load_frame(frames[k]);
        // The stream header fixed the size with the first frame, so a differing one ends the
        // movie. The writer's destructor then still completes the file with the frames added
        // before.
        if (frame.size() != first.size()) throw scene_error("The frame [" + frames[k] + "] is of another size.");
        const std::vector<unsigned char> bits = frame_bits_of(frame);
        avi.AddFrame(bits.data(), bits.size());
    }
}
