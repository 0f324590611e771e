/*
 * Checks the symbol library's file format, its loading and saving of single records, the drawing
 * of a symbol and the contents of the installed library. Helpers build records in memory, write
 * them to a test folder and compare raw bytes, so a wrong field order or padding shows up as well
 * as a wrong value. The drawing tests paint onto a grey image and compare sets of coloured pixels
 * with positions worked out by hand. The installed library is read in place, and tests that save
 * write to copies or new files. A record's position in its file is its symbol number, which ties
 * these parts together.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "plotfile/starter_library.h"
#include "plotfile/symbol_library.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace plotfile_test;

namespace {

// Appends the segments in order and counts them as it goes. There is no bound check, so a caller
// must pass at most the 50 segments a record holds. The slots after the count keep their default
// values, which the byte comparisons below expect to be zero.
TSymbolRec make_symbol(std::initializer_list<TSegmentRec> segments)
{
    TSymbolRec record;
    for (const TSegmentRec& s : segments) record.segments[record.segment_count++] = s;
    return record;
}

// The object's own memory is taken as the file image. That works because the record is packed: 2
// bytes of count and 50 segments of 4 bytes make 202, with no padding between them.
std::string record_bytes(const TSymbolRec& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string new_symbol_file(const std::string& name, const std::string& bytes)
{
    const std::string path = test_env::make_folder("symbols") + name;
    test_env::write_file(path, bytes);
    return path;
}

std::string library_file(const std::vector<TSymbolRec>& records)
{
    const std::string path = test_env::make_folder("symbols") + "library.sym";
    save_symbol_library(path, records);
    return path;
}


} // namespace

// ---- File format ----

TEST(SymbolLibraryFile, RecordIsPackedLittleEndianAtItsNumberTimes202)
{
    TSymbolRec record = make_symbol({seg(-5, 5, 5, -5), seg(0, 0, 0, 0)});
    TSymbolRec many;
    many.segment_count = 258;  // shows the byte order of the count
    for (int i = 0; i < 50; ++i) many.segments[i] = seg(i, -i, 1, 2);
    many.segment_count = 50;
    const std::string path = library_file({record, many});

    // The literal holds zero bytes, so the length 10 has to be given; without it the string would
    // end at the first zero. The count 2 is 02 00, and -5 is fb as a signed byte.
    std::string expected("\x02\x00" "\xfb\x05\x05\xfb" "\x00\x00\x00\x00", 10);
    expected += std::string(202 - 10, '\0');
    expected += std::string("\x32\x00", 2);
    // Segment 3, for example, is 03 fd 01 02. Fifty of them after the count fill the record, so
    // this one needs no zero padding.
    for (int i = 0; i < 50; ++i) {
        expected += static_cast<char>(i);
        expected += static_cast<char>(-i);
        expected += "\x01\x02";
    }
    EXPECT_EQ(test_env::read_file(path), expected);

    const std::vector<TSymbolRec> loaded = load_symbol_library(path);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(record_bytes(loaded[0]), record_bytes(record));
    EXPECT_EQ(record_bytes(loaded[1]), record_bytes(many));
    EXPECT_EQ(loaded[0].segments[0].x1, -5);
}

TEST(SymbolLibraryFile, InstalledLibraryRoundTripsByteForByte)
{
    const std::string installed = system_folder() + "ov_sym.sym";
    const std::string original = test_env::read_file(installed);
    ASSERT_EQ(original.size(), 326u * 202u);

    const std::string copy = test_env::make_folder("symbols") + "copy.sym";
    save_symbol_library(copy, load_symbol_library(installed));
    EXPECT_EQ(test_env::read_file(copy), original);
}

TEST(SymbolLibraryFile, InstalledLibraryIsWhatTheGeneratorWrites)
{
    const std::string generated = test_env::make_folder("symbols") + "ov_sym.sym";
    save_symbol_library(generated, starter_symbols());
    EXPECT_TRUE(test_env::read_file(generated) == test_env::read_file(system_folder() + "ov_sym.sym"))
        << "System/ov_sym.sym differs from the generator's output; run make_starter_library System";
}

TEST(SymbolLibraryFile, DamagedFilesAreRefusedWithTheFileName)
{
    TSymbolRec too_many;
    too_many.segment_count = 51;
    // 201 and 409 bytes are not multiples of 202, so those files are damaged. 327 records are a
    // whole multiple and fail on the upper limit instead. The last case has a good size and fails
    // on its count, one above the 50 segments.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"one byte short of a record", std::string(201, '\0'), "is damaged"},
        {"a partial record after two", std::string(2 * 202 + 5, '\0'), "is damaged"},
        {"327 records", std::string(327 * 202, '\0'), "is too large"},
        {"a record with 51 segments", record_bytes(too_many), "has 51 segments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = new_symbol_file("damaged.sym", c.bytes);
        const std::string message = error_of([&] { load_symbol_library(path); });
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // The object is built outside error_of, so opening has to succeed: 202 bytes pass the size
    // check, and the bad count is reported when record 0 is loaded.
    const std::string path = new_symbol_file("bad.sym", record_bytes(too_many));
    symbol_object symbols(path);
    EXPECT_NE(error_of([&] { symbols.load_symbol(0); }).find("\"" + path + "\""), std::string::npos);
}

TEST(SymbolLibraryFile, SavingRefusesWhatTheFileCannotHold)
{
    const std::string path = test_env::make_folder("symbols") + "new.sym";
    EXPECT_NE(error_of([&] { save_symbol_library(path, std::vector<TSymbolRec>(327)); }).find("at most 326"),
              std::string::npos);
    // The refusal must come before the file is created.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- symbol_object: opening, numbering, saving ----

TEST(SymbolLibraryObject, MissingOrDamagedFileIsRefusedWhenOpened)
{
    const std::string missing = test_env::make_folder("symbols") + "none.sym";
    EXPECT_NE(error_of([&] { symbol_object s(missing); }).find("\"" + missing + "\""), std::string::npos);
    const std::string damaged = new_symbol_file("damaged.sym", std::string(300, '\0'));
    EXPECT_NE(error_of([&] { symbol_object s(damaged); }).find("is damaged"), std::string::npos);
}

TEST(SymbolLibraryObject, NumbersPastTheEndRaise1037AndOutsideTheRangeAreIgnored)
{
    std::vector<TSymbolRec> records(300);
    records[299] = make_symbol({seg(1, 2, 3, 4)});
    records[7] = make_symbol({seg(0, 0, 0, 0), seg(1, 1, 1, 1)});
    symbol_object symbols(library_file(records));
    symbols.load_symbol(299);
    EXPECT_EQ(record_bytes(symbols.symbol), record_bytes(records[299]));
    // 300 and 325 are valid symbol numbers but lie past the 300 records of this file, so they are
    // errors. 326 and -1 are outside 0..325 and are passed over in silence.
    for (int n : {300, 325})
        EXPECT_EQ(error_of([&] { symbols.load_symbol(n); }), "Error 1037, Loading Symbol = " + std::to_string(n));
    // Symbol 299 must still be held here, which also shows that the failed loads above left it
    // alone.
    for (int ignored : {326, -1}) {
        symbols.load_symbol(ignored);
        EXPECT_EQ(record_bytes(symbols.symbol), record_bytes(records[299])) << ignored;
    }
    symbols.load_symbol(7);
    EXPECT_EQ(symbols.symbol.segment_count, 2);
}

TEST(SymbolLibraryObject, SavingWritesOneRecordAndGrowsAShortFile)
{
    const TSymbolRec first = make_symbol({seg(-5, 0, 5, 0)});
    const std::string path = library_file({first});
    symbol_object symbols(path);
    symbols.symbol = make_symbol({seg(1, 2, 3, 4), seg(-1, -2, -3, -4)});
    // Record 3 goes into a file of one record: records 1 and 2 are filled with zeros and the file
    // grows to 4 x 202 = 808 bytes.
    symbols.save_symbol(3);
    EXPECT_EQ(test_env::read_file(path),
              record_bytes(first) + std::string(2 * 202, '\0') + record_bytes(symbols.symbol));

    const std::string before = test_env::read_file(path);
    symbols.save_symbol(326);
    symbols.save_symbol(-1);
    EXPECT_EQ(test_env::read_file(path), before) << "numbers outside 0..325 are not written";

    std::filesystem::remove(path);
    const std::string message = error_of([&] { symbols.save_symbol(2); });
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - 17), ", Saving Symbol 2");
}

TEST(SymbolLibraryObject, SavingEveryRecordBackLeavesTheFileUnchanged)
{
    const std::string original = test_env::read_file(system_folder() + "ov_sym.sym");
    const std::string path = new_symbol_file("copy.sym", original);
    symbol_object symbols(path);
    // Each record is rewritten in place, so a wrong offset or a changed byte in one of the 326
    // would show in the comparison.
    for (int n = 0; n <= 325; ++n) {
        symbols.load_symbol(n);
        symbols.save_symbol(n);
    }
    EXPECT_TRUE(test_env::read_file(path) == original);
}

// ---- Drawing ----

class SymbolLibraryDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The place in the list is the symbol number. 4 is therefore the first number past the
        // end, which a later test uses to get error 1037.
        path = library_file({
            TSymbolRec{},
            // 1: a line along the lower side, an upright line and a dot
            make_symbol({seg(-5, -4, 5, -4), seg(0, -5, 0, 5), seg(2, 3, 2, 3)}),
            // 2: two dots whose scaled places end on halves
            make_symbol({seg(1, 1, 1, 1), seg(3, -1, 3, -1)}),
            // 3: a horizontal line across the symbol
            make_symbol({seg(-5, 0, 5, 0)}),
        });
    }

    // Paints on a square grey image and ends the painter before handing the image back, so that
    // drawing is finished when the pixels are read. units is the number of symbol units that the
    // shorter side spans.
    QImage draw(int number, int left, int top, int right, int bottom, double units, bool clear, int size = 60)
    {
        QImage image = grey_image(size, size);
        QPainter painter(&image);
        draw_symbol_from_file(path, number, red, units, left, top, right, bottom, painter, clear);
        painter.end();
        return image;
    }

    std::string path;
};

TEST_F(SymbolLibraryDrawing, ScalesToTheShorterSideAndCentres)
{
    // (10, 30)-(50, 50): 40 x 20 pixels, so S = 20 and the centre is
    // (30, 40); a unit is 2 pixels. Lines leave out their end pixel.
    const QImage image = draw(1, 10, 30, 50, 50, 10, false);
    // A set, because the two lines cross at (30, 48) and that pixel must count once: 20 + 20 + 1 -
    // 1 = 40 pixels. A plain sum of the lengths would make the grey count below one too small.
    std::set<pixel> strokes;
    for (int x = 20; x < 40; ++x) strokes.insert({x, 48});   // (-5,-4)-(5,-4): (20,48)-(40,48)
    for (int y = 50; y > 30; --y) strokes.insert({30, y});   // (0,-5)-(0,5): (30,50)-(30,30)
    strokes.insert({34, 34});                                // the dot at (2, 3)
    EXPECT_EQ(pixels_of(image, red_pixel), strokes);
    EXPECT_EQ(pixels_of(image, canvas_grey).size(), 60u * 60u - strokes.size()) << "nothing cleared";
}

TEST_F(SymbolLibraryDrawing, ScaledPositionsRoundHalvesToEven)
{
    // 25 x 25 at the origin: centre (12, 12), 2.5 pixels a unit. 2.5
    // rounds to 2 and 7.5 to 8, -2.5 to -2.
    const QImage image = draw(2, 0, 0, 25, 25, 10, false);
    // (1, 1) gives 12 + 2 and 12 - 2, since Y grows upwards in a symbol and downwards in the
    // image; (3, -1) gives 12 + 8 and 12 + 2.
    EXPECT_EQ(pixels_of(image, red_pixel), (std::set<pixel>{{14, 10}, {20, 14}}));
}

TEST_F(SymbolLibraryDrawing, UnitsPerSizeSetsTheScale)
{
    // 40 x 40 with 20 units to the size: +-5 units reach 10 pixels.
    const QImage image = draw(3, 0, 0, 40, 40, 20, false);
    std::set<pixel> line;
    for (int x = 10; x < 30; ++x) line.insert({x, 20});
    EXPECT_EQ(pixels_of(image, red_pixel), line);
}

TEST_F(SymbolLibraryDrawing, ClearingFillsTheRectangleWithTheWindowColourFirst)
{
    const QImage image = draw(3, 5, 5, 45, 25, 10, true);
    const QColor window = window_background_colour();
    // The counts below tell the areas apart by colour, so they mean nothing unless the three
    // colours differ.
    ASSERT_NE(window, canvas_grey);
    ASSERT_NE(window, red_pixel);
    std::set<pixel> line;
    for (int x = 15; x < 35; ++x) line.insert({x, 15});  // S = 20, centre (25, 15)
    EXPECT_EQ(pixels_of(image, red_pixel), line);
    EXPECT_EQ(pixels_of(image, window).size(), 40u * 20u - line.size());
    EXPECT_EQ(pixels_of(image, canvas_grey).size(), 60u * 60u - 40u * 20u);
}

TEST_F(SymbolLibraryDrawing, EmptySymbolAndNumbersOutside0To325DrawNothing)
{
    const std::string missing = test_env::make_folder("symbols") + "none.sym";
    // The file does not exist, yet no error is raised: the number is tested before the file is
    // opened.
    for (int number : {326, -1}) {
        QImage image = grey_image(20, 20);
        QPainter painter(&image);
        draw_symbol_sample(missing, number, red, painter, 0, 0, 20, 20, 10);
        painter.end();
        EXPECT_EQ(pixels_of(image, canvas_grey).size(), 400u) << number;
    }
    // The empty symbol 0 is not even cleared.
    EXPECT_EQ(pixels_of(draw(0, 0, 0, 20, 20, 10, true), canvas_grey).size(), 60u * 60u);
    QImage image = grey_image(20, 20);
    QPainter painter(&image);
    EXPECT_EQ(error_of([&] { draw_symbol_sample(path, 4, red, painter, 0, 0, 20, 20, 10); }),
              "Error 1037, Loading Symbol = 4");
    EXPECT_NE(error_of([&] { draw_symbol_sample(missing, 1, red, painter, 0, 0, 20, 20, 10); })
                  .find("\"" + missing + "\""),
              std::string::npos);
}

// ---- The installed library ----

TEST(SymbolLibraryStarter, NamedSymbolsHaveStrokesInsideTheirCellAndTheRestAreEmpty)
{
    const std::vector<TSymbolRec> records = load_symbol_library(system_folder() + "ov_sym.sym");
    std::set<int> named;
    for (const starter_entry& entry : starter_symbol_names()) named.insert(entry.number);
    ASSERT_TRUE(named.count(14)) << "the default symbol 14 is in the library";
    for (int n = 0; n < static_cast<int>(records.size()); ++n) {
        const TSymbolRec& r = records[static_cast<size_t>(n)];
        if (!named.count(n)) {
            // An unnamed number needs a record of zeros throughout, not merely a zero count.
            EXPECT_EQ(record_bytes(r), std::string(202, '\0')) << n;
            continue;
        }
        EXPECT_GT(r.segment_count, 0) << n;
        for (int i = 0; i < r.segment_count; ++i) {
            const TSegmentRec& s = r.segments[i];
            for (int v : {s.x1, s.y1, s.x2, s.y2}) EXPECT_TRUE(v >= -5 && v <= 5) << n;
        }
    }
}
