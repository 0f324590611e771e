#pragma once
// The viewer's small text and number routines: the number-format switch
// around the reading of text data files, the rainbow ramp, decimals for
// value edits, number texts, zero tests and the token readers of the
// tag-text scene files.
//
// "The current number format" is core's process-wide separator record
// (current_locale_separators()); the switch saves and restores that
// record and never touches the C library's locale.
#include <cstdint>
#include <string>

// ---- Number format ----

// Saves the current separators and sets "." and ",". Switches nest: only
// the outermost one saves, and the matching outermost restore puts the
// saved separators back, so a reader that calls another reader leaves
// the format as it found it.
void use_english_number_format();
void restore_number_format();

// Both calls in one object: the English format while it lives.
class english_number_format_scope {
public:
    english_number_format_scope() { use_english_number_format(); }
    ~english_number_format_scope() { restore_number_format(); }
    english_number_format_scope(const english_number_format_scope&) = delete;
    english_number_format_scope& operator=(const english_number_format_scope&) = delete;
};

// ---- Colours and decimals ----

// The five-band ramp from magenta (minimum) over blue, cyan, green and
// yellow to red (maximum), reversed when ascending is false; values
// outside the range take the end colours. Packed RGB, red in the low byte.
int32_t rainbow_color(double value, double minimum, double maximum, bool ascending);
// 2 for x of 10 or more (rounded log10 above 0), else |round(log10 x)| + 3.
int decimals_for_magnitude(double x);
// "0." followed by max(n, 2) "#".
std::string decimal_format_text(int n);

// ---- Texts and numbers ----

std::string quoted(const std::string& text);
// General format with round(log10 |x|) + 1 significant digits (0 below
// 1), held within 2 to 18: 12345.67 gives 12346, 0.1234 gives 0.12.
std::string float_to_text_magnitude(long double x);
// Without any occurrence of the current thousand separator.
std::string strip_thousand_separators(const std::string& text);
bool is_zero(double x);     // |x| < 1e-12
bool is_nonzero(double x);

// ---- Tokens (separators: blank and tab) ----

// Drops leading blanks and control characters; the token is the text up
// to the first blank or tab; token and that one separator leave the text.
void next_token(std::string& text, std::string& token);
std::string first_token(const std::string& text);
// The trimmed text's quoted part when it begins with a double quote (up
// to the next quote or the end), else its first token.
std::string quoted_or_token(const std::string& text);
// The first token in the current number format; 0 when it is no number.
double text_to_real(const std::string& text);
double text_to_unit_float(const std::string& text);
double text_to_real_clamped(const std::string& text, double minimum, double maximum);
// The next token as a decimal integer (0 when it is none) or as a real in
// the current number format (0 when it is none).
int32_t next_token_int(std::string& text);
double next_token_real(std::string& text);
// The trimmed text begins with T, t, Y or y.
bool text_is_true(const std::string& text);
std::string bool_to_yn(bool flag);
