// The shapefile export back-end.
#include "viewer/scene/draw_shape.h"

#include "core/geometry.h"
#include "core/shapefile_writer.h"
#include "viewer/scene/grid_objects.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/vector_geometry.h"

namespace {

// Passes the triangles that scene objects draw on to a shapefile writer, one closed ring with its
// table row per triangle. Begin makes a TTriangle for a triangle mode and none for other modes, so
// vertices and colours reach the file only between a triangle Begin and its End. TTriangle gathers
// corners and writes as soon as three are in place, with the attributes set last. The export
// function drives this by naming, then drawing, each node's object, and Finish completes the
// files.
constexpr int32_t polygon_z_kind = 5;
constexpr int32_t polygon_z_shape = 15;

bool is_triangle_mode(int64_t mode)
{
    return mode == gl_enum::triangles || mode == gl_enum::triangle_strip || mode == gl_enum::triangle_fan;
}

} // namespace

TTriangle::TTriangle(TShapeFile& file, uint32_t mode) : file_(file), mode_(mode) {}

void TTriangle::SetAttributes(const std::string& name, double value)
{
    // Stays in force for the triangles written after it, until the next colour. The order matches
    // the table fields MODEL_NAME and VALUE.
    attributes_ = {name, general_real_text(value)};
}

void TTriangle::write()
{
    // The ring must end at its first corner, so place 3 is filled afresh before each write.
    x_[3] = x_[0], y_[3] = y_[0], z_[3] = z_[0];
    std::vector<xy_point> points(4);
    std::vector<double> z(4);
    for (int i = 0; i < 4; ++i) {
        points[static_cast<size_t>(i)] = {x_[i], y_[i]};
        z[static_cast<size_t>(i)] = z_[i];
    }
    file_.AddShape(polygon_z_shape, points, z, 4, attributes_);
}

void TTriangle::AddVertex(double x, double y, double z)
{
    x_[place_] = x, y_[place_] = y, z_[place_] = z;
    if (mode_ == gl_enum::triangles) {
        if (++place_ < 3) return;
        // A triangle completed before a colour was given still gets a row with both fields.
        if (attributes_.empty()) attributes_ = {"None", "0"};
        write();
        place_ = 0;
        return;
    }
    // Tested before place_ moves on. With vertices A, B, C, D a strip writes ABC, then puts D in
    // place 0 and writes DBC; a fan puts D in place 1 and writes ADC.
    const bool third_filled = place_ == 2;
    ++received_;
    if (received_ >= 3) write();
    if (mode_ == gl_enum::triangle_strip) {
        // Each vertex replaces the oldest.
        place_ = third_filled ? 0 : place_ + 1;
    } else {
        // The fan's centre keeps place 0.
        place_ = third_filled ? 1 : place_ + 1;
    }
}

TDrawShape::TDrawShape(const std::string& file_name) : fields_(std::make_unique<TShapeDBFHeader>())
{
    fields_->AddField(1, "MODEL_NAME", 'C', 20, 0);
    fields_->AddField(1, "VALUE", 'N', 20, 0);
    file_ = std::make_unique<TShapeFile>(file_name, *fields_, TShapeFile::flavour::viewer);
}

TDrawShape::~TDrawShape()
{
    // An error of this late Finish is lost, so a caller that wants it calls Finish itself.
    if (!finished_) Finish();
}

const io_error& TDrawShape::creation_error() const { return file_->creation_error(); }

io_error TDrawShape::Finish()
{
    triangle_.reset();
    // Set even when the writing fails, so that the destructor does not finish the files a second
    // time.
    finished_ = true;
    return file_->Finish();
}

int TDrawShape::ShapeCount() const { return file_->record_count(); }

void TDrawShape::SetObjectName(const std::string& name) { object_name_ = name; }

void TDrawShape::Begin(uint32_t mode)
{
    // The header goes in once, ahead of the first shape, whatever mode comes first.
    if (!header_written_) {
        file_->WriteHeader(polygon_z_kind);
        header_written_ = true;
    }
    mode_ = mode;
    triangle_.reset();
    if (is_triangle_mode(mode)) triangle_ = std::make_unique<TTriangle>(*file_, mode);
}

void TDrawShape::End()
{
    // A triangle not yet complete is dropped.
    triangle_.reset();
}

void TDrawShape::Color4f(float, float, float, float, double value)
{
    if (triangle_) triangle_->SetAttributes(object_name_, value);
}

void TDrawShape::Color4fv(const TColor4f*, double value)
{
    if (triangle_) triangle_->SetAttributes(object_name_, value);
}

// The viewer's vertices run easting, elevation, northing; the file's
// X easting, Y northing, Z elevation.
void TDrawShape::Vertex3d(double x, double y, double z)
{
    // A viewer vertex (500, 12, 900) becomes X 500, Y 900, Z 12.
    if (triangle_) triangle_->AddVertex(x, z, y);
}

void TDrawShape::Vertex3f(float x, float y, float z) { Vertex3d(x, y, z); }

void TDrawShape::Vertex3fv(const float* v) { Vertex3d(v[0], v[1], v[2]); }

void TDrawShape::Vertex3dv(const TVertex3d* v) { Vertex3d(v->x, v->y, v->z); }

io_error export_scene_shapes(const std::string& file_name, const std::vector<scene_node*>& nodes)
{
    TDrawShape shapes(file_name);
    if (shapes.creation_error()) return shapes.creation_error();
    for (scene_node* node : nodes) {
        if (node == nullptr || node->object == nullptr) continue;
        shapes.SetObjectName(node->text);
        node->object->Draw(&shapes, false, 0);
    }
    return shapes.Finish();
}

namespace {

void add_candidates(scene_node& node, std::vector<scene_node*>& out)
{
    if (node.object != nullptr) {
        const T3DObjectKind kind = node.object->Kind;
        // The kind is tested before the cast to T3DBaseGrid below, which holds only for grids.
        const bool grid = kind == scene_kind::elevation_grid || kind == scene_kind::flat_grid ||
                          kind == scene_kind::vertical_grid;
        if (kind == scene_kind::radius_boring || kind == scene_kind::isosurface ||
            (grid && static_cast<const T3DBaseGrid&>(*node.object).FillType == ftSolid))
            out.push_back(&node);
    }
    // Children are searched whether or not their parent was taken, so parents come before their
    // children in the list.
    for (const auto& child : node.children) add_candidates(*child, out);
}

} // namespace

std::vector<scene_node*> shape_export_candidates(scene_node& data)
{
    std::vector<scene_node*> out;
    add_candidates(data, out);
    return out;
}
