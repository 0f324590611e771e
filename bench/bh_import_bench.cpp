// 1,000 borehole text files of 500 elog rows each read into a project
// database by the borehole file import run (TdmLoad::ImportBhFiles),
// beside sqlite3's .import of the same 500,000 rows as CSV into another
// copy of the same empty project; then the same import once more into a
// project whose folder is reported as a network share, which keeps the
// rollback journal with synchronous FULL (what every project had before
// local folders got the write-ahead log).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/exchange_bench_support.h"
#include "bench/peak_memory.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "exchange/load_data_module.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

constexpr int files = 1000;
constexpr int rows_per_file = 500;

std::string scratch_root;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "bh_import_bench", name); }

// Copies of an empty project database made from the dictionary.
void make_projects(const std::vector<std::string>& copies)
{
    const std::string made = make_empty_project(scratch_root);
    for (const std::string& copy : copies) {
        fs::create_directories(fs::path(copy).parent_path());
        fs::copy_file(made, copy);
    }
}

double depth_of(int i) { return 0.1 * i; }
double value_of(int file, int i) { return (file * 7 + i) % 1000 * 0.5; }

std::vector<std::string> write_bh_files(const std::string& folder)
{
    fs::create_directories(folder);
    std::vector<std::string> names;
    char line[96];
    for (int f = 0; f < files; ++f) {
        const std::string name = "BH" + std::to_string(f + 1) + ".bh";
        std::ofstream out(folder + name, std::ios::binary);
        out << "<ENABLED>\r\nYES\r\n</ENABLED>\r\n\r\n<ID>\r\nBH" << f + 1 << "\r\n</ID>\r\n\r\n"
            << "<EASTING>\r\n" << f << "\r\n</EASTING>\r\n\r\n<NORTHING>\r\n0\r\n</NORTHING>\r\n\r\n"
            << "<ELEVATION>\r\n100\r\n</ELEVATION>\r\n\r\n<TD>\r\n60\r\n</TD>\r\n\r\n<ELOGS>\r\n";
        for (int i = 0; i < rows_per_file; ++i) {
            std::snprintf(line, sizeof line, "%.17g\t%.17g\r\n", depth_of(i), value_of(f, i));
            out << line;
        }
        out << "</ELOGS>\r\n\r\n";
        names.push_back(folder + name);
    }
    std::ofstream titles(folder + "PData_Column_Titles.txt", std::ios::binary);
    titles << "Gamma\r\n";
    return names;
}

void import_files(benchmark::State& state, const std::string& project, bool network_share)
{
    static const std::vector<std::string> names = write_bh_files(scratch("bh/"));
    set_network_share_check([network_share](const std::string&) { return network_share; });
    for (auto _ : state) {
        bench_memory::reset_peak();
        TdmLoad load;
        load.set_connection_string(project);
        // The folder is empty: the names carry it.
        bh_import_options options;
        options.dimensions = true;
        (void)load.ImportBhFiles(names, options, program_run_context());
        state.counters["ours_peak_mb"] = bench_memory::peak_mb();
        load.set_connection_string(project);
        db_statement count = load.connection().prepare("SELECT count(*) FROM Point");
        if (count.next_row()) state.counters["rows"] = static_cast<double>(count.integer(0));
        db_statement mode = load.connection().prepare("PRAGMA journal_mode");
        if (mode.next_row() && mode.text(0) != (network_share ? "delete" : "wal"))
            state.SkipWithError(("journal mode " + mode.text(0)).c_str());
    }
    set_network_share_check({});
}

void bh_files_ours(benchmark::State& state)
{
    make_projects({scratch("Ours.sqlite"), scratch("Theirs.sqlite"), scratch("Share/Share.sqlite")});
    import_files(state, scratch("Ours.sqlite"), false);
}
BENCHMARK(bh_files_ours)->Iterations(1)->Unit(benchmark::kMillisecond);

void bh_files_sqlite3_import(benchmark::State& state)
{
    const std::string theirs = scratch("Theirs.sqlite"), csv = scratch("points.csv");
    {
        // Every column of Point: the key, borehole, type, depth and value,
        // and the three computed coordinates left empty.
        std::ofstream out(csv);
        char line[128];
        for (int f = 0; f < files; ++f)
            for (int i = 0; i < rows_per_file; ++i) {
                std::snprintf(line, sizeof line, "%d,%d,1,%.17g,%.17g,,,\n", f * rows_per_file + i + 1, f + 1,
                              depth_of(i), value_of(f, i));
                out << line;
            }
    }
    time_sqlite3_point_import(state, theirs, csv);
}
BENCHMARK(bh_files_sqlite3_import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void bh_files_rollback_journal(benchmark::State& state)
{
    import_files(state, scratch("Share/Share.sqlite"), true);
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(bh_files_rollback_journal)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
