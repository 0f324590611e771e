#pragma once
// What the main window's tests share.
#include <QCoreApplication>

#include "core/ui/main_window.h"

namespace main_window_test {

// Closes the window and lets Qt deliver what closing posts.
inline void close_window(TOV& window)
{
    window.close();
    QCoreApplication::processEvents();
}

} // namespace main_window_test
