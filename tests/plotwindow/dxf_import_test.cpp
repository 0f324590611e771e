// The DXF import: drawings written by python3-ezdxf and by our own
// export, small hand-written drawings for the entity rules, and damaged
// input.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "core/settings_store.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;

namespace {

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

TEST_F(DxfImport, EzdxfDrawingsOfEveryEntityKindArrive)
{
    for (const char* version : {"R12", "R2000"}) {
        const std::string dxf = path(std::string("ezdxf_") + version + ".dxf");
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
        int32_t roads = -1;
        for (const record& l : r.of("layer"))
            if (l.text == "Roads") roads = l.layer;
        ASSERT_NE(roads, -1) << "the DXF layer became a plot layer";
        EXPECT_EQ(r.of("line")[0].layer, roads);
        ASSERT_EQ(r.of("circle").size(), 1u) << version;
        EXPECT_NEAR(r.of("circle")[0].v.at("r"), 10, 1e-12);
        EXPECT_EQ(r.of("circle")[0].v.at("border_colour"), 16711680);
        EXPECT_EQ(r.of("quad").size(), 1u) << version;
        // The arc (91 points), the closed POLYLINE, and the LWPOLYLINE.
        const auto lines = r.of("polyline");
        ASSERT_EQ(lines.size(), r2000 ? 3u : 2u) << version;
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
    EXPECT_NEAR(texts[0].v.at("angle"), 0, 1e-9) << "the bearing comes back";
    EXPECT_NEAR(texts[0].v.at("height"), 4, 1e-9) << "the height comes back";
}

TEST_F(DxfImport, EntityRules)
{
    struct entity_case {
        const char* what;
        std::vector<std::string> groups;
        const char* kind;
        std::vector<xy_point> pts;
    };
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
        ASSERT_EQ(found.size(), 1u) << c.what;
        ASSERT_EQ(found[0].pts.size(), c.pts.size()) << c.what;
        for (size_t i = 0; i < c.pts.size(); ++i) {
            EXPECT_NEAR(found[0].pts[i].x, c.pts[i].x, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(found[0].pts[i].y, c.pts[i].y, 1e-12) << c.what << " " << i;
        }
    }
}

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
    ASSERT_EQ(r.of("layer").size(), 2u);
    EXPECT_EQ(r.of("layer")[1].text, "Walls");
    EXPECT_EQ(r.of("line")[0].layer, r.of("layer")[1].layer);
}

TEST_F(DxfImport, TheWarningOffersAbortIgnoreAndAll)
{
    settings_store->write_bool("DXF_IMPORT", "SHOW_WARNINGS", true);
    const std::string text = drawing({"0", "POINT", "10", "1", "20", "1", "0", "HATCH", "10", "1", "0", "LINE", "10",
                                      "0", "20", "0", "11", "1", "21", "1"});
    {
        message_scope messages;
        messages.answer = dialog_result::all;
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
        for (const std::string& t : messages.texts()) named |= t.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": no message holding \"" << c.message << "\"";
    }
    message_scope messages;
    EXPECT_TRUE(import_dxf_file(path("missing.dxf"), path("missing.vs6")).empty());
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts()[0].find("Unable to open ["), std::string::npos);
}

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
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string plot = import_text("locale", drawing({"0", "LINE", "10", "1.25", "20", "2.5", "11", "3.75",
                                                            "21", "-4.5E+01"}));
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_FALSE(plot.empty());
    record_reader r(plot);
    ASSERT_EQ(r.of("line").size(), 1u);
    EXPECT_DOUBLE_EQ(r.of("line")[0].pts[0].x, 1.25);
    EXPECT_DOUBLE_EQ(r.of("line")[0].pts[1].y, -45);
}

} // namespace
