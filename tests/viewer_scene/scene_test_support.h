#pragma once
// What the scene tests share: a parsed snippet of XML, the installed DTD
// of the source tree, and a scene object that counts its draws.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <string>

#include "viewer/scene/scene_object.h"

namespace scene_test {

// A parsed document that frees itself.
class snippet {
public:
    explicit snippet(const std::string& xml)
        : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "snippet.xml", nullptr, XML_PARSE_NONET))
    {
    }
    ~snippet()
    {
        if (doc_ != nullptr) xmlFreeDoc(doc_);
    }
    snippet(const snippet&) = delete;
    snippet& operator=(const snippet&) = delete;
    xmlNode* root() const { return doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr; }
    xmlDoc* doc() const { return doc_; }

private:
    xmlDoc* doc_;
};

inline std::string source_dtd() { return std::string(OV_SOURCE_DIR) + "/app/vistrex3d2006/Vistrex3D2006.dtd"; }
inline std::string fixture(const std::string& name) { return std::string(OV_SOURCE_DIR) + "/tests/data/scenes/" + name; }

// A scene file's point element.
inline std::string vertex(double x, double y, double z)
{
    return "<VERTEX_3D><X>" + std::to_string(x) + "</X><Y>" + std::to_string(y) + "</Y><Z>" + std::to_string(z) +
           "</Z></VERTEX_3D>";
}

// Counts the passes it is drawn in (and skips itself as every kind does).
class counting_object : public T3DBase {
public:
    counting_object(scene_node* node, int& draws) : T3DBase(scene_kind::line, node, "counter"), draws_(draws) {}
    void Draw(TDrawBase*, bool, int pass) override
    {
        if (!SkipInPass(pass)) ++draws_;
    }

private:
    int& draws_;
};

} // namespace scene_test
