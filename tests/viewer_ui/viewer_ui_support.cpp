#include "tests/viewer_ui/viewer_ui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSurfaceFormat>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <fstream>
#include <sstream>

#include "tests/support/test_env.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/viewer_program.h"
#include "viewer/window/ui/viewer_settings.h"

namespace test_env {
void init_home(bool death_test_child);
void remove_home();
} // namespace test_env

namespace {

// Without a display the program runs itself again on a private X server
// (the test list is made without one). When xvfb-run cannot run, the tests
// go on offscreen and the OpenGL tests are skipped.
void run_on_private_x_server(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if ((display != nullptr && *display != '\0') || std::getenv("OV_VIEWER_TESTS_XVFB") != nullptr) return;
    if (GTEST_FLAG_GET(list_tests)) return;
    ::setenv("OV_VIEWER_TESTS_XVFB", "1", 1);
    // Display numbers from the process number, so that parallel test runs
    // do not race for the same one.
    const std::string first_display = std::to_string(100 + ::getpid() % 800);
    std::vector<const char*> args{"xvfb-run", "-a", "-n", first_display.c_str(), "-s", "-screen 0 1280x1024x24"};
    // GoogleTest has taken its own arguments out of argv: they are given
    // again.
    const std::string filter = "--gtest_filter=" + GTEST_FLAG_GET(filter);
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(filter.c_str());
    if (GTEST_FLAG_GET(also_run_disabled_tests)) args.push_back("--gtest_also_run_disabled_tests");
    args.push_back(nullptr);
    // The program started again makes a HOME of its own: this one goes
    // first, and comes back when xvfb-run cannot be started.
    test_env::remove_home();
    ::execvp("xvfb-run", const_cast<char* const*>(args.data()));
    test_env::init_home(false);
    test_env::fresh_user_folder();
}

} // namespace

QCoreApplication* make_test_application(int& argc, char** argv)
{
    run_on_private_x_server(argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The viewer's own start: the software driver and the panel's format
    // before the application object.
    select_gl_driver(true);
    QSurfaceFormat::setDefaultFormat(gl_panel_surface_format(24, 32, 0));
    return new QApplication(argc, argv);
}

namespace viewer_test {

const std::string& gl_unavailable_reason()
{
    static const std::string reason = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == "offscreen" || platform == "minimal")
            return std::string("the tests run on the ") + platform.toStdString() + " platform, not under xvfb-run";
        return check_rendering_context();
    }();
    return reason;
}

void clear_settings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quenmark", "Vistral3D");
    settings.clear();
    settings.sync();
}

std::string settings_text()
{
    const TRegistryIniFile settings;
    std::ifstream in(settings.file_name());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string scene_xml(const std::string& group_name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
           "<V3D>\n"
           "  <TABLES/>\n"
           "  <LEGENDS/>\n"
           "  <GROUP>\n"
           "    <GROUP Name=\"" + group_name + "\" Enabled=\"y\"/>\n"
           "  </GROUP>\n"
           "</V3D>\n";
}

std::string source_dtd() { return std::string(OV_SOURCE_DIR) + "/app/vistrex3d2006/Vistrex3D2006.dtd"; }

} // namespace viewer_test
