#pragma once
// Mineable reserves and their volumetric reports: RESERVES_2D grids a
// thickness column of the utilities datasheet and filters the grid in plan
// (thickness, stripping ratio, five attributes, polygon, distance);
// IDATA_VOLUME turns a grade solid model into an ore solid and filters it
// in 3D (interburden, zone thickness, total ore, stripping ratio, polygon,
// distance). Both report the volume (or mass) left after each step, split
// it by the distance to the nearest sample and map the result. The
// reports are "Untitled.Txt" in the user folder.
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
struct datasheet_cells;

// What the reserves need of the layers above: the I-Data extractor of the
// borehole diagram programs, which fills xyzg_points (track, out count,
// resample, interval; false when nothing was found, shown by it).
// reset_services() empties it; without it no sample is read.
struct reserves_services {
    std::function<bool(int64_t track, int32_t& count, bool resample, double interval)> extract_idata_points;
};
reserves_services& reserves_hooks();

// The common report lines.
struct report_units {
    int decimals = 2;
    std::string length_units, mass_units;
    bool density_conversion = false;
    double density_factor = 1;
    // The number, " Cubic " and the length unit; with density conversion
    // the mass, the mass unit and that text in parentheses.
    std::string volume_text(double volume) const;
};
// "   " + label + " " padded with "." to the width, a blank and the number.
std::string reserves_parameter_line(const std::string& label, int width, const std::string& number);

// RESERVES_2D: the settings of section RES2D.
class grid_reserves_object {
public:
    explicit grid_reserves_object(datasheet_grid* sheet);
    // The run; false when it ended early (no points, a refused dimension
    // or gridding step, Abort at the missing polygon).
    bool run();

    // The report so far (also when not written).
    std::string report;
    std::string report_file;  // written when CREATE_REPORT is set

    datasheet_grid* sheet = nullptr;
    int x_column = 1, y_column = 2, thickness_column = 3;
    bool thickness_filter = false;
    double thickness_cutoff = 0;
    bool stripping_filter = false;
    int overburden_column = 0;
    double stripping_cutoff = 0;
    bool filter[5] = {};
    int column[5] = {};
    double filter_min[5] = {}, filter_max[5] = {};
    std::string title[5];
    bool polyclip = false;
    std::string polygon_file;
    bool distance_filter = false;
    double distance_cutoff = 0;
    std::string grid_name;
    bool create_report = false, verbose_report = false, distance_report = false;
    double proven_distance = 0, probable_distance = 0, inferred_distance = 0;
    report_units units;

private:
    void line(const std::string& text);
    void length_line(const std::string& label, double value);
    bool grid_block(const std::string& title);
    bool grid_column(int column, const std::string& output);
    bool distance_grid(const std::string& output);
    void finish(bool show);
    std::string temp_[4];
};

// IDATA_VOLUME: the settings of section RESERVES.
class solid_reserves_object {
public:
    solid_reserves_object();
    bool run();

    std::string report;
    std::string report_file;

    datasheet_grid* sheet = nullptr;
    int64_t track = 0;
    std::string grade_model;
    std::string surface_grid, boolean_model, grid_name;
    double min_grade = 0, max_grade = 0;
    bool interburden_filter = false;
    double max_interbed_thickness = 0;
    bool zone_thickness_filter = false;
    double waste_cutoff = 0;
    bool total_ore_filter = false;
    double total_ore_filter_min = 0;
    bool stripping_ratio_filter = false;
    double max_stripping_ratio = 0;
    int stripping_ratio_method = 1;
    bool polygon_clipping = false;
    std::string polygon_file;
    bool distance_filter = false;
    double distance_cutoff = 0;
    bool create_report = false, verbose_report = false, distance_qualifications = false;
    double proven_distance = 0, probable_distance = 0, inferred_distance = 0;
    bool include_block_diagram = false;
    int voxel_style = 1;
    bool resample = false;
    double resample_interval = 0;
    report_units units;

private:
    void line(const std::string& text);
    void parameter(const std::string& label, double value, int kind);
    bool solid_block(const std::string& title, bool with_volume, const std::string& file);
    void finish();
};

// Asks Abort or Ignore for a polygon file that is not there: true to go on
// without clipping.
bool ignore_missing_polygon(const std::string& file);

void run_reserves_2d(datasheet_grid& sheet);
void run_idata_volume(datasheet_grid& sheet, int track, const std::string& grade_model);
