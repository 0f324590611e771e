// The converters of older plot files: fixtures written by a python script
// from the older formats' record tables (make_old_plots.py), converted, and
// read back by the outside decoder (tests/plotfile/decode_plot.py); an
// OV32E file drawn against the same shapes written in the current format;
// damaged sources that must leave the destination alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_writer.h"
#include "plotwindow/convert/older_plot_converters.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;
using test_env::source_root;
// Built before main() runs, so source_root() must not depend on a fixture. File names are appended
// directly, hence the closing slash.
const std::string system_folder = source_root() + "System/";

// The records after the signature, the extents and the "Default" layer.
std::vector<QJsonObject> decoded_records(const std::string& plot)
{
    const std::string json =
        test_env::command_output("/usr/bin/python3 '" + (test_folder.parent_path() / "plotfile/decode_plot.py").string() +
                        "' '" + plot + "'");
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_TRUE(doc["error"].isNull()) << plot;
    std::vector<QJsonObject> records;
    for (const auto& r : doc["records"].toArray()) {
        const int type = r.toObject()["type"].toInt();
        if (type != 0 && type != 11 && type != 400) records.push_back(r.toObject());
    }
    return records;
}

// Qt's toInt() turns an absent name into 0, so the names must be spelled just as the decoder
// writes them.
int field(const QJsonObject& record, const char* name) { return record["fields"].toObject()[name].toInt(); }
double real_field(const QJsonObject& record, const char* name) { return record["fields"].toObject()[name].toDouble(); }
QString text_field(const QJsonObject& record) { return record["fields"].toObject()["text"].toString(); }

// Each test gets freshly written old plots, its own settings store and its own context, so the
// status texts it reads come from its own conversions. The global store is set aside in saved and
// put back in TearDown. An assertion that fails in SetUp skips the test body, but TearDown still
// runs.
struct OlderPlots : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved;
    std::unique_ptr<message_scope> messages;
    collecting_run_context context;

    void SetUp() override
    {
        // The error texts come from the source tree's Tables.
        program_folder = source_root();
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", system_folder + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system_folder + "ov_sym.sym");
        // The scope gathers message boxes raised while a test runs. TearDown expects none, so a
        // failed conversion has to be reported through its io_error alone.
        messages = std::make_unique<message_scope>();
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + (test_folder / "make_old_plots.py").string() + "' '" +
                               folder + "'")
                                  .c_str()),
                  0);
    }
    void TearDown() override
    {
        // The text after << is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(messages->messages.empty()) << messages->messages.front().second;
        messages.reset();
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    std::string in(const std::string& name) const { return folder + name; }
};

// A file that is no plot and a missing one both give none. update_plot_file refuses such a source
// and must not leave an output file behind.
TEST_F(OlderPlots, SignaturesNameTheFormat)
{
    EXPECT_EQ(plot_file_signature_of(in("s_line.vs6")), plot_file_signature::ov32);
    EXPECT_EQ(plot_file_signature_of(in("d_pen.vs6")), plot_file_signature::ov32d);
    EXPECT_EQ(plot_file_signature_of(in("e_shapes.vs6")), plot_file_signature::ov32e);
    test_env::write_file(in("note.txt"), "just a text file\n");
    EXPECT_EQ(plot_file_signature_of(in("note.txt")), plot_file_signature::none);
    EXPECT_EQ(plot_file_signature_of(in("missing.vs6")), plot_file_signature::none);
    const io_error e = update_plot_file(in("note.txt"), in("out.vs6"), context);
    EXPECT_TRUE(e.failed());
    EXPECT_FALSE(fs::exists(in("out.vs6")));
}

// All four conversions write to the same path, so each must replace the previous result. The
// returned io_error reads as true on failure, hence the ASSERT_FALSE.
TEST_F(OlderPlots, PenAndPathStreamBecomesCurrentRecords)
{
    const std::string out = in("out.vs6");
    const std::string source_bytes = test_env::read_file(in("d_polygon.vs6"));
    ASSERT_FALSE(convert_ov32d_plot(in("d_polygon.vs6"), out, context));
    EXPECT_EQ(test_env::read_file(in("d_polygon.vs6")), source_bytes);
    EXPECT_EQ(plot_file_signature_of(out), plot_file_signature::current);

    // Types 18, 17, 17, 17, 9: one hatched polyfill of three vertices.
    std::vector<QJsonObject> records = decoded_records(out);
    // The five old records leave one polyfill: the pen and path records have no output of their
    // own, and their values land in its fields and its blob.
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject fill = records[0];
    EXPECT_EQ(fill["type"].toInt(), 36);
    EXPECT_EQ(field(fill, "pattern"), 1);
    EXPECT_EQ(field(fill, "pattern_number"), 7);
    EXPECT_DOUBLE_EQ(real_field(fill, "pattern_density"), 2.5);
    EXPECT_EQ(field(fill, "fill"), 1);
    EXPECT_EQ(field(fill, "fill_colour"), 65280);
    EXPECT_EQ(field(fill, "outline"), 1);
    EXPECT_EQ(field(fill, "outline_type.colour"), 255);
    EXPECT_EQ(field(fill, "pattern_type.colour"), 255);
    EXPECT_EQ(field(fill, "pattern_type.style"), 0);
    EXPECT_EQ(fill["blob"].toArray().size(), 3);
    EXPECT_EQ(fill["blob"].toArray()[2].toArray()[1].toDouble(), 40);

    // Type 22: the rectangle and every later record take the fill colour.
    ASSERT_FALSE(convert_ov32d_plot(in("d_pen.vs6"), out, context));
    records = decoded_records(out);
    ASSERT_EQ(records.size(), 2u);
    // The rectangle arrives as a polyfill with an outline in the new colour but with its fill flag
    // off.
    EXPECT_EQ(records[0]["type"].toInt(), 36);
    EXPECT_EQ(field(records[0], "outline_type.colour"), 16711680);
    EXPECT_EQ(field(records[0], "fill"), 0);
    EXPECT_EQ(records[1]["type"].toInt(), 43);
    EXPECT_EQ(field(records[1], "line_type.colour"), 16711680);

    // Type 201: alignment 23 gives v1 h2; 45 keeps them; 131 gives v2 h0.
    ASSERT_FALSE(convert_ov32d_plot(in("d_align.vs6"), out, context));
    records = decoded_records(out);
    ASSERT_EQ(records.size(), 3u);
    // Each pair is v_align, then h_align. The second row repeats the first because 45 changes
    // neither, so the converter must carry the alignment over from one text to the next.
    const int expected[3][2] = {{1, 2}, {1, 2}, {2, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field(records[i], "v_align"), expected[i][0]) << i;
        EXPECT_EQ(field(records[i], "h_align"), expected[i][1]) << i;
    }
    EXPECT_EQ(text_field(records[0]), "first");

    // A polyline path; a line whose ends coincide is dropped.
    ASSERT_FALSE(convert_ov32d_plot(in("d_path.vs6"), out, context));
    records = decoded_records(out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"].toInt(), 44);
    EXPECT_EQ(records[0]["blob"].toArray().size(), 3);
}

// Type 77 is carried over with its length of 3. The line after it must still decode, which shows
// that copying a record of unknown content leaves the stream in step.
TEST_F(OlderPlots, UnknownRecordsAreCopiedUnlessTheCurrentFormatUsesTheirType)
{
    const std::string out = in("out.vs6");
    ASSERT_FALSE(convert_ov32d_plot(in("d_unknown.vs6"), out, context));
    const std::vector<QJsonObject> records = decoded_records(out);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["type"].toInt(), 77);
    EXPECT_EQ(records[0]["length"].toInt(), 3);
    EXPECT_EQ(records[1]["type"].toInt(), 43);
}

// update_plot_file is given no format, so it has to recognise the file itself. The values 1.5 and
// 40.75 are exact in single precision and survive widening unchanged; 0.1 would come back as about
// 0.1000000015 and fail such a check.
TEST_F(OlderPlots, SinglePrecisionRecordsWidenToDoubles)
{
    const std::string out = in("out.vs6");
    ASSERT_FALSE(update_plot_file(in("s_line.vs6"), out, context));
    const std::vector<QJsonObject> records = decoded_records(out);
    ASSERT_EQ(records.size(), 2u);
    const QJsonObject line = records[0];
    EXPECT_EQ(line["type"].toInt(), 43);
    EXPECT_EQ(field(line, "layer"), 0);
    EXPECT_EQ(field(line, "line_type.colour"), 0);
    EXPECT_EQ(field(line, "line_type.width"), 1);
    EXPECT_EQ(field(line, "line_type.style"), 0);
    EXPECT_DOUBLE_EQ(real_field(line, "x1"), 1.5);
    EXPECT_DOUBLE_EQ(real_field(line, "y2"), 40.75);
    EXPECT_EQ(records[1]["type"].toInt(), 34);
    EXPECT_EQ(field(records[1], "colour"), 255);
}

// The OV32E shapes, written again through the current writer.
void write_current_shapes(g_primal_object& w, const std::string& file)
{
    // Turns the argument order round: lt takes the width first, make_line_type the colour.
    const auto lt = [](int width, int32_t colour) { return make_line_type(colour, width, 0); };
    // The shapes must follow the order of the old file, since later ones paint over earlier ones
    // and the two pictures are compared pixel by pixel.
    w.begin_plot(file);
    // Polyfills and polylines take their vertices from the writer's own points list, which must be
    // filled before the call. It is cleared after the polyfill so that the polyline below does not
    // start with these four corners.
    for (const xy_point& p : {xy_point{10, 10}, {60, 10}, {60, 40}, {10, 40}}) w.points.Add(p);
    polyfill_fields fill;
    fill.FillBackground = true;
    fill.BackgroundColour = 65280;
    fill.Border = true;
    fill.PatternFill = false;
    fill.PatternLineType = lt(1, 0);
    w.write_polyfill(0, lt(2, 16711680), fill, true);
    w.points.Clear();
    w.write_line(0, lt(3, 255), 5, 90, 95, 90, true);
    circle_fields circle;
    circle.Radius = 10;
    circle.BorderStyle = lt(1, 255);
    w.write_circle(0, {75, 70}, circle, 16711680, true);
    for (const xy_point& p : {xy_point{5, 60}, {30, 80}, {50, 60}}) w.points.Add(p);
    polyline_fields line;
    line.Z = 7;
    w.write_polyline(0, lt(2, 0), line, true);
    text_fields text;
    text.TextHeight = 6;
    text.VAlign = 2;
    text.Foreground = 255;
    text.Text = "Old";
    double l = 0, t = 0, r = 0, b = 0;
    w.write_text(0, {20, 50}, text, l, t, r, b, true);
    w.finish();
}

QImage render(const std::string& plot)
{
    // 400 pixels at 100 per inch make 4 inches, and 25 units per inch make 100 units, so one unit
    // covers 4 pixels: the 50 by 30 rectangle takes 200 by 120. White is painted first because a
    // new QImage holds undefined pixels and the caller counts those that are not white.
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    vsk2can_object canvas(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
    canvas.set_canvas(&painter);
    canvas.horizontal_scale = 25;  // 100 units on 4 inches
    canvas.vertical_scale = 25;
    canvas.pixels_per_inch = 100;
    canvas.device_height = 400;
    canvas.file_name = plot;
    EXPECT_FALSE(canvas.replay());
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

TEST_F(OlderPlots, OldLayoutDrawsLikeItsCurrentForm)
{
    const std::string out = in("converted.vs6");
    ASSERT_FALSE(convert_ov32e_plot(in("e_shapes.vs6"), out, context));
    const std::vector<QJsonObject> records = decoded_records(out);
    ASSERT_EQ(records.size(), 5u);
    const int types[] = {36, 43, 38, 44, 37};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(records[i]["type"].toInt(), types[i]) << i;
    EXPECT_EQ(field(records[0], "outline_type.width"), 2);
    EXPECT_EQ(field(records[0], "outline_type.colour"), 16711680);
    EXPECT_EQ(records[0]["blob"].toArray().size(), 4);
    EXPECT_DOUBLE_EQ(real_field(records[3], "elevation"), 7);
    EXPECT_EQ(text_field(records[4]), "Old");

    // The converted file opens without conversion and draws what the same
    // shapes written today draw.
    EXPECT_EQ(plot_file_signature_of(out), plot_file_signature::current);
    const std::string current = in("current.vs6");
    {
        // The inner block destroys the writer before its file is rendered.
        g_primal_object w(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
        write_current_shapes(w, current);
    }
    const QImage a = render(out), b = render(current);
    int differing = 0, drawn = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
            if (b.pixel(x, y) != qRgb(255, 255, 255)) ++drawn;
        }
    // This keeps two blank images from passing as equal. The limit below is an integer division
    // that allows one pixel in 200: with 24,000 drawn pixels, 120 may differ.
    EXPECT_GT(drawn, 5000);
    EXPECT_LE(differing, drawn / 200) << differing << " of " << drawn;
}

// The polyfill is reported in a status text and skipped, while the conversion as a whole succeeds
// and the line is kept. The status text is matched by its beginning, which leaves the offset open
// and lets other steps be reported too.
TEST_F(OlderPlots, PolyfillOfAnotherLengthIsPassedOver)
{
    const std::string out = in("out.vs6");
    ASSERT_FALSE(convert_ov32e_plot(in("e_odd_polyfill.vs6"), out, context));
    const std::vector<std::string> steps = context.texts(report_severity::status);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& t) { return t.starts_with("Polyfill record at offset"); }),
              1);
    const std::vector<QJsonObject> records = decoded_records(out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"].toInt(), 43);
}

// The destination already holds a file, and each failing conversion must leave its content as it
// was. put() writes a damaged copy and returns its full path, so those sources exist before the
// loop starts.
TEST_F(OlderPlots, DamagedSourcesWriteNothingUnderTheChosenName)
{
    const std::string out = in("kept.vs6");
    test_env::write_file(out, "the user's file");
    const std::string d = test_env::read_file(in("d_pen.vs6"));
    const std::string e = test_env::read_file(in("e_shapes.vs6"));
    const auto put = [&](const std::string& name, const std::string& bytes) {
        test_env::write_file(in(name), bytes);
        return in(name);
    };
    // A 301 raster whose image size runs past the end.
    std::string raster(4, '\0');
    // A record header is a type and a payload length, low byte first: 301 = 256 + 45 is stored as
    // 45, 1, and the payload has 36 bytes. In the payload, 0x40 at offset 32 and 1 at offset 34
    // read as 64 + 65,536 = 65,600, yet just three bytes follow.
    raster[0] = char(301 & 255), raster[1] = char(301 >> 8), raster[2] = 36;
    std::string raster_payload(36, '\0');
    raster_payload[32] = char(0x40), raster_payload[34] = 1;  // 65600 bytes
    // One added byte is too short for a 4-byte header. The cut at 68 + 4 + 120 + 10 keeps the
    // first 68 bytes, the polyfill's header and fixed part, and 10 of the 64 blob bytes that four
    // 16-byte points need. The function pointer lets both converters share one loop.
    const struct {
        std::string file;
        io_error (*convert)(const std::string&, const std::string&, run_context&);
        std::string text;
    } cases[] = {
        {put("cut_header.vs6", d + "\x0e"), convert_ov32d_plot, "cannot be read (its header is cut short)"},
        {put("cut_payload.vs6", d.substr(0, d.size() - 3)), convert_ov32d_plot,
         "cannot be read (its payload runs past the end of the file)"},
        {put("big_raster.vs6", d + raster + raster_payload + "abc"), convert_ov32d_plot,
         "cannot be read (its blob of 65,600 bytes runs past the end of the file)"},
        {in("e_bad_blob.vs6"), convert_ov32e_plot,
         "cannot be read (its blob of 20 bytes is no whole number of 16-byte elements)"},
        {put("cut_blob.vs6", e.substr(0, 68 + 4 + 120 + 10)), convert_ov32e_plot,
         "cannot be read (its blob of 64 bytes runs past the end of the file)"},
        {put("no_extents.vs6", d.substr(0, 12)), convert_ov32d_plot, "Not A Valid Plot File"},
        {in("missing.vs6"), convert_ov32e_plot, "missing.vs6"},
    };
    for (const auto& c : cases) {
        const io_error error = c.convert(c.file, out, context);
        ASSERT_TRUE(error.failed()) << c.file;
        EXPECT_NE(error.text.find(c.text), std::string::npos) << error.text;
        // Besides the reason, the error must name the source file; how its folder is shown is left
        // open.
        EXPECT_NE(error.text.find(fs::path(c.file).filename().string()), std::string::npos) << error.text;
        EXPECT_EQ(test_env::read_file(out), "the user's file") << c.file;
    }
}

} // namespace
