// Pictures of the viewer's windows, to look at: the main window over a
// small scene, the about box on each of its pages, the statistics window
// and the XML error window, every option dialog in its dock and the
// pattern-table editor.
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
#include "viewer/window/ui/option_dialogs.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/strat_units.h"
#include "viewer/scene/surface_grids.h"
#include "widgets/editor_platform.h"

namespace {

// Writes a small scene to a temporary XML file, opens it in one viewer window and photographs that
// window, its dialogs and two free-standing report windows. main prepares the environment and the
// GL defaults, then builds the windows in turn. Every picture goes through save, which shows the
// widget, lets pending events run and grabs it into a PNG. option_dialog_pictures adds its objects
// to the scene of the same window, so it runs after the main window picture, which would otherwise
// show them too.
void save(QWidget& widget, const QString& folder, const char* name)
{
    widget.show();
    // Layout and paint events only arrive while events are processed. Each pass ends when the
    // queue is empty or after 20 ms, so the wait is at most about 400 ms.
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString path = folder + "/" + name + ".png";
    // The file type follows from the .png suffix. A picture that cannot be written is reported and
    // the run goes on to the next.
    if (!widget.grab().save(path)) std::fprintf(stderr, "viewer_pictures: cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Hangs a new T, built from its node and caption, under parent with its check box shown and
// ticked. The node takes over the object, so the returned reference is good only while the node
// keeps it.
template <class T>
T& add_object(scene_node& parent, const std::string& text)
{
    scene_node* node = parent.add_child(text);
    node->show_check_box = true;
    node->checked = true;
    auto object = std::make_unique<T>(node, text);
    // Taken before the move, which empties the pointer but leaves the object where it is.
    T& ref = *object;
    node->object = std::move(object);
    return ref;
}

// Each option dialog, opened on its own and pictured in the dock.
void option_dialog_pictures(TVistral3D& window, const QString& folder)
{
    scene_tree& tree = window.scene().tree;
    scene_node& data = tree.data_node();
    T3DElevGrid& grid = add_object<T3DElevGrid>(data, "Top of aquifer");
    // The ranges are set by hand and must agree with the bounds: 88.25 - 12.5 = 75.75. The filter
    // from 20 to 70 lies inside them.
    grid.ColorScheme = gcCold2Hot, grid.DataMin = grid.ColorMin = 12.5, grid.DataMax = grid.ColorMax = 88.25;
    grid.DataRange = grid.ColorRange = 75.75, grid.FilterMin = 20, grid.FilterMax = 70;
    T3DSolidModel& model = add_object<T3DSolidModel>(data, "Porosity");
    model.NX = 10, model.NY = 8, model.NZ = 5, model.XMax = 100, model.YMax = 80, model.ZMin = -10;
    model.ColorScheme = gcCold2Hot, model.DataMax = model.ColorMax = 0.4, model.DataRange = model.ColorRange = 0.4;
    // The slice goes under the model's own node, not under the data node like the model itself.
    T3DSlice& slice = add_object<T3DSlice>(*model.Node, "Slice");
    slice.SetOrientation(stHorz);
    // Index 2 is below all three grid counts of the model (10, 8 and 5), so it fits in whichever
    // direction the slice counts.
    slice.SliceIndex = 2;
    slice.UpdateCaption();
    T3DIsoSurface& iso = add_object<T3DIsoSurface>(data, "Plume");
    iso.ColorScheme = gcSolid, iso.DataMax = iso.ColorMax = 50, iso.DataRange = iso.ColorRange = 50, iso.IsoLevel = 10;
    iso.CapStyle = csContoured, iso.CapInterval = 5;
    T3DText& text = add_object<T3DText>(data, "Site name");
    T3DCones& cones = add_object<T3DCones>(data, "Wells");
    T3DSpheres& spheres = add_object<T3DSpheres>(data, "Samples");
    T3DStratUnit& unit = add_object<T3DStratUnit>(data, "Clay layer");
    T3DGroup& group = add_object<T3DGroup>(data, "Boreholes");
    T3DLegend& legend = add_object<T3DLegend>(tree.legends_node(), "Porosity");
    legend.SetColorScheme(gcCold2Hot), legend.SetMaximum(100), legend.SetInterval(10), legend.SetFontName("Arial");
    legend.SetFontSize(10);
    T3DPatLegend& pattern = add_object<T3DPatLegend>(tree.legends_node(), "Lithology");
    pattern.SetFontName("Arial");
    pattern.SetFontSize(10);
    // The nodes were added straight to the scene tree, so the view is rebuilt before any options
    // are opened.
    window.rebuild_tree_view();
    // Pairs each object with its picture's file name, without the suffix. The pointers stay good
    // through the loop because the nodes still hold the objects.
    const std::pair<T3DBase*, const char*> objects[] = {
        {&grid, "viewer_grid_options"},       {&model, "viewer_model_options"},
        {&slice, "viewer_slice_options"},     {&iso, "viewer_isosurface_options"},
        {&legend, "viewer_legend_options"},   {&pattern, "viewer_pattern_legend_options"},
        {&cones, "viewer_cone_options"},      {&spheres, "viewer_sphere_options"},
        {&text, "viewer_text_options"},       {&unit, "viewer_strat_unit_options"},
        {&group, "viewer_transparency_options"}};
    // The same dock form shows one dialog after another, so it is closed after each picture before
    // the next is opened.
    TDockForm* dock = window.dock_form();
    for (const auto& [object, name] : objects) {
        window.ShowNodeOptions(object->Node);
        save(*dock, folder, name);
        dock->close();
    }
    window.show_custom_view_dialog();
    save(*dock, folder, "viewer_custom_view");
    dock->close();
    window.show_dimensions_dialog();
    save(*dock, folder, "viewer_dimensions");
    dock->close();
    window.show_lighting_dialog();
    save(*dock, folder, "viewer_lighting");
    dock->close();
    // Two patterns give the table editor rows to show.
    window.scene().lithology.AddPattern("Sand", 0x00C0FF, true, 2.5);
    window.scene().lithology.AddPattern("Clay", 0x808080, true, 1.0);
    // The hook stands in for running the editor modally: it takes the picture and answers Rejected
    // at once, so nobody has to close the form. It holds folder by reference and is therefore
    // cleared before this function returns.
    widgets_hooks().run_modal_form = [&folder](QDialog& form) {
        save(form, folder, "viewer_table_editor");
        return static_cast<int>(QDialog::Rejected);
    };
    window.EditPatternTable(window.scene().lithology, gcLithology);
    widgets_hooks().run_modal_form = nullptr;
}

} // namespace

// Returns 2 when no folder is given, 1 when the rendering context check fails and 0 once the run
// reaches its end.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_pictures FOLDER\n");
        return 2;
    }
    // Deleted with its contents when main returns, so it has to outlive everything that uses HOME.
    // XDG_CONFIG_HOME is unset as well because it would take precedence over the .config folder in
    // HOME.
    QTemporaryDir home;
    ::setenv("HOME", qPrintable(home.path()), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // The driver choice and the default surface format come before the QApplication, so that GL
    // surfaces created later start from them.
    select_gl_driver(true);
    QSurfaceFormat::setDefaultFormat(gl_panel_surface_format(24, 32, 0));
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    program_folder = std::string(OV_OUTPUT_DIR) + "/";
    // An empty string means the check passed; otherwise it holds the reason.
    const std::string failure = check_rendering_context();
    if (!failure.empty()) {
        std::fprintf(stderr, "viewer_pictures: %s\n", failure.c_str());
        return 1;
    }
    const std::string scene = home.path().toStdString() + "/Survey area.xml";
    {
        // The inner block closes the stream, so the text is fully on disk before the window opens
        // the file.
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
        // GL values can only be read while a context is current, so the panel's context is
        // borrowed for the query and then released.
        window.gl_panel()->makeCurrent();
        report = read_gl_driver_report();
        window.gl_panel()->doneCurrent();
        TAboutFrm about(&window, report, true);
        // Pictured first on the page it opens with, then again after page 0 is selected.
        save(about, folder, "viewer_about_box_opengl");
        about.Pages->setCurrentIndex(0);
        save(about, folder, "viewer_about_box_general");
        option_dialog_pictures(window, folder);
        // The option pictures added objects and patterns, so the scene is marked saved again
        // before the window closes.
        window.scene().saved = true;
        window.close();
    }
    // The viewer window is already destroyed here, so both report windows are made without a
    // parent.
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
