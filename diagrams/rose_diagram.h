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

#include "core/style_records.h"

class g_object;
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

class rose_object {
public:
    g_object* writer = nullptr;
    bool endpoint = false, frequency = true, full = true;
    bool filter1 = false;
    double filter1_min = 0, filter1_max = 0;
    bool filter2 = false;
    double filter2_min = 0, filter2_max = 0;
    bool min_length_on = false;
    double min_length = 0;
    bool max_length_on = false;
    double max_length = 0;
    bool rotate = false;
    double rotation = 0;
    bool bidirectional = false;
    bool circles = true;
    int32_t circle_colour = 0;
    bool manual_spacing = false;
    double spacing = 10;
    bool axis_labels = true;
    int32_t axis_label_colour = 0;
    double axis_label_size = 10;
    bool percent_labels = true;
    bool rays = true;
    int32_t ray_colour = 0;
    int32_t ray_spacing = 30;
    bool ray_labels = true, radial_ray_labels = false;
    TFont2DRec ray_label_font;
    int32_t ray_label_spacing = 30;
    bool petals = true;
    int32_t petal_outline_colour = 0, petal_outline_thickness = 1;
    bool transparent_petals = false;
    int32_t fill_colour = 0;
    int32_t cell_width = 10;
    bool mean_ray = true;
    int32_t mean_ray_colour = 0, mean_ray_thickness = 1;
    bool mean_arc = true;
    int32_t mean_arc_colour = 0, mean_arc_thickness = 1;
    int32_t confidence_level = 2;
    bool title = false;
    std::string title_text;
    TFont2DRec title_font;
    double minimum_radius = 0;
    bool legend = true;

    // Every option from the ROSE, AZIMUTH_FILTER and LENGTH_FILTER
    // settings, in the order of the options table; the endpoint flag only
    // with endpoint_from_settings (the fracture roses have none).
    void read_settings(bool endpoint_from_settings);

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

// The statistics legend block of a settings section: the box from the
// plot extents and the section's LEGEND_* percentages, one text table of
// the rows drawn with the section's legend styles.
struct plot_rect;
plot_rect statistics_legend_box(g_object& writer, const std::string& section);
void write_statistics_legend(g_object& writer, const std::string& section, const plot_rect& box,
                             const std::vector<std::pair<std::string, std::string>>& rows);

// The readings of the datasheet for ROSE: end-point pairs (ENDPOINT_BASED)
// or strikes, rows 1 to the last.
std::vector<orientation_record> read_rose_readings(const datasheet_cells& sheet);
// The ROSE command: "Uable to create diagram - insufficient data." when no
// row reads; otherwise the plot "Rose" in a plot window.
void run_rose(const datasheet_cells& sheet);
