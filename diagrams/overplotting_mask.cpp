// The overplotting mask (see overplotting_mask.h).
#include "diagrams/overplotting_mask.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/run_context.h"
#include "core/status.h"

namespace {

bool inside(double x, double y, double x1, double y1, double x2, double y2)
{
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

// A box covering more cells than this is not filed but scanned.
constexpr int64_t max_cells_per_box = 1024;
constexpr double max_cell_number = 1e9;

uint64_t cell_key(int64_t i, int64_t j)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

} // namespace

bool mask_object_type::box_overlaps(const box& r, double x1, double y1, double x2, double y2)
{
    if (inside((x1 + x2) / 2, (y1 + y2) / 2, r.x_min, r.y_min, r.x_max, r.y_max)) return true;
    if (inside(x1, y1, r.x_min, r.y_min, r.x_max, r.y_max) || inside(x1, y2, r.x_min, r.y_min, r.x_max, r.y_max) ||
        inside(x2, y2, r.x_min, r.y_min, r.x_max, r.y_max) || inside(x2, y1, r.x_min, r.y_min, r.x_max, r.y_max))
        return true;
    if (inside((r.x_min + r.x_max) / 2, (r.y_min + r.y_max) / 2, x1, y1, x2, y2)) return true;
    return inside(r.x_min, r.y_min, x1, y1, x2, y2) || inside(r.x_min, r.y_max, x1, y1, x2, y2) ||
           inside(r.x_max, r.y_max, x1, y1, x2, y2) || inside(r.x_max, r.y_min, x1, y1, x2, y2);
}

bool mask_object_type::cell_range(double x1, double y1, double x2, double y2, int64_t& i1, int64_t& j1, int64_t& i2,
                                  int64_t& j2) const
{
    if (!(cell_ > 0)) return false;
    const double a = std::floor(std::min(x1, x2) / cell_), b = std::floor(std::min(y1, y2) / cell_);
    const double c = std::floor(std::max(x1, x2) / cell_), d = std::floor(std::max(y1, y2) / cell_);
    // Also false for coordinates that are no numbers.
    if (!(std::fabs(a) < max_cell_number && std::fabs(b) < max_cell_number && std::fabs(c) < max_cell_number &&
          std::fabs(d) < max_cell_number))
        return false;
    i1 = static_cast<int64_t>(a);
    j1 = static_cast<int64_t>(b);
    i2 = static_cast<int64_t>(c);
    j2 = static_cast<int64_t>(d);
    return (i2 - i1 + 1) * (j2 - j1 + 1) <= max_cells_per_box;
}

void mask_object_type::add_box(double x1, double y1, double x2, double y2)
{
    const box b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const auto index = static_cast<int32_t>(boxes_.size());
    boxes_.push_back(b);
    ++count;
    if (cell_ == 0) {
        // Cells about the size of the first box (symbols and labels of one
        // layer are of like sizes); a box without extent takes the ring
        // step.
        const double edge = std::max(b.x_max - b.x_min, b.y_max - b.y_min);
        cell_ = std::isfinite(edge) && edge > 0 ? 2 * edge : (ring_step > 0 && std::isfinite(ring_step) ? ring_step : 1);
    }
    int64_t i1, j1, i2, j2;
    if (!cell_range(b.x_min, b.y_min, b.x_max, b.y_max, i1, j1, i2, j2)) {
        unfiled_.push_back(index);
        return;
    }
    for (int64_t i = i1; i <= i2; ++i)
        for (int64_t j = j1; j <= j2; ++j) cells_[cell_key(i, j)].push_back(index);
}

bool mask_object_type::overlaps_by_scan(double x1, double y1, double x2, double y2) const
{
    for (const box& r : boxes_)
        if (box_overlaps(r, x1, y1, x2, y2)) return true;
    return false;
}

bool mask_object_type::overlaps(double x1, double y1, double x2, double y2) const
{
    if (!prefilter) return overlaps_by_scan(x1, y1, x2, y2);
    // Every accepted box holds a point of the candidate or the candidate
    // holds a point of it, so it meets the cells of the candidate's
    // corners' bounding box (for an unordered candidate as well).
    int64_t i1, j1, i2, j2;
    if (!cell_range(x1, y1, x2, y2, i1, j1, i2, j2)) return overlaps_by_scan(x1, y1, x2, y2);
    for (const int32_t k : unfiled_)
        if (box_overlaps(boxes_[static_cast<size_t>(k)], x1, y1, x2, y2)) return true;
    for (int64_t i = i1; i <= i2; ++i)
        for (int64_t j = j1; j <= j2; ++j) {
            const auto found = cells_.find(cell_key(i, j));
            if (found == cells_.end()) continue;
            for (const int32_t k : found->second)
                if (box_overlaps(boxes_[static_cast<size_t>(k)], x1, y1, x2, y2)) return true;
        }
    return false;
}

bool mask_object_type::find_free_place(double& x1, double& y1, double anchor_x, double anchor_y, double& x2,
                                       double& y2, const run_context& context)
{
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    double r = distance_2d(anchor_x, anchor_y, mx, my);
    const double theta0 = azimuth_to_math_radians(azimuth_from_deltas(mx - anchor_x, my - anchor_y));
    const double hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
    for (;;) {
        if (context.cancelled()) return false;
        for (double theta = theta0; theta <= theta0 + 6.2832; theta += 0.2618) {
            if (context.cancelled()) return false;
            const double nx = anchor_x + r * std::cos(theta), ny = anchor_y + r * std::sin(theta);
            x1 = nx - hw;
            y1 = ny - hh;
            x2 = nx + hw;
            y2 = ny + hh;
            if (!overlaps(x1, y1, x2, y2)) {
                add_box(x1, y1, x2, y2);
                return true;
            }
        }
        pump_events();
        // A ring step of 0 (a layer of one point has no extent) would
        // never leave the first ring.
        r += ring_step > 0 ? ring_step : std::max({std::fabs(hw), std::fabs(hh), 1e-9});
    }
}
