#pragma once
// A drawing back-end for tests that keeps the geometry: each Begin/End
// pair as a primitive with its vertices, each vertex with the normal and
// colour current when it was sent, plus the line widths in order.
#include <vector>

#include "viewer/window/draw_base.h"

namespace draw_test {

struct recorded_vertex {
    TVertex3d position;
    TVertex3d normal;
    TColor4f color;
};

struct recorded_primitive {
    uint32_t mode = 0;
    std::vector<recorded_vertex> vertices;
};

class shape_recorder : public TDrawBase {
public:
    std::vector<recorded_primitive> primitives;
    std::vector<float> line_widths;
    int unmatched_begins = 0;

    void LineWidth(float width) override { line_widths.push_back(width); }
    void Begin(uint32_t mode) override
    {
        if (open) ++unmatched_begins;
        open = true;
        primitives.push_back({mode, {}});
    }
    void End() override
    {
        if (!open) ++unmatched_begins;
        open = false;
    }
    void Normal3fv(const TVector3f* v) override { normal = {v->x, v->y, v->z}; }
    void Normal3dv(const double* v) override { normal = {v[0], v[1], v[2]}; }
    void Color4f(float r, float g, float b, float a, double) override { color = {r, g, b, a}; }
    void Color4fv(const TColor4f* c, double) override { color = *c; }
    void Vertex3f(float x, float y, float z) override { add({x, y, z}); }
    void Vertex3d(double x, double y, double z) override { add({x, y, z}); }
    void Vertex3fv(const float* v) override { add({v[0], v[1], v[2]}); }
    void Vertex3dv(const TVertex3d* v) override { add(*v); }

    size_t vertex_count() const
    {
        size_t n = 0;
        for (const auto& p : primitives) n += p.vertices.size();
        return n;
    }

private:
    bool open = false;
    TVertex3d normal;
    TColor4f color;
    void add(const TVertex3d& p)
    {
        if (primitives.empty() || !open) {
            ++unmatched_begins;
            primitives.push_back({0xFFFF, {}});
        }
        primitives.back().vertices.push_back({p, normal, color});
    }
};

// Installs a recorder as the direct back-end for a test's life.
class direct_recording {
public:
    shape_recorder recorder;
    direct_recording();
    ~direct_recording();
};

} // namespace draw_test

#include "viewer/window/tessellation.h"

inline draw_test::direct_recording::direct_recording() { set_direct_drawer(&recorder); }
inline draw_test::direct_recording::~direct_recording() { set_direct_drawer(nullptr); }
