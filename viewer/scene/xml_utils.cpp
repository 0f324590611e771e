// The shared readers of the scene documents.
#include "viewer/scene/xml_utils.h"

#include <charconv>
#include <libxml/tree.h>

#include "core/number_text.h"
#include "core/real_conversion.h"

namespace {

// Turns libxml2 nodes into plain values and scene structures. A few private helpers do the
// groundwork (matching element names, parsing numbers, packing colours), the simple value readers
// build on them, and the structured readers combine those. The functions keep no state between
// calls. Many write into the caller's variables and leave them alone where a child is absent, so
// callers must set defaults first. A bad number in element text throws scene_error with its line,
// while colour channels, pixel edges and step counts fall back to a fixed value instead.
const char* as_chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
const xmlChar* as_xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool is_element(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

// Text, comment and other non-element nodes never match, so loops can pass in each child
// unfiltered.
bool named(const xmlNode* node, const char* name)
{
    return is_element(node) && xmlStrcmp(node->name, as_xml(name)) == 0;
}

// A decimal integer of 32 bits: blanks around it, an optional sign.
bool parse_int(const std::string& text, int32_t& value)
{
    // Only spaces are trimmed. A trailing tab or newline stays in the range and makes the final
    // check fail.
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars accepts a minus sign but not a plus, so the plus is skipped by hand. The
    // next test then refuses "+", "++5" and "+ 5".
    if (*begin == '+') ++begin;
    if (begin == end || *begin == '+' || *begin == ' ') return false;
    const auto r = std::from_chars(begin, end, value);
    // The whole range must be consumed: "12abc" stops at the "a" and fails, and 2147483648 fails
    // as out of range.
    return r.ec == std::errc() && r.ptr == end;
}

double real_of(const std::string& text, const xmlNode* node)
{
    if (text.empty()) return 0.0;
    double value = 0;
    if (!convert_real_with_separator(text, ".", value)) throw scene_error(text + " is not a valid number", xml_line(node));
    return value;
}

int32_t int_of(const std::string& text, const xmlNode* node)
{
    // Only truly empty text gives 0; text made of blanks goes to parse_int, which refuses it, and
    // so throws.
    if (text.empty()) return 0;
    int32_t value = 0;
    if (!parse_int(text, value)) throw scene_error("'" + text + "' is not a valid integer value", xml_line(node));
    return value;
}

// Never throws for a bad number: a missing or unreadable attribute gives the fallback, and a
// readable one is clamped, so 300 becomes 255 and -5 becomes 0.
int32_t channel(const xmlNode* element, const char* name, int32_t fallback)
{
    if (!xml_has_attribute(element, name)) return fallback;
    int32_t value = 0;
    if (!parse_int(xml_read_attribute(element, name), value)) return fallback;
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Red is the lowest byte: 255, 128, 0 packs to 255 + 128 * 256 = 33023. Inputs must lie in 0..255,
// as channel ensures for attributes, or they would spill into the neighbouring colour. Packed
// colours are therefore never negative, which leaves -1 free for "no mask".
int32_t pack_rgb(int32_t red, int32_t green, int32_t blue) { return red | (green << 8) | (blue << 16); }

} // namespace

// ---------------------------------------------------------------------------
// Names, flags and sections

bool text_equals(const std::string& a, const std::string& b, bool case_sensitive)
{
    return case_sensitive ? a == b : same_text_ci(a, b);
}

// Only the first character counts, so "yes" and "Y" are true while "true", "1" and " y" are false.
bool text_is_yes(const std::string& text) { return !text.empty() && (text[0] == 'y' || text[0] == 'Y'); }

std::string yn_text(bool flag) { return flag ? "y" : "n"; }

int section_kind(const std::string& name)
{
    if (name == "REFERENCE") return 1;
    if (name == "TABLES") return 2;
    if (name == "LEGENDS") return 3;
    if (name == "GROUP") return 4;
    return 0;
}

int table_type_from_text(const std::string& text)
{
    if (same_text_ci(text, "Lithology")) return 0;
    if (same_text_ci(text, "Well-Construction")) return 2;
    if (same_text_ci(text, "Hydro-Stratigraphy")) return 3;
    return 1;
}

std::string table_type_text(int type)
{
    switch (type) {
    case 0: return "Lithology";
    case 1: return "Stratigraphy";
    case 2: return "Well-Construction";
    case 3: return "Hydro-Stratigraphy";
    // An unknown type gives empty text, which table_type_from_text would read back as 1.
    default: return "";
    }
}

// ---------------------------------------------------------------------------
// Elements

bool xml_is_element(const xmlNode* node) { return is_element(node); }

std::string xml_name(const xmlNode* element)
{
    return element != nullptr && element->name != nullptr ? as_chars(element->name) : "";
}

long xml_line(const xmlNode* node) { return node != nullptr ? xmlGetLineNo(node) : 0; }

// Looks at direct children only. The returned node still belongs to the document.
xmlNode* xml_child(const xmlNode* element, const char* name)
{
    if (element == nullptr) return nullptr;
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

// Matches the name of the node passed in, so starting from xml_child and repeating this call
// visits the same-named siblings even when other elements stand between them.
xmlNode* xml_next_named(const xmlNode* child)
{
    if (child == nullptr) return nullptr;
    for (xmlNode* c = child->next; c != nullptr; c = c->next)
        if (is_element(c) && xmlStrcmp(c->name, child->name) == 0) return c;
    return nullptr;
}

int xml_child_element_count(const xmlNode* element)
{
    int n = 0;
    if (element != nullptr)
        for (const xmlNode* c = element->children; c != nullptr; c = c->next)
            if (is_element(c)) ++n;
    return n;
}

int xml_attribute_count(const xmlNode* element)
{
    int n = 0;
    if (is_element(element))
        for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) ++n;
    return n;
}

bool xml_has_attribute(const xmlNode* element, const char* name)
{
    // xmlHasProp also reports attributes that the DTD declares with a default, so an attribute can
    // be present without being written in the element.
    return is_element(element) && xmlHasProp(element, as_xml(name)) != nullptr;
}

// ---------------------------------------------------------------------------
// Values

std::string xml_read_text(const xmlNode* element)
{
    std::string text;
    if (element == nullptr) return text;
    // Comments or CDATA can split the text into several nodes, so the pieces are joined: "ab", a
    // comment and "cd" give "abcd". Text inside child elements is not included.
    for (const xmlNode* c = element->children; c != nullptr; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
            text += as_chars(c->content);
    return text;
}

double xml_read_real(const xmlNode* element) { return real_of(xml_read_text(element), element); }

int32_t xml_read_int(const xmlNode* element) { return int_of(xml_read_text(element), element); }

double xml_read_real_clamped(const xmlNode* element, double minimum, double maximum)
{
    const double v = xml_read_real(element);
    if (v < minimum) return minimum;
    if (v > maximum) return maximum;
    return v;
}

std::string xml_read_attribute(const xmlNode* element, const char* name)
{
    if (!is_element(element)) return {};
    // libxml2 returns an allocated copy, which must be released with xmlFree once it has been
    // copied. A missing attribute and an empty one both end as empty text; xml_has_attribute tells
    // them apart.
    xmlChar* value = xmlGetNoNsProp(element, as_xml(name));
    if (value == nullptr) return {};
    std::string text(as_chars(value));
    xmlFree(value);
    return text;
}

bool xml_read_enabled(const xmlNode* element) { return text_is_yes(xml_read_attribute(element, "Enabled")); }

bool xml_read_child_text(const xmlNode* element, const char* name, std::string& value)
{
    const xmlNode* c = xml_child(element, name);
    if (c == nullptr) return false;
    value = xml_read_text(c);
    return true;
}

bool xml_read_child_real(const xmlNode* element, const char* name, double& value)
{
    // An absent child leaves value alone, but a child that is present and empty sets it to 0.
    const xmlNode* c = xml_child(element, name);
    if (c == nullptr) return false;
    value = xml_read_real(c);
    return true;
}

bool xml_read_child_int(const xmlNode* element, const char* name, int32_t& value)
{
    const xmlNode* c = xml_child(element, name);
    if (c == nullptr) return false;
    value = xml_read_int(c);
    return true;
}

// ---------------------------------------------------------------------------
// Structured items

int32_t xml_read_color(const xmlNode* element)
{
    return pack_rgb(channel(element, "Red", 0), channel(element, "Green", 0), channel(element, "Blue", 0));
}

bool xml_read_vertex(const xmlNode* element, TVertex3d& vertex)
{
    if (!named(element, "VERTEX_3D") || xml_child_element_count(element) == 0) return false;
    xml_read_child_real(element, "X", vertex.x);
    // The vertical axes are swapped: the document's Y goes to z and its Z to y, so X=1, Y=2, Z=3
    // gives x=1, y=3, z=2.
    xml_read_child_real(element, "Y", vertex.z);
    xml_read_child_real(element, "Z", vertex.y);
    return true;
}

bool xml_read_rectangle(const xmlNode* element, scene_corners& corners)
{
    if (element == nullptr) return false;
    int n = 0;
    for (const xmlNode* c = element->children; c != nullptr && n < 4; c = c->next) {
        if (!is_element(c)) continue;
        // The first bad vertex ends the reading, and corners stored before it stay overwritten, so
        // corners must not be used after a false result. Elements after the fourth are not looked
        // at.
        if (!xml_read_vertex(c, corners.corner[n])) return false;
        ++n;
    }
    return n == 4;
}

void xml_read_color_scheme(const xmlNode* element, scene_color_scheme& scheme)
{
    const std::string name = xml_read_attribute(element, "Scheme");
    // The fallback of -1 marks a name that was not recognised; the two spellings below are
    // accepted as well, and what is still negative becomes gcCold2Hot.
    int value = scene_enum_value(scene_enums::color_type, name, -1);
    if (name == "gcStratigarphy") value = gcStratigraphy;
    if (name == "gcHydro-Stratigarphy") value = gcHydroStratigraphy;
    scheme.scheme = value < 0 ? gcCold2Hot : value;
    // The starting quality depends on the scheme: cq64 for the three continuous ones, cqLowest for
    // the rest. A QUALITY child can replace it, so this must come before the loop.
    const bool continuous = scheme.scheme == gcCold2Hot || scheme.scheme == gcHot2Cold || scheme.scheme == gcContinuous;
    scheme.quality = continuous ? cq64 : cqLowest;
    if (element == nullptr) return;
    int colours = 0;
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (named(c, "FILENAME")) {
            scheme.file_name = xml_read_text(c);
        } else if (named(c, "COLOR") && colours < 3) {
            // Colours are told apart by position only: the first COLOR is the solid colour, the
            // second the low, the third the high. Later ones are ignored.
            int32_t& target = colours == 0 ? scheme.solid_color : colours == 1 ? scheme.low_color : scheme.high_color;
            target = xml_read_color(c);
            ++colours;
        } else if (named(c, "MIN_MAX_INTERVAL")) {
            xml_read_min_max_interval(c, scheme.minimum, scheme.maximum, scheme.interval);
        } else if (named(c, "QUALITY")) {
            // The quality so far is passed as the fallback for a name that is not found.
            scheme.quality = scene_enum_value(scene_enums::color_quality, xml_read_attribute(c, "QualityType"),
                                              scheme.quality);
        }
    }
}

void xml_read_min_max_interval(const xmlNode* element, double& minimum, double& maximum, double& interval)
{
    xml_read_child_real(element, "MINIMUM_VALUE", minimum);
    xml_read_child_real(element, "MAXIMUM_VALUE", maximum);
    xml_read_child_real(element, "INTERVAL", interval);
}

void xml_read_filter(const xmlNode* element, bool& enabled, double& minimum, double& maximum)
{
    // Enabled="y" on an element without children still gives false. The limits are read whether or
    // not the filter is enabled.
    enabled = xml_child_element_count(element) > 0 && xml_read_enabled(element);
    xml_read_child_real(element, "MINIMUM_VALUE", minimum);
    xml_read_child_real(element, "MAXIMUM_VALUE", maximum);
}

int32_t xml_read_mask_color(const xmlNode* element)
{
    // Unlike in xml_read_enabled, a missing "Enabled" counts as enabled here. Missing channels are
    // 255, so an element without attributes gives white, 16777215.
    const bool enabled = !xml_has_attribute(element, "Enabled") || xml_read_enabled(element);
    if (!enabled) return -1;
    return pack_rgb(channel(element, "Red", 255), channel(element, "Green", 255), channel(element, "Blue", 255));
}

bool xml_read_model_step(const xmlNode* element, scene_model_step& step)
{
    step.model_file = xml_read_attribute(element, "MNAME");
    int32_t steps = -1;
    // A failed parse can still have stored a leading number, such as 12 from "12abc", so the value
    // is put back to -1. The step is filled in even when the result is false; zero steps are
    // valid.
    if (!parse_int(xml_read_attribute(element, "STEPS"), steps)) steps = -1;
    step.steps = steps;
    return step.steps >= 0 && !step.model_file.empty();
}

void xml_read_font(const xmlNode* element, scene_font& font)
{
    xml_read_child_text(element, "NAME", font.name);
    xml_read_child_int(element, "SIZE", font.size);
    if (const xmlNode* style = xml_child(element, "FONT_STYLE")) font.style = xml_read_font_style(style);
    if (const xmlNode* colour = xml_child(element, "COLOR")) font.color = xml_read_color(colour);
}

// The styles are separate bits that add up: bold with underline is 1 + 4 = 5.
int xml_read_font_style(const xmlNode* element)
{
    int style = 0;
    if (text_is_yes(xml_read_attribute(element, "fsBold"))) style |= 1;
    if (text_is_yes(xml_read_attribute(element, "fsItalic"))) style |= 2;
    if (text_is_yes(xml_read_attribute(element, "fsUnderline"))) style |= 4;
    if (text_is_yes(xml_read_attribute(element, "fsStrikeOut"))) style |= 8;
    return style;
}

// Both sizes are read whatever the fill type is. A missing or unknown type, including one in
// different case, gives ftSolid.
int xml_read_fill_type(const xmlNode* element, double& point_size, double& line_width)
{
    const std::string name = xml_read_attribute(element, "Fill_Type");
    xml_read_child_real(element, "POINT_SIZE", point_size);
    xml_read_child_real(element, "LINE_WIDTH", line_width);
    if (name == "ftWire") return ftWire;
    if (name == "ftPoints") return ftPoints;
    return ftSolid;
}

int xml_read_model_type(const xmlNode* element, double& point_size, double& line_width)
{
    xml_read_child_real(element, "POINT_SIZE", point_size);
    xml_read_child_real(element, "LINE_WIDTH", line_width);
    return scene_enum_value(scene_enums::model_type, xml_read_attribute(element, "Model_Type"), mtVoxels);
}

int xml_read_draw_type(const xmlNode* element, double& line_width)
{
    // The first child element supplies the width whatever its name; with no child element the
    // width keeps its value.
    if (element != nullptr)
        for (const xmlNode* c = element->children; c != nullptr; c = c->next)
            if (is_element(c)) {
                line_width = xml_read_real(c);
                break;
            }
    return scene_enum_value(scene_enums::draw_style, xml_read_attribute(element, "Draw_Type"), dsSolid);
}

int xml_read_cap_scheme(const xmlNode* element, double& interval)
{
    // The interval is the element's own text, so it is always overwritten, with 0 when the text is
    // empty.
    interval = xml_read_real(element);
    return scene_enum_value(scene_enums::cap_style, xml_read_attribute(element, "Style"), csSolid);
}

int xml_read_orientation(const xmlNode* element, int32_t& slice_index)
{
    xml_read_child_int(element, "SLICE_INDEX", slice_index);
    return scene_enum_value(scene_enums::slice_type, xml_read_attribute(element, "SliceOrientation"), stHorz);
}

bool xml_read_legend_entry(const xmlNode* element, scene_legend_entry& entry)
{
    // At least two attributes and two child elements are required; otherwise entry is left
    // untouched.
    if (xml_attribute_count(element) <= 1 || xml_child_element_count(element) <= 1) return false;
    entry.show_in_legend = text_is_yes(xml_read_attribute(element, "Show_In_Legend"));
    // A missing GValue reads as 0, but an unreadable one throws.
    entry.g_value = real_of(xml_read_attribute(element, "GValue"), element);
    xml_read_child_text(element, "NAME", entry.name);
    if (const xmlNode* colour = xml_child(element, "BG_COLOR")) entry.background_color = xml_read_color(colour);
    return true;
}

bool xml_read_sphere(const xmlNode* element, scene_sphere& sphere)
{
    bool vertex = false;
    int radii = 0;
    for (const xmlNode* c = element != nullptr ? element->children : nullptr; c != nullptr; c = c->next) {
        if (named(c, "COLOR")) {
            sphere.color = xml_read_color(c);
        } else if (named(c, "VERTEX_3D")) {
            // Once a good vertex has been read, a later bad one does not undo the success.
            vertex = xml_read_vertex(c, sphere.centre) || vertex;
        } else if (named(c, "RADIUS")) {
            // The first RADIUS sets both radii and the second replaces only the vertical one: 5
            // alone gives 5 and 5, while 5 then 2 gives 5 and 2. Further ones are not parsed.
            if (radii == 0) sphere.radius = sphere.vertical_radius = xml_read_real(c);
            else if (radii == 1) sphere.vertical_radius = xml_read_real(c);
            ++radii;
        }
    }
    return vertex && radii > 0;
}

bool xml_read_cylinder(const xmlNode* element, scene_cylinder& cylinder)
{
    int vertices = 0;
    bool radius = false;
    for (const xmlNode* c = element != nullptr ? element->children : nullptr; c != nullptr; c = c->next) {
        if (named(c, "COLOR")) {
            cylinder.color = xml_read_color(c);
        } else if (named(c, "VERTEX_3D")) {
            TVertex3d& end = vertices == 0 ? cylinder.end1 : cylinder.end2;
            TVertex3d ignored;
            // Only good vertices are counted, so a rejected one leaves its place to the next. A
            // third good one is read into a throwaway but still counted, which makes the final
            // test for exactly two fail.
            if (xml_read_vertex(c, vertices < 2 ? end : ignored)) ++vertices;
        } else if (named(c, "RADIUS")) {
            cylinder.radius = xml_read_real(c);
            radius = true;
        }
    }
    return vertices == 2 && radius;
}

bool xml_read_text_item(const xmlNode* element, scene_text_item& item)
{
    bool vertex = false, azimuth = false, plunge = false;
    for (const xmlNode* c = element != nullptr ? element->children : nullptr; c != nullptr; c = c->next) {
        if (named(c, "VERTEX_3D")) vertex = xml_read_vertex(c, item.position) || vertex;
        else if (named(c, "SCALER")) item.scaler = xml_read_real(c);
        else if (named(c, "AZIMUTH")) item.azimuth = xml_read_real(c), azimuth = true;
        else if (named(c, "PLUNGE")) item.plunge = xml_read_real(c), plunge = true;
        else if (named(c, "COLOR")) item.color = xml_read_color(c);
        else if (named(c, "CAPTION")) item.caption = xml_read_text(c);
    }
    // Scaler and colour are optional. The caption is tested in the item itself, so one set by the
    // caller beforehand also passes.
    return vertex && azimuth && plunge && !item.caption.empty();
}

void xml_read_pixels(const xmlNode* element, scene_pixels& pixels)
{
    // A missing or unreadable edge becomes -1 rather than throwing, so one bad edge does not
    // affect the others.
    const auto value = [element](const char* name) {
        int32_t v = -1;
        return parse_int(xml_read_attribute(element, name), v) ? v : -1;
    };
    pixels.left = value("LEFT");
    pixels.top = value("TOP");
    pixels.right = value("RIGHT");
    pixels.bottom = value("BOTTOM");
}
