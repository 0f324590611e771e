// The cell map layer: grids drawn into a plot and read back by the
// outside decoder. The text heights are checked against a second fit
// worked out in python from the TrueType file's own tables (the text box
// of decode_plot.py), shrinking by 0.9 from 0.8 of the y spacing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "gridtools/cell_map.h"
#include "plotfile/text_metrics.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

using map_layer_test::node_table;

// Draws small grids as cell maps and compares the decoded text and rectangle records with values
// worked out separately. Text heights are checked against a Python script that measures the same
// font, so the expected value does not come from the code under test. The other tests cover the
// switch, zero suppression, colours and frames, null nodes, cancelling and a missing file. A test
// follows the order begin a plot, set options, draw, then texts() or finish_and_decode(), which
// ends that plot.
constexpr int32_t magenta = 0xFF00FF;
using map_layer_test::red;
constexpr int32_t green_cyan = 0x80FF00;  // red 0, green 255, blue 128

// The heights python fits: the common height of the longer of the two
// range texts from the height limit, then each text from that height.
struct python_fit {
    double common = 0;
    std::vector<double> heights;
};

// Runs the script in a separate process and returns its heights. A fit starts at a given height
// and multiplies by 0.9 until the text's box is within both limits, a box exactly at a limit being
// accepted. From 3.2 it tries 3.2, 2.88, 2.592 and so on. The common height starts from the height
// limit and the single heights start from the common one, so none can exceed it.
python_fit fit_with_python(int angle, double width_limit, double height_limit, const std::string& longer,
                           const std::vector<std::string>& texts)
{
    // The script puts this folder on its module path in order to import decode_plot.
    const std::string folder = (map_layer_test::source_root() / "tests" / "plotfile").string();
    const char* program = R"(
import json, sys
sys.path.insert(0, sys.argv[1])
import decode_plot
font = decode_plot.TrueTypeFont(sys.argv[2])
a = json.loads(sys.argv[3])
def fit(text, h):
    while True:
        b = decode_plot.text_box(font, a["angle"], h, 1, 1, text, 0.0, 0.0)
        if not (b[2] - b[0] > a["width"] or b[3] - b[1] > a["height"]) or h == 0:
            return h
        h *= 0.9
common = fit(a["longer"], a["height"])
print(json.dumps({"common": common, "heights": [fit(t, common) for t in a["texts"]]}))
)";
    QJsonArray text_list;
    for (const std::string& t : texts) text_list.append(QString::fromStdString(t));
    // The arguments travel as one JSON text, which keeps numbers and strings intact without any
    // quoting on the command line.
    const QJsonObject args{{"angle", angle}, {"width", width_limit}, {"height", height_limit},
                           {"longer", QString::fromStdString(longer)}, {"texts", text_list}};
    QProcess python;
    // The script is handed the font file that the plot's own measuring uses, so both sides measure
    // the same glyphs.
    python.start("/usr/bin/python3",
                 {"-c", program, QString::fromStdString(folder),
                  QString::fromStdString(plot_measuring_font::instance().file_name()),
                  QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))});
    python_fit out;
    // Covers a process that did not start, ran over a minute or ended with an error. The failure
    // is recorded without stopping the test, and the result has no heights; the caller's check on
    // their number stops it there.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python fit failed: " << python.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    out.common = result.value("common").toDouble();
    for (const QJsonValue& h : result.value("heights").toArray()) out.heights.push_back(h.toDouble());
    return out;
}

struct CellMap : map_layer_test::layer_fixture {
    // Sets a plain starting point that the tests alter one option at a time. The font and border
    // colours differ from each other, so a mix-up between the two would show.
    void SetUp() override
    {
        layer_fixture::SetUp();
        set_bool("CELLMAP", "INCLUDE", true);
        set_bool("CELLMAP", "PLOT_BORDERS", false);
        set_bool("CELLMAP", "MONOCHROME_BORDERS", true);
        set_int("CELLMAP", "BORDER_COLOR", 0x123456);
        set_int("CELLMAP", "FONT_ANGLE", 90);
        set_bool("CELLMAP", "MONOCHROME_FONT", true);
        set_int("CELLMAP", "FONT_COLOR", 0x654321);
        set_bool("CELLMAP", "OPAQUE", false);
        set_int("CELLMAP", "OPAQUE_COLOR", 0xFFFFFF);
        set_bool("CELLMAP", "AUTO_DECIMALS", false);
        set_int("CELLMAP", "DECIMALS", 2);
        set_bool("CELLMAP", "NO_ZEROES", false);
    }
    // Ends the plot in order to decode it, so it is called once for each plot begun.
    std::vector<QJsonObject> texts() { return records_of(finish_and_decode(), "text"); }
    static std::string text_of(const QJsonObject& t)
    {
        return t.value("fields").toObject().value("text").toString().toStdString();
    }
};

TEST_F(CellMap, WithIncludeOffNothingIsDrawn)
{
    set_bool("CELLMAP", "INCLUDE", false);
    // The grid file does not exist, and no message follows, so the switch is tested before the
    // file is opened.
    EXPECT_TRUE(draw_cell_map(folder + "not_even_read.grd", *plot));
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(records_of(finish_and_decode(), "text").empty());
}

TEST_F(CellMap, TextsShareOneHeightThatTheLongerRangeTextFitsAndEachFitsItsCell)
{
    // Each case makes a different limit decide: the cell's height, its width, a negative minimum
    // with the longer text, a slanted text box, and cells far smaller than one unit.
    const struct {
        const char* what;
        int angle;
        double xspacing, yspacing;
        node_table nodes;
    } cases[] = {
        {"wide cells, short texts", 90, 10, 4, {{1.5, 22.25}, {333.125, 4.0625}}},
        {"narrow cells: the width decides", 90, 2, 4, {{1.5, 22.25}, {333.125, 4444.0625}}},
        {"the smallest text is the longer", 90, 3, 3, {{-1234.5, 2}, {3, 4}}},
        {"texts at 45 degrees", 45, 5, 5, {{10, 200}, {3000, 40000}}},
        {"very small cells", 90, 0.01, 0.02, {{1, 2}, {3, 123456}}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "cells.vs6");
        set_int("CELLMAP", "FONT_ANGLE", c.angle);
        const std::string grid = write_grid("cells.grd", c.nodes, 0, 0, c.xspacing, c.yspacing);
        EXPECT_TRUE(draw_cell_map(grid, *plot)) << c.what;
        const std::vector<QJsonObject> records = texts();
        ASSERT_EQ(records.size(), 4u) << c.what;

        // The starting values lie outside all the node values, so the first node replaces both.
        double smallest = 1e300, largest = -1e300;
        std::vector<std::string> expected_texts;
        // The expected texts are gathered column by column, the order in which the layer writes
        // its records, so index k means the same node in both lists.
        for (const auto& column : c.nodes)
            for (double v : column) {
                smallest = std::min(smallest, v);
                largest = std::max(largest, v);
                expected_texts.push_back(format_real(2, v));
            }
        const std::string large = format_real(2, largest), small = format_real(2, smallest);
        // The longer text is chosen by its number of characters, and a tie goes to the largest
        // value. In the third case the minimum -1234.5 wins over the maximum 4.
        const std::string& longer = small.size() > large.size() ? small : large;
        // A text may take 0.8 of the cell each way: cells of 2 by 4 leave 1.6 by 3.2.
        const double width_limit = 0.8 * c.xspacing, height_limit = 0.8 * c.yspacing;
        const python_fit fit = fit_with_python(c.angle, width_limit, height_limit, longer, expected_texts);
        ASSERT_EQ(fit.heights.size(), 4u) << c.what;

        for (std::size_t k = 0; k < records.size(); ++k) {
            const QJsonObject& t = records[k];
            const std::string what = std::string(c.what) + ", node " + std::to_string(k);
            EXPECT_EQ(text_of(t), expected_texts[k]) << what;
            // The tolerance only absorbs rounding from the repeated multiplication. Being off by a
            // single shrinking step would differ by a tenth and fail.
            EXPECT_NEAR(field(t, "height"), fit.heights[k], 1e-12 * fit.common) << what;
            EXPECT_LE(field(t, "height"), fit.common * (1 + 1e-12)) << what;
            // The node's box, as python measures it, lies within the limits.
            const QJsonArray box = t.value("expected_box").toArray();
            // The box is given as left, bottom, right, top, so these differences are the width and
            // height. This checks the limits themselves, apart from the agreement with the script.
            EXPECT_LE(box.at(2).toDouble() - box.at(0).toDouble(), width_limit * (1 + 1e-12)) << what;
            EXPECT_LE(box.at(3).toDouble() - box.at(1).toDouble(), height_limit * (1 + 1e-12)) << what;
            // The integer division comes before the conversion: k = 0, 1, 2, 3 gives columns 0, 0,
            // 1, 1, and the remainder below gives rows 0, 1, 0, 1.
            EXPECT_EQ(field(t, "x"), c.xspacing * double(k / 2)) << what;
            EXPECT_EQ(field(t, "y"), c.yspacing * double(k % 2)) << what;
            EXPECT_EQ(field(t, "h_align"), 1) << what;
            EXPECT_EQ(field(t, "v_align"), 1) << what;
            EXPECT_EQ(field(t, "angle"), c.angle) << what;
        }
    }
}

TEST_F(CellMap, NoZeroesLeavesOutNodesWithinOneBillionthOfZero)
{
    // Six decimals are needed for 1e-5 to show a digit other than zero.
    set_int("CELLMAP", "DECIMALS", 6);
    // A column of five nodes: 0, 1e-10, 1e-5, -1e-10 and 5.
    const std::string grid = write_grid("zeroes.grd", {{0, 1e-10, 1e-5, -1e-10, 5}});
    // The rows double as the expected y values, since the nodes are one unit apart starting from
    // 0. With suppression on, 0 and both values of size 1e-10 go, whatever their sign, while 1e-5
    // is above the limit and stays as row 2.
    const struct {
        bool no_zeroes;
        std::vector<double> rows;
    } cases[] = {
        {true, {2, 4}},
        {false, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // The same grid is drawn twice, so each round needs a plot of its own to count its records
        // in.
        plot->begin_plot(folder + "zeroes.vs6");
        set_bool("CELLMAP", "NO_ZEROES", c.no_zeroes);
        EXPECT_TRUE(draw_cell_map(grid, *plot));
        const std::vector<QJsonObject> records = texts();
        ASSERT_EQ(records.size(), c.rows.size()) << c.no_zeroes;
        for (std::size_t k = 0; k < records.size(); ++k) EXPECT_EQ(field(records[k], "y"), c.rows[k]) << c.no_zeroes;
        if (c.no_zeroes) EXPECT_EQ(text_of(records[0]), "0.00001");
    }
}

TEST_F(CellMap, ColoursFollowTheSpectrumUnlessMonochromeAndFramesOutlineTheCells)
{
    // Values 0, 0.5 and 1: the bottom (magenta), the middle (index 639:
    // green 255, blue 255 - 127) and the top (red) of the spectrum.
    const std::string grid = write_grid("colours.grd", {{0, 0.5, 1}}, 10, 20, 4, 2);
    set_bool("CELLMAP", "PLOT_BORDERS", true);
    set_bool("CELLMAP", "OPAQUE", true);
    set_int("CELLMAP", "OPAQUE_COLOR", 0x00FFFF);
    // Both monochrome switches move together, but the fixed font and border colours differ, so the
    // second case shows that each record takes its own setting.
    const struct {
        bool monochrome;
        std::vector<int32_t> text_colours, frame_colours;
    } cases[] = {
        {false, {magenta, green_cyan, red}, {magenta, green_cyan, red}},
        {true, {0x654321, 0x654321, 0x654321}, {0x123456, 0x123456, 0x123456}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "colours.vs6");
        set_bool("CELLMAP", "MONOCHROME_FONT", c.monochrome);
        set_bool("CELLMAP", "MONOCHROME_BORDERS", c.monochrome);
        EXPECT_TRUE(draw_cell_map(grid, *plot));
        const QJsonObject decoded = finish_and_decode();
        const std::vector<QJsonObject> labels = records_of(decoded, "text");
        const std::vector<QJsonObject> frames = records_of(decoded, "rectangle");
        ASSERT_EQ(labels.size(), 3u);
        ASSERT_EQ(frames.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(field(labels[k], "colour"), c.text_colours[k]) << k;
            EXPECT_EQ(field(labels[k], "opaque"), 1) << k;
            EXPECT_EQ(field(labels[k], "background"), 0x00FFFF) << k;
            const QJsonObject& f = frames[k];
            EXPECT_EQ(field(f, "line_type.colour"), c.frame_colours[k]) << k;
            EXPECT_EQ(field(f, "line_type.style"), 0) << k;
            EXPECT_EQ(field(f, "line_type.width"), 1) << k;
            // A frame is an outline only; neither fill nor pattern may cover the text or its
            // opaque background.
            EXPECT_EQ(field(f, "fill"), 0) << k;
            EXPECT_EQ(field(f, "pattern"), 0) << k;
            // The column starts at y = 20 with a spacing of 2, so the nodes lie at 20, 22 and 24.
            // A frame reaches half a spacing each way from its node: 10 - 2 = 8 to 12 in x, and y
            // - 1 to y + 1.
            const double y = 20 + 2.0 * double(k);
            EXPECT_EQ(field(f, "x_min"), 8) << k;
            EXPECT_EQ(field(f, "x_max"), 12) << k;
            EXPECT_EQ(field(f, "y_min"), y - 1) << k;
            EXPECT_EQ(field(f, "y_max"), y + 1) << k;
        }
    }
}

TEST_F(CellMap, ANullNodeWidensTheRangeAndIsWrittenLikeAnyValue)
{
    set_bool("CELLMAP", "MONOCHROME_FONT", false);
    set_int("CELLMAP", "DECIMALS", 0);
    // The spacing is as extreme as the value, giving the very long text of -1e27 a large cell.
    const std::string grid = write_grid("null.grd", {{-1e27, 5}}, 0, 0, 1e30, 1e30);
    EXPECT_TRUE(draw_cell_map(grid, *plot));
    const std::vector<QJsonObject> records = texts();
    ASSERT_EQ(records.size(), 2u);
    // The expected text comes from the same formatting function, so the test does not depend on
    // how the digits of so large a number are written.
    EXPECT_EQ(text_of(records[0]), format_real(0, -1e27));
    EXPECT_EQ(text_of(records[1]), "5");
    // The null node is the bottom of the range, 5 its top.
    EXPECT_EQ(field(records[0], "colour"), magenta);
    EXPECT_EQ(field(records[1], "colour"), red);
}

TEST_F(CellMap, AnAbortEndsTheLayerAfterTheColumnWithFalse)
{
    const std::string grid = write_grid("abort.grd", {{1, 2}, {3, 4}, {5, 6}});
    {
        // Kept in its own block so that cancelling is over before the plot is finished and decoded
        // below.
        map_layer_test::cancel_at_every_event cancel;
        EXPECT_FALSE(draw_cell_map(grid, *plot));
    }
    // Cancelling is asked for at every event, yet both texts of the first column are there. The
    // request is therefore acted on between columns, and the remaining four nodes are not drawn.
    EXPECT_EQ(texts().size(), 2u);
}

TEST_F(CellMap, AGridThatDoesNotLoadIsReported)
{
    // A grid that fails to load still returns true, unlike an abort: the message carries the
    // failure, and the caller can go on with the plot.
    EXPECT_TRUE(draw_cell_map(folder + "missing.grd", *plot));
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_NE(messages->messages[0].second.find(folder + "missing.grd"), std::string::npos);
    EXPECT_TRUE(texts().empty());
}

} // namespace
