#pragma once
// The run context of one command: where an engine reports what it has to
// say (a line for the status line, a message, a warning, an error), how
// far it has come, and whether it is to stop. The engine never decides
// how that reaches the user: the program's context shows a message in a
// dialog when a window is up and writes it to the execution log in a
// command-file run (message_box and the status line decide, as for the
// rest of the program); a collecting context keeps everything for a test
// and shows nothing. A sub-step of a command (a section's model, its
// panels, its legend) runs under a child context that maps its progress
// into its part of the parent's.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"

enum class report_severity : uint8_t {
    status,       // a line for the status line and the log
    information,  // a message to read
    warning,
    error,
};

// A failure whose reason has been told already through the run context:
// it fails the command and has no text to show again.
inline io_error told_failure() { return {io_error_code::bad_value, std::string()}; }

class run_context {
public:
    virtual ~run_context() = default;

    virtual void report(report_severity severity, const std::string& text) = 0;
    // How far the run has come, 0 to 1.
    virtual void progress(double fraction) = 0;
    virtual bool cancelled() const = 0;

    void status(const std::string& text) { report(report_severity::status, text); }
    void inform(const std::string& text) { report(report_severity::information, text); }
    void warn(const std::string& text) { report(report_severity::warning, text); }
    void error(const std::string& text) { report(report_severity::error, text); }
    // A failure as an error; nothing for success or a failure without a
    // text (one that has been told already).
    void error(const io_error& failure)
    {
        if (failure.failed() && !failure.text.empty()) error(failure.text);
    }
    // A numbered error of the error-description table: code -1 is a
    // message to read, code 0 an error with the text alone, any other code
    // an error with the entry's description and then the text (the text
    // of the error screen). The program's context shows the error screen.
    virtual void numbered_error(int code, const std::string& text);
};

// The program's context: status lines through status_message, messages
// through message_box (a dialog, or the log in batch mode), progress
// through status_progress, and Cancel (or a SIGTERM) through
// status_aborted.
run_context& program_run_context();

// A sub-step that has the part [from, to] of its parent's progress; its
// reports go to the parent unchanged, and it is cancelled with it.
class child_run_context final : public run_context {
public:
    child_run_context(run_context& parent, double from, double to) : parent_(parent), from_(from), to_(to) {}

    void report(report_severity severity, const std::string& text) override { parent_.report(severity, text); }
    void progress(double fraction) override { parent_.progress(from_ + (to_ - from_) * fraction); }
    bool cancelled() const override { return parent_.cancelled(); }
    void numbered_error(int code, const std::string& text) override { parent_.numbered_error(code, text); }

private:
    run_context& parent_;
    double from_, to_;
};

// A context that keeps every report and progress step for a test; it is
// cancelled when `cancel` is set.
class collecting_run_context final : public run_context {
public:
    void report(report_severity severity, const std::string& text) override { reports.emplace_back(severity, text); }
    void progress(double fraction) override { steps.push_back(fraction); }
    bool cancelled() const override { return cancel.load(); }

    // The texts of the reports of this severity, in order.
    std::vector<std::string> texts(report_severity severity) const;

    std::vector<std::pair<report_severity, std::string>> reports;
    std::vector<double> steps;
    std::atomic<bool> cancel{false};
};
