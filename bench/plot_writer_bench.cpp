// The plot record writer on a large plot: 1,000,000 polyline vertices (a
// thousand lines of a thousand points, as a contour map has) and 100,000
// symbols, written to a file and finished. Reports the file size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotfile/plot_writer.h"

namespace {

// Times the writer from construction to finish(), with a new g_primal_object in each iteration
// writing to the same scratch path. Polylines go in through the points member and symbols as
// direct calls. The size is kept from the last iteration and reported once the loop is over.
const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";

std::string scratch_plot()
{
    return (std::filesystem::temp_directory_path() / "plot_writer_bench.vs6").string();
}

void BM_write_large_plot(benchmark::State& state)
{
    const std::string plot = scratch_plot();
    TLineTypeRec line;
    line.colour = 0x0000FF;
    uint64_t bytes = 0;
    for (auto _ : state) {
        g_primal_object writer(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
        writer.begin_plot(plot);
        for (int l = 0; l < 1000; ++l) {
            // Lines lie 10 apart and swing by 3 at most, so they never cross; l = 2, i = 100 gives
            // y = 20 + 3 sin(3), about 20.42.
            for (int i = 0; i < 1000; ++i) writer.points.Add({i * 1.0, l * 10.0 + 3 * std::sin(i * 0.01 + l)});
            writer.write_polyline(-1, line, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                                  .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = l,
                                  .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0,
                                  .SymbolNumber = 0}, true);
        }
        // Symbols fill 100 rows of 1000: s = 12345 stands at x = 345, y = 1200, with index 1 and
        // angle 105.
        for (int s = 0; s < 100000; ++s)
            writer.write_symbol(-1, {(s % 1000) * 1.0, (s / 1000) * 100.0},
                                symbol_fields{.Index = static_cast<uint16_t>(1 + s % 15), .Line = line, .Height = 2,
                                .Width = 2, .Angle = static_cast<double>(s % 360)}, true);
        writer.finish();
        // Taken after finish(), while the writer still exists.
        bytes = writer.size();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove(plot);
}
BENCHMARK(BM_write_large_plot)->Unit(benchmark::kMillisecond)->Iterations(3);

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
