/*
 * Raster pictures are recognised, read, written, drawn and resampled here, with results checked
 * against ImageMagick and tiffinfo as independent readers. Small pictures with known pixels are
 * built in memory, sent through the encoders or taken from fixture files, then compared pixel by
 * pixel after both sides are brought to one ARGB list. The external tools are run through the
 * shell, so convert, identify and tiffinfo have to be on the path. Later tests feed in cut and
 * damaged bytes and check the rectangle arithmetic by hand-worked cases. Tests that write files do
 * so in the folder the RasterFiles fixture prepares.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/raster/raster.h"
#include "core/raster/codecs.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// ---- Helpers ----

std::string run(const std::string& command)
{
    // Runs a shell command and returns what it prints, with error output mixed in so that a
    // failure message shows why a tool gave nothing useful. The exit status is dropped; a failed
    // tool shows up in the comparison of its text. If the pipe can't be opened the result is
    // empty.
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Single quotes keep spaces and shell characters in a path literal. A path that itself holds a
// single quote would end the quoting early, so the test folders must not have one.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string fixture(const std::string& name) { return test_env::data_folder() + "raster/" + name; }

// The 5 x 3 colours of the fixtures' source.ppm, as ARGB.
const std::vector<uint32_t> source_colours = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000,  //
    0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF0A141E,  //
    0xFFC86432, 0xFF3264C8, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
// mono.pbm: 1 is black.
const int mono_bits[3][5] = {{1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}, {1, 1, 0, 0, 1}};

// Converting to one format first lets pictures of different depth be compared as plain lists. The
// order is row by row from the top, the same as in the raw output of ImageMagick.
std::vector<uint32_t> pixels_of(const QImage& image)
{
    std::vector<uint32_t> out;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) out.push_back(argb.pixel(x, y));
    return out;
}

// The pixels of a file as ImageMagick decodes them.
std::vector<uint32_t> imagemagick_pixels(const std::string& file)
{
    // Raw output has four bytes a pixel in the order red, green, blue, alpha and no header. They
    // are packed again as alpha, red, green, blue: the bytes C8 64 32 FF become 0xFFC86432.
    const std::string raw = run("convert " + quoted(file) + " -auto-orient -depth 8 rgba:-");
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
        // The step through uint8_t matters where char is signed: 0xC8 would otherwise widen to
        // 0xFFFFFFC8 and its upper bits would spill into the other channels.
        const auto b = [&](size_t k) { return uint32_t(uint8_t(raw[i + k])); };
        out.push_back(b(3) << 24 | b(0) << 16 | b(1) << 8 | b(2));
    }
    return out;
}

// Makes the pixels opaque, so that a comparison looks at colours alone when a format leaves the
// meaning of its fourth byte open.
std::vector<uint32_t> without_alpha(std::vector<uint32_t> v)
{
    for (auto& p : v) p |= 0xFF000000u;
    return v;
}

// The sixteen standard colours repeated over a 7 x 5 picture, with one
// half-transparent pixel: every pixel format can hold these exactly.
QImage vga_picture()
{
    // The colour index is (x + 3 * y) % 16 and runs up to 18 before the remainder, so all sixteen
    // colours occur. Seven pixels a row is deliberate use for padding: a 24-bit BMP row has 21
    // bytes and is filled up to 24, which a reader that ignores padding gets wrong.
    QImage image(7, 5, QImage::Format_ARGB32);
    const QList<QRgb>& colours = sixteen_colour_palette();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) image.setPixel(x, y, colours[(x + 3 * y) % 16]);
    return image;
}

QImage black_and_white_picture()
{
    // Nine pixels a row need nine bits, so a one-bit row runs one bit into its second byte. In row
    // 2 the expression is 3 * x, which makes that whole row black, while rows 0 and 1 alternate.
    QImage image(9, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) image.setPixel(x, y, (x * y + x) % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    return image;
}

QImage split_picture(int width, int height, int split, uint32_t left, uint32_t right)
{
    // Two flat halves with the edge at column split, which itself belongs to the right half. Flat
    // areas suit lossy formats and scaling, as pixels away from the edge have one known colour.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, x < split ? left : right);
    return image;
}

std::string file_bytes(const std::string& file) { return test_env::read_file(file); }

// Reads a little-endian 16-bit number; the bytes 18 00 give 24. The caller must make sure that at
// + 1 is still inside the string.
uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// A JPEG without its JFIF segment: the start of image followed at once
// by the quantisation tables.
std::string strip_jfif(const std::string& jpeg)
{
    // A JPEG opens with FF D8, and a JFIF segment follows as FF E0 and a two-byte big-endian
    // length. That length counts its own two bytes but not the marker, so the next segment starts
    // at 4 + length: with a length of 16, at byte 20. Bytes that don't start this way are returned
    // unchanged.
    if (jpeg.size() < 6 || uint8_t(jpeg[2]) != 0xFF || uint8_t(jpeg[3]) != 0xE0) return jpeg;
    const size_t length = size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]);
    return jpeg.substr(0, 2) + jpeg.substr(4 + length);
}

// The largest gap in any one of the four channels, alpha included. A small error in several
// channels therefore doesn't add up: 2 in red and 2 in blue is 2.
int channel_difference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

int largest_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Channel gaps end at 255, so 1000 fails whatever tolerance a test allows and marks lists of
    // different length.
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, channel_difference(a[i], b[i]));
    return worst;
}

// Gives each test a folder for its output. File names are appended to it directly, without a
// separator in between.
struct RasterFiles : ::testing::Test {
    std::string folder;
    void SetUp() override { folder = test_env::make_folder("raster"); }
};

// Swaps in a settings store for a test and puts the old one back.
struct scoped_settings {
    std::unique_ptr<ini_store> saved;
    scoped_settings()
    {
        // The old store is moved out before the new one is assigned, since the assignment would
        // otherwise destroy it. The destructor puts it back even when a failed ASSERT leaves the
        // test early.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    ~scoped_settings() { settings_store = std::move(saved); }
};

} // namespace

// ---- Kinds ----

TEST(RasterKinds, ByExtension)
{
    // Letter case is ignored and just the text after the last dot counts, so "a.tar.gz" is judged
    // by "gz". The dot must belong to the file name: in "dir.png/file" it belongs to the folder
    // and the kind is 0. Both slashes and backslashes occur in the paths.
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"photo.JpEg", 3}, {"x.jp2", 0},          {"a.bmp", 1},           {"b.TIF", 2},      {"c.tiff", 2},
        {"d.jpg", 3},      {"e.Png", 4},          {"f.pcx", 5},           {"g.TGA", 6},      {"h.gif", 7},
        {"i.wmf", 8},      {"j.EMF", 9},          {"no_extension", 0},    {"dir.png/file", 0}, {"a.tar.gz", 0},
        {"/p/q.r/s.bmp", 1}, {"c:\\maps\\base.TIF", 2}, {"trailing.", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(raster_kind_from_extension(c.name), c.kind) << c.name;
}

TEST(RasterKinds, BySignature)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside these strings, where a plain character pointer
    // would end at the first one. The literal before "Exif" is split because the E would otherwise
    // be read as another digit of the hex escape.
    const struct {
        std::string bytes;
        int kind;
        const char* what;
    } cases[] = {
        {"BM\x36\0\0\0"s, 1, "BMP"},
        {"II\x2a\0\x08\0\0\0"s, 2, "little-endian TIFF"},
        {"MM\0\x2a\0\0\0\x08"s, 2, "big-endian TIFF"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, 3, "JPEG with JFIF"},
        {"\xFF\xD8\xFF\xE1\0\x10" "Exif\0"s, 3, "JPEG with Exif"},
        {"\xFF\xD8\xFF\xDB\0\x43\0\x01\x02\x03"s, 3, "JPEG with neither"},
        {"123456JFXX"s, 3, "JFXX at bytes 6 to 9"},
        {"\x89PNG\r\n\x1a\n"s, 4, "PNG"},
        {"\x0a\x05\x01\x08"s, 5, "PCX"},
        {"\0\0\x02\0\0\0"s, 6, "TGA"},
        {"GIF89a"s, 7, "GIF"},
        {"\xD7\xCD\xC6\x9A\0\0"s, 8, "placeable WMF"},
        {"\x01\0\0\0\x6c\0\0\0"s, 9, "EMF"},
        {""s, 0, "empty"},
        {"B"s, 0, "one byte"},
        {"II\x2a"s, 0, "TIFF mark cut short"},
        {"II\0\x2a"s, 0, "TIFF marks in the wrong order"},
        {"\0\0\x0a\0"s, 0, "run-length TGA"},
        {"\x89PNX"s, 0, "no PNG"},
        {"hello world"s, 0, "text"},
    };
    // The short rows check that a mark is compared only when enough bytes are there: "II\x2a"
    // lacks the fourth byte of a TIFF mark and has to give 0.
    for (const auto& c : cases) EXPECT_EQ(raster_kind_from_signature(c.bytes), c.kind) << c.what;
}

// Ties the writers to the recogniser: a file saved here must also load from a stream, where no
// name helps. The stripped JPEG shows that the JFIF text isn't needed for that.
TEST(RasterKinds, OurOwnFilesHaveTheirSignature)
{
    const QImage picture = vga_picture();
    EXPECT_EQ(raster_kind_from_signature(encode_bmp(picture, pf_24bit)), raster_bmp);
    EXPECT_EQ(raster_kind_from_signature(encode_tiff(picture, tc_lzw, if_true_colour, 96)), raster_tiff);
    EXPECT_EQ(raster_kind_from_signature(encode_jpeg(picture, 80, if_true_colour)), raster_jpeg);
    EXPECT_EQ(raster_kind_from_signature(strip_jfif(encode_jpeg(picture, 80, if_true_colour))), raster_jpeg);
    EXPECT_EQ(raster_kind_from_signature(encode_png(picture, png_save_settings{})), raster_png);
    EXPECT_EQ(raster_kind_from_signature(file_bytes(fixture("rgb.pcx"))), raster_pcx);
    EXPECT_EQ(raster_kind_from_signature(file_bytes(fixture("rgb.tga"))), raster_tga);
    EXPECT_EQ(raster_kind_from_signature(file_bytes(fixture("gif.gif"))), raster_gif);
}

// The two lists are read by the same position, so an entry moved in one and not in the other would
// save with a different compression than the name says. The codes are not in order and can't be
// derived from the position.
TEST(RasterKinds, CompressionTablesPairNamesWithCodes)
{
    ASSERT_EQ(tiff_compression_names.size(), tiff_compression_codes.size());
    const struct {
        const char* name;
        int code;
    } expected[] = {{"Group 3 1d (B/W)", 2}, {"Group 4 (B/W)", 4}, {"none (color)", 0}, {"Packbits (color)", 1}, {"LZW", 7}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(tiff_compression_names[i], expected[i].name);
        EXPECT_EQ(tiff_compression_codes[i], expected[i].code);
    }
}

// ---- Our own small decoders against fixtures made by ImageMagick ----

TEST(RasterFixtures, PcxAndTgaDecodeAsTheSourceAndAsImageMagickReadsThem)
{
    // gray.tga is compared with ImageMagick alone, as it has lost the colours of the source. The
    // last column separates what the file name can decide from what the first bytes can.
    const struct {
        const char* file;
        bool exact_source;  // lossless copies of source.ppm
        bool by_signature;  // recognised by its first bytes
    } cases[] = {{"rgb.pcx", true, true},     {"palette.pcx", true, true}, {"rgb.tga", true, true},
                 {"rle.tga", true, false},    {"palette.tga", true, false}, {"gray.tga", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixture(c.file);
        const std::string bytes = file_bytes(path);
        const QImage image = raster_kind_from_extension(path) == raster_pcx ? load_pcx_bitmap(bytes)
                                                                             : load_tga_bitmap(bytes);
        // An ASSERT rather than an EXPECT, because the pixel comparisons that follow mean nothing
        // for a null picture.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(5, 3));
        EXPECT_EQ(pixels_of(image), imagemagick_pixels(path));
        if (c.exact_source) {
            EXPECT_EQ(pixels_of(image), source_colours);
        }
        // The file routine chooses the same decoder by the extension.
        EXPECT_EQ(pixels_of(load_picture_file(path).value), pixels_of(image));
        // Run-length and colour-mapped Targa files have no signature.
        EXPECT_EQ(load_bitmap_from_stream(bytes).isNull(), !c.by_signature);
    }
}

TEST(RasterFixtures, BlackAndWhitePcxFollowsItsHeaderPalette)
{
    // One bit a pixel in one plane, with the header palette black, white.
    // ImageMagick set the bits of the black pixels of mono.pbm; read
    // through the palette they are white. (ImageMagick itself reads such
    // files with the palette ignored, 1 as black.)
    std::string bytes = file_bytes(fixture("mono.pcx"));
    // In a PCX header byte 3 holds the bits a pixel, byte 65 the number of planes and bytes 16
    // onwards the palette, three bytes a colour. They are asserted first because the expected
    // pixels below rest on this layout.
    ASSERT_EQ(bytes[3], 1);
    ASSERT_EQ(bytes[65], 1);
    ASSERT_EQ(bytes.substr(16, 6), std::string("\0\0\0\xff\xff\xff", 6));
    const QImage image = load_pcx_bitmap(bytes);
    ASSERT_EQ(image.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y), mono_bits[y][x] ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    // The palette swapped: the picture turns over.
    bytes.replace(16, 6, std::string("\xff\xff\xff\0\0\0", 6));
    const QImage swapped = load_pcx_bitmap(bytes);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(swapped.pixel(x, y), mono_bits[y][x] ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
}

TEST(RasterFixtures, TgaWithAlphaKeepsIt)
{
    const std::string path = fixture("alpha.tga");
    const QImage image = load_tga_bitmap(file_bytes(path));
    ASSERT_EQ(image.size(), QSize(5, 3));
    // The two neighbours have alpha 0 and 255, so a reader that made every pixel opaque, or none,
    // would fail on one of them.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
    EXPECT_EQ(pixels_of(image), imagemagick_pixels(path));
}

// raster_kind_from_signature does know a GIF, yet the stream loader gives no picture for it;
// loading goes through the file routine. Drawing relies on the stream loader, so a stored GIF
// leaves its rectangle untouched.
TEST(RasterFixtures, GifLoadsFromAFileButNotFromAStream)
{
    const std::string path = fixture("gif.gif");
    EXPECT_TRUE(load_bitmap_from_stream(file_bytes(path)).isNull());
    const QImage image = load_picture_file(path).value;
    ASSERT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(pixels_of(image), source_colours);
}

TEST(RasterFixtures, BigEndianTiffLoads)
{
    const std::string path = fixture("big_endian.tif");
    const std::string bytes = file_bytes(path);
    ASSERT_EQ(bytes.substr(0, 2), "MM");
    EXPECT_EQ(raster_kind_from_signature(bytes), raster_tiff);
    EXPECT_EQ(pixels_of(load_bitmap_from_stream(bytes)), source_colours);
    // -7 is a mark, so that an output which was written can be told from one left alone. For a
    // TIFF the compression and the image format are set and the other two must still hold the
    // mark.
    int jpeg_format = -7, compression = -7, format = -7, pixel_format = -7;
    const QImage image = load_picture_file_info(path, jpeg_format, compression, format, pixel_format);
    EXPECT_EQ(pixels_of(image), source_colours);
    EXPECT_EQ(compression, tc_none);
    EXPECT_EQ(format, if_true_colour);
    EXPECT_EQ(jpeg_format, -7);  // the outputs of other kinds stay
    EXPECT_EQ(pixel_format, -7);
}

// ---- Round trips, checked with ImageMagick and tiffinfo ----

TEST_F(RasterFiles, RasterBmpRoundTripInEveryPixelFormat)
{
    // One step of a five-bit channel is 255 / 31, about 8.2 levels, so rounding to the nearest
    // step or cutting off the low bits stays within the tolerance of 8. The other depths hold the
    // sixteen colours exactly and get 0.
    const struct {
        int pixel_format;
        int bits;
        bool black_and_white;
        int tolerance;  // 5-bit channels come back rounded
    } cases[] = {{pf_1bit, 1, true, 0},    {pf_4bit, 4, false, 0},  {pf_8bit, 8, false, 0}, {pf_15bit, 16, false, 8},
                 {pf_16bit, 16, false, 8}, {pf_24bit, 24, false, 0}, {pf_32bit, 32, false, 0}, {pf_device, 32, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("pixel format " + std::to_string(c.pixel_format));
        const QImage picture = c.black_and_white ? black_and_white_picture() : vga_picture();
        const std::string file = folder + "round_" + std::to_string(c.pixel_format) + ".bmp";
        ASSERT_TRUE(save_bitmap_file(file, picture, 80, if_true_colour, tc_none, if_true_colour, c.pixel_format));
        const std::string bytes = file_bytes(file);
        // The bit count is at byte 28 of a BMP: 14 bytes of file header, then 14 bytes into the
        // information header. 15-bit pictures are stored as 16 bits, which is why two rows expect
        // the same number here.
        EXPECT_EQ(le16(bytes, 28), c.bits);
        EXPECT_EQ(run("identify -format '%m %w %h' " + quoted(file)),
                  "BMP3 " + std::to_string(picture.width()) + " " + std::to_string(picture.height()));
        EXPECT_LE(largest_difference(without_alpha(imagemagick_pixels(file)), pixels_of(picture)), c.tolerance);
        int jpeg_format = 0, compression = 0, format = 0, pixel_format = -1;
        const QImage back = load_picture_file_info(file, jpeg_format, compression, format, pixel_format);
        EXPECT_LE(largest_difference(pixels_of(back), pixels_of(picture)), c.tolerance);
        // The file records a depth of 32 and nothing about a device format, so pf_device comes
        // back as pf_32bit.
        EXPECT_EQ(pixel_format, c.pixel_format == pf_device ? pf_32bit : c.pixel_format);
    }
}

TEST_F(RasterFiles, RasterBmpNativeFormKeepsAlpha)
{
    QImage picture = vga_picture();
    // A single pixel of alpha 128 is enough: if the writer or the reader dropped the fourth byte,
    // it would come back as 255.
    picture.setPixel(2, 1, qRgba(10, 20, 30, 128));
    const std::string file = folder + "alpha.bmp";
    ASSERT_TRUE(save_bitmap_bmp_file(picture, file, pf_32bit));
    EXPECT_EQ(pixels_of(load_picture_file(file).value), pixels_of(picture));
}

TEST_F(RasterFiles, RasterBmpOpaqueWhenTheFourthByteIsUnused)
{
    // A 32-bit file whose fourth bytes are all zero, as many writers leave them.
    std::string bytes = encode_bmp(vga_picture(), pf_32bit);
    // Bytes 10 to 13 hold the offset of the pixels, low byte first; the lower two are enough for
    // the small header and palette sizes here.
    const uint32_t offset = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
    // The fourth byte of a pixel is at offset + 3, and rows of 32-bit pixels need no padding, so
    // steps of 4 reach each pixel. Read as alpha, these zeros would make the whole picture
    // invisible; the reader has to take them as unused.
    for (size_t i = offset + 3; i < bytes.size(); i += 4) bytes[i] = 0;
    EXPECT_EQ(pixels_of(load_bmp_bitmap(bytes)), pixels_of(vga_picture()));
}

TEST_F(RasterFiles, RasterTiffRoundTripInEveryCompression)
{
    // The two fax schemes hold one bit a pixel, so they get the black-and-white picture, which
    // they can return without loss. The others get the colour picture, and the comparison is exact
    // in both cases.
    const struct {
        int code;
        const char* scheme;
        bool black_and_white;
    } cases[] = {{tc_group3_1d, "CCITT Group 3", true},
                 {tc_group4, "CCITT Group 4", true},
                 {tc_none, "None", false},
                 {tc_packbits, "PackBits", false},
                 {tc_lzw, "LZW", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        const QImage picture = c.black_and_white ? black_and_white_picture() : vga_picture();
        const std::string file = folder + "round_" + std::to_string(c.code) + ".tif";
        // The fax codes save black and white whatever image format is asked for.
        ASSERT_TRUE(save_bitmap_file(file, picture, 80, if_true_colour, c.code, if_true_colour, pf_24bit));
        const std::string info = run("tiffinfo " + quoted(file));
        EXPECT_NE(info.find("Compression Scheme: " + std::string(c.scheme)), std::string::npos) << info;
        EXPECT_NE(info.find("Image Width: " + std::to_string(picture.width()) +
                            " Image Length: " + std::to_string(picture.height())),
                  std::string::npos)
            << info;
        // save_bitmap_file has no argument for the resolution, so 96 is what it writes by itself;
        // save_bitmap_tiff_file takes the value from its caller.
        EXPECT_NE(info.find("Resolution: 96, 96 pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find(c.black_and_white ? "Bits/Sample: 1" : "Bits/Sample: 8"), std::string::npos) << info;
        EXPECT_NE(info.find(c.black_and_white ? "min-is-white" : "RGB color"), std::string::npos) << info;
        EXPECT_EQ(imagemagick_pixels(file), pixels_of(picture));
        int jpeg_format = 0, compression = -1, format = -1, pixel_format = 0;
        const QImage back = load_picture_file_info(file, jpeg_format, compression, format, pixel_format);
        EXPECT_EQ(pixels_of(back), pixels_of(picture));
        EXPECT_EQ(compression, c.code);
        EXPECT_EQ(format, c.black_and_white ? if_black_white : if_true_colour);
    }
}

TEST_F(RasterFiles, RasterTiffImageFormats)
{
    // exact marks the formats that can hold the sixteen colours without loss: true colour and both
    // palettes, 16 entries being just enough. The grey and one-bit forms are checked against
    // ImageMagick's reading instead.
    const struct {
        int format;
        const char* bits;
        const char* photometric;
        bool exact;
    } cases[] = {{if_black_white, "Bits/Sample: 1", "min-is-white", false},
                 {if_gray16, "Bits/Sample: 4", "min-is-black", false},
                 {if_gray256, "Bits/Sample: 8", "min-is-black", false},
                 {if_colors16, "Bits/Sample: 4", "palette color", true},
                 {if_colors256, "Bits/Sample: 8", "palette color", true},
                 {if_true_colour, "Bits/Sample: 8", "RGB color", true}};
    const QImage picture = vga_picture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The number in the name is used again below: format_2.tiff and format_1.tiff are the
        // 8-bit and 4-bit grey files, so these names follow the values of the image format codes.
        const std::string file = folder + "format_" + std::to_string(c.format) + ".tiff";
        ASSERT_TRUE(save_bitmap_tiff_file(picture, file, tc_lzw, c.format, 150));
        const std::string info = run("tiffinfo " + quoted(file));
        EXPECT_NE(info.find(c.bits), std::string::npos) << info;
        EXPECT_NE(info.find(c.photometric), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info;
        const std::vector<uint32_t> ours = pixels_of(load_picture_file(file).value);
        EXPECT_EQ(ours, imagemagick_pixels(file));
        if (c.exact) {
            EXPECT_EQ(ours, pixels_of(picture));
        }
        int jpeg_format = 0, compression = -1, format = -1, pixel_format = 0;
        load_picture_file_info(file, jpeg_format, compression, format, pixel_format);
        // The depth alone doesn't tell grey from palette, since 4 and 8 bits occur for both. The
        // reader has to use the photometric kind as well to report the right format.
        EXPECT_EQ(format, c.format);
    }
    // Grey levels: 8 bits keep the luminance, 4 bits its nearest sixteenth.
    const QImage grey = load_picture_file(folder + "format_2.tiff").value;
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 0);                          // black
    EXPECT_EQ(qRed(grey.pixel(1, 0)), (299 * 128 + 500) / 1000);   // maroon: 38
    const QImage grey16 = load_picture_file(folder + "format_1.tiff").value;
    EXPECT_EQ(qRed(grey16.pixel(1, 0)), 34);  // 38 * 15 / 255 rounds to 2, shown as 2 * 17
}

namespace {

// A shaded surface with a little grain in the lowest bit, as a scanned
// map or a photograph has: neighbours differ by a few levels, but the
// same run of values seldom comes back.
QImage smooth_picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The grain is the top bit of a mixed product, so it is 0 or 1. The unsigned
            // arithmetic wraps in a defined way and gives the same picture on each run.
            const int grain = static_cast<int>((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 31);
            const double s = std::sin(x / 37.0) * std::cos(y / 23.0);
            // The channels need no clamping: red stays within 30 to 211, green within 50 to 171
            // and blue from 40 to below 190, the grain included.
            const int r = static_cast<int>(120 + 90 * s) + grain;
            const int g = static_cast<int>(110 + 60 * std::cos((x + y) / 51.0)) + grain;
            const int b = static_cast<int>(40 + x * 150.0 / width);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

} // namespace

// LZW on grey and RGB pictures codes the differences between neighbours
// (the horizontal predictor): a smooth picture comes out smaller than
// without compression, and reads back pixel for pixel through our reader
// and ImageMagick.
TEST_F(RasterFiles, RasterTiffLzwOfASmoothPictureIsSmallerThanUncompressed)
{
    const QImage picture = smooth_picture(320, 240);
    const struct {
        int format;
        const char* what;
    } cases[] = {{if_true_colour, "RGB"}, {if_gray256, "grey"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lzw = folder + "smooth_lzw_" + std::to_string(c.format) + ".tif";
        const std::string none = folder + "smooth_none_" + std::to_string(c.format) + ".tif";
        ASSERT_TRUE(save_bitmap_tiff_file(picture, lzw, tc_lzw, c.format, 96));
        ASSERT_TRUE(save_bitmap_tiff_file(picture, none, tc_none, c.format, 96));
        const std::string info = run("tiffinfo " + quoted(lzw));
        EXPECT_NE(info.find("Predictor: horizontal differencing"), std::string::npos) << info;
        // Smaller alone could be luck of the picture, so at most three quarters is asked for. The
        // files differ in compression only, which makes the sizes comparable.
        EXPECT_LT(fs::file_size(lzw), fs::file_size(none) * 3 / 4);
        // The uncompressed file is the reference because the grey version no longer equals the
        // colour picture. For RGB the reference is checked against the picture itself further
        // down.
        const std::vector<uint32_t> expected = pixels_of(load_picture_file(none).value);
        EXPECT_EQ(pixels_of(load_picture_file(lzw).value), expected);
        EXPECT_EQ(imagemagick_pixels(lzw), expected);
        if (c.format == if_true_colour) {
            EXPECT_EQ(expected, pixels_of(picture));
        }
    }
    // A wide picture: a strip holds many rows (LZW starts afresh in each).
    const std::string wide = folder + "wide_lzw.tif";
    const QImage wide_picture = smooth_picture(3000, 40);
    ASSERT_TRUE(save_bitmap_tiff_file(wide_picture, wide, tc_lzw, if_true_colour, 96));
    const std::string wide_info = run("tiffinfo " + quoted(wide));
    const size_t rows_at = wide_info.find("Rows/Strip: ");
    ASSERT_NE(rows_at, std::string::npos) << wide_info;
    // The number starts 12 characters after the find position, the length of "Rows/Strip: ", and
    // stoi stops at the first character that is no digit. More than one row a strip matters
    // because the predictor must start again in each row, not just in each strip.
    EXPECT_GT(std::stoi(wide_info.substr(rows_at + 12)), 1) << wide_info;
    EXPECT_EQ(imagemagick_pixels(wide), pixels_of(wide_picture));
    // Palette indices are not differenced.
    const std::string indexed = folder + "smooth_lzw_palette.tif";
    ASSERT_TRUE(save_bitmap_tiff_file(picture, indexed, tc_lzw, if_colors256, 96));
    EXPECT_EQ(run("tiffinfo " + quoted(indexed)).find("Predictor"), std::string::npos);
    // Reducing the picture to 256 colours may change it, so the two readers are compared with each
    // other and not with the original.
    EXPECT_EQ(pixels_of(load_picture_file(indexed).value), imagemagick_pixels(indexed));
}

TEST_F(RasterFiles, RasterJpegRoundTripWithQualityAndFormat)
{
    // The edge at column 8 falls on the border of the 8 x 8 blocks a JPEG is coded in. Colour may
    // still be stored at half resolution and bleed across, so the colours are checked at columns 2
    // and 13.
    const QImage picture = split_picture(16, 16, 8, 0xFFC86432, 0xFF3264C8);
    const struct {
        int format;
        const char* colourspace;
        int quality;
    } cases[] = {{if_true_colour, "sRGB", 90}, {if_gray256, "Gray", 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colourspace);
        const std::string file = folder + "round_" + std::to_string(c.format) + ".jpg";
        ASSERT_TRUE(save_bitmap_file(file, picture, c.quality, c.format, tc_none, if_true_colour, pf_24bit));
        // A JPEG doesn't store its quality; identify estimates it from the quantisation tables.
        // That the estimate equals the requested number shows the setting reached the encoder.
        EXPECT_EQ(run("identify -format '%m %w %h %Q %[colorspace]' " + quoted(file)),
                  "JPEG 16 16 " + std::to_string(c.quality) + " " + c.colourspace);
        int jpeg_format = -1, compression = 0, format = 0, pixel_format = 0;
        const QImage back = load_picture_file_info(file, jpeg_format, compression, format, pixel_format);
        ASSERT_EQ(back.size(), QSize(16, 16));
        EXPECT_EQ(jpeg_format, c.format);
        // Two decoders may round the inverse transform differently, so a gap of 2 levels is
        // allowed where the lossless formats ask for equality.
        EXPECT_LE(largest_difference(pixels_of(back), imagemagick_pixels(file)), 2);
        // Away from the edge between the halves the colours come back.
        if (c.format == if_true_colour) {
            EXPECT_LE(channel_difference(back.pixel(2, 8), 0xFFC86432), 6);
            EXPECT_LE(channel_difference(back.pixel(13, 8), 0xFF3264C8), 6);
        } else {
            EXPECT_LE(std::abs(qRed(back.pixel(2, 8)) - grey_of(0xFFC86432)), 3);
        }
    }
}

TEST_F(RasterFiles, RasterJpegWithoutJfifOrExifLoads)
{
    const QImage picture = split_picture(16, 8, 8, 0xFFFF0000, 0xFF0000FF);
    const std::string bare = strip_jfif(encode_jpeg(picture, 95, if_true_colour));
    ASSERT_EQ(uint8_t(bare[3]), 0xDB);  // the quantisation tables follow the start of image
    ASSERT_EQ(bare.find("JFIF"), std::string::npos);
    // No name goes with a stream, so the kind has to come from the first bytes alone. A recogniser
    // that looks for the JFIF or Exif text would give no picture here.
    const QImage from_stream = load_bitmap_from_stream(bare);
    ASSERT_EQ(from_stream.size(), QSize(16, 8));
    EXPECT_LE(channel_difference(from_stream.pixel(2, 4), 0xFFFF0000), 8);
    EXPECT_LE(channel_difference(from_stream.pixel(13, 4), 0xFF0000FF), 8);
    const std::string file = folder + "bare.jpeg";
    test_env::write_file(file, bare);
    EXPECT_LE(largest_difference(pixels_of(load_picture_file(file).value), imagemagick_pixels(file)), 2);
}

TEST_F(RasterFiles, RasterPngRoundTripWithTheWriterSettings)
{
    const QImage picture = vga_picture();
    // The colours in these settings have red in the lowest byte: 0x00302010 is red 16, green 32,
    // blue 48, which is what identify must print. Magenta, 0x00FF00FF, reads the same in either
    // order.
    const struct {
        png_save_settings settings;
        const char* what;
    } cases[] = {
        {{0, false, 0, false, 0, false}, "low compression"},
        {{2, false, 0, false, 0, true}, "high compression, interlaced"},
        {{1, true, 0x00FF00FF, true, 0x00302010, false}, "transparent magenta on a dark background"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = folder + "round.png";
        ASSERT_TRUE(save_bitmap_png_file(picture, file, c.settings));
        const std::string info = run("identify -verbose " + quoted(file));
        EXPECT_NE(info.find("png:IHDR.color_type: 2"), std::string::npos) << info;  // true colour
        EXPECT_NE(info.find(c.settings.progressive ? "interlace_method: 1" : "interlace_method: 0"),
                  std::string::npos);
        // Both directions are tested: the chunk must be there when its option is on and absent
        // when it is off.
        EXPECT_EQ(info.find("png:tRNS") != std::string::npos, c.settings.transparent);
        EXPECT_EQ(info.find("png:bKGD") != std::string::npos, c.settings.use_background);
        if (c.settings.use_background) {
            EXPECT_NE(info.find("Background color: srgb"), std::string::npos) << info;
            // The bracket is left open, so that whatever follows the three numbers, such as an
            // alpha part, is accepted.
            EXPECT_NE(info.find("(16,32,48"), std::string::npos) << info;
        }
        const std::vector<uint32_t> ours = pixels_of(load_picture_file(file).value);
        EXPECT_EQ(ours, imagemagick_pixels(file));
        if (!c.settings.transparent) {
            EXPECT_EQ(ours, pixels_of(picture));
        } else {
            // Exactly the magenta pixels became transparent.
            for (size_t i = 0; i < ours.size(); ++i)
                EXPECT_EQ(qAlpha(ours[i]), (pixels_of(picture)[i] & 0xFFFFFF) == 0xFF00FF ? 0 : 255);
        }
    }
}

// save_bitmap_file has no PNG argument and takes the options from settings_store instead. The
// temporary store keeps the test independent of settings found elsewhere. The interlace flag and
// the background in the file prove that the stored values were used, and the upper-case extension
// must be recognised too.
TEST_F(RasterFiles, RasterPngByExtensionTakesTheUsersExportSettings)
{
    scoped_settings store;
    settings_store->write_integer("VSK2PNG", "PNG_COMPRESSION", 2);
    settings_store->write_bool("VSK2PNG", "PNG_PROGRESSIVE", true);
    settings_store->write_bool("VSK2PNG", "PNG_TRANSPARENT", false);
    settings_store->write_integer("VSK2PNG", "PNG_TRANS_COLOR", 0);
    settings_store->write_bool("VSK2PNG", "PNG_BG", true);
    settings_store->write_integer("VSK2PNG", "PNG_BG_COLOR", 0x00302010);
    const std::string file = folder + "by_extension.PNG";
    ASSERT_TRUE(save_bitmap_file(file, vga_picture(), 80, if_true_colour, tc_none, if_true_colour, pf_24bit));
    EXPECT_EQ(raster_kind_from_signature(file_bytes(file)), raster_png);
    const std::string info = run("identify -verbose " + quoted(file));
    EXPECT_NE(info.find("interlace_method: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Background color: srgb(16,32,48)"), std::string::npos) << info;
    EXPECT_EQ(pixels_of(load_picture_file(file).value), pixels_of(vga_picture()));
}

// GIF can be read but not written, so saving under that name throws. The refusal must come before
// the target is opened for writing, or the existing file would be emptied.
TEST_F(RasterFiles, RasterSaveRefusesUnknownKindsAndKeepsTheOldFile)
{
    const std::string file = folder + "out.gif";
    test_env::write_file(file, "old contents");
    EXPECT_THROW(save_bitmap_file(file, vga_picture(), 80, 5, 0, 5, pf_24bit), std::runtime_error);
    EXPECT_EQ(file_bytes(file), "old contents");
    for (const char* name : {"out.pcx", "out.tga", "out.wmf", "out.xyz", "no_extension"}) {
        try {
            save_bitmap_file(folder + name, vga_picture(), 80, 5, 0, 5, pf_24bit);
            // Reached when nothing was thrown. A plain EXPECT_THROW couldn't look at the message,
            // which has to name the file.
            ADD_FAILURE() << name << " was saved";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("saving [" + folder + name + "]"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(folder + name)) << name;
    }
    // No picture, or an empty one, gives false and writes nothing.
    EXPECT_FALSE(save_bitmap_file(folder + "none.bmp", QImage(), 80, 5, 0, 5, pf_24bit));
    EXPECT_FALSE(fs::exists(folder + "none.bmp"));
}

// Each call has one value outside its range: compression 3, image format 9, pixel format 8, JPEG
// format 6 and PNG compression 3. Such values must be refused before the file is touched, as an
// earlier picture may stand there.
TEST_F(RasterFiles, RasterSaveRejectsBadSettingsAndKeepsTheOldFile)
{
    const std::string file = folder + "keep.tif";
    ASSERT_TRUE(save_bitmap_file(file, vga_picture(), 80, 5, tc_lzw, 5, pf_24bit));
    const std::string before = file_bytes(file);
    // A different picture than the one saved above, so that a write that went through would change
    // the bytes compared below.
    EXPECT_THROW(save_bitmap_file(file, black_and_white_picture(), 80, 5, 3, 5, pf_24bit), std::runtime_error);
    EXPECT_THROW(save_bitmap_file(file, black_and_white_picture(), 80, 5, tc_lzw, 9, pf_24bit), std::runtime_error);
    EXPECT_EQ(file_bytes(file), before);
    EXPECT_THROW(save_bitmap_file(folder + "x.bmp", vga_picture(), 80, 5, 0, 5, 8), std::runtime_error);
    EXPECT_THROW(save_bitmap_file(folder + "x.jpg", vga_picture(), 80, 6, 0, 5, 6), std::runtime_error);
    png_save_settings bad;
    bad.compression = 3;
    EXPECT_THROW(save_bitmap_png_file(vga_picture(), folder + "x.png", bad), std::runtime_error);
    try {
        save_bitmap_file(folder + "no/such/folder/x.bmp", vga_picture(), 80, 5, 0, 5, pf_24bit);
        ADD_FAILURE() << "a file was written into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("saving [" + folder + "no/such/folder/x.bmp]."), std::string::npos);
    }
}

// ---- Files and streams ----

TEST_F(RasterFiles, RasterFileStreamErrorsNameTheFile)
{
    const std::string empty = folder + "empty.png";
    test_env::write_file(empty, "");
    try {
        load_file_stream(empty);
        ADD_FAILURE() << "an empty file gave a stream";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't create the stream - Attempting to load " + empty);
    }
    const std::string missing = folder + "missing.png";
    try {
        load_file_stream(missing);
        ADD_FAILURE() << "a missing file gave a stream";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        // The start of the text is the system's own reason and can differ between platforms, so
        // just the ending is compared.
        EXPECT_TRUE(text.ends_with(" - Attempting to load " + missing)) << text;
    }
    const std::string file = folder + "some.bin";
    // The zero byte in the middle checks that the contents are read by length and not as a C
    // string, which would stop after "a".
    test_env::write_file(file, std::string("a\0b", 3));
    EXPECT_EQ(load_file_stream(file), std::string("a\0b", 3));
}

TEST_F(RasterFiles, RasterPictureFileErrorsNameTheFileAndGiveNoPicture)
{
    // Records the messages shown while it is in scope. load_picture_file must return its error and
    // show nothing, otherwise the user would see it twice once the caller shows it.
    message_scope recorder;
    const io_result<QImage> missing = load_picture_file(folder + "missing.bmp");
    EXPECT_TRUE(missing.value.isNull());
    EXPECT_TRUE(missing.ok());  // a missing file is no error

    const std::string damaged = folder + "damaged.png";
    const std::string png = encode_png(vga_picture(), png_save_settings{});
    // Half a PNG keeps its signature, so it is recognised and fails while decoding. That gives
    // bad_format, unlike the missing file above, which gives no picture and no error.
    test_env::write_file(damaged, png.substr(0, png.size() / 2));
    const io_result<QImage> loaded = load_picture_file(damaged);
    EXPECT_TRUE(loaded.value.isNull());
    EXPECT_EQ(loaded.error.code, io_error_code::bad_format);
    EXPECT_TRUE(recorder.messages.empty()) << "the caller shows the error";
    const std::string& text = loaded.error.text;
    EXPECT_NE(text.find("PNG"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(": loading [" + damaged + "].")) << text;

    // The -1 shows that a failed call leaves the width alone, so a caller can keep its own
    // default.
    int width = -1, height = -1;
    EXPECT_FALSE(get_picture_size(damaged, width, height));
    EXPECT_EQ(width, -1);
    EXPECT_TRUE(get_picture_size(fixture("rle.tga"), width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);

    // The info variant hands the error to its caller instead.
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_THROW(load_picture_file_info(damaged, a, b, c, d), std::runtime_error);
}

TEST_F(RasterFiles, RasterUnknownExtensionIsDecidedByTheContents)
{
    // "dat" is no known extension, so the kind is taken from the first bytes. GIF and the Targa
    // forms without a signature depend on their extension and would not load this way.
    const std::string file = folder + "picture.dat";
    test_env::write_file(file, encode_png(vga_picture(), png_save_settings{}));
    EXPECT_EQ(pixels_of(load_picture_file(file).value), pixels_of(vga_picture()));
}

TEST(RasterStreams, UnknownKindsGiveNoPictureAndMetafilesSaySo)
{
    EXPECT_TRUE(load_bitmap_from_stream("").isNull());
    EXPECT_TRUE(load_bitmap_from_stream("just some text").isNull());
    try {
        // The length is passed because the bytes contain zeros. This kind is recognised but has no
        // decoder, and it throws so that the user learns the reason; bytes that aren't recognised
        // at all give a null picture instead.
        load_bitmap_from_stream(std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0", 10));
        ADD_FAILURE() << "a metafile decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Metafile"), std::string::npos);
    }
}

// ---- Bad input ----

namespace {

// One valid picture of every kind this program decodes itself, with
// its kind and a length that cuts into its pixels.
struct sample_picture {
    // bytes must be a complete, valid file. A cut_in_pixels of 0 is a placeholder that
    // valid_pictures replaces by half the length of the file.
    std::string name;
    raster_kind kind;
    std::string bytes;
    size_t cut_in_pixels;
};

std::vector<sample_picture> valid_pictures()
{
    const QImage picture = vga_picture();
    png_save_settings interlaced;
    interlaced.progressive = true;
    std::vector<sample_picture> out = {
        {"BMP 24", raster_bmp, encode_bmp(picture, pf_24bit), 0},
        {"BMP 8", raster_bmp, encode_bmp(picture, pf_8bit), 0},
        {"TIFF LZW", raster_tiff, encode_tiff(picture, tc_lzw, if_true_colour, 96), 0},
        {"TIFF G4", raster_tiff, encode_tiff(black_and_white_picture(), tc_group4, if_black_white, 96), 0},
        {"TIFF big-endian", raster_tiff, file_bytes(fixture("big_endian.tif")), 0},
        {"JPEG", raster_jpeg, encode_jpeg(split_picture(32, 32, 16, 0xFF102030, 0xFFA0B0C0), 80, if_true_colour), 0},
        {"PNG", raster_png, encode_png(picture, png_save_settings{}), 0},
        {"PNG interlaced", raster_png, encode_png(picture, interlaced), 0},
        // The palette files end in a palette: cut into the pixels before it.
        {"PCX rgb", raster_pcx, file_bytes(fixture("rgb.pcx")), 0},
        {"PCX palette", raster_pcx, file_bytes(fixture("palette.pcx")), 131},
        {"PCX mono", raster_pcx, file_bytes(fixture("mono.pcx")), 130},
        {"TGA", raster_tga, file_bytes(fixture("rgb.tga")), 0},
        {"TGA rle", raster_tga, file_bytes(fixture("rle.tga")), 0},
        {"TGA palette", raster_tga, file_bytes(fixture("palette.tga")), 0},
        {"TGA grey", raster_tga, file_bytes(fixture("gray.tga")), 0},
        {"GIF", raster_gif, file_bytes(fixture("gif.gif")), 0},
    };
    // Half the length doesn't suit two of the PCX files. Their header takes 128 bytes, so the
    // lengths 131 and 130 given above keep three and two bytes of pixel data and cut off the rest.
    for (auto& p : out)
        if (!p.cut_in_pixels) p.cut_in_pixels = p.bytes.size() / 2;
    return out;
}

// Calls the decode functions, which throw on bad data, and not the load functions, as
// load_bmp_bitmap turns such an error into a null picture. An unexpected kind gives a logic_error,
// which the tests don't catch as a runtime_error, so it can't pass for a decoding error.
QImage decode_as(raster_kind kind, const std::string& bytes)
{
    switch (kind) {
    case raster_bmp: return decode_bmp(bytes);
    case raster_tiff: return decode_tiff(bytes);
    case raster_jpeg: return decode_jpeg(bytes);
    case raster_png: return decode_png(bytes);
    case raster_pcx: return decode_pcx(bytes);
    case raster_tga: return decode_tga(bytes);
    case raster_gif: return decode_gif(bytes);
    default: break;
    }
    throw std::logic_error("no decoder");
}

} // namespace

TEST(RasterBadInput, TruncatedFilesOfEveryKindGiveAnError)
{
    for (const auto& p : valid_pictures()) {
        SCOPED_TRACE(p.name);
        // The whole file has to decode first; otherwise an error for the shortened one would prove
        // nothing about the cut.
        ASSERT_FALSE(decode_as(p.kind, p.bytes).isNull());
        // Cut inside the header, and inside the pixels.
        for (size_t length : {size_t(0), size_t(4), size_t(12), p.cut_in_pixels}) {
            SCOPED_TRACE(length);
            EXPECT_THROW(decode_as(p.kind, p.bytes.substr(0, length)), std::runtime_error);
        }
    }
}

TEST(RasterBadInput, DamagedBytesNeverCrash)
{
    // Every valid file with bytes replaced at pseudo-random places, a
    // fixed sequence. Each decode gives a picture or an error.
    uint32_t seed = 12345;
    // Each call advances seed and returns it; the multiplication wraps at 32 bits. The sequence is
    // the same on each run, so a failure can be repeated.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int errors = 0, pictures = 0;
    for (const auto& p : valid_pictures()) {
        for (int round = 0; round < 150; ++round) {
            std::string damaged = p.bytes;
            const int changes = 1 + int(next() % 4);
            // The value is drawn before the place, because the right side of an assignment is
            // evaluated first. It comes from bits 16 to 23, as the low bits of such a generator
            // repeat after few steps. One file may get up to four changed bytes.
            for (int i = 0; i < changes; ++i) damaged[next() % damaged.size()] = static_cast<char>(next() >> 16);
            try {
                const QImage image = decode_as(p.kind, damaged);
                // Damage can also set a side to 0, which gives a null picture without an error;
                // that outcome is accepted and counted in neither total. An exception that isn't a
                // runtime_error leaves the loop and fails the test.
                if (!image.isNull()) {
                    EXPECT_EQ(image.format(), QImage::Format_ARGB32) << p.name;
                    ++pictures;
                }
            } catch (const std::runtime_error&) {
                ++errors;
            }
        }
    }
    // 16 files with 150 rounds make 2400 decodes. Both totals must be above zero, or the damage
    // would be reaching just one of the two paths.
    EXPECT_GT(errors, 0);
    EXPECT_GT(pictures, 0);
}

TEST(RasterBadInput, CorruptPixelDataIsAnError)
{
    // A changed byte inside the PNG's compressed data breaks its checksum.
    std::string png = encode_png(vga_picture(), png_save_settings{});
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk's data begins 4 bytes after the start of its name, so this is the third data byte,
    // behind the two-byte zlib header. Exclusive or with a value other than 0 is certain to change
    // it.
    png[idat + 6] = static_cast<char>(png[idat + 6] ^ 0x55);
    EXPECT_THROW(load_png_bitmap(png), std::runtime_error);
    // A JPEG frame header with no colour components.
    std::string jpeg = encode_jpeg(vga_picture(), 80, if_true_colour);
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // After the marker FF C0 come the length (2 bytes), the precision (1), the height (2) and the
    // width (2), which puts the number of components at offset 9.
    jpeg[frame + 9] = 0;
    EXPECT_THROW(load_jpeg_bitmap(jpeg), std::runtime_error);
    // A BMP whose pixels would start beyond the end; the stream loader
    // swallows BMP errors and gives no picture.
    std::string bmp = encode_bmp(vga_picture(), pf_24bit);
    // Byte 13 is the highest byte of the pixel offset, so the offset becomes at least 0x7F000000,
    // over two thousand million, while still positive as a signed number.
    bmp[13] = 0x7F;
    EXPECT_THROW(decode_bmp(bmp), std::runtime_error);
    EXPECT_TRUE(load_bmp_bitmap(bmp).isNull());
}

TEST(RasterBadInput, PicturesBeyondTheSizeLimitAreRefusedBeforeAnyPixelIsMade)
{
    // Both limits are met from each side. 40000 is the longest side allowed. At four bytes a pixel
    // 20000 x 20000 needs 1.6 thousand million bytes and is refused, while 16384 x 16384 needs
    // exactly 1 GiB and passes.
    const struct {
        int width, height;
        bool refused;
    } cases[] = {{40001, 1, true}, {40000, 1, false}, {20000, 20000, true}, {16384, 16384, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A 24-bit BMP header with that size and no pixels after it.
        std::string bmp = encode_bmp(QImage(1, 1, QImage::Format_ARGB32), pf_24bit);
        // 54 bytes are the 14 of the file header and the 40 of the information header. Every case
        // must therefore throw, and the text tells whether the size or the missing pixels stopped
        // it.
        bmp.resize(54);
        // Width and height are stored low byte first from bytes 18 and 22. Three bytes are set;
        // the fourth is still 0 from the 1 x 1 picture. The width 40001 is 0x9C41 and gives 41,
        // 9C, 00.
        bmp[18] = char(c.width & 0xFF), bmp[19] = char(c.width >> 8 & 0xFF), bmp[20] = char(c.width >> 16);
        bmp[22] = char(c.height & 0xFF), bmp[23] = char(c.height >> 8 & 0xFF), bmp[24] = char(c.height >> 16);
        try {
            decode_bmp(bmp);
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // Within the limit the missing pixels are the error.
            EXPECT_EQ(text.find("at most 40000 pixels a side and 1 GiB of pixels") != std::string::npos, c.refused)
                << text;
        }
        // A TGA header of the same size (sides up to 65535 fit its fields).
        std::string tga(18, '\0');
        // Byte 2 is the image type, 2 for uncompressed true colour. The sides follow from byte 12
        // as two-byte numbers, and byte 16 holds the bits a pixel.
        tga[2] = 2;
        tga[12] = char(c.width & 0xFF), tga[13] = char(c.width >> 8);
        tga[14] = char(c.height & 0xFF), tga[15] = char(c.height >> 8);
        tga[16] = 24;
        try {
            decode_tga(tga);
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find("at most 40000") != std::string::npos, c.refused) << e.what();
        }
    }
}

// A side of 0 is neither an error nor a picture: the loaders return null without throwing. The
// Targa header leaves both sides at zero.
TEST(RasterBadInput, EmptyPicturesGiveNoPicture)
{
    std::string bmp = encode_bmp(QImage(1, 1, QImage::Format_ARGB32), pf_24bit).substr(0, 54);
    bmp[18] = bmp[19] = 0;  // width 0
    EXPECT_TRUE(load_bitmap_from_stream(bmp).isNull());
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[16] = 24;
    EXPECT_TRUE(load_tga_bitmap(tga).isNull());
}

// ---- Drawing into a rectangle ----

TEST(RasterDrawing, FitTheAspectInsideTheRectangle)
{
    // The left and top edges stay and one of the others moves in. A picture wider in proportion
    // than the rectangle keeps the width and gets a new bottom; a narrower one keeps the height
    // and gets a new right edge. In the third row the height is 100 and the aspect 0.5, so the
    // width is 50 and right becomes 10 + 50 = 60.
    const struct {
        raster_rect rect;
        int width, height;
        bool stretch;
        raster_rect expected;
    } cases[] = {
        {{0, 0, 100, 100}, 200, 100, false, {0, 0, 100, 50}},    // wide picture: the bottom moves up
        {{0, 0, 100, 100}, 200, 100, true, {0, 0, 100, 100}},    // stretched: all of it
        {{10, 20, 110, 120}, 100, 200, false, {10, 20, 60, 120}}, // tall picture: the right edge moves in
        {{0, 0, 100, 50}, 300, 100, false, {0, 0, 100, 33}},     // 100 / 3 = 33.3
        {{0, 0, 200, 100}, 200, 100, false, {0, 0, 200, 100}},   // the same aspect: the bottom stays
        {{0, 0, 5, 5}, 1, 2, false, {0, 0, 2, 5}},               // 5 * 0.5 = 2.5 rounds to the even 2
        {{0, 0, 7, 7}, 1, 2, false, {0, 0, 4, 7}},               // 3.5 rounds to the even 4
        {{0, 0, 10, 10}, 4, 3, false, {0, 0, 10, 8}},            // 10 / (4/3) = 7.5 rounds to 8
        {{0, 0, 100, 0}, 50, 50, false, {0, 0, 0, 0}},           // no height: the right edge moves to left
    };
    for (const auto& c : cases) {
        const raster_rect r = fit_picture_rect(c.rect, c.width, c.height, c.stretch);
        EXPECT_EQ(r, c.expected) << c.width << "x" << c.height << " in " << c.rect.right << "x" << c.rect.bottom
                                 << " -> " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RasterDrawing, SourceRectanglesStayInsideThePicture)
{
    // The picture here is 200 x 100. Edges outside it are moved to its border, so -10 becomes 0
    // and 250 becomes 200; edges inside are left alone.
    const struct {
        raster_rect source, expected;
    } cases[] = {
        {{50, 0, 150, 99}, {50, 0, 150, 99}},
        {{-10, -5, 250, 120}, {0, 0, 200, 100}},
        {{0, 0, 200, 100}, {0, 0, 200, 100}},  // right and bottom are exclusive: the whole picture
    };
    for (const auto& c : cases) EXPECT_EQ(clamp_source_rect(c.source, 200, 100), c.expected);
}

TEST(RasterDrawing, DrawsTheStoredPictureInItsAspect)
{
    // Both halves of the stored picture are 100 wide. Drawn at half size, column 25 comes from
    // about column 50, red, and column 75 from about column 150, blue. The canvas is larger than
    // the target, so drawing outside it shows.
    const std::string stream = encode_png(split_picture(200, 100, 100, 0xFFFF0000, 0xFF0000FF), png_save_settings{});
    QImage canvas(120, 120, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    raster_rect drawn{-1, -1, -1, -1};
    {
        // The braces end the painter before the canvas is read and, in the next part, filled again
        // while no painter is active on it.
        QPainter painter(&canvas);
        draw_picture_stream(painter, stream, {0, 0, 100, 100}, false, drawn);
    }
    EXPECT_EQ(drawn, (raster_rect{0, 0, 100, 50}));
    EXPECT_EQ(canvas.pixel(25, 25), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(75, 25), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(50, 75), 0xFFFFFFFFu);  // below the picture: untouched
    EXPECT_EQ(canvas.pixel(110, 10), 0xFFFFFFFFu);

    // Stretched, and through a translated painter.
    canvas.fill(0xFFFFFFFF);
    {
        QPainter painter(&canvas);
        painter.translate(10, 10);
        draw_picture_stream(painter, stream, {0, 0, 100, 100}, true, drawn);
    }
    // The rectangle is reported in the painter's own coordinates, without the shift by 10. On the
    // canvas the picture covers 10 to 109, which is why (5, 5) and (115, 115) are still white.
    EXPECT_EQ(drawn, (raster_rect{0, 0, 100, 100}));
    EXPECT_EQ(canvas.pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.pixel(30, 100), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(90, 100), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(115, 115), 0xFFFFFFFFu);
}

TEST(RasterDrawing, DrawsOpaquely)
{
    // The left half is red with alpha 0. The right half has alpha 255, so the fourth bytes are not
    // all zero and the reader can't take them for unused; the opaque result has to come from the
    // drawing.
    QImage picture = split_picture(10, 10, 5, qRgba(255, 0, 0, 0), qRgba(0, 0, 255, 255));
    const std::string stream = encode_bmp(picture, pf_32bit);
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    raster_rect drawn;
    QPainter painter(&canvas);
    draw_picture_stream(painter, stream, {0, 0, 10, 10}, true, drawn);
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 5), 0xFFFF0000u);  // the colour of a transparent pixel, not the white below
}

TEST(RasterDrawing, DrawsAPartWithoutDistortion)
{
    // Columns 50 to 99 red, 100 to 149 blue: the part is half and half.
    QImage picture = split_picture(200, 100, 100, 0xFFFF0000, 0xFF0000FF);
    // Green fills the columns before the part, so a part that starts too far left shows at once at
    // the left edge of the target.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) picture.setPixel(x, y, 0xFF00FF00);
    const std::string stream = encode_png(picture, png_save_settings{});
    QImage canvas(120, 120, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    raster_rect drawn;
    {
        QPainter painter(&canvas);
        draw_picture_stream_part(painter, stream, {50, 0, 150, 99}, {0, 0, 100, 100}, false, drawn);
    }
    // The part is 100 wide and 99 high, so in a 100 x 100 target it keeps the width and ends at
    // 100 / (100 / 99) = 99. That is a scale of 1, and target column x shows source column x + 50:
    // 49 is the last red one and 50 the first blue one.
    EXPECT_EQ(drawn, (raster_rect{0, 0, 100, 99}));
    EXPECT_EQ(canvas.pixel(0, 50), 0xFFFF0000u);  // no green: the part starts at column 50
    EXPECT_EQ(canvas.pixel(49, 50), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(50, 50), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(99, 98), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(50, 99), 0xFFFFFFFFu);
}

TEST(RasterDrawing, NothingToDrawLeavesTheRectangle)
{
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    // The start values have no meaning of their own; they show that the output rectangle isn't
    // written when nothing is drawn.
    raster_rect drawn{1, 2, 3, 4};
    QPainter painter(&canvas);
    draw_picture_stream(painter, file_bytes(fixture("gif.gif")), {0, 0, 20, 20}, false, drawn);
    EXPECT_EQ(drawn, (raster_rect{1, 2, 3, 4}));
    // Left and right are both 5, so the part has no width. Drawing must stop before it works out
    // an aspect from that.
    draw_picture_stream_part(painter, file_bytes(fixture("rgb.tga")), {5, 0, 5, 3}, {0, 0, 20, 20}, false, drawn);
    EXPECT_EQ(drawn, (raster_rect{1, 2, 3, 4}));  // an empty part
    painter.end();
    EXPECT_EQ(canvas.pixel(10, 10), 0xFFFFFFFFu);
}

// ---- Resampling ----

TEST(RasterResize, EveryFilterKeepsAFlatColourAndTheSize)
{
    // On a flat colour a filter can change nothing unless its weights don't add up to 1, or it
    // reads beyond the edge. The sizes cover shrinking, enlarging and no change; one level is
    // allowed for rounding.
    QImage flat(13, 7, QImage::Format_ARGB32);
    flat.fill(qRgb(40, 120, 200));
    for (int filter : {sf_nearest, sf_linear, sf_spline, sf_lanczos, sf_mitchell}) {
        for (const QSize size : {QSize(5, 3), QSize(40, 21), QSize(13, 7)}) {
            const QImage out = resize_bitmap(flat, size.width(), size.height(), filter);
            ASSERT_EQ(out.size(), size) << filter;
            for (uint32_t p : pixels_of(out)) EXPECT_LE(channel_difference(p, qRgb(40, 120, 200)), 1) << filter;
        }
    }
}

TEST(RasterResize, HandWorkedSamples)
{
    // Halving a 2 x 1 black-and-white pair with the linear filter averages it.
    QImage pair(2, 1, QImage::Format_ARGB32);
    pair.setPixel(0, 0, 0xFF000000);
    pair.setPixel(1, 0, 0xFFFFFFFF);
    // The mean of 0 and 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(resize_bitmap(pair, 1, 1, sf_linear).pixel(0, 0), qRgb(128, 128, 128));
    // Doubling with nearest repeats every pixel.
    const QImage doubled = resize_bitmap(pair, 4, 2, sf_nearest);
    EXPECT_EQ(pixels_of(doubled), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                                                         0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
    // Linear doubling: the centres of the new pixels at 0.25 and 0.75 of
    // the old ones give 0, 64, 191, 255 (the ends repeat the edge).
    const QImage linear = resize_bitmap(pair, 4, 1, sf_linear);
    EXPECT_EQ(qRed(linear.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(linear.pixel(1, 0)), 64);
    EXPECT_EQ(qRed(linear.pixel(2, 0)), 191);
    EXPECT_EQ(qRed(linear.pixel(3, 0)), 255);
}

TEST(RasterResize, FailuresNameTheOutputSize)
{
    const QImage picture = vga_picture();
    // The expected texts are compared with the end of the message, because what stands before them
    // isn't fixed. For the width of 50000 only the size at the end is given.
    const struct {
        int width, height, filter;
        const char* reason;
    } cases[] = {{0, 5, sf_mitchell, "The output size must be positive - output width=0 height=5"},
                 {10, 10, 3, "Unknown stretch filter 3 - output width=10 height=10"},
                 {50000, 2, sf_linear, " - output width=50000 height=2"}};
    for (const auto& c : cases) {
        try {
            resize_bitmap(picture, c.width, c.height, c.filter);
            ADD_FAILURE() << c.reason;
        } catch (const std::runtime_error& e) {
            const std::string text = e.what(), want = c.reason;
            // Taking the smaller of the two lengths keeps the start from going below zero when the
            // message is shorter than the expected text; the comparison then simply fails.
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), want.size())), want);
        }
    }
    EXPECT_THROW(resize_bitmap(QImage(), 5, 5, sf_linear), std::runtime_error);
}
