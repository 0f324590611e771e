// The Delaunay network of 20,000 seeded random points (triangulate_points:
// jitter, insertion and the triangle stream), beside Qhull's qdelaunay on
// the same points as an outside run in the same process (start, read,
// triangulate, write). The qdelaunay case also reports whether the two
// triangle sets agree and how many triangles only one of them has.
#include <benchmark/benchmark.h>
#include "bench/peak_memory.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gridding/triangulation.h"

namespace {

// Times triangulate_points and the external qdelaunay program on the same seeded points, then
// checks whether the two networks match. Both cases draw on points(), so an index means the same
// point on either side. The qdelaunay case passes the coordinates through a text file and parses
// the last output after its loop. Both networks are reduced to sorted lists of index triples,
// which can be compared directly.
constexpr int point_count = 20000;

const std::vector<xyz_point>& points()
{
    static const std::vector<xyz_point> p = [] {
        std::mt19937_64 generator(20000);
        std::uniform_real_distribution<double> coordinate(0.0, 10000.0), value(0.0, 100.0);
        std::vector<xyz_point> result(point_count);
        for (auto& q : result) q = {coordinate(generator), coordinate(generator), value(generator)};
        return result;
    }();
    return p;
}

using triple = std::tuple<int32_t, int32_t, int32_t>;

// Sorts the list but not the indices inside a triple, which must already ascend: (7, 2, 5) and (2,
// 5, 7) would count as different triangles.
std::vector<triple> sorted_triples(std::vector<triple> t)
{
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<triple> our_triangles()
{
    std::vector<triple> result;
    // Takes a, b and c in the order given, so the comparison relies on delaunay_triangles
    // returning them in ascending order.
    for (const index_triangle& t : delaunay_triangles(points())) result.emplace_back(t.a, t.b, t.c);
    return sorted_triples(std::move(result));
}

std::string scratch(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

QString qdelaunay_program()
{
    // Looks in /usr/bin first and then along the PATH. An empty result means neither has the
    // program, and the caller skips the case.
    const QString installed = QStandardPaths::findExecutable("qdelaunay", {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable("qdelaunay") : installed;
}

void BM_triangulation_ours(benchmark::State& state)
{
    size_t triangles = 0;
    // Resetting before the loop keeps peaks from earlier work in this process out of the figure.
    bench_memory::reset_peak();
    for (auto _ : state) {
        // Each pass works on a copy, whose cost is part of the time, so the shared points stay as
        // they are for the qdelaunay case.
        std::vector<xyz_point> work = points();
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(1));
        triangles = static_cast<size_t>(triangle_count(stream));
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
}
BENCHMARK(BM_triangulation_ours)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_triangulation_qdelaunay(benchmark::State& state)
{
    const QString program = qdelaunay_program();
    if (program.isEmpty()) {
        state.SkipWithError("qdelaunay (qhull-bin) is not installed");
        return;
    }
    const std::string input = scratch("triangulation_bench_points.txt");
    {
        FILE* out = std::fopen(input.c_str(), "w");
        // The input begins with the dimension and the point count. Heights are left out because
        // the triangulation is planar, and 17 significant digits bring each double back exactly.
        std::fprintf(out, "2\n%d\n", point_count);
        for (const auto& p : points()) std::fprintf(out, "%.17g %.17g\n", p.x, p.y);
        std::fclose(out);
    }
    QByteArray output;
    double peak = 0;
    for (auto _ : state) {
        QProcess qdelaunay;
        bench_memory::measured_run measured(scratch("triangulation_bench_peak.txt"));
        // The program runs under the measuring tool, which records its peak memory. Qt splits
        // regions of more than three points, so each output line of i has the three indices that
        // the reading loop expects.
        qdelaunay.start(measured.time_program(), measured.argument_list<QStringList>()
                                                     << program << "Qt" << "i" << "TI" << QString::fromStdString(input));
        if (!qdelaunay.waitForFinished(120000) || qdelaunay.exitCode() != 0) {
            state.SkipWithError("qdelaunay failed");
            break;
        }
        output = qdelaunay.readAllStandardOutput();
        // The peak is read only once the process has ended.
        peak = measured.peak_mb();
    }
    std::istringstream lines(output.toStdString());
    size_t count = 0;
    // The output starts with the number of triangles. It is read only to step past it, or it would
    // be taken for the first index.
    lines >> count;
    std::vector<triple> theirs;
    int32_t v[3];
    while (lines >> v[0] >> v[1] >> v[2]) {
        // Puts each triangle into ascending order, so (9, 4, 6) becomes (4, 6, 9), whatever corner
        // it was listed from.
        std::sort(v, v + 3);
        theirs.emplace_back(v[0], v[1], v[2]);
    }
    theirs = sorted_triples(std::move(theirs));
    const std::vector<triple> ours = our_triangles();
    std::vector<triple> only_one;
    // Needs both lists sorted. One diagonal flipped between the networks swaps two triangles for
    // two others and so adds 4.
    std::set_symmetric_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                                  std::back_inserter(only_one));
    state.counters["triangles"] = static_cast<double>(theirs.size());
    state.counters["peer_peak_mb"] = peak;
    state.counters["same_set"] = ours == theirs ? 1 : 0;
    state.counters["in_one_set_only"] = static_cast<double>(only_one.size());
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
}
// The work happens in a child process, so wall time is used; this process's own CPU time would
// leave most of it out.
BENCHMARK(BM_triangulation_qdelaunay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
