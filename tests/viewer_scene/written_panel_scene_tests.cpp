// A scene written by the main program's scene writer (through
// tests/tools/fence_panel_scene_tool: one model fence panel and one
// stratigraphic unit), validated against the DTD and read by the viewer:
// the panel grid's first and last nodes stand on its corners, its node
// spacing is the world's, and every node holds the model value nearest to
// where the viewer puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/strat_units.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/xml_scene_reader.h"

namespace {

class WrittenPanelScene : public ::testing::Test {
protected:
    void SetUp() override { scene_hooks().dtd_file = scene_test::source_dtd(); }
    void TearDown() override { test_env::reset_services(); }
};

template <class Kind>
const Kind* find_object(const scene_node& node)
{
    if (const auto* found = dynamic_cast<const Kind*>(node.object.get())) return found;
    for (const auto& child : node.children)
        if (const Kind* found = find_object<Kind>(*child)) return found;
    return nullptr;
}

TEST_F(WrittenPanelScene, PanelGridNodesStandWhereTheModelValuesWereCut)
{
    // The tool runs in a folder of its own and is given a project folder
    // inside another: it leaves both folders around them as it found them,
    // its temporaries and their record belonging in the project folder.
    const std::string outside = test_env::make_folder("outside");
    std::string folder = outside + "written";
    std::filesystem::create_directory(folder);
    const std::string working = test_env::make_folder("working");
    int status = -1;
    std::string scene_file = test_env::command_output(
        "cd '" + working + "' && " + std::string(OV_FENCE_PANEL_TOOL) + " '" + folder + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << scene_file;
    EXPECT_TRUE(std::filesystem::is_empty(working));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1) << "only the project folder";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".tmp") || name.starts_with("TempFiles_")) << name;
    }
    while (!scene_file.empty() && scene_file.back() == '\n') scene_file.pop_back();
    // The DOCTYPE names the DTD beside the writing program, which the
    // tool does not have; the source DTD validates.
    int lint_status = -1;
    const std::string lint = test_env::command_output(
        "xmllint --noout --nonet --dtdvalid '" + scene_test::source_dtd() + "' '" + scene_file + "' 2>&1", &lint_status);
    EXPECT_EQ(lint_status, 0) << lint;
    EXPECT_EQ(lint.find("error"), std::string::npos) << lint;

    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(scene_file, false));
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];

    const T3DVerticalGrid* panel = find_object<T3DVerticalGrid>(scene.tree.data_node());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Placed());
    // A 500 long panel over cells of 50 x 50 in 15 steps; 11 layers.
    ASSERT_EQ(panel->NX, 15);
    ASSERT_EQ(panel->NY, 10);
    // The viewer's vertices: x easting, y elevation, z northing.
    const auto position = [&](int i, int j) {
        return std::array<double, 3>{panel->CornerA.x + i * panel->ColumnStepX, panel->CornerB.y + j * panel->RowStep,
                                     panel->CornerA.z + i * panel->ColumnStepY};
    };
    const auto near = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::abs(a[0] - b[0]) < 1e-6 && std::abs(a[1] - b[1]) < 1e-6 && std::abs(a[2] - b[2]) < 1e-6;
    };
    // First node at the start of the panel on the lowest layer, last at
    // its end on the top layer.
    EXPECT_TRUE(near(position(0, 0), {100, 0, 200}));
    EXPECT_TRUE(near(position(15, 10), {400, 100, 600}));
    // The grid's own spacings are the world's: one layer, one slice step.
    EXPECT_NEAR(panel->RowStep, 10, 1e-9);
    EXPECT_NEAR(panel->RowStep, panel->YSpacing, 1e-9);
    EXPECT_NEAR(std::hypot(panel->ColumnStepX, panel->ColumnStepY), panel->XSpacing, 1e-9);
    // Every node holds the voxel nearest to where it is drawn.
    for (int i = 0; i <= panel->NX; ++i)
        for (int j = 0; j <= panel->NY; ++j) {
            const std::array<double, 3> p = position(i, j);
            const double want = 10000 * std::nearbyint(p[0] / 50) + 100 * std::nearbyint(p[2] / 50) +
                                std::nearbyint(p[1] / 10);
            EXPECT_EQ(panel->Nodes.at(i, j).Value, want) << i << " " << j;
        }

    const T3DStratUnit* unit = find_object<T3DStratUnit>(scene.tree.data_node());
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->Loaded);
    EXPECT_TRUE(unit->Sides);
    EXPECT_DOUBLE_EQ(unit->MinThickness, 0.5);
}

} // namespace
