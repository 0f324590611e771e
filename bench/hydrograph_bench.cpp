// HYDROGRAPH over 1,000,000 dated records in shuffled order (the sort
// included): the whole command, from the datasheet cells to the plot
// file, with a curve and the value and date axes.
#include <benchmark/benchmark.h>

#include <QDate>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/hydrograph.h"

namespace {

// Everything up to the loop is untimed preparation: folders, settings, then a sheet of shuffled
// records. The timed part is run_hydrograph alone.
void BM_hydrograph_million_records(benchmark::State& state)
{
    const int n = 1000000;
    const std::string folder = (std::filesystem::temp_directory_path() / "ov_hydrograph_bench").string() + "/";
    std::filesystem::create_directories(folder);
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    user_folder = folder;
    settings_store = std::make_unique<ini_store>();
    message_scope quiet;
    (void)create_default_settings();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    // Written after create_default_settings so that these values stand over the defaults, and
    // before read_hydrograph_options picks them up.
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    settings_store->write_string("GENERAL", "2D_OUTPUT", folder + "hydrograph.vs6");
    settings_store->write_integer("HYDROGRAPH", "TICK_STYLE", 5);
    settings_store->write_float("HYDROGRAPH", "TICK_INTERVAL", 12);
    settings_store->write_integer("HYDROGRAPH", "LABEL_STYLE", 5);
    settings_store->write_float("HYDROGRAPH", "LABEL_INTERVAL", 60);
    batch_mode = true;

    // An hourly record over 114 years, the rows shuffled.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    // The fixed seed repeats the same shuffle from run to run, keeping the sorting work
    // comparable.
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    // One row more than the records, since they start at row 1.
    datasheet_grid grid(4, n + 1);
    const QDate start(1900, 1, 1);
    for (int row = 1; row <= n; ++row) {
        const int hour = order[row - 1];
        // The two digits of the hour are made separately to keep the leading zero. Hour 37 is day
        // 1, hour 13, giving 1900-01-02T13:00:00; the last, 999999, falls on 2014-01-29 at 15:00.
        grid.SetCell(1, row, start.addDays(hour / 24).toString(Qt::ISODate).toStdString() + "T" +
                                 std::to_string(hour % 24 / 10) + std::to_string(hour % 24 % 10) + ":00:00");
        // The value follows the hour, not the row, so sorting by date restores a smooth wave
        // between 90 and 110.
        grid.SetCell(2, row, std::to_string(100 + std::lround(10 * std::sin(hour / 500.0))));
    }
    const hydrograph_options options = read_hydrograph_options();
    for (auto _ : state) run_hydrograph(options, grid, program_run_context());
    state.SetItemsProcessed(state.iterations() * n);
    // Removes the plot file too, once timing is over.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_hydrograph_million_records)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
