// The DXF export. Drawings are read back by ezdxf (python3-ezdxf), which
// also audits them, and group by group where a group's form matters.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

#include "core/settings_store.h"
#include "plotwindow/formats/dxf_writer.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;

namespace {

using group_list = std::vector<std::pair<int, std::string>>;

// Splits the file at its line feeds and pairs the lines: a group code, then its value. Values keep
// their text exactly as written, padding included, so that tests can compare the form of a group
// and not just its number. std::stoi skips blanks before a code and throws on a line that does not
// start with a number, which fails the test.
group_list groups_of(const std::string& dxf)
{
    group_list out;
    const std::string text = test_env::read_file(dxf);
    size_t from = 0;
    std::vector<std::string> lines;
    // A line feed at the very end adds no empty line, since the loop stops once from reaches the
    // size. Text after the last line feed still counts as a line.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    // A last code without its value is left out.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(std::stoi(lines[i]), lines[i + 1]);
    return out;
}

// The groups of every entity of that name, one list per entity.
std::vector<group_list> entities(const group_list& g, const std::string& name)
{
    // The flag is set at the name of the ENTITIES section and stays on to the end of the file, so
    // whatever comes before that section is passed over. Each list stops at the next group 0. The
    // list of a POLYLINE therefore holds its header groups alone, and its vertices have to be
    // asked for as VERTEX entities.
    std::vector<group_list> out;
    bool in_entities = false;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].first == 2 && g[i].second == "ENTITIES") in_entities = true;
        if (!in_entities || g[i].first != 0 || g[i].second != name) continue;
        group_list e;
        for (size_t k = i + 1; k < g.size() && g[k].first != 0; ++k) e.push_back(g[k]);
        out.push_back(e);
    }
    return out;
}

// Tells a missing group from one with an empty value, which value() cannot do as it returns an
// empty string for both.
bool has_group(const group_list& e, int code) {
    for (const auto& [c, v] : e)
        if (c == code) return true;
    return false;
}
// Where a code repeats within the entity, the first one counts.
std::string value(const group_list& e, int code)
{
    for (const auto& [c, v] : e)
        if (c == code) return v;
    return {};
}

// SetUp fixes the output path once, while export_plot sets the input plot and the layer mode for
// each export. Other settings, such as scales or layer names, have to be written before
// export_plot is called, because the export runs inside it.
struct DxfExport : conversion_fixture {
    std::string dxf;
    void SetUp() override
    {
        conversion_fixture::SetUp();
        dxf = path("out.dxf");
        settings_store->write_string("VSK2DXF", "OUTPUT_FILE", dxf);
    }
    // Exports the plot that add writes.
    template <typename F>
    void export_plot(F&& add, int layer_mode = 0)
    {
        // The same plot name is used at each call, so a test can export several times and always
        // reads back the latest drawing.
        const std::string plot = path("in.vs6");
        write_plot(plot, add);
        settings_store->write_string("VSK2DXF", "INPUT_FILE", plot);
        settings_store->write_integer("VSK2DXF", "SEPARATE_LAYERS", layer_mode);
        export_plot_to_dxf();
        // A failure here leaves only this function. The calling test goes on and fails again where
        // it reads the drawing.
        ASSERT_TRUE(std::filesystem::exists(dxf));
    }
    // Runs the checking script on the exported drawing and parses the JSON it prints. Output that
    // is not a JSON object gives an empty doc, which is reported together with the raw output.
    // Errors found by the audit fail the test too, so calling this is already a check.
    QJsonObject ezdxf_view()
    {
        const std::string json = test_env::command_output("/usr/bin/python3 '" + source_root() +
                                                          "tests/plotwindow/dxf_check.py' '" + dxf + "'");
        const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        EXPECT_FALSE(doc.isEmpty()) << "ezdxf could not read " << dxf << ": " << json;
        EXPECT_TRUE(doc["errors"].toArray().isEmpty()) << json;
        return doc;
    }
};

// The expected indexes fit hue steps of 15 degrees, ten indexes apart, starting from red at 10:
// green is 120 / 15 = 8 steps, so 10 + 80 = 90. The step changes half-way, at 7.5 degrees: a green
// part of 30 gives a hue of about 7.1 and stays at 10, while 32 gives about 7.5 and moves to 20.
// Hue 355 rounds up to a full turn and is red again. Dark and nearly grey colours have no usable
// hue and take 7.
TEST(DxfColourIndex, HueAndSaturationPickTheIndex)
{
    struct colour_case {
        const char* what;
        int r, g, b, index;
    };
    const colour_case cases[] = {
        {"red", 255, 0, 0, 10},
        {"pale red", 255, 160, 160, 11},
        {"dark", 60, 20, 65, 7},
        {"grey", 128, 128, 128, 7},
        {"almost grey", 200, 196, 200, 7},
        {"hue 355", 255, 0, 21, 10},
        {"green", 0, 255, 0, 90},
        {"blue", 0, 0, 255, 170},
        {"yellow", 255, 255, 0, 50},
        {"hue 7 stays on red", 255, 30, 0, 10},
        {"hue 8 moves on", 255, 32, 0, 20},
        {"black", 0, 0, 0, 7},
    };
    // Colours are packed with red in the lowest byte, so pure red is 255 and pure blue is 255 <<
    // 16 = 16711680.
    for (const colour_case& c : cases)
        EXPECT_EQ(TDXF_Obj::colour_index(c.r | (c.g << 8) | (c.b << 16)), c.index) << c.what;
}

// The width adds up from a sign or blank, one digit, the point, 14 decimals, E, the exponent's
// sign and four exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
TEST(DxfReals, TwentyThreeCharactersWithFourExponentDigits)
{
    const std::pair<double, const char*> cases[] = {
        {100, " 1.00000000000000E+0002"},
        {0, " 0.00000000000000E+0000"},
        {-0.5, "-5.00000000000000E-0001"},
        {123456.789, " 1.23456789000000E+0005"},
        {1e-300, " 1.00000000000000E-0300"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(TDXF_Obj::real_text(v), text);
        EXPECT_EQ(TDXF_Obj::real_text(v).size(), 23u);
    }
}

// The same plot is exported in each mode and only the layer names may differ. Mode 0 puts
// everything on PLOT, mode 1 uses the root name and a name for the kind of entity, and mode 2 uses
// the names of the plot's own layers.
TEST_F(DxfExport, EveryLayerModeGivesADrawingEzdxfReadsWithoutErrors)
{
    settings_store->write_string("VSK2DXF", "ROOT_NAME", "OV");
    settings_store->write_string("VSK2DXF", "LINE_LAYER", "LINES");
    settings_store->write_string("VSK2DXF", "POLYLINE_LAYER", "POLYLINES");
    settings_store->write_string("VSK2DXF", "SYMBOL_LAYER", "SYMBOLS");
    for (int mode : {0, 1, 2}) {
        int32_t roads = 0;
        export_plot([&](diagram_object& plot) {
            roads = plot.write_layer("Roads", true, 0, 31);
            add_polyline(plot, roads, {{0, 0}, {50, 20}, {100, 100}}, line_type(1, 3, 255));
            plot.write_line(0, line_type(0, 1, 0), 10, 10, 90, 10, true);
            circle_fields filled;
            filled.Radius = 4;
            plot.write_circle(roads, {50, 50}, filled, 255, true);
            circle_fields open;
            open.Radius = 3;
            open.Filled = false;
            plot.write_circle(0, {20, 80}, open, 0, true);
            plot.write_label(0, 0, 30, 40, 90, 4, 2, 0, false, 0xFFFFFF, "Well^1");
            plot.write_triangle_fill(65280, 0, 0, 0, 10, 0, 5, 10);
            symbol_fields s;
            s.Index = 3, s.Width = 2, s.Height = 2;
            plot.write_symbol(0, {70, 50}, s, true);
            // The outline is handed to write_polyfill through the plot's point list and not as an
            // argument, so the list has to be cleared and filled right before the call.
            plot.points.Clear();
            for (const xy_point& p : {xy_point{60, 60}, xy_point{90, 60}, xy_point{90, 90}, xy_point{75, 95},
                                      xy_point{60, 90}})
                plot.points.Add(p);
            polyfill_fields f;
            f.FillBackground = true;
            f.BackgroundColour = 255;
            f.PatternFill = true;
            f.PatternNumber = 2;
            plot.write_polyfill(0, line_type(0, 1, 0), f, true);
        }, mode);
        const QJsonObject doc = ezdxf_view();
        const QJsonArray list = doc["entities"].toArray();
        // Polylines and solids get lower bounds, as strokes of symbols and hatches add to them.
        // The four solids are the triangle fill and the three triangles that a five-cornered
        // background cuts into. Only the open circle becomes a CIRCLE; the filled one is a wide
        // polyline.
        int polylines = 0, solids = 0, texts = 0, circles = 0, lines_layer_headers = 0, symbol_layer_headers = 0;
        for (const auto& v : list) {
            const QJsonObject e = v.toObject();
            const QString type = e["type"].toString();
            const std::string layer = e["layer"].toString().toStdString();
            if (mode == 0) {
                EXPECT_EQ(layer, "PLOT");
            } else if (mode == 1) {
                // rfind with position 0 can only match at the start, so this tests for the prefix.
                EXPECT_EQ(layer.rfind("OV-", 0), 0u) << layer;
            }
            if (type == "POLYLINE") {
                ++polylines;
                lines_layer_headers += layer == "OV-LINES";
                symbol_layer_headers += layer == "OV-SYMBOLS";
            }
            solids += type == "SOLID";
            texts += type == "TEXT";
            circles += type == "CIRCLE";
        }
        EXPECT_GE(polylines, 5) << "mode " << mode;
        EXPECT_GE(solids, 4) << "mode " << mode;
        EXPECT_EQ(texts, 1) << "mode " << mode;
        EXPECT_EQ(circles, 1) << "mode " << mode;
        if (mode == 1) {
            EXPECT_EQ(lines_layer_headers, 1) << "the line's own entity stays on the lines layer";
            EXPECT_GE(symbol_layer_headers, 1);
        }

        const group_list g = groups_of(dxf);
        // Vertices are on the polyline layer, also under a line, a symbol
        // stroke, a hatch stroke or a filled circle (ezdxf reads them onto
        // their polyline's layer, so the file's own groups are read).
        const std::vector<group_list> vertices = entities(g, "VERTEX");
        // Without this the loop below would pass on a drawing that has no vertices.
        EXPECT_GT(vertices.size(), 10u);
        for (const group_list& v : vertices) {
            if (mode == 0) EXPECT_EQ(value(v, 8), "PLOT");
            if (mode == 1) EXPECT_EQ(value(v, 8), "OV-POLYLINES");
        }
        // Collects the names in the LAYER table, from the group 2 that names the table up to
        // ENDTAB. The name is taken from the group right after each entry's group 0, so the writer
        // has to put it first.
        const auto layer_entries = [&] {
            std::vector<std::string> names;
            bool in_layer_table = false;
            for (size_t i = 0; i + 1 < g.size(); ++i) {
                if (g[i].first == 2 && g[i].second == "LAYER") in_layer_table = true;
                if (in_layer_table && g[i].first == 0 && g[i].second == "ENDTAB") break;
                if (in_layer_table && g[i].first == 0 && g[i].second == "LAYER") names.push_back(g[i + 1].second);
            }
            return names;
        }();
        if (mode == 0) {
            EXPECT_EQ(layer_entries, std::vector<std::string>{"PLOT"});
        } else if (mode == 1) {
            EXPECT_EQ(layer_entries.size(), 7u);
        }
        if (mode == 2) {
            EXPECT_TRUE(layer_entries.empty()) << "the plot's own layers are not in the table";
            bool on_roads = false;
            for (const auto& v : list) on_roads |= v.toObject()["layer"].toString() == "Roads";
            EXPECT_TRUE(on_roads);
            // The label was written on layer 0, whose name is Default.
            for (const auto& e : entities(g, "TEXT")) EXPECT_EQ(value(e, 8), "Default");
        }
    }
}

// A coordinate is divided by the scale of its axis and then moved by the origin: x = 100 becomes
// 100 / 2 + 1000 = 1050, and y = 40 becomes 40 / 4 + 500 = 510. The two scales differ, so mixing
// up the axes would show.
TEST_F(DxfExport, GeometryFollowsTheMappingAndTheEntityRules)
{
    settings_store->write_bool("VSK2DXF", "RESCALE", true);
    settings_store->write_float("VSK2DXF", "HORIZONTAL_SCALE", 2);
    settings_store->write_float("VSK2DXF", "VERTICAL_SCALE", 4);
    settings_store->write_float("VSK2DXF", "X_ORIGIN", 1000);
    settings_store->write_float("VSK2DXF", "Y_ORIGIN", 500);
    export_plot([](diagram_object& plot) {
        add_polyline(plot, 0, {{0, 0}, {100, 40}});
        circle_fields filled;
        filled.Radius = 10;
        plot.write_circle(0, {20, 40}, filled, 255, true);
        plot.write_quad_fill(16777215, 0, 0, 0, 10, 0, 10, 10, 0, 10);  // white: nothing
        plot.write_triangle_fill(255, 0, 0, 0, 10, 0, 5, 8);
        plot.points.Clear();
        plot.points.Add({0, 0});
        plot.points.Add({50, 40});
        polyfill_fields f;
        f.FillBackground = true;
        f.BackgroundColour = 255;
        plot.write_polyfill(0, line_type(0, 1, 0), f, true);  // two points: border only
        plot.write_label(0, 0, 40, 40, 90, 4, 2, 0, false, 0xFFFFFF, "East");
        plot.write_label(0, 0, 60, 20, 0, 4, 2, 0, false, 0xFFFFFF, "North");
    });
    const QJsonArray list = ezdxf_view()["entities"].toArray();
    std::vector<QJsonObject> polylines, solids;
    for (const auto& v : list) {
        if (v.toObject()["type"] == "POLYLINE") polylines.push_back(v.toObject());
        if (v.toObject()["type"] == "SOLID") solids.push_back(v.toObject());
    }
    ASSERT_EQ(polylines.size(), 3u) << "the line, the filled circle and the border";
    const QJsonArray line = polylines[0]["points"].toArray();
    EXPECT_DOUBLE_EQ(line[1].toArray()[0].toDouble(), 100 / 2.0 + 1000);
    EXPECT_DOUBLE_EQ(line[1].toArray()[1].toDouble(), 40 / 4.0 + 500);
    // The filled circle: two vertices half a radius from the centre, each
    // bulged into a half circle, as wide as the radius.
    const QJsonObject circle = polylines[1];
    EXPECT_TRUE(circle["closed"].toBool());
    // The radius 10 is divided by the horizontal scale 2. A stroke 5 wide along a circle of radius
    // 2.5 covers everything from the centre out to 5. The vertices are at 20 - 5 and 20 + 5 in the
    // plot, which map to 1007.5 and 1012.5.
    EXPECT_DOUBLE_EQ(circle["width"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(circle["points"].toArray()[0].toArray()[0].toDouble(), 15 / 2.0 + 1000);
    EXPECT_DOUBLE_EQ(circle["points"].toArray()[1].toArray()[0].toDouble(), 25 / 2.0 + 1000);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees.
    EXPECT_DOUBLE_EQ(circle["bulges"].toArray()[0].toDouble(), 1.0);
    EXPECT_EQ(circle["color"].toInt(), 10);
    EXPECT_EQ(polylines[2]["points"].toArray().size(), 2) << "the two-point polyfill's border";
    ASSERT_EQ(solids.size(), 1u) << "no SOLID for the white quad nor for a two-point polyfill";
    const QJsonArray corners = solids[0]["points"].toArray();
    EXPECT_EQ(corners[2], corners[3]) << "the third corner is repeated";

    const group_list g = groups_of(dxf);
    const auto texts = entities(g, "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    // The DXF angle is 90 minus the bearing. The first label gives 0 and needs no group 50, the
    // second gives 90.
    EXPECT_FALSE(has_group(texts[0], 50)) << "bearing 90 is horizontal";
    EXPECT_EQ(value(texts[1], 50), TDXF_Obj::real_text(90));
    // Height 4 over the vertical scale 4 is 1, and half of that, 0.5, is written. The import
    // doubles a TEXT height in return.
    EXPECT_EQ(value(texts[0], 40), TDXF_Obj::real_text(4 * 0.25 / 2));
    EXPECT_EQ(value(texts[0], 10), TDXF_Obj::real_text(40 / 2.0 + 1000)) << "base line, left: no alignment point";
    // This runs over the whole file and not only the entities, so coordinates in other sections
    // must have the full width as well.
    for (const auto& [code, v] : g)
        if (code == 10 || code == 20 || code == 40) {
            EXPECT_EQ(v.size(), 23u) << code << " " << v;
        }
}

// In a DXF text a caret starts a control code, and a caret followed by a blank stands for the
// caret itself. Groups 72 = 1 and 73 = 2 mean centred and middle. Such a text is placed by group
// 11, which must hold the label's own point, while group 10 lies one unit to its left.
TEST_F(DxfExport, TextsEscapeCaretsAndAlignedTextsCarryTheirAlignmentPoint)
{
    export_plot([](diagram_object& plot) {
        plot.write_label(0, 1, 50, 50, 90, 4, 1, 0, false, 0xFFFFFF, "a^b");
    });
    const auto texts = entities(groups_of(dxf), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(value(texts[0], 1), "a^ b");
    EXPECT_EQ(value(texts[0], 72), "1");
    EXPECT_EQ(value(texts[0], 73), "2");
    EXPECT_EQ(value(texts[0], 11), TDXF_Obj::real_text(50));
    EXPECT_EQ(value(texts[0], 10), TDXF_Obj::real_text(49));
}

TEST_F(DxfExport, AFailedExportLeavesAnOlderDrawingAsItWas)
{
    // A plot that is missing, one without its extents, and one whose
    // record runs past the end of the file half-way through the replay.
    for (const std::string& input : {path("missing.vs6"), source_root() + "fuzz/corpus/plotfile/no_extents.vs6",
                                     source_root() + "fuzz/corpus/plotfile/truncated_in_blob.vs6"}) {
        // The older drawing is written anew for each input, so one case cannot hide what another
        // did to it.
        test_env::write_file(dxf, "older drawing");
        settings_store->write_string("VSK2DXF", "INPUT_FILE", input);
        message_scope messages;
        export_plot_to_dxf();
        EXPECT_EQ(test_env::read_file(dxf), "older drawing") << input;
        EXPECT_FALSE(messages.texts().empty()) << input;
        // The temporary file beside the output has to be gone as well, also when the replay had
        // already begun.
        EXPECT_FALSE(std::filesystem::exists(dxf + ".~dxf")) << input;
    }
}

} // namespace
