// A plot replayed in bands on threads against one plain replay on one
// thread: every pixel, the status line and the errors.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_policy.h"
#include "plotfile/banded_replay.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_writer.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotfile/plot_export.h"
#include "tests/support/test_env.h"

using plotfile_test::lt;

namespace {

constexpr int banded_width = 400;
constexpr int banded_height = 300;

std::string banded_patterns() { return plotfile_test::system_folder() + "ov_pat.pat"; }
std::string banded_symbols() { return plotfile_test::system_folder() + "ov_sym.sym"; }

// A plot whose drawings overlap one another and cross every band edge:
// later fills cover earlier ones, so a band that drew out of order, or
// passed over a drawing that reaches into it, shows in its pixels. With
// turned_opaque_text, a text at 60 degrees on an opaque background too.
void write_overlapping_plot(const std::string& file, bool turned_opaque_text = true)
{
    g_primal_object w(banded_patterns(), banded_symbols());
    w.begin_plot(file);
    // A colour fill under everything (it reports on the status line).
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x0 = i * 20, y0 = j * 18.75, x1 = x0 + 20, y1 = y0 + 18.75;
            const auto z = [](double x, double y) { return 40 + 30 * std::sin(x / 15) * std::cos(y / 12); };
            const xyz_point a{x0, y0, z(x0, y0)}, b{x1, y0, z(x1, y0)}, c{x1, y1, z(x1, y1)}, d{x0, y1, z(x0, y1)};
            w.triangles.AddTriangle(a, b, c);
            w.triangles.AddTriangle(a, c, d);
        }
    w.write_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 80, .ColorScheme = 2, .ContourInterval = 10,
                                              .FalseColor = 0, .TrueColor = 0, .TableName = ""},
                       true);
    // Seeded random polygons of 3 to 12 corners, some outlined by wide
    // pens, some hatched, in many colours.
    std::mt19937 random(114);
    std::uniform_real_distribution<double> along(-5, 105), up(-5, 80), size(2, 30), unit(0, 1);
    for (int k = 0; k < 60; ++k) {
        const double cx = along(random), cy = up(random), r = size(random);
        const int corners = 3 + k % 10;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * std::numbers::pi * i / corners, s = 0.4 + 0.6 * unit(random);
            w.points.Add({cx + r * s * std::cos(a), cy + r * s * std::sin(a)});
        }
        const int32_t colour = windows_rgb(37 * k % 256, 91 * k % 256, 53 * k % 256);
        const bool hatched = k % 4 == 1;
        w.write_polyfill(0, lt(k % 5, 1 + (k % 3) * 9, windows_rgb(200, 20 * (k % 7), 0)),
                         polyfill_fields{.FillBackground = k % 6 != 5, .BackgroundColour = colour,
                                         .Border = k % 3 != 0, .PatternFill = hatched,
                                         .PatternNumber = static_cast<int16_t>(1 + k % 9),
                                         .PatternLineType = lt(0, 1 + k % 4, windows_rgb(0, 0, 90)),
                                         .PatternSize = 1.5},
                         true);
    }
    // A star of 17,000 corners: filled triangle by triangle.
    for (int i = 0; i < 17000; ++i) {
        const double a = 2 * std::numbers::pi * i / 17000, r = 25 + 8 * std::sin(40 * a);
        w.points.Add({50 + r * std::cos(a), 37 + r * 0.9 * std::sin(a)});
    }
    w.write_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .BackgroundColour = windows_rgb(250, 200, 0),
                                                     .Border = true},
                     true);
    // Rectangles, circles, lines, triangles, quads and texts over it all.
    w.write_rectangle(0, 10, 10, 45, 60, rectangle_fields{.LineType = lt(1, 4, 0), .FillBackground = true,
                                                          .BackgroundColour = windows_rgb(0, 160, 80),
                                                          .PatternFill = true, .PatternNumber = 3,
                                                          .PatternLineType = lt(0, 2, 0), .PatternSize = 2},
                      true);
    for (int k = 0; k < 8; ++k)
        w.write_circle(0, {12.0 * k + 6, 10.0 + 7 * k},
                       circle_fields{.Radius = 3.0 + k, .Filled = k % 2 == 0, .Border = true,
                                     .BorderStyle = lt(k % 3, 1 + k, windows_rgb(0, 0, 30 * k))},
                       windows_rgb(255, 30 * k, 255 - 30 * k), true);
    for (int k = 0; k < 12; ++k)
        w.write_line(0, lt(k % 5, 1 + k % 6, windows_rgb(20 * k, 0, 100)), 3.0 + 8 * k, 2, 97 - 7 * k, 73, true);
    w.write_triangle_fill(windows_rgb(90, 0, 90), 0, 60, 5, 95, 40, 70, 72);
    w.write_quad_fill(windows_rgb(0, 90, 200), 0, 5, 40, 30, 35, 35, 70, 2, 65);
    double l, t, r, b;
    w.write_text(0, {20, 50}, text_fields{.TextHeight = 6, .Angle = turned_opaque_text ? 60.0 : 90.0, .HAlign = 1,
                                          .VAlign = 1, .Foreground = 0, .Opaque = true, .Background = windows_rgb(255, 255, 180),
                                          .Text = "Banded replay"},
                 l, t, r, b, true);
    w.write_text(0, {70, 30}, text_fields{.TextHeight = 4, .Angle = 90, .HAlign = 2, .VAlign = 2,
                                          .Foreground = windows_rgb(200, 0, 0), .Opaque = !turned_opaque_text,
                                          .Background = windows_rgb(180, 255, 255), .Text = "Site 3"},
                 l, t, r, b, true);
    w.finish();
}

// The window 0..100 x 0..75 on 400 x 300 pixels: 4 pixels a unit; or,
// for a plot of every record kind, 0..200 x 0..150 at 2 pixels a unit.
void set_up_banded_renderer(vsk2can_object& renderer, const std::string& file)
{
    const bool every_kind = file.ends_with("every_kind.vs6");
    renderer.file_name = file;
    renderer.keep_extents = true;
    renderer.extents.x_min = renderer.extents.y_min = 0;
    renderer.extents.x_max = every_kind ? 200 : 100;
    renderer.extents.y_max = every_kind ? 150 : 75;
    renderer.horizontal_scale = renderer.vertical_scale = every_kind ? 50 : 25;
    renderer.pixels_per_inch = 100;
    renderer.device_height = banded_height;
}

// One renderer, one painter, the picture cleared whole first.
QImage plain_replay(const std::string& file, io_error* result = nullptr)
{
    QImage image(banded_width, banded_height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QFont("Times New Roman"));
    vsk2can_object renderer(banded_patterns(), banded_symbols());
    set_up_banded_renderer(renderer, file);
    renderer.set_canvas(&painter);
    const io_error e = renderer.replay();
    if (result) *result = e;
    renderer.set_canvas(nullptr);
    return image;
}

banded_replay_job banded_job(const std::string& file, int threads, int bands)
{
    banded_replay_job job;
    job.pattern_file = banded_patterns();
    job.symbol_file = banded_symbols();
    job.prepare = [file](vsk2can_object& r) { set_up_banded_renderer(r, file); };
    job.font = QFont("Times New Roman");
    job.background = qRgb(255, 255, 255);
    job.threads = threads;
    job.bands = bands;
    job.min_band_rows = 1;
    return job;
}

QImage banded_replay(const banded_replay_job& job, io_error* result = nullptr, banded_replay_outcome* outcome = nullptr)
{
    QImage image(banded_width, banded_height, QImage::Format_RGB32);
    const io_error e = replay_in_bands(image, job, outcome);
    if (result) *result = e;
    return image;
}

// The pixels that differ, and the first of them.
std::string banded_differences(const QImage& expected, const QImage& actual)
{
    int64_t count = 0;
    std::string first;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y) && count++ == 0)
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                        QColor(expected.pixel(x, y)).name().toStdString() + " drawn as " +
                        QColor(actual.pixel(x, y)).name().toStdString();
    return std::to_string(count) + " pixels differ" + first;
}

// Settings that name the test's pattern and symbol tables, as the picture
// export reads them; the program's settings come back also when an
// assertion ends the test.
struct banded_tables_settings {
    std::unique_ptr<ini_store> saved = std::move(settings_store);
    banded_tables_settings()
    {
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", banded_patterns());
        settings_store->write_string("TABLES", "SYMBOL_TABLE", banded_symbols());
    }
    ~banded_tables_settings() { settings_store = std::move(saved); }
};

struct BandedReplay : ::testing::Test {
    std::string folder, plot;
    void SetUp() override
    {
        abort_requested = false;
        folder = test_env::make_folder("banded_replay");
        plot = folder + "overlapping.vs6";
    }
    void TearDown() override { test_env::reset_services(); }
};

} // namespace

TEST_F(BandedReplay, EveryPixelIsThatOfOnePlainReplay)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    struct row {
        int threads, bands;
    };
    // One band; one a thread; more bands than threads, at edges that fall
    // anywhere; a band a row.
    const row rows[] = {{1, 1}, {2, 2}, {4, 4}, {3, 7}, {4, 13}, {2, banded_height}};
    // Texts on an opaque background at an angle are laid out by the
    // painter from where a clip cuts them: a band that one crosses has the
    // whole picture replayed once more. Upright opaque texts never need it.
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "an opaque text at an angle" : "opaque texts upright");
        write_overlapping_plot(plot, turned);
        const QImage expected = plain_replay(plot);
        // The plot paints much of the picture in many colours: a blank or
        // one-colour picture would match anything.
        int white = 0;
        for (int y = 0; y < banded_height; ++y)
            for (int x = 0; x < banded_width; ++x) white += expected.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_LT(white, banded_width * banded_height / 4);
        for (const row c : rows) {
            SCOPED_TRACE("threads " + std::to_string(c.threads) + ", bands " + std::to_string(c.bands));
            const banded_replay_job job = banded_job(plot, c.threads, c.bands);
            io_error e;
            banded_replay_outcome outcome;
            const QImage actual = banded_replay(job, &e, &outcome);
            EXPECT_FALSE(e) << e.text;
            EXPECT_EQ(outcome.bands, c.bands);
            if (!turned || c.bands == 1) EXPECT_FALSE(outcome.replayed_whole);
            if (turned && c.bands == banded_height) EXPECT_TRUE(outcome.replayed_whole);
            EXPECT_EQ(banded_differences(expected, actual), "0 pixels differ");
        }
    }
}

TEST_F(BandedReplay, APlotOfEveryRecordKindIsPaintedAsOneReplayPaintsIt)
{
    // Layers, legends, tables, scale bars, symbols, a picture, hatching.
    const std::string every = folder + "every_kind.vs6";
    plot_objects_test::write_every_kind(every);
    const QImage expected = plain_replay(every);
    int white = 0;
    for (int y = 0; y < banded_height; ++y)
        for (int x = 0; x < banded_width; ++x) white += expected.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_LT(white, banded_width * banded_height * 9 / 10);
    for (const int bands : {2, 5, 11, banded_height}) {
        SCOPED_TRACE("bands " + std::to_string(bands));
        io_error e;
        const QImage actual = banded_replay(banded_job(every, 3, bands), &e);
        EXPECT_FALSE(e) << e.text;
        EXPECT_EQ(banded_differences(expected, actual), "0 pixels differ");
    }
}

TEST_F(BandedReplay, APictureThatIsNotClearedKeepsItsPixelsUnderTheDrawing)
{
    write_overlapping_plot(plot);
    // The plain replay onto a picture of stripes, and the banded one with
    // no background onto the same stripes.
    const auto striped = [] {
        QImage image(banded_width, banded_height, QImage::Format_RGB32);
        for (int y = 0; y < banded_height; ++y) image.setPixel(0, y, 0);
        for (int y = 0; y < banded_height; ++y)
            for (int x = 0; x < banded_width; ++x) image.setPixel(x, y, (x / 7 + y / 5) % 2 ? 0xFF2040A0u : 0xFFE0E0E0u);
        return image;
    };
    QImage expected = striped();
    {
        QPainter painter(&expected);
        painter.setFont(QFont("Times New Roman"));
        vsk2can_object renderer(banded_patterns(), banded_symbols());
        set_up_banded_renderer(renderer, plot);
        renderer.set_canvas(&painter);
        renderer.replay();
        renderer.set_canvas(nullptr);
    }
    QImage actual = striped();
    banded_replay_job job = banded_job(plot, 3, 5);
    job.background.reset();
    banded_replay_outcome outcome;
    replay_in_bands(actual, job, &outcome);
    EXPECT_EQ(outcome.bands, 1);
    EXPECT_EQ(banded_differences(expected, actual), "0 pixels differ");
}

TEST_F(BandedReplay, TheStatusLineShowsOneReplaysMessages)
{
    write_overlapping_plot(plot);
    std::vector<std::string> plain_lines, banded_lines;
    {
        test_env::status_capture status;
        plain_replay(plot);
        plain_lines = status.lines;
    }
    {
        test_env::status_capture status;
        banded_replay(banded_job(plot, 4, 9));
        banded_lines = status.lines;
    }
    // The colour fill's messages come once, as in one replay, and never
    // from the other bands.
    EXPECT_EQ(banded_lines, plain_lines);
    EXPECT_NE(std::find(plain_lines.begin(), plain_lines.end(), "Continuous contouring ..."), plain_lines.end());
}

TEST_F(BandedReplay, BandsAreNeverMoreThanRowsOrThreadsMoreThanCores)
{
    banded_replay_job job;
    job.threads = 64;
    job.min_band_rows = 1;
    EXPECT_LE(replay_thread_count(1000, job), usable_cores());
    job.bands = 50;
    EXPECT_EQ(replay_band_count(20, job), 20);
    job.min_band_rows = 512;
    EXPECT_EQ(replay_band_count(1500, job), 2);
    EXPECT_EQ(replay_band_count(100, job), 1);
    EXPECT_EQ(replay_thread_count(100, job), 1);
}

TEST_F(BandedReplay, AFileThatIsNoPlotFailsAsOneReplayFails)
{
    write_overlapping_plot(plot);
    const std::string whole = test_env::read_file(plot);
    struct row {
        const char* name;
        std::string bytes;
    };
    const row cases[] = {
        {"not a plot", "This is a text file, not a plot.\n"},
        {"cut short", whole.substr(0, whole.size() * 2 / 3)},
        {"empty", ""},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "broken.vs6";
        test_env::write_file(file, c.bytes);
        std::string plain_failure, banded_failure;
        io_error plain_result, banded_result;
        QImage plain, banded;
        try {
            plain = plain_replay(file, &plain_result);
        } catch (const std::runtime_error& e) {
            plain_failure = e.what();
        }
        try {
            banded = banded_replay(banded_job(file, 3, 3), &banded_result);
        } catch (const std::runtime_error& e) {
            banded_failure = e.what();
        }
        EXPECT_EQ(banded_failure, plain_failure);
        EXPECT_EQ(banded_result.code, plain_result.code);
        EXPECT_EQ(banded_result.text, plain_result.text);
        if (plain_failure.empty()) EXPECT_EQ(banded_differences(plain, banded), "0 pixels differ");
    }
}

TEST_F(BandedReplay, ACombFilledTriangleByTriangleIsPaintedAsOnePlainReplayPaintsIt)
{
    // Fills of more corners than one polygon call takes, cut before the
    // bands start: a comb of teeth one pixel wide and apart on a bar, its
    // bottom edge run through 16,000 points (flat corners, most rounding
    // onto one pixel), whose cut fans thin triangles across every band;
    // the same ring outlined but not filled; one off the
    // picture; and a smaller fill over the teeth, drawn later.
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    const auto comb = [](g_primal_object& w, double dx, double dy) {
        std::mt19937 random(127);
        std::uniform_int_distribution<int> height(20, 260);
        for (int k = 0; k < 190; ++k) {
            const double x = dx + 0.5 * k + 1, h = dy + (20 + height(random)) / 4.0;
            for (const xy_point p : {xy_point{x, dy + 5}, {x, h}, {x + 0.25, h}, {x + 0.25, dy + 5}}) w.points.Add(p);
        }
        for (int i = 0; i <= 16000; ++i) w.points.Add({dx + 98 - 97.0 * i / 16000, dy + 1});
    };
    g_primal_object w(banded_patterns(), banded_symbols());
    w.begin_plot(plot);
    comb(w, 0, 0);
    w.write_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .BackgroundColour = windows_rgb(0, 90, 160),
                                                     .Border = false},
                     true);
    comb(w, 0.5, 0.5);
    w.write_polyfill(0, lt(0, 2, windows_rgb(200, 0, 0)),
                     polyfill_fields{.FillBackground = false, .Border = true},
                     true);
    comb(w, 300, 0);
    w.write_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .BackgroundColour = 0}, true);
    for (const xy_point p : {xy_point{20, 30}, {70, 12}, {85, 55}, {35, 70}}) w.points.Add(p);
    w.write_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .BackgroundColour = windows_rgb(250, 200, 0),
                                                     .Border = true},
                     true);
    w.finish();

    const QImage expected = plain_replay(plot);
    int comb_pixels = 0;
    for (int y = 0; y < banded_height; ++y)
        for (int x = 0; x < banded_width; ++x) comb_pixels += expected.pixel(x, y) == qRgb(0, 90, 160);
    EXPECT_GT(comb_pixels, 5000);
    for (const auto [threads, bands] : {std::pair{2, 2}, {4, 4}, {3, 7}, {4, 13}, {2, banded_height}}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + ", bands " + std::to_string(bands));
        io_error e;
        const QImage actual = banded_replay(banded_job(plot, threads, bands), &e);
        EXPECT_FALSE(e) << e.text;
        EXPECT_EQ(banded_differences(expected, actual), "0 pixels differ");
    }
}

TEST(SharedFillTriangles, EveryRingGetsTheTrianglesItsOwnCutGives)
{
    // A comb of teeth and a star: rings of many reflex corners.
    const auto comb = [](int teeth, int height) {
        std::vector<device_point> ring;
        for (int k = 0; k < teeth; ++k)
            ring.insert(ring.end(), {{2 * k, 50}, {2 * k, 50 + height + k % 7}, {2 * k + 1, 50 + height + k % 7},
                                     {2 * k + 1, 50}});
        ring.push_back({2 * teeth, 10});
        ring.push_back({0, 10});
        return ring;
    };
    std::vector<device_point> star;
    for (int i = 0; i < 3000; ++i) {
        const double a = 2 * std::numbers::pi * i / 3000, r = 500 + 200 * std::sin(25 * a);
        star.push_back({int(std::lround(1000 + r * std::cos(a))), int(std::lround(1000 + r * std::sin(a)))});
    }
    const std::vector<device_point> rings[] = {comb(500, 300), star, comb(500, 301), comb(400, 300)};
    for (const size_t max_points : {size_t(1) << 23, size_t(2500)}) {
        SCOPED_TRACE("kept corners at most " + std::to_string(max_points));
        shared_fill_triangles shared(max_points);
        // Each ring twice from each of four threads at once.
        std::vector<std::vector<TiTriList>> got(4, std::vector<TiTriList>(8));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < 8; ++k) shared.triangulate(rings[(k + t) % 4], got[t][k]);
            });
        for (std::thread& t : threads) t.join();
        for (int t = 0; t < 4; ++t)
            for (int k = 0; k < 8; ++k) {
                TiTriList expected;
                TiPolyToTri().Triangulate(rings[(k + t) % 4], expected);
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(got[t][k], expected) << "thread " << t << ", call " << k;
            }
    }
}

TEST_F(BandedReplay, ThePictureExportSavesThePixelsOfOnePlainReplay)
{
    write_overlapping_plot(plot);
    const banded_tables_settings tables;
    // Pictures of up to 2,048 rows: four bands where the cores allow.
    plot_image_request r;
    r.plot_file = plot;
    r.image_file = folder + "export.bmp";
    r.kind = image_bmp;
    r.bmp_pixel_format = pf_32bit;
    r.width_pixels = 1600;
    r.height_pixels = 2048;
    r.x_scale = r.y_scale = 100.0 / 16;  // 16 units across an inch
    r.pixels_per_inch = 256;
    r.x_max = 100;
    r.y_max = 75 * 2048.0 / 1200;
    const io_error e = render_plot_to_image_file(r);
    QImage expected(r.width_pixels, r.height_pixels, QImage::Format_ARGB32);
    expected.fill(0xFFFFFFFFu);
    {
        QPainter painter(&expected);
        ASSERT_FALSE(replay_onto(painter, plot, 0, 0, r.x_max, r.y_max, r.x_scale, r.y_scale, r.pixels_per_inch,
                                 r.height_pixels));
    }
    ASSERT_FALSE(e) << e.text;
    const QImage saved_picture = QImage(QString::fromStdString(r.image_file)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(saved_picture.size(), expected.size());
    EXPECT_EQ(banded_differences(expected, saved_picture), "0 pixels differ");
}

// A plot wider than high drawn with a vertical exaggeration stretches the
// positions, not the letters: its texts stand as high at four times as at
// one, and the second line keeps its place four times higher.
TEST_F(BandedReplay, AnExaggeratedPictureOfAWidePlotKeepsItsTextHeights)
{
    {
        g_primal_object w(banded_patterns(), banded_symbols());
        w.begin_plot(plot);
        double l, t, r, b;
        for (const double y : {2.0, 6.0})
            w.write_text(0, {50, y}, text_fields{.TextHeight = 3, .Angle = 90, .HAlign = 1, .VAlign = 1,
                                                 .Foreground = 0, .Text = "HHHH"},
                         l, t, r, b, true);
        w.finish();
    }
    const banded_tables_settings tables;
    // The inked rows of the picture, top first.
    const auto inked_rows = [&](double exaggeration) {
        plot_image_request r;
        r.plot_file = plot;
        r.image_file = folder + "exaggerated.bmp";
        r.kind = image_bmp;
        r.bmp_pixel_format = pf_32bit;
        r.x_scale = 10;  // 10 units an inch at 100 pixels an inch
        r.y_scale = 10 / exaggeration;
        r.vertical_exaggeration = exaggeration;
        r.pixels_per_inch = 100;
        r.x_max = 100;
        r.y_max = 8;
        r.width_pixels = 1000;
        r.height_pixels = static_cast<int>(std::lround(80 * exaggeration));
        const io_error e = render_plot_to_image_file(r);
        EXPECT_FALSE(e) << e.text;
        const QImage picture = QImage(QString::fromStdString(r.image_file)).convertToFormat(QImage::Format_ARGB32);
        std::vector<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    // Each line's inked rows: a run of rows that follow one another.
    const auto runs = [](const std::vector<int>& rows) {
        std::vector<std::pair<int, int>> r;
        for (int y : rows)
            if (!r.empty() && y == r.back().second + 1) r.back().second = y;
            else r.push_back({y, y});
        return r;
    };
    const auto plain = runs(inked_rows(1)), stretched = runs(inked_rows(4));
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(stretched.size(), 2u);
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(stretched[k].second - stretched[k].first, plain[k].second - plain[k].first, 1) << "line " << k;
    // The lines' middles (the upper one first) 40 and 160 pixels apart.
    const auto middle = [](const std::pair<int, int>& r) { return (r.first + r.second) / 2.0; };
    EXPECT_NEAR(middle(plain[1]) - middle(plain[0]), 40, 2);
    EXPECT_NEAR(middle(stretched[1]) - middle(stretched[0]), 160, 2);
}
