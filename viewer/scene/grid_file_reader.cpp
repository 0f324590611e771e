// The grid text file as the viewer reads it.
#include "viewer/scene/grid_file_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/number_text.h"
#include "viewer/window/viewer_text.h"
#include "platform/safe_file_write.h"

namespace {

// The lines of the text, each without its line end.
class line_cursor {
public:
    // The cursor keeps a reference to the text, and the views handed out by next() point into it,
    // so the string must outlive both.
    explicit line_cursor(const std::string& text) : text_(text) {}
    bool next(std::string_view& line)
    {
        // A final line end opens no extra empty line: "1\n2\n" gives two lines, the same as
        // "1\n2".
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) end = text_.size();
        line = std::string_view(text_).substr(pos_, end - pos_);
        // trimmed() strips only spaces and tabs, so a carriage return left here would make the
        // number parsers refuse each line of a CRLF file.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        ++number_;
        return true;
    }
    // Lines from the current position to the end.
    int64_t remaining() const
    {
        if (pos_ >= text_.size()) return 0;
        int64_t n = 0;
        for (size_t i = pos_; i < text_.size(); ++i)
            if (text_[i] == '\n') ++n;
        // A last line without its line end still counts, so the result equals the number of
        // further next() calls that succeed.
        if (text_.back() != '\n') ++n;
        return n;
    }
    long number() const { return number_; }

private:
    const std::string& text_;
    size_t pos_ = 0;
    long number_ = 0;
};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool parse_real(std::string_view text, double& value)
{
    text = trimmed(text);
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (*begin == '+') ++begin;
    auto r = std::from_chars(begin, end, value);
    // The number must use up the whole text. std::from_chars also reads "inf" and "nan", which are
    // refused here because a node value must be finite.
    if (r.ec == std::errc() && r.ptr == end) return std::isfinite(value);
    // The '.' and ',' number format of the read (grouping allowed).
    return try_str_to_real(std::string(text), value) && std::isfinite(value);
}

bool parse_count(std::string_view text, int32_t& value)
{
    text = trimmed(text);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto r = std::from_chars(begin, end, value);
    // A count such as "12.5" fails because parsing stops at the point, and one too large for 32
    // bits fails through the error code.
    return begin != end && r.ec == std::errc() && r.ptr == end;
}

io_error bad_line(const std::string& what, std::string_view line, long number)
{
    // At most 40 characters of the line are quoted, which keeps the message short when the file is
    // not a grid at all.
    return io_error(io_error_code::bad_format,
                    "\"" + std::string(line.substr(0, 40)) + "\" is not a valid " + what + " (line " +
                        std::to_string(number) + ")");
}

} // namespace

io_result<grid_file_data> parse_grid_text(const std::string& text, const std::string& /*file_name*/)
{
    english_number_format_scope english;
    io_result<grid_file_data> result;
    grid_file_data& g = result.value;
    line_cursor lines(text);
    std::string_view line;
    const auto real = [&](double& v) -> bool {
        if (!lines.next(line)) {
            result.error = io_error(io_error_code::bad_format, "Read beyond end of file (line " +
                                                                   std::to_string(lines.number() + 1) + ")");
            return false;
        }
        if (!parse_real(line, v)) {
            result.error = bad_line("floating point value", line, lines.number());
            return false;
        }
        return true;
    };
    const auto count = [&](int32_t& v) -> bool {
        if (!lines.next(line)) {
            result.error = io_error(io_error_code::bad_format, "Read beyond end of file (line " +
                                                                   std::to_string(lines.number() + 1) + ")");
            return false;
        }
        // Negative counts are refused, so nx + 1 and ny + 1 are at least 1. Zero is valid and
        // means a single column or row.
        if (!parse_count(line, v) || v < 0) {
            result.error = bad_line("node count", line, lines.number());
            return false;
        }
        return true;
    };
    // The order of the calls is the order of the lines in the file, and the first failure skips
    // the rest.
    if (!real(g.x_min) || !real(g.y_min) || !count(g.nx) || !count(g.ny) || !real(g.x_spacing) ||
        !real(g.y_spacing))
        return result;
    // The product is formed in 64 bits: two counts at the 32-bit maximum give 2^62, which still
    // fits. With nx = 2 and ny = 1 the grid needs 3 x 2 = 6 lines.
    const int64_t nodes = (static_cast<int64_t>(g.nx) + 1) * (static_cast<int64_t>(g.ny) + 1);
    const int64_t left = lines.remaining();
    if (nodes > left) {
        result.error = io_error(io_error_code::bad_format,
                                "The grid holds " + std::to_string(g.nx + 1LL) + " x " + std::to_string(g.ny + 1LL) +
                                    " nodes but only " + std::to_string(left) + " lines follow its header");
        return result;
    }
    g.values.resize(static_cast<size_t>(nodes));
    for (double& v : g.values)
        if (!real(v)) {
            // A half-read grid is not handed out. The header fields stay filled, so callers must
            // test the error and not the counts.
            g.values.clear();
            return result;
        }
    return result;
}

io_result<grid_file_data> read_grid_file(const std::string& file_name)
{
    std::string bytes;
    if (!read_whole_file(file_name, bytes)) {
        // The error code is saved first, since building the message may itself change errno.
        const int code = errno;
        io_result<grid_file_data> r;
        r.error = io_error(io_error_code::cannot_open, "I/O Error " + std::to_string(code) + ": Unable to open grid " +
                                                           file_name + " - " + std::strerror(code));
        return r;
    }
    return parse_grid_text(bytes, file_name);
}
