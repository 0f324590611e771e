// The screen back-end and its table of OpenGL entry points.
#include "viewer/window/draw_gl.h"

#include <type_traits>

// Forwards the drawing operations to OpenGL through a table of function pointers shared by the
// whole process. The table starts out with entries that do nothing, so drawing before
// resolve_gl_immediate_functions has succeeded has no effect instead of calling through null. The
// assertions guard the vertex, normal and colour records, which are handed to OpenGL as plain
// arrays through the address of their first member.
static_assert(std::is_standard_layout_v<TVertex3d> && sizeof(TVertex3d) == 3 * sizeof(double),
              "a vertex goes to OpenGL as three doubles");
static_assert(std::is_standard_layout_v<TVector3f> && sizeof(TVector3f) == 3 * sizeof(float),
              "a normal goes to OpenGL as three singles");
static_assert(std::is_standard_layout_v<TColor4f> && sizeof(TColor4f) == 4 * sizeof(float),
              "a colour goes to OpenGL as four singles");

namespace {

gl_immediate_functions empty_gl_functions()
{
    // The entries are matched to the table's fields by position, so they must stay in the order of
    // its declaration. Lambdas without captures convert to plain function pointers.
    return {
        [](unsigned int) {},
        [] {},
        [](unsigned int) {},
        [](unsigned int, unsigned int) {},
        [](float) {},
        [](unsigned int) {},
        [] {},
        [](const float*) {},
        [](const double*) {},
        [](float, float, float, float) {},
        [](const float*) {},
        [](float, float, float) {},
        [](double, double, double) {},
        [](const float*) {},
        [](const double*) {},
    };
}

gl_immediate_functions g_gl = empty_gl_functions();

template <class F>
void look_up(F& entry, const char* name, const std::function<void*(const char*)>& lookup,
             std::vector<std::string>& missing)
{
    void* address = lookup(name);
    // A name that is not found leaves the entry as it was and is noted, so one pass gathers all
    // missing names.
    if (address == nullptr)
        missing.emplace_back(name);
    else
        entry = reinterpret_cast<F>(address);
}

} // namespace

// Hands out the live table itself, so a change made through the reference affects the next drawing
// call.
gl_immediate_functions& gl_immediate() { return g_gl; }

void reset_gl_immediate_functions() { g_gl = empty_gl_functions(); }

std::vector<std::string> resolve_gl_immediate_functions(const std::function<void*(const char*)>& lookup)
{
    // Works on a copy, so that a partly successful lookup does not touch the table in use.
    gl_immediate_functions found = g_gl;
    std::vector<std::string> missing;
    look_up(found.PushAttrib, "glPushAttrib", lookup, missing);
    look_up(found.PopAttrib, "glPopAttrib", lookup, missing);
    look_up(found.ShadeModel, "glShadeModel", lookup, missing);
    look_up(found.PolygonMode, "glPolygonMode", lookup, missing);
    look_up(found.LineWidth, "glLineWidth", lookup, missing);
    look_up(found.Begin, "glBegin", lookup, missing);
    look_up(found.End, "glEnd", lookup, missing);
    look_up(found.Normal3fv, "glNormal3fv", lookup, missing);
    look_up(found.Normal3dv, "glNormal3dv", lookup, missing);
    look_up(found.Color4f, "glColor4f", lookup, missing);
    look_up(found.Color4fv, "glColor4fv", lookup, missing);
    look_up(found.Vertex3f, "glVertex3f", lookup, missing);
    look_up(found.Vertex3d, "glVertex3d", lookup, missing);
    look_up(found.Vertex3fv, "glVertex3fv", lookup, missing);
    look_up(found.Vertex3dv, "glVertex3dv", lookup, missing);
    // All or nothing: if a single name is missing, the previous table stays and the caller learns
    // which names failed. An empty result means the new table is in use.
    if (missing.empty()) g_gl = found;
    return missing;
}

void TDrawGL::PushAttrib(uint32_t mask) { g_gl.PushAttrib(mask); }
void TDrawGL::PopAttrib() { g_gl.PopAttrib(); }
void TDrawGL::ShadeModel(uint32_t mode) { g_gl.ShadeModel(mode); }
void TDrawGL::PolygonMode(uint32_t face, uint32_t mode) { g_gl.PolygonMode(face, mode); }
void TDrawGL::LineWidth(float width) { g_gl.LineWidth(width); }
void TDrawGL::Begin(uint32_t mode) { g_gl.Begin(mode); }
void TDrawGL::End() { g_gl.End(); }
// The address of x serves as an array of three floats, which relies on the layout asserted above.
void TDrawGL::Normal3fv(const TVector3f* v) { g_gl.Normal3fv(&v->x); }
void TDrawGL::Normal3dv(const double* v) { g_gl.Normal3dv(v); }
// The data value has no use on screen and is dropped.
void TDrawGL::Color4f(float red, float green, float blue, float alpha, double) { g_gl.Color4f(red, green, blue, alpha); }
void TDrawGL::Color4fv(const TColor4f* c, double) { g_gl.Color4fv(&c->red); }
void TDrawGL::Vertex3f(float x, float y, float z) { g_gl.Vertex3f(x, y, z); }
void TDrawGL::Vertex3d(double x, double y, double z) { g_gl.Vertex3d(x, y, z); }
void TDrawGL::Vertex3fv(const float* v) { g_gl.Vertex3fv(v); }
void TDrawGL::Vertex3dv(const TVertex3d* v) { g_gl.Vertex3dv(&v->x); }
