/*
 * Models a box cut into seven blocks by six slider positions and turns it into flat coloured
 * polygons for four oblique views. Moving a slider changes only the stored positions; labels,
 * blocks and faces are derived from them on request, so nothing needs refreshing. For a view, the
 * blocks are taken back to front, their visible corners are projected to pixels, and later faces
 * are meant to paint over earlier ones.
 */
#include "gridtools/bench_cutout.h"

#include <algorithm>

#include "core/number_text.h"
#include "core/project_dimensions.h"

namespace {

constexpr uint32_t top_colour = 0xFF8080;     // RGB (255, 128, 128)
constexpr uint32_t bottom_colour = 0xCE329F;  // RGB (206, 50, 159)
constexpr uint32_t south_colour = 0xFF0000;
constexpr uint32_t east_colour = 0xCE0000;    // RGB (206, 0, 0)
constexpr uint32_t west_colour = 0xD7006B;    // RGB (215, 0, 107)

bool above_view(cutout_view v) { return v == cutout_view::se_above || v == cutout_view::sw_above; }
bool se_view(cutout_view v) { return v == cutout_view::se_above || v == cutout_view::se_below; }

} // namespace

cutout_preview::cutout_preview()
{
    // Without current project dimensions the box falls back to the default values of the
    // structure.
    const project_dimension_values* p = current_project_dimensions();
    const project_dimension_values box = p ? *p : project_dimension_values{};
    *this = cutout_preview(box.Xmin, box.Xmax, box.Ymin, box.Ymax, box.Zmin, box.Zmax);
}

cutout_preview::cutout_preview(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max)
{
    box_min[0] = x_min, box_range[0] = x_max - x_min;
    box_min[1] = y_min, box_range[1] = y_max - y_min;
    box_min[2] = z_min, box_range[2] = z_max - z_min;
    // In enum order, minimum before maximum for each axis. The Z positions 50 and 25 mean indices
    // 0 and 25, so the slab starts as the lower half of the box.
    positions_ = {0, 25, 25, 50, 50, 25};
}

void cutout_preview::move(cutout_bar bar, int value)
{
    value = std::clamp(value, 0, steps);
    // The new position is stored first, and the references below see it, so the switch compares
    // the moved bar with its partner. The order of positions_ must match cutout_bar.
    int& p = positions_[static_cast<int>(bar)];
    p = value;
    int& x_min = positions_[0];
    int& x_max = positions_[1];
    int& y_min = positions_[2];
    int& y_max = positions_[3];
    int& z_min = positions_[4];
    int& z_max = positions_[5];
    switch (bar) {
    case cutout_bar::x_min: if (x_max < x_min) x_min = x_max; break;
    case cutout_bar::x_max: if (x_max < x_min) x_max = x_min; break;
    // Ymin drags Ymax up with it.
    case cutout_bar::y_min: if (y_max < y_min) y_max = y_min; break;
    case cutout_bar::y_max: if (y_max < y_min) y_max = y_min; break;
    // The Z bars run downward: ZminBar stays at or below the ZmaxBar's
    // index, that is at or above its position.
    case cutout_bar::z_min: if (z_min < z_max) z_min = z_max; break;
    case cutout_bar::z_max: if (z_min < z_max) z_max = z_min; break;
    }
}

std::string cutout_preview::label(cutout_bar bar) const
{
    const int b = static_cast<int>(bar);
    // The bars come in pairs per axis, so halving the enum value gives 0, 1 or 2 for x, y or z.
    const int axis = b / 2;
    const int index = axis == 2 ? steps - positions_[b] : positions_[b];
    // With a Z box from 100 to 200, ZmaxBar at 25 has index 25 and reads 100 + 25 / 50 * 100 =
    // 150. The cast keeps the division from truncating to 0.
    return format_real(6, box_min[axis] + double(index) / steps * box_range[axis]);
}

// The central blocks span the full depth in y, while the side blocks fill only ya to yb, and what
// lies outside them above and below the slab is the cut. At the starting positions the space x 25
// to 50, y 0 to 25, z 25 to 50 is open, and west_top has no width.
cutout_prism cutout_preview::block(cutout_block which) const
{
    const int xa = position(cutout_bar::x_min), xb = position(cutout_bar::x_max);
    const int ya = position(cutout_bar::y_min), yb = position(cutout_bar::y_max);
    const int lo = lower(), up = upper();
    switch (which) {
    case cutout_block::slab: return {0, steps, 0, steps, lo, up};
    case cutout_block::central_top: return {xa, xb, 0, steps, up, steps};
    case cutout_block::central_bottom: return {xa, xb, 0, steps, 0, lo};
    case cutout_block::west_top: return {0, xa, ya, yb, up, steps};
    case cutout_block::east_top: return {xb, steps, ya, yb, up, steps};
    case cutout_block::west_bottom: return {0, xa, ya, yb, 0, lo};
    case cutout_block::east_bottom: return {xb, steps, ya, yb, 0, lo};
    }
    return {};
}

// Each order draws the far side first: the layer away from the eye, then the slab, then the near
// layer, each layer running towards the side seen. A change of order would let hidden blocks cover
// nearer ones.
std::array<cutout_block, 7> cutout_preview::drawing_order(cutout_view view)
{
    using B = cutout_block;
    switch (view) {
    case cutout_view::se_above:
        return {B::west_bottom, B::central_bottom, B::east_bottom, B::slab, B::west_top, B::central_top, B::east_top};
    case cutout_view::sw_above:
        return {B::east_bottom, B::central_bottom, B::west_bottom, B::slab, B::east_top, B::central_top, B::west_top};
    case cutout_view::se_below:
        return {B::west_top, B::central_top, B::east_top, B::slab, B::west_bottom, B::central_bottom, B::east_bottom};
    case cutout_view::sw_below:
        break;
    }
    return {B::east_top, B::central_top, B::west_top, B::slab, B::east_bottom, B::central_bottom, B::west_bottom};
}

// Depth y shifts a point by a third of its steps, to the right in SE views and to the left in SW
// views, where steps / 3 = 16 keeps the result from going negative. In se_above the corner (50,
// 50, 50) lands at x = 50 + 16 = 66 and y = 66 - 66 = 0, the edge of the 67-pixel preview.
std::pair<int, int> cutout_preview::project(cutout_view view, int x, int y, int z)
{
    const int h = preview_size;
    const int px = se_view(view) ? x + y / 3 : steps / 3 + x - y / 3;
    const int py = above_view(view) ? h - 1 - (y / 3 + z) : y / 3 - z + h - 1 - steps / 3;
    return {px, py};
}

std::vector<cutout_face> cutout_preview::faces(cutout_view view) const
{
    std::vector<cutout_face> out;
    const auto face = [&](const int (&corners)[4][3], uint32_t colour) {
        cutout_face f;
        f.colour = colour;
        for (int c = 0; c < 4; ++c) {
            const auto [px, py] = project(view, corners[c][0], corners[c][1], corners[c][2]);
            f.points[std::size_t(2 * c)] = px;
            f.points[std::size_t(2 * c + 1)] = py;
        }
        out.push_back(f);
    };
    // Each block gives three faces even when it has no width or height, so a view always has 21
    // faces.
    for (const cutout_block which : drawing_order(view)) {
        const cutout_prism b = block(which);
        const int z = above_view(view) ? b.z1 : b.z0;
        // Corners run round the edge of the face; another order would make the outline cross
        // itself.
        const int cap[4][3] = {{b.x0, b.y0, z}, {b.x1, b.y0, z}, {b.x1, b.y1, z}, {b.x0, b.y1, z}};
        face(cap, above_view(view) ? top_colour : bottom_colour);
        const int south[4][3] = {{b.x0, b.y0, b.z0}, {b.x1, b.y0, b.z0}, {b.x1, b.y0, b.z1}, {b.x0, b.y0, b.z1}};
        face(south, south_colour);
        const int x = se_view(view) ? b.x1 : b.x0;
        const int side[4][3] = {{x, b.y0, b.z0}, {x, b.y1, b.z0}, {x, b.y1, b.z1}, {x, b.y0, b.z1}};
        face(side, se_view(view) ? east_colour : west_colour);
    }
    return out;
}
