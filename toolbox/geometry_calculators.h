#pragma once
// The area and volume calculators of the toolbox: box, circle, cone,
// cylinder, ellipse, regular polygons, pyramid, rectangle, sphere and
// toroid. Results are shown with three decimals; a result that is not a
// finite number leaves the outputs as they were.
#include <array>
#include <string>

#include "toolbox/calculator_model.h"

class box_calculator : public calculator_model {
public:
    box_calculator();
    void update() override;
};

// Every field is input and output: the field the user edits gives the
// other three.
class circle_calculator : public calculator_model {
public:
    circle_calculator();
    void edit(const std::string& name, const std::string& value) override;
};

class cone_calculator : public calculator_model {
public:
    cone_calculator();
    void update() override;
};

class cylinder_calculator : public calculator_model {
public:
    cylinder_calculator();
    void update() override;
};

class ellipse_calculator : public calculator_model {
public:
    ellipse_calculator();
    void update() override;
};

class pyramid_calculator : public calculator_model {
public:
    pyramid_calculator();
    void update() override;
};

class rectangle_calculator : public calculator_model {
public:
    rectangle_calculator();
    void update() override;
};

class sphere_calculator : public calculator_model {
public:
    sphere_calculator();
    void update() override;
};

class toroid_calculator : public calculator_model {
public:
    toroid_calculator();
    void update() override;
};

// The ten regular polygons from one side length: row 0 the titles, rows
// 1 to 10 type, sides, area, perimeter, minimum and maximum radius and
// the sector angle in degrees.
class polygon_calculator : public calculator_model {
public:
    static constexpr int rows = 11, columns = 7;
    polygon_calculator();
    void update() override;
    const std::string& cell(int column, int row) const { return table_[row][column]; }

private:
    std::array<std::array<std::string, columns>, rows> table_;
};
