// Replaying a colour fill of 1,000,000 triangles whose values cross 50
// contour levels (z 0 to 50 at an interval of 1), into a sink that counts
// the triangle and quadrilateral fills it receives; and, for comparison,
// the loading of that file alone. Then a captioned polyline of 1,600,000
// vertices drawn into a sink that counts its captions and vertices.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plotfile/plot_writer.h"

namespace {

const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";

std::string scratch_plot()
{
    return (std::filesystem::temp_directory_path() / "plot_replay_bench.vs6").string();
}

class counting_sink : public g_primal_object {
public:
    counting_sink() : g_primal_object(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym") {}
    int64_t fills = 0;
    void draw_triangle_fill(int32_t, int32_t, double, double, double, double, double, double) override { ++fills; }
    void draw_quad_fill(int32_t, int32_t, double, double, double, double, double, double, double, double) override
    {
        ++fills;
    }
};

// 500 x 1000 cells of two triangles over a surface that rises from 0 to
// 50 across the plot with a ripple on it.
void write_fill(const std::string& plot)
{
    g_primal_object writer(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
    writer.begin_plot(plot);
    constexpr int nx = 1000, ny = 500;
    auto z = [](int i, int j) { return 50.0 * i / nx * 0.9 + 2.5 + 2.5 * std::sin(j * 0.05) * std::cos(i * 0.03); };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const xyz_point a{i * 1.0, j * 1.0, z(i, j)}, b{i + 1.0, j * 1.0, z(i + 1, j)},
                c{i + 1.0, j + 1.0, z(i + 1, j + 1)}, d{i * 1.0, j + 1.0, z(i, j + 1)};
            writer.triangles.AddTriangle(a, b, c);
            writer.triangles.AddTriangle(a, c, d);
        }
    writer.write_color_fill(-1, colour_scale_fields{.ZMin = 0, .ZMax = 50, .ColorScheme = 2, .ContourInterval = 1,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, true);
    writer.finish();
}

void BM_replay_colour_fill(benchmark::State& state)
{
    const std::string plot = scratch_plot();
    write_fill(plot);
    int64_t fills = 0;
    for (auto _ : state) {
        counting_sink sink;
        sink.file_name = plot;
        sink.replay();
        fills = sink.fills;
    }
    state.counters["triangles"] = 1e6;
    state.counters["fills"] = static_cast<double>(fills);
    std::filesystem::remove(plot);
}
BENCHMARK(BM_replay_colour_fill)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part of the replay that only loads the file's 72 MB into memory.
void BM_load_colour_fill_file(benchmark::State& state)
{
    const std::string plot = scratch_plot();
    write_fill(plot);
    for (auto _ : state) {
        file_object file;
        file.file_name = plot;
        file.load();
        benchmark::DoNotOptimize(file.size());
    }
    std::filesystem::remove(plot);
}
BENCHMARK(BM_load_colour_fill_file)->Unit(benchmark::kMillisecond)->Iterations(5);

// A sink that counts the captions and the vertices of the point runs.
class polyline_sink : public g_primal_object {
public:
    polyline_sink() : g_primal_object(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym") {}
    int64_t captions = 0, vertices = 0;
    void draw_text(int32_t, int32_t, double, double, double, double, int32_t, int32_t, bool, int32_t,
                   const std::string&) override
    {
        ++captions;
    }
    void draw_point_run(const TLineTypeRec&, int64_t first, int64_t last) override { vertices += last - first + 1; }
};

// 1,600,000 vertices one unit apart along a gentle wave; the caption "A"
// at height 2 every 100 units, each one adding a vertex at its chord's end
// (argument 1), or no caption (argument 0) for comparison.
void BM_captioned_polyline(benchmark::State& state)
{
    constexpr int n = 1600000;
    std::vector<xy_point> line(n);
    for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = {i * 1.0, 3.0 * std::sin(i * 1e-3)};
    TLineTypeRec thin;
    thin.width = 1;
    int64_t captions = 0, vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        polyline_sink sink;
        for (const xy_point& p : line) sink.points.Add(p);
        state.ResumeTiming();
        sink.draw_polyline(0, thin, polyline_fields{.Caption = state.range(0) ? "A" : "", .CaptionFontColour = 0,
                           .CaptionFontSize = 2, .CaptionOpaque = false, .CaptionBackground = 0,
                           .CaptionSpacing = 100, .Z = 0, .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0,
                           .AppendageSpacing = 0, .SymbolNumber = 0});
        captions = sink.captions;
        vertices = sink.vertices;
    }
    state.counters["captions"] = static_cast<double>(captions);
    state.counters["run vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_captioned_polyline)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
