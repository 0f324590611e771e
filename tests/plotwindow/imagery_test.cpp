// The imagery tools' logic: slide show play order, the calibrator's
// affine solve against hand-worked values, and the raster viewer's
// resize, rotate, sharpen, undo and saving, with saved files read back
// by ImageMagick and tiffinfo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "plotwindow/imagery.h"
#include "tests/support/test_env.h"

namespace {

// A datasheet of file names (column 0) and delays (column 1); row 0 holds titles.
struct sheet_fixture {
    // Sheet row n is rows[n - 1], since row 0 is the title row: five entries make a row_count of
    // 6.
    std::vector<std::pair<std::string, std::string>> rows;
    // The two callbacks capture this, so the fixture must outlive the model it returns and must
    // not move meanwhile. Both are set before compute_last_row, which needs them to look through
    // the sheet. Rows added later would leave last_row stale until it is called again.
    slide_show_model model()
    {
        slide_show_model m;
        m.row_count = [this] { return static_cast<int>(rows.size()) + 1; };
        m.cell = [this](int column, int row) -> std::string {
            if (row < 1 || row > static_cast<int>(rows.size())) return "";
            return column == 0 ? rows[row - 1].first : rows[row - 1].second;
        };
        m.compute_last_row();
        return m;
    }
};

// Steps the show until play_step returns no delay or limit rows were shown, and collects shown_row
// after each step. The limit is what ends a looping show, which would otherwise go on forever.
std::vector<int> play_all(slide_show_model& m, int direction, int limit = 50)
{
    std::vector<int> shown;
    while (static_cast<int>(shown.size()) < limit) {
        auto delay = m.play_step(direction);
        if (!delay) break;
        shown.push_back(m.shown_row);
    }
    return shown;
}

TEST(slide_show, play_passes_over_empty_cells_and_steps_count_them)
{
    sheet_fixture sheet{{{"A.JPG", "100"}, {"", "5"}, {"c.png", "x"}, {"D.bmp", "2.5"}, {"", ""}}};
    slide_show_model m = sheet.model();
    // Row 5 has neither name nor delay, so last_row is the last row with a name, not the last row
    // of the sheet.
    EXPECT_EQ(m.last_row, 4);
    EXPECT_EQ(m.file_name(1), "a.jpg");

    // Row 2 has a delay but no name and is passed over. Row 3 has a name and an unreadable delay
    // and is still shown: the name alone decides.
    EXPECT_EQ(play_all(m, +1), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(m.current_row, 4) << "play ends on the last row";

    // The first step shows the current row itself before moving on. After reset that is row 1, so
    // playing backwards shows one picture and ends; after end it is row 4, which gives 4, 3, 1.
    m.reset();
    EXPECT_EQ(play_all(m, -1), (std::vector<int>{1}));
    m.end();
    EXPECT_EQ(play_all(m, -1), (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(m.current_row, 1);

    // Next and Back count the empty row and stop at the ends.
    m.reset();
    m.next();
    EXPECT_EQ(m.current_row, 2);
    // Three more steps from row 2 would reach row 5, but next holds at last_row, which is 4. The
    // four back calls below likewise hold at row 1.
    m.next(), m.next(), m.next();
    EXPECT_EQ(m.current_row, 4);
    m.back(), m.back(), m.back(), m.back();
    EXPECT_EQ(m.current_row, 1);
}

TEST(slide_show, delays_that_are_not_integers_wait_nothing)
{
    sheet_fixture sheet{{{"a.jpg", "250"}, {"b.jpg", "abc"}, {"c.jpg", "2.5"}, {"d.jpg", ""}, {"e.jpg", "-40"}}};
    slide_show_model m = sheet.model();
    std::vector<int> delays;
    while (auto d = m.play_step(+1)) delays.push_back(*d);
    // "2.5" is not cut down to 2; text that is not wholly an integer gives 0. The integer -40
    // gives 0 as well, so a caller can wait for the delay without checking its sign.
    EXPECT_EQ(delays, (std::vector<int>{250, 0, 0, 0, 0}));
}

TEST(slide_show, loop_wraps_both_ways_and_the_stop_flag_ends_it)
{
    sheet_fixture sheet{{{"a.jpg", "0"}, {"", ""}, {"c.jpg", "0"}}};
    slide_show_model m = sheet.model();
    m.loop = true;
    // The limit of 5 ends this run, not the model: after row 3 the show wraps to row 1, and row 2
    // is passed over on every round.
    EXPECT_EQ(play_all(m, +1, 5), (std::vector<int>{1, 3, 1, 3, 1}));
    m.stop = true;
    // A set stop flag makes the next step return no delay, even with loop on, and that same step
    // clears it. Were it left set, the backward play below would show nothing.
    EXPECT_FALSE(m.play_step(+1));
    EXPECT_FALSE(m.stop) << "the flag is cleared on stop";
    // The start row is set by hand because the looping play left the model elsewhere. Going back
    // from row 1 wraps to last_row, 3, then passes over the empty row 2 to reach 1 again.
    m.current_row = 1;
    EXPECT_EQ(play_all(m, -1, 4), (std::vector<int>{1, 3, 1, 3}));
}

TEST(slide_show, a_sheet_without_names_plays_nothing_even_when_looping)
{
    sheet_fixture sheet{{{"", "1"}, {"", "2"}}};
    slide_show_model m = sheet.model();
    // With no name in the sheet last_row is 0 and lies below current_row, which stays at 1. A
    // looping step that searched for the next name would have none to find, so it must give up
    // after a bounded search.
    EXPECT_EQ(m.last_row, 0);
    EXPECT_EQ(m.current_row, 1);
    EXPECT_EQ(m.file_name(), "");
    m.loop = true;
    EXPECT_FALSE(m.play_step(+1));
    EXPECT_FALSE(m.play_step(-1));
}

// Hand-worked: pixels (0,0), (100,0), (0,100) on world (1000,2000),
// (1100,2000), (1000,1900): one unit a pixel, y running down the image.
TEST(image_calibrator, solves_the_affine_transform_and_the_image_rectangle)
{
    // Each point is given as pixel x, pixel y, world x, world y.
    calibration_point p[3] = {{0, 0, 1000, 2000}, {100, 0, 1100, 2000}, {0, 100, 1000, 1900}};
    affine_calibration a;
    ASSERT_TRUE(a.solve(p));
    // a11 is 100 world units over 100 pixels. a22 is (1900 - 2000) / 100 = -1, the sign that turns
    // the downward image y into the upward world y.
    EXPECT_DOUBLE_EQ(a.a11, 1);
    EXPECT_DOUBLE_EQ(a.a12, 0);
    EXPECT_DOUBLE_EQ(a.a21, 0);
    EXPECT_DOUBLE_EQ(a.a22, -1);
    // The coefficients hold no offset, so the first calibration point goes along with them as the
    // origin. Here right is 1000 + 200 x 1 = 1200 and bottom is 2000 - 100 = 1900.
    const image_world_rect r = calibrated_image_rect(a, p[0], 200, 100);
    EXPECT_DOUBLE_EQ(r.left, 1000);
    EXPECT_DOUBLE_EQ(r.right, 1200);
    EXPECT_DOUBLE_EQ(r.bottom, 1900);
    EXPECT_DOUBLE_EQ(r.top, 2000);
    EXPECT_DOUBLE_EQ(r.width, 200);
    EXPECT_DOUBLE_EQ(r.height, 100);

    // A rotated and scaled map: every point maps back onto itself.
    calibration_point q[3] = {{10, 20, 500, 700}, {60, 25, 620, 640}, {15, 90, 430, 520}};
    ASSERT_TRUE(a.solve(q));
    // world and pixel are inverse to each other when given the same first point. The second solve
    // has replaced the coefficients of the first one in the same object.
    for (const auto& point : q) {
        double x = 0, y = 0, px = 0, py = 0;
        a.world(q[0], point.px, point.py, x, y);
        EXPECT_NEAR(x, point.x, 1e-9);
        EXPECT_NEAR(y, point.y, 1e-9);
        ASSERT_TRUE(a.pixel(q[0], x, y, px, py));
        EXPECT_NEAR(px, point.px, 1e-9);
        EXPECT_NEAR(py, point.py, 1e-9);
    }
}

TEST(image_calibrator, collinear_or_coincident_points_keep_the_coefficients)
{
    struct row { const char* name; calibration_point p[3]; };
    // The world positions differ in each case, so it is the pixel positions that make the solve
    // fail. On one line the determinant is 10 x 20 - 20 x 10 = 0; two equal points give a zero
    // difference and the same result.
    const row cases[] = {
        {"on one line", {{0, 0, 1, 1}, {10, 10, 2, 2}, {20, 20, 3, 5}}},
        {"two coincide", {{5, 5, 1, 1}, {5, 5, 2, 2}, {9, 0, 3, 5}}},
        {"all coincide", {{5, 5, 1, 1}, {5, 5, 2, 2}, {5, 5, 3, 5}}},
    };
    for (const row& c : cases) {
        // Starting from values other than zero shows whether a failed solve wrote anything before
        // it gave up. A caller can thus keep an earlier calibration when a new one fails.
        affine_calibration a{1, 2, 3, 4};
        EXPECT_FALSE(a.solve(c.p)) << c.name;
        EXPECT_EQ(a.a11, 1) << c.name;
        EXPECT_EQ(a.a22, 4) << c.name;
    }
}

TEST(image_calibrator, zoom_and_scroll_arithmetic)
{
    // At 200 % the pixel under the mouse is half the mouse position.
    EXPECT_EQ(calibrator_mouse_pixel(300, 2.0), 150);
    EXPECT_EQ(calibrator_mouse_pixel(301, 2.0), 150) << "150.5 rounds to the even neighbour";
    // 151.5 goes up to 152 while 150.5 above goes down to 150. Rounding halves upwards would have
    // given 151 for the first.
    EXPECT_EQ(calibrator_mouse_pixel(303, 2.0), 152);
    EXPECT_EQ(calibrator_mouse_pixel(75, 0.5), 150);
    // 1.5 x 201 = 301.5 becomes 302 and 0.25 x 10 = 2.5 becomes 2, again the even neighbour.
    EXPECT_EQ(calibrator_workspace_size(1.5, 201), 302);
    EXPECT_EQ(calibrator_workspace_size(0.25, 10), 2);
    // 1000 / 16 = 62.5 becomes 63 here, not the even 62, so the last part step of the workspace
    // can still be reached.
    EXPECT_EQ(calibrator_scroll_maximum(1000, 16), 63);
    EXPECT_EQ(calibrator_scroll_maximum(0, 16), 0);
    EXPECT_EQ(calibrator_scroll_change(63, 16), 4);
}

TEST(image_calibrator, world_rectangles_become_pixel_boxes_limited_to_the_image)
{
    calibration_point p[3] = {{0, 0, 1000, 2000}, {100, 0, 1100, 2000}, {0, 100, 1000, 1900}};
    affine_calibration a;
    ASSERT_TRUE(a.solve(p));
    // The world corners are given as left, bottom, right, top. The world top 1990 becomes pixel
    // row 2000 - 1990 = 10 and the bottom 1920 becomes row 80, so top stays the smaller number in
    // the box.
    pixel_box box = world_rect_to_pixels(a, p[0], 200, 100, 1050, 1920, 1150, 1990);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.right, 150);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.bottom, 80);
    // Unlimited, this rectangle would run from column -100 to 100 and from row -100 to 200. Each
    // side is held to the 200 by 100 image on its own.
    box = world_rect_to_pixels(a, p[0], 200, 100, 900, 1800, 1100, 2100);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 100);
    // A rectangle wholly beside the image gives an empty box, and so does a calibration that was
    // not solved. Callers can test empty() for both.
    EXPECT_TRUE(world_rect_to_pixels(a, p[0], 200, 100, 5000, 5000, 6000, 6000).empty());
    EXPECT_TRUE(world_rect_to_pixels(affine_calibration{}, p[0], 200, 100, 0, 0, 1, 1).empty());
}

TEST(image_calibrator, fieldmap_points_are_written_and_read_back)
{
    // The store is a global that owns its object, so it is set aside here and put back at the end
    // for later tests. The checks are EXPECT and not ASSERT, so a failed one still reaches the
    // line that puts it back.
    auto saved = std::move(settings_store);
    settings_store = std::make_unique<ini_store>();
    settings_store->write_integer("FIELDMAP", "SCROLL_INCREMENTS", 32);
    // The values are compared exactly after the round trip, so fractions, a negative number, 1e6
    // and -1e-3 must all survive being stored. The scroll increments written before must survive
    // the writing of the points.
    calibration_point p[3] = {{0, 0, 1000.5, 2000}, {1, 0, -3.25, 7}, {0, 1, 1e6, -1e-3}};
    write_fieldmap_points(p);
    const fieldmap_settings s = read_fieldmap_settings();
    EXPECT_EQ(s.scroll_increments, 32);
    EXPECT_EQ(s.x[0], 1000.5);
    EXPECT_EQ(s.x[1], -3.25);
    EXPECT_EQ(s.y[2], -1e-3);
    EXPECT_EQ(s.x[2], 1e6);
    settings_store = std::move(saved);
}

TEST(image_calibrator, the_triangle_is_red_on_a_black_and_white_image)
{
    // A one-bit image has no red of its own, so the function must change the image it is given,
    // not merely set pixels in it.
    QImage mono(20, 20, QImage::Format_Mono);
    mono.fill(1);
    draw_calibration_triangle(mono, 10, 10);
    // The triangle reaches five pixels above and below its centre (10, 10), which puts the apex at
    // row 5 and the base at row 15.
    EXPECT_EQ(mono.pixel(10, 15), qRgb(255, 0, 0)) << "the base line";
    EXPECT_EQ(mono.pixel(10, 5), qRgb(255, 0, 0)) << "the apex";
    EXPECT_NE(mono.pixel(10, 10), qRgb(255, 0, 0)) << "outlined, not filled";
}

// Red holds the column and green the row, so a pixel's colour tells where it came from after a
// turn or an undo. The values wrap at 256: column 394 has red 138.
QImage test_picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

TEST(raster_viewer, resize_keeps_the_aspect_and_undo_restores_one_level)
{
    // The ratio is width over height, so a height is found by dividing and a width by multiplying:
    // 100 / 1.5 = 66.67 gives 67.
    EXPECT_EQ(aspect_height(200, 400.0 / 200.0), 100);
    EXPECT_EQ(aspect_width(100, 400.0 / 200.0), 200);
    EXPECT_EQ(aspect_height(100, 3.0 / 2.0), 67);
    EXPECT_EQ(aspect_width(5, 0.5), 2) << "2.5 rounds to the even neighbour";

    raster_viewer_model v;
    v.current = test_picture(400, 200);
    EXPECT_FALSE(v.can_undo());
    v.resize(200, aspect_height(200, 2.0), sf_mitchell);
    EXPECT_EQ(v.current.size(), QSize(200, 100));
    ASSERT_TRUE(v.can_undo());
    v.undo_last();
    EXPECT_EQ(v.current.size(), QSize(400, 200));
    EXPECT_FALSE(v.can_undo()) << "a second Undo is not offered";
    // A pixel of the original is compared too, because scaling the small picture back up would
    // give the right size with the wrong content.
    EXPECT_EQ(v.current.pixel(123, 45), test_picture(400, 200).pixel(123, 45));
}

TEST(raster_viewer, resize_sizes_are_checked)
{
    struct row { const char* width; const char* height; const char* error; };
    const row cases[] = {
        {"10", "20", ""},
        {"", "20", "Width must be greater than 0"},
        {"0", "20", "Width must be greater than 0"},
        {"10", "", "Height must be greater than 0"},
        {"10", "0", "Height must be greater than 0"},
        {"", "", "Width must be greater than 0"},
    };
    // The width is checked first, so when both are wrong its message is the one returned.
    for (const row& c : cases) EXPECT_EQ(resize_size_error(c.width, c.height), c.error) << c.width << "x" << c.height;
}

TEST(raster_viewer, rotation_sizes_and_the_grey_background)
{
    // Expand measures between pixel centres, 399 by 199 for this picture, and so loses a pixel
    // each way even at 0 degrees. Clip and shrink keep the size of the source.
    struct row { double angle; rotate_fit fit; int width, height; };
    const row cases[] = {
        {90, rotate_fit::expand, 199, 399},
        {90, rotate_fit::clip, 400, 200},
        {90, rotate_fit::shrink, 400, 200},
        {0, rotate_fit::expand, 399, 199},
        {180, rotate_fit::expand, 399, 199},
        // |cos 45| 399 + |sin 45| 199 = 422.85...
        {45, rotate_fit::expand, 423, 423},
    };
    for (const row& c : cases) {
        int w = 0, h = 0;
        rotated_size(400, 200, c.angle, c.fit, w, h);
        EXPECT_EQ(w, c.width) << c.angle;
        EXPECT_EQ(h, c.height) << c.angle;
    }
    const QImage image = test_picture(400, 200);
    const QImage clipped = rotate_image(image, 90, rotate_fit::clip);
    EXPECT_EQ(clipped.size(), QSize(400, 200));
    // The corners lie outside the turned picture: grey 127, opaque.
    EXPECT_EQ(clipped.pixel(0, 0), qRgba(127, 127, 127, 255));
    EXPECT_EQ(clipped.pixel(399, 199), qRgba(127, 127, 127, 255));
    // The centre stays at the centre.
    const QImage expanded = rotate_image(image, 90, rotate_fit::expand);
    EXPECT_EQ(expanded.size(), QSize(199, 399));
    // Neighbouring pixels differ by 1 in red and in green, so the tolerance of 3 allows for the
    // centre of an even-sized picture falling between pixels.
    const QRgb centre = image.pixel(200, 100);
    const QRgb turned = expanded.pixel(99, 199);
    EXPECT_NEAR(qRed(turned), qRed(centre), 3);
    EXPECT_NEAR(qGreen(turned), qGreen(centre), 3);
    // Counter-clockwise: the picture's top-right corner region comes to the top left.
    const QRgb top_left = expanded.pixel(5, 5);
    // Pixel (5, 5) comes from about column 394 and row 5 of the source: red is 394 - 256 = 138 and
    // green about 5. A clockwise turn would bring the lower left corner here instead.
    EXPECT_GT(qRed(top_left), 100) << "red grows with x: the right edge is now at the top";
    EXPECT_LT(qGreen(top_left), 20) << "green grows with y: the top row is now at the left";

    // The 400 by 200 picture is first scaled to 100 by 50 at the top of the box. Row 90 is
    // therefore outside the copy, while the corner (0, 0) is inside it but uncovered by the turn.
    const QImage preview = rotate_preview(image, 30, rotate_fit::clip, 100, 100);
    EXPECT_EQ(preview.size(), QSize(100, 100));
    EXPECT_EQ(preview.pixel(50, 90), qRgba(255, 255, 255, 255)) << "below the scaled copy the box is white";
    EXPECT_EQ(preview.pixel(0, 0), qRgba(127, 127, 127, 255));
}

// The imaging library's own sharpen cannot be reproduced; these check the
// kernel's properties instead of its exact output.
TEST(raster_viewer, sharpen_leaves_flat_areas_and_steepens_edges)
{
    QImage image(10, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, x < 5 ? qRgb(100, 100, 100) : qRgb(150, 150, 150));
    EXPECT_EQ(sharpen_image(image, 0), image);
    const QImage sharp = sharpen_image(image, 100);
    // The pixels checked lie inside the image, so none of them depends on how the border is
    // treated.
    EXPECT_EQ(qRed(sharp.pixel(1, 1)), 100) << "flat areas keep their value";
    EXPECT_EQ(qRed(sharp.pixel(8, 2)), 150);
    EXPECT_EQ(qRed(sharp.pixel(4, 1)), 50) << "5 x 100 - 3 x 100 - 150";
    EXPECT_EQ(qRed(sharp.pixel(5, 1)), 200);
    // The amount blends between source and full effect: half way from 100 to 50 is 75.
    const QImage mild = sharpen_image(image, 50);
    EXPECT_EQ(qRed(mild.pixel(4, 1)), 75);
    EXPECT_EQ(qAlpha(mild.pixel(4, 1)), 255);
}

TEST(raster_viewer, fax_compressions_need_black_and_white)
{
    // Compressions 2 to 4 go with format 0 alone; 0, 1, 5 and 6 go with each of the six formats.
    for (int compression = 0; compression <= 6; ++compression)
        for (int format = 0; format <= 5; ++format)
            EXPECT_EQ(tiff_save_options_valid(compression, format),
                      compression < 2 || compression > 4 || format == 0)
                << compression << " " << format;
}

TEST(raster_viewer, saves_are_read_back_by_outside_programs)
{
    const std::string folder = test_env::make_folder("imagery_saves") + "/";
    raster_viewer_model v;
    v.current = test_picture(64, 32);
    EXPECT_TRUE(v.save_needs_name());
    // No such file exists in the folder; the extension in the name settles the answer, in either
    // case of letters.
    v.file_name = folder + "old.wmf";
    EXPECT_TRUE(v.save_needs_name()) << "metafiles are always saved under a new name";
    v.file_name = folder + "old.EMF";
    EXPECT_TRUE(v.save_needs_name());

    // Turning 64 by 32 with expand gives 31 by 63: the sides change places and each loses a pixel.
    // The sizes checked below all come from this.
    v.rotate(90, rotate_fit::expand);
    ASSERT_TRUE(v.can_undo());
    ASSERT_TRUE(v.save(folder + "turned.png", true));
    EXPECT_FALSE(v.can_undo()) << "save as drops the undo image";
    EXPECT_EQ(v.caption(), "Raster Viewer - turned.png");
    EXPECT_FALSE(v.save_needs_name());
    EXPECT_EQ(v.status_text(), "31w x 63h");

    struct row { const char* name; int tiff_compression, tiff_format; const char* identify; };
    const row cases[] = {
        {"a.bmp", 0, 5, "31x63"},
        {"a.jpg", 0, 5, "31x63"},
        {"a.tif", 1, 5, "31x63"},
        {"bw.tif", 4, 0, "31x63"},
    };
    for (const row& c : cases) {
        v.settings.tiff_compression = c.tiff_compression;
        v.settings.tiff_format = c.tiff_format;
        ASSERT_TRUE(v.save(folder + c.name, false)) << c.name;
        // Error output is joined to the result, so a missing tool or an unreadable file shows up
        // in the failure text.
        const std::string size =
            test_env::command_output("identify -format '%wx%h' '" + folder + c.name + "' 2>&1");
        EXPECT_EQ(size, c.identify) << c.name;
    }
    // The quality track bar reaches 0, below the JPEG writer's scale.
    v.settings.jpeg_quality = 0;
    ASSERT_TRUE(v.save(folder + "q0.jpg", false));
    EXPECT_EQ(test_env::command_output("identify -format '%wx%h' '" + folder + "q0.jpg' 2>&1"), "31x63");

    const std::string info = test_env::command_output("tiffinfo '" + folder + "bw.tif' 2>&1");
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;

    // Open reads the file's own save settings.
    raster_viewer_model opened;
    opened.open(folder + "bw.tif");
    EXPECT_EQ(opened.current.size(), QSize(31, 63));
    EXPECT_EQ(opened.settings.tiff_compression, 4);
    EXPECT_EQ(opened.settings.tiff_format, 0);
    EXPECT_EQ(opened.caption(), "Raster Viewer - bw.tif");
    // A failed ASSERT returns before this line and leaves the saved files in place to be looked
    // at.
    std::filesystem::remove_all(folder);
}

} // namespace
