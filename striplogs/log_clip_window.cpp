/*
 * Fits borehole stations to an elevation window by trimming the interval between two stations or
 * by stepping down a path to its first station inside.
 */
#include "striplogs/log_clip_window.h"

#include <cstdint>
#include <utility>

bool log_clip_window::clip(TPathStation& a, TPathStation& b) const
{
    if (a.Z > b.Z) std::swap(a, b);
    if (!active) return true;
    // An interval that only touches an edge is out: with a top of 100, one from 100 to 110 is
    // dropped.
    if (a.Z >= top || b.Z <= base) return false;
    if (a.Z < base) a.Z = base;
    if (b.Z > top) b.Z = top;
    return true;
}

bool log_clip_window::first_station(const TWorm& path, double total_depth, TPathStation& station) const
{
    if (!active) {
        path.PositionAtDepth(station, 0);
        return true;
    }
    const double increment = path.increment();
    // Negated so that a NaN increment fails too.
    if (!(increment > 0)) return false;
    // The depths are counted, not summed, so that long holes do not drift.
    for (int64_t k = 0;; ++k) {
        TPathStation s;
        path.PositionAtDepth(s, double(k) * increment);
        if (s.Z < base) return false;
        if (double(k + 1) * increment > total_depth) return false;
        if (s.Z > top) continue;
        station = s;
        station.Z += increment;
        return true;
    }
}
