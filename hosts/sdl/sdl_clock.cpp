// The SDL host's clock: the wall clock since the window was ready.
#include "hosts/sdl/sdl_clock.h"

#include <ctime>

void SdlClock::Start() {
  start_ = std::chrono::steady_clock::now();
  const auto wall = std::chrono::system_clock::now();
  const std::time_t now = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&now, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(now)).count();
  startTimeOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

int64_t SdlClock::NowNs() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_ -
                                                              pausedFor_)
      .count();
}
