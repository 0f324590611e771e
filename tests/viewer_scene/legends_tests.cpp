// The legends: pictures painted into images and checked pixel by pixel,
// label positions, the stale mark, the OpenGL calls of a draw, and the
// LEGEND and PATLEGEND elements written, checked by xmllint and read back.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"
#include "viewer/window/viewer_text.h"

// The legends paint text: this test program needs the GUI application.
QCoreApplication* make_test_application(int& argc, char** argv) { return new QGuiApplication(argc, argv); }

namespace {

using scene_test::snippet;

// Colours are held with red in the lowest byte, so 0x00FFFF gives red 255, green 255, blue 0,
// which is yellow. qRgb sets alpha to 255, so a comparison with this value also requires the pixel
// to be fully opaque.
QRgb opaque(int32_t rgb) { return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// Gives the legend tests a three-entry pattern table, a bare scene node and a scratch folder. The
// hooks and the OpenGL function table are global, so TearDown has to put them back after every
// test.
class Legends : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument decides whether the entry is shown. Silt is hidden, so a picture of
        // this table has two boxes, Sand and Clay, and Clay moves up into the second place.
        lith.AddPattern("Sand", 0x00FFFF, true, 1);
        lith.AddPattern("Silt", 0x00FF00, false, 2);
        lith.AddPattern("Clay", 0xFF0000, true, 3);
        // Only table type 0 has patterns here; other types get a null table. The lambda holds this
        // fixture's address, so it must not outlive the test.
        legend_hooks().pattern_table = [this](int type) { return type == 0 ? &lith : nullptr; };
        folder = test_env::make_folder("legends");
    }
    void TearDown() override
    {
        // Drops the lambda that points into this fixture before the fixture is destroyed.
        legend_hooks() = legend_services{};
        // Removes the recording functions a drawing test may have installed, so that they do not
        // leak into the next test.
        reset_legend_gl_functions();
        test_env::reset_services();
    }
    TPatternList lith{"Lithology"};
    scene_node node;
    std::string folder;
};

TEST_F(Legends, PatternLegendBoxesAndTransparentBackground)
{
    T3DPatLegend legend(&node, "Rocks");
    legend.SetFontName("Liberation Sans");
    legend.SetFontSize(8);
    legend.SetFrame(true);
    legend.SetBackgroundColor(0x808080);
    legend.BuildBitmap();
    const QImage& p = legend.Picture();
    ASSERT_EQ(p.width(), 256);
    ASSERT_EQ(p.height(), 512);
    EXPECT_FALSE(legend.Invalid);
    // Two shown items: pitch (512 - 4 hh) / 2; the boxes start at 3 hh.
    const int hh = QFontMetrics([] {
                       // The same pixel size as the legend's font, in integer arithmetic: 2 * 8 *
                       // 96 / 72 = 1536 / 72 = 21. The box positions depend on this font's height,
                       // so it is measured rather than written as a constant.
                       QFont f("Liberation Sans");
                       f.setPixelSize(2 * 8 * 96 / 72);
                       return f;
                   }()).height() / 2;
    // If hh were 12, the pitch would be (512 - 48) / 2 = 232 and the boxes would start at rows 36
    // and 268. The samples are taken 10 rows further down, to land inside the boxes and off their
    // edges.
    const int pitch = (512 - 4 * hh) / 2;
    EXPECT_EQ(p.pixel(20, 3 * hh + 10), opaque(0x00FFFF));
    EXPECT_EQ(p.pixel(20, 3 * hh + pitch + 10), opaque(0xFF0000));
    // The background is transparent; the frame's line is black at x 1.
    EXPECT_EQ(qAlpha(p.pixel(200, 300)), 0);
    EXPECT_EQ(p.pixel(1, 300), qRgb(0, 0, 0));
    // In OpenGL's bottom-up RGBA bytes, the same box pixel.
    const size_t row = static_cast<size_t>(511 - (3 * hh + 10));
    // QImage counts rows from the top and the byte buffer from the bottom, hence 511 - y. Row 46
    // of the image is row 465 of the buffer, at byte (465 * 256 + 20) * 4.
    const uint8_t* px = legend.Pixels().data() + (row * 256 + 20) * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(Legends, EmptyTableShowsTitleAndFrameOnly)
{
    // Hides the remaining entries as well, so the table exists and has a count but nothing to
    // show.
    for (int i = 0; i < lith.Count(); ++i) lith.GetItem(i).show_in_legend = false;
    T3DPatLegend legend(&node, "Rocks");
    legend.SetFontSize(8);
    legend.SetFrame(true);
    legend.BuildBitmap();
    const QImage& p = legend.Picture();
    int coloured = 0;
    // Scans the area left of the labels where boxes would stand. Transparent and opaque black
    // pixels pass; one pixel of another colour fails the test. The scan starts at column 4, clear
    // of the frame's line at column 1.
    for (int y = 60; y < 500; ++y)
        for (int x = 4; x < 60; ++x) coloured += qAlpha(p.pixel(x, y)) != 0 && p.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(coloured, 0);
}

TEST_F(Legends, FrameNeverPassesColumn255)
{
    // At this font size 200 wide letters need far more than the 256 columns of the picture, so a
    // frame sized to the text would fall outside it. The line has to end up in the last column
    // instead.
    lith.AddPattern(std::string(200, 'W'), 0x0000FF, true, 4);
    T3DPatLegend legend(&node, "Rocks");
    legend.SetFontSize(10);
    legend.SetFrame(true);
    legend.SetBackgroundColor(0xFFFFFF);   // a black frame on black would vanish
    legend.BuildBitmap();
    EXPECT_EQ(legend.Picture().pixel(255, 300), qRgb(0, 0, 0));
}

TEST_F(Legends, ColourBarAndItsLabels)
{
    T3DLegend legend(&node, "Depth");
    legend.SetFontName("Liberation Sans");
    legend.SetFontSize(8);
    // With red in the low byte this is pure blue, which is what the label count further down looks
    // for.
    legend.SetFontColor(0xFF0000);
    legend.SetColorScheme(gcCold2Hot);
    legend.SetMinimum(0);
    legend.SetMaximum(100);
    legend.SetInterval(25);
    legend.SetDecimals(1);
    legend.BuildBitmap();
    const QImage& p = legend.Picture();
    // BarLabels takes the half height as an argument, so a fixed 10 makes the expected positions
    // independent of the installed font. The painted pixels below need the measured real_hh
    // instead.
    const int hh = 10;
    const auto labels = legend.BarLabels(hh);
    // From 0 to 100 in steps of 25 gives 100, 75, 50, 25 and 0, listed from the top of the bar
    // down.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].first, "100.0");
    EXPECT_EQ(labels[4].first, "0.0");
    // Bar of 2 x ((512 - 40) / 2) = 472 pixels, 4 label steps of 118.
    EXPECT_EQ(labels[0].second, 30 + 10);
    EXPECT_EQ(labels[1].second, 30 + 118 + 10);
    // The top band is the ramp's hot end.
    const QFont f = [] {
        QFont font("Liberation Sans");
        font.setPixelSize(2 * 8 * 96 / 72);
        return font;
    }();
    const int real_hh = QFontMetrics(f).height() / 2;
    // Each band is two pixels high. With a half height of 12 there are (512 - 48) / 2 = 232 bands,
    // starting at row 36.
    const int top = 3 * real_hh, bands = (512 - 4 * real_hh) / 2;
    EXPECT_EQ(p.pixel(16, top), opaque(rainbow_color(100, 0, 100, true)));
    // Row 400 of the bar belongs to band 200, and each band lowers the value by 100 / bands. With
    // 232 bands that is 100 - 200 * 100 / 232, about 13.8.
    EXPECT_EQ(p.pixel(16, top + 400), opaque(rainbow_color(100 - 200 * (100.0 / bands), 0, 100, true)));
    EXPECT_EQ(qAlpha(p.pixel(16, top + 2 * bands + 1)), 0);   // below the bar
    // The labels are written in the font colour right of the bar.
    int blue = 0;
    // Counts only strongly blue, fully opaque pixels, so faint glyph edges are left out. The test
    // asks for a minimum count, as the exact number depends on the font.
    for (int y = top; y < top + 2 * bands + 20; ++y)
        for (int x = 25; x < 120; ++x) blue += qBlue(p.pixel(x, y)) > 128 && qAlpha(p.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(blue, 50);

    // A range under half an interval: one label, the maximum.
    T3DLegend narrow(&node, "n");
    narrow.SetColorScheme(gcCold2Hot);
    narrow.SetMinimum(0);
    narrow.SetMaximum(10);
    narrow.SetInterval(25);
    const auto one = narrow.BarLabels(hh);
    ASSERT_EQ(one.size(), 1u);
    // The range of 10 is below half the interval, 12.5. No decimals were set, so the text has no
    // decimal point, and the label sits at 3 * 10 + 10 = 40.
    EXPECT_EQ(one[0].first, "10");
    EXPECT_EQ(one[0].second, 40);
    // Nothing is compared after this build; it only has to get through the single-label case.
    narrow.BuildBitmap();

    // No interval: no labels and no bar.
    narrow.SetInterval(0);
    EXPECT_TRUE(narrow.BarLabels(hh).empty());
    // Rounds to the given decimals and groups the thousands with commas.
    EXPECT_EQ(legend_number_text(12345.678, 2), "12,345.68");
}

TEST_F(Legends, ColourFileRowsFromTheSceneFolderAndTheirErrors)
{
    // Each row holds a lower bound, an upper bound and a decimal colour: 255 is red and 65280, or
    // 0x00FF00, is green.
    test_env::write_file(folder + "/bands.tab", "0 10 255\n10 20 65280\n");
    // The legend is given a bare file name below, which is looked up in this folder.
    scene_state().scene_folder = folder;
    T3DLegend legend(&node, "File");
    legend.SetFontSize(8);
    legend.SetColorScheme(gcColorTable);
    legend.SetColorTableFile("bands.tab");
    // Collects the messages from here to the end of the test. They add up over the builds, so
    // later checks look at the count or at the last one.
    message_scope messages;
    legend.BuildBitmap();
    EXPECT_TRUE(messages.texts().empty());
    const QImage& p = legend.Picture();
    // Rows from the last line: green on top, then red.
    QFont f;
    f.setPixelSize(2 * 8 * 96 / 72);
    const int hh = QFontMetrics(f).height() / 2;
    const int pitch = (512 - 4 * hh) / 2;
    // Samples the middle of each row. With hh 12 and a pitch of 232 these are rows 152 and 384.
    EXPECT_EQ(p.pixel(14, 3 * hh + pitch / 2), opaque(65280));
    EXPECT_EQ(p.pixel(14, 3 * hh + pitch + pitch / 2), opaque(255));

    test_env::write_file(folder + "/empty.tab", "");
    legend.SetColorTableFile("empty.tab");
    legend.BuildBitmap();
    ASSERT_EQ(messages.texts().size(), 1u);
    // Finding the text at position 0 means the message must begin with it; what follows is left
    // open.
    EXPECT_EQ(messages.texts()[0].find("No intervals found: Legend color table."), 0u) << messages.texts()[0];
    // A table that gives no intervals still counts as built, so the legend is not left marked
    // stale.
    EXPECT_FALSE(legend.Invalid);

    // The file name stays the same, so the lithology scheme now reads the table without rows and
    // reports it in its own words.
    legend.SetColorScheme(gcLithTable);
    legend.BuildBitmap();
    EXPECT_NE(messages.texts().back().find("No lithology intervals found: Legend color table."), std::string::npos);

    // The colour field is written with thousands separators and must be read as 16711935, or
    // 0xFF00FF. The single row takes the whole height, so 100 rows below its start is still inside
    // the box.
    test_env::write_file(folder + "/lith.tab", "Sand\t1/0.5/16,711,935/0/1\n");
    legend.SetColorTableFile("lith.tab");
    legend.BuildBitmap();
    EXPECT_EQ(legend.Picture().pixel(14, 3 * hh + 100), opaque(16711935));
}

TEST_F(Legends, SchemesWithoutContentShowTitleOnly)
{
    // A range and an interval are set, which would give a ramp scheme its bar and labels. These
    // schemes must ignore them.
    for (int scheme : {gcSolid, gcLithology, gcWellConstruction}) {
        T3DLegend legend(&node, "");
        legend.SetColorScheme(static_cast<uint8_t>(scheme));
        legend.SetMinimum(0);
        legend.SetMaximum(1);
        legend.SetInterval(0.5);
        legend.BuildBitmap();
        int drawn = 0;
        // Counts non-zero bytes of all four channels, so leftover colour under a zero alpha would
        // fail too.
        for (uint8_t a : legend.Pixels()) drawn += a != 0 ? 1 : 0;
        EXPECT_EQ(drawn, 0) << scheme;
    }
}

TEST_F(Legends, SettersMarkStaleOnlyOnChange)
{
    T3DLegend legend(&node, "x");
    EXPECT_TRUE(legend.Invalid);   // the first draw builds
    legend.BuildBitmap();
    // These four calls repeat the values a new legend already has, so the fresh picture stays
    // valid. Changing a default in the legend means changing it here as well.
    legend.SetFontSize(0);
    legend.SetLocation(3);
    legend.SetDecimals(0);
    legend.SetLowColor(0xFF0000);
    EXPECT_FALSE(legend.Invalid);
    legend.SetDecimals(2);
    EXPECT_TRUE(legend.Invalid);
}

// Fakes of the OpenGL entry points, recording what a draw sends.
struct gl_log {
    static inline std::vector<std::string> calls;
    static inline float clear[4] = {0, 0, 0, 1};
};

TEST_F(Legends, DrawReadsTheClearColourAndBlitsAtTheLocation)
{
    gl_log::calls.clear();
    // Black, as a new context clears (the test changes it as it goes).
    std::fill(gl_log::clear, gl_log::clear + 3, 0.0f);
    gl_log::clear[3] = 1;
    legend_gl_functions& f = legend_gl();
    // Answers every query with the clear colour, whichever parameter is asked for.
    f.GetFloatv = [](unsigned, float* v) { std::copy(gl_log::clear, gl_log::clear + 4, v); };
    f.RasterPos3f = [](float x, float y, float z) {
        gl_log::calls.push_back("RasterPos " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    };
    f.PixelZoom = [](float x, float) { gl_log::calls.push_back("Zoom " + std::to_string(x)); };
    f.DrawPixels = [](int w, int h, unsigned, unsigned, const void*) {
        gl_log::calls.push_back("DrawPixels " + std::to_string(w) + "x" + std::to_string(h));
    };
    // Comes back as the z of the raster position, -1.
    legend_hooks().near_plane = -1;
    T3DPatLegend legend(&node, "Rocks");
    legend.Scaler = 2;
    legend.HorizontalOffset = 0.25f;
    legend.SetLocation(1);
    gl_log::clear[0] = 1;   // red background
    // The clear colour is read at draw time and becomes the background: (1, 0, 0) turns into
    // 0x0000FF. Location 1 starts at x 0.55 and the offset adds 0.25, giving 0.80; a Scaler of 2
    // comes out as zoom 1.
    legend.Draw(nullptr, false, 0);
    EXPECT_EQ(legend.BackgroundColor(), 0x0000FF);
    EXPECT_EQ(gl_log::calls, (std::vector<std::string>{"RasterPos 0.800000 -0.500000 -1.000000", "Zoom 1.000000",
                                                        "DrawPixels 256x512"}));
    // A quick draw draws nothing; a new clear colour rebuilds the picture.
    gl_log::calls.clear();
    legend.Draw(nullptr, true, 0);
    EXPECT_TRUE(gl_log::calls.empty());
    gl_log::clear[0] = 0;
    gl_log::clear[2] = 1;
    legend.Draw(nullptr, false, 0);
    EXPECT_EQ(legend.BackgroundColor(), 0xFF0000);
    EXPECT_EQ(qAlpha(legend.Picture().pixel(200, 400)), 0);

    struct place { uint8_t location; float x, y; bool placed; };
    // The base positions without offsets, for each placed location. An unknown location such as 7
    // returns false with both coordinates 0, so there is nowhere to draw.
    for (const place& r : {place{0, -0.5f, 0.6f, true}, place{1, 0.55f, -0.5f, true}, place{2, -0.5f, -0.9f, true},
                           place{3, -0.95f, -0.5f, true}, place{7, 0, 0, false}}) {
        T3DPatLegend l(&node, "");
        l.SetLocation(r.location);
        float x = 0, y = 0;
        EXPECT_EQ(l.RasterPosition(x, y), r.placed);
        EXPECT_FLOAT_EQ(x, r.x);
        EXPECT_FLOAT_EQ(y, r.y);
    }
}

TEST_F(Legends, ElementsRoundTripUnderTheDtd)
{
    struct row { const char* loc_type; uint8_t location; };
    // Right is recognised in either case; a name that is not recognised, such as Top, falls back
    // to 3, the left side.
    for (const row& r : {row{"right", 1}, row{"Right", 1}, row{"Left", 3}, row{"", 3}, row{"Top", 3}}) {
        snippet doc(std::string("<PATLEGEND Enabled=\"y\" Type=\"hydro-stratigraphy\"><LOCATION LocType=\"") + r.loc_type +
                    "\"/><FRAME Enabled=\"Y\"/></PATLEGEND>");
        T3DPatLegend l(&node, "");
        l.ReadXML(doc.root());
        EXPECT_EQ(l.Location(), r.location) << r.loc_type;
        EXPECT_EQ(l.TableType(), 3);
        EXPECT_TRUE(l.Frame());
    }

    scene_hooks().dtd_file = scene_test::source_dtd();
    scene_document scene;
    scene_node* a = scene.tree.legends_node().add_child("Legend");
    a->checked = true;
    // The values set here differ from the defaults where this file shows them, such as decimals 0
    // and location 3, so a property lost in writing or reading shows up.
    auto colour = std::make_unique<T3DLegend>(a, "Temperature");
    colour->SetColorScheme(gcContinuous);
    colour->SetMinimum(-5);
    colour->SetMaximum(35);
    colour->SetInterval(5);
    colour->SetDecimals(2);
    colour->SetLowColor(0x123456);
    colour->SetHighColor(0x654321);
    colour->SetFontName("Liberation Serif");
    colour->SetFontSize(12);
    colour->SetFontStyle(3);
    colour->SetLocation(1);
    colour->Scaler = 1.5f;
    colour->VerticalOffset = 0.25f;
    // The node owns the legend from here on and colour is empty, so later access goes through the
    // tree.
    a->object = std::move(colour);
    scene_node* b = scene.tree.legends_node().add_child("Legend");
    auto pattern = std::make_unique<T3DPatLegend>(b, "Wells");
    pattern->SetTableType(2);
    pattern->SetFrame(true);
    b->object = std::move(pattern);
    const std::string saved = folder + "/legends.xml";
    // Saving and loading return false on success.
    ASSERT_FALSE(save_xml_scene(scene, saved));
    // The exit status is appended to the output, so comparing with the bare status line proves
    // both that xmllint succeeded and that it printed no warnings.
    const std::string lint = test_env::command_output("xmllint --noout --nonet --dtdvalid '" + scene_test::source_dtd() +
                                                      "' '" + saved + "' 2>&1; echo status $?");
    EXPECT_EQ(lint, "status 0\n");
    const std::string text = test_env::read_file(saved);
    EXPECT_NE(text.find("Type=\"Well-Construction\""), std::string::npos);
    // No quality was set on the legend; this is the default being written.
    EXPECT_NE(text.find("QualityType=\"cq32\""), std::string::npos);

    scene_document again;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    ASSERT_EQ(again.tree.legends_node().children.size(), 2u);
    // The cast is unchecked and relies on the legends coming back in the order they were added.
    const auto& c = static_cast<const T3DLegend&>(*again.tree.legends_node().children[0]->object);
    EXPECT_EQ(c.Name, "Temperature");
    EXPECT_EQ(c.ColorScheme(), gcContinuous);
    EXPECT_EQ(c.Minimum(), -5);
    EXPECT_EQ(c.Maximum(), 35);
    EXPECT_EQ(c.Interval(), 5);
    EXPECT_EQ(c.Decimals(), 2);
    EXPECT_EQ(c.LowColor(), 0x123456);
    EXPECT_EQ(c.HighColor(), 0x654321);
    EXPECT_EQ(c.FontName(), "Liberation Serif");
    EXPECT_EQ(c.FontSize(), 12);
    EXPECT_EQ(c.FontStyle(), 3);
    EXPECT_EQ(c.Location(), 1);
    EXPECT_FLOAT_EQ(c.Scaler, 1.5f);
    EXPECT_FLOAT_EQ(c.VerticalOffset, 0.25f);
    const auto& p = static_cast<const T3DPatLegend&>(*again.tree.legends_node().children[1]->object);
    EXPECT_EQ(p.Kind, scene_kind::pattern_legend);
    EXPECT_EQ(p.TableType(), 2);
    EXPECT_TRUE(p.Frame());
    EXPECT_EQ(p.Location(), 3);
}

} // namespace
