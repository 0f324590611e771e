// The grid morph on small grids, each frame mapped as a 3D surface whose
// scene a stand-in viewer reads, loading the grid the scene names as it
// is shown: the blends of five frames (fractions 0.2, 0.4, 0.6; nulls
// stay null), two frames, the frame and picture names, the datasheet list
// with its delays, a frame whose scene fails, the refusals (flat grids,
// frame totals, grids that do not match), a declined interval
// confirmation and a build without the slide show.
#include "gridtools/grid_morph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/globals.h"
#include "gridtools/commands.h"
#include "gridding/grid_map.h"
#include "gridding/grid_map_options.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "gridtools/routine_ids.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridtools/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// A snapshot of one frame, taken while its scene is shown. It copies the node values, so a test
// can still check a blend after the run has deleted that frame's grid file.
struct mapped_frame {
    std::string grid_file;
    double z_min = 0, z_max = 0;
    // With two rows per grid, the value of column i, row j sits at 2 * i + j: index 2 is column 1,
    // row 0.
    std::vector<double> nodes;   // column 0, rows 0 and 1, then column 1 ...
};

// Each test runs the real morph against process-wide state that SetUp replaces: the settings
// store, the datasheet and grid map hooks, and the slide show routine. Every scene shown calls
// view_frame, which appends to mapped, so mapped lists the frames in the order they were shown.
// TearDown must put the shared state back, or later tests would inherit it.
class GridMorph : public ::testing::Test {
protected:
    // Owns the settings store that was in place before the test; SetUp moves it here and TearDown
    // moves it back.
    std::unique_ptr<ini_store> saved;
    run_context& context = program_run_context();
    // folder is used as a prefix, with file names appended directly; frames has no trailing slash,
    // so expected paths add "/" themselves.
    std::string folder, frames;
    std::vector<mapped_frame> mapped;
    // One entry per layout the run asks for; it stays empty when a run ends before its frame list
    // reaches the datasheet.
    std::vector<std::string> layouts;
    int slide_shows = 0;
    // Only values from 2 up have an effect, because the obstacle is put in place while the frame
    // before is being shown.
    int failing_map = 0;   // the 1-based map whose scene fails, 0 none
    std::unique_ptr<scene_capture_test::scene_capture> scenes;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        frames = test_env::make_folder("frames");
        // Without this the expected names, built as frames + "/m_001.jpg", would hold a double
        // slash and not match.
        if (!frames.empty() && frames.back() == '/') frames.pop_back();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        for (const char* k : {"DATAGRID_BASED", "2D", "FLAT_SURFACE", "BOOLEAN_COLORS", "SKIRT"})
            settings_store->write_bool("GRIDMAP", k, false);
        settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", true);
        for (const char* k : {"ASCII_X_COLUMN", "ASCII_Y_COLUMN", "ASCII_Z_COLUMN", "ASCII_DELIMITER",
                              "BOOLEAN_FALSE_COLOR", "BOOLEAN_TRUE_COLOR"})
            settings_store->write_integer("GRIDMAP", k, 1);
        settings_store->write_string("GRIDMAP", "ASCII_FILE", "");
        settings_store->write_float("GRIDMAP", "FLAT_SURFACE_ELEVATION", 0);
        for (const char* k : {"X_COLUMN", "Y_COLUMN", "Z_COLUMN"}) settings_store->write_integer("MAP", k, 1);
        settings_store->write_bool("COLORFILL", "INCLUDE_COLORFILL", true);
        settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", false);
        settings_store->write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
        settings_store->write_bool("FAULTMAP", "INCLUDE", true);
        settings_store->write_bool("SYMAP", "PLOT_SYMBOLS", false);
        settings_store->write_bool("RADLAB", "PLOT_LABELS", false);
        // Answers true so that the run goes on to fill the sheet, and records the layout name for
        // the tests.
        sheet_access_hooks().setup_layout = [this](datasheet_grid&, const std::string& layout) {
            layouts.push_back(layout);
            return true;
        };
        register_routine(routine::show_picture_slide_show, [this](datasheet_grid&) { ++slide_shows; });
        // Accepts whatever intervals are proposed, so that no run waits for an answer; Refusals
        // swaps in a hook that declines.
        grid_map_hooks().confirm_intervals = [](double, double) { return true; };
        scenes = std::make_unique<scene_capture_test::scene_capture>();
        scenes->on_view = [this](const std::string& scene_file) { view_frame(scene_file); };
    }
    void TearDown() override
    {
        // The flag is global, and the cancel test ends with it still set; left alone it would
        // reach the next test.
        abort_requested = false;
        scenes.reset();
        settings_store = std::move(saved);
        clear_registered_routines();
        test_env::reset_services();
    }
    // The scene of a frame as it is shown: the grid it names, loaded now
    // (before the next frame's grid replaces it), and the z range of its
    // colours. A directory in the way of the scene's backup copy makes the
    // failing frame's scene fail after it is shown; it goes again once the
    // failed scene is shown.
    void view_frame(const std::string& scene_file)
    {
        const std::vector<std::string>& listing = scenes->last();
        // Path and range are read from the scene's own text, so the checks cover what the viewer
        // was given, not what the options asked for. std::stod throws if a value is not a number.
        mapped_frame f{scene_capture_test::text_of(listing, "GRID_NAME"),
                       std::stod(scene_capture_test::text_of(listing, "MINIMUM_VALUE")),
                       std::stod(scene_capture_test::text_of(listing, "MAXIMUM_VALUE")),
                       {}};
        grid_object g;
        // A load gives an error that tests true on failure, so EXPECT_FALSE means the file was
        // there and readable at this moment.
        EXPECT_FALSE(g.load_from_file(f.grid_file)) << f.grid_file;
        for (const auto& column : g.nodes) f.nodes.insert(f.nodes.end(), column.begin(), column.end());
        mapped.push_back(f);
        const std::string backup = std::filesystem::path(scene_file).parent_path().string() + "/vs3d_backup.xml";
        // The current frame is already in mapped, so this is the 1-based number of the following
        // one. With failing_map 3, the second view gives next = 3 and sets the obstacle, and the
        // third gives next = 4 and clears it. With failing_map 0 neither branch runs, since next
        // starts at 2.
        const int next = static_cast<int>(mapped.size()) + 1;
        if (next == failing_map) {
            // A backup left by an earlier scene may be a plain file, and a directory cannot be
            // created under the same name until it is gone.
            std::filesystem::remove(backup);
            // The inner directory keeps the obstacle from being empty, so a plain remove or an
            // overwrite cannot clear it.
            std::filesystem::create_directories(backup + "/in_the_way");
        } else if (next == failing_map + 1) {
            // remove_all is needed because the obstacle has a child; once it is gone, later frames
            // can write their backup again.
            std::filesystem::remove_all(backup);
        }
    }
    // A 2 x 2 grid of the four nodes (column 0 rows 0 and 1, column 1 ...).
    std::string grid(const std::string& name, std::vector<double> nodes, int32_t ncols = 2)
    {
        grid_object g;
        // The x range follows the column count at spacing 10: two columns end at x = 10, three at
        // x = 20. The rows stay at two, so nodes must hold 2 * ncols values.
        g.set_dimensions({0, 10.0 * (ncols - 1), 10, ncols, 0, 10, 10, 2});
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < 2; ++j) g.set_node(i, j, nodes[static_cast<size_t>(2 * i + j)]);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    // Writes both input grids anew on each call. Together they span 0 to 100, and the null in the
    // first grid faces a 5 in the second, which shows how a blend treats a null on one side only.
    grid_morph_options options(int32_t total)
    {
        grid_morph_options o;
        o.initial_grid = grid("a.grd", {10, 0, NULL_NODE, 10});
        o.final_grid = grid("b.grd", {60, 100, 5, 60});
        o.output_folder = frames;
        o.root_name = "m";
        o.total_frames = total;
        o.delay = 1500;
        // These are read from the settings written in SetUp, so a test that wants other map
        // settings must write them before calling options.
        o.map_source = read_gridmap_source_options();
        o.map_source.map = read_map_layer_switches();
        return o;
    }
};

TEST_F(GridMorph, FiveFramesBlendWithFifths)
{
    datasheet_grid sheet = sheet_of({});
    grid_morph_options o = options(5);
    morph_grids(sheet, o, context);
    ASSERT_EQ(mapped.size(), 5u);
    EXPECT_EQ(mapped[0].grid_file, o.initial_grid);
    EXPECT_EQ(mapped[4].grid_file, o.final_grid);
    for (int k = 1; k <= 3; ++k) {
        // The divisor is the frame total, not the number of steps. Node 1 goes from 0 to 100, so
        // the five frames show 0, 20, 40, 60 and 100, and the last step is twice as large as the
        // others.
        const double f = k / 5.0, g = 1 - f;
        SCOPED_TRACE(k);
        EXPECT_EQ(mapped[k].grid_file, frames + "/m_00" + std::to_string(k + 1) + ".grd");
        ASSERT_EQ(mapped[k].nodes.size(), 4u);
        EXPECT_NEAR(mapped[k].nodes[0], 10 * g + 60 * f, 1e-9);
        EXPECT_NEAR(mapped[k].nodes[1], 0 * g + 100 * f, 1e-9);
        // The final grid has 5 here, but a null in either input is enough to make this blend null.
        EXPECT_EQ(mapped[k].nodes[2], NULL_NODE);
        EXPECT_NEAR(mapped[k].nodes[3], 10 * g + 60 * f, 1e-9);
    }
    // Every frame over the one range of both grids.
    for (const mapped_frame& m : mapped) {
        // The final grid alone starts at 5 and the initial one ends at 10, so 0 and 100 can only
        // come from both grids together. A range per frame would make the colours shift during the
        // show.
        EXPECT_EQ(m.z_min, 0);
        EXPECT_EQ(m.z_max, 100);
    }
    // Intermediate grids are not kept.
    EXPECT_FALSE(std::filesystem::exists(frames + "/m_002.grd"));

    EXPECT_EQ(layouts, std::vector<std::string>{"MOVIE"});
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(sheet.Cell(1, r), frames + "/m_00" + std::to_string(r) + ".jpg");
        // The delay of 1500 is listed with a thousands separator.
        EXPECT_EQ(sheet.Cell(2, r), "1,500");
    }
    EXPECT_EQ(sheet.Cell(1, 6), "");
    EXPECT_EQ(sheet.Tag, 1);
    // The slide show settings must name the same columns the list was written to: pictures in 1,
    // delays in 2.
    EXPECT_EQ(settings_store->read_integer("PICSHOW", "FILE_COLUMN", 0), 1);
    EXPECT_EQ(settings_store->read_integer("PICSHOW", "DELAY_COLUMN", 0), 2);
    EXPECT_EQ(slide_shows, 1);
}

TEST_F(GridMorph, TwoFramesAndKeptGrids)
{
    datasheet_grid sheet = sheet_of({});
    grid_morph_options o = options(2);
    morph_grids(sheet, o, context);
    ASSERT_EQ(mapped.size(), 2u);
    EXPECT_EQ(mapped[0].grid_file, o.initial_grid);
    EXPECT_EQ(mapped[1].grid_file, o.final_grid);
    EXPECT_EQ(sheet.Cell(1, 2), frames + "/m_002.jpg");
    // Two frames use the input grids themselves, so no blended grid is ever written to the output
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(frames));

    // mapped keeps growing across runs, so it is emptied before the second one is counted.
    mapped.clear();
    o.total_frames = 4;
    o.save_grids = true;
    morph_grids(sheet, o, context);
    EXPECT_EQ(mapped.size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(frames + "/m_002.grd"));
    EXPECT_TRUE(std::filesystem::exists(frames + "/m_003.grd"));
    // Only frames 2 and 3 are blends; the fourth maps the final grid from its own file, so no
    // numbered copy appears.
    EXPECT_FALSE(std::filesystem::exists(frames + "/m_004.grd"));
}

TEST_F(GridMorph, AFrameWhoseSceneFailsIsNotListed)
{
    failing_map = 3;
    datasheet_grid sheet = sheet_of({});
    message_scope messages;
    morph_grids(sheet, options(5), context);
    // The failing frame is counted too, because its scene fails only after being shown, and the
    // run carries on to frames 4 and 5.
    EXPECT_EQ(mapped.size(), 5u);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("vs3d_backup.xml"), std::string::npos) << messages.texts()[0];
    // The list closes up over the failed frame: row 3 holds picture 4, and row 5 stays empty.
    const std::vector<std::string> listed = {sheet.Cell(1, 1), sheet.Cell(1, 2), sheet.Cell(1, 3), sheet.Cell(1, 4),
                                             sheet.Cell(1, 5)};
    EXPECT_EQ(listed, (std::vector<std::string>{frames + "/m_001.jpg", frames + "/m_002.jpg", frames + "/m_004.jpg",
                                                 frames + "/m_005.jpg", ""}));
}

TEST_F(GridMorph, Refusals)
{
    datasheet_grid sheet = sheet_of({});
    {
        message_scope messages;
        grid_morph_options o = options(5);
        // Both grids must be flat at the same value, since the range is taken over the two: 7 to 7
        // is zero.
        o.initial_grid = grid("flat1.grd", {7, 7, 7, 7});
        o.final_grid = grid("flat2.grd", {7, 7, 7, 7});
        EXPECT_TRUE(morph_grids(sheet, o, context).failed());
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].caption, "ERROR: Nothing To Map");
        EXPECT_EQ(messages.questions[0].text, "Sorry ... The is nothing to map (z-range = zero).");
    }
    // The values just outside each limit, 1 and 256, and zero.
    for (const int total : {0, 1, 256})
        EXPECT_EQ(morph_grids(sheet, options(total), context).text,
                  "The total number of frames must lie between 2 and 255.")
            << total;
    {
        message_scope messages;
        grid_morph_options o = options(3);
        // Three columns against two. The mismatch shows only when the grids are blended for frame
        // 2, after frame 1 has been mapped, which is the one frame counted at the end of this
        // test.
        o.final_grid = grid("wide.grd", {1, 2, 3, 4, 5, 6}, 3);
        const io_error e = morph_grids(sheet, o, context);
        EXPECT_NE(e.text.find("Grid dimensions must match"), std::string::npos) << e.text;
    }
    {
        message_scope messages;
        grid_morph_options o = options(3);
        o.final_grid = folder + "missing.grd";
        const io_error e = morph_grids(sheet, o, context);
        EXPECT_NE(e.text.find("missing.grd"), std::string::npos) << e.text;
    }
    // Declining the intervals ends the run before any frame, and is no
    // failure.
    grid_map_hooks().confirm_intervals = [](double, double) { return false; };
    EXPECT_FALSE(morph_grids(sheet, options(3), context));
    EXPECT_TRUE(mapped.size() == 1u) << mapped.size();   // only the one frame of the mismatch run
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(slide_shows, 0);
}

TEST_F(GridMorph, NamesAndTheFrameList)
{
    const struct {
        int32_t frame;
        // Numbers are padded to three digits but not cut, so 1000 keeps its four.
        const char* number;
    } numbers[] = {{1, "001"}, {42, "042"}, {123, "123"}, {1000, "1000"}};
    for (const auto& n : numbers) EXPECT_EQ(morph_frame_number(n.frame), n.number);

    const std::string list = folder + "list.tmp";
    const std::string long_name(300, 'p');
    ASSERT_FALSE(append_morph_frame_record(list, "first.jpg"));
    ASSERT_FALSE(append_morph_frame_record(list, long_name));
    // Each record takes 256 bytes whatever the name's length: one length byte and room for 255
    // characters. Two records make 512, and the 300-character name is cut to 255.
    EXPECT_EQ(std::filesystem::file_size(list), 512u);
    const io_result<std::vector<std::string>> back = read_morph_frame_records(list);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value, (std::vector<std::string>{"first.jpg", std::string(255, 'p')}));
    const std::string bytes = test_env::read_file(list);
    // The length byte of "first.jpg". The cast matters for the second record, where 255 would read
    // as -1 if char is signed.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 9);
    EXPECT_EQ(static_cast<unsigned char>(bytes[256]), 255);
}

TEST_F(GridMorph, ABuildWithoutTheSlideShowSaysSoAndStillListsTheFrames)
{
    // Drops the slide show routine that SetUp registered, so the morph finds none when it comes to
    // start the show.
    clear_registered_routines();
    datasheet_grid sheet = sheet_of({});
    message_scope messages;
    morph_grids(sheet, options(2), context);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The slide show is not available in this build."});
    EXPECT_EQ(sheet.Cell(1, 2), frames + "/m_002.jpg");
    EXPECT_EQ(slide_shows, 0);
}

TEST_F(GridMorph, TheMainWindowsCancelStopsTheCommandBetweenFrames)
{
    register_gridtools_commands();
    grid_map_hooks().confirm_intervals = [](double, double) { return true; };
    datasheet_grid sheet = sheet_of({});
    // The command is given no sheet, so it is supplied through this routine. The explicit
    // reference return type makes the lambda hand out this very sheet, not a copy.
    register_routine(routine::TQU::Grid, [&sheet]() -> datasheet_grid& { return sheet; });
    const grid_morph_options o = options(5);
    settings_store->write_string("GRID_MORPH", "INITIAL_GRID", o.initial_grid);
    settings_store->write_string("GRID_MORPH", "FINAL_GRID", o.final_grid);
    settings_store->write_string("GRID_MORPH", "OUTPUT_FOLDER", frames);
    settings_store->write_string("GRID_MORPH", "ROOT_NAME", "m");
    settings_store->write_integer("GRID_MORPH", "TOTAL_FRAMES", 5);
    settings_store->write_bool("GRID_MORPH", "SAVE_GRIDS", false);
    settings_store->write_integer("GRID_MORPH", "DELAY", 20);
    // Cancel is pressed in the main window while the second frame is made.
    scenes->on_view = [this](const std::string& scene_file) {
        view_frame(scene_file);
        // view_frame runs first, so the size already includes the frame being shown, and the flag
        // is set while frame 2 is still in progress.
        if (mapped.size() == 2) abort_requested = true;
    };
    const command_routine* branch = find_command_routine("GRID_MORPH");
    ASSERT_NE(branch, nullptr);
    std::optional<borehole_bookmark> bookmark;
    // A cancelled command still reports true.
    EXPECT_TRUE((*branch)(command_call("GRID_MORPH", bookmark)));
    EXPECT_EQ(mapped.size(), 2u) << "no frame after the Cancel";
    EXPECT_FALSE(std::filesystem::exists(frames + "/m_002.grd")) << "the frame's grid is not kept";
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(slide_shows, 0);
    EXPECT_FALSE(abort_requested) << "the Cancel is over with the command";

    // A Cancel during the last frame, which the morph never sees, stays for
    // the command-file run around it.
    mapped.clear();
    // With two frames the same hook sets the flag during the last one. No further frame follows to
    // notice it, so the list and the slide show go ahead and the flag is still set afterwards.
    settings_store->write_integer("GRID_MORPH", "TOTAL_FRAMES", 2);
    EXPECT_TRUE((*branch)(command_call("GRID_MORPH", bookmark)));
    EXPECT_EQ(mapped.size(), 2u);
    EXPECT_EQ(slide_shows, 1);
    EXPECT_TRUE(abort_requested);
}

TEST_F(GridMorph, CommandThroughItsSettings)
{
    register_grid_morph_routine();
    // Used here only to write the two grids and get their paths; the run takes its options from
    // the settings below.
    const grid_morph_options o = options(3);
    settings_store->write_string("GRID_MORPH", "INITIAL_GRID", o.initial_grid);
    settings_store->write_string("GRID_MORPH", "FINAL_GRID", o.final_grid);
    settings_store->write_string("GRID_MORPH", "OUTPUT_FOLDER", frames);
    settings_store->write_string("GRID_MORPH", "ROOT_NAME", "run");
    settings_store->write_integer("GRID_MORPH", "TOTAL_FRAMES", 3);
    settings_store->write_bool("GRID_MORPH", "SAVE_GRIDS", true);
    settings_store->write_integer("GRID_MORPH", "DELAY", 20);
    datasheet_grid sheet = sheet_of({});
    // Goes through the registered routine and the settings reader, so a setting name that differs
    // between them and this test would show up here.
    EXPECT_FALSE((*find_routine(routine::make_grid_morph))(sheet, read_grid_morph_options(), context));
    EXPECT_EQ(mapped.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(frames + "/run_002.grd"));
    EXPECT_EQ(sheet.Cell(1, 3), frames + "/run_003.jpg");
    EXPECT_EQ(sheet.Cell(2, 3), "20");
}

} // namespace
