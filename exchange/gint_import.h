#pragma once
// The gINT project import (GINT_2_BM). The program does not read gINT
// projects itself: a gINT automation server exports the project, through
// a correspondence file, into an exchange text file, which the exchange
// import then reads and which is deleted afterwards. This platform has no
// such server, so the server is reached through the gint_server interface
// and the command ends with "It appears gINT is not available on this
// computer." while nothing provides one.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/io_error.h"

class TdmLoad;
class run_context;
struct exchange_import_options;

// What the import needs of the gINT automation server.
class gint_server {
public:
    virtual ~gint_server() = default;
    // True once the server has finished starting; may raise gint_starting
    // (the server is still starting) or gint_missing (no such server).
    virtual bool ready() = 0;
    // The folder in which the open dialog for the project file (kind 1) or
    // the correspondence file (kind 2) starts.
    virtual std::string folder(int kind) = 0;
    // Exports the project into the exchange text file; the import relies
    // on the file existing when the call returns.
    virtual void export_project(int code, const std::string& project_file, int a, const std::string& exchange_file,
                                const std::string& correspondence_file, int b, int c, int& result) = 0;
};

struct gint_starting : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct gint_missing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The calls go up because the gINT server is another vendor's program,
// reached only where it is installed (tests give a stand-in), and because
// tests must move the wait's clock.
struct gint_services {
    // Makes the server wrapper; empty: there is no server.
    std::function<std::unique_ptr<gint_server>()> make_server;
    // The wait's pause and clock (seconds); empty: one real second and the
    // steady clock. Tests give a clock that the pause moves on.
    std::function<void(int milliseconds)> pause;
    std::function<double()> seconds_now;
};
gint_services& gint_hooks();

// The seconds the import waits for the server to be ready.
inline constexpr int gint_wait_seconds = 30;

// The whole command on the module; TdmLoad::ImportGint runs it.
// A server that is missing or never ready fails it; a cancelled choice of
// file does not.
io_error import_gint_project(TdmLoad& module, const exchange_import_options& options, run_context& context);
