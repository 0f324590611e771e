// Three node interpolators on 20,000 seeded random points into 500 x 500
// nodes, beside GDAL's gdal_grid on the same points and nodes in the same
// run: closest point against "-a nearest", inverse distance (power 2, all
// points) against "invdist:power=2:smoothing=0", triangles against
// "-a linear", the triangles also into 1000 x 1000 and 2000 x 2000 nodes
// over the same extent (the scaling rows). gdal_grid runs with
// GDAL_NUM_THREADS equal to our thread count, over extents that put its
// pixel centres on our nodes; its raster is read back through
// gdal_translate -of AAIGrid. Each gdal case reports how far the two grids
// agree, and each side its peak resident memory.
// The inverse distance of the 12 nearest points (the sector search with
// one sector) runs on 12,500, 25,000 and 50,000 points, the last beside
// gdal_grid -a invdistnn.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "gridding/triangulation.h"
#include "bench/peak_memory.h"

namespace {

constexpr int point_count = 20000;
constexpr double z_range = 100;
constexpr double extent = 10000;

// The lattice of a run: side x side nodes at the centres of pixels of
// extent / side from 0 to extent (500: nodes at 10, 30, ..., 9990).
struct lattice {
    int32_t side = 500;
    double spacing() const { return extent / side; }
    double first() const { return spacing() / 2; }
};
lattice current;

std::vector<xyz_point> random_points(int count, uint64_t seed)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> coordinate(0.0, 10000.0), value(0.0, z_range);
    std::vector<xyz_point> result(static_cast<size_t>(count));
    for (auto& q : result) q = {coordinate(generator), coordinate(generator), value(generator)};
    return result;
}

// The points of the runs: the 20,000 of most cases, or those a case sets.
const std::vector<xyz_point>* chosen_points = nullptr;

const std::vector<xyz_point>& points()
{
    static const std::vector<xyz_point> p = random_points(point_count, 104);
    return chosen_points ? *chosen_points : p;
}

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("gridding_bench_" + name)).string();
}

grid_object fresh_grid()
{
    grid_object grid;
    grid.ncols = grid.nrows = current.side;
    grid.xmin = grid.ymin = current.first();
    grid.xspacing = grid.yspacing = current.spacing();
    return grid;
}

// Our grids, kept for the comparisons.
TGridData our_closest, our_idw, our_linear;
triangle_stream our_stream;

void BM_closest_point_ours(benchmark::State& state)
{
    control_points = points();
    current = {};
    bench_memory::reset_peak();
    for (auto _ : state) {
        grid_object grid = fresh_grid();
        if (grid.interpolate_closest_point(scratch("closest.grd"), program_run_context())) state.SkipWithError("saving failed");
        our_closest = grid.nodes;
    }
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.counters["threads"] = node_thread_count();
}
BENCHMARK(BM_closest_point_ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_inverse_distance_ours(benchmark::State& state)
{
    control_points = points();
    current = {};
    bench_memory::reset_peak();
    for (auto _ : state) {
        grid_object grid = fresh_grid();
        if (!grid.interpolate_inverse_distance(scratch("idw.grd"), false, 1, 1, 2.0, idw_fault_options{}, program_run_context()).value)
            state.SkipWithError("inverse distance failed");
        our_idw = grid.nodes;
    }
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.counters["threads"] = node_thread_count();
}
BENCHMARK(BM_inverse_distance_ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same inverse distance on 1, 2 and 8 threads, on a machine that
// other work shares: the load average and the threads' wait policy
// (OMP_WAIT_POLICY; OV2006 sets PASSIVE) are reported beside the time,
// and the nodes must equal those of the run above.
void BM_inverse_distance_threads(benchmark::State& state)
{
    control_points = points();
    current = {};
    const int32_t threads = int32_t(state.range(0));
    set_node_thread_count(threads);
    for (auto _ : state) {
        grid_object grid = fresh_grid();
        if (!grid.interpolate_inverse_distance(scratch("idw_threads.grd"), false, 1, 1, 2.0, idw_fault_options{}, program_run_context()).value)
            state.SkipWithError("inverse distance failed");
        if (!our_idw.empty() && grid.nodes != our_idw) state.SkipWithError("the nodes depend on the thread count");
    }
    set_node_thread_count(0);
    std::filesystem::remove(scratch("idw_threads.grd"));
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    state.counters["threads"] = threads;
    state.counters["load"] = load;
    state.counters["passive_waits"] = policy && (policy[0] == 'p' || policy[0] == 'P');
}
BENCHMARK(BM_inverse_distance_threads)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The network is built in the run (jitter, insertion, stream), then the
// nodes filled and the grid saved (registered per lattice in main).
void triangles_ours(benchmark::State& state, int32_t side)
{
    current.side = side;
    bench_memory::reset_peak();
    for (auto _ : state) {
        std::vector<xyz_point> work = points();
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(1));
        grid_object grid = fresh_grid();
        if (!grid.interpolate_by_triangles(stream, scratch("linear.grd"), -9999, false, program_run_context()).value)
            state.SkipWithError("triangles failed");
        our_linear = grid.nodes;
        our_stream = std::move(stream);
    }
    std::filesystem::remove(scratch("linear.grd"));
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    state.counters["nodes"] = double(side) * side;
}

// The grid file of the last triangles run saved alone (4,000,000 nodes
// after the 2000 x 2000 run: 100 MB of text, flushed to disk before the
// rename), the share of the save in that run.
void BM_grid_file_save_alone(benchmark::State& state)
{
    grid_object grid = fresh_grid();
    grid.nodes = our_linear;
    for (auto _ : state)
        if (grid.save_to_file(scratch("save.grd"))) state.SkipWithError("saving failed");
    std::filesystem::remove(scratch("save.grd"));
    state.counters["nodes"] = double(grid.ncols) * grid.nrows;
}

QString tool(const char* name)
{
    const QString installed = QStandardPaths::findExecutable(name, {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable(name) : installed;
}

// The points as a CSV file and the OGR VRT that gdal_grid reads it by.
std::string write_point_source()
{
    const std::string csv = scratch("points.csv"), vrt = scratch("points.vrt");
    {
        FILE* out = std::fopen(csv.c_str(), "w");
        std::fprintf(out, "x,y,z\n");
        for (const auto& p : points()) std::fprintf(out, "%.17g,%.17g,%.17g\n", p.x, p.y, p.z);
        std::fclose(out);
    }
    std::ofstream(vrt) << "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>" << csv
                       << "</SrcDataSource><SrcLayer>gridding_bench_points</SrcLayer>"
                          "<GeometryType>wkbPoint</GeometryType>"
                          "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
                          "</OGRVRTLayer></OGRVRTDataSource>\n";
    return vrt;
}

bool run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// gdal_grid's raster read back as [column][row] over our nodes, through an
// ASCII grid (full double precision; its XYZ output goes through single
// precision). The ASCII grid's rows run from the top.
TGridData read_back(const std::string& raster)
{
    const std::string text = scratch("read_back.asc");
    if (!run(tool("gdal_translate"), {"-q", "-of", "AAIGrid", QString::fromStdString(raster), QString::fromStdString(text)},
             QProcessEnvironment::systemEnvironment()))
        return {};
    std::ifstream in(text);
    std::string key;
    double value = 0, xll = 0, yll = 0, cell = 0;
    int32_t columns = 0, rows = 0;
    // The header: key and value lines up to the first number.
    while (in >> key && std::isalpha(static_cast<unsigned char>(key[0]))) {
        in >> value;
        if (key == "ncols") columns = static_cast<int32_t>(value);
        if (key == "nrows") rows = static_cast<int32_t>(value);
        if (key == "xllcorner") xll = value;
        if (key == "yllcorner") yll = value;
        if (key == "cellsize") cell = value;
    }
    TGridData nodes;
    const int32_t side = current.side;
    if (columns != side || rows != side) return nodes;
    nodes.assign(size_t(side), std::vector<double>(size_t(side), std::nan("")));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            if (r > 0 || c > 0) in >> key;
            const double x = xll + (c + 0.5) * cell, y = yll + (rows - 1 - r + 0.5) * cell;
            const double i = std::nearbyint((x - current.first()) / current.spacing()),
                         j = std::nearbyint((y - current.first()) / current.spacing());
            if (i >= 0 && j >= 0 && i < side && j < side)
                nodes[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::strtod(key.c_str(), nullptr);
        }
    std::filesystem::remove(text);
    std::filesystem::remove(text.substr(0, text.size() - 4) + ".prj");
    std::filesystem::remove(text + ".aux.xml");
    return nodes;
}

// Runs gdal_grid with the algorithm; false (and the state skipped) when it
// is missing or fails.
bool gdal_grid(benchmark::State& state, const QString& algorithm, TGridData& result,
               const QStringList& extra_options = {})
{
    const QString program = tool("gdal_grid");
    if (program.isEmpty() || tool("gdal_translate").isEmpty()) {
        state.SkipWithError("gdal_grid or gdal_translate (gdal-bin) is not installed");
        return false;
    }
    const std::string vrt = write_point_source(), raster = scratch("gdal.tif");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GDAL_NUM_THREADS", QString::number(node_thread_count()));
    const QString low = QString::number(0), high = QString::number(extent);
    QStringList arguments = {"-q", "-a", algorithm, "-txe", low, high, "-tye", low, high, "-outsize",
                             QString::number(current.side), QString::number(current.side), "-ot", "Float64",
                             "-l", "points"};
    arguments << extra_options << QString::fromStdString(vrt) << QString::fromStdString(raster);
    const bench_memory::measured_run measured(scratch("gdal_peak.txt"));
    arguments = measured.argument_list<QStringList>() << program << arguments;
    for (auto _ : state)
        if (!run(measured.time_program(), arguments, environment)) {
            state.SkipWithError("gdal_grid failed");
            return false;
        }
    state.counters["peer_peak_mb"] = measured.peak_mb();
    result = read_back(raster);
    std::filesystem::remove(raster);
    state.counters["threads"] = node_thread_count();
    if (result.empty()) state.SkipWithError("gdal_translate failed");
    return !result.empty();
}

void BM_closest_point_gdal_nearest(benchmark::State& state)
{
    current = {};
    TGridData theirs;
    if (!gdal_grid(state, "nearest", theirs)) return;
    // A node whose value differs is a tie only when another point lies at
    // the same distance as ours (within rounding).
    size_t differ = 0, ties = 0;
    for (int32_t i = 0; i < current.side; ++i)
        for (int32_t j = 0; j < current.side; ++j) {
            if (our_closest.empty() || our_closest[i][j] == theirs[i][j]) continue;
            ++differ;
            const double x = current.first() + i * current.spacing(), y = current.first() + j * current.spacing();
            double best = 1e300, second = 1e300;
            for (const auto& p : points()) {
                const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
                if (d2 < best) second = best, best = d2;
                else if (d2 < second) second = d2;
            }
            if (second - best <= 1e-9 * best) ++ties;
        }
    state.counters["nodes_differing"] = static_cast<double>(differ);
    state.counters["of_which_ties"] = static_cast<double>(ties);
}
BENCHMARK(BM_closest_point_gdal_nearest)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void max_relative_difference(benchmark::State& state, const TGridData& ours, const TGridData& theirs)
{
    double worst = 0;
    for (int32_t i = 0; i < current.side; ++i)
        for (int32_t j = 0; j < current.side; ++j)
            worst = std::max(worst, std::fabs(ours[i][j] - theirs[i][j]) / std::max(std::fabs(theirs[i][j]), 1e-300));
    state.counters["max_relative_difference"] = worst;
}

// GDAL's single-precision vector paths are switched off for the inverse
// distance, so both sides sum in double precision.
void BM_inverse_distance_gdal_invdist(benchmark::State& state)
{
    current = {};
    TGridData theirs;
    if (!gdal_grid(state, "invdist:power=2:smoothing=0", theirs,
                   {"--config", "GDAL_USE_AVX", "NO", "--config", "GDAL_USE_SSE", "NO"}))
        return;
    if (!our_idw.empty()) max_relative_difference(state, our_idw, theirs);
}
BENCHMARK(BM_inverse_distance_gdal_invdist)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same with GDAL's defaults (its vector path in single precision).
void BM_inverse_distance_gdal_invdist_vector(benchmark::State& state)
{
    current = {};
    TGridData theirs;
    if (!gdal_grid(state, "invdist:power=2:smoothing=0", theirs)) return;
    if (!our_idw.empty()) max_relative_difference(state, our_idw, theirs);
}
BENCHMARK(BM_inverse_distance_gdal_invdist_vector)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The plane of the triangle of our network that holds (x, y) strictly or
// on an edge by the sign of the cross products (no area tolerance).
double value_in_containing_triangle(double x, double y)
{
    const auto cross = [](const xyz_point& a, const xyz_point& b, double px, double py) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    for (size_t k = 1; k < our_stream.size(); ++k) {
        const triangle_record& t = our_stream[k];
        const double c1 = cross(t.p1, t.p2, x, y), c2 = cross(t.p2, t.p3, x, y), c3 = cross(t.p3, t.p1, x, y);
        if (!((c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0))) continue;
        const double a = (t.p1.y - t.p3.y) * (t.p2.z - t.p3.z) - (t.p1.z - t.p3.z) * (t.p2.y - t.p3.y);
        const double b = (t.p1.z - t.p3.z) * (t.p2.x - t.p3.x) - (t.p2.z - t.p3.z) * (t.p1.x - t.p3.x);
        const double c = (t.p2.y - t.p3.y) * (t.p1.x - t.p3.x) - (t.p1.y - t.p3.y) * (t.p2.x - t.p3.x);
        if (c != 0) return (a * t.p2.x + b * t.p2.y + c * t.p2.z - a * x - b * y) / c;
    }
    return std::nan("");
}

// Inside the hull both sides interpolate on the same Delaunay triangles;
// ours carries the z jitter of up to 1e-5 of the z range. Outside it
// gdal_grid gives its nodata (radius=0) and ours the default. A node that
// differs by more than the jitter is checked against the plane of the
// triangle that holds it without the 0.1 % area tolerance of our inside
// test, which can let the first triangle in the stream claim a node just
// beyond its edge.
void triangles_gdal_linear(benchmark::State& state, int32_t side)
{
    current.side = side;
    TGridData theirs;
    if (!gdal_grid(state, "linear:radius=0:nodata=-9999", theirs)) return;
    if (our_linear.empty()) return;
    size_t inside = 0, beyond = 0, by_tolerance = 0, only_ours = 0, only_theirs = 0;
    double worst = 0;
    const double first = current.first(), spacing = current.spacing();
    for (int32_t i = 0; i < side; ++i)
        for (int32_t j = 0; j < side; ++j) {
            const bool ours_defined = our_linear[i][j] != -9999, theirs_defined = theirs[i][j] != -9999;
            if (ours_defined && theirs_defined) {
                ++inside;
                const double d = std::fabs(our_linear[i][j] - theirs[i][j]);
                worst = std::max(worst, d);
                if (d > 1e-5 * z_range * (1 + 1e-9)) {
                    ++beyond;
                    const double plane = value_in_containing_triangle(first + i * spacing, first + j * spacing);
                    if (std::fabs(plane - theirs[i][j]) <= 1e-5 * z_range * (1 + 1e-9)) ++by_tolerance;
                }
            } else if (ours_defined) {
                ++only_ours;
            } else if (theirs_defined) {
                ++only_theirs;
            }
        }
    state.counters["nodes_inside"] = static_cast<double>(inside);
    state.counters["max_difference"] = worst;
    state.counters["beyond_jitter"] = static_cast<double>(beyond);
    state.counters["of_which_area_tolerance"] = static_cast<double>(by_tolerance);
    state.counters["only_ours"] = static_cast<double>(only_ours);
    state.counters["only_gdal"] = static_cast<double>(only_theirs);
}

// The inverse distance of the 12 nearest points (one sector, power 2) of
// n seeded points into side x side nodes; 50,000 points into 1000 x 1000
// beside gdal_grid, and 12,500 and 25,000 points into 500 x 500 and
// 707 x 707 (20 nodes a point throughout) for the scaling.
TGridData our_searched;

const std::vector<xyz_point>& searched_points(int count)
{
    static std::map<int, std::vector<xyz_point>> made;
    auto found = made.find(count);
    if (found == made.end()) found = made.emplace(count, random_points(count, 105)).first;
    return found->second;
}

// The power of the searched runs, read at run time, so that the scan
// below calls pow as the interpolator does (a constant 2 lets the
// compiler square instead, which can differ in the last bit).
double searched_power = 2.0;

// The node of the 12 nearest points as a scan over every point takes it:
// the 12 smallest distances, the earlier point first on equal ones,
// summed nearest first.
double scanned_12_nearest(const std::vector<xyz_point>& points, double x, double y)
{
    std::vector<std::pair<double, size_t>> kept;
    for (size_t k = 0; k < points.size(); ++k) {
        const double dx = points[k].x - x, dy = points[k].y - y;
        kept.emplace_back(std::sqrt(dx * dx + dy * dy), k);
    }
    std::partial_sort(kept.begin(), kept.begin() + 12, kept.end());
    double weighted = 0, weights = 0;
    for (size_t k = 0; k < 12; ++k) {
        if (kept[k].first < 1e-8) return points[kept[k].second].z;
        const double denominator = std::pow(kept[k].first, searched_power);
        weighted += points[kept[k].second].z / denominator;
        weights += 1.0 / denominator;
    }
    return weighted / weights;
}

void searched_idw_ours(benchmark::State& state, int count, int32_t side)
{
    control_points = searched_points(count);
    current.side = side;
    bench_memory::reset_peak();
    for (auto _ : state) {
        grid_object grid = fresh_grid();
        if (!grid.interpolate_inverse_distance(scratch("searched.grd"), true, 1, 12, searched_power, idw_fault_options{}, program_run_context()).value)
            state.SkipWithError("inverse distance failed");
        our_searched = std::move(grid.nodes);
    }
    std::filesystem::remove(scratch("searched.grd"));
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    // Every 25th node of every 25th column against the scan over all
    // points, bit for bit.
    size_t differing = 0;
    for (int32_t i = 0; i < side; i += 25)
        for (int32_t j = 0; j < side; j += 25) {
            const double x = current.first() + i * current.spacing(), y = current.first() + j * current.spacing();
            const double scanned = scanned_12_nearest(control_points, x, y);
            differing += our_searched[size_t(i)][size_t(j)] != scanned;
        }
    state.counters["sampled_nodes_differing_from_scan"] = double(differing);
    state.counters["points"] = count;
    state.counters["nodes"] = double(side) * side;
    state.counters["threads"] = node_thread_count();
}

// gdal_grid's nearest-neighbour inverse distance over the same points:
// at most 12 points within a radius of 500 (about 390 points on average,
// some 98 in a corner's quarter circle, so 12 everywhere).
void searched_idw_gdal(benchmark::State& state, int count, int32_t side)
{
    chosen_points = &searched_points(count);
    current.side = side;
    TGridData theirs;
    const bool ran = gdal_grid(state, "invdistnn:power=2:smoothing=0:radius=500:max_points=12:min_points=0", theirs);
    chosen_points = nullptr;
    if (!ran || our_searched.empty()) return;
    size_t identical = 0;
    for (int32_t i = 0; i < side; ++i)
        for (int32_t j = 0; j < side; ++j) identical += our_searched[size_t(i)][size_t(j)] == theirs[size_t(i)][size_t(j)];
    max_relative_difference(state, our_searched, theirs);
    state.counters["nodes_identical"] = double(identical);
    // Every 25th node of every 25th column against the scan over all
    // points, within 1e-12 relative.
    size_t gdal_differing = 0;
    for (int32_t i = 0; i < side; i += 25)
        for (int32_t j = 0; j < side; j += 25) {
            const double scanned = scanned_12_nearest(searched_points(count), current.first() + i * current.spacing(),
                                                      current.first() + j * current.spacing());
            gdal_differing += !(std::fabs(theirs[size_t(i)][size_t(j)] - scanned) <= 1e-12 * std::fabs(scanned));
        }
    state.counters["sampled_gdal_nodes_differing_from_scan"] = double(gdal_differing);
    state.counters["nodes"] = double(side) * side;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each lattice's pair in turn, ours first, so the comparison reads the
    // nodes just made.
    for (const int32_t side : {500, 1000, 2000}) {
        const std::string stem = "BM_triangles_" + std::to_string(side);
        benchmark::RegisterBenchmark((stem + "_ours").c_str(), triangles_ours, side)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        benchmark::RegisterBenchmark((stem + "_gdal_linear").c_str(), triangles_gdal_linear, side)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_grid_file_save_alone", BM_grid_file_save_alone)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    for (const auto& [count, side] : {std::pair{12500, 500}, std::pair{25000, 707}, std::pair{50000, 1000}}) {
        const std::string stem = "BM_inverse_distance_12_nearest_" + std::to_string(count);
        benchmark::RegisterBenchmark((stem + "_ours").c_str(), searched_idw_ours, count, side)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
        if (count == 50000)
            benchmark::RegisterBenchmark((stem + "_gdal_invdistnn").c_str(), searched_idw_gdal, count, side)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {"closest.grd", "idw.grd", "linear.grd", "points.csv", "points.vrt"}) {
        std::error_code ignored;
        std::filesystem::remove(scratch(name), ignored);
    }
    return 0;
}
