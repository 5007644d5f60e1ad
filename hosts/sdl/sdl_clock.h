// The SDL host's clock: the wall clock since the window was ready, the machine's pauses left out.
#pragma once

#include <chrono>
#include <cstdint>

class SdlClock {
 public:
  // Sets the clock's zero to now (and the time of day that goes with it).
  void Start();
  // Nanoseconds since the zero, the pauses left out.
  int64_t NowNs() const;
  // The moment on the steady clock at which NowNs() reaches ns (after the pauses so far).
  std::chrono::steady_clock::time_point Deadline(int64_t ns) const {
    return start_ + pausedFor_ + std::chrono::nanoseconds(ns);
  }
  // The machine stood still this long: the clock leaves it out.
  void LeaveOut(std::chrono::steady_clock::duration pause) { pausedFor_ += pause; }
  // Local seconds since midnight at the zero.
  double StartTimeOfDay() const { return startTimeOfDay_; }

 private:
  // The clock's zero: the moment the window was ready.
  std::chrono::steady_clock::time_point start_;
  // How long the machine has stood still in pauses (PC thread only).
  std::chrono::steady_clock::duration pausedFor_{0};
  // Local seconds since midnight at that moment.
  double startTimeOfDay_ = 0;
};
