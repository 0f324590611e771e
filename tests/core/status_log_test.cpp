#include <gtest/gtest.h>

#include <regex>

#include "core/globals.h"
#include "core/status.h"
#include "tests/support/test_env.h"

namespace {
struct fake_panel : status_panel {
    std::string text;
    void set_caption(const std::string& t) override { text = t; }
    std::string caption() const override { return text; }
    void repaint_now() override {}
};
struct fake_gauge : status_gauge {
    int value = 0;
    int repaints = 0;
    int position() const override { return value; }
    void set_position(int p) override { value = p; }
    void repaint_now() override { ++repaints; }
};
int g_pumps = 0;
void counting_pump() { ++g_pumps; }

// A monitor made current for one test, with a pump that counts.
struct monitor_fixture : ::testing::Test {
    fake_panel panel;
    fake_gauge gauge;
    TStatusMonitor monitor;
    void SetUp() override
    {
        monitor.SetPanel(&panel);
        monitor.SetGauge(&gauge);
        current_status_monitor = &monitor;
        set_event_pump(counting_pump);
        g_pumps = 0;
    }
    void TearDown() override
    {
        current_status_monitor = nullptr;
        set_event_pump(nullptr);
    }
};
} // namespace

using StatusMonitor = monitor_fixture;

TEST_F(StatusMonitor, ProgressRoundsHalvesToEven)
{
    struct { double fraction; int shown; } cases[] = {{0.125, 12}, {0.375, 38}, {0.5, 50}, {1.0, 100}, {0.0, 0}};
    for (const auto& c : cases) {
        status_progress(c.fraction);
        EXPECT_EQ(gauge.value, c.shown) << c.fraction;
    }
}

TEST_F(StatusMonitor, AnUnchangedPercentagePumpsNothing)
{
    status_progress(0.5);
    const int pumps = g_pumps, repaints = gauge.repaints;
    status_progress(0.5);
    EXPECT_EQ(g_pumps, pumps);
    EXPECT_EQ(gauge.repaints, repaints);
}

TEST_F(StatusMonitor, StatesAndTheirTexts)
{
    status_message("working");
    EXPECT_EQ(monitor.GetText(), "working");
    monitor.SetState(TStatusState::aborted);
    EXPECT_TRUE(status_aborted());
    EXPECT_EQ(panel.text, "Process Aborted");
    status_progress(0.3);
    EXPECT_EQ(monitor.GetState(), TStatusState::running);
    EXPECT_FALSE(status_aborted());
    status_done();
    EXPECT_EQ(monitor.GetState(), TStatusState::done);
    EXPECT_EQ(panel.text, "");
    EXPECT_EQ(gauge.value, 0);
}

TEST(StatusWithoutMonitor, RoutinesOnlyLog)
{
    current_status_monitor = nullptr;
    status_progress(0.5);
    status_done();
    EXPECT_FALSE(status_aborted());
}

TEST(ExecutionLog, HeaderAndLineFormat)
{
    test_env::fresh_user_folder();
    const std::string saved = product_code;
    product_code = "Ov2006";
    open_execution_log();
    status_message("Program Directory = /x/");
    product_code = saved;
    EXPECT_EQ(execution_log_path(), user_folder + "OV2006_Log.txt");
    const std::string log = test_env::read_file(execution_log_path());
    const std::regex shape(
        "OV2006 Execution Log \\(AllocMemCount/AllocMem/Description\\)\r\n"
        "\\d+\\.\\d{5}:\\d+: Initializing status panel \\.\\.\\. MemLoad=\\d{1,3}%\r\n"
        "\\d+\\.\\d{5}:\\d+: Program Directory = /x/ MemLoad=\\d{1,3}%\r\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

TEST(ExecutionLog, LineFormatByHand)
{
    EXPECT_EQ(format_log_line(0.012344, 1.4, "Initializing status panel ...", 37),
              "0.01234:1: Initializing status panel ... MemLoad=37%");
    EXPECT_EQ(format_log_line(125.5, 61.6, "x", 100), "125.50000:62: x MemLoad=100%");
}
