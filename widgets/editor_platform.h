#pragma once
// What the editors and pickers of the option trees need of the desktop:
// the default beep, the mouse pointer, and the modal run of their forms.
// Each goes through a replaceable function, so that tests can count the
// beeps, place the pointer and drive a form by code.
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

// Replacements; an empty function brings back the platform's own.
void set_beep_handler(std::function<void()> handler);
void set_mouse_pointer_handlers(std::function<QPoint()> position, std::function<void(const QPoint&)> move);
void set_modal_form_runner(std::function<int(QDialog&)> runner);
