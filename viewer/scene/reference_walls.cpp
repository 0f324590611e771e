// Reading the reference cage's walls.
#include "viewer/scene/reference_walls.h"

#include <libxml/tree.h>

#include "viewer/scene/scene_document.h"
#include "viewer/scene/xml_utils.h"

namespace {

// Maps wall names to indexes and reads the reference cage from its XML into the scene.
// read_reference_node passes each OGRID to read_ogrid_node, which finds the wall, validates its
// divisions and then fills in the record, leaving the colours to read_ogrid_colors. The position
// in this table is the wall index used for both scene.walls and the tree nodes counted from
// scene_tree::top, so its order must not change.
constexpr const char* wall_positions[6] = {"Up", "Down", "West", "North", "East", "South"};

// The reference cage draws this many rows or columns at most.
constexpr int32_t largest_wall_division = 10000;

int32_t wall_division(const xmlNode* grid, const char* name)
{
    if (!xml_has_attribute(grid, name)) return 10;
    const std::string text = xml_read_attribute(grid, name);
    long long value = 0;
    std::size_t used = 0;
    bool ok = !text.empty();
    try {
        value = std::stoll(text, &used);
    } catch (...) {
        // Catches both text that is no number and a value too large for long long, so each ends in
        // the same scene_error with a line.
        ok = false;
    }
    // stoll stops quietly at the first foreign character: "12a" gives 12 with used = 2 of 3, and
    // is refused here.
    if (!ok || used != text.size()) throw scene_error("'" + text + "' is not a valid integer value", xml_line(grid));
    // Tested while still long long, so the narrowing at the end cannot lose anything.
    if (value < 1 || value > largest_wall_division)
        throw scene_error(std::string(name) + " " + text + " of a reference plane is outside 1 to " +
                              std::to_string(largest_wall_division),
                          xml_line(grid));
    return static_cast<int32_t>(value);
}

} // namespace

const char* wall_xml_position(int wall) { return wall >= 0 && wall < 6 ? wall_positions[wall] : ""; }

int wall_of_xml_position(const std::string& position)
{
    for (int i = 0; i < 6; ++i)
        if (position == wall_positions[i]) return i;
    return -1;
}

void read_reference_node(const xmlNode* outline, scene_document& scene)
{
    scene_node& node = scene.tree.fixed(scene_tree::world_outline);
    // Attribute names do not matter, and with several attributes the last one decides.
    for (const xmlAttr* a = outline->properties; a != nullptr; a = a->next)
        node.checked = text_is_yes(xml_read_attribute(outline, reinterpret_cast<const char*>(a->name)));
    for (const xmlNode* child = outline->children; child != nullptr; child = child->next)
        if (xml_is_element(child) && xml_name(child) == "OGRID") read_ogrid_node(child, scene);
}

void read_ogrid_node(const xmlNode* ogrid, scene_document& scene)
{
    const int wall = wall_of_xml_position(xml_read_attribute(ogrid, "Position"));
    if (wall < 0) return;
    // Both counts are checked before anything changes.
    const int32_t rows = wall_division(ogrid, "Rows");
    // wall_division can throw, so this also has to run before the first assignment to the scene.
    const int32_t columns = wall_division(ogrid, "Columns");
    TGridOpRec& record = scene.walls[static_cast<std::size_t>(wall)];
    // Absent means shown: the check box is set for every recognised wall, even if it was cleared
    // before.
    scene.tree.fixed(scene_tree::top + wall).checked = !xml_has_attribute(ogrid, "Enabled") || xml_read_enabled(ogrid);
    record.columns = columns;
    record.rows = rows;
    read_ogrid_colors(record, ogrid);
}

void read_ogrid_colors(TGridOpRec& wall, const xmlNode* ogrid)
{
    for (const xmlNode* child = ogrid->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child)) continue;
        const std::string name = xml_name(child);
        if (name == "COLOR") {
            wall.line_color = rgb_to_gl_color(xml_read_color(child));
        } else if (name == "FILL") {
            wall.fill_enabled = xml_read_enabled(child);
            // Only direct children of FILL are looked at, so its COLOR cannot be mistaken for the
            // line colour one level up.
            for (const xmlNode* item = child->children; item != nullptr; item = item->next) {
                if (!xml_is_element(item)) continue;
                const std::string item_name = xml_name(item);
                if (item_name == "COLOR")
                    wall.fill_color = rgb_to_gl_color(xml_read_color(item));
                else if (item_name == "TRANSPARENCY")
                    wall.fill_opacity = xml_read_real_clamped(item, 0.0, 1.0);
            }
        }
    }
}
