// GU_2_BM (sheet_transfers::sheet_to_boreholes, without the dispatcher's XYZ
// pass) storing a datasheet of 10,000 new boreholes of five stratigraphic
// units each into a project, beside sqlite3's .import of the same
// Location and Stratigraphy rows from CSV files into another copy of the
// same project. The two databases are compared afterwards: the counter
// "equal" is 1 when their Location and Stratigraphy rows agree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/exchange_bench_support.h"
#include "boreholedb/commands.h"
#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagramprograms/sheet_transfers.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

// Stores the same generated boreholes in two copies of one project and checks that they agree.
// gu_2_bm has to run first: it starts the project, sets aside a copy without boreholes as
// Theirs.sqlite and fills its own database through the datasheet. sqlite3_import then writes CSV
// files from the same formulas, imports them into the copy, closes the data module and compares
// the two files. It ends by removing the scratch folder both cases share.
constexpr int borehole_count = 10000;
constexpr int unit_count = 5;
std::string scratch_root;

std::string scratch(const std::string& name)
{
    return bench_scratch_file(scratch_root, "sheet_transfers_bench", name);
}

// Boreholes stand 100 to a row: k = 250 is column 50 of row 2, at easting 2275 and northing
// 2050.5. The steps here and in the depths are multiples of an eighth or coarser, so three
// decimals hold them exactly.
double easting_of(int k) { return 1000.0 + (k % 100) * 25.5; }
double northing_of(int k) { return 2000.0 + (k / 100) * 25.25; }
double elevation_of(int k) { return 300.0 + (k % 37) * 0.5; }
// Unit u of borehole k from depth 10 u to 10 u + 10, less a little.
double top_depth(int k, int u) { return 10.0 * u + (k % 7) * 0.125; }
// The offset is added, not taken off: for k = 6 it is 0.75, and unit 0 runs from 0.75 to 10.75.
// The base of a unit equals the top of the next, so the units leave no gap.
double base_depth(int k, int u) { return 10.0 * (u + 1) + (k % 7) * 0.125; }

// A value written into a cell with three decimals and read back.
double as_read(double v)
{
    // The format has to stay the same as in sheet(), or the CSV depths would start from other
    // numbers than the cells hold.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return std::strtod(text, nullptr);
}

datasheet_grid sheet()
{
    // Row 0 stays empty and borehole k goes into row k + 1. Columns 1 to 5 describe the borehole,
    // and each unit adds two more, up to column 15.
    datasheet_grid g(6 + 2 * unit_count, borehole_count + 1);
    char text[64];
    auto real = [&](double v) {
        std::snprintf(text, sizeof text, "%.3f", v);
        return std::string(text);
    };
    for (int k = 0; k < borehole_count; ++k) {
        const int r = k + 1;
        g.SetCell(1, r, "B" + std::to_string(r));
        g.SetCell(2, r, real(easting_of(k)));
        g.SetCell(3, r, real(northing_of(k)));
        g.SetCell(4, r, real(elevation_of(k)));
        // Matches the SymbolTypeId 3 and Color 255 that sqlite3_import writes; the comparison
        // covers both columns.
        g.SetCell(5, r, "3/255");
        for (int u = 0; u < unit_count; ++u) {
            // The cells hold elevations, not depths: for k = 0 and u = 1 the pair is 290 and 280,
            // under a collar at 300.
            g.SetCell(6 + 2 * u, r, real(elevation_of(k) - top_depth(k, u)));
            g.SetCell(7 + 2 * u, r, real(elevation_of(k) - base_depth(k, u)));
        }
    }
    return g;
}

// A project made by the data module with five units; a copy of its empty
// database is kept for sqlite3.
void start_project()
{
    const std::string folder = scratch("Ours");  // makes the scratch folder first
    start_bench_data_module(scratch_root, folder);
    db_connection& db = dm->connection();
    if (!db.is_open() || !db.execute("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES "
                                     "(1, 'U1', 1, 1), (2, 'U2', 2, 1), (3, 'U3', 3, 1), (4, 'U4', 4, 1), "
                                     "(5, 'U5', 5, 1)"))
        throw std::runtime_error(db.last_error());
    // Copied after the unit types are stored and before any borehole is, so both sides start from
    // the same contents.
    fs::copy_file(db.file(), scratch("Theirs.sqlite"));
    dm->qLocation.close();
    dm->qLocation.open();
}

void gu_2_bm(benchmark::State& state)
{
    start_project();
    datasheet_grid g = sheet();
    // A true result means failure here.
    for (auto _ : state)
        if (sheet_transfers::sheet_to_boreholes(g, program_run_context())) state.SkipWithError("GU_2_BM failed");
    db_statement count = dm->connection().prepare("SELECT (SELECT count(*) FROM Location), (SELECT count(*) FROM "
                                                  "Stratigraphy)");
    if (count.next_row()) {
        state.counters["boreholes"] = static_cast<double>(count.integer(0));
        state.counters["units"] = static_cast<double>(count.integer(1));
    }
}
// One pass only, because a second would find its boreholes already in the project.
BENCHMARK(gu_2_bm)->Iterations(1)->Unit(benchmark::kMillisecond);

void sqlite3_import(benchmark::State& state)
{
    const std::string theirs = scratch("Theirs.sqlite");
    std::vector<std::string> location_columns, strat_columns;
    {
        db_connection db;
        if (!db.open(theirs, db_connection::open_mode::existing)) throw std::runtime_error(db.last_error());
        // .import fills an existing table by position, so the CSV fields must come in the table's
        // own column order, which is read here instead of being assumed.
        location_columns = db.column_names("Location");
        strat_columns = db.column_names("Stratigraphy");
    }
    // The rows GU_2_BM writes: Location with its defaults, Stratigraphy
    // with the depths below the collar.
    const std::string locations = scratch("locations.csv"), strata = scratch("strata.csv");
    {
        // No heading line is written: as the tables exist already, .import would store it as a
        // row.
        std::ofstream loc(locations), str(strata);
        char text[64];
        // Runs on across boreholes: unit u of borehole k gets 5k + u + 1, up to 50,000.
        int strat_id = 0;
        for (int k = 0; k < borehole_count; ++k) {
            // Gives the field for a column by its name. Columns not named here get empty text,
            // which .import stores as an empty string and not as NULL; they are left out of the
            // comparison.
            const auto value = [&](const std::string& column) -> std::string {
                if (column == "BhId") return std::to_string(k + 1);
                if (column == "Name") return "B" + std::to_string(k + 1);
                if (column == "Easting") std::snprintf(text, sizeof text, "%.3f", easting_of(k));
                else if (column == "Northing") std::snprintf(text, sizeof text, "%.3f", northing_of(k));
                else if (column == "Elevation") std::snprintf(text, sizeof text, "%.3f", elevation_of(k));
                else if (column == "TotalDepth") return "0";
                else if (column == "SymbolTypeId") return "3";
                else if (column == "Color") return "255";
                else if (column == "Enabled" || column == "NeedXYZCalc" || column == "Orientation") return "1";
                else return "";
                return text;
            };
            for (size_t c = 0; c < location_columns.size(); ++c)
                loc << (c ? "," : "") << value(location_columns[c]);
            loc << "\n";
            for (int u = 0; u < unit_count; ++u) {
                ++strat_id;
                for (size_t c = 0; c < strat_columns.size(); ++c) {
                    const std::string& column = strat_columns[c];
                    std::string v;
                    if (column == "StratId") v = std::to_string(strat_id);
                    else if (column == "BhId") v = std::to_string(k + 1);
                    else if (column == "StratTypeId") v = std::to_string(u + 1);
                    else if (column == "Depth1" || column == "Depth2") {
                        // The depth as GU_2_BM works it out: the collar
                        // cell less the elevation cell, as read.
                        const double unit = column == "Depth1" ? elevation_of(k) - top_depth(k, u)
                                                               : elevation_of(k) - base_depth(k, u);
                        // Seventeen digits bring a double back unchanged, which matters because
                        // EXCEPT compares the depths exactly. For k = 1 and u = 0 this is 300.5
                        // less 300.375, or 0.125.
                        std::snprintf(text, sizeof text, "%.17g", as_read(elevation_of(k)) - as_read(unit));
                        v = text;
                    }
                    str << (c ? "," : "") << v;
                }
                str << "\n";
            }
        }
    }
    // sqlite3 carries out its arguments in order, so the csv mode has to be set before the
    // imports.
    const std::string command = "sqlite3 '" + theirs + "' '.mode csv' '.import " + locations + " Location' '.import " +
                                strata + " Stratigraphy'";
    for (auto _ : state) {
        // Timed by hand around the call, since the work is done by an outside process; its start
        // is included.
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 .import failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Both databases hold the same rows.
    db_connection db;
    if (!db.open(theirs, db_connection::open_mode::existing)) throw std::runtime_error(db.last_error());
    // The path must be read before the reset, which destroys the data module and its connection.
    const std::string ours = dm->connection().file();
    dm.reset();
    db_statement attach = db.prepare("ATTACH DATABASE ?1 AS ours");
    attach.bind(1, ours);
    attach.run();
    // The first column counts the rows of sqlite3's database that have no match in ours; the
    // second is the difference in the number of units, which shows units that only ours has. Units
    // are matched by borehole name and not by BhId, so the two databases may number their
    // boreholes differently and still agree.
    db_statement differ = db.prepare(
        "SELECT (SELECT count(*) FROM (SELECT Name, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color "
        "FROM main.Location EXCEPT SELECT Name, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color FROM "
        "ours.Location)) + (SELECT count(*) FROM (SELECT L.Name, StratTypeId, Depth1, Depth2 FROM main.Stratigraphy S "
        "JOIN main.Location L ON S.BhId = L.BhId EXCEPT SELECT L.Name, StratTypeId, Depth1, Depth2 FROM "
        "ours.Stratigraphy S JOIN ours.Location L ON S.BhId = L.BhId)), (SELECT count(*) FROM main.Stratigraphy) - "
        "(SELECT count(*) FROM ours.Stratigraphy)");
    if (differ.next_row()) state.counters["equal"] = differ.integer(0) == 0 && differ.integer(1) == 0 ? 1 : 0;
    else state.SkipWithError(db.last_error().c_str());
    // Closed before the folder that holds both databases is removed.
    db.close();
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}
// A second pass would import the same rows, ids included, on top of the first.
BENCHMARK(sqlite3_import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
