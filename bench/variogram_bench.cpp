// Experimental semivariograms of GEOSTAT_2D (the pair and lag steps)
// beside R gstat's variogram in the same run, on the zinc values of the
// meuse data set (r-cran-sp) and on 5,000 seeded synthetic points, with
// the same directions (45, 90 and 135 degrees, 22.5 either side) and the
// class limits of our distance classes as gstat's boundaries. The counts
// and semivariances of every class are compared; our limits are
// inclusive on both sides, so pairs exactly on a limit may fall in two of
// our classes and in one of gstat's: those classes are counted apart.
#include <benchmark/benchmark.h>
#include "bench/peak_memory.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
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
#include "gridding/routine_ids.h"
#include "gridding/variogram_files.h"
#include "gridding/variogram_lags.h"

namespace {

// Runs geostat_2d and gstat on one points file and checks that they agree class by class. Each
// benchmark makes a data_set and passes it to compare, which times our run, starts R, and then
// reads back our lag and pair files to match them with gstat's rows. The width and class count in
// data_set feed both options_of and the boundaries in the R script, so the two sides cut the same
// classes. Intermediate files share one prefix in the temporary folder; compare removes our two
// result files and the benchmark that made the points file removes that.
std::string scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("variogram_bench_" + name)).string();
}

// Prefers the copy in /usr/bin and falls back to the search path. The result is empty when neither
// has it, which callers test before they start R.
QString rscript()
{
    const QString installed = QStandardPaths::findExecutable("Rscript", {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable("Rscript") : installed;
}

// The peak resident size of the last R run, in MB.
double r_peak_mb = 0;

// Writes the script to a file and runs it under the measuring program. It succeeds only if R ends
// normally with code 0 within an hour (3,600,000 ms). The log and r_peak_mb are set on failure as
// well.
bool run_r(const std::string& script_text, std::string& log)
{
    const std::string script = scratch("script.R");
    std::ofstream(script) << script_text;
    QProcess process;
    bench_memory::measured_run measured(scratch("peak.txt"));
    process.start(measured.time_program(),
                  measured.argument_list<QStringList>() << rscript() << "--vanilla" << QString::fromStdString(script));
    const bool ok = process.waitForFinished(3600000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    // Both streams are kept: run_gstat looks for its timing line in this text, and the skip
    // messages show R's errors from it.
    log = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
    r_peak_mb = measured.peak_mb();
    std::filesystem::remove(script);
    return ok;
}

// With width 100, class 1 spans 50 to 150 and class 14 spans 1350 to 1450.
struct data_set {
    std::string name;
    std::string points_file;  // x y z, blank-separated
    double width = 0;         // class width; classes k x width, width / 2 either side
    int classes = 0;          // compared classes 1 .. classes
};

// The meuse zinc values, written by R itself.
bool meuse(data_set& d, std::string& log)
{
    // Filled before R runs, because the script below needs points_file as its output path.
    d = {"meuse", scratch("meuse.txt"), 100, 14};
    return run_r("suppressMessages(library(sp)); data(meuse)\nwrite.table(meuse[, c('x', 'y', 'zinc')], '" +
                     d.points_file + "', row.names = FALSE, col.names = FALSE)\n",
                 log);
}

// Scatters points over a 1000 x 1000 square, with a sine wave in x, a slight slope in y and noise
// of up to 5 either way. The stream closes on return, so the file is complete before compare reads
// it.
data_set synthetic(int points = 5000, double width = 25)
{
    data_set d{"synthetic", scratch("synthetic.txt"), width, 15};
    std::mt19937_64 generator(17);
    std::uniform_real_distribution<double> coordinate(0, 1000), noise(-5, 5);
    std::ofstream out(d.points_file);
    // Seventeen significant digits carry a double through text unchanged, so both programs start
    // from the same coordinates.
    out.precision(17);
    for (int k = 0; k < points; ++k) {
        // Declarators are evaluated in order, so x is drawn before y and the seed fixes the
        // points.
        const double x = coordinate(generator), y = coordinate(generator);
        out << x << ' ' << y << ' ' << 50 + 20 * std::sin(x / 120) + 0.03 * y + noise(generator) << '\n';
    }
    return d;
}

geostat_2d_options options_of(const data_set& d)
{
    geostat_2d_options o;
    o.ascii_file = d.points_file;
    o.ascii_x_column = 1;
    o.ascii_y_column = 2;
    o.ascii_z_column = 3;
    o.ascii_delimiter = 2;
    o.variopair_file_name = scratch(d.name + ".pair");
    o.variolag_file_name = scratch(d.name + ".lag");
    // Bearing classes 0, 45, 90, 135; class 0 does not wrap through north
    // and is left out of the comparison.
    o.azimuth_increment = 45;
    o.azimuth_tolerance = 22.5;
    // The tolerance is half the increment, so neighbouring classes meet without a gap: with width
    // 25, class 2 runs from 37.5 to 62.5 and class 3 starts at 62.5.
    o.distance_increment = d.width;
    o.distance_tolerance = d.width / 2;
    // This is the upper limit of the last compared class, 100 x 14.5 = 1450 for meuse, and equals
    // the last boundary given to gstat, 50 + 14 x 100.
    o.max_distance = d.width * (d.classes + 0.5);
    o.minimum_pairs_per_lag = 1;
    // compare needs both outputs: the lag file for the classes and the pair file to find pairs
    // lying on a limit.
    o.compute_variopairs = o.compute_variolags = true;
    return o;
}

// The fields are in the column order in which the R script writes its table.
struct gstat_row {
    int np = 0;
    double dist = 0, gamma = 0, direction = 0;
};

// Returns false when R fails or its table gives no rows. seconds becomes -1 if the timing line is
// not in the log.
bool run_gstat(const data_set& d, std::vector<gstat_row>& rows, double& seconds, std::string& log)
{
    const std::string out = scratch(d.name + "_gstat.txt");
    std::ostringstream s;
    s.precision(17);
    // For width 100 and 14 classes, b is 0, 50, 150 and so on up to 1450, its first interval being
    // class 0. system.time encloses only the variogram call, so loading the libraries and reading
    // the points are not counted.
    s << "suppressMessages({library(sp); library(gstat)})\n"
      << "p <- read.table('" << d.points_file << "', col.names = c('x', 'y', 'z')); coordinates(p) <- ~x+y\n"
      << "b <- c(0, " << d.width / 2 << " + (0:" << d.classes << ") * " << d.width << ")\n"
      << "t <- system.time(v <- variogram(z ~ 1, p, alpha = c(45, 90, 135), tol.hor = 22.5, boundaries = b))\n"
      << "write.table(v[, c('np', 'dist', 'gamma', 'dir.hor')], '" << out
      << "', row.names = FALSE, col.names = FALSE)\n"
      << "cat('variogram seconds', t[['elapsed']], '\\n')\n";
    if (!run_r(s.str(), log)) return false;
    std::ifstream in(out);
    rows.clear();
    for (gstat_row r; in >> r.np >> r.dist >> r.gamma >> r.direction;) rows.push_back(r);
    std::filesystem::remove(out);
    const size_t at = log.find("variogram seconds");
    // 17 is the length of the text searched for; strtod skips the blank after it and stops at the
    // end of the number.
    seconds = at == std::string::npos ? -1 : std::strtod(log.c_str() + at + 17, nullptr);
    return !rows.empty();
}

void settings()
{
    if (settings_store) return;
    settings_store = std::make_unique<ini_store>();
}

// Only geostat_2d runs inside the timed loop; R and the comparison come after it and reach the
// report as counters.
void compare(benchmark::State& state, const data_set& d)
{
    settings();
    const geostat_2d_options o = options_of(d);
    double ours_seconds = 0;
    bench_memory::reset_peak();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!geostat_2d(o)) {
            state.SkipWithError("our pair or lag step failed");
            return;
        }
        ours_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    std::vector<gstat_row> rows;
    double gstat_seconds = -1;
    std::string log;
    if (rscript().isEmpty() || !run_gstat(d, rows, gstat_seconds, log)) {
        state.SkipWithError(("gstat failed (Rscript with r-cran-gstat and r-cran-sp): " + log).c_str());
        return;
    }
    lag_classes lags;
    // A true result means failure here, the reverse of geostat_2d above.
    if (load_lag_file(o.variolag_file_name, false, lags)) {
        state.SkipWithError("the lag file does not load");
        return;
    }
    // The pairs exactly on a distance or bearing limit, per class.
    std::vector<int> on_limit(lags.distances.size());
    (void)read_records_file<pair_2d>(o.variopair_file_name, [&](const pair_2d& p) {
        // first and last are inclusive indices into lags.distances, and on_limit runs parallel to
        // that vector. Every class is tried for each pair, so one at distance 150 is counted for
        // both 50 to 150 and 150 to 250.
        for (const parent_class& b : lags.bearings)
            for (int32_t k = b.first; k <= b.last; ++k) {
                const distance_class& c = lags.distances[size_t(k)];
                const bool inside = p.bearing >= b.lower && p.bearing <= b.upper && p.distance >= c.lower &&
                                    p.distance <= c.upper;
                if (inside && (p.distance == c.lower || p.distance == c.upper || p.bearing == b.lower ||
                               p.bearing == b.upper))
                    ++on_limit[size_t(k)];
            }
    });
    int compared = 0, equal = 0, limit_explained = 0, unexplained = 0;
    double largest_gamma_difference = 0;
    // Starting both loops at 1 leaves out bearing class 0 and, within each bearing, distance class
    // 0. bc.first + k is then the position of class k in the flat list.
    for (size_t b = 1; b < lags.bearings.size(); ++b) {
        const parent_class& bc = lags.bearings[b];
        for (int k = 1; k <= d.classes; ++k) {
            const distance_class& c = lags.distances[size_t(bc.first + k)];
            const gstat_row* match = nullptr;
            // gstat's dist is the mean distance of the pairs in a class, so it lies within that
            // class's limits and identifies it.
            for (const gstat_row& r : rows)
                if (r.direction == bc.centre && r.dist > c.lower && r.dist <= c.upper) match = &r;
            ++compared;
            // gstat gives no row for a class without pairs, so no match counts as 0 and a class
            // empty on both sides is equal.
            const int theirs = match ? match->np : 0;
            if (theirs == c.count) {
                ++equal;
                // The difference is relative to gstat's value: 102 against 100 gives 0.02. The
                // floor of 1e-300 prevents a division by zero.
                if (match && c.count > 0)
                    largest_gamma_difference =
                        std::max(largest_gamma_difference,
                                 std::fabs(match->gamma - c.mean) / std::max(std::fabs(match->gamma), 1e-300));
            } else if (on_limit[size_t(bc.first + k)] >= std::abs(theirs - c.count)) {
                // With 120 pairs on our side and 118 on theirs, at least two pairs on a limit are
                // needed to account for the gap.
                ++limit_explained;
            } else {
                ++unexplained;
            }
        }
    }
    state.counters["ours_ms"] = ours_seconds * 1000;
    state.counters["gstat_variogram_ms"] = gstat_seconds * 1000;
    state.counters["peer_peak_mb"] = r_peak_mb;
    // The inverse of the ratio below: 0.5 s for ours and 2 s for gstat give 0.25 here and 4 there.
    // It is 0 when no gstat time was found.
    state.counters["ratio_ours_to_gstat"] = gstat_seconds > 0 ? ours_seconds / gstat_seconds : 0;
    // Peer time over ours: above 1 where ours is faster.
    state.counters["ratio"] = ours_seconds > 0 ? gstat_seconds / ours_seconds : 0;
    state.counters["classes_compared"] = compared;
    state.counters["classes_equal"] = equal;
    state.counters["classes_differing_by_limit_pairs"] = limit_explained;
    state.counters["classes_differing_otherwise"] = unexplained;
    state.counters["largest_relative_gamma_difference"] = largest_gamma_difference;
    for (const std::string& f : {o.variopair_file_name, o.variolag_file_name}) std::filesystem::remove(f);
}

void BM_variogram_meuse_zinc(benchmark::State& state)
{
    data_set d;
    std::string log;
    // R is needed even to produce the input, so its absence skips this benchmark before our code
    // runs.
    if (rscript().isEmpty() || !meuse(d, log)) {
        state.SkipWithError(("the meuse data could not be written by R: " + log).c_str());
        return;
    }
    compare(state, d);
    std::filesystem::remove(d.points_file);
}
BENCHMARK(BM_variogram_meuse_zinc)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_variogram_5000_points(benchmark::State& state)
{
    const data_set d = synthetic();
    compare(state, d);
    std::filesystem::remove(d.points_file);
}
BENCHMARK(BM_variogram_5000_points)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 20,000 and 80,000 points on the same square, classes of 10 m and 2.5 m
// (the 80,000 points give about 15 million pairs within 38.75 m).
void BM_variogram_20000_points(benchmark::State& state)
{
    // The classes reach 10 x 15.5 = 155 m. The next benchmark has four times the points and a
    // quarter of the reach, which leaves the number of pairs about the same.
    const data_set d = synthetic(20000, 10);
    compare(state, d);
    std::filesystem::remove(d.points_file);
}
BENCHMARK(BM_variogram_20000_points)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_variogram_80000_points(benchmark::State& state)
{
    const data_set d = synthetic(80000, 2.5);
    compare(state, d);
    std::filesystem::remove(d.points_file);
}
BENCHMARK(BM_variogram_80000_points)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
