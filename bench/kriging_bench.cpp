// Kriging beside R's gstat in the same run. The model is ours: the
// observed variograms and the six fits choose it (automatic classes),
// and gstat's krige gets that model with the same anisotropy and nmax on
// the same points and nodes; the nodes are compared where none of our
// weights was zeroed (there both solve the same ordinary kriging system).
//  - meuse (r-cran-sp), log zinc at its 155 points, 71 x 99 nodes of 40 m;
//  - 20,000 seeded random points into 500 x 500 nodes, for time.
// gstat runs as an outside program (Rscript); its krige call alone is
// timed inside R as well.
#include <benchmark/benchmark.h>
#include "bench/peak_memory.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "gridding/kriging.h"
#include "gridding/node_interpolators.h"

namespace {

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("kriging_bench_" + name)).string();
}

QString rscript()
{
    const QString installed = QStandardPaths::findExecutable("Rscript", {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable("Rscript") : installed;
}

// The peak resident size of the last R run, in MB.
double r_peak_mb = 0;

bool run_r(const std::string& script, std::string& output)
{
    const std::string file = scratch("script.R");
    std::ofstream(file) << script;
    QProcess process;
    bench_memory::measured_run measured(scratch("peak.txt"));
    process.start(measured.time_program(),
                  measured.argument_list<QStringList>() << rscript() << "--vanilla" << QString::fromStdString(file));
    const bool ok = process.waitForFinished(3600000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    output = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
    r_peak_mb = measured.peak_mb();
    return ok;
}

// The case: points, lattice, and our results.
struct kriging_case {
    std::vector<xyz_point> points;
    grid_object lattice;
    int32_t neighbours = 10;
    int32_t kind = 0;
    variogram_parameters model;
    TGridData nodes;
    std::vector<kriging_node_report> reports;
};

// Our whole run: the variogram file of automatic classes, the best model,
// the nodes.
bool krige_ours(kriging_case& c)
{
    control_points = c.points;
    const double extent = c.lattice.ncols * c.lattice.xspacing;
    kriging_options options;
    options.automatic = true;
    const variogram_classes k = kriging_classes(options, c.points.size(), extent);
    krig_object krig(scratch("vgram.bin"));
    krig.spoke_increment = k.spoke_increment;
    krig.spoke_tolerance = k.spoke_tolerance;
    krig.distance_increment = k.distance_increment;
    krig.distance_tolerance = k.distance_tolerance;
    krig.maximum_distance = k.maximum_distance;
    if (krig.observed_variograms()) return false;
    c.kind = krig.best_model;
    if (krig.set_model(c.kind)) return false;
    c.model = krig.parameters();
    grid_object grid = c.lattice;
    if (interpolate_kriging(grid, krig.variogram_file, c.kind, scratch("ours.grd"), "", c.neighbours, &c.reports))
        return false;
    c.nodes = grid.nodes;
    return true;
}

// gstat's krige with our model; its predictions in our node order, and
// the seconds of the krige call alone.
bool krige_gstat(const kriging_case& c, std::vector<double>& predictions, double& krige_seconds, std::string& log)
{
    const std::string points = scratch("points.csv"), nodes = scratch("nodes.csv"), out = scratch("gstat.csv");
    {
        FILE* f = std::fopen(points.c_str(), "w");
        std::fprintf(f, "x,y,z\n");
        for (const auto& p : c.points) std::fprintf(f, "%.17g,%.17g,%.17g\n", p.x, p.y, p.z);
        std::fclose(f);
        f = std::fopen(nodes.c_str(), "w");
        std::fprintf(f, "x,y\n");
        for (int32_t i = 0; i < c.lattice.ncols; ++i)
            for (int32_t j = 0; j < c.lattice.nrows; ++j)
                std::fprintf(f, "%.17g,%.17g\n", c.lattice.x_of_column(i), c.lattice.y_of_row(j));
        std::fclose(f);
    }
    const char* models[3] = {"Sph", "Exp", "Lin"};
    // Our range is range2 along the angle and range1 across it: gstat's
    // major direction lies 90 degrees on, with range1 and ratio range2 / range1.
    std::ostringstream r;
    r.precision(17);
    r << "suppressMessages({library(sp); library(gstat)})\n"
      << "p <- read.csv('" << points << "'); coordinates(p) <- ~x+y\n"
      << "g <- read.csv('" << nodes << "'); coordinates(g) <- ~x+y\n"
      << "m <- vgm(psill = " << c.model.sill << ", model = '" << models[(c.kind - 1) / 2] << "', range = "
      << c.model.range1 << ", nugget = " << c.model.nugget << ", anis = c(" << std::fmod(c.model.angle + 90, 180)
      << ", " << c.model.range2 / c.model.range1 << "))\n"
      << "t <- system.time(k <- krige(z ~ 1, p, g, model = m, nmax = " << c.neighbours << ", debug.level = 0))\n"
      << "write.table(format(k$var1.pred, digits = 17), '" << out
      << "', row.names = FALSE, col.names = FALSE, quote = FALSE)\n"
      << "cat('krige seconds', t[['elapsed']], '\\n')\n";
    if (!run_r(r.str(), log)) return false;
    std::ifstream in(out);
    predictions.clear();
    for (double v; in >> v;) predictions.push_back(v);
    const size_t at = log.find("krige seconds");
    krige_seconds = at == std::string::npos ? -1 : std::strtod(log.c_str() + at + 13, nullptr);
    for (const std::string& f : {points, nodes, out}) std::filesystem::remove(f);
    return predictions.size() == size_t(c.lattice.ncols) * size_t(c.lattice.nrows);
}

// Whether a pair of the node's neighbours (by a plain scan), or the node
// and one of them, lies within 1/60 of east-west without being exactly
// so: our direction takes such a pair as 90 degrees, gstat its exact
// direction, so their covariances differ.
bool near_east_west(const kriging_case& c, double x, double y)
{
    std::vector<std::pair<double, size_t>> order;
    for (size_t k = 0; k < c.points.size(); ++k) {
        const double dx = c.points[k].x - x, dy = c.points[k].y - y;
        order.push_back({dx * dx + dy * dy, k});
    }
    std::sort(order.begin(), order.end());
    std::vector<xyz_point> near = {{x, y, 0}};
    for (size_t k = 0; k < size_t(c.neighbours) && k < order.size(); ++k) near.push_back(c.points[order[k].second]);
    for (size_t a = 0; a < near.size(); ++a)
        for (size_t b = a + 1; b < near.size(); ++b) {
            const double dx = near[b].x - near[a].x, dy = near[b].y - near[a].y;
            if (dy != 0 && std::fabs(dx) >= 60 * std::fabs(dy)) return true;
        }
    return false;
}

void compare(benchmark::State& state, const kriging_case& c, const std::vector<double>& theirs)
{
    size_t clean = 0, agree = 0, fallback = 0, east_west = 0;
    double worst = 0;
    for (int32_t i = 0; i < c.lattice.ncols; ++i)
        for (int32_t j = 0; j < c.lattice.nrows; ++j) {
            const size_t k = size_t(i) * size_t(c.lattice.nrows) + size_t(j);
            if (c.reports[k].fallback) ++fallback;
            if (c.reports[k].weight_zeroed || c.reports[k].fallback) continue;
            ++clean;
            const double d = std::fabs(c.nodes[size_t(i)][size_t(j)] - theirs[k]) / std::max(std::fabs(theirs[k]), 1e-300);
            worst = std::max(worst, d);
            if (d <= 1e-6) ++agree;
            else if (near_east_west(c, c.lattice.x_of_column(i), c.lattice.y_of_row(j))) ++east_west;
        }
    const double total = double(c.reports.size());
    state.counters["kind"] = c.kind;
    state.counters["nodes"] = total;
    state.counters["share_without_zeroed_weight"] = double(clean) / total;
    state.counters["of_which_within_1e-6"] = clean ? double(agree) / double(clean) : 0;
    state.counters["max_relative_difference"] = worst;
    state.counters["fallback_nodes"] = double(fallback);
    state.counters["differing"] = double(clean - agree);
    state.counters["differing_with_near_east_west_pair"] = double(east_west);
}

kriging_case meuse_case;
kriging_case random_case;

bool load_meuse(kriging_case& c)
{
    if (!c.points.empty()) return true;
    const std::string file = scratch("meuse.csv");
    std::string log;
    if (!run_r("suppressMessages(library(sp)); data(meuse)\n"
               "write.table(data.frame(meuse$x, meuse$y, format(log(meuse$zinc), digits = 17)), '" +
                   file + "', row.names = FALSE, col.names = FALSE, quote = FALSE)\n",
               log))
        return false;
    std::ifstream in(file);
    for (xyz_point p; in >> p.x >> p.y >> p.z;) c.points.push_back(p);
    std::filesystem::remove(file);
    c.lattice.ncols = 71;
    c.lattice.nrows = 99;
    c.lattice.xmin = 178600;
    c.lattice.ymin = 329700;
    c.lattice.xspacing = c.lattice.yspacing = 40;
    return c.points.size() == 155;
}

void BM_meuse_ours(benchmark::State& state)
{
    if (rscript().isEmpty() || !load_meuse(meuse_case)) {
        state.SkipWithError("Rscript with r-cran-sp is not installed");
        return;
    }
    bench_memory::reset_peak();
    for (auto _ : state)
        if (!krige_ours(meuse_case)) state.SkipWithError("kriging failed");
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.counters["kind"] = meuse_case.kind;
    state.counters["nugget"] = meuse_case.model.nugget;
    state.counters["sill"] = meuse_case.model.sill;
    state.counters["angle"] = meuse_case.model.angle;
    state.counters["range1"] = meuse_case.model.range1;
    state.counters["range2"] = meuse_case.model.range2;
}
BENCHMARK(BM_meuse_ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// gstat on a case of ours, compared node by node.
void gstat_beside(benchmark::State& state, const kriging_case& c)
{
    if (c.nodes.empty()) {
        state.SkipWithError("our run of the case is missing");
        return;
    }
    std::vector<double> theirs;
    double seconds = 0;
    std::string log;
    for (auto _ : state)
        if (!krige_gstat(c, theirs, seconds, log)) {
            state.SkipWithError(("gstat failed: " + log).c_str());
            return;
        }
    state.counters["krige_call_ms"] = seconds * 1000;
    state.counters["peer_peak_mb"] = r_peak_mb;
    compare(state, c, theirs);
}

void BM_meuse_gstat(benchmark::State& state) { gstat_beside(state, meuse_case); }
BENCHMARK(BM_meuse_gstat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_random_ours(benchmark::State& state)
{
    if (random_case.points.empty()) {
        std::mt19937_64 generator(106);
        std::uniform_real_distribution<double> coordinate(0.0, 10000.0), noise(-1.0, 1.0);
        for (int k = 0; k < 20000; ++k) {
            const double x = coordinate(generator), y = coordinate(generator);
            random_case.points.push_back({x, y, 50 + 20 * std::sin(x / 1500) * std::cos(y / 2000) + 3 * noise(generator)});
        }
        random_case.lattice.ncols = random_case.lattice.nrows = 500;
        random_case.lattice.xmin = random_case.lattice.ymin = 10;
        random_case.lattice.xspacing = random_case.lattice.yspacing = 20;
    }
    bench_memory::reset_peak();
    for (auto _ : state)
        if (!krige_ours(random_case)) state.SkipWithError("kriging failed");
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.counters["threads"] = node_thread_count();
    state.counters["kind"] = random_case.kind;
}
BENCHMARK(BM_random_ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The node loop alone with the model found above.
void BM_random_ours_nodes_only(benchmark::State& state)
{
    if (random_case.nodes.empty()) {
        state.SkipWithError("our random run is missing");
        return;
    }
    control_points = random_case.points;
    for (auto _ : state) {
        grid_object grid = random_case.lattice;
        if (interpolate_kriging(grid, scratch("vgram.bin"), random_case.kind, scratch("ours.grd"), "",
                                random_case.neighbours))
            state.SkipWithError("kriging failed");
    }
    state.counters["threads"] = node_thread_count();
}
BENCHMARK(BM_random_ours_nodes_only)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_random_gstat(benchmark::State& state)
{
    gstat_beside(state, random_case);
    for (const char* name : {"vgram.bin", "ours.grd", "script.R"}) {
        std::error_code ignored;
        std::filesystem::remove(scratch(name), ignored);
    }
}
BENCHMARK(BM_random_gstat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
