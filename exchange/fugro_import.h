#pragma once
// Fugro cone-penetration test (CPT) files: seven header lines, then one
// record a line, five numbers (depth, cone tip, sleeve, friction ratio,
// pore pressure) and the soil description. FUGRO2LITH turns the
// descriptions into lithology intervals of the current borehole,
// FUGRO2PDATA stores up to four of the values as its P-Data.
#include <fstream>
#include <string>

#include "core/io_error.h"

class Tdm;
class run_context;
struct fugro_lithology_options;
struct fugro_pdata_options;

class TFugro {
public:
    // The file is opened on the first read.
    explicit TFugro(const std::string& file_name);
    // A new name closes the file and clears the header and the record.
    void SetFile(const std::string& file_name);
    // Opens the file again and reads the seven header lines.
    io_error ReadHeader();
    // True for a record with a description. False at once once the end
    // of the file was reached; false for a record without a description;
    // false with error() set for a line that does not start with five
    // numbers, or a file that cannot be read.
    bool NextRecord();

    const io_error& error() const { return error_; }
    bool end_of_file() const { return end_of_file_; }

    double Date = 0;  // days from 30 December 1899, 0 when not a date
    std::string Text2, Text3;
    double Depth = 0, Tip = 0, Sleeve = 0, FrictionRatio = 0, Piezo = 0;
    std::string Description;

private:
    bool next_data_line(std::string& line);

    std::ifstream file_;
    std::string file_name_;
    bool open_ = false;
    bool end_of_file_ = false;
    int line_number_ = 0;
    std::string pending_;
    bool has_pending_ = false;
    io_error error_;
};

// The two imports into the current borehole of the data module; the
// failure (naming the file and the line) is given back, and the
// borehole's rows are then as they were. Their steps are told through the
// run context.
io_error run_fugro_lithology_import(Tdm& data, const fugro_lithology_options& options, run_context& context);
io_error run_fugro_pdata_import(Tdm& data, const fugro_pdata_options& options, run_context& context);

void register_fugro_imports();
