// Coloured grids and a colour legend rendered by the main window under
// xvfb-run with Mesa's software driver and read back from the panel: the
// bands run from the cold to the hot end across the grid, the legend's bar
// shows over the view, and the frame matches its reference picture
// (ImageMagick's compare, a few per cent of fuzz for the driver).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/render_test_support.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"

namespace {

// Pixels near a colour (each channel within 40).
struct spot {
    double x = 0, y = 0;
    int count = 0;
};
spot find(const QImage& image, QRgb colour, int x_from = 0)
{
    spot s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x_from; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                std::abs(qBlue(p) - qBlue(colour)) < 40) {
                s.x += x;
                s.y += y;
                ++s.count;
            }
        }
    if (s.count > 0) s.x /= s.count, s.y /= s.count;
    return s;
}

using GridRender = viewer_render_test;

TEST_F(GridRender, BandedElevationGridAndColourBar)
{
    SKIP_WITHOUT_GL();
    // z = x over 21 x 11 nodes: values 0 to 100 from west to east.
    std::string grid = "0\n0\n20\n10\n5\n5\n";
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) grid += std::to_string(i * 5) + "\n";
    test_env::write_file(folder_ + "/ramp.grd", grid);
    test_env::write_file(folder_ + "/grids.xml",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
                         "<V3D><TABLES/><LEGENDS><LEGEND Enabled=\"y\"><NAME>Z</NAME>"
                         "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><MIN_MAX_INTERVAL><MINIMUM_VALUE>0</MINIMUM_VALUE>"
                         "<MAXIMUM_VALUE>100</MAXIMUM_VALUE><INTERVAL>25</INTERVAL></MIN_MAX_INTERVAL></COLOR_SCHEME>"
                         "<FONT><NAME>Liberation Sans</NAME><SIZE>8</SIZE><COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>"
                         "</FONT><LOCATION LocType=\"Left\"/><SCALER>1</SCALER></LEGEND></LEGENDS>"
                         "<GROUP><ELEVGRID Enabled=\"y\"><NAME>Ramp</NAME><GRID_NAME>ramp.grd</GRID_NAME>"
                         "<FILL_TYPE Fill_Type=\"ftSolid\"/><COLOR_SCHEME Scheme=\"gcCold2Hot\">"
                         "<QUALITY QualityType=\"cq16\"/></COLOR_SCHEME></ELEVGRID></GROUP></V3D>\n");
    TVistral3D& window = start_window(640, 480);
    ASSERT_TRUE(window.OpenScene(folder_ + "/grids.xml", 1, false));
    scene_tree& tree = window.scene().tree;
    for (int position : {scene_tree::orientation, scene_tree::axes, scene_tree::world_outline, scene_tree::labels})
        tree.fixed(position).checked = false;
    window.scene().background_color = 0xFFFFFF;
    window.SelectViewClick(180, 90);   // plan view from above: east to the right
    window.Redraw();
    const QImage image = window.gl_panel()->grabFramebuffer();
    image.save(QString::fromStdString(folder_ + "/frame.png"));
    // OV_SAVE_FRAMES names a folder that keeps the frame (to renew the
    // reference picture after a deliberate change of the drawing).
    if (const char* keep = std::getenv("OV_SAVE_FRAMES")) image.save(QString(keep) + "/banded_elevation_grid.png");
    // Beyond the legend's quarter: magenta (cold, west) left of red (hot, east).
    const int right_of_legend = image.width() / 4;
    const spot cold = find(image, qRgb(255, 0, 255), right_of_legend);
    const spot hot = find(image, qRgb(255, 13, 0), right_of_legend);
    ASSERT_GT(cold.count, 20);
    ASSERT_GT(hot.count, 20);
    EXPECT_LT(cold.x, hot.x);
    // The legend's bar at the left edge shows the hot end too.
    const QImage left = image.copy(0, 0, right_of_legend, image.height());
    EXPECT_GT(find(left, qRgb(255, 13, 0)).count, 10);

    const std::string reference = std::string(OV_SOURCE_DIR) + "/tests/data/viewer/banded_elevation_grid.png";
    EXPECT_LT(differing_pixels(folder_ + "/frame.png", reference, 10), image.width() * image.height() / 100.0);
}

// A flat grid coloured by the lithology table (lower rows sand, upper
// clay), a vertical grid whose first corner lies above the second, a
// drape whose black pixels the mask colour 0 takes out, and a pattern
// legend of the table.
TEST_F(GridRender, FlatVerticalDrapeAndPatternLegend)
{
    SKIP_WITHOUT_GL();
    std::string lith = "0\n0\n4\n4\n5\n5\n";
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) lith += j < 2 ? "1\n" : "2\n";
    test_env::write_file(folder_ + "/lith.grd", lith);
    test_env::write_file(folder_ + "/wall.grd", "0\n0\n1\n1\n1\n1\n0\n10\n0\n10\n");
    // The drape: a level square south of the sheet.
    test_env::write_file(folder_ + "/drape.grd", "0\n-30\n1\n1\n20\n20\n5\n5\n5\n5\n");
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::black);
    for (int y = 0; y < 8; ++y) photo.setPixel(y, y, qRgb(0, 160, 0));
    ASSERT_TRUE(photo.save(QString::fromStdString(folder_ + "/photo.bmp")));
    test_env::write_file(
        folder_ + "/mixed.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n<V3D><TABLES>"
        "<TABLE NAME=\"Lithology\" Type=\"LITHOLOGY\">"
        "<LEGEND_ENTRY Show_In_Legend=\"y\" GValue=\"1\"><NAME>Sand</NAME><BG_COLOR Red=\"255\" Green=\"200\" Blue=\"0\"/></LEGEND_ENTRY>"
        "<LEGEND_ENTRY Show_In_Legend=\"y\" GValue=\"2\"><NAME>Clay</NAME><BG_COLOR Red=\"0\" Green=\"0\" Blue=\"200\"/></LEGEND_ENTRY>"
        "</TABLE></TABLES><LEGENDS><PATLEGEND Enabled=\"y\" Type=\"Lithology\"><NAME>Rocks</NAME>"
        "<FONT><NAME>Liberation Sans</NAME><SIZE>8</SIZE><COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/></FONT>"
        "<LOCATION LocType=\"Right\"/><SCALER>1</SCALER><FRAME Enabled=\"y\"/></PATLEGEND></LEGENDS><GROUP>"
        "<FLATGRID Enabled=\"y\"><NAME>Lith</NAME><GRID_NAME>lith.grd</GRID_NAME><FILL_TYPE Fill_Type=\"ftSolid\"/>"
        "<COLOR_SCHEME Scheme=\"gcLithology\"/><ELEVATION>0</ELEVATION></FLATGRID>"
        "<VERTGRID Enabled=\"y\"><NAME>Wall</NAME><GRID_NAME>wall.grd</GRID_NAME><FILL_TYPE Fill_Type=\"ftSolid\"/>"
        "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><QUALITY QualityType=\"cq16\"/></COLOR_SCHEME><CORNERS>"
        "<VERTEX_3D><X>0</X><Y>25</Y><Z>10</Z></VERTEX_3D><VERTEX_3D><X>20</X><Y>25</Y><Z>0</Z></VERTEX_3D>"
        "</CORNERS></VERTGRID>"
        "<IMAGE_DRAPE Enabled=\"y\"><NAME>Photo</NAME><BITMAP_NAME>photo.bmp</BITMAP_NAME><GRID_NAME>drape.grd</GRID_NAME>"
        "<MASK_COLOR Enabled=\"y\" Red=\"0\" Green=\"0\" Blue=\"0\"/></IMAGE_DRAPE>"
        "</GROUP></V3D>\n");
    TVistral3D& window = start_window(640, 480);
    ASSERT_TRUE(window.OpenScene(folder_ + "/mixed.xml", 1, false));
    ASSERT_EQ(window.scene().tree.data_node().children.size(), 3u) << (scope_.texts().empty() ? "" : scope_.texts()[0]);
    scene_tree& tree = window.scene().tree;
    for (int position : {scene_tree::orientation, scene_tree::axes, scene_tree::world_outline, scene_tree::labels})
        tree.fixed(position).checked = false;
    window.scene().background_color = 0xFFFFFF;
    window.SelectViewClick(180, 30);
    window.Redraw();
    const QImage image = window.gl_panel()->grabFramebuffer();
    if (const char* keep = std::getenv("OV_SAVE_FRAMES")) image.save(QString(keep) + "/flat_vertical_drape.png");
    image.save(QString::fromStdString(folder_ + "/frame.png"));
    // Sand and clay of the flat grid and of the legend's boxes.
    EXPECT_GT(find(image, qRgb(255, 200, 0)).count, 50);
    EXPECT_GT(find(image, qRgb(0, 0, 200)).count, 50);
    const int legend_x = image.width() * 3 / 4;
    EXPECT_GT(find(image.copy(legend_x, 0, image.width() - legend_x, image.height()), qRgb(255, 200, 0)).count, 20);
    // The drape's green diagonal shows; its black pixels do not.
    EXPECT_GT(find(image, qRgb(0, 160, 0)).count, 3);
    EXPECT_EQ(find(image, qRgb(0, 0, 0)).count < image.width() * image.height() / 50, true);
    const std::string reference = std::string(OV_SOURCE_DIR) + "/tests/data/viewer/flat_vertical_drape.png";
    EXPECT_LT(differing_pixels(folder_ + "/frame.png", reference, 10), image.width() * image.height() / 100.0);
}

} // namespace
