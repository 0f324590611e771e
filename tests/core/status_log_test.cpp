/*
 * Checks the status routines that long computations call and the execution log that the same
 * messages go to. The fixture puts a fake panel and gauge into a monitor and makes it current;
 * status_message(), status_progress() and status_done() find it through that global pointer, and
 * the fakes record what arrives. Worker threads open a status_worker_scope, which cuts them off
 * from the monitor and gives them a cancel flag of their own. The log tests make a fresh user
 * folder, open the log, send messages and read the file back, some with forked processes that
 * write to the same log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/services.h"
#include "core/status.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {
// Keeps the last caption in memory, so a test can read what the monitor would have shown.
struct fake_panel : status_panel {
    std::string text;
    void set_caption(const std::string& t) override { text = t; }
    std::string caption() const override { return text; }
    void repaint_now() override {}
};
struct fake_gauge : status_gauge {
    int value = 0;
    // Counted apart from the value, since a repaint at the same position would not show in the
    // value.
    int repaints = 0;
    int position() const override { return value; }
    void set_position(int p) override { value = p; }
    void repaint_now() override { ++repaints; }
};
// The hook is given a plain function, which has no state of its own, so the count is a global that
// SetUp() puts back to 0.
int g_pumps = 0;
void counting_pump() { ++g_pumps; }

// A monitor made current for one test, with a pump that counts.
struct monitor_fixture : ::testing::Test {
    // The fakes are declared before the monitor that points to them, so they are destroyed after
    // it.
    fake_panel panel;
    fake_gauge gauge;
    TStatusMonitor monitor;
    void SetUp() override
    {
        monitor.SetPanel(&panel);
        monitor.SetGauge(&gauge);
        current_status_monitor = &monitor;
        core_hooks().event_pump = counting_pump;
        g_pumps = 0;
    }
    void TearDown() override
    {
        // The monitor dies with the fixture, so the global pointer must let go of it first or
        // later tests would follow it to a dead object.
        current_status_monitor = nullptr;
        test_env::reset_services();
    }
};
} // namespace

using StatusMonitor = monitor_fixture;

TEST_F(StatusMonitor, ProgressRoundsHalvesToEven)
{
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true halves: they go to the even
    // neighbours 12 and 38, where rounding up would give 13 and 38. The 0.0 stands last so that
    // the gauge has to come back down from 100.
    struct { double fraction; int shown; } cases[] = {{0.125, 12}, {0.375, 38}, {0.5, 50}, {1.0, 100}, {0.0, 0}};
    for (const auto& c : cases) {
        status_progress(c.fraction);
        EXPECT_EQ(gauge.value, c.shown) << c.fraction;
    }
}

TEST_F(StatusMonitor, AnUnchangedPercentagePumpsNothing)
{
    status_progress(0.5);
    // Taken after the first call has moved the gauge to 50, so a difference below can come only
    // from the repeated call.
    const int pumps = g_pumps, repaints = gauge.repaints;
    status_progress(0.5);
    EXPECT_EQ(g_pumps, pumps);
    EXPECT_EQ(gauge.repaints, repaints);
}

TEST_F(StatusMonitor, StatesAndTheirTextsAndACancelThatProgressKeeps)
{
    status_message("working");
    EXPECT_EQ(monitor.GetText(), "working");
    // The state brings its own caption, which replaces the text of the last message.
    monitor.SetState(TStatusState::aborted);
    EXPECT_TRUE(status_aborted());
    EXPECT_EQ(panel.text, "Process Aborted");
    // Progress after a Cancel keeps it for the command to see.
    status_progress(0.3);
    status_progress(0.6);
    // The gauge still follows the progress after a Cancel; it is only the state that does not go
    // back to running.
    EXPECT_EQ(gauge.value, 60);
    EXPECT_TRUE(status_aborted());
    // The end of the command clears it; the next one runs.
    status_done();
    EXPECT_EQ(monitor.GetState(), TStatusState::done);
    EXPECT_EQ(panel.text, "");
    EXPECT_EQ(gauge.value, 0);
    // From the done state, unlike from the aborted one, progress sets the monitor running again.
    status_progress(0.3);
    EXPECT_EQ(monitor.GetState(), TStatusState::running);
    EXPECT_FALSE(status_aborted());
}

TEST_F(StatusMonitor, ARequestToEndTheProgramReadsAsACancelOnTheCallersThread)
{
    status_progress(0.3);
    ASSERT_FALSE(status_aborted());
    // Set without touching the monitor: status_aborted() has to combine this request with the
    // monitor's state on its own.
    termination_requested = true;
    const bool on_caller = status_aborted();
    // A worker reads only the flag its caller hands it, which the caller
    // sets from its own status_aborted().
    std::atomic<bool> cancel{false};
    // Starts as the opposite of the expected answer, so the check fails if the worker does not
    // store its result.
    bool on_worker = true;
    std::thread worker([&] {
        // The worker's flag is false while the request is still set, so an answer of true could
        // come only from the global request.
        status_worker_scope quiet(&cancel);
        on_worker = status_aborted();
    });
    worker.join();
    // Withdrawn before the checks, with the answers already kept in variables, so that the request
    // does not reach other tests.
    termination_requested = false;
    EXPECT_TRUE(on_caller);
    EXPECT_FALSE(on_worker);
    // The monitor itself was not touched: once the request is gone the
    // next computation runs.
    EXPECT_EQ(monitor.GetState(), TStatusState::running);
    EXPECT_FALSE(status_aborted());
}

TEST_F(StatusMonitor, AWorkerThreadShowsAndPumpsNothingAndReadsItsOwnCancel)
{
    status_message("caller");
    status_progress(0.25);
    const int pumps = g_pumps;
    std::atomic<bool> cancel{false};
    bool seen_before = true, seen_after = false;
    std::thread worker([&] {
        // From here to the end of the lambda this thread's status calls show nothing, and
        // status_aborted() answers from the flag.
        status_worker_scope quiet(&cancel);
        status_message("worker");
        status_progress(0.75);
        // On the caller's thread this would clear the caption, set the gauge to 0 and change the
        // state to done; the checks after the join show that none of it happened.
        status_done();
        seen_before = status_aborted();
        // The scope refers to the flag and does not copy it, so a change made after the scope was
        // opened is seen at the next call.
        cancel = true;
        seen_after = status_aborted();
    });
    worker.join();
    EXPECT_EQ(panel.text, "caller");
    EXPECT_EQ(gauge.value, 25);
    EXPECT_EQ(monitor.GetState(), TStatusState::running);
    EXPECT_EQ(g_pumps, pumps);
    EXPECT_FALSE(seen_before);
    EXPECT_TRUE(seen_after);
    // The caller's own Cancel is the monitor's, not the worker's flag; and
    // the scope ends with its thread's life, nested scopes included.
    EXPECT_FALSE(status_aborted());
    {
        // A scope without a flag has nothing to read a cancel from, so it answers false.
        status_worker_scope outer;
        {
            // The flag is still true from the worker above. When this scope ends, the outer one
            // applies again and the answer returns to false.
            status_worker_scope inner(&cancel);
            EXPECT_TRUE(status_aborted());
        }
        EXPECT_FALSE(status_aborted());
        // The end of the inner scope must not bring the display back while the outer one is open.
        status_message("hidden");
    }
    EXPECT_EQ(panel.text, "caller");
    status_message("shown");
    EXPECT_EQ(panel.text, "shown");
}

TEST(StatusWithoutMonitor, RoutinesOnlyLog)
{
    // With no current monitor the routines must do without a panel, gauge or state, and a cancel
    // reads as false.
    current_status_monitor = nullptr;
    status_progress(0.5);
    status_done();
    EXPECT_FALSE(status_aborted());
}

TEST(ExecutionLog, HeaderAndLineFormat)
{
    test_env::fresh_user_folder();
    const std::string saved = product_code;
    // Mixed case on purpose: the log's file name and its header are both expected in capitals.
    product_code = "Ov2006";
    open_execution_log();
    status_message("Program Directory = /x/");
    product_code = saved;
    EXPECT_EQ(execution_log_path(), user_folder + "OV2006_Log.txt");
    const std::string log = test_env::read_file(execution_log_path());
    // Four lines: the header, which has no times, the start line with zeros for both numbers, a
    // line that opening the log adds by itself, and the message. regex_match() has to cover the
    // whole log, so an extra line or a bare line feed fails.
    const std::regex shape(
        "OV2006 Execution Log \\(AllocMemCount/AllocMem/Description\\)\r\n"
        "0\\.00000:0: Start of OV2006 at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC, process " +
        std::to_string(::getpid()) +
        " on [^\r\n]+ MemLoad=\\d{1,3}%\r\n"
        "\\d+\\.\\d{5}:\\d+: Initializing status panel \\.\\.\\. MemLoad=\\d{1,3}%\r\n"
        "\\d+\\.\\d{5}:\\d+: Program Directory = /x/ MemLoad=\\d{1,3}%\r\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

TEST(ExecutionLog, EveryStartIsAppendedAndNamed)
{
    test_env::fresh_user_folder();
    const std::string saved = product_code;
    product_code = "OV2006";
    open_execution_log();
    status_message("line of the first start");
    // A copy of the log after the first start; the final log has to begin with exactly these
    // bytes, which a start that emptied the file would break.
    const std::string first = test_env::read_file(execution_log_path());
    // A start of another program on the same user folder (a child
    // process) and this one's own second start keep what is there.
    const pid_t child = ::fork();
    // The child opens the log for itself, as a separate start, and leaves through _exit() so that
    // it does not run the rest of the test or the parent's exit handlers.
    if (child == 0) {
        open_execution_log();
        status_message("line of the child");
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    open_execution_log();
    status_message("line of the third start");
    product_code = saved;
    const std::string log = test_env::read_file(execution_log_path());
    ASSERT_EQ(log.rfind(first, 0), 0u) << log;
    const std::regex start("Start of OV2006 at [^\r\n]*, process (\\d+) on ");
    std::vector<std::string> pids;
    for (std::sregex_iterator it(log.begin(), log.end(), start), end; it != end; ++it) pids.push_back((*it)[1]);
    const std::string self = std::to_string(::getpid());
    // The order is certain because the parent waits for the child before it opens the log again.
    EXPECT_EQ(pids, (std::vector<std::string>{self, std::to_string(child), self}));
    size_t headers = 0;
    // Each search resumes one character after the last hit, so the same header is not counted
    // twice.
    for (size_t at = log.find(" Execution Log "); at != std::string::npos; at = log.find(" Execution Log ", at + 1))
        ++headers;
    EXPECT_EQ(headers, 3u);
    for (const char* line : {"line of the first start", "line of the child", "line of the third start"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST(ExecutionLog, LineFormatByHand)
{
    // Time gets five decimals and memory none, both rounded to the nearest: 1.4 becomes 1 here and
    // 61.6 becomes 62 below.
    EXPECT_EQ(format_log_line(0.012344, 1.4, "Initializing status panel ...", 37),
              "0.01234:1: Initializing status panel ... MemLoad=37%");
    EXPECT_EQ(format_log_line(125.5, 61.6, "x", 100), "125.50000:62: x MemLoad=100%");
}

TEST(ExecutionLog, AMessageOfSeveralLinesIsOneLineOfTheLog)
{
    struct break_case {
        const char* text;
        const char* logged;
    };
    // Carriage returns and line feeds turn into a backslash and a letter, each on its own, so a
    // pair gives both. A tab does not break a line and stays.
    const break_case cases[] = {
        {"Error: Unable to create.\nFile Name = a.xml", "Error: Unable to create.\\nFile Name = a.xml"},
        {"first\r\nsecond", "first\\r\\nsecond"},
        {"lone\rcr", "lone\\rcr"},
        {"\n", "\\n"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const break_case& c : cases)
        EXPECT_EQ(format_log_line(0, 0, c.text, 5), std::string("0.00000:0: ") + c.logged + " MemLoad=5%") << c.text;

    // Through the log: the header, the start, one line per message.
    test_env::fresh_user_folder();
    open_execution_log();
    for (const break_case& c : cases) status_message(c.text);
    const std::string log = test_env::read_file(execution_log_path());
    size_t line_ends = 0;
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++line_ends;
    // Opening the log writes three lines and the five cases add one each, so eight are expected.
    EXPECT_EQ(line_ends, 3 + std::size(cases)) << log;
    // A line feed that came through from a message would have no carriage return before it and
    // make this count the larger one.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(line_ends)) << log;
    EXPECT_NE(log.find(": Error: Unable to create.\\nFile Name = a.xml MemLoad="), std::string::npos) << log;
}

TEST(ExecutionLog, AWriteCutOffLeavesNoPartOfTheLine)
{
    test_env::fresh_user_folder();
    open_execution_log();
    status_message("a whole line");
    const std::string before = test_env::read_file(execution_log_path());

    {
        // The file may grow by a few bytes only.
        file_size_limit limit(before.size() + 20);
        status_message("a line much longer than the room that is left for it in the file");
    }

    // The part that did fit has to be taken back, or the next message would continue a broken
    // line.
    EXPECT_EQ(test_env::read_file(execution_log_path()), before);
    status_message("the next line");
    const std::string after = test_env::read_file(execution_log_path());
    ASSERT_EQ(after.rfind(before, 0), 0u);
    const std::regex next("\\d+\\.\\d{5}:\\d+: the next line MemLoad=\\d{1,3}%\r\n");
    // What follows the earlier text must be one complete line and nothing else.
    EXPECT_TRUE(std::regex_match(after.substr(before.size()), next)) << after;
}

TEST(ExecutionLog, LinesOfTwoProgramsNeverMix)
{
    test_env::fresh_user_folder();
    // Opened once, before the forks, so both children write through the log they inherit and the
    // file has a single header.
    open_execution_log();
    // Lines longer than any stream buffer, from two processes at once.
    constexpr int lines_each = 100;
    // Each body is one letter repeated, so a line with a piece of the other program's text, or
    // with a piece missing, equals neither body.
    const std::string body_a(20000, 'a'), body_b(20000, 'b');
    pid_t children[2];
    // Both children are started before either is waited for, so that their writes can overlap.
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            for (int i = 0; i < lines_each; ++i) status_message(c == 0 ? body_a : body_b);
            ::_exit(0);
        }
        ASSERT_GT(children[c], 0);
    }
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);

    const std::string log = test_env::read_file(execution_log_path());
    // Each line: times, ": ", one body whole, " MemLoad=..%".
    const std::regex times("\\d+\\.\\d{5}:\\d+");
    const std::regex load(" MemLoad=\\d{1,3}%");
    int counts[2] = {0, 0};
    // The header has no times in front and would fail the checks below.
    size_t pos = log.find("\r\n") + 2; // after the header
    while (pos < log.size()) {
        const size_t end = log.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string text = log.substr(pos, end - pos);
        pos = end + 2;
        // Passes over the two lines that opening the log wrote itself.
        if (text.find("Initializing status panel") != std::string::npos || text.find("Start of ") != std::string::npos)
            continue;
        // The colon inside the times has no space after it, so the first colon with a space ends
        // them. The tail is searched from the back, and what lies between the two is the body.
        const size_t colon = text.find(": ");
        const size_t tail = text.rfind(" MemLoad=");
        ASSERT_TRUE(colon != std::string::npos && tail != std::string::npos && tail > colon) << text.substr(0, 80);
        EXPECT_TRUE(std::regex_match(text.substr(0, colon), times)) << text.substr(0, 80);
        EXPECT_TRUE(std::regex_match(text.substr(tail), load)) << text.substr(tail, 80);
        const std::string body = text.substr(colon + 2, tail - colon - 2);
        ASSERT_TRUE(body == body_a || body == body_b) << body.size() << " " << body.substr(0, 80);
        ++counts[body == body_a ? 0 : 1];
    }
    // The full count for each child shows that no line was lost or overwritten by the other's.
    EXPECT_EQ(counts[0], lines_each);
    EXPECT_EQ(counts[1], lines_each);
}
