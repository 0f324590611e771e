/*
 * Works out dips and bed thicknesses from the texts of the calculator's fields. An update reads
 * its fields as numbers or azimuths, passes them to the routines of core/structural_trig.h and
 * writes the rounded result back as text. The drilled thickness calculator does its own
 * trigonometry instead, and its four fields serve both as givens and as results. Results pass a
 * finiteness test before anything is written, except in the true dip calculator, which relies on a
 * failure flag and shows question marks.
 */
#include "toolbox/dip_calculators.h"

#include <cmath>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/structural_trig.h"

namespace {
// A direction read as an azimuth or a quadrant bearing (N45E); a text that
// is neither enters as -1.7E308.
double azimuth_field(const std::string& text)
{
    // The return value of parse_azimuth is not looked at; this preset is what marks a text that
    // could not be read.
    double a = undefined_value;
    parse_azimuth(text, a);
    return a;
}
}  // namespace

app_dip_calculator::app_dip_calculator()
{
    add_inputs({"AppDipTrueDipAngle", "AppDipTrueDipDirection", "AppDipApparentDipDirection"});
    add_outputs({"AppDipAnswer"});
}

void app_dip_calculator::update()
{
    const double dip = real("AppDipTrueDipAngle");
    const double direction = azimuth_field(text("AppDipTrueDipDirection"));
    const double section = azimuth_field(text("AppDipApparentDipDirection"));
    const double answer = apparent_dip(dip, direction, section);
    if (all_finite({answer})) set_text("AppDipAnswer", format_real(1, answer));
}

vert_exag_calculator::vert_exag_calculator()
{
    add_inputs({"ExagHorizontalScale", "ExagVerticalScale", "ExagTrueDip"});
    add_outputs({"ExagVerticalExaggeration", "ExagApparentDip"});
}

void vert_exag_calculator::update()
{
    double exaggeration = 0, dip = 0;
    exaggerated_dip(real("ExagTrueDip"), real("ExagVerticalScale"), real("ExagHorizontalScale"), exaggeration, dip);
    if (!all_finite({exaggeration, dip})) return;
    set_text("ExagVerticalExaggeration", format_real(3, exaggeration));
    set_text("ExagApparentDip", format_real(1, dip));
}

true_dip_calculator::true_dip_calculator()
{
    add_inputs({"ApparentDip1", "ApparentDipDirection1", "ApparentDip2", "ApparentDipDirection2"});
    add_outputs({"TrueDipAmount", "TrueDipDirection"});
    // The fields must be registered before this call, which reads and writes them. Inside a
    // constructor the call reaches this class's own update, not an override further down.
    update();
}

void true_dip_calculator::update()
{
    double dip = 0, direction = 0;
    // Starts as true, so the question marks appear unless the routine reports success.
    bool failed = true;
    true_dip_from_apparent_dips(real("ApparentDip1"), real("ApparentDipDirection1"), real("ApparentDip2"),
                                real("ApparentDipDirection2"), dip, direction, failed);
    if (failed) {
        set_text("TrueDipAmount", "?");
        set_text("TrueDipDirection", "?");
        return;
    }
    set_text("TrueDipAmount", format_real(1, dip));
    set_text("TrueDipDirection", format_real(1, direction));
}

map_thickness_distance_calculator::map_thickness_distance_calculator()
{
    add_inputs({"MtZ1", "MtZ2", "MtBearing", "MtDistance", "MtDipDirection", "MtDip"});
    add_outputs({"MtThickness"});
}

void map_thickness_distance_calculator::update()
{
    const double z1 = real("MtZ1"), z2 = real("MtZ2"), bearing = real("MtBearing");
    const double distance = real("MtDistance"), direction = real("MtDipDirection"), dip = real("MtDip");
    double thickness = 0;
    thickness_from_traverse(dip, direction, z1, z2, bearing, distance, thickness);
    // Tested before the inputs are rewritten, so a failed computation leaves the user's texts as
    // typed.
    if (!all_finite({thickness})) return;
    // The thickness above came from the unrounded numbers, but the next update reads these rounded
    // texts: a typed 12.34 counts as 12.3 from then on.
    set_text("MtZ1", format_real(1, z1));
    set_text("MtZ2", format_real(1, z2));
    set_text("MtBearing", format_real(1, bearing));
    set_text("MtDistance", format_real(1, distance));
    set_text("MtDipDirection", format_real(1, direction));
    set_text("MtDip", format_real(1, dip));
    // The sign is dropped, so -12.34 shows as a thickness of 12.3.
    set_text("MtThickness", format_real(1, std::fabs(thickness)));
}

map_thickness_xyz_calculator::map_thickness_xyz_calculator()
{
    add_inputs({"MapThickX1", "MapThickY1", "MapThickZ1", "MapThickX2", "MapThickY2", "MapThickZ2",
                "MapThickDipDirection", "MapThickDip"});
    add_outputs({"MapThickThickness"});
}

void map_thickness_xyz_calculator::update()
{
    double thickness = 0;
    thickness_from_points(real("MapThickX1"), real("MapThickY1"), real("MapThickZ1"), real("MapThickX2"),
                          real("MapThickY2"), real("MapThickZ2"), real("MapThickDipDirection"), real("MapThickDip"),
                          thickness);
    if (all_finite({thickness})) set_text("MapThickThickness", format_real(1, std::fabs(thickness)));
}

drilled_thickness_calculator::drilled_thickness_calculator()
{
    add_inputs({"DthickDip", "DthickTop", "DthickBase", "DthickThickness"});
    solve(0);
}

// Solves for the one quantity that the button names and takes the other three from the fields. The
// result replaces its local variable, so the shared tail can rewrite all four fields whichever
// case ran. The two early returns in case 1 leave the fields untouched.
void drilled_thickness_calculator::solve(int which)
{
    double dip = real("DthickDip"), top = real("DthickTop"), base = real("DthickBase");
    double thickness = real("DthickThickness");
    constexpr double to_radians = 3.14159265358979323846 / 180.0;
    switch (which) {
    case 1: {
        // The drilled length is the hypotenuse and the true thickness the side next to the dip
        // angle. With h = 100 and thickness 50 the other side is 86.6, and atan(86.6 / 50) gives
        // 60 degrees. A thickness above h makes the square root not a number, which the test after
        // the switch stops.
        const double h = base - top;
        if (h < 0.000001) {
            message_box(dialog_kind::custom, "Unable to compute dip because apparent thickness is zero.");
            return;
        }
        if (thickness < 0.000001) {
            message_box(dialog_kind::custom, "Unable to compute dip because thickness is zero.");
            return;
        }
        // A true thickness above the apparent one has no real dip.
        dip = std::atan(std::sqrt(h * h - thickness * thickness) / thickness) / to_radians;
        break;
    }
    // Thickness over the cosine is the drilled length: base 200, thickness 50 and dip 60 give 200
    // - 100 = 100.
    case 2: top = base - thickness / std::cos(dip * to_radians); break;
    case 3: base = top + std::fabs(thickness) / std::cos(dip * to_radians); break;
    // The absolute value gives the same thickness when top and base are entered in reverse order.
    case 4: thickness = std::cos(dip * to_radians) * std::fabs(base - top); break;
    default: break;
    }
    if (!all_finite({dip, top, base, thickness})) return;
    set_text("DthickDip", format_real(1, dip));
    set_text("DthickTop", format_real(1, top));
    set_text("DthickBase", format_real(1, base));
    set_text("DthickThickness", format_real(1, thickness));
}
