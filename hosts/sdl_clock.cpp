// The SDL host's clock: the wall clock since the host was made, and the PC thread's waits on it.
#include <chrono>
#include <ctime>
#include <thread>

#include "hosts/host_sdl.h"

namespace {

// SleepUntil sleeps until this long before its deadline, then spins (the sleep's wake-up may
// come late by about this much).
constexpr int64_t kSpinNs = 1500000;

}  // namespace

SdlHost::SdlHost() : start_(std::chrono::steady_clock::now()) {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t now = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&now, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(now)).count();
  startTimeOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  lastPresent_ = start_;
}

int64_t SdlHost::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

void SdlHost::SleepUntil(int64_t ns) {
  {
    std::unique_lock<std::mutex> lock(inputMutex_);
    for (;;) {
      ThrowIfQuitRequested();
      if (!keys_.empty()) return;
      const int64_t left = ns - NowNs();
      if (left <= kSpinNs) break;
      inputArrived_.wait_for(lock, std::chrono::nanoseconds(left - kSpinNs));
    }
  }
  // The last stretch to the exact moment.
  while (NowNs() < ns) std::this_thread::yield();
}
