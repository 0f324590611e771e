// The pattern tables and legends of a scene over a real project
// database: the three TABLEs with every type in their order and the long
// G-Value form, the pattern, colour, I-Data and P-Data legends, and the
// lithology volumetrics against hand-counted voxels. Documents are
// validated against the viewer's DTD and read back by Python.
#include <algorithm>

#include "boreholedb/data_module.h"
#include "core/number_text.h"
#include "core/solid_model.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/scene_test_support.h"

using namespace scene_test;

namespace {

// Tests share five rows in the project database: three lithology types and two stratigraphy types,
// with no well-construction type. Unlike the Scene fixture of the support header, the data module
// here runs on a project of its own, so the writer finds its types through SQL.
struct SceneTables : ::testing::Test {
    std::string project;
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        // The order matters: the project folder must exist before the data module starts on it,
        // and sql() needs the connection behind dm. The settings are written through
        // settings_store, which must be there by then.
        project_test::prepare_user_folder();
        project = project_test::new_project_folder("Types");
        project_test::start_data_module(project);
        write_scene_settings(*settings_store);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", std::string(OV_SOURCE_DIR) + "/System/color_names.tab");
        // The hook keeps the file name instead of starting a viewer. It captures this, so it may
        // only be called while the test object lives.
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
        // The rows go in in another order than the tables list them, so insertion order cannot
        // pass the test. Background holds red in the lowest byte: 65535 is 00FFFF, that is red
        // 255, green 255, blue 0, and 8388608 is 800000, blue 128. Sand has no density, Clay &
        // silt is hidden from legends and brings a character that XML must escape; later tests
        // lean on these.
        sql("INSERT INTO LithType (Name, \"G-Value\", Background, Density, ShowInLegend) VALUES "
            "('Sand', 10, 65535, NULL, 1), ('Clay & silt', -2.5, 255, 1.8, 0), ('Gravel', 3, 8388608, 2.5, 1);"
            "INSERT INTO StratType (Name, \"G-Value\", Background, ShowInLegend) VALUES "
            "('Upper', 2, 16711680, 1), ('Lower', 1, 65280, 1);");
    }
    void TearDown() override { project_test::end_data_module(); }

    // A failed assertion leaves only this helper, not the test that called it. When that happens
    // during SetUp, GoogleTest skips the test body.
    void sql(const std::string& text) { ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error(); }

    // Closes the document, validates it and returns its path. The checks are EXPECT because ASSERT
    // needs a function returning void, so a path comes back even after a failure.
    std::string finished(v3d_object& scene)
    {
        // An io_error counts as true when something went wrong, hence EXPECT_FALSE.
        const io_error e = scene.finish();
        EXPECT_FALSE(e) << e.text;
        expect_valid(scene.scene_file());
        return scene.scene_file();
    }
};

// No write method is called here: the three tables come from opening and finishing the scene
// alone. The LEGENDS line directly after the Well-Construction table is what proves that table
// empty. A G-Value has 14 decimals, a four-digit exponent and a blank in place of a plus sign, so
// 10 becomes " 1.00000000000000E+0001".
TEST_F(SceneTables, TheTablesHoldEveryTypeInItsOrderWithTheLongGValue)
{
    // The long real form keeps its point under a comma locale.
    comma_locale german;
    // Declared outside the inner block so that the path outlives the writer, which is destroyed
    // before the document is read.
    std::string file;
    {
        v3d_object scene;
        ASSERT_TRUE(scene.is_open()) << scene.error().text;
        file = finished(scene);
    }
    // Lithology by name, stratigraphy by G-Value; every type, shown in
    // legends or not; no well-construction type: an empty table.
    expect_block(dump(file), {
                                 "  TABLES",
                                 "    TABLE NAME=\"Lithology\" Type=\"LITHOLOGY\"",
                                 "      LEGEND_ENTRY Show_In_Legend=\"N\" GValue=\"-2.50000000000000E+0000\"",
                                 "        NAME = Clay & silt",
                                 "        BG_COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
                                 "      LEGEND_ENTRY Show_In_Legend=\"Y\" GValue=\" 3.00000000000000E+0000\"",
                                 "        NAME = Gravel",
                                 "        BG_COLOR Red=\"0\" Green=\"0\" Blue=\"128\"",
                                 "      LEGEND_ENTRY Show_In_Legend=\"Y\" GValue=\" 1.00000000000000E+0001\"",
                                 "        NAME = Sand",
                                 "        BG_COLOR Red=\"255\" Green=\"255\" Blue=\"0\"",
                                 "    TABLE NAME=\"Stratigraphy\" Type=\"STRATIGRAPHY\"",
                                 "      LEGEND_ENTRY Show_In_Legend=\"Y\" GValue=\" 1.00000000000000E+0000\"",
                                 "        NAME = Lower",
                                 "        BG_COLOR Red=\"0\" Green=\"255\" Blue=\"0\"",
                                 "      LEGEND_ENTRY Show_In_Legend=\"Y\" GValue=\" 2.00000000000000E+0000\"",
                                 "        NAME = Upper",
                                 "        BG_COLOR Red=\"0\" Green=\"0\" Blue=\"255\"",
                                 "    TABLE NAME=\"Well-Construction\" Type=\"WELL-CONSTRUCTION\"",
                                 "  LEGENDS",
                             });
    // The dump comes from an XML parser, which turns the escape back into a plain ampersand. Only
    // the raw line shows that the name was escaped in the file.
    EXPECT_TRUE(contains_line(raw_lines(file), "            <NAME>Clay &amp; silt</NAME>"));
}

// One bad row must cost only its own entry: the document still has to validate, the neighbours
// stay, and the user is told which type is missing.
TEST_F(SceneTables, ATypeWhoseGValueIsNoNumberIsLeftOutOfTheTableAndNamed)
{
    // SQLite keeps 9e999 as infinity.
    sql("INSERT INTO StratType (Name, \"G-Value\", Background, ShowInLegend) VALUES ('Broken', 9e999, 0, 1);");
    // The capture must exist before the scene does, since the message is reported while the
    // document is being written.
    test_env::status_capture status;
    std::string file;
    {
        v3d_object scene;
        ASSERT_TRUE(scene.is_open()) << scene.error().text;
        file = finished(scene);
    }
    // The whole file is searched as text, so neither the name nor a printed infinity can hide in
    // an attribute or in some other element.
    const std::string text = test_env::read_file(file);
    EXPECT_EQ(text.find("Broken"), std::string::npos);
    EXPECT_EQ(text.find("INF"), std::string::npos);
    // The other types stay.
    EXPECT_TRUE(contains_line(raw_lines(file), "            <NAME>Upper</NAME>"));
    // The message must match as a complete status line, including the type's name in quotes.
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(),
                        "LEGEND_ENTRY \"Broken\" was left out of the scene: it holds a value that is not a number."),
              status.lines.end());
}

// Five legend calls go into one document and four legends are expected from them, which shows that
// settings and arguments of one legend do not leak into the next. Blocks are compared with their
// indentation.
TEST_F(SceneTables, PatternColourAndDataLegendsTakeTheirOwnSettings)
{
    // SetUp leaves these two pattern legends off, so they are switched on before the scene is
    // written. Their POSITION stays 1, which comes out as Left, and the 2.5 must reappear as
    // HORIZONTAL_OFFSET 2.500000.
    settings_store->write_bool("3D_STRAT_LEGEND", "INCLUDE", true);
    settings_store->write_bool("3D_WELL_CONST_LEGEND", "INCLUDE", true);
    settings_store->write_string("3D_WELL_CONST_LEGEND", "X_OFFSET", "2.5");
    // Turning INCLUDE off must make write_pdata_legend leave no trace, although it is still called
    // below.
    settings_store->write_bool("PDATA_LEGEND", "INCLUDE", false);
    std::string file;
    {
        v3d_object scene;
        scene.write_well_construction_legend();
        // Code 5: the stratigraphy pattern legend instead of a colour one.
        scene.write_legend("Strat model", 5, "", 0, 1, 1, 0, 0, false);
        // The arguments can be followed into the block below: range -1 to 1, colours 65280 (green)
        // and 16711680 (blue), position 2 for Right, horizontal offset 1, vertical offset 2, frame
        // on. Decimals, interval and font are not passed and come from LEGEND_3D: 2, 5 and Arial
        // 12.
        scene.write_legend_colors("Two colours", 14, "scale.clr", -1, 1, 65280, 16711680, 2, 1, 2, true);
        // Only the title and range are arguments. Three decimals, size 0.75 and the offsets 11 and
        // 12 come from IDATA_LEGEND, while the interval of 5 is still the one in LEGEND_3D. The
        // IDATA_ offsets in LEGEND_3D, 3.5 and -2, must not show up.
        scene.write_idata_legend("Porosity", 0, 10);
        scene.write_pdata_legend("Not included", 0, 10);
        file = finished(scene);
    }
    const std::vector<std::string> elements = dump(file);
    expect_block(elements, {"    PATLEGEND Enabled=\"y\" Type=\"WELL-CONSTRUCTION\"", "      NAME = Well Construction",
                            "      FONT", "        NAME = Arial", "        SIZE = 12",
                            "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"", "      LOCATION LocType=\"Left\"",
                            "      VERTICAL_OFFSET = 0.000000", "      HORIZONTAL_OFFSET = 2.500000",
                            "      SCALER = 1.500000", "      FRAME Enabled=\"n\""});
    expect_block(elements, {"    PATLEGEND Enabled=\"y\" Type=\"STRATIGRAPHY\"", "      NAME = Stratigraphy"});
    // With code 5 the title passed in is dropped and the legend carries the fixed title
    // Stratigraphy.
    EXPECT_FALSE(contains_line(elements, "      NAME = Strat model"));
    // An unknown scheme code: an empty Scheme, the rest as usual; the
    // legend's own colours after red; SCALER 1.0 whatever LEGEND_3D says.
    expect_block(elements, {"    LEGEND Enabled=\"y\"", "      NAME = Two colours", "      COLOR_SCHEME Scheme=\"\"",
                            "        FILENAME = scale.clr", "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
                            "        COLOR Red=\"0\" Green=\"255\" Blue=\"0\"", "        COLOR Red=\"0\" Green=\"0\" Blue=\"255\"",
                            "        MIN_MAX_INTERVAL", "          MINIMUM_VALUE = -1.000000",
                            "          MAXIMUM_VALUE = 1.000000", "          INTERVAL = 5.000000", "      DECIMALS = 2",
                            "      FONT", "        NAME = Arial", "        SIZE = 12",
                            "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"", "      LOCATION LocType=\"Right\"",
                            "      VERTICAL_OFFSET = 2.000000", "      HORIZONTAL_OFFSET = 1.000000",
                            "      SCALER = 1.000000", "      FRAME Enabled=\"y\""});
    // The I-Data legend: cold to hot, placed and styled by IDATA_LEGEND.
    expect_block(elements, {"    LEGEND Enabled=\"y\"", "      NAME = Porosity", "      COLOR_SCHEME Scheme=\"gcCold2Hot\"",
                            "        FILENAME", "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
                            "        COLOR Red=\"0\" Green=\"0\" Blue=\"128\"", "        COLOR Red=\"255\" Green=\"0\" Blue=\"0\"",
                            "        MIN_MAX_INTERVAL", "          MINIMUM_VALUE = 0.000000",
                            "          MAXIMUM_VALUE = 10.000000", "          INTERVAL = 5.000000", "      DECIMALS = 3",
                            "      FONT", "        NAME = Times New Roman", "        SIZE = 9",
                            "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"", "      LOCATION LocType=\"Left\"",
                            "      VERTICAL_OFFSET = 12.000000", "      HORIZONTAL_OFFSET = 11.000000",
                            "      SCALER = 0.750000", "      FRAME Enabled=\"y\""});
    // A legend that was not included would be betrayed by its title, so its absence is enough.
    EXPECT_FALSE(contains_line(elements, "      NAME = Not included"));
}

// The pattern legends of one place would be drawn over one another: a
// later one goes to the free side, then beside the last one of its side
// towards the middle; legends of places of their own keep them.
TEST_F(SceneTables, PatternLegendsOfOnePlaceArePlacedApart)
{
    // An expected place is kept as the text found in the document, so offsets are compared with
    // their six decimals.
    struct place {
        const char* location;
        const char* horizontal;
    };
    // Take "all right": lithology comes first and keeps Right. Stratigraphy finds Right taken and
    // moves to Left. Well construction finds both sides taken, returns to its own Right and shifts
    // by -0.25. Towards the middle means a negative offset on the right and a positive one on the
    // left.
    const struct {
        const char* name;
        int lith, strat, construction;  // POSITION of each legend, all offsets 0
        place expected[3];              // lithology, stratigraphy, well construction
    } cases[] = {
        {"all right", 2, 2, 2, {{"Right", "0.000000"}, {"Left", "0.000000"}, {"Right", "-0.250000"}}},
        {"all left", 1, 1, 1, {{"Left", "0.000000"}, {"Right", "0.000000"}, {"Left", "0.250000"}}},
        {"apart already", 1, 2, 2, {{"Left", "0.000000"}, {"Right", "0.000000"}, {"Right", "-0.250000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* sections[3] = {"3D_LITH_LEGEND", "3D_STRAT_LEGEND", "3D_WELL_CONST_LEGEND"};
        const int positions[3] = {c.lith, c.strat, c.construction};
        // The store lives through all the cases, so each round overwrites the positions of the one
        // before.
        for (int i = 0; i < 3; ++i) {
            settings_store->write_bool(sections[i], "INCLUDE", true);
            settings_store->write_integer(sections[i], "POSITION", positions[i]);
            // The offsets must be zeroed too: SetUp gives the lithology legend 4 and 1.25, which
            // would put it in a place of its own and avoid the clash.
            settings_store->write_string(sections[i], "X_OFFSET", "0");
            settings_store->write_string(sections[i], "Y_OFFSET", "0");
        }
        std::string file;
        {
            v3d_object scene;
            // The call order is part of the test, because an earlier legend keeps its place and a
            // later one gives way.
            scene.write_lithology_legend();
            scene.write_stratigraphy_legend();
            scene.write_well_construction_legend();
            file = finished(scene);
        }
        const std::vector<std::string> elements = dump(file);
        // These arrays run parallel to sections and to expected: index 0 is lithology, 1
        // stratigraphy, 2 well construction.
        const char* types[3] = {"LITHOLOGY", "STRATIGRAPHY", "WELL-CONSTRUCTION"};
        const char* titles[3] = {"Lithology", "Stratigraphy", "Well Construction"};
        for (int i = 0; i < 3; ++i)
            expect_block(elements, {std::string("    PATLEGEND Enabled=\"y\" Type=\"") + types[i] + "\"",
                                    std::string("      NAME = ") + titles[i], "      FONT", "        NAME = Arial", "        SIZE = 12",
                                    "        COLOR Red=\"0\" Green=\"0\" Blue=\"0\"",
                                    std::string("      LOCATION LocType=\"") + c.expected[i].location + "\"",
                                    "      VERTICAL_OFFSET = 0.000000",
                                    std::string("      HORIZONTAL_OFFSET = ") + c.expected[i].horizontal});
    }
}

// Five of the eight voxels get a value, and three of those five must be counted. The others are
// too far from a type, belong to a hidden type or were never set.
TEST_F(SceneTables, VolumetricsCountTheVoxelsOfEachTypeShownInLegends)
{
    // 2 x 2 x 2 voxels of 10 x 10 x 10: 1000 each.
    solid_model_object model;
    // The limits are node positions, so 0 to 10 with spacing 10 makes two nodes per axis. A node
    // stands for a full 10 x 10 x 10 voxel, also at the edge of the model.
    model.x_min = 0, model.x_max = 10, model.x_spacing = 10, model.nx = 2;
    model.y_min = 0, model.y_max = 10, model.y_spacing = 10, model.ny = 2;
    model.z_min = 0, model.z_max = 10, model.z_spacing = 10, model.nz = 2;
    // Fills the model before single nodes are set. The three nodes left untouched below must add
    // nothing to a volume.
    ASSERT_FALSE(model.initialize(-1e27f));
    // Within 0.0001 of Gravel's 3: one voxel; 3.0002 is too far.
    model.set_node(0, 0, 0, 3.00005f);
    // It is 0.0002 away from 3, twice the tolerance, so Gravel stays at one voxel: volume 1,000
    // and mass 1,000 x 2.5 = 2,500.
    model.set_node(1, 0, 0, 3.0002f);
    // Two voxels of Sand make 2,000. Its density is NULL, so the mass is replaced by a message
    // instead of being shown as zero.
    model.set_node(0, 1, 0, 10);
    model.set_node(1, 1, 1, 10);
    model.set_node(0, 0, 1, -2.5f);  // Clay & silt: not shown in legends
    const std::string model_file = project + "/lith.mod";
    ASSERT_FALSE(model.save_to_file(model_file));

    std::string file;
    {
        v3d_object scene;
        EXPECT_FALSE(scene.write_lithology_volumetrics(model_file));
        // An empty file name is accepted without an error and writes nothing, whereas a named file
        // that does not exist is reported as an error.
        EXPECT_FALSE(scene.write_lithology_volumetrics(""));
        EXPECT_TRUE(scene.write_lithology_volumetrics(project + "/absent.mod"));
        file = finished(scene);
    }
    expect_block(dump(file), {"    GROUP Name=\"Lithology Volumetrics\" Enabled=\"y\"",
                              "      INFO = Gravel (3.0): Volume = 1,000, Mass = 2,500",
                              "      INFO = Sand (10.0): Volume = 2,000, Mass = missing density value"});
    // One group in all proves that neither the empty name nor the absent file left a second, empty
    // group behind.
    EXPECT_EQ(count_lines(dump(file), "    GROUP Name=\"Lithology Volumetrics\" Enabled=\"y\""), 1u);
}

} // namespace
