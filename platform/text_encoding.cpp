/*
 * Checks, converts and splits text so that the rest of the program can work on UTF-8 with uniform
 * line handling. File text passes through the validator first and is converted only where that
 * fails, one line at a time. Both the Windows-1252 and the UTF-16 converter turn their input into
 * code points and hand these to one encoder. The two line-end helpers drive decoding and splitting
 * in memory, while the stream reader applies the same rules to characters as they arrive.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <istream>

bool is_valid_utf8(std::string_view s)
{
    size_t i = 0, n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; continue; }
        int len;
        uint32_t cp;
        // The lead byte gives the length and the top bits of the code point. E2 82 AC starts with
        // 2, then becomes 0x82 and finally 0x20AC as each following byte adds six bits.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the text is invalid, and the check keeps the loop below
        // within bounds.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

namespace {
// Code points of bytes 0x80..0x9F in Windows-1252; 0 marks the five
// bytes that the code page leaves undefined (they map to themselves).
constexpr uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

void append_utf8(std::string& out, uint32_t cp)
{
    // Each byte after the first carries six bits. U+00E9 takes two bytes: 0xC0 | 3 and 0x80 |
    // 0x29, that is C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp1252_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        uint32_t cp = c;
        // Outside 0x80 to 0x9F the byte value is already the code point. 0x80 becomes U+20AC,
        // while the undefined 0x81 stays U+0081.
        if (c >= 0x80 && c < 0xA0 && cp1252_high[c - 0x80] != 0)
            cp = cp1252_high[c - 0x80];
        append_utf8(out, cp);
    }
    return out;
}

std::string decode_file_text(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    std::size_t start = 0;
    // Copied apart from the first line: if that line needs decoding from Windows-1252, the mark
    // would otherwise turn into three visible characters.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        out.append(bytes.substr(0, 3));
        start = 3;
    }
    while (start < bytes.size()) {
        const std::size_t end = find_line_end(bytes, start);
        const std::string_view line = bytes.substr(start, end - start);
        // Judged line by line, a stray E9 byte becomes C3 A9 without garbling the valid UTF-8 on
        // other lines.
        if (is_valid_utf8(line)) out.append(line);
        else out += cp1252_to_utf8(line);
        const std::size_t end_length = line_end_length(bytes, end);
        out.append(bytes.substr(end, end_length));
        // end_length is 0 only when end is the end of the text, so each pass either moves forward
        // or finishes the loop.
        start = end + end_length;
    }
    return out;
}

std::size_t find_line_end(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r') return i;
    return text.size();
}

std::size_t line_end_length(std::string_view text, std::size_t i)
{
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = find_line_end(text, start);
        lines.emplace_back(text.substr(start, end - start));
        // Two line ends in a row give an empty line between them: "a\r\n\nb" yields "a", "" and
        // "b".
        start = end + line_end_length(text, end);
    }
    return lines;
}

bool read_text_line(std::istream& in, std::string& line)
{
    using traits = std::istream::traits_type;
    line.clear();
    // Reading from the buffer directly bypasses the stream's own bookkeeping, so this function has
    // to set eofbit and failbit itself.
    std::streambuf* buffer = in.rdbuf();
    // Also ends a loop after a last line without a line end: that call set eofbit, so the next one
    // stops here.
    if (!in.good() || !buffer) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (;;) {
        const traits::int_type c = buffer->sbumpc();
        if (traits::eq_int_type(c, traits::eof())) {
            // A last line without a line end still counts.
            if (line.empty()) {
                in.setstate(std::ios::eofbit | std::ios::failbit);
                return false;
            }
            in.setstate(std::ios::eofbit);
            return true;
        }
        if (c == '\n') return true;
        if (c == '\r') {
            // The next character is only looked at, and consumed only if it is LF. After a lone CR
            // it stays in the buffer as the start of the next line.
            if (traits::eq_int_type(buffer->sgetc(), traits::to_int_type('\n'))) buffer->sbumpc();
            return true;
        }
        line += traits::to_char_type(c);
    }
}

utf16_order utf16_byte_order(std::string_view head, std::size_t& mark_length)
{
    mark_length = 0;
    if (head.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            mark_length = 2;
            return utf16_order::little;
        }
        if (b0 == 0xFE && b1 == 0xFF) {
            mark_length = 2;
            return utf16_order::big;
        }
    }
    // Without a mark: text of the first characters that all have a zero
    // high byte (ASCII) shows its byte order by where the zeros stand.
    const std::size_t pairs = std::min<std::size_t>(head.size() / 2, 16);
    // One pair is too little evidence to tell UTF-16 from 8-bit data that happens to hold a zero.
    if (pairs < 2) return utf16_order::none;
    // Every pair examined must fit an order for it to survive. With at least two pairs both cannot
    // hold, since one needs the first byte nonzero and the other needs it zero.
    bool little = true, big = true;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char a = head[2 * i], b = head[2 * i + 1];
        little = little && a != 0 && b == 0;
        big = big && a == 0 && b != 0;
    }
    return little ? utf16_order::little : big ? utf16_order::big : utf16_order::none;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian)
{
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    auto unit_at = [&](std::size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
    };
    const std::size_t n = bytes.size() / 2 * 2;
    for (std::size_t i = 0; i < n; i += 2) {
        uint32_t cp = unit_at(i);
        // n is even, so i + 2 < n guarantees a complete second unit to read.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < n) {
            const uint32_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate supplies ten bits above 0x10000. D83D DE00 gives 0x10000 + 0xF400
                // + 0x200 = 0x1F600, and the extra step over i skips the second unit.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate without its partner becomes the replacement character.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        append_utf8(out, cp);
    }
    return out;
}
