#pragma once
// What every test program shares: a temporary HOME and user folder, and
// the message scope that tests collect messages with.
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/status.h"

namespace test_env {

// The temporary folder that is HOME for this test program.
const std::string& home();
// Makes user_folder a fresh, empty folder under HOME and returns it.
std::string fresh_user_folder();
// A new empty folder under HOME.
std::string make_folder(const std::string& name);
std::string read_file(const std::string& path);
// What the shell command writes to its standard output; status, when
// given, gets its exit code (-1 when it could not run or was killed).
std::string command_output(const std::string& command, int* status = nullptr);
void write_file(const std::string& path, const std::string& bytes);
// The folder of the checked-in fixtures (tests/data).
std::string data_folder();
// The root of the source tree, ending with "/": the installed data
// folders (Tables, System, Help) and the tests' own files below it. It is
// compiled in as an absolute path, so it does not depend on how the
// compiler was given a test's file name (__FILE__ is relative when a
// compiler cache rewrites the paths).
std::string source_root();
// Whether GDAL's programs are installed, for the checks that read our
// files with them.
bool have_gdal();

// The replacement temporary of file (create_replacement_temporary) that a
// process made, wrote part of, and left when it was killed with SIGKILL;
// its full path, or "" when the child could not make it.
std::string replacement_left_by_killed_process(const std::string& file);

// What every fixture calls when it ends: every layer's services back to
// their empty state (reset_services, core/services.h), and the program
// state (folders, modes, counters; core/globals.h) back to what it was
// when the test program started.
void reset_services();

// A status panel that keeps every text it is given (lines), in order,
// for a test that sets it on a status monitor of its own.
struct recording_panel : status_panel {
    std::vector<std::string> lines;
    void set_caption(const std::string& text) override { lines.push_back(text); }
    std::string caption() const override { return lines.empty() ? std::string() : lines.back(); }
    void repaint_now() override {}
};

// Makes a status monitor of its own the current one while alive and
// keeps every text the status line is given (lines), in order.
class status_capture : public recording_panel {
public:
    status_capture();
    ~status_capture() override;
    status_capture(const status_capture&) = delete;
    status_capture& operator=(const status_capture&) = delete;

private:
    TStatusMonitor monitor_;
    TStatusMonitor* previous_;
};

} // namespace test_env
