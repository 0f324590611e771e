#include "core/general_routines.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/program_launch.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "platform/safe_file_write.h"

namespace {
std::vector<std::string> g_temp_files;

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

const char record_prefix[] = "TempFiles_";
const char record_extension[] = ".lst";

// Adds one name to the run's record, a whole line with one write.
void record_temp_file(const std::string& name) { append_whole_line(temp_files_record_name(), name); }
} // namespace

std::string temp_files_record_name()
{
    // The start time makes the name the run's own even when an earlier
    // run of the same process id left its record behind.
    static const long long started = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
    return user_folder + record_prefix + std::to_string(::getpid()) + "_" + std::to_string(started) +
           record_extension;
}

bool is_temp_files_record_name(const std::string& name)
{
    const size_t prefix = sizeof record_prefix - 1, extension = sizeof record_extension - 1;
    if (name.size() <= prefix + extension || name.compare(0, prefix, record_prefix) != 0 ||
        name.compare(name.size() - extension, extension, record_extension) != 0)
        return false;
    for (size_t i = prefix; i < name.size() - extension; ++i)
        if (!(name[i] == '_' || (name[i] >= '0' && name[i] <= '9'))) return false;
    return true;
}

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
            record_temp_file(name);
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

void begin_busy()
{
    if (auto busy = core_hooks().busy) busy(true);
}
void end_busy()
{
    if (auto busy = core_hooks().busy) busy(false);
}

void reset_datasheet_file_name()
{
    if (settings_store)
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", project_folder() + "/Untitled.atd");
}
