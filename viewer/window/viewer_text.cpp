// The viewer's text and number routines (viewer_text.h).
#include "viewer/window/viewer_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/number_text.h"
#include "core/real_conversion.h"

namespace {

// The separators saved by the outermost switch, and how deep the
// switches are nested.
struct number_format_switch {
    // Meaningful while depth is above 0.
    locale_separators saved;
    int depth = 0;
};

number_format_switch& format_switch()
{
    // One state serves the whole program, so each use_english_number_format needs its matching
    // restore_number_format.
    static number_format_switch state;
    return state;
}

// The cast keeps bytes above 127, such as those of UTF-8 letters, from being negative and so
// counting as blanks.
bool is_blank_or_control(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && is_blank_or_control(text[first])) ++first;
    while (last > first && is_blank_or_control(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A decimal integer of 32 bits with an optional sign, the whole text.
bool parse_int32(const std::string& text, int32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus sign, so a plus is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    if (begin == end || *begin == '+') return false;
    const auto r = std::from_chars(begin, end, value);
    // Requiring the end of the text refuses "12a"; a number beyond 32 bits fails through the error
    // code.
    return r.ec == std::errc() && r.ptr == end;
}

// Rounds to the nearest integer, halves to even, as an int within range.
int round_to_int(double x)
{
    const double r = std::nearbyint(x);
    // Written as a negated comparison so that NaN, which fails every comparison, ends here instead
    // of reaching the cast.
    if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

} // namespace

// ---------------------------------------------------------------------------
// Number format

void use_english_number_format()
{
    number_format_switch& s = format_switch();
    // A nested switch must not save, or it would store the English separators as the ones to go
    // back to.
    if (s.depth++ == 0) s.saved = current_locale_separators();
    set_locale_separators({".", ","});
}

void restore_number_format()
{
    number_format_switch& s = format_switch();
    // A restore without a matching switch changes nothing.
    if (s.depth == 0) return;
    if (--s.depth == 0) set_locale_separators(s.saved);
}

// ---------------------------------------------------------------------------
// Colours and decimals

int32_t rainbow_color(double value, double minimum, double maximum, bool ascending)
{
    // Five bands cover the range plus 1 percent, which keeps the maximum inside the last one: for
    // 0 to 100 a band is 20.2 wide and 100 gives f = 4.95.
    const double w = (maximum - minimum) * 1.01 / 5.0;
    const double f = ascending ? (value - minimum) / w : (maximum - value) / w;
    int k = 0;
    double h = 0;
    // Rounding f - 0.5 picks the band below f. A whole f may go to either neighbour, but adjoining
    // bands have the same colour at their shared edge.
    const double band = std::nearbyint(f - 0.5);
    // Equal limits divide by zero: 0 / 0 is NaN and lands here, while an infinite f goes to the
    // first or last band by its sign.
    if (std::isnan(band) || band < 0) {
        k = 0;
        h = 0;
    } else if (band > 4) {
        k = 4;
        h = 255;
    } else {
        k = static_cast<int>(band);
        h = (f - k) * 255.0;
    }
    const int hi = round_to_int(h);
    const int lo = round_to_int(255.0 - h);
    int red = 0, green = 0, blue = 0;
    // The bands run magenta, blue, cyan, green, yellow, red, with one channel changing in each.
    // For 50 in 0 to 100, f = 2.475 gives k = 2 and blue 134, a green with some blue.
    switch (k) {
    case 0: red = lo, green = 0, blue = 255; break;
    case 1: red = 0, green = hi, blue = 255; break;
    case 2: red = 0, green = 255, blue = lo; break;
    case 3: red = hi, green = 255, blue = 0; break;
    default: red = 255, green = lo, blue = 0; break;
    }
    const auto byte = [](int v) { return static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return byte(red) | (byte(green) << 8) | (byte(blue) << 16);
}

int decimals_for_magnitude(double x)
{
    // Callers pass a positive range; anything else counts as magnitude 1.
    const double l = x > 0 && std::isfinite(x) ? std::log10(x) : 0.0;
    const int a = round_to_int(l);
    // Ranges of about 3.2 and more get 2 decimals, smaller ones more: 1 gives 3, and 0.01 gives 2
    // + 3 = 5.
    return a > 0 ? 2 : (a < 0 ? -a : a) + 3;
}

std::string decimal_format_text(int n) { return "0." + std::string(static_cast<std::size_t>(n > 2 ? n : 2), '#'); }

// ---------------------------------------------------------------------------
// Texts and numbers

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string float_to_text_magnitude(long double x)
{
    int p = 0;
    const long double magnitude = std::fabs(x);
    // The rounded logarithm plus one covers all integer digits, up to the limit of 18: 12345.678
    // gives 4 + 1 = 5 and the text "12346". Values below 1 keep 2 digits.
    if (magnitude >= 1 && std::isfinite(magnitude)) p = round_to_int(static_cast<double>(std::log10(magnitude))) + 1;
    if (p < 2) p = 2;
    if (p > 18) p = 18;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Lg", p, x);
    // The exponent as "E" with its sign only when negative and without
    // leading zeros; the decimal point as the locale writes it.
    std::string text(buffer);
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        bool negative = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negative = exponent[0] == '-';
            exponent.erase(0, 1);
        }
        // Turns "1.2e-05" into "1.2E-5".
        const std::size_t digit = exponent.find_first_not_of('0');
        exponent = digit == std::string::npos ? "0" : exponent.substr(digit);
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, current_locale_separators().decimal);
    return text;
}

std::string strip_thousand_separators(const std::string& text)
{
    const std::string& separator = current_locale_separators().thousand;
    // An empty separator would match at every position without moving i, and the loop would never
    // end.
    if (separator.empty()) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, separator.size(), separator) == 0) {
            // Steps over the whole separator, which may be longer than one byte.
            i += separator.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The tolerance is absolute, whatever the scale of x. NaN counts as nonzero.
bool is_zero(double x) { return std::fabs(x) < 1e-12; }
bool is_nonzero(double x) { return !is_zero(x); }

// ---------------------------------------------------------------------------
// Tokens

void next_token(std::string& text, std::string& token)
{
    std::size_t start = 0;
    while (start < text.size() && is_blank_or_control(text[start])) ++start;
    // Leading control characters are skipped, but a token ends at a space or tab alone, so a line
    // break inside it stays.
    const std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) {
        token = text.substr(start);
        text.clear();
    } else {
        token = text.substr(start, end - start);
        // Removes one separator with the token; further blanks go at the next call. "12  7" leaves
        // " 7".
        text.erase(0, end + 1);
    }
}

std::string first_token(const std::string& text)
{
    std::string copy = text, token;
    next_token(copy, token);
    return token;
}

std::string quoted_or_token(const std::string& text)
{
    const std::string t = trimmed(text);
    if (!t.empty() && t[0] == '"') {
        const std::size_t close = t.find('"', 1);
        // Without a closing quote the rest of the text is taken.
        return close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
    }
    return first_token(t);
}

double text_to_real(const std::string& text)
{
    double value = 0;
    // Unreadable text gives 0, so callers cannot tell it from a written zero. The decimal
    // separator is the one in force, which use_english_number_format changes.
    return convert_real_with_separator(first_token(text), current_locale_separators().decimal, value) ? value : 0.0;
}

double text_to_unit_float(const std::string& text) { return text_to_real_clamped(text, 0.0, 1.0); }

double text_to_real_clamped(const std::string& text, double minimum, double maximum)
{
    // Unreadable text is clamped as 0, so with limits 1 to 10 it gives 1.
    const double v = text_to_real(text);
    if (v < minimum) return minimum;
    if (v > maximum) return maximum;
    return v;
}

int32_t next_token_int(std::string& text)
{
    std::string token;
    next_token(text, token);
    int32_t value = 0;
    // The token is consumed even when it is no integer: "3.5 7" returns 0 and leaves "7".
    return parse_int32(token, value) ? value : 0;
}

double next_token_real(std::string& text)
{
    std::string token;
    next_token(text, token);
    double value = 0;
    return convert_real_with_separator(token, current_locale_separators().decimal, value) ? value : 0.0;
}

bool text_is_true(const std::string& text)
{
    const std::string t = trimmed(text);
    // The first letter decides, so "1" is false, as is an empty text.
    return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
}

std::string bool_to_yn(bool flag) { return flag ? "Y" : "N"; }
