// The frame of the 3D view.
#include "viewer/window/ui/view_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/ui/gl_fonts.h"
#include "viewer/window/view_export.h"

namespace {

// Fixed-function OpenGL multiplies GL_POSITION by the modelview matrix current at the call. The
// positions are eye coordinates, so this has to run while that matrix is the identity, as
// render_view_frame arranges. A disabled light keeps its old parameters and is only switched off.
void set_light(unsigned id, const view_light& light)
{
    if (!light.enabled) {
        glDisable(id);
        return;
    }
    glLightfv(id, GL_POSITION, light.position.data());
    glLightfv(id, GL_DIFFUSE, light.diffuse.data());
    glLightfv(id, GL_AMBIENT, light.ambient.data());
    glLightfv(id, GL_SPECULAR, light.specular.data());
    glEnable(id);
}

// With ambient_only the lighting calculation is off altogether, so each vertex shows its plain
// glColor; otherwise both lights are set anew for every frame.
void apply_lights(const view_frame& frame)
{
    if (frame.ambient_only) {
        glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    set_light(GL_LIGHT0, frame.lights[0]);
    set_light(GL_LIGHT1, frame.lights[1]);
}

bool checked(const scene_tree& tree, int position)
{
    return tree.fixed(position).checked;
}

// Draws three short lines, red for x, green for y and blue for z, in the lower right corner. They
// turn with the view but ignore its zoom and pan, because the matrix starts from the identity and
// takes only the rotation.
void draw_tripod(const view_frame& frame)
{
    // Sized and placed in the pixels of the whole picture, not of the tile
    // being rendered.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const picture_tile_frame& tile = current_picture_tile();
    const double w = std::max(tile.active ? tile.picture_width : viewport[2], 1),
                 h = std::max(tile.active ? tile.picture_height : viewport[3], 1);
    const double d = frame.pixels_per_inch / 4;
    // The view is 2 units wide and high, hence the factors of 2. At 96 pixels per inch and 800 by
    // 800 pixels, d is 24, the length about 0.085, x about 0.898 and y -0.94. The max with 1 above
    // keeps these divisions defined for an empty viewport.
    const double length = 2 * d * std::sqrt(1 / (w * w) + 1 / (h * h));
    const double x = 1.0 - 1.2 * length;
    const double y = -1.0 + 2.0 * d / h;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0.75);
    glMultMatrixd(frame.view->rotation.data());
    glBegin(GL_LINES);
    glColor4f(0.8f, 0, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(length, 0, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, length, 0);
    glColor4f(0, 0, 0.8f, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, length);
    glEnd();
    glPopMatrix();
}

// Each axis runs from a half-bright colour at its negative end to the full colour at its positive
// end, so the direction can be read under smooth shading.
void draw_axes(float width)
{
    glLineWidth(width);
    glBegin(GL_LINES);
    glColor4f(0.5f, 0, 0, 1);
    glVertex3d(-0.8, 0, 0);
    glColor4f(1, 0, 0, 1);
    glVertex3d(0.8, 0, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3d(0, 0.8, 0);
    glColor4f(0, 0.5f, 0, 1);
    glVertex3d(0, -0.8, 0);
    glColor4f(0, 0, 1, 1);
    glVertex3d(0, 0, 0.8);
    glColor4f(0, 0, 0.5f, 1);
    glVertex3d(0, 0, -0.8);
    glEnd();
}

void draw_cage(const view_frame& frame, int pass)
{
    TDrawGL gl;
    for (int wall : cage_wall_order) {
        // The walls are consecutive in the tree from scene_tree::top on, in the order of the walls
        // array, so one index serves both.
        if (!checked(*frame.tree, scene_tree::top + wall)) continue;
        const TGridOpRec& rec = (*frame.walls)[wall];
        if (!wall_in_pass(rec, pass)) continue;
        draw_reference_plane(gl, wall_corners(*frame.world, wall), rec.columns, rec.rows, rec.fill_enabled,
                             rec.fill_opacity, rec.fill_color, rec.line_color);
    }
}

// Counts the whole subtree without the node itself, whether checked or not, so that draw_data can
// step over it.
int descendants(const scene_node& node)
{
    int n = 0;
    for (const auto& child : node.children) n += 1 + descendants(*child);
    return n;
}

void draw_data(const view_frame& frame)
{
    const scene_tree& tree = *frame.tree;
    const bool fast = frame.view->dragging;
    TDrawGL gl;
    const int count = std::max(tree.node_count(), 1);
    if (frame.progress) frame.progress(0);
    for (int pass = 0; pass < 2; ++pass) {
        // The absolute position of each top-level child of the Data node.
        int position = tree.data_node_index();
        // Positions count nodes depth first. With the Data node at 10 and a first child with 2
        // descendants, that child is 11 and the next is 14. The gauge maps the position to 0 to 50
        // in the first pass and adds 50 in the second.
        for (const auto& child : tree.data_node().children) {
            ++position;
            if (frame.progress) frame.progress(position * 50 / count + 50 * pass);
            if (child->checked && child->object) child->object->Draw(&gl, fast, pass);
            position += descendants(*child);
        }
    }
    if (frame.progress) frame.progress(0);
}

} // namespace

TColor4f label_color(int32_t background)
{
    // The top byte is masked off, so only the 24 colour bits decide; a very dark grey still gets
    // black text.
    return (background & 0xFFFFFF) == 0 ? TColor4f{1, 1, 1, 1} : TColor4f{0, 0, 0, 1};
}

// Base, Top, West, North, East, South.
const std::array<int, 6> cage_wall_order = {1, 0, 2, 3, 4, 5};

// An unfilled wall counts as opaque whatever its opacity, since only its lines are drawn. A filled
// wall at 0.5 waits for pass 1, where it can blend over the data.
bool wall_in_pass(const TGridOpRec& wall, int pass)
{
    if (pass == 0) return wall.fill_opacity == 1.0 || !wall.fill_enabled;
    return wall.fill_opacity < 1.0 && wall.fill_enabled;
}

// Elevation lies on y and northing on z. The corners go round the wall's edge, so neighbours in
// the array share a side. Any index outside 0 to 4 gives South.
std::array<TVertex3d, 4> wall_corners(const TSceneExtent& b, int wall)
{
    const double x0 = b.x_min, x1 = b.x_max, y0 = b.elevation_min, y1 = b.elevation_max, z0 = b.northing_min,
                 z1 = b.northing_max;
    switch (wall) {
    case 0: return {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}};  // Top
    case 1: return {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}};  // Base
    case 2: return {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}};  // West
    case 3: return {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}};  // North
    case 4: return {{{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}};  // East
    default: return {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}}; // South
    }
}

// Passes the call on to the global overload that takes four separate corners; the drawer argument
// is not used. The clamp keeps a zero or negative count from reaching the mesh.
void draw_reference_plane(TDrawBase&, const std::array<TVertex3d, 4>& c, int columns, int rows, bool filled,
                          double opacity, const TColor4f& fill, const TColor4f& line)
{
    ::draw_reference_plane(c[0], c[1], c[2], c[3], std::clamp(columns, 1, 10000), std::clamp(rows, 1, 10000), line,
                           fill, opacity, filled);
}

void render_view_frame(const view_frame& frame)
{
    const view_navigation& view = *frame.view;
    const scene_tree& tree = *frame.tree;
    const bool dragging = view.dragging;
    // The lowest byte is red, then green, then blue: 0x0000FF clears to pure red.
    const int32_t bg = frame.background;
    glClearColor(static_cast<float>(bg & 0xFF) / 255.0f, static_cast<float>((bg >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((bg >> 16) & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    apply_lights(frame);
    glPointSize(frame.min_point_size);
    glLineWidth(frame.min_line_width);

    // The tripod, legends, labels and axes are drawn in plain colours. Saving the lighting group
    // lets glPopAttrib bring back what apply_lights set, for the cage and the data.
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    if (dragging || checked(tree, scene_tree::orientation)) draw_tripod(frame);
    for (const auto& legend : tree.legends_node().children)
        if (legend->checked && legend->object) legend->object->Draw(nullptr, dragging, 0);
    // The polygon mode is not part of the saved lighting group, so it outlasts the glPopAttrib
    // below: during a drag the cage and the data are drawn as wireframe.
    glPolygonMode(GL_FRONT_AND_BACK, dragging ? GL_LINE : GL_FILL);
    glLoadIdentity();
    // The last matrix call acts on a vertex first: rotation, then pan, then zoom with the aspect.
    // The pan is therefore magnified too; 0.1 at zoom 2 moves the picture by 0.2 times the aspect.
    glScaled(view.aspect_x * view.zoom, view.aspect_y * view.zoom, view.zoom);
    glTranslated(view.pan_x, view.pan_y, 0);
    glMultMatrixd(view.rotation.data());
    if (frame.label_lists != 0 && (dragging || checked(tree, scene_tree::labels))) {
        const TColor4f colour = label_color(bg);
        static constexpr double places[6][3] = {{-0.8, 0, 0}, {0.8, 0, 0}, {0, 0, 0.8},
                                                {0, 0, -0.8}, {0, 0.8, 0}, {0, -0.8, 0}};
        // Drawn West, East, Base, Top, North, South.
        static constexpr int order[6] = {0, 1, 5, 4, 2, 3};
        for (int i : order)
            if (!frame.labels[i].empty())
                draw_bitmap_font_text(frame.label_lists, frame.labels[i], colour, places[i][0], places[i][1],
                                      places[i][2]);
    }
    if (dragging || checked(tree, scene_tree::axes)) draw_axes(frame.min_line_width);
    glPopAttrib();

    const scene_fit& fit = *frame.fit;
    glTranslated(fit.translation[0], fit.translation[1], fit.translation[2]);
    // World coordinates are scaled first and then moved, so the translation is in view units. The
    // world's own scale stretches the elevation only.
    glScaled(fit.scale[0], frame.world->scale * fit.scale[1], fit.scale[2]);
    if (dragging) {
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
    }
    if (dragging || checked(tree, scene_tree::world_outline)) draw_cage(frame, 0);
    draw_data(frame);
    // See-through walls come after the data so that they blend over it. A drag leaves them out,
    // while the data still gets both passes.
    if (!dragging && checked(tree, scene_tree::world_outline)) draw_cage(frame, 1);
    if (dragging) glPopAttrib();
}
