// The whole-project coordinate recomputation on a project database of
// 2,000 boreholes, each with 100 survey rows and 500 down-hole records
// (250 lithology intervals and 250 point values), resampled every metre
// over 500 m: 1,004,000 path stations written and 1,000,000 records placed,
// one transaction per borehole; first in the local folder (write-ahead
// log), then again with the folder reported as a network share (rollback
// journal, synchronous FULL: what every project had before).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/peak_memory.h"
#include "boreholedb/commands.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

constexpr int boreholes = 2000;
constexpr int survey_rows = 100;
constexpr int interval_rows = 250;
constexpr int point_rows = 250;
constexpr double total_depth = 500;

// The whole fill is one transaction: BEGIN goes with the two type rows, COMMIT comes after the
// last borehole, and a failed step throws before reaching it. The literal 1 in the interval and
// point inserts refers to those type rows, so they have to go in first.
void fill_project(const std::string& file)
{
    db_connection db;
    if (!db.open(file, db_connection::open_mode::existing)) throw std::runtime_error(db.last_error());
    if (!db.execute("BEGIN; INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
                    "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"))
        throw std::runtime_error(db.last_error());
    db_statement location = db.prepare(
        "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    db_statement survey =
        db.prepare("INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (?1, ?2, ?3, ?4)");
    db_statement interval =
        db.prepare("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (?1, 1, ?2, ?3)");
    db_statement point = db.prepare("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (?1, 1, ?2, ?3)");
    // The fixed seed gives the same project on each run. All five distributions draw from this one
    // generator, so an added or reordered draw changes the boreholes after it.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> easting(500000, 510000), northing(4000000, 4010000),
        elevation(200, 400), turn(0, 360), dip(-90, -50);
    // Runs a bound statement and resets it so that it can be bound and run again. The loops below
    // bind every parameter anew before each call.
    auto run = [&db](db_statement& s) {
        if (!s.run()) throw std::runtime_error(db.last_error());
        s.reset();
    };
    for (int64_t b = 1; b <= boreholes; ++b) {
        location.bind(1, b).bind(2, "B-" + std::to_string(b)).bind(3, easting(random)).bind(4, northing(random));
        location.bind(5, elevation(random)).bind(6, total_depth);
        run(location);
        // A hole that swings round slowly as it deepens.
        const double azimuth = turn(random), inclination = dip(random);
        for (int i = 0; i < survey_rows; ++i) {
            // Rows fall every 5 m, from 0 to 495 (99 * 500 / 100), so the last survey row lies 5 m
            // above the total depth.
            const double depth = i * total_depth / survey_rows;
            // The azimuth turns by up to 89.1 degrees down the hole and fmod wraps it: a start of
            // 350 at row 20 gives 368, stored as 8.
            survey.bind(1, b).bind(2, depth).bind(3, std::fmod(azimuth + 0.9 * i, 360.0));
            // The drift adds at most 29.7, so a hole starting at -50 ends near -20.3. The cap at
            // -5 matters only with more than about 150 rows.
            survey.bind(4, std::min(-5.0, inclination + 0.3 * i));
            run(survey);
        }
        for (int i = 0; i < interval_rows; ++i) {
            // Intervals join without gaps, 0-2, 2-4 and on to 498-500. The 2 m step fits 250 rows
            // to the total depth, so these constants have to change together.
            interval.bind(1, b).bind(2, 2.0 * i).bind(3, 2.0 * i + 2.0);
            run(interval);
        }
        for (int i = 0; i < point_rows; ++i) {
            // Points sit at the odd metres, 1 to 499, each in the middle of one interval and never
            // on a boundary.
            point.bind(1, b).bind(2, 2.0 * i + 1.0).bind(3, 1.0 * i);
            run(point);
        }
    }
    if (!db.execute("COMMIT")) throw std::runtime_error(db.last_error());
}

// A user folder with the dictionary files, a project database made from
// the dictionary and filled, and the data module over it.
std::string scratch_root;

// The order matters: the folder, database and saved settings must exist before Tdm is constructed,
// since the check right after it expects an open connection.
void make_project()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char scratch[] = "/tmp/borehole_xyz_bench.XXXXXX";
    if (!::mkdtemp(scratch)) throw std::runtime_error("no scratch folder");
    const std::string root = scratch_root = scratch;
    user_folder = root + "/System/";
    fs::create_directories(user_folder);
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    for (const char* name : dictionary_file_names) fs::copy_file(system + name, user_folder + name);
    fs::copy_file(system + "datapacket.dtd", user_folder + "datapacket.dtd");
    const std::string folder = root + "/Bench";
    fs::create_directories(folder);
    const std::string file = folder + "/Bench.sqlite";
    TdmDict::CreateDatabase(file);
    if (!fs::exists(file)) throw std::runtime_error("the project database was not made");
    fill_project(file);

    ini_store seed(user_folder + "MenuSettings.ini");
    seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
    // With automatic resolution off, the RESOLUTION of 1.0 below sets the one-metre step.
    seed.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    seed.write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 100);
    seed.write_float("LOG_OPS", "RESOLUTION", 1.0);
    if (!seed.save()) throw std::runtime_error("the settings were not written");
    register_data_module_services();
    dm = std::make_unique<Tdm>();
    if (!dm->connection().is_open()) throw std::runtime_error("the project did not open");
}

// Shared body of both cases. The project is built only when no data module exists yet, so the
// second case reuses the first one's database and either can also run alone.
void recompute(benchmark::State& state, bool network_share)
{
    // Installed before the project is opened, because the journal is settled on opening. The
    // lambda stays installed after this function returns, so it captures the flag by value.
    set_network_share_check([network_share](const std::string&) { return network_share; });
    if (!dm) make_project();
    // The data module opens the project again with the journal that the
    // folder gets.
    dm->CloseDatabase();
    if (dm->RefreshDatabase() != 1) state.SkipWithError("the project did not open again");
    // Equal flags mean the wrong journal: a local folder (false) must give a write-ahead log
    // (true), a share (true) must not.
    if (dm->connection().write_ahead_log() == network_share) state.SkipWithError("the journal did not change");
    for (auto _ : state) {
        bench_memory::reset_peak();
        CalculateXYZ(*dm, false);
        state.counters["ours_peak_mb"] = bench_memory::peak_mb();
    }
    // Stations are counted from the table after the timed loop, while the records figure below is
    // worked out from the constants: 2000 * 500.
    db_statement stations = dm->connection().prepare("SELECT count(*) FROM Ouroboros");
    stations.next_row();
    state.counters["stations"] = static_cast<double>(stations.integer(0));
    state.counters["records"] = boreholes * (interval_rows + point_rows);
}

void recompute_all_boreholes(benchmark::State& state) { recompute(state, false); }
BENCHMARK(recompute_all_boreholes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Also tears everything down, so it should stay the last case registered. The data module goes
// before the folder is removed, so that its database is no longer in use, and the error_code
// overload keeps a failed removal from throwing.
void recompute_all_boreholes_rollback_journal(benchmark::State& state)
{
    recompute(state, true);
    dm.reset();
    settings_store.reset();
    set_network_share_check({});
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(recompute_all_boreholes_rollback_journal)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
