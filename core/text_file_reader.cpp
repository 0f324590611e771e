#include "core/text_file_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/error_report.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t read_chunk = 64 * 1024;
constexpr std::size_t fixed_record_length = 80;
constexpr std::size_t integer_field_limit = 80;
constexpr std::size_t real_field_limit = 255;
constexpr std::size_t column_limit = 80;
// A longer line is shown cut in the error box, so that a damaged file
// cannot make a box too large to show.
constexpr std::size_t shown_line_limit = 500;

const std::string degree_sign = "\xC2\xB0";
const std::string char_255 = "\xC3\xBF"; // U+00FF, byte 255 of Windows-1252

// Numbers of the files read here use "." and no grouping whatever the
// locale: the one file-number text of number_text.h.
std::string without_trailing_tabs(std::string text)
{
    while (!text.empty() && (text.back() == '\t' || text.back() == ' ')) text.pop_back();
    return text;
}

bool integer_of(const std::string& text, int32_t& value)
{
    if (read_file_integer(without_trailing_tabs(text), value)) return true;
    value = 0;
    return false;
}

bool coordinate_of(const std::string& text, double& value)
{
    if (read_file_coordinate(without_trailing_tabs(text), value)) return true;
    value = 0;
    return false;
}

// Length of the UTF-8 sequence at text[i] (text is valid UTF-8).
std::size_t sequence_length(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return i + n > text.size() ? text.size() - i : n;
}

// The first count characters of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t k = 0; k < count && i < text.size(); ++k) i += sequence_length(text, i);
    return std::string(text.substr(0, i));
}

void remove_blanks(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    text.swap(out);
}

// Degrees, minutes and seconds between their marks: the degrees before
// the degree mark, the minutes before the minute mark after it, the
// seconds before the second mark after that. A mark that is missing
// leaves its part 0; text left after the last part is an error, as is a
// part that is no integer. The sign is the one written on the degrees, so
// "-0°30'" is -0.5.
bool degrees_minutes_seconds(const std::string& text, const std::string& degree_mark,
                             const std::string& minute_mark, const std::string& second_mark, double& value)
{
    const std::size_t d = text.find(degree_mark);
    const std::string degrees_text = text.substr(0, d);
    std::string rest = text.substr(d + degree_mark.size());
    int32_t degrees = 0, minutes = 0, seconds = 0;
    bool ok = integer_of(degrees_text, degrees);
    if (const std::size_t m = rest.find(minute_mark); m != std::string::npos) {
        ok = integer_of(rest.substr(0, m), minutes) && ok;
        rest.erase(0, m + minute_mark.size());
    }
    if (const std::size_t s = rest.find(second_mark); s != std::string::npos) {
        ok = integer_of(rest.substr(0, s), seconds) && ok;
        rest.erase(0, s + second_mark.size());
    }
    if (!rest.empty()) ok = false;
    value = std::fabs(static_cast<double>(degrees)) + minutes / 60.0 + seconds / 3600.0;
    const std::size_t sign = degrees_text.find_first_not_of(' ');
    if (sign != std::string::npos && degrees_text[sign] == '-') value = -value;
    return ok;
}

// month/day/year as the negative decimal year.
bool slash_date(const std::string& text, double& value)
{
    const std::size_t a = text.find('/');
    const std::size_t b = text.find('/', a + 1);
    int32_t month = 0, day = 0, year = 0;
    bool ok = integer_of(text.substr(0, a), month);
    ok = integer_of(text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1), day) && ok;
    // Without a second "/" there is no year.
    ok = b != std::string::npos && integer_of(text.substr(b + 1), year) && ok;
    value = -(year + (month - 1) / 12.0 + (day - 1) / 365.0);
    return ok;
}

// "*yyyymmdd" as the negative decimal year; a month of 0 is mid-year and a
// day of 0 mid-month, and a month or day that is no number counts as 0.
bool star_date(const std::string& text, double& value)
{
    const std::size_t star = text.find('*');
    const std::string digits = text.substr(star + 1);
    int32_t year = 0, month = 0, day = 0;
    bool ok = star == 0 && digits.size() <= 8;
    ok = integer_of(digits.substr(0, 4), year) && ok;
    if (digits.size() > 4 && !integer_of(digits.substr(4, 2), month)) month = 0;
    if (digits.size() > 6 && !integer_of(digits.substr(6, 2), day)) day = 0;
    if (month == 0) month = 6;
    if (day == 0) day = 15;
    value = -(year + (month - 1) / 12.0 + day / 365.0);
    return ok;
}

// N30E and the like: first letter N or S, last letter E or W.
bool quadrant_bearing(const std::string& text, double& value)
{
    value = 0;
    const char first = text.front();
    const char last = text.back();
    if (text.size() < 3 || (first != 'N' && first != 'S') || (last != 'E' && last != 'W')) return false;
    double angle = 0;
    if (!coordinate_of(text.substr(1, text.size() - 2), angle)) return false;
    value = first == 'N' ? (last == 'E' ? angle : 360.0 - angle) : (last == 'E' ? 180.0 - angle : 180.0 + angle);
    return true;
}

bool has_any(const std::string& text, const char* chars) { return text.find_first_of(chars) != std::string::npos; }

} // namespace

// ---------------------------------------------------------------------------
// Opening and the byte buffer

io_error askii_object::open_file(const std::string& file_name)
{
    close_file();
    fixed_record_mode_ = false;
    comments_ = true;
    file_name_ = file_name;
    if (file_name.empty()) return {io_error_code::not_found, error_screen_text(1025, "")};
    std::error_code ec;
    std::FILE* f = fs::is_directory(file_name, ec) ? nullptr : std::fopen(file_name.c_str(), "rb");
    if (!f) return {io_error_code::cannot_open, error_screen_text(1026, "File Name = \"" + file_name + "\"")};
    file_.reset(f);
    buffer_.assign(read_chunk, '\0');
    buffer_pos_ = buffer_end_ = 0;
    end_of_file_ = false;
    line_number_ = 0;
    byte_count_ = 0;
    open_ = true;
    return {};
}

void askii_object::close_file()
{
    file_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
    buffer_pos_ = buffer_end_ = 0;
    open_ = false;
}

// Makes at least count bytes available in the buffer unless the file ends
// first; false when fewer remain.
bool askii_object::ensure_buffered(std::size_t count)
{
    if (buffer_end_ - buffer_pos_ >= count) return true;
    if (!file_) return false;
    if (buffer_pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + buffer_pos_, buffer_end_ - buffer_pos_);
        buffer_end_ -= buffer_pos_;
        buffer_pos_ = 0;
    }
    while (buffer_end_ < count) {
        const std::size_t got = std::fread(buffer_.data() + buffer_end_, 1, buffer_.size() - buffer_end_, file_.get());
        buffer_end_ += got;
        if (got == 0) {
            if (std::ferror(file_.get()))
                throw std::system_error(errno ? errno : EIO, std::generic_category(),
                                        "Cannot read the file \"" + file_name_ + "\"");
            return false;
        }
    }
    return true;
}

bool askii_object::at_end() { return !ensure_buffered(1); }

// The bytes up to the next line end (LF, CR LF or a lone CR), or up to
// the end of the file.
std::string askii_object::read_raw_line()
{
    std::string raw;
    while (ensure_buffered(1)) {
        const std::string_view buffered(buffer_.data() + buffer_pos_, buffer_end_ - buffer_pos_);
        const std::size_t end = find_line_end(buffered, 0);
        raw.append(buffered.substr(0, end));
        buffer_pos_ += end;
        if (end == buffered.size()) continue;
        // A CR needs the byte after it to tell CR LF from a lone CR.
        if (buffer_[buffer_pos_] == '\r') ensure_buffered(2);
        buffer_pos_ += line_end_length(std::string_view(buffer_.data() + buffer_pos_, buffer_end_ - buffer_pos_), 0);
        return raw;
    }
    return raw;
}

// The next 80 characters, line ends included. A character is a valid
// UTF-8 sequence or else one Windows-1252 byte; the result is UTF-8.
std::string askii_object::read_fixed_record(std::size_t& raw_length)
{
    std::string record;
    raw_length = 0;
    for (std::size_t k = 0; k < fixed_record_length && ensure_buffered(1); ++k) {
        const auto lead = static_cast<unsigned char>(buffer_[buffer_pos_]);
        std::size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
        if (n > 1 && !(ensure_buffered(n) && is_valid_utf8(std::string_view(buffer_.data() + buffer_pos_, n))))
            n = 1;
        const std::string_view bytes(buffer_.data() + buffer_pos_, n);
        if (n == 1 && lead >= 0x80) record += cp1252_to_utf8(bytes);
        else record.append(bytes);
        buffer_pos_ += n;
        raw_length += n;
    }
    return record;
}

// ---------------------------------------------------------------------------
// Lines

void askii_object::read_line()
{
    fields_prepared_ = false;
    pos_ = 0;
    if (!open_) {
        line_ = ":";
        return;
    }
    for (;;) {
        if (at_end()) {
            close_file();
            end_of_file_ = true;
            line_.clear();
            return;
        }
        // A byte-order mark at the start of the file is no part of the text.
        if (line_number_ == 0 && ensure_buffered(3) &&
            std::memcmp(buffer_.data() + buffer_pos_, "\xEF\xBB\xBF", 3) == 0)
            buffer_pos_ += 3;
        std::size_t raw_length = 0;
        if (fixed_record_mode_) {
            line_ = read_fixed_record(raw_length);
        } else {
            const std::string raw = read_raw_line();
            raw_length = raw.size();
            line_ = decode_file_text(raw);
        }
        byte_count_ += static_cast<int64_t>(raw_length) + 2;
        ++line_number_;
        line_copy_ = line_;

        // Control characters and character 255 become blanks.
        for (char& c : line_)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        for (std::size_t p = line_.find(char_255); p != std::string::npos; p = line_.find(char_255, p + 1))
            line_.replace(p, char_255.size(), " ");

        if (!line_.empty() && line_[0] == ':') line_.clear();
        if (line_.empty()) {
            if (at_end()) {
                close_file();
                end_of_file_ = true;
                return;
            }
            continue;
        }
        if (comments_) {
            const std::size_t brace = line_.find('{');
            if (brace != std::string::npos) line_.erase(brace);
        }
        if (line_.find_first_not_of(' ') != std::string::npos) return;
        line_.clear();
        if (at_end()) {
            close_file();
            end_of_file_ = true;
        }
        return;
    }
}

// ---------------------------------------------------------------------------
// Fields

// Once per line: "?" into every ",,", blank runs to one blank, leading
// blanks off. What remains after taking a field keeps these properties,
// so later fields need no new pass.
void askii_object::prepare_fields()
{
    std::string out;
    out.reserve(line_.size() - pos_ + 16);
    for (std::size_t i = pos_; i < line_.size(); ++i) {
        const char c = line_[i];
        if (c == ' ') {
            if (out.empty() || out.back() == ' ') continue;
        } else if (c == ',' && !out.empty() && out.back() == ',') {
            out += '?';
        }
        out += c;
    }
    line_.swap(out);
    pos_ = 0;
    fields_prepared_ = true;
}

void askii_object::read_field(std::string& field)
{
    if (!fields_prepared_) prepare_fields();
    if (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    field.clear();
    if (pos_ >= line_.size()) return;
    if (line_[pos_] == '"') {
        const std::size_t close = line_.find('"', pos_ + 1);
        if (close == std::string::npos) {
            field.assign(line_, pos_ + 1);
            pos_ = line_.size();
        } else {
            field.assign(line_, pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        }
        return;
    }
    const std::size_t blank = line_.find(' ', pos_);
    const std::size_t end = blank == std::string::npos ? line_.size() : blank;
    field.assign(line_, pos_, end - pos_);
    pos_ = end;
}

void askii_object::read_field_upper(std::string& field)
{
    read_field(field);
    field = upper_case(field);
}

int32_t askii_object::read_integer()
{
    last_value_valid_ = true;
    std::string field;
    read_field(field);
    field = first_characters(field, integer_field_limit);
    if (field.empty()) report_error("Missing integer.");
    int32_t value = 0;
    if (!integer_of(field, value)) {
        report_error("Attempting to read integer.");
        value = 0;
    }
    return value;
}

bool askii_object::read_boolean()
{
    std::string field;
    read_field(field);
    if (field.empty()) report_error("Missing boolean (Y/N) field");
    const char c = field.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    if (c == '1' || c == 'T' || c == 'Y') return true;
    if (c == '0' || c == 'F' || c == 'N') return false;
    report_error("Reading boolean (Y/N) field");
    return false;
}

double askii_object::read_real()
{
    std::string field;
    read_field(field);
    return real_of_text(field);
}

double askii_object::real_of_text(const std::string& field)
{
    std::string text = upper_case(first_characters(field, real_field_limit));
    if (!text.empty() && text[0] == '.') text.insert(0, "0");
    last_value_valid_ = true;
    if (text.empty()) report_error("Missing r_type number.");

    double value = 0;
    bool ok = true;
    if (text.find('/') != std::string::npos) {
        ok = slash_date(text, value);
    } else if (text.find('*') != std::string::npos) {
        ok = star_date(text, value);
    } else if (text.find(degree_sign) != std::string::npos) {
        ok = degrees_minutes_seconds(text, degree_sign, "'", "\"", value);
    } else if (has_any(text, "NS") && has_any(text, "EW")) {
        ok = quadrant_bearing(text, value);
    } else if (has_any(text, "D") && has_any(text, "M") && has_any(text, "S")) {
        ok = degrees_minutes_seconds(text, "D", "M", "S", value);
    } else if (text == "-") {
        value = askii_missing_value;
        last_value_valid_ = false;
    } else {
        if (!text.empty() && (text.front() == '.' || text.front() == ',')) text.insert(0, "0");
        if (!text.empty() && (text.back() == '.' || text.back() == ',')) text += '0';
        ok = coordinate_of(text, value);
    }
    if (!ok) report_error("Attempting to read r_type number.");
    return value;
}

// ---------------------------------------------------------------------------
// Fixed columns

void askii_object::copy_columns(int first, int last, std::string& text) const
{
    text.clear();
    const std::string_view line = current_line();
    if (first < 1) first = 1;
    std::size_t i = 0;
    int column = 1;
    for (; column < first && i < line.size(); ++column) i += sequence_length(line, i);
    std::size_t taken = 0;
    for (; column <= last && i < line.size() && taken < column_limit; ++column, ++taken) {
        const std::size_t n = sequence_length(line, i);
        text.append(line.substr(i, n));
        i += n;
    }
    if (text.find_first_not_of(' ') == std::string::npos) text.clear();
}

bool askii_object::integer_at_columns(int first, int last, int32_t& value) const
{
    std::string text;
    copy_columns(first, last, text);
    remove_blanks(text);
    value = 0;
    if (text.empty()) return false;
    return integer_of(text, value);
}

bool askii_object::real_at_columns(int first, int last, double& value)
{
    std::string text;
    copy_columns(first, last, text);
    remove_blanks(text);
    value = 0;
    if (text.empty()) return false;
    value = real_of_text(text);
    return last_value_valid_;
}

// ---------------------------------------------------------------------------
// The error question

bool askii_object::report_error(const std::string& text)
{
    std::string shown = first_characters(line_copy_, shown_line_limit);
    const bool cut = shown.size() < line_copy_.size();
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (cut) shown += "...";
    const std::string message = text + "\r\n" + " File = " + file_name_ + "\r\n" + " Line Number = " +
                                int_to_text_grouped(line_number_) + "\r\n" + " Line Contents = -->" + shown +
                                "<--" + "\r\n" + "\r\n" + "Do you want to abort?";
    // Unasked, a file with a bad field stops the command rather than
    // going on with a made-up value.
    bool abort = true;
    if (ask_) abort = ask_(message);
    else status_message(message_box_prefix(dialog_kind::error) + message);
    status_done();
    return abort;
}
