#pragma once
// Import of the arcs of an ARC/INFO export file (E00, uncompressed text)
// as polylines of a new 2D plot file. Only the ARC section is read; the
// other sections are passed over, and the key line that ends a passed-over
// section is taken as the start of the next one, so an ARC section right
// after another section is still imported.
//
// In an ARC section with precision 2 (two coordinate pairs a line) each
// coordinate keeps its single-precision value; with precision 3 (one pair
// a line) coordinates keep their full double value.
//
// The file is outside input: a malformed token becomes an error code,
// never an exception, and points are added only as lines are read, so a
// coordinate count larger than the file ends at the file's end.
//
// Use: construct (opens the E00 file and starts the plot through a
// diagram writer, which takes its libraries from the settings), Import, then
// destroy. A failed Import has shown the error box; the caller deletes
// the output plot.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"

class diagram_object;

class TOVArcImport {
public:
    // Error codes.
    static constexpr int arc_header_expected = 1000;  // the file ends where an arc's header line is due
    static constexpr int invalid_arc_header = 1001;
    static constexpr int invalid_point = 1002;
    static constexpr int cannot_open = 1003;
    static constexpr int cannot_create_plot = 1004;

    // Opens the E00 file (error 1003 when it cannot be read) and starts a
    // new plot on the output file with the pattern and symbol libraries
    // named by TABLES/PATTERN_TABLE and TABLES/SYMBOL_TABLE (error 1004
    // when they cannot be opened). The arcs get the line type given.
    TOVArcImport(const std::string& e00_file_name, const std::string& plot_file_name, int32_t colour, uint8_t style,
                 int32_t width);
    ~TOVArcImport();
    TOVArcImport(const TOVArcImport&) = delete;
    TOVArcImport& operator=(const TOVArcImport&) = delete;

    // Reads the file, closes it and finishes the plot with what was
    // written. The error, when one occurred, has error_message() as its
    // text. A plot that cannot be saved is error 1004.
    io_error Import();

    int error_code() const { return error_code_; }
    // The line count at the error, -1 without one.
    int64_t error_line() const { return error_line_; }
    // "Error %d on line %d of file %s : %s"; empty without an error.
    std::string error_message() const;
    // The text of an error code; empty for any other number.
    static std::string error_text(int code);

private:
    bool read_line();
    int find_section_key();
    bool integer_token(int32_t& value);
    bool coordinate_token(double& value, bool single_precision);
    void read_arc_section();
    void skip_section();

    std::ifstream file_;
    std::string file_name_;
    std::string line_;
    std::string key_ = "no key";
    int section_ = 0;
    std::unique_ptr<diagram_object> writer_;
    int error_code_ = 0;
    int64_t error_line_ = -1;
    int64_t line_count_ = 0;
    TLineTypeRec line_type_;
    // line_ holds the key line that ended a skipped section, its key
    // already found, to be taken as the next section.
    bool key_line_pending_ = false;
};
