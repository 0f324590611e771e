// A record stream being written that holds only a small part of its image
// in memory and spills the rest to its replacement temporary: whatever is
// written, read back, overwritten or asked for as a whole, it gives and
// saves the same bytes as a plain string does, and it leaves no temporary
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "plotfile/plot_writer.h"
#include "plotfile/record_file.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The stream's semantics on a plain string: writes at the position
// (a gap before it filled with zeros), reads cut at the end.
struct spill_model {
    std::string bytes;
    uint64_t position = 0;
    void write(const std::string& data)
    {
        // A seek past the end only moves the position, so the gap is filled here, at the next
        // write. Without it bytes.size() - position would wrap round and replace would throw.
        if (position > bytes.size()) bytes.resize(position, '\0');
        // Splits the data into the part that overwrites and the part that appends. With 10 bytes
        // held, position 7 and 5 bytes to write, over is 3: three bytes are replaced, two
        // appended, and the position ends at 12.
        const size_t over = std::min<size_t>(data.size(), bytes.size() - position);
        bytes.replace(position, over, data.substr(0, over));
        bytes.append(data.substr(over));
        position += data.size();
    }
    std::string read(uint64_t count)
    {
        // Also keeps substr from throwing when the position lies past the end.
        if (position >= bytes.size()) return {};
        const std::string out = bytes.substr(position, count);
        // Moves by the bytes delivered, not by the count asked for, so a read cut short stops
        // exactly at the end.
        position += out.size();
        return out;
    }
};

// A directory iterator gives its entries in no fixed order; sorting lets the tests compare the
// listing with a literal vector.
std::vector<std::string> spill_folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct record_file_spill : ::testing::Test {
    // The threshold belongs to file_object as a whole, not to one stream. It is read while the
    // fixture is constructed, before SetUp lowers it, so TearDown can give later tests the old
    // value.
    size_t saved_threshold = file_object::spill_threshold();
    std::string folder;
    void SetUp() override
    {
        folder = test_env::make_folder("spill");
        // Tests below compare the complete listing, so a file left by an earlier run would make
        // them fail.
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        file_object::set_spill_threshold(64);
    }
    void TearDown() override
    {
        file_object::set_spill_threshold(saved_threshold);
        test_env::reset_services();
    }
};

TEST_F(record_file_spill, random_writes_reads_and_overwrites_match_a_plain_string)
{
    // A fixed seed repeats the same sequence of steps, so the round and step named in a failure
    // can be reached again.
    std::mt19937 random(114);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string path = folder + "r" + std::to_string(round) + ".vs6";
        spill_model model;
        file_object file;
        file.file_name = path;
        file.begin_write();
        bool spilled = false;
        for (int step = 0; step < 300; ++step) {
            // Of the ten draws five write, two seek, and one each reads bytes, reads a word or
            // jumps to the end.
            const int what = std::uniform_int_distribution<int>(0, 9)(random);
            if (what <= 4) {  // append or write at the position
                std::string data(std::uniform_int_distribution<size_t>(1, 150)(random), '\0');
                for (char& c : data) c = char(random());
                model.write(data);
                file.write_stream(data);
            } else if (what <= 6) {  // somewhere back, in the spilled part or not, or past the end
                // Up to 20 bytes past the end may be chosen. The size must stay as it was until a
                // write follows, which the size check below confirms.
                const uint64_t to = std::uniform_int_distribution<uint64_t>(0, model.bytes.size() + 20)(random);
                model.position = to;
                file.seek(to);
            } else if (what == 7) {
                const uint64_t n = std::uniform_int_distribution<uint64_t>(0, 200)(random);
                ASSERT_EQ(file.read_stream(n), model.read(n)) << "step " << step;
            } else if (what == 8) {
                // A word is two bytes, low byte first: 0x34 0x12 gives 0x1234 and 0xFF 0xFF gives
                // -1. A single last byte counts as the low one with a zero above it, and at the
                // end the result is 0. The uint8_t casts stop a byte of 0x80 or more from
                // spreading its sign over the high byte.
                const std::string two = model.read(2);
                const int16_t expected = two.size() == 2 ? int16_t(uint8_t(two[0]) | (uint8_t(two[1]) << 8))
                                         : two.size() == 1 ? int16_t(uint8_t(two[0]))
                                                           : 0;
                ASSERT_EQ(file.read_word(), expected) << "step " << step;
            } else {
                model.position = model.bytes.size();
                file.seek(file.size());
            }
            ASSERT_EQ(file.size(), model.bytes.size());
            ASSERT_EQ(file.position(), model.position);
            // Past the end nothing remains; a plain unsigned subtraction would give a huge number
            // there.
            ASSERT_EQ(file.remaining(), model.position < model.bytes.size() ? model.bytes.size() - model.position : 0);
            // The target does not exist before the save and the previous round removed its own, so
            // an entry found here is the temporary.
            spilled = spilled || spill_folder_entries(folder).size() > 0;
        }
        EXPECT_TRUE(spilled) << "the stream never spilled: the test shows nothing";
        file.save();
        EXPECT_TRUE(test_env::read_file(path) == model.bytes);
        EXPECT_EQ(spill_folder_entries(folder), std::vector<std::string>{"r" + std::to_string(round) + ".vs6"});
        // After the save the stream still reads and gives its whole image.
        file.seek(0);
        EXPECT_EQ(file.read_stream(10), model.bytes.substr(0, 10));
        EXPECT_TRUE(file.image() == model.bytes);
        // Leaves the folder empty for the next round, on which the spill check relies.
        fs::remove(path);
    }
}

TEST_F(record_file_spill, the_whole_image_and_writes_after_a_save)
{
    const std::string path = folder + "whole.vs6";
    spill_model model;
    file_object file;
    file.file_name = path;
    file.begin_write();
    for (int k = 0; k < 40; ++k) {
        // Each record is 28 or 29 bytes, 1150 in all, far above the threshold of 64.
        const std::string data = "record " + std::to_string(k) + std::string(20, char('a' + k % 26));
        model.write(data);
        file.write_stream(data);
    }
    ASSERT_EQ(spill_folder_entries(folder).size(), 1u) << "the temporary beside the file while it is written";
    // Asked for whole, the image is read back and stays in memory.
    EXPECT_TRUE(file.image() == model.bytes);
    EXPECT_TRUE(spill_folder_entries(folder).empty());
    // The model appends here, so image() must have left the stream's position at the end.
    file.write_stream("tail");
    model.write("tail");
    EXPECT_TRUE(spill_folder_entries(folder).empty()) << "a stream read whole spills no more";
    file.save();
    EXPECT_TRUE(test_env::read_file(path) == model.bytes);

    // A new plot spills again; written to after its save, it is saved whole.
    model = {};
    file.begin_write();
    for (int k = 0; k < 40; ++k) {
        const std::string data(37, char('A' + k % 26));
        model.write(data);
        file.write_stream(data);
    }
    file.save();
    EXPECT_TRUE(test_env::read_file(path) == model.bytes);
    // Only two bytes change after the save, yet the second save must again write all 1480.
    file.seek(3);
    file.write_stream("XY");
    model.position = 3;
    model.write("XY");
    file.save();
    EXPECT_TRUE(test_env::read_file(path) == model.bytes);
    EXPECT_EQ(spill_folder_entries(folder), std::vector<std::string>{"whole.vs6"});
}

TEST_F(record_file_spill, a_stream_renamed_after_it_spilled_is_saved_under_its_new_name)
{
    const std::string first = folder + "first.vs6", second = folder + "second.vs6";
    test_env::write_file(first, "the old first");
    // Declared outside the block because the file is written by the stream's destructor, and the
    // comparison has to come after it.
    std::string expected;
    {
        file_object file;
        file.file_name = first;
        file.begin_write();
        for (int k = 0; k < 30; ++k) {
            const std::string data(50, char('0' + k % 10));
            expected += data;
            file.write_stream(data);
        }
        // By now 1500 bytes have gone through the stream, so its temporary was started under the
        // first name.
        file.file_name = second;
    }  // freed while open: saved
    EXPECT_EQ(test_env::read_file(first), "the old first");
    EXPECT_TRUE(test_env::read_file(second) == expected);
    // The extra parentheses are needed: braces do not shield the comma from the macro, which would
    // see three arguments.
    EXPECT_EQ(spill_folder_entries(folder), (std::vector<std::string>{"first.vs6", "second.vs6"}));
}

TEST_F(record_file_spill, a_discarded_or_rewritten_stream_leaves_the_old_file_and_no_temporary)
{
    const std::string path = folder + "kept.vs6";
    test_env::write_file(path, "kept as it was");
    {
        file_object file;
        file.file_name = path;
        file.begin_write();
        for (int k = 0; k < 30; ++k) file.write_stream(std::string(50, 'x'));
        // Without this the destructor would save the open stream over the old file, as the test
        // above shows.
        file.discard();
    }
    EXPECT_EQ(test_env::read_file(path), "kept as it was");
    EXPECT_EQ(spill_folder_entries(folder), std::vector<std::string>{"kept.vs6"});
    {
        file_object file;
        file.file_name = path;
        file.begin_write();
        for (int k = 0; k < 30; ++k) file.write_stream(std::string(50, 'x'));
        // The 1500 bytes already written must be dropped with their temporary; only the five of
        // "short" may reach the file.
        file.begin_write();  // starts over
        file.write_stream("short");
        file.save();
    }
    EXPECT_EQ(test_env::read_file(path), "short");
    EXPECT_EQ(spill_folder_entries(folder), std::vector<std::string>{"kept.vs6"});
}

TEST_F(record_file_spill, a_folder_that_cannot_hold_the_temporary_keeps_the_bytes_in_memory)
{
    file_object file;
    // The folder does not exist yet, so neither the temporary nor the file itself can be created.
    file.file_name = folder + "no_folder/x.vs6";
    file.begin_write();
    std::string expected;
    for (int k = 0; k < 30; ++k) {
        const std::string data(50, char('a' + k));
        expected += data;
        file.write_stream(data);
    }
    EXPECT_TRUE(file.image() == expected);
    // A failed save must leave the stream open with its bytes intact, so that the same call
    // succeeds once the folder exists.
    EXPECT_THROW(file.save(), std::runtime_error);
    EXPECT_TRUE(file.is_open());
    fs::create_directory(folder + "no_folder");
    file.save();
    EXPECT_TRUE(test_env::read_file(folder + "no_folder/x.vs6") == expected);
}

TEST_F(record_file_spill, a_plot_with_its_extents_rewritten_in_the_spilled_part_is_the_same_plot)
{
    // The extents record near the start is rewritten when the plot is
    // finished, long after it has gone to the temporary.
    const std::string system = test_env::source_root() + "System/";
    std::string plots[2];
    for (int k = 0; k < 2; ++k) {
        // The same plot is written once with a threshold of 0 and once with 100 bytes, and the two
        // files are compared.
        file_object::set_spill_threshold(k == 0 ? 0 : 100);
        g_primal_object writer(system + "ov_pat.pat", system + "ov_sym.sym");
        writer.begin_plot(folder + "plot" + std::to_string(k) + ".vs6");
        TLineTypeRec type{};
        // The coordinates keep growing up to 2n + 1 = 399 and 3n = 597 at n = 199, so the extents
        // are not final until the last line.
        for (int n = 0; n < 200; ++n) writer.write_line(-1, type, n, -n, 2 * n + 1, 3 * n, true);
        writer.finish();
        plots[k] = test_env::read_file(writer.file_name);
    }
    // Guards the comparison below: two empty or tiny files would be equal without showing
    // anything.
    EXPECT_GT(plots[0].size(), 10000u);
    EXPECT_TRUE(plots[0] == plots[1]);
}

} // namespace
