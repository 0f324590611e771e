// The exchange text export of 1,000 boreholes with 500 Point rows each
// (500,000 rows, TdmLoad::ExportAscii: the Locations and Point blocks of
// one tagged file), and the import of that file into another copy of the
// same empty project (TdmLoad::ImportExchange), beside sqlite3's .import
// of the same 500,000 rows from CSV into a third copy.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/exchange_bench_support.h"
#include "bench/peak_memory.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/load_data_module.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

constexpr int boreholes = 1000;
constexpr int rows_per_borehole = 500;

std::string scratch_root;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "exchange_export_bench", name); }

double depth_of(int i) { return 0.1 * (i % rows_per_borehole) + 0.05; }
double value_of(int i) { return (i % 977) * 0.37 - 20; }

// The source project with its rows, and two empty copies.
void make_projects()
{
    static bool made = false;
    if (made) return;
    made = true;
    // The scratch folder first: the empty project and its user folder go
    // inside it.
    scratch("");
    const std::string empty = make_empty_project(scratch_root);
    fs::copy_file(empty, scratch("Target.sqlite"));
    fs::copy_file(empty, scratch("Theirs.sqlite"));
    fs::copy_file(empty, scratch("Source.sqlite"));
    db_connection db;
    if (!db.open(scratch("Source.sqlite"), db_connection::open_mode::existing) || !db.execute("BEGIN") ||
        !db.execute("INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma')"))
        throw std::runtime_error(db.last_error());
    db_statement hole = db.prepare("INSERT INTO Location (BhId, Name, Enabled, Easting, Northing, Elevation, TotalDepth, "
                                   "SymbolTypeId, Color) VALUES (?1, ?2, 1, ?3, ?4, 100, 100, 14, 0)");
    db_statement point = db.prepare("INSERT INTO Point (BhId, PointTypeId, Depth, [Value]) VALUES (?1, 1, ?2, ?3)");
    for (int b = 1; b <= boreholes; ++b) {
        hole.reset();
        hole.bind(1, int64_t{b}).bind(2, "BH-" + std::to_string(b)).bind(3, 1000.0 + b).bind(4, 2000.0 + b);
        if (!hole.run()) throw std::runtime_error(db.last_error());
    }
    for (int i = 0; i < boreholes * rows_per_borehole; ++i) {
        point.reset();
        point.bind(1, int64_t{i / rows_per_borehole + 1}).bind(2, depth_of(i)).bind(3, value_of(i));
        if (!point.run()) throw std::runtime_error(db.last_error());
    }
    if (!db.execute("COMMIT")) throw std::runtime_error(db.last_error());
    db.close();
    // Only the Locations and Point blocks; the other options as the menus
    // leave them.
    settings_store = std::make_unique<ini_store>();
    for (const exchange_block_switch& s : exchange_block_switches)
        settings_store->write_bool("BM_EXCHANGE", s.key, s.on == &exchange_block_choice::locations ||
                                                          s.on == &exchange_block_choice::points);
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
    settings_store->write_bool("BM_EXCHANGE", "EDIT_FILE", false);
    settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", false);
    settings_store->write_float("BM_EXCHANGE", "DEPTH_MULTIPLIER", 1);
    settings_store->write_string("BM_EXCHANGE", "ROOT_NAME", "");
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
    settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
    settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 2);
}

int64_t point_count(const std::string& database)
{
    db_connection db;
    if (!db.open(database, db_connection::open_mode::existing)) return -1;
    db_statement count = db.prepare("SELECT count(*) FROM Point");
    return count.next_row() ? count.integer(0) : -1;
}

void text_export(benchmark::State& state)
{
    make_projects();
    for (auto _ : state) {
        TdmLoad load;
        load.set_connection_string(scratch("Source.sqlite"));
        load.ExportAscii(scratch("export.txt"), true, 1, false, 0, read_exchange_export_options(), program_run_context());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(scratch("export.txt")));
}
BENCHMARK(text_export)->Iterations(1)->Unit(benchmark::kMillisecond);

void text_import_ours(benchmark::State& state)
{
    make_projects();
    for (auto _ : state) {
        bench_memory::reset_peak();
        TdmLoad load;
        load.set_connection_string(scratch("Target.sqlite"));
        load.ImportExchange(0, scratch("export.txt"), read_exchange_import_options(), program_run_context());
        state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    }
    state.counters["rows"] = static_cast<double>(point_count(scratch("Target.sqlite")));
}
BENCHMARK(text_import_ours)->Iterations(1)->Unit(benchmark::kMillisecond);

void text_import_sqlite3_import(benchmark::State& state)
{
    make_projects();
    const std::string csv = scratch("points.csv");
    {
        std::ofstream out(csv);
        char line[128];
        for (int i = 0; i < boreholes * rows_per_borehole; ++i) {
            std::snprintf(line, sizeof line, "%d,%d,1,%.17g,%.17g,,,\n", i + 1, i / rows_per_borehole + 1,
                          depth_of(i), value_of(i));
            out << line;
        }
    }
    time_sqlite3_point_import(state, scratch("Theirs.sqlite"), csv);
}
BENCHMARK(text_import_sqlite3_import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The scratch folder goes at the end of every run, also one whose filter
// left out the benchmark that ran last.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    if (!scratch_root.empty()) fs::remove_all(scratch_root, ignored);
    return 0;
}
