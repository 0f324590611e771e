// A command file of 100,000 DEFINE: lines run unattended, as a batch run
// does it: the installed menu definitions give the variables, every line
// writes its two execution-log lines through the program's own status
// and event-pump handlers (offscreen platform), the settings file is saved
// at the end of the run.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/kcl_processor.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "widgets/ui_platform.h"

namespace fs = std::filesystem;

namespace {

// Every variable of the menu definitions, with a value of its kind.
class define_lines : public var_object {
public:
    std::vector<std::string> lines;
    void write_boolean(const std::string& s, const std::string& k, bool) override { add(s, k, "Yes"); }
    void write_colour(const std::string& s, const std::string& k, int32_t) override { add(s, k, "Blue"); }
    void write_file(const std::string& s, const std::string& k, const std::string&) override { add(s, k, "data.txt"); }
    void write_integer(const std::string& s, const std::string& k, int32_t) override { add(s, k, "12"); }
    void write_real(const std::string& s, const std::string& k, double) override { add(s, k, "2.5"); }
    void write_text(const std::string& s, const std::string& k, const std::string&) override { add(s, k, "A title"); }
    void write_table(const std::string&, const std::string&, const std::string&) override {}

private:
    void add(const std::string& s, const std::string& k, const std::string& value)
    {
        lines.push_back("DEFINE: " + s + " " + k + " " + value);
    }
};

struct bench_folders {
    bench_folders()
    {
        char name[] = "/tmp/kcl_bench_XXXXXX";
        home = ::mkdtemp(name);
        ::setenv("HOME", home.c_str(), 1);
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        product_code = "OV2006";
        user_folder = home + "/System/";
        fs::create_directories(user_folder);
        fs::copy_file(program_folder + "System/color_names.tab", user_folder + "color_names.tab");
        open_execution_log();
        core_hooks().create_default_settings = [] { create_default_settings(); };
        open_settings();
        batch_mode = true;
    }
    ~bench_folders() { fs::remove_all(home); }
    std::string home;
};

void BM_define_lines(benchmark::State& state)
{
    bench_folders folders;
    define_lines variables;
    variables.build();
    const std::string file = folders.home + "/defines.kcl";
    {
        std::ofstream out(file, std::ios::binary);
        for (int64_t i = 0; i < state.range(0); ++i)
            out << variables.lines[static_cast<size_t>(i) % variables.lines.size()] << "\r\n";
    }
    for (auto _ : state) run_kcl_command_file(file, true);
    state.counters["variables"] = static_cast<double>(variables.lines.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_define_lines)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    install_ui_handlers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
