#pragma once
// The export back-end: collects the triangles that scene objects draw
// through it (separate triangles, strips and fans) and writes each as a
// closed four-point PolygonZ ring with the object's name and the value of
// its colour in the attribute table. Lines, points and other primitives
// add nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "viewer/window/draw_base.h"

class TShapeFile;
class TShapeDBFHeader;
class T3DBase;
struct scene_node;

// One Begin of a triangle mode: the corners received so far.
class TTriangle {
public:
    TTriangle(TShapeFile& file, uint32_t mode);
    // X easting, Y northing, Z elevation.
    void AddVertex(double x, double y, double z);
    void SetAttributes(const std::string& name, double value);

private:
    void write();

    TShapeFile& file_;
    uint32_t mode_;
    double x_[4] = {}, y_[4] = {}, z_[4] = {};
    int place_ = 0;     // where the next vertex goes
    int received_ = 0;  // vertices of the strip or fan so far
    std::vector<std::string> attributes_;
};

class TDrawShape : public TDrawBase {
public:
    // Deletes older .shp, .shx and .dbf files of the name; the folder and
    // base name keep their case.
    explicit TDrawShape(const std::string& file_name);
    // Finishes the files when Finish was not called.
    ~TDrawShape() override;

    // Why the files could not be created (nothing is written then).
    const io_error& creation_error() const;
    // Final headers and the closed table: the first error of the writing.
    io_error Finish();
    // The shapes written so far.
    int ShapeCount() const;

    void SetObjectName(const std::string& name) override;
    void Begin(uint32_t mode) override;
    void End() override;
    void Color4f(float red, float green, float blue, float alpha, double value) override;
    void Color4fv(const TColor4f* c, double value) override;
    void Vertex3f(float x, float y, float z) override;
    void Vertex3d(double x, double y, double z) override;
    void Vertex3fv(const float* v) override;
    void Vertex3dv(const TVertex3d* v) override;

private:
    std::unique_ptr<TShapeDBFHeader> fields_;
    std::unique_ptr<TShapeFile> file_;
    std::unique_ptr<TTriangle> triangle_;
    int64_t mode_ = -1;
    bool header_written_ = false;
    bool finished_ = false;
    std::string object_name_;
};

// The shapefile export: every object drawn into one TDrawShape on the
// file (fast flag false, pass 0), each first named after its tree node so
// that an object that does not name itself gets its own rows. The first
// error of creating or writing the files.
io_error export_scene_shapes(const std::string& file_name, const std::vector<scene_node*>& nodes);

// The objects the export offers: from the Data node on, cylinder sets and
// isosurfaces, and elevation, flat and vertical grids filled solid.
std::vector<scene_node*> shape_export_candidates(scene_node& data);
