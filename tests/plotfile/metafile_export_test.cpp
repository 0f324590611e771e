// Plots exported as metafiles and raster images: the page layout worked
// by hand, the EMF and WMF files walked record by record and read by
// outside converters (emf2svg-conv, wmf2svg), and the raster export read
// back by Qt's own image readers.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotfile/compound_writer.h"
#include "plotfile/metafile_device.h"
#include "tests/plotfile/metafile_test_support.h"
#include "plotfile/plot_export.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using namespace metafile_test;

// One record as the walk found it. The offset is kept because the tests read fields of the record
// straight from the file's bytes, and the size counts the whole record, its eight header bytes
// included.
struct emf_record {
    uint32_t type;
    size_t at;
    uint32_t size;
};

// The records of an EMF file, walked by their sizes.
std::vector<emf_record> emf_records(const std::string& b)
{
    std::vector<emf_record> out;
    // The loop runs while a whole type and size pair is left, so a tail shorter than eight bytes
    // ends the walk without a record.
    for (size_t at = 0; at + 8 <= b.size();) {
        const uint32_t size = u32_at(b, at + 4);
        out.push_back({u32_at(b, at), at, size});
        // A size of 0 would never move the walk on. The record is stored before this check, so a
        // broken size stays as the last entry, where the test can see that it does not end at the
        // file's end.
        if (size < 8 || size % 4 != 0) break;
        at += size;
    }
    return out;
}

// WMF counts a record's length in 16-bit words, not bytes, so offsets are twice this value. The
// length takes in the record's own three header words.
struct wmf_record {
    uint16_t function;
    size_t at;
    uint32_t words;
};

// The records of a placeable WMF, after its two headers.
std::vector<wmf_record> wmf_records(const std::string& b)
{
    std::vector<wmf_record> out;
    // The placeable header takes 22 bytes and the standard one 18, so the first record lies at
    // byte 40. Six bytes are needed for a 32-bit length and a 16-bit function.
    for (size_t at = 22 + 18; at + 6 <= b.size();) {
        const uint32_t words = u32_at(b, at);
        out.push_back({u16_at(b, at + 4), at, words});
        // Three words are the bare header, the least a record can have; the end record is exactly
        // that long and carries the walk to the file's end.
        if (words < 3) break;
        // The count is widened before it is doubled, since a damaged length of 0x80000000 words
        // would wrap to 0 in 32 bits and stall the walk.
        at += 2 * size_t{words};
    }
    return out;
}

// Runs an outside converter and gives its SVG text ("" when it failed).
std::string run_converter(const QString& program, const QStringList& args, const std::string& svg_file)
{
    QProcess p;
    p.start(program, args);
    // The wait also fails when the program cannot be started, so a missing converter fails the
    // test and does not skip it. ADD_FAILURE does not stop the test; callers stop on the empty
    // text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // A converter may report success and write nothing; the empty text makes that a failure in the
    // callers too.
    return fs::exists(svg_file) ? test_env::read_file(svg_file) : std::string();
}

// The number of the attribute on the svg element.
double svg_size(const std::string& svg, const char* attribute)
{
    // The white space before the name keeps stroke-width from matching width, and the digits end
    // before a unit such as px. Without a match the result is -1, which no size check accepts.
    const QRegularExpression re(QString("<svg[^>]*\\s%1=\"([0-9.]+)").arg(attribute));
    const QRegularExpressionMatch m = re.match(QString::fromStdString(svg));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// Gives each test its own folder and a fresh global settings store that names the test pattern and
// symbol tables, so that a user's own settings cannot change what is drawn.
struct export_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::string folder;
    std::unique_ptr<message_scope> messages;

    void SetUp() override
    {
        folder = test_env::make_folder("metafile_export");
        // The store is moved out, not copied: the fixture owns it until TearDown hands it back.
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
        messages = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        messages.reset();
        test_env::reset_services();
        // The saved store goes back last, so whatever reset_services does to the test's store, the
        // earlier one is in place afterwards.
        settings_store = std::move(saved_store);
    }

    // A plot of 0..100 x 0..50: its frame on the extents, a red box
    // over 20..40 x 10..30 and a caption inside.
    std::string plot_100_by_50(const std::string& name)
    {
        const std::string file = folder + "/" + name;
        plotfile_test::write_box_plot(file, true, "Plot");
        return file;
    }
};

TEST(metafile_layout, page_fit_worked_by_hand)
{
    // Extents are in plot units, the page in inches and the scale in units an inch; the larger of
    // the two ratios wins. In the third row that is 400 * 1.01 / 10 = 40.4 against 100 * 1.01 / 5
    // = 20.2, and the height becomes 101 / 40.4 = 2.5 inches, or 240 pixels.
    struct row {
        double x_min, y_min, x_max, y_max, page_w, page_h;
        float scale;
        int width, height;
    };
    // 100 x 50 on 8 x 8 inches: (100 * 1.01) / 8 = 12.625 units an inch,
    // 768 x 384 pixels. A tall plot is fitted by its height; the page's
    // aspect does not matter beyond the one scale.
    const row rows[] = {
        {0, 0, 100, 50, 8, 8, 12.625f, 768, 384},
        {0, 0, 50, 100, 8, 4, 25.25f, 192, 384},
        {-200, 1000, 200, 1100, 10, 5, 40.4f, 960, 240},
    };
    for (const row& r : rows) {
        plot_extents_info e{r.x_min, r.y_min, r.x_max, r.y_max};
        const metafile_layout m = layout_metafile_page(e, r.page_w, r.page_h);
        EXPECT_FLOAT_EQ(m.scale, r.scale);
        EXPECT_EQ(m.width_pixels, r.width);
        EXPECT_EQ(m.height_pixels, r.height);
        // The margin is half a percent of the extent on each side, which together make the factor
        // 1.01. The first row gives x0 = -0.5 and y1 = 50.25.
        EXPECT_DOUBLE_EQ(m.x0, r.x_min - (r.x_max - r.x_min) / 200);
        EXPECT_DOUBLE_EQ(m.y1, r.y_max + (r.y_max - r.y_min) / 200);
    }
    // The frame at 96 an inch in hundredths of a millimetre: 8 by 4 inches.
    EXPECT_EQ(metafile_hundredths_mm_x(768), 20320);
    EXPECT_EQ(metafile_hundredths_mm_y(384), 10160);
}

TEST_F(export_fixture, extents_of_a_plot_and_of_a_missing_one)
{
    const std::string plot = plot_100_by_50("extents.vs6");
    const io_result<plot_extents_info> e = get_plot_extents(plot);
    ASSERT_TRUE(e.ok()) << e.error.text;
    EXPECT_DOUBLE_EQ(e.value.x_min, 0);
    EXPECT_DOUBLE_EQ(e.value.x_max, 100);
    EXPECT_DOUBLE_EQ(e.value.y_max, 50);
    EXPECT_DOUBLE_EQ(e.value.width, 100);
    EXPECT_DOUBLE_EQ(e.value.height, 50);
    // The diagonal is the root of 100 * 100 + 50 * 50 = 12500.
    EXPECT_NEAR(e.value.diagonal, 111.80339887, 1e-8);

    const io_result<plot_extents_info> missing = get_plot_extents(folder + "/none.vs6");
    EXPECT_EQ(missing.error.code, io_error_code::not_found);
    EXPECT_NE(missing.error.text.find("none.vs6"), std::string::npos);
}

TEST_F(export_fixture, emf_of_the_plot_has_its_frame_and_reads_in_emf2svg)
{
    const std::string plot = plot_100_by_50("page.vs6");
    const std::string emf = folder + "/page.emf";
    // The capture must exist before the export starts. The first line announces the conversion,
    // and the empty last one shows that the status is cleared at the end.
    test_env::status_capture status;
    ASSERT_FALSE(export_plot_to_metafile(plot, emf, true, 8, 8));
    EXPECT_EQ(status.lines.front(), "Converting " + plot + " to " + emf + " ...");
    EXPECT_EQ(status.lines.back(), "");

    const std::string b = test_env::read_file(emf);
    // The readers give 0 past the end, so a file too short for the 108-byte header has to stop the
    // test here.
    ASSERT_GT(b.size(), 108u);
    EXPECT_EQ(u32_at(b, 0), 1u);  // EMR_HEADER
    // The signature is the text " EMF", space first, read as a little-endian number.
    EXPECT_EQ(u32_at(b, 40), 0x464D4520u);
    // Bounds in pixels and frame in hundredths of a millimetre, inclusive.
    EXPECT_EQ(i32_at(b, 16), 767);
    EXPECT_EQ(i32_at(b, 20), 383);
    EXPECT_EQ(i32_at(b, 32), 20319);
    EXPECT_EQ(i32_at(b, 36), 10159);
    // The header repeats the file's length at byte 48 and its record count at byte 52; both have
    // to agree with the bytes really written and the records walked.
    EXPECT_EQ(u32_at(b, 48), b.size());
    const std::vector<emf_record> records = emf_records(b);
    EXPECT_EQ(u32_at(b, 52), records.size());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().type, 14u);  // EMR_EOF
    // The end record must close the file exactly, with no bytes left over behind it.
    EXPECT_EQ(records.back().at + records.back().size, b.size());

    // Every point drawn lies on the page: the frame on the extents too.
    int polygons = 0, texts = 0;
    for (const emf_record& r : records) {
        if (r.type == 3 || r.type == 4) {  // EMR_POLYGON, EMR_POLYLINE
            ++polygons;
            // The type, the size and a 16-byte bounding rectangle come first, so the point count
            // is at 24 and the points follow from 28, each a pair of 32-bit numbers.
            const uint32_t n = u32_at(b, r.at + 24);
            for (uint32_t i = 0; i < n; ++i) {
                const int32_t x = i32_at(b, r.at + 28 + 8 * i), y = i32_at(b, r.at + 32 + 8 * i);
                EXPECT_TRUE(x >= 0 && x < 768 && y >= 0 && y < 384) << x << "," << y;
            }
        }
        if (r.type == 84) ++texts;  // EMR_EXTTEXTOUTW
    }
    // The frame and the box make at least two shapes; the caption must be a single text record.
    EXPECT_GE(polygons, 2);
    EXPECT_EQ(texts, 1);

    const std::string svg_file = folder + "/page_emf.svg";
    const std::string svg = run_converter("emf2svg-conv", {"-i", QString::fromStdString(emf), "-o",
                                          QString::fromStdString(svg_file)}, svg_file);
    ASSERT_FALSE(svg.empty());
    EXPECT_NEAR(svg_size(svg, "width"), 768, 1.5);
    EXPECT_NEAR(svg_size(svg, "height"), 384, 1.5);
    EXPECT_NE(svg.find("Plot"), std::string::npos);
}

TEST_F(export_fixture, wmf_of_the_plot_has_its_box_and_reads_in_wmf2svg)
{
    const std::string plot = plot_100_by_50("page.vs6");
    const std::string wmf = folder + "/page.wmf";
    ASSERT_FALSE(export_plot_to_metafile(plot, wmf, false, 8, 8));
    const std::string b = test_env::read_file(wmf);
    // Both headers together take 40 bytes, and at least one record has to follow them.
    ASSERT_GT(b.size(), 40u);
    EXPECT_EQ(u32_at(b, 0), 0x9AC6CDD7u);
    // The right and bottom edges are the full 768 and 384 here, not one less as in the EMF bounds,
    // and byte 14 holds the units an inch.
    EXPECT_EQ(i16_at(b, 10), 768);
    EXPECT_EQ(i16_at(b, 12), 384);
    EXPECT_EQ(u16_at(b, 14), 96);
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored in
    // the eleventh.
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2) checksum ^= u16_at(b, i);
    EXPECT_EQ(u16_at(b, 20), checksum);
    // The length in the standard header leaves out the 22 bytes of the placeable header before it.
    EXPECT_EQ(u32_at(b, 22 + 6) * 2, b.size() - 22);  // size in words
    const std::vector<wmf_record> records = wmf_records(b);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().function, 0u);
    EXPECT_EQ(records.back().at + 2 * records.back().words, b.size());
    uint32_t largest = 0;
    for (const wmf_record& r : records) largest = std::max(largest, r.words);
    // The header also names the longest record in words, which has to be the maximum over the
    // walked records.
    EXPECT_EQ(u32_at(b, 22 + 12), largest);

    const std::string svg_file = folder + "/page_wmf.svg";
    const std::string svg = run_converter("wmf2svg", {"-o", QString::fromStdString(svg_file),
                                          QString::fromStdString(wmf)}, svg_file);
    ASSERT_FALSE(svg.empty());
    EXPECT_NEAR(svg_size(svg, "width"), 768, 1.5);
    EXPECT_NEAR(svg_size(svg, "height"), 384, 1.5);
    // The converter places the caption letter by letter, as the spacing
    // of the text record says.
    std::string caption;
    const QRegularExpression letters(">([^<]*)</text>");
    // The letters are joined in the order in which they stand in the SVG, each trimmed of white
    // space, so the result also checks their order.
    for (auto it = letters.globalMatch(QString::fromStdString(svg)); it.hasNext();)
        caption += it.next().captured(1).trimmed().toStdString();
    EXPECT_EQ(caption, "Plot");
}

TEST_F(export_fixture, metafile_export_failures_name_the_file)
{
    const std::string missing = folder + "/absent.vs6";
    const io_error e = export_plot_to_metafile(missing, folder + "/absent.emf", true, 8, 8);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find("absent.vs6"), std::string::npos);
    // A failed export must leave no output file behind.
    EXPECT_FALSE(fs::exists(folder + "/absent.emf"));

    const std::string plot = plot_100_by_50("bad_page.vs6");
    EXPECT_EQ(export_plot_to_metafile(plot, folder + "/bad.wmf", false, 0, 8).code, io_error_code::bad_value);
    // 16-bit coordinates hold no picture of 4000 inches.
    const io_error big = export_plot_to_metafile(plot, folder + "/big.wmf", false, 4000, 4000);
    EXPECT_EQ(big.code, io_error_code::too_large);
    // The plot is twice as wide as high, so a page of 4000 inches gives 4000 * 96 = 384000 by
    // 192000 pixels, far above the 32767 that a signed 16-bit coordinate can hold.
    EXPECT_NE(big.text.find("384000 x 192000 pixels"), std::string::npos) << big.text;
    EXPECT_FALSE(fs::exists(folder + "/big.wmf"));
}

TEST_F(export_fixture, raster_export_draws_the_plot_at_its_scale)
{
    const std::string plot = plot_100_by_50("raster.vs6");
    // 10 units an inch at 96 pixels an inch: 960 x 480 pixels.
    plot_image_request r;
    r.plot_file = plot;
    r.image_file = folder + "/raster.png";
    r.kind = image_png;
    r.width_pixels = 960;
    r.height_pixels = 480;
    r.x_scale = r.y_scale = 10;
    r.x_max = 100;
    r.y_max = 50;
    ASSERT_FALSE(render_plot_to_image_file(r));
    // The picture is judged from the file, not from memory. Pixel (100, 100) is plot point (10.4,
    // 39.6), left of and above the box at 20..40 by 10..30.
    QImage image(QString::fromStdString(r.image_file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(960, 480));
    // The red box's centre (30, 20): x = 30 / 10 * 96 + 1, y = 480 - 192 - 1.
    EXPECT_EQ(image.pixelColor(289, 287), QColor(255, 0, 0));
    // White beside it, inside the plot's frame.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 255, 255));
}

TEST_F(export_fixture, bmp_pixel_formats_of_the_dialog_items)
{
    const std::string plot = plot_100_by_50("depth.vs6");
    // The index is the dialog item, so the order of these depths is the order of the items.
    const int bits[] = {4, 8, 16, 24, 32};
    for (int item = 0; item < 5; ++item) {
        // The kind is left as constructed; the "BM" check below shows that this gives a bitmap.
        plot_image_request r;
        r.plot_file = plot;
        r.image_file = folder + "/depth" + std::to_string(item) + ".bmp";
        r.width_pixels = 200;
        r.height_pixels = 100;
        // At 50 units an inch the plot takes 192 by 96 pixels, while the file must still have the
        // requested 200 by 100.
        r.x_scale = r.y_scale = 50;
        r.x_max = 100;
        r.y_max = 50;
        r.bmp_pixel_format = bmp_pixel_format_of_item(item);
        ASSERT_FALSE(render_plot_to_image_file(r)) << item;
        const std::string b = test_env::read_file(r.image_file);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(i32_at(b, 18), 200);
        // A bitmap stored from the top row down has a negative height, so the sign is left out of
        // the comparison. The depth in bits follows at byte 28.
        EXPECT_EQ(std::abs(i32_at(b, 22)), 100);
        EXPECT_EQ(u16_at(b, 28), bits[item]) << item;
        EXPECT_FALSE(QImage(QString::fromStdString(r.image_file)).isNull()) << item;
    }
}

TEST_F(export_fixture, raster_export_refuses_what_it_cannot_make)
{
    const std::string plot = plot_100_by_50("refused.vs6");
    plot_image_request r;
    r.plot_file = plot;
    r.image_file = folder + "/huge.bmp";
    // This asks for 10,000,000,000 pixels, more than a 32-bit count can hold. The refusal has to
    // come before the file is created.
    r.width_pixels = 100000;
    r.height_pixels = 100000;
    const io_error big = render_plot_to_image_file(r);
    EXPECT_EQ(big.code, io_error_code::too_large);
    EXPECT_NE(big.text.find("100000 x 100000 pixels"), std::string::npos) << big.text;
    EXPECT_FALSE(fs::exists(r.image_file));

    r.plot_file = folder + "/gone.vs6";
    // The request is used again, so its size is made small; the missing plot is then the reason
    // left for a refusal.
    r.width_pixels = r.height_pixels = 10;
    const io_error gone = render_plot_to_image_file(r);
    EXPECT_EQ(gone.code, io_error_code::not_found);
    EXPECT_NE(gone.text.find("gone.vs6"), std::string::npos);
    EXPECT_FALSE(fs::exists(r.image_file));
}

} // namespace
