#pragma once
// Number and text routines: parsing and formatting with the locale's
// separators for what a person reads and types, the one locale-free text
// of numbers in files, tokens and fields, and the option-keyword table.
// No routine here throws: failures give a stated default or the
// undefined value.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The real that marks a number that could not be read.
inline constexpr double undefined_value = -1.7e308;

// The locale's separators, read once at start-up; tests set them.
// Each is one character, kept as its UTF-8 text.
struct locale_separators {
    std::string decimal = ".";
    std::string thousand = ",";
};
const locale_separators& current_locale_separators();
void set_locale_separators(const locale_separators& seps);
// Reads the separators of the system's locale (LC_NUMERIC / LANG).
void read_locale_separators_from_system();

// Upper- and lower-casing of UTF-8 text (ASCII fast path).
std::string upper_case(const std::string& text);
std::string lower_case(const std::string& text);

// Parsing of what a person types or reads: the locale's separators.
// Thousand separators count only where they group the digits before the
// decimal separator in threes; elsewhere the text is no number.
void clean_number_text(std::string& text);
std::string remove_thousand_separators(const std::string& text);
std::string number_text_without_grouping(const std::string& text);
bool try_str_to_real(const std::string& text, double& value);
// A number as a person writes it (the locale's separators) in the file
// form with the same digits: grouping dropped, the decimal separator as
// ".". False, and file_text unchanged, for a text that is no number.
bool typed_number_as_file_text(const std::string& text, std::string& file_text);
double str_to_real_def(const std::string& text, double default_value);
int32_t str_to_int_def(const std::string& text, int32_t default_value);
void parse_real_cell(const std::string& text, double& value, int& status);
void parse_integer_cell(const std::string& text, int32_t& value, int& status);
bool parse_integer_field(const std::string& text, int32_t& value);
bool parse_text_field(const std::string& text, std::string& out);
void parse_coordinate(const std::string& text, double& value, int& status);
bool parse_coordinate_text(const std::string& text, double& value);
void parse_azimuth(const std::string& text, double& azimuth);
void quadrant_to_azimuth(const std::string& text, double& azimuth);
bool text_means_true(const std::string& text);
int32_t real_to_int_checked(double value);

// Formatting
std::string format_real(int decimals, double value);
// Fixed notation with exactly the decimals asked, trailing zeros kept, the
// locale's decimal separator and no grouping: 2.5 with 2 decimals is
// "2,50" under a comma locale; a value that rounds to zero has no sign.
std::string format_fixed(int decimals, double value);
// The same with the locale's thousand separator ("1.234,50").
std::string format_fixed_grouped(int decimals, double value);
// The shortest text that reads back as the same double, with the
// locale's decimal separator and no grouping ("0,1", "1e+27").
std::string format_real_shortest(double value);
// At most the significant digits asked (1 to 17), as printf's "%.*g"
// writes them (trailing zeros dropped, an exponent for very large or
// small values), with the locale's decimal separator: 1234.5678 with 6
// digits is "1234,57" under a comma locale.
std::string format_real_significant(int digits, double value);
// The same digits as the text of numbers in files: "." as the decimal
// point and no grouping, whatever the locale.
std::string format_file_real(int decimals, double value);
// The same with exactly the decimals asked (0 to 30), trailing zeros kept:
// 2.5 with 2 decimals is "2.50"; a value that rounds to zero has no sign.
std::string format_file_fixed(int decimals, double value);
// The shortest text of a number in files that reads back as the same
// double ("0.1", "100.5", "1e+27"); not-finite values as format_real.
std::string format_file_real_exact(double value);
// The one reader of numbers in files, tables and command files, whatever
// the locale: blanks, a sign, digits with at most one "." and an optional
// exponent, blanks; no grouping. False, and value unchanged, for any other
// text ("12,5", "1.2.3", "abc", "" and words such as "nan" are refused).
bool read_file_real(const std::string& text, double& value);
// A coordinate of a table: such a real with an optional hemisphere letter
// after it ("E" and "N" as they stand, "S" and "W" negative).
bool read_file_coordinate(const std::string& text, double& value);
// The same for integers: blanks, a sign, decimal digits, blanks, within
// 32 bits.
bool read_file_integer(const std::string& text, int32_t& value);
// The long real form of the model files, 23 characters whatever the
// locale: a blank or "-", one digit, ".", fourteen digits, "E", the
// exponent's sign and four exponent digits (" 1.00000000000000E+0002"),
// the value rounded to 15 significant digits. Not-finite values give
// "NAN", "INF" or "-INF" right-aligned in the 23 characters.
std::string format_long_real(long double value);
std::string int_to_text(int64_t value);
std::string int_to_text_grouped(int64_t value);
int decimals_for_range(double a, double b);
void label_width_for_range(int& width, int& decimals, double a, double b);
std::string pad_with_dots(const std::string& text, int width);
std::string azimuth_to_quadrant_text(int decimals, double azimuth);
// The sign of a negative value stands on its first part that is not 0.
void degrees_to_dms(int& degrees, int& minutes, double& seconds, double value);
std::string ints_to_slash_text(int64_t a, int64_t b);
struct TLineTypeRec;
struct TPatternFillRec;
std::string line_type_to_text(const TLineTypeRec& line_type);
std::string pattern_to_text(const TPatternFillRec& pattern);
std::string localize_separators(const std::string& text);
std::string proper_case(const std::string& text);
std::string identifier_chars_only(const std::string& text);

// Tokens and text
void take_token(std::string& text, char separator, std::string& token);
void take_token_last(std::string& text, char separator, std::string& token);
void take_tab_token(std::string& text, std::string& token);
void split_by_chars(const std::string& char_set, const std::string& text,
                    std::vector<std::string>& pieces, int maximum_pieces);
void read_tab_field(std::istream& file, std::string& field, bool& end_of_line, bool& end_of_file);
void skip_text_line(std::istream& file, bool& end_of_file);
void trim_text(std::string& text);
void trim_leading_blanks(std::string& text);
void remove_chars(std::string& text, const std::string& characters);
bool same_text_ci(const std::string& a, const std::string& b);
const char* text_or_null(const std::string& text);

// Option words of the menu definitions turned into engine codes.
uint8_t option_keyword_code(const std::string& keyword);

// The long real form of a double (format_long_real's 23 characters, the
// same bytes) written at out, for writers of many numbers: the fifteen
// digits are rounded from the double's exact value in integer arithmetic,
// with no string, no long double and no C library call (subnormals and
// values below 1e-13 or from 1e41 on through format_long_real). Returns
// the position after the 23 characters.
inline constexpr std::size_t long_real_width = 23;
char* write_long_real(char* out, double value);

// Readers of file numbers built on the ones above, for formats that need
// more than a 32-bit integer or whose numbers stand at the start of a text.
#include <string_view>
// A 64-bit integer in read_file_integer's form (blanks, a sign, decimal
// digits, blanks). False, and value unchanged, for any other text.
bool read_file_integer64(const std::string& text, int64_t& value);
// The longest start of the text that is a real in read_file_real's form
// without blanks (a sign, digits with at most one ".", an exponent only
// where digits follow its "e"), read as read_file_real reads it; used is
// the number of characters it took. False, value and used unchanged, when
// the text starts with no such number.
bool read_file_real_prefix(std::string_view text, double& value, std::size_t& used);
