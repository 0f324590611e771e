#pragma once
// The number fields of the program's tab-separated reference tables
// (.tab): numbers in the file form of core/number_text.h whatever the
// locale, and those that an older reference-table editor saved as they
// were typed, with the separators of the user's locale, where such a text
// reads as one number only.
#include <string>

enum class table_number_field { number, empty, not_a_number, ambiguous };

// Blanks around the text are dropped. The file form first ("0.5",
// "-1e27"); otherwise the text as typed in a point locale and in a comma
// locale: a number when one of the two readings makes it one, or both make
// it the same ("12,5" is 12.5, "1,234.5" and "1.234,5" are 1234.5). "1,250"
// (1250 or 1.25) is ambiguous; value is set only for a number.
table_number_field read_table_number_field(const std::string& text, double& value);
