// BOGUS_SAND_GRAVEL's writer on 2,000 boreholes of depth 400: all rows in
// one transaction, as the command writes them, beside a commit for every
// row, from the same generator seed into two copies of one project. The
// two databases are compared table by table afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/exchange_bench_support.h"
#include "core/random_generator.h"
#include "core/run_context.h"
#include "datasheet/synthetic_boreholes.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

// Prepares two equal SQLite projects, writes generated logs into one within a single transaction
// and into the other with a commit per row, and then compares tables of the two with SQL. The
// cases are tied together by the files they leave in the scratch folder: project() creates a
// database on first request and later returns the same file. The comparison is registered last
// because it reads what the two writers left and then deletes the folder.
constexpr int borehole_count = 2000;
std::string scratch_root;

std::vector<synthetic_borehole> boreholes()
{
    std::vector<synthetic_borehole> out;
    for (int k = 0; k < borehole_count; ++k)
        out.push_back({k + 1, "B" + std::to_string(k + 1), true, 10.0 + (k % 50) * 19.6, 10.0 + (k / 50) * 24.5, 400});
    return out;
}

std::string project(const std::string& name)
{
    const std::string file = bench_scratch_file(scratch_root, "synthetic_boreholes_bench", name);
    // An existing file is returned with its contents, which is how tables_agree gets the written
    // logs and not a new copy.
    if (fs::exists(file)) return file;
    const std::string empty = scratch_root + "/Empty.sqlite";
    if (!fs::exists(empty)) make_empty_project(scratch_root);
    db_connection db;
    // The template is shared, so the second project finds these rows already there; OR IGNORE lets
    // the same inserts, here and for the boreholes below, run again without failing.
    if (!db.open(empty, db_connection::open_mode::existing) ||
        !db.execute("INSERT OR IGNORE INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'SAND'), (2, 'GRAVEL'), "
                    "(3, 'CLAY')"))
        throw std::runtime_error(db.last_error());
    for (const synthetic_borehole& b : boreholes()) {
        db_statement s = db.prepare("INSERT OR IGNORE INTO Location (BhId, Name, Easting, Northing, TotalDepth, "
                                    "Enabled) VALUES (?, ?, ?, ?, ?, 1)");
        s.bind(1, b.id).bind(2, b.name).bind(3, b.easting).bind(4, b.northing).bind(5, b.total_depth);
        if (!s.run()) throw std::runtime_error(db.last_error());
    }
    // The template is closed before the copy so that the file on disk holds everything just
    // inserted.
    db.close();
    fs::copy_file(empty, file);
    return file;
}

void write_logs(benchmark::State& state, const std::string& name, bool one_transaction)
{
    const std::string file = project(name);
    const sand_gravel_parameters p =
        sand_gravel_parameters::from_layout(3, 500, 500, {5, 50, 100, 5, 50, 40, 100, 5, 50, 40, 100});
    const synthetic_project_box box{0, 1000, 0, 1000};
    collecting_run_context context;
    for (auto _ : state) {
        // Restarting the generator here gives both databases the same random sequence. Without it
        // the second writer would carry on where the first stopped, and the tables would differ.
        set_random_seed(0);
        // An io_error that tests true means the write failed, and its text becomes the benchmark's
        // error.
        if (io_error e = write_sand_gravel_logs(file, boreholes(), p, box, {1, 2, 3}, context, one_transaction))
            state.SkipWithError(e.text.c_str());
    }
    db_connection db;
    // Opens the file again after the timed loop, so counting the rows adds nothing to the measured
    // time.
    if (db.open(file, db_connection::open_mode::existing)) {
        db_statement count = db.prepare("SELECT (SELECT count(*) FROM Interval) + (SELECT count(*) FROM Lithology) + "
                                        "(SELECT count(*) FROM Stratigraphy) + (SELECT count(*) FROM "
                                        "Hydrostratigraphy)");
        if (count.next_row()) state.counters["rows"] = static_cast<double>(count.integer(0));
    }
}

void one_transaction(benchmark::State& state) { write_logs(state, "Once.sqlite", true); }
BENCHMARK(one_transaction)->Iterations(1)->Unit(benchmark::kMillisecond);

void commit_per_row(benchmark::State& state) { write_logs(state, "PerRow.sqlite", false); }
BENCHMARK(commit_per_row)->Iterations(1)->Unit(benchmark::kMillisecond);

// The two databases hold the same rows.
void tables_agree(benchmark::State& state)
{
    for (auto _ : state) {
        db_connection db;
        // The attached file gets the schema name other, which lets one statement read both
        // databases through the prefixes main and other.
        if (!db.open(project("Once.sqlite"), db_connection::open_mode::existing) ||
            !db.execute("ATTACH DATABASE '" + project("PerRow.sqlite") + "' AS other")) {
            state.SkipWithError("cannot open the two databases");
            break;
        }
        int64_t differing = 0;
        // EXCEPT gives the distinct rows of main that have no equal in other, so a single changed
        // depth makes its row count as one. The three counts are added up.
        for (const char* q :
             {"SELECT BhId, IntervalTypeId, Depth1, Depth2, Value FROM main.Interval EXCEPT SELECT BhId, "
              "IntervalTypeId, Depth1, Depth2, Value FROM other.Interval",
              "SELECT BhId, LithTypeId, Depth1, Depth2, Comment FROM main.Lithology EXCEPT SELECT BhId, LithTypeId, "
              "Depth1, Depth2, Comment FROM other.Lithology",
              "SELECT BhId, StratTypeId, Depth1, Depth2 FROM main.Stratigraphy EXCEPT SELECT BhId, StratTypeId, "
              "Depth1, Depth2 FROM other.Stratigraphy"}) {
            db_statement s = db.prepare(std::string("SELECT count(*) FROM (") + q + ")");
            if (s.next_row()) differing += s.integer(0);
        }
        state.counters["differing_rows"] = static_cast<double>(differing);
    }
    // The connection has gone out of scope by now, so the files are closed. The error_code form
    // keeps a failed removal from throwing.
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(tables_agree)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
