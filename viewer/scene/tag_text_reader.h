#pragma once
// The older tag-text scene files (.v3d): the reference block and one
// record per scene object. TV3DFile reads such a file into a scene
// (replacing it or appending to it) and writes a scene as one.
//
// Reals are written with '.' whatever the number format says and read
// with '.' or ',', so a file reads back under either setting. The reader
// is table-driven: each record kind names how its object is made, how
// many field lines it has and how they are read, whether item lines
// follow, and what is done once the record is read.
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "viewer/scene/scene_document.h"

// The field lines of one record, already stripped of their indentation
// and with ',' read as the decimal point outside quotes. It remembers the
// last line asked for, so that an error names the line it came from.
class record_fields {
public:
    explicit record_fields(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    const std::string& operator[](size_t k) const
    {
        last_ = k;
        return lines_[k];
    }
    size_t size() const { return lines_.size(); }
    size_t last() const { return last_; }

private:
    std::vector<std::string> lines_;
    mutable size_t last_ = 0;
};

// One row of the record table.
struct tag_text_record_kind {
    T3DObjectKind kind = 0;
    std::unique_ptr<T3DBase> (*create)(scene_node* node) = nullptr;
    // Reads the field lines; throws scene_error for a value that fails
    // the record.
    void (*read_fields)(T3DBase& object, const record_fields& fields) = nullptr;
    int field_count = 0;
    // Field lines the record may lack at its end (LEGEND's frame flag).
    int optional_fields = 0;
    // Item lines up to the end line, each through the object's AddRecord.
    bool items = false;
    // After reading: loads data, computes normals, widens g_load_extent.
    // Throws scene_error when the record fails.
    void (*complete)(T3DBase& object) = nullptr;
    // Writes the record of a kind whose class has no WriteText of its
    // own; null: the object's WriteText.
    void (*write)(T3DBase& object, std::ostream& file, int level, bool enabled) = nullptr;
    // A container (MODEL3D, ISOSURFACE): the records of its child nodes
    // follow its field lines, then its end line. Once its data has loaded
    // its node holds the records up to that end line.
    bool container = false;
};

// The row of a kind, or null when the reader skips the kind's records.
const tag_text_record_kind* tag_text_record(T3DObjectKind kind);

// The files the scene links, as their objects hold them (a name without
// folder lies in the scene folder), in tree order and each name once:
// bitmaps' images that exist, the data files of the grids, models and
// isosurfaces that loaded with their colour tables in use, legends'
// colour tables, stratigraphic units' grids and morphing models' steps.
std::vector<std::string> linked_file_paths(const scene_tree& tree);

class TV3DFile {
public:
    // Resets g_load_extent to empty.
    explicit TV3DFile(scene_document& scene);

    // Reads a tag-text file; mode 1 appends (and skips the reference
    // block), any other mode replaces the scene. Questions about bad
    // records go through message_dialog; the error returned ends the load
    // (a file that is missing, unreadable or empty, or a reference block
    // value that is no integer). After a load the scene's world box is
    // made from the loading box.
    io_error Load(const std::string& file, int mode);

    // Writes the scene as a tag-text file, through a temporary name that
    // is renamed at the end. A scene holding objects that have no record
    // is refused before anything is written, naming them.
    io_error Save(const std::string& file);

    // The whole file as text (what Save writes).
    std::string SceneText();

    // The names without folder of the scene file and of every file the
    // scene links (images, grids, models, colour tables), each once.
    std::vector<std::string> LinkedFiles(const std::string& file) const;

    // Whether the last Load was stopped by the user.
    bool aborted() const { return aborted_; }

private:
    void read_reference(const std::vector<std::string>& lines, size_t end, bool apply);
    void read_records(const std::vector<std::string>& lines, size_t start);
    void read_records(const std::vector<std::string>& lines, size_t start, std::map<std::string, int>& skipped);
    void write_node(std::ostream& out, scene_node& node, std::vector<std::string>& refused);

    scene_document& scene_;
    std::string file_;
    bool aborted_ = false;
};
