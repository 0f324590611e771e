// The plot window's state without a window: the caption rule, the window
// numbers, which saves need a new name, the close query with its answers
// and the files it may delete, loading and the view commands, the redraw
// into an image, the options, and opening older plot files (fixtures of
// make_old_plots.py) through the converters.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/general_routines.h"
#include "core/message_box.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_base.h"
#include "plotwindow/plot_window_model.h"
#include "tests/plotwindow/plot_window_fixture.h"

namespace fs = std::filesystem;
using namespace plot_window_test;

namespace {

// Exercises the state behind a plot window with real files in a fresh folder, while lambdas and
// preset message answers stand in for the user. The close tests get a loaded model from showing,
// set modified and the answer, call run_close_query and, where deletion matters,
// delete_temporary_at_close, and then look at what is left on disk. What may be deleted depends on
// delete_file_on_close, which marks a file as handed over to the window, together with the file's
// name. The tests of older files go through choose_plot_to_open, whose dialogs are fed from lists
// in the OpenPlot fixture.
struct PlotWindowModel : plot_window_fixture {
    // A model showing the sample plot under the name.
    std::unique_ptr<plot_window_model> showing(const std::string& file, bool handed_over)
    {
        auto m = std::make_unique<plot_window_model>();
        write_sample_plot(file);
        // Passing true to load_plot keeps the file after loading even when it was handed over, so
        // the tests can watch what closing does to it.
        m->delete_file_on_close = handed_over;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_FALSE(m->load_plot(file, true).failed());
        return m;
    }
};

TEST(PlotWindowCaption, FileNameOrUntitled)
{
    struct caption_case {
        int number;
        const char* file;
        const char* caption;
    };
    // An empty name, a .tmp in either case and a name without extension give "Untitled"; other
    // names appear with their full path. Only the last extension counts, so a.tmp.vs6 is shown.
    const caption_case cases[] = {
        {3, "C:\\P\\map.vs6", "3.Vistral: - C:\\P\\map.vs6"},
        {1, "", "1.Vistral: - Untitled"},
        {2, "/u/Plot3.tmp", "2.Vistral: - Untitled"},
        {2, "/u/PLOT3.TMP", "2.Vistral: - Untitled"},
        {4, "/u/plot", "4.Vistral: - Untitled"},
        {12, "/u/old.vsk", "12.Vistral: - /u/old.vsk"},
        {5, "/u/a.tmp.vs6", "5.Vistral: - /u/a.tmp.vs6"},
    };
    for (const caption_case& c : cases) EXPECT_EQ(plot_window_caption(c.number, c.file), c.caption) << c.file;
}

TEST_F(PlotWindowModel, WindowNumbersKeepIncreasing)
{
    // The optionals let both windows be destroyed before the third is made. That one still gets 3,
    // so a freed number is not used again.
    std::optional<plot_window_model> first, second;
    first.emplace();
    second.emplace();
    // This needs a count that has not started yet: a model made earlier, without a reset of the
    // count, would shift the numbers expected here.
    EXPECT_EQ(first->number(), 1);
    EXPECT_EQ(second->number(), 2);
    first.reset();
    second.reset();
    plot_window_model third;
    EXPECT_EQ(third.number(), 3);
    EXPECT_EQ(third.caption(), "3.Vistral: - Untitled");
    // A new window has the "Default" layer, visible and selected.
    ASSERT_EQ(third.layers.count(), 1);
    EXPECT_EQ(third.layers.node(0).name, "Default");
    EXPECT_EQ(third.layers.node(0).id, 0);
    EXPECT_TRUE(third.layers.node(0).checked);
    EXPECT_EQ(third.layers.selected(), 0);
    EXPECT_EQ(third.mode, 3);
    EXPECT_FALSE(third.modified);
}

TEST_F(PlotWindowModel, SaveNeedsANewNameUnlessTheFileIsACurrentPlot)
{
    // The files hold just "x", so the answer rests on the name and on the file being there, not on
    // its contents. A missing .vs6 needs a new name too.
    test_env::write_file(in("a.vs6"), "x");
    test_env::write_file(in("b.VS6"), "x");
    test_env::write_file(in("c.tmp"), "x");
    test_env::write_file(in("d.vsk"), "x");
    struct save_case {
        std::string file;
        bool new_name;
    };
    for (const save_case& c : {save_case{in("a.vs6"), false}, {in("b.VS6"), false}, {in("missing.vs6"), true},
                               {in("c.tmp"), true}, {in("d.vsk"), true}, {"", true}})
        EXPECT_EQ(save_needs_new_name(c.file), c.new_name) << c.file;
}

TEST(PlotWindowCloseQuery, WhenItAsksAndTheNameItShows)
{
    // The first five fields go into plan_close_query; ask and name are what it must give back. An
    // empty name belongs to the cases that do not ask.
    struct plan_case {
        bool reminders, modified;
        const char* caption;
        bool empty;
        const char* file;
        bool ask;
        const char* name;
    };
    // With reminders on, a modified plot asks, and so does an untitled one that has objects. The
    // name shown is the bare file name for a .vs6 in either case. For old.vsk it is "Untitled",
    // although its caption has the full path.
    const plan_case cases[] = {
        {true, true, "1.Vistral: - /p/map.vs6", false, "/p/map.vs6", true, "map.vs6"},
        {true, true, "1.Vistral: - /p/MAP.VS6", false, "/p/MAP.VS6", true, "MAP.VS6"},
        {true, false, "1.Vistral: - /p/map.vs6", false, "/p/map.vs6", false, ""},
        // An untitled plot with objects asks even when nothing was edited.
        {true, false, "2.Vistral: - Untitled", false, "/u/Plot1.tmp", true, "Untitled"},
        {true, false, "2.Vistral: - Untitled", true, "/u/Plot1.tmp", false, ""},
        {true, true, "3.Vistral: - /p/old.vsk", false, "/p/old.vsk", true, "Untitled"},
        {true, true, "4.Vistral: - Untitled", false, "", true, "Untitled"},
        // Without reminders nothing is asked, also for a modified plot.
        {false, true, "1.Vistral: - /p/map.vs6", false, "/p/map.vs6", false, ""},
    };
    for (const plan_case& c : cases) {
        const close_query_plan plan = plan_close_query(c.reminders, c.modified, c.caption, c.empty, c.file);
        EXPECT_EQ(plan.ask, c.ask) << c.caption;
        EXPECT_EQ(plan.name_shown, c.name) << c.caption;
        if (c.ask) EXPECT_EQ(plan.question, std::string("Do you want to save the changes to [") + c.name + "]?");
    }
}

TEST_F(PlotWindowModel, CloseQueryAnswers)
{
    // ADD_FAILURE records the failure and carries on, so the lambda still has to return something;
    // false acts as Cancel.
    const auto no_dialog = [](std::string&) -> bool {
        ADD_FAILURE() << "no save dialog expected";
        return false;
    };
    {  // unmodified user file: closes without a question
        // Each block has a model of its own, but the collected questions are shared. This one must
        // leave none behind, because the next block expects exactly one.
        auto m = showing(in("map.vs6"), false);
        EXPECT_TRUE(run_close_query(*m, no_dialog));
        EXPECT_TRUE(messages->questions.empty());
    }
    {  // modified, Cancel: stays
        auto m = showing(in("map.vs6"), false);
        m->modified = true;
        // The answer is set before the query runs, since the message scope replies with it as soon
        // as the question comes up.
        messages->answer = dialog_result::cancel;
        EXPECT_FALSE(run_close_query(*m, no_dialog));
        ASSERT_EQ(messages->questions.size(), 1u);
        EXPECT_EQ(messages->questions[0].text, "Do you want to save the changes to [map.vs6]?");
        EXPECT_EQ(messages->questions[0].buttons, dialog_button::yes | dialog_button::no | dialog_button::cancel);
    }
    {  // modified, No: closes, the user's file stays
        auto m = showing(in("map.vs6"), false);
        m->modified = true;
        messages->answer = dialog_result::no;
        EXPECT_TRUE(run_close_query(*m, no_dialog));
        EXPECT_TRUE(fs::exists(in("map.vs6")));
    }
    {  // modified, Yes, the save dialog cancelled: stays
        auto m = showing(in("map.vs6"), false);
        m->modified = true;
        messages->answer = dialog_result::yes;
        std::string offered;
        // Yes leads to the save dialog even for a plot that already has a .vs6 name. chosen
        // arrives holding that name, and returning false cancels both the save and the close.
        EXPECT_FALSE(run_close_query(*m, [&](std::string& chosen) {
            offered = chosen;
            return false;
        }));
        EXPECT_EQ(offered, in("map.vs6"));
    }
    // Without reminders a modified window closes without a question.
    settings_store->write_bool("GENERAL", "REMINDERS", false);
    // The Yes block above left its question in the list; it has to go before the check that
    // nothing is asked.
    messages->questions.clear();
    auto m = showing(in("map.vs6"), false);
    m->modified = true;
    EXPECT_TRUE(run_close_query(*m, no_dialog));
    EXPECT_TRUE(messages->questions.empty());
}

TEST_F(PlotWindowModel, HandedOverTemporaryIsDeletedUserFileKept)
{
    // handed_over goes into delete_file_on_close, and remains says whether the file is still on
    // disk after closing. Of these cases, only the .tmp that was handed over disappears.
    struct temp_case {
        const char* name;
        bool handed_over;
        dialog_result answer;
        bool remains;
    };
    const temp_case cases[] = {
        {"Plot1.tmp", true, dialog_result::no, false},   // a command's throw-away plot
        {"Plot2.tmp", false, dialog_result::no, true},   // a file of the user's named .tmp
        {"keep.vs6", true, dialog_result::no, true},      // a plot file is never a temporary
        {"untitled.vs6", false, dialog_result::no, true},  // a user's file named like an untitled plot
    };
    for (const temp_case& c : cases) {
        auto m = showing(in(c.name), c.handed_over);
        m->modified = true;
        messages->answer = c.answer;
        EXPECT_TRUE(run_close_query(*m, [](std::string&) { return false; }));
        // Closing takes two steps, the query and then this call, and the file is looked at after
        // both. The test does not depend on which of them removes it.
        m->delete_temporary_at_close();
        EXPECT_EQ(fs::exists(in(c.name)), c.remains) << c.name;
    }
    // Closing without the query (nothing to ask): the untitled caption
    // deletes the handed-over temporary, never the user's.
    for (const auto& [name, handed_over] : {std::pair{"Plot3.tmp", true}, std::pair{"Plot4.tmp", false}}) {
        auto m = showing(in(name), handed_over);
        // A .tmp has the untitled caption, and an untitled plot with objects would ask. Emptying
        // the unmodified plot leaves nothing to ask about.
        m->plot.Clear();
        EXPECT_TRUE(run_close_query(*m, [](std::string&) { return false; }));
        m->delete_temporary_at_close();
        EXPECT_EQ(fs::exists(in(name)), !handed_over) << name;
    }
}

TEST_F(PlotWindowModel, YesSavesUnderTheChosenNameAndDropsTheTemporary)
{
    auto m = showing(in("Plot1.tmp"), true);
    messages->answer = dialog_result::yes;
    // The starting text tells a dialog that was given an empty name from one that was never
    // called.
    std::string offered = "not asked";
    // The dialog works both ways: chosen comes in with the suggested name and goes out with the
    // user's, and true accepts it.
    EXPECT_TRUE(run_close_query(*m, [&](std::string& chosen) {
        offered = chosen;
        chosen = in("saved.vs6");
        return true;
    }));
    EXPECT_EQ(offered, "");  // an untitled plot offers no name
    EXPECT_EQ(read_plot_signature(in("saved.vs6")), plot_signature_current);
    EXPECT_FALSE(fs::exists(in("Plot1.tmp")));
    // What was saved is the plot: it loads with its two objects.
    plot_window_model again;
    ASSERT_FALSE(again.load_plot(in("saved.vs6"), true).failed());
    // The two objects are the green rectangle and the blue diagonal of the sample plot.
    EXPECT_EQ(again.plot.Count(), 2);
    // Closing afterwards deletes nothing more.
    m->delete_temporary_at_close();
    EXPECT_TRUE(fs::exists(in("saved.vs6")));
}

TEST_F(PlotWindowModel, HandOverByThisRunsTemporaries)
{
    // A name made by make_temp_file_name in this run counts as handed over. Plot99.tmp merely
    // looks like one, and must not be taken for a file that may be deleted.
    const std::string temp = make_temp_file_name("Plot");
    EXPECT_TRUE(is_handed_over_plot(temp));
    EXPECT_FALSE(is_handed_over_plot(in("Plot99.tmp")));
    EXPECT_FALSE(is_handed_over_plot(""));
}

TEST_F(PlotWindowModel, LoadingSetsTheViewAndClearsTheState)
{
    plot_window_model m;
    write_sample_plot(in("map.vs6"));
    // The model starts out modified and with an undo file on disk, so the checks after loading
    // show that load_plot resets the flag, empties the list and deletes the file.
    m.modified = true;
    test_env::write_file(in("undo1.tmp"), "u");
    m.undo_files = {in("undo1.tmp")};
    // False does not ask for the file to be kept, yet map.vs6 survives because it was not handed
    // over.
    ASSERT_FALSE(m.load_plot(in("map.vs6"), false).failed());
    EXPECT_EQ(m.file_name, in("map.vs6"));
    EXPECT_EQ(m.plot.Count(), 2);
    EXPECT_FALSE(m.modified);
    EXPECT_TRUE(m.undo_files.empty());
    EXPECT_FALSE(fs::exists(in("undo1.tmp")));
    // The extents record 0..200 x 0..100 with the 1/200 margin.
    EXPECT_NEAR(m.view.x_min, -1, 1e-9);
    EXPECT_NEAR(m.view.x_max, 201, 1e-9);
    EXPECT_NEAR(m.view.y_min, -0.5, 1e-9);
    EXPECT_NEAR(m.view.y_max, 100.5, 1e-9);
    EXPECT_TRUE(fs::exists(in("map.vs6")));

    // A file that is no plot: the window keeps the new name, the reader's
    // error comes back.
    test_env::write_file(in("note.txt"), "just text\n");
    EXPECT_TRUE(m.load_plot(in("note.txt"), false).failed());
    EXPECT_EQ(m.file_name, in("note.txt"));
}

TEST_F(PlotWindowModel, ThrowAwayPlotIsDeletedAfterLoadingOnlyWhenHandedOver)
{
    for (const bool handed_over : {true, false}) {
        plot_window_model m;
        const std::string file = in(handed_over ? "a.vs$" : "b.vs$");
        write_sample_plot(file);
        // The flag has to be set before load_plot, which decides during loading whether the file
        // goes.
        m.delete_file_on_close = handed_over;
        ASSERT_FALSE(m.load_plot(file, false).failed());
        EXPECT_EQ(fs::exists(file), !handed_over);
        // Once the handed-over file is deleted the model has no file behind it, so its name is
        // cleared. The two objects stay in memory.
        EXPECT_EQ(m.file_name, handed_over ? "" : file);
        EXPECT_EQ(m.plot.Count(), 2);
        // keep_file keeps it whatever it is.
        write_sample_plot(in("c.vs$"));
        // Set in both rounds, so that the true passed to load_plot is what saves the file.
        m.delete_file_on_close = true;
        ASSERT_FALSE(m.load_plot(in("c.vs$"), true).failed());
        EXPECT_TRUE(fs::exists(in("c.vs$")));
    }
}

TEST_F(PlotWindowModel, ViewCommandsReturnToTheWholePlot)
{
    plot_window_model m;
    write_sample_plot(in("map.vs6"));
    ASSERT_FALSE(m.load_plot(in("map.vs6"), true).failed());
    // With the margin the plot is 202 x 101 units. 404 pixels at 100 an inch are 4.04 inches, and
    // 202 / 4.04 = 50; the height then needs 101 / 50 = 2.02 inches and fits.
    m.best_fit_command(404, 404, 100);
    EXPECT_DOUBLE_EQ(m.view.horizontal_scale, 50);
    EXPECT_DOUBLE_EQ(m.view.vertical_scale, 50);
    // The rectangle is 100 pixels or one inch on each side, which is 50 units at this scale, so
    // the view really changes before Zoom Out is tried.
    ASSERT_TRUE(m.view.zoom_to_rect(101, 300, 201, 200, 404, 404, 100));
    // Zoom Out goes back to the whole plot with the margin, not one step.
    m.zoom_out_command(404, 404, 100);
    EXPECT_NEAR(m.view.x_min, -1, 1e-9);
    EXPECT_DOUBLE_EQ(m.view.horizontal_scale, 50);
    EXPECT_TRUE(m.view.keep_aspect);
    // After Stretch, Zoom Out keeps stretching until Best Fit.
    m.stretch_command(404, 202, 100);
    EXPECT_FALSE(m.view.keep_aspect);
    EXPECT_DOUBLE_EQ(m.view.vertical_scale, 50);
    m.zoom_out_command(404, 404, 100);
    EXPECT_FALSE(m.view.keep_aspect);
    EXPECT_DOUBLE_EQ(m.view.horizontal_scale, 50);
    EXPECT_DOUBLE_EQ(m.view.vertical_scale, 25);
    // The exaggeration dialog's value: 0 becomes 1.
    m.set_exaggeration(0, 404, 404, 100);
    // Setting the exaggeration also ends Stretch, since keep_aspect was false just before.
    EXPECT_DOUBLE_EQ(m.view.exaggeration, 1);
    EXPECT_TRUE(m.view.keep_aspect);
}

TEST_F(PlotWindowModel, RedrawPaintsThePlotIntoTheImage)
{
    plot_window_model m;
    write_sample_plot(in("map.vs6"));
    ASSERT_FALSE(m.load_plot(in("map.vs6"), true).failed());
    QImage image(404, 404, QImage::Format_RGB32);
    m.best_fit(false, image.width(), image.height(), 100);
    m.redraw(image, 100, false);
    EXPECT_TRUE(m.drawn);
    // Best fit at 50 units an inch: the rectangle is 400 x 200 pixels from
    // x 2, its top at row 404 - 100.5 * 2 = 203.
    const auto colour_at = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
    // The pixel lies inside the rectangle but a few pixels above the diagonal, so it shows the
    // fill and not the line. Colours read from the image have red in the highest byte, unlike the
    // plot's own values: blue is 16711680 in the plot and 0x0000FF here.
    EXPECT_EQ(colour_at(100, 350), 0x00FF00u);  // inside: green fill
    EXPECT_EQ(colour_at(100, 100), 0xFFFFFFu);  // above it: white
    // The diagonal from the lower left to the upper right corner is blue.
    int blue_pixels = 0;
    // Searches the column at x 100, the middle of the diagonal, over all rows that the rectangle
    // covers. Not depending on one row leaves room for rounding and line width.
    for (int y = 200; y < 404; ++y)
        if (colour_at(m.view.pixel_x(100, 100), y) == 0x0000FFu) ++blue_pixels;
    EXPECT_GE(blue_pixels, 1);
    // Stretched, the redraw takes the exaggeration from the two scales.
    m.stretch_command(image.width(), image.height(), 100);
    // In the square image the scales are 202 / 4.04 = 50 across and 101 / 4.04 = 25 up, and their
    // ratio is the 2.0 expected here.
    m.redraw(image, 100, false);
    EXPECT_NEAR(m.view.exaggeration, 2.0, 1e-9);
    // An empty plot only clears the image.
    m.plot.Clear();
    // Cleared by hand because the earlier redraws set it; otherwise the last check could not show
    // that an empty plot leaves it false.
    m.drawn = false;
    m.redraw(image, 100, false);
    EXPECT_EQ(colour_at(100, 350), 0xFFFFFFu);
    EXPECT_FALSE(m.drawn);
}

TEST_F(PlotWindowModel, OptionsAreReadForEveryWindow)
{
    // The handle colours are globals that outlive the test, so they are saved here and put back at
    // the end.
    const int32_t old_size = size_drag_handle_colour, old_vertex = vertex_handle_colour;
    settings_store->write_string("VS2D_OPTIONS", "UNDO_LEVELS", "7");
    settings_store->write_string("VS2D_OPTIONS", "SIZE_DRAG_HANDLE", "16711680");
    read_plot_window_options();
    EXPECT_EQ(plot_window_shared_options().undo_levels, 7);
    EXPECT_EQ(size_drag_handle_colour, 16711680);
    EXPECT_EQ(vertex_handle_colour, 65280);
    EXPECT_TRUE(messages->messages.empty());
    // Missing keys: the store's message for each, and 0.
    settings_store = std::make_unique<ini_store>();
    // The options are read again from an empty store. The fixture puts the former store back when
    // the test ends, so this one needs no cleaning up.
    read_plot_window_options();
    EXPECT_EQ(plot_window_shared_options().undo_levels, 0);
    EXPECT_EQ(size_drag_handle_colour, 0);
    // The messages are compared as a whole list, which also fixes the order in which the settings
    // are read.
    EXPECT_EQ(messages->texts(),
              (std::vector<std::string>{"Error: VS2D_OPTIONS:UNDO_LEVELS integer setting is undefined.",
                                        "Error: VS2D_OPTIONS:SIZE_DRAG_HANDLE integer setting is undefined.",
                                        "Error: VS2D_OPTIONS:VERTEX_HANDLE integer setting is undefined."}));
    // The checks above are all EXPECT, so a failed one does not skip this restore and leave zeros
    // for later tests.
    size_drag_handle_colour = old_size;
    vertex_handle_colour = old_vertex;
    plot_window_shared_options() = {};
}

// ---- Opening files ----

struct OpenPlot : PlotWindowModel {
    std::vector<std::string> offered;  // files the open dialog gives, in turn
    std::vector<std::string> converted_names;
    // These count the names handed out and also serve as the index of the next one. A call after
    // the list has run out acts as Cancel and is not counted.
    int open_dialogs = 0, save_dialogs = 0;

    void SetUp() override
    {
        // The base SetUp has to come first because it creates the folder that the script is given.
        // If the script fails, the ASSERT stops the setup and the test body does not run.
        PlotWindowModel::SetUp();
        const std::string script = source_root() + "tests/plotwindow/make_old_plots.py";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + folder + "'").c_str()), 0);
    }
    open_plot_dialogs dialogs()
    {
        open_plot_dialogs d;
        // The lambdas hold a pointer to the fixture, so the returned dialogs may be used only
        // while the test object lives.
        d.choose_file = [this](std::string& chosen) {
            if (open_dialogs >= static_cast<int>(offered.size())) return false;
            chosen = offered[static_cast<size_t>(open_dialogs++)];
            return true;
        };
        d.choose_converted_name = [this](std::string& chosen) {
            if (save_dialogs >= static_cast<int>(converted_names.size())) return false;
            chosen = converted_names[static_cast<size_t>(save_dialogs++)];
            return true;
        };
        return d;
    }
    std::vector<std::string> user_folder_files() const
    {
        // Collects what is left of the ~vs6 temporaries in the user folder; after a conversion,
        // whether it worked or not, the list should be empty.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(user_folder))
            if (e.path().filename().string().starts_with("~vs6")) names.push_back(e.path().string());
        return names;
    }
};

TEST_F(OpenPlot, CurrentPlotOpensAsItIs)
{
    write_sample_plot(in("map.vs6"));
    offered = {in("map.vs6")};
    EXPECT_EQ(choose_plot_to_open(dialogs()), in("map.vs6"));
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(OpenPlot, UnknownFileIsRefusedAndTheDialogComesBack)
{
    test_env::write_file(in("note.txt"), "just a text file\n");
    write_sample_plot(in("map.vs6"));
    // The first two names are refused, each with an error message, and the dialog is asked again
    // after each. The count of 3 confirms that the whole list was used.
    offered = {in("note.txt"), in("missing.vs6"), in("map.vs6")};
    EXPECT_EQ(choose_plot_to_open(dialogs()), in("map.vs6"));
    EXPECT_EQ(open_dialogs, 3);
    EXPECT_EQ(messages->texts(), (std::vector<std::string>{in("note.txt") + " is not a recognized Vistral file.",
                                                           in("missing.vs6") + " is not a recognized Vistral file."}));
    EXPECT_EQ(messages->messages[0].first, dialog_kind::error);
}

TEST_F(OpenPlot, OlderFilesAreConvertedIntoTheChosenName)
{
    struct older_case {
        const char* source;
        const char* question;
    };
    const older_case cases[] = {
        {"s_line.vs6", " is an old Vistral 32-bit, single-precision file.\r\n\r\nDo you want to convert?"},
        {"d_polygon.vs6", "\r\n\r\nThis file needs to be updated to the current format.\r\n\r\nDo you want to convert?"},
        {"e_shapes.vs6", "\r\n\r\nThis file needs to be updated to the current format.\r\n\r\nDo you want to convert?"},
    };
    for (const older_case& c : cases) {
        const std::string source = in(c.source);
        // The contents are read before the conversion, so the comparison afterwards notices any
        // change to the older file.
        const std::string before = test_env::read_file(source);
        const std::string target = in(std::string("new_") + c.source);
        offered = {source};
        converted_names = {target};
        // Both lists are replaced for each case, so the indices have to start again at 0;
        // otherwise the second case would find its list used up and act as cancelled.
        open_dialogs = save_dialogs = 0;
        messages->questions.clear();
        messages->answer = dialog_result::yes;
        EXPECT_EQ(choose_plot_to_open(dialogs()), target) << c.source;
        ASSERT_EQ(messages->questions.size(), 1u);
        EXPECT_EQ(messages->questions[0].text, source + c.question);
        EXPECT_EQ(messages->questions[0].kind, dialog_kind::warning);
        EXPECT_EQ(read_plot_signature(target), plot_signature_current) << c.source;
        EXPECT_EQ(test_env::read_file(source), before);  // the older file is unchanged
        EXPECT_TRUE(user_folder_files().empty()) << "a ~vs6 temporary remains";
        plot_window_model m;
        // The signature check alone would accept a target without objects, so the file is loaded
        // as well and must contain some.
        EXPECT_FALSE(m.load_plot(target, true).failed());
        EXPECT_GT(m.plot.Count(), 0) << c.source;
    }
}

TEST_F(OpenPlot, RefusedConversionLoadsNothing)
{
    offered = {in("d_polygon.vs6")};
    messages->answer = dialog_result::no;
    EXPECT_EQ(choose_plot_to_open(dialogs()), "");
    EXPECT_EQ(save_dialogs, 0);
    // Yes, then Cancel in the save dialog.
    open_dialogs = 0;
    messages->answer = dialog_result::yes;
    EXPECT_EQ(choose_plot_to_open(dialogs()), "");
    EXPECT_EQ(save_dialogs, 0);
    EXPECT_TRUE(user_folder_files().empty());
}

TEST_F(OpenPlot, FailedConversionLeavesTheTargetAlone)
{
    // The target exists beforehand with known contents, so a conversion that wrote straight into
    // it and then failed would be noticed.
    test_env::write_file(in("target.vs6"), "the user's file");
    offered = {in("e_bad_blob.vs6")};
    converted_names = {in("target.vs6")};
    messages->answer = dialog_result::yes;
    EXPECT_EQ(choose_plot_to_open(dialogs()), "");
    EXPECT_EQ(test_env::read_file(in("target.vs6")), "the user's file");
    EXPECT_TRUE(user_folder_files().empty());
    ASSERT_FALSE(messages->messages.empty());
    // The text of the last message has to name the file that could not be converted.
    EXPECT_NE(messages->messages.back().second.find("e_bad_blob.vs6"), std::string::npos);
}

} // namespace
