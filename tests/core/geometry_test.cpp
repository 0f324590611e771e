// Geometry and orientation routines, checked against hand-worked values.
// The older routines carry a truncated degree factor (0.01745329), so
// their results are compared within a few millionths of a degree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/geometry.h"

namespace {

// Full double precision. Expected values are built from this constant, so the degree factor inside
// a tested routine shows up as a difference that the tolerance has to cover.
constexpr double pi = std::numbers::pi;
// These two are const, not constexpr, because std::sqrt is not portably usable in constant
// expressions. They supply exact sides for the 45 degree and 30/60 degree triangles used in the
// tables.
const double sqrt2 = std::sqrt(2.0);
const double sqrt3 = std::sqrt(3.0);

// Packs red into the lowest byte, green into the next and blue into the third, so rgb(1, 2, 3) is
// 0x030201. The components are not range-checked: one above 255 would carry into its neighbour, so
// pass 0..255 only.
int32_t rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// Angles and azimuths

struct delta_case {
    // dx counts towards the east and dy towards the north. The azimuth is in degrees clockwise
    // from north, so (4, 0) gives 90 and (0, -5) gives 180.
    double dx, dy, azimuth;
};

// The rows visit the four axes and the four quadrants, since a plain arc tangent of dx / dy cannot
// tell (1, 1) from (-1, -1). The zero vector has no direction and is fixed at 0. For (1, sqrt3)
// the angle is atan(1 / sqrt3) = 30.
TEST(GeometryAzimuth, FromDeltasCoversAxesAndQuadrants)
{
    const delta_case cases[] = {
        {0, 0, 0},        {0, 7, 0},     {0, -5, 180},       {4, 0, 90},         {-3, 0, 270},
        {1, 1, 45},       {-1, -1, 225}, {1, -1, 135},       {-1, 1, 315},       {1, sqrt3, 30},
        {sqrt3, -1, 120}, {-1, -sqrt3, 210}, {-sqrt3, 1, 300},
    };
    for (const auto& c : cases) {
        // The trace lasts until the end of the iteration and adds the row's input to a failure
        // message, which otherwise would not say which row of the table failed.
        SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
        EXPECT_NEAR(azimuth_from_deltas(c.dx, c.dy), c.azimuth, 1e-9);
    }
}

TEST(GeometryAzimuth, BetweenPointsAndDistanceUseSecondMinusFirst)
{
    // The delta is (9 - 10, 9 - 10) = (-1, -1), hence 225. Swapping the two points would give 45,
    // so this line fixes the direction of the subtraction.
    EXPECT_NEAR(azimuth_between_points(10, 10, 9, 9), 225, 1e-9);
    // Neither an azimuth nor a distance can be -1, so an output the routine forgets to write fails
    // the checks. Most of the later tests preset their outputs in the same way.
    double azimuth = -1, distance = -1;
    azimuth_and_distance(azimuth, distance, 1, 2, 4, -2);  // (3, -4)
    EXPECT_NEAR(azimuth, 180 - std::atan(3.0 / 4.0) * 180 / pi, 1e-9);
    EXPECT_DOUBLE_EQ(distance, 5);
}

struct azimuth_distance_case {
    double x2, y2, azimuth, distance;
};

// This routine differs from azimuth_from_deltas for coincident points: it reports 90 there, not 0.
// Callers cannot exchange the two without handling that case.
TEST(GeometryAzimuth, AzimuthDistanceFromArcTangent)
{
    // From the origin; the expected azimuths are atan2(dx, dy) in degrees.
    const azimuth_distance_case cases[] = {
        {0, 10, 0, 10},
        {0, -10, 180, 10},
        {0, 0, 90, 0},  // dx becomes +1e-9 (dy = 0 counts as positive): east
        {3, 4, 36.869897645844021, 5},
        {-3, -4, 216.86989764584402, 5},
        {-3, 4, 323.13010235415598, 5},
        {3, -4, 143.13010235415598, 5},
        {-2, 0, 270, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.x2 << ", " << c.y2);
        double azimuth = -1, distance = -1;
        azimuth_distance(azimuth, distance, 0, 0, c.x2, c.y2);
        // The truncated degree factor has a relative error of about 1.4e-7, which comes to about
        // 1.3e-5 degrees over a quarter turn. The tolerance of 2e-5 leaves just enough room for
        // that.
        EXPECT_NEAR(azimuth, c.azimuth, 2e-5);
        // The distance must come from the unchanged deltas. For coincident points it is 0, and the
        // 1e-9 that settles the azimuth would already fail this comparison.
        EXPECT_DOUBLE_EQ(distance, c.distance);
    }
}

// The result lies in 0 <= a < 360, so 360 itself becomes 0. The row -1e-20 guards the upper end:
// adding 360 to it rounds to exactly 360 in a double, which still has to be folded to 0.
TEST(GeometryAzimuth, NormalizeBringsAzimuthsBelowAWholeTurn)
{
    const std::vector<std::pair<double, double>> azimuths = {
        {-30, 330}, {360, 0}, {0, 0}, {720, 0}, {725, 5}, {-360, 0}, {-720, 0}, {370.5, 10.5}, {-1e-20, 0},
        {1e20, 280}, {-1e20, 80},  // fmod by hand: 1e20 = 277777777777777777 turns + 280
    };
    for (auto [in, out] : azimuths) {
        double a = in;
        // Works in place. Repeatedly adding or subtracting 360 would not do for the rows of 1e20,
        // because neighbouring doubles there are thousands apart and the value would never change.
        normalize_azimuth(a);
        EXPECT_DOUBLE_EQ(a, out) << in;
    }
    // Infinity less 360 is still infinity, and std::fmod of infinity is NaN. The routine has to
    // hand infinity back as it came, so it needs a path of its own.
    double infinite = std::numeric_limits<double>::infinity();
    normalize_azimuth(infinite);  // must return, not loop
    EXPECT_TRUE(std::isinf(infinite));

    // Folds a direction into half a turn, where opposite directions coincide: 190 - 180 = 10 and
    // -10 + 180 = 170. Both 0 and 180 are left as they are, so the range is closed at both ends,
    // while -180 becomes 0.
    const std::vector<std::pair<double, double>> half_turns = {
        {190, 10}, {180, 180}, {-10, 170}, {370, 10}, {0, 0}, {-180, 0}, {45, 45},
    };
    for (auto [in, out] : half_turns) EXPECT_DOUBLE_EQ(normalize_angle_180(in), out) << in;
}

TEST(GeometryAzimuth, AngleConversions)
{
    EXPECT_DOUBLE_EQ(degrees_to_radians(180), pi);
    EXPECT_DOUBLE_EQ(degrees_to_radians(-90), -pi / 2);
    // The system arc cosine is off the exact one by 1.57079635 - pi/2.
    const double offset = 1.57079635 - pi / 2;
    for (double x : {-1.0, -0.5, 0.0, 0.3, std::sqrt(0.5), 1.0}) EXPECT_NEAR(arccos(x), std::acos(x) + offset, 1e-15) << x;
    // The conversion is 90 degrees minus the azimuth, turning a clockwise angle from north into a
    // counter-clockwise one from east. North gives pi / 2, east 0 and south -pi / 2.
    EXPECT_NEAR(azimuth_to_math_radians(0), pi / 2, 1e-15);
    EXPECT_NEAR(azimuth_to_math_radians(90), 0, 1e-15);
    EXPECT_NEAR(azimuth_to_math_radians(180), -pi / 2, 1e-15);
    // 90 - 270 = -180, so the result is -pi and not +pi. Results are not folded into a symmetric
    // range afterwards, which matters to code that compares such angles directly.
    EXPECT_NEAR(azimuth_to_math_radians(-90), -pi, 1e-15);  // normalised to 270 first
    EXPECT_NEAR(azimuth_to_math_radians(450), 0, 1e-15);
}

// The sector runs clockwise from the first angle to the second. When from is greater than to, it
// passes through north: 300..30 holds 350 and 0 but not 100.
struct sector_case {
    double from, to, angle;
    bool inside;
};

// With from <= to an angle must satisfy both limits; with from > to one of them is enough. Equal
// ends describe a single direction and not the whole circle: 40..40 holds 40 but rejects 41.
TEST(GeometryAzimuth, AngleInSectorIncludesBothEndsAndWrapsThroughNorth)
{
    const sector_case cases[] = {
        {300, 30, 350, true}, {300, 30, 30, true},  {300, 30, 300, true}, {300, 30, 0, true},
        {300, 30, 100, false}, {300, 30, 299, false}, {40, 40, 40, true},  {40, 40, 41, false},
        {10, 80, 10, true},   {10, 80, 80, true},   {10, 80, 45, true},   {10, 80, 90, false},
        {10, 80, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(angle_in_sector(c.from, c.to, c.angle), c.inside) << c.from << ".." << c.to << " " << c.angle;
}

// use1 and use2 switch the two sectors on separately. A sector that is off must not influence the
// result, even though its limits are still passed in.
struct filter_case {
    bool bidirectional, use1, use2;
    double azimuth;
    bool passes;
};

// One matching sector is enough, and with no sector in use everything passes. The bidirectional
// flag also tries the opposite direction, wrapped into one turn: 225 + 180 = 405 becomes 45, which
// lies in 30..60, and 185 becomes 5, which lies in 350..20.
TEST(GeometryAzimuth, FilterBySectorsWithAndWithoutTheReverseDirection)
{
    // Sector 1 is 30..60, sector 2 is 350..20 (through north).
    const filter_case cases[] = {
        {false, false, false, 200, true},  // no sector in use
        {false, true, false, 45, true},   {false, true, false, 225, false}, {true, true, false, 225, true},
        {true, true, false, 100, false},  {false, false, true, 5, true},    {false, false, true, 185, false},
        {true, false, true, 185, true},   {false, true, true, 355, true},   {false, true, true, 45, true},
        {false, true, true, 100, false},  {true, true, true, 170, true},    // 170 + 180 = 350
        {true, true, true, 100, false},   {false, false, true, 45, false},  // sector 1 not in use
    };
    for (const auto& c : cases) {
        EXPECT_EQ(azimuth_passes_filter(c.bidirectional, c.use1, c.use2, c.azimuth, 30, 60, 350, 20), c.passes)
            << "bidirectional " << c.bidirectional << " use " << c.use1 << c.use2 << " azimuth " << c.azimuth;
    }
}

// Both points turn counter-clockwise about the origin by 90 degrees minus the azimuth, so azimuth
// 90 is the identity and azimuth 0 a quarter turn.
TEST(GeometryAzimuth, RotateByAzimuthTurnsThroughTheMathAngle)
{
    xy_point a{1, 0}, b{2, 3}, ra, rb;
    rotate_by_azimuth(a, b, 90, ra, rb);  // math angle 0: unchanged
    EXPECT_NEAR(ra.x, 1, 1e-12);
    EXPECT_NEAR(ra.y, 0, 1e-12);
    EXPECT_NEAR(rb.x, 2, 1e-12);
    EXPECT_NEAR(rb.y, 3, 1e-12);
    rotate_by_azimuth(a, b, 0, ra, rb);  // math angle 90: (x, y) -> (-y, x)
    EXPECT_NEAR(ra.x, 0, 1e-12);
    EXPECT_NEAR(ra.y, 1, 1e-12);
    EXPECT_NEAR(rb.x, -3, 1e-12);
    EXPECT_NEAR(rb.y, 2, 1e-12);
    // The outputs are the input variables themselves, so x must not be overwritten before y has
    // been computed from it. For b = (2, 3) the turn gives x = (2 - 3) / sqrt2 and y = (2 + 3) /
    // sqrt2.
    rotate_by_azimuth(a, b, 45, a, b);  // in place, math angle 45
    EXPECT_NEAR(a.x, 1 / sqrt2, 1e-12);
    EXPECT_NEAR(a.y, 1 / sqrt2, 1e-12);
    EXPECT_NEAR(b.x, -1 / sqrt2, 1e-12);
    EXPECT_NEAR(b.y, 5 / sqrt2, 1e-12);
}

// Distances, vectors and points

TEST(GeometryDistance, TwoAndThreeDimensions)
{
    EXPECT_DOUBLE_EQ(distance_2d(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(distance_2d(-1, -1, 2, 3), 5);
    EXPECT_EQ(distance_2d(7, 7, 7, 7), 0);
    // The differences are (3, 4, 12), and 9 + 16 + 144 = 169 is the square of 13. Each component
    // contributes, so leaving one out changes the result.
    EXPECT_DOUBLE_EQ(distance_3d({1, 2, 3}, {4, 6, 15}), 13);
    EXPECT_EQ(distance_3d({1, 2, 3}, {1, 2, 3}), 0);
    double x = 0, y = 0;
    midpoint(x, y, -2, 4, 6, 10);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 7);
}

struct at_azimuth_case {
    double azimuth, distance, x, y;
};

// The point is x + d sin(azimuth), y + d cos(azimuth), with sine on x because azimuths start at
// north. From (10, 20), azimuth 30 and distance 2 lead to (10 + 1, 20 + sqrt3). A negative azimuth
// needs no normalising first.
TEST(GeometryDistance, PointAtAzimuth)
{
    const at_azimuth_case cases[] = {
        {0, 5, 10, 25},   {90, 5, 15, 20},  {180, 5, 10, 15}, {270, 5, 5, 20},
        {225, 5, 10 - 5 / sqrt2, 20 - 5 / sqrt2}, {30, 2, 11, 20 + sqrt3}, {-90, 5, 5, 20},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        point_at_azimuth(x, y, 10, 20, c.azimuth, c.distance);
        // A tolerance of 1e-12 leaves no room for the truncated degree factor, whose effect at
        // distance 5 would be many times larger.
        EXPECT_NEAR(x, c.x, 1e-12) << c.azimuth;
        EXPECT_NEAR(y, c.y, 1e-12) << c.azimuth;
    }
}

TEST(GeometryVector, FromAzimuthAndInclination)
{
    // The second angle is the inclination above the horizontal, in degrees. The horizontal part is
    // 2 cos 30 = sqrt3, all of it towards the east, and the height is 2 sin 30 = 1. Negative
    // inclinations point down.
    xyz_point v = vector_from_azimuth(90, 30, 2);
    EXPECT_NEAR(v.x, sqrt3, 1e-12);
    EXPECT_NEAR(v.y, 0, 1e-12);
    EXPECT_NEAR(v.z, 1, 1e-12);
    v = vector_from_azimuth(180, -90, 4);  // straight down
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, 0, 1e-12);
    EXPECT_NEAR(v.z, -4, 1e-12);
    // Horizontal length 2 cos 45 = sqrt2 towards the north-west.
    const xyz_point p = offset_point_3d({100, 200, 50}, 315, 45, 2);
    EXPECT_NEAR(p.x, 99, 1e-12);
    EXPECT_NEAR(p.y, 201, 1e-12);
    EXPECT_NEAR(p.z, 50 + sqrt2, 1e-12);
}

struct to_azimuth_case {
    xyz_point v;
    double azimuth, from_vertical, length;
};

// Here the angle is measured from straight up: 0 is up, 90 level and 180 down. It is not the
// inclination vector_from_azimuth takes; that would be 90 minus this angle. Vertical vectors get
// azimuth 0, and the zero vector gives zeros without a division by its length.
TEST(GeometryVector, ToAzimuthAngleFromVerticalAndLength)
{
    // The angle from vertical carries the system arc cosine's offset of
    // about 1.33e-6 degrees.
    const to_azimuth_case cases[] = {
        {{0, 0, 5}, 0, 0, 5},
        {{0, 0, -5}, 0, 180, 5},
        {{1, 1, sqrt2}, 45, 45, 2},
        {{0, -3, 0}, 180, 90, 3},
        {{-sqrt3, 0, -1}, 270, 120, 2},
        {{0, 0, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double azimuth = -1, from_vertical = -1, length = -1;
        vector_to_azimuth(c.v, azimuth, from_vertical, length);
        SCOPED_TRACE(::testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-9);
        EXPECT_NEAR(from_vertical, c.from_vertical, 2e-6);
        EXPECT_NEAR(length, c.length, 1e-12);
    }
    double azimuth = -1, from_vertical = -1, length = -1;
    // The vector is the second point minus the first, here (1, 1, sqrt2), of length sqrt(1 + 1 +
    // 2) = 2. Despite the routine's name, the angle returned is again the one from vertical; 45
    // degrees happens to be the same in both conventions.
    points_to_azimuth_inclination({1, 1, 1}, {2, 2, 1 + sqrt2}, azimuth, from_vertical, length);
    EXPECT_NEAR(azimuth, 45, 1e-9);
    EXPECT_NEAR(from_vertical, 45, 2e-6);
    EXPECT_NEAR(length, 2, 1e-12);
}

// The result is not a unit vector: its horizontal part has length 1 and z is the tangent of the
// inclination. For pi / 4 that gives z = 1 and a total length of sqrt2, so callers needing unit
// length must normalise it.
TEST(GeometryVector, DirectionFromAnglesInRadians)
{
    // Straight down, the tangent has no finite value, so this inclination is a case of its own
    // with exactly (0, 0, -1). The azimuth of 1 radian must have no effect.
    xyz_point v = direction_vector_from_angles(1.0, -pi / 2);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, -1);
    v = direction_vector_from_angles(pi / 2, pi / 4);  // east, 45 degrees up
    EXPECT_NEAR(v.x, 1, 1e-12);
    EXPECT_NEAR(v.y, 0, 1e-12);
    EXPECT_NEAR(v.z, 1, 1e-12);
    v = direction_vector_from_angles(pi, 0);
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, -1, 1e-12);
    EXPECT_EQ(v.z, 0);
    v = direction_vector_from_angles(0, -pi / 3);
    EXPECT_NEAR(v.y, 1, 1e-12);
    EXPECT_NEAR(v.z, -sqrt3, 1e-12);
}

// angle1 turns about the vertical axis and angle2 about the x axis, both in degrees.
struct rotate_case {
    xyz_point in;
    double angle1, angle2;
    xyz_point out;
};

// The third rotation row fixes the order: (1, 0, 0) first turns to (0, 1, 0) and then up to (0, 0,
// 1). With the order reversed, the x axis turn would leave it unchanged and the result would be
// (0, 1, 0).
TEST(GeometryVector, TranslateAndRotatePoint)
{
    double x = 1, y = 2, z = 3;
    translate_point_3d(x, y, z, 10, -2, 0.5);
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(z, 3.5);

    const rotate_case cases[] = {
        {{1, 0, 0}, 90, 0, {0, 1, 0}},   // counter-clockwise about the vertical
        {{0, 1, 0}, 0, 90, {0, 0, 1}},   // y towards z about the x axis
        {{1, 0, 0}, 90, 90, {0, 0, 1}},  // the vertical turn comes first
        {{0, 0, 1}, 0, -90, {0, 1, 0}},
        {{2, 0, 5}, 45, 0, {sqrt2, sqrt2, 5}},
    };
    for (const auto& c : cases) {
        double px = c.in.x, py = c.in.y, pz = c.in.z;
        rotate_point_3d(px, py, pz, c.angle1, c.angle2);
        SCOPED_TRACE(::testing::Message() << "angles " << c.angle1 << " " << c.angle2);
        EXPECT_NEAR(px, c.out.x, 1e-12);
        EXPECT_NEAR(py, c.out.y, 1e-12);
        EXPECT_NEAR(pz, c.out.z, 1e-12);
    }
}

// Planes

struct plane_case {
    const char* name;
    xyz_point p1, p2, p3;
    double dip, dip_direction;
};

// For z = -x - y the gradient is sqrt2, so the dip is atan(sqrt2) = 54.7356, and the plane falls
// towards (1, 1), azimuth 45. Exchanging two points reverses the cross product, yet the attitude
// must stay the same. A vertical plane has no downhill side, so its row fixes one of the two
// possible directions.
TEST(GeometryPlane, FromThreePoints)
{
    // Dips are atan of the steepest gradient; dip directions the azimuth
    // of steepest descent, worked out for each plane by hand.
    const plane_case cases[] = {
        {"z = -x - y", {0, 0, 0}, {1, 0, -1}, {0, 1, -1}, 54.735610317245346, 45},
        {"same, points in the other order", {0, 0, 0}, {0, 1, -1}, {1, 0, -1}, 54.735610317245346, 45},
        {"z = -x", {0, 0, 0}, {1, 0, -1}, {0, 1, 0}, 45, 90},
        {"z = y", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, 45, 180},
        {"z = x / 2", {5, 5, 2.5}, {7, 5, 3.5}, {5, 9, 2.5}, 26.565051177077990, 270},
        {"z = 10 - y / sqrt3", {0, 0, 10}, {1, 0, 10}, {0, sqrt3, 9}, 30, 0},
        {"z = x + y", {0, 0, 0}, {1, 0, 1}, {0, 1, 1}, 54.735610317245346, 225},
        {"z = 0.1 y - 0.1 x", {0, 0, 0}, {10, 0, -1}, {0, 10, 1}, 8.049466975528397, 135},
        {"vertical x = 3", {3, 0, 0}, {3, 1, 0}, {3, 0, 1}, 90, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double dip = -1, dip_direction = -1;
        plane_from_three_points(c.p1, c.p2, c.p3, dip, dip_direction);
        EXPECT_NEAR(dip, c.dip, 1e-4);
        EXPECT_NEAR(dip_direction, c.dip_direction, 1e-4);
        double strike_dip = -1, strike = -1;
        // Computes the same plane but returns strike where the other routine returns dip
        // direction. The dips must agree to the last few bits, which ties the two routines
        // together.
        plane_attitude_from_points(c.p1, c.p2, c.p3, strike_dip, strike);
        EXPECT_DOUBLE_EQ(strike_dip, dip);
        // Strike lies 90 degrees counter-clockwise from the dip direction. For a dip direction of
        // 45 this gives -45, which is brought back into the turn as 315.
        double expected_strike = c.dip_direction - 90;
        if (expected_strike < 0) expected_strike += 360;
        EXPECT_NEAR(strike, expected_strike, 1e-4);
    }
}

TEST(GeometryPlane, LevelAndNearlyLevelPlanesKeepTheirDip)
{
    double dip = -1, dip_direction = -1;
    // A level plane has no steepest descent, and the dip direction is fixed at 90, which
    // corresponds to strike 0. The dip tolerance matches the one allowed for the arc cosine offset
    // in the vector tests.
    plane_from_three_points({0, 0, 4}, {1, 0, 4}, {0, 1, 4}, dip, dip_direction);
    EXPECT_NEAR(dip, 0, 2e-6);
    EXPECT_NEAR(dip_direction, 90, 1e-4);
    // A dip of 0.02 degrees towards the north (z = y tan 0.02 deg) is not
    // reported as a steeper one.
    const double g = std::tan(0.02 * pi / 180);
    plane_from_three_points({0, 0, 0}, {1, 0, 0}, {0, 1, g}, dip, dip_direction);
    EXPECT_NEAR(dip, 0.02, 1e-5);
    // Dips shrink with the gradient.
    double previous = 90;
    // The comparison is strict, so snapping small gradients to one common dip would fail at the
    // next step. The list must stay in falling order; its first gradient, 0.1, gives about 5.7
    // degrees, well below the starting 90.
    for (double gradient : {1e-1, 1e-2, 1e-3, 5e-4, 1e-4, 1e-5}) {
        plane_from_three_points({0, 0, 0}, {1, 0, gradient}, {0, 1, 0}, dip, dip_direction);
        EXPECT_LT(dip, previous) << gradient;
        previous = dip;
    }
}

// Points on one line, or two equal points, have a zero cross product and define no plane. Both
// routines then answer as for a level plane, so callers cannot tell the two cases apart from the
// result.
TEST(GeometryPlane, CollinearPointsGiveZeroDipAndStrike)
{
    double dip = -1, strike = -1;
    plane_attitude_from_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, dip, strike);
    EXPECT_EQ(dip, 0);
    EXPECT_EQ(strike, 0);
    // The last output is a dip direction here, although the variable is called strike. That is why
    // 90 is expected and not 0.
    plane_from_three_points({5, 5, 5}, {5, 5, 5}, {1, 2, 3}, dip, strike);
    EXPECT_EQ(dip, 0);
    EXPECT_EQ(strike, 90);
}

// Triangles

TEST(GeometryTriangle, HeronArea)
{
    // The sides are 3, 4 and 5 with half perimeter 6, so the area is sqrt(6 * 3 * 2 * 1) = 6.
    EXPECT_NEAR(triangle_area_heron(0, 0, 4, 0, 0, 3), 6, 1e-12);
    EXPECT_NEAR(triangle_area_heron(1, 1, 3, 1, 2, 1 + sqrt3), sqrt3, 1e-12);
    // For points on one line the longest side equals half the perimeter, so one factor under the
    // root is 0. The area must be exactly 0 and not NaN from a slightly negative product.
    EXPECT_EQ(triangle_area_heron(0, 0, 1, 1, 2, 2), 0);
    EXPECT_EQ(triangle_area_heron(3, 3, 3, 3, 3, 3), 0);
}

struct in_triangle_case {
    double px, py;
    bool inside;
};

// The border belongs to the triangle: (2, 2) lies on the sloping side x + y = 4 and counts, while
// (2.1, 2.1) has the sum 4.2 and does not.
TEST(GeometryTriangle, PointInTriangleCountsEdgesAndVertices)
{
    // Triangle (0, 0), (4, 0), (0, 4).
    const in_triangle_case cases[] = {
        {1, 1, true},  {2, 2, true},  {2, 0, true},  {0, 3, true},   {0, 0, true},  {4, 0, true},
        {3, 3, false}, {-0.1, 1, false}, {1, -0.1, false}, {5, 5, false}, {2.1, 2.1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(point_in_triangle(0, 0, 4, 0, 0, 4, c.px, c.py), c.inside) << c.px << ", " << c.py;
    // A triangle without area contains nothing, even though (1, 1) is one of its own vertices.
    // This case takes precedence over the rule that vertices count as inside.
    EXPECT_FALSE(point_in_triangle(0, 0, 1, 1, 2, 2, 1, 1));
    EXPECT_FALSE(point_in_triangle(0, 0, 0, 0, 0, 0, 0, 0));
}

// Intersections and clipping

struct crossing_case {
    const char* name;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    bool crosses;
    double x, y;
};

// Touching is not crossing: the point must lie strictly between the ends of both segments. The
// tiny segment does meet the other at (0.5, 0), but the cross product of the directions is only
// 2e-8. The parallel test therefore depends on segment lengths and not on the angle alone.
TEST(GeometryIntersection, SegmentsCrossOnlyStrictlyInside)
{
    const crossing_case cases[] = {
        {"diagonals", 0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
        {"plus", -1, 0, 3, 0, 1, -2, 1, 2, true, 1, 0},
        {"off centre", 0, 0, 4, 2, 1, 3, 3, -1, true, 2, 1},
        {"shared end point", 0, 0, 1, 1, 1, 1, 2, 0, false, 0, 0},
        {"end on the other segment", 0, 0, 10, 0, 5, 0, 5, 5, false, 0, 0},
        {"lines cross beyond the ends", 0, 0, 1, 0, 5, -1, 5, 1, false, 0, 0},
        {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, false, 0, 0},
        {"collinear overlap", 0, 0, 10, 0, 5, 0, 15, 0, false, 0, 0},
        {"tiny segment counts as parallel", 0, 0, 1, 0, 0.5, -1e-8, 0.5, 1e-8, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that no row expects. When there is no crossing the routine must leave the
        // caller's values alone, and the else branch below checks that.
        double x = -99, y = -99;
        EXPECT_EQ(segment_intersection(x, y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        } else {
            EXPECT_EQ(x, -99);  // untouched
            EXPECT_EQ(y, -99);
        }
    }
}

// A coordinate of the crossing that is negligible becomes exactly 0: 5e-8 is replaced, 2e-7 is
// kept. This agrees with the limit of 1e-7 tested for is_negligible, and is an absolute limit
// whatever the scale of the data.
TEST(GeometryIntersection, CoordinatesNearZeroBecomeZero)
{
    double x = -1, y = -1;
    ASSERT_TRUE(segment_intersection(x, y, 5e-8, -1, 5e-8, 1, -1, 0.5, 1, 0.5));
    EXPECT_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0.5);
    ASSERT_TRUE(segment_intersection(x, y, 2e-7, -1, 2e-7, 1, -1, 0.5, 1, 0.5));
    EXPECT_DOUBLE_EQ(x, 2e-7);
}

// visible tells whether part of the segment remains, clipped whether its ends were changed. The q
// fields hold the expected ends after clipping.
struct clip_case {
    const char* name;
    double x1, y1, x2, y2;
    bool visible, clipped;
    double qx1, qy1, qx2, qy2;
};

// A segment that shares just one point with the box is not visible. When both ends are outside,
// the new ends come in the order the sides are tried: the diagonal from (-5, -5) to (15, 15)
// returns as (10, 10), (0, 0), so its direction is not kept. A corner lies on two sides but may
// fill only one end.
TEST(GeometryClip, SegmentAgainstRectangle)
{
    // The box 0..10 x 0..10.
    const clip_case cases[] = {
        {"across left to right", -5, 5, 15, 5, true, true, 0, 5, 10, 5},
        {"wholly inside", 2, 3, 7, 8, true, false, 2, 3, 7, 8},
        {"on the border, inside", 0, 0, 10, 0, true, false, 0, 0, 10, 0},
        {"wholly outside", -5, -5, -1, 20, false, true, -5, -5, -1, 20},
        {"leaves through the top", 5, 5, 5, 15, true, true, 5, 5, 5, 10},
        {"enters through the bottom", 5, -5, 5, 5, true, true, 5, 0, 5, 5},
        {"top and bottom in side order", 5, 15, 5, -5, true, true, 5, 10, 5, 0},
        {"top then right", 5, 12, 12, 5, true, true, 7, 10, 10, 7},
        {"touches a corner only", -5, 5, 5, -5, false, true, -5, 5, 5, -5},
        {"leaves through a corner", 5, 5, 15, 15, true, true, 5, 5, 10, 10},
        {"diagonal through two corners", -5, -5, 15, 15, true, true, 10, 10, 0, 0},
        {"enters through a corner", -10, -5, 20, 10, true, true, 0, 0, 10, 5},
        {"along the top beyond both corners", -5, 10, 15, 10, true, true, 0, 10, 10, 10},
        {"from the border outwards", 10, 5, 15, 5, false, true, 10, 5, 15, 5},
        {"along the top from inside", 5, 10, 15, 10, true, true, 5, 10, 10, 10},
        {"a point outside", 20, 20, 20, 20, false, true, 20, 20, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lower and upper limits may be passed in either order, so each row runs both ways and
        // expects the same answer.
        for (bool reversed_bounds : {false, true}) {
            double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
            // The flags start as the opposite of what is expected, so a routine that leaves one
            // unset fails. The coordinates are copied afresh because clipping changes them in
            // place.
            bool visible = !c.visible, clipped = !c.clipped;
            if (reversed_bounds) clip_segment_to_rect(x1, y1, x2, y2, 10, 0, 10, 0, visible, clipped);
            else clip_segment_to_rect(x1, y1, x2, y2, 0, 10, 0, 10, visible, clipped);
            EXPECT_EQ(visible, c.visible);
            // For an invisible segment only the visible flag is compared; the clipped flag and the
            // ends are not checked for such rows.
            if (!c.visible) continue;
            EXPECT_EQ(clipped, c.clipped);
            EXPECT_NEAR(x1, c.qx1, 1e-12);
            EXPECT_NEAR(y1, c.qy1, 1e-12);
            EXPECT_NEAR(x2, c.qx2, 1e-12);
            EXPECT_NEAR(y2, c.qy2, 1e-12);
        }
    }
}

// Points and lines

struct foot_case {
    const char* name;
    double x1, y1, x2, y2, px, py;
    bool between;
    double fx, fy;
};

// The foot is taken on the infinite line, and the return value tells whether it lies between the
// ends, ends included. For slope 1/2 and the point (0, 5) it is (2, 1), halfway along; for slope
// -2 it is (2, -4), beyond the second end, and is still returned.
TEST(GeometryLine, PerpendicularFoot)
{
    // The sloping cases use a right angle of 1.5708 radians, which moves
    // the foot by about 3.7e-6 of the point's distance from the line.
    const foot_case cases[] = {
        {"vertical", 2, 0, 2, 10, 5, 3, true, 2, 3},
        {"vertical, beyond", 2, 0, 2, 10, 5, 12, false, 2, 12},
        {"vertical, reversed ends", 2, 10, 2, 0, -1, 10, true, 2, 10},
        {"horizontal", 0, 1, 10, 1, 4, 7, true, 4, 1},
        {"horizontal, before", 0, 1, 10, 1, -1, 7, false, -1, 1},
        {"diagonal", 0, 0, 10, 10, 0, 10, true, 5, 5},
        {"diagonal, reversed ends", 10, 10, 0, 0, 0, 10, true, 5, 5},
        {"slope 1/2", 0, 0, 4, 2, 0, 5, true, 2, 1},
        {"slope -2, beyond", 0, 0, 1, -2, 10, 0, false, 2, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double fx = 0, fy = 0;
        EXPECT_EQ(perpendicular_foot(fx, fy, c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.between);
        // The farthest point in the sloping rows is about 9 units from its line, which makes the
        // shift about 3.3e-5, inside this tolerance. Points much farther away would need a wider
        // one.
        EXPECT_NEAR(fx, c.fx, 1e-4);
        EXPECT_NEAR(fy, c.fy, 1e-4);
    }
    EXPECT_NEAR(distance_point_to_line(0, 0, 10, 10, 0, 10), 5 * sqrt2, 1e-4);
    // The distance is to the infinite line, not the segment: y = 30 is far beyond the end at 10,
    // yet the result is the horizontal gap 5 - 2 = 3.
    EXPECT_DOUBLE_EQ(distance_point_to_line(2, 0, 2, 10, 5, 30), 3);
}

// The distance here is measured along the segment from end 1 to the foot of the perpendicular, not
// from the point to the line. It is negative before end 1.
struct projection_case {
    const char* name;
    double x1, y1, x2, y2, px, py;
    bool on_segment;
    double distance;
};

// The point (3, 5) over a segment from (0, 0) to (10, 0) gives 3, whatever its height. Both ends
// count as on the segment. Without a length there is no direction to project on; that row fixes
// the answer as off the segment with -4, which equals y1 - py.
TEST(GeometryLine, ProjectPointOnSegment)
{
    const projection_case cases[] = {
        {"over the segment", 0, 0, 10, 0, 3, 5, true, 3},
        {"over end 2", 0, 0, 10, 0, 10, -2, true, 10},
        {"beyond end 2", 0, 0, 10, 0, 15, 2, false, 15},
        {"before end 1", 0, 0, 10, 0, -4, 2, false, -4},
        {"on a vertical segment", 1, 1, 1, 5, 7, 4, true, 3},
        {"no length", 1, 1, 1, 1, 4, 5, false, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool on = !c.on_segment;
        double distance = -99, passed = 0;
        // The last argument is handed through to the third output untouched, and 42.5 is simply a
        // value that cannot arise from the geometry.
        project_point_on_segment(on, distance, passed, c.x1, c.y1, c.x2, c.y2, c.px, c.py, 42.5);
        EXPECT_EQ(on, c.on_segment);
        EXPECT_NEAR(distance, c.distance, 1e-9);
        EXPECT_EQ(passed, 42.5);
    }
}

// The region is a cylinder with flat ends, not a capsule: (-1, 0, 0) is just 1 away from A but is
// rejected even with a radius of 5. The end planes and the surface itself belong to it.
TEST(GeometryLine, PointNearSegment3d)
{
    const xyz_point a{0, 0, 0}, b{10, 0, 0};
    EXPECT_TRUE(point_near_segment_3d(a, b, {5, 1, 0}, 1.5));
    // 0.75 has an exact binary form, so the point lies on the surface without rounding and the
    // test really decides between <= and <.
    EXPECT_TRUE(point_near_segment_3d(a, b, {5, 0.75, 0}, 0.75));   // exactly on the cylinder
    EXPECT_FALSE(point_near_segment_3d(a, b, {5, 1, 0}, 0.5));
    EXPECT_FALSE(point_near_segment_3d(a, b, {-1, 0, 0}, 5));       // before A
    EXPECT_FALSE(point_near_segment_3d(a, b, {11, 0, 0}, 5));       // beyond B
    EXPECT_TRUE(point_near_segment_3d(a, b, {10, 0.5, 0}, 1));      // over B
    // A segment of no length is the ball around its end.
    EXPECT_TRUE(point_near_segment_3d({1, 1, 1}, {1, 1, 1}, {1, 1, 1.5}, 1));
    EXPECT_TRUE(point_near_segment_3d({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0));
    EXPECT_FALSE(point_near_segment_3d({1, 1, 1}, {1, 1, 1}, {1, 1, 3}, 1));
}

struct disc_case {
    const char* name;
    xyz_point p;
    double azimuth, tilt;
    double distance;
};

// Within the rim the distance is the height above the disc's plane; outside, it is the way to the
// rim. For the upright disc, (0, 3, 8) from the centre is 3 off the plane and 8 - 5 = 3 beyond the
// rim, giving sqrt(9 + 9). Turning a level disc about the vertical changes nothing.
TEST(GeometryLine, DistanceToDisc)
{
    // Discs of radius 5 around (10, 20, 30).
    const disc_case cases[] = {
        {"over the face", {11, 22, 33}, 0, 0, 3},
        {"under the face", {10, 20, 26}, 0, 0, 4},
        {"beyond the rim", {18, 20, 34}, 0, 0, 5},           // rho 8: sqrt(3^2 + 4^2)
        {"on the rim", {15, 20, 30}, 0, 0, 0},
        {"beside the rim in its plane", {10, 27, 30}, 0, 0, 2},
        {"turned about the vertical", {18, 20, 34}, 90, 0, 5},
        {"stood upright: face towards y", {10, 23, 31}, 0, 90, 3},
        {"stood upright: beyond the rim", {10, 23, 38}, 0, 90, std::sqrt(9.0 + 9.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(distance_to_disc(c.p.x, c.p.y, c.p.z, 10, 20, 30, c.azimuth, c.tilt, 5), c.distance, 1e-9);
    }
}

// Each value is weighted by 1 / distance squared. A distance of 0 would make its weight infinite,
// so that value is returned directly; when both are 0 the first one wins.
TEST(GeometryLine, InverseSquareBlend)
{
    EXPECT_DOUBLE_EQ(inverse_square_blend(10, 20, 1, 1), 15);
    EXPECT_DOUBLE_EQ(inverse_square_blend(10, 20, 1, 2), 12);  // (10 + 20/4) / (1 + 1/4)
    EXPECT_DOUBLE_EQ(inverse_square_blend(10, 20, 0, 2), 10);
    EXPECT_DOUBLE_EQ(inverse_square_blend(10, 20, 0, 0), 10);
    EXPECT_DOUBLE_EQ(inverse_square_blend(10, 20, 3, 0), 20);
    // The square of 1e200 is outside the range of a double, so both weights become 0. Dividing by
    // their sum would give NaN; the routine has to return 0 instead.
    EXPECT_EQ(inverse_square_blend(10, 20, 1e200, 1e200), 0);  // both weights vanish
}

// Numbers, ranges and records

TEST(GeometryNumbers, NegligibleReciprocalAndNull)
{
    EXPECT_TRUE(is_negligible(0));
    // The limit of 1e-7 is itself negligible, on both sides of zero.
    EXPECT_TRUE(is_negligible(1e-7));
    EXPECT_TRUE(is_negligible(-1e-7));
    EXPECT_FALSE(is_negligible(1.1e-7));
    EXPECT_FALSE(is_negligible(-2e-7));
    // A negligible value has the reciprocal 0 instead of a huge number, so a caller multiplying by
    // it drops the term.
    EXPECT_EQ(safe_reciprocal(1e-8), 0);
    EXPECT_EQ(safe_reciprocal(0), 0);
    EXPECT_DOUBLE_EQ(safe_reciprocal(4), 0.25);
    EXPECT_DOUBLE_EQ(safe_reciprocal(-2e-7), -5e6);

    EXPECT_EQ(null_value, -1e27);
    EXPECT_TRUE(is_null_value(null_value));
    // Null is recognised by a threshold, not by equality, and values far below null_value count
    // too. A null that has passed through a float, about -9.99999988e26, is therefore still
    // recognised. Real data must stay above the threshold.
    EXPECT_TRUE(is_null_value(-9.999991e26));
    EXPECT_TRUE(is_null_value(-1.7e308));
    EXPECT_FALSE(is_null_value(-9.99999e26));
    EXPECT_FALSE(is_null_value(-1e26));
    EXPECT_FALSE(is_null_value(0));
    EXPECT_FALSE(is_null_value(1e27));
}

TEST(GeometryNumbers, RangesAndOrder)
{
    EXPECT_TRUE(value_in_range(1, 1, 2));
    EXPECT_TRUE(value_in_range(2, 1, 2));
    EXPECT_FALSE(value_in_range(2.5, 1, 2));
    // A range given the wrong way round holds nothing; unlike the clipping limits, the ends are
    // not put in order first.
    EXPECT_FALSE(value_in_range(1.5, 2, 1));

    double lo = 0, hi = 0;
    // The range starts inside out, with the minimum above the maximum, so the first value replaces
    // both. This call must come before the first update; if no value follows, the range stays
    // inside out.
    init_min_max(lo, hi);
    EXPECT_EQ(lo, 1e27);
    EXPECT_EQ(hi, -1e27);
    update_min_max(lo, hi, 5);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 5);
    for (double x : {3.0, 8.0, -2.0, 4.0}) update_min_max(lo, hi, x);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 8);

    order_min_max(lo, hi, 9, -3);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 9);
    order_min_max(lo, hi, 1, 2);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
}

struct round_case {
    double min, max, interval, rounded_min, rounded_max;
};

// The minimum goes down and the maximum up to a multiple of the interval: -25..-5 by 10 becomes
// -30..0, so negative values must be floored and not truncated. Multiples stay where they are, an
// interval of 0 changes nothing, and 12..12 by 5 opens to 10..15.
TEST(GeometryNumbers, RoundRangeOutwardToInterval)
{
    const round_case cases[] = {
        {3, 47, 10, 0, 50},        {0, 100, 10, 0, 100},     {-3, 47, 10, -10, 50},
        {-25, -5, 10, -30, 0},     {12, 12, 5, 10, 15},      {3, 47, 0, 3, 47},
        {3, 47, -10, 0, 50},       // a negative interval spaces the same
        {0.05, 0.25, 0.1, 0, 0.3}, {1234, 5678, 1000, 1000, 6000},
        {20, 10, 5, 20, 20},       // max below min: max becomes min
    };
    for (const auto& c : cases) {
        double lo = c.min, hi = c.max;
        round_range_to_interval(lo, hi, c.interval);
        EXPECT_NEAR(lo, c.rounded_min, 1e-12) << c.min << ".." << c.max << " by " << c.interval;
        EXPECT_NEAR(hi, c.rounded_max, 1e-12) << c.min << ".." << c.max << " by " << c.interval;
    }
    // A fine interval over a long range is reached by counting, not stepping.
    double lo = 0.5e-6, hi = 1e9;
    round_range_to_interval(lo, hi, 1e-6);
    EXPECT_NEAR(lo, 0, 1e-12);
    EXPECT_NEAR(hi, 1e9, 1e-3);
    // Rounding may move the end a little, but never below the original maximum, or the largest
    // value would fall outside the range.
    EXPECT_GE(hi, 1e9);
}

// A row applies to steps strictly greater than above, up to and including the next row's
// threshold.
struct axis_row {
    double above, fine, coarse;
};

TEST(GeometryAxis, IntervalTableAtItsThresholds)
{
    const axis_row rows[] = {
        {0.0001, 0.0002, 0.001},   {0.0002, 0.00025, 0.001},  {0.00025, 0.0005, 0.002},
        {0.0005, 0.001, 0.005},    {0.001, 0.002, 0.01},      {0.002, 0.0025, 0.01},
        {0.0025, 0.005, 0.025},    {0.005, 0.01, 0.05},       {0.01, 0.02, 0.1},
        {0.02, 0.025, 0.1},        {0.025, 0.05, 0.25},       {0.05, 0.1, 0.5},
        {0.1, 0.2, 1},             {0.2, 0.25, 1},            {0.25, 0.5, 2},
        {0.5, 1, 5},               {1, 2, 10},                {2, 5, 25},
        {5, 10, 50},               {10, 20, 100},             {20, 25, 100},
        {25, 50, 200},             {50, 100, 500},            {100, 200, 1000},
        {200, 250, 1000},          {250, 500, 2000},          {500, 1000, 5000},
        {1000, 2000, 10000},       {2000, 2500, 10000},       {2500, 5000, 20000},
        {5000, 10000, 50000},      {10000, 20000, 100000},    {20000, 25000, 100000},
        {25000, 50000, 200000},    {50000, 100000, 500000},   {100000, 200000, 1000000},
        {200000, 250000, 1000000}, {250000, 500000, 2000000}, {500000, 1000000, 5000000},
    };
    const size_t n = std::size(rows);
    // The factor 1.001 is small enough to stay below the next threshold. Exactly at the first
    // threshold no row applies, and the answer is the step itself, 0.0001, with five steps as the
    // coarse interval.
    for (size_t r = 0; r < n; ++r) {
        SCOPED_TRACE(::testing::Message() << "threshold " << rows[r].above);
        double fine = 0, coarse = 0;
        // One division: the step is the range itself. Just above the
        // threshold the row applies ...
        choose_axis_intervals(1, fine, coarse, 0, rows[r].above * 1.001);
        EXPECT_EQ(fine, rows[r].fine);
        EXPECT_EQ(coarse, rows[r].coarse);
        // ... exactly at it the row before holds.
        choose_axis_intervals(1, fine, coarse, 0, rows[r].above);
        if (r == 0) {
            EXPECT_EQ(fine, 0.0001);
            EXPECT_EQ(coarse, 0.0005);
        } else {
            EXPECT_EQ(fine, rows[r - 1].fine);
            EXPECT_EQ(coarse, rows[r - 1].coarse);
        }
    }
}

struct axis_case {
    int divisions;
    double min, max, fine, coarse;
};

// The step is the absolute range divided by the number of divisions, then looked up in the table.
// 100 / 50 = 2 is not above the threshold of 2 and gives 2 and 10, while 101 / 50 = 2.02 moves on
// to 5 and 25.
TEST(GeometryAxis, TypicalRangesAndSmallSteps)
{
    const axis_case cases[] = {
        {50, 0, 100, 2, 10},
        {50, 0, 101, 5, 25},
        {50, 100, 0, 2, 10},                // reversed range
        {0, 0, 100, 1, 1},                  // no divisions
        {50, 7, 7, 1, 5},                   // no range: step 1
        {10, 0, 5e-4, 5e-5, 2.5e-4},         // below the table: step and 5 steps
        {1, 0, 3e6, 1000000, 5000000},      // above the table: its last row
        {10, -300, 200, 50, 200},           // step 50 keeps the row of 25
    };
    for (const auto& c : cases) {
        double fine = 0, coarse = 0;
        choose_axis_intervals(c.divisions, fine, coarse, c.min, c.max);
        // The expected values run from 5e-5 to 5e6, so the tolerance is relative to each of them.
        EXPECT_NEAR(fine, c.fine, c.fine * 1e-12) << c.divisions << " over " << c.min << ".." << c.max;
        EXPECT_NEAR(coarse, c.coarse, c.coarse * 1e-12) << c.divisions << " over " << c.min << ".." << c.max;
    }
}

struct spectrum_case {
    double value;
    int32_t colour;
};

// The colours form five bands of 256 indices: red falls, green rises, blue falls, red rises, green
// falls. The middle of 0..1 is 0.5 * 1279 = 639.5, truncated to 639; that is 127 into the third
// band, so blue is 255 - 127 = 128. Neighbouring bands share their border colour, as at 255 and
// 256.
TEST(GeometrySpectrum, BandsEndsAndMiddle)
{
    EXPECT_EQ(spectrum_colour(5, 5, 0), 0);  // no range: black
    // Over 0..1: the minimum, the middle (index 639) and the maximum.
    EXPECT_EQ(spectrum_colour(0, 0, 1), 0xFF00FF);  // magenta
    EXPECT_EQ(spectrum_colour(0.5, 0, 1), rgb(0, 255, 128));
    EXPECT_EQ(spectrum_colour(1, 0, 1), 0x0000FF);  // red
    EXPECT_EQ(spectrum_colour(250, 100, 300), rgb(0, 255, 128));

    // With a range of 1279 the value i + 0.5 lands on index i.
    const spectrum_case cases[] = {
        {0, rgb(255, 0, 255)},       {100, rgb(155, 0, 255)},
        {255, rgb(0, 0, 255)},       {256, rgb(0, 0, 255)},     {300, rgb(0, 44, 255)},
        {511, rgb(0, 255, 255)},     {512, rgb(0, 255, 255)},   {600, rgb(0, 255, 167)},
        {767, rgb(0, 255, 0)},       {768, rgb(0, 255, 0)},     {900, rgb(132, 255, 0)},
        {1023, rgb(255, 255, 0)},    {1024, rgb(255, 255, 0)},  {1100, rgb(255, 179, 0)},
        {1279, rgb(255, 0, 0)},      {1280, 255},               {5000, 255},
    };
    // Adding 0.5 puts the value in the middle of its index, so a small rounding error in the
    // scaling cannot push the truncation to the neighbour.
    for (const auto& c : cases) EXPECT_EQ(spectrum_colour(c.value + 0.5, 0, 1279), c.colour) << "index " << c.value;
    // Below the minimum the index is truncated towards zero.
    EXPECT_EQ(spectrum_colour(-0.5, 0, 1279), rgb(255, 0, 255));     // index 0
    EXPECT_EQ(spectrum_colour(-1.5, 0, 1279), rgb(255, 0, 255));     // index -1
    EXPECT_EQ(spectrum_colour(-9990.5, 0, 1279), rgb(255, 0, 255));  // index -9990
    EXPECT_EQ(spectrum_colour(-9991.5, 0, 1279), 255);               // index -9991: red
    // An index this large fits no integer type, and converting it would be undefined behaviour, so
    // the limits have to be tested while it is still a double. Both extremes end in red, even the
    // one below the minimum.
    EXPECT_EQ(spectrum_colour(1e300, 0, 1), 255);
    EXPECT_EQ(spectrum_colour(-1e300, 0, 1), 255);
}

// The colours are random, so only their limits can be tested, over many draws. ASSERT stops at the
// first bad colour instead of reporting up to 2000 of them; the last check keeps the top byte
// empty.
TEST(GeometrySpectrum, RandomColourComponentsStayBelow255)
{
    for (int i = 0; i < 2000; ++i) {
        const int32_t c = random_colour();
        ASSERT_GE(c, 0);
        ASSERT_LE(c & 0xFF, 254);
        ASSERT_LE((c >> 8) & 0xFF, 254);
        ASSERT_LE((c >> 16) & 0xFF, 254);
        ASSERT_EQ(c >> 24, 0);
    }
}

TEST(GeometryRecords, FillersAndDefaultLine)
{
    const xy_point p = make_point_2d(1.5, -2);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2);
    const xyz_point q = make_point_3d(1, 2, 3);
    EXPECT_EQ(q.z, 3);
    const xyzg_point g = make_xyzg_point(1, 2, 3, null_value);
    EXPECT_EQ(g.x, 1);
    EXPECT_EQ(g.g, null_value);

    // The arguments come as colour, width, style, while the record is read by name. Three
    // different values are used so that an exchange of two arguments is noticed.
    const TLineTypeRec line = make_line_type(rgb(1, 2, 3), 4, 2);
    EXPECT_EQ(line.style, 2);
    EXPECT_EQ(line.width, 4);
    EXPECT_EQ(line.colour, 0x030201);

    // The background colour comes before the foreground. rgb(255, 255, 0) is 0x00FFFF because red
    // sits in the lowest byte.
    const TPatternFillRec pattern = make_pattern(7, rgb(255, 255, 0), 0x123456, 2.5, 3);
    EXPECT_EQ(pattern.number, 7);
    EXPECT_EQ(pattern.background, 0x00FFFF);
    EXPECT_EQ(pattern.foreground, 0x123456);
    EXPECT_EQ(pattern.density, 2.5);
    EXPECT_EQ(pattern.thickness, 3);

    EXPECT_EQ(default_line_type.style, 0);
    EXPECT_EQ(default_line_type.width, 1);
    EXPECT_EQ(default_line_type.colour, 0);
}

}  // namespace
