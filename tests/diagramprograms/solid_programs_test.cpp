// SOLID_PROFILE, SOLID_SECTION, SOLID_FENCE and SOLID_MODEL run through
// their routines: the locator shown the model's own extents, a model that
// cannot be read ending each at once, the fence group and the generic
// legends, and SOLID_MODEL from text-file or datasheet points with the
// XYZG array dropped on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/section_locator.h"
#include "gridding/control_points.h"
#include "gridtools/contour_intervals.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace solid_programs_test {

// Columns x = 100, 110, 120, rows y = 200, 210, layers z = 0, 10, 20; the
// value rises with the column and the layer.
std::string save_solid_model(const std::string& file)
{
    // The arguments give an origin of (100, 200, 0), a spacing of 10 and 3 x 2 x 3 nodes. The row
    // index is ignored, so values run from 1 at column 0, layer 0 to 1 + 2 + 20 = 23 at column 2,
    // layer 2.
    return e2_test::save_lattice_model(file, 100, 200, 0, 10, 3, 2, 3,
                                       [](int i, int, int k) { return float(1 + i + 10 * k); });
}

// Matches a fragment anywhere in a line, so a caller can pass just the start of a tag and leave
// out the attributes after it.
bool holds_line(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Sets up one model, one cut line and a full set of options that all four programs can run on.
// Each test then changes only the settings it is about and starts a program through profile,
// section, fence, model or run.
struct SolidPrograms : e2_test::E2SceneFixture {
    std::string model_file;
    // Copies of the requests the map form was given, in call order. It stays empty when a program
    // ends before the locator or when answer_maps was not called.
    std::vector<section_map_request> maps;

    void SetUp() override
    {
        // The base fixture comes first because the lines below need its project folder and
        // settings store.
        E2SceneFixture::SetUp();
        model_file = save_solid_model(project_folder() + "/solid.mod");
        ini_store& s = *settings_store;
        write_model_program_settings();
        // The line runs midway between the model's rows at y 200 and 210 and spans its whole x
        // range, so the cut lies inside the lattice. The fence panel inserted at the end of this
        // method has the same end points.
        store_profile_line(100, 205, 120, 205);
        for (const char* key : {"S_PROFILE", "S_SECTION", "SOLID_FENCE"}) s.write_string(key, "MODEL_NAME", model_file);
        s.write_bool("LEGEND_3D", "INCLUDE_GENERIC_LEGEND", false);
        s.write_integer("LEGEND_3D", "3D_LEGEND_TYPE", 0);
        s.write_bool("3D_STRAT_LEGEND", "INCLUDE", true);
        // GENERIC_SOLID: an existing model, no diagram.
        s.write_bool("GENERIC_SOLID", "NEW_MODEL", false);
        s.write_string("GENERIC_SOLID", "OLD_MODEL_NAME", model_file);
        // Differs from OLD_MODEL_NAME, so a build leaves the shared solid.mod alone and a test can
        // tell from e2.model_file which of the two was used.
        s.write_string("GENERIC_SOLID", "NEW_MODEL_NAME", project_folder() + "/points.mod");
        s.write_bool("GENERIC_SOLID", "DATASHEET_SOURCE", false);
        for (const auto& [key, value] : {std::pair{"X_COLUMN", 1}, {"Y_COLUMN", 2}, {"Z_COLUMN", 3}, {"G_COLUMN", 4},
                                         {"ASCII_X_COLUMN", 1}, {"ASCII_Y_COLUMN", 2}, {"ASCII_Z_COLUMN", 3},
                                         {"ASCII_G_COLUMN", 4}, {"ASCII_DELIMITER", 1}, {"DECIMATION_INTERVAL", 1}})
            s.write_integer("GENERIC_SOLID", key, value);
        s.write_string("GENERIC_SOLID", "ASCII_FILE", project_folder() + "/points.txt");
        s.write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", false);
        s.write_bool("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", false);
        s.write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 1);
        // The modelling of a new model over the points' own extents.
        extractor_test::let_every_point_through(s);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 4);
        s.write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 2);
        s.write_integer("MOD", "ALGORITHM", 6);
        s.write_bool("MOD", "LOGARITHMIC", false);
        // The stored intervals, which the cuts read as they start; none is
        // above 0, so a confirmation without its dialog keeps the
        // suggestions.
        s.write_float("CONTOURS", "CONTOUR_INTERVAL", 0);
        s.write_float("CONTOURS", "LABELING_INTERVAL", 0);
        s.write_float("COLORFILL", "CONTOUR_INTERVAL", 0);
        // The fence reads its panels from the database, unlike the other options here; one row
        // makes one panel.
        sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (100, 205, 120, 205);");
    }
    void TearDown() override
    {
        // Tests run with either value of batch_mode, so it is put back to false whatever the test
        // left.
        batch_mode = false;
        E2SceneFixture::TearDown();
    }
    // The locator shows the map form (FENCELOC STYLE 1 outside batch
    // mode); the form records what it was handed and answers.
    void answer_maps(bool ok)
    {
        batch_mode = false;
        settings_store->write_integer("FENCELOC", "STYLE", 1);
        // The request is copied, so it can be examined after the program has returned. The answer
        // ok stands for the user accepting (true) or cancelling (false) the form.
        section_locator_hooks().show_map = [this, ok](section_map_request& r) {
            maps.push_back(r);
            return ok;
        };
    }
    // The programs with their options read as their commands read them;
    // what they report goes to context.
    collecting_run_context context;
    // Profile and section are the same routine. The flag is given twice, once to read the options
    // and once to run the cut, and both must agree.
    io_error profile(e2_object& e2) { return solid_cut(e2, read_solid_cut_options(true), true); }
    io_error section(e2_object& e2) { return solid_cut(e2, read_solid_cut_options(false), false); }
    io_error fence(e2_object& e2) { return solid_fence(e2, read_solid_fence_options(), context); }
    io_error model(e2_object& e2, datasheet_grid& grid)
    {
        return solid_model(e2, read_solid_model_options(), grid, context);
    }
    // The grid matters to the model program only; the others ignore it. The e2_object lives just
    // for this call, so whatever it holds is released before the caller checks the results.
    io_error run(const std::string& program, datasheet_grid& grid)
    {
        e2_object e2;
        // A name that is none of the first three runs the solid model program, so a misspelt name
        // would not be noticed here.
        return program == "profile"   ? profile(e2)
               : program == "section" ? section(e2)
               : program == "fence"   ? fence(e2)
                                      : model(e2, grid);
    }
};

// Only the profile with 2D logs turned on asks for the swath and the boreholes. Section and fence
// run with the logs on as well, and must still leave both flags off.
TEST_F(SolidPrograms, TheLocatorShowsTheModelsExtentsAndTheLogFlags)
{
    struct row {
        const char* program;
        bool add_2d_logs;
        int mode;
        bool swath_and_boreholes;
    } rows[] = {
        {"profile", true, 1, true},
        {"profile", false, 1, false},
        {"section", true, 2, false},
        {"fence", true, 3, false},
    };
    // The form cancels, so each program stops right after handing over its request and nothing
    // needs to be drawn to check it.
    answer_maps(false);
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.program) + (r.add_2d_logs ? " with 2D logs" : ""));
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", r.add_2d_logs);
        // Emptied for each row, so that the count of one below speaks for this program alone.
        maps.clear();
        datasheet_grid sheet(5, 2);
        const io_error e = run(r.program, sheet);
        // Cancelled: nothing drawn, and nothing more to say.
        EXPECT_TRUE(e.failed());
        // A failure with an empty text is how a cancel is told from a real error, which carries a
        // message for the command to show.
        EXPECT_TRUE(e.text.empty());
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0].mode, r.mode);
        EXPECT_FALSE(maps[0].force_snap);
        EXPECT_EQ(maps[0].show_swath, r.swath_and_boreholes);
        EXPECT_EQ(maps[0].show_boreholes, r.swath_and_boreholes);
        // The far edges follow from the lattice: 100 + 2 x 10 = 120 in x and 200 + 1 x 10 = 210 in
        // y.
        EXPECT_DOUBLE_EQ(maps[0].x_min, 100);
        EXPECT_DOUBLE_EQ(maps[0].x_max, 120);
        EXPECT_DOUBLE_EQ(maps[0].y_min, 200);
        EXPECT_DOUBLE_EQ(maps[0].y_max, 210);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(viewer_calls.empty());
}

TEST_F(SolidPrograms, AModelThatCannotBeReadEndsEachProgramBeforeTheLocator)
{
    // The form would accept, so an empty maps at the end means the programs stopped before the
    // locator and not because of a cancel.
    answer_maps(true);
    const std::string missing = project_folder() + "/none.mod";
    for (const char* key : {"S_PROFILE", "S_SECTION", "SOLID_FENCE", "GENERIC_SOLID"}) {
        // One side is made a std::string so that the text is compared; two plain character
        // pointers would compare addresses.
        settings_store->write_string(key, key == std::string("GENERIC_SOLID") ? "OLD_MODEL_NAME" : "MODEL_NAME",
                                     missing);
    }
    // The fixture leaves the block diagram off, and then an existing model gives the model program
    // nothing to draw. With it on, the missing file matters to that program too.
    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    datasheet_grid sheet(5, 2);
    for (const char* program : {"profile", "section", "fence", "model"}) {
        SCOPED_TRACE(program);
        // The loader's failure is given back for the command to show.
        const io_error e = run(program, sheet);
        EXPECT_TRUE(e.failed());
        EXPECT_NE(e.text.find(missing + " solid model does not exist."), std::string::npos) << e.text;
    }
    // The text appears only in the returned error, neither in a message box nor in the context.
    // The streamed texts()[0] is evaluated only when the check fails, that is when there is a
    // first text.
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];
    EXPECT_TRUE(context.reports.empty());
    EXPECT_TRUE(maps.empty()) << "the map is never shown over a model that is not there";
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(viewer_calls.empty());
}

// Cancelling the interval confirmation is not cancelling the program: both cuts must still succeed
// and show their diagram.
TEST_F(SolidPrograms, ProfileAndSectionGoOnWhenTheContourConfirmationIsCancelled)
{
    batch_mode = false;
    settings_store->write_bool("CONTOURS", "CONFIRM", true);
    int asked = 0;
    // Returning false is the cancel. The counter proves that the question was really put, once by
    // each program.
    gridtools_hooks().confirm_intervals = [&](contour_options_form&) {
        ++asked;
        return false;
    };
    sql("INSERT INTO Section (X, Y) VALUES (100, 200), (120, 210);");
    {
        e2_object e2;
        // An io_error tests true when it holds a failure, so EXPECT_FALSE here means that the
        // program succeeded.
        EXPECT_FALSE(profile(e2));
        EXPECT_TRUE(status_shows("Creating profile from solid model (" + model_file + ") ..."));
    }
    {
        e2_object e2;
        EXPECT_FALSE(section(e2));
    }
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(shown.size(), 2u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // file name starts with "Prof".
    EXPECT_EQ(std::filesystem::path(shown[0].file).stem().string().rfind("Prof", 0), 0u) << shown[0].file;
    EXPECT_EQ(std::filesystem::path(shown[1].file).stem().string().rfind("Sect", 0), 0u) << shown[1].file;
}

// Types 0, 1 and 2 each bring their own legend, and type 7 brings none. The last row repeats type
// 0 with the legend not included, to show that the switch overrules the type.
TEST_F(SolidPrograms, FenceGroupIsTheModelNameAndTheLegendFollowsItsType)
{
    struct row {
        bool include;
        int type;
        bool colour, strat, lith;
    } rows[] = {
        {true, 0, true, false, false}, {true, 1, false, true, false}, {true, 2, false, false, true},
        {true, 7, false, false, false}, {false, 0, false, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + (r.include ? "" : " not included"));
        settings_store->write_bool("LEGEND_3D", "INCLUDE_GENERIC_LEGEND", r.include);
        settings_store->write_integer("LEGEND_3D", "3D_LEGEND_TYPE", r.type);
        // Emptied for each row, so that the first entry is the scene of this row's fence.
        viewer_calls.clear();
        {
            e2_object e2;
            ASSERT_FALSE(fence(e2));
        }
        ASSERT_EQ(viewer_calls.size(), 1u);
        expect_valid_scene(viewer_calls[0]);
        const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
        // The group carries the full path of the model, not just its file name, followed by "
        // Fence".
        EXPECT_TRUE(holds_line(lines, "<GROUP Name=\"" + model_file + " Fence\""));
        EXPECT_TRUE(holds_line(lines, "<GRID_NAME>"));
        EXPECT_EQ(holds_line(lines, "<LEGEND Enabled"), r.colour);
        EXPECT_EQ(holds_line(lines, "<PATLEGEND Enabled=\"y\" Type=\"STRATIGRAPHY\""), r.strat);
        EXPECT_EQ(holds_line(lines, "Lithology Volumetrics"), r.lith);
        EXPECT_EQ(holds_line(lines, "<PATLEGEND Enabled=\"y\" Type=\"LITHOLOGY\""), r.lith);
    }
}

TEST_F(SolidPrograms, FenceOfAModelOfOneValueIsRefusedAndItsSceneStaysWellFormed)
{
    // Overwrites the file the settings already name. Every node is 4, so the lowest and highest
    // values are equal and there is no range to colour.
    e2_test::save_lattice_model(model_file, 100, 200, 0, 10, 3, 2, 2, [](int, int, int) { return 4.0f; });
    e2_object e2;
    EXPECT_TRUE(fence(e2).failed());
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_1.grd"));
    // The writer is freed: what it holds is finished and valid.
    for (const std::string& scene : viewer_calls) expect_valid_scene(scene);
}

TEST_F(SolidPrograms, ModelWithNothingToDoSucceedsAndAnExistingModelIsShown)
{
    datasheet_grid sheet(5, 2);
    {
        e2_object e2;
        EXPECT_FALSE(model(e2, sheet));
        // The existing model is handed on in the e2_object even though no diagram was asked for.
        EXPECT_EQ(e2.model_file, model_file);
    }
    EXPECT_TRUE(viewer_calls.empty());
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];

    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", true);
    settings_store->write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 2);
    settings_store->write_bool("LEGEND_3D", "INCLUDE_GENERIC_LEGEND", true);
    {
        e2_object e2;
        EXPECT_FALSE(model(e2, sheet));
    }
    // The count covers both runs of this test, so the single scene belongs to the second one.
    ASSERT_EQ(viewer_calls.size(), 1u);
    expect_valid_scene(viewer_calls[0]);
    const std::string text = test_env::read_file(viewer_calls[0]);
    EXPECT_NE(text.find("Solid Model"), std::string::npos);
    EXPECT_NE(text.find("<LEGEND Enabled"), std::string::npos);
}

TEST_F(SolidPrograms, ModelFromPointsBuildsTheFileAndDropsThePointsOnEveryPath)
{
    // Eight corners of a box from (0, 0, 0) to (40, 40, 20) with a value
    // each; with a row step of 2 the odd lines (far outside) are skipped.
    std::string text;
    int n = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // The values count up with the corners, from 1 at (0, 0, 0) to 8 at (40, 40, 20).
                text += std::to_string(40 * i) + "\t" + std::to_string(40 * j) + "\t" + std::to_string(20 * k) + "\t" +
                        std::to_string(++n) + "\n";
                text += "5000\t5000\t5000\t99\n";
            }
    test_env::write_file(project_folder() + "/points.txt", text);
    ini_store& s = *settings_store;
    s.write_bool("GENERIC_SOLID", "NEW_MODEL", true);
    s.write_integer("GENERIC_SOLID", "DECIMATION_INTERVAL", 2);
    const std::string built = project_folder() + "/points.mod";
    datasheet_grid sheet(5, 2);
    {
        e2_object e2;
        ASSERT_FALSE(model(e2, sheet));
        EXPECT_EQ(e2.model_file, built);
    }
    solid_model_object m;
    ASSERT_FALSE(m.load_from_file(built));
    EXPECT_DOUBLE_EQ(m.x_min, 0);
    EXPECT_DOUBLE_EQ(m.x_max, 40);
    EXPECT_DOUBLE_EQ(m.z_max, 20);
    double low = 0, high = 0;
    m.scan_g_range(low, high);
    EXPECT_GE(low, 1);
    EXPECT_LE(high, 8);

    // The same points from the datasheet, rows 1 on.
    datasheet_grid grid(5, 17);
    // Row 0 and column 0 stay empty: the 16 lines fill rows 1 to 16, and their four fields go to
    // columns 1 to 4, as the column settings say.
    int row = 1;
    for (const std::string& line : scene_test::split(text, "\n")) {
        // The text ends with a line break, so splitting can leave an empty last piece, which has
        // no fields to index.
        if (line.empty()) continue;
        const std::vector<std::string> f = scene_test::split(line, "\t");
        for (int c = 0; c < 4; ++c) grid.SetCell(c + 1, row, f[std::size_t(c)]);
        ++row;
    }
    s.write_bool("GENERIC_SOLID", "DATASHEET_SOURCE", true);
    // The first build is deleted, so the load below can succeed only if the datasheet run wrote
    // the file again. The row step is still 2, and x_max of 40 shows that the outlier rows were
    // skipped here as well.
    std::filesystem::remove(built);
    {
        e2_object e2;
        ASSERT_FALSE(model(e2, grid));
    }
    ASSERT_FALSE(m.load_from_file(built));
    EXPECT_DOUBLE_EQ(m.x_max, 40);

    // Points that cannot be loaded: a file that is not there, and a
    // datasheet without points.
    s.write_bool("GENERIC_SOLID", "DATASHEET_SOURCE", false);
    s.write_string("GENERIC_SOLID", "ASCII_FILE", project_folder() + "/none.txt");
    // With the diagram on, a run that carried on after failing to load its points would show up in
    // viewer_calls.
    s.write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    // The first pass reads the missing text file, the second the sheet made at the start, whose
    // cells were never filled.
    for (bool from_sheet : {false, true}) {
        s.write_bool("GENERIC_SOLID", "DATASHEET_SOURCE", from_sheet);
        // Clears the model of the earlier successful run, so that its presence afterwards would
        // mean that a failed run wrote one. Removing a file that is already gone is no error.
        std::filesystem::remove(built);
        e2_object e2;
        EXPECT_TRUE(model(e2, sheet).failed()) << from_sheet;
        EXPECT_FALSE(std::filesystem::exists(built)) << from_sheet;
    }
    EXPECT_TRUE(viewer_calls.empty());
}

} // namespace solid_programs_test
