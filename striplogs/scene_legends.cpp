// The scene's colour schemes and legends. Legends are written into the
// main scene file, inside its LEGENDS element, whenever a routine adds
// them; each legend writer switches to the main file and back.
#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "striplogs/scene_writer.h"

namespace {

// The Scheme attribute of each colour scheme code; other codes write "".
const char* scheme_name(int code)
{
    // The code is the index, so the order of the names is the mapping: code 4 gives gcLithology
    // and code 9 gcContinuous. A name added in the middle would shift the codes behind it.
    static const char* const names[] = {
        "gcColorTable", "gcSolid",      "gcCold2Hot",   "gcHot2Cold",           "gcLithology",
        "gcStratTable", "gcSolid",      "gcSolid",      "gcSolid",              "gcContinuous",
        "gcLithTable",  "gcStratTable", "gcHydro-Stratigarphy", "gcWellConstruction",
    };
    return code >= 0 && code < static_cast<int>(std::size(names)) ? names[code] : "";
}

} // namespace

// Writes into the file in use at the time of the call, so a caller has to choose the file first.
// The interval is either worked out from minimum and maximum or taken from the manual setting.
void v3d_object::write_color_scheme(int scheme_code, const std::string& colour_table_file, int32_t colour1,
                                    double minimum, double maximum, int32_t colour2, int32_t colour3)
{
    double interval = 0;
    if (read_setting_boolean("LEGEND_3D", "AUTOMATIC_INTERVALS")) {
        double fine = 0, coarse = 0;
        choose_axis_intervals(10, fine, coarse, minimum, maximum);
        // The finer of the two intervals is used, whichever of the two outputs holds it.
        interval = std::min(fine, coarse);
    } else {
        interval = read_setting_real("LEGEND_3D", "MANUAL_INTERVAL");
    }
    open_element("COLOR_SCHEME", std::string("Scheme=\"") + scheme_name(scheme_code) + "\"");
    write_text_element("FILENAME", colour_table_file);
    write_color(colour1);
    write_color(colour2);
    write_color(colour3);
    open_element("MIN_MAX_INTERVAL");
    write_real_element("MINIMUM_VALUE", minimum);
    write_real_element("MAXIMUM_VALUE", maximum);
    write_real_element("INTERVAL", interval);
    close_element("MIN_MAX_INTERVAL");
    close_element("COLOR_SCHEME");
}

// The body shared by both pattern legends. The check for a switched-off legend comes before the
// change of file, so the early return leaves the group file in use.
void v3d_object::write_pattern_legend(const pattern_legend_settings& legend, const char* type, const char* title)
{
    if (!legend.include) return;
    use_main_file();
    open_element("PATLEGEND", std::string("Enabled=\"y\" Type=\"") + type + "\"");
    write_text_element("NAME", title);
    write_font(legend_font_.name.str(), legend_font_.size, legend_font_.colour);
    write_location(legend.place.location);
    write_real_element("VERTICAL_OFFSET", legend.place.vertical_offset);
    write_real_element("HORIZONTAL_OFFSET", legend.place.horizontal_offset);
    write_real_element("SCALER", legend_scaler_);
    write_flag_element("FRAME", false);
    close_element("PATLEGEND");
    // Without this the calling routine's next elements would land in the main file, after the
    // legend.
    use_group_file();
}

void v3d_object::write_lithology_legend() { write_pattern_legend(lithology_legend_, "LITHOLOGY", "Lithology"); }

void v3d_object::write_stratigraphy_legend()
{
    write_pattern_legend(stratigraphy_legend_, "STRATIGRAPHY", "Stratigraphy");
}

void v3d_object::write_legend_with_colours(const std::string& name, int scheme_code,
                                           const std::string& colour_table_file, double minimum, double maximum,
                                           int32_t colour2, int32_t colour3, const legend_place& place, bool frame)
{
    // Codes 4 and 5 go to the pattern legends, which take place and title from their own settings;
    // the name, range, colours, place and frame given here are then not used. These legends switch
    // files themselves, so this happens before use_main_file().
    if (scheme_code == 4) {
        write_lithology_legend();
        return;
    }
    if (scheme_code == 5) {
        write_stratigraphy_legend();
        return;
    }
    const int decimals = auto_decimals_ ? decimals_for_range(minimum, maximum) : manual_decimals_;
    use_main_file();
    open_element("LEGEND", "Enabled=\"y\"");
    write_text_element("NAME", name);
    // The first colour is fixed to red here; the caller chooses just the second and third.
    write_color_scheme(scheme_code, colour_table_file, red, minimum, maximum, colour2, colour3);
    write_integer_element("DECIMALS", decimals);
    write_font(legend_font_.name.str(), legend_font_.size, legend_font_.colour);
    write_location(place.location);
    write_real_element("VERTICAL_OFFSET", place.vertical_offset);
    write_real_element("HORIZONTAL_OFFSET", place.horizontal_offset);
    write_real_element("SCALER", 1.0);
    write_flag_element("FRAME", frame);
    close_element("LEGEND");
    use_group_file();
}

void v3d_object::write_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                              double minimum, double maximum, int location_code, double horizontal_offset,
                              double vertical_offset, bool frame)
{
    // The braces fill legend_place by position. Both offsets are doubles, so swapping them would
    // compile without a word and misplace the legend.
    write_legend_with_colours(name, scheme_code, colour_table_file, minimum, maximum, navy, red,
                              {location_code, horizontal_offset, vertical_offset}, frame);
}

void v3d_object::write_model_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                                    double minimum, double maximum, int data_kind)
{
    // Kinds 31 and 33 take idata_place_ and 34 takes pdata_place_; another kind keeps the default
    // values of legend_place.
    legend_place place;
    if (data_kind == 31 || data_kind == 33) place = idata_place_;
    else if (data_kind == 34) place = pdata_place_;
    write_legend(name, scheme_code, colour_table_file, minimum, maximum, place.location, place.horizontal_offset,
                 place.vertical_offset, false);
}
