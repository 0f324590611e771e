#pragma once
// The inputs the toolbox calculators keep in the settings between runs,
// read through declared tables (the table "two-points calculator" names
// the keys of section GEOTRIG). A calculator writes them back itself as
// they change.

// The 2-points calculator's two points.
struct two_point_inputs {
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
};
two_point_inputs read_two_point_inputs();
