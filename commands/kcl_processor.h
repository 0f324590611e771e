#pragma once
// The command-file processor: runs a KCL command file line by line. Each
// line is a keyword with its colon (case does not matter) and an argument
// text; DEFINE: writes a setting, EXECUTE: runs a command through the
// dispatcher, SQL: ... SQL-END runs SQL text on the project database,
// and so on. Lines of no keyword are comments.
//
// The processor sits below the windows and the project database, so what
// it needs of them is handed over at start-up through command_hooks().kcl
// (commands/command_services.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The progress window of one run, made at its start and freed at its end.
struct kcl_status_window {
    std::function<void(const std::string& text)> set_text;
    std::function<void(double fraction)> set_progress;
    // True once the user chose "Abort current task." in its Cancel dialog.
    std::function<bool()> aborted;
    // Keeps the window alive for the run.
    std::shared_ptr<void> window;
};

// What a run uses of the layers above it. An empty member is a part of
// the program that is not there: its keyword reports that it is not
// available in this build, and the run goes on.
struct kcl_services {
    // Makes and shows the progress window.
    std::function<kcl_status_window()> make_status_window;
    // Shows a menu's options dialog; false when it was cancelled.
    std::function<bool(const std::string& menu)> show_menu_options;
    // Runs a SQL: block's text on the project database as the user wrote
    // it (with the refusals of db_connection::execute_user_sql) and
    // re-reads the project; true with the message "N Record(s) Affected",
    // false with the error.
    std::function<bool(const std::string& sql, std::string& message)> execute_sql;
    // The next numbered backup of the project database; false when it
    // failed (the failure reported).
    std::function<bool()> backup_database;
    // Loads the datasheet file named by GENERAL/ATD_FILE_NAME; false when
    // it failed (the failure reported).
    std::function<bool()> load_datasheet;
    // Before HALT: ends the program. confirm_halt asks, in an interactive
    // session (a file run from the main window's menus), the questions of
    // closing the program (unsaved data, each unsaved plot); false when one
    // was cancelled: the program then stays open and the run ends there.
    // close_database then closes the project database, so that the
    // project is its one file again.
    std::function<bool()> confirm_halt;
    std::function<void()> close_database;
};

// Raised when the command file cannot be read; nothing of it has run.
class kcl_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the command file. With ignore_prompts, MENU: and PROMPT: lines do
// nothing. True when it returns, false when the run stopped early on a
// line that failed (a PROJECT: whose project could not be opened, a MENU:
// cancelled or refused, a command file's folder that cannot be the
// project) or an EXECUTE: line's command failed (execute_subroutine gave
// false; the log names the line and the run goes on with the next one);
// a file that cannot be read raises kcl_file_error, and an error raised
// by a line ends the run after its closing steps (the settings are saved)
// and passes on. HALT: ends the process (after the close questions of an
// interactive session, see kcl_services::confirm_halt), with status 1
// when an EXECUTE: line of the run, or of a run around it, failed before
// it, else 0. A file that is already running (one that runs itself
// through the KCL command, directly or through other files) is not run
// again inside itself: an error message says so and the outer run goes
// on.
//
// A file holding a NUL byte or a line longer than kcl_longest_line bytes
// is no command file: it raises kcl_file_error naming its first such line
// and nothing of it runs.
//
// Between lines the run looks for a request to stop: "Abort current
// task." in its status window, abort_requested (the main window's Cancel)
// and termination_requested (a SIGTERM). Any of them ends the run with
// its closing steps and a log line naming the last line run; an abort
// also ends the runs around it. abort_requested is cleared when the
// outermost run starts and ends, termination_requested when it ends.
bool run_kcl_command_file(const std::string& file, bool ignore_prompts);
// The number of the outermost command-file run under way or run last (1
// for the first of the process, 0 before any): what a command repeated on
// several lines of one run uses to tell its run apart.
uint64_t kcl_run_number();

inline constexpr size_t kcl_longest_line = 64 * 1024;

// ---- The line operations ----

// Tabs become blanks, runs of blanks one blank, leading blanks go; the
// text up to and including the first colon is cut off the line and
// returned upper-cased (empty, line unchanged, when there is no colon).
std::string kcl_split_primary_command(std::string& line);
// Cuts the next blank-delimited word off text (leading blanks first).
std::string kcl_next_word(std::string& text);
void kcl_trim_leading_blanks(std::string& text);

// The words that set a boolean: "true", "yes", "t", "y" and "1" in any
// case (blanks around them ignored); every other value is false.
bool kcl_boolean_word(const std::string& value);
// A file name of a command file: a relative name is taken from the base
// folder (which ends with "/"); an absolute one, one in the Windows form
// (holding "\") and an empty one stay as they are.
std::string kcl_file_in_base_folder(const std::string& name, const std::string& base_folder);
// False when the second program argument is "/HIDE" (any case); the
// second form looks at this program's own arguments.
bool kcl_status_window_wanted(const std::vector<std::string>& program_arguments);
bool kcl_status_window_wanted();
