#pragma once
// The coordinate, angle, temperature and colour converters of the
// toolbox: UTM to longitude/latitude and back, degrees-minutes-seconds,
// compass bearings, temperatures and colour values. Option controls
// (ellipsoid, zone, units, hemisphere, decimals) are fields too: their
// text is the control's text, "1" or "0" for a radio button.
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/calculator_model.h"

// The 23 ellipsoids in list order; the code of a name is its position
// plus one, and any other text gives 0.
const std::vector<std::string>& ellipsoid_names();
int ellipsoid_code(const std::string& name);
inline constexpr const char* default_ellipsoid = "WGS-84 (NAD-83)";

// "01 (-180 to -174)" ... "60 ( 174 to  180)", and the zone number read
// back from such a line (the text before the first blank; 0 when it is
// no integer).
const std::vector<std::string>& utm_zone_lines();
int zone_of_line(const std::string& line);

class utm_to_lonlat_calculator : public calculator_model {
public:
    utm_to_lonlat_calculator();
    void update() override;
};

class lonlat_to_utm_calculator : public calculator_model {
public:
    lonlat_to_utm_calculator();
    void update() override;
};

// The calculators below compute when the user leaves a field.
class lonlat_dms_calculator : public calculator_model {
public:
    lonlat_dms_calculator();
    void leave(const std::string& name) override;
};

class bearing_calculator : public calculator_model {
public:
    bearing_calculator();
    void leave(const std::string& name) override;
};

class temperature_calculator : public calculator_model {
public:
    temperature_calculator();
    void leave(const std::string& name) override;
};

// red + 256 green + 65536 blue, each component taken modulo 256.
int32_t rgb_colour_value(int red, int green, int blue);
