// Number parsing and the settings store: every engine reads its options
// and many of its numbers through these.
#include <benchmark/benchmark.h>

#include <string>

#include "core/ini_store.h"
#include "core/number_text.h"

static void BM_str_to_real_def(benchmark::State& state)
{
    const std::string texts[] = {"1,234.5", "-0.000125", "6.02e23", "abc", "123456789"};
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(str_to_real_def(t, 0.0));
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_str_to_real_def);

// A settings file of the size a full installation has: several hundred
// sections of a few dozen keys each.
static std::string big_settings_text()
{
    std::string text;
    for (int s = 0; s < 400; ++s) {
        text += "[SECTION_" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 30; ++k)
            text += "KEY_" + std::to_string(k) + "=value " + std::to_string(s * k) + "\r\n";
        text += "\r\n";
    }
    return text;
}

static void BM_ini_load(benchmark::State& state)
{
    const std::string text = big_settings_text();
    for (auto _ : state) {
        ini_store store;
        store.load_from_text(text);
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_ini_load);

static void BM_ini_read(benchmark::State& state)
{
    ini_store store;
    store.load_from_text(big_settings_text());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read_string("section_399", "key_29", ""));
}
BENCHMARK(BM_ini_read);

BENCHMARK_MAIN();
