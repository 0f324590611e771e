#include "core/table_numbers.h"

#include "core/number_text.h"

namespace {

// A number as the reference-table editor of older builds wrote it: as
// typed, with the separators of the locale it was typed in. The fields are
// separated by TAB, so a comma is never a delimiter: it is a decimal comma
// or the grouping of an English locale. The text is read under both
// readings (point and comma, comma and point); it is taken when one of
// them makes it a number, or both make it the same number. "12,5" is 12.5
// and "1,234.5" 1234.5; "1,250" (1250 or 1.25) is ambiguous.
enum class older_number { none, read, ambiguous };

bool typed_reading(const std::string& text, char decimal, char grouping, double& value)
{
    std::string t = text;
    trim_text(t);
    std::string sign;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        sign = t.substr(0, 1);
        t.erase(0, 1);
    }
    const size_t dec = t.find(decimal);
    if (dec != std::string::npos && t.find(decimal, dec + 1) != std::string::npos) return false;
    std::string whole = t.substr(0, dec);
    const std::string rest = dec == std::string::npos ? std::string() : t.substr(dec + 1);
    if (rest.find(grouping) != std::string::npos) return false;
    if (whole.find(grouping) != std::string::npos) {
        // One to three digits without a leading zero, then groups of three.
        std::string digits;
        size_t group = 0;
        bool first = true;
        for (size_t i = 0; i <= whole.size(); ++i) {
            if (i == whole.size() || whole[i] == grouping) {
                if (first ? (group == 0 || group > 3 || digits[0] == '0') : group != 3) return false;
                first = false;
                group = 0;
            } else if (whole[i] >= '0' && whole[i] <= '9') {
                digits += whole[i];
                ++group;
            } else {
                return false;
            }
        }
        whole = digits;
    }
    return read_file_real(sign + whole + (dec == std::string::npos ? std::string() : "." + rest), value);
}

older_number read_older_number(const std::string& text, double& value)
{
    double english = 0, german = 0;
    const bool as_english = typed_reading(text, '.', ',', english);
    const bool as_german = typed_reading(text, ',', '.', german);
    if (as_english && as_german && english != german) return older_number::ambiguous;
    if (!as_english && !as_german) return older_number::none;
    value = as_english ? english : german;
    return older_number::read;
}

} // namespace

table_number_field read_table_number_field(const std::string& text, double& value)
{
    std::string t = text;
    trim_text(t);
    if (t.empty()) return table_number_field::empty;
    if (read_file_real(t, value)) return table_number_field::number;
    switch (read_older_number(t, value)) {
    case older_number::read: return table_number_field::number;
    case older_number::ambiguous: return table_number_field::ambiguous;
    case older_number::none: break;
    }
    return table_number_field::not_a_number;
}
