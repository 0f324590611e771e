#include "core/status.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "platform/system_info.h"

TStatusMonitor* current_status_monitor = nullptr;

namespace {

// Set on the threads of a status_worker_scope.
thread_local bool t_status_worker = false;
thread_local const std::atomic<bool>* t_worker_aborted = nullptr;

// Log times come from a monotonic clock, so a run across midnight or a
// clock change never logs negative times.
using log_clock = std::chrono::steady_clock;
log_clock::time_point g_log_start;
log_clock::time_point g_log_previous;
std::string g_log_path;

// The memory load is read from the system at most ten times a second: a
// command file writes thousands of log lines a second, and reading the
// system's memory figures costs more than the rest of a line.
constexpr auto memory_load_interval = std::chrono::milliseconds(100);
log_clock::time_point g_memory_load_time;
int g_memory_load = 0;
bool g_memory_load_read = false;

int current_memory_load(log_clock::time_point now)
{
    if (!g_memory_load_read || now - g_memory_load_time >= memory_load_interval) {
        g_memory_load = memory_load_percent();
        g_memory_load_time = now;
        g_memory_load_read = true;
    }
    return g_memory_load;
}

// Writes the whole text to the file with one write call, so that lines of
// other programs appending to the same log never land inside it. A write
// that stops part way (a full disk) is taken back, so the log holds whole
// lines only.
void write_whole_text_to(int fd, const std::string& text)
{
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0 && static_cast<size_t>(n) < text.size()) {
        // The part written ends where the file offset now stands; it is cut
        // off unless another program has appended after it meanwhile.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat st{};
        if (end >= n && ::fstat(fd, &st) == 0 && st.st_size == end && ::ftruncate(fd, end - n) != 0) {
            // A log that cannot even be cut keeps the part: nothing more
            // can be done for it.
        }
    }
}

void write_whole_text(const std::string& path, const std::string& text, int open_flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | open_flags, 0666);
    if (fd < 0) return;
    write_whole_text_to(fd, text);
    ::close(fd);
}

// The log stays open between lines: each line is still one write, on its
// way to the disk before the next line (a crash loses none), but a command
// file writes thousands of lines a second, and opening and closing the
// file for each would cost more than the line. Ten times a second the name
// is checked against the file held, so a log that was deleted or replaced
// meanwhile is opened anew.
constexpr auto log_check_interval = std::chrono::milliseconds(100);
int g_log_fd = -1;
log_clock::time_point g_log_checked;

void close_held_log()
{
    if (g_log_fd >= 0) ::close(g_log_fd);
    g_log_fd = -1;
}

int held_log(log_clock::time_point now)
{
    if (g_log_fd >= 0 && now - g_log_checked < log_check_interval) return g_log_fd;
    if (g_log_fd >= 0) {
        struct stat by_name{}, held{};
        if (::stat(g_log_path.c_str(), &by_name) == 0 && ::fstat(g_log_fd, &held) == 0 &&
            by_name.st_dev == held.st_dev && by_name.st_ino == held.st_ino) {
            g_log_checked = now;
            return g_log_fd;
        }
        close_held_log();
    }
    g_log_fd = ::open(g_log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    g_log_checked = now;
    return g_log_fd;
}
} // namespace

void pump_events()
{
    if (auto pump = core_hooks().event_pump) pump();
}

void TStatusMonitor::SetGauge(status_gauge* gauge)
{
    if (gauge == gauge_) return;
    gauge_ = gauge;
    SetState(TStatusState::reset);
}

void TStatusMonitor::SetPanel(status_panel* panel)
{
    if (panel == panel_) return;
    panel_ = panel;
    SetState(TStatusState::reset);
}

void TStatusMonitor::SetText(const std::string& text)
{
    if (!panel_) return;
    panel_->set_caption(text);
    panel_->repaint_now();
}

void TStatusMonitor::SetProgress(int percent)
{
    if (!gauge_ || gauge_->position() == percent) return;
    gauge_->set_position(percent);
    gauge_->repaint_now();
    if (percent < gauge_->maximum() && state_ != TStatusState::aborted)
        state_ = TStatusState::running;
    pump_events();
}

void TStatusMonitor::SetState(TStatusState state)
{
    state_ = state;
    switch (state) {
    case TStatusState::aborted:
        SetText("Process Aborted");
        break;
    case TStatusState::done:
        if (auto cursor = core_hooks().default_cursor) cursor();
        [[fallthrough]];
    case TStatusState::reset:
        SetText("");
        SetProgress(0);
        state_ = state;  // emptying the gauge must not leave it "running"
        break;
    case TStatusState::running:
        break;
    }
}

std::string TStatusMonitor::GetText() const { return panel_ ? panel_->caption() : std::string(); }

std::string format_log_line(double minutes_since_start, double seconds_since_previous,
                            const std::string& text, int memory_load)
{
    // Fixed "." decimal point and no grouping: the log is read on any
    // machine. to_chars writes what printf's "%.5f" and "%.0f" write,
    // whatever the locale, at a fraction of the cost.
    char times[128];
    char* const end = times + sizeof times;
    char* at = times;
    const auto minutes = std::to_chars(at, end - 3, minutes_since_start, std::chars_format::fixed, 5);
    bool fits = minutes.ec == std::errc{};
    if (fits) {
        at = minutes.ptr;
        *at++ = ':';
        const auto seconds = std::to_chars(at, end - 2, seconds_since_previous, std::chars_format::fixed, 0);
        fits = seconds.ec == std::errc{};
        at = seconds.ptr;
    }
    if (!fits) {
        // Times too large for the buffer (no run lasts that long).
        const int n = std::snprintf(times, sizeof times, "%.5g:%.0g", minutes_since_start, seconds_since_previous);
        at = times + std::min<int>(std::max(n, 0), int(sizeof times) - 3);
    }
    *at++ = ':';
    *at++ = ' ';
    std::string line;
    line.reserve(static_cast<size_t>(at - times) + text.size() + 16);
    line.append(times, at);
    // One message is one line of the log: its own line breaks are written
    // as "\r" and "\n".
    for (const char c : text) {
        if (c == '\r') line += "\\r";
        else if (c == '\n') line += "\\n";
        else line += c;
    }
    line += " MemLoad=";
    line += int_to_text_grouped(memory_load);
    line += '%';
    return line;
}

const std::string& execution_log_path() { return g_log_path; }

status_worker_scope::status_worker_scope(const std::atomic<bool>* aborted)
    : was_worker_(t_status_worker), was_aborted_(t_worker_aborted)
{
    t_status_worker = true;
    t_worker_aborted = aborted;
}

status_worker_scope::~status_worker_scope()
{
    t_status_worker = was_worker_;
    t_worker_aborted = was_aborted_;
}

void status_message(const std::string& text)
{
    if (t_status_worker) return;
    if (current_status_monitor)
        current_status_monitor->SetText(text);
    const auto now = log_clock::now();
    if (!g_log_path.empty()) {
        const double seconds = std::chrono::duration<double>(now - g_log_previous).count();
        const double minutes = std::chrono::duration<double>(now - g_log_start).count() / 60.0;
        if (const int fd = held_log(now); fd >= 0)
            write_whole_text_to(fd, format_log_line(minutes, seconds, text, current_memory_load(now)) + "\r\n");
    }
    g_log_previous = now;
    pump_events();
}

void status_progress(double fraction)
{
    if (t_status_worker) return;
    if (!current_status_monitor) return;
    // A pending Cancel stays until the command that polls it has ended.
    if (current_status_monitor->GetState() != TStatusState::aborted)
        current_status_monitor->SetState(TStatusState::running);
    current_status_monitor->SetProgress(static_cast<int>(std::nearbyint(fraction * 100.0)));
}

void status_done()
{
    if (t_status_worker) return;
    if (current_status_monitor)
        current_status_monitor->SetState(TStatusState::done);
}

bool status_aborted()
{
    if (t_status_worker) return t_worker_aborted && t_worker_aborted->load(std::memory_order_relaxed);
    if (termination_requested) return true;
    return current_status_monitor && current_status_monitor->GetState() == TStatusState::aborted;
}

namespace {

// The line that names a start in the log: when, which process, where.
std::string log_start_text(const std::string& name)
{
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (::gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    char host[256] = "";
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return "Start of " + name + " at " + when + ", process " + std::to_string(::getpid()) + " on " +
           (host[0] ? host : "this machine");
}

} // namespace

void open_execution_log()
{
    g_log_start = g_log_previous = log_clock::now();
    std::string name = upper_case(product_code);
    if (const auto pos = name.find(".EXE"); pos != std::string::npos)
        name.erase(pos, 4);
    close_held_log();
    g_log_path = user_folder + name + "_Log.txt";
    // Every start appends to the log, so that programs sharing the user
    // folder keep each other's lines: its header and a line naming the
    // start, in one write.
    write_whole_text(g_log_path,
                     name + " Execution Log (AllocMemCount/AllocMem/Description)\r\n" +
                         format_log_line(0, 0, log_start_text(name), current_memory_load(log_clock::now())) + "\r\n",
                     O_APPEND);
    status_message("Initializing status panel ...");
}
