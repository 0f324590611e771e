#pragma once
// Maps of scattered points without a grid: contour lines of a triangle
// network (tricon_object, contour_triangle_network) and the EZMAP map
// (trimap_object), which triangulates datasheet points and draws colour
// shading, the network, its contours, the points, a border and a legend.
//
// The network is contoured in integer units: every corner is mapped onto
// 0 to 30000 on each axis from the x and y range of all corners, so that
// per-triangle segments meet exactly where their rounded end points are
// equal. Segments are joined into lines through a hash map from an end
// point to the ascending ids of the segments that end there.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "gridding/triangulation.h"
#include "gridtools/contour_options.h"

class g_object;
class datasheet_grid;
class run_context;
struct datasheet_cells;
struct contour_level_record;

inline constexpr int32_t tin_integer_scale = 30000;
inline constexpr int32_t tin_densify_step = 500;

struct tin_point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const tin_point&, const tin_point&) = default;
};

struct tin_segment {
    tin_point start;
    tin_point end;
    uint8_t free = 1;
    int32_t neighbours = 0;
};

// One triangle's piece of the level (corners in integer units): false when
// the triangle is flat within 1e-6, the level lies outside its corner
// values, the crossings are not found, or both ends round to one point.
bool tin_triangle_segment(const triangle_record& t, double level, tin_segment& segment);

// The neighbour count of every segment: how many other segments have an
// end point equal to one of its end points.
void count_segment_neighbours(std::vector<tin_segment>& segments);

// The vertices with points inserted every 500 units along each leg longer
// than 500 (rounded); the last vertex is kept.
std::vector<tin_point> densify_tin_line(const std::vector<tin_point>& vertices);

// Smooths a densified line by passes (the first and second joining
// passes differ, see the .cpp); false when the line is not to be written.
bool smooth_tin_line(std::vector<tin_point>& line, int32_t passes, bool second_pass);

// What one level's joining gives: the isolated segments (written as line
// records) and the lines of the first and second passes, in writing order.
struct tin_level_lines {
    struct line {
        std::vector<tin_point> vertices;
        bool second_pass = false;
    };
    std::vector<std::pair<tin_point, tin_point>> isolated;
    std::vector<line> lines;
};
// Counts neighbours, takes the isolated segments and joins the rest in the
// first and second passes; every segment ends up taken.
tin_level_lines join_tin_segments(std::vector<tin_segment>& segments);

// Section CONTOURS and TABLES CONTOUR_LINE_TABLE.
struct tricon_options {
    bool include_contours = false;
    int32_t smoothing_passes = 0;
    int32_t regular_intervals = 1;  // a choice: 1 regular intervals, 0 the contour line table
    TLineTypeRec unlabelled_line_type;
    bool include_labels = false;
    TLineTypeRec labelled_line_type;
    int32_t font_colour = 0;
    double font_size = 0;
    bool opaque = false;
    int32_t opaque_colour = 0;
    double label_spacing = 0;
    bool automatic_decimals = false;
    int32_t label_decimals = 0;
    double contour_interval = 0;
    double labelling_interval = 0;
    bool skip_zero_level = false;
    std::string contour_line_table;
};
tricon_options read_tricon_options();

class tricon_object : public tricon_options {
public:
    tricon_object(const tricon_options& options, run_context& context);
    // Reads the options, the program's run context: for the stereonet
    // density contours of diagrams/.
    tricon_object();

    // Integerizes the stream's corners in place (record 0 is skipped),
    // builds the contour table and writes every level's lines into plot.
    // False when the user aborted; an error when the contour table could
    // not be built or read.
    io_result<bool> contour(triangle_stream& stream, g_object& plot);

private:
    void write_level_lines(const contour_level_record& record, const tin_level_lines& lines, g_object& plot) const;
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0;
    run_context* context_;
    double map_x(int32_t x) const;
    double map_y(int32_t y) const;
};

// Contours the stream into plot; nothing when CONTOURS INCLUDE_CONTOURS is
// off. The stream's corners are left in integer units.
io_result<bool> contour_triangle_network(const tricon_options& options, triangle_stream& stream, g_object& plot,
                                         run_context& context);
// The same with the options read now and the program's run context, for
// the model slices of diagramprograms/ and the benchmark.
io_result<bool> contour_triangle_network(triangle_stream& stream, g_object& plot);

// What EZMAP needs of the layers above: the point symbols and labels of
// the datasheet rows, sized from the given reference diagonal.
struct trimap_services {
    std::function<bool(const datasheet_cells& sheet, g_object& plot, int x_column, int y_column, double diagonal)>
        point_layer;
};
// Emptied by reset_services() (core/services.h).
trimap_services& trimap_hooks();

// The cells of a datasheet grid (through the map maker's converter), or
// of the utilities datasheet when there is no grid or converter.
datasheet_cells sheet_cells_of(datasheet_grid* sheet);

// The EZMAP command: CONTOURS INCLUDE_CONTOURS, COLORFILL
// INCLUDE_COLORFILL, MAP X_COLUMN, Y_COLUMN, Z_COLUMN, BORDER DIMENSIONING
// and its box, EZMAP's edge points and network, 2D_COLOR_LEGEND ACTIVE and
// the contours' options.
struct trimap_options {
    bool include_contours = false;
    bool include_colorfill = false;
    int32_t x_column = 0, y_column = 0, z_column = 0;
    int32_t dimensioning = 2;
    double border_x_min = 0, border_y_min = 0, border_x_max = 0, border_y_max = 0;
    bool interpolate_edge_points = false;
    bool include_network = false;
    TLineTypeRec network_style;
    bool colour_legend = false;
    tricon_options contours;
    // The interval confirmation of the surface.
    interval_confirmation_options intervals;
};
trimap_options read_trimap_options();

class trimap_object : public trimap_options {
public:
    trimap_object(const trimap_options& options, run_context& context);
    // Reads the options, the program's run context: for the EZMAP runner
    // of datasheet/.
    trimap_object();
    // Draws the map "EzMap" from the datasheet grid (null: the utilities
    // datasheet). False when the map could not be made or was cut short.
    bool run(datasheet_grid* sheet);

    // The generator of the network's z jitter (empty: clock-seeded).
    uniform_random random;

private:
    run_context* context_;
};
