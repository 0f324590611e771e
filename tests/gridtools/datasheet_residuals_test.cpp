// The datasheet residual and movement commands on small sheets: grid
// residuals beside null nodes, outside the grid and on unreadable rows;
// trend residuals of a saddle against a plane (hand-worked) with text
// rows in between; the movement table (directions and distances from
// 3-4-5 triangles, inclinations, velocities over ISO dates) and the
// commands through their settings and registered ids.
#include "gridtools/datasheet_residuals.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/number_text.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "gridtools/routine_ids.h"
#include "tests/gridtools/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

class DatasheetResiduals : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;
    collecting_run_context context;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_bool("DECLUSTER", "DECLUSTER", false);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        clear_registered_routines();
        test_env::reset_services();
    }
};

// ---- Grid residuals ----

TEST_F(DatasheetResiduals, GridResidualsAtTheNearestNode)
{
    // 3 x 3 nodes at spacing 10 from (0, 0); node (1, 1) is null.
    grid_object g;
    g.set_dimensions({0, 20, 10, 3, 0, 20, 10, 3});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.set_node(i, j, 100 + 10 * i + j);
    g.set_node(1, 1, NULL_NODE);
    ASSERT_FALSE(g.save_to_file(folder + "g.grd"));

    datasheet_grid sheet = sheet_of({
        {"4", "16", "105.1234567", "keep", "keep"}, // nearest (0, 2): 102
        {"21", "1", "99", "keep", "keep"},         // nearest (2, 0): 120
        {"9", "11", "5", "keep", "keep"},          // nearest (1, 1): null
        {"36", "0", "5", "keep", "keep"},          // beyond the last column
        {"-6", "0", "5", "keep", "keep"},          // before the first column
        {"text", "0", "5", "keep", "keep"},
        {"20E", "20N", "130", "keep", "keep"},     // coordinate suffixes: (2, 2) 122
    });
    grid_residuals_object o;
    o.x_column = 1, o.y_column = 2, o.z_column = 3, o.z_predicted_column = 4, o.residuals_column = 5;
    o.grid_name = folder + "g.grd";
    EXPECT_FALSE(o.run(sheet, context));
    const std::vector<std::vector<std::string>> expected = {
        {"102.0", "3.123457"}, {"120.0", "-21.0"}, {"keep", "keep"}, {"keep", "keep"},
        {"keep", "keep"},  {"keep", "keep"},   {"122.0", "8.0"}};
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(sheet.Cell(4, r), expected[r - 1][0]) << "row " << r;
        EXPECT_EQ(sheet.Cell(5, r), expected[r - 1][1]) << "row " << r;
    }
}

TEST_F(DatasheetResiduals, GridResidualsOfAMissingGridWriteNothing)
{
    datasheet_grid sheet = sheet_of({{"1", "1", "1", "keep", "keep"}});
    grid_residuals_object o;
    o.x_column = 1, o.y_column = 2, o.z_column = 3, o.z_predicted_column = 4, o.residuals_column = 5;
    o.grid_name = folder + "missing.grd";
    message_scope messages;
    const io_error e = o.run(sheet, context);
    EXPECT_NE(e.text.find("missing.grd"), std::string::npos) << e.text;
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(sheet.Cell(4, 1), "keep");
}

// ---- Trend residuals ----

TEST_F(DatasheetResiduals, TrendResidualsInRowOrderSkippingTextRows)
{
    // z = 5 + (x - 30)(y - 30) / 900 on a 7 x 7 lattice: the plane that
    // fits it best is z = 5 (the saddle term is orthogonal to 1, x and y
    // on a symmetric lattice), so the order-1 residuals are the saddle
    // term itself, k l / 9 for the lattice offsets k and l.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> expected;
    for (int x = 0; x <= 60; x += 10)
        for (int y = 0; y <= 60; y += 10) {
            const double saddle = (x - 30) * (y - 30) / 900.0;
            rows.push_back({std::to_string(x), std::to_string(y), std::to_string(5 + saddle)});
            expected.push_back(format_real(2, saddle));
        }
    // Rows 3 and 4 hold text in Z.
    rows.insert(rows.begin() + 2, {{"3", "3", "no value"}, {"4", "4", "n/a"}});
    expected.insert(expected.begin() + 2, {"", ""});
    datasheet_grid sheet = sheet_of(rows);
    trend_residuals_object o;
    o.x_column = 1, o.y_column = 2, o.z_column = 3, o.residuals_column = 4, o.order = 1;
    message_scope messages;
    EXPECT_FALSE(o.run(sheet, context));
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(expected[0], "1.0");   // (-3)(-3) / 9
    ASSERT_EQ(expected[4], "0.33");  // (-3)(-1) / 9, the third point, now on row 5
    for (int r = 1; r <= static_cast<int>(expected.size()); ++r)
        EXPECT_EQ(sheet.Cell(4, r), expected[static_cast<size_t>(r - 1)]) << "row " << r;
}

TEST_F(DatasheetResiduals, TrendResidualsWithoutReadablePointsWriteNothing)
{
    datasheet_grid sheet = sheet_of({{"a", "b", "c"}, {"1", "2", ""}});
    trend_residuals_object o;
    o.x_column = 1, o.y_column = 2, o.z_column = 3, o.residuals_column = 4, o.order = 1;
    const io_error e = o.run(sheet, context);
    EXPECT_TRUE(e.failed());
    EXPECT_FALSE(e.text.empty());
    EXPECT_EQ(sheet.Cell(4, 1), "");
    EXPECT_EQ(sheet.Cell(4, 2), "");
}

// ---- Movement ----

TEST_F(DatasheetResiduals, MovementBetweenTwoPositions)
{
    const double deg = 180.0 / 3.14159265358979323846;
    const struct {
        const char* what;
        double x1, y1, z1, x2, y2, z2;
        bool with_z;
        double direction, inclination, distance;
    } cases[] = {
        {"level 3-4-5", 0, 0, 10, 3, 4, 10, true, std::atan2(3.0, 4.0) * deg, 0, 5},
        {"straight up", 0, 0, 0, 0, 0, 5, true, 0, -90, 5},
        {"down at 45", 0, 0, 5, 3, 4, 0, true, std::atan2(3.0, 4.0) * deg, 45, std::sqrt(50.0)},
        {"up, south-west", 0, 0, 0, -4, -3, 5, true, 180 + std::atan2(4.0, 3.0) * deg, -45, std::sqrt(50.0)},
        {"no move", 1, 1, 1, 1, 1, 1, true, 0, 0, 0},
        {"planar ignores z", 0, 0, 0, 3, 4, 100, false, std::atan2(3.0, 4.0) * deg, 0, 5},
    };
    for (const auto& c : cases) {
        const movement_result m = movement_between(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, c.with_z);
        if (c.distance > 0) EXPECT_NEAR(m.direction, c.direction, 1e-5) << c.what;
        EXPECT_NEAR(m.inclination, c.inclination, 1e-9) << c.what;
        EXPECT_NEAR(m.distance, c.distance, 1e-9) << c.what;
    }
}

TEST_F(DatasheetResiduals, MovementColumnsSwitchesAndDates)
{
    // x1 y1 z1 x2 y2 z2 date1 date2 | direction inclination distance velocity
    datasheet_grid sheet = sheet_of({
        {"0", "0", "10", "3", "4", "10", "2020-01-01", "2020-01-11"},
        {"0", "0", "0", "0", "0", "5", "2020-02-28", "2020-03-01"},   // leap day between
        {"0", "0", "0", "3", "4", "0", "2020-01-01", "2020-01-01"},   // equal dates
        {"0", "0", "0", "3", "4", "0", "", "2020-01-01"},             // empty date
        {"0", "0", "0", "3", "4", "0", "someday", "2020-01-01"},      // not a date
        {"0", "x", "0", "3", "4", "0", "2020-01-01", "2020-01-02"},
        {"0", "0", "0", "3", "4", "0", "2020-01-01T00:00:00", "2020-01-01T12:00:00"},
    });
    movement_options o;
    o.x1_column = 1, o.y1_column = 2, o.z1_column = 3, o.x2_column = 4, o.y2_column = 5, o.z2_column = 6;
    o.date_1_column = 7, o.date_2_column = 8;
    o.include_z = o.include_date = true;
    o.include_direction = o.include_inclination = o.include_distance = o.include_velocity = true;
    o.direction_column = 9, o.inclination_column = 10, o.distance_column = 11, o.velocity_column = 12;
    o.direction_decimals = 2, o.inclination_decimals = 1, o.distance_decimals = 3, o.velocity_decimals = 4;
    analyse_movement(sheet, o, context);
    const std::vector<std::vector<std::string>> expected = {
        {"36.87", "0.0", "5.0", "0.5"}, {"0.0", "-90.0", "5.0", "2.5"}, {"36.87", "0.0", "5.0", ""},
        {"", "", "", ""},               {"", "", "", ""},                {"", "", "", ""},
        {"36.87", "0.0", "5.0", "10.0"}};
    for (int r = 1; r <= 7; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sheet.Cell(9 + c, r), expected[r - 1][static_cast<size_t>(c)]) << "row " << r << " col " << 9 + c;

    // Without z the inclination is not written, even when asked for, and
    // without dates no velocity; the dates are then not read at all.
    datasheet_grid planar = sheet_of({{"0", "0", "", "3", "4", "", "no", "date"}});
    o.include_z = o.include_date = false;
    analyse_movement(planar, o, context);
    EXPECT_EQ(planar.Cell(9, 1), "36.87");
    EXPECT_EQ(planar.Cell(10, 1), "");
    EXPECT_EQ(planar.Cell(11, 1), "5.0");
    EXPECT_EQ(planar.Cell(12, 1), "");

    // Switches off: nothing written.
    datasheet_grid quiet = sheet_of({{"0", "0", "0", "3", "4", "0"}});
    o.include_z = true;
    o.include_direction = o.include_inclination = o.include_distance = o.include_velocity = false;
    analyse_movement(quiet, o, context);
    for (int c = 9; c <= 12; ++c) EXPECT_EQ(quiet.Cell(c, 1), "");
}

TEST_F(DatasheetResiduals, DatesInTheLocalesShortForm)
{
    const QDate day(2021, 6, 15);
    double a = 0, b = 0;
    ASSERT_TRUE(sheet_date_days(QLocale::system().toString(day, QLocale::ShortFormat).toStdString(), a));
    ASSERT_TRUE(sheet_date_days("2021-06-25", b));
    // A two-digit year of the short form falls in 1930 to 2029.
    EXPECT_EQ(b - a, 10);
    ASSERT_TRUE(sheet_date_days(QLocale::system().toString(QDate(1931, 1, 2), QLocale::ShortFormat).toStdString(), a));
    ASSERT_TRUE(sheet_date_days("1931-01-01", b));
    EXPECT_EQ(a - b, 1);
    EXPECT_FALSE(sheet_date_days("   ", a));
}

TEST_F(DatasheetResiduals, CommandsThroughTheirSettings)
{
    register_datasheet_residual_routines();
    const auto put = [](const char* s, const char* k, int v) { settings_store->write_integer(s, k, v); };
    const std::vector<std::pair<const char*, int>> columns = {{"X1_COLUMN", 1}, {"Y1_COLUMN", 2}, {"Z1_COLUMN", 3}, {"X2_COLUMN", 4},
                        {"Y2_COLUMN", 5}, {"Z2_COLUMN", 6}, {"DATE_1_COLUMN", 7}, {"DATE_2_COLUMN", 8},
                        {"DIRECTION_COLUMN", 9}, {"DIRECTION_DECIMALS", 1}, {"INCLINATION_COLUMN", 10},
                        {"INCLINATION_DECIMALS", 0}, {"DISTANCE_COLUMN", 11}, {"DISTANCE_DECIMALS", 2},
                        {"VELOCITY_COLUMN", 12}, {"VELOCITY_DECIMALS", 2}};
    for (const auto& [k, v] : columns) put("MOVEMENT", k, v);
    for (const char* k : {"INCLUDE_Z", "INCLUDE_DATE", "INCLUDE_DIRECTION", "INCLUDE_INCLINATION",
                          "INCLUDE_DISTANCE", "INCLUDE_VELOCITY"})
        settings_store->write_bool("MOVEMENT", k, true);
    datasheet_grid sheet = sheet_of({{"0", "0", "0", "3", "4", "0", "2020-01-01", "2020-01-03"}});
    EXPECT_FALSE((*find_routine(routine::movement_analysis))(sheet, read_movement_options(), context));
    EXPECT_EQ(sheet.Cell(9, 1), "36.9");
    EXPECT_EQ(sheet.Cell(10, 1), "0");
    EXPECT_EQ(sheet.Cell(11, 1), "5.0");
    EXPECT_EQ(sheet.Cell(12, 1), "2.5");
    EXPECT_EQ(sheet.Tag, 1);
}

} // namespace
