/*
 * Computes bearings, distances, planes and heights from coordinates and angles typed as text. Each
 * update() reads its fields, does the geometry and checks that the results are finite before
 * writing them. When that check fails, the three-point calculator blanks its outputs while the
 * others leave the earlier ones standing. The two-point calculator also keeps its inputs in the
 * settings, read in the constructor and written at the end of each update().
 */
#include "toolbox/point_calculators.h"

#include <cmath>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/structural_trig.h"
#include "toolbox/toolbox_options.h"

namespace {
// Runs parallel to two_point_keys: the field at index i is stored under the key at index i.
const char* const two_point_input_names[] = {"TwoPointX1", "TwoPointY1", "TwoPointZ1",
                                        "TwoPointX2", "TwoPointY2", "TwoPointZ2"};
const char* const two_point_keys[] = {"X1", "Y1", "Z1", "X2", "Y2", "Z2"};
}  // namespace

two_points_calculator::two_points_calculator()
{
    add_inputs({std::begin(two_point_input_names), std::end(two_point_input_names)});
    add_outputs({"TwoPointHorizontalDistance", "TwoPointDirectDistance", "TwoPointVerticalDistance",
                 "TwoPointForesightAzimuth", "TwoPointForesightQuadrant", "TwoPointBacksightAzimuth",
                 "TwoPointBacksightQuadrant", "TwoPointInclinationDegrees", "TwoPointInclinationPercent"});
    // All six are read before the first computation stores them again.
    const two_point_inputs stored = read_two_point_inputs();
    const double values[6] = {stored.x1, stored.y1, stored.z1, stored.x2, stored.y2, stored.z2};
    // These texts are what update() reads, so it stores the coordinates back as rounded here, to
    // two decimals.
    for (int i = 0; i < 6; ++i) set_text(two_point_input_names[i], format_real(2, values[i]));
    update();
}

void two_points_calculator::update()
{
    const xyz_point p1 = make_point_3d(real("TwoPointX1"), real("TwoPointY1"), real("TwoPointZ1"));
    const xyz_point p2 = make_point_3d(real("TwoPointX2"), real("TwoPointY2"), real("TwoPointZ2"));
    const double fore = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y);
    // The opposite direction, kept within the circle: 270 gives 90 and 45 gives 225.
    const double back = fore >= 180.0 ? fore - 180.0 : fore + 180.0;
    const double direct = distance_3d(p1, p2);
    const double horizontal = distance_2d(p1.x, p1.y, p2.x, p2.y);
    const double vertical = std::fabs(p2.z - p1.z);
    double degrees = 0, percent = 0;
    // Points with the same X and Y would divide by zero. If they coincide altogether, direct is 0
    // as well and the slope stays 0. From (0, 0, 0) to (3, 4, 5) horizontal and vertical are both
    // 5, giving 45.00 degrees and 100.0 percent.
    if (horizontal != 0.0) {
        degrees = std::atan(vertical / horizontal) * 180.0 / 3.14159265358979323846;
        percent = 100.0 * vertical / horizontal;
    } else if (direct != 0.0) {
        // One point straight above the other.
        degrees = -90.0;
        // Stands for an infinite slope. The test for 8888 below turns it into the word, as it does
        // a computed slope that steep: 100 up over 1 across is 10000 percent.
        percent = 9999.0;
    }
    if (all_finite({fore, back, direct, horizontal, vertical, degrees, percent})) {
        set_text("TwoPointForesightAzimuth", format_real(2, fore));
        set_text("TwoPointBacksightAzimuth", format_real(2, back));
        set_text("TwoPointForesightQuadrant", azimuth_to_quadrant_text(2, fore));
        set_text("TwoPointBacksightQuadrant", azimuth_to_quadrant_text(2, back));
        set_text("TwoPointDirectDistance", format_real(6, direct));
        set_text("TwoPointHorizontalDistance", format_real(6, horizontal));
        set_text("TwoPointVerticalDistance", format_real(6, vertical));
        set_text("TwoPointInclinationDegrees", format_real(2, degrees));
        set_text("TwoPointInclinationPercent", percent >= 8888.0 ? "Infinite" : format_real(1, percent));
    }
    // Runs even when the results were not finite, so the settings follow the inputs and not the
    // outputs.
    for (int i = 0; i < 6; ++i) write_setting_real("GEOTRIG", two_point_keys[i], real(two_point_input_names[i]));
}

three_points_calculator::three_points_calculator()
{
    add_inputs({"ThreePointX1", "ThreePointY1", "ThreePointZ1", "ThreePointX2", "ThreePointY2", "ThreePointZ2",
                "ThreePointX3", "ThreePointY3", "ThreePointZ3"});
    add_outputs({"ThreePointStrike", "ThreePointDip", "ThreePointDipDirection"});
}

void three_points_calculator::update()
{
    const xyz_point p1 = make_point_3d(real("ThreePointX1"), real("ThreePointY1"), real("ThreePointZ1"));
    const xyz_point p2 = make_point_3d(real("ThreePointX2"), real("ThreePointY2"), real("ThreePointZ2"));
    const xyz_point p3 = make_point_3d(real("ThreePointX3"), real("ThreePointY3"), real("ThreePointZ3"));
    double dip = 0, direction = 0;
    plane_from_three_points(p1, p2, p3, dip, direction);
    const double strike = dip_direction_to_strike(direction);
    // Emptied so that no strike and dip of earlier points stay beside the new coordinates.
    if (!all_finite({dip, direction, strike})) {
        set_text("ThreePointStrike", "");
        set_text("ThreePointDip", "");
        set_text("ThreePointDipDirection", "");
        return;
    }
    set_text("ThreePointStrike", format_real(2, strike));
    set_text("ThreePointDip", format_real(4, dip));
    set_text("ThreePointDipDirection", format_real(2, direction));
}

polar_to_xyz_calculator::polar_to_xyz_calculator()
{
    add_inputs({"Polar2xyzXorigin", "Polar2xyzYorigin", "Polar2xyzZorigin", "Polar2xyzBearing",
                "Polar2xyzInclination", "Polar2xyzDistance"});
    // The second name has a capital X in Xyz, here and in update(); change both or neither.
    add_outputs({"Polar2xyzX", "Polar2XyzY", "Polar2xyzZ"});
}

void polar_to_xyz_calculator::update()
{
    double v[6];
    // In the argument order of offset_point_3d() below: origin, bearing, inclination, distance.
    const char* const names[] = {"Polar2xyzXorigin", "Polar2xyzYorigin", "Polar2xyzZorigin",
                                 "Polar2xyzBearing", "Polar2xyzInclination", "Polar2xyzDistance"};
    for (int i = 0; i < 6; ++i)
        if (!try_str_to_real(text(names[i]), v[i]) || !std::isfinite(v[i])) return;
    const xyz_point target = offset_point_3d(make_point_3d(v[0], v[1], v[2]), v[3], v[4], v[5]);
    if (!all_finite({target.x, target.y, target.z})) return;
    set_text("Polar2xyzX", format_real(2, target.x));
    set_text("Polar2XyzY", format_real(2, target.y));
    set_text("Polar2xyzZ", format_real(2, target.z));
}

height_estimator_calculator::height_estimator_calculator()
{
    add_inputs({"HeightCalcAngle", "HeightCalcInstrumentHeight", "HeightCalcDistance"});
    add_outputs({"HeightCalcHeight"});
}

void height_estimator_calculator::update()
{
    // std::tan takes radians. An angle of 45 degrees, an instrument height of 1.5 and a distance
    // of 20 give 1.5 + 20 = 21.500.
    const double angle = real("HeightCalcAngle") * 3.14159265358979323846 / 180.0;
    const double height = real("HeightCalcInstrumentHeight") + real("HeightCalcDistance") * std::tan(angle);
    if (std::isfinite(height)) set_text("HeightCalcHeight", format_real(3, height));
}
