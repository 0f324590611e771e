// 1,000,000 point values written into a project database through the
// exchange data module (InsertPointRow inside one importer transaction),
// beside sqlite3's .import of the same rows from a CSV file into another
// copy of the same empty project.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/exchange_bench_support.h"
#include "bench/peak_memory.h"
#include "boreholedb/data_dictionary.h"
#include "core/globals.h"
#include "exchange/load_data_module.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

constexpr int rows = 1000000;

std::string scratch_root;

// A user folder with the dictionary files and an empty project database
// made from it, copied to the given names.
std::string scratch_root_file(const std::string& name)
{
    return bench_scratch_file(scratch_root, "exchange_insert_bench", name);
}

void make_projects(const std::string& first, const std::string& second)
{
    const std::string made = make_empty_project(scratch_root);
    db_connection db;
    if (!db.open(made, db_connection::open_mode::existing) ||
        !db.execute("INSERT INTO Location (BhId, Name) VALUES (1, 'B-1');"
                    "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"))
        throw std::runtime_error(db.last_error());
    db.close();
    fs::copy_file(made, first);
    fs::copy_file(made, second);
}

double depth_of(int i) { return 0.01 * i; }
double value_of(int i) { return (i % 1000) * 0.5; }

void point_rows_ours(benchmark::State& state)
{
    make_projects(scratch_root_file("Ours.sqlite"), scratch_root_file("Theirs.sqlite"));
    const std::string ours = scratch_root_file("Ours.sqlite");
    for (auto _ : state) {
        bench_memory::reset_peak();
        TdmLoad load;
        load.set_connection_string(ours);
        TdmLoad::transaction work(load);
        for (int i = 0; i < rows; ++i) load.InsertPointRow(1, 1, {depth_of(i), value_of(i)});
        work.commit();
        state.counters["ours_peak_mb"] = bench_memory::peak_mb();
        db_statement count = load.connection().prepare("SELECT count(*) FROM Point");
        if (count.next_row()) state.counters["rows"] = static_cast<double>(count.integer(0));
    }
}
BENCHMARK(point_rows_ours)->Iterations(1)->Unit(benchmark::kMillisecond);

void point_rows_sqlite3_import(benchmark::State& state)
{
    const std::string theirs = scratch_root_file("Theirs.sqlite"), csv = scratch_root_file("points.csv");
    {
        // Every column of Point: the key, borehole, type, depth and value,
        // and the three computed coordinates left empty.
        std::ofstream out(csv);
        char line[128];
        for (int i = 0; i < rows; ++i) {
            std::snprintf(line, sizeof line, "%d,1,1,%.17g,%.17g,,,\n", i + 1, depth_of(i), value_of(i));
            out << line;
        }
    }
    time_sqlite3_point_import(state, theirs, csv);
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(point_rows_sqlite3_import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
