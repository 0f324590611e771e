// The LAS bulk import of 20, 50 and 200 files of 5,000 depth steps and 6
// curves (up to 6,000,000 Point rows; one transaction per file), all six
// curves asked for in one run, into an empty project, each beside
// sqlite3's .import of the same rows from a CSV file into another copy of
// the same empty project. The three sizes show how the time grows with
// the files; each side's peak resident memory is reported too.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/exchange_bench_support.h"
#include "bench/peak_memory.h"
#include "core/run_context.h"
#include "exchange/las_bulk_import.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

constexpr int steps = 5000, curves = 6;
constexpr int file_counts[] = {20, 50, 200};

std::string scratch_root;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "las_bulk_import_bench", name); }

double value_of(int file, int step, int curve) { return ((file * 7 + step * 3 + curve) % 1000) * 0.25; }

// The LAS files and the CSV of the same rows (key, borehole, type, depth,
// value and the three empty coordinates).
void make_inputs(int files, const std::string& folder, const std::string& csv)
{
    fs::create_directories(folder);
    std::ofstream rows(csv);
    char line[256];
    int64_t key = 0;
    for (int f = 0; f < files; ++f) {
        std::ofstream las(folder + "/well" + std::to_string(f) + ".las");
        las << "~V\n VERS. 2.0 : v\n WRAP. NO : w\n~W\n STRT.M 0 : s\n STOP.M " << (steps - 1) * 0.1
            << " : e\n STEP.M 0.1 : st\n NULL. -999.25 : n\n WELL. W" << f << " : w\n~C\n DEPT.M : d\n";
        for (int c = 0; c < curves; ++c) las << " C" << c << ". : curve\n";
        las << "~A\n";
        for (int s = 0; s < steps; ++s) {
            const double depth = s * 0.1;
            int n = std::snprintf(line, sizeof line, "%.10g", depth);
            for (int c = 0; c < curves; ++c) n += std::snprintf(line + n, sizeof line - n, " %.10g", value_of(f, s, c));
            las << line << '\n';
            for (int c = 0; c < curves; ++c) {
                std::snprintf(line, sizeof line, "%lld,%d,%d,%.10g,%.10g,,,\n", static_cast<long long>(++key), f + 1,
                              c + 1, depth, value_of(f, s, c));
                rows << line;
            }
        }
    }
}

void make_projects(int files, const std::string& first, const std::string& second, const std::string& folder)
{
    static const std::string empty = make_empty_project(scratch_root);
    const std::string made = scratch("Made.sqlite");
    fs::remove(made);
    fs::copy_file(empty, made);
    db_connection db;
    std::string sql = "BEGIN;";
    for (int f = 0; f < files; ++f)
        sql += "INSERT INTO Location (BhId, Name, Enabled) VALUES (" + std::to_string(f + 1) + ", 'W" +
               std::to_string(f) + "', 1);";
    for (int c = 0; c < curves; ++c)
        sql += "INSERT INTO PointType (PointTypeId, Name, RangeChecking) VALUES (" + std::to_string(c + 1) + ", 'C" +
               std::to_string(c) + "', 0);";
    sql += "COMMIT;";
    if (!db.open(made, db_connection::open_mode::existing) || !db.execute(sql)) throw std::runtime_error(db.last_error());
    db.close();
    fs::copy_file(made, first);
    fs::copy_file(made, second);
    make_inputs(files, folder, folder + ".csv");
}

std::string stem(int files) { return "las_" + std::to_string(files) + "_files"; }

void las_bulk_import(benchmark::State& state, int files)
{
    const std::string folder = scratch(stem(files));
    make_projects(files, folder + "_ours.sqlite", folder + "_theirs.sqlite", folder);
    db_connection db;
    if (!db.open(folder + "_ours.sqlite", db_connection::open_mode::existing))
        throw std::runtime_error(db.last_error());
    for (auto _ : state) {
        bench_memory::reset_peak();
        std::vector<std::string> messages;
        const int64_t written =
            import_las_folder(true, false, false, folder, {"C0\nC1\nC2\nC3\nC4\nC5"}, &messages, db, nullptr, program_run_context()).written;
        state.counters["rows"] = static_cast<double>(written);
        state.counters["ours_peak_mb"] = bench_memory::peak_mb();
        if (!messages.empty()) state.SkipWithError(messages.front().c_str());
    }
}

void sqlite3_import(benchmark::State& state, int files)
{
    const std::string folder = scratch(stem(files));
    time_sqlite3_point_import(state, folder + "_theirs.sqlite", folder + ".csv");
    if (files == file_counts[std::size(file_counts) - 1]) {
        std::error_code ec;
        fs::remove_all(scratch_root, ec);
    }
}

// Each size's pair in turn: ours, then sqlite3 on the same rows.
[[maybe_unused]] const bool registered = [] {
    for (const int files : file_counts) {
        benchmark::RegisterBenchmark((stem(files) + "_ours").c_str(), las_bulk_import, files)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((stem(files) + "_sqlite3_import").c_str(), sqlite3_import, files)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
