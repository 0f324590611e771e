#include "commands/dispatcher.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/geometry.h"
#include "core/project_dimensions.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"

namespace R = routine;

namespace {

// Runs a routine when it is registered; the frame's own steps need no
// data module, Borehole Manager or project dimensions to be built.
template <class Signature, class... Args>
void call_if_registered(const routine_id<Signature>& id, Args&&... args)
{
    if (const auto* routine = find_routine(id)) (*routine)(std::forward<Args>(args)...);
}

template <class Result, class Signature>
Result result_if_registered(const routine_id<Signature>& id, Result otherwise)
{
    const auto* routine = find_routine(id);
    return routine ? (*routine)() : otherwise;
}

// The text of an error that a command raised.
std::string error_text(const std::string& name, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return name + ": " + e.what();
    } catch (...) {
        return name + ": an unknown error occurred.";
    }
}

void report_command_error(const std::string& text)
{
    // Unattended, the error screen itself writes the line to the log.
    if (!batch_mode) status_message(text);
    show_error_screen(0, text);
}

// The borehole list around one command: its row is saved at the start,
// and its visual controls stay disabled until the end.
class borehole_list_frame {
public:
    borehole_list_frame()
    {
        change_counter_ = result_if_registered(R::Tdm::ChangeCounter, int64_t{-1});
        const auto* get_bookmark = find_routine(R::qLocation::GetBookmark);
        if (get_bookmark && result_if_registered(R::qLocation::Active, false)) bookmark = (*get_bookmark)();
        if (const auto* disable = find_routine(R::qLocation::DisableControls)) {
            (*disable)();
            disabled_ = true;
        }
    }

    // The closing steps. Each runs even when one before it failed; the
    // first failure is reported afterwards.
    void close(std::exception_ptr& failure)
    {
        auto step = [&failure](auto&& action) {
            try {
                action();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        };
        // A closed list is opened again; a command that wrote the database
        // (on any connection) has the module, the list and the dimensions
        // refreshed before the next command.
        step([this] {
            if (!result_if_registered(R::qLocation::Active, true))
                call_if_registered(R::Tdm::RefreshDatabase);
            else
                call_if_registered(R::Tdm::RefreshAfterWrites, change_counter_);
        });
        // Back to the saved row, or to the first when it is gone; a
        // failure to move is no error of the command.
        try {
            const auto* go_to = find_routine(R::qLocation::GotoBookmark);
            if (!bookmark || !go_to || !(*go_to)(*bookmark)) call_if_registered(R::qLocation::First);
        } catch (...) {
            try {
                call_if_registered(R::qLocation::First);
            } catch (...) {
            }
        }
        bookmark.reset();
        if (disabled_) step([] { call_if_registered(R::qLocation::EnableControls); });
        step([] { status_done(); });
    }

    std::optional<borehole_bookmark> bookmark;

private:
    bool disabled_ = false;
    int64_t change_counter_ = -1;
};

bool skipped_in_batch(const command_entry& entry) { return (entry.checks & check_not_in_batch) && batch_mode; }

// The checks and the branch of one command; a command whose routine is
// not built is not available.
void run_command(const command_entry& entry, std::optional<borehole_bookmark>& bookmark)
{
    if ((entry.checks & check_guard) && !confirm_project_dimensions()) return;
    if (!entry.guard_key.empty() &&
        read_setting_boolean(std::string(entry.guard_section), std::string(entry.guard_key)) &&
        !confirm_project_dimensions())
        return;
    const command_routine* branch = find_command_routine(entry.routine);
    if (!branch) {
        report_command_not_available(entry.name);
        return;
    }
    const command_call call(entry.name, bookmark);
    try {
        if (!(*branch)(call)) return;
    } catch (const routine_not_available&) {
        report_command_not_available(entry.name);
        return;
    }
    if (entry.checks & check_in_branch || skipped_in_batch(entry)) return;
    if (entry.checks & check_ask_after) confirm_project_dimensions();
    if (entry.checks & check_offer_after) offer_dimensions_update();
}

void show_project_dimensions_form()
{
    if (const auto* show = find_routine(R::show_project_dimensions))
        (*show)();
    else
        report_not_available("The project dimensions form");
}

// The commands under way, innermost last (a command file's KCL command
// runs others inside it), each with whether it failed.
struct running_command {
    std::string name;
    bool failed = false;
};
std::vector<running_command> g_running;

} // namespace

void fail_command(const std::string& reason)
{
    if (g_running.empty()) {
        message_box(dialog_kind::error, reason);
        return;
    }
    g_running.back().failed = true;
    message_box(dialog_kind::error, g_running.back().name + ": " + reason);
}

void fail_command_reported()
{
    if (!g_running.empty()) g_running.back().failed = true;
}

bool execute_subroutine(const std::string& name)
{
    try {
        call_if_registered(R::Tdm::PostAllEdits);
    } catch (...) {
        report_command_error(error_text(name, std::current_exception()));
        fail_command_reported();
        return false;
    }
    g_running.push_back({name});
    struct leave {
        ~leave() { g_running.pop_back(); }
    } on_leave;
    std::exception_ptr failure;
    std::optional<borehole_list_frame> list;
    try {
        list.emplace();
        status_message("Executing Subroutine: " + name);
        if (const command_entry* entry = find_command(name)) {
            run_command(*entry, list->bookmark);
        } else {
            message_box(dialog_kind::custom, "Unrecognized Primary Command: " + name);
            fail_command_reported();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (list)
        list->close(failure);
    else
        status_done();
    if (failure) {
        report_command_error(error_text(name, failure));
        fail_command_reported();
    }
    const bool failed = g_running.back().failed;
    // A command that ran this one inside itself (a command file's KCL
    // command, BM_TAB_2_GU) failed with it.
    if (failed && g_running.size() > 1) g_running[g_running.size() - 2].failed = true;
    return !failed;
}

bool confirm_project_dimensions()
{
    if (batch_mode) return true;
    // The dimensions count as defined once any limit differs from its
    // default; a limit that is still undefined is no definition.
    const project_dimension_values* current = current_project_dimensions();
    const project_dimension_values d = current ? *current : project_dimension_values{};
    const std::pair<double, double> limits[] = {{d.Xmin, 0}, {d.Xmax, 100}, {d.Ymin, 0},
                                                {d.Ymax, 100}, {d.Zmin, 0}, {d.Zmax, 100}};
    for (const auto& [value, default_value] : limits)
        if (!is_null_value(value) && !is_negligible(value - default_value)) return true;
    const dialog_result answer = message_dialog(
        dialog_kind::confirmation,
        "The project dimensions have not been defined.\r\rDo you want to set the project dimensions before "
        "continuing with the next step?",
        dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::no);
    if (answer == dialog_result::yes) {
        show_project_dimensions_form();
        return true;
    }
    return answer == dialog_result::no;
}

void offer_dimensions_update()
{
    if (batch_mode) return;
    if (message_dialog(dialog_kind::confirmation, "Do you want to update the project dimensions based on this new data?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) == dialog_result::yes)
        show_project_dimensions_form();
}
