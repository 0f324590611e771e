#pragma once
// The screen back-end: each operation of TDrawBase is the one matching
// OpenGL call and nothing else (no state, no checks). SetObjectName stays
// the empty default, and the value that comes with a colour is ignored.
//
// The calls go through the process's table of OpenGL entry points, which
// the GL panel fills from its rendering context (compatibility profile,
// OpenGL 2.1) with resolve_gl_immediate_functions. Until then every entry
// is an empty function, so drawing without a context draws nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/window/draw_base.h"

// The OpenGL entry points the back-end calls (GLenum and GLbitfield are
// unsigned int, GLfloat float, GLdouble double).
struct gl_immediate_functions {
    void (*PushAttrib)(unsigned int mask);
    void (*PopAttrib)();
    void (*ShadeModel)(unsigned int mode);
    void (*PolygonMode)(unsigned int face, unsigned int mode);
    void (*LineWidth)(float width);
    void (*Begin)(unsigned int mode);
    void (*End)();
    void (*Normal3fv)(const float* v);
    void (*Normal3dv)(const double* v);
    void (*Color4f)(float red, float green, float blue, float alpha);
    void (*Color4fv)(const float* c);
    void (*Vertex3f)(float x, float y, float z);
    void (*Vertex3d)(double x, double y, double z);
    void (*Vertex3fv)(const float* v);
    void (*Vertex3dv)(const double* v);
};

// The table TDrawGL calls through.
gl_immediate_functions& gl_immediate();
// Every entry the empty function again.
void reset_gl_immediate_functions();
// Looks up every entry point by its OpenGL name ("glBegin", ...). When all
// are found the table takes them and the result is empty; otherwise the
// table is left as it was and the result names the missing ones.
std::vector<std::string> resolve_gl_immediate_functions(const std::function<void*(const char*)>& lookup);

class TDrawGL : public TDrawBase {
public:
    void PushAttrib(uint32_t mask) override;
    void PopAttrib() override;
    void ShadeModel(uint32_t mode) override;
    void PolygonMode(uint32_t face, uint32_t mode) override;
    void LineWidth(float width) override;
    void Begin(uint32_t mode) override;
    void End() override;
    void Normal3fv(const TVector3f* v) override;
    void Normal3dv(const double* v) override;
    void Color4f(float red, float green, float blue, float alpha, double value) override;
    void Color4fv(const TColor4f* c, double value) override;
    void Vertex3f(float x, float y, float z) override;
    void Vertex3d(double x, double y, double z) override;
    void Vertex3fv(const float* v) override;
    void Vertex3dv(const TVertex3d* v) override;
};
