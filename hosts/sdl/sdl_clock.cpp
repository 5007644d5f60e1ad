// The window's wall clock and the local time of day.
#include "hosts/sdl/sdl_clock.h"

#include <chrono>
#include <ctime>

// Reads a steady clock that never steps back, so differences between readings hold, and separately
// turns the adjustable system clock into local seconds since midnight.
int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double LocalTimeOfDay() {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t now = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&now, &local);
  // The broken-down time holds whole seconds only, so the remainder is taken from the same
  // reading: 01:02:03.25 gives 3600 + 120 + 3 + 0.25 = 3723.25.
  const double fraction = std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(now)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}
