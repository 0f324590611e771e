#pragma once
// Cutting a polygon into triangles, two ways:
//
// - TiPolyToTri: integer device points, ear clipping. The canvas renderer
//   fills polygons too large for one polygon call triangle by triangle.
// - TfPolyToTri: real points, leftmost-vertex ears with diagonal splits
//   after duplicate and collinear vertices are removed. The DXF export
//   turns filled polygons into three-cornered solids with it.
//
// Both write their triangles as consecutive point triples and report
// nothing: a polygon that is not simple ends TiPolyToTri with the
// triangles found so far, a degenerate one gives no triangles.
#include <cstdint>
#include <span>
#include <vector>

#include "core/geometry.h"

// A point in device pixels.
struct device_point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const device_point&, const device_point&) = default;
};

using TiTriList = std::vector<device_point>;
using TfPoints = std::vector<xy_point>;
using TfTriList = std::vector<xy_point>;

// A point of the cleaning step of TfPolyToTri.
struct TPrepPt {
    double x = 0;
    double y = 0;
    bool collinear = false;
};
using TPrepPts = std::vector<TPrepPt>;

class TiPolyToTri {
public:
    // The ring of points (the last may repeat the first) as triangles,
    // each turning the way of the ring's signed area. The output is
    // emptied first and stays empty for fewer than three vertices.
    //
    // Corners are taken in the order of the classic ear-clipping loop
    // (each ear tested against every remaining vertex), but only the
    // vertices that are not strictly convex are looked up, in a bucket
    // grid: a vertex inside a candidate ear of a simple polygon implies a
    // non-convex one inside it, so the triangles are those of the plain
    // quadratic loop while the cost stays near linear.
    void Triangulate(std::span<const device_point> points, TiTriList& triangles) const;
};

class TfPolyToTri {
public:
    // The ring of points as triangles. Consecutive points within 1e-7 of
    // each other count once, a last point within 1e-7 of the first closes
    // the ring, and collinear vertices are dropped, so that every triangle
    // has an area. The output is emptied first and stays empty when fewer
    // than three vertices remain or no triangle comes out.
    void Triangulate(std::span<const xy_point> points, TfTriList& triangles);

    // The cleaning step alone: the kept points with their collinear flags,
    // set before any point is removed.
    static TPrepPts PreparePoints(std::span<const xy_point> points);

    // Output points written by the last Triangulate.
    int32_t output_count() const { return output_count_; }

private:
    int32_t output_count_ = 0;
};
