// The diagram program object's construction: the low-value cutoffs, the
// annotation sizes scaled by the diagram size and the map diagonal, the
// project extents copied, the stratigraphy types opened, the e1_object
// instance living with it, and flagged boreholes recomputed first.
#include <gtest/gtest.h>

#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "core/globals.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/variable_table.h"
#include "platform/record_set.h"
#include "tests/diagramprograms/e2_test_support.h"

namespace {

using E2Object = e2_test::E2Fixture;

TEST_F(E2Object, LowCutoffsFollowSkipLowValues)
{
    struct row {
        bool skip;
        double cutoff;
        double expected;
    };
    for (const row& r : {row{false, 5, -9.99999e26}, row{true, 5, 5}, row{true, -3.5, -3.5}}) {
        settings_store->write_bool("COLORFILL", "SKIP_LOW_VALUES", r.skip);
        settings_store->write_float("COLORFILL", "LOW_CUTOFF", r.cutoff);
        // The contours take the other setting, so that a mix-up shows.
        settings_store->write_bool("CONTOURS", "SKIP_LOW_VALUES", !r.skip);
        settings_store->write_float("CONTOURS", "LOW_CUTOFF", r.cutoff + 1);
        e2_object e2;
        EXPECT_EQ(e2.frame_options.skip_low_colorfill, r.skip);
        EXPECT_DOUBLE_EQ(e2.colorfill_cutoff, r.expected) << r.skip << " " << r.cutoff;
        EXPECT_DOUBLE_EQ(e2.contour_cutoff, r.skip ? -9.99999e26 : r.cutoff + 1);
    }
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(E2Object, SizesAreScaledByDiagramSizeAndMapDiagonal)
{
    project_data->Xmin = 1000;
    project_data->Xmax = 1300;
    project_data->Ymin = -200;
    project_data->Ymax = 200;
    project_data->Zmin = -50;
    project_data->Zmax = 25;
    settings_store->write_float("PROFILE_OPTIONS", "TICK_SIZE", 2);
    settings_store->write_float("PROFILE_OPTIONS", "COORDINATE_SIZE", 1.5);
    settings_store->write_float("PROFILE_OPTIONS", "LABEL_SIZE", 3);
    settings_store->write_float("PROFILE_OPTIONS", "TITLE_SIZE", 4);
    settings_store->write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 2.5);
    settings_store->write_float("PROFILE_MAP", "LABEL_SIZE", 2);
    settings_store->write_float("PROFILE_MAP", "LABEL_OFFSET", 0.5);
    e2_object e2;
    EXPECT_DOUBLE_EQ(e2.diagram_size, 1000);
    EXPECT_DOUBLE_EQ(e2.tick_size, 20);
    EXPECT_DOUBLE_EQ(e2.coordinate_size, 15);
    EXPECT_DOUBLE_EQ(e2.label_size, 30);
    EXPECT_DOUBLE_EQ(e2.title_size, 40);
    // A box of 300 by 400 has a diagonal of 500.
    EXPECT_DOUBLE_EQ(e2.map_diagonal, 500);
    EXPECT_DOUBLE_EQ(e2.map_label_size, 10);
    EXPECT_DOUBLE_EQ(e2.map_label_offset, 2.5);
    // The exaggeration is kept as read, not scaled.
    EXPECT_DOUBLE_EQ(e2.frame_options.vertical_exaggeration, 2.5);
    EXPECT_DOUBLE_EQ(e2.project_x_min, 1000);
    EXPECT_DOUBLE_EQ(e2.project_x_max, 1300);
    EXPECT_DOUBLE_EQ(e2.project_y_min, -200);
    EXPECT_DOUBLE_EQ(e2.project_y_max, 200);
    EXPECT_DOUBLE_EQ(e2.project_z_min, -50);
    EXPECT_DOUBLE_EQ(e2.project_z_max, 25);

    // The copy is taken at construction.
    project_data->Zmax = 99;
    EXPECT_DOUBLE_EQ(e2.project_z_max, 25);
}

// The object takes its diagram size from the scheme of the options and
// the box it is handed, not from the settings or the open project.
TEST_F(E2Object, TheDiagramSizeIsOfTheOptionsSchemeAndTheGivenBox)
{
    settings_store->write_integer("GENERAL", "DIAGRAM_UNIT_SCHEME", 1);
    diagram_frame_options options = read_diagram_frame_options();
    project_dimension_values box;
    box.Xmin = 0, box.Xmax = 300, box.Ymin = 0, box.Ymax = 400, box.Zmin = 0, box.Zmax = 1200;
    struct row {
        int32_t scheme;
        double custom, expected;
    };
    for (const row& r : {row{1, 0, 1300}, row{2, 0, 500}, row{3, 250, 250}}) {
        options.diagram_size_scheme = {r.scheme, r.custom};
        collecting_run_context context;
        e2_object e2(options, box, context);
        EXPECT_DOUBLE_EQ(e2.diagram_size, r.expected) << r.scheme;
    }
}

TEST_F(E2Object, ReadsTheProfileAndMapOptions)
{
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TICKS", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_LABELS", true);
    settings_store->write_integer("PROFILE_OPTIONS", "COORDINATE_DECIMALS", 3);
    settings_store->write_string("PROFILE_OPTIONS", "LEFT_LABEL", "West");
    settings_store->write_string("PROFILE_OPTIONS", "RIGHT_LABEL", "East");
    settings_store->write_string("PROFILE_OPTIONS", "TITLE", "Cross Section A");
    settings_store->write_bool("PROFILE_MAP", "INCLUDE_BOREHOLES", true);
    e2_object e2;
    EXPECT_TRUE(e2.frame_options.plot_ticks);
    EXPECT_TRUE(e2.frame_options.plot_labels);
    EXPECT_FALSE(e2.frame_options.plot_coordinates);
    EXPECT_EQ(e2.frame_options.coordinate_decimals, 3);
    EXPECT_EQ(e2.frame_options.left_label, "West");
    EXPECT_EQ(e2.frame_options.right_label, "East");
    EXPECT_EQ(e2.frame_options.title, "Cross Section A");
    EXPECT_TRUE(e2.frame_options.include_location_map);
    EXPECT_TRUE(e2.frame_options.include_map_boreholes);
    EXPECT_EQ(e2.frame_options.traverse_line_type.style, 1);
    EXPECT_EQ(e2.frame_options.traverse_line_type.width, 2);
    EXPECT_TRUE(e2.frame_options.include_colorfill);
    EXPECT_TRUE(e2.frame_options.include_contours);
    EXPECT_TRUE(e2.frame_options.color_legend_active);
}

TEST_F(E2Object, AMissingSettingIsReportedAndReadsEmpty)
{
    settings_store->delete_key("PROFILE_OPTIONS", "TITLE");
    e2_object e2;
    EXPECT_EQ(e2.frame_options.title, "");
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Error: PROFILE_OPTIONS:TITLE string setting is undefined."});
}

TEST_F(E2Object, TheInstalledMenusDeclareEveryOptionItReads)
{
    // The defaults built from Tables/menus.txt hold every key the object
    // and the profile frame read, so a new user sees no message.
    const std::string installed = program_folder;
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    settings_store->clear();
    const io_error built = create_default_settings();
    program_folder = installed;
    ASSERT_FALSE(built) << built.text;
    e2_object e2;
    read_profile_line();
    for (const char* key : {"INCLUDE", "SMOOTHING", "LINE_STYLE", "GRID_NAME"})
        EXPECT_TRUE(settings_store->value_exists("SURFACE_PROFILE", key)) << key;
    for (const char* key : {"DIMENSION_METHOD", "MINIMUM_ELEVATION", "MAXIMUM_ELEVATION"})
        EXPECT_TRUE(settings_store->value_exists("PROFILE_BORDER", key)) << key;
    EXPECT_EQ(messages->texts(), std::vector<std::string>{});
    EXPECT_EQ(e2.frame_options.traverse_line_type.width, 3);
}

TEST_F(E2Object, StratigraphyTypesAreOpenedInGValueOrder)
{
    sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\", ShowInLegend) VALUES "
        "(1, 'Lower', 30, 0), (2, 'Upper', 10, 1), (3, 'Middle', 20, 1);");
    e2_object e2;
    ASSERT_NE(e2.strat_types, nullptr);
    std::vector<std::string> names;
    for (e2.strat_types->first(); !e2.strat_types->eof(); e2.strat_types->next())
        names.push_back(e2.strat_types->field("Name").as_text());
    // Every type, also those not shown in legends.
    EXPECT_EQ(names, (std::vector<std::string>{"Upper", "Middle", "Lower"}));
}

TEST_F(E2Object, EachObjectHandsItsOwnE1Object)
{
    // An object made while another lives (a program that starts another)
    // takes nothing from it and leaves it whole when it goes.
    e2_object outer;
    e1_object* first = &outer.e1();
    {
        e2_object inner;
        EXPECT_NE(&inner.e1(), first);
    }
    EXPECT_EQ(&outer.e1(), first);
}

TEST_F(E2Object, FlaggedBoreholesAreRecomputedBeforeAnyDiagram)
{
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
        "NeedXYZCalc) VALUES (1, 'A', 100, 200, 50, 10, 1, 1, 1), (2, 'B', 300, 400, 20, 10, 1, 1, 0);"
        "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, X1, Y1, Z1, X2, Y2, Z2) VALUES "
        "(1, 1, 0, 4, -1, -1, -1, -1, -1, -1), (2, 1, 0, 4, -1, -1, -1, -1, -1, -1);");
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    e2_object e2;
    const auto rows = [&](const std::string& query) {
        std::vector<std::vector<double>> out;
        auto statement = dm->connection().prepare(query);
        while (statement.next_row()) {
            std::vector<double> row;
            for (int i = 0; i < statement.column_count(); ++i) row.push_back(statement.real(i));
            out.push_back(row);
        }
        return out;
    };
    // The flagged vertical hole A: its collar above both ends.
    EXPECT_EQ(rows("SELECT X1, Y1, Z1, X2, Y2, Z2 FROM Lithology WHERE BhId = 1"),
              (std::vector<std::vector<double>>{{100, 200, 50, 100, 200, 46}}));
    // B was not flagged and keeps what it held.
    EXPECT_EQ(rows("SELECT X1, Z2 FROM Lithology WHERE BhId = 2"), (std::vector<std::vector<double>>{{-1, -1}}));
}

} // namespace
