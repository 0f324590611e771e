#pragma once
// The memory of what a point-map layer has already put on a plot: a list
// of occupied axis-parallel boxes in plot units. Symbols record their
// boxes; labels ask it for a free place round their point.
#include <cstdint>
#include <vector>

class mask_object_type {
public:
    struct box {
        double x_min, y_min, x_max, y_max;
    };

    int32_t count = 0;
    // The growth of the search radius from one ring to the next.
    double ring_step = 1.0;

    // Stores the box with each axis put in order.
    void add_box(double x1, double y1, double x2, double y2);
    // True when the candidate (x1 <= x2, y1 <= y2, not reordered) touches
    // or overlaps a stored box: a centre or a corner of either inside the
    // other, edges included.
    bool overlaps(double x1, double y1, double x2, double y2) const;
    // Moves the box round the anchor, ring after ring counter-clockwise
    // from its own bearing, until it overlaps nothing; records it and
    // gives true with the free position. False only when the user aborts
    // (the corners then hold the last candidate tried, nothing recorded).
    bool find_free_place(double& x1, double& y1, double anchor_x, double anchor_y, double& x2, double& y2);

    const std::vector<box>& boxes() const { return boxes_; }

private:
    std::vector<box> boxes_;
};
