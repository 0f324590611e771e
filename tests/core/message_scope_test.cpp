/*
 * Checks where the texts of message_box and message_dialog end up: in a living message_scope, in
 * the window handlers of core_hooks, or on the status line. The fixture installs handlers that
 * append to one list and captures the status line, so a test can tell the three destinations apart
 * by which list filled up. Scopes take effect on construction and stop on destruction, and
 * message_scope::current() names the one that collects. The routing depends on process-wide state,
 * namely batch_mode, the hooks and the error object, so the tests set it before they act and put
 * back what they changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error_object.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "tests/support/test_env.h"

namespace {
// The status line, and the window handlers that a user interface would
// install.
struct message_scope_fixture : ::testing::Test {
    // Lives as long as the fixture object, so it covers SetUp and the whole test body.
    test_env::status_capture status;
    // Texts that reached either window handler, in call order. The handlers drop the dialog kind,
    // so tests can compare only the texts here.
    std::vector<std::string> window;

    void SetUp() override
    {
        // The flag decides whether windows are used at all, so it is set before each test whatever
        // an earlier test left behind.
        batch_mode = false;
        core_hooks().message_box = [this](dialog_kind, const std::string& t) { window.push_back(t); };
        core_hooks().message_dialog = [this](dialog_kind, const std::string& t, dialog_buttons, dialog_result) {
            window.push_back(t);
            // No test passes abort as its default or sets it as a scope's answer, so an abort
            // result proves that the window handler was asked.
            return dialog_result::abort;
        };
    }
    void TearDown() override
    {
        // The handlers capture this fixture by pointer. They must be gone before it is destroyed,
        // or a later message would write into a dead vector.
        core_hooks().message_box = nullptr;
        core_hooks().message_dialog = nullptr;
        batch_mode = false;
    }
};
} // namespace

using MessageScope = message_scope_fixture;

TEST_F(MessageScope, CollectsMessagesAndQuestionsInOrderInPlaceOfTheWindow)
{
    message_scope scope;
    EXPECT_EQ(message_scope::current(), &scope);
    message_box(dialog_kind::warning, "Depth beyond total depth.");
    const dialog_result r = message_dialog(dialog_kind::confirmation, "Overwrite the grid?",
                                           dialog_button::yes | dialog_button::no, dialog_result::no);
    message_box(dialog_kind::custom, "Done.");

    EXPECT_TRUE(window.empty());
    EXPECT_TRUE(status.lines.empty());
    EXPECT_EQ(r, dialog_result::no) << "no answer set: the default";
    // A question is recorded among the messages as well as in questions. The dialog therefore
    // takes index 1 and "Done." index 2, while questions holds one entry.
    EXPECT_EQ(scope.texts(), (std::vector<std::string>{"Depth beyond total depth.", "Overwrite the grid?", "Done."}));
    EXPECT_EQ(scope.messages[0].first, dialog_kind::warning);
    EXPECT_EQ(scope.messages[2].first, dialog_kind::custom);
    ASSERT_EQ(scope.questions.size(), 1u);
    const message_scope::question& q = scope.questions[0];
    EXPECT_EQ(q.kind, dialog_kind::confirmation);
    EXPECT_EQ(q.buttons, dialog_button::yes | dialog_button::no);
    EXPECT_EQ(q.default_result, dialog_result::no);
    EXPECT_EQ(q.given, dialog_result::no);
    // The severity is filled only for dialogs that the error object raises; a direct
    // message_dialog call leaves it empty.
    EXPECT_FALSE(q.severity.has_value());
}

TEST_F(MessageScope, GivesItsAnswerAndKeepsIt)
{
    message_scope scope;
    // The answer differs from the default passed below, so a result of yes can only have come from
    // the scope.
    scope.answer = dialog_result::yes;
    EXPECT_EQ(message_dialog(dialog_kind::warning, "Replace?", dialog_button::yes | dialog_button::no,
                             dialog_result::no),
              dialog_result::yes);
    ASSERT_EQ(scope.questions.size(), 1u);
    EXPECT_EQ(scope.questions[0].given, dialog_result::yes);
    // The caller's default is recorded beside the answer given, not overwritten by it.
    EXPECT_EQ(scope.questions[0].default_result, dialog_result::no);
}

TEST_F(MessageScope, KeepsTheSeverityOfTheErrorObjectsDialogs)
{
    TErrorObj& errors = error_obj();
    // In dialogs mode Report asks through the dialog routine, which is why each report below
    // arrives as a question.
    errors.SetMode(TErrorMode::dialogs);
    message_scope scope;
    errors.Report(TErrorSeverity::warning, "Collar elevation missing.");
    errors.Report(TErrorSeverity::error, "Unable to open the project database.");
    // The error object outlives this test, so its count is cleared for the tests that follow.
    errors.ResetErrorCount();
    ASSERT_EQ(scope.questions.size(), 2u);
    EXPECT_EQ(scope.questions[0].kind, dialog_kind::warning);
    EXPECT_EQ(scope.questions[0].severity, TErrorSeverity::warning);
    EXPECT_EQ(scope.questions[1].kind, dialog_kind::error);
    EXPECT_EQ(scope.questions[1].severity, TErrorSeverity::error);
    EXPECT_EQ(scope.questions[1].text, "Unable to open the project database.");
    EXPECT_TRUE(window.empty());
}

TEST_F(MessageScope, NestedScopesCollectInTheNewestAndGiveItBackInOrder)
{
    message_scope outer;
    message_box(dialog_kind::information, "one");
    {
        message_scope inner;
        // The answer belongs to the inner scope alone, and it differs from the default of ok
        // below.
        inner.answer = dialog_result::cancel;
        EXPECT_EQ(message_scope::current(), &inner);
        message_box(dialog_kind::information, "two");
        EXPECT_EQ(message_dialog(dialog_kind::warning, "three", dialog_button::ok | dialog_button::cancel,
                                 dialog_result::ok),
                  dialog_result::cancel);
        EXPECT_EQ(inner.texts(), (std::vector<std::string>{"two", "three"}));
    }
    EXPECT_EQ(message_scope::current(), &outer);
    message_box(dialog_kind::information, "four");
    // What the inner scope collected is not handed to the outer one: "two" and "three" are missing
    // between "one" and "four".
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"one", "four"}));
    EXPECT_TRUE(outer.questions.empty());
    EXPECT_TRUE(window.empty());
}

TEST_F(MessageScope, EndingTheLastScopeGivesTheWindowBack)
{
    {
        message_scope scope;
        message_box(dialog_kind::error, "collected");
    }
    EXPECT_EQ(message_scope::current(), nullptr);
    message_box(dialog_kind::error, "shown");
    // The default is none, so abort shows that the handler's own answer is passed back to the
    // caller.
    EXPECT_EQ(message_dialog(dialog_kind::warning, "asked", dialog_button::abort, dialog_result::none),
              dialog_result::abort);
    EXPECT_EQ(window, (std::vector<std::string>{"shown", "asked"}));
}

TEST_F(MessageScope, AScopeEndedOutOfOrderLeavesTheOthersCollecting)
{
    // Held by pointer so that it can end before the scope made after it; local variables would be
    // destroyed in the reverse order of their making.
    auto outer = std::make_unique<message_scope>();
    message_scope inner;
    outer.reset();
    EXPECT_EQ(message_scope::current(), &inner);
    message_box(dialog_kind::information, "still collected");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"still collected"});
}

// In batch mode no window is shown, so an ordinary scope leaves the
// messages to the status line and log; a batch run's own scope collects.
TEST_F(MessageScope, BatchModeLogsUnlessTheScopeCollectsThere)
{
    batch_mode = true;
    {
        message_scope scope;
        message_box(dialog_kind::warning, "logged");
        // No answer is set and the scope is not consulted, so the result is the caller's default,
        // yes.
        EXPECT_EQ(message_dialog(dialog_kind::confirmation, "Go on?", dialog_button::yes | dialog_button::no,
                                 dialog_result::yes),
                  dialog_result::yes);
        EXPECT_TRUE(scope.messages.empty());
    }
    // A status line starts with the kind in capitals, and a question is logged just like a
    // message.
    EXPECT_EQ(status.lines, (std::vector<std::string>{"WARNING: logged", "CONFIRMATION: Go on?"}));
    // Cleared so that the empty list expected at the end speaks for the second scope only.
    status.lines.clear();
    {
        message_scope scope(message_scope::batch_rule::collect_in_batch_mode);
        // Opposite to the default of yes passed below, so the result shows that this scope answers
        // even in batch mode.
        scope.answer = dialog_result::no;
        message_box(dialog_kind::warning, "collected");
        EXPECT_EQ(message_dialog(dialog_kind::confirmation, "Go on?", dialog_button::yes | dialog_button::no,
                                 dialog_result::yes),
                  dialog_result::no);
        EXPECT_EQ(scope.texts(), (std::vector<std::string>{"collected", "Go on?"}));
    }
    EXPECT_TRUE(status.lines.empty());
    EXPECT_TRUE(window.empty());
}

// The command layer's side of a reader's failure: report_io_error goes
// through the error object, show_io_error through the message routine;
// an empty value is no failure and shows nothing.
TEST_F(MessageScope, IoErrorsAreReportedOrShownByTheCaller)
{
    TErrorObj& errors = error_obj();
    errors.SetMode(TErrorMode::dialogs);
    // The check for 0 below is exact, so counts left over from earlier reports must go first.
    errors.ResetErrorCount();
    message_scope scope;
    report_io_error(io_error{}, TErrorSeverity::error);
    show_io_error(io_error{});
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_EQ(errors.ErrorCount(), 0);

    report_io_error({io_error_code::cannot_open, "Cannot open \"a.dat\"."}, TErrorSeverity::error);
    // Read before the reset below, and before show_io_error, which does not go through the error
    // object.
    EXPECT_EQ(errors.ErrorCount(), 1);
    show_io_error({io_error_code::cannot_read, "Cannot read \"b.dat\"."}, dialog_kind::warning);
    errors.ResetErrorCount();
    // Both texts count as messages but only the first as a question, since the error object asks
    // with a dialog and show_io_error merely shows a message.
    ASSERT_EQ(scope.messages.size(), 2u);
    ASSERT_EQ(scope.questions.size(), 1u);
    EXPECT_EQ(scope.questions[0].text, "Cannot open \"a.dat\".");
    EXPECT_EQ(scope.questions[0].severity, TErrorSeverity::error);
    EXPECT_EQ(scope.messages[1], std::make_pair(dialog_kind::warning, std::string("Cannot read \"b.dat\".")));
}
