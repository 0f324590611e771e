// CLUSTER over 60 samples of 20 columns (1,770 pairs, 1,565,565 node
// lines): the whole analysis with its file written, and the pair
// distances beside scipy's pdist (cityblock) on the same normalised
// columns, run as an outside program.
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>

#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/cluster_analysis.h"
#include "datasheet/computation_options.h"
#include "core/datasheet_grid.h"

namespace {

constexpr int sample_count = 60;
constexpr int column_count = 20;

std::string scratch(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Built once from a fixed seed and shared, so every case works on the same numbers. Sample names
// are in column 1 and values in columns 2 to 21; column 0 and row 0 are left unfilled, which is
// why the grid is one larger each way.
const datasheet_grid& sheet()
{
    static const datasheet_grid grid = [] {
        datasheet_grid g(column_count + 2, sample_count + 1);
        std::mt19937_64 random(20261216);
        std::uniform_real_distribution<double> value(0, 1000);
        for (int r = 1; r <= sample_count; ++r) {
            g.SetCell(1, r, "S" + std::to_string(r));
            for (int c = 2; c <= column_count + 1; ++c) g.SetCell(c, r, format_real(3, value(random)));
        }
        return g;
    }();
    return grid;
}

// Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process and never
// falls, so cases run earlier count in it too.
double peak_megabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_cluster_analysis(benchmark::State& state)
{
    const std::string file = scratch("cluster_bench.txt");
    // The analysis gets its own copy, which leaves the shared sheet as it was built.
    datasheet_grid grid = sheet();
    cluster_options options;
    options.id_column = 1;
    options.start_column = 2;
    options.end_column = column_count + 1;
    options.output_file = file;
    options.width = 10;
    options.tolerance = 0.1;
    for (auto _ : state) cluster_analysis(options, grid, program_run_context());
    // The size has to be read before the file is removed below.
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    state.counters["peak_MB"] = peak_megabytes();
    std::filesystem::remove(file);
}
BENCHMARK(BM_cluster_analysis)->Unit(benchmark::kMillisecond);

void BM_cluster_pairs(benchmark::State& state)
{
    // Reading the samples stays outside the timed loop, so only building and sorting the pairs is
    // measured. The pairs are made anew in each iteration, so the sort never starts from an
    // already sorted list.
    const cluster_samples samples = read_cluster_samples(sheet(), 1, 2, column_count + 1, program_run_context());
    size_t count = 0;
    for (auto _ : state) {
        std::vector<cluster_pair> pairs = cluster_pairs(samples);
        sort_cluster_pairs(pairs);
        count = pairs.size();
    }
    state.counters["pairs"] = double(count);
}
BENCHMARK(BM_cluster_pairs)->Unit(benchmark::kMicrosecond);

// scipy's distances of the same normalised columns, normalised like ours;
// the largest difference from our pair distances in (i, j) order.
void BM_scipy_pdist(benchmark::State& state)
{
    const cluster_samples samples = read_cluster_samples(sheet(), 1, 2, column_count + 1, program_run_context());
    // Left unsorted on purpose: pdist returns (0,1), (0,2) and so on, and the comparison below
    // matches by position.
    const std::vector<cluster_pair> ours = cluster_pairs(samples);
    QByteArray input;
    for (int i = 0; i < sample_count; ++i) {
        for (int c = 0; c < column_count; ++c) {
            char text[40];
            // The values are held by column, so the indices are swapped here to write one line per
            // sample, as pdist expects. Seventeen significant digits carry a double through text
            // unchanged.
            std::snprintf(text, sizeof text, "%.17g ", samples.values[static_cast<size_t>(c)][static_cast<size_t>(i)]);
            input += text;
        }
        input += "\n";
    }
    // The clock covers only pdist and the rescaling, not the interpreter's start or the parsing.
    // Rescaling maps distances 2, 5, 8 to 0, 0.5, 1. The seconds are printed first, then one
    // distance per line.
    const QString script =
        "import sys,time,numpy as np\n"
        "from scipy.spatial.distance import pdist\n"
        "x=np.loadtxt(sys.stdin)\n"
        "t=time.perf_counter()\n"
        "d=pdist(x,'cityblock')\n"
        "d=(d-d.min())/(d.max()-d.min())\n"
        "sys.stdout.write('%.17g\\n'%(time.perf_counter()-t))\n"
        "sys.stdout.write('\\n'.join('%.17g'%v for v in d))\n";
    QByteArray output;
    for (auto _ : state) {
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script});
        python.write(input);
        // Closing the channel gives loadtxt its end of input; without it the script would keep
        // waiting until the two-minute timeout.
        python.closeWriteChannel();
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
        output = python.readAllStandardOutput();
    }
    const QList<QByteArray> lines = output.split('\n');
    double largest = 0;
    size_t compared = 0;
    for (size_t k = 0; k < ours.size() && k + 1 < static_cast<size_t>(lines.size()); ++k, ++compared)
        largest = std::max(largest, std::fabs(lines[static_cast<qsizetype>(k + 1)].toDouble() - ours[k].distance));
    state.counters["pdist_s"] = lines.value(0).toDouble();
    state.counters["pairs"] = double(compared);
    state.counters["largest_difference"] = largest;
}
BENCHMARK(BM_scipy_pdist)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
