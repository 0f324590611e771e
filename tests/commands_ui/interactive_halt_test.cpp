// HALT: in a command file run from the main window's File > Compile KCL:
// the questions of closing the program come first, so that no unsaved plot
// is lost without one, and the program then ends with the project as its
// one file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ov2006/program_wiring.h"
#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "commands/ui/ui_services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/ui/main_window.h"
#include "plotwindow/ui/plot_window.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/plotwindow/plot_window_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct InteractiveHalt : ::testing::Test {
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Halted");
        project_test::start_data_module(folder);
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        register_program_commands();
        register_program_ui();
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
        settings_store->write_string("TABLES", "PATTERN_TABLE", program_folder + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", program_folder + "System/ov_sym.sym");
        settings_store->write_bool("GENERAL", "MENU_SUMMARY", false);
        settings_store->write_bool("GENERAL", "REMINDERS", true);
        settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
        settings_store->write_bool("KCL", "IGNORE_PROMPTS", true);
    }
    void TearDown() override
    {
        clear_registered_routines();
        project_test::end_data_module();
    }
    // A command file beside the project, named as File > Compile KCL's file.
    void name_command_file(const std::string& text)
    {
        const std::string file = test_env::home() + "/halt.kcl";
        test_env::write_file(file, text);
        settings_store->write_string("KCL", "FILE_NAME", file);
    }
    std::vector<std::string> project_files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
};

} // namespace

TEST_F(InteractiveHalt, TheCloseQuestionsComeFirstAndAnsweredTheProgramEndsWithTheProjectClosed)
{
    TOV window(dm.get());
    window.resize(1024, 720);
    window.show();
    QCoreApplication::processEvents();
    // An unsaved plot in its window.
    const std::string plot = plot_window_test::write_sample_plot(test_env::home() + "/section.vs6");
    TVS2DFrm* shown = show_plot_window(plot, 0.5, 0.5, 1.0, false);
    ASSERT_NE(shown, nullptr);
    shown->model().modified = true;
    name_command_file("DEFINE: GENERAL V_RESOLUTION 31\r\nHALT:\r\nDEFINE: GENERAL V_RESOLUTION 32\r\n");
    QAction* compile = window.window_action("compile_kcl_");
    ASSERT_NE(compile, nullptr);

    // Cancel keeps the program and the plot; the run ends at HALT:.
    {
        message_scope messages;
        messages.answer = dialog_result::cancel;
        compile->trigger();
        QCoreApplication::processEvents();
        std::vector<std::string> asked;
        for (const auto& q : messages.questions) asked.push_back(q.text);
        EXPECT_NE(std::find(asked.begin(), asked.end(), "Do you want to save the changes to [section.vs6]?"),
                  asked.end())
            << ::testing::PrintToString(asked);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(shown->model().modified);
        EXPECT_EQ(settings_store->read_integer("GENERAL", "V_RESOLUTION", 0), 31) << "the run ends at HALT:";
    }

    // Answered Yes, the plot is saved where the save dialog says, then the
    // program ends with status 0, its project's database closed: no log of
    // the journal is left beside it.
    const std::string saved = test_env::home() + "/kept.vs6";
    dm->CloseDatabase();
    const std::vector<std::string> closed = project_files();
    EXPECT_EXIT(
        {
            if (dm->OpenDatabase(database_file_of(folder))) std::_Exit(3);
            dm->RefreshDatabase();
            commands_ui_hooks().file_chooser = [&](const option_file_chooser&, std::string& chosen) {
                chosen = saved;
                return true;
            };
            message_scope messages;
            messages.answer = dialog_result::yes;
            compile->trigger();
            std::_Exit(4);  // HALT: did not end the program
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_regular_file(saved)) << "the unsaved plot was lost";
    EXPECT_EQ(project_files(), closed);
    for (const std::string& name : project_files()) {
        EXPECT_EQ(name.find("-wal"), std::string::npos) << name;
        EXPECT_EQ(name.find("-shm"), std::string::npos) << name;
    }
    shown->close();
    window.close();
    QCoreApplication::processEvents();
}
