#pragma once
// The viewer program's body: the driver choice before the application
// object exists, the application with its handler of uncaught errors, the
// rendering-context check, the main window and the message loop.
#include <QApplication>
#include <string>

// Reports an error that escapes an event handler: its message, then the
// same message again for every OpenGL error flag still set.
class viewer_application : public QApplication {
public:
    viewer_application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
void report_uncaught_error(const std::string& message);

// Whether a rendering context of the panel's format can be made: empty
// when it can, else the message naming the step that failed.
std::string check_rendering_context();

int run_viewer_program(int argc, char** argv);
