// The datasheet file of 200,000 rows by 20 columns: saved (the file text
// built and written) and loaded (the file read and parsed into a grid),
// beside python3's csv module reading the same file's data lines as an
// outside run (start, read, split).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>

#include "core/run_context.h"
#include "datasheet/datasheet_file.h"
#include "platform/safe_file_write.h"

namespace {

// The grid is made one larger each way, 21 columns by 200,001 rows, because row 0 carries the
// titles and the cells start at column 1; column 0 is left unset.
constexpr int row_count = 200000;
constexpr int column_count = 20;

std::string scratch(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Built on the first call and kept for the whole run, so callers share one grid; the fixed seed
// repeats the same cells from run to run.
const datasheet_grid& sheet()
{
    static const datasheet_grid grid = [] {
        datasheet_grid g(column_count + 1, row_count + 1);
        std::mt19937_64 random(20261215);
        std::uniform_real_distribution<double> value(-10000, 10000);
        char text[32];
        for (int c = 1; c <= column_count; ++c) g.SetCell(c, 0, "Column " + std::to_string(c));
        for (int r = 1; r <= row_count; ++r)
            for (int c = 1; c <= column_count; ++c) {
                // The longest text, "-10000.000", takes 11 bytes with its terminator, well inside
                // the buffer.
                std::snprintf(text, sizeof text, "%.3f", value(random));
                g.SetCell(c, r, text);
            }
        return g;
    }();
    return grid;
}

// Saves the shared grid on the first call and afterwards only hands back the path, so the load and
// python benchmarks read the same file whichever runs first.
const std::string& sheet_file()
{
    static const std::string path = [] {
        const std::string p = scratch("datasheet_file_bench.atd");
        datasheet_write_report report;
        write_file_safely(p, datasheet_file_text(sheet(), report));
        return p;
    }();
    return path;
}

void BM_datasheet_save(benchmark::State& state)
{
    const std::string path = scratch("datasheet_file_bench_save.atd");
    // Builds the grid before the loop; otherwise the first timed pass would also pay for making
    // four million cells.
    sheet();
    for (auto _ : state) {
        datasheet_write_report report;
        const std::string failure = write_file_safely(path, datasheet_file_text(sheet(), report));
        // An empty string means the write succeeded; otherwise the text is the reason and becomes
        // the benchmark's error.
        if (!failure.empty()) state.SkipWithError(failure.c_str());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_datasheet_save)->Unit(benchmark::kMillisecond);

void BM_datasheet_load(benchmark::State& state)
{
    const std::string path = sheet_file();
    int rows = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A new small grid for every pass, so none starts from cells the previous pass loaded;
        // freeing it is timed too.
        datasheet_grid grid(2, 2);
        datasheet_read_report report;
        // A true result is the failure case.
        if (read_datasheet_text(grid, bytes, path, false, {}, report, program_run_context()))
            state.SkipWithError("load failed");
        rows = report.data_lines;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_datasheet_load)->Unit(benchmark::kMillisecond);

void BM_python_csv_read(benchmark::State& state)
{
    const std::string path = sheet_file();
    // The first loop consumes lines through the one starting with </HEADER>, and csv.reader
    // carries on from the same file position, so only later lines are counted. QUOTE_NONE keeps
    // quote marks as plain characters.
    const QString script =
        "import csv,sys\n"
        "f=open(sys.argv[1],newline='',encoding='utf-8')\n"
        "for line in f:\n"
        "    if line.startswith('</HEADER>'): break\n"
        "rows=list(csv.reader(f,delimiter='\\t',quoting=csv.QUOTE_NONE))\n"
        "print(len(rows))\n";
    QByteArray output;
    for (auto _ : state) {
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, QString::fromStdString(path)});
        // Waits up to two minutes; the exit code is looked at only once the process has finished.
        // A failure on the first pass leaves output empty, and the rows counter then reads 0.
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            state.SkipWithError("python3 failed");
            break;
        }
        output = python.readAllStandardOutput();
    }
    state.counters["rows"] = output.trimmed().toDouble();
}
BENCHMARK(BM_python_csv_read)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
