/*
 * Checks dip, strike and bed-thickness formulas against values worked by hand, with angles in
 * degrees except in the radian helpers. Most results come back through reference arguments, so the
 * tests preload those variables with values that a skipped write would leave visible. The true-dip
 * solver is checked by feeding its answer back through apparent_dip, so those two must stay
 * consistent in sign and bearing conventions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/structural_trig.h"

namespace {

TEST(StructuralTrig, ApparentDipFollowsTheSectionBearing)
{
    // A negative result means the bed rises along the section: at bearing 270, cos 180 = -1 turns
    // 30 into -30.
    struct row { double dip, direction, section, expected; };
    // Hand-worked: atan(tan 30 cos 60) = atan(0.288675) = 16.102 degrees.
    const row rows[] = {
        {30, 90, 90, 30.0}, {30, 90, 0, 0.0}, {30, 90, 150, 16.1021}, {30, 90, 270, -30.0}, {45, 0, 45, 35.2644},
    };
    for (const row& r : rows)
        EXPECT_NEAR(apparent_dip(r.dip, r.direction, r.section), r.expected, 1e-4)
            << r.dip << " toward " << r.direction << " on " << r.section;
}

TEST(StructuralTrig, ExaggeratedDip)
{
    double e = -1, d = -1;
    // The vertical scale comes before the horizontal one: 24000 / 2400 = 10.
    exaggerated_dip(10, 2400, 24000, e, d);
    EXPECT_DOUBLE_EQ(e, 10.0);
    EXPECT_NEAR(d, 60.4412, 1e-4);  // atan(10 tan 10) = atan(1.763270)
    // A zero vertical scale yields zeros in both outputs instead of a division by zero.
    exaggerated_dip(10, 0, 24000, e, d);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(d, 0.0);
    exaggerated_dip(0, 100, 1000, e, d);
    EXPECT_EQ(e, 10.0);
    EXPECT_EQ(d, 0.0);
}

TEST(StructuralTrig, TrueDipReproducesBothApparentDips)
{
    struct row { double a1, b1, a2, b2; };
    const row rows[] = {{35.264, 0, 35.264, 90}, {35.264, 90, 35.264, 0}, {20, 10, 35, 70}, {-10, 200, 25, 300},
                        {12, 350, 5, 20}};
    for (const row& r : rows) {
        double dip = 0, direction = 0;
        // Starts true so that the solver has to clear it itself.
        bool failed = true;
        true_dip_from_apparent_dips(r.a1, r.b1, r.a2, r.b2, dip, direction, failed);
        ASSERT_FALSE(failed);
        EXPECT_GE(direction, 0.0);
        EXPECT_LE(direction, 360.0);
        EXPECT_NEAR(apparent_dip(dip, direction, r.b1), r.a1, 1e-9);
        EXPECT_NEAR(apparent_dip(dip, direction, r.b2), r.a2, 1e-9);
    }
    double dip = 0, direction = 0;
    bool failed = true;
    // 35.264 is atan(tan 45 cos 45) = 35.2644 cut to three decimals, hence the loose tolerance on
    // dip. The direction follows from symmetry alone and stays exact.
    true_dip_from_apparent_dips(35.264, 0, 35.264, 90, dip, direction, failed);
    EXPECT_NEAR(dip, 45.0, 1e-3);
    EXPECT_NEAR(direction, 45.0, 1e-9);
}

TEST(StructuralTrig, TrueDipSpecialCases)
{
    double dip = 7, direction = 8;
    bool failed = false;
    // On failure the outputs keep their earlier values, 7 and 8.
    true_dip_from_apparent_dips(0, 0, 30, 90, dip, direction, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(dip, 7);
    EXPECT_EQ(direction, 8);
    // Equal and opposite directions: the first dip and direction.
    for (double second : {40.0, 220.0}) {
        true_dip_from_apparent_dips(25, 40, 10, second, dip, direction, failed);
        EXPECT_FALSE(failed) << second;
        EXPECT_NEAR(dip, 25, 1e-12) << second;
        EXPECT_NEAR(direction, 40, 1e-12) << second;
    }
}

TEST(StructuralTrig, StrikeAndAngles)
{
    // Strike is the direction minus 90, wrapped into 0 to 360: 0 - 90 = -90 becomes 270.
    EXPECT_EQ(dip_direction_to_strike(0), 270);
    EXPECT_EQ(dip_direction_to_strike(90), 0);
    EXPECT_EQ(dip_direction_to_strike(135), 45);
    EXPECT_EQ(dip_direction_to_strike(89.5), 359.5);
    double a = 180;
    deg_to_rad(a);
    EXPECT_DOUBLE_EQ(a, M_PI);
    rad_to_deg(a);
    EXPECT_DOUBLE_EQ(a, 180);
    double r = 7.0;
    normalize_radians(r);
    EXPECT_NEAR(r, 7.0 - 2 * M_PI, 1e-15);
    r = -1.0;
    normalize_radians(r);
    EXPECT_NEAR(r, 2 * M_PI - 1.0, 1e-15);
    // The pole at zero is defined as 0, not infinity.
    EXPECT_EQ(cosecant(0.0), 0.0);
    EXPECT_DOUBLE_EQ(cosecant(M_PI / 2), 1.0);
    EXPECT_NEAR(tangent(M_PI / 4), 1.0, 1e-15);
}

TEST(StructuralTrig, ThicknessFromTraverse)
{
    struct row { double dip, direction, z1, z2, bearing, distance, expected; };
    const row rows[] = {
        {30, 90, 0, 0, 90, 100, 50.0},
        {30, 90, 0, 0, 270, 100, 50.0},       // only the line counts
        {0, 90, 0, 0, 90, 100, 1.74524},      // 0 counts as 1 degree: 100 sin 1
        {30, 90, 0, 0, 0, 100, 0.0},          // along the strike
        {30, 90, 10, 0, 90, 0, 8.66025},      // cos 30 x 10
        {30, 300, 0, 0, 120, 100, 50.0},      // folded lines 120 -> -60, 300 -> -60
        {30, 10, 0, 0, 170, 100, 46.98463},   // gamma 180 - 160 = 20: 50 cos 20
    };
    for (const row& r : rows) {
        double t = 0;
        thickness_from_traverse(r.dip, r.direction, r.z1, r.z2, r.bearing, r.distance, t);
        EXPECT_NEAR(t, r.expected, 1e-5) << r.dip << " " << r.direction << " " << r.bearing;
    }
}

TEST(StructuralTrig, ThicknessFromPoints)
{
    double east = 0, west = 0, north = 0, same = 0;
    // Direction precedes dip here, the reverse of thickness_from_traverse. Swapping them would
    // still give 50 for east, but north would become 100 cos 30 = 86.6.
    thickness_from_points(0, 0, 0, 100, 0, 0, 90, 30, east);
    thickness_from_points(0, 0, 0, -100, 0, 0, 90, 30, west);
    thickness_from_points(0, 0, 0, 0, 100, 0, 90, 30, north);
    thickness_from_points(5, 5, 10, 5, 5, 0, 90, 30, same);
    EXPECT_NEAR(east, 50.0, 1e-9);
    EXPECT_NEAR(west, 50.0, 1e-9);
    EXPECT_NEAR(north, 0.0, 1e-9);
    EXPECT_NEAR(same, 10 * std::cos(M_PI / 6), 1e-9);
}

}  // namespace
