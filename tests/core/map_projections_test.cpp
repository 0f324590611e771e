// Map projections and survey text forms. UTM is checked against PROJ's
// cs2cs run on the same ellipsoid axes and eccentricities; the survey
// routines against small hand-worked tables.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/map_projections.h"

namespace {

// Ellipsoids

struct ellipsoid_case {
    int code;
    const char* name;
    // The semi-major axis in metres and the square of the eccentricity, not the flattening; the
    // flattening cs2cs needs is worked out from e2 in ellipsoid_args.
    double a, e2;
};

TEST(MapProjectionEllipsoid, TableByCode)
{
    const ellipsoid_case cases[] = {
        {1, "Airy", 6377563, 0.00667054},
        {3, "Bessel 1841", 6377397, 0.006674372},
        {4, "Bessel 1841 (Nambia)", 6377484, 0.006674372},
        {5, "Clarke 1866 (NAD-27)", 6378206, 0.006768658},
        {7, "Everest", 6377276, 0.006637847},
        {11, "GRS 1980", 6378137, 0.00669438},
        {13, "Hough", 6378270, 0.00672267},
        {17, "Modified Everest", 6377304, 0.006637847},
        {22, "WGS-72", 6378135, 0.006694318},
        {23, "WGS-84 (NAD-83)", 6378137, 0.00669438},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Exact comparison is right here: the numbers are looked up, not computed, and the same
        // decimal literal gives the same double.
        EXPECT_EQ(ellipsoid_semi_major_axis(c.code), c.a);
        EXPECT_EQ(ellipsoid_eccentricity_squared(c.code), c.e2);
        EXPECT_EQ(ellipsoid_name(c.code), c.name);
    }
    // The table above samples the codes, and this loop asks that each code up to ellipsoid_count
    // has a name. The next test expects 24 to be unknown, so a new ellipsoid at that code means
    // changing both tests.
    for (int code = 1; code <= ellipsoid_count; ++code) EXPECT_FALSE(ellipsoid_name(code).empty()) << code;
}

TEST(MapProjectionEllipsoid, UnknownCodeIsAnErrorNotADivisionByZero)
{
    // Both sides of the valid range: 0 and 24 lie directly beside it, -1 and 1000 further out. An
    // unknown code yields 0.0 for the axis and for e2, so callers must look at the returned bool
    // rather than divide by these.
    for (int code : {0, -1, 24, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ellipsoid_semi_major_axis(code), 0.0);
        EXPECT_EQ(ellipsoid_eccentricity_squared(code), 0.0);
        EXPECT_EQ(ellipsoid_name(code), "");

        // A different impossible start value for each output, so that a refused call which still
        // wrote something, or mixed two outputs up, shows in the comparisons below.
        double easting = -1, northing = -2;
        std::string band = "?";
        int zone = -3, meridian = -4;
        // Longitude 10 and latitude 50 are ordinary values, which leaves the ellipsoid code as the
        // reason for the refusal.
        EXPECT_FALSE(latlon_to_utm(code, true, 0, 10, 50, true, easting, northing, band, zone, meridian));
        EXPECT_EQ(easting, -1);
        EXPECT_EQ(northing, -2);
        EXPECT_EQ(band, "?");
        EXPECT_EQ(zone, -3);
        EXPECT_EQ(meridian, -4);

        double longitude = -5, latitude = -6;
        EXPECT_FALSE(utm_to_latlon(code, 32, true, 500000, 5000000, true, longitude, latitude));
        EXPECT_EQ(longitude, -5);
        EXPECT_EQ(latitude, -6);
    }
}

TEST(MapProjectionUtm, NonFiniteInputIsRefused)
{
    double easting = -1, northing = -2;
    std::string band;
    int zone = 0, meridian = 0;
    // Code 23 is valid, so the refusal must come from the coordinate: first a longitude that is
    // not a number, then an infinite latitude.
    EXPECT_FALSE(latlon_to_utm(23, true, 0, NAN, 50, true, easting, northing, band, zone, meridian));
    EXPECT_FALSE(latlon_to_utm(23, true, 0, 10, INFINITY, true, easting, northing, band, zone, meridian));
    EXPECT_EQ(easting, -1);
    // Zones count from 1, which leaves 0 free to mean that there is no zone.
    EXPECT_EQ(utm_zone_from_longitude(NAN), 0);
}

// Zones and bands

TEST(MapProjectionZone, FromLongitude)
{
    // Zones are six degrees wide from -180, and an edge belongs to the zone east of it: -174 gives
    // (-174 + 180) / 6 + 1 = 2. This function does not wrap its argument, so 180 gives 61;
    // latlon_to_utm brings the longitude into range first and gives zone 1 for the same place.
    const std::pair<double, int> cases[] = {
        {-180, 1}, {-174.0001, 1}, {-174, 2}, {-105, 13}, {-0.5, 30}, {0, 31}, {5.999, 31},
        {6, 32},   {179.9, 60},    {180, 61},
    };
    for (const auto& [longitude, zone] : cases) EXPECT_EQ(utm_zone_from_longitude(longitude), zone) << longitude;
}

TEST(MapProjectionZone, LatitudeBandsAtTheirEdges)
{
    const std::pair<double, const char*> cases[] = {
        {-80.1, "Z"}, {-80, "C"},   {-72.0001, "C"}, {-72, "D"}, {-64, "E"}, {-56, "F"},
        {-48, "G"},   {-40, "H"},   {-33, "H"},      {-32, "J"}, {-24, "K"}, {-16, "L"},
        {-8, "M"},    {-1e-9, "M"}, {0, "N"},        {8, "P"},   {16, "Q"},  {24, "R"},
        {32, "S"},    {40, "T"},    {48, "U"},       {56, "V"},  {64, "W"},  {71.9999, "W"},
        {72, "X"},    {84, "X"},    {84.5, "Z"},     {90, "Z"},  {NAN, "Z"},
    };
    for (const auto& [latitude, band] : cases) EXPECT_EQ(utm_latitude_band(latitude), band) << latitude;
}

struct auto_zone_case {
    double longitude, latitude;
    // The zone expected when latlon_to_utm picks it itself; the meridian and the band are derived
    // from the same row in the loop.
    int zone;
};

TEST(MapProjectionZone, AutomaticZoneWithNorwayAndSvalbardExceptions)
{
    // The rows come in pairs on either side of an edge, since a wrong < or <= shows there and
    // nowhere else. In the wrapped rows 540 becomes -180, zone 1, and -545 becomes 175, zone 60.
    // The last row matters too: latitude 84 is still band X, but the Svalbard exception has
    // already ended, so longitude 10 falls back to zone 32.
    const auto_zone_case cases[] = {
        // Plain zones and longitudes brought into -180..180 first.
        {-105, 0, 13},
        {-180, 0, 1},
        {179.999, 0, 60},
        {180, 0, 1},
        {190, 10, 2},
        {-190, 10, 59},
        {540, 10, 1},
        {-545, 10, 60},
        // Norway: 56 <= lat < 64 and 3 <= lon < 12.
        {2.999, 60, 31},
        {3, 60, 32},
        {11.999, 60, 32},
        {12, 60, 33},
        {5, 55.999, 31},
        {5, 56, 32},
        {5, 63.999, 32},
        {5, 64, 31},
        // Svalbard: 72 <= lat < 84.
        {10, 71.999, 32},
        {10, 72, 33},
        {-0.001, 75, 30},
        {0, 75, 31},
        {8.999, 75, 31},
        {9, 75, 33},
        {20.999, 75, 33},
        {21, 75, 35},
        {32.999, 75, 35},
        {33, 75, 37},
        {41.999, 75, 37},
        {42, 75, 38},
        {10, 83.999, 33},
        {10, 84, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lon " << c.longitude << " lat " << c.latitude);
        double easting = 0, northing = 0;
        std::string band;
        int zone = 0, meridian = 0;
        // The given zone, 99, is not a real one. With the automatic choice switched on it must be
        // ignored, and a result based on it would fail the checks below.
        ASSERT_TRUE(latlon_to_utm(23, true, 99, c.longitude, c.latitude, true, easting, northing, band,
                                  zone, meridian));
        EXPECT_EQ(zone, c.zone);
        // Zone 1 is centred on -177 and each further zone lies 6 degrees east, so zone 13 has 6 *
        // 13 - 183 = -105. In the exception areas the meridian must follow the widened zone, not
        // the plain one.
        EXPECT_EQ(meridian, 6 * c.zone - 183);
        EXPECT_EQ(band, utm_latitude_band(c.latitude));
    }
}

TEST(MapProjectionZone, GivenZoneIsKept)
{
    double easting = 0, northing = 0;
    std::string band;
    int zone = 0, meridian = 0;
    // Longitude 5 at latitude 60 lies in the Norway exception, where the automatic choice would be
    // zone 32. The false flag must switch that exception off as well and keep 31.
    ASSERT_TRUE(latlon_to_utm(23, false, 31, 5, 60, true, easting, northing, band, zone, meridian));
    EXPECT_EQ(zone, 31);
    EXPECT_EQ(meridian, 3);
    EXPECT_EQ(band, "V");
    EXPECT_GT(easting, 500000);  // east of the central meridian 3
}

// Forward projection: fixed points

TEST(MapProjectionUtm, EquatorOnTheCentralMeridian)
{
    // Started at -1 because the expected northing is 0: an output left unwritten could otherwise
    // pass.
    double easting = -1, northing = -1;
    std::string band;
    int zone = 0, meridian = 0;
    ASSERT_TRUE(latlon_to_utm(23, true, 0, -105, 0, true, easting, northing, band, zone, meridian));
    EXPECT_EQ(zone, 13);
    EXPECT_EQ(meridian, -105);
    EXPECT_EQ(band, "N");
    // On the central meridian the easting is the false easting of 500000 alone, and on the equator
    // the northing is 0, so the series terms have nothing to add and the tolerance can be tiny.
    EXPECT_NEAR(easting, 500000, 1e-9);
    EXPECT_NEAR(northing, 0, 1e-9);
}

TEST(MapProjectionUtm, SouthernHemisphereGetsFalseNorthing)
{
    double easting = 0, northing = 0;
    std::string band;
    int zone = 0, meridian = 0;
    ASSERT_TRUE(latlon_to_utm(23, true, 0, 151, -33, true, easting, northing, band, zone, meridian));
    EXPECT_EQ(zone, 56);
    EXPECT_EQ(band, "H");
    // At 33 degrees south the equator is about 3.65 million metres away, so the northing should be
    // near 10000000 - 3650000 = 6350000. Without the false northing it would be negative and fail
    // the lower bound.
    EXPECT_GT(northing, 6000000);
    EXPECT_LT(northing, 10000000);
}

TEST(MapProjectionUtm, LongitudeOutsideRangeMatchesItsTwin)
{
    std::string band1, band2;
    double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    int z1 = 0, z2 = 0, m1 = 0, m2 = 0;
    // 190.25 - 360 = -169.75, so both calls describe one place, in zone 2. The wrapping has to
    // happen before the zone and the offset from the meridian are worked out, or the two eastings
    // would differ.
    ASSERT_TRUE(latlon_to_utm(14, true, 0, 190.25, 10, true, e1, n1, band1, z1, m1));
    ASSERT_TRUE(latlon_to_utm(14, true, 0, -169.75, 10, true, e2, n2, band2, z2, m2));
    EXPECT_EQ(z1, z2);
    EXPECT_NEAR(e1, e2, 1e-6);
    EXPECT_NEAR(n1, n2, 1e-6);
}

// US survey feet

TEST(MapProjectionUtm, UsSurveyFeetOutAndIn)
{
    double easting = 0, northing = 0;
    std::string band;
    int zone = 0, meridian = 0;
    ASSERT_TRUE(latlon_to_utm(23, true, 0, -105, 0, false, easting, northing, band, zone, meridian));
    // The factor is 3937/1200, the US survey foot: 500000 m is 1640416.667 ft. The international
    // foot of 0.3048 m would give 1640419.948, more than three feet off, so the tolerance tells
    // the two apart.
    EXPECT_NEAR(easting, 500000 * 3.2808333333333333, 1e-6);
    EXPECT_NEAR(northing, 0, 1e-9);
    double longitude = 0, latitude = 0;
    // The units flag here describes the grid coordinates going in. The feet must be turned into
    // metres before the false easting is taken off.
    ASSERT_TRUE(utm_to_latlon(23, 13, true, easting, northing, false, longitude, latitude));
    EXPECT_NEAR(longitude, -105, 1e-12);
    EXPECT_NEAR(latitude, 0, 1e-12);

    // Away from the meridian: feet are the metres times 3937/1200, and
    // feet read back give the same place.
    double em = 0, nm = 0, ef = 0, nf = 0;
    ASSERT_TRUE(latlon_to_utm(5, true, 0, -97.3, 38.2, true, em, nm, band, zone, meridian));
    ASSERT_TRUE(latlon_to_utm(5, true, 0, -97.3, 38.2, false, ef, nf, band, zone, meridian));
    EXPECT_NEAR(ef, em * 3937.0 / 1200.0, 1e-6);
    EXPECT_NEAR(nf, nm * 3937.0 / 1200.0, 1e-6);
    double metre_longitude = 0, metre_latitude = 0;
    ASSERT_TRUE(utm_to_latlon(5, zone, true, ef, nf, false, longitude, latitude));
    ASSERT_TRUE(utm_to_latlon(5, zone, true, em, nm, true, metre_longitude, metre_latitude));
    // Feet and metres go through the same inverse series and share its error, so they must agree
    // to 1e-11. The comparison with the starting point below includes the series' own error and is
    // allowed 1e-8.
    EXPECT_NEAR(longitude, metre_longitude, 1e-11);
    EXPECT_NEAR(latitude, metre_latitude, 1e-11);
    EXPECT_NEAR(longitude, -97.3, 1e-8);
    EXPECT_NEAR(latitude, 38.2, 1e-8);
}

// Forward and back against cs2cs

struct cs2cs_case {
    int code;
    double a, e2;  // the values of the ellipsoid table, written out here
    int zone;
    // Adds +south for cs2cs and is passed negated to utm_to_latlon, whose flag means north.
    bool south;
    // Their sign must agree with south, as latlon_to_utm decides on the false northing from the
    // latitude while cs2cs goes by its +south option.
    std::vector<double> latitudes;
};

using lonlat = std::pair<double, double>;

// Seventeen significant digits are enough for a double to be read back unchanged, so passing
// numbers to cs2cs as text adds no rounding of its own.
std::string number_text(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// cs2cs is given the axis and the reciprocal flattening, with f = 1 - sqrt(1 - e2). For e2 =
// 0.00669438 that is f = 0.00335281 and 1/f = 298.257. A sphere, with e2 = 0, would divide by zero
// here; the ellipsoids in the cases have e2 above zero.
QStringList ellipsoid_args(double a, double e2)
{
    const double flattening = 1 - std::sqrt(1 - e2);
    return {QString::fromStdString("+a=" + number_text(a)),
            QString::fromStdString("+rf=" + number_text(1 / flattening))};
}

// Runs cs2cs on the pairs and reads the first two numbers of each output
// line; false with a reason when the run or an output line fails.
bool run_cs2cs(const QStringList& args, const std::vector<lonlat>& input, std::vector<lonlat>& output,
               std::string& error)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable("cs2cs"), args);
    if (!process.waitForStarted(30000)) {
        error = "cs2cs did not start";
        return false;
    }
    std::string text;
    for (const auto& [x, y] : input) text += number_text(x) + " " + number_text(y) + "\n";
    process.write(text.data(), static_cast<qint64>(text.size()));
    // Closing the input tells cs2cs that no more points follow. Without it the program would go on
    // waiting for lines and the wait below would run into its time limit.
    process.closeWriteChannel();
    // The exit code has a meaning once the process has ended, so the wait has to come first in the
    // condition.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        error = "cs2cs failed: " + process.readAllStandardError().toStdString();
        return false;
    }
    std::istringstream lines(process.readAllStandardOutput().toStdString());
    std::string line;
    output.clear();
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        lonlat pair;
        // The first two fields are taken and the rest of the line, such as the height cs2cs
        // appends, is left unread. A point that cs2cs cannot project is printed as text rather
        // than numbers, fails to parse here and ends the run with an error.
        if (!(fields >> pair.first >> pair.second)) {
            error = "cs2cs output line not understood: " + line;
            return false;
        }
        output.push_back(pair);
    }
    // The callers match output to input by index, so a missing or additional line would compare
    // different points with each other.
    if (output.size() != input.size()) {
        error = "cs2cs gave " + std::to_string(output.size()) + " lines for " + std::to_string(input.size());
        return false;
    }
    return true;
}

// Brings a difference of longitudes to the nearest turn, between -180 and 180. Two results for the
// date line, 180 and -180, differ by 360 and become 0; 359.9999 becomes -0.0001.
double wrapped_degrees(double difference)
{
    return std::remainder(difference, 360.0);
}

// cs2cs projects with an exact transverse Mercator; our series stops at
// the third power of e2 in the meridian arc, whose error depends on the
// latitude only and peaks near 70 degrees: 0.96 mm on GRS 1980, 1.02 mm
// on the most eccentric ellipsoid, Clarke 1880.
TEST(MapProjectionUtm, AgreesWithCs2csWithinAMillimetre)
{
    if (QStandardPaths::findExecutable("cs2cs").isEmpty())
        GTEST_SKIP() << "cs2cs (PROJ) is not installed; the comparison with it is skipped";

    const cs2cs_case cases[] = {
        {1, 6377563, 0.00667054, 30, false, {50, 52.5, 55, 58.7}},
        {3, 6377397, 0.006674372, 33, false, {45, 48.3, 60}},
        {5, 6378206, 0.006768658, 14, false, {25, 35.1, 49}},
        {6, 6378249, 0.006803511, 36, true, {-5, -20, -34.2}},
        {7, 6377276, 0.006637847, 44, false, {8, 20, 30.5}},
        {11, 6378137, 0.00669438, 10, false, {72, 80, 84}},
        {13, 6378270, 0.00672267, 1, true, {-15, -40}},
        {14, 6378388, 0.00672267, 21, true, {-0.5, -30, -45, -55}},
        {15, 6378245, 0.006693422, 37, false, {56, 70, 80}},
        {22, 6378135, 0.006694318, 60, false, {0.25, 45}},
        {23, 6378137, 0.00669438, 13, false, {0, 0.5, 40}},
        {23, 6378137, 0.00669438, 56, true, {-10, -33.87, -43, -79.9}},
    };
    // Offsets from the central meridian in degrees, out to both edges of a zone. At +3 the point
    // already belongs to the next zone by the automatic rule, so the forward call below passes the
    // zone explicitly.
    const double offsets[] = {-3, -2.2, -0.5, 0, 1.25, 2.5, 3};

    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ellipsoid " << c.code << " zone " << c.zone);
        // cs2cs works from the numbers in the case and our functions from the code, so a
        // difference between the two would look like a projection error. ASSERT stops before cs2cs
        // is run on the wrong ellipsoid.
        ASSERT_EQ(ellipsoid_semi_major_axis(c.code), c.a);
        ASSERT_EQ(ellipsoid_eccentricity_squared(c.code), c.e2);
        const int meridian = 6 * c.zone - 183;
        std::vector<lonlat> points;
        for (double latitude : c.latitudes)
            for (double offset : offsets) points.push_back({meridian + offset, latitude});

        // The utm projection of PROJ brings the scale 0.9996 and the false easting of 500000 with
        // it, and +south adds the false northing of 10000000. The ellipsoid arguments replace its
        // default figure of the earth.
        QStringList utm = {"+proj=utm", QString("+zone=%1").arg(c.zone)};
        if (c.south) utm << "+south";
        utm << ellipsoid_args(c.a, c.e2);
        const QStringList geographic = QStringList{"+proj=longlat"} + ellipsoid_args(c.a, c.e2);

        std::vector<lonlat> projected;
        std::string error;
        // Six decimals of a metre keep the rounding of the printed text far below the tolerance of
        // 1e-3.
        ASSERT_TRUE(run_cs2cs(QStringList{"-f", "%.6f"} + geographic + QStringList{"+to"} + utm, points,
                              projected, error))
            << error;
        for (size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "lon " << points[i].first << " lat " << points[i].second);
            double easting = 0, northing = 0;
            std::string band;
            int zone = 0, out_meridian = 0;
            ASSERT_TRUE(latlon_to_utm(c.code, false, c.zone, points[i].first, points[i].second, true, easting,
                                      northing, band, zone, out_meridian));
            EXPECT_EQ(out_meridian, meridian);
            EXPECT_NEAR(easting, projected[i].first, 1e-3);
            EXPECT_NEAR(northing, projected[i].second, 1e-3);
        }

        // Back: cs2cs and our inverse of the same grid coordinates.
        std::vector<lonlat> geodetic;
        // The inverse starts from the coordinates cs2cs produced, not from ours, so an error of
        // our forward series cannot cancel one in the inverse. One millimetre is about 9e-9
        // degrees, hence twelve decimals.
        ASSERT_TRUE(run_cs2cs(QStringList{"-f", "%.12f"} + utm + QStringList{"+to"} + geographic, projected,
                              geodetic, error))
            << error;
        for (size_t i = 0; i < projected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "E " << projected[i].first << " N " << projected[i].second);
            double longitude = 0, latitude = 0;
            ASSERT_TRUE(utm_to_latlon(c.code, c.zone, !c.south, projected[i].first, projected[i].second, true,
                                      longitude, latitude));
            // Length of a degree on the equator, 2 pi * 6378137 / 360, rounded. It scales
            // differences that are nearly zero, so the same value serves for the other ellipsoids.
            const double metres_per_degree = 111320;
            const double cos_latitude = std::cos(geodetic[i].second * 0.017453292519943295);
            // Meridians draw together towards the poles: at latitude 84 the cosine is about 0.105,
            // and a degree of longitude covers roughly a tenth of its length at the equator.
            // Without the factor the limit of a millimetre would be far too strict there.
            EXPECT_NEAR(wrapped_degrees(longitude - geodetic[i].first) * metres_per_degree * cos_latitude, 0,
                        1e-3);
            EXPECT_NEAR((latitude - geodetic[i].second) * metres_per_degree, 0, 1e-3);
        }
    }
}

// Forward then back on every ellipsoid, both hemispheres, inside 3
// degrees of the central meridian. The longitude error is taken as arc
// on the ground (times the cosine of the latitude): near the poles a
// degree of longitude is short, and the series' error there is a
// fraction of a millimetre in longitudes of about 1e-8 degrees.
TEST(MapProjectionUtm, RoundTripWithinTenNanodegrees)
{
    const double latitudes[] = {-79.5, -61, -33.3, -8, -0.2, 0, 0.2, 12.5, 37, 51.4, 66, 83.9};
    const double offsets[] = {-3, -1.7, 0, 0.4, 2.9, 3};
    for (int code = 1; code <= ellipsoid_count; ++code) {
        // Moves the zone along with the ellipsoid code and stays within 1 to 60. Code 17 gives 119
        // % 60 = 59 and so zone 60, whose meridian is 177; the offset 3 then puts a point on
        // longitude 180, where wrapped_degrees is needed.
        const int given_zone = 1 + (code * 7) % 60;
        const int meridian = 6 * given_zone - 183;
        for (double latitude : latitudes) {
            for (double offset : offsets) {
                const double longitude = meridian + offset;
                SCOPED_TRACE(::testing::Message() << "ellipsoid " << code << " lon " << longitude << " lat "
                                                  << latitude);
                double easting = 0, northing = 0;
                std::string band;
                int zone = 0, out_meridian = 0;
                ASSERT_TRUE(latlon_to_utm(code, false, given_zone, longitude, latitude, true, easting, northing,
                                          band, zone, out_meridian));
                double back_longitude = 0, back_latitude = 0;
                // Zero counts as north, which must match the forward call: it adds no false
                // northing on the equator, and reading that northing as southern would land about
                // 90 degrees away.
                ASSERT_TRUE(utm_to_latlon(code, zone, latitude >= 0, easting, northing, true, back_longitude,
                                          back_latitude));
                const double cos_latitude = std::cos(latitude * 0.017453292519943295);
                EXPECT_NEAR(wrapped_degrees(back_longitude - longitude) * cos_latitude, 0, 1e-8);
                EXPECT_NEAR(back_latitude, latitude, 1e-8);
            }
        }
    }
}

// Quadrilateral area

TEST(MapProjectionQuadArea, SmallCellAtTheEquatorByHand)
{
    // A cell of 0.01 by 0.01 degrees east of the central meridian -105,
    // just north of the equator: on the projection nearly a rectangle of
    // k0 a (1 - e2) d by k0 a d metres with d = 0.01 degrees in radians.
    const double k0 = 0.9996, a = 6378137, e2 = 0.00669438, d = 0.01 * 0.017453292519943295;
    // The cell is about 1105.30 m high and 1112.75 m wide. The acres per square metre are the
    // rounded 0.000247 on purpose of the comparison: 0.000247105 would shift the result by four
    // parts in ten thousand, far beyond the tolerance of one in a million.
    const double expected_acres = k0 * k0 * a * a * (1 - e2) * d * d * 0.000247;  // 303.79 acres
    const xy_point sw{-105, 0}, nw{-105, 0.01}, ne{-104.99, 0.01}, se{-104.99, 0};
    EXPECT_NEAR(quad_area_from_latlon(sw, nw, ne, se), expected_acres, expected_acres * 1e-6);
    // The order of the walk round does not change the sign.
    EXPECT_NEAR(quad_area_from_latlon(sw, se, ne, nw), expected_acres, expected_acres * 1e-6);
    // A degenerate quadrilateral has no area.
    EXPECT_NEAR(quad_area_from_latlon(sw, sw, ne, ne), 0, 1e-9);
}

TEST(MapProjectionQuadArea, HalfTheCellIsHalfTheArea)
{
    const xy_point sw{11.5, 47.2}, nw{11.5, 47.22}, ne{11.52, 47.22}, se{11.52, 47.2};
    const xy_point south_half_nw{11.5, 47.21}, south_half_ne{11.52, 47.21};
    const double whole = quad_area_from_latlon(sw, nw, ne, se);
    const double half = quad_area_from_latlon(sw, south_half_nw, south_half_ne, se);
    EXPECT_GT(whole, 0);
    // The ratio is not exactly one half, since the length of a degree of latitude and the width of
    // the cell change slightly from south to north.
    EXPECT_NEAR(half / whole, 0.5, 1e-3);
}

// Aliquot parts

struct quad {
    // The order is a walk round the outline from the south-west corner. The brace lists below
    // depend on it.
    xy_point sw, nw, ne, se;
};

constexpr quad unit_square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Takes the south-west corner and then the north-east one, and lays the four corners out in the
// order of quad.
quad box(double x1, double y1, double x2, double y2)
{
    return {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
}

void expect_point(const xy_point& got, const xy_point& expected, const char* corner)
{
    EXPECT_NEAR(got.x, expected.x, 1e-12) << corner;
    EXPECT_NEAR(got.y, expected.y, 1e-12) << corner;
}

void expect_quad(const quad& got, const quad& expected)
{
    expect_point(got.sw, expected.sw, "SW");
    expect_point(got.nw, expected.nw, "NW");
    expect_point(got.ne, expected.ne, "NE");
    expect_point(got.se, expected.se, "SE");
}

struct aliquot_case {
    const char* description;
    // Decides which quarter-quarter a lot number means; the quarter and half codes give the same
    // part whatever its value.
    int section;
    quad expected;
};

TEST(MapProjectionAliquot, PartsOfTheUnitSquare)
{
    // The codes apply from right to left, with or without slashes and in either case. For
    // SE/SW/N2, N2 leaves y from 0.5 to 1, SW of that is x 0 to 0.5 and y 0.5 to 0.75, and SE of
    // that is x 0.25 to 0.5 and y 0.5 to 0.625.
    const aliquot_case cases[] = {
        {"ALL", 12, unit_square},
        {"all", 12, unit_square},
        {"SW", 12, box(0, 0, 0.5, 0.5)},
        {"NW", 12, box(0, 0.5, 0.5, 1)},
        {"NE", 12, box(0.5, 0.5, 1, 1)},
        {"SE", 12, box(0.5, 0, 1, 0.5)},
        {"N2", 12, box(0, 0.5, 1, 1)},
        {"S2", 12, box(0, 0, 1, 0.5)},
        {"E2", 12, box(0.5, 0, 1, 1)},
        {"W2", 12, box(0, 0, 0.5, 1)},
        {"NE/NW", 12, box(0.25, 0.75, 0.5, 1)},
        {"ne/nw", 12, box(0.25, 0.75, 0.5, 1)},
        {"NENW", 12, box(0.25, 0.75, 0.5, 1)},
        {"W2/NE", 12, box(0.5, 0.5, 0.75, 1)},
        {"SE/SW/N2", 12, box(0.25, 0.5, 0.5, 0.625)},
        {"NE/N", 12, box(0.5, 0.5, 1, 1)},  // a trailing single letter is ignored
        {"XX", 12, unit_square},            // an unknown code changes nothing
        {"XX/SW", 12, box(0, 0, 0.5, 0.5)},
        {"", 12, unit_square},
        // Lots by the section number.
        {"L3", 6, box(0.25, 0.75, 0.5, 1)},     // NE/NW
        {"L1", 2, box(0.75, 0.75, 1, 1)},       // NE/NE
        {"L4", 5, box(0, 0.75, 0.25, 1)},       // NW/NW
        {"L5", 6, box(0, 0.5, 0.25, 0.75)},     // SW/NW
        {"L6", 6, box(0, 0.25, 0.25, 0.5)},     // NW/SW
        {"L7", 6, box(0, 0, 0.25, 0.25)},       // SW/SW
        {"L1", 7, box(0, 0.75, 0.25, 1)},       // NW/NW
        {"l2", 18, box(0, 0.5, 0.25, 0.75)},    // SW/NW
        {"L3", 30, box(0, 0.25, 0.25, 0.5)},    // NW/SW
        {"L4", 31, box(0, 0, 0.25, 0.25)},      // SW/SW
        {"2L", 1, box(0.5, 0.75, 0.75, 1)},     // the first L is removed: lot 2, NW/NE
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.description << "\" section " << c.section);
        quad got{};
        // Starts at a value that is not among the expected codes, so the 0 below must have been
        // written by the call.
        int error_code = 99;
        aliquot_corners(c.description, c.section, unit_square.sw, unit_square.nw, unit_square.ne, unit_square.se,
                        got.sw, got.nw, got.ne, got.se, error_code);
        EXPECT_EQ(error_code, 0);
        expect_quad(got, c.expected);
    }
}

TEST(MapProjectionAliquot, SidesOfAnIrregularSection)
{
    // Midpoints of the east side (SE-NE), north side (NE-NW), west side
    // (NW-SW) and south side (SW-SE) all differ here, as does the centre.
    const quad section = {{0, 0}, {0, 4}, {8, 6}, {4, 0}};
    // The centre is the mean of the four corners, (0 + 0 + 8 + 4) / 4 = 3 and (0 + 4 + 6 + 0) / 4
    // = 2.5, which is also the middle of the line from west to east. The diagonals cross
    // elsewhere, near (2.29, 1.71), so a centre taken from them would fail.
    const xy_point east{6, 3}, north{4, 5}, west{0, 2}, south{2, 0}, centre{3, 2.5};
    const std::pair<const char*, quad> cases[] = {
        {"SW", {section.sw, west, centre, south}},
        {"NW", {west, section.nw, north, centre}},
        {"NE", {centre, north, section.ne, east}},
        {"SE", {south, centre, east, section.se}},
        {"W2", {section.sw, section.nw, north, south}},
        {"E2", {south, north, section.ne, section.se}},
        {"N2", {west, section.nw, section.ne, east}},
        {"S2", {section.sw, west, east, section.se}},
    };
    for (const auto& [description, expected] : cases) {
        SCOPED_TRACE(description);
        quad got{};
        int error_code = 99;
        aliquot_corners(description, 1, section.sw, section.nw, section.ne, section.se, got.sw, got.nw, got.ne,
                        got.se, error_code);
        EXPECT_EQ(error_code, 0);
        expect_quad(got, expected);
    }
}

TEST(MapProjectionAliquot, LotErrorsLeaveTheOutputs)
{
    // Description, section and expected error. 1 means no lot number could be read after removing
    // the L, 2 a number the section has no lot for, and 3 a section without lots. NE/L shows that
    // an L further along also makes the description a lot.
    const std::tuple<const char*, int, int> cases[] = {
        {"L5", 2, 2},  {"L0", 6, 2},   {"L8", 6, 2},    {"L5", 7, 2}, {"L1", 12, 3},
        {"L1", 8, 3},  {"L1", 32, 3},  {"LX", 6, 1},    {"L", 6, 1},  {"LOT 3", 6, 1},
        {"NE/L", 6, 1},
    };
    for (const auto& [description, section, error] : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << description << "\" section " << section);
        // Lies outside the unit square, so no computed corner can be mistaken for it.
        const xy_point untouched{-7, -7};
        quad got{untouched, untouched, untouched, untouched};
        int error_code = 0;
        aliquot_corners(description, section, unit_square.sw, unit_square.nw, unit_square.ne, unit_square.se,
                        got.sw, got.nw, got.ne, got.se, error_code);
        EXPECT_EQ(error_code, error);
        expect_quad(got, {untouched, untouched, untouched, untouched});
    }
}

TEST(MapProjectionAliquot, CentrePoint)
{
    // The centre function takes no section number, so a lot such as L3 cannot be located and the
    // centre of the whole section is returned. For E2/SW the part is x 0.25 to 0.5 and y 0 to 0.5,
    // with its centre at (0.375, 0.25).
    const std::pair<const char*, xy_point> cases[] = {
        {"", {0.5, 0.5}},          {"SW", {0.25, 0.25}},   {"se", {0.75, 0.25}},
        {"NE/NW", {0.375, 0.875}}, {"N2", {0.5, 0.75}},    {"E2/SW", {0.375, 0.25}},
        {"ALL", {0.5, 0.5}},       {"L3", {0.5, 0.5}},
    };
    for (const auto& [description, expected] : cases) {
        SCOPED_TRACE(description);
        xy_point centre{-1, -1};
        aliquot_centre_point(description, centre, unit_square.sw, unit_square.nw, unit_square.ne, unit_square.se);
        expect_point(centre, expected, "centre");
    }
}

// State and datum names

TEST(MapProjectionNames, UsStates)
{
    // The numbering is alphabetical with the District of Columbia among the states, while Alaska
    // and Hawaii follow at the end as 50 and 51. These are not the FIPS codes, where Arizona is 4.
    // Codes outside 1 to 51 replace the text with n/a.
    const std::pair<int, const char*> cases[] = {
        {1, "Alabama"},        {2, "Arizona"},   {8, "District of Columbia"}, {9, "Florida"},
        {28, "New Hampshire"}, {32, "North Carolina"}, {47, "West Virginia"}, {49, "Wyoming"},
        {50, "Alaska"},        {51, "Hawaii"},   {0, "n/a"},                  {52, "n/a"},
        {-1, "n/a"},
    };
    for (const auto& [code, name] : cases) {
        std::string text = "old";
        us_state_name(code, text);
        EXPECT_EQ(text, name) << code;
    }
}

TEST(MapProjectionNames, ElevationDatums)
{
    // The code is matched as a whole and without regard to case, so kbx is not taken for KB. An
    // unknown code comes back in capitals in place of a name, and an empty one clears the old
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"kb", "Kelley Bushing (KB)"}, {"KB", "Kelley Bushing (KB)"}, {"Mt", "Drill Floor Mat (MT)"},
        {"ts", "Topographic Sheet (TS)"}, {"UN", "Unknown (UN)"},     {"gl", "Ground Level (GL)"},
        {"XX", "XX"},                  {"xx", "XX"},                  {"kbx", "KBX"},
        {"", ""},
    };
    for (const auto& [code, name] : cases) {
        std::string text = "old";
        elevation_datum_name(code, text);
        EXPECT_EQ(text, name) << code;
    }
}

} // namespace
