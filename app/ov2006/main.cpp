// OV2006: the main program.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <unistd.h>

#include "app/ov2006/batch_platform.h"
#include "app/ov2006/program_body.h"
#include "core/number_text.h"
#include "platform/thread_policy.h"
#include "widgets/program_application.h"
#include "core/startup.h"
#include "core/status.h"
#include "core/ui/system_copy_form.h"
#include "widgets/ui_platform.h"

namespace {

// With OV_FATAL_BACKTRACE set (the end-to-end tests set it), a crash
// writes the signal and the call stack to standard error before the
// program dies of it, so that an intermittent crash under a loaded test
// run can be traced.
void write_fatal_backtrace(int signal_number)
{
    char head[64];
    const int n = std::snprintf(head, sizeof head, "OV2006: fatal signal %d\n", signal_number);
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, head, static_cast<size_t>(n));
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_fatal_backtrace()
{
    if (!std::getenv("OV_FATAL_BACKTRACE")) return;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, write_fatal_backtrace);
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: the parallel loops' threads wait without
    // spinning, so that more threads never make a command slower on a
    // machine shared with other work.
    restart_with_passive_thread_waits(argv);
    install_fatal_backtrace();
    // Without a display a command file still runs; the choice is made
    // before Qt tries to open one.
    const batch_platform_choice platform = choose_batch_platform(argc, argv);
    if (!platform.runnable) {
        std::fprintf(stderr, "%s\n", platform.message.c_str());
        return 1;
    }
    program_application app(argc, argv);
    // Qt has set the C library's locale from the environment. The user's
    // separators are read from that locale into our own record, the one
    // source of the numbers shown; the C library then goes back to "C" for
    // numbers, so that what it formats and reads (the log, the files other
    // machines read) keeps "." on every machine.
    read_locale_separators_from_system();
    std::setlocale(LC_NUMERIC, "C");
    install_termination_handler();
    install_ui_handlers();
    install_first_time_copy_form();
    // A user folder that cannot be written (a read-only home, a full disk)
    // fails before any window: the reason goes to standard error, where a
    // message box could not be logged either.
    try {
        module_initialisation(argc, argv);
        if (!platform.message.empty()) status_message(platform.message);
        return program_body(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OV2006: %s\n", e.what());
        return 1;
    }
}
