/*
 * Checks how status lines, progress and abort requests travel from a running job to whichever
 * monitor is current. The status window replaces that monitor while it is open and puts it back on
 * closing, and its Cancel answer becomes a flag that the job polls between steps. The monitor
 * pointer, the abort flag and the dialog hooks are global, so a test that changes one has to reset
 * it before it ends.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <regex>
#include <sstream>

#include "core/globals.h"
#include "core/status.h"
#include "core/ui/status_form.h"
#include "core/ui/ui_services.h"
#include "tests/support/test_env.h"

namespace {
struct text_panel : status_panel {
    std::string text;
    void set_caption(const std::string& t) override { text = t; }
    std::string caption() const override { return text; }
    void repaint_now() override {}
};

// A long job as the program's commands write them: status lines and
// fractions, stopping when the user asks.
int long_job(int steps, int stop_at)
{
    // Counts finished passes. The stop index is tested before the pass runs, so long_job(20, 5)
    // completes indexes 0 to 4 and returns 5, while a stop_at of -1 never matches.
    int done = 0;
    for (int i = 0; i < steps; ++i) {
        if (i == stop_at) abort_requested = true;  // as the Cancel button would
        if (abort_requested || status_aborted()) break;
        status_message("Smoothing grid ... pass " + std::to_string(i + 1));
        status_progress(static_cast<double>(i + 1) / steps);
        ++done;
    }
    return done;
}
} // namespace

TEST(StatusForm, TakesOverTheMonitorAndGivesItBack)
{
    text_panel main_panel;
    TStatusMonitor main_monitor;
    main_monitor.SetPanel(&main_panel);
    current_status_monitor = &main_monitor;
    status_message("Loading ...");
    {
        show_status_form("Importing");
        ASSERT_NE(status_form(), nullptr);
        EXPECT_EQ(status_form()->windowTitle(), "Importing - Orvane/2006");
        EXPECT_NE(current_status_monitor, &main_monitor);
        EXPECT_EQ(main_monitor.GetState(), TStatusState::done);
        EXPECT_EQ(main_panel.text, "") << "the replaced monitor is cleared";
        status_message("inside");
        status_form()->SetStatusProgress(0.375);
        EXPECT_EQ(status_form()->findChild<QLabel*>("StatusMessagePanel")->text(), "inside");
        // 0.375 is 37.5 percent, so a value of 38 shows that the gauge rounds and does not cut
        // off.
        EXPECT_EQ(status_form()->findChild<QProgressBar*>("StatusGauge")->value(), 38);
        EXPECT_EQ(main_panel.text, "") << "lines go to the window, not to the main line";
        close_status_form();
    }
    EXPECT_EQ(status_form(), nullptr);
    EXPECT_EQ(current_status_monitor, &main_monitor);
    // main_monitor is a local, so the global pointer must let go of it before the test returns.
    current_status_monitor = nullptr;
}

TEST(StatusForm, CancelAbortsOrResumes)
{
    show_status_form("Job");
    core_ui_hooks().confirm_abort_answer = [] { return 0; };
    status_form()->CancelButtonClick();
    EXPECT_EQ(status_form()->result(), TStatusForm::cancel_result::none);
    EXPECT_EQ(status_form()->findChild<QLabel*>("StatusMessagePanel")->text(), "Abort cancelled.");
    EXPECT_FALSE(status_aborted());
    core_ui_hooks().confirm_abort_answer = [] { return 1; };
    status_form()->CancelButtonClick();
    EXPECT_EQ(status_form()->result(), TStatusForm::cancel_result::abort);
    EXPECT_TRUE(status_aborted());
    // With stop_at at -1 the job raises no flag itself, so the zero comes from the abort confirmed
    // above.
    EXPECT_EQ(long_job(10, -1), 0) << "a job polling the monitor stops at once";
    core_ui_hooks().confirm_abort_answer = nullptr;
    close_status_form();
}

TEST(LongJob, LogsInTheLogFormatAndStopsOnAbortRequest)
{
    test_env::fresh_user_folder();
    product_code = "OV2006";
    open_execution_log();
    abort_requested = false;
    EXPECT_EQ(long_job(20, 5), 5);
    // long_job leaves the flag raised, and a later job would stop before its first pass.
    abort_requested = false;
    std::istringstream log(test_env::read_file(execution_log_path()));
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "OV2006 Execution Log (AllocMemCount/AllocMem/Description)\r");
    // Log lines end in CR LF and getline removes just the LF, so the CR stays in the pattern and
    // in the header text above.
    const std::regex shape("\\d+\\.\\d{5}:\\d+: (.*) MemLoad=\\d{1,3}%\r");
    std::vector<std::string> texts;
    while (std::getline(log, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        texts.push_back(m[1]);
    }
    // Seven lines are the start line, the panel line and one for each of the five finished passes,
    // which puts pass 5 at index 6.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0].rfind("Start of OV2006 at ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Initializing status panel ...");
    EXPECT_EQ(texts[6], "Smoothing grid ... pass 5");
}
