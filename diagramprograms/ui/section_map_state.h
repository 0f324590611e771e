#pragma once
// The state and rules of the section locator's map: the world-pixel
// transforms with their one shared scale, the clicks of each mode, the
// zoom, snapping to boreholes, the panel presets and the Ok that clips the
// lines and writes them back (PROFILE X1..Y2, the Section table, the Fence
// table, LOG_PROFILE CLIP_DISTANCE). Plain C++ (QtGui only for the
// pictures), so that tests drive it without a window; TSecLocForm is the
// view over it.
#include <string>
#include <vector>

class QImage;

struct map_point {
    double x = 0;
    double y = 0;
};
struct map_segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct pixel_point {
    int x = 0;
    int y = 0;
};
struct pixel_rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct map_window {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The panel presets of the Panels menu.
enum class panel_preset { ns_borders, ew_borders, cross, diagonal, ns, ew, ne_sw, nw_se, grid, hatch };

// What a click asks the view to do.
struct map_click_result {
    bool draw_x = false;          // the red X at the clicked point
    bool erase_profile = false;   // paint the old PROFILE line over in white
    bool redraw_lines = false;
    map_segment erased;           // the line to erase
};

class section_map_state {
public:
    // Handed over by the locator.
    int mode = 1;
    bool show_swath = false;
    bool show_boreholes = false;
    bool force_snap = false;
    bool snap_checked = false;  // the Snap check box
    map_window area;

    map_window view;
    map_window initial_view;
    double scale = 1;
    bool scale_changed = false;
    double swath = 0;
    double swath_step = 0;
    std::vector<map_point> points;
    std::vector<map_segment> panels;
    map_point line_start, line_end;
    bool awaiting_start = true;
    pixel_point mouse_down;
    bool zoom_armed = false, zoom_dragging = false;
    pixel_rect zoom_rect;
    bool auto_redraw = false, label_boreholes = false, plot_log_traces = false, warn_user = false;
    bool result = false;
    std::string caption = "Fence Diagram Configuration";

    // The map image: size in pixels and the screen's pixels per inch.
    int image_width = 0, image_height = 0;
    double ppi = 96;

    // Reads the swath and the options, loads the stored section points or
    // fence panels through snapping and the duplicate test, and sets the
    // view to the area widened by a tenth on every side.
    void initialize();
    // The swath step from the view's diagonal.
    void form_show();
    // Resizing: a new image size; true when the scale changed (the base
    // map and lines are redrawn then, and scale_changed is cleared).
    bool resize(int width, int height);

    pixel_point to_pixel(double x, double y) const;
    map_point to_world(int px, int py) const;
    // The larger of the two axes' world units per inch; sets
    // scale_changed when it differs from the scale before.
    void compute_scale();

    // The nearest enabled borehole's collar, when snapping is on and one
    // is found; the point stays otherwise.
    void snap_point(map_point& p) const;
    bool add_section_point(map_point p);
    void add_panel(map_point start, map_point end);
    void set_profile(map_point start, map_point end);

    // A click at mouse_down (ignored while the zoom is armed).
    map_click_result click();
    // "X = ... Y = ..." or the zoom hints, for the status panel.
    std::string pointer_text(int px, int py) const;

    void zoom_in();
    void mouse_pressed(int px, int py);
    void mouse_moved(int px, int py);
    // Ends a zoom drag: true when the view changed (base map and lines
    // are redrawn).
    bool mouse_released(int px, int py);
    void set_scale_to_zoom_size();
    void zoom_out();

    void undo();
    void reset();

    // The swath typed (the shared number parser, nonsense as 0), or one
    // step up or down (not below 0); the text the edit shows after a
    // spin, with 3 decimals.
    void swath_typed(const std::string& text);
    std::string spin_up();
    std::string spin_down();
    std::string swath_text() const;

    // Appends the preset's panels on the area. False, with a message
    // naming the setting, when PANEL_SPACING gives no step or more panels
    // than most_preset_panels.
    bool add_preset_panels(panel_preset preset);
    static constexpr int most_preset_panels = 1000;

    // Ok: clips against the project dimensions and writes the stores.
    // False (the form stays open) on the validation errors or a failed
    // write.
    bool accept();

    // The segments drawn by draw_lines: the PROFILE line, consecutive
    // section points or the panels.
    std::vector<map_segment> segments() const;
    // The swath band around a segment: S+, S-, E-, E+.
    std::vector<map_point> swath_polygon(const map_segment& s) const;

    // The base map (white, the area in red, the enabled boreholes) into
    // an image of the map's size, and the lines over a copy of it.
    void draw_base_map(QImage& base) const;
    void draw_lines(const QImage& base, QImage& picture) const;
    // A red X at a pixel, and a line painted over in white.
    static void draw_cross(QImage& picture, pixel_point p);
    void erase_line(QImage& picture, const map_segment& s) const;

private:
    void write_profile(const map_segment& s);
    void add_axis_panels(bool north_south, double step, int count);
    void add_diagonal_panels(bool from_top_left, double step, int count);
};

// A borehole name as the map writes it: whole up to 10 characters,
// otherwise "..." and its last 10.
std::string map_borehole_label(const std::string& name);
