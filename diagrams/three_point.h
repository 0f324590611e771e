#pragma once
// Three-point problems: the plane through three points of known position
// and elevation, row by row over the datasheet (3POINT), and a small map
// of the triangle the points span with its structure contours (3POINT_CONTOUR).
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "diagrams/structural_options.h"

struct datasheet_cells;
class run_context;

// The 3POINT options with their built-in defaults.
struct three_point_options {
    int x1 = 1, y1 = 2, z1 = 3, x2 = 4, y2 = 5, z2 = 6, x3 = 7, y3 = 8, z3 = 9;
    int strike_column = 10, dip_column = 11;
    bool dip_direction = true;  // else the right-hand-rule strike
    // Read from the settings store; a missing key keeps its default
    // without a message.
    static three_point_options from_settings();
};

// Writes one datasheet cell.
using sheet_cell_writer = std::function<void(int column, int row, const std::string& text)>;

class threepoint_object {
public:
    // Every row 1 to the last with nine numbers receives its direction
    // and dip (one decimal, '.', no grouping); other rows are left alone.
    // Gives the number of rows written.
    int compute(const datasheet_cells& sheet, const three_point_options& options, const sheet_cell_writer& write);
};

// A number with one decimal, '.' and no grouping whatever the locale.
std::string one_decimal_text(double value);

// The smallest multiple of the interval that is at least z (interval > 0).
double first_level_at_or_above(double z, double interval);

class g_object;
// False, with its message through the context, for an interval of 0 or
// less ("The contour interval and the label interval must be greater than
// 0."), an interval that gives more than 100,000 levels, or three points
// of one elevation ("Error: Triangle is flat.", as an error).
bool three_point_contour_input_ok(const three_point_contour_options& o, run_context& context);
// Draws the map into the writer: false, writing nothing, when
// three_point_contour_input_ok refuses the options.
bool draw_three_point_contours(g_object& plot, bool labels, const three_point_contour_options& o,
                               run_context& context);

// 3POINT_CONTOUR: the plot "ThreePoint", shown; refused input makes no
// plot and fails the command.
io_error run_three_point_contour(const three_point_contour_options& options, run_context& context);
