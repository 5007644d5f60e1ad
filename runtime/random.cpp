// The run-time library's random numbers: a 32-bit linear congruential generator.
#include "runtime/random.h"

#include "runtime/pc.h"

void Randomize() {
  Pc& pc = CurrentPc();
  // The seed is the time of day in hundredths of a second, as the clock gives it.
  const double seconds = pc.host.StartTimeOfDay() + double(pc.Now()) / 1e9;
  pc.randSeed = uint32_t(int64_t(seconds * 100.0));
}

uint16_t Random(uint16_t n) {
  Pc& pc = CurrentPc();
  pc.randSeed = pc.randSeed * 134775813u + 1u;
  return uint16_t((uint64_t(pc.randSeed) * n) >> 32);
}
