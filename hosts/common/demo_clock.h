// The demo's time against the wall's: demo time t is due on the wall at origin + t, and the
// wall time spent in a pause is left out.
#pragma once

#include <atomic>
#include <cstdint>

class DemoClock {
 public:
  // From now on, demo time demoNs is due at wall time wallNs (both ns).
  void Anchor(int64_t demoNs, int64_t wallNs) {
    origin_.store(wallNs - demoNs);
    pausedAt_.store(kRunning);
  }
  // The wall time at which demoNs is due.
  int64_t DueAt(int64_t demoNs) const { return origin_.load() + demoNs; }
  // The demo time due at wallNs (during a pause, the time at which it began).
  int64_t DemoAt(int64_t wallNs) const {
    const int64_t paused = pausedAt_.load();
    return (paused == kRunning ? wallNs : paused) - origin_.load();
  }
  bool Paused() const { return pausedAt_.load() != kRunning; }
  // The clock stands still from wallNs on, until Resume.
  void Pause(int64_t wallNs) {
    if (!Paused()) pausedAt_.store(wallNs);
  }
  // The clock goes on at wallNs from where Pause stopped it.
  void Resume(int64_t wallNs) {
    const int64_t paused = pausedAt_.load();
    if (paused == kRunning) return;
    origin_.store(origin_.load() + (wallNs - paused));
    pausedAt_.store(kRunning);
  }

 private:
  static constexpr int64_t kRunning = INT64_MIN;
  // The wall time at which demo time 0 is due.
  std::atomic<int64_t> origin_{0};
  // The wall time at which the pause began, or kRunning.
  std::atomic<int64_t> pausedAt_{kRunning};
};
