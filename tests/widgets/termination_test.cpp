// SIGTERM: the event loop takes the request up and closes the window; a
// program too busy to let events through is ended when it was asked to be.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "core/globals.h"
#include "widgets/ui_platform.h"

namespace {

// Each case runs in a fresh process of its own (the handler is process-wide).
struct Termination : ::testing::Test {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Lets events through for the given milliseconds.
void pump_for(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(Termination, ABusyProgramEndsWhenTheLoopDoesNotAnswer)
{
    EXPECT_EXIT(
        {
            install_termination_handler(1);
            ::raise(SIGTERM);
            // Busy without an event loop, well past the second allowed.
            ::sleep(4);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(Termination, AnAnsweringLoopClosesTheWindowAndTheProcessGoesOn)
{
    EXPECT_EXIT(
        {
            install_termination_handler(1);
            QWidget window;
            window.show();
            set_termination_target(&window);
            ::raise(SIGTERM);
            pump_for(200);
            const bool closed = !window.isVisible();
            // Beyond the allowed second: the request was taken up in time.
            ::sleep(2);
            std::exit(closed ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

// A window whose close the user cancels.
class refusing_window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The request stays for the computations under way while the window
// closes; a close that the user cancelled has answered it.
TEST_F(Termination, TheRequestStaysUntilACloseIsCancelled)
{
    for (const bool refuse : {false, true})
        EXPECT_EXIT(
            {
                install_termination_handler();
                refusing_window refusing;
                QWidget plain;
                QWidget& window = refuse ? refusing : plain;
                window.show();
                set_termination_target(&window);
                termination_requested = false;
                ::raise(SIGTERM);
                // The signal's byte is in the socket before raise returns.
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
                std::exit((termination_requested ? 10 : 20) + (window.isVisible() ? 1 : 0));
            },
            ::testing::ExitedWithCode(refuse ? 21 : 10), "")
            << (refuse ? "refused" : "accepted");
}

TEST_F(Termination, WithoutALimitABusyProgramIsNotEnded)
{
    EXPECT_EXIT(
        {
            install_termination_handler();
            ::raise(SIGTERM);
            ::sleep(2);
            std::exit(5);
        },
        ::testing::ExitedWithCode(5), "");
}

} // namespace
