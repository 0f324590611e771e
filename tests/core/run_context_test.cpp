// The run context: a child maps its progress into its part of the
// parent's and passes reports and Cancel through; the program's context
// reaches the status line and the messages as the rest of the program.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/run_context.h"
#include "core/status.h"
#include "tests/support/test_env.h"

namespace {

TEST(RunContext, AChildReportsThroughItsParentInItsPartOfTheProgress)
{
    collecting_run_context parent;
    child_run_context model(parent, 0.25, 0.75);
    child_run_context panels(model, 0.5, 1.0);
    model.progress(0);
    model.progress(0.5);
    panels.progress(0.5);
    panels.progress(1);
    EXPECT_EQ(parent.steps, (std::vector<double>{0.25, 0.5, 0.625, 0.75}));

    panels.warn("a panel lies outside the grid");
    model.error(io_error{io_error_code::cannot_read, "model.dat line 3: not a number"});
    model.error(io_error{});                               // success: nothing
    model.error(io_error{io_error_code::cannot_read, ""}); // told already: nothing
    EXPECT_EQ(parent.texts(report_severity::warning), std::vector<std::string>{"a panel lies outside the grid"});
    EXPECT_EQ(parent.texts(report_severity::error), std::vector<std::string>{"model.dat line 3: not a number"});

    EXPECT_FALSE(panels.cancelled());
    parent.cancel = true;
    EXPECT_TRUE(panels.cancelled());
}

TEST(RunContext, TheProgramsContextShowsMessagesAndStatusLinesAsTheProgramDoes)
{
    TStatusMonitor monitor;
    test_env::recording_panel panel;
    monitor.SetPanel(&panel);
    current_status_monitor = &monitor;
    message_scope messages;
    run_context& context = program_run_context();
    context.status("Plotting vertical tanks ....");
    context.warn("No rows");
    context.error("Broken");
    current_status_monitor = nullptr;
    EXPECT_EQ(panel.caption(), "Plotting vertical tanks ....");
    EXPECT_EQ(messages.messages, (std::vector<std::pair<dialog_kind, std::string>>{
                                     {dialog_kind::warning, "No rows"}, {dialog_kind::error, "Broken"}}));
}

} // namespace
