/*
 * Fills the user's System and Samples folders from the program folder and tells by file time
 * whether the System copy is still current. The executable's time is packed into a DOS value, kept
 * in Version.txt and later compared as a day number. run_first_time_copy supplies the dialogs and
 * catches exceptions; copy_system_files does the work in a fixed order: folders, settings
 * question, System files, Version.txt, samples. Version.txt is written after the System files, so
 * a run that throws before then does not record the new time.
 */
#include "core/system_copy.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"

namespace fs = std::filesystem;

namespace {

std::string base_folder() { return documents_folder() + "/Orvane2006"; }
// The closing slash is needed, as callers append file names directly.
std::string user_system_folder() { return base_folder() + "/System/"; }
std::string user_samples_folder() { return base_folder() + "/Samples/"; }

// Days from 30 December 1899 to the civil date (proleptic Gregorian).
long days_from_1899_12_30(int y, int m, int d)
{
    using namespace std::chrono;
    // The month must be 1 to 12, which dos_time_to_day_number checks first. A day past the end of
    // its month runs on into the next: 30 February 2023 counts as 2 March.
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)}};
    const sys_days origin{year{1899} / December / std::chrono::day{30}};
    return (day - origin).count();
}

void make_folder(const std::string& folder)
{
    std::error_code ec;
    // Tested first because create_directories returns false, without an error code, for a folder
    // that already exists, and the next test would take that for a failure.
    if (fs::is_directory(folder, ec)) return;
    if (!fs::create_directories(folder, ec) || ec)
        throw std::runtime_error("Unable to create folder " + folder + " (I/O Error #" + int_to_text(ec.value()) + ").");
}

// Copies one file; a missing source or a failed copy goes to the caller
// and the copy goes on.
void copy_one(const fs::path& source, const fs::path& destination, const system_copy_calls& calls)
{
    if (calls.lines) calls.lines("Copying " + source.string() + " to " + destination.string() + " ...");
    const io_error failure = copy_file(source.string(), destination.string());
    if (failure && calls.copy_failed) calls.copy_failed(failure);
}

// Walks an installed folder, sub-folders included, in name order.
template <class F>
void for_each_installed_file(const fs::path& root, F&& f)
{
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory order is unspecified, hence the sort. The list is complete before f first runs, so
    // files that f creates or moves cannot disturb the walk.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) f(file, fs::relative(file, root, ec));
}
} // namespace

uint32_t to_dos_time(int year, int month, int day, int hour, int minute, int second)
{
    // From the top bit: 7 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of minute
    // and 5 of half seconds. The year must be 1980 to 2107, and an odd second is rounded down. 15
    // March 2006, 10:30:20 gives 879711178.
    return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month) << 21) |
           (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
           (static_cast<uint32_t>(minute) << 5) | (static_cast<uint32_t>(second / 2));
}

double dos_time_to_day_number(uint32_t t)
{
    const int year = static_cast<int>(t >> 25) + 1980;
    const int month = static_cast<int>((t >> 21) & 0x0F);
    const int day = static_cast<int>((t >> 16) & 0x1F);
    const int hour = static_cast<int>((t >> 11) & 0x1F);
    const int minute = static_cast<int>((t >> 5) & 0x3F);
    const int second = static_cast<int>(t & 0x1F) * 2;
    // Catches the 0 that executable_file_time returns on failure, since its month and day are both
    // 0.
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return static_cast<double>(days_from_1899_12_30(year, month, day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

uint32_t executable_file_time()
{
    std::error_code ec;
    const auto written = fs::last_write_time(executable_path(), ec);
    if (ec) return 0;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is split into local calendar fields.
    const auto sys = std::chrono::file_clock::to_sys(written);
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    localtime_r(&t, &local);
    return to_dos_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool system_files_current()
{
    std::ifstream in(user_system_folder() + "Version.txt");
    if (!in) return false;
    long long stored = 0;
    // The wide signed type holds any 32-bit stamp and still lets a negative number be refused.
    if (!(in >> stored) || stored < 0) return false;
    // Rounding to the nearest whole day puts the boundary at noon: 14:00 on the 15th and 10:00 on
    // the 16th compare equal, while 10:00 and 14:00 on the same day do not.
    const double a = std::nearbyint(dos_time_to_day_number(static_cast<uint32_t>(stored)));
    const double b = std::nearbyint(dos_time_to_day_number(executable_file_time()));
    return a == b;
}

std::string backup_existing_file(const std::string& file)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // occupying the name.
    if (!fs::exists(fs::symlink_status(file, ec))) return {};
    const fs::path p(file);
    const std::string extension = p.extension().string();
    const std::string stem = file.substr(0, file.size() - extension.size());
    for (long n = 1;; ++n) {
        std::string number = std::to_string(n);
        // "Menu.ini" goes to "Menu_backup_001.ini"; after 999 the number simply grows to four
        // digits.
        if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
        const std::string candidate = stem + "_backup_" + number + extension;
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        // A rotation, not a replacement: the file moves whole to its backup
        // name. The move never takes a name another backup got meanwhile.
        int moved = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
        // A file system that cannot refuse a taken name gets a plain move.
        if (moved != 0 && errno == EINVAL) moved = ::rename(file.c_str(), candidate.c_str());
        if (moved != 0) {
            // Saved at once, because building the message could change errno. EEXIST means that
            // the name was taken after the check above, so the next number is tried.
            const int code = errno;
            if (code == EEXIST) continue;
            throw std::runtime_error("Unable to move " + file + " to " + candidate + " (I/O Error #" +
                                     int_to_text(code) + ").");
        }
        return candidate;
    }
}

bool confirm_settings_replacement(const std::string& folder, const system_copy_calls& calls)
{
    // The folder must end in a slash.
    const std::string settings = folder + "MenuSettings.ini";
    std::error_code ec;
    if (!fs::exists(settings, ec)) return true;
    const std::string question =
        "An existing version of the Orvane menu settings file\r"
        "already exists on this machine.  This file will be replaced\r"
        "by a newer version that may have additional, new settings.\r\r"
        "Would you like to make a backup copy of your existing menu\r"
        "settings file?\r\r"
        "If you create a backup copy, you will be able to copy your\r"
        "previous menu settings into the latest version of Orvane\r"
        "by selecting the Configure / Import Menu Settings option.";
    const dialog_result answer = calls.ask_settings_backup ? calls.ask_settings_backup(question) : dialog_result::yes;
    if (answer == dialog_result::cancel) return false;
    if (answer == dialog_result::yes) {
        const std::string saved = backup_existing_file(settings);
        if (calls.tell) calls.tell("Your old menu settings have been saved as ...\r\r" + saved);
    }
    // After Yes the file has already moved away, so this matters for No: were the old file still
    // there, copy_system_files would back it up after all when it reaches that name.
    delete_file(settings);
    return true;
}

void copy_system_files(const system_copy_calls& calls)
{
    make_folder(base_folder());
    make_folder(user_system_folder());
    make_folder(user_samples_folder());
    // Asked before any file is copied, so that Cancel leaves the user's files untouched. std::exit
    // does not unwind the stack, so the catch in run_first_time_copy plays no part.
    if (!confirm_settings_replacement(user_system_folder(), calls)) {
        status_message("Program ended at the settings question.");
        std::exit(EXIT_SUCCESS);
    }
    for_each_installed_file(fs::path(program_folder) / "System", [&](const fs::path& source, const fs::path& rel) {
        const fs::path destination = fs::path(user_system_folder()) / rel;
        make_folder(destination.parent_path().string());
        // Must come before the copy, which would otherwise overwrite the user's older file. A
        // failed move throws and ends the whole run, whereas a failed copy is only reported
        // through copy_failed.
        backup_existing_file(destination.string());
        copy_one(source, destination, calls);
    });
    const std::string version = int_to_text(executable_file_time()) + "\r\n";
    if (const std::string failure = write_file_safely(user_system_folder() + "Version.txt", version); !failure.empty())
        throw std::runtime_error("Unable to write " + user_system_folder() + "Version.txt: " + failure);
    // Samples are the user's default project: an existing one is never
    // replaced, so the user's edits survive a new installation.
    for_each_installed_file(fs::path(program_folder) / "Samples", [&](const fs::path& source, const fs::path& rel) {
        const fs::path destination = fs::path(user_samples_folder()) / rel;
        std::error_code ec;
        if (fs::exists(destination, ec)) return;
        make_folder(destination.parent_path().string());
        copy_one(source, destination, calls);
    });
}

void run_first_time_copy()
{
    // The copy's questions and failures are put to the user here, through
    // the message routine.
    const auto copy = [](const copy_line_sink& lines) {
        system_copy_calls calls;
        calls.lines = lines;
        calls.copy_failed = [](const io_error& failure) { show_io_error(failure, dialog_kind::custom); };
        calls.ask_settings_backup = [](const std::string& question) {
            return message_dialog(dialog_kind::confirmation, question,
                                  dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::yes);
        };
        calls.tell = [](const std::string& text) { message_box(dialog_kind::information, text); };
        // An exception ends here as an error box, so run_first_time_copy returns normally to its
        // caller.
        try {
            copy_system_files(calls);
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    };
    // The installed form receives the copy as a callable and must call it with its own line sink;
    // nothing is copied until it does.
    if (const auto& present = core_hooks().first_time_copy) present(copy);
    else copy([](const std::string& line) { status_message(line); });
}
