// The program's pseudo-random generator (see random_generator.h).
#include "core/random_generator.h"

#include <chrono>

namespace {

// One 32-bit state feeds both draws, which step it first and then scale it, so the same seed and
// the same order of calls give the same numbers.
uint32_t g_seed = 0;

void step() { g_seed = g_seed * 134775813u + 1u; }

} // namespace

uint32_t random_seed() { return g_seed; }
void set_random_seed(uint32_t seed) { g_seed = seed; }

std::function<uint32_t()>& random_clock_seed_source()
{
    static std::function<uint32_t()> source;
    return source;
}

void seed_random_from_clock()
{
    if (random_clock_seed_source()) {
        g_seed = random_clock_seed_source()();
        return;
    }
    // Milliseconds since midnight, as a time-of-day clock gives them.
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    g_seed = static_cast<uint32_t>(duration_cast<milliseconds>(now).count() % 86400000);
}

uint32_t random_below(uint32_t n)
{
    step();
    // Scaling replaces a remainder: for n = 6 a seed of 0x80000000 gives 0x300000000, hence 3.
    // With n = 0 the result is 0.
    return static_cast<uint32_t>((static_cast<uint64_t>(g_seed) * n) >> 32);
}

double random_fraction()
{
    step();
    return static_cast<double>(g_seed) / 4294967296.0;
}
