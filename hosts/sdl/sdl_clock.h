// The window's wall clock: the steady clock that the demo's time is held to, and the local time of
// day that the random scenes are seeded from.
#pragma once

#include <cstdint>

// The steady clock, in nanoseconds from an arbitrary zero.
int64_t WallNs();
// Local seconds since midnight, now.
double LocalTimeOfDay();
