#pragma once
// Per-row results in columns of the utilities datasheet: the grid value
// under each point and the point's residual from it (GRID_RESID), each
// point's residual from a polynomial trend surface (TREND_RESID), and the
// direction, inclination, distance and velocity between two positions of
// a row (MOVEMENT_ANALYSIS). Column settings are datasheet column
// numbers; a cell reads as a number when parse_coordinate_text accepts
// it, and rows with a cell that does not read are skipped. Results are
// written into the sheet, which grows when a row lies beyond it.
#include <cstdint>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

// Section GRID_RESIDUALS. For every row whose X, Y and Z cells read, the
// node nearest the point: when it lies inside the grid and is not null,
// its value goes into the predicted column and z minus it into the
// residuals column, both with 6 decimals. Other rows are left as they
// are. A grid that does not load fails the run and nothing is written.
class grid_residuals_object {
public:
    int x_column = 0, y_column = 0, z_column = 0, z_predicted_column = 0, residuals_column = 0;
    std::string grid_name;
    io_error run(datasheet_grid& sheet, run_context& context) const;
};

// Section TREND_RESIDUALS. The trend surfaces are fitted to the
// (declustered, when DECLUSTER asks for it) points of the X, Y and Z
// columns; every readable row then gets its residual from the surface of
// the order, with 2 decimals, in row order. Points that do not extract
// fail the run; a refused declustering or fit (which says why) too.
class trend_residuals_object {
public:
    int x_column = 0, y_column = 0, z_column = 0, residuals_column = 0;
    int32_t order = 0;
    io_error run(datasheet_grid& sheet, run_context& context) const;
};

// Section MOVEMENT.
struct movement_options {
    int x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    bool include_z = false;
    int z1_column = 0, z2_column = 0;
    bool include_date = false;
    int date_1_column = 0, date_2_column = 0;
    bool include_direction = false;
    int direction_column = 0, direction_decimals = 0;
    bool include_inclination = false;
    int inclination_column = 0, inclination_decimals = 0;
    bool include_distance = false;
    int distance_column = 0, distance_decimals = 0;
    bool include_velocity = false;
    int velocity_column = 0, velocity_decimals = 0;
};

// The movement between the two positions of one row.
struct movement_result {
    double direction = 0;    // degrees clockwise from north
    double inclination = 0;  // degrees; negative when the second point is higher
    double distance = 0;     // 3D with z, planar without
};
// With z: the inclination is the angle whose tangent is |dz| over the
// horizontal distance (90 for a purely vertical move, 0 when the points
// coincide).
movement_result movement_between(double x1, double y1, double z1, double x2, double y2, double z2, bool with_z);

// A date cell in the locale's short date (with or without a time) or in
// ISO form, as days; false when it does not read (an empty cell too).
bool sheet_date_days(const std::string& text, double& days);

// Every row from 1 on: the switched-on results written into their
// columns. Velocity is distance per day and needs the dates; rows with
// equal dates get no velocity. The inclination needs z.
void analyse_movement(datasheet_grid& sheet, const movement_options& options, run_context& context);

// Registers the three under their ids (gridtools/routine_ids.h); each
// marks the sheet as changed afterwards, also after a failure.
void register_datasheet_residual_routines();
