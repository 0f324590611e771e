// The plot record writer: a plot with every record kind read back by our
// own walker with the exact sizes and by an outside decoder written from
// the format's tables (decode_plot.py), text boxes against values worked
// by hand from the font's metrics, and the writers' checks.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/status.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"
#include "plotfile/symbol_library.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/legend_records.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotfile_test::test_folder;
using plotfile_test::source_root;

using plotfile_test::status_lines;
using plotfile_test::status_capture;



// Fixture of the PlotWriter tests. GoogleTest builds a new fixture object for each test, so each
// gets a writer with its own lists, current layer and extents, and nothing written in one test
// carries over to the next.
struct writer_fixture : ::testing::Test {
    std::string folder;
    std::unique_ptr<g_primal_object> w;
    void SetUp() override
    {
        // The global is set before the writer is built below, so whatever the writer looks up
        // under the program folder comes from the source tree and not from an installed copy.
        program_folder = source_root();  // Tables/Orvane.Err of the source tree
        folder = test_env::make_folder("plots");
        w = std::make_unique<g_primal_object>(plotfile_test::system_folder() + "ov_pat.pat",
                                              plotfile_test::system_folder() + "ov_sym.sym");
    }
    // Joins without adding a separator, so this relies on make_folder returning a folder name that
    // already ends in one. The same holds for system_folder() in SetUp.
    std::string path(const std::string& name) const { return folder + name; }
};

// The records of a plot file as our own walker reads them.
struct walked_record {
    // Type and length come from the 4-byte record header, and offset is where that header starts
    // in the file. The header's length covers the payload alone; a blob follows the payload and is
    // not counted in it, so the next record starts at offset + 4 + length + blob size.
    uint16_t type;
    uint64_t offset;
    uint16_t length;
    std::string payload;
    std::string blob;
};

// Reads the start of the plot (signature and extents) into the out parameter and returns the
// records after it, so element 0 is the Default layer that begin_plot writes. A bad start adds a
// failure and gives an empty list; callers therefore assert the size before they index.
std::vector<walked_record> walk_file(const std::string& path, plot_extents_payload& extents)
{
    file_object file;
    file.file_name = path;
    file.load();
    std::vector<walked_record> out;
    if (!read_plot_start(file, extents)) {
        ADD_FAILURE() << "no plot start";
        return out;
    }
    plot_record_view rec;
    std::string error;
    plot_read_result r;
    // The view is reused on each pass, so payload and blob are copied into strings of their own.
    // The loop stops at any result other than a record, and the check after it tells a clean end
    // of file from a damaged record.
    while ((r = read_plot_record(file, rec, error)) == plot_read_result::record)
        out.push_back({rec.type, rec.offset, rec.length, std::string(rec.payload), std::string(rec.blob)});
    EXPECT_EQ(r, plot_read_result::end) << error;
    return out;
}

// What decode_plot.py makes of a file.
QJsonObject decode_plot_with_font(const std::string& plot)
{
    // Runs the decoder script as a separate process and returns its JSON output. Each failure path
    // gives an empty object after adding a failure, which is why callers assert that the result is
    // not empty before they look into it.
    QProcess python;
    QStringList args{QString::fromStdString((test_folder / "decode_plot.py").string()), QString::fromStdString(plot)};
    const std::string font = find_plot_font_file();
    // The font lets the decoder measure texts itself. Without one the script still runs, but the
    // test that compares text boxes then stops at its check for expected_box.
    if (!font.empty()) args << "--font" << QString::fromStdString(font);
    python.start("python3", args);
    // waitForFinished also returns false when the process could not be started, so a machine
    // without python3 ends up here as well as a run of more than 60 seconds. The exit code is
    // looked at only once the process has ended.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "decode_plot.py failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// The expected fields of one record, flat as the decoder gives them
// ("name.part" for line types, box tails and the clip rectangle).
struct fields {
    // One set of values serves twice: the tests build the writer's arguments from it through the
    // getters and later hold the decoded record against it, so the two cannot drift apart. Flags
    // are kept as 0 or 1 and colours as plain numbers, since the decoder's JSON is compared as
    // doubles. The setters return the object so that calls can be chained.
    std::map<std::string, double> num;
    std::map<std::string, std::string> txt;

    fields& set(const std::string& k, double v)
    {
        num[k] = v;
        return *this;
    }
    fields& text(const std::string& k, const std::string& v)
    {
        txt[k] = v;
        return *this;
    }
    fields& lt(const std::string& k, int style, int width, int32_t colour)
    {
        num[k + ".style"] = style;
        num[k + ".width"] = width;
        num[k + ".colour"] = colour;
        return *this;
    }
    // Fills the box tail that most drawing records end with. The centre is derived as the mean of
    // the corners, so a box of 10, 20, 30, 40 expects a centre of (20, 30), and a test never has
    // to spell it out. A record whose centre is stored differently fails on box.centre_x or
    // box.centre_y.
    fields& box(int visible, double x_min, double y_min, double x_max, double y_max)
    {
        num["box.visible"] = visible;
        num["box.x_min"] = x_min;
        num["box.y_min"] = y_min;
        num["box.x_max"] = x_max;
        num["box.y_max"] = y_max;
        num["box.centre_x"] = (x_min + x_max) / 2;
        num["box.centre_y"] = (y_min + y_max) / 2;
        return *this;
    }
    // The getters use at(), so a misspelt key throws std::out_of_range at the writer's call rather
    // than passing a silent 0.
    double d(const std::string& k) const { return num.at(k); }
    int32_t i(const std::string& k) const { return static_cast<int32_t>(num.at(k)); }
    bool b(const std::string& k) const { return num.at(k) != 0; }
    const std::string& s(const std::string& k) const { return txt.at(k); }
    // Puts back together the line type that lt() above spread over three flat keys.
    TLineTypeRec l(const std::string& k) const { return plotfile_test::lt(i(k + ".style"), i(k + ".width"), i(k + ".colour")); }
};

// Every field the decoder found must be expected and equal, and every
// expected field must have been found.
void expect_fields(const QJsonObject& decoded, const fields& expected, const std::string& what)
{
    // Collects the decoded keys so that the comparison works both ways: the loop catches fields
    // nobody expected, and the two loops at the end catch expected fields that were not decoded.
    std::set<std::string> seen;
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        const std::string key = it.key().toStdString();
        seen.insert(key);
        if (it.value().isString()) {
            const auto e = expected.txt.find(key);
            if (e == expected.txt.end()) {
                ADD_FAILURE() << what << ": unexpected field " << key;
                continue;
            }
            EXPECT_EQ(it.value().toString().toStdString(), e->second) << what << "." << key;
        } else {
            const auto e = expected.num.find(key);
            if (e == expected.num.end()) {
                ADD_FAILURE() << what << ": unexpected field " << key;
                continue;
            }
            EXPECT_EQ(it.value().toDouble(), e->second) << what << "." << key;
        }
    }
    for (const auto& [k, v] : expected.num)
        EXPECT_TRUE(seen.count(k)) << what << ": the decoder has no field " << k;
    for (const auto& [k, v] : expected.txt)
        EXPECT_TRUE(seen.count(k)) << what << ": the decoder has no field " << k;
}

// The numbers of a JSON array, nested arrays flattened.
std::vector<double> numbers_of(const QJsonValue& value)
{
    // Works by recursion: a plain value gives a list of one, an array the lists of its elements
    // end to end. The points [[10, 20], [30, 25]] thus become 10, 20, 30, 25, whatever the depth
    // of nesting, and an empty array gives an empty list.
    std::vector<double> out;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) {
            const std::vector<double> inner = numbers_of(v);
            out.insert(out.end(), inner.begin(), inner.end());
        }
    } else {
        out.push_back(value.toDouble());
    }
    return out;
}

// Flattens exactly two levels, rows and their cells, into left, right, left, right. Empty cells
// stay in as empty strings, so the positions of the later ones do not shift.
std::vector<std::string> strings_of(const QJsonValue& value)
{
    std::vector<std::string> out;
    for (const QJsonValue& row : value.toArray())
        for (const QJsonValue& v : row.toArray()) out.push_back(v.toString().toStdString());
    return out;
}

// Gives lower-case hex digits, the form in which the decoder reports a raster blob; it gives the
// hash and not the bytes themselves.
std::string md5_hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

// The payload sizes of the format, by type.
const std::map<uint16_t, uint16_t> payload_sizes = {
    {0, 8},    {11, 52},  {34, 56},  {35, 72},  {36, 96},  {37, 358}, {38, 92},  {39, 419},  {40, 703}, {41, 104},
    {42, 377}, {43, 94},  {44, 387}, {45, 400}, {46, 158}, {47, 353}, {48, 725}, {49, 121}, {400, 262},
};

} // namespace

using PlotWriter = writer_fixture;

// Pins the whole file byte for byte. Its 334 bytes are three records with a 4-byte header each:
// the signature 4 + 8 = 12, the extents 4 + 52 = 56 and the layer 4 + 262 = 266.
TEST_F(PlotWriter, AnEmptyPlotIsSignatureExtentsAndTheDefaultLayer)
{
    w->begin_plot(path("empty.vs6"));
    w->finish();
    const std::string bytes = test_env::read_file(path("empty.vs6"));
    ASSERT_EQ(bytes.size(), 334u);

    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end. Type and length are 16-bit with the low byte first: 0B 00 is type 11 and
    // 34 00 is 52 bytes.
    std::string expected("\x00\x00\x08\x00" "OV32F\0\0\0" "\x0B\x00\x34\x00", 16);
    // Empty extents in the order x_min, x_max, y_min, y_max, z_min, z_max. Each minimum starts at
    // 1e27 and each maximum at -1e27, so the first box that is merged in replaces both. The bytes
    // are copied in the host's order, so the expectation holds on a little-endian machine.
    for (double v : {1e27, -1e27, 1e27, -1e27, 1e27, -1e27}) {
        char b[8];
        std::memcpy(b, &v, 8);
        expected.append(b, 8);
    }
    // The reserved field that ends the extents payload: 6 x 8 + 4 = 52 bytes.
    expected += std::string(4, '\0');
    // Type 0x0190 = 400 and length 0x0106 = 262, then the id 0, then the name as a length byte and
    // its characters. The literal is split after \x07 because the D, e, f and a of Default are hex
    // digits and would be taken into the escape.
    expected += std::string("\x90\x01\x06\x01", 4) + std::string(4, '\0') + "\x07" "Default";
    // The name field keeps its full 255 bytes, padded with zeros after the 7 in use; then come the
    // visible flag and the reserved byte. Together 4 + 1 + 255 + 1 + 1 = 262.
    expected += std::string(255 - 7, '\0') + "\x01" + std::string(1, '\0');
    ASSERT_EQ(expected.size(), 334u);
    EXPECT_EQ(bytes, expected);
}

// Each numbered block below fills one fields object, passes its values to a writer and appends it
// to the expected list. After finish the file is read twice, by walk_file and by the decoder, and
// both results are held against that list. The order of the blocks is the order of the records, so
// a new block has to push its expectation right where it writes.
TEST_F(PlotWriter, EveryRecordKindDecodesWithTheExactSizesAndAgreesWithAnOutsideDecoder)
{
    const std::string plot = path("every_kind.vs6");
    // Leaves out the signature and the extents, which are checked on their own. The decoder does
    // list those two, hence the shift by 2 wherever its records are indexed further down.
    std::vector<std::pair<uint16_t, fields>> expected;  // the drawing and layer records in order

    // A small PNG for the raster blob.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::string png_file = path("picture.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(png_file), "PNG"));
    const std::string png_bytes = test_env::read_file(png_file);
    // The raster writer stores a stream's bytes as they are and does not decode them, so any
    // content will do; the md5 at the end shows that it came through unchanged.
    const std::string stream_image = "not really an image, but bytes are bytes";

    w->begin_plot(plot);
    expected.push_back({400, fields().set("id", 0).text("name", "Default").set("visible", 1).set("reserved", 0)});

    // An id of -1 asks for a new one, while any other value is used as given. The new ids are not
    // predictable, so the expectations below use the returned values.
    const int32_t geology = w->write_layer("Geology", true, 0, -1);
    const int32_t hidden = w->write_layer("Hidden layer", false, 7, -1);
    EXPECT_GT(geology, 0);
    EXPECT_NE(geology, hidden);
    expected.push_back({400, fields().set("id", geology).text("name", "Geology").set("visible", 1).set("reserved", 0)});
    expected.push_back(
        {400, fields().set("id", hidden).text("name", "Hidden layer").set("visible", 0).set("reserved", 7)});
    // Writing a layer also makes it the current one, even when it is invisible. Later calls that
    // pass -1 as their layer resolve to this id.
    EXPECT_EQ(w->current_layer_id, hidden);

    // 34 and 35: the fills make the plot's lowest corner.
    w->write_triangle_fill(0x010203, geology, -500, -400, -450, -380, -470, -350);
    // Types 34 and 35 have no box tail: 4 bytes of layer, 6 doubles and 4 bytes of colour make 56.
    // Their corners still go into the plot's extents, and the -500 and -400 here are what the
    // check of the extents expects as the minimum.
    expected.push_back({34, fields()
                                .set("layer", geology)
                                .set("x1", -500).set("y1", -400).set("x2", -450).set("y2", -380)
                                .set("x3", -470).set("y3", -350)
                                .set("colour", 0x010203)});
    // Layer -1 means the current layer, so the record must hold the id of the hidden layer. Note
    // that the two fill writers take the colour before the layer, unlike the other writers.
    w->write_quad_fill(0x040506, -1, 1, 2, 3, 4, 5, 6, 7, 8);
    expected.push_back({35, fields()
                                .set("layer", hidden)
                                .set("x1", 1).set("y1", 2).set("x2", 3).set("y2", 4).set("x3", 5).set("y3", 6)
                                .set("x4", 7).set("y4", 8)
                                .set("colour", 0x040506)});

    // 36: polyfill with three points.
    w->points.Add({10, 20});
    // The polygon is not passed as an argument: write_polyfill takes it from the writer's own
    // points list, which must be filled beforehand and is empty again afterwards.
    w->points.Add({30, 25});
    w->points.Add({15, 40});
    {
        // The blob is 3 points x 2 doubles x 8 bytes = 48, and the box is the range of the points,
        // x 10 to 30 and y 20 to 40. Neither is passed to the writer, which has to work out both.
        fields f;
        f.set("layer", 0).set("fill", 1).set("fill_colour", 0x0000FF).set("outline", 1).lt("outline_type", 1, 2, 0x00FF00);
        f.set("pattern", 1).set("pattern_number", 17).lt("pattern_type", 3, 4, 0xFF0000).set("pattern_density", 2.5);
        f.set("blob_size", 48).box(1, 10, 20, 30, 40);
        // Designated initialisers have to follow the order in which the struct declares its
        // members, or the call does not compile. This goes for all the field structs used in these
        // tests.
        w->write_polyfill(f.i("layer"), f.l("outline_type"), polyfill_fields{.FillBackground = f.b("fill"),
                          .BackgroundColour = f.i("fill_colour"), .Border = f.b("outline"),
                          .PatternFill = f.b("pattern"), .PatternNumber = static_cast<int16_t>(f.i("pattern_number")),
                          .PatternLineType = f.l("pattern_type"), .PatternSize = f.d("pattern_density")}, true);
        expected.push_back({36, f});
    }
    EXPECT_EQ(w->points.Count(), 0) << "the list is emptied after writing";

    // 37: text; its box is checked against the decoder's own measurement.
    double left = 0, top = 0, right = 0, bottom = 0;
    {
        // The corners are declared outside the block because they are needed once more at the end
        // of the test, where they are compared with what the decoder measured.
        fields f;
        f.set("layer", geology).set("x", 100).set("y", 200).set("height", 12.5).set("angle", 60.4).set("h_align", 1);
        f.set("v_align", 2).set("colour", 0x123456).set("opaque", 1).set("background", 0x654321);
        f.text("text", "Borehole BH-7 (clay)");
        w->write_text(f.i("layer"), {f.d("x"), f.d("y")}, text_fields{.TextHeight = f.d("height"), .Angle = f.d("angle"),
                      .HAlign = f.i("h_align"), .VAlign = f.i("v_align"), .Foreground = f.i("colour"),
                      .Opaque = f.b("opaque"), .Background = f.i("background"), .Text = f.s("text")}, left, top,
                      right, bottom, false);
        // The writer hands back left, top, right, bottom, but a box takes the lower corner first,
        // hence the changed order. These are the writer's own numbers, so this shows only that the
        // record stores what the call returned. The 0 matches the false passed as the last
        // argument: the record is written but marked invisible.
        f.box(0, left, bottom, right, top);
        expected.push_back({37, f});
    }
    EXPECT_LT(left, right);
    EXPECT_LT(bottom, top);

    // 38: circle.
    {
        // The box is the centre plus and minus the radius: 50 - 5 = 45 to 55 across and 60 - 5 =
        // 55 to 65 up. The fill colour is a separate argument and not part of circle_fields.
        fields f;
        f.set("layer", 0).set("x", 50).set("y", 60).set("radius", 5).set("filled", 1).set("fill_colour", 0xABCDEF);
        f.set("perimeter", 1).lt("perimeter_type", 2, 3, 0x111111).box(1, 45, 55, 55, 65);
        w->write_circle(f.i("layer"), {f.d("x"), f.d("y")}, circle_fields{.Radius = f.d("radius"),
                        .Filled = f.b("filled"), .Border = f.b("perimeter"), .BorderStyle = f.l("perimeter_type")},
                        f.i("fill_colour"), true);
        expected.push_back({38, f});
    }

    // 39: pattern legend with two entries.
    w->legend_entries.AddEntry(0xFFFFFF, 0x000001, 12, 2.5, 3, "Sand");
    w->legend_entries.AddEntry(0x00FFFF, 0x000002, 250, 0.75, 1, "Gravel and cobbles");
    {
        // Each legend entry takes 296 bytes in the blob whatever the length of its name, so two
        // entries make 592.
        fields f;
        f.set("layer", geology).set("x_min", 200).set("y_min", 300).set("x_max", 260).set("y_max", 400);
        f.set("fill_background", 1).set("border", 1).lt("border_type", 0, 2, 0x202020).set("title_flag", 1);
        f.text("title", "Lithology").set("plot_patterns", 1).set("title_width", 80).set("title_height", 10);
        f.set("cell_width", 20).set("cell_spacing", 5).set("left_margin", 4).set("centre_margin", 6);
        f.set("right_margin", 3).set("dividers", 1).set("blob_size", 2 * 296).box(1, 200, 300, 260, 400);
        // The legend writers take a finished record, put together by the legend_record helper from
        // the corners and the field structs. The blob size is not among the values given to it and
        // has to come from the entries list.
        w->write_pattern_legend(legend_record<plot_pattern_legend_payload>(f.i("layer"), f.d("x_min"), f.d("y_min"), f.d("x_max"), f.d("y_max"), legend_frame{.PlotBorder = f.b("border"),
            .BorderLtype = f.l("border_type"), .PlotTitle = f.b("title_flag"),
            .Title = f.s("title")}, legend_fields{.FillBG = f.b("fill_background"),
            .PlotPatterns = f.b("plot_patterns"), .TitleWidth = f.d("title_width"), .TitleHeight = f.d("title_height"),
            .CellWidth = f.d("cell_width"), .CellSpacing = f.d("cell_spacing"), .LeftMargin = f.d("left_margin"),
            .CenterMargin = f.d("centre_margin"), .RightMargin = f.d("right_margin"), .PlotDividers = f.b("dividers")}),
            true);
        expected.push_back({39, f});
    }

    // 40: scale bar; its box is the range of what it draws.
    {
        fields f;
        f.set("layer", 0).set("start_x", 10).set("start_y", -20).set("end_x", 110).set("end_y", -20);
        f.set("start_value", 0).set("end_value", 1000).set("reference_length", 141.4).lt("line_type", 0, 1, 0x0A0B0C);
        f.set("label_colour", 0x0D0E0F).set("label_opaque", 1).set("label_background", 0x101112).set("labels_right", 1);
        f.text("end_caption", "m").set("label_size", 2.5).set("labels_parallel", 1).set("tick_size", 1.5);
        f.set("manual_intervals", 1).set("tick_interval", 100).set("label_interval", 200).set("title_colour", 0x131415);
        f.set("title_opaque", 0).set("title_background", 0x161718).set("title_size", 3.5).set("title_parallel", 1);
        f.text("title", "Distance").set("plot_labels", 1).set("manual_decimals", 1).set("decimals", 2);
        f.set("clip", 1).set("tick_style", 3);
        // The scale bar record has no blob, so no blob_size is expected. Its box cannot be read
        // off the arguments, as it depends on the size of the drawn labels; it is therefore taken
        // from the record the writer keeps after the call.
        w->write_scalebar(f.i("layer"), {f.d("start_x"), f.d("start_y")}, {f.d("end_x"), f.d("end_y")},
                          scalebar_fields{.Value1 = f.d("start_value"), .Value2 = f.d("end_value"),
                          .ReferenceLength = f.d("reference_length"), .AxisLineType = f.l("line_type"),
                          .LabelFG = f.i("label_colour"), .LabelOpaque = f.b("label_opaque"),
                          .LabelBG = f.i("label_background"), .LabelsRight = f.b("labels_right"),
                          .EndCaption = f.s("end_caption"), .CharSize = f.d("label_size"),
                          .LabelsParallel = f.b("labels_parallel"), .TickSize = f.d("tick_size"),
                          .ManualIntervals = f.b("manual_intervals"), .TickInterval = f.d("tick_interval"),
                          .LabelInterval = f.d("label_interval"), .TitleFG = f.i("title_colour"),
                          .TitleOpaque = f.b("title_opaque"), .TitleBG = f.i("title_background"),
                          .TitleCharSize = f.d("title_size"), .TitleParallel = f.b("title_parallel"),
                          .Title = f.s("title"), .PlotLabels = f.b("plot_labels"),
                          .ManualDecimals = f.b("manual_decimals"), .Decimals = f.i("decimals"), .Clip = f.b("clip"),
                          .TickStyle = f.i("tick_style")}, true);
        // The box is the range of the drawn axis, ticks, labels, end
        // captions and title (held against the drawing itself by the
        // replay tests); the end captions reach beyond both ends.
        const plot_box_tail& drawn = w->scalebar_rec.box;
        // Loose bounds on purpose: the axis runs level at y = -20 from x = 10 to x = 110, so a box
        // made from its two ends alone would have no height and would fail all four checks.
        EXPECT_LT(drawn.x_min, 10);
        EXPECT_GT(drawn.x_max, 110);
        EXPECT_LT(drawn.y_min, -20);
        EXPECT_GT(drawn.y_max, -20);
        f.box(1, drawn.x_min, drawn.y_min, drawn.x_max, drawn.y_max);
        expected.push_back({40, f});
    }

    // 41: symbol 2 of the library, the triangle (0, 5), (-5, -4), (5, -4) in
    // tenths of its cell; upright (rotation 0), 4 wide and 6 high at
    // (10, 20): x 10 -+ 2, y from 20 - 2.4 to 20 + 3.
    {
        // A stroke coordinate counts in tenths of the symbol's size: 5/10 x 4 = 2 across, -4/10 x
        // 6 = -2.4 down and 5/10 x 6 = 3 up. The box follows the strokes and not the cell, which
        // is why it is not centred on y = 20.
        fields f;
        f.set("layer", geology).lt("line_type", 0, 1, 0x333333).set("x", 10).set("y", 20).set("number", 2);
        f.set("width", 4).set("height", 6).set("rotation", 0).box(1, 8, 17.6, 12, 23);
        w->write_symbol(f.i("layer"), {f.d("x"), f.d("y")}, symbol_fields{.Index = static_cast<uint16_t>(f.i("number")),
                        .Line = f.l("line_type"), .Height = f.d("height"), .Width = f.d("width"),
                        .Angle = f.d("rotation")}, true);
        expected.push_back({41, f});
    }

    // 42: two rasters, one from a file and one from a stream; the first
    // makes the plot's highest corner.
    {
        // The blob is the file as it lies on disk, so its expected size is that of the PNG read
        // back above and not of the 3 x 2 pixels.
        fields f;
        f.set("layer", 0).text("file_name", png_file).set("x_min", 700).set("y_min", 600).set("x_max", 900);
        f.set("y_max", 800).set("blob_size", static_cast<double>(png_bytes.size())).set("clipped", 1);
        // The four values differ so that a swap in the order left, top, right, bottom would show.
        f.set("clip.left", 1).set("clip.top", 2).set("clip.right", 3).set("clip.bottom", 4).set("border", 1);
        f.lt("border_type", 4, 5, 0x444444).set("stretch", 1).box(1, 700, 600, 900, 800);
        w->write_raster_file(f.i("layer"), f.d("x_min"), f.d("y_min"), f.d("x_max"), f.d("y_max"),
            raster_fields{.FileName = f.s("file_name"), .Clipped = f.b("clipped"), .ClippingRect = plot_clip_rect{1, 2,
            3, 4}, .Border = f.b("border"), .BorderLineType = f.l("border_type"), .Stretch = f.b("stretch")}, true);
        expected.push_back({42, f});
    }
    {
        // The same record type from bytes in memory. The name is stored as a label only and no
        // such file has to exist; the bytes are passed by pointer, as a null pointer is a case of
        // its own.
        fields f;
        f.set("layer", hidden).text("file_name", "from memory").set("x_min", 1).set("y_min", 2).set("x_max", 3);
        f.set("y_max", 4).set("blob_size", static_cast<double>(stream_image.size())).set("clipped", 0);
        f.set("clip.left", 0).set("clip.top", 0).set("clip.right", 0).set("clip.bottom", 0).set("border", 0);
        f.lt("border_type", 0, 1, 0).set("stretch", 0).box(1, 1, 2, 3, 4);
        w->write_raster_stream(f.i("layer"), f.d("x_min"), f.d("y_min"), f.d("x_max"), f.d("y_max"),
            raster_fields{.FileName = f.s("file_name"), .Clipped = false, .ClippingRect = plot_clip_rect{},
            .Border = false, .BorderLineType = plotfile_test::lt(0, 1, 0), .Stretch = false}, &stream_image, true);
        expected.push_back({42, f});
    }

    // 43: line.
    {
        // The line runs right to left and downwards. Its end points are stored as given, but the
        // box must have the smaller value first: -5 to 5 and 3 to 9.
        fields f;
        f.set("layer", 0).lt("line_type", 1, 1, 0x555555).set("x1", 5).set("y1", 9).set("x2", -5).set("y2", 3);
        f.box(1, -5, 3, 5, 9);
        w->write_line(f.i("layer"), f.l("line_type"), f.d("x1"), f.d("y1"), f.d("x2"), f.d("y2"), true);
        expected.push_back({43, f});
    }

    // 44: polyline with four points.
    for (xy_point p : {xy_point{0, 0}, xy_point{10, 5}, xy_point{20, -5}, xy_point{30, 0}}) w->points.Add(p);
    {
        // Four points make 4 x 16 = 64 bytes of blob. The box takes its height from the two inner
        // points, 5 and -5, as both ends lie at y = 0.
        fields f;
        f.set("layer", geology).lt("line_type", 2, 2, 0x666666).text("caption", "100 m").set("caption_colour", 0x777777);
        f.set("caption_height", 1.75).set("caption_opaque", 1).set("caption_background", 0x888888);
        f.set("caption_spacing", 50).set("elevation", 100).set("smoothing", 2).set("embellishment", 5);
        f.set("embellishment_size", 0.5).set("embellishment_spacing", 4).set("symbol_number", 14);
        f.set("blob_size", 64).box(1, 0, -5, 30, 5);
        w->write_polyline(f.i("layer"), f.l("line_type"), polyline_fields{.Caption = f.s("caption"),
                          .CaptionFontColour = f.i("caption_colour"), .CaptionFontSize = f.d("caption_height"),
                          .CaptionOpaque = f.b("caption_opaque"), .CaptionBackground = f.i("caption_background"),
                          .CaptionSpacing = f.d("caption_spacing"), .Z = f.d("elevation"),
                          .Smoothing = f.i("smoothing"), .AppendageType = f.i("embellishment"),
                          .AppendageSize = f.d("embellishment_size"),
                          .AppendageSpacing = f.d("embellishment_spacing"), .SymbolNumber = f.i("symbol_number")},
                          true);
        expected.push_back({44, f});
    }

    // 45: text table with three rows.
    w->table_rows.AddRow("Depth", "12.5 m");
    // Accented letters take two bytes each in UTF-8, and the row after this one has an empty left
    // cell. Both must come back in their places; a row takes 512 bytes in the blob whatever its
    // texts hold.
    w->table_rows.AddRow("Élévation", "45 m");
    w->table_rows.AddRow("", "right only");
    {
        fields f;
        f.set("layer", 0).set("x_min", -10).set("y_min", -20).set("x_max", 40).set("y_max", 30).set("border", 1);
        f.lt("border_type", 0, 1, 0x999999).set("title_flag", 1).text("title", "Well data").set("title_colour", 0xAAAAAA);
        f.set("horz_dividers", 1).lt("horz_divider_type", 1, 1, 0xBBBBBB).set("vert_divider", 1);
        f.lt("vert_divider_type", 2, 1, 0xCCCCCC).set("left_justify", 0).set("left_colour", 0xDDDDDD);
        f.set("right_justify", 2).set("right_colour", 0xEEEEEE).set("blob_size", 3 * 512).box(1, -10, -20, 40, 30);
        w->write_text_table(f.i("layer"), f.d("x_min"), f.d("y_min"), f.d("x_max"), f.d("y_max"), text_table_fields{
            .PlotBorder = f.b("border"), .BorderLtype = f.l("border_type"), .PlotTitle = f.b("title_flag"),
            .Title = f.s("title"), .TitleColor = f.i("title_colour"), .PlotHorzDividers = f.b("horz_dividers"),
            .HorzDividerLtype = f.l("horz_divider_type"), .PlotVertDividers = f.b("vert_divider"),
            .VertDividerLtype = f.l("vert_divider_type"), .LeftJustify = f.i("left_justify"),
            .LeftColor = f.i("left_colour"), .RightJustify = f.i("right_justify"),
            .RightColor = f.i("right_colour")}, true);
        expected.push_back({45, f});
    }

    // 46: map grid.
    {
        // The grid writer takes x_min, x_max, y_min, y_max, not corner by corner like the other
        // writers; mixing up the two orders compiles without a word. The four line types all
        // differ so that an exchange between them would be noticed.
        fields f;
        f.set("layer", 0).set("x_min", 0).set("x_max", 100).set("y_min", 50).set("y_max", 150);
        f.set("minor_x_spacing", 5).set("major_x_spacing", 25).set("minor_y_spacing", 10).set("major_y_spacing", 50);
        f.set("plot_major_horz", 1).set("plot_minor_horz", 0).set("plot_major_vert", 1).set("plot_minor_vert", 0);
        f.lt("minor_vert_type", 0, 1, 1).lt("major_vert_type", 1, 2, 2).lt("minor_horz_type", 2, 3, 3);
        f.lt("major_horz_type", 3, 4, 4).set("auto_intervals", 1).box(1, 0, 50, 100, 150);
        w->write_grid(f.i("layer"), f.d("x_min"), f.d("x_max"), f.d("y_min"), f.d("y_max"),
            grid_fields{.XMinorSpacing = f.d("minor_x_spacing"), .XMajorSpacing = f.d("major_x_spacing"),
            .YMinorSpacing = f.d("minor_y_spacing"), .YMajorSpacing = f.d("major_y_spacing"),
            .PlotMajorHorz = f.b("plot_major_horz"), .PlotMinorHorz = f.b("plot_minor_horz"),
            .PlotMajorVert = f.b("plot_major_vert"), .PlotMinorVert = f.b("plot_minor_vert"),
            .VertMinorLineType = f.l("minor_vert_type"), .VertMajorLineType = f.l("major_vert_type"),
            .HorzMinorLineType = f.l("minor_horz_type"), .HorzMajorLineType = f.l("major_horz_type"),
            .AutoIntervals = f.b("auto_intervals")}, true);
        expected.push_back({46, f});
    }

    // 47: colour fill with two triangles; a third with a null z is not kept.
    w->triangles.AddTriangle({0, 0, 1}, {10, 0, 2}, {0, 10, 3});
    // A triangle is 3 corners x 3 doubles x 8 bytes = 72 bytes, so the two kept make 144. Had the
    // third one been kept, the blob would be 216 bytes and the box would reach to 60 instead of
    // 10.
    w->triangles.AddTriangle({10, 0, 2}, {10, 10, 4}, {0, 10, 3});
    w->triangles.AddTriangle({50, 50, -1e27}, {60, 50, 1}, {50, 60, 1});
    {
        fields f;
        f.set("layer", hidden).set("z_min", 1).set("z_max", 4).set("scheme", 2).set("contour_interval", 0.5);
        f.set("false_colour", 0x0000AA).set("true_colour", 0x00AA00).text("table_name", "/tmp/colours.clr");
        f.set("blob_size", 2 * 72).box(1, 0, 0, 10, 10);
        w->write_color_fill(f.i("layer"), colour_scale_fields{.ZMin = f.d("z_min"), .ZMax = f.d("z_max"),
            .ColorScheme = f.i("scheme"), .ContourInterval = f.d("contour_interval"), .FalseColor = f.i("false_colour"),
            .TrueColor = f.i("true_colour"), .TableName = f.s("table_name")}, true);
        expected.push_back({47, f});
    }

    // 48: colour legend.
    {
        // Unlike the pattern legend, this one has no list behind it: its cells follow from the
        // colour scale's fields in the record, so no blob is expected.
        fields f;
        f.set("layer", 0).set("x_min", 300).set("y_min", 0).set("x_max", 350).set("y_max", 120).set("border", 1);
        f.lt("border_type", 0, 2, 0x010101).set("title_flag", 1).text("title", "Elevation (m)");
        f.set("title_width", 90).set("title_height", 8).set("cell_width", 25).set("cell_spacing", 2);
        f.set("left_margin", 5).set("centre_margin", 5).set("right_margin", 5).set("z_min", -10).set("z_max", 250);
        f.set("scheme", 8).set("contour_interval", 10).set("false_colour", 0x020202).set("true_colour", 0x030303);
        f.text("table_name", "colours.tab").set("plot_rectangles", 1).lt("rectangle_type", 1, 1, 0x040404);
        f.set("plot_ticks", 1).lt("tick_type", 2, 1, 0x050505).set("manual_decimals", 1).set("decimals", 3);
        f.box(1, 300, 0, 350, 120);
        w->write_color_legend(legend_record<plot_color_legend_payload>(f.i("layer"), f.d("x_min"), f.d("y_min"), f.d("x_max"), f.d("y_max"), legend_frame{.PlotBorder = f.b("border"),
            .BorderLtype = f.l("border_type"), .PlotTitle = f.b("title_flag"),
            .Title = f.s("title")}, legend_fields{.TitleWidth = f.d("title_width"), .TitleHeight = f.d("title_height"),
            .CellWidth = f.d("cell_width"), .CellSpacing = f.d("cell_spacing"), .LeftMargin = f.d("left_margin"),
            .CenterMargin = f.d("centre_margin"),
            .RightMargin = f.d("right_margin")}, colour_scale_fields{.ZMin = f.d("z_min"), .ZMax = f.d("z_max"),
            .ColorScheme = f.i("scheme"), .ContourInterval = f.d("contour_interval"), .FalseColor = f.i("false_colour"),
            .TrueColor = f.i("true_colour"),
            .TableName = f.s("table_name")}, colour_legend_fields{.PlotRectangles = f.b("plot_rectangles"),
            .RectangleLtype = f.l("rectangle_type"), .PlotTicks = f.b("plot_ticks"), .TickLtype = f.l("tick_type"),
            .ManualDecimals = f.b("manual_decimals"), .Decimals = f.i("decimals")}), true);
        expected.push_back({48, f});
    }

    // 49: rectangle, given with its corners the wrong way round.
    {
        // The expected fields hold the sorted corners while the call below passes the upper right
        // one first, so the record and its box must both come out with the minimum first.
        fields f;
        f.set("layer", geology).lt("line_type", 0, 3, 0x060606).set("x_min", 20).set("y_min", 30).set("x_max", 80);
        f.set("y_max", 90).set("fill", 1).set("fill_colour", 0x070707).set("pattern", 1).set("pattern_number", 250);
        f.lt("pattern_type", 1, 2, 0x080808).set("pattern_density", 1.25).box(1, 20, 30, 80, 90);
        w->write_rectangle(f.i("layer"), 80, 90, 20, 30, rectangle_fields{.LineType = f.l("line_type"),
                           .FillBackground = f.b("fill"), .BackgroundColour = f.i("fill_colour"),
                           .PatternFill = f.b("pattern"), .PatternNumber = f.i("pattern_number"),
                           .PatternLineType = f.l("pattern_type"), .PatternSize = f.d("pattern_density")}, true);
        expected.push_back({49, f});
    }
    // Both readers need the file finished: this is what puts the gathered extents into the record
    // near the start, which until then holds the empty ones from begin_plot.
    w->finish();

    // Our own walk: every record has its kind's exact size and the blobs
    // are whole lists.
    plot_extents_payload extents;
    const std::vector<walked_record> records = walk_file(plot, extents);
    ASSERT_EQ(records.size(), expected.size());
    // Signature 4 + 8 and extents 4 + 52 come to 68, the offset of the first listed record. From
    // there the sum is carried on record by record, so a gap or an overlap anywhere shows as a
    // wrong offset.
    uint64_t total = 12 + 56;
    for (size_t n = 0; n < records.size(); ++n) {
        const walked_record& r = records[n];
        SCOPED_TRACE("record " + std::to_string(n) + " of type " + std::to_string(r.type));
        EXPECT_EQ(r.type, expected[n].first);
        EXPECT_EQ(r.offset, total);
        EXPECT_EQ(r.length, payload_sizes.at(r.type));
        const auto blob_size = expected[n].second.num.find("blob_size");
        // Only kinds with a blob have a blob_size among their expected fields; for the others the
        // walker must have found no bytes between the payload and the next header.
        EXPECT_EQ(r.blob.size(), blob_size == expected[n].second.num.end() ? 0 : blob_size->second);
        total += 4 + r.length + r.blob.size();
    }
    EXPECT_EQ(fs::file_size(plot), total);
    // The minimum comes from the triangle fill near the start of the plot and the maximum from the
    // first raster, so records with and without a box tail have both had their share in the
    // extents.
    EXPECT_EQ(extents.x_min, -500);
    EXPECT_EQ(extents.y_min, -400);
    EXPECT_EQ(extents.x_max, 900);
    EXPECT_EQ(extents.y_max, 800);

    // The outside decoder: the same records with the same fields.
    const QJsonObject decoded = decode_plot_with_font(plot);
    ASSERT_FALSE(decoded.isEmpty());
    // The decoder has to give the key with a null value. A key that is absent reads as undefined,
    // which isNull() does not accept.
    EXPECT_TRUE(decoded["error"].isNull()) << decoded["error"].toString().toStdString();
    EXPECT_EQ(decoded["size"].toDouble(), static_cast<double>(total));
    const QJsonArray all = decoded["records"].toArray();
    ASSERT_EQ(all.size(), static_cast<qsizetype>(expected.size() + 2));
    // The 8 bytes of the signature in hex: OV32F followed by three zero bytes.
    EXPECT_EQ(all[0].toObject()["fields"].toObject()["signature"].toString(), "4f56333246000000");
    fields extents_fields;
    // The z range stays empty, 1e27 and -1e27, even though the colour fill above has z values from
    // 1 to 4: the records written here widen the extents in x and y only.
    extents_fields.set("x_min", -500).set("x_max", 900).set("y_min", -400).set("y_max", 800);
    extents_fields.set("z_min", 1e27).set("z_max", -1e27).text("reserved", "00000000");
    expect_fields(all[1].toObject()["fields"].toObject(), extents_fields, "extents");
    for (size_t n = 0; n < expected.size(); ++n) {
        const QJsonObject r = all[static_cast<qsizetype>(n + 2)].toObject();
        const std::string what = "record " + std::to_string(n) + " (" + r["kind"].toString().toStdString() + ")";
        EXPECT_EQ(r["type"].toInt(), expected[n].first) << what;
        EXPECT_EQ(r["offset"].toDouble(), static_cast<double>(records[n].offset)) << what;
        EXPECT_EQ(r["length"].toInt(), payload_sizes.at(expected[n].first)) << what;
        expect_fields(r["fields"].toObject(), expected[n].second, what);
    }

    // The blobs as the decoder reads them.
    auto blob_of = [&](size_t n) -> QJsonValue { return all[static_cast<qsizetype>(n + 2)].toObject().value("blob"); };
    // Finds the nth record of a type, counted from 0, as an index into the expected list. The
    // countdown runs only when the type matches, because && skips its right side otherwise: for
    // type 42 and nth 1 the first raster takes nth from 1 to 0 and the second one is returned.
    auto index_of = [&](uint16_t type, int nth = 0) {
        for (size_t n = 0; n < expected.size(); ++n)
            if (expected[n].first == type && nth-- == 0) return n;
        // A type that was not written is a mistake in the test itself, so it ends the test with an
        // exception instead of giving an index that reads past the list.
        throw std::logic_error("no such record");
    };
    EXPECT_EQ(numbers_of(blob_of(index_of(36))), (std::vector<double>{10, 20, 30, 25, 15, 40}));
    EXPECT_EQ(numbers_of(blob_of(index_of(44))), (std::vector<double>{0, 0, 10, 5, 20, -5, 30, 0}));
    EXPECT_EQ(numbers_of(blob_of(index_of(47))),
              (std::vector<double>{0, 0, 1, 10, 0, 2, 0, 10, 3, 10, 0, 2, 10, 10, 4, 0, 10, 3}));
    EXPECT_EQ(strings_of(blob_of(index_of(45))),
              (std::vector<std::string>{"Depth", "12.5 m", "Élévation", "45 m", "", "right only"}));
    // The second entry is looked at in full because it also proves the size of the first: with any
    // other entry size than 296 its fields would be read from the wrong place. The reserved parts
    // are 12 and 4 bytes, shown as two hex digits a byte.
    const QJsonArray entries = blob_of(index_of(39)).toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject gravel = entries[1].toObject();
    EXPECT_EQ(gravel["background"].toInt(), 0x00FFFF);
    EXPECT_EQ(gravel["foreground"].toInt(), 2);
    EXPECT_EQ(gravel["pattern"].toInt(), 250);
    EXPECT_EQ(gravel["density"].toDouble(), 0.75);
    EXPECT_EQ(gravel["line_width"].toInt(), 1);
    EXPECT_EQ(gravel["name"].toString(), "Gravel and cobbles");
    EXPECT_EQ(gravel["reserved1"].toString(), "000000000000000000000000");
    EXPECT_EQ(gravel["reserved2"].toString(), "00000000");
    EXPECT_EQ(entries[0].toObject()["name"].toString(), "Sand");
    EXPECT_EQ(blob_of(index_of(42, 0)).toObject()["md5"].toString().toStdString(), md5_hex(png_bytes));
    EXPECT_EQ(blob_of(index_of(42, 1)).toObject()["md5"].toString().toStdString(), md5_hex(stream_image));

    // The text's box against the decoder's measurement from the font file.
    const QJsonArray text_box = all[static_cast<qsizetype>(index_of(37) + 2)].toObject()["expected_box"].toArray();
    // The order is x_min, y_min, x_max, y_max. A small tolerance is allowed here because the angle
    // of 60.4 sends both sides through sines and cosines worked out separately.
    ASSERT_EQ(text_box.size(), 4) << "the decoder found no font";
    EXPECT_NEAR(left, text_box[0].toDouble(), 1e-9);
    EXPECT_NEAR(bottom, text_box[1].toDouble(), 1e-9);
    EXPECT_NEAR(right, text_box[2].toDouble(), 1e-9);
    EXPECT_NEAR(top, text_box[3].toDouble(), 1e-9);
}

// Text boxes worked by hand from Liberation Sans' own tables (units per em
// 2048; usWinAscent 1854, usWinDescent 434; hhea ascender 1854, descender
// -434, line gap 67, so the external leading is 67 units; advances of "H"
// 1479 and of "i" 455).
// "Hi" at height 10: the scale is 256/9 device units per diagram unit
// (10 x 2048 >= 36), the em n = round(10 x 256/9) = round(284.44) = 284.
// Advances at 284: round(1479 x 284/2048) = round(205.10) = 205 and
// round(455 x 284/2048) = round(63.10) = 63, 268 in all:
//   w = 268 x 9/256 = 9.421875.
// Ascent round(1854 x 284/2048) = 257, descent round(434 x 284/2048) = 60,
// internal leading 257 + 60 - 284 = 33, external round(67 x 284/2048) = 9;
// cap height 257 - 33 - 9 = 215:
//   h = 215 x 9/256 = 7.55859375.
TEST_F(PlotWriter, TextBoxesMatchHandWorkedValues)
{
    // The numbers below hold for one font alone, so the test stops here if that font could not be
    // loaded rather than failing in all 36 rows.
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    // Width and cap height of "Hi" as worked out above; q is both the sine and the cosine of 45
    // degrees.
    const double tw = 9.421875, th = 7.55859375, q = std::sqrt(0.5);
    const double x0 = 100, y0 = 50;
    struct box {
        double x_min, y_min, x_max, y_max;
    };
    for (int ha = 0; ha <= 2; ++ha) {
        for (int va = 0; va <= 2; ++va) {
            // The share of the width left of the anchor along the base line
            // and of the cap height above it (0 top, 1/2 middle, 1 base line).
            const double a = ha / 2.0;
            // With ha 1 and va 2, a is 0.5 and v is 1. At angle 90 the expected box then runs from
            // 100 - 4.7109375 = 95.2890625 to 104.7109375 across and from the base line at 50 up
            // to 57.55859375.
            const double v = va / 2.0;
            struct row {
                int angle;
                box expected;
            } rows[] = {
                // Horizontal: to the right, down from the top.
                {90, {x0 - a * tw, y0 - (1 - v) * th, x0 + (1 - a) * tw, y0 + v * th}},
                // Upside down: the base line runs left, "down" is up.
                {270, {x0 - (1 - a) * tw, y0 - v * th, x0 + a * tw, y0 + (1 - v) * th}},
                // Running upwards: "down" is to the right.
                {0, {x0 - v * th, y0 - a * tw, x0 + (1 - v) * th, y0 + (1 - a) * tw}},
                // 45: base line along (q, q), down along (q, -q); from the
                // top-left corner T the box runs (tw + th) q across, tw q up
                // and th q down.
                {45, {x0 - (a * tw + v * th) * q, y0 - (a * tw - v * th) * q - th * q, x0 - (a * tw + v * th) * q + (tw + th) * q,
                      y0 - (a * tw - v * th) * q + tw * q}},
            };
            for (const row& r : rows) {
                SCOPED_TRACE("angle " + std::to_string(r.angle) + ", alignments " + std::to_string(ha) + "/" +
                             std::to_string(va));
                double left, top, right, bottom;
                // Measuring needs no open plot. Angles are counted from the upward direction, so
                // 90 is ordinary level text and 0 runs upwards.
                w->text_box(r.angle, 10, ha, va, "Hi", x0, y0, left, top, right, bottom);
                EXPECT_NEAR(left, r.expected.x_min, 1e-12);
                EXPECT_NEAR(bottom, r.expected.y_min, 1e-12);
                EXPECT_NEAR(right, r.expected.x_max, 1e-12);
                EXPECT_NEAR(top, r.expected.y_max, 1e-12);
            }
        }
    }
}

// Heights above 200 are measured a tenth at a time; tiny ones at the other
// scale (2048 device units per diagram unit).
TEST_F(PlotWriter, TextHeightsAreReducedAndScaledBack)
{
    double left, top, right, bottom;
    // 1000 -> 100 (one division): n = round(100 x 256/9) = 2844; "H":
    // round(1479 x 2844/2048) = round(2053.84) = 2054, w = 2054 x 9/256 x 10.
    w->text_box(90, 1000, 0, 0, "H", 0, 0, left, top, right, bottom);
    // 2054 x 9/256 = 72.2109375, times 10 for the one division gives 722.109375. Measuring at the
    // full height would round the advance at a ten times finer step and give a slightly different
    // width.
    EXPECT_NEAR(right - left, 2054 * 9.0 / 256 * 10, 1e-9);
    // ascent round(1854 x 2844/2048) = 2575, descent round(602.68) = 603,
    // internal 2575 + 603 - 2844 = 334, external round(93.04) = 93; cap
    // 2575 - 334 - 93 = 2148.
    EXPECT_NEAR(top - bottom, 2148 * 9.0 / 256 * 10, 1e-9);
    // 0.01 x 2048 = 20.48 < 36: n = round(0.01 x 2048) = 20; "H":
    // round(1479 x 20/2048) = round(14.44) = 14, w = 14/2048.
    w->text_box(90, 0.01, 0, 0, "H", 0, 0, left, top, right, bottom);
    // The tolerance is tighter here because the width itself is only about 0.0068.
    EXPECT_NEAR(right - left, 14.0 / 2048, 1e-15);
    // A height that is not a number measures as nothing.
    w->text_box(90, std::nan(""), 0, 0, "H", 5, 6, left, top, right, bottom);
    // The box shrinks to the anchor, so the outputs are still set and a caller can use them
    // without a check of its own.
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 5);
    // Infinity stays infinity however often it is divided by ten, so the reduction of large
    // heights has to catch it beforehand or it would not end.
    w->text_box(90, INFINITY, 0, 0, "H", 5, 6, left, top, right, bottom);
    EXPECT_EQ(top, 6);
}

// text_size measures at an em of 2048 and scales the result, so it does not round at the wanted
// height as text_box does. At height 1 text_box would use an em of round(28.44) = 28 and round
// each advance to it, while here the width is exactly 1934/2048.
TEST_F(PlotWriter, TextSizeIsMeasuredAtTheFullEm)
{
    double width, cap;
    // At an em of 2048 the design units are the device units: "Hi" is
    // 1479 + 455 = 1934 wide, the cap height 1854 - 240 - 67 = 1547.
    w->text_size("Hi", 2048, width, cap);
    EXPECT_DOUBLE_EQ(width, 1934);
    EXPECT_DOUBLE_EQ(cap, 1547);
    w->text_size("Hi", 1, width, cap);
    EXPECT_DOUBLE_EQ(width, 1934.0 / 2048);
}

TEST_F(PlotWriter, TextRecordsCutLongTextsAndMeasureWhatTheyKeep)
{
    // One byte per character, so the cut at 255 bytes is also a cut at 255 characters; multi-byte
    // characters have their own test below.
    const std::string long_text(300, 'W');
    w->begin_plot(path("text.vs6"));
    double left, top, right, bottom;
    w->write_text(-1, {0, 0}, text_fields{.TextHeight = 10, .Angle = 90, .HAlign = 0, .VAlign = 0, .Foreground = 0,
                  .Opaque = false, .Background = 0, .Text = long_text}, left, top, right, bottom, true);
    double kept_width, cap;
    w->text_size(std::string(255, 'W'), 10, kept_width, cap);
    double l2, t2, r2, b2;
    // The box returned for the long text must be the one of the 255 characters that were stored,
    // or the record's box would be wider than the text a reader can draw. Both go through the same
    // measurement, so they are compared exactly.
    w->text_box(90, 10, 0, 0, std::string(255, 'W'), 0, 0, l2, t2, r2, b2);
    EXPECT_EQ(right, r2);
    EXPECT_EQ(w->text_rec.Text.length(), 255u);
    EXPECT_EQ(w->text_rec.Text, std::string(255, 'W'));

    // An empty text writes nothing.
    const uint64_t size = w->size();
    // The size of the plot is the measure here: any record, even one with an empty text, would add
    // at least its header.
    w->write_text(-1, {0, 0}, text_fields{.TextHeight = 10, .Angle = 90, .HAlign = 0, .VAlign = 0, .Foreground = 0,
                  .Opaque = false, .Background = 0, .Text = ""}, left, top, right, bottom, true);
    EXPECT_EQ(w->size(), size);
    w->finish();
}

// A text longer than its 255-byte field keeps the characters that fit
// whole: the outside decoder reads what is stored as UTF-8, with nothing
// of a cut character left at the end.
TEST_F(PlotWriter, LongTextsAreCutBetweenCharacters)
{
    struct row {
        const char* name;
        std::string prefix, character;
        int kept;  // characters after the prefix
    } rows[] = {
        {"two bytes", "", "\xC3\xA9", 127},                  // 254 bytes; 256 would not fit
        {"three bytes", "x", "\xE2\x82\xAC", 84},           // 1 + 252 bytes; 256 would not fit
        {"four bytes", "", "\xF0\x9F\x98\x80", 63},        // 252 bytes; 256 would not fit
        {"filling all 255 bytes", "xyz", "\xF0\x9F\x98\x80", 63},   // 3 + 252 bytes
    };
    const std::string plot = path("cut.vs6");
    w->begin_plot(plot);
    double left, top, right, bottom;
    for (const row& r : rows) {
        std::string text = r.prefix;
        // 200 characters make 400, 600 or 800 bytes, well over the field in each row, so the cut
        // is what decides the number kept.
        for (int i = 0; i < 200; ++i) text += r.character;
        w->write_text(-1, {0, 0}, text_fields{.TextHeight = 10, .Angle = 0, .HAlign = 0, .VAlign = 0, .Foreground = 0,
                      .Opaque = false, .Background = 0, .Text = text}, left, top, right, bottom, true);
    }
    w->finish();
    const QJsonObject decoded = decode_plot_with_font(plot);
    ASSERT_FALSE(decoded.isEmpty());
    std::vector<std::string> texts;
    // The decoder also lists the signature, the extents and the Default layer, so the texts are
    // picked out by their type; they come in the order of the rows.
    for (const QJsonValue& record : decoded["records"].toArray())
        if (record.toObject()["type"].toInt() == 37)
            texts.push_back(record.toObject()["fields"].toObject()["text"].toString().toStdString());
    ASSERT_EQ(texts.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::string expected = rows[i].prefix;
        // 84 characters of three bytes after the one-byte prefix make 253 bytes; an 85th would
        // need 256.
        for (int k = 0; k < rows[i].kept; ++k) expected += rows[i].character;
        EXPECT_EQ(texts[i], expected) << rows[i].name;
    }
}

// A drawing record with layer -1 takes the id of the layer written last, and any other number is
// stored as given. The stored id is read from circle_rec, which keeps the last circle written.
TEST_F(PlotWriter, LayersResolveAndNewIdsAreUnique)
{
    w->begin_plot(path("layers.vs6"));
    w->write_circle(-1, {0, 0}, circle_fields{.Radius = 1, .Filled = false, .Border = false,
                    .BorderStyle = plotfile_test::lt(0, 1, 0)}, 0, true);
    EXPECT_EQ(w->circle_rec.layer, 0) << "before any layer record the current layer is Default";
    std::set<int32_t> ids;
    for (int i = 0; i < 50; ++i) ids.insert(w->write_layer("L" + std::to_string(i), true, 0, -1));
    EXPECT_EQ(ids.size(), 50u) << "layers made within the same millisecond still differ";
    // A generated id must be neither 0, which belongs to the Default layer, nor -1, which in a
    // call means the current layer or a new id.
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(ids.count(-1), 0u);
    // A given id is returned unchanged, and the layer becomes the current one, as the circle after
    // it shows.
    EXPECT_EQ(w->write_layer("Given", true, 0, 12345), 12345);
    w->write_circle(-1, {0, 0}, circle_fields{.Radius = 1, .Filled = false, .Border = false,
                    .BorderStyle = plotfile_test::lt(0, 1, 0)}, 0, true);
    EXPECT_EQ(w->circle_rec.layer, 12345);
    w->write_circle(3, {0, 0}, circle_fields{.Radius = 1, .Filled = false, .Border = false,
                    .BorderStyle = plotfile_test::lt(0, 1, 0)}, 0, true);
    EXPECT_EQ(w->circle_rec.layer, 3);
    w->finish();
}

// The writers that draw from a list skip the record when the list is too short: the polygon,
// legend, table and colour fill are tried with nothing in it, the polyline with a single point.
TEST_F(PlotWriter, ListWritersNeedEnoughElementsAndEmptyTheListAfterwards)
{
    w->begin_plot(path("lists.vs6"));
    const uint64_t start = w->size();
    const TLineTypeRec t = plotfile_test::lt(0, 1, 0);
    w->write_polyfill(-1, t, polyfill_fields{.FillBackground = true, .BackgroundColour = 0, .Border = true,
                      .PatternFill = false, .PatternNumber = 0, .PatternLineType = t, .PatternSize = 1}, true);
    w->write_pattern_legend(legend_record<plot_pattern_legend_payload>(-1, 0, 0, 1, 1, legend_frame{.PlotBorder = true,
        .BorderLtype = t, .PlotTitle = false, .Title = ""}, legend_fields{.FillBG = true, .PlotPatterns = false,
        .TitleWidth = 0, .TitleHeight = 0, .CellWidth = 0, .CellSpacing = 0, .LeftMargin = 0, .CenterMargin = 0,
        .RightMargin = 0, .PlotDividers = false}), true);
    w->write_text_table(-1, 0, 0, 1, 1, text_table_fields{.PlotBorder = true, .BorderLtype = t, .PlotTitle = false,
        .Title = "", .TitleColor = 0, .PlotHorzDividers = false, .HorzDividerLtype = t, .PlotVertDividers = false,
        .VertDividerLtype = t, .LeftJustify = 0, .LeftColor = 0, .RightJustify = 0, .RightColor = 0}, true);
    w->write_color_fill(-1, colour_scale_fields{.ZMin = 0, .ZMax = 1, .ColorScheme = 2, .ContourInterval = 0.1,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, true);
    w->points.Add({1, 1});
    w->write_polyline(-1, t, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                      .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                      .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0}, true);
    EXPECT_EQ(w->size(), start) << "nothing is written for empty lists or a one-point line";
    // A refused line must not clear the list, so that a caller can add points and try again, as
    // the next lines do.
    EXPECT_EQ(w->points.Count(), 1) << "the point stays in the list";
    w->points.Add({2, 3});
    w->write_polyline(-1, t, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                      .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                      .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0}, true);
    // A header of 4, the polyline payload of 387 and 2 points x 16 bytes = 32, so 423 bytes in
    // all. The first point is still the one added before the refused call.
    EXPECT_EQ(w->size(), start + 4 + 387 + 32);
    EXPECT_EQ(w->points.Count(), 0);
    w->finish();
}

// Coordinates that are huge or not a number still give a record, so none is lost from the plot,
// but they are kept out of its extents, where a single one would spoil the range for the whole
// drawing.
TEST_F(PlotWriter, BoxesBeyondTheLimitsAreWrittenButWidenNothing)
{
    w->begin_plot(path("far.vs6"));
    const TLineTypeRec t = plotfile_test::lt(0, 1, 0);
    // The centre lies at 2e20, beyond the accepted range, so the visible flag is set but the box
    // values are not.
    w->write_circle(-1, {2e20, 0}, circle_fields{.Radius = 1, .Filled = true, .Border = false, .BorderStyle = t}, 0,
                    true);
    EXPECT_EQ(w->circle_rec.box.visible, 1);
    EXPECT_EQ(w->circle_rec.box.centre_x, 0) << "left as it was";
    // One end is not a number. After both records the extents must still be the empty ones, 1e27
    // and -1e27.
    w->write_line(-1, t, 0, 0, std::nan(""), 1, false);
    EXPECT_EQ(w->line_rec.box.visible, 0);
    EXPECT_EQ(w->extents.x_min, 1e27);
    EXPECT_EQ(w->extents.x_max, -1e27);
    // The corners are (1, 2), (3e20, 4) and (5, 6). A fill is judged corner by corner, so the two
    // good ones still widen the extents, to x 1 to 5 and y 2 to 6.
    w->write_triangle_fill(0, -1, 1, 2, 3e20, 4, 5, 6);
    EXPECT_EQ(w->extents.x_min, 1);
    EXPECT_EQ(w->extents.x_max, 5) << "the corner beyond the limit is left out";
    w->finish();
    plot_extents_payload extents;
    const std::vector<walked_record> records = walk_file(path("far.vs6"), extents);
    // The Default layer, the circle, the line and the triangle.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].type, 38);
    EXPECT_EQ(records[2].type, 43) << "an invisible record keeps its place";
    EXPECT_EQ(extents.y_min, 2);
    EXPECT_EQ(extents.y_max, 6);
}

TEST_F(PlotWriter, AZeroLengthLineIsSkippedAndLoggedAndTheCommandGoesOn)
{
    // Both catchers must exist before the call they watch: the first collects status lines, the
    // second the messages and questions that would otherwise go to the user.
    status_capture status;
    message_scope messages;
    w->begin_plot(path("zero.vs6"));
    const uint64_t start = w->size();
    const TLineTypeRec t = plotfile_test::lt(0, 1, 0);
    // The ends differ by 1e-8 in x and in y, so the test for zero length has a tolerance and is
    // not an exact comparison. The line further down, 0.001 long, must already be kept.
    w->write_line(-1, t, 5, 5, 5 + 1e-8, 5 - 1e-8, true);
    EXPECT_EQ(w->size(), start);
    EXPECT_TRUE(status.panel.saw("A zero length line cannot be saved")) << "logged";
    EXPECT_TRUE(messages.questions.empty()) << "nobody is asked";
    w->write_line(-1, t, 5, 5, 5, 5.001, true);
    EXPECT_EQ(w->size(), start + 4 + 94);
    w->finish();
}

TEST_F(PlotWriter, RectanglesAreStoredNormalised)
{
    w->begin_plot(path("rect.vs6"));
    // Only the x pair is given the wrong way round, so this shows that each axis is sorted by
    // itself and that y, already in order, is left alone.
    w->write_rectangle(-1, 10, -5, -10, 5, rectangle_fields{.LineType = plotfile_test::lt(0, 1, 0), .FillBackground = false,
                       .BackgroundColour = 0, .PatternFill = false, .PatternNumber = 0,
                       .PatternLineType = plotfile_test::lt(0, 1, 0), .PatternSize = 1}, true);
    EXPECT_EQ(w->rectangle_rec.x_min, -10);
    EXPECT_EQ(w->rectangle_rec.y_min, -5);
    EXPECT_EQ(w->rectangle_rec.x_max, 10);
    EXPECT_EQ(w->rectangle_rec.y_max, 5);
    w->finish();
}

TEST_F(PlotWriter, SymbolsOutsideTheLibraryAndBadSymbols)
{
    message_scope messages;
    w->begin_plot(path("symbols.vs6"));
    const uint64_t start = w->size();
    const TLineTypeRec t = plotfile_test::lt(0, 1, 0);
    w->write_symbol(-1, {0, 0}, symbol_fields{.Index = 326, .Line = t, .Height = 1, .Width = 1, .Angle = 0}, true);
    // The index is unsigned, so -1 becomes 65535, another number past the end of the library.
    w->write_symbol(-1, {0, 0}, symbol_fields{.Index = static_cast<uint16_t>(-1), .Line = t, .Height = 1, .Width = 1,
                    .Angle = 0}, true);
    EXPECT_EQ(w->size(), start);
    EXPECT_TRUE(messages.messages.empty()) << "numbers outside the library show nothing";

    // Index 2 exists, so this passes the check of the number and fails on the width. A symbol that
    // cannot be measured is reported and skipped, and the plot stays open for the next record.
    w->write_symbol(-1, {1, 2}, symbol_fields{.Index = 2, .Line = t, .Height = 1, .Width = std::nan(""), .Angle = 0},
                    true);
    EXPECT_EQ(w->size(), start);
    // Asserted and not just expected, because the next check reads element 0.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second,
              "Bad Symbol:\nX = 1.0\nY = 2.0\nIndex = 2\nWidth = NAN\nHeight = 1.0\nAngle = 0.0");

    // A symbol without strokes is a dot at its centre.
    w->write_symbol(-1, {7, 8}, symbol_fields{.Index = 0, .Line = t, .Height = 1, .Width = 1, .Angle = 0}, true);
    // With nothing to take a range from, the box shrinks to the anchor instead of staying at the
    // empty values.
    EXPECT_EQ(w->symbol_rec.box.x_min, 7);
    EXPECT_EQ(w->symbol_rec.box.y_max, 8);

    // Rotation 90 turns the triangle of symbol 2 a quarter counter-clockwise:
    // (x, y) -> (-y, x) of the scaled strokes (+-2 across, -2.4 .. 3 up).
    w->write_symbol(-1, {0, 0}, symbol_fields{.Index = 2, .Line = t, .Height = 6, .Width = 4, .Angle = 90}, true);
    // The tip at (0, 3) goes to (-3, 0) and the two lower corners (-2, -2.4) and (2, -2.4) go to
    // (2.4, -2) and (2.4, 2), which gives these four limits. The tolerance is for the sine and
    // cosine of 90 degrees.
    EXPECT_NEAR(w->symbol_rec.box.x_min, -3, 1e-12);
    EXPECT_NEAR(w->symbol_rec.box.x_max, 2.4, 1e-12);
    EXPECT_NEAR(w->symbol_rec.box.y_min, -2, 1e-12);
    EXPECT_NEAR(w->symbol_rec.box.y_max, 2, 1e-12);
    w->finish();
}

// A descendant that overrides the sinks (a clipper writing records again)
// still gets the base boxes and never sees the measuring drawing.
TEST_F(PlotWriter, BoxesByDrawingDoNotCallOverriddenSinks)
{
    // Overrides one sink just to count its calls. The symbol's box is found by drawing its
    // strokes; if that drawing went through the overridden method, the counter would rise and a
    // real descendant would write the measuring strokes as lines.
    struct counting_writer : g_primal_object {
        using g_primal_object::g_primal_object;
        int lines = 0;
        void draw_line(int32_t, const TLineTypeRec&, double, double, double, double) override { ++lines; }
    };
    counting_writer c(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    c.begin_plot(path("derived.vs6"));
    c.write_symbol(-1, {10, 20}, symbol_fields{.Index = 2, .Line = plotfile_test::lt(0, 1, 0), .Height = 6, .Width = 4,
                   .Angle = 0}, true);
    EXPECT_EQ(c.lines, 0);
    // 10 - 4/2 = 8: the box is right although the override draws nothing.
    EXPECT_EQ(c.symbol_rec.box.x_min, 8);
    c.finish();
}

TEST_F(PlotWriter, RastersFromFilesAndStreams)
{
    w->begin_plot(path("raster.vs6"));
    const uint64_t start = w->size();
    const TLineTypeRec t = plotfile_test::lt(0, 1, 0);
    // Caught by hand because the text of the error matters too: it must name the file, so that a
    // user can tell which raster was at fault.
    try {
        w->write_raster_file(-1, 0, 0, 1, 1, raster_fields{.FileName = path("missing.png"), .Clipped = false,
            .ClippingRect = {}, .Border = false, .BorderLineType = t, .Stretch = false}, true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(" - Attempting to load " + path("missing.png")), std::string::npos)
            << e.what();
    }
    test_env::write_file(path("empty.png"), "");
    // An empty file is an error, whereas an empty stream further down is accepted with a blob of
    // 0.
    EXPECT_THROW(w->write_raster_file(-1, 0, 0, 1, 1, raster_fields{.FileName = path("empty.png"), .Clipped = false,
        .ClippingRect = {}, .Border = false, .BorderLineType = t, .Stretch = false}, true),
                 std::exception);
    w->write_raster_stream(-1, 0, 0, 1, 1, raster_fields{.FileName = "none", .Clipped = false, .ClippingRect = {},
        .Border = false, .BorderLineType = t, .Stretch = false}, nullptr, true);
    // Neither the two failed files nor the null stream may leave anything behind: an error raised
    // after the header was out would leave half a record in the plot.
    EXPECT_EQ(w->size(), start);
    const std::string empty;
    w->write_raster_stream(-1, -3, -4, 5, 6, raster_fields{.FileName = "empty", .Clipped = false, .ClippingRect = {},
        .Border = false, .BorderLineType = t, .Stretch = false}, &empty, true);
    // 4 bytes of header and the 377 of the payload, with nothing after them.
    EXPECT_EQ(w->size(), start + 4 + 377) << "an empty stream is written with a blob of 0";
    EXPECT_EQ(w->raster_rec.blob_size, 0u);
    // A raster without any bytes still takes up its rectangle, so its corners widen the extents.
    EXPECT_EQ(w->extents.x_min, -3);
    EXPECT_EQ(w->extents.y_max, 6);
    w->finish();
}

TEST_F(PlotWriter, OpenedPlotsAreAppendedToAndTheirExtentsRewritten)
{
    w->begin_plot(path("append.vs6"));
    w->write_line(-1, plotfile_test::lt(0, 1, 0), 0, 0, 10, 10, true);
    w->finish();

    // A second writer, so the extents and position checked below can only have come from the file
    // and not from what the first one remembers.
    g_primal_object again(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    ASSERT_FALSE(again.open_plot(path("append.vs6")).failed());
    EXPECT_EQ(again.extents.x_max, 10);
    // Just past the signature and the extents, 12 + 56 = 68, where the first record can be read.
    EXPECT_EQ(again.position(), 68u);
    // Rewrites the extents in place near the start and then leaves the position at the end of the
    // file. That matters for the next call: written at 68, the line would overwrite the Default
    // layer.
    again.update_extents_record();
    EXPECT_TRUE(again.at_end());
    again.write_line(-1, plotfile_test::lt(0, 1, 0), -5, 0, 20, 30, true);
    again.finish();

    plot_extents_payload extents;
    const std::vector<walked_record> records = walk_file(path("append.vs6"), extents);
    // The Default layer and the two lines; opening a plot does not add a second Default layer.
    ASSERT_EQ(records.size(), 3u);
    // The range of both lines together: the minimum of -5 and the maxima of 20 and 30 are from the
    // appended one, merged with the 0 to 10 read from the file.
    EXPECT_EQ(extents.x_min, -5);
    EXPECT_EQ(extents.x_max, 20);
    EXPECT_EQ(extents.y_max, 30);
}

TEST_F(PlotWriter, OpeningAFileWithoutExtentsShowsError1033)
{
    // Four ways for the start to be wrong: no bytes at all, a signature with nothing after it, a
    // signature followed by a record of another type, and a long enough file without a signature.
    struct row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"signature only", std::string("\x00\x00\x08\x00" "OV32F\0\0\0", 12)},
        {"a layer in the extents' place", std::string("\x00\x00\x08\x00" "OV32F\0\0\0\x90\x01\x06\x01", 16) +
                                              std::string(262, '\0')},
        {"text", "this is not a plot file at all, but it is long enough to hold the start of one."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Made anew for each row, so a message from one row cannot be counted in the next.
        message_scope messages;
        test_env::write_file(path("bad.vs6"), r.bytes);
        // Wrong content comes back as an io_error for the caller to show. A file that is not there
        // is a different case and throws, as the last check of this test has it.
        const io_error failure = w->open_plot(path("bad.vs6"));
        EXPECT_EQ(failure.code, io_error_code::bad_format);
        // With the position at the end, a caller that goes on to read records finds none, even if
        // it does not look at the returned error.
        EXPECT_TRUE(w->at_end()) << "the caller reads nothing further";
        EXPECT_TRUE(messages.messages.empty()) << "the caller shows the error";
        EXPECT_NE(failure.text.find("Not A Valid Plot File"), std::string::npos) << failure.text;
        EXPECT_NE(failure.text.find(path("bad.vs6")), std::string::npos);
        EXPECT_EQ(test_env::read_file(path("bad.vs6")), r.bytes) << "the file is not changed";
    }
    EXPECT_THROW(w->open_plot(path("missing.vs6")), std::runtime_error);
}

TEST_F(PlotWriter, KeepingTheExtentsStopsAfterTheSignature)
{
    w->begin_plot(path("keep.vs6"));
    w->finish();
    // Has to be set before open_plot. The extents record is then not read, so the position is 12
    // and not 68, and the 42 set by hand survives instead of being replaced by the file's 1e27.
    w->keep_extents = true;
    w->extents.x_min = 42;
    ASSERT_FALSE(w->open_plot(path("keep.vs6")).failed());
    EXPECT_EQ(w->position(), 12u);
    EXPECT_EQ(w->extents.x_min, 42);
}

TEST_F(PlotWriter, FreeingANewPlotWithoutFinishSavesItsRecords)
{
    {
        // The inner block ends the writer's life without a call to finish, so it is the destructor
        // that has to get the records into the file.
        g_primal_object p(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
        p.begin_plot(path("unfinished.vs6"));
        p.write_line(-1, plotfile_test::lt(0, 1, 0), 0, 0, 10, 10, true);
    }
    plot_extents_payload extents;
    // The Default layer and the line. The line's box went into the extents in memory only, as it
    // is finish that writes them to the file.
    EXPECT_EQ(walk_file(path("unfinished.vs6"), extents).size(), 2u);
    EXPECT_EQ(extents.x_min, 1e27) << "the extents stay as begin_plot wrote them";
}

TEST(PlotWriterAngles, TextEscapementAndSymbolSizes)
{
    // The plot's angles run clockwise from the upward direction and a font's escapement
    // counter-clockwise from level, so the result is 90 - angle brought into 0 to 359: 180 gives
    // -90 and so 270, 360 gives -270 and so 90, and -30 gives 120.
    struct {
        int angle, escapement;
    } escapements[] = {{90, 0}, {0, 90}, {180, 270}, {270, 180}, {45, 45}, {100, 350}, {360, 90}, {-30, 120}};
    for (const auto& e : escapements) EXPECT_EQ(text_escapement(e.angle), e.escapement) << e.angle;

    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    // With an exaggeration of 2, a symbol of height 8 and width 4 loses half its width near 0 and
    // 180 degrees and half its height near 90 and 270. At 45 and 135 both are divided by 1.414;
    // the comparison is close enough that the exact root of 2 would fail.
    w.vertical_exaggeration = 2;
    struct {
        int angle;
        double height, width;
    } sizes[] = {
        {0, 8, 2},   {30, 8, 2},    {150, 8, 2},   {180, 8, 2},   {-10, 8, 2},  {60, 4, 4},
        {90, 4, 4},  {120, 4, 4},   {-90, 4, 4},   {45, 8 / 1.414, 4 / 1.414}, {135, 8 / 1.414, 4 / 1.414},
        {270, 4, 4},
    };
    for (const auto& s : sizes) {
        // Height and width are changed in place, so they start afresh for each row.
        double height = 8, width = 4;
        w.correct_symbol_size(height, width, s.angle);
        EXPECT_DOUBLE_EQ(height, s.height) << s.angle;
        EXPECT_DOUBLE_EQ(width, s.width) << s.angle;
    }
    // An exaggeration of 0 counts as none: the sizes stay as they are instead of being divided by
    // zero.
    w.vertical_exaggeration = 0;
    double height = 8, width = 4;
    w.correct_symbol_size(height, width, 45);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(width, 4);
}

// Device texts: the anchor moves from its alignment point to the top of
// the character cell. At an em of 100 (height 100.5 - 0.5): ascent
// round(1854 x 100/2048) = round(90.53) = 91, descent round(21.19) = 21,
// internal leading 91 + 21 - 100 = 12, external round(3.27) = 3.
TEST_F(PlotWriter, DeviceTextsMoveTheAnchorToTheTopOfTheCell)
{
    // The painter needs a device to carry a font, and the picture serves no other purpose. It is
    // declared first so that the painter is destroyed before it, as Qt requires.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter canvas(&image);
    // The moves are in plot units with y upwards, so the top of the cell lies at a larger y than
    // the alignment point. For the middle row, half of the cap height 91 - 15 = 76 is 38.
    struct {
        int angle, v_align;
        double dx, dy;
    } rows[] = {
        {90, 0, 0, 15},           // the leading, 12 + 3
        {90, 1, 0, 15 + 38},      // leading + (91 - 15) / 2
        {90, 2, 0, 91},           // the ascent
        {90, 3, 0, 0},            // other values: no move
        {0, 2, -91 / 2.0, 0},     // perpendicular to an upward base line, in device units of 2 per unit
        {180, 2, 91 / 2.0, 0},
    };
    for (const auto& r : rows) {
        double x = 10, y = 20;
        // The rotated rows use 2 device units per plot unit, so the ascent of 91 becomes a move of
        // 45.5. The horizontal alignment is 0 throughout, so nothing moves along the base line.
        const double horz = r.angle == 90 ? 1 : 2;
        const double vert = r.angle == 90 ? 1 : 2;
        w->place_device_text(canvas, r.angle, horz, vert, 100.5, 0, r.v_align, "Hi", x, y);
        EXPECT_NEAR(x - 10, r.dx, 1e-12) << r.angle << "/" << r.v_align;
        EXPECT_NEAR(y - 20, r.dy, 1e-12) << r.angle << "/" << r.v_align;
        // The em is 100 at a scale of 1 and of 2 alike: the height is already in device units, and
        // what changes the font is the ratio of the two scales, as in the case after the loop.
        EXPECT_EQ(canvas.font().pixelSize(), 100);
    }
    // A squeezed vertical scale makes the font smaller: k = 0.5, em 50.
    double x = 0, y = 0;
    w->place_device_text(canvas, 90, 2, 1, 100.5, 0, 0, "Hi", x, y);
    EXPECT_EQ(canvas.font().pixelSize(), 50);
}
