// The vertical grid and stratigraphic unit elements: their layouts under a
// comma-decimal locale, validated against the viewer's DTD, and the
// extents they widen (the corners; both unit grids with their z ranges).
#include "tests/striplogs/scene_test_support.h"

using namespace scene_test;

namespace {

TEST_F(Scene, VerticalGridStandsBetweenItsCornersInTheExtents)
{
    comma_locale german;
    v3d_object scene;
    scene.write_vertical_grid("Fence_1.grd", project + "/Fence_1.grd", "", 2, {100, 200, 110}, {400, 600, -5}, 1.5,
                              9);
    const scene_extents box = scene.extents();
    EXPECT_EQ((std::vector<double>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}),
              (std::vector<double>{100, 200, -5, 400, 600, 110}));
    const std::string file = finished(scene);
    expect_valid(file);
    expect_block(raw_lines(file), {
                                      "      <VERTGRID Enabled=\"y\">",
                                      "         <NAME>Fence_1.grd</NAME>",
                                      // Inside the scene's folder: named relative to it.
                                      "         <GRID_NAME>Fence_1.grd</GRID_NAME>",
                                      "         <FILL_TYPE Fill_Type=\"ftSolid\">",
                                      "            <POINT_SIZE>1</POINT_SIZE>",
                                      "            <LINE_WIDTH>1</LINE_WIDTH>",
                                      "         </FILL_TYPE>",
                                      "         <COLOR_SCHEME Scheme=\"gcCold2Hot\">",
                                      "            <FILENAME></FILENAME>",
                                      "            <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>",
                                      "            <COLOR Red=\"0\" Green=\"0\" Blue=\"128\"/>",
                                      "            <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>",
                                      "            <MIN_MAX_INTERVAL>",
                                      "               <MINIMUM_VALUE>1.500000</MINIMUM_VALUE>",
                                      "               <MAXIMUM_VALUE>9.000000</MAXIMUM_VALUE>",
                                      "               <INTERVAL>5.000000</INTERVAL>",
                                      "            </MIN_MAX_INTERVAL>",
                                      "         </COLOR_SCHEME>",
                                      "         <SMOOTH_FILL Enabled=\"y\"/>",
                                      "         <TRANSPARENCY>1.0</TRANSPARENCY>",
                                      "         <CORNERS>",
                                      "            " + vertex(100, 200, 110),
                                      "            " + vertex(400, 600, -5),
                                      "         </CORNERS>",
                                      "      </VERTGRID>",
                                  });
}

TEST_F(Scene, StratUnitNamesBothGridsAndIsWidenedByThem)
{
    comma_locale german;
    // Nodes 10..18 over x 100..120, y 200..240; the base grid lies 50
    // lower and reaches further east.
    const std::string top = write_grid("Sand_Top.grd", false);
    grid_dimensions d;
    d.xmin = 90, d.xspacing = 20, d.ncols = 3;
    d.ymin = 200, d.yspacing = 20, d.nrows = 3;
    grid_object base_grid;
    base_grid.set_dimensions(d);
    base_grid.initialize(-40);
    base_grid.set_node(2, 2, -32);
    const std::string base = project + "/Sand_Base.grd";
    ASSERT_FALSE(base_grid.save_to_file(base));

    v3d_object scene;
    EXPECT_FALSE(scene.write_strat_unit("Sand", "Sand_Top.grd", base, true, 65535, false, 0.7, 0.25, 0.3));
    const scene_extents box = scene.extents();
    EXPECT_EQ((std::vector<double>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}),
              (std::vector<double>{90, 200, -40, 130, 240, 18}));
    const std::string file = finished(scene);
    expect_valid(file);
    expect_block(raw_lines(file), {
                                      "      <STRATUNIT Enabled=\"y\">",
                                      "         <NAME>Sand</NAME>",
                                      "         <TOP_GRID>Sand_Top.grd</TOP_GRID>",
                                      "         <BASE_GRID>Sand_Base.grd</BASE_GRID>",
                                      "         <SIDES Enabled=\"y\"/>",
                                      "         <COLOR Red=\"255\" Green=\"255\" Blue=\"0\"/>",
                                      "         <FILL_TYPE Fill_Type=\"ftSolid\">",
                                      "            <POINT_SIZE>1</POINT_SIZE>",
                                      "            <LINE_WIDTH>1</LINE_WIDTH>",
                                      "         </FILL_TYPE>",
                                      "         <SMOOTH_FILL Enabled=\"n\"/>",
                                      "         <TRANSPARENCY>0.7</TRANSPARENCY>",
                                      "         <MIN_THICK>",
                                      "            <HEIGHT>0.250000</HEIGHT>",
                                      "            <TRANSPARENCY>0.3</TRANSPARENCY>",
                                      "         </MIN_THICK>",
                                      "      </STRATUNIT>",
                                  });
    (void)top;
}

TEST_F(Scene, StratUnitWithAMissingGridIsWrittenAndTheFailureReturned)
{
    write_grid("Clay_Top.grd", false);
    v3d_object scene;
    const io_error e = scene.write_strat_unit("Clay", "Clay_Top.grd", "Clay_Base.grd", false, 0, true, 1, 0, 1);
    EXPECT_TRUE(e);
    EXPECT_NE(e.text.find("Clay_Base.grd"), std::string::npos) << e.text;
    // The top grid still widened the extents.
    EXPECT_DOUBLE_EQ(scene.extents().max.z, 18);
    const std::string file = finished(scene);
    expect_valid(file);
    EXPECT_TRUE(contains_line(raw_lines(file), "         <BASE_GRID>Clay_Base.grd</BASE_GRID>"));
}

} // namespace
