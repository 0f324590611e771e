#pragma once
#include <functional>
#include <string>
// Connects the core routines to the Qt user interface: message boxes,
// the event pump, the busy state, cursors, and SIGTERM handling.
class QWidget;

// Installs the handlers. Dialogs are shown only where a user can see
// them: on the offscreen and minimal platforms messages are logged.
void install_ui_handlers();
bool display_is_visible();

// The window that begin_busy disables.
void set_busy_window(QWidget* window);

// Screen cursors by number; 1 is the "ZOOM" cursor.
void install_zoom_cursor();
class QCursor;
const QCursor& screen_cursor(int number);

// A SIGTERM (session logout, kill) closes the main window the ordinary
// way, through its close query, instead of killing the process. The
// program names the window once it is shown; a request that came before
// is carried out then; one that comes while a message box or other modal
// window waits before that ends the process at once (nothing is there to
// close or save). With unresponsive_seconds, a SIGTERM that the
// event loop has not taken up within that time (the program busy without
// letting events through) ends the process as an unhandled SIGTERM does.
void install_termination_handler(unsigned unresponsive_seconds = 0);
void set_termination_target(QWidget* window);

// The application's hint line: the main window shows it and records a
// hint that begins with ":" as the current help topic.
void set_application_hint(const std::string& text);
const std::string& application_hint();
