/*
 * Drives the text reader from opening a file to its end and pins what each read leaves behind. A
 * fixture with many notations is read three times, once for each style of line end, against one
 * table of expected fields, values and error boxes; smaller tests write their own bytes to a
 * temporary file. The usual order is open_file, then read_line, then field reads that use up the
 * current line, until end_of_file is set and the reader closes itself. Error boxes are caught by a
 * message_scope, so a test can count them and choose the answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/text_file_reader.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string fixture_path() { return test_env::data_folder() + "text_file_reader/notations.txt"; }

std::string write_temp(const std::string& name, const std::string& bytes)
{
    const std::string path = test_env::make_folder("askii") + name;
    test_env::write_file(path, bytes);
    return path;
}

// The first line of each error box shown, in order.
std::vector<std::string> box_headlines(const message_scope& shown)
{
    // When the text has no line break, find gives npos and substr takes the whole text, so
    // one-line boxes work too.
    std::vector<std::string> out;
    for (const auto& q : shown.questions) out.push_back(q.text.substr(0, q.text.find("\r\n")));
    return out;
}

// Selects the reader method that check_fixture calls for a line; both field kinds fill fields, the
// other three fill values.
enum class read_kind { fields, upper_fields, integers, booleans, reals };

// One data line of the fixture: where it is, how its fields are read and
// what they give, and the error boxes that the reads show.
struct expected_line {
    // Counted in the file, skipped lines included, so gaps in the table such as 10 to 12 show that
    // the reader counted what it passed over.
    int64_t line_number;
    read_kind kind;
    // The length of this list, or of values, is also the number of reads made on the line. A
    // trailing "" stands for one read after the line is used up.
    std::vector<std::string> fields;
    std::vector<double> values;
    std::vector<std::string> boxes;
};

// Headlines only, because the rest of a box holds the path and the line contents, which differ
// between the three copies of the fixture.
const std::string bad_int = "Attempting to read integer.";
const std::string bad_bool = "Reading boolean (Y/N) field";
const std::string bad_real = "Attempting to read r_type number.";

// Every data line of notations.txt. Lines 1, 2, 11 and 20 are skipped
// (comments and empty lines); the last line has no line end.
const std::vector<expected_line> fixture_lines = {
    {3, read_kind::fields, {""}, {}, {}},
    {4, read_kind::fields, {""}, {}, {}},
    {5, read_kind::fields, {"alpha", "two words", "x,?,?,y", "", "open", ""}, {}, {}},
    {6, read_kind::upper_fields, {"MIXED", "CASE", ""}, {}, {}},
    {7, read_kind::integers, {}, {12, -7, 3, 2147483647.0, -2147483648.0}, {}},
    {8, read_kind::integers, {}, {0, 0, 0, 0, 0}, {bad_int, bad_int, bad_int, bad_int, "Missing integer.", bad_int}},
    {9, read_kind::booleans, {}, {1, 1, 1, 1, 0, 0, 0, 0, 0},
     {bad_bool, "Missing boolean (Y/N) field", bad_bool}},
    {10, read_kind::reals, {}, {3.25, -0.5, 0.5, 5, 1000, 0.015, -45.5, 40, -12.5, 105.25}, {}},
    {12, read_kind::reals, {}, {30, 330, 150, 210, 45.5}, {}},
    {13, read_kind::reals, {}, {10.5, -10.5, 10.26, 0.01}, {}},
    {14, read_kind::reals, {}, {45.5, -12.26, 7, -0.5}, {}},
    {15, read_kind::reals, {}, {45.5, -12.26, 7, -0.5}, {}},
    {16, read_kind::reals, {},
     {-(1999 + 6 / 12.0), -2000.0, -(1999 + 11 / 12.0 + 30 / 365.0), -(1999 + 5 / 12.0 + 15 / 365.0),
      -(2000 + 1 / 365.0), -(1999 + 5 / 12.0 + 15 / 365.0), -(2000 + 5 / 12.0 + 15 / 365.0)},
     {}},
    {17, read_kind::reals, {}, {askii_missing_value, 5, askii_missing_value}, {}},
    // abc, 1/x/2000 (the day counts 0), N30, NE, ",5" (no number with "."
    // as the decimal point), 45°30 (minutes without their mark), 12.5.3,
    // and the empty field at the end of the line.
    {18, read_kind::reals, {}, {0, -(2000 - 1 / 365.0), 0, 0, 0, 45, 0, 0},
     {bad_real, bad_real, bad_real, bad_real, bad_real, bad_real, bad_real, "Missing r_type number.", bad_real}},
    {19, read_kind::fields, {"a", "b", "c", "d", ""}, {}, {}},
    {21, read_kind::fields, {"last", "1", ""}, {}, {}},
};

// Uses one reader for the whole file, so a field left over or a miscounted line shows up in the
// rows after it. The byte count at the end is measured against the LF fixture for all three
// copies: its 20 one-byte line ends are taken off and 21 times 2 is added, which gives the same
// total for LF, CR LF and CR.
void check_fixture(const std::string& path)
{
    askii_object reader(ask_to_abort);
    reader.open_file(path);
    ASSERT_TRUE(reader.is_open());
    for (const expected_line& row : fixture_lines) {
        SCOPED_TRACE("line " + std::to_string(row.line_number));
        // A new scope for each line keeps the boxes of one row apart from those of the next.
        message_scope shown;
        reader.read_line();
        ASSERT_FALSE(reader.end_of_file());
        EXPECT_EQ(reader.line_number(), row.line_number);
        // With CR LF or lone CR files, a line end that was not fully taken off would show here.
        EXPECT_EQ(reader.line_copy().find('\r'), std::string::npos);
        std::vector<std::string> fields;
        std::vector<double> values;
        switch (row.kind) {
        case read_kind::fields:
        case read_kind::upper_fields:
            for (std::size_t i = 0; i < row.fields.size(); ++i) {
                std::string f;
                if (row.kind == read_kind::fields) reader.read_field(f);
                else reader.read_field_upper(f);
                fields.push_back(f);
            }
            break;
        case read_kind::integers:
            for (std::size_t i = 0; i < row.values.size(); ++i) values.push_back(reader.read_integer());
            break;
        case read_kind::booleans:
            for (std::size_t i = 0; i < row.values.size(); ++i) values.push_back(reader.read_boolean() ? 1 : 0);
            break;
        case read_kind::reals:
            for (std::size_t i = 0; i < row.values.size(); ++i) {
                values.push_back(reader.read_real());
                EXPECT_EQ(reader.last_value_valid(), values.back() != askii_missing_value) << "field " << i;
            }
            break;
        }
        EXPECT_EQ(fields, row.fields);
        // The loop below indexes both lists, so a difference in length has to stop here.
        ASSERT_EQ(values.size(), row.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], row.values[i], 1e-9) << "field " << i;
        EXPECT_EQ(box_headlines(shown), row.boxes);
        // The expected number of reads must have used up the line exactly; text still standing
        // would mean that a field was split in the wrong place.
        EXPECT_TRUE(reader.current_line().empty()) << reader.current_line();
    }
    reader.read_line();
    EXPECT_TRUE(reader.end_of_file());
    // Reaching the end closes the file without a call to close_file, and all_lines relies on this
    // to leave its loop.
    EXPECT_FALSE(reader.is_open());
    EXPECT_TRUE(reader.current_line().empty());
    EXPECT_EQ(reader.line_number(), 21);
    // Each of the 21 lines counts its length + 2, whatever its line end.
    EXPECT_EQ(reader.byte_count(), static_cast<int64_t>(fs::file_size(fixture_path())) - 20 + 42);
    // A read on the closed reader gives the line ":" and leaves the end-of-file mark set. A reader
    // that was closed before its end gives ":" as well, but without the mark.
    reader.read_line();
    EXPECT_EQ(reader.current_line(), ":");
    EXPECT_TRUE(reader.end_of_file());
}

// Expects text with LF line ends only; a CR already in front of an LF would be doubled.
std::string with_crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Works on its own copy of the text and swaps byte for byte, so the length stays the same.
std::string with_cr(std::string text)
{
    for (char& c : text)
        if (c == '\n') c = '\r';
    return text;
}

// Reads every line and gives (current line, end of file, line number).
struct line_state {
    // A copy of the current line, which the next read replaces.
    std::string line;
    // True only in the last entry of a list, whose line is empty.
    bool end_of_file;
    int64_t line_number;
    // Lets EXPECT_EQ compare whole vectors of states in one step.
    bool operator==(const line_state&) const = default;
};
// GoogleTest prints a failed comparison through this operator; without it the states would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const line_state& s)
{
    return os << "{\"" << s.line << "\", " << s.end_of_file << ", " << s.line_number << "}";
}

// Stores the state after each read_line, including the one that meets the end. "a\n" gives {"a",
// false, 1} and then {"", true, 1}: the second read finds no further line and leaves the number
// alone.
std::vector<line_state> all_lines(const std::string& bytes)
{
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("lines.txt", bytes));
    std::vector<line_state> out;
    // Ends because the reader closes itself at the end of the file. If the file could not be
    // opened, the result is an empty list and not an endless loop.
    while (reader.is_open()) {
        reader.read_line();
        out.push_back({std::string(reader.current_line()), reader.end_of_file(), reader.line_number()});
    }
    return out;
}

// The source tree's error table, found from this file's path, while alive.
struct installed_error_table {
    // Initialised before the constructor body runs, so it holds the folder as it was before the
    // change.
    std::string saved = program_folder;
    installed_error_table()
    {
        program_folder = test_env::source_root();
    }
    // Puts the folder back however the test ends, also when an ASSERT returns early.
    ~installed_error_table() { program_folder = saved; }
};

} // namespace

TEST(TextFileReaderFixture, EveryNotationWithLfLineEnds) { check_fixture(fixture_path()); }

TEST(TextFileReaderFixture, EveryNotationWithCrLfLineEnds)
{
    check_fixture(write_temp("notations_crlf.txt", with_crlf(test_env::read_file(fixture_path()))));
}

TEST(TextFileReaderFixture, EveryNotationWithCrLineEnds)
{
    // Turning each LF into a CR keeps every line number, so the same table of rows applies.
    check_fixture(write_temp("notations_cr.txt", with_cr(test_env::read_file(fixture_path()))));
}

// Data files travel between machines: their numbers read with "." and no
// grouping in a locale that writes 1.234,5, and the locale is left as it
// was.
TEST(TextFileReaderFixture, NumbersIgnoreTheLocale)
{
    const locale_separators saved = current_locale_separators();
    // The comma becomes the decimal sign and the point the grouping sign, the reverse of what the
    // fixture uses. A reader that asked the locale would misread numbers such as 3.25.
    set_locale_separators({",", "."});
    check_fixture(fixture_path());
    EXPECT_EQ(current_locale_separators().decimal, ",");
    EXPECT_EQ(current_locale_separators().thousand, ".");
    // Reached even when an ASSERT in check_fixture fails, since that returns from the helper only.
    set_locale_separators(saved);
}

TEST(TextFileReaderFixture, ControlCharactersBecomeBlanksWhileTheCopyKeepsThem)
{
    askii_object reader(ask_to_abort);
    // The expected copy is written in pieces because a hex escape takes in all hex digits after
    // it: "\xBF" would swallow the "c" and "\x01" the "d". Its length of 8 is given because the
    // text holds a zero byte, where a plain literal would end.
    reader.open_file(fixture_path());
    while (reader.line_number() < 19) reader.read_line();
    // The line is no UTF-8 (byte 255), so it was read as Windows-1252.
    EXPECT_EQ(reader.line_copy(), std::string("a\0b\xC3\xBF" "c\x01" "d", 8));
    // The zero byte, byte 255 and byte 1 each become one blank, although byte 255 takes two bytes
    // in the UTF-8 copy.
    EXPECT_EQ(reader.current_line(), "a b c d");
}

// Each row lists the states that all_lines must give, the end of file included. Empty lines and
// lines with a colon in the first column are passed over but counted.
TEST(TextFileReaderLines, DataLineRules)
{
    struct row {
        const char* name;
        std::string bytes;
        std::vector<line_state> expected;
    };
    const std::vector<row> rows = {
        {"empty file", "", {{"", true, 0}}},
        {"one line", "a\n", {{"a", false, 1}, {"", true, 1}}},
        {"no final line end", "a", {{"a", false, 1}, {"", true, 1}}},
        {"empty last line", "a\n\n", {{"a", false, 1}, {"", true, 2}}},
        {"blank last line", "a\n   \n", {{"a", false, 1}, {"", true, 2}}},
        {"comment-only last line", "a\n{x}", {{"a", false, 1}, {"", true, 2}}},
        {"leading empty lines", "\n\r\n\nb", {{"b", false, 4}, {"", true, 4}}},
        {"comment, note, data", "\n:comment\n  {note}\n1 2 3", {{"", false, 3}, {"1 2 3", false, 4}, {"", true, 4}}},
        {"colon only counts first", " :x\n", {{" :x", false, 1}, {"", true, 1}}},
        {"lone CR ends a line", "a\rb\n", {{"a", false, 1}, {"b", false, 2}, {"", true, 2}}},
        {"CR lines with an empty one", "a\r\rb\r", {{"a", false, 1}, {"b", false, 3}, {"", true, 3}}},
        {"LF then CR is two line ends", "a\n\rb", {{"a", false, 1}, {"b", false, 3}, {"", true, 3}}},
        {"byte-order mark", "\xEF\xBB\xBF" "12 3\n", {{"12 3", false, 1}, {"", true, 1}}},
    };
    for (const row& r : rows) EXPECT_EQ(all_lines(r.bytes), r.expected) << r.name;
}

// The reader fills its buffer 64 KiB at a time: a CR that is the last
// byte of a fill is told apart from CR LF by the byte after it.
TEST(TextFileReaderLines, LineEndAtTheEndOfABufferFill)
{
    // 65535 letters put the CR at byte 65536, the last one of the first fill, so the byte that
    // decides its meaning comes with the second fill.
    const std::string first(64 * 1024 - 1, 'a');
    for (const char* after : {"\r\nb", "\rb", "\r\rb"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(after)));
        const std::vector<line_state> lines = all_lines(first + after);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].line, first);
        EXPECT_EQ(lines[1].line, "b");
        EXPECT_EQ(lines[1].line_number, std::string(after) == "\r\rb" ? 3 : 2);
        EXPECT_TRUE(lines[2].end_of_file);
    }
}

TEST(TextFileReaderLines, CommentsCanBeSwitchedOff)
{
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("c.txt", "5 {6}\n5 {6}\n"));
    reader.read_line();
    // Only the braces and what they enclose are cut; the blank before them stays.
    EXPECT_EQ(reader.current_line(), "5 ");
    // Takes effect from the next read_line; the line already read is not changed.
    reader.set_comments(false);
    reader.read_line();
    EXPECT_EQ(reader.current_line(), "5 {6}");
    // Opening again switches them back on.
    reader.open_file(write_temp("c.txt", "5 {6}\n"));
    EXPECT_TRUE(reader.comments());
}

TEST(TextFileReaderLines, VeryLongLinesAreSplitInFull)
{
    // 300000 numbers on one line without a line end, tabs and blanks mixed,
    // then one field of 2 MB.
    std::string line;
    int64_t expected_sum = 0;
    for (int i = 0; i < 300000; ++i) {
        // Two numbers out of three are followed by a tab and a blank, which together must count as
        // one separator. If they did not, empty fields would raise the count above 300000.
        line += std::to_string(i % 1000) + (i % 3 ? "\t " : " ");
        // 300 rounds of 0 to 999 add up to 300 times 499500, which is 149850000.
        expected_sum += i % 1000;
    }
    // A blank after the last field would stay on the line.
    while (line.back() == ' ' || line.back() == '\t') line.pop_back();
    // 2 MB is 32 times the 64 KiB of one fill, so the field has to be put together from many
    // pieces.
    const std::string big(2 * 1024 * 1024, 'z');
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("long.txt", line + "\n" + big));
    reader.read_line();
    int64_t sum = 0;
    int count = 0;
    message_scope shown;
    while (!reader.current_line().empty()) {
        sum += reader.read_integer();
        ++count;
        // Stops a reader that no longer uses up its line; the count of 300001 then fails the check
        // below.
        if (count > 300000) break;
    }
    EXPECT_EQ(count, 300000);
    EXPECT_EQ(sum, expected_sum);
    EXPECT_TRUE(shown.messages.empty());
    reader.read_line();
    std::string field;
    reader.read_field(field);
    EXPECT_EQ(field, big);
    reader.read_line();
    EXPECT_TRUE(reader.end_of_file());
}

TEST(TextFileReaderLines, ClosedReaderGivesColonLines)
{
    askii_object reader(ask_to_abort);
    reader.read_line();
    EXPECT_EQ(reader.current_line(), ":");
    // Without an open file there is no end to reach, so a loop that waits only for end_of_file
    // would not finish after a failed open.
    EXPECT_FALSE(reader.end_of_file());
    reader.open_file(write_temp("a.txt", "x\n"));
    reader.close_file();
    reader.read_line();
    EXPECT_EQ(reader.current_line(), ":");
    EXPECT_FALSE(reader.end_of_file());
}

TEST(TextFileReaderFixedRecords, RecordsIgnoreLineEnds)
{
    // Both halves are 40 characters long, and with two CR LF pairs the file has 84 bytes. A record
    // takes 80 bytes wherever the line ends fall.
    const std::string one = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const std::string two = "EFGHIJKLMNOPQRSTUVWXYZ9876543210!#$%&()*";
    ASSERT_EQ(one.size(), 40u);
    ASSERT_EQ(two.size(), 40u);
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("cards.txt", one + "\r\n" + two + "\r\n"));
    reader.set_fixed_record_mode(true);
    reader.read_line();
    // The first record is 40 characters, the CR and LF as two blanks, and 38 characters of the
    // second half. The copy below keeps the real line end.
    EXPECT_EQ(reader.current_line(), one + "  " + two.substr(0, 38));
    EXPECT_EQ(reader.line_copy(), one + "\r\n" + two.substr(0, 38));
    EXPECT_EQ(reader.line_number(), 1);
    reader.read_line();
    // The four bytes left over, two characters and a CR LF, form a short record that is not padded
    // to 80.
    EXPECT_EQ(reader.current_line(), two.substr(38) + "  ");
    EXPECT_EQ(reader.line_number(), 2);
    reader.read_line();
    EXPECT_TRUE(reader.end_of_file());
    // Each record counts its length plus 2, as lines do: 80 + 2 and 4 + 2.
    EXPECT_EQ(reader.byte_count(), 82 + 6);
}

TEST(TextFileReaderFixedRecords, ColumnReads)
{
    // One card: name, an integer, a western longitude, a bearing, a
    // missing mark, a spaced integer, blank columns, a bad integer and a
    // bad real, padded to 80 columns.
    std::string card = std::string("STA-001 ") + "  12" + "  45.5W " + "  N30E  " + "   -    " + "  1 2   " +
                       "        " + "  12x   " + "  abc   ";
    // The fields stand in columns 1-8, 9-12, 13-20, 21-28, 29-36, 37-44, 45-52 (blank), 53-60 and
    // 61-68. The tests below use these numbers, so a changed width shifts all the later ones.
    ASSERT_EQ(card.size(), 68u);
    card.resize(79, ' ');
    // Marks column 80, so that a cut at the end of the record can be seen.
    card += 'Z';
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("card.txt", card + card));
    reader.set_fixed_record_mode(true);
    reader.read_line();
    ASSERT_EQ(reader.current_line(), card);

    std::string text;
    reader.copy_columns(1, 7, text);
    EXPECT_EQ(text, "STA-001");
    // Blanks at the end are dropped, which leaves nothing here, while blanks in front stay, as the
    // five before the "Z" show.
    reader.copy_columns(45, 52, text);
    EXPECT_EQ(text, "") << "blank columns";
    reader.copy_columns(75, 200, text);
    EXPECT_EQ(text, "     Z") << "cut at the line's end";
    // Columns count from 1, so column 5 is index 4 of the string.
    reader.copy_columns(5, 200, text);
    EXPECT_EQ(text, card.substr(4));

    struct int_case {
        int first, last;
        bool ok;
        int32_t value;
    };
    // Columns 37 to 44 hold "1 2" and read as 12, because blanks inside the columns are left out.
    // Blank columns and text that is no integer fail with 0.
    for (const int_case& c : std::vector<int_case>{{9, 12, true, 12}, {37, 44, true, 12}, {45, 52, false, 0},
                                                   {53, 60, false, 0}, {1, 8, false, 0}}) {
        message_scope shown;
        // A start value that no case expects, so the check shows that the call sets the output on
        // failure too.
        int32_t v = -99;
        EXPECT_EQ(reader.integer_at_columns(c.first, c.last, v), c.ok) << c.first;
        EXPECT_EQ(v, c.value) << c.first;
        EXPECT_TRUE(shown.messages.empty()) << "no box for columns " << c.first;
    }

    struct real_case {
        int first, last;
        bool ok;
        double value;
        std::size_t boxes;
    };
    // Unlike integers, a real that cannot be read ("abc") shows a box and returns true with 0. The
    // lone "-" gives the missing value and false, and blank columns give 0 and false, both without
    // a box.
    for (const real_case& c : std::vector<real_case>{{13, 20, true, -45.5, 0},
                                                     {21, 28, true, 30, 0},
                                                     {29, 36, false, askii_missing_value, 0},
                                                     {45, 52, false, 0, 0},
                                                     {61, 68, true, 0, 1}}) {
        message_scope shown;
        double v = -99;
        EXPECT_EQ(reader.real_at_columns(c.first, c.last, v), c.ok) << c.first;
        EXPECT_DOUBLE_EQ(v, c.value) << c.first;
        EXPECT_EQ(shown.questions.size(), c.boxes) << c.first;
    }
}

TEST(TextFileReaderFixedRecords, ColumnsAreCharactersInBothDegreeSignEncodings)
{
    // The same card twice: with the 8-bit degree sign and in UTF-8, where
    // it takes two bytes. Both must be 80 columns with the same layout.
    std::string card = "  45\xB0" "30'0\"";
    // resize counts bytes. The first card is 79 bytes plus "X"; the second needs 80 plus "X",
    // because its degree sign takes two bytes. Both are 80 characters long.
    card.resize(79, ' ');
    card += 'X';
    std::string utf8_card = "  45\xC2\xB0" "30'0\"";
    utf8_card.resize(80, ' ');
    utf8_card += 'X';
    askii_object reader(ask_to_abort);
    // The cards follow each other without a line end, so a record cut by bytes would lose the
    // second card's "X" and leave it as a third record.
    reader.open_file(write_temp("degrees.txt", card + utf8_card));
    reader.set_fixed_record_mode(true);
    for (int record = 1; record <= 2; ++record) {
        SCOPED_TRACE(record);
        reader.read_line();
        std::string text;
        reader.copy_columns(80, 80, text);
        EXPECT_EQ(text, "X");
        double v = 0;
        EXPECT_TRUE(reader.real_at_columns(1, 12, v));
        // 45 degrees, 30 minutes and 0 seconds are 45 + 30/60 = 45.5.
        EXPECT_DOUBLE_EQ(v, 45.5);
    }
    reader.read_line();
    EXPECT_TRUE(reader.end_of_file());
    // The position counts bytes of the file, unlike the columns, so the UTF-8 card adds 81.
    EXPECT_EQ(reader.byte_count(), (80 + 2) + (81 + 2));
}

TEST(TextFileReaderErrorBox, NamesFileLineAndContents)
{
    const std::string path = fixture_path();
    askii_object reader(ask_to_abort);
    reader.open_file(path);
    while (reader.line_number() < 8) reader.read_line();
    message_scope shown;
    // "No" lets the read carry on and return 0.
    shown.answer = dialog_result::no;
    EXPECT_EQ(reader.read_integer(), 0);
    ASSERT_EQ(shown.questions.size(), 1u);
    const auto& box = shown.questions[0];
    EXPECT_EQ(box.kind, dialog_kind::error);
    EXPECT_EQ(box.buttons, dialog_button::yes | dialog_button::no);
    // The contents show the whole line as it was read, including the "12x" that read_integer was
    // taking from it.
    EXPECT_EQ(box.text, "Attempting to read integer.\r\n"
                        " File = " + path + "\r\n"
                        " Line Number = 8\r\n"
                        " Line Contents = -->12x 2147483648 1.5 1,000<--\r\n"
                        "\r\n"
                        "Do you want to abort?");
}

TEST(TextFileReaderErrorBox, GroupedLineNumberAndLongOrControlLines)
{
    std::string bytes;
    // 1233 skipped lines put the long line at number 1234, the smallest kind of number in which
    // the thousands separator shows. One read_line passes over them all.
    for (int i = 0; i < 1233; ++i) bytes += ":skipped\n";
    // 600 characters, of which the box shows the first 500 and then "...".
    const std::string long_line = "x" + std::string(599, 'y');
    // The length of 5 keeps the zero byte in the string. The box shows it and the tab as blanks.
    bytes += long_line + "\n" + std::string("a\0b\tc", 5) + "\n";
    askii_object reader(ask_to_abort);
    reader.open_file(write_temp("many.txt", bytes));
    message_scope shown;
    reader.read_line();
    reader.read_integer();
    reader.read_line();
    reader.read_integer();
    ASSERT_EQ(shown.questions.size(), 2u);
    EXPECT_NE(shown.questions[0].text.find("\r\n Line Number = 1,234\r\n"), std::string::npos);
    EXPECT_NE(shown.questions[0].text.find("-->" + long_line.substr(0, 500) + "...<--"), std::string::npos);
    EXPECT_NE(shown.questions[1].text.find("\r\n Line Number = 1,235\r\n Line Contents = -->a b c<--"),
              std::string::npos)
        << shown.questions[1].text;
}

TEST(TextFileReaderErrorBox, AnswerAndStatus)
{
    // Only gives the monitor a panel to write to; the test checks the monitor's state and not the
    // text.
    struct recording_panel : status_panel {
        std::string text;
        void set_caption(const std::string& t) override { text = t; }
        std::string caption() const override { return text; }
        void repaint_now() override {}
    } panel;
    TStatusMonitor monitor;
    monitor.SetPanel(&panel);
    // The monitor is a local object, so the global pointer has to be put back before the test ends
    // or it would dangle.
    TStatusMonitor* saved = current_status_monitor;
    current_status_monitor = &monitor;
    askii_object reader(ask_to_abort);
    for (dialog_result answer : {dialog_result::yes, dialog_result::no}) {
        // Set again for each answer, so that the state done can only come from report_error. Both
        // answers lead to it.
        monitor.SetState(TStatusState::running);
        message_scope shown;
        shown.answer = answer;
        EXPECT_EQ(reader.report_error("Bad."), answer == dialog_result::yes);
        EXPECT_EQ(monitor.GetState(), TStatusState::done);
    }
    // Unattended: logged, never waiting, answered Yes.
    batch_mode = true;
    {
        message_scope shown;
        // True is the same result that Yes gives, so an unattended run stops at a bad file and
        // does not wait.
        EXPECT_TRUE(reader.report_error("Bad."));
        EXPECT_TRUE(shown.questions.empty());
    }
    // batch_mode is global; left on, it would keep later tests from seeing their boxes.
    batch_mode = false;
    current_status_monitor = saved;
}

TEST(TextFileReaderOpen, ErrorsAndTheirScreens)
{
    // error_screen_text takes its texts from the table under program_folder, so the folder must
    // point at the source tree before the first open_file.
    installed_error_table table;
    {
        message_scope shown;
        askii_object reader(ask_to_abort);
        const io_error error = reader.open_file("");
        EXPECT_FALSE(reader.is_open());
        EXPECT_TRUE(shown.messages.empty()) << "the reader shows nothing itself";
        EXPECT_EQ(error.code, io_error_code::not_found);
        EXPECT_EQ(error.text, error_screen_text(1025, ""));
        // rfind with position 0 looks only at the start, so this tests for a prefix.
        EXPECT_EQ(error.text.rfind("No File Name Given:", 0), 0u);
    }
    const std::string folder = test_env::make_folder("open");
    // The second name is the folder itself: it exists, but it cannot be opened as a text file and
    // has to give the same error as a missing one.
    for (const std::string& name : {folder + "missing.txt", folder}) {
        message_scope shown;
        askii_object reader(ask_to_abort);
        const io_error error = reader.open_file(name);
        EXPECT_FALSE(reader.is_open()) << name;
        EXPECT_TRUE(shown.messages.empty()) << name;
        EXPECT_EQ(error.code, io_error_code::cannot_open) << name;
        const std::string detail = "File Name = \"" + name + "\"";
        EXPECT_EQ(error.text, error_screen_text(1026, detail));
        EXPECT_EQ(error.text.rfind("Unable To Open File:", 0), 0u);
        EXPECT_NE(error.text.find(detail), std::string::npos);
        // Reads twice, because the state after a failed open must stay the same on each further
        // read.
        for (int i = 0; i < 2; ++i) {
            reader.read_line();
            EXPECT_EQ(reader.current_line(), ":");
            EXPECT_FALSE(reader.end_of_file());
        }
    }
    // Built without a question function; opening works the same way.
    askii_object reader;
    EXPECT_FALSE(reader.open_file(write_temp("ok.txt", "1\n")).failed());
    EXPECT_TRUE(reader.is_open());
}

// A reader whose owner gives it no question asks nobody: the bad field
// goes to the status line and the answer is the unattended Yes.
TEST(TextFileReaderQuestion, UnaskedBadFieldIsLoggedAndAborts)
{
    test_env::status_capture status;
    message_scope shown;
    askii_object reader;
    reader.open_file(write_temp("bad.txt", "x\n"));
    reader.read_line();
    // Returns 0 even though the answer is to abort: the read itself does not throw or stop, and
    // its caller has to act on the answer.
    EXPECT_EQ(reader.read_integer(), 0);
    EXPECT_TRUE(shown.messages.empty());
    const std::string expected = "ERROR: Attempting to read integer.\r\n File = " + reader.file_name() +
                                 "\r\n Line Number = 1\r\n Line Contents = -->x<--\r\n\r\nDo you want to abort?";
    // Searches the captured lines, since other status lines may come before or after this one.
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), expected), status.lines.end());
}
