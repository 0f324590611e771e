#pragma once
// The view of the 3D window: the rotation matrices, the fit of the world
// box into the view (scene scale, translation, vertical exaggeration), and
// the navigation state that the mouse, the keys, the zoom box, the preset
// views and the spin timer change. No OpenGL here: the frame drawing
// (view_renderer.h) reads this state.
//
// Matrices are 16 doubles, a row-major array that OpenGL reads column by
// column (glMultMatrixd of the array). A point p as a row vector maps to
// vector_times_matrix(p, M).
#include <array>
#include <cstdint>
#include <string>

#include "viewer/window/draw_base.h"

struct TSceneExtent;

using view_matrix = std::array<double, 16>;

view_matrix identity_matrix();
// The rotation about the vertical axis by angle + 180 degrees.
view_matrix rotation_y_matrix(double degrees);
view_matrix rotation_x_matrix(double degrees);
// The array product B x A.
view_matrix matrix_multiply(const view_matrix& a, const view_matrix& b);
view_matrix rotation_from_angles(double azimuth, double tilt);
// The rotation by the angle (degrees) about the axis (normalised).
view_matrix rotation_about_axis(const TVertex3d& axis, double degrees);
std::array<double, 4> vector_times_matrix(const std::array<double, 4>& v, const view_matrix& m);

// The preset views of the View menu.
struct preset_view {
    const char* menu;  // "Above", "Below", "Plan View", "Compass Points"
    const char* item;
    double azimuth;
    double tilt;
};
extern const std::array<preset_view, 14> preset_views;

// What the fit of the world box gives the view.
struct scene_fit {
    double scale[3] = {1, 1, 1};        // easting, elevation, northing
    double translation[3] = {0, 0, 0};
    double exaggeration = 1.0;
    std::string label;                  // "Vertical Exag. = ..."
    std::string hint;                   // "Vertical Exageration = ..."
};
// Widens the box's flat sides, then the scale (the longer horizontal side
// spans one view unit), the exaggeration (with stretching: the elevation
// range spans as much as the longer horizontal side; else kept) and the
// translation that centres the box.
scene_fit fix_scene_extents(TSceneExtent& box, bool stretch, double exaggeration);
// The exaggeration with 2 decimals from 1 on, more for smaller values.
std::string exaggeration_number_text(double exaggeration);

enum class mouse_mode : uint8_t { none = 0, zoom_box = 1, pan = 2, rotate = 3 };

struct zoom_rectangle {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The zoom box's items: "400%", "200%", "100%", "50%", "+ (1.5X)", "- (0.75)".
extern const std::array<const char*, 6> zoom_items;

class view_navigation {
public:
    double zoom = 1.0;
    double aspect_x = 1.0, aspect_y = 1.0;
    double pan_x = 0, pan_y = 0;
    view_matrix rotation = rotation_from_angles(225, 30);
    mouse_mode mode = mouse_mode::rotate;
    mouse_mode saved_mode = mouse_mode::rotate;
    bool dragging = false;
    int last_x = 0, last_y = 0;
    zoom_rectangle band;

    // False (and nothing changes) when within 1e-7 of the current zoom.
    bool SetZoom(double value);
    void ZoomBy(double factor);
    // "%.0f%%" of zoom times 100.
    std::string zoom_text() const;
    // The rotation in eye space after the current one.
    void apply_incremental(const view_matrix& increment);
    // The aspect of a panel of that size (x and y units equal).
    void set_aspect(int width, int height);

    // Button down: the right button pans for this drag, Shift draws a
    // zoom box. True when a zoom box starts (the window then renders no
    // frame until the button is up).
    bool mouse_down(int x, int y, bool right_button, bool shift);
    // While dragging; true when the view changed (pan or rotate).
    bool mouse_move(int x, int y, int viewport_width, int viewport_height);
    // Button up: a zoom box zooms into its rectangle (a box of no size
    // zooms by 1.5 about its point) and ends in rotate mode; a temporary
    // mode ends. True when the button was down.
    bool mouse_up(int viewport_width, int viewport_height);

    enum class arrow { left, right, up, down };
    void arrow_key(arrow key);
    // '+' zooms by 1.5, '-' by 0.75; false for any other character.
    bool zoom_key(char character);
    // The zoom box closing: an item (0 to 5) or, with index -1, the typed
    // text ("+", "-", or a percentage with or without "%" and thousand
    // separators). False when the text is empty, no number or 0: the box
    // then shows the current zoom again and nothing changes.
    bool zoom_box_choice(int index, const std::string& typed);
    // A preset view: its rotation and zoom 1; the pan is kept.
    void select_view(double azimuth, double tilt);
    // Zoom Out: zoom 1, no pan, rotate mode.
    void zoom_out();
};

// The spin: the axis of the X, Y and Z buttons, the timer interval of the
// frames per second (integer milliseconds, at least one frame a second
// asked), and one tick's rotation.
TVertex3d spin_axis(char button);
int spin_interval_ms(int frames_per_second);
