// The record stream and the reading side of the plot file: framing, the
// signature check and what damaged files give.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "plotfile/plot_format.h"
#include "plotfile/record_file.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The low byte comes first: 0x1234 becomes the bytes 34 12. Mask and shift give that order on any
// machine.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Copies the eight bytes as the machine holds them, so the low byte comes first, as in u16, when
// the machine is little-endian.
std::string u64(uint64_t v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// The header is four bytes, the type and then the payload length, both through u16. The length is
// cut to 16 bits, so a payload has to stay within 65535 bytes for header and contents to agree.
// Blob bytes are not part of the payload: a test appends them behind the framed record, where this
// length does not count them.
std::string framed_record(uint16_t type, const std::string& payload)
{
    return u16(type) + u16(static_cast<uint16_t>(payload.size())) + payload;
}

// The explicit length of 8 keeps the zero bytes behind the letters, which a conversion from a
// plain C string would drop. With its header the record takes 12 bytes.
const std::string signature_record = framed_record(0, std::string("OV32F\0\0\0", 8));

// Six doubles and four more bytes make 6 * 8 + 4 = 52 bytes. The z pair is fixed at 1e27 and
// -1e27, and the last four bytes differ from each other so that a test can recognise them in the
// reserved field.
std::string extents_payload(double x_min, double x_max, double y_min, double y_max)
{
    std::string s;
    for (double v : {x_min, x_max, y_min, y_max, 1e27, -1e27}) {
        char b[8];
        std::memcpy(b, &v, 8);
        s.append(b, 8);
    }
    return s + std::string("\x01\x02\x03\x04", 4);
}

// Takes 4 + 52 = 56 bytes. Behind the 12 bytes of the signature record it ends at byte 68, which
// is why the tests below expect the first record after the start at offset 68.
const std::string extents_record = framed_record(11, extents_payload(1, 2, 3, 4));

// A polyline payload of 387 bytes whose blob size field says blob_size.
std::string polyline_payload(uint64_t blob_size)
{
    std::string p(387, '\0');
    // Eight bytes at 330 are swapped for eight others, so the payload keeps its length. The size
    // is merely claimed: the caller decides how many blob bytes follow, which lets a test make the
    // two disagree.
    p.replace(330, 8, u64(blob_size));
    return p;
}

// Returns the path rather than a loaded object, since the tests set file_name themselves and some
// look at the file on disk again afterwards.
std::string plot_path(const std::string& bytes)
{
    const std::string path = test_env::make_folder("plots") + "plot.vs6";
    test_env::write_file(path, bytes);
    return path;
}

// Loads the file and walks it the way every reader does: the start, then
// record after record until the end or the first damage.
struct walk_result {
    bool started = false;
    // Types of the records that were read whole, in file order; a damaged record adds nothing.
    std::vector<uint16_t> types;
    bool damaged = false;
    std::string error;
    // Stays 0 when the start fails, because the walk returns before setting it.
    uint64_t end_position = 0;
};

walk_result walk_records(const std::string& path)
{
    file_object file;
    file.file_name = path;
    file.load();
    walk_result r;
    plot_extents_payload extents;
    r.started = read_plot_start(file, extents);
    if (!r.started) return r;
    plot_record_view rec;
    for (;;) {
        // The reader itself moves past the payload and any blob, so the loop needs no seek between
        // records. On damage it leaves its message in r.error.
        const plot_read_result result = read_plot_record(file, rec, r.error);
        if (result == plot_read_result::end) break;
        if (result == plot_read_result::damaged) {
            r.damaged = true;
            break;
        }
        r.types.push_back(rec.type);
    }
    // Taken after either way out of the loop: the end of the image after a whole walk, the offset
    // of the bad record after damage.
    r.end_position = file.position();
    return r;
}

} // namespace

// Builds an image in memory and never saves or names a file. The sizes add up as 4 for the empty
// record, 4 + 3 for the second, and 3 raw bytes from write_stream, which adds no header: 14 in
// all.
TEST(PlotFileRecordFile, WriteRecordFramesTypeLengthAndPayload)
{
    file_object file;
    file.begin_write();
    file.write_record(7, nullptr, 0);
    EXPECT_EQ(file.size(), 4u) << "a record of count 0 is its 4 header bytes";
    file.write_record(0x1234, "abc", 3);
    file.write_stream("XYZ");
    // The literal is split before abcXYZ because a hex escape takes in every hex digit that
    // follows, and a, b and c are hex digits. The explicit length keeps the embedded zeros.
    EXPECT_EQ(std::string(file.image()), std::string("\x07\x00\x00\x00\x34\x12\x03\x00" "abcXYZ", 14));

    // Writing at a moved position overwrites; past the end it extends.
    file.seek(4);
    // Bytes 4 and 5 held the type 0x1234 of the second record; its length and payload stay as they
    // were.
    file.write_word(0xBEEF);
    // The image ends at 14, so this leaves a gap of two bytes that the next write fills with zeros
    // before it puts 41 42 at 16, for a size of 18.
    file.seek(16);
    file.write_word(0x4241);
    EXPECT_EQ(std::string(file.image()), std::string("\x07\x00\x00\x00\xEF\xBE\x03\x00" "abcXYZ\0\0AB", 18));
    file.seek(4);
    // read_word gives a signed value, so 0xBEEF has to be cast before the comparison. The reads
    // then run from 4 over 6 and 8 to 11, and the skip of 3 ends at 14.
    EXPECT_EQ(file.read_word(), static_cast<int16_t>(0xBEEF));
    EXPECT_EQ(file.read_word(), 3);
    char buf[3];
    EXPECT_EQ(file.read_bytes(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    file.skip(3);
    EXPECT_EQ(file.position(), 14u);
}

TEST(PlotFileRecordFile, ReadsNearTheEndGiveWhatThereIs)
{
    file_object file;
    file.begin_write();
    file.write_stream(std::string("\x01\x02\x03", 3));
    file.seek(1);
    // From position 1 just the bytes 02 and 03 are left; low byte first they give 0x0302.
    EXPECT_EQ(file.read_int(), 0x0302) << "the missing bytes read as zero";
    EXPECT_TRUE(file.at_end());
    file.seek(2);
    EXPECT_EQ(file.read_stream(100), std::string("\x03", 1));
    char buf[8];
    EXPECT_EQ(file.read_bytes(buf, 8), 0u);
    // A skip far beyond the image must not make remaining() wrap round, as it is an unsigned
    // difference to the end; the reads after it give nothing or zero.
    file.skip(60000);
    EXPECT_TRUE(file.at_end());
    EXPECT_EQ(file.remaining(), 0u);
    EXPECT_EQ(file.read_stream(10), "");
    EXPECT_EQ(file.read_word(), 0);
}

// Loading leaves the object closed and begin_write opens it. An open object saves when it is
// destroyed, so the inner blocks matter: the file is read back after the destructor has run.
TEST(PlotFileRecordFile, LoadSaveAndTheOpenFlag)
{
    const std::string path = plot_path("old contents");
    {
        file_object file;
        file.file_name = path;
        file.load();
        EXPECT_EQ(file.image(), "old contents");
        EXPECT_EQ(file.position(), 0u);
        EXPECT_FALSE(file.is_open());
        file.begin_write();
        EXPECT_EQ(file.size(), 0u) << "begin_write starts an empty image";
        EXPECT_TRUE(file.is_open());
        file.write_stream("new");
    }  // freed while open: saved
    EXPECT_EQ(test_env::read_file(path), "new");

    {
        file_object file;
        file.file_name = path;
        file.begin_write();
        file.write_stream("explicit");
        file.save();
        EXPECT_FALSE(file.is_open());
    }
    EXPECT_EQ(test_env::read_file(path), "explicit");
}

// File permissions do not stop a process that runs as root, so the times and the inode are
// compared as well. A rewrite with equal contents would change the time, and a replacement by
// renaming would change the inode.
TEST(PlotFileRecordFile, AnObjectThatOnlyReadLeavesTheFileAlone)
{
    const std::string path = plot_path("read only");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    struct stat before{};
    ::stat(path.c_str(), &before);
    {
        file_object file;
        file.file_name = path;
        file.load();
        file.seek(4);
        file.read_word();
    }
    struct stat after{};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(test_env::read_file(path), "read only");
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ino, after.st_ino) << "not replaced by a new file";
}

TEST(PlotFileRecordFile, AnEmptyFileIsAtItsEndAtOnce)
{
    file_object file;
    file.file_name = plot_path("");
    file.load();
    EXPECT_EQ(file.size(), 0u);
    EXPECT_TRUE(file.at_end());
}

TEST(PlotFileRecordFile, FailuresNameTheFile)
{
    file_object file;
    file.file_name = test_env::make_folder("plots") + "missing.vs6";
    try {
        file.load();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.vs6"), std::string::npos) << e.what();
    }
    // A folder exists under this name but cannot be read as a file, so load has to throw here too.
    file.file_name = test_env::make_folder("a_folder");
    EXPECT_THROW(file.load(), std::runtime_error);
    file.file_name = test_env::make_folder("plots") + "no_folder/x.vs6";
    file.begin_write();
    try {
        file.save();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_folder/x.vs6"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(file.is_open()) << "a failed save keeps the output pending";
    file.begin_write();
    file.file_name = test_env::make_folder("plots") + "y.vs6";  // so that freeing it can save
}

TEST(PlotFileSignature, AcceptsTheFourSignaturesOnly)
{
    // A rejected signature comes back as eight zero bytes, not as an empty string.
    const std::string none(8, '\0');
    struct row {
        std::string bytes;
        std::string expected;
    } rows[] = {
        {signature_record, std::string("OV32F\0\0\0", 8)},
        {framed_record(0, std::string("OV32E\0\0\0", 8)), std::string("OV32E\0\0\0", 8)},
        {framed_record(0, std::string("OV32D\0\0\0", 8)), std::string("OV32D\0\0\0", 8)},
        {framed_record(0, std::string("OV32\0\0\0\0", 8)), std::string("OV32\0\0\0\0", 8)},
        // The header is not looked at.
        {std::string("\xFF\xFF\xFF\xFF" "OV32F\0\0\0", 12), std::string("OV32F\0\0\0", 8)},
        {framed_record(0, std::string("OV32F\0\0\x01", 8)), none},
        {framed_record(0, std::string("OV32G\0\0\0", 8)), none},
        {framed_record(0, std::string("ov32f\0\0\0", 8)), none},
        {framed_record(0, std::string("OV32 \0\0\0", 8)), none},
        {signature_record.substr(0, 11), none},
        {"", none},
    };
    for (const row& r : rows) {
        const std::string path = plot_path(r.bytes + extents_record);
        // Rows shorter than a signature record are written again without the extents record. Its
        // bytes would otherwise fill up the 12, and the row would test a wrong signature instead
        // of a file cut short.
        if (r.bytes.size() < 12) test_env::write_file(path, r.bytes);
        EXPECT_EQ(read_plot_signature(path), r.expected) << "file of " << r.bytes.size() << " bytes";
    }
    // A missing file is an exception, unlike a file whose signature is wrong or incomplete.
    EXPECT_THROW(read_plot_signature(test_env::make_folder("plots") + "missing.vs6"), std::runtime_error);
}

TEST(PlotFileReading, AWellFormedFileWalksToItsEnd)
{
    // Mixes records with and without a blob and one of type 999, which a reader can pass by its
    // length alone. The sizes are 68 + 266 + 391 + 32 + 25 + 98 = 880 bytes.
    const std::string bytes = signature_record + extents_record + framed_record(400, std::string(262, '\0')) +
                              framed_record(44, polyline_payload(32)) + std::string(32, 'p') +
                              framed_record(999, "skipped by its length") + framed_record(43, std::string(94, '\0'));
    const walk_result r = walk_records(plot_path(bytes));
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.damaged) << r.error;
    EXPECT_EQ(r.types, (std::vector<uint16_t>{400, 44, 999, 43}));
    // Reaching the exact size shows that the 32 blob bytes behind record 44 were passed too,
    // though its length field does not count them.
    EXPECT_EQ(r.end_position, bytes.size());
}

TEST(PlotFileReading, TheStartReadsTheExtentsRecord)
{
    file_object file;
    file.file_name = plot_path(signature_record + extents_record);
    file.load();
    plot_extents_payload extents;
    ASSERT_TRUE(read_plot_start(file, extents));
    EXPECT_EQ(extents.x_min, 1);
    EXPECT_EQ(extents.x_max, 2);
    EXPECT_EQ(extents.y_min, 3);
    EXPECT_EQ(extents.y_max, 4);
    EXPECT_EQ(extents.z_min, 1e27);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(extents.reserved), 4), "\x01\x02\x03\x04");
    EXPECT_EQ(file.position(), 68u);
    EXPECT_TRUE(file.at_end());
}

// Damaged files: the start fails (the reader shows error 1033) or a record
// is reported as damaged at its offset; nothing is read beyond the image.
TEST(PlotFileReading, DamagedFilesGiveAnErrorNeverACrash)
{
    // The start is 68 bytes, so most damage is reported there. The row with a good record first
    // adds 4 + 94 bytes, which puts its damage at 166. In the row with a 40-byte extents payload
    // enough bytes follow to fill 52, so the stated length has to be what makes it fail.
    const std::string start = signature_record + extents_record;
    struct row {
        const char* what;
        std::string bytes;
        bool starts;
        const char* message;  // part of the damage message; null: no damage
        uint64_t offset;      // of the damaged record
    } rows[] = {
        {"empty file", "", false, nullptr, 0},
        {"signature cut short", signature_record.substr(0, 7), false, nullptr, 0},
        {"signature only", signature_record, false, nullptr, 0},
        {"second record not the extents", signature_record + framed_record(400, std::string(262, '\0')), false, nullptr, 0},
        {"extents cut short", start.substr(0, 60), false, nullptr, 0},
        {"extents payload shorter than 52", signature_record + framed_record(11, std::string(40, '\0')) +
                                                std::string(20, '\0'), false, nullptr, 0},
        {"extents length beyond the end", signature_record + u16(11) + u16(200) + extents_payload(0, 0, 0, 0),
         false, nullptr, 0},
        {"header cut short", start + "\x2B", true, "header is cut short", 68},
        {"payload beyond the end", start + u16(43) + u16(94) + std::string(50, '\0'), true, "only 50 remain", 68},
        {"blob beyond the end", start + framed_record(44, polyline_payload(1600)) + std::string(16, '\0'), true,
         "blob of 1600 bytes runs past the end", 68},
        {"blob size near 2^64", start + framed_record(44, polyline_payload(~uint64_t{0})), true, "more than 2^63", 68},
        {"blob kind too short for its blob size", start + framed_record(36, std::string(40, '\0')), true,
         "too short to hold its blob size", 68},
        {"damage after a good record", start + framed_record(43, std::string(94, '\0')) + u16(45) + u16(400), true,
         "only 0 remain", 166},
        {"length of an unknown type beyond the end", start + u16(7) + u16(65535), true, "type 7", 68},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = plot_path(r.bytes);
        const walk_result w = walk_records(path);
        EXPECT_EQ(w.started, r.starts);
        // Has to come before the message checks: rows that do not start have a null message, which
        // find must not be given.
        if (!r.starts) continue;
        ASSERT_TRUE(w.damaged);
        EXPECT_NE(w.error.find(r.message), std::string::npos) << w.error;
        EXPECT_NE(w.error.find(path), std::string::npos) << "names the file: " << w.error;
        EXPECT_NE(w.error.find("at byte " + std::to_string(r.offset)), std::string::npos) << w.error;
        EXPECT_EQ(w.end_position, r.offset) << "the position stays at the damaged record";
    }
}

// A stored length that differs from the kind's size: the block takes what
// there is, zero beyond it, and never more than its own size.
TEST(PlotFileReading, PayloadLengthsOtherThanTheKindsAreDecodedSafely)
{
    // 45 bytes reach the layer but not box.visible, while the long line has 94 + 11 = 105 bytes,
    // more than the block holds.
    std::string short_line(45, '\x11');
    std::string long_line(94, '\x22');
    long_line += "extra bytes";
    const std::string bytes =
        signature_record + extents_record + framed_record(43, short_line) + framed_record(43, long_line) + framed_record(43, "");
    file_object file;
    file.file_name = plot_path(bytes);
    file.load();
    plot_extents_payload extents;
    ASSERT_TRUE(read_plot_start(file, extents));
    plot_record_view rec;
    std::string error;
    std::vector<plot_line_payload> lines;
    // The loop also ends on damage, so the count of three and the check for the end of the file
    // below are what show that every record was read.
    while (read_plot_record(file, rec, error) == plot_read_result::record) {
        plot_line_payload line;
        decode_payload(rec, line);
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3u) << error;
    EXPECT_EQ(lines[0].layer, 0x11111111);
    EXPECT_EQ(lines[0].box.visible, 0) << "the missing tail reads as zero";
    EXPECT_EQ(lines[1].layer, 0x22222222);
    EXPECT_EQ(lines[1].box.visible, 0x22);
    EXPECT_EQ(lines[2].layer, 0);
    EXPECT_TRUE(file.at_end());
}

TEST(PlotFileReading, BlobsAreViewsOfTheirBytes)
{
    // Four doubles are 32 bytes; with the three letters appended the blob has the 35 bytes its
    // size field states.
    std::string points;
    for (double v : {1.0, 2.0, 3.0, 4.0}) {
        char b[8];
        std::memcpy(b, &v, 8);
        points.append(b, 8);
    }
    // A blob that is not a whole number of points keeps its trailing bytes.
    const std::string bytes =
        signature_record + extents_record + framed_record(36, std::string(39, '\0') + u64(35) + std::string(49, '\0')) +
        points + "abc" + framed_record(42, std::string(292, '\0') + u64(0) + std::string(77, '\0'));
    file_object file;
    file.file_name = plot_path(bytes);
    file.load();
    plot_extents_payload extents;
    ASSERT_TRUE(read_plot_start(file, extents));
    plot_record_view rec;
    std::string error;
    ASSERT_EQ(read_plot_record(file, rec, error), plot_read_result::record);
    EXPECT_EQ(rec.type, 36);
    // The offset is that of the record's header, not of its payload.
    EXPECT_EQ(rec.offset, 68u);
    ASSERT_EQ(rec.kind, find_plot_record_kind(36));
    EXPECT_EQ(rec.blob, points + "abc");
    // This read starts right only if the first one passed 4 + 96 + 35 bytes, to position 203. It
    // reuses rec, so the first record is checked before it.
    ASSERT_EQ(read_plot_record(file, rec, error), plot_read_result::record);
    EXPECT_EQ(rec.type, 42);
    EXPECT_EQ(rec.blob.size(), 0u) << "a raster from an empty stream";
    EXPECT_EQ(read_plot_record(file, rec, error), plot_read_result::end);
}
