#pragma once
// DTD validation of scene documents: the validator's errors as the error
// codes 1 to 13 of the scene reader with their messages.
#include <string>
#include <vector>

struct _xmlDoc;

// The message of an error code; name is the node's name, parent the
// parent's (code 7) or the element's (code 11).
std::string scene_validation_message(int code, const std::string& name, const std::string& parent);

// One validation error: its code, the node it concerns and the line.
struct scene_validation_error {
    int code = 0;
    std::string name;
    std::string parent;
    long line = 0;
};

// The lines of the error list for the errors: an empty line between
// errors, the message, "  Name: " and the name, "  Position Code: " and
// the line.
std::vector<std::string> scene_validation_lines(const std::vector<scene_validation_error>& errors);

// Validates the document against the DTD file whatever the document's own
// document type says. A document without a document type gives code 1
// and is not validated further; a DTD that does not parse gives code 2.
// Throws scene_error when the DTD file is missing.
std::vector<scene_validation_error> validate_scene_document(_xmlDoc* doc, const std::string& dtd_file);
