#include "commands/framework_commands.h"

#include <string>

#include "commands/command_services.h"
#include "commands/command_table.h"
#include "commands/kcl_processor.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/startup.h"
#include "core/variable_table.h"

namespace R = routine;

namespace {

bool branch_infobase(const command_call& c)
{
    if (!c.require(R::show_topic_browser)) return false;
    // The topic list lives in the installation's Help folder.
    c(R::show_topic_browser, find_file_ignoring_case(program_folder, "Help/InfoBase.txt"));
    return true;
}

bool branch_menu_export(const command_call&)
{
    show_io_error(export_settings());
    return true;
}

bool branch_menu_import(const command_call&)
{
    show_io_error(import_settings());
    return true;
}

bool branch_kcl(const command_call& c)
{
    if (!c.require(R::run_kcl_command_file)) return false;
    // Unattended for the file's run; a command file that runs
    // another leaves batch mode as its own run found it.
    struct batch_scope {
        bool was = batch_mode;
        batch_scope() { batch_mode = true; }
        ~batch_scope() { batch_mode = was; }
    } unattended;
    const std::string file = c.s("FILE_NAME");
    const bool ignore_prompts = c.b("IGNORE_PROMPTS");
    // A file that stopped on a failed line, or one of whose lines failed,
    // fails the command that ran it.
    return run_routine_for_outcome(c, R::run_kcl_command_file, file, ignore_prompts);
}

} // namespace

void register_framework_commands()
{
    register_command_routines({
        {"FRAME_ONLY", [](const command_call&) { return true; }},
        {"HISTORY", plain_command(R::e1_object::show_history)},
        {"INFOBASE", branch_infobase},
        {"MENU_EXPORT", branch_menu_export},
        {"MENU_IMPORT", branch_menu_import},
        {"KCL", branch_kcl},
        {"SCAN_ENABLED", plain_command(R::scan_enabled_boreholes_dimensions)},
        {"SCAN_ALL", plain_command(R::scan_all_boreholes_dimensions)},
        {"SCAN_DATA", plain_command(R::scan_datasheet_dimensions)},
    });
    // A new settings file gets its defaults and the variable table of the
    // command files from the same menu definitions; the command files'
    // global variables are the datasheet's column type letters.
    core_services& core = core_hooks();
    core.global_variables = &datasheet_column_type_record;
    core.write_global_variables = [] { save_global_variables(); };
    core.create_default_settings = [] {
        show_io_error(create_default_settings());
        show_io_error(build_variable_lookup_table());
    };
    // The command-file processor: run by the KCL command and, with a
    // command file on the command line, by the main window.
    register_routine(R::run_kcl_command_file, [](const std::string& file, bool ignore_prompts) {
        return run_kcl_command_file(file, ignore_prompts);
    });
}
