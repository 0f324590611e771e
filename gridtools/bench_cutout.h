#pragma once
// The bench cut-out preview without a window: six slider positions over
// the project box (50 steps an axis), the clamps that keep minimum and
// maximum in order, the labels in project units, and the seven blocks of
// the cut box drawn as filled faces in four small oblique views.
// gridtools/ui/bench_cutout.h is the form over it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sliders: X and Y positions run up with the coordinate; a Z bar's
// position runs downward (its Z index is 50 minus the position).
enum class cutout_bar { x_min = 0, x_max, y_min, y_max, z_min, z_max };

// The four previews.
enum class cutout_view { se_above = 0, sw_above, se_below, sw_below };

// One filled face in pixels of a preview, an RGB colour (0xRRGGBB).
struct cutout_face {
    std::array<int, 8> points{};  // x0, y0, x1, y1, x2, y2, x3, y3
    uint32_t colour = 0;
};

// The seven blocks, by name.
enum class cutout_block {
    slab = 0, central_top, central_bottom, west_top, east_top, west_bottom, east_bottom
};

// A vertical prism in steps: x and y corner ranges, bottom and top Z index.
struct cutout_prism {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    friend bool operator==(const cutout_prism&, const cutout_prism&) = default;
};

class cutout_preview {
public:
    static constexpr int steps = 50;
    // One pixel per step: wide and high enough for the box and its
    // oblique depth (50 + 50 div 3 + 1).
    static constexpr int preview_size = steps + steps / 3 + 1;

    // Reads the project box (the project dimensions) and sets the starting
    // positions: X 0 and 25, Y 25 and 50, ZminBar 50 and ZmaxBar 25.
    cutout_preview();
    // The same over a given box: minimum and maximum of x, y and z.
    cutout_preview(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max);

    // A slider moved to position: clamped against its partner as the
    // form's change handlers do; every label follows.
    void move(cutout_bar bar, int position);
    int position(cutout_bar bar) const { return positions_[static_cast<int>(bar)]; }
    // The label of each slider: the project coordinate of its position,
    // up to 6 decimals.
    std::string label(cutout_bar bar) const;

    // Z cut indices: lower = 50 - ZminBar, upper = 50 - ZmaxBar.
    int lower() const { return steps - position(cutout_bar::z_min); }
    int upper() const { return steps - position(cutout_bar::z_max); }

    cutout_prism block(cutout_block which) const;
    // The blocks of a view in drawing order (back to front).
    static std::array<cutout_block, 7> drawing_order(cutout_view view);
    // A point (x, y, z) in steps as a pixel of the view (integer division
    // by 3, truncating).
    static std::pair<int, int> project(cutout_view view, int x, int y, int z);
    // The faces of the view, in drawing order: per block its top (Above
    // views) or bottom face (Below views), its south face, then its east
    // (SE views) or west face (SW views).
    std::vector<cutout_face> faces(cutout_view view) const;

    double box_min[3] = {0, 0, 0};
    double box_range[3] = {0, 0, 0};

private:
    std::array<int, 6> positions_{};
};
