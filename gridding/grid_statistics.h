#pragma once
// Grid statistics, the node histogram, the observed-against-modelled
// cross-plot, the fabric analysis of cell triangles and the grid
// initialisation (GRID_STATS, GRID_HIST, GRID_KGRAM, FABRIC_ANALYSIS,
// GRID_INIT).
//
// The univariate statistics, the histogram and the scattergram are
// drawn by the diagrams layer above this one: they are reached through
// grid_statistics_hooks(), which that layer fills at start-up. Without a
// hook the directional blocks of the report are left out and the plots
// get a message that the diagram is not available in this build. The
// fabric table is written straight into the datasheet grid.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"

class datasheet_grid;
struct grid_size_options;
class diagram_object;
class grid_object;
struct datasheet_cells;

// What univar_object reports of one list.
struct univariate_summary {
    double minimum = 0, maximum = 0, mean = 0, std_dev = 0, median = 0, skewness = 0, kurtosis = 0;
};

// The symbol of the cross-plot (KGRAM SYMBOL and SYMBOL_SIZE).
struct kgram_symbol {
    int32_t number = 14;
    int32_t colour = 255;
    double size = 2.5;
};

// The calls go up because the statistics and the diagrams are drawn by
// diagrams/, which gridding/ may not include.
struct grid_statistics_services {
    // The statistics of the list; false (with its message) when they
    // cannot be computed (fewer than two values).
    std::function<bool(const std::vector<double>& values, univariate_summary& result)> univariate;
    // The histogram of the list drawn into the plot (HISTOGRAM and
    // UNIVARIATE settings); false when nothing was drawn.
    std::function<bool(const std::vector<double>& values, diagram_object& plot)> histogram;
    // The scattergram of columns 1 (x) and 2 (y) of the table with the
    // subtitle and the fixed cross-plot options; false when nothing was
    // drawn.
    std::function<bool(const datasheet_cells& table, diagram_object& plot, const kgram_symbol& symbol,
                       const std::string& subtitle)>
        scattergram;
};
grid_statistics_services& grid_statistics_hooks();

// ---- Node attitudes ----

// Slope, aspect and strike of node (i, j) from the plane through the node,
// the node of the next column (the previous one for the last column) and
// that of the next row (the previous one for the last row). False when
// one of the three values is at or below null_limit, or the grid has a
// single column or row.
struct node_attitude {
    double slope = 0, aspect = 0, strike = 0;
};
bool attitude_of_node(grid_object& grid, int32_t i, int32_t j, double null_limit, node_attitude& result);

// The strike class 0..179 of the four triangles of cell (i, j) (lower-left
// corner at node (i, j)) in the order (NW, SW, centre), (NE, NW, centre),
// (SE, NE, centre), (SW, SE, centre); -1 for a triangle with a null
// corner or flatter than 5 degrees.
std::array<int32_t, 4> cell_strike_classes(grid_object& grid, int32_t i, int32_t j);

// ---- GRID_STATS ----

// The report "Grid Model Statistics" of a grid; the directional blocks
// only with directional analyses and the univariate hook.
std::string grid_statistics_text(grid_object& grid, const std::string& grid_name, bool compute_deviation,
                                 bool directional_analyses, run_context& context = program_run_context());
// Loads the grid, writes the report to Untitled.Txt in the project folder
// (the user folder without a project) and opens it. The report's file
// name, or the failure: the loader's when the grid does not load (no
// report then), or the failure to write it.
io_result<std::string> grid_statistics_report(const std::string& grid_file, bool compute_deviation,
                                              bool directional_analyses, run_context& context);

// ---- GRID_HIST ----

// DATA_TYPE 1: the node values above -1e26; 2 the slopes, 3 the aspects,
// 4 the strikes (nodes visited column by column).
std::vector<double> grid_histogram_values(grid_object& grid, int32_t data_type,
                                          run_context& context = program_run_context());
// GRID_HISTOGRAM's keys.
struct grid_histogram_options {
    std::string input_file;  // INPUT_FILE
    int32_t data_type = 1;   // DATA_TYPE
};
// The values of the input grid into the plot "HIST". A data type outside
// 1 to 4, a grid that does not load or a plot that cannot be written
// fails with its reason.
io_error run_grid_histogram(const grid_histogram_options& options, run_context& context);

// ---- GRID_KGRAM ----

// Observed z against the nearest node of each sheet row whose x, y and z
// cells hold numbers; rows whose node is null or outside the grid are
// skipped.
struct kgram_pairs {
    std::vector<std::array<double, 2>> pairs;  // observed, modelled
    // The correlation coefficient; 0 when it has no value (fewer than two
    // pairs, or one side constant).
    double correlation = 0;
};
kgram_pairs grid_kgram_pairs(grid_object& grid, const datasheet_cells& sheet, int32_t x_column, int32_t y_column,
                             int32_t z_column);
// KGRAM's keys.
struct grid_kgram_options {
    int32_t x_column = 1, y_column = 2, z_column = 3;  // X_COLUMN, Y_COLUMN, Z_COLUMN
    std::string grid_name;                             // GRID_NAME
    symbol_value symbol;                               // SYMBOL (number and colour)
    double symbol_size = 2.5;                          // SYMBOL_SIZE
};
// KGRAM over the sheet's cells into the plot "GridHist". A grid that does
// not load or a plot that cannot be written fails with its reason.
io_error run_grid_kgram(const grid_kgram_options& options, const datasheet_cells& sheet);
// The correlation coefficient of (observed, modelled) pairs; false with
// fewer than two pairs or a side that does not vary.
bool kgram_correlation(const std::vector<std::array<double, 2>>& pairs, double& correlation);
// The cross-plot of the pairs (columns "Observed" and "Modelled", 6
// decimals) with the subtitle, drawn through the scattergram hook into a
// new plot of the name, finished and shown.
// The histogram of the values, drawn through the histogram hook into a
// new plot of the name, finished and shown.
// A plot that cannot be written fails with its reason.
io_error draw_histogram_plot(const std::string& plot_name, const std::vector<double>& values);
io_error draw_kgram_plot(const std::string& plot_name, const std::vector<std::array<double, 2>>& pairs,
                         const kgram_symbol& look, const std::string& subtitle);
// The same with the failure shown through the program's run context, for
// the callers outside gridding.
void show_histogram_plot(const std::string& plot_name, const std::vector<double>& values);
void show_kgram_plot(const std::string& plot_name, const std::vector<std::array<double, 2>>& pairs,
                     const kgram_symbol& look, const std::string& subtitle);

// ---- FABRIC_ANALYSIS ----

struct fabric_result {
    std::array<int32_t, 180> counts{};
    // |count - mean| / standard deviation (n - 1); all 0 when every count
    // is equal.
    std::array<double, 180> weights{};
};
fabric_result grid_fabric_counts(grid_object& grid, run_context& context = program_run_context());
// The table into the sheet and the plot "FabricMap" of the triangles
// whose class weighs 7 or more. A grid that does not load or a plot that
// cannot be written fails with its reason.
io_error grid_fabric_analysis(const std::string& grid_file, datasheet_grid& sheet, run_context& context);

// ---- GRID_INIT ----

// A new grid over the gridding dimensions (confirmed through
// set_grid_dimensions): every node the default z when horizontal, else
// the plane of the dip amount falling toward the dip direction (degrees,
// azimuth clockwise from north), through z 0 at the lower-left node;
// with the reference point the grid is shifted to pass through it
// (outside the grid a warning, and the grid stays). False when the
// dimensions were cancelled; an error when the dip has no plane or the
// file cannot be written (nothing written).
io_result<bool> initialize_grid(const std::string& grid_file, bool horizontal, bool use_reference_point,
                                double reference_z, double reference_y, double reference_x, double dip_amount,
                                double dip_direction, double default_z, const grid_size_options& grid_size,
                                run_context& context);
// Fills a grid whose dimensions are set (the step above without the
// dimensions and the file).
io_error initialize_grid_nodes(grid_object& grid, bool horizontal, bool use_reference_point, double reference_z,
                               double reference_y, double reference_x, double dip_amount, double dip_direction,
                               double default_z, run_context& context);
