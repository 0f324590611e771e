#pragma once
// The panel that owns the viewer window's OpenGL rendering context: a
// QOpenGLWidget on a compatibility-profile context (OpenGL 2.1, double
// buffer, RGBA, the deepest depth buffer offered). It sets the initial
// projection, clear colour and capabilities when the context is made,
// keeps the viewport equal to its size and reports OpenGL errors.
#include <QOpenGLWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QSurfaceFormat;
class QKeyEvent;
class QMouseEvent;

// The pixel-format flags, element n being bit 2 to the n.
enum class TPFDFlag : uint32_t {
    DoubleBuffer = 0x1, Stereo = 0x2, Draw_To_Window = 0x4, Draw_To_Bitmap = 0x8, Support_GDI = 0x10,
    Support_OpenGL = 0x20, Generic_Format = 0x40, Need_Palette = 0x80, Need_System_Palette = 0x100,
    Swap_Exchange = 0x200, Swap_Copy = 0x400, Swap_Layer_Buffers = 0x800, Generic_Accelerated = 0x1000
};
constexpr uint32_t operator|(TPFDFlag a, TPFDFlag b) { return static_cast<uint32_t>(a) | static_cast<uint32_t>(b); }
constexpr uint32_t operator|(uint32_t a, TPFDFlag b) { return a | static_cast<uint32_t>(b); }

enum class TPFDPixelType { RGBA, ColorIndex };
enum class TProjection { Orthographic, Perspective };
enum TEnable : uint32_t { depthTest = 1, cullFace = 2, Lighting = 4 };

// The first format, counting from 1, whose flags hold Draw_To_Window,
// Support_OpenGL, Generic_Format and DoubleBuffer; 0 when none does.
int find_generic_format(const std::vector<uint32_t>& format_flags);
// The format the panel takes: with the generic choice the first generic
// format, else (or when there is none) the system's choice.
int choose_pixel_format(bool generic, const std::vector<uint32_t>& format_flags, int system_choice);

// The context format of the panel: compatibility profile 2.1, double
// buffer, RGBA with the colour and depth bits, the stencil bits.
QSurfaceFormat gl_panel_surface_format(int color_bits, int depth_bits, int stencil_bits);

// "Error in " + the place + a carriage return + the GLU text of the code.
std::string gl_error_message(const std::string& place, unsigned code);

// The software driver: Mesa's LIBGL_ALWAYS_SOFTWARE, which must be set
// before the application object exists.
void select_gl_driver(bool generic);

class TGLPanel : public QOpenGLWidget {
public:
    explicit TGLPanel(QWidget* owner);
    ~TGLPanel() override;

    uint32_t pfdFlags = TPFDFlag::DoubleBuffer | TPFDFlag::Draw_To_Window | TPFDFlag::Support_OpenGL;
    TPFDPixelType PixelType = TPFDPixelType::RGBA;
    TProjection Projection = TProjection::Orthographic;
    uint32_t Enable = depthTest;
    float ClearRed = 0, ClearGreen = 0, ClearBlue = 0;
    double prxLeft = -1, prxRight = 1, prxBottom = -1, prxTop = 1, prxNear = -5, prxFar = 5;
    int ColorBits = 24, DepthBits = 32, StencilBits = 0;
    std::string RegistryName;
    // Called to paint while the panel is enabled; the buffers are swapped
    // after it (Qt swaps a double-buffered widget when painting ends).
    std::function<void()> OnPaint;
    // Called once the context is made and set up, with it current.
    std::function<void()> OnContextReady;
    // Called after the viewport follows a new size.
    std::function<void()> OnResize;
    // The mouse and key events of the view; a key handler returns true
    // when it used the key.
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<bool(QKeyEvent*)> OnKeyDown;

    // Applies the properties as the surface format; call before showing.
    void Loaded();
    // Shows the message when the OpenGL error flag is set.
    void CheckGLError(const std::string& place);
    // False before the context exists or without an owner; else the
    // viewport becomes the panel's size.
    bool ResizeViewport();
    void ReleaseContext();
    bool ready() const { return ready_; }
    // The context could not be made current (reported by the panel).
    bool context_failed() const { return context_failed_; }
    int viewport_width() const { return viewport_width_; }
    int viewport_height() const { return viewport_height_; }
    // Whether the last paint called OnPaint.
    int paint_count() const { return paint_count_; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ready_ = false;
    bool context_failed_ = false;
    int viewport_width_ = 0;
    int viewport_height_ = 0;
    int paint_count_ = 0;
};
