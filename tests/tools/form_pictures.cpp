// Pictures of the forms, to look at: the main window with its Help menu
// open, the main window's project-dimensions panel in each of its states
// with the Project Dimensions dialog, its preview and the datasheet scan's
// options, the about box, the topic browser over the installed topic list,
// the line type, symbol and pattern pickers with their library editors,
// range and import dialogs and index dialogs, the property dialog of every
// plot object kind (each page of it), the grid editor on a sample grid,
// and the option trees of menu blocks
// of the source tree's Tables/menus.txt. Every dialog is closed with
// Cancel.
//   form_pictures FOLDER [MENU_NAME...]
// The pictures are PNG files in FOLDER (made when missing); without menu
// names every block of menus.txt is shown. The program runs in a
// temporary HOME of its own, so no settings of the user are read or
// written, and with the offscreen Qt platform unless QT_QPA_PLATFORM
// names another.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "widgets/editor_platform.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "core/ui/about_box.h"
#include "core/ui/main_window.h"
#include "toolbox/toolbox_catalogue.h"
#include "toolbox/ui/reference_table_editor.h"
#include "toolbox/ui/toolbox_frame.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/topic_browser.h"
#include "datasheet/ui/wex_frame.h"
#include "gridding/ui/grid_editor_view.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotfile/ui/property_dialog.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/ui/kgl_forms.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "plotwindow/plot_window_tools.h"
#include "plotwindow/ui/plot_tool_dialogs.h"
#include "plotwindow/ui/library_index_dialog.h"
#include "plotwindow/ui/unit_cell_editors.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/support/sample_project.h"
#include <QLabel>
#include "striplogs/ui/striplog_2d_designer.h"
#include "striplogs/ui/striplog_3d_designer.h"

namespace fs = std::filesystem;

namespace {

fs::path out_folder;
int pictures = 0;

std::string file_part(const QString& text)
{
    std::string out;
    for (const QChar c : text) out += c.isLetterOrNumber() ? static_cast<char>(c.toLower().toLatin1()) : '_';
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "dialog" : out;
}

// Writes the picture under a running number and name.
void save_image(const QImage& picture, const std::string& name)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d_", ++pictures);
    const fs::path file = out_folder / (number + name + ".png");
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "form_pictures: cannot write %s\n", file.c_str());
        std::exit(1);
    }
    std::printf("%s\n", file.c_str());
}

// The widget as it shows now.
void save_picture(QWidget& w, const std::string& name)
{
    QCoreApplication::processEvents();
    save_image(w.grab().toImage(), name);
}

// Every page of the widget's page control, or the widget as it is.
void save_pages(QWidget& w, const std::string& name)
{
    auto* pages = w.findChild<QTabWidget*>();
    if (!pages) return save_picture(w, name);
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        save_picture(w, name + "_" + file_part(pages->tabText(p)));
    }
    pages->setCurrentIndex(0);
}

// Every form is shown at its size hint (at least 480 x 360 for the small
// pickers), pictured page by page and cancelled.
int picture_and_cancel(QDialog& form)
{
    form.resize(form.sizeHint().expandedTo(QSize(480, 360)));
    form.show();
    save_pages(form, file_part(form.windowTitle()));
    form.reject();
    form.hide();
    return form.result();
}

// The clip dialog and the paint program options, with the advanced panel
// shown.
void picture_plot_tool_dialogs()
{
    double x_min = 0, y_min = 0, x_max = 2500.5, y_max = 1200;
    show_clip_dialog(x_min, y_min, x_max, y_max);
    paint_export_options model(0, 0, 2500, 1200, 1);
    model.FormCreate();
    model.show_advanced = true;
    TOV2PaintForm paint(model);
    paint.ShowAdvanced->setChecked(true);
    paint.adjustSize();
    paint.show();
    save_picture(paint, "paint_program_options");
}

// The toolbox frame on every page, and the reference-table editor on the
// polygon table.
void picture_toolbox()
{
    TToolBoxFrame frame(nullptr);
    frame.resize(1200, 700);
    frame.BuildTree();
    frame.show();
    save_picture(frame, "toolbox_start");
    frame.ExpandButtonClick();
    for (const toolbox_entry& entry : toolbox_catalogue()) {
        if (std::string(entry.page) == "BlankPage") continue;
        const std::string caption = entry.caption;
        const auto found =
            frame.tree()->findItems(QString::fromStdString(caption), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) continue;
        frame.tree()->setCurrentItem(found.front());
        frame.TreeClick();
        save_picture(frame, "toolbox_" + file_part(QString::fromStdString(caption)));
    }
    TDataEditorForm editor(18, "");
    editor.editor().grid().SetCell(1, 1, "100");
    editor.editor().grid().SetCell(2, 1, "200");
    editor.show_grid();
    editor.show();
    save_picture(editor, "reference_table_editor_polygon");
    TDataEditorForm colours(2, "");
    colours.editor().grid().SetCell(1, 1, "Red");
    colours.editor().grid().SetCell(2, 1, "255");
    colours.show_grid();
    colours.show();
    save_picture(colours, "reference_table_editor_color_names");
}

// The window with its Help menu opened below the menu bar item (no
// hosted frames: their pages stay blank).
void picture_main_window()
{
    experimental_mode = true;  // every menu item
    settings_store->write_bool("GENERAL", "DISPLAY_PROJECT_SETTINGS", false);
    global_obj = std::make_unique<TGlobalObj>();
    TOV window;
    window.resize(1100, 560);
    window.show();
    QCoreApplication::processEvents();
    QMenu* help = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (QMenu* m = a->menu<QMenu*>(); m && m->objectName() == "help_") help = m;
    if (!help) return save_picture(window, "main_window");
    const QRect item = window.menuBar()->actionGeometry(help->menuAction());
    const QPoint at = window.menuBar()->mapTo(&window, item.bottomLeft());
    help->popup(window.mapToGlobal(at));
    QCoreApplication::processEvents();
    QImage picture = window.grab().toImage();
    QPainter p(&picture);
    p.drawPixmap(at, help->grab());
    p.end();
    help->hide();
    save_image(picture, "main_window_help_menu");
    window.close();
    QCoreApplication::processEvents();
    global_obj.reset();
}

// The main window with its project-dimensions panel in each of its
// states, on the Borehole Manager and the utilities page, at the designed
// size and at 1024 x 768; then the Project Dimensions dialog and the
// preview, over a project in UTM coordinates.
void picture_dimension_panel()
{
    static project_dimension_values dims;
    dims = test_env::utm_sample_project();
    core_hooks().project_dimensions.current = []() -> project_dimension_values* { return &dims; };
    core_hooks().project_database.save_project_dimensions = [] {};
    for (const bool utilities : {false, true}) {
        if (!settings_store) open_settings();
        settings_store->write_bool("GENERAL", "DISPLAY_PROJECT_SETTINGS", true);
        global_obj = std::make_unique<TGlobalObj>();
        TOV window;
        if (utilities) window.switch_to_quenmark_utilities();
        else window.switch_to_borehole_manager();
        QCheckBox* display = nullptr;
        QCheckBox* advanced = nullptr;
        for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
            if (box->text() == "Display Project Dimensions") display = box;
            if (box->text() == "Show Advanced Options )") advanced = box;
        }
        auto* frame = window.findChild<TProjectDimensionsFrame*>("DimFrame");
        if (!display || !advanced || !frame) continue;
        window.show();
        const std::string page = utilities ? "utilities" : "boreholes";
        for (const QSize size : {QSize(1024, 720), QSize(1024, 768)}) {
            const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
            window.resize(size);
            struct state {
                const char* name;
                bool shown, more;
                int tab;
            };
            for (const state st : {state{"collapsed", false, false, 0}, state{"dimensions", true, false, 0},
                                   state{"settings", true, true, 0}, state{"statistics", true, true, 1}}) {
                display->setChecked(st.shown);
                advanced->setChecked(st.more);
                window.refresh_dimensions_frame();
                frame->AdvancedPages->setCurrentIndex(st.tab);
                window.RefreshDimensions();
                save_picture(window, "main_window_" + page + "_" + st.name + "_" + at);
            }
        }
        window.close();
        QCoreApplication::processEvents();
    }
    if (!settings_store) open_settings();
    {
        TProjSizeForm form;
        form.DimFrame->load_from_settings();
        form.adjustSize();
        form.show();
        save_pages(form, "project_dimensions");
    }
    {
        dims.Xspacing = dims.Yspacing = 500;
        dims.Zspacing = 250;
        TProjectPreviewForm form;
        form.show();
        save_picture(form, "project_dimensions_preview");
    }
    {
        TTreeForm form;
        form.set_grid_titles({"Easting", "Northing", "Elevation", "Value"});
        form.set_menu_name("SCAN_DATASHEET");
        form.LoadMenu();
        form.show();
        save_picture(form, "scan_datasheet_options");
        form.close();
    }
    core_hooks().project_dimensions.current = nullptr;
    core_hooks().project_database.save_project_dimensions = nullptr;
    global_obj.reset();
}

void picture_about_box_and_topics(const std::string& source)
{
    {
        TProgInfoForm about;
        about.show();
        save_picture(about, "about_box");
    }
    TInfoBaseForm topics(source + "Help/InfoBase.txt");
    if (topics.load_topic_list()) topics.ExpandButtonClick();
    topics.show();
    save_picture(topics, "topic_browser");
}

void install_sample_painters(const std::string& system)
{
    value_box_painters& painters = commands_ui_hooks().painters;
    painters.line_type = [](QPainter& p, const QRect& r, const TLineTypeRec& t) { draw_line_type_cell(t, r, p); };
    painters.pattern = [system](QPainter& p, const QRect& r, const TPatternFillRec& f) {
        draw_pattern_sample(system + "ov_pat.pat", p, f, r.left(), r.top(), r.right(), r.bottom(), false);
    };
    painters.symbol = [system](QPainter& p, const QRect& r, int number, int colour) {
        draw_symbol_sample(system + "ov_sym.sym", number, colour, p, r.left(), r.top(), r.right(), r.bottom(), 10);
    };
}

void picture_pickers(const std::string& system)
{
    TLineTypeRec line{1, 1, 255};
    show_line_type_dialog(line);
    std::string symbols = system + "ov_sym.sym", patterns = system + "ov_pat.pat";
    int32_t number = 14, colour = 0;
    show_symbol_dialog(symbols, number, colour, true);
    TPatternFillRec fill;
    show_pattern_dialog(patterns, fill, nullptr, QRect());
}

// The graphics language compile dialog and the editor with a few lines
// and its help pane.
void picture_kgl_forms(const std::string& source)
{
    settings_store->write_string("AGL2VSK", "INPUT_FILE_NAME", source + "tests/data/kgl/every_keyword.agl");
    std::string plot;
    bool append = false;
    show_kgl_compile_dialog(plot, append);
    TKGLEditFrm editor(source + "tests/data/kgl/every_keyword.agl");
    editor.resize(1000, 600);
    run_modal_form(editor);
}

// The library dialogs of the pickers, on a copy of the installed
// libraries (the editors and the range dialogs are closed with Cancel, so
// nothing is written).
void picture_library_dialogs(const std::string& system, const fs::path& scratch)
{
    const std::string symbols = (scratch / "pictures.sym").string(), patterns = (scratch / "pictures.pat").string();
    std::error_code ignored;
    fs::copy_file(system + "ov_sym.sym", symbols, fs::copy_options::overwrite_existing, ignored);
    fs::copy_file(system + "ov_pat.pat", patterns, fs::copy_options::overwrite_existing, ignored);
    show_symbol_editor(14, symbols);
    show_pattern_editor(3, patterns);
    std::string source;
    int first = 1, last = 1, dest = 2;
    show_move_range_dialog(0, source, first, last, dest);
    source = symbols;
    show_move_range_dialog(1, source, first, last, dest);
    import_patterns(patterns);
    show_library_index(symbols, true);
    show_library_index(patterns, false);
}

void picture_object_dialogs(const fs::path& scratch)
{
    register_plot_object_dialogs();
    register_wex_text_rows_sheet();
    const std::string plot = (scratch / "every_kind.vs6").string();
    plot_objects_test::write_every_kind(plot);
    plot_objects_test::list_with_tree l;
    if (l.list.LoadFromFile(plot, false).failed()) {
        std::fprintf(stderr, "form_pictures: cannot read back %s\n", plot.c_str());
        std::exit(1);
    }
    for (int i = 0; i < l.list.Count(); ++i) l.list.GetItem(i)->EditProperties(nullptr);
}

// The grid editor on a 40 x 30 grid of a dome over a slope, in node
// editing mode.
void picture_grid_editor(const fs::path& scratch)
{
    grid_object g;
    g.set_dimensions({0, 390, 10, 40, 0, 290, 10, 30});
    for (int32_t i = 0; i < g.ncols; ++i)
        for (int32_t j = 0; j < g.nrows; ++j) {
            const double dx = i - 25.0, dy = j - 12.0;
            g.set_node(i, j, 100 * std::exp(-(dx * dx + dy * dy) / 60) + 2 * i);
        }
    const std::string file = (scratch / "dome.grd").string();
    if (g.save_to_file(file).failed()) {
        std::fprintf(stderr, "form_pictures: cannot write %s\n", file.c_str());
        std::exit(1);
    }
    TGridEditorForm form(0, datasheet_cells{});
    form.setWindowState(Qt::WindowNoState);
    form.resize(1100, 640);
    form.editor.dialogs.open_file = [&file](const std::string&, const std::string&) {
        return std::optional<std::string>(file);
    };
    form.FileOpenClick();
    form.ChangeButton->click();
    form.show();
    save_picture(form, "grid_editor");
    form.editor.modified = false;
    form.reject();
}

// The striplog layout designers with every item checked, the options of
// one item shown and, in the 3D one, that item's handle selected.
void picture_striplog_designers()
{
    {
        TBorePlot_2D_Design_Form form;
        form.show();
        form.check_all_action()->trigger();
        form.more_info(form.label(2));
        save_picture(form, "striplog_2d_designer");
        form.reject();
    }
    {
        TBorePlot_3D_Design_Form form;
        form.show();
        form.check_all_action()->trigger();
        form.more_info(form.box(1));
        form.shape(1)->SetSelected(true);
        save_picture(form, "striplog_3d_designer");
        form.reject();
    }
}

// The block names of a menu-definition file: its "[NAME] caption" lines.
std::vector<std::string> menu_names(const std::string& file)
{
    std::vector<std::string> names;
    const menu_definition_file text = menu_definition_file::read(file);
    for (const std::string& line : text.lines()) {
        const size_t close = line.find(']');
        if (line.size() > 1 && line[0] == '[' && close != std::string::npos) names.push_back(line.substr(1, close - 1));
    }
    return names;
}

void picture_option_trees(const std::string& menus, std::vector<std::string> names)
{
    if (names.empty()) names = menu_names(menus);
    for (const std::string& name : names) {
        TTreeForm form;
        if (!form.LoadMenu(load_menu_definition(name, menus))) {
            std::fprintf(stderr, "form_pictures: no menu [%s] in %s\n", name.c_str(), menus.c_str());
            std::exit(1);
        }
        form.show();
        save_picture(form, "options_" + file_part(QString::fromStdString(name)));
        form.close();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [MENU_NAME...]\n", argv[0]);
        return 2;
    }
    out_folder = fs::absolute(argv[1]);
    fs::create_directories(out_folder);
    std::string home = (fs::temp_directory_path() / "ov_form_pictures.XXXXXX").string();
    if (!::mkdtemp(home.data())) {
        std::fprintf(stderr, "form_pictures: cannot make a temporary HOME\n");
        return 1;
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const std::string source = plot_objects_test::source_root();
    program_folder = source;
    user_folder = home + "/Documents/Orvane2006/System/";
    fs::create_directories(user_folder);
    // A new settings file gets its defaults from the menu definitions, as
    // the program's does.
    core_hooks().create_default_settings = [] { create_default_settings(); };
    open_settings();
    install_sample_painters(source + "System/");
    widgets_hooks().run_modal_form = &picture_and_cancel;

    product_code = "OV2006";
    picture_main_window();
    picture_toolbox();
    picture_dimension_panel();
    if (!settings_store) open_settings();
    picture_about_box_and_topics(source);
    picture_pickers(source + "System/");
    picture_kgl_forms(source);
    picture_plot_tool_dialogs();
    picture_library_dialogs(source + "System/", home);
    picture_object_dialogs(home);
    picture_grid_editor(home);
    picture_striplog_designers();
    picture_option_trees(source + "Tables/menus.txt", std::vector<std::string>(argv + 2, argv + argc));

    widgets_hooks().run_modal_form = nullptr;
    commands_ui_hooks().painters = {};
    settings_store.reset();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    std::printf("form_pictures: %d pictures in %s\n", pictures, out_folder.c_str());
    return 0;
}
