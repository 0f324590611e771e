#pragma once
// Tobin WCS well-location files: fixed-column text lines, one well a line.
// tobin_wcs_object loads a file, walks its well records and decodes each
// into the values below; the utilities datasheet import (TOBIN2GU) and
// the borehole database import (TOBIN2DB) read them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

// A date of a record; year 0 when the field was empty.
struct wcs_date {
    int year = 0, month = 0, day = 0;
    bool defined() const { return year != 0; }
    // "yyyy-MM-dd 00:00:00", the stored form of a date column; empty
    // when undefined.
    std::string stored_text() const;
    // The locale's short date; empty when undefined.
    std::string short_text() const;
};

class tobin_wcs_object {
public:
    // One cut of the line: first and last column counted from 1.
    struct field {
        int first = 0, last = 0, length = 0;
        std::string text;
    };
    static constexpr int field_count = 26;

    // The status lines and progress of the reading go to the context.
    explicit tobin_wcs_object(run_context& context);

    // Loads the file's lines; a missing file gives "Error: Unable to find
    // "<file>" file.", one that cannot be read "Error: Unable to read
    // "<file>" file.".
    io_error load_file(const std::string& file);
    // The same for lines in memory (the file name is used in messages).
    void load_lines(std::vector<std::string> lines, const std::string& file_name);

    // True when the next well record was decoded. Lines that are empty
    // after trimming, and the file's header and trailer records (kinds
    // 1 and 4), are passed over. False at the end of the lines (end_flag
    // set) and at a line that cannot be read: a record kind other than
    // 1 to 4 or a date that is not a valid YYMMDD; error_text then names
    // the file and the line, and the reader stays on that line.
    bool read_next_record();

    bool end_flag = false;
    std::string error_text;

    // The decoded values of the last record.
    std::string api_number, operator_name, well_name, lease, well_number, field_name, county, state;
    wcs_date completion_date, last_update;
    // Numbers that could not be read are -1.7e308.
    double total_depth = 0, easting = 0, northing = 0, latitude = 0, longitude = 0, elevation = 0;
    bool elevation_defined = false;
    std::string status;
    int32_t symbol_number = 14, colour = 0;
    std::string generation, location_type, data_source, metadata, tobin_grid, ground_flag, field_11;

    const field& cut(int index) const { return fields_.at(static_cast<size_t>(index - 1)); }
    int line_index() const { return next_line_; }
    int line_count() const { return static_cast<int>(lines_.size()); }

private:
    void set_up_fields();
    bool decode(const std::string& line, int line_number);

    std::array<field, field_count> fields_{};
    std::vector<std::string> lines_;
    int next_line_ = 0;
    std::string file_name_;
    run_context* context_;
};

// The code tables of the record (empty for a code not in a table).
std::string wcs_generation_text(const std::string& field4);
std::string wcs_location_type_text(const std::string& field12);
std::string wcs_data_source_text(const std::string& field17);
std::string wcs_location_method_text(const std::string& field18);

// The items of TOBIN2GU, in the order their values are written: the key
// of each item's switch (its column's key ends in "_COLUMN").
std::vector<std::string> tobin_wcs_item_keys();

// TOBIN2GU's options: the file, and for each item of
// tobin_wcs_item_keys() whether it is written and to which column.
struct tobin_item_choice {
    bool included = false;
    int32_t column = 0;
};
struct tobin_import_options {
    std::string input_file;
    std::vector<tobin_item_choice> items;
};

// TOBIN2GU: the chosen values of every record of the file into the
// datasheet's columns. A file that cannot be read, or a line that cannot
// (named with the file and its line number), is the failure; the rows
// read before that line stay.
io_error tobin_wcs_to_datasheet(const tobin_import_options& options, datasheet_grid& grid, run_context& context);

void register_tobin_wcs_routines();
