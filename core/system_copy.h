#pragma once
// The user's own copy of the program's system files: made on the first
// start and renewed when the executable changes, keeping the user's older
// files as numbered backups.
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"

enum class dialog_result : uint8_t;

// The executable's file time in the packed DOS form that Version.txt holds.
uint32_t executable_file_time();
// A packed DOS date and time as days since 30 December 1899, with the
// time of day as the fraction.
double dos_time_to_day_number(uint32_t dos_time);
uint32_t to_dos_time(int year, int month, int day, int hour, int minute, int second);

// True when the user folder's Version.txt names the same day (both
// times rounded to whole days) as the executable's file time.
bool system_files_current();

// Moves an existing file to stem + "_backup_" + NNN + extension (the first
// free number, at least three digits); the name it moved to, empty when
// the file did not exist. Throws std::runtime_error when it cannot move.
std::string backup_existing_file(const std::string& file);

// Where the copy reports each file it copies (the copy form's memo).
using copy_line_sink = std::function<void(const std::string& line)>;

// What the copy hands to its caller, who puts it to the user: each file
// it copies, a file it could not copy (the copy goes on), the question
// whether an existing MenuSettings.ini is backed up before it is replaced
// (yes, no or cancel; the question's text is given) and where the backup
// went. A missing callable is not called; a missing question backs up.
struct system_copy_calls {
    copy_line_sink lines;
    std::function<void(const io_error& failure)> copy_failed;
    std::function<dialog_result(const std::string& question)> ask_settings_backup;
    std::function<void(const std::string& text)> tell;
};

// Copies System/ of the program folder into the user folder (backing up
// replaced files), writes Version.txt, and copies the samples that the
// user does not have yet. A failure to make the folders, move a backup or
// write Version.txt throws std::runtime_error with the reason.
void copy_system_files(const system_copy_calls& calls);

// Asks about an existing MenuSettings.ini before it is replaced: Yes
// backs it up (and tells where), No deletes it; false for Cancel, when
// the file stays as it was.
bool confirm_settings_replacement(const std::string& user_system_folder, const system_copy_calls& calls);

// Runs the copy through the copy form that the user interface installs
// (core_hooks().first_time_copy), or with its lines going to the log when
// there is none.
void run_first_time_copy();
