// The borehole status map: enabled boreholes as red dots at their place
// within the project dimensions, north up, and the coordinates under the
// mouse.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "boreholedb/project_dimensions.h"
#include "boreholemanager/ui/status_map.h"
#include "tests/boreholemanager/maintenance_test_support.h"

namespace {

struct StatusMap : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        maintenance_test::ProjectFrame::SetUp();
        // Corner (the minimum), the middle, a disabled one, one outside.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc) VALUES "
            "(1, 'Corner', 1000, 2000, 0, 10, 1, 0), (2, 'Middle', 1500, 2500, 0, 10, 1, 0), "
            "(3, 'Off', 1200, 2800, 0, 10, 0, 0), (4, 'Far', 9000, 9000, 0, 10, 1, 0)");
        ASSERT_NE(project_data, nullptr);
        project_data->Xmin = 1000;
        project_data->Xmax = 2000;
        project_data->Ymin = 2000;
        project_data->Ymax = 3000;
    }
    static int red_pixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(Qt::red);
        return n;
    }
};

TEST_F(StatusMap, EnabledBoreholesAsDotsNorthUp)
{
    TBoreholeStatusMapForm form;
    EXPECT_EQ(form.windowTitle().toStdString(), "BoreholeStatusMapForm");
    form.PlotButtonClick();
    const QImage map = form.BoreMapImage->pixmap().toImage();
    ASSERT_EQ(map.size(), QSize(177, 185));
    // The minimum corner is the lower left corner.
    EXPECT_EQ(map.pixelColor(0, 184), QColor(Qt::red));
    EXPECT_EQ(map.pixelColor(1, 183), QColor(Qt::red));
    // The middle: (89, 185 - 93) = (89, 92) after rounding 88.5 and 92.5.
    EXPECT_EQ(map.pixelColor(89, 92), QColor(Qt::red));
    // Disabled Bravo would be at (35, 37).
    EXPECT_EQ(map.pixelColor(35, 37), QColor(Qt::white));
    const int dots = red_pixels(map);
    form.PlotButtonClick();
    EXPECT_EQ(red_pixels(form.BoreMapImage->pixmap().toImage()), dots) << "the same dots again, nothing cleared";
    map.save(QString::fromStdString(test_env::home() + "/status_map.png"));
}

TEST_F(StatusMap, TheHintGivesTheMapPoint)
{
    TBoreholeStatusMapForm form;
    // format_real's form: grouped, up to six decimals, trailing zeros dropped.
    form.BoreMapImageMouseMove(0, 185);
    EXPECT_EQ(form.BoreMapImage->toolTip().toStdString(), "X=1,000.0 Y=2,000.0");
    form.BoreMapImageMouseMove(1, 184);  // 1000 + 1000/177, 2000 + 1000/185
    EXPECT_EQ(form.BoreMapImage->toolTip().toStdString(), "X=1,005.649718 Y=2,005.405405");
}

} // namespace
