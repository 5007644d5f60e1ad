// The PC timer: the 18.2 Hz tick counter, the millisecond delay and halting until a tick.
#include "machine/timer.h"

#include "machine/machine.h"

namespace {

// The timer's input clock and its divisor for the standard rate.
constexpr int64_t kPitHz = 1193182;
constexpr int64_t kDivisor = 65536;

// Ticks since start at time ns: floor(t x 1193182 / 65536).
int64_t TicksAt(int64_t ns) {
  return int64_t((static_cast<__int128>(ns) * kPitHz) / (static_cast<__int128>(kDivisor) * 1000000000));
}

// The moment at which tick number ticks begins.
int64_t TickStartNs(int64_t ticks) {
  const __int128 num = static_cast<__int128>(ticks) * kDivisor * 1000000000;
  return int64_t((num + kPitHz - 1) / kPitHz);
}

}  // namespace

uint16_t TickCount() { return uint16_t(TicksAt(CurrentMachine().Now())); }

void Delay(uint32_t ms) {
  Machine& machine = CurrentMachine();
  machine.WaitUntil(machine.Now() + int64_t(ms) * 1000000);
}

void HaltUntilInterrupt() {
  Machine& machine = CurrentMachine();
  machine.WaitUntil(TickStartNs(TicksAt(machine.Now()) + 1));
}
