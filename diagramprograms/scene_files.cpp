/*
 * Joins two XML scene documents into one and draws a scene that holds only a perimeter cage. For a
 * join, append_3d reads both files into memory, join_scene_documents parses them and copies nodes
 * of the second tree into the first, and the text of that enlarged first tree is written out. The
 * viewer starts only after the write has succeeded, because it is handed the file name. Failures
 * travel back as returned error values, and each step ends the work at the first one.
 */
#include "diagramprograms/scene_files.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "commands/declared_options.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/program_launch.h"
#include "core/services.h"
#include "core/run_context.h"
#include "diagramprograms/routine_ids.h"
#include "platform/safe_file_write.h"
#include "platform/xml_parse_guard.h"

scene_file_services& scene_file_hooks() { return layer_services<scene_file_services>(); }

namespace scene_files {

namespace {

// xmlFreeDoc frees the whole tree, so a node pointer taken from a document is good only while its
// doc_ptr lives.
struct doc_deleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using doc_ptr = std::unique_ptr<xmlDoc, doc_deleter>;

// A null node is accepted, so the result of xmlDocGetRootElement can be passed unchecked. The type
// is tested before the name because text and comment nodes are not elements, whatever their name
// field holds. Case counts.
bool is_element(const xmlNode* node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and gives the first match, so an element of the same name nested
// deeper is not found.
xmlNode* child_element(xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent->children; n != nullptr; n = n->next)
        if (is_element(n, name)) return n;
    return nullptr;
}

// The document parsed, with its root checked.
io_result<doc_ptr> parse_scene(std::string_view bytes, const std::string& name)
{
    io_result<doc_ptr> result;
    // xmlReadMemory takes its length as an int; without this test the cast below could turn a
    // larger size into a wrong or negative length.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = {io_error_code::bad_format, "The scene file \"" + name + "\" is too large."};
        return result;
    }
    // The guard is set up before the parse because its line and message are read afterwards to
    // explain a failure. The parser options keep libxml2 from reporting errors itself.
    xml_parse_guard guard;
    // No entity substitution, no DTD loading, no network.
    doc_ptr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // No recovery option is given to the parser, so a document that is not well formed comes back
    // as null and not as a partial tree.
    if (!doc) {
        result.error = {io_error_code::bad_format,
                        "The scene file \"" + name + "\" is not well formed" +
                            (guard.line > 0 ? " (line " + std::to_string(guard.line) + ")" : std::string()) + ": " +
                            (guard.message.empty() ? std::string("the document cannot be parsed") : guard.message) +
                            "."};
        return result;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // A null root fails this test too and is reported as missing. A root named svg gives "its root
    // element is <svg>, not <V3D>".
    if (!is_element(root, "V3D")) {
        const std::string found = root != nullptr ? reinterpret_cast<const char*>(root->name) : "";
        result.error = {io_error_code::bad_format, "The file \"" + name + "\" is not a 3D scene: its root element is " +
                                                       (found.empty() ? std::string("missing") : "<" + found + ">") +
                                                       ", not <V3D>."};
        return result;
    }
    // Ownership moves to the caller; the error stays as constructed, which callers test as no
    // failure.
    result.value = std::move(doc);
    return result;
}

// The first document's LEGENDS, made after its REFERENCE and TABLES when
// it has none.
xmlNode* legends_of(xmlDoc* doc, xmlNode* root)
{
    if (xmlNode* legends = child_element(root, "LEGENDS")) return legends;
    xmlNode* legends = xmlNewDocNode(doc, nullptr, BAD_CAST "LEGENDS", nullptr);
    // The loop does not stop at the first match, so this ends as the last REFERENCE or TABLES.
    // With children REFERENCE, TABLES and a group, the new LEGENDS goes between TABLES and the
    // group.
    xmlNode* after = nullptr;
    for (xmlNode* n = root->children; n != nullptr; n = n->next)
        if (is_element(n, "REFERENCE") || is_element(n, "TABLES")) after = n;
    if (after != nullptr) return xmlAddNextSibling(after, legends);
    // With neither element present LEGENDS becomes the first child. An empty root has no sibling
    // to stand before, hence the xmlAddChild below.
    if (root->children != nullptr) return xmlAddPrevSibling(root->children, legends);
    return xmlAddChild(root, legends);
}

io_error read_scene_file(const std::string& name, std::string& bytes)
{
    // The opened flag separates a file that could not be opened, where the system's reason is
    // added, from one that opened but could not be read.
    if (bool opened = false; !read_whole_file(name, bytes, opened))
        return opened ? io_error{io_error_code::cannot_read, "Unable to read the scene file \"" + name + "\"."}
                      : io_error{io_error_code::cannot_open,
                                 "Unable to open the scene file \"" + name + "\": " + std::strerror(errno)};
    return {};
}

// A copy of a node of the second document without its entity references:
// the joined document does not declare the second one's entities.
xmlNode* copy_into(xmlNode* node, xmlDoc* doc)
{
    // The copy is deep and belongs to the target document but is not linked into it yet; the
    // caller attaches it. The source node stays in its own tree, so the caller can go on along its
    // next pointers.
    xmlNode* copy = xmlDocCopyNode(node, doc, 1);
    // The copy is walked with an explicit stack, and references are only collected on the way.
    // Unlinking one at once would clear the next pointer that the loop over the siblings still
    // needs.
    std::vector<xmlNode*> pending{copy}, references;
    while (!pending.empty()) {
        xmlNode* n = pending.back();
        pending.pop_back();
        for (xmlNode* c = n->children; c != nullptr; c = c->next) {
            // A reference is not descended into: its children pointer leads to the entity's
            // declaration, which is not part of this copy.
            if (c->type == XML_ENTITY_REF_NODE) references.push_back(c);
            else pending.push_back(c);
        }
    }
    for (xmlNode* r : references) {
        // xmlFreeNode does not detach a node, so it is unlinked first; otherwise parent and
        // siblings would still point at freed memory.
        xmlUnlinkNode(r);
        xmlFreeNode(r);
    }
    return copy;
}

using append_3d_row = option_field<append_3d_options>;
// Each row ties a section and key to the member it fills. The same rows declare the keys below and
// drive read_append_3d_options, so a new option needs a member and one row here.
constexpr append_3d_row append_3d_fields[] = {
    {"APPEND_3D", "INPUT_FILE_1", &append_3d_options::input_file_1},
    {"APPEND_3D", "INPUT_FILE_2", &append_3d_options::input_file_2},
    {"APPEND_3D", "OUTPUT_FILE", &append_3d_options::output_file},
    {"GENERAL", "3D_DISPLAY", &append_3d_options::display_3d},
};
const option_table_registration append_3d_table("append 3d", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, append_3d_fields);
    return keys;
});

} // namespace

io_result<std::string> join_scene_documents(std::string_view first, const std::string& first_name,
                                            std::string_view second, const std::string& second_name)
{
    // Both documents are parsed before the first tree is changed. If the first one fails, the
    // second is not parsed and its errors stay unreported.
    io_result<std::string> result;
    io_result<doc_ptr> a = parse_scene(first, first_name);
    if (a.error) {
        result.error = a.error;
        return result;
    }
    io_result<doc_ptr> b = parse_scene(second, second_name);
    if (b.error) {
        result.error = b.error;
        return result;
    }
    // The first tree serves as the output, which is how its declaration, DOCTYPE and root
    // attributes carry over. The pointers below borrow from a and b, which own the trees until the
    // return.
    xmlDoc* out = a.value.get();
    xmlNode* root = xmlDocGetRootElement(out);
    xmlNode* legends = legends_of(out, root);
    xmlNode* second_root = xmlDocGetRootElement(b.value.get());
    // The second document's legend entries after the first one's.
    if (xmlNode* second_legends = child_element(second_root, "LEGENDS")) {
        // Text between the entries, such as indentation, is left behind; comments come along with
        // the elements and keep their order.
        for (xmlNode* n = second_legends->children; n != nullptr; n = n->next)
            if (n->type == XML_ELEMENT_NODE || n->type == XML_COMMENT_NODE)
                xmlAddChild(legends, copy_into(n, out));
    }
    // Its groups after the first one's; its own reference and tables give
    // way to the first one's.
    for (xmlNode* n = second_root->children; n != nullptr; n = n->next) {
        // LEGENDS is skipped because its entries were merged above; copying it here would give the
        // root a second LEGENDS element.
        if (is_element(n, "REFERENCE") || is_element(n, "TABLES") || is_element(n, "LEGENDS")) continue;
        if (n->type == XML_ELEMENT_NODE || n->type == XML_COMMENT_NODE) xmlAddChild(root, copy_into(n, out));
    }
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(out, &bytes, &size, "ISO-8859-1", 1);
    if (bytes == nullptr) {
        result.error = {io_error_code::cannot_write, "The joined scene cannot be written."};
        return result;
    }
    // The length is passed explicitly, and the string takes its own copy before the buffer goes
    // back to libxml2, whose memory must be released with xmlFree.
    result.value.assign(reinterpret_cast<const char*>(bytes), std::size_t(size));
    xmlFree(bytes);
    // A name that ISO-8859-1 cannot hold (an element or entity name read
    // from another encoding) is written as it stands and leaves a document
    // that does not parse; such a join is refused rather than written.
    if (const io_result<doc_ptr> check = parse_scene(result.value, "joined"); check.error) {
        // The text is dropped so that a refused join hands back an error and no document.
        result.value.clear();
        result.error = {io_error_code::bad_format, "The scene joined from \"" + first_name + "\" and \"" +
                                                       second_name + "\" cannot be written in ISO-8859-1: " +
                                                       check.error.text};
    }
    return result;
}

append_3d_options read_append_3d_options() { return read_table(append_3d_fields); }

io_error append_3d(const append_3d_options& o, run_context& context)
{
    // Both inputs are in memory before anything is written, so OUTPUT_FILE may name one of them.
    std::string a, b;
    if (io_error failure = read_scene_file(o.input_file_1, a)) return failure;
    if (io_error failure = read_scene_file(o.input_file_2, b)) return failure;
    context.status("Appending " + o.input_file_2 + " to " + o.input_file_1 + "...");
    const io_result<std::string> joined = join_scene_documents(a, o.input_file_1, b, o.input_file_2);
    if (joined.error) return joined.error;
    // An empty string means the write succeeded; otherwise it holds the reason, which goes into
    // the message.
    if (const std::string why = write_file_safely(o.output_file, joined.value); !why.empty())
        return {io_error_code::cannot_write, "Unable to write the scene file \"" + o.output_file + "\": " + why};
    // Outside batch mode the viewer starts whatever 3D_DISPLAY says; in batch mode that option
    // decides. A start_viewer hook, when set, takes the place of the real viewer.
    if (!batch_mode || o.display_3d) {
        if (const auto& start = scene_file_hooks().start_viewer) start(o.output_file);
        else start_3d_viewer(o.output_file);
    }
    return {};
}

bool cage()
{
    // The scene is made through a routine looked up by id, so this code does not name the class
    // that implements it. Null means that no such routine is registered.
    const auto* create = find_routine(routine::v3d_object::create);
    if (create == nullptr) {
        report_not_available("CAGE");
        return false;
    }
    const std::unique_ptr<scene_output> scene = (*create)();
    if (!scene) return true;
    // The CAGE section's own box and spacings, whatever its method says;
    // drawn once, not again when the scene is finished.
    scene->set_cage_dimension_method(2);
    // The dimension method has to be set before this call for the cage to follow it.
    scene->plot_perimeter_cage();
    scene->set_plot_cage(false);
    return true;
}

// Callers reach both functions through their ids, so this has to run before the first lookup of
// either.
void register_scene_file_utilities()
{
    register_routine(routine::e1_object::append_3d, append_3d);
    register_routine(routine::e1_object::cage, cage);
}

} // namespace scene_files
