// The run-time library's pseudo-random numbers.
#pragma once

#include <cstdint>

// Seeds the generator from the clock (the time of day of the emulated PC).
void Randomize();
// A pseudo-random integer 0..n-1 (0 when n is 0).
uint16_t Random(uint16_t n);
