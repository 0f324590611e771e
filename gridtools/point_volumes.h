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
struct datasheet_cells;

// The plan area of the triangle times the mean of its three z values.
double prism_volume(const triangle_record& t);
// The prism volumes of every triangle of the stream (record 0 skipped).
void sum_prism_volumes(const triangle_stream& stream, double& volume);

class ezvolume_object {
public:
    // Reads the EZVOLUME options.
    explicit ezvolume_object(datasheet_grid* sheet);
    // Reads the points, computes the volume and writes and opens the
    // report. False when too few points were readable (a message says so)
    // or the report could not be written.
    bool Run();

    int x_column = 0, y_column = 0, thickness_column = 0;
    double density_factor = 0;
    bool filter = false;
    double filter_z_min = 0, filter_z_max = 0;
    std::string primary_title, secondary_title;
    uniform_random random;  // the network's jitter (empty: clock-seeded)

    // The results of the run.
    int64_t points_used = 0, points_removed = 0;
    double minimum = 0, maximum = 0, volume = 0, weight = 0;
    std::string report_file;

private:
    std::string report_text() const;
    datasheet_grid* sheet_ = nullptr;
};

class weirdmap_object {
public:
    // Reads the ANOMALY_MAP options.
    weirdmap_object();
    // Combines the listed grids into grid_name; false when a step failed
    // (its message shown) or no grid was combined and the final step
    // failed.
    bool Run(datasheet_grid* sheet);

    int grid_column = 0, weight_column = 0;
    std::string grid_name;
    bool filter = false;
    double min_value = 0, min_area = 0;
    // How many grids were combined by the last run.
    int layers = 0;
};

void run_ez_volume(datasheet_grid* sheet);
void run_anomaly_map(datasheet_grid* sheet);
void run_trend_report(datasheet_grid* sheet);

// Registers ez_volume, run_anomaly_map and run_trend_report.
void register_point_volume_routines();
