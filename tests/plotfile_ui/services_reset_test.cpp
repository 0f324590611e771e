// The one reset of the test fixtures: every layer's services struct goes
// back to its empty state, and the program state to where the test
// program started.
#include <gtest/gtest.h>

#include "commands/command_services.h"
#include "commands/ui/ui_services.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/ui/ui_services.h"
#include "plotfile/plot_services.h"
#include "plotfile/ui/ui_services.h"
#include "tests/support/test_env.h"
#include "widgets/editor_platform.h"

namespace {
void no_cursor() {}
} // namespace

TEST(Services, OneResetEmptiesEveryLayer)
{
    const std::string start_user_folder = user_folder;
    core_hooks().message_box = [](dialog_kind, const std::string&) {};
    core_hooks().event_pump = &no_cursor;
    core_hooks().project_dimensions.show_menu_options = [](const std::string&) { return true; };
    core_hooks().project_database.import_bh_files = [] {};
    core_ui_hooks().edit_reference_table = [](const std::string&, int) {};
    core_ui_hooks().main_menu.run_jeff_grid = [] {};
    command_hooks().kcl.load_datasheet = [] { return true; };
    command_hooks().strat_types = [] { return std::vector<StratTypeRecord>(1); };
    commands_ui_hooks().painters.symbol = [](QPainter&, const QRect&, int, int) {};
    commands_ui_hooks().data_types = [](int) { return std::vector<data_type_record>(1); };
    plot_hooks().project.diagram_size = [] { return 1.0; };
    plot_hooks().show_plot_window = [](const std::string&, double, double, double) {};
    plotfile_ui_hooks().text_rows_sheet = [](int) { return std::unique_ptr<text_rows_sheet>(); };
    widgets_hooks().beep = [] {};
    batch_mode = true;
    program_folder = "/elsewhere/";
    user_folder = "/another/";
    plot_window_counter = 7;

    test_env::reset_services();

    EXPECT_FALSE(core_hooks().message_box);
    EXPECT_EQ(core_hooks().event_pump, nullptr);
    EXPECT_FALSE(core_hooks().project_dimensions.show_menu_options);
    EXPECT_FALSE(core_hooks().project_database.import_bh_files);
    EXPECT_FALSE(core_ui_hooks().edit_reference_table);
    EXPECT_FALSE(core_ui_hooks().main_menu.run_jeff_grid);
    EXPECT_FALSE(command_hooks().kcl.load_datasheet);
    EXPECT_FALSE(command_hooks().strat_types);
    EXPECT_FALSE(commands_ui_hooks().painters.symbol);
    EXPECT_FALSE(commands_ui_hooks().data_types);
    EXPECT_FALSE(plot_hooks().project.diagram_size);
    EXPECT_FALSE(plot_hooks().show_plot_window);
    EXPECT_FALSE(plotfile_ui_hooks().text_rows_sheet);
    EXPECT_FALSE(widgets_hooks().beep);
    EXPECT_FALSE(batch_mode);
    EXPECT_EQ(program_folder, "");
    EXPECT_EQ(user_folder, start_user_folder);
    EXPECT_EQ(plot_window_counter, 0);
}

TEST(Services, TheProgramStateNamesAreItsMembers)
{
    // The names the code uses and the one state struct are the same
    // storage, so putting the struct back puts every name back.
    batch_mode = true;
    experimental_mode = true;
    command_file = "run.kcl";
    EXPECT_TRUE(program_globals().batch_mode);
    EXPECT_TRUE(program_globals().experimental_mode);
    EXPECT_EQ(program_globals().command_file, "run.kcl");
    program_globals() = program_state{};
    EXPECT_FALSE(batch_mode);
    EXPECT_FALSE(experimental_mode);
    EXPECT_EQ(command_file, "");
    test_env::reset_services();
}

TEST(Services, ResetLeavesTheCoreFallbacksWorking)
{
    // After the reset message_box has no handler and writes to the log:
    // nothing installed before the reset is called.
    int shown = 0;
    core_hooks().message_box = [&shown](dialog_kind, const std::string&) { ++shown; };
    message_box(dialog_kind::information, "before");
    EXPECT_EQ(shown, 1);
    test_env::reset_services();
    message_box(dialog_kind::information, "after");
    EXPECT_EQ(shown, 1);
}
