// The overplotting mask (see overplotting_mask.h).
#include "diagrams/overplotting_mask.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/status.h"

namespace {

bool inside(double x, double y, double x1, double y1, double x2, double y2)
{
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

} // namespace

void mask_object_type::add_box(double x1, double y1, double x2, double y2)
{
    boxes_.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    ++count;
}

bool mask_object_type::overlaps(double x1, double y1, double x2, double y2) const
{
    for (const box& r : boxes_) {
        if (inside((x1 + x2) / 2, (y1 + y2) / 2, r.x_min, r.y_min, r.x_max, r.y_max)) return true;
        if (inside(x1, y1, r.x_min, r.y_min, r.x_max, r.y_max) || inside(x1, y2, r.x_min, r.y_min, r.x_max, r.y_max) ||
            inside(x2, y2, r.x_min, r.y_min, r.x_max, r.y_max) || inside(x2, y1, r.x_min, r.y_min, r.x_max, r.y_max))
            return true;
        if (inside((r.x_min + r.x_max) / 2, (r.y_min + r.y_max) / 2, x1, y1, x2, y2)) return true;
        if (inside(r.x_min, r.y_min, x1, y1, x2, y2) || inside(r.x_min, r.y_max, x1, y1, x2, y2) ||
            inside(r.x_max, r.y_max, x1, y1, x2, y2) || inside(r.x_max, r.y_min, x1, y1, x2, y2))
            return true;
    }
    return false;
}

bool mask_object_type::find_free_place(double& x1, double& y1, double anchor_x, double anchor_y, double& x2,
                                       double& y2)
{
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    double r = distance_2d(anchor_x, anchor_y, mx, my);
    const double theta0 = azimuth_to_math_radians(azimuth_from_deltas(mx - anchor_x, my - anchor_y));
    const double hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
    for (;;) {
        if (status_aborted()) return false;
        for (double theta = theta0; theta <= theta0 + 6.2832; theta += 0.2618) {
            if (status_aborted()) return false;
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
