#include "gridding/point_pairs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

point_pair_cells::point_pair_cells(const std::vector<xyz_point>& points, double reach) : points_(&points)
{
    const size_t n = points.size();
    if (n < 64 || n >= UINT32_MAX || !(reach > 0) || !std::isfinite(reach)) return;
    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (const xyz_point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    // Cells of half the reach: a reach box spans four or five of them a
    // side, about twice the area of the reach circle. Never more cells than
    // about four a point.
    const double width = xmax - xmin, height = ymax - ymin;
    double size = reach / 2;
    const double most_cells = 4.0 * double(n) + 16;
    while ((width / size + 1) * (height / size + 1) > most_cells) size *= 2;
    const int64_t columns = int64_t(width / size) + 1, rows = int64_t(height / size) + 1;
    // A reach box that would take in most of the cells saves nothing.
    if (width < 2.5 * reach && height < 2.5 * reach) return;
    // The margin keeps a pair whose computed distance is within the reach
    // inside the box despite the rounding of the coordinates' differences.
    reach_ = reach + 1e-9 * (reach + std::fabs(xmin) + std::fabs(xmax) + std::fabs(ymin) + std::fabs(ymax));
    xmin_ = xmin, ymin_ = ymin, size_ = size, columns_ = columns, rows_ = rows;
    start_.assign(size_t(columns * rows + 1), 0);
    std::vector<uint32_t> cell_of(n);
    for (size_t i = 0; i < n; ++i) {
        cell_of[i] = uint32_t(row_of(points[i].y) * columns_ + column_of(points[i].x));
        ++start_[cell_of[i] + 1];
    }
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
    items_.resize(n);
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < n; ++i) items_[fill[cell_of[i]]++] = uint32_t(i);
}

int64_t point_pair_cells::column_of(double x) const
{
    return std::clamp<int64_t>(int64_t(std::floor((x - xmin_) / size_)), 0, columns_ - 1);
}

int64_t point_pair_cells::row_of(double y) const
{
    return std::clamp<int64_t>(int64_t(std::floor((y - ymin_) / size_)), 0, rows_ - 1);
}

void point_pair_cells::later_candidates(size_t i, std::vector<uint32_t>& out) const
{
    out.clear();
    const std::vector<xyz_point>& points = *points_;
    if (!filed()) {
        out.resize(points.size() - std::min(points.size(), i + 1));
        std::iota(out.begin(), out.end(), uint32_t(i + 1));
        return;
    }
    // The later points of the cells are marked in a bit set over the point
    // indices and read back in index order: the list that sorting them
    // would give, at a word per 64 indices instead of a sort of the list.
    // The set is all clear between calls.
    thread_local std::vector<uint64_t> marks;
    if (marks.size() < points.size() / 64 + 1) marks.resize(points.size() / 64 + 1, 0);
    size_t lowest = marks.size(), highest = 0;
    const xyz_point& p = points[i];
    const int64_t c0 = column_of(p.x - reach_), c1 = column_of(p.x + reach_);
    const int64_t r0 = row_of(p.y - reach_), r1 = row_of(p.y + reach_);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r * columns_ + c);
            const uint32_t* first = std::upper_bound(items_.data() + start_[cell], items_.data() + start_[cell + 1],
                                                     uint32_t(i));
            const uint32_t* last = items_.data() + start_[cell + 1];
            if (first == last) continue;
            lowest = std::min<size_t>(lowest, *first / 64);
            highest = std::max<size_t>(highest, *(last - 1) / 64);
            for (; first != last; ++first) marks[*first / 64] |= uint64_t(1) << (*first % 64);
        }
    for (size_t w = lowest; w <= highest && w < marks.size(); ++w) {
        for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            out.push_back(uint32_t(w * 64 + size_t(std::countr_zero(bits))));
        marks[w] = 0;
    }
}
