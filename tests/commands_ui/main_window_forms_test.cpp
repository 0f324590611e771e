// The forms of the main window at their designed sizes, and every item of
// its menus run once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QTextBrowser>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <map>
#include <set>

#include "app/ov2006/program_wiring.h"
#include "commands/dispatcher.h"
#include "commands/menu_definition.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "commands/ui/tree_form.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/about_box.h"
#include "striplogs/ui/ui_registration.h"
#include "widgets/editor_platform.h"
#include "core/ui/main_menu.h"
#include "core/ui/main_window.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/status_form.h"
#include "core/ui/topic_browser.h"
#include "core/ui/ui_services.h"
#include "tests/support/sample_project.h"
#include "tests/support/test_env.h"

namespace {

QString plain(QString text)
{
    // "&&" is a shown ampersand, a single "&" marks the shortcut.
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

std::string describe(const QWidget* w, const QString& text)
{
    std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) {
            name = p->objectName().toStdString() + "/" + name;
            break;
        }
    return name + " \"" + text.toStdString() + "\"";
}

// Inside a scroll area's viewport children may stand outside their
// parent: the area scrolls them into view.
bool scrolled(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p) return true;
    return false;
}

// The width an edit gives its text.
int edit_room(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 4; // the edit's own 2-pixel side margins
}

// Every shown child of the window that holds a text and is narrower or
// lower than that text, and every shown child that stands outside its
// parent, one line each.
std::vector<std::string> layout_faults(QWidget& window)
{
    std::vector<std::string> faults;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&window)) continue;
        if (w->objectName().startsWith("qt_")) continue; // the parts of Qt's own compound widgets
        const QFontMetrics fm = w->fontMetrics();
        QString text;
        int needed = 0, room = w->width();
        if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text();
            needed = fm.horizontalAdvance(text);
            room = edit_room(edit);
        } else if (const auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
            text = label->text();
            needed = fm.horizontalAdvance(plain(text));
            room = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
        } else if (const auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (qobject_cast<const QTabBar*>(w->parentWidget()) || qobject_cast<const QToolBar*>(w->parentWidget()))
                continue;
            text = button->text();
            needed = fm.horizontalAdvance(plain(text));
            if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
                needed += w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                          w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            else
                needed += 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        } else if (const auto* group = qobject_cast<QGroupBox*>(w)) {
            text = group->title();
            needed = fm.horizontalAdvance(plain(text));
        }
        if (!text.isEmpty() && (room < needed || w->height() < fm.height()))
            faults.push_back(describe(w, text) + ": " + std::to_string(w->width()) + "x" +
                             std::to_string(w->height()) + " for text " + std::to_string(needed) + "x" +
                             std::to_string(fm.height()));
        const QWidget* parent = w->parentWidget();
        if (parent && !scrolled(w) && !QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
            faults.push_back(describe(w, text) + ": outside its parent " +
                             parent->metaObject()->className() + " " + parent->objectName().toStdString());
    }
    return faults;
}

void expect_readable(QWidget& window, const std::string& what)
{
    window.show();
    QCoreApplication::processEvents();
    const std::vector<std::string> faults = layout_faults(window);
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << what << " at " << window.width() << "x" << window.height() << ":" << all;
}

struct MainWindowForms : ::testing::Test {
    project_dimension_values dims = test_env::utm_sample_project();

    void SetUp() override
    {
        test_env::fresh_user_folder();
        register_program_commands();
        product_code = "OV2006";
        batch_mode = false;
        experimental_mode = true;
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        set_locale_separators({".", ","});
        open_settings();
        settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
        // What the options dialogs read of every block: the colour names of
        // their colour items and the summary switch.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
        settings_store->write_bool("GENERAL", "MENU_SUMMARY", false);
        settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", true);
        settings_store->write_bool("GENERAL", "SPEED_BUTTONS_ON_TOP", true);
        settings_store->write_float("GENERAL", "H_MARGIN", 5);
        settings_store->write_float("GENERAL", "V_MARGIN", 2.5);
        settings_store->write_float("GENERAL", "H_RESOLUTION", 0.25);
        settings_store->write_integer("GENERAL", "X_RESOLUTION", 25);
        settings_store->write_integer("GENERAL", "Y_RESOLUTION", 25);
        settings_store->write_integer("GENERAL", "V_RESOLUTION", 25);
        global_obj = std::make_unique<TGlobalObj>();
        core_hooks().project_dimensions.current = [this]() -> project_dimension_values* { return &dims; };
        core_hooks().project_database.save_project_dimensions = [] {};
        bind_main_window_commands();
    }
    void TearDown() override
    {
        core_ui_hooks().main_menu = {};
        clear_registered_routines();
        test_env::reset_services();
        settings_store.reset();
    }
};

} // namespace

TEST_F(MainWindowForms, TheMainWindowIsReadableAtItsDesignedSizeAndAt1024x768)
{
    struct state {
        const char* name;
        bool dimensions, advanced;
        int page; // of the advanced pages
    };
    const state states[] = {
        {"collapsed", false, false, 0},
        {"dimensions", true, false, 0},
        {"advanced settings", true, true, 0},
        {"advanced statistics", true, true, 1},
    };
    const QSize sizes[] = {{1024, 720}, {1024, 768}};
    for (const bool utilities : {false, true}) {
        TOV window;
        if (utilities) window.switch_to_quenmark_utilities();
        else window.switch_to_borehole_manager();
        QCheckBox* display_box = nullptr;
        QCheckBox* advanced_box = nullptr;
        for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
            if (box->text() == "Display Project Dimensions") display_box = box;
            if (box->text() == "Show Advanced Options )") advanced_box = box;
        }
        ASSERT_NE(display_box, nullptr);
        ASSERT_NE(advanced_box, nullptr);
        auto* frame = window.findChild<TProjectDimensionsFrame*>("DimFrame");
        ASSERT_NE(frame, nullptr);
        for (const QSize& size : sizes)
            for (const state& s : states) {
                window.resize(size);
                display_box->setChecked(s.dimensions);
                advanced_box->setChecked(s.advanced);
                window.refresh_dimensions_frame();
                frame->AdvancedPages->setCurrentIndex(s.page);
                window.RefreshDimensions();
                expect_readable(window, std::string(utilities ? "utilities, " : "boreholes, ") + s.name);
                EXPECT_EQ(window.size(), size) << "the window fits a screen of that size";
                // The panel keeps its designed height: the frame fits it.
                EXPECT_EQ(window.findChild<QWidget*>("TopPanel")->height(),
                          !s.dimensions ? 24 : s.advanced ? 270 : 110)
                    << s.name;
                if (!s.dimensions) continue;
                // Every lattice field shows its whole number.
                for (QLineEdit* edit : {frame->x_min, frame->x_max, frame->x_spacing, frame->Xnodes, frame->Xrange,
                                        frame->y_min, frame->y_max, frame->y_spacing, frame->Ynodes, frame->Yrange,
                                        frame->z_min, frame->z_max, frame->z_spacing, frame->Znodes, frame->Zrange}) {
                    EXPECT_FALSE(edit->text().isEmpty()) << edit->objectName().toStdString();
                    EXPECT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
                    EXPECT_GE(edit_room(edit), edit->fontMetrics().horizontalAdvance(edit->text()))
                        << s.name << ": " << edit->objectName().toStdString();
                }
                if (s.advanced && s.page == 1) {
                    EXPECT_EQ(frame->SolidNodes->text(), QString::fromStdString(int_to_text_grouped(197LL * 236 * 287)))
                        << "the statistics page shows its values";
                    EXPECT_TRUE(frame->SolidNodes->isVisible());
                }
            }
        window.close();
        QCoreApplication::processEvents();
        open_settings();
        global_obj = std::make_unique<TGlobalObj>();
    }
}

TEST_F(MainWindowForms, TheDialogsOfTheMainWindowAreReadable)
{
    {
        TProjSizeForm form;
        form.DimFrame->load_from_settings();
        form.adjustSize();
        expect_readable(form, "Project Dimensions");
        form.DimFrame->AdvancedPages->setCurrentIndex(1);
        expect_readable(form, "Project Dimensions, statistics");
    }
    {
        TProjectPreviewForm form;
        expect_readable(form, "the preview");
    }
    {
        TProgInfoForm form;
        expect_readable(form, "About");
    }
    {
        TInfoBaseForm form(program_folder + "Help/InfoBase.txt");
        form.resize(form.sizeHint().expandedTo(QSize(640, 480)));
        expect_readable(form, "the topic browser");
    }
    {
        TStatusForm form;
        form.SetStatusText("Scanning logs ...");
        expect_readable(form, "the progress window");
    }
    {
        TAbortForm form;
        expect_readable(form, "Cancel Options");
    }
}

TEST_F(MainWindowForms, ScanDatasheetShowsItsThreeColumnPickers)
{
    TTreeForm form;
    form.set_grid_titles({"Easting", "Northing", "Elevation", "Value"});
    form.set_menu_name("SCAN_DATASHEET");
    ASSERT_TRUE(form.LoadMenu());
    expect_readable(form, "Scan Datasheet");
    EXPECT_EQ(form.windowTitle(), "Scan Datasheet for Project Dimensions ...");
    EXPECT_EQ(form.width(), 640);
    for (int n = 1; n <= 3; ++n) {
        QComboBox* list = form.input_column(n);
        ASSERT_TRUE(list->isVisible()) << n;
        // Shown whole inside the scroll box's view, not scrolled away.
        auto* area = qobject_cast<QAbstractScrollArea*>(form.findChild<QWidget*>("InputColumnsPanel")
                                                            ->findChild<QAbstractScrollArea*>());
        ASSERT_NE(area, nullptr);
        const QRect in_view(list->mapTo(area->viewport(), QPoint(0, 0)), list->size());
        EXPECT_TRUE(area->viewport()->rect().contains(in_view)) << "picker " << n << " is scrolled out of view";
        EXPECT_EQ(list->currentIndex() + 1, n);
    }
}

TEST_F(MainWindowForms, ThePreviewCaptionNeitherCoversTheSketchNorIsCut)
{
    // A fine lattice: "500 East/West Nodes x 600 North/South Nodes x 358
    // Vertical Nodes = 107,400,000 Total Voxels" is wider than the dialog's
    // first width.
    dims = test_env::utm_sample_project();
    dims.Xspacing = dims.Yspacing = 10;
    dims.Zspacing = 10;
    TProjectPreviewForm form;
    form.show();
    QCoreApplication::processEvents();
    const QImage picture = form.Image->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    // No sketch line runs through the band of the two text lines: the
    // grey and silver lines of the sketch are long runs of one exact
    // colour, which the text's glyphs never make.
    QFont font = form.Image->font();
    font.setPointSize(10);
    const QFontMetrics metrics(font);
    const int band = std::max(20, metrics.height()) + metrics.height();
    const QRgb line_colours[] = {qRgb(128, 128, 128), qRgb(192, 192, 192)};
    auto line_pixel = [&](int x, int y) {
        const QRgb c = picture.pixel(x, y) & 0xffffff;
        return c == (line_colours[0] & 0xffffff) || c == (line_colours[1] & 0xffffff);
    };
    int sketch_pixels = 0, sketch_in_band = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int run = 0;
        for (int y = 0; y < picture.height(); ++y) {
            run = line_pixel(x, y) ? run + 1 : 0;
            if (run < 16) continue;
            ++sketch_pixels;
            if (y - 15 < band) ++sketch_in_band;
        }
    }
    EXPECT_GT(sketch_pixels, 0) << "no sketch drawn";
    EXPECT_EQ(sketch_in_band, 0) << "a sketch line runs through the text";
    int rightmost_text = -1;
    for (int y = 0; y < band && y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 60) rightmost_text = std::max(rightmost_text, x);
    ASSERT_GE(rightmost_text, 0) << "no text drawn";
    EXPECT_LT(rightmost_text, picture.width() - 2) << "the text runs to the right edge: it is cut";
    // A narrower dialog does not cut it either: the dialog keeps its width.
    form.resize(200, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(form.Image->width(),
              metrics.horizontalAdvance(
                  "500 East/West Nodes x 600 North/South Nodes x 358 Vertical Nodes = 107,400,000 Total Voxels"));
}

namespace {

struct menu_entry {
    std::string where;
    QAction* action;
};

void collect(QMenu* menu, const std::string& path, std::vector<menu_entry>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const std::string where = path + " > " + plain(a->text()).toStdString();
        if (QMenu* sub = a->menu<QMenu*>()) {
            collect(sub, where, out);
            continue;
        }
        out.push_back({where, a});
    }
}

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(MainWindowForms, EveryMenuItemRunsItsCommandOrSaysOnceThatItIsNotBuilt)
{
    // Commands that write reports beside the project write them into a
    // folder of this test (there is no project here).
    struct in_folder {
        std::filesystem::path kept = std::filesystem::current_path();
        in_folder() { std::filesystem::current_path(test_env::make_folder("menu_items")); }
        ~in_folder() { std::filesystem::current_path(kept); }
    } scratch;
    // The grid model that the drainage and flow diagrams read by default:
    // a plane falling to the east.
    {
        grid_object slope;
        slope.set_dimensions({0, 40, 10, 5, 0, 40, 10, 5});
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) slope.set_node(i, j, 100 - 5.0 * i);
        std::filesystem::create_directories(samples_folder());
        ASSERT_FALSE(slope.save_to_file(samples_folder() + "/Untitled.grd").failed());
    }
    TOV window;
    window.switch_to_borehole_manager();
    window.resize(1024, 720);
    window.show();
    QCoreApplication::processEvents();

    // The options dialogs: what each item opens is recorded, and a menu
    // without a block of its own would be an empty dialog.
    main_window_command_services& hooks = core_ui_hooks().main_menu;
    std::vector<std::string> opened;
    std::vector<std::string> empty_dialogs;
    const auto real_options = hooks.show_menu_options;
    hooks.show_menu_options = [&](const std::string& menu) {
        opened.push_back(menu);
        {
            message_scope quiet;
            const menu_definition block = load_menu_definition(menu);
            if (!block.found || block.items.empty()) empty_dialogs.push_back(menu);
        }
        return real_options(menu);
    };
    // Any other modal window that a command opens is closed as it shows
    // and recorded with its title.
    std::vector<std::string> modal_windows;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal_windows.push_back(modal->windowTitle().toStdString());
            modal->close();
        }
    });
    closer.start(0);
    // The striplog layout designers, as the program registers them. The
    // forms run through run_modal_form (the designers among them) are recorded with their titles and not shown, as where
    // nobody can see them.
    register_striplogs_ui();
    std::vector<std::string> designer_forms;
    widgets_hooks().run_modal_form = [&](QDialog& form) {
        designer_forms.push_back(form.windowTitle().toStdString());
        return form_not_shown;
    };
    std::map<std::string, std::vector<std::string>> forms_of;

    std::vector<menu_entry> entries;
    for (QAction* top : window.menuBar()->actions())
        if (QMenu* menu = top->menu<QMenu*>()) collect(menu, plain(top->text()).toStdString(), entries);
    ASSERT_FALSE(entries.empty());

    std::set<std::string> not_built;
    int ran = 0;
    for (const menu_entry& e : entries) {
        if (!e.action->isEnabled()) continue;
        // The program's own ending is shown by its own tests.
        if (plain(e.action->text()) == "Close") continue;
        opened.clear();
        empty_dialogs.clear();
        modal_windows.clear();
        designer_forms.clear();
        message_scope messages;
        e.action->trigger();
        QCoreApplication::processEvents();
        if (!designer_forms.empty()) forms_of[e.where] = designer_forms;

        std::vector<std::string> texts = messages.texts();
        size_t not_available = 0;
        for (const std::string& t : texts) {
            EXPECT_FALSE(holds(t, "Unable to locate")) << e.where << ": " << t;
            if (holds(t, " is not available in this build.")) ++not_available;
        }
        EXPECT_TRUE(empty_dialogs.empty()) << e.where << " opened an empty options dialog";
        for (const std::string& title : modal_windows)
            EXPECT_NE(title, "TreeForm") << e.where << " showed an empty options dialog";
        if (not_available > 0) {
            // The one message, alone: no error before it, no dialog.
            EXPECT_EQ(texts.size(), 1u) << e.where << ": " << ::testing::PrintToString(texts);
            // The message names the command by the caption of the options
            // dialog that was shown, or by its name.
            EXPECT_TRUE(opened.empty() || holds(texts[0], opened[0].c_str()) ||
                        holds(texts[0], menu_block_caption(menu_definition_file::read(menu_definition_file_name()),
                                                           opened[0]).c_str()))
                << e.where << " showed options for a command that is not built";
            not_built.insert(e.where);
        } else {
            ++ran;
        }
    }
    closer.stop();
    widgets_hooks().run_modal_form = nullptr;
    // The Striplogs items open their layout designers, which run no
    // command when they were not left with Continue.
    const std::vector<std::string> designer_2d{"2-Dimensional Striplog Layout Options"};
    const std::vector<std::string> designer_3d{"3-Dimensional Striplog Layout Options"};
    EXPECT_EQ(forms_of["Striplogs > Single Log (2D) ..."], designer_2d);
    EXPECT_EQ(forms_of["Striplogs > Single Log (3D) ..."], designer_3d);
    EXPECT_EQ(forms_of["Striplogs > Multi-Log 3D ..."], designer_3d);
    for (const char* item : {"Striplogs > Single Log (2D) ...", "Striplogs > Multi-Log 3D ..."})
        EXPECT_EQ(not_built.count(item), 0u) << item;
    // Both outcomes occur; the items of the report's list are among the
    // commands not built yet, each with its one message.
    EXPECT_GT(ran, 0);
    for (const char* item : {"Experimental > Log Plan", "Experimental > Multilog Plan",
                             "Tools > Import Menu Settings ...", "Tools > Export Menu Settings  ..."})
        EXPECT_EQ(not_built.count(item), 1u) << item;
    // Built: they run their commands.
    for (const char* item : {"I-Data > Surface Map ...", "P-Data > Surface Map ..."})
        EXPECT_EQ(not_built.count(item), 0u) << item;
    window.close();
    QCoreApplication::processEvents();
}

TEST_F(MainWindowForms, TheAboutBoxShowsTheProgramsIconAndTheInstalledPage)
{
    // The installation's own page (Tables/about_quenmark.htm, copied
    // beside the program by the build) and the icon the program sets at
    // start-up.
    QApplication::setWindowIcon(program_icon());
    {
        TProgInfoForm form;
        const QPixmap icon = form.ProgramIcon()->pixmap();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(48, 48));
        // A painted picture: several colours, opaque in its middle.
        const QImage picture = icon.toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 3u);
        EXPECT_EQ(qAlpha(picture.pixel(24, 24)), 255);
        EXPECT_TRUE(form.HtmlViewer()->toPlainText().contains("Quenmark Geoscience Software"));
    }
    // Without an application icon the box still shows the program's own.
    QApplication::setWindowIcon(QIcon());
    TProgInfoForm form;
    EXPECT_FALSE(form.ProgramIcon()->pixmap().isNull());
}
