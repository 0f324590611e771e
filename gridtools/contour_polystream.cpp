// The vertex list of a contour line and its smoothing.
#include "gridtools/contour_polystream.h"

#include <cmath>

void contour_polystream_object::read_vertex(int32_t index, double& x, double& y, uint8_t& flag) const
{
    // The index is not checked: the valid range is 0 to count() - 1, and a negative one turns into
    // a huge offset.
    const vertex& v = vertices_[std::size_t(index)];
    x = v.x;
    y = v.y;
    flag = v.flag;
}

void contour_polystream_object::smooth(int32_t passes)
{
    const std::size_t n = vertices_.size();
    if (n < 3) return;
    const bool closed =
        std::fabs(vertices_.front().x - vertices_.back().x) < 1e-6 && std::fabs(vertices_.front().y - vertices_.back().y) < 1e-6;
    // Means go to a second buffer so each uses positions from before the pass: x values 0, 6, 0, 6
    // give 2 and 4 inside, whereas in place the second would be 2.67.
    std::vector<vertex> next(n);
    for (int32_t pass = 0; pass < passes; ++pass) {
        const auto mean = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t into) {
            next[into] = {(vertices_[a].x + vertices_[b].x + vertices_[c].x) / 3.0,
                          (vertices_[a].y + vertices_[b].y + vertices_[c].y) / 3.0, vertices_[into].flag};
        };
        for (std::size_t i = 1; i + 1 < n; ++i) mean(i - 1, i, i + 1, i);
        if (closed) {
            // Uses n - 2 because the last vertex repeats the first and would count that point
            // twice.
            mean(0, 1, n - 2, 0);
            next[n - 1] = next[0];
            next[n - 1].flag = vertices_[n - 1].flag;
        } else {
            next[0] = vertices_[0];
            next[n - 1] = vertices_[n - 1];
        }
        vertices_.swap(next);
    }
}
