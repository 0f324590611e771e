/*
 * Cuts text into lines and tokens and reads numbers out of them for the import readers. The
 * cursors hand out views into the caller's text and count line ends as they pass, so a reader can
 * name the line of a failure. That text must outlive both the cursor and the views. The number
 * functions report failure by their result.
 */
#include "gridtools/grid_import_parse.h"

#include <cmath>

#include "core/number_text.h"
#include "platform/text_encoding.h"

namespace grid_import_text {

bool line_cursor::next(std::string_view& out)
{
    // A line end at the very end of the text does not produce a further empty line.
    if (pos >= text.size()) return false;
    const std::size_t end = find_line_end(text, pos);
    out = text.substr(pos, end - pos);
    pos = end + line_end_length(text, end);
    ++line;
    return true;
}

namespace {
// Line ends are left out because token_cursor has to count them.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
} // namespace

// Runs of separators count as one, so "1,,2" split at commas gives two tokens. The cursor stops
// directly behind the token, which import_dem needs to find its fixed-width fields.
bool token_cursor::next(std::string_view& out)
{
    for (;;) {
        if (pos >= text.size()) return false;
        const char c = text[pos];
        if (c == '\n' || c == '\r') {
            pos += line_end_length(text, pos);
            ++line;
        } else if (is_blank(c) || separators.find(c) != std::string_view::npos) {
            ++pos;
        } else {
            break;
        }
    }
    const std::size_t start = pos;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\n' || c == '\r' || is_blank(c) || separators.find(c) != std::string_view::npos) break;
        ++pos;
    }
    out = text.substr(start, pos - start);
    return true;
}

void token_cursor::skip_line()
{
    const std::size_t end = find_line_end(text, pos);
    // The last line has no successor, so the line number stays.
    if (end >= text.size()) {
        pos = text.size();
        return;
    }
    pos = end + line_end_length(text, end);
    ++line;
}

bool parse_real(std::string_view text, double& value)
{
    std::size_t used = 0;
    // The whole text must be used: "12abc" fails here, while parse_leading_real gives 12.
    return read_file_real_prefix(text, value, used) && used == text.size();
}

bool parse_leading_real(std::string_view text, double& value)
{
    std::size_t used = 0;
    return read_file_real_prefix(trim(text), value, used);
}

bool parse_int(std::string_view text, int64_t& value)
{
    return read_file_integer64(std::string(text), value);
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Folds only the letters A to Z. An empty word is found at 0, and at is left alone when nothing
// matches.
bool contains_ci(std::string_view text, std::string_view word, std::size_t& at)
{
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size()) {
            char a = text[i + k], b = word[k];
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            if (a != b) break;
            ++k;
        }
        if (k == word.size()) {
            at = i;
            return true;
        }
    }
    return false;
}

std::string line_place(const std::string& file, int64_t line)
{
    return " (" + file + ", line " + std::to_string(line) + ")";
}

} // namespace grid_import_text
