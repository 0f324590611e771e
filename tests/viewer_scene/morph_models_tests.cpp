// Morphing models: frames between two models, forward and back, the end
// with and without repeat, a step file of other dimensions, null nodes,
// the information lines and the element read, written and read back.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/model_test_support.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

using model_test::model_text;

// Steps a morphing model through the frames between small model files and compares node values
// with hand-worked interpolation. The fixture writes the files before each test, and make() hangs
// a model on the tree, fills in its steps, rewinds and colours it. The tests then move it with
// NextFrame and PrevFrame, which change the node values in place, so each check depends on the
// moves before it. The last test builds its models through the XML reader instead.
class MorphModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        folder = test_env::make_folder("morph");
        // The extent is global, so without this it would still cover the models of an earlier
        // test.
        extent_reset_empty(g_load_extent);
        // A: node [i][j][k] = i + j + k; B: 3 more everywhere; B's node
        // [1][1][1] is missing.
        write("a.mod", [](int i, int j, int k) { return i + j + k; });
        // Indices run from 0 to 1, so only node [1][1][1] adds up to 3. It gets the missing-value
        // mark and the other seven get A's value plus 3.
        write("b.mod", [](int i, int j, int k) { return i + j + k == 3 ? -1e27 : i + j + k + 3.0; });
        // The count is the highest node index, so this model has three nodes along x where the
        // others have two.
        test_env::write_file(folder + "/wide.mod", model_text({0, 1, 2}, {0, 1, 1}, {0, 1, 1}, [](int, int, int) { return 0; }));
    }
    void TearDown() override { test_env::reset_services(); }
    // Writes a model with two nodes along each axis, eight in all, at unit spacing from 0.
    void write(const std::string& name, const std::function<double(int, int, int)>& f)
    {
        test_env::write_file(folder + "/" + name, model_text({0, 1, 1}, {0, 1, 1}, {0, 1, 1}, f));
    }
    // Steps given as (file, frames); rewound and coloured as the reader does.
    T3DMorphModel& make(const std::vector<TMorphStep>& steps)
    {
        // The node in root owns the model, so the returned reference stays good until the fixture
        // goes.
        scene_node* n = root.add_child("morph");
        n->object = std::make_unique<T3DMorphModel>(n, "M");
        auto& m = static_cast<T3DMorphModel&>(*n->object);
        // Takes the place of missing nodes in the interpolation, so it is set before the rewind.
        m.NullValue = 20;
        m.IsoLevel = 2;
        for (TMorphStep s : steps) {
            s.FileName = folder + "/" + s.FileName;
            m.Steps.push_back(s);
            // A step counts for its in-between frames and for the model itself: steps with 2 and 0
            // frames give 3 + 1 = 4.
            m.TotalFrames += s.Frames + 1;
        }
        m.StepCount = static_cast<int32_t>(m.Steps.size());
        m.Rewind();
        m.BuildColorTable();
        m.ApplyColors();
        return m;
    }
    std::string folder;
    scene_node root;
};

TEST_F(MorphModels, FramesBetweenTwoModels)
{
    T3DMorphModel& m = make({{"a.mod", 2}, {"b.mod", 0}});
    ASSERT_TRUE(m.Loaded);
    EXPECT_EQ(m.TotalFrames, 4);
    EXPECT_EQ(m.FrameNumber, 1);
    EXPECT_FALSE(m.PrevFrame());   // right after a rewind
    struct row {
        int frame;
        // Two in-between frames make three equal moves from A to B. The corner goes from 1 to 4 in
        // steps of 1, the missing node from 3 to 20 in steps of 17 / 3: 8.67, 14.33, 20.
        double corner, missing;   // node [1][0][0] and node [1][1][1]
    } rows[] = {{2, 2, 3 + 17.0 / 3}, {3, 3, 3 + 34.0 / 3}, {4, 4, 20}};
    for (const row& r : rows) {
        ASSERT_TRUE(m.NextFrame(false));
        EXPECT_EQ(m.FrameNumber, r.frame);
        EXPECT_NEAR(m.Nodes.at(1, 0, 0).Value, r.corner, 1e-12) << r.frame;
        // The missing node of B moves towards NullValue.
        EXPECT_NEAR(m.Nodes.at(1, 1, 1).Value, r.missing, 1e-12) << r.frame;
    }
    // Without repeat the last frame holds: the call fails and the frame number stays at 4.
    EXPECT_FALSE(m.NextFrame(false));
    EXPECT_EQ(m.FrameNumber, 4);
    ASSERT_TRUE(m.NextFrame(true));   // repeat: back to A
    EXPECT_EQ(m.FrameNumber, 1);
    EXPECT_EQ(m.Nodes.at(1, 0, 0).Value, 1);
}

TEST_F(MorphModels, ForwardTwoAndBackTwoGiveTheStart)
{
    write("c.mod", [](int i, int, int) { return 10.0 * i; });
    // Frame 1 is A, 3 is B and 6 is C, with one frame between A and B and two between B and C.
    T3DMorphModel& m = make({{"a.mod", 1}, {"b.mod", 2}, {"c.mod", 0}});
    std::vector<double> start;
    for (const TGridNode& n : m.Nodes.all()) start.push_back(n.Value);
    // Across the first model change and back.
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(m.NextFrame(false));
    // Three moves lead to frame 4, the first one past B, so the model now runs from step 1 to step
    // 2.
    EXPECT_EQ(m.CurrentStep, 1);
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(m.PrevFrame()) << n;
    EXPECT_EQ(m.FrameNumber, 1);
    EXPECT_EQ(m.CurrentStep, 0);
    // Compared with a tolerance, as stepping there and back may leave rounding errors.
    for (size_t n = 0; n < start.size(); ++n) EXPECT_NEAR(m.Nodes.all()[n].Value, start[n], 1e-12);
    EXPECT_FALSE(m.PrevFrame());
    // On to C: frames 2 and 3 reach B, 4 to 6 reach C.
    while (m.NextFrame(false)) {
    }
    EXPECT_EQ(m.FrameNumber, m.TotalFrames);
    EXPECT_NEAR(m.Nodes.at(1, 0, 0).Value, 10, 1e-12);
}

TEST_F(MorphModels, StepOfOtherDimensionsStopsTheAnimation)
{
    // No in-between frames, so each move lands directly on the next model: B is frame 2 and the
    // wide one would be frame 3.
    T3DMorphModel& m = make({{"a.mod", 0}, {"b.mod", 0}, {"wide.mod", 0}});
    ASSERT_TRUE(m.NextFrame(false));   // at B
    const double shown = m.Nodes.at(1, 0, 0).Value;
    // Opened after the good move, so the count below covers the failing move alone.
    message_scope messages;
    EXPECT_FALSE(m.NextFrame(false));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "The dimensions of the model [" + folder + "/wide.mod] doesn't match the initial model size.");
    // A refused step leaves the model as it was: same values, same frame, same step. The step is
    // still 0 at B, since it only advances on leaving B.
    EXPECT_EQ(m.Nodes.at(1, 0, 0).Value, shown);
    EXPECT_EQ(m.FrameNumber, 2);
    EXPECT_EQ(m.CurrentStep, 0);
}

TEST_F(MorphModels, InformationLines)
{
    T3DMorphModel& m = make({{"a.mod", 2}, {"b.mod", 0}});
    m.NextFrame(false);
    std::vector<std::string> lines;
    m.AddInfoLines(lines);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Frame = 2");
    // Between two models the line names the one the morph started from.
    EXPECT_EQ(lines[1], "Model = " + folder + "/a.mod");
    EXPECT_EQ(lines[2], "  Model Step = 0");
    EXPECT_EQ(lines[3], "  X Nodes    = 2");
    EXPECT_EQ(lines[6].rfind("  Max Value  = ", 0), 0u);
    // Node [0][0][0] goes from 0 to 3 in three moves, so at frame 2 the minimum is 1. Only the
    // start of the line is compared.
    EXPECT_EQ(lines[7].rfind("  Min Value  = 1", 0), 0u) << lines[7];
}

TEST_F(MorphModels, SceneRoundTrip)
{
    // Wraps the given steps in a complete scene, so the two files below differ in their steps
    // alone.
    const auto scene_text = [](const std::string& steps) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
               "<MORPH_MODEL Enabled=\"y\"><NAME>Flow</NAME><DRAW_TYPE Draw_Type=\"dsSolid\"/>"
               "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><MIN_MAX_INTERVAL><MINIMUM_VALUE>0</MINIMUM_VALUE>"
               "<MAXIMUM_VALUE>9</MAXIMUM_VALUE></MIN_MAX_INTERVAL></COLOR_SCHEME><ISOLEVEL>2.5</ISOLEVEL>"
               "<NULL_VALUE>20</NULL_VALUE>" + steps + "</MORPH_MODEL></GROUP></V3D>\n";
    };
    test_env::write_file(folder + "/one.xml", scene_text("<MODEL_STEP MNAME=\"a.mod\" STEPS=\"2\"/>"
                                                         "<MODEL_STEP MNAME=\"\" STEPS=\"1\"/>"));
    {
        scene_document scene;
        message_scope messages;
        scene_xml_reader(scene).LoadXMLScene(folder + "/one.xml", false);
        EXPECT_TRUE(scene.tree.data_node().children.empty());   // one good step: dropped
    }
    test_env::write_file(folder + "/two.xml", scene_text("<MODEL_STEP MNAME=\"a.mod\" STEPS=\"2\"/>"
                                                         "<MODEL_STEP MNAME=\"b.mod\" STEPS=\"0\"/>"));
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/two.xml", false));
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    const auto& m = static_cast<const T3DMorphModel&>(*scene.tree.data_node().children.at(0)->object);
    EXPECT_EQ(m.TotalFrames, 4);
    // The colour range's upper end comes from the element's MAXIMUM_VALUE.
    EXPECT_EQ(m.StartColorMax, 9);
    // At frame 1 the values run from 0 to 3, so the level 2.5 cuts off the corner [1][1][1] and
    // there must be a surface.
    EXPECT_GT(m.TriangleCount, 0);
    const std::string saved = folder + "/saved.xml";
    scene_document again;
    // An ASSERT inside the helper only leaves the helper; this wrapper makes its failure stop the
    // test too.
    ASSERT_NO_FATAL_FAILURE(model_test::save_lint_and_reload(scene, saved, again));
    const std::string written = test_env::read_file(saved);
    // The model files are named in the steps alone, so no separate model name may be written.
    EXPECT_EQ(written.find("MODEL_NAME"), std::string::npos);
    EXPECT_NE(written.find("MNAME=\"b.mod\""), std::string::npos);
    const auto& b = static_cast<const T3DMorphModel&>(*again.tree.data_node().children.at(0)->object);
    ASSERT_EQ(b.StepCount, 2);
    EXPECT_EQ(b.Steps[0].Frames, 2);
    EXPECT_EQ(b.IsoLevel, 2.5);
    EXPECT_EQ(b.NullValue, 20);
}

} // namespace
