#pragma once
// Scene objects: the base class T3DBase that every kind derives from, the
// kind table, the vertex and the extent box with its operations.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "viewer/window/draw_base.h"  // TVertex3d, TDrawBase

struct scene_node;   // the scene tree node that holds an object
struct _xmlNode;     // libxml2's element

// An elevation at or below this is missing (the main program writes -1e27).
inline constexpr double scene_null_elevation = -9.99999e26;
inline bool is_null_elevation(double z) { return z <= scene_null_elevation; }

// The kind number of an object; element and tag names by element_kind.
using T3DObjectKind = uint8_t;
namespace scene_kind {
enum : T3DObjectKind {
    none = 0, group = 1, end_group = 2, bitmap = 3, image_drape = 4, transparent_image_drape = 5,
    elevation_grid = 6, flat_grid = 7, draped_value_grid = 8, vertical_grid = 9, line = 10, polyline = 11,
    triangle = 12, triangle_list = 13, height_cube = 14, boring = 15, radius_boring = 16, solid_model = 17,
    end_solid_model = 18, slice = 19, isosurface = 20, end_isosurface = 21, disks = 22, polygon = 23, text = 24,
    bitmap_text = 25, vertical_tank = 26, horizontal_tank = 27, lines = 28, info = 29, legend_item = 30,
    legend = 31, cones = 32, spheres = 33, oblates = 34, strat_unit = 35, morph_model = 36, billboard = 37,
    clip_bitmap = 38, arrow = 39, pattern_legend = 40,
    last = 40
};
}

// The kind of an element or tag name, without regard to case; 0 for any
// other name ("PATLEGEND" too: only the legends section makes that kind).
T3DObjectKind element_kind(const std::string& name);
// The display name of kinds 0 to 36; empty for the others.
std::string kind_display_names(int kind);
// The first element name of the kind ("RBORING" for 16); empty for 0.
std::string kind_element_name(int kind);
// The tree image index of the kind (-1 when it has none of its own).
int kind_image_index(int kind);

// A failure while reading or writing a scene; the load or save reports
// its text. line: the document line it concerns, 0 when none.
class scene_error {
public:
    explicit scene_error(std::string text, long line = 0) : text_(std::move(text)), line_(line) {}
    const std::string& text() const { return text_; }
    long line() const { return line_; }
    // The text with " (line N)" when the line is known.
    std::string message() const;

private:
    std::string text_;
    long line_;
};

class T3DBase {
public:
    // Stores kind, node and name, Transparency 1 and Invalid false, and
    // gives the node the kind's image. The creator makes the node hold the
    // object.
    T3DBase(T3DObjectKind kind, scene_node* node, std::string name);
    virtual ~T3DBase();
    T3DBase(const T3DBase&) = delete;
    T3DBase& operator=(const T3DBase&) = delete;

    // Pass 0 skips see-through objects, pass 1 opaque ones; other passes
    // skip nothing.
    virtual bool SkipInPass(int pass) const;
    // Clamped to 0 to 1; an equal value changes nothing.
    virtual void SetTransparency(double value);
    virtual void Draw(TDrawBase* drawer, bool fast, int pass) = 0;
    // The object's record of the tag-text format; a kind without one
    // throws scene_error naming it.
    virtual void WriteText(std::ostream& file, int level, bool enabled);
    // Sets the node's check box from "Enabled" (checked for a value
    // beginning with y or Y) and returns false.
    virtual bool ReadXML(_xmlNode* element);
    // Appends the object's element; a kind without an XML form throws
    // scene_error naming it.
    virtual void WriteXML(_xmlNode* parent);
    // One item line of the tag-text format (list kinds only).
    virtual void AddRecord(const std::string& line, int item_index);

    // Whether the object's node is checked (drawn and written enabled).
    bool enabled() const;

    double Transparency = 1.0;
    scene_node* const Node;
    bool Invalid = false;
    const T3DObjectKind Kind;
    std::string Name;
};

// The extent box, in the vertex order: easting, elevation, northing, and
// the scale value (the view's vertical exaggeration).
struct TSceneExtent {
    double x_min = -0.5, x_max = 0.5;
    double elevation_min = -0.5, elevation_max = 0.5;
    double northing_min = -0.5, northing_max = 0.5;
    double scale = 1.0;
};

// The box the view fits (starts as the unit box) and the box of the
// objects the current load has read.
extern TSceneExtent g_world_extent;
extern TSceneExtent g_load_extent;

void extent_reset_default(TSceneExtent& box);
void extent_reset_empty(TSceneExtent& box);
void extent_add_elevation(TSceneExtent& box, double z);
void extent_add_point(TSceneExtent& box, const TVertex3d& v);
void extent_add_sphere(TSceneExtent& box, const TVertex3d& v, double radius);
void extent_add_bounds(TSceneExtent& box, double x_min, double x_max, double elevation_min, double elevation_max,
                       double northing_min, double northing_max);
void extent_union(const TSceneExtent& a, const TSceneExtent& b, TSceneExtent& out);

// ---- Locale-free numbers of the scene files ----

// "." as decimal point whatever the locale; any other text throws
// scene_error with the text followed by " is not a valid number".
double english_text_to_real(const std::string& text);
// 23 characters: a blank or "-", one digit, ".", 14 digits, "E", the
// exponent's sign and four digits (" 1.00000000000000E+0000").
std::string english_real_to_text(double value);
std::string english_int_to_text(int64_t value);
