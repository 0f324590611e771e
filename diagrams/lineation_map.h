#pragma once
// The lineation map: straight features given by their two end points in
// the datasheet's rows, drawn as lines that pass the length filters and
// the azimuth sectors.
#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/sheet_diagram_options.h"

struct datasheet_cells;
class g_object;
class run_context;

// The axial direction of a line in (0, 180]: north-south gives 180.
double axial_azimuth(double dx, double dy);

class lineation_object {
public:
    // Writes every passing row's line into the plot (layer 0); gives the
    // number of lines written.
    int draw_lines(g_object& plot, const datasheet_cells& sheet, const lineation_map_options& options);
    // The LINMAP plot "LineMap": the lines, then finished and shown.
    void draw_map(const datasheet_cells& sheet, const lineation_map_options& options, run_context& context);
};

// LINMAP; a map without a line is still drawn, so the command does not
// fail.
io_error run_lineation_map(const datasheet_cells& sheet, const lineation_map_options& options, run_context& context);
