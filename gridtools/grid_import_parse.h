#pragma once
// Text scanning shared by the grid import readers: lines with their
// numbers, free-format tokens and locale-independent numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grid_import_text {

// The next line of the text (LF, CR LF or a lone CR end it); line is
// the 1-based number of the line last given.
struct line_cursor {
    std::string_view text;
    std::size_t pos = 0;
    int64_t line = 0;
    bool next(std::string_view& out);
    bool at_end() const { return pos >= text.size(); }
};

// Free-format tokens separated by blanks, tabs, line ends and the extra
// separators given; line is the line of the token last given.
struct token_cursor {
    std::string_view text;
    std::string_view separators = "";
    std::size_t pos = 0;
    int64_t line = 1;
    bool next(std::string_view& out);
    // Moves to the start of the next line.
    void skip_line();
};

// The whole text as a real ("." as the decimal point, an optional sign,
// finite); false for anything else.
bool parse_real(std::string_view text, double& value);
// The number at the start of the text (after blanks); the rest is not
// looked at.
bool parse_leading_real(std::string_view text, double& value);
bool parse_int(std::string_view text, int64_t& value);
std::string_view trim(std::string_view text);
bool contains_ci(std::string_view text, std::string_view word, std::size_t& at);
std::string line_place(const std::string& file, int64_t line);

} // namespace grid_import_text

// "ncols x nrows" of counts computed from reals (grid_import.cpp).
std::string real_counts_text(double ncols, double nrows);

namespace grid_import_text {

} // namespace grid_import_text
