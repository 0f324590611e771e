// The program's own wiring (the lists that its start-up runs, no test
// doubles): every hook that the forms and engines call without a fallback
// of their own is filled, and on a copy of the sample project Millbrook
// the striplog designer's data columns name and list its I-Data and
// P-Data types.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ov2006/program_wiring.h"
#include "boreholedb/data_module.h"
#include "commands/command_services.h"
#include "commands/program_routines.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_frame.h"
#include "commands/ui/ui_services.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/ui/ui_services.h"
#include "core/variable_table.h"
#include "striplogs/ui/striplog_2d_designer.h"
#include "striplogs/ui/striplog_2d_layout.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

namespace fs = std::filesystem;

struct ProgramWiring : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        // A copy of the installed sample, so that the test writes nothing
        // beside the build's own.
        project = test_env::home() + "/Millbrook";
        // Clears what an earlier run or the previous test left behind. The copy below passes no
        // overwrite option, so copy_file would throw if the database file were still there, and it
        // also needs the folder to exist first.
        fs::remove_all(project);
        fs::create_directories(project);
        fs::copy_file(std::string(OV_SAMPLE_PROJECT) + "/Millbrook.sqlite", project + "/Millbrook.sqlite");
        project_test::start_data_module(project);
        // The trailing slash matters, since paths are made by plain joining, as in the colour
        // table's path below.
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        product_code = "OV2006";
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
        // A fatal failure here leaves SetUp before the hooks are registered. GoogleTest then skips
        // the test body but still runs TearDown, which therefore has to cope with a half-finished
        // set-up.
        ASSERT_FALSE(var_ini_object().build().failed());
        register_program_commands();
        register_program_ui();
    }
    // Undoes SetUp in reverse: the registered routines go first, while the data module is still
    // up.
    void TearDown() override
    {
        clear_registered_routines();
        project_test::end_data_module();
    }
    std::string project;
};

} // namespace

TEST_F(ProgramWiring, EveryHookWithoutAFallbackIsFilled)
{
    const command_services& commands = command_hooks();
    const commands_ui_services& commands_ui = commands_ui_hooks();
    const core_services& core = core_hooks();
    const core_ui_services& core_ui = core_ui_hooks();
    // Pairs each slot's printed name with whether it holds something. The flags are taken once,
    // while the table is built, and no hook is called, so this proves that a slot is filled but
    // not that its routine works. A new hook that callers use without a fallback needs its own row
    // here.
    const struct {
        const char* slot;
        bool filled;
    } filled_slots[] = {
        {"command_hooks().option_names.interval_type_name", bool(commands.option_names.interval_type_name)},
        {"command_hooks().option_names.point_type_name", bool(commands.option_names.point_type_name)},
        {"command_hooks().strat_types", bool(commands.strat_types)},
        {"command_hooks().kcl.make_status_window", bool(commands.kcl.make_status_window)},
        {"command_hooks().kcl.show_menu_options", bool(commands.kcl.show_menu_options)},
        {"command_hooks().kcl.execute_sql", bool(commands.kcl.execute_sql)},
        {"command_hooks().kcl.backup_database", bool(commands.kcl.backup_database)},
        {"command_hooks().kcl.load_datasheet", bool(commands.kcl.load_datasheet)},
        {"command_hooks().kcl.confirm_halt", bool(commands.kcl.confirm_halt)},
        {"command_hooks().kcl.close_database", bool(commands.kcl.close_database)},
        {"commands_ui_hooks().data_types", bool(commands_ui.data_types)},
        {"commands_ui_hooks().utilities_title_row", bool(commands_ui.utilities_title_row)},
        {"commands_ui_hooks().pickers.line_type", bool(commands_ui.pickers.line_type)},
        {"commands_ui_hooks().pickers.pattern", bool(commands_ui.pickers.pattern)},
        {"commands_ui_hooks().pickers.symbol", bool(commands_ui.pickers.symbol)},
        {"commands_ui_hooks().pickers.striplog_2d_designer", bool(commands_ui.pickers.striplog_2d_designer)},
        {"commands_ui_hooks().pickers.striplog_3d_designer", bool(commands_ui.pickers.striplog_3d_designer)},
        {"commands_ui_hooks().painters.line_type", bool(commands_ui.painters.line_type)},
        {"commands_ui_hooks().painters.pattern", bool(commands_ui.painters.pattern)},
        {"commands_ui_hooks().painters.symbol", bool(commands_ui.painters.symbol)},
        {"core_hooks().project_database.open_database", bool(core.project_database.open_database)},
        {"core_hooks().project_database.create_database", bool(core.project_database.create_database)},
        {"core_hooks().project_database.check_database_structure",
         bool(core.project_database.check_database_structure)},
        {"core_hooks().project_database.save_project_dimensions", bool(core.project_database.save_project_dimensions)},
        {"core_hooks().project_dimensions.current", bool(core.project_dimensions.current)},
        {"core_hooks().project_dimensions.borehole_locations", bool(core.project_dimensions.borehole_locations)},
        {"core_hooks().project_dimensions.borehole_extents", bool(core.project_dimensions.borehole_extents)},
        {"core_hooks().project_dimensions.show_menu_options", bool(core.project_dimensions.show_menu_options)},
        {"core_hooks().create_default_settings", core.create_default_settings != nullptr},
        {"core_ui_hooks().main_menu.show_menu_options", bool(core_ui.main_menu.show_menu_options)},
        {"core_ui_hooks().main_menu.execute_subroutine", bool(core_ui.main_menu.execute_subroutine)},
        {"core_ui_hooks().main_menu.show_striplog_2d_designer", bool(core_ui.main_menu.show_striplog_2d_designer)},
        {"core_ui_hooks().run_command_file", bool(core_ui.run_command_file)},
        {"core_ui_hooks().frames.make_borehole_manager", bool(core_ui.frames.make_borehole_manager)},
    };
    // EXPECT rather than ASSERT, so one run names every empty slot instead of stopping at the
    // first.
    for (const auto& s : filled_slots) EXPECT_TRUE(s.filled) << s.slot;
}

TEST_F(ProgramWiring, TheStriplogDesignerNamesAndListsTheSamplesDataTypes)
{
    // The type names the option trees show and the pickers' lists.
    const option_name_sources& names = command_hooks().option_names;
    // Types are looked up by number, starting here at 1. The same names must come back from the
    // form below, in its tree and in its pickers.
    EXPECT_EQ(names.interval_type_name(1), "Benzene");
    EXPECT_EQ(names.point_type_name(1), "GR");
    EXPECT_EQ(names.point_type_name(2), "RES");

    // Filled by the dialog handler, which captures them by reference: the tree texts go to shown
    // and the picker rows to listed. They are compared only after the designer has closed.
    std::vector<std::string> shown, listed;
    QWidget* designer = nullptr;
    // The handler is entered again while it is still running: the designer's pass clicks a tree
    // item, which opens a picker, and that picker comes back through this same function. The
    // picker is therefore told apart first, and its rows are added before control returns to the
    // designer's loop.
    editor_test::form_driver driver([&](QDialog& d) {
        if (auto* picker = dynamic_cast<TI_TrackForm*>(&d)) {
            for (int i = 0; i < picker->ListBox->count(); ++i) listed.push_back(picker->ListBox->item(i)->text().toStdString());
            // With OV_SCREENSHOT_FOLDER set: the designer with its picker
            // drawn where it stands.
            if (const char* folder = std::getenv("OV_SCREENSHOT_FOLDER"); folder && designer) {
                // The picker is a window of its own, so grabbing the designer does not include it.
                // Its screen position is mapped into the designer's coordinates and it is painted
                // on top.
                QPixmap picture = designer->grab();
                QPainter painter(&picture);
                painter.drawPixmap(designer->mapFromGlobal(picker->pos()), picker->grab());
                painter.end();
                // The count runs on across pickers, which keeps the file names apart: with one
                // interval type and two point types, the pictures end in 1_types and 3_types.
                picture.save(QString::fromStdString(std::string(folder) + "/striplog_designer_" +
                                                    std::to_string(listed.size()) + "_types.png"));
            }
            return int(QDialog::Rejected);
        }
        auto* form = dynamic_cast<TBorePlot_2D_Design_Form*>(&d);
        if (!form) return int(QDialog::Rejected);
        // Set before any click, because the nested picker pass needs it for the picture.
        designer = form;
        for (const char* stem : {"IDATA_1", "PDATA_1"}) {
            editor_test::click_at(form->label(log2d_column_of_stem(stem)), {4, 4});
            // Lets events queued by the click run before the tree is read.
            QCoreApplication::processEvents();
            TTreeFrame* tree = form->tree();
            for (size_t i = 0; i < tree->model().items().size(); ++i) {
                const std::string text = tree->node(static_cast<int>(i))->text(0).toStdString();
                // rfind with position 0 can match only at the start, so this is a prefix test.
                // "I-Data Type: Benzene" gives 0 and is kept, while other option rows are passed
                // over.
                if (text.rfind("I-Data Type", 0) != 0 && text.rfind("P-Data Type", 0) != 0) continue;
                shown.push_back(text);
                // A click on the item opens its type picker.
                tree->tree()->setCurrentItem(tree->node(static_cast<int>(i)));
                // TreeClick takes no argument, so the item has to be made current first.
                tree->TreeClick();
            }
        }
        return int(QDialog::Rejected);
    });
    // The handler ends the designer with Rejected, which has to come back as false.
    EXPECT_FALSE(show_striplog_2d_designer());
    EXPECT_EQ(shown, (std::vector<std::string>{"I-Data Type: Benzene", "P-Data Type: GR"}));
    // One picker opens per column, interval before point. The second lists RES as well, although
    // its column shows only GR.
    EXPECT_EQ(listed, (std::vector<std::string>{"Benzene", "GR", "RES"}));
}
