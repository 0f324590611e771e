#include "core/startup.h"

#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/status.h"
#include "core/system_copy.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

namespace {

// The lock of the user folder that every run holds shared while it lives.
int g_user_folder_lock = -1;

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The temporary name of a file being replaced safely: "." + the file's
// name (which has an extension) + "." + six letters or digits.
bool is_replacement_temporary(const std::string& name)
{
    if (name.size() < 10 || name.front() != '.') return false;
    const size_t dot = name.size() - 7;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!is_ascii_alnum(name[i])) return false;
    return name.substr(1, dot - 1).find('.') != std::string::npos;
}

// Removes the temporary files in folder that runs which ended without
// closing left behind: half-written replacements and the temporary files
// listed in the runs' records (only ".tmp" files of the folder itself).
void remove_stale_temporaries(const fs::path& folder)
{
    std::error_code ec;
    std::vector<fs::path> records;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (!item.is_regular_file(ec) || item.is_symlink(ec)) continue;
        const std::string name = item.path().filename().string();
        if (is_replacement_temporary(name)) fs::remove(item.path(), ec);
        else if (is_temp_files_record_name(name)) records.push_back(item.path());
    }
    for (const fs::path& record : records) {
        std::ifstream in(record, std::ios::binary);
        std::string line;
        while (read_text_line(in, line)) {
            const fs::path listed = fs::path(line).filename();
            if (listed.extension() != ".tmp") continue;
            const fs::path file = folder / listed;
            if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
        }
        in.close();
        fs::remove(record, ec);
    }
}
} // namespace

namespace {
// The folders that the runs' records name as holding replacement
// temporaries: what a dead run left there goes, wherever the folder is
// (beside an output outside the user and project folders too).
void remove_recorded_replacement_temporaries(const fs::path& folder)
{
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (!item.is_regular_file(ec) || item.is_symlink(ec) ||
            !is_temp_files_record_name(item.path().filename().string()))
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::string line;
        while (read_text_line(in, line))
            if (is_recorded_replacement_folder(line)) remove_dead_replacement_temporaries(line);
    }
}
} // namespace

void claim_user_folder()
{
    if (g_user_folder_lock >= 0) ::close(g_user_folder_lock);
    g_user_folder_lock = -1;
    const std::string name = user_folder + "Instances.lock";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Before the records go with the other leftovers.
    remove_recorded_replacement_temporaries(user_folder);
    // Alone in the folder: what is left of earlier runs is nobody's now.
    // Others wait for their shared lock until the removal is over.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) remove_stale_temporaries(user_folder);
    // Replacements whose name says which process made them can go while
    // others live: only those of processes that have died are removed.
    remove_dead_replacement_temporaries(user_folder);
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    g_user_folder_lock = fd;
}

std::string documents_folder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        return home_folder() + "/Documents";
    return docs.toStdString();
}

std::string samples_folder()
{
    std::filesystem::path p(user_folder);
    if (!p.has_filename()) p = p.parent_path(); // drop the trailing "/"
    return (p.parent_path() / "Samples").string();
}

void module_initialisation(int argc, char** argv)
{
    abort_requested = false;
    std::error_code ec;
    experimental_mode = fs::exists(fs::path(home_folder()) / "OV_EXPERIMENTAL.txt", ec);

    std::string exe = executable_path();
    if (exe.empty() && argc > 0) exe = fs::absolute(argv[0], ec).string();
    const fs::path exe_path(exe);
    program_folder = exe_path.parent_path().string() + "/";
    product_code = exe_path.filename().string();
    if (product_code.size() > 4 && same_text_ci(product_code.substr(product_code.size() - 4), ".exe"))
        product_code.resize(product_code.size() - 4);
    user_folder = documents_folder() + "/Orvane2006/System/";

    command_file = argc > 1 ? argv[1] : "";
    batch_mode = !command_file.empty();

    // The folder is claimed before anything is written into it, the
    // first-run copy included.
    fs::create_directories(user_folder, ec);
    claim_user_folder();
    // Replacement temporaries made anywhere are recorded beside the run's
    // temporary files, for the next start should this run be killed.
    set_replacement_folder_record(temp_files_record_name());
    if (!system_files_current() && !experimental_mode) run_first_time_copy();

    open_execution_log();
    status_message("Program Directory = " + program_folder);
    status_message("User Directory = " + user_folder);
    plot_window_counter = 0;
}

std::string global_variables_file_name() { return user_folder + product_code + ".CN1"; }

bool save_global_variables()
{
    auto source = core_hooks().global_variables;
    std::string record = source ? source() : std::string();
    record.resize(101, 'T');
    const std::string file = global_variables_file_name();
    const std::string failure = write_file_safely(file, record);
    if (failure.empty())
        return true;
    // The file lives in the user folder; the system's own reason says what
    // went wrong there (a full disk, missing rights, a missing folder).
    show_error_screen(0, "Unable to save global variables in " + file + " file.  " + failure + ".");
    return false;
}

void delete_temp_files()
{
    status_message("Deleting temporary files...");
    std::error_code ec;
    for (const std::string& file : temp_files_made()) {
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        status_message("Deleting " + fs::path(file).filename().string() + " ...");
        delete_file(file);
    }
    fs::remove(temp_files_record_name(), ec);
}

void delete_matching_files(const std::string& folder, const std::string& mask)
{
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::current_path(ec) : fs::path(folder);
    const std::string pattern = fs::path(mask).filename().string();
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        if (item.is_directory(ec)) continue;
        const std::string name = item.path().filename().string();
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        status_message("Deleting " + name + " ...");
        delete_file((dir / name).string());
    }
}
