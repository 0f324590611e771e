#pragma once
// The shared readers of the scene documents: each takes an element and
// gives what the document's conventions say. Element and attribute names
// compare case-sensitively. A real or integer that cannot be read throws
// scene_error naming the text and the line.
#include <cstdint>
#include <string>

#include "viewer/scene/xml_items.h"

struct _xmlNode;

// ---- Names, flags and sections ----

bool text_equals(const std::string& a, const std::string& b, bool case_sensitive);
// The first character is y or Y.
bool text_is_yes(const std::string& text);
std::string yn_text(bool flag);
// 1 REFERENCE, 2 TABLES, 3 LEGENDS, 4 GROUP (case-sensitive), else 0.
int section_kind(const std::string& name);
// Lithology 0, Well-Construction 2, Hydro-Stratigraphy 3 (any case), else 1.
int table_type_from_text(const std::string& text);
// 0 Lithology, 1 Stratigraphy, 2 Well-Construction, 3 Hydro-Stratigraphy.
std::string table_type_text(int type);

// ---- Elements ----

bool xml_is_element(const _xmlNode* node);
std::string xml_name(const _xmlNode* element);
long xml_line(const _xmlNode* node);
// The first child element of that name, or null; the next sibling element
// of the same name after child.
_xmlNode* xml_child(const _xmlNode* element, const char* name);
_xmlNode* xml_next_named(const _xmlNode* child);
// The element children, the attributes.
int xml_child_element_count(const _xmlNode* element);
int xml_attribute_count(const _xmlNode* element);
bool xml_has_attribute(const _xmlNode* element, const char* name);

// ---- Values ----

// The element's text (character data and CDATA, entity references
// ignored).
std::string xml_read_text(const _xmlNode* element);
// Empty text reads as 0.
double xml_read_real(const _xmlNode* element);
int32_t xml_read_int(const _xmlNode* element);
double xml_read_real_clamped(const _xmlNode* element, double minimum, double maximum);
// The attribute's value; empty when it is missing.
std::string xml_read_attribute(const _xmlNode* element, const char* name);
// "Enabled" begins with y or Y; missing is false.
bool xml_read_enabled(const _xmlNode* element);
// The child element's text, real, integer or flag, when it exists
// (otherwise value is left as it was and the result is false).
bool xml_read_child_text(const _xmlNode* element, const char* name, std::string& value);
bool xml_read_child_real(const _xmlNode* element, const char* name, double& value);
bool xml_read_child_int(const _xmlNode* element, const char* name, int32_t& value);

// ---- Structured items ----

// "Red", "Green", "Blue"; a missing or unreadable channel is 0.
int32_t xml_read_color(const _xmlNode* element);
// Only an element named VERTEX_3D with children counts; a missing
// coordinate keeps its value.
bool xml_read_vertex(const _xmlNode* element, TVertex3d& vertex);
// The first four children must be good vertices.
bool xml_read_rectangle(const _xmlNode* element, scene_corners& corners);
void xml_read_color_scheme(const _xmlNode* element, scene_color_scheme& scheme);
void xml_read_min_max_interval(const _xmlNode* element, double& minimum, double& maximum, double& interval);
// Disabled when the element has no children.
void xml_read_filter(const _xmlNode* element, bool& enabled, double& minimum, double& maximum);
// The colour, or -1 (no mask) when "Enabled" is not y.
int32_t xml_read_mask_color(const _xmlNode* element);
bool xml_read_model_step(const _xmlNode* element, scene_model_step& step);
void xml_read_font(const _xmlNode* element, scene_font& font);
int xml_read_font_style(const _xmlNode* element);
int xml_read_fill_type(const _xmlNode* element, double& point_size, double& line_width);
int xml_read_model_type(const _xmlNode* element, double& point_size, double& line_width);
int xml_read_draw_type(const _xmlNode* element, double& line_width);
int xml_read_cap_scheme(const _xmlNode* element, double& interval);
int xml_read_orientation(const _xmlNode* element, int32_t& slice_index);
// Name, background colour, G-value and show flag of a LEGEND_ENTRY.
struct scene_legend_entry {
    std::string name;
    int32_t background_color = 0;
    double g_value = 0;
    bool show_in_legend = false;
};
bool xml_read_legend_entry(const _xmlNode* element, scene_legend_entry& entry);
bool xml_read_sphere(const _xmlNode* element, scene_sphere& sphere);
bool xml_read_cylinder(const _xmlNode* element, scene_cylinder& cylinder);
bool xml_read_text_item(const _xmlNode* element, scene_text_item& item);
void xml_read_pixels(const _xmlNode* element, scene_pixels& pixels);
