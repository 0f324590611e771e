#pragma once
// A RIFF AVI movie writer of our own: one video stream ('vids') of equally
// sized 24-bit bottom-up frames, stored uncompressed or as Motion JPEG,
// every frame a key frame, with an idx1 index. The movie commands render
// each frame into a bitmap, give its header once to BeginStream and each
// frame's pixels to AddFrame; destroying the generator completes the file
// (the frames written so far form a playable movie even after an error).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// The fields of a device-independent bitmap's header that a movie frame
// uses: rows bottom-up, three bytes a pixel in blue, green, red order.
struct avi_bitmap_header {
    uint32_t size = 40;  // the header's own size
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bit_count = 24;
    uint32_t size_image = 0;  // bytes of pixels; 0: width x height x 3
};

// The header of a 24-bit bottom-up frame of that size.
avi_bitmap_header avi_frame_header(int width, int height);

// The compression of the movie's frames.
struct avi_compression {
    enum codec_kind : int { uncompressed = 0, motion_jpeg = 1 };
    int codec = uncompressed;
    int jpeg_quality = 80;  // 1 to 100
};

// The compression dialog: edits the choice and returns false when the user
// cancels. Tests and the viewer's window replace it; unset, the choice is
// taken as it stands (batch runs never wait).
std::function<bool(avi_compression&)>& avi_compression_dialog();

// Error codes that AddFrame names after "Err=".
enum : uint32_t {
    avi_error_no_stream = 0x80044001,   // no compressed stream (the dialog was cancelled)
    avi_error_frame_size = 0x80044002,  // the pixels are not one frame of the stream's size
    avi_error_write = 0x80044003,       // the file could not be written
    avi_error_too_large = 0x80044004,   // the movie would pass the format's 4 GiB limit
    avi_error_encode = 0x80044005,      // a frame could not be compressed
};

class TAVIGenerator {
public:
    // Checks the extension (".avi" in any case), deletes an existing file
    // of that name and creates the file. Throws scene_error.
    explicit TAVIGenerator(const std::string& file_name);
    // Writes the index and the final counts and closes the file.
    ~TAVIGenerator();
    TAVIGenerator(const TAVIGenerator&) = delete;
    TAVIGenerator& operator=(const TAVIGenerator&) = delete;

    // Width and height must be multiples of 4. Asks for the compression
    // through avi_compression_dialog; a cancelled dialog leaves no stream,
    // so that the first AddFrame fails. Throws scene_error.
    bool BeginStream(int frames_per_second, const avi_bitmap_header& header);
    // Appends one frame of header.size_image bytes as a key frame. Throws
    // scene_error "Failed to add frame to AVI. Err=" and the code.
    bool AddFrame(const void* bits, size_t size);

    int FrameCount() const { return frames_; }

private:
    void write_headers();
    void finish();

    std::string file_name_;
    std::unique_ptr<std::fstream> file_;
    avi_bitmap_header header_{};
    avi_compression compression_{};
    bool stream_ = false;       // the stream's headers are written
    bool compressed_ = false;   // the compressed stream exists
    int rate_ = 0;
    int frames_ = 0;
    uint64_t movi_start_ = 0;   // file offset of the 'movi' list's type code
    uint32_t largest_frame_ = 0;
    struct index_entry {
        uint32_t offset, size;
    };
    std::vector<index_entry> index_;
};

// The movie commands' frames: BMP files the command wrote, all of one size.
// Frames of another size than width x height are stretched to it and
// saved over themselves in the BMP pixel format (6: 24 bits, 3: 8 bits).
// A frame that does not load throws scene_error naming it.
void fit_movie_frames(const std::vector<std::string>& frames, int width, int height, int pixel_format);
// The frames as a movie at the rate: the first frame's size is the
// stream's. Throws scene_error; the frames added before an error stay in
// the file.
void write_movie_from_frames(const std::string& avi_file, int rate, const std::vector<std::string>& frames);
