#pragma once
// The program's one pseudo-random generator: a 32-bit linear
// congruential generator, seed := seed * 134775813 + 1 (mod 2^32). Every
// random draw of the program comes from it, so a run continues the state
// that earlier commands left (0 at program start).
#include <cstdint>
#include <functional>

// The generator's state.
uint32_t random_seed();
void set_random_seed(uint32_t seed);
// Seeds the generator from the clock, or from the test seam when one is
// installed.
void seed_random_from_clock();
// The seam: what seed_random_from_clock takes in place of the clock
// (empty: the clock).
std::function<uint32_t()>& random_clock_seed_source();

// An integer in 0..n-1: the high 32 bits of the new seed times n.
uint32_t random_below(uint32_t n);
// A real in [0, 1): the new seed over 2^32.
double random_fraction();
