/*
 * Turns a run of drawing calls into text that a test can compare with the sequence it expects. The
 * overrides build one line apiece, with reals formatted by single or real, and pass it to add,
 * which appends to the public vector, so its order is the call order. Nothing is checked between
 * calls: an End without a Begin is recorded like the rest.
 */
#pragma once
// A drawing back-end for tests that records one line per call: the
// operation's name and its arguments, reals in the shortest form that
// reads back the same ("%.9g" singles, "%.17g" doubles).
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/window/draw_base.h"

namespace draw_test {

// Nine significant digits tell any two floats apart; 0.1f becomes "0.100000001". The longest
// results stay well under 32 characters.
inline std::string single(float x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
    return text;
}
inline std::string real(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}
// The prefix is literal text, so zero reads "0x0".
inline std::string hex(uint32_t x)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", x);
    return text;
}

class recording_drawer : public TDrawBase {
public:
    std::vector<std::string> lines;

    void PushAttrib(uint32_t mask) override { add("PushAttrib " + hex(mask)); }
    void PopAttrib() override { add("PopAttrib"); }
    void ShadeModel(uint32_t mode) override { add("ShadeModel " + hex(mode)); }
    void PolygonMode(uint32_t face, uint32_t mode) override { add("PolygonMode " + hex(face) + " " + hex(mode)); }
    void LineWidth(float width) override { add("LineWidth " + single(width)); }
    void SetObjectName(const std::string& name) override { add("SetObjectName " + name); }
    // The mode is written in decimal here, while ShadeModel and PolygonMode write theirs in
    // hexadecimal.
    void Begin(uint32_t mode) override { add("Begin " + std::to_string(mode)); }
    void End() override { add("End"); }
    // The components are read during the call, so the caller may reuse its buffer afterwards.
    void Normal3fv(const TVector3f* v) override
    {
        add("Normal3fv " + single(v->x) + " " + single(v->y) + " " + single(v->z));
    }
    void Normal3dv(const double* v) override { add("Normal3dv " + real(v[0]) + " " + real(v[1]) + " " + real(v[2])); }
    void Color4f(float r, float g, float b, float a, double value) override
    {
        add("Color4f " + single(r) + " " + single(g) + " " + single(b) + " " + single(a) + " value " + real(value));
    }
    void Color4fv(const TColor4f* c, double value) override
    {
        add("Color4fv " + single(c->red) + " " + single(c->green) + " " + single(c->blue) + " " + single(c->alpha) +
            " value " + real(value));
    }
    void Vertex3f(float x, float y, float z) override { add("Vertex3f " + single(x) + " " + single(y) + " " + single(z)); }
    void Vertex3d(double x, double y, double z) override { add("Vertex3d " + real(x) + " " + real(y) + " " + real(z)); }
    void Vertex3fv(const float* v) override { add("Vertex3fv " + single(v[0]) + " " + single(v[1]) + " " + single(v[2])); }
    void Vertex3dv(const TVertex3d* v) override { add("Vertex3dv " + real(v->x) + " " + real(v->y) + " " + real(v->z)); }

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
};

} // namespace draw_test
