// The scene object base, the kind table, the extent box and the
// locale-free numbers of the scene files.
#include "viewer/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/number_text.h"
#include "core/real_conversion.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"

// Keeps the table that ties each kind number to its element name, display name and tree image, the
// default behaviour of T3DBase, and the arithmetic of the extent boxes. The table is indexed by
// kind: element_kind searches it by name, while the other lookups go straight to the row after a
// range check. A new object takes its tree image from it, and the base methods that refuse to
// write use it to name the kind. The extent functions work on whichever box they are handed, be it
// one of the two globals or a local one.
TSceneExtent g_world_extent;
// Starts as the unit box too, so it must be emptied with extent_reset_empty before objects are
// added; otherwise the range -0.5 to 0.5 would stay part of the result.
TSceneExtent g_load_extent;

namespace {

struct kind_row {
    const char* element;   // "" for kind 0; PATLEGEND is not matched by name
    const char* display;   // "" for kinds 37 to 40
    int image;
};

// Kinds 0 to 40 in order. RBORING has a second element name, CYLINDERS.
constexpr kind_row kind_rows[] = {
    {"", "None", -1},
    {"GROUP", "Group", 7},
    {"/GROUP", "End Group", -1},
    {"BITMAP", "Bitmap", 8},
    {"IMAGE_DRAPE", "Drape Grid", 18},
    {"TRANSP_IMAGE_DRAPE", "Transparent Drape Grid", 18},
    {"ELEVGRID", "Elevation Grid", 6},
    {"FLATGRID", "Flat Grid", 5},
    {"DRAPED_VALUE_GRID", "Value Grid", -1},
    {"VERTGRID", "Vertical Grid", 26},
    {"LINE", "Line", 11},
    {"POLYLINE", "Polyline", 12},
    {"TRIANGLE", "Triangle", 13},
    {"TRI_LIST", "Triangle List", 14},
    {"HT_CUBE", "HtCube", 15},
    {"BORING", "Boring", 9},
    {"RBORING", "Radius Boring", 10},
    {"MODEL3D", "3DModel", 16},
    {"/MODEL3D", "End3DModel", -1},
    {"SLICE", "Slice", -1},
    {"ISOSURFACE", "Iso-Surface", 24},
    {"/ISOSURFACE", "EndIsoSurface", -1},
    {"DISKS", "Disks", 25},
    {"POLYGON", "Polygon", 17},
    {"TEXT", "Text", 19},
    {"BMPTEXT", "Bmp Text", 28},
    {"VTANK", "Vert Tank", 20},
    {"HTANK", "Horz Tank", 20},
    {"LINES", "Lines", 11},
    {"INFO", "Info", 27},
    {"LEGENDITEM", "LegendItem", -2},
    {"LEGEND", "Legend", 29},
    {"CONES", "Cones", 30},
    {"SPHERES", "Spheres", 31},
    {"OBLATES", "Oblates", 32},
    {"STRATUNIT", "Strat Unit", 33},
    {"MORPH_MODEL", "Morph Model", 34},
    {"BILLBOARD", "", -1},
    {"CLIP_BITMAP", "", 8},
    {"ARROW", "", 35},
    {"PATLEGEND", "", 29},
};
// Checks the number of rows, 41 for kinds 0 to 40, but not their order: two swapped rows would
// still compile and give both kinds the wrong names and images.
static_assert(std::size(kind_rows) == scene_kind::last + 1);

// Folds just the ASCII letters A to Z, so the result does not depend on the locale.
bool equal_ignoring_case(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    // Both must end together: LINE against LINES leaves the loop at i = 4 with an S left over and
    // gives false.
    return i == a.size() && b[i] == '\0';
}

} // namespace

T3DObjectKind element_kind(const std::string& name)
{
    if (name.empty()) return scene_kind::none;
    for (int kind = 1; kind < scene_kind::pattern_legend; ++kind) {
        if (equal_ignoring_case(name, kind_rows[kind].element)) return static_cast<T3DObjectKind>(kind);
        // T3DRadiusBoring::WriteXML writes CYLINDERS, so without this second name a saved tube
        // object would not be recognised on the next load.
        if (kind == scene_kind::radius_boring && equal_ignoring_case(name, "CYLINDERS")) return scene_kind::radius_boring;
    }
    return scene_kind::none;
}

std::string kind_display_names(int kind)
{
    return kind >= 0 && kind <= scene_kind::morph_model ? kind_rows[kind].display : "";
}

std::string kind_element_name(int kind) { return kind >= 0 && kind <= scene_kind::last ? kind_rows[kind].element : ""; }

int kind_image_index(int kind) { return kind >= 0 && kind <= scene_kind::last ? kind_rows[kind].image : -1; }

std::string scene_error::message() const
{
    return line_ > 0 ? text_ + " (line " + std::to_string(line_) + ")" : text_;
}

// ---------------------------------------------------------------------------
// T3DBase

T3DBase::T3DBase(T3DObjectKind kind, scene_node* node, std::string name)
    : Node(node), Kind(kind), Name(std::move(name))
{
    // An object may exist without a node; then there is no image to set, and enabled() reports
    // false.
    if (Node != nullptr) {
        Node->image_index = kind_image_index(kind);
        Node->selected_image_index = Node->image_index;
    }
}

T3DBase::~T3DBase() = default;

// Transparency works as an alpha value, 1 being opaque. An object at 0.4 is skipped in pass 0 and
// drawn in pass 1, one at 1.0 the other way round, so the two passes split the objects between
// them.
bool T3DBase::SkipInPass(int pass) const
{
    if (pass == 0) return Transparency < 1.0;
    if (pass == 1) return Transparency >= 1.0;
    return false;
}

void T3DBase::SetTransparency(double value)
{
    if (value == Transparency) return;
    // A value of 2.5 is stored as 1 and -1 as 0.
    Transparency = value < 0 ? 0.0 : value > 1 ? 1.0 : value;
}

void T3DBase::WriteText(std::ostream&, int, bool)
{
    throw scene_error("A " + kind_display_names(Kind) + " object has no tag-text form.");
}

void T3DBase::WriteXML(_xmlNode*)
{
    const std::string name = kind_element_name(Kind);
    throw scene_error("The scene element <" + name + "> cannot be saved in this build.");
}

// The result is false because the base reads no data of its own; a derived reader calls this for
// the check box and returns its own verdict.
bool T3DBase::ReadXML(_xmlNode* element)
{
    if (Node != nullptr) Node->checked = xml_read_enabled(element);
    return false;
}

void T3DBase::AddRecord(const std::string&, int) {}

bool T3DBase::enabled() const { return Node != nullptr && Node->checked; }

// ---------------------------------------------------------------------------
// Extents

void extent_reset_default(TSceneExtent& box) { box = TSceneExtent{}; }

// Turns the box inside out so that the first value added becomes both limits: with x = 5,
// min(1.7e308, 5) and max(-1.7e308, 5) both give 5.
void extent_reset_empty(TSceneExtent& box)
{
    box.x_min = box.elevation_min = box.northing_min = 1.7e308;
    box.x_max = box.elevation_max = box.northing_max = -1.7e308;
    box.scale = 1.0;
}

void extent_add_elevation(TSceneExtent& box, double z)
{
    if (is_null_elevation(z)) return;
    box.elevation_min = std::min(box.elevation_min, z);
    box.elevation_max = std::max(box.elevation_max, z);
}

void extent_add_point(TSceneExtent& box, const TVertex3d& v)
{
    // A missing elevation drops the whole point, its easting and northing included.
    if (is_null_elevation(v.y)) return;
    extent_add_bounds(box, v.x, v.x, v.y, v.y, v.z, v.z);
}

void extent_add_sphere(TSceneExtent& box, const TVertex3d& v, double radius)
{
    if (is_null_elevation(v.y)) return;
    extent_add_bounds(box, v.x - radius, v.x + radius, v.y - radius, v.y + radius, v.z - radius, v.z + radius);
}

// Makes no test for missing elevations, so callers must filter them first. Bounds that are
// themselves empty change nothing, as 1.7e308 loses every min and -1.7e308 every max.
void extent_add_bounds(TSceneExtent& box, double x_min, double x_max, double elevation_min, double elevation_max,
                       double northing_min, double northing_max)
{
    box.x_min = std::min(box.x_min, x_min);
    box.x_max = std::max(box.x_max, x_max);
    box.elevation_min = std::min(box.elevation_min, elevation_min);
    box.elevation_max = std::max(box.elevation_max, elevation_max);
    box.northing_min = std::min(box.northing_min, northing_min);
    box.northing_max = std::max(box.northing_max, northing_max);
}

void extent_union(const TSceneExtent& a, const TSceneExtent& b, TSceneExtent& out)
{
    // The result is built in a copy, so out may be a or b itself. The scale comes from a, and that
    // of b is ignored.
    TSceneExtent r = a;
    extent_add_bounds(r, b.x_min, b.x_max, b.elevation_min, b.elevation_max, b.northing_min, b.northing_max);
    r.scale = a.scale;
    out = r;
}

// ---------------------------------------------------------------------------
// Locale-free numbers

double english_text_to_real(const std::string& text)
{
    double value = 0;
    // Thrown without a line number, since just the text is known here.
    if (!convert_real_with_separator(text, ".", value)) throw scene_error(text + " is not a valid number");
    return value;
}

std::string english_real_to_text(double value) { return format_long_real(static_cast<long double>(value)); }

std::string english_int_to_text(int64_t value) { return std::to_string(value); }
