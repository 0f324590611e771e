#pragma once
// What the editors and pickers of the option trees need of the desktop:
// the default beep, the mouse pointer, and the modal run of their forms.
// Each can be replaced through widgets_hooks(), so that tests can count
// the beeps, place the pointer and drive a form by code; an empty member
// means the platform's own.
#include <functional>

class QDialog;
class QPoint;

// The system's default beep (QApplication::beep).
void default_beep();
// The pointer's position in global coordinates, and moving it there.
QPoint mouse_pointer_position();
void move_mouse_pointer(const QPoint& global_position);

// The result run_modal_form gives when the form was not shown at all.
inline constexpr int form_not_shown = -1;
// Shows the form modally and gives its result (QDialog::Accepted or
// Rejected). In batch mode and where nobody can see a window the form is
// not shown and the result is form_not_shown: the caller then leaves the
// value it edits as it was.
int run_modal_form(QDialog& form);

// These go through hooks rather than straight to Qt because an offscreen
// run has no beep, pointer or modal loop that a test could observe.
struct widgets_services {
    std::function<void()> beep;
    std::function<QPoint()> mouse_position;
    std::function<void(const QPoint&)> move_mouse;
    std::function<int(QDialog&)> run_modal_form;
};
// reset_services() (core/services.h) empties it with every other layer's.
widgets_services& widgets_hooks();
