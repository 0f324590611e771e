#pragma once
// The status line, progress gauge and execution log. Long jobs report
// through status_message and status_progress, poll status_aborted, and
// keep the window alive because these routines pump pending events.
#include <atomic>
#include <cstdint>
#include <string>

enum class TStatusState : uint8_t { aborted = 0, reset = 1, running = 2, done = 3 };

// What a status monitor shows its text and progress on; the user
// interface implements these over its label and progress bar.
class status_panel {
public:
    virtual ~status_panel() = default;
    virtual void set_caption(const std::string& text) = 0;
    virtual std::string caption() const = 0;
    virtual void repaint_now() = 0;
};

class status_gauge {
public:
    virtual ~status_gauge() = default;
    virtual int position() const = 0;
    virtual void set_position(int percent) = 0;
    virtual int maximum() const { return 100; }
    virtual void repaint_now() = 0;
};

class TStatusMonitor {
public:
    void SetGauge(status_gauge* gauge);
    void SetPanel(status_panel* panel);
    void SetText(const std::string& text);
    void SetProgress(int percent);
    void SetState(TStatusState state);
    std::string GetText() const;
    TStatusState GetState() const { return state_; }

private:
    status_gauge* gauge_ = nullptr;
    status_panel* panel_ = nullptr;
    TStatusState state_ = TStatusState::reset;
};

// The global monitor, or null. It is not owned here.
extern TStatusMonitor* current_status_monitor;

void status_message(const std::string& text);
// Shows the fraction done and marks the monitor running, unless the user
// has cancelled: a Cancel is never cleared by a progress report.
void status_progress(double fraction);
void status_done();
// Whether the computation under way is to stop: the user cancelled it on
// the monitor, or the program was asked to end (a SIGTERM taken in by the
// event loop, termination_requested). Every long loop that polls it ends
// on either.
bool status_aborted();

// A worker thread of a job whose caller keeps the status line: while one
// lives on a thread, the status routines called there show, log and pump
// nothing (the monitor and the window belong to the caller's thread), and
// status_aborted() there reads the flag given, false without one.
class status_worker_scope {
public:
    explicit status_worker_scope(const std::atomic<bool>* aborted = nullptr);
    ~status_worker_scope();
    status_worker_scope(const status_worker_scope&) = delete;
    status_worker_scope& operator=(const status_worker_scope&) = delete;

private:
    bool was_worker_;
    const std::atomic<bool>* was_aborted_;
};

// Starts the execution log: user_folder + the upper-cased executable
// name (without ".EXE") + "_Log.txt".
void open_execution_log();
// The log file's path; empty before open_execution_log.
const std::string& execution_log_path();
// Formats one log line body (without the line end) from its parts; line
// breaks in the text are written as the two characters "\r" and "\n".
std::string format_log_line(double minutes_since_start, double seconds_since_previous,
                            const std::string& text, int memory_load);

// Runs the event pump that the user interface installs as
// core_hooks().event_pump (processes pending window events); without one
// nothing is pumped. SetState(done) resets the cursor through
// core_hooks().default_cursor.
void pump_events();
