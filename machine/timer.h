// The PC's timer: its tick counter, which runs at 1193182 / 65536 Hz (about 18.2 Hz) from
// program start.
#pragma once

#include <cstdint>

// Ticks since start at time ns: floor(t x 1193182 / 65536), t = ns in seconds.
int64_t TicksAt(int64_t ns);
// The moment (ns since start) at which tick number ticks begins.
int64_t TickStartNs(int64_t ticks);
