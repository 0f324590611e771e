// The perimeter cage: a box of reference lines around the scene, with
// faces, grid lines at regular intervals and coordinate labels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "scene/scene_writer.h"

namespace {

// Lines per axis beyond which a spacing is taken for a mistake: the loops
// would write millions of elements.
constexpr double most_positions = 100000;

struct cage_axis {
    double min = 0, max = 0, step = 0;
    std::vector<double> positions;
    int decimals = 0;
    double offset = 0;
};

// The multiples of the step inside the axis's range; the first is always
// there.
void place_lines(cage_axis& a)
{
    double lo = a.min, hi = a.max;
    round_range_to_interval(lo, hi, a.step);
    while (lo < a.min) lo += a.step;
    while (hi > a.max) hi -= a.step;
    a.positions.push_back(lo);
    for (int k = 1;; ++k) {
        const double p = lo + k * a.step;
        if (p > hi) break;
        a.positions.push_back(p);
    }
}

} // namespace

void v3d_object::plot_perimeter_cage()
{
    cage_settings& c = options_.cage;
    cage_axis ax, ay, az;
    const auto not_drawn = [this](const std::string& why) { context_->status("No perimeter cage: " + why); };

    // 1. The box and the step per axis.
    switch (c.dimension_method) {
    case 0: {
        const project_dimension_values* dims = current_project_dimensions();
        const project_dimension_values fallback;
        const project_dimension_values& d = dims ? *dims : fallback;
        ax.min = d.Xmin, ax.max = d.Xmax;
        ay.min = d.Ymin, ay.max = d.Ymax;
        az.min = d.Zmin, az.max = d.Zmax;
        break;
    }
    case 1:
        if (extents_.min.x > extents_.max.x || extents_.min.y > extents_.max.y || extents_.min.z > extents_.max.z) {
            not_drawn("the scene holds nothing to enclose.");
            return;
        }
        ax.min = extents_.min.x, ax.max = extents_.max.x;
        ay.min = extents_.min.y, ay.max = extents_.max.y;
        az.min = extents_.min.z, az.max = extents_.max.z;
        break;
    case 2:
        ax = {c.x_min, c.x_max, c.x_spacing, {}, 0, 0};
        ay = {c.y_min, c.y_max, c.y_spacing, {}, 0, 0};
        az = {c.z_min, c.z_max, c.z_spacing, {}, 0, 0};
        break;
    default:
        not_drawn("CAGE DIMENSION_METHOD " + std::to_string(c.dimension_method) + " is not 0, 1 or 2.");
        return;
    }
    for (cage_axis* a : {&ax, &ay, &az}) {
        if (c.dimension_method != 2) {
            double fine = 0, coarse = 0;
            choose_axis_intervals(20, fine, coarse, a->min, a->max);
            a->step = std::max(fine, coarse);
        }
        if (!std::isfinite(a->min) || !std::isfinite(a->max) || a->min > a->max) {
            not_drawn("the box is empty.");
            return;
        }
        if (!(a->step > 0) || !std::isfinite(a->step) || (a->max - a->min) / a->step > most_positions) {
            not_drawn("the spacing of the lines must be greater than 0.");
            return;
        }
    }
    c.x_min = ax.min, c.x_max = ax.max;
    c.y_min = ay.min, c.y_max = ay.max;
    c.z_min = az.min, c.z_max = az.max;

    // 2. and 3. Line positions, label decimals and offsets.
    for (cage_axis* a : {&ax, &ay, &az}) {
        place_lines(*a);
        int width = 0;
        label_width_for_range(width, a->decimals, a->min, a->max);
        a->offset = std::abs(a->max - a->min) * c.label_offset / 100;
    }
    const double x0 = ax.min, x1 = ax.max, y0 = ay.min, y1 = ay.max, z0 = az.min, z1 = az.max;
    const int32_t colour = c.line_type.colour, width = c.line_type.width;

    // 4. The outline.
    begin_group("Perimeter Cage");
    begin_group("Outline");
    cube_element box;
    box.faces = false;
    box.edges = true;
    box.edge_colour = colour;
    box.edge_width = width;
    box.x_min = x0, box.x_max = x1, box.y_min = y0, box.y_max = y1, box.z_min = z0, box.z_max = z1;
    write_cube(box);
    end_group("Outline");

    // 5. The faces: a panel or outline, then the grid lines across them.
    struct face {
        bool on;
        const char* group;
        int plane;      // 0 constant y, 1 constant x, 2 constant z
        double level;
        const char* first;
        const char* second;
    };
    const face faces[] = {
        {c.north, "North Grid", 0, y1, "Horizontal Lines", "Vertical Lines"},
        {c.south, "South Grid", 0, y0, "Horizontal Lines", "Vertical Lines"},
        {c.west, "West Grid", 1, x0, "Horizontal Lines", "Vertical Lines"},
        {c.east, "East Grid", 1, x1, "Horizontal Lines", "Vertical Lines"},
        {c.base, "Base Grid", 2, z0, "North/South Lines", "East/West Lines"},
        {c.top, "Top Grid", 2, z1, "East/West Lines", "North/South Lines"},
    };
    for (const face& f : faces) {
        if (!f.on) continue;
        const auto at = [&](double u, double v) {
            switch (f.plane) {
            case 0: return xyz_point{u, f.level, v};
            case 1: return xyz_point{f.level, u, v};
            default: return xyz_point{u, v, f.level};
            }
        };
        // The face's first and second axes.
        const cage_axis& u = f.plane == 1 ? ay : ax;
        const cage_axis& v = f.plane == 2 ? ay : az;
        begin_group(f.group);
        write_quad(c.plot_panels ? "Panel" : "Perimeter", c.plot_panels ? c.panel_colour : colour,
                   c.plot_panels ? 1 : width, c.plot_panels, at(u.max, v.max), at(u.min, v.max), at(u.min, v.min),
                   at(u.max, v.min));
        if (c.plot_lines) {
            // Upright faces: lines at each position of the second axis
            // across the first, then at each position of the first across
            // the second. Horizontal faces start with the lines at each x;
            // the top face names both sets the other way round.
            const bool base = f.plane == 2;
            begin_lines(f.first, colour, width);
            if (base) {
                for (double p : u.positions) write_segment(at(p, v.min), at(p, v.max));
            } else {
                for (double p : v.positions) write_segment(at(u.min, p), at(u.max, p));
            }
            end_lines(f.first);
            begin_lines(f.second, colour, width);
            if (base) {
                for (double p : v.positions) write_segment(at(u.min, p), at(u.max, p));
            } else {
                for (double p : u.positions) write_segment(at(p, v.min), at(p, v.max));
            }
            end_lines(f.second);
        }
        end_group(f.group);
    }

    // 6. The labels of the edges.
    if (c.plot_labels) {
        const double ox = ax.offset, oy = ay.offset, oz = az.offset;
        struct edge {
            const char* group;
            bool on;
            int along;          // 0 x, 1 y, 2 z
            xyz_point anchor;   // the fixed coordinates of the edge
            xyz_point shift;    // the text position's offset from it
        };
        const edge edges[] = {
            {"Southern Base", c.south || c.base, 0, {0, y0, z0}, {0, -oy, -oz}},
            {"Northern Base", c.north || c.base, 0, {0, y1, z0}, {0, oy, -oz}},
            {"Eastern Base", c.east || c.base, 1, {x1, 0, z0}, {ox, 0, -oz}},
            {"Western Base", c.west || c.base, 1, {x0, 0, z0}, {-ox, 0, -oz}},
            {"Southern Top", c.south || c.top, 0, {0, y0, z1}, {0, -oy, oz}},
            {"Northern Top", c.north || c.top, 0, {0, y1, z1}, {0, oy, oz}},
            {"Eastern Top", c.east || c.top, 1, {x1, 0, z1}, {ox, 0, oz}},
            {"Western Top", c.west || c.top, 1, {x0, 0, z1}, {-ox, 0, oz}},
            {"Southwest", c.south || c.west, 2, {x0, y0, 0}, {-ox, -oy, 0}},
            {"Northwest", c.north || c.west, 2, {x0, y1, 0}, {-ox, oy, 0}},
            {"Northeast", c.north || c.east, 2, {x1, y1, 0}, {ox, oy, 0}},
            {"Southeast", c.south || c.east, 2, {x1, y0, 0}, {ox, -oy, 0}},
        };
        begin_group("Labels");
        for (const edge& e : edges) {
            if (!e.on) continue;
            const cage_axis& a = e.along == 0 ? ax : e.along == 1 ? ay : az;
            begin_group(e.group);
            for (double p : a.positions) {
                xyz_point anchor = e.anchor;
                (e.along == 0 ? anchor.x : e.along == 1 ? anchor.y : anchor.z) = p;
                const xyz_point text{anchor.x + e.shift.x, anchor.y + e.shift.y, anchor.z + e.shift.z};
                write_label_at(anchor, text, format_real(a.decimals, p), c.font, c.plot_leaders);
            }
            end_group(e.group);
        }
        end_group("Labels");
    }
    end_group("Perimeter Cage");
}
