/*
 * Gives a test program a throwaway HOME and puts shared program state back between tests.
 * init_home makes the folder and records the process that owns it; make_folder then builds
 * numbered folders inside it, and remove_home deletes it at a normal exit or from the signal
 * handler. keep_start_state has to run before the first reset_services, which copies that snapshot
 * back over the program's globals. The remaining helpers read and write files, run shell commands,
 * and capture status texts.
 */
#include "tests/support/test_env.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>

#include "core/globals.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace test_env {

static std::string g_home;
// The process that may delete g_home. 0 matches no getpid() result, so a HOME borrowed from a
// parent is never deleted here.
static pid_t g_home_owner = 0;
static program_state g_start_state;

void remove_home()
{
    // Only the process that made it: a test's child process that exits
    // leaves the program's HOME alone.
    if (g_home.empty() || ::getpid() != g_home_owner) return;
    // The error_code form does not throw on a failed delete, which matters because this also runs
    // from atexit.
    std::error_code ec;
    fs::remove_all(g_home, ec);
    g_home.clear();
}

namespace {

// A test program that crashes or is stopped (an assertion of the library,
// a fault, a time-out's SIGTERM) removes its HOME before it ends as the
// signal ends it.
void remove_home_on_signal(int signal_number)
{
    remove_home();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

} // namespace

void init_home(bool death_test_child)
{
    // A death test's child process (GoogleTest starts the program again
    // for it) lives in its parent's HOME and leaves it to the parent.
    const char* inherited = std::getenv("HOME");
    if (death_test_child && inherited && *inherited && fs::is_directory(inherited)) {
        g_home = inherited;
        g_home_owner = 0;
        return;
    }
    std::string tmpl = (fs::temp_directory_path() / "ovtest.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name only after this
    // call.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary HOME");
    g_home = tmpl;
    g_home_owner = ::getpid();
    ::setenv("HOME", g_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // Qt's runtime folder inside the HOME (without one Qt makes
    // "runtime-<user>" in TMPDIR and leaves it there).
    const std::string runtime = g_home + "/runtime";
    if (::mkdir(runtime.c_str(), 0700) == 0) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The static makes the registration happen once, however often init_home runs.
    static const bool removed_at_exit = std::atexit(remove_home) == 0;
    (void)removed_at_exit;
    for (const int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP})
        ::signal(signal_number, remove_home_on_signal);
}

const std::string& home() { return g_home; }

// The running number keeps two folders of the same name apart: "a" gives "a_1/", then "a_2/".
// Callers append file names directly, relying on the closing slash.
std::string make_folder(const std::string& name)
{
    static int counter = 0;
    const fs::path p = fs::path(g_home) / (name + "_" + std::to_string(++counter));
    fs::create_directories(p);
    return p.string() + "/";
}

std::string fresh_user_folder()
{
    user_folder = make_folder("Documents/Orvane2006/System");
    return user_folder;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string command_output(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string data_folder()
{
    const char* d = std::getenv("OV_TEST_DATA");
    return std::string(d ? d : OV_TEST_DATA_DIR) + "/";
}

std::string source_root() { return OV_SOURCE_DIR "/"; }

bool have_gdal() { return !QStandardPaths::findExecutable("gdal_translate").isEmpty(); }

void keep_start_state() { g_start_state = program_globals(); }

// The leading :: picks the global function; without it this one would call itself without end.
void reset_services()
{
    ::reset_services();
    set_network_share_check({});
    program_globals() = g_start_state;
}

status_capture::status_capture() : previous_(current_status_monitor)
{
    // The lines are cleared after SetPanel so that a test sees only texts given from here on. The
    // destructor restores the previous monitor, so nested captures must end in reverse order.
    monitor_.SetPanel(this);
    lines.clear();
    current_status_monitor = &monitor_;
}

status_capture::~status_capture() { current_status_monitor = previous_; }

std::string replacement_left_by_killed_process(const std::string& file)
{
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        std::string temporary, target;
        const int fd = create_replacement_temporary(file, temporary, target);
        if (fd >= 0 && ::write(fd, "half", 4) == 4 && ::write(ready[1], temporary.data(), temporary.size()) < 0)
            ::_exit(2);
        ::close(ready[1]);
        ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    // read returns 0 only when both write ends are closed, the parent's above and the child's
    // after it has sent the path. The kill therefore comes after the child's attempt, and a child
    // that got no temporary leaves the name empty.
    std::string name;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(ready[0], buffer, sizeof buffer)) > 0) name.append(buffer, static_cast<size_t>(n));
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return name;
}

} // namespace test_env
