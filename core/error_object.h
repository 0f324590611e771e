#pragma once
// The error object: one per process. It counts, logs and shows errors by
// severity, and switches between dialogs and a log file so that
// unattended runs never stop on a dialog.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/error_severity.h"
#include "core/io_error.h"
#include "core/message_box.h"

class TErrorObj {
public:
    TErrorObj(const TErrorObj&) = delete;
    TErrorObj& operator=(const TErrorObj&) = delete;
    ~TErrorObj();

    // Count := 0, the default log name when none is set, dialogs mode.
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

    TErrorMode mode_ = TErrorMode::silent;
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

// What the command layer does with a failure that a reader or writer
// gives back. report_io_error hands it to the error object (counted,
// logged and shown by its mode); show_io_error shows it as a message of
// the kind given. Neither does anything for an empty value, nor for a
// failure without a text (one the user has nothing to be told about).
void report_io_error(const io_error& error, TErrorSeverity severity);
void show_io_error(const io_error& error, dialog_kind kind = dialog_kind::error);
// A question that an engine routine hands to its caller, put to the user
// with Yes and No through the message routine: true for Yes. Unattended
// the default answer is taken.
bool ask_yes_no(dialog_kind kind, const std::string& question, bool default_yes);
// The question a reader asks when a field is bad, as an error dialog
// whose unattended answer is Yes: true to abort.
bool ask_to_abort(const std::string& message);

// What happens after a catastrophic error. The user interface installs a
// routine that closes the main window through its close query (so unsaved
// work can be saved) and then quits. Without one the program logs the
// end and exits with EXIT_FAILURE. An empty handler restores that.
using program_end_handler = std::function<void()>;
void set_program_end_handler(program_end_handler handler);
void end_program_after_error();
