// The shared writers of the scene documents.
#include "viewer/scene/xml_writer.h"

#include <filesystem>
#include <libxml/tree.h>

#include "viewer/scene/xml_utils.h"
#include "viewer/window/grid_op_rec.h"

namespace {
// Builds scene documents as libxml2 trees. Each element is created by xml_write_element as the
// last child of its parent, so the order of calls is the order in the document. Composite writers
// create their element first and pass it as the parent to the smaller writers, down to text,
// attributes and colours. The returned nodes belong to the tree: callers may add to them but must
// not free them separately. Several elements repeat a child name, such as COLOR or VERTEX_3D, and
// then only position tells the children apart, so calls must not be reordered.
const xmlChar* writer_text(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
} // namespace

xmlNode* xml_write_element(xmlNode* parent, const std::string& name)
{
    // With a null namespace xmlNewChild gives the child its parent's namespace. The content is
    // left null because xmlNewChild would read it as markup with entity references; xml_write_text
    // adds text separately.
    return xmlNewChild(parent, nullptr, writer_text(name), nullptr);
}

void xml_set_attribute(xmlNode* element, const std::string& name, const std::string& value)
{
    // xmlSetProp replaces the value when the attribute already exists, so setting a name twice
    // leaves one attribute with the last value.
    xmlSetProp(element, writer_text(name), writer_text(value));
}

xmlNode* xml_write_color(xmlNode* parent, int32_t color, const std::string& name)
{
    xmlNode* e = xml_write_element(parent, name);
    // Red is the low byte: 0xFF8040 gives Red 64, Green 128 and Blue 255. The masks drop whatever
    // lies above the low 24 bits.
    xml_set_attribute(e, "Red", std::to_string(color & 0xFF));
    xml_set_attribute(e, "Green", std::to_string((color >> 8) & 0xFF));
    xml_set_attribute(e, "Blue", std::to_string((color >> 16) & 0xFF));
    return e;
}

xmlNode* xml_write_text(xmlNode* parent, const std::string& name, const std::string& text)
{
    // The text is escaped when the document is saved.
    xmlNode* e = xml_write_element(parent, name);
    // xmlNodeAddContent takes raw text, so characters such as & and < may be passed as they are.
    // Empty text adds no text node and leaves the element empty.
    if (!text.empty()) xmlNodeAddContent(e, writer_text(text));
    return e;
}

xmlNode* xml_write_real(xmlNode* parent, const std::string& name, double value)
{
    return xml_write_text(parent, name, english_real_to_text(value));
}

xmlNode* xml_write_int(xmlNode* parent, const std::string& name, int64_t value)
{
    return xml_write_text(parent, name, english_int_to_text(value));
}

xmlNode* xml_write_flag(xmlNode* parent, const std::string& name, bool flag)
{
    xmlNode* e = xml_write_element(parent, name);
    xml_set_attribute(e, "Enabled", yn_text(flag));
    return e;
}

xmlNode* xml_write_vertex(xmlNode* parent, const TVertex3d& vertex)
{
    xmlNode* e = xml_write_element(parent, "VERTEX_3D");
    xml_write_real(e, "X", vertex.x);
    // The file's Y is the northing and its Z the elevation, while the record holds elevation in y,
    // so the two are exchanged. The vertex {10, 200, 30} is written as X 10, Y 30, Z 200; any
    // reader has to swap them back.
    xml_write_real(e, "Y", vertex.z);
    xml_write_real(e, "Z", vertex.y);
    return e;
}

xmlNode* xml_write_corners(xmlNode* parent, const TVertex3d& a, const TVertex3d& b)
{
    xmlNode* e = xml_write_element(parent, "CORNERS");
    // The corners are written as given, without sorting them into minimum and maximum.
    xml_write_vertex(e, a);
    xml_write_vertex(e, b);
    return e;
}

xmlNode* xml_write_rectangle(xmlNode* parent, const scene_corners& corners)
{
    xmlNode* e = xml_write_element(parent, "RECTANGLE_3D");
    for (const TVertex3d& v : corners.corner) xml_write_vertex(e, v);
    return e;
}

xmlNode* xml_write_cap_scheme(xmlNode* parent, int style, double interval)
{
    // The interval is the element's own text, not a child element as in MIN_MAX_INTERVAL.
    xmlNode* e = xml_write_text(parent, "CAP_SCHEME", english_real_to_text(interval));
    xml_set_attribute(e, "Style", scene_enum_name(scene_enums::cap_style, style));
    return e;
}

xmlNode* xml_write_color_scheme(xmlNode* parent, int scheme, const std::string& color_table_file, int quality,
                                double interval, int32_t solid_color, int32_t low_color, int32_t high_color,
                                double minimum, double maximum)
{
    xmlNode* e = xml_write_element(parent, "COLOR_SCHEME");
    xml_set_attribute(e, "Scheme", scene_enum_name(scene_enums::color_type, scheme));
    // Only the last path component is kept, so "tables/rain.clr" becomes "rain.clr", and an empty
    // path gives an empty FILENAME element.
    xml_write_text(e, "FILENAME", std::filesystem::path(color_table_file).filename().string());
    // Three COLOR elements in a row, told apart only by their order: solid, low, high.
    xml_write_color(e, solid_color);
    xml_write_color(e, low_color);
    xml_write_color(e, high_color);
    // The interval comes last here, although it precedes the limits in this function's own
    // parameters.
    xml_write_min_max_interval(e, minimum, maximum, interval);
    xmlNode* q = xml_write_element(e, "QUALITY");
    xml_set_attribute(q, "QualityType", scene_enum_name(scene_enums::color_quality, quality));
    return e;
}

xmlNode* xml_write_min_max_interval(xmlNode* parent, double minimum, double maximum, double interval)
{
    xmlNode* e = xml_write_element(parent, "MIN_MAX_INTERVAL");
    xml_write_real(e, "MINIMUM_VALUE", minimum);
    xml_write_real(e, "MAXIMUM_VALUE", maximum);
    // The test also leaves out a NaN, since the comparison is then false.
    if (interval > 0) xml_write_real(e, "INTERVAL", interval);
    return e;
}

xmlNode* xml_write_filter(xmlNode* parent, bool enabled, double minimum, double maximum)
{
    // The limits are written whether or not the filter is enabled, so a disabled filter keeps its
    // range in the document.
    xmlNode* e = xml_write_flag(parent, "FILTER", enabled);
    xml_write_real(e, "MINIMUM_VALUE", minimum);
    xml_write_real(e, "MAXIMUM_VALUE", maximum);
    return e;
}

xmlNode* xml_write_font(xmlNode* parent, const scene_font& font)
{
    xmlNode* e = xml_write_element(parent, "FONT");
    xml_write_text(e, "NAME", font.name);
    xml_write_int(e, "SIZE", font.size);
    xmlNode* style = xml_write_element(e, "FONT_STYLE");
    // The style is a set of bits: 5 is 1 + 4, so it sets fsBold and fsUnderline and leaves the
    // other two off. All four attributes are written in each case.
    xml_set_attribute(style, "fsBold", yn_text(font.style & 1));
    xml_set_attribute(style, "fsItalic", yn_text(font.style & 2));
    xml_set_attribute(style, "fsUnderline", yn_text(font.style & 4));
    xml_set_attribute(style, "fsStrikeOut", yn_text(font.style & 8));
    xml_write_color(e, font.color);
    return e;
}

namespace {
// Shared by the fill and model types, which differ only in the element, the attribute and the enum
// that the name comes from. The caller resolves the enum, so name is already the text to be
// written.
xmlNode* typed_sizes(xmlNode* parent, const char* element, const char* attribute, const std::string& name,
                     double point_size, double line_width)
{
    xmlNode* e = xml_write_element(parent, element);
    xml_set_attribute(e, attribute, name);
    xml_write_real(e, "POINT_SIZE", point_size);
    xml_write_real(e, "LINE_WIDTH", line_width);
    return e;
}
} // namespace

xmlNode* xml_write_fill_type(xmlNode* parent, int fill_type, double point_size, double line_width)
{
    return typed_sizes(parent, "FILL_TYPE", "Fill_Type", scene_enum_name(scene_enums::fill_type, fill_type),
                       point_size, line_width);
}

xmlNode* xml_write_model_type(xmlNode* parent, int model_type, double point_size, double line_width)
{
    return typed_sizes(parent, "MODEL_TYPE", "Model_Type", scene_enum_name(scene_enums::model_type, model_type),
                       point_size, line_width);
}

xmlNode* xml_write_draw_type(xmlNode* parent, int draw_style, double line_width)
{
    xmlNode* e = xml_write_element(parent, "DRAW_TYPE");
    xml_set_attribute(e, "Draw_Type", scene_enum_name(scene_enums::draw_style, draw_style));
    xml_write_real(e, "LINE_WIDTH", line_width);
    return e;
}

xmlNode* xml_write_orientation(xmlNode* parent, int slice_type, int32_t slice_index)
{
    xmlNode* e = xml_write_element(parent, "ORIENTATION");
    xml_set_attribute(e, "SliceOrientation", scene_enum_name(scene_enums::slice_type, slice_type));
    xml_write_int(e, "SLICE_INDEX", slice_index);
    return e;
}

xmlNode* xml_write_mask_color(xmlNode* parent, int32_t mask_color)
{
    // A negative value means no mask. Passed on as it is, -1 has all bits set and would be written
    // as 255, 255, 255, so black is written instead and Enabled alone tells the cases apart: 0 is
    // an enabled black mask.
    xmlNode* e = xml_write_color(parent, mask_color < 0 ? 0 : mask_color, "MASK_COLOR");
    xml_set_attribute(e, "Enabled", yn_text(mask_color >= 0));
    return e;
}

xmlNode* xml_write_pixels(xmlNode* parent, const scene_pixels& pixels)
{
    xmlNode* e = xml_write_element(parent, "PIXELS");
    xml_set_attribute(e, "LEFT", std::to_string(pixels.left));
    xml_set_attribute(e, "TOP", std::to_string(pixels.top));
    xml_set_attribute(e, "RIGHT", std::to_string(pixels.right));
    xml_set_attribute(e, "BOTTOM", std::to_string(pixels.bottom));
    return e;
}

xmlNode* xml_write_model_step(xmlNode* parent, const scene_model_step& step)
{
    xmlNode* e = xml_write_element(parent, "MODEL_STEP");
    xml_set_attribute(e, "MNAME", step.model_file);
    xml_set_attribute(e, "STEPS", std::to_string(step.steps));
    return e;
}

xmlNode* xml_write_sphere(xmlNode* parent, const scene_sphere& sphere)
{
    xmlNode* e = xml_write_element(parent, "SPHERE");
    xml_write_color(e, sphere.color);
    xml_write_vertex(e, sphere.centre);
    xml_write_real(e, "RADIUS", sphere.radius);
    // Both radii use the same element name, so the horizontal one must come first: 5 and 2 are
    // written as RADIUS 5, RADIUS 2. The comparison is exact, so even a tiny difference writes the
    // second one.
    if (sphere.vertical_radius != sphere.radius) xml_write_real(e, "RADIUS", sphere.vertical_radius);
    return e;
}

xmlNode* xml_write_cylinder(xmlNode* parent, const scene_cylinder& cylinder)
{
    xmlNode* e = xml_write_element(parent, "CYLINDER");
    xml_write_color(e, cylinder.color);
    // The ends are two plain VERTEX_3D children in the order end1, end2, while a cone wraps its
    // points in named elements.
    xml_write_vertex(e, cylinder.end1);
    xml_write_vertex(e, cylinder.end2);
    xml_write_real(e, "RADIUS", cylinder.radius);
    return e;
}

xmlNode* xml_write_cone(xmlNode* parent, const scene_cone& cone)
{
    xmlNode* e = xml_write_element(parent, "CONE");
    xml_write_color(e, cone.color);
    // BASE and TOP wrap the vertices, so that the two can be told apart by name and not only by
    // order.
    xml_write_vertex(xml_write_element(e, "BASE"), cone.base);
    xml_write_vertex(xml_write_element(e, "TOP"), cone.top);
    return e;
}

xmlNode* xml_write_disk(xmlNode* parent, const scene_disk& disk)
{
    xmlNode* e = xml_write_element(parent, "DISK");
    xml_write_vertex(e, disk.centre);
    xml_write_real(e, "AZIMUTH", disk.azimuth);
    xml_write_real(e, "PLUNGE", disk.plunge);
    // The colour stands between the angles and the sizes here, whereas the sphere, cylinder and
    // cone begin with it.
    xml_write_color(e, disk.color);
    xml_write_real(e, "RADIUS", disk.radius);
    xml_write_real(e, "THICKNESS", disk.thickness);
    return e;
}

xmlNode* xml_write_text_item(xmlNode* parent, const scene_text_item& item)
{
    xmlNode* e = xml_write_element(parent, "TEXT_ITEM");
    xml_write_vertex(e, item.position);
    xml_write_real(e, "SCALER", item.scaler);
    xml_write_real(e, "AZIMUTH", item.azimuth);
    xml_write_real(e, "PLUNGE", item.plunge);
    xml_write_color(e, item.color);
    xml_write_text(e, "CAPTION", item.caption);
    return e;
}

xmlNode* xml_write_text_data(xmlNode* parent, const scene_text_data& data)
{
    xmlNode* e = xml_write_element(parent, "TEXT_DATA");
    xml_write_vertex(e, data.position);
    // The second position and the second colour depend on the same flag, so there are either one
    // or two of both. They are grouped by kind: both vertices first, then both colours.
    if (data.has_second) xml_write_vertex(e, data.position2);
    xml_write_color(e, data.color);
    if (data.has_second) xml_write_color(e, data.color2);
    xml_write_text(e, "CAPTION", data.caption);
    return e;
}

xmlNode* xml_write_ogrid(xmlNode* parent, const std::string& position, bool enabled, const TGridOpRec& plane)
{
    xmlNode* e = xml_write_flag(parent, "OGRID", enabled);
    xml_set_attribute(e, "Position", position);
    xml_set_attribute(e, "Rows", std::to_string(plane.rows));
    xml_set_attribute(e, "Columns", std::to_string(plane.columns));
    // The plane holds its colours as floats, so they are packed first. Packing drops alpha, which
    // is why the fill has a separate TRANSPARENCY value.
    xml_write_color(e, gl_color_to_rgb(plane.line_color));
    xmlNode* fill = xml_write_flag(e, "FILL", plane.fill_enabled);
    xml_write_color(fill, gl_color_to_rgb(plane.fill_color));
    xml_write_real(fill, "TRANSPARENCY", plane.fill_opacity);
    return e;
}
