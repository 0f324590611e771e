#pragma once
// The lineation map: straight features given by their two end points in
// the datasheet's rows, drawn as lines that pass the length filters and
// the azimuth sectors.
#include "core/style_records.h"

struct datasheet_cells;
class g_object;

struct lineation_map_options {
    int x1_column = 1, y1_column = 2, x2_column = 3, y2_column = 4, style_column = 5;
    bool override_style = false;
    TLineTypeRec line_style;
    bool min_length_filter = false;
    double min_length = 0;
    bool max_length_filter = false;
    double max_length = 0;
    bool filter1 = false;
    double filter1_min = 0, filter1_max = 0;
    bool filter2 = false;
    double filter2_min = 0, filter2_max = 0;
    // Sections LINMAP, LENGTH_FILTER and AZIMUTH_FILTER.
    static lineation_map_options from_settings();
};

// The axial direction of a line in (0, 180]: north-south gives 180.
double axial_azimuth(double dx, double dy);

class lineation_object {
public:
    // Writes every passing row's line into the plot (layer 0); gives the
    // number of lines written.
    int draw_lines(g_object& plot, const datasheet_cells& sheet, const lineation_map_options& options);
    // The LINMAP plot "LineMap": the lines, then finished and shown.
    void draw_map(const datasheet_cells& sheet, const lineation_map_options& options);
};

void run_lineation_map(const datasheet_cells& sheet);
