/*
 * Manages a grid's lattice and nodes in memory: sizing and filling, node access, turning
 * coordinates into indices, fault crossing tests and grid comparison. The counts must be set
 * before the nodes are allocated, and the nodes must exist before set_node is called. Both node
 * accessors widen the shared zmin and zmax, so reading a grid can change it too.
 */
#include "core/grid_object.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/status.h"

namespace {

int32_t nearest_index(double quotient)
{
    // In the default rounding mode, xmin 100 and xspacing 50 put x 225 at 2.5, column 2, and x 275
    // at 3.5, column 4.
    const double r = std::nearbyint(quotient);
    // The negated test also catches NaN, which fails every ordered comparison; the cast below is
    // undefined outside the range of int32_t.
    if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (r > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

bool reals_equal(double a, double b) { return is_negligible(a - b); }

} // namespace

void grid_object::allocate_nodes()
{
    nodes.assign(static_cast<std::size_t>(std::max(ncols, 0)),
                 std::vector<double>(static_cast<std::size_t>(std::max(nrows, 0)), 0.0));
}

void grid_object::set_dimensions(const grid_dimensions& dims)
{
    xmin = dims.xmin;
    xmax = dims.xmax;
    xspacing = dims.xspacing;
    ncols = dims.ncols;
    ymin = dims.ymin;
    ymax = dims.ymax;
    yspacing = dims.yspacing;
    nrows = dims.nrows;
    try {
        allocate_nodes();
    } catch (const std::exception& e) {
        // The new counts stay set after a failure, but without nodes get_node returns 0.0 for
        // every index.
        nodes.clear();
        throw std::runtime_error(std::string(e.what()) + " - creating grid");
    }
    zmin = 1e27;
    zmax = -1e27;
}

void grid_object::initialize(double value)
{
    status_message("Initializing grid ...");
    status_message("Required Memory = " + int_to_text_grouped(int64_t(std::max(ncols, 0)) * std::max(nrows, 0) * 8));
    allocate_nodes();
    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) set_node(i, j, value);
    has_faults = false;
}

double grid_object::get_node(int32_t i, int32_t j)
{
    if (i < 0 || i >= ncols || j < 0 || j >= nrows) return 0.0;
    // The counts are public and can change without a new allocation, so the stored sizes are
    // checked too.
    if (static_cast<std::size_t>(i) >= nodes.size() || static_cast<std::size_t>(j) >= nodes[i].size()) return 0.0;
    const double value = nodes[i][j];
    if (widens_z_range(value)) update_min_max(zmin, zmax, value);
    return value;
}

void grid_object::set_node(int32_t i, int32_t j, double value)
{
    nodes[i][j] = value;
    if (widens_z_range(value)) update_min_max(zmin, zmax, value);
}

int32_t grid_object::column_of_x(double x) const { return nearest_index((x - xmin) / xspacing); }

int32_t grid_object::row_of_y(double y) const { return nearest_index((y - ymin) / yspacing); }

bool grid_object::crosses_fault(double x1, double y1, double x2, double y2) const
{
    double x = 0, y = 0;
    return crosses_fault(x1, y1, x2, y2, x, y);
}

bool grid_object::crosses_fault(double x1, double y1, double x2, double y2, double& x, double& y) const
{
    // Stops at the first hit in stored order, which need not be the crossing nearest to (x1, y1).
    for (const fault_segment& f : faults)
        if (segment_intersection(x, y, x1, y1, x2, y2, f.x1, f.y1, f.x2, f.y2)) return true;
    return false;
}

bool grids_match(const grid_object& a, const grid_object& b)
{
    // Node values, faults and the stored maxima play no part.
    return a.ncols == b.ncols && a.nrows == b.nrows && reals_equal(a.xmin, b.xmin) && reals_equal(a.ymin, b.ymin) &&
           reals_equal(a.xspacing, b.xspacing) && reals_equal(a.yspacing, b.yspacing);
}

bool grid_files_match(const std::string& file_a, const std::string& file_b)
{
    grid_object a, b;
    if (a.load_from_file(file_a) || b.load_from_file(file_b)) return false;
    return grids_match(a, b);
}
