#pragma once
// The scene-XML writer: one document for one save.
#include <string>

#include "core/io_error.h"

struct _xmlDoc;
struct _xmlNode;
struct scene_document;

class TXMLWrite {
public:
    // The document with its declaration (UTF-8), the document type V3D
    // naming the installed DTD, and the root with its four sections.
    TXMLWrite();
    ~TXMLWrite();
    TXMLWrite(const TXMLWrite&) = delete;
    TXMLWrite& operator=(const TXMLWrite&) = delete;

    // Fills the sections from the scene. A kind that has no XML form
    // throws scene_error.
    void WriteScene(const scene_document& scene);
    void WriteReference(const scene_document& scene);
    void WriteTables(const scene_document& scene);
    void WriteLegends(const scene_document& scene);
    void WriteData(const scene_document& scene);

    // Writes the document to a temporary name in the file's folder and
    // renames it over the file, so a failure leaves the old file as it was.
    io_error SaveToFile(const std::string& file_name) const;
    // The document as the file holds it.
    std::string document_text() const;

private:
    _xmlDoc* doc_ = nullptr;
    _xmlNode* reference_ = nullptr;
    _xmlNode* tables_ = nullptr;
    _xmlNode* legends_ = nullptr;
    _xmlNode* data_ = nullptr;
};

// Saves the scene as scene XML: the writer's failure, or the save's, as
// its text followed by " - Unable to save " and the file name.
io_error save_xml_scene(const scene_document& scene, const std::string& file_name);
