#pragma once
// Polynomial trend surfaces of orders 1 to 6 fitted to control_points by
// least squares, their coefficient file, the residuals and their
// statistics, the trend-surface report and the polynomial grid.
//
// The coefficient file carries the fit from one operation to the next:
// 99 little-endian doubles, no header (record 0 unused, 1-83 the six
// orders' coefficients, 84-89 the correlation coefficients x 100, 90-98
// the minimum, maximum and scale of x, y and z). Coefficients refer to
// normalised coordinates, each axis on its own range:
// x' = (x - x minimum) x x scale with scale = 1 / (maximum - minimum).
//
// What the operations leave in control_points: initialise_file (so
// compute_all_orders and write_report) leaves every point normalised;
// grid_to_file returns every point to data units once the grid is saved;
// residuals_to_points replaces each z by its residual in data units and
// leaves x and y as they were.
//
// Failures are told where they happen (the run context's status line and
// errors, or the error screen) and the operation returns false.
#include <array>
#include <cstdint>
#include <string>

struct grid_geometry;
class run_context;

// The terms of an order: (n + 1)(n + 2) / 2.
int32_t trend_term_count(int32_t order);
// The first record of an order's block in the coefficient file (1, 4,
// 10, 20, 35, 56 for orders 1 to 6).
int32_t trend_block_start(int32_t order);
// The terms at (x', y') in their order: by degree, and within a degree by
// falling power of x' (1, x', y', x'^2, x'y', y'^2, x'^3, ...). terms
// holds at least trend_term_count(order) entries.
void trend_terms(int32_t order, double x, double y, double* terms);

inline constexpr int32_t trend_file_records = 99;

class trend_object {
public:
    // Sets the coefficient file: user_folder + "trend_surface_coefficients.cof".
    // The stages go to the context's status line and the failures to its
    // errors (the program's run context without one).
    trend_object();
    explicit trend_object(run_context& context);

    // Writes records 0 to 89 as 0.0 and the scaling records, then
    // normalises the points in place. Refused, with a message naming the
    // axis and nothing written, when there are no points or an axis has no
    // range.
    bool initialise_file();
    // Reads the whole file into the table and the scaling values and copies
    // the order's block into the current coefficients (none for an order
    // outside 1 to 6). A file that is not 99 records is named and refused.
    bool load_order(int32_t order);
    // Fits the order to the (normalised) points: Gauss-Jordan elimination
    // on the normal equations without pivoting; a zero pivot shows error
    // 1040 and returns false.
    bool fit_order(int32_t order);
    bool save_order(int32_t order);
    // initialise_file, then fit_order for orders 1 to 6; false at the first
    // failure (the orders before it stay in the file).
    bool compute_all_orders();
    // The order before the largest gain of correlation over the order
    // below it (the earlier on equal gains), at most 3; -99 and the box
    // "Best Order = 0" when no order gains.
    int32_t best_order();
    // Residual minimum, maximum and the sum of absolute residuals (table
    // entry 0), in data units; order 0 is the best order.
    bool residual_statistics(int32_t order, bool points_normalised);
    bool order_statistics(int32_t order, double& minimum, double& maximum, double& sum_of_absolute);
    // Each point's z becomes its residual (observed minus trend, data
    // units).
    bool residuals_to_points(int32_t order, bool points_normalised);
    // The trend of the order at (x, y) in data units; 0.0 when there is no
    // such order (order 0 without a best order).
    double value_at(int32_t order, double x, double y);
    // compute_all_orders, then the order's surface over the geometry saved
    // as a grid file; the points are returned to data units afterwards.
    bool grid_to_file(int32_t order, const std::string& output_file, const grid_geometry& geometry);
    // compute_all_orders, then "TRENDREP.TXT" in the project folder: the
    // correlation and residual statistics of the six orders.
    bool write_report();

    // The fitted value at normalised (x', y') from the current coefficients.
    double fitted_value(double x, double y) const;

    std::string coefficient_file;
    // The coefficients of the order in use: c[1] .. c[term_count].
    std::array<double, 29> c{};
    double x_minimum = 0, y_minimum = 0, z_minimum = 0;
    double x_maximum = 0, y_maximum = 0, z_maximum = 0;
    double x_scale = 0, y_scale = 0, z_scale = 0;
    int32_t term_count = 0;
    int32_t order_in_use = 0;
    double residual_minimum = 0, residual_maximum = 0;
    // Entries 1-83 the coefficients, 84-89 the correlations x 100, entry 0
    // the running sum of absolute residuals.
    std::array<double, 90> table{};

private:
    run_context* context_;
    bool residual_pass(int32_t order, bool points_normalised, bool replace_z);
    bool write_records(int32_t first, const double* values, int32_t count);
    bool read_all(std::array<double, trend_file_records>& records);
};

// The entry routines: each creates a trend_object, runs one operation and
// passes its result on.
bool trend_compute_all_orders();
bool trend_residuals(int32_t order);
bool trend_report();
bool trend_grid(int32_t order, const std::string& output_file, const grid_geometry& geometry);
