// The morphing model's player: steps, the end with and without repeat,
// stopping on a step button, and the timer interval of the frame rate.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/morph_player.h"

namespace {

struct MorphPlayer : ::testing::Test {
    void SetUp() override
    {
        folder = test_env::make_folder("morph_player");
        for (const auto& [name, add] : {std::pair{"a.mod", 0.0}, std::pair{"b.mod", 1.0}}) {
            std::string s = "0\n10\n10\n1\n0\n10\n10\n1\n0\n10\n10\n1\n";
            for (int k = 0; k <= 1; ++k)
                for (int j = 0; j <= 1; ++j)
                    for (int i = 0; i <= 1; ++i) s += std::to_string(i + j + k + add) + "\n";
            test_env::write_file(folder + name, s);
        }
        node = root.add_child("Flow");
        node->object = std::make_unique<T3DMorphModel>(node, "Flow");
        model = static_cast<T3DMorphModel*>(node->object.get());
        model->IsoLevel = 1.5;
        // A to B in two in-between frames: four frames in all.
        model->Steps = {{folder + "a.mod", 2}, {folder + "b.mod", 0}};
        model->StepCount = 2;
        model->TotalFrames = 4;
        model->Rewind();
    }
    void TearDown() override { test_env::reset_services(); }
    std::string folder;
    scene_node root;
    scene_node* node = nullptr;
    T3DMorphModel* model = nullptr;
};

} // namespace

TEST_F(MorphPlayer, PlayingStopsAtTheEndUnlessItRepeats)
{
    ASSERT_TRUE(model->Loaded);
    int changes = 0;
    morph_player player(*model, [&] { ++changes; });
    player.Play(2);
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.interval(), 500);
    for (int tick = 0; tick < 3; ++tick) player.Tick();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(model->FrameNumber, 4);
    player.Tick();  // at the last frame
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(changes, 3);

    player.repeat = true;
    player.Play(2);
    player.Tick();  // wraps to the first frame
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(model->FrameNumber, 1);
    // A step button stops the player.
    player.Next();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(model->FrameNumber, 2);
    player.Previous();
    EXPECT_EQ(model->FrameNumber, 1);
    player.Previous();  // nothing before the first frame
    EXPECT_EQ(model->FrameNumber, 1);
    player.Next();
    player.Rewind();
    EXPECT_EQ(model->FrameNumber, 1);
}

TEST(MorphPlayInterval, ThousandDivTheRate)
{
    for (const auto& [rate, interval] : {std::pair{2, 500}, std::pair{3, 333}, std::pair{1, 1000},
                                         std::pair{999, 1}, std::pair{0, 1000}})
        EXPECT_EQ(morph_play_interval(rate), interval) << rate;
}
