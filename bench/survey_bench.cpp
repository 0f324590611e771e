// The survey commands on large sheets: a traverse of 1,000,000 shots
// reduced from one control station (a chain in sheet order, so the first
// pass reaches every station), and TIME_MERGE of 1,000,000 datasheet rows
// against 100,000 position fixes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/survey.h"
#include "hydrosurvey/survey_setup.h"

namespace {

// Runs two survey operations on large synthetic sheets: reducing a single chain of shots through
// survey_object, and merging timed rows with a file of fixes. Both cases start with bench_folder,
// which points the global user_folder at a temporary directory before it creates the global
// settings_store. The sheets and the fixes file are made before the timed loops, and each loop
// checks the size of its result and reports an error when it falls short.
std::string bench_folder()
{
    const std::string folder = (std::filesystem::temp_directory_path() / "ov_survey_bench").string() + "/";
    std::filesystem::create_directories(folder);
    user_folder = folder;
    settings_store = std::make_unique<ini_store>();
    return folder;
}

void BM_traverse_1000000_shots(benchmark::State& state)
{
    bench_folder();
    message_scope quiet;
    const int shots = 1000000;
    // Row 1 holds the control station and shot k sits in row k + 1, so the last shot is in row
    // 1,000,001.
    datasheet_grid grid(11, shots + 2);
    grid.SetCell(1, 1, "1"), grid.SetCell(2, 1, "500000"), grid.SetCell(3, 1, "4000000"), grid.SetCell(4, 1, "100");
    char text[32];
    for (int k = 1; k <= shots; ++k) {
        const int row = k + 1;
        // Shot k leads from station k to station k + 1, so it can be solved only once the shot
        // before it is, back to control station 1.
        grid.SetCell(5, row, std::to_string(k));
        grid.SetCell(6, row, std::to_string(k + 1));
        // 37 and 360 share no factor, so all 360 whole values occur before the sequence repeats; k
        // = 10 gives 370 % 360 = 10.
        std::snprintf(text, sizeof text, "%d", (k * 37) % 360);
        grid.SetCell(7, row, text);
        grid.SetCell(8, row, k % 2 ? "2" : "-2");
        grid.SetCell(9, row, "25");
    }
    survey_options o;
    o.from_description = o.to_description = 10;
    for (int& p : o.panel) p = 10;
    for (auto _ : state) {
        // A fresh object for each pass keeps solved stations from carrying over. The control
        // points are loaded before reduce_shots because the chain starts from them.
        survey_object s(grid, o, program_run_context());
        s.allocate_stations();
        s.load_control_points();
        s.read_station_descriptions();
        s.reduce_shots();
        benchmark::DoNotOptimize(s.shots.size());
        if (s.shots.size() != static_cast<size_t>(shots)) state.SkipWithError("not every shot was solved");
    }
}
BENCHMARK(BM_traverse_1000000_shots)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_time_merge_1000000_rows_100000_fixes(benchmark::State& state)
{
    const std::string folder = bench_folder();
    message_scope quiet;
    const std::string fixes = folder + "fixes.txt";
    {
        std::ofstream out(fixes, std::ios::binary);
        out << "Logger\r\n</HEADER>\r\n";
        // One fix per second without zero padding: k = 3661 writes 1:1:1, then 7322 and 3661.
        for (int k = 0; k < 100000; ++k)
            out << k / 3600 << ":" << (k / 60) % 60 << ":" << k % 60 << "\t" << k * 2 << "\t" << k << "\r\n";
    }
    datasheet_grid grid(4, 1000001);
    char text[32];
    for (int row = 1; row <= 1000000; ++row) {
        // The last row falls at 99,900 s (27:45:0.00), before the last fix at 99,999 s, so the
        // rows stay within the time span of the fixes.
        const double seconds = row * 0.0999;
        std::snprintf(text, sizeof text, "%d:%d:%.2f", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60) % 60, seconds - 60 * static_cast<int>(seconds / 60));
        grid.SetCell(1, row, text);
    }
    for (auto _ : state) {
        const io_result<int> merged = time_merge_file(grid, fixes, {1, 2, 3, 2, 0, 0, 0, ""}, program_run_context());
        benchmark::DoNotOptimize(merged.value);
        // Up to 1,000 of the million rows may go unmatched before the run counts as failed.
        if (merged.value < 999000) state.SkipWithError("rows were left without a position");
    }
}
BENCHMARK(BM_time_merge_1000000_rows_100000_fixes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
