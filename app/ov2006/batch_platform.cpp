/*
 * Finds out whether a display is there by connecting to one, a Wayland socket first and an X
 * server second, and closing the connection again. choose_batch_platform combines that answer with
 * the command line, and for an unattended run sets the variable Qt reads its platform from.
 */
#include "app/ov2006/batch_platform.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An X display through the X client library Qt's own window platform
// uses; without that library there is no X display to use either.
bool x_display_reachable()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    // Opened at run time, so this probe adds no link-time need for the library.
    void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    using connect_fn = void* (*)(const char*, int*);
    using status_fn = int (*)(void*);
    using disconnect_fn = void (*)(void*);
    const auto connect = reinterpret_cast<connect_fn>(::dlsym(library, "xcb_connect"));
    const auto has_error = reinterpret_cast<status_fn>(::dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<disconnect_fn>(::dlsym(library, "xcb_disconnect"));
    bool reachable = false;
    if (connect && has_error && disconnect) {
        // A failed connection is an error object that must be freed too.
        void* connection = connect(display, nullptr);
        reachable = connection && has_error(connection) == 0;
        if (connection) disconnect(connection);
    }
    ::dlclose(library);
    return reachable;
}

bool wayland_reachable()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    std::string path = name;
    // A relative name is looked up in the runtime folder: wayland-0 with /run/user/1000 gives
    // /run/user/1000/wayland-0. An absolute path is used as it stands.
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    // A path as long as sun_path is refused too, because the copy below takes size() + 1 bytes,
    // the closing zero included.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reachable;
}

} // namespace

// Once a Wayland socket answers, the X library is not loaded at all.
bool display_reachable() { return wayland_reachable() || x_display_reachable(); }

batch_platform_choice choose_batch_platform(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((platform && *platform) || display_reachable()) return {};
    // Any non-empty first argument counts; whether the file exists is not looked at here.
    const bool command_file_given = argc > 1 && argv[1] && *argv[1];
    if (!command_file_given)
        return {false, std::string(argc > 0 ? argv[0] : "OV2006") +
                           ": no display could be opened (DISPLAY, WAYLAND_DISPLAY). Start the program on a "
                           "desktop, or give it a command file to run unattended."};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return {true, "No display could be opened: the command file runs in batch mode on the offscreen platform, "
                  "with no window shown."};
}
