// The viewer's private temporary folder and the names in it.
#include "viewer/window/viewer_temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct temp_folder_state {
    std::string folder;       // with its trailing "/", empty until made
    unsigned long next = 1;   // the next number temp_file_name tries
    pid_t owner = 0;          // the process that made it
};

temp_folder_state& state()
{
    static temp_folder_state s;
    return s;
}

} // namespace

std::string viewer_temp_folder()
{
    temp_folder_state& s = state();
    std::error_code ec;
    if (!s.folder.empty() && std::filesystem::is_directory(s.folder, ec)) return s.folder;
    s.folder.clear();
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (base.back() != '/') base += '/';
    // mkdtemp makes the folder with mode 0700 under a fresh name.
    std::string pattern = base + "Vistrex3D2006-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    s.folder = pattern + "/";
    s.owner = ::getpid();
    // Whatever way the program ends, short of being killed, the folder
    // goes with it: at the main window's close, and at exit otherwise (a
    // batch run, a program that only wrote a picture). A child process
    // that exits leaves its parent's folder alone.
    static const bool removed_at_exit = std::atexit([] {
        if (state().owner == ::getpid()) remove_viewer_temp_folder();
    }) == 0;
    (void)removed_at_exit;
    return s.folder;
}

std::string temp_file_name(const std::string& prefix)
{
    const std::string folder = viewer_temp_folder();
    if (folder.empty()) return {};
    temp_folder_state& s = state();
    const std::string stem = prefix.substr(0, 3);
    for (int attempt = 0; attempt < 65536; ++attempt) {
        char number[32];
        std::snprintf(number, sizeof number, "%lx", s.next++);
        const std::string path = folder + stem + number + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string unique_temp_file_name(const std::string& stem, const std::string& extension)
{
    const std::string folder = viewer_temp_folder();
    if (folder.empty()) return {};
    const auto free_name = [](const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
    };
    std::string path = folder + stem + extension;
    if (free_name(path)) return path;
    for (unsigned i = 0; i <= 999999; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%x", i);
        path = folder + stem + number + extension;
        if (free_name(path)) return path;
    }
    return {};
}

void remove_viewer_temp_folder()
{
    temp_folder_state& s = state();
    if (s.folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(s.folder, ec);
    s.folder.clear();
}
