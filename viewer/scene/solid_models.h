#pragma once
// Solid models (a 3D lattice of values drawn as points, voxels, a wire
// frame or coloured node planes) and their slices (one node plane of the
// parent's lattice, horizontal, north-south or east-west).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/scene/grid_objects.h"

// The OpenGL vertex-array entry points the solid kinds draw their cached
// geometry with on screen, with OpenGL's own signatures. The GL panel
// fills them with resolve_solid_gl_functions; until then `resolved` is
// false and the screen gets the same geometry vertex by vertex.
struct solid_gl_functions {
    bool resolved = false;
    void (*EnableClientState)(unsigned int array);
    void (*DisableClientState)(unsigned int array);
    void (*VertexPointer)(int size, unsigned int type, int stride, const void* pointer);
    void (*ColorPointer)(int size, unsigned int type, int stride, const void* pointer);
    void (*NormalPointer)(unsigned int type, int stride, const void* pointer);
    void (*DrawArrays)(unsigned int mode, int first, int count);
};
solid_gl_functions& solid_gl();
void reset_solid_gl_functions();
// Looks up every entry point; when one is missing the table is left as
// it was and the result names the missing ones.
std::vector<std::string> resolve_solid_gl_functions(const std::function<void*(const char*)>& lookup);

// One primitive batch in the single-precision layout OpenGL takes: three
// floats a position and a normal, four a colour, one value a vertex.
struct solid_batch {
    uint32_t mode = 0;
    bool has_normals = false;
    std::vector<float> positions, normals;
    std::vector<TColor4f> colors;
    std::vector<float> values;

    size_t size() const { return colors.size(); }
    void clear();
    void reserve(size_t vertices, bool with_normals);
    void add(const TVertex3d& p, const TColor4f& c, double value);
    void add(const TVertex3d& p, const TColor4f& c, double value, const TVector3f& n);
    // One Begin and End: vertex arrays on screen when the entry points are
    // there, else vertex by vertex (normal, colour with value, vertex).
    void draw(TDrawBase& drawer) const;
};

// Whether the drawer is the screen back-end.
bool is_screen_drawer(const TDrawBase* drawer);

class T3DSolidModel : public T3DBaseGrid {
public:
    T3DSolidModel(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::solid_model);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    // A model builds no band triangles.
    void AddTriangle(int, const TGridVertex&, const TGridVertex&, const TGridVertex&) override {}
    void LoadData() override;
    // The node colours; the cached drawings are made again at the next draw.
    void ApplyColors() override;

    // The volume of the nodes counted (all, or those in [low, high] with
    // the filter on) times the three spacings; 0 when not loaded.
    double FilteredVolume(bool filter_on, double low, double high) const;
    // The drawn position of node [i][j][k] (easting, elevation, northing),
    // accumulated along each axis by adding the spacing.
    TVertex3d NodePosition(int i, int j, int k) const;
    bool NodeVisible(int i, int j, int k) const { return Nodes.at(i, j, k).NodeColor.alpha > 0; }

    // The cached drawings, built from the lattice on first use after a
    // recolouring.
    enum drawing : int { points_drawing, voxels_drawing, wire_drawing, all_planes_drawing, outer_planes_drawing };
    const solid_batch& Drawing(drawing which);
    // How many times a drawing was built since creation (the cache's test).
    int DrawingsBuilt() const { return drawings_built_; }
    // Builds a drawing from the lattice, bypassing the cache.
    void BuildDrawing(drawing which, solid_batch& out) const;

    double HalfX = 0, HalfY = 0, HalfZ = 0;
    int ModelType = 0;

protected:
    void ReadKindChild(_xmlNode* child) override;
    void ReadSlice(_xmlNode* element);
    // The model's own look (slices drawn afterwards by Draw).
    void DrawModel(TDrawBase& drawer, bool fast);
    void DrawChildSlices(TDrawBase* drawer, bool fast, int pass);
    void WriteChildren(_xmlNode* element);
    // Reads the header and values of a model file into the lattice.
    bool LoadModelFile(const std::string& file_name);

private:
    // The node positions along each axis, accumulated once per load.
    void AccumulateAxes();
    std::vector<double> axis_x_, axis_y_, axis_z_;
    std::array<solid_batch, 5> cache_;
    std::array<bool, 5> cached_{};
    int drawings_built_ = 0;
};

class T3DSlice : public T3DSolidModel {
public:
    // Takes the parent node's object (a model or an isosurface) as
    // ParentModel and copies its colouring, filter and transparency.
    T3DSlice(scene_node* node, std::string name);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteXML(_xmlNode* parent) override;
    void LoadData() override {}
    void ApplyColors() override {}

    // Stores the type and gives the node its image (21, 22, 23; 16 for
    // any other type).
    void SetOrientation(int slice_type);
    // Name and node text from the type and index.
    void UpdateCaption();
    // The highest index of the parent along the slice's normal axis (-1
    // for an oblique slice or no parent).
    int HighestIndex() const;

    int SliceType = 0;
    T3DSolidModel* ParentModel = nullptr;
    int32_t SliceIndex = -1;

protected:
    void ReadKindChild(_xmlNode* child) override;

private:
    // The parent's node at plane position (i, j) of the slice.
    const TGridNode& PlaneNode(int i, int j) const;
    TVertex3d PlanePosition(int i, int j) const;
    int PlaneColumns() const;   // highest index of the first axis
    int PlaneRows() const;      // of the second
    bool Passes(double value) const;
    void DrawFilled(TDrawBase& drawer);
    void DrawWire(TDrawBase& drawer);
    void DrawPoints(TDrawBase& drawer);
};

// The scene reader's completion: the data loaded, the load extent widened
// by the model's box grown by half a spacing, the colours built; false
// when the data did not load.
bool complete_solid_model(T3DBase& object, _xmlNode* element);
// The load extent widened by the model's box grown by half a spacing.
void widen_load_extent_by_model(const T3DSolidModel& model);
