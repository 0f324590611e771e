#pragma once
// Lineation grids: the lineations of the datasheet (two end points per
// row) turned into one grid model, the sum of up to three component
// grids (frequency, length and intersection), each optionally normalised
// or standardised and weighted, written to LINGRID OUTPUT_GRID and shown
// as a grid map on request.
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "diagrams/sheet_diagram_options.h"

struct datasheet_cells;
class datasheet_grid;
class grid_object;
class run_context;

// One lineation: its end points and its planar length.
struct lineation_record {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, length = 0;
};

// Frequency grid (lengths false): each node counts the lineations whose
// segment crosses a side of the node's cell (one spacing each way,
// centred on the node). Length grid (lengths true): the same nodes hold
// the summed full lengths of those lineations. The grid's lattice must be
// set; every node is written. The progress goes to the context.
void lineation_crossing_grid(grid_object& grid, const std::vector<lineation_record>& lines, bool lengths,
                             run_context& context);
// Every pair of lineations that cross strictly inside both adds 1 to the
// node nearest the crossing, when that node lies inside the lattice.
void lineation_intersection_grid(grid_object& grid, const std::vector<lineation_record>& lines,
                                 run_context& context);
// Applies a component's operation (1 normalise onto 0 .. 1, 2 standardise,
// other none) and weight (applied when it differs from 1 by more than
// 0.001) to the component file, then adds it to the output grid (merge)
// or copies it there.
io_error merge_lineation_component(const std::string& component_file, int operation, double weight,
                                   const std::string& output_file, bool merge);

class linegrid_object {
public:
    // The steps are reported through the context.
    linegrid_object(lineation_grid_options o, run_context& context) : options(std::move(o)), context_(&context) {}

    // Reads the rows with four readable coordinates into lines and the
    // ranges of their end points; the count of lineations read.
    int load(const datasheet_cells& cells);
    // The whole command; the sheet is passed on to the grid map. A data
    // set without a line fails (told through the context), as does a
    // component grid that cannot be written or merged and an output grid
    // that cannot be read for its map (their errors given back); the grid
    // dimensions cancelled end it without failing.
    io_error run(const datasheet_cells& cells, datasheet_grid* sheet);

    lineation_grid_options options;
    std::vector<lineation_record> lines;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

private:
    run_context* context_;
};

// LINGRID.
io_error run_lineation_grids(const datasheet_cells& cells, datasheet_grid* sheet, const lineation_grid_options& options,
                             run_context& context);
