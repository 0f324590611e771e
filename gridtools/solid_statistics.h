#pragma once
// A solid model against the utilities datasheet and summarised: the
// "Kgram" cross-plot of observed G against the model's value at the
// nearest node with the correlation coefficient (SOLID_KGRAM), the
// predicted value and residual written beside each datasheet row
// (SOLID_RESID), and the histogram of the non-null voxels (SOLID_HIST).
// The plots are drawn through grid_statistics_hooks() (the scattergram
// and histogram of the diagrams layer).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "gridtools/solid_tool_options.h"

class datasheet_grid;
class run_context;
struct datasheet_cells;
class solid_model_object;

// The observed and modelled pairs of the cross-plot and their correlation
// (none with fewer than two pairs or a variance of 0). Rows whose X, Y, Z
// or G cell is empty or not a number are skipped, as are rows on a null
// voxel; a point outside the model takes the nearest border node.
struct solid_kgram_pairs {
    std::vector<std::array<double, 2>> pairs;
    std::optional<double> correlation;
};
solid_kgram_pairs solid_kgram_values(const solid_model_object& model, const datasheet_cells& sheet,
                                     int32_t x_column, int32_t y_column, int32_t z_column, int32_t g_column);
// SOLID_KGRAM: the plot "Kgram" with "Correlation Coefficient = " r; a
// model that does not load fails it.
io_error run_solid_kgram(const solid_kgram_options& options, const datasheet_cells& sheet);

// One datasheet cell to write.
struct sheet_cell_edit {
    int column = 0, row = 0;
    std::string text;
    friend bool operator==(const sheet_cell_edit&, const sheet_cell_edit&) = default;
};
// For every row whose X, Y, Z and G-observed cells read as coordinates:
// the predicted cell (m, or "NAN" on a null voxel) and the residual cell
// (observed - m; "NAN" too on a null voxel), up to 6 decimals.
std::vector<sheet_cell_edit> solid_residual_edits(const solid_model_object& model, const datasheet_cells& sheet,
                                                  int32_t x_column, int32_t y_column, int32_t z_column,
                                                  int32_t g_observed_column, int32_t g_predicted_column,
                                                  int32_t residuals_column);
// SOLID_RESID: the cells are written into the grid in place (cells
// beyond it are dropped) and the grid, when a cell was written, marked as
// changed; a model that does not load fails it and writes nothing.
io_error run_solid_residuals(const solid_residual_options& options, datasheet_grid& grid,
                             const datasheet_cells& sheet);

// The voxel values of a model file read as text lines: the 12 header
// lines skipped, lines that are not numbers and null values left out.
std::vector<double> solid_histogram_values(std::string_view file_text);
// SOLID_HIST: the plot "Histogram"; a file that cannot be read fails it.
io_error run_solid_histogram(const solid_histogram_options& options, run_context& context);
