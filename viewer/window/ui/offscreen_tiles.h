#pragma once
// Renders the 3D view tile by tile into an off-screen OpenGL context (the
// compatibility profile on an off-screen surface, each tile drawn into a
// framebuffer object) and assembles the tiles into one picture.
#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "viewer/window/view_export.h"

class QOpenGLContext;

struct offscreen_render_steps {
    // With the off-screen context current, before the first tile: the
    // context's own state (lights, smoothing, label lists).
    std::function<void()> setup;
    // One tile: the viewport, projection and cleared buffers are set.
    std::function<void(const view_tile& tile)> draw;
    // With the off-screen context still current, after the last tile or
    // a failure: what setup made is released.
    std::function<void()> teardown;
    // Progress texts ("Rendering tile 3 of 10").
    std::function<void(const std::string& text)> status;
};

// The largest viewport of an off-screen context (width, height); zeros
// when none can be made.
void offscreen_max_viewport(int& width, int& height);

// Renders a width x height picture on the background (packed RGB) in the
// tiles of layout_tiles with the given viewport limit (0: the context's
// own) and returns it, rows top-down, opaque. With several tiles each is
// rendered with a margin of pixels round it that is not kept, and
// current_picture_tile() describes the tile while it is drawn. The depth planes are those
// of one orthographic box matching the panel's doubled projection (near,
// far of the panel). share: a context whose textures the scene's objects
// use, or null. Failures are thrown as std::runtime_error; the context
// current before is current again afterwards in every case.
QImage render_offscreen_tiles(int width, int height, int max_viewport, int32_t background, double panel_near,
                              double panel_far, const offscreen_render_steps& steps, QOpenGLContext* share = nullptr);

// glRasterPos3d as the whole picture takes it while tiles are rendered:
// a point inside the picture gives its raster position (also when it lies
// outside the current tile, so that a text or image that crosses a tile
// edge is drawn on both sides of it), a point outside none. Outside a
// tiled rendering it is glRasterPos3d.
void picture_raster_pos(double x, double y, double z);
