#pragma once
// STEREO: orientation data of the utilities datasheet on a lower-hemisphere
// equal-area (Schmidt) or equal-angle (Wulff) net: poles and great circles
// of planes, lines, or lines given by their rake in a plane; the background
// net, the density fill and contours, the mean lineation and the best-fit
// great circle, point symbols and labels, a colour legend, the statistics
// report, a title, the legend block's symbol index and an overlay.
#include <string>
#include <vector>

#include "core/style_records.h"
#include "diagrams/point_map.h"
#include "diagrams/stereonet_statistics.h"

class g_object;
struct datasheet_cells;

// The plot point of a direction on the net (colatitude and azimuth in
// radians).
xy_point stereo_project(bool equal_area, double colatitude, double azimuth);
// A plane's dip direction and dip and the rake of a line in it (radians)
// become the line's trend and colatitude.
void rake_to_line(double& azimuth, double& dip, double rake);
// The great circle of the dip (radians) and strike (degrees).
void draw_great_circle(g_object& w, bool equal_area, const TLineTypeRec& line, double dip, double strike);
// The plot of the graphics command file appended to the writer.
void append_agl_file(g_object& w, const std::string& file_name);

struct stereo_record {
    double azimuth = 0, colatitude = 0;  // radians
    TLineTypeRec line;
};

class stereo_point_plotting_object : public pointmap_object {
public:
    void transform_point(double& x, double& y, double& z) override;
    int data_type = 1;
    bool right_hand_rule = true;
    bool equal_area = true;
};

class stereo_object {
public:
    // Reads the options in their order.
    stereo_object();
    // Loads the rows, then draws the plot "Stereonet".
    void run();
    // The records of the datasheet by data type; rows with an empty
    // required cell, or a dip, plunge or rake that is not a number, are
    // left out.
    std::vector<stereo_record> load() const;

    const datasheet_cells* grid = nullptr;
    int data_type = 1;
    bool right_hand_rule = true;
    int strike_column = 1, dip_column = 2, rake_column = 3;
    bool equal_area = true;
    bool plot_great_circles = false, great_circle_style = true;
    TLineTypeRec great_circle_line;
    int great_circle_line_column = 0;
    bool include_contours = false, include_colorfill = false, skip_low_values = false;
    double low_cutoff = 0;
    bool colour_legend = false;
    bool plot_mean = false;
    symbol_value mean_symbol;
    double mean_symbol_size = 0;
    std::string mean_label;
    int32_t mean_label_colour = 0;
    double mean_label_size = 0;
    bool best_fit_circle = false;
    TLineTypeRec best_fit_line;
    bool plot_title = false;
    std::string title;
    int32_t title_colour = 0;
    double title_size = 0;
    int title_position = 1;
    bool plot_symbol_index = false, plot_statistics = false;
    TLineTypeRec background_line;
    bool plot_perimeter = true, plot_tick_marks = true, plot_north_label = true;
    bool plot_azimuth_lines = false;
    int azimuth_line_spacing = 0;
    bool plot_dip_circles = false;
    int dip_circle_spacing = 0;
    bool step_function = false;
    double search_area = 0, gaussian_factor = 0, gaussian_min = 0;
    bool std_units = false;
    double expected_points = 0, contour_interval = 0;
    bool plot_small_circles = false;
    int small_circle_spacing = 0;

private:
    void background(g_object& w) const;
};

void run_stereonet(const datasheet_cells& sheet);
