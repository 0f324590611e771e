// The 3D view's drawing per frame on Mesa's software driver, into a
// framebuffer object of 800 x 600 pixels: 10,000 cylinders (tube segments
// through the screen back-end) and a triangle strip of 1,000,000 vertices
// (cut at missing vertices, one normal each). Beside it VTK (python3-vtk9)
// draws the same strip off screen on the same driver
// (viewer_bench_vtk.py). Run under xvfb-run so that a context can be made.
#include <GL/gl.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QProcess>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/gl_matrix.h"

namespace {

constexpr int strip_columns = 1000;  // 1000 x 1000 vertices in zigzag rows

struct gl_target {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ready = false;

    gl_target()
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        context.setFormat(format);
        if (!context.create()) return;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface)) return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(800, 600, QOpenGLFramebufferObject::Depth);
        fbo->bind();
        const auto lookup = [this](const char* name) { return reinterpret_cast<void*>(context.getProcAddress(name)); };
        ready = resolve_gl_immediate_functions(lookup).empty() && resolve_gl_matrix_functions(lookup).empty();
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -25, 25);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
    }
};

// Made at first use and freed before the application object.
std::unique_ptr<gl_target> g_target;
gl_target& target()
{
    if (!g_target) g_target = std::make_unique<gl_target>();
    return *g_target;
}

void begin_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotated(30, 1, 0, 0);
    glRotated(45, 0, 1, 0);
}

void BM_ten_thousand_cylinders(benchmark::State& state)
{
    if (!target().ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    scene_node node;
    T3DRadiusBoring tubes(&node, "tubes");
    for (int i = 0; i < 10000; ++i) {
        const double x = (i % 100) / 50.0 - 1, z = (i / 100) / 50.0 - 1;
        tubes.Segments.push_back({{0.8f, 0.2f, 0.2f, 1}, {x, -0.5, z}, {x, 0.5, z}, 0.004});
    }
    TDrawGL screen;
    for (auto _ : state) {
        begin_frame();
        tubes.Draw(&screen, false, 0);
        glFinish();
    }
    state.counters["cylinders"] = 10000;
}
BENCHMARK(BM_ten_thousand_cylinders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_million_vertex_triangle_list(benchmark::State& state)
{
    if (!target().ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    scene_node node;
    T3DTriangleList list(&node, "surface");
    list.Color = {0.2f, 0.6f, 0.9f, 1};
    list.Vertices.reserve(strip_columns * strip_columns);
    for (int row = 0; row < strip_columns / 2; ++row)
        for (int col = 0; col < strip_columns; ++col)
            for (int k = 0; k < 2; ++k) {
                const double x = col * 2.0 / strip_columns - 1, z = (2 * row + k) * 2.0 / strip_columns - 1;
                list.Vertices.push_back({x, 0.1 * std::sin(5 * x) * std::cos(5 * z), z});
            }
    list.CalcNormals();
    TDrawGL screen;
    for (auto _ : state) {
        begin_frame();
        list.Draw(&screen, false, 0);
        glFinish();
    }
    state.counters["vertices"] = static_cast<double>(list.Vertices.size());
}
BENCHMARK(BM_million_vertex_triangle_list)->Unit(benchmark::kMillisecond)->Iterations(5);

// VTK's time per frame for the same strip, as the script measures it.
void BM_vtk_million_vertex_triangle_list(benchmark::State& state)
{
    const QString script = QString::fromStdString(std::string(OV_SOURCE_DIR) + "/bench/viewer_bench_vtk.py");
    for (auto _ : state) {
        QProcess vtk;
        vtk.start("/usr/bin/python3", {script, QString::number(strip_columns), "5"});
        if (!vtk.waitForFinished(600000) || vtk.exitCode() != 0) {
            state.SkipWithError(("VTK (python3-vtk9) did not run: " + vtk.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(vtk.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_vtk_million_vertex_triangle_list)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_target.reset();
    return 0;
}
