// A datasheet of 100 columns grown 1,000 rows at a time, the way the
// commands that write past its end grow it (grow_datasheet_rows): 100, 200
// and 400 growths. With every row numbered again at each growth the time
// grew with the square of the growths; numbering only the new rows keeps
// it in proportion.
#include <benchmark/benchmark.h>

#include "core/datasheet_grid.h"
#include "core/utilities_datasheet.h"

namespace {

void grow_sheet(benchmark::State& state)
{
    const int growths = static_cast<int>(state.range(0));
    for (auto _ : state) {
        datasheet_grid grid;
        new_datasheet(grid, 0);
        for (int g = 0; g < growths; ++g) {
            grow_datasheet_rows(grid);
            // A value written into the newest row, as a writer does.
            grid.SetCell(1, grid.RowCount() - 1, "1");
        }
        benchmark::DoNotOptimize(grid.Cell(0, grid.RowCount() - 1));
        state.counters["rows"] = grid.RowCount();
    }
}
BENCHMARK(grow_sheet)->Arg(100)->Arg(200)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
