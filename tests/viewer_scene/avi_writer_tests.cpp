// The AVI writer: its checks of name, size and compression choice, and
// movies that ffprobe counts and ffmpeg decodes back to the frames given.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "viewer/scene/avi_writer.h"
#include "viewer/scene/scene_object.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder from make_folder for its movies. The tests steer the codec choice
// through the avi_compression_dialog hook, and those that leave it alone get uncompressed video.
class AviWriter : public ::testing::Test {
protected:
    void SetUp() override { folder_ = test_env::make_folder("avi"); }
    void TearDown() override
    {
        // The hook outlives the test body, and a handler may capture the test's locals by
        // reference, so it has to be cleared before another test starts a stream.
        avi_compression_dialog() = nullptr;
        test_env::reset_services();
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

// Frame f of a w x h movie, bottom-up rows of blue, green, red.
std::vector<unsigned char> frame_bits(int w, int h, int f)
{
    // Rows are packed without padding. That matches the bitmap layout only because the widths used
    // are multiples of 4, which makes w * 3 one as well (12 pixels give 36 bytes).
    std::vector<unsigned char> bits(static_cast<size_t>(w) * h * 3);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bits[(static_cast<size_t>(row) * w + x) * 3];
            // Blue varies with column and frame, so swapped frames or mirrored rows show up: x =
            // 11 in frame 2 gives 88 + 80 = 168. Values wrap at 256.
            p[0] = static_cast<unsigned char>((x * 8 + f * 40) & 0xFF);
            p[1] = static_cast<unsigned char>((row * 8) & 0xFF);
            p[2] = 128;
        }
    return bits;
}

// The generator is destroyed on return, so callers read the file only after that. A failed ASSERT
// leaves just this helper; the calling test carries on.
void write_movie(const std::string& file, int w, int h, int frames, int rate)
{
    TAVIGenerator avi(file);
    ASSERT_TRUE(avi.BeginStream(rate, avi_frame_header(w, h)));
    for (int f = 0; f < frames; ++f) {
        const auto bits = frame_bits(w, h, f);
        ASSERT_TRUE(avi.AddFrame(bits.data(), bits.size()));
    }
    EXPECT_EQ(avi.FrameCount(), frames);
}

// Returns an empty string when the action does not throw, so comparing with "" checks for
// acceptance. Exceptions other than scene_error pass through and fail the test.
std::string error_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const scene_error& e) {
        return e.text();
    }
    return {};
}

uint32_t u32(const std::string& s, size_t at)
{
    // Copies in host byte order, which equals the file's order on little-endian machines. There is
    // no bounds check: at + 4 must lie within the string.
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// With -count_frames, ffprobe decodes the stream, so nb_read_frames is a real count and not the
// header's claim. Its error output is merged in, so a complaint about the file also breaks the
// comparison.
std::string probe(const std::string& file, const std::string& entries)
{
    return test_env::command_output("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" +
                                    entries + " -of default=noprint_wrappers=1 '" + file + "' 2>&1");
}

} // namespace

TEST_F(AviWriter, NamesAndSizesItRefuses)
{
    struct name_case {
        const char* name;
        bool accepted;
    };
    for (const name_case& c : {name_case{"movie.avi", true}, name_case{"MOVIE.AVI", true}, name_case{"movie.mov", false},
                               name_case{"movie", false}, name_case{"movie.avi.txt", false}}) {
        SCOPED_TRACE(c.name);
        const std::string error = error_of([&] { TAVIGenerator avi(path(c.name)); });
        EXPECT_EQ(error, c.accepted ? "" : "The output file must have an AVI extension.");
        // By now the generator inside the lambda is gone. A refused name must not leave a file
        // behind.
        EXPECT_EQ(fs::exists(path(c.name)), c.accepted);
    }
    EXPECT_EQ(error_of([&] { TAVIGenerator avi(folder_ + "/no such folder/movie.avi"); }),
              "Failed to create AVI video work file");

    struct size_case {
        int w, h;
        bool accepted;
    };
    // 322 and 242 each leave a remainder of 2 when divided by 4. Zero leaves none but is refused
    // all the same, with the same message.
    for (const size_case& c : {size_case{320, 240, true}, size_case{322, 240, false}, size_case{320, 242, false},
                               size_case{4, 4, true}, size_case{0, 240, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        TAVIGenerator avi(path("size.avi"));
        const std::string error = error_of([&] { avi.BeginStream(2, avi_frame_header(c.w, c.h)); });
        EXPECT_EQ(error, c.accepted ? "" : "The dimensions of the bitmap must be multiples of 4");
    }
}

TEST_F(AviWriter, AnExistingFileIsReplaced)
{
    const std::string file = path("old.avi");
    test_env::write_file(file, std::string(100000, 'x'));
    write_movie(file, 8, 4, 1, 2);
    const std::string bytes = test_env::read_file(file);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // A RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    // One 8 x 4 frame has 96 bytes of pixels, so a file still near 100000 bytes would mean the old
    // content was not cut off.
    EXPECT_LT(bytes.size(), 100000u);
}

TEST_F(AviWriter, ACancelledCompressionDialogFailsTheFirstFrame)
{
    bool asked = false;
    avi_compression_dialog() = [&](avi_compression&) {
        asked = true;
        return false;
    };
    TAVIGenerator avi(path("cancel.avi"));
    // Cancelling is not reported here: BeginStream asks the dialog and still returns true, and the
    // error surfaces with the first AddFrame.
    EXPECT_TRUE(avi.BeginStream(2, avi_frame_header(8, 8)));
    EXPECT_TRUE(asked);
    const auto bits = frame_bits(8, 8, 0);
    EXPECT_EQ(error_of([&] { avi.AddFrame(bits.data(), bits.size()); }), "Failed to add frame to AVI. Err=80044001");
}

TEST_F(AviWriter, AFrameOfAnotherSizeFails)
{
    TAVIGenerator avi(path("short.avi"));
    avi.BeginStream(2, avi_frame_header(8, 8));
    // Half the rows: 8 * 4 * 3 = 96 bytes where the stream expects 192. The refused frame must not
    // be counted.
    const auto bits = frame_bits(8, 4, 0);
    EXPECT_EQ(error_of([&] { avi.AddFrame(bits.data(), bits.size()); }), "Failed to add frame to AVI. Err=80044002");
    EXPECT_EQ(avi.FrameCount(), 0);
}

TEST_F(AviWriter, UncompressedMovieHoldsItsIndexAndDecodesToTheFrames)
{
    const int w = 12, h = 8, frames = 3;
    const std::string file = path("raw.avi");
    write_movie(file, w, h, frames, 2);

    // The file's own structure: RIFF size, frame count, movi list and an
    // index entry of a key frame per frame.
    const std::string bytes = test_env::read_file(file);
    EXPECT_EQ(bytes.substr(8, 4), "AVI ");
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    // Byte 48 is the total frame count in the main AVI header: 12 bytes of RIFF header, 12 of list
    // header, 8 of chunk header, then four 32-bit fields before it.
    EXPECT_EQ(u32(bytes, 48), static_cast<uint32_t>(frames));
    // Searched from the end because the index follows the frame data.
    const size_t index = bytes.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    ASSERT_EQ(u32(bytes, index + 4), 16u * frames);
    for (int f = 0; f < frames; ++f) {
        // Skips the chunk's tag and size, then 16 bytes per entry: chunk id, flags, offset,
        // length. Flag 0x10 marks a key frame.
        const size_t entry = index + 8 + 16 * static_cast<size_t>(f);
        EXPECT_EQ(bytes.substr(entry, 4), "00db");
        EXPECT_EQ(u32(bytes, entry + 4), 0x10u);
        EXPECT_EQ(u32(bytes, entry + 12), static_cast<uint32_t>(w * h * 3));
        // The offset is counted from the movi list's type code.
        EXPECT_EQ(bytes.substr(220 + u32(bytes, entry + 8), 4), "00db");
    }

    EXPECT_EQ(probe(file, "codec_name,width,height,r_frame_rate,nb_read_frames"),
              "codec_name=rawvideo\nwidth=12\nheight=8\nr_frame_rate=2/1\nnb_read_frames=3\n");
    // Decoded top-down as red, green, blue: the last frame's pixels.
    const std::string pixels = test_env::command_output("ffmpeg -v error -i '" + file +
                                                        "' -vf 'select=eq(n\\,2)' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    // Must stop the test on a mismatch, since the loops below index the decoded bytes without
    // checking.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 3));
    const auto bits = frame_bits(w, h, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Turns the top-down row into the bottom-up one: y = 0 reads row 7, which starts at
            // byte 252.
            const unsigned char* b = &bits[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&pixels[(static_cast<size_t>(y) * w + x) * 3]);
            ASSERT_EQ(p[0], b[2]) << x << "," << y;
            ASSERT_EQ(p[1], b[1]) << x << "," << y;
            ASSERT_EQ(p[2], b[0]) << x << "," << y;
        }
}

TEST_F(AviWriter, MotionJpegMovieKeepsTheChosenQualityAndPicture)
{
    avi_compression_dialog() = [](avi_compression& c) {
        // The handler fills in the settings it is handed, and returning true accepts them.
        c.codec = avi_compression::motion_jpeg;
        c.jpeg_quality = 95;
        return true;
    };
    const int w = 64, h = 48, frames = 18;
    const std::string file = path("mjpeg.avi");
    write_movie(file, w, h, frames, 2);
    EXPECT_EQ(probe(file, "codec_name,width,height,r_frame_rate,nb_read_frames"),
              "codec_name=mjpeg\nwidth=64\nheight=48\nr_frame_rate=2/1\nnb_read_frames=18\n");
    const std::string pixels = test_env::command_output("ffmpeg -v error -i '" + file +
                                                        "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 3));
    // Frame 0 is upright: the top row has the highest green.
    const auto bits = frame_bits(w, h, 0);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* b = &bits[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&pixels[(static_cast<size_t>(y) * w + x) * 3]);
            // Keeps the largest difference over all pixels and channels, so a single bad spot
            // fails the test.
            worst = std::max({worst, std::abs(double(p[0]) - b[2]), std::abs(double(p[1]) - b[1]),
                              std::abs(double(p[2]) - b[0])});
        }
    // JPEG is lossy, so exact equality cannot be asked. Blue falls from 248 to 0 between columns
    // 31 and 32, a hard edge that compression blurs.
    EXPECT_LT(worst, 24);
}
