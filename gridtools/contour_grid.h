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
// written in level order as soon as each is ready, so the plot does not
// depend on the thread count, and no more levels than threads are held
// at a time. The status lines, the progress, the writing and the cancel
// poll of the run context stay on the calling thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/style_records.h"
#include "core/grid_object.h"
#include "gridtools/contour_options.h"
#include "gridtools/contour_polystream.h"
#include "gridtools/contour_table.h"

class run_context;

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

// The traced triangles of every cell of one level, in far less than a
// byte for each cell of the grid: a walk's bits go into blocks of 16 x 16
// cells, four bits a cell, made when a walk first reaches one; the cells
// the scan for interior lines has passed and found without bits are all
// traced without being stored. Reads give exactly what one byte per cell
// would hold.
class contour_cell_status {
public:
    // Every cell of a grid of nodes (columns x rows) untraced; the scan
    // not started.
    void reset(int32_t node_columns, int32_t node_rows);

    TCellStatus get(int32_t i, int32_t j) const
    {
        const uint32_t block = blocks_[block_index(i, j)];
        const TCellStatus bits = block ? stored(block, i, j) : 0;
        return bits == 0 && passed(i, j) ? cell_all_traced : bits;
    }
    // The bits of the cell the scan is at (never passed).
    TCellStatus scanned(int32_t i, int32_t j) const
    {
        const uint32_t block = blocks_[block_index(i, j)];
        return block ? stored(block, i, j) : 0;
    }
    void add(int32_t i, int32_t j, TCellStatus bits);
    // The scan found the cell it is at without a line. Without bits the
    // cell reads as all traced once the scan has passed it, which it does
    // next, so only a cell with bits is stored.
    void set_all_traced(int32_t i, int32_t j)
    {
        const uint32_t block = blocks_[block_index(i, j)];
        if (block && stored(block, i, j) != 0) store(i, j, cell_all_traced);
    }
    // The scan for interior lines (from cell (1, 1), columns outer) is at
    // cell (i, j): the cells before it have been passed.
    void scan_at(int32_t i, int32_t j)
    {
        scan_i_ = i;
        scan_j_ = j;
    }

private:
    static constexpr int32_t block_side = 16;
    static constexpr std::size_t block_bytes = block_side * block_side / 2;
    static constexpr std::size_t blocks_per_chunk = 512;
    std::size_t block_index(int32_t i, int32_t j) const
    {
        return std::size_t(i / block_side) * std::size_t(block_rows_) + std::size_t(j / block_side);
    }
    static std::size_t in_block(int32_t i, int32_t j)
    {
        return std::size_t(i % block_side) * block_side + std::size_t(j % block_side);
    }
    // Block n (from 1) of the chunks.
    uint8_t* block_bytes_of(uint32_t n) const
    {
        return chunks_[(n - 1) / blocks_per_chunk].get() + ((n - 1) % blocks_per_chunk) * block_bytes;
    }
    TCellStatus stored(uint32_t block, int32_t i, int32_t j) const
    {
        const std::size_t c = in_block(i, j);
        return TCellStatus(block_bytes_of(block)[c / 2] >> (4 * (c % 2)) & 15);
    }
    bool passed(int32_t i, int32_t j) const
    {
        return i >= 1 && j >= 1 && (i < scan_i_ || (i == scan_i_ && j < scan_j_));
    }
    // Stores the cell's four bits, making its block when it has none.
    void store(int32_t i, int32_t j, TCellStatus bits);

    int32_t block_rows_ = 0;
    int32_t scan_i_ = 1, scan_j_ = 1;
    // The number (from 1) of each block of cells, 0 for none yet.
    std::vector<uint32_t> blocks_;
    // The blocks' storage, kept from level to level.
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    uint32_t blocks_used_ = 0;
};

// The output lines of a level, in tracing order: each a line record (two
// points) or a polyline piece. The points are kept without loss in less
// room than two doubles: each coordinate's bits as their difference (xor)
// from the line's previous point, in as few bytes as it needs, with a
// byte saying how many; the bytes lie in blocks of a fixed size, so the
// store grows without copying.
class contour_level_lines {
public:
    class point_range {
    public:
        class iterator {
        public:
            iterator(const contour_level_lines* store, std::size_t at, std::size_t left);
            xy_point operator*() const { return point_; }
            iterator& operator++();
            bool operator!=(const iterator& other) const { return left_ != other.left_; }

        private:
            void decode();
            const contour_level_lines* store_;
            std::size_t at_, left_;
            uint64_t x_ = 0, y_ = 0;
            xy_point point_;
        };
        point_range(const contour_level_lines* store, std::size_t first, std::size_t count)
            : store_(store), first_(first), count_(count) {}
        std::size_t size() const { return count_; }
        // Point k, decoded from the line's first (for the first few).
        xy_point operator[](std::size_t k) const;
        iterator begin() const { return {store_, first_, count_}; }
        iterator end() const { return {store_, first_, 0}; }

    private:
        const contour_level_lines* store_;
        std::size_t first_, count_;
    };
    struct line {
        bool two_point;
        point_range points;
    };

    contour_level_lines() = default;
    contour_level_lines(contour_level_lines&& other) noexcept { *this = std::move(other); }
    contour_level_lines& operator=(contour_level_lines&& other) noexcept;

    // Points of the line being added, then its end.
    void add_point(const xy_point& p);
    void end_line(bool two_point);
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    line operator[](std::size_t k) const
    {
        return {lines_[k].two_point, point_range(this, lines_[k].first, lines_[k].count)};
    }
    void clear();

private:
    static constexpr std::size_t block_bytes = 65536;
    // The most one point takes: the count byte and two doubles.
    static constexpr std::size_t point_bytes = 17;
    struct entry {
        std::size_t first;  // the offset of its first point's bytes
        std::size_t count;
        bool two_point;
    };
    std::vector<entry> lines_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    std::size_t end_ = 0;  // the offset after the last point's bytes
    std::size_t line_first_ = 0, line_count_ = 0;
    uint64_t last_x_ = 0, last_y_ = 0;
};

// The cell walk of one level over fixed nodes: the edge tracer, the
// interior tracer, the line finishing (thinning, smoothing, fault cuts).
// Its output goes to lines, in tracing order. Several tracers may run at
// once over the same grid: each has its own cell status and buffers and
// reads the nodes only. A tracer may trace one level after another.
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

    contour_level_lines lines;
    std::vector<line_start_record> starts;
    std::vector<xy_point> vertex_buffer;
    contour_cell_status cell_status;
    double level = 0;

private:
    double node(int32_t i, int32_t j) const { return grid_.nodes[std::size_t(i)][std::size_t(j)]; }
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

// The contour layer over a grid loaded from its file, drawn with its
// options (the label size and spacing become map units as it draws).
class contour_grid_object : public grid_object, public contour_layer_options {
public:
    // The layer drawn with these options (CONTOURS and TABLES
    // CONTOUR_LINE_TABLE).
    explicit contour_grid_object(const contour_layer_options& options);

    // Loads the grid file; on success every node, null nodes included,
    // gets (zmax - zmin) / 1000 x r added, r uniform in [0, 1) anew for
    // each node (rows outer, columns inner), from random_source when one
    // is set, else from a generator seeded from the grid (its lattice and
    // nodes), so the same grid always gets the same jitter. The jitter
    // separates equal node values from each other and from the levels.
    io_error load_from_file(const std::string& file_name) override;

    // Traces every level of the contour table into the plot writer,
    // telling its steps through the context. The value is true when every
    // level was traced, false when the context was cancelled (lines
    // written so far stay). An error: an interval that is
    // refused, a contour-line table that cannot be read or the temporary
    // table that cannot be written; nothing is drawn then. The temporary
    // table is deleted before returning.
    io_result<bool> draw_contours(run_context& context);

    bool flat_perimeter = false;
    double fault_snap_distance = 0;
    g_primal_object* plot_writer = nullptr;

    // Uniform values in [0, 1) for the node jitter; empty: the generator
    // seeded from the grid.
    std::function<double()> random_source;

    // The steps of draw_contours, open for tests.
    void check_perimeter();
    void randomize_edges();

private:
    void write_level(const contour_level_record& record, const contour_level_lines& lines);
};

// The number of threads the levels are traced with; 0 (the default)
// takes OpenMP's maximum.
void set_contour_thread_count(int32_t count);
int32_t contour_thread_count();

// Creates the layer object with the options, loads the grid file, hands
// it the plot writer and draws the contours under the context. A grid
// file that does not load is an error that names it.
io_result<bool> draw_grid_contours(const contour_layer_options& options, const std::string& grid_file,
                                   g_primal_object& plot_writer, run_context& context);
