#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

TEST(TextEncoding, Utf8Validity)
{
    struct { std::string bytes; bool valid; } cases[] = {
        {"plain ascii", true},
        {"caf\xC3\xA9", true},                 // é
        {"\xE2\x82\xAC", true},                // €
        {"\xF0\x9F\x98\x80", true},            // a four-byte character
        {"caf\xE9", false},                    // é in Windows-1252
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xED\xA0\x80", false},               // a surrogate
        {"\xE2\x82", false},                   // cut short
        {"\xF4\x90\x80\x80", false},           // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, Cp1252DecodesTheWindowsCodePage)
{
    // 45° in Windows-1252, the euro sign, curly quotes and an undefined byte.
    EXPECT_EQ(cp1252_to_utf8("45\xB0"), "45\xC2\xB0");
    EXPECT_EQ(cp1252_to_utf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(cp1252_to_utf8("\x93q\x94"), "\xE2\x80\x9Cq\xE2\x80\x9D");
    EXPECT_EQ(cp1252_to_utf8("\x81"), "\xC2\x81");
}

TEST(TextEncoding, FileTextKeepsUtf8AndDecodesTheRest)
{
    EXPECT_EQ(decode_file_text("45\xC2\xB0N"), "45\xC2\xB0N");
    EXPECT_EQ(decode_file_text("45\xB0N"), "45\xC2\xB0N");
}

// One Windows-1252 line in a UTF-8 file spoils only itself: each line is
// decoded on its own, whatever its line end, and the line ends stay.
TEST(TextEncoding, FileTextIsDecodedLineByLine)
{
    const std::string utf8_line = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // Grüße €
    const std::string cp1252_line = "caf\xE9 45\xB0";                      // café 45° in Windows-1252
    const std::string decoded = "caf\xC3\xA9 45\xC2\xB0";
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        EXPECT_EQ(decode_file_text(utf8_line + end + cp1252_line + end + utf8_line),
                  utf8_line + end + decoded + end + utf8_line);
        EXPECT_EQ(decode_file_text(cp1252_line + end + end + utf8_line + end),
                  decoded + end + end + utf8_line + end);
    }
    // A byte-order mark stays one, even when its line is Windows-1252.
    EXPECT_EQ(decode_file_text("\xEF\xBB\xBF" + cp1252_line + "\n" + utf8_line),
              "\xEF\xBB\xBF" + decoded + "\n" + utf8_line);
    // A character cut by a line end makes both lines Windows-1252.
    EXPECT_EQ(decode_file_text("a\xC3\nb\xA9"), "a\xC3\x83\nb\xC2\xA9");
}

// LF, CR LF and a lone CR all end a line; a last line without a line end
// counts, a line end at the end of the text adds no empty line.
struct line_case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

const std::vector<line_case> line_cases = {
    {"empty text", "", {}},
    {"one line without a line end", "a", {"a"}},
    {"LF", "a\nb\n", {"a", "b"}},
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"lone CR", "a\rb\r", {"a", "b"}},
    {"lone CR, last line open", "a\rb", {"a", "b"}},
    {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"empty lines", "\n\r\n\r", {"", "", ""}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"LF CR", "a\n\rb", {"a", "", "b"}},
    {"blanks and tabs kept", " a\t\r\n", {" a\t"}},
};

TEST(TextLines, SplitLines)
{
    for (const line_case& c : line_cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.name;
}

TEST(TextLines, ReadTextLineFromAStream)
{
    for (const line_case& c : line_cases) {
        std::istringstream in(c.text);
        std::vector<std::string> lines;
        std::string line;
        while (read_text_line(in, line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_TRUE(line.empty()) << c.name;
        EXPECT_FALSE(read_text_line(in, line)) << c.name;
    }
}

TEST(TextEncoding, Utf16ByteOrderAndDecoding)
{
    using namespace std::string_literals;
    struct order_case {
        const char* name;
        std::string head;
        utf16_order order;
        std::size_t mark;
    };
    const order_case orders[] = {
        {"LE mark", "\xFF\xFE~\0V\0"s, utf16_order::little, 2},
        {"BE mark", "\xFE\xFF\0~\0V"s, utf16_order::big, 2},
        {"LE zeros", "~\0V\0\r\0\n\0"s, utf16_order::little, 0},
        {"BE zeros", "\0~\0V\0\r\0\n"s, utf16_order::big, 0},
        {"8-bit text", "~VERSION"s, utf16_order::none, 0},
        {"UTF-8 mark", "\xEF\xBB\xBF~V"s, utf16_order::none, 0},
        {"one character only", "~\0"s, utf16_order::none, 0},
    };
    for (const order_case& c : orders) {
        std::size_t mark = 99;
        EXPECT_EQ(utf16_byte_order(c.head, mark), c.order) << c.name;
        EXPECT_EQ(mark, c.mark) << c.name;
    }
    // "Ö" U+00D6, "€" U+20AC, a surrogate pair for U+1F600, then an unpaired
    // low surrogate and an odd last byte.
    const std::string le = "\xD6\x00\xAC\x20\x3D\xD8\x00\xDE\x00\xDC\x41"s;
    EXPECT_EQ(utf16_to_utf8(le, false), "\xC3\x96\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
    std::string be;
    for (std::size_t i = 0; i + 1 < le.size(); i += 2) be += std::string{le[i + 1], le[i]};
    EXPECT_EQ(utf16_to_utf8(be, true), utf16_to_utf8(le, false));
}
