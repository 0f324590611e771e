/*
 * Turns text into numbers and numbers into text in two forms: the locale's, whose separators sit
 * in one process-wide record, and the file form with a point and no grouping. Locale readers strip
 * digit grouping first and then share one converter with the file readers, which pass it "."
 * instead of the recorded separator. Formatters take their digits from std::to_chars, which
 * ignores the C locale, and put the separators in afterwards. The record is read afresh on each
 * call and has no lock, so it has to be set before the texts that depend on it are read or
 * written. The remaining helpers split, trim and filter text by whole UTF-8 characters or plain
 * bytes, and write fixed-width reals through a fast integer path that falls back to the general
 * formatter.
 */
#include "core/number_text.h"
#include "core/real_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <QChar>
#include <QLocale>
#include <QString>

#include "core/error_report.h"
#include "core/message_box.h"
#include "core/style_records.h"
#include "platform/text_encoding.h"

// ---------------------------------------------------------------------------
// Locale separators

namespace {

// The record is a function-local static, so it exists from its first use on, even when that comes
// during the start-up of another file. Callers get a reference to the live record, not a copy.
locale_separators& separators_record()
{
    static locale_separators seps;
    return seps;
}

// ---------------------------------------------------------------------------
// UTF-8 helpers

// Length of the UTF-8 sequence that starts at text[i], 1 for a byte that
// does not start a valid sequence (so that walks always advance).
size_t utf8_sequence_length(const std::string& text, size_t i)
{
    // C0, C1 and F5 to FF start no valid sequence and count as one byte, as does a stray
    // continuation byte. A lead byte whose sequence would run past the end also gives 1: C3 A9 is
    // two bytes long, but a C3 at the very end is one. The index must lie inside the text.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (c >= 0xF0 && c <= 0xF4) n = 4;
    else if (c >= 0xE0) n = (c <= 0xEF) ? 3 : 1;
    else if (c >= 0xC2) n = 2;
    if (n == 1 || i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool is_ascii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Number of characters (code points) of a UTF-8 text.
int utf8_length(const std::string& text)
{
    int n = 0;
    for (size_t i = 0; i < text.size(); i += utf8_sequence_length(text, i)) ++n;
    return n;
}

// The characters of a UTF-8 text, each as its byte sequence.
std::vector<std::string> utf8_characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_length(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Compares the n bytes at i as one character. The size test comes first, so a character is matched
// whole and not by its leading bytes.
bool contains_character(const std::vector<std::string>& set, const std::string& text, size_t i, size_t n)
{
    for (const auto& c : set)
        if (c.size() == n && text.compare(i, n, c) == 0) return true;
    return false;
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text would be found at the same place for ever, because the walk moves on by
    // its length. Replaced text is not searched again, so a replacement may contain the text it
    // replaces.
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------
// Conversions of texts without grouping

// Reads a real written with the locale's decimal separator: optional
// blanks, a sign, digits with at most one decimal separator (at least one
// digit), an optional exponent "e" or "E" with sign and digits, optional
// blanks. The value is the correctly rounded double; a text beyond the
// range of doubles fails, one below it reads as zero.
bool convert_real(const std::string& text, double& value)
{
    return convert_real_with_separator(text, separators_record().decimal, value);
}

} // namespace

// Checks the grammar by hand and then hands an ASCII copy to from_chars, which by itself would
// refuse a leading "+" or blanks and would accept words such as "inf". The value is written on
// success alone. An empty separator means that no fraction is accepted.
bool convert_real_with_separator(const std::string& text, const std::string& dec, double& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string int_digits, frac_digits;
    while (i < n && is_digit(text[i])) int_digits += text[i++];
    bool has_point = false;
    // At the end of the text i equals its length, which compare allows; it then compares an empty
    // piece and finds no separator.
    if (!dec.empty() && text.compare(i, dec.size(), dec) == 0) {
        has_point = true;
        i += dec.size();
        while (i < n && is_digit(text[i])) frac_digits += text[i++];
    }
    if (int_digits.empty() && frac_digits.empty()) return false;
    std::string exponent;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
        const size_t start = i;
        while (i < n && is_digit(text[i])) exponent += text[i++];
        // An exponent letter needs digits after it, so "1e" and "1e+" are no numbers.
        if (i == start) return false;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) return false;

    // The ASCII form that from_chars reads, whatever the locale.
    std::string ascii;
    if (negative) ascii += '-';
    // Either side of the separator may be missing: ".5" becomes "0.5" and "5." becomes "5".
    ascii += int_digits.empty() ? std::string("0") : int_digits;
    if (has_point && !frac_digits.empty()) ascii += '.' + frac_digits;
    if (!exponent.empty()) ascii += 'e' + exponent;

    double result = 0.0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result,
                                   std::chars_format::general);
    // The end pointer is checked as well, so that a text read in part does not count as read.
    if (r.ec == std::errc() && r.ptr == ascii.data() + ascii.size()) {
        value = result;
        return true;
    }
    if (r.ec != std::errc::result_out_of_range) return false;
    // Out of range: overflow or underflow, told apart by the decimal
    // magnitude of the first significant digit.
    long long magnitude = 0;
    // Counts the digits from the first significant one to the point, or minus the zeros after the
    // point when the whole part is zero. "1e400" gives 1 + 400, above 0, and fails as too large;
    // "0.001e-400" gives -2 - 400 and reads as zero.
    const size_t lead = int_digits.find_first_not_of('0');
    if (lead != std::string::npos) {
        magnitude = static_cast<long long>(int_digits.size() - lead);
    } else {
        const size_t f = frac_digits.find_first_not_of('0');
        magnitude = (f == std::string::npos) ? 0 : -static_cast<long long>(f);
    }
    long long e = 0;
    for (char c : exponent) {
        // Digits are ignored once the exponent has reached a thousand million, which keeps the sum
        // far from overflow and still leaves its sign right.
        if (is_digit(c) && e < 1000000000LL) e = e * 10 + (c - '0');
    }
    if (!exponent.empty() && exponent[0] == '-') e = -e;
    if (magnitude + e > 0) return false;
    // A negative number too small for a double keeps its sign as -0.0.
    value = negative ? -0.0 : 0.0;
    return true;
}

namespace {

// Reads a 32-bit integer: optional blanks, a sign, decimal digits,
// optional blanks. Overflow fails.
bool convert_integer(const std::string& text, int32_t& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    int64_t v = 0;
    while (i < n && is_digit(text[i])) {
        v = v * 10 + (text[i] - '0');
        // Stops one above the largest int32_t, so that -2147483648 still gets through and v cannot
        // overflow on a long run of digits. The positive 2147483648 passes here and is refused by
        // the range test after the sign is applied.
        if (v > 2147483648LL) return false;
        ++i;
    }
    if (i == start) return false;
    while (i < n && text[i] == ' ') ++i;
    if (i != n) return false;
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Inserts the locale's thousand separator between groups of three digits.
std::string group_digits(const std::string& digits)
{
    // A separator goes in where the number of digits still to come is a multiple of three:
    // "1234567" gets one before the 2 and one before the 5. The text must be bare digits, since a
    // sign would be counted as a digit.
    const std::string& sep = separators_record().thousand;
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

// Splits off a trailing hemisphere letter: "E" and "N" are dropped, "S" and
// "W" make the number negative. The text is upper-cased already.
void apply_hemisphere(std::string& text)
{
    // "95.5W" becomes "-95.5" and "95.5E" becomes "95.5", which also keeps the final E from being
    // read as an exponent without digits. A number that already has a minus sign gets a second one
    // from "W" or "S" and then fails to convert.
    if (text.empty()) return;
    const char last = text.back();
    if (last == 'E' || last == 'N') {
        text.pop_back();
    } else if (last == 'S' || last == 'W') {
        text.pop_back();
        text.insert(text.begin(), '-');
    }
}

} // namespace

// The reference stays tied to the live record, so a later set_locale_separators changes what its
// holder sees.
const locale_separators& current_locale_separators() { return separators_record(); }

void set_locale_separators(const locale_separators& seps) { separators_record() = seps; }

// Starts from the record's defaults and overwrites a separator only when the system names one, so
// neither is emptied by a silent system. A separator can be several bytes long, such as a no-break
// space in UTF-8, which is why both are strings and not single characters.
void read_locale_separators_from_system()
{
    const QLocale loc = QLocale::system();
    locale_separators seps;
    const std::string dec = loc.decimalPoint().toUtf8().toStdString();
    const std::string group = loc.groupSeparator().toUtf8().toStdString();
    if (!dec.empty()) seps.decimal = dec;
    if (!group.empty()) seps.thousand = group;
    set_locale_separators(seps);
}

// ---------------------------------------------------------------------------
// Case

std::string upper_case(const std::string& text)
{
    // A text that is not valid UTF-8 goes through the byte path, where just a to z change and the
    // other bytes survive; decoding it would put replacement characters in their place. The Qt
    // path can change the length of the text in bytes.
    if (is_ascii(text) || !is_valid_utf8(text)) {
        std::string out = text;
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toUtf8().toStdString();
}

std::string lower_case(const std::string& text)
{
    // Takes the same two paths as upper_case, so bytes that are not valid UTF-8 come back
    // unchanged here too.
    if (is_ascii(text) || !is_valid_utf8(text)) {
        std::string out = text;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toUtf8().toStdString();
}

// ---------------------------------------------------------------------------
// Parsing

void clean_number_text(std::string& text)
{
    // Removes the separator wherever it stands, without the grouping test that the parsers below
    // make: with "," as separator "1,2,3" turns into "123".
    replace_all(text, separators_record().thousand, "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.back() == '\t') text.pop_back();
}

namespace {

// The text without the locale's thousand separators when they group the
// digits before the decimal separator as a person groups them (one to
// three digits, then groups of exactly three); the text unchanged
// otherwise, so that a separator standing anywhere else (a decimal point
// of another locale, "1,2,3") makes the text no number instead of a number
// ten or a thousand times larger.
std::string without_digit_grouping(const std::string& text)
{
    const std::string& sep = separators_record().thousand;
    if (sep.empty() || text.find(sep) == std::string::npos) return text;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Blanks and sign are copied first and the digits appended one by one, so out holds the text
    // without its separators at each point. "1,234,567.8" passes with groups of 1, 3 and 3 digits
    // and gives "1234567.8"; "1,23" ends on a group of two and comes back unchanged.
    std::string out = text.substr(0, i);
    int group = 0;
    bool first_group = true;
    while (i < n) {
        if (is_digit(text[i])) {
            out += text[i++];
            ++group;
        } else if (text.compare(i, sep.size(), sep) == 0) {
            // The first group has one to three digits and no leading zero
            // ("0.125" is no grouping of 125); every later one three.
            if (group == 0 || group > 3 || (!first_group && group != 3)) return text;
            // The digits of the current group are the last ones in out, so this looks at the first
            // digit of the number.
            if (first_group && out[out.size() - static_cast<size_t>(group)] == '0') return text;
            first_group = false;
            group = 0;
            i += sep.size();
        } else {
            break;
        }
    }
    // The group that ends at the decimal separator or the end of the text was not checked in the
    // loop and has to be complete as well.
    if (!first_group && group != 3) return text;
    const std::string rest = text.substr(i);
    // A separator after the whole part, in the fraction or the exponent, means that the text was
    // not grouped this way.
    if (rest.find(sep) != std::string::npos) return text;
    return out + rest;
}

// A cell's text as the cell parsers read it: trailing blanks and tabs
// dropped, grouping removed where it groups.
std::string cell_number_text(const std::string& text)
{
    // Trimming has to come first. Where the thousand separator is a blank, the trailing blank of
    // "1 234 " would count as the start of another, empty group and the grouping would be kept.
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    return without_digit_grouping(t);
}

} // namespace

std::string remove_thousand_separators(const std::string& text) { return without_digit_grouping(text); }

// Gives back the ungrouped text only when it is a number, so that ordinary words with a separator
// in them are left as they are: "1,234 m" stays as typed while "1,234" becomes "1234".
std::string number_text_without_grouping(const std::string& text)
{
    const std::string plain = remove_thousand_separators(text);
    double v = 0.0;
    return convert_real(plain, v) ? plain : text;
}

// Checks the text as a locale number before changing it, and leaves file_text alone if it is none.
// With "." for thousands and "," for decimals, "1.234,5" becomes "1234,5" and then "1234.5".
// Blanks, a plus sign and an exponent stay as typed.
bool typed_number_as_file_text(const std::string& text, std::string& file_text)
{
    const std::string plain = without_digit_grouping(text);
    double v = 0.0;
    if (!convert_real(plain, v)) return false;
    file_text = plain;
    const std::string& dec = separators_record().decimal;
    if (dec != ".") replace_all(file_text, dec, ".");
    return true;
}

// On failure the value is overwritten with undefined_value, so a caller cannot count on keeping
// what it held before.
bool try_str_to_real(const std::string& text, double& value)
{
    if (convert_real(without_digit_grouping(text), value)) return true;
    value = undefined_value;
    return false;
}

double str_to_real_def(const std::string& text, double default_value)
{
    double v = 0.0;
    return try_str_to_real(text, v) ? v : default_value;
}

// Goes through parse_integer_cell and so accepts grouping and trailing tabs. A text that is not a
// whole number in the 32-bit range gives the default; it is not rounded or cut.
int32_t str_to_int_def(const std::string& text, int32_t default_value)
{
    int32_t v = 0;
    int status = 0;
    parse_integer_cell(text, v, status);
    return status == -1 ? default_value : v;
}

// Status is 0 for a number and -1 otherwise. The failed value is set to 0.0 here because
// try_str_to_real leaves undefined_value behind.
void parse_real_cell(const std::string& text, double& value, int& status)
{
    const std::string t = cell_number_text(text);
    status = 0;
    if (t.empty() || !try_str_to_real(t, value)) {
        value = 0.0;
        status = -1;
    }
}

// Works like parse_real_cell, with 0 and status -1 for an empty cell, a fraction or a number
// beyond 32 bits.
void parse_integer_cell(const std::string& text, int32_t& value, int& status)
{
    status = 0;
    const std::string t = cell_number_text(text);
    if (t.empty() || !convert_integer(t, value)) {
        value = 0;
        status = -1;
    }
}

// The result tells whether the field held any text, not whether that text was a number: "abc"
// gives true with a value of 0, a blank field gives false with the same value.
bool parse_integer_field(const std::string& text, int32_t& value)
{
    std::string t = text;
    trim_text(t);
    if (t.empty()) {
        value = 0;
        return false;
    }
    value = str_to_int_def(t, 0);
    return true;
}

// An all-blank field leaves out empty and returns false.
bool parse_text_field(const std::string& text, std::string& out)
{
    out = text;
    trim_text(out);
    return !out.empty();
}

// Reads a number that may end in a hemisphere letter of either case, so "120.5w" gives -120.5. A
// failed text ends with the value 0.0 and status -1.
void parse_coordinate(const std::string& text, double& value, int& status)
{
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    if (t.empty()) {
        value = 0.0;
        status = -1;
        return;
    }
    // The case change must come before the hemisphere test, which knows capitals alone.
    t = upper_case(t);
    apply_hemisphere(t);
    if (try_str_to_real(t, value)) {
        status = 0;
    } else {
        value = 0.0;
        status = -1;
    }
}

// Both failures return false but leave different values: 0.0 for an empty text and undefined_value
// for one that cannot be read. Because success is judged from the value, a typed number equal to
// undefined_value counts as a failure.
bool parse_coordinate_text(const std::string& text, double& value)
{
    std::string t = text;
    trim_text(t);
    t = upper_case(t);
    if (t.empty()) {
        value = 0.0;
        return false;
    }
    apply_hemisphere(t);
    value = str_to_real_def(t, undefined_value);
    return value != undefined_value;
}

// A compass letter anywhere in the text selects the quadrant form. That path leaves the azimuth
// untouched when the first and last letters do not form a quadrant, as in "N45", whereas an
// unreadable plain angle sets it to 0, so the caller should give it a value beforehand.
void parse_azimuth(const std::string& text, double& azimuth)
{
    const std::string t = upper_case(text);
    if (t.find_first_of("NESW") != std::string::npos) {
        quadrant_to_azimuth(t, azimuth);
    } else {
        int status = 0;
        parse_coordinate(t, azimuth, status);
    }
}

void quadrant_to_azimuth(const std::string& text, double& azimuth)
{
    if (text.empty()) return;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    // The angle is what stands between the first and last letter. An empty middle parses as 0,
    // which makes "SW" 180 degrees.
    const std::string middle = text.size() > 2 ? text.substr(1, text.size() - 2) : std::string();
    double a = 0.0;
    int status = 0;
    parse_coordinate(middle, a, status);
    // The angle is measured from north or south towards east or west: "N45W" gives 360 - 45 = 315,
    // "S30E" gives 180 - 30 = 150 and "S30W" gives 210.
    if (first == 'N' && last == 'E') azimuth = a;
    else if (first == 'N' && last == 'W') azimuth = 360.0 - a;
    else if (first == 'S' && last == 'E') azimuth = 180.0 - a;
    else if (first == 'S' && last == 'W') azimuth = 180.0 + a;
}

// Judges by the first character that is not a blank, in either case, so "Yes", "true" and "1" are
// true and an empty or blank text is false.
bool text_means_true(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return c == '1' || c == 'O' || c == 'T' || c == 'Y';
}

// Truncates towards zero through text, so the range test of the integer parser applies to the
// result: -2.7 gives -2, while 3e9 is beyond 32 bits, raises the error screen and gives 0.
int32_t real_to_int_checked(double value)
{
    // The value in fixed notation with 20 decimals, cut at the point.
    std::string text;
    if (std::isfinite(value)) {
        // The largest double has 309 digits before the point; with sign, point and 20 decimals
        // that is 331 characters.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 20);
        text.assign(buf, r.ptr);
        const size_t point = text.find('.');
        if (point != std::string::npos) text.resize(point);
    } else {
        // These words hold no digits, so the parser below refuses them and the error screen is
        // shown.
        text = std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    int32_t v = 0;
    int status = 0;
    parse_integer_cell(text, v, status);
    if (status != 0) {
        show_error_screen(0, "Integer truncation.");
        return 0;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Formatting

std::string format_long_real(long double value)
{
    // The width is made up of a sign or blank, one digit, the point, 14 decimals, "E", the
    // exponent's sign and four exponent digits. 1234.5 becomes " 1.23450000000000E+0003".
    constexpr std::size_t width = 23;
    if (!std::isfinite(value)) {
        const std::string word = std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
        return std::string(width - word.size(), ' ') + word;
    }
    // to_chars gives the correctly rounded digits without the C library's
    // locale: "d.ddddddddddddddde+XX".
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = digits.find('e');
    std::string text;
    text.reserve(width);
    // Reads the sign bit instead of comparing with zero, so that -0.0 keeps its minus; the digits
    // themselves were made from the absolute value.
    text += std::signbit(value) ? '-' : ' ';
    text.append(digits.substr(0, e));
    text += 'E';
    text += digits[e + 1];
    const std::string_view exponent = digits.substr(e + 2);
    // to_chars writes at least two exponent digits, and zeros bring them to four so that columns
    // keep their width.
    text.append(exponent.size() < 4 ? 4 - exponent.size() : 0, '0');
    text.append(exponent);
    return text;
}

namespace {

// format_real's text with the given decimal separator and, unless empty,
// thousand separator.
std::string format_real_with(int decimals, double value, const std::string& decimal, bool grouped,
                             bool trim_zeros = true)
{
    // The upper limit also bounds the buffer: 309 digits, the point and 100 decimals make 410
    // characters of the 512.
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

    // Correctly rounded digits of the binary value, as printf "%.*f" makes them.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    const std::string digits(buf, r.ptr);
    const size_t point = digits.find('.');
    const std::string int_part = digits.substr(0, point);
    const std::string frac_part = point == std::string::npos ? std::string() : digits.substr(point + 1);

    // A value that rounds to zero is shown without a sign.
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    std::string text = negative ? "-" : "";
    // The whole part is grouped without its sign, as group_digits needs bare digits.
    text += grouped ? group_digits(int_part) : int_part;
    if (decimals > 0) {
        std::string frac = frac_part;
        while (trim_zeros && !frac.empty() && frac.back() == '0') frac.pop_back();
        // One decimal remains even after trimming: with two decimals 2.50 gives "2.5" and 2.00
        // gives "2.0". With no decimals asked for, the separator is left out as well.
        if (frac.empty()) frac = "0";
        text += decimal;
        text += frac;
    }
    return text;
}

} // namespace

std::string format_real(int decimals, double value)
{
    return format_real_with(decimals, value, separators_record().decimal, true);
}

// Trims zeros as format_real does, but is independent of the locale, so read_file_real can read a
// finite result back.
std::string format_file_real(int decimals, double value) { return format_real_with(decimals, value, ".", false); }

// Keeps the trailing zeros for columns that must line up: 1234.5 with 3 decimals gives "1234.500"
// with a point as separator.
std::string format_fixed(int decimals, double value)
{
    return format_real_with(decimals, value, separators_record().decimal, false, false);
}

std::string format_fixed_grouped(int decimals, double value)
{
    return format_real_with(decimals, value, separators_record().decimal, true, false);
}

// Takes the file form and exchanges its point for the locale's separator. A very large or small
// value may come with an exponent, such as "1e+20".
std::string format_real_shortest(double value)
{
    std::string text = format_file_real_exact(value);
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separators_record().decimal);
    return text;
}

std::string format_file_fixed(int decimals, double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // With 30 decimals the longest text is 341 characters, which fits the buffer.
    decimals = std::clamp(decimals, 0, 30);
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    // A value that rounds to zero is written without a sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// Counts significant digits, not decimals, and drops trailing zeros. A value too large for the
// digits asked for gets an exponent: 1234567 with 3 digits gives "1.23e+06". Seventeen digits are
// enough to tell any two doubles apart.
std::string format_real_significant(int digits, double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, std::clamp(digits, 1, 17));
    std::string text(buffer, r.ptr);
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separators_record().decimal);
    return text;
}

// Without a precision to_chars writes the shortest text that reads back as the same double, so a
// finite value survives the trip through read_file_real bit for bit. "NAN" and "INF" are not
// accepted by that reader.
std::string format_file_real_exact(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Accepts blanks around the number but no tabs and no grouping. On failure the value keeps what it
// held.
bool read_file_real(const std::string& text, double& value)
{
    double v = 0;
    if (!convert_real_with_separator(text, ".", v)) return false;
    value = v;
    return true;
}

// Differs from parse_coordinate in taking a point whatever the locale, in trimming both ends and
// in leaving the value unchanged on failure.
bool read_file_coordinate(const std::string& text, double& value)
{
    std::string t = text;
    trim_text(t);
    t = upper_case(t);
    apply_hemisphere(t);
    return !t.empty() && read_file_real(t, value);
}

bool read_file_integer(const std::string& text, int32_t& value)
{
    int32_t v = 0;
    if (!convert_integer(text, v)) return false;
    value = v;
    return true;
}

std::string int_to_text(int64_t value) { return std::to_string(value); }

// Negative numbers come back without grouping, because group_digits would count the minus sign as
// a digit.
std::string int_to_text_grouped(int64_t value)
{
    if (value < 0) return std::to_string(value);
    return group_digits(std::to_string(value));
}

// The smaller the range, the more decimals: the count rises by one for each step of 1000, 100, 10
// and so on that is not below the difference. A range of 5000 gives 0, 50 gives 2 and 0.5 gives 4;
// the count ends at 11. Equal bounds give 6.
int decimals_for_range(double a, double b)
{
    const double d = std::fabs(a - b);
    if (d == 0.0) return 6;
    // 1000 divided by 10 n times; the walk stops at 1e-8, below 1e-7.
    static const double divisors[] = {1e3, 1e2, 1e1, 1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    int n = 0;
    while (n < 11 && divisors[n] >= d) ++n;
    return n;
}

// The width is counted in characters, not bytes, so a thousand separator of several bytes takes
// one place. For 0 and 50 there are 2 decimals, the texts are "0.0" and "50.0", and the width is
// 4.
void label_width_for_range(int& width, int& decimals, double a, double b)
{
    decimals = decimals_for_range(a, b);
    width = std::max(utf8_length(format_real(decimals, a)), utf8_length(format_real(decimals, b)));
}

std::string pad_with_dots(const std::string& text, int width)
{
    const int length = utf8_length(text);
    // Two places go to the blanks around the dots, and at least one dot must fit. "Depth" at width
    // 10 gets three dots and ends ten characters long; at width 7 it stays as it is.
    if (length + 2 >= width) return text;
    return text + ' ' + std::string(static_cast<size_t>(width - length - 2), '.') + ' ';
}

std::string azimuth_to_quadrant_text(int decimals, double azimuth)
{
    double a = azimuth;
    // Angles outside a full turn are wrapped, so -45 becomes 315. 360 itself is kept and falls
    // into the last quadrant with an angle of 0.
    if (a < 0.0 || a > 360.0) {
        a = std::fmod(a, 360.0);
        if (a < 0.0) a += 360.0;
    }
    // The quadrant follows from the azimuth rounded to a whole degree, the printed angle from the
    // unrounded one: 135.25 with 2 decimals gives "S44.75E".
    const double r = std::nearbyint(a);
    if (r <= 90.0) return "N" + format_real(decimals, a) + "E";
    if (r <= 180.0) return "S" + format_real(decimals, 180.0 - a) + "E";
    if (r <= 270.0) return "S" + format_real(decimals, a - 180.0) + "W";
    return "N" + format_real(decimals, 360.0 - a) + "W";
}

void degrees_to_dms(int& degrees, int& minutes, double& seconds, double value)
{
    const double v = std::fabs(value);
    degrees = static_cast<int>(std::trunc(v));
    const double rest = v - degrees;
    minutes = static_cast<int>(std::trunc(rest * 60.0));
    seconds = (rest - minutes / 60.0) * 3600.0;
    // Rounding can leave 20 minutes and just under 60 seconds where 21 minutes are meant. Seconds
    // within a millionth of 60 are carried, so that 60 is not shown.
    if (std::fabs(seconds - 60.0) < 1e-6) {
        seconds = 0.0;
        ++minutes;
    }
    // This must follow the carry from the seconds, which can itself bring the minutes to 60.
    if (minutes == 60) {
        minutes = 0;
        ++degrees;
    }
    // The sign goes with the first part that is not 0, so that values
    // between -1 and 0 keep it.
    if (value < 0) {
        // -12.5 gives -12, 30 and 0, while -0.5 gives 0, -30 and 0. A reader of the parts has to
        // look at all three to find the sign.
        if (degrees != 0)
            degrees = -degrees;
        else if (minutes != 0)
            minutes = -minutes;
        else
            seconds = -seconds;
    }
}

std::string ints_to_slash_text(int64_t a, int64_t b) { return std::to_string(a) + "/" + std::to_string(b); }

std::string line_type_to_text(const TLineTypeRec& line_type)
{
    // The name set here stands for style numbers other than 0 to 3. Style 1 with width 2 and
    // colour 255 gives "DASH/2/255".
    const char* name = "DASHDOTDOT";
    switch (line_type.style) {
    case 0: name = "SOLID"; break;
    case 1: name = "DASH"; break;
    case 2: name = "DOT"; break;
    case 3: name = "DASHDOT"; break;
    default: break;
    }
    const int32_t width = line_type.width;
    const int32_t colour = line_type.colour;
    return std::string(name) + "/" + std::to_string(width) + "/" + std::to_string(colour);
}

// The density is written in the file form with up to six decimals, so the text is the same under
// each locale: 3, 0.5, 0, 255 and 1 give "3/0.5/0/255/1".
std::string pattern_to_text(const TPatternFillRec& pattern)
{
    const int32_t number = pattern.number;
    const double density = pattern.density;
    const int32_t background = pattern.background;
    const int32_t foreground = pattern.foreground;
    const int32_t thickness = pattern.thickness;
    return std::to_string(number) + "/" + format_file_real(6, density) + "/" + std::to_string(background) + "/" +
           std::to_string(foreground) + "/" + std::to_string(thickness);
}

// Exchanges both marks in a single pass. Two replacements in turn would undo each other where the
// locale swaps them: "1,234.5" has to become "1.234,5". The text is not checked for being a
// number, so punctuation is changed too.
std::string localize_separators(const std::string& text)
{
    const locale_separators& seps = separators_record();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ',') out += seps.thousand;
        else if (c == '.') out += seps.decimal;
        else out += c;
    }
    return out;
}

static bool is_word_separator(char c)
{
    switch (c) {
    case ' ': case '*': case ',': case '-': case '.': case '/': case ';': case '=': case '_':
        return true;
    default:
        return false;
    }
}

// Lower-cases the whole text first and then raises the first letter from a to z after the start or
// a separator, so "BIG-SKY well" becomes "Big-Sky Well".
std::string proper_case(const std::string& text)
{
    std::string out = lower_case(text);
    bool capitalised = false;  // a letter upper-cased since the start or the last separator
    for (char& c : out) {
        if (is_word_separator(c)) {
            capitalised = false;
        } else if (c >= 'a' && c <= 'z' && !capitalised) {
            c = static_cast<char>(c - 'a' + 'A');
            capitalised = true;
        }
    }
    return out;
}

std::string identifier_chars_only(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_length(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lone byte that belongs to no valid sequence also arrives here and is dropped, as it is
        // none of these characters.
        if (n == 1) {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
                out += text[i];
        } else {
            const QString s = QString::fromUtf8(text.data() + i, static_cast<qsizetype>(n));
            const QList<uint> ucs4 = s.toUcs4();
            // A letter or digit beyond ASCII is kept with its whole byte sequence; a sequence that
            // does not decode to a single character is left out.
            if (ucs4.size() == 1 && QChar::isLetterOrNumber(static_cast<char32_t>(ucs4[0])))
                out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Tokens and text

void take_token(std::string& text, char separator, std::string& token)
{
    const size_t pos = text.find(separator);
    if (pos == std::string::npos) {
        token = text;
        text.clear();
    } else {
        token = text.substr(0, pos);
        text.erase(0, pos + 1);
    }
}

// Splits at the last separator, with the token taking what stands before it and the text keeping
// what follows: "a/b/c" gives the token "a/b" and leaves "c".
void take_token_last(std::string& text, char separator, std::string& token)
{
    const size_t pos = text.rfind(separator);
    if (pos == std::string::npos) {
        token = text;
        text.clear();
    } else {
        token = text.substr(0, pos);
        text.erase(0, pos + 1);
    }
}

void take_tab_token(std::string& text, std::string& token) { take_token(text, '\t', token); }

// Adds to pieces without clearing it. "a,,b," gives "a", an empty piece and "b": empty pieces
// between separators are kept, one at the end is not.
void split_by_chars(const std::string& char_set, const std::string& text, std::vector<std::string>& pieces,
                    int maximum_pieces)
{
    const std::vector<std::string> set = utf8_characters(char_set);
    std::string piece;
    int added = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_length(text, i);
        if (contains_character(set, text, i, n)) {
            pieces.push_back(piece);
            piece.clear();
            ++added;
            // The limit counts the pieces of this call, not those already in the list, and the
            // rest of the text is dropped: "a,b,c" with a limit of 2 gives "a" and "b".
            if (maximum_pieces > 0 && added >= maximum_pieces) return;
        } else {
            piece.append(text, i, n);
        }
        i += n;
    }
    if (!piece.empty()) pieces.push_back(piece);
}

// Reads up to a tab, a line end or the end of the file, and takes the delimiter with it. For "A"
// and "B" with a tab between them, the first call leaves end_of_line false and the second sets it.
void read_tab_field(std::istream& file, std::string& field, bool& end_of_line, bool& end_of_file)
{
    field.clear();
    end_of_line = false;
    end_of_file = false;
    using traits = std::istream::traits_type;
    for (;;) {
        const traits::int_type ch = file.get();
        if (traits::eq_int_type(ch, traits::eof())) {
            end_of_line = true;
            end_of_file = true;
            return;
        }
        const char c = traits::to_char_type(ch);
        if (c == '\t') return;
        if (c == '\r' || c == '\n') {
            // A carriage return followed by a line feed is one line end; taking the first alone
            // would make an empty line of the second.
            if (c == '\r' && traits::eq_int_type(file.peek(), traits::to_int_type('\n'))) file.get();
            end_of_line = true;
            // Looking ahead reports the end together with the last line, so a final line break
            // does not produce an extra empty record.
            end_of_file = traits::eq_int_type(file.peek(), traits::eof());
            return;
        }
        field += c;
    }
}

void skip_text_line(std::istream& file, bool& end_of_file)
{
    std::string skipped;
    // The flag is set at the end but not cleared otherwise, so the caller must start with it
    // false.
    if (!read_text_line(file, skipped)) end_of_file = true;
}

void trim_text(std::string& text)
{
    // Control characters count as blanks here. The cast is needed where char is signed: bytes of
    // UTF-8 letters would then be negative and be trimmed away.
    auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t end = text.size();
    while (end > 0 && is_trimmed(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && is_trimmed(text[start])) ++start;
    text = text.substr(start, end - start);
}

// Unlike trim_text this takes blanks and tabs alone, and leaves the end of the text as it is.
void trim_leading_blanks(std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) text.clear();
    else text.erase(0, start);
}

// Both texts are taken apart into whole characters, so removing a letter of several bytes cannot
// cut into another that shares a byte with it.
void remove_chars(std::string& text, const std::string& characters)
{
    const std::vector<std::string> set = utf8_characters(characters);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_length(text, i);
        if (!contains_character(set, text, i, n)) out.append(text, i, n);
        i += n;
    }
    text.swap(out);
}

bool same_text_ci(const std::string& a, const std::string& b) { return upper_case(a) == upper_case(b); }

// The pointer belongs to the given string and is good only while that string lives unchanged, so
// the result for a temporary must not be kept.
const char* text_or_null(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// ---------------------------------------------------------------------------
// Option words

uint8_t option_keyword_code(const std::string& keyword)
{
    // Keys must be written in lower case, since the keyword is lower-cased before the search.
    // Codes repeat from group to group (1 is both "left" and "add_operation"), so a code has a
    // meaning only to a caller that knows the group.
    static const std::unordered_map<std::string, uint8_t> table = {
        // grid file formats
        {"ascii_grid_format", 2}, {"ascii_matrix_grid_format", 3}, {"ascii_xyz_grid_format", 4},
        {"bitmap_grid_format", 7}, {"dem_grid_format", 9}, {"dxf_grid_format", 11}, {"enz_grid_format", 12},
        {"gxf_grid_format", 16}, {"ov7_grid_format", 20}, {"qtm_grid_format", 21}, {"surfer_6_format", 24},
        {"surfer_7_format", 25}, {"surfer_ascii_grid_format", 26}, {"vistapro_grid_format", 29},
        {"esriascii_grid_format", 37},
        // DEM kinds
        {"canadian_dem", 1}, {"usgs_30_meter_dem", 2}, {"usgs_3_second_dem", 3},
        // DEM node rule
        {"dem_interpolate", 1}, {"dem_average", 2}, {"dem_default_z", 3},
        // grid dimensioning
        {"automatic_grid_dimensioning", 1}, {"arbitrary_grid_dimensioning", 2}, {"manual_grid_dimensioning", 3},
        // arithmetic
        {"add_operation", 1}, {"subtract_operation", 2}, {"multiply_operation", 3}, {"divide_operation", 4},
        // text delimiters
        {"ascii_space_delimited", 2}, {"ascii_tab_delimited", 3},
        // gridding methods
        {"trigrid_method", 1}, {"inverse_method", 2}, {"trend_method", 3}, {"residuals_method", 4},
        {"kriging_method", 5}, {"dweight_method", 6}, {"distance_to_point_method", 7},
        {"closest_point_method", 8}, {"mlr_method", 9}, {"hybrid_method", 10}, {"cumulative_method", 11},
        {"density_method", 12},
        // borehole views
        {"dh_plan_view", 1}, {"dh_east_west_view", 2}, {"dh_north_south_view", 3}, {"dh_3d_view", 4},
        // stereonet data
        {"stereo_planes", 1}, {"stereo_lines", 2}, {"stereo_rakes", 3},
        // instrument formats
        {"gii_format", 1}, {"pra_format", 2}, {"tmc_format", 4}, {"pid_format", 19},
        // side
        {"left", 1}, {"right", 2},
        // solid-by-grid filter
        {"solid_grid_filter_multiply", 1}, {"solid_grid_filter_replace_upper_nodes", 2},
        {"solid_grid_filter_replace_lower_nodes", 3},
        // pit filters
        {"total_waste_total_ore_filter", 1}, {"contiguous_waste_ore_filter", 2},
        {"total_waste_vs_zone_filter", 3},
        // grid polygon filter
        {"grid_polyfilter_interior", 1}, {"grid_polyfilter_exterior", 2},
        {"grid_polyfilter_substitute_interior", 3}, {"grid_polyfilter_substitute_exterior", 4},
        // solid modelling methods
        {"distance_to_point_solid_modeling", 1}, {"dweight_solid_modeling", 2}, {"horizontal_bias_modeling", 3},
        {"idwtb_solid_modeling", 4}, {"idw_solid_modeling", 5}, {"inverse_distance_solid_modeling", 6},
        {"inverse_octant_solid_modeling", 7}, {"polyhedral_solid_modeling", 8},
        // histogram fill
        {"histogram_no_fill", 1}, {"histogram_monochrome_fill", 2}, {"histogram_color_coded_fill", 3},
        {"histogram_pattern_fill", 4},
        // 3D bar graph shape
        {"bargraph_tubes", 1}, {"bargraph_cylinders", 2}, {"bargraph_spheres", 3}, {"bargraph_oblates", 4},
        // extracted value
        {"extract_depth", 1}, {"extract_top_elevation", 2}, {"extract_base_elevation", 3},
        {"extract_thickness", 4},
        // negative values
        {"include_negatives", 0}, {"discard_negatives", 1}, {"replace_negatives", 2},
    };
    const auto it = table.find(lower_case(keyword));
    if (it != table.end()) return it->second;
    // The message carries its own "Error: " because the custom kind has no prefix. The 0 returned
    // is also the code of "include_negatives" and so does not by itself mean an unknown word.
    message_box(dialog_kind::custom, "Error: \"" + keyword + "\" is an unrecognized constant.");
    return 0;
}

namespace {

// The fifteen significant digits of a finite, nonzero |value| rounded to
// nearest (halves to the even digit) from its exact binary value, as
// digits and decimal exponent: |value| ~ digits * 10^(exponent - 14) with
// 10^14 <= digits < 10^15. The value is scaled by 10^p once, for the
// decimal exponent e that the binary exponent gives (floor(log10 |value|)
// is e or e + 1): p = 14 - e makes the whole part 15 or 16 digits long,
// and a 16th digit is dropped with what lies below it, so no guess is
// taken back. The scaled value is exact in 128-bit integers, the mantissa
// times a power of five either way, so rounding sees every bit. False for
// values this does not cover (subnormals, below about 1e-13 or from 1e41
// on), which the caller formats another way.
bool long_real_digits(double value, uint64_t& digits, int& exponent)
{
    using u128 = unsigned __int128;
    constexpr int lowest = -13, highest = 40;
    // Powers of five from 0 to 27, worked out at compile time. The largest, 5^27, is about 7.45 *
    // 10^18 and still fits 64 bits; a lower limit below -13 would need a power that may not.
    static constexpr auto fives = [] {
        std::array<uint64_t, 14 - lowest + 1> p{};
        p[0] = 1;
        for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
        return p;
    }();
    constexpr uint64_t ten_to_14 = 100000000000000ULL, ten_to_15 = 1000000000000000ULL;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7ff);
    // An exponent field of zero means zero or a subnormal, one of all ones infinity or NaN;
    // neither has the implied leading bit that the next step adds.
    if (biased == 0 || biased == 0x7ff) return false;
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, so |value| is the whole number
    // mantissa times 2^binary.
    const int binary = biased - 1075;
    // floor(log10(2^top)) for |value| in [2^top, 2^(top + 1)).
    const int e10 = ((binary + 52) * 78913) >> 18;
    // The estimate multiplies by 78913 / 2^18, close to log10(2), and the shift rounds down for
    // negative numbers too. For 12.5 the top power is 2^3 and the estimate 0, one below the true
    // exponent; the sixteen-digit case further on corrects that.
    if (e10 < lowest || e10 > highest) return false;
    const int p = 14 - e10;
    // whole = floor(|value| 10^p); what lies below it against one half.
    uint64_t whole;
    bool above_half = false, at_half = false, below_nonzero = false;
    if (p >= 0) {
        // |value| 10^p = mantissa 5^p 2^(binary + p).
        const u128 scaled = u128(mantissa) * fives[std::size_t(p)];
        // The mantissa has 53 bits and the power of five at most 63, so the product fits 128 bits
        // with room to spare.
        const int shift = -(binary + p);
        if (shift <= 0) {
            whole = uint64_t(scaled << -shift);
        } else {
            whole = uint64_t(scaled >> shift);
            // The bits shifted out are the fraction still to be rounded, and half is the value of
            // its topmost bit.
            const u128 rest = scaled & ((u128(1) << shift) - 1), half = u128(1) << (shift - 1);
            above_half = rest > half;
            at_half = rest == half;
            below_nonzero = rest != 0;
        }
    } else {
        // |value| / 10^k = mantissa 2^(binary - k) / 5^k.
        const int k = -p, t = binary - k;
        if (t >= 0 && 53 + t > 126) return false;
        // The power of two goes to whichever side keeps it whole: above the line when t is
        // positive, below it when t is negative. The quotient and remainder are then exact.
        const u128 numerator = t >= 0 ? u128(mantissa) << t : u128(mantissa);
        const u128 denominator = t >= 0 ? u128(fives[std::size_t(k)]) : u128(fives[std::size_t(k)]) << -t;
        whole = uint64_t(numerator / denominator);
        // The remainder doubled, against the denominator.
        const u128 rest = 2 * (numerator % denominator);
        above_half = rest > denominator;
        at_half = rest == denominator;
        below_nonzero = rest != 0;
    }
    uint64_t n;
    int e = e10;
    // 12.5 times 10^14 is 1250000000000000, sixteen digits, so the last is dropped and the
    // exponent rises from 0 to 1.
    if (whole >= ten_to_15) {
        // Sixteen digits: the last one and the bits below it round.
        n = whole / 10;
        const unsigned last = unsigned(whole % 10);
        // A last digit of 5 with nothing below it is an exact half and goes to the even neighbour:
        // 1234567890123455 gives 123456789012346. With bits below it, it is more than half and
        // rounds up.
        n += uint64_t(last > 5 || (last == 5 && (below_nonzero || (n & 1))));
        ++e;
    } else {
        n = whole;
        n += uint64_t(above_half | (at_half & bool(n & 1)));
    }
    // Rounding up a run of nines gives one digit too many: 9.999999999999999 becomes 10^15 here
    // and is put right as 10^14 with the exponent one higher.
    if (n == ten_to_15) {
        n = ten_to_14;
        ++e;
    }
    digits = n;
    exponent = e;
    return true;
}

// The two digits of a number v from 0 to 99 stand at position 2 * v.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of x (below 10^8) at out: x / 10^6 scaled by 2^48
// (the factor rounded up, exact for every x below 10^8) gives the first
// pair in its whole part and the rest as a fraction, from which each
// further pair is taken by a multiplication by 100.
void write_eight_digits(char* out, uint32_t x)
{
    constexpr uint64_t fraction = (uint64_t(1) << 48) - 1;
    // For 12345678 the product stands for 12.345678 in units of 2^-48: the whole part gives "12",
    // and the fraction times 100 gives 34.5678, then 56.78, then 78.
    uint64_t y = uint64_t(x) * 281474977ULL;
    std::memcpy(out, digit_pairs + 2 * (y >> 48), 2);
    y = (y & fraction) * 100;
    std::memcpy(out + 2, digit_pairs + 2 * (y >> 48), 2);
    y = (y & fraction) * 100;
    std::memcpy(out + 4, digit_pairs + 2 * (y >> 48), 2);
    y = (y & fraction) * 100;
    std::memcpy(out + 6, digit_pairs + 2 * (y >> 48), 2);
}

} // namespace

// Writes the same 23-character layout as format_long_real straight into the caller's buffer, which
// must have room for it. No terminating zero is added; the result points just past the last
// character.
char* write_long_real(char* out, double value)
{
    uint64_t digits = 0;
    int exponent = 0;
    // Zero is dealt with first, as long_real_digits refuses it. The sign bit is kept, so -0.0 gets
    // a minus.
    if (value == 0) {
        constexpr std::string_view zero = "0.00000000000000E+0000";
        *out++ = std::signbit(value) ? '-' : ' ';
        return std::copy(zero.begin(), zero.end(), out);
    }
    if (!long_real_digits(value, digits, exponent)) {
        const std::string text = format_long_real(value);
        return std::copy(text.begin(), text.end(), out);
    }
    out[0] = std::signbit(value) ? '-' : ' ';
    // The first seven digits (the lead, then six after the point) as
    // eight with a leading zero, and the last eight.
    char high[8];
    // For 1234.5 the fifteen digits are 123450000000000. The upper part 1234500 is written as
    // "01234500", of which the 1 goes before the point and "234500" after it; the lower part fills
    // the last eight places.
    write_eight_digits(high, uint32_t(digits / 100000000));
    out[1] = high[1];
    out[2] = '.';
    std::memcpy(out + 3, high + 2, 6);
    write_eight_digits(out + 9, uint32_t(digits % 100000000));
    out[17] = 'E';
    out[18] = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The integer path yields exponents from -13 to 41, so two fixed zeros and one digit pair make
    // up the four places.
    out[19] = '0';
    out[20] = '0';
    std::memcpy(out + 21, digit_pairs + 2 * magnitude, 2);
    return out + long_real_width;
}

bool read_file_integer64(const std::string& text, int64_t& value)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone ends here, which also ensures that the trimmed view has a first
    // character to look at.
    if (first == std::string::npos) return false;
    std::string_view t(text.data() + first, text.find_last_not_of(' ') - first + 1);
    // from_chars takes a '-' but no '+'; the '+' must stand before a digit.
    if (t.front() == '+') {
        t.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (t.empty() || !is_digit(t.front())) return false;
    }
    int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // A number beyond 64 bits comes back as an error, and characters left over after the digits
    // refuse the text. The value is then left unchanged.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

// Finds how far a number reaches from the start of the text and converts just that piece:
// "12.5abc" gives 12.5 and a used length of 4. Leading blanks are not skipped. On failure neither
// output is written.
bool read_file_real_prefix(std::string_view text, double& value, std::size_t& used)
{
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i, ++digits;
    }
    // A sign or point without a digit on either side of it is no number.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t k = i + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        // The exponent is taken only when a digit follows, so "3e" is read as 3 with one character
        // used and the letter is left for the caller.
        if (k < n && is_digit(text[k])) {
            while (k < n && is_digit(text[k])) ++k;
            i = k;
        }
    }
    double v = 0;
    // The piece has the right form by now, but a number too large for a double still fails here.
    if (!read_file_real(std::string(text.substr(0, i)), v)) return false;
    value = v;
    used = i;
    return true;
}
