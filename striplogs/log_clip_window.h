#pragma once
// The elevation window of the striplogs (section LOG_CLIP), which the 2D
// and the 3D striplogs clip their logs to.
#include "boreholedb/borehole_path.h"

struct log_clip_window {
    bool active = false;
    double base = 0;  // BASE_ELEVATION
    double top = 0;   // TOP_ELEVATION

    // True when clipping is off or base <= z <= top.
    bool contains(double z) const { return !active || (base <= z && z <= top); }
    // Orders the two stations upward (a the lower); false when the
    // interval lies wholly above or below the window, otherwise a's Z
    // raised to the base and b's lowered to the top where they pass them
    // (X, Y and depth stay).
    bool clip(TPathStation& a, TPathStation& b) const;
    // The first path station from the collar down, one path increment at
    // a time, that lies in the window, its Z raised by one increment;
    // false when the path reaches below the window or beyond the total
    // depth first. Clipping off: the collar's station.
    bool first_station(const TWorm& path, double total_depth, TPathStation& station) const;
};
