/*
 * Checks the pattern file's bytes, the loading and saving of single records, and the drawing of
 * patterns through QPainter. Helpers build records in memory and write them to a test folder,
 * either through save_pattern_library or as raw bytes when the content must be one that saving
 * refuses. The drawing tests paint on a small grey image and compare sets of pixels: red for
 * strokes, green for background, grey for what was not touched. Comparisons of whole records rest
 * on TPatternRec having the same 206 bytes in memory as in the file. The last test looks at the
 * contents of the installed library.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plotfile/pattern_library.h"
#include "plotfile/starter_library.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

using namespace plotfile_test;

namespace {

// Segments are stored in the order given, with the count as the running index. Nothing checks the
// bound of 50 here, so tests that need a larger count set segment_count by hand.
TPatternRec make_pattern(int cell_width, int cell_height, std::initializer_list<TSegmentRec> segments)
{
    TPatternRec record;
    record.cell_width = static_cast<uint16_t>(cell_width);
    record.cell_height = static_cast<uint16_t>(cell_height);
    for (const TSegmentRec& s : segments) record.segments[record.segment_count++] = s;
    return record;
}

// Gives the record as it lies in memory. That this equals its form in the file is shown by the
// first test, which compares against bytes written out by hand.
std::string record_bytes(const TPatternRec& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Writes the bytes as they are, without save_pattern_library, so that sizes and counts which
// saving refuses can still reach the loader.
std::string new_pattern_file(const std::string& name, const std::string& bytes)
{
    const std::string path = test_env::make_folder("patterns") + name;
    test_env::write_file(path, bytes);
    return path;
}

// Goes through save_pattern_library, so the records must be valid; their position in the vector is
// their pattern number.
std::string library_file(const std::vector<TPatternRec>& records)
{
    const std::string path = test_env::make_folder("patterns") + "library.pat";
    save_pattern_library(path, records);
    return path;
}

const QColor green_pixel(0, 255, 0);
// Green is the middle byte, so the value is the same whether red or blue comes first.
constexpr int32_t green_value = 0x00FF00;  // Windows colour value

// The foreground and background colours are fixed because the drawing tests tell strokes from
// background by red and green.
TPatternFillRec fill_of(int number, double density, int thickness = 1)
{
    TPatternFillRec fill;
    fill.number = number;
    fill.density = density;
    fill.foreground = red;
    fill.background = green_value;
    fill.thickness = thickness;
    return fill;
}

} // namespace

// ---- File format ----

TEST(PatternLibraryFile, RecordIsPackedLittleEndianAtItsNumberTimes206)
{
    // A cell wider than 255 shows the byte order of the uint16 fields.
    const TPatternRec record = make_pattern(300, 4, {seg(0, 1, 3, 1), seg(-1, -2, 127, -128)});
    // The empty record 0 pushes the one under test to byte 206, which shows the offset as well as
    // the layout.
    const std::string path = library_file({TPatternRec{}, record});

    std::string expected(206, '\0');  // record 0, empty
    // The count, width and height take two bytes each, so 300 = 0x012C is stored as 2c 01.
    // Segments are signed bytes: -1 is ff, -2 is fe and -128 is 80. The length 14 = 6 + 2 * 4 is
    // given because the text holds zero bytes, at which it would otherwise end.
    expected += std::string("\x02\x00" "\x2c\x01" "\x04\x00" "\x00\x01\x03\x01" "\xff\xfe\x7f\x80", 14);
    // A record has its full length however few segments it uses; the unused ones are zeros.
    expected += std::string(206 - 14, '\0');
    EXPECT_EQ(test_env::read_file(path), expected);

    const std::vector<TPatternRec> loaded = load_pattern_library(path);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(record_bytes(loaded[1]), record_bytes(record));
    EXPECT_EQ(loaded[1].cell_width, 300);
    EXPECT_EQ(loaded[1].segments[1].x1, -1);
    EXPECT_EQ(loaded[1].segments[1].y2, -128);
}

TEST(PatternLibraryFile, InstalledLibraryRoundTripsByteForByte)
{
    const std::string installed = system_folder() + "ov_pat.pat";
    const std::string original = test_env::read_file(installed);
    // Numbers 0 to 250 make 251 records, 51706 bytes in all.
    ASSERT_EQ(original.size(), 251u * 206u);

    const std::string copy = test_env::make_folder("patterns") + "copy.pat";
    save_pattern_library(copy, load_pattern_library(installed));
    EXPECT_EQ(test_env::read_file(copy), original);
}

TEST(PatternLibraryFile, InstalledLibraryIsWhatTheGeneratorWrites)
{
    const std::string generated = test_env::make_folder("patterns") + "ov_pat.pat";
    save_pattern_library(generated, starter_patterns());
    // The comparison sits inside EXPECT_TRUE, so a difference prints the message below and not the
    // two whole files.
    EXPECT_TRUE(test_env::read_file(generated) == test_env::read_file(system_folder() + "ov_pat.pat"))
        << "System/ov_pat.pat differs from the generator's output; run make_starter_library System";
}

TEST(PatternLibraryFile, DamagedFilesAreRefusedWithTheFileName)
{
    TPatternRec too_many = make_pattern(4, 4, {});
    // The count alone is wrong; no segments are stored behind it.
    too_many.segment_count = 51;
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"one byte short of two records", std::string(2 * 206 - 1, '\0'), "is damaged"},
        {"a partial record after three", std::string(3 * 206 + 100, '\0'), "is damaged"},
        {"252 records", std::string(252 * 206, '\0'), "is too large"},
        {"a record with 51 segments", std::string(206, '\0') + record_bytes(too_many), "has 51 segments"},
    };
    // Both the path in quotes and the reason must be in the message. In the last case the bad
    // record is the second, so looking at the first alone would not find it; 252 records are whole
    // ones but one too many.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = new_pattern_file("damaged.pat", c.bytes);
        const std::string message = error_of([&] { load_pattern_library(path); });
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(PatternLibraryFile, SavingRefusesWhatTheFileCannotHold)
{
    const std::string path = test_env::make_folder("patterns") + "new.pat";
    EXPECT_NE(error_of([&] { save_pattern_library(path, std::vector<TPatternRec>(252)); }).find("at most 251"),
              std::string::npos);
    TPatternRec bad;
    bad.segment_count = 60;
    EXPECT_NE(error_of([&] { save_pattern_library(path, {bad}); }).find("has 60 segments"), std::string::npos);
    // Both refusals come before anything is written, so not even an empty file may appear.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- pattern_object: opening, numbering, saving ----

TEST(PatternLibraryObject, MissingFileRaises1034WithTheQuotedName)
{
    const std::string path = test_env::make_folder("patterns") + "none.pat";
    EXPECT_EQ(error_of([&] { pattern_object p(path); }), "Error 1034, Loading Pattern File \"" + path + "\"");
}

TEST(PatternLibraryObject, DamagedFileIsRefusedWhenOpened)
{
    // The first size is one byte short of a single record, the second one record above the limit.
    // Both must be refused by the constructor, before a record is asked for.
    for (const std::string& bytes : {std::string(205, '\0'), std::string(252 * 206, '\0')}) {
        const std::string path = new_pattern_file("damaged.pat", bytes);
        const std::string message = error_of([&] { pattern_object p(path); });
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    }
}

TEST(PatternLibraryObject, LoadsRecordsZeroTo250AndIgnoresOtherNumbers)
{
    const std::string path =
        library_file({make_pattern(1, 1, {}), make_pattern(2, 2, {seg(0, 0, 1, 1)}), make_pattern(3, 3, {})});
    pattern_object patterns(path);
    patterns.load_pattern(1);
    EXPECT_EQ(patterns.pattern.cell_width, 2);
    EXPECT_EQ(patterns.pattern.segment_count, 1);
    // Numbers outside 0 to 250 raise nothing and leave the current record as it was. That differs
    // from a number in the range whose record is not in the file, which raises.
    for (int ignored : {-1, 251, 1000}) {
        patterns.load_pattern(ignored);
        EXPECT_EQ(patterns.pattern.cell_width, 2) << ignored;
    }
    // Record 0 can be loaded here, although draw_pattern_from_file does not draw it.
    patterns.load_pattern(0);
    EXPECT_EQ(patterns.pattern.cell_width, 1);
}

TEST(PatternLibraryObject, ReadingPastTheEndOrABadRecordRaisesWithTheNumber)
{
    TPatternRec bad = make_pattern(4, 4, {});
    bad.segment_count = 51;
    // The file is put together from raw bytes, since saving would refuse the second record.
    // Opening accepts it; the bad count comes out when that record is loaded.
    const std::string path = new_pattern_file("short.pat", record_bytes(make_pattern(1, 1, {})) + record_bytes(bad));
    pattern_object patterns(path);
    patterns.load_pattern(0);
    // The file holds records 0 and 1, so 2 is the first number past its end and 250 the last that
    // is not simply ignored.
    for (int n : {2, 250}) {
        EXPECT_EQ(error_of([&] { patterns.load_pattern(n); }),
                  "Read beyond the end of the pattern file \"" + path + "\", Loading Pattern " + std::to_string(n));
    }
    const std::string message = error_of([&] { patterns.load_pattern(1); });
    EXPECT_NE(message.find("has 51 segments"), std::string::npos) << message;
    // The 19 characters at the end are the number's part of the message, added behind the reason.
    EXPECT_EQ(message.substr(message.size() - 19), ", Loading Pattern 1");
    EXPECT_EQ(patterns.pattern.cell_width, 1) << "a failed load keeps the current record";
}

TEST(PatternLibraryObject, SavingEveryRecordBackLeavesTheFileUnchanged)
{
    const std::string original = test_env::read_file(system_folder() + "ov_pat.pat");
    const std::string path = new_pattern_file("copy.pat", original);
    pattern_object patterns(path);
    // Each record is read and written back in place, so one wrong offset or one lost byte would
    // show in the comparison of the whole file.
    for (int n = 0; n <= 250; ++n) {
        patterns.load_pattern(n);
        patterns.save_pattern(n);
    }
    EXPECT_TRUE(test_env::read_file(path) == original);
}

TEST(PatternLibraryObject, SavingWritesOneRecordAndGrowsAShortFile)
{
    const TPatternRec first = make_pattern(1, 1, {seg(0, 0, 1, 0)});
    const TPatternRec second = make_pattern(2, 2, {seg(0, 0, 2, 2)});
    const std::string path = library_file({first, second});
    pattern_object patterns(path);
    patterns.pattern = make_pattern(9, 7, {seg(1, 2, 3, 4)});
    // Record 5 starts at 5 * 206 = 1030, but the file ends at 412. Records 2, 3 and 4 in between
    // must be filled with zeros, and the file grows to 1236 bytes.
    patterns.save_pattern(5);
    const std::string expected = record_bytes(first) + record_bytes(second) + std::string(3 * 206, '\0') +
                                 record_bytes(patterns.pattern);
    EXPECT_EQ(test_env::read_file(path), expected);

    patterns.pattern = make_pattern(8, 8, {});
    patterns.save_pattern(0);
    // Everything from byte 206 on has to be as before: saving one record neither cuts the file
    // short nor touches its neighbours.
    EXPECT_EQ(test_env::read_file(path), record_bytes(patterns.pattern) + expected.substr(206));

    const std::string before = test_env::read_file(path);
    patterns.save_pattern(251);
    patterns.save_pattern(-1);
    EXPECT_EQ(test_env::read_file(path), before) << "numbers outside 0..250 are not written";
}

TEST(PatternLibraryObject, SaveFailuresRaiseWithTheNumber)
{
    const std::string path = library_file({TPatternRec{}});
    pattern_object patterns(path);
    patterns.pattern.segment_count = 60;
    std::string message = error_of([&] { patterns.save_pattern(0); });
    EXPECT_NE(message.find("has 60 segments"), std::string::npos) << message;
    // The count is checked before the write, so the record in the file keeps its old bytes.
    EXPECT_EQ(test_env::read_file(path), std::string(206, '\0'));

    // A valid record is put back first, so that the next failure can come from the missing file
    // alone.
    patterns.pattern = TPatternRec{};
    // The file vanishes after it was opened. Saving must raise with its path and not quietly make
    // a new one.
    std::filesystem::remove(path);
    message = error_of([&] { patterns.save_pattern(3); });
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - 18), ", Saving Pattern 3");
}

// ---- Drawing ----

class PatternLibraryDrawing : public ::testing::Test {
protected:
    // Writes the six records which the drawing tests pick by number. Segment coordinates are in
    // pattern units, x from the cell's left edge and y upwards from its bottom edge.
    void SetUp() override
    {
        path = library_file({
            TPatternRec{},
            // 1: a dot and a short line in a 5 x 4 cell
            make_pattern(5, 4, {seg(1, 1, 1, 1), seg(0, 0, 2, 0)}),
            // 2: plain fill
            make_pattern(4, 4, {}),
            // 3: a dot far to the right, to read the scale off
            make_pattern(120, 10, {seg(100, 5, 100, 5)}),
            // 4: a dot, a line and an upward line, for stroke widths
            make_pattern(20, 20, {seg(5, 15, 5, 15), seg(10, 5, 18, 5), seg(1, 2, 1, 8)}),
            // 5: a horizontal line across the cell
            make_pattern(4, 3, {seg(0, 0, 4, 0)}),
        });
    }

    // Paints one pattern on a fresh grey canvas. One unit becomes G = ppi * density * 0.02 pixels,
    // at least 1. The right and bottom edges are not part of the rectangle: (5, 6)-(25, 16) covers
    // x 5 to 24 and y 6 to 15.
    QImage draw(int number, double density, int ppi, int left, int top, int right, int bottom, bool frame,
                bool clip, int width = 60, int height = 60, int thickness = 1)
    {
        QImage image = grey_image(width, height);
        QPainter painter(&image);
        pattern_object patterns(path);
        patterns.pixels_per_inch = ppi;
        patterns.draw(painter, fill_of(number, density, thickness), left, top, right, bottom, frame, clip);
        // The painter has to let go of the image before it is handed out, as it would otherwise
        // still be active on it.
        painter.end();
        return image;
    }

    std::string path;
};

// Pattern 1 at two pixels per unit in the rectangle (10, 20)-(40, 37):
// rows end at y = 28, 36 and 44 (the last because 36 is still above 37),
// cells start at x = 10, 20 and 30. Each cell has its dot at (left + 2,
// bottom - 2) and its line from (left, bottom) to (left + 4, bottom),
// end pixel included.
std::set<pixel> tiled_pattern_one()
{
    std::set<pixel> strokes;
    // A cell of 5 x 4 units is 10 x 8 pixels here, which gives these steps. No cell starts at 40,
    // since that is already the right edge.
    for (int bottom : {28, 36, 44})
        for (int left : {10, 20, 30}) {
            strokes.insert({left + 2, bottom - 2});
            for (int x = left; x <= left + 4; ++x) strokes.insert({x, bottom});
        }
    return strokes;
}

TEST_F(PatternLibraryDrawing, CellsRepeatFromTheTopLeftAndOverhangWithoutClipping)
{
    const QImage image = draw(1, 1.0, 100, 10, 20, 40, 37, false, false);  // G = 100 * 1 * 0.02 = 2
    const std::set<pixel> strokes = tiled_pattern_one();
    EXPECT_EQ(pixels_of(image, red_pixel), strokes);
    // The background stops at the rectangle even though the last row of strokes hangs over to y =
    // 44, so strokes are taken out of the rectangle's pixels and not the other way round.
    std::set<pixel> background;
    for (const pixel& p : rectangle_pixels(image, 10, 20, 40, 37))
        if (!strokes.count(p)) background.insert(p);
    EXPECT_EQ(pixels_of(image, green_pixel), background) << "background and its outline fill the rectangle";
}

TEST_F(PatternLibraryDrawing, ClippingKeepsTheCellsInsideTheRectangle)
{
    const QImage image = draw(1, 1.0, 100, 10, 20, 40, 37, false, true);
    const std::set<pixel> inside = rectangle_pixels(image, 10, 20, 40, 37);
    std::set<pixel> strokes;
    // The row that ends at 44 has its dots at y = 42 and its lines at 44, both below the last
    // pixel row 36, so it vanishes altogether. The line at 36 just stays.
    for (const pixel& p : tiled_pattern_one())
        if (inside.count(p)) strokes.insert(p);
    EXPECT_EQ(pixels_of(image, red_pixel), strokes);
    // The rectangle covers 30 x 17 = 510 pixels; the other 3090 must still be grey.
    EXPECT_EQ(pixels_of(image, canvas_grey).size(), 60u * 60u - inside.size());
}

TEST_F(PatternLibraryDrawing, PlainPatternIsBackgroundWithOptionalFrame)
{
    for (bool frame : {false, true}) {
        SCOPED_TRACE(frame ? "frame" : "no frame");
        const QImage image = draw(2, 3.0, 96, 5, 6, 25, 16, frame, false);
        std::set<pixel> border;
        // The last column is 24 and the last row 15, one less than the edges given. The frame
        // takes 2 * 20 + 2 * 8 = 56 of the 200 pixels, which leaves 144 for the background.
        for (const pixel& p : rectangle_pixels(image, 5, 6, 25, 16))
            if (p.first == 5 || p.first == 24 || p.second == 6 || p.second == 15) border.insert(p);
        const std::set<pixel> all = rectangle_pixels(image, 5, 6, 25, 16);
        EXPECT_EQ(pixels_of(image, red_pixel), frame ? border : std::set<pixel>{});
        EXPECT_EQ(pixels_of(image, green_pixel).size(), all.size() - (frame ? border.size() : 0));
        EXPECT_EQ(pixels_of(image, canvas_grey).size(), 60u * 60u - all.size());
    }
}

TEST_F(PatternLibraryDrawing, ScaleComesFromPixelsPerInchAndDensityButIsAtLeastOne)
{
    // Pattern 3 in (0, 0)-(130, 10): one row; its dot is at unit (100, 5).
    const struct {
        int ppi;
        double density;
        std::set<pixel> dots;
    } cases[] = {
        {96, 0.5, {{100, 5}, {220, 5}}},  // G = 0.96 is raised to 1: two cells, 120 apart
        {96, -3.0, {{100, 5}, {220, 5}}},
        {96, 1.0, {{192, 10}}},           // G = 1.92: one cell, bottom 19.2, dot at 19.2 - 9.6 = 9.6
        {100, 1.0, {{200, 10}}},
    };
    // The negative density gives G = 96 * -3 * 0.02 = -5.76, which is raised to 1 as well. At 100
    // pixels an inch G is 2: the row ends at y = 20 and the dot is at (200, 20 - 10).
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ppi << " ppi, density " << c.density);
        // The image is wider and higher than the rectangle, so a dot that hangs over, such as the
        // one at x = 220 beyond the edge at 130, is seen and counted.
        const QImage image = draw(3, c.density, c.ppi, 0, 0, 130, 10, false, false, 250, 30);
        EXPECT_EQ(pixels_of(image, red_pixel), c.dots);
    }
}

TEST_F(PatternLibraryDrawing, CellsJoinWithoutGapsAtAFractionalScale)
{
    // G = 96 * 3 * 0.02 = 5.76; cells 23.04 by 17.28 pixels. Rows end at
    // 17.28, 34.56, 51.84 and 69.12; the nine cells from x = 3 to 187.32
    // draw one line from 3 to 210.36.
    const QImage image = draw(5, 3.0, 96, 3, 0, 200, 60, false, false, 220, 80);
    std::set<pixel> lines;
    // Positions are rounded after the steps are added up: 34.56 gives 35 and 51.84 gives 52. A row
    // height rounded to 17 first would give 34 and 51. The fourth row is drawn because 51.84 is
    // still above the bottom at 60.
    for (int y : {17, 35, 52, 69})
        for (int x = 3; x <= 210; ++x) lines.insert({x, y});
    EXPECT_EQ(pixels_of(image, red_pixel), lines);
}

TEST_F(PatternLibraryDrawing, ThicknessWidensLinesAndTurnsDotsIntoDiscs)
{
    // Pattern 4 at one pixel per unit in (0, 0)-(20, 20): dot at (5, 5),
    // lines from (10, 15) to (18, 15) and from (1, 18) up to (1, 12),
    // both ends included.
    const QImage thin = draw(4, 1.0, 50, 0, 0, 20, 20, false, true, 30, 30, 1);
    // At ppi 50 and density 1, G is exactly 1. The cell's bottom is at y = 20, so unit height 15
    // becomes y = 5, and the line from 2 up to 8 runs from y = 18 to 12.
    std::set<pixel> strokes{{5, 5}};
    for (int x = 10; x <= 18; ++x) strokes.insert({x, 15});
    for (int y = 12; y <= 18; ++y) strokes.insert({1, y});
    EXPECT_EQ(pixels_of(thin, red_pixel), strokes);

    // Pixels well inside and well outside the strokes are tested, and those on the rim are left
    // open. A disc 4 pixels wide reaches about 2 from (5, 5): (4, 4) is 1.4 away and must be red,
    // (8, 5) is 3 away and must be green.
    const QImage thick = draw(4, 1.0, 50, 0, 0, 20, 20, false, true, 30, 30, 4);
    for (const pixel& p : std::set<pixel>{{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}, {4, 4}, {6, 6}})
        EXPECT_EQ(thick.pixelColor(p.first, p.second), red_pixel) << p.first << "," << p.second;
    for (const pixel& p : std::set<pixel>{{8, 5}, {2, 5}, {5, 8}, {5, 2}})
        EXPECT_EQ(thick.pixelColor(p.first, p.second), green_pixel) << p.first << "," << p.second;
    for (int y : {14, 15, 16})
        for (int x = 11; x <= 17; ++x) EXPECT_EQ(thick.pixelColor(x, y), red_pixel) << x << "," << y;
    // Both points are three pixels from the line's middle at y = 15, one above it and one below.
    EXPECT_EQ(thick.pixelColor(14, 12), green_pixel);
    EXPECT_EQ(thick.pixelColor(14, 18), green_pixel);
}

TEST_F(PatternLibraryDrawing, LeavesClearBlackBrushBlackPenAndTheCallersClip)
{
    for (bool caller_clip : {false, true}) {
        SCOPED_TRACE(caller_clip ? "caller clip" : "no caller clip");
        QImage image = grey_image(60, 60);
        QPainter painter(&image);
        if (caller_clip) painter.setClipRect(QRect(0, 0, 30, 30));
        // The brush and the pen start out unlike the state expected afterwards, so neither leaving
        // them alone nor restoring them would pass.
        painter.setBrush(Qt::blue);
        painter.setPen(QPen(Qt::blue, 5, Qt::DashLine));
        pattern_object patterns(path);
        patterns.draw(painter, fill_of(1, 1.0), 10, 10, 50, 50, true, true);
        EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
        EXPECT_EQ(painter.brush().color(), QColor(Qt::black));
        EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
        EXPECT_EQ(painter.pen().width(), 1);
        // The pattern is drawn with its own clip. That must be gone afterwards, and a clip of the
        // caller's must be back with its exact region.
        EXPECT_EQ(painter.hasClipping(), caller_clip);
        if (caller_clip) {
            EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 30, 30));
        }
        painter.end();
        if (caller_clip) {
            // Pixel (40, 40) lies in the pattern's rectangle but outside the caller's 30 x 30. It
            // stays grey if the pattern's clip narrows the caller's and does not replace it.
            EXPECT_EQ(image.pixelColor(40, 40), canvas_grey) << "the caller's clip still held";
        }
    }
}

TEST_F(PatternLibraryDrawing, DrawFromFileSkipsNumbersOutside1To250)
{
    const std::string missing = test_env::make_folder("patterns") + "none.pat";
    for (int number : {0, -1, 251}) {
        // The missing file raises nothing either, so the number has to be checked before the file
        // is looked for.
        for (const std::string& file : {path, missing}) {
            QImage image = grey_image(20, 20);
            QPainter painter(&image);
            draw_pattern_from_file(file, painter, fill_of(number, 3.0), 0, 0, 20, 20, true, true);
            painter.end();
            EXPECT_EQ(pixels_of(image, canvas_grey).size(), 400u) << number;
        }
    }
}

TEST_F(PatternLibraryDrawing, DrawFromFileReportsAMissingFileAndWrapsOtherErrors)
{
    QImage image = grey_image(60, 60);
    QPainter painter(&image);
    const std::string missing = test_env::make_folder("patterns") + "none.pat";
    // This function has its own text for a missing file, not the one with error 1034 that opening
    // a pattern_object gives.
    EXPECT_EQ(error_of([&] { draw_pattern_from_file(missing, painter, fill_of(1, 3.0), 0, 0, 40, 30, false, true); }),
              "The Pattern File [" + missing + "] is missing.");
    // The fixture's library ends at record 5, so 7 lies past its end. The message grows from the
    // inside out: the read error, the pattern number, then the drawing's values, with the size as
    // 45 - 5 by 35 - 5.
    EXPECT_EQ(error_of([&] { draw_pattern_from_file(path, painter, fill_of(7, 2.5), 5, 5, 45, 35, false, true); }),
              "Read beyond the end of the pattern file \"" + path +
                  "\", Loading Pattern 7, Error Drawing Pattern: index=7, density=2.5, dimensions=40x30");
    // The message is read by a person: the density has one decimal with the
    // locale's separator and no grouping.
    const test_locales::separators_kept kept;
    set_locale_separators({",", "."});
    // 2.25 lies exactly between two results and goes to the even digit, 2,2. 1234.56 would show a
    // point after the 1 if digits were grouped, and 0.0 keeps its decimal.
    for (const auto& [density, text] : {std::pair{2.25, "2,2"}, std::pair{1234.56, "1234,6"}, std::pair{0.0, "0,0"}})
        EXPECT_EQ(error_of([&] {
                      draw_pattern_from_file(path, painter, fill_of(7, density), 5, 5, 45, 35, false, true);
                  }),
                  "Read beyond the end of the pattern file \"" + path +
                      "\", Loading Pattern 7, Error Drawing Pattern: index=7, density=" + text +
                      ", dimensions=40x30");
}

TEST_F(PatternLibraryDrawing, SampleIsClippedToItsRectangle)
{
    QImage image = grey_image(60, 60);
    QPainter painter(&image);
    TPatternFillRec fill = fill_of(1, 1.0);
    draw_pattern_sample(path, painter, fill, 10, 20, 40, 37, false);
    painter.end();
    // Without a clip the third row of cells would put strokes at y = 42 and 44, and fewer grey
    // pixels would be left than all but the 30 x 17 of the rectangle.
    EXPECT_EQ(pixels_of(image, canvas_grey).size(), 60u * 60u - 30u * 17u);
}

// ---- The installed library ----

TEST(PatternLibraryStarter, NamedPatternsHaveStrokesInsideTheirCellsAndTheRestAreEmpty)
{
    const std::vector<TPatternRec> records = load_pattern_library(system_folder() + "ov_pat.pat");
    // The set holds the numbers that have a name; each record whose number is not in it must be
    // zero in all its 206 bytes.
    std::set<int> named;
    for (const starter_entry& entry : starter_pattern_names()) named.insert(entry.number);
    ASSERT_TRUE(named.count(1)) << "the default pattern 1 is in the library";
    EXPECT_EQ(records[1].segment_count, 0) << "pattern 1 is the plain fill";
    for (int n = 0; n < static_cast<int>(records.size()); ++n) {
        const TPatternRec& r = records[static_cast<size_t>(n)];
        if (!named.count(n)) {
            EXPECT_EQ(record_bytes(r), std::string(206, '\0')) << n;
            continue;
        }
        EXPECT_GT(r.cell_width, 0) << n;
        EXPECT_GT(r.cell_height, 0) << n;
        // Pattern 1 has a name but no strokes, as checked above, so it is left out here; its cell
        // must still have a size.
        if (n != 1) {
            EXPECT_GT(r.segment_count, 0) << n;
        }
        for (int i = 0; i < r.segment_count; ++i) {
            const TSegmentRec& s = r.segments[i];
            // A coordinate may equal the cell's width or height. Such a stroke ends where the next
            // cell begins, which lets lines run on from cell to cell.
            for (int x : {s.x1, s.x2}) EXPECT_TRUE(x >= 0 && x <= r.cell_width) << n;
            for (int y : {s.y1, s.y2}) EXPECT_TRUE(y >= 0 && y <= r.cell_height) << n;
        }
    }
}
