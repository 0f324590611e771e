#pragma once
// The pieces of a straight cut through a solid model that the model and
// lithology engines share with their tests: the slice cell split into
// triangles around its centre, the walk along the cut, and the coloured
// polygons of a lithology cell.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "gridding/triangulation.h"

class run_context;
class solid_model_object;

// The triangles of one slice cell with corners c1 near-bottom, c2
// near-top, c3 far-top and c4 far-bottom (x the diagram x, y the
// elevation, z the model value). A corner is inside when its value is
// above the cutoff. Each side whose two corners are inside adds the
// triangle of its corners and the centre, in the order c1-c2, c2-c3,
// c3-c4, c1-c4; the centre has the mean value of the corners inside.
void split_slice_cell(const xyz_point& c1, const xyz_point& c2, const xyz_point& c3, const xyz_point& c4,
                      double cutoff, std::vector<triangle_record>& out);

// The cut from (x1, y1) in steps of (step_x, step_y), each step of
// horizontal length step, until the step that reaches the length. Each
// step and layer pair is one cell between the nearest model nodes of the
// step's ends (indices clamped to the model), from x offset + d to x
// offset + min(d + step, length), its bands half a Z spacing below the
// layers' nodes. The cells' triangles are appended to out; the part of
// the length walked is the context's progress.
void walk_model_slice(const solid_model_object& model, double x1, double y1, double length, double step,
                      double step_x, double step_y, double x_offset, double cutoff,
                      std::vector<triangle_record>& out, run_context& context);

// The colour code of a lithology corner value: white for a null node,
// otherwise the value rounded to the nearest integer.
int32_t lithology_colour_code(double value);

// One filled polygon of a lithology cell.
struct lithology_polygon {
    int32_t colour = 0;
    std::vector<xy_point> points;
};

// The polygons of a lithology cell from x_near to x_far and z_bottom to
// z_top, with colour codes b (near-bottom), d (near-top), f (far-top) and
// h (far-bottom): one to four polygons meeting at the midlines of the
// cell, in drawing order.
std::vector<lithology_polygon> lithology_cell_polygons(int32_t b, int32_t d, int32_t f, int32_t h, double x_near,
                                                       double x_far, double z_bottom, double z_top);

// The lithology types looked up by G-Value: a value within 0.001 of a
// type's G-Value becomes that type's Background colour, the first such
// type in the order the types were added; other values stay as they are.
class lithology_colour_index {
public:
    // Types in Name order: G-Value and Background colour.
    explicit lithology_colour_index(const std::vector<std::pair<double, int32_t>>& types);
    double colour_of(double value) const;

private:
    struct entry {
        double g_value;
        std::size_t order;
        int32_t background;
    };
    std::vector<entry> by_value_;
};
