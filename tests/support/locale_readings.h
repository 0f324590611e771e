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

// The separators as they were, put back when the object ends (also when
// a failed assertion leaves the test early).
class separators_kept {
public:
    separators_kept() : saved_(current_locale_separators()) {}
    ~separators_kept() { set_locale_separators(saved_); }
    separators_kept(const separators_kept&) = delete;
    separators_kept& operator=(const separators_kept&) = delete;

private:
    locale_separators saved_;
};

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
    auto plain = [&] {
        const separators_kept kept;
        set_locale_separators({".", ","});
        return read();
    }();
    german_numbers german;
    auto comma = read();
    return std::make_pair(std::move(plain), std::move(comma));
}

} // namespace test_locales
