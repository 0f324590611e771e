#pragma once
// One frame of the 3D view in the current rendering context: lights,
// reference items in view units (orientation tripod, direction labels,
// axes), the legends, the reference cage and the data in an opaque and a
// see-through pass, in world units after the scene's fit.
#include <array>
#include <functional>
#include <string>

#include "viewer/window/draw_base.h"
#include "viewer/window/grid_op_rec.h"
#include "viewer/window/ui/view_navigation.h"

class scene_tree;
struct TSceneExtent;

// One light as OpenGL takes it (eye coordinates).
struct view_light {
    bool enabled = false;
    std::array<float, 4> position{0, 0, 1, 0};
    std::array<float, 4> ambient{0, 0, 0, 1};
    std::array<float, 4> diffuse{1, 1, 1, 1};
    std::array<float, 4> specular{1, 1, 1, 1};
};

struct view_frame {
    const view_navigation* view = nullptr;
    const scene_fit* fit = nullptr;
    const scene_tree* tree = nullptr;
    const TSceneExtent* world = nullptr;
    const std::array<TGridOpRec, 6>* walls = nullptr;  // Top, Base, West, North, East, South
    int32_t background = 0;                            // packed RGB
    bool ambient_only = false;
    std::array<view_light, 2> lights;
    // West, East, North, South, Top, Base.
    std::array<std::string, 6> labels{"W", "E", "N", "S", "Top", "Base"};
    unsigned label_lists = 0;   // first of the label font's 94 lists; 0: none
    float min_line_width = 1;
    float min_point_size = 1;
    int pixels_per_inch = 96;
    // The gauge of the data passes (0 to 100); may be empty.
    std::function<void(int)> progress;
};

// The colour of the direction labels: white on black, else black.
TColor4f label_color(int32_t background);
// The cage's walls in drawing order (Base, Top, West, North, East,
// South) as indices into the scene's walls, and whether a wall draws in
// the pass (0 opaque: opacity 1 or not filled; 1: filled and see-through).
extern const std::array<int, 6> cage_wall_order;
bool wall_in_pass(const TGridOpRec& wall, int pass);
// The four corners of a wall of the box: index 0 Top ... 5 South.
std::array<TVertex3d, 4> wall_corners(const TSceneExtent& box, int wall);
// A wall: a filled wall first as a filled mesh in the fill colour with
// the opacity as alpha, then every wall as grid lines in its line colour.
void draw_reference_plane(TDrawBase& drawer, const std::array<TVertex3d, 4>& corners, int columns, int rows,
                          bool filled, double opacity, const TColor4f& fill, const TColor4f& line);

// Draws one frame; the projection and viewport are the panel's.
void render_view_frame(const view_frame& frame);
