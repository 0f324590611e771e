#include "commands/kcl_processor.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "commands/command_services.h"
#include "commands/dispatcher.h"
#include "commands/menu_definition.h"
#include "commands/options_model.h"
#include "commands/program_routines.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/error_object.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "platform/database.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

// Numbers in command files use "." and no grouping whatever the locale
// (the command-file form of the menu summary writes them so).
bool command_file_real(const std::string& text, double& value) { return read_file_real(text, value); }

int32_t command_file_integer(const std::string& text, bool& is_number)
{
    int32_t value = 0;
    is_number = read_file_integer(text, value);
    return is_number ? value : 0;
}

// A value as a message quotes it: a long one by its start.
std::string quoted_value(const std::string& value)
{
    const std::string start = cut_option_text(value);
    return "\"" + start + (start.size() < value.size() ? "...\"" : "\"");
}

// Raises kcl_file_error at the first line that holds a NUL byte or is
// longer than kcl_longest_line bytes: such a file is binary, or text that
// no option could hold, and none of it is run.
void check_command_file_bytes(const std::string& file, std::string_view bytes)
{
    size_t number = 1;
    for (size_t start = 0; start < bytes.size(); ++number) {
        const size_t end = find_line_end(bytes, start);
        const std::string_view line = bytes.substr(start, end - start);
        const auto where = [&] {
            return "The command file \"" + file + "\" was not run: its line " +
                   int_to_text_grouped(static_cast<int64_t>(number));
        };
        if (line.find('\0') != std::string_view::npos)
            throw kcl_file_error(where() + " holds a NUL byte, which no command file holds.");
        if (line.size() > kcl_longest_line)
            throw kcl_file_error(where() + " is " + int_to_text_grouped(static_cast<int64_t>(line.size())) +
                                 " bytes long; a command line holds at most " +
                                 int_to_text_grouped(static_cast<int64_t>(kcl_longest_line)) + ".");
        if (end == bytes.size()) break;
        start = end + line_end_length(bytes, end);
    }
}

// The lines of the command file (LF or CR LF ends); a file that cannot be
// read, or is no command file, raises kcl_file_error.
std::vector<std::string> read_command_file(const std::string& file)
{
    std::string text;
    if (bool opened = false; !read_whole_file(file, text, opened))
        throw kcl_file_error((opened ? "Cannot read file \"" : "Cannot open file \"") + file + "\".");
    check_command_file_bytes(file, text);
    return split_lines(decode_file_text(text));
}

std::vector<std::string> program_arguments()
{
    std::vector<std::string> args;
    if (QCoreApplication::instance())
        for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
    return args;
}

bool contains_sql_end(const std::string& line) { return upper_case(line).find("SQL-END") != std::string::npos; }

// Whether a line failed in the outermost run under way or in a run
// inside it: HALT:, which ends the process, ends it with a failure status
// then, so that the program's caller can tell.
bool g_lines_failed = false;

// One run of one command file.
class kcl_run {
public:
    kcl_run(const std::string& file, bool ignore_prompts) : file_(file), ignore_prompts_(ignore_prompts) {}

    void run()
    {
        if (kcl_status_window_wanted() && command_hooks().kcl.make_status_window)
            window_ = command_hooks().kcl.make_status_window();
        kcl_log("Quenmark Command Language (KCL) Processor");
        kcl_log("Command file: " + file_);
        kcl_log("Every line of the run is written to the execution log.");
        kcl_log("Creating variable lookup table ...");
        build_variable_lookup_table();
        // The file is read before the project changes, so that a file that
        // cannot be read leaves the project as it was.
        lines_ = read_command_file(file_);
        const bool project_opened = kcl_set_base_folder();
        // The command file's folder is the project until a PROJECT: line
        // names another, so it holds a project database of its own.
        if (project_opened)
            kcl_log("The command file's folder is the project (its database " + database_file_of(file_folder()) +
                    ") until a PROJECT: line names another.");
        line_count_ = std::max<size_t>(lines_.size(), 1);
        reader_ = std::make_unique<var_bin_object>();
        try {
            // The lines were written for the project of the file's own
            // folder: none of them runs in another one.
            if (project_opened)
                main_pass();
            else
                stop_on_error("KCL Error: the command file's folder \"" + file_folder() +
                              "\" could not be opened as the project; the command file ends here.");
        } catch (...) {
            end_of_run();
            throw;
        }
        end_of_run();
    }

    // The run stopped before its end on a line that failed (a project that
    // could not be opened, a MENU: cancelled or refused).
    bool ended_on_error() const { return ended_on_error_; }
    // An EXECUTE: line's command failed (the run went on).
    bool had_failed_lines() const { return failed_lines_; }

private:
    void kcl_log(const std::string& text)
    {
        status_message("<<KCL>>" + text);
        if (window_.set_text) window_.set_text(text);
    }

    // The run stops on a line that failed: the message says why.
    void stop_on_error(const std::string& message)
    {
        message_box(dialog_kind::error, message);
        ended_on_error_ = true;
    }

    std::string file_folder() const
    {
        std::error_code ec;
        return fs::absolute(fs::path(file_), ec).parent_path().lexically_normal().string();
    }

    // The command file's folder becomes the project and the base folder;
    // false when that project could not be opened (the previous one stays).
    bool kcl_set_base_folder()
    {
        const std::string text = file_folder();
        if (global_obj) {
            global_obj->SetProjectFolder(text);
            if (global_obj->ProjectFolder() != text) return false;
        }
        base_folder_ = text.empty() || text.back() != '/' ? text + "/" : text;
        return true;
    }

    bool next_line(std::string& line)
    {
        if (next_ >= lines_.size()) return false;
        line = lines_[next_++];
        ++processed_;
        return true;
    }

    // The number of the line read last, from 1.
    std::string line_number() const { return int_to_text(static_cast<int64_t>(next_)); }

    void main_pass()
    {
        // Each turn reads one line first, so an empty file has one turn.
        do {
            std::string line;
            if (!next_line(line)) ++processed_;
            const std::string primary = kcl_split_primary_command(line);
            kcl_log("Primary Command = \"" + primary + "\"");
            const bool go_on = run_keyword(primary, line);
            if (window_.set_progress)
                window_.set_progress(static_cast<double>(processed_) / static_cast<double>(line_count_));
            if (!go_on) return;
        } while (next_ < lines_.size() && !stop_requested());
    }

    // Whether the user or the system asked the run to stop; the status
    // lines of the line just run pumped the events that would carry the
    // request. A stop is logged with the line it follows.
    bool stop_requested()
    {
        const bool window_abort = window_.aborted && window_.aborted();
        if (!termination_requested && !abort_requested && !window_abort) return false;
        // The runs around this one (a file run by the KCL command) stop too.
        if (!termination_requested) abort_requested = true;
        kcl_log(std::string(termination_requested ? "The program was asked to end" : "The task was aborted") +
                ": the command file stops after line " + line_number() + " of " +
                int_to_text(static_cast<int64_t>(lines_.size())) + ".");
        return true;
    }

    // A line that failed or was refused: the run goes on with the next
    // line, and its result says that a line failed.
    void fail_line(const std::string& what)
    {
        kcl_log(what + " in line " + line_number() + " failed.");
        failed_lines_ = g_lines_failed = true;
    }

    // The SQL: block's lines are read by the time it fails: the message
    // names the line of its SQL: keyword.
    void fail_sql_block(size_t first_line)
    {
        kcl_log("SQL: in line " + int_to_text(static_cast<int64_t>(first_line)) + " failed.");
        failed_lines_ = g_lines_failed = true;
    }

    // Runs one line; false ends the run.
    bool run_keyword(const std::string& primary, std::string& text)
    {
        if (primary == "BACKUP:") {
            kcl_log("Backing up database ... ");
            if (command_hooks().kcl.backup_database) {
                if (!command_hooks().kcl.backup_database()) fail_line("BACKUP:");
            } else
                report_not_available("The database backup");
        } else if (primary == "DEFINE:") {
            if (!kcl_define_variable(text)) fail_line("DEFINE:");
        } else if (primary == "DATASHEET:") {
            kcl_trim_leading_blanks(text);
            const std::string name = option_text("GENERAL", "ATD_FILE_NAME", kcl_file_in_base_folder(text, base_folder_));
            if (settings_store) settings_store->write_string("GENERAL", "ATD_FILE_NAME", name);
            status_message("Loading \"" + name + "\" file.");
            if (command_hooks().kcl.load_datasheet) {
                if (!command_hooks().kcl.load_datasheet()) fail_line("DATASHEET:");
            } else
                report_not_available("Loading a datasheet");
        } else if (primary == "DIMENSIONS:") {
            if (!set_dimensions(text)) fail_line("DIMENSIONS:");
        } else if (primary == "EXECUTE:") {
            const std::string command = upper_case(kcl_next_word(text));
            kcl_log("Executing \"" + command + "\" ... ");
            if (!execute_subroutine(command)) fail_line("EXECUTE: " + command);
        } else if (primary == "EXIT:") {
            batch_mode = false;
            return false;
        } else if (primary == "HALT:") {
            // Nothing unsaved is lost without its question.
            const kcl_services& hooks = command_hooks().kcl;
            if (hooks.confirm_halt && !hooks.confirm_halt()) {
                kcl_log("HALT: in line " + line_number() +
                        ": closing the program was cancelled; the program stays open and the command file ends here.");
                return false;
            }
            // Then at once: neither the end of the run nor the main
            // window's close handling runs (the log is written line by
            // line); the project database is closed, so that no log of its
            // journal is left beside it.
            if (hooks.close_database) hooks.close_database();
            if (g_lines_failed)
                kcl_log("HALT: in line " + line_number() +
                        ": a line of the run failed; the program ends with status 1.");
            std::_Exit(g_lines_failed ? EXIT_FAILURE : 0);
        } else if (primary == "MENU:") {
            if (ignore_prompts_) return true;
            const std::string menu = upper_case(kcl_next_word(text));
            if (!command_hooks().kcl.show_menu_options) {
                report_not_available("The options dialog");
                return true;
            }
            if (command_hooks().kcl.show_menu_options(menu)) return true;
            // Cancelled, or (unattended) its options did not pass the
            // dialog's check, whose message is logged before this line.
            kcl_log("MENU: " + menu + " in line " + line_number() +
                    " was cancelled or its options were refused: the command file stops here.");
            ended_on_error_ = true;
            return false;
        } else if (primary == "PROJECT:") {
            kcl_trim_leading_blanks(text);
            if (set_project(text)) return true;
            ended_on_error_ = true;
            return false;
        } else if (primary == "PROMPT:") {
            if (ignore_prompts_) return true;
            return message_dialog(dialog_kind::confirmation, text, dialog_button::ok | dialog_button::cancel,
                                  dialog_result::ok) != dialog_result::cancel;
        } else if (primary == "RESTORE:") {
            restore_default_settings();
            if (!kcl_set_base_folder()) {
                stop_on_error("KCL Error: line " + line_number() + ": the command file's folder \"" + file_folder() +
                              "\" could not be opened as the project; the command file ends here.");
                return false;
            }
            // The defaults name another project folder; the setting keeps
            // naming the project that is open (the switch above writes it
            // only when the project changes).
            if (global_obj && settings_store)
                settings_store->write_string("GENERAL", "PROJECT_FOLDER", global_obj->ProjectFolder());
        } else if (primary == "SQL:") {
            return run_sql_block();
        }
        return true;
    }

    // False when the project cannot be switched: the lines after it were
    // written for that project's database, so the run ends.
    bool set_project(const std::string& text)
    {
        // A relative folder is taken from the base folder, like every
        // other name of the file; the process's own folder means nothing
        // to a command file.
        // A line without a folder, or a folder without a name of its own
        // (the root), would name a database without a name.
        std::string folder = text.empty() ? std::string() : kcl_file_in_base_folder(text, base_folder_);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.empty() || fs::path(folder).filename().empty() || fs::path(folder).filename() == "." ||
            fs::path(folder).filename() == "..") {
            message_box(dialog_kind::error, "KCL Error: line " + line_number() + ": PROJECT: \"" + text +
                                                "\" names no project folder; the command file ends here.");
            return false;
        }
        if (global_obj) {
            global_obj->SetProjectFolder(folder);
            // A folder whose database cannot be created or opened leaves
            // the previous project current.
            if (global_obj->ProjectFolder() != folder) {
                message_box(dialog_kind::error, "KCL Error: line " + line_number() + ": the project \"" + folder +
                                                    "\" could not be opened; the command file ends here.");
                return false;
            }
        }
        base_folder_ = folder + "/";
        status_message("Project Folder = \"" + base_folder_ + "\"");
        return true;
    }

    bool refuse_dimensions(const std::string& why)
    {
        message_box(dialog_kind::error, "KCL Error: line " + line_number() + ": DIMENSIONS: " + why +
                                            "; the project dimensions were not changed.");
        return false;
    }

    // False when the line was refused.
    bool set_dimensions(std::string text)
    {
        double v[6];
        bool complete = true;
        for (double& value : v) complete = command_file_real(kcl_next_word(text), value) && complete;
        if (!complete || !(v[2] > 0) || !(v[5] > 0) || v[1] < v[0] || v[4] < v[3])
            return refuse_dimensions("needs six numbers (X minimum, X maximum, X spacing, Y minimum, "
                                     "Y maximum, Y spacing) with positive spacings and no maximum below its minimum");
        // More nodes than a grid holds along one axis would be saved as
        // a count no grid can be made with.
        for (int axis = 0; axis < 2; ++axis) {
            const double intervals = std::nearbyint((v[3 * axis + 1] - v[3 * axis]) / v[3 * axis + 2]);
            if (!(intervals + 1 <= most_grid_axis_nodes))
                return refuse_dimensions(std::string("gives more ") + (axis == 0 ? "X" : "Y") +
                                         " nodes than a grid holds (" +
                                         int_to_text_grouped(int64_t{most_grid_axis_nodes}) + ")");
        }
        project_dimension_values* dims = current_project_dimensions();
        if (!dims) return refuse_dimensions("no project database is open");
        dims->Xmin = v[0];
        dims->Xmax = v[1];
        dims->Xspacing = v[2];
        dims->Xnodes = node_count(v[0], v[1], v[2]);
        dims->Ymin = v[3];
        dims->Ymax = v[4];
        dims->Yspacing = v[5];
        dims->Ynodes = node_count(v[3], v[4], v[5]);
        save_current_project_dimensions();
        return true;
    }

    // A DEFINE: value that is refused: the setting keeps what it held.
    bool refuse_value(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& why)
    {
        message_box(dialog_kind::error, "KCL Error: line " + line_number() + ": " + quoted_value(value) + " " + why +
                                            "; " + section + " " + key + " was not changed.");
        return false;
    }

    // A number outside the range that the option's menu item gives it is
    // refused as the options dialog's track bar would never give it; the
    // ranges are read from the menu-definition file at the first number
    // this run defines. False when the value was refused.
    bool within_option_range(const std::string& section, const std::string& key, const std::string& value,
                             double number)
    {
        if (!option_ranges_) {
            option_ranges_.emplace();
            try {
                *option_ranges_ = read_option_ranges(menu_definition_file::read(menu_definition_file_name()));
            } catch (const std::exception&) {
                // No menu file: the variable table could not be built from
                // it either, and no value gets here.
            }
        }
        const auto found = option_ranges_->find({section, key});
        if (found == option_ranges_->end()) return true;
        const menu_option_range& range = found->second;
        if (number >= range.minimum && number <= range.maximum) return true;
        const auto shown = [&range](double bound) {
            return range.integer ? int_to_text(static_cast<int64_t>(bound)) : format_file_real_exact(bound);
        };
        refuse_value(section, key, value,
                     "lies outside the option's range, " + shown(range.minimum) + " to " + shown(range.maximum));
        return false;
    }

    // Text values are cut as the options dialog cuts what is typed into it.
    std::string option_text(const std::string& section, const std::string& key, const std::string& value)
    {
        std::string cut = cut_option_text(value);
        if (cut.size() < value.size())
            status_message("KCL: line " + line_number() + ": the value of " + section + " " + key + " was cut to " +
                           int_to_text(menu_text_length) + " characters, as the options dialog cuts it.");
        return cut;
    }

    // False when the line names no setting or its value was refused.
    bool kcl_define_variable(std::string text)
    {
        kcl_trim_leading_blanks(text);
        size_t blank = text.find(' ');
        if (blank == std::string::npos) {
            message_box(dialog_kind::custom, "Error: Missing first delimiter.");
            return false;
        }
        std::string section = text.substr(0, blank);
        text.erase(0, blank);
        clean_number_text(section);
        kcl_trim_leading_blanks(text);
        blank = text.find(' ');
        if (blank == std::string::npos) {
            message_box(dialog_kind::custom, "Error: Missing second delimiter.");
            return false;
        }
        std::string key = text.substr(0, blank);
        text.erase(0, blank);
        clean_number_text(key);
        kcl_trim_leading_blanks(text);
        const std::string& value = text;

        const io_result<int32_t> found = reader_->lookup(section, key);
        if (!found.ok()) show_io_error(found.error);
        const int32_t kind = found.value;
        if (kind == var_kind_none) {
            message_box(dialog_kind::custom, "KCL Error: Undefined variable: \"" + section + "," + key + "\"");
            return false;
        }
        if (!settings_store) return false;
        ini_store& store = *settings_store;
        std::string shown;
        switch (kind) {
        case var_kind_boolean: {
            const bool flag = kcl_boolean_word(value);
            store.write_bool(section, key, flag);
            shown = flag ? "True (Boolean)" : "False (Boolean)";
            break;
        }
        case var_kind_colour: {
            // A number is taken as it stands, a name from the colour-name
            // table.
            bool is_number = false;
            int32_t colour = command_file_integer(value, is_number);
            if (!is_number && !try_colour_from_name(value, colour))
                return refuse_value(section, key, value, "is neither a number nor a name of the colour-name table");
            store.write_integer(section, key, colour);
            shown = int_to_text_grouped(colour) + " (Color)";
            break;
        }
        case var_kind_file: {
            const std::string name = option_text(section, key, kcl_file_in_base_folder(value, base_folder_));
            store.write_string(section, key, name);
            shown = name + " (File)";
            break;
        }
        case var_kind_integer: {
            bool is_number = false;
            const int32_t number = command_file_integer(value, is_number);
            if (!is_number) return refuse_value(section, key, value, "is not a whole number");
            if (!within_option_range(section, key, value, number)) return false;
            store.write_integer(section, key, number);
            shown = int_to_text_grouped(number) + " (Integer)";
            break;
        }
        case var_kind_real: {
            double number = 0;
            if (!command_file_real(value, number)) return refuse_value(section, key, value, "is not a number");
            if (!within_option_range(section, key, value, number)) return false;
            write_setting_real(section, key, number);
            shown = format_real(6, number) + " (Real)";
            break;
        }
        default: {
            const std::string cut = option_text(section, key, value);
            store.write_string(section, key, cut);
            shown = cut + " (String)";
            break;
        }
        }
        status_message("DEFINE " + section + " " + key + " " + shown);
        return true;
    }

    // False when the block was interrupted (the run ends).
    bool run_sql_block()
    {
        kcl_log("Processing SQL Command ...");
        const size_t first_line = next_;
        // statement is the block as the messages show it, its lines joined
        // by blanks. The database gets the lines ended by line breaks, so
        // that a "--" comment ends with its line instead of taking in the
        // lines after it.
        std::string statement, sql_text, line;
        bool ended = false;
        while (next_line(line)) {
            if (contains_sql_end(line)) {
                ended = true;
                break;
            }
            statement += line + " ";
            sql_text += line + "\n";
        }
        if (!ended) {
            // A block cut off by the end of the file may be missing its
            // last part; it is not run.
            status_message("KCL/SQL Error: Command (" + statement + ")\rReturned Error Message: the SQL: block of line " +
                           int_to_text(static_cast<int64_t>(first_line)) + " has no SQL-END line; it was not run.");
            fail_sql_block(first_line);
            return true;
        }
        std::string message;
        const auto& execute = command_hooks().kcl.execute_sql;
        // A statement that runs long (a recursive query without an end)
        // lets the events through now and then, so that the window's
        // Cancel and SIGTERM reach it and interrupt it.
        bool interrupted = false;
        struct stop_check_scope {
            explicit stop_check_scope(std::function<bool()> check) { set_user_sql_stop_check(std::move(check)); }
            ~stop_check_scope() { set_user_sql_stop_check({}); }
        };
        bool ok = false;
        {
            auto last_pump = std::chrono::steady_clock::now();
            stop_check_scope scope([&] {
                const auto now = std::chrono::steady_clock::now();
                if (now - last_pump >= std::chrono::milliseconds(50)) {
                    last_pump = now;
                    pump_events();
                }
                if (termination_requested || abort_requested || (window_.aborted && window_.aborted()))
                    interrupted = true;
                return interrupted;
            });
            ok = execute ? execute(sql_text, message) : (message = "no project database is open", false);
        }
        if (interrupted) {
            message_box(dialog_kind::error, "KCL Error: the SQL: block of line " +
                                                int_to_text(static_cast<int64_t>(first_line)) +
                                                " was interrupted; the command file ends here.");
            return false;
        }
        if (ok) {
            kcl_log(message);
        } else {
            status_message("KCL/SQL Error: Command (" + statement + ")\rReturned Error Message: " + message);
            fail_sql_block(first_line);
        }
        return true;
    }

    void end_of_run()
    {
        reader_.reset();
        show_io_error(save_settings());
        window_ = {};
    }

    std::string file_;
    bool ignore_prompts_;
    bool ended_on_error_ = false;
    bool failed_lines_ = false;
    kcl_status_window window_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    size_t processed_ = 0;
    size_t line_count_ = 1;
    std::string base_folder_;
    std::unique_ptr<var_bin_object> reader_;
    std::optional<menu_option_ranges> option_ranges_;
};

} // namespace

namespace {
uint64_t kcl_outermost_runs = 0;
} // namespace

uint64_t kcl_run_number() { return kcl_outermost_runs; }

bool run_kcl_command_file(const std::string& file, bool ignore_prompts)
{
    // The files of the runs under way, outermost first. A file that runs
    // itself, directly or through other files, would start over and over
    // until the stack gives out; such a nested run is refused.
    static std::vector<fs::path> running;
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(fs::path(file), ec), ec);
    if (ec) key = fs::absolute(fs::path(file), ec).lexically_normal();
    if (std::find(running.begin(), running.end(), key) != running.end()) {
        message_box(dialog_kind::error,
                    "KCL Error: the command file \"" + file + "\" is already running; it was not run again.");
        return true;
    }
    // A stale Cancel of an earlier task does not stop this one; an abort
    // of this one is over when it ends.
    const bool outermost = running.empty();
    if (outermost) {
        abort_requested = false;
        g_lines_failed = false;
        ++kcl_outermost_runs;
    }
    running.push_back(key);
    struct leave {
        bool outermost;
        ~leave()
        {
            running.pop_back();
            // The request has been answered; a close that the user then
            // cancels leaves later runs free to run.
            if (outermost) abort_requested = termination_requested = false;
        }
    } on_leave{outermost};
    kcl_run run(file, ignore_prompts);
    run.run();
    return !run.ended_on_error() && !run.had_failed_lines();
}

void kcl_trim_leading_blanks(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
}

std::string kcl_split_primary_command(std::string& line)
{
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::string single;
    single.reserve(line.size());
    for (char c : line)
        if (c != ' ' || single.empty() || single.back() != ' ') single += c;
    line.swap(single);
    kcl_trim_leading_blanks(line);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    std::string primary = line.substr(0, colon + 1);
    line.erase(0, colon + 1);
    clean_number_text(primary);
    return upper_case(primary);
}

std::string kcl_next_word(std::string& text)
{
    kcl_trim_leading_blanks(text);
    const size_t blank = text.find(' ');
    std::string word = text.substr(0, blank);
    text.erase(0, blank == std::string::npos ? text.size() : blank);
    return word;
}

bool kcl_boolean_word(const std::string& value)
{
    std::string word = value;
    trim_text(word);
    word = lower_case(word);
    return word == "true" || word == "yes" || word == "t" || word == "y" || word == "1";
}

std::string kcl_file_in_base_folder(const std::string& name, const std::string& base_folder)
{
    if (name.empty() || name.find('\\') != std::string::npos || fs::path(name).is_absolute()) return name;
    return base_folder + name;
}

bool kcl_status_window_wanted(const std::vector<std::string>& program_arguments)
{
    return program_arguments.size() < 3 || upper_case(program_arguments[2]) != "/HIDE";
}

bool kcl_status_window_wanted() { return kcl_status_window_wanted(program_arguments()); }
