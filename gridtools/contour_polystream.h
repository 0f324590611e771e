#pragma once
// The vertex list of one contour line: x, y and a flag per vertex (the
// flag marks a vertex moved onto a fault), with the line smoothing of the
// contour layer.
#include <cstdint>
#include <vector>

class contour_polystream_object {
public:
    struct vertex {
        double x = 0, y = 0;
        uint8_t flag = 0;
    };

    void clear_points() { vertices_.clear(); }
    void add_vertex(uint8_t flag, double x, double y) { vertices_.push_back({x, y, flag}); }
    // The vertex at index (from 0), which must exist.
    void read_vertex(int32_t index, double& x, double& y, uint8_t& flag) const;
    int32_t count() const { return int32_t(vertices_.size()); }
    const std::vector<vertex>& vertices() const { return vertices_; }
    std::vector<vertex>& vertices() { return vertices_; }

    // Passes of three-point means. An open line keeps its ends; a closed
    // one (first and last vertex within 1e-6 in x and y) is smoothed
    // across its join: the first vertex becomes the mean of itself, the
    // second and the one before the last, and the last equals the first
    // again. Fewer than 3 vertices are left alone.
    void smooth(int32_t passes);

private:
    std::vector<vertex> vertices_;
};
