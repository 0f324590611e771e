#pragma once
// Three-point problems: the plane through three points of known position
// and elevation, row by row over the datasheet (3POINT), and a small map
// of the triangle the points span with its structure contours (3POINT_CONTOUR).
#include <cstdint>
#include <functional>
#include <string>

#include "core/style_records.h"

struct datasheet_cells;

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

struct three_point_contour_options {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0, x3 = 0, y3 = 0, z3 = 0;
    double contour_interval = 0;
    TLineTypeRec contour_style;
    double label_interval = 0;
    TLineTypeRec labeled_contour_style;
    double contour_label_size = 0;
    bool plot_symbols = false;
    int32_t symbol_number = 0, symbol_colour = 0;
    double symbol_size = 0;
    bool plot_elevations = false;
    int32_t elevation_colour = 0;
    double elevation_size = 0;
    bool plot_statistics = false;
    // Read from section 3POINT_CONTOUR with the settings getters.
    static three_point_contour_options from_settings();
};

// The smallest multiple of the interval that is at least z (interval > 0).
double first_level_at_or_above(double z, double interval);

class g_object;
// False, with its message, for an interval of 0 or less ("The contour
// interval and the label interval must be greater than 0.") or three
// points of one elevation ("Error: Triangle is flat.").
bool three_point_contour_input_ok(const three_point_contour_options& o);
// Draws the map into the writer: false, writing nothing, when
// three_point_contour_input_ok refuses the options.
bool draw_three_point_contours(g_object& plot, bool labels, const three_point_contour_options& o);

// The commands. run_three_point_contour creates the plot "ThreePoint" and
// shows it.
void run_three_point_contour();
