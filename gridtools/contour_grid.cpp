// The contour map layer: the cell walk of each level, line finishing and
// the layer's drawing loop.
#include "gridtools/contour_grid.h"

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>

#include "core/general_routines.h"
#include "core/geometry.h"
#include "platform/thread_policy.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "plotfile/plot_writer.h"

namespace {

// Zero means that no count was asked for and contour_thread_count chooses one.
int32_t requested_contour_threads = 0;

// Corners of a cell: SW, NW, NE, SE. Triangle t (1 West, 2 North, 3 East,
// 4 South) has the centre and corners t - 1 and t mod 4, clockwise.
constexpr TCellStatus triangle_bit[5] = {0, csWest, csNorth, csEast, csSouth};

// The step by which a value equal to a node is moved off it.
double level_epsilon(double contour_interval)
{
    // An interval of 10 gives 0.0001. An interval of 0.5 would give 0.000005 and is raised to the
    // floor of 0.00001.
    const double e = contour_interval / 100000.0;
    return e >= 0.00001 ? e : 0.00001;
}

// The point on edge P-Q where the value is level.
void edge_point(double px, double py, double pz, double qx, double qy, double qz, double level, double& x, double& y)
{
    // Equal ends would divide by zero below, so P itself is taken.
    if (qz == pz) {
        x = px;
        y = py;
        return;
    }
    // Linear along the edge: from 10 to 20, level 15 gives f = 0.5, the middle of the edge.
    const double f = (level - pz) / (qz - pz);
    x = px + (qx - px) * f;
    y = py + (qy - py) * f;
}

} // namespace

// A negative count is stored as 0 and so brings back the automatic choice.
void set_contour_thread_count(int32_t count) { requested_contour_threads = std::max<int32_t>(count, 0); }

int32_t contour_thread_count()
{
    // A count asked for is kept; otherwise no more threads than cores this
    // process may run on, whatever OMP_NUM_THREADS says.
    return requested_contour_threads > 0 ? requested_contour_threads : std::clamp(omp_get_max_threads(), 1, usable_cores());
}

// ---------------------------------------------------------------------------
// The cell status of one level

void contour_cell_status::reset(int32_t node_columns, int32_t node_rows)
{
    // A lattice of n nodes has n - 1 cells per direction, and none when n is 0 or 1. The block
    // counts are rounded up so that a partly filled block at the edge is included.
    const int32_t cells_across = std::max(node_columns - 1, 0), cells_up = std::max(node_rows - 1, 0);
    block_rows_ = (cells_up + block_side - 1) / block_side;
    const std::size_t blocks = std::size_t((cells_across + block_side - 1) / block_side) * std::size_t(block_rows_);
    // Block number 0 means that no storage has been given out. The chunks are kept from level to
    // level and only the numbering starts again, so later levels reuse their memory.
    blocks_.assign(blocks, 0);
    blocks_used_ = 0;
    scan_i_ = scan_j_ = 1;
}

void contour_cell_status::store(int32_t i, int32_t j, TCellStatus bits)
{
    uint32_t& block = blocks_[block_index(i, j)];
    if (!block) {
        // Storage grows a chunk at a time, and only when the chunks at hand are used up. Blocks
        // are numbered from 1 because 0 is taken for "none".
        if (blocks_used_ == chunks_.size() * blocks_per_chunk)
            chunks_.push_back(std::make_unique<uint8_t[]>(blocks_per_chunk * block_bytes));
        block = ++blocks_used_;
        uint8_t* bytes = block_bytes_of(block);
        // Has to be cleared here, since a reused chunk still holds the bits of an earlier level.
        std::fill(bytes, bytes + block_bytes, uint8_t(0));
    }
    const std::size_t c = in_block(i, j);
    uint8_t& byte = block_bytes_of(block)[c / 2];
    // Two cells share a byte, four bits each. Cell 5 of a block lies in byte 2 with shift 4, the
    // upper half; the mask keeps the bits of its neighbour, cell 4.
    const int shift = 4 * int(c % 2);
    byte = uint8_t((byte & ~(15 << shift)) | (bits << shift));
}

void contour_cell_status::add(int32_t i, int32_t j, TCellStatus bits)
{
    // Looking up a cell without a block gives no bits and allocates nothing, so storage is spent
    // just on blocks that are written to.
    const uint32_t block = blocks_[block_index(i, j)];
    const TCellStatus cell = block ? stored(block, i, j) : 0;
    // A passed cell without bits was found without a line: all traced.
    store(i, j, cell == 0 && passed(i, j) ? cell_all_traced : TCellStatus(cell | bits));
}

// ---------------------------------------------------------------------------
// The lines of one level

namespace {
// The bytes a value needs, from the lowest.
int point_significant_bytes(uint64_t v) { return v == 0 ? 0 : (64 - std::countl_zero(v) + 7) / 8; }
} // namespace

contour_level_lines& contour_level_lines::operator=(contour_level_lines&& other) noexcept
{
    lines_ = std::move(other.lines_);
    blocks_ = std::move(other.blocks_);
    end_ = other.end_;
    line_first_ = other.line_first_;
    line_count_ = other.line_count_;
    last_x_ = other.last_x_;
    last_y_ = other.last_y_;
    // The counters are merely copied above, so without this the source would still claim an end
    // inside blocks it has handed over. Afterwards it can take new lines.
    other.clear();
    return *this;
}

void contour_level_lines::add_point(const xy_point& p)
{
    // A point never crosses the end of a block: the rest of a block too
    // short for the largest point is left unused.
    if (end_ % block_bytes + point_bytes > block_bytes || end_ == blocks_.size() * block_bytes) {
        // Moving the end to the block border makes it the first byte of the block added next. The
        // iterator's decode makes the same jump, and the two must stay in step.
        if (end_ != blocks_.size() * block_bytes) end_ = blocks_.size() * block_bytes;
        blocks_.push_back(std::make_unique<uint8_t[]>(block_bytes));
        // No point of the line is stored yet, so its start moves along into the new block.
        if (line_count_ == 0) line_first_ = end_;
    }
    const uint64_t x = std::bit_cast<uint64_t>(p.x), y = std::bit_cast<uint64_t>(p.y);
    // XOR with the previous point: neighbouring coordinates mostly share sign, exponent and
    // leading digits, so the high bytes become zero and need not be stored. A coordinate that did
    // not change takes no bytes at all. The bit patterns are restored exactly.
    const uint64_t dx = x ^ last_x_, dy = y ^ last_y_;
    // Between 0 and 8 each, so both counts fit into one leading byte, nx in the lower half and ny
    // in the upper. A difference of 0x1234 has 13 significant bits and takes (13 + 7) / 8 = 2
    // bytes.
    const int nx = point_significant_bytes(dx), ny = point_significant_bytes(dy);
    uint8_t* out = blocks_[end_ / block_bytes].get() + end_ % block_bytes;
    *out++ = uint8_t(nx | (ny << 4));
    for (int k = 0; k < nx; ++k) *out++ = uint8_t(dx >> (8 * k));
    for (int k = 0; k < ny; ++k) *out++ = uint8_t(dy >> (8 * k));
    end_ += std::size_t(1 + nx + ny);
    last_x_ = x;
    last_y_ = y;
    ++line_count_;
}

void contour_level_lines::end_line(bool two_point)
{
    lines_.push_back({line_first_, line_count_, two_point});
    line_first_ = end_;
    line_count_ = 0;
    // Starting again from zero lets a line be decoded from its own first byte, without the lines
    // before it.
    last_x_ = last_y_ = 0;
}

void contour_level_lines::clear()
{
    lines_.clear();
    blocks_.clear();
    end_ = line_first_ = line_count_ = 0;
    last_x_ = last_y_ = 0;
}

contour_level_lines::point_range::iterator::iterator(const contour_level_lines* store, std::size_t at,
                                                     std::size_t left)
    : store_(store), at_(at), left_(left)
{
    // An iterator with no points left, such as an end iterator, must not touch the blocks.
    if (left_ > 0) decode();
}

void contour_level_lines::point_range::iterator::decode()
{
    // The same test as in add_point: where the largest point would not have fitted, the writer
    // went on in the next block.
    if (at_ % block_bytes + point_bytes > block_bytes) at_ += block_bytes - at_ % block_bytes;
    const uint8_t* in = store_->blocks_[at_ / block_bytes].get() + at_ % block_bytes;
    const int nx = *in & 15, ny = *in >> 4;
    ++in;
    uint64_t dx = 0, dy = 0;
    for (int k = 0; k < nx; ++k) dx |= uint64_t(*in++) << (8 * k);
    for (int k = 0; k < ny; ++k) dy |= uint64_t(*in++) << (8 * k);
    at_ += std::size_t(1 + nx + ny);
    // Undoes the XOR of add_point. A point therefore depends on all points of its line before it,
    // and a line can only be read from the front.
    x_ ^= dx;
    y_ ^= dy;
    point_ = {std::bit_cast<double>(x_), std::bit_cast<double>(y_)};
}

contour_level_lines::point_range::iterator& contour_level_lines::point_range::iterator::operator++()
{
    // Stepping past the last point reads nothing, as there may be no bytes behind it.
    if (--left_ > 0) decode();
    return *this;
}

xy_point contour_level_lines::point_range::operator[](std::size_t k) const
{
    // Decodes from the line's first point each time, so the cost grows with k. Use the iterator to
    // go through a long line.
    iterator it = begin();
    for (std::size_t n = 0; n < k; ++n) ++it;
    return *it;
}

// ---------------------------------------------------------------------------
// One level's tracer

contour_level_tracer::contour_level_tracer(const grid_object& grid, const settings& s)
    : grid_(grid), s_(s), cols_(grid.ncols), rows_(grid.nrows)
{
    // The border has 2 * (cols_ - 1) + 2 * (rows_ - 1) edges and an edge gives at most one start,
    // so the list does not have to grow. For 10 by 6 nodes that is 28 edges against 32 reserved.
    starts.reserve(std::size_t(2) * std::size_t(cols_ + rows_));
}

void contour_level_tracer::trace_level(double l)
{
    level = l;
    if (cols_ < 2 || rows_ < 2) return;
    cell_status.reset(cols_, rows_);
    // Border lines come first and leave their triangles marked. The interior scan then picks up
    // just what is left, such as closed loops, and does not begin a border line somewhere in its
    // middle.
    if (!s_.flat_perimeter) trace_edge_contours();
    trace_interior_contours();
}

void contour_level_tracer::set_cell(int32_t i, int32_t j, double centre_value)
{
    // Has to be called for each new cell before walk_cell, since trace_triangle takes its corners
    // and centre from these fields.
    ci_ = i;
    cj_ = j;
    cx_ = grid_.xmin + (i + 0.5) * grid_.xspacing;
    cy_ = grid_.ymin + (j + 0.5) * grid_.yspacing;
    cz_ = centre_value;
}

void contour_level_tracer::trace_triangle(int32_t& code)
{
    // The tens of the code name the triangle and the units the edge it is entered by: 0 the outer
    // edge, 1 centre to second corner, 2 centre to first corner. So 31 is the East triangle
    // entered from the South one.
    const int32_t t = code / 10;
    const int32_t entry_edge = code % 10;
    const int32_t i = ci_, j = cj_;
    // Corner k of the cell.
    const int32_t ci[4] = {i, i, i + 1, i + 1};
    const int32_t cj[4] = {j, j + 1, j + 1, j};
    const int32_t k1 = t - 1, k2 = t % 4;
    // Vertex 0 the centre, 1 the first corner, 2 the second.
    const double vx[3] = {cx_, grid_.xmin + ci[k1] * grid_.xspacing, grid_.xmin + ci[k2] * grid_.xspacing};
    const double vy[3] = {cy_, grid_.ymin + cj[k1] * grid_.yspacing, grid_.ymin + cj[k2] * grid_.yspacing};
    const double vz[3] = {cz_, node(ci[k1], cj[k1]), node(ci[k2], cj[k2])};
    const double L = level;

    // The code in this cell (or the cell exit) of leaving by edge (a, b).
    const auto exit_code = [t](int32_t a, int32_t b) {
        // Leaving across a shared edge gives the neighbour's code: triangle 1 left by its first
        // corner's edge gives 41, by its second corner's edge 22. The units differ from the edge
        // left because the shared corner is second in one triangle and first in the other. Leaving
        // by the outer edge gives 50, 60, 70 or 80.
        if (a > b) std::swap(a, b);
        if (a == 1) return (t + 4) * 10;                          // the outer edge
        if (b == 1) return (t == 1 ? 4 : t - 1) * 10 + 1;         // across C-V1
        return (t == 4 ? 1 : t + 1) * 10 + 2;                     // across C-V2
    };
    const auto point_on = [&](int32_t a, int32_t b, double& x, double& y) {
        edge_point(vx[a], vy[a], vz[a], vx[b], vy[b], vz[b], L, x, y);
    };

    // The entry point is the exit point of the triangle before. Only a line's first triangle has
    // to work out its own.
    double ex = prev_x_, ey = prev_y_, xx = 0, xy = 0;
    if (vz[1] != vz[2]) {
        const double zc = vz[0], z1 = vz[1], z2 = vz[2];
        // m is the vertex with the middle value. The line crosses the edge from the lowest to the
        // highest vertex and one of the two edges at m, so knowing m and the entry edge settles
        // the exit. Example: centre 12, corners 10 and 20, level 15, entered by the outer edge.
        // The centre is m, and as 15 is above 12 the line leaves between the centre and the corner
        // of 20.
        int32_t m;
        if (zc == z2 || (z2 > std::min(zc, z1) && z2 < std::max(zc, z1)))
            m = 2;
        else if (zc > std::min(z1, z2) && zc < std::max(z1, z2))
            m = 0;
        else
            m = 1;
        const int32_t o1 = (m + 1) % 3, o2 = (m + 2) % 3;
        const int32_t b = vz[o1] < vz[o2] ? o1 : o2;
        const int32_t top = b == o1 ? o2 : o1;
        // The vertex not on the entry edge: 0 for the outer edge, 1 for
        // C-V2, 2 for C-V1.
        const int32_t opposite = entry_edge;
        int32_t ea, eb;  // the exit edge
        // The entry edge touches m, so the line must leave by the edge from lowest to highest.
        if (m != opposite) {
            if (first_triangle_) {
                if (L > vz[m])
                    point_on(m, top, ex, ey);
                else
                    point_on(b, m, ex, ey);
            }
            ea = b;
            eb = top;
        } else {
            // Entered by the edge from lowest to highest. The line leaves on the side of m where
            // the level lies.
            if (first_triangle_) point_on(b, top, ex, ey);
            if (L > vz[m]) {
                ea = m;
                eb = top;
            } else {
                ea = b;
                eb = m;
            }
        }
        point_on(ea, eb, xx, xy);
        code = exit_code(ea, eb);
    } else {
        // No exit can be found when the triangle is level or was entered by an outer edge whose
        // ends are equal. The code stays as it was, so walk_cell marks the triangle, meets its own
        // mark on the next round and ends the line.
        if (std::fabs(vz[1] - vz[0]) < 1e-8 || entry_edge == 0) {
            first_triangle_ = false;
            return;
        }
        // Only the inner edges are crossed: out by the one not entered by.
        const int32_t corner = entry_edge == 1 ? 1 : 2;
        point_on(0, corner, xx, xy);
        code = exit_code(0, corner);
    }
    // Kept even if add_crossing drops the point, so that the next triangle starts from the true
    // crossing and not from the last vertex stored.
    prev_x_ = xx;
    prev_y_ = xy;
    add_crossing(ex, ey, xx, xy);
    first_triangle_ = false;
}

void contour_level_tracer::add_crossing(double ex, double ey, double xx, double yy)
{
    const bool had_points = !vertex_buffer.empty();
    if (!had_points) vertex_buffer.push_back({ex, ey});
    const double dx = xx - ex, dy = yy - ey;
    // The first segment is kept whatever its length, so a line has two vertices from the start.
    // Later crossings are dropped when they lie closer to the crossing before them than the
    // minimum step.
    if (had_points && dx * dx + dy * dy < s_.minimum_step_squared) return;
    vertex_buffer.push_back({xx, yy});
}

bool contour_level_tracer::walk_cell(int32_t& code, int32_t& steps)
{
    for (;;) {
        const TCellStatus bit = triangle_bit[code / 10];
        // A marked triangle stops the walk. As each round marks one of the cell's four triangles,
        // the loop cannot run on.
        if (cell_status.get(ci_, cj_) & bit) return false;
        trace_triangle(code);
        cell_status.add(ci_, cj_, bit);
        ++steps;
        // Codes inside a cell end at 42 and the exits begin at 50, so true means that code now
        // names the side by which the line leaves the cell.
        if (code >= 43) return true;
    }
}

namespace {
// The neighbour a cell exit leads to and the code it is entered by.
void next_cell(int32_t exit, int32_t& i, int32_t& j, int32_t& code)
{
    switch (exit) {
    case exit_west_side: --i; code = enter_east_outer; break;
    case exit_north_side: ++j; code = enter_south_outer; break;
    case exit_east_side: ++i; code = enter_west_outer; break;
    default: --j; code = enter_north_outer; break;
    }
}
} // namespace

void contour_level_tracer::find_edge_starts()
{
    starts.clear();
    const double cut = s_.low_cutoff;
    const auto consider = [&](double a, double b, int32_t i, int32_t j, int32_t code) {
        // The lower end is excluded and the upper included, so an edge from 10 to 20 starts a line
        // at level 20 but not at level 10, and an edge with equal ends starts none.
        if (a > cut && b > cut && std::min(a, b) < level && level <= std::max(a, b))
            starts.push_back({i, j, code, 0});
    };
    for (int32_t q = 0; q + 1 < rows_; ++q) consider(node(0, q), node(0, q + 1), 0, q, enter_west_outer);
    for (int32_t q = 0; q + 1 < cols_; ++q)
        consider(node(q, rows_ - 1), node(q + 1, rows_ - 1), q, rows_ - 2, enter_north_outer);
    for (int32_t q = 0; q + 1 < rows_; ++q)
        consider(node(cols_ - 1, q), node(cols_ - 1, q + 1), cols_ - 2, q, enter_east_outer);
    for (int32_t q = 0; q + 1 < cols_; ++q) consider(node(q, 0), node(q + 1, 0), q, 0, enter_south_outer);
}

void contour_level_tracer::trace_edge_contours()
{
    find_edge_starts();
    const double cut = s_.low_cutoff;
    const double base_step = level_epsilon(s_.contour_interval);
    for (line_start_record& start : starts) {
        if (start.done) continue;
        vertex_buffer.clear();
        first_triangle_ = true;
        start.done = 1;
        int32_t i = start.column, j = start.row, code = start.entry_code, steps = 0;
        bool finished = false;
        for (;;) {
            const double z[4] = {node(i, j), node(i, j + 1), node(i + 1, j + 1), node(i + 1, j)};
            // An undefined corner ends the line at the border of this cell. It is written here,
            // and finished keeps the code after the loop from writing it again.
            if (z[0] <= cut || z[1] <= cut || z[2] <= cut || z[3] <= cut) {
                finish_line(false);
                finished = true;
                break;
            }
            // A cell wholly at or above the level holds no crossing. What was traced so far is
            // written after the loop.
            if (z[0] >= level && z[1] >= level && z[2] >= level && z[3] >= level) break;
            // The centre value: the corners' mean, moved off any corner.
            double m = (z[0] + z[1] + z[2] + z[3]) / 4.0;
            double step = base_step;
            // A centre equal to a corner would leave the middle vertex undecided. The step doubles
            // while it is too small to change m: near 1e12 doubles lie about 0.00012 apart, so
            // 0.00001 grows to 0.00008 before adding it has an effect.
            while (m == z[0] || m == z[1] || m == z[2] || m == z[3]) {
                if (m + step != m)
                    m += step;
                else
                    step *= 2;
            }
            set_cell(i, j, m);
            if (!walk_cell(code, steps)) break;
            next_cell(code, i, j, code);
            if (i < 0 || i > cols_ - 2 || j < 0 || j > rows_ - 2) break;
            if (i == start.column && j == start.row) break;
        }
        // A line that crosses the map has a start at both ends. Begun from the second end, it
        // meets a marked triangle at once, takes no step and is not written twice.
        if (!finished && steps > 0) finish_line(false);
    }
}

void contour_level_tracer::trace_interior_contours()
{
    const double cut = s_.low_cutoff;
    const auto crossed = [&](double a, double b) {
        // Strict at both ends, unlike the border test, so an edge whose higher end equals the
        // level starts no line here.
        return a > cut && b > cut && std::min(a, b) < level && level < std::max(a, b);
    };
    for (int32_t i = 1; i <= cols_ - 2; ++i) {
        for (int32_t j = 1; j <= rows_ - 2; ++j) {
            // Tells the status how far the scan has come, which is what lets passed cells without
            // bits count as all traced. It must come before the cell is asked about.
            cell_status.scan_at(i, j);
            const TCellStatus st = cell_status.scanned(i, j);
            if (st == cell_all_traced) continue;
            const double sw = node(i, j), nw = node(i, j + 1), ne = node(i + 1, j + 1), se = node(i + 1, j);
            int32_t code;
            // A side is taken only while its triangle is unmarked, so a line already traced
            // through it is not started again.
            if (!(st & csSouth) && crossed(sw, se))
                code = enter_south_outer;
            else if (!(st & csWest) && crossed(sw, nw))
                code = enter_west_outer;
            else if (!(st & csNorth) && crossed(nw, ne))
                code = enter_north_outer;
            else if (!(st & csEast) && crossed(ne, se))
                code = enter_east_outer;
            else {
                cell_status.set_all_traced(i, j);
                continue;
            }
            vertex_buffer.clear();
            first_triangle_ = true;
            int32_t ci = i, cj = j, steps = 0;
            bool closed = false;
            for (;;) {
                const double z[4] = {node(ci, cj), node(ci, cj + 1), node(ci + 1, cj + 1), node(ci + 1, cj)};
                // A triangle whose outer edge has an undefined corner carries
                // no line: corners k-1 and k mod 4 of triangle k.
                int32_t defined = 0;
                double sum = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    if (z[k] > cut) {
                        ++defined;
                        sum += z[k];
                    }
                }
                TCellStatus undefined = 0;
                for (int32_t t = 1; t <= 4; ++t)
                    if (z[t - 1] <= cut || z[t % 4] <= cut) undefined |= triangle_bit[t];
                // Marking these triangles as traced makes walk_cell stop in front of them. With SW
                // undefined that is West and South, the two triangles that have it as a corner.
                if (undefined) cell_status.add(ci, cj, undefined);
                // Fewer than two defined corners leave no edge to cross, and with none the mean
                // below would divide by zero. Two opposite corners pass the first test but have
                // all four triangles marked.
                if (defined < 2 || cell_status.get(ci, cj) == cell_all_traced) {
                    closed = ci == i && cj == j;
                    break;
                }
                set_cell(ci, cj, sum / defined);
                if (!walk_cell(code, steps)) {
                    closed = ci == i && cj == j;
                    break;
                }
                int32_t ni = ci, nj = cj;
                next_cell(code, ni, nj, code);
                // The walk goes on into the cells of the first column and row
                // as into any other (only the scan for starts leaves them
                // out): stopping there would leave a gap in every line that
                // passes within a cell of the left or bottom border.
                if (ni < 0 || ni > cols_ - 2 || nj < 0 || nj > rows_ - 2) break;
                // Looks at the triangle about to be entered. A loop returns over the outer edge it
                // began with, into the triangle marked first, so arriving in the start cell here
                // means that it is closed.
                if (cell_status.get(ni, nj) & triangle_bit[code / 10]) {
                    closed = ni == i && nj == j;
                    break;
                }
                ci = ni;
                cj = nj;
            }
            if (steps > 0) finish_line(closed);
        }
    }
}

void contour_level_tracer::finish_line(bool closed)
{
    const std::size_t n = vertex_buffer.size();
    if (n < 2) return;
    if (n == 2) {
        const xy_point& a = vertex_buffer[0];
        const xy_point& b = vertex_buffer[1];
        // A segment whose ends coincide has no length and is dropped. Other two-point lines are
        // stored as they are, without closing, smoothing or cutting at faults.
        if (a.x != b.x || a.y != b.y) {
            lines.add_point(a);
            lines.add_point(b);
            lines.end_line(true);
        }
        return;
    }
    // Closed lines repeat their first point at the end. This comes ahead of smoothing and cutting,
    // so both see the whole loop.
    if (closed) vertex_buffer.push_back(vertex_buffer.front());
    if (s_.smoothing_passes <= 0 && (!grid_.has_faults || grid_.faults.empty())) {
        // Neither smoothed nor cut: the traced points are the piece.
        for (const xy_point& p : vertex_buffer) lines.add_point(p);
        lines.end_line(false);
        return;
    }
    raw_line_.clear_points();
    for (const xy_point& p : vertex_buffer) raw_line_.add_vertex(0, p.x, p.y);
    // Smoothed before it is cut, so the vertices tested against the faults are those that will be
    // drawn.
    raw_line_.smooth(s_.smoothing_passes);
    split_at_faults(raw_line_);
}

void contour_level_tracer::write_piece(const contour_polystream_object& piece)
{
    for (const auto& v : piece.vertices()) lines.add_point({v.x, v.y});
    lines.end_line(false);
}

void contour_level_tracer::split_at_faults(contour_polystream_object& line)
{
    if (!grid_.has_faults || grid_.faults.empty()) {
        write_piece(line);
        return;
    }
    // Snap vertices near a fault onto the nearest foot of a perpendicular
    // that lies within its segment.
    for (auto& v : line.vertices()) {
        // Starting from the snap distance means that only a nearer foot is taken, and among
        // several faults the nearest one wins.
        double best = s_.fault_snap_distance, bx = 0, by = 0;
        bool found = false;
        for (const fault_segment& f : grid_.faults) {
            double fx, fy;
            if (!perpendicular_foot(fx, fy, f.x1, f.y1, f.x2, f.y2, v.x, v.y)) continue;
            const double d = std::hypot(fx - v.x, fy - v.y);
            if (d < best) {
                best = d;
                bx = fx;
                by = fy;
                found = true;
            }
        }
        if (found) {
            v.x = bx;
            v.y = by;
            // The flag marks a vertex as lying on a fault. Below, flagged vertices separate the
            // pieces.
            v.flag = 1;
        }
    }

    const bool extend = s_.extend_to_faults;
    piece_.clear_points();
    int32_t traced = 0, extensions = 0;
    const auto write_open_piece = [&] {
        // Pieces with too few traced vertices for their extensions are dropped. Extended at both
        // ends, a piece needs three traced vertices, as two are not more than two. Without
        // extensions two vertices are enough.
        if (piece_.count() >= 2 && traced > extensions) write_piece(piece_);
        piece_.clear_points();
        traced = 0;
        extensions = 0;
    };
    bool have_previous = false, previous_flagged = false;
    double px = 0, py = 0;
    for (const auto& v : line.vertices()) {
        if (!v.flag) {
            // The piece begins right after a fault, so it is led back to it: first the fault
            // vertex, then the midpoint, then the traced vertex. In a run of flagged vertices the
            // last one is used.
            if (piece_.count() == 0 && have_previous && previous_flagged && extend) {
                piece_.add_vertex(1, px, py);
                piece_.add_vertex(0, (px + v.x) / 2, (py + v.y) / 2);
                ++extensions;
            }
            piece_.add_vertex(0, v.x, v.y);
            ++traced;
        } else if (piece_.count() > 0) {
            // Leads the piece on to the fault by way of the midpoint. Without the extension it
            // ends at its last vertex off the fault, which leaves a gap there.
            if (extend) {
                piece_.add_vertex(0, (px + v.x) / 2, (py + v.y) / 2);
                piece_.add_vertex(1, v.x, v.y);
                ++extensions;
            }
            write_open_piece();
        }
        have_previous = true;
        previous_flagged = v.flag != 0;
        px = v.x;
        py = v.y;
    }
    // The last piece has no fault vertex after it to end it.
    write_open_piece();
}

// ---------------------------------------------------------------------------
// The layer

contour_grid_object::contour_grid_object(const contour_layer_options& o) : contour_layer_options(o) {}

io_error contour_grid_object::load_from_file(const std::string& file_name)
{
    if (io_error e = grid_object::load_from_file(file_name)) return e;
    if (!(zmax >= zmin)) return {};  // no defined node: nothing to separate
    // A generator supplied by the caller takes the place of the seeded one.
    std::function<double()> uniform = random_source;
    if (!uniform) {
        // Seeded from the grid itself (its lattice and the bits of every
        // node), so one grid gives the same lines on every run.
        uint64_t seed = 0xcbf29ce484222325u;
        const auto mix = [&seed](uint64_t word) { seed = (seed ^ word) * 0x100000001b3u; };
        mix(uint64_t(uint32_t(ncols)) << 32 | uint32_t(nrows));
        for (const double v : {xmin, ymin, xspacing, yspacing}) mix(std::bit_cast<uint64_t>(v));
        for (const std::vector<double>& column : nodes)
            for (const double v : column) mix(std::bit_cast<uint64_t>(v));
        // Held by a shared pointer because std::function needs a callable that can be copied, and
        // copies must go on with one sequence instead of repeating it.
        auto generator = std::make_shared<std::mt19937_64>(seed);
        uniform = [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
    }
    // At most a thousandth of the range: for values from 0 to 500 a node rises by less than 0.5.
    // This makes it unlikely that neighbouring nodes stay equal or hit a level exactly.
    const double amount = (zmax - zmin) / 1000.0;
    // The order of the loops decides which random number a node gets, so swapping them would
    // change the lines.
    for (int32_t j = 0; j < nrows; ++j)
        for (int32_t i = 0; i < ncols; ++i) nodes[std::size_t(i)][std::size_t(j)] += amount * uniform();
    return {};
}

void contour_grid_object::check_perimeter()
{
    double lo = 0, hi = 0;
    bool any = false;
    const auto see = [&](int32_t i, int32_t j) {
        const double v = nodes[std::size_t(i)][std::size_t(j)];
        // The first node sets both ends, so the starting zeros do not enter the range.
        if (!any) lo = hi = v;
        any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (int32_t i = 0; i < ncols; ++i) {
        see(i, 0);
        see(i, nrows - 1);
    }
    for (int32_t j = 0; j < nrows; ++j) {
        see(0, j);
        see(ncols - 1, j);
    }
    flat_perimeter = any && (hi - lo) < 1e-7;
}

void contour_grid_object::randomize_edges()
{
    const double eps = level_epsilon(contour_interval);
    // One border line, node 0 first: a node equal to its successor (as it
    // was before this walk) is raised by eps.
    const auto walk = [&](int32_t count, auto&& at) {
        if (count < 1) return;
        double previous = at(0);
        for (int32_t k = 1; k < count; ++k) {
            const double current = at(k);
            // The comparison uses the values as read, while the raised one goes to the node
            // before: 5, 5, 7 becomes 5 + eps, 5, 7.
            if (previous == current) at(k - 1) = previous + eps;
            previous = current;
        }
    };
    // The four walks share the corner nodes, so a later walk sees what an earlier one has raised.
    walk(ncols, [&](int32_t k) -> double& { return nodes[std::size_t(k)][0]; });
    walk(ncols, [&](int32_t k) -> double& { return nodes[std::size_t(k)][std::size_t(nrows - 1)]; });
    walk(nrows, [&](int32_t k) -> double& { return nodes[std::size_t(ncols - 1)][std::size_t(k)]; });
    walk(nrows, [&](int32_t k) -> double& { return nodes[0][std::size_t(k)]; });
}

void contour_grid_object::write_level(const contour_level_record& record,
                                      const contour_level_lines& lines)
{
    const TLineTypeRec type = record.line_type();
    polyline_fields fields;
    fields.Caption = record.labelled ? record.label.str() : std::string();
    fields.CaptionFontColour = font_colour;
    fields.CaptionFontSize = font_size;
    fields.CaptionOpaque = opaque;
    fields.CaptionBackground = opaque_colour;
    fields.CaptionSpacing = label_spacing;
    fields.Z = record.level;
    // The fixed slots of contour polylines: two reserved zeros, the
    // caption height and half of it, code 14.
    fields.Smoothing = 0;
    fields.AppendageType = 0;
    fields.AppendageSpacing = font_size;
    fields.AppendageSize = font_size / 2;
    fields.SymbolNumber = 14;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const contour_level_lines::line line = lines[k];
        // A two-point line goes out as a plain line and so carries no caption, even on a labelled
        // level.
        if (line.two_point) {
            plot_writer->write_line(-1, type, line.points[0].x, line.points[0].y, line.points[1].x, line.points[1].y,
                                    true);
            continue;
        }
        plot_writer->points.Clear();
        for (const xy_point& p : line.points) plot_writer->points.Add(p);
        plot_writer->write_polyline(-1, type, fields, true);
    }
}

io_result<bool> contour_grid_object::draw_contours(run_context& context)
{
    // Nothing to draw counts as success, and that includes a plot writer that was not set.
    if (ncols < 2 || nrows < 2 || nodes.empty() || !plot_writer) return true;
    // Slightly more than a cell's diagonal: spacings of 30 and 40 give 1.1 * 50 = 55.
    fault_snap_distance = 1.1 * std::sqrt(xspacing * xspacing + yspacing * yspacing);
    context.status("Checking perimeter variation ...");
    // Must run before randomize_edges, which raises equal border nodes by at least 0.00001. After
    // that a flat border would no longer pass the 1e-7 test.
    check_perimeter();
    context.status("Randomizing edges ...");
    randomize_edges();
    context.status("Done randomizing edges.");

    context.status("Creating contour lookup table ...");
    const std::string table_name = make_temp_file_name("CONTAB");
    contour_table_options options;
    options.regular = regular_intervals;
    options.table_file = contour_line_table;
    options.label_decimals = label_decimals;
    options.automatic_decimals = automatic_decimals;
    options.unlabelled_type = unlabelled_line_type;
    options.labelled_type = labelled_line_type;
    options.include_labels = include_labels;
    options.labelling_interval = labelling_interval;
    options.contour_interval = contour_interval;
    io_error built = build_contour_table(options, table_name, zmax, zmin, context);
    // A table that could not be built is not read. Its error is passed on through the same result,
    // so one test further down covers both steps.
    io_result<std::vector<contour_level_record>> table =
        built ? io_result<std::vector<contour_level_record>>(built) : read_contour_table_file(table_name);
    std::error_code ignored;
    // Removed whether or not the table was read, and a failure to remove it is ignored.
    std::filesystem::remove(table_name, ignored);
    if (!table) return table.error;
    const std::vector<contour_level_record>& records = table.value;

    const double width = std::fabs(xmax - xmin);
    // Both sizes come in as percentages of the map's width: 1.5 on a width of 2000 becomes 30.
    // They are overwritten in place, so one object serves one drawing.
    font_size = width * font_size * 0.01;
    label_spacing = width * label_spacing * 0.01;

    contour_level_tracer::settings s;
    // Without the low-value skip no level is cut.
    const double cutoff = skip_low_values ? low_cutoff : NULL_NODE;
    s.low_cutoff = cutoff;
    s.contour_interval = contour_interval;
    // The squared length of a fiftieth of the cell's diagonal, squared so that add_crossing needs
    // no root. Spacings of 50 by 50 give 1 + 1 = 2.
    s.minimum_step_squared = (xspacing / 50) * (xspacing / 50) + (yspacing / 50) * (yspacing / 50);
    s.smoothing_passes = smoothing_passes;
    s.fault_snap_distance = fault_snap_distance;
    s.extend_to_faults = !omit_faulted_segments;
    s.flat_perimeter = flat_perimeter;

    context.status("Allocating memory for contour line vertices ...");
    context.status("Allocating status grids ...");
    context.status("Creating contours ...");

    const auto traced = [&](const contour_level_record& r) {
        // Asked when a level is traced and again when it is written, so both sides agree on which
        // levels are left out.
        return !((skip_zero_level && std::fabs(r.level) < 0.00001) || r.level <= cutoff);
    };
    // Levels are traced in parallel and written in table order on this
    // thread as soon as each is ready. At most as many levels as there are
    // threads are traced, waiting or being written at a time, so only their
    // lines are held; this thread traces a level too while the next to
    // write is not ready. Waits sleep on the condition.
    const int32_t threads = contour_thread_count();
    const std::size_t total = records.size();
    const std::size_t window = std::size_t(threads);
    std::vector<contour_level_lines> results(total);
    std::vector<uint8_t> ready(total, 0);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0, written = 0;
    bool stop = false, out_of_memory = false, aborted = false;
    std::exception_ptr failure;

    // Takes the next level to trace under the lock; false when none may be
    // taken now (all taken, stopped, or the window full).
    const auto take = [&](std::size_t& k) {
        // With 4 threads and 3 levels written, levels 3 to 6 may be under way, and level 7 has to
        // wait until level 3 is written.
        if (stop || next >= total || next >= written + window) return false;
        k = next++;
        return true;
    };
    const auto trace = [&](contour_level_tracer& tracer, std::size_t k) {
        const contour_level_record& r = records[k];
        contour_level_lines lines;
        bool failed = false;
        std::exception_ptr other;
        // A level that is left out still goes through the steps below and becomes ready with no
        // lines. Otherwise the writer would wait for it forever.
        if (traced(r)) {
            try {
                tracer.lines.clear();
                tracer.trace_level(r.level);
                lines = std::move(tracer.lines);
                tracer.lines.clear();
            } catch (const std::bad_alloc&) {
                failed = true;
            } catch (...) {
                // An exception must not leave the parallel region, so it is kept here and thrown
                // again after the region has ended.
                other = std::current_exception();
            }
        }
        // The lock is taken only now, so the tracing itself runs beside the other threads.
        std::lock_guard<std::mutex> held(lock);
        results[k] = std::move(lines);
        ready[k] = 1;
        if (failed) out_of_memory = stop = true;
        if (other && !failure) failure = other;
        if (other) stop = true;
        changed.notify_all();
    };

#pragma omp parallel num_threads(threads)
    {
        // One tracer per thread, because it holds the working buffers and the cell status of the
        // level in hand. The grid is shared and only read.
        std::unique_ptr<contour_level_tracer> tracer;
        try {
            tracer = std::make_unique<contour_level_tracer>(*this, s);
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> held(lock);
            out_of_memory = stop = true;
            changed.notify_all();
        }
        if (omp_get_thread_num() != 0) {
            std::size_t k = 0;
            for (;;) {
                {
                    std::unique_lock<std::mutex> held(lock);
                    changed.wait(held, [&] { return stop || next >= total || next < written + window; });
                    // After the wait this fails only when work has stopped or all levels are
                    // taken, so the thread can leave. The lock is released before trace is called,
                    // since trace takes it itself.
                    if (!tracer || !take(k)) break;
                }
                trace(*tracer, k);
            }
        } else {
            // The calling thread: writes the levels in order, traces while
            // the next one is not ready, and keeps the status line.
            try {
                for (std::size_t k = 0; k < total;) {
                    std::unique_lock<std::mutex> held(lock);
                    if (out_of_memory || failure) break;
                    if (ready[k]) {
                        contour_level_lines lines = std::move(results[k]);
                        // Released while writing, which may be slow, so that the others can
                        // deliver their levels. This level is finished and no other thread touches
                        // it any more.
                        held.unlock();
                        contour_level_record r = records[k];
                        bool stopped = false;
                        if (traced(r)) {
                            context.status("Interval = " + format_real(6, r.level));
                            // The record is a copy because its label mark may be changed here: a
                            // level with an empty label is drawn as unlabelled.
                            if (r.label.length == 0) r.labelled = 0;
                            write_level(r, lines);
                            stopped = context.cancelled();
                        }
                        if (!stopped) context.progress(double(k + 1) / double(total));
                        // The lines are freed before the level counts as written, because that
                        // count lets another level be traced.
                        lines = {};
                        held.lock();
                        written = ++k;
                        if (stopped) aborted = stop = true;
                        changed.notify_all();
                        if (stopped) break;
                        continue;
                    }
                    if (stop) break;
                    std::size_t own = 0;
                    // The next level is not ready yet, so this thread traces one itself. With a
                    // single thread this is how the levels get traced at all.
                    if (tracer && take(own)) {
                        held.unlock();
                        trace(*tracer, own);
                        continue;
                    }
                    // Reached when no level may be taken, because the window is full or all are
                    // handed out. Each delivered level wakes this wait.
                    changed.wait(held, [&] { return ready[k] || stop; });
                }
            } catch (...) {
                // Unwinding has already released the lock held in the loop, so it can be taken
                // again here.
                std::lock_guard<std::mutex> held(lock);
                if (!failure) failure = std::current_exception();
            }
            std::lock_guard<std::mutex> held(lock);
            // However the loop ended, threads still waiting must see that no more work will come,
            // or the region would not end.
            stop = true;
            changed.notify_all();
        }
    }
    // An exception goes ahead of the memory error, and both go ahead of the abort result. Levels
    // written before any of these stay in the plot.
    if (failure) std::rethrow_exception(failure);
    if (out_of_memory) return io_error{io_error_code::out_of_memory, "Not enough memory to trace the contour lines."};
    return !aborted;
}

io_result<bool> draw_grid_contours(const contour_layer_options& options, const std::string& grid_file,
                                   g_primal_object& plot_writer, run_context& context)
{
    contour_grid_object layer(options);
    if (io_error e = layer.load_from_file(grid_file)) return e;
    // Has to be set before drawing, as draw_contours without a writer returns true and draws
    // nothing.
    layer.plot_writer = &plot_writer;
    return layer.draw_contours(context);
}
