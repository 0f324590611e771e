#include <gtest/gtest.h>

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
