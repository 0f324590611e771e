// DTD validation of scene documents.
#include "viewer/scene/xml_validation.h"

#include <algorithm>
#include <filesystem>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <set>

#include "viewer/scene/scene_object.h"
#include "platform/safe_file_write.h"

namespace {

// Checks a parsed document against an installed DTD and turns libxml2's validity errors into the
// scene reader's own error records. validate_scene_document registers collect_error with libxml2,
// which fills a local vector of raw_error during the run; a switch then translates each entry, and
// content_error picks the code where libxml2 only says that the content does not fit. The
// registered handler is libxml2 state that outlives the call and points at that local vector, so
// it has to be cleared on every way out after registration. The message and line functions turn
// the finished records into text.
std::string text_of(const char* s) { return s != nullptr ? s : ""; }
std::string text_of(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : ""; }

// A copy of what is needed from an xmlError. The strings are copied because libxml2 owns the error
// and reuses it for the next one; node is only borrowed from the document tree, so the entries
// must be used while the tree is intact.
struct raw_error {
    int code;
    std::string str1, str2, str3;
    xmlNode* node;
    long line;
};

// The context is the pointer given to xmlSetStructuredErrorFunc and is cast back unchecked, so
// this handler may only be registered together with a std::vector<raw_error>.
void collect_error(void* context, xmlError* error)
{
    if (error == nullptr) return;
    auto* errors = static_cast<std::vector<raw_error>*>(context);
    // Only the validator's errors; warnings of other kinds are dropped.
    if (error->domain != XML_FROM_VALID && error->domain != XML_FROM_DTD) return;
    auto* node = static_cast<xmlNode*>(error->node);
    errors->push_back({error->code, text_of(error->str1), text_of(error->str2), text_of(error->str3), node,
                       node != nullptr ? xmlGetLineNo(node) : error->line});
}

// Keeps the validation context's printf-style text channel silent; the errors are gathered in
// structured form by collect_error instead.
void ignore_message(void*, const char*, ...) {}

// The element names a content model allows.
void collect_names(const xmlElementContent* content, std::set<std::string>& names)
{
    // The content model is a binary tree whose leaves are names, so (A, (B | C)) gives A, B and C;
    // order and repetition are lost. Null ends the recursion below a leaf and also covers a
    // declaration without content.
    if (content == nullptr) return;
    if (content->type == XML_ELEMENT_CONTENT_ELEMENT) names.insert(text_of(content->name));
    collect_names(content->c1, names);
    collect_names(content->c2, names);
}

// A content model error of an element: a child that the DTD does not
// know (9), a child that may not stand there (7), or a child missing (8).
scene_validation_error content_error(xmlDtd* dtd, xmlNode* element)
{
    const std::string name = text_of(element->name);
    std::set<std::string> allowed;
    if (xmlElement* declaration = xmlGetDtdElementDesc(dtd, element->name)) collect_names(declaration->content, allowed);
    // Two passes, so that an undeclared child anywhere wins over a misplaced one. With A allowed
    // and the children B (declared elsewhere) and Q (undeclared), the result is code 9 although B
    // comes first.
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlGetDtdElementDesc(dtd, c->name) == nullptr) return {9, name, "", xmlGetLineNo(element)};
    }
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Here the record is about the child: its name and line, with the element as parent. Codes
        // 8 and 9 name the element itself.
        if (allowed.count(text_of(c->name)) == 0) return {7, text_of(c->name), name, xmlGetLineNo(c)};
    }
    // Reached when each child element is named in the model, so the mismatch lies in order, number
    // or other content; code 8 stands for all of these.
    return {8, name, "", xmlGetLineNo(element)};
}

// Finds the line of the first child element with this name, so of several equal ones the first is
// reported. Without a match the parent's line is used, and 0 without a parent.
long child_line(xmlNode* parent, const std::string& child)
{
    for (xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && text_of(c->name) == child) return xmlGetLineNo(c);
    return parent != nullptr ? xmlGetLineNo(parent) : 0;
}

std::string read_bytes(const std::string& file)
{
    std::string bytes;
    read_whole_file(file, bytes);
    return bytes;
}

} // namespace

std::string scene_validation_message(int code, const std::string& name, const std::string& parent)
{
    switch (code) {
    case 1: return "Document does not contain or reference a DTD.";
    case 2: return "Bad DTD structure.";
    case 3: return "No document to check.";
    case 4: return "Document name does not match DTD name.";
    case 5: return "Element '" + name + "' not defined in the DTD.";
    case 6: return "Element '" + name + "' is declared as empty but is not empty.";
    case 7: return "Element '" + name + "' not allowed as a child element of '" + parent + "'.";
    case 8: return "Element '" + name + "' is missing a required child element.";
    case 9: return "Element '" + name + "' contains a child element that is not defined in the DTD.";
    case 10:
        return "Element '" + name +
               "' is defined as having attributes in the DTD but does not contain any attributes in the document.";
    case 11:
        return "Attribute '" + name + "' of element '" + parent +
               "' is assigned a fixed value in the DTD but is assigned a different value in the document.";
    case 12: return "Attribute '" + name + "' is not an enumerated value.";
    case 13: return "Required attribute '" + name + "' but not present.";
    // Also serves the libxml2 codes that validate_scene_document passes on untranslated.
    default: return "Unknown validation error " + std::to_string(code) + ", node '" + name + "'";
    }
}

std::vector<std::string> scene_validation_lines(const std::vector<scene_validation_error>& errors)
{
    std::vector<std::string> lines;
    for (const scene_validation_error& e : errors) {
        // The separator goes before each error but the first, so two errors give seven lines and
        // no errors give an empty list.
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(scene_validation_message(e.code, e.name, e.parent));
        lines.push_back("  Name: " + e.name);
        lines.push_back("  Position Code: " + std::to_string(e.line));
    }
    return lines;
}

std::vector<scene_validation_error> validate_scene_document(xmlDoc* doc, const std::string& dtd_file)
{
    std::vector<scene_validation_error> errors;
    xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    // A null document and one without a root element both end here, so the code below can use root
    // freely.
    if (root == nullptr) {
        errors.push_back({3, "", "", 0});
        return errors;
    }
    xmlDtd* own = xmlGetIntSubset(doc);
    if (own == nullptr) {
        errors.push_back({1, text_of(root->name), "", xmlGetLineNo(root)});
        return errors;
    }
    std::error_code ec;
    // The overload with an error code does not throw, so an unreadable path is treated like a
    // missing file. The throw comes before any libxml2 state is set up, so nothing has to be
    // undone.
    if (!std::filesystem::is_regular_file(dtd_file, ec))
        throw scene_error("The system Vistral3D document definition file\n\"" + dtd_file + "\"\nis missing.");
    // Compared by hand because xmlValidateDtd leaves the document's own subset out of its run. A
    // mismatch does not end the check; later errors follow this one in the list.
    if (text_of(own->name) != text_of(root->name))
        errors.push_back({4, text_of(root->name), "", xmlGetLineNo(root)});

    // The installed DTD, read from memory so that nothing the document
    // names is ever loaded; parameter entities it might reference are
    // refused by the caller's entity loader.
    const std::string bytes = read_bytes(dtd_file);
    std::vector<raw_error> raw;
    // Registered before the DTD is parsed, so that parse errors also go to the handler.
    xmlSetStructuredErrorFunc(&raw, collect_error);
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    // xmlIOParseDTD frees the input buffer whether or not it succeeds, so it must not be freed
    // here.
    xmlDtd* dtd = input != nullptr ? xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_NONE) : nullptr;
    if (dtd == nullptr) {
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        errors.push_back({2, text_of(root->name), "", 0});
        return errors;
    }
    // Drops what parsing the DTD reported, leaving only the errors of the validation run.
    raw.clear();
    xmlValidCtxt* context = xmlNewValidCtxt();
    context->error = ignore_message;
    context->warning = ignore_message;
    xmlValidateDtd(context, doc, dtd);
    xmlFreeValidCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);

    std::set<const xmlNode*> without_attributes;  // code 10 once per element
    for (const raw_error& r : raw) {
        switch (r.code) {
        case XML_DTD_NO_DTD: errors.push_back({1, r.str1, "", r.line}); break;
        case XML_DTD_NO_ROOT: errors.push_back({3, "", "", r.line}); break;
        case XML_DTD_ROOT_NAME: errors.push_back({4, r.str1, "", r.line}); break;
        case XML_DTD_UNKNOWN_ELEM: errors.push_back({5, r.str1, "", r.line}); break;
        case XML_DTD_NOT_EMPTY: errors.push_back({6, r.str1, "", r.line}); break;
        // libxml2 attaches this error to the parent, so the line of the offending child has to be
        // looked up by name.
        case XML_DTD_INVALID_CHILD: errors.push_back({7, r.str1, r.str2, child_line(r.node, r.str1)}); break;
        case XML_DTD_NOT_PCDATA:
        case XML_DTD_CONTENT_MODEL:
            if (r.node != nullptr) {
                scene_validation_error e = content_error(dtd, r.node);
                errors.push_back(e);
            } else {
                errors.push_back({8, r.str1, "", r.line});
            }
            break;
        case XML_DTD_MISSING_ATTRIBUTE:
            // An element without any attributes gets a single code 10, however many required ones
            // it lacks; insert reports true only the first time. An element that has some
            // attributes gets one code 13 per missing one.
            if (r.node != nullptr && r.node->properties == nullptr) {
                if (without_attributes.insert(r.node).second) errors.push_back({10, r.str1, "", r.line});
            } else {
                errors.push_back({13, r.str2, r.str1, r.line});
            }
            break;
        case XML_DTD_ATTRIBUTE_DEFAULT: errors.push_back({11, r.str1, r.str2, r.line}); break;
        case XML_DTD_ATTRIBUTE_VALUE: errors.push_back({12, r.str2, r.str3, r.line}); break;
        default:
            // Keeps libxml2's own code number and prefers the node's name over the error's first
            // string.
            errors.push_back({r.code, r.node != nullptr ? text_of(r.node->name) : r.str1, "", r.line});
            break;
        }
    }
    // Freed only after the loop, because content_error looks up declarations in it.
    xmlFreeDtd(dtd);
    return errors;
}
