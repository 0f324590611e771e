/*
 * Reads the unit conversion table, cuts one category out of it and turns a typed value into every
 * unit of that category. The table text goes to read_conversion_category, and load copies the
 * resulting names and factors into the grid model. set_edit_text then converts by way of the base
 * unit, multiplying by the current row's factor and dividing by each target's, and writes the
 * results in three notations. That division relies on the reader having dropped zero factors.
 */
#include "toolbox/unit_conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

std::string unit_conversion_table_path()
{
    const std::string found = find_file_ignoring_case(program_folder, "Tables/unit_conversions.tab");
    // When the search finds nothing, the expected path is returned anyway, so that the read error
    // can name the file.
    return found.empty() ? program_folder + "Tables/unit_conversions.tab" : found;
}

io_result<std::string> read_unit_conversion_table()
{
    io_result<std::string> out;
    const std::string path = unit_conversion_table_path();
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        out.error = {io_error_code::not_found, "The unit conversion table \"" + path + "\" cannot be read."};
        return out;
    }
    out.value = decode_file_text(bytes);
    return out;
}

// The header passed in must end with its colon, because each line is cut behind the first one
// before the comparison: "Length: metric" matches "Length:". A header that is not found gives an
// empty category, not an error.
conversion_category read_conversion_category(const std::string& text, const std::string& header,
                                             run_context& context)
{
    conversion_category category;
    size_t pos = 0;
    bool found = false;
    while (pos < text.size() && !found) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) line.erase(colon + 1);
        found = line == header;
        pos = end;
        // Steps over exactly one line end, whether CR LF, CR or LF alone.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    if (!found) return category;
    int entries = 0;
    for (;;) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos >= text.size()) break;
        double factor = 0;
        const char* first = text.data() + pos;
        // from_chars ignores the locale but accepts no leading blanks, which is why they are
        // skipped first.
        const auto r = std::from_chars(first, text.data() + text.size(), factor);
        // The next category's header normally stops the loop by failing to parse. A word starting
        // with "inf" or "nan" does parse as a number, so the finite test has to stop it too.
        if (r.ec != std::errc() || !std::isfinite(factor)) break;
        if (factor < 0) break;
        pos = static_cast<size_t>(r.ptr - text.data());
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(pos, end - pos);
        pos = end;
        // Tested before the count, so a skipped unit does not use up one of the 49 places.
        if (factor == 0) continue;  // a unit of no size converts nothing
        if (++entries > max_conversion_units) {
            context.numbered_error(0, "MaxConversions exceeded.");
            continue;
        }
        trim_leading_blanks(name);
        category.names.push_back(name);
        category.factors.push_back(factor);
    }
    return category;
}

// The largest double has 309 digits before the point, so with 20 decimals and a sign it needs 331
// characters and fits. If the buffer is too small the result is empty, which comma_notation tests
// for.
std::string fixed_text(double v, int decimals)
{
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

std::string scientific_notation(double v) { return format_long_real(v); }

std::string comma_notation(double v)
{
    // Twenty decimals, but no digit beyond the 15 significant ones that a
    // double holds (the rest would show the binary rounding residue).
    int decimals = 20;
    if (v != 0 && std::isfinite(v))
        decimals = std::clamp(14 - static_cast<int>(std::floor(std::log10(std::fabs(v)))), 0, 20);
    // For 1234.5 the logarithm's floor is 3, so 11 decimals are printed; after grouping and the
    // removal of trailing zeros the text is "1,234.5".
    const std::string digits = fixed_text(v, decimals);
    if (digits.empty()) return "Too big to display.";
    size_t start = digits[0] == '-' ? 1 : 0;
    // With no decimals there is no point to find; the limit to the text's length then leaves the
    // fraction empty.
    const size_t point = std::min(digits.find('.'), digits.size());
    const std::string whole = digits.substr(start, point - start);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::string fraction = digits.substr(point);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (fraction == ".") fraction.clear();
    std::string text = digits.substr(0, start) + grouped + fraction;
    return text.size() > 25 ? "Too big to display." : text;
}

// Both loops run on after a match, so the last unit that fits wins. 0.00002 fits thousandths but
// not millionths, giving "0.02 thousandths"; 2500000 gives "2.5 million". Values above a tenth and
// below a thousand match neither list and return an empty text.
std::string longhand_notation(double v)
{
    static const char* const fractions[] = {
        "tenths", "hundredths", "thousandths", "millionths", "billionths", "trillionths", "quadrillionths",
        "quintillionths", "sextillionths", "septillionths", "octillionths", "nonillionths", "decillionths",
        "undecillionths", "duodecillionths", "tredecillionths", "quattuordecillionths", "quindecillionths",
        "sexdecillionths", "septendecillionths", "octodecillionths", "novemdecillionths", "vigintillionths"};
    static const int fraction_exponents[] = {-1,  -2,  -3,  -6,  -9,  -12, -15, -18, -21, -24, -27, -30,
                                             -33, -36, -39, -42, -45, -48, -51, -54, -57, -60, -63};
    static const char* const larges[] = {
        "thousand", "million", "billion", "trillion", "quadrillion", "quintillion", "sextillion",
        "septillion", "octillion", "nonillion", "decillion", "undecillion", "duodecillion", "tredecillion",
        "quattuordecillion", "quindecillion", "sexdecillion", "septendecillion", "octodecillion",
        "novemdecillion", "vigintillion"};
    std::string text;
    for (size_t i = 0; i < std::size(fractions); ++i) {
        const double t = std::pow(10.0, fraction_exponents[i]);
        if (t < v) continue;
        const double q = v / t;
        int decimals = 7;
        // Takes just enough decimals to show the first significant digit, up to 6; smaller
        // quotients keep 7.
        for (int d = 1; d <= 6; ++d)
            if (q >= std::pow(10.0, -d)) {
                decimals = d;
                break;
            }
        text = fixed_text(q, decimals) + " " + fractions[i];
    }
    // Zero and negative values end up here as well.
    if (v <= 1e-64) text = "< 10 Vigintillionths";
    for (size_t i = 0; i < std::size(larges); ++i) {
        const double t = std::pow(10.0, 3 * static_cast<int>(i + 1));
        if (t <= v) text = fixed_text(v / t, 1) + " " + larges[i];
    }
    if (v >= 1e64) text = "> 10 Vigintillion";
    return text;
}

conversion_table_model::conversion_table_model()
{
    cells_[0][0] = "Scientific Notation";
    cells_[0][1] = "Comma Notation";
    cells_[0][2] = "Longhand";
    cells_[0][3] = "Units";
}

void conversion_table_model::load(const conversion_category& category)
{
    // Clears every unit row, since the new category may be shorter than the last one. Rows are
    // offset by one from the factors because row 0 holds the titles.
    for (int r = 1; r < row_count; ++r)
        for (auto& c : cells_[r]) c.clear();
    factors_.clear();
    for (size_t i = 0; i < category.factors.size() && i < static_cast<size_t>(max_conversion_units); ++i) {
        factors_.push_back(category.factors[i]);
        cells_[i + 1][3] = category.names[i];
    }
    row_ = 1;
    column_ = 0;
}

void conversion_table_model::select(int column, int row)
{
    if (row >= 0 && row < row_count) row_ = row;
    if (column >= 0 && column < column_count) column_ = column;
}

void conversion_table_model::set_edit_text(int column, int row, const std::string& text)
{
    if (row >= 0 && row < row_count && column >= 0 && column < column_count) {
        cells_[row][column] = text;
        row_ = row;
    }
    if (row_ < 1 || row_ > count()) row_ = 1;
    column_ = 0;
    // Without units factor() would throw, so this return has to come before the conversion.
    if (count() == 0) return;
    double value = 0;
    int status = 0;
    parse_real_cell(cells_[row_][0], value, status);
    if (status != 0 || !std::isfinite(value)) value = 0;
    // With factors 1000 and 1, typing 2 in the first row gives a base of 2000, which the second
    // row shows as 2000.
    const double base = value * factor(row_);
    for (int r = 1; r <= count(); ++r) {
        const double v = base / factor(r);
        // The current row keeps its text as typed, so the conversion does not rewrite a number
        // while it is being entered.
        if (r != row_) cells_[r][0] = scientific_notation(v);
        cells_[r][1] = v > 10 ? comma_notation(v) : fixed_text(v, 10);
        cells_[r][2] = longhand_notation(v);
    }
}
