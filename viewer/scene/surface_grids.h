#pragma once
// The four grid kinds: the elevation grid (a lit surface whose height is
// the node value), the flat grid (a coloured sheet at one elevation), the
// vertical grid (that sheet stood between two corners) and the draped
// grid (an elevation grid with a picture laid over it).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/scene/grid_objects.h"
#include "viewer/window/textures.h"

// The OpenGL entry points of the grids that the drawing back-end does not
// carry (point size, the drape's texture), with OpenGL's own signatures.
// The GL panel fills them from its context with resolve_grid_gl_functions;
// until then each does nothing.
struct grid_gl_functions {
    void (*PointSize)(float size);
    void (*GetFloatv)(unsigned int name, float* values);
    void (*Enable)(unsigned int cap);
    void (*Disable)(unsigned int cap);
    void (*TexParameteri)(unsigned int target, unsigned int name, int value);
    void (*TexEnvi)(unsigned int target, unsigned int name, int value);
    void (*TexImage2D)(unsigned int target, int level, int internal_format, int width, int height, int border,
                       unsigned int format, unsigned int type, const void* pixels);
    void (*AlphaFunc)(unsigned int func, float ref);
    void (*TexCoord2d)(double s, double t);
    void (*Map2f)(unsigned int target, float u1, float u2, int ustride, int uorder, float v1, float v2, int vstride,
                  int vorder, const float* points);
    void (*MapGrid2f)(int un, float u1, float u2, int vn, float v1, float v2);
    void (*EvalMesh2)(unsigned int mode, int i1, int i2, int j1, int j2);
    void (*Color4f)(float red, float green, float blue, float alpha);
};
grid_gl_functions& grid_gl();
void reset_grid_gl_functions();
// Looks up every entry point by its OpenGL name; when one is missing the
// table is left as it was and the result names the missing ones.
std::vector<std::string> resolve_grid_gl_functions(const std::function<void*(const char*)>& lookup);

// One wall of the reference cage, straight to OpenGL: a two-by-two
// evaluator mesh with A at (u 0, v 0), B at (1, 0), D at (0, 1) and C at
// (1, 1), columns steps in u and rows in v; filled first in the fill
// colour at the fill alpha when filled, then always as lines in the line
// colour at alpha 1.
void draw_reference_plane(const TVertex3d& a, const TVertex3d& b, const TVertex3d& c, const TVertex3d& d, int columns,
                          int rows, const TColor4f& line_color, const TColor4f& fill_color, double fill_alpha,
                          bool filled);

class T3DFlatGrid : public T3DBaseGrid {
public:
    T3DFlatGrid(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::flat_grid);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    void AddTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c) override;
    void ApplyColors() override;

    float Elevation = 0;

protected:
    void ReadKindChild(_xmlNode* child) override;
    // The node's drawn position (flat: x, Elevation, y).
    virtual TVertex3d NodePosition(int i, int j) const;
    void DrawWire(TDrawBase& gl);
    void DrawPoints(TDrawBase& gl);
    // Whether the grid can be drawn at all, and its filled drawing.
    virtual bool Drawable() const { return true; }
    virtual void DrawFilled(TDrawBase* drawer);
};

class T3DVerticalGrid : public T3DFlatGrid {
public:
    explicit T3DVerticalGrid(scene_node* node, std::string name);

    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    void ApplyColors() override;
    // LoadData, then the steps and the plane normal from the corners.
    virtual void LoadAndPlace();
    // Loaded and the placement defined (two or more node columns and
    // rows, corners at two plan positions).
    bool Placed() const { return placed_; }

    double ColumnStepX = 0, ColumnStepY = 0, RowStep = 0;
    TVector3f PlaneNormal;
    TTriZList TriangleHeights;
    TVertex3d CornerA, CornerB;

protected:
    void ReadKindChild(_xmlNode* child) override;
    TVertex3d NodePosition(int i, int j) const override;
    bool Drawable() const override { return placed_; }
    void DrawFilled(TDrawBase* drawer) override;

private:
    bool placed_ = false;
};

class T3DElevGrid : public T3DBaseGrid {
public:
    T3DElevGrid(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::elevation_grid);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    void AddTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c) override;
    void LoadData() override;
    void ApplyColors() override;
    // The vertex normals of every node.
    void ComputeNormals();

    std::vector<TVector3f> Normals;   // [i][j] at i x (NY + 1) + j
    bool NormalsReady = false;
    TTriZList TriangleHeights;

    const TVector3f& NodeNormal(int i, int j) const;

protected:
    void DrawFilled(TDrawBase& drawer);
};

class T3DDrapeGrid : public T3DElevGrid {
public:
    T3DDrapeGrid(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::image_drape);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    // Locates BitmapFile and loads it as the texture (the mask colour
    // applied when it is 0 or more); Invalid when the file gave no image.
    void LoadImage();

    texture_image Texture;
    bool HasTexture = false;
    std::string BitmapFile;
    int32_t MaskColor = -1;

    ~T3DDrapeGrid() override;
    // How many times the picture went up to a texture object.
    int uploads() const { return uploads_; }

private:
    // Binds the picture's texture object of the current context, made and
    // uploaded when the context is new or the picture changed.
    void bind_texture();
    void draw_textured(TDrawBase& gl);
    unsigned int texture_name_ = 0;
    uint64_t texture_context_ = 0;
    bool texture_stale_ = true;
    int made_for_size_ = 0;
    int uploads_ = 0;
};

// The scene reader's completion of each kind after its element was read:
// the data loaded, the load extent widened and the colours built; false
// when the data did not load.
bool complete_elevation_grid(T3DBase& object, _xmlNode* element);
bool complete_flat_grid(T3DBase& object, _xmlNode* element);
bool complete_vertical_grid(T3DBase& object, _xmlNode* element);
bool complete_drape_grid(T3DBase& object, _xmlNode* element);
