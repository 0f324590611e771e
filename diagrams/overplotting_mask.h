#pragma once
// The memory of what a point-map layer has already put on a plot: a list
// of occupied axis-parallel boxes in plot units. Symbols record their
// boxes; labels ask it for a free place round their point.
//
// The overlap test only ever accepts a stored box that intersects the
// candidate (a centre or a corner of one lies in the other), so the boxes
// are also filed in a uniform grid of cells over the plane: a test looks
// only at the boxes filed in the cells the candidate covers, and its
// answer is the one of the plain scan over every box.
#include <cstdint>
#include <unordered_map>
#include <vector>

class run_context;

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
    // The same answer by a scan over every stored box, in order.
    bool overlaps_by_scan(double x1, double y1, double x2, double y2) const;
    // Moves the box round the anchor, ring after ring counter-clockwise
    // from its own bearing, until it overlaps nothing; records it and
    // gives true with the free position. False only when the run is
    // cancelled (the corners then hold the last candidate tried, nothing
    // recorded).
    bool find_free_place(double& x1, double& y1, double anchor_x, double anchor_y, double& x2, double& y2,
                         const run_context& context);

    // Whether the tests go through the grid of cells (true) or scan every
    // box; the answers are the same.
    bool prefilter = true;

    const std::vector<box>& boxes() const { return boxes_; }

private:
    // The cell range a box covers; false when it covers too many cells or
    // lies beyond the cell numbers (such boxes are scanned every time).
    bool cell_range(double x1, double y1, double x2, double y2, int64_t& i1, int64_t& j1, int64_t& i2,
                    int64_t& j2) const;
    static bool box_overlaps(const box& r, double x1, double y1, double x2, double y2);

    std::vector<box> boxes_;
    double cell_ = 0;  // edge of a grid cell, set by the first box
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> unfiled_;  // boxes scanned by every test
};
