#include "commands/ui/main_window_commands.h"

#include <exception>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/menu_definition.h"
#include "commands/program_routines.h"
#include "commands/ui/tree_form.h"
#include "core/ui/main_menu.h"
#include "core/ui/ui_services.h"

void bind_main_window_commands()
{
    main_window_command_services& hooks = core_ui_hooks().main_menu;
    hooks.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    hooks.menu_defined = [](const std::string& menu) {
        try {
            return menu_block_present(menu_definition_file::read(menu_definition_file_name()), menu);
        } catch (const std::exception&) {
            // An unreadable file is the options dialog's to report.
            return true;
        }
    };
    hooks.command_known = [](const std::string& command) { return find_command(command) != nullptr; };
    hooks.execute_subroutine = [](const std::string& command) { execute_subroutine(command); };
    // The plot window registers its routine when it is built; it is looked
    // up at each use, so a later registration counts.
    hooks.show_empty_plot_window = [] {
        if (const auto* show = find_routine(routine::show_plot_window))
            (*show)("", 0.9, 0.9, 1.0);
        else
            report_not_available("Vistral/2D");
    };
}
