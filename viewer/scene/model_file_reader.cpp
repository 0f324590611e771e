// The solid model text file as the viewer reads it.
#include "viewer/scene/model_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/number_text.h"
#include "viewer/window/viewer_text.h"
#include "platform/safe_file_write.h"

namespace {

// Walks the text line by line; reals are read with '.' (the caller has
// switched the number format), a trailing CR and blanks are ignored.
class model_lines {
public:
    explicit model_lines(const std::string& text) : text_(text) {}

    long line() const { return line_; }
    // Lines not read yet (a last line without its line end counts).
    int64_t left() const
    {
        // After a last line without a line end, pos_ stands one past the end of the text, so this
        // test must come before the iterator arithmetic below.
        if (pos_ >= text_.size()) return 0;
        const auto breaks = std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(), '\n');
        // Counted from the start, "1\n2" has one break plus an unterminated last line, giving 2;
        // "1\n2\n" has two breaks and also gives 2.
        return breaks + (text_.back() == '\n' ? 0 : 1);
    }
    io_error real(double& value)
    {
        // from_chars accepts "inf" and "nan", so the finiteness test is what keeps them out of the
        // model.
        return number(value, "floating point value", [](double v) { return std::isfinite(v); }, true);
    }
    io_error count(int32_t& value)
    {
        return number(value, "node count", [](int32_t v) { return v >= 0; }, false);
    }

private:
    io_error take(std::string_view& s)
    {
        // line_ counts the lines already taken, so the line that was wanted is line_ + 1.
        if (pos_ >= text_.size())
            return io_error(io_error_code::bad_format, "Read beyond end of file (line " + std::to_string(line_ + 1) + ")");
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) end = text_.size();
        s = std::string_view(text_).substr(pos_, end - pos_);
        // Without a line break this becomes size() + 1, which the >= tests here and in left()
        // still see as the end.
        pos_ = end + 1;
        ++line_;
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        return {};
    }
    // The next line as a number of type T; reals may also carry the '.'
    // and ',' grouping of the number format.
    template <class T, class Good>
    io_error number(T& value, const char* what, Good good, bool grouped)
    {
        std::string_view s;
        if (io_error e = take(s)) return e;
        const char* b = s.data();
        const char* e = b + s.size();
        // from_chars takes a leading minus but no plus, so the plus is skipped by hand.
        if (b != e && *b == '+') ++b;
        const auto r = std::from_chars(b, e, value);
        // The whole line must be consumed: "12abc" stops before e and is refused, and a blank line
        // fails on b != e.
        if (b != e && r.ec == std::errc() && r.ptr == e && good(value)) return {};
        // Second try for grouped reals, on the whole trimmed line including any plus. The
        // constexpr test drops this branch for integers, whose value could not bind to a double.
        if constexpr (std::is_floating_point_v<T>)
            if (grouped && !s.empty() && try_str_to_real(std::string(s), value) && good(value)) return {};
        return invalid(what, s);
    }
    io_error invalid(const char* what, std::string_view s) const
    {
        // At most 40 characters are quoted, so a very long line cannot swell the message.
        return io_error(io_error_code::bad_format, "\"" + std::string(s.substr(0, 40)) + "\" is not a valid " + what +
                                                       " (line " + std::to_string(line_) + ")");
    }
    // Only a reference is held; the text must outlive the reader.
    const std::string& text_;
    size_t pos_ = 0;
    long line_ = 0;
};

} // namespace

io_result<model_file_data> parse_model_text(const std::string& text)
{
    // Must stay alive until the last value is read, because the fallback in number() depends on
    // the format it sets.
    english_number_format_scope english;
    io_result<model_file_data> result;
    model_file_data& m = result.value;
    model_lines lines(text);
    for (model_file_axis* a : {&m.x, &m.y, &m.z}) {
        // The || chain stops at the first failure with result.error already set, so the order of
        // the calls is the order of the lines in the file.
        if ((result.error = lines.real(a->minimum)) || (result.error = lines.real(a->maximum)) ||
            (result.error = lines.real(a->spacing)) || (result.error = lines.count(a->count)))
            return result;
    }
    // Three counts of up to 2^31 each overflow 64 bits: compared in long
    // double before the exact product is formed.
    const long double wanted = (m.x.count + 1.0L) * (m.y.count + 1.0L) * (m.z.count + 1.0L);
    // Taken after the twelve header lines, so only possible value lines are counted.
    const int64_t left = lines.left();
    // Counts of 1, 1, 1 want 2 x 2 x 2 = 8 values: 7 remaining lines are refused, while a ninth is
    // accepted and never read.
    if (wanted > static_cast<long double>(left)) {
        result.error = io_error(io_error_code::bad_format,
                                "The model holds " + std::to_string(m.x.count + 1LL) + " x " +
                                    std::to_string(m.y.count + 1LL) + " x " + std::to_string(m.z.count + 1LL) +
                                    " nodes but only " + std::to_string(left) + " lines follow its header");
        return result;
    }
    // 1LL widens each count before the addition, since 2147483647 + 1 would overflow int32_t. The
    // product is now bounded by the number of lines left.
    m.values.resize(static_cast<size_t>((m.x.count + 1LL) * (m.y.count + 1LL) * (m.z.count + 1LL)));
    for (double& v : m.values)
        if ((result.error = lines.real(v))) {
            // A failed read hands back no partly filled lattice, though the header fields remain
            // set.
            m.values.clear();
            return result;
        }
    return result;
}

io_result<model_file_data> read_model_file(const std::string& file_name)
{
    std::string bytes;
    if (!read_whole_file(file_name, bytes)) {
        // Saved at once, because building the message may make library calls that change errno.
        const int code = errno;
        io_result<model_file_data> r;
        r.error = io_error(io_error_code::cannot_open, "I/O Error " + std::to_string(code) +
                                                           ": Unable to open model " + file_name + " - " +
                                                           std::strerror(code));
        return r;
    }
    return parse_model_text(bytes);
}
