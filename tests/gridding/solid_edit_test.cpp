// Editing one slice of a solid model: the slice goes to "ModEdit.tmp",
// the grid editor (its engine in solid-slice mode, standing in for the
// form) edits it, and the edited nodes come back into the same slice of
// the model file, in all three orientations; the ways the edit stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "commands/program_routines.h"
#include "core/run_context.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridding/commands.h"
#include "gridding/grid_editor.h"
#include "core/grid_object.h"
#include "gridding/routine_ids.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class SolidEdit : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    datasheet_grid sheet;
    // The item the stand-in picker selects (-1: it is cancelled).
    int picked_item = 0;
    int editor_runs = 0;
    // The grid node the stand-in editor sets, and to what.
    int32_t edit_column = 0, edit_row = 0;
    double edit_value = 0;
    // The slice file as the editor found it.
    int32_t seen_columns = 0, seen_rows = 0;
    double seen_value = 0;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        solid_slice_hooks().pick_slice = [this](pick_slice_form& form) {
            if (picked_item < 0) return false;
            form.selected = picked_item;
            return form.accept();
        };
        // The grid editor's engine in solid-slice mode does what the form
        // does: loads "ModEdit.tmp", edits one node, saves it on closing.
        register_routine(routine::show_grid_editor, [this](datasheet_grid& grid, int mode) {
            EXPECT_EQ(&grid, &sheet);
            EXPECT_EQ(mode, 1);
            ++editor_runs;
            grid_editor e(mode);
            ASSERT_TRUE(e.loaded);
            seen_columns = e.grid.ncols, seen_rows = e.grid.nrows;
            seen_value = e.grid.nodes[std::size_t(edit_column)][std::size_t(edit_row)];
            e.update_form();
            e.mode_button_click(grid_edit_mode::node_editing);
            e.settings.replacement_size = 0;
            e.settings.replacement_z = edit_value;
            e.edit_at(edit_column, edit_row);
            EXPECT_TRUE(e.close_query());
            e.close();
        });
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    std::string model_456()
    {
        EXPECT_TRUE(solid_test::write_model_456(folder + "m.mod"));
        settings_store->write_string("SOLID_EDIT", "MODEL_NAME", folder + "m.mod");
        return folder + "m.mod";
    }
    static solid_model_object load(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m;
    }
};

TEST_F(SolidEdit, TheEditedNodeComesBackIntoItsSliceInEveryOrientation)
{
    // The 4 x 5 x 6 model, voxel (i, j, k) = 100 i + 10 j + k.
    struct edit_case {
        int32_t orientation, item;
        int32_t columns, rows;   // of the slice grid
        int32_t column, row;     // the node edited
        int32_t i, j, k;         // the voxel under it
    };
    const edit_case cases[] = {
        // Plan: the first item is the top layer, 5.
        {1, 0, 4, 5, 3, 1, 3, 1, 5},
        // The last plan item is the bottom layer.
        {1, 5, 4, 5, 0, 4, 0, 4, 0},
        // Along X at row 2: grid x = model x, grid y = model z.
        {2, 2, 4, 6, 1, 5, 1, 2, 5},
        // Along Y at column 3: grid x = model y, grid y = model z.
        {3, 3, 5, 6, 4, 2, 3, 4, 2},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " item " << c.item);
        const std::string file = model_456();
        settings_store->write_integer("SLICE", "ORIENTATION", c.orientation);
        picked_item = c.item;
        edit_column = c.column, edit_row = c.row;
        edit_value = -7.25;
        editor_runs = 0;
        edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
        ASSERT_EQ(editor_runs, 1);
        EXPECT_EQ(seen_columns, c.columns);
        EXPECT_EQ(seen_rows, c.rows);
        EXPECT_EQ(seen_value, 100 * c.i + 10 * c.j + c.k);
        const solid_model_object m = load(file);
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 5; ++j)
                for (int32_t k = 0; k < 6; ++k) {
                    const bool edited = i == c.i && j == c.j && k == c.k;
                    ASSERT_EQ(m.get_node(i, j, k), edited ? -7.25f : float(100 * i + 10 * j + k))
                        << i << " " << j << " " << k;
                }
        // The slice file stays in the project folder (here the user
        // folder) with the edit in it.
        grid_object slice;
        ASSERT_FALSE(slice.load_from_file(folder + "ModEdit.tmp"));
        EXPECT_EQ(slice.nodes[std::size_t(c.column)][std::size_t(c.row)], -7.25);
    }
}

TEST_F(SolidEdit, NullVoxelsStayNullThroughTheSliceAndTheLatticeIsKept)
{
    solid_model_object m;
    m.x_min = 10, m.x_spacing = 2.5, m.nx = 3, m.x_max = 15;
    m.y_min = -4, m.y_spacing = 0.5, m.ny = 2, m.y_max = -3.5;
    m.z_min = 100, m.z_spacing = 10, m.nz = 2, m.z_max = 110;
    ASSERT_FALSE(m.initialize(-1e27f));
    m.set_node(1, 1, 1, 0.1f);
    ASSERT_FALSE(m.save_to_file(folder + "n.mod"));
    settings_store->write_string("SOLID_EDIT", "MODEL_NAME", folder + "n.mod");
    settings_store->write_integer("SLICE", "ORIENTATION", 1);
    picked_item = 0;  // the top layer
    edit_column = 2, edit_row = 0;
    edit_value = 3;
    edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
    ASSERT_EQ(editor_runs, 1);
    EXPECT_TRUE(is_null_value(seen_value));
    const solid_model_object back = load(folder + "n.mod");
    EXPECT_EQ(back.nx, 3);
    EXPECT_EQ(back.ny, 2);
    EXPECT_EQ(back.nz, 2);
    EXPECT_DOUBLE_EQ(back.x_spacing, 2.5);
    EXPECT_DOUBLE_EQ(back.y_min, -4);
    EXPECT_DOUBLE_EQ(back.z_max, 110);
    EXPECT_EQ(back.get_node(1, 1, 1), 0.1f);
    EXPECT_EQ(back.get_node(2, 0, 1), 3.0f);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_TRUE(is_null_value(back.get_node(i, j, 0))) << i << " " << j;
            if (!(i == 1 && j == 1) && !(i == 2 && j == 0)) EXPECT_TRUE(is_null_value(back.get_node(i, j, 1)));
        }
}

TEST_F(SolidEdit, NoSliceNoEditorOrNoModelLeavesTheModelAlone)
{
    const std::string file = model_456();
    settings_store->write_integer("SLICE", "ORIENTATION", 1);
    const auto before = fs::last_write_time(file);
    const auto bytes = fs::file_size(file);

    // The picker cancelled: the editor never runs and nothing is written.
    {
        picked_item = -1;
        message_scope messages;
        edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
        EXPECT_EQ(editor_runs, 0);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_FALSE(fs::exists(folder + "ModEdit.tmp"));
    }
    // Batch mode takes no slice: nobody can pick one.
    {
        picked_item = 0;
        const bool was = batch_mode;
        batch_mode = true;
        // In batch mode the message goes to the status line and the log.
        test_env::status_capture status;
        edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
        batch_mode = was;
        EXPECT_EQ(editor_runs, 0);
        ASSERT_FALSE(status.lines.empty());
        EXPECT_NE(status.lines.back().find("the command needs a window to pick its slice"), std::string::npos)
            << status.lines.back();
    }
    // Without the grid editor the edit is refused before anything is
    // written.
    {
        unregister_routine(routine::show_grid_editor.name);
        message_scope messages;
        edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].second, "The grid editor is not available in this build.");
        EXPECT_FALSE(fs::exists(folder + "ModEdit.tmp"));
    }
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(fs::file_size(file), bytes);

    // A model that is not there: the picker's load names it.
    settings_store->write_string("SOLID_EDIT", "MODEL_NAME", folder + "missing.mod");
    message_scope messages;
    edit_solid_slice(read_solid_edit_options(), sheet, program_run_context());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("missing.mod"), std::string::npos) << messages.messages[0].second;
}

TEST_F(SolidEdit, TheEditSolidCommandRunsTheRegisteredRoutine)
{
    register_gridding_commands();
    const auto* routine = find_routine(routine::edit_solid_slice);
    ASSERT_NE(routine, nullptr);
    const std::string file = model_456();
    settings_store->write_integer("SLICE", "ORIENTATION", 3);
    picked_item = 0;
    edit_column = 0, edit_row = 0;
    edit_value = 1234;
    (*routine)(read_solid_edit_options(), sheet, program_run_context());
    EXPECT_EQ(editor_runs, 1);
    EXPECT_EQ(load(file).get_node(0, 0, 0), 1234.0f);
}

} // namespace
