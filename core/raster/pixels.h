#pragma once
// ARGB32 pixel helpers shared by the PCX and TGA decoders.
#include <cstdint>

#include <QImage>

inline constexpr uint32_t opaque_black = 0xFF000000u;

// Named apart from geometry.h's rgb(), which gives a colour without alpha: in
// a build of the library as one unit both are in view.
inline uint32_t opaque_rgb(uint32_t r, uint32_t g, uint32_t b) { return opaque_black | r << 16 | g << 8 | b; }

// Sets every pixel opaque when none of them had any alpha: a fourth
// channel of zeros is an unused byte, not a transparent picture.
inline void opaque_when_no_alpha(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] >> 24) return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] |= opaque_black;
    }
}
