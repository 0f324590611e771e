#pragma once
// What the viewer's window hands its drawing layer at start-up, reached
// through viewer_window_hooks(); reset_services() empties it. Without a
// window the status texts go nowhere.
#include <functional>
#include <string>

struct viewer_window_services {
    // The main window's status label (StatusLbl).
    std::function<void(const std::string& text)> status_text;
};
viewer_window_services& viewer_window_hooks();

void show_status_text(const std::string& text);
void clear_status_text();

// A form's or the desktop's rectangle in screen pixels.
struct screen_rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Moves the form back onto the desktop's work rectangle: a right edge
// beyond the desktop's puts the form against the desktop's right edge,
// else a left edge before the desktop's puts it against the left edge;
// the same for bottom and top. A form larger than the desktop ends
// against the right or bottom edge.
void keep_form_on_desktop(screen_rect& form, const screen_rect& desktop);
