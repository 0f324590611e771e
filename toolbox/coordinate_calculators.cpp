/*
 * Implements toolbox calculators that convert between UTM and longitude/latitude, decimal degrees
 * and degrees-minutes-seconds, forms of a bearing, and temperature scales. Each constructor
 * registers the fields by name; the conversions read them as texts and write the results with
 * set_text, which ignores names that were not registered, so the spellings have to agree. The two
 * UTM calculators work in update, which edit runs after each change, while the others wait for
 * leave and fill in the fields the user did not just type in.
 */
#include "toolbox/coordinate_calculators.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/structural_trig.h"

namespace {

// A check box counts as ticked only when its text is exactly "1"; an unknown name gives an empty
// text and so reads as off.
bool on(const calculator_model& m, const std::string& name) { return m.text(name) == "1"; }

// A number the user typed: not the missing-value marker and finite.
bool usable(double value) { return value != undefined_value && std::isfinite(value); }

int decimals_of(const calculator_model& m, const std::string& name) { return str_to_int_def(m.text(name), 0); }

}  // namespace

const std::vector<std::string>& ellipsoid_names()
{
    // The order is part of the meaning: ellipsoid_code turns a position into the number that is
    // handed to the projection functions, so entries must not be sorted or inserted without
    // changing those too.
    static const std::vector<std::string> names = {
        "Airy", "Australian National", "Bessel 1841", "Bessel 1841 (Nambia)", "Clarke 1866 (NAD-27)",
        "Clarke 1880", "Everest", "Fischer 1960 (Mercury)", "Fischer 1968", "GRS 1967", "GRS 1980",
        "Helmert 1906", "Hough", "International", "Krassovsky", "Modified Airy", "Modified Everest",
        "Modified Fischer 1960", "South American 1969", "WGS-60", "WGS-66", "WGS-72", "WGS-84 (NAD-83)"};
    return names;
}

int ellipsoid_code(const std::string& name)
{
    const auto& names = ellipsoid_names();
    // Codes count from 1, so "Airy" is 1 and "WGS-84 (NAD-83)" is 23. That leaves 0 free for a
    // name that is not in the list; the match has to be exact.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

const std::vector<std::string>& utm_zone_lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (int zone = 1; zone <= 60; ++zone) {
            char line[32];
            // A zone spans 6 degrees of longitude starting at -180: zone 1 gives 1 * 6 - 186 =
            // -180 and 1 * 6 - 180 = -174, hence "01 (-180 to -174)". zone_of_line reads the
            // number back from the part before the first space, so that part must stay a bare
            // number.
            std::snprintf(line, sizeof line, "%02d (%4d to %4d)", zone, zone * 6 - 186, zone * 6 - 180);
            out.emplace_back(line);
        }
        return out;
    }();
    return lines;
}

int zone_of_line(const std::string& line) { return str_to_int_def(line.substr(0, line.find(' ')), 0); }

utm_to_lonlat_calculator::utm_to_lonlat_calculator()
{
    add_inputs({"EastingString", "NorthingString"});
    add_outputs({"LongitudeString", "LatitudeString"});
    add_inputs({"EllipsoidBox"}, default_ellipsoid);
    add_inputs({"Meters", "NorthernHemisphere"}, "1");
    add_inputs({"DecimalPlaces"}, "6");
    add_inputs({"ZoneBox"}, utm_zone_lines().front());
}

void utm_to_lonlat_calculator::update()
{
    const double easting = real("EastingString"), northing = real("NorthingString");
    const int code = ellipsoid_code(text("EllipsoidBox"));
    // An unknown ellipsoid clears the outputs to "?", whereas input that is no usable number, or a
    // conversion that fails, leaves the last results standing.
    if (code == 0) {
        set_text("LongitudeString", "?");
        set_text("LatitudeString", "?");
        return;
    }
    if (!usable(easting) || !usable(northing)) return;
    double longitude = 0, latitude = 0;
    if (!utm_to_latlon(code, zone_of_line(text("ZoneBox")), on(*this, "NorthernHemisphere"), easting, northing,
                       on(*this, "Meters"), longitude, latitude) ||
        !all_finite({longitude, latitude}))
        return;
    const int decimals = decimals_of(*this, "DecimalPlaces");
    // Results are written with set_text and not with edit, which would call update again without
    // end.
    set_text("LongitudeString", format_real(decimals, longitude));
    set_text("LatitudeString", format_real(decimals, latitude));
}

lonlat_to_utm_calculator::lonlat_to_utm_calculator()
{
    add_inputs({"LongitudeString"}, "-000.000000");
    add_inputs({"LatitudeString"}, "00.000000");
    add_outputs({"EastingString", "NorthingString", "ZoneNumber", "ZoneChar", "CentralMeridian"});
    add_inputs({"EllipsoidBox"}, default_ellipsoid);
    add_inputs({"Meters", "AutomaticZone"}, "1");
    add_inputs({"DecimalPlaces"}, "0");
    add_inputs({"ZoneBox"}, utm_zone_lines().front());
}

void lonlat_to_utm_calculator::update()
{
    const double longitude = real("LongitudeString"), latitude = real("LatitudeString");
    const int code = ellipsoid_code(text("EllipsoidBox"));
    if (code == 0) {
        for (const char* output : {"EastingString", "NorthingString", "ZoneNumber", "ZoneChar", "CentralMeridian"})
            set_text(output, "?");
        return;
    }
    if (!usable(longitude) || !usable(latitude)) return;
    double easting = 0, northing = 0;
    std::string band;
    int zone = 0, central_meridian = 0;
    // Both tests come before the first write, so the five outputs change together or not at all.
    if (!latlon_to_utm(code, on(*this, "AutomaticZone"), zone_of_line(text("ZoneBox")), longitude, latitude,
                       on(*this, "Meters"), easting, northing, band, zone, central_meridian) ||
        !all_finite({easting, northing}))
        return;
    const int decimals = decimals_of(*this, "DecimalPlaces");
    set_text("EastingString", format_real(decimals, easting));
    set_text("NorthingString", format_real(decimals, northing));
    set_text("ZoneChar", band);
    set_text("ZoneNumber", int_to_text(zone));
    set_text("CentralMeridian", format_real(6, central_meridian));
}

lonlat_dms_calculator::lonlat_dms_calculator()
{
    add_inputs({"LonLatDegrees"}, "-000");
    add_inputs({"LonLatMinutes"}, "45");
    add_inputs({"LonLatSeconds"}, "34.000");
    add_inputs({"LonLatDecimalDegrees"}, "-104.00000000");
}

// Leaving the decimal field splits it into three parts; leaving another field joins the parts
// again. For -104.2625 the parts are -104, 15 and 45: 0.2625 * 60 is 15.75, and the 0.0125 degrees
// beyond 15 minutes are 45 seconds.
void lonlat_dms_calculator::leave(const std::string& name)
{
    if (name == "LonLatDecimalDegrees") {
        const double x = real("LonLatDecimalDegrees");
        // The bound keeps the degrees within a 32-bit int, the type the other direction reads them
        // into.
        if (!usable(x) || std::fabs(x) > 2e9) return;
        const double d = std::trunc(x);
        const double f = std::fabs(x - d);
        const double m = std::trunc(f * 60);
        const double s = (f - m / 60) * 3600;
        set_text("LonLatDegrees", int_to_text(static_cast<int64_t>(d)));
        set_text("LonLatMinutes", int_to_text(static_cast<int64_t>(m)));
        set_text("LonLatSeconds", format_real(3, s));
        return;
    }
    const int d = str_to_int_def(text("LonLatDegrees"), 0);
    const int m = str_to_int_def(text("LonLatMinutes"), 0);
    const double s = real("LonLatSeconds");
    if (!usable(s)) return;
    // Minutes and seconds carry no sign of their own, so they have to move the angle away from
    // zero: -104, 15 and 45 give -104 - 0.25 - 0.0125 = -104.2625.
    const double angle = d >= 0 ? d + m / 60.0 + s / 3600 : d - m / 60.0 - s / 3600;
    if (std::isfinite(angle)) set_text("LonLatDecimalDegrees", format_real(6, angle));
}

bearing_calculator::bearing_calculator()
{
    add_inputs({"CompassQuadrant"}, "N00.0E");
    add_inputs({"CompassAzimuth"}, "000.0");
    add_inputs({"CompassRadians"}, "0.00");
}

// Every form goes through an azimuth in degrees, from which the other two are written. The field
// just left is not rewritten, so the user's own text stays as typed.
void bearing_calculator::leave(const std::string& name)
{
    double azimuth = 0;
    if (name == "CompassQuadrant") {
        quadrant_to_azimuth(text("CompassQuadrant"), azimuth);
    } else if (name == "CompassAzimuth") {
        azimuth = real("CompassAzimuth");
    } else if (name == "CompassRadians") {
        azimuth = real("CompassRadians");
        // The marker for a missing number has to be caught before the conversion, because once
        // scaled it no longer equals undefined_value.
        if (!usable(azimuth)) return;
        rad_to_deg(azimuth);
    } else {
        return;
    }
    if (!usable(azimuth)) return;
    if (name != "CompassAzimuth") set_text("CompassAzimuth", format_real(1, azimuth));
    if (name != "CompassQuadrant") set_text("CompassQuadrant", azimuth_to_quadrant_text(2, azimuth));
    if (name != "CompassRadians") set_text("CompassRadians", format_real(6, azimuth * 2 * std::numbers::pi / 360));
}

temperature_calculator::temperature_calculator()
{
    add_inputs({"TemperatureCentigrade", "TemperatureFahrenheit", "TemperatureKelvin"}, "");
}

// Every scale goes through Celsius: 212 Fahrenheit gives (212 - 32) * 5/9 = 100, and from that
// 373.15 Kelvin. The field that was left keeps its text.
void temperature_calculator::leave(const std::string& name)
{
    // Kelvin is Celsius plus 273.15 (the triple point of water, 273.16 K,
    // lies 0.01 degrees above the ice point).
    constexpr double kelvin_offset = 273.15;
    const double value = real(name);
    if (!usable(value)) return;
    double celsius = 0;
    if (name == "TemperatureCentigrade") celsius = value;
    else if (name == "TemperatureFahrenheit") celsius = (value - 32) * 0.5555555555555556;
    else if (name == "TemperatureKelvin") celsius = value - kelvin_offset;
    else return;
    const double fahrenheit = celsius * 1.8 + 32, kelvin = celsius + kelvin_offset;
    // A huge but finite input can overflow in the conversion; in that case none of the fields is
    // changed.
    if (!all_finite({celsius, fahrenheit, kelvin})) return;
    if (name != "TemperatureCentigrade") set_text("TemperatureCentigrade", format_real(3, celsius));
    if (name != "TemperatureFahrenheit") set_text("TemperatureFahrenheit", format_real(3, fahrenheit));
    if (name != "TemperatureKelvin") set_text("TemperatureKelvin", format_real(3, kelvin));
}

int32_t rgb_colour_value(int red, int green, int blue)
{
    // Red takes the lowest byte and blue the third: 255, 128, 0 gives 255 + 256 * 128 = 33023. The
    // masks keep a component from spilling into the next one, so 256 counts as 0 and -1 as 255.
    return (red & 255) + 256 * (green & 255) + 65536 * (blue & 255);
}
