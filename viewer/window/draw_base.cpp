// The drawing back-end's empty defaults and the colour conversions.
#include "viewer/window/draw_base.h"

#include <algorithm>
#include <cmath>

// Converts between packed colours and float channels and supplies the do-nothing bodies that a
// back-end inherits for operations it does not override. Both conversions walk the channels from
// the low byte up, red first, so a packed colour survives the way to floats and back, apart from
// bits above the low 24.
TColor4f rgb_to_gl_color(int32_t color)
{
    const auto channel = [color](int shift) {
        return std::clamp(static_cast<float>((color >> shift) & 0xFF) / 255.0f, 0.0f, 1.0f);
    };
    return {channel(0), channel(8), channel(16), 1.0f};
}

int32_t gl_color_to_rgb(const TColor4f& color)
{
    const float channels[] = {color.red, color.green, color.blue};
    int32_t packed = 0;
    int shift = 0;
    for (float c : channels) {
        // One infinite or NaN channel makes the whole colour 0, not just that channel.
        if (!std::isfinite(c)) return 0;
        // Held to one byte, so that a channel past 1 cannot spill into
        // its neighbour.
        const double scaled = std::nearbyint(static_cast<double>(c) * 255.0);
        // For example, 0.5 gives 127.5, which rounds to 128, while 1.2 gives 306 and is held at
        // 255.
        packed |= static_cast<int32_t>(std::clamp(scaled, 0.0, 255.0)) << shift;
        shift += 8;
    }
    return packed;
}

void TDrawBase::PushAttrib(uint32_t) {}
void TDrawBase::PopAttrib() {}
void TDrawBase::ShadeModel(uint32_t) {}
void TDrawBase::PolygonMode(uint32_t, uint32_t) {}
void TDrawBase::LineWidth(float) {}
void TDrawBase::SetObjectName(const std::string&) {}
void TDrawBase::Begin(uint32_t) {}
void TDrawBase::End() {}
void TDrawBase::Normal3fv(const TVector3f*) {}
void TDrawBase::Normal3dv(const double*) {}
void TDrawBase::Color4f(float, float, float, float, double) {}
void TDrawBase::Color4fv(const TColor4f*, double) {}
void TDrawBase::Vertex3f(float, float, float) {}
void TDrawBase::Vertex3d(double, double, double) {}
void TDrawBase::Vertex3fv(const float*) {}
void TDrawBase::Vertex3dv(const TVertex3d*) {}
