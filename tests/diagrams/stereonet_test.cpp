// The stereonet's projections, rake conversion and great circles, on
// hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>

#include "diagrams/stereonet.h"
#include "tests/diagrams/stereonet_test_support.h"

namespace {

using stereonet_test::deg;

} // namespace

TEST(Stereonet, TheTwoProjections)
{
    // The pole of strike 0, dip 30 (right-hand rule): trend 270, colatitude 30.
    const xy_point schmidt = stereo_project(true, 30 * deg, 270 * deg);
    EXPECT_NEAR(schmidt.x, 318.48, 0.01);
    EXPECT_NEAR(schmidt.y, 500, 1e-3);
    const xy_point wulff = stereo_project(false, 30 * deg, 270 * deg);
    EXPECT_NEAR(wulff.x, 366.03, 0.01);
    // A horizontal line: inside the drawn primitive on the Schmidt net.
    EXPECT_NEAR(std::hypot(stereo_project(true, 90 * deg, 0).x - 500, stereo_project(true, 90 * deg, 0).y - 500),
                495.93, 0.01);
    EXPECT_NEAR(stereo_project(false, 90 * deg, 0).y, 1000, 0.01);
}

TEST(Stereonet, RakesBecomeLines)
{
    struct rake_case {
        double dip_direction, dip, rake;  // degrees
        double trend, plunge;             // degrees
    };
    // A rake of 0 lies along the strike (dip direction - 90) and is
    // horizontal; a rake of 90 runs down the dip, as do the rakes a hair
    // either side of it.
    const rake_case cases[] = {
        {90, 30, 0, 0, 0},
        {90, 30, 90, 90, 30},
        {90, 30, 89.995, 90, 30},
        {90, 30, 90.005, 90, 30},
        {180, 60, 30, 90 + std::atan(std::tan(30 * deg) * std::cos(60 * deg)) / deg,
         std::asin(std::sin(60 * deg) * std::sin(30 * deg)) / deg},
    };
    for (const rake_case& c : cases) {
        double azimuth = c.dip_direction * deg, dip = c.dip * deg;
        rake_to_line(azimuth, dip, c.rake * deg);
        // The constants of the conversion (1.5708, 6.282) hold it to about
        // a tenth of a degree.
        const double off = std::fmod(azimuth / deg - c.trend + 540, 360) - 180;
        EXPECT_NEAR(off, 0, 0.1) << c.rake;
        EXPECT_NEAR(90 - dip / deg, c.plunge, 0.1) << c.rake;
    }
}
