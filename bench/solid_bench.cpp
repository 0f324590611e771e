// Solid modelling by inverse distance (algorithm 6: power 2, every
// point) beside R gstat's idw in the same run: 10,000 seeded random points
// into 100 x 100 x 50 voxels. Ours is the whole make_model run (model file
// loaded, voxels interpolated on the node threads, file saved); gstat runs
// as an outside program (Rscript: start, read, idw, write) and its idw call
// alone is timed inside R too. The voxels are single precision, so the
// comparison takes our node value in double precision (the value the voxel
// is narrowed from) at every node.
#include <benchmark/benchmark.h>
#include "bench/peak_memory.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/node_interpolators.h"
#include "core/solid_model.h"
#include "gridding/solid_modelling.h"

namespace {

// Runs one interpolation problem through two programs and compares the answers. points() and
// lattice() give both sides the same input: ours goes through a model file and make_model, gstat's
// through CSV files and a generated R script. run_gstat leaves its node values, time and peak
// memory in the globals below, and the second case checks the values against
// inverse_distance_value. That check pairs values by position alone, so the node file and the
// comparison must walk layers, rows and columns in the same order.
constexpr int32_t nx = 100, ny = 100, nz = 50;

std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("solid_bench_" + name)).string();
}

QString rscript()
{
    // The copy in /usr/bin is preferred, then any on the path; the result is empty when there is
    // neither, which the gstat case tests before it starts.
    const QString installed = QStandardPaths::findExecutable("Rscript", {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable("Rscript") : installed;
}

const std::vector<xyzg_point>& points()
{
    // Built once, on the first call, so both cases work on identical points.
    static const std::vector<xyzg_point> p = [] {
        std::vector<xyzg_point> out;
        std::mt19937_64 generator(31);
        std::uniform_real_distribution<double> horizontal(0.0, 990.0), vertical(0.0, 245.0), noise(-1.0, 1.0);
        for (int k = 0; k < 10000; ++k) {
            const double x = horizontal(generator), y = horizontal(generator), z = vertical(generator);
            // A smooth trend with a little noise. The values stay between 69 and 155.5, and so do
            // weighted averages of them, which keeps the relative differences taken later well
            // away from a division by zero.
            out.push_back({x, y, z, 100 + 30 * std::sin(x / 150) * std::cos(y / 200) + z / 10 + noise(generator)});
        }
        return out;
    }();
    return p;
}

// The lattice: x and y 0 .. 990 by 10, z 0 .. 245 by 5.
solid_model_object lattice()
{
    solid_model_object m;
    // Each maximum is the spacing times one less than the count: 99 x 10 = 990 and 49 x 5 = 245.
    // The limits are written out, so they must change together with nx, ny and nz, and with the
    // ranges in points(), which cover this same box.
    m.x_min = 0, m.x_spacing = 10, m.nx = nx, m.x_max = 990;
    m.y_min = 0, m.y_spacing = 10, m.ny = ny, m.y_max = 990;
    m.z_min = 0, m.z_spacing = 5, m.nz = nz, m.z_max = 245;
    return m;
}

void settings()
{
    // A store that is already there is kept as it is, and nothing below is written to it.
    if (settings_store) return;
    settings_store = std::make_unique<ini_store>();
    const char* flags[][2] = {{"SOLID", "SMOOTH"},        {"STRATABOUND", "UPPER_FILTER"}, {"STRATABOUND", "LOWER_FILTER"},
                              {"STRATABOUND", "DEFAULT_NULL"}, {"MOD", "HIGH_FIDELITY"},  {"MODEL_TILTING", "TILT"},
                              {"MODEL_WARPING", "WARP"},   {"MOD", "MAX_DISTANCE_FILTER"}, {"MOD", "MAX_DISTANCE_NULL"},
                              {"MOD", "IDW_ALL_POINTS"},   {"MOD", "DECLUSTER"},          {"SOLID_SMOOTH", "REPLACE_NULLS"}};
    // All switches are written as false, all numbers as 0 and all names as empty, so the run
    // doesn't depend on anyone's own settings.
    for (const auto& f : flags) settings_store->write_bool(f[0], f[1], false);
    const char* numbers[][2] = {{"SOLID_SMOOTH", "HORIZONTAL_SIZE"}, {"SOLID_SMOOTH", "VERTICAL_SIZE"},
                                {"SOLID_SMOOTH", "ITERATIONS"},      {"STRATABOUND", "DEFAULT_G"},
                                {"STRATABOUND", "BUFFER_SIZE"},      {"MOD", "HBIAS_VERT_CUTOFF"},
                                {"MOD", "HBIAS_HOR_CUTOFF"},         {"MOD", "HBIAS_UNDEFINED"},
                                {"MODEL_TILTING", "DIP_DIRECTION"},  {"MODEL_TILTING", "DIP_AMOUNT"},
                                {"MOD", "MAX_DISTANCE_CUTOFF"},      {"MOD", "MAX_DISTANCE_REPLACEMENT"},
                                {"MOD", "IDWTB_DISTANCE_MULTIPLIER"}, {"MOD", "IDWTB_MINIMUM_POINTS"},
                                {"MOD", "IDWTB_UNDEFINED_NODE_VALUE"}, {"MOD", "IDWTB_WEIGHTING_EXPONENT"},
                                {"MOD", "ALGORITHM"},                {"MOD", "IDW_HORIZONTAL_EXPONENT"},
                                {"MOD", "IDW_VERTICAL_EXPONENT"},    {"MOD", "DWEIGHT_DIRECTION"},
                                {"MOD", "DWEIGHT_STRENGTH"},         {"MOD", "IDW_HOR_INCREMENT"},
                                {"MOD", "IDW_VERT_INCREMENT"},       {"SOLID_RESOLUTION", "HORIZONTAL_DENSITY"},
                                {"SOLID_RESOLUTION", "VERTICAL_DENSITY"}};
    for (const auto& n : numbers) settings_store->write_string(n[0], n[1], "0");
    for (const char* key : {"SUPERFACE_GRID", "SUBFACE_GRID"}) settings_store->write_string("STRATABOUND", key, "");
    settings_store->write_string("MODEL_WARPING", "GRID_NAME", "");
    settings_store->write_string("TABLES", "IDWTB_SECTOR_TABLE", "");
}

// One value per node in the order of the node file; emptied and filled again by each run_gstat.
std::vector<double> gstat_values;
// Stays at -1 when the script's output has no timing line.
double gstat_idw_seconds = -1;
double gstat_peak_mb = 0;

void BM_solid_inverse_distance_ours(benchmark::State& state)
{
    settings();
    const std::string file = scratch("model.mod");
    // Reset here so that the peak reported after the loop belongs to this case and not to what ran
    // earlier.
    bench_memory::reset_peak();
    for (auto _ : state) {
        // Writing the empty model file and copying the points is preparation and stays out of the
        // measured time.
        state.PauseTiming();
        solid_model_object empty = lattice();
        // These two calls return true on failure, whereas make_model below returns true on
        // success.
        if (empty.initialize(0) || empty.save_to_file(file)) {
            state.SkipWithError("the model file could not be written");
            return;
        }
        // make_model takes the points by move, so each pass needs a copy of its own.
        std::vector<xyzg_point> run_points = points();
        state.ResumeTiming();
        solid_model_object model = lattice();
        if (!model.make_model(file, std::move(run_points), 6, false, false)) state.SkipWithError("modelling failed");
    }
    state.counters["threads"] = node_thread_count();
    state.counters["voxels"] = double(nx) * ny * nz;
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    std::filesystem::remove(file);
}
// Wall time is reported because the voxels are worked out on several threads.
BENCHMARK(BM_solid_inverse_distance_ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

bool run_gstat(std::string& log)
{
    const std::string pts = scratch("points.csv"), nodes = scratch("nodes.csv"), out = scratch("gstat.txt"),
                      script = scratch("script.R");
    const solid_model_object m = lattice();
    {
        // Seventeen digits carry each double over unchanged, so gstat works on exactly our
        // coordinates and values.
        FILE* f = std::fopen(pts.c_str(), "w");
        std::fprintf(f, "x,y,z,g\n");
        for (const auto& p : points()) std::fprintf(f, "%.17g,%.17g,%.17g,%.17g\n", p.x, p.y, p.z, p.g);
        std::fclose(f);
        // The nodes in the model file's order: layer, row, column.
        f = std::fopen(nodes.c_str(), "w");
        std::fprintf(f, "x,y,z\n");
        for (int32_t k = 0; k < nz; ++k)
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t i = 0; i < nx; ++i)
                    std::fprintf(f, "%.17g,%.17g,%.17g\n", m.x_of_column(i), m.y_of_row(j), m.z_of_layer(k));
        std::fclose(f);
    }
    // idp = 2 is the power, and with no limit on neighbours idw uses every point, as algorithm 6
    // does. system.time wraps the idw call alone, leaving out the loading of packages and the
    // reading of files. The stream is a temporary that closes at the end of this statement, so the
    // script is complete before Rscript starts.
    std::ofstream(script) << "suppressMessages({library(sp); library(gstat)})\n"
                          << "p <- read.csv('" << pts << "'); coordinates(p) <- ~x+y+z\n"
                          << "n <- read.csv('" << nodes << "'); coordinates(n) <- ~x+y+z\n"
                          << "t <- system.time(r <- idw(g ~ 1, p, n, idp = 2, debug.level = 0))\n"
                          << "write.table(format(r$var1.pred, digits = 17), '" << out
                          << "', row.names = FALSE, col.names = FALSE, quote = FALSE)\n"
                          << "cat('idw seconds', t[['elapsed']], '\\n')\n";
    QProcess process;
    bench_memory::measured_run measured(scratch("peak.txt"));
    // The program started is the one that measures memory; Rscript and its arguments are passed to
    // it.
    process.start(measured.time_program(),
                  measured.argument_list<QStringList>() << rscript() << "--vanilla" << QString::fromStdString(script));
    // Waits up to two hours. The exit status and code are looked at only once the process has
    // finished.
    const bool ok = process.waitForFinished(7200000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    // Both streams are kept: the timing line is searched for in them, and the caller shows them
    // when the run fails.
    log = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
    gstat_peak_mb = measured.peak_mb();
    std::ifstream in(out);
    gstat_values.clear();
    // Reading stops at the first word that is not a number, such as NA, and the count check at the
    // end then fails the run.
    for (double v; in >> v;) gstat_values.push_back(v);
    const size_t at = log.find("idw seconds");
    // 11 is the length of the words searched for; strtod skips the blank after them, so "idw
    // seconds 12.5" gives 12.5.
    gstat_idw_seconds = at == std::string::npos ? -1 : std::strtod(log.c_str() + at + 11, nullptr);
    for (const std::string& f : {pts, nodes, out, script}) std::filesystem::remove(f);
    // Success needs a clean exit and all 500,000 values, so the comparison can index gstat_values
    // without a check.
    return ok && gstat_values.size() == size_t(nx) * ny * nz;
}

void BM_solid_inverse_distance_gstat(benchmark::State& state)
{
    if (rscript().isEmpty()) {
        state.SkipWithError("Rscript with r-cran-gstat is not installed");
        return;
    }
    std::string log;
    for (auto _ : state)
        if (!run_gstat(log)) {
            state.SkipWithError(("gstat failed: " + log).c_str());
            return;
        }
    state.counters["idw_call_ms"] = gstat_idw_seconds * 1000;
    state.counters["peer_peak_mb"] = gstat_peak_mb;
    // Our node values in double precision against gstat's, node for node.
    const solid_model_object m = lattice();
    double largest = 0;
    int64_t beyond = 0;
    // Advances with the innermost loop: layer 1, row 2, column 3 is value 10,000 + 200 + 3 =
    // 10,203.
    size_t n = 0;
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i, ++n) {
                // Worked out anew for each node after the timing loop, so this long pass over all
                // points isn't part of the reported time.
                const double ours = inverse_distance_value(points(), m.x_of_column(i), m.y_of_row(j), m.z_of_layer(k));
                // The floor of 1e-300 keeps the division defined if gstat returns zero. A node at
                // 100.0000002 against 100 differs by 2e-9 and counts as beyond the limit.
                const double relative = std::fabs(ours - gstat_values[n]) / std::max(std::fabs(gstat_values[n]), 1e-300);
                largest = std::max(largest, relative);
                if (relative > 1e-9) ++beyond;
            }
    state.counters["largest_relative_difference"] = largest;
    state.counters["nodes_beyond_1e-9"] = double(beyond);
}
BENCHMARK(BM_solid_inverse_distance_gstat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
