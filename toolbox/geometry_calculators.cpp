/*
 * Turns the input texts of the calculators into result texts. A constructor registers the field
 * names, update() reads the inputs with real() under those names, and show() writes the results,
 * so a name must be spelled alike in both places. The circle has no update() here: its edit()
 * stores the changed field and derives the other three from it. The polygons bypass show() and
 * fill their own table of strings, which cell() hands out.
 */
#include "toolbox/geometry_calculators.h"

#include <cmath>
#include <numbers>

#include "core/number_text.h"

namespace {
constexpr double pi = std::numbers::pi;

std::string shown(double value) { return format_real(3, value); }

// Writes the outputs only when every one of them is a finite number.
void show(calculator_model& m, std::initializer_list<std::pair<const char*, double>> outputs)
{
    // The whole list is checked before anything is written, so the outputs never mix old and new
    // results.
    for (const auto& [name, value] : outputs)
        if (!std::isfinite(value)) return;
    for (const auto& [name, value] : outputs) m.set_text(name, shown(value));
}

// sqrt(a² + b²), 0 when both are 0.
double hypotenuse(double a, double b) { return a == 0 && b == 0 ? 0 : std::sqrt(a * a + b * b); }

struct polygon_row {
    const char* type;
    int sides;
    double coefficient;  // the area of the polygon of side 1, as listed
};
// Row r of the calculator's table takes entry r - 1 here, so the ten entries must stay in step
// with rows = 11 in the header.
constexpr polygon_row polygon_rows[] = {
    {"Equilateral Triangle", 3, 0.433}, {"Square", 4, 1},        {"Pentagon", 5, 1.7205},
    {"Hexagon", 6, 2.5981},            {"Heptagon", 7, 3.6339}, {"Octagon", 8, 4.8284},
    {"Nonagon", 9, 6.1818},            {"Decagon", 10, 7.6942}, {"Undecagon", 11, 9.3656},
    {"Dodecagon", 12, 11.1961},
};
}  // namespace

box_calculator::box_calculator()
{
    add_inputs({"BoxWidth", "BoxDepth", "BoxHeight"});
    add_outputs({"BoxArea", "BoxVolume"});
}

void box_calculator::update()
{
    const double w = real("BoxWidth"), d = real("BoxDepth"), h = real("BoxHeight");
    show(*this, {{"BoxArea", 2 * (h * d + d * w + h * w)}, {"BoxVolume", h * d * w}});
}

circle_calculator::circle_calculator()
{
    add_inputs({"CircleArea", "CircleCircumference", "CircleDiameter", "CircleRadius"});
}

// The new text is stored first because real(name) reads it back from the field. Each branch leaves
// the edited field out of show(), so the user's own text is not reformatted. A radius of 2 gives
// area 12.566, circumference 12.566 and diameter 4.000.
void circle_calculator::edit(const std::string& name, const std::string& value)
{
    set_text(name, value);
    const double v = real(name);
    double area = 0, circumference = 0, diameter = 0, radius = 0;
    if (name == "CircleArea") {
        if (v < 0) return;  // the root of a negative area
        radius = v == 0 ? 0 : std::sqrt(v / pi);
        diameter = 2 * radius;
        circumference = pi * diameter;
        show(*this, {{"CircleCircumference", circumference}, {"CircleDiameter", diameter}, {"CircleRadius", radius}});
    } else if (name == "CircleCircumference") {
        diameter = v / pi;
        radius = diameter / 2;
        area = pi * radius * radius;
        show(*this, {{"CircleArea", area}, {"CircleDiameter", diameter}, {"CircleRadius", radius}});
    } else if (name == "CircleDiameter") {
        radius = v / 2;
        area = pi * radius * radius;
        circumference = pi * v;
        show(*this, {{"CircleArea", area}, {"CircleCircumference", circumference}, {"CircleRadius", radius}});
    } else if (name == "CircleRadius") {
        area = pi * v * v;
        diameter = 2 * v;
        circumference = pi * diameter;
        show(*this, {{"CircleArea", area}, {"CircleCircumference", circumference}, {"CircleDiameter", diameter}});
    }
}

cone_calculator::cone_calculator()
{
    add_inputs({"ConeHeight", "ConeRadius"});
    add_outputs({"ConeSideLength", "ConeSurfaceArea", "ConeVolume"});
}

void cone_calculator::update()
{
    const double h = real("ConeHeight"), r = real("ConeRadius");
    // The slant side is the hypotenuse of radius and height: r = 3 and h = 4 give s = 5, surface
    // pi * 3 * 8 = 75.398 with the base included, and volume 37.699.
    const double s = hypotenuse(r, h);
    show(*this, {{"ConeSideLength", s}, {"ConeSurfaceArea", pi * r * (r + s)}, {"ConeVolume", pi * r * r * h / 3}});
}

cylinder_calculator::cylinder_calculator()
{
    add_inputs({"CylinderRadius", "CylinderLength"});
    add_outputs({"CylinderArea", "CylinderVolume"});
}

void cylinder_calculator::update()
{
    const double r = real("CylinderRadius"), l = real("CylinderLength");
    show(*this, {{"CylinderArea", 2 * pi * r * (r + l)}, {"CylinderVolume", pi * r * r * l}});
}

ellipse_calculator::ellipse_calculator()
{
    add_inputs({"EllipseMinRadius", "EllipseMaxRadius"});
    add_outputs({"EllipseArea", "EllipsePerimeter"});
}

void ellipse_calculator::update()
{
    const double a = real("EllipseMinRadius"), b = real("EllipseMaxRadius");
    const double product = a * b;
    // An approximation that is exact for a circle: with a = b = r it becomes pi * (3r - r). For a
    // = 2 and b = 8 it gives pi * (15 - 4) = 34.558. The root is taken only of a positive product.
    const double perimeter = product > 0 ? pi * (1.5 * (a + b) - std::sqrt(product)) : product;
    show(*this, {{"EllipseArea", pi * a * b}, {"EllipsePerimeter", perimeter}});
}

pyramid_calculator::pyramid_calculator()
{
    add_inputs({"BoxWidth", "BoxDepth", "BoxHeight"});
    add_outputs({"PyramidVolume"});
    // Computes once from whatever the inputs start with. Inside a constructor the call reaches
    // this class's own update().
    update();
}

void pyramid_calculator::update()
{
    show(*this, {{"PyramidVolume", real("BoxWidth") * real("BoxDepth") * real("BoxHeight") / 3}});
}

rectangle_calculator::rectangle_calculator()
{
    add_inputs({"RectangleHeight", "RectangleWidth"});
    add_outputs({"RectangleArea", "RectanglePerimeter", "RectangleDiagonal"});
}

void rectangle_calculator::update()
{
    const double h = real("RectangleHeight"), w = real("RectangleWidth");
    show(*this, {{"RectangleArea", w * h}, {"RectanglePerimeter", 2 * (w + h)}, {"RectangleDiagonal", hypotenuse(w, h)}});
}

sphere_calculator::sphere_calculator()
{
    add_inputs({"SphereRadius"});
    add_outputs({"SphereArea", "SphereVolume"});
}

void sphere_calculator::update()
{
    const double r = real("SphereRadius");
    show(*this, {{"SphereArea", 4 * pi * r * r}, {"SphereVolume", 4 * pi * r * r * r / 3}});
}

toroid_calculator::toroid_calculator()
{
    add_inputs({"ToroidXsectRadius", "ToroidRadius"});
    add_outputs({"ToroidSurfaceArea", "ToroidVolume"});
}

void toroid_calculator::update()
{
    const double r = real("ToroidXsectRadius"), ring = real("ToroidRadius");
    // ring runs to the centre of the tube, so the surface is the tube's girth 2 * pi * r times the
    // path 2 * pi * ring. A tube of 1 on a ring of 3 gives 118.435 and 59.218.
    show(*this, {{"ToroidSurfaceArea", 4 * pi * pi * ring * r}, {"ToroidVolume", 2 * pi * pi * ring * r * r}});
}

polygon_calculator::polygon_calculator()
{
    add_inputs({"PolygonSideLength"}, "1");
    table_[0] = {"Polygon Type", "Sides", "Area", "Perimeter", "Min.Radius", "Max.Radius", "Sec.Angle"};
    for (int row = 1; row < rows; ++row) {
        table_[row][0] = polygon_rows[row - 1].type;
        table_[row][1] = std::to_string(polygon_rows[row - 1].sides);
    }
    update();
}

void polygon_calculator::update()
{
    double s = real("PolygonSideLength");
    if (s < 0) s = 0;
    for (int row = 1; row < rows; ++row) {
        const polygon_row& p = polygon_rows[row - 1];
        const double n = p.sides;
        const double area = p.coefficient * s * s;
        double min_radius = 0, angle = 0, max_radius = 0;
        // At side 0 the divisions below would be 0 / 0, so the radii and the angle stay 0.
        if (s > 0) {
            // The polygon is n triangles of base s and height min_radius. The angle lies between
            // the radii to the middle of a side and to a corner, half of a triangle's tip, which
            // is why the sine takes it twice. A square of side 1 gives 0.5, 45 degrees and 0.707.
            min_radius = 2 * area / (n * s);
            angle = std::atan(area / (n * min_radius * min_radius));
            max_radius = std::sqrt(2 * area / (n * std::sin(2 * angle)));
        }
        const double values[] = {area, n * s, min_radius, max_radius, angle * 180 / pi};
        for (double v : values)
            if (!std::isfinite(v)) return;
        // Columns 0 and 1 keep the type and the side count from the constructor.
        for (int c = 0; c < 5; ++c) table_[row][c + 2] = shown(values[c]);
    }
}
