// EDIT_SOLID with its two forms: the slice picker answered, the grid
// editor's form opened on the slice in its solid-slice mode, one node
// changed and the form closed; the model holds the change.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "commands/program_routines.h"
#include "core/run_context.h"
#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridding/commands.h"
#include "gridding/routine_ids.h"
#include "core/solid_model.h"
#include "gridding/ui/grid_editor_view.h"
#include "gridding/ui/solid_slice_dialogs.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// Runs the solid slice editing routine from start to finish on a saved model. The routine opens
// two dialogs in turn, first the slice picker and then the grid editor on the chosen slice, and
// one form_driver answers both. The changed model is then read back from its file, so the edit has
// to pass from slice grid to voxel to disk. The settings, model file and registrations must be in
// place before the routine is looked up and called.
TEST(SolidEditForms, PickerAndEditorFormsEditOneVoxelOfTheModel)
{
    const std::string folder = test_env::fresh_user_folder();
    auto saved = std::move(settings_store);
    settings_store = std::make_unique<ini_store>();
    solid_test::write_creation_options(*settings_store);
    ASSERT_TRUE(solid_test::write_model_456(folder + "m.mod"));
    settings_store->write_string("SOLID_EDIT", "MODEL_NAME", folder + "m.mod");
    // Orientation 2 holds the row fixed, so the picker lists the 5 rows and the slice is a grid of
    // 4 columns by 6 levels.
    settings_store->write_integer("SLICE", "ORIENTATION", 2);
    register_solid_slice_dialogs();
    register_grid_editor();
    register_gridding_commands();
    datasheet_grid sheet;
    std::vector<std::string> shown;
    {
        form_driver driver([&shown](QDialog& d) {
            // A pointer cast tells the picker from the editor, giving null for the second dialog.
            // The reference cast further down throws if that one is not the editor either.
            if (auto* picker = dynamic_cast<TPickSliceForm*>(&d)) {
                shown.push_back("picker");
                // Row 3 of the 4 x 5 x 6 model.
                EXPECT_EQ(picker->ListBox->count(), 5);
                picker->ListBox->item(3)->setSelected(true);
                d.findChild<QPushButton*>("OkButton")->click();
                return d.result();
            }
            auto& editor = dynamic_cast<TGridEditorForm&>(d);
            shown.push_back(editor.windowTitle().toStdString());
            EXPECT_TRUE(editor.editor.solid_slice);
            EXPECT_EQ(editor.editor.columns(), 4);
            EXPECT_EQ(editor.editor.rows(), 6);
            // Grid node (2, 4) is voxel (2, 3, 4).
            EXPECT_EQ(editor.editor.grid.nodes[2][4], 234);
            editor.editor.mode_button_click(grid_edit_mode::node_editing);
            // A half width of 0 limits the edit to the single node; a larger window would also
            // change the neighbours checked at the end.
            editor.editor.settings.replacement_size = 0;
            editor.editor.settings.replacement_z = 99.5;
            editor.editor.edit_at(2, 4);
            editor.FileExitClick();
            return d.result();
        });
        const auto* edit = find_routine(routine::edit_solid_slice);
        ASSERT_NE(edit, nullptr);
        (*edit)(read_solid_edit_options(), sheet, program_run_context());
        EXPECT_EQ(driver.opened(), 2);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "picker");
    EXPECT_NE(shown[1].find("Solid Model Editor"), std::string::npos) << shown[1];
    solid_model_object m;
    ASSERT_FALSE(m.load_from_file(folder + "m.mod"));
    // 99.5 has an exact float value, so the comparison needs no tolerance.
    EXPECT_EQ(m.get_node(2, 3, 4), 99.5f);
    // This neighbour lies in the edited slice, one level down; the next one lies in row 2, outside
    // the slice. Both must keep their values.
    EXPECT_EQ(m.get_node(2, 3, 3), 233.0f);
    EXPECT_EQ(m.get_node(2, 2, 4), 224.0f);
    settings_store = std::move(saved);
    test_env::reset_services();
}

} // namespace
