// Range moves and imports of the symbol and pattern libraries, the
// unit-cell editor's model and the index sheet. Library files are read
// back by an outside reader (struct in Python, library_records.py); the
// index metafile by wmf2svg and the printed index by pdfinfo.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "plotfile/library_records.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/library_index.h"
#include "plotwindow/library_operations.h"
#include "plotwindow/unit_cell_editor.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;

// Record n of the fixtures is told apart by its first segment (n mod 128,
// n div 128) and its count 1 + n mod 7; slot 49 holds (1, 2, 3, 4) beyond
// the count, so that a whole-record copy shows.
TSymbolRec fixture_symbol(int n)
{
    // The count runs from 1 to 7, so a fixture record is not empty and origin_of's -1 stays free
    // for emptied ones. The two int8_t parts carry n up to 16383: fixture 203 becomes (75, 1), and
    // 75 + 128 * 1 gives 203 again in origin_of.
    TSymbolRec r;
    r.segment_count = static_cast<uint16_t>(1 + n % 7);
    r.segments[0] = {static_cast<int8_t>(n % 128), static_cast<int8_t>(n / 128), 0, 0};
    r.segments[49] = {1, 2, 3, 4};
    return r;
}

TPatternRec fixture_pattern(int n)
{
    // The cell width repeats n, so a copied record can also be told by its cell: fixture 200 is
    // 200 wide, which the import test looks for after the move to 230.
    TPatternRec r;
    r.segment_count = static_cast<uint16_t>(1 + n % 7);
    r.cell_width = static_cast<uint16_t>(n);
    r.cell_height = 3;
    r.segments[0] = {static_cast<int8_t>(n % 128), static_cast<int8_t>(n / 128), 0, 0};
    r.segments[49] = {1, 2, 3, 4};
    return r;
}

std::string write_symbols(const std::string& name, int records, int offset = 0)
{
    // The offset shifts the fixture, not the record number, so two libraries can hold different
    // records under equal numbers. Writing a name again starts it afresh, which the range move
    // cases rely on.
    const std::string file = test_env::home() + "/" + name;
    std::vector<TSymbolRec> all;
    for (int n = 0; n < records; ++n) all.push_back(fixture_symbol(n + offset));
    save_symbol_library(file, all);
    return file;
}

std::string write_patterns(const std::string& name, int records, int offset = 0)
{
    // With offset 1000 - 251 = 749 a full library of 251 holds fixtures 749 to 999. These share no
    // number with a source written at offset 0, so origin_of tells which file a record came from.
    const std::string file = test_env::home() + "/" + name;
    std::vector<TPatternRec> all;
    for (int n = 0; n < records; ++n) all.push_back(fixture_pattern(n + offset));
    save_pattern_library(file, all);
    return file;
}

// The records as the outside reader sees them.
QJsonArray read_back(const std::string& file, const char* kind)
{
    // The script turns the library into a JSON array with one object per record, so a save and
    // load that agree on the same mistake would still be caught.
    const std::string json = test_env::command_output("/usr/bin/python3 '" +
                                                      (test_folder / "library_records.py").string() + "' '" +
                                                      file + "' " + kind);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // ASSERT_ macros return without a value and can't stand in a function that returns one. After
    // a failure here the caller gets an empty array.
    EXPECT_TRUE(doc.isArray()) << json;
    return doc.array();
}

// The first segment's (x1, y1) of a record read back: which fixture
// record it was, -1 for an empty one.
int origin_of(const QJsonArray& records, int n)
{
    // The count is looked at before the segment, because an emptied record with zero coordinates
    // would otherwise read as fixture 0. A number past the end of the array gives an empty object
    // and so -1 as well; callers check the array size where that matters.
    const QJsonObject r = records[n].toObject();
    if (r["count"].toInt() == 0) return -1;
    const QJsonArray first = r["slots"].toArray()[0].toArray();
    return first[0].toInt() + 128 * first[1].toInt();
}

} // namespace

// The cases pin down that source and destination may overlap in either direction. Moving 5..7 to 6
// puts 5 at 6, 6 at 7 and 7 at 8; a plain upward copy would overwrite 6 before reading it. Only
// source numbers that received nothing end up empty.
TEST(SymbolRangeMove, PlacesTheRangeAndEmptiesWhatItLeft)
{
    struct {
        int first, last, dest;
        std::vector<std::pair<int, int>> expected;  // number, fixture record there (-1 empty)
        const char* why;
    } cases[] = {
        {5, 7, 6, {{5, -1}, {6, 5}, {7, 6}, {8, 7}, {9, 9}, {4, 4}}, "an overlapping move keeps every record"},
        {6, 8, 5, {{5, 6}, {6, 7}, {7, 8}, {8, -1}, {9, 9}}, "a move downwards empties the top"},
        {5, 5, 5, {{5, 5}, {4, 4}, {6, 6}}, "a move onto itself changes nothing"},
        {10, 12, 100, {{10, -1}, {11, -1}, {12, -1}, {100, 10}, {101, 11}, {102, 12}}, "a move apart"},
        {323, 325, 324, {{323, -1}, {324, 323}, {325, 324}}, "the number past 325 is skipped"},
    };
    for (const auto& c : cases) {
        // A new file for each case, since a move changes it and the expected fixtures assume that
        // record n holds fixture n.
        const std::string file = write_symbols("move.sym", 326);
        move_symbol_range(file, c.first, c.last, c.dest);
        const QJsonArray back = read_back(file, "sym");
        // Moving 325 to 326 must drop the record, not lengthen the file: the library keeps its 326
        // records, numbered 0 to 325.
        ASSERT_EQ(back.size(), 326) << c.why;
        for (const auto& [number, fixture] : c.expected) EXPECT_EQ(origin_of(back, number), fixture) << c.why << ", " << number;
        // Only the first case matches. Its record 6 now holds fixture 5 with count 1 + 5 = 6, so
        // slot 49 lies well beyond the segments in use.
        if (c.first == 5 && c.dest == 6) {
            // The whole record moves, slots beyond the count too.
            EXPECT_EQ(back[6].toObject()["slots"].toArray()[49].toArray(), (QJsonArray{1, 2, 3, 4}));
            EXPECT_EQ(back[6].toObject()["count"].toInt(), 1 + 5 % 7);
        }
    }
}

// The file holds records 0 to 19, so 18 and 19 could be read and 20 is the first that can't. The
// move has to fail before its first write, as the unchanged bytes show; an import, in contrast,
// keeps what it copied before the error.
TEST(SymbolRangeMove, ASourceBeyondTheFileWritesNothing)
{
    const std::string file = write_symbols("short.sym", 20);
    const std::string before = test_env::read_file(file);
    try {
        move_symbol_range(file, 18, 21, 2);
        // FAIL returns from the test and by default throws nothing, so the handler below sees only
        // what the move itself throws.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Error 1037, Loading Symbol = 20"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    EXPECT_EQ(test_env::read_file(file), before);
}

// Three imports run one after another on the same target, so later checks build on the earlier
// state. Source record k goes to insertion + k - first: 3..5 land on 300..302.
TEST(SymbolRangeImport, CopiesWholeRecordsUntilTheSourceEnds)
{
    const std::string target = write_symbols("target.sym", 326);
    const std::string source = write_symbols("source.sym", 40, 200);  // record k holds fixture 200 + k
    import_symbol_range(target, source, 3, 5, 300);
    QJsonArray back = read_back(target, "sym");
    EXPECT_EQ(origin_of(back, 300), 203);
    EXPECT_EQ(origin_of(back, 301), 204);
    EXPECT_EQ(origin_of(back, 302), 205);
    EXPECT_EQ(origin_of(back, 303), 303) << "past the range nothing changes";
    EXPECT_EQ(origin_of(back, 3), 3) << "the source numbers of the target stay";
    EXPECT_EQ(back[300].toObject()["slots"].toArray()[49].toArray(), (QJsonArray{1, 2, 3, 4}));

    // Numbers past 325 are skipped; a source record beyond the source's
    // end stops the copy and what came before it stays.
    import_symbol_range(target, source, 0, 1, 325);
    back = read_back(target, "sym");
    EXPECT_EQ(origin_of(back, 325), 200);
    EXPECT_EQ(back.size(), 326);
    try {
        // The source ends at record 39. Records 38 and 39 reach 10 and 11 as fixtures 238 and 239,
        // then number 40 raises the error and 12 keeps its own record.
        import_symbol_range(target, source, 38, 45, 10);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Error 1037, Loading Symbol = 40"), std::string::npos) << e.what();
    }
    back = read_back(target, "sym");
    EXPECT_EQ(origin_of(back, 10), 238);
    EXPECT_EQ(origin_of(back, 11), 239);
    EXPECT_EQ(origin_of(back, 12), 12);
}

// A damaged count must stop the import with both the record number and the source file in the
// message, since two libraries are involved and the number alone would not say which one is bad.
TEST(SymbolRangeImport, ABadSourceRecordIsNamedAndNotCopied)
{
    const std::string target = write_symbols("target2.sym", 326);
    const std::string source = write_symbols("bad_source.sym", 10);
    {
        std::string bytes = test_env::read_file(source);
        const uint16_t count = 51;
        // A record takes 2 bytes of count and 50 segments of 4 bytes, 202 in all, so record 4
        // starts at byte 808 with its count. 51 is the smallest count that the 50 slots can't
        // hold.
        std::memcpy(bytes.data() + 4 * 202, &count, 2);
        test_env::write_file(source, bytes);
    }
    const std::string before = test_env::read_file(target);
    try {
        // The bad record is the first of the range, so nothing comes before it and the target must
        // stay the same byte for byte.
        import_symbol_range(target, source, 4, 6, 100);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Symbol 4"), std::string::npos) << what;
        EXPECT_NE(what.find(source), std::string::npos) << what;
    }
    EXPECT_EQ(test_env::read_file(target), before);
    // A source that is no library at all (a partial record) names the file.
    test_env::write_file(source, std::string(300, 'x'));
    // 300 bytes make one record of 202 and 98 bytes of a second, so record 1 can't be read whole.
    try {
        import_symbol_range(target, source, 1, 1, 100);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(source), std::string::npos) << e.what();
    }
}

// 200..250 asks for 51 patterns, while 230..250 has room for 250 - 230 + 1 = 21. The user's answer
// decides: Cancel returns false and leaves the target alone, OK copies source 200..220 to
// 230..250.
TEST(PatternImport, ARangeThatDoesNotFitAsksAndCopiesWhatFits)
{
    // Target and source hold the same fixtures here, so origin_of could not show a wrong copy; the
    // Cancel part compares the raw bytes instead.
    const std::string target = write_patterns("target.pat", 251);
    const std::string source = write_patterns("source.pat", 251, 0);
    const std::string untouched = test_env::read_file(target);
    {
        message_scope messages;
        messages.answer = dialog_result::cancel;
        EXPECT_FALSE(copy_pattern_records(target, source, 200, 250, 230, program_run_context()));
        // Exactly one question is expected, and its text is compared in full, line breaks and both
        // counts included.
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text,
                  "You are importing more patterns (51) then you have room for (21).\r\nDescrease the number of "
                  "patterns or move the insertion start index or\r\ncontinue and only import 21 patterns.");
        EXPECT_EQ(test_env::read_file(target), untouched) << "Cancel copies nothing";
    }
    // Tell the target's own records from the source's.
    const std::string other = write_patterns("other.pat", 251, 1000 - 251);
    {
        message_scope messages;
        messages.answer = dialog_result::ok;
        EXPECT_TRUE(copy_pattern_records(other, source, 200, 250, 230, program_run_context()));
    }
    const QJsonArray back = read_back(other, "pat");
    ASSERT_EQ(back.size(), 251);
    // Insertion 230 less start 200 is 30, so target t holds source t - 30, up to 250 with fixture
    // 220.
    for (int t = 230; t <= 250; ++t) EXPECT_EQ(origin_of(back, t), t - 30) << t;
    EXPECT_EQ(origin_of(back, 229), 1000 - 251 + 229) << "before the insertion nothing changes";
    EXPECT_EQ(back[230].toObject()["width"].toInt(), 200) << "the whole record, with its cell";
}

// Refusals return false and warn through the run context, with no message box and no write. A
// source that ends early is no refusal: the call returns true with what the source held.
TEST(PatternImport, RefusalsAndAShortSource)
{
    const std::string target = write_patterns("target3.pat", 251, 1000 - 251);
    const std::string source = write_patterns("short.pat", 12);
    const std::string before = test_env::read_file(target);
    struct {
        std::string source;
        int from, to, insert;
        const char* message;
    } refusals[] = {
        {source, 9, 3, 1, "The starting pattern index can't be greater than the ending index."},
        {target, 1, 3, 5, "Use the Edit Pattern/Import when the patterns are in the same file."},
    };
    for (const auto& r : refusals) {
        message_scope messages;
        // A fresh context for each row, so its warnings are exactly the one message of that row
        // and none left from the row before.
        collecting_run_context context;
        EXPECT_FALSE(copy_pattern_records(target, r.source, r.from, r.to, r.insert, context));
        EXPECT_EQ(context.texts(report_severity::warning), std::vector<std::string>{r.message});
        EXPECT_TRUE(messages.texts().empty()) << "told through the context only";
        EXPECT_EQ(test_env::read_file(target), before);
    }
    EXPECT_TRUE(same_library_file(target, QString::fromStdString(target).toUpper().toStdString()))
        << "names are compared without regard to case";

    // Records 10..11 are held, 12..15 are not and are not written.
    message_scope messages;
    // Six patterns from 100 on fit the target, so no question comes up. Unlike a symbol import,
    // running past the source's end raises no error; target 102 keeps fixture 749 + 102 = 851.
    EXPECT_TRUE(copy_pattern_records(target, source, 10, 15, 100, program_run_context()));
    EXPECT_TRUE(messages.texts().empty());
    const QJsonArray back = read_back(target, "pat");
    EXPECT_EQ(origin_of(back, 100), 10);
    EXPECT_EQ(origin_of(back, 101), 11);
    EXPECT_EQ(origin_of(back, 102), 1000 - 251 + 102);
}

TEST(LibraryFileCopy, ReplacesTheTargetAndKeepsTheSource)
{
    const std::string from = write_symbols("copy_from.sym", 326);
    const std::string to = test_env::home() + "/copy_to.sym";
    // The target exists beforehand with other content, so the copy must overwrite it instead of
    // refusing or appending.
    test_env::write_file(to, "old");
    copy_library_file(from, to);
    EXPECT_EQ(test_env::read_file(to), test_env::read_file(from));
    // The missing source has to be noticed before the target is opened for writing, or the good
    // copy made above would be lost.
    EXPECT_THROW(copy_library_file(test_env::home() + "/none.sym", to), std::runtime_error);
    EXPECT_EQ(test_env::read_file(to), test_env::read_file(from)) << "a failed copy leaves the old file";
}

// Dots lie at 5, 15, 25 and so on up to last. The dot is 5 + 10 * round((pixel - 5) / 10) with
// halves going to the even number, held between 5 and last. Pixel 104 gives round(9.9) = 10 and so
// 105; 300 is held at 205 and -40 at 5.
TEST(UnitCellModel, SnapsToTheNearestDot)
{
    struct {
        int pixel, last, dot;
    } cases[] = {
        {0, 205, 5}, {5, 205, 5}, {9, 205, 5}, {10, 205, 5},  // 0.5 rounds to the even 0
        {11, 205, 15}, {20, 205, 25},                          // 1.5 rounds to 2
        {104, 205, 105}, {300, 205, 205}, {-40, 205, 5}, {149, 145, 145},
    };
    for (const auto& c : cases) EXPECT_EQ(snap_to_dot(c.pixel, c.last), c.dot) << c.pixel;
}

// Mouse points are snapped first and stored in units of one dot step. A symbol has its origin at
// the middle dot (105, 105) with y upwards, so the top left dot (5, 5) becomes (-10, 10). A
// pattern counts from its lower left dot (5, 145).
TEST(UnitCellModel, MouseStrokesBecomeStoredSegments)
{
    unit_cell_model symbol(unit_cell_kind::symbol);
    ASSERT_TRUE(symbol.mouse_down(3, 4));  // the top left dot
    // Both values are halves: (100 - 5) / 10 = 9.5 goes to 10 and (120 - 5) / 10 = 11.5 to 12,
    // hence the dots 105 and 125. The segment is stored only at mouse_up, which takes its own end
    // point.
    symbol.mouse_move(100, 120);
    EXPECT_TRUE(symbol.dragging());
    EXPECT_EQ(symbol.end_x(), 105);
    EXPECT_EQ(symbol.end_y(), 125);
    symbol.mouse_up(208, 207);  // the bottom right dot
    ASSERT_TRUE(symbol.mouse_down(57, 52));
    // 57 and 52 both snap to 55, which is 5 steps left of and above the middle. A segment whose
    // ends coincide is kept, since that is how a dot is stored.
    symbol.mouse_up(57, 52);  // a single click: a dot
    const TSymbolRec r = symbol.symbol_record();
    ASSERT_EQ(r.segment_count, 2);
    EXPECT_EQ((std::vector<int>{r.segments[0].x1, r.segments[0].y1, r.segments[0].x2, r.segments[0].y2}),
              (std::vector<int>{-10, 10, 10, -10}));
    EXPECT_EQ((std::vector<int>{r.segments[1].x1, r.segments[1].y1, r.segments[1].x2, r.segments[1].y2}),
              (std::vector<int>{-5, 5, -5, 5}));

    unit_cell_model pattern(unit_cell_kind::pattern);
    pattern.mouse_down(5, 145);  // the lower left dot: the origin
    // x gives round(15.4) = 15 steps; y lies above the top dot and is held there, 14 steps up from
    // 145. The cell size follows from the segment's reach.
    pattern.mouse_up(159, 0);    // held at the top right dot
    const TPatternRec p = pattern.pattern_record();
    ASSERT_EQ(p.segment_count, 1);
    EXPECT_EQ((std::vector<int>{p.segments[0].x1, p.segments[0].y1, p.segments[0].x2, p.segments[0].y2}),
              (std::vector<int>{0, 0, 15, 14}));
    EXPECT_EQ(p.cell_width, 15);
    EXPECT_EQ(p.cell_height, 14);
}

TEST(UnitCellModel, OkChecksAndTheSegmentLimit)
{
    struct {
        std::vector<cell_segment> segments;
        const char* refusal;
    } cases[] = {
        {{{0, 0, 0, 140}}, "The pattern width is too small."},  // a vertical line at x = 0
        {{{0, 0, 150, 0}}, "The pattern height is too small."},
        {{{0, 0, 30, 40}}, ""},
        {{}, ""},  // an empty pattern is stored as it is
    };
    for (const auto& c : cases) {
        unit_cell_model m(unit_cell_kind::pattern);
        // Segments are set directly in template units, ten to a stored unit, so the checks are
        // tested without the mouse. A width or height of 0 is refused for a pattern that has
        // segments; 30 by 40 becomes a cell of 3 by 4 and passes.
        m.segments = c.segments;
        EXPECT_EQ(m.ok_refusal(), c.refusal);
    }
    unit_cell_model symbol(unit_cell_kind::symbol);
    symbol.segments = {{0, 0, 0, 100}};
    EXPECT_EQ(symbol.ok_refusal(), "") << "symbols have no checks";

    unit_cell_model full(unit_cell_kind::symbol);
    full.segments.assign(50, cell_segment{0, 0, 10, 10});
    // At 50 segments mouse_down starts no drag, so the mouse_up that still follows must add
    // nothing either.
    EXPECT_FALSE(full.mouse_down(50, 50));
    EXPECT_FALSE(full.mouse_up(60, 60));
    EXPECT_EQ(full.segments.size(), 50u);
    EXPECT_EQ(full.limit_text(), "The maximum (50) number of symbol segments has been reached.");
    EXPECT_EQ(unit_cell_model(unit_cell_kind::pattern).limit_text(),
              "The maximum number (50) of segments has been reached.");
    // undo returns whether there was a segment to take back, and on an empty model it is a
    // harmless false.
    EXPECT_TRUE(full.undo());
    unit_cell_model empty(unit_cell_kind::pattern);
    EXPECT_FALSE(empty.undo());
    EXPECT_TRUE(empty.segments.empty());
}

// load multiplies stored coordinates by ten and pattern_record divides them again, so 15 becomes
// 150 and returns as 15. Points outside the template must not be snapped or clamped on the way, or
// opening and saving a record would alter it.
TEST(UnitCellModel, StoredRecordsRoundTripThroughTheTemplateUnits)
{
    TPatternRec stored;
    stored.segment_count = 2;
    stored.segments[0] = {0, 0, 15, 14};
    stored.segments[1] = {-3, 7, 7, 7};  // outside the template: kept as it was
    unit_cell_model m(unit_cell_kind::pattern);
    m.load(stored);
    EXPECT_EQ(m.segments[0], (cell_segment{0, 0, 150, 140}));
    const TPatternRec again = m.pattern_record();
    // The comparison runs over all 50 slots, so those beyond the two in use must come back equal
    // too.
    EXPECT_EQ(std::memcmp(again.segments, stored.segments, sizeof stored.segments), 0);
    // The cell was not set in the stored record and is worked out from the segments. Its width is
    // the largest x, 15, not the span from -3 to 15.
    EXPECT_EQ(again.cell_width, 15);
    EXPECT_EQ(again.cell_height, 14);
    TPatternRec too_many;
    too_many.segment_count = 900;
    // Only 50 slots exist, so following the count of 900 would read past the record.
    m.load(too_many);
    EXPECT_EQ(m.segments.size(), 50u) << "a damaged count is held at the limit";
}

// The template draws one pixel per template unit around (105, 105), with y turned over: (-50, 50)
// appears at (55, 55) and the line from (0, -100) to (100, -100) runs from (105, 205) to (205,
// 205).
TEST(UnitCellModel, TemplateAndPreviews)
{
    unit_cell_model m(unit_cell_kind::symbol);
    m.segments = {{-50, 50, -50, 50}, {0, -100, 100, -100}};  // a dot at (55, 55), a line along the bottom row
    QImage t(210, 210, QImage::Format_RGB32);
    m.draw_template(t);
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(t.pixel(0, 0), black) << "the frame";
    EXPECT_EQ(t.pixel(15, 25), red) << "a dot of the template";
    EXPECT_EQ(t.pixel(16, 25), white);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{55, 55}, {54, 55}, {56, 55}, {55, 54}, {55, 56}})
        EXPECT_EQ(t.pixel(x, y), black) << "the dot's cross at " << x << "," << y;
    EXPECT_EQ(t.pixel(54, 54), white) << "a cross, not a square";
    // Steps of 25 hit both ends of the line and also points between the template's dots, so a row
    // of red dots could not pass for the line.
    for (int x = 105; x <= 205; x += 25) EXPECT_EQ(t.pixel(x, 205), black) << x;
    const QRgb navy = qRgb(0, 0, 128);
    // The navy cross marks the symbol's origin, with arms of 4 pixels: 109 is still coloured and
    // 110 no longer.
    EXPECT_EQ(t.pixel(101, 105), navy);
    EXPECT_EQ(t.pixel(109, 105), navy);
    EXPECT_EQ(t.pixel(105, 101), navy);
    EXPECT_EQ(t.pixel(110, 105), white);

    QImage s(30, 30, QImage::Format_RGB32);
    // The preview is a tenth of the template's size with its middle at (15, 15), so the line runs
    // from (15, 25) to (25, 25) and the dot would fall on (10, 10).
    m.draw_symbol_preview(s);
    EXPECT_EQ(s.pixel(10, 10), white) << "a dot does not show in the symbol preview";
    EXPECT_EQ(s.pixel(15, 25), black);
    EXPECT_EQ(s.pixel(20, 25), black);

    // A pattern of one dot at (10, 10) template units tiles at
    // round(scale * 10 * 0.1) pixels, scale = 3 * 0.02 * 96 = 5.76.
    unit_cell_model p(unit_cell_kind::pattern);
    p.segments = {{10, 10, 10, 10}};
    QImage pv(90, 150, QImage::Format_RGB32);
    // y counts up from the bottom edge, hence 150 - 6. The dot sits at the far corner of its own
    // cell, so tile distance and first dot are both 6 pixels, and column 9 between two tiles stays
    // white.
    p.draw_pattern_preview(pv, 3.0, 96);
    EXPECT_EQ(pv.pixel(6, 150 - 6), black);   // round(5.76 * 1) = 6
    EXPECT_EQ(pv.pixel(12, 150 - 6), black);  // the next tile, 6 pixels on
    EXPECT_EQ(pv.pixel(9, 150 - 6), white);
    p.clear();
    // The same image is used again, so drawing must repaint the background: pixel (6, 144) was
    // black a moment ago.
    p.draw_pattern_preview(pv, 3.0, 96);
    EXPECT_EQ(pv.pixel(6, 144), white) << "no segments: only the frame";
    EXPECT_EQ(pv.pixel(0, 0), black);
}

// Steps are 0.5 between 0.5 and 10. At either end the call returns false and leaves the size as it
// was. Halves are exact in a double, so comparing with == is sound.
TEST(UnitCellModel, PreviewSizeSteps)
{
    double size = 3.0;
    EXPECT_TRUE(step_preview_size(size, true));
    EXPECT_EQ(size, 3.5);
    size = 10;
    EXPECT_FALSE(step_preview_size(size, true));
    EXPECT_EQ(size, 10);
    size = 0.5;
    EXPECT_FALSE(step_preview_size(size, false));
    EXPECT_EQ(size, 0.5);
    EXPECT_TRUE(step_preview_size(size, true));
    EXPECT_EQ(size, 1.0);
}

TEST(LibraryIndex, CellArithmetic)
{
    // 20 symbols a row on 8 inches at 96 pixels an inch.
    library_index_cells c = metafile_index_cells(library_index_mode::symbols, 8 * 96, 20, 16);
    // 768 / 20 = 38.4, cut to 38, less 1 is 37; ten patterns a row give 76 - 1 = 75 in the same
    // way.
    EXPECT_EQ(c.cell, 37);
    // 325 symbols at 20 a row need 16.25 rows, rounded up to 17. The 250 patterns below fill 25
    // rows exactly.
    EXPECT_EQ(c.rows, 17);
    EXPECT_EQ(c.row_height, 37 + 16);
    EXPECT_EQ(c.margin, 2);  // round(1.85)
    EXPECT_EQ(c.text_offset, 16);
    c = metafile_index_cells(library_index_mode::patterns, 768, 10, 16);
    EXPECT_EQ(c.cell, 75);
    EXPECT_EQ(c.row_height, 45 + 16 - 1);  // ceil(75 * 0.6) = 45
    EXPECT_EQ(c.rows, 25);
    c = printer_index_cells(library_index_mode::symbols, 4800, 20, 30, 50);
    // 4800 / 20 - 1 = 239. The symbol row is 1.2 cells high, 286.8, before the text height is
    // added, and the text offset of 60 is twice the digit width of 30.
    EXPECT_EQ(c.cell, 239);
    EXPECT_EQ(c.row_height, 287 + 50 - 1);  // round(286.8)
    EXPECT_EQ(c.text_offset, 60);
    EXPECT_EQ(c.margin, 12);
    c = printer_index_cells(library_index_mode::patterns, 4800, 10, 30, 50);
    // The printer rounds to the nearest where the metafile rounds up: ceil(287.4) would give 288
    // and a row one unit higher.
    EXPECT_EQ(c.row_height, 287 + 50 - 1);  // round(479 * 0.6) = round(287.4)
}

// fill_library_index_page returns the first number it did not draw, which the caller passes in for
// the next page. Starting at 320 it draws the last six symbols and returns 326, one past the end,
// which tells that the index is complete.
TEST(LibraryIndex, APageHoldsWholeRowsAndCellsAndGoesOnFromTheNextNumber)
{
    const std::string file = write_symbols("index.sym", 326);
    // The cell sizes are set by hand, so the expected counts don't depend on the cell arithmetic
    // tested above.
    library_index_cells c;
    c.cell = 20;
    c.row_height = 30;
    c.text_offset = 10;
    c.margin = 1;
    QImage page(210, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // 10 cells of 20 fit in 210 pixels, 3 rows of 30 in 100: 30 records.
    EXPECT_EQ(fill_library_index_page(p, library_index_mode::symbols, file, c, 10, 1, 210, 100), 31);
    EXPECT_EQ(fill_library_index_page(p, library_index_mode::symbols, file, c, 4, 1, 210, 100), 13)
        << "never more cells a row than asked";
    EXPECT_EQ(fill_library_index_page(p, library_index_mode::symbols, file, c, 10, 320, 210, 100), 326);
}

TEST(LibraryIndex, TheMetafileHoldsEveryNumber)
{
    const std::string wmf = test_env::home() + "/symbols.wmf";
    const std::string library = (test_folder.parent_path().parent_path() / "System").string() + "/ov_sym.sym";
    EXPECT_EQ(write_library_index_metafile(library_index_mode::symbols, library, wmf, 8, 20, 96), "");
    const std::string svg = test_env::home() + "/symbols.svg";
    int status = 0;
    test_env::command_output("wmf2svg -o '" + svg + "' '" + wmf + "' 2>&1", &status);
    // Without a converted SVG the text comparison below would mean nothing, so the test stops
    // here.
    ASSERT_EQ(status, 0);
    const QString text = QString::fromStdString(test_env::read_file(svg));
    // The texts in the order they were drawn (a number may come in one
    // text per character) spell the numbers 1 to 325 one after another.
    QString drawn, expected;
    const QRegularExpression re("<text[^>]*>([^<]*)</text>");
    for (auto it = re.globalMatch(text); it.hasNext();) drawn += it.next().captured(1).trimmed();
    for (int n = 1; n <= 325; ++n) expected += QString::number(n);
    // One comparison of the joined digits catches a number that is absent, doubled or out of
    // order.
    EXPECT_EQ(drawn.toStdString(), expected.toStdString());
    EXPECT_NE(write_library_index_metafile(library_index_mode::symbols, test_env::home() + "/none.sym", wmf, 8, 20, 96),
              "")
        << "a missing library is reported";
    // One pattern a row on 8 inches: 250 rows of 475 pixels, past the
    // metafile's 16-bit coordinates.
    const std::string patterns = (test_folder.parent_path().parent_path() / "System").string() + "/ov_pat.pat";
    const std::string tall = test_env::home() + "/tall.wmf";
    // 250 * 475 = 118750, far more than the 32767 a signed 16-bit coordinate can hold. The height
    // must be refused with a message, and no file may be left behind.
    EXPECT_NE(write_library_index_metafile(library_index_mode::patterns, patterns, tall, 8, 1, 96).find("too large"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(tall));
}

// The expected page count is worked out first from the font as the PDF device measures it, then
// compared with both the count the printing reports and the one pdfinfo finds in the file.
TEST(LibraryIndex, APrintedPatternIndexFillsThePagesItNeeds)
{
    const std::string library = (test_folder.parent_path().parent_path() / "System").string() + "/ov_pat.pat";
    const std::string pdf = test_env::home() + "/patterns.pdf";
    int pages = 0;
    library_index_cells cells;
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        {
            // The inner scope ends the painter before its writer goes away, and the outer one
            // closes the file before a second writer opens the same path. Both writers need equal
            // settings, since the font metrics and the page size depend on them.
            QPainter probe(&writer);
            set_library_index_font(probe);
            const QFontMetrics m = probe.fontMetrics();
            cells = printer_index_cells(library_index_mode::patterns, writer.width(), 10, m.horizontalAdvance("1"),
                                        m.height());
            EXPECT_GT(cells.row_height, 0);
            // The rows a page holds, and the pages the 25 rows need.
            const int rows_a_page = writer.height() / cells.row_height;
            // Division rounded up: with 10 rows a page, (25 + 9) / 10 = 3 pages for the 25 rows.
            pages = (25 + rows_a_page - 1) / rows_a_page;
        }
    }
    int printed = 0;
    {
        // This scope too must end before pdfinfo runs, so that the document is complete on disk.
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        EXPECT_EQ(print_library_index(library_index_mode::patterns, library, writer, 10, &printed), "");
    }
    EXPECT_EQ(printed, pages);
    // Guards the test itself: on a single page, the step from one page to the next would go
    // untested. A Letter page at 300 dots an inch is 3300 high and a pattern row at least 152, so
    // at most 21 of the 25 rows fit.
    EXPECT_GT(pages, 1);
    const std::string info = test_env::command_output("pdfinfo '" + pdf + "'");
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
    ASSERT_TRUE(m.hasMatch()) << info;
    EXPECT_EQ(m.captured(1).toInt(), pages);
}
