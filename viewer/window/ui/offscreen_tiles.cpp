// The off-screen tile renderer.
#include "viewer/window/ui/offscreen_tiles.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Renders a picture too large for one viewport tile by tile into an off-screen framebuffer and
// copies the tiles into one QImage. A temporary context is current for the run, and the one that
// was current before returns when it is destroyed, also after an exception. The caller's setup,
// draw and teardown steps do the scene's drawing. The tile in progress is published in
// current_picture_tile(), which picture_raster_pos reads to place text and images against the
// whole picture. Failures leave as runtime_error, except in offscreen_max_viewport, which reports
// 0 by 0.
std::string glu_text(GLenum code)
{
    const auto* text = reinterpret_cast<const char*>(gluErrorString(code));
    return text != nullptr ? text : "error " + std::to_string(code);
}

// glGetError returns and clears a recorded error, so the failing call may be any since the last
// check; the prefix names only the stage.
void check_gl(const std::string& what)
{
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) throw std::runtime_error(what + glu_text(code));
}

QSurfaceFormat offscreen_format()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    return format;
}

// The context and surface of one rendering; restores the context that
// was current before.
class offscreen_target {
public:
    explicit offscreen_target(QOpenGLContext* share)
    {
        previous_ = QOpenGLContext::currentContext();
        previous_surface_ = previous_ != nullptr ? previous_->surface() : nullptr;
        surface_.setFormat(offscreen_format());
        surface_.create();
        if (!surface_.isValid()) throw std::runtime_error("Create context failed no off-screen surface");
        context_.setFormat(offscreen_format());
        // Sharing takes effect only in create(), so it must be set before; it lets this context
        // use the other's display lists and textures.
        if (share != nullptr) context_.setShareContext(share);
        if (!context_.create()) throw std::runtime_error("Create context failed ");
        if (!context_.makeCurrent(&surface_)) throw std::runtime_error("MakeCurrent rendering context failed ");
    }
    ~offscreen_target()
    {
        context_.doneCurrent();
        if (previous_ != nullptr && previous_surface_ != nullptr) previous_->makeCurrent(previous_surface_);
    }
    offscreen_target(const offscreen_target&) = delete;
    offscreen_target& operator=(const offscreen_target&) = delete;

private:
    QOpenGLContext* previous_ = nullptr;
    QSurface* previous_surface_ = nullptr;
    // Declared before context_, so the context is destroyed first, while its surface still exists.
    QOffscreenSurface surface_;
    QOpenGLContext context_;
};

// The pixels rendered round each tile of a picture of several tiles:
// lines, points and smoothed edges up to twice as wide are drawn whole at
// the tile's edges.
constexpr int tile_margin = 16;

} // namespace

// The query needs a current context, so one is made just for it. The zeros set first remain when
// that fails.
void offscreen_max_viewport(int& width, int& height)
{
    width = height = 0;
    try {
        offscreen_target target(nullptr);
        GLint dims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
        width = dims[0];
        height = dims[1];
    } catch (const std::exception&) {
    }
}

QImage render_offscreen_tiles(int width, int height, int max_viewport, int32_t background, double panel_near,
                              double panel_far, const offscreen_render_steps& steps, QOpenGLContext* share)
{
    const auto status = [&](const std::string& text) {
        if (steps.status) steps.status(text);
    };
    status("Calculating tile size...");
    offscreen_target target(share);
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    int limit_w = dims[0], limit_h = dims[1];
    // A positive max_viewport caps both limits: a driver limit of 16384 with a cap of 4096 gives
    // 4096. A driver limit of 0 is replaced by the cap.
    if (max_viewport > 0) limit_w = std::min(limit_w > 0 ? limit_w : max_viewport, max_viewport),
                          limit_h = std::min(limit_h > 0 ? limit_h : max_viewport, max_viewport);
    tile_layout layout;
    if (!layout_tiles(width, height, limit_w, limit_h, layout))
        throw std::runtime_error("The picture has no size");
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) throw std::runtime_error("Not enough memory for a picture of " + std::to_string(width) +
                                                   " x " + std::to_string(height));

    // A picture of several tiles renders each with a margin, as far as the
    // context's framebuffers allow.
    int margin = 0;
    if (layout.count() > 1) {
        GLint texture_limit = 0, buffer_limit = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_limit);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &buffer_limit);
        // Half the space left beside a tile under the smallest limit: 4096 with a tile of 4080
        // gives 8, and a tile that fills the limit gives 0. It starts from the driver's viewport
        // limit, not the max_viewport cap, so margins may take the framebuffer past that cap.
        const auto room = [&](int viewport_limit, int tile) {
            int limit = viewport_limit;
            for (GLint other : {texture_limit, buffer_limit})
                if (other > 0) limit = std::min(limit, static_cast<int>(other));
            return (limit - tile) / 2;
        };
        margin = std::clamp(std::min(room(dims[0], layout.tile_width), room(dims[1], layout.tile_height)), 0,
                            tile_margin);
    }
    const int rendered_width = layout.tile_width + 2 * margin, rendered_height = layout.tile_height + 2 * margin;

    QOpenGLFramebufferObjectFormat fbo_format;
    fbo_format.setAttachment(QOpenGLFramebufferObject::Depth);
    // Declared after target, so it is destroyed while the context is still current.
    QOpenGLFramebufferObject fbo(rendered_width, rendered_height, fbo_format);
    if (!fbo.isValid() || !fbo.bind()) throw std::runtime_error("Create context failed no framebuffer of the tile size");

    status("Preparing to render...");
    // Runs on every exit from here on, before fbo and target are destroyed, so teardown still has
    // its context. Resetting the frame returns picture_raster_pos to plain glRasterPos3d.
    struct teardown_guard {
        const offscreen_render_steps& steps;
        bool armed = false;
        ~teardown_guard()
        {
            current_picture_tile() = picture_tile_frame{};
            if (armed && steps.teardown) steps.teardown();
        }
    } guard{steps};
    // The state every tile shares.
    const float red = static_cast<float>(background & 0xFF) / 255.0f;
    // Red is the low byte, then green, then blue: 0xFF8000 gives red 0, green 128 / 255 = 0.502
    // and blue 1.
    const float green = static_cast<float>((background >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((background >> 16) & 0xFF) / 255.0f;
    glClearColor(red, green, blue, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Normals are brought back to unit length, so scaling in the model-view matrix does not change
    // the lighting.
    glEnable(GL_NORMALIZE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Armed before setup, so a setup that throws halfway is still torn down.
    guard.armed = true;
    if (steps.setup) steps.setup();
    check_gl("GL setup failed ");

    double near_plane = 0, far_plane = 0;
    // Computed once, so all tiles share one depth range.
    single_ortho_depth(panel_near, panel_far, near_plane, far_plane);
    glViewport(0, 0, rendered_width, rendered_height);
    std::vector<unsigned char> pixels(static_cast<size_t>(rendered_width) * rendered_height * 4);
    const std::string total = std::to_string(layout.count());
    for (const view_tile& tile : tile_walk(layout, margin)) {
        status("Rendering tile " + std::to_string(tile.number) + " of " + total);
        picture_tile_frame& frame = current_picture_tile();
        frame.active = true;
        frame.picture_width = width;
        frame.picture_height = height;
        frame.origin_x = tile.x - margin;
        // The origin is the framebuffer's lower left corner in picture pixels counted from the
        // bottom. With height 1000, tile.y 0, tile height 600 and margin 16 it is 1000 - 616 =
        // 384, so framebuffer height 616 meets the picture's top at 1000.
        frame.origin_y = height - (tile.y + layout.tile_height + margin);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(tile.left, tile.right, tile.bottom, tile.top, near_plane, far_plane);
        check_gl("glOrtho failed ");
        // The model-view matrix is selected but not reset, so whatever a draw step leaves in it
        // carries over to the next tile.
        glMatrixMode(GL_MODELVIEW);
        // Set again for each tile, so a draw step that changes the clear colour does not alter the
        // next background.
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        check_gl("glClear failed ");
        if (steps.draw) steps.draw(tile);
        const GLenum code = glGetError();
        if (code != GL_NO_ERROR)
            throw std::runtime_error("Drawing to tile " + std::to_string(tile.column) + "," + std::to_string(tile.row) +
                                     " failed " + glu_text(code));
        status("Copying tile " + std::to_string(tile.number) + " of " + total);
        glFinish();
        // RGBA rows are a multiple of 4 bytes, so no padding is added and the row offsets below
        // hold.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, rendered_width, rendered_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        check_gl("Unable to read pixels - ");
        // The framebuffer's rows run bottom-up; the tile's top row lies a
        // margin below the framebuffer's last, its left column a margin in.
        for (int y = 0; y < tile.height; ++y) {
            // With 632 rendered rows and a margin of 16, y = 0 reads row 615 and y = 599 reads row
            // 16; the margin rows are skipped.
            const unsigned char* row = pixels.data() +
                                       static_cast<size_t>(rendered_height - 1 - margin - y) * rendered_width * 4 +
                                       static_cast<size_t>(margin) * 4;
            auto* out = reinterpret_cast<QRgb*>(picture.scanLine(tile.y + y)) + tile.x;
            // The framebuffer's alpha, which blending may have changed, is dropped; qRgb makes
            // each pixel opaque.
            for (int x = 0; x < tile.width; ++x) out[x] = qRgb(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
        }
    }
    fbo.release();
    return picture;
}

// glRasterPos drops a position outside the current tile's clip volume, which would cut a label
// that starts in one tile and reaches into the next. During tile rendering the point is therefore
// projected here, tested against the whole picture and set with glWindowPos3d, which does not
// clip. Without an active tile or that function, glRasterPos3d does the work.
void picture_raster_pos(double x, double y, double z)
{
    using window_pos_function = void (*)(GLdouble, GLdouble, GLdouble);
    const picture_tile_frame& tile = current_picture_tile();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const auto window_pos = tile.active && context != nullptr
                                ? reinterpret_cast<window_pos_function>(context->getProcAddress("glWindowPos3d"))
                                : nullptr;
    if (window_pos == nullptr) {
        glRasterPos3d(x, y, z);
        return;
    }
    GLdouble model[16], projection[16];
    GLint viewport[4] = {0, 0, 1, 1};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Clip coordinates: the projection after the model-view, column-major.
    const double point[4] = {x, y, z, 1};
    double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
    // Element 4 * k + i is row i, column k.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) eye[i] += model[4 * k + i] * point[k];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) clip[i] += projection[4 * k + i] * eye[k];
    // Also keeps the divisions below from dividing by zero.
    bool valid = clip[3] > 0;
    double wx = 0, wy = 0, wz = 0;
    if (valid) {
        const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
        wx = viewport[0] + (nx + 1) * viewport[2] / 2;
        wy = viewport[1] + (ny + 1) * viewport[3] / 2;
        wz = (nz + 1) / 2;  // before the depth range, as glWindowPos takes it
        // The whole picture's clip test, in its pixels.
        const double px = wx + tile.origin_x, py = wy + tile.origin_y;
        // With origin_x 984, a wx of -4 gives px 980: left of this framebuffer but inside the
        // picture, so it stays valid.
        valid = nz >= -1 && nz <= 1 && px >= 0 && px <= tile.picture_width && py >= 0 && py <= tile.picture_height;
    }
    if (valid) {
        window_pos(wx, wy, wz);
        return;
    }
    // Outside the picture: a point beyond the far plane leaves no raster
    // position, so the text or image that follows draws nothing.
    GLint mode = GL_MODELVIEW;
    // The caller may be in any matrix mode, so it is saved here and restored last.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Under identity matrices z = 2 lies outside the clip range of -1 to 1, which makes the raster
    // position invalid.
    glRasterPos3d(0, 0, 2);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
}
