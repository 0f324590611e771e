/*
 * Starts the viewer and keeps it running when an event handler throws. run_viewer_program goes
 * through the start in a fixed order: display check, driver choice and default surface format,
 * then the application object, locale, handlers, a trial rendering context, and at last the main
 * window and the event loop. A failed display or context check ends the program with code 1 before
 * a window is built. Once the loop runs, exceptions from handlers end in
 * viewer_application::notify, which shows them as message boxes.
 */
#include "viewer/scene/avi_writer.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/viewer_program.h"

#include <GL/gl.h>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/viewer_settings.h"
#include "widgets/ui_platform.h"

viewer_application::viewer_application(int& argc, char** argv) : QApplication(argc, argv) {}

void report_uncaught_error(const std::string& message)
{
    message_box(dialog_kind::error, message);
    // glGetError is only meaningful with a current context, so without one the single message is
    // all.
    if (QOpenGLContext::currentContext() == nullptr) return;
    // Reading the flag clears it; a driver reports at most a few at once.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) message_box(dialog_kind::error, message);
}

// Exceptions must not pass through Qt's event loop, so they are caught around each delivery. An
// event whose handler threw is reported as not handled, and the loop goes on.
bool viewer_application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report_uncaught_error(error.what());
    } catch (...) {
        report_uncaught_error("Unknown error");
    }
    return false;
}

std::string check_rendering_context()
{
    const QSurfaceFormat format = gl_panel_surface_format(24, 32, 0);
    if (format.renderableType() != QSurfaceFormat::OpenGL) return "ChoosePixelFormat failed " + std::to_string(errno);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) return "wglCreateContext failed " + std::to_string(errno);
    QOffscreenSurface surface;
    // The surface takes the format the context really got, which may differ from the one
    // requested; makeCurrent needs the two to be compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) return "SetPixelFormat failed " + std::to_string(errno);
    if (!context.makeCurrent(&surface)) return "wglMakeCurrent failed " + std::to_string(errno);
    context.doneCurrent();
    return {};
}

namespace {

// Qt aborts the process when it finds no display, so this is tested beforehand. A variable that is
// set but empty counts as missing, and a named Qt platform such as offscreen is accepted without a
// display.
bool display_reachable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

int run_viewer_program(int argc, char** argv)
{
    if (!display_reachable()) {
        std::fprintf(stderr, "Vistrex3D2006: no display (DISPLAY or WAYLAND_DISPLAY) to show the viewer on.\n");
        return 1;
    }
    // The software driver is chosen before the application object exists.
    select_gl_driver(read_generic_driver_choice("Vistral3D"));
    QSurfaceFormat::setDefaultFormat(gl_panel_surface_format(24, 32, 0));
    viewer_application app(argc, argv);
    read_locale_separators_from_system();
    // On Unix the application's constructor adopts the user's locale, so this must follow it. From
    // here on the C number functions use a point, even where the system writes 1,5.
    std::setlocale(LC_NUMERIC, "C");
    program_folder = QCoreApplication::applicationDirPath().toStdString() + "/";
    install_ui_handlers();
    // A viewer busy with a scene still ends on SIGTERM.
    install_termination_handler(5);
    const std::string failure = check_rendering_context();
    if (!failure.empty()) {
        // Also on the standard error: on a platform without windows the
        // message box is only logged.
        std::fprintf(stderr, "Vistrex3D2006: %s\n", failure.c_str());
        message_box(dialog_kind::error, failure);
        return 1;
    }
    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    avi_compression_dialog() = run_avi_compression_form;
    // Declared after app, so the window is destroyed before the application object it depends on.
    TVistral3D window(parameters);
    window.show();
    set_termination_target(&window);
    return app.exec();
}
