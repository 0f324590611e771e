#include "gridding/node_interpolators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <utility>

#ifdef _OPENMP
#include <omp.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/geometry.h"
#include "platform/thread_policy.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/text_file_reader.h"
#include "gridding/control_points.h"
#include "gridding/nearest_point_tree.h"
#include "gridding/node_kernels_wide.h"
#include "core/grid_object.h"
#include "gridding/triangulation.h"

namespace {

int32_t requested_threads = 0;
bool wide_vectors_allowed = true;

bool wide_vectors()
{
#ifdef OV_WIDE_VECTORS
    static const bool available = wide_node_kernels_available();
    return available && wide_vectors_allowed;
#else
    return false;
#endif
}

int32_t loop_threads()
{
#ifdef _OPENMP
    // A count asked for is kept; otherwise no more threads than cores this
    // process may run on, whatever OMP_NUM_THREADS says.
    return requested_threads > 0 ? requested_threads : std::clamp(omp_get_max_threads(), 1, usable_cores());
#else
    return 1;
#endif
}

// Sets xmax and ymax from the geometry fields, shows the extent lines and
// allocates the nodes.
void prepare_nodes(grid_object& grid)
{
    grid.ncols = std::max<int32_t>(grid.ncols, 0);
    grid.nrows = std::max<int32_t>(grid.nrows, 0);
    grid.xmax = grid.xmin + (grid.ncols - 1) * grid.xspacing;
    grid.ymax = grid.ymin + (grid.nrows - 1) * grid.yspacing;
    grid.nodes.assign(static_cast<size_t>(grid.ncols), std::vector<double>(static_cast<size_t>(grid.nrows), 0.0));
    grid.zmin = 1e27;
    grid.zmax = -1e27;
}

void show_extent(const grid_object& grid, run_context& context)
{
    context.status("X: " + format_real(6, grid.xmin) + " to " + format_real(6, grid.xmax) + " " +
                   int_to_text_grouped(grid.ncols) + " nodes.");
    context.status("Y: " + format_real(6, grid.ymin) + " to " + format_real(6, grid.ymax) + " " +
                   int_to_text_grouped(grid.nrows) + " nodes.");
}

// Computes every column with kernel(x, column), column by column. The
// columns of a block run in parallel; after each block the calling thread
// reports the progress and, when abortable, polls the abort. False:
// aborted.
template <class ColumnKernel>
bool compute_columns(grid_object& grid, bool abortable, run_context& context, const ColumnKernel& kernel)
{
    const int32_t ncols = grid.ncols;
    const int32_t threads = loop_threads();
    const int32_t block = std::max<int32_t>(threads, 1);
    for (int32_t first = 0; first < ncols; first += block) {
        const int32_t last = std::min(ncols, first + block);
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(static, 1)
#endif
        for (int32_t i = first; i < last; ++i) kernel(grid.x_of_column(i), grid.nodes[static_cast<size_t>(i)]);
        context.progress(static_cast<double>(last) / static_cast<double>(ncols));
        if (abortable && context.cancelled()) return false;
    }
    return true;
}

// The same with one node at a time: value(x, y).
template <class NodeValue>
bool compute_nodes(grid_object& grid, bool abortable, run_context& context, const NodeValue& value)
{
    return compute_columns(grid, abortable, context, [&grid, &value](double x, std::vector<double>& column) {
        for (int32_t j = 0; j < grid.nrows; ++j) column[static_cast<size_t>(j)] = value(x, grid.y_of_row(j));
    });
}

// Nodes of a column taken four at a time by the loops over the points:
// each node keeps its own sums in the point order, so its value is the
// one computed alone, and the four chains of additions overlap.
constexpr int32_t lanes = 4;

// Stores the computed nodes through set_node, so the z range is theirs.
void settle_nodes(grid_object& grid)
{
    for (int32_t i = 0; i < grid.ncols; ++i)
        for (int32_t j = 0; j < grid.nrows; ++j) grid.set_node(i, j, grid.nodes[static_cast<size_t>(i)][static_cast<size_t>(j)]);
}

io_error finish(grid_object& grid, const std::string& file_name)
{
    settle_nodes(grid);
    return grid.save_to_file(file_name);
}

// ------------------------------------------------------------------------
// Inverse distance.

struct idw_context {
    bool sector_search = false;
    int32_t points_per_sector = 1;
    int32_t sectors = 1;
    double exponent = 2;
    bool exponent_is_two = false;
    const grid_object* grid = nullptr;
    const std::vector<xyz_point>* points = nullptr;
    bool faulted = false;
    double fault_multiplier = 1;
};

double idw_all_points(const idw_context& c, double x, double y)
{
    double weighted = 0, weights = 0;
    for (const xyz_point& p : *c.points) {
        const double dx = p.x - x, dy = p.y - y;
        double d2 = dx * dx + dy * dy;
        if (c.faulted && c.grid->crosses_fault(x, y, p.x, p.y)) d2 *= c.fault_multiplier;
        if (d2 == 0) return p.z;
        const double weight = c.exponent_is_two ? 1.0 / d2 : 1.0 / std::pow(std::sqrt(d2), c.exponent);
        weighted += weight * p.z;
        weights += weight;
    }
    return weights == 0 ? weighted : weighted / weights;
}

#ifdef OV_WIDE_VECTORS
// The rows of idw_column_of_squares in whole registers of eight; returns
// the first row left.
int32_t idw_wide_rows(const idw_context& c, const grid_object& grid, double x, std::vector<double>& column)
{
    const std::vector<xyz_point>& points = *c.points;
    const size_t rows = static_cast<size_t>(std::max(grid.nrows, 0));
    std::vector<double> dx2(points.size()), y(rows), weighted(rows), weights(rows);
    for (size_t n = 0; n < points.size(); ++n) {
        const double dx = points[n].x - x;
        dx2[n] = dx * dx;
    }
    for (size_t j = 0; j < rows; ++j) y[j] = grid.y_of_row(static_cast<int32_t>(j));
    const size_t done = inverse_square_sums(points.data(), points.size(), dx2.data(), rows, y.data(),
                                            weighted.data(), weights.data());
    for (size_t j = 0; j < done; ++j) {
        double& node = column[j];
        node = weights[j] == 0 ? weighted[j] : weighted[j] / weights[j];
        if (std::isinf(weights[j])) node = idw_all_points(c, x, y[j]);
    }
    return static_cast<int32_t>(done);
}
#endif

// The column of the plain search with the exponent 2 and no faults, four
// rows at a time (the tail row by row). The sums take no branch: a point
// on a node makes that node's sum of weights infinite, and the node is
// then given the z of the first such point.
void idw_column_of_squares(const idw_context& c, const grid_object& grid, double x, std::vector<double>& column)
{
    const std::vector<xyz_point>& points = *c.points;
    int32_t j = 0;
#ifdef OV_WIDE_VECTORS
    if (wide_vectors()) j = idw_wide_rows(c, grid, x, column);
#endif
    for (; j + lanes <= grid.nrows; j += lanes) {
        double y[lanes], weighted[lanes], weights[lanes];
        for (int32_t k = 0; k < lanes; ++k) y[k] = grid.y_of_row(j + k);
#ifdef __SSE2__
        // Two nodes a register: the same operations, lane by lane.
        const __m128d y01 = _mm_set_pd(y[1], y[0]), y23 = _mm_set_pd(y[3], y[2]), one = _mm_set1_pd(1.0);
        __m128d weighted01 = _mm_setzero_pd(), weighted23 = weighted01, weights01 = weighted01, weights23 = weighted01;
        for (const xyz_point& p : points) {
            const double dx = p.x - x;
            const __m128d dx2 = _mm_set1_pd(dx * dx), py = _mm_set1_pd(p.y), pz = _mm_set1_pd(p.z);
            const __m128d dy01 = _mm_sub_pd(py, y01), dy23 = _mm_sub_pd(py, y23);
            const __m128d w01 = _mm_div_pd(one, _mm_add_pd(dx2, _mm_mul_pd(dy01, dy01)));
            const __m128d w23 = _mm_div_pd(one, _mm_add_pd(dx2, _mm_mul_pd(dy23, dy23)));
            weighted01 = _mm_add_pd(weighted01, _mm_mul_pd(w01, pz));
            weighted23 = _mm_add_pd(weighted23, _mm_mul_pd(w23, pz));
            weights01 = _mm_add_pd(weights01, w01);
            weights23 = _mm_add_pd(weights23, w23);
        }
        _mm_storeu_pd(weighted, weighted01);
        _mm_storeu_pd(weighted + 2, weighted23);
        _mm_storeu_pd(weights, weights01);
        _mm_storeu_pd(weights + 2, weights23);
#else
        for (int32_t k = 0; k < lanes; ++k) weighted[k] = weights[k] = 0;
        for (const xyz_point& p : points) {
            const double dx = p.x - x;
            for (int32_t k = 0; k < lanes; ++k) {
                const double dy = p.y - y[k];
                const double weight = 1.0 / (dx * dx + dy * dy);
                weighted[k] += weight * p.z;
                weights[k] += weight;
            }
        }
#endif
        for (int32_t k = 0; k < lanes; ++k) {
            double& node = column[static_cast<size_t>(j + k)];
            node = weights[k] == 0 ? weighted[k] : weighted[k] / weights[k];
            if (std::isinf(weights[k])) node = idw_all_points(c, x, y[k]);
        }
    }
    for (; j < grid.nrows; ++j) column[static_cast<size_t>(j)] = idw_all_points(c, x, grid.y_of_row(j));
}

// The points whose coordinates are finite, in their order: the k-d trees
// hold only these (a point with a coordinate that is not finite is never
// the nearest, and never enters a sector).
std::vector<xyz_point> finite_points(const std::vector<xyz_point>& points)
{
    std::vector<xyz_point> kept;
    kept.reserve(points.size());
    for (const xyz_point& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) kept.push_back(p);
    return kept;
}

// The sector table of one node: per sector the nearest points, nearest
// first, an earlier point before a later one at the same distance. A point
// on a border between two sectors counts in both. Only the filled slots of
// a sector, a prefix, are ever read.
class sector_table {
public:
    explicit sector_table(const idw_context& c) : sectors_(c.sectors), slot_count_(c.points_per_sector), exponent_(c.exponent)
    {
        const double width = 360.0 / sectors_;
        for (int32_t s = 0; s < sectors_; ++s) border_[s + 1] = border_[s] + width;
        // The sums of the widths may stop short of north; the last sector
        // closes the circle.
        border_[sectors_] = 360.0;
    }

    void clear() { filled_.fill(0); }

    // Whether the bearing of a point decides its sector.
    bool bearing_needed() const { return sectors_ > 1; }

    // Offers a point at distance d and azimuth a (a is not read with one
    // sector, which takes every finite bearing). A distance of 1e27 or
    // more, or one that is not a number, never enters.
    void offer(double z, double d, double a)
    {
        for (int32_t s = 0; s < sectors_; ++s) {
            if (sectors_ > 1 && !(border_[s] <= a && a <= border_[s + 1])) continue;
            int32_t& filled = filled_[static_cast<size_t>(s)];
            double* distance = distance_[static_cast<size_t>(s)].data();
            double* value = z_[static_cast<size_t>(s)].data();
            int32_t k = 0;
            while (k < filled && !(distance[k] > d)) ++k;
            if (k == filled && !(filled < slot_count_ && d < 1e27)) continue;
            const int32_t last = std::min(filled, slot_count_ - 1);
            for (int32_t m = last; m > k; --m) distance[m] = distance[m - 1], value[m] = value[m - 1];
            distance[k] = d;
            value[k] = z;
            filled = std::min(filled + 1, slot_count_);
        }
    }

    // Whether no point farther than bound can change the table: every
    // sector is full and its farthest point is nearer than bound (a point
    // at the same distance could still come before it).
    bool settled_below(double bound) const
    {
        for (int32_t s = 0; s < sectors_; ++s) {
            const size_t i = static_cast<size_t>(s);
            if (filled_[i] < slot_count_ || !(distance_[i][static_cast<size_t>(slot_count_ - 1)] < bound)) return false;
        }
        return true;
    }

    // The weighted mean of the kept points, sector by sector, nearest
    // first; a point nearer than 1e-8 gives its z.
    double value() const
    {
        double weighted = 0, weights = 0;
        for (int32_t s = 0; s < sectors_; ++s)
            for (int32_t k = 0; k < filled_[static_cast<size_t>(s)]; ++k) {
                const double d = distance_[static_cast<size_t>(s)][static_cast<size_t>(k)];
                const double z = z_[static_cast<size_t>(s)][static_cast<size_t>(k)];
                if (d < 1e-8) return z;
                const double denominator = std::pow(d, exponent_);
                weighted += z / denominator;
                weights += 1.0 / denominator;
            }
        return weights == 0 ? weighted : weighted / weights;
    }

private:
    int32_t sectors_, slot_count_;
    double exponent_;
    std::array<double, max_sectors + 1> border_{};
    std::array<int32_t, max_sectors> filled_{};
    std::array<std::array<double, max_points_per_sector>, max_sectors> distance_, z_;
};

// Every point offered in array order, faults lengthening the distances
// of the points across them.
double idw_sectors_all_points(const idw_context& c, sector_table& table, double x, double y)
{
    table.clear();
    const bool bearing = table.bearing_needed();
    for (const xyz_point& p : *c.points) {
        const double dx = p.x - x, dy = p.y - y;
        double d = std::sqrt(dx * dx + dy * dy);
        const double a = bearing ? azimuth_from_deltas(dx, dy) : 0.0;
        if (c.faulted && c.grid->crosses_fault(x, y, p.x, p.y)) d *= c.fault_multiplier;
        table.offer(p.z, d, a);
    }
    return table.value();
}

// The sector search without faults through the k-d tree: the table of the
// n nearest points (offered in array order) is the table of all points
// once every sector is full with points nearer than the n-th, since every
// point left out lies at least that far. Otherwise n grows; a node whose
// sectors stay short after a few rounds (one beside or outside the data)
// takes every point.
class sector_point_search {
public:
    explicit sector_point_search(const idw_context& c) : context_(c), finite_(finite_points(*c.points)), tree_(finite_) {}

    void column(const grid_object& grid, double x, std::vector<double>& column) const
    {
        sector_table table(context_);
        std::vector<near_point> found;
        std::vector<uint32_t> order;
        for (int32_t j = 0; j < grid.nrows; ++j)
            column[static_cast<size_t>(j)] = node(table, found, order, x, grid.y_of_row(j));
    }

private:
    double node(sector_table& table, std::vector<near_point>& found, std::vector<uint32_t>& order, double x,
                double y) const
    {
        const bool bearing = table.bearing_needed();
        size_t n = 2 * static_cast<size_t>(context_.sectors) * static_cast<size_t>(context_.points_per_sector);
        for (int32_t round = 0; round < 3 && n < finite_.size(); ++round, n *= 4) {
            tree_.nearest(x, y, n, found);
            order.clear();
            for (const near_point& f : found) order.push_back(f.index);
            std::sort(order.begin(), order.end());
            table.clear();
            for (const uint32_t k : order) {
                const xyz_point& p = finite_[k];
                const double dx = p.x - x, dy = p.y - y;
                table.offer(p.z, std::sqrt(dx * dx + dy * dy), bearing ? azimuth_from_deltas(dx, dy) : 0.0);
            }
            if (table.settled_below(std::sqrt(found.back().d2))) return table.value();
        }
        return idw_sectors_all_points(context_, table, x, y);
    }

    const idw_context& context_;
    std::vector<xyz_point> finite_;
    nearest_point_tree tree_;
};

// ------------------------------------------------------------------------
// Directional weighting.

struct direction_slot {
    bool used = false;
    double d2 = 1e27;
    double z = 0;
};

double directional_node(const std::vector<direction_entry>& entries, const std::vector<xyz_point>& points, double x,
                        double y)
{
    std::array<direction_slot, max_direction_entries> nearest{};
    const size_t n = std::min(entries.size(), nearest.size());
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 == 0) return p.z;
        const double a = azimuth_from_deltas(dx, dy);
        for (size_t e = 0; e < n; ++e) {
            if (!(entries[e].start <= a && a < entries[e].end)) continue;
            if (d2 < nearest[e].d2) nearest[e] = {true, d2, p.z};
        }
    }
    double weighted = 0, weights = 0;
    for (size_t e = 0; e < n; ++e) {
        if (!nearest[e].used) continue;
        const double denominator =
            nearest[e].d2 <= 1.00001 ? 1.0 : std::pow(std::sqrt(nearest[e].d2), entries[e].exponent);
        weighted += nearest[e].z / denominator;
        weights += 1.0 / denominator;
    }
    return weights == 0 ? weighted : weighted / weights;
}

// The nearest control point of every node, found through a k-d tree over
// the points whose coordinates are finite (one with a coordinate that is
// not finite is never nearer than no point at all). The tree returns the
// smallest squared distance of the same formula as a scan over the points,
// the earlier point on equal distances, so every node gets the point such
// a scan keeps.
class nearest_point_search {
public:
    nearest_point_search() : points_(finite_points(control_points)), tree_(points_) {}

    // The distance of the nearest point (1e27 without points, the square
    // root taken once of the smallest squared distance, which is the
    // smallest distance) or its z (0 without points).
    void column(const grid_object& grid, double x, std::vector<double>& column, bool distance) const
    {
        std::vector<near_point> found;
        for (int32_t j = 0; j < grid.nrows; ++j) {
            tree_.nearest(x, grid.y_of_row(j), 1, found);
            double d2 = HUGE_VAL, z = 0;
            if (!found.empty() && found[0].d2 < HUGE_VAL) d2 = found[0].d2, z = points_[found[0].index].z;
            column[static_cast<size_t>(j)] = distance ? std::min(1e27, std::sqrt(d2)) : z;
        }
    }

private:
    std::vector<xyz_point> points_;
    nearest_point_tree tree_;
};

grid_object grid_of(const grid_geometry& g)
{
    grid_object grid;
    grid.ncols = g.ncols;
    grid.nrows = g.nrows;
    grid.xmin = g.xmin;
    grid.ymin = g.ymin;
    grid.xspacing = g.xspacing;
    grid.yspacing = g.yspacing;
    return grid;
}

} // namespace

void set_node_thread_count(int32_t count) { requested_threads = std::max<int32_t>(count, 0); }

void allow_wide_node_vectors(bool allowed) { wide_vectors_allowed = allowed; }

int32_t node_thread_count() { return loop_threads(); }

triangle_grid_target triangle_target_of(grid_object& grid)
{
    triangle_grid_target target;
    target.ncols = grid.ncols;
    target.nrows = grid.nrows;
    target.xmin = grid.xmin;
    target.ymin = grid.ymin;
    target.xspacing = grid.xspacing;
    target.yspacing = grid.yspacing;
    target.set_node = [&grid](int32_t i, int32_t j, double value) { grid.set_node(i, j, value); };
    return target;
}

std::vector<direction_entry> direction_entries(double direction, int32_t strength)
{
    strength = std::clamp<int32_t>(strength, 1, 3);
    static constexpr int32_t inner[] = {20, 15, 10}, outer[] = {25, 20, 15};
    static constexpr double remaining[] = {2.0, 2.1, 2.2};
    const int32_t a = inner[strength - 1], b = outer[strength - 1];
    const double exponents[] = {1.8, 1.9, remaining[strength - 1]};

    double rounded = std::isfinite(direction) ? std::nearbyint(direction) : 0.0;
    // Far-off directions come near first (by whole half turns), so the
    // steps below stay few.
    if (std::fabs(rounded) > 1e6) rounded = std::fmod(rounded, 180.0);
    while (rounded < 0) rounded += 180;
    while (rounded >= 181) rounded -= 180;
    const int32_t d = static_cast<int32_t>(rounded);

    std::array<int32_t, 181> cls;
    cls.fill(3);
    const auto mark = [&cls, d](int32_t half_width, int32_t value) {
        for (int32_t deg = d - half_width; deg <= d + half_width; ++deg) {
            const int32_t k = deg < 0 ? deg + 180 : deg > 180 ? deg - 180 : deg;
            cls[static_cast<size_t>(k)] = value;
        }
    };
    mark(b, 2);
    mark(a, 1);

    std::vector<direction_entry> entries;
    int32_t start = 0;
    for (int32_t deg = 1; deg <= 180; ++deg)
        if (deg == 180 || cls[static_cast<size_t>(deg)] != cls[static_cast<size_t>(start)]) {
            entries.push_back({start, deg - 1, exponents[cls[static_cast<size_t>(start)] - 1]});
            start = deg;
        }
    const size_t half = entries.size();
    for (size_t k = 0; k < half; ++k) entries.push_back({entries[k].start + 180, entries[k].end + 180, entries[k].exponent});
    return entries;
}

io_result<std::vector<direction_entry>> read_direction_entries(const std::string& file_name)
{
    askii_object reader;
    if (io_error error = reader.open_file(file_name)) return error;
    std::vector<direction_entry> entries;
    try {
        reader.read_line();
        while (!reader.end_of_file() && entries.size() < static_cast<size_t>(max_direction_entries)) {
            if (!reader.current_line().empty()) {
                direction_entry entry;
                entry.start = reader.read_integer();
                entry.end = reader.read_integer();
                entry.exponent = reader.read_real();
                entries.push_back(entry);
            }
            reader.read_line();
        }
    } catch (const std::system_error& e) {
        return io_error{io_error_code::cannot_read, e.what()};
    }
    reader.close_file();
    return entries;
}

io_result<bool> grid_object::interpolate_by_triangles(const std::vector<triangle_record>& stream,
                                                      const std::string& file_name, double default_z,
                                                      bool fill_undefined, run_context& context)
{
    prepare_nodes(*this);
    if (!::interpolate_by_triangles(stream, triangle_target_of(*this), default_z, fill_undefined, context))
        return false;
    if (io_error error = save_to_file(file_name)) return error;
    return true;
}

io_result<bool> grid_object::interpolate_inverse_distance(const std::string& file_name, bool sector_search,
                                                          int32_t sectors, int32_t points_per_sector, double exponent,
                                                          const idw_fault_options& fault_options, run_context& run)
{
    prepare_nodes(*this);
    has_faults = fault_options.faulted;
    idw_fault_multiplier = fault_options.multiplier;
    if (has_faults) {
        if (io_error error = load_fault_file(false)) return error;
    }
    run.status("Interpolating node values");
    show_extent(*this, run);
    run.status("Total Points = " + int_to_text_grouped(static_cast<int64_t>(control_points.size())));

    idw_context context;
    context.sector_search = sector_search;
    context.sectors = std::clamp<int32_t>(sectors, 1, max_sectors);
    context.points_per_sector = std::clamp<int32_t>(points_per_sector, 1, max_points_per_sector);
    context.exponent = exponent;
    context.exponent_is_two = std::fabs(exponent - 2) < 0.1;
    context.grid = this;
    context.points = &control_points;
    context.faulted = has_faults && !faults.empty();
    context.fault_multiplier = idw_fault_multiplier;

    bool done;
    if (sector_search && context.faulted)
        done = compute_columns(*this, true, run, [&](double x, std::vector<double>& column) {
            sector_table table(context);
            for (int32_t j = 0; j < nrows; ++j)
                column[static_cast<size_t>(j)] = idw_sectors_all_points(context, table, x, y_of_row(j));
        });
    else if (sector_search) {
        const sector_point_search search(context);
        done = compute_columns(*this, true, run, [&](double x, std::vector<double>& column) { search.column(*this, x, column); });
    }
    else if (context.exponent_is_two && !context.faulted)
        done = compute_columns(*this, true, run, [&](double x, std::vector<double>& column) {
            idw_column_of_squares(context, *this, x, column);
        });
    else
        done = compute_nodes(*this, true, run, [&](double x, double y) { return idw_all_points(context, x, y); });
    if (!done) return false;
    if (io_error error = finish(*this, file_name)) return error;
    return true;
}

io_error grid_object::interpolate_directional(const std::string& file_name, const std::string& sector_file,
                                              int32_t strength, double direction, run_context& context)
{
    std::vector<direction_entry> entries;
    if (!sector_file.empty()) {
        context.status("Reading sector data from " + sector_file + " file ...");
        io_result<std::vector<direction_entry>> read = read_direction_entries(sector_file);
        if (!read) return read.error;
        entries = std::move(read.value);
    } else {
        entries = direction_entries(direction, strength);
    }
    prepare_nodes(*this);
    context.status("Interpolating node values ...");
    compute_nodes(*this, false, context, [&](double x, double y) { return directional_node(entries, control_points, x, y); });
    return finish(*this, file_name);
}

io_error grid_object::interpolate_distance_to_point(const std::string& file_name, run_context& context)
{
    prepare_nodes(*this);
    context.status("Interpolating node values using distance-to-point algorithm ...");
    const nearest_point_search search;
    compute_columns(*this, false, context, [this, &search](double x, std::vector<double>& column) {
        search.column(*this, x, column, true);
    });
    return finish(*this, file_name);
}

io_error grid_object::interpolate_closest_point(const std::string& file_name, run_context& context)
{
    prepare_nodes(*this);
    context.status("Interpolating node values using closest-point algorithm ...");
    const nearest_point_search search;
    compute_columns(*this, false, context, [this, &search](double x, std::vector<double>& column) {
        search.column(*this, x, column, false);
    });
    return finish(*this, file_name);
}

io_error grid_object::interpolate_frequency(const std::string& file_name, bool cumulative, run_context& context)
{
    prepare_nodes(*this);
    context.status("Interpolating node values using frequency algorithm ...");
    const double half_x = xspacing / 2, half_y = yspacing / 2;
    compute_nodes(*this, false, context, [&](double x, double y) {
        const double left = x - half_x, right = x + half_x, bottom = y - half_y, top = y + half_y;
        double value = 0;
        for (const xyz_point& p : control_points)
            if (p.x >= left && p.x <= right && p.y >= bottom && p.y <= top) value += cumulative ? p.z : 1.0;
        return value;
    });
    return finish(*this, file_name);
}

io_result<bool> grid_by_triangles(const std::vector<triangle_record>& stream, const std::string& file_name,
                                  const grid_geometry& geometry, double default_z, bool fill_undefined,
                                  run_context& context)
{
    grid_object grid = grid_of(geometry);
    return grid.interpolate_by_triangles(stream, file_name, default_z, fill_undefined, context);
}

io_result<bool> grid_by_inverse_distance(const std::string& file_name, const grid_geometry& geometry,
                                         bool sector_search, int32_t sectors, int32_t points_per_sector,
                                         double exponent, const idw_fault_options& fault_options,
                                         run_context& context)
{
    if (sector_search) {
        if (sectors < 1 || sectors > max_sectors)
            return io_error{io_error_code::bad_value,
                            "GRIDDING TOTAL_SECTORS is " + std::to_string(sectors) + "; it must lie between 1 and " +
                                std::to_string(max_sectors) + "."};
        if (points_per_sector < 1 || points_per_sector > max_points_per_sector)
            return io_error{io_error_code::bad_value,
                            "GRIDDING POINTS_PER_SECTOR is " + std::to_string(points_per_sector) +
                                "; it must lie between 1 and " + std::to_string(max_points_per_sector) + "."};
    }
    grid_object grid = grid_of(geometry);
    return grid.interpolate_inverse_distance(file_name, sector_search, sectors, points_per_sector, exponent,
                                             fault_options, context);
}

io_error grid_by_directional_weighting(const std::string& file_name, const std::string& sector_file,
                                       const grid_geometry& geometry, int32_t strength, double direction,
                                       run_context& context)
{
    grid_object grid = grid_of(geometry);
    return grid.interpolate_directional(file_name, sector_file, strength, direction, context);
}

io_error grid_by_distance_to_point(const std::string& file_name, const grid_geometry& geometry, run_context& context)
{
    grid_object grid = grid_of(geometry);
    return grid.interpolate_distance_to_point(file_name, context);
}

io_error grid_by_distance_to_point(const std::string& file_name, const grid_geometry& geometry)
{
    return grid_by_distance_to_point(file_name, geometry, program_run_context());
}

io_error grid_by_closest_point(const std::string& file_name, const grid_geometry& geometry, run_context& context)
{
    grid_object grid = grid_of(geometry);
    return grid.interpolate_closest_point(file_name, context);
}

io_error grid_by_frequency(const std::string& file_name, const grid_geometry& geometry, bool cumulative,
                           run_context& context)
{
    grid_object grid = grid_of(geometry);
    return grid.interpolate_frequency(file_name, cumulative, context);
}

io_error grid_by_frequency(const std::string& file_name, const grid_geometry& geometry, bool cumulative)
{
    return grid_by_frequency(file_name, geometry, cumulative, program_run_context());
}
