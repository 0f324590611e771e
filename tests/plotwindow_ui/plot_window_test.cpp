// The plot window under the offscreen platform: shown through the entry
// the other subsystems use, its picture painted from the plot, zoom,
// best fit and stretch, the exaggeration dialog and the "VE" panel,
// Copy Image read back from the clipboard, Open with an older file, the
// close query and the files it deletes, the Window menu, Tile and the
// magnifier.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QHelpEvent>
#include <QToolTip>

#include <cstdlib>
#include <filesystem>

#include "commands/program_routines.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/ui_services.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "plotfile/plot_export.h"
#include "plotfile/plot_format.h"
#include "plotwindow/ui/magnifier.h"
#include "plotwindow/ui/plot_window.h"
#include "tests/plotwindow/plot_window_fixture.h"
#include "tests/widgets/editor_test_support.h"

namespace fs = std::filesystem;
using namespace plot_window_test;

namespace {

struct PlotWindowForm : plot_window_fixture {
    void TearDown() override
    {
        // Collected first: a window takes its menus, top-level widgets too,
        // with it.
        std::vector<TVS2DFrm*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TVS2DFrm*>(w)) windows.push_back(f);
        for (TVS2DFrm* f : windows) delete f;
        plot_window_fixture::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    static QRgb at(const TVS2DFrm& w, int x, int y) { return w.image_buffer().pixel(x, y) & 0xFFFFFF; }
    static QAction* item(QWidget* w, const QString& menu, const QString& caption)
    {
        for (QAction* top : static_cast<QMainWindow*>(w)->menuBar()->actions())
            if (top->text() == menu && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text() == caption) return a;
        return nullptr;
    }
    // The window's plot pixel of a world point.
    static QPoint pixel(TVS2DFrm& w, double x, double y)
    {
        const plot_view& v = w.model().view;
        return {v.pixel_x(x, w.pixels_per_inch()), v.pixel_y(y, w.pixels_per_inch())};
    }
};

TEST_F(PlotWindowForm, ShowsThePlotFittedKeepingTheAspect)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    ASSERT_NE(w, nullptr);
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->property("ov_plot_window").toBool());
    EXPECT_EQ(w->windowTitle().toStdString(), "1.Vistral: - " + in("map.vs6"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->width(), static_cast<int>(std::nearbyint(area.width() * 0.9)));
    EXPECT_EQ(w->height(), static_cast<int>(std::nearbyint(area.height() * 0.9)));
    // The picture fills the image control and shows the plot at one scale.
    EXPECT_EQ(w->image_buffer().size(), w->image_control()->size());
    EXPECT_TRUE(w->model().drawn);
    EXPECT_TRUE(w->model().view.keep_aspect);
    EXPECT_DOUBLE_EQ(w->model().view.horizontal_scale, w->model().view.vertical_scale);
    const QPoint inside = pixel(*w, 150, 75), outside = pixel(*w, 100, 120);
    EXPECT_EQ(at(*w, inside.x(), inside.y()), 0x00FF00u);
    EXPECT_EQ(at(*w, outside.x(), outside.y()), 0xFFFFFFu);
    EXPECT_EQ(w->ve_panel()->text(), "VE: 1.00");
    // The layer list shows the plot's layers.
    EXPECT_EQ(w->model().layers.node(0).name, "Default");
}

TEST_F(PlotWindowForm, BatchModeShowsOnlyWithTheDisplaySetting)
{
    write_sample_plot(in("map.vs6"));
    batch_mode = true;
    EXPECT_EQ(show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false), nullptr);
    settings_store->write_bool("GENERAL", "2D_DISPLAY", true);
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    ASSERT_NE(w, nullptr);
    batch_mode = false;
    // A missing file: an empty window with the name in its caption.
    TVS2DFrm* empty = show_plot_window(in("none.vs6"), 0.5, 0.5, 0, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->windowTitle().toStdString(), "2.Vistral: - " + in("none.vs6"));
    EXPECT_EQ(empty->model().plot.Count(), 0);
    EXPECT_DOUBLE_EQ(empty->model().view.exaggeration, 1.0);
}

TEST_F(PlotWindowForm, TheRoutineOfTheOtherSubsystems)
{
    register_plot_window();
    const auto* show = find_routine(routine::show_plot_window);
    ASSERT_NE(show, nullptr);
    // A command's temporary plot is handed over: closing deletes it.
    const std::string temp = make_temp_file_name("Plot");
    write_sample_plot(temp);
    (*show)(temp, 0.9, 0.9, 1.0);
    // The main window's empty window: no file.
    (*show)("", 0.9, 0.9, 1.0);
    settle();
    std::vector<TVS2DFrm*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TVS2DFrm*>(w)) windows.push_back(f);
    ASSERT_EQ(windows.size(), 2u);
    TVS2DFrm* shown = windows[0]->model().file_name == temp ? windows[0] : windows[1];
    TVS2DFrm* empty = shown == windows[0] ? windows[1] : windows[0];
    EXPECT_TRUE(shown->model().delete_file_on_close);
    EXPECT_EQ(shown->windowTitle().endsWith(" - Untitled"), true);
    EXPECT_EQ(empty->model().file_name, "");
    EXPECT_FALSE(empty->model().delete_file_on_close);
    messages->answer = dialog_result::no;
    EXPECT_TRUE(shown->close());
    EXPECT_FALSE(fs::exists(temp));
    ASSERT_EQ(messages->questions.size(), 1u);
    EXPECT_EQ(messages->questions[0].text, "Do you want to save the changes to [Untitled]?");
}

TEST_F(PlotWindowForm, ZoomBestFitAndStretch)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    const double whole_scale = w->model().view.horizontal_scale;
    // A zoom drag around x 50..100, y 25..50.
    w->Zoom1Click();
    EXPECT_TRUE(w->zoom_mode());
    const QPoint a = pixel(*w, 50, 25), b = pixel(*w, 100, 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(a), QPointF(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->image_control(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(b), QPointF(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->image_control(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(b), QPointF(b), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w->image_control(), &release);
    const plot_view& v = w->model().view;
    EXPECT_LT(v.horizontal_scale, whole_scale / 3);
    // Within two pixels of the drag's start at the scale it was made at.
    EXPECT_NEAR(v.x_min, 50, 2 * whole_scale / w->pixels_per_inch());
    EXPECT_NEAR(v.y_min, 25, 2 * whole_scale / w->pixels_per_inch());
    // Zoomed in, a pixel near the left of the picture is inside the green
    // rectangle, not the white margin.
    EXPECT_EQ(at(*w, 5, w->image_buffer().height() - 5), 0x00FF00u);
    // Best Fit: the whole plot again.
    w->BestFit1Click();
    EXPECT_DOUBLE_EQ(v.horizontal_scale, whole_scale);
    EXPECT_NEAR(v.x_min, -1, 1e-9);
    // Stretch: the plot fills the picture both ways; the panel shows the ratio.
    w->FitToWindowOptionClick();
    EXPECT_FALSE(v.keep_aspect);
    const double ratio = v.horizontal_scale / v.vertical_scale;
    EXPECT_EQ(w->ve_panel()->text().toStdString(), exaggeration_panel_text(ratio));
    const QPoint top_right = pixel(*w, 200, 100);
    EXPECT_LT(top_right.y(), 10);
    EXPECT_GT(top_right.x(), w->image_buffer().width() - 10);
    const QPoint near_corner = pixel(*w, 190, 95);
    EXPECT_EQ(at(*w, near_corner.x(), near_corner.y()), 0x00FF00u);
}

TEST_F(PlotWindowForm, ExaggerationDialogAndPanel)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    editor_test::form_driver driver([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Vertical Exaggeration");
        auto* edit = d.findChild<QLineEdit*>("Exaggeration");
        EXPECT_EQ(edit->text(), "1.000");
        edit->setText("2");
        return editor_test::press_ok(d);
    });
    w->ExaggerationButtonClick();
    EXPECT_EQ(w->ve_panel()->text(), "VE: 2.00");
    const plot_view& v = w->model().view;
    EXPECT_NEAR(v.horizontal_scale / v.vertical_scale, 2.0, 1e-9);
    // The whole plot fits at the exaggeration: twice as wide as tall, it
    // is as tall as wide on screen.
    const QPoint lower_left = pixel(*w, 0, 0), upper_right = pixel(*w, 200, 100);
    EXPECT_NEAR(upper_right.x() - lower_left.x(), lower_left.y() - upper_right.y(), 2);
}

// A small section: a ground line 200 long, a borehole 40 deep at x 10
// (blue) and its name, 10 units high (red).
std::string write_section_plot(const std::string& file)
{
    g_primal_object w(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    w.begin_plot(file);
    w.write_line(0, solid_line(blue), 0, 0, 200, 0, true);
    w.write_line(0, solid_line(blue), 10, -40, 10, 0, true);
    const text_fields name{.TextHeight = 10, .HAlign = 1, .VAlign = 1, .Foreground = 255, .Text = "BH-01"};
    double l, t, r, b;
    w.write_text(0, {100, 10}, name, l, t, r, b, true);
    w.finish();
    return file;
}

// The box of the pixels near one colour (0xRRGGBB, each channel within
// the tolerance, so that smoothed edges count); empty when there are none.
QRect colour_box(const QImage& image, QRgb colour, int tolerance = 60)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < tolerance && std::abs(qGreen(p) - qGreen(colour)) < tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) < tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(PlotWindowForm, ExaggerationStretchesTheGeometryNotTheText)
{
    write_section_plot(in("section.vs6"));
    TVS2DFrm* w = show_plot_window(in("section.vs6"), 0.9, 0.9, 1.0, false);
    ASSERT_NE(w, nullptr);
    settle();
    const int ppi = w->pixels_per_inch();
    const plot_view& v = w->model().view;
    // The name's height in drawing units across: pixels times units per pixel.
    const auto text_height = [&] { return colour_box(w->image_buffer(), 0xFF0000u, 200).height() * v.horizontal_scale / ppi; };
    const double plain = text_height();
    ASSERT_GT(plain, 3.0);
    // The whole drawing lies in the picture: the name's top is half its
    // height across above its centre, less in world units at an exaggeration.
    const auto whole_drawing_visible = [&] {
        const QSize size = w->image_buffer().size();
        const QPoint a = pixel(*w, 0, -40), b = pixel(*w, 200, 10 + 5 * v.vertical_scale / v.horizontal_scale);
        return a.x() >= 0 && b.x() <= size.width() && b.y() >= 0 && a.y() <= size.height();
    };
    EXPECT_TRUE(whole_drawing_visible());

    editor_test::form_driver driver([](QDialog& d) {
        d.findChild<QLineEdit*>("Exaggeration")->setText("8");
        return editor_test::press_ok(d);
    });
    w->ExaggerationButtonClick();
    EXPECT_NEAR(v.horizontal_scale / v.vertical_scale, 8.0, 1e-9);
    EXPECT_TRUE(whole_drawing_visible());
    // The borehole, 40 deep, is drawn 8 times 40 units (across) high.
    const int hole_x = pixel(*w, 10, 0).x();
    const QRect hole = colour_box(w->image_buffer().copy(hole_x - 2, 0, 5, w->image_buffer().height()), 0x0000FFu);
    EXPECT_NEAR(hole.height() * v.horizontal_scale / ppi, 320, 2 * v.horizontal_scale / ppi);
    // The name keeps its height and is drawn.
    EXPECT_NEAR(text_height(), plain, 0.15 * plain);

    // Zoomed in, Best Fit and Zoom Out bring the whole drawing back, at the
    // exaggeration.
    const auto zoom_in = [&] {
        w->ZoomToRect(pixel(*w, 80, -15), pixel(*w, 120, 5));
        EXPECT_FALSE(whole_drawing_visible());
    };
    zoom_in();
    w->BestFit1Click();
    EXPECT_TRUE(whole_drawing_visible());
    EXPECT_NEAR(v.horizontal_scale / v.vertical_scale, 8.0, 1e-9);
    EXPECT_NEAR(text_height(), plain, 0.15 * plain);
    zoom_in();
    w->ZoomOutButtonClick();
    EXPECT_TRUE(whole_drawing_visible());
    EXPECT_NEAR(v.horizontal_scale / v.vertical_scale, 8.0, 1e-9);
}

// The PNG export of the plot's window from (x_min, y_min) to (x_max,
// y_max) at 20 units an inch across, 96 pixels an inch, at the
// exaggeration; the picture file is removed once read.
QImage export_png_at(const std::string& plot, double ve, double x_min, double x_max, double y_min, double y_max)
{
    plot_image_request r;
    r.plot_file = plot;
    r.image_file = plot + ".png";
    r.kind = image_png;
    r.x_scale = 20;
    r.y_scale = 20 / ve;
    r.pixels_per_inch = 96;
    r.x_min = x_min;
    r.x_max = x_max;
    r.y_min = y_min;
    r.y_max = y_max;
    r.width_pixels = static_cast<int>((r.x_max - r.x_min) / r.x_scale * 96);
    r.height_pixels = static_cast<int>((r.y_max - r.y_min) / r.y_scale * 96);
    r.vertical_exaggeration = ve;
    EXPECT_FALSE(render_plot_to_image_file(r));
    QImage image(QString::fromStdString(r.image_file));
    fs::remove(r.image_file);
    return image;
}

TEST_F(PlotWindowForm, PngExportOfAnExaggeratedSectionHasTextOfItsSize)
{
    write_section_plot(in("section.vs6"));
    // The section at VE 1 and 8.
    const auto export_at = [&](double ve) { return export_png_at(in("section.vs6"), ve, -5, 205, -45, 20); };
    const QImage plain = export_at(1), stretched = export_at(8);
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(stretched.isNull());
    const QRect a = colour_box(plain, 0xFF0000u, 200), b = colour_box(stretched, 0xFF0000u, 200);
    // 10 units at 20 units an inch: 48 pixels of em, whatever the VE.
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NEAR(b.height(), a.height(), 0.1 * a.height());
    EXPECT_NEAR(b.width(), a.width(), 0.1 * a.width());
    // The borehole (left of x 35, 4.8 pixels a unit) is 8 times as long.
    const QRect hole_a = colour_box(plain.copy(0, 0, 192, plain.height()), 0x0000FFu);
    const QRect hole_b = colour_box(stretched.copy(0, 0, 192, stretched.height()), 0x0000FFu);
    EXPECT_NEAR(hole_b.height(), 8.0 * hole_a.height(), 16);
}

// A colour legend 100 across and 60 up, labelled 100, 80, ... 0 in black
// right of its colour column, without title, border or ticks; a blue
// line along its foot.
std::string write_legend_plot(const std::string& file)
{
    g_primal_object w(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    w.begin_plot(file);
    w.write_line(0, solid_line(blue), 0, 0, 100, 0, true);
    plot_color_legend_payload legend;
    legend.x_max = 100;
    legend.y_max = 60;
    legend.PlotTitle = false;
    legend.PlotBorder = false;
    legend.ZMin = 0;
    legend.ZMax = 100;
    legend.ContourInterval = 20;
    legend.ManualDecimals = true;
    legend.Decimals = 0;
    w.write_color_legend(legend, true);
    w.finish();
    return file;
}

// The height in pixels of the topmost dark run of rows right of the
// column x (the first label of a legend).
int first_label_height(const QImage& image, int from_x)
{
    int first = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        for (int x = std::max(0, from_x); x < image.width() && !dark; ++x) {
            const QRgb p = image.pixel(x, y);
            dark = qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110;
        }
        if (dark && first < 0) first = y;
        if (!dark && first >= 0) return y - first;
    }
    return first < 0 ? 0 : image.height() - first;
}

TEST_F(PlotWindowForm, LegendLabelsKeepTheirSizeAtAnExaggeration)
{
    write_legend_plot(in("legend.vs6"));
    const auto export_at = [&](double ve) { return export_png_at(in("legend.vs6"), ve, -5, 105, -5, 65); };
    // The labels start 10 units in: 5 + 10 units at 4.8 pixels a unit.
    const int labels_x = 72;
    const QImage plain = export_at(1), stretched = export_at(8);
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(stretched.isNull());
    const int a = first_label_height(plain, labels_x), b = first_label_height(stretched, labels_x);
    ASSERT_GT(a, 10);
    EXPECT_NEAR(b, a, 0.15 * a) << "at VE 8 the first label is " << b << " pixels high, at VE 1 " << a;

    // The window: the label keeps its height across when the exaggeration
    // box sets 8.
    TVS2DFrm* w = show_plot_window(in("legend.vs6"), 0.9, 0.9, 1.0, false);
    ASSERT_NE(w, nullptr);
    settle();
    const plot_view& v = w->model().view;
    const int ppi = w->pixels_per_inch();
    const auto label_height = [&] {
        return first_label_height(w->image_buffer(), pixel(*w, 10, 0).x()) * v.horizontal_scale / ppi;
    };
    const double before = label_height();
    ASSERT_GT(before, 2.0);
    editor_test::form_driver driver([](QDialog& d) {
        d.findChild<QLineEdit*>("Exaggeration")->setText("8");
        return editor_test::press_ok(d);
    });
    w->ExaggerationButtonClick();
    ASSERT_NEAR(v.horizontal_scale / v.vertical_scale, 8.0, 1e-9);
    EXPECT_NEAR(label_height(), before, 0.15 * before);
}

TEST_F(PlotWindowForm, CopyImageGoesToTheClipboard)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    QGuiApplication::clipboard()->clear();
    w->CopyImage1Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), w->image_buffer().size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), w->image_buffer().convertToFormat(QImage::Format_RGB32));
}

TEST_F(PlotWindowForm, OpenConvertsAnOlderFile)
{
    const std::string script = source_root() + "tests/plotwindow/make_old_plots.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + folder + "'").c_str()), 0);
    std::vector<option_file_chooser> dialogs;
    commands_ui_hooks().file_chooser = [&](const option_file_chooser& c, std::string& chosen) {
        dialogs.push_back(c);
        chosen = c.kind == option_file_chooser::mode::open_file ? in("e_shapes.vs6") : in("converted.vs6");
        return true;
    };
    TVS2DFrm* w = show_plot_window("", 0.9, 0.9, 1.0, false);
    settle();
    messages->answer = dialog_result::yes;
    w->OpenOptionClick();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].filter, "Vistral2D (*.vs6)|*.vs6|Old Vistral2D (*.vsk)|*.vsk|All files (*.*)|*.*");
    EXPECT_TRUE(dialogs[0].must_exist);
    EXPECT_EQ(dialogs[1].filter, "Vistral2D (*.vs6)|*.vs6");
    EXPECT_EQ(dialogs[1].default_extension, "vs6");
    EXPECT_EQ(w->model().file_name, in("converted.vs6"));
    EXPECT_GT(w->model().plot.Count(), 0);
    EXPECT_EQ(w->windowTitle().toStdString(), "1.Vistral: - " + in("converted.vs6"));
    EXPECT_EQ(read_plot_signature(in("converted.vs6")), plot_signature_current);
    // Save writes the current file in place; no dialog.
    w->model().modified = true;
    w->Save1Click();
    EXPECT_FALSE(w->model().modified);
    EXPECT_EQ(dialogs.size(), 2u);
    // Closing an unmodified user file deletes nothing.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(fs::exists(in("converted.vs6")));
    EXPECT_TRUE(fs::exists(in("e_shapes.vs6")));
}

TEST_F(PlotWindowForm, SaveAsOfAnEmptyPlotIsRefused)
{
    editor_test::beep_counter beeps;
    TVS2DFrm* w = show_plot_window("", 0.9, 0.9, 1.0, false);
    w->SaveAsClick();
    EXPECT_EQ(beeps.count, 1);
    ASSERT_FALSE(messages->messages.empty());
    EXPECT_NE(messages->messages.back().second.find("No Vistral file has been loaded."), std::string::npos);
}

TEST_F(PlotWindowForm, CloseQueryCancelKeepsTheWindow)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    w->model().modified = true;
    messages->answer = dialog_result::cancel;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    messages->answer = dialog_result::no;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(fs::exists(in("map.vs6")));
}

TEST_F(PlotWindowForm, WindowMenuAndTile)
{
    write_sample_plot(in("map.vs6"));
    std::vector<TVS2DFrm*> windows;
    for (int i = 0; i < 3; ++i) windows.push_back(show_plot_window(in("map.vs6"), 0.5, 0.5, 1.0, false));
    settle();
    // The Window menu of the first: Tile, Data Window, then the others.
    QMenu* menu = windows[0]->window_menu();
    windows[0]->WindowOptionClick();
    windows[0]->WindowOptionClick();  // built afresh each time it opens
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    const QString name = QString::fromStdString(in("map.vs6"));
    EXPECT_EQ(captions, (QStringList{"&Tile", "Data Window", "&1 2.Vistral: - " + name, "&2 3.Vistral: - " + name}));
    // Tile: 3 windows in 2 columns and 2 rows of the work area.
    windows[2]->showMinimized();
    windows[0]->TileOptionClick();
    settle();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<QRect> frames;
    for (TVS2DFrm* w : windows) {
        EXPECT_FALSE(w->isMinimized());
        frames.push_back(w->frameGeometry());
    }
    for (const QRect& r : frames) {
        EXPECT_EQ(r.width(), area.width() / 2);
        EXPECT_EQ(r.height(), area.height() / 2);
    }
    EXPECT_EQ(frames[0].topLeft(), area.topLeft());
    EXPECT_EQ(frames[1].left(), area.left() + area.width() / 2);
    EXPECT_EQ(frames[2].top(), area.top() + area.height() / 2);
    // Each picture was fitted to its new size.
    for (TVS2DFrm* w : windows) EXPECT_EQ(w->image_buffer().size(), w->image_control()->size());
}

TEST_F(PlotWindowForm, MagnifierShowsWhatLiesUnderIt)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    TMagFrm* mag = w->magnifier();
    EXPECT_FALSE(mag->isVisible());
    EXPECT_DOUBLE_EQ(mag->magnification(), 2.0);
    EXPECT_EQ(mag->size(), QSize(300, 300));
    w->Magnifier1Click();
    EXPECT_TRUE(mag->isVisible());
    // Over the white margin above the plot it shows white; over the
    // rectangle, green.
    mag->resize(40, 40);
    const QPoint inside = pixel(*w, 150, 50);
    mag->move(inside - QPoint(20, 20));
    QImage picture = mag->magnified_picture();
    ASSERT_EQ(picture.size(), QSize(40, 40));
    EXPECT_EQ(picture.pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
    const QPoint above = pixel(*w, 100, 120);
    mag->move(above - QPoint(20, 20));
    picture = mag->magnified_picture();
    EXPECT_EQ(picture.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    // 0.5X takes a region twice its size. With the magnifier's centre 10
    // pixels left of the plot's left edge, its pixel 30 shows 5 pixels
    // left of the edge at 2X (white), 10 pixels right of it at 0.5X.
    const QPoint edge = pixel(*w, 0, 50);
    mag->move(edge - QPoint(30, 20));
    picture = mag->magnified_picture();
    EXPECT_EQ(picture.pixel(30, 20) & 0xFFFFFF, 0xFFFFFFu);
    mag->ChangeMag(0.5);
    picture = mag->magnified_picture();
    EXPECT_EQ(picture.pixel(30, 20) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(picture.pixel(15, 20) & 0xFFFFFF, 0xFFFFFFu);
    // A close request hides it; the window shows it again.
    EXPECT_TRUE(mag->close() || !mag->isVisible());
    EXPECT_FALSE(mag->isVisible());
    w->Magnifier1Click();
    EXPECT_TRUE(mag->isVisible());
}

TEST_F(PlotWindowForm, SidePanelClosesToOnePixelWithoutRefitting)
{
    write_sample_plot(in("map.vs6"));
    TVS2DFrm* w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
    settle();
    const double scale = w->model().view.horizontal_scale;
    const int image_width = w->image_control()->width();
    w->BitBtn1Click(false);
    settle();
    EXPECT_LE(w->side_panel()->width(), 1);
    EXPECT_GT(w->image_control()->width(), image_width + 100);
    // The picture grows with the control; the scales stay.
    EXPECT_EQ(w->image_buffer().size(), w->image_control()->size());
    EXPECT_DOUBLE_EQ(w->model().view.horizontal_scale, scale);
    w->BitBtn1Click(true);
    settle();
    EXPECT_EQ(w->side_panel()->width(), 156);
    EXPECT_EQ(w->image_buffer().size(), w->image_control()->size());
}

TEST_F(PlotWindowForm, LaterItemsSayTheyAreNotAvailable)
{
    TVS2DFrm* w = show_plot_window("", 0.9, 0.9, 1.0, false);
    // Legend draws through a routine of the diagrams, which this test
    // program does not register.
    for (const auto& [menu, caption, name] : {std::tuple{"&Utilities", "&Legend...", "Legend"}}) {
        QAction* a = item(w, menu, caption);
        ASSERT_NE(a, nullptr) << caption;
        messages->messages.clear();
        a->trigger();
        EXPECT_EQ(messages->texts(), std::vector<std::string>{std::string(name) + " is not available in this build."});
    }
    QAction* copy_image = item(w, "&Edit", "&Copy Image");
    ASSERT_NE(copy_image, nullptr);
    EXPECT_TRUE(copy_image->shortcut().isEmpty());
    EXPECT_EQ(item(w, "&Edit", "Copy")->shortcut(), QKeySequence("Ctrl+C"));
}

TEST(PlotWindowHints, EveryHintOfTheApplicationIsHeldTo120Pixels)
{
    EXPECT_EQ(width_limited_hint(""), "");
    EXPECT_EQ(width_limited_hint("Open & plot <file>"),
              "<table width=\"120\"><tr><td>Open &amp; plot &lt;file&gt;</td></tr></table>");
    install_hint_width_limit();
    install_hint_width_limit();
    QWidget hinted;
    hinted.setToolTip("Magnify: Enlarge a portion of the display.");
    hinted.show();
    QHelpEvent on_hinted(QEvent::ToolTip, QPoint(1, 1), hinted.mapToGlobal(QPoint(1, 1)));
    // The filter shows the hint itself and takes the event.
    EXPECT_TRUE(QApplication::sendEvent(&hinted, &on_hinted));
    if (QToolTip::isVisible()) EXPECT_EQ(QToolTip::text(), width_limited_hint(hinted.toolTip()));
    QToolTip::hideText();
}

} // namespace
