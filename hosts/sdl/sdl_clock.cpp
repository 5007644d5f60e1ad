// The SDL host's clock: the wall clock since the window was ready, and the PC thread's waits on it.
#include <chrono>
#include <ctime>

#include "hosts/sdl/sdl_host.h"

void SdlHost::StartClock() {
  start_ = std::chrono::steady_clock::now();
  const auto wall = std::chrono::system_clock::now();
  const std::time_t now = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&now, &local);
  const double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(now)).count();
  startTimeOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

int64_t SdlHost::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_ -
                                                              pausedFor_)
      .count();
}

void SdlHost::SleepUntil(int64_t ns) {
  // One sleep to the deadline (the machine's timer may wake it a little late); keys, the
  // user's wish to end and a signal cut it short. The PC wakes at every retrace, so a signal
  // is taken within one refresh.
  for (;;) {
    if (TakeSignal()) RequestQuit();
    std::unique_lock<std::mutex> lock(inputMutex_);
    WaitWhilePaused(lock);
    ThrowIfQuitRequested();
    // The deadline on the steady clock, after the pauses so far.
    const auto deadline = start_ + pausedFor_ + std::chrono::nanoseconds(ns);
    if (!keys_.empty() || std::chrono::steady_clock::now() >= deadline) return;
    inputArrived_.wait_until(lock, deadline);
  }
}
