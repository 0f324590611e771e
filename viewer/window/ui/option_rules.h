#pragma once
// The rules behind the viewer's option dialogs and the scene tree's
// editing, as plain functions and value records so that they are tested
// without windows: which dialog a node opens and its caption, decimals
// and slider mappings of the value edits, the editors of the object
// dialogs (load from the object, apply to it), the tree's popup, rename
// and drop rules, the dimension checks and the light picker's geometry.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/scene/scene_object.h"

struct scene_node;
class scene_tree;
class T3DBaseGrid;
class T3DSolidModel;
class T3DSlice;
class T3DIsoSurface;
class T3DPatLegend;
class T3DLegend;
class T3DStratUnit;
class TPatternList;

// ---- Which dialog a node opens ----

enum class option_dialog : uint8_t {
    none, grid, model, slice, isosurface, text, legend, cone, strat_unit, morph, pattern_legend, transparency,
    compass_labels, table_editor, custom_view, lighting, dimensions
};
// The dialog of a node at an absolute tree position: an object by its
// kind; a node without one by position (10 compass labels, 12 to 14 the
// table editor).
option_dialog dialog_for_node(const scene_node& node, int position);
// The help topic of a node dialog (0: none).
int dialog_help_topic(option_dialog dialog);
// The base caption of the dialog serving the object ("Grid Options - ",
// "Sphere Options", ...).
std::string dialog_base_caption(option_dialog dialog, const T3DBase* object);
// The base caption and the node text, joined by " - " unless the base
// caption ends in it.
std::string dialog_caption(const std::string& base, const std::string& node_text);

// ---- Numbers of the value edits ----

// The grid and model dialogs: d = 4 - round(log10(range)), at least 2
// (2 for a range that is not positive).
int grid_value_decimals(double data_range);
// "0.##" followed by d - 1 further "#".
std::string grid_value_format(int decimals);
// The isosurface's level and interval: a = round(log10(range)); 2 when
// a > 0, else |a| + 3 (2 for a range that is not positive).
int iso_level_decimals(double colour_range);
// "0.##" followed by decimals - 2 further "#".
std::string iso_level_format(int decimals);
// A value with at most that many decimals in the current number format,
// trailing zeros dropped (the display of the "0.##" formats).
std::string format_value(double value, int decimals);
// "%.*f".
std::string fixed_text(double value, int decimals);
// The sliders of the value filters: value = minimum + position x range /
// steps; position = round((value - minimum) x steps / range), 0 for a
// range of 0 and held to 0..steps.
double slider_value(double minimum, double range, int position, int steps);
int slider_position(double minimum, double range, double value, int steps);

// ---- The grid dialog's editor ----

struct grid_options_values {
    int scheme = 0;             // item index 0..7; -1: a scheme the list does not offer
    int32_t solid_color = 0;    // packed RGB (red low byte)
    std::string table_file;
    int quality = 0;
    int style = 0;              // 0 wire, 1 solid, 2 points
    double line_width = 1, point_size = 1;
    int smooth = 0;             // 0 flat, 1 smooth
    int opacity_percent = 100;
    double minimum = 0, maximum = 0;
    bool filter_enabled_group = true;   // false when the colour range is zero
    bool filter = false;
    double low = 0, high = 0;
    int decimals = 2;
    // Set by the dialog's events.
    bool range_edited = false;
    bool filter_edited = false;
};
// What an Apply did: ok false with a warning (the focus goes to the
// minimum edit) or with an error text (nothing changed).
struct option_apply_result {
    bool ok = true;
    bool recoloured = false;
    std::string warning;
    std::string error;
};
grid_options_values load_grid_options(const T3DBaseGrid& grid);
// Whether the value-range group is enabled: "Cold to Hot", "HotTo Cold".
bool grid_range_enabled(int scheme_item);
// The Apply steps. A failure in the recolouring puts every field back as
// it was and reports the error; the min-max warning stops after the
// drawing fields, which stay stored.
option_apply_result apply_grid_options(T3DBaseGrid& grid, grid_options_values& values);

// ---- Solid model and slice ----

struct model_options_values {
    int scheme = 0;             // 0..7 as in the grid list; -1 keeps the stored one
    int32_t solid_color = 0;
    std::string table_file;
    int style_item = 0;         // "Wire Frame", "Solid", "Points", "Hidden", "Voxels"
    double line_width = 1, point_size = 1;
    int smooth = 0;
    int opacity_percent = 100;
    double minimum = 0, maximum = 0;
    bool filter_enabled_group = true;
    bool filter = false;
    double low = 0, high = 0;
    int decimals = 2;
    double spacing[3] = {0, 0, 0};   // x, y (elevation), z
    int spacing_decimals[3] = {0, 0, 0};
};
// The model type's item: 0, 1, 2, 4 as such, any other "Hidden" (3).
int model_style_item(int model_type);
int model_type_of_item(int item);
model_options_values load_model_options(const T3DSolidModel& model);
option_apply_result apply_model_options(T3DSolidModel& model, const model_options_values& values);
// "Volume = %.2f".
std::string volume_text(double volume);

// A new slice's orientation: 0 horizontal, 1 north-south, 2 east-west.
struct slice_preview {
    int slice_type = 0;      // stHorz 0 ... (T3DSlice.SliceType)
    int count = 0;           // cells along the normal
    int index = 0;
    std::string location;    // the index's coordinate with its decimals
    std::string low_label, high_label;
    int icon = 21;           // the orientation's tree image
};
slice_preview preview_slice(const T3DSolidModel& model, const model_options_values& spacing, int orientation,
                            int position, int steps);
// Adds a checked slice node of that orientation at the preview's index
// below the model's node; the new node.
scene_node* add_slice(scene_node& model_node, const slice_preview& preview);

// The slice dialog: cells along the normal axis by slice type and the end
// labels ("Base"/"Top", "West"/"East", "South"/"North"; none for others).
struct slice_axis {
    int count = 0;
    std::string low_label, high_label;
};
slice_axis slice_axis_of(const T3DSlice& slice);
// index = trunc(position x count / steps).
int slice_index_of_position(int position, int count, int steps);

// ---- Isosurface ----

struct iso_options_values {
    int scheme = 0;             // 0..3; -1 keeps the stored one
    int32_t solid_color = 0;
    std::string table_file;
    int style = 0;              // dsWireFrame, dsSolid, dsHidden
    double line_width = 1;
    int smooth = 0;
    int opacity_percent = 100;
    int cap_style = 0;
    double interval = 0;
    double minimum = 0, maximum = 0;
    double level = 0;
    double null_value = 0;
    bool marching_cubes = false;
    bool level_enabled = true;
    int level_decimals = 2;
    bool range_edited = false, level_edited = false, interval_edited = false, null_edited = false;
};
iso_options_values load_iso_options(const T3DIsoSurface& surface);
option_apply_result apply_iso_options(T3DIsoSurface& surface, iso_options_values& values);

// ---- Legends ----

// The value legend's scheme list: item of a scheme (any other scheme: 5)
// and scheme of an item.
int legend_scheme_item(int scheme);
int legend_scheme_of_item(int item);
// Location: 3 left (item 0), anything else right (item 1, stored as 1).
int legend_location_item(int location);
int legend_location_of_item(int item);

struct legend_layout_values {
    int location_item = 0;
    double horizontal_offset = 0, vertical_offset = 0, scale = 1;
    bool outline = false;
    std::string font_name;
    int font_size = 10;
    int32_t font_color = 0;
    int font_style = 0;
};
struct legend_options_values {
    legend_layout_values layout;
    int scheme_item = 0;
    std::string table_file;
    double maximum = 100, minimum = 0, interval = 10;
    int decimals = 0;
    int32_t low_color = 0, high_color = 0;
};
legend_layout_values load_legend_layout(const T3DPatLegend& legend);
void apply_legend_layout(T3DPatLegend& legend, const legend_layout_values& values);
legend_options_values load_legend_options(const T3DLegend& legend);
void apply_legend_options(T3DLegend& legend, const legend_options_values& values);
// The warning when leaving the maximum or minimum edit (empty when the
// maximum is greater).
std::string legend_range_warning(double minimum, double maximum);

// The table editor's working copy.
struct table_entry {
    std::string caption;
    int32_t color = 0;
    bool show = false;
    double g_value = 0;
};
std::vector<table_entry> table_working_copy(const TPatternList& list);
bool any_entry_shown(const std::vector<table_entry>& entries);
void store_table_entries(TPatternList& list, const std::vector<table_entry>& entries);
extern const char* const no_items_question;

// ---- Small dialogs ----

// Every descendant of the group's node takes the group's opacity.
void set_descendants_transparency(scene_node& group_node, double opacity);

struct strat_options_values {
    int32_t color = 0;
    int style = 1;              // 0 wire, 1 filled, 2 points
    bool sides = true;
    double line_width = 1, point_size = 1;
    bool smooth = true;
    int opacity_percent = 100;
    double cutoff = 0;
    double thin_percent = 0;    // shown in per cent
};
strat_options_values load_strat_options(const T3DStratUnit& unit);
void apply_strat_options(T3DStratUnit& unit, const strat_options_values& values);

// ---- Scene tree editing ----

struct popup_items {
    bool opens = false;         // the popup opens at all
    bool options = false, edit_title = false, remove = false, add_info = false;
};
// position: the node's absolute position; data: the Data node's.
popup_items tree_popup_items(const scene_node& node, int position, int data);
bool tree_node_renamable(const scene_node& node, int position);
// Double-click: 1 wall dialog, 2 options, 0 toggle expansion.
int tree_double_click_action(const scene_node& node, int position, int data);
// The question before a delete.
std::string delete_question(const scene_node& node);
// The new nodes; each is returned.
scene_node* add_info_node(scene_tree& tree, scene_node& selected);
scene_node* add_group_node(scene_tree& tree);
// table_type -1 a value legend, else 0 lithology, 1 stratigraphy, 2 well
// construction.
scene_node* add_legend_node(scene_tree& tree, int table_type);
// Moves dragged onto target by the drop rules; ask_child answers the
// question of a group dropped on a group. False when the drop is refused.
bool drop_tree_node(scene_tree& tree, scene_node& dragged, scene_node& target,
                    const std::function<bool(const std::string& question)>& ask_child);
// The absolute position of a node (-1 when not in the tree).
int tree_position(const scene_tree& tree, const scene_node* node);
// Every node below the node, children before their own children (pre-order).
void for_each_below(scene_node& node, const std::function<void(scene_node&)>& each);

// ---- Dimensions ----

// The world box as the dialog has it: easting min, max, elevation min,
// max, northing min, max, exaggeration.
using dimension_box = std::array<double, 7>;
dimension_box dimension_box_of(const TSceneExtent& box);
void store_dimension_box(const dimension_box& values, TSceneExtent& box);
struct dimension_setup {
    int v = 0;
    double increment = 0.1;   // of the exaggeration edit
    int decimals = 4;
    std::string format;
};
dimension_setup dimension_edit_setup(const dimension_box& box);
// The first failing check: the warning and the edit to select (0 easting
// minimum, 2 elevation minimum, 4 northing minimum, 6 the exaggeration);
// an empty warning when valid.
struct dimension_check {
    std::string warning;
    int edit = -1;
};
dimension_check check_dimensions(const dimension_box& box);
// "Adjust Dimensions" of one axis about its centre.
void adjust_about_centre(double centre, double& low, double& high);

// ---- Lights ----

struct TLightSource {
    bool Enabled = true;
    std::array<float, 4> Position{0, 0, 0, 0};   // east, elevation, north, 0
    std::array<float, 4> AmbientColor{0.1f, 0.1f, 0.1f, 1};
    std::array<float, 4> DiffuseColor{0.9f, 0.9f, 0.9f, 1};
    std::array<float, 4> SpecularColor{1, 1, 1, 1};
};
struct TLightSettings {
    bool Ambient = false;
    TLightSource Above, Below;
    TLightSettings();
};
extern TLightSettings LightSettings;

inline constexpr int light_picker_radius = 75;
inline constexpr int light_picker_centre = 76;
// The dot of a light: its pixel in the 151 x 151 picker.
std::array<int, 2> light_dot(const std::array<float, 4>& position);
bool inside_light_picker(int x, int y);
// The light's position from a picker pixel (elevation negated below).
std::array<float, 4> light_from_point(int x, int y, bool above);

class TRegistryIniFile;
// The "Lights" section into LightSettings (the defaults for what it
// lacks), and back.
void load_light_settings(const TRegistryIniFile& settings);
void save_light_settings(TRegistryIniFile& settings);
