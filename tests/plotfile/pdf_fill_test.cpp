// Colour-filled cells printed to PDF: cells that share edges show no page
// between them when a PDF reader draws the page with smoothed edges
// (pdftoppm, as a viewer does).
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <memory>

#include "plotfile/plot_canvas.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The lightest pixel inside the box, as the sum of its three channels.
int lightest_inside(const QImage& page, const QRect& box)
{
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            most = std::max(most, c.red() + c.green() + c.blue());
        }
    return most;
}

} // namespace

TEST(PdfColourFill, CellsSharingEdgesLeaveNoLightSeam)
{
    const std::string folder = test_env::make_folder("pdf_fill");
    const std::string pdf_file = folder + "/cells.pdf";
    {
        QPdfWriter pdf(QString::fromStdString(pdf_file));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(6, 6), QPageSize::Inch), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
        QPainter painter(&pdf);
        vsk2can_object renderer(plot_objects_test::pattern_file(), plot_objects_test::symbol_file());
        renderer.horizontal_scale = renderer.vertical_scale = 1;  // one unit an inch
        renderer.pixels_per_inch = renderer.logical_pixels_per_inch = 300;
        renderer.clip_rect = {0, 0, 1800, 1800};
        renderer.set_canvas(&painter);
        // A 13 x 13 grid of quadrilaterals and of triangle pairs over 1..5
        // inches, in one dark blue: any seam shows as a lighter pixel.
        const double step = 4.0 / 13;
        for (int i = 0; i < 13; ++i)
            for (int j = 0; j < 13; ++j) {
                const double x = 1 + i * step, y = 1 + j * step;
                if ((i + j) % 2 == 0)
                    renderer.draw_quad_fill(0x800000, 0, x, y, x + step, y, x + step, y + step, x, y + step);
                else {
                    renderer.draw_triangle_fill(0x800000, 0, x, y, x + step, y, x + step, y + step);
                    renderer.draw_triangle_fill(0x800000, 0, x, y, x + step, y + step, x, y + step);
                }
            }
        renderer.set_canvas(nullptr);
        painter.end();
    }
    // 97 pixels an inch, about a reader's page at full size, puts the
    // cells' edges between pixels, where a smoothed edge lets the page
    // through when nothing covers it.
    const std::string png = folder + "/cells";
    int status = 0;
    test_env::command_output("pdftoppm -r 97 -png -singlefile '" + pdf_file + "' '" + png + "'", &status);
    ASSERT_EQ(status, 0);
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), QSize(582, 582));
    // Inside the filled square (97..485 pixels on both axes), three pixels
    // in from its outer edge: dark blue (0, 0, 128) everywhere, within what
    // smoothing leaves of the same colour.
    EXPECT_LE(lightest_inside(page, QRect(QPoint(100, 100), QPoint(482, 482))), 128 + 30);
    // Outside it the page is white.
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::white));
}
