// The enumerations of the scene documents.
#include "viewer/scene/scene_enums.h"

#include <iterator>

namespace {
// Translates between the names in scene documents and integer values, using a name's position in
// its array as the value. Each array is wrapped with its length in a scene_enum, which the two
// lookup functions search or index. The order must match the constants in the header: gcHot2Cold
// stands at index 2 and has the value 2 there.
constexpr const char* color_type_names[] = {"gcSolid",      "gcCold2Hot",     "gcHot2Cold",          "gcColorTable",
                                            "gcLithTable",  "gcStratTable",   "gcLithology",         "gcStratigraphy",
                                            "gcHydroStratigraphy", "gcWellConstruction", "gcContinuous"};
constexpr const char* color_quality_names[] = {"cqLowest", "cq16", "cq32", "cq64"};
constexpr const char* fill_type_names[] = {"ftWire", "ftSolid", "ftPoints", "ftHidden"};
constexpr const char* cap_style_names[] = {"csSolid", "csContoured", "csNone"};
constexpr const char* draw_style_names[] = {"dsWireFrame", "dsSolid", "dsHidden"};
constexpr const char* model_type_names[] = {"mtWireFrame", "mtXYZPlanes", "mtPoints", "mtNone", "mtVoxels"};
constexpr const char* slice_type_names[] = {"stHorz", "stNorth", "stEast", "stOblique"};
} // namespace

namespace scene_enums {
// The length comes from the array, so an added name is picked up without a second edit.
const scene_enum color_type{color_type_names, static_cast<int>(std::size(color_type_names))};
const scene_enum color_quality{color_quality_names, static_cast<int>(std::size(color_quality_names))};
const scene_enum fill_type{fill_type_names, static_cast<int>(std::size(fill_type_names))};
const scene_enum cap_style{cap_style_names, static_cast<int>(std::size(cap_style_names))};
const scene_enum draw_style{draw_style_names, static_cast<int>(std::size(draw_style_names))};
const scene_enum model_type{model_type_names, static_cast<int>(std::size(model_type_names))};
const scene_enum slice_type{slice_type_names, static_cast<int>(std::size(slice_type_names))};
} // namespace scene_enums

int scene_enum_value(const scene_enum& list, const std::string& name, int fallback)
{
    // With color_quality, "cq32" gives 2, while "CQ32" matches nothing and gives the fallback.
    for (int i = 0; i < list.count; ++i)
        if (name == list.names[i]) return i;
    // Returned unchecked, so a caller may pass a value outside the list to detect an unknown name.
    return fallback;
}

std::string scene_enum_name(const scene_enum& list, int value)
{
    // For color_quality, 3 gives "cq64", while 4 and -1 give an empty string.
    return value >= 0 && value < list.count ? list.names[value] : "";
}
