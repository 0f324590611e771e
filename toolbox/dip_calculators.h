#pragma once
// The six calculators of the toolbox's "Trigonometry" group that work on
// dips and bed thickness. Each recomputes from its input texts; a result
// that is not a finite number leaves the outputs as they were.
#include "toolbox/calculator_model.h"

class app_dip_calculator : public calculator_model {
public:
    app_dip_calculator();
    void update() override;
};

class vert_exag_calculator : public calculator_model {
public:
    vert_exag_calculator();
    void update() override;
};

// Computes once at construction.
class true_dip_calculator : public calculator_model {
public:
    true_dip_calculator();
    void update() override;
};

// Map thickness from a distance; writes its six inputs back with one
// decimal.
class map_thickness_distance_calculator : public calculator_model {
public:
    map_thickness_distance_calculator();
    void update() override;
};

class map_thickness_xyz_calculator : public calculator_model {
public:
    map_thickness_xyz_calculator();
    void update() override;
};

// Drilled thickness: the buttons 1 to 4 solve for dip, top, base and
// thickness; the constructor solves case 0 (nothing computed, the four
// fields rewritten with one decimal).
class drilled_thickness_calculator : public calculator_model {
public:
    drilled_thickness_calculator();
    void button(int which) override { solve(which); }
    void solve(int which);
};
