// The plot window's clipboard and its tools on temporary copies, driven
// through the window under the offscreen platform with scripted answers:
// the pastes and their offsets and layers, the metafile export's input
// setting, the DXF export read back by ogrinfo, the clip dialog and its
// loop, the paint program export (its bitmap read by ImageMagick, the
// program a recording stand-in), and Find Closest Point.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "boreholedb/routine_ids.h"
#include "commands/program_routines.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/ui_services.h"
#include "core/utilities_datasheet.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "diagramprograms/plot_conversions.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_clipboard.h"
#include "plotfile/plot_services.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_layers.h"
#include "plotwindow/plot_window_tools.h"
#include "plotwindow/ui/bitmap_export_dialog.h"
#include "plotwindow/ui/kgl_forms.h"
#include "plotwindow/ui/plot_tool_dialogs.h"
#include "plotwindow/ui/plot_window.h"
#include "scene/scene_writer.h"
#include "tests/plotwindow/plot_window_fixture.h"
#include "tests/widgets/editor_test_support.h"

using namespace plot_window_test;

namespace {

// Gives each test one plot window showing the sample plot and removes what the test opened. A test
// calls the window's click handlers directly, with dialogs answered by scripted drivers and option
// menus by the choose_options callback. It then compares the window's model, the other open
// windows, the recorded messages, the settings and the temporary files left in the user folder.
// The helpers only read that state, so they can be called at any point between two clicks.
struct PlotWindowTools : plot_window_fixture {
    TVS2DFrm* w = nullptr;

    void SetUp() override
    {
        plot_window_fixture::SetUp();
        // The clipboard belongs to the whole process, so objects copied by an earlier test would
        // still be there to paste.
        QGuiApplication::clipboard()->clear();
        w = show_plot_window(write_sample_plot(in("map.vs6")), 0.9, 0.9, 1.0, false);
        settle();
    }
    void TearDown() override
    {
        // The windows are gathered before the first delete because deleting changes the list Qt
        // returns. A QPointer turns null if its window is destroyed in the meantime, for instance
        // along with another one, and deleting null does nothing.
        std::vector<QPointer<TVS2DFrm>> windows;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TVS2DFrm*>(top); f && f != w) windows.emplace_back(f);
        for (const QPointer<TVS2DFrm>& f : windows) delete f.data();
        // The fixture owns this window, so a test must not delete it; the loop above skips it for
        // the same reason.
        delete w;
        // The hooks outlive the test body while the lambdas put in them capture its local
        // variables by reference. They are emptied here so that no later call reaches those
        // variables.
        plot_data_hooks() = {};
        plot_window_fixture::TearDown();
    }
    static void settle()
    {
        // Handling one event can post others, and the repeats give those a turn. Five is a fixed
        // number of passes, not a wait for some condition.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The temporary files this run left in the user folder.
    std::vector<std::string> temporaries() const
    {
        // Collects bare file names without the folder, so callers compare prefixes such as "~Cli"
        // directly.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(user_folder)) {
            // The size test comes first because size() - 4 would wrap around for a shorter name
            // and substr would throw. The rfind call with position 0 is a prefix test.
            const std::string name = e.path().filename().string();
            // The undo history's files live until the window closes.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp" && name.rfind("UNDO", 0) != 0)
                out.push_back(name);
        }
        return out;
    }
    // The other plot windows, newest last.
    std::vector<TVS2DFrm*> other_windows() const
    {
        std::vector<TVS2DFrm*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TVS2DFrm*>(top); f && f != w && f->isVisible()) out.push_back(f);
        // Qt promises no order for topLevelWidgets, so the windows are sorted by their model's
        // number. Tests that open two windows rely on this to find the second result at index 1.
        std::sort(out.begin(), out.end(),
                  [](TVS2DFrm* a, TVS2DFrm* b) { return a->model().number() < b->model().number(); });
        return out;
    }
    std::vector<xy_point> line_points(int index) const
    {
        // The points are copied out, so the result can still be compared after the object has been
        // cut or moved.
        TVSBase* o = w->model().plot.GetItem(index);
        std::vector<xy_point> p;
        for (int i = 0; i < o->Count; ++i) p.push_back(o->Points[static_cast<size_t>(i)]);
        return p;
    }
};

void expect_points(const std::vector<xy_point>& got, const std::vector<xy_point>& expected, const char* what)
{
    // ASSERT leaves only this helper, not the test that called it. It has to come before the loop,
    // which indexes both vectors by the length of the first.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << what << " point " << i;
    }
}

} // namespace

// Copies the diagonal once and pastes it twice, to show that the offset is taken from the copied
// object and does not add up from paste to paste.
TEST_F(PlotWindowTools, PastesOfOneCopyLandAtTheSameOffsetOnTheCurrentLayer)
{
    plot_window_model& m = w->model();
    ASSERT_EQ(m.plot.Count(), 2);  // the rectangle's polygon and the diagonal
    // Taken before any paste, as the reference for the offsets expected below.
    const std::vector<xy_point> diagonal = line_points(1);
    // The diagonal alone is selected and copied.
    m.selection.Clear();
    m.selection.Add(m.plot.GetItem(1));
    w->Copy1Click();
    EXPECT_TRUE(clipboard_has_plot_objects());
    // The flag is set after a copy and clear after a cut. The pastes differ in the same way:
    // offset here, in place in the cut test.
    EXPECT_TRUE(m.copied);

    // A new layer is current: the pasted objects join it.
    const int node = new_layer(m);
    m.layers.select(node);
    // The node is a position in the layer tree, while objects carry the layer's id in Layer; the
    // two numbers must not be mixed up.
    const int32_t layer = m.layers.node(node).id;
    // Zero is the layer of the objects already in the plot, so with a zero id the layer checks
    // below would prove nothing.
    ASSERT_NE(layer, 0);
    const int layers_before = m.layers.count();
    w->Paste1Click();
    w->Paste1Click();
    ASSERT_EQ(m.plot.Count(), 4);
    EXPECT_EQ(m.layers.count(), layers_before);  // a paste makes no layers
    // The 200 by 100 plot: 10 right and 5 down, the same for both pastes.
    std::vector<xy_point> moved;
    // The diagonal from (0, 0) to (200, 100) becomes (10, -5) to (210, 95). If the offsets added
    // up, the second paste would start at (20, -10).
    for (const xy_point& p : diagonal) moved.push_back({p.x + 10, p.y - 5});
    expect_points(line_points(2), moved, "first paste");
    expect_points(line_points(3), moved, "second paste");
    for (int i = 2; i < 4; ++i) EXPECT_EQ(m.plot.GetItem(i)->Layer, layer);
    EXPECT_EQ(m.plot.GetItem(1)->Layer, 0);
    // In Edit mode the last paste stays selected and focused.
    EXPECT_EQ(m.selection.Count(), 1);
    // Item 3 is the second paste, so with a selection of one this also shows that the first paste
    // was deselected again.
    EXPECT_EQ(m.focused, m.plot.GetItem(3));
    EXPECT_TRUE(m.modified);
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty vector. The same pattern is used for the temporaries and the messages throughout.
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();

    // Saved, the pastes are in the file on their layer.
    ASSERT_FALSE(m.save_to(in("pasted.vs6")));
    TVskList again(true);
    plot_layer_tree tree;
    // The list gets a layer tree of its own before loading, separate from the window's tree, so
    // the layer found afterwards comes from the file.
    again.LayerTree = &tree;
    // Saving and loading return an error value that tests as true on failure, so ASSERT_FALSE here
    // means the file was read.
    ASSERT_FALSE(again.LoadFromFile(in("pasted.vs6"), false));
    ASSERT_EQ(again.Count(), 4);
    EXPECT_EQ(again.GetItem(3)->Layer, layer);
}

// After a cut the original is gone, so the paste is expected at exactly the old points, with no
// offset. The mode is changed between the two clicks to show that selecting the pasted object
// depends on Edit mode.
TEST_F(PlotWindowTools, APasteAfterCutLandsInPlaceAndOutsideEditModeSelectsNothing)
{
    plot_window_model& m = w->model();
    const std::vector<xy_point> diagonal = line_points(1);
    m.selection.Clear();
    m.selection.Add(m.plot.GetItem(1));
    w->Cut1Click();
    EXPECT_EQ(m.plot.Count(), 1);
    EXPECT_FALSE(m.copied);
    EXPECT_EQ(m.selection.Count(), 0);
    EXPECT_TRUE(clipboard_has_plot_objects());
    m.mode = 1;  // zoom: not Edit
    w->Paste1Click();
    ASSERT_EQ(m.plot.Count(), 2);
    // The reference points were copied before the cut, when the object still existed.
    expect_points(line_points(1), diagonal, "paste after cut");
    EXPECT_EQ(m.selection.Count(), 0);
    // Undo brings back the plot before the paste.
    m.mode = 3;
    // One undo takes back the paste only: the count goes from 2 to 1, and the cut before it stays
    // in effect.
    w->Undo1Click();
    EXPECT_EQ(m.plot.Count(), 1);
}

// Replaces both metafile conversions with recorders that look at the input file while the export
// runs. By the time the click returns, the file is deleted and the setting is back to its old
// value, so checking afterwards would be too late.
TEST_F(PlotWindowTools, MetafileExportsWorkOnTheEditsAndRestoreTheirInput)
{
    // The two sections get different names, so restoring one with the other's value would be
    // noticed.
    settings_store->write_string("VS2D_WMF", "INPUT_FILE", "mine.vs6");
    settings_store->write_string("VS2D_EMF", "INPUT_FILE", "other.vs6");
    // The edits are not saved: a third object only in memory.
    w->model().selection.Clear();
    w->model().selection.Add(w->model().plot.GetItem(1));
    w->Copy1Click();
    w->Paste1Click();
    // The saved file still holds two objects. A count of 3 seen by the recorder can therefore only
    // come from the plot in memory.
    ASSERT_EQ(w->model().plot.Count(), 3);

    struct seen_run {
        std::string input;
        // Stays -1 when the input cannot be loaded, which differs from a plot that loads with no
        // objects.
        int objects = -1;
    };
    std::vector<seen_run> runs;
    // Builds one recorder for each settings section. The inner lambda copies menu because the
    // parameter is gone when the routine runs, but refers to runs, which must outlive the
    // registration.
    auto recorder = [&](const char* menu) {
        return [&runs, menu](const plot_conversions::metafile_options& options) {
            seen_run r;
            r.input = options.input_file;
            // The options handed over and the stored setting must name the same file during the
            // run.
            EXPECT_EQ(r.input, read_setting_string(menu, "INPUT_FILE"));
            TVskList plot(true);
            plot_layer_tree tree;
            plot.LayerTree = &tree;
            if (!plot.LoadFromFile(r.input, false)) r.objects = plot.Count();
            runs.push_back(r);
            // A default io_error stands for success, so the export carries on as after a real
            // conversion.
            return io_error{};
        };
    };
    register_routine(routine::e1_object::plot_to_wmf, recorder("VS2D_WMF"));
    register_routine(routine::e1_object::plot_to_emf, recorder("VS2D_EMF"));
    std::vector<std::string> menus;
    // The first round cancels both option menus and the second confirms them. The settings and the
    // folder must look the same after either, so the checks sit inside the loop.
    for (const bool confirm : {false, true}) {
        w->choose_options = [&menus, confirm](const std::string& menu) {
            menus.push_back(menu);
            return confirm;
        };
        w->WmfExportOptionClick();
        w->EMF1Click();
        EXPECT_EQ(read_setting_string("VS2D_WMF", "INPUT_FILE"), "mine.vs6");
        EXPECT_EQ(read_setting_string("VS2D_EMF", "INPUT_FILE"), "other.vs6");
        EXPECT_TRUE(temporaries().empty()) << temporaries().front();
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"VS2D_WMF", "VS2D_EMF", "VS2D_WMF", "VS2D_EMF"}));
    // Four menus were asked but only the two confirmed ones led to a conversion.
    ASSERT_EQ(runs.size(), 2u);  // nothing ran after a cancelled menu
    for (const seen_run& r : runs) {
        EXPECT_EQ(r.objects, 3) << r.input;
        // parent_path drops the trailing slash that user_folder has, so it is added back before
        // comparing.
        EXPECT_EQ(std::filesystem::path(r.input).parent_path().string() + "/", user_folder);
    }
    // The runs are in click order, WMF before EMF, and each kind has its own file name prefix.
    EXPECT_EQ(std::filesystem::path(runs[0].input).filename().string().substr(0, 4), "~WMF");
    EXPECT_EQ(std::filesystem::path(runs[1].input).filename().string().substr(0, 4), "~EMF");
    // The recorders refer to the local vector runs, so they must leave the registry before this
    // function ends.
    unregister_routine(routine::e1_object::plot_to_wmf.name);
    unregister_routine(routine::e1_object::plot_to_emf.name);
}

// First an empty window, where the refusal must come before any options are asked, then the sample
// plot with a changed exaggeration, whose output is read by an independent program.
TEST_F(PlotWindowTools, DxfExportRefusesAnEmptyPlotAndWritesTheEdits)
{
    TVS2DFrm* empty = show_plot_window("", 0.5, 0.5, 1.0, false);
    bool asked = false;
    // The assignment both records the call and returns true, so a menu that did open would be
    // confirmed and would show up in the flag.
    empty->choose_options = [&asked](const std::string&) { return asked = true; };
    empty->ExportDxfOptionClick();
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("There are no graphics to export."), std::string::npos);
    delete empty;

    // Emptied so that messages printed with a later failure belong to the second half only.
    messages->messages.clear();
    // Set in the window's view alone. The callback below reads it back from the settings, which
    // shows that the window stores it before the menu opens.
    w->model().view.exaggeration = 2.5;
    const std::string out = in("map.dxf");
    std::string asked_menu;
    double exaggeration_seen = 0;
    // Plays the user filling in the menu: the values are written into the settings while the menu
    // is asked, and the export reads them after the callback returns true.
    w->choose_options = [&](const std::string& menu) {
        asked_menu = menu;
        exaggeration_seen = read_setting_real("VSK2DXF", "EXAGGERATION");
        settings_store->write_string("VSK2DXF", "OUTPUT_FILE", out);
        settings_store->write_bool("VSK2DXF", "PROCESS_OUTPUT", false);
        settings_store->write_bool("VSK2DXF", "EXPORT_LINES", true);
        settings_store->write_string("VSK2DXF", "LINE_LAYER", "LINES");
        settings_store->write_bool("VSK2DXF", "EXPORT_SOLIDS", true);
        settings_store->write_string("VSK2DXF", "SOLID_LAYER", "SOLIDS");
        settings_store->write_bool("VSK2DXF", "EXPORT_POLYLINES", true);
        settings_store->write_string("VSK2DXF", "POLYLINE_LAYER", "POLYLINES");
        settings_store->write_float("VSK2DXF", "HORIZONTAL_SCALE", 1);
        settings_store->write_float("VSK2DXF", "VERTICAL_SCALE", 1);
        return true;
    };
    w->ExportDxfOptionClick();
    // The menu asked for has its own name, while its values live in the section VSK2DXF.
    EXPECT_EQ(asked_menu, "VSK2DXF_G");
    EXPECT_DOUBLE_EQ(exaggeration_seen, 2.5);
    ASSERT_TRUE(std::filesystem::exists(out)) << ::testing::PrintToString(messages->texts());
    // The file is opened read-only and all layers are listed. The top end of the diagonal moves
    // from y = 100 to 100 * 2.5 = 250, while x keeps the scale of 1.
    const std::string ogr = test_env::command_output("ogrinfo -ro -al -q '" + out + "' 2>&1");
    // The diagonal from (0, 0) to (200, 100), its y stretched by the
    // window's exaggeration.
    EXPECT_NE(ogr.find("LINESTRING (0 0,200 250)"), std::string::npos) << ogr;
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Runs the dialog under a decimal comma and presses OK twice, first with a word in one field and
// then with a number. The first press must leave the dialog open and the caller's values alone.
TEST_F(PlotWindowTools, ClipDialogKeepsItsValuesUntilTheyAreNumbers)
{
    // The separators are set outside the test's own objects, so the old pair is kept to be put
    // back at the end.
    const locale_separators saved = current_locale_separators();
    set_locale_separators({",", "."});
    std::vector<std::string> shown;
    int ok_presses = 0;
    editor_test::form_driver driver([&](QDialog& d) {
        // The cast to a reference throws if another dialog appears, so the script cannot fill in
        // the wrong form unnoticed.
        auto& f = dynamic_cast<TClipVSKFrm&>(d);
        // Read before any field is changed, to catch how the numbers passed in were formatted.
        shown = {f.XMinRe->text().toStdString(), f.YMinRe->text().toStdString(), f.XMaxRe->text().toStdString(),
                 f.YMaxRe->text().toStdString()};
        f.XMaxRe->setText("east");
        f.OkBtn->click();
        ++ok_presses;
        // The refused press must not have closed the dialog as accepted. The script goes on in the
        // same dialog and corrects the field.
        EXPECT_FALSE(f.result() == QDialog::Accepted);
        f.XMaxRe->setText("150,25");
        f.OkBtn->click();
        ++ok_presses;
        return f.result();
    });
    double x_min = 1.5, y_min = -2, x_max = 300, y_max = 1e6;
    ASSERT_TRUE(show_clip_dialog(x_min, y_min, x_max, y_max));
    // Eight decimals with a comma and no grouping: 1e6 shows as "1000000,00000000".
    EXPECT_EQ(shown, (std::vector<std::string>{"1,50000000", "-2,00000000", "300,00000000", "1000000,00000000"}));
    EXPECT_EQ(ok_presses, 2);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"'east' is not a valid floating point value."});
    // "150,25" was read with the decimal comma. The fields that were not touched come back with
    // the values they went in with.
    EXPECT_DOUBLE_EQ(x_max, 150.25);
    EXPECT_DOUBLE_EQ(x_min, 1.5);
    EXPECT_DOUBLE_EQ(y_max, 1e6);
    set_locale_separators(saved);
}

// The driver runs once for each dialog shown, so round counts the dialogs. The first answer
// consists of valid numbers that make no rectangle, which is found only after the dialog closes,
// and so a second dialog follows.
TEST_F(PlotWindowTools, ClipAsksAgainForAnInvalidRectangleAndShowsTheClippedCopy)
{
    int round = 0;
    editor_test::form_driver driver([&](QDialog& d) {
        auto& f = dynamic_cast<TClipVSKFrm&>(d);
        if (round++ == 0) {
            // West beyond east: refused.
            f.XMinRe->setText("150");
            f.XMaxRe->setText("50");
        } else {
            f.XMinRe->setText("0");
            f.XMaxRe->setText("100");
            f.YMinRe->setText("0");
            f.YMaxRe->setText("100");
        }
        f.OkBtn->click();
        return f.result();
    });
    // The clip shows its result through this hook, so the real function is installed to get a
    // window that can be examined.
    plot_hooks().show_plot_window = show_plot_file;
    w->Clip1Click();
    EXPECT_EQ(round, 2);
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("Invalid clipping points."), std::string::npos);
    const std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    const TVskList& clipped = shown[0]->model().plot;
    // Only the east side cuts anything, as the plot itself runs from 0 to 200 in x and from 0 to
    // 100 in y.
    EXPECT_GE(clipped.XMin, 0);
    EXPECT_LE(clipped.XMax, 100);
    // The diagonal is cut at x = 100: from (0, 0) to (100, 50).
    bool diagonal = false;
    for (int i = 0; i < clipped.Count(); ++i)
        if (TVSBase* line = clipped.GetItem(i); std::string(line->ClassName()) == "TVSLine") {
            // The diagonal follows y = x / 2, so its cut end at x = 100 has y = 50.
            EXPECT_LE(line->Points[1].x, 100 + 1e-9);
            if (std::abs(line->Points[1].x - 100) < 1e-9 && std::abs(line->Points[1].y - 50) < 1e-9) diagonal = true;
        }
    // Without this flag the loop would also pass if the clipped plot contained no line at all.
    EXPECT_TRUE(diagonal);
    // Left: the clip's own copy, for the cleanup at the end of the run,
    // and the clipped plot, which its window holds.
    for (const std::string& t : temporaries())
        EXPECT_TRUE(t.rfind("~Cli", 0) == 0 || t.rfind("Clip", 0) == 0) << t;
}

// A shell script takes the paint program's place and writes down the arguments it gets. The dialog
// is cancelled once and then confirmed, so that the bitmap and the record can only come from the
// second run.
TEST_F(PlotWindowTools, PaintExportHandsTheBitmapToTheChosenProgram)
{
    const std::string record = in("arguments.txt");
    const std::string program = in("paint.sh");
    {
        // The script writes the argument count and the first argument to a .part file and then
        // renames it. The record thus appears complete, and the wait below, which only checks that
        // it exists, cannot read it half written.
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << ".part'\nmv '" << record << ".part' '"
               << record << "'\n";
    }
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder);
    settings_store->write_bool("VSK2PAINT", "CUSTOM_PROGRAM", true);
    settings_store->write_string("VSK2PAINT", "PROGRAM_NAME", program);

    // Cancel: nothing is written, the temporary copy is gone.
    {
        // This driver lives in its own block, so it is gone before the next one is created to
        // answer the second dialog.
        editor_test::form_driver cancel([](QDialog& d) { return editor_test::press_cancel(d); });
        w->PaintProgramClick();
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "untitled.bmp"));
    EXPECT_TRUE(temporaries().empty());

    // Despite its name, width_text receives the text of the scale field; it is only printed when
    // the size check fails.
    std::string width_text, program_text;
    bool custom = false;
    editor_test::form_driver driver([&](QDialog& d) {
        auto& f = dynamic_cast<TOV2PaintForm&>(d);
        // The path and the choice of a custom program are read before any change, so they show
        // what the dialog took from the settings.
        program_text = f.CustomProgram->text().toStdString();
        custom = f.CustomApplication->isChecked();
        // isVisibleTo asks whether the group would be visible if the form were, so the result does
        // not depend on the form itself being shown.
        EXPECT_FALSE(f.AdvancedOptions->isVisibleTo(&f));
        EXPECT_EQ(f.PixelFormatCmb->currentIndex(), 0);
        // Two inches wide, 24 bits a pixel.
        f.WidthRe->setText("2");
        // Qt reports textEdited only for typing, not for setText, so the form's change handler is
        // called directly here.
        f.ScaleReChange(0);
        f.PixelFormatCmb->setCurrentIndex(3);
        width_text = f.XScaleRe->text().toStdString();
        f.OkBtn->click();
        return f.result();
    });
    w->PaintProgramClick();
    EXPECT_EQ(program_text, program);
    EXPECT_TRUE(custom);
    // The program is started, not waited for: wait for its record.
    for (int i = 0; i < 600 && !std::filesystem::exists(record); ++i) {
        // At most 600 rounds of 50 milliseconds, about 30 seconds, so a program that never starts
        // fails the test instead of hanging it.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(record));
    std::ifstream in_record(record);
    std::string count, argument;
    std::getline(in_record, count);
    std::getline(in_record, argument);
    // The program gets the bitmap's path as its single argument, with no options beside it.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, folder + "untitled.bmp");
    // Two inches at 96 pixels an inch, read by ImageMagick.
    const std::string identify =
        test_env::command_output("identify -format '%m %w' '" + folder + "untitled.bmp' 2>&1");
    EXPECT_EQ(identify.substr(0, 3), "BMP") << identify;
    EXPECT_NE(identify.find(" 192"), std::string::npos) << identify << " scale " << width_text;
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Fills a small datasheet, attaches it as the utilities datasheet and searches from (10, 10). Rows
// 3 and 4 lie 3 and 4 units away along the axes, so both are at distance 5; the earlier row is
// expected to win.
TEST_F(PlotWindowTools, FindClosestPointSelectsTheNearestRowOfTheChosenColumns)
{
    // Columns: 1 Name, 2 Easting, 3 Northing; rows 3 and 4 are equally
    // near to (10, 10), row 2 has no northing.
    const std::vector<std::vector<std::string>> cells{{"", "Name", "Easting", ""},
                                                      {"1", "far", "100", "100"},
                                                      {"2", "empty", "10", ""},
                                                      {"3", "upper", "13", "14"},
                                                      {"4", "lower", "7", "6"}};
    int utilities = 0;
    // The grid takes columns before rows. Row 0 holds the headings and column 0 the row labels, so
    // the data starts at cell (1, 1).
    datasheet_grid sheet(static_cast<int>(cells[0].size()), static_cast<int>(cells.size()));
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c) sheet.SetCell(static_cast<int>(c), static_cast<int>(r), cells[r][c]);
    datasheet_column_kinds kinds{};
    attach_utilities_datasheet(&sheet, &kinds);
    // The attached pointers refer to local variables. The destructor detaches them even when an
    // ASSERT leaves early, and since this object is declared last it runs before the sheet is
    // destroyed.
    struct detach {
        ~detach() { attach_utilities_datasheet(nullptr, nullptr); }
    } detached_at_end;
    plot_data_hooks().show_utilities = [&] { ++utilities; };
    // The setting counts columns from 1 and the list counts items from 0, so column 2 preselects
    // item 1, Easting.
    settings_store->write_integer("LOCATE", "X_COLUMN", 2);
    settings_store->write_integer("LOCATE", "Y_COLUMN", 9);  // beyond the list: item 1
    std::vector<std::string> items;
    int x_item = -1, y_item = -1;
    editor_test::form_driver driver([&](QDialog& d) {
        auto& f = dynamic_cast<TPointOpsForm&>(d);
        for (int i = 0; i < f.XColumn->count(); ++i) items.push_back(f.XColumn->itemText(i).toStdString());
        x_item = f.XColumn->currentIndex();
        y_item = f.Ycolumn->currentIndex();
        // Item 2 is the third data column, Northing. Its heading cell is empty, so the list shows
        // it as "Column 3".
        f.Ycolumn->setCurrentIndex(2);
        f.OkBtn->click();
        return f.result();
    });
    find_nearest_datasheet_row(10, 10);
    EXPECT_EQ(items, (std::vector<std::string>{"Name", "Easting", "Column 3"}));
    EXPECT_EQ(x_item, 1);
    EXPECT_EQ(y_item, 1);
    EXPECT_EQ(utilities, 1);
    EXPECT_EQ(sheet.Row, 3);
    // The selection covers columns 1 to 3 of row 3 and leaves out the label column 0.
    EXPECT_EQ(sheet.Selection, (grid_selection{1, 3, 3, 3})) << "the row selected across its data columns";
    EXPECT_EQ(read_setting_integer("LOCATE", "X_COLUMN"), 2);
    // The choice is stored as a column number again: item 2 is saved as 3, replacing the 9 that
    // was out of range.
    EXPECT_EQ(read_setting_integer("LOCATE", "Y_COLUMN"), 3);
}

// Both routines and the hook write into one list, so a single comparison checks the calls, their
// arguments and their order.
TEST_F(PlotWindowTools, FindClosestBoreholeLocatesWhatTheDataModuleFinds)
{
    std::vector<std::string> calls;
    register_routine(routine::Tdm::FindNearestBorehole, [&](bool enabled, std::string&, double e, double n) {
        calls.push_back("find " + std::to_string(enabled) + " " + std::to_string(static_cast<int>(e)) + " " +
                        std::to_string(static_cast<int>(n)));
        // Any number would do as the id; what matters is that the same one arrives at Locate.
        return 42;
    });
    register_routine(routine::qLocation::Locate, [&](const std::string& field, int value) {
        calls.push_back("locate " + field + " " + std::to_string(value));
        return true;
    });
    plot_data_hooks().show_borehole_manager = [&] { calls.push_back("manager"); };
    find_nearest_borehole(120, 80);
    // The manager has to be shown before the search, and the row is located only with the id the
    // search returned. The leading 1 is the bool argument as to_string prints it.
    EXPECT_EQ(calls, (std::vector<std::string>{"manager", "find 1 120 80", "locate BhId 42"}));
    unregister_routine(routine::Tdm::FindNearestBorehole.name);
    unregister_routine(routine::qLocation::Locate.name);
}

TEST_F(PlotWindowTools, ImageExportProposesTheWindowsNameAndWritesThePicture)
{
    std::vector<option_file_chooser> asked;
    // Keeps each request for the checks below and accepts the name it proposes. Returning false
    // stands for a cancelled chooser.
    commands_ui_hooks().file_chooser = [&](const option_file_chooser& c, std::string& chosen) {
        asked.push_back(c);
        if (c.file_name.empty()) return false;  // the untitled window: cancelled
        chosen = c.file_name;
        return true;
    };
    // A folder other than the one holding map.vs6, so the start folder shows whether the window's
    // own file or the project decided it.
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder + "project");
    editor_test::form_driver driver([](QDialog& d) {
        auto& f = dynamic_cast<TBMPOpsFrm&>(d);
        f.OkBtn->click();
        return f.result();
    });
    // The 200 by 100 plot starts at 4 by 2 inches: at 96 pixels an inch
    // 384 by 192 pixels.
    w->BMPJpegClick(4);
    // The argument picks the format: in this test 4 leads to png, 2 to tif and 1 to bmp.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].file_name, folder + "map.png");
    // The start folder is passed without a trailing slash, unlike the fixture's folder.
    EXPECT_EQ(asked[0].start_folder + "/", folder);
    EXPECT_EQ(asked[0].help_context, 719);
    EXPECT_EQ(asked[0].default_extension, "png");
    EXPECT_EQ(test_env::command_output("identify -format '%m %w %h' '" + folder + "map.png' 2>&1"), "PNG 384 192");
    w->BMPJpegClick(2);
    EXPECT_NE(test_env::command_output("tiffinfo '" + folder + "map.tif' 2>&1").find("Image Width: 384 Image Length: 192"),
              std::string::npos);

    // An untitled window proposes no name and starts in the project folder.
    TVS2DFrm* untitled = show_plot_window("", 0.5, 0.5, 1.0, false);
    untitled->model().plot.Clear();
    untitled->BMPJpegClick(1);
    // Two requests came from the named window and the third from the untitled one, so its request
    // is at index 2.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].file_name, "");
    EXPECT_EQ(asked[2].start_folder, folder + "project");
    EXPECT_EQ(asked[2].default_extension, "bmp");
    delete untitled;
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Appends a good plot and then a file that is no plot. The second attempt must report the problem
// without opening another window or leaving a converted copy behind.
TEST_F(PlotWindowTools, AppendShowsBothPlotsAndLeavesThisWindowAlone)
{
    const std::string other = write_sample_plot(in("other.vs6"));
    // The chooser refers to this variable, so changing it later gives the second click a different
    // file without a new hook.
    std::string answer = other;
    commands_ui_hooks().file_chooser = [&](const option_file_chooser& c, std::string& chosen) {
        EXPECT_EQ(c.help_context, 709);
        chosen = answer;
        return true;
    };
    w->Append1Click();
    std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    // Two objects from each file make 4 in the new window, while this window keeps its own 2.
    EXPECT_EQ(shown[0]->model().plot.Count(), 4);
    EXPECT_EQ(w->model().plot.Count(), 2);
    EXPECT_FALSE(w->model().modified);
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();

    // A file that is no plot of any version cannot be converted.
    test_env::write_file(in("junk.vs6"), "not a plot at all");
    answer = in("junk.vs6");
    w->Append1Click();
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Unable to convert [" + answer + "]"});
    // This is still the window of the first append.
    EXPECT_EQ(other_windows().size(), 1u);
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Puts one unsaved paste into the window so that the two possible sources differ in count, then
// appends compiled lines and counts the result.
TEST_F(PlotWindowTools, AglAppendTakesThePlotAsSavedNotTheEdits)
{
    // An edit that is not saved: the diagonal is pasted once more.
    plot_window_model& m = w->model();
    m.selection.Clear();
    m.selection.Add(m.plot.GetItem(1));
    w->Copy1Click();
    w->Paste1Click();
    ASSERT_EQ(m.plot.Count(), 3);
    const std::string agl = in("more.agl");
    // Two LINE statements, which compile to two separate objects.
    test_env::write_file(agl, "LINE: 0 0 1 1\nLINE: 5 5 6 6\n");
    editor_test::form_driver driver([&](QDialog& d) {
        auto& f = dynamic_cast<TKLGCompFrm&>(d);
        // The plot is not empty: append is offered.
        EXPECT_TRUE(f.AppendRb->isChecked());
        f.FileName->setText(QString::fromStdString(agl));
        return editor_test::press_ok(d);
    });
    w->KGLCompileClick();
    const std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    // The two objects of the saved file and the two compiled lines.
    EXPECT_EQ(shown[0]->model().plot.Count(), 4);
    // With the unsaved paste included the new window would hold 5 objects, not 4; the paste itself
    // stays in this window.
    EXPECT_EQ(m.plot.Count(), 3);
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Gives the diagonal UTM coordinates in memory only and compares the converted window with the
// results of cs2cs, which computes the same points independently.
TEST_F(PlotWindowTools, UtmToDegreesConvertsTheUnsavedEdits)
{
    settings_store->write_bool("GENERAL", "NORTHERN_HEMISPHERE", true);
    settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
    settings_store->write_integer("GENERAL", "UTM_ZONE", 13);
    plot_hooks().show_plot_window = show_plot_file;
    // The diagonal is moved in memory to UTM coordinates; the file still
    // holds (0, 0) to (200, 100).
    plot_window_model& m = w->model();
    TVSBase* line = m.plot.GetItem(1);
    ASSERT_EQ(line->Count, 2);
    // An easting of 500000 lies on the zone's central meridian, 105 degrees west for zone 13, so
    // the first point is a simple case; the second lies off it in both directions.
    line->Points[0] = {500000, 4649776.22};
    line->Points[1] = {612345.5, 4123456.75};
    // The points were written straight into the object, past the window's own editing functions,
    // so the flag is set by hand.
    m.modified = true;
    std::string menu;
    w->choose_options = [&menu](const std::string& name) {
        menu = name;
        return true;
    };
    w->UTMtoDegrees1Click();
    EXPECT_EQ(menu, "UTM_2_LON_LAT_DIAGRAM");
    const std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    const std::string degrees = test_env::command_output(
        "printf '500000 4649776.22\\n612345.5 4123456.75\\n' | cs2cs -f %.9f +proj=utm +zone=13 +datum=WGS84 "
        "+to +proj=longlat +datum=WGS84 2>&1");
    double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
    // Each output line has a longitude, a latitude and a height. The %*s skips the first line's
    // height without counting it, so four values are expected from two lines.
    ASSERT_EQ(std::sscanf(degrees.c_str(), "%lf %lf %*s %lf %lf", &lon0, &lat0, &lon1, &lat1), 4) << degrees;
    bool found = false;
    const TVskList& converted = shown[0]->model().plot;
    for (int i = 0; i < converted.Count(); ++i)
        if (TVSBase* l = converted.GetItem(i); std::string(l->ClassName()) == "TVSLine") {
            found = true;
            // cs2cs prints nine decimals, so a tolerance of 1e-7 degrees is well above the
            // rounding of its output.
            EXPECT_NEAR(l->Points[0].x, lon0, 1e-7);
            EXPECT_NEAR(l->Points[0].y, lat0, 1e-7);
            EXPECT_NEAR(l->Points[1].x, lon1, 1e-7);
            EXPECT_NEAR(l->Points[1].y, lat1, 1e-7);
        }
    // Guards against a result without a line, for which the loop would check nothing.
    EXPECT_TRUE(found);
    for (const std::string& t : temporaries()) EXPECT_EQ(t.rfind("~Deg", 0), std::string::npos) << t;
}

// The missing file comes first and must leave the plot as it was. The same click then places a
// real picture in this window.
TEST_F(PlotWindowTools, RasterIntoThisWindowOrAMissingFile)
{
    settings_store->write_string("RASTER2VSK", "INPUT_FILE", in("none.png"));
    w->choose_options = [](const std::string&) { return true; };
    w->RasterVsk1Click();
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"The raster file can't be found."});
    EXPECT_EQ(w->model().plot.Count(), 2);

    messages->messages.clear();
    // The picture is 8 by 4 pixels and the target rectangle 40 by 20 units, so both have the same
    // 2 to 1 shape.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(in("red.png"))));
    settings_store->write_string("RASTER2VSK", "INPUT_FILE", in("red.png"));
    // With this setting off the raster joins the plot of this window, which is why no other window
    // may appear below.
    settings_store->write_bool("RASTER2VSK", "NEW_VISTRAL", false);
    settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MIN", 10);
    settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MIN", 20);
    settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MAX", 50);
    settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MAX", 40);
    w->RasterVsk1Click();
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
    // The raster is added after the two existing objects, so it is item 2.
    ASSERT_EQ(w->model().plot.Count(), 3);
    TVSBase* raster = w->model().plot.GetItem(2);
    EXPECT_STREQ(raster->ClassName(), "TVSRaster");
    EXPECT_DOUBLE_EQ(raster->Bounds.left, 10);
    EXPECT_DOUBLE_EQ(raster->Bounds.right, 50);
    EXPECT_TRUE(w->model().modified);
    EXPECT_TRUE(other_windows().empty());
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Uses the real conversions, not recorders, and lets outside programs turn the files into SVG, so
// the metafiles must be readable by more than the code that wrote them.
TEST_F(PlotWindowTools, MetafilesOfTheWindowReadInTheOutsideConverters)
{
    plot_conversions::register_plot_conversions();
    settings_store->write_float("WMF", "PAGE_WIDTH", 8);
    settings_store->write_float("WMF", "PAGE_HEIGHT", 8);
    settings_store->write_bool("WMF", "AUTOVIEW", false);
    settings_store->write_string("VS2D_WMF", "OUTPUT_FILE", in("map.wmf"));
    settings_store->write_string("VS2D_EMF", "OUTPUT_FILE", in("map.emf"));
    w->choose_options = [](const std::string&) { return true; };
    w->WmfExportOptionClick();
    w->EMF1Click();
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
    // A setting that was not there before is not left behind either.
    EXPECT_FALSE(settings_store->value_exists("VS2D_WMF", "INPUT_FILE"));
    // The exit code means something only once the process has ended, so ended is tested first. The
    // wait is limited to 60 seconds for each program.
    auto convert = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        const bool ended = p.waitForFinished(60000);
        EXPECT_TRUE(ended && p.exitCode() == 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    };
    convert("wmf2svg", {"-o", QString::fromStdString(in("wmf.svg")), QString::fromStdString(in("map.wmf"))});
    convert("emf2svg-conv", {"-i", QString::fromStdString(in("map.emf")), "-o", QString::fromStdString(in("emf.svg"))});
    for (const char* svg : {"wmf.svg", "emf.svg"}) {
        ASSERT_TRUE(std::filesystem::exists(in(svg))) << svg;
        const std::string text = test_env::read_file(in(svg));
        EXPECT_NE(text.find("<svg"), std::string::npos) << svg;
        // The green rectangle and the blue diagonal of the plot.
        const QString t = QString::fromStdString(text);
        // The converters may write a colour by name or in hexadecimal; "lime" is SVG's name for
        // #00FF00, so either form is accepted.
        EXPECT_TRUE(t.contains("lime") || t.contains("#00FF00", Qt::CaseInsensitive)) << svg;
        EXPECT_TRUE(t.contains("blue") || t.contains("#0000FF", Qt::CaseInsensitive)) << svg;
    }
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
    // The real conversions are registered beyond this test, so they are taken out again.
    unregister_routine(routine::e1_object::plot_to_wmf.name);
    unregister_routine(routine::e1_object::plot_to_emf.name);
}

TEST_F(PlotWindowTools, LegendDrawsBeforeThePlotsObjectsIntoANewWindow)
{
    // A stand-in for the diagrams' legend: one line across the top.
    int drawn = 0;
    plot_extents_payload seen{};
    register_routine(routine::add_legend_to_diagram, [&](g_object& diagram) {
        ++drawn;
        seen = diagram.extents;
        // The line runs from (0, 110) to (200, 110), above the plot's top at 100, so its y value
        // identifies it among the objects later.
        diagram.write_line(0, solid_line(0), 0, 110, 200, 110, true);
    });
    std::string menu;
    w->choose_options = [&menu](const std::string& name) {
        menu = name;
        return true;
    };
    w->LegendClick();
    unregister_routine(routine::add_legend_to_diagram.name);
    EXPECT_EQ(menu, "LEGEND");
    EXPECT_EQ(drawn, 1);
    // The new diagram starts with the plot's extents record.
    EXPECT_DOUBLE_EQ(seen.x_max, 200);
    EXPECT_DOUBLE_EQ(seen.y_max, 100);
    const std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    const TVskList& plot = shown[0]->model().plot;
    // One legend line and the plot's two objects.
    ASSERT_EQ(plot.Count(), 3);
    // The legend first, then the plot's own objects.
    EXPECT_DOUBLE_EQ(plot.GetItem(0)->Points[0].y, 110);
    // The diagonal was last in the plot and is still last, so the original order is kept behind
    // the legend.
    EXPECT_STREQ(plot.GetItem(2)->ClassName(), "TVSLine");
    EXPECT_EQ(w->model().plot.Count(), 2);
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// The border setting starts as false and must be false again afterwards, whatever the command does
// with it while drawing.
TEST_F(PlotWindowTools, AnnotateDrawsTheBorderOnACopyAndKeepsTheSetting)
{
    settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", false);
    settings_store->write_integer("BORDER", "DIMENSIONING", 2);
    // Only the west and south axes are switched on here.
    for (const char* axis : {"PLOT_WEST_AXIS", "PLOT_SOUTH_AXIS"}) settings_store->write_bool("BORDER", axis, true);
    settings_store->write_float("BORDER", "TICK_SIZE", 1);
    settings_store->write_float("BORDER", "TICK_LABEL_SIZE", 1.5);
    std::string menu;
    w->choose_options = [&menu](const std::string& name) {
        menu = name;
        return true;
    };
    w->Annotate1Click();
    EXPECT_EQ(menu, "ANNOTATE");
    EXPECT_FALSE(read_setting_boolean("MAP_BORDER", "PLOT_BORDER"));
    const std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    // The border's number of objects depends on its ticks and labels, so the check asks only for
    // more than the plot's own two.
    EXPECT_GT(shown[0]->model().plot.Count(), 2);
    EXPECT_EQ(w->model().plot.Count(), 2);
    // The new window has this window's share of the work area.
    EXPECT_EQ(shown[0]->size(), w->size());
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Makes its own drawing with the DXF export, imports it into an empty window, then repeats the
// import with a file that does not exist and compares the output file with its earlier content.
TEST_F(PlotWindowTools, DxfImportLoadsIntoAnEmptyWindowAndAFailureKeepsTheOldOutput)
{
    // A drawing of the sample plot, written by the DXF export.
    w->choose_options = [this](const std::string&) {
        settings_store->write_string("VSK2DXF", "OUTPUT_FILE", in("map.dxf"));
        settings_store->write_bool("VSK2DXF", "PROCESS_OUTPUT", false);
        settings_store->write_bool("VSK2DXF", "EXPORT_LINES", true);
        settings_store->write_string("VSK2DXF", "LINE_LAYER", "LINES");
        settings_store->write_float("VSK2DXF", "HORIZONTAL_SCALE", 1);
        settings_store->write_float("VSK2DXF", "VERTICAL_SCALE", 1);
        return true;
    };
    w->ExportDxfOptionClick();
    ASSERT_TRUE(std::filesystem::exists(in("map.dxf")));

    // An empty window takes the import itself, so its own model is examined and not a new window.
    TVS2DFrm* empty = show_plot_window("", 0.5, 0.5, 1.0, false);
    empty->choose_options = [](const std::string&) { return true; };
    settings_store->write_string("DXF_IMPORT", "FILE_NAME", in("map.dxf"));
    settings_store->write_string("DXF_IMPORT", "VSK_FILE", in("imported.vs6"));
    empty->ImportDxfClick();
    EXPECT_GE(empty->model().plot.Count(), 1);
    // The window now carries the name of the import's output file.
    EXPECT_EQ(empty->model().file_name, in("imported.vs6"));
    EXPECT_TRUE(std::filesystem::exists(in("imported.vs6")));

    // A drawing that cannot be read: the earlier output stays as it was.
    messages->messages.clear();
    // The whole content is kept, because a file that was truncated or rewritten would still pass a
    // test for existence.
    const std::string before = test_env::read_file(in("imported.vs6"));
    settings_store->write_string("DXF_IMPORT", "FILE_NAME", in("missing.dxf"));
    empty->ImportDxfClick();
    EXPECT_FALSE(messages->texts().empty());
    EXPECT_EQ(test_env::read_file(in("imported.vs6")), before);
    delete empty;
}

// Sets up a project with an empty database file, exports the window as a scene and validates the
// XML against the viewer's DTD. The viewer is replaced by a recorder, so no program is started.
TEST_F(PlotWindowTools, SceneOfTheWindowIsValidForTheViewer)
{
    std::string project = test_env::make_folder("Project");
    // make_folder returns a path ending in a slash, while the project folder is used without one
    // here; the scene's name below adds it back.
    project.pop_back();
    test_env::write_file(database_file_of(project), "");
    // The database file above is empty, so opening is answered with true and nothing is read. Both
    // have to be in place before SetProjectFolder is called.
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->SetProjectFolder(project);
    std::vector<std::string> viewer_calls;
    scene_hooks().start_viewer = [&viewer_calls](const std::string& file) { viewer_calls.push_back(file); };
    settings_store->write_bool("VS2D_TO_VS3D", "FLOAT", true);
    settings_store->write_string("VS2D_TO_VS3D", "ELEVATION", "100");
    settings_store->write_string("VS2D_TO_VS3D", "OFFSET", "0");
    settings_store->write_string("VS2D_TO_VS3D", "GROUP_TITLE", "Window plan");
    std::string menu;
    w->choose_options = [&menu](const std::string& name) {
        menu = name;
        return true;
    };
    w->Vistral3dClick();
    // Released straight after the click, before the first ASSERT that could leave the test early
    // with the global object still set.
    global_obj.reset();
    EXPECT_EQ(menu, "VS2D_TO_VS3D");
    const std::string scene = project + "/untitled.xml";
    // The comparison covers the number of viewer starts as well as the file: exactly one, with the
    // scene in the project folder.
    ASSERT_EQ(viewer_calls, std::vector<std::string>{scene}) << ::testing::PrintToString(messages->texts());
    int status = 0;
    const std::string dtd = source_root() + "app/vistrex3d2006/Vistrex3D2006.dtd";
    // --noout leaves only error text in the output, --nonet forbids network access, and --dtdvalid
    // checks against the given DTD instead of the one the document names.
    const std::string out =
        test_env::command_output("xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + scene + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(test_env::read_file(scene).find("Window plan"), std::string::npos);
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Opens two results one after the other from the same window: a rescaled plot and then a clip
// given by the two corners of a mouse drag.
TEST_F(PlotWindowTools, RescaleAndClipWithTheMouseOpenTheirResults)
{
    plot_hooks().show_plot_window = show_plot_file;
    settings_store->write_string("RESCALE_2D", "OUTPUT_FILE", in("rescaled.vs6"));
    settings_store->write_bool("RESCALE_2D", "SCALE_BASED", false);
    // With scale-based rescaling off, the four limits decide the result: 200 by 100 becomes 20 by
    // 10, a factor of 0.1 both ways.
    settings_store->write_float("RESCALE_2D", "X_MIN", 0);
    settings_store->write_float("RESCALE_2D", "Y_MIN", 0);
    settings_store->write_float("RESCALE_2D", "X_MAX", 20);
    settings_store->write_float("RESCALE_2D", "Y_MAX", 10);
    w->choose_options = [](const std::string&) { return true; };
    w->RescaleOptionClick();
    std::vector<TVS2DFrm*> shown = other_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->model().file_name, in("rescaled.vs6"));
    EXPECT_NEAR(shown[0]->model().plot.XMax, 20, 1e-9);
    EXPECT_NEAR(shown[0]->model().plot.YMax, 10, 1e-9);

    // The end of a drag from (150, 80) to (50, 20): the rectangle between.
    w->ClipToRect(150, 80, 50, 20);
    shown = other_windows();
    // The clip is the newer window, so it comes second in the sorted list.
    ASSERT_EQ(shown.size(), 2u);
    const TVskList& clipped = shown[1]->model().plot;
    ASSERT_GT(clipped.Count(), 0);
    // The drag ran from the upper right to the lower left, so the corners had to be put in order
    // first: every point must lie within x 50 to 150 and y 20 to 80.
    for (int i = 0; i < clipped.Count(); ++i) {
        const TVSBase* o = clipped.GetItem(i);
        for (int p = 0; p < o->Count; ++p) {
            EXPECT_GE(o->Points[static_cast<size_t>(p)].x, 50 - 1e-9);
            EXPECT_LE(o->Points[static_cast<size_t>(p)].x, 150 + 1e-9);
            EXPECT_GE(o->Points[static_cast<size_t>(p)].y, 20 - 1e-9);
            EXPECT_LE(o->Points[static_cast<size_t>(p)].y, 80 + 1e-9);
        }
    }
    for (const std::string& t : temporaries()) EXPECT_EQ(t.rfind("InCl", 0), std::string::npos) << t;
}

// Feeds the import a damaged file and checks that the failure is reported while the plot, the set
// of windows and the user folder stay unchanged.
TEST_F(PlotWindowTools, E00ImportThatFailsSaysSoAndLeavesNothing)
{
    // An arc section of a precision that does not exist.
    test_env::write_file(in("broken.e00"), "EXP  0 X\nARC  5\n 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n");
    commands_ui_hooks().file_chooser = [this](const option_file_chooser& c, std::string& chosen) {
        EXPECT_EQ(c.default_extension, "e00");
        chosen = in("broken.e00");
        return true;
    };
    editor_test::form_driver driver([](QDialog& d) { return editor_test::press_ok(d); });
    w->E00ArcInfo1Click();
    ASSERT_FALSE(messages->texts().empty());
    // The text is looked for in the last message, so other messages may come before it.
    EXPECT_NE(messages->texts().back().find("EOO Conversion."), std::string::npos);
    EXPECT_EQ(w->model().plot.Count(), 2);
    EXPECT_TRUE(other_windows().empty());
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}

// Imports a point file into the window that already shows the sample plot. Unlike the commands
// that open their result in a new window, this one replaces the plot in place.
TEST_F(PlotWindowTools, ShapeFileImportLoadsIntoThisWindow)
{
    // Fixtures written by pyshp.
    const std::string made = test_env::command_output("/usr/bin/python3 '" + source_root() +
                                                      "tests/plotwindow/shapefile_tools.py' make '" + folder + "' 2>&1");
    // The script's output is printed if the fixture is missing, which tells why it could not be
    // made.
    ASSERT_TRUE(std::filesystem::exists(in("point.shp"))) << made;
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
    settings_store->write_string("SHAPE2VSK", "SHP_NAME", in("point.shp"));
    settings_store->write_string("SHAPE2VSK", "2D_OUTPUT", in("points.vs6"));
    settings_store->write_integer("SHAPE2VSK", "SYMBOL_COLOR", 255);
    settings_store->write_integer("SHAPE2VSK", "SYMBOL_NUMBER", 14);
    settings_store->write_float("SHAPE2VSK", "SYMBOL_SIZE", 0.1);
    settings_store->write_string("SHAPE2VSK", "LINE_STYLE", "Solid/1/Black");
    settings_store->write_integer("SHAPE2VSK", "POLY_BACKGROUND", 16777215);
    settings_store->write_integer("SHAPE2VSK", "POLY_FOREGROUND", 0);
    settings_store->write_integer("SHAPE2VSK", "FILL_TYPE", 0);
    settings_store->write_integer("SHAPE2VSK", "FILL_PATTERN", 1);
    settings_store->write_float("SHAPE2VSK", "FILL_DENSITY", 3);
    std::string menu;
    w->choose_options = [&menu](const std::string& name) {
        menu = name;
        return true;
    };
    w->ESRIShapeFile1Click();
    EXPECT_EQ(menu, "SHAPE2VSK");
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
    // The three points of the fixture, as symbols, in place of the plot.
    ASSERT_EQ(w->model().plot.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(w->model().plot.GetItem(i)->ClassName(), "TVSSymbol");
    // The window has also taken over the name of the import's output file.
    EXPECT_EQ(w->model().file_name, in("points.vs6"));
    EXPECT_TRUE(other_windows().empty());
}

// Builds a small DLG file in memory, with two nodes, one area and one line, and expects only the
// line to reach the plot.
TEST_F(PlotWindowTools, DlgImportReadsAFileOfFixedRecordsIntoAnEmptyWindow)
{
    // Places each text at its column, counted from 1. For column 42 the record is padded to 41
    // characters and the text follows. Columns must be given in ascending order without overlap,
    // since resize would cut off earlier text.
    auto column_record = [](const std::vector<std::pair<size_t, std::string>>& texts) {
        std::string r;
        for (const auto& [column, text] : texts) {
            r.resize(column - 1, ' ');
            r += text;
        }
        return r;
    };
    // A DLG-3 file of one stream line, as 80-character records without
    // line ends.
    const std::vector<std::string> records = {
        "USGS-NMD  DLG DATA - CHARACTER FORMAT - 09-29-82 VERSION",
        column_record({{1, "LAKE TESTING, MN"}, {42, "1974, 1987"}, {53, "   24000"}, {64, "0.0"}}),
        "PRODUCED BY THE TESTS",
        "     3     1    15     2 0.61000000000D+01     4     0     4     1",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.100000000000000D+01  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00",
        "SW       45.000000  -93.125000    490000.00  4983000.00",
        "NW       45.125000  -93.125000    490100.00  4996900.00",
        "NE       45.125000  -93.000000    499900.00  4996950.00",
        "SE       45.000000  -93.000000    499850.00  4983050.00",
        "HYDROGRAPHY            0010     2     2 010     1     1 010     1     1",
        "N     1   490500.00  4983500.00     2     0     1",
        "     1    -2",
        "    50     4",
        "N     2   491000.00  4984000.00     1     0     0",
        "     1",
        "A     1   490800.00  4983800.00     0     0     0     0     1",
        "    50   421",
        "L     1     1     2     1     2     3     1     0",
        "   490500.00  4983500.00   490600.00  4983550.00   491000.00  4984000.00",
        "    50   412",
    };
    std::string bytes;
    // Each record gets 80 blanks and is cut back to 80 characters, so shorter ones are padded and
    // all have the same length.
    for (const std::string& r : records) bytes += (r + std::string(80, ' ')).substr(0, 80);
    test_env::write_file(in("lake.dlg"), bytes);
    // The line's attribute pair 50 and 412 falls into the range 400 to 499 of this table entry, so
    // it counts as defined.
    test_env::write_file(in("attributes.tab"), "50\t400\t499\tDASH/2/Blue\tStreams\r\n");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
    settings_store->write_string("TABLES", "DLG_TABLE", in("attributes.tab"));
    settings_store->write_string("DLG_IMPORT", "INPUT_FILE", in("lake.dlg"));
    // With undefined entities switched off, only what the attribute table covers should be drawn.
    settings_store->write_bool("DLG_IMPORT", "PLOT_UNDEFINED_ENTITIED", false);
    settings_store->write_string("DLG_IMPORT", "UNDEFINED_LINE_TYPE", "Solid/1/Gray");

    TVS2DFrm* empty = show_plot_window("", 0.5, 0.5, 1.0, false);
    empty->choose_options = [](const std::string&) { return true; };
    empty->ImportDlgClick();
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
    // The nodes and the area leave no objects, so the one object is the stream line.
    ASSERT_EQ(empty->model().plot.Count(), 1);
    const TVSBase* stream = empty->model().plot.GetItem(0);
    EXPECT_STREQ(stream->ClassName(), "TVSPolyline");
    ASSERT_EQ(stream->Count, 3);
    // The last of the three coordinate pairs in the line's record, passed through without scaling.
    EXPECT_DOUBLE_EQ(stream->Points[2].x, 491000);
    EXPECT_DOUBLE_EQ(stream->Points[2].y, 4984000);
    delete empty;
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
}
