#pragma once
// The view of a 2D plot window: the world window shown, the two scales
// (world units per inch of screen) and the mapping between the image's
// pixels and world coordinates that every mouse tool uses. Plain
// arithmetic over the screen's pixels per inch P, so it is tested without
// a window.
#include <cstdint>
#include <functional>
#include <string>

// A world rectangle: what a plot's extents give.
struct view_extents {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

class plot_view {
public:
    // The world window shown.
    double x_min = 0, x_max = 100, y_min = 0, y_max = 100;
    // World units per inch of screen.
    double horizontal_scale = 1, vertical_scale = 1;
    // World units the image covers at the current scales.
    double visible_width = 100, visible_height = 100;
    // Pixels of the image when the scales were last computed.
    int32_t image_width = 0, image_height = 0;
    // Ratio of horizontal to vertical scale that Best Fit keeps.
    double exaggeration = 1.0;
    // Set by Best Fit, cleared by Stretch.
    bool keep_aspect = false;
    // The hit tolerance in world units: P div 24 pixels on each axis.
    double tolerance_x = 0, tolerance_y = 0;

    // Pixel to world; one pixel is taken off, as the mouse tools expect.
    double world_x(int32_t px, int ppi) const;
    double world_y(int32_t py, int ppi) const;
    // World to pixel, halves rounded to even (no pixel added back).
    int32_t pixel_x(double x, int ppi) const;
    int32_t pixel_y(double y, int ppi) const;

    // The world window shown; the visible size becomes its size.
    void set_window(double left, double right, double bottom, double top);
    // The plot's extents widened by 1/200 of their width and height on
    // each side.
    void from_extents(const view_extents& e);
    // The whole view fills the image; circles may become ellipses.
    void stretch(int32_t width, int32_t height, int ppi);
    // Fits keeping the exaggeration: the whole view fits in both
    // directions, its height stretched by VE.
    // Without keep_view and with VE > 1 the view first becomes the
    // objects' own extents (object_extents) widened by 1/20 on each side.
    void best_fit(bool keep_view, int32_t width, int32_t height, int ppi,
                  const std::function<view_extents()>& object_extents);
    // The end of a zoom drag from (x1, y1) to (x2, y2) in pixels. False,
    // changing nothing, when the rectangle has no width or no height.
    bool zoom_to_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t height, int ppi);
    // Horizontal over vertical scale, 0 when the vertical scale is 0.
    double scale_ratio() const;
    void update_tolerance(int ppi);
};

// The part of a w by h rectangle at (left, top) that a magnifier of
// factor m shows: shrunk about its centre by round((w - w / m) / 2) and
// round((h - h / m) / 2) on each side.
struct magnifier_rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const magnifier_rect&, const magnifier_rect&) = default;
};
magnifier_rect magnifier_source(int32_t left, int32_t top, int32_t width, int32_t height, double magnification);

// The exaggeration the dialog's text gives: not a number gives 1.0, and so
// does 0.
double exaggeration_from_text(const std::string& text);
// The dialog's edit text: the value with 3 decimals.
std::string exaggeration_text(double exaggeration);
// The "VE" panel: "VE: " and the value with 2 decimals.
std::string exaggeration_panel_text(double exaggeration);
