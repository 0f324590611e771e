// The about box, the statistics window and the XML error window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "core/message_box.h"
#include "core/status.h"
#include "tests/support/test_env.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/report_windows.h"
#include "viewer/window/ui/viewer_ui_services.h"
#include "core/globals.h"

namespace {

// Checks the text and the outcome of the report windows without anyone at the screen. Where a
// window would run modally, a test puts a lambda in the run_modal hook; it receives the dialog,
// reads or operates its controls and returns the result that the caller then acts on. These
// lambdas capture the test's locals by reference, so they are valid only while that test runs.
// Messages raised on the way are gathered in scope_, and the services are reset after each test.
class ReportWindows : public ::testing::Test {
protected:
    void TearDown() override { test_env::reset_services(); }
    message_scope scope_;
};

TEST_F(ReportWindows, TheAboutReportListsTheDriversValues)
{
    gl_driver_report r;
    r.memory_load = 42;
    r.vendor = "Mesa";
    r.renderer = "llvmpipe";
    r.version = "4.5 (Compatibility Profile) Mesa 22.3.6";
    r.extensions = "GL_ARB_multitexture GL_EXT_vertex_array";
    r.max_viewport[0] = 16384;
    r.max_viewport[1] = 8192;
    r.max_texture_size = 4096;
    // Only the upper end is set. The expected "0 to 255" relies on the lower end starting at 0.
    r.point_size_range[1] = 255;
    r.line_width_range[0] = 1;
    r.line_width_range[1] = 10;
    r.max_lights = 8;
    r.max_clip_planes = 6;
    r.max_eval_order = 30;
    // The whole list is compared, so the order, the blank line and the exact spacing of the labels
    // all count. The single texture size is printed for both sides, 4096 x 4096.
    const std::vector<std::string> expected = {
        "Windows Memory Load = 42%", "", "Vistral 3D", "-----------", "Driver Vendor:   Mesa",
        "Driver Renderer: llvmpipe", "Driver Version:  4.5 (Compatibility Profile) Mesa 22.3.6", "-----------------",
        "Max Screen Size = 16384 x 8192", "Max Texture Size = 4096 x 4096", "Max Point Size Range= 0 to 255",
        "Max Line Width Range = 1 to 10", "Max Lights = 8", "Max Clipping Planes = 6", "Max Evaluator Rows = 30",
        "GL_VERTEX_ARRAY supported"};
    EXPECT_EQ(about_report_lines(r), expected);
    // Without GL_EXT_vertex_array in the extensions the last line turns to "not supported", though
    // another extension is still listed.
    r.extensions = "GL_ARB_multitexture";
    EXPECT_EQ(about_report_lines(r).back(), "GL_VERTEX_ARRAY not supported");
}

TEST_F(ReportWindows, TheDriverChoiceAsksForARestartOnlyWhenItChanged)
{
    // generic is the setting before the box opens and expected the one after it closes;
    // restart_note says whether a message must appear.
    struct driver_case {
        bool generic;
        std::vector<bool> software_clicks;  // the radio chosen, in order
        bool expected;
        bool restart_note;
    };
    // The note depends on the first and last state, not on the clicks between: in the second case
    // software is chosen and then hardware again, so false stays false and no message is due. The
    // last case goes from true to false and must give one.
    for (const driver_case& c : {driver_case{false, {true}, true, true}, driver_case{false, {true, false}, false, false},
                                 driver_case{true, {}, true, false}, driver_case{true, {false}, false, true}}) {
        // scope_ lasts for all four cases, so a message from an earlier one would otherwise count
        // for the next.
        scope_.messages.clear();
        // Passed to show_about_box, which reads the current choice from it and writes the new one
        // back.
        bool generic = c.generic;
        viewer_ui_hooks().run_modal = [&](QDialog& dialog) {
            auto& about = static_cast<TAboutFrm&>(dialog);
            EXPECT_EQ(about.windowTitle(), "About Vistral3D");
            EXPECT_EQ(about.SoftwareRb->isChecked(), c.generic);
            EXPECT_TRUE(about.VersionLbl->text().startsWith("Version: "));
            EXPECT_TRUE(about.RevisedLbl->text().startsWith("Last Revised: "));
            // Checking one radio button unchecks the other, so replaying the clicks in order
            // leaves the last one chosen.
            for (bool software : c.software_clicks) (software ? about.SoftwareRb : about.HardwareRb)->setChecked(true);
            about.CloseBtnClick();
            return about.result();
        };
        show_about_box(nullptr, gl_driver_report{}, generic);
        EXPECT_EQ(generic, c.expected);
        EXPECT_EQ(!scope_.messages.empty(), c.restart_note);
        if (c.restart_note)
            EXPECT_EQ(scope_.messages[0].second, "Vistral3D must be restarted to change the OpenGL driver.");
    }
}

TEST_F(ReportWindows, TheCancelKeyClosesTheAboutBoxWithOk)
{
    bool generic = false;
    viewer_ui_hooks().run_modal = [&](QDialog& dialog) {
        auto& about = static_cast<TAboutFrm&>(dialog);
        about.SoftwareRb->setChecked(true);
        // QDialog calls reject() for the Escape key. The choice made before it must still be taken
        // over, so generic ends up true.
        about.reject();
        return about.result();
    };
    show_about_box(nullptr, gl_driver_report{}, generic);
    EXPECT_TRUE(generic);
}

TEST_F(ReportWindows, TheStatisticsAndErrorWindowsShowTheirLines)
{
    std::vector<std::string> captions, memos;
    viewer_ui_hooks().run_modal = [&](QDialog& dialog) {
        captions.push_back(dialog.windowTitle().toStdString());
        // toPlainText joins the lines with a newline and puts none after the last, as the expected
        // texts show.
        memos.push_back(dialog.findChild<QPlainTextEdit*>()->toPlainText().toStdString());
        return 1;
    };
    show_statistics_report("grid.grd", {"Nodes = 4", "Mean = 2.5"});
    EXPECT_EQ(captions, (std::vector<std::string>{"Statistics - grid.grd"}));
    EXPECT_EQ(memos, (std::vector<std::string>{"Nodes = 4\nMean = 2.5"}));
    // Built directly and never run, so its controls are read from the dialog itself and not
    // through the hook.
    TXMLErrorDlg errors(nullptr, "Errors in [scene.xml]", {"1: line 3", "5: line 9"}, "/tmp");
    EXPECT_EQ(errors.windowTitle().toStdString(), "Errors in [scene.xml]");
    EXPECT_EQ(errors.findChild<QPlainTextEdit*>()->toPlainText().toStdString(), "1: line 3\n5: line 9");
}

// A status panel that keeps every line it was given.
struct kept_lines_panel : status_panel {
    std::vector<std::string> lines;
    // Appends where a real panel would replace its text, so the test can see the whole sequence.
    void set_caption(const std::string& text) override { lines.push_back(text); }
    std::string caption() const override { return lines.empty() ? std::string() : lines.back(); }
    void repaint_now() override {}
};

TEST_F(ReportWindows, WithNoOneToSeeItTheErrorWindowIsNotShownAndTheErrorsAreLogged)
{
    // A batch run: no one is there to close the window.
    batch_mode = true;
    int shown = 0;
    // Counts the windows that would have been run; the count must stay 0.
    viewer_ui_hooks().run_modal = [&](QDialog&) { return ++shown; };
    kept_lines_panel panel;
    TStatusMonitor monitor;
    monitor.SetPanel(&panel);
    // Drops whatever attaching the panel may have written, leaving only the lines from
    // show_xml_errors.
    panel.lines.clear();
    TStatusMonitor* previous = current_status_monitor;
    // The global points to a local monitor from here on, so the previous one is put back before
    // the test ends. batch_mode is put back by hand too.
    current_status_monitor = &monitor;
    show_xml_errors("Errors in [scene.xml]", {"1: line 3", "5: line 9"}, "/tmp");
    current_status_monitor = previous;
    batch_mode = false;
    EXPECT_EQ(shown, 0);
    // The caption is logged first, then each error as a line of its own.
    EXPECT_EQ(panel.lines, (std::vector<std::string>{"Errors in [scene.xml]", "1: line 3", "5: line 9"}));
}

TEST_F(ReportWindows, SaveErrorsOffersXmlErrorsTxtInTheScenesFolder)
{
    const std::string folder = test_env::make_folder("errors");
    TXMLErrorDlg dialog(nullptr, "Errors in [s.xml]", {"first error", "second error"}, folder);
    viewer_file_request seen;
    viewer_ui_hooks().save_file = [&](viewer_file_request& r) {
        // The request is copied so that its fields can be checked after the click has returned.
        seen = r;
        return folder + "XMLErrors.Txt";
    };
    dialog.SaveBtnClick();
    EXPECT_EQ(seen.file_name, "XMLErrors.Txt");
    EXPECT_EQ(seen.folder, folder);
    EXPECT_EQ(seen.filter, "Text (*.txt)|*.txt|All Files (*.*)|*.*");
    // In the file each error ends with a newline, the last one included, unlike the text in the
    // window.
    EXPECT_EQ(test_env::read_file(folder + "XMLErrors.Txt"), "first error\nsecond error\n");
}

// 16 bits is the lowest depth that gives no warning. The full text is checked once, for 8 bits;
// the other depths check only the part that varies. Depths 1, 4 and 8 have a description of their
// own, while 2 falls through to "unknown", written without a space before "bit".
TEST(ColourDepth, ScreensBelowSixteenBitsAreWarnedAbout)
{
    EXPECT_EQ(color_depth_warning(24), "");
    EXPECT_EQ(color_depth_warning(16), "");
    EXPECT_EQ(color_depth_warning(8),
              "Your display is set for 8 bit (256 Colors) and may not display correctly.\r\n\r\n"
              "Reset your display to 16, 24 or 32 bit color for better results.");
    EXPECT_NE(color_depth_warning(1).find("1 bit (B/W)"), std::string::npos);
    EXPECT_NE(color_depth_warning(4).find("4 bit (16 Colors)"), std::string::npos);
    EXPECT_NE(color_depth_warning(2).find("2bit (unknown)"), std::string::npos);
}

} // namespace
