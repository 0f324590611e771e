// TiPolyToTri on a simple ring of 100,000 integer vertices (a star of
// seeded random radii, reflex vertices all round it), beside the npm
// package earcut run by node on the same ring (its own triangulation
// time, without node's start or the reading). Both report their triangle
// count and the relative difference of their triangle areas' sum from
// the ring's shoelace area. Without node or bench/earcut/node_modules
// (scripts/install-deps runs npm ci there) the earcut case says so and
// is skipped.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plotfile/polygon_triangulation.h"

namespace {

constexpr int vertex_count = 100000;

const std::vector<device_point>& ring()
{
    static const std::vector<device_point> r = [] {
        std::mt19937_64 generator(100000);
        std::uniform_real_distribution<double> radius(5e5, 1e6);
        std::vector<device_point> p;
        for (int i = 0; i < vertex_count; ++i) {
            const double a = 2 * std::numbers::pi * i / vertex_count, d = radius(generator);
            p.push_back({int32_t(std::lround(d * std::cos(a))), int32_t(std::lround(d * std::sin(a)))});
        }
        return p;
    }();
    return r;
}

double ring_area()
{
    long double sum = 0;
    const std::vector<device_point>& p = ring();
    for (size_t i = 0; i < p.size(); ++i) {
        const device_point &a = p[i], &b = p[(i + 1) % p.size()];
        sum += (long double)a.x * b.y - (long double)b.x * a.y;
    }
    return double(std::fabs(sum) / 2);
}

void BM_TiPolyToTri(benchmark::State& state)
{
    TiTriList triangles;
    for (auto _ : state) {
        TiPolyToTri().Triangulate(ring(), triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    long double area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const device_point &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
        area += std::fabs((long double)(b.x - a.x) * (c.y - a.y) - (long double)(b.y - a.y) * (c.x - a.x)) / 2;
    }
    state.counters["triangles"] = double(triangles.size() / 3);
    state.counters["area_rel_diff"] = std::fabs(double(area) - ring_area()) / ring_area();
}
BENCHMARK(BM_TiPolyToTri)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_earcut_node(benchmark::State& state)
{
    const std::string folder = std::string(OV_SOURCE_DIR) + "/bench/earcut/";
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty()) {
        state.SkipWithError("node is not installed: no comparison with earcut");
        return;
    }
    if (!std::filesystem::exists(folder + "node_modules/earcut/package.json")) {
        state.SkipWithError("earcut is not installed (npm ci in bench/earcut): no comparison with it");
        return;
    }
    const std::string input = (std::filesystem::temp_directory_path() / "polygon_triangulation_bench.txt").string();
    {
        FILE* out = std::fopen(input.c_str(), "w");
        for (const device_point& p : ring()) std::fprintf(out, "%d %d\n", p.x, p.y);
        std::fclose(out);
    }
    double triangles = 0, area = 0;
    for (auto _ : state) {
        QProcess run;
        run.setWorkingDirectory(QString::fromStdString(folder));
        run.start(node, {QString::fromStdString(folder + "triangulate.mjs"), QString::fromStdString(input)});
        if (!run.waitForFinished(600000) || run.exitCode() != 0) {
            state.SkipWithError(("earcut failed: " + run.readAllStandardError().toStdString()).c_str());
            break;
        }
        std::istringstream lines(run.readAllStandardOutput().toStdString());
        double t = 0;
        lines >> triangles >> area >> t;
        state.SetIterationTime(t / 1000);
    }
    state.counters["triangles"] = triangles;
    state.counters["area_rel_diff"] = std::fabs(area - ring_area()) / ring_area();
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
}
BENCHMARK(BM_earcut_node)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
