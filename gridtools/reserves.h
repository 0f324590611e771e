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
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "gridding/grid_map_options.h"
#include "gridding/make_grid.h"

class datasheet_grid;
class run_context;
struct datasheet_cells;

// What the reserves need of the layers above: the I-Data extractor of the
// borehole diagram programs, which fills points (track, resample,
// interval, the points out; false when nothing was found, shown by it).
// reset_services() empties it; without it no sample is read.
struct reserves_services {
    std::function<bool(int64_t track, bool resample, double interval, std::vector<xyzg_point>& points)>
        extract_idata_points;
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

// One of RES2D's five attribute filters (FILTER_A, A_COLUMN,
// FILTER_A_MIN, FILTER_A_MAX, ... E).
struct reserve_attribute_filter {
    bool filter = false;
    int32_t column = 0;
    double min = 0, max = 0;
};

// RESERVES_2D: section RES2D, the polygon table and the map's GRIDMAP 2D,
// SYMAP PLOT_SYMBOLS and RADLAB PLOT_LABELS.
struct grid_reserves_options {
    int32_t x_column = 1, y_column = 2, thickness_column = 3;
    bool thickness_filter = false;
    double thickness_cutoff = 0;
    bool stripping_filter = false;
    int32_t overburden_column = 0;
    double stripping_cutoff = 0;
    reserve_attribute_filter attribute[5];
    bool polyclip = false;
    std::string polygon_file;
    bool distance_filter = false;
    double distance_cutoff = 0;
    std::string grid_name;
    int32_t node_density = 0;  // GRIDSIZE NODE_DENSITY, read with the others as the command starts
    bool create_report = false, verbose_report = false, distance_report = false;
    double proven_distance = 0, probable_distance = 0, inferred_distance = 0;
    report_units units;
    int32_t two_d_map = 1;  // GRIDMAP 2D, a choice: 1 the 2D map
    bool plot_symbols = false, plot_labels = false;
    gridding_context gridding;  // how the thickness and attribute grids are made
    // GRIDMAP's source keys, CREATE_DIAGRAM and the two layer switches, as
    // the map of the thickness grid takes them.
    gridmap_options map_source;
};
grid_reserves_options read_grid_reserves_options();

class grid_reserves_object : public grid_reserves_options {
public:
    grid_reserves_object(const grid_reserves_options& options, datasheet_grid* sheet, run_context& context);
    // The run; false when it ended early (no points, a refused dimension
    // or gridding step, Abort at the missing polygon), the reason told
    // through the context.
    bool run();

    // The report so far (also when not written).
    std::string report;
    std::string report_file;  // written when CREATE_REPORT is set

    datasheet_grid* sheet = nullptr;
    std::string title[5];

private:
    void line(const std::string& text);
    void length_line(const std::string& label, double value);
    bool grid_block(const std::string& title);
    bool grid_column(int column, const std::string& output);
    bool distance_grid(const std::string& output);
    void finish(bool show);
    std::string temp_[4];
    // The lattice the thickness grid was made over; the later grids of the
    // run share it.
    grid_dimensions dims_;
    run_context& context_;
};

// IDATA_VOLUME: section RESERVES, the polygon table, the block diagram of
// GENERIC_BLOCK_DIAGRAM, the sampling of SAMPLING_METHOD and the map of
// GRIDMAP.
struct solid_reserves_options {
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
    int32_t stripping_ratio_method = 1;
    bool polygon_clipping = false;
    std::string polygon_file;
    bool distance_filter = false;
    double distance_cutoff = 0;
    bool create_report = false, verbose_report = false, distance_qualifications = false;
    double proven_distance = 0, probable_distance = 0, inferred_distance = 0;
    bool include_block_diagram = false;
    int32_t voxel_style = 1;
    bool resample = false;
    double resample_interval = 0;
    report_units units;
    bool create_diagram = false;
    int32_t two_d_map = 1;  // GRIDMAP 2D, a choice: 1 the 2D map
};
solid_reserves_options read_solid_reserves_options();

class solid_reserves_object : public solid_reserves_options {
public:
    solid_reserves_object(const solid_reserves_options& options, run_context& context);
    // The run; false when it ended early, the reason told through the
    // context.
    bool run();

    std::string report;
    std::string report_file;

    datasheet_grid* sheet = nullptr;
    int64_t track = 0;
    std::string grade_model;

private:
    void line(const std::string& text);
    void parameter(const std::string& label, double value, int kind);
    bool solid_block(const std::string& title, bool with_volume, const std::string& file);
    void finish();
    run_context* context_;
};

// Asks Abort or Ignore for a polygon file that is not there: true to go on
// without clipping.
bool ignore_missing_polygon(const std::string& file);

// The commands; false and an early end fail them.
io_error run_reserves_2d(const grid_reserves_options& options, datasheet_grid& sheet, run_context& context);
io_error run_idata_volume(const solid_reserves_options& options, datasheet_grid& sheet, int track,
                          const std::string& grade_model, run_context& context);
