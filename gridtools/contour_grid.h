#pragma once
// The contour map layer: one grid model file turned into contour lines,
// with optional labels, written into an open 2D plot.
//
// Each level of the contour table (gridtools/contour_table.h) is traced
// through the grid by a walk over cells cut into four triangles at their
// centre: open lines that start on the grid border first, then closed
// lines inside. Lines are thinned while traced (crossings closer than
// 1/50 of the cell diagonal within one triangle are not stored),
// smoothed, cut at faults and written as polyline records carrying the
// label; a line of two points is written as a line record.
//
// Levels are independent: they are traced in parallel (OpenMP) and
// written in level order, so the plot does not depend on the thread
// count. The status line, the progress and the abort poll stay on the
// calling thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/style_records.h"
#include "core/grid_object.h"
#include "gridtools/contour_polystream.h"
#include "gridtools/contour_table.h"

class g_primal_object;

// The four triangles of a cell and the set of those already traced.
enum TCellStatusTriangles : uint8_t { csEast = 1, csNorth = 2, csWest = 4, csSouth = 8 };
using TCellStatus = uint8_t;  // bits of TCellStatusTriangles; 15 = all four traced
inline constexpr TCellStatus cell_all_traced = 15;

// Entry and exit codes of the cell walk: ten times the triangle (1 West,
// 2 North, 3 East, 4 South) plus the edge the line entered by (0 the
// outer edge, 1 the inner edge from the centre to the second corner, 2
// the one to the first corner); 50, 60, 70, 80 leave the cell by its
// west, north, east and south side.
enum contour_code : int32_t {
    enter_west_outer = 10,
    enter_north_outer = 20,
    enter_east_outer = 30,
    enter_south_outer = 40,
    exit_west_side = 50,
    exit_north_side = 60,
    exit_east_side = 70,
    exit_south_side = 80,
};

// One border segment where a level's open line may start.
struct line_start_record {
    int32_t column = 0;
    int32_t row = 0;
    int32_t entry_code = 0;
    uint8_t done = 0;
};

// One output line of a level: a line record (two points) or a polyline
// piece.
struct contour_output_line {
    bool two_point = false;
    std::vector<xy_point> points;
};

// The cell walk of one level over fixed nodes: the edge tracer, the
// interior tracer, the line finishing (thinning, smoothing, fault cuts).
// Its output goes to lines, in tracing order. Several tracers may run at
// once over the same grid: each has its own status grid and buffers and
// reads the nodes only.
class contour_level_tracer {
public:
    struct settings {
        double low_cutoff = NULL_NODE;
        double contour_interval = 0;  // for the centre-value step
        double minimum_step_squared = 0;
        int32_t smoothing_passes = 0;
        double fault_snap_distance = 0;
        bool extend_to_faults = true;
        bool flat_perimeter = false;
    };

    contour_level_tracer(const grid_object& grid, const settings& s);

    // Traces one level (edge lines unless the perimeter is flat, then the
    // interior lines); the lines are appended to lines.
    void trace_level(double level);

    // The pieces of the walk, open for tests.
    void find_edge_starts();
    void trace_edge_contours();
    void trace_interior_contours();
    // One triangle of the current cell; code is the entry code, replaced
    // by the exit code.
    void trace_triangle(int32_t& code);
    void add_crossing(double ex, double ey, double xx, double yy);
    // Makes cell (i, j) the current one, its centre with that value.
    void set_cell(int32_t i, int32_t j, double centre_value);
    void finish_line(bool closed);
    // The traced line cut where its vertices snap onto faults; pieces go
    // to lines.
    void split_at_faults(contour_polystream_object& line);

    std::vector<contour_output_line> lines;
    std::vector<line_start_record> starts;
    std::vector<xy_point> vertex_buffer;
    std::vector<TCellStatus> cell_status;  // [column * (rows - 1) + row] of cells
    double level = 0;

private:
    double node(int32_t i, int32_t j) const { return grid_.nodes[std::size_t(i)][std::size_t(j)]; }
    TCellStatus& status(int32_t i, int32_t j) { return cell_status[std::size_t(i) * std::size_t(rows_ - 1) + std::size_t(j)]; }
    // Steps through the current cell's triangles from code; false when a
    // traced triangle stopped the walk, else true with code the cell exit.
    bool walk_cell(int32_t& code, int32_t& steps);
    void write_piece(const contour_polystream_object& piece);

    const grid_object& grid_;
    settings s_;
    int32_t cols_ = 0, rows_ = 0;
    int32_t ci_ = 0, cj_ = 0;  // the current cell
    double cx_ = 0, cy_ = 0, cz_ = 0;  // its centre
    bool first_triangle_ = true;
    double prev_x_ = 0, prev_y_ = 0;
    contour_polystream_object raw_line_, piece_;
};

// The contour layer over a grid loaded from its file.
class contour_grid_object : public grid_object {
public:
    // Reads the CONTOURS options and TABLES CONTOUR_LINE_TABLE.
    contour_grid_object();

    // Loads the grid file; on success every node, null nodes included,
    // gets (zmax - zmin) / 1000 x r added, r uniform in [0, 1) anew for
    // each node (rows outer, columns inner), from random_source when one
    // is set, else from a generator seeded by the clock. The jitter
    // separates equal node values from each other and from the levels.
    io_error load_from_file(const std::string& file_name) override;

    // Traces every level of the contour table into the plot writer. The
    // value is true when every level was traced, false when the user
    // aborted (lines written so far stay). An error: an interval that is
    // refused, a contour-line table that cannot be read or the temporary
    // table that cannot be written; nothing is drawn then. The temporary
    // table is deleted before returning.
    io_result<bool> draw_contours();

    double contour_interval = 0;
    double labelling_interval = 0;
    TLineTypeRec unlabelled_line_type;
    bool include_labels = false;
    TLineTypeRec labelled_line_type;
    int32_t font_colour = 0;
    double font_size = 0;  // per cent of the x extent
    bool opaque = false;
    int32_t opaque_colour = 0;
    bool automatic_decimals = false;
    int32_t label_decimals = 0;
    double label_spacing = 0;  // per cent of the x extent
    int32_t smoothing_passes = 0;
    bool regular_intervals = true;
    std::string contour_line_table;
    bool skip_zero_level = false;
    bool skip_low_values = false;
    double low_cutoff = NULL_NODE;
    bool flat_perimeter = false;
    double fault_snap_distance = 0;
    bool extend_to_faults = true;
    g_primal_object* plot_writer = nullptr;

    // Uniform values in [0, 1) for the node jitter; empty: the clock-seeded
    // generator.
    std::function<double()> random_source;

    // The steps of draw_contours, open for tests.
    void check_perimeter();
    void randomize_edges();

private:
    void write_level(const contour_level_record& record, const std::vector<contour_output_line>& lines);
};

// The number of threads the levels are traced with; 0 (the default)
// takes OpenMP's maximum.
void set_contour_thread_count(int32_t count);
int32_t contour_thread_count();

// Creates the layer object, loads the grid file through its loading slot,
// hands it the plot writer and draws the contours. A grid that does not
// load has no nodes and gives no lines (true).
io_result<bool> draw_grid_contours(const std::string& grid_file, g_primal_object& plot_writer);
