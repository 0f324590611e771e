// GRIDS_2_LOGS (e1_object::grids_to_logs) over 2,000 boreholes and ten
// units whose top and base grids are 1000 x 1000 nodes (20 grid files,
// each loaded once), writing the depths into an empty Stratigraphy table;
// beside a python3 script with numpy reading the same grid files and the
// same collars and sampling the same nearest nodes. The counter "equal"
// is 1 when every depth pair numpy works out is in the database (within
// 1e-9) and the database holds no other row.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "bench/exchange_bench_support.h"
#include "boreholedb/borehole_queries.h"
#include "boreholedb/commands.h"
#include "boreholedb/data_module.h"
#include "commands/command_services.h"
#include "commands/strat_type_cache.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/grid_strat_options.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

// With a spacing of 1, 1000 nodes per side put every grid over 0 to 999 in x and y; write_grids
// and collar_of both rely on that extent.
constexpr int borehole_count = 2000;
constexpr int unit_count = 10;
constexpr int nodes = 1000;
std::string scratch_root;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "grids_to_logs_bench", name); }

// The depths GRIDS_2_LOGS stored, by borehole and unit.
std::map<std::pair<int64_t, int64_t>, std::pair<double, double>> stored;

// The scratch folder goes at the end of the run, whichever benchmarks ran.
struct scratch_cleanup {
    // Runs during static destruction, before scratch_root is destroyed because that string is
    // declared earlier. The error_code overload keeps a failed removal from throwing out of a
    // destructor, and an empty root means no folder was ever made.
    ~scratch_cleanup()
    {
        std::error_code ec;
        if (!scratch_root.empty()) fs::remove_all(scratch_root, ec);
    }
} cleanup_at_exit;

// Collars spread over a box a little wider than the grids (some lie
// outside every grid), in a fixed pseudo-random order.
struct collar {
    double x, y, z;
};
// Depends on k alone, so the database rows and collars.txt get identical positions. x and y draw
// on the separate inputs 2k and 2k + 1, and z runs from 600 to 609, above every grid surface.
collar collar_of(int k)
{
    // The product wraps modulo 2^64; the shift keeps the top 53 bits, which a double holds
    // exactly, and dividing by 2^53 gives a value in [0, 1). For n = 0 that is about 1.6e-10, so
    // borehole 1 has x close to -20, outside the grids.
    const auto u = [](uint64_t n) { return double((n * 2862933555777941757ull + 3037000493ull) >> 11) / 9007199254740992.0; };
    return {-20 + 1040 * u(uint64_t(2 * k)), -20 + 1040 * u(uint64_t(2 * k + 1)), 600 + (k % 13) * 0.75};
}

// Unit numbers start at 0 here but at 1 in StratType: u0_top.grd belongs to StratTypeId 1. The
// numpy script builds the same names itself, so both patterns must change together.
std::string grid_name(int unit, const char* face) { return "u" + std::to_string(unit) + "_" + face + ".grd"; }

// Unit u's top about 500 - 10 u, its base 8 below, both waving; a few
// nodes of each grid missing.
void write_grids(const std::string& folder)
{
    for (int u = 0; u < unit_count; ++u)
        for (const char* face : {"top", "base"}) {
            grid_dimensions d;
            d.xmin = 0, d.xmax = nodes - 1, d.xspacing = 1, d.ncols = nodes;
            d.ymin = 0, d.ymax = nodes - 1, d.yspacing = 1, d.nrows = nodes;
            grid_object g;
            g.set_dimensions(d);
            // For unit 3 the top lies about 470 and the base about 462.
            const double offset = 500 - 10.0 * u - (face[0] == 'b' ? 8 : 0);
            // The missing-node test leaves out the face, so a unit's top and base lack the same
            // nodes, roughly one in 997. Node (0, 0) is missing in unit 0 only, as u shifts the
            // pattern.
            for (int i = 0; i < nodes; ++i)
                for (int j = 0; j < nodes; ++j)
                    g.set_node(i, j, (i * 7 + j * 3 + u) % 997 == 0
                                         ? NULL_NODE
                                         : offset + 3 * std::sin(i * 0.01 + u) + 2 * std::cos(j * 0.013));
            if (io_error e = g.save_to_file(folder + "/" + grid_name(u, face))) throw std::runtime_error(e.text);
        }
}

void start_project()
{
    const std::string folder = scratch("Project");  // makes the scratch folder first
    start_bench_data_module(scratch_root, folder);
    db_connection& db = dm->connection();
    // A single transaction spans all the unit and borehole inserts, sparing a separate commit for
    // each row.
    if (!db.is_open() || !db.execute("BEGIN")) throw std::runtime_error(db.last_error());
    for (int u = 0; u < unit_count; ++u) {
        // ?1 is used twice, so the G-Value equals the id and the units are numbered 1 to 10 from
        // the top down.
        db_statement t = db.prepare("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES "
                                    "(?1, ?2, ?1, 1)");
        t.bind(1, int64_t(u + 1)).bind(2, "U" + std::to_string(u + 1));
        if (!t.run()) throw std::runtime_error(db.last_error());
    }
    std::ofstream collars(scratch("collars.txt"));
    char text[160];
    for (int k = 0; k < borehole_count; ++k) {
        const collar c = collar_of(k);
        db_statement l = db.prepare("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, "
                                    "Enabled, Orientation) VALUES (?1, ?2, ?3, ?4, ?5, 100, 1, 1)");
        l.bind(1, int64_t(k + 1)).bind(2, "B" + std::to_string(k + 1)).bind(3, c.x).bind(4, c.y).bind(5, c.z);
        if (!l.run()) throw std::runtime_error(db.last_error());
        // 17 significant digits bring a double back unchanged from text, so the script computes
        // with exactly the collars stored in the database.
        std::snprintf(text, sizeof text, "%d %.17g %.17g %.17g\n", k + 1, c.x, c.y, c.z);
        collars << text;
    }
    if (!db.execute("COMMIT")) throw std::runtime_error(db.last_error());
    write_grids(folder);
    // Reopened after the commit so that the query is read with the new boreholes in place.
    dm->qLocation.close();
    dm->qLocation.open();
    // The lambda looks up dm when it is called, so the hook is usable only while the data module
    // exists.
    command_hooks().strat_types = [] { return strat_type_records(*dm); };
    // These column numbers must agree with the cells filled by unit_sheet, and they must be
    // written before read_grids_to_logs_options is called.
    settings_store->write_integer("GRIDS_2_LOGS", "UNIT_NAME_COLUMN", 1);
    settings_store->write_integer("GRIDS_2_LOGS", "SUPERFACE_COLUMN", 2);
    settings_store->write_integer("GRIDS_2_LOGS", "SUBFACE_COLUMN", 3);
    settings_store->write_bool("GRIDS_2_LOGS", "OVERWRITE", false);
    settings_store->write_bool("GRIDS_2_LOGS", "PROMPT", false);
}

datasheet_grid unit_sheet()
{
    // Row 0 and column 0 stay unfilled; unit u goes to row u + 1, so row 1 holds u1, u0_top.grd
    // and u0_base.grd.
    datasheet_grid g(4, unit_count + 1);
    for (int u = 0; u < unit_count; ++u) {
        g.SetCell(1, u + 1, "u" + std::to_string(u + 1));
        g.SetCell(2, u + 1, grid_name(u, "top"));
        g.SetCell(3, u + 1, grid_name(u, "base"));
    }
    return g;
}

void grids_to_logs(benchmark::State& state)
{
    start_project();
    datasheet_grid sheet = unit_sheet();
    const grids_to_logs_options options = read_grids_to_logs_options();
    // Only the command is timed; building the project, the sheet and the options comes before the
    // loop.
    for (auto _ : state) e1_object().grids_to_logs(sheet, options, program_run_context());
    {
        // The inner block ends the statement before dm.reset() takes its connection away.
        db_statement q = dm->connection().prepare("SELECT BhId, StratTypeId, Depth1, Depth2 FROM Stratigraphy");
        while (q.next_row()) stored[{q.integer(0), q.integer(1)}] = {q.real(2), q.real(3)};
    }
    state.counters["rows"] = double(stored.size());
    dm.reset();
}
// One iteration, because a second would meet a table the first had already filled.
BENCHMARK(grids_to_logs)->Iterations(1)->Unit(benchmark::kMillisecond);

// Needs grids_to_logs to have run first in the same process: that benchmark writes the grids and
// collars.txt and fills the map compared below.
void numpy_sampling(benchmark::State& state)
{
    const std::string script = scratch("sample.py"), out = scratch("numpy_depths.txt");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python starts. It takes the third and fourth header numbers as intervals, adding 1
    // for nodes, and drops a pair when either face is missing or the collar rounds to a node
    // outside the grid.
    std::ofstream(script)
        << "import sys, time, numpy\n"
           "t0 = time.perf_counter()\n"
           "folder, collars, out, units = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])\n"
           "c = numpy.loadtxt(collars)\n"
           "rows = []\n"
           "def sample(name):\n"
           "    v = numpy.array(open(folder + '/' + name).read().split(), dtype=float)\n"
           "    xmin, ymin, nx, ny, xs, ys = v[:6]\n"
           "    nx, ny = int(nx) + 1, int(ny) + 1\n"
           "    g = v[6:6 + nx * ny].reshape(nx, ny)\n"
           "    i = numpy.rint((c[:, 1] - xmin) / xs).astype(int)\n"
           "    j = numpy.rint((c[:, 2] - ymin) / ys).astype(int)\n"
           "    inside = (i >= 0) & (i < nx) & (j >= 0) & (j < ny)\n"
           "    z = numpy.full(len(c), numpy.nan)\n"
           "    z[inside] = g[i[inside], j[inside]]\n"
           "    z[z < -9.99999e26] = numpy.nan\n"
           "    return c[:, 3] - z\n"
           "with open(out, 'w') as f:\n"
           "    for u in range(units):\n"
           "        top, base = sample('u%d_top.grd' % u), sample('u%d_base.grd' % u)\n"
           "        ok = ~numpy.isnan(top) & ~numpy.isnan(base)\n"
           "        for k in numpy.nonzero(ok)[0]:\n"
           "            f.write('%d %d %.17g %.17g\\n' % (int(c[k, 0]), u + 1, top[k], base[k]))\n"
           "print('%.3f' % ((time.perf_counter() - t0) * 1000))\n";
    const std::string command = "/usr/bin/python3 " + script + " " + scratch("Project") + " " +
                                scratch("collars.txt") + " " + out + " " + std::to_string(unit_count);
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        double ms = 0;
        if (!p || std::fscanf(p, "%lf", &ms) != 1) state.SkipWithError("no output from numpy");
        // Waits for the script to exit before its depth file is read.
        if (p) pclose(p);
        // The script's clock starts after its imports, so interpreter start-up and loading numpy
        // are not counted. Google Benchmark expects seconds here.
        state.SetIterationTime(ms / 1000);
        state.counters["numpy_ms"] = ms;
    }
    // The same depths on both sides.
    const auto& ours = stored;
    std::ifstream theirs(out);
    int64_t bh = 0, unit = 0;
    double d1 = 0, d2 = 0;
    std::size_t matched = 0, pairs = 0;
    while (theirs >> bh >> unit >> d1 >> d2) {
        ++pairs;
        const auto found = ours.find({bh, unit});
        if (found != ours.end() && std::fabs(found->second.first - d1) < 1e-9 &&
            std::fabs(found->second.second - d2) < 1e-9)
            ++matched;
    }
    state.counters["pairs"] = double(pairs);
    // Each numpy pair is a distinct borehole and unit, so when all match and the counts agree,
    // neither side has extras. Three matched pairs against four stored rows give 0.
    state.counters["equal"] = matched == pairs && pairs == ours.size() ? 1 : 0;
}
BENCHMARK(numpy_sampling)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
