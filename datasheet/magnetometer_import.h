#pragma once
// The text dumps of field magnetometers: GSM19_IMP (GEM Systems GSM-19:
// station id lines, times and one or two field values) and SCINTREX
// (time, total field, noise, gradient). Values are copied as text.
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

// Runs of blanks become one blank, leading blanks go and one blank ends
// the line; a line of blanks becomes empty.
std::string normalise_dump_line(const std::string& line);

// Tokens taken from the front of normalised lines, each running to the
// next blank; a token the line does not have keeps the value it had on
// the previous reading line.
class dump_tokens {
public:
    explicit dump_tokens(int count) : values_(static_cast<std::size_t>(count)) {}
    void take(const std::string& normalised_line);
    const std::string& operator[](int i) const { return values_[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::string> values_;
};

struct gsm19_options {
    std::string input_file;
    bool include_ids = false, include_time = false, include_mag1 = false, include_mag2 = false;
    int id_column = 1, time_column = 2, mag1_column = 3, mag2_column = 4;
};
io_error import_gsm19_dump(const gsm19_options& options, datasheet_grid& grid, run_context& context);
io_error import_scintrex_dump(const std::string& file, datasheet_grid& grid, run_context& context);

// The two commands with their options (sections GSM_IMPORT and
// SCINTREX_IMPORT) read as they start; false when the import failed, its
// reason shown.
bool run_gsm19_import(datasheet_grid& grid);
bool run_scintrex_import(datasheet_grid& grid);
