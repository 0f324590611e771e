#pragma once
// The nearest points of a place: a k-d tree over the control points that
// returns the n smallest (squared distance, index) pairs, so that equal
// distances keep the earlier point first, as a scan in array order would.
// Used by kriging for a node's neighbours, by the closest-point and
// distance-to-point interpolators for the nearest point and by the
// inverse-distance sector search for a node's nearest candidates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/geometry.h"

struct near_point {
    double d2;
    uint32_t index;
    bool operator<(const near_point& o) const { return d2 < o.d2 || (d2 == o.d2 && index < o.index); }
};

class nearest_point_tree {
public:
    explicit nearest_point_tree(const std::vector<xyz_point>& points) : points_(points)
    {
        order_.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) order_[i] = static_cast<uint32_t>(i);
        if (!order_.empty()) build(0, order_.size(), 0);
    }

    // The n nearest points of (x, y), nearest first, into found (its size
    // becomes min(n, point count)).
    void nearest(double x, double y, size_t n, std::vector<near_point>& found) const
    {
        found.clear();
        if (n == 0 || nodes_.empty()) return;
        visit(0, x, y, n, found);
    }

    // The nearest point of (x, y) (the earlier on a tie), found by a
    // search that starts from point hint as the best so far: the same
    // point as nearest(x, y, 1), and a quick one when the hint is near,
    // as the answer for the place beside this one is.
    near_point nearest_from(double x, double y, uint32_t hint) const
    {
        const double dx = points_[hint].x - x, dy = points_[hint].y - y;
        near_point best{dx * dx + dy * dy, hint};
        visit_one(0, x, y, best);
        return best;
    }

private:
    static constexpr size_t leaf_size = 8;

    void visit_one(int id, double x, double y, near_point& best) const
    {
        const node& nd = nodes_[static_cast<size_t>(id)];
        if (nd.left < 0) {
            for (size_t i = nd.begin; i < nd.end; ++i) {
                const uint32_t k = order_[i];
                const double dx = points_[k].x - x, dy = points_[k].y - y;
                const near_point c{dx * dx + dy * dy, k};
                if (c < best) best = c;
            }
            return;
        }
        const double da = box_d2(nodes_[static_cast<size_t>(nd.left)], x, y);
        const double db = box_d2(nodes_[static_cast<size_t>(nd.right)], x, y);
        const int first = da <= db ? nd.left : nd.right, second = da <= db ? nd.right : nd.left;
        if (!(std::min(da, db) > best.d2)) visit_one(first, x, y, best);
        if (!(std::max(da, db) > best.d2)) visit_one(second, x, y, best);
    }
    struct node {
        double minx, maxx, miny, maxy;
        size_t begin, end;
        int left = -1, right = -1;
    };

    int build(size_t begin, size_t end, int depth)
    {
        node n{};
        n.minx = n.miny = std::numeric_limits<double>::infinity();
        n.maxx = n.maxy = -std::numeric_limits<double>::infinity();
        for (size_t i = begin; i < end; ++i) {
            const xyz_point& p = points_[order_[i]];
            n.minx = std::min(n.minx, p.x), n.maxx = std::max(n.maxx, p.x);
            n.miny = std::min(n.miny, p.y), n.maxy = std::max(n.maxy, p.y);
        }
        n.begin = begin;
        n.end = end;
        const int id = static_cast<int>(nodes_.size());
        nodes_.push_back(n);
        if (end - begin <= leaf_size || depth > 64) return id;
        const bool split_x = (n.maxx - n.minx) >= (n.maxy - n.miny);
        const size_t mid = begin + (end - begin) / 2;
        std::nth_element(order_.begin() + std::ptrdiff_t(begin), order_.begin() + std::ptrdiff_t(mid),
                         order_.begin() + std::ptrdiff_t(end), [&](uint32_t a, uint32_t b) {
                             return split_x ? points_[a].x < points_[b].x : points_[a].y < points_[b].y;
                         });
        const int left = build(begin, mid, depth + 1);
        const int right = build(mid, end, depth + 1);
        nodes_[static_cast<size_t>(id)].left = left;
        nodes_[static_cast<size_t>(id)].right = right;
        return id;
    }

    // No point of the box is nearer: each coordinate difference to the box
    // is at most that to any point in it, and rounding keeps that order.
    static double box_d2(const node& n, double x, double y)
    {
        const double dx = std::clamp(x, n.minx, n.maxx) - x, dy = std::clamp(y, n.miny, n.maxy) - y;
        return dx * dx + dy * dy;
    }

    void visit(int id, double x, double y, size_t n, std::vector<near_point>& found) const
    {
        const node& nd = nodes_[static_cast<size_t>(id)];
        if (nd.left < 0) {
            for (size_t i = nd.begin; i < nd.end; ++i) {
                const uint32_t k = order_[i];
                const double dx = points_[k].x - x, dy = points_[k].y - y;
                const near_point c{dx * dx + dy * dy, k};
                if (found.size() == n && !(c < found.back())) continue;
                if (found.size() == n) found.pop_back();
                found.insert(std::upper_bound(found.begin(), found.end(), c), c);
            }
            return;
        }
        const double da = box_d2(nodes_[static_cast<size_t>(nd.left)], x, y);
        const double db = box_d2(nodes_[static_cast<size_t>(nd.right)], x, y);
        const int first = da <= db ? nd.left : nd.right, second = da <= db ? nd.right : nd.left;
        const double d_first = std::min(da, db), d_second = std::max(da, db);
        // A box at the distance of the farthest kept point may still hold
        // an earlier point at that distance, so only farther boxes are cut.
        if (found.size() < n || !(d_first > found.back().d2)) visit(first, x, y, n, found);
        if (found.size() < n || !(d_second > found.back().d2)) visit(second, x, y, n, found);
    }

    const std::vector<xyz_point>& points_;
    std::vector<uint32_t> order_;
    std::vector<node> nodes_;
};
