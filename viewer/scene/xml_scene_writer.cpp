// The scene-XML writer.
#include "viewer/scene/xml_scene_writer.h"

#include <libxml/tree.h>
#include <stdexcept>

#include "platform/safe_file_write.h"
#include "viewer/scene/reference_walls.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"

namespace {
// Builds a scene document in memory with libxml2 and saves it as text. The constructor makes the
// root and its four sections, WriteScene fills them, and SaveToFile serialises the tree and hands
// the text to the safe file write. save_xml_scene runs these steps in that order with one
// TXMLWrite per save, and turns what they throw into an io_error. The object owns the document;
// its section pointers only point into that tree.
const xmlChar* document_text_of(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
} // namespace

TXMLWrite::TXMLWrite()
{
    doc_ = xmlNewDoc(document_text_of("1.0"));
    const std::string dtd = scene_dtd_file();
    // The DTD is named by system identifier only, and the declared name V3D must match the root
    // element made next, or validation would reject the document.
    xmlCreateIntSubset(doc_, document_text_of("V3D"), nullptr, reinterpret_cast<const xmlChar*>(dtd.c_str()));
    xmlNode* root = xmlNewDocNode(doc_, nullptr, document_text_of("V3D"), nullptr);
    xmlDocSetRootElement(doc_, root);
    reference_ = xml_write_element(root, "REFERENCE");
    tables_ = xml_write_element(root, "TABLES");
    legends_ = xml_write_element(root, "LEGENDS");
    data_ = xml_write_element(root, "GROUP");
}

TXMLWrite::~TXMLWrite()
{
    // Freeing the document also frees its nodes, so the section pointers must not be freed on
    // their own.
    if (doc_ != nullptr) xmlFreeDoc(doc_);
}

void TXMLWrite::WriteScene(const scene_document& scene)
{
    // The four sections are checked before the first is filled, so a missing one throws with
    // nothing written.
    if (reference_ == nullptr) throw scene_error("Error - The XML tag <REFERENCE> is missing ");
    if (tables_ == nullptr) throw scene_error("Error - The XML tag <TABLES> is missing ");
    if (legends_ == nullptr) throw scene_error("Error - The XML tag <LEGENDS> is missing ");
    if (data_ == nullptr) throw scene_error("Error - The XML tag <DATA> is missing ");
    WriteReference(scene);
    WriteTables(scene);
    WriteLegends(scene);
    WriteData(scene);
}

void TXMLWrite::WriteReference(const scene_document& scene)
{
    const scene_tree& tree = scene.tree;
    xml_set_attribute(reference_, "Orientation", yn_text(tree.fixed(scene_tree::orientation).checked));
    xml_set_attribute(reference_, "Axes", yn_text(tree.fixed(scene_tree::axes).checked));
    xml_set_attribute(reference_, "Labels", yn_text(tree.fixed(scene_tree::labels).checked));
    xml_write_color(reference_, scene.background_color);
    xmlNode* outline = xml_write_flag(reference_, "OUTLINE", tree.fixed(scene_tree::world_outline).checked);
    // Relies on the six wall entries following scene_tree::top in the same order as scene.walls
    // and wall_xml_position; reordering one of them would mix up the walls.
    for (int i = 0; i < 6; ++i)
        xml_write_ogrid(outline, wall_xml_position(i), tree.fixed(scene_tree::top + i).checked,
                        scene.walls[static_cast<std::size_t>(i)]);
}

void TXMLWrite::WriteTables(const scene_document& scene)
{
    for (int type : {3, 0, 1, 2}) scene.pattern_list(type).WriteXML(tables_, type);
}

void TXMLWrite::WriteLegends(const scene_document& scene)
{
    for (const auto& child : scene.tree.legends_node().children) {
        // Nodes without an object, and objects that are not one of the two legend kinds, are
        // passed over silently.
        if (!child->object) continue;
        const T3DObjectKind kind = child->object->Kind;
        if (kind == scene_kind::legend || kind == scene_kind::pattern_legend) child->object->WriteXML(legends_);
    }
}

void TXMLWrite::WriteData(const scene_document& scene)
{
    for (const auto& child : scene.tree.data_node().children)
        if (child->object) child->object->WriteXML(data_);
}

std::string TXMLWrite::document_text() const
{
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc_, &buffer, &size, "UTF-8", 1);
    // A failed dump leaves the buffer null; it becomes an empty string, which SaveToFile reports
    // as an error.
    std::string text(reinterpret_cast<const char*>(buffer), buffer != nullptr ? static_cast<std::size_t>(size) : 0);
    xmlFree(buffer);
    return text;
}

io_error TXMLWrite::SaveToFile(const std::string& file_name) const
{
    const std::string text = document_text();
    if (text.empty()) return {io_error_code::cannot_write, "The scene document cannot be written."};
    // An empty answer means success; otherwise it is the reason for the failure.
    const std::string why = write_file_safely(file_name, text);
    if (!why.empty()) return {io_error_code::cannot_write, why};
    return {};
}

io_error save_xml_scene(const scene_document& scene, const std::string& file_name)
{
    io_error failure;
    // An exception while the document is being built skips SaveToFile, so the existing file is not
    // touched.
    try {
        TXMLWrite writer;
        writer.WriteScene(scene);
        failure = writer.SaveToFile(file_name);
    } catch (const scene_error& e) {
        failure = {io_error_code::bad_value, e.message()};
    } catch (const std::exception& e) {
        failure = {io_error_code::bad_value, e.what()};
    }
    if (failure) failure.text += " - Unable to save " + file_name;
    return failure;
}
