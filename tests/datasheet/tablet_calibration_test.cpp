// The three-point tablet calibration: the coefficients against hand-worked
// values, points on one line, and the dialogue that stores it all.
#include <gtest/gtest.h>

#include <cmath>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/tablet_calibration.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

// Checks a calibration that turns tablet counts into map coordinates from three pressed points.
// The tests compare its four coefficients with hand-worked ones, feed it points on one line, and
// run the dialogue with hooks in place of the options window and the presses. Settings carry data
// between calibration objects: a new object reads the last calibration from the DIGITIZE section,
// and calibrate() writes there. SetUp therefore zeroes those values, and TearDown clears the
// hooks, which hold references to a test's local variables.
struct TabletCalibration : sheet_fixture {
    void SetUp() override
    {
        sheet_fixture::SetUp();
        for (const char* k : {"X1", "Y1", "X2", "Y2", "X3", "Y3", "SLOPE_A", "SLOPE_C", "INTERCEPT_A", "INTERCEPT_C"})
            settings_store->write_float("DIGITIZE", k, 0);
        settings_store->write_integer("DIGITIZE", "X1_TABLET", 0);
        settings_store->write_integer("DIGITIZE", "Y1_TABLET", 0);
    }
    void TearDown() override
    {
        tablet_calibration_hooks() = {};
        sheet_fixture::TearDown();
    }
};

struct calibration_case {
    const char* name;
    int32_t tablet[3][2];
    double map[3][2];
    // With dx and dy measured from point 1, X = X1 + SLOPE_A * dx + INTERCEPT_A * dy and Y = Y1 +
    // SLOPE_C * dx + INTERCEPT_C * dy, so the intercepts are factors of dy, not offsets. In the
    // rotated case point 2 has dx 0 and dy 1000, so INTERCEPT_A is 10 / 1000 = 0.01; point 3 has
    // dx -1000 and dy 0, so SLOPE_C is 10 / -1000 = -0.01.
    double slope_a, slope_c, intercept_a, intercept_c;
};

TdlgCalibrate calibration_of(const calibration_case& c)
{
    TdlgCalibrate cal;
    for (int k = 0; k < 3; ++k) {
        cal.tablet_x[k] = c.tablet[k][0];
        cal.tablet_y[k] = c.tablet[k][1];
        cal.X[k] = c.map[k][0];
        cal.Y[k] = c.map[k][1];
    }
    return cal;
}

} // namespace

TEST_F(TabletCalibration, CoefficientsMatchHandWorkedValuesAndTheThreePointsMapBack)
{
    const calibration_case cases[] = {
        // 1000 counts to 10 map units on both axes.
        {"square", {{0, 0}, {1000, 0}, {0, 1000}}, {{0, 0}, {10, 0}, {0, 10}}, 0.01, 0, 0, 0.01},
        // Turned by 90 degrees: tablet y runs along map X, tablet x against map Y.
        {"rotated", {{10000, 10000}, {10000, 11000}, {9000, 10000}}, {{0, 0}, {10, 0}, {0, 10}}, 0, -0.01, 0.01, 0},
        // Offset map origin and unequal scales: X = 100 + 0.5 dx, Y = 200 + 2 dy.
        {"scaled", {{200, 300}, {400, 300}, {200, 350}}, {{100, 200}, {200, 200}, {100, 300}}, 0.5, 0, 0, 2},
        // A shear: X also grows with tablet y.
        {"sheared", {{0, 0}, {100, 0}, {0, 100}}, {{0, 0}, {1, 0}, {1, 1}}, 0.01, 0, 0.01, 0.01},
    };
    for (const calibration_case& c : cases) {
        SCOPED_TRACE(c.name);
        TdlgCalibrate cal = calibration_of(c);
        ASSERT_TRUE(cal.compute());
        EXPECT_NEAR(cal.SLOPE_A, c.slope_a, 1e-12);
        EXPECT_NEAR(cal.SLOPE_C, c.slope_c, 1e-12);
        EXPECT_NEAR(cal.INTERCEPT_A, c.intercept_a, 1e-12);
        EXPECT_NEAR(cal.INTERCEPT_C, c.intercept_c, 1e-12);
        for (int k = 0; k < 3; ++k) {
            double x = 0, y = 0;
            // Three points not on one line fix the mapping completely, so each must come back to
            // its own map point.
            cal.tablet_to_map(c.tablet[k][0], c.tablet[k][1], x, y);
            EXPECT_NEAR(x, c.map[k][0], 1e-9) << "point " << k + 1;
            EXPECT_NEAR(y, c.map[k][1], 1e-9) << "point " << k + 1;
        }
    }
    TdlgCalibrate square = calibration_of(cases[0]);
    ASSERT_TRUE(square.compute());
    double x = 0, y = 0;
    // A point that was not pressed: 500 * 0.01 = 5 on both axes.
    square.tablet_to_map(500, 500, x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST_F(TabletCalibration, PointsOnOneLineAreReportedAndKeepTheCoefficients)
{
    // Three points lie on one line when (x2 - x1)(y3 - y1) equals (x3 - x1)(y2 - y1); for the
    // diagonal both sides are 20,000. In the last row even the difference x3 - x1, 4,000,000,000,
    // is past the 32-bit limit of 2,147,483,647.
    const int32_t lines[][3][2] = {
        {{0, 0}, {100, 100}, {200, 200}}, // a diagonal
        {{5, 5}, {5, 5}, {5, 5}},         // one point pressed three times
        {{0, 7}, {100, 7}, {300, 7}},     // along tablet x
        // Far apart counts whose products would overflow 32 bits.
        {{-2000000000, -2000000000}, {0, 0}, {2000000000, 2000000000}},
    };
    for (const auto& line : lines) {
        TdlgCalibrate cal;
        for (int k = 0; k < 3; ++k) {
            cal.tablet_x[k] = line[k][0];
            cal.tablet_y[k] = line[k][1];
        }
        // With the other map values at 0 the map points form a proper triangle, so the refusal
        // comes from the tablet points alone.
        cal.X[1] = 10;
        cal.Y[2] = 10;
        cal.SLOPE_A = 1.5;
        cal.SLOPE_C = -2;
        cal.INTERCEPT_A = 3;
        cal.INTERCEPT_C = 4.25;
        message_scope messages;
        EXPECT_FALSE(cal.compute());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{invalid_calibration_message});
        EXPECT_EQ(cal.SLOPE_A, 1.5);
        EXPECT_EQ(cal.SLOPE_C, -2);
        EXPECT_EQ(cal.INTERCEPT_A, 3);
        EXPECT_EQ(cal.INTERCEPT_C, 4.25);
    }
}

TEST_F(TabletCalibration, TheDialogueStoresMapPointsCoefficientsAndPointOnesCounts)
{
    settings_store->write_float("DIGITIZE", "X1", 100);
    settings_store->write_float("DIGITIZE", "Y1", 200);
    settings_store->write_float("DIGITIZE", "SLOPE_A", 7);
    TdlgCalibrate cal;
    const std::string& point = current_locale_separators().decimal;
    EXPECT_EQ(cal.point_label(1), "Point 1 (X,Y): 100" + point + "0, 200" + point + "0");
    EXPECT_EQ(cal.SLOPE_A, 7) << "the last calibration is read back";

    // Cancelled options: nothing asked, nothing written.
    std::vector<std::string> asked;
    int prompts = 0;
    tablet_calibration_hooks().show_menu_options = [&](const std::string& menu) {
        asked.push_back(menu);
        return false;
    };
    tablet_calibration_hooks().collect_points = [&](TdlgCalibrate&) { ++prompts; };
    // Written after cal was created, so its X[1] still holds 0; it would become 10 if calibrate()
    // read the map points before the answer.
    settings_store->write_float("DIGITIZE", "X2", 10);
    cal.calibrate();
    EXPECT_EQ(asked, std::vector<std::string>{"DIGITIZE_CALIBRATE"});
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(cal.X[1], 0) << "the map points are read only after OK";
    EXPECT_EQ(read_setting_real("DIGITIZE", "SLOPE_A"), 7);

    // Confirmed: the map points entered in the dialog, three presses.
    tablet_calibration_hooks().show_menu_options = [&](const std::string& menu) {
        asked.push_back(menu);
        settings_store->write_float("DIGITIZE", "X1", 0);
        settings_store->write_float("DIGITIZE", "Y1", 0);
        settings_store->write_float("DIGITIZE", "X2", 10);
        settings_store->write_float("DIGITIZE", "Y2", 0);
        settings_store->write_float("DIGITIZE", "X3", 0);
        settings_store->write_float("DIGITIZE", "Y3", 10);
        return true;
    };
    tablet_calibration_hooks().collect_points = [&](TdlgCalibrate& c) {
        ++prompts;
        // Points 2 and 3 lie 1000 counts from point 1, one along each axis, against 10 map units:
        // 10 / 1000 = 0.01.
        const int32_t points[3][2] = {{300, 400}, {1300, 400}, {300, 1400}};
        for (int k = 0; k < 3; ++k) {
            c.tablet_x[k] = points[k][0];
            c.tablet_y[k] = points[k][1];
        }
    };
    cal.calibrate();
    EXPECT_EQ(prompts, 1);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "SLOPE_A"), 0.01);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "INTERCEPT_C"), 0.01);
    EXPECT_EQ(read_setting_real("DIGITIZE", "SLOPE_C"), 0);
    EXPECT_EQ(read_setting_real("DIGITIZE", "INTERCEPT_A"), 0);
    // The mapping measures from point 1, so its counts have to be stored along with the
    // coefficients.
    EXPECT_EQ(read_setting_integer("DIGITIZE", "X1_TABLET"), 300);
    EXPECT_EQ(read_setting_integer("DIGITIZE", "Y1_TABLET"), 400);
    EXPECT_EQ(read_setting_real("DIGITIZE", "X2"), 10);

    // A later calibration object maps with what was stored.
    TdlgCalibrate next;
    double x = 0, y = 0;
    // (800 - 300) * 0.01 = 5 and (900 - 400) * 0.01 = 5, with only the settings to connect the two
    // objects.
    next.tablet_to_map(800, 900, x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);

    // Points on one line: reported, and the old coefficients written back.
    tablet_calibration_hooks().collect_points = [](TdlgCalibrate& c) {
        // Gives 0, 50 and 100 on both axes, a diagonal. The options hook set above is still in
        // place and confirms again.
        for (int k = 0; k < 3; ++k) c.tablet_x[k] = c.tablet_y[k] = 50 * k;
    };
    message_scope messages;
    next.calibrate();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{invalid_calibration_message});
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "SLOPE_A"), 0.01);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "INTERCEPT_C"), 0.01);
    // Point 1 stays the old one too, so the old mapping holds.
    EXPECT_EQ(read_setting_integer("DIGITIZE", "X1_TABLET"), 300);
    EXPECT_EQ(read_setting_integer("DIGITIZE", "Y1_TABLET"), 400);
    next.tablet_to_map(800, 900, x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
}
