// The diagram writer: where its plot file goes in each mode, what finish
// writes and shows, the border and append utilities read back with the
// plot record reader, and the segment-against-rectangle test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_services.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotfile_test::source_root;

using plotfile_test::record;
using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::status_lines;





// Gives each test an empty user folder, its own settings store and its own status monitor, so the
// global state that the diagram writer reads is known. SetUp moves the program's store and monitor
// aside and TearDown puts them back. The recorder collects message boxes, so a test also fails
// when a box appears that it did not expect.
struct diagram_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::string folder;
    std::unique_ptr<message_scope> recorder;
    TStatusMonitor monitor;
    status_lines panel;
    TStatusMonitor* saved_monitor = nullptr;

    void SetUp() override
    {
        program_folder = source_root();
        folder = test_env::fresh_user_folder();
        fs::copy_file(source_root() + "System/color_names.tab", folder + "color_names.tab");
        // The store is moved out, not copied, which leaves the global empty until the next line
        // fills it. TearDown moves the same object back.
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // In place before the defaults are created, so a message raised while creating them is
        // also caught by the check in TearDown.
        recorder = std::make_unique<message_scope>();
        create_default_settings();
        // Written after the defaults so that these two library paths are the ones that stand.
        settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
        saved_monitor = current_status_monitor;
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
    }
    void TearDown() override
    {
        current_status_monitor = saved_monitor;
        // The streamed front() is evaluated only when the expectation fails, that is when there is
        // at least one message, so an empty list is never indexed.
        EXPECT_TRUE(recorder->messages.empty()) << recorder->texts().front();
        recorder.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    // A finished plot with one line from (x1, y1) to (x2, y2).
    std::string plot_with_line(const std::string& name, double x1, double y1, double x2, double y2)
    {
        // Mode 1 with a full path begins a new plot under exactly that name. finish(true, false,
        // 1.0) stores the extents without showing the plot, so callers get a file whose extents
        // match the line.
        diagram_object d(1, folder + name);
        d.write_line(0, default_line_type, x1, y1, x2, y2, true);
        d.finish(true, false, 1.0);
        return folder + name;
    }
};

// ---------------------------------------------------------------- file choice

TEST_F(diagram_fixture, ModeOneChoosesTheFileByTheNameAndTheRunMode)
{
    {
        // A bare name is cut to its first four letters and gets a number and ".tmp" in the user
        // folder: "LithProfile" gives Lith1.tmp, and Lith2.tmp once the first is taken.
        diagram_object first(1, "LithProfile");
        EXPECT_EQ(first.file_name, folder + "Lith1.tmp");
        diagram_object second(1, "LithProfile");  // Lith1.tmp exists now
        EXPECT_EQ(second.file_name, folder + "Lith2.tmp");
    }
    {
        // A name that carries a folder is used as it stands, with no cutting or numbering.
        diagram_object full(1, folder + "map.vs6");
        EXPECT_EQ(full.file_name, folder + "map.vs6");
    }
    batch_mode = true;
    // In batch mode this setting replaces a bare name, while a full path still wins over it.
    settings_store->write_string("GENERAL", "2D_OUTPUT", folder + "batch.vs6");
    {
        diagram_object named(1, "StratSection");
        EXPECT_EQ(named.file_name, folder + "batch.vs6");
        diagram_object full(1, folder + "exact.vs6");
        EXPECT_EQ(full.file_name, folder + "exact.vs6");
    }
    // The flag is a global that outlives this test body, so it is set back by hand.
    batch_mode = false;
    // Freed without finish, new plots are saved as begun.
    for (const char* f : {"Lith1.tmp", "Lith2.tmp", "map.vs6", "batch.vs6", "exact.vs6"}) {
        SCOPED_TRACE(f);
        // The signature takes 12 bytes and the extents record 56; the other 334 - 68 = 266 are the
        // layer record that every new plot begins with.
        EXPECT_EQ(test_env::read_file(folder + f).size(), 334u);
    }
    // Outside batch mode "StratSection" would have given this name; its absence shows that the
    // setting was used instead.
    EXPECT_FALSE(fs::exists(folder + "Stra1.tmp"));
}

TEST_F(diagram_fixture, OtherModesStartNothing)
{
    diagram_object d(7, "Nothing");
    EXPECT_FALSE(d.has_plot());
    // With no plot begun, finish has to do nothing, even when asked both to update the extents and
    // to show.
    d.finish(true, true, 1.0);
    EXPECT_FALSE(fs::exists(folder + "Noth1.tmp"));
}

// ---------------------------------------------------------------- finish

TEST_F(diagram_fixture, FinishWritesTheExtentsOnlyWhenAsked)
{
    {
        diagram_object d(1, folder + "kept.vs6");
        d.write_line(0, default_line_type, 1, 2, 30, 40, true);
        d.finish(false, false, 1.0);
    }
    const plot_contents kept = read_plot(folder + "kept.vs6");
    EXPECT_EQ(kept.types(), (std::vector<uint16_t>{plot_layer_type, plot_line_type}));
    // New extents are inverted, with the minimum far above the maximum, so the first point taken
    // in replaces both. Here they are still inverted although a line was written, because finish
    // was told not to update them.
    EXPECT_DOUBLE_EQ(kept.extents.x_min, 1e27);  // as begun
    EXPECT_DOUBLE_EQ(kept.extents.x_max, -1e27);

    {
        diagram_object d(1, folder + "updated.vs6");
        d.write_line(0, default_line_type, 1, 2, 30, 40, true);
        d.finish(true, false, 1.0);
    }
    const plot_contents updated = read_plot(folder + "updated.vs6");
    EXPECT_DOUBLE_EQ(updated.extents.x_min, 1);
    EXPECT_DOUBLE_EQ(updated.extents.y_min, 2);
    EXPECT_DOUBLE_EQ(updated.extents.x_max, 30);
    EXPECT_DOUBLE_EQ(updated.extents.y_max, 40);
    EXPECT_EQ(monitor.GetState(), TStatusState::done);
}

TEST_F(diagram_fixture, FinishShowsThroughTheHookOrLogsTheFile)
{
    {
        diagram_object d(1, folder + "logged.vs6");
        // No show hook is set yet, so a request to show ends in a status line that names the file.
        d.finish(true, true, 2.5);
    }
    EXPECT_TRUE(panel.saw(folder + "logged.vs6"));

    struct shown_call {
        std::string file;
        double width, height, scale;
    };
    std::vector<shown_call> shown;
    // The lambda holds a reference to the local list, so it is valid only while this test body
    // runs.
    plot_hooks().show_plot_window = [&](const std::string& f, double w, double h, double s) { shown.push_back({f, w, h, s}); };
    {
        diagram_object d(1, folder + "shown.vs6");
        // finish may be called more than once on a plot; only the second call asks to show, so
        // exactly one call must reach the hook.
        d.finish(true, false, 1.0);  // not asked to show
        d.finish(true, true, 2.5);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].file, folder + "shown.vs6");
    // Width and height are set by the writer, whereas the scale is the argument given to finish.
    EXPECT_DOUBLE_EQ(shown[0].width, 0.9);
    EXPECT_DOUBLE_EQ(shown[0].height, 0.9);
    EXPECT_DOUBLE_EQ(shown[0].scale, 2.5);
    EXPECT_TRUE(fs::exists(folder + "shown.vs6"));
}

// ---------------------------------------------------------------- mode 0

TEST_F(diagram_fixture, ModeZeroLeavesTheFileAloneUnlessFinished)
{
    const std::string file = plot_with_line("open.vs6", 0, 0, 10, 10);
    const std::string before = test_env::read_file(file);
    {
        diagram_object d(0, file);
        ASSERT_TRUE(d.has_plot());
        d.update_extents_record();
        d.write_line(0, default_line_type, 5, 5, 50, 60, true);
    }
    // Changes to an opened plot stay in memory until finish. This differs from mode 1, where a new
    // plot is saved even when it is freed without finish.
    EXPECT_EQ(test_env::read_file(file), before);
    {
        diagram_object d(0, file);
        d.update_extents_record();
        d.write_line(0, default_line_type, 5, 5, 50, 60, true);
        d.finish(true, false, 1.0);
    }
    const plot_contents after = read_plot(file);
    // The new line goes after the existing records, and no second layer record is added. The
    // extents become the union of old and new: x reaches from 0..10 to 50 and y to 60.
    EXPECT_EQ(after.types(), (std::vector<uint16_t>{plot_layer_type, plot_line_type, plot_line_type}));
    EXPECT_DOUBLE_EQ(after.extents.x_max, 50);
    EXPECT_DOUBLE_EQ(after.extents.y_max, 60);
}

TEST_F(diagram_fixture, ModeZeroOnAFileWithoutExtentsGivesError1033)
{
    // A signature record followed by a line record where the extents
    // record belongs.
    std::string bytes = test_env::read_file(plot_with_line("good.vs6", 0, 0, 1, 1));
    // Bytes 0 to 11 are the signature and 12 to 67 the extents record. With those 56 gone, the
    // layer record follows the signature directly.
    bytes.erase(12, 56);
    test_env::write_file(folder + "bad.vs6", bytes);
    {
        diagram_object d(0, folder + "bad.vs6");
        // A file with the wrong format is reported through open_error and leaves the object
        // without a plot; a missing file makes the constructor throw, as the last check shows.
        EXPECT_FALSE(d.has_plot());
        EXPECT_EQ(d.open_error().code, io_error_code::bad_format);
        EXPECT_NE(d.open_error().text.find("Not A Valid Plot File"), std::string::npos);
        // Writing and finishing after a refused open must have no effect, so the file is compared
        // byte for byte below.
        d.write_line(0, default_line_type, 0, 0, 5, 5, true);
        d.finish(true, false, 1.0);
    }
    EXPECT_EQ(test_env::read_file(folder + "bad.vs6"), bytes);
    EXPECT_TRUE(recorder->messages.empty()) << "the caller shows the error";
    // The free append hands the error on.
    const io_error failure = append_plot_file(folder + "bad.vs6", folder + "good.vs6");
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_THROW(diagram_object(0, folder + "missing.vs6"), std::runtime_error);
}

// ---------------------------------------------------------------- utilities

TEST_F(diagram_fixture, BorderAnnotationIsAddedAfterTheRecords)
{
    // The sides 300 and 400 give a diagonal of exactly 500, which makes the axis reference length
    // and the frame's distance easy to check.
    const std::string file = plot_with_line("map.vs6", 0, 0, 300, 400);
    settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", true);
    settings_store->write_integer("BORDER", "DIMENSIONING", 2);
    // Zero margins leave only the frame's own distance of D / 200 between it and what it encloses.
    settings_store->write_float("BORDER", "HORZ_MARGIN", 0);
    settings_store->write_float("BORDER", "VERT_MARGIN", 0);
    // With three axes off and only the south one on, exactly one scale bar record is expected.
    for (const char* k : {"PLOT_WEST_AXIS", "PLOT_EAST_AXIS", "PLOT_NORTH_AXIS"})
        settings_store->write_bool("BORDER", k, false);
    settings_store->write_bool("BORDER", "PLOT_SOUTH_AXIS", true);
    add_border_annotation(file);
    const plot_contents c = read_plot(file);
    EXPECT_EQ(c.types(), (std::vector<uint16_t>{plot_layer_type, plot_line_type, plot_scalebar_type,
                                                plot_rectangle_type}));
    const auto south = c.records[2].as<plot_scalebar_payload>();
    EXPECT_DOUBLE_EQ(south.start_x, 0);
    EXPECT_DOUBLE_EQ(south.end_x, 300);
    EXPECT_DOUBLE_EQ(south.start_y, 0);
    EXPECT_DOUBLE_EQ(south.ReferenceLength, 500);
    const auto frame = c.records[3].as<plot_rectangle_payload>();
    // The frame is the outermost item, so the plot's extents have to grow to its edges.
    EXPECT_DOUBLE_EQ(c.extents.x_min, frame.x_min);
    EXPECT_DOUBLE_EQ(c.extents.y_max, frame.y_max);
    // D / 200 outside the line and the axis.
    EXPECT_LE(frame.x_min, -2.5);
    // The south axis lies at y = 0 and adds nothing at the top, so this edge is exact: 400 + 500 /
    // 200 = 402.5.
    EXPECT_DOUBLE_EQ(frame.y_max, 402.5);
    EXPECT_TRUE(panel.saw("Adding border annotation to " + file + " ..."));
}

TEST_F(diagram_fixture, AppendCopiesBIntoAAndLeavesBAlone)
{
    const std::string a = plot_with_line("a.vs6", 0, 0, 10, 10);
    // Placed to the left of A and reaching higher, so the joined extents take x_min and y_max from
    // B but x_max and y_min from A.
    const std::string b = plot_with_line("b.vs6", -20, 5, -10, 50);
    const std::string b_before = test_env::read_file(b);
    const std::string a_before = test_env::read_file(a);
    append_plot_file(a, b);
    EXPECT_EQ(test_env::read_file(b), b_before);
    // Comparison starts at byte 68 because the extents record before it is rewritten. B's layer
    // record is copied along with its line, so A then holds two of each.
    const std::string a_after = test_env::read_file(a);
    // A's bytes after its extents record, then all of B's after B's.
    EXPECT_EQ(a_after.substr(68), a_before.substr(68) + b_before.substr(68));
    const plot_contents c = read_plot(a);
    EXPECT_DOUBLE_EQ(c.extents.x_min, -20);
    EXPECT_DOUBLE_EQ(c.extents.x_max, 10);
    EXPECT_DOUBLE_EQ(c.extents.y_min, 0);
    EXPECT_DOUBLE_EQ(c.extents.y_max, 50);
    EXPECT_TRUE(panel.saw("Appending " + b + " to " + a + " ..."));
}

TEST_F(diagram_fixture, AppendingAPlotToItselfCopiesItsRecordsOnce)
{
    const std::string a = plot_with_line("self.vs6", 0, 0, 10, 10);
    const std::string before = test_env::read_file(a);
    // Source and target are the same file, so the amount to copy must be fixed before the target
    // grows; otherwise the appended records would be copied again.
    append_plot_file(a, a);
    const std::string after = test_env::read_file(a);
    EXPECT_EQ(after.substr(0, 12), before.substr(0, 12));
    EXPECT_EQ(after.substr(12, 56), before.substr(12, 56));  // same extents
    EXPECT_EQ(after.substr(68), before.substr(68) + before.substr(68));
}

// Only a segment that passes through a side counts as crossing; lying inside, touching a side or a
// corner, and running along a side do not. The segment (-1, 2)-(11, 9), for example, enters at x =
// 0 with y about 2.58 and leaves at x = 10 with y about 8.42, both strictly between the corners.
TEST(segment_crosses_rect, CasesAgainstTheRectangle)
{
    struct crossing_case {
        const char* what;
        double sx, sy, ex, ey;
        bool crosses;
    };
    // The rectangle (0, 0)-(10, 10).
    const crossing_case cases[] = {
        {"inside to outside", 5, 5, 15, 5, true},
        {"outside to inside", -5, 2, 3, 2, true},
        {"through two sides", -5, 5, 15, 5, true},
        {"diagonally through", -1, 2, 11, 9, true},
        {"wholly inside", 2, 2, 8, 8, false},
        {"wholly outside", 12, 0, 20, 10, false},
        {"past a side without reaching it", -5, -5, -1, 20, false},
        {"through a corner only", -5, 5, 5, -5, false},
        {"along a side", -5, 0, 15, 0, false},
        {"ending on a side", 5, 5, 10, 5, false},
        {"point segment inside", 5, 5, 5, 5, false},
    };
    for (const crossing_case& c : cases) {
        EXPECT_EQ(segment_crosses_rect(c.sx, c.sy, c.ex, c.ey, 0, 0, 10, 10), c.crosses) << c.what;
        // The corners may come in either order.
        EXPECT_EQ(segment_crosses_rect(c.sx, c.sy, c.ex, c.ey, 10, 10, 0, 0), c.crosses) << c.what << " reversed";
        // Swaps the segment's ends and gives the rectangle by its other diagonal, so x runs from
        // high to low while y runs from low to high. The answer must not depend on either choice.
        EXPECT_EQ(segment_crosses_rect(c.ex, c.ey, c.sx, c.sy, 10, 0, 0, 10), c.crosses) << c.what << " backwards";
    }
}

} // namespace
