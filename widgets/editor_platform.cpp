/*
 * Gives beep, pointer and modal runs through replaceable hooks. Each routine tests its own hook,
 * so replacing one leaves the others on Qt.
 */
#include "widgets/editor_platform.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPoint>

#include "core/globals.h"
#include "core/services.h"
#include "widgets/ui_platform.h"

widgets_services& widgets_hooks() { return layer_services<widgets_services>(); }

void default_beep()
{
    if (const auto& beep = widgets_hooks().beep) beep();
    else QApplication::beep();
}

QPoint mouse_pointer_position()
{
    const auto& position = widgets_hooks().mouse_position;
    return position ? position() : QCursor::pos();
}

void move_mouse_pointer(const QPoint& global_position)
{
    if (const auto& move = widgets_hooks().move_mouse) move(global_position);
    else QCursor::setPos(global_position);
}

int run_modal_form(QDialog& form)
{
    // Comes before the batch and display test, so an installed run gets the form even where no
    // window can be seen.
    if (const auto& run = widgets_hooks().run_modal_form) return run(form);
    if (batch_mode || !display_is_visible()) return form_not_shown;
    return form.exec();
}
