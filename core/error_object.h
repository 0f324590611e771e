#pragma once
// The error object: one per process. It counts, logs and shows errors by
// severity, and switches between dialogs and a log file so that
// unattended runs never stop on a dialog.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/message_box.h"

// Severities: 0 nothing at all, 1 information for the log only,
// 2 information, 3 warning, 4 error, 5 catastrophic error (the program
// ends). Callers may pass the plain numbers.
using TErrorSeverity = uint8_t;
inline constexpr TErrorSeverity es_silent = 0;
inline constexpr TErrorSeverity es_logged_information = 1;
inline constexpr TErrorSeverity es_information = 2;
inline constexpr TErrorSeverity es_warning = 3;
inline constexpr TErrorSeverity es_error = 4;
inline constexpr TErrorSeverity es_catastrophic = 5;

// Modes: where reports go. 0 nowhere, 1 dialogs, 2 the log file, 3 both.
using TErrorMode = uint8_t;
inline constexpr TErrorMode em_silent = 0;
inline constexpr TErrorMode em_dialogs = 1;
inline constexpr TErrorMode em_log_file = 2;
inline constexpr TErrorMode em_dialogs_and_log = 3;

class TErrorObj {
public:
    TErrorObj(const TErrorObj&) = delete;
    TErrorObj& operator=(const TErrorObj&) = delete;
    ~TErrorObj();

    // Count := 0, the default log name when none is set, mode 1.
    void Init();
    // Modes 2 and 3 open the log when it is closed; 0 and 1 close it.
    // A log whose folder cannot take it raises std::system_error and
    // leaves the mode as it was.
    void SetMode(TErrorMode mode);
    // Closes an open log and opens it again under the new name.
    void SetLogFile(const std::string& file);
    // Starts a logging period. Its first entry moves an existing file of
    // the log's name to its next backup name and starts the log empty; a
    // period without entries makes no file and keeps the old one.
    void OpenLog();
    void CloseLog();
    // folder + name without extension + 0000..9999 + extension: the
    // first whose file does not exist, else the 9999 name.
    static std::string NextBackupName(const std::string& file);
    // One entry: header line, the text, an empty line (CR LF each). The
    // period's first entry makes the file; a file that cannot be made or
    // written raises std::system_error.
    void WriteLog(TErrorSeverity severity, const std::string& text, const std::string& title);
    // 2 information, 3 warning, 4 and 5 error dialog; others show nothing
    // and give dialog_result::none. The title is not shown. Without a
    // window the default result is taken.
    dialog_result ShowDialog(TErrorSeverity severity, const std::string& text, const std::string& title,
                             dialog_buttons buttons, dialog_result default_result = dialog_result::ok);
    // Counts severities above 1; a code above 0 takes its title and
    // description from the error table; logs and shows by mode. Severity
    // 5 then ends the program (see set_program_end_handler).
    void Report(TErrorSeverity severity, const std::string& text, int code = -1);
    // Counts 1, logs by mode; the dialog's answer in modes 1 and 3, the
    // default result in modes 0 and 2.
    dialog_result Ask(TErrorSeverity severity, const std::string& text, dialog_buttons buttons,
                      dialog_result default_result);

    TErrorMode Mode() const { return mode_; }
    bool LogOpen() const { return log_open_; }
    const std::string& LogFileName() const { return log_file_name_; }
    // Reports above severity 1 and questions since the last reset.
    int32_t ErrorCount() const { return error_count_; }
    void ResetErrorCount() { error_count_ = 0; }

private:
    TErrorObj();
    friend TErrorObj& error_obj();
    void CreateLogFile();

    TErrorMode mode_ = em_silent;
    bool log_open_ = false;
    std::unique_ptr<std::ofstream> log_file_;
    std::string log_file_name_;
    int32_t error_count_ = 0;
};

// The one error object, made on first use; its log is closed at exit.
TErrorObj& error_obj();

// The time stamp of a log entry: now, in the user's locale short date
// and long time.
std::string error_log_time_stamp();

// What happens after a catastrophic error. The user interface installs a
// routine that closes the main window through its close query (so unsaved
// work can be saved) and then quits. Without one the program logs the
// end and exits with EXIT_FAILURE. An empty handler restores that.
using program_end_handler = std::function<void()>;
void set_program_end_handler(program_end_handler handler);
void end_program_after_error();
