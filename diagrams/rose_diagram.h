#pragma once
// Rose diagrams: a circular histogram of azimuths in sectors of equal
// width, counted by readings or by summed length, over the whole circle or
// its northern half, with background circles, sector rays, bearing labels,
// the vector mean with its confidence arc, a title and a statistics
// legend. The statistics legend block is shared with the stereonet report
// and the three-point contour map.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/structural_options.h"

class g_object;
class run_context;
struct datasheet_cells;

// One reading: whole degrees clockwise from north, and its length (1.0
// for readings without one).
struct orientation_record {
    int32_t azimuth = 0;
    double length = 1.0;
};

// The maximum-likelihood concentration of a von Mises distribution by its
// mean resultant length times 100 (0 to 99).
const std::array<double, 100>& rose_concentration_table();
// The normal deviates of the five confidence levels (80 to 99 per cent).
inline constexpr double rose_normal_deviates[5] = {1.282, 1.645, 1.96, 2.323, 2.576};
// The number of sectors of a class interval; 0 for a width not among the
// nine (1, 2, 5, 10, 15, 20, 30, 40, 45).
int rose_sector_count(int cell_width);

// The warnings of a rose that is not drawn.
inline constexpr const char* rose_insufficient_data_text = "Uable to create diagram - insufficient data.";
inline constexpr const char* rose_class_interval_text =
    "The class interval must be one of 1, 2, 5, 10, 15, 20, 30, 40 or 45 degrees.";

// What the statistics of one run come to.
struct rose_statistics {
    int n = 0;
    double total_length = 0;
    bool has_mean = false;  // false when the readings cancel (C = S = 0)
    double vector_mean = 0, rbar = 0, standard_error = 0, confidence = 0;
    double max_percent = 0, mean_percent = 0, sd_percent = 0;
    double largest_fraction = 0;
    std::vector<double> fractions;  // sector 1..N at index 0..N-1
};

// A rose over its options. The run context, when there is one, takes the
// status lines of the computation and the drawing.
class rose_object : public rose_options {
public:
    g_object* writer = nullptr;
    run_context* context = nullptr;
    // The statistics legend's box and styles.
    statistics_legend_options legend_block;

    rose_object() = default;
    explicit rose_object(const rose_options& options) : rose_options(options) {}

    // Filters and counts the readings; false when none is accepted.
    bool compute(const std::vector<orientation_record>& input, rose_statistics& stats) const;
    // The whole diagram of the statistics into writer.
    void draw(const rose_statistics& stats);
    // compute, then draw; false (nothing drawn) when no reading is accepted
    // or the class interval is not one of the nine.
    bool plot(const std::vector<orientation_record>& input);
    // The legend's rows for the statistics.
    std::vector<std::pair<std::string, std::string>> legend_rows(const rose_statistics& stats) const;
};

// The statistics legend block: the box from the plot extents and the
// options' percentages, one text table of the rows drawn with the
// options' styles.
struct plot_rect;
plot_rect statistics_legend_box(g_object& writer, const statistics_legend_options& options);
void write_statistics_legend(g_object& writer, const statistics_legend_options& options, const plot_rect& box,
                             const std::vector<std::pair<std::string, std::string>>& rows);

// The rose of the readings as the plot `name`, shown. No reading, a class
// interval outside the nine or every reading filtered out is told through
// the context (as a warning) and fails, with no plot.
io_error plot_rose(const std::vector<orientation_record>& readings, const rose_options& options,
                   const statistics_legend_options& legend, const std::string& name, run_context& context);

// The readings of the datasheet for ROSE: end-point pairs (ENDPOINT_BASED)
// or strikes, rows 1 to the last.
std::vector<orientation_record> read_rose_readings(const datasheet_cells& sheet, const rose_command_options& options);
// The ROSE command: a used column without a number, no reading, a class
// interval outside the nine or every reading filtered out is told through
// the context ("Uable to create diagram - insufficient data.") and fails
// the command; otherwise the plot "Rose" in a plot window.
io_error run_rose(const datasheet_cells& sheet, const rose_command_options& options, run_context& context);
