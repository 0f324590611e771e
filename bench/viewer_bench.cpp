// The 3D view's drawing per frame on Mesa's software driver, into a
// framebuffer object of 800 x 600 pixels: 10,000 cylinders (tube segments
// through the screen back-end) and a triangle strip of 1,000,000 vertices
// (cut at missing vertices, one normal each). Beside it VTK (python3-vtk9)
// draws the same strip off screen on the same driver
// (viewer_bench_vtk.py). Run under xvfb-run so that a context can be made.
// Last, the window's picture export of a 1000 x 1000 elevation grid into
// 8000 x 6000 pixels (its own off-screen context, the scene drawn, the
// picture assembled in memory) beside VTK rendering the same triangles off
// screen at that size and reading them back (viewer_export_bench_vtk.py).
// And the window opening a scene of 100,000 TRIANGLE objects (a draped map
// as the main program writes it: read, checked, the scene tree and its
// view built) beside VTK reading the same triangles from an XML PolyData
// file (viewer_open_bench_vtk.py).
#include <GL/gl.h>

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QProcess>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/globals.h"
#include "core/message_box.h"

#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/gl_matrix.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/scene/scene_services.h"

namespace {

// Two kinds of benchmark share this program. The first draws prepared objects into one shared
// off-screen framebuffer, gl_target, and times whole frames. The second writes scene files to the
// temporary folder and takes them through the real window, TVistral3D. The VTK counterparts run as
// python processes that print their own measurement, which is reported as the iteration time.
// BM_vtk_read_100000_triangles reads a file written by the benchmark before it, so that one has to
// run first. main creates the application object before any of this and releases the framebuffer
// before the application goes.
constexpr int strip_columns = 1000;  // 1000 x 1000 vertices in zigzag rows

// Members are destroyed in reverse order, so the framebuffer goes while its context still exists.
// The constructor returns early on failure and leaves ready false, which the drawing benchmarks
// test before they use the target.
struct gl_target {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ready = false;

    gl_target()
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        // The matrix stack, glOrtho and the fixed lighting used below exist only in the
        // compatibility profile, not in a core one.
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        context.setFormat(format);
        if (!context.create()) return;
        // Takes the format the context really received, which may differ from the one requested,
        // so that the two fit together.
        surface.setFormat(context.format());
        surface.create();
        // The context must be current before the framebuffer is made and before any gl call below.
        if (!context.makeCurrent(&surface)) return;
        // The framebuffer needs a depth attachment of its own; the depth size asked for above does
        // not apply to it.
        fbo = std::make_unique<QOpenGLFramebufferObject>(800, 600, QOpenGLFramebufferObject::Depth);
        fbo->bind();
        const auto lookup = [this](const char* name) { return reinterpret_cast<void*>(context.getProcAddress(name)); };
        // An empty result from a resolver counts as success; both must be empty before anything is
        // drawn.
        ready = resolve_gl_immediate_functions(lookup).empty() && resolve_gl_matrix_functions(lookup).empty();
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The scenes lie within -1 to 1 on each axis, so a rotated corner reaches at most about
        // 1.73 from the centre, well inside the depth range of 25.
        glOrtho(-1, 1, -1, 1, -25, 25);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Under lighting, glColor has no effect unless it is tied to the material, so without this
        // the objects would lose their colours.
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
    }
};

// Made at first use and freed before the application object.
std::unique_ptr<gl_target> g_target;
// Created on the first call rather than as a plain global, because Qt's surface and context need
// the application object that main makes.
gl_target& target()
{
    if (!g_target) g_target = std::make_unique<gl_target>();
    return *g_target;
}

void begin_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glRotated multiplies onto the current matrix, so without this reset the view would turn
    // further with every frame. Vertices are turned 45 degrees about y first, then 30 about x.
    glLoadIdentity();
    glRotated(30, 1, 0, 0);
    glRotated(45, 0, 1, 0);
}

// The tubes are built once before the loop, so only clearing, drawing and finishing a frame are
// timed.
void BM_ten_thousand_cylinders(benchmark::State& state)
{
    if (!target().ready) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    scene_node node;
    T3DRadiusBoring tubes(&node, "tubes");
    for (int i = 0; i < 10000; ++i) {
        // Lays the tubes out as a 100 x 100 grid. For i = 250 the column is 50 and the row 2,
        // which gives x = 0 and z = -0.96.
        const double x = (i % 100) / 50.0 - 1, z = (i / 100) / 50.0 - 1;
        tubes.Segments.push_back({{0.8f, 0.2f, 0.2f, 1}, {x, -0.5, z}, {x, 0.5, z}, 0.004});
    }
    TDrawGL screen;
    for (auto _ : state) {
        begin_frame();
        tubes.Draw(&screen, false, 0);
        // Waits until everything has been drawn; without it the loop could end with commands still
        // queued and report too short a time.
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
                // For row 0, col 500 and k = 1 this gives x = 0 and z = -0.998.
                const double x = col * 2.0 / strip_columns - 1, z = (2 * row + k) * 2.0 / strip_columns - 1;
                list.Vertices.push_back({x, 0.1 * std::sin(5 * x) * std::cos(5 * z), z});
            }
    // Must follow the last push_back, since the normals are derived from the vertices. It stands
    // outside the loop and is not timed.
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
        // Covers three failures: python did not start, it ran longer than ten minutes, or it ended
        // with an error code.
        if (!vtk.waitForFinished(600000) || vtk.exitCode() != 0) {
            state.SkipWithError(("VTK (python3-vtk9) did not run: " + vtk.readAllStandardError().toStdString()).c_str());
            return;
        }
        // SetIterationTime expects seconds, so the script has to print seconds; the report
        // converts them to milliseconds. UseManualTime below makes this value count instead of the
        // time the process took.
        state.SetIterationTime(vtk.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_vtk_million_vertex_triangle_list)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The picture export: a scene of one 1000 x 1000 elevation grid (Cold to
// Hot, smooth fill) in the window, drawn off screen into 8000 x 6000.
constexpr int export_width = 8000, export_height = 6000, export_nodes = 1000;

std::string export_scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("viewer_export_bench_" + name)).string();
}

// Writes the grid file and the scene that refers to it. Both export benchmarks call it, so either
// can run without the other. The streams close on return, so the files are complete by then.
void write_export_scene()
{
    std::ofstream grd(export_scratch("surface.grd"));
    grd.precision(17);
    // Six header lines, 0, 0, 999, 999, 10 and 10, come before the million node values, which
    // follow one per line with j running fastest.
    grd << 0 << "\n" << 0 << "\n" << export_nodes - 1 << "\n" << export_nodes - 1 << "\n" << 10 << "\n" << 10 << "\n";
    for (int i = 0; i < export_nodes; ++i)
        for (int j = 0; j < export_nodes; ++j)
            grd << 120 + 60 * std::sin(i / 97.0) * std::cos(j / 71.0) + 25 * std::sin((i + 2 * j) / 33.0) << "\n";
    std::ofstream xml(export_scratch("scene.xml"));
    // The colour limits 35 and 205 are the extremes the formula above can reach, 120 - 60 - 25 and
    // 120 + 60 + 25. Change them together with the formula.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
           "<V3D>\n  <TABLES/>\n  <LEGENDS/>\n  <GROUP>\n"
           "    <ELEVGRID Enabled=\"y\">\n      <NAME>Surface</NAME>\n"
           "      <GRID_NAME>" << export_scratch("surface.grd") << "</GRID_NAME>\n"
           "      <FILL_TYPE Fill_Type=\"ftSolid\"><POINT_SIZE>1</POINT_SIZE><LINE_WIDTH>1</LINE_WIDTH></FILL_TYPE>\n"
           "      <COLOR_SCHEME Scheme=\"gcCold2Hot\"><FILENAME></FILENAME>\n"
           "        <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/><COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/>"
           "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>\n"
           "        <MIN_MAX_INTERVAL><MINIMUM_VALUE>35</MINIMUM_VALUE><MAXIMUM_VALUE>205</MAXIMUM_VALUE>"
           "<INTERVAL>10</INTERVAL></MIN_MAX_INTERVAL>\n"
           "      </COLOR_SCHEME>\n      <SMOOTH_FILL Enabled=\"y\"/>\n    </ELEVGRID>\n"
           "  </GROUP>\n</V3D>\n";
}

// Opening the window and loading the scene happen before the loop, so only RenderPicture is timed.
void BM_export_elevation_grid_8000_by_6000(benchmark::State& state)
{
    write_export_scene();
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    scene_hooks().dtd_file = std::string(OV_SOURCE_DIR) + "/app/vistrex3d2006/Vistrex3D2006.dtd";
    g_demo_mode = true;
    // Must be a named object: it lasts until the function ends, while an unnamed temporary would
    // be gone after this line.
    message_scope quiet;
    TVistral3D window;
    window.resize(1000, 800);
    window.show();
    // The panel becomes ready only while events are processed. The loop allows at most 500 rounds
    // of up to 20 ms, about ten seconds, and the test below catches a panel that is still not
    // ready.
    for (int i = 0; i < 500 && !window.gl_panel()->ready(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!window.gl_panel()->ready() || !window.OpenScene(export_scratch("scene.xml"), 1, false)) {
        state.SkipWithError("the window or its scene did not open (run under xvfb-run)");
        return;
    }
    QImage picture;
    for (auto _ : state) {
        // 0xFFFFFF is white, the colour that the coverage count below treats as not drawn.
        if (!window.RenderPicture(export_width, export_height, 0xFFFFFF, picture)) {
            state.SkipWithError("the picture was not rendered");
            return;
        }
    }
    // How much of the picture the surface covers, so that an empty
    // picture shows.
    long drawn = 0;
    // Looks at every tenth pixel in both directions, 800 x 600 = 480,000 samples instead of 48
    // million. The mask drops the alpha byte, so only the colour is compared with white.
    for (int y = 0; y < picture.height(); y += 10)
        for (int x = 0; x < picture.width(); x += 10) drawn += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    state.counters["covered_fraction"] = drawn / (picture.width() / 10.0 * (picture.height() / 10.0));
    state.counters["width"] = picture.width();
    state.counters["height"] = picture.height();
    // Two triangles for each of the 999 x 999 cells, 1,996,002 in all.
    state.counters["triangles"] = 2.0 * (export_nodes - 1) * (export_nodes - 1);
}
BENCHMARK(BM_export_elevation_grid_8000_by_6000)->Unit(benchmark::kMillisecond)->Iterations(3);

// VTK's first picture of the same triangles (its window made, geometry
// uploaded, rendered, read back); its second picture as a counter.
void BM_vtk_elevation_grid_8000_by_6000(benchmark::State& state)
{
    write_export_scene();
    const QString script = QString::fromStdString(std::string(OV_SOURCE_DIR) + "/bench/viewer_export_bench_vtk.py");
    double again = 0, covered = 0;
    for (auto _ : state) {
        QProcess vtk;
        vtk.start("/usr/bin/python3", {script, QString::fromStdString(export_scratch("surface.grd")),
                                       QString::number(export_width), QString::number(export_height)});
        if (!vtk.waitForFinished(600000) || vtk.exitCode() != 0) {
            state.SkipWithError(("VTK (python3-vtk9) did not run: " + vtk.readAllStandardError().toStdString()).c_str());
            return;
        }
        const QStringList times = QString::fromUtf8(vtk.readAllStandardOutput()).simplified().split(' ');
        state.SetIterationTime(times.value(0).toDouble());
        again = times.value(1).toDouble();
        covered = times.value(2).toDouble();
    }
    state.counters["second_picture_ms"] = again * 1000;
    state.counters["covered_fraction"] = covered;
}
BENCHMARK(BM_vtk_elevation_grid_8000_by_6000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The scene of many triangles: 250 x 200 cells of two triangles each.
constexpr int open_columns = 250, open_rows = 200, open_triangles = 2 * open_columns * open_rows;

// Writes the same triangles in two forms. The scene file repeats the coordinates of all three
// corners in every triangle, while the VTK file lists each point once and refers to it by index.
void write_triangle_scene()
{
    std::ofstream xml(export_scratch("triangles.xml"));
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
           "<V3D>\n<TABLES/>\n<LEGENDS/>\n<GROUP>\n<GROUP Name=\"Drape\" Enabled=\"y\">\n";
    std::ofstream vtp(export_scratch("triangles.vtp"));
    // Cells need one more node than their number in each direction: 251 x 201 = 50,451 points.
    const int points = (open_columns + 1) * (open_rows + 1);
    vtp << "<VTKFile type=\"PolyData\" version=\"0.1\">\n<PolyData>\n<Piece NumberOfPoints=\"" << points
        << "\" NumberOfPolys=\"" << open_triangles << "\">\n<Points>\n"
        << "<DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
    const auto z = [](int i, int j) { return 100 + 20 * std::sin(i / 17.0) * std::cos(j / 13.0); };
    for (int j = 0; j <= open_rows; ++j)
        for (int i = 0; i <= open_columns; ++i) vtp << 10.0 * i << " " << 10.0 * j << " " << z(i, j) << "\n";
    vtp << "</DataArray>\n</Points>\n<Polys>\n<DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
    // Must follow the order in which the points were written above, i running fastest. Node (3, 2)
    // has the index 2 x 251 + 3 = 505.
    const auto id = [](int i, int j) { return j * (open_columns + 1) + i; };
    const auto vertex = [&](int i, int j) {
        xml << "<VERTEX_3D><X>" << 10.0 * i << "</X><Y>" << 10.0 * j << "</Y><Z>" << z(i, j) << "</Z></VERTEX_3D>";
    };
    for (int j = 0; j < open_rows; ++j)
        for (int i = 0; i < open_columns; ++i) {
            // Splits the cell along the diagonal from (i + 1, j) to (i, j + 1). Both triangles
            // list their corners in the same turning direction, so they face the same way.
            const int corners[2][3][2] = {{{i, j}, {i + 1, j}, {i, j + 1}}, {{i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
            for (const auto& triangle : corners) {
                xml << "<TRIANGLE Enabled=\"y\"><NAME>Triangle</NAME><COLOR Red=\"40\" Green=\"160\" Blue=\"60\"/>";
                for (const auto& c : triangle) {
                    vertex(c[0], c[1]);
                    vtp << id(c[0], c[1]) << " ";
                }
                xml << "</TRIANGLE>\n";
                vtp << "\n";
            }
        }
    xml << "</GROUP>\n</GROUP>\n</V3D>\n";
    vtp << "</DataArray>\n<DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
    // Each offset is the end of a triangle in the connectivity list: 3, 6, 9 and so on up to
    // 300,000.
    for (int t = 1; t <= open_triangles; ++t) vtp << 3 * t << "\n";
    vtp << "</DataArray>\n</Polys>\n</Piece>\n</PolyData>\n</VTKFile>\n";
}

void BM_open_scene_of_100000_triangles(benchmark::State& state)
{
    write_triangle_scene();
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    scene_hooks().dtd_file = std::string(OV_SOURCE_DIR) + "/app/vistrex3d2006/Vistrex3D2006.dtd";
    g_demo_mode = true;
    message_scope quiet;
    for (auto _ : state) {
        // The window is made and destroyed inside the loop, so the time covers its whole life and
        // not just OpenScene.
        TVistral3D window;
        window.show();
        if (!window.OpenScene(export_scratch("triangles.xml"), 1, false)) {
            state.SkipWithError("the scene did not open (run under xvfb-run)");
            return;
        }
    }
    state.counters["triangles"] = open_triangles;
}
BENCHMARK(BM_open_scene_of_100000_triangles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Relies on triangles.vtp from write_triangle_scene, which the benchmark registered just before
// this one calls; main deletes the file only at the end.
void BM_vtk_read_100000_triangles(benchmark::State& state)
{
    const QString script = QString::fromStdString(std::string(OV_SOURCE_DIR) + "/bench/viewer_open_bench_vtk.py");
    for (auto _ : state) {
        QProcess vtk;
        vtk.start("/usr/bin/python3", {script, QString::fromStdString(export_scratch("triangles.vtp")),
                                       QString::number(open_triangles)});
        if (!vtk.waitForFinished(600000) || vtk.exitCode() != 0) {
            state.SkipWithError(("VTK (python3-vtk9) did not run: " + vtk.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(vtk.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_vtk_read_100000_triangles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Comes first because windows and surfaces need it. It also removes the options Qt knows from
    // argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global, the target would otherwise be destroyed after main returns, when the
    // application object no longer exists.
    g_target.reset();
    // remove merely returns false for a file that is not there, so a run of selected benchmarks
    // that wrote only some of these ends normally.
    for (const char* name : {"surface.grd", "scene.xml", "triangles.xml", "triangles.vtp"}) std::filesystem::remove(export_scratch(name));
    return 0;
}
