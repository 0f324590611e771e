#pragma once
// The scene-XML reader: loads a document (with DTD validation) into a
// scene, replacing it or appending to it.
#include <map>
#include <string>

#include "core/io_error.h"
#include "viewer/scene/scene_document.h"

struct _xmlNode;

class scene_xml_reader {
public:
    explicit scene_xml_reader(scene_document& scene) : scene_(scene) {}

    // Loads the document. The pattern tables are cleared first and the
    // scene too unless appending; the scene folder becomes the file's
    // folder. Validation errors go to the XML error window
    // (scene_hooks().show_xml_errors) and never stop the load; elements
    // that a group may not hold are warned about one by one, elements of
    // kinds not built yet in one warning at the end.
    //
    // The failure (unreadable or malformed file, missing DTD, a number
    // that cannot be read) is returned as "Error reading "file" - " and
    // the reason with its line. Objects read before it stay; a replacing
    // load then leaves the scene untitled and modified, so a later Save
    // cannot overwrite the previous file with the partial scene.
    io_error LoadXMLScene(const std::string& file, bool append);

    // The section readers.
    void ReadSceneRoot(_xmlNode* root, bool append);
    void ReadReference(_xmlNode* element);
    void ReadTables(_xmlNode* element);
    void ReadTable(_xmlNode* element);
    void ReadLegends(_xmlNode* element);
    void ReadGroup(_xmlNode* element, scene_node& parent);

private:
    // Notes an element of a kind not built yet.
    void skip_unbuilt(const std::string& element_name);
    void warn_unbuilt();

    scene_document& scene_;
    std::map<std::string, int> unbuilt_;   // element name: how many
};
