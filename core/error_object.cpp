/*
 * Tells the program's errors through a log, dialogs or both, as the mode of one shared object
 * says. Report looks up the text of a coded error, writes the log, shows the dialog and ends the
 * program if the error is catastrophic; Ask goes the same way without the lookup and returns the
 * answer. Opening the log only checks its folder: the first entry makes the file, after moving an
 * older one to a numbered backup. Failures of the log itself are thrown as std::system_error.
 */
#include "core/error_object.h"

#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/status.h"

namespace fs = std::filesystem;

namespace {
program_end_handler g_program_end;

const char* severity_word(TErrorSeverity severity)
{
    switch (severity) {
    // The word keeps the spelling it has always had in this log.
    case TErrorSeverity::logged_information:
    case TErrorSeverity::information: return "Infomation";
    case TErrorSeverity::warning: return "Warning";
    case TErrorSeverity::error: return "Error";
    case TErrorSeverity::catastrophic: return "Catastrophic Error";
    default: break;
    }
    // A null word tells WriteLog to write no entry for this severity.
    return nullptr;
}

// The locale's long time form without its time-zone field: the clock
// time of the entry is what the reader of the log wants.
QString long_time_format(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // Quoted text in a Qt time format is literal, so a t inside quotes stays; "HH:mm:ss t"
        // becomes "HH:mm:ss" once trimmed.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.trimmed();
}

[[noreturn]] void raise_io_error(int error, const std::string& what, const std::string& file)
{
    // A stream can fail without setting errno; EIO then keeps the exception from carrying the code
    // for success.
    throw std::system_error(error ? error : EIO, std::generic_category(), what + " \"" + file + "\"");
}
} // namespace

std::string error_log_time_stamp()
{
    const QLocale locale = QLocale::system();
    // The clock is read once, so date and time belong together even at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(now.time(), long_time_format(locale));
    return text.toStdString();
}

TErrorObj& error_obj()
{
    // Built at the first call, which runs Init, and destroyed at program exit, which closes the
    // log.
    static TErrorObj object;
    return object;
}

TErrorObj::TErrorObj() { Init(); }

TErrorObj::~TErrorObj() { CloseLog(); }

void TErrorObj::Init()
{
    error_count_ = 0;
    // A name that is already set survives another Init. The default is joined without a separator,
    // so user_folder must end in one.
    if (log_file_name_.empty())
        log_file_name_ = user_folder + "Error.log";
    SetMode(TErrorMode::dialogs);
}

void TErrorObj::SetMode(TErrorMode mode)
{
    if (mode == mode_)
        return;
    if (mode == TErrorMode::log_file || mode == TErrorMode::dialogs_and_log) {
        // A change between the two logging modes keeps the open log, so it causes no new backup.
        if (!log_open_) OpenLog();
    } else if (log_open_) {
        CloseLog();
    }
    // Set last: if OpenLog throws, the old mode stays in force.
    mode_ = mode;
}

void TErrorObj::SetLogFile(const std::string& file)
{
    if (file == log_file_name_)
        return;
    // An open log is closed under its old name and reopened under the new one; a closed log only
    // takes the new name.
    const bool was_open = log_open_;
    if (was_open) CloseLog();
    log_file_name_ = file;
    if (was_open) OpenLog();
}

void TErrorObj::OpenLog()
{
    if (log_file_name_.empty())
        return;
    if (log_open_) CloseLog();
    // The file itself is made with the period's first entry, so that a
    // period without errors leaves neither a log nor a backup of the old
    // one. Its folder is checked now, so that a log that could never be
    // made is told at once.
    const fs::path folder = fs::path(log_file_name_).parent_path();
    // A bare file name has no parent path and means the current folder.
    const std::string where = folder.empty() ? std::string(".") : folder.string();
    // Making a file in a folder takes both write and search permission on it.
    if (::access(where.c_str(), W_OK | X_OK) != 0)
        raise_io_error(errno, "Cannot create the log file", log_file_name_);
    // From here the log accepts entries, though log_file_ stays null until the first one.
    log_open_ = true;
}

void TErrorObj::CreateLogFile()
{
    // A rotation, not a replacement: the old log moves whole to its backup
    // name and the new log starts empty, so a log that cannot be made
    // loses nothing and needs no temporary.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(log_file_name_, ec))) {
        const std::string backup = NextBackupName(log_file_name_);
        // This must come before the open below, whose trunc would erase the old log.
        if (std::rename(log_file_name_.c_str(), backup.c_str()) != 0)
            raise_io_error(errno, "Cannot move the log file to " + backup + ":", log_file_name_);
    }
    auto file = std::make_unique<std::ofstream>(log_file_name_, std::ios::binary | std::ios::trunc);
    if (!*file)
        raise_io_error(errno, "Cannot create the log file", log_file_name_);
    // Kept only once it is open, so after a failure the next entry tries again.
    log_file_ = std::move(file);
}

void TErrorObj::CloseLog()
{
    if (log_file_) log_file_->close();
    // With the stream gone, the first entry after a reopening makes a new file and backs up this
    // one.
    log_file_.reset();
    log_open_ = false;
}

std::string TErrorObj::NextBackupName(const std::string& file)
{
    const fs::path path(file);
    // The number goes between stem and extension, and the first free one is taken: Error.log gives
    // Error0000.log, then Error0001.log.
    const std::string stem = (path.parent_path() / path.stem()).string();
    const std::string extension = path.extension().string();
    std::string name;
    for (int n = 0; n <= 9999; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", n);
        name = stem + digits + extension;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(name, ec)))
            break;
    }
    return name;
}

void TErrorObj::WriteLog(TErrorSeverity severity, const std::string& text, const std::string& title)
{
    const char* word = severity_word(severity);
    if (!word || !log_open_)
        return;
    if (!log_file_) CreateLogFile();
    // An entry is a header such as "Warning - Title: date time", the text and a blank line;
    // without a title the " - Title" part is left out.
    std::string header = word;
    if (!title.empty()) header += " - " + title;
    header += ": " + error_log_time_stamp();
    *log_file_ << header << "\r\n" << text << "\r\n\r\n";
    // Each entry is flushed at once, so it is out of the buffer if the program ends next, and a
    // failed write shows in the check below.
    log_file_->flush();
    if (!*log_file_)
        raise_io_error(errno, "Cannot write the log file", log_file_name_);
}

dialog_result TErrorObj::ShowDialog(TErrorSeverity severity, const std::string& text, const std::string& title,
                                    dialog_buttons buttons, dialog_result default_result)
{
    dialog_kind kind;
    switch (severity) {
    case TErrorSeverity::information: kind = dialog_kind::information; break;
    case TErrorSeverity::warning: kind = dialog_kind::warning; break;
    case TErrorSeverity::error:
    case TErrorSeverity::catastrophic: kind = dialog_kind::error; break;
    // logged_information ends here, so it never opens a dialog.
    default: return dialog_result::none;
    }
    return message_dialog(kind, text, buttons, default_result, severity);
}

void TErrorObj::Report(TErrorSeverity severity, const std::string& text, int code)
{
    // This relies on the order of the enumerators: the severities to be counted must come after
    // logged_information.
    if (severity > TErrorSeverity::logged_information) ++error_count_;
    std::string title;
    std::string description = text;
    // Without a positive code the text stands as given, under an empty title.
    if (code > 0) lookup_error_text(code, text, title, description);
    // The log comes before the dialog, so the entry is written while the dialog still waits for
    // the user.
    if (mode_ == TErrorMode::log_file || mode_ == TErrorMode::dialogs_and_log)
        WriteLog(severity, description, title);
    if (mode_ == TErrorMode::dialogs || mode_ == TErrorMode::dialogs_and_log)
        ShowDialog(severity, description, title, dialog_button::ok, dialog_result::ok);
    if (severity == TErrorSeverity::catastrophic)
        end_program_after_error();
}

dialog_result TErrorObj::Ask(TErrorSeverity severity, const std::string& text, dialog_buttons buttons,
                             dialog_result default_result)
{
    // A question counts whatever its severity, unlike in Report.
    ++error_count_;
    if (mode_ == TErrorMode::log_file || mode_ == TErrorMode::dialogs_and_log)
        WriteLog(severity, text, "");
    // In a mode without dialogs nobody is asked, and the caller gets the default as the answer.
    dialog_result result = default_result;
    if (mode_ == TErrorMode::dialogs || mode_ == TErrorMode::dialogs_and_log)
        result = ShowDialog(severity, text, "", buttons, default_result);
    if (severity == TErrorSeverity::catastrophic)
        end_program_after_error();
    return result;
}

void report_io_error(const io_error& error, TErrorSeverity severity)
{
    if (error.failed() && !error.text.empty()) error_obj().Report(severity, error.text);
}

void show_io_error(const io_error& error, dialog_kind kind)
{
    // This goes straight to message_box, not through Report, so the object's mode and error count
    // play no part here.
    if (error.failed() && !error.text.empty()) message_box(kind, error.text);
}

bool ask_yes_no(dialog_kind kind, const std::string& question, bool default_yes)
{
    // Any result other than yes counts as no.
    return message_dialog(kind, question, dialog_button::yes | dialog_button::no,
                          default_yes ? dialog_result::yes : dialog_result::no) == dialog_result::yes;
}

// Yes is the default button here, so accepting the default means aborting.
bool ask_to_abort(const std::string& message) { return ask_yes_no(dialog_kind::error, message, true); }

void set_program_end_handler(program_end_handler handler) { g_program_end = std::move(handler); }

void end_program_after_error()
{
    // A handler may return, so code after a catastrophic report can still run; Ask then hands back
    // its answer.
    if (g_program_end) {
        g_program_end();
        return;
    }
    status_message("The program ends after a catastrophic error.");
    // std::exit destroys static objects, so the shared error object still closes its log.
    std::exit(EXIT_FAILURE);
}
