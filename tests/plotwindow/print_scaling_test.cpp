// Print at scale: the scales that fill the page, equal scales, centring,
// display units, the preview and the pages, worked by hand; and a real
// print to a PDF file, read back by pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <filesystem>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotwindow/print_scaling.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace {

// A page of 8 x 10 printable inches at 100 pixels an inch.
print_page page_8_by_10()
{
    print_page p;
    p.width = 8;
    p.height = 10;
    p.x_pixels_per_inch = p.y_pixels_per_inch = 100;
    p.width_pixels = 800;
    p.height_pixels = 1000;
    return p;
}

print_scaling plot_100_by_50(double margin = 0.5)
{
    print_scaling s;
    s.page = page_8_by_10();
    s.plot_width = 100;
    s.plot_height = 50;
    s.left_margin = s.right_margin = s.top_margin = s.lower_margin = margin;
    return s;
}

TEST(print_scaling, fitting_scales_fill_the_page_inside_the_margins)
{
    print_scaling s = plot_100_by_50();
    double x = 0, y = 0;
    s.fitting_scales(x, y);
    // 7 printable inches across, 9 down.
    EXPECT_DOUBLE_EQ(x, 100.0 / 7.0);
    EXPECT_DOUBLE_EQ(y, 50.0 / 9.0);

    s.fill_page();
    EXPECT_DOUBLE_EQ(s.x_scale, 100.0 / 7.0);
    EXPECT_DOUBLE_EQ(s.y_scale, 50.0 / 9.0);

    // Equal scales take the larger, so the plot fits both ways.
    s.equal_scales = true;
    s.fill_page();
    EXPECT_DOUBLE_EQ(s.x_scale, 100.0 / 7.0);
    EXPECT_DOUBLE_EQ(s.y_scale, 100.0 / 7.0);
    EXPECT_DOUBLE_EQ(s.vertical_exaggeration(), 1.0);

    // Margins wider than the page keep the scales.
    s.left_margin = 9;
    s.fitting_scales(x, y);
    EXPECT_DOUBLE_EQ(x, s.x_scale);
}

TEST(print_scaling, preview_places_the_plot_on_the_page_shape)
{
    print_scaling s = plot_100_by_50();
    s.page_cartoon = {8, 8, 150, 0};
    s.fill_page();
    // Page shape 150 wide, 10 / 8 of it high: 187.5, halves to even.
    EXPECT_EQ(s.page_cartoon.height, 188);
    // Left margin 0.5 of 8 inches: 9.375 pixels; the plot 7 of 8 inches.
    EXPECT_EQ(s.diagram_cartoon.left, 8 + 9);
    EXPECT_EQ(s.diagram_cartoon.width, 131);  // 131.25
    EXPECT_EQ(s.diagram_cartoon.top, 8 + 9);   // 0.5 / 10 * 188 = 9.4
    EXPECT_EQ(s.diagram_cartoon.height, 169);  // 9 / 10 * 188 = 169.2
    EXPECT_EQ(s.pages_across(), 1);
    EXPECT_EQ(s.pages_down(), 1);

    // A page that holds next to no plot units leaves the preview alone.
    const preview_rect before = s.diagram_cartoon;
    s.x_scale = 1e-6;
    s.refresh_preview();
    EXPECT_EQ(s.diagram_cartoon, before);
}

TEST(print_scaling, centring_moves_the_preview_and_keeps_the_margins)
{
    print_scaling s = plot_100_by_50(0);
    s.right_margin = 2;
    s.page_cartoon = {8, 8, 160, 0};
    s.fill_page();
    // 6 printable inches across: the plot is 6 inches wide.
    EXPECT_DOUBLE_EQ(s.x_scale, 100.0 / 6.0);
    EXPECT_EQ(s.diagram_cartoon.left, 8);
    s.centre();
    // Centred: 1 inch either side, 20 of the 160 preview pixels.
    EXPECT_EQ(s.diagram_cartoon.left, 8 + 20);
    EXPECT_DOUBLE_EQ(s.left_margin, 0);
    EXPECT_DOUBLE_EQ(s.right_margin, 2);
    // And it prints where the preview shows it.
    const std::vector<page_offset> pages = s.page_offsets();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0].x, 1.0);
}

TEST(print_scaling, a_plot_twice_the_page_width_prints_on_two_pages_left_part_first)
{
    print_scaling s = plot_100_by_50(0);
    s.page_cartoon = {8, 8, 150, 0};
    // 6.25 units an inch: the plot is 16 inches, twice the page.
    s.x_scale = s.y_scale = 6.25;
    s.refresh_preview();
    EXPECT_EQ(s.diagram_cartoon.width, 300);
    EXPECT_EQ(s.pages_across(), 2);
    EXPECT_EQ(s.pages_down(), 1);
    const std::vector<page_offset> pages = s.page_offsets();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_DOUBLE_EQ(pages[0].x, 0);
    EXPECT_DOUBLE_EQ(pages[1].x, -8);
    // 8 inches high at the top of a 10-inch page: 2 inches above the
    // bottom on both.
    EXPECT_NEAR(pages[0].y, 2.0, 0.06);
    EXPECT_DOUBLE_EQ(pages[1].y, pages[0].y);

    // Down the page too: every column top to bottom, the second row's
    // plot raised by a page height.
    s.y_scale = 2.5;  // 20 inches high
    s.refresh_preview();
    EXPECT_EQ(s.pages_down(), 2);
    const std::vector<page_offset> four = s.page_offsets();
    ASSERT_EQ(four.size(), 4u);
    EXPECT_DOUBLE_EQ(four[1].y, four[0].y + 10);
    EXPECT_DOUBLE_EQ(four[2].x, -8);
    EXPECT_DOUBLE_EQ(four[2].y, four[0].y);
}

TEST(print_scaling, display_units)
{
    struct unit_case {
        int index;
        double factor;
        const char* suffix;
        const char* singular;
        const char* plural;
    };
    const unit_case cases[] = {
        {units_inches, 1.0, " inches", "inch", "inches"},
        {units_feet, 1.0 / 12, " feet", "foot", "feet"},
        {units_centimeters, 2.54, " cm's", "cm", "cm's"},
        {units_meters, 1 / 39.37, " meters", "meter", "meters"},
    };
    for (const unit_case& c : cases) {
        print_scaling s;
        s.set_units(c.index);
        EXPECT_NEAR(s.unit_factor(), c.factor, 1e-12) << c.index;
        EXPECT_STREQ(s.unit_suffix(), c.suffix);
        EXPECT_STREQ(s.unit_singular(), c.singular);
        EXPECT_STREQ(s.unit_plural(), c.plural);
    }
    // Inches to feet: scales twelve times larger, margins twelve times
    // smaller; an edit goes back in inches.
    print_scaling s = plot_100_by_50();
    s.x_scale = 10;
    s.set_units(units_feet);
    EXPECT_DOUBLE_EQ(s.scale_to_display(s.x_scale), 120);
    EXPECT_DOUBLE_EQ(s.margin_to_display(s.left_margin), 0.5 / 12);
    s.equal_scales = true;
    s.edit_x_scale(240);
    EXPECT_DOUBLE_EQ(s.x_scale, 20);
    EXPECT_DOUBLE_EQ(s.y_scale, 20);
    EXPECT_DOUBLE_EQ(s.margin_from_display(1), 12);
    s.set_units(7);
    EXPECT_EQ(s.units(), units_inches);
}

TEST(print_scaling, vertical_exaggeration_of_a_zero_y_scale_is_zero)
{
    print_scaling s;
    s.x_scale = 4;
    s.y_scale = 2;
    EXPECT_DOUBLE_EQ(s.vertical_exaggeration(), 2);
    s.y_scale = 0;
    EXPECT_DOUBLE_EQ(s.vertical_exaggeration(), 0);
}

struct pdf_print_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::string folder;

    void SetUp() override
    {
        folder = test_env::make_folder("print_scaling");
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
    }
    void TearDown() override
    {
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    // A plot of 0..100 x 0..50 with a red box over 20..40 x 10..30.
    std::string red_box_plot()
    {
        const std::string file = folder + "/box.vs6";
        plotfile_test::write_box_plot(file, true);
        return file;
    }

    // A writer of 8.5 x 11 inch pages with quarter-inch margins at 100
    // pixels an inch: 8 x 10.5 printable inches.
    std::unique_ptr<QPdfWriter> writer(const std::string& file)
    {
        auto pdf = std::make_unique<QPdfWriter>(QString::fromStdString(file));
        pdf->setResolution(100);
        pdf->setPageLayout(QPageLayout(QPageSize(QSizeF(8.5, 11), QPageSize::Inch), QPageLayout::Portrait,
                                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
        return pdf;
    }
};

TEST_F(pdf_print_fixture, page_of_the_device)
{
    auto pdf = writer(folder + "/metrics.pdf");
    const print_page p = page_of_device(*pdf);
    EXPECT_NEAR(p.width, 8.0, 0.001);  // 203.2 mm times 0.03937
    EXPECT_NEAR(p.height, 10.5, 0.001);
    EXPECT_EQ(p.x_pixels_per_inch, 100);
    EXPECT_EQ(p.width_pixels, 800);
    EXPECT_EQ(p.height_pixels, 1050);
}

TEST_F(pdf_print_fixture, one_page_with_the_plot_where_the_offsets_put_it)
{
    const std::string pdf_file = folder + "/one.pdf";
    {
        auto pdf = writer(pdf_file);
        scaled_print_job job;
        job.tables = read_plot_library_tables();
        job.plot_file = red_box_plot();
        job.x_scale = job.y_scale = 20;  // 5 x 2.5 inches
        job.pages = {{0.5, 1.0}};
        ASSERT_FALSE(print_plot_at_scale(*pdf, job));
    }
    EXPECT_NE(test_env::command_output("pdfinfo '" + pdf_file + "'").find("Pages:           1"), std::string::npos);
    // At 20 pixels an inch: the red box runs 1..2 inches right of the
    // plot's corner, which is 0.5 + 0.25 inches from the page's left, so
    // 1.75..2.75 inches (35..55 pixels); 0.5..1.5 inches above the
    // plot's bottom, 1.25 inches above the page's bottom, so 8.25..9.25
    // inches from the top (165..185 pixels).
    const std::string png = folder + "/one";
    test_env::command_output("pdftoppm -r 20 -png -singlefile '" + pdf_file + "' '" + png + "'");
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(170, 220));
    const QColor inside = page.pixelColor(45, 175);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_EQ(page.pixelColor(45, 150), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(70, 175), QColor(Qt::white));
}

TEST_F(pdf_print_fixture, two_pages_across_each_with_its_part)
{
    const std::string pdf_file = folder + "/two.pdf";
    {
        auto pdf = writer(pdf_file);
        print_scaling s;
        s.page = page_of_device(*pdf);
        s.plot_width = 100;
        s.plot_height = 50;
        s.page_cartoon = {0, 0, 160, 0};
        s.x_scale = s.y_scale = 6.25;  // 16 x 8 inches: two pages across
        s.refresh_preview();
        ASSERT_EQ(s.pages_across(), 2);
        ASSERT_EQ(s.pages_down(), 1);
        scaled_print_job job;
        job.tables = read_plot_library_tables();
        job.plot_file = red_box_plot();
        job.x_scale = s.x_scale;
        job.y_scale = s.y_scale;
        job.pages = s.page_offsets();
        ASSERT_FALSE(print_plot_at_scale(*pdf, job));
    }
    EXPECT_NE(test_env::command_output("pdfinfo '" + pdf_file + "'").find("Pages:           2"), std::string::npos);
    // The red box (3.2..6.4 inches across the plot) is on the first page
    // only.
    const std::string png = folder + "/two";
    test_env::command_output("pdftoppm -r 20 -png '" + pdf_file + "' '" + png + "'");
    auto red_pixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++n;
            }
        return n;
    };
    QImage first(QString::fromStdString(png + "-1.png"));
    QImage second(QString::fromStdString(png + "-2.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_GT(red_pixels(first), 300);
    EXPECT_EQ(red_pixels(second), 0);
}

TEST_F(pdf_print_fixture, a_missing_plot_is_named)
{
    auto pdf = writer(folder + "/missing.pdf");
    scaled_print_job job;
    job.tables = read_plot_library_tables();
    job.plot_file = folder + "/none.vs6";
    job.pages = {{0, 0}};
    const io_error failure = print_plot_at_scale(*pdf, job);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure.text.find("none.vs6"), std::string::npos) << failure.text;
}

} // namespace
