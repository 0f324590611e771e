#pragma once
// The drawing back-end that scene objects send their geometry to, and the
// vertex, normal and colour records it carries. Its sixteen operations
// mirror the OpenGL immediate-mode calls the objects need; each has an
// empty default, so a back-end overrides only what it uses and an
// operation it does not override does nothing. The screen back-end is
// TDrawGL (draw_gl.h); the shapefile export collects triangles through
// another one.
//
// Expected order: Begin, then per vertex the optional normal and colour
// followed by the vertex, then End; PushAttrib and PopAttrib pairs nest;
// geometry meant for export is named with SetObjectName before its Begin.
// Coordinates are in the scene's internal order: x easting, y elevation,
// z northing.
#include <cstdint>
#include <string>

// Three doubles held as the GL axes: x easting, y elevation, z northing.
// Scene files name them X (easting), Y (northing) and Z (elevation).
struct TVertex3d {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A normal or direction in singles.
struct TVector3f {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A colour inside the scene: red, green, blue and alpha, each 0 to 1.
struct TColor4f {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

// Packed RGB (red in the low byte) to a colour: each channel divided by
// 255, alpha 1.
TColor4f rgb_to_gl_color(int32_t color);
// A colour to packed RGB: each channel times 255, rounded half to even
// and held to 0..255; 0 when a channel is not a number.
int32_t gl_color_to_rgb(const TColor4f& color);

// OpenGL enumerations the callers of the back-end use.
namespace gl_enum {
inline constexpr uint32_t flat = 0x1D00;
inline constexpr uint32_t smooth = 0x1D01;
inline constexpr uint32_t points = 0;
inline constexpr uint32_t lines = 1;
inline constexpr uint32_t line_loop = 2;
inline constexpr uint32_t line_strip = 3;
inline constexpr uint32_t triangles = 4;
inline constexpr uint32_t triangle_strip = 5;
inline constexpr uint32_t triangle_fan = 6;
inline constexpr uint32_t quads = 7;
inline constexpr uint32_t quad_strip = 8;
inline constexpr uint32_t polygon = 9;
inline constexpr uint32_t front = 0x0404;
inline constexpr uint32_t back = 0x0405;
inline constexpr uint32_t front_and_back = 0x0408;
inline constexpr uint32_t point = 0x1B00;
inline constexpr uint32_t line = 0x1B01;
inline constexpr uint32_t fill = 0x1B02;
inline constexpr uint32_t current_bit = 0x00000001;
inline constexpr uint32_t polygon_bit = 0x00000008;
inline constexpr uint32_t lighting_bit = 0x00000040;
inline constexpr uint32_t enable_bit = 0x00002000;
inline constexpr uint32_t all_attrib_bits = 0xFFFFFFFF;
} // namespace gl_enum

class TDrawBase {
public:
    virtual ~TDrawBase() = default;

    // In slot order.
    virtual void PushAttrib(uint32_t mask);                    // OpenGL attribute bits
    virtual void PopAttrib();
    virtual void ShadeModel(uint32_t mode);                    // flat 0x1D00, smooth 0x1D01
    virtual void PolygonMode(uint32_t face, uint32_t mode);
    virtual void LineWidth(float width);                       // pixels
    virtual void SetObjectName(const std::string& name);       // the object whose geometry follows
    virtual void Begin(uint32_t mode);                         // an OpenGL primitive
    virtual void End();
    virtual void Normal3fv(const TVector3f* v);
    virtual void Normal3dv(const double* v);                   // three doubles
    // The colour with the data value it stands for (an isosurface level,
    // a grid value); only an export back-end uses the value.
    virtual void Color4f(float red, float green, float blue, float alpha, double value);
    virtual void Color4fv(const TColor4f* c, double value);
    virtual void Vertex3f(float x, float y, float z);
    virtual void Vertex3d(double x, double y, double z);
    virtual void Vertex3fv(const float* v);                    // three singles
    virtual void Vertex3dv(const TVertex3d* v);
};
