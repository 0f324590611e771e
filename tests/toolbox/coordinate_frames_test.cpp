// The coordinate, angle, temperature and colour converter frames, fed
// through their controls as a user would, under the offscreen platform.
// The UTM frame is checked against PROJ's cs2cs on the same axes.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "toolbox/coordinate_calculators.h"
#include "toolbox/ui/coordinate_frames.h"
#include "widgets/numeric_edits.h"

namespace {

// Types the text into the edit and leaves it, as the user does.
void type_and_leave(QLineEdit* edit, const std::string& text)
{
    // A failed ASSERT leaves only this helper, not the calling test. setText does not emit
    // editingFinished, so the signal is sent by hand.
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(text));
    emit edit->editingFinished();
}

// A missing field gives a text that no expected value equals, so the check fails instead of
// crashing on null.
std::string shown(QLineEdit* edit) { return edit ? edit->text().toStdString() : "(no field)"; }

// A shown number without its thousands separators.
double shown_number(QLineEdit* edit)
{
    // Without the erase, stod would stop at the first comma and read "500,000" as 500. It throws
    // on a text with no number, such as "?".
    std::string text = shown(edit);
    std::erase(text, ',');
    return std::stod(text);
}

}  // namespace

// The usual zone is floor((longitude + 180) / 6) + 1, with its central meridian at zone * 6 - 183:
// -105 gives 12.5, so zone 13 and meridian -105, where the easting is 500,000. Longitude 5 would
// give zone 31 by that rule, but band V widens zone 32 over it. A null easting or northing is not
// compared.
TEST(UtmFrames, LongitudeLatitudeToUtmCases)
{
    struct {
        double longitude, latitude;
        bool manual;
        int manual_zone;
        const char *easting, *northing, *zone, *band, *meridian;
    } cases[] = {
        {-105, 0, false, 0, "500,000", "0", "13", "N", "-105.0"},
        {5, 60, false, 0, nullptr, nullptr, "32", "V", "9.0"},     // Norway: not zone 31
        {15, 75, false, 0, nullptr, nullptr, "33", "X", "15.0"},   // Svalbard
        {-105, 0, true, 12, nullptr, "0", "12", "N", "-111.0"},    // the chosen zone, whatever the longitude
    };
    for (const auto& c : cases) {
        TLonLat2UtmFrame frame;
        if (c.manual) {
            frame.radio("ManualZone")->click();
            // The list starts at zone 1, so zone 12 sits at index 11; its meridian is 12 * 6 - 183
            // = -111.
            frame.list("ZoneBox")->setCurrentIndex(c.manual_zone - 1);
        }
        // These frames recompute on a change of text, so no editingFinished is needed, unlike in
        // the angle and temperature frames.
        frame.field("LongitudeString")->setText(QString::number(c.longitude));
        frame.field("LatitudeString")->setText(QString::number(c.latitude));
        if (c.easting) EXPECT_EQ(shown(frame.field("EastingString")), c.easting) << c.longitude;
        if (c.northing) EXPECT_EQ(shown(frame.field("NorthingString")), c.northing) << c.longitude;
        EXPECT_EQ(shown(frame.field("ZoneNumber")), c.zone) << c.longitude << " " << c.latitude;
        EXPECT_EQ(shown(frame.field("ZoneChar")), c.band) << c.longitude << " " << c.latitude;
        EXPECT_EQ(shown(frame.field("CentralMeridian")), c.meridian) << c.longitude << " " << c.latitude;
    }
}

// The factor is the survey foot, 3937 / 1200 feet to the metre. The international foot would
// differ by almost 29 feet at this northing, far beyond the tolerance. Four decimals keep the
// rounding of the metre values, about 0.00016 feet once scaled, well under 0.001.
TEST(UtmFrames, FeetOutputsAreTheMetreValuesInSurveyFeet)
{
    TLonLat2UtmFrame frame;
    frame.field("DecimalPlaces")->setText("4");
    frame.field("LongitudeString")->setText("-104.3");
    frame.field("LatitudeString")->setText("39.7");
    const double easting = shown_number(frame.field("EastingString"));
    const double northing = shown_number(frame.field("NorthingString"));
    frame.radio("Feet")->click();
    EXPECT_NEAR(shown_number(frame.field("EastingString")), easting * 3.2808333333333333, 1e-3);
    EXPECT_NEAR(shown_number(frame.field("NorthingString")), northing * 3.2808333333333333, 1e-3);
}

TEST(UtmFrames, AnUnknownEllipsoidShowsQuestionMarksAndBadNumbersKeepTheOutputs)
{
    TLonLat2UtmFrame frame;
    frame.field("LongitudeString")->setText("-105");
    frame.field("LatitudeString")->setText("0");
    frame.field("LatitudeString")->setText("north");
    EXPECT_EQ(shown(frame.field("EastingString")), "500,000") << "a text that is no number changes nothing";
    // A combo box takes a text outside its list only when it is editable, so this step depends on
    // EllipsoidBox being editable. Unlike a bad number, an unknown ellipsoid replaces the earlier
    // results.
    frame.list("EllipsoidBox")->setCurrentText("Everest 1830");
    for (const char* output : {"EastingString", "NorthingString", "ZoneNumber", "ZoneChar", "CentralMeridian"})
        EXPECT_EQ(shown(frame.field(output)), "?") << output;

    TUTM2LonLatFrame back;
    back.list("EllipsoidBox")->setCurrentText("nothing");
    EXPECT_EQ(shown(back.field("LongitudeString")), "?");
}

TEST(UtmFrames, UtmToLongitudeLatitudeInMetresAndFeet)
{
    TUTM2LonLatFrame frame;
    EXPECT_EQ(frame.list("ZoneBox")->count(), 60);
    // Index 13 is zone 14, which starts at 13 * 6 - 180 = -102. The degrees are padded to four
    // characters, so the labels line up.
    EXPECT_EQ(frame.list("ZoneBox")->itemText(13).toStdString(), "14 (-102 to  -96)");
    EXPECT_EQ(frame.list("ZoneBox")->itemText(30).toStdString(), "31 (   0 to    6)");
    EXPECT_EQ(frame.list("ZoneBox")->itemText(59).toStdString(), "60 ( 174 to  180)");
    EXPECT_EQ(frame.list("EllipsoidBox")->count(), 23);
    // Index 12 is zone 13, whose central meridian is -105; easting 500000 lies on it and northing
    // 0 on the equator.
    frame.list("ZoneBox")->setCurrentIndex(12);
    frame.field("EastingString")->setText("500000");
    frame.field("NorthingString")->setText("0");
    EXPECT_EQ(shown(frame.field("LongitudeString")), "-105.0");
    EXPECT_EQ(shown(frame.field("LatitudeString")), "0.0");

    frame.field("NorthingString")->setText("4400000");
    const std::string metre_longitude = shown(frame.field("LongitudeString"));
    const std::string metre_latitude = shown(frame.field("LatitudeString"));
    frame.radio("Feet")->click();
    // The same point in survey feet, about 1640416.6667 east. Ten decimals keep the conversion
    // back to metres from changing a shown digit.
    frame.field("EastingString")->setText(QString::number(500000.0 * 3937 / 1200, 'f', 10));
    frame.field("NorthingString")->setText(QString::number(4400000.0 * 3937 / 1200, 'f', 10));
    EXPECT_EQ(shown(frame.field("LongitudeString")), metre_longitude);
    EXPECT_EQ(shown(frame.field("LatitudeString")), metre_latitude);
    // The northing in the field stays the same, but 10,000,000 m now comes off it: 4,400,000
    // becomes -5,600,000, a point south of the equator.
    frame.radio("SouthernHemisphere")->click();
    EXPECT_NE(shown(frame.field("LatitudeString")), metre_latitude) << "the southern false northing comes off";
}

TEST(UtmFrames, AgreeWithCs2csOnSeveralEllipsoidsAndBothHemispheres)
{
    struct {
        const char* ellipsoid;
        double longitude, latitude;
    } cases[] = {
        {"WGS-84 (NAD-83)", -104.3, 39.7}, {"Clarke 1866 (NAD-27)", -97.1, 31.2}, {"International", 12.4, -33.9},
        {"Bessel 1841", 135.2, 35.6},      {"Airy", -3.2, 55.9},                  {"Krassovsky", 37.6, -12.5},
    };
    for (const auto& c : cases) {
        TLonLat2UtmFrame frame;
        frame.list("EllipsoidBox")->setCurrentText(c.ellipsoid);
        frame.field("DecimalPlaces")->setText("4");
        frame.field("LongitudeString")->setText(QString::number(c.longitude));
        frame.field("LatitudeString")->setText(QString::number(c.latitude));
        // The code counts from 1 and indexes both tables below as code - 1, so the tables must
        // keep the order of the ellipsoid codes. The ASSERT stops a code of 0 from reading before
        // their start.
        const int code = ellipsoid_code(c.ellipsoid);
        ASSERT_GT(code, 0);
        // The ellipsoid of the table, given to PROJ as axis and flattening.
        static const double axes[] = {6377563, 6378160, 6377397, 6377484, 6378206, 6378249, 6377276, 6378166,
                                      6378150, 6378160, 6378137, 6378200, 6378270, 6378388, 6378245, 6377340,
                                      6377304, 6378155, 6378160, 6378165, 6378145, 6378135, 6378137};
        static const double e2s[] = {0.00667054,  0.006694542, 0.006674372, 0.006674372, 0.006768658, 0.006803511,
                                     0.006637847, 0.006693422, 0.006693422, 0.006694605, 0.00669438,  0.006693422,
                                     0.00672267,  0.00672267,  0.006693422, 0.00667054,  0.006637847, 0.006693422,
                                     0.006694542, 0.006693422, 0.006694542, 0.006694318, 0.00669438};
        // PROJ is given the inverse flattening, while the table holds the squared eccentricity e2:
        // the flattening is 1 - sqrt(1 - e2), so 0.00669438 gives about 1 / 298.257. Using the
        // frame's own rounded constants keeps differences between ellipsoid tables out of the
        // comparison.
        char ellipsoid[128];
        std::snprintf(ellipsoid, sizeof ellipsoid, "+a=%.17g +rf=%.17g", axes[code - 1],
                      1 / (1 - std::sqrt(1 - e2s[code - 1])));
        // The zone comes from the frame, so this test compares the projection only; the choice of
        // zone is checked in LongitudeLatitudeToUtmCases.
        const std::string zone = shown(frame.field("ZoneNumber"));
        const std::string command = "echo '" + std::to_string(c.longitude) + " " + std::to_string(c.latitude) +
                                    "' | cs2cs -f %.6f +proj=longlat " + ellipsoid + " +to +proj=utm +zone=" + zone +
                                    (c.latitude < 0 ? " +south " : " ") + ellipsoid;
        int status = 0;
        std::istringstream out(test_env::command_output(command, &status));
        // A pipeline's status is that of its last command, here cs2cs. Where it is not installed
        // the shell gives 127, and the test fails here with the command shown.
        ASSERT_EQ(status, 0) << command;
        double easting = 0, northing = 0;
        ASSERT_TRUE(out >> easting >> northing) << command;
        EXPECT_NEAR(shown_number(frame.field("EastingString")), easting, 1e-3) << c.ellipsoid;
        EXPECT_NEAR(shown_number(frame.field("NorthingString")), northing, 1e-3) << c.ellipsoid;
    }
}

TEST(AngleFrames, DegreesMinutesSecondsBothWays)
{
    TLonLatCalcFrame frame;
    // The degrees carry the sign and the minutes stay positive: -104.5 is -104 and 0.5 * 60 = 30.
    type_and_leave(frame.field("LonLatDecimalDegrees"), "-104.5");
    EXPECT_EQ(shown(frame.field("LonLatDegrees")), "-104");
    EXPECT_EQ(shown(frame.field("LonLatMinutes")), "30");
    EXPECT_EQ(shown(frame.field("LonLatSeconds")), "0.0");
    type_and_leave(frame.field("LonLatDegrees"), "-104");
    type_and_leave(frame.field("LonLatMinutes"), "30");
    type_and_leave(frame.field("LonLatSeconds"), "0");
    EXPECT_EQ(shown(frame.field("LonLatDecimalDegrees")), "-104.5");
    // Seconds of 59.9995 or more show as 60.0 without a carry.
    type_and_leave(frame.field("LonLatDecimalDegrees"), "10.01666666");
    // 0.01666666 * 60 is 0.9999996 minutes, cut to 0; the rest is 59.999976 seconds, which rounds
    // to 60.0 while the minutes stay at 0.
    EXPECT_EQ(shown(frame.field("LonLatDegrees")), "10");
    EXPECT_EQ(shown(frame.field("LonLatMinutes")), "0");
    EXPECT_EQ(shown(frame.field("LonLatSeconds")), "60.0");
    // Typing alone computes nothing: the frame waits for the field to be left.
    frame.field("LonLatDegrees")->setText("20");
    EXPECT_EQ(shown(frame.field("LonLatDecimalDegrees")), "10.01666666");
}

TEST(AngleFrames, BearingsBetweenQuadrantAzimuthAndRadians)
{
    TBearingCalcFrame frame;
    // 135 lies in the south-east quadrant, 180 - 135 = 45 degrees from south, and 135 * pi / 180
    // is 2.356194. N30W is 360 - 30 = 330.
    type_and_leave(frame.field("CompassAzimuth"), "135");
    EXPECT_EQ(shown(frame.field("CompassQuadrant")), "S45.0E");
    EXPECT_EQ(shown(frame.field("CompassRadians")), "2.356194");
    type_and_leave(frame.field("CompassQuadrant"), "N30W");
    EXPECT_EQ(shown(frame.field("CompassAzimuth")), "330.0");
    type_and_leave(frame.field("CompassRadians"), "3.14159265358979");
    EXPECT_EQ(shown(frame.field("CompassAzimuth")), "180.0");
    // Due south lies between two quadrants; the frame writes it with E.
    EXPECT_EQ(shown(frame.field("CompassQuadrant")), "S0.0E");
    type_and_leave(frame.field("CompassQuadrant"), "east");
    EXPECT_EQ(shown(frame.field("CompassAzimuth")), "0.0") << "a text that is no quadrant bearing is azimuth 0";
}

// The field typed into keeps its text as it was ("100", not "100.0"); only the other two are
// rewritten. Absolute zero checks both steps: 0 - 273.15 = -273.15, and -273.15 * 1.8 + 32 =
// -459.67.
TEST(TemperatureFrame, EachFieldGivesTheOtherTwo)
{
    struct {
        const char* field;
        const char* value;
        const char *celsius, *fahrenheit, *kelvin;
    } cases[] = {
        {"TemperatureCentigrade", "100", "100", "212.0", "373.15"},
        {"TemperatureFahrenheit", "32", "0.0", "32", "273.15"},
        {"TemperatureKelvin", "0", "-273.15", "-459.67", "0"},
    };
    for (const auto& c : cases) {
        TTemperatureCalcFrame frame;
        type_and_leave(frame.field(c.field), c.value);
        EXPECT_EQ(shown(frame.field("TemperatureCentigrade")), c.celsius) << c.field;
        EXPECT_EQ(shown(frame.field("TemperatureFahrenheit")), c.fahrenheit) << c.field;
        EXPECT_EQ(shown(frame.field("TemperatureKelvin")), c.kelvin) << c.field;
    }
    TTemperatureCalcFrame frame;
    type_and_leave(frame.field("TemperatureCentigrade"), "20");
    type_and_leave(frame.field("TemperatureKelvin"), "warm");
    // 20 * 1.8 + 32 = 68: the value from the Celsius entry is still there after the bad Kelvin
    // text.
    EXPECT_EQ(shown(frame.field("TemperatureFahrenheit")), "68.0") << "a text that is no number changes nothing";
}

TEST(ColourFrames, RgbComponentsMakeTheColourValue)
{
    TRGB2WindowsForm form;
    // The number is red + green * 256 + blue * 65536, so red is the lowest byte. The form starts
    // white, with all three at 255: 16777215. Red alone gives 255, and blue alone 255 * 65536 =
    // 16711680.
    EXPECT_EQ(form.ColorBox->title().toStdString(), "Windows 32-bit Color = 16777215");
    EXPECT_EQ(form.ColorPanel->palette().color(QPalette::Window), QColor(Qt::white));
    form.Green->setText("0");
    form.Blue->setText("0");
    EXPECT_EQ(form.ColorBox->title().toStdString(), "Windows 32-bit Color = 255");
    EXPECT_EQ(form.ColorPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
    form.Red->setText("0");
    form.Blue->setText("255");
    EXPECT_EQ(form.ColorBox->title().toStdString(), "Windows 32-bit Color = 16711680");
    form.Blue->setText("blue");
    EXPECT_EQ(form.ColorBox->title().toStdString(), "Windows 32-bit Color = 0") << "no integer reads as 0";
}

TEST(ColourFrames, ThePickedColourShowsItsNumber)
{
    TColorNumberForm form;
    // run_dialog takes the place of showing the dialog, and its result says whether the colour was
    // accepted. Both runs pick the same green, so only the returned value can make the difference.
    form.run_dialog = [](QColorDialog& dialog) {
        dialog.setCurrentColor(Qt::green);
        return false;
    };
    form.ExecutePanelClick();
    EXPECT_EQ(form.ExecutePanel->text().toStdString(), "Click here to show color table.") << "Cancel changes nothing";
    form.run_dialog = [](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(0, 255, 0));
        return true;
    };
    form.ExecutePanelClick();
    // Green alone is 255 * 256 = 65280.
    EXPECT_EQ(form.ExecutePanel->text().toStdString(), "Color=65280");
    EXPECT_EQ(form.ExecutePanel->palette().color(QPalette::Window), QColor(0, 255, 0));
}
