#pragma once
// Text in memory is UTF-8. Files from Windows machines are often in
// code page 1252, and a file edited on both may mix the two, so file text
// is decoded line by line: a line that is valid UTF-8 is taken as it
// stands, any other line is decoded from Windows-1252.
//
// Line ends are LF, CR LF and a lone CR alike, in every text file read;
// the routines below are the one place that says so.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

bool is_valid_utf8(std::string_view bytes);
// Appends the code point (at most U+10FFFF, no surrogate) as UTF-8.
void append_utf8(std::string& out, uint32_t code_point);
std::string cp1252_to_utf8(std::string_view bytes);
// Each line (line ends kept as they are) as it stands when it is valid
// UTF-8, otherwise decoded from Windows-1252. A UTF-8 byte-order mark at
// the start is kept and does not count as part of the first line.
std::string decode_file_text(std::string_view bytes);

// UTF-16 text files: the byte order shown by a byte-order mark at the
// start of a file (mark_length 2) or, without one, by the zero high bytes
// of its first characters (mark_length 0); none for 8-bit text.
enum class utf16_order { none, little, big };
utf16_order utf16_byte_order(std::string_view head, std::size_t& mark_length);
// UTF-16 code units (without the mark) as UTF-8; an unpaired surrogate
// becomes U+FFFD and an odd last byte is dropped.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

// The index of the first CR or LF at or after from; text.size() when
// there is none.
std::size_t find_line_end(std::string_view text, std::size_t from);
// The length of the line end that starts at text[i]: 2 for CR LF, 1 for
// a lone LF or CR, 0 for any other byte or past the end.
std::size_t line_end_length(std::string_view text, std::size_t i);
// The lines of a text without their line ends; a last line without a
// line end counts, an empty text has no lines.
std::vector<std::string> split_lines(std::string_view text);
// The next line of a stream without its line end; false (and an empty
// line) when the stream has no more characters.
bool read_text_line(std::istream& in, std::string& line);

