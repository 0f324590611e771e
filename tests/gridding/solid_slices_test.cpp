// Solid model dimensions and slices: the model file written with its
// lattice, the dimensions and slice-picker dialog states, and slices moved
// between models and grids in all three orientations.
#include "gridding/solid_slices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/kcl_processor.h"
#include "commands/program_routines.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/commands.h"
#include "gridding/grid_dimensions.h"
#include "gridding/routine_ids.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Each test runs against its own folder and its own settings store. The store is a global, so the
// fixture swaps it out before a test and puts the earlier one back afterwards; settings written in
// one test cannot reach the next.
class SolidSlices : public ::testing::Test {
protected:
    // File names are appended straight to this string, with no separator added in between.
    std::string folder;
    // Owns the earlier global store while a test runs.
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The earlier store has to be moved out first: assigning the new one over it would destroy
        // it, and TearDown would have nothing to put back.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        // With both switches off, model dimensions come from the extents passed in and no dialog
        // is asked. Tests that want project dimensions or the dialog turn these on themselves.
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // 4 x 5 x 6 nodes, voxel (i, j, k) = 100 i + 10 j + k.
    std::string model_456(const std::string& name = "m.mod")
    {
        // The numbers are origin and spacing for x, y and z, so x runs 100 to 130, y 200 to 220
        // and z -3 to -0.5. Voxel (2, 3, 4) holds 234, so a value read back tells which node it
        // came from. EXPECT is used because ASSERT macros return void and cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(solid_test::write_model_456(folder + name, 100, 10, 200, 5, -3, 0.5));
        return folder + name;
    }
    static solid_model_object load(const std::string& file)
    {
        solid_model_object m;
        // The load result converts to true on failure, so success is the false case here and in
        // the grid and slice calls below.
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m;
    }
};

TEST_F(SolidSlices, ModelFileFromTheDataExtentsUsesTheLargerHorizontalSpacing)
{
    // x 0 .. 100 and y 0 .. 50 by 10 intervals: spacings 10 and 5, both
    // become 10; z 0 .. 10 by 5 intervals: 2.
    const std::string file = folder + "new.mod";
    // Node counts are intervals plus one: x gives 100 / 10 + 1 = 11, y gives 50 / 10 + 1 = 6 after
    // its spacing grows from 5 to 10, and z gives 10 / 2 + 1 = 6. The last argument fills every
    // voxel.
    ASSERT_TRUE(init_solid_model_file(file, 0, 100, 0, 50, 0, 10, -1e27));
    const solid_model_object m = load(file);
    EXPECT_EQ(m.nx, 11);
    EXPECT_EQ(m.ny, 6);
    EXPECT_EQ(m.nz, 6);
    EXPECT_DOUBLE_EQ(m.y_spacing, 10);
    EXPECT_DOUBLE_EQ(m.z_spacing, 2);
    EXPECT_DOUBLE_EQ(m.y_max, 50);
    // Voxels are floats and -1e27 has no exact float form, so the expected value is narrowed the
    // same way before comparing.
    for (const float v : m.voxels) EXPECT_EQ(v, float(-1e27));
    // Creating the model also records its horizontal lattice as the last used grid dimensions,
    // with the widened y spacing.
    EXPECT_EQ(last_grid_dimensions().ncols, 11);
    EXPECT_EQ(last_grid_dimensions().nrows, 6);
    EXPECT_DOUBLE_EQ(last_grid_dimensions().yspacing, 10);
    EXPECT_DOUBLE_EQ(last_grid_dimensions().ymax, 50);

    // Flat data has no spacing: refused, nothing written.
    message_scope messages;
    // Lowest and highest z are both 5. The refusal must come before the file is created, and must
    // give exactly one message.
    EXPECT_FALSE(init_solid_model_file(folder + "flat.mod", 0, 100, 0, 50, 5, 5, 0));
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(folder + "flat.mod"));
}

TEST_F(SolidSlices, ModelFileFromTheProjectAndThroughTheDialog)
{
    project_dimension_values dims;
    dims.Xmin = 1, dims.Xmax = 3, dims.Xspacing = 1, dims.Xnodes = 3;
    dims.Ymin = 0, dims.Ymax = 4, dims.Yspacing = 2, dims.Ynodes = 3;
    dims.Zmin = 0, dims.Zmax = 1, dims.Zspacing = 1, dims.Znodes = 2;
    // The hook hands out a pointer to the local dims, which therefore has to outlive every call
    // that creates a model below.
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
    const std::string file = folder + "p.mod";
    // The extents passed here would give 11 nodes in x. Getting 3 shows that the project's values
    // replace them.
    ASSERT_TRUE(init_solid_model_file(file, 0, 100, 0, 50, 0, 10, 7));
    solid_model_object m = load(file);
    EXPECT_EQ(m.nx, 3);
    EXPECT_EQ(m.ny, 3);
    EXPECT_EQ(m.nz, 2);
    // Indices start at zero, so this is the last node of the 3 x 3 x 2 model, holding the fill
    // value 7.
    EXPECT_EQ(m.get_node(2, 2, 1), 7.0f);

    // The dialog shows the values; the edited ones are counted again.
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    std::string shown_spacing;
    // The form holds text, indexed 0, 1, 2 for x, y, z. The hook changes only the x maximum and
    // does not recount, so the new node count must be worked out after it returns: (5 - 1) / 1 + 1
    // = 5.
    solid_slice_hooks().confirm_dimensions = [&shown_spacing](solid_dimensions_form& form) {
        shown_spacing = form.spacing[1];
        form.maximum[0] = "5";
        form.confirmed = true;
        return true;
    };
    ASSERT_TRUE(init_solid_model_file(file, 0, 100, 0, 50, 0, 10, 7));
    m = load(file);
    EXPECT_EQ(m.nx, 5);
    EXPECT_DOUBLE_EQ(m.x_max, 5);
    double two = 0;
    // Compared as a number, so the check does not depend on how the form writes the 2.
    ASSERT_TRUE(try_str_to_real(shown_spacing, two));
    EXPECT_EQ(two, 2);

    // Cancelled: false and the file as it was.
    const std::string before = test_env::read_file(file);
    solid_slice_hooks().confirm_dimensions = [](solid_dimensions_form& form) {
        form.maximum[0] = "9";
        form.confirmed = false;
        return false;
    };
    EXPECT_FALSE(init_solid_model_file(file, 0, 100, 0, 50, 0, 10, 7));
    EXPECT_EQ(test_env::read_file(file), before);

    // In batch mode the values count as confirmed without the dialog.
    batch_mode = true;
    ASSERT_TRUE(init_solid_model_file(file, 0, 100, 0, 50, 0, 10, 7));
    EXPECT_EQ(load(file).nx, 3);
}

TEST_F(SolidSlices, DimensionsDialogCountsEachAxisOrShowsError)
{
    solid_dimensions_form form;
    // Minimum, maximum and spacing for x, then y, then z. The total is 11 * 6 * 6 = 396.
    const double values[9] = {0, 100, 10, 0, 50, 10, 0, 10, 2};
    form.set_values(values);
    EXPECT_EQ(form.nodes[0], "11");
    EXPECT_EQ(form.nodes[1], "6");
    EXPECT_EQ(form.nodes[2], "6");
    EXPECT_EQ(form.total_nodes, "396");
    // Zero, negative and unreadable spacings, then an unreadable minimum beside a good spacing.
    const struct {
        int axis;
        std::string spacing, minimum;
    } cases[] = {{0, "0", "0"}, {1, "-5", "0"}, {2, "abc", "0"}, {2, "2", "low"}};
    for (const auto& c : cases) {
        // Restores all nine values, so each case has one bad axis only.
        form.set_values(values);
        form.spacing[c.axis] = c.spacing;
        form.minimum[c.axis] = c.minimum;
        form.recount();
        EXPECT_EQ(form.nodes[c.axis], "Error") << c.spacing << " " << c.minimum;
        EXPECT_EQ(form.total_nodes, "Error");
        // The remainder wraps z round to x. A bad axis spoils its own count and the total, but its
        // neighbour is still counted.
        EXPECT_NE(form.nodes[(c.axis + 1) % 3], "Error");
    }
}

TEST_F(SolidSlices, PickerListsLayersTopFirstAndSlicesInOrder)
{
    const std::string file = model_456();
    pick_slice_form plan;
    ASSERT_FALSE(plan.load(file, 1));
    ASSERT_EQ(plan.items.size(), 6u);
    // Coordinates in the locale's form, trailing zeros cut to one.
    const std::string point = current_locale_separators().decimal;
    // The list starts at the highest layer: k = 5 lies at -3 + 5 * 0.5 = -0.5.
    EXPECT_EQ(plan.items.front(), "Layer #5 (Z=-0" + point + "5)");
    EXPECT_EQ(plan.items.back(), "Layer #0 (Z=-3" + point + "0)");
    plan.selected = 0;
    ASSERT_TRUE(plan.accept());
    // Because layers are listed in reverse, the chosen position is turned back into a layer index:
    // position 0 of six is layer 5, and position 5 is layer 0.
    EXPECT_EQ(plan.slice, 5);
    plan.selected = 5;
    ASSERT_TRUE(plan.accept());
    EXPECT_EQ(plan.slice, 0);

    pick_slice_form rows;
    ASSERT_FALSE(rows.load(file, 2));
    ASSERT_EQ(rows.items.size(), 5u);
    // Vertical slices are listed in index order, so position and slice agree. Row 1 lies at 200 +
    // 1 * 5 = 205.
    EXPECT_EQ(rows.items[1], "Slice #1 (Y=205" + point + "0)");
    rows.selected = 3;
    ASSERT_TRUE(rows.accept());
    EXPECT_EQ(rows.slice, 3);

    pick_slice_form columns;
    ASSERT_FALSE(columns.load(file, 3));
    EXPECT_EQ(columns.items.size(), 4u);
    message_scope messages;
    // Nothing has been selected in this form, so accepting is refused with a message.
    EXPECT_FALSE(columns.accept());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().second, "Error: Layer/Slice not selected.");

    pick_slice_form missing;
    EXPECT_TRUE(missing.load(folder + "none.mod", 1));
    EXPECT_TRUE(missing.items.empty());
}

TEST_F(SolidSlices, ExtractedSlicesHoldTheirVoxelsInEveryOrientation)
{
    const std::string file = model_456();
    // Orientation 1 fixes k and gives an x by y grid, 2 fixes j and gives x by z, and 3 fixes i
    // and gives y by z. For the vertical slices the grid's y axis therefore carries the model's z
    // origin and spacing.
    const struct {
        int32_t orientation, slice, columns, rows;
        double x_min, x_spacing, y_min, y_spacing;
    } cases[] = {
        {1, 4, 4, 5, 100, 10, 200, 5},
        {2, 1, 4, 6, 100, 10, -3, 0.5},
        {3, 2, 5, 6, 200, 5, -3, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        solid_model_object m;
        const std::string grid_file = folder + "slice.grd";
        ASSERT_FALSE(m.extract_slice(file, grid_file, c.slice, c.orientation));
        grid_object g;
        ASSERT_FALSE(g.load_from_file(grid_file));
        EXPECT_EQ(g.ncols, c.columns);
        EXPECT_EQ(g.nrows, c.rows);
        EXPECT_DOUBLE_EQ(g.xmin, c.x_min);
        EXPECT_DOUBLE_EQ(g.xspacing, c.x_spacing);
        EXPECT_DOUBLE_EQ(g.ymin, c.y_min);
        EXPECT_DOUBLE_EQ(g.yspacing, c.y_spacing);
        for (int32_t a = 0; a < c.columns; ++a)
            for (int32_t b = 0; b < c.rows; ++b) {
                // The fixed index takes the slice number and a and b fill the other two. In
                // orientation 3 with slice 2, node (3, 4) is 200 + 30 + 4 = 234.
                const double expected = c.orientation == 1   ? 100 * a + 10 * b + c.slice
                                        : c.orientation == 2 ? 100 * a + 10 * c.slice + b
                                                             : 100 * c.slice + 10 * a + b;
                EXPECT_EQ(g.nodes[a][b], expected) << a << ", " << b;
            }
    }
    solid_model_object m;
    // Valid layers are 0 to 5, so 6 is the first one out of range. The next call fails on its
    // orientation, as only 1 to 3 exist.
    EXPECT_TRUE(m.extract_slice(file, folder + "x.grd", 6, 1)) << "layer 6 of six";
    EXPECT_TRUE(m.extract_slice(file, folder + "x.grd", 0, 4));
}

TEST_F(SolidSlices, InsertingAGridReplacesOneSliceOrIsRefused)
{
    const std::string file = model_456();
    grid_object g;
    // Minimum, maximum, spacing and count for each grid axis: 4 columns along x and 6 rows along
    // z, the shape orientation 2 needs.
    g.set_dimensions({100, 130, 10, 4, -3, -0.5, 0.5, 6});
    g.initialize(-7);
    ASSERT_FALSE(g.save_to_file(folder + "section.grd"));
    solid_model_object m;
    ASSERT_FALSE(m.insert_grid(folder + "section.grd", file, folder + "out.mod", 3, 2, program_run_context()));
    const solid_model_object out = load(folder + "out.mod");
    // Row 3 was replaced, while its neighbour in row 2 keeps 200 + 20 + 4 = 224.
    EXPECT_EQ(out.get_node(2, 3, 4), -7.0f);
    EXPECT_EQ(out.get_node(2, 2, 4), 224.0f);

    // A 4 x 5 grid into a 4 x 6 slice (orientation 2 wants nx by nz).
    grid_object small;
    small.set_dimensions({100, 130, 10, 4, 200, 220, 5, 5});
    small.initialize(1);
    ASSERT_FALSE(small.save_to_file(folder + "plan.grd"));
    const io_error e = m.insert_grid(folder + "plan.grd", file, folder + "refused.mod", 0, 2, program_run_context());
    EXPECT_EQ(e.text, "Grid dimensions do not equal solid dimensions.");
    EXPECT_FALSE(fs::exists(folder + "refused.mod"));

    // The same mismatch through the command, which takes its files and orientation from the
    // settings. The picker accepts a slice, so the refusal can only come from the dimensions, and
    // it must be reported once.
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "INPUT_GRID", folder + "plan.grd");
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "INPUT_MODEL", file);
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "OUTPUT_FILE", folder + "refused.mod");
    settings_store->write_integer("SLICE", "ORIENTATION", 2);
    solid_slice_hooks().pick_slice = [](pick_slice_form& form) {
        form.selected = 0;
        return form.accept();
    };
    message_scope messages;
    insert_grid_into_solid(read_solid_insert_options(), program_run_context());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().second, "Grid dimensions do not equal solid dimensions.");
    EXPECT_FALSE(fs::exists(folder + "refused.mod"));
}

TEST_F(SolidSlices, CommandsWithoutAPickedSliceWriteNothing)
{
    const std::string file = model_456();
    // The batch pass runs first with no picker installed; the second pass installs one that
    // behaves like a cancelled dialog. Both must return false and leave no grid file.
    for (const bool batch : {true, false}) {
        batch_mode = batch;
        if (!batch) solid_slice_hooks().pick_slice = [](pick_slice_form&) { return false; };
        // In batch mode the message goes to the status line and the log.
        test_env::status_capture status;
        EXPECT_FALSE(extract_solid_slice_to_grid(file, folder + "none.grd", 1));
        EXPECT_FALSE(fs::exists(folder + "none.grd"));
        if (batch) {
            ASSERT_FALSE(status.lines.empty());
            EXPECT_EQ(status.lines.back(), "ERROR: the command needs a window to pick its slice of " + file +
                                               "; a command file cannot pick it.");
        }
    }
    batch_mode = false;
    // A picker that takes the top layer: the grid holds layer 5.
    solid_slice_hooks().pick_slice = [](pick_slice_form& form) {
        form.selected = 0;
        return form.accept();
    };
    extract_solid_slice_to_grid(file, folder + "top.grd", 1);
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "top.grd"));
    // Position 0 is layer 5, so node (3, 4) is 300 + 40 + 5 = 345.
    EXPECT_EQ(g.nodes[3][4], 345.0);
}

// No setting names the slice, so a command file cannot pick one: each
// command that needs the picker fails its line (logged, the run's result
// false), writes nothing and shows no map, and the run goes on.
TEST_F(SolidSlices, ACommandFileCannotPickASliceAndCountsTheLineAsFailed)
{
    const std::string model = model_456();
    register_gridding_commands();
    datasheet_grid sheet(5, 5);
    // The routine returns a reference to the local sheet, so the sheet must live until the command
    // file has run.
    register_routine(routine::TQU::Grid, [&sheet]() -> datasheet_grid& { return sheet; });
    int maps = 0;
    // Counts map requests. Both map settings are switched on below, so a count of zero at the end
    // means something.
    register_routine(routine::show_grid_map, [&maps](datasheet_grid&, bool, const std::string&) { ++maps; });
    grid_object plan;
    // These dimensions match a 4 x 5 layer of the model, so the insert command cannot fail on a
    // size mismatch instead of on the picker.
    plan.set_dimensions({100, 130, 10, 4, 200, 220, 5, 5});
    plan.initialize(1);
    ASSERT_FALSE(plan.save_to_file(folder + "plan.grd"));
    ini_store& s = *settings_store;
    s.write_string("SOLID_PLAN", "MODEL_NAME", model);
    s.write_string("SOLID_PLAN", "GRID_NAME", folder + "solid_plan.grd");
    s.write_string("EXTRACT_GRID_FROM_SOLID", "INPUT_FILE", model);
    s.write_string("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE", folder + "extracted.grd");
    s.write_bool("EXTRACT_GRID_FROM_SOLID", "2D_MAP", true);
    s.write_bool("GRIDMAP", "CREATE_DIAGRAM", true);
    s.write_string("INSERT_GRID_INTO_SOLID", "INPUT_GRID", folder + "plan.grd");
    s.write_string("INSERT_GRID_INTO_SOLID", "INPUT_MODEL", model);
    s.write_string("INSERT_GRID_INTO_SOLID", "OUTPUT_FILE", folder + "inserted.mod");
    s.write_string("SOLID_EDIT", "MODEL_NAME", model);
    s.write_integer("SLICE", "ORIENTATION", 1);
    // Taken before the run, to show later that no command altered the input model.
    const auto model_bytes = test_env::read_file(model);
    const std::string commands[] = {"SOLID_PLAN", "EXTRACT_GRID", "INSERT_GRID", "EDIT_SOLID"};
    std::string text;
    // One command per line, so the position in the array plus one is the line number the failure
    // message must name.
    for (const std::string& c : commands) text += "EXECUTE: " + c + "\n";
    test_env::write_file(folder + "slices.kcl", text);

    batch_mode = true;
    bool ran_whole = true;
    test_env::status_capture status;
    ran_whole = run_kcl_command_file(folder + "slices.kcl", true);
    batch_mode = false;
    EXPECT_FALSE(ran_whole);
    int line = 0;
    for (const std::string& c : commands) {
        ++line;
        const auto said = [&status](const std::string& text) {
            return std::find(status.lines.begin(), status.lines.end(), text) != status.lines.end();
        };
        // Each line must log two things: the reason, with the command's name in front, and the
        // failed line. Finding them for all four commands shows the run went on after the first
        // failure.
        EXPECT_TRUE(said("ERROR: " + c + ": the command needs a window to pick its slice of " + model +
                         "; a command file cannot pick it."))
            << c;
        EXPECT_TRUE(said("<<KCL>>EXECUTE: " + c + " in line " + std::to_string(line) + " failed.")) << c;
    }
    // Covers the three output files and the temporary file name, none of which may be left behind.
    for (const char* name : {"solid_plan.grd", "extracted.grd", "inserted.mod", "ModEdit.tmp"})
        EXPECT_FALSE(fs::exists(folder + name)) << name;
    EXPECT_EQ(test_env::read_file(model), model_bytes);
    EXPECT_EQ(maps, 0);
}

} // namespace
