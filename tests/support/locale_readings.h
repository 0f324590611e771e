#pragma once
// Readings of one file under two locales: once with the C library's
// numeric locale "C" and the separators "." and ",", once with
// de_DE.UTF-8 (where it is installed) and the separators "," and ".".
// A reader of a file that holds numbers gives the same values in both.
#include <clocale>
#include <string>
#include <utility>

#include "core/number_text.h"

namespace test_locales {

// The German numbers for the lifetime of the object; the locale and the
// separators as they were afterwards.
class german_numbers {
public:
    german_numbers()
        : separators_(current_locale_separators())
    {
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        numeric_ = numeric ? numeric : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        set_locale_separators({",", "."});
    }
    ~german_numbers()
    {
        set_locale_separators(separators_);
        std::setlocale(LC_NUMERIC, numeric_.c_str());
    }
    german_numbers(const german_numbers&) = delete;
    german_numbers& operator=(const german_numbers&) = delete;

private:
    locale_separators separators_;
    std::string numeric_;
};

// What read gives under the point locale and under the comma locale.
template <class Read>
auto read_in_both_locales(Read read)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({".", ","});
    auto plain = read();
    set_locale_separators(saved);
    german_numbers german;
    auto comma = read();
    return std::make_pair(std::move(plain), std::move(comma));
}

} // namespace test_locales
