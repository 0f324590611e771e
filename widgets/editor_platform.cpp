#include "widgets/editor_platform.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPoint>

#include "core/globals.h"
#include "widgets/ui_platform.h"

namespace {

std::function<void()>& beep_handler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<QPoint()>& position_handler()
{
    static std::function<QPoint()> handler;
    return handler;
}

std::function<void(const QPoint&)>& move_handler()
{
    static std::function<void(const QPoint&)> handler;
    return handler;
}

std::function<int(QDialog&)>& form_runner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}

} // namespace

void default_beep()
{
    if (beep_handler()) beep_handler()();
    else QApplication::beep();
}

QPoint mouse_pointer_position()
{
    return position_handler() ? position_handler()() : QCursor::pos();
}

void move_mouse_pointer(const QPoint& global_position)
{
    if (move_handler()) move_handler()(global_position);
    else QCursor::setPos(global_position);
}

int run_modal_form(QDialog& form)
{
    if (form_runner()) return form_runner()(form);
    if (batch_mode || !display_is_visible()) return form_not_shown;
    return form.exec();
}

void set_beep_handler(std::function<void()> handler) { beep_handler() = std::move(handler); }

void set_mouse_pointer_handlers(std::function<QPoint()> position, std::function<void(const QPoint&)> move)
{
    position_handler() = std::move(position);
    move_handler() = std::move(move);
}

void set_modal_form_runner(std::function<int(QDialog&)> runner) { form_runner() = std::move(runner); }
