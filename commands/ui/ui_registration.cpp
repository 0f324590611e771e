#include "commands/ui/ui_registration.h"

#include <QApplication>
#include <QThread>
#include <memory>
#include <string>

#include "commands/command_services.h"
#include "commands/kcl_processor.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/status.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_window.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/shell_open.h"
#include "core/ui/status_form.h"
#include "core/ui/topic_browser.h"
#include "core/ui/ui_services.h"

namespace {

// Ends the program with a failure status once its message loop runs. The
// status lines before it let queued events through as well; there the
// request waits for the loop.
void exit_with_failure_when_running()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (QThread::currentThread()->loopLevel() == 0) {
                exit_with_failure_when_running();
                return;
            }
            // The window's close, which would delete them, does not run.
            delete_temp_files();
            QCoreApplication::exit(EXIT_FAILURE);
        },
        Qt::QueuedConnection);
}

// Whether the command line's file is running (HALT: there ends the
// program at once, as a batch run expects).
bool g_command_line_run = false;

// The command-file processor's progress window, its options dialogs and
// the main window's run of the command line's file.
void register_command_file_forms()
{
    kcl_services& kcl = command_hooks().kcl;
    kcl.make_status_window = [] {
        auto form = std::make_shared<TStatusForm>();
        form->show();
        TStatusForm* f = form.get();
        return kcl_status_window{[f](const std::string& text) { f->SetStatusText(text); },
                                 [f](double fraction) { f->SetStatusProgress(fraction); },
                                 [f] { return f->result() == TStatusForm::cancel_result::abort; }, form};
    };
    kcl.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    // A file run from the menus of an interactive session: nothing unsaved
    // is lost without the questions of closing the program.
    kcl.confirm_halt = [] {
        TOV* window = main_window();
        if (g_command_line_run || !window) return true;
        return window->close_questions();
    };
    // The main window has no caller to pass an error on to: it is shown here.
    // Started with /HIDE nobody would see the program that stays open
    // after a file that could not be read or a run that stopped on a
    // failed line: it ends with a failure status once its message loop
    // starts.
    core_ui_hooks().run_command_file = [](const std::string& file, bool ignore_prompts) {
        struct command_line_run {
            command_line_run() { g_command_line_run = true; }
            ~command_line_run() { g_command_line_run = false; }
        } running;
        try {
            // A run that stopped on a failed line leaves nobody to see the
            // program either.
            if (!run_kcl_command_file(file, ignore_prompts) && !kcl_status_window_wanted()) {
                status_message("The command file stopped on an error; the program ends.");
                exit_with_failure_when_running();
            }
        } catch (const kcl_file_error& e) {
            message_box(dialog_kind::error, e.what());
            if (!kcl_status_window_wanted()) {
                status_message("The command file could not be run; the program ends.");
                exit_with_failure_when_running();
            }
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    };
}

// The routines of the shell's windows that commands run.
void register_shell_routines()
{
    namespace R = routine;
    register_routine(R::open_with_shell, [](const std::string& file) { open_with_shell(file); });
    register_routine(R::show_topic_browser, [](const std::string& list) { return show_topic_browser(list); });
    register_routine(R::show_project_dimensions, [] { show_project_dimensions(); });
    register_routine(R::scan_enabled_boreholes_dimensions, [] { scan_enabled_boreholes_dimensions(); });
    register_routine(R::scan_all_boreholes_dimensions, [] { scan_all_boreholes_dimensions(); });
    register_routine(R::scan_datasheet_dimensions, [] { scan_datasheet_dimensions(); });
    // HISTORY shows the execution log with the desktop's viewer.
    register_routine(R::e1_object::show_history, [] {
        if (!batch_mode && !execution_log_path().empty()) open_with_shell(execution_log_path());
    });
    register_routine(R::TOV::switch_to_quenmark_utilities, [] {
        if (TOV* window = main_window()) window->switch_to_quenmark_utilities();
    });
    register_routine(R::TOV::switch_to_borehole_manager, [] {
        if (TOV* window = main_window()) window->switch_to_borehole_manager();
    });
    // The folder dialog of the project folder (nothing without a window or
    // in a command-file run).
    register_routine(R::TOV::define_project_folder, [] {
        if (TOV* window = main_window()) window->define_project_folder();
    });
}

} // namespace

void register_commands_ui()
{
    bind_main_window_commands();
    register_shell_routines();
    register_command_file_forms();
    core_hooks().project_dimensions.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    commands_ui_hooks().utilities_title_row = [] {
        utilities_frame_host* qu = main_window() ? main_window()->QU() : nullptr;
        return qu ? qu->title_row() : std::vector<std::string>{};
    };
}
