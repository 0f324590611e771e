#include "core/startup.h"

#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>

#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/system_copy.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"

namespace fs = std::filesystem;

namespace {
std::string (*g_global_variables_source)() = nullptr;

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}
} // namespace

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

    if (!system_files_current() && !experimental_mode) run_first_time_copy();
    fs::create_directories(user_folder, ec);

    open_execution_log();
    status_message("Program Directory = " + program_folder);
    status_message("User Directory = " + user_folder);
    plot_window_counter = 0;
}

void set_global_variables_source(std::string (*source)()) { g_global_variables_source = source; }

std::string global_variables_file_name() { return user_folder + product_code + ".CN1"; }

bool save_global_variables()
{
    std::string record = g_global_variables_source ? g_global_variables_source() : std::string();
    record.resize(101, 'T');
    const std::string file = global_variables_file_name();
    const std::string failure = write_file_safely(file, record);
    if (failure.empty())
        return true;
    show_error_screen(0, "Unable to save global variables in " + file + " file.  I/O Result = " +
                             int_to_text(errno) + "\r\rPossible Causes;\r\r1: Files in program folder (" +
                             program_folder +
                             ") are read-only.  Solution: Change folder and files to read/write.\r\r"
                             "2: User does not have read/write privileges for program directory.  "
                             "Solution: Change user privileges.\r\r"
                             "3: Folder has been deleted - create folder and try again.");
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
