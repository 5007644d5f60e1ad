// The PC's timer: the 18.2 Hz tick counter as exact integer arithmetic on the machine's time.
#include "machine/timer.h"

namespace {

// The timer's input clock and its divisor for the standard rate.
constexpr int64_t kPitHz = 1193182;
constexpr int64_t kDivisor = 65536;

}  // namespace

int64_t TicksAt(int64_t ns) {
  return int64_t((static_cast<__int128>(ns) * kPitHz) / (static_cast<__int128>(kDivisor) * 1000000000));
}

int64_t TickStartNs(int64_t ticks) {
  const __int128 num = static_cast<__int128>(ticks) * kDivisor * 1000000000;
  return int64_t((num + kPitHz - 1) / kPitHz);
}
