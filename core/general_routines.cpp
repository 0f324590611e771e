#include "core/general_routines.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/program_launch.h"
#include "core/settings_store.h"

namespace {
std::vector<std::string> g_temp_files;
void (*g_busy_handler)(bool) = nullptr;

// The first n characters of a UTF-8 text.
std::string first_chars(const std::string& text, size_t n)
{
    size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return text.substr(0, i);
}
} // namespace

std::string make_temp_file_name(const std::string& prefix)
{
    const std::string stem = user_folder + first_chars(prefix, 4);
    // The file is created empty and exclusively, so that two callers never
    // get the same name before either has written its file.
    for (long number = 1;; ++number) {
        std::string name = stem + std::to_string(number) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            g_temp_files.push_back(name);
            return name;
        }
        if (errno != EEXIST || number > 1000000) {
            // The folder is not writable: give the name all the same, so
            // the caller's own write reports the failure.
            g_temp_files.push_back(name);
            return name;
        }
    }
}

const std::vector<std::string>& temp_files_made() { return g_temp_files; }

std::string help_folder() { return programs_parent_folder() + "Help/"; }

void set_busy_handler(void (*handler)(bool busy)) { g_busy_handler = handler; }
void begin_busy()
{
    if (g_busy_handler) g_busy_handler(true);
}
void end_busy()
{
    if (g_busy_handler) g_busy_handler(false);
}

void reset_datasheet_file_name()
{
    if (settings_store)
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", project_folder() + "/Untitled.atd");
}
