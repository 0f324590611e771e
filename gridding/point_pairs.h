#pragma once
// The pairs of points that lie within a reach of each other, found through
// square cells instead of by visiting every pair. A point's candidates are
// the later points (higher index) of the cells that its reach box touches,
// in ascending index order, so that a loop over them sees the pairs in the
// order of the plain double loop, only without the pairs that the box
// rules out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geometry.h"

class point_pair_cells {
public:
    // Files the points for pairs up to reach apart. With a reach that is
    // not finite or covers most of the extent, a coordinate that is not
    // finite or too many points for 32-bit indices the cells are left off
    // and every later point is a candidate.
    point_pair_cells(const std::vector<xyz_point>& points, double reach);

    // The indices j > i whose cells the reach box around point i touches,
    // ascending; every j within the reach of i is among them.
    void later_candidates(size_t i, std::vector<uint32_t>& out) const;
    bool filed() const { return columns_ > 0; }

private:
    const std::vector<xyz_point>* points_;
    double reach_ = 0, xmin_ = 0, ymin_ = 0, size_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<uint32_t> start_;  // per cell (rows_ * columns_ + 1)
    std::vector<uint32_t> items_;  // point indices, ascending within a cell
    int64_t column_of(double x) const;
    int64_t row_of(double y) const;
};
