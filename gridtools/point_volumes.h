#pragma once
// Three small commands of the utilities datasheet: EZ_VOLUME (the volume
// under a thickness surface of scattered points, summed over the prisms
// of their Delaunay network, with a text report), ANOMALY_MAP (grids
// listed in a datasheet column combined into one grid of absolute
// z-scores, cut below one standard deviation) and TREND_REPORT (the
// trend-surface report of three datasheet columns).
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "gridding/triangulation.h"

class datasheet_grid;
class run_context;
struct datasheet_cells;

// The plan area of the triangle times the mean of its three z values.
double prism_volume(const triangle_record& t);
// The prism volumes of every triangle of the stream (record 0 skipped).
void sum_prism_volumes(const triangle_stream& stream, double& volume, run_context& context);

// Section EZVOLUME.
struct ez_volume_options {
    int32_t x_column = 0, y_column = 0, thickness_column = 0;
    double density_factor = 0;
    bool filter = false;
    double filter_z_min = 0, filter_z_max = 0;
    std::string primary_title, secondary_title;
};
ez_volume_options read_ez_volume_options();

// Section ANOMALY_MAP, and GRIDMAP's diagram of the result.
struct anomaly_map_options {
    int32_t grid_column = 0, weight_column = 0;
    std::string grid_name;
    bool filter = false;
    double min_value = 0, min_area = 0;
    bool create_diagram = false;
    int32_t two_d = 0;  // GRIDMAP 2D, a choice: 1 the 2D map
};
anomaly_map_options read_anomaly_map_options();

// Section TRENDREP.
struct trend_report_options {
    int32_t x_column = 0, y_column = 0, z_column = 0;
};
trend_report_options read_trend_report_options();

class ezvolume_object {
public:
    ezvolume_object(const ez_volume_options& options, datasheet_grid* sheet, run_context& context);
    // Reads the points, computes the volume and writes and opens the
    // report. False when too few points were readable or the report could
    // not be written (told through the context).
    bool Run();

    const ez_volume_options options;
    uniform_random random;  // the network's jitter (empty: clock-seeded)

    // The results of the run.
    int64_t points_used = 0, points_removed = 0;
    double minimum = 0, maximum = 0, volume = 0, weight = 0;
    std::string report_file;

private:
    std::string report_text() const;
    datasheet_grid* sheet_ = nullptr;
    run_context& context_;
};

class weirdmap_object {
public:
    // Combines the listed grids into GRID_NAME; false when a step failed
    // (told through the context) or no grid was combined and the final
    // step failed.
    bool Run(const anomaly_map_options& options, datasheet_grid* sheet, run_context& context);
    // How many grids were combined by the last run.
    int layers = 0;
};

// The commands; each failure has been told through the context (the trend
// report's by the trend programs) or is the outcome.
io_error run_ez_volume(const ez_volume_options& options, datasheet_grid* sheet, run_context& context);
io_error run_anomaly_map(const anomaly_map_options& options, datasheet_grid* sheet, run_context& context);
io_error run_trend_report(const trend_report_options& options, datasheet_grid* sheet);

// Registers ez_volume, run_anomaly_map and run_trend_report.
void register_point_volume_routines();
