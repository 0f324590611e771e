#pragma once
// The point calculators of the toolbox's "Trigonometry" group: two points
// to bearing, distances and slope; the plane through three points; an
// instrument sighting to its target; the height of a sighted object.
#include "toolbox/calculator_model.h"

// Restores its inputs from the settings (section "GEOTRIG") and computes
// once; every computation stores the inputs again.
class two_points_calculator : public calculator_model {
public:
    two_points_calculator();
    void update() override;
};

class three_points_calculator : public calculator_model {
public:
    three_points_calculator();
    void update() override;
};

// Reads its inputs strictly as numbers in the locale's format; with any
// one not a number it leaves the target as it was.
class polar_to_xyz_calculator : public calculator_model {
public:
    polar_to_xyz_calculator();
    void update() override;
};

class height_estimator_calculator : public calculator_model {
public:
    height_estimator_calculator();
    void update() override;
};
