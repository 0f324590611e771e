#pragma once
// The shared writers of the scene documents: each appends one element to
// the parent and returns it. Reals are written in the 23-character form
// of english_real_to_text.
#include <cstdint>
#include <string>

#include "viewer/scene/xml_items.h"

struct _xmlNode;
struct TGridOpRec;

_xmlNode* xml_write_element(_xmlNode* parent, const std::string& name);
void xml_set_attribute(_xmlNode* element, const std::string& name, const std::string& value);

_xmlNode* xml_write_color(_xmlNode* parent, int32_t color, const std::string& name = "COLOR");
_xmlNode* xml_write_real(_xmlNode* parent, const std::string& name, double value);
_xmlNode* xml_write_int(_xmlNode* parent, const std::string& name, int64_t value);
_xmlNode* xml_write_text(_xmlNode* parent, const std::string& name, const std::string& text);
// An element with "Enabled" y or n.
_xmlNode* xml_write_flag(_xmlNode* parent, const std::string& name, bool flag);
_xmlNode* xml_write_vertex(_xmlNode* parent, const TVertex3d& vertex);
_xmlNode* xml_write_corners(_xmlNode* parent, const TVertex3d& a, const TVertex3d& b);
_xmlNode* xml_write_rectangle(_xmlNode* parent, const scene_corners& corners);
_xmlNode* xml_write_cap_scheme(_xmlNode* parent, int style, double interval);
// The colour-table file is written without its folder; INTERVAL only
// when above 0.
_xmlNode* xml_write_color_scheme(_xmlNode* parent, int scheme, const std::string& color_table_file, int quality,
                                 double interval, int32_t solid_color, int32_t low_color, int32_t high_color,
                                 double minimum, double maximum);
_xmlNode* xml_write_min_max_interval(_xmlNode* parent, double minimum, double maximum, double interval);
_xmlNode* xml_write_filter(_xmlNode* parent, bool enabled, double minimum, double maximum);
_xmlNode* xml_write_font(_xmlNode* parent, const scene_font& font);
_xmlNode* xml_write_fill_type(_xmlNode* parent, int fill_type, double point_size, double line_width);
_xmlNode* xml_write_model_type(_xmlNode* parent, int model_type, double point_size, double line_width);
_xmlNode* xml_write_draw_type(_xmlNode* parent, int draw_style, double line_width);
_xmlNode* xml_write_orientation(_xmlNode* parent, int slice_type, int32_t slice_index);
// Enabled n for no mask (-1).
_xmlNode* xml_write_mask_color(_xmlNode* parent, int32_t mask_color);
_xmlNode* xml_write_pixels(_xmlNode* parent, const scene_pixels& pixels);
_xmlNode* xml_write_model_step(_xmlNode* parent, const scene_model_step& step);
// The second RADIUS only for a spheroid (vertical radius unlike the
// horizontal one).
_xmlNode* xml_write_sphere(_xmlNode* parent, const scene_sphere& sphere);
_xmlNode* xml_write_cylinder(_xmlNode* parent, const scene_cylinder& cylinder);
_xmlNode* xml_write_cone(_xmlNode* parent, const scene_cone& cone);
_xmlNode* xml_write_disk(_xmlNode* parent, const scene_disk& disk);
_xmlNode* xml_write_text_item(_xmlNode* parent, const scene_text_item& item);
_xmlNode* xml_write_text_data(_xmlNode* parent, const scene_text_data& data);
// One plane of the reference cage at its position ("Up", "Down", "West",
// "North", "East", "South").
_xmlNode* xml_write_ogrid(_xmlNode* parent, const std::string& position, bool enabled, const TGridOpRec& plane);
