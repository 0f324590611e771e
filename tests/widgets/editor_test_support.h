#pragma once
// What the editor tests share: the locale's separators for one test, a
// beep counter, the mouse pointer at a chosen place, forms driven by code
// in place of their modal run, and key and mouse input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <source_location>
#include <string>
#include <utility>

#include "widgets/editor_platform.h"
#include "core/number_text.h"

namespace editor_test {

// Sets the separators and restores the earlier ones at the end.
struct locale_scope {
    locale_separators saved = current_locale_separators();
    locale_scope(const char* decimal, const char* thousand) { set_locale_separators({decimal, thousand}); }
    ~locale_scope() { set_locale_separators(saved); }
};

struct beep_counter {
    int count = 0;
    beep_counter() { widgets_hooks().beep = [this] { ++count; }; }
    ~beep_counter() { widgets_hooks().beep = nullptr; }
};

// The pointer stands at position; moves are recorded.
struct pointer_scope {
    QPoint position;
    QPoint last_move{-1, -1};
    int moves = 0;
    explicit pointer_scope(QPoint at) : position(at)
    {
        widgets_hooks().mouse_position = [this] { return position; };
        widgets_hooks().move_mouse = [this](const QPoint& p) {
            last_move = p;
            ++moves;
        };
    }
    ~pointer_scope()
    {
        widgets_hooks().mouse_position = nullptr;
        widgets_hooks().move_mouse = nullptr;
    }
};

// Every form opened while this lives is run by drive, which returns the
// form's result. The form is shown first, as the modal run would. A
// driver whose form never opened fails the test at the line that made
// it, so that checks inside drive cannot pass by never running; one made
// with no_form fails it when any form opens.
struct form_driver {
    enum expected_forms { some_form, no_form };

    explicit form_driver(std::function<int(QDialog&)> drive,
                         std::source_location where = std::source_location::current())
        : form_driver(some_form, std::move(drive), where)
    {
    }
    form_driver(expected_forms expected, std::function<int(QDialog&)> drive,
                std::source_location where = std::source_location::current())
        : expected_(expected), where_(where)
    {
        widgets_hooks().run_modal_form = [this, drive](QDialog& form) {
            ++opened_;
            form.show();
            QCoreApplication::processEvents();
            const int result = drive(form);
            form.hide();
            return result;
        };
    }
    form_driver(const form_driver&) = delete;
    form_driver& operator=(const form_driver&) = delete;
    ~form_driver()
    {
        widgets_hooks().run_modal_form = nullptr;
        const int line = static_cast<int>(where_.line());
        if (expected_ == some_form && opened_ == 0)
            ADD_FAILURE_AT(where_.file_name(), line) << "the form never opened";
        if (expected_ == no_form && opened_ > 0)
            ADD_FAILURE_AT(where_.file_name(), line) << opened_ << " form(s) opened where none should";
    }
    // How many forms drive has run so far.
    int opened() const { return opened_; }

private:
    expected_forms expected_;
    std::source_location where_;
    int opened_ = 0;
};

// Closes a form with OK or Cancel the way its buttons do, and gives the
// result the modal run would give.
inline int press_ok(QDialog& form)
{
    form.accept();
    return form.result();
}
inline int press_cancel(QDialog& form)
{
    form.reject();
    return form.result();
}

// One key press (and release) with its character text.
inline void press_key(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types the characters of an ASCII text, one key each.
inline void type_text(QWidget* w, const std::string& text)
{
    for (char c : text) {
        int key = static_cast<unsigned char>(c);
        if (c >= 'a' && c <= 'z') key = c - 'a' + 'A';
        press_key(w, key, QString(QChar(c)));
    }
}

inline void click_at(QWidget* w, const QPoint& p, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(p);
    const QPointF global(w->mapToGlobal(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace editor_test
