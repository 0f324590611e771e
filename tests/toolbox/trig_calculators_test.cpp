/*
 * Drives the dip, thickness and point calculators the way a form would: text goes into named
 * fields, the calculator recomputes, and the text of the output fields is compared exactly, so
 * rounding and number format are checked along with the geometry. Most tests hand a table of rows
 * to one helper, which feeds them to a single calculator; inputs therefore carry over from row to
 * row and the order of rows matters. The fixture puts a fresh settings store in place of the
 * global one for the length of each test, because some calculators take their starting points from
 * it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"
#include "toolbox/dip_calculators.h"
#include "toolbox/point_calculators.h"

namespace {

// One step of a test: the fields to type and the texts expected afterwards. A row names just the
// inputs that change; the others keep what earlier rows left.
struct case_row {
    // Field name and typed text, applied in this order.
    std::vector<std::pair<std::string, std::string>> inputs;
    // Field name and expected text. An input field may be listed here too, to check whether the
    // calculator rewrote it.
    std::vector<std::pair<std::string, std::string>> outputs;
};

// Runs the rows in order on one calculator without resetting it. Reordering or removing a row can
// change what later rows compute.
void run_cases(calculator_model& calc, const std::vector<case_row>& rows)
{
    for (const case_row& r : rows) {
        std::string label;
        for (const auto& [name, value] : r.inputs) {
            calc.edit(name, value);
            // The label gathers the row's inputs, so a failure tells which row it came from.
            label += name + "=" + value + " ";
        }
        for (const auto& [name, value] : r.outputs) EXPECT_EQ(calc.text(name), value) << label << name;
    }
}

class TrigCalculators : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture owns the previous store until TearDown; without the move, assigning the new
        // store would destroy it.
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Both points start at the origin, so tests may set a few coordinates and count on zero
        // for the rest.
        for (const char* key : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"}) settings_store->write_float("GEOTRIG", key, 0);
    }
    void TearDown() override
    {
        // Moving the old store back destroys the one made for the test. It comes before the reset,
        // which then runs with the original store in place.
        settings_store = std::move(saved_);
        test_env::reset_services();
    }
    std::unique_ptr<ini_store> saved_;
};

// The expected values follow tan(apparent) = tan(true) x cos(angle between the directions). At 150
// against 90 the angle is 60: 0.577 x 0.5 = 0.289, which is 16.1 degrees. At right angles the
// result is 0, and in the opposite direction it turns negative.
TEST_F(TrigCalculators, ApparentDip)
{
    app_dip_calculator calc;
    EXPECT_EQ(calc.text("AppDipAnswer"), "?");
    run_cases(calc, {
        {{{"AppDipTrueDipAngle", "30"}, {"AppDipTrueDipDirection", "90"}, {"AppDipApparentDipDirection", "90"}},
         {{"AppDipAnswer", "30.0"}}},
        {{{"AppDipApparentDipDirection", "0"}}, {{"AppDipAnswer", "0.0"}}},
        {{{"AppDipApparentDipDirection", "150"}}, {{"AppDipAnswer", "16.1"}}},
        // A quadrant bearing: S45E is 135.
        {{{"AppDipTrueDipDirection", "S45E"}, {"AppDipApparentDipDirection", "135"}}, {{"AppDipAnswer", "30.0"}}},
        {{{"AppDipTrueDipDirection", "90"}, {"AppDipApparentDipDirection", "270"}}, {{"AppDipAnswer", "-30.0"}}},
    });
}

// The exaggeration is horizontal scale over vertical scale: 24000 / 2400 = 10, and tan 10 x 10 =
// 1.763 gives 60.4 degrees. A vertical scale of 0 must give 0.0 in both outputs instead of a
// division by zero.
TEST_F(TrigCalculators, VerticalExaggeration)
{
    vert_exag_calculator calc;
    run_cases(calc, {
        {{{"ExagHorizontalScale", "24000"}, {"ExagVerticalScale", "2400"}, {"ExagTrueDip", "10"}},
         {{"ExagVerticalExaggeration", "10.0"}, {"ExagApparentDip", "60.4"}}},
        {{{"ExagVerticalScale", "0"}}, {{"ExagVerticalExaggeration", "0.0"}, {"ExagApparentDip", "0.0"}}},
        {{{"ExagVerticalScale", "7000"}}, {{"ExagVerticalExaggeration", "3.429"}}},
    });
}

// Two equal apparent dips at right angles: tan 35.264 is 0.707 in each direction, together
// sqrt(0.5 + 0.5) = 1, so 45 degrees toward 45. Swapping the two directions must not matter. With
// both directions equal, the first dip and its direction are expected as the answer.
TEST_F(TrigCalculators, TrueDip)
{
    true_dip_calculator calc;
    // Computed at construction: all inputs 0 fail.
    EXPECT_EQ(calc.text("TrueDipAmount"), "?");
    run_cases(calc, {
        {{{"ApparentDip1", "35.264"}, {"ApparentDipDirection1", "0"}, {"ApparentDip2", "35.264"},
          {"ApparentDipDirection2", "90"}},
         {{"TrueDipAmount", "45.0"}, {"TrueDipDirection", "45.0"}}},
        {{{"ApparentDipDirection1", "90"}, {"ApparentDipDirection2", "0"}},
         {{"TrueDipAmount", "45.0"}, {"TrueDipDirection", "45.0"}}},
        {{{"ApparentDip1", "0"}}, {{"TrueDipAmount", "?"}, {"TrueDipDirection", "?"}}},
        {{{"ApparentDip1", "20"}, {"ApparentDipDirection1", "30"}, {"ApparentDipDirection2", "30"}},
         {{"TrueDipAmount", "20.0"}, {"TrueDipDirection", "30.0"}}},
    });
}

// With the bearing along the dip direction the thickness is 100 x sin 30 = 50. With distance 0 and
// a height difference of 10 it is 10 x cos 30 = 8.7. At dip 0 the expected 1.7 is not zero: it
// equals 100 x sin 1 degree.
TEST_F(TrigCalculators, MapThicknessFromDistanceWritesItsInputsBack)
{
    map_thickness_distance_calculator calc;
    run_cases(calc, {
        {{{"MtDip", "30"}, {"MtDipDirection", "90"}, {"MtBearing", "90"}, {"MtDistance", "100"}},
         {{"MtThickness", "50.0"}, {"MtDip", "30.0"}, {"MtDistance", "100.0"}, {"MtZ1", "0.0"}}},
        {{{"MtBearing", "270"}}, {{"MtThickness", "50.0"}}},
        {{{"MtDip", "0"}, {"MtBearing", "90"}}, {{"MtThickness", "1.7"}}},
        // The thickness is shown unsigned.
        {{{"MtDip", "30"}, {"MtDistance", "0"}, {"MtZ1", "0"}, {"MtZ2", "10"}}, {{"MtThickness", "8.7"}}},
    });
    // A result that is not finite keeps the outputs and the inputs as typed.
    calc.set_text("MtDistance", "1.7e308");
    // Each value fits in a double, whose limit is about 1.797e308, but the thickness worked out
    // from the two does not. MtZ1 staying "1.7e308" shows that the inputs are not rewritten
    // either.
    calc.edit("MtZ1", "1.7e308");
    EXPECT_EQ(calc.text("MtThickness"), "8.7");
    EXPECT_EQ(calc.text("MtZ1"), "1.7e308");
}

// Unlike the calculator that takes a distance, this one leaves its inputs as typed: X2 stays
// "100", not "100.0". A second point due north lies along the strike of beds dipping east, hence
// thickness 0.
TEST_F(TrigCalculators, MapThicknessFromPoints)
{
    map_thickness_xyz_calculator calc;
    run_cases(calc, {
        {{{"MapThickX2", "100"}, {"MapThickDipDirection", "90"}, {"MapThickDip", "30"}},
         {{"MapThickThickness", "50.0"}, {"MapThickX2", "100"}}},
        {{{"MapThickX2", "-100"}}, {{"MapThickThickness", "50.0"}}},
        {{{"MapThickX2", "0"}, {"MapThickY2", "100"}}, {{"MapThickThickness", "0.0"}}},
    });
}

TEST_F(TrigCalculators, DrilledThickness)
{
    drilled_thickness_calculator calc;
    EXPECT_EQ(calc.text("DthickDip"), "0.0");
    calc.set_text("DthickDip", "60");
    calc.set_text("DthickTop", "100");
    calc.set_text("DthickBase", "200");
    // Each "=" solves its field from the other three (cleared first).
    struct solve { int button; const char* field; const char* expected; };
    // Thickness comes first because the other three solutions need it: (200 - 100) x cos 60 = 50.
    // Going back, acos(50 / 100) = 60, and 50 / cos 60 = 100 separates top from base.
    const solve solves[] = {{4, "DthickThickness", "50.0"}, {1, "DthickDip", "60.0"},
                            {2, "DthickTop", "100.0"}, {3, "DthickBase", "200.0"}};
    for (const solve& s : solves) {
        // Overwriting the field first makes a button that does nothing fail the check. Thickness
        // needs no clearing, since the test has not filled it yet.
        if (s.button != 4) calc.set_text(s.field, "0");
        calc.button(s.button);
        EXPECT_EQ(calc.text(s.field), s.expected) << s.button;
    }

    // Inputs for which no dip exists, with the message expected; an empty message means that none
    // may be shown.
    struct refusal { std::string top, base, thickness, message; };
    const refusal refusals[] = {
        {"100", "100", "50", "Unable to compute dip because apparent thickness is zero."},
        {"100", "200", "0", "Unable to compute dip because thickness is zero."},
        {"100", "200", "150", ""},  // thicker than the apparent thickness: no real dip
    };
    for (const refusal& r : refusals) {
        // 12 is not the answer to any case. Finding "12" afterwards, not "12.0", shows that the
        // field was neither solved nor reformatted.
        calc.set_text("DthickDip", "12");
        calc.set_text("DthickTop", r.top);
        calc.set_text("DthickBase", r.base);
        calc.set_text("DthickThickness", r.thickness);
        // A new scope per case, opened just before the button, keeps messages of one case out of
        // the next.
        message_scope scope;
        calc.button(1);
        EXPECT_EQ(scope.texts(), r.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{r.message});
        EXPECT_EQ(calc.text("DthickDip"), "12") << r.thickness;
        EXPECT_EQ(calc.text("DthickTop"), r.top);
    }
}

// From the origin to (100, 100, 100) the horizontal distance is 141.42, so the slope is 100 /
// 141.42 = 70.7 percent. Coinciding points must give zeros, with the backsight still 180 from the
// foresight. With no horizontal distance the percentage has no number and reads "Infinite".
TEST_F(TrigCalculators, TwoPoints)
{
    two_points_calculator calc;
    EXPECT_EQ(calc.text("TwoPointX1"), "0.0");
    run_cases(calc, {
        {{{"TwoPointX2", "100"}, {"TwoPointY2", "100"}, {"TwoPointZ2", "100"}},
         {{"TwoPointForesightAzimuth", "45.0"}, {"TwoPointForesightQuadrant", "N45.0E"},
          {"TwoPointBacksightAzimuth", "225.0"}, {"TwoPointBacksightQuadrant", "S45.0W"},
          {"TwoPointHorizontalDistance", "141.421356"}, {"TwoPointDirectDistance", "173.205081"},
          {"TwoPointVerticalDistance", "100.0"}, {"TwoPointInclinationDegrees", "35.26"},
          {"TwoPointInclinationPercent", "70.7"}}},
        {{{"TwoPointX2", "0"}, {"TwoPointY2", "0"}, {"TwoPointZ2", "0"}},
         {{"TwoPointForesightAzimuth", "0.0"}, {"TwoPointBacksightAzimuth", "180.0"},
          {"TwoPointDirectDistance", "0.0"}, {"TwoPointInclinationDegrees", "0.0"},
          {"TwoPointInclinationPercent", "0.0"}}},
        {{{"TwoPointZ2", "50"}},
         {{"TwoPointInclinationDegrees", "-90.0"}, {"TwoPointInclinationPercent", "Infinite"}}},
    });
}

TEST_F(TrigCalculators, TwoPointsInputsOutliveTheCalculator)
{
    {
        // The inner block destroys this calculator before the next one is built, so the values can
        // reach it through the settings store but not through the object.
        two_points_calculator calc;
        calc.edit("TwoPointX1", "12.5");
        calc.edit("TwoPointZ2", "-3");
    }
    EXPECT_DOUBLE_EQ(settings_store->read_float("GEOTRIG", "X1", 0), 12.5);
    two_points_calculator again;
    EXPECT_EQ(again.text("TwoPointX1"), "12.5");
    EXPECT_EQ(again.text("TwoPointZ2"), "-3.0");
    // Nothing was typed into the second calculator, so this result was computed at construction
    // from the stored points. Z goes from 0 to -3 and the distance is shown unsigned.
    EXPECT_EQ(again.text("TwoPointVerticalDistance"), "3.0");
}

// The first row types a 0 over the starting value to make the calculator run on points that
// coincide. They define no plane, and a level one is expected: dip 0, with the dip direction still
// 90 from the strike.
TEST_F(TrigCalculators, ThreePoints)
{
    three_points_calculator calc;
    run_cases(calc, {
        {{{"ThreePointX1", "0"}}, {{"ThreePointStrike", "0.0"}, {"ThreePointDip", "0.0"},
                                   {"ThreePointDipDirection", "90.0"}}},
        // A plane falling to the east by 1 in 1: dip 45 toward 90, strike 0.
        {{{"ThreePointX2", "100"}, {"ThreePointZ2", "-100"}, {"ThreePointY3", "100"}},
         {{"ThreePointStrike", "0.0"}, {"ThreePointDip", "45.0"}, {"ThreePointDipDirection", "90.0"}}},
    });
}

// Bearings run clockwise from north, so 90 adds the whole 50 to X. Inclination 90 moves it all to
// Z: 100 + 50 = 150. Outputs carry thousand separators.
TEST_F(TrigCalculators, PolarToXyz)
{
    polar_to_xyz_calculator calc;
    run_cases(calc, {
        {{{"Polar2xyzXorigin", "1000"}, {"Polar2xyzYorigin", "2000"}, {"Polar2xyzZorigin", "100"},
          {"Polar2xyzBearing", "90"}, {"Polar2xyzDistance", "50"}},
         {{"Polar2xyzX", "1,050.0"}, {"Polar2XyzY", "2,000.0"}, {"Polar2xyzZ", "100.0"}}},
        {{{"Polar2xyzInclination", "90"}},
         {{"Polar2xyzX", "1,000.0"}, {"Polar2XyzY", "2,000.0"}, {"Polar2xyzZ", "150.0"}}},
        // Not a number: the target stays.
        {{{"Polar2xyzDistance", "abc"}},
         {{"Polar2xyzX", "1,000.0"}, {"Polar2XyzY", "2,000.0"}, {"Polar2xyzZ", "150.0"}}},
    });
}

// Height is distance x tan(angle) + instrument height: 10 x 1 + 1.5 = 11.5, and looking down -10 +
// 1.5 = -8.5.
TEST_F(TrigCalculators, HeightEstimator)
{
    height_estimator_calculator calc;
    run_cases(calc, {
        {{{"HeightCalcAngle", "45"}, {"HeightCalcInstrumentHeight", "1.5"}, {"HeightCalcDistance", "10"}},
         {{"HeightCalcHeight", "11.5"}}},
        {{{"HeightCalcAngle", "-45"}}, {{"HeightCalcHeight", "-8.5"}}},
        {{{"HeightCalcAngle", "0"}}, {{"HeightCalcHeight", "1.5"}}},
    });
}

}  // namespace
