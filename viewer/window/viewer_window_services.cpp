// The drawing layer's services and the status-label and desktop routines.
#include "viewer/window/viewer_window_services.h"

#include "core/services.h"

// Passes status texts to the function installed in the layer's service record, and shifts a form's
// rectangle back over the desktop. Clearing the label means showing an empty text, so both status
// routines use the same hook.
viewer_window_services& viewer_window_hooks() { return layer_services<viewer_window_services>(); }

void show_status_text(const std::string& text)
{
    if (const auto& show = viewer_window_hooks().status_text) show(text);
}

void clear_status_text() { show_status_text(std::string()); }

void keep_form_on_desktop(screen_rect& form, const screen_rect& desktop)
{
    const int desktop_right = desktop.left + desktop.width;
    const int desktop_bottom = desktop.top + desktop.height;
    // On a desktop 1000 wide from 0, a form 300 wide at 900 would end at 1200, so its left becomes
    // 700.
    if (form.left + form.width > desktop_right) {
        form.left = desktop_right - form.width;
    } else if (form.left < desktop.left) {
        form.left = desktop.left;
    }
    if (form.top + form.height > desktop_bottom) {
        form.top = desktop_bottom - form.height;
    } else if (form.top < desktop.top) {
        form.top = desktop.top;
    }
}
