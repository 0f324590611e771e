/*
 * Sets up an OpenGL widget and passes its painting, resizing and input on to callbacks the owner
 * fills in. Loaded must run before the widget is shown, as it fixes the format the context is made
 * with. When Qt makes the context, initializeGL applies the panel's properties, resolves the
 * drawing code's OpenGL functions, passes the driver's limits on to it, and then sets the ready
 * flag. Painting and viewport changes do nothing until that flag is set, and again once the
 * context is going away.
 */
#include "viewer/window/ui/gl_panel.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdlib>

#include "core/message_box.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/gl_matrix.h"
#include "viewer/window/textures.h"
#include "viewer/window/ui/offscreen_tiles.h"
#include "viewer/scene/flat_objects.h"

int find_generic_format(const std::vector<uint32_t>& format_flags)
{
    // The flags combine to 0x65. A format with 0x67 qualifies because extra flags do no harm; 0x25
    // lacks Generic_Format and does not.
    const uint32_t wanted =
        TPFDFlag::Draw_To_Window | TPFDFlag::Support_OpenGL | TPFDFlag::Generic_Format | TPFDFlag::DoubleBuffer;
    for (size_t i = 0; i < format_flags.size(); ++i)
        if ((format_flags[i] & wanted) == wanted) return static_cast<int>(i) + 1;
    return 0;
}

int choose_pixel_format(bool generic, const std::vector<uint32_t>& format_flags, int system_choice)
{
    // Formats are numbered from 1, which leaves 0 free to mean that none was found.
    const int format = generic ? find_generic_format(format_flags) : 0;
    return format != 0 ? format : system_choice;
}

QSurfaceFormat gl_panel_surface_format(int color_bits, int depth_bits, int stencil_bits)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // 24 bits or more give 8 per channel; anything less, such as 16, gives 5 for each.
    const int channel = color_bits >= 24 ? 8 : 5;
    format.setRedBufferSize(channel);
    format.setGreenBufferSize(channel);
    format.setBlueBufferSize(channel);
    format.setAlphaBufferSize(0);
    // The deepest depth buffer offered: the driver gives the nearest it
    // has to what is asked.
    format.setDepthBufferSize(depth_bits);
    format.setStencilBufferSize(stencil_bits);
    return format;
}

std::string gl_error_message(const std::string& place, unsigned code)
{
    // GLU returns null for a code it does not know, so the number is shown instead.
    const auto* text = reinterpret_cast<const char*>(gluErrorString(code));
    return "Error in " + place + "\r" + (text != nullptr ? text : "unknown error " + std::to_string(code));
}

void select_gl_driver(bool generic)
{
    // An existing value is overwritten in the first case and removed in the second, even one set
    // by the user's environment.
    if (generic)
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    else
        ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

TGLPanel::TGLPanel(QWidget* owner) : QOpenGLWidget(owner) {}

TGLPanel::~TGLPanel() { ReleaseContext(); }

void TGLPanel::Loaded()
{
    setFormat(gl_panel_surface_format(ColorBits, DepthBits, StencilBits));
    // The picture is not kept between paints, so OnPaint has to draw all of it each time.
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

void TGLPanel::initializeGL()
{
    QOpenGLContext* gl = context();
    // ready_ stays false on this path, so paintGL and ResizeViewport do nothing afterwards.
    if (gl == nullptr || !gl->isValid()) {
        context_failed_ = true;
        message_box(dialog_kind::error, "wglCreateContext failed 0");
        return;
    }
    // The direct connection clears the flag while the signal is being sent, before the context is
    // gone.
    connect(gl, &QOpenGLContext::aboutToBeDestroyed, this, [this] { ready_ = false; }, Qt::DirectConnection);
    if ((Enable & depthTest) != 0) glEnable(GL_DEPTH_TEST);
    if ((Enable & cullFace) != 0) glEnable(GL_CULL_FACE);
    if ((Enable & Lighting) != 0) glEnable(GL_LIGHTING);
    // The projection is multiplied onto the current matrix, which in a new context is the
    // identity.
    glMatrixMode(GL_PROJECTION);
    // glFrustum needs near and far both positive, so the default near of -5 suits only the
    // orthographic case.
    if (Projection == TProjection::Perspective)
        glFrustum(prxLeft, prxRight, prxBottom, prxTop, prxNear, prxFar);
    else
        glOrtho(prxLeft, prxRight, prxBottom, prxTop, prxNear, prxFar);
    glClearColor(ClearRed, ClearGreen, ClearBlue, 1.0f);
    // The drawing back-end's entry points from this context.
    const auto lookup = [gl](const char* name) { return reinterpret_cast<void*>(gl->getProcAddress(name)); };
    std::vector<std::string> missing = resolve_gl_immediate_functions(lookup);
    for (const std::string& name : resolve_gl_matrix_functions(lookup)) missing.push_back(name);
    for (const std::string& name : resolve_flat_gl_functions(lookup)) missing.push_back(name);
    for (const std::string& name : resolve_grid_gl_functions(lookup)) missing.push_back(name);
    // Kept apart from the other names because the raster position is replaced only when the
    // legends' functions were all found.
    const std::vector<std::string> legend_missing = resolve_legend_gl_functions(lookup);
    missing.insert(missing.end(), legend_missing.begin(), legend_missing.end());
    // A legend's place is the whole picture's also while tiles are rendered.
    if (legend_missing.empty())
        legend_gl().RasterPos3f = [](float x, float y, float z) { picture_raster_pos(x, y, z); };
    for (const std::string& name : resolve_solid_gl_functions(lookup)) missing.push_back(name);
    legend_hooks().near_plane = static_cast<float>(prxNear);
    // Missing functions are reported together in one message, and the set-up goes on.
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
        message_box(dialog_kind::error, "OpenGL functions missing: " + names);
    }
    GLint texture_limit = 0;
    // The limit starts at 0, so a query that fails leaves the texture size as it was.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_limit);
    if (texture_limit > 0) set_max_texture_size(texture_limit);
    // The line widths the scene's lines are held to; textures are made
    // again in this context.
    GLfloat widths[2] = {1, 1};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, widths);
    if (widths[1] >= widths[0] && widths[1] > 0) {
        flat_view().line_width_min = widths[0];
        flat_view().line_width_max = widths[1];
    }
    GLfloat sizes[2] = {1, 1};
    glGetFloatv(GL_POINT_SIZE_RANGE, sizes);
    if (sizes[0] > 0) flat_view().point_size_min = sizes[0];
    flat_context_changed();
    CheckGLError("Loaded");
    // Set before the callback, so that a handler can already call ResizeViewport.
    ready_ = true;
    if (OnContextReady) OnContextReady();
}

void TGLPanel::CheckGLError(const std::string& place)
{
    // glGetError means nothing without a current context. It also clears the flag it returns, so
    // an error is reported once, at the first check after it.
    if (QOpenGLContext::currentContext() == nullptr) return;
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR) message_box(dialog_kind::error, gl_error_message(place, code));
}

bool TGLPanel::ResizeViewport()
{
    if (parentWidget() == nullptr || !ready_) return false;
    // The viewport counts device pixels and the widget logical ones: a width of 801 at ratio 1.5
    // gives 1201, the fraction cut off.
    const qreal ratio = devicePixelRatioF();
    const int w = static_cast<int>(width() * ratio);
    const int h = static_cast<int>(height() * ratio);
    glViewport(0, 0, w, h);
    CheckGLError("Smaller");
    viewport_width_ = w;
    viewport_height_ = h;
    return true;
}

void TGLPanel::resizeGL(int, int)
{
    if (ResizeViewport() && OnResize) OnResize();
}

void TGLPanel::paintGL()
{
    // Skipped paints are not counted, so paint_count_ grows only when OnPaint is called.
    if (!ready_ || !OnPaint || !isEnabled()) return;
    ++paint_count_;
    OnPaint();
}

// Only the flag changes here; the context itself belongs to the Qt base class, which destroys it.
void TGLPanel::ReleaseContext() { ready_ = false; }

void TGLPanel::mousePressEvent(QMouseEvent* event)
{
    // A handler replaces Qt's own treatment of the event; without one the base class gets it.
    if (OnMouseDown) OnMouseDown(event);
    else QOpenGLWidget::mousePressEvent(event);
}

void TGLPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) OnMouseMove(event);
    else QOpenGLWidget::mouseMoveEvent(event);
}

void TGLPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) OnMouseUp(event);
    else QOpenGLWidget::mouseReleaseEvent(event);
}

void TGLPanel::keyPressEvent(QKeyEvent* event)
{
    // Unlike the mouse handlers this one may decline: on false the key goes on to the base class.
    if (OnKeyDown && OnKeyDown(event)) return;
    QOpenGLWidget::keyPressEvent(event);
}
