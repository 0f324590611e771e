#pragma once
// The import of an ASCII DXF drawing into a scene: TDxf_SceneReader reads
// the drawing's group pairs and turns each supported entity of its
// ENTITIES section (LINE, LWPOLYLINE, POLYLINE with its VERTEX and SEQEND,
// SOLID, 3DFACE, CIRCLE) into a record of the tag-text scene format, all
// inside one GROUP named after the file, in a temporary file that the
// scene then appends and deletes.
#include <cstdint>
#include <string>

#include "core/io_error.h"

struct scene_document;

class TDxf_SceneReader {
public:
    // use_3d: the drawing's Z values plus the offset; else every point lies
    // at the elevation (offset_or_elevation). default_color: packed RGB.
    TDxf_SceneReader(std::string file, int32_t default_color, double offset_or_elevation, bool use_3d);

    // Converts the whole drawing. The value is the temporary tag-text file
    // (empty when it could not be created: nothing is imported); the
    // error names the line of the drawing where reading stopped.
    io_result<std::string> Convert();

private:
    std::string file_;
    int32_t default_color_;
    double offset_;
    bool use_3d_;
};

// Converts the drawing, appends the temporary file to the scene through
// the tag-text reader and deletes it. A failure of the conversion comes
// back as "Unable to read the DXF file - " and its message.
io_error append_dxf_to_scene(scene_document& scene, const std::string& file, int32_t default_color,
                             double offset_or_elevation, bool use_3d);
