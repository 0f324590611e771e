// The DXF import: drawings written by python3-ezdxf and by our own
// export, small hand-written drawings for the entity rules, and damaged
// input.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>

#include "core/settings_store.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;

namespace {

// Warnings are off, so an entity that the import does not know is passed over without a question,
// and DXF layers are off, so everything lands on the Default layer. A test that needs either one
// turns it on before it imports.
struct DxfImport : conversion_fixture {
    void SetUp() override
    {
        conversion_fixture::SetUp();
        settings_store->write_bool("DXF_IMPORT", "SHOW_WARNINGS", false);
        settings_store->write_bool("DXF_IMPORT", "DXF_LAYERS", false);
    }
    // Imports the drawing text (group lines joined by line ends).
    std::string import_text(const std::string& name, const std::string& dxf_text)
    {
        // Returns the path of the plot, or an empty string when the import failed or was aborted.
        // Calls with the same name overwrite each other's files.
        const std::string dxf = path(name + ".dxf");
        test_env::write_file(dxf, dxf_text);
        return import_dxf_file(dxf, path(name + ".vs6"));
    }
};

// A drawing of one ENTITIES section holding the groups given as
// "code", "value" pairs.
std::string drawing(const std::vector<std::string>& entity_groups)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (size_t i = 0; i + 1 < entity_groups.size(); i += 2) text += entity_groups[i] + "\n" + entity_groups[i + 1] + "\n";
    return text + "0\nENDSEC\n0\nEOF\n";
}

// R12 knows neither LWPOLYLINE nor MTEXT, so its drawing gives one polyline and two texts fewer
// than the R2000 one. The other checks hold for both.
TEST_F(DxfImport, EzdxfDrawingsOfEveryEntityKindArrive)
{
    for (const char* version : {"R12", "R2000"}) {
        const std::string dxf = path(std::string("ezdxf_") + version + ".dxf");
        // Starts as a failure, so that only a status the command really reports can pass the
        // check.
        int status = -1;
        test_env::command_output("/usr/bin/python3 '" + source_root() + "tests/plotwindow/make_dxf_fixture.py' '" + dxf +
                                     "' " + version,
                                 &status);
        ASSERT_EQ(status, 0) << "python3-ezdxf could not write the fixture";
        settings_store->write_bool("DXF_IMPORT", "DXF_LAYERS", true);
        const std::string plot = import_dxf_file(dxf, path(std::string("ezdxf_") + version + ".vs6"));
        ASSERT_FALSE(plot.empty()) << version;
        record_reader r(plot);
        const bool r2000 = std::string(version) == "R2000";
        ASSERT_EQ(r.of("line").size(), 1u) << version;
        EXPECT_EQ(r.of("line")[0].colour, 255);
        EXPECT_NEAR(r.of("line")[0].pts[1].x, 100, 1e-12);
        // Layer numbers are given out by the import, so the test finds Roads by its name and then
        // compares numbers. -1 stays if there is no such layer.
        int32_t roads = -1;
        for (const record& l : r.of("layer"))
            if (l.text == "Roads") roads = l.layer;
        ASSERT_NE(roads, -1) << "the DXF layer became a plot layer";
        EXPECT_EQ(r.of("line")[0].layer, roads);
        ASSERT_EQ(r.of("circle").size(), 1u) << version;
        EXPECT_NEAR(r.of("circle")[0].v.at("r"), 10, 1e-12);
        // Blue, 255 << 16, as red is in the lowest byte.
        EXPECT_EQ(r.of("circle")[0].v.at("border_colour"), 16711680);
        EXPECT_EQ(r.of("quad").size(), 1u) << version;
        // The arc (91 points), the closed POLYLINE, and the LWPOLYLINE.
        const auto lines = r.of("polyline");
        ASSERT_EQ(lines.size(), r2000 ? 3u : 2u) << version;
        // One point for each whole degree from 0 to 89 makes 90, and the end point at 90 degrees
        // is number 91, at index 90.
        EXPECT_EQ(lines[0].pts.size(), 91u) << "0 to 89 degrees and the end point";
        EXPECT_NEAR(lines[0].pts[90].x, 20, 1e-9);
        EXPECT_NEAR(lines[0].pts[90].y, 25, 1e-9);
        EXPECT_EQ(lines[1].pts.size(), 4u) << "closed: the first vertex again";
        EXPECT_EQ(lines[1].layer, roads);
        const auto texts = r.of("text");
        ASSERT_EQ(texts.size(), r2000 ? 3u : 1u) << version;
        EXPECT_EQ(texts[0].text, "Hello");
        EXPECT_NEAR(texts[0].v.at("height"), 5, 1e-12) << "twice the DXF height";
        EXPECT_NEAR(texts[0].v.at("angle"), 60, 1e-12) << "bearing 90 - 30";
        if (r2000) {
            EXPECT_EQ(texts[1].text, "One");
            EXPECT_EQ(texts[2].text, "Two");
            EXPECT_NEAR(texts[2].pts[0].y, 57, 1e-12) << "one line step of the height below";
        }
    }
}

// Checks the export and the import against each other. The exporter writes the filled circle as a
// closed polyline of two bulged vertices, and the import has to recognise that form and make one
// circle of it again. For radius 12 the vertices lie 6 from the centre and the width is 12, so the
// outer edge is at 6 + 12 / 2 = 12. No scales are set here, so the coordinates come back
// unchanged.
TEST_F(DxfImport, OurOwnExportComesBackWithItsFilledCircle)
{
    const std::string plot = path("circle.vs6");
    write_plot(plot, [](diagram_object& p) {
        circle_fields c;
        c.Radius = 12;
        p.write_circle(0, {40, 30}, c, 255, true);
        p.write_triangle_fill(65280, 0, 0, 0, 10, 0, 5, 8);
        p.write_label(0, 0, 20, 20, 0, 4, 2, 0, false, 0xFFFFFF, "Up");
    });
    const std::string dxf = path("circle.dxf");
    settings_store->write_string("VSK2DXF", "INPUT_FILE", plot);
    settings_store->write_string("VSK2DXF", "OUTPUT_FILE", dxf);
    export_plot_to_dxf();
    const std::string back = import_dxf_file(dxf, path("back.vs6"));
    ASSERT_FALSE(back.empty());
    record_reader r(back);
    const auto circles = r.of("circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].pts[0].x, 40, 1e-9);
    EXPECT_NEAR(circles[0].pts[0].y, 30, 1e-9);
    EXPECT_NEAR(circles[0].v.at("r"), 12, 1e-9);
    EXPECT_EQ(circles[0].v.at("filled"), 1);
    EXPECT_EQ(circles[0].colour, 255);
    const auto triangles = r.of("triangle");
    ASSERT_EQ(triangles.size(), 1u) << "SOLID with corner 4 = corner 3";
    EXPECT_NEAR(triangles[0].pts[2].y, 8, 1e-9);
    const auto texts = r.of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Up");
    // Bearing 0 is written as 90 degrees and read back as 90 - 90 = 0. The height goes out as 2
    // and is doubled to 4.
    EXPECT_NEAR(texts[0].v.at("angle"), 0, 1e-9) << "the bearing comes back";
    EXPECT_NEAR(texts[0].v.at("height"), 4, 1e-9) << "the height comes back";
}

// Each case is a drawing of one entity, with the kind of plot record and the points expected from
// it.
TEST_F(DxfImport, EntityRules)
{
    struct entity_case {
        const char* what;
        std::vector<std::string> groups;
        const char* kind;
        std::vector<xy_point> pts;
    };
    // In SOLID and LINE the last digit of the code tells the corner: 10/20 is the first, 11/21 the
    // second, and so on. A SOLID stores its corners in zigzag order, so going round the quad takes
    // 1, 2, 4, 3; in stored order the outline would cross itself. In an LWPOLYLINE the codes 10/20
    // repeat, and each 10 starts a new vertex.
    const entity_case cases[] = {
        {"SOLID with distinct corners: 1, 2, 4, 3",
         {"0", "SOLID", "10", "0", "20", "0", "11", "10", "21", "0", "12", "0", "22", "10", "13", "10", "23", "10"},
         "quad", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"SOLID whose third and fourth corners agree",
         {"0", "SOLID", "10", "0", "20", "0", "11", "10", "21", "0", "12", "5", "22", "9", "13", "5", "23", "9"},
         "triangle", {{0, 0}, {10, 0}, {5, 9}}},
        {"LINE", {"0", "LINE", "10", "1.5", "20", "2", "30", "0", "11", "3", "21", "4.25"}, "line", {{1.5, 2}, {3, 4.25}}},
        {"LWPOLYLINE closed", {"0", "LWPOLYLINE", "90", "3", "70", "1", "10", "0", "20", "0", "10", "5", "20", "0",
                               "10", "5", "20", "5"},
         "polyline", {{0, 0}, {5, 0}, {5, 5}, {0, 0}}},
        {"VERTEX with flags 128 is passed over",
         {"0", "POLYLINE", "66", "1", "70", "0", "0", "VERTEX", "10", "1", "20", "1", "0", "VERTEX", "10", "2", "20",
          "2", "70", "128", "0", "VERTEX", "10", "3", "20", "1", "0", "SEQEND"},
         "polyline", {{1, 1}, {3, 1}}},
    };
    for (const entity_case& c : cases) {
        const std::string plot = import_text("rule", drawing(c.groups));
        ASSERT_FALSE(plot.empty()) << c.what;
        record_reader r(plot);
        const auto found = r.of(c.kind);
        // The counts are fatal checks because the lines below index into both lists.
        ASSERT_EQ(found.size(), 1u) << c.what;
        ASSERT_EQ(found[0].pts.size(), c.pts.size()) << c.what;
        for (size_t i = 0; i < c.pts.size(); ++i) {
            EXPECT_NEAR(found[0].pts[i].x, c.pts[i].x, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(found[0].pts[i].y, c.pts[i].y, 1e-12) << c.what << " " << i;
        }
    }
}

// The end angle is smaller than the start, so the arc runs on to 10 + 360 = 370. Whole degrees
// from 350 to 369 give 20 points and the end point is the 21st. Without the added turn there would
// be nothing to step through.
TEST_F(DxfImport, AnArcFrom350To10WrapsThroughEast)
{
    const std::string plot = import_text(
        "arc", drawing({"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "350", "51", "10"}));
    record_reader r(plot);
    const auto lines = r.of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].pts.size(), 21u) << "350 up to 369, then 370";
    EXPECT_NEAR(lines[0].pts[0].x, 10 * std::cos(350 * M_PI / 180), 1e-9);
    EXPECT_NEAR(lines[0].pts[10].x, 10, 1e-9) << "the 11th point is at 360";
    EXPECT_NEAR(lines[0].pts[20].y, 10 * std::sin(10 * M_PI / 180), 1e-9);
}

// The C++ text \\P is the paragraph mark \P, so the content is A, an empty paragraph and B. The
// empty one gives no text record but still takes its step: with height 5, A stands at 200 and B at
// 190. The drawing has no group 71, so the attachment is the default one.
TEST_F(DxfImport, MTextParagraphsStepDownAndEmptyLinesKeepTheirPlace)
{
    const std::string plot =
        import_text("mtext", drawing({"0", "MTEXT", "10", "100", "20", "200", "40", "5", "1", "A\\P\\PB"}));
    record_reader r(plot);
    const auto texts = r.of("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "A");
    EXPECT_EQ(texts[1].text, "B");
    EXPECT_NEAR(texts[0].pts[0].y - texts[1].pts[0].y, 10, 1e-12) << "two line steps of the height";
    EXPECT_NEAR(texts[1].pts[0].x, 100, 1e-12);
    EXPECT_NEAR(texts[0].v.at("height"), 5, 1e-12) << "not doubled as for TEXT";
    EXPECT_EQ(texts[0].v.at("v_align"), 0) << "attachment 1: top left";
}

// The same drawing is imported twice, without and with DXF layers. It starts with a VERTEX that
// belongs to no POLYLINE, which must neither make a polyline nor disturb the LINE after it.
TEST_F(DxfImport, LayersAndVerticesOutsidePolylines)
{
    const std::vector<std::string> groups = {"0", "VERTEX", "10", "1", "20", "1", "0", "LINE", "8", "Walls", "10",
                                             "0", "20", "0", "11", "1", "21", "1"};
    {
        record_reader r(import_text("nolayers", drawing(groups)));
        ASSERT_EQ(r.of("line").size(), 1u);
        EXPECT_EQ(r.of("line")[0].layer, 0) << "without DXF_LAYERS on the Default layer";
        EXPECT_EQ(r.of("layer").size(), 1u);
        EXPECT_TRUE(r.of("polyline").empty()) << "a VERTEX outside a POLYLINE is ignored";
    }
    settings_store->write_bool("DXF_IMPORT", "DXF_LAYERS", true);
    record_reader r(import_text("layers", drawing(groups)));
    // The Default layer is there in both imports and comes first, so the layer made from the
    // drawing is at index 1.
    ASSERT_EQ(r.of("layer").size(), 2u);
    EXPECT_EQ(r.of("layer")[1].text, "Walls");
    EXPECT_EQ(r.of("line")[0].layer, r.of("layer")[1].layer);
}

// POINT and HATCH are both unknown to the import, so the drawing can raise two questions before it
// reaches the LINE. With All the first answer settles both, with Ignore each is asked, and Abort
// ends the import. Each answer has a block of its own, so questions are counted from zero each
// time.
TEST_F(DxfImport, TheWarningOffersAbortIgnoreAndAll)
{
    settings_store->write_bool("DXF_IMPORT", "SHOW_WARNINGS", true);
    const std::string text = drawing({"0", "POINT", "10", "1", "20", "1", "0", "HATCH", "10", "1", "0", "LINE", "10",
                                      "0", "20", "0", "11", "1", "21", "1"});
    {
        message_scope messages;
        messages.answer = dialog_result::all;
        // The plot is still made, since the LINE after the two unknown entities is taken.
        EXPECT_FALSE(import_text("all", text).empty());
        EXPECT_EQ(messages.questions.size(), 1u) << "All turns the warnings off";
        ASSERT_FALSE(messages.questions.empty());
        EXPECT_NE(messages.questions[0].text.find("This program does not recognize POINT's."), std::string::npos);
    }
    {
        message_scope messages;
        messages.answer = dialog_result::ignore;
        EXPECT_FALSE(import_text("ignore", text).empty());
        EXPECT_EQ(messages.questions.size(), 2u);
    }
    {
        message_scope messages;
        messages.answer = dialog_result::abort;
        EXPECT_TRUE(import_text("abort", text).empty());
        EXPECT_FALSE(std::filesystem::exists(path("abort.vs6"))) << "an aborted import leaves no plot";
    }
}

// The messages count lines from 1 and name the line at fault: the code's line for a bad or
// unpaired group code, the value's line for an unreadable number.
TEST_F(DxfImport, DamagedDrawingsAreReportedWithTheirLineAndLeaveNoPlot)
{
    struct bad_case {
        const char* what;
        std::string text;
        const char* message;
    };
    const bad_case cases[] = {
        {"group code that is no number", "0\nSECTION\n2\nENTITIES\nX1\nLINE\n", "Group Code on line 5"},
        {"value missing at the end", "0\nSECTION\n2\nENTITIES\n0\n", "Group Code on line 5"},
        {"unreadable real", drawing({"0", "LINE", "10", "1,5", "20", "0"}), "Invalid real number on line 8: 1,5"},
        {"real beyond the double range", drawing({"0", "CIRCLE", "10", "1e999", "20", "0", "40", "1"}),
         "Invalid real number on line 8"},
        {"unreadable integer", drawing({"0", "LWPOLYLINE", "70", "one"}), "Invalid integer on line 8: one"},
        {"entities never ended", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n", "not ended"},
        {"binary bytes", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "Group Code on line 1"},
        {"empty file", "", "is empty or not open."},
    };
    for (const bad_case& c : cases) {
        message_scope messages;
        EXPECT_TRUE(import_text("bad", c.text).empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path("bad.vs6"))) << c.what;
        bool named = false;
        // Other messages may come along; it is enough that one of them holds the expected text.
        for (const std::string& t : messages.texts()) named |= t.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": no message holding \"" << c.message << "\"";
    }
    // A file that cannot be opened is reported in other words than an empty one.
    message_scope messages;
    EXPECT_TRUE(import_dxf_file(path("missing.dxf"), path("missing.vs6")).empty());
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts()[0].find("Unable to open ["), std::string::npos);
}

// Whole turns have to be taken off the angles before stepping. 7200000045 is 20000000 turns and 45
// degrees, and 1e12 leaves 280, so the arc runs from 45 to 280. Stepping through the angles as
// given would make points by the billion. The 5000 characters are cut to 4095, which fill 16 lines
// of 255 and a 17th of 15.
TEST_F(DxfImport, HugeAnglesAndCountsStayBounded)
{
    const std::string plot = import_text(
        "huge", drawing({"0", "ARC", "10", "0", "20", "0", "40", "1", "50", "7200000045", "51", "1e12", "0", "MTEXT", "10",
                         "0", "20", "0", "40", "1", "1", std::string(5000, 'x')}));
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    ASSERT_EQ(r.of("polyline").size(), 1u);
    EXPECT_LE(r.of("polyline")[0].pts.size(), 362u);
    EXPECT_LE(r.of("text").size(), 17u) << "at most 4095 characters in lines of 255";
}

TEST_F(DxfImport, NumbersReadWithAPointUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied first.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string plot = import_text("locale", drawing({"0", "LINE", "10", "1.25", "20", "2.5", "11", "3.75",
                                                            "21", "-4.5E+01"}));
    // The locale belongs to the whole process. It is put back before the first check, since a
    // fatal check returns at once and would leave the comma locale to the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    ASSERT_EQ(r.of("line").size(), 1u);
    // A reader that followed the locale would stop at the point and get 1. The last coordinate
    // also covers a sign and an exponent: -4.5E+01 is -45.
    EXPECT_DOUBLE_EQ(r.of("line")[0].pts[0].x, 1.25);
    EXPECT_DOUBLE_EQ(r.of("line")[0].pts[1].y, -45);
}

TEST_F(DxfImport, Release2018MTextTakesItsOwnPointBeforeTheEmbeddedObject)
{
    // The embedded object after group 101 repeats 10/20 (as the direction),
    // 11/21 (as the point) and 40 (as a column width).
    const std::string plot = import_text(
        "mtext2018", drawing({"0", "MTEXT", "8", "0", "10", "100", "20", "200", "30", "0", "40", "5", "41", "50",
                              "71", "1", "1", "One\\PTwo", "11", "1", "21", "0", "31", "0", "101", "Embedded Object",
                              "70", "1", "10", "1", "20", "0", "30", "0", "11", "100", "21", "200", "31", "0", "40",
                              "50", "41", "10", "46", "0"}));
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    const auto texts = r.of("text");
    ASSERT_EQ(texts.size(), 2u);
    // Reading on past group 101 would show in each of these values: the point would be (1, 0), the
    // height 50, and the direction (100, 200), a bearing of about 27 instead of 90.
    EXPECT_NEAR(texts[0].pts[0].x, 100, 1e-12);
    EXPECT_NEAR(texts[0].pts[0].y, 200, 1e-12);
    EXPECT_NEAR(texts[0].v.at("angle"), 90, 1e-12) << "the direction (1, 0) of group 11/21 before 101";
    EXPECT_NEAR(texts[0].v.at("height"), 5, 1e-12);
    EXPECT_NEAR(texts[1].pts[0].x, 100, 1e-12);
    EXPECT_NEAR(texts[1].pts[0].y, 195, 1e-12) << "one line of the height below";
}

// ezdxf's own reading of a drawing of bulged polylines and circles in
// tilted and mirrored planes: each of our points lies on the arc or the
// vertex that ezdxf puts there in world coordinates, in steps of at most
// a degree.
TEST_F(DxfImport, BulgesAndExtrusionsLandWhereEzdxfPutsThem)
{
    const std::string dxf = path("ocs.dxf");
    int status = -1;
    const std::string reference = test_env::command_output(
        "/usr/bin/python3 '" + source_root() + "tests/plotwindow/dxf_ocs_reference.py' '" + dxf + "'", &status);
    ASSERT_EQ(status, 0) << "python3-ezdxf could not write the fixture: " << reference;
    const std::string plot = import_dxf_file(dxf, path("ocs.vs6"));
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    const auto lines = r.of("polyline");

    // Whether p lies on the arc of centre c and radius radius in the plane
    // of axes u and v (their world X and Y parts); its angle there.
    const auto on_arc = [](xy_point p, xy_point c, double radius, xy_point u, xy_point v, double& angle) {
        // Solves p = c + radius * (cs * u + sn * v) for cs and sn by Cramer's rule. A point is on
        // the arc's circle when cs and sn are a cosine and a sine, that is when their squares add
        // up to 1. The axes must not be parallel as seen from above, or det is 0.
        const double det = u.x * v.y - v.x * u.y;
        const double dx = (p.x - c.x) / radius, dy = (p.y - c.y) / radius;
        const double cs = (dx * v.y - v.x * dy) / det, sn = (u.x * dy - dx * u.y) / det;
        angle = std::atan2(sn, cs) * 180 / M_PI;
        return std::fabs(std::hypot(cs, sn) - 1) < 1e-9;
    };
    const auto near = [](xy_point a, xy_point b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; };
    std::istringstream in(reference);
    std::string word;
    // Index of the next plot polyline to compare. Both POLY entries and tilted circles move it on,
    // as a tilted circle is a polyline in the plot too.
    size_t polyline = 0;
    int arcs = 0, polylines = 0, circles = 0;
    while (in >> word) {
        if (word == "POLY") {
            int segments = 0;
            in >> segments;
            ASSERT_LT(polyline, lines.size()) << "polyline " << polyline;
            const std::vector<xy_point>& pts = lines[polyline].pts;
            // Index of the point where the current segment starts. The end of one segment is the
            // start of the next, so the vertex between them must be in the plot once.
            size_t at = 0;
            for (int s = 0; s < segments; ++s) {
                xy_point a, b, c, u, v;
                double bulge, radius, sweep;
                in >> word >> a.x >> a.y >> b.x >> b.y >> bulge >> c.x >> c.y >> radius >> u.x >> u.y >> v.x >> v.y >>
                    sweep;
                SCOPED_TRACE("polyline " + std::to_string(polyline) + " segment " + std::to_string(s));
                ASSERT_LT(at, pts.size());
                EXPECT_TRUE(near(pts[at], a)) << pts[at].x << " " << pts[at].y << " for " << a.x << " " << a.y;
                // The search starts after the first point, so a segment takes at least one step
                // even if it ends where it began.
                size_t end = at + 1;
                while (end < pts.size() && !near(pts[end], b)) ++end;
                ASSERT_LT(end, pts.size()) << "the segment's end vertex";
                if (bulge == 0) {
                    EXPECT_EQ(end, at + 1) << "a straight segment";
                } else {
                    // A sweep of 90.5 degrees, for example, needs at least 91 steps.
                    EXPECT_GE(end - at, static_cast<size_t>(std::ceil(std::fabs(sweep)))) << "steps of a degree at most";
                    double previous = 0;
                    ASSERT_TRUE(on_arc(pts[at], c, radius, u, v, previous));
                    for (size_t k = at + 1; k <= end; ++k) {
                        double angle = 0;
                        EXPECT_TRUE(on_arc(pts[k], c, radius, u, v, angle)) << "point " << k;
                        // atan2 jumps from 180 to -180. The remainder brings the difference back
                        // into that range: from 179.5 to -179.5 is -359, which becomes a step of
                        // 1.
                        const double step = std::remainder(angle - previous, 360.0);
                        EXPECT_LE(std::fabs(step), 1 + 1e-9) << "point " << k;
                        // The product is positive only if the step has the sign of the sweep, so a
                        // point that is repeated or goes backwards fails.
                        EXPECT_GT(step * sweep, 0) << "point " << k << " turns the arc's way";
                        previous = angle;
                    }
                    ++arcs;
                }
                at = end;
            }
            EXPECT_EQ(at + 1, pts.size()) << "polyline " << polyline << " ends at its last vertex";
            ++polyline;
            ++polylines;
        } else if (word == "CIRCLE") {
            xy_point c, u, v;
            double radius;
            in >> c.x >> c.y >> radius >> u.x >> u.y >> v.x >> v.y;
            // The determinant is the cosine of the tilt, up to its sign. A mirrored plane gives -1
            // and still shows a true circle, hence the absolute value.
            if (std::fabs(u.x * v.y - v.x * u.y) > 1 - 1e-12) {
                // A plane parallel to the world's XY plane: still a circle.
                bool found = false;
                // Circles are looked up by centre and radius, so their order does not matter.
                for (const record& k : r.of("circle"))
                    found |= near(k.pts[0], c) && std::fabs(k.v.at("r") - radius) < 1e-12;
                EXPECT_TRUE(found) << "a circle at " << c.x << " " << c.y;
            } else {
                ASSERT_LT(polyline, lines.size());
                const std::vector<xy_point>& pts = lines[polyline++].pts;
                // The points from 0 to 360 degrees in steps of one, with the first point again at
                // the end.
                EXPECT_EQ(pts.size(), 361u);
                for (const xy_point& p : pts) {
                    double angle = 0;
                    EXPECT_TRUE(on_arc(p, c, radius, u, v, angle)) << p.x << " " << p.y;
                }
            }
            ++circles;
        }
    }
    // These totals make sure that the script's output was read to its end; a reading that stopped
    // early would otherwise pass with fewer checks.
    EXPECT_EQ(polylines, 6);
    EXPECT_EQ(arcs, 6 * 2 + 4);
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(polyline, lines.size()) << "nothing else became a polyline";
}

// From the expected values, h_align counts left, centre, right from 0, and v_align counts top,
// centre, base line from 0.
TEST_F(DxfImport, TextAlignmentsAndAnEmptyDrawingFitThePlotFile)
{
    struct text_case {
        const char* what;
        std::vector<std::string> groups;
        int h_align, v_align;
        xy_point at;
        double angle;
    };
    // The two points (0, 0) and (10, 10) lie on a line at 45 degrees, so the bearing along them is
    // 90 - 45 = 45 in each case. The points differ, so the position shows which of them was used,
    // or that it was the middle between them, (5, 5).
    const auto text = [](const char* h, const char* v) {
        return std::vector<std::string>{"0", "TEXT", "1", "T", "10", "0", "20", "0", "11", "10", "21", "10",
                                        "40", "1", "72", h, "73", v};
    };
    // With unknown codes the text falls back to left and base line but is still placed at the
    // second point.
    const text_case cases[] = {
        // Aligned and fit run from the first point to the second: centred
        // between them, along them, on the base line.
        {"aligned", text("3", "0"), 1, 2, {5, 5}, 45},
        {"fit", text("5", "0"), 1, 2, {5, 5}, 45},
        // Middle: centred both ways on the alignment point (turned, as every
        // justified text without a rotation, along the two points).
        {"middle", text("4", "0"), 1, 1, {10, 10}, 45},
        {"right, top", text("2", "3"), 2, 0, {10, 10}, 45},
        {"a code the format lacks", text("9", "7"), 0, 2, {10, 10}, 45},
    };
    for (const text_case& c : cases) {
        record_reader r(import_text("align", drawing(c.groups)));
        const auto texts = r.of("text");
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0].v.at("h_align"), c.h_align) << c.what;
        EXPECT_EQ(texts[0].v.at("v_align"), c.v_align) << c.what;
        EXPECT_NEAR(texts[0].pts[0].x, c.at.x, 1e-12) << c.what;
        EXPECT_NEAR(texts[0].pts[0].y, c.at.y, 1e-12) << c.what;
        EXPECT_NEAR(texts[0].v.at("angle"), c.angle, 1e-9) << c.what;
    }

    // A drawing of nothing the plot takes: a plot of no size at the origin.
    const std::string plot = import_text("empty", drawing({"0", "POINT", "10", "5", "20", "5"}));
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    EXPECT_EQ(r.extents.x_min, 0);
    EXPECT_EQ(r.extents.x_max, 0);
    EXPECT_EQ(r.extents.y_min, 0);
    EXPECT_EQ(r.extents.y_max, 0);
}

} // namespace
