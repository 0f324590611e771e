#pragma once
// Polylines to planes: a text file of 3D polylines (traces of a surface
// digitised along its outcrop) turned into datasheet rows of planes, per
// polyline a plane through its first, last and middle vertices and a
// best-fitting plane through all its vertices shown as four triangles
// around its middle, the fitted plane optionally also saved as a small
// text file of five points.
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

class run_context;

// The datasheet the rows are written to.
struct polypro_sheet {
    std::function<int()> row_count;
    std::function<void(int rows)> set_row_count;
    std::function<void(int column, int row, const std::string& text)> set_cell;
};

struct polypro_options {
    std::string input_file = "Undefined";
    bool three_point = false;
    int three_point_color = 255;
    bool polyfit = true;
    int polyfit_color = 16711680;
    double polyfit_distance = 1000;
    bool polyfit_save = false;
    std::string output_folder; // empty: the project folder, else the user folder
    std::string polyfit_prefix = "A_";
    bool dip_direction = true;
    int xy_decimals = 6;
    int z_decimals = 2;

    // Section POLYPRO of the settings store; a missing key keeps its
    // default without a message.
    static polypro_options from_settings();
};

// The name of a polyline from its "<POLYLINE>" line: the text after the
// first TAB (the whole line without one), keeping only blanks, "-", ".",
// "_", digits and letters.
std::string polyline_name(const std::string& line);
// x, y and z from the fields after the first TAB of a "<VERTEX>" line,
// each a number with "." as decimal separator and nothing else in its
// field; false when one does not read so.
bool parse_vertex_line(const std::string& line, xyz_point& vertex);
// The polydata file name: folder + "/" + prefix + name + ".txt".
std::string polydata_file_name(const polypro_options& o, const std::string& name);

class polypro_object {
public:
    // The steps and the polylines skipped are reported through the
    // context.
    polypro_object(polypro_options o, run_context& context) : options(std::move(o)), context_(&context) {}

    // Reads the polyline file and writes the planes of every polyline;
    // an error when the polyline file cannot be read or a polydata file
    // cannot be written (the rows written before stay).
    io_error run(polypro_sheet& sheet);
    // The rows written so far.
    int rows_written() const { return row_; }

    polypro_options options;

private:
    io_error process_polyline(polypro_sheet& sheet, const std::string& name, const std::vector<xyz_point>& p);
    void write_row(polypro_sheet& sheet, const std::string& name, int colour, const xyz_point& a, const xyz_point& b,
                   const xyz_point& c, double direction, double dip);
    void attitude(const xyz_point& a, const xyz_point& b, const xyz_point& c, double& direction, double& dip) const;
    std::string xy(double v) const;
    std::string z(double v) const;

    int row_ = 0;
    run_context* context_;
};

// The command: the run over the sheet, the count of rows written in
// rows_written, and the error that ended it.
io_error make_polypro(polypro_sheet& sheet, const polypro_options& options, run_context& context, int& rows_written);
