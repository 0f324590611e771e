// The solid kinds rendered by the main window under xvfb-run with Mesa's
// software driver into the panel's framebuffer object and read back:
// voxels, node planes, three slices, an isosurface with contoured caps and
// a stratigraphic unit with its sides. Each frame is checked on its
// pixels (the object shows, banded where it should be) and against its
// golden (the tests' golden-file checker); OV_UPDATE_GOLDEN=1 writes the
// goldens into the source tree instead.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <set>

#include "tests/support/test_env.h"
#include "tests/viewer_ui/render_test_support.h"
#include "tests/support/golden_files.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"

namespace {

std::string model_file(int n, double (*value)(int, int, int))
{
    std::string s;
    for (int a = 0; a < 3; ++a) s += "0\n" + std::to_string(n - 1) + "\n1\n" + std::to_string(n - 1) + "\n";
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) s += std::to_string(value(i, j, k)) + "\n";
    return s;
}

std::string scene(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n<V3D><TABLES/><LEGENDS/><GROUP>" +
           body + "</GROUP></V3D>\n";
}

const char* const ramp = "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><QUALITY QualityType=\"cq16\"/></COLOR_SCHEME>";

struct picture_facts {
    int drawn = 0;   // pixels not of the white background
    int hues = 0;    // hue steps of 30 degrees among the saturated pixels
};
picture_facts facts(const QImage& image)
{
    picture_facts f;
    std::set<int> hues;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.red() > 245 && c.green() > 245 && c.blue() > 245) continue;
            ++f.drawn;
            if (c.hsvSaturation() > 120 && c.value() > 80) hues.insert(c.hsvHue() / 30);
        }
    f.hues = static_cast<int>(hues.size());
    return f;
}

class SolidRender : public viewer_render_test {
protected:
    QImage render(const std::string& name, const std::string& xml, double azimuth = 45, double tilt = 30)
    {
        start_window(480, 360);
        test_env::write_file(folder_ + "/cube.mod", model_file(6, [](int i, int j, int k) { return i + j + k + 0.0; }));
        test_env::write_file(folder_ + "/ball.mod", model_file(13, [](int i, int j, int k) {
            return 6 - std::sqrt((i - 0.0) * i + (j - 6.0) * (j - 6) + (k - 6.0) * (k - 6));
        }));
        std::string top = "0\n0\n10\n10\n1\n1\n", base = top;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                top += std::to_string(5 + 0.2 * i) + "\n";
                base += std::to_string(1 + 0.1 * j) + "\n";
            }
        test_env::write_file(folder_ + "/top.grd", top);
        test_env::write_file(folder_ + "/base.grd", base);
        const std::string file = folder_ + "/" + name + ".xml";
        test_env::write_file(file, scene(xml));
        EXPECT_TRUE(window_->OpenScene(file, 1, false));
        scene_tree& tree = window_->scene().tree;
        for (int position : {scene_tree::orientation, scene_tree::axes, scene_tree::world_outline, scene_tree::labels})
            tree.fixed(position).checked = false;
        window_->scene().background_color = 0xFFFFFF;
        window_->SelectViewClick(azimuth, tilt);
        window_->Redraw();
        return window_->gl_panel()->grabFramebuffer();
    }
    void expect_golden(const QImage& image, const std::string& name, int limit = 60)
    {
        // A channel differing by more than 8 of 255: about ImageMagick's
        // -fuzz 2% for a difference in one or all three channels.
        golden::expect_image(std::string(OV_SOURCE_DIR) + "/tests/data/viewer_goldens/" + name + ".png", image, 8,
                             limit, "viewer_goldens/" + name);
    }
};

TEST_F(SolidRender, VoxelsPlanesAndSlices)
{
    SKIP_WITHOUT_GL();
    const QImage voxels = render("solid_voxels", "<MODEL3D Enabled=\"y\"><NAME>V</NAME><MODEL_NAME>cube.mod</MODEL_NAME>"
                                                 "<MODEL_TYPE Model_Type=\"mtVoxels\"/>" + std::string(ramp) + "</MODEL3D>");
    const picture_facts v = facts(voxels);
    EXPECT_GT(v.drawn, 5000);
    EXPECT_GE(v.hues, 4);   // cold to hot across the cube
    expect_golden(voxels, "solid_voxels");

    const QImage planes = render("solid_planes", "<MODEL3D Enabled=\"y\"><NAME>P</NAME><MODEL_NAME>cube.mod</MODEL_NAME>"
                                                 "<MODEL_TYPE Model_Type=\"mtXYZPlanes\"/>" + std::string(ramp) +
                                                 "<SMOOTH_FILL Enabled=\"y\"/></MODEL3D>");
    EXPECT_GT(facts(planes).drawn, 5000);
    expect_golden(planes, "solid_planes");

    const auto slice = [](const char* type, int index) {
        return "<SLICE Enabled=\"y\"><NAME>s</NAME><ORIENTATION SliceOrientation=\"" + std::string(type) +
               "\"><SLICE_INDEX>" + std::to_string(index) + "</SLICE_INDEX></ORIENTATION>"
               "<FILL_TYPE Fill_Type=\"ftSolid\"/></SLICE>";
    };
    const QImage slices = render("solid_slices", "<MODEL3D Enabled=\"y\"><NAME>S</NAME><MODEL_NAME>cube.mod</MODEL_NAME>"
                                                 "<MODEL_TYPE Model_Type=\"mtNone\"/>" + std::string(ramp) +
                                                 slice("stHorz", 0) + slice("stNorth", 5) + slice("stEast", 5) +
                                                 "</MODEL3D>");
    const picture_facts s = facts(slices);
    EXPECT_GT(s.drawn, 3000);
    EXPECT_LT(s.drawn, v.drawn * 2);
    expect_golden(slices, "solid_slices");
}

TEST_F(SolidRender, IsosurfaceWithContouredCapsAndStratUnit)
{
    SKIP_WITHOUT_GL();
    // A ball centred on the west face: the cap there is banded from the
    // level 0 to 6 at the interval of 20 divisions of 0 to 6 (2).
    const QImage iso = render("solid_isosurface",
                              "<ISOSURFACE Enabled=\"y\"><NAME>I</NAME><MODEL_NAME>ball.mod</MODEL_NAME>"
                              "<DRAW_TYPE Draw_Type=\"dsSolid\"/><COLOR_SCHEME Scheme=\"gcCold2Hot\">"
                              "<MIN_MAX_INTERVAL><MINIMUM_VALUE>0</MINIMUM_VALUE><MAXIMUM_VALUE>6</MAXIMUM_VALUE>"
                              "</MIN_MAX_INTERVAL><QUALITY QualityType=\"cq16\"/></COLOR_SCHEME>"
                              "<ISOLEVEL>0</ISOLEVEL><CAP_SCHEME Style=\"csContoured\">1</CAP_SCHEME></ISOSURFACE>",
                              270, 20);
    const picture_facts i = facts(iso);
    EXPECT_GT(i.drawn, 3000);
    EXPECT_GE(i.hues, 3);   // the cap's three bands
    expect_golden(iso, "solid_isosurface");

    const QImage unit = render("solid_strat_unit",
                               "<STRATUNIT Enabled=\"y\"><NAME>U</NAME><TOP_GRID>top.grd</TOP_GRID>"
                               "<BASE_GRID>base.grd</BASE_GRID><SIDES Enabled=\"y\"/>"
                               "<COLOR Red=\"0\" Green=\"160\" Blue=\"0\"/><FILL_TYPE Fill_Type=\"ftSolid\"/>"
                               "</STRATUNIT>");
    const picture_facts u = facts(unit);
    EXPECT_GT(u.drawn, 5000);
    expect_golden(unit, "solid_strat_unit");
}

} // namespace
