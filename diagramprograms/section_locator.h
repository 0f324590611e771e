#pragma once
// Where a profile, section or fence runs. The profile line is one straight
// traverse kept in the settings section PROFILE (keys X1, Y1, X2, Y2),
// where the section locator leaves it; the profile programs read it there,
// so a later run reuses the last located line.

struct profile_line {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// PROFILE X1, Y1, X2, Y2 (a missing key gives the getter's message and 0).
profile_line read_profile_line();
