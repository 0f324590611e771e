// Pictures of the viewer's windows, to look at: the main window over a
// small scene, the about box on each of its pages, the statistics window
// and the XML error window.
//   viewer_pictures FOLDER
// The pictures are PNG files in FOLDER (made when missing). The program
// runs in a temporary HOME of its own, so no settings of the user are read
// or written; it needs a display with OpenGL (xvfb-run).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/globals.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/report_windows.h"
#include "viewer/window/ui/viewer_program.h"

namespace {

void save(QWidget& widget, const QString& folder, const char* name)
{
    widget.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString path = folder + "/" + name + ".png";
    if (!widget.grab().save(path)) std::fprintf(stderr, "viewer_pictures: cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_pictures FOLDER\n");
        return 2;
    }
    QTemporaryDir home;
    ::setenv("HOME", qPrintable(home.path()), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    select_gl_driver(true);
    QSurfaceFormat::setDefaultFormat(gl_panel_surface_format(24, 32, 0));
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    program_folder = std::string(OV_OUTPUT_DIR) + "/";
    const std::string failure = check_rendering_context();
    if (!failure.empty()) {
        std::fprintf(stderr, "viewer_pictures: %s\n", failure.c_str());
        return 1;
    }
    const std::string scene = home.path().toStdString() + "/Survey area.xml";
    {
        std::ofstream out(scene);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n<V3D>\n"
               "  <TABLES/>\n  <LEGENDS/>\n  <GROUP>\n    <GROUP Name=\"Boreholes\" Enabled=\"y\">\n"
               "      <GROUP Name=\"North field\" Enabled=\"y\"/>\n    </GROUP>\n"
               "    <GROUP Name=\"Surfaces\" Enabled=\"n\"/>\n  </GROUP>\n</V3D>\n";
    }
    {
        TVistral3D window({QString::fromStdString(scene)});
        save(window, folder, "viewer_main_window");
        window.scene().saved = true;
        gl_driver_report report;
        window.gl_panel()->makeCurrent();
        report = read_gl_driver_report();
        window.gl_panel()->doneCurrent();
        TAboutFrm about(&window, report, true);
        save(about, folder, "viewer_about_box_opengl");
        about.Pages->setCurrentIndex(0);
        save(about, folder, "viewer_about_box_general");
        window.close();
    }
    TReportFrm statistics(nullptr, "Survey area.grd",
                          {"Grid file: Survey area.grd", "Columns = 40", "Rows = 30", "Minimum = 12.5",
                           "Maximum = 88.25", "Mean = 41.7"});
    save(statistics, folder, "viewer_statistics");
    TXMLErrorDlg errors(nullptr, "Errors in [" + scene + "]",
                        {"4: line 12 - Element GROUP does not carry attribute Name",
                         "9: line 20 - No declaration for element SURFACE"},
                        home.path().toStdString());
    save(errors, folder, "viewer_xml_errors");
    return 0;
}
