// APPEND_2D: the host's drawing followed by the parasite's, in the host
// itself when the output is the host and in a copy otherwise (an older
// output replaced, the host left alone), shown at zoom 1 on 0.9 of the
// work area; a parasite that is no plot is an error naming it and shows
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "diagramprograms/e1_object.h"
#include "plotfile/compound_writer.h"
#include "tests/plotfile/plot_replay_support.h"
#include "tests/support/test_env.h"

namespace {

const std::string tables_folder = std::string(OV_SOURCE_DIR) + "/System/";

struct shown_call {
    std::string file;
    double width, height, scale;
};

struct Append2d : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string folder, host, parasite;
    std::vector<shown_call> shown;

    void SetUp() override
    {
        folder = test_env::make_folder("append_2d");
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", tables_folder + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", tables_folder + "ov_sym.sym");
        messages = std::make_unique<message_scope>();
        host = folder + "host.vs6";
        parasite = folder + "parasite.vs6";
        write_frame(host, 0, 0, 10, 5);
        write_frame(parasite, 20, 20, 30, 25);
        register_routine(routine::show_plot_window, [this](const std::string& file, double w, double h, double s) {
            shown.push_back({file, w, h, s});
        });
    }
    void TearDown() override
    {
        unregister_routine(routine::show_plot_window.name);
        messages.reset();
        settings_store = std::move(saved_store);
    }

    static void write_frame(const std::string& file, double x1, double y1, double x2, double y2)
    {
        g_object w(tables_folder + "ov_pat.pat", tables_folder + "ov_sym.sym");
        w.begin_plot(file);
        rectangle_fields frame;
        w.write_rectangle(0, x1, y1, x2, y2, frame, true);
        w.finish();
    }
    // The first corner of each frame drawn by the plot, in order.
    static std::vector<std::string> frames_of(const std::string& file)
    {
        replay_test::recording_sink sink;
        sink.file_name = file;
        sink.replay();
        std::vector<std::string> corners;
        for (const replay_test::event& e : sink.events)
            if (e.kind == "rectangle" && !e.pts.empty()) corners.push_back(replay_test::point_text(e.pts.front()));
        return corners;
    }
};

TEST_F(Append2d, TheParasiteFollowsTheHostInTheOutput)
{
    const std::vector<std::string> host_frames = frames_of(host);
    const std::vector<std::string> parasite_frames = frames_of(parasite);
    ASSERT_EQ(host_frames.size(), 1u);
    ASSERT_EQ(parasite_frames.size(), 1u);
    std::vector<std::string> joined = host_frames;
    joined.insert(joined.end(), parasite_frames.begin(), parasite_frames.end());

    // Into a copy, over an older output.
    const std::string output = folder + "joined.vs6";
    write_frame(output, 50, 50, 60, 60);
    EXPECT_FALSE(e1_object().append_2d(host, parasite, output).failed());
    EXPECT_EQ(frames_of(output), joined);
    EXPECT_EQ(frames_of(host), host_frames) << "the host is left as it was";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].file, output);
    EXPECT_EQ((std::vector<double>{shown[0].width, shown[0].height, shown[0].scale}), (std::vector<double>{0.9, 0.9, 1}));

    // Into the host itself, named another way.
    EXPECT_FALSE(e1_object().append_2d(host, parasite, folder + "./host.vs6").failed());
    EXPECT_EQ(frames_of(host), joined);
    EXPECT_FALSE(std::filesystem::exists(folder + "host.vs6.tmp"));
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(Append2d, AParasiteThatIsNoPlotShowsNothing)
{
    test_env::write_file(parasite, "not a plot");
    // The failure is given back for the command to show.
    const io_error failure = e1_object().append_2d(host, parasite, host);
    EXPECT_TRUE(failure.failed());
    EXPECT_NE(failure.text.find("parasite.vs6"), std::string::npos) << failure.text;
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(frames_of(host).size(), 1u);
}

} // namespace
