#pragma once
// The flat primitives of a scene: notes, extruded and screen-aligned
// texts, images on a rectangle (plain, clipped to a pixel rectangle, and
// billboards that face the viewer), lines, polylines, line pairs,
// polygons, triangles, triangle strips and the height box. Vertices are
// TVertex3d (easting, elevation, northing); colours are TColor4f made from
// the documents' packed colours with alpha 1.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <QImage>

#include "viewer/scene/scene_object.h"
#include "viewer/window/textures.h"

// ---- What the view hands the flat objects ----

// The OpenGL calls of textures and billboards; the GL panel fills the
// table from its context, until then every entry does nothing.
struct flat_gl_functions {
    void (*Enable)(unsigned int cap);
    void (*Disable)(unsigned int cap);
    void (*GenTextures)(int n, unsigned int* names);
    void (*DeleteTextures)(int n, const unsigned int* names);
    void (*BindTexture)(unsigned int target, unsigned int name);
    void (*TexParameteri)(unsigned int target, unsigned int name, int value);
    void (*TexEnvi)(unsigned int target, unsigned int name, int value);
    void (*TexImage2D)(unsigned int target, int level, int internal_format, int width, int height, int border,
                       unsigned int format, unsigned int type, const void* pixels);
    void (*AlphaFunc)(unsigned int func, float ref);
    void (*TexCoord2d)(double s, double t);
    void (*GetDoublev)(unsigned int name, double* values);
    void (*LoadIdentity)();
};
flat_gl_functions& flat_gl();
void reset_flat_gl_functions();
// Every entry point by its OpenGL name, or none; the names of the missing.
std::vector<std::string> resolve_flat_gl_functions(const std::function<void*(const char*)>& lookup);

struct flat_view_state {
    // The smallest and largest line width of the context.
    double line_width_min = 1.0, line_width_max = 10.0;
    double point_size_min = 1.0;
    // The view's horizontal scale factor (billboard widths).
    double horizontal_scale = 1.0;
    // Set while the view renders into an off-screen target.
    bool off_screen = false;
    // Counts the rendering contexts made; a texture object belongs to one.
    uint64_t context_serial = 1;
};
flat_view_state& flat_view();
// A new rendering context: every texture object is made again in it.
void flat_context_changed();

// The text drawers of the window's fonts (extruded and bitmap faces).
struct flat_text_services {
    // face, extrusion depth, caption, colour, position, scale, azimuth and
    // plunge (degrees).
    std::function<void(const std::string&, float, const std::string&, const TColor4f&, const TVertex3d&, float, float,
                       float)>
        draw_extruded;
    // face, size, caption, colour, position.
    std::function<void(const std::string&, int, const std::string&, const TColor4f&, const TVertex3d&)> draw_bitmap;
};
flat_text_services& flat_text_hooks();

// ---- Notes ----

class T3DInfo : public T3DBase {
public:
    T3DInfo(scene_node* node, std::string name);
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

class T3DLegendItem : public T3DBase {
public:
    T3DLegendItem(scene_node* node, std::string name);
    int32_t Value = 0;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

// ---- Texts ----

struct TTextRec {
    TVertex3d position;
    float scaler = 0, azimuth = 0, plunge = 0;
    TColor4f color{0, 0, 0, 1};
};

struct text_item {
    std::string caption;
    TTextRec rec;
};

class T3DText : public T3DBase {
public:
    T3DText(scene_node* node, std::string name);
    std::string FontName = "Arial";
    bool Wire = false;
    float Depth = 0.1f;
    float ScaleFactor = 1.0f;
    std::vector<text_item> Items;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class TBmpText : public T3DBase {
public:
    TBmpText(scene_node* node, std::string name);
    int32_t FontColor = 0;
    std::string FontName = "Arial";
    int FontSize = 10;
    // With leader lines: pairs of a text item and its anchor item.
    std::vector<text_item> Items;
    bool LeaderLines = false;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

// ---- Images ----

class T3DBitmap : public T3DBase {
public:
    T3DBitmap(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::bitmap);
    ~T3DBitmap() override;
    QImage Texture;                // RGBA bytes
    int TextureWidth = 0, TextureHeight = 0;
    double S = 1, T = 1;           // texture extents
    TVector3f Normal{0, 1, 0};
    std::string ImageName;
    int32_t MaskColor = -1;        // -1: none
    TVertex3d Corners[4];
    // Finds and loads the image (Invalid when it gives none) and computes
    // the face normal.
    virtual void LoadImage();
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;

    // The texture object: its name and the context it was made in (tests).
    unsigned int texture_name() const { return texture_name_; }
    int uploads() const { return uploads_; }

protected:
    // The image for the texture size limit now in force.
    virtual bool load_pixels();
    // The loaded image as the texture; false when it gave none.
    bool take_texture(const io_result<texture_image>& loaded);
    // Draws the textured quad through the four points with the texture
    // coordinates of each, or the outline when invalid or fast.
    void draw_picture(TDrawBase& gl, bool fast, const TVertex3d (&points)[4], const TVector3f& normal,
                      const double (&st)[4][2]);
    int made_for_size_ = 0;
    bool texture_stale_ = true;  // the image is not in the texture object yet

private:
    void bind_texture();
    unsigned int texture_name_ = 0;
    uint64_t texture_context_ = 0;
    int uploads_ = 0;
};

class T3DBitmapClipped : public T3DBitmap {
public:
    T3DBitmapClipped(scene_node* node, std::string name);
    int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;

protected:
    bool load_pixels() override;
};

class T3DBillboard : public T3DBitmap {
public:
    T3DBillboard(scene_node* node, std::string name);
    double Width = 1;
    TVertex3d Upper, Lower;
    void LoadImage() override;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    // The quad in eye coordinates from the two points already there.
    static void eye_quad(const TVertex3d& upper, const TVertex3d& lower, double half_width, TVertex3d (&quad)[4]);
};

// ---- Lines ----

class T3DLine : public T3DBase {
public:
    T3DLine(scene_node* node, std::string name);
    TColor4f Color{1, 1, 1, 1};
    TVertex3d Start, End;
    float LineWidth = 1;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

// Polylines, line pairs and polygons: a colour, a line width and the
// vertex list.
class T3DPolyline : public T3DBase {
public:
    T3DPolyline(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::polyline);
    TColor4f Color{1, 1, 1, 1};
    std::vector<TVertex3d> Vertices;
    float LineWidth = 1;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class T3DLines : public T3DPolyline {
public:
    T3DLines(scene_node* node, std::string name);
};

class T3DPolygon : public T3DPolyline {
public:
    T3DPolygon(scene_node* node, std::string name);
    std::vector<TVector3f> Normals;
    void CalcNormals();
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
};

// ---- Triangles ----

class T3DTriangle : public T3DBase {
public:
    T3DTriangle(scene_node* node, std::string name);
    TVector3f Normal{0, 1, 0};
    TColor4f Color{1, 1, 1, 1};
    TVertex3d Corners[3];
    void CalcNormal();
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

class T3DTriangleList : public T3DBase {
public:
    T3DTriangleList(scene_node* node, std::string name);
    std::vector<TVector3f> Normals;
    TColor4f Color{1, 1, 1, 1};
    std::vector<TVertex3d> Vertices;  // a triangle strip, cut at nulls
    void CalcNormals();
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class T3DHeightCube : public T3DBase {
public:
    T3DHeightCube(scene_node* node, std::string name);
    // top, bottom, south, north, west, east
    const TVector3f Normals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    TColor4f Color{1, 1, 1, 1};
    double Height = 0;
    TVertex3d Corners[4];
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

// After a good ReadXML of a flat kind: loads its image or computes its
// normals and widens g_load_extent (the scene kind table's completion).
bool complete_flat_object(T3DBase& object, _xmlNode* element);
