// The scene-XML reader.
#include "viewer/scene/xml_scene_reader.h"

#include <filesystem>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <limits>

#include "core/message_box.h"
#include "viewer/scene/reference_walls.h"
#include "viewer/scene/scene_kinds.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_validation.h"
#include "platform/xml_parse_guard.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

// The kinds a GROUP may hold.
bool group_may_hold(T3DObjectKind kind)
{
    // A kind missing from this list is refused by ReadGroup with a warning, even if the factory
    // has an entry for it, so a new kind has to be added here too.
    switch (kind) {
    case 1: case 3: case 4: case 6: case 7:
    case 9: case 10: case 11: case 12: case 13: case 14:
    case 16: case 17: case 20:
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39:
        return true;
    default:
        return false;
    }
}

} // namespace

// Replacing clears the old scene before the file is even opened, so a failed load does not bring
// it back. Exceptions from the readers end here and become the returned error; whatever was read
// up to then stays in the tree.
io_error scene_xml_reader::LoadXMLScene(const std::string& file, bool append)
{
    unbuilt_.clear();
    scene_.clear_pattern_lists();
    if (!append) scene_.tree.clear_scene();
    xmlDoc* doc = nullptr;
    io_error failure;
    try {
        const fs::path path(file);
        scene_state().scene_folder = path.has_parent_path() ? path.parent_path().string() : std::string();
        // Taken after the clearing above and before any node is added, since finish_load needs to
        // know whether the scene held data before this file.
        const bool was_empty = scene_.tree.data_node().children.empty();
        extent_reset_empty(g_load_extent);

        std::string bytes;
        if (bool opened = false; !read_whole_file(file, bytes, opened))
            throw scene_error(opened ? "the file cannot be read" : "the file cannot be opened");
        // xmlReadMemory takes its length as an int, so a larger size would be cut by the cast
        // below.
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw scene_error("the file is too large");
        {
            xml_parse_guard guard;
            doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.c_str(), nullptr,
                                XML_PARSE_NONET);
            if (doc == nullptr)
                throw scene_error(guard.message.empty() ? "the document cannot be parsed" : guard.message, guard.line);
            guard.stop_recording();
            const std::vector<scene_validation_error> errors = validate_scene_document(doc, scene_dtd_file());
            // Validation errors are only shown. The load goes on, so the readers below must cope
            // with elements that break the DTD.
            if (!errors.empty()) {
                const std::vector<std::string> lines = scene_validation_lines(errors);
                if (const auto& show = scene_hooks().show_xml_errors)
                    show("Errors in [" + file + "]", lines, scene_state().scene_folder);
            }
        }
        xmlNode* root = xmlDocGetRootElement(doc);
        if (root == nullptr) throw scene_error("the document has no root element");
        ReadSceneRoot(root, append);

        scene_.finish_load(file, append, was_empty);
    } catch (const scene_error& e) {
        failure = {io_error_code::bad_format, "Error reading \"" + file + "\" - " + e.message()};
    } catch (const std::exception& e) {
        failure = {io_error_code::bad_format, "Error reading \"" + file + "\" - " + e.what()};
    }
    // Freed outside the try block so that success and failure both release it; doc is still null
    // when the file could not be read or parsed.
    if (doc != nullptr) xmlFreeDoc(doc);
    warn_unbuilt();
    // After a failed append the scene keeps its file name but counts as unsaved, because some
    // objects may already have been added.
    if (failure) {
        scene_.saved = false;
        if (!append) scene_.file_name = "untitled";
    }
    return failure;
}

void scene_xml_reader::ReadSceneRoot(xmlNode* root, bool append)
{
    // This is no failure: the return leads back to LoadXMLScene, which still runs finish_load.
    if (root->children == nullptr) {
        message_box(dialog_kind::warning, "The data file is empty.");
        return;
    }
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child)) continue;
        switch (section_kind(xml_name(child))) {
        case 1:
            // When appending, the reference settings of the open scene stay as they are.
            if (!append) ReadReference(child);
            break;
        case 2: ReadTables(child); break;
        case 3: ReadLegends(child); break;
        case 4: ReadGroup(child, scene_.tree.data_node()); break;
        default: break;
        }
    }
}

// Each attribute is matched by name against the texts of the reference nodes. An attribute without
// a matching node is ignored, and a node without an attribute keeps its present check state.
void scene_xml_reader::ReadReference(xmlNode* element)
{
    scene_node& reference = scene_.tree.fixed(scene_tree::reference);
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        const std::string name = reinterpret_cast<const char*>(a->name);
        for (const auto& child : reference.children)
            if (child->text == name) {
                child->checked = text_is_yes(xml_read_attribute(element, name.c_str()));
                break;
            }
    }
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child)) continue;
        const std::string name = xml_name(child);
        if (name == "COLOR") {
            scene_.background_color = xml_read_color(child);
        } else if (name == "OUTLINE") {
            read_reference_node(child, scene_);
        }
    }
}

void scene_xml_reader::ReadTables(xmlNode* element)
{
    for (xmlNode* child = element->children; child != nullptr; child = child->next)
        if (xml_is_element(child) && xml_name(child) == "TABLE") ReadTable(child);
}

// The Type attribute picks the list to fill. With two tables of one type, both add their entries
// to the same list and the later NAME stands.
void scene_xml_reader::ReadTable(xmlNode* element)
{
    TPatternList& list = scene_.pattern_list(table_type_from_text(xml_read_attribute(element, "Type")));
    list.name = xml_read_attribute(element, "NAME");
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child) || xml_name(child) != "LEGEND_ENTRY") continue;
        scene_legend_entry entry;
        // An entry that cannot be read is left out and the rest of the table is still read.
        if (xml_read_legend_entry(child, entry))
            list.AddPattern(entry.name, entry.background_color, entry.show_in_legend, entry.g_value);
    }
}

namespace {

// The node of an object being read leaves the tree unless it is kept: when
// its reader stops the load (a value that is no number), the half-read
// object would otherwise stay in the scene, and a save would write an
// element that the next load refuses.
struct node_in_reading {
    scene_node& parent;
    // Null once the node is kept, which turns the destructor into a no-op.
    scene_node* node;
    ~node_in_reading()
    {
        // Runs on a continue in the reading loop as well as while an exception unwinds, so no exit
        // path has to remove the node itself.
        if (node != nullptr) parent.remove_child(node);
    }
    void keep() { node = nullptr; }
};

} // namespace

void scene_xml_reader::ReadLegends(xmlNode* element)
{
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child)) continue;
        const std::string name = xml_name(child);
        const T3DObjectKind kind =
            name == "LEGEND" ? scene_kind::legend : name == "PATLEGEND" ? scene_kind::pattern_legend : scene_kind::none;
        if (kind == scene_kind::none) continue;
        const scene_kind_entry* entry = scene_kind_factory(kind);
        // Without a factory entry no node is made. The element is counted, and one message after
        // the load names all such elements.
        if (entry == nullptr) {
            skip_unbuilt(name);
            continue;
        }
        scene_node* node = scene_.tree.legends_node().add_child("Legend");
        // Set up right after add_child, so that an exception from create or ReadXML also takes the
        // node out again.
        node_in_reading reading{scene_.tree.legends_node(), node};
        node->show_check_box = true;
        node->checked = true;
        node->object = entry->create(node);
        node->object->Name = "Legend";
        // The legend stays whatever its reader says, unless it stops the load.
        node->object->ReadXML(child);
        reading.keep();
    }
}

// Reads the members in document order and calls itself for nested groups, with the new node as
// parent. An element that is unknown or not allowed is skipped together with everything inside it,
// and its siblings are still read.
void scene_xml_reader::ReadGroup(xmlNode* element, scene_node& parent)
{
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!xml_is_element(child)) continue;
        const std::string name = xml_name(child);
        const T3DObjectKind kind = element_kind(name);
        if (!group_may_hold(kind)) {
            message_box(dialog_kind::warning, "<" + name + "> is not a valid Vistral3D XML tag.");
            continue;
        }
        const scene_kind_entry* entry = scene_kind_factory(kind);
        if (entry == nullptr) {
            skip_unbuilt(name);
            continue;
        }
        scene_node* node = parent.add_child(std::string());
        node_in_reading reading{parent, node};
        node->show_check_box = kind != scene_kind::info;
        node->object = entry->create(node);
        // A false result drops this object only: the continue destroys the guard, which removes
        // the node, and the loop goes on.
        if (!node->object->ReadXML(child)) continue;
        if (kind == scene_kind::group) {
            // The group stays with the members read before a failure.
            reading.keep();
            // If the third member throws, its own guard removes it, the first two stay, and the
            // exception travels on to LoadXMLScene and ends the load.
            ReadGroup(child, *node);
        } else if (entry->complete == nullptr || entry->complete(*node->object, child)) {
            // Reached when the kind has no completion step or that step succeeded; otherwise the
            // guard removes the object although its fields were read.
            reading.keep();
        }
    }
}

// A name seen for the first time starts from zero in the map, so its count becomes 1.
void scene_xml_reader::skip_unbuilt(const std::string& element_name) { ++unbuilt_[element_name]; }

// Gathers the counts into one message. An element skipped three times appears as its tag followed
// by (3), one skipped once as the tag alone. It is called after failed loads too.
void scene_xml_reader::warn_unbuilt()
{
    if (unbuilt_.empty()) return;
    std::string list;
    for (const auto& [name, count] : unbuilt_) {
        if (!list.empty()) list += ", ";
        list += "<" + name + ">";
        if (count > 1) list += " (" + std::to_string(count) + ")";
    }
    message_box(dialog_kind::warning, "These scene elements are not available in this build and were skipped: " +
                                          list + ".");
    unbuilt_.clear();
}
